// Reads arbitrary bytes as the preferences file and checks what the record takes from them, what
// it writes back (its 16 bytes, then the old bytes beyond them) and that the result reads back.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/extras/preferences.h"
#include "fuzz/scratch_folder.h"
#include "host/headless/headless_dialogs.h"

namespace {

// Builds the value low byte first on a host of either byte order. The casts come before the shifts
// because a byte of 128 or more shifted by 24 would not fit an int.
uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string Stored(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const std::string path = StoreScratchFile(kPreferencesFileName, data, size);
    host::headless::ResetMessageBoxes();
    // The size test comes first, so Word never reads past a short or empty input.
    const bool valid = size >= 16 && Word(data) == PreferencesFile::kMagic;
    // What a rejected file must give: both switches on and track 0.
    bool movies = true, loop = true;
    int32_t track = 0;
    {
        // The scope ends prefs before the file is read, so whatever it writes up to its
        // destruction is compared.
        PreferencesFile prefs(ScratchFolder().c_str());
        if (valid) {
            movies = Word(data + 4) != 0;
            track = int32_t(Word(data + 8));
            loop = Word(data + 12) != 0;
        }
        if (prefs.moviesOn != movies || prefs.lastTrack != track || prefs.loopAll != loop)
            __builtin_trap();
    }
    const std::string written = Stored(path);
    // An input of 20 bytes leaves a tail of 4; one of 5 leaves none, and the file must then be
    // exactly 16 bytes.
    const std::string tail = size > 16 ? std::string((const char*)data + 16, size - 16) : std::string();
    if (written.size() != 16 + tail.size() || written.compare(16, std::string::npos, tail) != 0)
        __builtin_trap();
    {
        PreferencesFile again(ScratchFolder().c_str());
        if (again.moviesOn != movies || again.lastTrack != track || again.loopAll != loop)
            __builtin_trap();
    }
    if (Stored(path) != written || !host::headless::MessageBoxCalls().empty())
        __builtin_trap();
    return 0;
}
