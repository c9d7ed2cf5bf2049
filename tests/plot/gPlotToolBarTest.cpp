/*
 * Tests the plot toolbar against a host that owns real axes and hidden layout objects used as data
 * cursors, and logs every host command and before/after event in call order. Each test builds one
 * toolbar inside a 560 by 60 bitmap. Clicks go either through a button's own mouse handlers, which
 * need a prior Draw so the button has a rectangle, or straight through the toolbar's DoButtonClick
 * methods. The checks cover button groups, axis modes, zoom arithmetic, refusal through the cancel
 * flag, enabling from axis tracking, drawn pixels, hints, property streaming and the popup menu.
 */
#include "plot/gPlotToolBar.h"

#include "plot/gDraw.h"
#include "plot/gPlotAxis.h"
#include "plot/gPropStream.h"
#include "tests/plot/PlotTestWiring.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kv;
using BT = TgPlotToolBarButtonType;

namespace {

// Indexes the enum's identifier list by the value and drops the six-character prefix, so
// iptbbtZoomBox gives "ZoomBox", the form used in every log line.
std::string ToolBarTypeName(BT type) {
    return EnumIdents(type)[static_cast<std::size_t>(type)].substr(6); // without "iptbbt"
}

// A plot as far as its toolbars see it: real axes, stand-ins for the data cursors, and every command
// and event written down in order.
class ToolBarPlot : public kvtest::TestPlotWiring,
                    public TComponent,
                    public IgPlotToolBarHost,
                    public TgPlotObjectHost {
public:
    // Fixes the hint canvas font height once, so the hint size checks measure against a known
    // font.
    ToolBarPlot() : TComponent(nullptr) { hintBitmap.Canvas()->Font()->SetHeight(-12); }
    // Empties the lists in an explicit order, toolbars first, whereas implicit member destruction
    // would free the toolbars last, after the cursors and axes.
    ~ToolBarPlot() override {
        toolBars.clear();
        cursors.clear();
        xAxes.clear();
        yAxes.clear();
    }

    // The toolbar gets this plot as host plus the wiring's change, insert, remove and rename
    // callbacks; its position in toolBars is the index the host reports in events.
    TgPlotToolBar* AddToolBar() {
        toolBars.push_back(std::make_unique<TgPlotToolBar>(this, change, insert, remove, rename));
        return toolBars.back().get();
    }
    // Every axis starts with tracking on, so with only new axes Pause is enabled and Resume is not
    // until a test turns tracking off.
    TgPlotAxis* AddAxis(bool x, double min, double span, TgPlotScaleType type = TgPlotScaleType::ipstLinear) {
        std::unique_ptr<TgPlotAxis> axis;
        if (x)
            axis = std::make_unique<TgPlotXAxis>(this, change, insert, remove, rename);
        else
            axis = std::make_unique<TgPlotYAxis>(this, change, insert, remove, rename);
        axis->SetScaleType(type);
        axis->SetMinSpan(min, span);
        axis->SetTrackingEnabled(true);
        auto& list = x ? xAxes : yAxes;
        list.push_back(std::move(axis));
        return list.back().get();
    }
    // Cursors start hidden so a test can see the Cursor button make them visible.
    TgPlotObject* AddCursor() {
        cursors.push_back(std::make_unique<TgPlotLayoutObject>(this, change, insert, remove, rename));
        cursors.back()->SetVisible(false);
        return cursors.back().get();
    }

    // IgPlotToolBarHost
    int GetToolBarIndex(const TgPlotToolBar* toolBar) override {
        // Searches by pointer; a toolbar this plot does not own reports -1.
        for (std::size_t i = 0; i < toolBars.size(); ++i)
            if (toolBars[i].get() == toolBar)
                return static_cast<int>(i);
        return -1;
    }
    // Logs the event and sets cancel only when the type is in refused; a refused click logs just
    // this line and nothing after it.
    void DoBeforeToolBarButtonClick(int index, BT type, bool& cancel) override {
        log.push_back("before " + ToolBarTypeName(type) + " " + std::to_string(index));
        cancel = refused.count(type) > 0;
    }
    void DoToolBarButtonClick(int index, BT type) override {
        log.push_back("after " + ToolBarTypeName(type) + " " + std::to_string(index));
    }
    // Appends the suffix and the index only when a suffix is set, so " - toolbar " on toolbar 0
    // turns the hint into "... - toolbar 0" and an empty suffix leaves the text unchanged.
    void DoToolBarCustomizeHint(int index, std::string& text) override {
        text += hintSuffix + (hintSuffix.empty() ? "" : std::to_string(index));
    }
    int XAxisCount() override { return static_cast<int>(xAxes.size()); }
    int YAxisCount() override { return static_cast<int>(yAxes.size()); }
    TgPlotAxis* GetXAxis(int i) override { return xAxes.at(static_cast<std::size_t>(i)).get(); }
    TgPlotAxis* GetYAxis(int i) override { return yAxes.at(static_cast<std::size_t>(i)).get(); }
    // Logs first, then changes tracking on every axis; the axis flags are what the toolbar reads
    // to enable Pause and Resume.
    void EnableAllTracking() override {
        log.push_back("resume");
        SetTracking(true);
    }
    void DisableAllTracking() override {
        log.push_back("pause");
        SetTracking(false);
    }
    // The toolbar shows and selects data cursors through these two calls; at() throws for an index
    // past the end.
    int DataCursorCount() override { return static_cast<int>(cursors.size()); }
    TgPlotObject* GetDataCursor(int i) override { return cursors.at(static_cast<std::size_t>(i)).get(); }
    // The remaining commands only log, so a test sees which of them a click reached and in what
    // order.
    void ClearAllUserSelections() override { log.push_back("deselect"); }
    void SyncSelectMode(bool on) override { log.push_back(on ? "sync on" : "sync off"); }
    void EditProperties() override { log.push_back("edit"); }
    void CopyToClipBoard() override { log.push_back("copy"); }
    void Save() override { log.push_back("save"); }
    void PrintChart() override { log.push_back("print"); }
    void PreviewChart() override { log.push_back("preview"); }
    // Hint width and height are measured on this canvas, not on the one the toolbar draws on.
    TCanvas* HintCanvas() override { return hintBitmap.Canvas(); }

    // TgPlotObjectHost
    void DoObjectMouseDown(TgPlotObject*, TMouseButton, TShiftState, int, int) override {}
    // Mouse, popup and focus hooks do nothing; tests drive buttons by calling the buttons' own
    // mouse handlers.
    void DoObjectMouseMove(TgPlotObject*, TShiftState, int, int) override {}
    void DoObjectMouseUp(TgPlotObject*, TMouseButton, TShiftState, int, int) override {}
    void DoObjectMouseWheel(TgPlotObject*, int, TShiftState, TPoint) override {}
    void DoObjectPopupMenu(TgPlotObject*, bool&, int, int) override {}
    void DoObjectGotFocus(TgPlotObject*) override {}
    void DoObjectLostFocus(TgPlotObject*) override {}
    // Unmapped text comes back unchanged, so only strings a test registers are translated.
    std::string FindReplacement(const std::string& text) override {
        auto it = translations.find(text);
        return it == translations.end() ? text : it->second;
    }

    // Owns the toolbars; a toolbar's index here is the number carried by its events.
    std::vector<std::unique_ptr<TgPlotToolBar>> toolBars;
    std::vector<std::unique_ptr<TgPlotAxis>> xAxes, yAxes;
    std::vector<std::unique_ptr<TgPlotObject>> cursors;
    // Host commands and events in call order; TakeLog returns and empties it.
    std::vector<std::string> log;
    // Button types whose before event is cancelled.
    std::set<BT> refused;
    std::map<std::string, std::string> translations;
    std::string hintSuffix;
    // Only used as the hint measuring canvas.
    TBitmap hintBitmap{10, 10};

private:
    // Sets the flag on x axes and y axes alike.
    void SetTracking(bool on) {
        for (auto* list : {&xAxes, &yAxes})
            for (auto& axis : *list)
                axis->SetTrackingEnabled(on);
    }
};

// Fixture: a fresh plot and one toolbar, index 0, per test.
class ToolBar : public ::testing::Test {
protected:
    void SetUp() override {
        // The toolbar rectangle sits inside the bitmap with margins on every side, so tests can
        // check that nothing is painted outside it.
        bitmap.SetSize(560, 60);
        toolBar = plot.AddToolBar();
        toolBar->SetDrawRect({10, 5, 550, 41});
    }
    TCanvas& canvas() { return *bitmap.Canvas(); }
    // Clears to black first, so any pixel the toolbar leaves unpainted stays black; black is also
    // the background colour passed to Draw.
    void Draw() {
        canvas().Brush()->SetColor(clBlack);
        canvas().FillRect({0, 0, 560, 60});
        toolBar->Draw(canvas(), clBlack);
    }
    // Converts through ColorToRGB so system colours compare equal to the read pixel.
    TColor At(int x, int y) { return ColorToRGB(canvas().Pixel(x, y)); }
    // Presses and releases the left button in the middle of a drawn button.
    void Click(TgPlotToolBarButton* button) {
        // Buttons get a rectangle only when drawn, so Draw must come first; a zero-width rectangle
        // fails the assertion.
        const TRect r = button->DrawRect();
        ASSERT_GT(r.Width(), 0) << "not drawn";
        // Down and up at the same centre point make a single click.
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        button->gMouseDown(TMouseButton::mbLeft, {}, x, y, x, y, nullptr);
        button->gMouseUp(TMouseButton::mbLeft, {}, x, y, x, y, false, nullptr);
    }
    // Returns the log and leaves it empty for the next expectation.
    std::vector<std::string> TakeLog() { return std::exchange(plot.log, {}); }
    TgPlotToolBarButton* B(BT type) { return toolBar->ButtonOf(type); }
    // Visible buttons in toolbar order, spacers included.
    std::vector<TgPlotToolBarButton*> Shown() {
        std::vector<TgPlotToolBarButton*> out;
        for (int i = 0; i < toolBar->ButtonCount(); ++i)
            if (toolBar->Button(i)->Visible())
                out.push_back(toolBar->Button(i));
        return out;
    }
    // Writes an image only when the named environment variable holds a path.
    void SavePng(const char* variable) {
        if (const char* png = std::getenv(variable)) // to look at the toolbar
            bitmap.Image().save(png);
    }

