/*
 * Checks how media sit in a scene's lists, share loaded data through groups, forward events and
 * answer script actions. Media with a scene are made on the heap, because the scene deletes those
 * it still holds when it goes; those without one stand on the stack or are deleted by the test.
 * Handlers declared inside the tests record what reaches them as strings, so that both the content
 * and the order of the calls can be compared.
 */
#include "engine/core/medium.h"

#include "engine/core/test_graphic.h"
#include "engine/core/test_support.h"

#include <string>
#include <vector>

namespace {

using namespace testsupport;
using Strings = std::vector<std::string>;

class MediumTest : public SceneStageTest {
protected:
    static bool In(TList<TMedium*>* list, TMedium* m) { return list->FindNode(m) != nullptr; }
    static TMedium* Tail(TList<TMedium*>* list) { return list->Tail() ? list->Tail()->data : nullptr; }
};

TEST_F(MediumTest, ConstructionFilesTheMediumByItsFlags) {
    TScene scene;
    auto* both = new TMedium(long(k_WantsIdle | k_WantsNotify), &scene, 3);
    auto* none = new TMedium("Sounds\\x.wav", 0, &scene, 4);
    EXPECT_TRUE(In(scene.GetMediaList(), both));
    EXPECT_TRUE(In(scene.GetIdleList(), both));
    EXPECT_TRUE(In(scene.GetNotifyList(), both));
    EXPECT_TRUE(In(scene.GetMediaList(), none));
    EXPECT_FALSE(In(scene.GetIdleList(), none));
    EXPECT_EQ(both->GetScene(), &scene);
    EXPECT_EQ(both->GetTag(), 3u);
    EXPECT_STREQ(none->GetFileName(), "Sounds\\x.wav");
    none->SetFileName(nullptr);
    EXPECT_EQ(none->GetFileName(), nullptr);
    TMedium alone;
    EXPECT_EQ(alone.GetFlags(), 0u);
    EXPECT_EQ(alone.GetScene(), nullptr);
    EXPECT_TRUE(alone.IsType(FourCC("MEDM")));
    EXPECT_FALSE(alone.IsType(FourCC("GRPC")));
    EXPECT_EQ(alone.GetTypeTag(), FourCC("MEDM"));
    // Deleting a medium takes it out of its scene's lists.
    delete both;
    // The medium called none is still there, so one remains, while IDLE and NOTIFY held only both
    // and are now empty.
    EXPECT_EQ(scene.GetMediaList()->GetCount(), 1);
    EXPECT_EQ(scene.GetIdleList()->GetCount() + scene.GetNotifyList()->GetCount(), 0);
}

TEST_F(MediumTest, FlagSettersRefileTheMedium) {
    TScene scene;
    auto* m = new TMedium(long(k_WantsIdle | k_WantsNotify), &scene, 0);
    auto* other = new TMedium(long(k_WantsNotify), &scene, 0);
    EXPECT_EQ(Tail(scene.GetNotifyList()), other);

    // Taking m out and putting it back moves it behind other, so the order of NOTIFY depends on
    // when a medium was last filed.
    m->ClearFlags(k_WantsNotify);
    EXPECT_FALSE(In(scene.GetNotifyList(), m));
    EXPECT_FALSE(m->GetFlags() & k_WantsNotify);
    m->SetFlags(k_WantsNotify);
    EXPECT_EQ(Tail(scene.GetNotifyList()), m); // back at the tail

    m->SetFlags(k_WantsIdle); // already set: reported, nothing changes
    EXPECT_EQ(LastDiagnostic(), "-no filename- added to media IDLE list twice.");
    EXPECT_EQ(scene.GetIdleList()->GetCount(), 1);

    // Assigning only files in: without k_WantsIdle the medium stays in IDLE.
    m->AssignFlags(0);
    EXPECT_EQ(m->GetFlags(), 0u);
    EXPECT_TRUE(In(scene.GetIdleList(), m));
    EXPECT_TRUE(In(scene.GetNotifyList(), m));
    other->AssignFlags(k_WantsIdle | k_WantsNotify | k_Loop);
    EXPECT_TRUE(In(scene.GetIdleList(), other));
    EXPECT_EQ(other->GetFlags(), uint32_t(k_WantsIdle | k_WantsNotify | k_Loop));

    // The flag word of m is already 0, yet m still leaves both lists, because filing out goes by
    // the bits passed in.
    m->ClearFlags(k_WantsIdle | k_WantsNotify);
    EXPECT_FALSE(In(scene.GetIdleList(), m));
    EXPECT_FALSE(In(scene.GetNotifyList(), m));

    TMedium alone; // no owner: only the word changes
    alone.SetFlags(k_WantsIdle);
    EXPECT_EQ(alone.GetFlags(), uint32_t(k_WantsIdle));
}

TEST_F(MediumTest, CopiesShareALoadedSiblingThroughTheirGroup) {
    // Taken before the scene exists and compared after it is gone, so memory left behind by a
    // medium or a group shows as a difference.
    unsigned long before = GetMemoryInUse();
    {
        TScene scene;
        auto* first = new ProbeMedium("first", 0L, &scene, 0L);
        auto* second = new ProbeMedium("second", 0L, &scene, 0L);
        auto* third = new ProbeMedium("third", 0L, &scene, 0L);
        first->AddToGroup(second);
        first->AddToGroup(nullptr);
        first->AddToGroup(second); // already a member
        EXPECT_EQ(first->GetGroupList(), second->GetGroupList());
        EXPECT_EQ(first->GetGroupList()->GetCount(), 2);
        EXPECT_EQ(second->FindLoadedSibling(), nullptr);
        first->Load();
        EXPECT_EQ(second->FindLoadedSibling(), first);
        EXPECT_EQ(first->FindLoadedSibling(), nullptr); // never itself

        // A medium joining another group first leaves its old one.
        third->AddToGroup(second);
        // second has left the group of first, which drops from 2 members to 1, and third has
        // started a new group with second in it. first is loaded but no longer a sibling, so
        // second finds nothing.
        EXPECT_EQ(first->GetGroupList()->GetCount(), 1);
        EXPECT_EQ(second->GetGroupList(), third->GetGroupList());
        EXPECT_EQ(second->FindLoadedSibling(), nullptr);
        // first was alone in its group, so that list is deleted as it leaves; it then joins third
        // and second, which makes 3.
        second->AddToGroup(first);
        EXPECT_EQ(first->GetGroupList(), second->GetGroupList());
        EXPECT_EQ(first->GetGroupList()->GetCount(), 3);

        // first and third leave the group as they are deleted, so the count goes from 3 to 1, and
        // second is left to the scene.
        delete first;
        delete third;
        // The last one holds only itself; deleting it frees the group.
        ASSERT_NE(second->GetGroupList(), nullptr);
        EXPECT_EQ(second->GetGroupList()->GetCount(), 1);
        EXPECT_EQ(second->GetGroupList()->Head()->data, second);
    }
    EXPECT_EQ(GetMemoryInUse(), before);
}

TEST_F(MediumTest, EventsReachTheNotifyTargetOnlyWithWantsNotify) {
    // Writes a call down as one line: for an event its type, whether there was a hit graphic and
    // whether that was the sender; for an action its name and whether it had parameters.
    struct Handler : TNotifyHandler {
        long DoAction(TAction action, void* params) override {
            seen.push_back(std::string("action ") + action.GetName() + (params ? " with" : " without"));
            return 1;
        }
        void HandleNotify(TEvent* e, TMedium* hit, bool self) override {
            seen.push_back("notify " + std::to_string(e->GetType()) + (hit ? " hit" : " -") +
                           (self ? " self" : ""));
        }
        Strings seen;
    } handler;
    TMedium quiet(0, nullptr, 0);
    TMedium m(long(k_WantsNotify), nullptr, 0);
    TEvent e;
    e.Set(kEventMouseDown, 1, 2, 0, 0);
    // Forwarding needs both a target and k_WantsNotify. Here m has only the flag and quiet gets
    // only the target, so nothing arrives.
    m.HandleEvent(&e, &m); // no target yet
    quiet.SetNotifyTarget(&handler);
    quiet.HandleEvent(&e, &quiet); // no k_WantsNotify
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_EQ(m.SetNotifyTarget(&handler), nullptr);
    // The three calls cover a hit on the sender, on another medium and on nothing; only the first
    // counts as self.
    m.HandleEvent(&e, &m);
    m.HandleEvent(&e, &quiet);
    m.HandleEvent(&e, nullptr);
    // Actions sent this way do not depend on k_WantsNotify and carry no parameters.
    m.SendToNotifyTarget("mouse leave");
    EXPECT_EQ(handler.seen, (Strings{"notify 101 hit self", "notify 101 hit", "notify 101 -",
                                     "action mouse leave without"}));
    EXPECT_EQ(m.SetNotifyTarget(nullptr), &handler);
    m.SendToNotifyTarget("mouse leave");
    EXPECT_EQ(handler.seen.size(), 4u);
}

TEST_F(MediumTest, ActionsRunTheLifeCycleScripts) {
    struct Log : TScriptable {
        long DoAction(TAction a, void*) override {
            seen.push_back(a.GetName());
            return 1;
        }
        Strings seen;
    } log;
    TMedium m;
    for (const char* step : {"load", "unload", "kill"})
        m.AddAction(step, &log, step);
    // The order differs from the one in which the scripts were added, so seen can only match if it
    // follows the calls.
    EXPECT_EQ(m.DoAction("kill", nullptr), 1);
    EXPECT_EQ(m.DoAction("load", nullptr), 1);
    EXPECT_EQ(m.DoAction("unload", nullptr), 1);
    EXPECT_EQ(log.seen, (Strings{"kill", "load", "unload"}));
    // Not a life cycle name, so it goes on to TScriptable, which answers 0 and reports it.
    EXPECT_EQ(m.DoAction("play", nullptr), 0);
    EXPECT_EQ(LastDiagnostic(), "Unhandled Action play");
}

TEST_F(MediumTest, ParseMediumFlags) {
    const struct {
        const char* text;
        uint32_t flags;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"k_Preload", k_Preload},
        {"k_Preload|k_Autoplay", k_Preload | k_Autoplay},
        {"  k_Graphical | k_WantsIdle\tk_DontHide  ", k_Graphical | k_WantsIdle | k_DontHide},
        {"k_preload", 0},                    // names are exact
        {"k_Preload k_NotAFlag", k_Preload}, // unknown names add nothing
        {"k_Preloaded", 0},                  // no prefix match
        {"k_NoFlag k_DontUninit", k_DontUninit},
        {"||k_Loop||", k_Loop},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMediumFlags(c.text), c.flags) << (c.text ? c.text : "(null)");
    std::string twenty, more;
    for (int i = 0; i < 20; ++i)
        twenty += "k_Loop ";
    // One name more than the limit of 20 gives 0 for the whole text, not the flags read so far.
    // Repeats count, though they add no new bit.
    more = twenty + "k_Loop";
    EXPECT_EQ(ParseMediumFlags(twenty.c_str()), uint32_t(k_Loop));
    EXPECT_EQ(ParseMediumFlags(more.c_str()), 0u);
}

