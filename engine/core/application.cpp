/*
 * Runs the program from start to end: RunApplication makes the application object, hands it the
 * argument, calls Run and deletes it, or shows a fatal box if an exception gets out. Run goes
 * through the program's hooks and the engine's start-up steps, then pumps messages and idles until
 * a quit message arrives, and finally tears things down. Input events go to the playing scenes
 * from front to back through the scene list, which is kept by falling depth. The stage and event
 * handler are held both in members and in globals, and the two must be set and cleared together.
 * The allocator's purge handler also comes back here to free scenes and media.
 */
#include "engine/core/application.h"

#include "engine/core/debug.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/event.h"
#include "engine/core/event_handler.h"
#include "engine/core/file.h"
#include "engine/core/flags.h"
#include "engine/core/media_path.h"
#include "engine/core/medium.h"
#include "engine/core/scene.h"
#include "engine/core/standin_hooks.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "host/dialogs.h"
#include "host/input.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/window.h"

#include <cstdio>
#include <cstring>

// Set by RunApplication once the factory has returned, so it is still null while the first
// application's constructor runs; code reading it has to allow for that.
TApplication* gApplication = nullptr;
uintptr_t gInstance = 0;

const char kFatalExceptionText[] = "       *** Sorry, a fatal exception occured. ***       ";

