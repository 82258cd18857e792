/*
 * Keeps a private copy of one line of text and turns it into bounds, hits and pixels by walking
 * the font's character pictures from left to right. Size is derived state: Measure computes it
 * from text and font, and PlaceOnCentre then derives a centred text's left edge from that width,
 * so measuring has to come first. SetText, SetFont and Show each run that sequence. HitTest and
 * Draw repeat the same walk, advancing a pen by each glyph's width and skipping characters the
 * font returns no picture for.
 */
#include "engine/elements/text.h"

#include "engine/core/exceptions.h"
#include "engine/core/memory.h"
#include "engine/core/scene.h"
#include "engine/display/buffer.h"
#include "engine/elements/font.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A zero-terminated copy of the first n characters on the engine heap.
char* CopyText(const char* text, size_t n) {
    auto* copy = static_cast<char*>(AllocateMemory((unsigned long)(n + 1)));
    if (!copy)
        throw VLAllocFailedException(long(n + 1));
    std::memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}

} // namespace

VLText::VLText(VLFont* font, long x, long y, long flags, TScene* owner, bool centred, long tag)
    : VLGraphic(flags, owner, tag), fFont(font), fCentred(centred), fCentreX(int32_t(x)) {
    VLGraphic::MoveTo(x, y);
}

VLText::VLText(const char* text, VLFont* font, long x, long y, long flags, TScene* owner, bool centred,
               long tag)
    : VLText(font, x, y, flags, owner, centred, tag) {
    if (!text)
        return;
    // The cap keeps the length, and the length plus its zero byte, within 32 bits.
    const size_t n = std::min<size_t>(std::strlen(text), INT32_MAX - 1);
    fText = CopyText(text, n);
    fLength = int32_t(n);
}

VLText::~VLText() {
    FreeMemory(fText);
}

bool VLText::IsType(uint32_t tag) const {
    return tag == FourCC("TEXT") || VLGraphic::IsType(tag);
}

uint32_t VLText::GetTypeTag() const {
    return FourCC("TEXT");
}

void VLText::Load() {
    SetState(kMediumLoaded);
}

void VLText::Unload() {
    ClearState(kMediumLoaded);
}

void VLText::Kill() {
    KillVisible();
}

// Relies on a current width and keeps the y position. With the centre at 200 and a width of 101,
// half truncates to 50 and the left edge lands on 150.
void VLText::PlaceOnCentre() {
    if (!IsLoaded())
        Load();
    VLGraphic::MoveTo(fCentreX - fBounds.width / 2, fBounds.y);
}

void VLText::Show() {
    if (IsVisible())
        return;
    if (!IsLoaded())
        Load();
    // The constructors leave the size at 0 by 0, so the bounds are settled here before they are
    // invalidated.
    Measure();
    if (fCentred)
        PlaceOnCentre();
    InvalidateBounds();
    MarkShown();
}

void VLText::Hide() {
    HideAndDispose();
}

void VLText::MoveTo(long x, long y) {
    fCentreX = int32_t(x);
    // A centred text goes straight to its left edge, so no rectangle between is redrawn.
    if (fCentred) {
        if (!IsLoaded())
            Load();
        VLGraphic::MoveTo(x - fBounds.width / 2, y);
        return;
    }
    VLGraphic::MoveTo(x, y);
}

// If the copy throws, the old text and length are still intact, because nothing is freed until it
// has succeeded. Empty input stores null with length 0.
void VLText::SetText(const char* text, long length) {
    // The copy is made first: the new text may be the old one.
    char* copy = nullptr;
    size_t n = 0;
    if (text) {
        // A length beyond the zero byte stops there: nothing past the text is read.
        n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
        n = std::min<size_t>(n, INT32_MAX - 1);
        if (n > 0)
            copy = CopyText(text, n);
    }
    FreeMemory(fText);
    fText = copy;
    fLength = copy ? int32_t(n) : 0;
    // The old area is invalidated before measuring overwrites its size, and the new one after
    // placement, so a shrinking text leaves no remains on screen.
    if (IsVisible())
        InvalidateBounds();
    Measure();
    if (fCentred)
        PlaceOnCentre();
    if (IsVisible())
        InvalidateBounds();
}

