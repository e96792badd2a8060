// Which block a train stands on, through sequences of edits, undo, redo, saves, opens and sessions on
// the sample layout and on the second demo (seven trains). The test knows a block by its points (they
// survive renumbering, sorting, delete and undo) and keeps for every locomotive the block it stands on
// or that it is off the track. After every save the layout is opened again as the program's file menu
// does, and after every open and session start: each train whose block still exists stands on it, every
// other train is off the track, and the one message of the step names exactly the trains that went off
// in it.
// A few seeds run in the suite; VESTREL_FUZZ_SEEDS=<n> runs n more (scripts/fuzz.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "layout/dialogs/untEerstePunt.h"
#include "layout/dialogs/untSektie.h"
#include "layout/editor/edit_journal.h"
#include "layout/editor/editor_dispatch.h"
#include "layout/editor/editor_selection.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/element_delete.h"
#include "layout/editor/entry_handoff.h"
#include "layout/editor/entry_state.h"
#include "layout/editor/track_entry.h"
#include "layout/files/layout_file.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "layout/model/scale.h"
#include "operation/control/loco_operation.h"
#include "operation/control/loco_putting.h"
#include "operation/files/loco_file.h"
#include "operation/model/train_model.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/main/session.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"
#include "test_support.h"

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// A block as the test knows it: its points, in order of x and y (a block turned around is the same).
using BlockKey = std::vector<std::pair<int32_t, int32_t>>;

BlockKey keyOf(const BlockRec& b) {
    BlockKey k;
    for (int i = 0; i <= b.sections && i <= kMaxSections; ++i) k.emplace_back(b.points[i].x, b.points[i].y);
    std::sort(k.begin(), k.end());
    return k;
}

// A connection as the test knows it: its blocks, its direction and its turnouts by their centres with the
// positions they take; none while one of its blocks is deleted.
using WayKey = std::tuple<BlockKey, BlockKey, char, std::vector<std::tuple<int32_t, int32_t, char>>>;

std::optional<WayKey> wayOf(const ConnectionRec& c) {
    if (!c.from || !c.to) return std::nullopt;
    std::vector<std::tuple<int32_t, int32_t, char>> turnouts;
    for (int i = 0; i < kConnectionTurnouts; ++i) {
        if (!c.turnouts[i] && !c.positions[i]) continue;
        if (!c.turnouts[i]) return std::nullopt;
        turnouts.emplace_back(c.turnouts[i]->centre.x, c.turnouts[i]->centre.y, c.positions[i]);
    }
    return WayKey{keyOf(*c.from), keyOf(*c.to), c.direction, turnouts};
}

BlockRec* blockWithKey(const BlockKey& k) {
    for (BlockRec* b : gBlocks)
        if (keyOf(*b) == k) return b;
    return nullptr;
}

// The same locomotive file in version 0 (no header and no counts, 184-byte locomotives with the name
// before the photo at 116, 96-byte wagons, no loose wagons, no turntables, no variables), for a layout
// of `blocks` blocks.
std::vector<uint8_t> versionZeroOf(const std::vector<uint8_t>& bytes, int blocks) {
    const LocoFileContent c = parseLocoFile(bytes, 0, blocks);
    EXPECT_EQ(c.runState, RunStateStatus::Ok);
    vestrel::ByteWriter w;
    w.i32(static_cast<int32_t>(c.locos.size()));
    for (const StoredLoco& l : c.locos) {
        EXPECT_TRUE(l.rear.empty());
        vestrel::ByteWriter image;
        encodeLoco(image, *l.rec, l.links);
        std::vector<uint8_t> im = image.data();
        std::memcpy(im.data() + 116, image.data().data() + kLocoNameOffset, 30);
        std::memcpy(im.data() + 147, image.data().data() + 116, 10);
        w.bytes(im.data(), 184);
    }
    for (const StoredLoco& l : c.locos)
        for (const StoredWagon& wagon : l.front) {
            vestrel::ByteWriter image;
            encodeWagon(image, *wagon.rec, wagon.links);
            w.bytes(image.data().data(), 96);
        }
    for (const StoredBlockState& b : c.run.blocks) {
        w.i32(b.arrived);
        w.i32(b.assigned);
    }
    for (const StoredTurnoutState& t : c.run.turnouts) {
        w.i32(t.holder);
        w.ch(t.position);
    }
    for (char aspect : c.run.signalAspects) w.ch(aspect);
    return w.data();
}

