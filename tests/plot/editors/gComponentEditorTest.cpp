/*
 * Tests the component-editor controls: edit, up-down, check box, radio group, combo box, list box,
 * file, colour and font pickers, and the paint box. Each test builds its controls on a KitForm,
 * which counts UserChange calls, and drives them either by direct calls or by key and mouse events
 * sent through Qt. A rule runs through most tests: quiet setters fire nothing, while user actions
 * and the with-event setters fire OnChange, UserChange and the commit or click events in a fixed
 * order. The up-down tests install a virtual clock as the default scheduler so that repeat timing
 * is advanced by hand. The dialog hooks stand in for the modal dialogs, so a test chooses whether
 * the user confirms or cancels.
 */
#include "plot/editors/gComponentEditor.h"

#include "plot/gClasses.h"
#include "plot/gDraw.h"

#include "platform/gui/Dialogs.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kv;

namespace {

// An editor form that counts the kit's user-change notifications.
class KitForm : public TgCustomEditorForm {
public:
    // A fixed 400×300 size gives the controls placed on the form room to sit inside its bounds.
    KitForm() : TgCustomEditorForm(nullptr) { SetBounds(0, 0, 400, 300); }
    void UserChange() override { ++userChanges; }
    int userChanges = 0;
};

// The form is the owner and `parent` can be another container, such as a tab sheet. The tests
// never delete these controls themselves.
template <class T> T* KitMake(KitForm& form, TWinControl* parent, int l, int t, int w, int h) {
    auto* c = new T(&form);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

// Sends a key through Qt, as the keyboard would.
void KitKey(TWinControl* control, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    // The press and the release are delivered synchronously by sendEvent, so their effect is
    // visible on the next line.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(control->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(control->Widget(), &release);
}

void KitType(TWinControl* control, const std::string& text) {
    for (char c : text)
        KitKey(control, c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0') : Qt::Key_A, QString(QChar(c)));
}

// --------------------------------------------------------------------------------------------------
// Edit

TEST(gComponentEditorEdit, ReadsNumbersFromTrimmedTextAndZeroForTheRest) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 80, 21);
    struct Case {
        const char* text;
        int asInteger;
        double asFloat;
    };
    // Trace: " 2.5 " is no integer, so AsInteger gives 0 while AsFloat gives 2.5. "99999999999" is
    // outside int range, so it gives 0 as an integer but reads fine as a float. "inf" and "nan"
    // give 0 both ways.
    const Case cases[] = {
        {" 7 ", 7, 7},     {"letters", 0, 0}, {"", 0, 0},
        {"-12", -12, -12}, {" 2.5 ", 0, 2.5}, {"99999999999", 0, 99999999999.0},
        {"inf", 0, 0},     {"nan", 0, 0},
    };
    for (const Case& c : cases) {
        edit->SetAsString(c.text);
        EXPECT_EQ(edit->AsInteger(), c.asInteger) << '"' << c.text << '"';
        EXPECT_EQ(edit->AsFloat(), c.asFloat) << '"' << c.text << '"';
    }
    // What a setter writes reads back through the matching getter.
    for (double v : {0.1, -1.25, 100.109375, 1e14 + 0.25, 123456789.123456, -3e-7}) {
        edit->SetAsFloat(v);
        EXPECT_EQ(edit->AsFloat(), v) << edit->Text();
    }
    // The most negative 32-bit value survives the round trip.
    edit->SetAsInteger(-2147483647 - 1);
    EXPECT_EQ(edit->AsInteger(), -2147483647 - 1);
    for (double v : {0.0, 1.5, 45000.000123, -1.25, 2958465.999988426}) {
        edit->SetAsDateTime(v);
        // The tolerance 0.5 / 86400000 of a day is half a millisecond.
        EXPECT_NEAR(edit->AsDateTime(), v, 0.5 / 86400000) << edit->Text();
    }
    // A day-first date, a day that does not exist, and hour 25 each raise EConvertError instead of
    // rolling over.
    edit->SetAsString("31.02.2020");
    EXPECT_THROW(edit->AsDateTime(), EConvertError);
    edit->SetAsString("2020-02-30");
    EXPECT_THROW(edit->AsDateTime(), EConvertError);
    edit->SetAsString("2020-02-29 25:00");
    EXPECT_THROW(edit->AsDateTime(), EConvertError);
    edit->SetAsString("1899-12-31 12:00");
    // Day numbers count from 1899-12-30, so noon on 1899-12-31 is 1 + 0.5 = 1.5.
    EXPECT_DOUBLE_EQ(edit->AsDateTime(), 1.5);
}

TEST(gComponentEditorEdit, QuietSettersAndDisableFireNothing) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 80, 21);
    int changes = 0, updates = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnUpdate = [&](TObject*) { ++updates; };
    edit->SetAsInteger(5);
    edit->SetAsString("x");
    edit->SetAsFloat(2.5);
    edit->SetAsDateTime(1.5);
    edit->CommitText(); // the quiet text is the committed one
    EXPECT_EQ(changes + updates + form.userChanges, 0);
    EXPECT_TRUE(edit->OnChange) << "the detached event is back";
    EXPECT_FALSE(edit->BlockingEvents());

    edit->SetAsString("keep");
    // DisableNoClear keeps the text and only greys the control, whereas Disable below also empties
    // both the text and the committed original.
    edit->DisableNoClear();
    EXPECT_EQ(edit->Text(), "keep");
    EXPECT_EQ(edit->Color(), clBtnFace);
    edit->Enable();
    EXPECT_EQ(edit->Color(), clWindow);
    edit->Disable();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->OriginalText(), "");
    EXPECT_FALSE(edit->Enabled());
    EXPECT_EQ(edit->Color(), clBtnFace);
    EXPECT_EQ(changes + updates + form.userChanges, 0);

    // The with-event setters act as a user: OnChange, UserChange, then the commit's OnUpdate.
    edit->Enable();
    std::vector<std::string> order;
    edit->OnChange = [&](TObject*) { order.push_back("change"); };
    edit->OnUpdate = [&](TObject*) { order.push_back("update:" + std::to_string(form.userChanges)); };
    // Trace: OnChange fires, then UserChange makes the count 1. The commit then fires OnUpdate,
    // which sees 1, and reports UserChange again, making 2.
    edit->SetIntegerWithEvent(3);
    EXPECT_EQ(order, (std::vector<std::string>{"change", "update:1"}));
    EXPECT_EQ(form.userChanges, 2) << "the commit reports the change too";
    // SetDoubleWithEvent(3) yields the same text that the integer 3 wrote, so there is nothing to
    // change or commit.
    edit->SetDoubleWithEvent(3);
    EXPECT_EQ(order.size(), 2u) << "the same text changes and commits nothing";
}