namespace {

// Longer arguments are refused rather than cut: a cut path names another file.
constexpr size_t kMaxArgument = 1024;
constexpr unsigned kMaxDropPath = 1024;
constexpr unsigned kFatalBoxFlags = host::kMB_ICONHAND | host::kMB_SYSTEMMODAL;

// The purge handler is a plain function, so it finds the object through the global. An answer of 0
// tells the allocator that there is nothing more to free.
long PurgeThroughApplication(long level) {
    return gApplication ? gApplication->PurgeMemory(level) : 0;
}

char* CopyToHeap(const std::string& text) {
    auto* copy = static_cast<char*>(AllocateMemory((unsigned long)text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Takes both values by reference and resets them, so a second call finds a null array and skips
// the loop.
void FreeArguments(char**& args, long& count) {
    for (long i = 0; args && i < count; ++i)
        FreeMemory(args[i]);
    FreeMemory(args);
    args = nullptr;
    count = 0;
}

void FatalBox(const char* text) {
    // The palette taken over by CreateCoreObjects is given back before the box appears.
    RestoreSystemPalette();
    host::MessageBox(text, ApplicationCaption(), kFatalBoxFlags);
}

// Around a modal box or dialog the stage's drawn cursor gives way to the system's.
void HideStageCursor() {
    // The hooks are installed in the constructor, long before CreateCoreObjects makes a stage, so
    // a box may open while there is none.
    if (gStage)
        gStage->HideCursor();
}
void ShowStageCursor() {
    if (gStage)
        gStage->ShowCursor();
}
void BeforeFileBox() {
    HideStageCursor();
    ShowCursorExact();
}
// Undoes BeforeFileBox in reverse order: the system cursor goes first, then the stage's returns,
// so the two are not shown together.
void AfterFileBox() {
    HideCursorExact();
    ShowStageCursor();
}

} // namespace

// The first filter that consumes the message ends the walk and later ones never see it. An empty
// list consumes nothing.
bool TMessageFilterList::Filter(host::Message* message) {
    TListIteratorForward<TMessageFilter*> it(&fFilters);
    while (auto* node = it.Next())
        if (node->data->Filter(message))
            return true;
    return false;
}

TApplication::TApplication(const char* name) {
    fFilters = new TMessageFilterList;
    fProgramFolder = host::ProgramFolder();
    SetBasePath(fProgramFolder.c_str());
    SetFileBoxHooks(BeforeFileBox, AfterFileBox);
    SetDialogStageCursorHooks(HideStageCursor, ShowStageCursor);
    // Names are cut to 79 characters plus the terminator.
    std::snprintf(fName, sizeof fName, "%s", name ? name : "Vistrel2 Application");
    SetPurgeHandler(PurgeThroughApplication);
}

TApplication::~TApplication() {
    delete fFilters;
    FreeArguments(fArgs, fArgCount);
}

void TApplication::SetArguments(const char* argument) {
    // The old argument goes first, so each early return below leaves a count of 0 and not a stale
    // path.
    FreeArguments(fArgs, fArgCount);
    if (!argument)
        return;
    std::string text;
    for (const char* p = argument; *p; ++p)
        if (*p != '"')
            text += *p;
    if (text.empty())
        return;
    text = host::AbsolutePath(text);
    // The length is checked after the path was made absolute, so the folder counts too: a short
    // relative name can be refused when the starting folder is deep.
    if (text.size() > kMaxArgument) {
        DebugPrintf("argument longer than %lu bytes ignored", (unsigned long)kMaxArgument);
        return;
    }
    fArgs = static_cast<char**>(AllocateMemory(sizeof(char*)));
    if (!fArgs)
        return;
    fArgs[0] = CopyToHeap(text);
    // If the copy fails, the one-entry array stays allocated with a count of 0; GetArg then
    // answers null and the next FreeArguments releases the array.
    fArgCount = fArgs[0] ? 1 : 0;
}

const char* TApplication::GetArg(long i) const {
    if (!fArgs || i < 0 || i >= fArgCount)
        return nullptr;
    return fArgs[i];
}

// The hooks run in a fixed order, and a 0 from one of them ends the run at once, without the loop
// or Shutdown. After a failed PostInit the stage and scenes therefore still exist, and a caller
// who wants them gone calls Shutdown itself.
void TApplication::Run() {
    if (!CheckConfig()) {
        DebugPrintf("CheckConfig failed.");
        DebugPause();
        return;
    }
    if (!PreInit()) {
        DebugPrintf("PreInit failed.");
        DebugPause();
        return;
    }
    if (!InitEngine()) {
        // Without the stage, the event handler or the scene list nothing can run; what was made goes.
        Shutdown();
        return;
    }
    if (!PostInit()) {
        DebugPrintf("PostInit failed.");
        DebugPause();
        return;
    }
    MainLoop();
    Shutdown();
}

// The order matters: InitDisplay and InitSound use the stage's window, and CreateScenes needs the
// scene list, because AddScene silently ignores a scene while there is no list.
bool TApplication::InitEngine() {
    InitSystem();
    if (!CreateCoreObjects())
        return false;
    InitDisplay();
    InitSound();
    CreateScenes();
    return true;
}

void TApplication::InitSystem() {
    // The priority is read here once, so SetHighPriority has an effect only before Run. Failing to
    // raise it is merely noted.
    if (fHighPriority && !host::RaisePriority())
        DebugPrintf("could not raise the process priority");
    if (!host::StartComponent(host::Component::kCom))
        host::MessageBox("Fail to Initialize OLE", fName, host::kMB_OK);
    // From here on relative paths start at the program folder. The command-line argument is not
    // affected, since RunApplication had it made absolute before calling Run.
    host::SetCurrentFolder(fProgramFolder);
}

bool TApplication::CreateCoreObjects() {
    TakeOverSystemPalette();
    fStage = NewStage(fName, 0);
    // The global is set right after the member, since the cursor hooks and other code reach the
    // stage through it.
    gStage = fStage;
    if (!fStage) {
        DebugMessage(-1, -1, "Could not create stage");
        return false;
    }
    fEventHandler = new TEventHandler(this);
    gEventHandler = fEventHandler;
    if (!fEventHandler) {
        DebugMessage(-1, -1, "Could not create event handler");
        return false;
    }
    fSceneList = new TList<TScene*>;
    if (!fSceneList) {
        DebugMessage(-1, -1, "Could not create scene list");
        return false;
    }
    return true;
}

host::Window* TApplication::StageWindow() const {
    return fStage && fStage->GetWindow() ? fStage->GetWindow()->GetHandle() : nullptr;
}

void TApplication::InitDisplay() {
    // The stage draws its own cursor, so the system's is hidden before the display is set up.
    HideCursorExact();
    fStage->CreateDirectDraw(fStage->GetWindow());
    if (!gUseDirectDraw && gSwitchDisplayMode) {
        TDDBuffer modeSwitch;
        modeSwitch.CreateDirectDraw(fStage->GetWindow());
    }
    QuickTimeStartup();
    host::DragAcceptFiles(StageWindow(), true);
    DetectScreen565();
}

void TApplication::InitSound() {
    InitDirectSound(StageWindow());
}

void TApplication::MainLoop() {
    if (fStage)
        fStage->ShowWindow();
    if (fSceneList) {
        // Autoplay scenes start in list order, the deepest first.
        TListIteratorForward<TScene*> it(fSceneList);
        while (auto* node = it.Next())
            if (node->data->GetFlags() & k_Autoplay)
                node->data->Play();
    }
    host::Message message;
    // What queued up during start-up is handled first; a quit among it ends the run.
    while (!fQuit && host::PeekMessage(message, false)) {
        // These early messages bypass the filters and no idle pass runs between them. A result of
        // 0 is the quit message and ends the run; a negative one only leaves this loop, and the
        // main loop below takes over.
        int got = host::GetMessage(message);
        if (got == 0)
            fQuit = true;
        if (got <= 0)
            break;
        host::TranslateMessage(message);
        host::DispatchMessage(message);
    }
    while (!fQuit) {
        // The peek leaves the message queued, so the retrieval that follows does not wait. At most
        // one message is handled per pass, which keeps a flood of input from starving the idle
        // pass.
        if (host::PeekMessage(message, false)) {
            int got = host::GetMessage(message);
            if (got == 0) {
                fQuit = true;
            } else if (got > 0 && !fFilters->Filter(&message)) {
                host::TranslateMessage(message);
                host::DispatchMessage(message);
            }
        }
        // After an accepted close the stage's window is gone, so idling stops, but the loop keeps
        // pumping until the quit message arrives.
        if (!(GetFlags() & kApplicationClosing))
            Idle();
    }
}

void TApplication::Idle() {
    // The mouse is read before the frame is composed, so the drawn cursor shows where it is now.
    if (fEventHandler)
        fEventHandler->PollMouse();
    if (fStage)
        fStage->Refresh();
    if (fSceneList) {
        // Scenes idle after the refresh, so what they change here is composed on a later pass.
        TListIteratorForward<TScene*> it(fSceneList);
        while (auto* node = it.Next())
            if (node->data->GetState() & kScenePlaying)
                node->data->Idle();
    }
}

long TApplication::OfferToScenes(TEvent* event) {
    if (!fSceneList)
        return 0;
    // Walking backwards asks the front scene first. With depths 5, 2 and 0 in the list, the scene
    // at 0 is asked before the one at 2, and the first playing scene that takes the event keeps it
    // from those behind.
    TListIteratorBackward<TScene*> it(fSceneList);
    while (auto* node = it.Next())
        if ((node->data->GetState() & kScenePlaying) && node->data->HandleEvent(event))
            return 1;
    return 0;
}

void TApplication::ForwardToStage(TEvent* event) {
    if (!fStage)
        return;
    // The stage gets a copy under a type of its own, with the point, time and modifiers kept; the
    // caller's event is left unchanged.
    TEvent forwarded;
    forwarded.Set(kEventCloseForwarded, event->GetX(), event->GetY(), event->GetTime(),
                  event->GetModifiers());
    fStage->HandleWindowEvent(&forwarded);
}

long TApplication::HandleEvent(TEvent* event) {
    if (!event)
        return 0;
    switch (event->GetType()) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
    case kEventUser1:
    case kEventUser2:
        return OfferToScenes(event);
    case kEventCloseRequest:
        // A refusal answers 0 before anything has changed, so the program simply carries on.
        if (!CanClose(0))
            return 0;
        // The flag is raised before the window is destroyed, so whatever the destruction sets off
        // already sees the application closing.
        SetFlags(kApplicationClosing);
        if (fStage)
            fStage->DestroyWindow();
        ForwardToStage(event);
        return 1;
    case kEventWindowDestroyed:
        ForwardToStage(event);
        return 1;
    case kEventFilesDropped:
        // The drop handle travels in the event's x field and is turned back into an unsigned word
        // here.
        HandleDrop(uintptr_t(event->GetX()));
        return 1;
    default:
        return 0;
    }
}

// Scenes get one begin event, one event per usable path and one end event. An empty drop sends
// none of them, and a drop whose paths are all too long still sends begin and end. The handle is
// released in each of these cases.
void TApplication::HandleDrop(uintptr_t drop) {
    unsigned count = host::DragQueryFileCount(drop);
    if (count > 0) {
        int32_t x = 0, y = 0;
        host::DragQueryPoint(drop, x, y);
        BeginDrop(x, y);
        // Room for 1024 characters and the terminator.
        char path[kMaxDropPath + 1];
        for (unsigned i = 0; i < count; ++i) {
            // A longer path would reach the scenes cut, naming another file.
            if (host::DragQueryFile(drop, i, path, sizeof path) > kMaxDropPath) {
                DebugPrintf("dropped file name longer than %u bytes ignored", kMaxDropPath);
                continue;
            }
            DropFile(path);
        }
        EndDrop();
    }
    host::DragFinish(drop);
}

// The drop point is offered to overriding programs, but this version does not pass it on: the
// scenes' begin event carries 0, 0.
void TApplication::BeginDrop(long, long) {
    TEvent event;
    event.Set(kEventDropBegin, 0, 0, 0, 0);
    OfferToScenes(&event);
}

void TApplication::DropFile(const char* path) {
    TEvent event;
    // The event carries the bare pointer. The caller's buffer is refilled for the next file, so a
    // scene that wants to keep the path must copy it while handling the event.
    event.Set(kEventDropFile, intptr_t(path), 0, 0, 0);
    OfferToScenes(&event);
}

void TApplication::EndDrop() {
    TEvent event;
    event.Set(kEventDropEnd, 0, 0, 0, 0);
    OfferToScenes(&event);
}

long TApplication::DoAction(TAction action, void* params) {
    if (action.Is("quit")) {
        if (host::Window* window = StageWindow())
            host::SendMessage(window, host::kWM_CLOSE, 0, 0);
        return 1;
    }
    return TScriptable::DoAction(action, params);
}

void TApplication::AddScene(TScene* scene) {
    if (!scene || !fSceneList)
        return;
    auto* node = fSceneList->NewNode(scene);
    TListIteratorForward<TScene*> it(fSceneList);
    while (auto* at = it.Next()) {
        // Goes in before the first scene of smaller depth, so equal depths keep the order they
        // were added in. Adding depth 2 to 5, 0, 0 gives 5, 2, 0, 0; a new scene of depth 0 goes
        // to the tail, in front of the others.
        if (at->data->GetDepth() < scene->GetDepth()) {
            fSceneList->insert(node, at->prev);
            return;
        }
    }
    fSceneList->addTail(node);
}

void TApplication::RemoveScene(TScene* scene) {
    if (scene && fSceneList)
        fSceneList->Remove(scene);
}

// Frees one step per call and answers 1, or 0 when nothing more can be freed; the allocator calls
// again as long as it needs memory. The order runs from cheap to costly: unload an idle scene,
// uninitialise one, then from level 1 on override k_DontUnload, and last take unused media from
// playing scenes.
long TApplication::PurgeMemory(long level) {
    if (!fSceneList)
        return 0;
    // An allocation made while a scene is being unloaded or uninitialised can lead back here;
    // skipping such scenes keeps the purge from entering them again.
    constexpr uint32_t kGuards = kSceneUninitialising | kSceneUnloading;
    // A step counts only when it really cleared its bit; otherwise the next candidate is tried,
    // so the allocator's loop always ends.
    auto pass = [&](auto matches, auto act, uint32_t bit) -> bool {
        TListIteratorForward<TScene*> it(fSceneList);
        while (auto* node = it.Next()) {
            TScene* scene = node->data;
            if (!matches(scene->GetState(), scene->GetFlags()))
                continue;
            act(scene);
            // The state is read again after the step, because a scene may decline to give anything
            // up.
            if (!(scene->GetState() & bit))
                return true;
        }
        return false;
    };
    auto unload = [](TScene* s) { s->Unload(); };
    auto uninit = [](TScene* s) { s->Uninit(); };
    if (pass(
            [&](uint32_t st, uint32_t fl) {
                return !(st & kScenePlaying) && (st & kSceneLoaded) && !(fl & k_DontUnload) &&
                       !(st & kGuards);
            },
            unload, kSceneLoaded))
        return 1;
    if (pass(
            [&](uint32_t st, uint32_t fl) {
                return !(st & kScenePlaying) && (st & kSceneInitialised) && !(fl & k_DontUninit) &&
                       !(st & kGuards);
            },
            uninit, kSceneInitialised))
        return 1;
    // Level 0 respects k_DontUnload. Higher levels override it below, yet k_DontUninit is
    // respected at every level.
    if (level == 0)
        return 0;
    if (pass([&](uint32_t st,
                 uint32_t) { return !(st & kScenePlaying) && (st & kSceneLoaded) && !(st & kGuards); },
             unload, kSceneLoaded))
        return 1;
    TListIteratorForward<TScene*> it(fSceneList);
    while (auto* node = it.Next()) {
        TScene* scene = node->data;
        // Playing scenes stay whole; they are searched just for media that are loaded but neither
        // playing nor visible.
        if (!(scene->GetState() & kScenePlaying) || !scene->GetMediaList())
            continue;
        bool freed = false;
        TListIteratorForward<TMedium*> media(scene->GetMediaList());
        while (auto* m = media.Next()) {
            uint32_t st = m->data->GetState();
            if ((st & kMediumLoaded) && !(st & (kMediumPlaying | kMediumVisible))) {
                m->data->Unload();
                // One success is enough, but the walk goes on through the scene's other media
                // before answering, so one call may unload several.
                freed = freed || !(m->data->GetState() & kMediumLoaded);
            }
        }
        if (freed)
            return 1;
    }
    return 0;
}

// Brings each scene down in stages, reading its state anew before each one since the stage before
// may have changed it. Deleting a scene takes it out of this same list, so the walk depends on an
// iterator that survives losing the node it has just returned.
void TApplication::DeleteAllScenes() {
    if (!fSceneList)
        return;
    TListIteratorForward<TScene*> it(fSceneList);
    while (auto* node = it.Next()) {
        TScene* scene = node->data;
        if (scene->GetState() & kScenePlaying)
            scene->Kill();
        if (scene->GetState() & kSceneInitialised)
            scene->Uninit();
        delete scene;
    }
}

// Scenes go first, while the stage and event handler they may use still exist; display, sound and
// COM follow once their users are gone. Run also comes here after a failed InitEngine, so each
// step has to cope with objects that were never made.
void TApplication::Shutdown() {
    PreShutdown();
    DeleteAllScenes();
    DeleteCoreObjects();
    ReleaseDisplay();
    ReleaseSound();
    host::StopComponent(host::Component::kCom);
    Exit();
}

void TApplication::DeleteCoreObjects() {
    RestoreSystemPalette();
    delete fEventHandler;
    // Members and globals are cleared along with each deletion. Later calls to AddScene,
    // RemoveScene and PurgeMemory find a null list and do nothing.
    fEventHandler = nullptr;
    gEventHandler = nullptr;
    delete fStage;
    fStage = nullptr;
    gStage = nullptr;
    delete fSceneList;
    fSceneList = nullptr;
}

void TApplication::ReleaseDisplay() {
    QuickTimeShutdown();
    TDDBuffer display;
    display.ReleaseDirectDraw();
}

void TApplication::ReleaseSound() {
    ReleaseGlobalDirectSound();
}

// The fallback serves boxes shown before the application exists or when its name is empty.
const char* ApplicationCaption() {
    return gApplication && gApplication->GetName()[0] ? gApplication->GetName() : "Vistrel2";
}

void FatalExit() {
    FatalBox(kFatalExceptionText);
    ShowCursorExact();
    host::ExitProcess(1);
}

namespace {

// A failure while saving must not hide the one being reported.
void SaveForFatal() {
    if (!gApplication)
        return;
    try {
        gApplication->SaveBeforeFatal();
    } catch (...) {
    }
}

} // namespace

int RunApplication(TApplicationFactory factory, const char* argument) {
    try {
        gApplication = factory ? factory() : nullptr;
        // The null pointer is thrown merely to reach the catch-all below, which shows the general
        // fatal text and makes the result 1.
        if (!gApplication)
            throw static_cast<TApplication*>(nullptr);
        gApplication->SetArguments(argument);
        gApplication->Run();
        // The global is cleared after the deletion, so code running in the destructors can still
        // reach the application through it.
        delete gApplication;
        gApplication = nullptr;
        return 0;
    } catch (const VLException& e) {
        // Saving comes before the box, which waits for the user and could be the last thing the
        // process does.
        SaveForFatal();
        FatalBox(e.GetMessage().c_str());
    } catch (...) {
        SaveForFatal();
        FatalBox(kFatalExceptionText);
    }
    // The application object is left alone: nothing it would write at deletion is written.
    return 1;
}

// Each ShowCursor call moves the counter by one, and it may start on either side of the goal. From
// 2 the first loop makes three calls, from -3 the second makes two; both end at -1.
void HideCursorExact() {
    while (host::GetCursorDisplayCount() > -1)
        host::ShowCursor(false);
    while (host::GetCursorDisplayCount() < -1)
        host::ShowCursor(true);
}

// Stops at exactly 0 and not just at some shown count, so that one later hide is enough.
void ShowCursorExact() {
    while (host::GetCursorDisplayCount() < 0)
        host::ShowCursor(true);
    while (host::GetCursorDisplayCount() > 0)
        host::ShowCursor(false);
}

void GetDisplayCaps(long* colours, long* width, long* height) {
    // The colours of the screen's mode: 256 on an 8-bit palette screen.
    if (colours) {
        // The measured width and height are not used; the fixed screen size is reported below. The
        // bit count is capped at 24, so 8 bits give 256 colours, 16 give 65536, and both 24 and 32
        // give 16777216.
        int32_t w = 0, h = 0;
        host::PixelFormat format;
        host::GetScreenMode(w, h, format);
        *colours = 1L << (format.bitCount < 24 ? format.bitCount : 24);
    }
    if (width)
        *width = host::kScreenWidth;
    if (height)
        *height = host::kScreenHeight;
}
