/*
 * Plays the part of an online photo service by copying pictures between ordinary folders. One
 * process-wide folder string decides where the inbox and outbox lie, so it has to be set before a
 * download, a save or an order can succeed. Downloads go from the inbox to the caller's folder;
 * saves and print orders share the outbox helper and a copy that claims its name by hard link. A
 * copy is written under a temporary name first and given its final name afterwards. Failures of a
 * whole call come back as text in the answer, while a single picture that fails is skipped.
 */
#include "host/photo_service.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "host/browser.h"

#include "host/files.h"
#include "host/image_codecs.h"
#include "host/replace_file.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string& ServiceFolder() {
    static std::string folder;
    return folder;
}

// An empty answer means no service folder is set. Without the check the bare name would be a
// relative path, and files would land under the current directory.
std::string InsideService(const char* name) {
    return ServiceFolder().empty() ? std::string() : (fs::path(ServiceFolder()) / name).string();
}

// The planar pictures of the kit are offered too: the import reads them like any other.
bool IsOfferedPicture(const fs::directory_entry& entry) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a picture would pass it; the second test turns
    // links away.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
        return false;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.')
        return false;
    const std::string extension = FileExtension(name.c_str());
    // The size test has to come first, because this form of std::equal reads as many characters of
    // "plr" as the extension has. Setting bit 0x20 lowers an ASCII capital: 'P' (0x50) becomes 'p'
    // (0x70), so PLR matches too.
    return FormatForExtension(extension.c_str()) != PictureFormat::kUnknown ||
           (extension.size() == 3 && std::equal(extension.begin(), extension.end(), "plr",
                                                [](char a, char b) { return (a | 0x20) == b; }));
}

// A name in folder not yet taken: name, then "stem (2).ext", "stem (3).ext" ...
fs::path FreeName(const fs::path& folder, const fs::path& name) {
    std::error_code ec;
    fs::path candidate = folder / name;
    // symlink_status looks at the name itself, so even a dangling link counts as taken. With
    // face.jpg present, n = 2 tries "face (2).jpg"; the last number tried is 9999.
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)) && n < 10000; ++n)
        candidate =
            folder / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
    // The loop may also end by running out of numbers, so the last candidate is tested again; an
    // empty path tells the caller that no name was free.
    return fs::exists(fs::symlink_status(candidate, ec)) ? fs::path() : candidate;
}

// The copy goes to a temporary file beside the target first, so a half copy never shows.
bool CopyWhole(const fs::path& from, const fs::path& to) {
    const std::string temp = MakeSiblingTempFile(to.string());
    if (temp.empty())
        return false;
    std::error_code ec;
    if (!fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec) || ec) {
        DiscardTempFile(temp);
        return false;
    }
    return ReplaceWithFile(temp, to.string());
}

// Compares path text without touching the disk, so both paths should be canonical already. For
// folder /a/b, /a/b/c.jpg gives "c.jpg" and passes, /a/x.jpg gives "../x.jpg" and fails, and the
// folder itself gives "." and fails.
bool LiesInside(const fs::path& name, const fs::path& folder) {
    fs::path relative = name.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative() &&
           relative.native() != ".";
}

// A copy that lands under a free name of folder (name, then "stem (2).ext" ...): made whole
// beside it first, then linked in, which never replaces a file that took the name meanwhile.
fs::path CopyNoReplace(const fs::path& from, const fs::path& folder, const fs::path& name) {
    const std::string temp = MakeSiblingTempFile((folder / name).string());
    if (temp.empty())
        return {};
    std::error_code ec;
    fs::path placed;
    if (fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec) && !ec) {
        for (int n = 1; n < 10000 && placed.empty(); ++n) {
            const fs::path candidate = n == 1 ? folder / name
                                              : folder / (name.stem().string() + " (" + std::to_string(n) +
                                                          ")" + name.extension().string());
            // link fails with EEXIST when the name is taken, so testing and claiming are a single
            // step and the next number is tried. Another error ends the loop with placed still
            // empty.
            if (link(temp.c_str(), candidate.c_str()) == 0)
                placed = candidate;
            else if (errno != EEXIST)
                break;
        }
    }
    // Removes only the temporary name: after a successful link the same data stays reachable under
    // placed.
    DiscardTempFile(temp);
    return placed;
}

fs::path MadeOutbox(std::string& error) {
    const std::string outbox = PhotoServiceOutbox();
    if (outbox.empty()) {
        error = "the photo service takes nothing";
        return {};
    }
    std::error_code ec;
    fs::create_directories(outbox, ec);
    // canonical needs an existing path, so a failed creation shows up here.
    const fs::path folder = fs::canonical(outbox, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "the outbox cannot be made";
        return {};
    }
    return folder;
}

std::string EscapedForPage(const std::string& text) {
    std::string out;
    // Works one character at a time, so the & of an inserted entity is not escaped again. Quotes
    // are covered because the text also goes into double-quoted attributes.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Relative addresses of the pictures: each name percent-encoded as the file address encodes it.
std::string PageAddressOf(const std::string& name) {
    return FileAddress(name).substr(7);
}

} // namespace

void SetPhotoServiceFolder(const std::string& folder) {
    ServiceFolder() = folder;
}

// The reference is to the shared string itself, so a later SetPhotoServiceFolder changes what it
// shows.
const std::string& GetPhotoServiceFolder() {
    return ServiceFolder();
}

std::string PhotoServiceInbox() {
    return InsideService("Inbox");
}

std::string PhotoServiceOutbox() {
    return InsideService("Outbox");
}

