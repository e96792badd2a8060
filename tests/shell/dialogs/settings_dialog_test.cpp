// The settings dialog on the running main window: field corrections, the parallel-port address,
// what OK applies and writes, and what a session or the client mode locks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "layout/editor/editor_dispatch.h"
#include "layout/files/layout_file.h"
#include "layout/model/layout_model.h"
#include "link/dialogs/untComVrij.h"
#include "network/model/net_config_file.h"
#include "network/model/net_state.h"
#include "shell/config/messages.h"
#include "shell/config/settings_pages.h"
#include "shell/config_fixture.h"
#include "shell/dialogs/untBestandOpenen.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/main/session.h"
#include "shell/model/app_state.h"
#include "shell/model/settings.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"

using testsupport::readBytes;

namespace {

// The question the confirmation dialog asks when the scale changes; the tests compare
// lastDialogMessage against it to tell whether the question came up.
constexpr const char* kKeepLengths = "Wilt u de lengtes van de sporen in centimeter behouden ?";

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override { program.start(); }
    // Opens page 0 and returns the one program-wide dialog. Every call returns the same instance,
    // so a reference taken earlier stays valid after the dialog is opened again.
    static TfrmInstellingen& open() {
        showSettingsPage(0);
        return *frmInstellingen;
    }
    static void answer(bool ja) {
        // Clicks Ja or Nee only when the confirmation dialog is the modal; any other modal is left
        // alone.
        whenModal([ja](QWidget* modal) {
            if (modal == frmBevestig) (ja ? frmBevestig->btnJa : frmBevestig->btnNee)->click();
        });
    }
    // Adds one straight segment from (100,100) to (300,100). Tests check whether points[1].x is
    // still 300 to tell whether the layout was rescaled.
    static void addTrack() {
        auto track = std::make_unique<TrackRec>();
        track->points[0] = {100, 100};
        track->points[1] = {300, 100};
        track->segments = 1;
        gTracks.append(std::move(track));
    }
    RunningProgram program;
};

struct FieldCase {
    const char* field;
    const char* typed;
    const char* corrected;
};

TEST_F(SettingsDialog, NumberFieldsAreCorrectedOnLeavingThem) {
    // The corrected values bound each field. The time base stays within 1..60. edtSnelhOranje
    // moves into 30..70, except that 0 is kept. edtLengteKorte is capped at 300. The zoom stays
    // within 10..500.
    const FieldCase cases[] = {{"mskedtTijdbasis", "12", "12"}, {"mskedtTijdbasis", "0", "1"},
                               {"mskedtTijdbasis", "75", "60"}, {"edtSnelhOranje", "10", "30"},
                               {"edtSnelhOranje", "0", "0"},    {"edtSnelhOranje", "80", "70"},
                               {"edtSnelhOranje", "45", "45"},  {"edtLengteKorte", "400", "300"},
                               {"edtBeeldZoom", "5", "10"},     {"edtBeeldZoom", "600", "500"}};
    TfrmInstellingen& d = open();
    for (const FieldCase& c : cases) {
        auto* edit = d.findChild<QLineEdit*>(c.field);
        ASSERT_NE(edit, nullptr) << c.field;
        edit->selectAll();
        // The field is emptied and typed into key by key, and Return leaves it; the text is
        // trimmed because the field may pad it.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text().trimmed(), c.corrected) << c.field << " " << c.typed;
    }
}

// setText leaves no field, so these corrections can only come from OK applying the same bounds
// when it takes the values.
TEST_F(SettingsDialog, OkHoldsTheCorrectionsOfFieldsNotLeft) {
    TfrmInstellingen& d = open();
    d.mskedtTijdbasis->setText("0");
    d.edtSnelhOranje->setText("10");
    d.edtLengteKorte->setText("999");
    d.btnOK->click();
    EXPECT_EQ(gTimeBase, 1);
    EXPECT_EQ(gSettings.edtSnelhOranje, 30);
    EXPECT_EQ(gSettings.edtLengteKorte, 300);
}

