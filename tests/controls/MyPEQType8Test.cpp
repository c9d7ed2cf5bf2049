/*
 * Tests the band table TMyPEQType8 through its TPeqBandTable interface. It checks how typed and
 * set frequency, Q and gain values snap to their index grids under any C locale, and how many
 * OnChange events each action raises. It also covers row highlighting, bypass colouring, layout
 * geometry, type-list texts and language switches, and the mouse wheel. Most tests build the Table
 * fixture, which hosts the control in a form with the main window's settings, then drive it
 * through setters, direct edit calls or real Qt events. The layout tests check that a table read
 * from layout text makes its row controls only when first shown, painted or asked for, and that it
 * then matches a table built in code.
 */
#include "controls/MyPEQType8.h"

#include "controls/ControlClasses.h"
#include "link/Scales.h"
#include "panels/PkButton.h"
#include "panels/PkComboBox.h"
#include "panels/PkLabel.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Nine type names in list order. Language passes them by position 0 to 8, so this order decides
// which name each type index shows.
const std::vector<std::string> kEnglishTypes = {"Peak",    "Low Shelf", "High Shelf", "LP -6dB", "LP -12dB",
                                                "HP -6dB", "HP -12dB",  "Allpass1",   "Allpass2"};
// The same nine types in Chinese, position for position, so a language switch can be checked to
// keep each row's selected index.
const std::vector<std::string> kChineseTypes = {"参量均衡", "低架滤波",  "高架滤波", "高切-6dB", "高切-12dB",
                                                "低切-6dB", "低切-12dB", "移相1阶",  "移相2阶"};

// A table as the main window's layout sets it up: 536 x 270, white edits, silver bypass buttons.
struct Table {
    // The form is 560 x 300, which leaves room for the 536 x 270 table placed at the same negative
    // offsets the layout uses.
    std::unique_ptr<TForm> host = std::make_unique<TForm>(nullptr); // a window for the table's widget
    // Created without an owner; the constructor gives it the host as parent before anything else
    // is set.
    std::unique_ptr<TMyPEQType8> t = std::make_unique<TMyPEQType8>(nullptr);
    // Counts OnChange calls. Tests reset it to zero right before the action they measure, because
    // setup calls raise events of their own.
    int changes = 0;

    // withHandler false leaves OnChange unset, which the bypass test uses to show that a setter
    // colours a button only when a handler is present.
    explicit Table(int rows = 8, bool withHandler = true) {
        host->SetBounds(0, 0, 560, 300);
        t->SetParent(host.get());
        t->SetChannelNumber(rows);
        t->SetLabelColor(clBackground);
        t->SetEditBackColor(clWhite);
        t->SetBypassBackColor(clSilver);
        // Same offsets and size as the layout text in the registration test, so positions match
        // what the main window gets.
        t->SetBounds(-11, -14, 536, 270);
        if (withHandler)
            t->OnChange = [this](TObject* sender) {
                // Each event must name the table itself, not the inner edit, list or button that
                // caused it.
                EXPECT_EQ(sender, t.get());
                ++changes;
            };
    }
    // Stores the nine type texts and the bypass caption, then pushes them with ChangeLanguage. The
    // stored texts alone do not reach the lists, as TypeListsShowTheUnitsTypeOrder shows. names
    // needs at least nine entries.
    void Language(const std::vector<std::string>& names, const std::string& bypass) {
        for (int i = 0; i < 9; ++i)
            t->SetEqTypeString(names[static_cast<size_t>(i)], i);
        t->SetBypassString(bypass);
        t->ChangeLanguage();
    }
    // Maps the row's frequency back to its grid index, for example 1000 Hz to 170.
    int FreqIndex(int row) const { return FreqToIndex(t->GetFreqValue(row)); }
    // Turns dB into tenths with lround, so 3.4 dB gives 34 and -12 dB gives -120. Stored gains are
    // already on the 0.1 dB grid, so lround's away-from-zero rule for halves never comes into
    // play.
    int GainStep(int row) const { return static_cast<int>(std::lround(t->GetGainValue(row) * 10.0)); }
};

enum class Confirm { Leave, Enter };

// Types `text` into an edit and confirms it by leaving the edit or by the Enter key.
void Type(TEdit* e, const std::string& text, Confirm how) {
    // SetText replaces the whole text without key events, so the seven-character typing limit does
    // not cut these strings.
    e->SetText(text);
    if (how == Confirm::Enter) {
        // 13 is the Enter character. The key is passed by reference, and the check below confirms
        // the edit does not clear it.
        std::uint16_t key = 13;
        e->KeyDown(key, {});
        EXPECT_EQ(key, 13) << "Enter is left to the edit";
    } else {
        // DoExit acts as losing focus, which commits the text just as Enter does.
        e->DoExit();
    }
}

// One typed entry. The expected texts in kTyping also show the grid snap: "1.5k" lands on index
// 188 and shows 1.52KHz, while rejected text such as "12a" puts back the row's 1.00KHz at index
// 170.
struct TypingCase {
    // Anything other than 'f' or 'q' is treated as gain by RunTypingTable.
    char column; // f, q, g
    const char* typed;
    const char* shown;
    // For gain this is the value in tenths of a dB, so -3.5 dB is -35.
    int value; // frequency index, Q index or gain step afterwards
};

// Every row starts at 1 kHz (index 170), Q index 20 (1.26) and 0 dB.
const TypingCase kTyping[] = {
    {'f', "2k", "2.00KHz", 200},
    {'f', "2K", "2.00KHz", 200},
    {'f', "1.5k", "1.52KHz", 188},
    {'f', "100hz", "99.2Hz", 70},
    {'f', "25000", "20.16KHz", 300},
    {'f', "0.0", "19.7Hz", 0},
    {'f', ",", "19.7Hz", 0},
    {'f', "0.0001", "19.7Hz", 0},
    {'f', "440", "435.3Hz", 134},
    {'f', "1,5k", "1.00KHz", 170},
    {'f', "0", "1.00KHz", 170},
    {'f', "", "1.00KHz", 170},
    {'f', ".", "1.00KHz", 170},
    {'f', "12a", "1.00KHz", 170},
    {'f', "1.2.3", "1.00KHz", 170},
    {'f', "5Hz0", "1.00KHz", 170},
    {'f', "-5", "1.00KHz", 170},
    {'q', "200", "128.00", 100},
    {'q', "0.1", "0.40", 0},
    {'q', "0.0", "0.40", 0},
    {'q', "1,5", "1.00", 16},
    {'q', "10.1", "10.10", 56},
    {'q', "0", "1.26", 20},
    {'q', "", "1.26", 20},
    {'q', "1.2.3", "1.26", 20},
    {'q', "-2", "1.26", 20},
    {'g', "3.46dB", "3.4dB", 34},
    {'g', "-15", "-12dB", -120},
    {'g', ".5", "0.5dB", 5},
    {'g', "5-", "5dB", 50},
    {'g', "-3.5db", "-3.5dB", -35},
    {'g', "-0.05", "0dB", 0},
    {'g', "1,5", "1dB", 10},
    {'g', "4.", "0dB", 0},
    {'g', "-", "0dB", 0},
    {'g', "--1", "0dB", 0},
    {'g', "", "0dB", 0},
    {'g', "1.2.3", "0dB", 0},
};

