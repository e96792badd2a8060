/*
 * Shows the wagon records in a grid, lets the user edit them, and creates or frees wagons. Each
 * edit is written straight into the WagonRec and sets a shared change bit. commitWagonEdits queues
 * the encoded record and clears that bit when the selection leaves the row, on Enter, or on
 * closing. FormActivate rebuilds the list from gEditMode only when Tag is 0, and FormClose resets
 * Tag to 0, so each opening rebuilds once. A cell delegate and three floating combo boxes handle
 * input; the photo, kind and number columns use the combos instead of text editors.
 */
#include "operation/dialogs/untWagons.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/control_post.h"
#include "operation/control/emergency_stop.h"
#include "operation/control/loco_operation.h"
#include "operation/draw/train_drawing.h"
#include "operation/draw/vehicle_photos.h"
#include "operation/engine/helper_locos.h"
#include "operation/model/train_codec.h"
#include "operation/model/train_model.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/window/form_setup.h"
#include "shell/window/status_line.h"

// Grid row r always shows gWagonList[r]; every method that maps a row to a wagon relies on this,
// so the list and the grid must be rebuilt together.
TfrmWagons* frmWagons = nullptr;
std::vector<WagonRec*> gWagonList;

namespace {

constexpr int kDialogCode = 16;
constexpr int kHelpTopic = 29;
constexpr int kVisibleRows = 10;
constexpr int kMaxLengthCm = 120;
constexpr int kMaxPercent = 100;
// Set by markChanged on any edit and cleared by commitWagonEdits. It is one global bit, not one
// per wagon, so edits are committed before gCurWagon moves to another wagon.
constexpr uint8_t kChangedWagon = 0x02;
// Column 0 holds the one-based row number and is never editable.
constexpr int kColPhoto = 1, kColKind = 2, kColNumber = 3, kColDescription = 4, kColLength = 5, kColWeight = 6,
              kColPercent = 7;
constexpr const char* kWagonPhotos = "foto\\wag\\";
// kKindTexts and kKindLetters run in parallel: index i is both the cboWagonSoort item and the
// letter stored in WagonRec::kind, so their order must stay the same.
constexpr const char* kKindTexts[] = {"Personen", "Goederen", "Speciaal", "HulpLoc"};
constexpr char kKindLetters[] = {'P', 'G', 'S', 'H'};

// Modes (gEditMode when the form opens, kept in Tag).
constexpr int kModeAddToTrain = 3;
// applyMode keeps kModeAddToTrain, kModeAll and kModePlace as they are; any other gEditMode value
// becomes kModeChain.
constexpr int kModeAll = 5;
constexpr int kModeChain = 8;
constexpr int kModePlace = 33;

QString text(const std::string& s) { return vestrel::fromCp1252(s); }
bool client() { return gNetMode == 40; }

// The typed number: its leading digits, 0 when there are none.
int typedNumber(const QString& s) {
    // Reading stops at the first non-digit after trimming, and the value is capped at 999999999 so
    // it fits an int. Example: " 045x7" gives 45, and "abc" gives 0.
    int64_t v = 0;
    for (QChar c : s.trimmed()) {
        if (!c.isDigit()) break;
        v = std::min<int64_t>(v * 10 + c.digitValue(), 999999999);
    }
    return static_cast<int>(v);
}

// Cell editors: the column's mask as its length and kind of characters; Enter commits and reaches the
// grid's key handling.
class WagonCellDelegate : public QStyledItemDelegate {
public:
    // One line-edit delegate serves every editable column; it reports to the form through form_.
    explicit WagonCellDelegate(TfrmWagons* form) : QStyledItemDelegate(form), form_(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* e = new QLineEdit(parent);
        // The mask gives only the length and whether digits alone are allowed. For example, "000"
        // allows three characters, and its leading '0' adds a digits-only validator.
        const QString mask = form_->strgrdWagonsGetEditMask(index.column());
        e->setMaxLength(static_cast<int>(mask.size()));
        if (mask.startsWith('0')) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        const int row = index.row(), col = index.column();
        // Each keystroke goes to strgrdWagonsSetEditText, which writes the wagon. If it returns
        // clamped text, the editor shows that instead: typing 150 in the % column turns the editor
        // text into 100.
        QObject::connect(e, &QLineEdit::textEdited, e, [this, e, row, col](const QString& t) {
            const QString shown = form_->strgrdWagonsSetEditText(row, col, t);
            if (shown != t) e->setText(shown);
        });
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->text());
    }
    // Photo cells get the default painting first; then the picture built by strgrdWagonsDrawCell
    // is stretched over the cell's rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != kColPhoto) return;
        QImage picture;
        form_->strgrdWagonsDrawCell(index.row(), picture);
        if (!picture.isNull()) painter->drawImage(option.rect, picture);
    }

