// Two text elements over the engine's one-line text: GMTruncText keeps a name on one line no wider
// than a width by putting "..." in place of a part of it; GMWrapText breaks a text into lines no
// wider than its width.
#pragma once

#include "engine/elements/text.h"

#include <string>
#include <vector>

class GMTruncText : public VLText {
public:
    // Which part of a too-wide text survives.
    enum : long { kKeepEnd = 0, kKeepStart = 1, kKeepBothEnds = 2 };

    GMTruncText(VLFont* font, long x, long y, long maxWidth, long flags, TScene* owner, long mode,
                bool centred, long tag);
    GMTruncText(const char* text, VLFont* font, long x, long y, long maxWidth, long flags, TScene* owner,
                long mode, bool centred, long tag);
    ~GMTruncText() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // The engine's text lays itself out through Measure; here that shortens the text first.
    void Measure() override { Layout(); }
    // Shortens the text by the mode (the shortened text replaces it), then takes its measure.
    virtual void Layout();

    long GetMaxWidth() const { return maxWidth; }
    long GetMode() const { return mode; }

    // The text a too-wide text becomes: widthOf gives a character's glyph width (0 without one),
    // dotsWidth the width of "...". Unchanged when it fits, or when no shorter form exists.
    static std::string Truncate(const std::string& text, long maxWidth, long mode, long dotsWidth,
                                long (*widthOf)(const void* context, char c), const void* context);

private:
    long maxWidth = 0;
    long mode = kKeepBothEnds;
};

class GMWrapText : public VLText {
public:
    // Not centred; the element is wrapWidth wide and as tall as its lines.
    GMWrapText(const char* text, VLFont* font, long lineSpacing, long x, long y, long wrapWidth, long flags,
               TScene* owner, long tag);
    ~GMWrapText() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override;
    void SetText(const char* text, long length) override;
    void SetFont(VLFont* font) override;
    // Keeps the wrap width where the one-line text would take the text's measure.
    void Measure() override { Layout(); }
    // Wraps, then the height is (height of "A" + line spacing) for every line.
    virtual void Layout();
    virtual void Wrap();

    const std::vector<std::string>& GetLines() const { return lines; }
    long GetLineSpacing() const { return lineSpacing; }

private:
    long lineSpacing = 0;
    std::vector<std::string> lines;
};