// One line per case and way of confirming: shown text, value, events, current row.
std::vector<std::string> RunTypingTable() {
    // Holds the results of both confirm passes, leave then enter, so it is twice as long as
    // kTyping.
    std::vector<std::string> out;
    // Default fixture: eight rows with a counting handler.
    Table tb;
    for (Confirm how : {Confirm::Leave, Confirm::Enter})
        for (const TypingCase& c : kTyping) {
            // Before each case, row 3 goes back to 1 kHz, Q index 20, 0 dB, type 0 and not
            // bypassed, so every case starts from the values kTyping assumes. This call raises its
            // own event, which is why changes is reset after it.
            tb.t->SetEqParamValue(3, 1000, 20, 0, 0, false);
            tb.changes = 0;
            // All cases use row 3, so the "row 3" part of each line shows that editing makes that
            // row current.
            TEdit* e = c.column == 'f'   ? tb.t->FreqEdit(3)
                       : c.column == 'q' ? tb.t->QEdit(3)
                                         : tb.t->GainEdit(3);
            Type(e, c.typed, how);
            // Reads the value back on its own grid: frequency and Q as indexes, gain in tenths.
            const int value = c.column == 'f'   ? tb.FreqIndex(3)
                              : c.column == 'q' ? QToIndex(tb.t->GetQValue(3))
                                                : tb.GainStep(3);
            // Puts the typed text, shown text, value, event count and current row into one string,
            // so a mismatch prints the whole case.
            out.push_back(std::string(1, c.column) + " '" + c.typed + "' -> " + e->Text() + " " +
                          std::to_string(value) + " events " + std::to_string(tb.changes) + " row " +
                          std::to_string(tb.t->GetNowIndex()));
        }
    return out;
}

std::vector<std::string> ExpectedTypingLines() {
    // Every case expects exactly one change event and current row 3, even when the text is
    // rejected and the old value shown again.
    std::vector<std::string> out;
    for (int pass = 0; pass < 2; ++pass)
        for (const TypingCase& c : kTyping)
            out.push_back(std::string(1, c.column) + " '" + c.typed + "' -> " + c.shown + " " +
                          std::to_string(c.value) + " events 1 row 3");
    return out;
}

TEST(MyPEQType8Test, TypedEntrySnapsToTheGridsInEveryLocale) {
    // The name is copied into a std::string because the pointer setlocale returns can be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const auto expected = ExpectedTypingLines();
    // Both locales expect identical lines. de_DE uses a comma as its decimal separator, so parsing
    // and formatting must not depend on the C locale.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A missing locale counts as a failure, but the remaining locales still run.
        if (!std::setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << "locale " << locale << " is not installed";
            continue;
        }
        const auto got = RunTypingTable();
        // The sizes are checked first so the loop below never indexes past either vector.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << "locale " << locale;
    }
    // Restores the locale for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// Values passed through the whole-row setter are stored to the nearest tenth, with halves going
// toward zero: 4.35 gives 43, -4.35 gives -43 and 0.05 gives 0. The edit still shows the value as
// passed.
TEST(MyPEQType8Test, WholeRowGainRoundsToTheNearestTenthTowardZeroOnAHalf) {
    Table tb;
    const struct {
        double dB;
        int step;
        const char* shown;
    } cases[] = {{-4.36, -44, "-4.36dB"}, {-4.35, -43, "-4.35dB"}, {4.36, 44, "4.36dB"},
                 {4.35, 43, "4.35dB"},    {0.05, 0, "0.05dB"},     {-0.06, -1, "-0.06dB"},
                 {12, 120, "12dB"},       {-12, -120, "-12dB"}};
    for (const auto& c : cases) {
        // Row 0 with 1 kHz, Q index 20, type 0 and not bypassed; only the gain varies.
        tb.t->SetEqParamValue(0, 1000, 20, c.dB, 0, false);
        EXPECT_EQ(tb.GainStep(0), c.step) << c.dB;
        EXPECT_EQ(tb.t->GainEdit(0)->Text(), c.shown);
    }
    // Every grid value, as the main window passes it, lands on its own step, through both setters.
    for (int index = 0; index <= 240; ++index) {
        // Grid index 120 is 0 dB, so the expected step is index - 120: index 0 gives -120 (-12 dB)
        // and index 240 gives 120 (+12 dB).
        const double dB = IndexToGain(index);
        tb.t->SetEqParamValue(1, 1000, 20, dB, 0, false);
        EXPECT_EQ(tb.GainStep(1), index - 120) << "whole row, index " << index;
        // The gain-only setter must land on the same step as the whole-row setter.
        tb.t->SetGainValue(2, dB);
        EXPECT_EQ(tb.GainStep(2), index - 120) << "gain alone, index " << index;
    }
    // The edit shows 0.15dB unchanged, while the stored value follows the halves-toward-zero rule
    // and becomes 0.1.
    tb.t->SetGainValue(0, 0.15);
    EXPECT_EQ(tb.t->GainEdit(0)->Text(), "0.15dB");
    EXPECT_DOUBLE_EQ(tb.t->GetGainValue(0), 0.1);
}

TEST(MyPEQType8Test, FrequencyAndQSetByValue) {
    Table tb;
    // A grid frequency keeps its index; near a half step the value setter snaps differently from typing.
    for (int index = 0; index <= 300; ++index) {
        // Every frequency grid index from 0 to 300 must round-trip. ASSERT stops at the first
        // miss, so a broken grid does not flood the output.
        tb.t->SetFreqValue(0, IndexToFreq(index));
        ASSERT_EQ(tb.FreqIndex(0), index);
    }
    // 440 Hz set by value lands on index 135 (445.4Hz), but typed it lands on 134. 25000 Hz
    // reaches index 309, past the 300 that typing allows. Zero, negative and NaN all give index 0.
    const struct {
        double hz;
        int index;
        const char* shown;
    } cases[] = {{440, 135, "445.4Hz"}, {25000, 309, "24.82KHz"}, {1000, 170, "1.00KHz"}, {0, 0, "19.7Hz"},
                 {-5, 0, "19.7Hz"},     {NAN, 0, "19.7Hz"},       {INFINITY, -1, ""}};
    for (const auto& c : cases) {
        tb.t->SetFreqValue(1, c.hz);
        // An index of -1 marks a case with no expected result: INFINITY is only passed to the
        // setter, and the remaining cases must still behave.
        if (c.index >= 0) {
            EXPECT_EQ(tb.FreqIndex(1), c.index) << c.hz;
            EXPECT_EQ(tb.t->FreqEdit(1)->Text(), c.shown) << c.hz;
        }
    }
    // The Q setter takes an index, not a Q; every grid Q maps back to its index.
    tb.t->SetQValue(0, 20);
    // Index 20 gives a Q of 1.26, the value the typing cases start from.
    EXPECT_DOUBLE_EQ(tb.t->GetQValue(0), 1.26);
    EXPECT_EQ(tb.t->QEdit(0)->Text(), "1.26");
    for (int i = 0; i <= 100; ++i) {
        // The whole-row setter's Q argument is also an index, so each index 0 to 100 must read
        // back unchanged.
        tb.t->SetEqParamValue(2, 1000, i, 0, 0, false);
        EXPECT_EQ(QToIndex(tb.t->GetQValue(2)), i);
    }
    tb.t->SetQValue(0, 56);
    // Index 56 shows 10.10, and index 100 below shows 128.00, the top of the Q grid.
    EXPECT_EQ(tb.t->QEdit(0)->Text(), "10.10");
    tb.t->SetQValue(0, 100);
    EXPECT_EQ(tb.t->QEdit(0)->Text(), "128.00");
}

