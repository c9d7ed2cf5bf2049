/*
 * Checks a plot axis outside a full plot: AxisPlot plays the host, creates axes through the X and
 * Y axis managers and answers the axis callbacks from plain public fields. Each test can set a
 * channel extent, the loading flag, a label hook or the label collision list, and then read back
 * what the axis does. The tests cover tick placement and texts, pixel mapping on linear, log and
 * reversed scales, range events, required sizes, references between axes by name, property
 * streaming, pixels drawn on a black bitmap through Drawn, and how NewTrackingData moves the
 * range.
 */
#include "plot/gPlotAxis.h"

#include "plot/gDraw.h"
#include "plot/gPlotManagers.h"
#include "plot/gPropStream.h"
#include "plot/gPropText.h"
#include "tests/plot/PlotTestWiring.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <memory>
#include <sstream>

using namespace kv;

namespace {

// A plot as far as its axes see it: the two axis managers wired as the master manager wires them, the
// axis events written down as text, and the label collision list of one paint.
class AxisPlot : public kvtest::TestPlotWiring, public TComponent, public IgPlotAxisHost {
public:
    AxisPlot() : TComponent(nullptr) {
        gRegisterPlotAxisClasses(); // other suites register stand-ins under the same names
        // The managers take this plot as owner, along with the wiring's change, insert, remove and
        // rename hooks.
        xAxes = std::make_unique<TgPlotXAxisManager>(this, change, insert, remove, rename);
        yAxes = std::make_unique<TgPlotYAxisManager>(this, change, insert, remove, rename);
    }
    // Members are destroyed in reverse order of declaration, so the managers, declared first,
    // would otherwise outlive events, occupied and the hint bitmap that their axes may still call
    // into; the X axes go before the Y axes.
    ~AxisPlot() override {
        xAxes.reset();
        yAxes.reset();
    }

    // CreateObject builds the axis and DoInsert adds it. The axis then carries the manager's
    // default name, such as "X-Axis 1" in the logged events.
    TgPlotAxis* Add(TgPlotObjectManagerCustom& m) {
        auto* axis = static_cast<TgPlotAxis*>(m.CreateObject());
        axis->DoInsert();
        return axis;
    }
    TgPlotAxis* AddX() { return Add(*xAxes); }
    TgPlotAxis* AddY() { return Add(*yAxes); }

    TgPlotAxis* GetXAxisByName(const std::string& name) override {
        return static_cast<TgPlotAxis*>(xAxes->GetObjectByName(name));
    }
    TgPlotAxis* GetYAxisByName(const std::string& name) override {
        return static_cast<TgPlotAxis*>(yAxes->GetObjectByName(name));
    }
    // Tests set loading to check that range events and the label hook stay silent while the plot
    // loads.
    bool PlotIsLoading() const override { return loading; }
    // Each event is logged as the axis name, the kind and its values, e.g. "X-Axis 1 min 0 5" for
    // a Min set from 0 to 5.
    void DoAxisMinChange(TgPlotAxis* a, double o, double n) override { Log(a, "min", {o, n}); }
    void DoAxisSpanChange(TgPlotAxis* a, double o, double n) override { Log(a, "span", {o, n}); }
    void DoAxisMinSpanChange(TgPlotAxis* a, double om, double os, double nm, double ns) override {
        Log(a, "minspan", {om, os, nm, ns});
    }
    void DoAxisCustomizeLabel(TgPlotAxis* a, double value, std::string& label) override {
        if (customize)
            customize(a, value, label);
    }
    // Appends " (hint)" so a test can tell the axis's own text from what the hook added.
    void DoAxisCustomizeHint(TgPlotAxis*, std::string& text) override { text += " (hint)"; }
    // Records a rectangle without checking it; on a cartesian axis, DrawSetup registers the scale
    // line this way.
    void RegisterLabelRect(const TRect& r) override { occupied.push_back(r); }
    // A label may go only where it overlaps no recorded rectangle, and is then recorded itself.
    // The comparisons are strict, so rectangles that share an edge, such as {0,0,10,10} and
    // {10,0,20,10}, do not collide.
    bool TestLabelRect(const TRect& r) override {
        for (const TRect& o : occupied)
            if (r.Left < o.Right && o.Left < r.Right && r.Top < o.Bottom && o.Top < r.Bottom)
                return false;
        occupied.push_back(r);
        return true;
    }
    // A 10 by 10 bitmap whose canvas the axis can use to measure hint text.
    TCanvas* HintCanvas() override { return hintBitmap.Canvas(); }
    // Without hasRange there is no channel extent. With it, running selects the
    // runningLo/runningHi pair, which the fast zoom to fit reads, and otherwise rangeLo/rangeHi.
    bool GetChannelsRange(TgPlotAxis*, bool running, double& lo, double& hi) override {
        if (!hasRange)
            return false;
        lo = running ? runningLo : rangeLo;
        hi = running ? runningHi : rangeHi;
        return true;
    }

    std::unique_ptr<TgPlotObjectManagerCustom> xAxes, yAxes;
    std::vector<std::string> events;
    std::vector<TRect> occupied;
    bool loading = false;
    std::function<void(TgPlotAxis*, double, std::string&)> customize;
    TBitmap hintBitmap{10, 10};
    bool hasRange = false;
    double rangeLo = 0, rangeHi = 0, runningLo = 0, runningHi = 0;

private:
    void Log(TgPlotAxis* a, const char* what, std::initializer_list<double> values) {
        std::ostringstream s;
        s << a->Name() << ' ' << what;
        for (double v : values)
            s << ' ' << v;
        events.push_back(s.str());
    }
};

// Positions of the ticks of one type, in the order of the axis's tick list.
std::vector<double> Positions(const TgPlotAxis& a, TgPlotTickType type) {
    std::vector<double> out;
    for (int i = 0; i < a.TickListCount(); ++i)
        if (a.Tick(i).TickType == type)
            out.push_back(a.Tick(i).Position);
    return out;
}

std::vector<std::string> MajorTexts(const TgPlotAxis& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.TickListCount(); ++i)
        if (a.Tick(i).TickType == TgPlotTickType::ipttMajor)
            out.push_back(a.Tick(i).Text);
    return out;
}

