// Two copies of the program on 127.0.0.1: this test program as the client, a second copy of it as the
// server. A table of dialog and control-post actions, each done on the server or on the client; after
// each, the client's locomotives, decoders and control-post rows equal the server's field by field, and
// the client's open locomotive panel shows what the server's tables hold. One server and one connection
// serve the whole table. A second table keeps the post's dialogs open on both copies and compares each
// with the same dialog opened afresh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layout/draw/diagram_canvas.h"
#include "layout/frame/render.h"
#include "layout/layout_builder.h"
#include "layout/model/scale.h"
#include "link/buffers/link_buffers.h"
#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "operation/control/control_post.h"
#include "operation/control/loco_operation.h"
#include "operation/dialogs/untCurve.h"
#include "operation/dialogs/untFunctieDec.h"
#include "operation/dialogs/untLok.h"
#include "operation/dialogs/untTraject.h"
#include "operation/dialogs/untTrein.h"
#include "operation/dialogs/untWagons.h"
#include "operation/engine/contact_evaluation.h"
#include "operation/model/route_editor_state.h"
#include "operation/model/route_file.h"
#include "operation/model/speed_curve.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "platform/canvas.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"

namespace {

constexpr int kDecoderAddress = 80;

using State = std::map<std::string, std::string>;

std::string join(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += p + ",";
    return s;
}
std::string num(int v) { return std::to_string(v); }

// What both copies hold: every locomotive by slot, the order on the track, every control-post row and
// every function decoder. The same text on both sides is the same state.
State modelState() {
    State s;
    for (const LocoRec* l : gLocs)
        s["loco" + num(l->slot)] =
            join({num(l->number), num(l->run.functionBits1), num(l->run.functionBits2), num(l->run.functionBits3),
                  num(l->run.runFlagsA & 0xE0), num(l->run.runFlagsA & 0x10), num(l->running), num(l->mode),
                  std::string(1, l->direction), num(l->flags & (kLocoAutoCorrection | kLocoForce)), num(l->run.maxSpeed),
                  num(l->stepDelay)});
    std::string track;
    for (const LocoRec* l : gLocsOnTrack) track += num(l->number) + " ";
    s["on track"] = track;
    for (int row = 0; row < kControlPosts; ++row)
        s["row" + num(row)] = join({frmSchema->btnLok[row]->text().toStdString(), frmSchema->btnMode[row]->text().toStdString(),
                                    frmSchema->btnRich[row]->text().toStdString(),
                                    frmSchema->lblSnelheid[row]->text().toStdString(),
                                    frmSchema->lblPauze[row]->text().toStdString()});
    for (const FunctionDecoderRec* d : gFunctionDecoders)
        s["decoder" + num(d->slot)] = join({num(d->address), num(d->loco ? d->loco->number : 0)});
    return s;
}

std::string stateLine(const State& s) {
    std::string line;
    for (const auto& [k, v] : s) line += k + "=" + v + ";";
    return line;
}

State parseState(const std::string& line) {
    State s;
    std::istringstream in(line);
    std::string item;
    while (std::getline(in, item, ';')) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos) s[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return s;
}

LocoRec* loco(int number) { return findLocoByNumber(number); }

// The locomotive the post's locomotive panel drives ("panel N" changes it), and the panel opened on it
// as the post opens it.
int panelLoco = 5;
void openLocoPanel() {
    gCurLoc = loco(panelLoco);
    gEditMode = kPostVehicleDialog;
    frmLok->show();
}

// The actions of the table, on whichever copy runs them, as their dialogs and the control post do:
//   fn N f on      locomotive N's function f (the panel's function buttons)
//   wait N w       the wait left of N's block becomes w and is shown (as the contact evaluation does)
//   pause N d      digit d typed into the locomotive panel's start pause of N
//   timed N        N's start pause begins (N standing with F1 on)
//   accel N a      the locomotive panel's acceleration bar of N set to a (1..10)
//   renumber N M   the train dialog renumbers N to M
//   curve N v      the speed-curve dialog of N closes with every step at v km/h
//   couple A N     the decoder dialog couples decoder A to locomotive N (0 none)
//   add A          the decoder dialog adds decoder A ("Toevoegen"; the server's only)
//   post N k       control-post key k ('l', 'm', 'r'; '&' and '(' are the keys 38 and 40, a speed step up
//                  and down) in N's row
//   asc N, force N the panel's "ASC" and "Force"
//   max N v        the train dialog's "Max" of N set to v km/h, then the dialog closes
//   describe K t   the wagon table's description of wagon K (its slot) typed as t and taken
//   line L w       the route grid's wait of route line L typed as w and sent
//   speed N s      N's target step brought to s (the panel's speed bar)
//   panel N        the locomotive panel closed and opened again on N
void act(const std::string& line) {
    std::istringstream in(line);
    std::string what;
    int n = 0, v = 0, w = 0;
    in >> what >> n;
    if (what == "fn") {
        in >> v >> w;
        setLocoFunction(loco(n), v, w);
    } else if (what == "wait") {
        in >> v;
        LocoRec* l = loco(n);
        l->run.head.block->remainingWait = v;
        showLocoWaitTime(gLocsOnTrack.indexOf(l));
    } else if (what == "pause") {
        in >> v;
        LocoRec* shown = gCurLoc;
        gCurLoc = loco(n);
        frmLok->edtStartpauzetijd->setText(QString::number(v));
        frmLok->edtStartpauzetijdChange();
        gCurLoc = shown;
    } else if (what == "timed") {
        startTimedStop(loco(n));
    } else if (what == "accel") {
        in >> v;
        LocoRec* shown = gCurLoc;
        gCurLoc = loco(n);
        frmLok->tbarVersnelling->setValue(10 - v);
        frmLok->tbarVersnellingChange();
        gCurLoc = shown;
    } else if (what == "renumber") {
        in >> v;
        gCurTrain = loco(n);
        frmTrein->edtLocNummer->setText(QString::number(v));
        frmTrein->btnLocWijzigenClick();
    } else if (what == "curve") {
        in >> v;
        LocoRec* l = loco(n);
        openSpeedCurveDialog(l, 0, 0);
        for (int j = 1; j < kSpeedTableSize; ++j) l->speedTable[j] = static_cast<uint8_t>(v);
        normaliseSpeedCurve(l);
        gChangeFlags |= 0x08;  // the curve was edited
        frmCurve->btnOKClick();
    } else if (what == "couple") {
        in >> v;
        for (FunctionDecoderRec* d : gFunctionDecoders)
            if (d->address == n) gCurFunctionDecoder = d;
        const bool open = frmFunctieDec->isVisible();
        frmFunctieDec->show();
        frmFunctieDec->FormActivate();
        frmFunctieDec->cboLoc->setCurrentIndex(v ? loco(v)->slot + 1 : 0);
        frmFunctieDec->cboLocChange();
        if (!open) frmFunctieDec->close();
    } else if (what == "add") {
        const bool open = frmFunctieDec->isVisible();
        frmFunctieDec->show();
        frmFunctieDec->edtFdecNummer->setText(QString::number(n));
        frmFunctieDec->btnFdecToevoegenClick();
        if (!open) frmFunctieDec->close();
    } else if (what == "post") {
        char key = 0;
        in >> key;
        gPendingKey = static_cast<uint8_t>(key);
        controlPostCommand(0, gLocsOnTrack.indexOf(loco(n)));
        gPendingKey = 0;
    } else if (what == "max") {
        in >> v;
        gCurTrain = loco(n);
        frmTrein->show();
        frmTrein->edtMaxSnelh->setText(QString::number(v));
        frmTrein->edtMaxSnelhExit();
        frmTrein->close();
    } else if (what == "describe") {
        std::string text;
        in >> text;
        WagonRec* w = gWagons[n];
        const int row = static_cast<int>(std::find(gWagonList.begin(), gWagonList.end(), w) - gWagonList.begin());
        // The cell keeps what the table's editor writes back.
        frmWagons->strgrdWagons->item(row, 4)->setText(frmWagons->strgrdWagonsSetEditText(row, 4, QString::fromStdString(text)));
        commitWagonEdits(w);
    } else if (what == "line") {
        in >> v;
        frmTraject->strgrdTrajectSetEditText(2, n - gCurRoute->firstLine + 1, QString::number(v));
        frmTraject->sendRouteLine(n);
    } else if (what == "speed") {
        in >> v;
        setLocoSpeedStep(loco(n), v);
    } else if (what == "panel") {
        frmLok->close();
        panelLoco = n;
        openLocoPanel();
    } else if (what == "asc") {
        toggleLocoAsc(loco(n));
    } else if (what == "force") {
        toggleLocoForce(loco(n));
    } else {
        ADD_FAILURE() << "no action " << line;
    }
}

// ------------------------------------------------------------------ what the open dialogs show

// The locomotive panel driving panelLoco, the wagon table ("Wagon" -> "Beheer"), the route view of 3's
// route and the function-decoder dialog on the first decoder, each opened as its menu or button opens it.
struct OpenDialog {
    QWidget* form;
    std::function<void()> open;
};

std::vector<OpenDialog> postDialogs() {
    return {
        {frmLok, openLocoPanel},
        {frmWagons,
         [] {
             gEditMode = 5;
             frmWagons->show();
         }},
        {frmTraject,
         [] {
             gRouteDialogLoco = loco(3);
             gEditMode = 17;
             frmTraject->show();
         }},
        {frmFunctieDec,
         [] {
             gCurFunctionDecoder = gFunctionDecoders[0];
             frmFunctieDec->show();
         }},
    };
}

void openPostDialogs() {
    for (const OpenDialog& d : postDialogs()) {
        d.open();
        if (!processUntil([&d] { return d.form->isVisible(); })) ADD_FAILURE() << "not open: " << d.form->objectName().toStdString();
    }
}

// What a dialog shows: the text, check, value or cells of each of its named controls that is shown, and
// whether it is enabled.
State dialogShows(const QWidget* form) {
    State shown;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        const std::string name = w->objectName().toStdString();
        if (name.empty() || name.rfind("qt_", 0) == 0 || !w->isVisibleTo(form)) continue;
        std::string v;
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            v = e->text().toStdString();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            v = c->currentText().toStdString();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            v = b->text().toStdString() + (b->isChecked() ? " (checked)" : "");
        } else if (const auto* s = qobject_cast<const QAbstractSlider*>(w)) {
            v = num(s->value());
        } else if (const auto* t = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < t->rowCount(); ++r)
                for (int k = 0; k < t->columnCount(); ++k) v += (t->item(r, k) ? t->item(r, k)->text().toStdString() : "") + "/";
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            v = l->text().toStdString() + (l->frameShadow() == QFrame::Sunken ? " (lowered)" : "");
        } else {
            continue;
        }
        shown[name] = v + (w->isEnabled() ? "" : " (disabled)");
    }
    return shown;
}

