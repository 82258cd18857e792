// A scriptable screen palette for tests: a 256-colour display (or not) whose system-palette use
// and element colours the test can set and read back.
#pragma once

#include "host/screen_palette.h"

namespace host::headless {

class HeadlessScreenPalette final : public ScreenPaletteDriver {
public:
    // Installs itself as the screen's palette driver for its lifetime.
    explicit HeadlessScreenPalette(bool paletteBased, SystemPaletteUse use = SystemPaletteUse::Static);
    ~HeadlessScreenPalette() override;

    bool IsPaletteBased() override { return fPaletteBased; }
    SystemPaletteUse GetSystemPaletteUse() override { return fUse; }
    bool SetSystemPaletteUse(SystemPaletteUse use) override;
    uint32_t GetSysColor(int element) override;
    bool SetSysColors(int count, const int* elements, const uint32_t* colours) override;

    // Test controls.
    void SetColor(int element, uint32_t colour);
    void FailPaletteUseChange(bool fail) { fFailUseChange = fail; }
    int SetSysColorsCalls() const { return fSetColorsCalls; }

private:
    bool fPaletteBased;
    SystemPaletteUse fUse;
    bool fFailUseChange = false;
    int fSetColorsCalls = 0;
    uint32_t fColors[32] = {};
};

} // namespace host::headless