protected:
    // Enter commits the editor's text into the item before the form's Enter handling runs.
    // strgrdWagonsKeyPress reads the length from that item, so this order matters. Returning true
    // stops the base delegate from acting on the same key.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                form_->strgrdWagonsKeyPress(Qt::Key_Return);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TfrmWagons* form_;
};

// Auto-default is switched off, so no button becomes the dialog's default and fires on Enter.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, 85, 25);
    b->setAutoDefault(false);
    return b;
}

// The combos start hidden; placeCombos shows at most one of them over the current cell.
QComboBox* floatingCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->hide();
    return c;
}

// "blok 3", "verbindingsspoor", "wissel 7", or empty off the track.
std::string elementText(const PositionRec& p) {
    if (p.block) return "blok " + std::to_string(p.block->number);
    if (p.track) return "verbindingsspoor";
    if (p.turnout) return "wissel " + std::to_string(p.turnout->number);
    return {};
}

// Returns the first linked element in the same order elementText uses, or nullptr off the track.
// The pointer is used only to compare the two ends of a wagon.
const void* elementOf(const PositionRec& p) {
    if (p.block) return p.block;
    if (p.track) return p.track;
    return p.turnout;
}

}  // namespace

// ------------------------------------------------------------------- shared helpers

int wagonKindIndex(char kind) {
    for (int i = 0; i < 4; ++i)
        if (kKindLetters[i] == kind) return i;
    return 2;
}

char wagonKindLetter(int position) { return position >= 0 && position < 4 ? kKindLetters[position] : 'S'; }

int selectComboItemByText(QComboBox* combo, const QString& value) {
    // The last matching item wins. With no match the index becomes -1, which leaves the combo
    // showing no selection.
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == value) found = i;
    combo->setCurrentIndex(found);
    return found;
}

// The match is on decimal text, so 7 matches an item "7" but not "07".
int selectComboItemByNumber(QComboBox* combo, int number) { return selectComboItemByText(combo, QString::number(number)); }

// The rear end is added only when it is on the track and on another element than the front. For
// example, a wagon spanning blok 3 and wissel 7 shows both.
std::string vehicleLocationText(const WagonRec& wagon, bool narrow) {
    std::string s = "Locatie:  ";
    const std::string front = elementText(wagon.front);
    s += front.empty() ? "staat niet op de spoorbaan" : front;
    if (onTrack(wagon.rear) && elementOf(wagon.rear) != elementOf(wagon.front)) s += " - " + elementText(wagon.rear);
    if (narrow) s += "\n" + std::string(11, ' ');
    if (wagon.owner) s += "    verbonden aan locomotief " + std::to_string(wagon.owner->number);
    else s += "    niet verbonden aan een locomotief";
    return s;
}

void showVehicleLocation(const WagonRec* wagon, QLabel* label) {
    if (!label) return;
    if (!wagon) {
        label->clear();
        return;
    }
    // Labels narrower than 300 pixels get the two-line form.
    label->setText(text(vehicleLocationText(*wagon, label->width() < 300)));
}

// Does nothing unless the change bit is set. It encodes the wagon with its links, takes
// kWagonDataSize bytes from kWagonDataOffset, queues that blob twice with two different first
// arguments, and then clears the bit.
void commitWagonEdits(WagonRec* wagon) {
    if (!wagon || !(gChangeFlags & kChangedWagon)) return;
    vestrel::ByteWriter w;
    encodeWagon(w, *wagon, wagonLinksOf(*wagon, true));
    const uint8_t* data = w.data().data() + kWagonDataOffset;
    netQueueBlobRecord(30, 3, 37, 0, wagon->slot, data, kWagonDataSize);
    netQueueBlobRecord(40, 3, 37, 0, wagon->slot, data, kWagonDataSize);
    gChangeFlags &= static_cast<uint8_t>(~kChangedWagon);
    gLocoDataModified = 1;
}

// ------------------------------------------------------------------- the form

