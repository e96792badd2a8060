/*
 * The step-program editor window, one program at a time. The constructor builds and wires the
 * controls. Each activation picks a mode (add, delete, modify, view) from gEditMode or the last
 * Tag. firstActivation refills the name list and grid only when that mode changes, while
 * FormActivate refreshes the current-step marker and start caption on every activation. The
 * selection lives in globals (gCurStepBox, gCurStepIndex, gCurFormula), and sendStepToPeers is
 * called with the old step index before any selection change or close. When client() holds,
 * insert, delete and save queue a network record instead of editing locally.
 */
#include "steps/dialogs/untStappen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "layout/draw/element_draw.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/entry_handoff.h"
#include "layout/frame/render.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/accessory_operation.h"
#include "operation/control/control_post.h"
#include "operation/control/emergency_stop.h"
#include "platform/text_codec.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/window/form_setup.h"
#include "shell/window/main_window.h"
#include "shell/window/untSchema.h"
#include "steps/dialogs/step_editor_link.h"
#include "steps/editor/step_store.h"
#include "steps/files/step_file.h"
#include "steps/model/step_program.h"

// The single editor instance; every free function at the end checks it for null before use.
TfrmStappen* frmStappen = nullptr;
FormulaRec* gCurFormula = nullptr;
int gCurStepIndex = -1;

namespace {

// Put in gActiveDialog while the window is active and reset to 0 in FormClose.
constexpr int kDialogCode = 15;
// These mode numbers are the values Tag holds, and FormActivate compares gEditMode against them.
constexpr int kModeAdd = 3;
constexpr int kModeDelete = 7;
constexpr int kModeModify = 8;
constexpr int kModeView = 18;
// Set after a save so FormClose matches neither its add branch (drop the new steps) nor its modify
// branch (reload the file).
constexpr int kModeSaved = 30;
constexpr int kHelpTopic = 25;

// The window caption and save-button caption of each mode; the constructor also measures the
// button column from them.
struct ModeTexts {
    int mode;
    const char* caption;
    const char* save;
};
constexpr ModeTexts kModeTexts[] = {
    {kModeAdd, "Toevoegen nieuw stappenprogramma", "Stappenprogramma opslaan"},
    {kModeDelete, "Verwijderen stappenprogramma", "Stappenprogramma verwijderen"},
    {kModeModify, "Wijzigen gegevens stappenprogramma", "Stappenprogramma's opslaan"},
    {kModeView, "Stappenprogramma's", "Stappenprogramma's opslaan"},
};

// Without auto-default a focused button does not become the dialog's default, so Enter in the grid
// or a field is not taken as a click.
QPushButton* button(QWidget* parent, const char* name, const char* text, QRect at) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}

// Another program with this name (8-bit text).
bool nameUsedByAnother(const std::string& name, const StepProgramRec* self) {
    // Compares pointers to skip the program itself, and names as exact byte strings.
    for (const StepProgramRec* p : gStepPrograms)
        if (p != self && p->name == name) return true;
    return false;
}

}  // namespace