TEST(MyPEQType8Test, OneChangeEventPerActionAndNoneWithoutAnEdit) {
    Table tb;
    // Lays the rows out before any events are sent to their controls.
    tb.t->RePaint();
    int mouseDowns = 0;
    // Forwarded mouse-down from a row's edit. Row 4 must already be current, and the coordinates
    // pass through unchanged.
    tb.t->OnEditMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(sender, tb.t.get());
        EXPECT_EQ(tb.t->GetNowIndex(), 4) << "the row is current before the event";
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
        ++mouseDowns;
    };
    // The cases run in order on one table and each inherits the state the previous ones left. For
    // example, "ChannelNumber unchanged" depends on the 9 set just before it, so reordering
    // changes the expected counts.
    const struct {
        const char* action;
        std::function<void(TMyPEQType8&)> run;
        int events;
    } cases[] = {
        {"SetFreqValue", [](TMyPEQType8& t) { t.SetFreqValue(0, 500); }, 1},
        {"SetQValue", [](TMyPEQType8& t) { t.SetQValue(0, 30); }, 1},
        {"SetGainValue", [](TMyPEQType8& t) { t.SetGainValue(0, 3); }, 1},
        {"SetTypeValue", [](TMyPEQType8& t) { t.SetTypeValue(0, 2); }, 1},
        {"SetBypassValue", [](TMyPEQType8& t) { t.SetBypassValue(0, true); }, 1},
        {"SetEqParamValue", [](TMyPEQType8& t) { t.SetEqParamValue(0, 500, 3, 2, 1, false); }, 1},
        {"ChannelNumber changed", [](TMyPEQType8& t) { t.SetChannelNumber(9); }, 1},
        {"ChannelNumber unchanged", [](TMyPEQType8& t) { t.SetChannelNumber(9); }, 0},
        {"ChannelNumber 60", [](TMyPEQType8& t) { t.SetChannelNumber(60); }, 1},
        {"ChannelNumber 60 again", [](TMyPEQType8& t) { t.SetChannelNumber(60); }, 1},
        {"ChannelNumber 50 stored", [](TMyPEQType8& t) { t.SetChannelNumber(50); }, 0},
        {"ChannelNumber back to 8", [](TMyPEQType8& t) { t.SetChannelNumber(8); }, 1},
        {"SetNowIndex", [](TMyPEQType8& t) { t.SetNowIndex(3); }, 0},
        {"ChangeLanguage", [](TMyPEQType8& t) { t.ChangeLanguage(); }, 0},
        {"colours", [](TMyPEQType8& t) { t.SetEditBackColor(clYellow), t.SetBypassBackColor(clGray); }, 0},
        {"resize and relayout", [](TMyPEQType8& t) { t.SetBounds(0, 0, 600, 300), t.RePaint(); }, 0},
        {"mouse down in an edit",
         [](TMyPEQType8& t) { t.QEdit(4)->MouseDown(TMouseButton::mbLeft, {}, 5, 6); }, 0},
        {"leave an unchanged edit", [](TMyPEQType8& t) { t.QEdit(4)->DoExit(); }, 1},
        {"invalid text", [](TMyPEQType8& t) { Type(t.GainEdit(4), "abc", Confirm::Leave); }, 1},
        {"pick a type", [](TMyPEQType8& t) { t.TypeList(5)->UserPick(6); }, 1},
        {"click bypass", [](TMyPEQType8& t) { t.BypassButton(6)->Click(); }, 1},
    };
    for (const auto& c : cases) {
        tb.changes = 0;
        // Each action must raise exactly its listed number of events.
        c.run(*tb.t);
        EXPECT_EQ(tb.changes, c.events) << c.action;
    }
    // Only the "mouse down in an edit" case reaches the handler.
    EXPECT_EQ(mouseDowns, 1);
    EXPECT_EQ(tb.t->GetChannelNumber(), 8);
    // The last cases leave row 6 current through the bypass click and row 5 as previous through
    // the type pick, and that pick stored type 6 in row 5.
    EXPECT_EQ(tb.t->GetNowIndex(), 6);
    EXPECT_EQ(tb.t->GetPreviousIndex(), 5);
    EXPECT_EQ(tb.t->GetTypeValue(5), 6);
}

TEST(MyPEQType8Test, HighlightFollowsTheSelectedRow) {
    Table tb;
    tb.t->RePaint();
    // Taken after the first layout, while row 0 is current but not highlighted, so this is the
    // unselected text colour.
    const TColor normal = tb.t->NormalTextColor();
    ASSERT_NE(normal, TPeqBandTable::SelectedTextColor);
    // Builds one character per row: S for the selected colour, '.' for the normal one, '?' for
    // anything else. It also checks that all three edits of a row share one colour.
    auto rows = [&] {
        std::string s;
        for (int r = 0; r < 8; ++r) {
            const TColor c = tb.t->FreqEdit(r)->Font()->Color();
            EXPECT_EQ(c, tb.t->QEdit(r)->Font()->Color());
            EXPECT_EQ(c, tb.t->GainEdit(r)->Font()->Color());
            s += c == TPeqBandTable::SelectedTextColor ? 'S' : c == normal ? '.' : '?';
        }
        return s;
    };
    const struct {
        const char* step;
        std::function<void()> run;
        const char* rows;
        int current;
    } steps[] = {
        {"same row as at start", [&] { tb.t->SetNowIndex(0); }, "........", 0},
        {"other row", [&] { tb.t->SetNowIndex(2); }, "..S.....", 2},
        {"user edits row 5", [&] { Type(tb.t->FreqEdit(5), "2k", Confirm::Enter); }, "..S.....", 5},
        {"main window answers", [&] { tb.t->SetNowIndex(tb.t->GetNowIndex()); }, ".....S..", 5},
        {"repeated answer", [&] { tb.t->SetNowIndex(5); }, ".....S..", 5},
        {"same row acted on again", [&] { tb.t->BypassButton(5)->Click(), tb.t->SetNowIndex(5); }, ".....S..",
         5},
        {"no row", [&] { tb.t->SetNowIndex(-1); }, "........", 5},
        {"row 7", [&] { tb.t->SetNowIndex(7); }, ".......S", 7},
        {"beyond the rows in use", [&] { tb.t->SetNowIndex(15); }, "........", 15},
        {"back to row 1", [&] { tb.t->SetNowIndex(1); }, ".S......", 1},
    };
    // The steps share the table. Editing row 5 makes it current but leaves the highlight on row 2
    // until the main window answers with SetNowIndex. -1 clears the highlight and keeps row 5
    // current; 15 becomes current with nothing highlighted.
    for (const auto& s : steps) {
        s.run();
        EXPECT_EQ(rows(), s.rows) << s.step;
        EXPECT_EQ(tb.t->GetNowIndex(), s.current) << s.step;
    }
    // A relayout while row 0 is highlighted keeps the real normal colour.
    tb.t->SetNowIndex(0);
    ASSERT_EQ(rows(), "S.......");
    // A relayout while row 0 is highlighted must not take the selected colour as the new normal
    // colour.
    tb.t->SetBounds(0, 0, 540, 270);
    tb.t->RePaint();
    EXPECT_EQ(tb.t->NormalTextColor(), normal);
    tb.t->SetNowIndex(3);
    EXPECT_EQ(rows(), "...S....");
    // SetColor ignores rows outside the rows in use.
    tb.t->SetColor(8, clRed);
    tb.t->SetColor(-1, clRed);
    EXPECT_NE(tb.t->FreqEdit(8)->Font()->Color(), clRed);
}