TEST(gComponentEditorEdit, EscapeRestoresAndEnterCommitsOnce) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 80, 21);
    edit->SetAsInteger(5);
    int changes = 0, updates = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnUpdate = [&](TObject*) { ++updates; };

    // Typed characters go in after the "5" that SetAsInteger wrote.
    KitType(edit, "12");
    EXPECT_EQ(edit->Text(), "512");
    // Escape returns to the committed text without committing, so no OnUpdate and no UserChange
    // follow.
    KitKey(edit, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(edit->Text(), "5");
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(form.userChanges, 0);

    EXPECT_EQ(edit->Widget()->property("selectedText").toString(), "5") << "Escape selects all";
    KitKey(edit, Qt::Key_End);
    KitType(edit, "3");
    // Resetting changes makes what follows count only the effects of Enter: one commit of "53",
    // with OnUpdate and UserChange, and no OnChange.
    changes = 0;
    KitKey(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(edit->Text(), "53") << "Enter adds no character";
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(form.userChanges, 1);
    KitKey(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(updates, 1) << "nothing changed since the commit";
    EXPECT_EQ(changes, 0);

    // Leaving the edit commits too.
    KitKey(edit, Qt::Key_End);
    KitType(edit, "4");
    // Leaving commits "534", which becomes the new original text that Escape would return to.
    edit->DoExit();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(edit->OriginalText(), "534");
}

TEST(gComponentEditorEdit, EnterDoesNotPressTheDefaultButton) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 80, 21);
    auto* ok = KitMake<TgComponentEditorButton>(form, &form, 0, 30, 75, 25);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    KitType(edit, "1");
    // The Return key is consumed by the edit's commit and never reaches the form's default button.
    KitKey(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->OriginalText(), "1");
}

TEST(gComponentEditorEdit, ClaimsOnlyTheLeftAndRightArrows) {
    // Only VK_LEFT and VK_RIGHT are claimed by the edit. Up, down, tab and return are left to the
    // surrounding controls.
    for (std::uint16_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_TAB, VK_RETURN})
        EXPECT_EQ(gEditorWantsArrow(key), key == VK_LEFT || key == VK_RIGHT) << key;
    // Left and Right move the caret; the page control around the edit keeps its page.
    KitForm form;
    auto* pages = KitMake<TgComponentEditorPageControl>(form, &form, 0, 0, 300, 200);
    auto* one = new TTabSheet(&form);
    one->SetPageControl(pages);
    auto* two = new TTabSheet(&form);
    two->SetPageControl(pages);
    pages->SetActivePage(one);
    auto* edit = KitMake<TgComponentEditorEdit>(form, one, 5, 5, 80, 21);
    edit->SetAsString("ab");
    KitKey(edit, Qt::Key_Left);
    KitKey(edit, Qt::Key_Right);
    EXPECT_EQ(pages->ActivePage(), one);
    EXPECT_EQ(edit->Text(), "ab");
}

// --------------------------------------------------------------------------------------------------
// Tab navigation

