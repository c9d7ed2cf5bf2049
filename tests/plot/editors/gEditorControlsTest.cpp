/*
 * Tests for the check box and radio group controls. Each test drives a control through its
 * g-prefixed mouse, key and focus handlers or through code setters, and checks the resulting
 * state. EctRecorded subclasses a control so that its change events append to one log string,
 * which tests compare whole, and so that it counts its repaints. EctRender paints a control into a
 * bitmap so tests can read single pixels, and EctSave writes an enlarged copy for people to
 * inspect. The radio group tests render before they hit-test, so the layout values that
 * EctItemCentre and GetItemIndexAtPoint read come from a paint.
 */
#include "plot/editors/gEditorControls.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "tests/support/QuickClicks.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kv;

namespace {

// Key codes are held in named variables because gKeyDown and gKeyUp take the key by reference. The
// radio group test reads a key set to 0 as consumed.
constexpr std::uint16_t kEctSpace = 32, kEctLeft = 37, kEctUp = 38, kEctRight = 39, kEctDown = 40;

// Records the events and repaints of a control.
template <class Base> class EctRecorded : public Base {
public:
    // The control is built with a null owner. Each handler appends a fixed token, so one user
    // toggle logs "protected(prop);change;user;" in the order the control raises them, while a
    // change made by code leaves out "user;".
    EctRecorded() : Base(nullptr) {
        this->OnChangeProtected = [this](TObject*, const std::string& prop) {
            log += "protected(" + prop + ");";
        };
        this->OnChange = [this](TObject*) { log += "change;"; };
        this->OnChangeUser = [this](TObject*) { log += "user;"; };
    }
    // Counts the repaint and then forwards it, so painting still happens. The refused-edit test
    // compares this count before and after a refused change.
    void DoInvalidateNow() override {
        ++repaints;
        Base::DoInvalidateNow();
    }
    // Every recorded event in firing order. Tests clear it after setup so that only the step under
    // test is compared.
    std::string log;
    int repaints = 0;
};
using EctCheckBox = EctRecorded<TgCheckBox>;
using EctRadioGroup = EctRecorded<TgRadioGroup>;

// The control rendered over the button face (it paints itself transparent).
QImage EctRender(TgVCLComponent& c) {
    // The bitmap is filled with clBtnFace first because the control paints transparently. Pixels
    // it leaves untouched therefore read as the button face.
    TBitmap target(c.Width(), c.Height());
    target.Canvas()->Brush()->SetColor(clBtnFace);
    target.Canvas()->FillRect(TRect{0, 0, c.Width(), c.Height()});
    c.gPaintToDC(0, 0, *target.Canvas(), true);
    // Converted to RGB32 so that pixel() returns plain opaque RGB values for EctAt to turn into
    // TColor.
    return target.Image().convertToFormat(QImage::Format_RGB32);
}

// Written four times enlarged, to look at.
void EctSave(const QImage& image, const char* name) {
    // Scaling by four with FastTransformation turns each pixel into a sharp 4x4 block with no
    // blending. The file goes where kvtest::OutputFile points.
    image.scaled(image.width() * 4, image.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QString::fromStdString(kvtest::OutputFile(name)));
}

// Rendered pixels are plain RGB, so tests compare them with ColorToRGB(clBtnFace) rather than with
// clBtnFace itself.
TColor EctAt(const QImage& image, int x, int y) {
    return FromQRgb(image.pixel(x, y));
}

// ---------------------------------------------------------------------------------------------------
// Check box

TEST(gEditorCheckBox, StartsAsACaptionedBoxWithItsDefaults) {
    TgCheckBox box(nullptr);
    EXPECT_EQ(box.Caption(), "Caption");
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(box.Alignment(), TLeftRight::taRightJustify);
    EXPECT_TRUE(box.AutoSize());
    EXPECT_TRUE(box.TabStop());
    EXPECT_EQ(box.BackGroundColor(), clBtnFace);
    // A new box starts at 97 x 17 even though AutoSize is on, because only a later caption change
    // sizes it.
    EXPECT_EQ(box.Width(), 97);
    EXPECT_EQ(box.Height(), 17);
}

// Each case runs on a fresh box. A case either toggles once, logging the full user triple, or does
// nothing and logs nothing. In every case no mouse or key press may be left pending afterwards.
TEST(gEditorCheckBox, UserInputTogglesOnlyWhereItShould) {
    struct Case {
        const char* what;
        std::function<void(TgCheckBox&)> input;
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"left click inside",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
             b.gMouseUp(TMouseButton::mbLeft, {}, 5, 5);
         },
         true},
        {"pressed inside, released outside",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
             // Pressing inside and releasing outside the box cancels the click.
             b.gMouseUp(TMouseButton::mbLeft, {}, b.Width() + 3, 5);
         },
         false},
        {"released just past the right edge",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
             // An x equal to Width() already counts as outside: the box covers x from 0 to Width()
             // - 1, so for the default 97 the last inside column is 96.
             b.gMouseUp(TMouseButton::mbLeft, {}, b.Width(), 5);
         },
         false},
        {"released above",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
             // y = -1 is one pixel above the top edge, so the release is outside.
             b.gMouseUp(TMouseButton::mbLeft, {}, 5, -1);
         },
         false},
        {"right click",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbRight, {}, 5, 5);
             b.gMouseUp(TMouseButton::mbRight, {}, 5, 5);
         },
         false},
        {"release without a press", [](TgCheckBox& b) { b.gMouseUp(TMouseButton::mbLeft, {}, 5, 5); }, false},
        {"space pressed and released",
         [](TgCheckBox& b) {
             // k is set again before gKeyUp because gKeyDown may have changed it through the
             // reference.
             std::uint16_t k = kEctSpace;
             b.gKeyDown(k, {});
             k = kEctSpace;
             b.gKeyUp(k, {});
         },
         true},
        {"space released without a press",
         [](TgCheckBox& b) {
             std::uint16_t k = kEctSpace;
             b.gKeyUp(k, {});
         },
         false},
        {"space pressed, another key released, then space",
         [](TgCheckBox& b) {
             std::uint16_t k = kEctSpace;
             b.gKeyDown(k, {});
             // A different key is released between the space press and the space release, and the
             // expected result is no toggle at all.
             k = 65;
             b.gKeyUp(k, {});
             k = kEctSpace;
             b.gKeyUp(k, {});
         },
         false},
        {"focus lost while pressed",
         [](TgCheckBox& b) {
             b.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
             // Losing focus while the button is held drops the press, so the release that follows
             // does not toggle.
             b.gLostFocus();
             b.gMouseUp(TMouseButton::mbLeft, {}, 5, 5);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EctCheckBox box;
        c.input(box);
        EXPECT_EQ(box.Checked(), c.toggles);
        // Only a toggle may log anything, and a toggle must log the full user triple.
        EXPECT_EQ(box.log, c.toggles ? "protected(Checked);change;user;" : "");
        EXPECT_FALSE(box.MousePressed());
        EXPECT_FALSE(box.KeyPressed());
    }
}

