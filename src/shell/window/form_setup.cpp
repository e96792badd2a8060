#include "shell/window/form_setup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "shell/window/untSchema.h"

void setupForm(QWidget* form, const char* name, const QString& caption, int width, int height) {
    form->setObjectName(name);
    form->setWindowTitle(caption);
    form->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    form->resize(width, height);
}

QLineEdit* formEdit(QWidget* parent, const char* name, int maxLength, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setGeometry(x, y, w, 21);
    return e;
}

QPushButton* formButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 25);
    b->setAutoDefault(false);
    return b;
}

namespace {

QMargins frameMargins(const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

void placeFrameOnScreen(QWidget* form, int x, int y) {
    // A window just shown is not framed yet: its frame is taken to be as wide as the main window's, else
    // it would be placed by its client area and its title bar would lie above (x, y).
    QMargins margins = frameMargins(form);
    if (margins.isNull() && frmSchema && form != frmSchema && !(form->windowFlags() & Qt::FramelessWindowHint))
        margins = frameMargins(frmSchema);
    const QSize outer = form->size().grownBy(margins);
    if (const QScreen* screen = form->screen()) {
        const QRect area = screen->availableGeometry();
        x = std::max(area.left(), std::min(x, area.right() + 1 - outer.width()));
        y = std::max(area.top(), std::min(y, area.bottom() + 1 - outer.height()));
    }
    form->setGeometry(QRect(QPoint(x + margins.left(), y + margins.top()), form->size()));
}
