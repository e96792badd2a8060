// While a question or dialog of the program waits for its answer, the main window drops every input but
// the picks that answer it, the close request and, during a session, the emergency stop. Generated on
// the real main window: every waiting window x each of its answers x inputs drawn from every door of the
// main window (keys, tool keys, clicks, the tool bar, every menu item, the function keys, undo and redo,
// the session keys and buttons, the held labels, the panels). After every input the waiting window and
// everything it acts on stand as they stood; after the answer the outcome is the one without the inputs,
// and the program answers again. A few seeds run here; VESTREL_LONG_INPUT_TABLE=1 also runs every input
// alone with every answer and many more seeds. The close request has its own cases at the end.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "layout/dialogs/element_dialog.h"
#include "layout/dialogs/untEerstePunt.h"
#include "layout/dialogs/untSektie.h"
#include "layout/dialogs/untSpoor.h"
#include "layout/files/layout_file.h"
#include "layout/frame/render.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "operation/dialogs/untLok.h"
#include "operation/dialogs/untTijd.h"
#include "operation/dialogs/untTraject.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "shell/dialogs/untInfo.h"
#include "shell/main/demo.h"
#include "shell/waiting_dialogs.h"
#include "steps/dialogs/untStappen.h"
#include "steps/model/step_program.h"

namespace fs = std::filesystem;

namespace {

enum class World { Editor, Session };

// One thing the user does on the main window. An emergency stop is admitted: it stops, and nothing else.
struct Input {
    std::string name;
    std::function<void()> give;
    bool emergencyStop = false;
    // A click that a window waiting for a pick on the diagram takes as its answer (an element, or a right
    // click, which picks another element's dialog or ends the pointing).
    bool pick = false;
};

// The inputs that come in through one door of the main window.
struct Door {
    const char* name;
    World world;
    std::vector<Input> inputs;
};

struct Answer {
    const char* name;
    std::function<void()> give;  // the answer and whatever the user does to end what follows it
};

// What waits: how it is brought up from a fresh start, and how it is answered. A modal window is
// brought up with the inputs and its answer already waiting for it.
struct Waiter {
    const char* name;
    World world;
    std::function<void()> open;
    std::vector<Answer> answers;
    bool modal = false;
    // The window takes clicks on the diagram's elements as its answer or picks another element.
    bool takesPicks = false;
};

class InputAdmission : public WaitingDialogs {
protected:
    static inline QPoint block2;  // a point of block 2 on the grid
    static inline QPoint trackMiddle;
    void SetUp() override {
        WaitingDialogs::SetUp();
        frmSchema->FormActivate();
    }

    // ---- a fresh start ----

    // Every window closed and the editor's tool ended, with the main window the active one.
    static void closeWaitingWindows() {
        if (gDemoStep != 0) runDemoStep(-1);  // only a failed run starts one
        cancelFileDialogs();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frmSchema && w->isVisible() && w != frmBevestig) w->close();
        // After the program ended, what it left going (a step-program box after its window) goes too.
        if (!frmSchema->isVisible())
            for (int k = 0; k < 4 && (gEditOpRunning || gEditMode == 4); ++k) dispatchEditInput(1);
        showMainWindowAgain();
        // A tool that goes on after its window ends with the first Esc.
        key(Qt::Key_Escape);
        for (int k = 0; k < 3 && gEditOpRunning; ++k) key(Qt::Key_Escape);
        gActiveDialog = 0;
        gEditMode = 0;
    }
    // Block 1 and block 2 joined by a track, saved as baan.vtl, then changed by `dirty` (1 its structure,
    // 2 only properties); beside it ander.vtl, a layout of one track.
    static void startEditor(uint8_t dirty = 0) {
        closeWaitingWindows();
        if (sessionRunning()) {
            gLocoDataModified = 0;
            key(Qt::Key_F10);
            ASSERT_FALSE(sessionRunning());
        }
        for (const char* f : {"baan.vtl", "nieuw.vtl", "ander.vtl", "sessie.vtl", "test.loc", "nieuw.loc"})
            fs::remove(f);
        gLayoutFileName = "ander.vtl";
        LayoutBuilder().track({{100, 100}, {200, 100}});
        ASSERT_EQ(saveLayoutFile(), 1);
        // Block 2 runs along the snapping grid: the crosshair picks it at a grid point.
        const int g = std::max<int>(gGridStep, 1);
        const int y = 300 - 300 % g;
        block2 = {340 - 340 % g, y};
        trackMiddle = {280, (200 + y) / 2};
        LayoutBuilder()
            .block(1, {{100, 200}, {180, 200}, {260, 200}})
            .block(2, {{300, y}, {380, y}, {460, y}})
            .track({{260, 200}, {300, y}});
        gLayoutFileName = "baan.vtl";
        gLocoFileName = "baan.loc";
        ASSERT_EQ(saveLayoutFile(), 1);
        gDirtyFlags = dirty;
        gLayoutOffset = {0, 0};
        redrawSchema(1);
        userOn(frmSchema);
        frmSchema->FormActivate();
    }
    // A session without track control on test.loc (locomotives 3 and 7 on the track); its locomotive
    // data changed, and the file gone so that a save shows as the file coming back.
    static void startSession() {
        closeWaitingWindows();
        if (sessionRunning()) {
            gLocoDataModified = 0;
            key(Qt::Key_F10);
            ASSERT_FALSE(sessionRunning());
        }
        buildSessionLayoutWithTwoTrains();
        gLayoutFileName = "sessie.vtl";
        ASSERT_EQ(saveLayoutFile(), 1);
        gDirtyFlags = 0;
        for (const char* f : {"nieuw.loc"}) fs::remove(f);
        frmSchema->FormActivate();
        key(Qt::Key_F11);
        ASSERT_TRUE(sessionRunning());
        if (frmBoodschap->isVisible()) frmBoodschap->close();
        userOn(frmSchema);
        gLocoDataModified = 1;
        fs::remove("test.loc");
    }
    // ---- what the program stands on ----

