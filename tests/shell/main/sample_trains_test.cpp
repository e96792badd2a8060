// The sample layout's locomotive file (data/voorbeeld.loc): two locomotives, one pulling three wagons on
// the oval's top block, the other on the station's passing loop, off the round trip of the sample's
// route; made here with the train dialog and written by the program's own locomotive file writer; and
// the blank photos shipped beside it.
// To write the file again after a change of the dialogs or of the file format:
//   VESTREL_WRITE_SAMPLE=$PWD/data build/tests/test_shell --gtest_filter='SampleTrains.*'
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "layout/dialogs/untEerstePunt.h"
#include "layout/dialogs/untSektie.h"
#include "layout/editor/editor_dispatch.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "layout/editor/editor_state.h"
#include "layout/files/layout_file.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "operation/control/control_post.h"
#include "operation/control/loco_putting.h"
#include "operation/dialogs/untTrein.h"
#include "operation/draw/vehicle_photos.h"
#include "operation/files/loco_file.h"
#include "operation/model/train_model.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/main/session.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "train_dialog_input.h"
#include "shell/window/untSchema.h"
#include "shell/window/widget_colours.h"
#include "platform/clock.h"
#include "operation/model/route_file.h"
#include "shell/config/messages.h"
#include "test_support.h"

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

constexpr int kGoodsBlock = 3;  // the passing loop: the route "Rondrit" runs over the main track 2


// The sample's layout and configuration in the working folder, the program started on them and a
// session without track control running.
void startOnTheSample(RunningProgram& program, bool withTrains) {
    for (const char* name : {"voorbeeld.vtl", "vestrel.cfg"}) writeBytes(program.dir.file(name), readBytes(testsupport::shippedDataPath(name)));
    if (withTrains) writeBytes(program.dir.file("voorbeeld.loc"), readBytes(testsupport::shippedDataPath("voorbeeld.loc")));
    program.start();
    frmSchema->Timer1->stop();
}

void startSampleSession(RunningProgram& program, bool withTrains) {
    startOnTheSample(program, withTrains);
    ASSERT_EQ(gLocoFileName, "voorbeeld.loc");
    ASSERT_EQ(toggleControlPostSession(13), 1);
    frmBoodschap->close();
}

TEST(SampleTrains, TheDataFolderHoldsTheLocomotiveFileTheDialogsMake) {
    RunningProgram program;
    startSampleSession(program, false);
    ASSERT_EQ(gLocCount, 0);
    gCurTrain = nullptr;
    frmTrein->show();
    LocoRec* steam = addLocoInDialog(3, "Personentrein", 0, 4);     // "DCC 28 stappen"
    LocoRec* goods = addLocoInDialog(5, "Goederenloc", 1, 1);       // "Motorola nieuw 14stappen"
    ASSERT_TRUE(steam && goods);
    EXPECT_EQ(steam->run.speedSteps, 28);
    EXPECT_EQ(goods->run.speedSteps, 14);
    ASSERT_EQ(placeLocoOnBlock(steam, blockNumbered(1)), 1);
    ASSERT_EQ(putLocoOnTrack(steam), 1);
    ASSERT_EQ(placeLocoOnBlock(goods, blockNumbered(kGoodsBlock)), 1);
    ASSERT_EQ(putLocoOnTrack(goods), 1);
    gCurTrain = steam;
    frmTrein->showNoneOrCurrent();
    for (int i = 0; i < 3; ++i) addWagonBehind();
    ASSERT_EQ(gTrainList.size(), 4u);
    frmTrein->close();
    ASSERT_EQ(saveLocoFile(), 1);

    testsupport::expectShippedData(program.dir.file("voorbeeld.loc"), "voorbeeld.loc");
}

TEST(SampleTrains, TheSampleSessionStartsWithBothLocomotivesOnTheTrack) {
    RunningProgram program;
    startSampleSession(program, true);
    ASSERT_EQ(gLocCount, 2);
    ASSERT_EQ(gLocsOnTrackCount, 2);
    const LocoRec* steam = findLocoByNumber(3);
    const LocoRec* goods = findLocoByNumber(5);
    ASSERT_TRUE(steam && goods);
    EXPECT_EQ(steam->decoderType, 4);
    EXPECT_EQ(goods->decoderType, 1);
    EXPECT_EQ(goods->run.speedSteps, 14);
    EXPECT_EQ(steam->run.head.block, blockNumbered(1));
    EXPECT_EQ(goods->run.head.block, blockNumbered(kGoodsBlock));
    for (const LocoRec* l : {steam, goods}) EXPECT_NE(l->run.head.block->allowedTrains & l->kind, 0) << l->number;
    EXPECT_EQ(chainWagons(steam->frontChain).size() + chainWagons(steam->rearChain).size(), 3u);
    EXPECT_EQ(goods->frontChain, nullptr);
    EXPECT_EQ(goods->rearChain, nullptr);
}