// The label pitch of a horizontal axis with upright labels: the widest label and the separation.
int LabelPitch(TgPlotAxis& a, TCanvas& canvas) {
    canvas.SetFont(a.LabelsFont());
    const double w0 = canvas.TextWidth("0");
    return int(std::nearbyint(w0 * (a.LabelSeparation() + 1) + a.GetMaxLabelWidth(canvas, a.LabelsFont())));
}

} // namespace

TEST(gPlotAxis, TicksFollowTheLabelsThatFitAlongTheAxis) {
    // The device editor's axes: two significant digits over a span of 120 give whole numbers.
    struct Case {
        int labels;
        double major;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {7, 20, {"-100", "-80", "-60", "-40", "-20", "0", "20"}},
        {6, 20, {"-100", "-80", "-60", "-40", "-20", "0", "20"}},
        {5, 50, {"-80", "-30", "20"}}, // the decimal step, aligned to the desired start
    };
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    // The range runs from -100 to 20, with ticks wanted in steps of 20 from 20, four minors
    // between majors and labels of two significant digits.
    x->SetMinSpan(-100, 120);
    x->SetDesiredStart(20);
    x->SetDesiredIncrement(20);
    x->SetMinorCount(4);
    x->SetLabelsPrecision(2);
    TBitmap bitmap(10, 10);
    TCanvas& canvas = *bitmap.Canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        const int pitch = LabelPitch(*x, canvas);
        // The width holds exactly c.labels pitches plus half of one, so that many labels fit and
        // no more.
        x->SetDrawRect({0, 0, c.labels * pitch + pitch / 2, 40});
        x->CalcTicks(canvas);
        EXPECT_EQ(x->MajorIncrement(), c.major);
        // Four minors between majors make five intervals, so the minor step is a fifth of the
        // major.
        EXPECT_EQ(x->MinorIncrement(), c.major / 5);
        EXPECT_EQ(MajorTexts(*x), c.texts);
        const auto minors = Positions(*x, TgPlotTickType::ipttMinor);
        // With a step of 20, six gaps of four minors give 24. With a step of 50, two gaps give 8,
        // and the minors -100 and -90 ahead of the first major, -80, make 10.
        EXPECT_EQ(minors.size(), c.major == 20 ? 24u : 10u);
        for (int i = 0; i < x->TickListCount(); ++i) {
            const TgPlotTick& t = x->Tick(i);
            EXPECT_TRUE(t.Show);
            // Each tick caches its pixel, which must equal a fresh mapping of its position.
            EXPECT_EQ(t.PositionPixels, x->PositionToPixels(t.Position));
            if (t.TickType == TgPlotTickType::ipttMinor) {
                EXPECT_EQ(t.Text, "");
            }
        }
    }
    // An index one past the end throws.
    EXPECT_THROW(x->Tick(x->TickListCount()), EKvError);
}

TEST(gPlotAxis, LogarithmicAxis) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    TBitmap bitmap(10, 10);
    TCanvas& canvas = *bitmap.Canvas();
    x->SetScaleType(TgPlotScaleType::ipstLog10);
    // From 1 to 1000 over 600 pixels: three decades of 200 pixels each, so 10 maps to 200 and 100
    // to 400.
    x->SetMinSpan(1, 999);
    x->SetDrawRect({0, 0, 600, 40});
    x->CalcTicks(canvas);
    EXPECT_EQ(Positions(*x, TgPlotTickType::ipttMajor), (std::vector<double>{1, 10, 100, 1000}));
    EXPECT_EQ(MajorTexts(*x), (std::vector<std::string>{"1.00", "10.0", "100", "1000"}));
    // Minors fall on 2 to 9 times each decade, 24 in all.
    std::vector<double> minors;
    for (double decade : {1, 10, 100})
        for (int j = 2; j <= 9; ++j)
            minors.push_back(j * decade);
    EXPECT_EQ(Positions(*x, TgPlotTickType::ipttMinor), minors);
    EXPECT_EQ(x->PositionToPixels(10), 200);
    EXPECT_EQ(x->PositionToPixels(100), 400);

    // One decade takes even linear steps, on the logarithmic mapping.
    x->SetMinSpan(1, 9);
    x->CalcTicks(canvas);
    const auto majors = Positions(*x, TgPlotTickType::ipttMajor);
    ASSERT_GE(majors.size(), 3u);
    EXPECT_LT(x->MajorIncrement(), 9);
    for (std::size_t i = 1; i < majors.size(); ++i)
        EXPECT_NEAR(majors[i] - majors[i - 1], x->MajorIncrement(), 1e-12);
    EXPECT_EQ(majors.back(), 10);
    // sqrt(10) is half a decade on the log mapping, so it lands halfway across the 600 pixels.
    EXPECT_EQ(x->PositionToPixels(std::sqrt(10.0)), 300);
}

TEST(gPlotAxis, NonPositiveRangeOnALogAxisNeverGivesNaN) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    // On a linear axis a negative Min is allowed.
    x->SetMin(-5);
    plot.events.clear();
    x->SetScaleType(TgPlotScaleType::ipstLog10);
    EXPECT_EQ(x->Min(), 1);
    EXPECT_TRUE(plot.events.empty()); // the switch corrects Min without an event

    // A negative span with a non-positive Min: Min stays 1 and the span becomes 1, so only span
    // events fire, from 100 to 1.
    x->SetMinSpan(-5, -3);
    EXPECT_EQ(x->Min(), 1);
    EXPECT_EQ(x->Span(), 1);
    EXPECT_EQ(plot.events, (std::vector<std::string>{"X-Axis 1 span 100 1", "X-Axis 1 minspan 1 100 1 1"}));

    // A minimum set below 0 afterwards counts as 1 wherever the axis maps or labels.
    x->SetMinSpan(1, 999);
    // The log axis now stores -5 as Min unchanged.
    x->SetMin(-5);
    ASSERT_EQ(x->Min(), -5);
    TBitmap bitmap(10, 10);
    x->SetDrawRect({0, 0, 300, 40});
    x->CalcTicks(*bitmap.Canvas());
    // Pixel 0 maps to 1, not to -5, and -3 maps to pixel 0, the start of the scale.
    EXPECT_EQ(x->PixelsToPosition(0), 1);
    EXPECT_TRUE(std::isfinite(x->PixelsToPosition(300)));
    EXPECT_TRUE(std::isfinite(x->PercentToPosition(0.5)));
    EXPECT_EQ(x->PositionToPixels(-3), 0);
    ASSERT_GT(x->TickListCount(), 0);
    for (int i = 0; i < x->TickListCount(); ++i)
        EXPECT_GT(x->Tick(i).Position, 0);
    // Non-positive values get "Unknown" as their label, and a tick at 0 cannot be added.
    EXPECT_EQ(x->GetLabelText(-5), "Unknown");
    EXPECT_EQ(x->GetLabelText(0), "Unknown");
    EXPECT_THROW(x->TickListAdd(0, "0", TgPlotTickType::ipttMajor), EKvError);
}

