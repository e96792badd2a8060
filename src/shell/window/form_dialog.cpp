#include "shell/window/form_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTimer>

#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"

void TFormDialog::done(int result) {
    // Inside the close event (which ends in reject) or when hidden already, the dialog just hides.
    if (inCloseEvent_ || !isVisible()) {
        QDialog::done(closeResult_.value_or(result));
        return;
    }
    closeResult_ = result;
    close();
    closeResult_.reset();
}

bool TFormDialog::event(QEvent* event) {
    if (event->type() != QEvent::Close || inCloseEvent_) return QDialog::event(event);
    inCloseEvent_ = true;
    const bool handled = QDialog::event(event);
    inCloseEvent_ = false;
    return handled;
}

void TFormDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && cancelButton_) {
        if (cancelButton_->isEnabled() && cancelButton_->isVisible()) cancelButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The main window enables its menus when it is activated with no dialog open. A dialog answered or ended
// from the main window (a pick on the diagram, a key) leaves that window the active one, so no
// activation follows; the menus must come back all the same. A form gives up its dialog code in its
// own time around the hiding, so the look waits until the event loop has the control again.
void TFormDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!frmSchema) return;
    QTimer::singleShot(0, frmSchema, [] {
        if (gActiveDialog == 0) frmSchema->FormActivate();
    });
}