struct LptCase {
    const char* address;
    int pick;  // 1 LPT1, 2 LPT2
    const char* after;
};

// Switching to LPT2 turns 378 into 278, and switching to LPT1 turns 278 into 378. Any other
// address, such as 3BC, is kept.
TEST_F(SettingsDialog, ChoosingAParallelPortSwitchesOnlyTheOtherPortsUsualAddress) {
    const LptCase cases[] = {{"378", 2, "278"}, {"3BC", 2, "3BC"}, {"278", 2, "278"},
                             {"278", 1, "378"}, {"378", 1, "378"}, {"3BC", 1, "3BC"}};
    gSettings.chboDirectBooster = 1;
    TfrmInstellingen& d = open();
    for (const LptCase& c : cases) {
        // Each case starts from index 0, so the pick is a real change of port.
        d.cboS88poort->setCurrentIndex(0);
        d.edtLPTAdres->setText(c.address);
        d.cboS88poort->setCurrentIndex(c.pick);
        // activated is emitted by hand because setCurrentIndex only emits currentIndexChanged, and
        // the dialog reacts to activated.
        emit d.cboS88poort->activated(c.pick);
        EXPECT_EQ(d.edtLPTAdres->text(), c.after) << c.address << " LPT" << c.pick;
        EXPECT_FALSE(d.edtLPTAdres->isHidden());
    }
    // Index 4 is not a parallel port: the address field hides and the baud rate box shows.
    d.cboS88poort->setCurrentIndex(4);
    emit d.cboS88poort->activated(4);
    EXPECT_TRUE(d.edtLPTAdres->isHidden());
    EXPECT_FALSE(d.cboS88Baudrate->isHidden());
}

TEST_F(SettingsDialog, ResetWritesThePortsUsualAddress) {
    // Reset writes the usual address of the selected port: 378 for index 1, 278 for index 2, and
    // 378 for index 5.
    const std::pair<int, const char*> cases[] = {{1, "378"}, {2, "278"}, {5, "378"}};
    TfrmInstellingen& d = open();
    for (const auto& [port, address] : cases) {
        d.cboS88poort->setCurrentIndex(port);
        d.edtLPTAdres->setText("3BC");
        d.btnResetLPTAdres->click();
        EXPECT_EQ(d.edtLPTAdres->text(), address) << port;
    }
}

// The stored address is shown as bare upper-case hex. Text that does not parse as hex leaves the
// stored value untouched.
TEST_F(SettingsDialog, AnAddressThatIsNotHexadecimalKeepsTheOldOne) {
    gSettings.edtLPTAdres = 0x3BC;
    TfrmInstellingen& d = open();
    EXPECT_EQ(d.edtLPTAdres->text(), "3BC");
    d.edtLPTAdres->setText("XYZ");
    d.btnOK->click();
    EXPECT_EQ(gSettings.edtLPTAdres, 0x3BC);
}

