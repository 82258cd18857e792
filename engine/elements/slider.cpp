/*
 * Draws a slider as a track picture with a thumb picture over it, and turns the thumb's place into
 * a value. fThumb is the thumb's centre in pixels along the slider's axis, measured from the
 * control's edge; GetValue and SetValue map it linearly between the travel limits and fMin to
 * fMax. Load reads the pictures, takes the control's size from the track and narrows the travel so
 * the thumb stays on it. Each move follows one order: EraseThumb at the old place, change fThumb,
 * then DrawThumb, which also clamps it. Mouse events arrive in HandleEvent, and changes are
 * reported by running the "slider" action.
 */
#include "engine/elements/slider.h"

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/dib.h"

#include <algorithm>

namespace {

// Keeps a null name apart from an empty one; building a std::string from null would be undefined.
// The copy also frees the caller from keeping its string alive.
std::optional<std::string> NameCopy(const char* name) {
    if (!name)
        return std::nullopt;
    return std::string(name);
}

// A picture read from the media folder into a plain buffer; null (reported) when it cannot be read.
TBuffer* ReadPicture(const std::optional<std::string>& name, uint32_t flags, const char* what) {
    // No name means the picture is not wanted, so null is returned without a report. Otherwise the
    // caller owns the returned buffer.
    if (!name)
        return nullptr;
    TBuffer* buffer = new TBuffer;
    buffer->AssignFlags(flags);
    bool ok = false;
    TDib dib(name->c_str(), (flags & k_FastMedia) ? kLocationFast : kLocationMedia, &ok, true);
    if (ok && buffer->LoadFromImage(&dib))
        return buffer;
    DebugPrintf("VLSliderControl: could not load %s picture '%s'", what, name->c_str());
    // An empty buffer would be read out of its bounds by the thumb's hit test and drawing.
    delete buffer;
    return nullptr;
}

} // namespace

// The canvas starts at 0 x 0, because the size is known only when Load has read the track.
VLSliderControl::VLSliderControl(const char* track, const char* thumb, const char* clickThumb, long x, long y,
                                 long min, long max, long travelStart, long travelEnd, long orientation,
                                 bool liveNotify, long tolerance, long flags, TScene* owner, long tag)
    : VLCanvas(0, 0, x, y, flags, owner, tag), fTrackName(NameCopy(track)), fThumbName(NameCopy(thumb)),
      fClickThumbName(NameCopy(clickThumb)), fMin(int32_t(min)), fMax(int32_t(max)),
      fTravelStart(int32_t(travelStart)), fTravelEnd(int32_t(travelEnd)), fOrientation(int32_t(orientation)),
      fTolerance(int32_t(tolerance)), fLiveNotify(liveNotify ? 1 : 0) {
    // The range must span at least 1, since SetValue divides by it: min 5 and max 5 become 5 and
    // 6.
    if (fMax <= fMin)
        fMax = fMin + 1;
}

VLSliderControl::~VLSliderControl() {
    DeletePictures();
}

void VLSliderControl::DeletePictures() {
    delete fTrack;
    delete fThumbPicture;
    delete fClickThumb;
    fTrack = fThumbPicture = fClickThumb = nullptr;
}

bool VLSliderControl::IsType(uint32_t tag) const {
    return tag == FourCC("SLDR") || VLCanvas::IsType(tag);
}

uint32_t VLSliderControl::GetTypeTag() const {
    return FourCC("SLDR");
}

void VLSliderControl::Load() {
    if (IsLoaded())
        return;
    // Pictures left from a load that did not complete are read afresh.
    DeletePictures();
    fTrack = ReadPicture(fTrackName, fFlags, "track");
    fThumbPicture = ReadPicture(fThumbName, fFlags, "thumb");
    fClickThumb = ReadPicture(fClickThumbName, fFlags, "click thumb");
    if (fTrack) {
        // The size goes into fBounds before VLCanvas::Load runs.
        fBounds.width = fTrack->GetWidth();
        fBounds.height = fTrack->GetHeight();
        // A travel end of 0 or less stands for the whole length of the track.
        if (fTravelEnd <= 0)
            fTravelEnd = IsHorizontal() ? fTrack->GetWidth() : fTrack->GetHeight();
    }
    VLCanvas::Load();
    // Without a canvas the drawing below would come back here to load again.
    if (!IsLoaded())
        return;
    if (fTrack && fThumbPicture) {
        int32_t trackSize = IsHorizontal() ? fTrack->GetWidth() : fTrack->GetHeight();
        int32_t thumbSize = IsHorizontal() ? fThumbPicture->GetWidth() : fThumbPicture->GetHeight();
        // Keeps the whole thumb on the track. With a track of 200 and a thumb of 21, half is 10
        // and the travel runs from 10 to 189; at 189 the picture covers 179 to 199.
        int32_t half = thumbSize >> 1;
        fTravelStart = std::max(fTravelStart, half);
        fTravelEnd = std::min(fTravelEnd, half + trackSize - thumbSize);
    }
    ClampThumb();
    // The track goes down first, because the thumb is drawn over it.
    if (fTrack)
        DrawBuffer(0, 0, fTrack, false, GetSceneStage()->GetBackgroundPixel(), false, false);
    DrawThumb();
}