TEST(gPlotAxis, SpanZeroPutsEverythingInTheMiddle) {
    AxisPlot plot;
    TgPlotAxis* y = plot.AddY();
    y->SetMin(5);
    plot.events.clear();
    // A span of 0 is stored as 1e-300 and fires both a span event and a min-span event.
    y->SetSpan(0);
    EXPECT_EQ(y->Span(), 1e-300);
    EXPECT_EQ(plot.events.size(), 2u);
    // The rows run from 100 to 300, so the middle is pixel 200; every value maps there, and only
    // one tick, at Mid, is made.
    y->SetDrawRect({0, 100, 40, 300});
    TBitmap bitmap(10, 10);
    y->CalcTicks(*bitmap.Canvas());
    for (double v : {-1e6, 5.0, 1e6})
        EXPECT_EQ(y->PositionToPixels(v), 200);
    ASSERT_EQ(y->TickListCount(), 1);
    EXPECT_EQ(y->Tick(0).Position, y->Mid());
    EXPECT_EQ(y->Tick(0).PositionPixels, 200);
}

TEST(gPlotAxis, PixelRoundTripsLinearLogarithmicAndReversed) {
    struct Case {
        bool yAxis;
        TgPlotScaleType type;
        bool reverse;
        int minPixels, maxPixels;
    };
    const auto lin = TgPlotScaleType::ipstLinear, log = TgPlotScaleType::ipstLog10;
    const Case cases[] = {
        {false, lin, false, 10, 410}, {false, lin, true, 410, 10}, {false, log, false, 10, 410},
        {false, log, true, 410, 10},  {true, lin, false, 420, 20}, {true, lin, true, 20, 420},
        {true, log, false, 420, 20},  {true, log, true, 20, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "y " << c.yAxis << " log " << int(c.type) << " reversed " << c.reverse);
        AxisPlot plot;
        TgPlotAxis* a = c.yAxis ? plot.AddY() : plot.AddX();
        a->SetScaleType(c.type);
        // The log range runs from 0.01 to 100, four decades; the linear span of 0.01 from -3.5
        // tests mapping a tiny range over 400 pixels.
        a->SetMinSpan(c.type == log ? 0.01 : -3.5, c.type == log ? 99.99 : 0.01);
        a->SetReverseScale(c.reverse);
        a->SetDrawRect(c.yAxis ? TRect{0, 20, 40, 420} : TRect{10, 0, 410, 30});
        TBitmap bitmap(10, 10);
        a->CalcScaleRect(*bitmap.Canvas());
        // Y pixels grow downwards, so an unreversed Y axis has Min at the bottom, 420, while X has
        // it at the left, 10; reversing swaps the ends.
        EXPECT_EQ(a->MinPixels(), c.minPixels);
        EXPECT_EQ(a->MaxPixels(), c.maxPixels);
        const int first = c.yAxis ? 20 : 10, last = c.yAxis ? 420 : 410;
        // Every pixel of the scale, both ends included, maps to a position and back to itself.
        for (int p = first; p <= last; ++p)
            ASSERT_EQ(a->PositionToPixels(a->PixelsToPosition(p)), p) << p;
        // Max lies on the scale; a tenth of a span past it does not.
        EXPECT_TRUE(a->PointOnScale(a->Max()));
        EXPECT_FALSE(a->PointOnScale(a->Max() + a->Span() / 10));
        if (c.type == lin) {
            for (double v : {-3.5, -3.495, -3.4925})
                EXPECT_NEAR(a->PercentToPosition(a->PositionToPercent(v)), v, 1e-12);
        }
    }
}

TEST(gPlotAxis, TextsFollowTheirSettingsAndTheUsersSeparator) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    x->SetMinSpan(0, 0.5);
    x->SetLabelsPrecision(2);
    // Labels and, by default, the legend use the user's decimal separator.
    gSetLocaleDecimalSeparator(',');
    EXPECT_EQ(x->GetLabelText(0.25), "0,25");
    EXPECT_EQ(x->GetLegendText(0.25), "0,25"); // the legend uses the label settings by default
    gSetLocaleDecimalSeparator('.');
    EXPECT_EQ(x->GetLabelText(0.25), "0.25");
    gSetLocaleDecimalSeparator(0);

    x->SetCursorUseDefaultFormat(false);
    x->SetCursorFormatStyle(TgPlotTextFormat::iptfExponent);
    EXPECT_EQ(x->GetCursorText(0.00765), "7.65E-003");
    EXPECT_EQ(x->GetCursorValueText(0.00765), "0.008"); // always the plain value, 3 digits of the span

    // Line breaks become blanks in cursor and legend texts, not in labels.
    x->SetLabelsFormatStyle(TgPlotTextFormat::iptfDateTime);
    // 0.5 is half a day, noon, shown as "12:00", a line break, then "00" seconds.
    x->SetDateTimeFormat("hh:nn\r\nss");
    EXPECT_EQ(x->GetLabelText(0.5), "12:00\r\n00");
    EXPECT_EQ(x->GetLegendText(0.5), "12:00 00");
    x->SetLabelsFormatStyle(TgPlotTextFormat::iptfValue);

    // The customize-label event may change the text; a text set on the axis meanwhile wins.
    plot.customize = [](TgPlotAxis*, double v, std::string& label) {
        // v < 0 would add a dash; 0.25 is positive, so only the brackets show.
        label = "<" + label + ">" + (v < 0 ? "-" : "");
    };
    EXPECT_EQ(x->GetLabelText(0.25), "<0.25>");
    plot.customize = [](TgPlotAxis* a, double, std::string& label) {
        label = "ignored";
        // The text set on the axis replaces what the hook wrote to label.
        a->SetCustomizeLabelEventText("set");
    };
    EXPECT_EQ(x->GetLabelText(0.25), "set");
    // The hook is not called while the plot loads.
    plot.loading = true;
    EXPECT_EQ(x->GetLabelText(0.25), "0.25"); // no event while the plot loads
    plot.loading = false;
    plot.customize = nullptr;
}