TfrmStappen::TfrmStappen(QWidget* parent) : TElementDialog(parent) {
    setupForm(this, "frmStappen", "Stappenprogramma", 600, 520);
    cboStappenNaam = new QComboBox(this);
    cboStappenNaam->setObjectName("cboStappenNaam");
    cboStappenNaam->setGeometry(10, 8, 180, 24);
    btnDupliceer = button(this, "btnDupliceer", "dupliceer", {200, 8, 90, 24});
    const int x = 410;
    btnStart = button(this, "btnStart", "start", {x, 40, 85, 25});
    btnStop = button(this, "btnStop", "stop", {x + 95, 40, 85, 25});
    btnStapInvoegen = button(this, "btnStapInvoegen", "stap invoegen", {x, 80, 180, 25});
    btnStapWissen = button(this, "btnStapWissen", "stap wissen", {x, 110, 180, 25});
    btnOpslaan = button(this, "btnOpslaan", "Gewijzigde tabellen opslaan", {x, 150, 180, 25});
    btnAnnuleren = button(this, "btnAnnuleren", "Annuleren", {x, 180, 180, 25});
    btnHelp = button(this, "btnHelp", "Help", {x, 210, 180, 25});
    // The button column is as wide as the longest caption "Opslaan" takes in any mode.
    int column = std::max(btnOpslaan->width(), btnOpslaan->sizeHint().width());
    // Sizes the button for each mode's caption, then puts back the construction caption, so no
    // mode later needs a wider column.
    for (const ModeTexts& t : kModeTexts) {
        btnOpslaan->setText(t.save);
        column = std::max(column, btnOpslaan->sizeHint().width());
    }
    btnOpslaan->setText("Gewijzigde tabellen opslaan");
    // All buttons of the column share the widest width found.
    for (QPushButton* b : {btnStapInvoegen, btnStapWissen, btnOpslaan, btnAnnuleren, btnHelp}) b->resize(column, b->height());
    // Aligns stop to the column's right edge, so start and stop together span the column.
    btnStop->setGeometry(x + column - btnStop->width(), btnStop->y(), btnStop->width(), btnStop->height());
    // Only widens the window, leaving a 10-pixel margin right of the column.
    resize(std::max(width(), x + column + 10), height());
    buildGrid();
    buildFields();
    buildFormulaPanel();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Only started in FormActivate while visible, and stopped in FormClose.
    Timer1->setInterval(500);

    connect(cboStappenNaam, &QComboBox::activated, this, &TfrmStappen::cboStappenNaamClick);
    connect(btnDupliceer, &QPushButton::clicked, this, &TfrmStappen::btnDupliceerClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmStappen::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmStappen::btnStopClick);
    connect(btnStapInvoegen, &QPushButton::clicked, this, &TfrmStappen::btnStapInvoegenClick);
    connect(btnStapWissen, &QPushButton::clicked, this, &TfrmStappen::btnStapWissenClick);
    connect(btnOpslaan, &QPushButton::clicked, this, &TfrmStappen::btnOpslaanClick);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TfrmStappen::btnAnnulerenClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmStappen::btnHelpClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmStappen::Timer1Timer);
    watchKeys();
    FormResize();
}

// True only when gNetLinkState is 40; the edit buttons then queue requests instead of changing the
// tables.
bool TfrmStappen::client() const { return gNetLinkState == 40; }

void TfrmStappen::firstActivation(int mode) {
    Tag = mode;
    cboStappenNaam->clear();
    clearStepGrid();
    const bool enabled = !demoRunning();
    // Only direct children and the formula group's controls are switched, so a running demo locks
    // every input.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->parent() == this || w->parent() == grpFormule) w->setEnabled(enabled);
    }
    strgrdStappen->setEnabled(enabled);
    cboConditie->hide();
    cboActie->hide();
    cboCondFmlnr->hide();
    cboActieFmlnr->hide();
    for (const ModeTexts& t : kModeTexts) {
        if (t.mode != mode) continue;
        setWindowTitle(t.caption);
        btnOpslaan->setText(t.save);
    }
    btnAnnuleren->setText(mode == kModeView ? "Afsluiten" : "Annuleren");
    btnDupliceer->setVisible(mode == kModeModify);
    const bool named = mode == kModeAdd || mode == kModeModify;
    cboStappenNaam->setEditable(named);
    if (named) {
        cboStappenNaam->lineEdit()->setMaxLength(kStepProgramNameMax);
        // firstActivation runs on each mode change; UniqueConnection keeps the line edit from
        // being connected again and calling cboStappenNaamChange once per earlier activation.
        connect(cboStappenNaam->lineEdit(), &QLineEdit::textEdited, this, &TfrmStappen::cboStappenNaamChange,
                Qt::UniqueConnection);
    }
    StepProgramRec* p = gCurStepBox;
    // Editing starts from step 1 in add and modify mode.
    if (p && named) p->currentStep = 1;
    if (mode == kModeDelete) {
        strgrdStappen->setEnabled(false);
        btnStapInvoegen->setEnabled(false);
        btnStapWissen->setEnabled(false);
    }
    if (mode == kModeAdd) {
        // Add mode shows only the new program's name; every other mode lists all programs and
        // selects the current one by its index.
        if (p) cboStappenNaam->setEditText(vestrel::fromCp1252(p->name));
    } else {
        for (const StepProgramRec* q : gStepPrograms) cboStappenNaam->addItem(vestrel::fromCp1252(q->name));
        cboStappenNaam->setCurrentIndex(stepProgramIndex(p));
    }
    fillStepGrid();
    // Start and stop only work in a running session without a demo.
    const bool run = sessionRunning() && !demoRunning();
    btnStart->setEnabled(run);
    btnStop->setEnabled(run);
    fillFormulaCombos();
}