// Clicks 0.25 s apart, the second of which Qt hands over as a double click: each left click toggles
// once, and the left button's double click runs the double-click handler once; a right or middle one
// toggles nothing and runs none. Every press arrives, the double click's with the double flag.
TEST(gEditorCheckBox, QuickClicksToggleOnceEachAndOnlyTheLeftButtonRunsTheDoubleClickHandler) {
    using Press = std::pair<TMouseButton, bool>; // the button, and whether it has the double flag
    // Each case pairs the Qt button that QuickClicks sends with the TMouseButton that OnMouseDown
    // is expected to receive, plus the number of clicks.
    const struct {
        const char* name;
        Qt::MouseButton button;
        TMouseButton pressed;
        int clicks;
    } kCases[] = {
        {"left", Qt::LeftButton, TMouseButton::mbLeft, 2},
        {"left", Qt::LeftButton, TMouseButton::mbLeft, 3},
        {"right", Qt::RightButton, TMouseButton::mbRight, 2},
        {"middle", Qt::MiddleButton, TMouseButton::mbMiddle, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + ", clicks " + std::to_string(c.clicks));
        const bool left = c.button == Qt::LeftButton;
        // A real form is shown so that the clicks pass through Qt event delivery, which is what
        // turns the second quick press into a double click.
        TForm form(nullptr);
        form.SetBounds(0, 0, 200, 100);
        auto box = std::make_unique<EctCheckBox>();
        box->SetParent(&form);
        int doubles = 0;
        std::vector<Press> presses;
        box->OnDblClick = [&](TObject*) { ++doubles; };
        box->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int, int) {
            presses.emplace_back(button, shift.Contains(TShiftItem::ssDouble));
        };
        form.Show();
        EXPECT_EQ(kvtest::QuickClicks(box->Widget(), {5, 8}, c.clicks, 250, std::nullopt, c.button), 1);
        // Qt takes a third quick press as a new first one.
        std::vector<Press> expected = {{c.pressed, false}, {c.pressed, true}, {c.pressed, false}};
        // The list is cut to the click count: two clicks expect {plain, double} and three expect
        // {plain, double, plain}.
        expected.resize(static_cast<size_t>(c.clicks));
        EXPECT_EQ(presses, expected);
        EXPECT_EQ(doubles, left ? 1 : 0);
        std::string toggles;
        // Every left click toggles, double or not. Three clicks give three triples and leave the
        // box checked because 3 is odd; two clicks leave it unchecked.
        for (int i = 0; left && i < c.clicks; ++i)
            toggles += "protected(Checked);change;user;";
        EXPECT_EQ(box->log, toggles);
        EXPECT_EQ(box->Checked(), left && c.clicks % 2 == 1);
    }
}