struct Layout {
    const char* name;
    const char* layoutFile;  // as the program names it
    std::vector<std::pair<std::string, std::string>> files;  // shipped data file, name in the working folder
    size_t trains;
    int versionZeroBlocks = 0;  // the locomotive file turned into version 0 for a layout of so many blocks
};

const Layout kSample{"sample", "voorbeeld.vtl",
                     {{"voorbeeld.vtl", "voorbeeld.vtl"}, {"voorbeeld.loc", "voorbeeld.loc"}, {"vestrel.cfg", "vestrel.cfg"}},
                     2};
const Layout kDemo{"vestreldemo2", "demo\\vestreldemo2.vtl",
                   {{"demo/vestreldemo2.vtl", "demo/vestreldemo2.vtl"}, {"demo/vestreldemo2.loc", "demo/vestreldemo2.loc"}},
                   7};
const Layout kSampleVersionZero{"sample, version-0 locomotive file", "voorbeeld.vtl", kSample.files, 2, 5};

enum class Step {
    Renumber, Swap, Generate, DeleteBlock, DeleteSignal, Undo, Redo, Draw, Save, SaveAs, Open, Session,
    TrainOntoDrawn, OpenWithoutSaving, LeaveWithoutSaving, GiveConnection, Count
};

const char* stepName(Step s) {
    static const char* const names[] = {"renumber", "swap", "generate", "delete block", "delete signal", "undo",
                                        "redo", "draw", "save", "save as", "open", "session",
                                        "a train onto the block drawn last", "open without saving",
                                        "leave without saving", "a train given the last connection"};
    return names[static_cast<int>(s)];
}

// One step with the choice it makes (which block, which number); -1: drawn from the generator.
struct Move {
    Step step;
    int pick = -1;    // a block number (renumber, delete) or a signal index
    int number = -1;  // the new number (renumber)
};

class Run {
public:
    Run(RunningProgram& program, const Layout& layout, uint32_t seed) : program_(program), layout_(layout), random_(seed) {
        for (const auto& [shipped, name] : layout.files) {
            std::filesystem::create_directories(std::filesystem::path(program.dir.file(name)).parent_path());
            writeBytes(program.dir.file(name), readBytes(testsupport::shippedDataPath(shipped)));
        }
        if (layout.versionZeroBlocks) {
            const std::string loco = program.dir.file("voorbeeld.loc");
            writeBytes(loco, versionZeroOf(readBytes(loco), layout.versionZeroBlocks));
        }
        program.start();
        frmSchema->Timer1->stop();
    }

    // The layout opened and a first session on it: where each train stands to begin with.
    void begin() {
        gLayoutFileName = layout_.layoutFile;
        gLocoFileName = gLayoutFileName.substr(0, gLayoutFileName.size() - 3) + "loc";
        openFiles();
        ASSERT_EQ(toggleControlPostSession(13), 1);
        closeMessage();
        for (const LocoRec* l : gLocs) where_[l->number] = standsOn(*l);
        ASSERT_EQ(toggleControlPostSession(13), 1);
        EXPECT_EQ(where_.size(), layout_.trains);
        for (const auto& [number, key] : where_) EXPECT_TRUE(key) << "locomotive " << number << " stands on no block";
    }

