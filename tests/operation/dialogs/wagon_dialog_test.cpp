// The wagon table on its real widgets: new and deleted wagons, the cells' caps, the modes, the
// location text, the record it sends, and what it does when a wagon is freed elsewhere.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <cstring>

#include "layout/model/layout_model.h"
#include "layout/model/scale.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "network/sync/client_wagon_updates.h"
#include "operation/control/control_post.h"
#include "operation/control/loco_operation.h"
#include "operation/dialogs/form_geometry.h"
#include "operation/dialogs/untWagons.h"
#include "operation/engine/helper_locos.h"
#include "operation/model/length_units.h"
#include "operation/model/train_model.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"

namespace {

// Each test starts a running program with fixed scale parameters and an empty output queue.
// TearDown closes the table, drops the link, empties the queue and clears the current-wagon
// pointers together with the train tables, so no test sees wagons or sent bytes left by another.
class WagonDialog : public ::testing::Test {
protected:
    void SetUp() override {
        program.start();
        setScaleParameters('3', '5', 0);
        showDialogMessage("", 3);
        // Tests that check sent records count only the bytes their own actions queue.
        gNetOutFill = 0;
    }
    void TearDown() override {
        if (frmWagons->isVisible()) frmWagons->close();
        gNetLinkState = 0;
        gNetOutFill = 0;
        gCurWagon = gCurWagonFirst = nullptr;
        clearTrainTables();
    }
    // The edit mode is set before show because the table picks its title, its list and its buttons
    // from it: 8, 33 and 5 give different titles and lists.
    static void open(uint32_t mode) {
        gEditMode = mode;
        frmWagons->Tag = 0;
        frmWagons->show();
        ASSERT_TRUE(frmWagons->isVisible());
    }
    // The table takes ownership through the moved pointer; the raw pointer it returns stays valid
    // until the tables are cleared.
    static WagonRec* newWagon(int number) {
        auto w = std::make_unique<WagonRec>();
        w->number = number;
        return gWagons.append(std::move(w));
    }
    // Types into the cell's editor and presses Enter there.
    static void typeInCell(int row, int col, const char* text) {
        QTableWidget* grid = frmWagons->strgrdWagons;
        grid->setCurrentCell(row, col);
        // Without this, the editor of the previously edited cell may still exist, and findChild
        // could return it instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last cell's editor
        grid->editItem(grid->item(row, col));
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Clearing first makes the typed text replace the cell's old value instead of being
        // appended to it.
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static QString cell(int row, int col) { return frmWagons->strgrdWagons->item(row, col)->text(); }
    RunningProgram program;
};

// The new wagon goes to index 1, so its slot is 1. It becomes the current wagon, gets its own
// table row showing "Personen" and 15 cm, and marks the locomotive data as modified.
TEST_F(WagonDialog, ANewWagonIsAPassengerWagonOf15CmListedLast) {
    newWagon(1);
    open(5);
    frmWagons->btnNieuw->click();
    ASSERT_EQ(gWagonTotal, 2);
    WagonRec* w = gWagons[1];
    EXPECT_EQ(w->kind, 'P');
    EXPECT_EQ(w->lengthCm, 15);
    EXPECT_EQ(w->slot, 1);
    EXPECT_EQ(w->lengthUnits, wagonLengthUnits(15));
    EXPECT_EQ(gCurWagon, w);
    EXPECT_EQ(frmWagons->strgrdWagons->rowCount(), 2);
    EXPECT_EQ(cell(1, 2).toStdString(), "Personen");
    EXPECT_EQ(cell(1, 5).toStdString(), "15");
    EXPECT_EQ(gLocoDataModified, 1);
}

TEST_F(WagonDialog, ANewWagonNeverHasFewerThanSixLengthUnits) {
    const float cmPerUnit = gCmPerUnit;
    gCmPerUnit = 3.0f;  // 15 cm is 5 units: minus the coupling allowance it would wrap to 255
    open(5);
    frmWagons->btnNieuw->click();
    // The old factor is restored before the asserts, because a failing ASSERT returns and would
    // leave 3.0 in place.
    gCmPerUnit = cmPerUnit;
    ASSERT_EQ(gWagonTotal, 1);
    // 6 is the floor the stored units are raised to instead of wrapping.
    EXPECT_EQ(gWagons[0]->lengthUnits, 6);
    // Scale II at zoom "zeer klein": 15 cm is 3 units, which would be stored as 253.
    setScaleParameters('1', '1', 0);
    ASSERT_EQ(fromCentimetres(15), 3);
    frmWagons->btnNieuw->click();
    ASSERT_EQ(gWagonTotal, 2);
    EXPECT_EQ(gWagons[1]->lengthUnits, 6);
}

// With kMaxWagons already listed, the click only shows the refusal message and adds nothing.
TEST_F(WagonDialog, The201stWagonIsRefused) {
    for (int i = 0; i < kMaxWagons; ++i) newWagon(i);
    open(5);
    frmWagons->btnNieuw->click();
    EXPECT_EQ(lastDialogMessage(), "Maximaal aantal wagons reeds ingevoerd !");
    EXPECT_EQ(gWagonTotal, kMaxWagons);
}

// Typed 150 cm is stored as 120 and 250 % as 100, and each cell is rewritten with the capped
// value. The number column takes 4711 unchanged.
TEST_F(WagonDialog, LengthAndPercentageAreCappedAndWrittenBack) {
    newWagon(1);
    open(5);
    typeInCell(0, 5, "150");
    EXPECT_EQ(gWagons[0]->lengthCm, 120);
    EXPECT_EQ(cell(0, 5).toStdString(), "120");
    typeInCell(0, 7, "250");
    EXPECT_EQ(gWagons[0]->percent, 100);
    EXPECT_EQ(cell(0, 7).toStdString(), "100");
    typeInCell(0, 3, "4711");
    EXPECT_EQ(gWagons[0]->number, 4711);
}

// A helper wagon's number cell is not editable, and even a direct edit call leaves the number at
// 5. Selecting that cell shows the number list instead, while the picture column shows no list.
TEST_F(WagonDialog, ANumberTypedForAHelperWagonIsIgnored) {
    WagonRec* w = newWagon(5);
    w->kind = 'H';
    open(5);
    EXPECT_FALSE(frmWagons->strgrdWagons->item(0, 3)->flags() & Qt::ItemIsEditable);
    frmWagons->strgrdWagonsSetEditText(0, 3, "77");
    EXPECT_EQ(w->number, 5);
    frmWagons->strgrdWagons->setCurrentCell(0, 3);
    EXPECT_TRUE(frmWagons->cboWagonNummer->isVisible());
    frmWagons->strgrdWagons->setCurrentCell(0, 1);
    EXPECT_FALSE(frmWagons->cboWagonFoto->isVisible());  // a helper's picture is its locomotive's
}

// A helper wagon's number list lies over the number cell and leaves the description beside it free;
// the longest number shows whole in it.
TEST_F(WagonDialog, AHelperWagonsNumberListStaysOverItsCell) {
    // A locomotive and a helper wagon both numbered 9999 give the four-digit number that the list
    // is checked with.
    auto loco = std::make_unique<LocoRec>();
    loco->number = 9999;
    gLocs.append(std::move(loco));
    newWagon(9999)->kind = 'H';
    open(5);
    QTableWidget* grid = frmWagons->strgrdWagons;
    grid->setCurrentCell(0, 3);
    QComboBox* list = frmWagons->cboWagonNummer;
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->currentText(), "9999");
    QRect description = grid->visualRect(grid->model()->index(0, 4));
    // visualRect is in viewport coordinates. It is mapped into the dialog's coordinates, the space
    // the list's geometry is compared in.
    description.moveTopLeft(grid->viewport()->mapTo(frmWagons, description.topLeft()));
    EXPECT_FALSE(list->geometry().intersects(description));
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.currentText = list->currentText();
    // The edit field is only the part of the combo box that holds text, excluding the arrow, so
    // the width check uses this rectangle.
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->currentText()), field.width());
}

