/*
 * The dialog for route tables: a grid lists a route's lines (block, departure time, wait in
 * seconds, speed), and a name box chooses the route. At first activation the mode is read from
 * gEditMode into Tag: 14 adds a route, 15 changes one, 16 deletes one, and 17 shows the tables
 * while a session runs. A cell edit goes through TRouteGridDelegate to strgrdTrajectSetEditText,
 * which writes the RouteLineRec and sets a change bit. sendRouteLine queues that line to the peers
 * when the selection leaves it, on Enter, on "Annuleren" and on close. Outside a session, each
 * activation takes in the block clicked on the layout; in a session, it follows gRouteDialogLoco's
 * route and marks its current line. Grid rows are counted from 1, the table widget's from 0.
 */
#include "operation/dialogs/untTraject.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <cstdio>
#include <cstring>
#include <memory>

#include "layout/editor/editor_state.h"
#include "layout/editor/entry_aids.h"
#include "layout/model/layout_model.h"
#include "layout/model/parse_number.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/control/control_post.h"
#include "operation/control/emergency_stop.h"
#include "operation/control/loco_operation.h"
#include "operation/editor/route_editing.h"
#include "operation/engine/route_aspects.h"
#include "operation/files/route_file_io.h"
#include "operation/model/route_codec.h"
#include "operation/model/route_editor_state.h"
#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "platform/byte_io.h"
#include "platform/text_codec.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/model/app_state.h"
#include "shell/window/form_setup.h"

// The one dialog instance that the refresh functions at the end reach; they do nothing while it is
// null or hidden.
TfrmTraject* frmTraject = nullptr;
// Grid row (from 1) of the train's current line, which the delegate paints; -1 when there is no
// mark.
int gRouteMarkRow = -1;
int gRouteMarkRowOld = -1;
// Absolute index into gRouteLines of the selected grid row, or -1; this is the line that
// sendRouteLine gets.
int gRouteSelectedLine = -1;
// Index in the name box of the route shown; chooseRouteInEditor goes back to it when a name is
// refused.
int gRouteListIndex = 0;

namespace {

// Bit in gChangeFlags: a line of the shown route was edited and has not yet been sent.
constexpr uint8_t kRouteLineChanged = 0x04;
// A name keeps 20 bytes; the record's field has one byte more, as the memset of 21 shows.
constexpr int kRouteNameLength = 20;
// This is 38 pixels above the grid (the name row) and 55 below it (the two button rows). The
// window is made grid height + 93 tall, so FormResize starts with no difference.
constexpr int kBelowGrid = 93;  // the form's height besides the grid: name box above, buttons below
const char* const kHeaders[4] = {"Blok", "Vertek(uur:min)", "Wachttijd(sec)", "Snelheid"};
const char* const kNoRoute = "*** geen ***";

bool demoRunning() { return gDemoStep != 0; }

int lineCount(const RouteRec* r) { return r ? r->endLine - r->firstLine : 0; }

QString routeName(const RouteRec* r) { return vestrel::fromCp1252(r->name, kRouteNameLength); }

// The 20 characters a route name keeps; the last byte of the name field is the route's index.
void setRouteName(RouteRec* r, const QString& text) {
    // The name is encoded to CP1252 and cut to 20 bytes. The whole field, terminator byte
    // included, is zeroed first, so a shorter name ends in zeros.
    const std::string bytes = vestrel::toCp1252(text).substr(0, kRouteNameLength);
    std::memset(r->name, 0, kRouteNameLength + 1);
    std::memcpy(r->name, bytes.data(), bytes.size());
}

// A line's block is the "from" block of its connection; the result is 0 when either of them is
// missing.
int lineBlockNumber(const RouteLineRec* line) {
    const ConnectionRec* c = routeLineConnection(line);
    return c && c->from ? c->from->number : 0;
}

// Every button is 24 pixels high, and autoDefault is off, so Enter in the grid or the name box
// presses no button.
QPushButton* button(QWidget* parent, const char* name, const char* text, int x, int y, int width) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, width, 24);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

}  // namespace

// --- the grid's editors and drawing ---

TRouteGridDelegate::TRouteGridDelegate(TfrmTraject* form) : QStyledItemDelegate(form), form_(form) {}

// Each cell editor gets its column's input mask; the row is passed counted from 1, as the form
// counts rows.
QWidget* TRouteGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* edit = new QLineEdit(parent);
    edit->setInputMask(form_->strgrdTrajectGetEditMask(index.column(), index.row() + 1));
    // The space bar stops all trains here too: a cell holds no text with blanks.
    edit->installEventFilter(form_);
    return edit;
}

void TRouteGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    edit->setText(index.data().toString());
    // The old text is selected, so that typing replaces it.
    edit->selectAll();
}

void TRouteGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    // The value goes to the form, not to the model: the form checks it, writes the record and sets
    // the cell text itself.
    form_->strgrdTrajectSetEditText(index.column(), index.row() + 1, static_cast<QLineEdit*>(editor)->text());
}

void TRouteGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Only the block cell (column 0) of the marked row gets the mark.
    if (index.column() != 0 || index.row() + 1 != gRouteMarkRow) return;
    // The train's line: its block cell covered in blue with the inverting pen.
    painter->save();
    // NotSourceXorDestination with blue turns the already drawn cell into its inverted colours, so
    // the text stays readable.
    painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter->fillRect(option.rect, QColor(0, 0, 255));
    painter->restore();
}

bool TRouteGridDelegate::eventFilter(QObject* editor, QEvent* event) {
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    // Every key other than Enter keeps the delegate's usual handling.
    if (!enter) return QStyledItemDelegate::eventFilter(editor, event);
    // Enter stores the cell at once, so that the line it sends holds the edit.
    auto* widget = static_cast<QWidget*>(editor);
    emit commitData(widget);
    emit closeEditor(widget, QAbstractItemDelegate::NoHint);
    // This sends the selected line right after the commit. Returning true stops the key here, so
    // it is handled only once.
    form_->strgrdTrajectKeyPress(13);
    return true;
}

// --- the form ---

TfrmTraject::TfrmTraject(QWidget* parent) : TFormDialog(parent) {
    setupForm(this, "frmTraject", "Gegevens Traject", 560, 400);
    lblTrajectNaam = label(this, "lblTrajectNaam", "Trajectnaam :", 10, 11);
    cboTrajectNaam = new QComboBox(this);
    cboTrajectNaam->setObjectName("cboTrajectNaam");
    cboTrajectNaam->setGeometry(95, 8, 180, 22);
    cboTrajectNaam->setInsertPolicy(QComboBox::NoInsert);
    lblLoc = label(this, "lblLoc", "Locomotief :", 290, 11);
    cboLocNummer = new QComboBox(this);
    cboLocNummer->setObjectName("cboLocNummer");
    cboLocNummer->setGeometry(370, 8, 70, 22);
    btnDupliceer = button(this, "btnDupliceer", "dupliceer", 450, 8, 80);

    // One row at the start: the grid always ends in a blank row, past the last line.
    strgrdTraject = new QTableWidget(1, 4, this);
    strgrdTraject->setObjectName("strgrdTraject");
    strgrdTraject->verticalHeader()->hide();
    strgrdTraject->verticalHeader()->setMinimumSectionSize(10);
    strgrdTraject->verticalHeader()->setDefaultSectionSize(20);
    strgrdTraject->setSelectionMode(QAbstractItemView::SingleSelection);
    strgrdTraject->setItemDelegate(new TRouteGridDelegate(this));
    int width = 0;
    for (int c = 0; c < 4; ++c) {
        strgrdTraject->setHorizontalHeaderItem(c, new QTableWidgetItem(kHeaders[c]));
        // As wide as its header and two blanks, and no narrower than the header needs when the
        // current column's header is drawn in bold.
        const int w = std::max(fontMetrics().horizontalAdvance(QString(kHeaders[c]) + "  "),
                               strgrdTraject->horizontalHeader()->sectionSizeHint(c));
        strgrdTraject->setColumnWidth(c, w);
        width += w;
    }
    // 38 pixels above the grid and 55 below it: the 93 that resizing keeps besides the grid.
    strgrdTraject->setGeometry(10, 38, width + 4 + strgrdTraject->verticalScrollBar()->sizeHint().width(), 200);
    const int below = strgrdTraject->geometry().bottom() + 1;
    btnVolgendBlok = button(this, "btnVolgendBlok", "Naar volgende lijn met hetzelfde bloknummer", 10, below + 3, 300);
    btnOpslaan = button(this, "btnOpslaan", "Gewijzigde tabellen opslaan", 10, below + 30, 180);
    btnAnnuleren = button(this, "btnAnnuleren", "Annuleren", 200, below + 30, 90);
    btnHelp = button(this, "btnHelp", "Help", 300, below + 30, 75);
    // The window is at least 560 wide, and 11 pixels wider than the grid's right edge when the
    // grid is wider.
    resize(std::max(560, strgrdTraject->geometry().right() + 11), strgrdTraject->height() + kBelowGrid);

    // Esc is "Annuleren"'s: the edited line still goes to the peers.
    setCancelButton(btnAnnuleren);
    connect(btnOpslaan, &QPushButton::clicked, this, &TfrmTraject::btnOpslaanClick);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TfrmTraject::btnAnnulerenClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmTraject::btnHelpClick);
    connect(btnVolgendBlok, &QPushButton::clicked, this, &TfrmTraject::btnVolgendBlokClick);
    connect(btnDupliceer, &QPushButton::clicked, this, &TfrmTraject::btnDupliceerClick);
    // activated fires only on a user's choice. setCurrentIndex calls made by the code start no
    // route or locomotive change.
    connect(cboLocNummer, &QComboBox::activated, this, &TfrmTraject::cboLocNummerClick);
    connect(cboTrajectNaam, &QComboBox::activated, this, &TfrmTraject::cboTrajectNaamClick);
    connect(strgrdTraject, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { strgrdTrajectSelectCell(col, row + 1); });
    installEventFilter(this);
    // The form, every child made so far and the name box's popup list all pass keys to
    // eventFilter, so Space is seen wherever the focus is. The name line edit and the cell editors
    // are made later and are hooked in where they are created.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    cboTrajectNaam->view()->installEventFilter(this);
}

