// The exception family: each carries only its message and is thrown and caught by value.
#pragma once

#include <string>

// Copies the text of string resource id, or the fallback when the program has none (it never
// has: the fallbacks are the texts), into a 128-byte buffer. Answers the buffer.
char* LoadResourceString(char* buffer, long id, const char* fallback);

class VLException {
public:
    explicit VLException(const std::string& detail);
    const std::string& GetMessage() const { return fMessage; }

protected:
    std::string fMessage;
};

class VLMemoryException : public VLException {
public:
    explicit VLMemoryException(const std::string& detail);
};

class VLAllocFailedException : public VLMemoryException {
public:
    explicit VLAllocFailedException(long size);
};

class VLMediaException : public VLException {
public:
    explicit VLMediaException(const std::string& detail);
};

class VLMissingMediaException : public VLMediaException {
public:
    explicit VLMissingMediaException(const std::string& name);
};
