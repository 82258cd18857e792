// Actions and scriptable objects, as far as the application object needs them: a named or
// numbered action, and the receiver's last resort. The script bindings fill this in.
#pragma once

#include <cstdint>

class TAction {
public:
    TAction(const char* name) : fNamed(true), fName(name ? name : "") {}
    explicit TAction(long number) : fNamed(false), fNumber(number) {}

    bool IsNamed() const { return fNamed; }
    const char* GetName() const { return fName; }
    long GetNumber() const { return fNumber; }
    // Exact, case-sensitive, as every receiver compares its keywords.
    bool Is(const char* name) const;

private:
    bool fNamed;
    const char* fName = "";
    long fNumber = 0;
};

class TScriptable {
public:
    explicit TScriptable(const char* name = nullptr);
    virtual ~TScriptable() = default;

    // 1 when the action was handled; the base reports what nobody handled.
    virtual long DoAction(TAction action, void* params);

    const char* GetScriptName() const { return fName; }
    void SetScriptName(const char* name);

protected:
    char fName[33] = {};
};
