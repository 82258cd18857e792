/*
 * Turns a folder name into a set of files in memory and writes that set under the program folder.
 * Make finds the maker by name, in the table or among the three names beside Media/, and lets it
 * fill a fresh FileSet; WriteFolder passes the set to WriteSet, which compares each file with the
 * disk and replaces it by renaming. WriteAll does this for the names in FolderNames and stops at
 * the first failure. FilesOf runs the same makers but takes just the paths.
 */
#include "tools/samplemedia/samplemedia.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "tools/samplemedia/folders.h"

namespace samplemedia {

namespace {

// The name is both what callers are matched against and the folder given to the FileSet, so its
// spelling here is the one that reaches the disk.
struct Folder {
    const char* name;
    void (*make)(FileSet&);
};

// Media folders in the order they are written; the files beside them follow.
constexpr Folder kFolders[] = {
    {"Splash", MakeSplash},
    {"Cursors", MakeCursors},
    {"Brushes", MakeBrushes},
    {"Fonts", MakeFonts},
    {"Sounds", MakeSounds},
    {"Progress", MakeProgress},
    {"MainMenu", MakeMainMenu},
    {"Settings", MakeSettings},
    {"FaceMenu", MakeFaceMenu},
    {"Hats", MakeHats},
    {"Glasses", MakeGlasses},
    {"Jewelry", MakeJewelry},
    {"Hairstyles", MakeHairstyles},
    {"EyeShadow", MakeEyeShadow},
    {"Blush", MakeBlush},
    {"Lipstick", MakeLipstick},
    {"PositionFace", MakePositionFace},
    {"DefineFace", MakeDefineFace},
    {"MaskNeck", MakeMaskNeck},
    {"DefineLips", MakeDefineLips},
    {"Feature", MakeFeature},
    {"SceneMenu", MakeSceneMenu},
    {"scenes", MakeScenes},
    {"ScrapScene", MakeScrapScene},
    {"QuizScene", MakeQuizScene},
    {"TipsScene", MakeTipsScene},
    {"Credits", MakeCredits},
};

// The sizes are compared first because this form of std::equal would otherwise read past the end
// of b. tolower is undefined for negative values, hence the casts to unsigned char.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Makes the files of one folder; false when the name is unknown.
bool Make(const std::string& name, const Options& options, FileSet** out, std::unique_ptr<FileSet>& holder) {
    for (const Folder& f : kFolders) {
        if (SameName(name, f.name)) {
            // Built from the table's spelling, not the caller's, so "fonts" still yields
            // "Media/Fonts/...".
            holder = std::make_unique<FileSet>(f.name);
            f.make(*holder);
            *out = holder.get();
            // True means just that the name is known; a maker that failed has left its reason in
            // the set, where WriteSet finds it.
            return true;
        }
    }
    holder = std::make_unique<FileSet>("");
    if (SameName(name, "config.ini"))
        MakeConfig(*holder);
    else if (SameName(name, "CDAudio"))
        MakeCDAudio(*holder);
    else if (SameName(name, "PhotoService"))
        MakePhotoService(*holder, options);
    else
        return false;
    *out = holder.get();
    return true;
}

// A missing file or one of another size is told apart without reading it.
bool SameBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != bytes.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

bool WriteSet(const std::string& programFolder, const FileSet& set, std::string* error) {
    namespace fs = std::filesystem;
    // Checked before the disk is touched, so a set with a failure leaves its folder as it was.
    if (!set.Error().empty()) {
        if (error)
            *error = set.Error();
        return false;
    }
    for (const auto& [relative, bytes] : set.Files()) {
        const fs::path path = fs::path(programFolder) / relative;
        if (SameBytes(path, bytes))
            continue;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // Written beside the target under a name of its own and renamed over it, so a broken run
        // leaves no half file and two runs at once do not write into each other's file.
        std::string temporary = path.string() + ".XXXXXX";
        // mkstemp fills in the X's in place. If the folder could not be created, that shows here
        // as a negative descriptor.
        const int fd = mkstemp(temporary.data());
        bool written = fd >= 0;
        if (written) {
            size_t done = 0;
            // write may take fewer bytes than asked, so the loop goes on from done. An empty file
            // skips the loop and counts as written.
            while (written && done < bytes.size()) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                written = n > 0;
                done += written ? size_t(n) : 0;
            }
            // close stands first so that it runs even after a failed write; its own failure counts
            // as a failed write too.
            written = close(fd) == 0 && written;
            // mkstemp makes the file readable by its owner only; media files are for everyone.
            fs::permissions(temporary,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read,
                            ec);
        }
        if (!written) {
            if (fd >= 0)
                fs::remove(temporary, ec);
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
        // Files renamed earlier in the loop stay in place if a later one fails; the next run skips
        // them through SameBytes.
        fs::rename(temporary, path, ec);
        if (ec) {
            fs::remove(temporary, ec);
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const Folder& f : kFolders)
        names.push_back(f.name);
    names.push_back("config.ini");
    names.push_back("CDAudio");
    names.push_back("PhotoService");
    return names;
}

// error may be null. holder owns the set, so the plain pointer is good until this function
// returns.
bool WriteFolder(const std::string& programFolder, const std::string& mediaFolder, const Options& options,
                 std::string* error) {
    std::unique_ptr<FileSet> holder;
    FileSet* set = nullptr;
    if (!Make(mediaFolder, options, &set, holder)) {
        if (error)
            *error = "no sample media folder named " + mediaFolder;
        return false;
    }
    return WriteSet(programFolder, *set, error);
}

bool WriteFolder(const std::string& programFolder, const std::string& mediaFolder, std::string* error) {
    return WriteFolder(programFolder, mediaFolder, Options{}, error);
}

bool WriteAll(const std::string& programFolder, const Options& options, std::string* error) {
    // Folders written before a failure are kept.
    for (const std::string& name : FolderNames())
        if (!WriteFolder(programFolder, name, options, error))
            return false;
    return true;
}

bool WriteAll(const std::string& programFolder, std::string* error) {
    return WriteAll(programFolder, Options{}, error);
}

// The makers run in full here, though nothing is written by WriteSet. The paths come out in the
// map's sorted order, and an unknown name gives an empty list.
std::vector<std::string> FilesOf(const std::string& mediaFolder, const Options& options) {
    std::unique_ptr<FileSet> holder;
    FileSet* set = nullptr;
    std::vector<std::string> names;
    if (Make(mediaFolder, options, &set, holder))
        for (const auto& entry : set->Files())
            names.push_back(entry.first);
    return names;
}

} // namespace samplemedia
