// The item strips of the beauty and fashion menus: a scrolling scene of thumbnails, one per
// catalog record, laid out in rows, the chosen one marked with a translucent picture; a click on
// a thumbnail sends the menu a named event with the chosen record.
#pragma once

#include <cstdint>
#include <string>

#include "app/catalog_index.h"
#include "app/translucent_picture.h"
#include "engine/core/action.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/elements/picture.h"
#include "engine/elements/scroll_scene.h"

// Run by a thumbnail when it is selected with notify.
extern const TAction kPictSelAction; // "PictSel"

// Where a strip's question about a thumbnail that cannot be loaded goes: nowhere. Such load
// failures are silent and the layout goes on.
void GMSilentLoadQuestion(const char* question);

// A scrolling scene whose selection is shown by a marker picture instead of the highlight frame.
class GMMarkerScrollScene : public VLScrollScene {
public:
    // With a marker file the selection is switched on.
    GMMarkerScrollScene(const char* markerFile, long markerYOffset, const TRect& bounds, long flags);

    // Makes the marker, hidden until placed, before the scroll scene's own Init.
    void Init() override;
    void Uninit() override;
    // Always without a margin: the highlight never shows around the marker.
    void SetSelectionStyle(bool enabled, const TPixel& colour, long margin) override;
    void Select(TMedium* medium, bool notify) override;
    bool IsHighlight(TMedium* medium) const override;

    GMTranslucentPicture* GetMarker() const { return fMarker; }
    bool IsSelectionOn() const;

protected:
    // Centred over the selected thumbnail, markerYOffset below its top, directly above it; hidden
    // without a selection. The whole view is redrawn either way.
    void PlaceMarker();

    std::string fMarkerFile;
    int32_t fMarkerYOffset;
    GMTranslucentPicture* fMarker = nullptr;
};

// The three questions a menu asks of a strip, whatever its kind.
class GMItemViewInterface {
public:
    virtual GMIndexItem* GetItem(long id) = 0;
    virtual long GetSelectedId() = 0;
    virtual long GetPreviousId() = 0;

protected:
    ~GMItemViewInterface() = default;
};

template <class Index> class GMItemView : public GMMarkerScrollScene, public GMItemViewInterface {
public:
    using Record = typename Index::RecordType;
    using Iterator = typename Index::Iterator;
    static constexpr long kIndexTag = -10;

    GMItemView(const char* indexFile, long indexFlags, long columns, TScriptable* target,
               const TAction& event, const char* markerFile, long markerYOffset, const TRect& bounds,
               long flags)
        : GMMarkerScrollScene(markerFile, markerYOffset, bounds, flags),
          fIndexFile(indexFile ? indexFile : ""), fIndexFlags(indexFlags), fColumns(columns), fTarget(target),
          fEvent(event) {}

    void Init() override;
    void Load() override;
    void Play() override;
    void Uninit() override;
    void Select(TMedium* medium, bool notify) override;
    // "PictSel" with a thumbnail's id; the rest goes to the scroll scene.
    long DoAction(TAction action, void* params) override;

    // Playing: selects the id's thumbnail (none: clears the selection, sending nothing).
    // Otherwise the id is noted and marked when the view next plays.
    virtual void SelectItem(long id, bool notify);
    // The lowest id whose record has a nameplate.
    virtual void SelectFirst(bool notify);

    Record* GetItem(long id) override;
    long GetSelectedId() override { return fSelectedId; }
    long GetPreviousId() override { return fPreviousId; }

    Index* GetIndex() const { return fIndex; }
    // The thumbnail of an id, or null.
    VLPicture* FindThumbnail(long id);
    long OnThumbnailSelected(uintptr_t id);

private:
    bool IsThumbnail(TMedium* medium) const;
    static long TagOf(TMedium* medium) { return long(int32_t(medium->GetTag())); }

    std::string fIndexFile;
    long fIndexFlags;
    Index* fIndex = nullptr;
    long fColumns;
    TScriptable* fTarget;
    TAction fEvent;
    long fSelectedId = -1;
    long fPreviousId = -1;
};

template <class Index> bool GMItemView<Index>::IsThumbnail(TMedium* medium) const {
    return medium && medium != fIndex && !IsHighlight(medium) && dynamic_cast<VLPicture*>(medium);
}

template <class Index> VLPicture* GMItemView<Index>::FindThumbnail(long id) {
    TListIteratorForward<TMedium*> it(GetMediaList());
    while (auto* node = it.Next())
        if (IsThumbnail(node->data) && TagOf(node->data) == id)
            return static_cast<VLPicture*>(node->data);
    return nullptr;
}

template <class Index> void GMItemView<Index>::Init() {
    if (GetState() & kSceneInitialised)
        return;
    fIndex = new Index(fIndexFile.c_str(), fIndexFlags, this, kIndexTag);
    try {
        fIndex->Load();
    } catch (...) {
        // A missing catalog leaves no half-made view behind.
        delete fIndex;
        fIndex = nullptr;
        throw;
    }
    if (fIndex->IsLoaded()) {
        for (const auto& [id, record] : fIndex->Items()) {
            const bool selectable = !record.nameplate.empty();
            auto* thumbnail = new VLPicture(record.thumbnail.c_str(), 0, 0,
                                            long(k_Autoshow | (selectable ? 0 : k_NotSelectable)), this, id);
            // Sent to the view rather than bound as a member callback: a callback through the scene's
            // scriptable base, which is not its first, trips the undefined-behaviour checks.
            if (selectable)
                thumbnail->AddAction(kPictSelAction, this, kPictSelAction, uintptr_t(id));
        }
    }
    ScrollHome();
    GMMarkerScrollScene::Init();
}

