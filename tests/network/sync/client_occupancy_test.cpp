// Occupied sections on the diagram with feedback shown: a section occupied by the input simulation is
// drawn maroon and, once free, drawn as a whole redraw draws it, with the input lamps that lie over it.
// First the stand-alone program, every section with a contact in turn; then two copies on 127.0.0.1 (a
// second copy of this test program as the server, this program's own window as its client): the
// section the server's simulation occupies is drawn on the client as well.
#include <gtest/gtest.h>

#include <QImage>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>

#include "layout/draw/diagram_canvas.h"
#include "layout/frame/render.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "link/buffers/feedback.h"
#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "platform/canvas.h"
#include "shell/main/main_cycle.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/model/settings.h"
#include "shell/window/untSchema.h"

namespace {

// The drawing rules' colours, 0x00BBGGRR: an occupied section's line maroon (128, 0, 0); an input's lamp
// filled yellow (255, 255, 0) while its contact is occupied, else silver (192, 192, 192) as the background.
constexpr uint32_t kMaroon = 0x000080;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kSilver = 0xC0C0C0;

// The server session's layout with block 4 besides: section 1 reports by contact 1, section 2 by contact
// 3, and the lamp of input 2 lies on section 1's line.
void addBlockUnderALamp(LayoutBuilder& layout) {
    layout.block(4, {{100, 300}, {200, 300}, {300, 300}}).inputs({1, 3}).input(2, {150, 300});
}

// Starts that session with the feedback shown on the diagram; with `standing`, locomotive 5 stands on
// section 2 of block 4.
bool startWithFeedbackShown(RunningProgram& program, bool standing = false) {
    std::vector<FileTrain> trains{{3, 150, 100, 1}};
    if (standing) trains.push_back({5, 260, 300, 4});
    if (!startServerSession(program, trains, addBlockUnderALamp)) return false;
    gSettings.chboVisuTerugmeld = 1;
    redrawSchema(1);
    return true;
}

BlockRec& block4() { return *blockNumbered(4); }

uint32_t pixel(int x, int y) { return std::as_const(*gDiagramCanvas).Pixel(x, y) & 0xFFFFFF; }

// A pixel of section s's line (1-based) of block 4, a quarter of its way along.
uint32_t sectionPixel(int s) {
    const DiagramPoint a = block4().points[s - 1], e = block4().points[s];
    return pixel(a.x + (e.x - a.x) / 4, a.y);
}

// The centre of input 2's lamp: "as drawn" when it shows the fill its contact's state gives it.
std::string lampCentre() {
    const InputRec& in = *gInputs[0];
    const uint32_t shown = pixel(in.anchor.x, in.anchor.y);
    const uint32_t expected = in.state ? kYellow : kSilver;
    return shown == expected ? "as drawn" : "lamp centre " + std::to_string(shown) + ", not " + std::to_string(expected);
}

// The diagram against the diagram drawn whole again ("Opfrissen"): "same", or how many pixels differ
// and the first of them.
std::string againstWholeRedraw() {
    const QImage shown = std::as_const(*gDiagramCanvas).image().copy();
    redrawSchema(1);
    const QImage& whole = std::as_const(*gDiagramCanvas).image();
    int differing = 0;
    std::string first;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != whole.pixel(x, y) && differing++ == 0)
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return differing == 0 ? "same" : std::to_string(differing) + " pixels differ from a whole redraw," + first;
}

// ------------------------------------------------------------------ the stand-alone program

// Each section of block 4 in turn: occupied by the simulation it is drawn maroon; freed again, the
// diagram is what a whole redraw draws, input 2's lamp over section 1 included.
TEST(OccupiedSections, AFreedSectionLeavesTheDiagramAsAWholeRedrawDrawsIt) {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    ASSERT_TRUE(startWithFeedbackShown(program));
    ASSERT_EQ(lampCentre(), "as drawn");
    const auto ticks = [&clock] {
        for (int k = 0; k < 3; ++k) {
            clock.advance(30);
            mainCycleTick();
        }
    };
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        toggleFeedbackContact(&block4(), s, nullptr);
        ticks();
        ASSERT_EQ(block4().occupiedSections, 1 << (s - 1));
        EXPECT_EQ(sectionPixel(s), kMaroon);
        EXPECT_EQ(lampCentre(), "as drawn");
        toggleFeedbackContact(&block4(), s, nullptr);
        ticks();
        ASSERT_EQ(block4().occupiedSections, 0);
        EXPECT_EQ(lampCentre(), "as drawn");
        EXPECT_EQ(againstWholeRedraw(), "same");
    }
}