TEST(gPlotAxis, LabelMinimumLengthGrowsOnlyFromTheWidestLabelEstimate) {
    // With and without auto adjust, formatting a label leaves the minimum length at 2; only the
    // widest-label estimate can raise it, and only with auto adjust on.
    for (bool autoAdjust : {false, true}) {
        AxisPlot plot;
        TgPlotAxis* x = plot.AddX();
        x->SetMinSpan(-100000, 120000);
        x->SetLabelsMinLength(2);
        x->SetLabelsMinLengthAutoAdjust(autoAdjust);
        x->GetLabelText(-100000);
        EXPECT_EQ(x->LabelsMinLength(), 2); // plain formatting never adjusts
        TBitmap bitmap(10, 10);
        x->GetMaxLabelWidth(*bitmap.Canvas(), x->LabelsFont());
        EXPECT_EQ(x->LabelsMinLength(), autoAdjust ? 6 : 2) << "estimate 120000"; // trunc(Min/Span)*Span+Span
    }
}

TEST(gPlotAxis, RangeEventsFireOnceEachAndNotWhileLoading) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    x->SetMin(5);
    // SetMin fires the min event and then the combined one, each with the old and new values.
    EXPECT_EQ(plot.events, (std::vector<std::string>{"X-Axis 1 min 0 5", "X-Axis 1 minspan 0 100 5 100"}));
    plot.events.clear();
    // Setting the same values again fires nothing.
    x->SetMinSpan(5, 100);
    x->SetMin(5);
    EXPECT_TRUE(plot.events.empty());
    // A change of both fires min, then span, then the combined event once.
    x->SetMinSpan(1, 50);
    EXPECT_EQ(plot.events, (std::vector<std::string>{"X-Axis 1 min 5 1", "X-Axis 1 span 100 50",
                                                     "X-Axis 1 minspan 5 100 1 50"}));
    plot.events.clear();
    // Blocking silences the events of a change that still applies.
    x->SetBlockMinSpanEvents(true);
    x->SetSpan(10);
    EXPECT_TRUE(plot.events.empty());
    x->SetBlockMinSpanEvents(false);
    // Loading silences them too, but the last values stand: Min 7 from SetMin and span 3 from
    // SetMinSpan.
    plot.loading = true;
    x->SetMinSpan(2, 3);
    x->SetMin(7);
    EXPECT_TRUE(plot.events.empty());
    EXPECT_EQ(x->Min(), 7);
    EXPECT_EQ(x->Span(), 3);
}

TEST(gPlotAxis, RequiredWidthCountsMarginsTicksLabelsAndTitle) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    TBitmap bitmap(10, 10);
    TCanvas& canvas = *bitmap.Canvas();
    x->SetLabelsVisible(false);
    // With labels hidden: two margins of 5 plus the major stroke of 7.
    EXPECT_EQ(x->GetRequiredWidth(canvas), 5 + 5 + 7);
    EXPECT_EQ(x->GetRequiredEndsMargin(canvas), 0);
    x->SetMinorLength(9);
    // With a 9-pixel minor and a major of -4, the width counts 9.
    x->SetMajorLength(-4);
    EXPECT_EQ(x->GetRequiredWidth(canvas), 5 + 5 + 9);
    // Without scale lines, no stroke length counts, leaving only the margins.
    x->SetScaleLinesShow(false);
    EXPECT_EQ(x->GetRequiredWidth(canvas), 5 + 5);

    x->SetTitleShow(true);
    x->SetTitle("Level");
    canvas.SetFont(x->TitleFont());
    const int th = gTextHeightMultiLine(canvas, "Level");
    // The title adds a quarter of its height as spacing: 1.25 times its text height, rounded.
    EXPECT_EQ(x->GetRequiredWidth(canvas), 10 + int(std::nearbyint(th * 1.25)));

    x->SetLabelsVisible(true);
    canvas.SetFont(x->LabelsFont());
    // Labels add the height of "0" plus a quarter of the height of "A", and the ends need half the
    // widest label.
    const int labelDepth =
        gTextHeightMultiLine(canvas, "0") + int(std::nearbyint(canvas.TextHeight("A") * 0.25));
    EXPECT_EQ(x->GetRequiredWidth(canvas), 10 + int(std::nearbyint(th * 1.25)) + labelDepth);
    EXPECT_EQ(x->GetRequiredEndsMargin(canvas), x->GetMaxLabelWidth(canvas, x->LabelsFont()) / 2);

    // Huge settings saturate instead of overflowing.
    x->SetLabelsMinLength(1e30);
    x->SetLabelsRotation(TgRotationAngle::ira090);
    EXPECT_EQ(x->GetRequiredWidth(canvas), INT_MAX);
    x->SetDrawRect({0, 0, 400, 40});
    x->CalcTicks(canvas);
    EXPECT_GE(x->TickListCount(), 1);
}

