/*
 * Implements a locomotive dialog with two uses chosen when it is shown: putting a loco that is on
 * no block onto a typed block (Tag kPutting), and driving a loco already on the track (Tag
 * kDriving). FormActivate runs on each show and after every edit. While Tag is 0 it picks the use
 * from gEditMode, and then it re-applies the current loco, block and settings through
 * activatePutting or activateDriving and showCommon. State is shared through globals such as
 * gCurLoc, gSelectedBlock and gEditMode, and filling_ keeps the handlers from reacting while the
 * form writes its own controls. An event filter on every child routes keys, speed-bar drags, panel
 * clicks and double-clicks to the handlers, and FormClose undoes a placement that was never
 * confirmed.
 */
#include "operation/dialogs/untLok.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "layout/model/layout_model.h"
#include "layout/model/parse_number.h"
#include "layout/editor/editor_state.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/control_post.h"
#include "operation/control/dialog_refresh.h"
#include "operation/model/loco_functions.h"
#include "operation/control/emergency_stop.h"
#include "operation/control/loco_operation.h"
#include "operation/control/loco_putting.h"
#include "operation/control/speed_bar.h"
#include "operation/dialogs/untFunctieDec.h"
#include "operation/dialogs/untTraject.h"
#include "operation/draw/train_drawing.h"
#include "operation/draw/vehicle_photos.h"
#include "operation/engine/contact_evaluation.h"
#include "operation/engine/train_placement.h"
#include "operation/model/speed_curve.h"
#include "operation/model/train_model.h"
#include "link/buffers/link_buffers.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/window/control_highlight.h"
#include "shell/window/form_setup.h"
#include "shell/window/status_line.h"
#include "shell/window/untSchema.h"
#include "shell/window/widget_colours.h"

// The single instance that the free functions at the end of the file update; each of them does
// nothing while it is null.
TfrmLok* frmLok = nullptr;

namespace {

// Tag values: 0 means no use is chosen yet; kPutting and kDriving are the two uses; kConfirmed
// marks a putting whose loco was accepted, so FormClose leaves it on its block.
constexpr int kPutting = 3;
constexpr int kConfirmed = 5;
constexpr int kDriving = 8;
// Stored in gActiveDialog on every activation and cleared again by FormClose.
constexpr int kDialogCode = 12;
constexpr int kRouteEditMode = 17;
// Background of the lowered ASC panel; the other panels use yellow (functions) or red (Force).
constexpr vestrel::TColor kAscColour = vestrel::rgb(255, 176, 128);
// Shown by activatePutting when the chosen block is reserved; the selection is then dropped.
constexpr const char* kReserved = "Dit blok is reeds voorbehouden !";
constexpr int kPuttingButtonsTop = 275;  // without the driving group
constexpr int kButtonGap = 6;

// The panels by function number, not by their order on the form.
constexpr const char* kPanelNames[kLokFunctionPanels] = {
    "pnlF0",  "pnlF1",  "pnlF2",  "pnlF3",  "pnlF4",  "pnlF5",  "pnlF6",  "pnlF7",  "pnlF8",  "pnlF9", "pnlF10",
    "pnlF11", "pnlF12", "pnlF13", "pnlF14", "pnlF15", "pnlF16", "pnlF17", "pnlF18", "pnlF19", "pnlF20"};

// Indexed by LocoRec::contactRole (0..6); showCommon shows any value above 6 as entry 0.
constexpr const char* kRoles[] = {"geen bezetmelding",           "beginsec heen/eindsec terug",
                                  "station/vrijgave terug",      "stat/vrijg korte trein terug",
                                  "stat/vrijg korte trein heen", "station/vrijgave heen",
                                  "eindsec heen/beginsec terug"};
// Indexed by LocoRec::mode; showDrivingValues shows a mode above 3 as the first word.
constexpr const char* kModeWords[] = {"Rangeer", "Manueel", "Auto", "Traject"};

// Creates a named label at a fixed position with a default height of 16.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 16) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setGeometry(x, y, w, 22);
    return c;
}

// A raised, centred, filled label used as a two-state button; lowerPanel switches its look.
QLabel* panel(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    QLabel* p = label(parent, name, text, x, y, w, 20);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(2);
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    return p;
}

// Lowered panels are sunken and painted in the given colour; raised ones go back to the button
// face colour.
void lowerPanel(QLabel* p, bool lowered, vestrel::TColor colour) {
    p->setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised);
    setBackColour(p, lowered ? colour : vestrel::clBtnFace);
}

// The last function panel the decoder type has: F0 only, F0..F4 (Motorola), F0..F20 (DCC).
int lastFunction(const LocoRec& loco) { return loco.decoderType == 0 ? 0 : loco.decoderType <= 2 ? 4 : 20; }

// Returns the highest set bit among bits 0..3, which is the index into cboLocSoort. For example,
// kind 0b0101 gives 2; a kind with none of these bits gives -1, which leaves the combo with no
// item selected.
int kindIndex(uint8_t kind) {
    for (int bit = 3; bit >= 0; --bit)
        if (kind & (1 << bit)) return bit;
    return -1;
}

// Returns the first loco with that number, searching only the on-track list when onTrack is set;
// otherwise it returns null.
LocoRec* locoNumbered(int number, bool onTrack) {
    if (onTrack) {
        for (LocoRec* l : gLocsOnTrack)
            if (l->number == number) return l;
        return nullptr;
    }
    for (LocoRec* l : gLocs)
        if (l->number == number) return l;
    return nullptr;
}