TfrmWagons::TfrmWagons(QWidget* parent) : TFormDialog(parent) {
    setupForm(this, "frmWagons", "Wagons", 640, 400);
    // The grid starts with one row of eight columns. Its height fits ten 24-pixel rows plus the
    // header, matching kVisibleRows.
    strgrdWagons = new QTableWidget(1, 8, this);
    strgrdWagons->setObjectName("strgrdWagons");
    strgrdWagons->setGeometry(10, 10, 620, 10 * 24 + 28);
    const int widths[8] = {23, 80, 70, 60, 180, 50, 60, 30};
    strgrdWagons->setHorizontalHeaderLabels({"", "Foto", "Soort", "Nummer", "Omschrijving", "Lengte", "Gewicht", "%"});
    // The current column's header is drawn in bold: a column is never narrower than that needs.
    for (int c = 0; c < 8; ++c)
        strgrdWagons->setColumnWidth(c, std::max(widths[c], strgrdWagons->horizontalHeader()->sectionSizeHint(c)));
    strgrdWagons->verticalHeader()->hide();
    strgrdWagons->verticalHeader()->setDefaultSectionSize(24);
    strgrdWagons->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on an editable cell starts editing it at once.
    strgrdWagons->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    strgrdWagons->setItemDelegate(new WagonCellDelegate(this));
    cboWagonFoto = floatingCombo(this, "cboWagonFoto");
    for (const std::string& n : photoNamesIn(kWagonPhotos)) cboWagonFoto->addItem(text(n));
    cboWagonSoort = floatingCombo(this, "cboWagonSoort");
    for (const char* k : kKindTexts) cboWagonSoort->addItem(k);
    cboWagonNummer = floatingCombo(this, "cboWagonNummer");
    imgWagon = new QLabel(this);
    imgWagon->setObjectName("imgWagon");
    imgWagon->setGeometry(10, 290, 240, 60);
    imgWagon->setScaledContents(true);
    lblWagonInfo = new QLabel(this);
    lblWagonInfo->setObjectName("lblWagonInfo");
    lblWagonInfo->setGeometry(260, 290, 370, 40);
    lblWagonInfo->setWordWrap(true);  // both ends and the owner take two lines in a wide font
    btnNieuw = button(this, "btnNieuw", "Nieuw", 10, 360);
    btnVerwijderen = button(this, "btnVerwijderen", "Verwijderen", 100, 360);
    btnOK = button(this, "btnOK", "OK", 355, 360);
    btnHelp = button(this, "btnHelp", "Help", 445, 360);
    btnAfsluiten = button(this, "btnAfsluiten", "Afsluiten", 535, 360);
    connect(btnNieuw, &QPushButton::clicked, this, [this] { btnNieuwClick(true); });
    connect(btnVerwijderen, &QPushButton::clicked, this, [this] { btnVerwijderenClick(true); });
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmWagons::btnHelpClick);
    connect(btnAfsluiten, &QPushButton::clicked, this, &TfrmWagons::btnAfsluitenClick);
    connect(strgrdWagons, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { strgrdWagonsSelectCell(row, col); });
    // Scrolling calls strgrdWagonsTopLeftChanged, which keeps the current cell inside the visible
    // rows and moves the floating combo with it.
    connect(strgrdWagons->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmWagons::strgrdWagonsTopLeftChanged);
    connect(cboWagonFoto, &QComboBox::activated, this, &TfrmWagons::cboWagonFotoChange);
    connect(cboWagonSoort, &QComboBox::activated, this, &TfrmWagons::cboWagonSoortChange);
    connect(cboWagonNummer, &QComboBox::activated, this, &TfrmWagons::cboWagonNummerChange);
    // Only widgets that exist at this point get the form's filter, such as the combos, the image
    // and the grid's viewport. Editors created later are filtered by the delegate instead.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Reads gEditMode into Tag and fills gWagonList. Chain mode lists chainWagons(gCurWagonFirst) and
// keeps gCurWagon. The other modes take gWagons from 0, or from gWagonCounts.coupledEnd for add
// and place, up to gWagonTotal, and make the first one current. Example: mode 3 with coupledEnd 4
// and total 9 lists gWagons[4] to gWagons[8].
void TfrmWagons::applyMode() {
    const int mode = static_cast<int>(gEditMode);
    const bool offTrackOnly = mode == kModeAddToTrain || mode == kModePlace;
    Tag = mode == kModeAddToTrain || mode == kModeAll || mode == kModePlace ? mode : kModeChain;
    gWagonList.clear();
    if (Tag == kModeChain) {
        for (WagonRec* w : chainWagons(gCurWagonFirst)) gWagonList.push_back(w);
    } else {
        for (int i = offTrackOnly ? gWagonCounts.coupledEnd : 0; i < gWagonTotal; ++i) gWagonList.push_back(gWagons[i]);
        gCurWagon = gCurWagonFirst = gWagonList.empty() ? nullptr : gWagonList.front();
    }
    switch (Tag) {
    case kModeAddToTrain:
        setWindowTitle("Wagon toevoegen aan locomotief");
        btnNieuw->show();
        btnVerwijderen->show();
        btnOK->show();
        btnAfsluiten->setText("Annuleren");
        break;
    case kModeAll:
    case kModePlace:
        setWindowTitle(Tag == kModeAll ? "Wagons toevoegen/verwijderen/wijzigen" : "Wagon op het spoor zetten");
        btnNieuw->show();
        btnVerwijderen->show();
        break;
    default: setWindowTitle("Wagons wijzigen"); break;
    }
    // When client() holds, the buttons that create, delete or accept are hidden whatever the mode.
    if (client()) {
        btnNieuw->hide();
        btnVerwijderen->hide();
        btnOK->hide();
    }
}