// Section 1 of block 4, under input 2's lamp, and section 2, under locomotive 5, occupied; the feedback
// display switched off and on again in the settings: the diagram is what a whole redraw draws each time.
TEST(OccupiedSections, SwitchingTheFeedbackDisplayLeavesWhatLiesOverTheSectionsWhole) {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    ASSERT_TRUE(startWithFeedbackShown(program, true));
    for (int s = 1; s <= 2; ++s) toggleFeedbackContact(&block4(), s, nullptr);
    for (int k = 0; k < 3; ++k) {
        clock.advance(30);
        mainCycleTick();
    }
    ASSERT_EQ(block4().occupiedSections, 0x03);
    ASSERT_EQ(againstWholeRedraw(), "same") << "before";
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown ? "switched on" : "switched off");
        // As the settings' OK takes the changed check box.
        gSettings.chboVisuTerugmeld = static_cast<uint8_t>(shown);
        applyFeedbackVisualisation(1);
        EXPECT_EQ(againstWholeRedraw(), "same");
    }
    // The simulated contacts outlive the program: freed again for the tests after.
    for (int s = 1; s <= 2; ++s) toggleFeedbackContact(&block4(), s, nullptr);
    for (int k = 0; k < 3; ++k) {
        clock.advance(30);
        mainCycleTick();
    }
    EXPECT_EQ(block4().occupiedSections, 0);
}

// Other elements drawn over block 4's sections (an output's lamp, a signal at its end, a turnout whose
// root is its end point, an element's number): each section occupied and freed, the diagram is what a
// whole redraw draws.
TEST(OccupiedSections, AFreedSectionLeavesTheElementsOverItAsAWholeRedrawDrawsThem) {
    const struct {
        const char* name;
        std::function<void(LayoutBuilder&)> over;
    } cases[] = {
        {"an output's lamp on section 2", [](LayoutBuilder& l) { l.output(5, 'R', {245, 295}); }},
        {"a signal at the block's end",
         [](LayoutBuilder& l) {
             l.signal(7, 4, 'H', {290, 300});
             gSignals[gSignalCount - 1]->outline[2] = {300, 290};  // its mast's top
             gSignals[gSignalCount - 1]->outline[3] = {285, 288};  // its number
         }},
        {"a turnout at the block's end", [](LayoutBuilder& l) { l.turnout('l', 9, {{300, 300}, {360, 300}, {360, 270}}); }},
        {"a crossing over section 1", [](LayoutBuilder& l) { l.turnout('x', 0, {{130, 280}, {170, 320}, {130, 320}, {170, 280}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram program;
        vestrel::ManualClock clock{100000};
        ASSERT_TRUE(startServerSession(program, {{3, 150, 100, 1}}, [&c](LayoutBuilder& l) {
            l.block(4, {{100, 300}, {200, 300}, {300, 300}}).inputs({1, 3});
            c.over(l);
        }));
        gSettings.chboVisuTerugmeld = 1;
        redrawSchema(1);
        ASSERT_EQ(againstWholeRedraw(), "same") << "before";
        for (int s = 1; s <= 2; ++s) {
            SCOPED_TRACE("section " + std::to_string(s));
            for (int k = 0; k < 2; ++k) {
                toggleFeedbackContact(&block4(), s, nullptr);
                for (int t = 0; t < 3; ++t) {
                    clock.advance(30);
                    mainCycleTick();
                }
            }
            ASSERT_EQ(block4().occupiedSections, 0);
            EXPECT_EQ(againstWholeRedraw(), "same");
        }
        gSettings.chboVisuTerugmeld = 0;
    }
}

// ------------------------------------------------------------------ the server copy

// The session with block 4 and the feedback shown, without track control, whose server socket listens.
// Its lines: "toggle B S" flips the contact of block B's section S as the input simulation does, "pixel
// X Y", "lamp" (lampCentre), "redraw" (againstWholeRedraw), "tick", "quit".
int serveOccupancy(bool standing) {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startWithFeedbackShown(program, standing)) return 4;
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening()) return 5;
    return serveTestLines(clock, [] { return std::string(); }, [](const std::string& line) {
        std::istringstream in(line);
        std::string what;
        int a = 0, b = 0;
        in >> what >> a >> b;
        if (what == "toggle") {
            toggleFeedbackContact(blockNumbered(a), b, nullptr);
            sayToTest("ok");
        } else if (what == "pixel") {
            sayToTest(std::to_string(pixel(a, b)));
        } else if (what == "lamp") {
            sayToTest(lampCentre());
        } else if (what == "redraw") {
            sayToTest(againstWholeRedraw());
        }
    });
}

const bool kServerRole = testsupport::registerPeerRole("occupancy-server", [] { return serveOccupancy(false); });
// The same with locomotive 5 standing on block 4.
const bool kStandingServerRole =
    testsupport::registerPeerRole("occupancy-server-with-a-train", [] { return serveOccupancy(true); });

// The same, with section 1 of block 4 occupied by the simulation before the socket listens: a client's
// full copy brings the occupied section with it.
int serveOccupiedOccupancy() {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startWithFeedbackShown(program)) return 4;
    toggleFeedbackContact(&block4(), 1, nullptr);
    for (int k = 0; k < 3; ++k) {
        clock.advance(30);
        mainCycleTick();
    }
    if (block4().occupiedSections != 0x01) return 6;
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening()) return 5;
    return serveTestLines(clock, [] { return std::string(); }, [](const std::string& line) {
        if (line == "free") {
            toggleFeedbackContact(&block4(), 1, nullptr);
            sayToTest("ok");
        }
    });
}