// The loco's row in gLocsOnTrack, or -1 when it is not on the track; the const_cast only fits the
// list's element type for indexOf.
int rowOf(const LocoRec* loco) { return gLocsOnTrack.indexOf(const_cast<LocoRec*>(loco)); }

double typedValue(const QLineEdit* e) { return e->text().trimmed().replace(',', '.').toDouble(); }

}  // namespace

// Builds every control at fixed coordinates, wires the signals, and installs the form as event
// filter on itself and on each child that exists at this point.
TfrmLok::TfrmLok(QWidget* parent) : TFormDialog(parent) {
    setupForm(this, "frmLok", "Locomotief", 420, 310);
    imgLocBeeld = label(this, "imgLocBeeld", "", 10, 8, 240, 60);
    imgLocBeeld->setScaledContents(true);
    lblNummer = label(this, "lblNummer", "Loc", 10, 76, 30);
    cboLocNummer = combo(this, "cboLocNummer", {}, 40, 74, 80);
    cboLocNummer->setEditable(true);
    cboLocNummer->lineEdit()->setMaxLength(20);
    lblBlokNr = label(this, "lblBlokNr", "Blok", 130, 76, 30);
    edtBlokNr = formEdit(this, "edtBlokNr", 3, 160, 74, 40);
    lblRichtingHT = label(this, "lblRichtingHT", "Richting", 210, 76, 50);
    cboRichting = combo(this, "cboRichting", {"Heen", "Terug"}, 260, 74, 70);
    QStringList roles;
    for (const char* r : kRoles) roles << r;
    cboSecSoort = combo(this, "cboSecSoort", roles, 10, 102, 190);
    cboSecSoort->setEnabled(false);
    cboLocSoort = combo(this, "cboLocSoort", {"Personen", "Goederen", "Rangeer", "Andere"}, 205, 102, 95);
    cboLocMotor = combo(this, "cboLocMotor", {"Stoom", "Diesel", "Electrisch"}, 305, 102, 95);
    // The row is as wide as its longest texts need: the form grows when the font is wider.
    int x = 10;
    // Each combo is widened to its size hint if needed, and the next one starts 6 pixels to its
    // right.
    for (QComboBox* c : {cboSecSoort, cboLocSoort, cboLocMotor}) {
        c->setGeometry(x, c->y(), std::max(c->width(), c->sizeHint().width()), c->height());
        x = c->geometry().right() + 6;
    }
    // The 14 pixels keep the same right margin as the 10 on the left plus the group's own inset.
    resize(std::max(width(), x + 14), height());
    // They show the train dialog's choices; this panel changes neither.
    cboLocSoort->setEnabled(false);
    cboLocMotor->setEnabled(false);

    // The driving group: it is hidden while putting and grows for DCC decoders (see
    // layoutForDecoder).
    grpStuur = new QGroupBox(this);
    grpStuur->setObjectName("grpStuur");
    grpStuur->setGeometry(10, 130, 400, 174);
    tbarSnelheid = new QSlider(Qt::Vertical, grpStuur);
    tbarSnelheid->setObjectName("tbarSnelheid");
    tbarSnelheid->setGeometry(10, 14, 30, 150);
    // Inverted so that the top of the bar is the highest step; showSpeed writes the value as steps
    // minus the target step.
    tbarSnelheid->setInvertedAppearance(true);
    tbarSnelheid->setTickPosition(QSlider::TicksRight);
    // The group takes the pointer over the bar: the step under it is asked for, not a slider drag.
    tbarSnelheid->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblMaxSnelheid = label(grpStuur, "lblMaxSnelheid", "M", 42, 14, 12);
    lblKm_h = label(grpStuur, "lblKm_h", "km/h", 56, 14, 34);
    lblReeleSnelh = label(grpStuur, "lblReeleSnelh", "", 56, 30, 34);
    btnLok0 = formButton(grpStuur, "btnLok0", "Aan", 95, 12, 50);
    btnMode0 = formButton(grpStuur, "btnMode0", "Rangeer", 150, 12, 70);
    btnRich0 = formButton(grpStuur, "btnRich0", "voorwaarts", 225, 12, 90);
    tbarVersnelling = new QSlider(Qt::Horizontal, grpStuur);
    tbarVersnelling->setObjectName("tbarVersnelling");
    // Slider position p stands for acceleration 10 - p, so the range 0..9 covers accelerations 10
    // down to 1.
    tbarVersnelling->setRange(0, 9);
    tbarVersnelling->setGeometry(95, 42, 150, 22);
    lblVersn = label(grpStuur, "lblVersn", "", 250, 46, 30);
    lblPauzetel = label(grpStuur, "lblPauzetel", "", 95, 70, 40);
    edtPauzetel = formEdit(grpStuur, "edtPauzetel", 4, 95, 68, 40);
    lblKmTellerTot = label(grpStuur, "lblKmTellerTot", "", 140, 70, 100);
    lblKmTellerDag = label(grpStuur, "lblKmTellerDag", "", 245, 70, 100);
    edtKmTellerDag = formEdit(grpStuur, "edtKmTellerDag", 7, 245, 68, 70);
    lblSnelhcorr = label(grpStuur, "lblSnelhcorr", "", 95, 94, 40);
    pnlSnelhcorrauto = panel(grpStuur, "pnlSnelhcorrauto", "ASC", 300, 92, 40);
    pnlForceRijden = panel(grpStuur, "pnlForceRijden", "Force", 345, 92, 45);
    chboVersnelling = new QCheckBox("Ingestelde snelheid zenden", grpStuur);
    chboVersnelling->setObjectName("chboVersnelling");
    chboVersnelling->setGeometry(95, 114, 200, 20);
    edtStartpauzetijd = formEdit(grpStuur, "edtStartpauzetijd", 1, 300, 114, 20);
    lblSeconde = label(grpStuur, "lblSeconde", "s", 323, 116, 10);
    for (int n = 0; n < kLokFunctionPanels; ++n) {
        // F0..F4 on the first row, F5..F12 and F13..F20 on the rows the form grows for.
        const int row = n <= 4 ? 0 : n <= 12 ? 1 : 2;
        const int col = n <= 4 ? n : n <= 12 ? n - 5 : n - 13;
        pnlF[n] = panel(grpStuur, kPanelNames[n], QString("F%1").arg(n), 95 + col * 36, 142 + row * 30, 32);
    }
    btnOK = formButton(this, "btnOK", "OK", 10, kPuttingButtonsTop, 70);
    btnAnnuleren = formButton(this, "btnAnnuleren", "Annuleren", 88, kPuttingButtonsTop, 75);
    btnTraject = formButton(this, "btnTraject", "Traject", 171, kPuttingButtonsTop, 70);
    btnFunctieDec = formButton(this, "btnFunctieDec", "F.dec.", 249, kPuttingButtonsTop, 70);
    btnHelp = formButton(this, "btnHelp", "Help", 327, kPuttingButtonsTop, 70);
    // The two edits appear only over their labels while a double-click edit is in progress.
    edtPauzetel->hide();
    edtKmTellerDag->hide();

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(true); });
    connect(btnAnnuleren, &QPushButton::clicked, this, &TfrmLok::btnAnnulerenClick);
    connect(btnTraject, &QPushButton::clicked, this, &TfrmLok::btnTrajectClick);
    connect(btnFunctieDec, &QPushButton::clicked, this, &TfrmLok::btnFunctieDecClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmLok::btnHelpClick);
    connect(btnLok0, &QPushButton::clicked, this, &TfrmLok::btnLok0Click);
    connect(btnMode0, &QPushButton::clicked, this, &TfrmLok::btnMode0Click);
    connect(btnRich0, &QPushButton::clicked, this, &TfrmLok::btnRich0Click);
    connect(cboLocNummer, &QComboBox::activated, this, [this] { cboLocNummerChange(); });
    connect(cboLocNummer->lineEdit(), &QLineEdit::textEdited, this, [this] { cboLocNummerChange(); });
    connect(edtBlokNr, &QLineEdit::textEdited, this, [this] { edtBlokNrChange(); });
    connect(cboRichting, &QComboBox::activated, this, [this] { cboRichtingChange(); });
    // The filling_ test belongs here because tbarVersnellingChange itself does not check it, and
    // showDrivingValues sets this slider.
    connect(tbarVersnelling, &QSlider::valueChanged, this, [this] {
        if (!filling_) tbarVersnellingChange();
    });
    connect(tbarSnelheid, &QSlider::valueChanged, this, [this] { tbarSnelheidChange(); });
    connect(chboVersnelling, &QCheckBox::clicked, this, [this] { chboVersnellingClick(); });
    connect(edtStartpauzetijd, &QLineEdit::textEdited, this, [this] { edtStartpauzetijdChange(); });
    // Return and Escape are taken by the event filter before the edit sees them, so this path only
    // closes the edit once it has lost focus.
    connect(edtPauzetel, &QLineEdit::editingFinished, this, [this] {
        if (!edtPauzetel->hasFocus()) edtPauzetelExit();
    });
    connect(edtKmTellerDag, &QLineEdit::editingFinished, this, [this] {
        if (!edtKmTellerDag->hasFocus()) edtKmTellerDagExit();
    });
    // Needed so that child widgets' keys, clicks and drags reach eventFilter; children created
    // later would not be filtered.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The loco the driving controls may act on: the dialog must be visible and in driving use, and
