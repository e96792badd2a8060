/*
 * Pushes a change in a locomotive, function decoder or wagon into whichever open dialogs show it.
 * Each function first checks that the dialog's global pointer is set, and most also check that the
 * dialog is visible and shows this record, before calling its show or refresh method.
 * lokPanelShowing is the shared test for the locomotive panel.
 */
#include "operation/control/dialog_refresh.h"

#include <QComboBox>
#include <QLabel>

#include "operation/control/control_post.h"
#include "operation/dialogs/untCurve.h"
#include "operation/dialogs/untFunctieDec.h"
#include "operation/dialogs/untLok.h"
#include "operation/dialogs/untLoks.h"
#include "operation/dialogs/untTraject.h"
#include "operation/dialogs/untTrein.h"
#include "operation/dialogs/untWagons.h"
#include "operation/model/train_model.h"

namespace {
// The locomotive panel when it drives this locomotive.
LocoRec* lokPanelShowing(const LocoRec* loco) {
    // With no panel, or when the panel drives another locomotive, this yields null, so callers
    // skip the panel.
    LocoRec* shown = frmLok ? frmLok->drivenLoco() : nullptr;
    return shown == loco ? shown : nullptr;
}
}  // namespace

void refreshLocoSpeedReadouts(const LocoRec* loco) {
    if (!loco) return;
    if (LocoRec* t = lokPanelShowing(loco)) frmLok->showSpeed(t);
    if (frmCurve && gCurveLoco == loco && frmCurve->isVisible()) {
        const int steps = loco->run.speedSteps;
        const int step = loco->run.lastStepSent;
        // Scales the decoder step onto a 126-step range and clamps it to the table. For example,
        // 28 steps at step 14 gives 14*126/28 = 63. Zero steps give entry 0, so there is no
        // division by zero.
        const int entry = steps > 0 ? std::min(step * 126 / steps, kSpeedTableSize - 1) : 0;
        frmCurve->lblActStap->setText(QString::number(step));
        frmCurve->lblActSnelh->setText(QString::number(loco->speedTable[entry]));
    }
    // The driving panel is refreshed even when neither dialog above shows this locomotive.
    refreshDrivingPanelSpeed(loco);
}

void refreshLocoFunctionPanels(const LocoRec* loco) {
    if (LocoRec* t = lokPanelShowing(loco)) refreshFunctionPanels(t);
    refreshDrivingPanelFunctions(loco);
}

void refreshFunctionDecoderDialog(const FunctionDecoderRec* decoder) {
    if (frmFunctieDec && frmFunctieDec->isVisible() && decoder && decoder == gCurFunctionDecoder)
        frmFunctieDec->FormActivate();
}

void refreshWagonPercent(const WagonRec* wagon) {
    if (frmWagons) frmWagons->refreshPercent(wagon);
}

void refreshWagonRow(const WagonRec* wagon) {
    if (frmWagons) frmWagons->refreshRow(wagon);
    if (frmTrein) frmTrein->refreshWagonRow(wagon);
}

void showWagonDialogPhoto(const QImage& picture) {
    if (frmWagons) frmWagons->showPhoto(picture);
}

void refreshLocoPanel(const LocoRec* loco) {
    // The panel must be visible and its current locomotive must be this one. After that,
    // showCommon runs even when the panel is not driving it.
    if (!loco || !frmLok || !frmLok->isVisible() || gCurLoc != loco) return;
    if (LocoRec* t = lokPanelShowing(loco)) {
        frmLok->showDrivingValues(t);
        refreshFunctionPanels(t);
    }
    frmLok->showCommon();
}

void refreshLocoPanelWait(const LocoRec* loco, int wait) {
    if (lokPanelShowing(loco)) frmLok->showWait(wait);
}

void refreshLocoKmCounters(const LocoRec* loco) {
    if (LocoRec* t = lokPanelShowing(loco)) frmLok->showKmCounters(t);
    // Unlike the panel, the train dialog is not checked against this locomotive here.
    if (frmTrein && frmTrein->isVisible()) frmTrein->showKmCounters(loco);
}

void refreshRouteDialog(const LocoRec* loco) {
    refreshRouteDialogFor(loco);
}

void refreshTrainLength(const LocoRec* loco) {
    if (frmTrein && frmTrein->isVisible()) frmTrein->showTrainLength(loco);
}

void refreshTrainMaxSpeed(const LocoRec* loco) {
    if (frmTrein && frmTrein->isVisible()) frmTrein->showMaxSpeed(loco);
}
