/*
 * Tests TPlotList, a singly linked list of curves keyed by curve number, and TPaintPage, an
 * off-screen bitmap sized from a screen rectangle. AddOrReplace puts a new curve at the head, or
 * overwrites the values of an existing one. Find, Remove, AppendFrom, Clear and the copy
 * constructor are checked against the order that Walk reads. The flat-curve test checks that runs
 * of zeros and of index x values are shared between curves, and that no edit to one curve reaches
 * another.
 */
#include "controls/PlotList.h"
#include "controls/PaintPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kv;

namespace {

// Reads the curve numbers from Head along Next, so the result is the list's order: the newest
// curve first.
std::vector<int> Walk(const TPlotList& list) {
    std::vector<int> out;
    for (const TPlotListMember* m = list.Head(); m; m = m->Next)
        out.push_back(m->CurveNumber);
    return out;
}

// With these x values the first count entries equal their indexes 0, 1, 2, 3, which the shared-run
// tests rely on. The y values are all distinct and non-zero.
const double kX[] = {0, 1, 2, 3};
const double kY[] = {-1, -2, -3, -4};

// AddOrReplace returns false for a curve number not yet held. The copy walks the source from its
// head and adds each curve at its own head, so 40, 39, 33 comes out as 33, 39, 40.
TEST(PlotListTest, NewCurvesGoToTheHeadAndACopyRunsReversed) {
    TPlotList list;
    EXPECT_FALSE(list.AddOrReplace(kX, kY, 4, 33, clPurple, TMyPlotStyle::Line));
    EXPECT_FALSE(list.AddOrReplace(kX, kY, 2, 39, clRed, TMyPlotStyle::Square));
    EXPECT_FALSE(list.AddOrReplace(kX, kY, 3, 40, clLime, TMyPlotStyle::LineSquare));
    EXPECT_EQ(Walk(list), (std::vector<int>{40, 39, 33}));
    TPlotList copy(list);
    EXPECT_EQ(Walk(copy), (std::vector<int>{33, 39, 40}));
    TPlotListMember* m = nullptr;
    ASSERT_TRUE(copy.Find(39, m));
    // Count 2 takes only the first two entries of kX and kY, so X is {0, 1} and Y is {-1, -2}.
    EXPECT_EQ(m->Count, 2);
    EXPECT_EQ(m->Y, (std::vector<double>{-1, -2}));
    EXPECT_EQ(m->Colour, clRed);
    EXPECT_EQ(m->Style, TMyPlotStyle::Square);
    EXPECT_EQ(m->X, (std::vector<double>{0, 1}));
    // New values for either leave the other's as they were.
    const double y2[] = {7, 8};
    // m points into the copy, so it must still read {-1, -2} after the source's curve 39 gets {7,
    // 8}.
    list.AddOrReplace(kX, y2, 2, 39, clRed, TMyPlotStyle::Square);
    EXPECT_EQ(m->Y, (std::vector<double>{-1, -2}));
    // kY + 2 starts at -3, so the copy's curve 39 becomes {-3, -4}, and the source keeps {7, 8}.
    copy.AddOrReplace(kX, kY + 2, 2, 39, clRed, TMyPlotStyle::Square);
    TPlotListMember* original = nullptr;
    ASSERT_TRUE(list.Find(39, original));
    EXPECT_EQ(original->Y, (std::vector<double>{7, 8}));
    EXPECT_EQ(m->Y, (std::vector<double>{-3, -4}));
}

// A second AddOrReplace on curve 7 returns true. It takes the new count, x and y values, but keeps
// the blue colour and HollowSquare style given when the curve was first added.
TEST(PlotListTest, ReplacingKeepsColourAndStyleAndTakesTheNewLength) {
    TPlotList list;
    list.AddOrReplace(kX, kY, 4, 7, clBlue, TMyPlotStyle::HollowSquare);
    const double y2[] = {5, 6};
    EXPECT_TRUE(list.AddOrReplace(kX, y2, 2, 7, clRed, TMyPlotStyle::Line));
    TPlotListMember* m = nullptr;
    ASSERT_TRUE(list.Find(7, m));
    EXPECT_EQ(m->Count, 2);
    EXPECT_EQ(m->X, (std::vector<double>{0, 1}));
    EXPECT_EQ(m->Y, (std::vector<double>{5, 6}));
    EXPECT_EQ(m->Colour, clBlue);
    EXPECT_EQ(m->Style, TMyPlotStyle::HollowSquare);
    // Replacing a curve keeps its place in the list and adds no member.
    EXPECT_EQ(Walk(list), (std::vector<int>{7}));
    // A negative count gives an empty curve, not a bad copy.
    EXPECT_TRUE(list.AddOrReplace(kX, kY, -5, 7, clRed, TMyPlotStyle::Line));
    ASSERT_TRUE(list.Find(7, m));
    EXPECT_EQ(m->Count, 0);
    EXPECT_TRUE(m->X.empty());
}

TEST(PlotListTest, RemoveAndAppend) {
    TPlotList list;
    for (int curve : {1, 2, 3})
        list.AddOrReplace(kX, kY, 4, curve, clBlack, TMyPlotStyle::Line);
    EXPECT_EQ(Walk(list), (std::vector<int>{3, 2, 1}));
    // Removal is checked at the head, at the tail and on the last member, with Head then null.
    // Remove returns false for a number not held.
    EXPECT_TRUE(list.Remove(3)); // the head: its successor becomes the head
    EXPECT_EQ(Walk(list), (std::vector<int>{2, 1}));
    EXPECT_TRUE(list.Remove(1)); // the tail
    EXPECT_EQ(Walk(list), (std::vector<int>{2}));
    EXPECT_FALSE(list.Remove(9));
    TPlotListMember* m = nullptr;
    EXPECT_FALSE(list.Find(9, m));
    // A failed Find leaves m as it was before the call, here null.
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(list.Remove(2)); // the only member
    EXPECT_EQ(list.Head(), nullptr);

    TPlotList a, b;
    a.AddOrReplace(kX, kY, 4, 33, clPurple, TMyPlotStyle::Line);
    b.AddOrReplace(kX, kY, 1, 33, clRed, TMyPlotStyle::Square);
    b.AddOrReplace(kX, kY, 2, 2, clRed, TMyPlotStyle::Square);
    // b walks as 2, 33. Curve 2 is new to a and goes to its head. Curve 33 is replaced, so it
    // takes b's count of 1 but keeps a's purple.
    a.AppendFrom(b); // 2 is new (to the head), 33 is replaced
    EXPECT_EQ(Walk(a), (std::vector<int>{2, 33}));
    ASSERT_TRUE(a.Find(33, m));
    EXPECT_EQ(m->Count, 1);
    EXPECT_EQ(m->Colour, clPurple);
    a.Clear();
    EXPECT_EQ(a.Head(), nullptr);
}

// Curve 1 has x values that are not its indexes (2.5 at index 2). Curves 2 and 3 use index values
// of different lengths.
TEST(PlotListTest, XValuesOtherThanIndexesAreKeptAsGiven) {
    TPlotList list;
    const double x[] = {0, 1, 2.5, 3}, index[] = {0, 1, 2, 3};
    list.AddOrReplace(x, kY, 4, 1, clBlack, TMyPlotStyle::Line);
    list.AddOrReplace(index, kY, 4, 2, clBlack, TMyPlotStyle::Line);
    list.AddOrReplace(index, kY, 3, 3, clBlack, TMyPlotStyle::Line);
    TPlotListMember *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(list.Find(1, a) && list.Find(2, b) && list.Find(3, c));
    EXPECT_EQ(a->X, (std::vector<double>{0, 1, 2.5, 3}));
    EXPECT_EQ(b->X, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(c->X, (std::vector<double>{0, 1, 2}));
    // Replacing index values by others leaves the other curves' values alone.
    list.AddOrReplace(x, kY, 4, 2, clBlack, TMyPlotStyle::Line);
    EXPECT_EQ(b->X, (std::vector<double>{0, 1, 2.5, 3}));
    EXPECT_EQ(c->X, (std::vector<double>{0, 1, 2}));
}

TEST(PlotListTest, FlatCurvesShareOneRunAndEditsNeverReachAnotherCurve) {
    const std::vector<double> zeros(4, 0.0), negativeZeros(4, -0.0);
    TPlotList a, b;
    a.AddOrReplace(kX, zeros.data(), 4, 1, clBlack, TMyPlotStyle::Line);
    b.AddOrReplace(kX, zeros.data(), 4, 1, clBlack, TMyPlotStyle::Line);
    b.AddOrReplace(kX, negativeZeros.data(), 4, 2, clBlack, TMyPlotStyle::Line);
    TPlotListMember *a1 = nullptr, *b1 = nullptr, *b2 = nullptr;
    ASSERT_TRUE(a.Find(1, a1) && b.Find(1, b1) && b.Find(2, b2));
    // Flat y runs are shared across separate lists, and so are the index x runs of curves that use
    // kX.
    EXPECT_TRUE(a1->Y.SharesWith(b1->Y));
    EXPECT_TRUE(a1->X.SharesWith(b2->X));
    // -0 is not +0 bit for bit: such a curve keeps its own values.
    EXPECT_FALSE(b2->Y.SharesWith(b1->Y));
    // -0.0 compares equal to 0.0, so signbit is what shows that the stored value kept its sign.
    EXPECT_TRUE(std::signbit(b2->Y[3]));

    // A curve that leaves the shared zeros it held alone, or values of its own, changes no other
    // curve, and the next flat curve reads zeros.
    a.Clear();
    b.Clear();
    // Curve 1 in b switches between zeros and its own values. kY + 0 repeats kY. After each
    // switch, a fresh flat curve 3 in a must read zeros, and curve 1 must read exactly what it was
    // given.
    for (const double* y : {zeros.data(), kY, zeros.data(), kY + 0}) {
        b.AddOrReplace(kX, y, 4, 1, clBlack, TMyPlotStyle::Line);
        a.AddOrReplace(kX, zeros.data(), 4, 3, clBlack, TMyPlotStyle::Line);
        ASSERT_TRUE(b.Find(1, b1) && a.Find(3, a1));
        EXPECT_EQ(b1->Y, std::vector<double>(y, y + 4));
        EXPECT_EQ(a1->Y, zeros);
        // Removes curve 3 so that the next pass adds it anew rather than replacing it.
        a.Remove(3);
    }
    // The same for x values that were the shared indexes.
    b.Clear();
    TPlotList c;
    const double x2[] = {5, 6, 7, 8};
    c.AddOrReplace(kX, kY, 4, 5, clBlack, TMyPlotStyle::Line);
    // Curve 5 drops its index x values for {5, 6, 7, 8}. Curve 6, added next with kX, must still
    // read 0 to 3.
    c.AddOrReplace(x2, kY, 4, 5, clBlack, TMyPlotStyle::Line);
    c.AddOrReplace(kX, kY, 4, 6, clBlack, TMyPlotStyle::Line);
    TPlotListMember* c6 = nullptr;
    ASSERT_TRUE(c.Find(6, c6));
    EXPECT_EQ(c6->X, (std::vector<double>{0, 1, 2, 3}));
}

// The page is empty until SetPageRect. The arguments are left, top, right, bottom, so (10, 20,
// 110, 70) gives a 100 by 50 bitmap whose own rectangle starts at the origin.
TEST(PaintPageTest, PageRectSizesTheBitmap) {
    TPaintPage page;
    EXPECT_EQ(page.Bitmap()->Width(), 0);
    EXPECT_EQ(page.Bitmap()->Height(), 0);
    page.SetPageRect(10, 20, 110, 70);
    EXPECT_EQ(page.Bitmap()->Width(), 100);
    EXPECT_EQ(page.Bitmap()->Height(), 50);
    EXPECT_EQ(page.BitmapRect(), Rect(0, 0, 100, 50));
    EXPECT_EQ(page.ScreenRect(), Rect(10, 20, 110, 70));
    // Fill is checked at both corner pixels, (0, 0) and (99, 49).
    page.Fill(clTeal);
    EXPECT_EQ(page.Bitmap()->Canvas()->Pixel(0, 0), clTeal);
    EXPECT_EQ(page.Bitmap()->Canvas()->Pixel(99, 49), clTeal);
    TFont f;
    f.SetName("Arial");
    f.SetSize(12);
    // SetFont must carry the font's name and size onto the bitmap canvas's font.
    page.SetFont(&f);
    EXPECT_EQ(page.Bitmap()->Canvas()->Font()->Name(), "Arial");
    EXPECT_EQ(page.Bitmap()->Canvas()->Font()->Size(), 12);
    // A reversed rectangle is kept as given and leaves an empty bitmap.
    page.SetPageRect(50, 50, 40, 40);
    EXPECT_EQ(page.Bitmap()->Width(), 0);
    EXPECT_EQ(page.ScreenRect(), Rect(50, 50, 40, 40));
}

} // namespace
