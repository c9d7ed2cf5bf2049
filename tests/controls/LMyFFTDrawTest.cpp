/*
 * Exercises the FFT graph controls through a GraphForm that reads a one-graph form from layout
 * text, paints the control into a QImage and records every text the graph writes, so tests can
 * check page rectangles, label strings, pixel colours and curve bookkeeping. Curves go in through
 * FFTDraw or through the Plot response engine bound to the graph's Graph(); handles, parameter
 * texts and band fills are drawn over the plot page. Later tests run the same steps on two graphs
 * that differ only in layer caching, visibility, covering or holding, and require identical page
 * images, while PlotDraws and Packed show how much drawing was skipped. Index maps a frequency to
 * the 4096-point log axis that every curve and x position here is given in.
 */
#include "controls/ControlClasses.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "controls/LMyFFTDrawPhase.h"
#include "editors/response/Plot.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Layout.h"
#include "platform/gui/StdPanels.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtGlobal>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kv;

namespace {

using Page = LMyFFTDrawBase::TPageRole;

// The properties the main window's layout stores for its graphs.
std::string GraphLayout(const std::string& cls, int width, int height) {
    // Only the class name and the graph's width and height vary; the form's own size, the
    // component name fftDrawInA and every other property are fixed, so XMin 966 and XMax 3840 here
    // are what later tests expect after copying or dragging. The layout's AxisColor 35840 and
    // GridColor 18432 are 0x008C00 and 0x004800, the values the pixel checks compare against.
    return "object fmGraphs: TForm\n"
           "  Width = 1200\n"
           "  Height = 400\n"
           "  object fftDrawInA: " +
           cls + "\n  Left = 20\n  Top = 22\n  Width = " + std::to_string(width) +
           "\n  Height = " + std::to_string(height) +
           "\n"
           "  Color = clBlack\n"
           "  ParentColor = False\n"
           "  AxisColor = 35840\n"
           "  YAutoScale = False\n"
           "  XAutoScale = False\n"
           "  YLabelScale = 1\n"
           "  YMax = 18\n"
           "  YMin = -18\n"
           "  XMax = 3840\n"
           "  XMin = 966\n"
           "  YLabelPrecision = 5\n"
           "  VertTickLength = 0\n"
           "  HorzTickLength = 0\n"
           "  NumVertGrid = 10\n"
           "  NumHorzGrid = 11\n"
           "  GridColor = 18432\n"
           "  ShowXTitle = False\n"
           "  ShowYTitle = False\n"
           "  ShowPlotTitle = False\n"
           "  XTitle = \"Frequency \"\n"
           "  YTitle = \"dB\"\n"
           "  YLabel = \"dB\"\n"
           "  PlotTitle = \"Frequency Response\"\n"
           "  PlotTitleFont.Color = clLime\n"
           "  PlotTitleFont.Height = -11\n"
           "  PlotTitleFont.Name = \"Tahoma\"\n"
           "  AxisTitleFont.Color = clLime\n"
           "  AxisTitleFont.Height = -11\n"
           "  AxisTitleFont.Name = \"Tahoma\"\n"
           "  AxisLabelFont.Color = clActiveBorder\n"
           "  AxisLabelFont.Height = -11\n"
           "  AxisLabelFont.Name = \"Tahoma\"\n"
           "  MouseCoordFont.Color = clLime\n"
           "  MouseCoordFont.Height = -11\n"
           "  MouseCoordFont.Name = \"Tahoma\"\n"
           "  FFTNuimber = n4096\n"
           "  SampleRate = n96000\n"
           "  end\n"
           "end\n";
}

// A form holding one graph laid out as the main window lays out its graphs.
struct GraphForm {
    // The form is created without a parent, and graph is looked up in it after the layout is read;
    // GraphForm never creates or deletes a graph of its own.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    LMyFFTDrawBase* graph = nullptr;
    // Filled by the graph through SetTextTrace; tests clear it before a step so that only that
    // step's texts are left to inspect.
    std::vector<TFFTText> texts;

    explicit GraphForm(int width, int height = 255, const std::string& cls = "LMyFFTDrawHpLp6dB") {
        // The layout reader creates components by class name, so the classes must be registered
        // before LoadLayoutText runs.
        RegisterControlClasses();
        auto errors = form->LoadLayoutText(GraphLayout(cls, width, height));
        // A message streamed into an EXPECT is only evaluated when the expectation fails, so
        // front() is reached only when the error list is not empty.
        EXPECT_TRUE(errors.empty()) << errors.front();
        // dynamic_cast yields null both when no component has that name and when it is not a
        // graph; throwing ends the test at once instead of leaving a null graph for every later
        // member call.
        graph = dynamic_cast<LMyFFTDrawBase*>(form->FindComponent("fftDrawInA"));
        if (!graph)
            throw std::runtime_error("the layout holds no graph");
        graph->SetTextTrace(&texts);
    }
    // What the control shows after a paint.
    QImage Paint() {
        // The image takes the control's own size, so pixel positions in it are control
        // coordinates: a page pixel lies at the page's ScreenRect offset plus its page
        // coordinates.
        QImage img(graph->Width(), graph->Height(), QImage::Format_RGB32);
        // The white fill makes any pixel the control leaves unpainted stand out against its black
        // background.
        img.fill(Qt::white);
        TCanvas canvas(&img);
        graph->Paint(canvas);
        // Detaches the canvas from img before the image is returned by value.
        canvas.SetTarget(nullptr);
        return img;
    }
    // Keeps the order in which the graph wrote the texts, which the label tests compare exactly.
    std::vector<TFFTText> TextsOn(Page page) const {
        std::vector<TFFTText> out;
        for (const auto& t : texts)
            if (t.Page == page)
                out.push_back(t);
        return out;
    }
    // Returns the first text with that string, as a pointer into texts; it stops being valid once
    // texts is cleared or grows.
    const TFFTText* Find(const std::string& text) const {
        for (const auto& t : texts)
            if (t.Text == text)
                return &t;
        return nullptr;
    }
    TColor PlotPixel(int x, int y) const {
        // Reads the plot page's own bitmap, so x and y are page coordinates as ScreenX and ScreenY
        // return them, with no page offset; whatever the control paints on top of this page is not
        // seen here.
        return graph->Page(LMyFFTDrawBase::prPlot).Bitmap()->Canvas()->Pixel(x, y);
    }
};

std::vector<std::string> Strings(const std::vector<TFFTText>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts)
        out.push_back(t.Text);
    return out;
}

