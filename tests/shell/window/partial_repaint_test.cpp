// The main window repaints only what a tick drew: a session with a running train, ticked with the
// window on the (offscreen) screen, shows exactly what a full repaint of the same state shows; and a
// tick that draws nothing repaints nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "layout/draw/diagram_canvas.h"
#include "layout/frame/render.h"
#include "layout/model/scale.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/image_view.h"
#include "shell/window/untSchema.h"

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class PartialRepaint : public ::testing::Test {
protected:
    void SetUp() override {
        program.start();
        frmSchema->Timer1->stop();
        buildLineLayoutWithLocoThree();
        QApplication::setActiveWindow(frmSchema);
        ASSERT_TRUE(processUntil([] { return QApplication::activeWindow() == frmSchema; }));
    }
    void tick() {
        clock.advance(30);
        frmSchema->Timer1Timer();
        QApplication::processEvents();
    }
    vestrel::ManualClock clock{100000};
    RunningProgram program;
};

TEST_F(PartialRepaint, AfterARunningTrainTheWindowShowsWhatAFullRepaintShows) {
    QTest::keyClick(frmSchema, Qt::Key_F11);
    ASSERT_EQ(gRunWithoutTrack, 1);
    frmBoodschap->close();
    QApplication::setActiveWindow(frmSchema);
    for (int i = 0; i < 12; ++i) tick();
    LocoRec* l = gLocsOnTrack[0];
    ASSERT_NE(l, nullptr);
    QTest::keyClick(frmSchema, Qt::Key_L);
    l->targetStep = 20;
    const float start = l->run.head.x;
    for (int i = 0; i < 150; ++i) tick();
    ASSERT_GT(l->run.head.x, start + 20);  // it moved, so the ticks drew

    const QImage shown = mainWindowOnScreen();
    expectShownAsPaintedWhole(shown, "partial_repaint_ticked");
    // Where the train stopped being drawn: the circle of heading 'H' blue (0, 0, 255) above its place,
    // the black direction dot gUnit4cm - 2 ahead of it along +x.
    const QPoint at = frmSchema->imgSchema->mapTo(frmSchema, QPoint(l->run.head.ix, l->run.head.iy));
    EXPECT_EQ(shown.pixel(at + QPoint(0, -gUnit4cmLess1)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown.pixel(at + QPoint(gUnit4cm - 2, 0)) & 0xFFFFFF, 0x000000u);
}

// Before the cycle time is known there is no speed factor and the direction dot sits in the symbol's
// middle; learning it puts the dot at the edge toward where the train travels.
TEST_F(PartialRepaint, AStandingTrainShowsItsDirectionOnceTheCycleTimeIsLearnt) {
    QTest::keyClick(frmSchema, Qt::Key_F11);
    ASSERT_EQ(gRunWithoutTrack, 1);
    frmBoodschap->close();
    ASSERT_EQ(gTickPeriod, 0u);
    for (int i = 0; i < 12; ++i) tick();
    ASSERT_EQ(gTickPeriod, 30u);
    const QImage ticked = gDiagramCanvas->image().copy();
    redrawSchema(1);
    EXPECT_TRUE(gDiagramCanvas->image() == ticked);
    // The dot, 3 by 3 pixels, gUnit4cm - 2 from the standing train's place (150, 100) toward block 1's end.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(gDiagramCanvas->Pixel(150 + gUnit4cm - 2 + dx, 100 + dy), 0x000000u) << dx << "," << dy;
}

TEST_F(PartialRepaint, ATickThatDrawsNothingRepaintsNothing) {
    for (int i = 0; i < 20; ++i) tick();  // settle whatever the start left to draw
    PaintCounter counter;
    frmSchema->installEventFilter(&counter);
    for (QWidget* w : frmSchema->findChildren<QWidget*>()) w->installEventFilter(&counter);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(counter.paints, 0);
}

}  // namespace
