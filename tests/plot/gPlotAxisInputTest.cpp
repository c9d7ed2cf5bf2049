// The user's input on the axes of a real XY plot: dragging, the wheel and the keys scroll or zoom, the
// release and the keys report the finished change, a master axis drives the others of its kind, and the
// cursor, popup menu and selection follow the axis's mode and state.

#include "plot/gPlotAxis.h"

#include "plot/gDraw.h"
#include "plot/gXYPlot.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {
using namespace kv;

namespace {

// Shift states for the synthetic input: no keys on releases, wheel turns and key presses, and the
// left button held on the press and moves of a drag.
const TShiftState kAxisInNoKeys{};
const TShiftState kAxisInLeft{TShiftItem::ssLeft};

// Holds Ctrl for as long as it lives, as the axes read it.
struct AxisInCtrlHeld {
    // The constructor passes 1 or 0 as the Ctrl state and the destructor passes -1, so the setting
    // lasts only for the guard's scope; copying is deleted so no second guard can end it early.
    explicit AxisInCtrlHeld(bool held) { gSetKeyStateForTests(-1, held ? 1 : 0); }
    ~AxisInCtrlHeld() { gSetKeyStateForTests(-1, -1); }
    AxisInCtrlHeld(const AxisInCtrlHeld&) = delete;
    AxisInCtrlHeld& operator=(const AxisInCtrlHeld&) = delete;
};

// Each test gets a virtual clock as the scheduler default and one plot, laid out before any input.
// Every axis event of both kinds is appended to events as text such as "x0 range" or "y1 click",
// so the tests can compare the exact order in which events fire.
class AxisInput : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown sets the default back to null, so the scheduler never holds this fixture's
        // clock once the test is over.
        TScheduler::SetDefault(&clock);
        // The layout gives the axes their scale and focus rectangles, which On and Length read; an
        // axis added afterwards has a scale of no length until the next layout.
        plot.ReCalcLayout();
        for (const char* kind : {"x", "y"}) {
            const bool x = *kind == 'x';
            // note makes one handler per event. Its trailing pack takes whatever further arguments
            // each event carries, so one shape serves the range, click and double-click events,
            // which all start with the sender and the axis index.
            auto note = [this, kind](const char* what) {
                return [this, kind, what](TObject*, int i, auto&&...) {
                    events.push_back(std::string(kind) + std::to_string(i) + " " + what);
                };
            };
            (x ? plot.OnXAxisMinSpanChange : plot.OnYAxisMinSpanChange) = note("range");
            (x ? plot.OnClickXAxis : plot.OnClickYAxis) = note("click");
            (x ? plot.OnDblClickXAxis : plot.OnDblClickYAxis) = note("dblclick");
            // The finished change with the range at the press and now.
            (x ? plot.OnXAxisMinSpanChangeFinished : plot.OnYAxisMinSpanChangeFinished) =
                [this, kind](TObject*, int i, double oldMin, double oldSpan, double newMin, double newSpan) {
                    char buf[128];
                    // With %g, a drag of a tenth along a 200-pixel scale is logged as "x0 finished
                    // 0 100 -> -10 100".
                    std::snprintf(buf, sizeof buf, "%s%d finished %g %g -> %g %g", kind, i, oldMin, oldSpan,
                                  newMin, newSpan);
                    events.push_back(buf);
                };
        }
    }
    void TearDown() override { TScheduler::SetDefault(nullptr); }

    // A point on the axis, halfway along its scale.
    static TPoint On(const TgPlotAxis& a) {
        const TRect& s = a.ScaleRect();
        // Across the axis the point lies 3 pixels inside the focus rectangle's top edge
        // (horizontal) or left edge (vertical), so a press there lands on this axis.
        return a.IsHorz() ? TPoint{(s.Left + s.Right) / 2, a.FocusRect().Top + 3}
                          : TPoint{a.FocusRect().Left + 3, (s.Top + s.Bottom) / 2};
    }
    static int Length(const TgPlotAxis& a) {
        const TRect& s = a.ScaleRect();
        // Gives 0 for an axis not laid out yet, as the no-scale test asserts.
        return a.IsHorz() ? s.Right - s.Left : s.Bottom - s.Top;
    }
    // Presses on the axis, moves by a fraction of its scale (right or up for a positive one) and releases.
    void Drag(const TgPlotAxis& a, double fraction, bool dblClick = false) {
        const TPoint p = On(a);
        // The move is rounded to whole pixels: a fraction of 0.1 on a 237-pixel scale gives
        // lround(23.7) = 24 pixels.
        const int d = int(std::lround(fraction * Length(a)));
        // Screen Y grows downwards, so a positive fraction on a vertical axis subtracts d to move
        // up.
        const TPoint q = a.IsHorz() ? TPoint{p.X + d, p.Y} : TPoint{p.X, p.Y - d};
        plot.gMouseDown(TMouseButton::mbLeft, kAxisInLeft, p.X, p.Y);
        // The second press of a double click comes first, then the double click.
        if (dblClick)
            plot.gDblClick();
        // With no move, the press and release are a plain click, which must leave the range alone.
        if (d != 0)
            plot.gMouseMove(kAxisInLeft, q.X, q.Y);
        plot.gMouseUp(TMouseButton::mbLeft, kAxisInNoKeys, q.X, q.Y);
    }
    // The fraction a drag of `fraction` really moves, in whole pixels.
    static double Moved(const TgPlotAxis& a, double fraction) {
        // Rounded as in Drag, so on a 237-pixel scale 0.1 becomes 24/237, about 0.1013; expected
        // ranges built from this value stay within the 1e-9 tolerance.
        return double(std::lround(fraction * Length(a))) / Length(a);
    }

    TVirtualClock clock;
    TgXYPlot plot{nullptr};
    std::vector<std::string> events;
};

} // namespace

