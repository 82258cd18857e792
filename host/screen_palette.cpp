/*
 * Holds two separate things: logical palettes, which are heap copies of up to 256 colour entries,
 * and the pointer to the driver answering for the system palette. Until a backend installs its own
 * driver, a built-in one reports a display without a palette.
 */
#include "host/screen_palette.h"

#include <new>

namespace host {

struct LogicalPalette {
    int count = 0;
    PaletteEntry entries[256];
};

// Counts outside 1 to 256 are refused, and failed memory gives null instead of an exception.
LogicalPalette* CreateLogicalPalette(const PaletteEntry* entries, int count) {
    if (!entries || count <= 0 || count > 256)
        return nullptr;
    auto* palette = new (std::nothrow) LogicalPalette;
    if (!palette)
        return nullptr;
    palette->count = count;
    for (int i = 0; i < count; ++i)
        palette->entries[i] = entries[i];
    return palette;
}

void DeleteLogicalPalette(LogicalPalette* palette) {
    delete palette;
}

// A range running past the end is shortened: with 10 entries, start 8 and count 5 copy 2.
int GetLogicalPaletteEntries(const LogicalPalette* palette, int start, int count, PaletteEntry* out) {
    if (!palette || !out || start < 0 || count <= 0 || start >= palette->count)
        return 0;
    if (count > palette->count - start)
        count = palette->count - start;
    for (int i = 0; i < count; ++i)
        out[i] = palette->entries[start + i];
    return count;
}

// Unlike reading, a range past the end is refused whole and nothing is written.
int SetLogicalPaletteEntries(LogicalPalette* palette, int start, int count, const PaletteEntry* entries) {
    if (!palette || !entries || start < 0 || count <= 0 || start + count > palette->count)
        return 0;
    for (int i = 0; i < count; ++i)
        palette->entries[start + i] = entries[i];
    return count;
}

namespace {

// A true-colour desktop: no system palette, so nothing to take over.
class DesktopScreenPalette final : public ScreenPaletteDriver {
public:
    bool IsPaletteBased() override { return false; }
    SystemPaletteUse GetSystemPaletteUse() override { return SystemPaletteUse::NoStatic; }
    bool SetSystemPaletteUse(SystemPaletteUse) override { return false; }
    uint32_t GetSysColor(int) override { return 0; }
    bool SetSysColors(int, const int*, const uint32_t*) override { return false; }
};

DesktopScreenPalette sDesktop;
// Never null, so ScreenPalette can dereference it unchecked.
ScreenPaletteDriver* sDriver = &sDesktop;

} // namespace

ScreenPaletteDriver& ScreenPalette() {
    return *sDriver;
}
// Only the pointer is kept; the driver must live until another replaces it.
void SetScreenPaletteDriver(ScreenPaletteDriver* driver) {
    sDriver = driver ? driver : &sDesktop;
}

} // namespace host
