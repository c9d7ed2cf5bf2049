/*
 * Exercises the plot channel inside a small in-process plot. TestPlot wires the channel, X-axis
 * and Y-axis managers together, answers the channel's host callbacks from public fields, and logs
 * each data-point and channel event as text. Fixture builds one channel on axes named "X" and "Y",
 * each spanning 0..100. It can render the channel onto a 301 x 301 white bitmap, so tests can
 * probe or count inked pixels. The tests cover running versus scanned statistics, deleting and
 * array loading, data, log and property files, the values tracking passes to axes, trace clipping,
 * marker shapes, dragging and hints, and how a channel follows axes that are deleted or renamed.
 */
#include "plot/gPlotChannel.h"

#include "plot/gPlotAxis.h"
#include "plot/gPlotDataCursor.h"
#include "plot/gPlotDataView.h"
#include "plot/gPlotManagers.h"
#include "plot/gPropText.h"

#include "tests/plot/ErrorOf.h"
#include "tests/plot/PlotTestWiring.h"
#include "tests/support/InChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kvtest_channel {

using namespace kv;

// A channel kind that draws all its points, as the XY channel does.
class TestChannel : public TgPlotChannelCustom {
public:
    using TgPlotChannelCustom::TgPlotChannelCustom;
    // An empty channel gets start -1 and, from Count() - 1, stop -1, so the draw loops see an
    // empty range; otherwise every point from 0 to the last is in range.
    void CalcStartIndex() override { FStartIndex = Count() ? 0 : -1; }
    void CalcStopIndex() override { FStopIndex = Count() - 1; }
    // The visible extents report 0 whatever the data holds; the tests read extents through the
    // scans and running statistics instead.
    double GetVisibleXMax() override { return 0; }
    double GetVisibleXMin() override { return 0; }
    double GetVisibleYMax() override { return 0; }
    double GetVisibleYMin() override { return 0; }
    void UpdateDataCursorText(TgPlotObject*) override {}
    // The indices are recalculated on each draw so points added since the last render are
    // included; the trace is drawn before the markers, so markers are painted over it.
    void Draw(TCanvas& canvas, TColor background) override {
        CalcStartIndex();
        CalcStopIndex();
        DrawTraceLine(canvas, FXYAxesReversed, background);
        DrawMarkers(canvas, FXYAxesReversed, background);
    }
};

// Axes that also record what tracking hands them.
template <class Base> class RecordingAxis : public Base {
public:
    using Base::Base;
    // Appends instead of moving the axis, so a test sees every value tracking passed, in order;
    // with markers one point gives two entries, its value plus and minus the marker width.
    void NewTrackingData(double value) override { tracked.push_back(value); }
    std::vector<double> tracked;
};
using XAxis = RecordingAxis<TgPlotXAxis>;
using YAxis = RecordingAxis<TgPlotYAxis>;

// The plot side: the managers wired as the master manager wires them, axes by name, and a log of
// the events the channel fires.
class TestPlot : public kvtest::TestPlotWiring,
                 public TComponent,
                 public IgPlotAxisHost,
                 public IgPlotChannelHost {
public:
    // Every manager gets the wiring's change, insert, remove and rename handlers, so objects added
    // later through Add register with them and can find each other by name.
    TestPlot() : TComponent(nullptr) {
        channels = std::make_unique<TgPlotChannelManager>(this, change, insert, remove, rename);
        xAxes = std::make_unique<TgPlotXAxisManager>(this, change, insert, remove, rename);
        yAxes = std::make_unique<TgPlotYAxisManager>(this, change, insert, remove, rename);
    }
    // The channel manager is released before the axis managers, so channels go before the axes
    // they refer to.
    ~TestPlot() override {
        channels.reset();
        xAxes.reset();
        yAxes.reset();
    }

    // Looks the name up in the X manager and yields null when no X axis has it; a channel given
    // such a name ends up with no X axis.
    TgPlotAxis* GetXAxisByName(const std::string& name) override {
        return dynamic_cast<TgPlotAxis*>(xAxes->GetObjectByName(name));
    }
    TgPlotAxis* GetYAxisByName(const std::string& name) override {
        return dynamic_cast<TgPlotAxis*>(yAxes->GetObjectByName(name));
    }
    // The axis-host callbacks do nothing: the plot is never loading, axis changes are ignored and
    // every label rectangle is accepted.
    bool PlotIsLoading() const override { return false; }
    void DoAxisMinChange(TgPlotAxis*, double, double) override {}
    void DoAxisSpanChange(TgPlotAxis*, double, double) override {}
    void DoAxisMinSpanChange(TgPlotAxis*, double, double, double, double) override {}
    void DoAxisCustomizeLabel(TgPlotAxis*, double, std::string&) override {}
    void DoAxisCustomizeHint(TgPlotAxis*, std::string&) override {}
    void RegisterLabelRect(const TRect&) override {}
    bool TestLabelRect(const TRect&) override { return true; }
    TCanvas* HintCanvas() override { return nullptr; }

    // Each answer comes from a public field below, so a test can switch the data view, select
    // mode, separator or differential saving between steps.
    TgPlotDataView* GetFirstDataView() override { return dataView; }
    bool GetSelectModeActive() override { return selectMode; }
    char GetDataFileSeparatorChar() override { return separator; }
    bool GetDifferentialPropertySave() override { return differential; }
    // The index is the channel's position in its manager, so the fixture's channel logs as 0 and a
    // second channel as 1.
    int GetChannelIndex(const TgPlotObject* c) override { return channels->GetIndex(c); }
    TFont* GetHintsFont() override { return &hintsFont; }
    // Each data-point event is logged as "<event> <channel> <index>", the form the drag test
    // compares against.
    void DoMouseDownDataPoint(int c, int i, TMouseButton, TShiftState, int, int) override {
        Log("down", c, i);
    }
    void DoMouseMoveDataPoint(int c, int i, TShiftState, int, int) override { Log("move", c, i); }
    void DoMouseUpDataPoint(int c, int i, TMouseButton, TShiftState, int, int) override { Log("up", c, i); }
    void DoClickDataPoint(int c, int i, bool dbl) override { Log(dbl ? "dblclick" : "click", c, i); }
    // Old and new coordinates go through the stream's default formatting, so 50 prints as 50, not
    // 50.000000.
    void DoDataPointMoved(int c, int i, double ox, double oy, double nx, double ny) override {
        std::ostringstream s;
        s << "moved " << c << " " << i << " " << ox << "," << oy << " -> " << nx << "," << ny;
        log.push_back(s.str());
    }
    // Wrapping the text in brackets lets the hint test see that the callback ran on the text the
    // channel built.
    void DoDataPointCustomizeHint(int, int, std::string& text) override { text = "[" + text + "]"; }
    // Channel clicks log index -1, as no data point is involved.
    void DoClickChannel(int c, bool dbl) override { Log(dbl ? "dblclick channel" : "click channel", c, -1); }
    // Leaves the channel's cursor untouched unless cursorOverride is set, so a test can see both
    // the channel's own cursor and a host replacement.
    void DoGetMouseCursorChannel(int, TCursor& cursor) override {
        if (cursorOverride)
            cursor = crCross;
    }

    void Log(const char* what, int c, int i) {
        log.push_back(std::string(what) + " " + std::to_string(c) + " " + std::to_string(i));
    }

    // Builds the object on this plot's handlers and calls DoInsert, so it is registered before the
    // caller names it or points a channel at it.
    template <class T> T* Add() {
        auto* o = new T(this, change, insert, remove, rename);
        o->DoInsert();
        return o;
    }

    // Held as the base manager type; the axis lookups cast the result back to TgPlotAxis.
    std::unique_ptr<TgPlotObjectManagerCustom> channels, xAxes, yAxes;
    // Null until a test sets it; tests that point it at a local view set it back to null before
    // that view goes out of scope.
    TgPlotDataView* dataView = nullptr;
    bool selectMode = false;
    // The field separator used when data is saved; the data-file test switches it to a comma.
    char separator = '\t';
    bool differential = false;
    bool cursorOverride = false;
    TFont hintsFont;
    std::vector<std::string> log;
};