    void play(const Move& m) {
        SCOPED_TRACE(std::string("step ") + std::to_string(++steps_) + ": " + stepName(m.step));
        switch (m.step) {
            case Step::Renumber: renumber(pickBlock(m.pick), m.number >= 0 ? m.number : freeNumber()); break;
            case Step::Swap: swapNumbers(); break;
            case Step::Generate: generateConnections(); break;
            case Step::DeleteBlock: deleteBlockHit(pickBlock(m.pick)); break;
            case Step::DeleteSignal: deleteSignalHit(m.pick); break;
            case Step::Undo: dispatchEditorCommand(1017); break;
            case Step::Redo: dispatchEditorCommand(1018); break;
            case Step::Draw: drawBlock(); break;
            case Step::Save: save(); break;
            case Step::SaveAs: saveAs(); break;
            case Step::Open: open(); break;
            case Step::Session: session(); break;
            case Step::TrainOntoDrawn: trainOntoDrawn(); break;
            case Step::OpenWithoutSaving: openWithoutSaving(); break;
            case Step::LeaveWithoutSaving: leaveWithoutSaving(); break;
            case Step::GiveConnection: giveConnection(); break;
            case Step::Count: break;
        }
        closeMessage();
        expectPlacesNameLiveRecords();
    }

    Move randomMove() {
        static const int weights[] = {3, 2, 2, 3, 2, 4, 2, 2, 3, 1, 2, 2, 1, 1, 0, 2};  // leaving ends a sequence
        std::discrete_distribution<int> d(std::begin(weights), std::end(weights));
        return {static_cast<Step>(d(random_))};
    }

private:
    // Every place names a block record of the tables, each at most once, whatever address a record
    // freed by a delete is given again: a place left naming a freed record would hand its trains to
    // whichever record is allocated there next, or keep the record's undo from its own place.
    void expectPlacesNameLiveRecords() {
        std::set<const BlockRec*> seen;
        for (size_t place = 0; place < gStoredBlocks.size(); ++place) {
            const BlockRec* b = gStoredBlocks[place];
            if (!b) continue;
            EXPECT_GE(gBlocks.indexOf(b), 0) << "place " << place << " names a record that is no block";
            EXPECT_TRUE(seen.insert(b).second) << "place " << place << " names a block that has another place";
        }
    }

    std::optional<BlockKey> standsOn(const LocoRec& l) const {
        if (gLocsOnTrack.indexOf(&l) < 0 || !l.run.head.block) return std::nullopt;
        return keyOf(*l.run.head.block);
    }

    // The trains stand as the test expects them after a load; those whose block is gone were taken off
    // and named in the load's message. `message`: the message of the step.
    void expectTrainsWhereTheyStand(const std::string& message, const char* when) {
        SCOPED_TRACE(when);
        std::set<int> gone;
        for (auto& [number, key] : where_)
            if (key && !blockWithKey(*key)) gone.insert(number);
        ASSERT_EQ(static_cast<size_t>(gLocCount), where_.size());
        for (const LocoRec* l : gLocs) {
            const auto expected = gone.count(l->number) ? std::nullopt : where_[l->number];
            const auto now = standsOn(*l);
            EXPECT_EQ(now.has_value(), expected.has_value()) << "locomotive " << l->number;
            if (now && expected) {
                EXPECT_TRUE(*now == *expected) << "locomotive " << l->number << " stands on another block";
            }
        }
        expectNamed(message, gone);
        for (int number : gone) where_[number] = std::nullopt;
        expectWaysKept();
        EXPECT_EQ(message.find("Er is een fout"), std::string::npos) << message;
    }

    // A train given a connection keeps the way between the same blocks through the same turnouts when
    // the table is generated anew, or has none where that way is gone (it stands still without a way).
    // The locomotive file names ways of its layout file's table: a way given in a session on a layout
    // changed since, that the layout file does not hold, is none.
    void expectWaysKept() {
        for (const LocoRec* l : gLocs) {
            const auto way = ways_.find(l->number);
            if (way == ways_.end()) continue;
            if (!standsOn(*l)) {
                ways_.erase(way);
                continue;
            }
            bool wayExists = false;
            for (const ConnectionRec* c : gConnections) wayExists = wayExists || (way->second && wayOf(*c) == way->second);
            if (!wayExists) {
                EXPECT_EQ(l->connection, nullptr) << "locomotive " << l->number << " travels a way that is gone";
                ways_.erase(way);
                continue;
            }
            ASSERT_NE(l->connection, nullptr) << "locomotive " << l->number << " lost the way it was given";
            EXPECT_TRUE(wayOf(*l->connection) == *way->second) << "locomotive " << l->number << " travels another way";
        }
    }

