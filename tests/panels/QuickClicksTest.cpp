// Quick clicks on every clickable kind of the windows, through the window system's path: clicks 0.25 s
// apart fall within the double-click interval, so Qt hands the second press over as a double-click
// event; each click must still step, toggle or click once, and a control that takes double clicks
// still gets every press, then, for the left button, its double click once.

#include "panels/PkBmpButton.h"
#include "panels/PkButton.h"
#include "panels/PkComboBox.h"
#include "panels/PkShapeButton.h"
#include "panels/led/LdDemoButton.h"
#include "panels/led/LdPowerButton.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdBars.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "platform/gui/StdPanels.h"

#include "tests/support/QuickClicks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kv;

namespace {

// A control on a shown form, where to click it, and how many times it has acted so far.
struct Made {
    TControl* control;
    QPoint at;
    std::function<int()> acted;
    std::function<int()> doubles; // set for a control that takes double clicks
};

template <class T> T* Place(TForm& form, int width, int height) {
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, width, height);
    return c;
}

// Counts the clicks that changed `state` from what the last click saw: a click that fires but does not
// toggle counts for nothing.
template <class T, class S> std::function<int()> CountToggles(T* c, S state) {
    auto n = std::make_shared<int>(0);
    c->OnClick = [n, c, state, last = state(c)](TObject*) mutable {
        if (state(c) != last)
            ++*n;
        last = state(c);
    };
    return [n] { return *n; };
}

template <class T> std::function<int()> CountClicks(T* c) {
    auto n = std::make_shared<int>(0);
    c->OnClick = [n](TObject*) { ++*n; };
    return [n] { return *n; };
}

std::function<int()> CountDoubleClicks(TControl* c) {
    auto n = std::make_shared<int>(0);
    c->OnDblClick = [n](TObject*) { ++*n; };
    return [n] { return *n; };
}

// Counts the presses, and the double clicks in `doubles`.
template <class T> Made CountPresses(T* c, QPoint at) {
    auto presses = std::make_shared<int>(0);
    c->OnMouseDown = [presses](TObject*, TMouseButton, TShiftState, int, int) { ++*presses; };
    return Made{c, at, [presses] { return *presses; }, CountDoubleClicks(c)};
}

struct Kind {
    const char* name;
    std::function<Made(TForm&)> make;
};

const Kind kKinds[] = {
    {"up-down arrow",
     [](TForm& f) {
         auto* c = Place<TUpDown>(f, 17, 22);
         c->SetMax(15);
         return Made{c, {8, 4}, [c] { return c->Position(); }, {}};
     }},
    {"push button",
     [](TForm& f) {
         auto* c = Place<TButton>(f, 75, 25);
         return Made{c, {30, 12}, CountClicks(c), {}};
     }},
    {"check box",
     [](TForm& f) {
         auto* c = Place<TCheckBox>(f, 97, 17);
         return Made{c, {6, 8}, CountToggles(c, [](TCheckBox* b) { return b->Checked(); }), {}};
     }},
    {"band-table button",
     [](TForm& f) {
         auto* c = Place<TPkButton>(f, 40, 18);
         c->SetThemeAware(false);
         return Made{c, {20, 9}, CountClicks(c), CountDoubleClicks(c)};
     }},
    {"bitmap button",
     [](TForm& f) {
         auto* c = Place<TPkBmpButton>(f, 60, 24);
         c->SetButtonSize(TBtnSize::bszNeither);
         return Made{c, {30, 12}, CountClicks(c), {}};
     }},
    {"bitmap toggle",
     [](TForm& f) {
         auto* c = Place<TPkBmpButton>(f, 60, 24);
         c->SetButtonSize(TBtnSize::bszNeither);
         c->SetGroupIndex(1);
         c->SetAllowAllUp(true);
         return Made{c, {30, 12}, CountToggles(c, [](TPkBmpButton* b) { return b->Down(); }), {}};
     }},
    {"shape button",
     [](TForm& f) {
         auto* c = Place<TPkShapeButton>(f, 40, 40);
         return Made{c, {20, 20}, CountClicks(c), {}};
     }},
    {"LED button",
     [](TForm& f) {
         auto* c = Place<TLdPowerButton>(f, 47, 16);
         return Made{c, {20, 8}, CountToggles(c, [](TLdPowerButton* b) { return b->Active(); }), {}};
     }},
    {"hover button",
     [](TForm& f) {
         auto* c = Place<TLdDemoButton>(f, 65, 17);
         return Made{c, {30, 8}, CountClicks(c), {}};
     }},
    // Pressed to grab and drag, as the delay line and the curve graphs are.
    {"label press",
     [](TForm& f) {
         auto* c = Place<TLabel>(f, 80, 17);
         c->SetAutoSize(false);
         return CountPresses(c, {40, 8});
     }},
    {"panel press",
     [](TForm& f) {
         return CountPresses(Place<TPanel>(f, 80, 40), {40, 20});
     }},
    // Qt's own widgets: an edit's double click selects a word, an empty list's is a press of its own.
    {"edit press",
     [](TForm& f) {
         return CountPresses(Place<TEdit>(f, 80, 21), {40, 10});
     }},
    {"list press",
     [](TForm& f) {
         return CountPresses(Place<TListBox>(f, 80, 60), {40, 30});
     }},
};