TEST_F(SettingsDialog, TheBackgroundNameHoldsWhatTheConfigurationKeeps) {
    TfrmInstellingen& d = open();
    d.btnBeeldGroep->click();
    EXPECT_EQ(d.btnBeeldGroep->text(), "X");
    // Thirty characters are typed and only the first 25 are accepted, the same limit as the
    // message in the next test.
    QTest::keyClicks(d.edtBeeldNaam, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(d.edtBeeldNaam->text(), "abcdefghijklmnopqrstuvwxy");
}

TEST_F(SettingsDialog, ABackgroundPictureIsChosenByDoubleClickUpToTheNameLengthKept) {
    // "achtergrond.bmp" has 15 characters and is taken. The second name has 27 characters, over
    // the limit of 25, so the field stays empty and a message says so.
    const std::pair<std::string, bool> cases[] = {{"achtergrond.bmp", true}, {"een_heel_lange_naam_xyz.bmp", false}};
    TfrmInstellingen& d = open();
    d.btnBeeldGroep->click();
    for (const auto& [name, taken] : cases) {
        // A file starting with the bytes 'B','M' is enough for the chooser to select.
        testsupport::writeBytes(name, {'B', 'M'});
        d.edtBeeldNaam->clear();
        whenModal([file = name](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            if (!chooser) {
                modal->close();
                return;
            }
            chooser->selectFile(QString::fromStdString(file));
            static_cast<QDialog*>(chooser)->accept();
        });
        QTest::mouseDClick(d.edtBeeldNaam, Qt::LeftButton);
        if (taken) {
            EXPECT_EQ(d.edtBeeldNaam->text().toStdString(), name);
        } else {
            EXPECT_EQ(d.edtBeeldNaam->text(), "");
            EXPECT_EQ(lastDialogMessage(), "Max. naamlengte = 25");
        }
    }
}

TEST_F(SettingsDialog, TheGuardWarningShowsForDirectModeWithoutTheGuard) {
    // The warning on the main window shows only for direct mode with the guard off. The dialog is
    // opened anew for each case, since OK closes it.
    const std::pair<bool, bool> cases[] = {{false, true}, {true, false}};  // guard on, warning shown
    for (const auto& [guard, warning] : cases) {
        TfrmInstellingen& d = open();
        d.chboDirectBooster->setChecked(true);
        d.chboKortsluitbeveiliging->setChecked(guard);
        d.btnOK->click();
        EXPECT_EQ(!frmSchema->lblKortsluitbeveiliging->isHidden(), warning) << guard;
    }
}

TEST_F(SettingsDialog, AZoomChangeAloneRescalesWithoutAsking) {
    addTrack();
    // Nee is set up beforehand, so if the keep-lengths question did come up it would leave the
    // track unrescaled; the message check below shows it does not come up.
    answer(false);
    TfrmInstellingen& d = open();
    // The zoom list index is the zoom digit minus '1', so digit '1' is index 0.
    EXPECT_EQ(d.cboZoom->currentIndex(), gZoomDigit - '1');
    d.cboZoom->setCurrentIndex(gZoomDigit - '1' + 1);
    const char before = gZoomDigit;
    d.btnOK->click();
    EXPECT_EQ(gZoomDigit, before + 1);
    EXPECT_NE(lastDialogMessage(), kKeepLengths);
    EXPECT_NE(gTracks[0]->points[1].x, 300);
}

TEST_F(SettingsDialog, AZoomTheListLacksIsKeptByOk) {
    addTrack();
    gZoomDigit = '7';
    TfrmInstellingen& d = open();
    // A zoom digit with no matching entry leaves the list with no selection (-1). OK then keeps
    // the digit and does not rescale.
    EXPECT_EQ(d.cboZoom->currentIndex(), -1);
    d.btnOK->click();
    EXPECT_EQ(gZoomDigit, '7');
    EXPECT_EQ(gTracks[0]->points[1].x, 300);
}

TEST_F(SettingsDialog, AScaleChangeAsksWhetherToKeepTheLengths) {
    // Scale digit '5' is index 4, so index 6 makes the digit '7'. The question is asked for either
    // answer, and only Ja moves the track end.
    for (const bool ja : {false, true}) {
        gTracks.clear();
        addTrack();
        gScaleDigit = '5';
        TfrmInstellingen& d = open();
        d.cboSchaal->setCurrentIndex(6);
        answer(ja);
        d.btnOK->click();
        EXPECT_EQ(lastDialogMessage(), kKeepLengths);
        EXPECT_EQ(gScaleDigit, '7');
        // Keeping the lengths in centimetres shrinks the diagram for the smaller scale.
        EXPECT_EQ(gTracks[0]->points[1].x != 300, ja) << ja;
    }
}

TEST_F(SettingsDialog, ANewOrientationIsTakenAndStored) {
    TfrmInstellingen& d = open();
    d.cboOrientatie->setCurrentIndex(2);
    d.btnOK->click();
    EXPECT_EQ(gOrientation, 2);
    CfgFixture f;
    f.orientation = 2;
    // The expected file is the default fixture with only the orientation changed, so OK rewrote
    // every other byte unchanged.
    EXPECT_EQ(readBytes("vestrel.cfg"), f.bytes());
}

// The 46 ms box gives the timer a 45 ms interval; cleared, it gives 30 ms. Either change resets
// gTickPeriod to 0. The test sets gTickPeriod before each OK so that the reset can be seen.
TEST_F(SettingsDialog, ANewCycleTimeSetsTheTimerAndLearnsThePeriodAgain) {
    gTickPeriod = 30;
    TfrmInstellingen& d = open();
    d.chboCyclus46ms->setChecked(true);
    d.btnOK->click();
    EXPECT_EQ(frmSchema->Timer1->interval(), 45);
    EXPECT_EQ(gTickPeriod, 0u);
    gTickPeriod = 45;
    open().chboCyclus46ms->setChecked(false);
    frmInstellingen->btnOK->click();
    EXPECT_EQ(frmSchema->Timer1->interval(), 30);
    EXPECT_EQ(gTickPeriod, 0u);
}

TEST_F(SettingsDialog, OkWritesTheConfigurationFile) {
    TfrmInstellingen& d = open();
    d.mskedtTijdbasis->setText("12");
    d.edtSnelhOranje->setText("40");
    d.edtLengteKorte->setText("120");
    d.chboDirectBooster->click();
    d.cboCompoortb->setCurrentIndex(2);
    d.cboBaudrate->setCurrentIndex(2);
    d.cboS88poort->setCurrentIndex(2);
    d.edtLPTAdres->setText("278");
    d.chboKortsluitbeveiliging->click();
    d.chboPosV->setChecked(true);
    d.chboVisuNummer->setChecked(true);
    d.chboWagondetectie->setChecked(true);
    d.btnOK->click();
    // Combo index 2 is stored as the character '2' for both ports and as 9600 for the baud rate.
    // The clicked guard is stored as 2.
    CfgFixture f;
    f.timeBase = 12;
    f.snelhOranje = 40;
    f.lengteKorte = 120;
    f.directBooster = 1;
    f.compoortb = '2';
    f.baudrate = 9600;
    f.s88poort = '2';
    f.lptAdres = 0x278;
    f.kortsluit = 2;
    f.visuNummer = 1;
    f.wagondetectie = 1;
    EXPECT_EQ(readBytes("vestrel.cfg"), f.bytes());
}

TEST_F(SettingsDialog, OkWritesTheServerOfTheNetworkFile) {
    TfrmInstellingen& d = open();
    d.edtPCAdres->setText("10.0.0.7");
    QTest::keyClicks(d.edtPCNaam, "centrale");
    // Typing a name blanks the address mask, leaving only its dots and padding, and the network
    // file gets the name with an empty address.
    EXPECT_EQ(d.edtPCAdres->displayText(), "   .   .   .   ");  // a name replaces the address
    d.btnOK->click();
    NetConfig config;
    ASSERT_TRUE(readNetConfigFile(kNetConfigFileName, config));
    EXPECT_EQ(config.name, "centrale");
    EXPECT_EQ(config.address, "");
}

TEST_F(SettingsDialog, TheClientModeLocksPortsAndProtocol) {
    // gNetMode 40 puts the dialog in client mode: every listed port, protocol, scale and time-base
    // control is disabled, Klient is checked and the server group is shown.
    gNetMode = 40;
    TfrmInstellingen& d = open();
    for (QWidget* w : std::initializer_list<QWidget*>{d.cboCompoort, d.btnCompoort, d.cboS88poort, d.cboBaudrate,
                                                      d.chboDirectBooster, d.radbtnP50X, d.radbtnP50_P50X, d.chboCTS,
                                                      d.cboSchaal, d.mskedtTijdbasis})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.rbtnKlient->isChecked());
    EXPECT_FALSE(d.grpServer->isHidden());
}

