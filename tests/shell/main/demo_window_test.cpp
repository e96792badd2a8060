// What a user meets around a running demo: the demo window's keys, the menus, the windows a demo
// places, and the settings dialog after a demo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <string>
#include <utility>

#include "demo_player.h"
#include "shell/dialogs/untDemo.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/main/demo.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"
#include "steps/dialogs/untStappen.h"

namespace {

// The main menus a running demo leaves the user: only "Demo" and "Help".
std::string enabledMenus() {
    std::string enabled;
    for (QMenu* m : {frmSchema->mnuBestand, frmSchema->mnuBewerken, frmSchema->mnuTraject, frmSchema->mnuStuurpost,
                     frmSchema->mnuDemo, frmSchema->mnuDivers, frmSchema->mnuHelp})
        if (m->menuAction()->isEnabled()) enabled += m->objectName().toStdString() + " ";
    if (frmSchema->mnuInstelling->isEnabled()) enabled += "mnuInstelling ";
    return enabled;
}

// Demos 1 and 2 draw and make a route in the editor, demo 6 opens the settings before its session starts:
// none starts a session at once, and the menus lock all the same.
TEST(DemoWindow, OnlyDemoAndHelpStayInTheMenusOfEveryDemo) {
    for (const int demo : {1, 2, 6}) {
        SCOPED_TRACE("demo " + std::to_string(demo));
        DemoPlayer player;
        ASSERT_EQ(enabledMenus(), "mnuBestand mnuBewerken mnuTraject mnuStuurpost mnuDemo mnuDivers mnuHelp mnuInstelling ");
        runDemoStep(demo);
        ASSERT_NE(gDemoStep, 0);
        EXPECT_FALSE(sessionRunning());
        EXPECT_EQ(enabledMenus(), "mnuDemo mnuHelp ");
        EXPECT_EQ(frmSchema->mnuDemoTekenSchema->text(), "Stop demo");
        frmDemo->btnStop->click();
        EXPECT_EQ(gDemoStep, 0);
        EXPECT_EQ(enabledMenus(), "mnuBestand mnuBewerken mnuTraject mnuStuurpost mnuDemo mnuDivers mnuHelp mnuInstelling ");
    }
}

// Esc leaves the demo window where it is; closing it ends the demo as "STOP" does, so no hidden demo
// window ever keeps the menus locked.
TEST(DemoWindow, EscKeepsItAndItsCloseBoxStopsTheDemo) {
    DemoPlayer player;
    runDemoStep(4);
    ASSERT_TRUE(sessionRunning());
    const int step = gDemoStep;
    pressKey(frmDemo, Qt::Key_Escape);
    EXPECT_TRUE(frmDemo->isVisible());
    EXPECT_EQ(gDemoStep, step);

    frmDemo->close();
    EXPECT_FALSE(frmDemo->isVisible());
    EXPECT_EQ(gDemoStep, 0);
    EXPECT_FALSE(sessionRunning());
    EXPECT_EQ(enabledMenus(), "mnuBestand mnuBewerken mnuTraject mnuStuurpost mnuDemo mnuDivers mnuHelp mnuInstelling ");
}

// The main window names a demo's layout and locomotive file by their paths as this system writes them.
TEST(DemoWindow, TheMainWindowNamesTheDemoFilesByTheirPathsHere) {
    const std::pair<int, std::string> rows[] = {{2, "demo/vestreldemo2"}, {3, "demo/vestreldemo1"}};
    for (const auto& [demo, name] : rows) {
        SCOPED_TRACE("demo " + std::to_string(demo));
        DemoPlayer player;
        runDemoStep(demo);
        ASSERT_NE(gDemoStep, 0);
        EXPECT_EQ(frmSchema->windowTitle().toStdString(),
                  "Brandelwyn Modelspoorprogramma - " + name + ".vtl - " + name + ".loc");
        EXPECT_EQ(frmSchema->lblBestandsnaam->text().toStdString(), ": " + name);
        frmDemo->btnStop->click();
    }
}

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void open(const QUrl&) { ++opened; }
};

// The window that has the keyboard, once the window system has given it.
QWidget* focusIn(QWidget* window) {
    processUntil([window] { return QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); });
    return QApplication::focusWidget();
}

// A demo shows the settings with only "Help" to press; opened by the user afterwards, Enter is OK again.
TEST(DemoWindow, AfterADemoEnterInTheSettingsIsOk) {
    DemoPlayer player;
    runDemoStep(4);
    bool helpHadTheFocus = false;
    for (int i = 0; i < 100 && gDemoStep != 0; ++i) {
        if (frmInstellingen->isVisible() && !helpHadTheFocus) helpHadTheFocus = focusIn(frmInstellingen) == frmInstellingen->btnHelp;
        if (gDemoStep < 0)
            player.tick();
        else
            player.pressVerder();
    }
    ASSERT_EQ(gDemoStep, 0);
    ASSERT_TRUE(helpHadTheFocus);  // as the user saw it in the demo

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    frmSchema->mnuInstelling->trigger();
    ASSERT_TRUE(frmInstellingen->isVisible());
    QWidget* focus = focusIn(frmInstellingen);
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key_Return);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.opened, 0);
    EXPECT_FALSE(frmInstellingen->isVisible());
}

// The windows a demo places keep their title bars on the screen, also beside a main window that the user
// has pushed up past the screen's top.
TEST(DemoWindow, TheWindowsADemoPlacesKeepTheirTitleBarsOnTheScreen) {
    DemoPlayer player;
    const QRect area = frmSchema->screen()->availableGeometry();
    frmSchema->move(area.left(), area.top() - 40);
    runDemoStep(7);
    while (gDemoStep > 0 && gDemoStep <= 303) player.pressVerder();
    ASSERT_TRUE(frmStappen->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(frmDemo), static_cast<QWidget*>(frmStappen)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect frame = w->frameGeometry();
        EXPECT_GE(frame.top(), area.top());
        EXPECT_LE(frame.bottom(), area.bottom());
        EXPECT_GE(frame.left(), area.left());
        EXPECT_LE(frame.right(), area.right());
    }
    frmDemo->btnStop->click();
}

}  // namespace

#include "demo_window_test.moc"