const bool kOccupiedServerRole = testsupport::registerPeerRole("occupied-occupancy-server", &serveOccupiedOccupancy);

// ------------------------------------------------------------------ the client copy, in the test

class ClientOccupancy : public ::testing::Test {
protected:
    void SetUp() override { startCopies("occupancy-server"); }
    void startCopies(const char* role) {
        ASSERT_TRUE(kServerRole && kOccupiedServerRole && kStandingServerRole);
        copies.start(role);
        ASSERT_FALSE(HasFatalFailure());
        gSettings.chboVisuTerugmeld = 1;  // the client shows the feedback too
        redrawSchema(1);
    }
    void TearDown() override {
        gSettings.chboVisuTerugmeld = 0;
        copies.stop();
    }
    // Ticks both (a generous number of rounds) until the client holds block 4's mask, and three more.
    void tickUntilClientHolds(int mask) {
        for (int round = 0; round < 200 && block4().occupiedSections != mask; ++round) copies.tick();
        ASSERT_EQ(block4().occupiedSections, mask) << "the client's mask";
        for (int round = 0; round < 3; ++round) copies.tick();
    }

    TwoCopies copies;
};

// The server's simulation occupies section 1 of block 4, under input 2's lamp, and frees it: both copies
// draw it maroon while it is occupied, and both are left as a whole redraw draws them once it is free.
TEST_F(ClientOccupancy, TheClientDrawsTheSectionItsModelHolds) {
    const DiagramPoint a = block4().points[0], e = block4().points[1];
    const std::string at = std::to_string(a.x + (e.x - a.x) / 4) + " " + std::to_string(a.y);

    ASSERT_EQ(copies.ask("toggle 4 1"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0x01));
    EXPECT_EQ(copies.ask("pixel " + at), std::to_string(kMaroon)) << "on the server";
    EXPECT_EQ(sectionPixel(1), kMaroon) << "on the client";
    EXPECT_EQ(lampCentre(), "as drawn") << "on the client";

    ASSERT_EQ(copies.ask("toggle 4 1"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0));
    EXPECT_EQ(copies.ask("lamp"), "as drawn") << "on the server";
    EXPECT_EQ(copies.ask("redraw"), "same") << "on the server";
    EXPECT_EQ(lampCentre(), "as drawn") << "on the client";
    EXPECT_EQ(againstWholeRedraw(), "same") << "on the client";
}

// A client whose full copy brought section 1 of block 4 occupied draws it maroon, and once the server's
// simulation frees it, the client's diagram is what a whole redraw draws: the freed section is not left
// maroon because the copy's mask was never taken as shown.
class ClientOccupancyFromFullCopy : public ClientOccupancy {
protected:
    void SetUp() override { startCopies("occupied-occupancy-server"); }
};

TEST_F(ClientOccupancyFromFullCopy, ASectionFreedAfterTheCopyIsDrawnFree) {
    ASSERT_EQ(block4().occupiedSections, 0x01) << "the full copy's mask";
    EXPECT_EQ(sectionPixel(1), kMaroon) << "on the client";
    ASSERT_EQ(copies.ask("free"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0));
    EXPECT_NE(sectionPixel(1), kMaroon) << "on the client";
    EXPECT_EQ(againstWholeRedraw(), "same") << "on the client";
}

// Locomotive 5 stands on section 2 of block 4: the server's simulation occupies that section and frees
// it; on the client the train stays drawn over the section each time, as a whole redraw draws it.
class ClientOccupancyUnderATrain : public ClientOccupancy {
protected:
    void SetUp() override { startCopies("occupancy-server-with-a-train"); }
};

TEST_F(ClientOccupancyUnderATrain, TheTrainStaysDrawnOverTheSection) {
    ASSERT_EQ(gLocsOnTrackCount, 2);
    ASSERT_EQ(againstWholeRedraw(), "same") << "after the copy";
    ASSERT_EQ(copies.ask("toggle 4 2"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0x02));
    EXPECT_EQ(againstWholeRedraw(), "same") << "occupied";
    ASSERT_EQ(copies.ask("toggle 4 2"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0));
    EXPECT_EQ(againstWholeRedraw(), "same") << "freed";
    EXPECT_EQ(copies.ask("redraw"), "same") << "on the server";
}

// With section 2 occupied under locomotive 5, the client's feedback display switched off and on again in
// its settings: the train stays drawn over the section.
TEST_F(ClientOccupancyUnderATrain, SwitchingTheFeedbackDisplayLeavesTheTrainDrawn) {
    ASSERT_EQ(copies.ask("toggle 4 2"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0x02));
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown ? "switched on" : "switched off");
        // As the settings' OK takes the changed check box.
        gSettings.chboVisuTerugmeld = static_cast<uint8_t>(shown);
        applyFeedbackVisualisation(1);
        EXPECT_EQ(againstWholeRedraw(), "same");
    }
    ASSERT_EQ(copies.ask("toggle 4 2"), "ok");
    ASSERT_NO_FATAL_FAILURE(tickUntilClientHolds(0));
}

}  // namespace
