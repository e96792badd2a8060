// A key or a click on the main window while a file dialog or the save question waits for its answer:
// each answer then does what it does without that input, and afterwards no dialog is left pending, the
// menus are enabled and the editor takes its tools and its Esc again.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "layout/dialogs/untSpoor.h"
#include "layout/editor/editor_dispatch.h"
#include "layout/editor/editor_state.h"
#include "layout/files/layout_file.h"
#include "layout/frame/render.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "shell/dialogs/untBestandOpenen.h"
#include "shell/dialogs/untBestandOpslaan.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/waiting_dialogs.h"
#include "shell/window/status_line.h"

namespace fs = std::filesystem;

namespace {

// What the user does on the main window while the dialog waits.
struct Input {
    const char* name;
    std::function<void()> give;
};

// An answer to the dialog and what it brings.
struct Answer {
    const char* name;
    std::function<void()> give;
    std::function<void()> expect;
};

// A file action from a fresh start up to its dialog, and every answer to that dialog.
struct Flow {
    const char* name;
    std::function<void()> open;
    std::vector<Answer> answers;
};

class FileDialogWaits : public WaitingDialogs {
protected:
    // Every flow with every answer, each after every input and once without one.
    static void runAll(const std::vector<Flow>& flows, const std::vector<Input>& inputs,
                       const std::function<void()>& afterwards) {
        for (const Flow& flow : flows)
            for (const Answer& answer : flow.answers)
                for (const Input& input : inputs) {
                    SCOPED_TRACE(std::string(flow.name) + " / " + input.name + " / " + answer.name);
                    flow.open();
                    ASSERT_TRUE(fileDialogShown());
                    userOn(frmSchema);
                    input.give();
                    answer.give();
                    answer.expect();
                    if (!frmSchema->isVisible()) continue;  // the program has ended
                    expectNothingPending();
                    afterwards();
                    if (::testing::Test::HasFatalFailure()) return;
                }
    }
    static std::vector<Input> editorInputs() {
        return {{"no input", [] {}},
                {"b", [] { key(Qt::Key_B); }},
                {"s", [] { key(Qt::Key_S); }},
                {"l", [] { key(Qt::Key_L); }},
                {"i", [] { key(Qt::Key_I); }},
                {"left click", [] { clickAt({400, 300}); }},
                {"right click", [] { clickAt({400, 300}, Qt::RightButton); }}};
    }
};

// ---- The layout's dialogs in the editor ----

class LayoutFileDialogs : public FileDialogWaits {
protected:
    // A layout of one track, named baan.vtl; changed and never saved, or just as it is saved. Beside
    // it ander.vtl, a layout of two tracks.
    static void start(bool changed) {
        cancelFileDialogs();
        showMainWindowAgain();
        for (const char* f : {"baan.vtl", "nieuw.vtl", "kopie.vtl", "ander.vtl"}) fs::remove(f);
        gLayoutFileName = "ander.vtl";
        LayoutBuilder().track({{100, 100}, {200, 100}}).track({{100, 200}, {200, 200}});
        ASSERT_EQ(saveLayoutFile(), 1);
        LayoutBuilder().track({{100, 100}, {200, 100}});
        gLayoutFileName = "baan.vtl";
        gLocoFileName = "baan.loc";
        if (changed) {
            gDirtyFlags = 1;
        } else {
            ASSERT_EQ(saveLayoutFile(), 1);
            gDirtyFlags = 0;
        }
        redrawSchema(1);
        userOn(frmSchema);
    }
    static void expectLayout(const char* name, int tracks, bool changed) {
        EXPECT_TRUE(frmSchema->isVisible());
        EXPECT_EQ(gLayoutFileName, name);
        EXPECT_EQ(gTrackCount, tracks);
        EXPECT_EQ(gDirtyFlags != 0, changed);
    }
    static bool saved() { return fs::exists("baan.vtl"); }
};

TEST_F(LayoutFileDialogs, TheSaveQuestionsAnswerIsTheSameAfterAKeyOrClick) {
    const auto savedThen = [](std::function<void()> next) {
        return [next] {
            EXPECT_TRUE(saved());
            EXPECT_EQ(gDirtyFlags, 0);
            next();
            expectLayout("baan.vtl", 1, false);
        };
    };
    const auto notSavedThen = [](std::function<void()> next) {
        return [next] {
            EXPECT_FALSE(saved());
            next();
            expectLayout("baan.vtl", 1, true);
        };
    };
    const auto askedFor = [](QAction* TfrmSchema::*item) {
        return [item] {
            start(true);
            menu(item);
            expectQuestion("Wilt u de spoorbaan opslaan ?");
        };
    };
    const auto left = [](bool savedFirst) {
        return [savedFirst] {
            EXPECT_FALSE(frmSchema->isVisible()) << "the program still runs";
            EXPECT_EQ(saved(), savedFirst);
        };
    };
    const std::vector<Flow> flows = {
        {"Nieuw",
         askedFor(&TfrmSchema::mnuNieuw),
         {{"Ja", ja, savedThen(thenNameDialogCancelled)},
          {"Neen", neen, notSavedThen(thenNameDialogCancelled)},
          {"Annuleren", annuleren, notSavedThen([] {})}}},
        {"Openen",
         askedFor(&TfrmSchema::mnuOpenen),
         {{"Ja", ja, savedThen([] { thenChooserCancelled("Bestand openen"); })},
          {"Neen", neen, notSavedThen([] { thenChooserCancelled("Bestand openen"); })},
          {"Annuleren", annuleren, notSavedThen([] {})}}},
        {"leaving the program",
         [] {
             start(true);
             EXPECT_FALSE(frmSchema->close());
             expectQuestion("Wilt u de spoorbaan opslaan ?");
         },
         {{"Ja", ja, left(true)}, {"Neen", neen, left(false)}, {"Annuleren", annuleren, notSavedThen([] {})}}},
    };
    runAll(flows, editorInputs(), expectEditorFree);
}

TEST_F(LayoutFileDialogs, TheNameDialogsAnswerIsTheSameAfterAKeyOrClick) {
    const auto opened = [](QAction* TfrmSchema::*item) {
        return [item] {
            start(false);
            menu(item);
            ASSERT_TRUE(frmBestandNieuw->isVisible());
            EXPECT_EQ(gActiveDialog, 1);
        };
    };
    const auto unchanged = [] { expectLayout("baan.vtl", 1, false); };
    const auto annuleren = [] { press(frmBestandNieuw->btnAnnuleren); };
    const std::vector<Flow> flows = {
        {"Nieuw",
         opened(&TfrmSchema::mnuNieuw),
         {{"OK", [] { typeName("nieuw"); }, [] { expectLayout("nieuw.vtl", 0, false); }},
          {"Annuleren", annuleren, unchanged}}},
        {"Opslaan als",
         opened(&TfrmSchema::mnuOpslaanAls),
         {{"OK", [] { typeName("kopie"); },
           [] {
               expectLayout("kopie.vtl", 1, false);
               EXPECT_EQ(testsupport::readBytes("kopie.vtl"), testsupport::readBytes("baan.vtl"));
           }},
          {"Annuleren", annuleren, unchanged}}},
    };
    runAll(flows, editorInputs(), expectEditorFree);
}

TEST_F(LayoutFileDialogs, TheChoosersAnswerIsTheSameAfterAKeyOrClick) {
    const auto opened = [](QAction* TfrmSchema::*item, const char* caption) {
        return [item, caption] {
            start(false);
            menu(item);
            ASSERT_TRUE(frmBestandOpenen->isVisible());
            EXPECT_EQ(frmBestandOpenen->windowTitle().toStdString(), caption);
        };
    };
    const auto annuleren = [] { press(frmBestandOpenen->btnAnnuleren); };
    const auto unchanged = [] {
        expectLayout("baan.vtl", 1, false);
        EXPECT_TRUE(fs::exists("ander.vtl"));
    };
    const std::vector<Flow> flows = {
        {"Openen",
         opened(&TfrmSchema::mnuOpenen, "Bestand openen"),
         {{"ander.vtl", [] { choose("ander.vtl"); }, [] { expectLayout("ander.vtl", 2, false); }},
          {"Annuleren", annuleren, unchanged}}},
        {"Verwijderen",
         opened(&TfrmSchema::mnuVerwijderen, "Bestand verwijderen"),
         {{"ander.vtl, Ja", [] { chooseAndConfirm("ander.vtl"); },
           [] {
               EXPECT_FALSE(fs::exists("ander.vtl"));
               closeMessage("Volgende bestanden werden verwijderd :\n- ander.vtl");
               expectLayout("baan.vtl", 1, false);
           }},
          {"Annuleren", annuleren, unchanged}}},
    };
    runAll(flows, editorInputs(), expectEditorFree);
}

// ---- The locomotive file's dialogs during a session ----

class LocoFileDialogs : public FileDialogWaits {
protected:
    void SetUp() override {
        FileDialogWaits::SetUp();
        buildSessionLayoutWithTwoTrains();
        // The start-up ticks disabled the session menu until the cycle time is known (the cycle stands
        // still here); the window's activation enables it.
        frmSchema->FormActivate();
    }
    // A session without track control on the locomotives of test.loc; with changed locomotive data the
    // file is gone, so that a save shows as the file coming back. Beside it ander.loc with one train.
    static void start(bool changed) {
        cancelFileDialogs();
        showMainWindowAgain();
        if (sessionRunning()) {
            gLocoDataModified = 0;
            key(Qt::Key_F10);
            ASSERT_FALSE(sessionRunning());
        }
        for (const char* f : {"nieuw.loc", "kopie.loc"}) fs::remove(f);
        writeSessionLocoFile("test.loc", twoTrains());
        writeSessionLocoFile("ander.loc", {{3, 150, 100, 1}});
        gLocoFileName = "test.loc";
        key(Qt::Key_F11);
        ASSERT_TRUE(sessionRunning());
        frmBoodschap->close();
        userOn(frmSchema);
        if (changed) {
            gLocoDataModified = 1;
            fs::remove("test.loc");
        }
    }
    static bool saved() { return fs::exists("test.loc"); }
    static void expectSession(bool running, const char* locoFile) {
        EXPECT_TRUE(frmSchema->isVisible());
        EXPECT_EQ(gRunWithoutTrack != 0, running);
        EXPECT_EQ(gLocoFileName, locoFile);
    }
    static std::vector<Input> postInputs() {
        // 's' and the space bar are the emergency stop here, which a waiting dialog does not change.
        return {{"no input", [] {}},
                {"b", [] { key(Qt::Key_B); }},
                {"l", [] { key(Qt::Key_L); }},
                {"i", [] { key(Qt::Key_I); }},
                {"left click", [] { clickAt({520, 360}); }},
                {"right click", [] { clickAt({520, 360}, Qt::RightButton); }},
                {"F10", [] { key(Qt::Key_F10); }}};
    }
};

TEST_F(LocoFileDialogs, TheSaveQuestionsAnswerIsTheSameAfterAKeyOrClick) {
    constexpr const char* kQuestion = "Wilt u de locs opslaan in bestand test.loc?";
    const auto asked = [](std::function<void()> ask) {
        return [ask] {
            start(true);
            ask();
            expectQuestion(kQuestion);
        };
    };
    const auto byMenu = [asked](QAction* TfrmSchema::*item) { return asked([item] { menu(item); }); };
    const auto running = [](bool savedFirst, std::function<void()> next) {
        return [savedFirst, next] {
            EXPECT_EQ(saved(), savedFirst);
            next();
            expectSession(true, "test.loc");
        };
    };
    const auto stopped = [](bool savedFirst) {
        return [savedFirst] {
            EXPECT_EQ(saved(), savedFirst);
            expectSession(false, "test.loc");
        };
    };
    const auto left = [](bool savedFirst) {
        return [savedFirst] {
            EXPECT_FALSE(frmSchema->isVisible()) << "the program still runs";
            EXPECT_EQ(saved(), savedFirst);
        };
    };
    const auto nameDialog = [] {
        EXPECT_FALSE(frmBestandNieuw->cboSchaal->isVisible());
        thenNameDialogCancelled();
    };
    const auto chooser = [] { thenChooserCancelled("Locbestand openen"); };
    const std::vector<Flow> flows = {
        {"Nieuw",
         byMenu(&TfrmSchema::mnuNieuw),
         {{"Ja", ja, running(true, nameDialog)},
          {"Neen", neen, running(false, nameDialog)},
          {"Annuleren", annuleren, running(false, [] {})}}},
        {"Openen",
         byMenu(&TfrmSchema::mnuOpenen),
         {{"Ja", ja, running(true, chooser)},
          {"Neen", neen, running(false, chooser)},
          {"Annuleren", annuleren, running(false, [] {})}}},
        {"Opslaan",
         byMenu(&TfrmSchema::mnuOpslaan),
         {{"Ja", ja, running(true, [] {})},
          {"Neen", neen, running(false, [] {})},
          {"Annuleren", annuleren, running(false, [] {})}}},
        {"stopping the session",
         asked([] { key(Qt::Key_F10); }),
         {{"Ja", ja, stopped(true)}, {"Neen", neen, stopped(false)}, {"Annuleren", annuleren, running(false, [] {})}}},
        {"leaving the program",
         asked([] { EXPECT_FALSE(frmSchema->close()); }),
         {{"Ja", ja, left(true)}, {"Neen", neen, left(false)}, {"Annuleren", annuleren, running(false, [] {})}}},
    };
    runAll(flows, postInputs(), [] {});
}

TEST_F(LocoFileDialogs, TheNameDialogAndChoosersAnswerIsTheSameAfterAKeyOrClick) {
    const auto named = [](QAction* TfrmSchema::*item) {
        return [item] {
            start(false);
            menu(item);
            ASSERT_TRUE(frmBestandNieuw->isVisible());
            EXPECT_FALSE(frmBestandNieuw->cboSchaal->isVisible());
        };
    };
    const auto chosen = [](QAction* TfrmSchema::*item, const char* caption) {
        return [item, caption] {
            start(false);
            menu(item);
            ASSERT_TRUE(frmBestandOpenen->isVisible());
            EXPECT_EQ(frmBestandOpenen->windowTitle().toStdString(), caption);
        };
    };
    const auto nameAnnuleren = [] { press(frmBestandNieuw->btnAnnuleren); };
    const auto chooserAnnuleren = [] { press(frmBestandOpenen->btnAnnuleren); };
    const auto unchanged = [] {
        expectSession(true, "test.loc");
        EXPECT_EQ(gLocCount, 3);
        EXPECT_TRUE(fs::exists("ander.loc"));
    };
    const std::vector<Flow> flows = {
        {"Nieuw",
         named(&TfrmSchema::mnuNieuw),
         {{"OK", [] { typeName("nieuw"); },
           [] {
               expectSession(true, "nieuw.loc");
               EXPECT_EQ(gLocCount, 0);
           }},
          {"Annuleren", nameAnnuleren, unchanged}}},
        {"Opslaan als",
         named(&TfrmSchema::mnuOpslaanAls),
         {{"OK", [] { typeName("kopie"); },
           [] {
               expectSession(true, "kopie.loc");
               EXPECT_TRUE(fs::exists("kopie.loc"));
           }},
          {"Annuleren", nameAnnuleren, unchanged}}},
        {"Openen",
         chosen(&TfrmSchema::mnuOpenen, "Locbestand openen"),
         {{"ander.loc", [] { choose("ander.loc"); },
           [] {
               expectSession(true, "ander.loc");
               EXPECT_EQ(gLocCount, 1);
           }},
          {"Annuleren", chooserAnnuleren, unchanged}}},
        {"Verwijderen",
         chosen(&TfrmSchema::mnuVerwijderen, "Locbestand verwijderen"),
         {{"ander.loc, Ja", [] { chooseAndConfirm("ander.loc"); },
           [] {
               EXPECT_FALSE(fs::exists("ander.loc"));
               expectSession(true, "test.loc");
           }},
          {"Annuleren", chooserAnnuleren, unchanged}}},
    };
    runAll(flows, postInputs(), [] {});
}

// A train that starts to roll while the stop of the session waits for the save question (its route's
// departure came) refuses the stop that the answer goes on with. Nothing is left pending: the next
// stop asks again rather than dropping the changed locomotive data.
TEST_F(LocoFileDialogs, AStopRefusedAfterTheQuestionLeavesTheNextStopAsking) {
    start(true);
    key(Qt::Key_F10);
    expectQuestion("Wilt u de locs opslaan in bestand test.loc?");
    gLocsOnTrack[0]->shownSpeed = 40;
    neen();
    EXPECT_TRUE(sessionRunning());
    expectNothingPending();
    gLocsOnTrack[0]->shownSpeed = 0;
    userOn(frmSchema);
    key(Qt::Key_F10);
    EXPECT_TRUE(sessionRunning());
    expectQuestion("Wilt u de locs opslaan in bestand test.loc?");
}

// An element's dialog that the program ends (an undo the editor runs takes its element away) while the
// main window stays the active one: with no dialog open any more, the menus the dialog greyed come back.
TEST_F(FileDialogWaits, TheMenusComeBackWhenTheMainWindowEndsTheLastDialog) {
    key(Qt::Key_V);
    clickAt({40, 40});
    doubleClickAt({104, 40});
    endTool();
    ASSERT_EQ(gTrackCount, 1);
    clickAt({72, 40}, Qt::RightButton);
    ASSERT_TRUE(frmSpoor->isVisible());
    userOn(frmSpoor);
    userOn(frmSchema);
    ASSERT_FALSE(frmSchema->mnuBestand->menuAction()->isEnabled());
    dispatchEditorCommand(1017);
    EXPECT_EQ(gTrackCount, 0);
    EXPECT_FALSE(frmSpoor->isVisible());
    expectNothingPending();
}

}  // namespace
