/*
 * Edits a locomotive's speed table in a dialog that plots one value per speed step, together with
 * a straight line from zero to the maximum speed. openSpeedCurveDialog puts the locomotive into
 * gCurveLoco. FormActivate backs up its table on the first activation (Tag 0 becomes 1) and then
 * refreshes the step and value labels. Alt+arrow keys, clicks in the field and clicks on the two
 * yellow labels all go through editSpeedCurve, which XOR-erases the curve, writes the step,
 * normalises it and redraws. Annuleren restores the backup, and FormClose queues the table only
 * while kCurveChanged is set in gChangeFlags.
 */
#include "operation/dialogs/untCurve.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "layout/model/parse_number.h"
#include "link/buffers/link_buffers.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/dialog_refresh.h"
#include "operation/control/emergency_stop.h"
#include "operation/control/loco_operation.h"
#include "operation/engine/helper_locos.h"
#include "operation/engine/speed_calibration.h"
#include "operation/model/speed_curve.h"
#include "operation/model/train_model.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/model/app_state.h"
#include "shell/window/form_setup.h"
#include "shell/window/widget_colours.h"

// The open dialog; the drawing functions and editSpeedCurve return at once while it is null.
TfrmCurve* frmCurve = nullptr;
// Locomotive being edited; openSpeedCurveDialog sets it only while Tag is 0, and FormClose clears
// it as its last step.
LocoRec* gCurveLoco = nullptr;
// Selected step, counted from 1; FormActivate resets it to 1 when it lies outside 1..n for the
// shown locomotive.
int32_t gCurveStep = 1;
// Table, maximum speed and typed-maximum flag taken at the first activation, which Annuleren puts
// back.
CurveBackup gCurveBackup;

namespace {

constexpr int kLeft = 36;     // x of step 0
constexpr int kRight = 288;   // x end of the field
constexpr int kBottom = 127;  // y of 0 km/h
// Width of the two yellow labels; half of it is added to the dialog width, so a label centred on
// the last step ends exactly at 300.
constexpr int kStapWidth = 24;
// Bit in gChangeFlags that marks an edited curve; FormClose sends the table only while it is set.
constexpr uint8_t kCurveChanged = 0x08;
constexpr int kHelpTopic = 15;

// Speed steps of the locomotive, 0 when its table cannot be shown (a damaged file).
int curveSteps(const LocoRec* loco) {
    const int n = loco ? loco->run.speedSteps : 0;
    // Any other step count gives 0, and every drawing, editing and label path then returns early,
    // so the table is never indexed with a pitch that does not fit.
    return (n == 14 || n == 27 || n == 28 || n == 126) ? n : 0;
}
// Pixels between steps in the 252-pixel field: 18 for 14 steps, 9 for 27 or 28 steps, and 2 for
// 126 steps.
int pitchOf(int n) { return n > 0 ? 252 / n : 0; }
// The table index is pitch*step/2, so the last step lands on entry 126 for 14, 28 and 126 steps
// (18*14/2, 9*28/2, 2*126/2) and on entry 121 for 27 steps.
int stepValue(const LocoRec* loco, int step) { return loco->speedTable[pitchOf(curveSteps(loco)) * step / 2]; }
// Maps a table value 0..255 onto half the height: 0 gives 127 (kBottom) and 255 gives 0.
int yOf(int v) { return (255 - v) / 2; }

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 40) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 16);
    return l;
}

QLineEdit* addEdit(QWidget* parent, const char* name, int x, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(3);
    e->setGeometry(x, y, 40, 21);
    return e;
}

const char* edgeCaption() { return gCalNegativeEdge ? "uitrijden neg.flank" : "uitrijden pos.flank"; }
const char* wayCaption() { return gCalOneWay ? "enkel vooruit" : "vooruit/achteruit"; }

// 2/38: the 127 table entries, a spare byte and the maximum speed.
int queueSpeedCurveRecord(int role, const LocoRec& loco) {
    // The buffer starts zeroed, so byte 127 goes out as 0; the maximum speed follows with its low
    // byte first.
    uint8_t bytes[130] = {};
    for (int j = 0; j < kSpeedTableSize; ++j) bytes[j] = loco.speedTable[j];
    bytes[128] = static_cast<uint8_t>(loco.run.maxSpeed & 0xFF);
    bytes[129] = static_cast<uint8_t>((loco.run.maxSpeed >> 8) & 0xFF);
    // Returns the queueing result; FormClose uses it to fall back from role 30 to role 40.
    return netQueueBlobRecord(role, 2, 38, loco.number, loco.slot, bytes, sizeof bytes);
}