// gCurLoc must still be in gLocsOnTrack. Otherwise every driving handler gets null and does
// nothing.
LocoRec* TfrmLok::drivenLoco() const {
    if (!isVisible() || Tag != kDriving || !gCurLoc || rowOf(gCurLoc) < 0) return nullptr;
    return gCurLoc;
}

void TfrmLok::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// FormClose runs only for a visible dialog, so a close on a hidden one does not reset the globals.
void TfrmLok::closeEvent(QCloseEvent* event) {
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

// Remembers which loco is shown so activateDriving reloads the picture only when the loco changes;
// a null loco loads an empty name.
void TfrmLok::showPhoto(LocoRec* loco) {
    shownPhotoLoco_ = loco;
    QImage image;
    loadPhotoBitmap("foto\\loc\\", loco ? loco->run.photo : std::string(), image);
    imgLocBeeld->setPixmap(QPixmap::fromImage(image));
}

// Putting lists locos that stand on no block and are not helpers; driving lists those on the
// track. The change handler ignores the combo while the list is rebuilt.
void TfrmLok::listLocos(bool onTrack) {
    filling_ = true;
    cboLocNummer->clear();
    if (onTrack) {
        for (LocoRec* l : gLocsOnTrack) cboLocNummer->addItem(QString::number(l->number));
    } else {
        for (LocoRec* l : gLocs)
            if (!l->run.head.block && gHelperLocs.indexOf(l) < 0) cboLocNummer->addItem(QString::number(l->number));
    }
    filling_ = false;
}

// Selects the first listed loco, or none when the list is empty. It clears the block choice, hides
// the driving group and disables OK until activatePutting accepts a block.
void TfrmLok::startPutting() {
    listLocos(false);
    gCurLoc = cboLocNummer->count() > 0 ? locoNumbered(cboLocNummer->itemText(0).toInt(), false) : nullptr;
    cboLocNummer->setCurrentIndex(cboLocNummer->count() > 0 ? 0 : -1);
    showPhoto(gCurLoc);
    edtBlokNr->clear();
    gSelectedBlock = nullptr;
    setWindowTitle("Locomotief op spoor zetten");
    btnAnnuleren->setText("Annuleren");
    btnOK->setVisible(true);
    btnOK->setEnabled(false);
    btnTraject->hide();
    grpStuur->hide();
    edtBlokNr->setEnabled(true);
    cboRichting->setEnabled(true);
    placeButtons(kPuttingButtonsTop);
    Tag = kPutting;
}

// gCurLoc is kept here; activateDriving shows it only if it is in gLocsOnTrack. The block and
// direction fields become read-only.
void TfrmLok::startDriving() {
    setWindowTitle("Locomotief sturen");
    btnAnnuleren->setText("Afsluiten");
    listLocos(true);
    btnOK->hide();
    edtPauzetel->hide();
    edtKmTellerDag->hide();
    btnTraject->show();
    grpStuur->show();
    edtBlokNr->setEnabled(false);
    cboRichting->setEnabled(false);
    Tag = kDriving;
}

// Runs on each show and again after every loco, block or direction change. The use is chosen only
// while Tag is 0, and gEditMode is reset so a later activation does not choose again.
void TfrmLok::FormActivate() {
    if (Tag == 0) {
        if (gEditMode == kPostPlaceLoco) startPutting();
        else if (gEditMode == kPostVehicleDialog) startDriving();
        gEditMode = 0;
        // During a demo step the listed controls are disabled; otherwise only Annuleren and the
        // driving group are re-enabled.
        const bool demo = gDemoStep != 0;
        for (QWidget* w : std::initializer_list<QWidget*>{cboLocNummer, edtBlokNr, cboRichting, btnOK, btnAnnuleren, grpStuur})
            if (demo) w->setEnabled(false);
        if (!demo) {
            btnAnnuleren->setEnabled(true);
            grpStuur->setEnabled(true);
        }
    }
    gActiveDialog = kDialogCode;
    if (Tag == kPutting) activatePutting();
    else if (Tag == kDriving) activateDriving();
    showCommon();
}

// Acts only when the loco's head block differs from gSelectedBlock. It removes the loco from its
// old block, then tries the new one. A block that allows only 'H' or 'T' forces that heading
// first. A reserved block or a failed placement drops the selection, and the loco is then left
// with no position and contact role 0.
void TfrmLok::activatePutting() {
    LocoRec* t = gCurLoc;
    if (t && t->run.head.block != gSelectedBlock) {
        if (t->run.head.block) {
            takeLocoOffTrack(t);
            t->run.head = PositionRec{};
        }
        if (BlockRec* b = gSelectedBlock) {
            if (b->allowedDirection == 'H' || b->allowedDirection == 'T') t->heading = b->allowedDirection;
            if (blockReserved(b)) {
                showDialogMessage(kReserved, 1);
                gSelectedBlock = nullptr;
            } else if (!placeLocoOnBlock(t, b)) {
                gSelectedBlock = nullptr;
            }
            if (!gSelectedBlock) t->contactRole = 0;
        }
        if (!gSelectedBlock) t->run.head = PositionRec{};
    }
    // The loco cannot be switched while a block holds it, and OK needs a block; both are left
    // alone during a demo step.
    if (gDemoStep == 0) {
        cboLocNummer->setEnabled(gSelectedBlock == nullptr);
        btnOK->setEnabled(gSelectedBlock != nullptr);
    }
}

// decoderType 0 shows F0 only, 1..2 shows F0..F4 and the start-pause field, above 2 shows F0..F20.
void TfrmLok::layoutForDecoder(const LocoRec* loco) {
    const bool motorola = loco->decoderType > 0;
    const bool dcc = loco->decoderType > 2;
    pnlF[0]->show();
    for (int n = 1; n < kLokFunctionPanels; ++n) pnlF[n]->setVisible(n <= 4 ? motorola : dcc);
    edtStartpauzetijd->setVisible(motorola);
    lblSeconde->setVisible(motorola);
    // F5..F20 need two more rows: the group grows, and the buttons stay below it.
    grpStuur->resize(grpStuur->width(), dcc ? 238 : 174);
    // With the group at y 130, a height of 174 puts the buttons at 310 and 238 puts them at 374;
    // placeButtons then makes the form 35 pixels taller than that.
    placeButtons(grpStuur->geometry().bottom() + 1 + kButtonGap);
}

// Only the vertical position changes; the form height follows the buttons.
void TfrmLok::placeButtons(int top) {
    for (QPushButton* b : {btnOK, btnAnnuleren, btnTraject, btnFunctieDec, btnHelp}) b->move(b->x(), top);
    resize(width(), top + 35);
}

void TfrmLok::activateDriving() {
    LocoRec* t = gCurLoc;
    if (!t || rowOf(t) < 0) return;
    filling_ = true;
    const int index = cboLocNummer->findText(QString::number(t->number));
    if (index >= 0) cboLocNummer->setCurrentIndex(index);
    filling_ = false;
    if (shownPhotoLoco_ != t) showPhoto(t);
    layoutForDecoder(t);
    showDrivingValues(t);
    refreshFunctionPanels(t);
}

// Writes the target, real speed and maximum marker for a loco. With 28 steps and target 10 the bar
// value is 18. The real speed comes from speedTable[currentStep * 126 / steps], clamped to the
// table, so current step 14 of 28 reads entry 63.
void TfrmLok::showSpeed(LocoRec* t) {
    const int steps = std::max<int>(t->run.speedSteps, 0);
    filling_ = true;
    tbarSnelheid->setMaximum(steps);
    // Ticks every 2 steps for fewer than 32 steps, otherwise every 6.
    tbarSnelheid->setTickInterval(steps < 32 ? 2 : 6);
    tbarSnelheid->setValue(steps - t->targetStep);
    filling_ = false;
    const int entry = steps > 0 ? std::clamp(t->currentStep * 126 / steps, 0, kSpeedTableSize - 1) : 0;
    lblReeleSnelh->setText(QString::number(t->speedTable[entry]));
    lblMaxSnelheid->setVisible(t->maxStep < steps);
    // The M label marks maxStep on the bar. With a bar at top 14, height 150, 28 steps and maxStep
    // 21 it moves to 14 + 7 * 140 / 28 = 49.
    if (t->maxStep < steps && steps > 0) {
        const QRect bar = tbarSnelheid->geometry();
        lblMaxSnelheid->move(lblMaxSnelheid->x(), bar.top() + (steps - t->maxStep) * (bar.height() - 10) / steps);
    }
}

void TfrmLok::showWait(int wait) { lblPauzetel->setText(QString::number(wait)); }

void TfrmLok::showKmCounters(LocoRec* t) {
    // Total kilometres with no decimals, the day counter with two, both without the padding of the
    // width 10.
    lblKmTellerTot->setText(QString::asprintf("%10.0f", t->run.kmTotal).trimmed());
    lblKmTellerDag->setText(QString::asprintf("%10.2f", t->run.kmDay).trimmed());
}

// Refreshes every driving control from the loco. The three post buttons copy their text and text
// colour from the same row's buttons on the schema window, and only for rows below kControlPosts.
void TfrmLok::showDrivingValues(LocoRec* t) {
    filling_ = true;
    // acceleration 1..10 maps back to slider 9..0; values outside that range are clamped onto the
    // slider's ends.
    tbarVersnelling->setValue(std::clamp(10 - t->acceleration, 0, 9));
    filling_ = false;
    lblVersn->setText(QString::number(t->acceleration));
    showSpeed(t);
    const int row = rowOf(t);
    if (frmSchema && row >= 0 && row < kControlPosts) {
        btnLok0->setText(t->running ? "Aan" : "Uit");
        setTextColour(btnLok0, textColour(frmSchema->btnLok[row]));
        btnMode0->setText(kModeWords[t->mode <= 3 ? t->mode : 0]);
        setTextColour(btnMode0, textColour(frmSchema->btnMode[row]));
        btnRich0->setText(t->direction == 'v' ? "voorwaarts" : "achterwaarts");
        setTextColour(btnRich0, textColour(frmSchema->btnRich[row]));
    }
    const BlockRec* head = t->run.head.block;
    // The wait shown is the remaining wait of the block under the loco's head, or 0 with no block.
    showWait(head ? head->remainingWait : 0);
    showKmCounters(t);
    lblSnelhcorr->setText(QString::asprintf("%+d", t->run.speedCorrection));
    chboVersnelling->setChecked(t->flags & kLocoSendTarget);
    showAscPanel(t);
    showForcePanel(t);
}

// Copies the start pause, block number, contact role, direction, motor and kind into the shared
// fields. The edits are written only when their text differs, so an edit that already matches
// keeps its cursor.
void TfrmLok::showCommon() {
    LocoRec* t = gCurLoc;
    if (!t) return;
    filling_ = true;
    // The start pause lives in bits 5..7 of runFlagsA, giving 0..7.
    const QString pause = QString::number((t->run.runFlagsA >> 5) & 7);
    if (edtStartpauzetijd->text() != pause) edtStartpauzetijd->setText(pause);
    if (t->run.head.block) {
        const QString number = QString::number(t->run.head.block->number);
        if (edtBlokNr->text() != number) edtBlokNr->setText(number);
    }
    cboSecSoort->setCurrentIndex(t->contactRole <= 6 ? t->contactRole : 0);
    cboRichting->setCurrentIndex(t->heading == 'T' ? 1 : 0);
    cboLocMotor->setCurrentIndex(t->motor <= 2 ? t->motor : 0);
    cboLocSoort->setCurrentIndex(kindIndex(t->kind));
    filling_ = false;
}

// A user click while a message is shown is ignored. OK needs a loco placed on a block. With
// gNetLinkState 40 a user's choice is only queued as a record and the dialog closes; Tag is still
// kPutting then, so FormClose takes the loco off its block again unless it is already on the
// track.
void TfrmLok::btnOKClick(bool fromUser) {
    if (fromUser && gMessageShown) return;
    LocoRec* t = gCurLoc;
    if (Tag != kPutting || !t || !t->run.head.block) return;
    BlockRec* block = t->run.head.block;
    if (fromUser && gNetLinkState == 40) {
        // Heading goes in the low byte and direction in the high byte; the block's number and list
        // index are sent as their low bytes.
        const int c = static_cast<uint8_t>(t->heading) | (static_cast<uint8_t>(t->direction) << 8);
        const uint8_t tail[4] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(block->number), static_cast<uint8_t>(gBlocks.indexOf(block))};
        netQueueBlobRecord(40, 2, 40, t->number, t->slot, tail, sizeof tail);
        close();
        return;
    }
    // Refused (20 on the track already, or a helper): closing in the putting use takes the train off
    // its block again, and nothing was queued.
    if (putLocoOnTrack(t)) Tag = kConfirmed;
    close();
}