// SetChecked raises the protected and change events but never the user one. Setting the value it
// already holds raises nothing.
TEST(gEditorCheckBox, ChangesByCodeRaiseNoUserEvent) {
    EctCheckBox box;
    box.SetChecked(true);
    EXPECT_EQ(box.log, "protected(Checked);change;");
    box.log.clear();
    box.SetChecked(true); // unchanged: nothing
    EXPECT_EQ(box.log, "");
    // A user toggle after a code change still counts as the user's, and only that one.
    box.gMouseDown(TMouseButton::mbLeft, {}, 2, 2);
    box.gMouseUp(TMouseButton::mbLeft, {}, 2, 2);
    box.SetChecked(true);
    // The mouse toggle unchecks the box and logs as the user's. The following SetChecked(true)
    // really changes the value, so it logs again, this time without "user;".
    EXPECT_EQ(box.log, "protected(Checked);change;user;protected(Checked);change;");
}

// OnRequestEdit is asked with the property name before any change, and setting canEdit to false
// vetoes the change. The veto is checked both for a space-key toggle and for SetChecked.
TEST(gEditorCheckBox, ARefusedEditChangesNothingRepaintsNothingAndTellsNoOne) {
    for (const bool byUser : {false, true}) {
        SCOPED_TRACE(byUser ? "by the user" : "by code");
        EctCheckBox box;
        std::string asked;
        box.OnRequestEdit = [&](TObject*, const std::string& prop, bool& canEdit) {
            asked += prop + ";";
            canEdit = false;
        };
        if (byUser) {
            std::uint16_t k = kEctSpace;
            box.gKeyDown(k, {});
            k = kEctSpace;
            box.gKeyUp(k, {});
        }
        // The repaint count is compared only on the code path. On the user path the key press
        // itself may repaint before this point.
        const int repaintsBefore = box.repaints;
        if (!byUser)
            box.SetChecked(true);
        EXPECT_EQ(asked, "Checked;");
        EXPECT_FALSE(box.Checked());
        EXPECT_EQ(box.log, "");
        if (!byUser) {
            EXPECT_EQ(box.repaints, repaintsBefore);
        }
    }
}