    void expectNamed(const std::string& message, const std::set<int>& gone) {
        const bool told = message.find("Volgende locomotieven werden van het spoor genomen") != std::string::npos;
        EXPECT_EQ(told, !gone.empty()) << message;
        for (const auto& [number, key] : where_) {
            const bool named = message.find("- Loc " + std::to_string(number) + " ") != std::string::npos ||
                               message.ends_with("- Loc " + std::to_string(number));
            EXPECT_EQ(named, gone.count(number) == 1) << "locomotive " << number << " in: " << message;
        }
    }

    void closeMessage() {
        if (frmBoodschap) frmBoodschap->close();
    }

    // A block by number; -1 any; -2 the block drawn last.
    BlockRec* pickBlock(int number) {
        if (number >= 0) return blockNumbered(number);
        if (number == -2) {
            BlockRec* last = nullptr;
            for (BlockRec* b : gBlocks)
                if (b->points[0].y >= 2000 && (!last || b->points[0].y > last->points[0].y)) last = b;
            return last;
        }
        if (gBlockCount == 0) return nullptr;
        return gBlocks[std::uniform_int_distribution<int>(0, gBlockCount - 1)(random_)];
    }

    int freeNumber() {
        for (;;) {
            const int n = std::uniform_int_distribution<int>(1, 99)(random_);
            if (!blockNumbered(n)) return n;
        }
    }

    // The number given in the block dialog ("Gegevens blok").
    void renumber(BlockRec* b, int number) {
        if (!b) return;
        gEditMode = kEditClickOpens;
        gSelectedBlock = b;
        frmSektie->show();
        frmSektie->edtNummer->selectAll();
        QTest::keyClicks(frmSektie->edtNummer, QString::number(number));
        frmSektie->btnOK->click();
        if (frmSektie->isVisible()) frmSektie->close();
        gEditMode = 0;
    }

    void swapNumbers() {
        if (gBlockCount < 2) return;
        BlockRec* a = pickBlock(-1);
        BlockRec* b = pickBlock(-1);
        if (a == b) return;
        const int na = a->number, nb = b->number;
        renumber(a, freeNumber());
        renumber(b, na);
        renumber(a, nb);
    }

    // "Verbindingen genereren", the direction answered "Ja" (it sorts the blocks by number).
    void generateConnections() {
        gEditMode = kEditConnections;
        frmEerstePunt->FormActivate();
        if (frmEerstePunt->isVisible()) frmEerstePunt->btnJaClick();
        if (frmEerstePunt->isVisible()) frmEerstePunt->close();
        gEditMode = 0;
    }

    // F7 and a click on the block: its signals go with it.
    void deleteBlockHit(BlockRec* b) {
        if (!b) return;
        releaseSelection(b);
        deleteBlock(gBlocks.indexOf(b), 1);
        dropStaleSelections();
    }

    void deleteSignalHit(int index) {
        if (gSignalCount == 0) return;
        if (index < 0) index = std::uniform_int_distribution<int>(0, gSignalCount - 1)(random_);
        releaseSelection(gSignals[index]);
        deleteSignal(index, 1);
        dropStaleSelections();
    }

    // A new block of two long sections (a train fits on it) far below the layout, stored as the block
    // entry stores it.
    void drawBlock() {
        if (gBlockCount == 0 || gBlockCount >= 150) return;
        auto b = std::make_unique<BlockRec>(*gBlocks[0]);
        const int32_t y = 2000 + 40 * drawn_++;
        b->sections = 2;
        for (int i = 0; i <= kMaxSections; ++i) b->points[i] = i <= 2 ? DiagramPoint{100 + 600 * i, y} : DiagramPoint{};
        b->number = static_cast<int16_t>(freeNumber());
        gEntered.block = std::move(b);
        gInsertingBlock = true;
        gEditMode = kEditCommitted;
        ASSERT_NE(storeNewBlock(), nullptr);
        gInsertingBlock = false;
        gEditMode = 0;
    }

