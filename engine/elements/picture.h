// The picture element: a graphic showing one picture read from the media folder, drawn with the
// stage's colour key or opaque, mirrored on request and hit-tested pixel by pixel. Copies made
// from one another share one loaded buffer.
#pragma once

#include "engine/elements/graphic.h"

class TBuffer;

class VLPicture : public VLGraphic {
public:
    VLPicture();
    // Nothing is read until Load.
    VLPicture(const char* file, long x, long y, long flags, TScene* owner, long tag);
    // A copy of source's file that shares its loaded pixels (its copy group). A null source gives
    // a picture without file.
    VLPicture(VLPicture* source, long x, long y, long flags, TScene* owner, long tag);
    // Kills a visible picture; the pixels go with the last picture holding them.
    ~VLPicture() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Takes a loaded copy's pixels, or reads the file (fast path with k_FastMedia, else the media
    // path). A file that cannot be read leaves the picture unloaded without buffer.
    void Load() override;
    void Unload() override;
    void Kill() override;
    void Show() override;
    // Unloads too, unless k_DontDispose is set.
    void Hide() override;
    // key: the stage's background colour. k_OpaqueHit or k_Opaque: the whole area hits.
    bool HitTest(long x, long y, const TPixel& key) override;
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override;

    virtual TPoint GetPosition() const;
    virtual void SetFlipX();
    virtual void ClearFlipX();
    virtual void SetFlipY();
    virtual void ClearFlipY();
    // Whether some place holds a pixel other than key in both pictures where their bounds overlap.
    virtual bool Overlaps(VLPicture* other, TPixel key);
    // Fills the pixels with the stage's background colour; every copy sharing them changes too.
    virtual void Clear();

    // "show", "hide", "load", "unload", "kill"; the rest goes to VLGraphic.
    long DoAction(TAction action, void* params) override;
    // From a description of type "pict" with a file, x, y and a flags text.
    VLExemplar* CreateCopy(const TObjectDesc& desc, TScene* owner) override;
    bool IsTypeOf(const TObjectDesc& desc) override;

    TBuffer* GetBuffer() const { return fBuffer; }

    // A buffer of the screen's kind: a facade over a system surface at 1 or 2 bytes per pixel
    // (while the display has one), else a memory buffer.
    static TBuffer* NewScreenBuffer();

protected:
    // The loaded pixels and how many pictures hold them.
    struct TSharedPixels : THeapObject {
        TBuffer* buffer = nullptr;
        long holders = 0;
    };

    // Makes b this picture's pixels, held by it alone.
    void AdoptBuffer(TBuffer* b);
    // Holds the pixels of another picture.
    void ShareBuffer(VLPicture* from);
    // Lets go of the pixels; the last holder deletes them. The buffer is null afterwards.
    void ReleaseBuffer();
    // The bounds' size from the buffer (0 by 0 without one).
    void TakeBufferSize();
    void SetFlip(uint32_t flag, bool on);

    TBuffer* fBuffer = nullptr;
    TSharedPixels* fShared = nullptr;
};
