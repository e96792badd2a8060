// The program entry: the whole start as the user sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "shell/config_fixture.h"
#include "layout/model/layout_model.h"
#include "network/model/net_state.h"
#include "shell/main/program_entry.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/dialogs/untInfo.h"
#include "shell/window/untSchema.h"
#include "shell/shell_test_support.h"

namespace {

TEST(ProgramEntry, StartsAnswersTheStartDialogAndEndsWhenTheMainWindowCloses) {
    testsupport::ScratchDir dir;
    resetShellState();
    CfgFixture f;
    f.layout = "Station.vtl";
    f.loco = "Station.loc";
    testsupport::writeBytes(dir.file("vestrel.cfg"), f.bytes());

    std::string title, scale, zoom, lookIn, cancel;
    bool formsInOrder = false;
    // Every modal dialog is answered with Esc; formsInOrder is overwritten at each one, so the
    // last modal decides whether it was the start dialog, shown once the main window and the
    // message form already existed.
    whenModal([&](QWidget* modal) {
        formsInOrder = modal == frmInfo && frmSchema && frmBoodschap;
        pressKey(modal, Qt::Key_Escape);
    });
    // WinMain runs its own event loop and returns only when the main window closes, so this 5 ms
    // timer is how the test reads the window from inside that loop.
    auto* watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
        // Each tick returns until the start dialog has been answered (its OK button shown but the
        // dialog hidden) and the main window is visible.
        if (!frmInfo || frmInfo->isVisible() || frmInfo->btnOK->isHidden() || !frmSchema->isVisible()) return;
        watch->stop();
        // deleteLater, not delete, because the timer is still delivering this timeout.
        watch->deleteLater();
        title = frmSchema->windowTitle().toStdString();
        scale = frmSchema->lblSchaalwaarde->text().toStdString();
        zoom = frmSchema->lblZoomwaarde->text().toStdString();
        // Qt's own file dialog, as the print to a PDF file shows it.
        QFileDialog chooser(frmSchema);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // The children are found by object name; if they are absent the strings stay empty and the
        // expectations below fail.
        if (auto* label = chooser.findChild<QLabel*>("lookInLabel")) lookIn = label->text().toStdString();
        if (auto* box = chooser.findChild<QDialogButtonBox*>("buttonBox"))
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text().toStdString();
        // Closing the main window is what lets WinMain return.
        frmSchema->close();
    });
    watch->start();

    // argv needs writable strings and a null end; argc counts only the program name.
    char name[] = "VestrelWin";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(WinMain(1, argv), 0);

    EXPECT_TRUE(formsInOrder);
    EXPECT_EQ(title, "Brandelwyn Modelspoorprogramma - Station.vtl - Station.loc");
    EXPECT_FALSE(scale.empty());  // the read-outs of the layout loaded before the other forms existed
    EXPECT_FALSE(zoom.empty());
    EXPECT_EQ(gNetMode, 0);
    EXPECT_EQ(lookIn, "Zoeken in:");
    EXPECT_EQ(cancel, "Annuleren");
    EXPECT_EQ(frmSchema, nullptr);  // every form is gone again
    EXPECT_EQ(frmInfo, nullptr);
    EXPECT_EQ(gCanvasSize.width, 800);
}

// The built program itself: it starts, writes its configuration and waits in the start dialog.
TEST(ProgramEntry, TheProgramStartsInItsWorkingFolder) {
    // The built program is looked for one folder above the test binary; the test is skipped when
    // it is not there.
    const QString program = QCoreApplication::applicationDirPath() + "/../VestrelWin";
    if (!QFile::exists(program)) GTEST_SKIP() << "VestrelWin is not built";
    testsupport::ScratchDir dir;
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(dir.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child process run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());
    // Waiting ends once the configuration exists or the process has exited; the two checks below
    // tell which.
    const bool configWritten =
        processUntil([&] { return std::filesystem::exists(dir.file("vestrel.cfg")) || process.state() == QProcess::NotRunning; });
    EXPECT_TRUE(configWritten);
    EXPECT_TRUE(std::filesystem::exists(dir.file("vestrel.cfg")));
    EXPECT_EQ(process.state(), QProcess::Running);  // waiting for the start-mode choice
    // The program stays in its start dialog, so it has to be killed.
    process.kill();
    process.waitForFinished();
}

}  // namespace
