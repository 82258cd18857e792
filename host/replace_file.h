// Whole-file saves: the new content goes to a temporary file in the target's folder, which
// replaces the target only when every byte was written, so a failed save leaves the old file whole.
#pragma once

#include <string>

namespace host {

// How the temporary files begin: a listing of documents leaves them out, since a save that was
// cut short (the process killed before its rename) may leave one behind.
inline constexpr char kSaveTempPrefix[] = ".cvsave-";

// Makes a new empty file beside target (same folder, so the final rename stays on one file
// system) and answers its system path; empty when the folder refuses it. target is a system path.
std::string MakeSiblingTempFile(const std::string& target);

// Flushes temp to the disk and renames it over target. False (temp removed) on any failure.
bool ReplaceWithFile(const std::string& temp, const std::string& target);

// Removes a temporary file that will not be used.
void DiscardTempFile(const std::string& temp);

} // namespace host