    ToolBarPlot plot;
    // Owned by plot; stays valid for the whole test.
    TgPlotToolBar* toolBar = nullptr;
    TBitmap bitmap;
};

} // namespace

// Checks the constructed state: horizontal, factor 2, scroll mode down, 19 buttons, and names and
// groups of some buttons. Then checks which properties are streamed and that a write and read
// carries changed settings to a second toolbar.
TEST_F(ToolBar, FreshToolBarAndWhatALayoutStoresOfIt) {
    EXPECT_TRUE(toolBar->Horizontal());
    EXPECT_EQ(toolBar->ZoomInOutFactor(), 2);
    EXPECT_TRUE(B(BT::iptbbtScrollAxesMode)->Down());
    for (BT type : {BT::iptbbtZoomAxesMode, BT::iptbbtSelect, BT::iptbbtZoomBox, BT::iptbbtCursor})
        EXPECT_FALSE(B(type)->Down()) << ToolBarTypeName(type);
    EXPECT_EQ(toolBar->ButtonCount(), 19);
    EXPECT_EQ(B(BT::iptbbtCopy)->Hint(), "Copy to Clipboard");
    EXPECT_EQ(B(BT::iptbbtZoomBox)->ImageName(), "SCROLLBOX");
    EXPECT_EQ(B(BT::iptbbtZoomBox)->GroupIndex(), -1);
    EXPECT_EQ(B(BT::iptbbtCursor)->GroupIndex(), -2);
    // Each property declaring a default must hold that value after construction, so a changed
    // default must change in both places.
    for (const auto& p : toolBar->ClassInfo().Props()) {
        if (p->HasDefault) {
            EXPECT_EQ(p->GetOrd(*toolBar), p->Default) << p->Name;
        }
    }

    // Only the zoom factor is written while everything else is as constructed.
    auto written = [](TgPlotToolBar& t) {
        TgWriter w;
        gWriteProperties(w, t);
        std::vector<std::string> names;
        for (const TgStreamValue& v : w.Values())
            if (v.Type == TValueType::vaPropName)
                names.push_back(v.Text);
        return names;
    };
    // ZoomInOutFactor is written even at its default of 2, while the show, flat and small-button
    // settings are not written while as constructed.
    auto names = written(*toolBar);
    EXPECT_NE(std::find(names.begin(), names.end(), "ZoomInOutFactor"), names.end());
    for (const std::string& n : names)
        EXPECT_TRUE(n.rfind("Show", 0) != 0 && n.find("Flat") == std::string::npos && n != "SmallButtons")
            << n;

    toolBar->SetShowSelectButton(true);
    toolBar->SetShowCopyButton(false);
    toolBar->SetShowZoomInOutButtons(false);
    toolBar->SetFlatButtons(true);
    toolBar->SetSmallButtons(true);
    toolBar->SetZoomInOutFactor(4);
    TgWriter w;
    gWriteProperties(w, *toolBar);
    // Ends the property list so the reader stops after the last property.
    w.WriteListEnd();
    TgReader r(w.Values());
    // The copy is made through the plot so it has a host like the original.
    TgPlotToolBar* copy = plot.AddToolBar();
    gReadProperties(r, *copy);
    EXPECT_TRUE(copy->ShowSelectButton());
    EXPECT_FALSE(copy->ShowCopyButton());
    // Reading the show setting hides the buttons themselves, on the original and on the copy
    // alike.
    EXPECT_FALSE(B(BT::iptbbtZoomOut)->Visible());
    EXPECT_FALSE(copy->ButtonOf(BT::iptbbtZoomOut)->Visible());
    // FlatButtons reaches each button's Flat.
    EXPECT_TRUE(copy->ButtonOf(BT::iptbbtCursor)->Flat());
    EXPECT_TRUE(copy->SmallButtons());
    EXPECT_EQ(copy->ZoomInOutFactor(), 4);
}

