#pragma once
// The save question: asked before an action would drop unsaved changes of the layout or of the
// locomotive data (a new or other file, a session start or stop, leaving the program).
#include <QList>
#include <QPointer>
#include <cstdint>
#include <string>

#include "shell/window/form_dialog.h"

class QLabel;
class QPushButton;

class TfrmBestandOpslaan : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmBestandOpslaan(QWidget* parent = nullptr);

    QLabel* lblTekst = nullptr;
    QPushButton* btnJa = nullptr;
    QPushButton* btnNeen = nullptr;
    QPushButton* btnAnnuleren = nullptr;

    void FormActivate();
    void btnJaClick();
    void btnNeenClick();
    void btnAnnulerenClick() { close(); }
    void FormClose();
    const std::string& tekst() const { return tekst_; }
    // The question stands in front of a window that still waits for its own answer (the close asks over
    // it): cancelled while the windows open then all still show, it gives back their pending mode and dialog.
    void standInFrontOf(const QList<QPointer<QWidget>>& windows, uint32_t mode, int dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTekst(const std::string& text);
    uint32_t resumeAction();
    std::string tekst_;
    // The action the question was asked for: its answer goes on with it whatever the main window did
    // meanwhile.
    uint32_t mode_ = 0;
    QList<QPointer<QWidget>> behind_;
    uint32_t behindMode_ = 0;
    int behindDialog_ = 0;
};

extern TfrmBestandOpslaan* frmBestandOpslaan;
