/*
 * Keeps the list of function decoders: adding and deleting them by address, editing their name,
 * protocol, coupled locomotive, function count and function names, and switching each function
 * from a panel. Each change to the current decoder, gCurFunctionDecoder, is written into its
 * record and queued as a network record. On the first show (Tag 0 becomes 1), FormActivate fills
 * the lists, and showDecoder then lays out panels and buttons for the current decoder. filling_
 * keeps the focus-out handlers from writing fields back during that refill. In client mode, adding
 * and deleting are hidden and saving becomes a request.
 */
#include "operation/dialogs/untFunctieDec.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "link/buffers/link_buffers.h"
#include "link/dialogs/untProg.h"
#include "link/port/decoder_programming.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/control_post.h"
#include "operation/control/dialog_records.h"
#include "operation/control/emergency_stop.h"
#include "operation/dialogs/untLok.h"
#include "operation/dialogs/untTrein.h"
#include "operation/files/function_decoder_file.h"
#include "operation/model/function_decoder_codec.h"
#include "operation/model/train_codec.h"
#include "operation/model/train_model.h"
#include "platform/byte_io.h"
#include "platform/text_codec.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/model/settings.h"
#include "shell/window/form_setup.h"

// The dialog; showDecoderPanelFunction does nothing while it is null.
TfrmFunctieDec* frmFunctieDec = nullptr;

namespace {

constexpr int kHelpTopic = 27;
// Function panels sit 4 to a row in cells 150 wide, with rows 26 apart starting at y 130;
// placeButtons puts the buttons below the last row.
constexpr int kPanelsPerRow = 4;
constexpr int kPanelTop = 130;
constexpr int kRowHeight = 26;
constexpr int kCellWidth = 150;
// The last decoder the file can hold: a file with 200 or more is refused.
constexpr int kMaxDecodersInFile = 199;

// Names are kept as Windows-1252 bytes and converted only where the dialog shows or reads them.
QString text(const std::string& s) { return vestrel::fromCp1252(s); }
// In network mode 40, adding, deleting and CV programming are hidden, and saving is sent as a
// request.
bool client() { return gNetMode == 40; }

bool functionOn(const FunctionDecoderRec& d, int n) {
    // F1..F4 are bits 0..3 of functionState, and F5 onward start at bit 8: F5 is bit 8 and F9 is
    // bit 12.
    const int bit = n <= 4 ? n - 1 : n + 3;
    return (d.functionState >> bit) & 1u;
}

// A pointer counts only while the registry still holds it at its own slot, which catches a decoder
// that was deleted or moved.
bool valid(const FunctionDecoderRec* d) { return d && gFunctionDecoders[d->slot] == d; }

// Queues the record as the server's broadcast, and as the client's request as well when asked.
void queueBoth(int code, const FunctionDecoderRec& d, int c) {
    // The same code, address, slot and value go out under role 30 and then under role 40.
    netQueueRecord(30, 35, code, d.address, d.slot, c);
    netQueueRecord(40, 35, code, d.address, d.slot, c);
}

}  // namespace

void showDecoderPanelFunction(const FunctionDecoderRec* decoder, int n) {
    // Entry point for other code; showPanel ignores every decoder except the current one.
    if (frmFunctieDec) frmFunctieDec->showPanel(decoder, n);
}