// A set factor below one, including zero, negatives and NaN, reads back as 1; 1 and 2.5 come back
// as set.
TEST_F(ToolBar, ZoomFactorBelowOneReadsOne) {
    const struct {
        double set, read;
    } cases[] = {{0.5, 1}, {0, 1}, {-3, 1}, {std::nan(""), 1}, {1, 1}, {2.5, 2.5}};
    for (const auto& c : cases) {
        toolBar->SetZoomInOutFactor(c.set);
        EXPECT_EQ(toolBar->ZoomInOutFactor(), c.read) << c.set;
    }
}

// The two axes mode buttons form one group: a click puts one down, releases the other and sets the
// mode on every x and y axis.
TEST_F(ToolBar, AxesModeButtonsReleaseEachOtherAndSetEveryAxis) {
    TgPlotAxis* x = plot.AddAxis(true, 0, 10);
    TgPlotAxis* y1 = plot.AddAxis(false, 0, 10);
    TgPlotAxis* y2 = plot.AddAxis(false, 0, 10);
    Draw();
    Click(B(BT::iptbbtZoomAxesMode));
    EXPECT_TRUE(B(BT::iptbbtZoomAxesMode)->Down());
    EXPECT_FALSE(B(BT::iptbbtScrollAxesMode)->Down());
    for (TgPlotAxis* a : {x, y1, y2})
        EXPECT_EQ(a->Mode(), TgPlotAxisMode::ipamZoom);
    // Changing axis mode logs only its own events: no pause or other host call.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"before ZoomAxesMode 0", "after ZoomAxesMode 0"}));

    // Clicking the button that is already down keeps it down; the group always has one button
    // down.
    Click(B(BT::iptbbtZoomAxesMode));
    EXPECT_TRUE(B(BT::iptbbtZoomAxesMode)->Down());
    EXPECT_FALSE(B(BT::iptbbtScrollAxesMode)->Down());

    // Calling the click method directly works like the mouse: scroll down, zoom up, every axis
    // back to scroll.
    toolBar->DoButtonClickScrollAxesMode();
    EXPECT_TRUE(B(BT::iptbbtScrollAxesMode)->Down());
    EXPECT_FALSE(B(BT::iptbbtZoomAxesMode)->Down());
    for (TgPlotAxis* a : {x, y1, y2})
        EXPECT_EQ(a->Mode(), TgPlotAxisMode::ipamScroll);
}