TEST(gPlotAxis, RemovedOrRenamedReferenceAxisLeavesNoDanglingPointer) {
    AxisPlot plot;
    TgPlotAxis* x = plot.AddX();
    TgPlotAxis* y1 = plot.AddY();
    TgPlotAxis* y2 = plot.AddY();
    y1->SetCartesianStyle(TgPlotCartesianStyle::ipcsChild);
    // A name given in another case, "x-axis 1", still finds the axis named X-Axis 1.
    y1->SetCartesianChildRefAxisName("x-axis 1");
    y2->SetAlignRefAxisName("Y-Axis 1");
    EXPECT_EQ(y1->GetCartesianRefAxis(), x);
    EXPECT_EQ(y2->GetAlignRefAxis(), y1);
    EXPECT_EQ(y1->GetAlignRefAxis(), nullptr); // "<None>"

    x->SetName("Frequency");
    // Renaming the X axis updates the cartesian reference name, while renaming y1 leaves the align
    // reference name as it was.
    EXPECT_EQ(y1->CartesianChildRefAxisName(), "Frequency");
    y1->SetName("Level");
    EXPECT_EQ(y2->AlignRefAxisName(), "Y-Axis 1"); // the align reference keeps its name

    // Deleting a referenced axis clears the reference.
    delete x;
    EXPECT_EQ(y1->GetCartesianRefAxis(), nullptr);
    delete y1;
    EXPECT_EQ(y2->GetAlignRefAxis(), nullptr);
    // A new axis of the referenced name is found on next use.
    TgPlotAxis* again = plot.AddY();
    // The align reference is looked up by name on use, so a new axis given the old name is found.
    again->SetName("Y-Axis 1");
    EXPECT_EQ(y2->GetAlignRefAxis(), again);
}

TEST(gPlotAxis, DeclaredDefaultsAreTheBuiltValuesAndEverySettingSurvivesAStream) {
    AxisPlot plot;
    for (TgPlotAxis* a : {plot.AddX(), plot.AddY()})
        for (const auto& p : a->ClassInfo().Props())
            if (p->HasDefault) {
                // Each property with a declared default must read that default on a newly built
                // axis of either kind.
                EXPECT_EQ(p->GetOrd(*a), p->Default) << a->ClassName() << "." << p->Name;
            }

    TgPlotAxis* from = plot.AddX();
    from->SetMinSpan(-3, 7);
    from->SetLabelSeparation(0);
    from->SetTitleMargin(0);
    from->SetLabelsRotation(TgRotationAngle::ira270);
    from->SetTrackingStyle(TgPlotTrackingStyle::iptsScrollPage);
    from->SetLegendUseDefaultFormat(false);
    from->SetLegendFormatStyle(TgPlotTextFormat::iptfThousands);
    from->SetCartesianChildRefAxisName("Level");
    from->SetTrackingEnabled(false);
    from->LabelsFont()->SetColor(clYellow);
    TgWriter writer;
    // Every property of from is written, then read into a Y axis while the plot counts as loading,
    // so the setters fire no events.
    gWriteProperties(writer, *from);
    writer.WriteListEnd();
    TgReader reader(writer.Values());
    TgPlotAxis* to = plot.AddY();
    plot.loading = true;
    gReadProperties(reader, *to);
    plot.loading = false;
    // Name, Title and class-typed properties are left out of the text comparison; the font's
    // colour is checked directly.
    for (const auto& p : from->ClassInfo().Props())
        if (p->Name != "Name" && p->Name != "Title" && p->Kind != TTypeKind::tkClass) {
            EXPECT_EQ(p->ValueText(*to), p->ValueText(*from)) << p->Name;
        }
    EXPECT_EQ(to->LabelsFont()->Color(), clYellow);
    EXPECT_EQ(to->LabelSeparation(), 0);
}

namespace {

// An axis drawn on black, white scale lines and white labels.
struct Drawn {
    // The bitmap is 320 by 220 and filled black in the constructor, so any pixel an axis draws
    // counts as ink.
    TBitmap bitmap{320, 220};
    TCanvas& canvas = *bitmap.Canvas();
    Drawn() {
        canvas.Brush()->SetColor(clBlack);
        canvas.FillRect({0, 0, 320, 220});
    }
    // ColorToRGB turns the canvas pixel into a plain RGB colour for comparing with clBlack and
    // clWhite.
    TColor At(int x, int y) { return ColorToRGB(canvas.Pixel(x, y)); }
    // Pixels in the rectangle that are not background.
    int Ink(const TRect& r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += At(x, y) != clBlack;
        return n;
    }
};

} // namespace