TEST(MyPEQType8Test, BypassButtonsShowTheBandState) {
    Table tb;
    tb.t->RePaint();
    auto colours = [&] {
        std::string s;
        for (int r = 0; r < 8; ++r) {
            const TColor c = tb.t->BypassButton(r)->Color();
            // B for the bypass colour RGB(255, 128, 128), '.' for the silver back colour the
            // fixture sets, '?' for anything else.
            s += c == RGB(255, 128, 128) ? 'B' : c == clSilver ? '.' : '?';
        }
        return s;
    };
    EXPECT_EQ(colours(), "........");
    // Bypass set through both setters, on rows 1 and 4, must colour both buttons.
    tb.t->SetBypassValue(1, true);
    tb.t->SetEqParamValue(4, 1000, 20, 0, 0, true);
    EXPECT_EQ(colours(), ".B..B...");
    EXPECT_TRUE(tb.t->GetBypassValue(4));
    // A click toggles row 1 back to active, restores its colour and makes it the current row.
    tb.t->BypassButton(1)->Click();
    EXPECT_EQ(colours(), "....B...");
    EXPECT_FALSE(tb.t->GetBypassValue(1));
    EXPECT_EQ(tb.t->GetNowIndex(), 1);

    // Without a handler a click still colours its button, but the setter leaves the colours alone.
    Table bare(8, false);
    bare.t->RePaint();
    bare.t->BypassButton(2)->Click();
    EXPECT_EQ(bare.t->BypassButton(2)->Color(), RGB(255, 128, 128));
    bare.t->SetBypassValue(3, true);
    EXPECT_EQ(bare.t->BypassButton(3)->Color(), clSilver);
    EXPECT_TRUE(bare.t->GetBypassValue(3));

    // On screen the bypassed button's face is the bypass colour, the active ones the back colour.
    QImage img = tb.t->RenderToImage();
    auto face = [&](int row) {
        TPkButton* b = tb.t->BypassButton(row);
        // Samples 6 px right and 4 px down inside the button, on its face, and masks off the alpha
        // byte.
        return img.pixel(b->Left() + 6, b->Top() + 4) & 0xFFFFFFu;
    };
    // The masked pixel equals the bypass colour RGB(255, 128, 128); row 0, which is not bypassed,
    // shows the silver back colour.
    EXPECT_EQ(face(4), 0xFF8080u);
    EXPECT_EQ(face(0), 0xC0C0C0u);
}

TEST(MyPEQType8Test, GeometryOfTheMainWindowTables) {
    for (int rows : {8, 9}) {
        Table tb(rows);
        tb.t->RePaint();
        // Row pitch depends on the row count: 29 px for 8 rows and 26 px for 9. With 9 rows, row 8
        // sits at y = 22 + 26 * 8 = 230.
        const int pitch = rows == 8 ? 29 : 26;
        for (int r = 0; r < rows; ++r) {
            const int y = 22 + pitch * r;
            SCOPED_TRACE("rows " + std::to_string(rows) + " row " + std::to_string(r));
            // The number label is one pitch tall, starts 1 px below the edits and spans x 12 to
            // 32.
            EXPECT_EQ(tb.t->NumberLabel(r)->BoundsRect(), (TRect{12, y + 1, 32, y + 1 + pitch}));
            EXPECT_EQ(tb.t->NumberLabel(r)->Caption(), std::to_string(r + 1));
            // The edit columns are 101 px apart and each edit is 93 px wide.
            EXPECT_EQ(tb.t->FreqEdit(r)->Left(), 40);
            EXPECT_EQ(tb.t->QEdit(r)->Left(), 141);
            EXPECT_EQ(tb.t->GainEdit(r)->Left(), 242);
            for (TEdit* e : {tb.t->FreqEdit(r), tb.t->QEdit(r), tb.t->GainEdit(r)}) {
                EXPECT_EQ(e->Width(), 93);
                EXPECT_EQ(e->Top(), y);
                EXPECT_TRUE(e->Visible());
            }
            // The type list lines up with the row's edits and button, top and bottom.
            EXPECT_EQ(tb.t->TypeList(r)->BoundsRect(), (TRect{343, y, 444, y + tb.t->GainEdit(r)->Height()}));
            EXPECT_EQ(tb.t->BypassButton(r)->Left(), 450);
            EXPECT_EQ(tb.t->BypassButton(r)->Width(), 79);
            EXPECT_EQ(tb.t->BypassButton(r)->Top(), y);
            EXPECT_EQ(tb.t->BypassButton(r)->Height(), tb.t->GainEdit(r)->Height());
            // The default caption is padded with spaces.
            EXPECT_EQ(tb.t->BypassButton(r)->Caption(), "   BYPASS   ");
        }
        // Rows past the count are hidden, and their buttons are moved down to y 10000.
        for (int r = rows; r < TPeqBandTable::MaxRows; ++r) {
            EXPECT_FALSE(tb.t->FreqEdit(r)->Visible());
            EXPECT_FALSE(tb.t->TypeList(r)->Visible());
            EXPECT_EQ(tb.t->BypassButton(r)->Top(), 10000);
        }
        // The band numbers keep their colour cycle and 12-point font.
        EXPECT_EQ(tb.t->NumberLabel(0)->Font()->Color(), RGB(255, 0, 0));
        EXPECT_EQ(tb.t->NumberLabel(6)->Font()->Color(), RGB(166, 202, 240));
        EXPECT_EQ(tb.t->NumberLabel(0)->Font()->Size(), 12);
        // Titles stay hidden unless SetTitleVisable turns them on.
        EXPECT_FALSE(tb.t->Title(1)->Visible());
    }
    // The spinner and title flags act on the layout only: narrower edits, rows 13 px lower.
    Table tb;
    tb.t->SetUpdownVisable(true);
    tb.t->SetTitleVisable(true);
    tb.t->RePaint();
    // With the spinner flag on, edits are 20 px narrower (73 instead of 93). The title flag moves
    // rows down 13 px.
    EXPECT_EQ(tb.t->FreqEdit(0)->Width(), 73);
    EXPECT_EQ(tb.t->FreqEdit(0)->Top(), 22 + 13);
    EXPECT_TRUE(tb.t->Title(2)->Visible());
    EXPECT_EQ(tb.t->Title(2)->Caption(), "Q");
    // Rows added after a layout are placed and shown at the next one.
    tb.t->SetChannelNumber(9);
    tb.t->SetBounds(0, 0, 536, 271);
    tb.t->RePaint();
    EXPECT_TRUE(tb.t->FreqEdit(8)->Visible());
    EXPECT_EQ(tb.t->TypeList(8)->ItemIndex(), 0);
}

