/*
 * Builds exception messages along the class chain: each constructor adds its words and passes the
 * result to its base, until VLException stores the whole text.
 */
#include "engine/core/exceptions.h"

#include <cstdio>
#include <cstring>

namespace {
std::string Resource(long id, const char* fallback) {
    char buffer[128];
    // The text is copied into the returned string before the local buffer goes away.
    return LoadResourceString(buffer, id, fallback);
}
} // namespace

char* LoadResourceString(char* buffer, long, const char* fallback) {
    if (!buffer)
        return buffer;
    // A null fallback gives an empty string, and longer text is cut to 127 characters.
    std::snprintf(buffer, 128, "%s", fallback ? fallback : "");
    return buffer;
}

VLException::VLException(const std::string& detail)
    : fMessage(Resource(100, "Vistrel 2 Exception: ") + detail) {}

VLMemoryException::VLMemoryException(const std::string& detail)
    : VLException(Resource(106, "Memory: ") + detail) {}

VLAllocFailedException::VLAllocFailedException(long size)
    : VLMemoryException(std::to_string(size) + Resource(107, " byte allocation failed")) {}

VLMediaException::VLMediaException(const std::string& detail)
    : VLException(Resource(104, "Media: ") + detail) {}

VLMissingMediaException::VLMissingMediaException(const std::string& name)
    : VLMediaException(name + Resource(105, " missing")) {}