void TfrmWagons::FormActivate() {
    // While filling_ is set, strgrdWagonsSelectCell ignores the cell changes caused by rebuilding.
    // This is why showLocationAndDelete is called directly further down.
    filling_ = true;
    // Tag 0 means the form was not set up since the last FormClose. Only then are the widgets
    // reset, the list rebuilt and gEditMode used up by setting it to 0.
    if (Tag == 0) {
        clearWagonTable();
        strgrdWagons->setEnabled(true);
        imgWagon->setEnabled(true);
        for (QPushButton* b : {btnNieuw, btnVerwijderen, btnOK, btnAfsluiten}) b->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(cboWagonFoto), static_cast<QWidget*>(cboWagonSoort),
                           static_cast<QWidget*>(cboWagonNummer), static_cast<QWidget*>(btnOK),
                           static_cast<QWidget*>(btnNieuw), static_cast<QWidget*>(btnVerwijderen)})
            w->hide();
        btnAfsluiten->setText("Afsluiten");
        applyMode();
        gEditMode = 0;
        cboWagonNummer->clear();
        // The number list offers only locos that are not in gLocsOnTrack and have no frontChain.
        for (const LocoRec* l : gLocs)
            if (gLocsOnTrack.indexOf(l) < 0 && !l->frontChain) cboWagonNummer->addItem(QString::number(l->number));
        fillWagonTable();
        drawPicture();
    }
    gActiveDialog = kDialogCode;
    // A current wagon that is no longer in gWagons is dropped; the form then shows the empty
    // state, with delete and OK disabled.
    if (gCurWagon && gWagons.indexOf(gCurWagon) < 0) gCurWagon = nullptr;
    if (gCurWagon) {
        const auto at = std::find(gWagonList.begin(), gWagonList.end(), gCurWagon);
        const int row = static_cast<int>(at - gWagonList.begin());
        if (at != gWagonList.end() && strgrdWagons->currentRow() != row) strgrdWagons->setCurrentCell(row, kColDescription);
        showLocationAndDelete();
        btnOK->setEnabled(true);
    } else {
        btnVerwijderen->setEnabled(false);
        btnOK->setEnabled(false);
        for (QComboBox* c : {cboWagonFoto, cboWagonSoort, cboWagonNummer}) c->hide();
        lblWagonInfo->clear();
        QImage blank;
        loadPhotoBitmap(kWagonPhotos, "", blank);
        showPhoto(blank);
    }
    // While gDemoStep is non-zero, the grid, the image and all buttons are disabled, whatever the
    // mode.
    if (gDemoStep != 0) {
        for (QWidget* w : {static_cast<QWidget*>(strgrdWagons), static_cast<QWidget*>(imgWagon),
                           static_cast<QWidget*>(btnNieuw), static_cast<QWidget*>(btnVerwijderen),
                           static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnAfsluiten)})
            w->setEnabled(false);
    }
    filling_ = false;
}

// Only a wagon whose front is off the track and that no loco owns can be deleted.
bool TfrmWagons::deletable(const WagonRec* w) const { return w && !onTrack(w->front) && !w->owner; }

void TfrmWagons::showLocationAndDelete() {
    showVehicleLocation(gCurWagon, lblWagonInfo);
    btnVerwijderen->setEnabled(deletable(gCurWagon));
}

void TfrmWagons::drawPicture() {
    if (gCurWagon) buildTrainPicture(gCurWagon, nullptr);
}

void TfrmWagons::showPhoto(const QImage& picture) { imgWagon->setPixmap(QPixmap::fromImage(picture)); }

// ------------------------------------------------------------------- rows

void TfrmWagons::fillWagonTableRow(WagonRec* w, int row) {
    if (!w || row < 0) return;
    if (strgrdWagons->rowCount() <= row) strgrdWagons->setRowCount(row + 1);
    const bool wasFilling = filling_;
    filling_ = true;
    auto set = [&](int col, const QString& s, bool editable) {
        auto* item = new QTableWidgetItem(s);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        strgrdWagons->setItem(row, col, item);
    };
    set(0, QString::number(row + 1), false);
    set(kColPhoto, QString(), false);
    set(kColKind, kKindTexts[wagonKindIndex(w->kind)], false);
    set(kColNumber, QString::number(w->number), w->kind != 'H');
    set(kColDescription, text(w->description), true);
    set(kColLength, QString::number(w->lengthCm), true);
    set(kColWeight, QString::number(w->weight), true);
    set(kColPercent, QString::number(w->percent), true);
    // Refilling the current row also moves the floating combo back over it.
    if (row == strgrdWagons->currentRow()) placeCombos(row, strgrdWagons->currentColumn());
    filling_ = wasFilling;
}