    static std::string fileDigest(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    // Everything an answer or an input could change, as text; the emergency state apart.
    static std::string outcome() {
        QApplication::processEvents();
        std::ostringstream o;
        o << "shown:";
        std::vector<std::string> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !w->objectName().isEmpty())
                shown.push_back(w->objectName().toStdString());
        std::sort(shown.begin(), shown.end());
        for (const std::string& s : shown) o << " " << s;
        if (frmBoodschap->isVisible()) o << " message '" << frmBoodschap->tekst() << "'";
        if (frmBestandOpslaan->isVisible()) o << " question '" << frmBestandOpslaan->tekst() << "'";
        o << "\nlayout " << gLayoutFileName << " dirty " << int(gDirtyFlags) << " tracks " << gTrackCount
          << " blocks " << gBlockCount << " turnouts " << gTurnoutCount << " signals " << gSignalCount
          << " outputs " << gOutputCount << " inputs " << gInputCount << " steps " << gStepCount << " programs "
          << gStepProgramCount << " offset " << gLayoutOffset.x << "," << gLayoutOffset.y << " turnout size "
          << int(gTurnoutLengthIndex) << "," << int(gTurnoutWidthIndex);
        for (const BlockRec* b : gBlocks)
            o << " block " << b->number << " " << b->points[0].x << "," << b->points[0].y;
        o << "\nfiles:";
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file()) {
                const std::string ext = e.path().extension().string();
                if (ext == ".vtl" || ext == ".loc" || ext == ".stp" || ext == ".trj")
                    files.push_back(e.path().filename().string() + "=" + fileDigest(e.path()));
            }
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) o << " " << f;
        o << "\nsession " << int(gRunWithTrack) << int(gRunWithoutTrack) << " demo " << gDemoStep << " locos "
          << gLocoFileName << " " << gLocCount << " changed " << int(gLocoDataModified);
        for (const LocoRec* l : gLocsOnTrack)
            o << " [" << l->number << " on " << int(l->running) << " mode " << int(l->mode) << " "
              << l->direction << " speed " << l->shownSpeed << " target " << int(l->targetStep) << "]";
        o << "\neditor mode " << gEditMode << " running " << int(gEditOpRunning) << " dialog " << gActiveDialog
          << " status " << int(gStatusLineShown);
        return o.str();
    }

    static std::string withoutEditorMode(const std::string& outcome) {
        return outcome.substr(0, outcome.rfind("\neditor mode"));
    }

    // ---- after the answer: the program answers ----

    static void expectAnswering() {
        if (frmBoodschap->isVisible()) frmBoodschap->btnOK->click();
        userOn(frmSchema);
        if (sessionRunning()) {
            key(Qt::Key_Escape);
            EXPECT_EQ(gEditMode, 0u);
            EXPECT_EQ(gActiveDialog, 0);
            EXPECT_TRUE(processUntil([] { return frmSchema->mnuBestand->menuAction()->isEnabled(); }));
            // The control post takes its keys: locomotive 3's direction turns.
            if (gLocsOnTrackCount == 0) return;
            gActiveRow = 0;
            const char before = gLocsOnTrack[0]->direction;
            key(Qt::Key_R);
            EXPECT_NE(gLocsOnTrack[0]->direction, before);
        } else {
            // A tool left running by the answer (a step-program box goes on after its window) ends by Esc.
            key(Qt::Key_Escape);
            expectNothingPending();
            expectEditorFree();
        }
    }

    // ---- the doors ----

    static void clickOnImage(QPoint p, Qt::MouseButton button) {
        moveTo(p);
        QTest::mouseClick(diagram(), button, {}, p);
    }
    // The menus as they stood before the window came: on a display without a window manager nothing
    // greys them while a dialog waits.
    static void menusAsBefore() {
        const int dialog = gActiveDialog;
        gActiveDialog = 0;
        frmSchema->FormActivate();
        gActiveDialog = dialog;
    }
    static void keyOnMain(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        userOn(frmSchema);
        key(k, m);
    }
    // Locomotive 7 is asked to run; the stop takes that request away (and it is nowhere else seen).
    static void stopWith(const std::function<void()>& stop) {
        gLocsOnTrack[1]->targetStep = 5;
        stop();
    }
    static bool stopped() { return gLocsOnTrack[1]->targetStep == 0; }
    static Input keyInput(const char* name, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return {name, [k, m] { keyOnMain(k, m); }};
    }
    // The user turns to the main window first: its activation greys the menus, which then stand as before.
    static Input functionKey(const char* name, int k) {
        return {name, [k] {
                    userOn(frmSchema);
                    menusAsBefore();
                    key(k);
                }};
    }
    static std::vector<Input> menuInputs() {
        std::vector<Input> inputs;
        std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (a->menu())
                    collect(a->menu()->actions());
                else if (!a->isSeparator() && a != frmSchema->mnuAfsluiten)
                    inputs.push_back({"menu " + a->objectName().toStdString(), [a] {
                                          menusAsBefore();
                                          // Should an about box come, it goes again.
                                          QTimer aboutBox;
                                          aboutBox.setInterval(2);
                                          QObject::connect(&aboutBox, &QTimer::timeout, [] {
                                              if (frmInfo->isVisible()) frmInfo->reject();
                                          });
                                          aboutBox.start();
                                          a->trigger();
                                      }});
            }
        };
        collect(frmSchema->MainMenu1->actions());
        return inputs;
    }
    static std::vector<Door> doors() {
        const auto combo = [](QComboBox* TfrmSchema::*box) {
            return [box] {
                QComboBox* c = frmSchema->*box;
                const int other = (c->currentIndex() + 1) % std::max(c->count(), 1);
                c->setCurrentIndex(other);
                emit c->activated(other);
            };
        };
        const auto panel = [](QLabel* TfrmSchema::*label) {
            return [label] { QTest::mouseClick(frmSchema->*label, Qt::LeftButton); };
        };
        return {
            {"editor keys",
             World::Editor,
             {keyInput("b", Qt::Key_B), keyInput("v", Qt::Key_V), keyInput("d", Qt::Key_D),
              keyInput("Enter", Qt::Key_Return), keyInput("space", Qt::Key_Space),
              keyInput("Backspace", Qt::Key_Backspace), keyInput("t", Qt::Key_T), keyInput("w", Qt::Key_W),
              keyInput("Page Down", Qt::Key_PageDown), keyInput("Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier),
              keyInput("Ctrl+1", Qt::Key_1, Qt::ControlModifier), keyInput("Esc", Qt::Key_Escape)}},
            {"point-element keys",
             World::Editor,
             {keyInput("s", Qt::Key_S), keyInput("l", Qt::Key_L), keyInput("r", Qt::Key_R), keyInput("k", Qt::Key_K),
              keyInput("x", Qt::Key_X), keyInput("o", Qt::Key_O), keyInput("i", Qt::Key_I),
              keyInput("p", Qt::Key_P)}},
            {"undo and redo",
             World::Editor,
             {keyInput("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier),
              keyInput("Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier),
              keyInput("Ctrl+Y", Qt::Key_Y, Qt::ControlModifier)}},
            {"canvas clicks",
             World::Editor,
             {{"left click beside the layout", [] { clickOnImage({600, 120}, Qt::LeftButton); }},
              {"right click beside the layout", [] { clickOnImage({600, 120}, Qt::RightButton); }, false, true},
              {"left click on block 2", [] { clickOnImage(block2, Qt::LeftButton); }, false, true},
              {"right click on block 2", [] { clickOnImage(block2, Qt::RightButton); }, false, true},
              {"right click on the track", [] { clickOnImage(trackMiddle, Qt::RightButton); }, false, true},
              {"tool bar 'l'", [] { QTest::mouseClick(frmSchema->ClientArea, Qt::LeftButton, {}, QPoint(42, 26)); }}}},
            {"menus", World::Editor, menuInputs()},
            {"function keys",
             World::Editor,
             {functionKey("F5", Qt::Key_F5), functionKey("F6", Qt::Key_F6), functionKey("F7", Qt::Key_F7),
              functionKey("F8", Qt::Key_F8), functionKey("F9", Qt::Key_F9), functionKey("F10", Qt::Key_F10),
              functionKey("F11", Qt::Key_F11)}},
            {"editor panels",
             World::Editor,
             {{"turnout length", combo(&TfrmSchema::cboWissellengte)},
              {"turnout width", combo(&TfrmSchema::cboWisselbreedte)},
              {"visibility label", panel(&TfrmSchema::lblVisuNummer)}}},
            {"session keys",
             World::Session,
             {keyInput("l", Qt::Key_L), keyInput("L", Qt::Key_L, Qt::ShiftModifier), keyInput("m", Qt::Key_M),
              keyInput("r", Qt::Key_R), keyInput("Up", Qt::Key_Up), keyInput("Down", Qt::Key_Down),
              keyInput("+", Qt::Key_Plus), keyInput("-", Qt::Key_Minus), keyInput("Right", Qt::Key_Right),
              keyInput("x", Qt::Key_X), keyInput("Enter", Qt::Key_Return), keyInput("b", Qt::Key_B)}},
            {"emergency stop",
             World::Session,
             {{"space", [] { stopWith([] { keyOnMain(Qt::Key_Space); }); }, true},
              {"s", [] { stopWith([] { keyOnMain(Qt::Key_S); }); }, true},
              {"stop button", [] { stopWith([] { frmSchema->btnNstop->click(); }); }, true}}},
            {"session buttons",
             World::Session,
             {{"Lok 1", [] { frmSchema->btnLok[0]->click(); }},
              {"Mode 1", [] { frmSchema->btnMode[0]->click(); }},
              {"Richting 1", [] { frmSchema->btnRich[0]->click(); }},
              {"speed label held", [] {
                   QTest::mousePress(frmSchema->lblSnelheid[1], Qt::LeftButton);
                   frmSchema->Timer1Timer();
                   QTest::mouseRelease(frmSchema->lblSnelheid[1], Qt::LeftButton);
               }}}},
            {"session clicks",
             World::Session,
             {{"left click on locomotive 3", [] { clickOnImage({150, 100}, Qt::LeftButton); }},
              {"right click on locomotive 3", [] { clickOnImage({150, 100}, Qt::RightButton); }},
              {"left click beside the layout", [] { clickOnImage({600, 400}, Qt::LeftButton); }}}},
            {"session menus", World::Session, menuInputs()},
            {"session function keys",
             World::Session,
             {functionKey("F2", Qt::Key_F2), functionKey("F3", Qt::Key_F3), functionKey("F4", Qt::Key_F4),
              functionKey("F10", Qt::Key_F10), functionKey("F11", Qt::Key_F11)}},
            {"session panels",
             World::Session,
             {{"clock", panel(&TfrmSchema::lblTijd)}, {"network", panel(&TfrmSchema::lblNet)}}},
        };
    }

    // ---- the waiting windows ----

    static void stepWindowWithOneStep() {
        startEditor();
        key(Qt::Key_P);
        clickAt({600, 120});
        ASSERT_TRUE(frmStappen->isVisible());
        frmStappen->strgrdStappen->setCurrentCell(frmStappen->strgrdStappen->rowCount() - 1, 0);
        frmStappen->btnStapInvoegen->click();
        userOn(frmSchema);
    }
    static std::vector<Waiter> waiters() {
        const auto menuOpens = [](QAction* TfrmSchema::*item, uint8_t dirty) {
            return [item, dirty] {
                startEditor(dirty);
                menu(item);
            };
        };
        return {
            {"Nieuw Bestand",
             World::Editor,
             menuOpens(&TfrmSchema::mnuNieuw, 0),
             {{"OK", [] { typeName("nieuw"); }}, {"Annuleren", [] { press(frmBestandNieuw->btnAnnuleren); }}}},
            {"Bestand openen",
             World::Editor,
             menuOpens(&TfrmSchema::mnuOpenen, 0),
             {{"ander.vtl", [] { choose("ander.vtl"); }},
              {"Annuleren", [] { press(frmBestandOpenen->btnAnnuleren); }}}},
            {"Bestand verwijderen",
             World::Editor,
             menuOpens(&TfrmSchema::mnuVerwijderen, 0),
             {{"ander.vtl, Ja",
               [] {
                   chooseAndConfirm("ander.vtl");
                   closeMessage("Volgende bestanden werden verwijderd :\n- ander.vtl");
               }},
              {"Annuleren", [] { press(frmBestandOpenen->btnAnnuleren); }}}},
            {"the layout's save question",
             World::Editor,
             menuOpens(&TfrmSchema::mnuNieuw, 2),
             {{"Ja",
               [] {
                   ja();
                   press(frmBestandNieuw->btnAnnuleren);
               }},
              {"Neen",
               [] {
                   neen();
                   press(frmBestandNieuw->btnAnnuleren);
               }},
              {"Annuleren", annuleren}}},
            {"the direction question of Opslaan",
             World::Editor,
             menuOpens(&TfrmSchema::mnuOpslaan, 1),
             {{"Ja", [] { press(frmEerstePunt->btnJa); }},
              {"Nee", [] { press(frmEerstePunt->btnNee); }},
              {"Annuleren", [] { press(frmEerstePunt->btnAnnuleren); }}},
             false,
             true},
            {"Gegevens blok",
             World::Editor,
             [] {
                 startEditor();
                 key(Qt::Key_F6);
                 clickAt(block2);
             },
             {{"OK", [] { press(frmSektie->btnOK); }}, {"Annuleren", [] { press(frmSektie->btnAnnuleren); }}},
             false,
             true},
            {"the track's dialog",
             World::Editor,
             [] {
                 startEditor();
                 clickAt(trackMiddle, Qt::RightButton);
             },
             {{"OK", [] { press(frmSpoor->btnOK); }}, {"Annuleren", [] { press(frmSpoor->btnAnnuleren); }}},
             false,
             true},
            {"Toevoegen nieuw stappenprogramma",
             World::Editor,
             stepWindowWithOneStep,
             {{"Annuleren", [] { press(frmStappen->btnAnnuleren); }},
              {"Esc, Ja",
               [] {
                   whenModal([](QWidget* m) {
                       if (m == frmBevestig) frmBevestig->btnJa->click();
                   });
                   userOn(frmStappen);
                   QTest::keyClick(frmStappen, Qt::Key_Escape);
               }}}},
            {"the route window",
             World::Editor,
             menuOpens(&TfrmSchema::mnuTrajNieuw, 0),
             {{"Annuleren", [] { press(frmTraject->btnAnnuleren); }}},
             false,
             true},
            {"Rode punten geven eindpunten aan",
             World::Editor,
             [] {
                 startEditor(1);
                 key(Qt::Key_F11);
                 ASSERT_TRUE(frmEerstePunt->isVisible());
                 frmEerstePunt->btnJa->click();
             },
             {{"Ja",
               [] {
                   frmBevestig->btnJa->click();
               }},
              {"Nee", [] { frmBevestig->btnNee->click(); }}},
             true},
            {"the session's stop question",
             World::Session,
             [] {
                 startSession();
                 key(Qt::Key_F10);
             },
             {{"Ja", ja}, {"Neen", neen}, {"Annuleren", annuleren}}},
            {"the locomotive file's name dialog",
             World::Session,
             [] {
                 startSession();
                 gLocoDataModified = 0;
                 menu(&TfrmSchema::mnuNieuw);
             },
             {{"OK", [] { typeName("nieuw"); }}, {"Annuleren", [] { press(frmBestandNieuw->btnAnnuleren); }}}},
        };
    }

    static bool waiting() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frmSchema && w->isVisible() && w != frmBoodschap) return true;
        return false;
    }

    // One run: the window comes, the inputs are given one by one (after each the program stands as it
    // stood), the answer is given and the outcome is the one without inputs.
    static void run(const Waiter& w, const Answer& a, const std::vector<const Input*>& inputs,
                    const std::string* reference, std::string* outcomeOut) {
        std::string trace = std::string(w.name) + " /";
        for (const Input* i : inputs) trace += " " + i->name;
        trace += " / " + std::string(a.name);
        SCOPED_TRACE(trace);
        // A question that neither the window nor its answer asks (an input that got through brought it)
        // is refused after a while, and the run fails instead of waiting for it.
        QTimer strayQuestion;
        QWidget* seen = nullptr;
        int seenFor = 0;
        strayQuestion.setInterval(2);
        QObject::connect(&strayQuestion, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != seen) {
                seen = modal;
                seenFor = 0;
            }
            if (!modal || (w.modal && modal == frmBevestig) || ++seenFor < 50) return;
            ADD_FAILURE() << "a question came that the answer does not ask: "
                          << (modal == frmBevestig ? frmBevestig->tekst() : modal->objectName().toStdString());
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
        strayQuestion.start();
        const auto giveAll = [&] {
            std::string before = outcome();
            for (const Input* i : inputs) {
                i->give();
                if (i->emergencyStop) {
                    EXPECT_TRUE(stopped()) << i->name << ": the stop did not act";
                }
                const std::string now = outcome();
                if (i->emergencyStop) {
                    // The stop ends a click mode of the control post; the dialogs keep their own action.
                    EXPECT_EQ(withoutEditorMode(now), withoutEditorMode(before)) << "after " << i->name;
                } else {
                    EXPECT_EQ(now, before) << "after " << i->name;
                }
                before = now;
                if (::testing::Test::HasFailure()) return;
            }
        };
        if (w.modal) {
            whenModal([&](QWidget*) {
                giveAll();
                a.give();
            });
            w.open();
        } else {
            w.open();
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_TRUE(waiting()) << "nothing waits";
            giveAll();
            a.give();
        }
        if (::testing::Test::HasFatalFailure()) return;
        const std::string after = outcome();
        if (reference) {
            EXPECT_EQ(after, *reference) << "the answer did something else";
        }
        if (outcomeOut) *outcomeOut = after;
        expectAnswering();
    }

    struct Case {
        const Waiter* waiter;
        const Answer* answer;
        std::string reference;
        std::vector<const Input*> inputs;  // every input the window's world takes and does not take as answer
        std::vector<std::vector<const Input*>> byDoor;
    };

    static bool longRun() {
        const char* v = std::getenv("VESTREL_LONG_INPUT_TABLE");
        return v && *v && std::string(v) != "0";
    }
};

