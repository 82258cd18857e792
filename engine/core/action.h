// Named actions and the objects that receive them. An action is an interned name (or, in the
// receivers' last resort only, a number); a scriptable object answers the keywords it knows in
// DoAction and carries a script of bindings that its life cycle and its users run.
#pragma once

#include "engine/core/list.h"
#include "engine/core/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class TAction {
public:
    // The unnamed action with number 0.
    TAction();
    // A named action; the name is interned, so every action of one name shares one copy.
    TAction(const char* name);
    explicit TAction(long number);
    TAction(const TAction& other);
    TAction& operator=(const TAction& other);
    ~TAction();

    bool IsNamed() const { return fNamed != 0; }
    // The name, or "" for an unnamed action.
    const char* GetName() const { return fName; }
    long GetNumber() const { return fNumber; }
    // Exact, case-sensitive, as every receiver compares its keywords.
    bool Is(const char* name) const;
    // Named actions are equal when their names are; unnamed ones when their numbers are.
    bool operator==(const TAction& other) const;

    // The live actions and the interned names, for tests and diagnostics.
    static long GetLiveCount();
    static long GetNameCount();

private:
    uint8_t fNamed;
    const char* fName;
    long fNumber;
};

// A binding's condition: it runs only while Evaluate answers non-zero.
class TIf : public THeapObject {
public:
    virtual ~TIf() = default;
    virtual long Evaluate() = 0;
};

class TScriptable;

// A member function of a binding's target, called with the binding's parameter word. It is kept
// as the target class's own member pointer and called through a thunk of that class, so the call
// never goes through a member pointer converted to a base class the target may hold at an offset.
struct TCallback {
    using Thunk = long (*)(TScriptable* target, const TCallback& callback, uintptr_t param);
    Thunk thunk = nullptr;
    alignas(void*) unsigned char member[2 * sizeof(void*)] = {};

    TCallback() = default;
    TCallback(std::nullptr_t) {}
    explicit operator bool() const { return thunk != nullptr; }
    long Call(TScriptable* target, uintptr_t param) const { return thunk(target, *this, param); }

    template <class T> static TCallback Of(long (T::*fn)(uintptr_t)) {
        static_assert(sizeof fn <= sizeof(TCallback::member), "a member pointer fits the callback");
        TCallback c;
        std::memcpy(c.member, &fn, sizeof fn);
        c.thunk = [](TScriptable* target, const TCallback& self, uintptr_t param) -> long {
            long (T::*member)(uintptr_t);
            std::memcpy(&member, self.member, sizeof member);
            return (static_cast<T*>(target)->*member)(param);
        };
        return c;
    }
};

// One binding of a script: when the owner runs its script for the trigger, the response goes to
// the target (with a pointer to param), or the callback is called on it with param.
struct TActionInfo : THeapObject {
    TAction trigger;
    TScriptable* target = nullptr;
    TAction response;
    uintptr_t param = 0;
    TCallback callback = nullptr;
    TIf* condition = nullptr;
};

class TScriptable {
public:
    explicit TScriptable(const char* name = nullptr);
    TScriptable(const TScriptable&) = delete;
    TScriptable& operator=(const TScriptable&) = delete;
    // The bindings belong to the script and go with it.
    virtual ~TScriptable();

    // 1 when the action was handled. Overrides answer their own keywords and hand the rest to
    // their base class; this one answers "do script" and reports anything else.
    virtual long DoAction(TAction action, void* params);

    // Appends a binding; one without a target is refused, since running it could reach nothing.
    void AddAction(TAction trigger, TScriptable* target, TAction response, uintptr_t param = 0,
                   TIf* condition = nullptr);
    // Appends a binding that calls a member function of target with param.
    template <class T>
    void AddCallback(TAction trigger, T* target, long (T::*callback)(uintptr_t), uintptr_t param = 0,
                     TIf* condition = nullptr) {
        static_assert(std::is_base_of_v<TScriptable, T>, "a callback's target is scriptable");
        AddBinding(trigger, target, "callback", TCallback::Of<T>(callback), param, condition);
    }
    // Runs every binding whose trigger is action, in the order they were added. Always 1.
    long RunScript(TAction action);

    const char* GetScriptName() const { return fName; }
    // At most 31 characters are kept.
    void SetScriptName(const char* name);
    TList<TActionInfo*>* GetScript() { return &fScript; }

protected:
    char fName[32] = {};

private:
    void AddBinding(const TAction& trigger, TScriptable* target, const TAction& response, TCallback callback,
                    uintptr_t param, TIf* condition);

    TList<TActionInfo*> fScript;
};

// The engine's action names, built before the application object and gone at exit.
extern const TAction kDoScriptAction;         // "do script"
extern const TAction kCallbackAction;         // "callback"
extern const TAction kQuitAction;             // "quit"
extern const TAction kInitAction;             // "init"
extern const TAction kUninitAction;           // "uninit"
extern const TAction kLoadAction;             // "load"
extern const TAction kUnloadAction;           // "unload"
extern const TAction kPlayAction;             // "play"
extern const TAction kStopAction;             // "stop"
extern const TAction kKillAction;             // "kill"
extern const TAction kIdleAction;             // "idle"
extern const TAction kShowAction;             // "show"
extern const TAction kHideAction;             // "hide"
extern const TAction kUserAction;             // "user"
extern const TAction kMouseDownAction;        // "mouse down"
extern const TAction kMouseUpAction;          // "mouse up"
extern const TAction kMouseEnterAction;       // "mouse enter"
extern const TAction kMouseLeaveAction;       // "mouse leave"
extern const TAction kDoneAction;             // "done"
extern const TAction kPauseAction;            // "pause"
extern const TAction kUnpauseAction;          // "unpause"
extern const TAction kRefreshAction;          // "refresh"
extern const TAction kRefreshAllAction;       // "refresh all"
extern const TAction kFadeInAction;           // "fade in"
extern const TAction kFadeOutAction;          // "fade out"
extern const TAction kHideCursorAction;       // "hide cursor"
extern const TAction kShowCursorAction;       // "show cursor"
extern const TAction kSetCursorAction;        // "set cursor"
extern const TAction kSetDefaultCursorAction; // "set default cursor"
extern const TAction kActivateNotifyAction;   // "activatenotify"
extern const TAction kDeactivateNotifyAction; // "deactivatenotify"
extern const TAction kLocalCursorsOnAction;   // "local cursors on"
extern const TAction kLocalCursorsOffAction;  // "local cursors off"
extern const TAction kEventAction;            // "event"
extern const TAction kMoveAction;             // "move"
extern const TAction kLoopAction;             // "loop"