// While putting, Annuleren waits until the shown message is gone.
void TfrmLok::btnAnnulerenClick() {
    if (Tag == kPutting && gMessageShown) return;
    close();
}

// A loco left on a block in putting use but never added to the track list is taken off again.
// Every close also resets the edit mode, status line, Tag and active dialog, so the next show
// chooses its use afresh.
void TfrmLok::FormClose() {
    if (Tag == kPutting && gCurLoc && gCurLoc->run.head.block && rowOf(gCurLoc) < 0) {
        takeLocoOffTrack(gCurLoc);
        gCurLoc->run.head = PositionRec{};
        gSelectedBlock = nullptr;
    }
    gEditMode = 0;
    clearStatusLine();
    Tag = 0;
    gActiveDialog = 0;
}

// A typed or chosen number switches gCurLoc; an unknown number or the same loco does nothing.
// While putting, the previous loco leaves its block, and because gSelectedBlock is kept,
// FormActivate tries to place the new loco on that same block.
void TfrmLok::cboLocNummerChange() {
    if (filling_) return;
    const int number = parseNumber(cboLocNummer->currentText().toStdString());
    LocoRec* t = locoNumbered(number, Tag == kDriving);
    if (!t || t == gCurLoc) return;
    if (Tag == kPutting && gCurLoc && gCurLoc->run.head.block) {
        takeLocoOffTrack(gCurLoc);
        gCurLoc->run.head = PositionRec{};
    }
    gCurLoc = t;
    showPhoto(t);
    FormActivate();
}