// The open dialog against the same dialog closed and opened afresh: what differs, empty when nothing.
std::string freshDifferences(const OpenDialog& d) {
    const std::string form = d.form->objectName().toStdString();
    if (!d.form->isVisible()) return form + " is not open; ";
    const State open = dialogShows(d.form);
    d.form->close();
    processUntil([&d] { return !d.form->isVisible(); });
    d.open();
    processUntil([&d] { return d.form->isVisible(); });
    const State fresh = dialogShows(d.form);
    std::string differences;
    for (const auto& [k, v] : fresh) {
        const auto at = open.find(k);
        const std::string was = at == open.end() ? "(none)" : at->second;
        if (was != v) differences += form + "." + k + " shows '" + was + "', afresh '" + v + "'; ";
    }
    for (const auto& [k, v] : open)
        if (!fresh.count(k)) differences += form + "." + k + " shows '" + v + "', afresh nothing; ";
    return differences;
}

// Each open dialog of the post against the same dialog opened afresh, and the diagram against its whole
// redraw: "same", or what differs.
std::string freshDifferences() {
    std::string differences;
    for (const OpenDialog& d : postDialogs()) differences += freshDifferences(d);
    // The diagram, with its trains, against the diagram drawn whole again ("Opfrissen").
    const QImage shown = std::as_const(*gDiagramCanvas).image().copy();
    redrawSchema(1);
    if (std::as_const(*gDiagramCanvas).image() != shown) differences += "the diagram differs from its whole redraw; ";
    return differences.empty() ? "same" : differences;
}

