#include "link/dialogs/untComVrij.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QPushButton>
#include <QShowEvent>

#include "platform/serial_port.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/window/form_setup.h"

TfrmComVrij* frmComVrij = nullptr;

namespace {
constexpr int kLabelLeft = 16;
constexpr int kLabelTop = 12;

// The width a window needs to show its whole caption in its title bar.
int captionWidth(const QWidget* window) {
    // The title bar holds the caption beside the window's icon and its three buttons, with the margins a
    // window manager keeps around each of them.
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    QFont font = window->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 6 * titleBar;
}
}  // namespace

TfrmComVrij::TfrmComVrij(QWidget* parent) : QDialog(parent) {
    setupForm(this, "frmComVrij", "Vrije COM-poorten", 120, 100);
    lblComVrij = new QLabel("geen", this);
    lblComVrij->setObjectName("lblComVrij");
    lblComVrij->move(kLabelLeft, kLabelTop);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmComVrij::btnOKClick);
}

void TfrmComVrij::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TfrmComVrij::FormShow() {
    QString list;
    for (char digit = '1'; digit <= '9'; ++digit) {
        const std::string name = std::string("COM") + digit;
        if (vestrel::serialPortFree(name)) list += QString::fromStdString(name) + "\n";
    }
    lblComVrij->setText(list.isEmpty() ? QString("geen") : list);
    lblComVrij->adjustSize();
    const int buttonTop = 2 * lblComVrij->y() + lblComVrij->height();
    btnOK->setGeometry(kLabelLeft, buttonTop, 75, 25);
    const int clientWidth = std::max({width(), btnOK->x() + btnOK->width() + kLabelLeft, captionWidth(this)});
    QRect client(geometry().topLeft(), QSize(clientWidth, btnOK->y() + btnOK->height() + lblComVrij->y()));
    // 50 right of and 130 below the settings dialog, frame to frame. This window is placed by its client
    // area: its own frame is not known before it is on the screen, while the settings dialog's is, and
    // the two windows wear the same frame.
    if (frmInstellingen) client.moveTopLeft(frmInstellingen->geometry().topLeft() + QPoint(50, 130));
    setGeometry(client);
}

void TfrmComVrij::btnOKClick() { close(); }
