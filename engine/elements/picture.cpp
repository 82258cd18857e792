/*
 * Loads, shares, draws and hit-tests a picture whose pixels sit in a counted record that several
 * copies can hold. Show loads on demand; Load takes the pixels of a loaded copy or else reads the
 * file into a new buffer. Drawing and hit testing map the picture's own coordinates to buffer
 * pixels through the mirror flags, so the pixels themselves are never mirrored. fBuffer and
 * fShared must change together, through AdoptBuffer, ShareBuffer and ReleaseBuffer.
 */
#include "engine/elements/picture.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/dib.h"
#include "engine/display/stage.h"

namespace {

// Turns a null result of new into the engine's exception, so callers need no check of their own.
template <class T> T* Made(T* object) {
    if (!object)
        throw VLAllocFailedException(long(sizeof(T)));
    return object;
}

} // namespace

VLPicture::VLPicture() = default;

VLPicture::VLPicture(const char* file, long x, long y, long flags, TScene* owner, long tag)
    : VLGraphic(file, flags, owner, tag) {
    MoveTo(x, y);
}

VLPicture::VLPicture(VLPicture* source, long x, long y, long flags, TScene* owner, long tag)
    : VLGraphic(source ? source->GetFileName() : nullptr, flags, owner, tag) {
    MoveTo(x, y);
    // Joining the group takes no pixels yet; it lets a later Load find a loaded copy.
    if (source)
        source->AddToGroup(this);
}

VLPicture::~VLPicture() {
    // Must happen while the picture is still whole: in the base destructor the call would no
    // longer reach this class's Kill.
    if (IsVisible())
        Kill();
    ReleaseBuffer();
}

bool VLPicture::IsType(uint32_t tag) const {
    return tag == FourCC("PICT") || VLGraphic::IsType(tag);
}

uint32_t VLPicture::GetTypeTag() const {
    return FourCC("PICT");
}

TBuffer* VLPicture::NewScreenBuffer() {
    // At one or two bytes a pixel the pixels live in a facade: a display surface, or the drawing
    // buffer when the display does not use surfaces.
    if (gScreenDepth == 1 || gScreenDepth == 2)
        return Made(new TCommonBuffer);
    return Made(new TBuffer);
}

// Takes ownership of b even when it throws. b must not be the buffer already held, since that one
// is released first.
void VLPicture::AdoptBuffer(TBuffer* b) {
    ReleaseBuffer();
    if (!b)
        return;
    TSharedPixels* shared = new TSharedPixels;
    if (!shared) {
        delete b;
        throw VLAllocFailedException(long(sizeof(TSharedPixels)));
    }
    shared->buffer = b;
    shared->holders = 1;
    fShared = shared;
    fBuffer = b;
}

void VLPicture::ShareBuffer(VLPicture* from) {
    // Releasing first would destroy the very pixels to be shared.
    if (from == this)
        return;
    ReleaseBuffer();
    if (!from || !from->fBuffer)
        return;
    // A buffer a subclass put in place by hand is counted from the first time it is shared.
    if (!from->fShared) {
        TBuffer* b = from->fBuffer;
        // Detached first, because AdoptBuffer starts by releasing what the picture holds and would
        // delete b.
        from->fBuffer = nullptr;
        from->AdoptBuffer(b);
    }
    fShared = from->fShared;
    fBuffer = fShared->buffer;
    ++fShared->holders;
}

// Clears both members before deleting anything, so the picture never points at freed pixels.
// Without a record the picture is the sole owner and deletes the buffer itself.
void VLPicture::ReleaseBuffer() {
    TSharedPixels* shared = fShared;
    TBuffer* b = fBuffer;
    fShared = nullptr;
    fBuffer = nullptr;
    if (!shared) {
        delete b;
        return;
    }
    if (--shared->holders > 0)
        return;
    delete shared->buffer;
    delete shared;
}