TEST_F(SettingsDialog, ASessionLocksScaleAndZoomAndTrackControlLocksThePorts) {
    // Running without the track locks only scale, zoom and chboVarWissel; running with the track
    // also locks the ports, direct mode and the client button. Both flags are cleared again at the
    // end.
    gRunWithoutTrack = 1;
    TfrmInstellingen& d = open();
    EXPECT_FALSE(d.cboSchaal->isEnabled());
    EXPECT_FALSE(d.cboZoom->isEnabled());
    EXPECT_FALSE(d.chboVarWissel->isEnabled());
    EXPECT_TRUE(d.cboCompoort->isEnabled());
    EXPECT_TRUE(d.radbtnP50X->isEnabled());
    d.close();
    gRunWithoutTrack = 0;
    gRunWithTrack = 1;
    open();
    EXPECT_FALSE(d.cboCompoort->isEnabled());
    EXPECT_FALSE(d.chboDirectBooster->isEnabled());
    EXPECT_FALSE(d.rbtnKlient->isEnabled());
    d.close();
    gRunWithTrack = 0;
}

TEST_F(SettingsDialog, DirectModeShowsItsOwnOptionsInPlaceOfTheCommandStations) {
    TfrmInstellingen& d = open();
    // Without direct mode, the second port box is hidden and the baud rate shows. Checking direct
    // mode swaps them and hides the protocol choice. chboPosV appears only once the guard is also
    // on.
    EXPECT_TRUE(d.cboCompoortb->isHidden());
    EXPECT_FALSE(d.cboBaudrate->isHidden());
    d.chboDirectBooster->click();
    EXPECT_FALSE(d.cboCompoortb->isHidden());
    EXPECT_FALSE(d.chboKortsluitbeveiliging->isHidden());
    EXPECT_TRUE(d.cboBaudrate->isHidden());
    EXPECT_TRUE(d.radbtnP50X->isHidden());
    EXPECT_TRUE(d.chboPosV->isHidden());
    d.chboKortsluitbeveiliging->click();
    EXPECT_FALSE(d.chboPosV->isHidden());
}