TEST(MyPEQType8Test, RelayoutAndLanguageChangeKeepEveryRowsType) {
    // The main window fills a table after a read-back before it is first shown.
    Table tb(9);
    // The language is set before the values, as the main window does after a read-back.
    tb.Language(kEnglishTypes, "Bypass");
    for (int r = 0; r < 9; ++r)
        tb.t->SetEqParamValue(r, 1000, 20, 0, r, false);
    auto types = [&] {
        std::vector<int> v;
        for (int r = 0; r < 9; ++r)
            v.push_back(tb.t->GetTypeValue(r));
        return v;
    };
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(types(), expected);
    tb.changes = 0;
    (void)tb.t->RenderToImage(); // the first paint lays the table out for its real size
    EXPECT_EQ(types(), expected);
    tb.t->SetBounds(0, 0, 700, 320);
    (void)tb.t->RenderToImage();
    // Columns grow with the width: (700 - 68) / 5 is 126 in integer division, so the gain edit's
    // left is 32 + 252 + 24 = 308.
    EXPECT_EQ(tb.t->GainEdit(0)->Left(), 32 + 2 * ((700 - 68) / 5) + 24);
    EXPECT_EQ(types(), expected);
    tb.Language(kChineseTypes, "旁路");
    EXPECT_EQ(types(), expected);
    // Neither relayout nor the language change may raise change events.
    EXPECT_EQ(tb.changes, 0);
    // Row 3 still shows type 3, now under its Chinese name.
    EXPECT_EQ(tb.t->TypeList(3)->Text(), "高切-6dB");
    EXPECT_EQ(tb.t->BypassButton(0)->Caption(), "旁路");
}

TEST(MyPEQType8Test, TypeListsShowTheUnitsTypeOrder) {
    // Built in, before any language is set: low-pass at 3 and 4, high-pass at 5 and 6.
    Table built;
    // Without any value set, each list starts on type 1, not type 0.
    EXPECT_EQ(built.t->GetTypeValue(0), 1) << "the lists start at the second type";
    TStrings* items = built.t->TypeList(0)->Items();
    ASSERT_EQ(items->Count(), 9);
    // The built-in texts are padded with spaces.
    EXPECT_EQ(items->Get(3), " LPF -6dB   ");
    EXPECT_EQ(items->Get(4), " LPF -12dB  ");
    EXPECT_EQ(items->Get(5), " HPF -6dB   ");
    EXPECT_EQ(items->Get(6), " HPF -12dB  ");

    // Texts stored before the lists exist are the ones they show, in English and Chinese.
    for (const auto* names : {&kEnglishTypes, &kChineseTypes}) {
        Table tb;
        tb.Language(*names, "Bypass");
        // The first and last of the eight rows are checked.
        for (int r : {0, 7}) {
            TStrings* list = tb.t->TypeList(r)->Items();
            ASSERT_EQ(list->Count(), 9);
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(list->Get(i), (*names)[static_cast<size_t>(i)]);
        }
        (void)tb.t->RenderToImage();
        EXPECT_EQ(tb.t->TypeList(2)->Items()->Get(4), (*names)[4]);
    }

    // Stored texts reach the lists only with the language change (or a relayout).
    Table tb;
    tb.Language(kEnglishTypes, "Bypass");
    // Stored texts change nothing on screen until ChangeLanguage is called again.
    tb.t->SetEqTypeString("changed", 0);
    tb.t->SetBypassString("later");
    EXPECT_EQ(tb.t->TypeList(0)->Items()->Get(0), "Peak");
    EXPECT_EQ(tb.t->BypassButton(0)->Caption(), "Bypass");
    tb.t->ChangeLanguage();
    EXPECT_EQ(tb.t->TypeList(0)->Items()->Get(0), "changed");
    EXPECT_EQ(tb.t->BypassButton(0)->Caption(), "later");
}

TEST(MyPEQType8Test, WheelOverATypeListChangesNothing) {
    Table tb;
    tb.t->RePaint();
    tb.t->SetTypeValue(2, 4);
    tb.changes = 0;
    int wheels = 0;
    // The main window's handler, which always keeps the list from moving.
    tb.t->OnPeqTypeMouseWheel = [&](TObject* sender, TShiftState, int delta, TPoint, bool& handled) {
        EXPECT_EQ(sender, tb.t->TypeList(2));
        EXPECT_NE(delta, 0);
        handled = true;
        ++wheels;
    };
    for (int delta : {-120, 120, -240})
        tb.t->TypeList(2)->DoMouseWheel({}, delta, {350, 80});
    EXPECT_EQ(wheels, 3);
    // The type, the event count and the current row (still 0) must all stay unchanged.
    EXPECT_EQ(tb.t->GetTypeValue(2), 4);
    EXPECT_EQ(tb.changes, 0);
    EXPECT_EQ(tb.t->GetNowIndex(), 0);
}