TEST(gComponentEditorKit, TabMovesThroughTheFormInTabOrderAlsoInsidePages) {
    KitForm form;
    auto* pages = KitMake<TgComponentEditorPageControl>(form, &form, 0, 0, 300, 150);
    pages->SetTabOrder(0);
    auto* sheet = new TTabSheet(&form);
    sheet->SetPageControl(pages);
    auto* hidden = new TTabSheet(&form);
    hidden->SetPageControl(pages);
    pages->SetActivePage(sheet);
    auto* second = KitMake<TgComponentEditorEdit>(form, sheet, 5, 40, 80, 21);
    second->SetTabOrder(1);
    auto* first = KitMake<TgComponentEditorEdit>(form, sheet, 5, 5, 80, 21);
    first->SetTabOrder(0);
    auto* onHiddenPage = KitMake<TgComponentEditorEdit>(form, hidden, 5, 5, 80, 21);
    (void)onHiddenPage;
    auto* combo = KitMake<TgComponentEditorComboBox>(form, &form, 5, 160, 100, 21);
    combo->SetTabOrder(1);
    auto* disabled = KitMake<TgComponentEditorEdit>(form, &form, 120, 160, 80, 21);
    disabled->SetTabOrder(2);
    disabled->Disable();
    auto* button = KitMake<TgComponentEditorButton>(form, &form, 5, 190, 75, 25);
    button->SetTabOrder(3);
    auto* color = KitMake<TgComponentEditorColorPicker>(form, &form, 100, 190, 47, 21);
    color->SetTabOrder(4);

    // Trace: pages has tab order 0 on the form and comes first, followed by its active sheet's
    // edits in their own tab order (first 0, second 1). Then come combo, button and color by form
    // tab order. The edit on the hidden page and the disabled edit are left out.
    EXPECT_EQ(gEditorTabList(&form), (std::vector<TWinControl*>{pages, first, second, combo, button, color}));

    form.Show();
    QApplication::setActiveWindow(form.Widget()->window());
    first->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->Focused());
    // The key state is pinned for the forward Tab presses and released with -1, -1 at the end of
    // the test.
    gSetKeyStateForTests(0, 0);
    std::vector<TWinControl*> seen;
    // Five Tab presses starting from first give second, combo, button and color, then wrap round
    // to pages.
    for (int i = 0; i < 5; ++i) {
        TWinControl* now = nullptr;
        for (TWinControl* c : gEditorTabList(&form))
            if (c->Focused())
                now = c;
        ASSERT_TRUE(now) << "step " << i;
        KitKey(now, Qt::Key_Tab, "\t");
        QApplication::processEvents();
        for (TWinControl* c : gEditorTabList(&form))
            if (c->Focused())
                seen.push_back(c);
    }
    EXPECT_EQ(seen, (std::vector<TWinControl*>{second, combo, button, color, pages}));

    // Tab on the colour picker's own button moves on from the picker.
    color->Button()->Widget()->setFocus();
    QApplication::processEvents();
    KitKey(color->Button(), Qt::Key_Tab, "\t");
    QApplication::processEvents();
    EXPECT_TRUE(pages->Focused());
    KitKey(pages, Qt::Key_Tab, "\t");
    QApplication::processEvents();
    ASSERT_TRUE(first->Focused());

    // Shift+Tab goes back, wrapping round.
    gSetKeyStateForTests(1, 0);
    // Backtab from first wraps round to pages, then to color, the last entry.
    KitKey(first, Qt::Key_Backtab, "\t", Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(pages->Focused());
    KitKey(pages, Qt::Key_Backtab, "\t", Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(color->Focused());
    gSetKeyStateForTests(-1, -1);
    form.Hide();
}

// --------------------------------------------------------------------------------------------------
// Up-down

class gUpDownTest : public ::testing::Test {
protected:
    // Made the default scheduler, the virtual clock drives TgUpDown's repeat timer, so
    // clock.Advance replaces real waiting. TearDown removes it again.
    void SetUp() override { TScheduler::SetDefault(&clock); }
    void TearDown() override { TScheduler::SetDefault(nullptr); }
    TVirtualClock clock;
};

TEST_F(gUpDownTest, StepsClampOnlyWithARange) {
    struct Case {
        int min, max, increment, start;
        bool up;
        int expected;
    };
    // Trace: min = max = 0 means no range, so 5 + 1 = 6, and the extremes of int stay put instead
    // of wrapping. With 0..23, 23 stays at 23 on the way up. With 0..999, 950 + 100 clamps to 999
    // and 50 − 100 clamps to 0.
    const Case cases[] = {
        {0, 0, 1, 5, true, 6},
        {0, 0, 1, -3, false, -4},
        {0, 0, 7, 0, false, -7},
        {0, 23, 1, 23, true, 23},
        {0, 23, 1, 0, false, 0},
        {0, 23, 1, 22, true, 23},
        {0, 999, 100, 950, true, 999},
        {0, 999, 100, 50, false, 0},
        {0, 0, 1, 2147483647, true, 2147483647},
        {0, 0, 1, -2147483647 - 1, false, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        KitForm form;
        auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 60, 21);
        auto* upDown = new TgUpDown(&form);
        upDown->SetParent(&form);
        upDown->SetMin(static_cast<std::int16_t>(c.min));
        upDown->SetMax(static_cast<std::int16_t>(c.max));
        upDown->SetIncrement(c.increment);
        upDown->SetAssociate(edit);
        // 15 wide and as tall as the 60×21 edit, flush with its right edge.
        EXPECT_EQ(upDown->BoundsRect(), (TRect{60, 0, 75, 21})) << "placed at the edit's right edge";
        edit->SetAsInteger(c.start);
        // y 3 falls in the up half (rows 0–10) and y 18 in the down half (rows 11–21), as the
        // paint test checks.
        const int y = c.up ? 3 : 18;
        upDown->MouseDown(TMouseButton::mbLeft, {}, 7, y);
        upDown->MouseUp(TMouseButton::mbLeft, {}, 7, y);
        EXPECT_EQ(edit->AsInteger(), c.expected) << c.min << ".." << c.max << " from " << c.start;
    }
}

TEST_F(gUpDownTest, HeldButtonRepeatsAfter500MsThenEvery50AndFollowsThePointer) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 60, 21);
    auto* upDown = new TgUpDown(&form);
    upDown->SetParent(&form);
    upDown->SetAssociate(edit);
    edit->SetAsInteger(5);
    int updates = 0;
    edit->OnUpdate = [&](TObject*) { ++updates; };

    // Trace: one step on press gives 6. The first repeat at 500 ms gives 7, one more 50 ms later
    // gives 8, and 100 ms more gives two steps and 10.
    upDown->MouseDown(TMouseButton::mbLeft, {}, 7, 3);
    EXPECT_EQ(edit->AsInteger(), 6) << "one step at once";
    EXPECT_TRUE(upDown->UpButtonPressed());
    EXPECT_EQ(updates, 1) << "a mouse step writes with events";
    EXPECT_EQ(form.userChanges, 2) << "UserChange from the write and from the commit";
    clock.Advance(499);
    EXPECT_EQ(edit->AsInteger(), 6);
    clock.Advance(1);
    EXPECT_EQ(edit->AsInteger(), 7);
    clock.Advance(50);
    EXPECT_EQ(edit->AsInteger(), 8);
    clock.Advance(100);
    EXPECT_EQ(edit->AsInteger(), 10);

    // Off the up half (here onto the down half, then onto neither): the steps count down.
    upDown->MouseMove({TShiftItem::ssLeft}, 7, 18);
    EXPECT_TRUE(upDown->DownButtonPressed());
    clock.Advance(50);
    EXPECT_EQ(edit->AsInteger(), 9);
    upDown->MouseMove({TShiftItem::ssLeft}, 40, 40);
    EXPECT_FALSE(upDown->UpButtonPressed());
    clock.Advance(50);
    EXPECT_EQ(edit->AsInteger(), 8);

    // Releasing stops the timer, so 1000 ms later the value is still 8.
    upDown->MouseUp(TMouseButton::mbLeft, {}, 40, 40);
    EXPECT_FALSE(upDown->TimerRunning());
    clock.Advance(1000);
    EXPECT_EQ(edit->AsInteger(), 8);

    // From code: quiet.
    updates = 0;
    form.userChanges = 0;
    upDown->SetAsInteger(42);
    EXPECT_EQ(edit->AsInteger(), 42);
    EXPECT_EQ(updates + form.userChanges, 0);

    // Pressing again starts over at 500 ms.
    upDown->MouseDown(TMouseButton::mbLeft, {}, 7, 3);
    // After the 50 ms repeats, a new press goes back to the 500 ms first delay.
    EXPECT_EQ(upDown->TimerInterval(), 500u);
    upDown->MouseUp(TMouseButton::mbLeft, {}, 7, 3);
}