TEST_F(SettingsDialog, TheComPortButtonOpensTheFreePortWindowModally) {
    QWidget* shown = nullptr;
    // Records whichever modal comes up and closes it, so the click returns.
    whenModal([&shown](QWidget* modal) {
        shown = modal;
        modal->close();
    });
    open().btnCompoort->click();
    EXPECT_EQ(shown, frmComVrij);
}

// The free-port window stands 50 pixels right of and 130 below the settings dialog, frame to frame,
// also where the window manager tells a window its frame only once it is on the screen (the desktop
// test x_display_forms.sh runs this on a real X display with a window manager).
TEST_F(SettingsDialog, TheFreePortWindowStandsBesideIt) {
    // The frame as the window system has it now: a widget keeps the frame it learned at its last move,
    // which may be none when the window manager added the frame without moving the window.
    auto frame = [](const QWidget* w) { return w->windowHandle() ? w->windowHandle()->frameGeometry() : QRect(); };
    // A window counts as framed once its frame top lies above its client top, meaning the window
    // manager has added a title bar.
    auto framed = [&](const QWidget* w) { return w->isVisible() && frame(w).top() < w->geometry().top(); };
    // The dialog where the user has put it: while a window manager frames and places a new window, what
    // is known of its place passes through stale states, and the free-port window is placed from it.
    const QPoint dialogAt(100, 60);
    // The dialog is placed before it opens, and the wait that follows holds until it is both
    // framed and standing at that place.
    frmInstellingen->setGeometry(QRect(dialogAt, frmInstellingen->size()));
    TfrmInstellingen& d = open();
    ASSERT_TRUE(processUntil([&] { return framed(&d) && d.geometry().topLeft() == dialogAt; }));
    QPoint offset;
    whenModal([&](QWidget* modal) {
        try {
            // Inside the modal loop, the offset is polled until the free-port window is framed and
            // 50,130 from the dialog. The last offset seen is what the check after the click
            // compares.
            processUntil([&] {
                offset = frame(modal).topLeft() - frame(&d).topLeft();
                return framed(modal) && offset == QPoint(50, 130);
            });
        } catch (const testsupport::WaitRanOut&) {
            // Reported at the wait; the modal loop ends before the test does.
        }
        // The modal is closed even after the wait runs out, so the click returns and the test can
        // end.
        modal->close();
    });
    d.btnCompoort->click();
    EXPECT_EQ(offset, QPoint(50, 130));
}