TEST(SampleTrains, EachPhotoFolderHasItsBlankPhoto) {
    testsupport::ScratchDir dir;
    for (const char* folder : {"foto/loc/", "foto/wag/", "foto/wag/klein/"}) {
        std::filesystem::create_directories(dir.file(std::string("FOTO") + (folder + 4)));
        writeBytes(dir.file(std::string("FOTO") + (folder + 4) + "00blanco.bmp"), readBytes(testsupport::shippedDataPath(std::string(folder) + "00blanco.bmp")));
    }
    for (const char* folder : {"foto\\loc\\", "foto\\wag\\", "foto\\wag\\klein\\"}) {
        QImage photo;
        EXPECT_EQ(loadPhotoBitmap(folder, "", photo), 2) << folder;  // the folder's case does not matter
        EXPECT_FALSE(photo.isNull()) << folder;
        EXPECT_EQ(loadPhotoBitmap(folder, "onbekend", photo), 0) << folder;
        EXPECT_FALSE(photo.isNull()) << folder;  // the blank photo stands in
    }
}

// The README's first scenario: locomotive 3 given the route "Rondrit", its mode switched to "Traject",
// switched on and given a speed, runs the round trip: past block 6 into the station and on around.
TEST(SampleTrains, LocomotiveThreeRunsTheRoundTripOfTheReadme) {
    vestrel::ManualClock clock{100000};
    RunningProgram program;
    writeBytes(program.dir.file("voorbeeld.trj"), readBytes(testsupport::shippedDataPath("voorbeeld.trj")));
    startSampleSession(program, true);
    showDialogMessage("", 3);
    ASSERT_EQ(gRouteCount, 1);
    LocoRec* steam = findLocoByNumber(3);
    ASSERT_TRUE(steam);
    const int row = gLocsOnTrack.indexOf(steam);
    gActiveRow = row;
    steam->route = gRoutes[0];  // "Traject" in the locomotive menu: "Rondrit"
    for (int press = 0; press < 3 && steam->mode != kModeRoute; ++press) controlPostCommand('m', row);
    ASSERT_EQ(steam->mode, kModeRoute) << lastDialogMessage();
    if (!steam->running) controlPostCommand('l', row);
    ASSERT_TRUE(steam->running);
    for (int press = 0; press < 10; ++press) controlPostCommand(38, row);  // the up key
    std::vector<int> blocks{steam->run.head.block->number};
    for (int tick = 0; tick < 20000 && blocks.size() < 5; ++tick) {
        clock.advance(30);
        frmSchema->Timer1Timer();
        const BlockRec* b = steam->run.head.block;
        if (b && b->number != blocks.back()) blocks.push_back(b->number);
    }
    EXPECT_EQ(blocks, (std::vector<int>{1, 6, 2, 5, 1})) << lastDialogMessage();
}

std::vector<int16_t> blockNumbersOfTheTable() {
    std::vector<int16_t> numbers;
    for (const BlockRec* b : gBlocks) numbers.push_back(b->number);
    return numbers;
}

// Opens the layout and its locomotive file again, as the file menu does.
void openAgain() {
    ASSERT_EQ(loadLayoutFile(), 1);
    ASSERT_EQ(loadLocoFile(0), 1);
}

// "Verbindingen genereren", answered "Ja": the direction dialog puts the blocks in number order.
void generateConnections(const std::vector<int16_t>& numberOrder = {1, 2, 3, 5, 6}) {
    gEditMode = kEditConnections;
    frmEerstePunt->FormActivate();
    ASSERT_TRUE(frmEerstePunt->isVisible());
    frmEerstePunt->btnJaClick();
    ASSERT_EQ(blockNumbersOfTheTable(), numberOrder);
}

void startSessionWithoutTrack() {
    ASSERT_EQ(toggleControlPostSession(13), 1);
    frmBoodschap->close();
}

// The steam train stands on the block that was numbered 1 when it was placed (`steamBlock` now).
void expectBothLocomotivesWhereTheyStood(int steamBlock = 1) {
    const LocoRec* steam = findLocoByNumber(3);
    const LocoRec* goods = findLocoByNumber(5);
    ASSERT_TRUE(steam && goods);
    ASSERT_TRUE(steam->run.head.block && goods->run.head.block);
    EXPECT_EQ(steam->run.head.block->number, steamBlock);
    EXPECT_EQ(goods->run.head.block->number, kGoodsBlock);
    ASSERT_TRUE(blockNumbered(steamBlock));
    EXPECT_EQ(blockNumbered(steamBlock)->assignedTrain, steam);
    EXPECT_EQ(blockNumbered(kGoodsBlock)->assignedTrain, goods);
    EXPECT_EQ(gLocsOnTrackCount, 2);
}