TEST_F(AxisInput, DragWheelAndKeysScrollOrZoomAndReportTheFinishedChange) {
    using M = TgPlotAxisMode;
    // Drag presses, moves and releases; DblClickDrag adds a double click after the press; Wheel
    // and Key first mark the axis as selected.
    enum class Do { Drag, DblClickDrag, Wheel, Key };
    struct Case {
        const char* name;
        bool x, log, reverse;
        M mode;
        bool ctrl;
        Do what;
        double amount; // drag: fraction of the scale; wheel: delta; key: key code
        // The range the step leaves, from the fraction the drag really moved.
        std::function<std::pair<double, double>(double f)> range;
        std::vector<std::string> events; // "finished" stands for the full finished-event text
    };
    // A scroll keeps the span of 100 and moves Min by by*f*100. Dragging right by 0.1 with by = -1
    // gives Min -10, as the scale follows the pointer; a reversed scale uses by = 1 and gives 10.
    const auto scrolled = [](double by) { return [by](double f) { return std::pair{by * f * 100, 100.0}; }; };
    // A zoom about the middle, 50, divides the span by 10^(power*f). Power 0.25 with f = 0.1 gives
    // a span of about 94.4 and Min about 2.8, while f = -0.2 grows the span to about 112.2, a zoom
    // out.
    const auto zoomed = [](double power) {
        return [power](double f) {
            const double span = 100 / std::pow(10.0, power * f);
            return std::pair{50 - span / 2, span};
        };
    };
    // On the log scale from 1 to 1000, Min is multiplied and the span divided by k = 10^(power*f):
    // power 2 with f = 0.1 gives k about 1.585, Min about 1.585 and a span of about 630.3.
    const auto logZoomed = [](double power) {
        return [power](double f) {
            const double k = std::pow(10.0, power * f);
            return std::pair{1 * k, 999 / k};
        };
    };
    // A range that does not depend on how far the input moved.
    const auto fixed = [](double min, double span) { return [=](double) { return std::pair{min, span}; }; };
    // A drag logs the range while it moves, the click on release, then the finished change; keys
    // log no click.
    const std::vector<std::string> dragged = {"range", "click", "finished"};
    const std::vector<std::string> keyed = {"range", "finished"};
    // Wheel and key cases pass 1 as the fraction. A Ctrl notch divides the span by 10^0.025, from
    // 100 to about 94.4, and Right in zoom mode divides it by 10^0.01, to about 97.7. Three
    // notches down scroll the same 5 percent as one notch.
    const Case cases[] = {
        {"drag right: the scale follows", true, false, false, M::ipamScroll, false, Do::Drag, 0.1,
         scrolled(-1), dragged},
        {"drag up a Y axis", false, false, false, M::ipamScroll, false, Do::Drag, 0.1, scrolled(-1), dragged},
        {"drag a reversed scale", true, false, true, M::ipamScroll, false, Do::Drag, 0.1, scrolled(1),
         dragged},
        {"drag with Ctrl zooms", true, false, false, M::ipamScroll, true, Do::Drag, 0.1, zoomed(0.25),
         dragged},
        {"drag left in zoom mode zooms out", true, false, false, M::ipamZoom, false, Do::Drag, -0.2,
         zoomed(0.25), dragged},
        {"drag with Ctrl in zoom mode scrolls", false, false, false, M::ipamZoom, true, Do::Drag, 0.1,
         scrolled(-1), dragged},
        {"drag a log scale in zoom mode", true, true, false, M::ipamZoom, false, Do::Drag, 0.1, logZoomed(2),
         dragged},
        {"press and release",
         true,
         false,
         false,
         M::ipamScroll,
         false,
         Do::Drag,
         0,
         fixed(0, 100),
         {"click"}},
        {"a drag after a double click",
         true,
         false,
         false,
         M::ipamScroll,
         false,
         Do::DblClickDrag,
         0.1,
         fixed(0, 100),
         {"dblclick"}},
        {"wheel notch up scrolls 5 percent",
         true,
         false,
         false,
         M::ipamScroll,
         false,
         Do::Wheel,
         120,
         fixed(5, 100),
         {"range"}},
        {"three notches count as one",
         true,
         false,
         false,
         M::ipamScroll,
         false,
         Do::Wheel,
         -360,
         fixed(-5, 100),
         {"range"}},
        {"wheel with Ctrl zooms",
         true,
         false,
         false,
         M::ipamScroll,
         true,
         Do::Wheel,
         120,
         zoomed(0.025),
         {"range"}},
        {"log wheel zoom", true, true, false, M::ipamZoom, false, Do::Wheel, 120, logZoomed(0.05), {"range"}},
        {"Page Up scrolls a span", true, false, false, M::ipamScroll, false, Do::Key, 33, fixed(100, 100),
         keyed},
        {"Home scrolls back a span", false, false, false, M::ipamScroll, false, Do::Key, 36, fixed(-100, 100),
         keyed},
        {"Right zooms in zoom mode", true, false, false, M::ipamZoom, false, Do::Key, 39, zoomed(0.01),
         keyed},
        {"Ctrl does not switch the keys", true, false, false, M::ipamScroll, true, Do::Key, 38, fixed(1, 100),
         keyed},
        {"any other key", true, false, false, M::ipamScroll, false, Do::Key, 65, fixed(0, 100), {}},
    };
    // Every case starts axis 0 of its kind from a known state: no other selection and tracking on,
    // then the scale settings, range and resume values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgPlotAxis& a = c.x ? *plot.GetXAxis(0) : *plot.GetYAxis(0);
        plot.ClearAllUserSelections();
        a.SetTrackingEnabled(true);
        a.SetReverseScale(c.reverse);
        a.SetScaleType(c.log ? TgPlotScaleType::ipstLog10 : TgPlotScaleType::ipstLinear);
        a.SetMode(c.mode);
        // A log scale starts at 1 because its range must stay positive; both start ranges end on a
        // round value, 100 or 1000.
        const double min0 = c.log ? 1 : 0, span0 = c.log ? 999 : 100;
        a.SetMinSpan(min0, span0);
        // Saves the start range as the one that switching tracking on brings back, which the end
        // of each case checks.
        a.UpdateResumeValues();
        // Laid out again so On and Length see the rectangles of this case's settings.
        plot.ReCalcLayout();
        // Cleared so only this case's input is compared.
        events.clear();
        {
            // The guard ends before the checks, so Ctrl is held for the input alone.
            AxisInCtrlHeld ctrl(c.ctrl);
            switch (c.what) {
            case Do::Drag:
            case Do::DblClickDrag:
                Drag(a, c.amount, c.what == Do::DblClickDrag);
                break;
            case Do::Wheel:
                a.SetUserSelected(true);
                // The turn over the selected axis must report itself handled.
                EXPECT_TRUE(plot.gMouseWheel(int(c.amount), kAxisInNoKeys, On(a)));
                break;
            case Do::Key: {
                a.SetUserSelected(true);
                std::uint16_t key = std::uint16_t(c.amount);
                plot.gKeyDown(key, kAxisInNoKeys);
                break;
            }
            }
        }
        // Only drags move by the rounded fraction; wheel and key cases pass 1, which the fixed
        // ranges ignore.
        const auto [min, span] = c.range(c.what == Do::Drag ? Moved(a, c.amount) : 1);
        // The tolerance scales with the value plus one, so a Min near 0 still gets an absolute
        // 1e-9.
        EXPECT_NEAR(a.Min(), min, 1e-9 * (1 + std::abs(min)));
        EXPECT_NEAR(a.Span(), span, 1e-9 * span);
        std::vector<std::string> expected;
        const std::string name = c.x ? "x0 " : "y0 ";
        for (const std::string& e : c.events) {
            if (e != "finished") {
                expected.push_back(name + e);
                continue;
            }
            // The finished text expects the start range as the old one and the axis's current
            // range as the new one, which the two checks above have already pinned.
            char buf[128];
            std::snprintf(buf, sizeof buf, "%sfinished %g %g -> %g %g", name.c_str(), min0, span0, a.Min(),
                          a.Span());
            expected.push_back(buf);
        }
        EXPECT_EQ(events, expected);
        // Any drag or turn switches tracking off; switching it on again brings back the range of before.
        const bool untouched = (c.what == Do::Drag && c.amount == 0) || c.what == Do::DblClickDrag;
        EXPECT_EQ(a.TrackingEnabled(), untouched);
        a.SetTrackingEnabled(true);
        EXPECT_EQ(a.Min(), min0);
        EXPECT_EQ(a.Span(), span0);
    }
}