TfrmFunctieDec::TfrmFunctieDec(QWidget* parent) : TFormDialog(parent) {
    setupForm(this, "frmFunctieDec", "Functiedecoder", 620, 420);
    auto button = [this](const char* name, const QString& caption, int x, int y, int w) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 25);
        // Not auto-default, so Enter in an edit field presses no button.
        b->setAutoDefault(false);
        return b;
    };
    auto combo = [this](const char* name, int x, int y, int w) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setGeometry(x, y, w, 21);
        return c;
    };
    auto edit = [this](const char* name, int length, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(length);
        e->setGeometry(x, y, w, 21);
        return e;
    };
    edtFdecNummer = edit("edtFdecNummer", 4, 10, 10, 50);
    btnFdecToevoegen = button("btnFdecToevoegen", "Toevoegen", 70, 8, 80);
    cboFdecNummer = combo("cboFdecNummer", 160, 10, 80);
    btnFdecVerwijderen = button("btnFdecVerwijderen", "Verwijderen", 250, 8, 90);
    edtFdecNaam = edit("edtFdecNaam", 20, 10, 45, 200);
    cboDCC = combo("cboDCC", 220, 45, 70);
    // Index 0 is MM and index 1 is DCC, the same values as d->protocol.
    cboDCC->addItems({"MM", "DCC"});
    cboLoc = combo("cboLoc", 300, 45, 80);
    btnLoc = button("btnLoc", ">>", 390, 43, 40);
    cboFdecAantal = combo("cboFdecAantal", 10, 80, 60);
    // Item i-1 holds the count i, so currentIndex()+1 is the number of functions.
    for (int i = 1; i <= kPanels; ++i) cboFdecAantal->addItem(QString::number(i));
    for (int i = 0; i < kPanels; ++i) {
        const int x = 10 + (i % kPanelsPerRow) * kCellWidth;
        const int y = kPanelTop + (i / kPanelsPerRow) * kRowHeight;
        pnlF[i] = new QLabel(QString("F%1").arg(i + 1), this);
        pnlF[i]->setObjectName(QString("pnlF%1").arg(i + 1));
        pnlF[i]->setGeometry(x, y, 36, 22);
        pnlF[i]->setAlignment(Qt::AlignCenter);
        pnlF[i]->setAutoFillBackground(true);
        // pnlF[i] and edtF[i] belong to function i+1; eventFilter recovers that number by
        // searching these arrays.
        edtF[i] = edit(QString("edtF%1").arg(i + 1).toLatin1().constData(), 10, x + 40, y, 100);
    }
    // The four bottom buttons are created at y 0 and moved into place by placeButtons.
    btnCVProg = button("btnCVProg", "Programmeren", 10, 0, 100);
    btnOpslaan = button("btnOpslaan", "Functiedecoders opslaan", 120, 0, 170);
    btnHelp = button("btnHelp", "Help", 300, 0, 75);
    btnAfsluiten = button("btnAfsluiten", "Afsluiten", 385, 0, 90);
    placeButtons(kPanels);
    connect(btnFdecToevoegen, &QPushButton::clicked, this, &TfrmFunctieDec::btnFdecToevoegenClick);
    // A click takes the user path (true), which asks for confirmation.
    connect(btnFdecVerwijderen, &QPushButton::clicked, this, [this] { btnFdecVerwijderenClick(true); });
    connect(cboFdecNummer, &QComboBox::activated, this, &TfrmFunctieDec::cboFdecNummerChange);
    connect(cboDCC, &QComboBox::activated, this, &TfrmFunctieDec::cboDCCChange);
    connect(cboLoc, &QComboBox::activated, this, &TfrmFunctieDec::cboLocChange);
    connect(btnLoc, &QPushButton::clicked, this, &TfrmFunctieDec::btnLocClick);
    connect(cboFdecAantal, &QComboBox::activated, this, &TfrmFunctieDec::cboFdecAantalChange);
    connect(btnCVProg, &QPushButton::clicked, this, &TfrmFunctieDec::btnCVProgClick);
    connect(btnOpslaan, &QPushButton::clicked, this, &TfrmFunctieDec::btnOpslaanClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmFunctieDec::btnHelpClick);
    connect(btnAfsluiten, &QPushButton::clicked, this, &TfrmFunctieDec::btnAfsluitenClick);
    // Every child is filtered: Space triggers the emergency stop, focus-out commits names, and
    // panel clicks toggle functions.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TfrmFunctieDec::placeButtons(int count) {
    // Rows needed for count panels, at least one: a count of 6 gives (6-1)/4+1 = 2 rows, buttons
    // at 130+52+10 = 192 and a dialog height of 227.
    const int rows = (std::max(count, 1) - 1) / kPanelsPerRow + 1;
    const int top = kPanelTop + rows * kRowHeight + 10;
    for (QPushButton* b : {btnCVProg, btnOpslaan, btnHelp, btnAfsluiten}) b->move(b->x(), top);
    resize(width(), top + 35);
}