TEST(QuickClicksTest, EveryClickWithinTheDoubleClickIntervalCountsOnce) {
    for (const Kind& kind : kKinds)
        for (int clicks : {2, 3}) {
            SCOPED_TRACE(std::string(kind.name) + ", clicks " + std::to_string(clicks));
            TForm form(nullptr);
            form.SetBounds(0, 0, 200, 120);
            Made m = kind.make(form);
            form.Show();
            Application->ProcessMessages();
            // Qt made the second press a double click: the path under test was taken.
            EXPECT_EQ(kvtest::QuickClicks(m.control->Widget(), m.at, clicks), 1);
            EXPECT_EQ(m.acted(), clicks);
            if (m.doubles) {
                EXPECT_EQ(m.doubles(), 1);
            }
        }
}

// A control that takes double clicks gets every press once, the second with the double flag, and its
// double-click handler once, and only for the left button, as the old framework raised it only from the
// left button's double click; each left click clicks once, a right or middle one not at all. The bitmap
// toggle is down at the second press: the left button's first click puts it down, and a right or middle
// press neither toggles nor clicks it, so those start down.
TEST(QuickClicksTest, OnlyTheLeftButtonRunsTheDoubleClickHandler) {
    using Press = std::pair<TMouseButton, bool>; // the button, and whether it has the double flag
    struct Pressed {
        TControl* control;
        QPoint at;
        std::function<bool()> down;
    };
    const struct {
        const char* name;
        std::function<Pressed(TForm&, bool startDown)> make;
        std::vector<bool> leftClicks; // Down() as each click of the left button saw it
    } kDoubleClickKinds[] = {
        {"bitmap toggle",
         [](TForm& f, bool startDown) {
             auto* b = Place<TPkBmpButton>(f, 60, 24);
             b->SetButtonSize(TBtnSize::bszNeither);
             b->SetGroupIndex(1);
             b->SetAllowAllUp(true);
             b->SetDown(startDown);
             return Pressed{b, {30, 12}, [b] { return b->Down(); }};
         },
         {true, false}},
        {"band-table button",
         [](TForm& f, bool) {
             auto* b = Place<TPkButton>(f, 40, 18);
             b->SetThemeAware(false);
             return Pressed{b, {20, 9}, [b] { return b->Down(); }};
         },
         {false, false}},
    };
    const struct {
        const char* name;
        Qt::MouseButton button;
        TMouseButton pressed;
    } kButtons[] = {
        {"left", Qt::LeftButton, TMouseButton::mbLeft},
        {"right", Qt::RightButton, TMouseButton::mbRight},
        {"middle", Qt::MiddleButton, TMouseButton::mbMiddle},
    };
    for (const auto& kind : kDoubleClickKinds)
        for (const auto& c : kButtons) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            const bool left = c.button == Qt::LeftButton;
            TForm form(nullptr);
            form.SetBounds(0, 0, 200, 120);
            const Pressed b = kind.make(form, !left);
            const bool startDown = b.down();
            int doubles = 0;
            std::vector<Press> presses;
            std::vector<bool> clicks;
            b.control->OnDblClick = [&](TObject*) { ++doubles; };
            b.control->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int, int) {
                presses.emplace_back(button, shift.Contains(TShiftItem::ssDouble));
            };
            b.control->OnClick = [&](TObject*) { clicks.push_back(b.down()); };
            form.Show();
            // Qt made the second press a double-click event for this button too.
            ASSERT_EQ(kvtest::QuickClicks(b.control->Widget(), b.at, 2, 250, std::nullopt, c.button), 1);
            EXPECT_EQ(presses, (std::vector<Press>{{c.pressed, false}, {c.pressed, true}}));
            EXPECT_EQ(doubles, left ? 1 : 0);
            EXPECT_EQ(clicks, left ? kind.leftClicks : std::vector<bool>{});
            EXPECT_EQ(b.down(), clicks.empty() ? startDown : clicks.back());
        }
}

} // namespace