TEST(MyPEQType8Test, RegisteredForLayouts) {
    // Registers TMyPEQType8 so the layout reader can make it by class name.
    RegisterControlClasses();
    TForm form(nullptr);
    auto errors = form.LoadLayoutText(R"(object fmPeq: TForm
  object peqPeqOut2: TMyPEQType8
    Left = -11
    Top = -20
    Width = 536
    Height = 270
    Tag = 3
    GroupStyle = gsCustom
    Transparent = True
    UpdownVisable = False
    ChannelNumber = 9
    LabelColor = clBackground
    EditBackColor = clWhite
    BypassBackColor = clSilver
  end
end
)");
    // The streamed message is built only when the expectation fails, and errors then has at least
    // one entry for front().
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto* t = dynamic_cast<TMyPEQType8*>(form.FindComponent("peqPeqOut2"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetChannelNumber(), 9);
    EXPECT_EQ(t->Tag(), 3);
    EXPECT_FALSE(t->UpdownVisable());
    EXPECT_EQ(t->EditBackColor(), clWhite);
    // The colours set in the layout reach the row controls, including row 8, which exists because
    // ChannelNumber is 9.
    EXPECT_EQ(t->FreqEdit(0)->Color(), clWhite);
    EXPECT_EQ(t->BypassButton(8)->Color(), clSilver);
    t->RePaint();
    // With 9 rows the pitch is 26, so row 8 sits at 22 + 26 * 8 = 230.
    EXPECT_EQ(t->FreqEdit(8)->Top(), 22 + 26 * 8);
}

// What a row shows and holds, for comparing two tables row by row.
std::string RowState(const TPeqBandTable& t, int r) {
    std::string out;
    // Records bounds, visibility, colour, font name, height and colour, and tag for one control,
    // so two tables differ in the string wherever they differ on screen.
    auto add = [&](const TControl* c) {
        const TRect b = c->BoundsRect();
        out += std::to_string(b.Left) + "," + std::to_string(b.Top) + "," + std::to_string(b.Right) + "," +
               std::to_string(b.Bottom) + (c->Visible() ? " shown" : " hidden") + " colour " +
               std::to_string(c->Color()) + " font " + c->Font()->Name() + "/" +
               std::to_string(c->Font()->Height()) + "/" + std::to_string(c->Font()->Color()) + " tag " +
               std::to_string(c->Tag()) + "; ";
    };
    // The row's six controls in a fixed order, so both strings line up part by part.
    for (const TControl* c : std::initializer_list<const TControl*>{
             t.FreqEdit(r), t.QEdit(r), t.GainEdit(r), t.NumberLabel(r), t.TypeList(r), t.BypassButton(r)})
        add(c);
    // Adds the texts and captions, the list's item count and the selected index.
    out += t.FreqEdit(r)->Text() + "|" + t.QEdit(r)->Text() + "|" + t.GainEdit(r)->Text() + "|" +
           t.NumberLabel(r)->Caption() + "|" + t.BypassButton(r)->Caption() + "|" +
           std::to_string(t.TypeList(r)->Items()->Count()) + "/" + std::to_string(t.TypeList(r)->ItemIndex());
    return out;
}

// The window's Tab order from a table to the next control outside it: titles and rows by what they are.
std::vector<std::string> TabChain(const TPeqBandTable& t) {
    std::vector<std::string> out;
    // Follows Qt's focus chain from the table's widget and stops at the first widget outside the
    // table, so the list ends just before the next control.
    for (QWidget* w = t.Widget()->nextInFocusChain(); t.Widget()->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        // Widgets that are neither a title nor a row part stay "?".
        std::string what = "?";
        for (int k = 0; k < 6; ++k)
            if (w == t.Title(k)->Widget())
                what = "title " + std::to_string(k);
        // Only rows already made are searched. k numbers the parts in the order frequency, Q,
        // gain, number label, type list, bypass button.
        for (int r = 0; r < t.MadeRows(); ++r) {
            const TControl* parts[] = {t.FreqEdit(r),    t.QEdit(r),    t.GainEdit(r),
                                       t.NumberLabel(r), t.TypeList(r), t.BypassButton(r)};
            for (int k = 0; k < 6; ++k)
                if (w == parts[k]->Widget())
                    what = std::to_string(r) + "." + std::to_string(k);
        }
        out.push_back(what);
    }
    return out;
}

// What the table reports of its rows and selection.
std::string Reported(TPeqBandTable& t) {
    // Uses getters only, so it works before any row controls exist.
    std::string out =
        "now " + std::to_string(t.GetNowIndex()) + " previous " + std::to_string(t.GetPreviousIndex());
    // Covers rows 0 to 20, because row 20, outside the rows shown, is set in the lazy-creation
    // test. A bypassed row prints "off".
    for (int r = 0; r < 21; ++r)
        out += "; " + std::to_string(r) + ": " + std::to_string(FreqToIndex(t.GetFreqValue(r))) + " " +
               std::to_string(t.GetQValue(r)) + " " + std::to_string(t.GetGainValue(r)) + " " +
               std::to_string(t.GetTypeValue(r)) + (t.GetBypassValue(r) ? " off" : " on");
    return out;
}

void SendClick(QWidget* w) {
    // Clicks the centre. The release carries NoButton because no button is held once it is
    // released.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void SendText(QWidget* w, const std::string& text) {
    for (char ch : text) {
        // Key_A only fills the key field; the edit reads the character from the event's text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(w, &press);
    }
}

void SendKey(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// A table read from a layout makes no row controls until it is first shown (or painted, or a row's
// control is asked for); all that was set before is then shown, as a table made in code with all its
// rows shows it after the same calls, and the rows take their place in the window's Tab order.
TEST(MyPEQType8Test, ALayoutsTableMakesItsRowsWhenFirstShownWithWhatWasSetBefore) {
    RegisterControlClasses();
    // The same properties go to the layout-read table as layout text and to the code-built one
    // through SetPropText, so both start from identical settings.
    const std::vector<std::pair<std::string, std::string>> props = {
        {"Left", "-11"},
        {"Top", "-14"},
        {"Width", "536"},
        {"Height", "270"},
        {"ChannelNumber", "9"},
        {"GroupStyle", "gsCustom"},
        {"Transparent", "True"},
        {"LabelColor", "clBackground"},
        {"ParentFont", "False"},
        {"Font.Name", "Tahoma"},
        {"EditBackColor", "clWhite"},
        {"BypassBackColor", "clSilver"},
        {"Font.Height", "-13"},
        {"Font.Color", "clWindowText"},
    };
    // Font.Name is the only value written in quotes. edAfter follows the table so the Tab-order
    // check has a next control.
    std::string text =
        "object fmPeq: TForm\n  Width = 600\n  Height = 320\n  object peqPeqOut2: TMyPEQType8\n";
    for (const auto& [name, value] : props)
        text += "    " + name + " = " + (name == "Font.Name" ? "\"" + value + "\"" : value) + "\n";
    text += "  end\n  object edAfter: TEdit\n  end\nend\n";
    TForm read(nullptr);
    const auto errors = read.LoadLayoutText(text);
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto& lazy = *dynamic_cast<TMyPEQType8*>(read.FindComponent("peqPeqOut2"));

    TForm host(nullptr);
    host.SetBounds(0, 0, 600, 320);
    TMyPEQType8 made(&host);
    made.SetParent(&host);
    for (const auto& [name, value] : props)
        ASSERT_TRUE(SetPropText(made, name, value)) << name;
    TEdit after(&host);
    after.SetParent(&host);
    ASSERT_EQ(made.MadeRows(), TPeqBandTable::MaxRows);

    int changes[2] = {0, 0};
    TPeqBandTable* tables[2] = {&lazy, &made};
    for (int k = 0; k < 2; ++k)
        tables[k]->OnChange = [&changes, k](TObject*) { ++changes[k]; };
    // Same steps as Table::Language, but for any TPeqBandTable.
    auto language = [](TPeqBandTable& t, const std::vector<std::string>& names, const std::string& bypass) {
        for (int i = 0; i < 9; ++i)
            t.SetEqTypeString(names[static_cast<size_t>(i)], i);
        t.SetBypassString(bypass);
        t.ChangeLanguage();
    };
    // What the main window does before a page is first shown: language, the unit's values, a selected
    // band, colours and more rows; the table reports the same as a table with its rows all along.
    const std::vector<std::pair<const char*, std::function<void(TPeqBandTable&)>>> before = {
        {"language", [&](TPeqBandTable& t) { language(t, kChineseTypes, "旁路"); }},
        {"whole rows",
         [](TPeqBandTable& t) {
             t.SetEqParamValue(0, 31.5, 20, -3.5, 1, false);
             t.SetEqParamValue(4, 1000, 56, -12, 0, true);
             // The list then selects nothing; only the value is kept.
             t.SetEqParamValue(6, 4000, 10, 1.5, 12, false); // no such type: the list selects none
             t.SetEqParamValue(20, 2000, 10, -3, 2, true);   // a row not shown
         }},
        {"single values",
         [](TPeqBandTable& t) {
             t.SetFreqValue(1, 63);
             t.SetQValue(2, 30);
             t.SetGainValue(3, -4.56);
             t.SetTypeValue(5, 7);
             t.SetBypassValue(7, true);
         }},
        {"selected band", [](TPeqBandTable& t) { t.SetNowIndex(3), t.SetNowIndex(5); }},
        {"colours",
         [](TPeqBandTable& t) {
             t.SetEditBackColor(clYellow), t.SetBypassBackColor(clSilver), t.SetColor(8, clRed);
         }},
        {"more rows and titles",
         [](TPeqBandTable& t) { t.SetChannelNumber(10), t.SetTitleVisable(true), t.SetUpdownVisable(true); }},
        {"language again", [&](TPeqBandTable& t) { language(t, kEnglishTypes, "Bypass"); }},
        {"a value after the language", [](TPeqBandTable& t) { t.SetTypeValue(9, 3); }},
    };
    for (const auto& [step, run] : before) {
        for (TPeqBandTable* t : tables)
            run(*t);
        EXPECT_EQ(Reported(lazy), Reported(made)) << step;
        EXPECT_EQ(changes[0], changes[1]) << step;
        EXPECT_EQ(lazy.MadeRows(), 0) << step;
    }

    // Made when the window shows the table, before anything is painted: the rows shown and the one used.
    read.Show();
    host.Show();
    EXPECT_EQ(lazy.MadeRows(), 21);
    auto compare = [&](const std::string& when, std::initializer_list<int> rows) {
        for (int r : rows)
            EXPECT_EQ(RowState(lazy, r), RowState(made, r)) << when << ", row " << r;
        EXPECT_EQ(Reported(lazy), Reported(made)) << when;
    };
    compare("shown", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20});
    // 63 Hz, set before the rows existed, shows its grid snap 62.5Hz.
    EXPECT_EQ(lazy.FreqEdit(1)->Text(), "62.5Hz");
    // Row 9's type 3 was set after the second language step and shows that language's name.
    EXPECT_EQ(lazy.TypeList(9)->Text(), "LP -6dB");
    EXPECT_EQ(lazy.FreqEdit(5)->Font()->Color(), TPeqBandTable::SelectedTextColor);
    EXPECT_EQ(lazy.BypassButton(4)->Color(), TPeqBandTable::BypassedColor);

    // The rows follow the titles in the Tab order, before the control after the table.
    std::vector<std::string> chain = TabChain(made);
    // The code-built chain is cut to the 6 titles plus the 21 rows of 6 parts that the lazy table
    // has.
    chain.resize(6 + 21 * 6);
    EXPECT_EQ(TabChain(lazy), chain);
    QWidget* last = lazy.BypassButton(20)->Widget();
    // The last row's button must lead to the control after the table, so Tab leaves the table in
    // layout order.
    EXPECT_EQ(last->nextInFocusChain(), dynamic_cast<TControl*>(read.FindComponent("edAfter"))->Widget());

    for (TPeqBandTable* t : tables)
        (void)t->RenderToImage();
    compare("laid out", {0, 9, 10, 20});
    EXPECT_EQ(lazy.RenderToImage(), made.RenderToImage());

    // The user's keys and clicks reach the rows made late as they reach the others.
    for (TPeqBandTable* t : tables) {
        QWidget* gain = t->GainEdit(2)->Widget();
        gain->setFocus();
        // End followed by eight Backspaces clears the edit, since no text is longer than eight
        // characters here, and Return then commits "-6.5".
        SendKey(gain, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            SendKey(gain, Qt::Key_Backspace);
        SendText(gain, "-6.5");
        SendKey(gain, Qt::Key_Return, "\r");
        SendClick(t->BypassButton(1)->Widget());
        // Answers as the main window does so the highlight follows the clicked row.
        t->SetNowIndex(t->GetNowIndex());
    }
    EXPECT_EQ(lazy.GainEdit(2)->Text(), "-6.5dB");
    EXPECT_TRUE(lazy.GetBypassValue(1));
    EXPECT_EQ(lazy.GetNowIndex(), 1);
    EXPECT_EQ(changes[0], changes[1]);
    compare("edited by the user", {1, 2, 5});

    for (TPeqBandTable* t : tables) {
        // Twelve rows plus a resize make the lazy table create all MaxRows rows, so rows 30 and 49
        // can be compared.
        t->SetChannelNumber(12);
        t->SetBounds(0, 0, 536, 300);
        (void)t->RenderToImage();
    }
    compare("twelve rows", {0, 9, 11, 12, 30, 49});
    EXPECT_EQ(lazy.MadeRows(), TPeqBandTable::MaxRows);
    EXPECT_EQ(lazy.RenderToImage(), made.RenderToImage());
}

// A table of a page never shown makes no rows; one painted without a show event (a picture of a
// hidden page), or whose row is asked for, makes them then.
TEST(MyPEQType8Test, ALayoutsTableMakesItsRowsWhenPaintedOrAskedFor) {
    RegisterControlClasses();
    const char* layout = R"(object fmPeq: TForm
  object page: TPanel
    Visible = False
    object peqPeqInA: TMyPEQType8
      Width = 536
      Height = 270
      ChannelNumber = 8
      BypassBackColor = clSilver
    end
  end
end
)";
    for (const char* how : {"painted", "asked for"}) {
        TForm form(nullptr);
        ASSERT_TRUE(form.LoadLayoutText(layout).empty());
        auto& t = *dynamic_cast<TMyPEQType8*>(form.FindComponent("peqPeqInA"));
        // Set while the table has no rows; the values must survive until the rows are made.
        t.SetEqParamValue(2, 500, 20, 3, 2, true);
        form.Show();
        // The page is hidden, so showing the form does not make the rows.
        EXPECT_EQ(t.MadeRows(), 0) << how << ": on a hidden page";
        // The "painted" pass makes the rows by rendering; the "asked for" pass makes them at the
        // GainEdit call below.
        if (std::string(how) == "painted") {
            (void)t.RenderToImage();
            EXPECT_EQ(t.MadeRows(), 8);
        }
        EXPECT_EQ(t.GainEdit(2)->Text(), "3dB") << how;
        EXPECT_EQ(t.TypeList(2)->ItemIndex(), 2) << how;
        // No OnChange handler is set, so the bypass set before creation does not colour the
        // button.
        EXPECT_EQ(t.BypassButton(2)->Color(), clSilver) << how << ": no change handler, no colouring";
        EXPECT_EQ(t.MadeRows(), 8) << how;
    }
}

} // namespace

