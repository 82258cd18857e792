// Folders as the scrapbook needs them: the regular files of one folder, and making a folder.
#pragma once

#include <string>
#include <vector>

namespace host {

// The names (not paths) of the regular files directly inside folder, in name order without regard
// to case; links, folders and other kinds are left out. Empty when the folder cannot be read.
std::vector<std::string> ListRegularFiles(const std::string& folder);

// Makes the folder (its parent must exist); true when it exists as a folder afterwards.
bool MakeFolder(const std::string& path);

// True when path names a regular file (not a link to one).
bool IsRegularFile(const std::string& path);

} // namespace host