// Every cell gets an empty, non-editable item, so the row cannot be edited.
void TfrmWagons::clearWagonTableRow(int row) {
    if (row < 0 || row >= strgrdWagons->rowCount()) return;
    for (int c = 0; c < 8; ++c) {
        auto* item = new QTableWidgetItem();
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        strgrdWagons->setItem(row, c, item);
    }
}

void TfrmWagons::fillWagonTable() {
    // The grid keeps at least one row, so an empty list still has a current cell.
    strgrdWagons->setRowCount(std::max<int>(1, static_cast<int>(gWagonList.size())));
    if (gWagonList.empty()) clearWagonTableRow(0);
    for (size_t r = 0; r < gWagonList.size(); ++r) fillWagonTableRow(gWagonList[r], static_cast<int>(r));
}

void TfrmWagons::clearWagonTable() {
    const bool wasFilling = filling_;
    filling_ = true;
    strgrdWagons->setRowCount(1);
    clearWagonTableRow(0);
    strgrdWagons->setCurrentCell(0, kColDescription);
    filling_ = wasFilling;
}

// Updates only the % cell. It does nothing while the form is hidden or the wagon is not listed.
void TfrmWagons::refreshPercent(const WagonRec* w) {
    const auto at = std::find(gWagonList.begin(), gWagonList.end(), w);
    if (!isVisible() || !w || at == gWagonList.end()) return;
    strgrdWagons->item(static_cast<int>(at - gWagonList.begin()), kColPercent)->setText(QString::number(w->percent));
}

// Rebuilds the whole row and, for the current wagon, redraws its picture.
void TfrmWagons::refreshRow(const WagonRec* w) {
    const auto at = std::find(gWagonList.begin(), gWagonList.end(), w);
    if (!isVisible() || !w || at == gWagonList.end()) return;
    fillWagonTableRow(*at, static_cast<int>(at - gWagonList.begin()));
    if (w == gCurWagon) drawPicture();
}

void TfrmWagons::strgrdWagonsDrawCell(int row, QImage& picture) const {
    // Called from the delegate's paint for each photo cell; rows beyond the list leave the picture
    // null, so nothing is drawn.
    if (row < 0 || row >= static_cast<int>(gWagonList.size())) return;
    buildTrainPicture(gWagonList[static_cast<size_t>(row)], &picture);
}

// ------------------------------------------------------------------- selecting and editing

void TfrmWagons::placeCombos(int row, int col) {
    // All three combos are hidden first, so at most one shows. Nothing shows for rows without a
    // wagon or for a cell whose top-left corner is scrolled out of the viewport.
    WagonRec* w = row >= 0 && row < static_cast<int>(gWagonList.size()) ? gWagonList[static_cast<size_t>(row)] : nullptr;
    for (QComboBox* c : {cboWagonFoto, cboWagonSoort, cboWagonNummer}) c->hide();
    if (!w) return;
    QRect cell = strgrdWagons->visualRect(strgrdWagons->model()->index(row, col));
    if (!strgrdWagons->viewport()->rect().contains(cell.topLeft())) return;
    // The combos are children of the dialog, not of the viewport, so the cell is mapped into
    // dialog coordinates.
    cell.moveTopLeft(strgrdWagons->viewport()->mapTo(this, cell.topLeft()));
    QComboBox* shown = nullptr;
    // The photo combo appears only for kinds other than 'H', and the number combo only for 'H';
    // the kind combo appears for every kind.
    if (col == kColPhoto && w->kind != 'H') {
        shown = cboWagonFoto;
        selectComboItemByText(cboWagonFoto, text(w->photo));
    } else if (col == kColKind) {
        shown = cboWagonSoort;
        cboWagonSoort->setCurrentIndex(wagonKindIndex(w->kind));
    } else if (col == kColNumber && w->kind == 'H') {
        shown = cboWagonNummer;
        selectComboItemByNumber(cboWagonNummer, w->number);
    }
    if (!shown) return;
    // The number list stays over its own cell, where four digits fit: wider, it would cover the
    // description beside it.
    if (shown != cboWagonNummer) cell.setWidth(std::max(cell.width(), 80));
    shown->setGeometry(cell);
    shown->show();
    shown->raise();
}