// Only in putting use; zero or a number that does not parse clears the selection. FormActivate
// then places or removes the loco.
void TfrmLok::edtBlokNrChange() {
    if (filling_ || Tag != kPutting) return;
    const int number = parseNumber(edtBlokNr->text().toStdString());
    gSelectedBlock = number > 0 ? blockByNumber(number) : nullptr;
    FormActivate();
}

// The new heading is stored even with no block. On a block the train is redrawn from position 0.
// On success the contact role becomes 6 for 'H' and 1 for 'T' (see kRoles); on failure the block
// forgets the train and the loco loses its position.
void TfrmLok::cboRichtingChange() {
    LocoRec* t = gCurLoc;
    if (filling_ || !t) return;
    const char heading = cboRichting->currentIndex() == 1 ? 'T' : 'H';
    if (heading == t->heading) return;
    t->heading = heading;
    BlockRec* b = t->run.head.block;
    if (!b) return;
    eraseTrain(t);
    if (placeTrainOnBlock(t, b, 0)) {
        t->run.head.block = b;
        drawTrain(t);
        t->contactRole = heading == 'H' ? 6 : 1;
    } else {
        b->arrivedTrain = b->assignedTrain = nullptr;
        t->run.head = PositionRec{};
        if (Tag == kPutting) gSelectedBlock = nullptr;
    }
    FormActivate();
}