// One plot with an X axis from 0 to 100 along the bottom of 50..250 and a Y axis from 0 to 100 along
// its left, and one channel on them, drawn on a 301 x 301 image with room round the axes.
struct Fixture {
    // The axes are added and named before the channel is given their names, then placed.
    Fixture() {
        x = plot.Add<XAxis>();
        y = plot.Add<YAxis>();
        channel = plot.Add<TestChannel>();
        x->SetName("X");
        y->SetName("Y");
        channel->SetXAxisName("X");
        channel->SetYAxisName("Y");
        // Each axis shows 0..100 over about 200 pixels, so X maps 0 to roughly pixel 50, 50 to
        // roughly 150, and 100 to roughly 250, two pixels per unit.
        Place(*x, {50, 250, 250, 280});
        Place(*y, {20, 50, 50, 250});
    }
    void Place(TgPlotAxis& axis, const TRect& r) {
        axis.SetDrawRect(r);
        axis.SetStartStacked(true);
        axis.SetStopStacked(true);
        axis.SetMin(0);
        axis.SetSpan(100);
        // The scale is computed against the bitmap's canvas, so PositionToPixels works before
        // anything has been rendered.
        axis.CalcScaleRect(*bitmap.Canvas());
    }
    // Resizes the image and paints all of it white, so Inked means a pixel that drawing after this
    // call changed.
    TCanvas& Blank() {
        bitmap.SetSize(301, 301);
        TCanvas& c = *bitmap.Canvas();
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Brush()->SetColor(clWhite);
        c.FillRect({0, 0, 301, 301});
        return c;
    }
    // Draws with a white background and ends the paint before any pixel is read.
    void Render() {
        channel->Draw(Blank(), clWhite);
        bitmap.Canvas()->EndPaint();
    }
    bool Inked(int px, int py) { return bitmap.Canvas()->Pixel(px, py) != clWhite; }
    // Reads all 301 x 301 pixels, which tests use to check that a drawing is empty or has an exact
    // length.
    int InkedCount() {
        int n = 0;
        for (int py = 0; py <= 300; ++py)
            for (int px = 0; px <= 300; ++px)
                n += Inked(px, py);
        return n;
    }

    TestPlot plot;
    TBitmap bitmap;
    XAxis* x = nullptr;
    YAxis* y = nullptr;
    TestChannel* channel = nullptr;
};

// The user's decimal separator is a comma while it lives.
struct CommaLocale {
    // Makes ',' the decimal separator, as a user's locale would.
    CommaLocale() { gSetLocaleDecimalSeparator(','); }
    ~CommaLocale() { Restore(); }
    // Passing 0 returns to the default separator; tests call this before the destructor when later
    // steps must run without the comma.
    void Restore() { gSetLocaleDecimalSeparator(0); }
};

// The process id keeps names apart between test processes; for pid 1234 and "log.txt" the name is
// kv_channel_1234_log.txt in the temp directory.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("kv_channel_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Reads in binary, so the channel's \r\n line ends are compared exactly as written.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Binary, so the text's own \n or \r\n line ends reach the file unchanged.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace kvtest_channel

using namespace kvtest_channel;

TEST(gPlotChannel, RunningStatisticsCountEveryPointWhileScansSkipNullAndEmpty) {
    Fixture f;
    TestChannel& c = *f.channel;
    c.Clear();
    c.AddXY(1, 10);
    c.AddXY(3, 30);
    EXPECT_EQ(c.RunningXMean(), 2);
    EXPECT_EQ(c.RunningYMean(), 20);
    EXPECT_EQ(c.RunningXMin(), 1);
    EXPECT_EQ(c.RunningXMax(), 3);

    // AddPoint takes x, y, null and empty: the first of these points is null, the second empty,
    // yet the running maximum, minimum and count take both in.
    c.AddPoint(100, 1000, true, false);
    c.AddPoint(-100, -1000, false, true);
    EXPECT_EQ(c.RunningXMax(), 100); // the running values include what was added
    EXPECT_EQ(c.RunningYMin(), -1000);
    EXPECT_EQ(c.RunningCount(), 4);
    // The scans skip null and empty points, so the largest scanned X stays 3 and the Y mean stays
    // 20.
    EXPECT_EQ(c.GetXMax(), 3); // the scans do not
    EXPECT_EQ(c.GetYMin(), 10);
    EXPECT_EQ(c.GetYMean(), 20);
    // Recalculation rebuilds the running values from a scan, which drops the null and empty
    // points, so the count goes from 4 to 2.
    c.ReCalcRunningMinMaxMean();
    EXPECT_EQ(c.RunningXMin(), 1);
    EXPECT_EQ(c.RunningYMax(), 30);
    EXPECT_EQ(c.RunningCount(), 2);

    // With both remaining points null, a scan finds nothing: the mean reads 0 and the maximum
    // keeps its start value -1e300; recalculation gives the same, with minimum 1e300.
    c.SetDataNull(0, true);
    c.SetDataNull(1, true);
    EXPECT_EQ(c.GetXMean(), 0);
    EXPECT_EQ(c.GetXMax(), -1e300);
    c.ReCalcRunningMinMaxMean();
    EXPECT_EQ(c.RunningYMean(), 0);
    EXPECT_EQ(c.RunningYMin(), 1e300);
}