    // "Openen": the layout file is read; its trains come from the locomotive file at the session start.
    void openFiles() {
        ASSERT_EQ(loadLayoutFile(), 1);
        fileBlocks_ = gBlockCount;
        fileConnections_ = gConnectionCount;
        fileWays_.clear();
        for (const ConnectionRec* c : gConnections)
            if (const auto way = wayOf(*c)) fileWays_.insert(*way);
    }

    // The locomotive file's run state reads against the blocks and connections of the layout file last
    // read or written.
    bool locoFileFits(const std::vector<uint8_t>& bytes) const {
        const LocoFileContent c = parseLocoFile(bytes, 0, fileBlocks_, fileConnections_);
        return c.status == LocoFileStatus::Ok && c.runState == RunStateStatus::Ok;
    }

    // The program closed without saving the layout ("Neen"), started again and the layout opened.
    void leaveWithoutSaving() {
        showDialogMessage("", 3);
        frmSchema->FormClose();
        const std::string message = lastDialogMessage();
        closeMessage();
        EXPECT_TRUE(locoFileFits(readBytes(vestrel::resolvePath(gLocoFileName))))
            << "the locomotive file left behind does not read against its layout file";
        openFiles();
        checkInASession(message, "left without saving, opened again, a session started");
    }

    // The layout saved (through the direction question where the editor asks it), then opened again and
    // a session started on it (F11).
    void save() {
        showDialogMessage("", 3);
        ASSERT_EQ(saveLayoutFile(), 1);
        const std::string message = lastDialogMessage();
        closeMessage();
        openFiles();
        checkInASession(message, "saved, opened again, a session started");
    }

    // "Opslaan als" under a new name: the layout and its locomotive file go there.
    // The old layout file stays as it was, and the locomotive file beside it reads against it, as it was
    // when it did.
    void saveAs() {
        const std::string oldLayout = vestrel::resolvePath(gLayoutFileName), oldLocos = vestrel::resolvePath(gLocoFileName);
        const std::vector<uint8_t> layoutBefore = readBytes(oldLayout), locosBefore = readBytes(oldLocos);
        const bool locosFitted = locoFileFits(locosBefore);
        showDialogMessage("", 3);
        gDirtyFlags |= 1;
        dispatchEditorCommand(1004);
        if (frmEerstePunt->isVisible()) frmEerstePunt->btnJaClick();
        ASSERT_TRUE(frmBestandNieuw->isVisible());
        QTest::keyClicks(frmBestandNieuw->edtNaam, QString("kopie%1").arg(++copies_));
        QTest::keyClick(frmBestandNieuw->edtNaam, Qt::Key_Return);
        ASSERT_EQ(gLayoutFileName, "kopie" + std::to_string(copies_) + ".vtl");
        EXPECT_TRUE(readBytes(oldLayout) == layoutBefore) << "the old layout file changed";
        EXPECT_TRUE(locoFileFits(readBytes(oldLocos))) << "the old locomotive file no longer reads against its layout file";
        if (locosFitted) {
            EXPECT_TRUE(readBytes(oldLocos) == locosBefore) << "the old locomotive file changed";
        }
        const std::string message = lastDialogMessage();
        closeMessage();
        openFiles();
        checkInASession(message, "saved under another name, opened, a session started");
    }

    // Opening asks to save a changed layout first ("Ja").
    void open() {
        if (gDirtyFlags) return save();
        openFiles();
        checkInASession("", "opened, a session started");
    }

    // "Openen" of the same layout, "Neen" to saving it: the edits since the last save are dropped.
    void openWithoutSaving() {
        showDialogMessage("", 3);
        openFiles();
        const std::string message = lastDialogMessage();
        closeMessage();
        checkInASession(message, "opened without saving, a session started");
    }

    // In a session on the layout as it stands, a train taken off the track and put on the block drawn
    // last (the locomotive dialog's placing); its locomotives saved when the session stops.
    void trainOntoDrawn() {
        BlockRec* drawn = pickBlock(-2);
        if (!drawn || drawn->assignedTrain) return;
        checkInASession("", "a session before a train goes onto the block drawn last", true, [&] {
            if (gLocsOnTrackCount == 0) return;
            LocoRec* l = gLocsOnTrack[0];
            takeLocoOffTrack(l);
            where_[l->number] = std::nullopt;
            ways_.erase(l->number);
            if (placeLocoOnBlock(l, drawn) && putLocoOnTrack(l)) where_[l->number] = standsOn(*l);
            ASSERT_TRUE(where_[l->number]) << "locomotive " << l->number << " could not be put on the drawn block";
        });
    }

