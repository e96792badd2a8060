/*
 * Tests for the pixel canvas: colours packed as rgb() values, thin lines and rectangles that leave
 * out their last column and row, and the Xor, NotXor and Not pen modes. It also covers dotted and
 * dashed pens whose gaps take a solid brush, text, CopyRect, and a window-sized canvas that is
 * copied and resized. ReferenceLines is an oracle: it steps every thin line pixel by pixel on a
 * plain array. Random and extreme-coordinate lines are checked against it or against computed
 * rows. Wide lines are compared exactly with what an unantialiased QPainter draws.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/canvas.h"

using namespace vestrel;

TEST(Canvas, ColoursAreBgrValues) {
    // rgb puts red in the low byte and blue in the third, so rgb(1, 2, 3) reads back as
    // 0x00030201.
    EXPECT_EQ(rgb(1, 2, 3), 0x00030201u);
    Canvas c(4, 4, clSilver);
    c.SetPixel(1, 1, rgb(10, 20, 30));
    EXPECT_EQ(c.Pixel(1, 1), rgb(10, 20, 30));
    EXPECT_EQ(c.Pixel(0, 0), rgb(192, 192, 192));
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    // A read off the image answers with every bit set instead of failing.
    EXPECT_EQ(c.Pixel(-1, 0), 0xFFFFFFFFu);
}

TEST(Canvas, LineLeavesOutItsEndPixel) {
    Canvas c(10, 10, clWhite);
    c.Pen.Color = clBlack;
    c.MoveTo(1, 1);
    c.LineTo(5, 1);
    // The line from (1,1) to (5,1) covers x = 1..4 only.
    for (int x = 1; x < 5; ++x) EXPECT_EQ(c.Pixel(x, 1), clBlack) << x;
    EXPECT_EQ(c.Pixel(5, 1), clWhite);
    // LineTo leaves the pen at the end point, so the next LineTo starts there.
    EXPECT_EQ(c.PenPos().x, 5);
    c.LineTo(5, 4);  // the corner is drawn once, by the second line
    EXPECT_EQ(c.Pixel(5, 1), clBlack);
    // The second line likewise leaves out its own end, (5,4).
    EXPECT_EQ(c.Pixel(5, 4), clWhite);
}

TEST(Canvas, RectangleLeavesOutRightAndBottomEdge) {
    Canvas c(10, 10, clWhite);
    c.Pen.Color = clRed;
    c.Brush.Color = clBlue;
    // Rectangle(2, 2, 6, 5) frames columns 2..5 and rows 2..4, and the brush fills the inside.
    c.Rectangle(2, 2, 6, 5);
    EXPECT_EQ(c.Pixel(2, 2), clRed);
    EXPECT_EQ(c.Pixel(5, 4), clRed);  // last column and row inside the box carry the frame
    EXPECT_EQ(c.Pixel(6, 4), clWhite);
    EXPECT_EQ(c.Pixel(5, 5), clWhite);
    EXPECT_EQ(c.Pixel(3, 3), clBlue);
    c.Brush.Color = clGreen;
    // FillRect uses only the brush, with the same exclusive right and bottom: {0, 0, 2, 2} covers
    // columns and rows 0..1.
    c.FillRect({0, 0, 2, 2});
    EXPECT_EQ(c.Pixel(1, 1), clGreen);
    EXPECT_EQ(c.Pixel(2, 1), clWhite);
}

TEST(Canvas, XorTwiceRestoresAndNotXorWithBlackInverts) {
    Canvas c(20, 20, rgb(192, 192, 192));
    c.Pen.Mode = PenMode::Xor;
    c.Pen.Color = rgb(255, 0, 0);
    c.MoveTo(0, 5);
    c.LineTo(10, 5);
    // Xor with pure red flips only the red channel: 192 ^ 255 = 63.
    EXPECT_EQ(c.Pixel(3, 5), rgb(192 ^ 255, 192, 192));
    c.MoveTo(0, 5);
    c.LineTo(10, 5);
    // A second Xor with the same colour undoes the first.
    EXPECT_EQ(c.Pixel(3, 5), rgb(192, 192, 192));

    c.Pen.Mode = PenMode::NotXor;
    c.Pen.Color = clBlack;
    c.MoveTo(2, 2);
    c.LineTo(2, 8);
    // NotXor with black is ~(0 ^ d), so each channel is inverted: 255 - 192 = 63.
    EXPECT_EQ(c.Pixel(2, 4), rgb(63, 63, 63));
    c.MoveTo(2, 2);
    c.LineTo(2, 8);
    // Inverting twice brings back 192.
    EXPECT_EQ(c.Pixel(2, 4), rgb(192, 192, 192));

    // Thick lines and ellipses go through the painter and obey the same modes.
    c.Pen.Width = 3;
    // A NotXor pass maps d to ~(s ^ d), and a second pass gives ~(s ^ ~(s ^ d)) = d. The box comes
    // back silver only if each ellipse touches each pixel exactly once.
    c.Pen.Mode = PenMode::NotXor;
    c.Ellipse(10, 10, 18, 18);
    c.Ellipse(10, 10, 18, 18);
    for (int y = 10; y < 18; ++y)
        for (int x = 10; x < 18; ++x) EXPECT_EQ(c.Pixel(x, y), rgb(192, 192, 192));
}

TEST(Canvas, DottedPenLeavesGaps) {
    Canvas c(20, 3, clWhite);
    c.Pen.Style = PenStyle::Dot;
    c.MoveTo(0, 1);
    c.LineTo(12, 1);
    // The dot pattern is three pixels on and three off: pixels 0..2 drawn, 3..5 gap, 6 drawn
    // again.
    EXPECT_EQ(c.Pixel(0, 1), clBlack);
    EXPECT_EQ(c.Pixel(3, 1), clWhite);
    EXPECT_EQ(c.Pixel(6, 1), clBlack);
}

TEST(Canvas, GapsOfAStyledPenTakeTheBrushAndTheSameLineTwiceErasesIt) {
    Canvas c(20, 3, rgb(192, 192, 192));
    // ~(white ^ d) = d, so the white NotXor dots leave pixels unchanged. Only the brush-coloured
    // gaps change anything.
    c.Pen = {clWhite, 1, PenStyle::Dot, PenMode::NotXor};
    c.Brush = {rgb(192, 192, 192), BrushStyle::Solid};
    c.MoveTo(0, 1);
    c.LineTo(12, 1);
    EXPECT_EQ(c.Pixel(0, 1), rgb(192, 192, 192));  // a white not-XOR dot leaves the pixel as it was
    EXPECT_EQ(c.Pixel(3, 1), clWhite);             // a gap: not (silver xor silver)
    c.MoveTo(0, 1);                                // the pattern starts afresh
    c.LineTo(12, 1);
    // The gaps now give ~(silver ^ white) = silver again, and the dots still change nothing. The
    // end pixel x = 12 and everything past it were never touched.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(c.Pixel(x, 1), rgb(192, 192, 192)) << x;
}

TEST(Canvas, TextIsDrawnInTheFontColourWithATransparentBrush) {
    Canvas c(80, 20, clWhite);
    c.Font.Color = clRed;
    // With a clear brush no background box is painted, so only glyph pixels can turn red.
    c.Brush.Style = BrushStyle::Clear;
    c.TextOut(2, 2, "W8");
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) red += c.Pixel(x, y) == clRed;
    // Only exactly red pixels are counted, so the check asks for a modest number of them.
    EXPECT_GT(red, 10);
    EXPECT_GT(c.TextWidth("WWW"), c.TextWidth("W"));
}

TEST(Canvas, CopyRectCopiesPixels) {
    Canvas a(10, 10, clWhite), b(10, 10, clBlack);
    a.SetPixel(3, 3, clRed);
    // The source rectangle {2, 2, 7, 7} of a maps onto {0, 0, 5, 5} of b. So a(3,3) lands on
    // b(1,1), and b(6,6) lies outside the target and stays black.
    b.CopyRect({0, 0, 5, 5}, a, {2, 2, 7, 7});
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    EXPECT_EQ(b.Pixel(6, 6), clBlack);
}

// A canvas the size of a large window lies in pixel memory of its own: it draws, copies, hands out
// its image and changes size as a small one does, and a copy drawn on has pixels of its own.
TEST(Canvas, AWindowSizedCanvasDrawsCopiesAndResizesAsASmallOne) {
    Canvas big(1600, 1200, clSilver);
    EXPECT_EQ(big.Pixel(0, 0), clSilver);
    EXPECT_EQ(big.Pixel(1599, 1199), clSilver);
    big.Pen.Color = clRed;
    big.MoveTo(0, 1199);
    big.LineTo(1600, 1199);
    // The copy gets pixels of its own: drawing on it leaves big unchanged.
    Canvas copy(big);
    copy.SetPixel(5, 1199, clBlue);
    EXPECT_EQ(big.Pixel(5, 1199), clRed);
    EXPECT_EQ(copy.Pixel(5, 1199), clBlue);
    EXPECT_EQ(copy.Pixel(1599, 1199), clRed);
    const QImage shown = std::as_const(big).image();  // as a widget keeps it while painting
    big.resize(10, 10, clWhite);
    // The image handed out before the resize keeps the old pixels.
    EXPECT_EQ(shown.pixel(1599, 1199), qRgb(255, 0, 0));
    // No contents are expected after resizeForOverwrite. The CopyRect below covers the area that
    // is checked.
    big.resizeForOverwrite(1700, 1300);
    ASSERT_EQ(big.width(), 1700);
    ASSERT_EQ(big.height(), 1300);
    big.CopyRect({0, 0, 1600, 1200}, copy, {0, 0, 1600, 1200});
    EXPECT_EQ(big.Pixel(5, 1199), clBlue);
    // (1599,0) was silver in the copy and is copied over.
    EXPECT_EQ(big.Pixel(1599, 0), clSilver);
}

namespace {

// The thin-line rule stepped pixel by pixel over the whole line, on a plain pixel array: what the
// canvas must draw however much of the line lies off the image.
struct ReferenceLines {
    // Image size; px is row-major with w pixels per row.
    int w, h;
    // Pixels held as 0xRRGGBB, the byte order opposite to TColor.
    std::vector<uint32_t> px;
    // Pattern steps since the last MoveTo. The test resets it at each MoveTo, and it carries over
    // consecutive LineTo calls.
    int phase = 0;
    ReferenceLines(int width, int height, uint32_t fill) : w(width), h(height), px(width * height, fill) {}
    // The pattern alternates lengths on and off, so an odd index means a gap. Example: DashDot has
    // period 24; phase 10 gives p = 10, 10 - 9 = 1 < 6 at index 1, so it is a gap.
    static bool gapAt(PenStyle s, int phase) {
        static const std::vector<int> dash = {18, 6}, dot = {3, 3}, dashDot = {9, 6, 3, 6},
                                      dashDotDot = {9, 3, 3, 3, 3, 3};
        // Any style not named here falls to dashDotDot; plot calls this only for non-Solid pens.
        const std::vector<int>* pat = s == PenStyle::Dash      ? &dash
                                      : s == PenStyle::Dot     ? &dot
                                      : s == PenStyle::DashDot ? &dashDot
                                                               : &dashDotDot;
        int period = 0;
        for (int v : *pat) period += v;
        int p = phase % period;
        for (size_t i = 0; i < pat->size(); ++i) {
            if (p < (*pat)[i]) return i % 2 == 1;
            p -= (*pat)[i];
        }
        return false;
    }
    // The phase advances for every pixel of the line, including those off the image, and before
    // the clip test. Visible dots therefore depend on how much of the line lies before the image.
    void plot(const TPen& pen, const TBrush& brush, int x, int y) {
        bool gap = false;
        if (pen.Style != PenStyle::Solid) gap = gapAt(pen.Style, phase++);
        // With a clear brush a gap leaves the pixel alone. With a solid brush the gap is painted
        // in the brush colour through the pen mode.
        if (gap && brush.Style != BrushStyle::Solid) return;
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const TColor c = gap ? brush.Color : pen.Color;
        const uint32_t src = (redOf(c) << 16) | (greenOf(c) << 8) | blueOf(c), dst = px[y * w + x];
        uint32_t out = src;
        if (pen.Mode == PenMode::Xor) out = src ^ dst;
        if (pen.Mode == PenMode::NotXor) out = ~(src ^ dst) & 0xFFFFFF;
        // Not ignores the colour and inverts the destination.
        if (pen.Mode == PenMode::Not) out = ~dst & 0xFFFFFF;
        px[y * w + x] = out;
    }
    // Integer Bresenham for all octants. The loop stops on reaching (x1,y1), so the end pixel is
    // never plotted and a zero-length line plots nothing. Example (0,0) to (3,1): dx = 3, dy = -1,
    // err = 2 plots (0,0), (1,0), (2,1).
    void line(const TPen& pen, const TBrush& brush, int x0, int y0, int x1, int y1) {
        int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (!(x0 == x1 && y0 == y1)) {
            plot(pen, brush, x0, y0);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
};

}  // namespace

TEST(Canvas, LinesReachingOffTheImageDrawExactlyTheirVisiblePixels) {
    const int w = 37, h = 23;
    Canvas c(w, h, rgb(192, 192, 192));
    // 0xC0C0C0 is the same silver in the reference's RGB order.
    ReferenceLines ref(w, h, 0xC0C0C0);
    // A fixed seed makes every run draw the same lines.
    std::mt19937 rnd(12345);
    const auto coord = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot, PenStyle::DashDotDot};
    const PenMode modes[] = {PenMode::Copy, PenMode::Xor, PenMode::NotXor, PenMode::Not};
    int x = 0, y = 0;
    for (int i = 0; i < 4000; ++i) {
        // Every fifth line starts a new path, and the reference pattern restarts with it as the
        // canvas's does.
        if (i % 5 == 0) {
            x = coord(-70, 110);
            y = coord(-60, 90);
            c.MoveTo(x, y);
            ref.phase = 0;
        }
        // Width 1 keeps the thin-line rule; colour, style and mode vary per segment.
        c.Pen = {rgb(coord(0, 255), coord(0, 255), coord(0, 255)), 1, styles[coord(0, 4)], modes[coord(0, 3)]};
        c.Brush = {rgb(coord(0, 255), 7, 9), coord(0, 1) ? BrushStyle::Solid : BrushStyle::Clear};
        const int nx = coord(-70, 110), ny = coord(-60, 90);
        c.LineTo(nx, ny);
        ref.line(c.Pen, c.Brush, x, y, nx, ny);
        x = nx;
        y = ny;
    }
    int differing = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const uint32_t v = ref.px[py * w + px];
            // Converts the reference RGB value back to a TColor for the comparison.
            differing += c.Pixel(px, py) != rgb(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
        }
    EXPECT_EQ(differing, 0);
}

TEST(Canvas, LinesBetweenTheExtremeCoordinatesFinishAndShowTheirVisiblePart) {
    const int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    Canvas c(100, 50, clWhite);
    // The line spans about 2^32 pixels, of which only row 5 from x = 0 to 99 is visible.
    c.MoveTo(kMin, 5);  // across the whole range of coordinates
    c.LineTo(kMax, 5);
    c.MoveTo(-1000000000, -1000000000);  // the diagonal through the image
    c.LineTo(1000000000, 1000000000);
    c.MoveTo(kMax, kMax);  // never on the image
    // Both ends lie far below and right of the image, so this line must finish and draw nothing.
    c.LineTo(kMin, kMax - 3);
    c.Pen.Style = PenStyle::Dot;
    c.Brush.Style = BrushStyle::Clear;
    c.MoveTo(kMin, 40);  // the pattern still counts the 2^31 pixels before the image
    c.LineTo(kMax, 40);
    int drawn = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            // A pixel's index along the dotted line is x + 2^31, drawn when that index mod 6 is
            // below 3. Since 2^31 mod 6 = 2, x = 0 is drawn, x = 1..3 are gaps and x = 4 is drawn.
            const bool expected = y == 5 || x == y || (y == 40 && ((int64_t{1} << 31) + x) % 6 < 3);
            EXPECT_EQ(c.Pixel(x, y), expected ? clBlack : clWhite) << x << "," << y;
            drawn += c.Pixel(x, y) == clBlack;
        }
    // Row 5 and the diagonal alone give 149 pixels; the dots of row 40 push the count past 150.
    EXPECT_GT(drawn, 150);
}

// Wide solid lines must match QPainter pixel for pixel, unantialiased with round caps and joins,
// in three modes.
TEST(Canvas, ShortWideLinesSetThePixelsThePainterWouldInEveryMode) {
    const PenMode modes[] = {PenMode::Copy, PenMode::Xor, PenMode::NotXor};
    const QPainter::CompositionMode painterModes[] = {QPainter::CompositionMode_SourceOver,
                                                      QPainter::RasterOp_SourceXorDestination,
                                                      QPainter::RasterOp_NotSourceXorDestination};
    int compared = 0;
    for (int m = 0; m < 3; ++m)
        for (int width : {2, 3, 5})
            for (int dx = -21; dx <= 21; dx += 7)
                for (int dy = -14; dy <= 14; dy += 7)
                    for (int x0 : {30, 47}) {
                        // A fresh canvas and reference for every case keep the modes from
                        // compounding.
                        Canvas c(100, 100, rgb(100, 150, 200));
                        c.Pen = TPen{rgb(10, 200, 30), width, PenStyle::Solid, modes[m]};
                        c.MoveTo(x0, 50);
                        c.LineTo(x0 + dx, 50 + dy);
                        QImage expected(100, 100, QImage::Format_RGB32);
                        expected.fill(QColor(100, 150, 200));
                        {
                            QPainter p(&expected);
                            p.setRenderHint(QPainter::Antialiasing, false);
                            p.setCompositionMode(painterModes[m]);
                            QPen pen(QColor(10, 200, 30));
                            pen.setWidth(width);
                            pen.setCapStyle(Qt::RoundCap);
                            pen.setJoinStyle(Qt::RoundJoin);
                            p.setPen(pen);
                            p.drawLine(x0, 50, x0 + dx, 50 + dy);
                        }
                        // The canvas image is converted to RGB32 so format differences do not
                        // affect the comparison.
                        ASSERT_EQ(c.image().convertToFormat(QImage::Format_RGB32), expected)
                            << "mode " << m << " width " << width << " from " << x0 << " by " << dx << "," << dy;
                        ++compared;
                    }
    // 3 modes × 3 widths × 7 dx steps × 5 dy steps × 2 starts = 630 cases.
    EXPECT_EQ(compared, 3 * 3 * 7 * 5 * 2);
}