TEST(gPlotChannel, DeletingEveryPointClearsAndTooManyIsRefused) {
    Fixture f;
    TestChannel& c = *f.channel;
    // A log buffer of 10 keeps the three points below pending instead of written.
    const std::string log = TempPath("delete.log");
    c.SetLogFileName(log);
    c.SetLogBufferSize(10);
    c.LogActivate(false);
    for (int i = 0; i < 3; ++i)
        c.AddXY(i, i);
    // Asking for more points than Count() throws and leaves all three points in place.
    EXPECT_EQ(ErrorOf([&] { c.DeletePoints(4); }), "Delete size out of Range");
    EXPECT_EQ(c.Count(), 3);
    // Points are deleted from the front: after one goes, the first X is 1.
    c.DeletePoints(1);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.XFirst(), 1);
    EXPECT_EQ(c.RunningCount(), 3); // statistics stay
    // Deleting every remaining point acts as a clear: running statistics reset, logging stops, and
    // the first and last indices read -1.
    c.DeletePoints(2);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.RunningCount(), 0);
    EXPECT_EQ(c.RunningXMax(), -1e300);
    EXPECT_FALSE(c.LoggingActive());
    // Points 1 and 2 were flushed when logging stopped; point 0 left the buffer when it was
    // deleted and never reached the file.
    EXPECT_EQ(ReadFile(log), "1\t1\r\n2\t2\r\n"); // the pending points still there were written
    EXPECT_EQ(c.XFirst(), -1);
    EXPECT_EQ(c.IndexLast(), -1);
    std::filesystem::remove(log);
}

TEST(gPlotChannel, ArraysAreCheckedBeforeAnyPointIsAdded) {
    Fixture f;
    TestChannel& c = *f.channel;
    // Each TgVariantArray gives its bounds per dimension and then its values: x has bounds 0..2, y
    // has 1..3, so its low bound differs, and y2 matches x.
    TgVariantArray x{{{0, 2}}, {1, 2, 3}}, y{{{1, 3}}, {4, 5, 6}}, y2{{{0, 2}}, {4, 5, 6}};
    EXPECT_EQ(ErrorOf([&] { c.AddXYArrays(x, y); }), "X-Data and Y-Data low bound dimension must match");
    TgVariantArray longer{{{0, 3}}, {1, 2, 3, 4}};
    // Same low bound, but a high bound of 3 against 2.
    EXPECT_EQ(ErrorOf([&] { c.AddXYArrays(longer, y2); }),
              "X-Data and Y-Data hogh bound dimension must match");
    TgVariantArray twoD{{{0, 1}, {0, 1}}, {1, 2, 3, 4}};
    EXPECT_EQ(ErrorOf([&] { c.AddXYArrays(twoD, y2); }), "X-Data array must be 1 dimensional");
    EXPECT_EQ(ErrorOf([&] { c.AddXYArrays(x, twoD); }), "Y-Data array must be 1 dimensional");
    // Each rejected call threw before adding anything, so the channel is still empty.
    EXPECT_EQ(c.Count(), 0);
    c.AddXYArrays(x, y2);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.GetDataY(2), 6);

    // AddXYArray needs two dimensions, and the first must have exactly two entries.
    EXPECT_EQ(ErrorOf([&] { c.AddXYArray(x); }), "Array Must Be 2 Dimensional");
    TgVariantArray threeRows{{{0, 2}, {0, 0}}, {1, 2, 3}};
    EXPECT_EQ(ErrorOf([&] { c.AddXYArray(threeRows); }), "Array First Dimension Must Be 2 Elements");
    // Rows 1 and 2 hold X and Y; columns 5..6 are points.
    TgVariantArray rows{{{1, 2}, {5, 6}}, {7, 8, 70, 80}};
    // Appended after the three points already held, so index 3 takes X 7 and index 4 takes Y 80.
    c.AddXYArray(rows);
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.GetDataX(3), 7);
    EXPECT_EQ(c.GetDataY(4), 80);
}

TEST(gPlotChannel, DataFilesWriteDotsAndReadBothSeparators) {
    Fixture f;
    TestChannel& c = *f.channel;
    const std::string path = TempPath("data.txt");

    WriteFile(path, "1,2\r\n3,Null\r\n,5\r\n");
    // true replaces the data. The line with an empty X is dropped, and the Null line becomes a
    // null point that keeps X 3, leaving two points.
    c.LoadDataFromFile(path, true);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetDataY(0), 2);
    EXPECT_TRUE(c.GetDataNull(1));
    EXPECT_EQ(c.GetDataX(1), 3);

    // A tab file from a comma locale reads as numbers, appended to what is there.
    WriteFile(path, "1,5\t-2,25\n1e3\tnull\n");
    // false appends at indices 2 and 3. Tab-separated decimal commas read as 1.5 and -2.25, and
    // lower-case null is also accepted.
    c.LoadDataFromFile(path, false);
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.GetDataX(2), 1.5);
    EXPECT_EQ(c.GetDataY(2), -2.25);
    EXPECT_EQ(c.GetDataX(3), 1000);
    EXPECT_TRUE(c.GetDataNull(3));

    // Saving under a comma locale still writes dots; empty points are left out.
    CommaLocale comma;
    // An empty point, which the saved file must leave out.
    c.AddPoint(9, 9, false, true);
    // The host's separator character splits the fields on save, so this file is written with
    // commas.
    f.plot.separator = ',';
    c.SaveDataToFile(path);
    comma.Restore();
    EXPECT_EQ(ReadFile(path), "1,2\r\n3,Null\r\n1.5,-2.25\r\n1000,Null\r\n");
    c.Clear();
    c.LoadDataFromFile(path, true);
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.GetDataY(2), -2.25);

    // A bad number stops the load with the points before it kept.
    WriteFile(path, "1\t1\nx\t2\n3\t3\n");
    // Loading stops at the bad second line; true cleared the data first, so only the first line's
    // point is kept.
    EXPECT_EQ(ErrorOf([&] { c.LoadDataFromFile(path, true); }), "'x' is not a valid floating point value");
    EXPECT_EQ(c.Count(), 1);
    std::filesystem::remove(path);
}

