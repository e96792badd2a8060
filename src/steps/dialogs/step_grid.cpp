// The step grid of the step-program editor: a row per step, the code lists floating over the selected
// cell, typed values brought into their code's range.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "layout/editor/editor_state.h"
#include "layout/model/parse_number.h"
#include "network/model/net_queue.h"
#include "platform/byte_io.h"
#include "shell/model/app_state.h"
#include "steps/dialogs/untStappen.h"
#include "steps/engine/step_executor.h"
#include "steps/model/step_codec.h"
#include "steps/model/step_codes.h"
#include "steps/model/step_program.h"

namespace {

// The column arrays below are indexed by grid column: 0 step number, 1 condition, 2 condition
// value, 3 action, 4 action value, 5 time.
constexpr int kColumns = 6;
constexpr int kColumnWidths[kColumns] = {40, 80, 48, 80, 48, 44};
constexpr const char* kHeaders[kColumns] = {"Stap", "Conditie", "Waarde", "Actie", "Waarde", "Tijd"};
// These are QLineEdit input masks: "0" permits one digit, "L" one letter. Value cells allow up to
// four digits and the time cell up to three, which matches kMaxTime. The letter masks never reach
// an editor, because createEditor opens none in the code columns.
constexpr const char* kEditMasks[kColumns] = {"00", "LLLLLLLLL", "0000", "LLLLLLLLL", "0000", "000"};
constexpr int kConditionColumn = 1;
constexpr int kActionColumn = 3;
constexpr int kTimeColumn = 5;
constexpr int kMaxTime = 999;
constexpr int kFormulaConditionCode = 24;
constexpr int kFormulaActionCode = 26;
// Bit in gChangeFlags marking that the selected step has edits not yet sent; sendStepToPeers
// checks it and clears it.
constexpr uint8_t kStepChanged = 0x10;

bool valueColumn(int column) { return column == 2 || column == 4 || column == kTimeColumn; }

// Value cells are typed in a masked line edit; the code cells are chosen from the floating lists.
class StepCellDelegate : public QStyledItemDelegate {
public:
    explicit StepCellDelegate(TfrmStappen* form) : QStyledItemDelegate(form), form_(form) {}

    // Returning no editor keeps code columns and rows past the program's steps from opening a line
    // edit; the floating lists serve those cells instead. Each keystroke is stored into the step
    // at once through strgrdStappenSetEditText. If clamping changes the value, the editor text is
    // replaced; for example, 1200 typed in the time cell becomes "999". textEdited fires only for
    // user edits, so that setText does not loop back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QString mask = form_->strgrdStappenGetEditMask(index.row(), index.column());
        if (mask.isEmpty() || !valueColumn(index.column())) return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setObjectName("strgrdStappenEditor");
        editor->setInputMask(mask);
        editor->installEventFilter(form_);  // the space bar stops all trains here too
        const int row = index.row();
        const int column = index.column();
        // Row and column are captured by value because the editor belongs to one cell for its
        // whole life.
        connect(editor, &QLineEdit::textEdited, editor, [this, editor, row, column](const QString& text) {
            const QString shown = form_->strgrdStappenSetEditText(row, column, text);
            if (shown != text.trimmed()) editor->setText(shown);
        });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data().toString());
        // Selecting all makes the first typed digit replace the old value rather than append to
        // it.
        line->selectAll();
    }
    // The step already holds the value; the cell shows it as stored, and the ended edit (Enter, or
    // leaving the cell) goes to the peers at once.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex& index) const override {
        const StepProgramRec* p = gCurStepBox;
        if (!p || index.row() >= p->stepCount) return;
        const int stepIndex = p->firstStep + index.row();
        form_->showStepRow(stepIndex, index.row() + 1);
        form_->sendStepToPeers(stepIndex);
    }
    // The default painting runs first, and the form then paints over the cell if it lies in the
    // marked row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        form_->strgrdStappenDrawCell(painter, index.row(), index.column(), option.rect);
    }

private:
    TfrmStappen* form_;
};

// The cell keeps its item (an open editor stays with it).
void setCellText(QTableWidget* grid, int row, int column, const QString& text) {
    // Replacing the item would detach an open editor from its cell, so an existing item only gets
    // new text.
    if (QTableWidgetItem* item = grid->item(row, column)) item->setText(text);
    else grid->setItem(row, column, new QTableWidgetItem(text));
}

