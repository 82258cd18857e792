/*
 * Keeps the names of actions in one shared set and runs the scripts that tie a trigger to a
 * response. Every TAction constructor raises a live count and the destructor lowers it; the set is
 * freed when the count reaches zero. RunScript walks an object's bindings and hands each match to
 * the target's DoAction or to a callback, and "do script" in DoAction leads back into RunScript,
 * so scripts can nest. The constants at the end keep the count above zero until static
 * destruction.
 */
#include "engine/core/action.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// The interned names: one owned copy per name, ordered byte-wise. The set lives from the first
// action to the last, so it is reached through a pointer rather than built as a static.
using TActionNames = std::set<std::string>;
TActionNames* gActionNames = nullptr;
// Counts unnamed actions as well. It is zero before any constructor runs, so static actions in
// other files can count themselves safely in any order.
long gLiveActions = 0;

// A repeated name yields the copy already in the set. Set nodes do not move, so the pointer stays
// good through later inserts, until Released frees the set. Null is stored as "".
const char* Intern(const char* name) {
    if (!gActionNames)
        gActionNames = new TActionNames;
    return gActionNames->insert(name ? name : "").first->c_str();
}

void Released() {
    if (--gLiveActions == 0) {
        delete gActionNames;
        gActionNames = nullptr;
    }
}

} // namespace

TAction::TAction() : fNamed(0), fName(""), fNumber(0) {
    ++gLiveActions;
}

TAction::TAction(const char* name) : fNamed(1), fName(nullptr), fNumber(0) {
    // Counted first, so a failed insert cannot leave a set that nothing will free.
    ++gLiveActions;
    try {
        fName = Intern(name);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the count is given back here.
        Released();
        throw;
    }
}

TAction::TAction(long number) : fNamed(0), fName(""), fNumber(number) {
    ++gLiveActions;
}

// Shares the interned pointer without touching the set; counting the copy keeps that pointer valid
// after the original is gone.
TAction::TAction(const TAction& other) : fNamed(other.fNamed), fName(other.fName), fNumber(other.fNumber) {
    ++gLiveActions;
}

// Both objects are already counted, so the count stays as it is.
TAction& TAction::operator=(const TAction& other) {
    fNamed = other.fNamed;
    fName = other.fName;
    fNumber = other.fNumber;
    return *this;
}

TAction::~TAction() {
    Released();
}

bool TAction::Is(const char* name) const {
    return fNamed && name && (fName == name || std::strcmp(fName, name) == 0);
}

bool TAction::operator==(const TAction& other) const {
    // A name never equals a number: the action "5" differs from the action numbered 5.
    if (fNamed != other.fNamed)
        return false;
    if (!fNamed)
        return fNumber == other.fNumber;
    return fName == other.fName || std::strcmp(fName, other.fName) == 0;
}

long TAction::GetLiveCount() {
    return gLiveActions;
}

long TAction::GetNameCount() {
    return gActionNames ? long(gActionNames->size()) : 0;
}

TScriptable::TScriptable(const char* name) {
    SetScriptName(name);
}

TScriptable::~TScriptable() {
    while (TListNode* node = fScript.GetHead()) {
        // The binding is read out before its node goes. Deleting it leaves the target and
        // condition alone, as it holds plain pointers to them.
        TActionInfo* info = static_cast<TList<TActionInfo*>::Node*>(node)->data;
        fScript.RemoveNode(node);
        delete info;
    }
}

void TScriptable::SetScriptName(const char* name) {
    std::snprintf(fName, sizeof fName, "%s", name ? name : "");
}

void TScriptable::AddAction(TAction trigger, TScriptable* target, TAction response, uintptr_t param,
                            TIf* condition) {
    AddBinding(trigger, target, response, nullptr, param, condition);
}

void TScriptable::AddBinding(const TAction& trigger, TScriptable* target, const TAction& response,
                             TCallback callback, uintptr_t param, TIf* condition) {
    if (!target) {
        DebugPrintf("TScriptable: binding of %s without a target ignored", trigger.GetName());
        return;
    }
    auto* info = new TActionInfo;
    if (!info)
        throw VLAllocFailedException(long(sizeof(TActionInfo)));
    info->trigger = trigger;
    info->target = target;
    info->response = response;
    info->param = param;
    info->callback = callback;
    info->condition = condition;
    // Until the append succeeds nothing else owns the binding, so a failure must free it here.
    try {
        fScript.append(info);
    } catch (...) {
        delete info;
        throw;
    }
}

long TScriptable::RunScript(TAction action) {
    // Each walk has its own iterator, so a response may run this script again, and a binding
    // appended meanwhile is still reached.
    TListIteratorForward<TActionInfo*> it(&fScript);
    while (auto* node = it.Next()) {
        TActionInfo* info = node->data;
        if (!(info->trigger == action))
            continue;
        // Evaluated when the walk reaches this binding, so an earlier response in the same run can
        // change the answer.
        if (info->condition && info->condition->Evaluate() == 0)
            continue;
        // A callback gets the parameter's value, while DoAction gets the address of the word
        // stored in the binding, so a receiver that writes through it changes later runs.
        if (info->response.Is("callback") && info->callback)
            info->callback.Call(info->target, info->param);
        else
            info->target->DoAction(info->response, &info->param);
    }
    return 1;
}

long TScriptable::DoAction(TAction action, void* params) {
    if (action.Is("do script")) {
        if (!params)
            return 0;
        // params points to a word that holds the name's address. A binding with response "do
        // script" and the address of "intro" as param thus runs the target's bindings for "intro".
        const char* name = *static_cast<const char* const*>(params);
        if (!name)
            return 0;
        RunScript(TAction(name));
        // Handled even if no binding had that trigger, since RunScript does not tell.
        return 1;
    }
    if (action.IsNamed())
        DebugPrintf("Unhandled Action %s", action.GetName());
    else
        DebugPrintf("Unhandled Number Action %ld", action.GetNumber());
    return 0;
}

const TAction kDoScriptAction("do script");
const TAction kCallbackAction("callback");
const TAction kQuitAction("quit");
const TAction kInitAction("init");
const TAction kUninitAction("uninit");
const TAction kLoadAction("load");
const TAction kUnloadAction("unload");
const TAction kPlayAction("play");
const TAction kStopAction("stop");
const TAction kKillAction("kill");
const TAction kIdleAction("idle");
const TAction kShowAction("show");
const TAction kHideAction("hide");
const TAction kUserAction("user");
const TAction kMouseDownAction("mouse down");
const TAction kMouseUpAction("mouse up");
const TAction kMouseEnterAction("mouse enter");
const TAction kMouseLeaveAction("mouse leave");
const TAction kDoneAction("done");
const TAction kPauseAction("pause");
const TAction kUnpauseAction("unpause");
const TAction kRefreshAction("refresh");
const TAction kRefreshAllAction("refresh all");
const TAction kFadeInAction("fade in");
const TAction kFadeOutAction("fade out");
const TAction kHideCursorAction("hide cursor");
const TAction kShowCursorAction("show cursor");
const TAction kSetCursorAction("set cursor");
const TAction kSetDefaultCursorAction("set default cursor");
// Written as one word, unlike "mouse down" or "fade in"; Is compares exactly, so a receiver must
// use the same spelling.
const TAction kActivateNotifyAction("activatenotify");
const TAction kDeactivateNotifyAction("deactivatenotify");
const TAction kLocalCursorsOnAction("local cursors on");
const TAction kLocalCursorsOffAction("local cursors off");
const TAction kEventAction("event");
const TAction kMoveAction("move");
const TAction kLoopAction("loop");