// Renders are written for a look only when KV_RENDER_DIR names a folder.
void Save(const QImage& img, const std::string& name) {
    const QString dir = qEnvironmentVariable("KV_RENDER_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    img.save(dir + "/" + QString::fromStdString(name) + ".png");
}

double Index(double hz) {
    // The axis is logarithmic with 4096 points from 1 Hz to 48000 Hz: Index(1) is 0, Index(48000)
    // is 4096, and Index(1000) is 4096 × 3 / 4.6812, about 2624.9, the value the block test
    // checks.
    return 4096.0 * std::log10(hz) / std::log10(48000.0);
}

int Grey(TColor c) {
    // Only the low byte is kept; the fills compared with it are grey, where the channels are
    // equal, so one channel is enough.
    return c & 0xFF;
}

TEST(LMyFFTDrawTest, CreatedValuesAndPublishedProperties) {
    RegisterControlClasses();
    LMyFFTDrawHpLp6dB g(nullptr);
    EXPECT_EQ(g.Width(), 500);
    EXPECT_EQ(g.Height(), 250);
    EXPECT_EQ(g.Color(), clBlack);
    EXPECT_EQ(g.AxisColor(), 0x008C00);
    EXPECT_EQ(g.GridColor(), 0x004800);
    EXPECT_EQ(g.NumHorzGrid(), 11);
    EXPECT_EQ(g.XMin(), 1030.0);
    EXPECT_EQ(g.XMax(), 4130.0);
    EXPECT_EQ(g.FFTNuimber(), TFFTNumber::n4096);
    EXPECT_EQ(g.AxisLabelFont()->Color(), clYellow);
    EXPECT_FALSE(g.ShowPlotTitle());
    EXPECT_EQ(g.XTitle(), "Frequency ");
    // No block has been placed yet, so every handle still lies at the origin.
    EXPECT_EQ(g.GetBlockPos(0), (TPoint{0, 0}));

    // Declared defaults decide what a layout stores: differing created values are written.
    const TClassInfo& info = LMyFFTDrawHpLp6dB::StaticClassInfo();
    // Declared defaults of 3 and 300 differ from the created values of 11 and 500, which is why a
    // written layout carries NumHorzGrid although the code never set it.
    EXPECT_EQ(info.FindProp("NumHorzGrid")->Default, 3);
    EXPECT_EQ(info.FindProp("Width")->Default, 300);
    EXPECT_EQ(GetPropText(g, "AxisStyle").value_or(""), "CenteredBox");
    EXPECT_EQ(GetPropText(g, "FFTNuimber").value_or(""), "n4096");
    std::string layout = WriteLayout(g);
    EXPECT_NE(layout.find("NumHorzGrid = 11"), std::string::npos) << layout;
    // AxisStyle equals its declared default, so the writer leaves it out.
    EXPECT_EQ(layout.find("AxisStyle"), std::string::npos) << layout;
    // MouseX is published only for reading; it is set by the mouse handlers.
    EXPECT_EQ(info.FindProp("MouseX")->Writable(), false);
    EXPECT_NE(FindClass("LMyFFTDrawPhase"), nullptr);
}

// A graph read from a layout draws its pages once, when the layout is read, not at every property; it
// shows what a graph given the same properties one by one shows.
TEST(LMyFFTDrawTest, AGraphReadFromALayoutHasThePagesOfOneSetUpInCode) {
    // Both classes go through the same comparison: one graph read from layout text, the other
    // created empty and given each property of that text in turn.
    for (const std::string cls : {"LMyFFTDrawHpLp6dB", "LMyFFTDrawPhase"}) {
        SCOPED_TRACE(cls);
        GraphForm read(1100, 255, cls);
        TForm host(nullptr);
        host.SetBounds(0, 0, 1200, 400);
        // The class is looked up by name, as the layout reader looks it up; made is declared after
        // host, so it is destroyed first.
        std::unique_ptr<LMyFFTDrawBase> made(dynamic_cast<LMyFFTDrawBase*>(FindClass(cls)->Create(&host)));
        ASSERT_NE(made, nullptr);
        made->SetParent(&host);
        const std::string text = GraphLayout(cls, 1100, 255);
        std::size_t at = text.find("fftDrawInA");
        // Skips the rest of the "object fftDrawInA: ..." line so the loop starts at the graph's
        // first property.
        at = text.find('\n', at) + 1;
        for (;;) {
            const std::size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            at = end + 1;
            // The properties are indented; removing leading spaces lets the closing "end" of the
            // graph be recognised, and the loop stops there before the form's own "end".
            line.erase(0, line.find_first_not_of(' '));
            if (line == "end")
                break;
            const std::size_t eq = line.find(" = ");
            std::string value = line.substr(eq + 3);
            // Strips the surrounding quotes: the layout's "dB" becomes dB, and "Frequency " keeps
            // its trailing space.
            if (value.front() == '"')
                value = value.substr(1, value.size() - 2);
            // Fails on any property SetPropText does not accept, naming the line.
            ASSERT_TRUE(SetPropText(*made, line.substr(0, eq), value)) << line;
        }
        // The first paint lays the pages out for the graph's size; from then on every page is the same.
        const QImage shown = read.Paint();
        // Paint uses read.graph, so swapping the pointer paints the made graph into an image of
        // the same size; the first paint of each lays its pages out.
        LMyFFTDrawBase* const graph = std::exchange(read.graph, made.get());
        EXPECT_EQ(shown, read.Paint());
        for (int role = 0; role < LMyFFTDrawBase::PAGE_COUNT; ++role) {
            const auto page = static_cast<Page>(role);
            EXPECT_EQ(graph->Page(page).Bitmap()->Image(), made->Page(page).Bitmap()->Image())
                << "page " << role;
        }
        // Points GraphForm back at the form's own graph, so later uses of read reach the component
        // the form holds.
        read.graph = graph;
    }
}

TEST(LMyFFTDrawTest, SetterRulesAndScaling) {
    LMyFFTDrawHpLp6dB g(nullptr);
    g.SetYAutoScale(false);
    g.SetYMax(-18);
    // The existing comment covers the rule; YMax becomes -17 so the range keeps a height.
    EXPECT_EQ(g.YMax(), -17.0); // equal bounds are widened
    // Point sizes are kept within 1..10, so 0 reads back as 1 and 40 as 10.
    g.SetPointSize(0);
    EXPECT_EQ(g.PointSize(), 1);
    g.SetPointSize(40);
    EXPECT_EQ(g.PointSize(), 10);
    // Tick lengths are capped at the control's size, 500 across and 250 down for a new graph.
    g.SetHorzTickLength(10000);
    EXPECT_EQ(g.HorzTickLength(), 500);
    g.SetVertTickLength(10000);
    EXPECT_EQ(g.VertTickLength(), 250);
    // A negative grid count reads back as 0.
    g.SetNumHorzGrid(-3);
    EXPECT_EQ(g.NumHorzGrid(), 0);
    g.SetYAutoScale(true);
    EXPECT_EQ(g.YMax(), 1.0); // no curves: -1..1
    EXPECT_EQ(g.YMin(), -1.0);
    const double y[] = {2.0, -5.0, 7.0};
    // With auto scaling on, three points give a y range of -5..7 and an x range ending at index 2,
    // the last point.
    g.FFTDraw(y, 3, 1, clRed, TMyPlotStyle::Line);
    EXPECT_EQ(g.YMax(), 7.0);
    EXPECT_EQ(g.YMin(), -5.0);
    EXPECT_EQ(g.XMax(), 2.0);
    // A newer curve without points leaves the range to the curves that have some.
    g.FFTDraw(y, 0, 2, clRed, TMyPlotStyle::Line);
    EXPECT_EQ(g.YMax(), 7.0);
    EXPECT_EQ(g.YMin(), -5.0);
    EXPECT_EQ(g.XMax(), 2.0);
    // Setting a label format keeps the visibility of that axis's labels.
    g.SetShowXLabel(false);
    g.SetXLabelPrecision(3);
    EXPECT_FALSE(g.ShowXLabel());
    EXPECT_TRUE(g.ShowYLabel());
}

TEST(LMyFFTDrawTest, PageLayoutAndLabelTexts) {
    // 799 and 800 lie on each side of the width where the x axis gains its intermediate labels;
    // 1070 is the width the other tests use.
    for (int width : {799, 800, 1070}) {
        SCOPED_TRACE(width);
        GraphForm f(width);
        f.Paint();
        auto& g = *f.graph;
        const TRect plot = g.Page(LMyFFTDrawBase::prPlot).ScreenRect();
        TCanvas probe;
        probe.Font()->SetName("Tahoma");
        probe.Font()->SetHeight(-11);
        // The x-label page's height is taken from this: the plot ends at 255 − 1.2 h.
        int h = probe.TextHeight("966");
        // The widest y-label candidate sets the plot's left edge: w + 4 - 30.
        int w = 0;
        // Formats π·10^k for every exponent from -100 to 100 with five significant digits and
        // keeps the widest string, which is how the expectation below finds the width w that
        // places the plot's left edge.
        for (int k = -100; k <= 100; ++k)
            w = std::max(
                w, probe.TextWidth(FloatToStrF(M_PI * std::pow(10.0, k), TFloatFormat::ffGeneral, 5, 4)));
        // The pages tile the control: the y labels from 0 to w − 26, the plot to width − 10, a
        // 10-pixel title strip on top and a 10-pixel right margin. With w = 40 and a width of
        // 1070, the plot runs from 14 to 1060.
        EXPECT_EQ(plot, Rect(w - 26, 10, width - 10, static_cast<int>(255 - 1.2 * h)));
        EXPECT_EQ(g.Page(LMyFFTDrawBase::prXLabel).ScreenRect(), Rect(w - 26, plot.Bottom, width - 10, 255));
        EXPECT_EQ(g.Page(LMyFFTDrawBase::prYLabel).ScreenRect(), Rect(0, 10, w - 26, 255));
        EXPECT_EQ(g.Page(LMyFFTDrawBase::prRightMargin).ScreenRect(), Rect(width - 10, 0, width, 255));
        EXPECT_EQ(g.Page(LMyFFTDrawBase::prPlotTitle).ScreenRect(), Rect(0, 0, width - 10, 10));
        EXPECT_EQ(g.GetPlotWidth(), plot.Width());
        EXPECT_EQ(g.GetPlotHeight(), plot.Height());

        std::vector<std::string> xl = Strings(f.TextsOn(LMyFFTDrawBase::prXLabel));
        // Below 800 pixels only the decade labels are written; from 800 the intermediate labels
        // follow them, after the decades and not in frequency order.
        if (width < 800)
            EXPECT_EQ(xl, (std::vector<std::string>{"20Hz", "100Hz", "1KHz", "10KHz"}));
        else
            EXPECT_EQ(xl, (std::vector<std::string>{"20Hz", "100Hz", "1KHz", "10KHz", "20KHz", "50Hz",
                                                    "200Hz", "500Hz", "2KHz", "5KHz"}));
        // Each label is centred on its frequency, one pixel below the page's top.
        const TFFTText* k1 = f.Find("1KHz");
        ASSERT_NE(k1, nullptr);
        EXPECT_EQ(k1->Y, 1);
        // Checks centring by adding half the label's width to its left edge and comparing with the
        // x of 1 kHz, within a pixel.
        EXPECT_NEAR(k1->X + probe.TextWidth("1KHz") / 2.0, g.ScreenX(Index(1000)), 1.0);
        EXPECT_EQ(k1->Colour, clActiveBorder);
    }
}

TEST(LMyFFTDrawTest, YLabelsOfTheMagnitudeAndPhaseViews) {
    // No paint happens first; DrawYAxisLabels is called directly and writes only the y-label
    // page's texts.
    GraphForm f(1070);
    auto& g = *f.graph;
    f.texts.clear();
    g.DrawYAxisLabels();
    auto labels = f.TextsOn(LMyFFTDrawBase::prYLabel);
    // The top and bottom bounds come first, then the inner labels from the bottom up; with 11 grid
    // lines over 36 dB the lines are 3 dB apart and the labels fall 6 dB apart.
    EXPECT_EQ(Strings(labels),
              (std::vector<std::string>{"+18dB", "-18dB", "-12dB", "-6dB", "0dB", "+6dB", "+12dB"}));
    TCanvas probe;
    probe.Font()->SetName("Tahoma");
    probe.Font()->SetHeight(-11);
    const int pageWidth = g.Page(LMyFFTDrawBase::prYLabel).Bitmap()->Width();
    for (const auto& t : labels)
        EXPECT_EQ(t.X + probe.TextWidth(t.Text) + 2, pageWidth) << t.Text; // right-aligned
    EXPECT_EQ(labels[0].Y, 0);
    // labels[4] is 0dB, centred on the 0 dB line by subtracting half the text height.
    EXPECT_EQ(labels[4].Y, static_cast<int>(g.ScreenY(0) - probe.TextHeight("0dB") / 2));

    // The main window's phase view.
    g.SetNumHorzGrid(7);
    g.SetYLabel("");
    // A scale of 10 turns the ±18 bounds into +180 and -180, and the label text carries no unit.
    g.SetYLabelScale(10.0);
    f.texts.clear();
    g.DrawYAxisLabels();
    EXPECT_EQ(Strings(f.TextsOn(LMyFFTDrawBase::prYLabel)),
              (std::vector<std::string>{"+180", "-180", "-90", "0", "+90"}));

    struct GridCase {
        int lines;
        std::vector<std::string> texts;
    } grids[] = {{0, {"+180", "-180"}}, {1, {"+180", "-180"}}, {2, {"+180", "-180", "+60"}}};
    for (const auto& c : grids) {
        g.SetNumHorzGrid(c.lines);
        f.texts.clear();
        g.DrawYAxisLabels();
        EXPECT_EQ(Strings(f.TextsOn(LMyFFTDrawBase::prYLabel)), c.texts) << c.lines;
    }
}

TEST(LMyFFTDrawTest, ShortGraphDropsXLabelsForGood) {
    // A graph 8 pixels high has no room for x labels or a title, so the first paint switches both
    // off.
    GraphForm f(1070, 8);
    f.Paint();
    EXPECT_FALSE(f.graph->ShowXLabel());
    EXPECT_FALSE(f.graph->ShowPlotTitle());
    // Growing the graph again does not bring the x labels back: ShowXLabel stays false and no x
    // label is written.
    f.graph->SetHeight(255);
    f.Paint();
    EXPECT_FALSE(f.graph->ShowXLabel());
    EXPECT_TRUE(f.TextsOn(LMyFFTDrawBase::prXLabel).empty());
}

TEST(LMyFFTDrawTest, CurvesDrawNewestFirstAndReplacementsKeepTheirLook) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    std::vector<double> flat(4096, 7.5);
    // FFTDraw returns false when it adds a new curve number and true when it replaces an existing
    // one.
    EXPECT_FALSE(g.FFTDraw(flat.data(), 4096, 33, clRed, TMyPlotStyle::Line));
    EXPECT_FALSE(g.FFTDraw(flat.data(), 4096, 39, clLime, TMyPlotStyle::Line));
    const int x = static_cast<int>(g.ScreenX(Index(350))), y = static_cast<int>(g.ScreenY(7.5));
    // Curve 33 was added before 39 yet ends on top, because the newest curve is drawn first.
    EXPECT_EQ(f.PlotPixel(x, y), clRed); // the older curve ends on top

    std::vector<double> low(4096, -10.5);
    // Replacing curve 33 moves its points to -10.5 dB but keeps its red line; the colour and style
    // passed here are not taken.
    EXPECT_TRUE(g.FFTDraw(low.data(), 4096, 33, clBlue, TMyPlotStyle::Square));
    TColor colour = 0;
    TMyPlotStyle style = TMyPlotStyle::Square;
    ASSERT_TRUE(g.GetPlotColor(colour, 33));
    ASSERT_TRUE(g.GetPlotStyle(style, 33));
    EXPECT_EQ(colour, clRed);
    EXPECT_EQ(style, TMyPlotStyle::Line);
    // With 33 moved down, curve 39 is now the one drawn at 7.5 dB.
    EXPECT_EQ(f.PlotPixel(x, y), clLime);
    EXPECT_EQ(f.PlotPixel(x, static_cast<int>(g.ScreenY(-10.5))), clRed);

    // The background layer: the frame and the 0 dB line in the axis colour, grid lines every 3 dB.
    EXPECT_EQ(f.PlotPixel(0, 50), 0x008C00);
    EXPECT_EQ(f.PlotPixel(x + 3, static_cast<int>(g.ScreenY(0))), 0x008C00);
    // With 11 lines between -18 and +18 dB the spacing is 36 / 12 = 3 dB, so -15 dB lies on a grid
    // line.
    EXPECT_EQ(f.PlotPixel(x + 3, static_cast<int>(g.ScreenY(-15))), 0x004800);
    EXPECT_EQ(f.PlotPixel(static_cast<int>(g.ScreenX(Index(1000))), 20), 0x008C00); // decade line

    // The first call removes curve 39; the second finds nothing to remove.
    EXPECT_TRUE(g.RemovePlot(39));
    EXPECT_FALSE(g.RemovePlot(39));
    // With both curves gone from that point, the page's black background shows through.
    EXPECT_EQ(f.PlotPixel(x, y), clBlack);
    Save(f.Paint(), "curves");
}