// The lists are children of the grid's viewport, so visualRect coordinates place them directly
// over a cell and they scroll with it.
QComboBox* floatingList(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->hide();
    return list;
}

}  // namespace

void TfrmStappen::buildGrid() {
    // The grid starts with a single row, the empty row kept below the steps.
    strgrdStappen = new QTableWidget(1, kColumns, this);
    strgrdStappen->setObjectName("strgrdStappen");
    QStringList headers;
    for (const char* h : kHeaders) headers << h;
    strgrdStappen->setHorizontalHeaderLabels(headers);
    strgrdStappen->verticalHeader()->hide();
    strgrdStappen->verticalHeader()->setDefaultSectionSize(22);
    // The current column's header is drawn in bold: a column is never narrower than that needs.
    const QHeaderView* header = strgrdStappen->horizontalHeader();
    // Each width is the larger of the preset width and the header's size hint. For example, column
    // 0 gets 40 unless "Stap" needs more room.
    for (int c = 0; c < kColumns; ++c)
        strgrdStappen->setColumnWidth(c, std::max(kColumnWidths[c], header->sectionSizeHint(c)));
    strgrdStappen->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key or a double click opens an editor, but only value cells of existing steps get one;
    // see createEditor.
    strgrdStappen->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    strgrdStappen->setItemDelegate(new StepCellDelegate(this));
    QWidget* cells = strgrdStappen->viewport();
    cboConditie = floatingList(cells, "cboConditie");
    // An entry's index equals its code, because placeLists sets currentIndex from the step's code
    // and the change handlers read the index back as the code.
    for (const StepCodeInfo& c : kConditionTable) cboConditie->addItem(c.label);
    cboActie = floatingList(cells, "cboActie");
    for (const StepCodeInfo& a : kActionTable) cboActie->addItem(a.label);
    cboCondFmlnr = floatingList(cells, "cboCondFmlnr");
    cboActieFmlnr = floatingList(cells, "cboActieFmlnr");
    // Enter and Esc in an open list end the choice there and return to the grid.
    for (QComboBox* list : {cboConditie, cboActie, cboCondFmlnr, cboActieFmlnr}) list->view()->installEventFilter(this);
    // Only the new cell matters; the previous row and column are dropped.
    connect(strgrdStappen, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { strgrdStappenSelectCell(row, column); });
    // Scrolling moves the cells under the floating lists, so both scroll bars make placeLists
    // reposition them.
    connect(strgrdStappen->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmStappen::strgrdStappenTopLeftChanged);
    connect(strgrdStappen->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmStappen::strgrdStappenTopLeftChanged);
    // activated fires only on a user's choice, not when placeLists calls setCurrentIndex, so
    // placing a list never rewrites the step.
    connect(cboConditie, &QComboBox::activated, this, &TfrmStappen::cboConditieChange);
    connect(cboActie, &QComboBox::activated, this, &TfrmStappen::cboActieChange);
    connect(cboCondFmlnr, &QComboBox::activated, this, &TfrmStappen::cboCondFmlnrChange);
    connect(cboActieFmlnr, &QComboBox::activated, this, &TfrmStappen::cboActieFmlnrChange);
}

StepRec* TfrmStappen::selectedStep() const {
    const StepProgramRec* p = gCurStepBox;
    // Grid rows are 0-based, while programStep takes a 1-based step number within the program.
    return p ? programStep(*p, selectedRow() + 1) : nullptr;
}

// stepIndex indexes gSteps and row is 1-based. The grid grows to row + 1 rows so an empty row
// stays below. A code outside its table shows as a blank cell. For example, row 3 fills grid row 2
// and ensures at least 4 rows.
void TfrmStappen::showStepRow(int stepIndex, int row) {
    const StepRec* s = gSteps[stepIndex];
    if (!s || row < 1) return;
    if (strgrdStappen->rowCount() < row + 1) strgrdStappen->setRowCount(row + 1);
    const QString texts[kColumns] = {
        QString::number(row),
        s->conditionCode < kConditionCodes ? kConditionTable[s->conditionCode].label : "",
        QString::number(s->conditionValue),
        s->actionCode < kActionCodes ? kActionTable[s->actionCode].label : "",
        QString::number(s->actionValue),
        QString::number(s->time)};
    for (int c = 0; c < kColumns; ++c) setCellText(strgrdStappen, row - 1, c, texts[c]);
}

