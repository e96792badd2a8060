/*
 * Deletes layout elements from their record tables. Each deletion may journal a 'v' entry, then
 * erases the element's picture, clears the links other tables hold to it and removes it. It also
 * marks the layout changed and leaves edit mode. Tracks and blocks take dependents along: a track
 * that is a turntable's bridge takes the turntable, and a journalled block deletion first deletes
 * each signal linked to it, journalled too. Deleting a turnout relinks double turnouts afterwards,
 * because the table indexes after it shift.
 */
#include "layout/editor/element_delete.h"

#include "layout/model/double_turnouts.h"
#include "layout/editor/edit_journal.h"
#include "layout/editor/editor_state.h"
#include "layout/draw/element_draw.h"
#include "layout/model/layout_model.h"
#include "shell/model/app_state.h"
#include "shell/window/status_line.h"

namespace {

// Bits ORed into gDirtyFlags: tracks, blocks, turnouts and turntables change the structure, while
// signals, outputs and inputs change only properties.
constexpr uint8_t kStructureChanged = 1;
constexpr uint8_t kPropertiesChanged = 2;

// Links to a record that is about to be freed.
void detach(const TrackRec* t) {
    for (TurntableRec* d : gTurntables)
        if (d->track == t) d->track = nullptr;
}

void detach(const BlockRec* b) {
    forgetStoredBlock(b);
    for (SignalRec* s : gSignals)
        if (s->block == b) s->block = nullptr;
    for (ConnectionRec* c : gConnections) {
        if (c->from == b) c->from = nullptr;
        if (c->to == b) c->to = nullptr;
    }
}

void detach(const TurnoutRec* t) {
    for (ConnectionRec* c : gConnections)
        for (TurnoutRec*& w : c->turnouts)
            if (w == t) w = nullptr;
}

void detach(const SignalRec*) {}
void detach(const OutputRec*) {}
void detach(const InputRec*) {}

void erase(TrackRec& t) { drawTrack(t, 1, 1); }
void erase(BlockRec& b) { drawBlock(b, 1, 1); }
void erase(TurnoutRec& t) { drawTurnout(t, 1, 1); }
void erase(SignalRec& s) { drawSignal(s, 1, 1); }
void erase(OutputRec& o) { drawOutput(o, 1, 1); }
void erase(InputRec& i) { drawInput(i, 1, 1); }

void finishDeletion(uint8_t dirtyBit) {
    gDirtyFlags |= dirtyBit;
    gEditMode = 0;
    clearStatusLine();
}

template <class Rec, int Capacity>
bool deleteElement(RecordTable<Rec, Capacity>& table, int index, int journal, uint8_t dirtyBit) {
    // An empty slot returns false with nothing journalled or changed, so deleteTurnout skips
    // relinking.
    Rec* rec = table[index];
    if (!rec) return false;
    // Journalled while the record is still whole, so the entry holds its image and index, which
    // undo uses to reinsert it at that place.
    if (journal) journalRecordEdit('v', rec, static_cast<const Rec*>(nullptr), index, 0);
    // The picture is erased before links are cleared and the slot removed, while the record still
    // describes it.
    erase(*rec);
    detach(rec);
    table.removeAt(index);
    finishDeletion(dirtyBit);
    return true;
}

// The turntable whose bridge the track is, -1 none.
int turntableOfBridge(const TrackRec* track) {
    for (int k = 0; k < gTurntableCount; ++k)
        if (gTurntables[k]->track == track) return k;
    return -1;
}

void removeTurntable(int index) {
    TurntableRec* t = gTurntables[index];
    drawTurntable(*t, 1, 1);
    if (gSelectedTurntable == t) gSelectedTurntable = nullptr;
    gTurntables.removeAt(index);
}

}  // namespace

// A turntable is never left without its bridge: deleting the bridge deletes its turntable too, in the
// editor as a click on the turntable does (which is not journalled), in undo and redo with the track.
void deleteTrack(int index, int journal) {
    const TrackRec* track = gTracks[index];
    if (!track) return;
    const int turntable = turntableOfBridge(track);
    // In the editor, the turntable's own deletion takes the track with it and empties the journal,
    // so nothing more is done here.
    if (turntable >= 0 && journal) {
        deleteTurntable(turntable, 1);
        return;
    }
    // Each turntable using this track as its bridge goes. The search restarts after every removal
    // because indexes shift; with turntable at -1 the loop never runs.
    for (int k = turntable; k >= 0; k = turntableOfBridge(track)) removeTurntable(k);  // each that shares it
    deleteElement(gTracks, index, journal, kStructureChanged);
}

void deleteBlock(int index, int journal) {
    const BlockRec* block = gBlocks[index];
    if (!block) return;
    if (journal) {
        // i advances only when no signal was deleted, since a deletion moves the next signal down
        // into slot i.
        for (int i = 0; i < gSignalCount;) {
            if (gSignals[i]->block == block)
                deleteSignal(i, 1);
            else
                ++i;
        }
    }
    deleteElement(gBlocks, index, journal, kStructureChanged);
}

void deleteTurnout(int index, int journal) {
    if (deleteElement(gTurnouts, index, journal, kStructureChanged)) relinkDoubleTurnouts();
}

void deleteSignal(int index, int journal) { deleteElement(gSignals, index, journal, kPropertiesChanged); }
void deleteOutput(int index, int journal) { deleteElement(gOutputs, index, journal, kPropertiesChanged); }
void deleteInput(int index, int journal) { deleteElement(gInputs, index, journal, kPropertiesChanged); }

void deleteTurntable(int index, int withTrack) {
    TurntableRec* t = gTurntables[index];
    if (!t) return;
    const TrackRec* bridge = t->track;
    removeTurntable(index);
    if (withTrack && bridge) {
        // The bridge is deleted unjournalled and the journal is then emptied, so undo can no
        // longer reach edits made before this deletion.
        deleteTrack(gTracks.indexOf(bridge), 0);
        emptyEditJournal();
    }
    finishDeletion(kStructureChanged);
}