// The trains as drawn on the diagram around blocks 1 to 3, as one number.
std::string trainPicture() {
    const QImage& image = std::as_const(*gDiagramCanvas).image();
    unsigned long long h = 1469598103934665603ull;
    for (int y = 80; y < 220 && y < image.height(); ++y)
        for (int x = 80; x < 620 && x < image.width(); ++x) h = (h ^ image.pixel(x, y)) * 1099511628211ull;
    return std::to_string(h);
}

// The model state, with what the dialog table changes besides: both step delays, the decoders'
// protocols, the wagons' descriptions, the route lines' waits, and the trains' picture and drawn places.
State dialogState() {
    State s = modelState();
    for (const LocoRec* l : gLocs) {
        s["delays" + num(l->number)] = join({num(l->stepDelay), num(l->effectiveStepDelay)});
        s["step" + num(l->number)] = num(l->currentStep);
    }
    for (const FunctionDecoderRec* d : gFunctionDecoders) s["protocol" + num(d->address)] = num(d->protocol);
    for (const WagonRec* w : gWagons) s["wagon" + num(w->slot)] = w->description;
    for (const RouteLineRec* l : gRouteLines) s["line" + num(gRouteLines.indexOf(l))] = num(l->wait);
    s["picture"] = trainPicture();
    // Where each train's symbol and wagons were last drawn: what the next erasing draws over.
    for (const LocoRec* l : gLocsOnTrack) {
        std::string p = num(l->run.head.ix) + " " + num(l->run.head.iy) + ":";
        for (const WagonRec* w = l->frontChain; w; w = w->next)
            p += join({num(w->front.ix), num(w->front.iy), num(w->rear.ix), num(w->rear.iy)}) + "/";
        s["drawn" + num(l->number)] = p;
    }
    return s;
}

