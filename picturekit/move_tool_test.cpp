/*
 * Drives the move and selection tools with made-up pointer events and reads the result from the
 * manager's layers. Both test groups share Send, which delivers one event at a point, and At,
 * which reads a layer's position. The selection group adds three overlapping layers whose top one
 * is not a candidate, so a choice by depth alone would fail.
 */
#include "picturekit/move_tool.h"

#include <gtest/gtest.h>

#include "picturekit/selection_tool.h"
#include "picturekit/tools_test_support.h"

namespace {

struct MoveFixture : tooltest::LayersFixture {
    void Send(void (ToolInterface::*op)(ToolEvent&), ToolInterface& tool, int32_t x, int32_t y) {
        // A fresh event for each call: only the point is set, the rest keeps its defaults.
        ToolEvent e;
        e.point = TPoint{x, y};
        (tool.*op)(e);
    }
    // The id must name a layer of the manager, as the lookup's result is used unchecked.
    TPoint At(long id) {
        TPoint p;
        manager.FindLayerById(id)->GetPosition(p);
        return p;
    }
};

TEST_F(MoveFixture, ADragMovesTheLayerByThePointersTravelAsOneUndoStep) {
    AddLayer(3, 1, 10, 10, 0xFF000000, TPoint{20, 30});
    MoveTool move;
    move.SetLayerManager(&manager);
    move.SetLayerId(3);
    const long edit = manager.fCurrentEditId;
    Send(&ToolInterface::MouseDown, move, 10, 10); // anywhere: the press need not be on the layer
    Send(&ToolInterface::MouseMove, move, 15, 8);
    // The pointer went by (+5, -2) from the press, so (20, 30) becomes (25, 28).
    EXPECT_EQ(At(3).x, 25);
    EXPECT_EQ(At(3).y, 28);
    Send(&ToolInterface::MouseMove, move, 16, 8);
    // Travel counts from the last move, not from the press: one more pixel gives 26.
    EXPECT_EQ(At(3).x, 26);
    Send(&ToolInterface::MouseUp, move, 16, 8);
    Send(&ToolInterface::MouseMove, move, 40, 40);
    EXPECT_EQ(At(3).x, 26);
    EXPECT_EQ(At(3).y, 28);
    // Two moves but one new id, because only the press saves.
    EXPECT_EQ(manager.fCurrentEditId, edit + 1);
    EXPECT_EQ(manager.UndoRedo(), 3);
    EXPECT_EQ(At(3).x, 20);
}

TEST_F(MoveFixture, WithoutItsLayerTheMoveToolDoesNothing) {
    MoveTool move;
    Send(&ToolInterface::MouseDown, move, 1, 1); // no manager
    EXPECT_FALSE(move.IsDragging());
    move.SetLayerManager(&manager);
    move.SetLayerId(8);
    Send(&ToolInterface::MouseDown, move, 1, 1);
    Send(&ToolInterface::MouseMove, move, 5, 5);
    EXPECT_FALSE(move.IsDragging());
    // The press gave up before saving, so it leaves no empty undo step behind.
    EXPECT_FALSE(manager.fCanUndo);
    move.SetUserWord(77);
    EXPECT_EQ(move.GetUserWord(), 77);
}

struct SelectionFixture : MoveFixture {
    SelectionTool tool{nullptr, {}, 0};
    void SetUp() override {
        AddLayer(1, 2, 50, 50, 0xFF000000, TPoint{0, 0});   // under
        AddLayer(2, 5, 20, 20, 0xFF000000, TPoint{10, 10}); // on top, overlapping
        AddLayer(4, 9, 20, 20, 0xFF000000, TPoint{10, 10}); // on top, but not a candidate
        tool.SetLayerManager(&manager);
        // Id 3 has no layer here, so the tool also has to pass over an absent candidate.
        tool.SetLayerIds({1, 2, 3});
    }
};

TEST_F(SelectionFixture, APressSelectsTheTopmostCandidateUnderThePointAndDragsIt) {
    Send(&ToolInterface::MouseDown, tool, 15, 15);
    EXPECT_TRUE(tool.IsDragging());
    // All three layers cover (15, 15): 4 is passed over as no candidate, and 2 at depth 5 wins
    // over 1 at depth 2.
    EXPECT_EQ(tool.GetSelectedLayerId(), 2);
    EXPECT_TRUE(manager.FindLayerById(2)->IsSelected());
    EXPECT_FALSE(manager.FindLayerById(1)->IsSelected());
    Send(&ToolInterface::MouseMove, tool, 18, 11);
    // Moved by (+3, -4) from (10, 10).
    EXPECT_EQ(At(2).x, 13);
    EXPECT_EQ(At(2).y, 6);
    Send(&ToolInterface::MouseUp, tool, 18, 11);
    // Outside layer 2 (bounds end at x 33): layer 1 is chosen and layer 2 let go.
    Send(&ToolInterface::MouseDown, tool, 33, 20);
    EXPECT_EQ(tool.GetSelectedLayerId(), 1);
    EXPECT_TRUE(manager.FindLayerById(1)->IsSelected());
    EXPECT_FALSE(manager.FindLayerById(2)->IsSelected());
}

TEST_F(SelectionFixture, APressOverNoCandidateDeselectsAllAndStartsNoDrag) {
    tool.SelectLayer(1);
    // Selected directly, not through the tool: the press has to let go of every candidate, not
    // just the tool's own choice.
    manager.FindLayerById(2)->Select();
    manager.FindLayerById(4)->Select();
    // Beyond the 50 by 50 layer 1, which reaches furthest.
    Send(&ToolInterface::MouseDown, tool, 60, 60);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(manager.FindLayerById(1)->IsSelected());
    EXPECT_FALSE(manager.FindLayerById(2)->IsSelected());
    EXPECT_TRUE(manager.FindLayerById(4)->IsSelected()); // not a candidate
    Send(&ToolInterface::MouseMove, tool, 70, 70);
    EXPECT_EQ(At(1).x, 0);
}

TEST_F(SelectionFixture, DeactivationEndsTheDrag) {
    Send(&ToolInterface::MouseDown, tool, 15, 15);
    tool.Deactivate(); // the release then goes to the next tool
    tool.Activate();
    Send(&ToolInterface::MouseMove, tool, 30, 30);
    EXPECT_EQ(At(2).x, 10);
    // This id is separate from the selected layer's: the press chose layer 2 and left this one at
    // 0.
    EXPECT_EQ(tool.GetSelectionLayerId(), 0);
    tool.SetSelectionLayerId(6);
    EXPECT_EQ(tool.GetSelectionLayerId(), 6);
}

} // namespace
