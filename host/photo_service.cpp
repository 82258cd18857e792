#include "host/photo_service.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::string InsideService(const char* name) {
    return ServiceFolder().empty() ? std::string() : (fs::path(ServiceFolder()) / name).string();
}

// The planar pictures of the kit are offered too: the import reads them like any other.
bool IsOfferedPicture(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
        return false;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.')
        return false;
    const std::string extension = FileExtension(name.c_str());
    return FormatForExtension(extension.c_str()) != PictureFormat::kUnknown ||
           (extension.size() == 3 && std::equal(extension.begin(), extension.end(), "plr",
                                                [](char a, char b) { return (a | 0x20) == b; }));
}

// A name in folder not yet taken: name, then "stem (2).ext", "stem (3).ext" ...
fs::path FreeName(const fs::path& folder, const fs::path& name) {
    std::error_code ec;
    fs::path candidate = folder / name;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)) && n < 10000; ++n)
        candidate =
            folder / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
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

bool LiesInside(const fs::path& name, const fs::path& folder) {
    fs::path relative = name.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative() &&
           relative.native() != ".";
}

} // namespace

void SetPhotoServiceFolder(const std::string& folder) {
    ServiceFolder() = folder;
}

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
    for (fs::directory_iterator it(ResolvePath(inbox.c_str()), ec), end; !ec && it != end; it.increment(ec))
        if (IsOfferedPicture(*it))
            offered.push_back(it->path());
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

} // namespace host