// Select and ZoomBox exclude each other but, unlike the axes modes, each is released by a second
// click, so both may be up.
TEST_F(ToolBar, SelectAndZoomBoxReleaseEachOther) {
    toolBar->SetShowSelectButton(true);
    Draw();
    auto* select = B(BT::iptbbtSelect);
    auto* box = B(BT::iptbbtZoomBox);
    const struct {
        TgPlotToolBarButton* clicked;
        bool select, box;
    } steps[] = {{box, false, true},    {select, true, false}, {select, false, false},
                 {select, true, false}, {box, false, true},    {box, false, false}};
    // Steps run in order and each starts from the state the previous step left; the printed
    // pointer difference names the failing step.
    for (const auto& s : steps) {
        Click(s.clicked);
        EXPECT_EQ(toolBar->SelectActive(), s.select) << &s - steps;
        EXPECT_EQ(toolBar->ZoomBoxActive(), s.box) << &s - steps;
    }
    // Select going down pauses tracking; both ways the plot syncs its select mode.
    plot.log.clear();
    toolBar->DoButtonClickSelect();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"before Select 0", "pause", "sync on", "after Select 0"}));
    toolBar->DoButtonClickZoomBox();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"before ZoomBox 0", "sync off", "after ZoomBox 0"}));
}

