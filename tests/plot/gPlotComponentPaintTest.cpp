/*
 * Checks what a plot's paint produces: when label sizes are measured, that a repaint of the widget
 * matches a full paint, where the data view, axes and toolbars land, the order of the layer list,
 * and how the collision list fills. PaintRender paints a plot into a bitmap pre-filled with a
 * known colour. Tests then read pixels from that bitmap, or the draw and scale rectangles the
 * paint left on each object. Most tests first call SetUpMainWindowPlot, and the layout checks take
 * 720 and 230 as that plot's width and height.
 */
#include "plot/gPlotComponent.h"

#include "platform/gui/Forms.h"
#include "plot/gDraw.h"
#include "plot/gPlotLayoutManager.h"
#include "plot/gXYPlot.h"
#include "tests/plot/PlotMainWindowSetup.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include <cstdlib>
#include <memory>

namespace kvtest {
using namespace kv;

namespace {

// Pre-fills the whole bitmap with `fill` so any pixel the plot leaves untouched keeps that colour;
// fuchsia reads back as Qt::magenta in the empty-plot test. The bitmap is sized from the plot, and
// the caller owns it, so its canvas can be reused to measure with the fonts the paint used.
std::unique_ptr<TBitmap> PaintRender(TgPlotComponent& plot, TColor fill = clFuchsia) {
    auto bitmap = std::make_unique<TBitmap>(plot.Width(), plot.Height());
    bitmap->Canvas()->Brush()->SetColor(fill);
    bitmap->Canvas()->FillRect(Rect(0, 0, plot.Width(), plot.Height()));
    plot.gPaint(*bitmap->Canvas());
    return bitmap;
}

// A toolbar that needs room, as the full toolbar does.
class PaintTallToolBar : public TgPlotToolBar {
    KV_CLASS(PaintTallToolBar)
public:
    using TgPlotToolBar::TgPlotToolBar;
    // The plot uses this value as the toolbar's band depth; the toolbar test expects its rectangle
    // to be exactly 30 pixels tall.
    int GetRequiredWidth(TCanvas&) override { return 30; }
};

// Counts the paints of its background: each one is a new base layer.
class BackgroundCountingPlot : public TgXYPlot {
public:
    using TgXYPlot::TgXYPlot;
    // Counts each background paint before forwarding it, so the base drawing is unchanged. The
    // screen test resets the counter after each change and reads it after a grab.
    void PaintBackGround(TCanvas& canvas, TColor color) override {
        ++backgrounds;
        TgXYPlot::PaintBackGround(canvas, color);
    }
    int backgrounds = 0;
};

} // namespace

// Registers the class under TgPlotToolBar so it can be chosen as the kind of toolbar AddToolBar
// creates.
KV_REGISTER_CLASS(PaintTallToolBar, TgPlotToolBar, b) {}

// The labels are measured when they or their fonts change, not on every paint; what is remembered is
// what the canvas measures, so the pixels are the same either way.
TEST(PlotPaint, LabelsAreMeasuredWhenTheyChangeNotOnEveryPaint) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    // The bitmap returned by PaintRender is a temporary that dies at the end of the statement, so
    // its image is copied rather than kept by reference.
    const QImage first = PaintRender(plot)->Image().copy();

    // A new point changes no label: a repaint measures nothing and gives the same picture but the point.
    int taken = gTextMeasuresTaken();
    // Nothing has changed since the first paint, so the measure counter must stay put and the
    // pixels must match.
    const QImage again = PaintRender(plot)->Image().copy();
    EXPECT_EQ(gTextMeasuresTaken(), taken);
    EXPECT_EQ(again, first);
    plot.GetXYChannel(0)->AddXY(-40, -40);
    PaintRender(plot);
    EXPECT_EQ(gTextMeasuresTaken(), taken);

    // New label texts (another range) and a new label font are measured, once.
    plot.GetXAxis(0)->SetMin(-97);
    PaintRender(plot);
    EXPECT_GT(gTextMeasuresTaken(), taken);
    // A larger Y label font makes the old widths stale. The counter is snapshotted just before the
    // paint that must measure them, and again before a second paint that must not.
    plot.GetYAxis(0)->LabelsFont()->SetSize(plot.GetYAxis(0)->LabelsFont()->Size() + 3);
    taken = gTextMeasuresTaken();
    PaintRender(plot);
    EXPECT_GT(gTextMeasuresTaken(), taken);
    taken = gTextMeasuresTaken();
    PaintRender(plot);
    EXPECT_EQ(gTextMeasuresTaken(), taken);

