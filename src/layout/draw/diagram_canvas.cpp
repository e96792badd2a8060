/*
 * Holds the diagram canvas and the back buffer, whose image is owned through a unique pointer, and
 * delays a canvas resize until the next drawing asks for the canvases. diagramCanvases runs any
 * scheduled resize first, so each drawing that asks finds the resize already done.
 */
#include "layout/draw/diagram_canvas.h"

#include <memory>

#include "layout/draw/element_colours.h"
#include "layout/model/layout_model.h"
#include "platform/canvas.h"

vestrel::Canvas* gDiagramCanvas = nullptr;
vestrel::Canvas* gBackBuffer = nullptr;

namespace {
std::unique_ptr<vestrel::Canvas> gBackBufferImage;
void (*gScheduledResize)() = nullptr;
}  // namespace

void scheduleCanvasResize(void (*resize)()) { gScheduledResize = resize; }

void runScheduledCanvasResize() {
    void (*resize)() = gScheduledResize;
    gScheduledResize = nullptr;  // what the resize draws must not start it again
    if (resize) resize();
}

void recreateBackBuffer(bool filled) {
    auto next = std::make_unique<vestrel::Canvas>();
    if (filled)
        next->resize(gCanvasSize.width, gCanvasSize.height, kBackgroundColour);
    else
        next->resizeForOverwrite(gCanvasSize.width, gCanvasSize.height);
    gBackBufferImage = std::move(next);
    // The raw pointer is set only after the new image owns the canvas; the move frees the old
    // image.
    gBackBuffer = gBackBufferImage.get();
}

int diagramCanvases(bool withBackBuffer, vestrel::Canvas* out[2]) {
    runScheduledCanvasResize();
    int n = 0;
    if (gDiagramCanvas) out[n++] = gDiagramCanvas;
    if (withBackBuffer && gBackBuffer && gBackBuffer != gDiagramCanvas) out[n++] = gBackBuffer;
    return n;
}