TEST(LMyFFTDrawTest, BlocksShapesNumbersAndHiding) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    f.texts.clear();
    // Places block 2 at -6 dB on the 1 kHz index; its number text is the index plus one.
    g.DrawBlock(-6.0, 2624.9, clAqua, 2, false, 1);
    const double px = g.ScreenX(2624.9), py = g.ScreenY(-6.0);
    EXPECT_NEAR(2624.9, Index(1000), 0.1);
    EXPECT_EQ(g.GetBlockPos(2), (TPoint{static_cast<int>(px), static_cast<int>(py)}));
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0].Text, "3");
    // The number is written 3 pixels left of and 23 above the block's centre, in white at size 11.
    EXPECT_EQ(f.texts[0].X, static_cast<int>(px - 3));
    EXPECT_EQ(f.texts[0].Y, static_cast<int>(py - 23));
    EXPECT_EQ(f.texts[0].Colour, clWhite);
    EXPECT_EQ(f.texts[0].Size, 11);

    // Blocks 31 and 32 carry the texts HPF and LPF in place of a number, at size 8.
    g.DrawBlock(0.0f, Index(80), clAqua, 31, false, 3);
    g.DrawBlock(0.0f, Index(12000), clLime, 32, false, 2);
    // Block 5 is hidden: the test checks below that it is written when placed but not when the
    // page is updated.
    g.DrawBlock(3.0, Index(5000), clRed, 5, true, 0);
    const TFFTText* hpf = f.Find("HPF");
    ASSERT_NE(hpf, nullptr);
    EXPECT_EQ(hpf->Size, 8);
    EXPECT_EQ(hpf->X, static_cast<int>(g.ScreenX(Index(80)) - 8));
    EXPECT_EQ(hpf->Y, static_cast<int>(g.ScreenY(0) - 20));
    EXPECT_NE(f.Find("LPF"), nullptr);
    EXPECT_NE(f.Find("6"), nullptr); // a hidden block is drawn once when placed

    f.texts.clear();
    // The texts are cleared first, so only what the page update writes remains.
    g.UpdateCurvePage();
    EXPECT_EQ(f.Find("6"), nullptr); // ... but no longer painted
    EXPECT_NE(f.Find("3"), nullptr);
    // Handles never placed lie at index 0, far left of the page: nothing of them is drawn.
    EXPECT_EQ(f.Find("40"), nullptr);
    EXPECT_EQ(f.Find("1"), nullptr);
    // The handle's outline in its colour, five pixels wide, around the block's centre.
    const TPoint c = g.GetBlockPos(31);
    EXPECT_EQ(f.PlotPixel(c.X - 3, c.Y), clAqua);
    // The same pixel is read once more from the painted control, shifted by the plot page's
    // offset.
    const QImage shown = f.Paint();
    Save(shown, "blocks");
    const TRect plot = g.Page(LMyFFTDrawBase::prPlot).ScreenRect();
    EXPECT_EQ(FromQRgb(shown.pixel(plot.Left + c.X - 3, plot.Top + c.Y)), clAqua);
}

struct ParamCase {
    int type;
    double gain;
    float frequency;
    // Each line is a text and its y offset from the band's 0 dB-relative y, ScreenY(gain).
    std::vector<std::pair<std::string, int>> lines; // text and offset from the band's y
};

// Every case gets its own expected list of texts, compared in the order the graph writes them.
void CheckParams(const std::string& cls, const std::vector<ParamCase>& cases, bool repaint) {
    GraphForm f(1070, 255, cls);
    auto& g = *f.graph;
    f.Paint();
    f.texts.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(cls + " type " + std::to_string(c.type) + " gain " + std::to_string(c.gain));
        const double x = Index(c.frequency);
        g.DrawParam(c.type, c.gain, x, c.frequency, 0.707, clYellow);
        // When repaint is set, the texts DrawParam wrote are dropped and only those
        // CuveDisplayPaint writes with the curve display on are kept.
        if (repaint) {
            g.SetCurveDisplay(true);
            f.texts.clear();
            g.CuveDisplayPaint();
            g.SetCurveDisplay(false);
        }
        std::vector<std::pair<std::string, int>> got;
        const int py = static_cast<int>(g.ScreenY(c.gain));
        for (const auto& t : f.texts) {
            // Every parameter text starts 20 pixels left of the band's x, in the colour passed and
            // at size 8.
            EXPECT_EQ(t.X, static_cast<int>(g.ScreenX(x) - 20));
            EXPECT_EQ(t.Colour, clYellow);
            EXPECT_EQ(t.Size, 8);
            got.emplace_back(t.Text, t.Y - py);
        }
        // Snaps each offset within one pixel of an expected one for the same text; ScreenY is
        // truncated once for py and once for each text's position, so 5.6 + 20 gives 25 where 5 +
        // 20 gives 20.
        for (auto& l : got) // truncation of py + offset may differ by one from trunc(py) + offset
            for (const auto& e : c.lines)
                if (e.first == l.first && std::abs(l.second - e.second) <= 1)
                    l.second = e.second;
        EXPECT_EQ(got, c.lines);
        f.texts.clear();
    }
}

TEST(LMyFFTDrawTest, ParameterTextsOfTheChannelGraph) {
    // The Q, frequency and gain lines are 13 pixels apart, -69, -56 and -43 above the band or 20,
    // 33 and 46 below it.
    const std::pair<std::string, int> q{"Q:0.71", -69};
    CheckParams("LMyFFTDrawHpLp6dB",
                {{0, 0.0, 999.9f, {q, {"999.9Hz", -56}, {" 0.0dB", -43}}},
                 {1, 0.1, 1000.0f, {{"Q:0.71", 20}, {"1.00KHz", 33}, {" 0.1dB", 46}}},
                 {2, -3.5, 12000.0f, {q, {"12.00KHz", -56}, {"-3.5dB", -43}}},
                 {3, 0.0, 80.0f, {{"80.0Hz", -43}}},
                 {5, 0.0, 80.0f, {{"80.0Hz", -43}}},
                 {7, 2.0, 80.0f, {{"80.0Hz", 20}}},
                 {4, 0.0, 80.0f, {q, {"80.0Hz", -56}}},
                 {8, 0.0, 80.0f, {q, {"80.0Hz", -56}}}},
                false);
}

