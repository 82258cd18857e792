// The editable picture (its layers, tool event handler, bounds and composite), the view that
// shows it, and the controller that joins one picture to one view.
#pragma once

#include <string>

#include "engine/core/base.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/tool_interface.h"

class GMPicture : public THeapObject {
public:
    class UpdatedCallback : public LayerManager::UpdatedCallback {};

    explicit GMPicture(const TRect& bounds);
    virtual ~GMPicture();
    GMPicture(const GMPicture&) = delete;
    GMPicture& operator=(const GMPicture&) = delete;

    LayerManager& GetLayerManager() { return fLayers; }
    ToolEventHandler& GetToolEventHandler() { return fToolHandler; }
    GBuffer* GetBuffer() { return fComposite; }
    const TRect& GetBounds() const { return fBounds; }
    // Recomposes area of the composite from the visible layers.
    void Redraw(const TRect& area) { fLayers.DrawVisibleLayers(fComposite, area); }
    long UndoRedo() { return fLayers.UndoRedo(); }
    long GetCurrentEditId() const { return fLayers.fCurrentEditId; }
    bool CanUndo() const { return fLayers.fCanUndo; }
    bool CanRedo() const { return fLayers.fCanRedo; }
    bool IsModified() const { return fLayers.fModified; }
    // The undo copy stays until the next save replaces it.
    void ClearUndo() {
        fLayers.fCanUndo = false;
        fLayers.fCanRedo = false;
    }
    void SetModified(bool modified) { fLayers.fModified = modified; }
    bool HasChangedVisibleLayer() { return fLayers.HasChangedVisibleLayer(); }
    TRect& GetChangedBounds(TRect& out) { return fLayers.GetChangedBounds(out); }
    void FillPicture(uint32_t argb);
    LayerManager::UpdatedCallback* SetUpdatedCallback(UpdatedCallback* callback) {
        return fLayers.SetUpdatedCallback(callback);
    }

private:
    // Members go in reverse order after the composite: the handler, then the layers, whose
    // destruction may still call the update callback.
    LayerManager fLayers;
    ToolEventHandler fToolHandler;
    TRect fBounds;
    GBuffer* fComposite = nullptr;
};

class GMPictureController;

class GMPictureView {
public:
    virtual void SetBuffer(GBuffer* composite) = 0;
    virtual void SetController(GMPictureController* controller) = 0;
    virtual GMPictureController* GetController() = 0;
    virtual void Invalidate(const TRect& pictureRect) = 0;
    virtual void SetToolEventHandler(ToolEventHandler* handler) = 0;
    virtual ~GMPictureView() = default;
};

class GMPictureController : public THeapObject {
public:
    class PictureControllerUpdateCallback : public GMPicture::UpdatedCallback {
    public:
        explicit PictureControllerUpdateCallback(GMPictureController* c) : fController(c) {}
        void Updated(LayerManager*) override { fController->Refresh(); }

    private:
        GMPictureController* fController;
    };

    GMPictureController(GMPicture* picture, GMPictureView* view);
    virtual ~GMPictureController();
    GMPictureController(const GMPictureController&) = delete;
    GMPictureController& operator=(const GMPictureController&) = delete;

    virtual void SetTool(ToolInterface* tool);
    virtual ToolInterface* GetTool();
    virtual bool HasVisibleLayers();
    virtual void Invalidate(bool add, TRect rect);
    virtual void Redraw(const TRect& area);
    virtual TRect& GetChangedBounds(TRect& out);
    virtual long GetCurrentEditId();
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual void ClearUndo();
    virtual bool IsModified();
    virtual void SetModified(bool modified);
    // Copies area of the composite into dest, resized to area's size at 32 bits.
    virtual bool RenderTo(GBuffer* dest, const TRect& area);
    virtual bool RenderTo(GBuffer* dest);
    virtual void Refresh();

    GMPicture* GetPicture() const { return fPicture; }
    GMPictureView* GetView() const { return fView; }

protected:
    GMPicture* fPicture;
    GMPictureView* fView;
    PictureControllerUpdateCallback fCallback;
};

