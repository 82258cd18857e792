/*
 * Copies layer pixels, merges alpha, places scenes and stores pairs of numbers, for callers that
 * may not hold everything they pass. The functions check their pointers before use and answer a
 * missing one with false or a plain return. Layers are looked up by id through FindLayer, and
 * ClippedLayerRect builds on GetLayerBounds. Nothing is stored between calls; the one outside
 * state read is gStage, for the stage's size.
 */
#include "app/picture_helpers.h"

#include "engine/core/file.h"
#include "engine/core/flags.h"
#include "engine/core/medium.h"
#include "engine/core/scene.h"
#include "engine/display/stage.h"
#include "engine/elements/graphic.h"
#include "picturekit/gbuffer.h"
#include "picturekit/layer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/picture.h"
#include "picturekit/rect_utils.h"

#include <algorithm>
#include <cstdint>

namespace {

// A null picture gives null just like an unknown id, so callers need a single test on the result.
LayerImp* FindLayer(GMPicture* picture, long layerId) {
    return picture ? picture->GetLayerManager().FindLayerById(layerId) : nullptr;
}

} // namespace

bool CopyLayerBuffer(GBuffer* target, GMPicture* picture, long layerId, bool drawBuffer) {
    LayerImp* layer = FindLayer(picture, layerId);
    if (!target || !layer)
        return false;
    GBuffer* source = drawBuffer ? layer->GetDrawBuffer() : layer->GetBuffer();
    if (!source || !source->HasStorage())
        return false;
    const TRect bounds = source->GetBounds();
    // Resizing comes first so that target has the source's bounds and depth, which makes the copy
    // one to one. The refusals above leave target as it was.
    target->Resize(bounds, source->GetDepth());
    target->CopyFrom(*source, bounds, target->GetBounds(), 0);
    return true;
}

bool GetLayerBounds(TRect* out, GMPicture* picture, long layerId) {
    LayerImp* layer = FindLayer(picture, layerId);
    if (!out || !layer)
        return false;
    layer->GetBounds(*out);
    return true;
}

bool CopyAlpha(GBuffer* alphaSource, GBuffer* target, long sx, long sy, long dx, long dy, long w, long h) {
    if (!alphaSource || !target || alphaSource->GetDepth() != 32 || target->GetDepth() != 32)
        return false;
    GBufferLockScope lock(alphaSource);
    GBufferDrawScope draw(target);
    if (!lock.ok() || !draw.ok() || !alphaSource->GetBits() || !target->GetBits())
        return false;
    // Half the 32-bit range keeps a sum such as x + width inside int32_t: 1073741823 twice is
    // 2147483646.
    auto clampToInt = [](long v) { return int32_t(std::clamp<long>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    TRect from(clampToInt(sx), clampToInt(sy), clampToInt(w), clampToInt(h));
    TRect to(clampToInt(dx), clampToInt(dy), clampToInt(w), clampToInt(h));
    ClipRectPair(alphaSource->GetBounds(), from, target->GetBounds(), to);
    // No overlap counts as success with no pixel changed. Both rectangles have one size after
    // clipping, so from's width and height also rule the target's side of the loop.
    if (from.width <= 0 || from.height <= 0)
        return true;
    const TRect& sb = alphaSource->GetBounds();
    const TRect& tb = target->GetBounds();
    for (int32_t r = 0; r < from.height; ++r) {
        const auto* s =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(alphaSource->GetBits()) +
                                              int64_t(from.y - sb.y + r) * alphaSource->GetRowBytes()) +
            (from.x - sb.x);
        auto* t = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->GetBits()) +
                                              int64_t(to.y - tb.y + r) * target->GetRowBytes()) +
                  (to.x - tb.x);
        // Alpha is the top byte: target 0x11223344 with source 0x10ABCDEF becomes 0x10223344.
        for (int32_t c = 0; c < from.width; ++c)
            t[c] = (t[c] & 0x00FFFFFF) | (s[c] & 0xFF000000);
    }
    return true;
}

void ShowIf(VLGraphic* graphic, bool show) {
    if (!graphic)
        return;
    if (show)
        graphic->Show();
    else
        graphic->Hide();
}

void CentreOnStage(TScene* scene, VLGraphic* graphic) {
    if (!scene || !gStage)
        return;
    TRect content;
    auto take = [&](VLGraphic* g) {
        // Loading comes before measuring, so centring can load graphics as a side effect.
        if (!g->IsLoaded())
            g->Load();
        TRect b;
        g->GetBounds(b);
        picturekit::GrowRect(content, b);
    };
    if (graphic) {
        take(graphic);
    } else {
        TListIteratorForward<TMedium*> it(scene->GetMediaList());
        while (auto* node = it.Next())
            if (node->data->GetFlags() & k_Graphical)
                if (auto* g = dynamic_cast<VLGraphic*>(node->data))
                    take(g);
    }
    // Without any area the scene keeps its bounds. Otherwise it also takes the content's size: 320
    // by 240 on a 640 by 480 stage gives {160, 120, 320, 240}.
    if (picturekit::IsEmptyRect(content))
        return;
    // The scene's origin moves; the content's own corner is not looked at.
    scene->SetBounds(TRect((gStage->GetWidth() - content.width) / 2,
                           (gStage->GetHeight() - content.height) / 2, content.width, content.height));
}

void ClippedLayerRect(GMPicture* picture, VLGraphic* view, GMPictureController* controller, long layerId,
                      TRect* out) {
    if (!out)
        return;
    *out = TRect();
    if (!picture || !view || !controller)
        return;
    if (!view->IsLoaded())
        view->Load();
    TRect viewBounds;
    view->GetBounds(viewBounds);
    // The position comes from the controller's picture and the size from picture, both under the
    // same id, so the two arguments have to belong together.
    LayerImp* layer = FindLayer(controller->GetPicture(), layerId);
    if (!layer)
        return;
    TPoint position;
    layer->GetPosition(position);
    TRect layerBounds;
    if (!GetLayerBounds(&layerBounds, picture, layerId))
        return;
    // A layer of 100 by 50 at (-20, 10) in a 60 by 40 view: x = 20, y = 0, right = min(100, 80) =
    // 80, bottom = min(50, 30) = 30, so out is {20, 0, 60, 30}.
    const long x = std::max<long>(0, -long(position.x)), y = std::max<long>(0, -long(position.y));
    const long right = std::min<long>(layerBounds.width, long(viewBounds.width) - position.x);
    const long bottom = std::min<long>(layerBounds.height, long(viewBounds.height) - position.y);
    *out = TRect(int32_t(x), int32_t(y), int32_t(right - x), int32_t(bottom - y));
}

bool WriteLongPair(TFile* file, const long pair[2]) {
    if (!file || !pair)
        return false;
    for (int i = 0; i < 2; ++i) {
        // Only the low 32 bits are stored, whatever the width of long; -2 becomes FE FF FF FF. A
        // failed second write leaves the first value in the file.
        const uint32_t v = uint32_t(int32_t(pair[i]));
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        if (file->Write(bytes, 4) != 4)
            return false;
    }
    return true;
}

bool ReadLongPair(TFile* file, long pair[2]) {
    if (!file || !pair)
        return false;
    for (int i = 0; i < 2; ++i) {
        uint8_t bytes[4] = {};
        if (file->Read(bytes, 4) != 4)
            return false;
        // Going through int32_t restores the sign where long is wider than 32 bits. A value read
        // before a failure stays in pair.
        pair[i] = long(int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                               uint32_t(bytes[3]) << 24));
    }
    return true;
}