// ------------------------------------------------------------------ the server copy

// The trains in a session without track control whose server socket listens, with a function decoder
// at address 80. Its lines: "do <action>", "tick" (one main-cycle tick), "state" (the given state),
// "open" (the dialogs of the post), "dialogs" (freshDifferences), "quit" (serveTestLines).
int serveOn(const std::vector<FileTrain>& trains, const std::function<void()>& prepare, State (*state)()) {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startServerSession(program, trains)) return 4;
    frmFunctieDec->addDecoder(kDecoderAddress, false);
    prepare();
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening()) return 5;

    return serveTestLines(clock, [] { return std::string(); }, [state](const std::string& line) {
        if (line.rfind("do ", 0) == 0) {
            act(line.substr(3));
            sayToTest("ok");
        } else if (line == "state") {
            sayToTest(stateLine(state()));
        } else if (line == "open") {
            openPostDialogs();
            sayToTest("ok");
        } else if (line == "dialogs") {
            sayToTest(freshDifferences());
        }
    });
}

// Locomotives 3 (block 1) and 5 (block 3) in "Manueel".
int serveActions() { return serveOn({{3, 150, 100, 1}, {5, 200, 200, 3}}, [] {}, modelState); }

// Locomotive 3 (block 1, Motorola 14 steps) with two wagons and a route of one line (block 1 to block 2,
// wait 10 s), and locomotive 5 (block 3, DCC 28 steps).
int serveDialogs() {
    return serveOn({{3, 280, 100, 1, 1, 2}, {5, 200, 200, 3, 4}},
                   [] {
                       auto line = std::make_unique<RouteLineRec>();
                       line->connection = 0;
                       line->wait = 10;
                       gRouteLines.append(std::move(line));
                       auto route = std::make_unique<RouteRec>();
                       route->endLine = 1;
                       loco(3)->route = gRoutes.append(std::move(route));
                   },
                   dialogState);
}

const bool kServerRole = testsupport::registerPeerRole("action-server", &serveActions);
const bool kDialogServerRole = testsupport::registerPeerRole("dialog-server", &serveDialogs);

// ------------------------------------------------------------------ the client copy, in the test

const char* const kModeWords[] = {"Rangeer", "Manueel", "Auto", "Traject"};

// The client's locomotive panel, driving locomotive `number`, against the server's record of it (the
// fields of modelState): its buttons name the running state, the mode and the direction, and its ASC,
// Force and function panels are lowered exactly when those are on.
void expectPanelShows(const State& server, int number) {
    std::string record;
    for (const auto& [k, v] : server)
        if (k.rfind("loco", 0) == 0 && v.rfind(num(number) + ",", 0) == 0) record = v;
    ASSERT_FALSE(record.empty()) << "locomotive " << number << " on the server";
    std::vector<std::string> f;
    std::istringstream in(record);
    for (std::string x; std::getline(in, x, ',');) f.push_back(x);
    const int bits1 = std::stoi(f[1]), running = std::stoi(f[6]), mode = std::stoi(f[7]), flags = std::stoi(f[9]);
    ASSERT_TRUE(frmLok->isVisible());
    EXPECT_EQ(frmLok->btnLok0->text().toStdString(), running ? "Aan" : "Uit");
    EXPECT_EQ(frmLok->btnMode0->text().toStdString(), kModeWords[mode]);
    EXPECT_EQ(frmLok->btnRich0->text().toStdString(), f[8] == "v" ? "voorwaarts" : "achterwaarts");
    const auto lowered = [](const QLabel* p) { return p->frameShadow() == QFrame::Sunken; };
    EXPECT_EQ(lowered(frmLok->pnlSnelhcorrauto), (flags & kLocoAutoCorrection) != 0);
    EXPECT_EQ(lowered(frmLok->pnlForceRijden), (flags & kLocoForce) != 0);
    // F0 is bit 4 of the first function byte, F1..F4 its bits 0..3.
    EXPECT_EQ(lowered(frmLok->pnlF[0]), (bits1 & 0x10) != 0);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(lowered(frmLok->pnlF[n]), (bits1 & (1 << (n - 1))) != 0) << "F" << n;
}

LocoRec& onClient(int number) {
    LocoRec* l = loco(number);
    if (!l) throw std::runtime_error("no locomotive " + std::to_string(number) + " on the client");
    return *l;
}

struct Row {
    const char* action;  // "S ..." on the server, "C ..." on the client
    std::function<void(const State& server)> check;  // on the client, with the server's state
};

