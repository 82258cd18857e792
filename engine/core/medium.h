// The element of a scene and the base of everything a scene holds: pictures, buttons, texts,
// timers, sounds, movies, catalog indexes. Its flags file it into its scene's lists; copies made
// from one another share loaded data through a group.
#pragma once

#include "engine/core/action.h"
#include "engine/core/base.h"
#include "engine/core/flags.h"
#include "engine/core/fourcc.h"
#include "engine/core/list.h"

#include <cstdint>
#include <vector>

class TEvent;
class TMedium;
class TScene;

// The medium's numeric identity within its scene (TScene::FindMediaByTag).
class TTag {
public:
    explicit TTag(uint32_t tag = 0) : fTag(tag) {}
    virtual ~TTag() = default;

    uint32_t GetTag() const { return fTag; }
    void SetTag(uint32_t tag) { fTag = tag; }

protected:
    uint32_t fTag;
};

// One typed parameter of an object description: a number (kind 0) or a string (kind 1).
struct TObjectParam {
    enum : long { kNumber = 0, kString = 1 };
    long kind = kNumber;
    long number = 0;
    const char* text = nullptr;
};

// What a script object is made from: a type code such as "medm" and its parameters.
struct TObjectDesc {
    uint32_t type = 0;
    std::vector<TObjectParam> params;
};

// The scriptable side of a medium: its name, script and DoAction, and the making of a medium from
// an object description.
class VLExemplar : public TScriptable {
public:
    using TScriptable::TScriptable;
    ~VLExemplar() override = default;

    // A new medium made from desc for owner; null when the description is not of this kind.
    virtual VLExemplar* CreateCopy(const TObjectDesc& desc, TScene* owner) = 0;
    virtual bool IsTypeOf(const TObjectDesc& desc) = 0;
};

// What a medium forwards its mouse events to (the picture kit's tool handler is one).
class TNotifyHandler : public TScriptable, public THeapObject {
public:
    using TScriptable::TScriptable;
    ~TNotifyHandler() override = default;

    // isSelf: the hit graphic is the medium that forwards the event.
    virtual void HandleNotify(TEvent*, TMedium*, bool) {}
};

class TMedium : public TBase, public TTag, public VLExemplar {
public:
    TMedium();
    // Both file the medium into owner's lists (AddMedia) as their last step.
    TMedium(long flags, TScene* owner, long tag);
    TMedium(const char* file, long flags, TScene* owner, long tag);
    // Leaves the owner's lists and the group; the last member deletes the group.
    ~TMedium() override;

    // The flag setters re-file the medium in its owner's IDLE and NOTIFY lists. AssignFlags only
    // files in: a medium assigned flags without k_WantsIdle stays where it was.
    void SetFlags(uint32_t v) override;
    void AssignFlags(uint32_t v) override;
    void ClearFlags(uint32_t v) override;

    virtual bool IsType(uint32_t tag) const { return tag == FourCC("MEDM"); }
    virtual uint32_t GetTypeTag() const { return FourCC("MEDM"); }
    virtual TScene* GetScene() const { return fOwner; }
    // Only stores the owner; the scene detaches a medium this way before deleting it.
    virtual void SetScene(TScene* owner) { fOwner = owner; }
    // Run the "load", "unload" and "kill" scripts; subclasses do the real work around them.
    virtual void Load();
    virtual void Unload();
    virtual void Kill();
    // hit: the graphic the scene found under the mouse, or null.
    virtual void HandleEvent(TEvent* event, TMedium* hit);
    virtual void Idle() {}
    virtual const char* GetFileName() const { return fFileName; }
    virtual void SetFileName(const char* file);

    virtual void AddToGroup(TMedium* other);
    virtual void RemoveFromGroup(TMedium* other);
    virtual void AppendGroupMember(TMedium* member);
    virtual void RemoveGroupMember(TMedium* member);
    // Another member of the group that has its data loaded, to share it instead of reading again.
    virtual TMedium* FindLoadedSibling() const;
    virtual void SetGroupList(TList<TMedium*>* group) { fGroup = group; }
    TList<TMedium*>* GetGroupList() const { return fGroup; }

    // Answers the previous target.
    virtual TNotifyHandler* SetNotifyTarget(TNotifyHandler* target);
    TNotifyHandler* GetNotifyTarget() const { return fNotifyTarget; }
    void SendToNotifyTarget(TAction action);

    long DoAction(TAction action, void* params) override;
    VLExemplar* CreateCopy(const TObjectDesc& desc, TScene* owner) override;
    bool IsTypeOf(const TObjectDesc& desc) override;

protected:
    // Into (or out of) the owner's IDLE and NOTIFY lists for the bits of v.
    void Refile(uint32_t v, bool member);

    char* fFileName = nullptr;
    TList<TMedium*>* fGroup = nullptr;
    TScene* fOwner = nullptr;
    TNotifyHandler* fNotifyTarget = nullptr;
};

// The OR of the k_ flags named in text, separated by blanks or '|'. Unknown names add nothing;
// more than twenty names give 0.
uint32_t ParseMediumFlags(const char* text);
// An engine-heap copy of text (FreeMemory frees it), or null for null.
char* CopyEngineText(const char* text);