// Zoom in first pauses through a nested Pause click, whose events sit inside ZoomIn's, then scales
// every axis about its middle.
TEST_F(ToolBar, ZoomButtonsPauseFirstThenScaleEveryAxisAboutItsMiddle) {
    TgPlotAxis* x = plot.AddAxis(true, 0, 10);
    TgPlotAxis* y = plot.AddAxis(false, 1, 2, TgPlotScaleType::ipstLog10);
    toolBar->DoButtonClickZoomIn();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"before ZoomIn 0", "before Pause 0", "pause",
                                                   "after Pause 0", "after ZoomIn 0"}));
    // Factor 2 on span 10 from 0: middle 5, new span 10 / 2 = 5, so min 5 - 2.5 = 2.5.
    EXPECT_DOUBLE_EQ(x->Span(), 5);
    EXPECT_DOUBLE_EQ(x->Min(), 2.5);
    EXPECT_FALSE(x->TrackingEnabled());
    // A log axis zooms by decades: in by one decade each way.
    EXPECT_DOUBLE_EQ(y->Min(), 10);
    EXPECT_DOUBLE_EQ(y->Span(), 0.2);

    // Factor 4 out from span 5 at min 2.5: middle 5, span 5 × 4 = 20, min 5 - 10 = -5; the log
    // axis returns to min 1, span 2.
    toolBar->SetZoomInOutFactor(4);
    toolBar->DoButtonClickZoomOut();
    EXPECT_DOUBLE_EQ(x->Span(), 20);
    EXPECT_DOUBLE_EQ(x->Min(), -5);
    EXPECT_DOUBLE_EQ(y->Min(), 1);
    EXPECT_DOUBLE_EQ(y->Span(), 2);

    // A refused pause does not stop the zoom.
    plot.refused = {BT::iptbbtPause};
    // Factor is still 4: span 20 / 4 = 5 although the nested pause was cancelled.
    toolBar->DoButtonClickZoomIn();
    EXPECT_DOUBLE_EQ(x->Span(), 5);
}

// Each command is run refused and then allowed, on the second toolbar so every event carries index
// 1. The refused run logs only its before event; the allowed run logs the listed host calls, and
// an after event except for Edit.
TEST_F(ToolBar, EveryCommandReachesThePlotUnlessRefused) {
    const struct {
        BT type;
        void (TgPlotToolBar::*click)();
        std::vector<std::string> done; // between the before and after events
        bool after;
    } cases[] = {
        {BT::iptbbtPause, &TgPlotToolBar::DoButtonClickPause, {"pause"}, true},
        {BT::iptbbtResume, &TgPlotToolBar::DoButtonClickResume, {"deselect", "resume"}, true},
        {BT::iptbbtCursor, &TgPlotToolBar::DoButtonClickCursor, {"pause"}, true},
        {BT::iptbbtEdit, &TgPlotToolBar::DoButtonClickEdit, {"edit"}, false},
        {BT::iptbbtCopy, &TgPlotToolBar::DoButtonClickCopy, {"copy"}, true},
        {BT::iptbbtSave, &TgPlotToolBar::DoButtonClickSave, {"save"}, true},
        {BT::iptbbtPrint, &TgPlotToolBar::DoButtonClickPrint, {"print"}, true},
        {BT::iptbbtPreview, &TgPlotToolBar::DoButtonClickPreview, {"preview"}, true},
    };
    // Added so plot.toolBars[1] exists; the fixture's toolbar stays at index 0.
    plot.AddToolBar();
    TgPlotToolBar* second = plot.toolBars[1].get();
    for (const auto& c : cases) {
        const std::string name = ToolBarTypeName(c.type);
        // Refusing only this command's own type; any nested event it raises is allowed.
        plot.refused = {c.type};
        (second->*c.click)();
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"before " + name + " 1"}) << name;

        plot.refused.clear();
        (second->*c.click)();
        std::vector<std::string> expected{"before " + name + " 1"};
        expected.insert(expected.end(), c.done.begin(), c.done.end());
        if (c.after)
            expected.push_back("after " + name + " 1");
        EXPECT_EQ(TakeLog(), expected) << name;
    }
}

// A refused mouse click changes no button and no axis: scroll mode stays down and the axis keeps
// scroll mode.
TEST_F(ToolBar, ARefusedClickWithTheMouseLeavesItsGroupAsItWas) {
    TgPlotAxis* x = plot.AddAxis(true, 0, 10);
    toolBar->SetShowSelectButton(true);
    Draw();
    plot.refused = {BT::iptbbtZoomAxesMode, BT::iptbbtSelect};
    Click(B(BT::iptbbtZoomAxesMode));
    EXPECT_TRUE(B(BT::iptbbtScrollAxesMode)->Down());
    EXPECT_FALSE(B(BT::iptbbtZoomAxesMode)->Down());
    EXPECT_EQ(x->Mode(), TgPlotAxisMode::ipamScroll);

    plot.refused.clear();
    // ZoomBox goes down first, so the refused Select must leave it down rather than release it.
    Click(B(BT::iptbbtZoomBox));
    plot.refused = {BT::iptbbtSelect};
    Click(B(BT::iptbbtSelect));
    EXPECT_TRUE(toolBar->ZoomBoxActive());
    EXPECT_FALSE(toolBar->SelectActive());
}