    // In a session on the layout as it stands, the first train on the track is given the table's last
    // connection (as a train that ran a route and stopped keeps it); its locomotives saved.
    void giveConnection() {
        checkInASession("", "a session before a train is given a connection", true, [&] {
            if (gLocsOnTrackCount == 0 || gConnectionCount == 0) return;
            const std::optional<WayKey> way = wayOf(*gConnections[gConnectionCount - 1]);
            if (!way) return;
            LocoRec* l = gLocsOnTrack[0];
            l->connection = gConnections[gConnectionCount - 1];
            ways_[l->number] = fileWays_.count(*way) ? way : std::nullopt;
        });
    }

    // A session without track control, started on the layout as it stands (saved or not; a changed
    // layout through the direction question), its locomotives saved when it stops.
    void session() { checkInASession("", "a session on the layout as it stands", true); }

    // The same to look where the trains stand after a save or an open: the session stops without
    // saving its locomotives, so that the files stay as the step left them. `before`: what an earlier
    // part of the step said.
    void checkInASession(const std::string& before, const char* when, bool saveLocos = false,
                         const std::function<void()>& during = {}) {
        showDialogMessage("", 3);
        {
            // "Rode punten geven eindpunten aan. Verder gaan ?" where the structure changed: "Ja".
            QTimer answer;
            answer.setInterval(2);
            QObject::connect(&answer, &QTimer::timeout, [] {
                QWidget* modal = QApplication::activeModalWidget();
                if (QPushButton* ja = modal ? modal->findChild<QPushButton*>("btnJa") : nullptr) ja->click();
            });
            answer.start();
            toggleControlPostSession(13);
            if (!sessionRunning() && frmEerstePunt->isVisible()) frmEerstePunt->btnJaClick();
        }
        ASSERT_TRUE(sessionRunning()) << lastDialogMessage();
        const std::string message = before + "\n" + lastDialogMessage();
        closeMessage();
        expectTrainsWhereTheyStand(message, when);
        if (during) during();
        if (saveLocos) {
            ASSERT_EQ(saveLocoFile(), 1);
        }
        ASSERT_EQ(toggleControlPostSession(13), 1);
        ASSERT_FALSE(sessionRunning());
        closeMessage();
    }

    RunningProgram& program_;
    const Layout& layout_;
    std::mt19937 random_;
    std::map<int, std::optional<BlockKey>> where_;
    std::map<int, std::optional<WayKey>> ways_;  // the way each train was given (none: none expected)
    std::set<WayKey> fileWays_;                    // the ways of the layout file last read or written
    int steps_ = 0;
    int drawn_ = 0;
    int copies_ = 0;
    int fileBlocks_ = 0;
    int fileConnections_ = 0;
};

