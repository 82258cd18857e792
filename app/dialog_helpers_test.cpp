/*
 * Runs the dialog helpers against scripted headless dialogs and checks both the answer a helper
 * gives and the order of the steps around the dialog. A stage that logs its cursor, render and
 * flip calls supplies that order, stamped with the dialogs shown so far and the system cursor's
 * count. The fixture sets up the application, and a test that needs a stage calls MakeStage first;
 * TearDown removes both and restores the globals. Replies are scripted before the helper runs.
 */
#include "app/dialog_helpers.h"

#include "app/glimora_app.h"
#include "engine/core/application.h"
#include "engine/core/test_support.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage_window.h"
#include "host/dialogs.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace headless = host::headless;
using Strings = std::vector<std::string>;

// Adds up the three kinds of dialog, so a log line reads the same whichever helper ran. Resetting
// the message boxes sets their share back to 0.
size_t DialogsShown() {
    return headless::MessageBoxCalls().size() + headless::ColorDialogCalls().size() +
           headless::FolderDialogCalls().size();
}

// Each step of the frame, with how many dialogs had been shown and the system cursor's count.
class LoggingStage : public TWinStage {
public:
    LoggingStage() : TWinStage("Stage", 0) {}
    // The note comes before the base call, so its numbers show the state on entry to the step.
    long HideCursor() override {
        Note("hide stage cursor");
        return TWinStage::HideCursor();
    }
    long ShowCursor() override {
        Note("show stage cursor");
        return TWinStage::ShowCursor();
    }
    void RenderDirty() override {
        Note("render");
        TWinStage::RenderDirty();
    }
    void Flip() override {
        Note("flip");
        TWinStage::Flip();
    }
    void Note(const std::string& step) {
        if (fLogging)
            fLog.push_back(step + " " + std::to_string(DialogsShown()) + " " +
                           std::to_string(host::GetCursorDisplayCount()));
    }
    // Off while MakeStage builds the stage, so its own cursor and drawing calls stay out of the
    // log.
    bool fLogging = false;
    Strings fLog;
};

class DialogHelpersTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        headless::ResetFileDialogs();
        fDepth = gScreenDepth;
        fUseDD = gUseDirectDraw;
        gScreenDepth = 2;
        gUseDirectDraw = true;
        // The application's object hands the stage's cursor steps to the dialog frame.
        fApp = std::make_unique<GlimoraApp>();
        gApplication = fApp.get();
    }
    // Takes things down in reverse order: the stage goes while the application still exists, and
    // gApplication is cleared before fApp frees what it points to.
    void TearDown() override {
        RemoveStage();
        gApplication = nullptr;
        fApp.reset();
        gScreenDepth = fDepth;
        gUseDirectDraw = fUseDD;
        headless::ResetFileDialogs();
        EngineTest::TearDown();
    }
    // Leaves gStage pointing at a shown stage with cursor level 1. fStage owns it until
    // RemoveStage.
    void MakeStage() {
        fStage = new LoggingStage;
        gStage = fStage;
        fStage->CreateDirectDraw(fStage->GetWindow());
        fStage->ShowWindow();
        fStage->SetCursorLevel(1);
        // As in the running program: the system cursor hidden, the stage's drawn.
        HideCursorExact();
        // Last, so that the first line in the log comes from the helper under test.
        fStage->fLogging = true;
    }
    void RemoveStage() {
        if (!fStage)
            return;
        delete fStage;
        fStage = nullptr;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
    }
    // The frame around the one dialog the helper showed.
    static Strings Frame() {
        // Read by its numbers: the stage cursor is hidden while the system cursor is still at -1,
        // rendering and flipping happen with it at 0 and no dialog counted, and the stage cursor
        // returns after one dialog with the count at -1 again. A picture drawn after the dialog
        // would show as "render 1".
        return {"hide stage cursor 0 -1", "render 0 0", "flip 0 0", "show stage cursor 1 -1"};
    }

    std::unique_ptr<GlimoraApp> fApp;
    LoggingStage* fStage = nullptr;