void TfrmStappen::clearStepRow(int row) {
    if (row < 1 || row > strgrdStappen->rowCount()) return;
    for (int c = 0; c < kColumns; ++c) setCellText(strgrdStappen, row - 1, c, QString());
}

// Signals are blocked because setRowCount can move the current cell, and strgrdStappenSelectCell
// would then send a step and change gCurStepIndex. With 4 steps the grid gets 5 rows, rows 1 to 4
// are filled, and row 5 is cleared of stale text. showStepRow never needs to grow the grid here.
void TfrmStappen::fillStepGrid() {
    const StepProgramRec* p = gCurStepBox;
    if (!p) return;
    const QSignalBlocker quiet(strgrdStappen);
    strgrdStappen->setRowCount(p->stepCount + 1);
    for (int row = 1; row <= p->stepCount; ++row) showStepRow(p->firstStep + row - 1, row);
    for (int row = p->stepCount + 1; row <= strgrdStappen->rowCount(); ++row) clearStepRow(row);
    strgrdStappen->viewport()->update();
    placeLists();
}

void TfrmStappen::clearStepGrid() {
    const QSignalBlocker quiet(strgrdStappen);
    // clearContents drops the items but keeps the row count, which is then reset to one. Only the
    // two code lists are hidden; the formula lists are left as they are.
    strgrdStappen->clearContents();
    strgrdStappen->setRowCount(1);  // the empty row a new step is inserted at
    cboConditie->hide();
    cboActie->hide();
}

void TfrmStappen::placeOverCell(QWidget* list, int row, int column) {
    const QRect cell = strgrdStappen->visualRect(strgrdStappen->model()->index(row, column));
    // The list is made one pixel taller than the cell, and raise keeps it above the viewport's
    // other children.
    list->setGeometry(cell.x(), cell.y(), cell.width(), cell.height() + 1);
    list->raise();
}

// The code list of the selected column over the selected step's cell; neither on the empty last row.
void TfrmStappen::placeLists() {
    const StepRec* s = selectedStep();
    const int row = selectedRow();
    const int column = strgrdStappen->currentColumn();
    // Nothing is editable without a step, while the grid is disabled, or while a demo runs.
    // Visibility is set before the early return so a non-editable state hides both lists. The
    // formula lists are not handled here; the key-press handler places them.
    const bool editable = s && strgrdStappen->isEnabled() && !(demoRunning());
    cboConditie->setVisible(editable && column == kConditionColumn);
    cboActie->setVisible(editable && column == kActionColumn);
    if (!editable) return;
    if (column == kConditionColumn) {
        placeOverCell(cboConditie, row, column);
        cboConditie->setCurrentIndex(s->conditionCode);
    } else if (column == kActionColumn) {
        placeOverCell(cboActie, row, column);
        cboActie->setCurrentIndex(s->actionCode);
    }
}

bool TfrmStappen::demoRunning() const { return gDemoStep != 0; }

void TfrmStappen::strgrdStappenSelectCell(int row, int column) {
    // The pending edit is sent while gCurStepIndex still names the step that was edited; switching
    // first would send the newly selected step and clear the flag, so the edit would never be
    // sent.
    sendStepToPeers(gCurStepIndex);
    StepProgramRec* p = gCurStepBox;
    // A row outside the program, such as the empty last row, leaves no current step (-1). The
    // program's currentStep is 1-based and changes only while no session runs.
    gCurStepIndex = p && row >= 0 && row < p->stepCount ? p->firstStep + row : -1;
    if (p && gCurStepIndex >= 0 && !sessionRunning()) p->currentStep = static_cast<uint8_t>(row + 1);
    (void)column;
    placeLists();
}

void TfrmStappen::strgrdStappenTopLeftChanged() { placeLists(); }