namespace {

// Renders an output table as the main window shows it; with KV_SCREENSHOT_DIR set the picture is kept.
TEST(MyPEQType8Test, RendersAnOutputTable) {
    Table tb(9);
    // The one-argument SetColor, unlike the per-row overload used elsewhere.
    tb.t->SetColor(clBtnFace);
    tb.Language(kEnglishTypes, "Bypass");
    const struct {
        double hz, q, dB;
        int type;
        bool bypass;
    } bands[] = {{31.5, 20, -3.5, 1, false}, {63, 30, 2, 0, false},    {125, 16, -6, 0, false},
                 {250, 40, 4.5, 0, false},   {1000, 56, -12, 0, true}, {2000, 20, 0, 7, false},
                 {4000, 10, 1.5, 0, false},  {8000, 20, 3, 2, false},  {16000, 20, 0, 3, false}};
    // The q field holds Q indexes, as SetEqParamValue takes them.
    for (int r = 0; r < 9; ++r) {
        const auto& b = bands[r];
        tb.t->SetEqParamValue(r, b.hz, b.q, b.dB, b.type, b.bypass);
    }
    tb.t->SetNowIndex(2);
    (void)tb.t->RenderToImage();
    // The first render lays the table out; this second one is the picture that gets checked and
    // saved.
    QImage img = tb.t->RenderToImage();
    ASSERT_EQ(img.width(), 536);
    // The bypassed band's button and a white edit field.
    TPkButton* b = tb.t->BypassButton(4);
    // Row 4 is the bypassed band, so its face has the bypass colour.
    EXPECT_EQ(img.pixel(b->Left() + 6, b->Top() + 4) & 0xFFFFFFu, 0xFF8080u);
    TEdit* e = tb.t->FreqEdit(0);
    // Samples inside the edit, 4 px from its left and halfway down, where the white back colour
    // shows.
    EXPECT_EQ(img.pixel(e->Left() + 4, e->Top() + e->Height() / 2) & 0xFFFFFFu, 0xFFFFFFu);
    // Pictures are saved only when the variable is set: the English table and then the same table
    // in Chinese.
    if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) {
        EXPECT_TRUE(img.save(QString::fromUtf8(dir) + "/band-table-type8.png"));
        tb.Language(kChineseTypes, "旁路");
        EXPECT_TRUE(tb.t->RenderToImage().save(QString::fromUtf8(dir) + "/band-table-type8-zh.png"));
    }
}

} // namespace