private:
    int32_t fDepth = 2;
    bool fUseDD = false;
};

struct AlertCase {
    long type;
    unsigned flags;
    int answer;
    bool result;
};

// Type 5 stands for any type other than 0 and 1, which gets Yes and No.
TEST_F(DialogHelpersTest, AlertShowsItsButtonsAndIconAndAnswersByTheButton) {
    MakeStage();
    const AlertCase cases[] = {
        {0, host::kMB_OKCANCEL | host::kMB_ICONQUESTION, host::kIDOK, true},
        {0, host::kMB_OKCANCEL | host::kMB_ICONQUESTION, host::kIDCANCEL, false},
        {1, host::kMB_OK | host::kMB_ICONEXCLAMATION, host::kIDOK, true},
        {5, host::kMB_YESNO | host::kMB_ICONEXCLAMATION, host::kIDYES, true},
        {5, host::kMB_YESNO | host::kMB_ICONEXCLAMATION, host::kIDNO, false},
    };
    for (const AlertCase& c : cases) {
        // Clears the calls as well as the log, because Frame() expects the dialog count to start
        // from 0 for each case.
        headless::ResetMessageBoxes();
        fStage->fLog.clear();
        headless::ScriptMessageBoxAnswers({c.answer});
        EXPECT_EQ(Alert("Go on?", c.type), c.result) << c.type << " " << c.answer;
        ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
        EXPECT_EQ(headless::MessageBoxCalls()[0].text, "Go on?");
        EXPECT_EQ(headless::MessageBoxCalls()[0].caption, "Corvella");
        EXPECT_EQ(headless::MessageBoxCalls()[0].flags, c.flags);
        EXPECT_EQ(fStage->fLog, Frame());
    }
    // Five dialogs later the level is still 1: each hide was matched by a show.
    EXPECT_EQ(fStage->GetCursorLevel(), 1);
}

TEST_F(DialogHelpersTest, WithoutAStageAlertStillAsksButTheSaveQuestionDoesNot) {
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    EXPECT_TRUE(Alert("Go on?", 0));
    EXPECT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(host::GetCursorDisplayCount(), -1);
    EXPECT_EQ(AskSaveChanges("Look", 0), kKeepWorking);
    EXPECT_EQ(headless::MessageBoxCalls().size(), 1u);
}

struct SaveCase {
    const char* name;
    long situation;
    int answer;
    long result;
    const char* text;
};

TEST_F(DialogHelpersTest, TheSaveQuestionNamesTheDocumentAndAnswersSaveDiscardOrKeepWorking) {
    MakeStage();
    const SaveCase cases[] = {
        {"Summer", 0, host::kIDYES, kSaveChanges,
         "Do you want to save changes to the document \"Summer\" before closing it?"},
        {"Summer", 1, host::kIDNO, kDiscardChanges,
         "Do you want to save changes to the document \"Summer\" before quitting?"},
        {"", 0, host::kIDCANCEL, kKeepWorking,
         "Do you want to save changes to the document \"your document\" before closing it?"},
        {nullptr, 1, host::kIDCANCEL, kKeepWorking,
         "Do you want to save changes to the document \"your document\" before quitting?"},
        // A name is shown as it stands, never read as a format.
        {"100%s %n", 0, host::kIDYES, kSaveChanges,
         "Do you want to save changes to the document \"100%s %n\" before closing it?"},
    };
    for (const SaveCase& c : cases) {
        headless::ResetMessageBoxes();
        fStage->fLog.clear();
        headless::ScriptMessageBoxAnswers({c.answer});
        EXPECT_EQ(AskSaveChanges(c.name, c.situation), c.result) << c.text;
        ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
        // Comparing the whole text also proves the measured length: a text cut by one would lose
        // the question mark.
        EXPECT_EQ(headless::MessageBoxCalls()[0].text, c.text);
        EXPECT_EQ(headless::MessageBoxCalls()[0].flags,
                  unsigned(host::kMB_YESNOCANCEL | host::kMB_ICONEXCLAMATION));
        EXPECT_EQ(fStage->fLog, Frame());
    }
}

