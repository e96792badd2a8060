#pragma once
// File chooser: opens or deletes a layout or locomotive file of the working folder; gEditMode says
// which when the chooser is shown.
#include <cstdint>
#include <string>

#include "shell/window/form_dialog.h"

class QListWidget;
class QPushButton;

class TfrmBestandOpenen : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmBestandOpenen(QWidget* parent = nullptr);

    QListWidget* FileListBox1 = nullptr;
    QPushButton* btnAnnuleren = nullptr;

    void FormActivate();
    // Acts on the chosen file by the mode it was shown for (a mouse release on the list or Enter).
    void FileListBox1Choose();
    void btnAnnulerenClick() { close(); }
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The action the chooser was shown for: the chosen file gets it whatever the main window did
    // meanwhile.
    uint32_t mode_ = 0;
};

extern TfrmBestandOpenen* frmBestandOpenen;

// Names longer than this do not fit the configuration file or the network records.
constexpr int kFileNameMax = 25;