TEST_F(SettingsDialog, AStatusLabelOpensItsPage) {
    // Page 1 is the tshReeleMode tab.
    showSettingsPage(1);
    EXPECT_TRUE(frmInstellingen->isVisible());
    EXPECT_EQ(frmInstellingen->pctInstellingen->currentWidget(), frmInstellingen->tshReeleMode);
}

TEST_F(SettingsDialog, TheTimeBaseIsCorrectedWhileItIsTyped) {
    // The bounds apply key by key: typing 7 then 5 makes 75, which at once becomes 60. An emptied
    // field is left as it is.
    const FieldCase cases[] = {{"mskedtTijdbasis", "0", "1"}, {"mskedtTijdbasis", "75", "60"},
                               {"mskedtTijdbasis", "12", "12"}};
    TfrmInstellingen& d = open();
    for (const FieldCase& c : cases) {
        d.mskedtTijdbasis->selectAll();
        QTest::keyClick(d.mskedtTijdbasis, Qt::Key_Delete);
        EXPECT_EQ(d.mskedtTijdbasis->text(), "");  // emptied to type anew, not yet corrected
        QTest::keyClicks(d.mskedtTijdbasis, c.typed);
        EXPECT_EQ(d.mskedtTijdbasis->text().toStdString(), c.corrected) << c.typed;
    }
}

TEST_F(SettingsDialog, AScaleChangeMarksTheLayoutChangedSoThatItIsSaved) {
    addTrack();
    gLayoutFileName = "baan.vtl";
    gScaleDigit = '5';
    TfrmInstellingen& d = open();
    d.cboSchaal->setCurrentIndex(6);  // "N    1/160"
    answer(true);
    d.btnOK->click();
    ASSERT_EQ(gScaleDigit, '7');
    // The main window's scale label shows the chosen item's text.
    EXPECT_EQ(frmSchema->lblSchaalwaarde->text(), d.cboSchaal->itemText(6));
    // A return of 2 means the scale change marked the layout as changed. Saving writes the scale
    // digit at byte 4 of the file and clears gDirtyFlags.
    EXPECT_EQ(closeQueryAction(), 2);  // closing asks to save the layout
    dispatchEditorCommand(1003);       // "Opslaan"
    const std::vector<uint8_t> file = readBytes("baan.vtl");
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file[4], '7');  // the scale digit
    EXPECT_EQ(gDirtyFlags, 0);
}

// Opened in the editor and kept open while a session starts: what a session may not change is locked at
// once, and a zoom chosen before the start does not move the running layout.
TEST_F(SettingsDialog, ASessionStartedWhileItIsOpenLocksTheScaleAtOnce) {
    addTrack();
    TfrmInstellingen& d = open();
    ASSERT_TRUE(d.cboZoom->isEnabled());
    d.cboZoom->setCurrentIndex(gZoomDigit - '1' + 1);
    // Starting the session locks the listed controls in the dialog that is already open. OK then
    // ignores the zoom picked beforehand, so the digit and the track stay as they were.
    ASSERT_EQ(toggleControlPostSession(13), 1);
    showDialogMessage("", 3);
    ASSERT_TRUE(d.isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{d.cboSchaal, d.cboZoom, d.chboVarWissel, d.chboCyclus46ms})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    const char zoom = gZoomDigit;
    d.btnOK->click();
    EXPECT_EQ(gZoomDigit, zoom);
    EXPECT_EQ(gTracks[0]->points[1].x, 300);
    open();
    EXPECT_FALSE(d.cboZoom->isEnabled());
    // Stopping the session again closes the dialog, and opening it anew enables scale and zoom.
    ASSERT_EQ(toggleControlPostSession(13), 1);  // stopping closes every dialog
    open();
    EXPECT_TRUE(d.cboZoom->isEnabled());
    EXPECT_TRUE(d.cboSchaal->isEnabled());
}