// Leaves the position alone. Unload does not call it, so an unloaded picture keeps its last size.
void VLPicture::TakeBufferSize() {
    fBounds.width = fBuffer ? fBuffer->GetWidth() : 0;
    fBounds.height = fBuffer ? fBuffer->GetHeight() : 0;
}

void VLPicture::Load() {
    if (IsLoaded())
        return;
    // The cast also rejects a null result, which sends Load on to the file.
    if (auto* sibling = dynamic_cast<VLPicture*>(FindLoadedSibling())) {
        ShareBuffer(sibling);
        TakeBufferSize();
        SetState(kMediumLoaded);
        RunScript(kLoadAction);
        return;
    }
    AdoptBuffer(NewScreenBuffer());
    const char* file = GetFileName();
    bool ok = false;
    bool loaded = false;
    if (file) {
        TDib dib(file, (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia, &ok, true);
        loaded = ok && fBuffer->LoadFromImage(&dib);
    }
    if (loaded) {
        TakeBufferSize();
        SetState(kMediumLoaded);
        RunScript(kLoadAction);
        return;
    }
    if (file)
        DebugPrintf("'%s' VLPicture: could not load picture", file);
    else
        DebugPrintf("VLPicture: could not load picture");
    // No state bit was set and no script ran, so the next Show or Draw simply tries again.
    ReleaseBuffer();
}

void VLPicture::Unload() {
    if (!IsLoaded())
        return;
    // Cleared before Kill, so an Unload called from the "kill" script returns at once.
    ClearState(kMediumLoaded);
    if (IsVisible())
        Kill();
    const char* file = GetFileName();
    DebugPrintf("Unloading picture %s", file ? file : "?");
    ReleaseBuffer();
    RunScript(kUnloadAction);
}

void VLPicture::Kill() {
    KillVisible();
}

void VLPicture::Show() {
    if (IsVisible())
        return;
    if (!IsLoaded())
        Load();
    if (!IsLoaded())
        return;
    // Has to follow Load, which gives the bounds their size.
    InvalidateBounds();
    // The type tag guards the cast: only the facade buffer takes a palette here.
    if (fBuffer && fBuffer->IsType(FourCC("CMBF")) && gStage)
        static_cast<TCommonBuffer*>(fBuffer)->SetPalette(gStage->GetPalette());
    MarkShown();
}

void VLPicture::Hide() {
    HideAndDispose();
}

TPoint VLPicture::GetPosition() const {
    return TPoint{fBounds.x, fBounds.y};
}

// flag must be a single bit; with two, either one being set would count as on.
void VLPicture::SetFlip(uint32_t flag, bool on) {
    if (((fFlags & flag) != 0) == on)
        return;
    if (on)
        SetFlags(flag);
    else
        ClearFlags(flag);
    if (IsVisible())
        InvalidateBounds();
}

void VLPicture::SetFlipX() {
    SetFlip(k_FlipX, true);
}

void VLPicture::ClearFlipX() {
    SetFlip(k_FlipX, false);
}

void VLPicture::SetFlipY() {
    SetFlip(k_FlipY, true);
}

void VLPicture::ClearFlipY() {
    SetFlip(k_FlipY, false);
}

bool VLPicture::HitTest(long x, long y, const TPixel& key) {
    if (!IsLoaded() || !fBuffer)
        return false;
    if (!InSensitiveArea(x, y))
        return false;
    if (fFlags & k_OpaqueHit)
        return true;
    long px = x - fBounds.x, py = y - fBounds.y;
    // With width 4, local column 3 reads source column 4 - 3 - 1 = 0.
    if (fFlags & k_FlipX)
        px = fBounds.width - px - 1;
    if (fFlags & k_FlipY)
        py = fBounds.height - py - 1;
    // k_OpaqueHit affects hits only, while k_Opaque also makes Draw copy the key pixels.
    if (fFlags & k_Opaque)
        return true;
    return fBuffer->GetValue(int32_t(px), int32_t(py)) != key;
}

void VLPicture::Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) {
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fBuffer || !dest)
        return;
    bool flipX = (fFlags & k_FlipX) != 0, flipY = (fFlags & k_FlipY) != 0;
    bool transparent = !(fFlags & k_Opaque);
    if (HasHotRect()) {
        const TRect& h = fHotRect;
        if (h.x + h.width <= src.x || h.x >= src.x + src.width || h.y >= src.y + src.height ||
            h.y + h.height <= src.y)
            return;
        TRect part;
        // For example, src (0, 0, 4, 3) and hot (2, 1, 9, 9) leave part (2, 1, 2, 2), drawn 2
        // right of dx and 1 below dy.
        src.Intersection(part, h);
        long sx = flipX ? fBounds.width - part.width - part.x : part.x;
        long sy = flipY ? fBounds.height - part.height - part.y : part.y;
        dest->CopyFrom(fBuffer, int32_t(dx + part.x - src.x), int32_t(dy + part.y - src.y), int32_t(sx),
                       int32_t(sy), part.width, part.height, transparent, &key, flipX, flipY);
        return;
    }
    // Mirroring swaps the edges, so the source starts where the area ends: width 4 with src
    // columns 0 to 1 reads from 4 - 0 - 2 = 2.
    long sx = flipX ? fBounds.width - src.x - src.width : src.x;
    long sy = flipY ? fBounds.height - src.y - src.height : src.y;
    dest->CopyFrom(fBuffer, int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), src.width, src.height,
                   transparent, &key, flipX, flipY);
}