// Cursor mode shows every data cursor, user-selects only the first and pauses tracking.
TEST_F(ToolBar, ResumeEndsCursorAndSelectModesAndCursorShowsTheDataCursors) {
    TgPlotObject* first = plot.AddCursor();
    TgPlotObject* second = plot.AddCursor();
    TgPlotAxis* x = plot.AddAxis(true, 0, 10);

    toolBar->DoButtonClickCursor();
    EXPECT_TRUE(toolBar->CursorActive());
    EXPECT_TRUE(first->Visible() && second->Visible());
    EXPECT_TRUE(first->UserSelected());
    EXPECT_FALSE(second->UserSelected());
    EXPECT_FALSE(x->TrackingEnabled());
    // Select goes down while Cursor is still active; both can be active at once.
    toolBar->DoButtonClickSelect();
    plot.log.clear();

    // Resume releases Cursor and then Select, each through its own nested click events, before
    // deselecting and resuming; it hides the cursors and tracking returns.
    toolBar->DoButtonClickResume();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"before Resume 0", "before Cursor 0", "after Cursor 0",
                                                   "before Select 0", "sync off", "after Select 0",
                                                   "deselect", "resume", "after Resume 0"}));
    EXPECT_FALSE(toolBar->CursorActive());
    EXPECT_FALSE(toolBar->SelectActive());
    EXPECT_FALSE(first->Visible() || second->Visible());
    EXPECT_TRUE(x->TrackingEnabled());

    toolBar->DoButtonClickCursor();
    // TurnOffCursor ends cursor mode and hides the cursors without logging any click.
    toolBar->TurnOffCursor();
    EXPECT_FALSE(toolBar->CursorActive());
    EXPECT_FALSE(first->Visible());
}

// Resume is enabled when any axis is not tracking, Pause when any axis is; with no axes both are
// disabled. The first listed axis is an x axis, the rest are y axes.
TEST_F(ToolBar, ResumeAndPauseAreEnabledByTheAxesTracking) {
    const struct {
        std::vector<bool> tracking; // per axis
        bool resume, pause;
    } cases[] = {{{}, false, false},
                 {{true}, false, true},
                 {{false}, true, false},
                 {{true, false}, true, true},
                 {{false, false}, true, false}};
    for (const auto& c : cases) {
        plot.xAxes.clear();
        plot.yAxes.clear();
        for (std::size_t i = 0; i < c.tracking.size(); ++i)
            plot.AddAxis(i == 0, 0, 10)->SetTrackingEnabled(c.tracking[i]);
        // Enabled states are read after a Draw.
        Draw();
        EXPECT_EQ(B(BT::iptbbtResume)->Enabled(), c.resume) << c.tracking.size();
        EXPECT_EQ(B(BT::iptbbtPause)->Enabled(), c.pause) << c.tracking.size();
    }
    // A disabled picture is engraved: no black of the pause bars, their shadow instead.
    const TRect pause = B(BT::iptbbtPause)->DrawRect();
    int black = 0, shadow = 0;
    for (int y = pause.Top + 3; y < pause.Bottom - 3; ++y)
        for (int x = pause.Left + 3; x < pause.Right - 3; ++x) {
            black += At(x, y) == clBlack;
            shadow += At(x, y) == ColorToRGB(clBtnShadow);
        }
    EXPECT_EQ(black, 0);
    EXPECT_GT(shadow, 50);
}