void VLSliderControl::Unload() {
    if (!IsLoaded())
        return;
    DeletePictures();
    VLPicture::Unload();
}

// Loads first, since Load may still change the travel limits, and DrawThumb clamps fThumb before
// it is read. With travel 10 to 110, range 0 to 100 and the thumb at 35, the share is 0.25 and the
// value 25; fractions are cut off.
long VLSliderControl::GetValue() {
    Load();
    if (fTravelEnd == fTravelStart)
        return 0;
    DrawThumb();
    double share = double(fThumb - fTravelStart) / double(fTravelEnd - fTravelStart);
    return long(share * double(int64_t(fMax) - fMin) + fMin);
}

// Ignored during a press, notification included, so a script cannot pull the thumb from under the
// mouse. Whole pixels limit precision: with travel 10 to 60 and range 0 to 100, 33 puts the thumb
// at 26, which reads back as 32.
void VLSliderControl::SetValue(long value, bool notify) {
    if (IsPressed())
        return;
    Load();
    value = std::max<long>(value, fMin);
    value = std::min<long>(value, fMax);
    // Must run before fThumb changes, because it restores the track at the old place.
    EraseThumb();
    double share = double(value - fMin) / double(int64_t(fMax) - fMin);
    fThumb = int32_t(share * double(int64_t(fTravelEnd) - fTravelStart) + fTravelStart);
    DrawThumb();
    if (notify)
        NotifyChange();
}

// Limits the new minimum to one below fMax, so the range never becomes empty. The thumb keeps its
// pixel place, so the value changes with the range: halfway along 0 to 100 reads 50, and after
// SetMin(50) it reads 75.
void VLSliderControl::SetMin(long v) {
    fMin = v < fMax ? int32_t(v) : fMax - 1;
}

void VLSliderControl::SetMax(long v) {
    fMax = v > fMin ? int32_t(v) : fMin + 1;
}

void VLSliderControl::NotifyChange() {
    static const TAction kSliderAction("slider");
    RunScript(kSliderAction);
}

// Falls back to the normal thumb when there is no click picture. The result is null if that is
// missing too, so callers must check it.
TBuffer* VLSliderControl::ThumbInUse() const {
    if (IsThumbHeld() && fClickThumb)
        return fClickThumb;
    return fThumbPicture;
}

// Centres the picture on fThumb along the axis: a width of 21 at 50 starts at 40. picture must not
// be null.
TPoint VLSliderControl::ThumbOrigin(TBuffer* picture) const {
    if (IsHorizontal())
        return TPoint{fThumb - picture->GetWidth() / 2, 0};
    return TPoint{0, fThumb - picture->GetHeight() / 2};
}

bool VLSliderControl::IsOnThumb(const TPoint& global) {
    TPoint local = global;
    if (fOwner)
        fOwner->GlobalToLocal(local);
    TPixel key = GetSceneStage()->GetBackgroundPixel();
    if (!HitTest(local.x, local.y, key))
        return false;
    TBuffer* picture = ThumbInUse();
    if (!picture)
        return false;
    long px = local.x - fBounds.x, py = local.y - fBounds.y;
    long along = IsHorizontal() ? px : py;
    long across = IsHorizontal() ? py : px;
    long size = IsHorizontal() ? picture->GetWidth() : picture->GetHeight();
    long breadth = IsHorizontal() ? picture->GetHeight() : picture->GetWidth();
    // Turns the pointer's place into a column or row of the thumb picture: with size 20, fThumb 50
    // and the pointer at 45, q is 5.
    long q = along + (size >> 1) - fThumb;
    // Both coordinates stay inside the picture, so the pixel read below is always one of its own.
    if (q < 0 || q >= size || across < 0 || across >= breadth)
        return false;
    TPixel at = IsHorizontal() ? picture->GetValue(int32_t(q), int32_t(across))
                               : picture->GetValue(int32_t(across), int32_t(q));
    // Pixels in the background colour do not count as thumb, so a press in a transparent corner
    // misses it.
    return at != key;
}