// The row of the current step stands out inverted: white text on blue.
void TfrmStappen::strgrdStappenDrawCell(QPainter* painter, int row, int column, const QRect& rect) {
    // Only markedRow_ is painted over: the fill hides the default text, so the item text is drawn
    // again in white with a 2-pixel inset on each side.
    if (row != markedRow_) return;
    painter->save();
    painter->fillRect(rect, QColor(0, 0, 255));
    painter->setPen(Qt::white);
    if (const QTableWidgetItem* item = strgrdStappen->item(row, column))
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, item->text());
    painter->restore();
}

QString TfrmStappen::strgrdStappenGetEditMask(int row, int column) const {
    const StepProgramRec* p = gCurStepBox;
    // An empty mask, given with no program, an empty program, or a row past the steps, makes
    // createEditor open no editor.
    if (!p || p->stepCount == 0 || row >= p->stepCount || column < 0 || column >= kColumns) return {};
    return kEditMasks[column];
}

// Returns the text the cell should show. The condition value is clamped for its code, and the
// target is resolved again only when the value really changes. The action value is clamped using
// the program's step count. The time is forced to 0 for logic actions and otherwise kept within 0
// to 999. Other columns are echoed back unchanged and do not mark the step.
QString TfrmStappen::strgrdStappenSetEditText(int row, int column, const QString& text) {
    StepProgramRec* p = gCurStepBox;
    StepRec* s = p ? programStep(*p, row + 1) : nullptr;
    if (!s) return {};  // the empty last row stays empty
    const int typed = parseNumber(text.trimmed().toStdString());
    int value = typed;
    if (column == 2) {
        value = clampConditionValue(s->conditionCode, typed);
        if (value != s->conditionValue) {
            s->conditionValue = static_cast<int16_t>(value);
            resolveStepConditionTarget(s);
        }
    } else if (column == 4) {
        value = clampActionValue(s->actionCode, typed, p->stepCount);
        s->actionValue = static_cast<int16_t>(value);
    } else if (column == kTimeColumn) {
        value = isLogicAction(s->actionCode) ? 0 : std::clamp(typed, 0, kMaxTime);
        s->time = static_cast<int16_t>(value);
    } else {
        return text.trimmed();
    }
    // Any stored value edit marks the step, even if the value is unchanged.
    gChangeFlags |= kStepChanged;
    return value == typed ? text.trimmed() : QString::number(value);
}

// Only digits and Enter matter. The two code columns always open their list, while the value
// columns open a formula-number list only for condition code 24 or action code 26. Enter sends the
// pending step even in a cell without a list.
void TfrmStappen::strgrdStappenKeyPress(int key) {
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!digit && !enter) return;
    const StepRec* s = selectedStep();
    if (!s) return;
    const int column = strgrdStappen->currentColumn();
    QComboBox* list = nullptr;
    if (column == kConditionColumn) list = cboConditie;
    else if (column == kActionColumn) list = cboActie;
    else if (column == 2 && s->conditionCode == kFormulaConditionCode) list = cboCondFmlnr;
    else if (column == 4 && s->actionCode == kFormulaActionCode) list = cboActieFmlnr;
    if (enter) sendStepToPeers(gCurStepIndex);
    if (!list) return;
    // The formula lists are placed here because placeLists moves only the two code lists.
    if (list == cboCondFmlnr || list == cboActieFmlnr) placeOverCell(list, selectedRow(), column);
    list->show();
    list->setFocus();
    list->showPopup();  // the list opens with its entries, the step's own highlighted
}

void TfrmStappen::cboConditieEnter() {}

// Leaving a list puts it back over its cell (a list scrolled away is hidden).
void TfrmStappen::cboConditieExit() { placeLists(); }

void TfrmStappen::cboConditieKeyDown(int key) {
    // eventFilter routes keys of all four lists here, not only the condition list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) returnToGrid();
}

void TfrmStappen::returnToGrid() {
    // Any open popup is closed before the grid takes focus, so no list is left open behind the
    // grid.
    for (QComboBox* list : {cboConditie, cboActie, cboCondFmlnr, cboActieFmlnr})
        if (list->view()->isVisible()) list->hidePopup();
    strgrdStappen->setFocus();
}