TEST_F(gUpDownTest, AStepTheEditRefusesEndsTheRepeat) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 60, 21);
    auto* upDown = new TgUpDown(&form);
    upDown->SetParent(&form);
    upDown->SetAssociate(edit);
    edit->SetAsInteger(1);
    int calls = 0;
    edit->OnUpdate = [&](TObject*) {
        ++calls;
        throw EConvertError("Invalid argument to time encode");
    };
    // The exception from OnUpdate propagates out of MouseDown. No repeat timer is left running and
    // the button is not left pressed, so 1000 ms later OnUpdate has still been called only once.
    EXPECT_THROW(upDown->MouseDown(TMouseButton::mbLeft, {}, 7, 3), EConvertError);
    EXPECT_FALSE(upDown->TimerRunning());
    EXPECT_FALSE(upDown->UpButtonPressed());
    clock.Advance(1000);
    EXPECT_EQ(calls, 1);
    upDown->MouseUp(TMouseButton::mbLeft, {}, 7, 3);

    // Once the handler accepts again, the spinner works as before (the flag of the failed step is gone).
    edit->OnUpdate = nullptr;
    upDown->SetAsInteger(5);
    // The 1 is the failed step's own write. The commit threw in OnUpdate before reporting its
    // change, and SetAsInteger adds nothing.
    EXPECT_EQ(form.userChanges, 1) << "a write from code is quiet again";
}

TEST_F(gUpDownTest, DisableTakesTheEditAlongAndAFreedEditIsForgotten) {
    KitForm form;
    auto* edit = KitMake<TgComponentEditorEdit>(form, &form, 0, 0, 60, 21);
    auto* upDown = new TgUpDown(&form);
    upDown->SetParent(&form);
    upDown->SetAssociate(edit);
    edit->SetAsInteger(3);
    // Disabling the spinner also disables the edit and empties its text. Enabling it enables the
    // edit again.
    upDown->Disable();
    EXPECT_FALSE(edit->Enabled());
    EXPECT_EQ(edit->Text(), "");
    upDown->Enable();
    EXPECT_TRUE(edit->Enabled());

    delete edit;
    // Deleting the edit clears the association. AsInteger then reads 0, and a press has nothing to
    // write to.
    EXPECT_EQ(upDown->Associate(), nullptr);
    EXPECT_EQ(upDown->AsInteger(), 0);
    upDown->MouseDown(TMouseButton::mbLeft, {}, 7, 3); // nothing to write
    upDown->MouseUp(TMouseButton::mbLeft, {}, 7, 3);
}

TEST_F(gUpDownTest, PaintsRaisedHalvesAndPressedOneSunken) {
    KitForm form;
    auto* upDown = new TgUpDown(&form);
    upDown->SetParent(&form);
    upDown->SetBounds(0, 0, 15, 21);
    // Fills the bitmap with button face first, so the top-left pixel can only differ through the
    // painted edge.
    auto paint = [&] {
        TBitmap bitmap;
        bitmap.SetSize(15, 21);
        bitmap.Canvas()->Brush()->SetColor(clBtnFace);
        bitmap.Canvas()->FillRect({0, 0, 15, 21});
        upDown->Paint(*bitmap.Canvas());
        return bitmap.Canvas()->Pixel(0, 0);
    };
    const TColor released = paint();
    // On a 21-pixel height, the up half covers rows 0–10 and the down half 11–21, one pixel row
    // apart.
    EXPECT_EQ(upDown->UpButtonRect(), (TRect{0, 0, 15, 10}));
    EXPECT_EQ(upDown->DownButtonRect(), (TRect{0, 11, 15, 21}));
    upDown->MouseDown(TMouseButton::mbLeft, {}, 7, 3);
    const TColor pressed = paint();
    upDown->MouseUp(TMouseButton::mbLeft, {}, 7, 3);
    EXPECT_NE(released, pressed) << "the top-left edge changes from highlight to shadow";

    // The arrows: black when enabled, grey when disabled (centre of the up half: (7, 5)).
    TBitmap bitmap;
    bitmap.SetSize(15, 21);
    upDown->Paint(*bitmap.Canvas());
    EXPECT_EQ(bitmap.Canvas()->Pixel(7, 5), clBlack);
    upDown->SetEnabled(false);
    upDown->Paint(*bitmap.Canvas());
    // A disabled spinner draws its arrows in 0x808080 grey.
    EXPECT_EQ(bitmap.Canvas()->Pixel(7, 5), TColor(0x808080));
}

// --------------------------------------------------------------------------------------------------
// Check box, radio group, combo box

