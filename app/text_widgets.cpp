/*
 * Fits text to a pixel width by adding up glyph widths, either by cutting it with dots or by
 * breaking it into lines. GMTruncText does its work in Layout, which replaces the stored text with
 * the cut one. GMWrapText leaves the stored text alone and keeps the pieces in lines, which must
 * be rebuilt by Wrap whenever the text, font or width changes; Draw then paints from lines.
 */
#include "app/text_widgets.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/memory.h"
#include "engine/display/buffer.h"
#include "engine/elements/font.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A missing font or glyph counts as width 0, so a character that cannot be drawn uses up no room.
long GlyphWidth(VLFont* font, char c) {
    TBuffer* glyph = font ? font->GetCharacter(c) : nullptr;
    return glyph ? glyph->GetWidth() : 0;
}

// Adapts GlyphWidth to the plain function and context pointer that Truncate takes, which keeps
// Truncate free of any font.
long FontGlyphWidth(const void* context, char c) {
    return GlyphWidth(const_cast<VLFont*>(static_cast<const VLFont*>(context)), c);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// ---- GMTruncText

GMTruncText::GMTruncText(VLFont* font, long x, long y, long maxWidth, long flags, TScene* owner, long mode,
                         bool centred, long tag)
    : VLText(font, x, y, flags, owner, centred, tag), maxWidth(maxWidth), mode(mode) {}

GMTruncText::GMTruncText(const char* text, VLFont* font, long x, long y, long maxWidth, long flags,
                         TScene* owner, long mode, bool centred, long tag)
    : VLText(text, font, x, y, flags, owner, centred, tag), maxWidth(maxWidth), mode(mode) {}

bool GMTruncText::IsType(uint32_t tag) const {
    return tag == FourCC("TTxt") || VLText::IsType(tag);
}

uint32_t GMTruncText::GetTypeTag() const {
    return FourCC("TTxt");
}

// The dots are charged first, so a text comes back whole only if it fits beside them. With 10
// pixel glyphs, 30 pixel dots and maxWidth 100, seven characters fit: "abcdefghij" becomes
// "...defghij" with kKeepEnd, "abcdefg..." with kKeepStart and "abcd...hij" with kKeepBothEnds.
std::string GMTruncText::Truncate(const std::string& text, long maxWidth, long mode, long dotsWidth,
                                  long (*widthOf)(const void*, char), const void* context) {
    const long length = long(text.size());
    long width = dotsWidth;
    // A character stays while it fits together with what was kept and the dots.
    auto fits = [&](long i) {
        const long w = widthOf(context, text[size_t(i)]);
        if (width + w > maxWidth)
            return false;
        width += w;
        return true;
    };
    if (mode == kKeepEnd || mode == kKeepStart) {
        // Three characters make room for the dots; a shorter text has no shorter form.
        if (length < 3)
            return text;
        if (mode == kKeepEnd) {
            long i = length - 1;
            while (i >= 0 && fits(i))
                --i;
            if (i < 0)
                return text;
            // At least three characters give way to the three dots, so the result is never longer
            // than the text. In the case above, "abcdefgh" could keep seven but becomes
            // "...defgh".
            long start = std::max(i + 1, 3L);
            return "..." + text.substr(size_t(start));
        }
        long i = 0;
        while (i < length && fits(i))
            ++i;
        if (i >= length)
            return text;
        long kept = std::min(i, length - 3);
        return text.substr(0, size_t(kept)) + "...";
    }
    if (mode != kKeepBothEnds || length < 2)
        return text;
    // h and t are the last kept index at the front and the first kept one at the back; they move
    // inwards in turn, so both ends grow evenly.
    long h = 0, t = length - 1;
    for (;;) {
        bool ending = false;
        // When the front is full the back still gets one more try, as its next glyph may be
        // narrower.
        if (!fits(h)) {
            ending = true;
            --h;
        }
        if (!fits(t)) {
            ++t;
            break;
        }
        if (ending)
            break;
        ++h;
        --t;
        if (h >= t)
            return text;
    }
    long head = h + 1, tail = length - t;
    // Even the dots alone would be longer than the text: it stays as it is.
    if (3 > length)
        return text;
    // Takes from the head and the tail in turn until the dots add no length. For "abcdefgh" with
    // head 4 and tail 3, 4 + 3 + 3 = 10 shrinks to 3 + 3 + 2 = 8, giving "abc...gh". The length
    // check above guarantees that this ends.
    while (head + 3 + tail > length) {
        if (head > 0)
            --head;
        if (head + 3 + tail > length && tail > 0)
            --tail;
    }
    return text.substr(0, size_t(head)) + "..." + text.substr(size_t(length - tail));
}

// The full text is not kept: a later Layout starts from the text already cut.
void GMTruncText::Layout() {
    if (!fFont) {
        fBounds.width = 0;
        fBounds.height = 0;
        return;
    }
    if (fText && fLength > 0) {
        long dots = 0, dotsHeight = 0;
        fFont->MeasureString("...", &dots, &dotsHeight, -1);
        const std::string text(fText, size_t(fLength));
        const std::string cut = Truncate(text, maxWidth, mode, dots, FontGlyphWidth, fFont);
        if (cut != text) {
            // The copy is made before the old text is freed, so a failed allocation throws with
            // the old text still in place.
            auto* copy = static_cast<char*>(AllocateMemory((unsigned long)(cut.size() + 1)));
            if (!copy)
                throw VLAllocFailedException(long(cut.size() + 1));
            std::memcpy(copy, cut.c_str(), cut.size() + 1);
            FreeMemory(fText);
            fText = copy;
            fLength = int32_t(cut.size());
        }
    }
    long width = 0, height = 0;
    if (fText)
        fFont->MeasureString(fText, &width, &height, fLength);
    DebugPrintf("Width is %ld", width);
    if (width > maxWidth)
        DebugPrintf("** Text is too wide **");
    fBounds.width = int32_t(std::clamp<long>(width, 0, INT32_MAX));
    fBounds.height = int32_t(std::clamp<long>(height, 0, INT32_MAX));
}

// ---- GMWrapText

GMWrapText::GMWrapText(const char* text, VLFont* font, long lineSpacing, long x, long y, long wrapWidth,
                       long flags, TScene* owner, long tag)
    : VLText(text, font, x, y, flags, owner, false, tag), lineSpacing(lineSpacing) {
    // Wrap reads its limit from fBounds.width, so the width must be set before Layout.
    fBounds.width = int32_t(std::clamp<long>(wrapWidth, 0, INT32_MAX));
    Layout();
}

bool GMWrapText::IsType(uint32_t tag) const {
    return tag == FourCC("WTxt") || VLText::IsType(tag);
}

uint32_t GMWrapText::GetTypeTag() const {
    return FourCC("WTxt");
}

void GMWrapText::SetText(const char* text, long length) {
    VLText::SetText(text, length);
    Wrap();
}

void GMWrapText::SetFont(VLFont* font) {
    VLText::SetFont(font);
    Wrap();
}

// Fills each line with as many glyphs as fit, then breaks at the last blank, or inside the word if
// there is none. With 10 pixel glyphs and a limit of 60, "one two six" overflows at the "o" of
// "two", so it breaks at index 3 and gives "one", "two" and "six".
void GMWrapText::Wrap() {
    lines.clear();
    if (!fText || !fFont)
        return;
    const long length = fLength, limit = fBounds.width;
    long pos = 0;
    while (pos < length && IsBlank(fText[pos]))
        ++pos;
    while (pos < length) {
        // A lastBlank of 0 can mean "none" because blanks are skipped before each line, so index 0
        // is never a blank.
        long width = 0, lastBlank = 0, cut = -1;
        for (long i = 0; pos + i < length; ++i) {
            const char c = fText[pos + i];
            TBuffer* glyph = fFont->GetCharacter(c);
            // What the font cannot draw ends the text here; the line so far still shows.
            if (!glyph) {
                if (i > 0)
                    lines.emplace_back(fText + pos, size_t(i));
                return;
            }
            width += glyph->GetWidth();
            if (width > limit) {
                // A blank that overflows is itself the break: the words before it fit.
                if (IsBlank(c) && i > 0)
                    cut = i;
                else if (lastBlank > 0)
                    cut = lastBlank;
                else if (i > 0)
                    cut = i;
                else
                    return; // one glyph wider than the line
                break;
            }
            if (IsBlank(c))
                lastBlank = i;
        }
        // No cut means that the rest fits on one line. A cut is otherwise at least 1, so pos moves
        // on with every pass and the loop ends.
        if (cut < 0) {
            lines.emplace_back(fText + pos, size_t(length - pos));
            return;
        }
        lines.emplace_back(fText + pos, size_t(cut));
        pos += cut;
        while (pos < length && IsBlank(fText[pos]))
            ++pos;
    }
}

void GMWrapText::Layout() {
    Wrap();
    // With a 12 pixel "A", a spacing of 2 and three lines, the height is 42. Without a font or
    // that glyph the former height stays.
    if (TBuffer* a = fFont ? fFont->GetCharacter('A') : nullptr)
        fBounds.height =
            int32_t(std::clamp<long>((a->GetHeight() + lineSpacing) * long(lines.size()), 0, INT32_MAX));
}

void GMWrapText::Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) {
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fFont || !dest)
        return;
    if (lines.empty())
        Layout();
    TRect area = src;
    if (HasHotRect())
        src.Intersection(area, fHotRect);
    if (area.width <= 0 || area.height <= 0)
        return;
    TBuffer* a = fFont->GetCharacter('A');
    // This must be the same line height that Layout uses, or the drawn lines would not match the
    // bounds.
    const long step = (a ? a->GetHeight() : 0) + lineSpacing;
    const bool transparent = !(fFlags & k_Opaque);
    long top = 0;
    for (const std::string& line : lines) {
        long pen = 0;
        for (char c : line) {
            TBuffer* glyph = fFont->GetCharacter(c);
            if (!glyph)
                glyph = fFont->GetCharacter('*');
            if (!glyph)
                continue;
            const long gw = glyph->GetWidth(), gh = glyph->GetHeight();
            // Clips the glyph's box at pen, top to the visible area. With pen 20, a glyph 10 wide,
            // and both area.x and src.x at 25, x0 is 25 and x1 is 30: the copy starts 5 pixels
            // into the glyph and lands at dx.
            const long x0 = std::max<long>(area.x, pen), y0 = std::max<long>(area.y, top);
            const long x1 = std::min<long>(area.x + area.width, pen + gw);
            const long y1 = std::min<long>(area.y + area.height, top + gh);
            if (x1 > x0 && y1 > y0)
                dest->CopyFrom(glyph, int32_t(dx + x0 - src.x), int32_t(dy + y0 - src.y), int32_t(x0 - pen),
                               int32_t(y0 - top), int32_t(x1 - x0), int32_t(y1 - y0), transparent, &key,
                               false, false);
            // The pen moves on even when the glyph was clipped away, so the later ones keep their
            // places.
            pen += gw;
        }
        top += step;
    }
}