void TfrmFunctieDec::fillNumberList() {
    cboFdecNummer->clear();
    // Entry i is registry entry i, in address order; showDecoder selects by d->slot, and
    // cboFdecNummerChange reads the registry by combo index.
    for (const FunctionDecoderRec* d : gFunctionDecoders) cboFdecNummer->addItem(QString::number(d->address));
}

void TfrmFunctieDec::FormActivate() {
    // filling_ stays set until showDecoder has refilled the fields, so focus-out handlers do not
    // write the half-filled values back.
    filling_ = true;
    if (Tag == 0) {
        Tag = 1;
        edtFdecNummer->clear();
        fillNumberList();
        cboLoc->clear();
        // The empty first entry means no locomotive; entry k stands for gLocs[k-1].
        cboLoc->addItem(QString());
        for (const LocoRec* l : gLocs) cboLoc->addItem(QString::number(l->number));
        // The whole dialog is disabled while gDemoStep is not 0.
        setEnabled(gDemoStep == 0);
        for (QWidget* w : {static_cast<QWidget*>(edtFdecNummer), static_cast<QWidget*>(btnFdecToevoegen),
                           static_cast<QWidget*>(btnFdecVerwijderen)})
            w->setVisible(!client());
    }
    // A current decoder that is no longer in the registry is dropped before it is shown.
    if (!valid(gCurFunctionDecoder)) gCurFunctionDecoder = nullptr;
    showDecoder(gCurFunctionDecoder);
    filling_ = false;
}

void TfrmFunctieDec::showDecoder(FunctionDecoderRec* d) {
    QWidget* parts[] = {edtFdecNaam, cboDCC, cboLoc, btnLoc, cboFdecAantal, btnFdecVerwijderen, btnCVProg};
    // Without a decoder only the address field (to add one) and the list stay; the rest is hidden.
    for (QWidget* w : parts) w->setVisible(d != nullptr);
    // After the loop, Verwijderen is also hidden for a client.
    btnFdecVerwijderen->setVisible(d && !client());
    // CV programming needs a run with track, the direct booster setting, and no client mode.
    btnCVProg->setVisible(d && gRunWithTrack && gSettings.chboDirectBooster && !client());
    if (!d) {
        cboFdecNummer->setCurrentIndex(-1);
        edtFdecNaam->clear();
        for (QWidget* w : parts) w->setEnabled(false);
        for (int i = 0; i < kPanels; ++i) {
            pnlF[i]->hide();
            edtF[i]->hide();
        }
        placeButtons(1);
        return;
    }
    cboFdecNummer->setCurrentIndex(d->slot);
    edtFdecNaam->setText(text(d->name));
    // The old coupling and protocol are kept so the code below can tell whether showing the
    // decoder changed them.
    const LocoRec* const coupled = d->loco;
    const uint8_t protocol = d->protocol;
    // A locomotive whose number equals the decoder's address is always coupled, whatever was
    // chosen before.
    if (LocoRec* own = findLocoByNumber(d->address)) d->loco = own;
    // If the coupled locomotive is still listed, its combo entry is slot+1, and its decoder type
    // sets the protocol: above 2 gives DCC (1), otherwise MM (0). A locomotive that is no longer
    // listed is uncoupled.
    if (d->loco && gLocs.indexOf(d->loco) >= 0) {
        cboLoc->setCurrentIndex(d->loco->slot + 1);
        d->protocol = d->loco->decoderType > 2 ? 1 : 0;
    } else {
        cboLoc->setCurrentIndex(0);
        d->loco = nullptr;
    }
    // What showing the decoder changed reaches the other copies as the user's own choice would.
    if (d->loco != coupled) queueBoth(2, *d, d->loco ? d->loco->slot + 1 : 0);
    if (d->protocol != protocol) queueBoth(51, *d, d->protocol);
    // A protocol other than 0 or 1 leaves the combo blank.
    cboDCC->setCurrentIndex(d->protocol <= 1 ? d->protocol : -1);
    // A count of 0, or one above kPanels, still shows between 1 and kPanels panels.
    const int count = std::clamp<int>(d->functionCount, 1, kPanels);
    cboFdecAantal->setCurrentIndex(count - 1);
    for (int i = 0; i < kPanels; ++i) {
        pnlF[i]->setVisible(i < count);
        edtF[i]->setVisible(i < count);
        // Names are filled in for all panels, hidden ones too.
        edtF[i]->setText(text(d->functionNames[i]));
        showPanel(d, i + 1);
    }
    for (QWidget* w : parts) w->setEnabled(true);
    // When the decoder has a locomotive's own address, its protocol and locomotive follow that
    // locomotive and cannot be changed here.
    const bool ownLoco = d->loco && d->loco->number == d->address;
    cboDCC->setEnabled(!ownLoco);
    cboLoc->setEnabled(!ownLoco);
    placeButtons(count);
}

