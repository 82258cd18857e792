/*
 * Runs TScene against a recording stage and probe media that write their calls into one shared
 * log. Tests build a scene, drive it, then compare the log, the state word, the lists or the
 * stage's records with exact values, so the order of calls counts as much as their presence.
 * Taking the log empties it, which splits a test into steps. Media built with a scene belong to
 * it, and a test deletes only those it has removed.
 */
#include "engine/core/scene.h"

#include "engine/core/test_graphic.h"
#include "engine/core/test_support.h"

#include <string>
#include <vector>

namespace {

using namespace testsupport;
using Strings = std::vector<std::string>;

// Logs the scene scripts it is bound to.
class ScriptLog : public TScriptable {
public:
    // Writes to the same log as the media, which is what lets a test check scripts and media calls
    // against each other in one sequence. The name is that of the action, not of the trigger.
    long DoAction(TAction action, void*) override {
        MediaLog().push_back(std::string("script ") + action.GetName());
        return 1;
    }
};

// A condition that is met at once, for handing to a scene that must delete it.
struct TIfAlways : TIf {
    long Evaluate() override { return 1; }
};

class SceneTest : public SceneStageTest {
protected:
    // Gives each trigger an action of the same name, so the "play" script shows up as "script
    // play". A trigger missing from this list leaves no trace in the log; "mouse enter" is bound
    // separately where a test needs it.
    void BindScripts(TScene& scene) {
        for (const char* trigger : {"init", "load", "play", "stop", "kill", "idle", "unload", "uninit"})
            scene.AddAction(trigger, &fScripts, trigger);
    }
    // Reads from head to tail, so the first name is the medium furthest back.
    static Strings Names(TList<TMedium*>* list) {
        Strings out;
        TListIteratorForward<TMedium*> it(list);
        while (auto* n = it.Next())
            out.push_back(n->data->GetScriptName());
        return out;
    }
    // Key events use the x place for the character: the tests pass 'A' there.
    static TEvent Event(long type, long x = 0, long y = 0) {
        TEvent e;
        e.Set(type, x, y, 0, 0);
        return e;
    }
    // Copies before clearing, so that the next expectation sees only what happened since. Tests
    // also call it and drop the result to skip steps they don't check.
    Strings TakeLog() {
        Strings log = MediaLog();
        MediaLog().clear();
        return log;
    }