TEST(gEditorCheckBox, NoEventsWhileLoading) {
    EctCheckBox box;
    // Between BeginLoading and Loaded a set value is stored but raises no events.
    box.BeginLoading();
    box.SetChecked(true);
    box.Loaded();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.log, "");
}

TEST(gEditorCheckBox, AutoSizeFitsTheCaptionAndKeepsTheEdgeOnTheBoxSide) {
    TgCheckBox box(nullptr);
    box.SetBounds(100, 50, 200, 40);
    // Setting the bounds does not size; the next caption change does.
    box.SetCaption("Show grid");
    TBitmap scratch(1, 1);
    scratch.Canvas()->SetFont(box.Font());
    // The expected size is measured with a 1 x 1 scratch bitmap that uses the box's font: text
    // width plus 20, and text height plus 4.
    const int w = scratch.Canvas()->TextWidth("Show grid") + 20;
    const int h = scratch.Canvas()->TextHeight("Show grid") + 4;
    // Left stays at 100 because the box is on the left side, so the control grows to the right.
    EXPECT_EQ(box.Left(), 100);
    EXPECT_EQ(box.Width(), w);
    EXPECT_EQ(box.Height(), h);

    // Box on the right: the right edge stays where it was.
    const int right = box.Left() + box.Width();
    // taLeftJustify puts the box on the right. Autosizing then keeps the right edge fixed and
    // moves Left instead: if the width grows by 30, Left drops by 30.
    box.SetAlignment(TLeftRight::taLeftJustify);
    box.SetCaption("Show the grid lines");
    EXPECT_EQ(box.Left() + box.Width(), right);
    EXPECT_EQ(box.Width(), scratch.Canvas()->TextWidth("Show the grid lines") + 20);

    box.SetAutoSize(false);
    box.SetCaption("X");
    // With AutoSize off, the caption change to "X" leaves the width it already had.
    EXPECT_EQ(box.Width(), scratch.Canvas()->TextWidth("Show the grid lines") + 20);
}

TEST(gEditorCheckBox, PaintsBoxTickAndPressedState) {
    EctCheckBox box;
    box.SetCaption("Visible");
    // c is the vertical centre; with a 17-pixel-high box it is 8.
    const int c = box.Height() / 2;
    // Unchecked: a white box with a sunken frame at the left.
    QImage img = EctRender(box);
    EctSave(img, "wrappers-checkbox-unchecked.png");
    // x = 6 lies inside the box, and (0, c - 7) lies on its frame at the box's upper-left corner.
    EXPECT_EQ(EctAt(img, 6, c), clWhite);
    EXPECT_NE(EctAt(img, 0, c - 7), clWhite); // the frame

    box.SetChecked(true);
    img = EctRender(box);
    EctSave(img, "wrappers-checkbox-checked.png");
    // The tick goes through (L+3, c), (L+5, c+2) and (L+10, c-3), three pixels thick upwards.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, c}, {5, c + 2}, {5, c}, {9, c - 2}})
        EXPECT_EQ(EctAt(img, x, y), clBlack) << x << "," << y;
    // Three pixels below the tick's top end is still the white inside of the box.
    EXPECT_EQ(EctAt(img, 9, c + 3), clWhite);

    // Pressed: the box takes the background colour.
    box.gMouseDown(TMouseButton::mbLeft, {}, 3, 3);
    img = EctRender(box);
    EXPECT_EQ(EctAt(img, 10, c + 3), ColorToRGB(clBtnFace));

    // Box on the right.
    TgCheckBox right(nullptr);
    right.SetAutoSize(false);
    // AutoSize is turned off first so that SetBounds keeps 120 x 17. The box then sits at the
    // right, so x = 113 is inside it and x = 6 is background.
    right.SetBounds(0, 0, 120, 17);
    right.SetAlignment(TLeftRight::taLeftJustify);
    img = EctRender(right);
    EctSave(img, "wrappers-checkbox-right.png");
    EXPECT_EQ(EctAt(img, 120 - 7, 8), clWhite);
    EXPECT_EQ(EctAt(img, 6, 8), ColorToRGB(clBtnFace));
}