class ClientMirror : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kServerRole && kDialogServerRole);
        panelLoco = 5;
        copies.start(role);
    }
    void TearDown() override {
        for (const OpenDialog& d : postDialogs())
            if (d.form && d.form->isVisible()) d.form->close();
        copies.stop();
    }

    // Ticks both until the client's state is the server's (a generous number of rounds); the server's.
    State settle() {
        State serverState, clientState;
        for (int round = 0; round < 40; ++round) {
            copies.tick();
            serverState = parseState(copies.ask("state"));
            clientState = state();
            if (round >= 3 && clientState == serverState) return serverState;
        }
        for (const auto& [k, v] : serverState) {
            const auto at = clientState.find(k);
            EXPECT_EQ(at == clientState.end() ? "(none)" : at->second, v) << k << " on the client";
        }
        for (const auto& [k, v] : clientState) {
            if (!serverState.count(k)) ADD_FAILURE() << k << " only on the client: " << v;
        }
        return serverState;
    }
    // Ticks both (a generous number of rounds) until locomotive `number` stands on both copies.
    void tickUntilStanding(int number) {
        for (int round = 0; round < 400; ++round) {
            if (onClient(number).currentStep == 0 && parseState(copies.ask("state"))["step" + num(number)] == "0") return;
            copies.tick();
        }
        FAIL() << "locomotive " << number << " does not come to a stand";
    }
    // Ticks both (a generous number of rounds) until the head of locomotive `number` stands in block
    // `block` on the client.
    void tickUntilHeadIn(int number, int block) {
        for (int round = 0; round < 1000 && onClient(number).run.head.block != blockNumbered(block); ++round)
            copies.tick();
        ASSERT_EQ(onClient(number).run.head.block, blockNumbered(block)) << "locomotive " << number;
    }
    void openPanel(int number) {
        panelLoco = number;
        openLocoPanel();
        ASSERT_TRUE(processUntil([] { return frmLok->isVisible(); }));
    }

    // Each row's action on its copy, then both copies settled and the row's check; with dialogs, every
    // open dialog on both copies then shows what the same dialog shows opened afresh. An empty action
    // only lets the copies tick.
    void play(const std::vector<Row>& rows, bool dialogs) {
        for (const Row& row : rows) {
            const std::string action = row.action;
            SCOPED_TRACE(action.empty() ? "no action" : action);
            if (!action.empty() && action[0] == 'S') {
                ASSERT_EQ(copies.ask("do " + action.substr(2)), "ok");
            } else if (!action.empty()) {
                act(action.substr(2));
            }
            const State server = settle();
            row.check(server);
            if (dialogs) {
                EXPECT_EQ(freshDifferences(), "same") << "on the client";
                EXPECT_EQ(copies.ask("dialogs"), "same") << "on the server";
            }
            if (HasFatalFailure()) return;
        }
    }

    TwoCopies copies;
    const char* role = "action-server";
    State (*state)() = modelState;
};

const FunctionDecoderRec& clientDecoder() { return *gFunctionDecoders[0]; }

