// INI-style files: "[name]" section header lines and key=value lines, over a text file.
#pragma once

#include <cstdint>

#include "engine/core/text_file.h"

// Keys match as a case-insensitive prefix of the line and values are everything after the first
// "=", blanks included. A line longer than the line buffer, or a part longer than the caller's
// buffer, is passed over by the lookups rather than handed out cut (it still ends a section when
// it begins with "["). Lines written end in CR LF; a line that would not read back whole, or that
// holds a line end of its own, is not written.
class TConfigFile {
public:
    TConfigFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator);
    virtual ~TConfigFile() = default;

    // 1 when found: it becomes the current section and the value walk starts at its first line.
    virtual int32_t FindSection(const char* name);
    // 1 and the next section's name (into nameSize bytes), 0 at the end.
    virtual int32_t NextSection(char* name, uint32_t nameSize);
    virtual void ResetSections();
    // 1 and the value (into valueSize bytes), 0 with value untouched when the section lacks the key.
    virtual int32_t GetValue(const char* key, char* value, uint32_t valueSize);
    virtual int32_t NextValue(char* key, uint32_t keySize, char* value, uint32_t valueSize);
    virtual void ResetValues();
    // Edits; the file must be open read/write.
    virtual void AddSection(const char* name);
    virtual void DeleteSection();
    virtual void AddValue(const char* key, const char* value);
    virtual void SetValue(const char* key, const char* value);
    virtual void DeleteValue(const char* key);

    TTextFile& GetTextFile() { return fFile; }

private:
    // The next whole line in the line buffer, null at the end; cut lines come with cut set.
    char* NextLine(bool* cut);
    // Index of the current section's line for key, or -1.
    int32_t FindKeyLine(const char* key, const char** valueStart);

    int32_t fSectionLine = -1;
    int32_t fSectionWalk = -1;
    int32_t fValueWalk = -1;
    TTextFile fFile;
};
