#pragma once
// The feedback side of the running cycle: asking for a new image and turning a new image into block
// occupancy and input states.
#include <cstdint>
#include <functional>

struct BlockRec;

// gMsTick at which the next feedback poll is due.
extern uint32_t gFeedbackPollDue;

// Queues the feedback poll when it is due (only with track control; without it the command queue is
// kept empty).
void requestFeedback();
// Decodes a newly published image: changed blocks are redrawn and evaluated, changed inputs redrawn;
// both are queued to the network.
void processFeedbackImage();
// Runs `redraw` of the block (its new state or occupied sections). Drawing it paints over the wagons and
// symbols of the trains standing on it: their wagons would show as thin strips beside the track, and their
// next not-XOR erasing would leave pieces behind. So these trains, found by their positions (a client
// holds no block's trains), are taken off first and drawn again after, as the engine does around its own
// redraw of a changed block.
void redrawUnderTrains(BlockRec& b, const std::function<void()>& redraw);
// Draws the sections of the block whose occupancy changed since it was last shown (when feedback is
// shown), with the train standing there and the inputs over them, and takes the occupancy as shown.
void showBlockOccupancy(BlockRec& b);
// Draws the block's occupied sections again, in the colour the feedback display now gives them, with the
// train standing there and the elements over them as a whole redraw draws them.
void redrawOccupiedSections(BlockRec& b);