TEST(gComponentEditorCheckBox, QuietSetRestoresEventsAlsoWhenTheWriteThrows) {
    KitForm form;
    auto* box = KitMake<TgComponentEditorCheckBox>(form, &form, 0, 0, 100, 17);
    std::vector<std::string> order;
    box->OnChange = [&](TObject*) { order.push_back("change"); };
    box->OnClick = [&](TObject*) { order.push_back("click:" + std::to_string(form.userChanges)); };
    // SetAsBoolean fires neither OnChange nor OnClick, and no UserChange.
    box->SetAsBoolean(true);
    EXPECT_TRUE(box->AsBoolean());
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(form.userChanges, 0);

    box->OnRequestEdit = [](TObject*, const std::string&, bool&) { throw std::runtime_error("refused"); };
    // When OnRequestEdit throws, the quiet setter still reattaches OnClick and OnChange and stops
    // blocking events on the way out.
    EXPECT_THROW(box->SetAsBoolean(false), std::runtime_error);
    EXPECT_FALSE(box->BlockingEvents());
    EXPECT_TRUE(box->OnClick);
    EXPECT_TRUE(box->OnChange);
    box->OnRequestEdit = nullptr;

    // A change from code through the base: the base's events, UserChange, then OnClick.
    box->SetChecked(false);
    EXPECT_EQ(order, (std::vector<std::string>{"change", "click:1"}));

    order.clear();
    form.userChanges = 0;
    // Disable unchecks the box. Even after SetAsBoolean(true) on the disabled box, disabling again
    // reads false, and nothing is reported.
    box->Disable();
    EXPECT_FALSE(box->AsBoolean());
    EXPECT_FALSE(box->Enabled());
    box->SetAsBoolean(true);
    box->Disable();
    EXPECT_FALSE(box->AsBoolean());
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(form.userChanges, 0);
}

// A left click through Qt, as the mouse makes it.
void KitClick(TControl* control, int x, int y) {
    const QPointF p(x, y);
    // Both events go to the same local point. The global position is mapped from the widget so
    // that the two agree.
    QMouseEvent press(QEvent::MouseButtonPress, p, control->Widget()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control->Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, control->Widget()->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control->Widget(), &release);
}

TEST(gComponentEditorCheckBox, AUserClickReportsChangeThenUserChangeThenClick) {
    KitForm form;
    auto* box = KitMake<TgComponentEditorCheckBox>(form, &form, 0, 0, 100, 17);
    std::vector<std::string> order;
    box->OnChange = [&](TObject*) { order.push_back("change"); };
    box->OnChangeUser = [&](TObject*) { order.push_back("user"); };
    box->OnClick = [&](TObject*) { order.push_back("click:" + std::to_string(form.userChanges)); };
    KitClick(box, 5, 8);
    EXPECT_TRUE(box->AsBoolean());
    // A real click sets the box, then fires OnChange, OnChangeUser and UserChange, and OnClick
    // last, which sees the count 1.
    EXPECT_EQ(order, (std::vector<std::string>{"change", "user", "click:1"}));
}

TEST(gComponentEditorRadioGroup, AUserClickRunsClickAndUserChange) {
    KitForm form;
    auto* group = KitMake<TgComponentEditorRadioGroup>(form, &form, 0, 0, 120, 80);
    group->Items()->SetText("a\nb\nc");
    TBitmap scratch;
    scratch.SetSize(120, 80);
    // CalcItemLayout on a scratch canvas gives the row start and spacing used to aim the click.
    group->CalcItemLayout(*scratch.Canvas());
    int clicks = 0, changes = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    group->OnChange = [&](TObject*) { ++changes; };
    // The row start plus one spacing lands on row 1, item "b".
    const int y = group->ItemsRowStart() + static_cast<int>(group->ItemsRowSpacing());
    KitClick(group, 20, y);
    EXPECT_EQ(group->AsInteger(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.userChanges, 1);
}

TEST(gComponentEditorRadioGroup, QuietSetAndClick) {
    KitForm form;
    auto* group = KitMake<TgComponentEditorRadioGroup>(form, &form, 0, 0, 120, 80);
    group->Items()->SetText("a\nb\nc");
    int clicks = 0, changes = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    group->OnChange = [&](TObject*) { ++changes; };
    group->SetAsInteger(2);
    EXPECT_EQ(group->AsInteger(), 2);
    EXPECT_EQ(clicks + changes + form.userChanges, 0);

    group->OnChangeProtected = [](TObject*, const std::string&) { throw std::runtime_error("bad"); };
    // A throwing OnChangeProtected aborts the write. Afterwards events are unblocked and both
    // handlers are attached again.
    EXPECT_THROW(group->SetAsInteger(0), std::runtime_error);
    EXPECT_FALSE(group->BlockingEvents());
    EXPECT_TRUE(group->OnClick && group->OnChange);
    group->OnChangeProtected = nullptr;

    // Click from code counts as a user click: OnClick and UserChange fire, but not OnChange.
    group->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.userChanges, 1);

    group->Disable();
    // Disable clears the selection to −1 without an OnChange.
    EXPECT_EQ(group->AsInteger(), -1);
    EXPECT_FALSE(group->Enabled());
    EXPECT_EQ(changes, 0);
}

TEST(gComponentEditorComboBox, QuietSetAndAUserPickReportsUserChangeButNoClick) {
    KitForm form;
    auto* combo = KitMake<TgComponentEditorComboBox>(form, &form, 0, 0, 120, 21);
    combo->Items()->SetText("one\ntwo\nthree");
    int clicks = 0, changes = 0;
    combo->OnClick = [&](TObject*) { ++clicks; };
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->SetAsInteger(1);
    EXPECT_EQ(combo->AsInteger(), 1);
    EXPECT_EQ(combo->AsString(), "two");
    combo->SetAsString("three");
    EXPECT_EQ(combo->AsInteger(), 2);
    EXPECT_EQ(clicks + changes + form.userChanges, 0);

    // A user pick fires OnChange and UserChange. A combo box fires no OnClick for it.
    combo->UserSelect(0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.userChanges, 1);

    combo->Disable();
    // Disabled, the combo has no selection (−1 and empty text) and is greyed. Enable restores the
    // window colour.
    EXPECT_EQ(combo->AsInteger(), -1);
    EXPECT_EQ(combo->AsString(), "");
    EXPECT_EQ(combo->Color(), clBtnFace);
    EXPECT_EQ(changes, 1);
    combo->Enable();
    EXPECT_EQ(combo->Color(), clWindow);
}

