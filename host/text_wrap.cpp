/*
 * Wraps greedily in one pass over a copy, overwriting blanks with line ends, so the length and the
 * index stay valid.
 */
#include "host/text_wrap.h"

namespace host {

std::string WrapForBox(const std::string& text, size_t width) {
    std::string out = text;
    if (width == 0)
        return out;
    size_t lineStart = 0;
    size_t lastBlank = std::string::npos;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n') {
            lineStart = i + 1;
            lastBlank = std::string::npos;
            continue;
        }
        if (out[i] == ' ')
            lastBlank = i;
        // With width 9, "one two three" breaks at i = 9, on the blank at 7; without a blank the
        // line runs on.
        if (i - lineStart >= width && lastBlank != std::string::npos && lastBlank >= lineStart) {
            out[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
        }
    }
    return out;
}

} // namespace host