// The constructor installs this as gSpeedLineHook; it draws or erases the linear line only for the
// locomotive this dialog shows.
void speedLineHook(const LocoRec* loco, int erase) {
    if (loco && loco == gCurveLoco) drawLinearSpeedLine(erase);
}

}  // namespace

TfrmCurve::TfrmCurve(QWidget* parent) : TFormDialog(parent) {
    setupForm(this, "frmCurve", "Snelheidscurve", kStapWidth / 2 + kRight, 320);
    // Off-screen canvas as tall as the field (rows 0..127); paintEvent copies it onto the dialog.
    graph.resize(width(), kBottom + 1, vestrel::clBtnFace);
    lblStapTekst = addLabel(this, "lblStapTekst", "stap", 2, 130, 32);
    lblStap = addLabel(this, "lblStap", "", kLeft, 130, kStapWidth);
    lblKm_h = addLabel(this, "lblKm_h", "km/h", 2, 148, 32);
    // The captions shrink to their text, so captionsRight returns their real right edge.
    for (QLabel* caption : {lblStapTekst, lblKm_h}) caption->resize(caption->sizeHint().width(), caption->height());
    lblSnelh = addLabel(this, "lblSnelh", "", kLeft, 148, kStapWidth);
    lblSnelh->setToolTip("km/h");
    for (QLabel* l : {lblStap, lblSnelh}) {
        setBackColour(l, vestrel::clYellow);
        l->setAlignment(Qt::AlignCenter);
        // With this filter, a mouse press on these labels becomes an edit of the value or of the
        // step.
        l->installEventFilter(this);
    }
    lblLocTekst = addLabel(this, "lblLocTekst", "Loc.", 4, 172, 30);
    lblLoc = addLabel(this, "lblLoc", "", 34, 172, 50);
    lblActSnelhTekst = addLabel(this, "lblActSnelhTekst", "snelh.:", 90, 172, 40);
    lblActSnelh = addLabel(this, "lblActSnelh", "", 130, 172, 40);
    lblActStapTekst = addLabel(this, "lblActStapTekst", "stap :", 180, 172, 40);
    lblActStap = addLabel(this, "lblActStap", "", 220, 172, 40);
    btnOK = formButton(this, "btnOK", "OK", 4, 194, 60);
    btnAnnuleren = formButton(this, "btnAnnuleren", "Annuleren", 68, 194, 70);
    btnLineair = formButton(this, "btnLineair", "Lineaire curve", 142, 194, 90);
    btnHelp = formButton(this, "btnHelp", "Help", 236, 194, 60);
    pnlIjken = new QFrame(this);
    pnlIjken->setObjectName("pnlIjken");
    pnlIjken->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlIjken->setAutoFillBackground(true);
    pnlIjken->setGeometry(0, 226, width(), 90);
    btnIjken = formButton(pnlIjken, "btnIjken", "CALIBREREN", 4, 4, 90);
    btnPosNegFlank = formButton(pnlIjken, "btnPosNegFlank", edgeCaption(), 98, 4, 120);
    btnEnkelVooruit = formButton(pnlIjken, "btnEnkelVooruit", wayCaption(), 98, 32, 120);
    QLabel* lblIngang1 = addLabel(pnlIjken, "lblIngang1", "Ingang 1", 4, 62, 50);
    edtIngang1 = addEdit(pnlIjken, "edtIngang1", 54, 60);
    QLabel* lblAfstand = addLabel(pnlIjken, "lblAfstand", "Afstand", 100, 62, 44);
    edtAfstand = addEdit(pnlIjken, "edtAfstand", 144, 60);
    QLabel* lblCm = addLabel(pnlIjken, "lblCm", "cm", 186, 62, 20);
    QLabel* lblIngang2 = addLabel(pnlIjken, "lblIngang2", "Ingang 2", 208, 62, 50);
    edtIngang2 = addEdit(pnlIjken, "edtIngang2", 256, 60);
    edtAfstand->setMaxLength(5);
    // One row, left to right: each caption as wide as its text with its field right behind it, so that
    // no field covers a caption; an input number takes three digits, the distance five.
    const struct {
        QWidget* control;
        int width;  // 0: the caption's text
        int gap;    // to the next control
    } row[] = {{lblIngang1, 0, 1}, {edtIngang1, 34, 4}, {lblAfstand, 0, 1}, {edtAfstand, 46, 1},
               {lblCm, 0, 4},      {lblIngang2, 0, 1}, {edtIngang2, 34, 0}};
    // Each control's width plus its gap moves x on, starting at 4: the number fields take 34
    // pixels, the distance takes 46, and the captions take their text width.
    int x = 4;
    for (const auto& r : row) {
        const int w = r.width ? r.width : r.control->sizeHint().width();
        r.control->setGeometry(x, r.control->y(), w, r.control->height());
        x += w + r.gap;
    }
    // If the row ends beyond the dialog, the dialog and the panel are widened so that 4 pixels of
    // margin remain.
    if (x + 4 > width()) {
        resize(x + 4, height());
        pnlIjken->resize(width(), pnlIjken->height());
    }

    connect(btnOK, &QPushButton::clicked, this, &TfrmCurve::btnOKClick);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TfrmCurve::btnAnnulerenClick);
    connect(btnLineair, &QPushButton::clicked, this, &TfrmCurve::btnLineairClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmCurve::btnHelpClick);
    connect(btnIjken, &QPushButton::clicked, this, &TfrmCurve::btnIjkenClick);
    connect(btnPosNegFlank, &QPushButton::clicked, this, &TfrmCurve::btnPosNegFlankClick);
    connect(btnEnkelVooruit, &QPushButton::clicked, this, &TfrmCurve::btnEnkelVooruitClick);
    // Key presses on every child pass through eventFilter, so Space and Alt+arrows work whichever
    // control has focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    gSpeedLineHook = speedLineHook;
}

