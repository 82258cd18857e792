/*
 * Gives media their names, flags, group and event forwarding. The flag setters first tell the
 * owner scene which lists to change and then update the flag word. Media in one group point to the
 * same heap list, which the last one to leave deletes, and FindLoadedSibling searches that list
 * for a member whose data can be shared. DoAction turns script actions into the virtual Load,
 * Unload and Kill, while ParseMediumFlags turns flag names in text into bits.
 */
#include "engine/core/medium.h"

#include "engine/core/event.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene.h"

#include <cstring>

char* CopyEngineText(const char* text) {
    if (!text)
        return nullptr;
    // The size counts the terminator: "a.plr" takes 6 bytes.
    size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(AllocateMemory((unsigned long)size));
    if (!copy)
        throw VLAllocFailedException(long(size));
    std::memcpy(copy, text, size);
    return copy;
}

namespace {

struct TFlagName {
    const char* name;
    uint32_t value;
};

// The names ParseMediumFlags knows, up to the terminating row.
const TFlagName kFlagNames[] = {
    {"k_NoFlag", k_NoFlag},
    {"k_DontDispose", k_DontDispose},
    {"k_Preload", k_Preload},
    {"k_Autoplay", k_Autoplay},
    {"k_Autoshow", k_Autoshow},
    {"k_Menubar", k_Menubar},
    {"k_Debug", k_Debug},
    {"k_Graphical", k_Graphical},
    {"k_WantsIdle", k_WantsIdle},
    {"k_WantsNotify", k_WantsNotify},
    {"k_Opaque", k_Opaque},
    {"k_OpaqueHit", k_OpaqueHit},
    {"k_Loop", k_Loop},
    {"k_FastMedia", k_FastMedia},
    {"k_Preroll", k_Preroll},
    {"k_LoadAll", k_LoadAll},
    {"k_Draggable", k_Draggable},
    {"k_FlipX", k_FlipX},
    {"k_FlipY", k_FlipY},
    {"k_PlayAllFrames", k_PlayAllFrames},
    {"k_DontUnload", k_DontUnload},
    {"k_DontUninit", k_DontUninit},
    {"k_Direct", k_Direct},
    {"k_DontHide", k_DontHide},
    {nullptr, 0},
};

constexpr int kMaxFlagNames = 20;

} // namespace

TMedium::TMedium() = default;

TMedium::TMedium(long flags, TScene* owner, long tag) : TMedium(nullptr, flags, owner, tag) {}

TMedium::TMedium(const char* file, long flags, TScene* owner, long tag) : TTag(uint32_t(tag)) {
    fFlags = uint32_t(flags);
    fFileName = CopyEngineText(file);
    fOwner = owner;
    // Filing comes last because the scene sorts the medium by its flags, which must be in place by
    // then.
    if (fOwner)
        fOwner->AddMedia(this);
}

TMedium::~TMedium() {
    // Neither global may name a medium that is gone.
    if (gMouseOverGraphic == this)
        gMouseOverGraphic = nullptr;
    if (gCursorGraphic == this)
        gCursorGraphic = nullptr;
    FreeMemory(fFileName);
    fFileName = nullptr;
    // The owner is null here if the scene has already detached the medium with SetScene.
    if (fOwner)
        fOwner->RemoveMedia(this);
    fOwner = nullptr;
    RemoveFromGroup(this);
}

// Goes by the bits of v alone and not by fFlags, so setting a bit that is already set asks the
// scene to file the medium again, which it reports without adding it twice.
void TMedium::Refile(uint32_t v, bool member) {
    if (fOwner && (v & k_WantsIdle))
        fOwner->SetIdleMember(this, member);
    if (fOwner && (v & k_WantsNotify))
        fOwner->SetNotifyMember(this, member);
}

void TMedium::SetFlags(uint32_t v) {
    Refile(v, true);
    fFlags |= v;
}

void TMedium::AssignFlags(uint32_t v) {
    Refile(v, true);
    fFlags = v;
}

void TMedium::ClearFlags(uint32_t v) {
    Refile(v, false);
    fFlags &= ~v;
}

void TMedium::Load() {
    RunScript(kLoadAction);
}

void TMedium::Unload() {
    RunScript(kUnloadAction);
}

void TMedium::Kill() {
    RunScript(kKillAction);
}