template <class Index> void GMItemView<Index>::Load() {
    if (!(GetState() & kSceneLoaded)) {
        long x = 0, y = 0, column = 0;
        TListIteratorForward<TMedium*> it(GetMediaList());
        while (auto* node = it.Next()) {
            if (!IsThumbnail(node->data) || TagOf(node->data) <= 0)
                continue;
            auto* thumbnail = static_cast<VLPicture*>(node->data);
            thumbnail->Load();
            if (!thumbnail->IsLoaded()) {
                std::string question = std::string("Could not load thumbnail file \"") +
                                       (thumbnail->GetFileName() ? thumbnail->GetFileName() : "") +
                                       "\".  Do you want to continue?";
                GMSilentLoadQuestion(question.c_str());
            }
            thumbnail->MoveTo(x, y);
            TRect b;
            thumbnail->GetBounds(b);
            if (++column >= fColumns) {
                x = 0;
                column = 0;
                y += b.height;
            } else {
                x += b.width;
            }
        }
    }
    GMMarkerScrollScene::Load();
}

template <class Index> void GMItemView<Index>::Play() {
    GMMarkerScrollScene::Play();
    if (!fMarker || !IsSelectionOn() || fSelectedId < 0)
        return;
    TMedium* medium = FindThumbnail(fSelectedId);
    if (!medium || (medium->GetFlags() & k_NotSelectable))
        return;
    // Marked again without an event: the stop took the marker down even when the selection stayed.
    if (GetSelection() == medium)
        PlaceMarker();
    else
        GMMarkerScrollScene::Select(medium, false);
}

template <class Index> void GMItemView<Index>::Uninit() {
    GMMarkerScrollScene::Uninit();
    if (!(GetState() & kSceneInitialised))
        fIndex = nullptr;
}

template <class Index> void GMItemView<Index>::Select(TMedium* medium, bool notify) {
    if (medium && (medium->GetFlags() & k_NotSelectable))
        return;
    if (medium == GetSelection())
        return;
    GMMarkerScrollScene::Select(medium, notify);
    if (!fMarker || medium == fMarker || (medium && IsHighlight(medium)) || !IsSelectionOn())
        return;
    fPreviousId = fSelectedId;
    fSelectedId = medium ? TagOf(medium) : -1;
    if (notify && IsThumbnail(medium))
        medium->RunScript(kPictSelAction);
}

template <class Index> void GMItemView<Index>::SelectItem(long id, bool notify) {
    if (GetState() & kScenePlaying) {
        if (VLPicture* thumbnail = FindThumbnail(id)) {
            Select(thumbnail, notify);
            return;
        }
        GMMarkerScrollScene::Select(nullptr, false);
        fPreviousId = fSelectedId;
        fSelectedId = -1;
        return;
    }
    fPreviousId = fSelectedId;
    fSelectedId = id;
    GMMarkerScrollScene::Select(nullptr, false);
}

template <class Index> void GMItemView<Index>::SelectFirst(bool notify) {
    if (!(GetState() & kSceneInitialised))
        Init();
    if (!fIndex)
        return;
    fIndex->Load();
    for (const auto& [id, record] : fIndex->Items()) {
        if (!record.nameplate.empty()) {
            SelectItem(id, notify);
            return;
        }
    }
}

template <class Index> typename GMItemView<Index>::Record* GMItemView<Index>::GetItem(long id) {
    if (!(GetState() & kSceneInitialised))
        Init();
    return fIndex ? fIndex->GetItem(id) : nullptr;
}

template <class Index> long GMItemView<Index>::DoAction(TAction action, void* params) {
    if (action == kPictSelAction) {
        if (params)
            OnThumbnailSelected(*static_cast<const uintptr_t*>(params));
        return 1;
    }
    return GMMarkerScrollScene::DoAction(action, params);
}

template <class Index> long GMItemView<Index>::OnThumbnailSelected(uintptr_t id) {
    if (!fTarget || !fIndex)
        return 0;
    Record* record = GetItem(long(id));
    if (record)
        fTarget->DoAction(fEvent, &record);
    return 0;
}

extern template class GMItemView<GMStuffIndex>;
extern template class GMItemView<GMHairIndex>;
extern template class GMItemView<GMEyeshadowIndex>;
extern template class GMItemView<GMColorIndex>;
extern template class GMItemView<GMLipstickIndex>;
extern template class GMItemView<GMBodyIndex>;

using GMStuffView = GMItemView<GMStuffIndex>;
using GMHairView = GMItemView<GMHairIndex>;
using GMEyeshadowView = GMItemView<GMEyeshadowIndex>;
using GMColorView = GMItemView<GMColorIndex>;
using GMLipstickView = GMItemView<GMLipstickIndex>;
using GMBodyView = GMItemView<GMBodyIndex>;
