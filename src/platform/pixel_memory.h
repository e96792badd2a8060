#pragma once
// Pixel memory of the canvases.
#include <QImage>

namespace vestrel {

// A new 32-bit RGB image; its pixels are undefined until drawn. An image of a few megabytes (a window's
// canvas, the back buffer) lies in memory that the kernel may map in 2 MB pages: drawn for the first
// time, ordinary memory costs one page fault per 4 KB, and a window that grows to 1600 x 1200 touches
// three such images at once, some 5500 faults, which on a virtual machine take longer than the drawing.
QImage newPixelImage(int width, int height);

}  // namespace vestrel