namespace {

TEST(MyPEQType8Test, TypingStopsAtSevenCharactersButLongerValuesShowWhole) {
    Table tb;
    TEdit* e = tb.t->FreqEdit(0);
    // 20.16KHz has eight characters, more than typing allows, yet a set value shows in full.
    tb.t->SetFreqValue(0, 20158.7);
    EXPECT_EQ(e->Text(), "20.16KHz");
    // The control's text must match what the Qt line edit holds.
    EXPECT_EQ(QString::fromUtf8(e->Text().c_str()), static_cast<QLineEdit*>(e->Widget())->text());
    const struct {
        const char* text;
        char key;
        bool taken;
    } cases[] = {
        {"1234567", '8', false}, {"123456", '7', true}, {"1234567", '\r', true}, {"1234567", '\b', true}};
    for (const auto& c : cases) {
        e->SetText(c.text);
        char key = c.key;
        // KeyPress clears the key to zero when it refuses it. At seven characters '8' is refused,
        // while Enter and Backspace still pass.
        e->KeyPress(key);
        EXPECT_EQ(key != 0, c.taken) << c.text << " + " << int(c.key);
    }
    // With part of the text selected, the typed character replaces it.
    e->SetText("1234567");
    e->SelectAll();
    char key = '9';
    // With all text selected, typing replaces it, so the limit does not block the key.
    e->KeyPress(key);
    EXPECT_EQ(key, '9');
}

} // namespace

namespace {

TEST(MyPEQType8Test, ThroughTheWidgetsOwnEvents) {
    Table tb;
    tb.t->RePaint();
    tb.t->SetFreqValue(1, 1000);
    TEdit* e = tb.t->FreqEdit(1);
    e->SetText("");
    // Eight characters typed; the edit takes only the first seven.
    for (char ch : std::string("1.5kHz99"))
        SendKey(e->Widget(), Qt::Key_A, QString(QChar(ch)));
    EXPECT_EQ(e->Text(), "1.5kHz9") << "seven characters typed at most";
    tb.changes = 0;
    // "1.5kHz9" is rejected on Enter, so the edit goes back to 1.00KHz.
    SendKey(e->Widget(), Qt::Key_Return, "\r");
    EXPECT_EQ(e->Text(), "1.00KHz") << "after the unit strips 1.5k is left, which is no number";
    SendKey(e->Widget(), Qt::Key_End, "");
    // Seven Backspaces from the end clear the seven-character text.
    for (int i = 0; i < 7; ++i)
        SendKey(e->Widget(), Qt::Key_Backspace, "");
    for (char ch : std::string("1.5k"))
        SendKey(e->Widget(), Qt::Key_A, QString(QChar(ch)));
    // The keypad Enter commits as Return does: 1.5k lands on index 188.
    SendKey(e->Widget(), Qt::Key_Enter, "\r");
    EXPECT_EQ(e->Text(), "1.52KHz");
    EXPECT_EQ(FreqToIndex(tb.t->GetFreqValue(1)), 188);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e->Widget(), &out);
    // Each commit raises one event even when the text is rejected: two Enters and one focus-out
    // give 3.
    EXPECT_EQ(tb.changes, 3) << "two Enter keys and leaving the edit";

    tb.t->SetTypeValue(1, 5);
    tb.t->OnPeqTypeMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    tb.changes = 0;
    for (int dy : {-120, 120}) {
        // A real Qt wheel event sent to the type list, with the handler marking it handled.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tb.t->TypeList(1)->Widget(), &wheel);
    }
    EXPECT_EQ(tb.t->GetTypeValue(1), 5);
    EXPECT_EQ(tb.changes, 0);
}

} // namespace

namespace {

// Calls outside the table's rows, Q grid or row count are ignored or clamped instead of reading
// beyond the tables or dividing by zero.
TEST(MyPEQType8Test, OutOfRangeCallsStayInside) {
    Table tb;
    tb.changes = 0;
    // Rows before the first and far past MaxRows. Setters ignore them, and getters return -1, 0.0
    // and false without raising events.
    for (int row : {-1, 50, 1000}) {
        tb.t->SetGainValue(row, 3);
        tb.t->SetEqParamValue(row, 1000, 20, 0, 0, true);
        EXPECT_EQ(tb.t->GetTypeValue(row), -1);
        EXPECT_EQ(tb.t->GetFreqValue(row), 0.0);
        EXPECT_FALSE(tb.t->GetBypassValue(row));
    }
    EXPECT_EQ(tb.changes, 0);
    // Q indexes are clamped: 500 shows the top 128.00 and -3 the bottom 0.40.
    tb.t->SetQValue(0, 500);
    EXPECT_EQ(tb.t->QEdit(0)->Text(), "128.00");
    tb.t->SetQValue(0, -3);
    EXPECT_EQ(tb.t->QEdit(0)->Text(), "0.40");
    // Zero rows with a small size must lay out without error and hide row 0.
    tb.t->SetChannelNumber(0);
    tb.t->SetBounds(0, 0, 300, 200);
    tb.t->RePaint();
    EXPECT_FALSE(tb.t->FreqEdit(0)->Visible());
}

} // namespace