TEST_F(ClientMirror, EachActionLeavesTheClientAsTheServer) {
    // The locomotive panel stays open on the client throughout: on 5, near the end on 7.
    openPanel(5);
    const std::vector<Row> rows = {
        // Empty rows are blank on both sides.
        {"", [](const State& s) { EXPECT_EQ(s.at("row5"), ",,,,,"); }},
        // Functions: F0 is bit 4 of the first byte, F1 bit 0, F5 bit 0 of the second.
        {"S fn 5 1 1", [](const State&) { EXPECT_EQ(onClient(5).run.functionBits1, 0x01); }},
        {"S fn 5 0 1", [](const State&) { EXPECT_EQ(onClient(5).run.functionBits1, 0x11); }},
        {"S fn 5 5 1", [](const State&) { EXPECT_EQ(onClient(5).run.functionBits2, 0x01); }},
        {"C fn 5 3 1", [](const State&) { EXPECT_EQ(onClient(5).run.functionBits1, 0x15); }},
        {"S fn 5 0 0", [](const State&) { EXPECT_EQ(onClient(5).run.functionBits1, 0x05); }},
        // The wait left of a train's block, shown in its row.
        {"S wait 3 42", [](const State&) { EXPECT_EQ(frmSchema->lblPauze[0]->text(), "42"); }},
        // Start pause: seconds in bits 5..7 of run flags A; the pause itself (0x10) starts with bit 3.
        {"S pause 5 5", [](const State&) { EXPECT_EQ(onClient(5).run.runFlagsA & 0xE0, 5 << 5); }},
        // Maximum speed 200 from the curve: step delay (12 - 7) x 200 x 10 / 28 = 357.
        {"S curve 5 104",
         [](const State&) {
             EXPECT_EQ(onClient(5).run.maxSpeed, 200);
             EXPECT_EQ(onClient(5).stepDelay, 357);
         }},
        // Acceleration 3 at that maximum: step delay (12 - 3) x 200 x 10 / 28 = 642.
        {"S accel 5 3",
         [](const State&) {
             EXPECT_EQ(onClient(5).acceleration, 3);
             EXPECT_EQ(onClient(5).stepDelay, 642);
         }},
        // Decoder coupling, both ways: the dialog names the locomotive by its slot + 1.
        {"S couple 80 5", [](const State&) { EXPECT_EQ(clientDecoder().loco, loco(5)); }},
        {"S couple 80 0", [](const State&) { EXPECT_EQ(clientDecoder().loco, nullptr); }},
        {"C couple 80 3", [](const State& s) { EXPECT_EQ(s.at("decoder0"), "80,3,"); }},
        {"C couple 80 0", [](const State& s) { EXPECT_EQ(s.at("decoder0"), "80,0,"); }},
        // The panel on the client after running, mode, direction, ASC and force.
        {"S post 5 l", [](const State& s) { expectPanelShows(s, 5); }},
        {"S post 5 m", [](const State& s) { expectPanelShows(s, 5); }},
        {"S post 5 l", [](const State& s) { expectPanelShows(s, 5); }},
        {"S post 5 r", [](const State& s) { expectPanelShows(s, 5); }},
        {"S asc 5", [](const State& s) { expectPanelShows(s, 5); }},
        {"S force 5", [](const State& s) { expectPanelShows(s, 5); }},
        {"S force 5", [](const State& s) { expectPanelShows(s, 5); }},
        {"C post 5 r", [](const State& s) { expectPanelShows(s, 5); }},
        // Renumbering across the sort order: 3 becomes 7 and goes behind 5, in gLocs and on the track.
        {"S renumber 3 7",
         [](const State& s) {
             EXPECT_EQ(s.at("on track"), "5 7 ");
             EXPECT_EQ(onClient(7).slot, 1);
             EXPECT_EQ(frmSchema->btnLok[0]->text(), "5");
         }},
        // Later records name the new slots, both ways.
        {"S post 5 l", [](const State& s) { EXPECT_EQ(s.at("row0").substr(0, 2), "5,"); }},
        {"C post 5 l", [](const State&) { EXPECT_EQ(onClient(5).running, 0); }},
        {"C post 7 l", [](const State&) { EXPECT_EQ(onClient(7).running, 1); }},
        {"S fn 7 2 1", [](const State&) { EXPECT_EQ(onClient(7).run.functionBits1, 0x02); }},
        {"C couple 80 7", [](const State& s) { EXPECT_EQ(s.at("decoder0"), "80,7,"); }},
        // The server runs 7 from block 1 into block 2: the client's panel on it names the block its head
        // stands in as soon as the position records bring it there, as the panel opened afresh does.
        {"C panel 7", [](const State&) { EXPECT_EQ(frmLok->edtBlokNr->text().toStdString(), "1"); }},
        {"S post 7 m", [](const State&) { EXPECT_EQ(onClient(7).mode, kModeAuto); }},
        {"S post 7 m", [](const State&) { EXPECT_EQ(onClient(7).mode, kModeShunting); }},
        {"S force 7", [](const State& s) { expectPanelShows(s, 7); }},
        {"S speed 7 10",
         [this](const State&) {
             ASSERT_NO_FATAL_FAILURE(tickUntilHeadIn(7, 2));
             EXPECT_EQ(frmLok->edtBlokNr->text().toStdString(), "2");
             EXPECT_EQ(freshDifferences({frmLok, openLocoPanel}), "");
         }},
        // Last, as it holds locomotive 5 for its five seconds: F1 is on, so the pause begins.
        {"S timed 5",
         [](const State&) {
             EXPECT_EQ(onClient(5).run.runFlagsA & 0xF0, (5 << 5) | 0x10);
             EXPECT_EQ(onClient(5).currentStep, 1);
         }},
    };
    play(rows, false);
}

// The same two copies, with the post's dialogs open on both: the locomotive panel, the wagon table, the
// route view and the function-decoder dialog. After each action on one copy, every open dialog on both
// copies shows what it shows when opened afresh, and both copies hold the same state.
class ClientMirrorDialogs : public ClientMirror {
protected:
    ClientMirrorDialogs() {
        role = "dialog-server";
        state = dialogState;
    }
};