TEST_F(InputAdmission, NothingButTheCloseAndTheEmergencyStopReachesTheMainWindowWhileAnAnswerWaits) {
    const std::vector<Door> allDoors = doors();
    const std::vector<Waiter> allWaiters = waiters();

    // Every window with every answer, with its outcome when nothing comes between.
    std::vector<Case> cases;
    for (const Waiter& w : allWaiters)
        for (const Answer& a : w.answers) {
            Case c{&w, &a, {}, {}, {}};
            run(w, a, {}, nullptr, &c.reference);
            ASSERT_FALSE(::testing::Test::HasFailure()) << w.name << " / " << a.name << " without inputs";
            for (const Door& d : allDoors) {
                if (d.world != w.world) continue;
                std::vector<const Input*> door;
                for (const Input& i : d.inputs)
                    if (!(w.takesPicks && i.pick)) door.push_back(&i);
                c.inputs.insert(c.inputs.end(), door.begin(), door.end());
                c.byDoor.push_back(door);
            }
            cases.push_back(std::move(c));
        }
    const auto find = [&](const char* window, const char* answer) -> const Case& {
        for (const Case& c : cases)
            if (std::string(c.waiter->name) == window && std::string(c.answer->name) == answer) return c;
        ADD_FAILURE() << "no case " << window << " / " << answer;
        return cases.front();
    };
    const auto input = [&](const char* door, const std::string& name) -> const Input* {
        for (const Door& d : allDoors)
            if (std::string(d.name) == door)
                for (const Input& i : d.inputs)
                    if (i.name == name) return &i;
        ADD_FAILURE() << "no input " << door << " / " << name;
        return &allDoors.front().inputs.front();
    };
    const auto runCase = [&](const Case& c, const std::vector<const Input*>& inputs) {
        run(*c.waiter, *c.answer, inputs, &c.reference, nullptr);
    };

    // The cases seen on the program.
    const struct {
        const char* window;
        const char* answer;
        std::vector<std::pair<const char*, std::string>> inputs;
    } seen[] = {
        {"Nieuw Bestand", "OK", {{"menus", "menu mnuDemoStuurpost1"}}},
        {"Bestand openen", "ander.vtl", {{"menus", "menu mnuDemoMaakTraject"}}},
        {"Bestand openen", "ander.vtl", {{"menus", "menu mnuDemoStuurpost1"}}},
        {"Bestand verwijderen", "ander.vtl, Ja", {{"menus", "menu mnuDemoStuurpost1"}}},
        {"the direction question of Opslaan", "Ja", {{"function keys", "F11"}}},
        // Found by the table: the route window takes picks on the diagram, not the tool bar's letters.
        {"the route window", "Annuleren", {{"canvas clicks", "tool bar 'l'"}}},
        {"Gegevens blok", "OK", {{"point-element keys", "s"}}},
        {"Gegevens blok", "Annuleren",
         {{"point-element keys", "r"}, {"canvas clicks", "left click beside the layout"}}},
        {"Gegevens blok", "OK", {{"point-element keys", "s"}, {"canvas clicks", "left click beside the layout"}}},
        {"the session's stop question", "Ja",
         {{"session keys", "l"}, {"session keys", "m"}, {"session keys", "r"}, {"session keys", "L"}}},
        {"the session's stop question", "Neen", {{"session keys", "L"}, {"session keys", "x"}}},
        {"the session's stop question", "Neen", {{"emergency stop", "space"}, {"session keys", "l"}}},
    };
    for (const auto& s : seen) {
        std::vector<const Input*> inputs;
        for (const auto& [door, name] : s.inputs) inputs.push_back(input(door, name));
        runCase(find(s.window, s.answer), inputs);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // Generated: per seed, every case takes one input of each of its doors, in a random order. A door
    // hands its inputs round in turn from a random one, so that every input of a small door comes.
    const int seeds = longRun() ? 40 : 2;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        std::vector<size_t> turn(allDoors.size() * 2);
        for (size_t& t : turn) t = random();
        for (const Case& c : cases) {
            std::vector<const Input*> inputs;
            for (size_t d = 0; d < c.byDoor.size(); ++d)
                if (!c.byDoor[d].empty()) inputs.push_back(c.byDoor[d][turn[d]++ % c.byDoor[d].size()]);
            std::shuffle(inputs.begin(), inputs.end(), random);
            SCOPED_TRACE("seed " + std::to_string(seed));
            runCase(c, inputs);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // The long run: every input alone, with every answer.
    if (longRun())
        for (const Case& c : cases)
            for (const Input* i : c.inputs) {
                runCase(c, {i});
                if (::testing::Test::HasFatalFailure()) return;
            }
}

// The close request passes whatever waits and asks its own questions first: the steps of a new step
// program go only when the user says so, however the program is left.
TEST_F(InputAdmission, LeavingTheProgramAsksBeforeTheStepsOfANewProgramGo) {
    const struct {
        const char* name;
        std::function<void()> close;
    } closes[] = {
        {"close box", [] { frmSchema->close(); }},
        {"Bestand -> Afsluiten",
         [] {
             menusAsBefore();
             frmSchema->mnuAfsluiten->trigger();
         }},
        {"F12",
         [] {
             userOn(frmSchema);
             menusAsBefore();
             key(Qt::Key_F12);
         }},
    };
    for (const auto& c : closes)
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? " / Ja" : " / Nee"));
            stepWindowWithOneStep();
            const int steps = gStepCount;
            std::string asked;
            whenModal([&asked, yes](QWidget* modal) {
                ASSERT_EQ(modal, frmBevestig);
                asked = frmBevestig->tekst();
                (yes ? frmBevestig->btnJa : frmBevestig->btnNee)->click();
            });
            c.close();
            EXPECT_EQ(asked, "Het nieuwe stappenprogramma is nog niet opgeslagen. Bent u zeker dat u wilt sluiten ?");
            if (yes) {
                // The layout's own question follows when the box made it a changed layout.
                if (frmBestandOpslaan->isVisible()) neen();
                EXPECT_FALSE(frmSchema->isVisible()) << "the program still runs";
            } else {
                EXPECT_TRUE(frmSchema->isVisible());
                EXPECT_TRUE(frmStappen->isVisible());
                EXPECT_EQ(gStepCount, steps);
                press(frmStappen->btnAnnuleren);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
}

// The close request while the direction question of a save waits: the question keeps waiting for the
// user's answer, even when the pointer's last point lies on the end the question asks about.
TEST_F(InputAdmission, TheCloseLeavesTheDirectionQuestionToTheUser) {
    startEditor(1);
    menu(&TfrmSchema::mnuOpslaan);
    ASSERT_TRUE(frmEerstePunt->isVisible());
    const std::string saved = fileDigest("baan.vtl");
    gMousePoint = {260, 200};  // block 1's last point: its 'Ja'
    EXPECT_FALSE(frmSchema->close());
    EXPECT_TRUE(frmEerstePunt->isVisible());
    EXPECT_EQ(fileDigest("baan.vtl"), saved);
    EXPECT_EQ(gDirtyFlags, 1);
    press(frmEerstePunt->btnJa);
    EXPECT_NE(fileDigest("baan.vtl"), saved);
    EXPECT_EQ(gDirtyFlags, 0);
    // Leaving with a changed layout: "Ja" to save asks the directions, and their answer ends the program.
    gDirtyFlags = 1;
    EXPECT_FALSE(frmSchema->close());
    expectQuestion("Wilt u de spoorbaan opslaan ?");
    ja();
    ASSERT_TRUE(frmEerstePunt->isVisible());
    press(frmEerstePunt->btnJa);
    EXPECT_FALSE(frmSchema->isVisible()) << "the program still runs";
    EXPECT_EQ(gDirtyFlags, 0);
}

}  // namespace