void TfrmWagons::strgrdWagonsSelectCell(int row, int col) {
    // The previous wagon's edits are committed before gCurWagon changes, because the change bit is
    // not tied to a wagon. The picture is rebuilt only when the row changes.
    if (filling_ || row < 0 || row >= static_cast<int>(gWagonList.size())) return;
    WagonRec* w = gWagonList[static_cast<size_t>(row)];
    if (gCurWagon && gCurWagon != w) commitWagonEdits(gCurWagon);
    const bool rowChanged = gCurWagon != w;
    gCurWagon = w;
    placeCombos(row, col);
    if (rowChanged) drawPicture();
    showLocationAndDelete();
}

// Keeps the current row within the kVisibleRows rows from the top. Example: with row 5 at the top,
// current row 2 moves to 5 and current row 17 moves to 14, keeping the column.
void TfrmWagons::strgrdWagonsTopLeftChanged() {
    const int top = strgrdWagons->rowAt(0);
    const int row = strgrdWagons->currentRow();
    if (top < 0 || row < 0) return;
    if (row < top) strgrdWagons->setCurrentCell(top, strgrdWagons->currentColumn());
    else if (row > top + kVisibleRows - 1) strgrdWagons->setCurrentCell(top + kVisibleRows - 1, strgrdWagons->currentColumn());
    placeCombos(strgrdWagons->currentRow(), strgrdWagons->currentColumn());
}

// Only the length and a leading '0' matter to the delegate. The photo and kind masks never reach
// an editor, because those cells are not editable.
QString TfrmWagons::strgrdWagonsGetEditMask(int col) const {
    switch (col) {
    case 0: return "000";
    case kColPhoto: return "CCCCCCCCCC";
    case kColKind: return "LLLLLLLLL";
    case kColNumber: return "000000000";
    case kColDescription: return QString(kWagonDescriptionSize - 1, 'c');
    case kColLength: return "000";  // room for the cap of 120 cm to be typed
    case kColWeight: return "000000000";
    case kColPercent: return "000";
    default: return {};
    }
}

void TfrmWagons::markChanged() { gChangeFlags |= kChangedWagon; }

// Writes the typed value into the wagon as the user types and returns the text the editor should
// show. Length is only clamped for display here; strgrdWagonsKeyPress stores it on Enter. A number
// typed for an 'H' wagon is ignored, but the change bit is still set. Example: 250 in the % column
// stores 100 and returns "100".
QString TfrmWagons::strgrdWagonsSetEditText(int row, int col, const QString& typed) {
    if (gWagonList.empty() || row < 0 || row >= static_cast<int>(gWagonList.size())) return {};
    WagonRec* w = gWagonList[static_cast<size_t>(row)];
    const int v = typedNumber(typed);
    int shown = v;
    switch (col) {
    case kColNumber:
        if (w->kind != 'H') w->number = v;
        break;
    // The description is converted to CP1252 and cut to kWagonDescriptionSize - 1 bytes.
    case kColDescription: w->description = vestrel::toCp1252(typed).substr(0, kWagonDescriptionSize - 1); break;
    case kColLength: shown = std::min(v, kMaxLengthCm); break;
    case kColWeight: w->weight = static_cast<uint32_t>(v); break;
    case kColPercent:
        shown = std::min(v, kMaxPercent);
        w->percent = static_cast<uint8_t>(shown);
        break;
    // Columns without numeric handling return the text unchanged and leave the change bit alone.
    default: return typed;
    }
    markChanged();
    return shown != v ? QString::number(shown) : typed;
}

// On the combo columns, Enter moves focus into the visible combo, or commits when no combo is
// shown. On the length column it stores the clamped value without committing. Every other column
// commits the current row's wagon.
void TfrmWagons::strgrdWagonsKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    const int col = strgrdWagons->currentColumn();
    const int row = strgrdWagons->currentRow();
    WagonRec* w = row >= 0 && row < static_cast<int>(gWagonList.size()) ? gWagonList[static_cast<size_t>(row)] : nullptr;
    if (!w) return;
    if (col == kColPhoto || col == kColKind || col == kColNumber) {
        QComboBox* combo = col == kColPhoto ? cboWagonFoto : col == kColKind ? cboWagonSoort : cboWagonNummer;
        if (combo->isVisible()) combo->setFocus();
        else commitWagonEdits(w);
    } else if (col == kColLength) {
        QTableWidgetItem* item = strgrdWagons->item(row, col);
        // Example: 150 typed in the length cell stores 120.
        w->lengthCm = static_cast<uint8_t>(std::min(typedNumber(item ? item->text() : QString()), kMaxLengthCm));
        applyWagonLength(w);  // refills the wagon's row: the cell's item is a new one
        if (QTableWidgetItem* shown = strgrdWagons->item(row, col)) shown->setText(QString::number(w->lengthCm));
        markChanged();
    } else {
        commitWagonEdits(w);
    }
}