TEST(LMyFFTDrawTest, ParameterTextsOfThePhaseGraph) {
    const std::pair<std::string, int> q{"Q:0.71", -69};
    // fq is the frequency line under a Q line, fOnly the same text one line lower where no Q is
    // written.
    const std::pair<std::string, int> fq{"1.00KHz", -56}, fOnly{"1.00KHz", -43};
    std::vector<ParamCase> written = {
        {-1, 0.0, 1000.0f, {q, fq, {" 0.0dB", -43}}},
        {0, 0.1, 1000.0f, {{"Q:0.71", 20}, {"1.00KHz", 33}, {" 0.1dB", 46}}},
        {3, 0.0, 1000.0f, {q, fq}},
        {4, 0.0, 1000.0f, {q, fq}},
        {5, 0.0, 1000.0f, {fOnly}},
        {10, 0.0, 1000.0f, {fOnly}},
        {11, 0.0, 1000.0f, {fOnly}},
        {7, 0.0, 1000.0f, {}},
        {8, 0.0, 1000.0f, {}},
        {9, 0.0, 1000.0f, {}},
        {12, 0.0, 1000.0f, {}},
    };
    // On the phase graph types -1 and 0 write all three lines, 3 and 4 write Q and frequency, 5,
    // 10 and 11 only the frequency, and 7, 8, 9 and 12 nothing at all.
    CheckParams("LMyFFTDrawPhase", written, false);
    // Written again at a page update, the types without a text of their own show Q and frequency.
    CheckParams("LMyFFTDrawPhase",
                {{7, 0.0, 1000.0f, {q, fq}}, {12, 0.0, 1000.0f, {q, fq}}, {5, 0.0, 1000.0f, {fOnly}}}, true);
    // On the channel graph the repaint writes what DrawParam wrote.
    CheckParams("LMyFFTDrawHpLp6dB", {{3, 0.0, 1000.0f, {fOnly}}, {8, 0.0, 1000.0f, {q, fq}}}, true);
}

TEST(LMyFFTDrawTest, BlockParameterTextsFollowTheStoredSectionType) {
    struct Case {
        const char* cls;
        int storedType;
        std::vector<std::string> texts;
    } cases[] = {
        {"LMyFFTDrawHpLp6dB", 1, {"Q:1.50", "2.00KHz", "-4.0dB"}},
        {"LMyFFTDrawHpLp6dB", 8, {"2.00KHz"}}, // shown as type 7
        {"LMyFFTDrawHpLp6dB", 17, {"Q:1.50", "2.00KHz"}},
        {"LMyFFTDrawPhase", 7, {"2.00KHz"}},
        {"LMyFFTDrawPhase", 8, {}},
        {"LMyFFTDrawPhase", 17, {"Q:1.50", "2.00KHz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.storedType));
        GraphForm f(1070, 255, c.cls);
        auto& g = *f.graph;
        f.Paint();
        // Every block is first placed hidden at the origin, so only the blocks 4 and 6 placed
        // after it can write texts.
        for (int b = 0; b < LMyFFTDrawBase::BLOCK_COUNT; ++b)
            g.DrawBlock(0.0, 0.0, clRed, b, true, 1);
        g.DrawBlock(-4.0, Index(2000), clRed, 4, false, 1);
        // The stored section type decides which of block 4's values are written as its texts.
        g.SetBlockParameter(4, 2000.0, -4.0, 1.5, c.storedType);
        g.DrawBlock(3.0, Index(500), clRed, 6, false, 1);
        g.SetBlockParameter(6, 500.0, 3.0, 1.5, 1);
        // The selected band's texts are written in yellow by DrawParam, so filtering for white at
        // size 8 keeps only block 4's texts.
        g.DrawParam(0, 3.0, Index(500), 500.0f, 1.5, clYellow); // block 6 is the selected band
        g.SetParameterDisplay(true);
        f.texts.clear();
        g.BlockPaint();
        std::vector<std::string> got;
        for (const auto& t : f.texts)
            if (t.Colour == clWhite && t.Size == 8)
                got.push_back(t.Text);
        EXPECT_EQ(got, c.texts);
    }
}

TEST(LMyFFTDrawTest, BandFillShapes) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    const int x1k = static_cast<int>(g.ScreenX(Index(1000)));
    const int x100 = static_cast<int>(g.ScreenX(Index(130)));
    auto y = [&](double dB) { return static_cast<int>(g.ScreenY(dB)); };
    auto fill = [&](int type, double gain, const std::vector<double>& curve) {
        // Redraws the curves, which also removes the previous case's fill and texts before the
        // next fill is laid.
        g.DrawAllPlots(); // a clean page
        g.DrawParam(type, gain, Index(1000), 1000.0f, 1.0, clYellow);
        g.DrawCurveFill(type, curve.data(), 4096);
    };
    // A bump of +9 dB around 1 kHz, a low shelf, a high-pass.
    std::vector<double> bump(4096), shelf(4096), highPass(4096);
    for (int i = 0; i < 4096; ++i) {
        // Measures the distance from 1 kHz in octaves: Index(2000) − Index(1000) is the index
        // width of one octave, about 263 points.
        double octaves = (i - Index(1000)) / (Index(2000) - Index(1000));
        bump[static_cast<size_t>(i)] = 9.0 * std::exp(-octaves * octaves);
        shelf[static_cast<size_t>(i)] = i < Index(1000) ? 9.0 : 0.0;
        highPass[static_cast<size_t>(i)] = i < Index(1000) ? -30.0 : 0.0;
    }
    // A fill of grey 128 at alpha 30 over black gives 128 × 30 / 255, about 15, the shade expected
    // inside the filled area.
    const int grey = Grey(FromQRgb(qRgb(15, 15, 15)));
    fill(0, 9.0, bump);
    // Between the curve and 0 dB, left of the band's value texts.
    EXPECT_NEAR(Grey(f.PlotPixel(x1k - 30, y(4.5))), grey, 2);
    EXPECT_EQ(f.PlotPixel(x1k + 2, y(10.5)), clBlack); // above the curve
    EXPECT_EQ(f.PlotPixel(x1k + 2, y(-7.5)), clBlack); // below 0 dB
    Save(f.graph->Page(LMyFFTDrawBase::prPlot).Bitmap()->Image(), "fill-peak");

    fill(1, 9.0, shelf);
    EXPECT_NEAR(Grey(f.PlotPixel(x100, y(4.5))), grey, 2);
    EXPECT_EQ(f.PlotPixel(x100, y(-7.5)), clBlack);
    std::vector<double> cut(shelf);
    for (double& v : cut)
        v = -v;
    // The same shelf cut by 9 dB fills below 0 dB and leaves the upper half black.
    fill(1, -9.0, cut);
    EXPECT_NEAR(Grey(f.PlotPixel(x100, y(-4.5))), grey, 2);
    EXPECT_EQ(f.PlotPixel(x100, y(7.5)), clBlack);

    // The high-pass's fill runs from the curve down to the bottom of the page rather than to 0 dB.
    fill(6, 0.0, highPass);
    const int xHigh = static_cast<int>(g.ScreenX(Index(5000)));
    EXPECT_NEAR(Grey(f.PlotPixel(xHigh + 2, y(-16.5))), grey, 2); // down to the bottom
    EXPECT_EQ(f.PlotPixel(xHigh + 2, y(4.5)), clBlack);

    // The overlays are laid once per update: the translucent fill keeps its shade however often
    // the page is updated.
    g.SetCurveDisplay(true);
    g.UpdateCurvePage();
    // Since the fill is translucent, a second layer would lighten it; the same shade after three
    // more updates shows it is laid once per update.
    const int once = Grey(f.PlotPixel(xHigh + 2, y(-16.5)));
    g.UpdateCurvePage();
    g.DrawXAxisLabels();
    g.UpdateCurvePage();
    EXPECT_EQ(Grey(f.PlotPixel(xHigh + 2, y(-16.5))), once);
}

TEST(LMyFFTDrawTest, FreeTextAndIndicatorLine) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    f.texts.clear();
    // Writes free text on the plot at size 60; it is painted again at every page update.
    g.DrawTextA(356, 63, 60, clBtnFace, "Times New Roman", "BYPASS");
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0].Size, 60);
    f.texts.clear();
    g.UpdateCurvePage();
    EXPECT_NE(f.Find("BYPASS"), nullptr);
    // An empty string removes the free text, so the next update writes no BYPASS.
    g.DrawTextA(356, 63, 60, clBtnFace, "Times New Roman", "");
    f.texts.clear();
    g.UpdateCurvePage();
    EXPECT_EQ(f.Find("BYPASS"), nullptr);

    g.DrawLine(Index(1000), clBlue, true);
    const int x = static_cast<int>(g.ScreenX(Index(1000)));
    // The indicator line is red at the top of the page whatever colour is passed.
    EXPECT_EQ(f.PlotPixel(x, 3), clRed); // always red, whatever colour was given
    const int y3 = static_cast<int>(g.ScreenY(-3.0));
    EXPECT_EQ(f.PlotPixel(static_cast<int>(g.ScreenX(Index(1000)) - 4), y3), clYellow);
}

