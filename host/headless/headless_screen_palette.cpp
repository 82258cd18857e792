/*
 * Answers palette questions from a table of 32 element colours, acting as the screen's palette
 * driver from construction until destruction.
 */
#include "host/headless/headless_screen_palette.h"

namespace host::headless {

HeadlessScreenPalette::HeadlessScreenPalette(bool paletteBased, SystemPaletteUse use)
    : fPaletteBased(paletteBased), fUse(use) {
    SetScreenPaletteDriver(this);
}

HeadlessScreenPalette::~HeadlessScreenPalette() {
    SetScreenPaletteDriver(nullptr);
}

bool HeadlessScreenPalette::SetSystemPaletteUse(SystemPaletteUse use) {
    // A refused change leaves the current use untouched.
    if (!fPaletteBased || fFailUseChange)
        return false;
    fUse = use;
    return true;
}

uint32_t HeadlessScreenPalette::GetSysColor(int element) {
    // Elements outside 0 to 31 read as 0, and writes to them are dropped.
    return element >= 0 && element < 32 ? fColors[element] : 0;
}

bool HeadlessScreenPalette::SetSysColors(int count, const int* elements, const uint32_t* colours) {
    // Counts calls, not colours; a test's own SetColor is not counted.
    ++fSetColorsCalls;
    for (int i = 0; i < count; ++i)
        SetColor(elements[i], colours[i]);
    return true;
}

void HeadlessScreenPalette::SetColor(int element, uint32_t colour) {
    if (element >= 0 && element < 32)
        fColors[element] = colour;
}

} // namespace host::headless