void TfrmTraject::setCell(int row, int col, const QString& text) {
    // Rows count from 1; a row outside the grid is ignored. Items are made only when first needed.
    if (row < 1 || row > strgrdTraject->rowCount()) return;
    QTableWidgetItem* item = strgrdTraject->item(row - 1, col);
    if (!item) {
        item = new QTableWidgetItem;
        // The block column can't be edited: blocks come only from clicks on the layout.
        if (col == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        strgrdTraject->setItem(row - 1, col, item);
    }
    item->setText(text);
}

// `line` indexes gRouteLines, and `row` is the grid row from 1. A missing record leaves the row as
// it is. The time is padded to two digits each, so 7 h 5 min shows as "07:05".
void TfrmTraject::fillRouteGridRow(int line, int row) {
    const RouteLineRec* l = gRouteLines[line];
    if (!l) return;
    char time[16];
    std::snprintf(time, sizeof time, "%2.2d:%2.2d", static_cast<int>(l->hour), static_cast<int>(l->minute));
    setCell(row, 0, QString::number(lineBlockNumber(l)));
    setCell(row, 1, time);
    setCell(row, 2, QString::number(l->wait));
    setCell(row, 3, QString::number(l->speed));
}

void TfrmTraject::clearRouteGridRow(int row) {
    for (int c = 0; c < 4; ++c) setCell(row, c, QString());
}

void TfrmTraject::clearRouteGrid() {
    strgrdTraject->setRowCount(1);
    clearRouteGridRow(1);
}

void TfrmTraject::fillRouteGrid() {
    const int lines = lineCount(gCurRoute);
    strgrdTraject->setRowCount(lines + 1);
    for (int r = 1; r <= lines; ++r) fillRouteGridRow(gCurRoute->firstLine + r - 1, r);
    clearRouteGridRow(lines + 1);
}

// Counted from 1; it is 0 when the grid has no current cell.
int TfrmTraject::selectedRow() const { return strgrdTraject->currentRow() + 1; }

void TfrmTraject::selectGridRow(int row) {
    if (row >= 1 && row <= strgrdTraject->rowCount())
        strgrdTraject->setCurrentCell(row - 1, std::max(strgrdTraject->currentColumn(), 0));
}

void TfrmTraject::followCurrentRow() {
    // The grid reports no change when its current cell stays where it was (a window opened again, a
    // grid filled anew): the selected line is taken from the grid itself then.
    gRouteSelectedLine = gCurRoute && selectedRow() >= 1 ? gCurRoute->firstLine + selectedRow() - 1 : -1;
}

void TfrmTraject::listRouteNames() {
    for (int i = 0; i < routeCount(); ++i) cboTrajectNaam->addItem(routeName(routeAt(i)));
    const int at = routeIndexOf(gCurRoute);
    // In mode 17, index 0 holds "*** geen ***" (added by applyMode), so each route sits one place
    // lower. A route that isn't found selects "geen" in mode 17 and nothing in the other modes.
    const int offset = Tag == 17 ? 1 : 0;
    cboTrajectNaam->setCurrentIndex(at >= 0 ? at + offset : (offset ? 0 : -1));
}

void TfrmTraject::applyMode(int mode) {
    static const struct {
        int mode;
        const char* caption;
        const char* save;
    } kModes[] = {{14, "Toevoegen nieuw traject (dienstregeling)", "Traject opslaan"},
                  {15, "Wijzigen gegevens traject (dienstregeling)", "Trajecten opslaan"},
                  {16, "Verwijderen traject (dienstregeling)", "Traject verwijderen"},
                  {17, "Trajecttabellen (dienstregeling)", "Trajecten opslaan"}};
    for (const auto& m : kModes)
        if (m.mode == mode) {
            setWindowTitle(m.caption);
            btnOpslaan->setText(m.save);
        }
    // The name can be typed only when adding or changing. The line edit exists only then, and
    // UniqueConnection keeps repeated openings from connecting textEdited twice.
    cboTrajectNaam->setEditable(mode == 14 || mode == 15);
    if (QLineEdit* edit = cboTrajectNaam->lineEdit()) {
        edit->setMaxLength(kRouteNameLength);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &TfrmTraject::cboTrajectNaamChange, Qt::UniqueConnection);
    }
    switch (mode) {
    case 14: {
        // Any block clicked before the form opened is dropped, so the activation that follows adds
        // no line.
        gSelectedBlock = nullptr;
        // The route table may be full: the new route would have no place.
        if (gRoutes.full()) {
            showDialogMessage("Maximum wordt overschreden", 1);
            gCurRoute = nullptr;
            // The close is queued, so it runs after the activation now under way rather than
            // inside it.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            break;
        }
        auto route = std::make_unique<RouteRec>();
        // The new route starts empty at the end of the line table: firstLine equals endLine, which
        // gives 0 lines.
        route->firstLine = route->endLine = gRouteLineCount;
        gCurRoute = gRoutes.append(std::move(route));
        break;
    }
    case 15:
        gSelectedBlock = nullptr;
        btnDupliceer->show();
        break;
    case 16:
        // In delete mode nothing can be edited; the form starts on the first route.
        strgrdTraject->setEnabled(false);
        gCurRoute = routeAt(0);
        break;
    case 17:
        btnAnnuleren->setText("Afsluiten");
        lblLoc->setEnabled(!demoRunning());
        cboLocNummer->setEnabled(!demoRunning());
        cboTrajectNaam->addItem(kNoRoute);
        break;
    default: break;
    }
}