void TfrmFunctieDec::showPanel(const FunctionDecoderRec* decoder, int n) {
    // n outside 1..kPanels is ignored.
    if (!decoder || decoder != gCurFunctionDecoder || n < 1 || n > kPanels) return;
    QLabel* p = pnlF[n - 1];
    const bool on = functionOn(*decoder, n);
    // A function that is on shows sunken and yellow; one that is off shows raised with the default
    // background.
    p->setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
    p->setStyleSheet(on ? "background-color: rgb(255,255,0)" : QString());
}

// ------------------------------------------------------------------- adding and deleting

void TfrmFunctieDec::btnFdecToevoegenClick() { addDecoder(edtFdecNummer->text().toInt(), true); }

void TfrmFunctieDec::addDecoder(int address, bool withSender) {
    // Addresses outside 1..9999 are ignored without a message.
    if (address < 1 || address > 9999) return;
    // A duplicate address is refused; the message appears only for the user's own action.
    for (const FunctionDecoderRec* d : gFunctionDecoders)
        if (d->address == address) {
            if (withSender) showDialogMessage("Deze functiedecoder werd reeds toegevoegd", 1);
            return;
        }
    // At 199 decoders nothing more is added.
    if (gFunctionDecoderCount >= kMaxDecodersInFile) {
        if (withSender) showDialogMessage("Maximaal aantal functiedecoders reeds ingevoerd !", 1);
        return;
    }
    auto rec = std::make_unique<FunctionDecoderRec>();
    rec->address = static_cast<int16_t>(address);
    // append gives null on failure, which is fatal; nothing further is done.
    FunctionDecoderRec* d = gFunctionDecoders.append(std::move(rec));
    if (!d) {
        fatalOutOfMemory();
        return;
    }
    // The list is kept in address order; d still names the new record after sorting.
    gFunctionDecoders.stableSort([](const FunctionDecoderRec& a, const FunctionDecoderRec& b) { return a.address < b.address; });
    // Only the user's own addition becomes the current decoder; one received from the network
    // leaves the selection alone.
    if (withSender) gCurFunctionDecoder = d;
    fillNumberList();
    // The clients add it before what showing it works out (its coupling, its protocol) reaches them.
    netQueueRecord(30, 35, 0, 0, 0, address);
    refreshIfShown();
}

void TfrmFunctieDec::btnFdecVerwijderenClick(bool withSender) { deleteDecoder(gCurFunctionDecoder, withSender); }