// A speed label held when a question comes: its key repeats on every tick while pressed, but not behind
// the question; the answer acts on the speed the user saw when the question came.
TEST_F(InputAdmission, ALabelHeldWhenAQuestionComesRepeatsNothingBehindIt) {
    startSession();
    // Locomotive 3 runs in shunting mode (its speed free of the turnouts ahead); its speed label is held.
    gActiveRow = 0;
    for (const int k : {Qt::Key_L, Qt::Key_M, Qt::Key_M}) keyOnMain(k);
    ASSERT_TRUE(gLocsOnTrack[0]->running);
    ASSERT_EQ(gLocsOnTrack[0]->mode, 0);
    QLabel* label = frmSchema->lblSnelheid[0];
    QTest::mousePress(label, Qt::LeftButton);
    frmSchema->Timer1Timer();
    const int held = gLocsOnTrack[0]->targetStep;
    EXPECT_GT(held, 0) << "the held label does not raise the speed";
    // The other hand leaves the program: the question whether to save the locomotives comes.
    key(Qt::Key_F12);
    expectQuestion("Wilt u de locs opslaan in bestand test.loc?");
    const std::string before = outcome();
    for (int k = 0; k < 3; ++k) frmSchema->Timer1Timer();
    EXPECT_EQ(outcome(), before);
    QTest::mouseRelease(label, Qt::LeftButton);
    annuleren();
    EXPECT_EQ(gLocsOnTrack[0]->targetStep, held);
    // The control post answers again; the locomotive is brought to a stand.
    keyOnMain(Qt::Key_Up);
    EXPECT_EQ(gLocsOnTrack[0]->targetStep, held + 1);
    for (int k = 0; k < 4 && gLocsOnTrack[0]->targetStep > 0; ++k) keyOnMain(Qt::Key_Down);
    EXPECT_EQ(gLocsOnTrack[0]->targetStep, 0);
    expectNothingPending();
}