// gEditMode overrides the remembered Tag when it holds one of the four modes.
void TfrmStappen::FormActivate() {
    const int editMode = static_cast<int>(gEditMode);
    int mode = Tag;
    if (editMode == kModeAdd || editMode == kModeDelete || editMode == kModeModify || editMode == kModeView)
        mode = editMode;
    // In a session the control post's own click modes share those numbers: there the window only views.
    if (mode == 0 || sessionRunning()) mode = kModeView;
    // Refocusing in the same mode keeps the grid; e.g. Tag 8 becomes 18 when a session starts,
    // which rebuilds the window for viewing.
    if (mode != Tag) firstActivation(mode);
    gActiveDialog = kDialogCode;
    StepProgramRec* p = gCurStepBox;
    // A program in state 1 runs, so the start button offers to pause it.
    btnStart->setText(sessionRunning() && p && p->state == 1 ? "pause" : "start");
    // currentStep is 1-based and grid rows 0-based: step 3 is row 2, shown from gSteps index
    // firstStep + 2.
    if (p && p->currentStep >= 1 && p->currentStep <= p->stepCount) {
        const int row = p->currentStep - 1;
        showStepRow(p->firstStep + row, p->currentStep);
        markRow(row);
        // In a demo the grid selection follows the running step, keeping the column (at least 0).
        if (demoRunning()) strgrdStappen->setCurrentCell(row, std::max(strgrdStappen->currentColumn(), 0));
    } else {
        markRow(-1);
    }
    showFields();
    if (isVisible() && !Timer1->isActive()) Timer1->start();
}