// Right edge of the "stap" and "km/h" captions; FormActivate keeps the yellow labels to the right
// of it.
int TfrmCurve::captionsRight() const {
    return std::max(lblStapTekst->geometry().right(), lblKm_h->geometry().right());
}

void TfrmCurve::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmCurve::closeEvent(QCloseEvent* event) {
    // FormClose runs here only while the dialog is visible, because closeSpeedCurveOf calls
    // FormClose itself on a hidden dialog; this way it runs once per close.
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

void TfrmCurve::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, graph.image());
}

void TfrmCurve::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    FormMouseDown(at.x(), at.y());
}

void TfrmCurve::keyPressEvent(QKeyEvent* event) {
    // Space and Alt+arrows are handled before Esc or the default handling.
    if (FormKeyDown(event->key(), event->modifiers())) return;
    // A Tag other than 0 or 1 marks a calibration run, and Esc then presses CALIBREREN.
    if (event->key() == Qt::Key_Escape) {
        // Every button but Help cancels: the enabled one that ends what is going on.
        if (Tag != 1 && Tag != 0 && btnIjken->isEnabled()) btnIjken->click();
        else if (btnAnnuleren->isEnabled()) btnAnnuleren->click();
        else if (btnOK->isEnabled()) btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmCurve::eventFilter(QObject* watched, QEvent* event) {
    // Clicks on the yellow labels are consumed here and never reach mousePressEvent.
    if (event->type() == QEvent::MouseButtonPress && (watched == lblSnelh || watched == lblStap)) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (watched == lblSnelh) lblSnelhMouseDown(button);
        else lblStapMouseDown(button);
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers())) return true;
        // Esc on a child is passed to keyPressEvent, so it chooses the same button as it does on
        // the dialog itself.
        if (key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCurve::FormActivate() {
    // On a fresh open, the slot is noted and OK, Annuleren and Lineaire curve are enabled again.
    if (Tag == 0 && gCurveLoco) {
        gCurveBackup.slot = gCurveLoco->slot;
        for (QPushButton* b : {btnOK, btnAnnuleren, btnLineair}) b->setEnabled(true);
    }
    // The dialog keeps its locomotive itself: a slot moves when another locomotive is deleted or
    // renumbered, and a deletion of this one closes the dialog.
    LocoRec* loco = gCurveLoco;
    if (!loco) return;
    // CALIBREREN is enabled only while the locomotive's head stands in a block.
    btnIjken->setEnabled(loco->run.head.block != nullptr);
    const int n = curveSteps(loco);
    const int g = pitchOf(n);
    // First activation after opening: take the backup and reset the calibration panel; later
    // activations only refresh the labels.
    if (Tag == 0) {
        Tag = 1;
        for (int j = 0; j < kSpeedTableSize; ++j) gCurveBackup.table[j] = loco->speedTable[j];
        gCurveBackup.maxSpeed = loco->run.maxSpeed;
        gCurveBackup.typedMaxSpeed = hasTypedMaxSpeed(*loco);
        lblLoc->setText(QString::number(loco->number));
        // A step kept from an earlier locomotive is reset, for example step 100 from a 126-step
        // one when a 14-step one opens.
        if (gCurveStep < 1 || gCurveStep > n) gCurveStep = 1;
        setBackColour(pnlIjken, vestrel::clBtnFace);
        setBackColour(edtIngang1, vestrel::clWhite);
        setBackColour(edtIngang2, vestrel::clWhite);
        btnIjken->setText("CALIBREREN");
        btnPosNegFlank->setText(edgeCaption());
        btnEnkelVooruit->setText(wayCaption());
        FormPaint();
    }
    // With an unsupported step count nothing is plotted and the labels keep their old text.
    if (n == 0) return;
    // Centred under the step, but never over the captions at the left (steps 1..3 of 126).
    const int left = std::max(g * gCurveStep - lblStap->width() / 2 + kLeft, captionsRight() + 1);
    lblStap->move(left, lblStap->y());
    lblSnelh->move(left, lblSnelh->y());
    lblStap->setText(QString::number(gCurveStep));
    lblSnelh->setText(QString::number(stepValue(loco, gCurveStep)));
    const int last = loco->run.lastStepSent;
    lblActStap->setText(QString::number(last));
    // The last step sent can be higher than this locomotive's step count, so the index is capped
    // at the last table entry.
    lblActSnelh->setText(QString::number(loco->speedTable[std::min(g * last / 2, kSpeedTableSize - 1)]));
}

void TfrmCurve::FormPaint() {
    graph.Brush.Color = vestrel::clSilver;
    graph.Brush.Style = vestrel::BrushStyle::Solid;
    // The field is cleared to silver, the same colour drawLinearSpeedLine erases with.
    graph.FillRect({kLeft, 0, kRight, kBottom});
    const int n = curveSteps(gCurveLoco);
    // With 126 steps the grid dots are spaced every 9 pixels instead of the 2-pixel step pitch.
    const int pitch = n == 126 ? 9 : pitchOf(n);
    if (pitch > 0)
        for (int y = 10; y <= 120; y += 10)
            for (int x = kLeft + pitch; x < kRight; x += pitch) graph.SetPixel(x, y, vestrel::clGray);
    // The linear line is drawn first, and the curve is XOR-drawn over it.
    drawLinearSpeedLine(0);
    drawSpeedCurve();
    update();
}

void drawSpeedCurve() {
    if (!frmCurve || !gCurveLoco) return;
    const int n = curveSteps(gCurveLoco);
    if (n == 0) return;
    const int g = pitchOf(n);
    vestrel::Canvas& c = frmCurve->graph;
    // NotXor: drawing the same polyline a second time restores the pixels. editSpeedCurve and
    // btnLineairClick rely on this to erase the old curve, so the calls must stay paired; an
    // unpaired call leaves a stale curve behind.
    c.Pen.Mode = vestrel::PenMode::NotXor;
    c.Pen.Color = vestrel::clBlack;
    c.Pen.Style = vestrel::PenStyle::Solid;
    c.Pen.Width = 1;
    c.MoveTo(kLeft, kBottom);
    for (int s = 1; s <= n; ++s) c.LineTo(kLeft + g * s, yOf(stepValue(gCurveLoco, s)));
    // Copy mode is restored so that later drawing on the canvas is not XOR-ed.
    c.Pen.Mode = vestrel::PenMode::Copy;
    frmCurve->update();
}

void drawLinearSpeedLine(int erase) {
    if (!frmCurve || !gCurveLoco) return;
    const int n = curveSteps(gCurveLoco);
    if (n == 0) return;
    vestrel::Canvas& c = frmCurve->graph;
    c.Pen.Mode = vestrel::PenMode::Copy;
    c.Pen.Style = vestrel::PenStyle::Solid;
    c.Pen.Width = 1;
    // Erasing draws over the line in the field's silver in Copy mode.
    c.Pen.Color = erase ? vestrel::clSilver : vestrel::clWhite;
    const int maxSpeed = gCurveLoco->run.maxSpeed;
    c.MoveTo(kLeft, kBottom);
    for (int s = 1; s <= n; ++s) {
        // The value at step s is s*maxSpeed/n rounded: with maxSpeed 100 and 14 steps, step 7
        // gives 50 and step 1 gives 7.14+0.5, cut to 7.
        const int b = static_cast<int>(s * maxSpeed / static_cast<float>(n) + 0.5f);
        c.LineTo(kLeft + s * 252 / n, yOf(b));
    }
    frmCurve->update();
}

void editSpeedCurve(int code, int step) {
    if (!frmCurve || !gCurveLoco) return;
    // Keys and clicks edit only while no calibration runs; the calibration stores through code 1.
    if (code != 1 && frmCurve->Tag != 1) return;
    LocoRec* loco = gCurveLoco;
    const int n = curveSteps(loco);
    if (n == 0) return;
    // The value to change is read back from the yellow label, which FormActivate last filled for
    // the selected step.
    int v = parseNumber(frmCurve->lblSnelh->text().toStdString());
    bool write = false;
    switch (code) {
        // Left and right move the step and wrap around: left on step 1 goes to n, and right on
        // step n goes to 1.
        case 37: step = step <= 1 ? n : step - 1; break;
        case 39: step = step >= n ? 1 : step + 1; break;
        case 38:
            // Up stops at 255 and down stops at 1, so an edited step never becomes 0; at a limit
            // nothing is written.
            if (v < 255) {
                ++v;
                write = true;
            }
            break;
        case 40:
            if (v > 1) {
                --v;
                write = true;
            }
            break;
        // Code 1 stores the label's value unchanged.
        case 1: write = true; break;
        default: return;
    }
    if (write) gChangeFlags |= kCurveChanged;
    // This first call XOR-erases the old curve before the table changes; the call after
    // normalising draws the new one.
    drawSpeedCurve();
    if (write) {
        fillSpeedCurveStep(loco, step, static_cast<uint8_t>(std::clamp(v, 0, 255)));
        dropTypedMaxSpeed(loco);  // the maximum follows the edited curve
    }
    // The curve is normalised on every call, even when only the step moved.
    normaliseSpeedCurve(loco);
    gCurveStep = step;
    drawSpeedCurve();
    // FormActivate moves the yellow labels to the new step and shows its value.
    frmCurve->FormActivate();
    // After an up or down edit, a locomotive that is moving gets its speed queued again.
    if (write && loco->shownSpeed != 0 && (code == 38 || code == 40)) queueLocoSpeed(loco, 0);
}

void TfrmCurve::FormMouseDown(int x, int /*y*/) {
    const int n = curveSteps(gCurveLoco);
    // Clicks select a step only while editing (Tag 1).
    if (Tag != 1 || n == 0) return;
    const int g = pitchOf(n);
    // Rounds x to the nearest step: with 14 steps (pitch 18), x 62 gives (62+9-36)/18 = 1 and x 63
    // gives 2. Clicks left of step 1 or right of step n are clamped.
    gCurveStep = std::clamp((x + g / 2 - kLeft) / g, 1, n);
    FormActivate();
}

bool TfrmCurve::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Space) {
        // Space is always consumed, even when it stops nothing.
        if (gEmergencyState == 0 && sessionRunning()) emergencyStopAll(1);
        return true;
    }
    // Only Alt+arrow keys are handled here; they are consumed even while Tag is not 1.
    if (!(modifiers & Qt::AltModifier)) return false;
    int code = 0;
    switch (key) {
        case Qt::Key_Left: code = 37; break;
        case Qt::Key_Up: code = 38; break;
        case Qt::Key_Right: code = 39; break;
        case Qt::Key_Down: code = 40; break;
        default: return false;
    }
    if (Tag == 1) editSpeedCurve(code, gCurveStep);
    return true;
}