    // What is remembered is what the canvas gives, font by font.
    TBitmap bitmap(10, 10);
    TCanvas& c = *bitmap.Canvas();
    // Every size and boldness pair is checked. The third comparison asks for the same width again,
    // so it is answered from what was remembered, and must still equal the canvas's own measure.
    for (int size : {7, 8, 12}) {
        for (bool bold : {false, true}) {
            c.Font()->SetSize(size);
            c.Font()->SetStyle(bold ? TFontStyles{TFontStyle::fsBold} : TFontStyles{});
            for (const char* text : {"0", "-100", "20.5", "Output dB", "\xe8\xbe\x93\xe5\x87\xba"}) {
                EXPECT_EQ(gTextWidth(c, text), c.TextWidth(text)) << size << bold << text;
                EXPECT_EQ(gTextHeight(c, text), c.TextHeight(text)) << size << bold << text;
                EXPECT_EQ(gTextWidth(c, text), c.TextWidth(text)) << "remembered " << size << bold << text;
            }
        }
    }
}

// A screen paint keeps what lies below the channels between paints: a change of a channel's points
// draws no new base layer, every other change does. After any change, what the widget shows is what a
// full paint draws, bit for bit.
TEST(PlotPaint, TheScreenShowsAFullPaintAfterEveryKindOfChange) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 300);
    // The plot is created on the heap with the form as its owner, and parented to the form so it
    // has a widget that can be grabbed.
    auto& plot = *new BackgroundCountingPlot(&form);
    plot.SetParent(&form);
    SetUpMainWindowPlot(plot);
    plot.GetXYChannel(0)->AddXY(20, 20);
    plot.GetXYChannel(0)->AddXY(-100, -100);
    plot.GetXYChannel(1)->AddXY(-10, -10);
    // Both pictures are converted to RGB32 so that a format difference between a widget grab and a
    // bitmap cannot make equal pixels compare unequal.
    const auto screen = [&] { return plot.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto full = [&] { return PaintRender(plot)->Image().convertToFormat(QImage::Format_RGB32); };
    QImage before = screen();
    // The starting screen must already be a full paint, or the later comparisons would prove
    // nothing.
    ASSERT_EQ(before, full());
    struct Change {
        const char* what;
        std::function<void()> change;
        bool keepsLayer;
    };
    // Each entry is applied in turn to the same plot, so every change builds on the ones before
    // it. keepsLayer tells whether the grab may reuse the base layer that is already drawn.
    const std::vector<Change> changes = {
        {"a channel's points", [&] { plot.GetXYChannel(0)->AddXY(-40, -60); }, true},
        {"the threshold point",
         [&] {
             plot.GetXYChannel(1)->DeletePoints(1);
             plot.GetXYChannel(1)->AddXY(-70, -75);
         },
         true},
        {"the grid colour", [&] { plot.GetDataView(0)->SetGridLineColor(clRed); }, false},
        {"the data view's colour",
         [&] {
             plot.GetDataView(0)->SetBackgroundTransparent(false);
             plot.GetDataView(0)->SetBackgroundColor(clNavy);
         },
         false},
        {"the plot's background", [&] { plot.SetBackGroundColor(clTeal); }, false},
        {"an axis range", [&] { plot.GetXAxis(0)->SetMin(-90); }, false},
        {"the size", [&] { plot.SetBounds(0, 0, 600, 200); }, false},
        {"a channel's colour", [&] { plot.GetXYChannel(0)->SetColor(clYellow); }, true},
        {"a channel's points moving its axis",
         [&] {
             // With tracking on, a point at -150 lies outside the X range and moves the axis, so
             // this points-only change must redraw the base layer.
             plot.GetXAxis(0)->SetTrackingEnabled(true);
             plot.GetXYChannel(0)->AddXY(-150, -60);
         },
         false},
    };
    for (const auto& [what, change, keepsLayer] : changes) {
        change();
        // The counter is reset after the change and read before full() runs. That way only the
        // background paints done by the widget grab are counted: 0 when the layer is kept, exactly
        // 1 otherwise.
        plot.backgrounds = 0;
        const QImage now = screen();
        EXPECT_EQ(plot.backgrounds, keepsLayer ? 0 : 1) << what;
        EXPECT_EQ(now, full()) << what;
        // Each change must also visibly alter the picture; otherwise a stale screen would pass the
        // equality with full().
        EXPECT_NE(now, before) << what << " shows";
        before = now;
    }
}