// This runs only while Tag is 0, that is once for each opening, because FormClose sets Tag back to
// 0. It resets the grid, the marks and the lists, and while a demo runs it disables the editing
// controls. The add mode lists no names; any other mode lists them and selects gCurRoute.
// gRouteListIndex is kept at least 0.
void TfrmTraject::firstActivation() {
    btnDupliceer->hide();
    cboTrajectNaam->clear();
    cboTrajectNaam->setEditable(false);
    clearRouteGrid();
    gRouteMarkRow = gRouteMarkRowOld = -1;
    gRouteListIndex = 0;
    gRouteSelectedLine = -1;
    lblLoc->setEnabled(false);
    cboLocNummer->setEnabled(false);
    cboLocNummer->clear();
    const bool demo = demoRunning();
    for (QWidget* w : {static_cast<QWidget*>(strgrdTraject), static_cast<QWidget*>(btnOpslaan),
                       static_cast<QWidget*>(btnAnnuleren), static_cast<QWidget*>(cboTrajectNaam)})
        w->setEnabled(!demo);
    btnDupliceer->setEnabled(!demo);
    btnAnnuleren->setText("Annuleren");
    setEntryRange();
    const int mode = static_cast<int>(gEditMode);
    Tag = mode;
    applyMode(mode);
    if (mode != 14) listRouteNames();
    gRouteListIndex = std::max(cboTrajectNaam->currentIndex(), 0);
    fillRouteGrid();
    selectGridRow(1);
    followCurrentRow();
}

void TfrmTraject::FormActivate() {
    if (Tag == 0) firstActivation();
    // Dialog number 14 is marked active while this form has the focus; FormClose sets it back to
    // 0.
    gActiveDialog = 14;
    if (!sessionRunning()) {
        takeClickedBlock();
        return;
    }
    showLocoRoute();
}

