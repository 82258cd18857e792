// The text element: a graphic showing one line of text in a font, left-aligned at its position or
// centred on it. Its size is the measure of its text; glyphs stand on its top edge.
#pragma once

#include "engine/elements/graphic.h"

class VLFont;

class VLText : public VLGraphic {
public:
    // centred: x is the middle of the text rather than its left edge. Measures 0 by 0 until the
    // text is measured. The font stays the caller's (its scene owns it).
    VLText(VLFont* font, long x, long y, long flags, TScene* owner, bool centred, long tag);
    // The same with a copy of text (up to its zero byte).
    VLText(const char* text, VLFont* font, long x, long y, long flags, TScene* owner, bool centred, long tag);
    ~VLText() override;
    VLText(const VLText&) = delete;
    VLText& operator=(const VLText&) = delete;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Only the loaded bit: the font loads itself on first use. Neither runs a script.
    void Load() override;
    void Unload() override;
    void Kill() override;
    // Measures, and centres a centred text, before it is shown.
    void Show() override;
    // Unloads too, unless k_DontDispose is set.
    void Hide() override;
    // For a centred text x is the new centre.
    void MoveTo(long x, long y) override;
    // Hit by a glyph pixel other than key; with k_OpaqueHit anywhere in the bounds.
    bool HitTest(long x, long y, const TPixel& key) override;
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override;

    // Keeps a copy of the first length characters of text, or of all of them up to the zero byte
    // when length is negative; never more than the text holds. Null or empty leaves no text.
    virtual void SetText(const char* text, long length);
    virtual const char* GetText() const { return fText; }
    virtual long GetTextLength() const { return fLength; }
    virtual void SetFont(VLFont* font);
    virtual VLFont* GetFont() const { return fFont; }
    // The bounds' size from the font's measure of the text (0 by 0 without font or text).
    virtual void Measure();

    // "show", "hide", "load", "unload", "set text" and "set font" (the first parameter word is the
    // text or the font; without parameters 0), "kill"; the rest goes to TMedium, so a text does not
    // answer "set cursor".
    long DoAction(TAction action, void* params) override;

    bool IsCentred() const { return fCentred; }
    long GetCentreX() const { return fCentreX; }

protected:
    // A centred text's left edge from its centre and width.
    void PlaceOnCentre();

    VLFont* fFont = nullptr;
    char* fText = nullptr;
    int32_t fLength = 0;
    bool fCentred = false;
    int32_t fCentreX = 0;
};
