// The one application object: start-up, the busy message loop with its idle pass, the routing
// of events to the playing scenes, the close road, the memory purge and the shut-down pass.
// The program derives its own from it and supplies CreateApplication.
#pragma once

#include "engine/core/action.h"
#include "engine/core/base.h"
#include "engine/core/list.h"

#include <cstdint>
#include <string>

namespace host {
struct Message;
struct Window;
} // namespace host
class TEvent;
class TEventHandler;
class TScene;
class TStage;

// Set on the application's flags word when a close request was accepted: no more idle passes.
constexpr uint32_t kApplicationClosing = 0x2000000;

class TMessageFilter : public THeapObject {
public:
    virtual ~TMessageFilter() = default;
    // True when it consumed the message.
    virtual bool Filter(host::Message* message) = 0;
};

// The filters a retrieved message is offered to, in order; the list does not own them.
class TMessageFilterList : public THeapObject {
public:
    void Add(TMessageFilter* filter) { fFilters.append(filter); }
    void Remove(TMessageFilter* filter) { fFilters.Remove(filter); }
    long GetCount() const { return fFilters.GetCount(); }
    bool Filter(host::Message* message);

private:
    TList<TMessageFilter*> fFilters;
};

class TApplication : public TBase, public TScriptable {
public:
    explicit TApplication(const char* name = nullptr);
    ~TApplication() override;

    // The program's hooks, in the order start-up calls them.
    virtual long PreInit() { return 1; }
    virtual void CreateScenes() = 0;
    virtual long PostInit() { return 1; }
    virtual long CheckConfig() = 0;
    virtual void Idle();
    virtual void PreShutdown() {}
    virtual void DeleteAllScenes();
    virtual void Exit() {}
    // The run is ending on an exception: whatever must outlive it is written now, since the
    // object is never deleted on that road.
    virtual void SaveBeforeFatal() {}
    virtual long HandleEvent(TEvent* event);
    virtual long CanClose(long) { return 1; }
    virtual void BeginDrop(long x, long y);
    virtual void EndDrop();
    virtual void DropFile(const char* path);
    long DoAction(TAction action, void* params) override;

    // The one argument: a path, made absolute against the folder the program started in. Quote
    // characters are dropped; a null or empty text gives none.
    void SetArguments(const char* argument);
    long GetArgCount() const { return fArgCount; }
    const char* GetArg(long i) const;

    void Run();
    void MainLoop();
    void Shutdown();

    void AddScene(TScene* scene);
    void RemoveScene(TScene* scene);
    long PurgeMemory(long level);

    const char* GetName() const { return fName; }
    // The folder of the running executable, ending in '/'.
    const std::string& GetProgramFolder() const { return fProgramFolder; }
    TStage* GetStage() const { return fStage; }
    TEventHandler* GetEventHandler() const { return fEventHandler; }
    TList<TScene*>* GetSceneList() const { return fSceneList; }
    TMessageFilterList* GetMessageFilters() const { return fFilters; }
    bool HasQuit() const { return fQuit; }
    void SetHighPriority(bool on) { fHighPriority = on; }

protected:
    // Start-up steps; InitEngine answers false when a core object could not be made.
    bool InitEngine();
    void InitSystem();
    bool CreateCoreObjects();
    void InitDisplay();
    void InitSound();
    void DeleteCoreObjects();
    void ReleaseDisplay();
    void ReleaseSound();

    long OfferToScenes(TEvent* event);
    void ForwardToStage(TEvent* event);
    // The system window of the stage, or null.
    host::Window* StageWindow() const;
    void HandleDrop(uintptr_t drop);

    TMessageFilterList* fFilters = nullptr;
    std::string fProgramFolder;
    char fName[80] = {};
    TEventHandler* fEventHandler = nullptr;
    TStage* fStage = nullptr;
    TList<TScene*>* fSceneList = nullptr;
    bool fQuit = false;
    long fArgCount = 0;
    char** fArgs = nullptr;
    bool fHighPriority = false;
};

extern TApplication* gApplication;
extern uintptr_t gInstance;

// Supplied by the program: its application object, or null when it cannot be made.
TApplication* CreateApplication();

// The whole run: the factory (the program passes CreateApplication), the argument, Run and the
// deletion, with the fatal boxes around them. Answers 0 after a normal run, 1 after a fatal box.
using TApplicationFactory = TApplication* (*)();
int RunApplication(TApplicationFactory factory, const char* argument);

// The caption of the engine's boxes: the application's name, or "Vistrel2".
const char* ApplicationCaption();
// The fatal box, then the process ends; for the places that cannot throw.
[[noreturn]] void FatalExit();
extern const char kFatalExceptionText[];

// Drive the system cursor's counter to exactly -1 (hidden) or 0 (shown).
void HideCursorExact();
void ShowCursorExact();

void GetDisplayCaps(long* colours, long* width, long* height);