// --------------------------------------------------------------------------------------------------
// List box

class KitItem : public TObject {
public:
    // Each instance adds one to the shared counter and removes one when destroyed, so `alive`
    // shows how many are still allocated.
    explicit KitItem(int& alive) : FAlive(alive) { ++FAlive; }
    ~KitItem() override { --FAlive; }

private:
    int& FAlive;
};

struct KitListFixture {
    KitForm form;
    // form is declared before list, so it is already constructed when this initializer uses it.
    TgComponentEditorListBox* list = KitMake<TgComponentEditorListBox>(form, &form, 0, 0, 120, 100);
    int alive = 0;
    std::vector<KitItem*> items;
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            items.push_back(new KitItem(alive));
            // The entries are named 'a', 'b', 'c'… in order, each carrying its own object.
            list->Items()->AddObject(std::string(1, char('a' + i)), items.back());
        }
    }
    std::string Order() const {
        std::string s;
        for (int i = 0; i < list->Items()->Count(); ++i)
            s += (*list->Items())[i];
        return s;
    }
    // Frees only the objects still in the list. Removed objects are freed by DeleteSelectedObject
    // or deleted by the test.
    ~KitListFixture() {
        for (int i = 0; i < list->Items()->Count(); ++i)
            delete list->Items()->Objects(i);
    }
};

TEST(gComponentEditorListBox, DeleteSelectedObjectFreesItAndKeepsASelection) {
    struct Case {
        int count, selected;
        const char* left;
        int selectedAfter;
    };
    // Trace: removing index 2 of 3 leaves "ab" with the new last entry, 1, selected. Removing 0
    // leaves "bc" with 0 selected. Removing 1 leaves "ac" with 1 selected. The only entry leaves
    // an empty list at −1, and an empty list with nothing selected stays unchanged.
    const Case cases[] = {{3, 2, "ab", 1}, {3, 0, "bc", 0}, {3, 1, "ac", 1}, {1, 0, "", -1}, {0, -1, "", -1}};
    for (const Case& c : cases) {
        KitListFixture f;
        f.Fill(c.count);
        f.list->SetItemIndex(c.selected);
        f.list->DeleteSelectedObject();
        EXPECT_EQ(f.Order(), c.left) << c.count << "/" << c.selected;
        EXPECT_EQ(f.list->ItemIndex(), c.selectedAfter) << c.count << "/" << c.selected;
        EXPECT_EQ(f.alive, f.list->Items()->Count()) << "the removed entry's object is freed";
    }
    KitListFixture f;
    // On an empty list, SelectLast leaves nothing selected. With three entries, it selects index
    // 2.
    f.list->SelectLast();
    EXPECT_EQ(f.list->ItemIndex(), -1);
    f.Fill(3);
    f.list->SelectLast();
    EXPECT_EQ(f.list->ItemIndex(), 2);
}

TEST(gComponentEditorListBox, DeleteObjectIndexKeepsTheObjectAndIgnoresAnAbsentOne) {
    KitListFixture f;
    f.Fill(3);
    f.list->SetItemIndex(1);
    int outsider = 0;
    KitItem absent(outsider);
    // An object that is not in the list changes neither the entries nor the selection.
    f.list->DeleteObjectIndex(&absent);
    EXPECT_EQ(f.Order(), "abc");
    EXPECT_EQ(f.list->ItemIndex(), 1);

    KitItem* last = f.items[2];
    // Removing "c" leaves the selected index 1 alone. Removing "a" next shrinks the list to one
    // entry, so the selection falls to index 0.
    f.list->DeleteObjectIndex(last);
    EXPECT_EQ(f.Order(), "ab");
    EXPECT_EQ(f.list->ItemIndex(), 1);
    EXPECT_EQ(f.alive, 3) << "not freed";
    f.list->DeleteObjectIndex(f.items[0]);
    EXPECT_EQ(f.Order(), "b");
    EXPECT_EQ(f.list->ItemIndex(), 0) << "index 1 is gone: the last entry";
    // DeleteObjectIndex left both objects alive, so the test frees the two it removed.
    delete last;
    delete f.items[0];
}

TEST(gComponentEditorListBox, DragDropMovesTheSelectedEntry) {
    KitListFixture f;
    f.Fill(3);
    int moves = 0;
    f.list->OnItemMove = [&](TObject*) { ++moves; };
    const int h = f.list->ItemHeight();
    f.list->SetItemIndex(0);
    // A drop below the last row moves the selected entry to the end. The selection follows it to
    // index 2.
    f.list->DragDrop(f.list, 5, h * 10); // below the last entry
    EXPECT_EQ(f.Order(), "bca");
    EXPECT_EQ(f.list->ItemIndex(), 2);
    EXPECT_EQ(f.list->Items()->Objects(2), f.items[0]) << "the object travels with its entry";
    EXPECT_EQ(moves, 1);

    // y = 2h + 1 lies in row 2, the dragged entry itself, so nothing moves and OnItemMove stays
    // silent.
    f.list->DragDrop(f.list, 5, 2 * h + 1); // onto itself
    EXPECT_EQ(f.Order(), "bca");
    EXPECT_EQ(moves, 1);

    // A drop whose source is another control is ignored, and DragOver refuses that source.
    f.list->DragDrop(&f.form, 5, 0); // from another control
    EXPECT_EQ(f.Order(), "bca");
    EXPECT_FALSE(f.list->DragOver(&f.form));

    f.list->DragDrop(f.list, 5, 0);
    EXPECT_EQ(f.Order(), "abc");
    EXPECT_EQ(f.list->ItemIndex(), 0);
    EXPECT_EQ(moves, 2);

    // With the mouse: press on an entry, move, release over another.
    f.list->SetItemIndex(0);
    // Press in row 0, drag into row 1 at h + 5, release there: "a" and "b" swap.
    f.list->MouseDown(TMouseButton::mbLeft, {}, 5, 2);
    f.list->MouseMove({TShiftItem::ssLeft}, 5, h + 5);
    f.list->MouseUp(TMouseButton::mbLeft, {}, 5, h + 5);
    EXPECT_EQ(f.Order(), "bac");
    EXPECT_EQ(moves, 3);
}