PhotoDownload DownloadPictures(const PhotoServiceRequest& request) {
    PhotoDownload download;
    if (request.folder.empty()) {
        download.error = "no download folder";
        return download;
    }
    const std::string inbox = PhotoServiceInbox();
    std::error_code ec;
    if (inbox.empty() || !fs::is_directory(ResolvePath(inbox.c_str()), ec)) {
        download.error = "the photo service offers nothing";
        return download;
    }
    const fs::path target = ResolvePath(request.folder.c_str());
    fs::create_directories(target, ec);
    const fs::path folder = fs::canonical(target, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        download.error = "the download folder cannot be made";
        return download;
    }
    download.folder = folder.string();

    std::vector<fs::path> offered;
    // The entry test keeps its own error code, so an entry that cannot be examined is skipped,
    // while an error of the iterator ends the listing with what was found so far.
    for (fs::directory_iterator it(ResolvePath(inbox.c_str()), ec), end; !ec && it != end; it.increment(ec))
        if (IsOfferedPicture(*it))
            offered.push_back(it->path());
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(offered.begin(), offered.end());

    for (const fs::path& picture : offered) {
        const fs::path to = FreeName(folder, picture.filename());
        if (to.empty() || !CopyWhole(picture, to))
            continue;
        const fs::path name = fs::canonical(to, ec);
        if (!ec && LiesInside(name, folder))
            download.names.push_back(name.string());
    }
    return download;
}

bool PhotoImageList::AddFile(const std::string& path) {
    std::error_code ec;
    // The status is taken without following links, so a link is refused even when it leads to a
    // picture. Only the path is stored; the bytes are read when the list is saved or printed.
    if (path.empty() || !fs::is_regular_file(fs::symlink_status(path, ec)))
        return false;
    files_.push_back(path);
    return true;
}

PhotoSaveAnswer SavePictures(const PhotoImageList& list, const PhotoServiceRequest&) {
    PhotoSaveAnswer answer;
    const fs::path outbox = MadeOutbox(answer.error);
    if (outbox.empty())
        return answer;
    for (const std::string& file : list.Files()) {
        const fs::path placed = CopyNoReplace(file, outbox, fs::path(file).filename());
        if (!placed.empty())
            answer.names.push_back(placed.string());
    }
    // A partial save is no error: names is then shorter than the list. An empty list also
    // succeeds, with no names.
    if (answer.names.empty() && !list.Files().empty())
        answer.error = "nothing could be saved";
    return answer;
}

PhotoPrintAnswer OrderPrints(const PhotoImageList& list, const PhotoServiceRequest& request) {
    PhotoPrintAnswer answer;
    const fs::path outbox = MadeOutbox(answer.error);
    if (outbox.empty())
        return answer;
    if (list.Files().empty()) {
        answer.error = "no picture to print";
        return answer;
    }
    fs::path order;
    for (int n = 1; n < 100000 && order.empty(); ++n) {
        const fs::path candidate = outbox / ("order-" + std::to_string(n));
        // mkdir both tests and claims the number, so two orders cannot share a folder; with
        // order-1 present the next is order-2.
        if (mkdir(candidate.c_str(), 0755) == 0)
            order = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (order.empty()) {
        answer.error = "no folder for the order";
        return answer;
    }
    std::vector<std::string> names;
    for (const std::string& file : list.Files()) {
        const fs::path placed = CopyNoReplace(file, order, fs::path(file).filename());
        // Keeps the name the copy really got: two files called image.jpg become "image.jpg" and
        // "image (2).jpg", and the page must point at both.
        if (!placed.empty())
            names.push_back(placed.filename().string());
    }
    const std::string title =
        request.application.empty() ? std::string("Print order") : request.application + " print order";
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       EscapedForPage(title) + "</title></head>\n<body><h1>" + EscapedForPage(title) +
                       "</h1>\n<p>" + std::to_string(names.size()) + " picture(s) to print.</p>\n";
    for (const std::string& name : names)
        page += "<p><img src=\"" + EscapedForPage(PageAddressOf(name)) + "\" alt=\"" + EscapedForPage(name) +
                "\" style=\"max-width:90%\"></p>\n";
    page += "</body></html>\n";
    const fs::path pagePath = order / "order.html";
    const std::string temp = MakeSiblingTempFile(pagePath.string());
    bool written = false;
    if (!temp.empty()) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << page;
        out.close();
        // close flushes the stream, so good() afterwards also reports a failed last write; only a
        // complete page gets its final name.
        written = out.good() && ReplaceWithFile(temp, pagePath.string());
        if (!out.good())
            DiscardTempFile(temp);
    }
    answer.folder = order.string();
    // The folder is already in the answer here, but result stays 0 when no picture was placed,
    // even if the page was written.
    if (!written || names.empty()) {
        answer.error = "the order could not be written";
        return answer;
    }
    answer.result = kPhotoOrderReady;
    answer.address = FileAddress(pagePath.string());
    return answer;
}

PhotoUploadFile::PhotoUploadFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp == '/') ? std::string(tmp) : std::string("/tmp");
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "corvella-upload-XXXXXX";
    // mkdtemp fills in the X characters in place, hence the writable data(), and makes the folder
    // with mode 0700.
    if (!mkdtemp(pattern.data()))
        return;
    // Set before the file is opened, so the destructor removes the folder even when the open
    // fails; path_ then stays empty and IsReady answers false.
    folder_ = pattern;
    const std::string path = folder_ + "/image.jpg";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    close(fd);
    path_ = path;
}

PhotoUploadFile::~PhotoUploadFile() {
    if (folder_.empty())
        return;
    // The folder is ours alone (0700): whatever a writer left in it goes with it, links unfollowed.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

} // namespace host