TEST(LMyFFTDrawTest, ResponseEngineDrawsOntoTheChannelGraph) {
    GraphForm f(1070);
    auto& g = *f.graph;
    // Plot binds the response engine to the graph's Graph(), so its curves, handles and texts land
    // on this graph.
    Plot plot(&g.Graph());
    SetSection(plot.Section(0), 6.0, 1000.0, 1.4, ST_PEAK);
    SetSection(plot.Section(1), -4.0, 150.0, 2.0, ST_PEAK);
    SetSection(plot.Section(2), 3.0, 8000.0, 0.7, ST_HIGH_SHELF);
    // The first call sets a high-pass at 60 Hz, which pulls the total down at 20 Hz; the second
    // sets the other filter at 20000 Hz.
    plot.ComputeFilterCurve(true, 6, 60.0);
    plot.ComputeFilterCurve(false, 0, 20000.0);
    for (int n = 0; n < 3; ++n)
        plot.DrawSectionBlock(n, static_cast<float>(plot.Section(n).gain), BLOCK_CIRCLE);
    // The total is drawn as curve SECTION_TOTAL in the first of TOTAL_COLOURS.
    plot.DrawTotalCurve(0);
    plot.DrawSectionParam(0, 0, 6.0, 1.4, true);
    f.texts.clear();
    g.UpdateCurvePage();
    const QImage shown = f.Paint();
    Save(shown, "engine");

    int count = 0;
    ASSERT_TRUE(g.GetPlotNumPoints(count, SECTION_TOTAL));
    EXPECT_EQ(count, 4096);
    TColor colour = 0;
    ASSERT_TRUE(g.GetPlotColor(colour, SECTION_TOTAL));
    EXPECT_EQ(colour, TOTAL_COLOURS[0]);

    // The total passes through its value at 1 kHz and at 150 Hz on the screen.
    const TRect page = g.Page(LMyFFTDrawBase::prPlot).ScreenRect();
    const int i1k = static_cast<int>(std::lround(Index(1000)));
    EXPECT_NEAR(plot.Section(SECTION_TOTAL)[i1k], 6.0, 0.5);
    const int i150 = static_cast<int>(std::lround(Index(150)));
    const double total150 = plot.Section(SECTION_TOTAL)[i150];
    EXPECT_NEAR(total150, -4.0, 0.5);
    // Eight pixels right of the 150 Hz band, and a search of three pixels up and down, keep the
    // handle out of the way and allow for where the line crosses that column.
    const int x = static_cast<int>(g.ScreenX(i150)) + 8, y = static_cast<int>(g.ScreenY(total150));
    bool found = false;
    for (int dy = -3; dy <= 3; ++dy)
        found = found || FromQRgb(shown.pixel(page.Left + x, page.Top + y + dy)) == TOTAL_COLOURS[0];
    EXPECT_TRUE(found);
    // The high-pass pulls the total far down at 20 Hz.
    EXPECT_LT(plot.Section(SECTION_TOTAL)[static_cast<int>(Index(20))], -10.0);

    // Handles at their bands, with their numbers and the filter labels.
    EXPECT_EQ(g.GetBlockPos(1), (TPoint{static_cast<int>(g.ScreenX(FrequencyToGridX(150.0))),
                                        static_cast<int>(g.ScreenY(-4.0))}));
    // 1, 2 and 3 are the sections' block numbers, HPF and LPF the filter handles, and the last
    // three the selected band's parameter texts.
    for (const char* t : {"1", "2", "3", "HPF", "LPF", "Q:1.40", "1.00KHz", " 6.0dB"})
        EXPECT_NE(f.Find(t), nullptr) << t;
    // The handle's colour is picked from its index modulo 14: 31 % 14 is 3.
    EXPECT_EQ(FromQRgb(shown.pixel(page.Left + g.GetBlockPos(31).X, page.Top + g.GetBlockPos(31).Y - 3)),
              BLOCK_COLOURS[31 % 14]);
    // The selected band is filled between its curve and 0 dB.
    const int x1k = page.Left + static_cast<int>(g.ScreenX(i1k)) + 3;
    // The fill makes a pixel at 2 dB under the band brighter than the black background.
    EXPECT_GT(Grey(FromQRgb(shown.pixel(x1k, page.Top + static_cast<int>(g.ScreenY(2.0))))), 5);
    EXPECT_EQ(FromQRgb(shown.pixel(x1k, page.Top + static_cast<int>(g.ScreenY(10.5)))), clBlack);

    // The same through the window: the graph paints where its form puts it.
    const QImage window = f.form->RenderToImage();
    // The form paints the graph at its Left and Top, so the same handle pixel is offset by both.
    EXPECT_EQ(FromQRgb(window.pixel(g.Left() + page.Left + g.GetBlockPos(31).X,
                                    g.Top() + page.Top + g.GetBlockPos(31).Y - 3)),
              BLOCK_COLOURS[31 % 14]);
}

TEST(LMyFFTDrawTest, FlatCurvesOfManyGraphsAreOneRunAndAShorterFillKeepsTheRest) {
    GraphForm a(1070), b(1070);
    // Both graphs get a total made of zeros only, which is where shared storage is tested.
    Plot pa(&a.graph->Graph()), pb(&b.graph->Graph());
    pa.DrawTotalCurve(0);
    pb.DrawTotalCurve(0);
    TPlotListMember *ta = nullptr, *tb = nullptr;
    ASSERT_TRUE(a.graph->Plots().Find(SECTION_TOTAL, ta) && b.graph->Plots().Find(SECTION_TOTAL, tb));
    // Equal flat totals on two graphs share one run of values instead of each holding its own.
    EXPECT_TRUE(ta->Y.SharesWith(tb->Y));
    EXPECT_EQ(ta->Y, std::vector<double>(4096, 0.0));

    // A fill curve shorter than the axis replaces the start of the last one; the page shows what
    // the whole curve so made shows.
    std::vector<double> bump(4096), start(2000, 0.0);
    for (int i = 0; i < 4096; ++i) {
        const double octaves = (i - Index(1000)) / (Index(2000) - Index(1000));
        // Lowering the first 2000 points by 3 dB makes sure the shorter fill changes what is
        // shown.
        bump[static_cast<size_t>(i)] = 9.0 * std::exp(-octaves * octaves) - (i < 2000 ? 3.0 : 0.0);
    }
    // whole is bump with its first 2000 points replaced by the 2000 zeros of start, the curve
    // graph a ends up holding.
    std::vector<double> whole(bump);
    std::fill(whole.begin(), whole.begin() + 2000, 0.0);
    GraphForm c(1070); // the shorter curve alone
    for (GraphForm* f : {&a, &b, &c}) {
        f->Paint();
        f->graph->DrawParam(0, 9.0, Index(1000), 1000.0f, 1.0, clYellow);
    }
    a.graph->DrawCurveFill(0, bump.data(), 4096);
    a.graph->DrawCurveFill(0, start.data(), 2000);
    b.graph->DrawCurveFill(0, whole.data(), 4096);
    c.graph->DrawCurveFill(0, start.data(), 2000);
    for (GraphForm* f : {&a, &b, &c}) {
        // The existing comment covers the step; with curve display on, UpdateCurvePage then
        // redraws from the fill curve each graph has kept.
        f->graph->DrawAllPlots(); // the fills drawn so far away: the page shows the curve kept
        f->graph->SetCurveDisplay(true);
        f->graph->UpdateCurvePage();
    }
    const QImage shown = a.Paint();
    Save(shown, "fill-shorter-curve");
    // Graph a, filled with bump and then the shorter start, must match b, filled once with whole;
    // c, which only had the short curve, must differ.
    EXPECT_EQ(shown, b.Paint());
    EXPECT_NE(shown, c.Paint());
}

} // namespace

namespace {

TEST(LMyFFTDrawTest, CopyingFromAnotherGraph) {
    GraphForm a(1070), b(600, 200);
    std::vector<double> y(16, 1.0);
    for (int curve : {33, 39, 40})
        a.graph->FFTDraw(y.data(), 16, curve, clRed, TMyPlotStyle::Line);
    // The copy takes the source's curves and look, including its width and XMin, although b was
    // made 600 by 200.
    b.graph->AssignPlot(*a.graph);
    std::vector<int> order;
    for (const TPlotListMember* m = b.graph->Plots().Head(); m; m = m->Next)
        order.push_back(m->CurveNumber);
    EXPECT_EQ(order, (std::vector<int>{33, 39, 40})); // the source walks 40, 39, 33
    EXPECT_EQ(b.graph->Width(), 1070);
    EXPECT_EQ(b.graph->XMin(), 966.0);
    EXPECT_EQ(b.graph->AxisLabelFont()->Color(), clActiveBorder);
    EXPECT_EQ(b.graph->GetPlotWidth(), a.graph->GetPlotWidth());

    a.graph->FFTDraw(y.data(), 8, 5, clBlue, TMyPlotStyle::Line);
    // Appends the source's curve 5 with its 8 points to the curves b already holds.
    b.graph->AppendPlotData(*a.graph);
    int count = 0;
    EXPECT_TRUE(b.graph->GetPlotNumPoints(count, 5));
    EXPECT_EQ(count, 8);
}

TEST(LMyFFTDrawTest, MouseMembersPanZoomAndReadOut) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    const TRect plot = g.Page(LMyFFTDrawBase::prPlot).ScreenRect();
    // Read-out: data values under the mouse on the coordinate page.
    f.texts.clear();
    const int px = static_cast<int>(g.ScreenX(Index(1000))), py = static_cast<int>(g.ScreenY(0));
    // Mouse coordinates are in control space, so the plot page's offset is added to page
    // coordinates.
    g.MouseMove1({}, plot.Left + px, plot.Top + py);
    EXPECT_NEAR(g.MouseX(), Index(1000), 3.0);
    EXPECT_NEAR(g.MouseY(), 0.0, 0.2);
    auto coords = f.TextsOn(LMyFFTDrawBase::prCoordinate);
    ASSERT_EQ(coords.size(), 2u);
    // The read-out writes two texts on the coordinate page, x first, then y.
    EXPECT_EQ(coords[0].Text.substr(0, 4), "x = ");
    EXPECT_EQ(coords[1].Text.substr(0, 4), "y = ");

    // A left drag moves the view with the mouse.
    const double span = g.XMax() - g.XMin();
    // A left drag of 100 pixels moves XMin down by 100 × span / plot width: a span of 3840 − 966 =
    // 2874 over a 1000-pixel plot would be 287.4 index points.
    g.MouseDown1(TMouseButton::mbLeft, {}, plot.Left + px, plot.Top + py);
    g.MouseMove1({}, plot.Left + px + 100, plot.Top + py);
    g.MouseUp1(TMouseButton::mbLeft, {}, plot.Left + px + 100, plot.Top + py);
    EXPECT_NEAR(g.XMin(), 966.0 - 100 * span / g.GetPlotWidth(), 1e-9);
    // Panning keeps the span; only the position of the view changes.
    EXPECT_NEAR(g.XMax() - g.XMin(), span, 1e-9);