// The clicked block is given to routeToggleBlock at the selected row, and the grid follows the
// result code. On 1, with a route that had 3 lines and now has 4, row 4 is filled from endLine-1
// and a blank row 5 is added and selected. On 2, with now 2 lines, rows 3 and 4 are cleared, the
// grid is cut back to 3 rows and row 3 is selected. On 3, the selected row is refilled. The click
// is always used up, even in delete mode.
void TfrmTraject::takeClickedBlock() {
    if (Tag != 16 && gCurRoute && gSelectedBlock) {
        const int row = selectedRow();
        const int result = routeToggleBlock(gCurRoute, gSelectedBlock->number, row);
        const int lines = lineCount(gCurRoute);
        if (result == 1) {
            fillRouteGridRow(gCurRoute->endLine - 1, lines);
            strgrdTraject->setRowCount(lines + 1);
            clearRouteGridRow(lines + 1);
            selectGridRow(lines + 1);
        } else if (result == 2) {
            clearRouteGridRow(lines + 1);
            clearRouteGridRow(lines + 2);
            strgrdTraject->setRowCount(lines + 1);
            selectGridRow(lines + 1);
        } else if (result == 3) {
            fillRouteGridRow(gCurRoute->firstLine + row - 1, row);
        }
    }
    gSelectedBlock = nullptr;
    btnVolgendBlok->setEnabled(false);
}

// The list is rebuilt only when its count or any of its numbers differ from the track, so an
// unchanged list keeps its state. The index is -1 when no locomotive is chosen.
void TfrmTraject::refillLocoList() {
    // The list follows the numbers on the track, not only their count: a stale list would give a route
    // to another train.
    bool same = cboLocNummer->count() == gLocsOnTrackCount;
    for (int i = 0; same && i < gLocsOnTrackCount; ++i)
        same = cboLocNummer->itemText(i) == QString::number(gLocsOnTrack[i]->number);
    if (!same) {
        cboLocNummer->clear();
        for (const LocoRec* l : gLocsOnTrack) cboLocNummer->addItem(QString::number(l->number));
    }
    cboLocNummer->setCurrentIndex(gRouteDialogLoco ? gLocsOnTrack.indexOf(gRouteDialogLoco) : -1);
}

void TfrmTraject::showLocoRoute() {
    // A locomotive taken off the track (or deleted) is shown no longer.
    if (gRouteDialogLoco && gLocsOnTrack.indexOf(gRouteDialogLoco) < 0) gRouteDialogLoco = nullptr;
    LocoRec* loco = gRouteDialogLoco;
    refillLocoList();
    RouteRec* route = loco ? loco->route : nullptr;
    // The route changed under the form: the pending edit, which belongs to the old route, is sent
    // first. Then the box (offset by one for "geen") and the grid switch over.
    if (route != gCurRoute) {
        btnVolgendBlok->setEnabled(false);
        sendRouteLine(gRouteSelectedLine);
        gCurRoute = route;
        cboTrajectNaam->setCurrentIndex(route ? routeIndexOf(route) + 1 : 0);
        gRouteListIndex = cboTrajectNaam->currentIndex();
        fillRouteGrid();
        followCurrentRow();
    }
    const int line = loco ? loco->run.currentLine : -1;
    const bool onRoute = loco && loco->mode == kModeRoute && route && line >= route->firstLine && line < route->endLine;
    if (onRoute) {
        // For example, firstLine 10 and currentLine 12 mark row 3. During a demo the selection
        // follows the mark too.
        gRouteMarkRow = line - route->firstLine + 1;
        if (demoRunning()) selectGridRow(gRouteMarkRow);
        btnVolgendBlok->setEnabled(!demoRunning());
    } else {
        gRouteMarkRow = -1;
        btnVolgendBlok->setEnabled(false);
    }
    // While the locomotive drives its route, the name box is locked, because a choice there would
    // give it another route.
    cboTrajectNaam->setEnabled(!demoRunning() && !(loco && loco->mode == kModeRoute));
    // Both the old and the new mark are drawn again.
    strgrdTraject->viewport()->update();
    gRouteMarkRowOld = gRouteMarkRow;
}

QString TfrmTraject::strgrdTrajectGetEditMask(int col, int) const {
    // Digits only; the wait and the speed take fewer digits than their places too ('0' a digit that may
    // be left out), so that a cell left before all places are filled keeps what was typed, as Enter does.
    static const char* const kMasks[4] = {"999", "99:99", "0000", "000"};
    // Any other column gets no mask.
    return col >= 0 && col < 4 ? kMasks[col] : QString();
}