TEST(gEditorCheckBox, FocusFramesTheCaption) {
    TgCheckBox box(nullptr);
    box.SetCaption("Focus");
    const QImage plain = EctRender(box);
    box.gGotFocus();
    EXPECT_TRUE(box.HasFocus());
    const QImage focused = EctRender(box);
    EctSave(focused, "wrappers-checkbox-focused.png");
    EXPECT_NE(plain, focused);
    box.gLostFocus();
    // After focus is lost the render matches the unfocused one pixel for pixel, so focus leaves no
    // trace.
    EXPECT_EQ(EctRender(box), plain);
}

// ---------------------------------------------------------------------------------------------------
// Radio group

EctRadioGroup* EctThreeItems(EctRadioGroup& g, int index) {
    // Sets up a 120 x 90 group with three items given as newline-separated text, selects index,
    // and clears the log so that events from setup don't count.
    g.SetBounds(0, 0, 120, 90);
    g.Items()->SetText("Solid\nDashed\nDotted");
    g.SetItemIndex(index);
    g.log.clear();
    return &g;
}

TEST(gEditorRadioGroup, StartsEmptyWithOneColumn) {
    TgRadioGroup g(nullptr);
    EXPECT_EQ(g.Caption(), "Radio Group");
    EXPECT_EQ(g.ItemIndex(), -1);
    EXPECT_EQ(g.Columns(), 1);
    EXPECT_EQ(g.Items()->Count(), 0);
    EXPECT_TRUE(g.TabStop());
    EXPECT_EQ(g.Width(), 97);
    EXPECT_EQ(g.Height(), 17);
}