void TfrmStappen::changeEvent(QEvent* event) {
    TElementDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

// Repaints only when the marked row changes; -1 marks none.
void TfrmStappen::markRow(int row) {
    if (row == markedRow_) return;
    markedRow_ = row;
    strgrdStappen->viewport()->update();
}

// Re-runs the first activation in the current mode so list and grid show the new program, then
// FormActivate places the marker.
void TfrmStappen::switchToProgram(StepProgramRec* program) {
    sendStepToPeers(gCurStepIndex);
    gCurStepBox = program;
    gCurStepIndex = -1;
    gCurFormula = nullptr;
    const int mode = Tag;
    Tag = 0;
    firstActivation(mode);
    FormActivate();
}

// Only in modify mode does the typed name go straight into the record, in 8-bit text cut to
// kStepProgramNameMax; add mode takes it at save.
void TfrmStappen::cboStappenNaamChange() {
    if (Tag != kModeModify || !gCurStepBox) return;
    gCurStepBox->name = vestrel::toCp1252(cboStappenNaam->currentText()).substr(0, kStepProgramNameMax);
}

void TfrmStappen::cboStappenNaamClick() {
    // In add mode the list holds only the new program, so a choice changes nothing.
    if (Tag == kModeAdd) return;
    StepProgramRec* chosen = gStepPrograms[cboStappenNaam->currentIndex()];
    StepProgramRec* p = gCurStepBox;
    if (!chosen) return;
    // A session allows no edits, so no name check is needed before switching.
    if (sessionRunning()) {
        switchToProgram(chosen);
        return;
    }
    if (Tag == kModeModify && p) {
        const int own = stepProgramIndex(p);
        // A clashing typed name blocks the switch: the list returns to the program's own entry
        // showing that name.
        if (nameUsedByAnother(p->name, p)) {
            showDialogMessage("Stappenprogrammanaam tweemaal gebruikt", 1);
            cboStappenNaam->setCurrentIndex(own);
            cboStappenNaam->setEditText(vestrel::fromCp1252(p->name));
            return;
        }
        // Otherwise the own list entry takes the edited name before the window moves on.
        cboStappenNaam->setItemText(own, vestrel::fromCp1252(p->name));
    }
    if (chosen != p) switchToProgram(chosen);
}

void TfrmStappen::btnDupliceerClick() {
    if (!gCurStepBox) return;
    sendStepToPeers(gCurStepIndex);
    // switchToProgram reloads the window with whatever gCurStepBox holds after the duplicate.
    if (duplicateStepProgram(gCurStepBox)) switchToProgram(gCurStepBox);
}

int TfrmStappen::selectedRow() const { return strgrdStappen->currentRow(); }

void TfrmStappen::btnStapInvoegenClick() {
    StepProgramRec* p = gCurStepBox;
    // Grid row to 1-based step number: row 0 gives step 1, and no selection (-1) gives 0, which is
    // refused.
    const int row = selectedRow() + 1;
    if (!p || row < 1) return;
    sendStepToPeers(gCurStepIndex);
    if (client()) {
        // The request carries the program number and the step number.
        netQueueRecord(40, 14, 0, 0, p->number, row);
        return;
    }
    insertOrDeleteStep(p, row, 0);
}

void TfrmStappen::btnStapWissenClick() {
    StepProgramRec* p = gCurStepBox;
    const int row = selectedRow() + 1;
    if (!p || row < 1) return;
    if (client()) {
        netQueueRecord(40, 14, 42, 42, p->number, row);
        return;
    }
    gChangeFlags &= static_cast<uint8_t>(~0x10);  // the step goes: nothing of it is left to send
    if (insertOrDeleteStep(p, row, 1)) {
        gCurStepIndex = -1;
        // Reselects the same cell so the fields show the step that now stands at that row.
        strgrdStappenSelectCell(selectedRow(), strgrdStappen->currentColumn());
    }
}

void TfrmStappen::btnStartClick() {
    StepProgramRec* p = gCurStepBox;
    if (!p) return;
    // Passes 1 while the program runs (state 1) and 0 otherwise; FormActivate then redraws the
    // start caption.
    setStepProgramState(p, p->state == 1 ? 1 : 0);
    FormActivate();
}

void TfrmStappen::btnStopClick() {
    if (!gCurStepBox) return;
    // runStepPrograms holds a state-2 program at its step and only moves nextSecond a second
    // ahead, so its wait does not count down.
    setStepProgramState(gCurStepBox, 2);
    FormActivate();
}

void TfrmStappen::btnHelpClick() { showHelpTopic(kHelpTopic); }

void TfrmStappen::btnAnnulerenClick() {
    sendStepToPeers(gCurStepIndex);
    close();
}

void TfrmStappen::btnOpslaanClick() {
    StepProgramRec* p = gCurStepBox;
    if (!p) return;
    if (client()) {
        netQueueRecord(40, 14, 48, 48, p->number, 0);
        return;
    }
    sendStepToPeers(gCurStepIndex);
    if (Tag == kModeAdd || Tag == kModeModify) {
        // A program needs at least two steps; the user is told why nothing was saved.
        if (p->stepCount < 2 || gStepCount == 0) {
            showDialogMessage("Een stappenprogramma moet bestaan uit minstens 2 stappen !", 1);
            return;
        }
        // The saved name comes from the list's text, converted to 8-bit and cut to the maximum
        // length.
        const std::string name = vestrel::toCp1252(cboStappenNaam->currentText()).substr(0, kStepProgramNameMax);
        if (nameUsedByAnother(name, p)) {
            showDialogMessage("Stappenprogrammanaam wordt dubbel gebruikt", 1);
            return;
        }
        p->name = name;
        if (Tag == kModeAdd) {
            // On failure the window stays open with the new steps intact.
            if (!storeNewStepProgram()) return;
        } else {
            redrawSchema(1);
        }
    }
    if (Tag == kModeDelete) {
        // Any answer other than 1 closes without deleting.
        if (showDialogMessage("Bent u zeker ?", 2) != 1) {
            close();
            return;
        }
        drawStepBox(*p, 1, 1);
        deleteStepProgram(p);
        // Its steps are gone and the steps behind them moved down: nothing selected stays valid.
        gCurStepBox = nullptr;
        gCurStepIndex = -1;
        gCurFormula = nullptr;
        redrawSchema(1);
    }
    // Every mode that reaches here, view included, writes the file.
    saveStepProgramFile();
    // Must come before close(), which runs FormClose.
    Tag = kModeSaved;
    close();
}

void TfrmStappen::reject() {
    // Set only during the base reject, so the close it triggers counts as the user's own.
    closedByUser_ = true;
    TElementDialog::reject();
    closedByUser_ = false;
}

void TfrmStappen::closeEvent(QCloseEvent* event) {
    // A close the user asks of the window itself (its close box, Esc) would throw the steps of a new,
    // unsaved program away: it asks first. "Annuleren" and the program's own closes drop them unasked.
    const bool byUser = event->spontaneous() || closedByUser_;
    if (byUser && !newProgramMayGo()) {
        // Ignoring the event keeps the window and the unsaved steps.
        event->ignore();
        return;
    }
    TElementDialog::closeEvent(event);
}

bool TfrmStappen::newProgramMayGo() {
    const StepProgramRec* p = gCurStepBox;
    // No question when hidden, not adding, without a program or steps, or while the main window is
    // hidden; otherwise only answer 1 lets them go.
    if (!isVisible() || Tag != kModeAdd || !p || p->stepCount == 0 || !mainWindowVisible()) return true;
    return showDialogMessage("Het nieuwe stappenprogramma is nog niet opgeslagen. Bent u zeker dat u wilt sluiten ?",
                             2) == 1;
}

void TfrmStappen::FormClose() {
    // Sent before the grid is cleared and the tables may be reloaded.
    sendStepToPeers(gCurStepIndex);
    Timer1->stop();
    cboStappenNaam->setEditable(false);
    cboStappenNaam->clear();
    clearStepGrid();
    StepProgramRec* p = gCurStepBox;
    if (Tag == kModeAdd && p) {
        // The new program was never stored: its steps stand at the end of the step table.
        while (p->stepCount > 0 && p->firstStep < gStepCount) {
            gSteps.removeAt(p->firstStep);
            --p->stepCount;
        }
        p->stepCount = 0;
        gCurStepIndex = -1;
    } else if (Tag == kModeModify) {
        // Reloading replaces every program, step and formula record: what the editor pointed at is found
        // again by its table position.
        const int formula = gFormulas.indexOf(gCurFormula);
        loadStepProgramFile(1);
        gCurFormula = gFormulas[formula];
        // A selected step past the reloaded table is dropped.
        if (gCurStepIndex >= gStepCount) gCurStepIndex = -1;
        redrawSchema(1);
    }
    Tag = 0;
    gActiveDialog = 0;
    markedRow_ = -1;
    // Sessions and the click-to-open or click-to-delete modes return to idle; any other mode
    // except new goes to restart.
    if (sessionRunning() || gEditMode == kEditClickOpens || gEditMode == kEditClickDeletes)
        gEditMode = kEditIdle;
    else if (gEditMode != kEditNew)
        gEditMode = kEditRestart;
    // The box tool goes on in the main window: the keys (Esc among them) are its own again, not those
    // of this window's last field.
    if (gEditMode == kEditNew && frmSchema) {
        frmSchema->activateWindow();
        frmSchema->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmStappen::resizeEvent(QResizeEvent* event) {
    TElementDialog::resizeEvent(event);
    FormResize();
}

void TfrmStappen::FormKeyDown(int key) {
    // Space during a session, while gEmergencyState is 0, stops everything.
    if (key == Qt::Key_Space && sessionRunning() && gEmergencyState == 0) emergencyStopAll(1);
}

// What the store, the executor and the formula engine ask of the open editor.
bool stepEditorShows(const StepProgramRec* program) {
    // True only when the editor exists, is visible and shows this very program.
    return program && frmStappen && frmStappen->isVisible() && gCurStepBox == program;
}
void refreshStepEditor() {
    // A hidden editor is refreshed on its next activation instead.
    if (frmStappen && frmStappen->isVisible()) frmStappen->FormActivate();
}
void showStepEditorWaitLeft(const StepProgramRec* program) {
    if (stepEditorShows(program)) frmStappen->showWaitLeft();
}
void fillStepGrid() {
    if (frmStappen) frmStappen->fillStepGrid();
}
void clearStepRow(int row) {
    if (frmStappen) frmStappen->clearStepRow(row);
}
void showStepRow(int stepIndex, int row) {
    if (frmStappen) frmStappen->showStepRow(stepIndex, row);
}
void redrawStepRowOf(int stepIndex) {
    if (!stepEditorShows(gCurStepBox)) return;
    // Step index to 1-based row: index 52 with firstStep 50 is row 3; rows outside 1..stepCount
    // are ignored.
    const int row = stepIndex - gCurStepBox->firstStep + 1;
    if (row >= 1 && row <= gCurStepBox->stepCount) showStepRow(stepIndex, row);
}