void TfrmWagons::cboWagonFotoEnter() {
    // Focus on any floating combo comes here from eventFilter. It clears cancelActive_, so Escape
    // goes back to the grid instead of closing the dialog.
    cancelActive_ = false;
}

void TfrmWagons::cboWagonFotoExit() { cancelActive_ = true; }

void TfrmWagons::cboWagonFotoKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return;
    // Moving focus back to the grid triggers the combo's FocusOut, which sets cancelActive_ again.
    strgrdWagons->setFocus();
}

void TfrmWagons::cboWagonFotoChange() {
    WagonRec* w = gCurWagon;
    const std::string photo = vestrel::toCp1252(cboWagonFoto->currentText());
    // Empty names, and names too long for kPhotoNameSize, are ignored.
    if (!w || photo.empty() || photo.size() >= kPhotoNameSize) return;
    w->photo = photo;
    refreshRow(w);
    drawPicture();
    markChanged();
}

void TfrmWagons::cboWagonSoortChange() {
    WagonRec* w = gCurWagon;
    if (!w || cboWagonSoort->currentIndex() < 0) return;
    const char oldKind = w->kind;
    // setWagonKind gets the new letter with the same number; redrawWagonKind then gets the old
    // kind and the kind the wagon now holds.
    const char kind = wagonKindLetter(cboWagonSoort->currentIndex());
    setWagonKind(w, kind, w->number, 0);
    redrawWagonKind(w, oldKind, w->kind);
    const int row = strgrdWagons->currentRow();
    if (QTableWidgetItem* item = strgrdWagons->item(row, kColKind)) item->setText(cboWagonSoort->currentText());
    refreshRow(w);
    markChanged();
}

void TfrmWagons::cboWagonNummerChange() {
    WagonRec* w = gCurWagon;
    if (!w || cboWagonNummer->currentIndex() < 0) return;
    // Keeps the kind and takes the chosen loco number as the wagon's number.
    setWagonKind(w, w->kind, cboWagonNummer->currentText().toInt(), 0);
    markChanged();
}

void TfrmWagons::imgWagonClick() {
    WagonRec* w = gCurWagon;
    // 'H' wagons have no photo to choose.
    if (!w || w->kind == 'H') return;
    const QString start = QString::fromStdString(vestrel::resolvePath("foto\\wag"));
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, "*.bmp");
    if (chosen.isEmpty()) return;
    // A file that gives no photo name is ignored, and the wagon stays unchanged.
    const std::string photo = photoNameOfChosenFile(kWagonPhotos, chosen.toStdString());
    if (photo.empty()) return;
    w->photo = photo;
    drawPicture();
    selectComboItemByText(cboWagonFoto, text(photo));
    refreshRow(w);
    markChanged();
}

// ------------------------------------------------------------------- new and delete

void TfrmWagons::btnNieuwClick(bool withSender) {
    // When gWagons is full, only the button path reports it; the call without a sender just
    // returns.
    if (gWagons.full()) {
        if (withSender) showDialogMessage("Maximaal aantal wagons reeds ingevoerd !", 1);
        return;
    }
    // New records default to kind 'P' and 15 cm, with lengthUnits derived from that length.
    auto rec = std::make_unique<WagonRec>();
    rec->kind = 'P';
    rec->lengthCm = 15;
    rec->lengthUnits = static_cast<uint8_t>(wagonLengthUnits(15));
    WagonRec* w = gWagons.append(std::move(rec));
    if (!w) {
        fatalOutOfMemory();
        return;
    }
    netQueueRecord(30, 3, 0, 0, 0, 0);
    // Without a sender the wagon is created and queued but not listed or selected.
    if (!withSender) return;
    gWagonList.push_back(w);
    const int row = static_cast<int>(gWagonList.size()) - 1;
    fillWagonTableRow(w, row);
    gCurWagon = w;
    strgrdWagons->setCurrentCell(row, kColDescription);
    // Tag is already set, so FormActivate only selects the new row and updates the buttons.
    FormActivate();
    gLocoDataModified = 1;
}