void TfrmFunctieDec::deleteDecoder(FunctionDecoderRec* d, bool withSender) {
    if (!valid(d)) return;
    // Only the user's own deletion asks for confirmation.
    if (withSender && showDialogMessage("", 2) != 1) return;
    // Checked again, because d may have been removed while the confirmation was open.
    if (!valid(d)) return;
    // The delete record is queued while d's address and slot can still be read.
    netQueueRecord(30, 35, 42, d->address, d->slot, 0);
    const int index = d->slot;
    FunctionDecoderRec* const shown = gCurFunctionDecoder;
    // For the user, the row selected in the combo is used; otherwise the deleted index.
    const int selected = withSender ? cboFdecNummer->currentIndex() : index;
    // References held by the programming and decoder records are dropped before the entry is
    // removed.
    forgetProgrammingRecord(nullptr, d);
    forgetFunctionDecoderRecord(d);
    gFunctionDecoders.removeAt(index);
    // The entry now at the same index is shown next, or the last one: deleting index 4 of 5 shows
    // index 3.
    const int next = std::min(selected >= 0 ? selected : index, gFunctionDecoderCount - 1);
    // A deletion from the network keeps the shown decoder, unless it was the one removed.
    gCurFunctionDecoder = (withSender || shown == d) ? gFunctionDecoders[next] : shown;
    fillNumberList();
    refreshIfShown();
}

// A closed dialog keeps Tag 0, so that it fills itself afresh when it opens.
void TfrmFunctieDec::refreshIfShown() {
    if (isVisible()) FormActivate();
}

// ------------------------------------------------------------------- field changes

void TfrmFunctieDec::cboFdecNummerChange() {
    // The combo index is the registry index.
    gCurFunctionDecoder = gFunctionDecoders[cboFdecNummer->currentIndex()];
    FormActivate();
}

void TfrmFunctieDec::edtFdecNaamExit() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    // Nothing is written while the fields are being filled.
    if (!valid(d) || filling_) return;
    // The name is cut to kFunctionDecoderNameSize-1 bytes, one short of its fixed field.
    d->name = vestrel::toCp1252(edtFdecNaam->text()).substr(0, kFunctionDecoderNameSize - 1);
    vestrel::ByteWriter w;
    writeFixedText(w, d->name, kFunctionDecoderNameSize);
    // The name record also carries the function count.
    w.u8(d->functionCount);
    // Sent under both roles, unconditionally.
    netQueueBlobRecord(30, 35, 49, d->address, d->slot, w.data().data(), static_cast<int>(w.size()));
    netQueueBlobRecord(40, 35, 49, d->address, d->slot, w.data().data(), static_cast<int>(w.size()));
}

void TfrmFunctieDec::cboDCCChange() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    // A blank combo is ignored.
    if (!valid(d) || cboDCC->currentIndex() < 0) return;
    d->protocol = static_cast<uint8_t>(cboDCC->currentIndex());
    queueBoth(51, *d, d->protocol);
}

void TfrmFunctieDec::cboLocChange() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    const int k = cboLoc->currentIndex();
    if (!valid(d) || k < 0) return;
    // Index 0 uncouples, and index k couples gLocs[k-1].
    d->loco = k > 0 ? gLocs[k - 1] : nullptr;
    queueBoth(2, *d, d->loco ? d->loco->slot + 1 : 0);
    // FormActivate runs showDecoder, which couples a locomotive with the decoder's own address
    // again, whatever was chosen here.
    FormActivate();
}

void TfrmFunctieDec::btnLocClick() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    if (!valid(d) || !d->loco) return;
    LocoRec* loco = d->loco;
    // Placing means the locomotive dialog is visible in its placing mode.
    const bool placing = frmLok && frmLok->Tag == kLokPlacing && frmLok->isVisible();
    // A locomotive on the track opens in the locomotive dialog as a vehicle, unless placing is
    // under way; otherwise the train dialog opens on it.
    if (locoStandsOnTrack(loco) && !placing) {
        gCurLoc = loco;
        gEditMode = kPostVehicleDialog;
        if (frmLok) {
            frmLok->show();
            frmLok->raise();
        }
    } else if (frmTrein) {
        gCurTrain = loco;
        frmTrein->showNoneOrCurrent();
        frmTrein->show();
        frmTrein->raise();
    }
}