TEST(gEditorRadioGroup, ArrowKeysMoveTheSelectionRound) {
    struct Case {
        int from;
        std::uint16_t key;
        int to;
        bool consumed;
    };
    // The selection wraps around: Right or Down on the last item goes to 0, and Left or Up on 0
    // goes to 2. With no selection, Left and Up keep -1 but still consume the key, while Right
    // selects 0. Any other key is left unconsumed.
    const std::vector<Case> cases = {
        {2, kEctRight, 0, true},  {2, kEctDown, 0, true}, {0, kEctRight, 1, true},  {1, kEctLeft, 0, true},
        {0, kEctLeft, 2, true},   {0, kEctUp, 2, true},   {-1, kEctLeft, -1, true}, {-1, kEctUp, -1, true},
        {-1, kEctRight, 0, true}, {1, 65, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        EctRadioGroup g;
        EctThreeItems(g, c.from);
        std::uint16_t key = c.key;
        g.gKeyDown(key, {});
        EXPECT_EQ(g.ItemIndex(), c.to);
        EXPECT_EQ(key == 0, c.consumed);
        // An event is logged only when the index really moved.
        EXPECT_EQ(g.log, c.to != c.from ? "protected(ItemIndex);change;user;" : "");
    }
}

TEST(gEditorRadioGroup, WantsTheArrowKeysOnly) {
    TgRadioGroup g(nullptr);
    for (std::uint16_t key : {kEctLeft, kEctUp, kEctRight, kEctDown, std::uint16_t{9}, std::uint16_t{13}}) {
        std::int32_t result = 0;
        // result comes back nonzero only for the four arrow codes, 37 to 40. The other two codes
        // are refused.
        g.gWantSpecialKey(key, result);
        EXPECT_EQ(result != 0, key >= kEctLeft && key <= kEctDown) << key;
    }
}

TEST(gEditorRadioGroup, ItemIndexAndColumnsStayInRange) {
    EctRadioGroup g;
    EctThreeItems(g, -1);
    // Out-of-range indices are clamped: 10 becomes 2, the last item, and logs once; -7 becomes -1.
    // A column count below 1 becomes 1.
    g.SetItemIndex(10);
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_EQ(g.log, "protected(ItemIndex);change;");
    g.SetItemIndex(-7);
    EXPECT_EQ(g.ItemIndex(), -1);
    g.SetColumns(0);
    g.SetColumns(-2);
    EXPECT_EQ(g.Columns(), 1);
    g.SetColumns(2);
    EXPECT_EQ(g.Columns(), 2);

    // Fewer items pull the selection back without a change event.
    g.SetItemIndex(2);
    g.log.clear();
    // Removing items pulls the selection back into range, from 2 to 1 and then to -1 when the list
    // is empty, without raising any event.
    g.Items()->Delete(2);
    EXPECT_EQ(g.ItemIndex(), 1);
    g.Items()->Clear();
    EXPECT_EQ(g.ItemIndex(), -1);
    EXPECT_EQ(g.log, "");
}

// The centre of item i as the paint lays it out.
TPoint EctItemCentre(const TgRadioGroup& g, int i) {
    // Items fill each column top to bottom. For example, with 5 items and MaxRows 3, item 4 is at
    // row 1, column 1. The fractional spacings are rounded and then offset by the start values.
    const int row = i % g.MaxRows(), col = i / g.MaxRows();
    return {static_cast<int>(std::lround(col * g.ItemsColSpacing())) + g.ItemsColStart(),
            static_cast<int>(std::lround(row * g.ItemsRowSpacing())) + g.ItemsRowStart()};
}

TEST(gEditorRadioGroup, ItemsUnderThePointFollowTheLayout) {
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(testing::Message() << columns << " columns");
        TgRadioGroup g(nullptr);
        g.SetBounds(0, 0, 200, 90);
        g.Items()->SetText("A\nB\nC\nD\nE");
        g.SetColumns(columns);
        (void)g.RenderImage();
        // MaxRows is the item count divided by the columns, rounded up: 5 / 1 = 5 and 5 / 2 = 3.
        EXPECT_EQ(g.MaxRows(), columns == 1 ? 5 : 3);
        for (int i = 0; i < 5; ++i) {
            const TPoint p = EctItemCentre(g, i);
            EXPECT_EQ(g.GetItemIndexAtPoint(p.X, p.Y), i) << i;
            // A point 20 pixels right of an item's centre and 2 below still hits the same item.
            EXPECT_EQ(g.GetItemIndexAtPoint(p.X + 20, p.Y + 2), i) << i;
        }
    }
}

TEST(gEditorRadioGroup, AControlSmallerThanItsItemsHasNoItemAnywhere) {
    // Shorter than its rows: the row spacing is 0; narrower than its columns: the column spacing is 0.
    struct Case {
        int width, height, columns;
    };
    for (const Case& c :
         {Case{97, 17, 1}, Case{97, 5, 1}, Case{97, 0, 1}, Case{20, 90, 8}, Case{14, 90, 2}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.columns << " columns");
        EctRadioGroup g;
        g.SetBounds(0, 0, c.width, c.height);
        g.Items()->SetText("A\nB\nC\nD\nE\nF\nG\nH");
        g.SetColumns(c.columns);
        (void)g.RenderImage();
        EXPECT_EQ(g.GetItemIndexAtPoint(5, 5), -1);
        g.gMouseDown(TMouseButton::mbLeft, {}, 5, 5);
        g.gMouseMove({}, 6, 6);
        g.gMouseUp(TMouseButton::mbLeft, {}, 6, 6);
        EXPECT_EQ(g.ItemIndex(), -1);
        EXPECT_EQ(g.log, "");
    }
}