void TfrmCurve::lblSnelhMouseDown(Qt::MouseButton button) {
    // The left button raises the selected step's value; any other button lowers it.
    if (Tag == 1) editSpeedCurve(button == Qt::LeftButton ? 38 : 40, gCurveStep);
}

void TfrmCurve::lblStapMouseDown(Qt::MouseButton button) {
    // The left button moves to the next step and any other button to the previous one, both
    // wrapping.
    if (Tag == 1) editSpeedCurve(button == Qt::LeftButton ? 39 : 37, gCurveStep);
}

void TfrmCurve::btnLineairClick() {
    // Places the confirmation box at this dialog's position.
    if (frmBevestig) frmBevestig->move(pos());
    if (gCurveLoco && showDialogMessage("Bent u zeker ?", 2) == 1) {
        LocoRec* loco = gCurveLoco;
        // Both the curve (by XOR) and the linear line are erased before the table changes.
        drawSpeedCurve();
        drawLinearSpeedLine(1);
        // The new maximum is the old top entry, but at least 28: an entry of 10 gives 28, and an
        // entry of 80 gives 80.
        loco->run.maxSpeed = std::max<int16_t>(loco->speedTable[126], 28);
        // The cleared table and the new maximum go to normaliseSpeedCurve, after the typed-maximum
        // mark is dropped.
        loco->speedTable.fill(0);
        dropTypedMaxSpeed(loco);
        normaliseSpeedCurve(loco);
        drawSpeedCurve();
        gChangeFlags |= kCurveChanged;
    }
    // Refreshes the labels even when the confirmation was declined.
    FormActivate();
}