// Turns the slider position back into acceleration (position 3 gives 7), recomputes the step
// delays and queues the new value in two records.
void TfrmLok::tbarVersnellingChange() {
    LocoRec* t = gCurLoc;
    if (!t) return;
    t->acceleration = static_cast<uint8_t>(10 - tbarVersnelling->value());
    lblVersn->setText(QString::number(t->acceleration));
    renewStepDelays(t);
    netQueueRecord(30, 2, 27, t->number, t->slot, t->acceleration);
    netQueueRecord(40, 2, 27, t->number, t->slot, t->acceleration);
}

// Presses and drags on the group are turned into a speed step by dragLocoSpeedBar using group
// coordinates, since the bar itself lets the pointer through. Only left and right buttons count.
void TfrmLok::grpStuurMouseDown(Qt::MouseButton button, int x, int y) {
    LocoRec* t = drivenLoco();
    if (!t || (button != Qt::LeftButton && button != Qt::RightButton)) return;
    if (dragLocoSpeedBar(*t, rowOf(t), tbarSnelheid, x, y)) {
        setFocus();
        drawControlHighlight(tbarSnelheid, 1);
        showSpeed(t);
    }
}

// A drag with both buttons held acts as a left drag.
void TfrmLok::grpStuurMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (buttons & Qt::LeftButton) grpStuurMouseDown(Qt::LeftButton, x, y);
    else if (buttons & Qt::RightButton) grpStuurMouseDown(Qt::RightButton, x, y);
}

namespace {
// Sends a control-post command for the driven loco's track row, then refreshes the controls only
// if the loco is still driven afterwards, since the command may change that.
void postButton(TfrmLok* form, QWidget* control, int code) {
    LocoRec* t = form->drivenLoco();
    if (!t) return;
    drawControlHighlight(form->tbarSnelheid, 1);
    (void)control;
    controlPostCommand(code, gLocsOnTrack.indexOf(t));
    if (LocoRec* still = form->drivenLoco()) form->showDrivingValues(still);
}
}  // namespace

void TfrmLok::btnLok0Click() { postButton(this, btnLok0, 301); }
void TfrmLok::btnMode0Click() { postButton(this, btnMode0, 302); }
void TfrmLok::btnRich0Click() { postButton(this, btnRich0, 303); }

// The wait can be edited only for a stopped loco in auto or route mode. Escape must not close the
// dialog while the edit is open, so annulerenCancels stays false until edtPauzetelExit.
void TfrmLok::lblPauzetelDblClick() {
    LocoRec* t = drivenLoco();
    if (!t || (t->mode != kModeAuto && t->mode != kModeRoute) || t->speedValue != 0) return;
    edtPauzetel->setText(lblPauzetel->text());
    edtPauzetel->show();
    edtPauzetel->setFocus();
    annulerenCancels = false;
}