TEST(gEditorRadioGroup, ClickSelectsTheItemPressedAndReleased) {
    EctRadioGroup g;
    EctThreeItems(g, 0);
    (void)g.RenderImage();
    const TPoint p0 = EctItemCentre(g, 0), p1 = EctItemCentre(g, 1), p2 = EctItemCentre(g, 2);

    // Pressed on one item, released on another without a move between: nothing.
    g.gMouseDown(TMouseButton::mbLeft, {}, p1.X, p1.Y);
    EXPECT_EQ(g.MouseDownIndex(), 1);
    g.gMouseUp(TMouseButton::mbLeft, {}, p2.X, p2.Y);
    EXPECT_EQ(g.ItemIndex(), 0);
    EXPECT_EQ(g.log, "");

    // Dragged onto another item and released there: that item.
    g.gMouseDown(TMouseButton::mbLeft, {}, p0.X, p0.Y);
    g.gMouseMove({}, p2.X, p2.Y);
    EXPECT_EQ(g.MouseDownIndex(), 2);
    g.gMouseUp(TMouseButton::mbLeft, {}, p2.X, p2.Y);
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_EQ(g.log, "protected(ItemIndex);change;user;");

    // Below the last item there is none.
    g.log.clear();
    // Three row spacings below item 2 lies below the last item, so this point holds no item.
    g.gMouseDown(TMouseButton::mbLeft, {}, p2.X, p2.Y + 3 * static_cast<int>(g.ItemsRowSpacing()));
    g.gMouseUp(TMouseButton::mbLeft, {}, p2.X, p2.Y + 3 * static_cast<int>(g.ItemsRowSpacing()));
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_EQ(g.log, "");

    // A right click selects nothing.
    g.gMouseDown(TMouseButton::mbRight, {}, p1.X, p1.Y);
    g.gMouseUp(TMouseButton::mbRight, {}, p1.X, p1.Y);
    EXPECT_EQ(g.ItemIndex(), 2);
    // Set by code: no user event.
    g.SetItemIndex(1);
    EXPECT_EQ(g.log, "protected(ItemIndex);change;");
}

TEST(gEditorRadioGroup, PaintsTheSelectedDotAndThePressedCircle) {
    EctRadioGroup g;
    EctThreeItems(g, 1);
    g.SetCaption("Line style");
    QImage img = EctRender(g);
    EctSave(img, "wrappers-radiogroup.png");
    const TPoint p0 = EctItemCentre(g, 0), p1 = EctItemCentre(g, 1);
    // The selected item shows a black dot covering its centre and 2 pixels diagonally from it. An
    // unselected item is white inside its circle.
    EXPECT_EQ(EctAt(img, p1.X, p1.Y), clBlack);
    EXPECT_EQ(EctAt(img, p1.X - 2, p1.Y - 2), clBlack);
    EXPECT_EQ(EctAt(img, p0.X, p0.Y), clWhite);
    EXPECT_EQ(EctAt(img, p0.X + 3, p0.Y), clWhite);

    g.gMouseDown(TMouseButton::mbLeft, {}, p0.X, p0.Y);
    // Focus is given as well, so this pressed render also includes the focus drawing.
    g.gGotFocus();
    img = EctRender(g);
    EctSave(img, "wrappers-radiogroup-pressed.png");
    // While pressed, the circle under the mouse is filled with the button face colour.
    EXPECT_EQ(EctAt(img, p0.X, p0.Y), ColorToRGB(clBtnFace));

    // Two columns with four items and index 3 selected. This one is only saved for looking at,
    // with no assertions.
    TgRadioGroup two(nullptr);
    two.SetBounds(0, 0, 200, 70);
    two.Items()->SetText("Left\nRight\nTop\nBottom");
    two.SetColumns(2);
    two.SetItemIndex(3);
    EctSave(EctRender(two), "wrappers-radiogroup-columns.png");
}

} // namespace