TEST_F(SettingsDialog, OpenedAgainWhileOpenItShowsTheSettingsAsTheyAre) {
    TfrmInstellingen& d = open();
    EXPECT_EQ(d.mskedtTijdbasis->text(), QString::number(gTimeBase));
    gTimeBase = 17;
    gZoomDigit = '4';
    // Opening the dialog again while it is open reloads every field from the settings: 17 for the
    // time base, and index 3 for zoom digit '4'.
    open();
    EXPECT_EQ(d.mskedtTijdbasis->text(), "17");
    EXPECT_EQ(d.cboZoom->currentIndex(), 3);
}

TEST_F(SettingsDialog, TheServerAddressIsTypedInItsMask) {
    TfrmInstellingen& d = open();
    d.edtPCAdres->clear();
    d.edtPCAdres->setFocus();
    d.edtPCAdres->setCursorPosition(0);
    QTest::keyClicks(d.edtPCAdres, "10.1.2.3");
    EXPECT_EQ(d.edtPCAdres->displayText(), "10 .1  .2  .3  ");
    EXPECT_EQ(d.edtPCNaam->text(), "");
    d.btnOK->click();
    NetConfig config;
    ASSERT_TRUE(readNetConfigFile(kNetConfigFileName, config));
    EXPECT_EQ(config.address, "10.1.2.3");
}

// Opened over one layout and answered after the main window opened another: OK keeps the scale, zoom and
// turnout size of the layout that now stands, unless the user chose others in the dialog.
TEST_F(SettingsDialog, OkAfterAnotherLayoutWasOpenedKeepsThatLayoutsScale) {
    // Two layouts are saved: ander.vtl with scale '7' and zoom '2', and baan.vtl with scale '5'
    // and zoom '1'. baan.vtl stays current with its dirty flags cleared.
    addTrack();
    gScaleDigit = '7';
    gZoomDigit = '2';
    gLayoutFileName = "ander.vtl";
    ASSERT_EQ(saveLayoutFile(), 1);
    gScaleDigit = '5';
    gZoomDigit = '1';
    gLayoutFileName = "baan.vtl";
    ASSERT_EQ(saveLayoutFile(), 1);
    gDirtyFlags = 0;
    frmSchema->FormActivate();
    TfrmInstellingen& d = open();
    ASSERT_EQ(d.cboSchaal->currentIndex(), 4);
    frmSchema->mnuOpenen->trigger();
    ASSERT_TRUE(frmBestandOpenen->isVisible());
    QListWidget* list = frmBestandOpenen->FileListBox1;
    const auto found = list->findItems("ander.vtl", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // One click on the file in the list loads it and closes the open dialog; the wait holds until
    // the dialog is gone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    ASSERT_TRUE(processUntil([] { return !frmBestandOpenen->isVisible(); }));
    ASSERT_EQ(gLayoutFileName, "ander.vtl");
    ASSERT_EQ(gScaleDigit, '7');
    const auto end = gTracks[0]->points[1];
    std::string asked;
    // Records any question the confirmation dialog asks and answers Nee. An empty record
    // afterwards shows that OK asked nothing.
    whenModal([&asked](QWidget* modal) {
        if (modal != frmBevestig) return;
        asked = frmBevestig->tekst();
        frmBevestig->btnNee->click();
    });
    d.btnOK->click();
    EXPECT_EQ(asked, "");
    EXPECT_EQ(gScaleDigit, '7');
    EXPECT_EQ(gZoomDigit, '2');
    EXPECT_EQ(gTracks[0]->points[1].x, end.x);
    EXPECT_EQ(gDirtyFlags, 0);
}

}  // namespace
