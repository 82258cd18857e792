/*
 * Joins a layered picture to the view that shows it. A change in the layers reaches the controller
 * through the update callback, and Refresh passes the changed bounds to the view; the composing is
 * done by Redraw, which also hands the view the composite. The controller holds plain pointers to
 * both and its destructor calls into them, so both must outlive it. Without a picture its methods
 * give false, zero or null, or do nothing.
 */
#include "picturekit/picture.h"

// ---- tool event handler maker ----

namespace {
ToolEventHandlerMaker sHandlerMaker = nullptr;
}

void SetToolEventHandlerMaker(ToolEventHandlerMaker maker) {
    sHandlerMaker = maker;
}
// Gives null while no maker is set, which is why SetTool and GetTool test the handler before using
// it.
ToolEventHandlerInterface* CreateToolEventHandler() {
    return sHandlerMaker ? sHandlerMaker() : nullptr;
}

// ---- GMPicture ----

GMPicture::GMPicture(const TRect& bounds)
    : fToolHandler(CreateToolEventHandler()), fBounds(bounds), fComposite(new GBuffer(bounds, 32)) {}

GMPicture::~GMPicture() {
    delete fComposite;
    fComposite = nullptr;
}

void GMPicture::FillPicture(uint32_t argb) {
    if (!fComposite)
        return;
    TRect b;
    fComposite->GetBounds(b);
    GFillFilter fill;
    fill.SetColor(argb);
    fill.Apply(fComposite, b);
    fLayers.Invalidate(true, b);
}

// ---- GMPictureController ----

GMPictureController::GMPictureController(GMPicture* picture, GMPictureView* view)
    : fPicture(picture), fView(view), fCallback(this) {
    if (fView)
        fView->SetController(this);
    if (fPicture)
        Redraw(fPicture->GetBounds());
    ClearUndo();
    SetModified(false);
    // Hooked up last, so that Refresh is not called back while the constructor is still composing
    // and resetting.
    if (fPicture)
        fPicture->SetUpdatedCallback(&fCallback);
}

GMPictureController::~GMPictureController() {
    // The callback is a member of this controller, so the picture must drop its pointer before the
    // member goes.
    if (fPicture)
        fPicture->SetUpdatedCallback(nullptr);
    if (fView)
        fView->SetController(nullptr);
    fView = nullptr;
}

void GMPictureController::SetTool(ToolInterface* tool) {
    if (fPicture)
        if (ToolEventHandlerInterface* h = fPicture->GetToolEventHandler().GetHandler())
            h->SetTool(tool);
}

ToolInterface* GMPictureController::GetTool() {
    if (fPicture)
        if (ToolEventHandlerInterface* h = fPicture->GetToolEventHandler().GetHandler())
            return h->GetTool();
    return nullptr;
}

bool GMPictureController::HasVisibleLayers() {
    // True only while a visible layer has a change waiting, not merely when a layer is visible.
    return fPicture && fPicture->HasChangedVisibleLayer();
}

void GMPictureController::Invalidate(bool add, TRect rect) {
    if (fPicture)
        fPicture->GetLayerManager().Invalidate(add, rect);
}

void GMPictureController::Redraw(const TRect& area) {
    if (!fView || !fPicture)
        return;
    fView->SetBuffer(fPicture->GetBuffer());
    fPicture->Redraw(area);
}

TRect& GMPictureController::GetChangedBounds(TRect& out) {
    if (fPicture)
        return fPicture->GetChangedBounds(out);
    out.Set(0, 0, 0, 0);
    return out;
}

long GMPictureController::GetCurrentEditId() {
    return fPicture ? fPicture->GetCurrentEditId() : 0;
}
bool GMPictureController::CanUndo() {
    return fPicture && fPicture->CanUndo();
}
bool GMPictureController::CanRedo() {
    return fPicture && fPicture->CanRedo();
}

void GMPictureController::ClearUndo() {
    if (fPicture)
        fPicture->ClearUndo();
}

bool GMPictureController::IsModified() {
    return fPicture && fPicture->IsModified();
}

void GMPictureController::SetModified(bool modified) {
    if (fPicture)
        fPicture->SetModified(modified);
}

bool GMPictureController::RenderTo(GBuffer* dest, const TRect& area) {
    if (!fPicture || !fPicture->GetBuffer() || !dest)
        return false;
    // The copy starts at the origin: area (5, 6, 10, 4) fills (0, 0, 10, 4) of dest.
    TRect to(0, 0, area.width, area.height);
    dest->Resize(to, 32);
    fPicture->GetBuffer()->CopyTo(*dest, area, to, 0);
    return true;
}

bool GMPictureController::RenderTo(GBuffer* dest) {
    if (!fPicture || !fPicture->GetBuffer())
        return false;
    TRect b;
    fPicture->GetBuffer()->GetBounds(b);
    return RenderTo(dest, b);
}

void GMPictureController::Refresh() {
    if (!fView || !HasVisibleLayers())
        return;
    TRect r;
    // Asks for a redraw only; the pixels are composed later, when the view draws.
    fView->Invalidate(GetChangedBounds(r));
}