TEST(gPlotChannel, LogWritesWhenTheBufferFills) {
    Fixture f;
    TestChannel& c = *f.channel;
    const std::string path = TempPath("log.txt");
    // Activation needs a file name, and deactivation needs logging to be active.
    EXPECT_EQ(ErrorOf([&] { c.LogActivate(false); }), "Log File Name not Defined");
    EXPECT_EQ(ErrorOf([&] { c.LogDeactivate(); }), "Logging not Active");
    c.SetLogFileName(path);
    CommaLocale comma;
    // Buffer sizes 0 and 1 both write each point as it is added. Activating with false starts the
    // file over, so each pass reads one line.
    for (int size : {0, 1}) {
        c.SetLogBufferSize(size);
        c.LogActivate(false);
        c.AddXY(0.5, 1);
        EXPECT_EQ(ReadFile(path), "0.5\t1\r\n") << size; // every point at once
        c.LogDeactivate();
    }
    c.SetLogBufferSize(3);
    // true appends to what the file holds, so the line written above stays.
    c.LogActivate(true);
    EXPECT_EQ(ErrorOf([&] { c.LogActivate(true); }), "Logging Already Active");
    EXPECT_EQ(ErrorOf([&] { c.SetLogFileName("other"); }),
              "Log File Name can not be changed while logging is active.");
    // With a buffer of 3 these two points stay pending; the fourth below fills it and all three
    // are written at once.
    c.AddXY(2, 2);
    c.AddPoint(3, 3, true, false); // null points are written with their values
    EXPECT_EQ(ReadFile(path), "0.5\t1\r\n");
    c.AddXY(4, 4);
    EXPECT_EQ(ReadFile(path), "0.5\t1\r\n2\t2\r\n3\t3\r\n4\t4\r\n");
    // The fifth point waits in the buffer until deactivation writes it.
    c.AddXY(5, 5);
    c.LogDeactivate();
    comma.Restore();
    EXPECT_EQ(ReadFile(path), "0.5\t1\r\n2\t2\r\n3\t3\r\n4\t4\r\n5\t5\r\n");
    std::filesystem::remove(path);
    // A file in a directory that does not exist makes activation throw and leaves logging off.
    c.SetLogFileName(TempPath("missing/dir/log.txt"));
    EXPECT_NE(ErrorOf([&] { c.LogActivate(false); }), "");
    EXPECT_FALSE(c.LoggingActive());
}

// A log growing past the user's file-size limit (ulimit -f) fails like one on a full disk: adding the
// point raises the log's write error instead of the limit's signal ending the program.
TEST(gPlotChannelDeathTest, ALogPastTheFileSizeLimitRaisesAndTheProgramGoesOn) {
    Fixture f;
    TestChannel& c = *f.channel;
    const std::string path = TempPath("limited.log");
    c.SetLogFileName(path);
    c.SetLogBufferSize(0);
    c.LogActivate(false);
    // With buffer 0 every add writes at once; the loop stops at the first error and prints it to
    // stderr, where the expected pattern naming the log file is matched.
    const auto logUnderTheLimit = [&] {
        for (int i = 0; i < 1000; ++i) {
            const std::string error = ErrorOf([&] { c.AddXY(i, i); });
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return true;
            }
        }
        return false;
    };
    kvtest::ExpectUnderFileSizeLimit(1024, logUnderTheLimit, "Error writing log file \".*limited\\.log\"");
    c.LogDeactivate();
    std::filesystem::remove(path);
}

TEST(gPlotChannel, DeclaredDefaultsAreTheBuiltValues) {
    Fixture f;
    TestChannel& c = *f.channel;
    int checked = 0;
    // Checks every property that declares a default and has an ordinal getter against a new
    // channel; requiring more than 20 keeps the loop from passing with nothing checked.
    for (const auto& p : c.ClassInfo().Props())
        if (p->HasDefault && p->GetOrd) {
            EXPECT_EQ(p->GetOrd(c), p->Default) << p->Name;
            ++checked;
        }
    EXPECT_GT(checked, 20);
    // The markers font is checked separately: a new channel's is clWhite and bold.
    EXPECT_EQ(c.MarkersFont()->Color(), clWhite);
    EXPECT_TRUE(c.MarkersFont()->Style().Contains(TFontStyle::fsBold));
}