void VLText::SetFont(VLFont* font) {
    fFont = font;
    if (IsVisible())
        InvalidateBounds();
    Measure();
    if (IsVisible())
        InvalidateBounds();
    if (fCentred)
        PlaceOnCentre();
}

// Changes only the size; a centred text needs PlaceOnCentre afterwards.
void VLText::Measure() {
    long width = 0, height = 0;
    if (fFont && fText)
        fFont->MeasureString(fText, &width, &height, fLength);
    fBounds.width = int32_t(std::clamp<long>(width, 0, INT32_MAX));
    fBounds.height = int32_t(std::clamp<long>(height, 0, INT32_MAX));
}

bool VLText::HitTest(long x, long y, const TPixel& key) {
    if (!fText)
        return false;
    if (!InSensitiveArea(x, y))
        return false;
    if (fFlags & k_OpaqueHit)
        return true;
    if (!fFont)
        return false;
    long pen = fBounds.x;
    const long top = fBounds.y;
    for (int32_t i = 0; i < fLength; ++i) {
        TBuffer* glyph = fFont->GetCharacter(fText[i]);
        if (!glyph)
            continue;
        const long gw = glyph->GetWidth(), gh = glyph->GetHeight();
        if (x >= pen && x < pen + gw && y >= top && y < top + gh)
            return glyph->GetValue(int32_t(x - pen), int32_t(y - top)) != key;
        // Once the pen is past x no later glyph can cover the point, as when it lies below a short
        // glyph.
        pen += gw;
        if (pen > x)
            return false;
    }
    return false;
}

void VLText::Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) {
    if (!IsLoaded())
        Load();
    if (!fText || !fFont || !dest)
        return;
    // r is the part to draw, in text coordinates with the text's top-left at (0, 0); src stays
    // unclipped because the destination offset is taken from it.
    TRect r = src;
    if (HasHotRect())
        src.Intersection(r, fHotRect);
    if (r.width <= 0 || r.height <= 0)
        return;
    const bool transparent = !(fFlags & k_Opaque);
    long pen = 0;
    for (int32_t i = 0; i < fLength; ++i) {
        TBuffer* glyph = fFont->GetCharacter(fText[i]);
        if (!glyph)
            continue;
        const long gw = glyph->GetWidth(), gh = glyph->GetHeight();
        if (pen + gw > r.x && pen < r.x + r.width && r.y + r.height > 0 && gh > r.y) {
            // Clips the glyph's cell to r. With src (2, 1, 3, 2), hot rectangle (3, 0, 4, 2) and
            // dx 1, r starts at x 3, so a glyph there lands at 1 + 3 - 2 = 2.
            const long x0 = std::max<long>(r.x, pen), y0 = std::max<long>(r.y, 0);
            TRect part(int32_t(x0), int32_t(y0), int32_t(std::min<long>(r.x + r.width, pen + gw) - x0),
                       int32_t(std::min<long>(r.y + r.height, gh) - y0));
            // dest takes src's top-left at (dx, dy), so a hot rectangle does not shift the glyphs.
            if (part.width > 0 && part.height > 0)
                dest->CopyFrom(glyph, int32_t(dx + part.x - src.x), int32_t(dy + part.y - src.y),
                               int32_t(part.x - pen), part.y, part.width, part.height, transparent, &key,
                               false, false);
        }
        pen += gw;
    }
}

long VLText::DoAction(TAction action, void* params) {
    // The set actions come before the life cycle's, and "set cursor" is not among them.
    if (action.Is("set text") || action.Is("set font")) {
        if (!params)
            return 0;
        // The first word holds the pointer itself, not text characters.
        const uintptr_t word = *static_cast<uintptr_t*>(params);
        if (action.Is("set text"))
            SetText(reinterpret_cast<const char*>(word), -1);
        else
            SetFont(reinterpret_cast<VLFont*>(word));
        return 1;
    }
    if (DoLifeCycleAction(action))
        return 1;
    return TMedium::DoAction(action, params);
}
