// Reads arbitrary bytes as an INI file: lookups and walks on it, then edits of a writable copy,
// checking that a value set reads back.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/config_file.h"
#include "fuzz/scratch_folder.h"
#include "host/headless/headless_dialogs.h"

namespace {

// A short printable word taken from the bytes, without "=", "[" or line ends.
std::string Word(const uint8_t* data, size_t size, size_t at) {
    std::string word;
    // Stops at the first unsuitable byte or after 12 characters, so the bytes "ab=c" read from 0
    // give "ab", and a bad first byte gives an empty word.
    for (size_t i = at; i < size && word.size() < 12; ++i) {
        char c = (char)data[i];
        if (c < 0x21 || c > 0x7e || c == '=' || c == '[')
            break;
        word += c;
    }
    return word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const std::string path = StoreScratchFile("config.ini", data, size);
    // Clears the record left by earlier inputs, so a box found at the end belongs to this one.
    host::headless::ResetMessageBoxes();
    char name[64], key[64], value[256];

    {
        TConfigFile config(path.c_str(), 0, 0, 0, 0);
        config.FindSection("GLIMORA");
        config.GetValue("MediaPath", value, sizeof value);
        while (config.NextSection(name, sizeof name))
            if (config.FindSection(name))
                while (config.NextValue(key, sizeof key, value, sizeof value))
                    config.GetValue(key, value, sizeof value);
    }

    {
        // The block above has already destroyed its reader when the same path is opened again for
        // editing.
        TConfigFile config(path.c_str(), 0, 1, 0, 0);
        // The remainder keeps the start inside the input: with 10 bytes and a first byte of 23,
        // the word starts at offset 3. The size test avoids a division by zero.
        std::string section = size ? Word(data, size, data[0] % size) : "";
        std::string k = size > 1 ? Word(data, size, data[1] % size) : "";
        bool current = !section.empty() && config.FindSection(section.c_str());
        // The word may be empty here, so AddSection is tried with an empty name too; edits follow
        // only if FindSection then succeeds.
        if (!current && size > 2 && data[2] & 1) {
            config.AddSection(section.c_str());
            current = config.FindSection(section.c_str());
        }
        if (current && !k.empty()) {
            config.SetValue(k.c_str(), "set");
            if (!config.GetValue(k.c_str(), value, sizeof value) || std::strcmp(value, "set") != 0)
                __builtin_trap();
            config.DeleteValue(k.c_str());
            config.AddValue(k.c_str(), " again");
        }
        // Does not depend on current, so deletion is also tried when no section was found.
        if (size > 3 && data[3] & 1)
            config.DeleteSection();
        config.ResetSections();
        while (config.NextSection(name, sizeof name))
            ;
    }
    if (!host::headless::MessageBoxCalls().empty())
        __builtin_trap();
    return 0;
}