TEST(gPlotChannel, PropertyFilesRoundTripAndCheckTheirType) {
    Fixture f;
    TestChannel& c = *f.channel;
    const std::string path = TempPath("props.txt");
    // Differential saving leaves out values equal to their defaults, except MarkersTurnOffLimit,
    // which the file holds even at 0.
    f.plot.differential = true;
    c.SetTitleText("Level");
    c.SetColor(0x00FF00);
    c.SetMarkersVisible(true);
    c.SetMarkersStyle(TgPlotMarkerStyle::ipmsDiamond);
    c.SetClipToAxes(true);
    c.SetDataStyle(TgPlotDataStyle::ipdsFullFeature);
    c.MarkersFont()->SetColor(clYellow);
    c.SavePropertiesToFile(path);
    const std::string text = ReadFile(path);
    // The file must begin with its type line; rfind at position 0 tests for a prefix.
    EXPECT_EQ(text.rfind("File Type = Plot Channel Config\r\n", 0), 0u);
    EXPECT_NE(text.find("Channel.TitleText = Level\r\n"), std::string::npos);
    EXPECT_NE(text.find("Channel.MarkersTurnOffLimit = 0\r\n"), std::string::npos); // always stored
    // DataStyle is stored as its ordinal, 3 for full feature.
    EXPECT_NE(text.find("Channel.DataStyle = 3\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Channel.TraceLineWidth"), std::string::npos); // equal to its default
    // The name is not saved, so loading the file into another channel does not rename that
    // channel.
    EXPECT_EQ(text.find("Channel.Name "), std::string::npos);

    TestChannel* other = f.plot.Add<TestChannel>();
    other->LoadPropertiesFromFile(path);
    EXPECT_EQ(other->TitleText(), "Level");
    EXPECT_EQ(other->Color(), 0x00FF00);
    EXPECT_TRUE(other->MarkersVisible());
    EXPECT_EQ(other->MarkersStyle(), TgPlotMarkerStyle::ipmsDiamond);
    EXPECT_TRUE(other->ClipToAxes());
    EXPECT_EQ(other->DataStyle(), TgPlotDataStyle::ipdsFullFeature);
    EXPECT_EQ(other->MarkersFont()->Color(), clYellow);

    // A type line for another kind of file is refused; the key matches despite being in upper
    // case.
    WriteFile(path, "FILE TYPE = Plot Axis Config\nChannel.TitleText = x\n");
    EXPECT_EQ(ErrorOf([&] { other->LoadPropertiesFromFile(path); }),
              "Error Loading Properties - Incompatible Plot Channel Configuration File Type");
    // The type line may follow other keys and may differ in case and leading space. A bad value
    // raises the load error, but TitleText, read before it, is already applied.
    WriteFile(path, "Channel.TitleText = y\n file type = plot channel config\nChannel.MarkersSize = x\n");
    EXPECT_EQ(ErrorOf([&] { other->LoadPropertiesFromFile(path); }).rfind("Error Loading Properties - ", 0),
              0u);
    EXPECT_EQ(other->TitleText(), "y");
    // A save into a missing directory raises the saving error.
    EXPECT_EQ(ErrorOf([&] {
                  c.SavePropertiesToFile(TempPath("missing/dir/p.txt"));
              }).rfind("Error Saving Properties - ", 0),
              0u);
    std::filesystem::remove(path);
}

TEST(gPlotChannel, DataStyleKeepsTheSettingsAndTheRing) {
    Fixture f;
    TestChannel& c = *f.channel;
    c.SetColor(0x112233);
    c.SetMarkersSize(7);
    c.SetRingBufferSize(4);
    c.AddXY(1, 1);
    // Changing the data style clears the points but keeps colour, marker size and ring size;
    // DataPointSize reports 8 for the compact style.
    c.SetDataStyle(TgPlotDataStyle::ipdsCompact);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.DataPointSize(), 8);
    EXPECT_EQ(c.Color(), 0x112233);
    EXPECT_EQ(c.MarkersSize(), 7);
    EXPECT_EQ(c.RingBufferSize(), 4);
    // Six adds into a ring of 4 keep the last four, 2..5, so the oldest X is 2.
    for (int i = 0; i < 6; ++i)
        c.AddXY(i, i);
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.XFirst(), 2);
    c.SetCount(2); // a cut drops the newest
    EXPECT_EQ(c.Count(), 2);
    // Cutting 2, 3, 4, 5 down to two keeps 2 and 3, so the last Y is 3.
    EXPECT_EQ(c.YLast(), 3);
}

TEST(gPlotChannel, TrackingLeavesNullAndEmptyPointsOutOfY) {
    struct Case {
        bool markers, null, empty;
        bool x, y; // tracked
    };
    // Without markers, a null point and an empty point each leave Y out. With markers, a null
    // point also leaves X out, while an empty point still tracks X.
    const Case cases[] = {
        {false, false, false, true, true}, {false, true, false, true, false},
        {false, false, true, true, false}, {true, false, false, true, true},
        {true, true, false, false, false}, {true, false, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.markers << k.null << k.empty);
        Fixture f;
        f.channel->SetMarkersVisible(k.markers);
        f.channel->AddPoint(10, 20, k.null, k.empty);
        // With markers each value is widened by the marker's 3 pixels in units of its axis.
        auto expected = [&](TgPlotAxis* axis, double v, bool tracked) {
            if (!tracked)
                return std::vector<double>{};
            if (!k.markers)
                return std::vector<double>{v};
            // w is the marker's 3 pixels in axis units; at about two pixels per unit it is near
            // 1.5, which clears the 0.5 check.
            const double w = std::fabs(axis->PixelsToPosition(3 + axis->MinPixels()) - axis->Min());
            EXPECT_GT(w, 0.5);
            return std::vector<double>{v + w, v - w};
        };
        EXPECT_EQ(f.x->tracked, expected(f.x, 10, k.x));
        EXPECT_EQ(f.y->tracked, expected(f.y, 20, k.y));
    }
    Fixture f;
    // Turning Y tracking off leaves X tracking on.
    f.channel->SetYAxisTrackingEnabled(false);
    f.channel->AddXY(1, 2);
    EXPECT_EQ(f.x->tracked, std::vector<double>{1});
    EXPECT_TRUE(f.y->tracked.empty());

    f.channel->SetMarkersVisible(true);
    f.channel->AddPoint(1, 1, true, false);
    // Marker extents throw for a null point.
    EXPECT_EQ(ErrorOf([&] { f.channel->GetMarkerXMax(1); }), "Data Point Null");
    // No axis is named "none", so the channel loses its X axis: the marker call throws and the
    // value text reads "No X-Axis".
    f.channel->SetXAxisName("none");
    EXPECT_EQ(ErrorOf([&] { f.channel->GetMarkerXMin(0); }), "X-Axis not assigned");
    EXPECT_EQ(f.channel->GetXValueText(1), "No X-Axis");
}

TEST(gPlotChannel, TraceJoinsAcrossEmptyPointsAndBreaksAtNullOnes) {
    struct Case {
        bool null, empty;
        bool joined;
    };
    // An empty middle point is skipped, so the trace runs straight from (10, 50) to (90, 50). A
    // null one breaks the trace on both sides, and nothing at all is inked.
    for (const Case& k : {Case{false, true, true}, Case{true, false, false}}) {
        Fixture f;
        f.channel->AddXY(10, 50);
        f.channel->AddPoint(50, 90, k.null, k.empty);
        f.channel->AddXY(90, 50);
        f.Render();
        const int row = f.y->PositionToPixels(50);
        EXPECT_EQ(f.Inked(f.x->PositionToPixels(50), row), k.joined);
        // In neither case does the trace rise toward the middle point's Y of 90.
        EXPECT_FALSE(f.Inked(f.x->PositionToPixels(50), f.y->PositionToPixels(70)));
        EXPECT_EQ(f.InkedCount() > 0, k.joined);
    }
}

