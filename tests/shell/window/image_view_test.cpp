// A shown canvas that changes size (the window grew or shrank) keeps its picture where the old and the
// new size overlap, and shows the fill colour everywhere else.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "shell/window/image_view.h"

namespace {

vestrel::TColor patternAt(int x, int y) { return vestrel::rgb(10 * x, 20 * y, 7); }

struct SizeCase {
    int width, height;
};

TEST(ImageView, AResizedCanvasKeepsItsPictureAndFillsTheRest) {
    constexpr int kOldWidth = 5, kOldHeight = 4;
    constexpr vestrel::TColor kFill = vestrel::clSilver;
    for (const SizeCase size : {SizeCase{9, 7}, SizeCase{8, 3}, SizeCase{3, 6}, SizeCase{2, 2}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        vestrel::Canvas canvas(kOldWidth, kOldHeight);
        for (int y = 0; y < kOldHeight; ++y)
            for (int x = 0; x < kOldWidth; ++x) canvas.SetPixel(x, y, patternAt(x, y));
        resizeCanvasKeeping(canvas, size.width, size.height, kFill);
        ASSERT_EQ(canvas.width(), size.width);
        ASSERT_EQ(canvas.height(), size.height);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const bool old = x < kOldWidth && y < kOldHeight;
                EXPECT_EQ(canvas.Pixel(x, y), old ? patternAt(x, y) : kFill) << x << "," << y;
            }
    }
    vestrel::Canvas fresh;
    resizeCanvasKeeping(fresh, 4, 3, kFill);
    EXPECT_EQ(fresh.Pixel(3, 2), kFill);
}

}  // namespace
