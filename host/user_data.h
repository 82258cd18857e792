// Where the program keeps what the user makes (preferences, scrapbook, photo-service folders):
// the program's own folder when it can be written to, else the user's data folder.
#pragma once

#include <string>

namespace host {

// programFolder when a file can be made in it; otherwise $XDG_DATA_HOME/corvella (when that
// variable holds an absolute path) or $HOME/.local/share/corvella, made when missing. Every
// answer ends in '/'; empty when no folder can be had.
std::string UserDataFolder(const std::string& programFolder);

} // namespace host