// A session in which both trains stand where they stood; it ends with its locomotives saved.
void expectASessionWithBothLocomotivesWhereTheyStood(const char* when, int steamBlock = 1) {
    SCOPED_TRACE(when);
    startSessionWithoutTrack();
    expectBothLocomotivesWhereTheyStood(steamBlock);
    ASSERT_EQ(saveLocoFile(), 1);
    ASSERT_EQ(toggleControlPostSession(13), 1);
}

// The sample as it was once stored: its blocks in the order 1, 5, 2, 3, 6 in the layout file and in
// the locomotive file. Changing the block order in the editor ("Verbindingen genereren" sorts the
// blocks by number) moves no train: not in the next session, not after that session saved its
// locomotives without the layout being saved, and not after the layout was saved in the new order.
const std::vector<int16_t> kStoredOutOfOrder = {1, 5, 2, 3, 6};

// The program on the sample, its layout and locomotive files written again with the blocks in the
// order 1, 5, 2, 3, 6, and opened.
void startOnTheSampleStoredOutOfOrder(RunningProgram& program) {
    startOnTheSample(program, true);
    startSessionWithoutTrack();
    for (int i = 0; i < gBlockCount; ++i) gBlocks.swap(i, gBlocks.indexOf(blockNumbered(kStoredOutOfOrder[static_cast<size_t>(i)])));
    gStoredBlocks.clear();  // both files written in the table's order as it is now
    ASSERT_EQ(saveLocoFile(), 1);
    ASSERT_EQ(toggleControlPostSession(13), 1);
    ASSERT_EQ(saveLayoutFile(), 1);
    openAgain();
}

// The sample stored out of number order with its connections generated again, then a session: both
// trains stand where they stood.
TEST(SampleTrains, GeneratingTheSamplesConnectionsKeepsBothLocomotivesOnTheTrack) {
    RunningProgram program;
    startOnTheSampleStoredOutOfOrder(program);
    generateConnections();
    startSessionWithoutTrack();
    expectBothLocomotivesWhereTheyStood();
}

TEST(SampleTrains, ABlockOrderChangedInTheEditorMovesNoTrain) {
    RunningProgram program;
    const std::vector<int16_t>& stored = kStoredOutOfOrder;
    startOnTheSampleStoredOutOfOrder(program);

    ASSERT_EQ(blockNumbersOfTheTable(), stored);
    expectASessionWithBothLocomotivesWhereTheyStood("opened");
    generateConnections();
    expectASessionWithBothLocomotivesWhereTheyStood("after the sort");
    openAgain();  // the layout was not saved: its blocks stand in the stored order again
    ASSERT_EQ(blockNumbersOfTheTable(), stored);
    expectASessionWithBothLocomotivesWhereTheyStood("opened again, the layout unsaved");
    generateConnections();
    ASSERT_EQ(saveLayoutFile(), 1);
    openAgain();
    ASSERT_EQ(blockNumbersOfTheTable(), (std::vector<int16_t>{1, 2, 3, 5, 6}));
    expectASessionWithBothLocomotivesWhereTheyStood("opened after the layout was saved in number order");
}

// Block 1, on which the steam train stands, given the number 9 in the block dialog ("Gegevens blok").
void renumberBlockOneToNine() {
    gEditMode = kEditClickOpens;
    gSelectedBlock = blockNumbered(1);
    frmSektie->show();
    frmSektie->edtNummer->selectAll();
    QTest::keyClicks(frmSektie->edtNummer, "9");
    frmSektie->btnOK->click();
    ASSERT_FALSE(frmSektie->isVisible());
    ASSERT_TRUE(blockNumbered(9));
    gEditMode = 0;
}

// The session start of a layout whose structure changed: the direction question answered "Ja", and
// "Verder gaan ?" too.
void startSessionThroughTheQuestion() {
    whenModal([](QWidget* modal) { clickButton(modal, "btnJa"); });
    ASSERT_EQ(toggleControlPostSession(13), 0);
    ASSERT_TRUE(frmEerstePunt->isVisible());
    frmEerstePunt->btnJaClick();
    ASSERT_TRUE(sessionRunning());
    frmBoodschap->close();
}

