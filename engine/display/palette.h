// The engine's 256-entry colour table, kept as entries and as a system palette object, and the
// take-over of a 256-colour display's system palette while the program runs.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "host/screen_palette.h"

class TPalette : public TBase {
public:
    TPalette();
    ~TPalette() override;
    TPalette(const TPalette&) = delete;
    TPalette& operator=(const TPalette&) = delete;

    // Fills the entries from count quads (blue, green, red, reserved); entry 0 becomes black and
    // 255 white. Answers 1 when a system palette exists afterwards; null quads change nothing.
    int SetFromRGBQuads(const uint8_t* quads, int16_t count);
    // The quad table (blue, green, red, 0 each) refreshed from the entries; null when it could
    // not be allocated.
    uint8_t* GetRGBQuads();
    // Writes count quads for entries start to start + count - 1.
    void GetEntries(uint8_t* out, int32_t start, int16_t count) const;
    // The 256 entries (red, green, blue, flags).
    host::PaletteEntry* GetPaletteEntries() { return fEntries; }
    const host::PaletteEntry* GetPaletteEntries() const { return fEntries; }

    uint16_t GetVersion() const { return fVersion; }
    uint16_t GetEntryCount() const { return fEntryCount; }
    host::LogicalPalette* GetSystemPalette() const { return fSystemPalette; }

private:
    uint16_t fVersion = 0;
    uint16_t fEntryCount = 0;
    host::PaletteEntry fEntries[256];
    uint8_t* fQuads = nullptr;
    host::LogicalPalette* fSystemPalette = nullptr;
};

// On a 256-colour display with a static system palette: saves the display elements' colours,
// frees the reserved palette entries for the program and sets the elements to black and white.
void TakeOverSystemPalette();
// Undoes a take-over; harmless when there was none or when called again.
void RestoreSystemPalette();
