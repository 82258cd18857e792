// Fonts for text on the stage: VLFont, the abstract font medium (a character's picture, the
// measure of a string), and VLPictFont, whose characters are small pictures read from a sprite
// file or from a file of consecutive bitmaps, one picture per character.
#pragma once

#include "engine/core/medium.h"

#include <cstdint>

class TBuffer;
class TImage;

class VLFont : public TMedium {
public:
    using TMedium::TMedium;
    ~VLFont() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Load() override = 0;
    void Unload() override = 0;
    // The character's picture, owned by the font, or null.
    virtual TBuffer* GetCharacter(char c) = 0;
    // The width of the characters of text (up to its zero byte, and at most length of them when
    // length is not negative) and the tallest one's height. Nothing is written when the text is
    // null or the font cannot be loaded.
    virtual void MeasureString(const char* text, long* width, long* height, long length) = 0;
};

class VLPictFont : public VLFont {
public:
    // The characters 32 (the blank) to 126, the glyph count of a font of consecutive bitmaps.
    static constexpr int32_t kFirstCharacter = 32;
    static constexpr int32_t kDefaultCount = 95;
    // The characters from the blank up to 127 are all a character code can reach.
    static constexpr int32_t kMaxCount = 128 - kFirstCharacter;

    // file: ".spr" for consecutive bitmaps, anything else is a sprite file. Nothing is read
    // until the first Load.
    VLPictFont(const char* file, long flags, TScene* owner);
    ~VLPictFont() override;
    VLPictFont(const VLPictFont&) = delete;
    VLPictFont& operator=(const VLPictFont&) = delete;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Reads one glyph per picture of the file (fast path with k_FastMedia, else the media path).
    // A picture that cannot be read leaves an empty glyph; a file that cannot be opened leaves
    // the font unloaded. Runs no script.
    void Load() override;
    void Unload() override;
    // Loads on first use. A character outside the font is reported and drawn as the blank.
    TBuffer* GetCharacter(char c) override;
    void MeasureString(const char* text, long* width, long* height, long length) override;

    int32_t GetFirstCharacter() const { return fFirst; }
    int32_t GetGlyphCount() const { return fCount; }
    bool IsLoaded() const { return (fState & kMediumLoaded) != 0; }

protected:
    // Fills a table of fCount glyphs from reader, picture after picture.
    void ReadGlyphs(TImage* reader);
    void DeleteGlyphs();

    TBuffer** fGlyphs = nullptr;
    int32_t fFirst = kFirstCharacter;
    int32_t fCount = kDefaultCount;
};