bool VLPicture::Overlaps(VLPicture* other, TPixel key) {
    if (!other)
        return false;
    // Loaded before the bounds are compared, because a picture never loaded has no size. This
    // picture is not loaded on demand.
    if (!other->IsLoaded())
        other->Load();
    if (!fBuffer || !other->fBuffer)
        return false;
    const TRect& a = fBounds;
    const TRect& b = other->fBounds;
    if (b.x + b.width <= a.x || b.x >= a.x + a.width || b.y >= a.y + a.height || b.y + b.height <= a.y)
        return false;
    TRect both;
    a.Intersection(both, b);
    TRect mine(both.x - a.x, both.y - a.y, both.width, both.height);
    TRect theirs(both.x - b.x, both.y - b.y, both.width, both.height);
    bool flipH = ((fFlags ^ other->fFlags) & k_FlipX) != 0;
    bool flipV = ((fFlags ^ other->fFlags) & k_FlipY) != 0;
    return fBuffer->Overlaps(&mine, other->fBuffer, &theirs, &key, flipH, flipV) != 0;
}

void VLPicture::Clear() {
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fBuffer)
        return;
    DebugPrintf("VLPicture::Clear");
    TPixel background = GetSceneStage()->GetBackgroundPixel();
    fBuffer->Fill(&background);
    // Redraws this picture's area only; other copies show the change at their next redraw.
    InvalidateBounds();
}

long VLPicture::DoAction(TAction action, void* params) {
    if (DoLifeCycleAction(action))
        return 1;
    return VLGraphic::DoAction(action, params);
}

bool VLPicture::IsTypeOf(const TObjectDesc& desc) {
    // Descriptions use lower-case "pict", a different code from the type tag "PICT".
    return desc.type == FourCC("pict");
}

VLExemplar* VLPicture::CreateCopy(const TObjectDesc& desc, TScene* owner) {
    if (!IsTypeOf(desc))
        return nullptr;
    const auto& p = desc.params;
    // Any other count or order of kinds ends in an empty picture without owner, not in null.
    if (p.size() == 4 && p[0].kind == TObjectParam::kString && p[1].kind == TObjectParam::kNumber &&
        p[2].kind == TObjectParam::kNumber && p[3].kind == TObjectParam::kString)
        return Made(
            new VLPicture(p[0].text, p[1].number, p[2].number, long(ParseMediumFlags(p[3].text)), owner, 0));
    DebugPrintf("VLPicture::CreateCopy didn't get any Parameters");
    return Made(new VLPicture());
}