    // A Ctrl box zooms into it; a box without area changes nothing.
    g.MouseDown1(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, plot.Left + 100, plot.Top + 50);
    g.MouseMove1({TShiftItem::ssCtrl}, plot.Left + 300, plot.Top + 150);
    g.MouseUp1(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, plot.Left + 300, plot.Top + 150);
    EXPECT_NEAR(g.ScreenX(g.XMin()), 0.0, 1e-6);
    const double xMin = g.XMin();
    // Pressing and releasing on the same point makes a box without area, which leaves the bounds
    // as they were.
    g.MouseDown1(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, plot.Left + 10, plot.Top + 10);
    g.MouseUp1(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, plot.Left + 10, plot.Top + 10);
    EXPECT_EQ(g.XMin(), xMin);

    // Nothing happens while the mouse control is off.
    g.SetMouseControl(false);
    g.MouseDown1(TMouseButton::mbLeft, {}, plot.Left, plot.Top);
    g.MouseMove1({}, plot.Left + 50, plot.Top);
    EXPECT_EQ(g.XMin(), xMin);
}

} // namespace

namespace {

TEST(LMyFFTDrawTest, PhaseViewOfTheEngine) {
    GraphForm f(1070, 255, "LMyFFTDrawPhase");
    auto& g = *f.graph;
    // The main window's switch to the phase view.
    g.SetNumHorzGrid(7);
    g.SetYLabel("");
    g.SetYLabelScale(10.0);
    g.SetYMax(18);
    g.SetYMin(-18);
    Plot plot(&g.Graph());
    // Mode 1 makes the engine compute phase curves; the labels then read ±180 through the scale of
    // 10 set above.
    plot.SetCurveMode(1);
    SetSection(plot.Section(0), 6.0, 1000.0, 1.4, ST_PEAK);
    plot.ComputeFilterCurve(true, 6, 60.0);
    // The total is drawn in the third of TOTAL_COLOURS, which the pixel search below looks for.
    plot.DrawTotalCurve(2);
    f.texts.clear();
    const QImage shown = f.Paint();
    Save(shown, "phase");
    std::vector<std::string> labels = Strings(f.TextsOn(LMyFFTDrawBase::prYLabel));
    EXPECT_EQ(labels, (std::vector<std::string>{"+180", "-180", "-90", "0", "+90"}));
    // A high-pass leads: the phase at 60 Hz is well above 0.
    const int i60 = static_cast<int>(std::lround(Index(60)));
    const double phase60 = plot.Section(SECTION_TOTAL)[i60];
    // The phase is in the graph's ±18 units, shown multiplied by 10, so more than 3 is above +30
    // on the axis.
    EXPECT_GT(phase60, 3.0);
    const TRect page = g.Page(LMyFFTDrawBase::prPlot).ScreenRect();
    const int x = page.Left + static_cast<int>(g.ScreenX(i60)) + 4,
              y = page.Top + static_cast<int>(g.ScreenY(phase60));
    bool found = false;
    // Searches four pixels above and below, since the line's y near that column is not exact.
    for (int dy = -4; dy <= 4; ++dy)
        found = found || FromQRgb(shown.pixel(x, y + dy)) == TOTAL_COLOURS[2];
    EXPECT_TRUE(found);
}

} // namespace

namespace {

// ---- Layers -------------------------------------------------------------------------------------

const double kBands[9][3] = {{4, 60, 1.0},    {-3, 150, 2.0},   {2.5, 400, 1.4},
                             {-6, 1000, 1.0}, {3, 2500, 3.0},   {-2, 5000, 1.0},
                             {5, 8000, 0.7},  {-4, 12000, 2.0}, {2, 15000, 1.0}};

// Sets nine peaking bands from kBands, a high-pass at 40 Hz and the other filter at 18000 Hz, then
// places a handle for each band and for both filters.
void SetUpChannel(Plot& plot) {
    for (int n = 0; n < 9; ++n)
        SetSection(plot.Section(n), kBands[n][0], kBands[n][1], kBands[n][2], ST_PEAK);
    plot.ComputeFilterCurve(true, 6, 40.0);
    plot.ComputeFilterCurve(false, 6, 18000.0);
    for (int n = 0; n < 9; ++n)
        plot.DrawSectionBlock(n, static_cast<float>(kBands[n][0]), BLOCK_CIRCLE);
    plot.DrawSectionBlock(SECTION_HIGH_PASS, 0.0f, BLOCK_HPF);
    plot.DrawSectionBlock(SECTION_LOW_PASS, 0.0f, BLOCK_LPF);
}

// One step of dragging band 3, as the drag handler redraws it.
void Drag(LMyFFTDrawBase& g, Plot& plot, int k) {
    // Gain is rounded to 0.1 dB and ranges over -11..-1 dB, frequency over 500..2000 Hz: for k =
    // 1, gain is -6 + 5 sin 0.7 ≈ -2.78, giving -2.8, and frequency 1000 × 2^sin 0.4 ≈ 1310 Hz.
    const double gain = std::round(10.0 * (-6.0 + 5.0 * std::sin(k * 0.7))) / 10.0;
    const double frequency = 1000.0 * std::pow(2.0, std::sin(k * 0.4));
    SetSection(plot.Section(3), gain, frequency, 1.0, ST_PEAK);
    plot.DrawSectionBlock(3, static_cast<float>(gain), BLOCK_CIRCLE);
    plot.DrawSectionParam(0, 3, gain, 1.0, true);
    plot.DrawTotalCurve(0);
    g.UpdateCurvePage();
}

// Fills a section with a sine around offset, shows it as an overlay and updates the page; the
// colour repeats every 8 sections, so 39 takes TOTAL_COLOURS[7] and 40 TOTAL_COLOURS[0].
void Overlay(LMyFFTDrawBase& g, Plot& plot, int section, double offset) {
    std::vector<double> curve(GRID_POINTS);
    for (int i = 0; i < GRID_POINTS; ++i)
        curve[static_cast<size_t>(i)] = 5.0 * std::sin(i * 0.002 + offset) + offset;
    plot.Section(section).CopyCurve(curve.data());
    plot.ShowOverlay(section, TOTAL_COLOURS[static_cast<size_t>(section % 8)]);
    g.UpdateCurvePage();
}

// Switches between magnitude and phase as the main window does: recomputes the sections in that
// mode, sets grid, label and scale, then redraws the total and band 3's texts.
void Mode(LMyFFTDrawBase& g, Plot& plot, bool phase) {
    plot.SetCurveMode(phase ? 1 : 0);
    for (int n = 0; n < 9; ++n)
        SetSection(plot.Section(n), kBands[n][0], kBands[n][1], kBands[n][2], ST_PEAK);
    plot.ComputeFilterCurve(true, 6, 40.0);
    plot.ComputeFilterCurve(false, 6, 18000.0);
    g.SetNumHorzGrid(phase ? 7 : 11);
    g.SetYLabel(phase ? "" : "dB");
    g.SetYLabelScale(phase ? 10.0 : 1.0);
    g.SetYMax(18.0);
    g.SetYMin(-18.0);
    plot.DrawSectionParam(0, 3, kBands[3][0], 1.0, true);
    plot.DrawTotalCurve(0);
    g.UpdateCurvePage();
}

TEST(LMyFFTDrawTest, LayeredDrawingGivesThePixelsOfDrawingEverythingAgain) {
    // The same steps on a graph that keeps its layers and on one that draws everything every time,
    // which also redraws itself whole before every comparison.
    GraphForm layered(1070), full(1070);
    // With the layer cache off, this graph draws everything every time and serves as the
    // reference.
    full.graph->SetLayerCache(false);
    Plot a(&layered.graph->Graph()), b(&full.graph->Graph());
    layered.Paint();
    full.Paint();
    int step = 0;
    auto both = [&](const std::function<void(LMyFFTDrawBase&, Plot&)>& action) {
        action(*layered.graph, a);
        action(*full.graph, b);
        ++step;
        // The comma expression redraws the reference whole, updates its curve page, then paints
        // it; only the paint's image is kept as expected.
        const QImage expected = (full.graph->Redraw(), full.graph->UpdateCurvePage(), full.Paint());
        const QImage shown = layered.Paint();
        ASSERT_EQ(shown.size(), expected.size()) << "step " << step;
        EXPECT_TRUE(shown == expected) << "step " << step;
        // Images are written only for a step that differs, and only when KV_RENDER_DIR is set.
        if (shown != expected) {
            Save(shown, "layers-" + std::to_string(step));
            Save(expected, "full-" + std::to_string(step));
        }
    };
    both([](LMyFFTDrawBase& g, Plot& p) {
        SetUpChannel(p);
        p.DrawTotalCurve(0);
        p.DrawSectionParam(0, 3, kBands[3][0], 1.0, true);
        g.UpdateCurvePage();
    });
    for (int k = 0; k < 4; ++k)
        both([k](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, k); });
    both([](LMyFFTDrawBase& g, Plot& p) { Overlay(g, p, 39, 2.0); });
    both([](LMyFFTDrawBase& g, Plot& p) { Overlay(g, p, 40, -4.0); });
    for (int k = 4; k < 7; ++k)
        both([k](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, k); });
    both([](LMyFFTDrawBase& g, Plot& p) {
        p.RemoveOverlay(39);
        g.UpdateCurvePage();
    });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 7); });
    // A resize is laid out and drawn by the next paint.
    both([](LMyFFTDrawBase& g, Plot&) { g.SetBounds(g.Left(), g.Top(), 900, 320); });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 8); });
    both([](LMyFFTDrawBase& g, Plot& p) { Mode(g, p, true); });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 9); });
    both([](LMyFFTDrawBase& g, Plot& p) { Overlay(g, p, 41, 1.0); });
    both([](LMyFFTDrawBase& g, Plot& p) { Mode(g, p, false); });
    // Turns on parameter display and adds free text, layers the cache must bring in as well.
    both([](LMyFFTDrawBase& g, Plot&) {
        g.SetParameterDisplay(true);
        g.DrawTextA(g.Width() / 3, g.Height() / 4, 60, clBtnFace, "Times New Roman", "BYPASS");
        g.UpdateCurvePage();
    });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 10); });
    both([](LMyFFTDrawBase& g, Plot&) { g.SetBounds(g.Left(), g.Top(), 1070, 255); });
    // Removes the free text and drags in the same step, so the cache must drop one layer while
    // changing another.
    both([](LMyFFTDrawBase& g, Plot& p) {
        g.DrawTextA(0, 0, 60, clBtnFace, "Times New Roman", "");
        Drag(g, p, 11);
    });
}