void TfrmWagons::btnVerwijderenClick(bool withSender) {
    WagonRec* w = gCurWagon;
    // From the button, the wagon is taken from the current grid row and removed only if
    // showDialogMessage returns 1.
    if (withSender) {
        const int row = strgrdWagons->currentRow();
        w = row >= 0 && row < static_cast<int>(gWagonList.size()) ? gWagonList[static_cast<size_t>(row)] : nullptr;
        if (!w || showDialogMessage("", 2) != 1) return;
    }
    const int index = gWagons.indexOf(w);
    // Only wagons at indices from gWagonCounts.coupledEnd up to gWagonTotal can be freed.
    if (!w || index < gWagonCounts.coupledEnd || index >= gWagonTotal) return;
    netQueueRecord(30, 3, 42, 0, w->slot, 0);
    const auto at = std::find(gWagonList.begin(), gWagonList.end(), w);
    const int row = static_cast<int>(at - gWagonList.begin());
    // With deleting_ set, wagonFreed returns at once. It therefore does not close the form or
    // clear gWagonList, which would make the iterator 'at' useless for the erase below.
    deleting_ = withSender;
    freeWagonSlot(index);
    deleting_ = false;
    if (!withSender) return;
    if (at != gWagonList.end()) gWagonList.erase(at);
    fillWagonTable();
    // The same row index stays selected, or the last row if that row is gone. Example: deleting
    // row 4 of five leaves four rows and selects row 3.
    const int selected = std::min(row, static_cast<int>(gWagonList.size()) - 1);
    gCurWagon = selected >= 0 ? gWagonList[static_cast<size_t>(selected)] : nullptr;
    if (selected >= 0) strgrdWagons->setCurrentCell(selected, kColDescription);
    drawPicture();
    FormActivate();
    gLocoDataModified = 1;
}

bool TfrmWagons::listsChainOf(const LocoRec* loco) const {
    // True only while the form is visible in chain mode and some listed wagon is owned by loco.
    if (!isVisible() || Tag != kModeChain) return false;
    return std::any_of(gWagonList.begin(), gWagonList.end(), [loco](const WagonRec* w) { return w->owner == loco; });
}

void TfrmWagons::wagonFreed(const WagonRec* wagon) {
    if (deleting_) return;
    // A null wagon counts as listed, so it always closes the form and empties the list unless a
    // delete from this form is running.
    const bool listed = !wagon || std::find(gWagonList.begin(), gWagonList.end(), wagon) != gWagonList.end();
    if (!listed) return;
    if (isVisible()) close();
    gWagonList.clear();
}

// ------------------------------------------------------------------- closing and keys

void TfrmWagons::btnAfsluitenClick() {
    // Pending edits of the current wagon are committed before the dialog is rejected.
    commitWagonEdits(gCurWagon);
    reject();
}

void TfrmWagons::btnHelpClick() { showHelpTopic(kHelpTopic); }

// Resetting Tag to 0 makes the next FormActivate rebuild everything from gEditMode.
void TfrmWagons::FormClose() {
    gWagonList.clear();
    clearWagonTable();
    lblWagonInfo->clear();
    gEditMode = 0;
    clearStatusLine();
    Tag = 0;
    gActiveDialog = 0;
}

void TfrmWagons::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmWagons::closeEvent(QCloseEvent* event) {
    // FormClose runs only while Tag is set, so it does not reset the form twice.
    if (Tag != 0) FormClose();
    QDialog::closeEvent(event);
}

// Esc is the cancel button's ("Afsluiten", or "Annuleren" when adding), unless a floating list has
// taken the role away.
void TfrmWagons::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (cancelActive_) btnAfsluitenClick();
        return;
    }
    // Return and Enter are swallowed, so the base dialog never accepts or closes the form on them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Clicks on the image open the photo chooser. Focus and key events on any of the three floating
// combos go to the cboWagonFoto handlers.
bool TfrmWagons::eventFilter(QObject* watched, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(watched);
    const bool floating = combo && (combo == cboWagonFoto || combo == cboWagonSoort || combo == cboWagonNummer);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == imgWagon) {
            imgWagonClick();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (floating) cboWagonFotoEnter();
        break;
    case QEvent::FocusOut:
        if (floating) cboWagonFotoExit();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space calls emergencyStopAll while a session runs and no emergency state is set. The
        // exception is the description column, when the key comes from the grid or a widget inside
        // it, so spaces can be typed there.
        if (key == Qt::Key_Space && sessionRunning() && gEmergencyState == 0 &&
            !(watched != strgrdWagons && strgrdWagons->currentColumn() == kColDescription && strgrdWagons->isAncestorOf(static_cast<QWidget*>(watched))) &&
            !(watched == strgrdWagons && strgrdWagons->currentColumn() == kColDescription)) {
            emergencyStopAll(1);
            return true;
        }
        if (floating && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
            cboWagonFotoKeyDown(key);
            return true;
        }
        if (watched == strgrdWagons && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            strgrdWagonsKeyPress(key);
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