    // As a fixture member it outlives the scenes, which are locals of the test bodies, so a script
    // that runs while a scene is being destroyed still has its target.
    ScriptLog fScripts;
};

// The five media differ in their flags so that each step touches a known subset: only "pre" is
// loaded with the scene, only "auto" is played, and two are shown. The scene is then stopped and
// played again to prove that "init" runs once while loading is repeated.
TEST_F(SceneTest, LifeCycleRunsItsScriptsInOrderAndKeepsItsStateWord) {
    TScene scene;
    BindScripts(scene);
    new ProbeMedium("pre", long(k_Preload), &scene, 1);
    new ProbeMedium("auto", long(k_Autoplay | k_Autoshow), &scene, 2);
    new ProbeMedium("shown", long(k_Autoshow), &scene, 3);
    new ProbeMedium("idler", long(k_WantsIdle), &scene, 4);
    new ProbeMedium("idler2", long(k_WantsIdle), &scene, 5);

    scene.Play();
    EXPECT_EQ(scene.GetState(), kScenePlaying | kSceneLoaded | kSceneInitialised);
    EXPECT_EQ(TakeLog(), (Strings{"script init", "pre load", "script load", "script play", "auto play",
                                  "auto show", "shown show"}));
    // Two media were shown, yet the stage got a single redraw request.
    EXPECT_EQ(fStage.fInvalid.size(), 1u);

    scene.Idle(); // the IDLE list from the front back, then "idle"
    EXPECT_EQ(TakeLog(), (Strings{"idler2 idle", "idler idle", "script idle"}));

    scene.Stop();
    // Stop has already killed and unloaded the media, so the loaded bit is gone, but the playing
    // bit stays up beside the pending one. Code that asks whether a scene is playing gets yes
    // until the next Idle.
    EXPECT_EQ(scene.GetState(), kScenePlaying | kSceneStopPending | kSceneInitialised);
    EXPECT_EQ(TakeLog(), (Strings{"pre kill", "auto kill", "shown kill", "idler kill", "idler2 kill",
                                  "pre unload", "script unload"}));
    // This pass ends the stop instead of doing idle work: the log holds "stop" and no "idle".
    scene.Idle(); // completes the stop
    EXPECT_EQ(scene.GetState(), kSceneInitialised);
    EXPECT_EQ(TakeLog(), Strings{"script stop"});
    scene.Stop(); // not playing: nothing
    scene.Idle();
    EXPECT_TRUE(TakeLog().empty());

    scene.Play(); // already initialised: no "init"
    EXPECT_EQ(TakeLog(),
              (Strings{"pre load", "script load", "script play", "auto play", "auto show", "shown show"}));
    // The refusal must leave everything in place, hence the count of five. Kill is the way out,
    // after which the same call succeeds.
    scene.Uninit();
    EXPECT_EQ(LastDiagnostic(), "TScene: tried to Uninit while playing");
    EXPECT_EQ(scene.GetMediaList()->GetCount(), 5);
    scene.Kill();
    EXPECT_EQ(scene.GetState(), kSceneInitialised);
    // The log ends with the unloading of "pre", one entry that is not checked here, and then
    // "kill". The media are thus gone from memory before the "kill" script runs.
    Strings killed = TakeLog();
    EXPECT_EQ(killed.back(), "script kill");
    EXPECT_EQ(killed[killed.size() - 3], "pre unload");
    scene.Uninit();
    EXPECT_EQ(scene.GetState(), 0u);
    EXPECT_EQ(TakeLog(), Strings{"script uninit"});
    for (auto* list :
         {scene.GetMediaList(), scene.GetIdleList(), scene.GetNotifyList(), scene.GetVisibleList()})
        EXPECT_EQ(list->GetCount(), 0);
}

// The expected words are sums of the kScene bits. Playing 0x1, loaded 0x4 and initialised 0x20
// make 0x25; a stop drops loaded and adds pending 0x2, which makes 0x23. With k_DontDispose the
// loaded bit survives the stop, so the same steps give 0x27.
TEST_F(SceneTest, StateWordTransitions) {
    struct Case {
        const char* name;
        uint32_t flags;
        void (*steps)(TScene&);
        uint32_t state;
    };
    const Case cases[] = {
        {"play", 0, [](TScene& s) { s.Play(); }, 0x25},
        {"stop keeps bit 1 until idle", 0, [](TScene& s) { s.Play(), s.Stop(); }, 0x23},
        {"stop with k_DontDispose stays loaded", k_DontDispose, [](TScene& s) { s.Play(), s.Stop(); }, 0x27},
        {"kill", 0, [](TScene& s) { s.Play(), s.Kill(); }, 0x20},
        {"kill with k_DontDispose", k_DontDispose, [](TScene& s) { s.Play(), s.Kill(); }, 0x24},
        // A kill inside the idle turn of a stop clears bit 1 only; the pending stop stays.
        {"stop then kill", 0, [](TScene& s) { s.Play(), s.Stop(), s.Kill(); }, 0x22},
        {"init and load without play", 0, [](TScene& s) { s.Init(), s.Load(); }, 0x24},
        {"unload", 0, [](TScene& s) { s.Play(), s.Unload(); }, 0x21},
        {"uninit after kill", 0, [](TScene& s) { s.Play(), s.Kill(), s.Uninit(); }, 0x0},
        {"kill of a stopped scene does nothing", 0, [](TScene& s) { s.Play(), s.Stop(), s.Idle(), s.Kill(); },
         0x20},
    };
    for (const Case& c : cases) {
        // A new scene for each row keeps bits from carrying over. It is destroyed at the end of
        // the row in whatever state the steps left, so the destructor also runs on playing,
        // stopping and merely loaded scenes.
        TScene scene(long(c.flags));
        c.steps(scene);
        EXPECT_EQ(scene.GetState(), c.state) << c.name;
    }
}

TEST_F(SceneTest, GuardsReportNestedUnloadAndPlayOnAPlayingSceneOnlyTurnsNotifyOn) {
    TScene scene;
    // The script runs inside Unload, so its action enters Unload on the same scene a second time.
    // Without a guard the two would call each other without end.
    scene.AddAction("unload", &scene, "unload"); // the "unload" script unloads again
    scene.Play();
    scene.Unload();
    EXPECT_EQ(LastDiagnostic(), "TScene: tried to Unload multiple times!");
    // The guard bit has to be down once the outer call is done, or a later, separate Unload would
    // look like a nested one.
    EXPECT_EQ(scene.GetState() & kSceneUnloading, 0u);

    scene.DeactivateNotify();
    // Bound only now, after the first Play, so the log would show any script that the second Play
    // ran again.
    BindScripts(scene);
    scene.Play();
    EXPECT_TRUE(scene.IsNotifyActive());
    EXPECT_TRUE(TakeLog().empty());
}

// Two gates stand before mouse events, the stage's cursor level and the scene's notify switch.
// Each is closed in turn while the other is open, so neither can hide a failure of the other.
TEST_F(SceneTest, MouseEventsNeedTheSwitchAndACursorLevelOfOne) {
    TScene scene;
    auto* g = new ProbeGraphic("g", &scene, TRect(0, 0, 50, 50));
    auto* watcher = new ProbeMedium("watcher", long(k_WantsNotify), &scene, 0);
    g->Show();
    TEvent down = Event(kEventMouseDown, 10, 10);
    fStage.fLevel = 0;
    EXPECT_EQ(scene.HandleEvent(&down), 0);
    EXPECT_TRUE(TakeLog().empty());
    fStage.fLevel = 1;
    scene.DeactivateNotify();
    EXPECT_EQ(scene.HandleEvent(&down), 0);
    EXPECT_TRUE(TakeLog().empty());
    scene.ActivateNotify();
    // Media on the notify list hear of the click before the graphic it hits, and are told which
    // graphic that is. The answer is 1 because a graphic was hit; a watcher alone does not take
    // the event, as the next test shows.
    EXPECT_EQ(scene.HandleEvent(&down), 1);
    EXPECT_EQ(TakeLog(), (Strings{"watcher event 101 hit g", "g event 101 hit g"}));
    EXPECT_EQ(g->fLastKey, fStage.fKey); // the background pixel is the colour key
    (void)watcher;
    TEvent other = Event(kEventPaint, 10, 10);
    EXPECT_EQ(scene.HandleEvent(&other), 0);
    // Until the next idle pass completes a stop, the scene is still playing and takes events.
    scene.Play();
    scene.Stop();
    TakeLog();
    EXPECT_TRUE(scene.GetState() & kScenePlaying);
    EXPECT_EQ(scene.HandleEvent(&down), 1);
    EXPECT_EQ(TakeLog(), (Strings{"watcher event 101 hit g", "g event 101 hit g"}));
}

// TRect takes left, top, width and height, so this scene spans x 100 to 299 and y 100 to 199. The
// rows probe both sides of those edges. Here g is on the notify list and is also the graphic hit,
// yet it logs each click once, not twice. A dash in the log means that no graphic was hit.
TEST_F(SceneTest, PointsOutsideTheBoundsReachOnlyTheNotifyMedia) {
    TScene scene(TRect(100, 100, 200, 100));
    auto* g = new ProbeGraphic("g", &scene, TRect(0, 0, 200, 100), long(k_WantsNotify));
    new ProbeMedium("watcher", long(k_WantsNotify), &scene, 0);
    g->Show();
    struct Case {
        long x, y;
        long taken;
        Strings log;
    };
    const Case cases[] = {
        {99, 150, 0, {"watcher event 101 hit -", "g event 101 hit -"}},
        {100, 100, 1, {"watcher event 101 hit g", "g event 101 hit g"}},
        {299, 199, 1, {"watcher event 101 hit g", "g event 101 hit g"}},
        {300, 150, 0, {"watcher event 101 hit -", "g event 101 hit -"}}, // half-open on the right
        {150, 200, 0, {"watcher event 101 hit -", "g event 101 hit -"}},
    };
    for (const Case& c : cases) {
        TEvent e = Event(kEventMouseDown, c.x, c.y);
        EXPECT_EQ(scene.HandleEvent(&e), c.taken) << c.x << "," << c.y;
        EXPECT_EQ(TakeLog(), c.log) << c.x << "," << c.y;
    }
}

TEST_F(SceneTest, TheFrontGraphicIsHitAndAHoleLetsTheOneBehindThrough) {
    TScene scene(TRect(10, 20, 300, 300));
    auto* back = new ProbeGraphic("back", &scene, TRect(0, 0, 100, 100));
    auto* front = new ProbeGraphic("front", &scene, TRect(50, 50, 100, 100));
    back->Show();
    front->Show();
    // No medium in this test asks for notification, so the last log entry comes from the graphic
    // that took the click.
    auto hitAt = [&](long x, long y) {
        TEvent e = Event(kEventMouseDown, x, y);
        scene.HandleEvent(&e);
        Strings log = TakeLog();
        return log.empty() ? std::string("none") : log.back();
    };
    // Stage (70, 80) is local (60, 60): both graphics cover it.
    EXPECT_EQ(hitAt(70, 80), "front event 101 hit front");
    front->fHole = TRect(0, 0, 20, 20); // local (60, 60) is front's (10, 10)
    EXPECT_EQ(hitAt(70, 80), "back event 101 hit back");
    front->fHole = TRect();
    scene.PromoteToFront(back);
    EXPECT_EQ(hitAt(70, 80), "back event 101 hit back");
    EXPECT_EQ(Names(scene.GetVisibleList()), (Strings{"front", "back"}));
    TakeLog();
    // The scene's origin is added to each graphic's position: front, at (50, 50) in a scene at
    // (10, 20), is drawn at stage (60, 70).
    scene.Draw(nullptr, TRect(0, 0, 640, 480), fStage.fKey);
    // back was loaded when it was stacked; front loads as it is drawn. back is drawn last.
    EXPECT_EQ(TakeLog(),
              (Strings{"front load", "front draw 60,70 src 0,0 100x100", "back draw 10,20 src 0,0 100x100"}));
}

// "quiet" stands between two listeners to show that it is passed over. The log has b before a, so
// keys travel from the front back, and the answer stays 0 although both media received them.
TEST_F(SceneTest, KeyEventsGoToEveryNotifyMediumAndAreNeverTaken) {
    TScene scene;
    new ProbeMedium("a", long(k_WantsNotify), &scene, 0);
    new ProbeMedium("quiet", 0, &scene, 0);
    new ProbeMedium("b", long(k_WantsNotify | k_WantsIdle), &scene, 0);
    fStage.fLevel = 0; // keys do not depend on the cursor
    for (long type : {kEventKeyDown, kEventKeyUp, kEventChar}) {
        TEvent e = Event(type, 'A');
        EXPECT_EQ(scene.HandleEvent(&e), 0);
        std::string t = std::to_string(type);
        EXPECT_EQ(TakeLog(), (Strings{"b event " + t + " hit -", "a event " + t + " hit -"}));
    }
    // The notify switch silences keys as well, unlike the cursor level set to 0 above.
    scene.DeactivateNotify();
    TEvent e = Event(kEventKeyDown, 'A');
    EXPECT_EQ(scene.HandleEvent(&e), 0);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SceneTest, HoverAndMovesChooseTheCursorGraphicAndItsCursor) {
    TScene scene;
    auto* plain = new ProbeGraphic("plain", &scene, TRect(0, 0, 100, 100));
    auto* handy = new ProbeGraphic("handy", &scene, TRect(50, 0, 100, 100));
    auto* odd = new ProbeGraphic("odd", &scene, TRect(300, 0, 10, 10));
    handy->fCursor = "hand";
    odd->fCursor = "no such cursor";
    plain->Show();
    handy->Show();
    odd->Show();

    // plain covers x 0 to 99 and handy x 50 to 149, so at x 60 both are under the cursor and handy
    // wins as the one in front.
    fStage.fCursorAt = TPoint{60, 10};
    EXPECT_EQ(scene.UpdateHover(), 1);
    EXPECT_EQ(gCursorGraphic, handy);
    EXPECT_EQ(fStage.fShown, Strings{"hand"});
    EXPECT_EQ(scene.UpdateHover(), 1); // the same graphic: no new cursor
    EXPECT_EQ(fStage.fShown.size(), 1u);

    TEvent move = Event(kEventMouseMove, 10, 10);
    EXPECT_EQ(scene.HandleEvent(&move), 1);
    EXPECT_EQ(gCursorGraphic, plain);
    EXPECT_EQ(fStage.fShown.back(), "pointer"); // no cursor of its own: the default

    // The cursor graphic changes even though the stage can't show the cursor it names. The count
    // of two is "hand" and "pointer", so the pointer from the last move stays.
    TEvent toOdd = Event(kEventMouseMove, 305, 5);
    scene.HandleEvent(&toOdd);
    EXPECT_EQ(gCursorGraphic, odd);
    EXPECT_EQ(fStage.fShown.size(), 2u); // an unknown name shows nothing

    scene.DoAction("local cursors off", nullptr);
    EXPECT_TRUE(scene.GetFlags() & kSceneLocalCursorsOff);
    // Moving back over handy makes it a new cursor graphic, so a cursor is chosen again. It has
    // "hand" of its own, but with local cursors off the default is shown.
    fStage.fCursorAt = TPoint{60, 10};
    scene.UpdateHover();
    EXPECT_EQ(fStage.fShown.back(), "pointer");
    scene.DoAction("local cursors on", nullptr);
    // handy is still the cursor graphic, and hovering the same one shows nothing new. Clearing the
    // global makes the next call choose again, now with local cursors on.
    gCursorGraphic = nullptr;
    scene.UpdateHover();
    EXPECT_EQ(fStage.fShown.back(), "hand");

    scene.UpdateCursor(plain); // not the cursor graphic: nothing
    EXPECT_EQ(fStage.fShown.back(), "hand");

    fStage.fCursorAt = TPoint{500, 400};
    EXPECT_EQ(scene.UpdateHover(), 0);
    scene.DeactivateNotify();
    EXPECT_EQ(scene.UpdateHover(), 0);

    // Uninit deletes the media and leaves neither global naming one of them.
    gMouseOverGraphic = plain;
    // This scene was never played, so it has to be initialised before Uninit has anything to undo.
    scene.Init();
    scene.Uninit();
    EXPECT_EQ(gMouseOverGraphic, nullptr);
    EXPECT_EQ(gCursorGraphic, nullptr);
}

// No mouse event is sent here. Play alone has to run the script of the graphic already recorded
// under the mouse and to pick the cursor from where the stage says the cursor is.
TEST_F(SceneTest, PlayEntersTheMouseOverGraphicAndUpdatesHover) {
    TScene scene;
    auto* g = new ProbeGraphic("g", &scene, TRect(0, 0, 10, 10));
    g->fCursor = "grab";
    g->Show();
    g->AddAction("mouse enter", &fScripts, "mouse enter");
    gMouseOverGraphic = g;
    fStage.fCursorAt = TPoint{5, 5};
    scene.Play();
    EXPECT_EQ(TakeLog().back(), "script mouse enter");
    EXPECT_EQ(gCursorGraphic, g);
    EXPECT_EQ(fStage.fShown, Strings{"grab"});
}

// Each row starts from a, b, c, d, back to front. The hidden c is what separates the two lists:
// demoting d past it gives a, b, d, c in the media list while VISIBLE stays a, b, d. Promoting a
// past b changes both.
TEST_F(SceneTest, StackingKeepsVisibleInMediaOrder) {
    struct Case {
        const char* name;
        // Every operation gets all four media, so that one function pointer type fits all rows; a
        // lambda leaves the ones it doesn't use unnamed.
        void (*op)(TScene&, TMedium* a, TMedium* b, TMedium* c, TMedium* d);
        Strings media, visible;
    };
    // a, b and d are shown graphics, c a hidden one.
    const Case cases[] = {
        {"promote",
         [](TScene& s, TMedium* a, TMedium*, TMedium*, TMedium*) { s.Promote(a); },
         {"b", "a", "c", "d"},
         {"b", "a", "d"}},
        {"promote the front one",
         [](TScene& s, TMedium*, TMedium*, TMedium*, TMedium* d) { s.Promote(d); },
         {"a", "b", "c", "d"},
         {"a", "b", "d"}},
        {"demote",
         [](TScene& s, TMedium*, TMedium*, TMedium*, TMedium* d) { s.Demote(d); },
         {"a", "b", "d", "c"},
         {"a", "b", "d"}},
        {"promote to front",
         [](TScene& s, TMedium* a, TMedium*, TMedium*, TMedium*) { s.PromoteToFront(a); },
         {"b", "c", "d", "a"},
         {"b", "d", "a"}},
        {"demote to back",
         [](TScene& s, TMedium*, TMedium*, TMedium*, TMedium* d) { s.DemoteToBack(d); },
         {"d", "a", "b", "c"},
         {"d", "a", "b"}},
        {"promote above",
         [](TScene& s, TMedium* a, TMedium*, TMedium* c, TMedium*) { s.PromoteAbove(a, c); },
         {"b", "c", "a", "d"},
         {"b", "a", "d"}},
        {"demote below",
         [](TScene& s, TMedium*, TMedium* b, TMedium*, TMedium* d) { s.DemoteBelow(d, b); },
         {"a", "d", "b", "c"},
         {"a", "d", "b"}},
        {"promote above nothing is promote",
         [](TScene& s, TMedium*, TMedium* b, TMedium*, TMedium*) { s.PromoteAbove(b, nullptr); },
         {"a", "c", "b", "d"},
         {"a", "b", "d"}},
        {"a hidden one moves in the media list only",
         [](TScene& s, TMedium*, TMedium*, TMedium* c, TMedium*) { s.DemoteToBack(c); },
         {"c", "a", "b", "d"},
         {"a", "b", "d"}},
        {"null does nothing",
         [](TScene& s, TMedium*, TMedium*, TMedium*, TMedium*) { s.Promote(nullptr); },
         {"a", "b", "c", "d"},
         {"a", "b", "d"}},
        {"showing c files it in order",
         [](TScene&, TMedium*, TMedium*, TMedium* c, TMedium*) { static_cast<RectGraphic*>(c)->Show(); },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d"}},
        {"promote by action",
         [](TScene& s, TMedium* a, TMedium*, TMedium*, TMedium*) {
             // The parameter is the address of a word that holds the medium's address, not the
             // medium's address itself. The word must live until DoAction returns.
             uintptr_t word = reinterpret_cast<uintptr_t>(a);
             s.DoAction("promotetofront", &word);
         },
         {"b", "c", "d", "a"},
         {"b", "d", "a"}},
    };
    for (const Case& c : cases) {
        TScene scene;
        ProbeGraphic* g[4];
        const char* names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i)
            g[i] = new ProbeGraphic(names[i], &scene, TRect(i * 10, 0, 10, 10));
        // c is left out on purpose. It is in the media list from its construction but enters
        // VISIBLE only if a row shows it.
        g[0]->Show(), g[1]->Show(), g[3]->Show();
        c.op(scene, g[0], g[1], g[2], g[3]);
        EXPECT_EQ(Names(scene.GetMediaList()), c.media) << c.name;
        EXPECT_EQ(Names(scene.GetVisibleList()), c.visible) << c.name;
    }
}

TEST_F(SceneTest, StackingAShownGraphicLoadsAndInvalidatesIt) {
    TScene scene(TRect(5, 5, 100, 100));
    auto* a = new ProbeGraphic("a", &scene, TRect(1, 2, 3, 4));
    new ProbeGraphic("b", &scene, TRect(0, 0, 10, 10));
    a->Show();
    // Only the medium that is moved gets loaded; b, which it passes, does not appear in the log.
    scene.Promote(a);
    EXPECT_EQ(TakeLog(), Strings{"a load"});
    // The single redraw is a's own rectangle, with (1, 2) shifted by the scene's origin (5, 5) and
    // the size kept.
    ASSERT_EQ(fStage.fInvalid.size(), 1u);
    EXPECT_EQ(fStage.fInvalid[0], TRect(6, 7, 3, 4)); // in stage coordinates
    scene.Promote(a);                                 // loaded now
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SceneTest, DrawClipsToTheAreaAndTheSceneAndLoadsWhatItDraws) {
    TScene scene(TRect(100, 100, 50, 50));
    auto* g = new ProbeGraphic("g", &scene, TRect(-10, 20, 40, 40));
    auto* off = new ProbeGraphic("off", &scene, TRect(60, 0, 10, 10)); // outside the scene's bounds
    g->Show();
    off->Show();
    // Clipping g to the scene leaves x 100 to 130 and y 120 to 150, which is 30 by 30. Its left
    // edge is at 90, so the copy starts 10 pixels into the graphic. off is loaded although nothing
    // of it remains to draw.
    scene.Draw(nullptr, TRect(0, 0, 640, 480), fStage.fKey);
    // g covers stage (90..130, 120..160); the scene (100..150, 100..150).
    EXPECT_EQ(TakeLog(), (Strings{"g load", "g draw 100,120 src 10,0 30x30", "off load"}));
    // g's corner is at stage (90, 120), so an area at (110, 125) starts at (20, 5) inside it. No
    // load is logged, since both graphics were loaded by the first pass.
    scene.Draw(nullptr, TRect(110, 125, 5, 5), fStage.fKey);
    EXPECT_EQ(TakeLog(), Strings{"g draw 110,125 src 20,5 5x5"});
    scene.Invalidate(TRect(1, 2, 3, 4));
    EXPECT_EQ(fStage.fInvalid.back(), TRect(101, 102, 3, 4));
}

TEST_F(SceneTest, MembershipIsReportedWhenDoubledAndRemovalLeavesEveryList) {
    TScene scene;
    // Its flags put it in the idle and notify lists at construction, so each call below that adds
    // it is already the second one.
    auto* named =
        new ProbeMedium("named", "Sounds\\click.wav", long(k_WantsIdle | k_WantsNotify), &scene, 7L);
    auto* plain = new ProbeMedium("plain", 0L, &scene, 8L);
    auto* g = new ProbeGraphic("g", &scene, TRect(0, 0, 5, 5));
    g->Show();
    const struct {
        void (*op)(TScene&, TMedium*);
        TMedium* medium;
        const char* message;
    } cases[] = {
        {[](TScene& s, TMedium* m) { s.AddMedia(m); }, named, "Sounds\\click.wav added to media list twice."},
        {[](TScene& s, TMedium* m) { s.AddMedia(m); }, plain, "-no filename- added to media list twice."},
        {[](TScene& s, TMedium* m) { s.SetIdleMember(m, true); }, named,
         "Sounds\\click.wav added to media IDLE list twice."},
        {[](TScene& s, TMedium* m) { s.SetNotifyMember(m, true); }, named,
         "Sounds\\click.wav added to media NOTIFY list twice."},
        {[](TScene& s, TMedium* m) { s.SetVisibleMember(m, true); }, g,
         "-no filename- added to media VISIBLE list twice."},
    };
    for (const auto& c : cases) {
        c.op(scene, c.medium);
        EXPECT_EQ(LastDiagnostic(), c.message);
    }
    // A doubled add is reported and then dropped: each medium is still listed once, in its first
    // place.
    EXPECT_EQ(Names(scene.GetMediaList()), (Strings{"named", "plain", "g"}));
    EXPECT_EQ(scene.FindMediaByTag(8), plain);
    EXPECT_EQ(scene.FindMediaByTag(99), nullptr);

    // A medium that is not a graphic never stands in VISIBLE.
    plain->TBase::AssignFlags(k_Graphical);
    plain->TBase::SetState(kMediumVisible);
    // plain now carries the graphical flag and the visible bit, set through TBase so that no
    // override runs. Only its type tells it apart from a graphic, and that has to be enough to
    // keep it out.
    scene.SetVisibleMember(plain, true);
    EXPECT_EQ(Names(scene.GetVisibleList()), Strings{"g"});

    scene.RemoveMedia(named);
    scene.RemoveMedia(g);
    EXPECT_EQ(Names(scene.GetMediaList()), Strings{"plain"});
    EXPECT_EQ(scene.GetIdleList()->GetCount() + scene.GetNotifyList()->GetCount(), 0);
    EXPECT_EQ(scene.GetVisibleList()->GetCount(), 0);
    EXPECT_EQ(named->GetScene(), &scene); // the owner field is left alone
    // Once removed, these two are the test's to delete, and RemoveMedia left their owner set.
    // Clearing it first lets them be destroyed without a scene; plain still goes with the scene.
    named->SetScene(nullptr);
    g->SetScene(nullptr);
    delete named;
    delete g;
}

TEST_F(SceneTest, KeywordsDriveTheSceneAndTheRestIsReported) {
    TScene scene;
    struct Case {
        const char* keyword;
        uint32_t state;
        bool notify;
    };
    // One scene runs through all rows, so each expected word depends on the rows before it and
    // their order matters. For example "stop" leaves 0x23, and only the "idle" that follows brings
    // it to 0x20.
    const Case cases[] = {
        {"play", 0x25, true},           {"deactivatenotify", 0x25, false},
        {"activatenotify", 0x25, true}, {"stop", 0x23, true},
        {"idle", 0x20, true},           {"load", 0x24, true},
        {"unload", 0x20, true},         {"uninit", 0x0, true},
        {"init", 0x20, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene.DoAction(c.keyword, nullptr), 1) << c.keyword;
        EXPECT_EQ(scene.GetState(), c.state) << c.keyword;
        EXPECT_EQ(scene.IsNotifyActive(), c.notify) << c.keyword;
    }
    // Keywords are case-sensitive: "Play" is not "play". An unknown one answers 0 and is reported.
    EXPECT_EQ(scene.DoAction("Play", nullptr), 0);
    EXPECT_EQ(LastDiagnostic(), "Unhandled Action Play");
    EXPECT_EQ(scene.DoAction("promote", nullptr), 1); // no medium: nothing to move
    TScene* found = &scene;
    EXPECT_FALSE(scene.FindNamedScene(found));
}

TEST_F(SceneTest, AGraphicsListIsBackToFrontAndHitTestsInSceneCoordinates) {
    TScene scene(TRect(100, 0, 200, 200));
    auto* a = new ProbeGraphic("a", &scene, TRect(0, 0, 50, 50));
    auto* b = new ProbeGraphic("b", &scene, TRect(10, 10, 50, 50));
    a->Show();
    b->Show();
    // Stage (120, 20) is the scene's (20, 20); a panel away from the origin hovers what is drawn there.
    TList<TMedium*>* hits = scene.GetGraphicsAt(120, 20);
    EXPECT_EQ(Names(hits), (Strings{"a", "b"}));
    delete hits;
    // As a stage point, (20, 20) is (-80, 20) in the scene, left of both graphics. With no hit the
    // list is empty rather than null, and the caller still has to delete it.
    hits = scene.GetGraphicsAt(20, 20);
    EXPECT_EQ(hits->GetCount(), 0);
    delete hits;
}

TEST_F(SceneTest, DeletingASceneDeletesItsMediaEvenWhenNeverInitialised) {
    // Taken before the scene exists and compared after the inner block has destroyed it, so a
    // medium or condition left behind would show as a difference.
    unsigned long before = GetMemoryInUse();
    {
        // It is never initialised, so the destructor has no Uninit to rely on and must still
        // delete what the scene owns.
        TScene scene;
        new ProbeMedium("m", long(k_WantsIdle), &scene, 0);
        auto* g = new ProbeGraphic("g", &scene, TRect(0, 0, 5, 5));
        g->Show();
        gCursorGraphic = g;
        scene.AddCondition(new TIfAlways);
    }
    EXPECT_EQ(gCursorGraphic, nullptr);
    EXPECT_EQ(GetMemoryInUse(), before);
}

} // namespace