TEST_F(MediumTest, ObjectDescriptionsMakeMedia) {
    TScene scene;
    TMedium maker;
    TObjectDesc desc;
    desc.type = FourCC("medm");
    EXPECT_TRUE(maker.IsTypeOf(desc));
    EXPECT_FALSE(maker.IsTypeOf(TObjectDesc{FourCC("pict"), {}}));
    desc.params = {{TObjectParam::kNumber, long(k_WantsIdle), nullptr}};
    auto* byFlags = static_cast<TMedium*>(maker.CreateCopy(desc, &scene));
    EXPECT_EQ(byFlags->GetFlags(), uint32_t(k_WantsIdle));
    EXPECT_TRUE(In(scene.GetIdleList(), byFlags));
    desc.params = {{TObjectParam::kString, 0, "a.plr"}, {TObjectParam::kNumber, 0, nullptr}};
    auto* byFile = static_cast<TMedium*>(maker.CreateCopy(desc, &scene));
    EXPECT_STREQ(byFile->GetFileName(), "a.plr");
    // A lone string fits neither form, so the result has no scene and the test must delete it
    // itself.
    desc.params = {{TObjectParam::kString, 0, "x"}};
    auto* plain = static_cast<TMedium*>(maker.CreateCopy(desc, &scene));
    EXPECT_EQ(plain->GetScene(), nullptr);
    delete plain;
}

} // namespace