TEST(gPlotAxis, DrawsScaleTicksLabelsTitleAndGrid) {
    AxisPlot plot;
    Drawn d;
    // A data view from (60, 10) to (300, 160), an X axis below it and a Y axis left of it.
    TgPlotAxis* x = plot.AddX();
    // The range runs from 0 to 100 with a major every 50 and one minor between, so majors fall at
    // 0, 50 and 100 and minors at 25 and 75.
    x->SetMinSpan(0, 100);
    x->SetMinorCount(1);
    x->SetDesiredIncrement(50);
    x->SetDrawRect({60, 160, 300, 210});
    TgPlotAxis* y = plot.AddY();
    y->SetMinSpan(-60, 60);
    y->SetTitleShow(true);
    y->SetTitle("dB");
    y->SetLabelsFont(x->LabelsFont());
    y->LabelsFont()->SetColor(clYellow);
    y->SetDrawRect({0, 10, 60, 160});
    for (TgPlotAxis* a : {x, y}) {
        a->CalcTicks(d.canvas);
        a->DrawSetup();
        a->Draw(d.canvas, clBlack);
    }
    x->DrawGridLines(d.canvas, {60, 10, 300, 160}, 1, 1, clGray, clGreen, TgPlotGridLineStyle::ipglsDot,
                     TgPlotGridLineStyle::ipglsSolid, false, true);
    d.bitmap.Image().save(QString::fromStdString(kvtest::OutputFile("kv-plot-axes.png")));

    EXPECT_EQ(x->QuadSide(), TgQuadSide::iqsBottom);
    EXPECT_EQ(y->QuadSide(), TgQuadSide::iqsLeft);
    EXPECT_EQ(x->MajorIncrement(), 50);
    // X: scale line at the inner margin below the data view, across the whole scale.
    for (int px : {60, 180, 300})
        EXPECT_EQ(d.At(px, 165), clWhite) << px;
    // Major strokes run 7 pixels outwards from the line, minors 3 pixels up to it.
    const int p50 = x->PositionToPixels(50), p25 = x->PositionToPixels(25);
    // 50 maps halfway along 60 to 300, to pixel 180.
    EXPECT_EQ(p50, 180);
    EXPECT_EQ(d.At(p50, 171), clWhite);
    EXPECT_EQ(d.At(p50, 172), clBlack); // the end pixel is left out
    // The minor at 25 covers rows 166 to 168 only.
    EXPECT_EQ(d.At(p25, 166), clWhite);
    EXPECT_EQ(d.At(p25, 168), clWhite);
    EXPECT_EQ(d.At(p25, 169), clBlack);
    // Labels below the strokes, centred on the majors only.
    EXPECT_GT(d.Ink({p50 - 12, 175, p50 + 12, 195}), 10);
    EXPECT_EQ(d.Ink({p25 - 2, 172, p25 + 2, 200}), 0);
    // Grid lines on the majors only, across the data view.
    EXPECT_EQ(d.At(p50, 80), clGreen);
    EXPECT_EQ(d.At(p25, 80), clBlack);
    // Y: scale line right of the labels, yellow labels, the title turned at the outer margin.
    EXPECT_EQ(d.At(55, 85), clWhite);
    int yellow = 0; // text is smoothed: count the yellowish pixels
    for (int py = 10; py < 160; ++py)
        for (int px = 15; px < 48; ++px) {
            const TColor c = d.At(px, py);
            // TColor keeps red in the low byte, green next and blue above, so yellow has high red
            // and green and low blue.
            yellow += (c & 0xFF) > 128 && ((c >> 8) & 0xFF) > 128 && ((c >> 16) & 0xFF) < 64;
        }
    EXPECT_GT(yellow, 30);
    // The turned title sits at the outer margin, in columns 5 to 15.
    EXPECT_GT(d.Ink({5, 70, 15, 100}), 5);
}

TEST(gPlotAxis, CartesianAxisCrossesTheLineAndSkipsCollidingLabels) {
    AxisPlot plot;
    Drawn d;
    TgPlotAxis* x = plot.AddX();
    x->SetCartesianStyle(TgPlotCartesianStyle::ipcsMaster);
    x->SetMinSpan(-50, 100);
    x->SetDesiredIncrement(50);
    x->SetDrawRect({20, 100, 300, 140});
    x->CalcTicks(d.canvas);
    x->DrawSetup();
    ASSERT_EQ(plot.occupied.size(), 1u);
    EXPECT_EQ(plot.occupied[0], (TRect{20, 100, 301, 101})); // the scale line itself
    // The room under the major at 0 is marked as taken, so the axis must skip that label.
    plot.occupied.push_back({x->PositionToPixels(0) - 3, 100, x->PositionToPixels(0) + 3, 130}); // taken
    x->Draw(d.canvas, clBlack);
    d.bitmap.Image().save(QString::fromStdString(kvtest::OutputFile("kv-plot-axis-cartesian.png")));
    EXPECT_EQ(x->QuadSide(), TgQuadSide::iqsBottom);
    EXPECT_EQ(d.At(20, 100), clWhite); // the line lies on the rectangle's top, no margin
    const int p0 = x->PositionToPixels(0), p50 = x->PositionToPixels(50);
    EXPECT_EQ(d.At(p50, 96), clWhite); // a major stroke crosses the line: 4 up, 4 down
    EXPECT_EQ(d.At(p50, 104), clWhite);
    EXPECT_EQ(d.At(p50, 105), clBlack);
    EXPECT_EQ(d.Ink({p0 - 3, 106, p0 + 3, 125}), 0); // its label's room was taken
    EXPECT_GT(d.Ink({p50 - 10, 106, p50 + 10, 125}), 5);
}

TEST(gPlotAxis, HintShowsTheTitleWhileItIsHidden) {
    AxisPlot plot;
    TgPlotAxis* y = plot.AddY();
    y->SetTitle("Gain");
    TgPlotMouseData mouse;
    mouse.X = 30;
    mouse.Y = 50;
    TgHintData hint;
    // With the title hidden, the hint carries the title, and the hook adds " (hint)".
    y->DoMouseHint(mouse, hint);
    EXPECT_EQ(hint.Text, "Gain (hint)");
    EXPECT_EQ(hint.Left, 30);
    // The hint takes the mouse's X; for a mouse Y of 50 its top is 30.
    EXPECT_EQ(hint.Top, 30);
    EXPECT_GT(hint.Width, 4);
    y->SetTitleShow(true);
    TgHintData shown;
    y->DoMouseHint(mouse, shown);
    // With the title shown, the axis offers no text and only the hook's part is left.
    EXPECT_EQ(shown.Text, " (hint)");
}

