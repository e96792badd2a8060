#pragma once
// The main window with the program's waiting dialogs: the user turns to a window, answers the file
// dialogs and the save question, and checks that nothing is left pending and the editor answers again.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "layout/editor/editor_state.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "shell/dialogs/untBestandOpenen.h"
#include "shell/dialogs/untBestandOpslaan.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/drawing_window.h"
#include "shell/window/status_line.h"

class WaitingDialogs : public DrawingWindow {
protected:
    // The user turns to that window (clicks on it): the window becomes the active one.
    static void userOn(QWidget* w) {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(processUntil([w] { return QApplication::activeWindow() == w; }));
    }
    static void press(QPushButton* button) {
        userOn(button->window());
        button->click();
    }
    static void menu(QAction* TfrmSchema::*item) { (frmSchema->*item)->trigger(); }
    // The save question's three answers.
    static void ja() { press(frmBestandOpslaan->btnJa); }
    static void neen() { press(frmBestandOpslaan->btnNeen); }
    static void annuleren() { press(frmBestandOpslaan->btnAnnuleren); }
    static void typeName(const char* name) {
        userOn(frmBestandNieuw);
        QTest::keyClicks(frmBestandNieuw->edtNaam, name);
        frmBestandNieuw->btnOK->click();
    }
    static void choose(const char* name) {
        userOn(frmBestandOpenen);
        QListWidget* list = frmBestandOpenen->FileListBox1;
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        ASSERT_TRUE(processUntil([] { return !frmBestandOpenen->isVisible(); }));
    }
    // The deletion's confirmation is answered "Ja" as soon as it is up.
    static void chooseAndConfirm(const char* name) {
        whenModal([](QWidget* modal) {
            if (modal == frmBevestig) frmBevestig->btnJa->click();
        });
        choose(name);
    }
    static bool fileDialogShown() {
        return frmBestandOpslaan->isVisible() || frmBestandNieuw->isVisible() || frmBestandOpenen->isVisible();
    }
    static void cancelFileDialogs() {
        for (QDialog* d : {static_cast<QDialog*>(frmBestandOpslaan), static_cast<QDialog*>(frmBestandNieuw),
                           static_cast<QDialog*>(frmBestandOpenen)})
            if (d->isVisible()) d->close();
    }
    // The dialog that follows an answer: shown for the action, then cancelled by the user.
    static void thenNameDialogCancelled() {
        ASSERT_TRUE(frmBestandNieuw->isVisible());
        EXPECT_EQ(gActiveDialog, 1);
        EXPECT_TRUE(frmBestandNieuw->edtNaam->text().isEmpty());
        press(frmBestandNieuw->btnAnnuleren);
    }
    static void thenChooserCancelled(const char* caption) {
        ASSERT_TRUE(frmBestandOpenen->isVisible());
        EXPECT_EQ(gActiveDialog, 2);
        EXPECT_EQ(frmBestandOpenen->windowTitle().toStdString(), caption);
        press(frmBestandOpenen->btnAnnuleren);
    }
    static void expectQuestion(const char* text) {
        ASSERT_TRUE(frmBestandOpslaan->isVisible());
        EXPECT_EQ(frmBestandOpslaan->tekst(), text);
        EXPECT_EQ(gActiveDialog, 3);
    }
    // Nothing waits any more and the main window is free: its menus are enabled.
    static void expectNothingPending() {
        EXPECT_FALSE(fileDialogShown());
        EXPECT_EQ(gEditMode, 0u);
        EXPECT_EQ(gActiveDialog, 0);
        EXPECT_TRUE(processUntil([] { return frmSchema->mnuBestand->menuAction()->isEnabled(); }));
        if (!sessionRunning()) {
            EXPECT_TRUE(frmSchema->mnuBewerken->menuAction()->isEnabled());
        }
    }
    // The editor answers its keys: Esc leaves nothing running, a tool starts and Esc ends it.
    static void expectEditorFree() {
        userOn(frmSchema);
        key(Qt::Key_Escape);
        EXPECT_EQ(gEditOpRunning, 0);
        key(Qt::Key_V);
        moveTo({400, 300});
        EXPECT_EQ(gEditOpRunning, 1);
        key(Qt::Key_Escape);
        EXPECT_EQ(gEditOpRunning, 0);
        EXPECT_EQ(gStatusLineShown, 0);
        EXPECT_EQ(gEditMode, 0u);
    }
    // After the program was left, it starts again.
    static void showMainWindowAgain() {
        if (!frmSchema->isVisible()) {
            gEditMode = 0;
            gActiveDialog = 0;
            frmSchema->show();
        }
        userOn(frmSchema);
    }
};
