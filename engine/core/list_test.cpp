/*
 * Checks TList and its forward and backward iterators, above all when a list changes while it is
 * being walked. A test builds a small list, changes it and compares the values with the expected
 * order. Operations the list refuses are recognised by the newest text in the debug window, so the
 * fixture turns diagnostics on before a test and off afterwards. Node reuse, iterator lifetime and
 * element ownership are covered as well.
 */
#include "engine/core/list.h"

#include "engine/core/debug.h"
#include "host/debug.h"
#include "host/headless/headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::headless::Reset();
        SetDiagnosticsSwitch(true);
    }
    void TearDown() override { SetDiagnosticsSwitch(false); }

    static std::vector<int> Forward(TList<int>& list) {
        std::vector<int> out;
        TListIteratorForward<int> it(&list);
        while (auto* n = it.Next())
            out.push_back(n->data);
        return out;
    }
    // Gives the text of the last entry in the debug window, or an empty string when the window is
    // missing or has no entries. Only the newest entry is seen, so a refusal must be checked right
    // after the call that caused it.
    static std::string LastDiagnostic() {
        for (auto* w : host::DebugWindows())
            if (std::string(host::DebugWindowTitle(w)) == "Debug & Diagnostics") {
                auto c = host::DebugWindowContents(w);
                return c.empty() ? "" : c.back().text;
            }
        return "";
    }
};

TEST_F(ListTest, RemovingTheCurrentNodeKeepsTheWalkGoing) {
    struct Case {
        int removeAt; // value whose node goes while the walk stands on it
        bool backward;
        std::vector<int> seen;
    };
    for (const Case& c : std::vector<Case>{{2, false, {1, 2, 3}},
                                           {1, false, {1, 2, 3}},
                                           {3, false, {1, 2, 3}},
                                           {2, true, {3, 2, 1}},
                                           {3, true, {3, 2, 1}}}) {
        TList<int> list;
        for (int v : {1, 2, 3})
            list.append(v);
        std::vector<int> seen;
        // Generic over the iterator, so that one body serves both directions. The value is
        // recorded before the node goes, because n must not be read once RemoveNode has taken it.
        auto walk = [&](auto& it) {
            while (auto* n = it.Next()) {
                seen.push_back(n->data);
                // With removeAt 2 going forward, 1 and 2 are recorded, node 2 goes, and the
                // following Next must still give 3.
                if (n->data == c.removeAt)
                    list.RemoveNode(n);
            }
        };
        if (c.backward) {
            TListIteratorBackward<int> it(&list);
            walk(it);
        } else {
            TListIteratorForward<int> it(&list);
            walk(it);
        }
        EXPECT_EQ(seen, c.seen) << "removing " << c.removeAt;
        EXPECT_EQ(list.GetCount(), 2);
    }
}

TEST_F(ListTest, NestedWalksAreBothCorrected) {
    TList<int> list;
    for (int v : {1, 2, 3, 4})
        list.append(v);
    std::vector<int> outer;
    TListIteratorForward<int> a(&list);
    while (auto* n = a.Next()) {
        outer.push_back(n->data);
        if (n->data == 2) {
            // b goes out of scope before a moves on, so a must also survive a second iterator
            // coming and going.
            TListIteratorForward<int> b(&list);
            std::vector<int> inner;
            while (auto* m = b.Next()) {
                inner.push_back(m->data);
                if (m->data == 2)
                    list.RemoveNode(m); // both a and b stand on it
            }
            EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 4}));
        }
    }
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 4}));
}

TEST_F(ListTest, LinkedNodeIsRefusedEverywhere) {
    TList<int> a, b;
    auto* n = a.append(1);
    a.append(2);
    b.append(9);
    // n stays linked in a, so b must refuse to link, remove or move it, and both lists must come
    // out unchanged.
    b.addTail(n);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::addTail() - inNode has NodeList");
    b.addHead(n);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::addHead() - inNode has NodeList");
    b.insert(n, nullptr);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::insert() - inNode has NodeList");
    b.remove(n);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::remove() - node's NodeList is not me");
    // An unlinked node passes the check on inNode, so this refusal comes from afterNode, which
    // belongs to a.
    auto* free = b.NewNode(7);
    b.insert(free, a.Head());
    EXPECT_EQ(LastDiagnostic(), "TListVoid::insert() - afterNode's NodeList is not me");
    b.moveBefore(b.Head(), n);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::moveBefore() - beforeNode's NodeList is not me");
    b.moveAfter(n, nullptr);
    EXPECT_EQ(LastDiagnostic(), "TListVoid::moveAfter() - node's NodeList is not me");
    b.Recycle(free);
    EXPECT_EQ(Forward(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(Forward(b), (std::vector<int>{9}));
}

TEST_F(ListTest, InsertAndMoves) {
    TList<int> list;
    auto* two = list.append(2);
    list.insert(list.NewNode(1), nullptr); // like addHead
    auto* three = list.append(3);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
    list.moveBefore(list.Head(), nullptr); // the head stays
    list.moveAfter(three, nullptr);        // the tail stays
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
    // A null neighbour means one place towards the head: 3 changes places with 2.
    list.moveBefore(three, nullptr);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 2}));
    list.moveAfter(list.Head(), two);
    EXPECT_EQ(Forward(list), (std::vector<int>{3, 2, 1}));
    list.moveBefore(two, three);
    EXPECT_EQ(Forward(list), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(list.Tail()->data, 1);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ListTest, NodesComeBackFromThePool) {
    TList<int> list;
    auto* n = list.append(1);
    list.Remove(1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.append(5), n);
    EXPECT_EQ(list.FindNode(5), n);
    EXPECT_EQ(list.FindNode(6), nullptr);
}

TEST_F(ListTest, IteratorOutlivesItsList) {
    auto* list = new TList<int>;
    list->append(1);
    auto* it = new TListIteratorForward<int>(list);
    EXPECT_EQ(it->Next()->data, 1);
    // The list goes first and must detach the iterator, whose GetList and Next then answer null.
    delete list;
    EXPECT_EQ(it->GetList(), nullptr);
    EXPECT_EQ(it->Next(), nullptr);
    delete it;
}

TEST_F(ListTest, AttachingAnIteratorTwiceIsRefused) {
    TList<int> list;
    list.append(1);
    TListIteratorForward<int> it(&list);
    list.attachIterator(&it); // it is the chain's last: no next iterator, but already chained
    EXPECT_EQ(LastDiagnostic(), "TListVoid::attachIterator() - inIterator has next iterator");
    // Removing a node makes the list look through its iterators, so this shows that the chain
    // still works after the refusal.
    list.RemoveNode(list.Head());
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListTest, DestructorLeavesElementsAlive) {
    struct Item {
        int alive = 1;
    } item;
    {
        TList<Item*> list;
        // The same pointer goes in twice and points to a stack object, so a list that deleted its
        // elements would fail here.
        list.append(&item);
        list.append(&item);
    }
    EXPECT_EQ(item.alive, 1);
}

TEST_F(ListTest, WalkAfterTheEndStartsAgain) {
    TList<int> list;
    list.append(1);
    list.append(2);
    TListIteratorBackward<int> it(&list);
    EXPECT_EQ(it.Next()->data, 2);
    EXPECT_EQ(it.Next()->data, 1);
    // The null at the end also puts the walk back at its start, so the next call gives the tail
    // again.
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next()->data, 2);
    it.Reset();
    EXPECT_EQ(it.Current(), nullptr);
}

} // namespace