void TfrmFunctieDec::cboFdecAantalChange() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    if (!valid(d) || cboFdecAantal->currentIndex() < 0) return;
    d->functionCount = static_cast<uint8_t>(cboFdecAantal->currentIndex() + 1);
    // The panels are laid out again before the new count is queued.
    FormActivate();
    queueBoth(50, *d, d->functionCount);
}

void TfrmFunctieDec::edtF1Exit(int n) {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    if (!valid(d) || filling_ || n < 1 || n > kPanels) return;
    // The name is cut to kFunctionNameSize-1 bytes.
    d->functionNames[n - 1] = vestrel::toCp1252(edtF[n - 1]->text()).substr(0, kFunctionNameSize - 1);
    vestrel::ByteWriter w;
    // The payload is the function index counted from 0, then the fixed-size name.
    w.u8(static_cast<uint8_t>(n - 1));
    writeFixedText(w, d->functionNames[n - 1], kFunctionNameSize);
    // Role 30 is tried first; role 40 is used only if that returns 0.
    if (!netQueueBlobRecord(30, 35, 37, d->address, d->slot, w.data().data(), static_cast<int>(w.size())))
        netQueueBlobRecord(40, 35, 37, d->address, d->slot, w.data().data(), static_cast<int>(w.size()));
}

void TfrmFunctieDec::pnlF1Click(int n) {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    // Only functions within the decoder's function count can be switched.
    if (!valid(d) || n < 1 || n > d->functionCount) return;
    // The function is switched through setDecoderFunction, and the panel is then redrawn from the
    // new state.
    setDecoderFunction(d, n, functionOn(*d, n) ? 0 : 1);
    showPanel(d, n);
}

void TfrmFunctieDec::btnCVProgClick() {
    // Needs direct mode and no MM programming in progress.
    if (!directMode() || gMmProgState != 0 || !gCurFunctionDecoder || !frmProg) return;
    // The programming dialog gets Tag 0, no locomotive, and the current function decoder.
    frmProg->Tag = 0;
    gProgLoco = nullptr;
    gProgFunctionDecoder = gCurFunctionDecoder;
    frmProg->show();
    frmProg->raise();
}

void TfrmFunctieDec::btnOpslaanClick() {
    FunctionDecoderRec* d = gCurFunctionDecoder;
    // A client sends code 48 with the current decoder (or zeros) instead of writing the file.
    if (client()) netQueueRecord(40, 35, 48, d ? d->address : 0, d ? d->slot : 0, 0);
    else saveFunctionDecoderFile();
}

void TfrmFunctieDec::btnAfsluitenClick() { close(); }

void TfrmFunctieDec::btnHelpClick() { showHelpTopic(kHelpTopic); }

// Tag 0 makes the next show refill the lists.
void TfrmFunctieDec::FormClose() { Tag = 0; }

void TfrmFunctieDec::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmFunctieDec::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Esc belongs to no button of this form.
void TfrmFunctieDec::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool TfrmFunctieDec::eventFilter(QObject* watched, QEvent* event) {
    // Both lookups give end() when watched is neither a function field nor a panel.
    const auto* edits = std::find(std::begin(edtF), std::end(edtF), watched);
    const auto* panels = std::find(std::begin(pnlF), std::end(pnlF), watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool nameEdit = watched == edtFdecNaam || edits != std::end(edtF);
        // Space types normally in the name fields; anywhere else it stops all while the session
        // runs and no stop is active. The address field does not count as a name field.
        if (key == Qt::Key_Space && !nameEdit && sessionRunning() && gEmergencyState == 0) {
            emergencyStopAll(1);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field commits it: the decoder name, or the name of function n.
        if (watched == edtFdecNaam) edtFdecNaamExit();
        else if (edits != std::end(edtF)) edtF1Exit(static_cast<int>(edits - std::begin(edtF)) + 1);
    } else if (event->type() == QEvent::MouseButtonPress && panels != std::end(pnlF)) {
        pnlF1Click(static_cast<int>(panels - std::begin(pnlF)) + 1);
        // The press is consumed after the function is switched.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
