/*
 * Checks how a limit on an XY plot draws, hit-tests and drags: single lines that vanish when off
 * their axis, bands that fill between two lines even past the axis, poly bands built from band
 * elements, cursor shapes, swapped axes, select-mode gating, following an axis by name, and when
 * an area is filled. Each case builds a fresh LimitFixture, sets the limit up, paints it into a
 * bitmap and then reads red pixels, HitTest results and positions back. The tests render before
 * any hit or mouse check, because they rely on the limit's grabbable spot coming from its last
 * paint.
 */
#include "plot/gPlotLimit.h"

#include "plot/gPlotComponent.h"
#include "plot/gXYPlot.h"
#include "tests/plot/ErrorOf.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

namespace kvtest {
using namespace kv;

namespace {

// A 400 x 300 plot with both axes from 0 to 100 and one limit.
struct LimitFixture {
    // Tracking is switched off and both axes are fixed to 0..100, so XPx and YPx give the pixels
    // the limit is drawn at. The data cursor is hidden so it draws nothing into the pictures, and
    // select-mode gating is turned off so HitTest answers without a toolbar in select mode.
    LimitFixture() {
        plot.SetBounds(0, 0, 400, 300);
        for (TgPlotAxis* a : {plot.GetXAxis(0), plot.GetYAxis(0)}) {
            a->SetTrackingEnabled(false);
            a->SetMin(0);
            a->SetSpan(100);
        }
        plot.GetDataCursor(0)->SetVisible(false);
        limit = plot.GetLimit(plot.AddLimit());
        limit->SetSelectModeOnlyInteraction(false);
    }
    // Paints the whole plot into a fresh bitmap of the plot's size. Several tests call it only for
    // its side effect, to lay the limit out before hit tests or mouse events.
    std::unique_ptr<TBitmap> Render() {
        auto bitmap = std::make_unique<TBitmap>(plot.Width(), plot.Height());
        plot.gPaint(*bitmap->Canvas());
        return bitmap;
    }
    int XPx(double v) { return plot.GetXAxis(0)->PositionToPixels(v); }
    int YPx(double v) { return plot.GetYAxis(0)->PositionToPixels(v); }
    // The tests rely on the limit drawing in red unless told otherwise; the colours are compared
    // as QColor, so only an exact match counts.
    static bool Red(const TBitmap& b, int x, int y) {
        return QColor(b.Image().pixel(x, y)) == QColor(Qt::red);
    }
    // Coordinates are plot pixels, as XPx and YPx return them.
    bool Hit(int x, int y) { return limit->HitTest(x, y); }