// The close request over a window that waits, its question cancelled: the window still waits with its own
// action, takes its picks and its answer as without the close, and the program answers afterwards. (The
// close may end the editor's tool behind an element dialog: that tool is not the dialog's answer.)
TEST_F(InputAdmission, TheCloseCancelledLeavesTheWaitingWindowItsAction) {
    const std::vector<Waiter> all = waiters();
    const auto state = [] { return std::regex_replace(outcome(), std::regex(" running \\d+"), ""); };
    const struct {
        const char* window;
        const char* answer;
        std::function<void()> pick;  // what the user does in the window before answering it
    } rows[] = {
        {"the route window", "Annuleren", [] { clickAt(block2); }},
        {"Gegevens blok", "OK", [] {}},
        {"the track's dialog", "Annuleren", [] {}},
        {"Nieuw Bestand", "OK", [] {}},
        {"Bestand openen", "ander.vtl", [] {}},
    };
    for (const auto& r : rows) {
        const Waiter* w = nullptr;
        const Answer* a = nullptr;
        for (const Waiter& x : all)
            if (std::string(x.name) == r.window) w = &x;
        ASSERT_NE(w, nullptr) << r.window;
        for (const Answer& x : w->answers)
            if (std::string(x.name) == r.answer) a = &x;
        ASSERT_NE(a, nullptr) << r.answer;
        std::string expected[2];
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(r.window) + " / " + r.answer + (closed ? " / close cancelled" : ""));
            w->open();
            if (::testing::Test::HasFatalFailure()) return;
            // The layout changed, so that the close asks.
            gDirtyFlags |= 2;
            const std::string before = state();
            if (closed) {
                menusAsBefore();
                frmSchema->mnuAfsluiten->trigger();
                expectQuestion("Wilt u de spoorbaan opslaan ?");
                annuleren();
                EXPECT_EQ(state(), before) << "the cancelled close left the window otherwise";
            }
            r.pick();
            expected[closed] = state();
            a->give();
            expected[closed] += "\n" + state();
            expectAnswering();
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_EQ(expected[1], expected[0]) << r.window << " / " << r.answer;
    }
    // During a session the close's question closes the locomotive's placing window itself: cancelled, the
    // question gives back nothing, and nothing is left pending.
    startSession();
    menusAsBefore();
    frmSchema->mnuLocToevoegen->trigger();
    ASSERT_TRUE(frmLok->isVisible());
    menusAsBefore();
    frmSchema->mnuAfsluiten->trigger();
    expectQuestion("Wilt u de locs opslaan in bestand test.loc?");
    EXPECT_FALSE(frmLok->isVisible());
    annuleren();
    EXPECT_EQ(gEditMode, 0u);
    EXPECT_EQ(gActiveDialog, 0);
    expectAnswering();
}
