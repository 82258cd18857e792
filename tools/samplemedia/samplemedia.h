// The sample media: every file the title loads, drawn and synthesised here, written into a
// program folder (Media/..., config.ini, CDAudio/, PhotoService/Inbox/).
//
// The set is deterministic: two runs give the same bytes. A file is written only when its bytes
// differ from what the folder already holds, and nothing else in the folder is touched, so looks
// saved beside the media survive a new run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace samplemedia {

// Writes the whole set under programFolder.
bool WriteAll(const std::string& programFolder, std::string* error);

// Writes one media folder such as "FaceMenu" or "Hats" (as the title spells it) under
// programFolder/Media/; "CDAudio", "PhotoService" and "config.ini" name the files beside it.
bool WriteFolder(const std::string& programFolder, const std::string& mediaFolder, std::string* error);

struct Options {
    // The sample photograph (a PNG); empty: the cache the build's set-up fills.
    std::string photoSource;
    // Told one line when the photograph is missing; null: nothing is said.
    std::function<void(const std::string&)> note;
};

bool WriteAll(const std::string& programFolder, const Options& options, std::string* error);
bool WriteFolder(const std::string& programFolder, const std::string& mediaFolder, const Options& options,
                 std::string* error);

// The folder names WriteFolder knows, in the order WriteAll writes them.
std::vector<std::string> FolderNames();

// The paths, relative to the program folder with "/" between folders, that one folder's files
// take; for tests that look at the set without writing it.
std::vector<std::string> FilesOf(const std::string& mediaFolder, const Options& options = {});

} // namespace samplemedia
