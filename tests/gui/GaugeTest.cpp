// The gauge's bar and percentage, read back as pixels, in both looks.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "gui/KwGuage.h"

using namespace widgettest;

namespace {

const unsigned BLUE = 0x0000FF;

struct GaugeDesk {
    Desk desk;
    KwGuage* gauge;
    GaugeDesk(int look3D, int w, int h) : desk(w + 40, h + 40, look3D)
    {
        gauge = new KwGuage;
        desk.Add(gauge, 20, 20, w, h, false);
    }
    Shot Show()
    {
        desk.Show();
        return Shot(WindowOf(gauge));
    }
};

// The run of bar-coloured pixels along a row or column.
std::vector<int> BlueAlongRow(const Shot& s, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < s.width; ++x)
        if (s.At(x, y) == BLUE)
            xs.push_back(x);
    return xs;
}

} // namespace

// Catches a bar of the wrong length, origin or thickness, a bar not cut one
// pixel short at the end, and a flat look that does not widen the bar.
TEST(Gauge, SolidBarGeometry)
{
    static const struct {
        int look3D, horizontal, w, h, value;
        int x, y, bw, bh; // expected bar rectangle
    } rows[] = {
        {1, 1, 200, 20, 50, 3, 3, 97, 14},
        {1, 1, 200, 20, 100, 3, 3, 193, 14},
        {0, 1, 200, 20, 100, 2, 2, 195, 16},
        {0, 1, 200, 20, 25, 2, 2, 49, 16},
        {1, 0, 20, 100, 50, 3, 50, 14, 47},   // grows from the bottom edge, 97 exclusive
        {1, 0, 20, 100, 100, 3, 3, 14, 94},   // not cut at the top
        {0, 0, 20, 100, 100, 2, 2, 16, 96},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        GaugeDesk d(rows[i].look3D, rows[i].w, rows[i].h);
        d.gauge->SetHorizontal(rows[i].horizontal);
        d.gauge->SetValue(rows[i].value);
        Shot s = d.Show();
        int left = s.width, top = s.height, right = -1, bottom = -1;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (s.At(x, y) != BLUE)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "row " << i << ": no bar";
        EXPECT_EQ(left, rows[i].x) << "row " << i;
        EXPECT_EQ(top, rows[i].y) << "row " << i;
        EXPECT_EQ(right - left + 1, rows[i].bw) << "row " << i;
        EXPECT_EQ(bottom - top + 1, rows[i].bh) << "row " << i;
        EXPECT_EQ(s.Count(BLUE, 0, 0, s.width, s.height), rows[i].bw * rows[i].bh) << "row " << i;
        if (rows[i].look3D)
            EXPECT_EQ(s.At(0, 0), 0xACA899u) << "row " << i << ": sunken frame";
        else
            EXPECT_EQ(s.At(0, 0), BLACK) << "row " << i << ": flat frame";
    }
}

// Catches chunks of the wrong size or gap, and a last piece that is not cut
// (or not empty when the length ends in a gap).
TEST(Gauge, ChunkedBar)
{
    static const struct {
        int horizontal, value;
        std::vector<std::pair<int, int>> runs; // [from, to] of bar pixels along the axis
    } rows[] = {
        {1, 60, {{3, 16}, {19, 32}, {35, 48}, {51, 58}}},
        {1, 50, {{3, 16}, {19, 32}, {35, 48}}},
        {0, 60, {{83, 96}, {67, 80}, {51, 64}, {41, 48}}},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        bool horizontal = rows[i].horizontal != 0;
        GaugeDesk d(1, horizontal ? 100 : 20, horizontal ? 20 : 100);
        d.gauge->SetHorizontal(rows[i].horizontal);
        d.gauge->SetChunked(1);
        d.gauge->SetValue(rows[i].value);
        Shot s = d.Show();
        std::vector<int> along;
        for (int k = 0; k < 100; ++k)
            if ((horizontal ? s.At(k, 10) : s.At(10, k)) == BLUE)
                along.push_back(k);
        std::vector<int> expected;
        for (auto run : rows[i].runs)
            for (int k = run.first; k <= run.second; ++k)
                expected.push_back(k);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(along, expected) << "row " << i;
    }
}