TEST(PlotPaint, TheMainWindowsPlotFitsTheDataViewToTheAxesScales) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    auto picture = PaintRender(plot);

    TgPlotAxis& x = *plot.GetXAxis(0);
    TgPlotAxis& y = *plot.GetYAxis(0);
    const TRect dv = plot.GetDataView(0)->DrawRect();
    // The data view's edges coincide with the axes' scale rectangles: the X scale spans its width
    // and the Y scale its height.
    EXPECT_EQ(dv.Left, x.ScaleRect().Left);
    EXPECT_EQ(dv.Right, x.ScaleRect().Right);
    EXPECT_EQ(dv.Top, y.ScaleRect().Top);
    EXPECT_EQ(dv.Bottom, y.ScaleRect().Bottom);

    // Left band: the Y axis; bottom band: the X axis; top and right: the margin and half an end label.
    TCanvas& c = *picture->Canvas();
    const int yWidth = y.GetRequiredWidth(c), xWidth = x.GetRequiredWidth(c);
    const int xEnds = x.GetRequiredEndsMargin(c), yEnds = y.GetRequiredEndsMargin(c);
    EXPECT_GT(yWidth, 0);
    EXPECT_GT(xEnds, 0);
    // The left band must hold both the Y axis and half of the X axis's end label, plus a 5-pixel
    // margin. For example, yWidth 40 and xEnds 12 give a Left of 45.
    EXPECT_EQ(dv.Left, std::max(yWidth, xEnds) + 5);
    EXPECT_EQ(dv.Top, yEnds + 5);
    // The right margin is half an X end label plus 5, measured in from the last column, 719. With
    // xEnds 12 this gives 719 - 17 = 702.
    EXPECT_EQ(dv.Right, 720 - (xEnds + 5) - 1);
    // The bottom band is the larger of the X axis depth and half a Y end label, plus 5, measured
    // up from row 229.
    EXPECT_EQ(dv.Bottom, 230 - (std::max(xWidth, yEnds) + 5) - 1);
    EXPECT_EQ(y.DrawRect().Right, dv.Left);
    EXPECT_EQ(y.DrawRect().Left, dv.Left - yWidth);
    EXPECT_EQ(x.DrawRect().Top, dv.Bottom);
    EXPECT_EQ(x.MinPixels(), dv.Left);
    EXPECT_EQ(y.MinPixels(), dv.Bottom);
    EXPECT_EQ(x.Tick(0).Position, -100);

    const QImage& image = picture->Image();
    // Pixel (2,2) lies in the outer margin, so it shows whether a border was drawn over the black
    // background.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::black)) << "the background everywhere, no border";
    EXPECT_EQ(QColor(image.pixel(dv.Left + 3, dv.Bottom - 3)), QColor(Qt::black))
        << "a transparent data view";
    bool yellow = false;
    // The scan looks for yellowish rather than exact yellow pixels in the left band beside the
    // data view, because smoothed label text blends into the black background.
    for (int px = 0; px < dv.Left && !yellow; ++px)
        for (int py = dv.Top; py < dv.Bottom && !yellow; ++py)
            yellow = qRed(image.pixel(px, py)) > 170 && qGreen(image.pixel(px, py)) > 170 &&
                     qBlue(image.pixel(px, py)) < 60; // the labels' smoothed ink
    EXPECT_TRUE(yellow) << "the Y axis labels";
}