TEST(gComponentEditorListBox, DrawsTheColourBoxAndTextFromOnGetData) {
    KitListFixture f;
    f.Fill(2);
    // OnGetData receives the defaults (box shown, colour 255, the entry's text) and may change
    // them. Here only entry 0 keeps its box.
    f.list->OnGetData = [&](int index, bool& box, TColor& color, std::string& text) {
        EXPECT_TRUE(box);
        EXPECT_EQ(color, TColor(255));
        EXPECT_EQ(text, index == 0 ? "a" : "b");
        box = index == 0;
        color = clBlue;
        text = "Channel";
    };
    TBitmap bitmap;
    bitmap.SetSize(120, 13);
    const TRect r{0, 0, 120, 13};
    f.list->DrawItem(0, *bitmap.Canvas(), r, false);
    // The checks give the box layout: frame at x 2 and x 17, fill inside, row 0 left free, text
    // starting at 22.
    EXPECT_EQ(bitmap.Canvas()->Pixel(10, 6), clBlue) << "inside the box";
    EXPECT_EQ(bitmap.Canvas()->Pixel(2, 6), clBlack) << "its frame";
    EXPECT_EQ(bitmap.Canvas()->Pixel(17, 6), clBlack);
    EXPECT_EQ(bitmap.Canvas()->Pixel(10, 0), ColorToRGB(clWindow)) << "one pixel free above";
    EXPECT_EQ(bitmap.Canvas()->Pixel(20, 6), ColorToRGB(clWindow)) << "text starts at 22";
    f.list->DrawItem(1, *bitmap.Canvas(), r, true);
    // A selected row is filled with 0x808000 instead of the window colour.
    EXPECT_EQ(bitmap.Canvas()->Pixel(10, 0), TColor(0x808000)) << "selected: teal";
    bool textBeforeBoxEdge = false;
    // Scans the columns where the box would be for bright text, showing that entry 1's text moved
    // left into them.
    for (int x = 2; x < 18; ++x)
        for (int y = 0; y < 13; ++y)
            textBeforeBoxEdge |= (bitmap.Canvas()->Pixel(x, y) & 0xFF) > 160; // white ink: teal has no red
    EXPECT_TRUE(textBeforeBoxEdge) << "without a box the text starts at 2";

    // On screen the list draws its entries the same way, one ItemHeight apart.
    f.list->SetItemIndex(1);
    const QImage shot = f.list->RenderToImage();
    // When KV_SHOT_DIR is set, the rendered list is saved as kit-list.png for inspection.
    if (const char* dir = std::getenv("KV_SHOT_DIR"))
        shot.save(QString::fromStdString(std::string(dir) + "/kit-list.png"));
    bool blueBox = false, tealRow = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            blueBox |= shot.pixel(x, y) == qRgb(0, 0, 255);
            // Teal counts only at y ≥ ItemHeight, so it must come from the selected second row.
            tealRow |= shot.pixel(x, y) == qRgb(0, 128, 128) && y >= f.list->ItemHeight();
        }
    EXPECT_TRUE(blueBox);
    EXPECT_TRUE(tealRow);
}

// --------------------------------------------------------------------------------------------------
// Pickers

TEST(gComponentEditorPickers, OpenPickerStartsAFolderOnUntitledAndUsesTheDefaultDirOnce) {
    KitForm form;
    auto* picker = KitMake<TgComponentEditorOpenPicker>(form, &form, 0, 0, 75, 25);
    picker->SetDefaultDir("/data");
    std::vector<std::string> names, dirs;
    bool answer = false;
    // The hook stands in for the modal dialog. It records the file name and start folder it was
    // given, and its return value decides confirm or cancel.
    TOpenDialog::ExecuteHook = [&](TOpenDialog& d) {
        names.push_back(d.FileName());
        dirs.push_back(d.InitialDir());
        if (answer)
            d.SetFileName("/data/run.txt");
        return answer;
    };
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    // A file name that ends in a separator, backslash or slash, gets "Untitled" appended before
    // the dialog opens.
    picker->SetFileName("C:\\plots\\");
    EXPECT_FALSE(picker->Execute());
    picker->SetFileName("/tmp/plots/");
    answer = true;
    EXPECT_TRUE(picker->Execute());
    TOpenDialog::ExecuteHook = nullptr;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "C:\\plots\\Untitled");
    EXPECT_EQ(names[1], "/tmp/plots/Untitled");
    EXPECT_EQ(dirs[0], "/data");
    EXPECT_NE(dirs[1], "/data") << "only the first dialog starts in the default folder";
    EXPECT_EQ(picker->FileName(), "/data/run.txt");
    // The cancelled run changed nothing. The confirmed run gives one OnChange and one UserChange.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.userChanges, 1);
}

TEST(gComponentEditorPickers, ColorPickerSetsQuietlyAndPaintsItsColour) {
    KitForm form;
    auto* picker = KitMake<TgComponentEditorColorPicker>(form, &form, 0, 0, 47, 21);
    EXPECT_EQ(picker->Color(), TColor(255));
    // The button keeps a width of 21 at the right edge and follows a resize: 26..47, then 59..80.
    EXPECT_EQ(picker->Button()->BoundsRect(), (TRect{26, 0, 47, 21}));
    picker->SetBounds(0, 0, 80, 30);
    EXPECT_EQ(picker->Button()->BoundsRect(), (TRect{59, 0, 80, 30}));
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    picker->SetColor(clLime);
    EXPECT_EQ(changes + form.userChanges, 0);
    TBitmap bitmap;
    bitmap.SetSize(80, 30);
    picker->Paint(*bitmap.Canvas());
    // The swatch shows the colour inside a black frame at x 0. Once disabled, the swatch is
    // painted in button face and the button is disabled too.
    EXPECT_EQ(bitmap.Canvas()->Pixel(20, 15), clLime);
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 15), clBlack);
    picker->Disable();
    EXPECT_FALSE(picker->Button()->Enabled());
    picker->Paint(*bitmap.Canvas());
    EXPECT_EQ(bitmap.Canvas()->Pixel(20, 15), ColorToRGB(clBtnFace));
}

