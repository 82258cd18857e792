/*
 * Builds a font's glyph table from a file and answers character and measuring requests from it.
 * Load picks the reader by the file's extension, settles fCount and lets ReadGlyphs fill the
 * table; the loaded state is set only after that. GetCharacter and MeasureString load on demand,
 * so a font whose file failed tries again at the next request. A glyph pointer handed out is good
 * until Unload or the destructor deletes the table.
 */
#include "engine/elements/font.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/dib.h"
#include "engine/display/sprite.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

template <class T> T* Made(T* object) {
    if (!object)
        throw VLAllocFailedException(long(sizeof(T)));
    return object;
}

bool EndsInSpr(const char* file) {
    size_t n = std::strlen(file);
    return n >= 4 && strcasecmp(file + n - 4, ".spr") == 0;
}

} // namespace

bool VLFont::IsType(uint32_t tag) const {
    return tag == FourCC("FONT") || TMedium::IsType(tag);
}

uint32_t VLFont::GetTypeTag() const {
    return FourCC("FONT");
}

VLPictFont::VLPictFont(const char* file, long flags, TScene* owner) : VLFont(file, flags, owner, 0) {}

VLPictFont::~VLPictFont() {
    DeleteGlyphs();
}

bool VLPictFont::IsType(uint32_t tag) const {
    return tag == FourCC("PFNT") || VLFont::IsType(tag);
}

uint32_t VLPictFont::GetTypeTag() const {
    return FourCC("PFNT");
}

void VLPictFont::DeleteGlyphs() {
    if (!fGlyphs)
        return;
    for (int32_t i = 0; i < fCount; ++i)
        delete fGlyphs[i];
    delete[] fGlyphs;
    fGlyphs = nullptr;
}

void VLPictFont::ReadGlyphs(TImage* reader) {
    // fCount must be settled before this. The table starts zeroed, so DeleteGlyphs can clear it
    // even when an exception stops the loop halfway.
    fGlyphs = new TBuffer*[size_t(fCount)]();
    const char* file = GetFileName();
    for (int32_t i = 0; i < fCount; ++i) {
        fGlyphs[i] = Made(new TBuffer);
        if (!fGlyphs[i]->LoadFromImage(reader)) {
            DebugPrintf("VLPictFont: could not load '%c' from '%s'", char(fFirst + i), file);
            // A failed read may leave a buffer of the announced size with nothing in it.
            delete fGlyphs[i];
            fGlyphs[i] = Made(new TBuffer);
        }
        fGlyphs[i]->AssignFlags(fFlags);
    }
}

void VLPictFont::Load() {
    if (IsLoaded())
        return;
    // Drops a table left by a load that threw before the loaded state was set. It must go before
    // fCount changes, because DeleteGlyphs counts by it.
    DeleteGlyphs();
    const char* file = GetFileName();
    if (!file)
        return;
    const int32_t location = (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia;
    bool ok = false;
    if (EndsInSpr(file)) {
        TMultiDib frames(file, location, &ok, false);
        if (!ok) {
            DebugPrintf("VLPictFont: could not load frames");
            return;
        }
        fCount = kDefaultCount;
        ReadGlyphs(&frames);
    } else {
        SpriteEx sprite;
        sprite.Open(file, location, &ok);
        if (!ok)
            return;
        // The count is the file's frame count taken whole, kept to the characters a code can reach.
        fCount = int32_t(std::clamp<uint32_t>(sprite.GetFrameCount(), 1, uint32_t(kMaxCount)));
        ReadGlyphs(&sprite);
    }
    SetState(kMediumLoaded);
}

void VLPictFont::Unload() {
    if (!IsLoaded())
        return;
    DeleteGlyphs();
    ClearState(kMediumLoaded);
}

TBuffer* VLPictFont::GetCharacter(char c) {
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fGlyphs)
        return nullptr;
    // 'A' (65) leads to slot 33; the byte 0xE9 becomes -23 and falls below fFirst.
    const int32_t index = int8_t(c);
    if (index >= fFirst && index < fFirst + fCount)
        return fGlyphs[index - fFirst];
    DebugPrintf("VLPictFont::GetCharacter() - unknown character '%c'", c);
    // Slot 0 exists in any loaded font, since both branches of Load leave fCount at 1 or more.
    return fGlyphs[kFirstCharacter - fFirst];
}

void VLPictFont::MeasureString(const char* text, long* width, long* height, long length) {
    if (!text)
        return;
    if (!IsLoaded())
        Load();
    if (!IsLoaded())
        return;
    long w = 0, h = 0;
    // A zero byte ends the text even when length is larger.
    for (long i = 0; text[i] && (length < 0 || i < length); ++i) {
        TBuffer* glyph = GetCharacter(text[i]);
        if (!glyph)
            continue;
        w += glyph->GetWidth();
        h = std::max<long>(h, glyph->GetHeight());
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}