TEST_F(ClientMirrorDialogs, EveryOpenDialogShowsWhatAFreshOneShows) {
    openPostDialogs();
    ASSERT_EQ(copies.ask("open"), "ok");
    // Step delays of locomotive 5 (28 steps): (12 - acceleration) x maximum speed x 10 / 28.
    const auto delays = [](int acceleration, int maxSpeed) {
        const std::string d = num((12 - acceleration) * maxSpeed * 10 / 28);
        return join({d, d});
    };
    const std::vector<Row> rows = {
        {"", [](const State&) {}},
        // The start pause in bits 5..7 of run flags A, typed into the panel.
        {"S pause 5 3", [](const State&) { EXPECT_EQ(frmLok->edtStartpauzetijd->text(), "3"); }},
        {"C pause 5 6", [](const State&) { EXPECT_EQ(onClient(5).run.runFlagsA & 0xE0, 6 << 5); }},
        // The acceleration bar, and both step delays that follow it.
        {"C accel 5 4", [&](const State& s) { EXPECT_EQ(s.at("delays5"), delays(4, onClient(5).run.maxSpeed)); }},
        {"S accel 5 2", [&](const State& s) { EXPECT_EQ(s.at("delays5"), delays(2, onClient(5).run.maxSpeed)); }},
        // "Max" in the train dialog (the locomotive data block): both step delays follow.
        {"C max 5 160", [&](const State& s) { EXPECT_EQ(s.at("delays5"), delays(2, 160)); }},
        {"S max 5 150", [&](const State& s) { EXPECT_EQ(s.at("delays5"), delays(2, 150)); }},
        // A wagon's description in the wagon table.
        {"S describe 0 Kolenwagen", [](const State& s) { EXPECT_EQ(s.at("wagon0"), "Kolenwagen"); }},
        {"C describe 1 Ketelwagen", [](const State& s) { EXPECT_EQ(s.at("wagon1"), "Ketelwagen"); }},
        // A route line's wait in the route grid.
        {"C line 0 45", [](const State& s) { EXPECT_EQ(s.at("line0"), "45"); }},
        {"S line 0 50", [](const State& s) { EXPECT_EQ(s.at("line0"), "50"); }},
        // Coupling decoder 80: its protocol follows the locomotive's decoder, Motorola (0) for 3, DCC
        // (1) for 5, on both copies.
        {"C couple 80 3", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "0"); }},
        {"C couple 80 5", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "1"); }},
        {"S couple 80 3", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "0"); }},
        // Reversing a train with wagons, twice: both copies draw it alike. A Motorola locomotive is
        // told its new direction during 10 ticks, and cannot be reversed again before.
        {"C post 3 r", [](const State&) { EXPECT_EQ(onClient(3).direction, 'a'); }},
        {"", [](const State&) {}},
        {"", [](const State&) {}},
        {"C post 3 r", [](const State&) { EXPECT_EQ(onClient(3).direction, 'v'); }},
        {"", [](const State&) {}},
        // A train that has run: starting and stopping it reserves and frees its way, and each block
        // whose state changes is drawn anew under the standing train on both copies. Then reversed
        // twice, as before.
        {"C post 3 l", [](const State&) { EXPECT_EQ(onClient(3).running, 1); }},
        {"C post 3 &", [](const State&) { EXPECT_EQ(onClient(3).targetStep, 1); }},
        {"C post 3 (",
         [this](const State&) {
             EXPECT_EQ(onClient(3).targetStep, 0);
             tickUntilStanding(3);
         }},
        {"C post 3 r", [](const State&) { EXPECT_EQ(onClient(3).direction, 'a'); }},
        {"", [](const State&) {}},
        {"", [](const State&) {}},
        {"C post 3 r", [](const State&) { EXPECT_EQ(onClient(3).direction, 'v'); }},
        // The route view follows its locomotive's mode from the other copy, into "Traject" and out.
        {"S post 3 m", [](const State&) { EXPECT_EQ(onClient(3).mode, kModeAuto); }},
        {"S post 3 m", [](const State&) { EXPECT_EQ(onClient(3).mode, kModeRoute); }},
        {"S post 3 m", [](const State&) { EXPECT_EQ(onClient(3).mode, kModeShunting); }},
        {"S post 3 m", [](const State&) { EXPECT_EQ(onClient(3).mode, kModeManual); }},
    };
    play(rows, true);
}

