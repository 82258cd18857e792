// Layers of a picture: the interface the manager, the tools and the application see, its shared
// implementation, and the layer that owns a buffer placed in the picture.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/core/base.h"
#include "engine/core/fourcc.h"

class GBuffer;
class LayerManager;

// State values of a layer.
constexpr long kLayerVisible = 1;
constexpr long kLayerChanged = 2;
constexpr long kLayerSelected = 3;

// Blend modes: straight-alpha "over", or a plain copy (alpha copied too).
constexpr long kBlendOver = 0;
constexpr long kBlendCopy = 1;

class LayerInterface : public THeapObject {
public:
    virtual LayerInterface* Clone() = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetName() = 0;
    virtual void SetId(long id) = 0;
    virtual long GetId() = 0;
    virtual void SetDepth(long depth) = 0;
    virtual long GetDepth() = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    virtual bool IsSelected() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetChanged(bool changed, const TRect& rect, bool inPicture) = 0;
    virtual void SetPosition(const TPoint& position) = 0;
    virtual TPoint& GetPosition(TPoint& out) = 0;
    virtual GBuffer* GetBuffer() = 0;
    // Draws the layer over area (picture coordinates) of dest; the caller brackets dest.
    virtual void Draw(GBuffer* dest, const TRect& area) = 0;
    virtual void AddState(const long& state) = 0;
    virtual void RemoveState(const long& state) = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsChanged() = 0;
    virtual ~LayerInterface() = default;
};

class LayerImp : public LayerInterface {
public:
    LayerImp(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible);
    LayerImp(const LayerImp& other) = default;
    LayerImp& operator=(const LayerImp&) = delete;
    ~LayerImp() override = default;

    void SetName(const std::string& name) override { fName = name; }
    std::string GetName() override { return fName; }
    void SetId(long id) override { fId = id; }
    long GetId() override { return fId; }
    void SetDepth(long depth) override { fDepth = depth; }
    long GetDepth() override { return fDepth; }
    void Select() override;
    void Deselect() override;
    bool IsSelected() override { return HasState(kLayerSelected); }
    void Show() override;
    void Hide() override;
    void SetChanged(bool changed, const TRect& rect, bool inPicture) override;
    void AddState(const long& state) override { fStates.insert(state); }
    void RemoveState(const long& state) override { fStates.erase(state); }
    bool IsVisible() override { return HasState(kLayerVisible); }
    bool IsChanged() override { return HasState(kLayerChanged); }

    virtual void Clear() = 0;
    // The changed rectangle in picture coordinates.
    virtual TRect& GetChangedBounds(TRect& out);
    virtual TRect& GetAccumulatedRect(TRect& out);
    virtual void ResetAccumulatedRect() { fAccumulated.Set(0, 0, 0, 0); }
    virtual void SetUserData(long data) { fUserData = data; }
    virtual long GetUserData() { return fUserData; }
    // The layer's extent in picture coordinates.
    virtual TRect& GetBounds(TRect& out) = 0;
    virtual TPoint& LocalToPicture(TPoint& p);
    virtual TRect& LocalToPicture(TRect& r);
    virtual TPoint& PictureToLocal(TPoint& p);
    virtual TRect& PictureToLocal(TRect& r);
    virtual bool HasState(const long& state) { return fStates.count(state) != 0; }
    // The buffer painting tools draw into and that is copied out of the layer.
    virtual GBuffer* GetDrawBuffer() = 0;
    virtual long GetBlendMode() { return fBlendMode; }
    virtual void SetBlendMode(const long& mode) { fBlendMode = mode; }
    virtual bool IsKindOf(long type);

    static constexpr long kClassType = long(FourCC("layi"));
    LayerManager* GetOwner() const { return fOwner; }
    void SetOwner(LayerManager* owner) { fOwner = owner; }
    const TRect& ChangedRect() const { return fChanged; }
    const std::set<long>& States() const { return fStates; }

protected:
    // Tells the owner that rect (picture coordinates) must be redrawn.
    void InvalidateRect(const TRect& rect);
    TRect CurrentBounds() {
        TRect r;
        return GetBounds(r);
    }

    long fDepth = 0;
    std::string fName;
    long fId = 0;
    std::set<long> fStates;
    long fBlendMode = kBlendOver;
    TRect fChanged;
    TRect fAccumulated;
    LayerManager* fOwner = nullptr;
    long fUserData = 0;
};

class GMBufferLayer : public LayerImp {
public:
    GMBufferLayer(LayerManager* owner, const std::string& name, long id, long blendMode, bool visible);
    // A copy with its own buffer of equal pixels; it belongs to no manager's set.
    GMBufferLayer(const GMBufferLayer& other);
    ~GMBufferLayer() override;

    LayerInterface* Clone() override;
    void SetPosition(const TPoint& position) override;
    TPoint& GetPosition(TPoint& out) override {
        out = fPosition;
        return out;
    }
    GBuffer* GetBuffer() override { return fBuffer; }
    void Draw(GBuffer* dest, const TRect& area) override;
    // Clears the pixels to transparent white, keeping one undo step.
    void Clear() override;
    TRect& GetBounds(TRect& out) override;
    GBuffer* GetDrawBuffer() override { return fBuffer; }
    bool IsKindOf(long type) override;

    // Replaces the buffer with a copy of src; the caller keeps src.
    virtual void SetBuffer(GBuffer* src);
    virtual void MarkModified() { fModified = true; }
    virtual bool IsModified() { return fModified; }
    virtual void SetModified(bool modified) { fModified = modified; }

    static constexpr long kClassType = long(FourCC("bufl"));

protected:
    GBuffer* fBuffer = nullptr;
    TPoint fPosition;
    bool fModified = false;
};