void TfrmTraject::strgrdTrajectSetEditText(int col, int row, const QString& value) {
    if (!gCurRoute) return;
    // The typed text shows first. A row past the route's lines (the blank last row) has no record,
    // so its cell is cleared again.
    setCell(row, col, value);
    if (row < 1 || row > lineCount(gCurRoute)) {
        setCell(row, col, QString());
        return;
    }
    RouteLineRec* line = gRouteLines[gCurRoute->firstLine + row - 1];
    // The block cell is refilled from the record each time, since column 0 is never typed in.
    setCell(row, 0, QString::number(lineBlockNumber(line)));
    const int number = parseNumber(value.toStdString());
    switch (col) {
    case 1: {
        // The "HH:MM" text is split: the first two characters give the hours, and everything from
        // the fourth on gives the minutes. "25:10" fails the check; its cell is cleared and the
        // record keeps its old time.
        const int hours = parseNumber(value.left(2).toStdString());
        const int minutes = parseNumber(value.mid(3).toStdString());
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
            setCell(row, col, QString());
        } else {
            line->hour = hours;
            line->minute = minutes;
            // Only a valid time reaches updateTrainSchedule.
            updateTrainSchedule(nullptr, gCurRoute);
        }
        break;
    }
    case 2:
        // A wait is accepted from 0 to 3600; anything outside clears the cell and keeps the
        // record.
        if (number < 0 || number > 3600)
            setCell(row, col, QString());
        else
            line->wait = number;
        break;
    case 3:
        // A speed is accepted from 0 to 255.
        if (number < 0 || number > 255)
            setCell(row, col, QString());
        else
            line->speed = number;
        break;
    default: break;
    }
    // The bit is set for every row that has a record, whether or not the value was accepted.
    gChangeFlags |= kRouteLineChanged;
}

void TfrmTraject::strgrdTrajectKeyPress(int key) {
    // 13 is Enter: the selected line goes out.
    if (key == 13) sendRouteLine(gRouteSelectedLine);
}

void TfrmTraject::strgrdTrajectSelectCell(int, int row) {
    const int line = gCurRoute ? gCurRoute->firstLine + row - 1 : -1;
    // Leaving a line sends it before the selection moves; reselecting the same line sends nothing.
    if (line != gRouteSelectedLine) sendRouteLine(gRouteSelectedLine);
    gRouteSelectedLine = line;
}

void TfrmTraject::sendRouteLine(int line) {
    // Only a line of the shown route with the change bit set is sent. Clearing the bit afterwards
    // means repeated calls send the line once.
    if (!gCurRoute || line < gCurRoute->firstLine || line >= gCurRoute->endLine) return;
    if (!(gChangeFlags & kRouteLineChanged)) return;
    vestrel::ByteWriter w;
    writeRouteLineRec(w, *gRouteLines[line]);
    const auto& bytes = w.data();
    // Only the record of this side's role leaves: the server's broadcast or the client's request.
    netQueueBlobRecord(30, 13, 37, kRouteLineRecSize, line, bytes.data(), static_cast<int>(bytes.size()));
    netQueueBlobRecord(40, 13, 37, kRouteLineRecSize, line, bytes.data(), static_cast<int>(bytes.size()));
    gChangeFlags &= static_cast<uint8_t>(~kRouteLineChanged);
}

void TfrmTraject::cboTrajectNaamChange() {
    // In mode 15 the record's name follows each keystroke; in mode 14 the name is written only on
    // save.
    if (Tag == 15 && gCurRoute) setRouteName(gCurRoute, cboTrajectNaam->currentText());
}

bool TfrmTraject::nameUsedByOther(const std::string& name) const {
    for (const RouteRec* r : gRoutes)
        if (r != gCurRoute && std::strncmp(r->name, name.c_str(), kRouteNameLength) == 0) return true;
    return false;
}

void TfrmTraject::chooseRouteInSession(int index) {
    // Index 0 is "geen", which means no route; any other index maps to route index - 1.
    RouteRec* chosen = index > 0 ? routeAt(index - 1) : nullptr;
    LocoRec* loco = gRouteDialogLoco;
    if (loco && chosen != loco->route) {
        loco->route = chosen;
        const int value = chosen ? routeIndexOf(chosen) + 1 : 0;
        // The peers get the route's index + 1, or 0 for none, for this locomotive and slot.
        netQueueRecord(40, 2, 12, loco->number, loco->slot, value);
        netQueueRecord(30, 2, 12, loco->number, loco->slot, value);
        // On a client the server takes the new route through the mode step itself.
        if (gNetLinkState != 40 && loco->mode == kModeRoute) cycleLocoMode(loco);
        // The locomotive's current line is cleared, so no row of the new route is marked.
        loco->run.currentLine = -1;
    }
    if (chosen != gCurRoute) {
        gCurRoute = chosen;
        fillRouteGrid();
        followCurrentRow();
    }
}