TEST_F(DialogHelpersTest, PickColorStartsFromTheColourKeepsItOnCancelAndRemembersCustomColours) {
    MakeStage();
    long colour = 0xFF8000;
    headless::ScriptColorDialog({host::DialogOutcome::kCancelled, 0});
    headless::ScriptColorDialog({host::DialogOutcome::kCancelled, 0});
    EXPECT_FALSE(PickColor(&colour));
    EXPECT_FALSE(PickColor(&colour));
    EXPECT_EQ(colour, 0xFF8000);
    // The log is not cleared between the two calls, so the count runs on: 0 before the first
    // dialog, 1 between them, 2 after the second.
    EXPECT_EQ(fStage->fLog,
              (Strings{"hide stage cursor 0 -1", "render 0 0", "flip 0 0", "show stage cursor 1 -1",
                       "hide stage cursor 1 -1", "render 1 0", "flip 1 0", "show stage cursor 2 -1"}));

    headless::ScriptColorDialog({host::DialogOutcome::kConfirmed, 0x123456});
    headless::ScriptColorDialog({host::DialogOutcome::kConfirmed, 0x00FF00});
    EXPECT_TRUE(PickColor(&colour));
    EXPECT_EQ(colour, 0x123456);
    EXPECT_TRUE(PickColor(&colour));
    EXPECT_EQ(colour, 0x00FF00);
    // Calls 0 and 1 were cancelled, 2 and 3 confirmed. Call 3 therefore opens with 0x123456, the
    // colour call 2 wrote back.
    const auto& calls = headless::ColorDialogCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].initial, 0xFF8000u);
    EXPECT_EQ(calls[0].title, "Corvella");
    EXPECT_EQ(calls[3].initial, 0x123456u);
    // The colour chosen in one call is among the custom colours of the next.
    EXPECT_EQ(calls[3].customShown[0], 0x123456u);
    // Null is turned away before a dialog opens, so no reply is scripted for it.
    EXPECT_FALSE(PickColor(nullptr));
}

TEST_F(DialogHelpersTest, ChooseFolderShowsTheSelectionAndAnswersOnlyAPath) {
    MakeStage();
    std::string result = "before";
    // The folders are the selections made in turn. With an empty path scripted, the confirmed
    // result is the last of them, /data/b.
    headless::ScriptFolderDialog({{"/data/a", "/data/b"}, host::DialogOutcome::kConfirmed, ""});
    EXPECT_TRUE(ChooseFolder("Pick the scrapbook", result, "/data"));
    EXPECT_EQ(result, "/data/b");
    ASSERT_EQ(headless::FolderDialogCalls().size(), 1u);
    EXPECT_EQ(headless::FolderDialogCalls()[0].title, "Pick the scrapbook");
    EXPECT_EQ(headless::FolderDialogCalls()[0].startFolder, "/data");
    EXPECT_EQ(headless::FolderDialogCalls()[0].statusTexts, (Strings{"/data/a", "/data/b"}));
    EXPECT_EQ(testsupport::LastDiagnostic(), "success");
    EXPECT_EQ(fStage->fLog, Frame());

    // The result still holds /data/b from the first call, so a write on cancel would show.
    headless::ScriptFolderDialog({{"/data/c"}, host::DialogOutcome::kCancelled, ""});
    EXPECT_FALSE(ChooseFolder("Pick", result, "/data"));
    EXPECT_EQ(result, "/data/b");
    // A choice that is no path leaves the result alone and answers false.
    headless::ScriptFolderDialog({{}, host::DialogOutcome::kConfirmed, ""});
    EXPECT_FALSE(ChooseFolder("Pick", result, ""));
    EXPECT_EQ(result, "/data/b");
}

} // namespace