// Reacts only to Escape, Return and Enter. A confirmed value from 0 to 3600 seconds becomes the
// head block's remaining wait when the loco is still stopped in auto or route mode; any other
// value changes nothing. The edit closes in every case.
void TfrmLok::edtPauzetelKeyDown(int key) {
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return;
    LocoRec* t = drivenLoco();
    if (key != Qt::Key_Escape && t && (t->mode == kModeAuto || t->mode == kModeRoute) && t->speedValue == 0 &&
        t->run.head.block) {
        const int wait = parseNumber(edtPauzetel->text().toStdString());
        if (wait >= 0 && wait <= 3600) {
            t->run.head.block->remainingWait = wait;
            showWait(wait);
            showLocoWaitTime(rowOf(t));
        }
    }
    edtPauzetelExit();
}

void TfrmLok::edtPauzetelExit() {
    edtPauzetel->hide();
    annulerenCancels = true;
}

// Opens the day counter edit with two decimals, e.g. "123.40"; typedValue also accepts a comma on
// the way back.
void TfrmLok::lblKmTellerDagDblClick() {
    LocoRec* t = drivenLoco();
    if (!t) return;
    edtKmTellerDag->setText(QString::asprintf("%0.2f", t->run.kmDay));
    edtKmTellerDag->show();
    edtKmTellerDag->setFocus();
}

// The edit closes on Escape, Return or Enter; only Return or Enter with a driven loco writes the
// new day value and refreshes the counters elsewhere.
void TfrmLok::edtKmTellerDagKeyDown(int key) {
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return;
    LocoRec* t = drivenLoco();
    edtKmTellerDag->hide();
    if (key == Qt::Key_Escape || !t) return;
    t->run.kmDay = static_cast<float>(typedValue(edtKmTellerDag));
    refreshLocoKmCounters(t);
}

void TfrmLok::edtKmTellerDagExit() { edtKmTellerDag->hide(); }

// Sets or clears kLocoSendTarget; the cast keeps the cleared mask within the 8-bit flags.
void TfrmLok::chboVersnellingClick() {
    LocoRec* t = gCurLoc;
    if (!t) return;
    if (chboVersnelling->isChecked()) t->flags |= kLocoSendTarget;
    else t->flags &= static_cast<uint8_t>(~kLocoSendTarget);
}

void TfrmLok::pnlSnelhcorrautoClick() {
    if (LocoRec* t = drivenLoco()) {
        drawControlHighlight(tbarSnelheid, 1);
        toggleLocoAsc(t);
        showAscPanel(t);
    }
}

void TfrmLok::pnlForceRijdenClick() {
    if (LocoRec* t = drivenLoco()) {
        drawControlHighlight(tbarSnelheid, 1);
        toggleLocoForce(t);
        showForcePanel(t);
    }
}

// Reads the function number from the panel text after the "F", so "F12" gives 12. A raised panel
// asks for the function on, a sunken one for off; this handler leaves the panel's look unchanged.
void TfrmLok::pnlF0Click(QLabel* p) {
    LocoRec* t = drivenLoco();
    if (!t || !p) return;
    drawControlHighlight(tbarSnelheid, 1);
    const int n = parseNumber(p->text().mid(1).toStdString());
    setLocoFunction(t, n, p->frameShadow() == QFrame::Raised ? 1 : 0);
}

// Only a leading digit counts and is reduced to 0..7: typing "9" stores 1 and rewrites the field
// to "1". The value is then queued in a record.
void TfrmLok::edtStartpauzetijdChange() {
    LocoRec* t = gCurLoc;
    const QString text = edtStartpauzetijd->text();
    if (!t || text.isEmpty() || !text[0].isDigit()) return;
    const int seconds = text[0].digitValue() & 7;
    setStartPauseSeconds(t, seconds);
    filling_ = true;
    edtStartpauzetijd->setText(QString::number(seconds));
    filling_ = false;
    netQueueRecord(40, 2, 36, t->number, t->slot, seconds);
}

// Opens the route dialog for the driven loco and puts the editor in route mode.
void TfrmLok::btnTrajectClick() {
    LocoRec* t = drivenLoco();
    if (!t || !frmTraject) return;
    gEditMode = kRouteEditMode;
    gRouteDialogLoco = t;
    frmTraject->show();
    frmTraject->raise();
}

// Opens the function-decoder dialog on the first decoder of this loco. If that dialog already
// shows one of its decoders, it moves to the next one after it, wrapping round. With this loco's
// decoders at 2 and 5 of 7 and 5 showing, it picks 2.
void TfrmLok::btnFunctieDecClick() {
    LocoRec* t = gCurLoc;
    if (!t || !frmFunctieDec) return;
    const int count = gFunctionDecoders.count();
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (gFunctionDecoders[i]->loco == t) first = i;
    if (first < 0) return;
    int pick = first;
    if (frmFunctieDec->isVisible() && gCurFunctionDecoder && gCurFunctionDecoder->loco == t) {
        const int at = gFunctionDecoders.indexOf(gCurFunctionDecoder);
        for (int k = 1; k <= count; ++k) {
            const int i = (at + k) % count;
            if (gFunctionDecoders[i]->loco == t) {
                pick = i;
                break;
            }
        }
    }
    gCurFunctionDecoder = gFunctionDecoders[pick];
    // The dialog opens just below this one and is clamped into the primary screen's free area; the
    // max keeps the clamp valid when it is larger than the screen.
    QPoint at(x(), y() + frameGeometry().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frmFunctieDec->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frmFunctieDec->height())));
    }
    frmFunctieDec->move(at);
    frmFunctieDec->show();
    frmFunctieDec->raise();
}

// The driving use and the putting use have separate help topics.
void TfrmLok::btnHelpClick() { showHelpTopic(Tag == kDriving ? 17 : 15); }