// With every other group hidden, only Cursor and the spacer after it stay visible, laid out from
// the toolbar's top left corner.
TEST_F(ToolBar, OnlyTheCursorShownDrawsOneButtonAndItsSpacer) {
    toolBar->SetShowResumeButton(false);
    toolBar->SetShowPauseButton(false);
    toolBar->SetShowAxesModeButtons(false);
    toolBar->SetShowZoomInOutButtons(false);
    toolBar->SetShowZoomBoxButton(false);
    toolBar->SetShowEditButton(false);
    toolBar->SetShowCopyButton(false);
    toolBar->SetShowSaveButton(false);
    toolBar->SetShowPrintButton(false);
    Draw();
    SavePng("KV_TOOLBAR_CURSOR_PNG");
    const std::vector<TgPlotToolBarButton*> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], B(BT::iptbbtCursor));
    EXPECT_EQ(shown[1]->Style(), TgPlotToolBarButtonStyle::iptbbsSpacer);
    // The toolbar starts at 10,5; buttons start 3 pixels inside at 13,8, the 30-pixel button ends
    // at 43 and the 10-pixel spacer at 53.
    EXPECT_EQ(shown[0]->DrawRect(), (TRect{13, 8, 43, 38}));
    EXPECT_EQ(shown[1]->DrawRect(), (TRect{43, 8, 53, 38}));

    // Counts red pixels inside the button to find its picture.
    int red = 0;
    for (int y = 8; y < 38; ++y)
        for (int x = 13; x < 43; ++x)
            red += At(x, y) == clRed;
    EXPECT_GT(red, 10); // the cursor picture
    // Everything right of the button, spacer included, up to x 547 is plain button face.
    for (int y = 8; y < 38; ++y)
        for (int x = 43; x < 548; ++x)
            ASSERT_EQ(At(x, y), ColorToRGB(clBtnFace)) << x << "," << y;
    // Filled one pixel beyond the right edge; nothing outside.
    EXPECT_EQ(At(550, 20), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(551, 20), clBlack);
    EXPECT_EQ(At(9, 20), clBlack);
    // The toolbar border is raised by default; a flat border paints that pixel as face.
    EXPECT_EQ(At(11, 6), ColorToRGB(clBtnHighlight)); // the raised frame
    toolBar->SetFlatBorder(true);
    Draw();
    EXPECT_EQ(At(11, 6), ColorToRGB(clBtnFace));
}

// Switching button size empties the image list and resets each button's image index; pictures load
// only at the next Draw.
TEST_F(ToolBar, SmallButtonsLoadTheSmallPicturesAndNeedLessDepth) {
    toolBar->SetShowSelectButton(true);
    toolBar->SetShowPreviewButton(true);
    toolBar->DoButtonClickCursor();
    plot.AddAxis(true, 0, 10);
    // Going back to large after small checks that the reset works both ways.
    for (bool small : {false, true, false}) {
        toolBar->SetSmallButtons(small);
        // Width equals button size plus six: 30 + 6 = 36 and 22 + 6 = 28.
        EXPECT_EQ(toolBar->GetRequiredWidth(canvas()), small ? 28 : 36);
        EXPECT_EQ(toolBar->ImageList().Count(), 0);
        for (int i = 0; i < toolBar->ButtonCount(); ++i)
            EXPECT_EQ(toolBar->Button(i)->ImageIndex(), -1);
        EXPECT_EQ(B(BT::iptbbtPrint)->ImageName(), small ? "SMALLPRINTER" : "PRINTER");

        Draw();
        SavePng(small ? "KV_TOOLBAR_SMALL_PNG" : "KV_TOOLBAR_PNG");
        // 14 pictures are loaded, 24 or 16 pixels wide by size.
        EXPECT_EQ(toolBar->ImageList().Count(), 14);
        EXPECT_EQ(toolBar->ImageList().Width(), small ? 16 : 24);
        const int size = small ? 22 : 30;
        EXPECT_EQ(B(BT::iptbbtResume)->DrawRect(), (TRect{13, 8, 13 + size, 8 + size}));
        // Every button shows a picture: pixels of neither face nor frame.
        for (int i = 0; i < toolBar->ButtonCount(); ++i) {
            TgPlotToolBarButton* b = toolBar->Button(i);
            if (b->Style() == TgPlotToolBarButtonStyle::iptbbsSpacer)
                continue;
            const TRect r = b->DrawRect();
            int ink = 0;
            for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
                for (int x = r.Left + 3; x < r.Right - 3; ++x)
                    ink += At(x, y) != ColorToRGB(clBtnFace) && At(x, y) != RGB(239, 239, 239);
            EXPECT_GT(ink, small ? 10 : 25) << b->ImageName();
        }
        // Drawing again loads nothing more.
        Draw();
        EXPECT_EQ(toolBar->ImageList().Count(), 14);
    }
}