TEST(gPlotAxisTracking, StylesMoveTheRange) {
    using S = TgPlotTrackingStyle;
    // Each case feeds a first value at the middle of the range, which aligns nothing on a Y axis,
    // and then the listed values.
    struct Case {
        S style;
        double min, span, compress;
        std::vector<double> values; // after a first value that aligns nothing
        double newMin, newSpan;
    };
    // From 0 to 10, smooth scrolling of 12 puts Max at 12 and Min at 2, while page scrolling jumps
    // a whole span, to 10 to 20. A compress max lets the span grow to the value up to 100; once
    // past it, the span is held at 100 with Max at the newest value, 201, and Min at 101. The
    // scale styles move one end or both: ScaleMax ignores -5, ScaleMin takes it with Max kept at
    // 10.
    const Case cases[] = {
        {S::iptsScrollSmooth, 0, 10, 0, {12}, 2, 10},
        {S::iptsScrollSmooth, 0, 10, 0, {-1}, -1, 10},
        {S::iptsScrollPage, 0, 10, 0, {12}, 10, 10},
        {S::iptsScrollPage, 0, 10, 0, {-1}, -10, 10},
        {S::iptsScrollSmooth, 0, 10, 100, {50}, 0, 50},
        {S::iptsScrollSmooth, 0, 80, 100, {200}, 0, 200}, // the span before the value did not exceed 100
        {S::iptsScrollSmooth, 0, 80, 100, {200, 201}, 101, 100},
        {S::iptsScaleMinMax, 0, 10, 0, {15}, 0, 15},
        {S::iptsScaleMinMax, 0, 10, 0, {15, -5}, -5, 15}, // the span stays
        {S::iptsScaleMax, 0, 10, 0, {15, -5}, 0, 15},
        {S::iptsScaleMin, 0, 10, 0, {15, -5}, -5, 15},
        {S::iptsExpandMinMax, 0, 10, 0, {15, -5}, -5, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " span " << c.span << " first value "
                                        << c.values.front());
        AxisPlot plot;
        TgPlotAxis* y = plot.AddY(); // a Y axis aligns nothing on the first value
        y->SetMinSpan(c.min, c.span);
        y->SetTrackingStyle(c.style);
        y->SetTrackingScrollCompressMax(c.compress);
        y->NewTrackingData(c.min + c.span / 2);
        for (double v : c.values)
            y->NewTrackingData(v);
        EXPECT_EQ(y->Min(), c.newMin);
        EXPECT_EQ(y->Span(), c.newSpan);
    }
}

TEST(gPlotAxisTracking, FirstValueAlignsTheRange) {
    using A = TgPlotAlignFirstStyle;
    const struct {
        A style;
        double value, newMin;
    } cases[] = {{A::ipafsMin, 7, 7},
                 {A::ipafsMax, 7, -3},
                 {A::ipafsAuto, 5, 0},
                 {A::ipafsAuto, 12, 12},
                 {A::ipafsNone, 12, 0}};
    for (const auto& c : cases) {
        AxisPlot plot;
        TgPlotAxis* x = plot.AddX();
        // X axes default to the Auto alignment.
        EXPECT_EQ(x->TrackingAlignFirstStyle(), A::ipafsAuto);
        x->SetMinSpan(0, 10);
        x->SetTrackingAlignFirstStyle(c.style);
        x->NewTrackingData(c.value);
        // For the range 0 to 10: Min puts 7 at Min; Max puts it at Max, giving Min -3; Auto moves
        // only for a value outside the range, so 12 becomes Min; None leaves the range alone.
        EXPECT_EQ(x->Min(), c.newMin) << int(c.style) << " " << c.value;
        EXPECT_EQ(x->Span(), 10);
        // After ResetFirstAlign the next value aligns again, so every style but None moves Min.
        x->ResetFirstAlign();
        x->NewTrackingData(c.value + 100); // aligns again
        EXPECT_EQ(x->Min() != c.newMin, c.style != A::ipafsNone);
    }
}

TEST(gPlotAxisTracking, RangeWidensToIncrementsOnlyOnceTheyAreKnown) {
    AxisPlot plot;
    TgPlotAxis* y = plot.AddY();
    y->SetTrackingIncrementStyle(TgPlotTrackingIncrementStyle::iptisMajor);
    y->SetMinSpan(0, 10);
    // No tick calculation yet: the increments are 0, and the range stays a plain tracked one.
    y->NewTrackingData(5);
    y->NewTrackingData(150);
    EXPECT_EQ(y->Min(), 0);
    EXPECT_EQ(y->Span(), 150);

    // A major increment of 20 turns a tracked range of 3 to 47 into 0 to 60.
    y->SetMinSpan(3, 44);
    y->SetDesiredIncrement(20);
    y->SetDrawRect({0, 0, 40, 2000});
    TBitmap bitmap(10, 10);
    y->CalcTicks(*bitmap.Canvas());
    ASSERT_EQ(y->MajorIncrement(), 20);
    y->NewTrackingData(47);
    EXPECT_EQ(y->Min(), 0);
    EXPECT_EQ(y->Span(), 60);
    y->SetTrackingIncrementStyle(TgPlotTrackingIncrementStyle::iptisMinor); // minor 10: 0..60 stays
    // 61 passes 60 and is rounded up to the next minor step, giving Max 70.
    y->NewTrackingData(61);
    EXPECT_EQ(y->Min(), 0);
    EXPECT_EQ(y->Span(), 70);
}

TEST(gPlotAxisTracking, SpanMinimumMarginsZoomAndResume) {
    AxisPlot plot;
    TgPlotAxis* y = plot.AddY();
    y->SetMinSpan(0, 10);
    y->NewTrackingData(5);
    // A span minimum of 20 centres the range on 5, from -5 to 15.
    y->SetTrackingSpanMinimum(20);
    y->NewTrackingData(5);
    EXPECT_EQ(y->Min(), -5);
    EXPECT_EQ(y->Span(), 20);
    y->SetTrackingSpanMinimum(0);
    y->SetMinSpan(0, 10);
    // A max margin of 2 keeps 9 two below Max, from 0 to 11; the min margin then gives 1 a Min of
    // -1.
    y->SetTrackingMaxMargin(2);
    y->NewTrackingData(9);
    EXPECT_EQ(y->Span(), 11);
    y->SetTrackingMinMargin(2);
    y->NewTrackingData(1);
    EXPECT_EQ(y->Min(), -1);

    y->SetMinSpan(0, 10);
    // Zoom(2) doubles the span about the middle, 5, giving -5 to 15.
    y->Zoom(2);
    EXPECT_EQ(y->Min(), -5);
    EXPECT_EQ(y->Span(), 20);
    // A zoom factor of 0 throws and leaves the range unchanged.
    EXPECT_THROW(y->Zoom(0), EKvError);
    EXPECT_EQ(y->Span(), 20);

    // Zoom to fit takes the channels' extent with the margins; the fast form ignores the span minimum.
    plot.hasRange = true;
    plot.rangeLo = 2, plot.rangeHi = 8, plot.runningLo = 1, plot.runningHi = 3;
    y->SetTrackingSpanMinimum(10);
    y->ZoomToFit();
    EXPECT_EQ(y->Min(), 0);
    EXPECT_EQ(y->Span(), 14);
    y->ZoomToFitFast();
    // The fast form takes the running extent, 1 to 3, with both margins of 2, giving -1 to 5.
    EXPECT_EQ(y->Min(), -1);
    EXPECT_EQ(y->Span(), 6);
    plot.runningHi = plot.runningLo;
    y->ZoomToFitFast();
    EXPECT_EQ(y->Span(), 6); // all values equal: nothing changes

    // Switching tracking off keeps the range; switching it on brings it back.
    y->SetMinSpan(0, 10);
    y->SetTrackingEnabled(false);
    y->SetMinSpan(40, 5);
    // Data is ignored while tracking is off.
    y->NewTrackingData(1000);
    EXPECT_EQ(y->Min(), 40);
    y->SetTrackingEnabled(true);
    EXPECT_EQ(y->Min(), 0);
    EXPECT_EQ(y->Span(), 10);
}