    TgXYPlot plot{nullptr};
    TgPlotLimit* limit = nullptr;
};

} // namespace

TEST(PlotLimit, ALineOutsideItsAxisIsNeitherDrawnNorGrabbable) {
    struct Case {
        TgPlotLimitStyle style;
        double position;
        bool shown;
    };
    // Two cases per line style: one inside the 0..100 axis and one beyond an end of it.
    for (const Case c :
         {Case{TgPlotLimitStyle::iplsLineX, 30, true}, Case{TgPlotLimitStyle::iplsLineX, 130, false},
          Case{TgPlotLimitStyle::iplsLineY, 70, true}, Case{TgPlotLimitStyle::iplsLineY, -5, false}}) {
        LimitFixture f;
        f.limit->SetStyle(c.style);
        f.limit->SetUserCanMove(true);
        f.Render(); // first drawn at 50, where it could be grabbed
        f.limit->SetLine1Position(c.position);
        auto picture = f.Render();
        // An X line marks a position on the X axis, so with unswapped axes it is vertical and
        // offsets from it are taken in x; a Y line is horizontal and offsets are taken in y.
        const bool x = c.style == TgPlotLimitStyle::iplsLineX;
        // A point on the line (or where it would be), off the grid lines of the other axis.
        const int px = x ? f.XPx(c.position) : f.XPx(45), py = x ? f.YPx(45) : f.YPx(c.position);
        const std::string label =
            std::to_string(static_cast<int>(c.style)) + " at " + std::to_string(c.position);
        EXPECT_EQ(f.limit->Line1Show(), c.shown) << label;
        EXPECT_FALSE(f.limit->Line2Show()) << label;
        if (c.shown) {
            EXPECT_TRUE(f.Red(*picture, px, py)) << label;
            // A second point near the start of the other axis (1 of 100) shows the line spans the
            // data view rather than being a short stroke around the test point.
            EXPECT_TRUE(f.Red(*picture, x ? px : f.XPx(1), x ? f.YPx(1) : py))
                << label << ": across the data view";
            // The grab tolerance lies between 4 and 6 pixels: for the X line at 30, a point 4 px
            // right of XPx(30) hits and one 6 px right does not.
            EXPECT_TRUE(f.Hit(px + (x ? 4 : 0), py + (x ? 0 : 4))) << label;
            EXPECT_FALSE(f.Hit(px + (x ? 6 : 0), py + (x ? 0 : 6))) << label;
        } else {
            // Neither where it would be nor where it was last drawn.
            const int oldX = x ? f.XPx(50) : f.XPx(45), oldY = x ? f.YPx(45) : f.YPx(50);
            EXPECT_FALSE(f.Hit(px, py)) << label;
            EXPECT_FALSE(f.Hit(oldX, oldY)) << label;
            // A full press, move and release at the old spot must leave the position alone, so the
            // off-axis limit keeps no grab area from the render at 50.
            f.limit->gMouseDown(TMouseButton::mbLeft, {}, oldX, oldY, 0, 0, nullptr);
            TgHintData hint;
            f.limit->gMouseMove(hint, {}, f.XPx(40), f.YPx(40), 0, 0, false);
            f.limit->gMouseUp(TMouseButton::mbLeft, {}, f.XPx(40), f.YPx(40), 0, 0, false, nullptr);
            EXPECT_EQ(f.limit->Line1Position(), c.position) << label << ": not grabbed";
        }
    }
}

TEST(PlotLimit, ABandIsDrawnWhereverItsLinesFallAndDraggingMayCrossThem) {
    LimitFixture f;
    f.limit->SetStyle(TgPlotLimitStyle::iplsBandX);
    f.limit->SetLine1Position(20);
    f.limit->SetLine2Position(140); // beyond the axis: the band runs to the edge of the data view
    f.limit->SetUserCanMove(true);
    std::vector<std::string> events;
    // Records index:old>new with both values cut to whole numbers.
    f.plot.OnLimitLine1PositionChange = [&](TObject*, int index, double oldValue, double newValue) {
        events.push_back(std::to_string(index) + ":" + std::to_string(int(oldValue)) + ">" +
                         std::to_string(int(newValue)));
    };
    int clicks = 0;
    f.plot.OnClickLimit = [&](TObject*, int) { ++clicks; };
    auto picture = f.Render();
    EXPECT_TRUE(f.limit->Line1Show() && f.limit->Line2Show());
    EXPECT_TRUE(f.Red(*picture, f.XPx(63), f.YPx(47))) << "filled between the lines";
    EXPECT_FALSE(f.Red(*picture, f.XPx(10), f.YPx(50)));
    EXPECT_EQ(f.limit->GetMouseCursor({f.XPx(20), f.YPx(50)}), crSizeWE);

    // Line 1 dragged past 60: the positions cross and the band lies between them the other way round.
    f.limit->SetLine2Position(40);
    f.Render();
    const TShiftState held{TShiftItem::ssLeft};
    f.plot.gMouseDown(TMouseButton::mbLeft, held, f.XPx(20) + 3, f.YPx(50));
    f.plot.gMouseMove(held, f.XPx(60), f.YPx(50));
    f.Render(); // the repaint the move asks for
    f.plot.gMouseUp(TMouseButton::mbLeft, {}, f.XPx(60), f.YPx(50));
    EXPECT_NEAR(f.limit->Line1Position(), 60, 0.5);
    EXPECT_EQ(f.limit->Line2Position(), 40);
    // The single move gives exactly one change event, for index 0 from 20; only the prefix is
    // compared because the new value is not exactly 60.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].substr(0, 5), "0:20>");
    EXPECT_EQ(clicks, 1) << "released over the limit";
    picture = f.Render();
    // The band now lies between 40 and 60: 45 is inside it, while 30 and 70 are outside.
    EXPECT_TRUE(f.Red(*picture, f.XPx(45), f.YPx(45)));
    EXPECT_FALSE(f.Red(*picture, f.XPx(30), f.YPx(45)));
    EXPECT_FALSE(f.Red(*picture, f.XPx(70), f.YPx(45)));
}

TEST(PlotLimit, CursorsFollowTheLinesDirection) {
    struct Case {
        TgPlotLimitStyle style;
        bool canMove, reversed;
        TCursor cursor;
    };
    // A fixed line gives the default cursor and a movable one a hand. A band's resize cursor turns
    // with the axes, so swapping them turns a Y band from up-down to left-right and an X band the
    // other way.
    for (const Case c : {Case{TgPlotLimitStyle::iplsLineY, false, false, crDefault},
                         Case{TgPlotLimitStyle::iplsLineY, true, false, crHandPoint},
                         Case{TgPlotLimitStyle::iplsBandY, true, false, crSizeNS},
                         Case{TgPlotLimitStyle::iplsBandY, true, true, crSizeWE},
                         Case{TgPlotLimitStyle::iplsBandX, true, true, crSizeNS}}) {
        LimitFixture f;
        f.plot.SetXYAxesReverse(c.reversed);
        f.limit->SetStyle(c.style);
        f.limit->SetUserCanMove(c.canMove);
        f.limit->SetLine2Position(80);
        f.Render();
        // The point is the plot's corner, away from both lines, yet the expected cursor follows
        // only from style, movability and orientation.
        EXPECT_EQ(f.limit->GetMouseCursor({0, 0}), c.cursor) << static_cast<int>(c.style) << c.reversed;
    }
}

TEST(PlotLimit, WithSwappedAxesAnXLineLiesAcrossAndDragsUpAndDown) {
    LimitFixture f;
    f.plot.SetXYAxesReverse(true);
    f.limit->SetStyle(TgPlotLimitStyle::iplsLineX);
    f.limit->SetLine1Position(25);
    f.limit->SetUserCanMove(true);
    auto picture = f.Render();
    // The X axis now runs up the left side: X pixels are screen rows.
    const int row = f.XPx(25), column = f.YPx(50);
    EXPECT_TRUE(f.Red(*picture, column, row));
    // The line now runs across, so the tolerance is checked along the rows.
    EXPECT_TRUE(f.Hit(column, row + 4));
    const TShiftState held{TShiftItem::ssLeft};
    f.plot.gMouseDown(TMouseButton::mbLeft, held, column, row);
    // The drag runs along the rows: the target row XPx(75) must give position 75.
    f.plot.gMouseMove(held, column, f.XPx(75));
    f.plot.gMouseUp(TMouseButton::mbLeft, {}, column, f.XPx(75));
    EXPECT_NEAR(f.limit->Line1Position(), 75, 0.5);
}

TEST(PlotLimit, BandElementsNeedTheUpperLimitAtOrAboveTheLower) {
    // Declared before the plot: the limit reports its removal while the plot is destroyed.
    int changes = 0;
    LimitFixture f;
    f.limit->OnChange = [&](TObject*) { ++changes; };
    // The arguments are position, upper limit and lower limit; equal limits are accepted.
    f.limit->AddBandElement(5, 10, 10);
    // An upper limit of 9 is below the lower limit of 10, so the call raises this message and adds
    // nothing.
    EXPECT_EQ(ErrorOf([&] { f.limit->AddBandElement(5, 9, 10); }),
              "the Upper Limit must be greater than or equal to the Lower Limit");
    ASSERT_EQ(f.limit->Elements().Count(), 1);
    EXPECT_EQ(f.limit->Elements().UpperLimit(0), 10);
    // The rejected call fired no change; the clear below fires exactly one more.
    EXPECT_EQ(changes, 1);
    f.limit->ClearAllElements();
    EXPECT_EQ(f.limit->Elements().Count(), 0);
    EXPECT_EQ(changes, 2);
}

TEST(PlotLimit, APolyBandFillsBetweenItsLimitsButNeverTakesTheMouse) {
    for (const TgPlotLimitStyle style : {TgPlotLimitStyle::iplsPolyBandX, TgPlotLimitStyle::iplsPolyBandY}) {
        LimitFixture f;
        f.limit->SetStyle(style);
        f.limit->SetUserCanMove(true);
        // Positions 10..90 along one axis, limits 40..60 on the other.
        for (double p : {-20.0, 10.0, 50.0, 90.0, 200.0})
            f.limit->AddBandElement(p, 60, 40);
        auto picture = f.Render();
        const bool x = style == TgPlotLimitStyle::iplsPolyBandX;
        // For an X poly band the limits lie on the X axis and the positions on the Y axis, so the
        // pixel is looked up with the arguments swapped.
        const auto at = [&](double position, double limit) {
            return x ? f.Red(*picture, f.XPx(limit), f.YPx(position))
                     : f.Red(*picture, f.XPx(position), f.YPx(limit));
        };
        // Position 30 lies between the elements at 10 and 50, and 45 lies between the limits 40
        // and 60.
        EXPECT_TRUE(at(30, 45)) << x;
        EXPECT_TRUE(at(95, 45)) << x << ": the pair that starts inside and ends beyond the axis";
        // 20 is below the lower limit of 40.
        EXPECT_FALSE(at(30, 20)) << x;
        EXPECT_FALSE(f.limit->Line1Show() || f.limit->Line2Show());
        // The point lies inside the fill, yet the limit does not take it.
        EXPECT_FALSE(f.Hit(x ? f.XPx(50) : f.XPx(30), x ? f.YPx(30) : f.YPx(50)));
    }
}

TEST(PlotLimit, OnlyTheFirstToolbarsSelectModeLetsTheMouseIn) {
    LimitFixture f;
    // With the gating on, HitTest follows the plot's select mode.
    f.limit->SetSelectModeOnlyInteraction(true);
    f.limit->SetStyle(TgPlotLimitStyle::iplsLineY);
    f.Render();
    const int px = f.XPx(50), py = f.YPx(50);
    EXPECT_FALSE(f.Hit(px, py)) << "select button up";
    // Turning select mode on through the plot makes the same point hit.
    f.plot.SyncSelectMode(true);
    EXPECT_TRUE(f.Hit(px, py));
    f.plot.RemoveAllToolBars();
    EXPECT_FALSE(f.Hit(px, py)) << "no toolbar, never select mode";
    f.limit->SetSelectModeOnlyInteraction(false);
    EXPECT_TRUE(f.Hit(px, py));
}

TEST(PlotLimit, FollowsItsAxisByNameAndThroughRenames) {
    LimitFixture f;
    f.limit->SetStyle(TgPlotLimitStyle::iplsLineY);
    f.limit->SetLine1Position(50);
    TgPlotAxis* second = f.plot.GetYAxis(f.plot.AddYAxis());
    second->SetTrackingEnabled(false);
    second->SetMin(0);
    second->SetSpan(200); // 50 lies a quarter up this axis
    f.Render();
    const int firstRow = f.YPx(50), secondRow = second->PositionToPixels(50);
    // The rows must differ, or the checks below would prove nothing.
    ASSERT_NE(firstRow, secondRow);
    // The limit is tied to its axis by the axis name.
    f.limit->SetYAxisName(second->Name());
    auto picture = f.Render();
    EXPECT_TRUE(f.Red(*picture, f.XPx(50), secondRow));
    EXPECT_FALSE(f.Red(*picture, f.XPx(50), firstRow));

    // Renaming the axis updates the name the limit holds, so the link survives.
    second->SetName("Level");
    EXPECT_EQ(f.limit->YAxisName(), "Level");
    // Deleting the axis leaves the limit without one; after the next paint its line is not shown.
    f.plot.DeleteYAxis(1);
    picture = f.Render();
    EXPECT_FALSE(f.limit->Line1Show()) << "its axis is gone";
}

TEST(PlotLimit, FillsAnAreaOnlyWithAFilledBandOrAPolyBand) {
    struct Case {
        TgPlotLimitStyle style;
        TBrushStyle fill;
        bool fills;
    };
    // A line never fills, a band fills unless its brush is clear, and a poly band fills even with
    // a clear brush.
    for (const Case c : {Case{TgPlotLimitStyle::iplsLineX, TBrushStyle::bsSolid, false},
                         Case{TgPlotLimitStyle::iplsBandY, TBrushStyle::bsSolid, true},
                         Case{TgPlotLimitStyle::iplsBandY, TBrushStyle::bsClear, false},
                         Case{TgPlotLimitStyle::iplsBandX, TBrushStyle::bsCross, true},
                         Case{TgPlotLimitStyle::iplsPolyBandX, TBrushStyle::bsClear, true}}) {
        LimitFixture f;
        f.limit->SetStyle(c.style);
        f.limit->SetFillStyle(c.fill);
        EXPECT_EQ(f.limit->GetFillsArea(), c.fills) << static_cast<int>(c.style) << static_cast<int>(c.fill);
    }
}

} // namespace kvtest
