/*
 * Keeps a 256-entry colour table together with a system palette object that is rebuilt whenever
 * the table is set from quads. Separately, it swaps the display elements' colours for black and
 * white and puts them back. The take-over leaves the old colours in file-level state, and
 * restoring does nothing until that state has been filled.
 */
#include "engine/display/palette.h"

#include "engine/core/debug.h"

TPalette::TPalette() {
    fQuads = static_cast<uint8_t*>(AllocateMemory(1024));
}

TPalette::~TPalette() {
    host::DeleteLogicalPalette(fSystemPalette);
    if (fQuads)
        FreeMemory(fQuads);
}

int TPalette::SetFromRGBQuads(const uint8_t* quads, int16_t count) {
    if (!quads)
        return 0;
    // The pointer is cleared right after the delete, so a failed creation below leaves null
    // instead of a deleted palette.
    host::DeleteLogicalPalette(fSystemPalette);
    fSystemPalette = nullptr;
    fVersion = 0x300;
    fEntryCount = 256;
    int n = count < 0 ? 0 : (count > 256 ? 256 : count);
    // With fewer than 256 quads the remaining entries keep their earlier colours. Quads store blue
    // first: 10, 20, 30 becomes red 30, green 20, blue 10.
    for (int i = 0; i < n; ++i) {
        const uint8_t* q = quads + i * 4;
        fEntries[i] = {q[2], q[1], q[0], host::kPaletteReserved};
    }
    // Set after the loop so that black and white win over whatever the quads hold at 0 and 255,
    // even for a count of 0.
    fEntries[255] = {255, 255, 255, 0};
    fEntries[0] = {0, 0, 0, 0};
    fSystemPalette = host::CreateLogicalPalette(fEntries, 256);
    return fSystemPalette ? 1 : 0;
}

// The table belongs to the palette: each call overwrites it, and the destructor frees it.
uint8_t* TPalette::GetRGBQuads() {
    if (fQuads)
        GetEntries(fQuads, 0, 256);
    return fQuads;
}

void TPalette::GetEntries(uint8_t* out, int32_t start, int16_t count) const {
    if (!out || count <= 0 || start < 0)
        return;
    // The table ends at 256; a request beyond it is cut there rather than read past the entries.
    int32_t end = start + count > 256 ? 256 : start + count;
    // A start of 250 with a count of 10 writes six quads, 24 bytes; the rest of out stays
    // unchanged.
    for (int32_t i = start; i < end; ++i, out += 4) {
        out[0] = fEntries[i].blue;
        out[1] = fEntries[i].green;
        out[2] = fEntries[i].red;
        out[3] = 0;
    }
}

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

const int kElements[host::kSysColorElementCount] = {
    host::kColorActiveBorder,    host::kColorActiveCaption, host::kColorAppWorkspace,
    host::kColorBackground,      host::kColorBtnFace,       host::kColorBtnShadow,
    host::kColorBtnText,         host::kColorCaptionText,   host::kColorGrayText,
    host::kColorHighlight,       host::kColorHighlightText, host::kColorInactiveBorder,
    host::kColorInactiveCaption, host::kColorMenu,          host::kColorMenuText,
    host::kColorScrollbar,       host::kColorWindow,        host::kColorWindowFrame,
    host::kColorWindowText,
};

// Matched to kElements by index, so both lists must change together: the highlight at 9 becomes
// black, its text at 10 white.
const uint32_t kTakeOverColors[host::kSysColorElementCount] = {
    kBlack, kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack,
    kWhite, kWhite, kWhite, kWhite, kBlack, kWhite, kWhite, kBlack, kBlack,
};

uint32_t sSavedColors[host::kSysColorElementCount];
bool sColorsSaved = false;

} // namespace

void TakeOverSystemPalette() {
    host::ScreenPaletteDriver& screen = host::ScreenPalette();
    if (!screen.IsPaletteBased() || screen.GetSystemPaletteUse() != host::SystemPaletteUse::Static)
        return;
    DebugPrintf("NEW SYSTEM COLORS %d", 1);
    // The colours must be saved before SetSysColors replaces them, or restoring would bring back
    // black and white.
    for (int i = 0; i < host::kSysColorElementCount; ++i)
        sSavedColors[i] = screen.GetSysColor(kElements[i]);
    sColorsSaved = true;
    if (!screen.SetSystemPaletteUse(host::SystemPaletteUse::NoStatic))
        DebugMessage(-1, -1, "unable to set system palette use");
    screen.SetSysColors(host::kSysColorElementCount, kElements, kTakeOverColors);
}

void RestoreSystemPalette() {
    host::ScreenPaletteDriver& screen = host::ScreenPalette();
    // sColorsSaved stays set after a restore, so a second call just sets the same colours again.
    if (!screen.IsPaletteBased() || !sColorsSaved)
        return;
    screen.SetSystemPaletteUse(host::SystemPaletteUse::Static);
    screen.SetSysColors(host::kSysColorElementCount, kElements, sSavedColors);
}
