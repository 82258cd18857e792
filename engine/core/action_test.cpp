/*
 * Drives the action and script code through a recording scriptable whose log shows which bindings
 * ran, in what order and with which parameter word. A typical test binds targets to an owner's
 * script name, runs that script on the owner and compares the log with the expected entries. Other
 * tests read the shared counters for names, live actions and memory, or the last diagnostic line,
 * so they compare against values taken beforehand. The log belongs to the fixture and has to
 * outlive the recorders writing to it.
 */
#include "engine/core/action.h"

#include "engine/core/test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using Strings = std::vector<std::string>;

// Records every action it is sent (with the parameter word) and handles the ones it is told to.
class Recorder : public TScriptable {
public:
    explicit Recorder(Strings* log, const char* name = "rec") : TScriptable(name), fLog(log) {}
    long DoAction(TAction action, void* params) override {
        // With parameters the entry reads like "a:handled=7", without them just "a:handled". The
        // pointer must lead to a whole uintptr_t, because the word is read through it.
        std::string entry = std::string(GetScriptName()) + ":" + action.GetName();
        if (params)
            entry += "=" + std::to_string(*static_cast<uintptr_t*>(params));
        fLog->push_back(entry);
        // The hook runs after the entry is logged and before the action is answered, so a test can
        // change bindings while the owner's walk is still under way.
        if (fOnAction)
            fOnAction(action);
        if (action.Is("handled"))
            return 1;
        // The base class knows "do script" and reports what it does not know, so a recorder can
        // also serve as the target that starts a nested script.
        return TScriptable::DoAction(action, params);
    }
    long Note(uintptr_t value) {
        fLog->push_back(std::string(GetScriptName()) + " note " + std::to_string(value));
        return 0;
    }
    Strings* fLog;
    std::function<void(const TAction&)> fOnAction;
};

class ActionTest : public EngineTest {
protected:
    Strings fLog;
};

TEST_F(ActionTest, NamesAreInternedAndCompareCaseSensitively) {
    // Named actions such as kPlayAction already exist as globals, so the counts are checked as
    // differences and not as absolute numbers.
    long names = TAction::GetNameCount();
    long live = TAction::GetLiveCount();
    {
        TAction a("an action of its own");
        TAction b("an action of its own");
        TAction c = a;
        EXPECT_EQ(TAction::GetNameCount(), names + 1);
        EXPECT_EQ(TAction::GetLiveCount(), live + 3);
        EXPECT_EQ(a.GetName(), b.GetName()); // one copy of the name
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(c == a);
        EXPECT_FALSE(TAction("Play") == kPlayAction);
        EXPECT_TRUE(TAction("play") == kPlayAction);
        EXPECT_FALSE(kPlayAction.Is("Play"));
        EXPECT_FALSE(TAction() == kPlayAction);
        // Numbered actions have no name to compare; equality rests on the number, so 3 matches 3
        // and not 4.
        EXPECT_TRUE(TAction(3L) == TAction(3L));
        EXPECT_FALSE(TAction(3L) == TAction(4L));
        EXPECT_STREQ(TAction().GetName(), "");
        EXPECT_FALSE(TAction().IsNamed());
    }
    EXPECT_EQ(TAction::GetLiveCount(), live);
    EXPECT_STREQ(kMouseEnterAction.GetName(), "mouse enter");
    EXPECT_STREQ(kSetDefaultCursorAction.GetName(), "set default cursor");
}

TEST_F(ActionTest, EveryMatchingBindingRunsInOrderWithItsParameter) {
    Recorder owner(&fLog, "owner"), a(&fLog, "a"), b(&fLog, "b");
    owner.AddAction("user", &a, "handled", 7);
    owner.AddAction("Play", &a, "wrong case");
    owner.AddAction("user", &b, "play");
    owner.AddAction("stop", &b, "stop");
    // A callback binding shares the list with action bindings, so it runs third here, after both
    // "user" actions. "Play" and "stop" belong to other scripts and stay silent.
    owner.AddCallback("user", &a, &Recorder::Note, 42);
    EXPECT_EQ(owner.RunScript("user"), 1);
    EXPECT_EQ(fLog, (Strings{"a:handled=7", "b:play=0", "a note 42"}));
    fLog.clear();
    // Running a name without bindings still answers 1; the result does not tell whether something
    // ran.
    EXPECT_EQ(owner.RunScript("nothing bound"), 1);
    EXPECT_TRUE(fLog.empty());
}