TEST(PlotPaint, WithoutAToolbarLegendOrDataViewNothingIsPainted) {
    const std::vector<std::function<void(TgXYPlot&)>> removals = {
        [](TgXYPlot& p) { p.RemoveAllToolBars(); },
        [](TgXYPlot& p) { p.RemoveAllLegends(); },
        [](TgXYPlot& p) { p.RemoveAllDataViews(); },
    };
    // Each removal uses a fresh plot. With any one of toolbars, legends or data views gone, the
    // paint leaves the fill colour, fires no after-paint event and ends with PaintingActive false.
    for (std::size_t i = 0; i < removals.size(); ++i) {
        TgXYPlot plot(nullptr);
        int painted = 0;
        plot.OnAfterPaint = [&](TObject*) { ++painted; };
        removals[i](plot);
        auto picture = PaintRender(plot);
        EXPECT_EQ(QColor(picture->Image().pixel(10, 10)), QColor(Qt::magenta)) << i;
        EXPECT_EQ(painted, 0) << i;
        EXPECT_FALSE(plot.PaintingActive());
    }
    TgXYPlot plot(nullptr);
    int painted = 0;
    // On a complete plot the event fires exactly once, after PaintingActive has been cleared, and
    // with the plot as sender.
    plot.OnAfterPaint = [&](TObject* sender) {
        EXPECT_TRUE(plot.PaintingActive() == false && sender == &plot);
        ++painted;
    };
    PaintRender(plot);
    EXPECT_EQ(painted, 1);
}

TEST(PlotPaint, TwoLeftAxesStackOutwardEachBandAsThickAsItsWidestMember) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    plot.AddYAxis();
    plot.AddYAxis();
    TgPlotAxis* inner = plot.GetYAxis(0);
    TgPlotAxis* outer = plot.GetYAxis(1);
    TgPlotAxis* narrow = plot.GetYAxis(2);
    // The axis at ZOrder 1 forms the band nearest the data view. The two at ZOrder 0 share the
    // outer band: outer covers 0–40 percent of the height and narrow covers 60–100. Outer has a
    // title, which makes it the wider of the two.
    inner->SetZOrder(1);
    outer->SetZOrder(0);
    outer->SetTitleShow(true);
    narrow->SetZOrder(0);
    narrow->SetStartPercent(60);
    outer->SetStopPercent(40);
    auto picture = PaintRender(plot);
    TCanvas& c = *picture->Canvas();
    const TRect dv = plot.GetDataView(0)->DrawRect();
    EXPECT_EQ(inner->DrawRect().Right, dv.Left) << "level 1 is nearest the data view";
    EXPECT_EQ(inner->DrawRect().Left, dv.Left - inner->GetRequiredWidth(c));
    // A shared band is as deep as its widest member, and narrow is pushed out to the same left
    // edge as outer.
    const int band0 = std::max(outer->GetRequiredWidth(c), narrow->GetRequiredWidth(c));
    EXPECT_GT(outer->GetRequiredWidth(c), narrow->GetRequiredWidth(c));
    EXPECT_EQ(outer->DrawRect().Right, inner->DrawRect().Left);
    EXPECT_EQ(outer->DrawRect().Left, inner->DrawRect().Left - band0);
    EXPECT_EQ(narrow->DrawRect().Left, outer->DrawRect().Left) << "the narrow one takes its band's depth";
    // Narrow starts 60 percent up from the data view's bottom, rounded to the nearest pixel. With
    // Top 20 and Bottom 220 this gives 220 - 120 = 100.
    EXPECT_EQ(narrow->DrawRect().Bottom, dv.Bottom - int(std::nearbyint((dv.Bottom - dv.Top) * 0.6)));
    // Only the ends where an axis meets a band neighbour are flagged as stacked; the inner axis
    // shares no band, so it has neither flag.
    EXPECT_TRUE(outer->StopStacked());
    EXPECT_TRUE(narrow->StartStacked());
    EXPECT_FALSE(inner->StartStacked() || inner->StopStacked());
}