using Both = std::function<void(const std::function<void(LMyFFTDrawBase&, Plot&)>&)>;

// A channel set up, then a drag, an overlay and the phase view: what a graph off screen goes through.
void UnseenSteps(const Both& both) {
    both([](LMyFFTDrawBase& g, Plot& p) {
        SetUpChannel(p);
        p.DrawTotalCurve(0);
        p.DrawSectionParam(0, 3, kBands[3][0], 1.0, true);
        g.UpdateCurvePage();
    });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 1); });
    both([](LMyFFTDrawBase& g, Plot& p) { Overlay(g, p, 39, 2.0); });
    both([](LMyFFTDrawBase& g, Plot& p) { Mode(g, p, true); });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 2); });
}

// Compares the bitmap of every page role, not just the plot, and names the role when one differs.
void ExpectSamePages(const GraphForm& a, const GraphForm& b, const std::string& where) {
    for (int role = 0; role < LMyFFTDrawBase::PAGE_COUNT; ++role) {
        const auto r = static_cast<LMyFFTDrawBase::TPageRole>(role);
        EXPECT_TRUE(a.graph->Page(r).Bitmap()->Image() == b.graph->Page(r).Bitmap()->Image())
            << where << " page " << role;
    }
}

// The hidden graph's form is never shown; only shown gets Show, so only the hidden one may pack.
TEST(LMyFFTDrawTest, AnUnseenGraphPacksItsPagesAndKeepsEveryPixel) {
    // The same steps on a graph on a hidden window and on one on a shown window; only the hidden one
    // packs its pages once the events are handled, and both show the same pixels throughout.
    GraphForm hidden(1070), shown(1070);
    shown.form->Show();
    Plot a(&hidden.graph->Graph()), b(&shown.graph->Graph());
    hidden.Paint();
    shown.Paint();
    const auto plotPage = [](const GraphForm& f) { return f.graph->Page(LMyFFTDrawBase::prPlot).Bitmap(); };
    int step = 0;
    auto both = [&](const std::function<void(LMyFFTDrawBase&, Plot&)>& action) {
        action(*hidden.graph, a);
        action(*shown.graph, b);
        ++step;
        // Packing happens when posted events are handled, so they are sent before Packed is
        // checked.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(plotPage(hidden)->Packed()) << "step " << step;
        EXPECT_FALSE(plotPage(shown)->Packed()) << "step " << step;
        // A packed page still reports the width of the page it stands for.
        EXPECT_EQ(plotPage(hidden)->Width(), plotPage(shown)->Width());
        // Reading the pages draws them on demand; comparing them also unpacks the hidden graph's
        // plot page.
        ExpectSamePages(hidden, shown, "step " + std::to_string(step));
        // Packed again, the paint brings the pages back.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(hidden.Paint() == shown.Paint()) << "step " << step;
    };
    // Drawn onto packed pages.
    UnseenSteps(both);
}

TEST(LMyFFTDrawTest, HandlesFillsAndTextsLeaveTheHeldOrUnseenPageAlone) {
    // A refresh moves every handle, the selected band's fill and its texts. An unseen graph's packed
    // page stays packed through all of it, held or not, and still shows what the shown graph shows.
    GraphForm hidden(1070), shown(1070);
    // Text tracing is off for both, since a traced graph draws at once and would never stay
    // packed.
    hidden.graph->SetTextTrace(nullptr);
    shown.graph->SetTextTrace(nullptr);
    shown.form->Show();
    Plot a(&hidden.graph->Graph()), b(&shown.graph->Graph());
    hidden.Paint();
    shown.Paint();
    const auto refresh = [](LMyFFTDrawBase& g, Plot& p, double gain) {
        SetUpChannel(p);
        SetSection(p.Section(3), gain, 1000.0, 1.0, ST_PEAK);
        p.DrawSectionBlock(3, static_cast<float>(gain), BLOCK_CIRCLE);
        p.DrawSectionParam(0, 3, gain, 1.0, true);
        p.DrawTotalCurve(0);
        g.UpdateCurvePage();
    };
    for (const bool held : {false, true}) {
        // Each round uses a different gain, so the second round must change what the packed page
        // would show.
        const double gain = held ? 4.5 : -5.0;
        QCoreApplication::sendPostedEvents();
        // The round starts from a packed plot page; handling posted events first ensures that.
        ASSERT_TRUE(hidden.graph->PagePacked(LMyFFTDrawBase::prPlot));
        if (held) {
            hidden.graph->HoldDrawing();
            shown.graph->HoldDrawing();
        }
        refresh(*hidden.graph, a, gain);
        refresh(*shown.graph, b, gain);
        if (held) {
            hidden.graph->ReleaseDrawing();
            shown.graph->ReleaseDrawing();
        }
        // Neither the refresh nor releasing the hold unpacks the hidden graph's page.
        EXPECT_TRUE(hidden.graph->PagePacked(LMyFFTDrawBase::prPlot)) << (held ? "held" : "unseen");
        ExpectSamePages(hidden, shown, held ? "held" : "unseen");
        EXPECT_TRUE(hidden.Paint() == shown.Paint()) << (held ? "held" : "unseen");
    }
}

// A graph nobody sees next to a shown one, neither traced (a traced graph draws at once). Each step is
// made on both, and the shown one painted after it.
struct UnseenPair {
    // The forms are declared before the plots, so both graphs exist when a and b bind to their
    // Graph().
    GraphForm unseen{1070}, shown{1070};
    Plot a{&unseen.graph->Graph()}, b{&shown.graph->Graph()};
    UnseenPair() {
        unseen.graph->SetTextTrace(nullptr);
        shown.graph->SetTextTrace(nullptr);
        shown.form->Show();
    }
    // QWidget::grab renders the widget as it would appear on screen, which runs the control's own
    // paint.
    static QImage Grab(GraphForm& f) { return f.graph->Widget()->grab().toImage(); }
    void Step(const std::function<void(LMyFFTDrawBase&, Plot&)>& action) {
        action(*unseen.graph, a);
        action(*shown.graph, b);
        // Grabbing the shown graph after each action makes it draw every step, as a graph in view
        // would.
        Grab(shown);
    }
    Both Steps() {
        return [this](const std::function<void(LMyFFTDrawBase&, Plot&)>& action) { Step(action); };
    }
};

TEST(LMyFFTDrawTest, AnUnseenGraphDrawsOnceShownAsIfItHadDrawnAllAlong) {
    // The same edits on a graph on a hidden window and on one on a shown window. The hidden one
    // draws no curves meanwhile; shown, or its pages read, it has the same pixels as the other.
    UnseenPair pair;
    GraphForm &hidden = pair.unseen, &shown = pair.shown;
    const auto grab = UnseenPair::Grab;
    // PlotDraws counts curve draws; taken before the steps, it shows whether the hidden graph drew
    // any while unseen.
    const unsigned drawsBefore = hidden.graph->PlotDraws();
    const Both both = pair.Steps();
    UnseenSteps(both);
    // The resize lies in the hidden stretch as well, so the first show must also lay the pages out
    // at 900 by 320.
    both([](LMyFFTDrawBase& g, Plot&) { g.SetBounds(g.Left(), g.Top(), 900, 320); });
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 3); });
    // No curve draw happened while the form stayed hidden.
    EXPECT_EQ(hidden.graph->PlotDraws(), drawsBefore);

    // Read while still hidden, the pages are drawn on demand.
    ExpectSamePages(hidden, shown, "unseen");
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 4); });
    both([](LMyFFTDrawBase& g, Plot& p) { Mode(g, p, false); });
    hidden.form->Show();
    const QImage first = grab(hidden);
    EXPECT_TRUE(first == grab(shown));
    ExpectSamePages(hidden, shown, "shown");

    // Hidden again and edited: shown, it paints the new values, never the old ones.
    hidden.form->Hide();
    const unsigned drawsHidden = hidden.graph->PlotDraws();
    both([](LMyFFTDrawBase& g, Plot& p) { Drag(g, p, 5); });
    both([](LMyFFTDrawBase& g, Plot& p) { Overlay(g, p, 40, -4.0); });
    // Edits made while hidden again draw no curves either.
    EXPECT_EQ(hidden.graph->PlotDraws(), drawsHidden);
    hidden.form->Show();
    const QImage again = grab(hidden);
    // The picture differs from the first show, so the graph painted the latest values rather than
    // keeping the old ones.
    EXPECT_FALSE(again == first);
    EXPECT_TRUE(again == grab(shown));
    if (again != grab(shown)) {
        Save(again, "unseen-shown");
        Save(grab(shown), "unseen-reference");
    }
}

TEST(LMyFFTDrawTest, AGraphUnderAnOpaquePageDrawsOnceItComesOut) {
    // A page lying under the current one, as a channel page under the gain page: its graph is showing,
    // yet nobody sees it. It draws nothing meanwhile; out from under, it shows what a graph that drew
    // all along shows.
    UnseenPair pair;
    GraphForm& covered = pair.unseen;
    covered.form->Show();
    // The covering widget is a sibling under the same parent, which takes ownership of it; with
    // the same geometry and raised, it hides the graph entirely.
    auto* page = new QWidget(covered.graph->Widget()->parentWidget());
    // A background fill makes the widget opaque, so the graph under it counts as unseen although
    // its form is shown.
    page->setAutoFillBackground(true);
    page->setGeometry(covered.graph->Widget()->geometry());
    page->show();
    page->raise();
    const unsigned drawsBefore = covered.graph->PlotDraws();
    UnseenSteps(pair.Steps());
    // Posted events are handled so that any deferred drawing would have run before the count is
    // checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(covered.graph->PlotDraws(), drawsBefore);
    // Read while covered, the pages are drawn on demand, then packed again.
    ExpectSamePages(covered, pair.shown, "covered");
    QCoreApplication::sendPostedEvents();
    // After the on-demand draw the plot page packs again once events are handled.
    EXPECT_TRUE(covered.graph->PagePacked(LMyFFTDrawBase::prPlot));

    // Hiding the covering widget brings the graph out; the grab must match the graph that drew all
    // along.
    page->hide();
    EXPECT_TRUE(UnseenPair::Grab(covered) == UnseenPair::Grab(pair.shown));
    ExpectSamePages(covered, pair.shown, "out from under");
}

