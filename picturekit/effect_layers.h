// Effect layers: buffer layers that keep an unprocessed source picture and derive the buffer they
// show from it when drawn, rebuilding only when a parameter, the source or the zoom changed.
#pragma once

#include <cstdint>

#include "picturekit/layer.h"

// A zoomable view of its source; the tools paint into the source.
class SizeLayer : public GMBufferLayer {
public:
    SizeLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible);
    SizeLayer(const SizeLayer& other);
    ~SizeLayer() override;

    LayerInterface* Clone() override;
    GBuffer* GetBuffer() override;
    void Draw(GBuffer* dest, const TRect& area) override;
    // Clears the source too: the shown buffer is derived from it.
    void Clear() override;
    TRect& GetBounds(TRect& out) override;
    TPoint& LocalToPicture(TPoint& p) override;
    TRect& LocalToPicture(TRect& r) override;
    TPoint& PictureToLocal(TPoint& p) override;
    TRect& PictureToLocal(TRect& r) override;
    GBuffer* GetDrawBuffer() override { return fSource; }
    void SetBuffer(GBuffer* src) override;
    virtual void ApplyEffect(GBuffer* shown, const TRect& rect);

    // Below 0.1 is ignored.
    void SetZoom(double zoom);
    double GetZoom() const { return fZoom; }
    void SetSourceRect(const TRect& r);
    void UpdateZoomRect();
    void Rebuild();

    const TRect& GetZoomRect() const { return fZoomed; }
    GBuffer* GetShownBuffer() const { return fBuffer; }
    int GetRebuildCount() const { return fRebuilds; }

protected:
    // A new shown buffer of the zoomed size, the layer keeping its centre against a shown buffer
    // of before's size.
    void RebuildFrom(int32_t w0, int32_t h0);
    void ComputeZoomRect();

    GBuffer* fSource = nullptr;
    TRect fView;
    TRect fZoomed;
    TRect fSourceBounds;
    double fZoom = 1.0;
    bool fDirty = true;
    int fRebuilds = 0;
};

// The lips: a zoomable view tinted towards a preview colour.
class TintSizeLayer : public SizeLayer {
public:
    using SizeLayer::SizeLayer;
    LayerInterface* Clone() override;
    void ApplyEffect(GBuffer* shown, const TRect& rect) override;

    virtual void SetTintColor(uint32_t color);
    virtual uint32_t GetTintColor() { return fTintColor; }
    virtual void SetTintStrength(double strength);
    virtual double GetTintStrength() { return fTintStrength; }

private:
    uint32_t fTintColor = 0x00FF1010;
    double fTintStrength = 0.25;
};

// Lipstick: a colour laid through the mask over a grey, contrast-stretched copy of what lies
// beneath.
class TintLayer : public GMBufferLayer {
public:
    TintLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible);
    TintLayer(const TintLayer& other);
    ~TintLayer() override;

    LayerInterface* Clone() override;
    void Draw(GBuffer* dest, const TRect& area) override;
    void Clear() override;
    void SetBuffer(GBuffer* src) override;

    virtual void SetTintColor(uint32_t color);
    virtual uint32_t GetTintColor() { return fTintColor; }
    virtual void SetIntensity(double intensity);
    virtual double GetIntensity() { return fIntensity; }

    GBuffer* GetSource() const { return fSource; }
    int GetRebuildCount() const { return fRebuilds; }

private:
    uint32_t fTintColor = 0x00FF1010;
    double fIntensity = 0.25;
    GBuffer* fSource = nullptr;
    // The values of the last rebuild; they differ from the current ones so the first drawing
    // rebuilds.
    uint32_t fLastColor = 0xFF000000;
    double fLastIntensity = 1.01;
    int fRebuilds = 0;
};

// The fashion scene: lightness and saturation changes of its source.
class HSLLayer : public GMBufferLayer {
public:
    HSLLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible);
    HSLLayer(const HSLLayer& other);
    ~HSLLayer() override;

    LayerInterface* Clone() override;
    GBuffer* GetBuffer() override { return fSource; }
    GBuffer* GetDrawBuffer() override { return fSource; }
    void Draw(GBuffer* dest, const TRect& area) override;
    void SetBuffer(GBuffer* src) override;

    virtual void SetSaturation(long change);
    virtual void SetLightness(long change);
    virtual long GetSaturation() { return fSaturation; }
    virtual long GetLightness() { return fLightness; }

    int GetRebuildCount() const { return fRebuilds; }

private:
    int32_t fSaturation = 0;
    int32_t fLightness = 0;
    GBuffer* fSource = nullptr;
    int32_t fLastSaturation = 256;
    int32_t fLastLightness = 256;
    bool fDirty = true;
    int fRebuilds = 0;
};