TEST(gComponentEditorPickers, ColorPickerRunsItsDialogFromTheButtonAndADoubleClick) {
    KitForm form;
    auto* picker = KitMake<TgComponentEditorColorPicker>(form, &form, 0, 0, 47, 21);
    picker->SetColor(clRed);
    std::vector<TColor> offered;
    bool answer = false;
    TColorDialog::ExecuteHook = [&](TColorDialog& d) {
        offered.push_back(d.Color());
        if (answer)
            d.SetColor(clBlue);
        return answer;
    };
    std::vector<std::string> order;
    picker->OnChange = [&](TObject*) { order.push_back("change:" + std::to_string(form.userChanges)); };
    picker->Button()->Click();
    EXPECT_EQ(picker->Color(), clRed) << "cancelled";
    EXPECT_TRUE(order.empty());
    answer = true;
    picker->DblClick();
    TColorDialog::ExecuteHook = nullptr;
    // Both the button click and the double click opened the dialog with red, converted to RGB. The
    // confirmed blue is stored as RGB as well.
    EXPECT_EQ(offered, (std::vector<TColor>{ColorToRGB(clRed), ColorToRGB(clRed)}));
    EXPECT_EQ(picker->Color(), ColorToRGB(clBlue));
    EXPECT_EQ(order, (std::vector<std::string>{"change:1"})) << "UserChange before OnChange";
}

TEST(gComponentEditorPickers, FontAndSavePickersChangeOnlyOnConfirmation) {
    KitForm form;
    auto* fontPicker = KitMake<TgComponentEditorFontPicker>(form, &form, 0, 0, 75, 25);
    auto* savePicker = KitMake<TgComponentEditorSavePicker>(form, &form, 0, 30, 75, 25);
    EXPECT_EQ(savePicker->Caption(), "Save");
    int changes = 0, clicks = 0;
    fontPicker->OnChange = [&](TObject*) { ++changes; };
    fontPicker->OnClick = [&](TObject*) { ++clicks; };
    savePicker->OnChange = [&](TObject*) { ++changes; };
    bool answer = false;
    TFontDialog::ExecuteHook = [&](TFontDialog& d) {
        if (answer)
            d.Font()->SetName("Courier New");
        return answer;
    };
    // Click fires the button's OnClick, then runs the font dialog. A cancel leaves the font alone
    // and reports nothing.
    fontPicker->Click();
    EXPECT_EQ(clicks, 1) << "the button's own click first";
    EXPECT_EQ(changes + form.userChanges, 0);
    answer = true;
    fontPicker->Click();
    TFontDialog::ExecuteHook = nullptr;
    EXPECT_EQ(fontPicker->Font()->Name(), "Courier New");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.userChanges, 1);

    savePicker->SetFileName("/tmp/shots\\");
    savePicker->SetFilter("Text|*.txt");
    savePicker->SetFilterIndex(1);
    std::string offered;
    answer = false;
    TOpenDialog::ExecuteHook = [&](TOpenDialog& d) {
        offered = d.FileName();
        if (answer)
            d.SetFileName("/tmp/run");
        return answer;
    };
    EXPECT_FALSE(savePicker->Execute());
    EXPECT_EQ(offered, "/tmp/shots\\Untitled");
    EXPECT_EQ(changes, 1);
    answer = true;
    EXPECT_TRUE(savePicker->Execute());
    TOpenDialog::ExecuteHook = nullptr;
    // The chosen "/tmp/run" gets ".txt", the extension of filter 1, "Text|*.txt".
    EXPECT_EQ(savePicker->FileName(), "/tmp/run.txt") << "the chosen filter's extension";
    EXPECT_EQ(changes, 2);
}

TEST(gComponentEditorPickers, FontPickerCopiesTheFontQuietly) {
    KitForm form;
    auto* picker = KitMake<TgComponentEditorFontPicker>(form, &form, 0, 0, 75, 25);
    EXPECT_EQ(picker->Caption(), "Font");
    TFont font;
    font.SetName("Courier New");
    font.SetSize(14);
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    // SetFont copies name and size, so later changes to `font` are not seen. It also fires no
    // events.
    picker->SetFont(&font);
    font.SetSize(20);
    EXPECT_EQ(picker->Font()->Name(), "Courier New");
    EXPECT_EQ(picker->Font()->Size(), 14) << "a copy";
    EXPECT_EQ(changes + form.userChanges, 0);
}

TEST(gComponentEditorKit, PaintBoxPaintsThroughOnPaintWithItsCanvas) {
    KitForm form;
    auto* box = KitMake<TgPaintBox>(form, &form, 0, 0, 20, 20);
    TCanvas* seen = nullptr;
    // OnPaint receives the box as sender. During Paint, Canvas() is the canvas being painted on.
    // Outside Paint it is null.
    box->OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        seen = box->Canvas();
        box->Canvas()->Brush()->SetColor(clRed);
        box->Canvas()->FillRect({0, 0, 20, 20});
    };
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    box->Paint(*bitmap.Canvas());
    EXPECT_EQ(seen, bitmap.Canvas());
    EXPECT_EQ(box->Canvas(), nullptr) << "only while painting";
    EXPECT_EQ(bitmap.Canvas()->Pixel(10, 10), clRed);
}

} // namespace