void TfrmStappen::cboConditieChange() {
    // A new code makes the old value meaningless, so the value is reset to 0 and the resolved
    // target to -1. The clamp keeps an index of -1 from becoming a code. The step is redrawn,
    // marked and sent at once.
    StepRec* s = selectedStep();
    if (!s) return;
    s->conditionCode = static_cast<uint8_t>(std::clamp(cboConditie->currentIndex(), 0, kConditionCodes - 1));
    s->conditionValue = 0;
    s->resolvedTarget = -1;
    showStepRow(gCurStepIndex, selectedRow() + 1);
    gChangeFlags |= kStepChanged;
    sendStepToPeers(gCurStepIndex);
}

void TfrmStappen::cboActieChange() {
    StepRec* s = selectedStep();
    if (!s) return;
    s->actionCode = static_cast<uint8_t>(std::clamp(cboActie->currentIndex(), 0, kActionCodes - 1));
    s->actionValue = 0;
    // Logic actions carry no time, which matches the rule in strgrdStappenSetEditText.
    if (isLogicAction(s->actionCode)) s->time = 0;
    showStepRow(gCurStepIndex, selectedRow() + 1);
    gChangeFlags |= kStepChanged;
    sendStepToPeers(gCurStepIndex);
}

// Each entry's text is a formula's 1-based position, so an entry "3" stores the value 3. An index
// below 0 means the list is empty, and nothing is stored. Focus then returns to the grid.
void TfrmStappen::storeFormulaNumber(QComboBox* list, bool condition) {
    StepRec* s = selectedStep();
    if (!s || list->currentIndex() < 0) return;
    const auto number = static_cast<int16_t>(parseNumber(list->currentText().toStdString()));
    if (condition) s->conditionValue = number;
    else s->actionValue = number;
    showStepRow(gCurStepIndex, selectedRow() + 1);
    gChangeFlags |= kStepChanged;
    sendStepToPeers(gCurStepIndex);
    strgrdStappen->setFocus();
}

void TfrmStappen::cboCondFmlnrChange() { storeFormulaNumber(cboCondFmlnr, true); }
void TfrmStappen::cboActieFmlnrChange() { storeFormulaNumber(cboActieFmlnr, false); }

// Nothing is sent unless the step is marked and lies within the current program. The encoded
// record is queued twice, the two calls differing only in their first argument, and then the mark
// is cleared.
void TfrmStappen::sendStepToPeers(int stepIndex) {
    const StepProgramRec* p = gCurStepBox;
    if (!p || !(gChangeFlags & kStepChanged)) return;
    if (stepIndex < p->firstStep || stepIndex >= p->firstStep + p->stepCount || !gSteps[stepIndex]) return;
    vestrel::ByteWriter w;
    encodeStep(w, *gSteps[stepIndex]);
    netQueueBlobRecord(30, 15, 37, kStepRecSize, stepIndex, w.data().data(), kStepRecSize);
    netQueueBlobRecord(40, 15, 37, kStepRecSize, stepIndex, w.data().data(), kStepRecSize);
    gChangeFlags &= static_cast<uint8_t>(~kStepChanged);
}

// Each formula goes to the condition or action list by its flag, and the entry shows position + 1.
// The first entry is selected, or -1 when a list is empty, which makes storeFormulaNumber ignore
// it. Both lists start hidden.
void fillFormulaCombos() {
    TfrmStappen* form = frmStappen;
    if (!form) return;
    form->cboCondFmlnr->clear();
    form->cboActieFmlnr->clear();
    for (const FormulaRec* f : gFormulas) {
        QComboBox* list = (f->flags & kFormulaCondition) ? form->cboCondFmlnr : form->cboActieFmlnr;
        list->addItem(QString::number(f->position + 1));
    }
    form->cboCondFmlnr->setCurrentIndex(form->cboCondFmlnr->count() > 0 ? 0 : -1);
    form->cboActieFmlnr->setCurrentIndex(form->cboActieFmlnr->count() > 0 ? 0 : -1);
    form->cboCondFmlnr->hide();
    form->cboActieFmlnr->hide();
}

