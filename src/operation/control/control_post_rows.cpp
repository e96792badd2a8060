// The control-post rows: a locomotive's number, mode, direction, speed and wait in its row.
#include <QLabel>
#include <QPalette>
#include <QToolButton>

#include "network/model/net_queue.h"
#include "operation/control/dialog_refresh.h"
#include "operation/control/loco_operation.h"
#include "operation/control/loco_operation_internal.h"
#include "operation/dialogs/untLoks.h"
#include "operation/engine/contact_evaluation.h"
#include "operation/model/train_model.h"
#include "platform/canvas.h"
#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"
#include "shell/window/widget_colours.h"

namespace {

// A mode's row word and colour, looked up by the locomotive's mode.
struct ModeLook {
    const char* word;
    vestrel::TColor colour;
};
constexpr ModeLook kModes[] = {{"Rangeer", vestrel::rgb(255, 0, 0)},
                               {"Manueel", vestrel::rgb(0, 128, 0)},
                               {"Auto", vestrel::rgb(255, 0, 255)},
                               {"Traject", vestrel::rgb(255, 255, 0)}};

// A mode past kModeRoute shows as the first entry.
const ModeLook& modeLook(const LocoRec& loco) { return kModes[loco.mode <= kModeRoute ? loco.mode : 0]; }

// 'v' is green; every other direction is red.
vestrel::TColor directionColour(const LocoRec& loco) { return loco.direction == 'v' ? vestrel::clGreen : vestrel::clRed; }

void setButton(QToolButton* b, const QString& caption, vestrel::TColor colour) {
    b->setEnabled(true);
    b->setText(caption);
    setTextColour(b, colour);
}

// Button indices for showDrivingPanelButton.
constexpr int kPanelNumber = 0, kPanelMode = 1, kPanelDirection = 2;

// No colour of the locomotive that stood in the row before (the active row's yellow among them) stays.
void emptyRow(int row) {
    // Each button loses its text, is disabled and returns to the default palette.
    for (QToolButton* b : {frmSchema->btnLok[row], frmSchema->btnMode[row], frmSchema->btnRich[row]}) {
        b->setText(QString());
        b->setEnabled(false);
        b->setPalette(QPalette());
    }
    // The labels also stop filling their background, so no colour is painted behind them.
    for (QLabel* l : {frmSchema->lblSnelheid[row], frmSchema->lblPauze[row]}) {
        l->setText(QString());
        l->setEnabled(false);
        l->setPalette(QPalette());
        l->setAutoFillBackground(false);
    }
}

}  // namespace

// Ignored without the diagram window or for a row outside 0..kControlPosts-1. Each show function
// finds the row again through gLocsOnTrack.
void fillControlPostRow(int row) {
    if (!frmSchema || row < 0 || row >= kControlPosts) return;
    LocoRec* loco = gLocsOnTrack[row];
    if (!loco) {
        emptyRow(row);
        fillDrivingPanelSlot(row);  // an empty row's slot is hidden: no stale locomotive behind it
        return;
    }
    showLocoRunning(loco);
    showLocoMode(loco);
    showLocoDirection(loco);
    frmSchema->lblSnelheid[row]->setEnabled(true);
    // What 2 recomputes, shows and colours the speed without queueing network state.
    showLocoSpeed(loco, 2);
    frmSchema->lblPauze[row]->setEnabled(true);
    showLocoWaitTime(row);
    fillDrivingPanelSlot(row);
    if (frmLoks) frmLoks->Tag = 0;
}

void showLocoRunning(LocoRec* loco) {
    const int row = gLocsOnTrack.indexOf(loco);
    if (!frmSchema || row < 0) return;
    // The number button is green while the locomotive runs and red while it stands.
    const vestrel::TColor colour = loco->running ? vestrel::clGreen : vestrel::clRed;
    setButton(frmSchema->btnLok[row], QString::number(loco->number), colour);
    showDrivingPanelButton(kPanelNumber, row, QString::number(loco->number), colour);
    refreshLocoPanel(loco);  // its button takes the row's colour
}

void showLocoMode(LocoRec* loco) {
    const int row = gLocsOnTrack.indexOf(loco);
    if (!frmSchema || row < 0) return;
    const ModeLook& mode = modeLook(*loco);
    // The row button shows only the mode's first letter; the driving panel shows the whole word.
    setButton(frmSchema->btnMode[row], QString(QChar(mode.word[0])), mode.colour);
    showDrivingPanelButton(kPanelMode, row, mode.word, mode.colour);
    refreshLocoPanel(loco);
}

void showLocoDirection(LocoRec* loco) {
    const int row = gLocsOnTrack.indexOf(loco);
    if (!frmSchema || row < 0) return;
    const bool forward = loco->direction == 'v';
    setButton(frmSchema->btnRich[row], QString(QChar(forward ? 'v' : 'a')), directionColour(*loco));
    showDrivingPanelButton(kPanelDirection, row, forward ? "vooruit" : "achteruit", directionColour(*loco));
    refreshLocoPanel(loco);
}

// What 0 recomputes, shows and queues the state without colouring; 1 only colours; 2 recomputes,
// shows and colours. A locomotive not on the track is ignored.
void showLocoSpeed(LocoRec* loco, int what) {
    const int row = gLocsOnTrack.indexOf(loco);
    if (row < 0) return;
    // Target step 0 shows speed 0 without a table lookup.
    if (what != 1)
        loco->shownSpeed = static_cast<int16_t>(loco->targetStep ? speedTableEntry(*loco, loco->targetStep) : 0);
    // Without the window only what 0 still queues the state.
    if (!frmSchema) {
        if (what == 0) netQueueLocoState(*loco);
        return;
    }
    QLabel* label = frmSchema->lblSnelheid[row];
    if (what != 1) {
        label->setText(QString::number(loco->shownSpeed));
        refreshDrivingPanelSpeed(loco);
        refreshLocoPanel(loco);  // its speed bar
    }
    if (what == 0) {
        netQueueLocoState(*loco);
        return;
    }
    // A forced locomotive shows white on red. Otherwise the speed is black on yellow in the active
    // row and on the button face elsewhere.
    if (loco->flags & kLocoForce) {
        setTextColour(label, vestrel::clWhite);
        setBackColour(label, vestrel::clRed);
    } else {
        setTextColour(label, vestrel::clBlack);
        setBackColour(label, row == gActiveRow ? vestrel::clYellow : vestrel::clBtnFace);
    }
}