TEST(PlotPaint, TwoAxesSharingABandStackAtTheSharedEnd) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    plot.AddXAxis();
    TgPlotAxis* first = plot.GetXAxis(0);
    TgPlotAxis* second = plot.GetXAxis(1);
    first->SetZOrder(0);
    second->SetZOrder(0);
    // The two X axes share one band: the first covers 0–50 percent and the second 50–100, so they
    // meet at the middle of the data view.
    second->SetStartPercent(50);
    first->SetStopPercent(50);
    auto picture = PaintRender(plot);
    const TRect dv = plot.GetDataView(0)->DrawRect();
    EXPECT_FALSE(first->StartStacked());
    EXPECT_TRUE(first->StopStacked());
    EXPECT_TRUE(second->StartStacked());
    EXPECT_FALSE(second->StopStacked());
    EXPECT_EQ(first->DrawRect().Right, second->DrawRect().Left);
    // The meeting point is the view's left edge plus half its width, rounded. Left 45 and Right
    // 702 give 45 + 328 = 373, because 328.5 rounds to even.
    EXPECT_EQ(first->DrawRect().Right, dv.Left + int(std::nearbyint((dv.Right - dv.Left) * 0.5)));
    EXPECT_EQ(first->DrawRect().Top, second->DrawRect().Top);
    // The shared end reserves no room for half a label: the scales draw in from the ends that meet.
    EXPECT_EQ(first->ScaleRect().Left, first->DrawRect().Left);
    EXPECT_LT(first->ScaleRect().Right, first->DrawRect().Right);
    EXPECT_GT(second->ScaleRect().Left, second->DrawRect().Left);
}

TEST(PlotPaint, AToolbarAloneOnTopIsDrawnFromTheBorder) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    // The lowered bevel takes 2 pixels on each side, so the toolbar starts at 2 and ends at column
    // 717.
    plot.SetBorderStyle(TgBevelStyle::ibsLowered);
    // The tall toolbar is registered only around AddToolBar, and the plain class is restored
    // straight after, so later plots get the ordinary toolbar.
    gRegisterPlotObjectClassOf<PaintTallToolBar>("TgPlotToolBar");
    plot.RemoveAllToolBars();
    plot.AddToolBar();
    gRegisterPlotObjectClassOf<TgPlotToolBar>("TgPlotToolBar");
    TgPlotToolBar* toolBar = plot.GetToolBar(0);
    toolBar->SetZOrder(3);
    auto picture = PaintRender(plot);
    const int yEnds = plot.GetYAxis(0)->GetRequiredEndsMargin(*picture->Canvas());
    EXPECT_EQ(toolBar->DrawRect().Top, 2);
    EXPECT_EQ(toolBar->DrawRect().Bottom, 2 + 30);
    EXPECT_EQ(toolBar->DrawRect().Left, 2);
    EXPECT_EQ(toolBar->DrawRect().Right, 720 - 2 - 1);
    // The top band is as deep as the larger of the toolbar and half a Y end label, then the
    // border, the 5-pixel margin and the Y end label below it. With yEnds 7: 30 + 2 + 5 + 7 = 44.
    EXPECT_EQ(plot.GetDataView(0)->DrawRect().Top, std::max(30, yEnds) + 2 + 5 + yEnds);
}

TEST(PlotPaint, CentredAxesLieOnTheMiddleOrOnTheirReferencesValue) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    plot.AddXAxis();
    plot.AddYAxis();
    TgPlotAxis* master = plot.GetYAxis(1);
    TgPlotAxis* child = plot.GetXAxis(1);
    master->SetCartesianStyle(TgPlotCartesianStyle::ipcsMaster);
    child->SetCartesianStyle(TgPlotCartesianStyle::ipcsChild);
    child->SetCartesianChildRefAxisName("Y-Axis 1");
    child->SetCartesianChildRefValue(0);
    PaintRender(plot);
    const TRect dv = plot.GetDataView(0)->DrawRect();
    // The master axis collapses to a zero-width line down the middle of the data view.
    EXPECT_EQ(master->DrawRect(),
              (TRect{(dv.Left + dv.Right) / 2, dv.Top, (dv.Left + dv.Right) / 2, dv.Bottom}));
    // The child axis collapses to a zero-height line at the row where "Y-Axis 1" maps its
    // reference value 0. Here that name refers to GetYAxis(0).
    const int zero = plot.GetYAxis(0)->PositionToPixels(0);
    EXPECT_EQ(child->DrawRect(), (TRect{dv.Left, zero, dv.Right, zero}));

    // When the reference name matches no axis, the child gets an empty rectangle on the next
    // paint.
    child->SetCartesianChildRefAxisName("No such axis");
    PaintRender(plot);
    EXPECT_EQ(child->DrawRect(), (TRect{0, 0, 0, 0}));
}