bool TfrmStappen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The space bar goes to FormKeyDown and is consumed for every watched object, including
        // cell editors, while a session runs and gEmergencyState is 0.
        if (key == Qt::Key_Space && sessionRunning() && gEmergencyState == 0) {
            FormKeyDown(key);
            return true;
        }
        // Keys that an open cell editor passes on are not the grid's own.
        if (watched == strgrdStappen && strgrdStappen->hasFocus()) {
            const int column = strgrdStappen->currentColumn();
            const StepRec* s = selectedStep();
            // In a cell that has a list, Enter and digits are consumed after the list opens, so
            // the grid neither moves nor opens an editor; in other cells they pass on and open the
            // value editor.
            const bool list = column == kConditionColumn || column == kActionColumn ||
                              (s && column == 2 && s->conditionCode == kFormulaConditionCode) ||
                              (s && column == 4 && s->actionCode == kFormulaActionCode);
            strgrdStappenKeyPress(key);
            if (list && (key == Qt::Key_Return || key == Qt::Key_Enter || (key >= Qt::Key_0 && key <= Qt::Key_9)))
                return true;
        }
        for (QComboBox* list : {cboConditie, cboActie, cboCondFmlnr, cboActieFmlnr}) {
            // Enter in the open list takes the entry first, Esc takes none; then the grid has the keys again.
            if (watched == list->view() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
                // The call is queued so the list first takes the entry under Enter; the grid gets
                // focus back afterwards.
                QMetaObject::invokeMethod(this, &TfrmStappen::returnToGrid, Qt::QueuedConnection);
                if (key == Qt::Key_Escape) {
                    list->hidePopup();
                    return true;
                }
            }
            // Keys sent to a combo box itself, with its popup closed, end at cboConditieKeyDown;
            // Enter and Esc are consumed.
            if (watched != list) continue;
            cboConditieKeyDown(key);
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
        }
        for (QLineEdit* field : {edtStap, edtStaptijd, edtTeller, edtLoc}) {
            if (watched != field) continue;
            // Esc and Enter in an editable field go to edtKeyDown and are consumed; read-only
            // fields let them pass on.
            if (!field->isReadOnly() && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
                edtKeyDown(field, key);
                return true;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (watched != operandField_[k]) continue;
            // Only Enter is taken from the three operand fields.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edtOperandKeyDown(k, key);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit* field : {edtStap, edtStaptijd, edtTeller, edtLoc})
            if (watched == field) edtDblClick(field);
    } else if (event->type() == QEvent::FocusOut) {
        // Losing focus ends an edit in the fields and operand fields, and puts a code list back
        // over its cell.
        for (QLineEdit* field : {edtStap, edtStaptijd, edtTeller, edtLoc})
            if (watched == field) edtExit(field);
        for (QComboBox* list : {cboConditie, cboActie})
            if (watched == list) cboConditieExit();
        for (int k = 0; k < 3; ++k)
            if (watched == operandField_[k]) edtOperandExit(k);
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == cboConditie || watched == cboActie) cboConditieEnter();
    }
    // Events not consumed above still reach the base dialog's filter.
    return TElementDialog::eventFilter(watched, event);
}

// The field row takes the bottom 56 pixels, and the formula panel 150 when shown; the grid fills
// the rest but is never under 60 pixels high. For example, with a height of 500 and the panel
// shown, bottom is 444, the grid is 246 high, and the panel lies at y 294 with a height of 144.
void TfrmStappen::FormResize() {
    constexpr int kFieldRow = 56;
    constexpr int kPanel = 150;
    const int panel = grpFormule && !grpFormule->isHidden() ? kPanel : 0;
    const int bottom = height() - kFieldRow;
    strgrdStappen->setGeometry(10, 40, 390, std::max(bottom - panel - 48, 60));
    if (grpFormule) grpFormule->setGeometry(10, bottom - panel, width() - 20, std::max(panel - 6, 0));
    const int y = height() - kFieldRow + 6;
    int x = 10;
    for (QLineEdit* field : {edtStap, edtStaptijd, edtTeller, edtLoc}) {
        if (!field) continue;
        // Each field's label is found by name, "lbl" plus the field's name after its first three
        // characters: "edtStap" gives "lblStap". Fields sit 80 pixels apart.
        if (auto* label = findChild<QLabel*>(QString("lbl") + field->objectName().mid(3))) label->setGeometry(x, y, 60, 17);
        field->setGeometry(x, y + 18, 60, 22);
        x += 80;
    }
    // Resizing moves the cells, so the floating lists are placed over them again.
    placeLists();
}