// A graph in view that stops drawing packs its pages after a while and paints the same pixels again.
TEST(LMyFFTDrawTest, AGraphInViewPacksItsPagesWhenQuietAndPaintsTheSame) {
    GraphForm shown(1070);
    shown.graph->SetTextTrace(nullptr);
    shown.form->Show();
    Plot b(&shown.graph->Graph());
    const auto grab = [](GraphForm& f) { return f.graph->Widget()->grab().toImage(); };
    UnseenSteps([&](const std::function<void(LMyFFTDrawBase&, Plot&)>& action) { action(*shown.graph, b); });
    const QImage before = grab(shown);
    const TBitmap* plot = shown.graph->Page(LMyFFTDrawBase::prPlot).Bitmap();
    QElapsedTimer waited;
    waited.start();
    // Handles messages until the plot page packs or the hang limit passes, which ends the wait
    // even if it never packs.
    while (!plot->Packed() && waited.elapsed() < kvtest::kHangLimit.count())
        Application->ProcessMessages();
    EXPECT_TRUE(plot->Packed());
    // Grabbing paints the control, which unpacks the page and must give back the same pixels.
    EXPECT_TRUE(grab(shown) == before);
    EXPECT_FALSE(plot->Packed());
    // A new edit after packing changes the picture, so the grab is not just the image stored
    // before.
    Drag(*shown.graph, b, 3);
    EXPECT_FALSE(grab(shown) == before);
}

// The colour a pixel of `background` takes when the fill colour is laid over it `times` times.
QRgb Blended(QRgb background, int times) {
    // One pixel filled with background and painted over times times, the way the band fill is
    // laid; for black one layer is about 15 and two about 28.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(background);
    QPainter p(&one);
    for (int i = 0; i < times; ++i)
        p.fillRect(0, 0, 1, 1, QColor(128, 128, 128, 30));
    p.end();
    return one.pixel(0, 0);
}

TEST(LMyFFTDrawTest, BandFillSetsWholePixels) {
    GraphForm f(1070);
    auto& g = *f.graph;
    f.Paint();
    std::vector<double> bump(4096), shelf(4096), highPass(4096);
    for (int i = 0; i < 4096; ++i) {
        const double octaves = (i - Index(1000)) / (Index(2000) - Index(1000));
        bump[static_cast<size_t>(i)] = 9.0 * std::exp(-octaves * octaves);
        // A shelf of -7 dB below about 300 Hz that eases to 0 over a few dozen index points.
        shelf[static_cast<size_t>(i)] = -7.0 / (1.0 + std::exp((i - Index(300)) / 40.0));
        highPass[static_cast<size_t>(i)] =
            std::min(0.0, 12.0 * std::log2(std::max(1.0, static_cast<double>(i)) / Index(2000)));
    }
    struct Case {
        int type;
        double gain;
        const std::vector<double>* curve;
    };
    int allTwice = 0;
    for (const Case& c : {Case{0, 9.0, &bump}, Case{1, -7.0, &shelf}, Case{6, 0.0, &highPass}}) {
        g.DrawAllPlots();
        // copy() detaches the snapshot; the later draws change the page's image, and filled below
        // is a reference to it.
        const QImage base = g.Page(LMyFFTDrawBase::prPlot).Bitmap()->Image().copy();
        g.DrawParam(c.type, c.gain, Index(1000), 1000.0f, 1.0, clYellow);
        // DrawAllPlots removes the parameter texts but the type set by DrawParam stays for
        // DrawCurveFill.
        g.DrawAllPlots(); // the texts away, the type kept
        g.DrawCurveFill(c.type, c.curve->data(), 4096);
        const QImage& filled = g.Page(LMyFFTDrawBase::prPlot).Bitmap()->Image();
        int once = 0, twice = 0, partial = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                const QRgb b = base.pixel(x, y), v = filled.pixel(x, y);
                if (v == b)
                    continue;
                // A changed pixel must be exactly one or two layers of fill over what was there;
                // any other value counts as partial.
                if (v == Blended(b, 1))
                    ++once;
                else if (v == Blended(b, 2))
                    ++twice;
                else if (++partial < 4)
                    ADD_FAILURE() << std::hex << b << " " << v << " " << Blended(b, 1) << " " << Blended(b, 2)
                                  << " " << Blended(b, 3) << std::dec << " at " << x << "," << y;
            }
        EXPECT_EQ(partial, 0) << "type " << c.type;
        EXPECT_GT(once, 1000) << "type " << c.type; // the filled area
        allTwice += twice;                          // where the outline runs over the fill
    }
    // Summed over the three shapes, at least a hundred pixels carry two layers where the outline
    // crosses the fill.
    EXPECT_GT(allTwice, 100);
}

TEST(LMyFFTDrawTest, CopyConstructorsCopyCurvesAndLook) {
    GraphForm f(1070);
    f.graph->SetYMax(24.0);
    std::vector<double> y(16, 1.0);
    for (int curve : {33, 39, 40})
        f.graph->FFTDraw(y.data(), 16, curve, clRed, TMyPlotStyle::Line);
    // This overload also gives the curve an x range of 1000 to 3800, so it lies inside the view.
    f.graph->FFTDraw(y.data(), 16, 1000.0, 3800.0, 41, clYellow, TMyPlotStyle::Line); // one in view
    auto* source = dynamic_cast<LMyFFTDrawHpLp6dB*>(f.graph);
    ASSERT_NE(source, nullptr);
    // The copy constructor takes the source's curves in their order and its look, including a YMax
    // set after loading.
    LMyFFTDrawHpLp6dB copy(f.form.get(), *source);
    std::vector<int> order;
    for (const TPlotListMember* m = copy.Plots().Head(); m; m = m->Next)
        order.push_back(m->CurveNumber);
    EXPECT_EQ(order, (std::vector<int>{33, 39, 40, 41}));
    EXPECT_EQ(copy.YMax(), 24.0);
    EXPECT_EQ(copy.XMin(), 966.0);
    EXPECT_EQ(copy.Width(), 1070);
    EXPECT_EQ(copy.AxisLabelFont()->Color(), clActiveBorder);
    EXPECT_EQ(copy.GetPlotWidth(), f.graph->GetPlotWidth());
    // The sample rate is the one property not copied; with the source's, the copy draws what the
    // source draws. Its curves are copies of its own.
    EXPECT_EQ(copy.SampleRate(), TSampleRate::n48000);
    EXPECT_EQ(f.graph->SampleRate(), TSampleRate::n96000);
    // The copy starts at n48000 while the source's layout sets n96000; with the rates equal, the
    // redrawn page must match the source's.
    copy.SetSampleRate(TSampleRate::n96000);
    copy.Redraw();
    EXPECT_EQ(copy.Page(LMyFFTDrawBase::prPlot).Bitmap()->Image(),
              f.graph->Page(LMyFFTDrawBase::prPlot).Bitmap()->Image());
    std::vector<double> other(16, -3.0), copied(16);
    f.graph->FFTDraw(other.data(), 16, 39, clRed, TMyPlotStyle::Line);
    // After the source's curve 39 is replaced, the copy still holds the values it copied.
    ASSERT_TRUE(copy.GetPlotY(copied.data(), 39));
    EXPECT_EQ(copied, y);

    GraphForm p(600, 200, "LMyFFTDrawPhase");
    p.graph->SetNumHorzGrid(7);
    // The phase class has its own copy constructor and carries the grid count set on the source.
    LMyFFTDrawPhase phase(p.form.get(), *dynamic_cast<LMyFFTDrawPhase*>(p.graph));
    EXPECT_EQ(phase.NumHorzGrid(), 7);
    EXPECT_EQ(phase.Width(), 600);
}

} // namespace

// A held graph takes any run of changes, paints included, without drawing its curves; the last release
// draws them once, and the graph then shows what the same changes show unheld.
TEST(LMyFFTDrawTest, HeldDrawingEndsInOneDrawWithTheUnheldPicture) {
    GraphForm held(1070), plain(1070);
    held.Paint();
    plain.Paint();
    std::vector<double> high(4096, 7.5), low(4096, -4.5);
    // The same run of changes for both graphs; held also paints in the middle, to show a paint
    // during a hold draws no curves.
    auto changes = [&](GraphForm& f, bool paintBetween) {
        LMyFFTDrawBase& g = *f.graph;
        g.FFTDraw(high.data(), 4096, 3, clRed, TMyPlotStyle::Line);
        g.FFTDraw(low.data(), 4096, 5, clLime, TMyPlotStyle::Line);
        g.DrawLine(g.ScreenX(Index(1000)), clYellow, false);
        if (paintBetween)
            f.Paint();
        g.SetYMax(24.0);
        g.RemovePlot(3);
        g.FFTDraw(high.data(), 4096, 5, clBlue, TMyPlotStyle::Line);
        g.DrawTextA(40, 20, 9, clWhite, "Arial", "held");
        g.UpdateCurvePage();
    };
    changes(plain, false);
    LMyFFTDrawBase& g = *held.graph;
    const unsigned before = g.PlotDraws();
    // Holds nest: two holds need two releases before anything is drawn.
    g.HoldDrawing();
    g.HoldDrawing();
    changes(held, true);
    g.ReleaseDrawing();
    // After the first release one hold remains, so no curve draw has happened.
    EXPECT_EQ(g.PlotDraws(), before);
    g.ReleaseDrawing();
    // The last release draws the curves exactly once, whatever the number of changes made while
    // held.
    EXPECT_EQ(g.PlotDraws(), before + 1);
    EXPECT_EQ(held.Paint(), plain.Paint());
    g.ReleaseDrawing(); // one release too many does nothing
    EXPECT_EQ(g.PlotDraws(), before + 1);
}