void TMedium::HandleEvent(TEvent* event, TMedium* hit) {
    if (fNotifyTarget && (fFlags & k_WantsNotify))
        fNotifyTarget->HandleNotify(event, hit, hit == this);
}

void TMedium::SetFileName(const char* file) {
    // The copy is made before the old name is freed: file may point into the old name, and a
    // failed allocation leaves that name in place.
    char* copy = CopyEngineText(file);
    FreeMemory(fFileName);
    fFileName = copy;
}

void TMedium::AddToGroup(TMedium* other) {
    // The test on fGroup keeps two media without a group from passing as members of the same one.
    if (!other || other == this || (fGroup && other->fGroup == fGroup))
        return;
    // A medium stands in one group at a time; otherwise its old group would keep a pointer to it.
    if (other->fGroup)
        other->RemoveFromGroup(other);
    // For two media without a group the list is made here with this medium in it, then other
    // joins, giving a count of 2.
    if (!fGroup)
        AppendGroupMember(this);
    // Appending only adds to the list; other learns of its group through SetGroupList.
    AppendGroupMember(other);
    other->SetGroupList(fGroup);
}

void TMedium::RemoveFromGroup(TMedium* other) {
    if (!other || !other->fGroup)
        return;
    // The group is other's own, which need not be the group of this medium.
    TList<TMedium*>* group = other->fGroup;
    group->Remove(other);
    other->fGroup = nullptr;
    if (group->GetCount() == 0) {
        if (fGroup == group)
            fGroup = nullptr;
        delete group;
    }
}

void TMedium::AppendGroupMember(TMedium* member) {
    if (!fGroup) {
        fGroup = new TList<TMedium*>;
        if (!fGroup)
            throw VLAllocFailedException(long(sizeof(TList<TMedium*>)));
    }
    fGroup->append(member);
}

// Only takes member off the list: its group pointer stays, and a list left empty is not deleted,
// unlike in RemoveFromGroup.
void TMedium::RemoveGroupMember(TMedium* member) {
    if (fGroup)
        fGroup->Remove(member);
}

TMedium* TMedium::FindLoadedSibling() const {
    if (!fGroup)
        return nullptr;
    TListIteratorForward<TMedium*> it(fGroup);
    while (auto* node = it.Next())
        if (node->data != this && (node->data->GetState() & kMediumLoaded))
            return node->data;
    return nullptr;
}

TNotifyHandler* TMedium::SetNotifyTarget(TNotifyHandler* target) {
    TNotifyHandler* previous = fNotifyTarget;
    fNotifyTarget = target;
    return previous;
}

void TMedium::SendToNotifyTarget(TAction action) {
    if (fNotifyTarget)
        fNotifyTarget->DoAction(action, nullptr);
}

long TMedium::DoAction(TAction action, void* params) {
    if (action.Is("load")) {
        Load();
        return 1;
    }
    if (action.Is("unload")) {
        Unload();
        return 1;
    }
    if (action.Is("kill")) {
        Kill();
        return 1;
    }
    return TScriptable::DoAction(action, params);
}

bool TMedium::IsTypeOf(const TObjectDesc& desc) {
    return desc.type == FourCC("medm");
}

VLExemplar* TMedium::CreateCopy(const TObjectDesc& desc, TScene* owner) {
    const auto& p = desc.params;
    if (p.size() == 1 && p[0].kind == TObjectParam::kNumber)
        return new TMedium(p[0].number, owner, 0);
    if (p.size() == 2 && p[0].kind == TObjectParam::kString && p[1].kind == TObjectParam::kNumber)
        return new TMedium(p[0].text, p[1].number, owner, 0);
    // Other sets of parameters give a medium without an owner, so the caller has to delete it.
    return new TMedium();
}

uint32_t ParseMediumFlags(const char* text) {
    if (!text)
        return 0;
    uint32_t flags = 0;
    int names = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '|')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '|')
            ++p;
        // Counted before the lookup, so unknown and repeated names use up the limit too.
        if (++names > kMaxFlagNames)
            return 0;
        size_t length = size_t(p - start);
        for (const TFlagName* row = kFlagNames; row->name; ++row) {
            // The lengths must agree as well, or "k_Pre" would match "k_Preload" on its first 5
            // characters.
            if (std::strlen(row->name) == length && std::strncmp(row->name, start, length) == 0) {
                flags |= row->value;
                break;
            }
        }
    }
    return flags;
}