void TfrmTraject::chooseRouteInEditor(int index) {
    RouteRec* chosen = routeAt(index);
    if (Tag == 15 && gCurRoute) {
        // Before another route is shown, the edited name of the current one is checked. A name
        // used twice puts the box back on the old entry and text, and the form stays on the route.
        const std::string name(gCurRoute->name, strnlen(gCurRoute->name, kRouteNameLength));
        if (nameUsedByOther(name)) {
            showDialogMessage("Trajectnaam tweemaal gebruikt", 1);
            cboTrajectNaam->setCurrentIndex(gRouteListIndex);
            cboTrajectNaam->setEditText(routeName(gCurRoute));
            return;
        }
        // The list entry takes the name as edited.
        if (cboTrajectNaam->itemText(gRouteListIndex) != routeName(gCurRoute))
            cboTrajectNaam->setItemText(gRouteListIndex, routeName(gCurRoute));
        cboTrajectNaam->setCurrentIndex(index);
    }
    if (chosen != gCurRoute) {
        gCurRoute = chosen;
        fillRouteGrid();
        followCurrentRow();
    }
    gRouteListIndex = index;
}

void TfrmTraject::cboTrajectNaamClick() {
    // The add mode has no list to choose from; an index of -1 is ignored.
    if (Tag == 14) return;
    const int index = cboTrajectNaam->currentIndex();
    if (index < 0) return;
    if (sessionRunning()) {
        // A cell edited and left for the box goes out before the grid shows another route.
        sendRouteLine(gRouteSelectedLine);
        chooseRouteInSession(index);
        gRouteListIndex = index;
    } else {
        chooseRouteInEditor(index);
    }
}

void TfrmTraject::cboLocNummerClick() {
    // The locomotive whose number the list shows.
    const int number = cboLocNummer->currentText().toInt();
    LocoRec* chosen = nullptr;
    for (LocoRec* l : gLocsOnTrack)
        if (l->number == number) chosen = l;
    if (chosen && chosen != gRouteDialogLoco) {
        gRouteDialogLoco = chosen;
        // Activating again shows the new locomotive's route and its mark.
        FormActivate();
    }
}

void TfrmTraject::btnOpslaanClick() {
    if (gNetMode == 40) {
        // With gNetMode 40 only a record with the route's index (0 when it isn't found) is queued;
        // nothing is saved or closed here.
        netQueueRecord(40, 12, 48, 48, std::max(routeIndexOf(gCurRoute), 0), 0);
        return;
    }
    if (Tag == 14 || Tag == 15) {
        // A route needs at least 2 lines before it is saved; otherwise the click does nothing.
        if (!gCurRoute || lineCount(gCurRoute) < 2 || gRouteLineCount == 0) return;
        const std::string name = vestrel::toCp1252(cboTrajectNaam->currentText()).substr(0, kRouteNameLength);
        if (nameUsedByOther(name)) {
            showDialogMessage("Trajectnaam wordt dubbel gebruikt", 1);
            return;
        }
        setRouteName(gCurRoute, cboTrajectNaam->currentText());
        routeCloseCycle(gCurRoute, 1);
    } else if (Tag == 16) {
        // Any answer but 1 closes the form without deleting.
        if (showDialogMessage("Bent u zeker dat u dit traject wilt verwijderen ?", 2) != 1) {
            close();
            return;
        }
        deleteRoute(gCurRoute);
    }
    saveRouteFile();
    // Tag 30 tells FormClose that the file was saved, so it doesn't read it back.
    Tag = 30;
    close();
}

void TfrmTraject::btnAnnulerenClick() {
    // Outside a session, the close that follows reads the file again, which drops the edits.
    sendRouteLine(gRouteSelectedLine);
    close();
}

// Help topic 18 applies during a session and 11 in the editor.
void TfrmTraject::btnHelpClick() { showHelpTopic(sessionRunning() ? 18 : 11); }

void TfrmTraject::btnVolgendBlokClick() {
    LocoRec* loco = gRouteDialogLoco;
    // The locomotive must still be on the track. With gNetMode 40 the step is only queued as a
    // request.
    if (!loco || gLocsOnTrack.indexOf(loco) < 0) return;
    if (gNetMode == 40) {
        netQueueRecord(40, 2, 13, loco->number, loco->slot, 0);
        return;
    }
    // The train is moved to the next line and placed in its route, then the grid and the mark
    // follow it through FormActivate.
    ++loco->run.currentLine;
    locateTrainInRoute(loco);
    if (gCurRoute) selectGridRow(loco->run.currentLine - gCurRoute->firstLine + 1);
    FormActivate();
}

