// The system's palette services: logical palettes (the GDI palette objects of the engine's colour
// tables) and the system palette of a 256-colour display with the display elements' colours.
// A desktop screen here is never palette-based; the headless backend can be made one for tests.
#pragma once

#include <cstdint>

namespace host {

// One entry of a logical palette: red, green, blue and the entry flags.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};
constexpr uint8_t kPaletteReserved = 0x01; // the entry may be animated

// A logical palette object holding a copy of its entries. Null when it could not be made.
struct LogicalPalette;
LogicalPalette* CreateLogicalPalette(const PaletteEntry* entries, int count);
void DeleteLogicalPalette(LogicalPalette* palette);
int GetLogicalPaletteEntries(const LogicalPalette* palette, int start, int count, PaletteEntry* out);
// Replaces entries start to start + count - 1; answers how many were set (0 for a bad range).
int SetLogicalPaletteEntries(LogicalPalette* palette, int start, int count, const PaletteEntry* entries);

// Display elements whose colours a palette take-over changes (the Win32 COLOR_ numbers).
enum SysColorElement : int {
    kColorScrollbar = 0,
    kColorBackground = 1,
    kColorActiveCaption = 2,
    kColorInactiveCaption = 3,
    kColorMenu = 4,
    kColorWindow = 5,
    kColorWindowFrame = 6,
    kColorMenuText = 7,
    kColorWindowText = 8,
    kColorCaptionText = 9,
    kColorActiveBorder = 10,
    kColorInactiveBorder = 11,
    kColorAppWorkspace = 12,
    kColorHighlight = 13,
    kColorHighlightText = 14,
    kColorBtnFace = 15,
    kColorBtnShadow = 16,
    kColorGrayText = 17,
    kColorBtnText = 18,
};
constexpr int kSysColorElementCount = 19;

enum class SystemPaletteUse { Static, NoStatic };

// The screen's palette state, one table of operations per backend.
class ScreenPaletteDriver {
public:
    virtual ~ScreenPaletteDriver() = default;
    // Whether the display shows palette indices (a 256-colour desktop).
    virtual bool IsPaletteBased() = 0;
    virtual SystemPaletteUse GetSystemPaletteUse() = 0;
    virtual bool SetSystemPaletteUse(SystemPaletteUse use) = 0;
    // Colours are 0x00BBGGRR, as the system stores them.
    virtual uint32_t GetSysColor(int element) = 0;
    virtual bool SetSysColors(int count, const int* elements, const uint32_t* colours) = 0;
};

// The driver in use: a 16-bit desktop (no palette) unless a backend installs its own.
ScreenPaletteDriver& ScreenPalette();
// Installs a driver (not owned); null returns to the desktop default.
void SetScreenPaletteDriver(ScreenPaletteDriver* driver);

} // namespace host