// The failures of the running test so far: a sequence stops at its first own failure, the next one
// still runs.
int failuresSoFar() {
    const testing::TestResult* r = testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

void playSeed(const Layout& layout, uint32_t seed, int steps) {
    SCOPED_TRACE(std::string(layout.name) + " seed " + std::to_string(seed));
    RunningProgram program;
    const int failures = failuresSoFar();
    Run run(program, layout, seed);
    run.begin();
    for (int i = 0; i < steps && failuresSoFar() == failures; ++i) run.play(run.randomMove());
    if (failuresSoFar() == failures) run.play({Step::Save});
}

void playScript(const Layout& layout, const char* name, const std::vector<Move>& moves) {
    SCOPED_TRACE(std::string(layout.name) + ": " + name);
    RunningProgram program;
    const int failures = failuresSoFar();
    Run run(program, layout, 1);
    run.begin();
    for (size_t i = 0; i < moves.size() && failuresSoFar() == failures; ++i) run.play(moves[i]);
}

using S = Step;

// The cases found by hand.
TEST(BlockIdentity, ReportedSequences) {
    const struct {
        const char* name;
        const Layout& layout;
        std::vector<Move> moves;
    } rows[] = {
        {"two blocks deleted and undone, block 1 renumbered 9, sorted, saved", kSample,
         {{S::DeleteBlock, 3}, {S::DeleteBlock, 1}, {S::Undo}, {S::Undo}, {S::Renumber, 1, 9}, {S::Generate}, {S::Save}}},
        {"a block deleted, saved, one drawn, saved", kSample, {{S::DeleteBlock, 6}, {S::Save}, {S::Draw}, {S::Save}}},
        {"a block drawn, saved, deleted, saved", kSample, {{S::Draw}, {S::Save}, {S::DeleteBlock, -2}, {S::Save}}},
        {"block 2 deleted with its signal, one undo, saved", kSample, {{S::DeleteBlock, 2}, {S::Undo}, {S::Save}}},
        {"the goods train's block deleted, saved", kSample, {{S::DeleteBlock, 3}, {S::Save}, {S::Open}}},
        {"a train's block deleted, a session on the unsaved layout", kSample,
         {{S::DeleteBlock, 1}, {S::Session}, {S::Undo}, {S::Save}}},
        {"the goods train's block deleted, a block drawn in its stead, saved", kSample,
         {{S::DeleteBlock, 3}, {S::Draw}, {S::Save}}},
        {"a train's block deleted, a block drawn in its stead, a session", kDemo,
         {{S::DeleteBlock, 21}, {S::Draw}, {S::Session}}},
        {"block 1 renumbered 9, sorted, saved", kSampleVersionZero, {{S::Renumber, 1, 9}, {S::Generate}, {S::Save}}},
        {"sorted, saved", kSampleVersionZero, {{S::Generate}, {S::Save}, {S::Generate}, {S::Save}}},
        {"a block deleted, saved, one drawn, saved", kSampleVersionZero, {{S::DeleteBlock, 6}, {S::Save}, {S::Draw}, {S::Save}}},
        {"a block deleted, saved, one drawn, saved", kDemo, {{S::DeleteBlock, 21}, {S::Save}, {S::Draw}, {S::Save}}},
        {"a block drawn, saved, deleted, saved", kDemo, {{S::Draw}, {S::Save}, {S::DeleteBlock, -2}, {S::Save}}},
        {"a train put on a block drawn since the save, opened without saving", kSample,
         {{S::Draw}, {S::TrainOntoDrawn}, {S::OpenWithoutSaving}}},
        {"a train put on a block drawn since the save, opened without saving", kDemo,
         {{S::Draw}, {S::TrainOntoDrawn}, {S::OpenWithoutSaving}, {S::Save}}},
        {"a train put on a block drawn since the save, saved", kDemo, {{S::Draw}, {S::TrainOntoDrawn}, {S::Save}}},
        {"a train put on a block drawn since the save, the block deleted and the deletion undone, saved", kSample,
         {{S::Draw}, {S::TrainOntoDrawn}, {S::DeleteBlock, -2}, {S::Undo}, {S::Save}}},
        {"a train put on a block drawn since the save, left without saving", kSample,
         {{S::DeleteBlock, 6}, {S::Save}, {S::Draw}, {S::TrainOntoDrawn}, {S::LeaveWithoutSaving}}},
        {"a train put on a block drawn since the save, saved under another name", kDemo,
         {{S::Draw}, {S::TrainOntoDrawn}, {S::SaveAs}, {S::Open}}},
        {"a train given the last connection, a block deleted, connections generated, saved", kSample,
         {{S::GiveConnection}, {S::DeleteBlock, 6}, {S::Generate}, {S::Save}}},
        {"a train given the last connection, a block deleted, connections generated, saved", kDemo,
         {{S::GiveConnection}, {S::DeleteBlock, 29}, {S::Generate}, {S::Save}}},
        {"a train given the last connection, a block deleted, connections generated, a session, undone, saved", kSample,
         {{S::GiveConnection}, {S::DeleteBlock, 6}, {S::Generate}, {S::Session}, {S::Undo}, {S::Generate}, {S::Save}}},
        {"a train given the last connection, a block deleted, saved without generating", kSample,
         {{S::GiveConnection}, {S::DeleteBlock, 2}, {S::Save}}},
        {"a block deleted, connections generated, a train given the last connection, opened without saving", kSample,
         {{S::DeleteBlock, 6}, {S::Generate}, {S::GiveConnection}, {S::OpenWithoutSaving}}},
        {"a block deleted, connections generated, a train given the last connection, opened without saving", kDemo,
         {{S::DeleteBlock, 29}, {S::Generate}, {S::GiveConnection}, {S::OpenWithoutSaving}}},
        {"a train given the last connection, connections generated, saved under another name", kDemo,
         {{S::GiveConnection}, {S::DeleteBlock, 29}, {S::Generate}, {S::SaveAs}, {S::Open}}},
        {"a block deleted and undone, renumbered, sorted, saved", kDemo,
         {{S::DeleteBlock, 19}, {S::DeleteBlock, 16}, {S::Undo}, {S::Undo}, {S::Renumber, 16, 99}, {S::Generate}, {S::Save}}},
    };
    for (const auto& row : rows) playScript(row.layout, row.name, row.moves);
}

TEST(BlockIdentity, GeneratedSequences) {
    for (const Layout* layout : {&kSample, &kDemo})
        for (uint32_t seed : {1u, 2u, 3u}) playSeed(*layout, seed, 25);
    playSeed(kSampleVersionZero, 1, 25);
    const char* more = std::getenv("VESTREL_FUZZ_SEEDS");
    const int extra = more ? std::atoi(more) : 0;
    for (int i = 0; i < extra; ++i)
        for (const Layout* layout : {&kSample, &kDemo, &kSampleVersionZero}) playSeed(*layout, 1000u + static_cast<uint32_t>(i), 60);
}

}  // namespace