void VLSliderControl::EraseThumb() {
    if (!IsLoaded() || !fTrack || !fThumbPicture)
        return;
    int32_t w = fThumbPicture->GetWidth(), h = fThumbPicture->GetHeight();
    // Either picture may have been drawn last, so the area covers the larger width and height of
    // the two.
    if (fClickThumb) {
        w = std::max(w, fClickThumb->GetWidth());
        h = std::max(h, fClickThumb->GetHeight());
    }
    TPoint at = IsHorizontal() ? TPoint{fThumb - w / 2, 0} : TPoint{0, fThumb - h / 2};
    CopyFromBuffer(at.x, at.y, at.x, at.y, w, h, fTrack, false, GetSceneStage()->GetBackgroundPixel(), false,
                   false);
}

void VLSliderControl::DrawThumb() {
    // Clamps even when nothing can be drawn, because GetValue relies on fThumb lying within the
    // travel.
    ClampThumb();
    if (!IsLoaded())
        return;
    TBuffer* picture = ThumbInUse();
    if (!picture)
        return;
    TPoint at = ThumbOrigin(picture);
    DrawBuffer(at.x, at.y, picture, true, GetSceneStage()->GetBackgroundPixel(), false, false);
}

// The end is applied last, so it wins if the travel limits cross.
void VLSliderControl::ClampThumb() {
    fThumb = std::max(fThumb, fTravelStart);
    fThumb = std::min(fThumb, fTravelEnd);
}

// Going through the owner's conversion keeps the pointer right in a scene that scrolls its
// content.
TPoint VLSliderControl::LocalPoint(const TEvent* event) const {
    TPoint local{int32_t(event->GetX()), int32_t(event->GetY())};
    if (fOwner)
        fOwner->GlobalToLocal(local);
    return local;
}

// Uses the same measure as fThumb but is not limited to the travel; DrawThumb does that later.
long VLSliderControl::AxisOffset(const TEvent* event) const {
    TPoint local = LocalPoint(event);
    return IsHorizontal() ? local.x - fBounds.x : local.y - fBounds.y;
}

// Tests only the direction across the slider, so dragging past either end stays in the band. A
// horizontal slider at y 40 with height 20 and tolerance 10 accepts y 30 to 70, both included.
bool VLSliderControl::InBand(const TEvent* event) const {
    TPoint local = LocalPoint(event);
    if (IsHorizontal())
        return local.y >= fBounds.y - fTolerance && local.y <= fBounds.y + fBounds.height + fTolerance;
    return local.x >= fBounds.x - fTolerance && local.x <= fBounds.x + fBounds.width + fTolerance;
}

void VLSliderControl::HandleEvent(TEvent* event, TMedium* hit) {
    if (!event)
        return;
    // Read before the base handler runs, so that a release still knows a press was under way.
    bool wasPressed = IsPressed();
    VLCanvas::HandleEvent(event, hit);
    switch (event->GetType()) {
    case kEventMouseDown:
        if (hit != this)
            return;
        // The place the thumb returns to when the drag leaves the band: the pressed point if the
        // press was on the thumb, else the old position. The test must come before kThumbHeld and
        // fThumb change, as it depends on both.
        fRestore = IsOnThumb(TPoint{int32_t(event->GetX()), int32_t(event->GetY())})
                       ? int32_t(AxisOffset(event))
                       : fThumb;
        SetState(kThumbHeld);
        EraseThumb();
        fThumb = int32_t(AxisOffset(event));
        DrawThumb();
        if (fLiveNotify)
            NotifyChange();
        return;
    case kEventMouseMove:
        if (!wasPressed)
            return;
        EraseThumb();
        if (hit == this || InBand(event)) {
            SetState(kThumbHeld);
            fThumb = int32_t(AxisOffset(event));
        } else {
            // Outside the band the thumb goes back and shows its normal picture. The press goes
            // on, so moving back into the band picks the thumb up again.
            fThumb = fRestore;
            ClearState(kThumbHeld);
        }
        DrawThumb();
        if (fLiveNotify)
            NotifyChange();
        return;
    case kEventMouseUp:
        if (!wasPressed)
            return;
        EraseThumb();
        ClearState(kThumbHeld);
        // A release on the control takes the pointer's place, one elsewhere in the band keeps the
        // last drag position, and one outside reports nothing. A script calling GetValue gets a
        // clamped result, although DrawThumb below has not run yet.
        if (hit == this) {
            fThumb = int32_t(AxisOffset(event));
            NotifyChange();
        } else if (InBand(event)) {
            NotifyChange();
        }
        DrawThumb();
        return;
    default:
        return;
    }
}
