// Where the display sits in the window, how it is scaled, and where the mouse points.
#include "hosts/layout.h"

#include "platform/machine/render.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutTest, PictureIsFourToThreeAtWholeMultiplesWhenTheWindowAllows) {
    struct Case {
        int windowW, windowH;
        PictureRect expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}}, // full screen: a whole multiple, centred
        {700, 500, {30, 10, 640, 480}},     {1279, 2000, {319, 760, 640, 480}},
        {400, 400, {0, 50, 400, 300}}, // too small for 640 x 480: as large as fits
        {600, 300, {100, 0, 400, 300}},     {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        PictureRect r = pictureRect(c.windowW, c.windowH);
        SCOPED_TRACE(std::to_string(c.windowW) + " x " + std::to_string(c.windowH));
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(LayoutTest, FirstWindowIsTheLargestMultipleThatFitsTheScreen) {
    EXPECT_EQ(defaultScale(1024, 768), 1);
    EXPECT_EQ(defaultScale(1920, 1050), 2);
    EXPECT_EQ(defaultScale(3840, 2160), 4);
    EXPECT_EQ(defaultScale(800, 500), 1); // never below 1
}

// The partial redraw relies on firstDestOf being the exact inverse of sourceAt: a change in
// display pixels [a, b) is exactly the window pixels [firstDestOf(a), firstDestOf(b)).
TEST(LayoutTest, ScalingMapsAndTheirInverseAgree) {
    const std::pair<int, int> sizes[] = {{480, 400}, {960, 400}, {1280, 640}, {640, 640},
                                         {300, 400}, {7, 640},   {1, 400}};
    for (auto [dest, source] : sizes) {
        SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(dest));
        for (int s = 0; s <= source; ++s) {
            int d = firstDestOf(s, dest, source);
            ASSERT_TRUE(d == dest || sourceAt(d, dest, source) >= s) << s;
            ASSERT_TRUE(d == 0 || sourceAt(d - 1, dest, source) < s) << s;
        }
        for (int d = 0; d < dest; ++d)
            ASSERT_LT(sourceAt(d, dest, source), source);
        EXPECT_EQ(firstDestOf(source, dest, source), dest);
    }
}

TEST(LayoutTest, MouseCoversTheDriverRangeAndReturnsWhereTheProgramPutIt) {
    const PictureRect rects[] = {{0, 0, 640, 480}, {320, 60, 1280, 960}, {30, 10, 1920, 1440}};
    for (const PictureRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        DriverPoint topLeft = driverPointAt(r, r.x, r.y);
        DriverPoint bottomRight = driverPointAt(r, r.x + r.w - 1, r.y + r.h - 1);
        EXPECT_EQ(topLeft.x, 0);
        EXPECT_EQ(topLeft.y, 0);
        EXPECT_EQ(bottomRight.x, 639);
        EXPECT_EQ(bottomRight.y, 199);
        DriverPoint outside = driverPointAt(r, r.x - 50, r.y + r.h + 50); // the black border
        EXPECT_EQ(outside.x, 0);
        EXPECT_EQ(outside.y, 199);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 640; ++x) {
                DriverPoint w = windowPointOf(r, x, y);
                DriverPoint back = driverPointAt(r, w.x, w.y);
                ASSERT_EQ(back.x, x) << "at " << x << ", " << y;
                ASSERT_EQ(back.y, y) << "at " << x << ", " << y;
            }
        }
    }
}

} // namespace