// A controller that also makes and resets layer buffers and undoes, over a table of layers by
// id. Defines supplies
//   static bool IsPlaceholderLayer(long id)  - a placeholder's empty buffer is 1 x 1 pixels
//   static const char* LayerName()           - the name CreateBufferLayer gives its layers
template <class Defines> class LayerPictureController : public GMPictureController {
public:
    LayerPictureController(GMPicture* picture, GMPictureView* view) : GMPictureController(picture, view) {}

    virtual long Undo() { return UndoRedo(); }
    virtual long Redo() { return UndoRedo(); }

    // A hidden copy-mode layer of class L at depth, added to the picture without a buffer; null
    // when the depth is taken (the manager would refuse it).
    template <class L> L* AddLayer(long id, long depth, const std::string& name) {
        if (!fPicture)
            return nullptr;
        LayerManager& manager = fPicture->GetLayerManager();
        if (manager.FindLayerByDepth(depth))
            return nullptr;
        auto* layer = new L(&manager, name, id, kBlendCopy, false);
        if (!layer)
            return nullptr;
        layer->SetDepth(depth);
        manager.AddLayer(layer);
        return layer;
    }

    // A hidden copy-mode layer with an empty buffer.
    GMBufferLayer* CreateBufferLayer(long id, long depth) {
        GMBufferLayer* layer = AddLayer<GMBufferLayer>(id, depth, Defines::LayerName());
        if (!layer)
            return nullptr;
        GBuffer* empty = MakeEmptyBuffer(id);
        SetLayerBuffer(id, empty);
        delete empty;
        return layer;
    }

    // Gives the layer a copy of buffer, keeping the old state as the undo step; without a
    // buffer the layer is reset.
    void SetLayerBuffer(long id, GBuffer* buffer) {
        if (!buffer) {
            ResetLayer(id);
            return;
        }
        GMBufferLayer* layer = GetBufferLayer(id);
        if (layer && buffer->HasStorage()) {
            fPicture->GetLayerManager().SaveUndo(layer);
            layer->SetBuffer(buffer);
        }
        Refresh();
    }

    void ResetLayer(long id) {
        GBuffer* empty = MakeEmptyBuffer(id);
        GMBufferLayer* layer = GetBufferLayer(id);
        if (layer && empty) {
            fPicture->GetLayerManager().SaveUndo(layer);
            layer->SetBuffer(empty);
        }
        Refresh();
        delete empty;
    }

    // Every layer leaves the picture and is deleted, its area redrawn.
    void RemoveAllLayers() {
        if (fPicture)
            fPicture->GetLayerManager().SetLayers(LayerSet());
    }

    // The layer with id when it is a buffer layer; null otherwise.
    GMBufferLayer* GetBufferLayer(long id) {
        if (!fPicture)
            return nullptr;
        return dynamic_cast<GMBufferLayer*>(fPicture->GetLayerManager().FindLayerById(id));
    }

    // A new 32-bit buffer at the origin, every pixel argb.
    static GBuffer* MakeFilledBuffer(const TRect& size, uint32_t argb) {
        auto* buffer = new GBuffer(size, 32);
        if (!buffer)
            return nullptr;
        GFillFilter fill;
        fill.SetColor(argb);
        fill.Apply(buffer, size);
        return buffer;
    }

    // Transparent white, 1 x 1 for a placeholder layer, else the picture's size.
    GBuffer* MakeEmptyBuffer(long id) {
        if (!fPicture)
            return nullptr;
        const TRect& pb = fPicture->GetBounds();
        TRect size = Defines::IsPlaceholderLayer(id) ? TRect(0, 0, 1, 1) : TRect(0, 0, pb.width, pb.height);
        return MakeFilledBuffer(size, 0x00FFFFFF);
    }

protected:
    long UndoRedo() {
        if (!fPicture)
            return 0;
        long id = fPicture->UndoRedo();
        Refresh();
        return id;
    }
};
