/*
 * Looks up, walks and edits sections and key=value lines by rereading the text file through fFile;
 * no parsed copy is kept. FindSection records a header's line number in fSectionLine, and the
 * value methods work from the line below it up to the next header. The section walk and the value
 * walk keep line numbers of their own, so each goes on from call to call. Lookups and edits call
 * fFile.Open() themselves and give up when it fails.
 */
#include "engine/core/config_file.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

bool StartsSection(const char* line) {
    return line[0] == '[';
}

// Joins the parts of a line to be written. Refused when a part holds a line end (it would split the
// line, or forge a header) or when the line would be too long to read back whole.
bool MakeLine(std::string* line, const char* a, const char* middle, const char* b, const char* end,
              int32_t bufferSize) {
    for (const char* part : {a, b})
        if (!part || std::strpbrk(part, "\r\n"))
            return false;
    *line = std::string(a) + middle + b + end;
    // Two bytes of the buffer stay free: with a 100-byte buffer, 98 characters pass and 99 are
    // refused.
    return (int64_t)line->size() <= (int64_t)bufferSize - 2;
}

} // namespace

TConfigFile::TConfigFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator)
    : fFile(name, location, mode, type, creator) {}

char* TConfigFile::NextLine(bool* cut) {
    return fFile.ReadWholeLine(nullptr, 0, cut);
}

int32_t TConfigFile::FindSection(const char* name) {
    if (!name || !fFile.Open())
        return 0;
    size_t length = std::strlen(name);
    fFile.SeekLine(0);
    bool cut;
    for (int32_t i = 0; char* line = NextLine(&cut); ++i) {
        // For the name "Other" the line must have 7 characters with "]" at index 6; the length is
        // tested first, so that index lies inside the line.
        if (!cut && line[0] == '[' && std::strlen(line) == length + 2 && line[length + 1] == ']' &&
            strncasecmp(line + 1, name, length) == 0) {
            fSectionLine = i;
            fValueWalk = i + 1;
            return 1;
        }
    }
    return 0;
}

int32_t TConfigFile::NextSection(char* name, uint32_t nameSize) {
    if (!name || nameSize == 0 || !fFile.Open())
        return 0;
    fFile.SeekLine(++fSectionWalk);
    bool cut;
    for (char* line; (line = NextLine(&cut)); ++fSectionWalk) {
        if (cut || !StartsSection(line))
            continue;
        size_t length = std::strlen(line);
        size_t inner = length >= 2 ? length - 2 : 0;
        if (inner < nameSize) {
            std::memcpy(name, line + 1, inner);
            name[inner] = '\0';
            return 1;
        }
    }
    return 0;
}

void TConfigFile::ResetSections() {
    fSectionWalk = -1;
}

// On success valueStart points into the line buffer, so it must be used before the next line is
// read.
int32_t TConfigFile::FindKeyLine(const char* key, const char** valueStart) {
    if (!key || !fFile.Open())
        return -1;
    size_t length = std::strlen(key);
    int32_t index = fSectionLine + 1;
    fFile.SeekLine(index);
    bool cut;
    for (char* line; (line = NextLine(&cut)) && !StartsSection(line); ++index) {
        const char* equals = std::strchr(line, '=');
        if (!cut && equals && strncasecmp(line, key, length) == 0) {
            *valueStart = equals + 1;
            return index;
        }
    }
    return -1;
}

int32_t TConfigFile::GetValue(const char* key, char* value, uint32_t valueSize) {
    const char* start = nullptr;
    if (!value || FindKeyLine(key, &start) < 0)
        return 0;
    size_t length = std::strlen(start);
    if (length >= valueSize)
        return 0;
    std::memcpy(value, start, length + 1);
    return 1;
}

int32_t TConfigFile::NextValue(char* key, uint32_t keySize, char* value, uint32_t valueSize) {
    if (!key || !value || !fFile.Open())
        return 0;
    if (fValueWalk < 0)
        fValueWalk = fSectionLine + 1;
    fFile.SeekLine(fValueWalk);
    bool cut;
    for (char* line; (line = NextLine(&cut)) && !StartsSection(line);) {
        // Counted before the checks, so a skipped line is not read again. A header ends the loop
        // uncounted, so further calls stop at it again and return 0.
        ++fValueWalk;
        const char* equals = cut ? nullptr : std::strchr(line, '=');
        if (!equals)
            continue;
        size_t keyLength = (size_t)(equals - line);
        size_t valueLength = std::strlen(equals + 1);
        if (keyLength >= keySize || valueLength >= valueSize)
            continue;
        std::memcpy(key, line, keyLength);
        key[keyLength] = '\0';
        std::memcpy(value, equals + 1, valueLength + 1);
        return 1;
    }
    return 0;
}

void TConfigFile::ResetValues() {
    fValueWalk = fSectionLine + 1;
}

void TConfigFile::AddSection(const char* name) {
    std::string line;
    if (!fFile.Open() || !MakeLine(&line, "[", "", name, "]", fFile.GetBufferSize()))
        return;
    fFile.SeekLine(0);
    if (fFile.InsertLine(line.c_str()) == 1) {
        fSectionLine = 0;
        fValueWalk = 1;
    }
}

void TConfigFile::DeleteSection() {
    if (fSectionLine < 0 || !fFile.Open())
        return;
    fFile.SeekLine(fSectionLine);
    bool cut;
    if (!NextLine(&cut))
        return;
    // Starts at 1 for the header. The lines are counted before the first deletion; after that each
    // DeleteLine works at the same place, as later lines move up.
    int32_t count = 1;
    for (char* line; (line = NextLine(&cut)) && !StartsSection(line);)
        ++count;
    fFile.SeekLine(fSectionLine);
    while (count-- > 0)
        fFile.DeleteLine();
}

void TConfigFile::AddValue(const char* key, const char* value) {
    std::string line;
    if (fSectionLine < 0 || !fFile.Open() || !MakeLine(&line, key, "=", value, "", fFile.GetBufferSize()))
        return;
    // Directly below the header, so the newest value comes first in its section.
    fFile.SeekLine(fSectionLine + 1);
    fFile.InsertLine(line.c_str());
}

void TConfigFile::SetValue(const char* key, const char* value) {
    std::string line;
    // Built before the lookup, so a refused line changes nothing, whether or not the key exists.
    if (!fFile.Open() || !MakeLine(&line, key, "=", value, "", fFile.GetBufferSize()))
        return;
    const char* start = nullptr;
    int32_t index = FindKeyLine(key, &start);
    if (index < 0) {
        AddValue(key, value);
        return;
    }
    fFile.SeekLine(index);
    fFile.ReplaceLine(line.c_str());
}

void TConfigFile::DeleteValue(const char* key) {
    const char* start = nullptr;
    int32_t index = FindKeyLine(key, &start);
    if (index < 0)
        return;
    fFile.SeekLine(index);
    fFile.DeleteLine();
}