TEST(gPlotAxis, FarSideAxesMirrorTheirLabelsAndTitles) {
    // A data view from (70, 50) to (250, 160) with axes above and right of it.
    AxisPlot plot;
    Drawn d;
    TgPlotAxis* top = plot.AddX();
    // Reverse side puts X above the data view and Y to its right.
    top->SetReverseSide(true);
    top->SetTitleShow(true);
    top->SetTitle("Input");
    top->SetDrawRect({70, 0, 250, 50});
    TgPlotAxis* right = plot.AddY();
    right->SetReverseSide(true);
    right->SetReverseScale(true);
    right->SetLabelsRotation(TgRotationAngle::ira090);
    right->SetTitleShow(true);
    right->SetTitle("Output");
    right->SetTitleRotated(true); // upright on a vertical axis
    right->SetDrawRect({250, 50, 320, 160});
    for (TgPlotAxis* a : {top, right}) {
        a->CalcTicks(d.canvas);
        a->Draw(d.canvas, clBlack);
    }
    d.bitmap.Image().save(QString::fromStdString(kvtest::OutputFile("kv-plot-axes-far.png")));
    EXPECT_EQ(top->QuadSide(), TgQuadSide::iqsTop);
    EXPECT_EQ(right->QuadSide(), TgQuadSide::iqsRight);
    // Top: the line 5 pixels above the data view, major strokes upwards from it, the title at the top.
    EXPECT_EQ(d.At(100, 45), clWhite);
    EXPECT_EQ(d.At(70, 40), clWhite); // the major at Min
    EXPECT_EQ(d.At(70, 38), clBlack);
    // No strokes or labels fall on the data-view side of the line.
    EXPECT_EQ(d.Ink({71, 46, 250, 50}), 0);
    EXPECT_GT(d.Ink({100, 5, 220, 18}), 10);
    // Right, reversed: Min at the top; the line 5 pixels right of the data view, strokes to the right.
    EXPECT_EQ(right->MinPixels(), 50);
    EXPECT_EQ(d.At(255, 100), clWhite);
    // The major at Min, now at the top, runs right for 7 pixels, from 255 to 261.
    EXPECT_EQ(d.At(261, 50), clWhite);
    EXPECT_EQ(d.At(262, 50), clBlack);
    EXPECT_EQ(d.Ink({250, 51, 255, 160}), 0);
    EXPECT_GT(d.Ink({300, 95, 316, 115}), 5); // the upright title at the outer margin
}

TEST(gPlotAxis, StackedEndsLeaveRoomForHalfALabel) {
    AxisPlot plot;
    TBitmap bitmap(10, 10);
    TCanvas& canvas = *bitmap.Canvas();
    TgPlotAxis* x = plot.AddX();
    TgPlotAxis* y = plot.AddY();
    canvas.SetFont(x->LabelsFont());
    // dx is half the widest label plus half the width of "0", each rounded; dy is half the sum of
    // the Min label's height and half the height of "0".
    const int w = gTextWidthMultiLine(canvas, "0"), h = gTextHeightMultiLine(canvas, "0");
    const int dx = int(std::nearbyint(x->GetMaxLabelWidth(canvas, x->LabelsFont()) / 2.0)) +
                   int(std::nearbyint(w * 0.5));
    const int dy =
        (gTextHeightMultiLine(canvas, y->GetLabelText(y->Min())) + int(std::nearbyint(h * 0.5))) / 2;
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    struct Case {
        bool start, stop, cartesian;
    };
    for (const Case c : {Case{true, true, false}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.start << c.stop << c.cartesian);
        const auto style = c.cartesian ? TgPlotCartesianStyle::ipcsMaster : TgPlotCartesianStyle::ipcsNone;
        // A cartesian axis keeps no room at its ends.
        const int ex = c.cartesian ? 0 : dx, ey = c.cartesian ? 0 : dy;
        x->SetCartesianStyle(style);
        x->SetStartStacked(c.start);
        x->SetStopStacked(c.stop);
        x->SetDrawRect({0, 0, 400, 40});
        x->CalcScaleRect(canvas);
        EXPECT_EQ(x->ScaleRect(), (TRect{c.start ? ex : 0, 0, c.stop ? 400 - ex : 400, 40}));
        // The focus rectangle is 2 pixels in from each side across the axis and reaches past both
        // ends of the scale by the end room.
        EXPECT_EQ(x->FocusRect(), (TRect{x->ScaleRect().Left - ex, 2, x->ScaleRect().Right + ex, 38}));
        y->SetCartesianStyle(style);
        y->SetStartStacked(c.start); // the start of a vertical axis is its bottom
        y->SetStopStacked(c.stop);
        y->SetDrawRect({0, 0, 40, 300});
        y->CalcScaleRect(canvas);
        // For Y, stacking the start lifts the Bottom and stacking the stop lowers the Top.
        EXPECT_EQ(y->ScaleRect(), (TRect{0, c.stop ? ey : 0, 40, c.start ? 300 - ey : 300}));
        EXPECT_EQ(y->FocusRect(), (TRect{2, y->ScaleRect().Top - ey, 38, y->ScaleRect().Bottom + ey}));
        // Min sits at the bottom of the scale.
        EXPECT_EQ(y->MinPixels(), y->ScaleRect().Bottom);
    }
}