// Locomotive 3 pulls 21 then 22 in front and 23 behind, and 99 stands loose. Mode 8 lists only the
// front chain, with the current wagon 22 on row 1. Mode 33 lists only the loose wagon. Mode 5
// lists all four.
TEST_F(WagonDialog, ModeEightListsOneChainAndTheOthersTheirZones) {
    auto loco = std::make_unique<LocoRec>();
    loco->number = 3;
    LocoRec* l = gLocs.append(std::move(loco));
    l->frontChain = newWagon(21);
    l->frontChain->next = newWagon(22);
    l->rearChain = newWagon(23);
    newWagon(99);
    relinkWagonChains();
    gCurWagonFirst = l->frontChain;
    gCurWagon = l->frontChain->next;
    open(8);
    EXPECT_EQ(frmWagons->windowTitle().toStdString(), "Wagons wijzigen");
    ASSERT_EQ(gWagonList.size(), 2u);
    EXPECT_EQ(gWagonList[0]->number, 21);
    EXPECT_EQ(gWagonList[1]->number, 22);
    EXPECT_EQ(frmWagons->strgrdWagons->currentRow(), 1);
    EXPECT_TRUE(frmWagons->btnNieuw->isHidden());
    frmWagons->close();
    open(33);
    ASSERT_EQ(gWagonList.size(), 1u);  // only the wagon off the track
    EXPECT_EQ(gWagonList[0]->number, 99);
    EXPECT_EQ(frmWagons->windowTitle().toStdString(), "Wagon op het spoor zetten");
    frmWagons->close();
    open(5);
    EXPECT_EQ(gWagonList.size(), 4u);
    EXPECT_FALSE(frmWagons->btnVerwijderen->isEnabled());  // the first listed is in a train
}