// The function-decoder dialog open on one copy only: what showing a decoder works out there (the
// coupling to the locomotive of the decoder's own address, and the protocol of the coupled locomotive's
// decoder: "MM" for Motorola locomotive 3, "DCC" for 5) reaches the other copy, which has no dialog to
// work it out itself.
TEST_F(ClientMirrorDialogs, TheDecoderDialogOnOneCopyOnlySendsWhatItWorksOut) {
    gCurFunctionDecoder = gFunctionDecoders[0];
    frmFunctieDec->show();
    ASSERT_TRUE(processUntil([] { return frmFunctieDec->isVisible(); }));
    const std::vector<Row> clientDialog = {
        {"C couple 80 3",
         [](const State& s) {
             EXPECT_EQ(s.at("decoder0"), "80,3,");
             EXPECT_EQ(s.at("protocol80"), "0");
         }},
        {"C couple 80 5", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "1"); }},
        {"C couple 80 3", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "0"); }},
    };
    play(clientDialog, false);
    frmFunctieDec->close();
    ASSERT_TRUE(processUntil([] { return !frmFunctieDec->isVisible(); }));
    // The server's dialog is open only for its action.
    const std::vector<Row> serverDialog = {
        {"S couple 80 5", [](const State& s) { EXPECT_EQ(s.at("protocol80"), "1"); }},
        {"S add 3",
         [](const State& s) {
             EXPECT_EQ(s.at("decoder0"), "3,3,");
             EXPECT_EQ(s.at("protocol3"), "0");
             EXPECT_EQ(s.at("decoder1"), "80,5,");
         }},
    };
    play(serverDialog, false);
}

// The text of a grid's cell, "(none)" for a cell without an item.
std::string cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : "(none)";
}

// The same two copies with the post's dialogs open: what the server changes reaches the client's open
// dialogs and diagram with the values their fields and drawing rules define, not only as the same
// dialog opened afresh shows it. Locomotive 3 (Motorola) stands at (280, 100) with two goods wagons
// behind it, locomotive 5 (DCC) at (200, 200); both head 'H'.
TEST_F(ClientMirrorDialogs, TheOpenDialogsAndTheDiagramShowWhatTheServersRecordsBring) {
    openPostDialogs();
    ASSERT_EQ(copies.ask("open"), "ok");
    const auto combo = [](const QComboBox* c) { return c->currentText().toStdString(); };
    const std::vector<Row> rows = {
        // Circles of heading 'H' blue (0x00BBGGRR 0xFF0000); a goods wagon not-XOR over silver.
        {"",
         [](const State&) {
             const vestrel::Canvas& c = *gDiagramCanvas;
             EXPECT_EQ(c.Pixel(280, 100 - gUnit4cmLess1), 0xFF0000u);
             EXPECT_EQ(c.Pixel(200, 200 - gUnit4cmLess1), 0xFF0000u);
             // Along the first wagon, one pixel above the track: its colour 0x000080 not-XOR over silver.
             const WagonRec& w = *onClient(3).frontChain;
             ASSERT_EQ(w.front.iy, 100);
             EXPECT_EQ(c.Pixel((w.front.ix + w.rear.ix) / 2, 99), 0x3F3FBFu);
         }},
        // The panel: the acceleration bar at 10 less the setting; the start pause digit.
        {"S accel 5 4", [](const State&) { EXPECT_EQ(frmLok->tbarVersnelling->value(), 6); }},
        {"S pause 5 3", [](const State&) { EXPECT_EQ(frmLok->edtStartpauzetijd->text().toStdString(), "3"); }},
        // The wagon table, row by row in the order of the wagons: kind, number, description, length.
        {"S describe 0 Kolenwagen",
         [](const State&) {
             const QTableWidget* g = frmWagons->strgrdWagons;
             EXPECT_EQ(cell(g, 0, 2), "Goederen");
             EXPECT_EQ(cell(g, 0, 3), "101");
             EXPECT_EQ(cell(g, 0, 4), "Kolenwagen");
             EXPECT_EQ(cell(g, 0, 5), "15");
         }},
        // The route grid: the line's block (1, its connection's from-block), departure, wait and speed,
        // and the empty row after the last line.
        {"S line 0 50",
         [](const State&) {
             const QTableWidget* g = frmTraject->strgrdTraject;
             EXPECT_EQ(cell(g, 0, 0), "1");
             EXPECT_EQ(cell(g, 0, 1), "00:00");
             EXPECT_EQ(cell(g, 0, 2), "50");
             EXPECT_EQ(cell(g, 0, 3), "100");  // a new line's speed
             EXPECT_EQ(g->rowCount(), 2);
         }},
        // The decoder dialog: the coupled locomotive, and the protocol its decoder gives.
        {"S couple 80 3",
         [combo](const State&) {
             EXPECT_EQ(combo(frmFunctieDec->cboFdecNummer), "80");
             EXPECT_EQ(combo(frmFunctieDec->cboLoc), "3");
             EXPECT_EQ(combo(frmFunctieDec->cboDCC), "MM");
         }},
        {"S couple 80 5",
         [combo](const State&) {
             EXPECT_EQ(combo(frmFunctieDec->cboLoc), "5");
             EXPECT_EQ(combo(frmFunctieDec->cboDCC), "DCC");
         }},
    };
    play(rows, true);
}

}  // namespace
