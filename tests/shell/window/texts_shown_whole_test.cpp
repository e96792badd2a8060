// Every text the program's windows show is shown whole: no label, button, check box or column header
// is narrower than its text in its font, and no control covers another's text. Texts set at run time
// are checked where they are set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include "link/port/link_port.h"
#include "link/port/s88_reader.h"
#include "link/port/untS88.h"
#include "operation/dialogs/form_geometry.h"
#include "operation/dialogs/untTrein.h"
#include "operation/dialogs/untWagons.h"
#include "operation/model/train_model.h"
#include "layout/model/layout_model.h"
#include "shell/model/settings.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"

namespace {

class TextsShownWhole : public ::testing::Test {
protected:
    void SetUp() override { program.start(); }
    RunningProgram program;
};

TEST_F(TextsShownWhole, OnEveryForm) {
    int forms = 0;
    for (const QWidget* form : QApplication::topLevelWidgets()) {
        if (!form->objectName().startsWith("frm")) continue;
        ++forms;
        EXPECT_EQ(cutTexts(form), "") << form->objectName().toStdString();
    }
    EXPECT_GE(forms, 29);  // the main window and every dialog
}

// The S88 status strip of a session on a COM-port interface, with every status at its longest time:
// each text shows whole, so that "geen S88" and "geen convertor" can be told apart.
TEST_F(TextsShownWhole, EveryS88Status) {
    TfrmSchema& f = *frmSchema;
    f.grpStatusTekenpost->hide();
    f.grpStatus->show();
    for (QLabel* l : {f.lblCOM, f.lblHexUit, f.lblLPTCOM, f.lblHexIn, f.lblNet, f.lblKortsluitbeveiliging,
                      f.lblCyclustijd, f.lblKlokinterval, f.lblTijd})
        l->show();
    gFeedbackPort = '3';
    for (uint8_t status : {kS88Ok, kS88PortError, kS88NoModules, kS88NoInterface, uint8_t{4}}) {
        gS88Status = status;
        gS88ConverterMs = 255;
        gS88ShownStatus = 10;
        showS88Status();
        ASSERT_EQ(f.lblHexIn->text().toStdString(), s88Display(status, 255, false).text);
        EXPECT_EQ(cutTexts(f.grpStatus), "") << int{status};
    }
    gFeedbackPort = 0;
}

// The train dialog names where a helper locomotive's wagon stands, at its longest.
TEST_F(TextsShownWhole, TheHelperLocomotiveLocation) {
    BlockRec block;
    block.number = 199;
    TurnoutRec turnout;
    turnout.number = 9999;
    LocoRec owner;
    owner.number = 9999;
    WagonRec w;
    w.kind = 'H';
    for (LocoRec* o : {&owner, static_cast<LocoRec*>(nullptr)}) {
        w.front.block = &block;
        w.rear.turnout = &turnout;
        w.owner = o;
        showVehicleLocation(&w, frmTrein->lblHulpLocInfo);
        EXPECT_TRUE(labelTextFits(frmTrein->lblHulpLocInfo)) << frmTrein->lblHulpLocInfo->text().toStdString();
        EXPECT_EQ(cutTexts(frmTrein), "");
    }
}

}  // namespace