void TfrmCurve::btnAnnulerenClick() {
    if (LocoRec* loco = gCurveLoco) {
        // Restores the state of the first activation, including the typed flag and the step delay
        // worked out again from the acceleration.
        for (int j = 0; j < kSpeedTableSize; ++j) loco->speedTable[j] = static_cast<uint8_t>(gCurveBackup.table[j]);
        loco->run.maxSpeed = gCurveBackup.maxSpeed;
        if (gCurveBackup.typedMaxSpeed) markTypedMaxSpeed(loco);
        else dropTypedMaxSpeed(loco);
        loco->stepDelay = static_cast<int16_t>(calcStepDelay(loco, loco->acceleration));
        normaliseSpeedCurve(loco);
    }
    // Cleared before close(), so that FormClose sends nothing.
    gChangeFlags &= static_cast<uint8_t>(~kCurveChanged);
    close();
}

void TfrmCurve::btnOKClick() { close(); }

void TfrmCurve::btnHelpClick() { showHelpTopic(kHelpTopic); }

void TfrmCurve::btnIjkenClick() {
    // Any Tag other than 1 (0, or a calibration run) is set to 0 before runSpeedCalibration(1) is
    // called.
    if (Tag != 1) Tag = 0;
    runSpeedCalibration(1);
}