TEST_F(ActionTest, ConditionsGateTheirBindings) {
    // The condition is asked afresh on each run, and a non-zero answer such as 2 opens it.
    struct Gate : TIf {
        long open = 0;
        long Evaluate() override { return open; }
    } gate;
    Recorder owner(&fLog, "owner"), a(&fLog, "a");
    owner.AddAction("go", &a, "gated", 0, &gate);
    owner.AddAction("go", &a, "always");
    owner.RunScript("go");
    gate.open = 2;
    owner.RunScript("go");
    EXPECT_EQ(fLog, (Strings{"a:always=0", "a:gated=0", "a:always=0"}));
}

TEST_F(ActionTest, DoScriptRunsTheNamedScript) {
    Recorder owner(&fLog, "owner"), a(&fLog, "a");
    owner.AddAction("play", &a, "handled");
    const char* name = "play";
    // The parameter points to a variable holding the script's name, not to the text itself. The
    // qualified call bypasses the recorder's override, so the log holds the target's entry alone.
    EXPECT_EQ(owner.TScriptable::DoAction(kDoScriptAction, &name), 1);
    EXPECT_EQ(fLog, Strings{"a:handled=0"});
    const char* unbound = "nothing";
    EXPECT_EQ(owner.TScriptable::DoAction(kDoScriptAction, &unbound), 1);
    // Without params: 0 and no report.
    size_t before = DiagnosticLines().size();
    EXPECT_EQ(owner.TScriptable::DoAction(kDoScriptAction, nullptr), 0);
    const char* none = nullptr;
    EXPECT_EQ(owner.TScriptable::DoAction(kDoScriptAction, &none), 0);
    EXPECT_EQ(DiagnosticLines().size(), before);
}

TEST_F(ActionTest, UnknownActionsAreReported) {
    TScriptable plain("plain");
    EXPECT_EQ(plain.DoAction("fly away", nullptr), 0);
    EXPECT_EQ(LastDiagnostic(), "Unhandled Action fly away");
    EXPECT_EQ(plain.DoAction(TAction(17L), nullptr), 0);
    EXPECT_EQ(LastDiagnostic(), "Unhandled Number Action 17");
    // The case counts: "Do Script" is not "do script".
    EXPECT_EQ(plain.DoAction("Do Script", nullptr), 0);
    EXPECT_EQ(LastDiagnostic(), "Unhandled Action Do Script");
}

TEST_F(ActionTest, ScriptsReenterAndReachBindingsAddedDuringTheWalk) {
    Recorder owner(&fLog, "owner"), a(&fLog, "a");
    // The first binding makes the owner run its own "inner" script, and on the second round
    // appends a "go" binding that this same walk still reaches.
    owner.AddAction("go", &owner, "do script", reinterpret_cast<uintptr_t>("inner"));
    owner.AddAction("inner", &a, "nested");
    owner.AddAction("go", &a, "after");
    // The flag limits the hook to one appended binding, however often "after" is seen.
    bool appended = false;
    a.fOnAction = [&](const TAction& action) {
        if (action.Is("after") && !appended) {
            appended = true;
            owner.AddAction("go", &a, "appended");
        }
    };
    owner.RunScript("go");
    EXPECT_EQ(fLog, (Strings{"owner:do script=" + std::to_string(reinterpret_cast<uintptr_t>("inner")),
                             "a:nested=0", "a:after=0", "a:appended=0"}));
}

TEST_F(ActionTest, BindingsGoWithTheirOwnerAndNeedATarget) {
    unsigned long before = GetMemoryInUse();
    {
        Recorder owner(&fLog, "owner"), a(&fLog, "a");
        for (int i = 0; i < 10; ++i)
            owner.AddAction("x", &a, "y", uintptr_t(i));
        // Equal bindings are not merged: ten calls with the same script, target and action give
        // ten entries.
        EXPECT_EQ(owner.GetScript()->GetCount(), 10);
        owner.AddAction("x", nullptr, "y");
        EXPECT_EQ(LastDiagnostic(), "TScriptable: binding of x without a target ignored");
        EXPECT_EQ(owner.GetScript()->GetCount(), 10);
    }
    // Measured outside the block, after owner and target are gone, so a binding left behind would
    // show up as a difference.
    EXPECT_EQ(GetMemoryInUse(), before);
}

TEST_F(ActionTest, NamesAreCutAt31Characters) {
    TScriptable s(std::string(40, 'n').c_str());
    EXPECT_EQ(std::string(s.GetScriptName()), std::string(31, 'n'));
    s.SetScriptName(nullptr);
    EXPECT_STREQ(s.GetScriptName(), "");
}

} // namespace