TEST(gPlotChannel, SegmentsAreClippedToTheXRange) {
    Fixture f;
    // X now shows -100..20, so the segment from X -150 to 50 is cut to that range.
    f.x->SetMin(-100);
    f.x->SetSpan(120);
    f.channel->AddXY(-150, 50);
    f.channel->AddXY(50, 50);
    f.Render();
    const int row = f.y->PositionToPixels(50);
    // A horizontal line one pixel thick, so the ink count equals the number of columns it covers.
    const int from = f.x->PositionToPixels(-100), to = f.x->PositionToPixels(20);
    EXPECT_TRUE(f.Inked(from, row));
    EXPECT_TRUE(f.Inked(to - 1, row));
    EXPECT_FALSE(f.Inked(to + 5, row));
    EXPECT_EQ(f.InkedCount(), to - from); // the end pixel is left out
    // With ClipToAxes a segment that leaves the Y range is cut at it.
    f.channel->Clear();
    // From (0, 50) to (100, 150) the line is inked at (25, 75) but stops at Y 100, leaving (60,
    // 110) clear.
    f.channel->SetClipToAxes(true);
    f.x->SetMin(0);
    f.x->SetSpan(100);
    f.channel->AddXY(0, 50);
    f.channel->AddXY(100, 150);
    f.Render();
    EXPECT_TRUE(f.Inked(f.x->PositionToPixels(25), f.y->PositionToPixels(75)));
    EXPECT_FALSE(f.Inked(f.x->PositionToPixels(60), f.y->PositionToPixels(110)));
    // Entirely above the range: nothing.
    f.channel->Clear();
    f.channel->AddXY(0, 110);
    f.channel->AddXY(100, 120);
    f.Render();
    EXPECT_EQ(f.InkedCount(), 0);
    // Without ClipToAxes, the same segment above the range is drawn.
    f.channel->SetClipToAxes(false);
    f.Render();
    EXPECT_GT(f.InkedCount(), 0);
}

TEST(gPlotChannel, ValuesFarOffTheAxisAreDrawnToTheEdge) {
    Fixture f;
    f.channel->SetMarkersVisible(true);
    f.channel->AddXY(50, 50);
    // Y values of 1e12 and -1e300 lie far off the axis; the trace toward 1e12 still reaches row 0
    // and passes through Y 75.
    f.channel->AddXY(50, 1e12);
    f.channel->AddXY(60, -1e300);
    f.Render();
    const int px = f.x->PositionToPixels(50);
    EXPECT_TRUE(f.Inked(px, 0));
    EXPECT_TRUE(f.Inked(px, f.y->PositionToPixels(75)));
}

TEST(gPlotChannel, MarkersTurnOffAboveTheLimit) {
    // With a limit of 10, 11 points still show markers and 12 do not; the trace is off, so any ink
    // at X 5 is the first marker.
    for (int points : {11, 12}) {
        Fixture f;
        f.channel->SetTraceVisible(false);
        f.channel->SetMarkersVisible(true);
        f.channel->SetMarkersTurnOffLimit(10);
        for (int i = 0; i < points; ++i)
            f.channel->AddXY(5 + 5 * i, 50);
        f.Render();
        EXPECT_EQ(f.Inked(f.x->PositionToPixels(5), f.y->PositionToPixels(50)), points == 11) << points;
    }
}