void TfrmTraject::btnDupliceerClick() { copyRoute(gCurRoute); }

// The open editor's text is read, the editor is closed, and the text is stored through the same
// path as a normal edit.
void TfrmTraject::storeOpenCell() {
    const QModelIndex at = strgrdTraject->currentIndex();
    auto* edit = qobject_cast<QLineEdit*>(strgrdTraject->indexWidget(at));
    if (!edit) return;
    const QString text = edit->text();
    // Closed first: a grid cleared under it would give it an empty text to store.
    emit strgrdTraject->itemDelegate()->closeEditor(edit, QAbstractItemDelegate::NoHint);
    strgrdTrajectSetEditText(at.column(), at.row() + 1, text);
}

void TfrmTraject::FormClose() {
    // However the window closes (its own button, or a client's new route for the train it shows), the
    // cell being edited is stored and the selected line goes to the peers, as "Afsluiten" sends it.
    if (sessionRunning()) {
        storeOpenCell();
        sendRouteLine(gRouteSelectedLine);
    }
    cboLocNummer->clear();
    cboTrajectNaam->clear();
    clearRouteGrid();
    // Unsaved changes in the editor, a route just added included, go with the file read again.
    if (Tag != 30 && !sessionRunning()) loadRouteFile();
    Tag = 0;
    gEditMode = 0;
    gActiveDialog = 0;
}

int TfrmTraject::FormKeyDown(QObject* target, int qtKey) {
    // The result is 1 when the key was used. Space stops all trains, but only in a session and
    // only when no emergency is active.
    if (qtKey != Qt::Key_Space || !sessionRunning() || gEmergencyState != 0) return 0;
    // Only a name being typed takes blanks; the session's list of names does not.
    if (cboTrajectNaam->isEditable() && (target == cboTrajectNaam || target == cboTrajectNaam->lineEdit())) return 0;
    emergencyStopAll(1);
    return 1;
}

// The grid grows or shrinks in whole rows of rowHeight + 1 pixels. With 20-pixel rows and a window
// 60 pixels taller, 60/21 gives d = 42. A shrink that would leave the grid under two rows is
// refused.
void TfrmTraject::FormResize() {
    const int rowHeight = strgrdTraject->verticalHeader()->defaultSectionSize();
    const int gridHeight = strgrdTraject->height();
    const int d = (rowHeight + 1) * ((height() - gridHeight - kBelowGrid) / (rowHeight + 1));
    if (d == 0 || (d < 0 && gridHeight + d < 2 * rowHeight + 2)) return;
    strgrdTraject->resize(strgrdTraject->width(), gridHeight + d);
    btnVolgendBlok->move(btnVolgendBlok->x(), btnVolgendBlok->y() + d);
    btnOpslaan->move(btnOpslaan->x(), btnOpslaan->y() + d);
    // "Annuleren" and "Help" take the save button's new height.
    btnAnnuleren->move(btnAnnuleren->x(), btnOpslaan->y());
    btnHelp->move(btnHelp->x(), btnOpslaan->y());
}

void TfrmTraject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing activates the form; Tag decides whether the first-time setup runs.
    FormActivate();
}

void TfrmTraject::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Getting the focus back, for example after a click on the layout, takes in the block or
    // refreshes the locomotive's route.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

void TfrmTraject::closeEvent(QCloseEvent* event) {
    // FormClose runs only while the form is visible.
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

void TfrmTraject::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

bool TfrmTraject::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (FormKeyDown(watched, key)) return true;
        // Enter on the grid itself, with no cell editor open, sends the selected line. The event
        // is still passed on.
        if (watched == strgrdTraject && (key == Qt::Key_Return || key == Qt::Key_Enter)) strgrdTrajectKeyPress(13);
    }
    return QDialog::eventFilter(watched, event);
}

void refreshRouteDialogFor(const LocoRec* loco) {
    // Other code calls this when a locomotive changes. It refreshes the form only in a session and
    // only for the locomotive this form shows.
    if (frmTraject && frmTraject->isVisible() && sessionRunning() && loco && loco == gRouteDialogLoco)
        frmTraject->FormActivate();
}

void refreshRouteLineRow(int line) {
    const RouteRec* shown = gCurRoute;
    // Redraws a line's row when that line belongs to the shown route; a line maps to row line -
    // firstLine + 1.
    if (frmTraject && frmTraject->isVisible() && shown && line >= shown->firstLine && line < shown->endLine)
        frmTraject->fillRouteGridRow(line, line - shown->firstLine + 1);
}
