// Breaking a message into lines for a message box that does not wrap its text itself.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The text with blanks turned into line ends where a line would pass width characters. Line ends
// already there stay; a word longer than width keeps a line of its own; no character is lost
// except the blank a line end replaces.
std::string WrapForBox(const std::string& text, size_t width);

} // namespace host