void TfrmCurve::btnPosNegFlankClick() {
    // Flips between the negative and positive edge and updates the caption to match.
    gCalNegativeEdge = gCalNegativeEdge ? 0 : 1;
    btnPosNegFlank->setText(edgeCaption());
}

void TfrmCurve::btnEnkelVooruitClick() {
    gCalOneWay = gCalOneWay ? 0 : 1;
    btnEnkelVooruit->setText(wayCaption());
}

void TfrmCurve::FormClose() {
    // A Tag other than 0 or 1 at close means a calibration run was going on.
    const bool calibrating = Tag != 0 && Tag != 1;
    Tag = 0;
    LocoRec* loco = gCurveLoco;
    // A run ended by anything but its own STOP (a record from the network, the end of the session)
    // must not leave the locomotive running on its last step.
    if (loco && calibrating) setLocoSpeedStep(loco, 0);
    // The curve goes out only when it was edited and not cancelled.
    if (loco && (gChangeFlags & kCurveChanged)) {
        // When the locomotive sits in a helper wagon that has an owner, limitMaxStepByHelpers is
        // run for that owner with the new curve.
        if (loco->helperWagon && loco->helperWagon->owner) limitMaxStepByHelpers(loco->helperWagon->owner);
        // Role 30 is tried first; role 40 is used only if that returns 0.
        if (!queueSpeedCurveRecord(30, *loco)) queueSpeedCurveRecord(40, *loco);
        gChangeFlags &= static_cast<uint8_t>(~kCurveChanged);
        gLocoDataModified = 1;
        refreshTrainMaxSpeed(loco);
    }
    // Cleared last, because the steps above still need the locomotive; after this,
    // openSpeedCurveDialog can take a new one.
    gCurveLoco = nullptr;
}

void openSpeedCurveDialog(LocoRec* loco, int left, int top) {
    if (!frmCurve || !loco) return;
    // While a session is open (Tag not 0), the dialog keeps its locomotive and position and is
    // only brought to the front.
    if (frmCurve->Tag == 0) {
        gCurveLoco = loco;
        frmCurve->move(left, top);
    }
    frmCurve->show();
    frmCurve->raise();
}

void closeSpeedCurveOf(const LocoRec* loco) {
    if (!frmCurve || !loco || gCurveLoco != loco) return;
    // Its table is replaced or freed: what the dialog changed is no longer to be sent.
    gChangeFlags &= static_cast<uint8_t>(~kCurveChanged);
    // A visible dialog goes through close, closeEvent and then FormClose; a hidden one calls
    // FormClose directly, since closeEvent skips it then.
    if (frmCurve->isVisible()) frmCurve->close();
    else frmCurve->FormClose();
}