// Space triggers a general emergency stop when none is active and a session runs, except while
// typing in the two pop-up edits. The other keys need a driven loco and are posted as a key code
// to its control post, with gPendingKey set only for that call. Returns whether the key was used.
bool TfrmLok::FormKeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_Space) {
        QWidget* f = focusWidget();
        if (f == edtPauzetel || f == edtKmTellerDag) return false;
        if (gEmergencyState == 0 && sessionRunning()) emergencyStopAll(1);
        return true;
    }
    LocoRec* t = drivenLoco();
    if (!t) return false;
    const int row = rowOf(t);
    // Control sets bit 0x04 of gShiftState; FormKeyUp clears everything but bit 0.
    if (key->modifiers() & Qt::ControlModifier) gShiftState |= 0x04;
    int code = 0;
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            QWidget* f = focusWidget();
            // The arrow keys steer speed only when the form itself, the start-pause field or no
            // widget has focus, so other controls keep their own arrow handling.
            if (f && f != this && f != edtStartpauzetijd) return false;
            code = key->key() == Qt::Key_Up ? 38 : 40;
            gShiftState |= 0x04;
            break;
        }
        case Qt::Key_L: code = 'l'; break;
        case Qt::Key_M: code = 'm'; break;
        case Qt::Key_R: code = 'r'; break;
        default: return false;
    }
    gPendingKey = static_cast<uint8_t>(code);
    controlPostCommand(0, row);
    gPendingKey = 0;
    if (LocoRec* still = drivenLoco()) showDrivingValues(still);
    return true;
}

void TfrmLok::FormKeyUp() { gShiftState &= 1; }

// Escape presses Annuleren only when it is enabled and no wait edit is open, and it never reaches
// QDialog, whose default would reject the dialog.
void TfrmLok::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event)) return;
    if (event->key() == Qt::Key_Escape) {
        if (annulerenCancels && btnAnnuleren->isEnabled()) btnAnnuleren->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmLok::keyReleaseEvent(QKeyEvent* event) {
    FormKeyUp();
    QDialog::keyReleaseEvent(event);
}

// Keys from the two pop-up edits go to their own handlers; other children's keys are tried as form
// keys. The form's own keys pass through here untouched and reach keyPressEvent, so nothing is
// handled twice.
bool TfrmLok::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched == edtPauzetel) edtPauzetelKeyDown(key->key());
            if (watched == edtKmTellerDag) edtKmTellerDagKeyDown(key->key());
            if (watched == edtPauzetel || watched == edtKmTellerDag) {
                // Escape, Return and Enter are swallowed so that neither the line edit nor the
                // dialog's default handling acts on them again.
                if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                    return true;
                break;
            }
            if (watched != this && FormKeyDown(key)) return true;
            if (watched != this && key->key() == Qt::Key_Escape) {
                keyPressEvent(key);
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
            if (watched != this) FormKeyUp();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Pointer events on the group are consumed, so the drag never reaches the slider or
            // the group itself.
            if (watched == grpStuur) {
                const QPoint p = mouse->position().toPoint();
                if (event->type() == QEvent::MouseButtonPress) grpStuurMouseDown(mouse->button(), p.x(), p.y());
                else grpStuurMouseMove(mouse->buttons(), p.x(), p.y());
                return true;
            }
            if (event->type() == QEvent::MouseButtonPress) {
                if (watched == pnlSnelhcorrauto) pnlSnelhcorrautoClick();
                else if (watched == pnlForceRijden) pnlForceRijdenClick();
                // Panel clicks are not consumed; the event still goes on to the panel.
                for (QLabel* p : pnlF)
                    if (watched == p) pnlF0Click(p);
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (watched == lblPauzetel) lblPauzetelDblClick();
            else if (watched == lblKmTellerDag) lblKmTellerDagDblClick();
            break;
        case QEvent::FocusIn:
            // The speed bar's frame goes when the keys move to another control.
            if (watched == cboLocNummer || watched == tbarVersnelling || watched == btnAnnuleren ||
                watched == edtPauzetel || watched == edtKmTellerDag || watched == edtStartpauzetijd ||
                watched == btnTraject || watched == btnFunctieDec || watched == btnHelp)
                drawControlHighlight(tbarSnelheid, 0);
            break;
        default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// Updates one function panel only while the dialog is driving this loco, lowering and painting it
// yellow when the function is on.
void showLocoPanelFunction(LocoRec* loco, int n) {
    if (!frmLok || !loco || n < 0 || n >= kLokFunctionPanels || frmLok->drivenLoco() != loco) return;
    lowerPanel(frmLok->pnlF[n], isFunctionOn(locoFunctionWord(*loco), n) != 0, vestrel::clYellow);
}

// Goes through the functions the decoder type has: a decoderType of 2 refreshes F0..F4.
void refreshFunctionPanels(LocoRec* loco) {
    if (!loco) return;
    for (int n = 0; n <= lastFunction(*loco); ++n) showLocoPanelFunction(loco, n);
}

// The ASC and Force panels follow the loco's flag bits the same way, only while the dialog drives
// that loco.
void showAscPanel(LocoRec* loco) {
    if (!frmLok || !loco || frmLok->drivenLoco() != loco) return;
    lowerPanel(frmLok->pnlSnelhcorrauto, loco->flags & kLocoAutoCorrection, kAscColour);
}

void showForcePanel(LocoRec* loco) {
    if (!frmLok || !loco || frmLok->drivenLoco() != loco) return;
    lowerPanel(frmLok->pnlForceRijden, loco->flags & kLocoForce, vestrel::clRed);
}
