// The picture element for pictures with partial transparency: it keeps a 32-bit picture with its
// alpha channel and blends it into the 16-bit screen buffer every time its area is drawn. Copies
// made from one another share one loaded picture.
#pragma once

#include "engine/elements/graphic.h"

#include <cstdint>

class GBuffer;
class TBuffer;

// The blend of count straight-alpha 32-bit pixels onto count 16-bit pixels, 5-6-5 or 5-5-5: clear
// pixels leave the destination, opaque ones replace it, the rest mix with floor division by 255.
void BlendRow32To16(const uint32_t* src, uint16_t* dst, int32_t count, bool is565);
// The same, one pixel at a time through the kit's divide-by-255 table; the fast form matches it.
void BlendRow32To16Reference(const uint32_t* src, uint16_t* dst, int32_t count, bool is565);

class GMTranslucentPicture : public VLGraphic {
public:
    // Nothing is read until Load.
    GMTranslucentPicture(const char* file, long x, long y, long flags, TScene* scene, long tag);
    // A copy of source's file that shares its loaded picture.
    GMTranslucentPicture(GMTranslucentPicture* source, long x, long y, long flags, TScene* scene, long tag);
    // Kills a visible element; the picture goes with the last copy holding it.
    ~GMTranslucentPicture() override;
    GMTranslucentPicture(const GMTranslucentPicture&) = delete;
    GMTranslucentPicture& operator=(const GMTranslucentPicture&) = delete;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Load() override;
    void Unload() override;
    void Kill() override;
    void Show() override;
    // Unloads too, unless k_DontDispose is set.
    void Hide() override;
    // k_Opaque or k_OpaqueHit: the whole sensitive area hits; otherwise pixels with alpha above 0.
    bool HitTest(long x, long y, const TPixel& key) override;
    // The key is not used: alpha decides.
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override;
    long DoAction(TAction action, void* params) override;

    // Blends the part {sx, sy, w, h} of the picture to (dx, dy) of dest. The part is cut to the
    // picture and to dest's pixels, so no caller can make it write outside either.
    void Blend(TBuffer* dest, long dx, long dy, long sx, long sy, long w, long h);

    GBuffer* GetPicture() const { return fPicture; }

private:
    struct TShared;
    void ReleasePicture();

    GBuffer* fPicture = nullptr;
    TShared* fShared = nullptr;
};