// Button faces by flat, down and mouse over: a raised button has a light corner and highlight
// ring, a pressed one a shadow corner, dark ring and lighter fill. A flat button draws no frame
// unless the mouse is over it or it is down, and a flat down button without the mouse fills with
// the pressed colour.
TEST_F(ToolBar, ButtonFacesByFlatnessPressAndMouse) {
    const TColor face = ColorToRGB(clBtnFace), pressed = RGB(239, 239, 239);
    const TColor light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    const struct {
        bool flat, down, over;
        TColor corner, ring, inside; // at (left, top), (left + 1, top + 1) and (left + 2, top + 2)
    } cases[] = {
        {false, false, false, ColorToRGB(cl3DLight), light, face},
        {false, true, false, shadow, ColorToRGB(cl3DDkShadow), pressed},
        {true, false, false, face, face, face},
        {true, false, true, light, face, face},
        {true, true, true, shadow, face, face},
        {true, true, false, shadow, pressed, pressed},
    };
    TgPlotToolBarButton* cursor = B(BT::iptbbtCursor);
    for (const auto& c : cases) {
        toolBar->SetFlatButtons(c.flat);
        cursor->SetDown(c.down);
        // Drawn once first so the button has a rectangle for the mouse move.
        Draw();
        const TRect r = cursor->DrawRect();
        TgHintData hint;
        // Moving 5 pixels inside the rectangle sets mouse over; DoMouseNotOver clears it.
        if (c.over)
            cursor->gMouseMove(hint, {}, r.Left + 5, r.Top + 5, 0, 0, false);
        else
            cursor->DoMouseNotOver();
        EXPECT_EQ(cursor->MouseOver(), c.over);
        Draw();
        EXPECT_EQ(At(r.Left, r.Top), c.corner) << c.flat << c.down << c.over;
        EXPECT_EQ(At(r.Left + 1, r.Top + 1), c.ring) << c.flat << c.down << c.over;
        EXPECT_EQ(At(r.Left + 2, r.Top + 2), c.inside) << c.flat << c.down << c.over;
    }
    // FlatButtons is still true from the last case, and it reaches every button, not only Cursor.
    EXPECT_TRUE(B(BT::iptbbtCopy)->Flat());
}

// Inside a button GetMouseOverObject returns it, just past the Pause button a spacer button, and
// on the empty right part of the toolbar the toolbar itself.
TEST_F(ToolBar, MouseFindsButtonsAndSpacersAndHintsSitBelowTheButton) {
    Draw();
    TgPlotToolBarButton* pause = B(BT::iptbbtPause);
    const TRect r = pause->DrawRect();
    EXPECT_EQ(toolBar->GetMouseOverObject(r.Left + 1, r.Top + 1), pause);
    EXPECT_EQ(toolBar->GetMouseOverObject(r.Right + 2, r.Top + 1)->ClassName(), "TgPlotToolBarButton");
    EXPECT_EQ(static_cast<TgPlotToolBarButton*>(toolBar->GetMouseOverObject(r.Right + 2, r.Top + 1))->Style(),
              TgPlotToolBarButtonStyle::iptbbsSpacer);
    EXPECT_EQ(toolBar->GetMouseOverObject(540, 20), toolBar);

    // The hint is translated first, then the host handler appends its suffix and index.
    plot.translations["Pause All (Tracking)"] = "Alles anhalten";
    plot.hintSuffix = " - toolbar ";
    TgHintData hint;
    pause->gMouseMove(hint, {}, r.Left + 1, r.Top + 1, 0, 0, false);
    const std::string text = "Alles anhalten - toolbar 0";
    EXPECT_EQ(hint.Text, text);
    // The hint sits at the button's left edge, 3 pixels below its bottom.
    EXPECT_EQ(hint.Left, r.Left);
    EXPECT_EQ(hint.Top, r.Bottom + 3);
    // Measured on the plot's canvas after the handler changed the text.
    EXPECT_EQ(hint.Width, gTextWidthMultiLine(*plot.HintCanvas(), text) + 4);
    EXPECT_EQ(hint.Height, gTextHeightMultiLine(*plot.HintCanvas(), text) + 4);

    // A spacer sets no hint text.
    TgHintData none;
    auto* spacer = static_cast<TgPlotToolBarButton*>(toolBar->GetMouseOverObject(r.Right + 2, r.Top + 1));
    spacer->gMouseMove(none, {}, r.Right + 2, r.Top + 1, 0, 0, false);
    EXPECT_TRUE(none.Text.empty());
}

// Focus moving to another object clears this toolbar's user selection.
TEST_F(ToolBar, FocusElsewhereDeselectsAndThePopupOffersTheEditor) {
    TgPlotToolBar* other = plot.AddToolBar();
    toolBar->SetUserSelected(true);
    other->SetUserSelected(true);
    toolBar->NotificationFocusChange(other);
    EXPECT_FALSE(toolBar->UserSelected());

    TPopupMenu menu(nullptr);
    // With editing allowed the menu gets one "Edit..." item.
    toolBar->BuildPopupMenu(&menu);
    ASSERT_EQ(menu.Items()->Count(), 1);
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), "Edit...");
    toolBar->SetUserCanEdit(false);
    // Rebuilding the same menu with editing off leaves it empty, so the build drops earlier items.
    toolBar->BuildPopupMenu(&menu);
    EXPECT_EQ(menu.Items()->Count(), 0);
}
