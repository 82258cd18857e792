/*
 * Reads a catalog text file line by line and splits each record line into checked fields.
 * ReadIndex skips blanks and comments, then hands a GMIndexLine to the parse function, whose
 * readers each consume one field from the left, so they must be called in the order of the line.
 * The first bad line ends the reading: records already stored stay, but the index is not marked as
 * loaded.
 */
#include "app/catalog_index.h"

#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/media_path.h"
#include "engine/core/text_file.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An empty name is allowed (no picture); any other must stay inside the media folder.
bool AcceptableName(const std::string& name) {
    return name.empty() || IsContainedMediaName(name.c_str());
}

} // namespace

// Leaves out untouched when it refuses a value.
bool GMIndexLine::ParseNumber(const char* text, size_t length, int32_t& out) {
    size_t i = 0;
    while (i < length && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // One more than INT32_MAX is let through until the sign is applied, so that -2147483648
        // passes. Stopping here at each digit also keeps the 64-bit value from overflowing on a
        // long run of digits.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    out = int32_t(value);
    return true;
}

// Start points into the line itself and is not terminated at the comma, so it must be used with
// length. Without a comma nothing is consumed.
bool GMIndexLine::Field(const char*& start, size_t& length) {
    const char* comma = std::strchr(fText, ',');
    if (!comma)
        return false;
    start = fText;
    length = size_t(comma - fText);
    fText = comma + 1;
    return true;
}

bool GMIndexLine::Number(int32_t& out) {
    const char* start;
    size_t length;
    return Field(start, length) && ParseNumber(start, length, out);
}

bool GMIndexLine::Ranged(uint8_t& out, int32_t max) {
    int32_t value = 0;
    // The range is checked at full width before the cast; 256 cast first would turn into 0 and
    // pass.
    if (!Number(value) || value < 0 || value > max)
        return false;
    out = uint8_t(value);
    return true;
}

bool GMIndexLine::Percent(int32_t& out) {
    int32_t value = 0;
    if (!Number(value) || value < 0 || value > 100)
        return false;
    out = value;
    return true;
}

bool GMIndexLine::Name(std::string& out) {
    const char* start;
    size_t length;
    if (!Field(start, length))
        return false;
    out.assign(start, length);
    // Out already holds the name even when it is refused, so callers must drop the record on
    // false.
    return AcceptableName(out);
}

bool GMIndexLine::LastName(std::string& out) {
    out = fText;
    return AcceptableName(out);
}

void GMIndex::ReadIndex(bool (*parse)(GMIndex* self, GMIndexLine& line)) {
    const char* name = GetFileName();
    // Checked before the file is opened, so a name that leads out of the media folder fails just
    // like a missing file.
    if (!name || !IsContainedMediaName(name))
        throw VLMissingMediaException(name ? name : "");
    const int32_t location = (GetFlags() & k_FastMedia) ? kLocationFast : kLocationMedia;
    TTextFile file(name, location, 0, FourCC("TEXT"), FourCC("????"));
    if (!file.Open())
        throw VLMissingMediaException(name);
    while (char* line = file.ReadLine()) {
        // A line that fills the buffer (255 characters or more) lies outside the format, even
        // when its end came right after the piece.
        if (file.WasLineCut() || std::strlen(line) >= size_t(file.GetBufferSize() - 1)) {
            file.Close();
            return;
        }
        while (*line == ' ' || *line == '\t')
            ++line;
        if (!*line || *line == '#')
            continue;
        GMIndexLine fields(line);
        if (!parse(this, fields)) {
            file.Close();
            return;
        }
    }
    file.Close();
    // Reached only when the file ended without a bad line, so an empty or comment-only file counts
    // as loaded with no records.
    SetState(kMediumLoaded);
    DebugPrintf("Loading index \"%s\"", name);
}