TEST_F(WagonDialog, TheLocationTextNamesBothEndsAndTheOwner) {
    BlockRec block;
    block.number = 4;
    TrackRec track;
    TurnoutRec turnout;
    turnout.number = 12;
    LocoRec loco;
    loco.number = 3;
    WagonRec w;
    // With no block, track or turnout at either end and no owner, both halves of the text say so.
    EXPECT_EQ(vehicleLocationText(w, false), "Locatie:  staat niet op de spoorbaan    niet verbonden aan een locomotief");
    w.front.block = &block;
    w.rear.block = &block;
    w.owner = &loco;
    EXPECT_EQ(vehicleLocationText(w, false), "Locatie:  blok 4    verbonden aan locomotief 3");
    w.rear.block = nullptr;
    w.rear.turnout = &turnout;
    EXPECT_EQ(vehicleLocationText(w, false), "Locatie:  blok 4 - wissel 12    verbonden aan locomotief 3");
    w.front.block = nullptr;
    w.front.track = &track;
    w.rear.turnout = nullptr;
    w.rear.block = &block;
    EXPECT_EQ(vehicleLocationText(w, true),
              "Locatie:  verbindingsspoor - blok 4\n               verbonden aan locomotief 3");
    w.front.track = nullptr;
    w.front.turnout = &turnout;
    w.rear.block = nullptr;
    w.owner = nullptr;
    EXPECT_EQ(vehicleLocationText(w, false), "Locatie:  wissel 12    niet verbonden aan een locomotief");
    // The same text wraps in the 200-pixel label and stays on one line in the 400-pixel one.
    QLabel narrow, wide;
    narrow.resize(200, 40);
    wide.resize(400, 40);
    showVehicleLocation(&w, &narrow);
    showVehicleLocation(&w, &wide);
    EXPECT_TRUE(narrow.text().contains('\n'));
    EXPECT_FALSE(wide.text().contains('\n'));
    // The dialog's label holds the longest texts whole.
    open(0);
    // Track, turnout 999 and each owner case together give the widest texts the test can build;
    // both must fit the dialog's label.
    for (LocoRec* owner : {&loco, static_cast<LocoRec*>(nullptr)}) {
        w.front.track = &track;
        w.front.turnout = nullptr;
        w.rear.turnout = &turnout;
        w.owner = owner;
        turnout.number = 999;
        showVehicleLocation(&w, frmWagons->lblWagonInfo);
        EXPECT_TRUE(labelTextFits(frmWagons->lblWagonInfo)) << frmWagons->lblWagonInfo->text().toStdString();
    }
}

// 3/37: kind, code, 0, the slot, then the 68 bytes from the length units: length units, kind, 2 spare,
// next, previous, owner (none: 0), number, weight, photo (11), description (29), length in cm,
// percentage, spare, slot.
TEST_F(WagonDialog, EditsAreSentWhenTheWagonIsLeft) {
    newWagon(1);
    WagonRec* w = newWagon(4711);
    w->lengthUnits = 10;
    w->kind = 'G';
    w->weight = 300;
    w->photo = "kw1";
    w->lengthCm = 20;
    open(5);
    // 30 is the link state under which leaving an edited wagon queues its record.
    gNetLinkState = 30;
    gNetOutFill = 0;
    frmWagons->strgrdWagons->setCurrentCell(1, 4);
    typeInCell(1, 4, "Kolen");
    ASSERT_EQ(w->description, "Kolen");
    // The queue is emptied again, so only the record sent by the commit below is counted.
    gNetOutFill = 0;
    typeInCell(1, 7, "50");  // Enter outside the photo, kind, number and length columns commits
    // Six header bytes are followed by 68 payload bytes, 74 in all. The 1 in the header and the
    // last byte of the tail are slot 1. The twelve zeros are next, previous and owner.
    std::vector<uint8_t> expected = {3, 37, 0, 0, 1, 0, 10, 'G', 0, 0};
    expected.insert(expected.end(), 12, 0);
    // 4711 is 0x1267 and 300 is 0x012C, each written low byte first over four bytes.
    const uint8_t numberAndWeight[8] = {0x67, 0x12, 0, 0, 0x2C, 0x01, 0, 0};
    expected.insert(expected.end(), numberAndWeight, numberAndWeight + 8);
    const char photo[11] = "kw1";
    expected.insert(expected.end(), photo, photo + 11);
    const char description[29] = "Kolen";
    expected.insert(expected.end(), description, description + 29);
    const uint8_t tail[4] = {20, 50, 0, 1};
    expected.insert(expected.end(), tail, tail + 4);
    ASSERT_EQ(expected.size(), 74u);
    ASSERT_EQ(gNetOutFill, 74);
    EXPECT_EQ(std::vector<uint8_t>(gNetOutBuffer, gNetOutBuffer + 74), expected);
    // Once the record is sent, bit value 2 of the change flags stays clear.
    EXPECT_EQ(gChangeFlags & 2, 0);
}