namespace {

// A layout file the program refuses at its start, then its locomotive file: without a layout there is
// no scale, so nothing is converted with it and no train goes on the track; the wagons keep their
// lengths and the only message is the refusal's.
TEST(RefusedLayout, TheLocomotiveFileBesideItPutsNoTrainOnTheTrack) {
    RunningProgram program;
    const std::vector<uint8_t> layout = readBytes(testsupport::shippedDataPath("voorbeeld.vtl"));
    writeBytes(program.dir.file("voorbeeld.vtl"), std::vector<uint8_t>(layout.begin(), layout.begin() + 100));
    writeBytes(program.dir.file("voorbeeld.loc"), readBytes(testsupport::shippedDataPath("voorbeeld.loc")));
    writeBytes(program.dir.file("vestrel.cfg"), readBytes(testsupport::shippedDataPath("vestrel.cfg")));
    gCmPerUnit = 0;  // as at the program's start: no layout has given a scale yet
    program.start();
    frmSchema->Timer1->stop();
    ASSERT_EQ(gBlockCount, 0);
    EXPECT_EQ(loadLocoFile(0), 1);
    EXPECT_EQ(gLocCount, 2);
    EXPECT_EQ(gLocsOnTrackCount, 0);
    EXPECT_GT(gWagonTotal, 0);
    // The lengths as the file stores them.
    std::multiset<std::pair<int, int>> stored, loaded;  // units and centimetres of each wagon
    const LocoFileContent file = parseLocoFile(readBytes(program.dir.file("voorbeeld.loc")), 1);
    for (const StoredLoco& l : file.locos)
        for (const auto* chain : {&l.front, &l.rear})
            for (const StoredWagon& w : *chain) stored.insert({w.rec->lengthUnits, w.rec->lengthCm});
    for (const WagonRec* w : gWagons) loaded.insert({w->lengthUnits, w->lengthCm});
    EXPECT_EQ(loaded, stored);
    EXPECT_EQ(lastDialogMessage().find("Er is een fout"), std::string::npos) << lastDialogMessage();
    // A session on no layout: nothing divides by the missing scale.
    if (toggleControlPostSession(13) == 1) {
        EXPECT_EQ(gLocsOnTrackCount, 0);
        toggleControlPostSession(13);
    }
}

}  // namespace