// Each marker shape at (100, 100) with r = 6: pixels that must be drawn and pixels that must not.
TEST(gPlotChannel, MarkerShapesCoverTheirGeometry) {
    struct Case {
        TgPlotMarkerStyle style;
        std::vector<TPoint> inked, clear;
    };
    // Each case lists pixels the shape must cover in the channel's default colour, read as
    // 0x0000FF, and pixels it must leave white.
    const int x = 100, y = 100, r = 6;
    const Case cases[] = {
        {TgPlotMarkerStyle::ipmsCircle, {{x, y}, {x - r + 1, y}}, {{x - r + 1, y - r + 1}, {x + r + 1, y}}},
        {TgPlotMarkerStyle::ipmsSquare, {{x, y}, {x - r + 1, y - r + 1}}, {{x + r + 1, y}}},
        {TgPlotMarkerStyle::ipmsDiamond, {{x, y}, {x + r - 1, y}}, {{x + r - 1, y - r + 1}}},
        {TgPlotMarkerStyle::ipmsCross, {{x + 2, y + 2}, {x - 2, y + 2}}, {{x + 2, y}, {x, y + 2}}},
        {TgPlotMarkerStyle::ipmsPlus, {{x + 2, y}, {x, y - 2}}, {{x + 2, y + 2}}},
        {TgPlotMarkerStyle::ipmsTriangleUp, {{x, y + r - 1}, {x - r + 2, y + r - 1}}, {{x, y - 2}}},
        {TgPlotMarkerStyle::ipmsTriangleDown, {{x, y - r + 1}, {x + r - 2, y - r + 1}}, {{x, y + 2}}},
        {TgPlotMarkerStyle::ipmsTriangleLeft, {{x + r - 1, y}, {x + r - 1, y + r - 2}}, {{x - 2, y}}},
        {TgPlotMarkerStyle::ipmsTriangleRight, {{x - r + 1, y}, {x - r + 1, y - r + 2}}, {{x + 2, y}}},
        {TgPlotMarkerStyle::ipmsVerticalLine, {{x, y - 3}, {x, y + 3}}, {{x + 3, y}, {x - 3, y}}},
        {TgPlotMarkerStyle::ipmsHorizontalLine, {{x - 3, y}, {x + 3, y}}, {{x, y - 3}, {x, y + 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        Fixture f;
        f.channel->SetMarkersStyle(k.style);
        f.channel->SetMarkersSize(r);
        f.channel->AddXY(0, 0);
        TCanvas& c = f.Blank();
        // Draws point 0's marker straight at pixel (100, 100), bypassing the axes.
        f.channel->DrawMarker(c, 0, clWhite, {x, y});
        c.EndPaint();
        for (TPoint p : k.inked)
            EXPECT_EQ(c.Pixel(p.X, p.Y), 0x0000FF) << p.X << "," << p.Y;
        for (TPoint p : k.clear)
            EXPECT_EQ(c.Pixel(p.X, p.Y), clWhite) << p.X << "," << p.Y;
    }
}

// A character marker is laid out in an empty box at the point, so only unclipped text shows it.
TEST(gPlotChannel, ACharacterMarkerInksItsCharacterCentredOnThePoint) {
    Fixture f;
    // Full feature is set before a per-point marker character is stored.
    f.channel->SetDataStyle(TgPlotDataStyle::ipdsFullFeature);
    f.channel->SetTraceVisible(false);
    f.channel->SetMarkersVisible(true);
    f.channel->SetMarkersStyle(TgPlotMarkerStyle::ipmsCharacter);
    f.channel->MarkersFont()->SetColor(clBlack);
    f.channel->AddXY(50, 50);
    f.channel->DataList().SetMarkerCharacter(0, u'W');
    f.Render();
    const int cx = f.x->PositionToPixels(50), cy = f.y->PositionToPixels(50);
    // The bounding box of all ink; with the trace off, only the glyph can draw.
    int left = 301, right = -1, top = 301, bottom = -1;
    for (int py = 0; py <= 300; ++py)
        for (int px = 0; px <= 300; ++px)
            if (f.Inked(px, py)) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    ASSERT_GE(right, 0) << "the character drew nothing";
    // The box's centre is within 3 pixels across and 4 down of the point, and the box is more than
    // 4 pixels wide.
    EXPECT_NEAR((left + right) / 2.0, cx, 3);
    EXPECT_NEAR((top + bottom) / 2.0, cy, 4);
    EXPECT_GT(right - left, 4) << "a whole glyph, not a sliver";
}

TEST(gPlotChannel, LegendSampleIsAtMostSixPixels) {
    Fixture f;
    f.channel->SetMarkersStyle(TgPlotMarkerStyle::ipmsSquare);
    f.channel->SetMarkersSize(10);
    TCanvas& c = f.Blank();
    // Index -1 draws the legend sample. Size 10 is drawn at most 6 wide, so (95, 95), 5 pixels
    // off, is inked and (92, 100), 8 off, is not.
    f.channel->DrawMarker(c, -1, clWhite, {100, 100});
    c.EndPaint();
    EXPECT_EQ(c.Pixel(95, 95), 0x0000FF);
    EXPECT_EQ(c.Pixel(92, 100), clWhite);
}

TEST(gPlotChannel, APressedPointIsDraggedAndReported) {
    Fixture f;
    TestChannel& c = *f.channel;
    c.SetMarkersVisible(true);
    c.SetUserCanMoveDataPoints(true);
    c.SetUserCanMoveDataPointsStyle(TgPlotChannelDataPointMoveStyle::ipcdpmsYOnly);
    c.AddXY(20, 20);
    c.AddXY(50, 50);
    const int px = f.x->PositionToPixels(50), py = f.y->PositionToPixels(50);

    EXPECT_FALSE(c.HitTest(px, py)); // points are tested in select mode only
    f.plot.selectMode = true;
    // A press 2 pixels off still hits and selects index 1; one 10 pixels off misses.
    EXPECT_TRUE(c.HitTest(px + 2, py - 2));
    EXPECT_EQ(c.SelectDataIndex(), 1);
    EXPECT_FALSE(c.HitTest(px + 10, py));

    // This hit test sets the selected index that the press below drags.
    EXPECT_TRUE(c.HitTest(px, py));
    c.gMouseDown(TMouseButton::mbLeft, {}, px, py, 0, 0, nullptr);
    TgHintData hint;
    // Y-only moves follow the mouse's Y, so X stays 50.
    c.gMouseMove(hint, {}, px + 20, py - 20, 0, 0, false);
    EXPECT_EQ(c.GetDataX(1), 50); // Y only
    EXPECT_EQ(c.GetDataY(1), f.y->PixelsToPosition(py - 20));
    c.gMouseUp(TMouseButton::mbLeft, {}, px + 20, py - 20, 0, 0, false, nullptr);
    std::ostringstream moved;
    moved << "moved 0 1 50,50 -> 50," << c.GetDataY(1);
    // Down, move and up are logged before the moved event, which gives the old and new values.
    EXPECT_EQ(f.plot.log, (std::vector<std::string>{"down 0 1", "move 0 1", "up 0 1", moved.str()}));

    // A release inside the pressed point's rectangle is a click; no move, no moved event.
    f.plot.log.clear();
    const int qx = f.x->PositionToPixels(20), qy = f.y->PositionToPixels(20);
    ASSERT_TRUE(c.HitTest(qx, qy));
    c.gMouseDown(TMouseButton::mbLeft, {}, qx, qy, 0, 0, nullptr);
    // A release one pixel away, inside the marker rectangle, with the double flag set is logged as
    // a double click.
    c.gMouseUp(TMouseButton::mbLeft, {}, qx + 1, qy, 0, 0, true, nullptr);
    EXPECT_EQ(f.plot.log, (std::vector<std::string>{"down 0 0", "up 0 0", "dblclick 0 0"}));

    // The legend entry answers the hit test and takes the channel click.
    f.plot.log.clear();
    // Outside select mode, the legend rectangle still hits.
    f.plot.selectMode = false;
    c.SetLegendRect({300, 10, 340, 20});
    ASSERT_TRUE(c.HitTest(310, 15));
    c.gMouseDown(TMouseButton::mbLeft, {}, 310, 15, 0, 0, nullptr);
    c.gMouseUp(TMouseButton::mbLeft, {}, 310, 15, 0, 0, false, nullptr);
    EXPECT_EQ(f.plot.log.back(), "click channel 0 -1");
    // The channel shows a hand cursor until the host replaces it.
    EXPECT_EQ(c.GetMouseCursor({}), crHandPoint);
    f.plot.cursorOverride = true;
    EXPECT_EQ(c.GetMouseCursor({}), crCross);
}

TEST(gPlotChannel, HintShowsBothLabelsAboveThePoint) {
    Fixture f;
    TestChannel& c = *f.channel;
    // The hint is placed within the data view; the host's pointer to it is cleared before the view
    // goes out of scope.
    TgPlotDataView view(&f.plot, f.plot.change, f.plot.insert, f.plot.remove, f.plot.rename);
    view.SetDrawRect({50, 50, 250, 250});
    f.plot.dataView = &view;
    f.plot.selectMode = true;
    c.SetMarkersVisible(true);
    c.SetShowDataPointHints(true);
    c.AddXY(50, 50);
    const int px = f.x->PositionToPixels(50), py = f.y->PositionToPixels(50);
    ASSERT_TRUE(c.HitTest(px, py));
    TgHintData hint;
    c.DoMouseHint(c.MakeMouseData(px, py, 0, 0), hint);
    // The text is the X label and the Y label joined by a comma, then bracketed by the host's
    // callback.
    EXPECT_EQ(hint.Text, "[" + f.x->GetLabelText(50) + ", " + f.y->GetLabelText(50) + "]");
    EXPECT_GT(hint.Width, 4);
    // The hint sits above the point and is centred on it within a pixel.
    EXPECT_LT(hint.Top + hint.Height, py); // above the mouse
    EXPECT_NEAR(hint.Left + hint.Width / 2, px, 1);

    // Near the top edge the hint goes below the point.
    c.SetDataY(0, 99);
    const int ty = f.y->PositionToPixels(99);
    ASSERT_TRUE(c.HitTest(px, ty));
    c.DoMouseHint(c.MakeMouseData(px, ty, 0, 0), hint);
    EXPECT_GT(hint.Top, ty);
    f.plot.dataView = nullptr;
}

TEST(gPlotChannel, ARemovedAxisLeavesNoDanglingPointer) {
    Fixture f;
    TestChannel& c = *f.channel;
    ASSERT_EQ(c.XAxis(), f.x);
    ASSERT_EQ(c.YAxis(), f.y);
    c.AddXY(1, 1);
    // Deleting the axis clears the channel's pointer to it.
    delete f.x;
    EXPECT_EQ(c.XAxis(), nullptr);
    EXPECT_FALSE(c.HasAxes());
    c.AddXY(2, 2); // tracking and drawing go on without the axis
    f.Render();
    // The Y axis tracked both points; the X axis was gone before the second.
    EXPECT_EQ(f.y->tracked, (std::vector<double>{1, 2}));

    // A new axis of that name is found; a renamed one is followed.
    auto* again = f.plot.Add<XAxis>();
    again->SetName("X");
    EXPECT_EQ(c.XAxis(), again);
    // This channel names "Time" before any axis has that name.
    TestChannel* unresolved = f.plot.Add<TestChannel>();
    unresolved->SetXAxisName("Time");
    // Renaming the axis carries c's X axis name with it.
    again->SetName("Time");
    EXPECT_EQ(c.XAxisName(), "Time");
    // A channel that has not looked its axis up yet follows the rename by the old name.
    again->SetName("Clock");
    EXPECT_EQ(unresolved->XAxisName(), "Clock");
    EXPECT_EQ(unresolved->XAxis(), again);
    // The same holds for the Y axis, and deleting it clears the pointer.
    f.y->SetName("Level");
    EXPECT_EQ(c.YAxisName(), "Level");
    delete f.y;
    EXPECT_EQ(c.YAxis(), nullptr);
}

TEST(gPlotChannel, SelectingAnotherObjectDeselectsTheChannel) {
    Fixture f;
    TestChannel& c = *f.channel;
    c.SetName("Level");
    kv::TgPlotDataCursor cursor(&f.plot, f.plot.change, f.plot.insert, f.plot.remove, f.plot.rename);
    // Channel names match regardless of case: "LEVEL" names the channel called "Level".
    cursor.SetChannelName("LEVEL");
    cursor.SetUserSelected(true);
    c.SetUserSelected(true);
    c.NotificationFocusChange(&cursor); // a cursor on this channel keeps it selected
    EXPECT_TRUE(c.UserSelected());
    cursor.SetChannelName("Other");
    c.NotificationFocusChange(&cursor);
    EXPECT_FALSE(c.UserSelected());
    c.SetUserSelected(true);
    f.x->SetUserSelected(true);
    // Focus moving to an axis deselects the channel.
    c.NotificationFocusChange(f.x);
    EXPECT_FALSE(c.UserSelected());
}

TEST(gPlotChannel, SwappedAxesSwapPixelCoordinates) {
    Fixture f;
    TestChannel& c = *f.channel;
    c.AddXY(20, 70);
    const int px = f.x->PositionToPixels(20), py = f.y->PositionToPixels(70);
    EXPECT_EQ(c.GetPointPixels(0), (TPoint{px, py}));
    // Reversed axes make the Y pixel the horizontal coordinate. The marker rectangle spans 3
    // pixels each side, and ValueRectToPixels orders each pair into left < right and top < bottom.
    c.SetXYAxesReversed(true);
    EXPECT_EQ(c.GetPointPixels(0), (TPoint{py, px}));
    EXPECT_EQ(c.GetMarkerRect(0), (TRect{py - 3, px - 3, py + 3, px + 3}));
    const TRect r = c.ValueRectToPixels(20, 70, 10, 90);
    EXPECT_EQ(r, (TRect{std::min(py, f.y->PositionToPixels(90)), f.x->PositionToPixels(10),
                        std::max(py, f.y->PositionToPixels(90)), px}));
}

TEST(gPlotChannel, PercentLinesTakeTheirHeightFromTheDataView) {
    Fixture f;
    TgPlotDataView view(&f.plot, f.plot.change, f.plot.insert, f.plot.remove, f.plot.rename);
    view.SetDrawRect({50, 50, 250, 250});
    f.plot.dataView = &view;
    TCanvas& c = f.Blank();
    f.channel->SetClipToAxes(true); // percentages are not clipped to the Y axis
    // A line at 25 percent from X -20 to 100: X is clipped to the axis, and 25 percent of the
    // view's 50..250 lands on row 200.
    f.channel->DrawClippedLine(c, false, true, -20, 25, 100, 25);
    c.EndPaint();
    const int row = view.PositionPercentToPixelsY(25);
    EXPECT_EQ(row, 200);
    EXPECT_TRUE(f.Inked(f.x->PositionToPixels(50), row));
    // The ink spans exactly X 0 to 100; the -20 start is cut at the axis minimum.
    EXPECT_EQ(f.InkedCount(), f.x->PositionToPixels(100) - f.x->PositionToPixels(0));
    f.plot.dataView = nullptr;
}
