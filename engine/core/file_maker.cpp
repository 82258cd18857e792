/*
 * Fills a printf-style pattern into a buffer inside the maker, and gives an empty name when the
 * pattern or the result would be cut.
 */
#include "engine/core/file_maker.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

char* VLBaseFileMaker::Make(int32_t, ...) {
    return nullptr;
}

VLFileMakerEx::VLFileMakerEx(const char* pattern) {
    int n = std::snprintf(fPattern, sizeof fPattern, "%s", pattern ? pattern : "");
    // snprintf returns the length the whole text needs without its terminator, so a value equal to
    // the buffer size already means a cut.
    fPatternCut = n < 0 || (size_t)n >= sizeof fPattern;
    fResult[0] = '\0';
}

char* VLFileMakerEx::Make(int32_t count, ...) {
    fResult[0] = '\0';
    if (fPatternCut)
        return fResult;
    va_list args;
    va_start(args, count);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(fResult, sizeof fResult, fPattern, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (n < 0 || (size_t)n >= sizeof fResult)
        fResult[0] = '\0';
    return fResult;
}