// Catches digits in the wrong colour for where the bar ends, a missing
// leading zero, and a percentage drawn on a vertical gauge.
TEST(Gauge, PercentageTurnsWhiteWhereTheBarPassed)
{
    // 200 x 20, 3-D: cx = 88; the glyphs stand at 88 ("tens"), 96 and 104 ("%").
    static const struct {
        int value;
        bool tensWhite, unitsWhite, signWhite;
    } rows[] = {
        {5, false, false, false},  // bar ends at 12, left of all
        {48, true, false, false},  // e = 96: only the tens lie left of it
        {50, true, true, false},   // e = 100: 96 < e <= 104
        {60, true, true, true},
        {100, true, true, true},   // "100%" in white
    };
    // The flat look widens the bar by a pixel each side and starts it a pixel
    // earlier, so its end e lands on the same columns for these values.
    for (size_t n = 0; n < 2 * sizeof(rows) / sizeof(rows[0]); ++n) {
        size_t i = n % (sizeof(rows) / sizeof(rows[0]));
        int look3D = n < sizeof(rows) / sizeof(rows[0]) ? 1 : 0;
        GaugeDesk d(look3D, 200, 20);
        d.gauge->SetShowText(1);
        d.gauge->SetValue(rows[i].value);
        Shot s = d.Show();
        SaveShot(d.desk.Window(), "gauge-text-" + std::to_string(rows[i].value) +
                                      (look3D ? "-3d" : "-flat"));
        // Text pixels are the ones neither white ground nor blue bar, or
        // white ones inside the bar's rows over the bar's span.
        auto ink = [&](int x0, int x1, unsigned colour) {
            return s.Count(colour, x0, 3, x1, 17);
        };
        int inset = look3D ? 0 : 1;
        int e = (194 + 2 * inset) * rows[i].value / 100 - inset + 3;
        if (rows[i].value == 100) {
            EXPECT_EQ(ink(84, 116, BLACK), 0) << "row " << i << ", look " << look3D;
            EXPECT_GT(ink(84, 116, WHITE), 10) << "row " << i << ", look " << look3D;
            continue;
        }
        struct { int x0, x1; bool white; const char* name; } glyphs[] = {
            {88, 95, rows[i].tensWhite, "tens"},
            {96, 103, rows[i].unitsWhite, "units"},
            {104, 113, rows[i].signWhite, "sign"},
        };
        for (auto& gl : glyphs) {
            int white = gl.x0 < e ? ink(gl.x0, std::min(gl.x1, e), WHITE) : 0;
            int black = ink(gl.x0, gl.x1, BLACK);
            if (gl.white) {
                EXPECT_EQ(black, 0) << "row " << i << ", look " << look3D << ", " << gl.name;
                EXPECT_GT(white, 0) << "row " << i << ", look " << look3D << ", " << gl.name;
            } else {
                EXPECT_GT(black, 0) << "row " << i << ", look " << look3D << ", " << gl.name;
            }
        }
    }

    GaugeDesk v(1, 20, 100);
    v.gauge->SetHorizontal(0);
    v.gauge->SetShowText(1);
    v.gauge->SetValue(5);
    Shot s = v.Show();
    EXPECT_EQ(s.Count(BLACK, 3, 3, 17, 97), 0) << "percentage on a vertical gauge";
}

// Catches a division by zero for an empty product tree: the installer sets
// the maximum to the number of files, which may be 0.
TEST(Gauge, MaximumZeroReadsFullWithoutFailing)
{
    for (int look3D = 1; look3D >= 0; --look3D) {
        GaugeDesk d(look3D, 200, 20);
        d.gauge->SetShowText(1);
        d.gauge->SetMaximum(0);
        d.gauge->SetValue(0);
        Shot s = d.Show();
        int i = look3D ? 0 : 1;
        std::vector<int> row = BlueAlongRow(s, 10);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row.front(), 3 - i);
        EXPECT_EQ(row.back(), 3 - i + 194 + 2 * i - 2);
        EXPECT_GT(s.Count(WHITE, 84, 3, 116, 17), 10) << "\"100%\" in white";

        // A chunked and a vertical one take the same path.
        d.gauge->SetChunked(1);
        d.gauge->Repaint();
        d.gauge->SetHorizontal(0);
        d.gauge->Repaint();
        Pump(50);
        SaveShot(d.desk.Window(), std::string("gauge-max0-") + (look3D ? "3d" : "flat"));
    }
}
