// The name dialog and the file chooser on the running main window: new layout, open, save as, delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "layout/editor/editor_dispatch.h"
#include "layout/draw/diagram_canvas.h"
#include "layout/files/layout_file.h"
#include "layout/frame/render.h"
#include "layout/model/layout_model.h"
#include "operation/files/loco_file.h"
#include "platform/canvas.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "shell/dialogs/untBestandOpenen.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/model/app_state.h"
#include "shell/model/settings.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Bytes that these tests only write, list and copy byte for byte; none of them opens these bytes
// as a layout.
const std::vector<uint8_t> kLayoutBytes = {'V', 'T', 'L', 0, 1, 2, 3};

// Each test starts a RunningProgram in SetUp and drives it through its global windows and state.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { program.start(); }

    // The names vestrel.cfg begins with: the layout, then the locomotive file.
    static std::string configNames() {
        // Takes the text up to the second "\n\n". "baan.vtl\n\nbaan.loc\n\n…" gives
        // "baan.vtl\n\nbaan.loc"; with no second separator, the rest is returned.
        const std::vector<uint8_t> cfg = readBytes("vestrel.cfg");
        std::string s(cfg.begin(), cfg.end());
        return s.substr(0, s.find("\n\n", s.find("\n\n") + 2));
    }
    static bool ownerWritable(const std::string& name) {
        struct stat st {};
        // A file that cannot be stat'ed counts as not writable.
        return ::stat(name.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
    }
    static void typeNameAndEnter(const char* name) {
        // Keys go in one by one and Return accepts, so the dialog's own filtering and accept path
        // run.
        QTest::keyClicks(frmBestandNieuw->edtNaam, name);
        QTest::keyClick(frmBestandNieuw->edtNaam, Qt::Key_Return);
    }
    static void choose(const char* name) {
        // Clicks the centre of the one exactly matching entry. The ASSERT ends only this helper,
        // so the calling test goes on.
        QListWidget* list = frmBestandOpenen->FileListBox1;
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        const QRect r = list->visualItemRect(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void answerJa() {
        // Registers the answer before the confirmation opens; only frmBevestig is answered. It
        // must be called before the action that shows the confirmation.
        whenModal([](QWidget* modal) {
            if (modal == frmBevestig) frmBevestig->btnJa->click();
        });
    }
    // A saved layout of one track under that name; the program then holds no layout.
    static void saveOneTrackLayout(const std::string& name) {
        // One straight track with two points and one segment, enough to check on reloading.
        auto track = std::make_unique<TrackRec>();
        track->points[0] = {100, 100};
        track->points[1] = {200, 100};
        track->segments = 1;
        gTracks.append(std::move(track));
        // The current file name is restored after saving, and clearLayout then empties the
        // program's layout.
        const std::string kept = gLayoutFileName;
        gLayoutFileName = name;
        ASSERT_EQ(saveLayoutFile(), 1);
        gLayoutFileName = kept;
        clearLayout();
    }
    RunningProgram program;
};

TEST_F(FileDialogs, NewLayoutTakesTheChosenScaleZoomAndName) {
    // Command 1001 opens the new-file dialog, as the checks below confirm.
    dispatchEditorCommand(1001);
    ASSERT_TRUE(frmBestandNieuw->isVisible());
    EXPECT_EQ(frmBestandNieuw->windowTitle(), "Nieuw Bestand");
    EXPECT_EQ(frmBestandNieuw->lblNaam->text(), "Bestandsnaam (max 20 karakters) : ");
    EXPECT_EQ(frmBestandNieuw->cboSchaal->currentText(), "H0   1/87");
    EXPECT_EQ(frmBestandNieuw->cboZoom->currentText(), "normaal");
    EXPECT_EQ(gActiveDialog, 1);
    frmBestandNieuw->cboSchaal->setCurrentIndex(frmBestandNieuw->cboSchaal->findText("N    1/160"));
    frmBestandNieuw->cboZoom->setCurrentIndex(frmBestandNieuw->cboZoom->findText("groot"));
    typeNameAndEnter("baan");
    EXPECT_FALSE(frmBestandNieuw->isVisible());
    EXPECT_EQ(gLayoutFileName, "baan.vtl");
    EXPECT_EQ(gLocoFileName, "baan.loc");
    // Choosing "N 1/160" and "groot" stores '7' and '4'.
    EXPECT_EQ(gScaleDigit, '7');
    EXPECT_EQ(gZoomDigit, '4');
    EXPECT_EQ(gVisibleLayers, 7);
    EXPECT_EQ(gEditMode, 0u);
    EXPECT_EQ(gActiveDialog, 0);
    // The configuration names the new files as soon as the dialog closes.
    EXPECT_EQ(configNames(), "baan.vtl\n\nbaan.loc");
    EXPECT_TRUE(frmSchema->windowTitle().contains("baan.vtl"));
}

TEST_F(FileDialogs, ForbiddenCharactersVanishWhetherTypedOrPasted) {
    dispatchEditorCommand(1001);
    QLineEdit* edit = frmBestandNieuw->edtNaam;
    // Forbidden characters are dropped as they are typed.
    QTest::keyClicks(edit, "a/b?");
    EXPECT_EQ(edit->text(), "ab");
    edit->insert("x/y?z:*\"<>|\\q");  // a paste brings many at once
    EXPECT_EQ(edit->text(), "abxyzq");
    // The cursor ends after the kept characters: 2 + 4 = 6.
    EXPECT_EQ(edit->cursorPosition(), 6);
    edit->setCursorPosition(1);
    // Inserting at position 1 keeps only 'c', so the cursor moves to 2.
    edit->insert("?c");
    EXPECT_EQ(edit->text(), "acbxyzq");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(FileDialogs, DuringTheDemoTheNameCannotBeGiven) {
    // Demo step 1 with edit mode 19 disables the name field and both buttons.
    gDemoStep = 1;
    gEditMode = 19;
    frmBestandNieuw->show();
    EXPECT_FALSE(frmBestandNieuw->edtNaam->isEnabled());
    EXPECT_FALSE(frmBestandNieuw->btnOK->isEnabled());
    EXPECT_FALSE(frmBestandNieuw->btnAnnuleren->isEnabled());
    // gDemoStep is global, so it is set back to 0 here.
    gDemoStep = 0;
}

TEST_F(FileDialogs, ANameDifferingOnlyInCaseIsRefused) {
    writeBytes("Oud.VTL", kLayoutBytes);
    const std::string layout = gLayoutFileName;
    dispatchEditorCommand(1001);
    // "OUD" gives oud.vtl, which matches Oud.VTL apart from case and is refused; the dialog stays
    // open.
    typeNameAndEnter("OUD");
    EXPECT_EQ(lastDialogMessage(), "Het ingegeven bestand bestaat reeds ! ");
    EXPECT_TRUE(frmBestandNieuw->isVisible());
    EXPECT_EQ(gLayoutFileName, layout);
}

TEST_F(FileDialogs, SaveAsOfAnUnchangedLayoutCopiesItAndEachCompanionWritable) {
    const std::vector<uint8_t> loc = {'V', '1', '.', '1', 9}, stp = {1, 2, 3}, fdc = {7};
    writeBytes("oud.vtl", kLayoutBytes);
    writeBytes("oud.loc", loc);
    writeBytes("oud.stp", stp);
    writeBytes("oud.fdc", fdc);
    // The sources are read-only, yet each copy must come out owner-writable.
    fs::permissions("oud.vtl", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions("oud.stp", fs::perms::owner_read);
    gLayoutFileName = "oud.vtl";
    gLocoFileName = "oud.loc";
    // No dirty flags: the layout is unchanged, so Save As copies the files.
    gDirtyFlags = 0;
    dispatchEditorCommand(1004);
    ASSERT_TRUE(frmBestandNieuw->isVisible());
    typeNameAndEnter("nieuw");
    EXPECT_EQ(readBytes("nieuw.vtl"), kLayoutBytes);
    EXPECT_EQ(readBytes("nieuw.loc"), loc);
    EXPECT_EQ(readBytes("nieuw.stp"), stp);
    EXPECT_EQ(readBytes("nieuw.fdc"), fdc);
    // No oud.trj exists, so no nieuw.trj appears.
    EXPECT_FALSE(fs::exists("nieuw.trj"));
    for (const char* name : {"nieuw.vtl", "nieuw.loc", "nieuw.stp", "nieuw.fdc"}) EXPECT_TRUE(ownerWritable(name)) << name;
    EXPECT_EQ(readBytes("oud.vtl"), kLayoutBytes);
    EXPECT_EQ(gLayoutFileName, "nieuw.vtl");
    EXPECT_EQ(gLocoFileName, "nieuw.loc");
    EXPECT_TRUE(frmSchema->windowTitle().contains("nieuw.vtl"));
    EXPECT_EQ(configNames(), "nieuw.vtl\n\nnieuw.loc");
}

TEST_F(FileDialogs, SaveAsThatCannotWriteKeepsTheOldNamesAndConfiguration) {
    writeBytes("oud.vtl", kLayoutBytes);
    writeBytes("oud.loc", {1});
    gLayoutFileName = "oud.vtl";
    gLocoFileName = "oud.loc";
    gDirtyFlags = 0;
    dispatchEditorCommand(1004);
    const std::vector<uint8_t> cfg = readBytes("vestrel.cfg");
    fs::create_directory("kapot.vtl");  // no file can take this name
    typeNameAndEnter("kapot");
    // After the failure the names, the configuration and the edit mode are as before, and no
    // companion file is written.
    EXPECT_EQ(lastDialogMessage(), "Kan bestand 'kapot.vtl' niet openen !");
    EXPECT_EQ(gLayoutFileName, "oud.vtl");
    EXPECT_EQ(gLocoFileName, "oud.loc");
    EXPECT_EQ(readBytes("vestrel.cfg"), cfg);
    EXPECT_FALSE(fs::exists("kapot.loc"));
    EXPECT_EQ(gEditMode, 0u);
}

TEST_F(FileDialogs, OpeningAListedLayoutLoadsIt) {
    saveOneTrackLayout("een.vtl");
    // An upper-case .VTL is listed too, while the .loc file is not.
    writeBytes("TWEE.VTL", kLayoutBytes);
    writeBytes("drie.loc", {1});
    dispatchEditorCommand(1002);
    ASSERT_TRUE(frmBestandOpenen->isVisible());
    EXPECT_EQ(frmBestandOpenen->windowTitle(), "Bestand openen");
    EXPECT_EQ(gActiveDialog, 2);
    QStringList listed;
    for (int i = 0; i < frmBestandOpenen->FileListBox1->count(); ++i)
        listed << frmBestandOpenen->FileListBox1->item(i)->text();
    EXPECT_TRUE(listed.contains("een.vtl"));
    EXPECT_TRUE(listed.contains("TWEE.VTL"));
    EXPECT_FALSE(listed.contains("drie.loc"));
    choose("een.vtl");
    // The layout may load only after events run, so the test waits for the name.
    ASSERT_TRUE(processUntil([] { return gLayoutFileName == "een.vtl"; }));
    EXPECT_EQ(gLocoFileName, "een.loc");
    EXPECT_EQ(gTrackCount, 1);
    EXPECT_FALSE(frmBestandOpenen->isVisible());
    EXPECT_EQ(gEditMode, 0u);
    EXPECT_EQ(gActiveDialog, 0);
}

TEST_F(FileDialogs, AnEmptyChoiceDoesNothing) {
    saveOneTrackLayout("een.vtl");
    const std::string layout = gLayoutFileName;
    dispatchEditorCommand(1002);
    // With no current entry, Return loads nothing; the chooser stays and edit mode stays 20.
    frmBestandOpenen->FileListBox1->setCurrentItem(nullptr);
    QTest::keyClick(frmBestandOpenen->FileListBox1, Qt::Key_Return);
    EXPECT_TRUE(frmBestandOpenen->isVisible());
    EXPECT_EQ(gLayoutFileName, layout);
    EXPECT_EQ(gEditMode, 20u);
}

TEST_F(FileDialogs, AListedNameLongerThanTheConfigurationKeepsIsRefused) {
    // 26 characters, one more than the 25 the message allows.
    const std::string name = "abcdefghijklmnopqrstuv.vtl";  // 26 characters
    writeBytes(name, kLayoutBytes);
    const std::string layout = gLayoutFileName;
    dispatchEditorCommand(1002);
    choose(name.c_str());
    ASSERT_TRUE(processUntil([] { return lastDialogMessage() == "Max. naamlengte = 25"; }));
    EXPECT_EQ(gLayoutFileName, layout);
}

TEST_F(FileDialogs, DeletingALayoutRemovesItsFiveFilesAfterJa) {
    for (const char* ext : {".vtl", ".loc", ".trj", ".stp", ".fdc"}) writeBytes(std::string("weg") + ext, {1});
    dispatchEditorCommand(1005);
    EXPECT_EQ(frmBestandOpenen->windowTitle(), "Bestand verwijderen");
    // The answer is set up before the click that brings the confirmation.
    answerJa();
    choose("weg.vtl");
    ASSERT_TRUE(processUntil([] { return !fs::exists("weg.vtl"); }));
    EXPECT_EQ(frmBevestig->tekst(), "Bent u zeker dat u dit bestand wilt verwijderen ?");
    for (const char* ext : {".loc", ".trj", ".stp", ".fdc"}) EXPECT_FALSE(fs::exists(std::string("weg") + ext)) << ext;
}

TEST_F(FileDialogs, DeletingTheLocomotiveFileInUseEmptiesTheTables) {
    buildSessionLayoutWithTwoTrains();
    writeBytes("test.fdc", {1});
    ASSERT_EQ(loadLocoFile(0), 1);
    ASSERT_EQ(gLocCount, 3);
    // Edit mode 28 shows the chooser as the locomotive-file delete dialog.
    gEditMode = 28;
    frmBestandOpenen->show();
    EXPECT_EQ(frmBestandOpenen->windowTitle(), "Locbestand verwijderen");
    answerJa();
    choose("test.loc");
    ASSERT_TRUE(processUntil([] { return !fs::exists("test.loc"); }));
    EXPECT_EQ(frmBevestig->tekst(), "Bent u zeker dat u dit locbestand en het functiedecoderbestand wilt verwijderen ?");
    EXPECT_FALSE(fs::exists("test.fdc"));
    // The locomotive table is emptied, not just the files removed.
    EXPECT_EQ(gLocCount, 0);
}

// Bestand -> Nieuw, then Bestand -> Openen: the opened layout is drawn whole as at a fresh start, with no
// "Opfrissen" needed.
TEST_F(FileDialogs, OpeningALayoutAfterANewOneDrawsItWhole) {
    // The timer is stopped so only the twelve hand-driven ticks below draw.
    frmSchema->Timer1->stop();
    saveOneTrackLayout("een.vtl");
    dispatchEditorCommand(1001);
    typeNameAndEnter("leeg");
    ASSERT_EQ(gLayoutFileName, "leeg.vtl");
    dispatchEditorCommand(1002);
    choose("een.vtl");
    ASSERT_TRUE(processUntil([] { return gLayoutFileName == "een.vtl"; }));
    for (int tick = 0; tick < 12; ++tick) {
        frmSchema->Timer1Timer();
        QApplication::processEvents();
    }
    // A copy, so the later redraw cannot change what is compared.
    const QImage shown = gDiagramCanvas->image().copy();
    // The track white with its grey shadow one pixel down and right, its first joint black, on silver.
    const struct {
        int x, y;
        QRgb colour;
    } pixels[] = {{150, 100, qRgb(255, 255, 255)}, {151, 101, qRgb(128, 128, 128)}, {100, 100, qRgb(0, 0, 0)},
                  {150, 140, qRgb(192, 192, 192)}, {150, 102, qRgb(192, 192, 192)}};
    // Alpha is masked off, since only colours are checked.
    for (const auto& p : pixels) EXPECT_EQ(shown.pixel(p.x, p.y) & 0xFFFFFF, p.colour & 0xFFFFFF) << p.x << "," << p.y;
    redrawSchema(1);  // what "Opfrissen" shows
    // Equality means the ticks already drew everything a full redraw does.
    EXPECT_TRUE(shown == gDiagramCanvas->image());
}

}  // namespace
