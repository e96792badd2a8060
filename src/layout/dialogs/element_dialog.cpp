/*
 * Shared parts of the element dialogs: show and close events are passed on to the dialog's
 * FormActivate and FormClose, the space bar is caught as an emergency stop, and the OK, Annuleren
 * and Help buttons and labelled number fields are built. watchKeys filters only the child widgets
 * that exist when it is called, so it has to run after they are made.
 */
#include "layout/dialogs/element_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "layout/editor/editor_state.h"
#include "layout/model/parse_number.h"
#include "operation/control/emergency_stop.h"
#include "shell/config/help.h"
#include "shell/model/app_state.h"

namespace {

bool emergencyStopKey(const QKeyEvent* key) {
    // The space bar stops everything only during a session, and only while the emergency state is
    // still 0.
    return key->key() == Qt::Key_Space && sessionRunning() && gEmergencyState == 0;
}

}  // namespace

void TElementDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TElementDialog::closeEvent(QCloseEvent* event) {
    // FormClose runs only for a dialog that is still shown, so closing a hidden dialog skips it.
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

bool TElementDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && emergencyStopKey(static_cast<QKeyEvent*>(event))) {
        emergencyStopAll(1);
        // The key press is consumed, so the focused widget does not also get the space.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TElementDialog::watchKeys() {
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TElementDialog::addButtons(int top, int helpTopic) {
    const struct {
        QPushButton*& button;
        const char* name;
        const char* text;
    } buttons[] = {{btnOK, "btnOK", "OK"}, {btnAnnuleren, "btnAnnuleren", "Annuleren"}, {btnHelp, "btnHelp", "Help"}};
    int x = 10;
    for (const auto& b : buttons) {
        b.button = new QPushButton(b.text, this);
        b.button->setObjectName(b.name);
        b.button->setGeometry(x, top, 75, 25);
        b.button->setAutoDefault(false);
        // The buttons sit 85 pixels apart (75 wide plus a 10-pixel gap), at x 10, 95 and 180.
        x += 85;
    }
    btnOK->setDefault(true);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, [helpTopic] { showHelpTopic(helpTopic); });
}

TPlusMinPanel::TPlusMinPanel(QWidget* parent, const char* name, std::function<void(int)> mouseDown)
    : QLabel("+/-", parent), mouseDown_(std::move(mouseDown)) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    resize(30, 21);
}

void TPlusMinPanel::mousePressEvent(QMouseEvent* event) {
    if (mouseDown_) mouseDown_(event->button() == Qt::LeftButton ? 1 : 2);
}

QLineEdit* addNumberField(QWidget* form, const char* name, const QString& label, int maxLength, int top, int left,
                          int labelWidth) {
    auto* caption = new QLabel(label, form);
    // name + 3 skips the first three characters of the field's name, so "edtLengte" gives
    // "lblLengte". The name must be at least three characters long.
    caption->setObjectName(QString("lbl") + (name + 3));
    // The caption is never narrower than its text; the field follows it.
    labelWidth = std::max(labelWidth, caption->sizeHint().width());
    caption->setGeometry(left, top + 2, labelWidth, 17);
    auto* field = new QLineEdit(form);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    // The width is 12 pixels plus 9 per allowed character, so maxLength 5 gives 57.
    field->setGeometry(left + labelWidth, top, 12 + 9 * maxLength, 21);
    return field;
}

int fieldValue(const QLineEdit* field) { return parseNumber(field->text().toStdString()); }

void setFieldValue(QLineEdit* field, int value) { field->setText(QString::number(value)); }

void editModeAfterElementDialog() {
    if (sessionRunning() || gEditMode == kEditClickOpens)
        gEditMode = kEditIdle;
    else if (gEditMode != kEditNew && gEditMode != kEditIdle)
        gEditMode = kEditRestart;
}