TEST(PlotPaint, SwappedAxesFitTheDataViewTheOtherWayRound) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    // With X and Y swapped, the X axis is vertical and sits left of the data view; the data view's
    // height now follows the X scale and its width the Y scale.
    plot.SetXYAxesReverse(true);
    PaintRender(plot);
    TgPlotAxis& x = *plot.GetXAxis(0);
    TgPlotAxis& y = *plot.GetYAxis(0);
    EXPECT_TRUE(x.IsVert());
    const TRect dv = plot.GetDataView(0)->DrawRect();
    EXPECT_EQ(dv.Top, x.ScaleRect().Top);
    EXPECT_EQ(dv.Bottom, x.ScaleRect().Bottom);
    EXPECT_EQ(dv.Left, y.ScaleRect().Left);
    EXPECT_EQ(dv.Right, y.ScaleRect().Right);
    EXPECT_EQ(x.DrawRect().Right, dv.Left);
}

TEST(PlotPaint, TheLayerListPutsBandLimitsUnderTheGrid) {
    TgXYPlot plot(nullptr);
    plot.GetDataView(0)->SetLayer(100);
    plot.AddLimit();
    plot.AddLimit();
    plot.AddLimit();
    plot.GetLimit(0)->SetStyle(TgPlotLimitStyle::iplsLineY);
    plot.GetLimit(1)->SetStyle(TgPlotLimitStyle::iplsBandX);
    plot.GetLimit(2)->SetStyle(TgPlotLimitStyle::iplsBandY);
    plot.GetLimit(2)->SetFillStyle(TBrushStyle::bsClear);
    plot.AddAnnotation();
    plot.GetAnnotation(0)->SetLayer(50);
    // The channel is given a point so that it appears in the layer list.
    plot.GetXYChannel(0)->AddXY(0, 0); // a channel without points draws nothing
    PaintRender(plot);
    std::vector<std::string> order;
    // Keys sort by a zero-padded layer followed by a kind letter. Band limits with a fill sort
    // under the data view (A). The band limit with a clear fill sorts with the line limit (C),
    // after the data view (B) and before the channel (F). The annotation sits on its own lower
    // layer, 50, and has an empty name.
    for (const auto& [key, object] : plot.LayerList())
        order.push_back(key + " " + object->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"000050G ", "000100A Limit 2", "000100B Data View 1",
                                               "000100C Limit 1", "000100C Limit 3", "000100F Channel 1"}));
}

TEST(PlotPaint, TheCollisionListAcceptsFreeRectanglesInsideTheDataView) {
    TgXYPlot plot(nullptr);
    PaintRender(plot);
    // The paint empties the list, so rectangles left over from an earlier paint never block
    // labels.
    EXPECT_TRUE(plot.AxesCollisionList().empty()) << "emptied by every paint";
    const TRect dv = plot.GetDataView(0)->DrawRect();
    const TRect a{dv.Left + 10, dv.Top + 10, dv.Left + 30, dv.Top + 20};
    // A rectangle that is inside the view and overlaps nothing is accepted and recorded. One that
    // overlaps is refused and not recorded, which is why only 2 remain after four checks.
    EXPECT_TRUE(plot.CheckAxesCollision(a)) << "the first is taken";
    EXPECT_FALSE(plot.CheckAxesCollision({a.Left + 5, a.Top + 5, a.Right + 5, a.Bottom + 5})) << "overlaps";
    // The rectangle starts at a.Right; sharing that edge does not count as overlap.
    EXPECT_TRUE(plot.CheckAxesCollision({a.Right, a.Top, a.Right + 10, a.Bottom})) << "touching is free";
    EXPECT_FALSE(plot.CheckAxesCollision({dv.Right - 5, a.Top, dv.Right + 5, a.Bottom})) << "leaves the view";
    EXPECT_EQ(plot.AxesCollisionList().size(), 2u);
    // AddAxesCollisionRect records a rectangle without any check, even one outside the data view.
    plot.AddAxesCollisionRect({0, 0, 1, 1});
    EXPECT_EQ(plot.AxesCollisionList().size(), 3u);
    PaintRender(plot);
    EXPECT_TRUE(plot.AxesCollisionList().empty());
}

} // namespace kvtest