// A block renumbered in the block dialog and the blocks sorted by "Verbindingen genereren" (block 9
// goes last): no train moves, whether the layout is then saved and opened again, or a session starts
// on the unsaved layout (its locomotives saved when it ends, then the layout opened again as stored).
TEST(SampleTrains, ARenumberedBlockKeepsItsTrain) {
    for (const bool saveTheLayout : {true, false}) {
        SCOPED_TRACE(saveTheLayout ? "layout saved" : "session on the unsaved layout");
        RunningProgram program;
        startOnTheSampleStoredOutOfOrder(program);
        renumberBlockOneToNine();
        generateConnections({2, 3, 5, 6, 9});
        if (saveTheLayout) {
            ASSERT_EQ(saveLayoutFile(), 1);
            openAgain();
            expectASessionWithBothLocomotivesWhereTheyStood("opened after the save", 9);
        } else {
            startSessionThroughTheQuestion();
            expectBothLocomotivesWhereTheyStood(9);
            ASSERT_EQ(saveLocoFile(), 1);
            ASSERT_EQ(toggleControlPostSession(13), 1);
            openAgain();
            ASSERT_EQ(blockNumbersOfTheTable(), kStoredOutOfOrder);
            expectASessionWithBothLocomotivesWhereTheyStood("opened again, the layout unsaved");
        }
    }
}

// The sorted layout saved under another name ("Opslaan als"): the new layout and its copied
// locomotive file hold both trains where they stood, and the old pair is left as it was.
TEST(SampleTrains, ASortedLayoutSavedUnderAnotherNameTakesItsTrainsAlong) {
    RunningProgram program;
    startOnTheSampleStoredOutOfOrder(program);
    const std::vector<uint8_t> oldLayout = readBytes("voorbeeld.vtl"), oldLocos = readBytes("voorbeeld.loc");
    generateConnections();
    gDirtyFlags = 1;
    dispatchEditorCommand(1004);
    if (frmEerstePunt->isVisible()) frmEerstePunt->btnJaClick();
    ASSERT_TRUE(frmBestandNieuw->isVisible());
    QTest::keyClicks(frmBestandNieuw->edtNaam, "kopie");
    QTest::keyClick(frmBestandNieuw->edtNaam, Qt::Key_Return);
    ASSERT_EQ(gLayoutFileName, "kopie.vtl");
    ASSERT_EQ(gLocoFileName, "kopie.loc");
    EXPECT_EQ(readBytes("voorbeeld.vtl"), oldLayout);
    EXPECT_EQ(readBytes("voorbeeld.loc"), oldLocos);
    openAgain();
    ASSERT_EQ(blockNumbersOfTheTable(), (std::vector<int16_t>{1, 2, 3, 5, 6}));
    expectASessionWithBothLocomotivesWhereTheyStood("the new layout");
    gLayoutFileName = "voorbeeld.vtl";
    gLocoFileName = "voorbeeld.loc";
    openAgain();
    ASSERT_EQ(blockNumbersOfTheTable(), kStoredOutOfOrder);
    expectASessionWithBothLocomotivesWhereTheyStood("the old layout");
}

// A row without a locomotive is drawn as a row never used, whatever the locomotive before it left there
// (a demo's seven trains leave their colours in rows that the sample's two do not fill).
TEST(SampleTrains, RowsWithoutALocomotiveAreDrawnEmpty) {
    RunningProgram program;
    startSampleSession(program, true);
    constexpr int kLeft = 6, kUnused = kControlPosts - 1;
    const auto rowOf = [](int row) {
        return std::vector<QWidget*>{frmSchema->btnLok[row], frmSchema->btnMode[row], frmSchema->btnRich[row],
                                     frmSchema->lblSnelheid[row], frmSchema->lblPauze[row]};
    };
    // As the selected row of a seven-train session was left: a yellow speed, coloured captions.
    setBackColour(frmSchema->lblSnelheid[kLeft], vestrel::clYellow);
    for (QWidget* w : rowOf(kLeft)) setTextColour(w, vestrel::clRed);
    ASSERT_EQ(toggleControlPostSession(13), 1);
    ASSERT_EQ(toggleControlPostSession(13), 1);
    frmBoodschap->close();
    ASSERT_EQ(gLocsOnTrackCount, 2);
    const std::vector<QWidget*> left = rowOf(kLeft), unused = rowOf(kUnused);
    for (size_t k = 0; k < left.size(); ++k) {
        const std::string name = left[k]->objectName().toStdString();
        EXPECT_EQ(left[k]->property("text").toString(), QString()) << name;
        EXPECT_EQ(backColour(left[k]), backColour(unused[k])) << name;
        EXPECT_EQ(textColour(left[k]), textColour(unused[k])) << name;
        EXPECT_EQ(left[k]->autoFillBackground(), unused[k]->autoFillBackground()) << name;
    }
}

}  // namespace