TEST_F(AxisInput, ATurnOfNoDeltaOrADragAlongNoScaleChangesNothing) {
    TgPlotAxis& x = *plot.GetXAxis(0);
    x.SetUserSelected(true);
    events.clear();
    // A turn of no delta still reports itself handled, yet leaves tracking on and logs nothing.
    EXPECT_TRUE(x.DoMouseWheel(0, kAxisInNoKeys, 0, 0));
    EXPECT_TRUE(x.TrackingEnabled());
    EXPECT_EQ(events, std::vector<std::string>{});

    // An axis not laid out yet has a scale of no length: a drag along it moves nothing.
    TgPlotAxis& fresh = *plot.GetXAxis(plot.AddXAxis());
    fresh.SetMinSpan(0, 100);
    ASSERT_EQ(Length(fresh), 0);
    events.clear();
    TgPlotMouseData d;
    // Default mouse data, sent to the axis directly rather than through the plot.
    fresh.DoMouseLeft(d);
    // Moves to 0 and then to 40 pixels along a scale of no length; the range and the log must both
    // stay as they were, with not even a click logged.
    for (int dx : {0, 40}) {
        d.X = dx;
        fresh.DoMouseMove(d);
    }
    fresh.DoMouseUp(d);
    EXPECT_EQ(fresh.Min(), 0);
    EXPECT_EQ(fresh.Span(), 100);
    EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(AxisInput, AMasterAxisDrivesTheOtherAxesOfItsKind) {
    plot.AddXAxis();
    TgPlotAxis& x0 = *plot.GetXAxis(0);
    TgPlotAxis& x1 = *plot.GetXAxis(1);
    TgPlotAxis& y0 = *plot.GetYAxis(0);
    for (TgPlotAxis* a : {&x0, &x1, &y0})
        a->SetMinSpan(0, 100);
    // Only x0 takes the master role; x1 is driven through it, and y0, of the other kind, is not.
    x0.SetMasterUIInput(true);
    plot.ReCalcLayout();
    // The press point must miss x1, so any change to x1 comes from the master and not from a press
    // of its own.
    ASSERT_FALSE(x1.HitTest(On(x0).X, On(x0).Y));
    events.clear();
    Drag(x0, 0.1);
    // The same pixels, each along its own scale.
    const double d = std::lround(0.1 * Length(x0));
    EXPECT_NEAR(x0.Min(), -100 * d / Length(x0), 1e-9);
    EXPECT_NEAR(x1.Min(), -100 * d / Length(x1), 1e-9);
    EXPECT_FALSE(x1.TrackingEnabled());
    EXPECT_TRUE(y0.TrackingEnabled());
    EXPECT_EQ(y0.Min(), 0);
    // The others first; only the axis under the mouse is clicked.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "x1 range");
    EXPECT_EQ(events[1], "x0 range");
    // Only the prefix is compared, as the new range depends on each axis's pixel length.
    EXPECT_EQ(events[2].rfind("x1 finished 0 100 -> ", 0), 0u) << events[2];
    EXPECT_EQ(events[3], "x0 click");
    EXPECT_EQ(events[4].rfind("x0 finished 0 100 -> ", 0), 0u) << events[4];

    // Keys too; the popup menu key opens the menu of the focused axis alone.
    x0.SetMinSpan(0, 100);
    x1.SetMinSpan(0, 100);
    events.clear();
    std::uint16_t pageUp = 33;
    plot.gKeyDown(pageUp, kAxisInNoKeys);
    EXPECT_EQ(x0.Min(), 100);
    EXPECT_EQ(x1.Min(), 100);
    EXPECT_EQ(events, (std::vector<std::string>{"x1 range", "x1 finished 0 100 -> 100 100", "x0 range",
                                                "x0 finished 0 100 -> 100 100"}));
    std::uint16_t menuKey = 0x5D;
    // The menu key fills the plot's popup menu for x0 alone; clicking its first item switches
    // tracking back on for x0 while x1 stays off.
    plot.gKeyDown(menuKey, kAxisInNoKeys);
    TMenuItem* items = plot.PlotPopupMenu()->Items();
    ASSERT_GT(items->Count(), 0);
    items->Items(0)->Click(); // "Tracking Enabled"
    EXPECT_TRUE(x0.TrackingEnabled());
    EXPECT_FALSE(x1.TrackingEnabled());
}

TEST_F(AxisInput, TheCursorShowsTheModeAndThePlotMayChangeIt) {
    using M = TgPlotAxisMode;
    const struct {
        bool x;
        M mode;
        TCursor cursor;
    } cases[] = {{true, M::ipamScroll, crHandPoint},
                 {false, M::ipamScroll, crHandPoint},
                 {true, M::ipamZoom, crSizeWE},
                 {false, M::ipamZoom, crSizeNS}};
    for (const auto& c : cases) {
        TgPlotAxis& a = c.x ? *plot.GetXAxis(0) : *plot.GetYAxis(0);
        a.SetMode(c.mode);
        // Scroll mode shows a hand on both kinds; zoom mode shows a left-right arrow on X and an
        // up-down arrow on Y.
        EXPECT_EQ(a.GetMouseCursor(On(a)), c.cursor) << c.x << int(c.mode);
    }
    // The plot's handler gets the axis index and may overwrite the cursor; here Y axis 0 always
    // gets a cross.
    plot.OnGetMouseCursorYAxis = [](TObject*, int index, TCursor& cursor) {
        EXPECT_EQ(index, 0);
        cursor = crCross;
    };
    // The empty point makes no difference here; the X axis, with no handler, keeps the zoom cursor
    // left by the last case.
    EXPECT_EQ(plot.GetYAxis(0)->GetMouseCursor({}), crCross);
    EXPECT_EQ(plot.GetXAxis(0)->GetMouseCursor({}), crSizeWE);
    // Hovering shows it.
    const TPoint p = On(*plot.GetYAxis(0));
    // Hovering over the Y axis gives the plot the axis cursor, the handler's cross.
    plot.gMouseMove(kAxisInNoKeys, p.X, p.Y);
    EXPECT_EQ(plot.Cursor(), crCross);
}

TEST_F(AxisInput, ThePopupMenuTogglesTrackingKeepsResumeValuesAndZoomsToFit) {
    // Menu captions pass through the plot's translations, so the third item reads "Fit".
    plot.AddTranslation("Zoom to Fit", "Fit");
    TgPlotAxis& x = *plot.GetXAxis(0);
    x.SetMinSpan(0, 100);
    TPopupMenu menu(nullptr);
    // Rebuilds the menu from the axis's current state each time and returns its captions; the
    // items read below reflect the latest build.
    const auto build = [&] {
        x.BuildPopupMenu(&menu);
        std::vector<std::string> captions;
        for (int i = 0; i < menu.Items()->Count(); ++i)
            captions.push_back(menu.Items()->Items(i)->Caption());
        return captions;
    };
    EXPECT_EQ(build(),
              (std::vector<std::string>{"Tracking Enabled", "Update Resume Values", "Fit", "Edit..."}));
    TMenuItem* items = menu.Items();
    EXPECT_TRUE(items->Items(0)->Checked());
    EXPECT_FALSE(items->Items(1)->Enabled()) << "nothing to save while tracking";

    // Switching tracking off saves the current range, 0 to 100, as the resume values.
    items->Items(0)->Click(); // off: the range is saved
    build();
    EXPECT_FALSE(items->Items(0)->Checked());
    EXPECT_FALSE(items->Items(1)->Enabled()) << "the range is the saved one";
    // A range that differs from the saved one enables saving; clicking saves 20 to 50 and disables
    // the item again.
    x.SetMinSpan(20, 50);
    build();
    ASSERT_TRUE(items->Items(1)->Enabled());
    items->Items(1)->Click();
    build();
    EXPECT_FALSE(items->Items(1)->Enabled());
    items->Items(0)->Click(); // on: the saved range comes back
    EXPECT_TRUE(x.TrackingEnabled());
    EXPECT_EQ(x.Min(), 20);
    EXPECT_EQ(x.Span(), 50);

    // Two points at X 3 and 7: fitting takes their extent, Min 3 and span 4.
    plot.GetXYChannel(0)->AddXY(3, 1);
    plot.GetXYChannel(0)->AddXY(7, 2);
    x.SetTrackingEnabled(false);
    build();
    items->Items(2)->Click();
    EXPECT_EQ(x.Min(), 3);
    EXPECT_EQ(x.Span(), 4);
}

TEST_F(AxisInput, AxesSelectedWithShiftOrCtrlStaySelectedTogether) {
    TgPlotAxis& x = *plot.GetXAxis(0);
    TgPlotAxis& y = *plot.GetYAxis(0);
    const auto press = [&](TgPlotAxis& a, TShiftState keys) {
        const TPoint p = On(a);
        // Include adds the left button to whichever keys the caller passes.
        plot.gMouseDown(TMouseButton::mbLeft, keys.Include(TShiftItem::ssLeft), p.X, p.Y);
        plot.gMouseUp(TMouseButton::mbLeft, kAxisInNoKeys, p.X, p.Y);
    };
    press(x, kAxisInNoKeys);
    ASSERT_TRUE(x.UserSelected());
    // A plain press selects only the pressed axis and clears the other.
    press(y, kAxisInNoKeys);
    EXPECT_TRUE(y.UserSelected());
    EXPECT_FALSE(x.UserSelected());
    // Shift adds the pressed axis to the selection, and so does Ctrl once y has been cleared.
    press(x, TShiftState{TShiftItem::ssShift});
    EXPECT_TRUE(x.UserSelected() && y.UserSelected());
    y.SetUserSelected(false);
    press(y, TShiftState{TShiftItem::ssCtrl});
    EXPECT_TRUE(x.UserSelected() && y.UserSelected());
}

} // namespace kvtest
