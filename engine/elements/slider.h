// The slider: a canvas showing a track picture with a thumb the user drags along it. The thumb's
// position maps to a value between a minimum and a maximum; changes run the "slider" script.
#pragma once

#include "engine/elements/canvas_element.h"

#include <optional>
#include <string>

class VLSliderControl : public VLCanvas {
public:
    // State bit: the thumb is held (the click-thumb picture shows).
    static constexpr uint32_t kThumbHeld = 0x100;

    // Pictures are read by Load; a maximum not above the minimum becomes minimum + 1. orientation 0
    // is horizontal, anything else vertical; tolerance is how far across the axis a drag may stray.
    VLSliderControl(const char* track, const char* thumb, const char* clickThumb, long x, long y, long min,
                    long max, long travelStart, long travelEnd, long orientation, bool liveNotify,
                    long tolerance, long flags, TScene* owner, long tag);
    ~VLSliderControl() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Reads the pictures, takes the track's size, keeps the thumb inside the track and draws both.
    void Load() override;
    void Unload() override;
    void HandleEvent(TEvent* event, TMedium* hit) override;

    virtual long GetValue();
    // Refused while the slider is pressed; notify runs "slider".
    virtual void SetValue(long value, bool notify);
    virtual long GetMin() const { return fMin; }
    virtual long GetMax() const { return fMax; }
    virtual void SetMin(long v);
    virtual void SetMax(long v);
    virtual void NotifyChange();
    // Whether the stage point lies on a drawn pixel of the thumb picture in use.
    virtual bool IsOnThumb(const TPoint& global);
    virtual void EraseThumb();
    virtual void DrawThumb();
    virtual void ClampThumb();

    long GetThumbPosition() const { return fThumb; }
    void SetThumbPosition(long t) { fThumb = int32_t(t); }
    long GetTravelStart() const { return fTravelStart; }
    long GetTravelEnd() const { return fTravelEnd; }
    bool IsThumbHeld() const { return (fState & kThumbHeld) != 0; }
    TBuffer* GetTrack() const { return fTrack; }
    TBuffer* GetThumb() const { return fThumbPicture; }

private:
    bool IsHorizontal() const { return fOrientation == 0; }
    // The click thumb while held and present, else the thumb (null without one).
    TBuffer* ThumbInUse() const;
    // Where the thumb picture's top-left corner goes for the current position.
    TPoint ThumbOrigin(TBuffer* picture) const;
    // The stage point's offset along the axis from the element's origin.
    long AxisOffset(const TEvent* event) const;
    // Whether the stage point lies within the tolerance band across the axis.
    bool InBand(const TEvent* event) const;
    TPoint LocalPoint(const TEvent* event) const;
    void DeletePictures();

    TBuffer* fTrack = nullptr;
    TBuffer* fThumbPicture = nullptr;
    TBuffer* fClickThumb = nullptr;
    std::optional<std::string> fTrackName, fThumbName, fClickThumbName;
    int32_t fThumb = 0;
    int32_t fRestore = 0;
    int32_t fMin = 0;
    int32_t fMax = 1;
    int32_t fTravelStart = 0;
    int32_t fTravelEnd = 0;
    int32_t fOrientation = 0;
    int32_t fTolerance = 0;
    uint8_t fLiveNotify = 0;
};
