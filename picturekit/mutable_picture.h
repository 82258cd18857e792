// The picture elements the program fills itself: VLMutablePicture, a picture element whose
// buffer is made at a given size instead of read from a file, and GMMutablePicture, which shows
// an editable picture at a zoom, redraws only what changed and hands its mouse events to the
// picture's tools.
#pragma once

#include "engine/elements/picture.h"
#include "picturekit/picture.h"

class VistrelToolEventHandler;

class VLMutablePicture : public VLPicture {
public:
    // Placed at (rect.x, rect.y); the buffer made at load time has rect's size.
    VLMutablePicture(const TRect& rect, long flags, TScene* owner, long tag);
    ~VLMutablePicture() override = default;

    // A picture with a file, or with a loaded copy, loads as every picture does; otherwise the
    // buffer is made at the initial size.
    void Load() override;
    virtual void SetSize(long width, long height);
    // A new screen-kind buffer of width x height (black) in place of the old one.
    virtual void CreateBuffer(long width, long height);
    // Copies (sx, sy, width, height) of src to (dx, dy) of this element's buffer, both rectangles
    // clipped to their buffers, and redraws that part of the scene.
    virtual void DrawTo(TBuffer* src, long dx, long dy, long sx, long sy, bool transparent, long width,
                        long height, TPixel key);
    // DrawTo with another mutable picture's buffer; other pictures give nothing.
    virtual void CopyFrom(VLPicture* other, long dx, long dy, long sx, long sy, bool transparent, long width,
                          long height, TPixel key);

    long GetInitialWidth() const { return fInitialWidth; }
    long GetInitialHeight() const { return fInitialHeight; }

protected:
    // The element's own area, {0, 0, width, height}.
    TRect ElementRect() const { return TRect(0, 0, fBounds.width, fBounds.height); }

    int32_t fInitialWidth;
    int32_t fInitialHeight;
};

class GMMutablePicture : public VLMutablePicture, public GMPictureView {
public:
    GMMutablePicture(const TRect& rect, long flags, TScene* owner, long tag);
    ~GMMutablePicture() override = default;

    // Loading also marks the whole picture for the next drawing.
    void Load() override;
    // After the element's own handling, what the tool changed is redrawn on the stage.
    void HandleEvent(TEvent* event, TMedium* hit) override;
    // Recomposes the picture's changed part into the element's buffer, then draws as a picture.
    void Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel key) override;

    virtual GBuffer* GetPictureBuffer() { return fComposite; }
    // Element pixels per picture pixel; a zoom that is not a positive number is refused. A new
    // zoom redraws the whole element.
    virtual void SetZoom(float zoom);
    virtual float GetZoom() { return fZoom; }
    // Recomposes, scales and converts the picture under element rectangle r into the buffer.
    virtual void DrawPicture(const TRect& r);

    void SetBuffer(GBuffer* composite) override { fComposite = composite; }
    void SetController(GMPictureController* controller) override { fController = controller; }
    GMPictureController* GetController() override { return fController; }
    // Redraws the element pixels showing pictureRect on the stage.
    void Invalidate(const TRect& pictureRect) override;
    // The picture's handler becomes the notify target (none when it is not the tool handler).
    void SetToolEventHandler(ToolEventHandler* holder) override;

    // The element pixels that show picture rectangle p, and the picture pixels that element
    // rectangle r shows (each covering partly covered pixels).
    TRect PictureToElement(const TRect& p) const;
    TRect ElementToPicture(const TRect& r) const;

private:
    GBuffer* fComposite = nullptr;
    GMPictureController* fController = nullptr;
    float fZoom = 1.0f;
    VistrelToolEventHandler* fToolHandler = nullptr;
};