// Deleting the middle wagon, after Yes in the confirmation, moves wagon 3 to index and slot 1 and
// makes it current. It sends 3/42 for slot 1 and leaves the table open.
TEST_F(WagonDialog, DeletingAsksAndTakesTheWagonOutOfTableAndList) {
    newWagon(1);
    newWagon(2);
    newWagon(3);
    open(5);
    frmWagons->strgrdWagons->setCurrentCell(1, 4);
    gNetLinkState = 30;
    whenModal([](QWidget* modal) { clickButton(modal, "btnJa"); });
    frmWagons->btnVerwijderen->click();
    ASSERT_EQ(gWagonTotal, 2);
    EXPECT_EQ(gWagons[1]->number, 3);
    EXPECT_EQ(gWagons[1]->slot, 1);
    EXPECT_EQ(frmWagons->strgrdWagons->rowCount(), 2);
    EXPECT_EQ(gCurWagon, gWagons[1]);
    EXPECT_TRUE(frmWagons->isVisible());
    const uint8_t expected[8] = {3, 42, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(gNetOutFill, 8);
    EXPECT_TRUE(std::equal(expected, expected + 8, gNetOutBuffer));
}

TEST_F(WagonDialog, AClientFollowsTheServersNewAndDeletedWagons) {
    newWagon(1);
    newWagon(2);
    open(5);
    // 40 is the link state these tests use for a client, which applies the server's records.
    gNetLinkState = 40;
    const uint8_t made[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    // Code 0 creates a passenger wagon at the end and closes the open table.
    netApplyWagonRecord(made, 8);
    EXPECT_FALSE(frmWagons->isVisible());
    ASSERT_EQ(gWagonTotal, 3);
    EXPECT_EQ(gWagons[2]->kind, 'P');
    const uint8_t deleted[8] = {3, 42, 0, 0, 0, 0, 0, 0};
    // Code 42 for slot 0 removes the first wagon, so wagon 2 becomes slot 0. The client sends
    // nothing back.
    netApplyWagonRecord(deleted, 8);
    ASSERT_EQ(gWagonTotal, 2);
    EXPECT_EQ(gWagons[0]->number, 2);
    EXPECT_EQ(gWagons[0]->slot, 0);
    EXPECT_EQ(gNetOutFill, 0);
}

TEST_F(WagonDialog, AWagonFreedElsewhereClosesTheTableThatListsIt) {
    newWagon(1);
    newWagon(2);
    open(5);
    ASSERT_EQ(gCurWagon, gWagons[0]);
    // Freeing the current wagon's slot closes the table, clears the current wagon and empties the
    // listed wagons.
    freeWagonSlot(0);
    EXPECT_FALSE(frmWagons->isVisible());
    EXPECT_EQ(gCurWagon, nullptr);
    EXPECT_TRUE(gWagonList.empty());
}

TEST_F(WagonDialog, AddingToATrainIsModalAndEscCancels) {
    newWagon(8);
    // Mode 3 makes exec modal; the Escape press rejects it.
    gEditMode = 3;
    frmWagons->Tag = 0;
    whenModal([](QWidget* modal) { pressKey(modal, Qt::Key_Escape); });
    EXPECT_EQ(frmWagons->exec(), QDialog::Rejected);
    // Mode and Tag are set again because the first run may have changed them.
    gEditMode = 3;
    frmWagons->Tag = 0;
    whenModal([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Wagon toevoegen aan locomotief");
        EXPECT_EQ(frmWagons->btnAfsluiten->text().toStdString(), "Annuleren");
        clickButton(modal, "btnOK");
    });
    EXPECT_EQ(frmWagons->exec(), QDialog::Accepted);
    // After OK the listed wagon is current and Tag is back at 0.
    EXPECT_EQ(gCurWagon, gWagons[0]);
    EXPECT_EQ(frmWagons->Tag, 0);
}

}  // namespace
