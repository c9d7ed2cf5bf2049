// Typed values in every value box that takes them, typed through key events into the focused box and
// confirmed with Enter: a valid value is applied (model, unit, box), one out of range is clamped as the
// box's kind of value is, a malformed one puts the last valid text back and sends nothing. Boxes shown
// read-only take no typing at all.

#include "tests/editors/EditorFixture.h"
#include "tests/support/TextSelection.h"

#include "link/Scales.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

using namespace editortest;
namespace code = kv::sim::code;

class TypedValuesTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        Connect();
        QWidget* window = main->Widget();
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    // Selects the box's text and types over it, then Enter, all as key events to the focused widget.
    void Type(kv::TWinControl& box, const std::string& text) {
        box.SetFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_End);
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, QString::fromStdString(text));
        QTest::keyClick(focused, Qt::Key_Return);
    }
};

struct TypedCase {
    const char* page;
    const char* box;
    const char* typed;
    const char* shown; // the box afterwards
    std::uint8_t code; // the record expected, 0 for none
    std::function<int(LUnitControl&)> value;
    int expected; // the model's value afterwards
};

TEST_F(TypedValuesTest, EveryValueBoxAppliesClampsOrRestores) {
    using M = LUnitControl;
    auto gain = [](int ch) { return [ch](M& m) { return static_cast<int>(m.GetGain(ch)); }; };
    auto delay = [](int ch) { return [ch](M& m) { return static_cast<int>(m.GetDelay(ch)); }; };
    auto mixA = [](int ch) { return [ch](M& m) { return static_cast<int>(m.GetMixLevel(ch, 0)); }; };
    auto mixB = [](int ch) { return [ch](M& m) { return static_cast<int>(m.GetMixLevel(ch, 1)); }; };
    auto comp = [](int ch, std::uint16_t CompRecord::*f) {
        return [ch, f](M& m) { return int(m.GetComp(ch).*f); };
    };
    auto limit = [](int ch, std::uint16_t LimitRecord::*f) {
        return [ch, f](M& m) { return int(m.GetLimit(ch).*f); };
    };
    auto gate = [](int ch, std::uint16_t GateRecord::*f) {
        return [ch, f](M& m) { return int(m.GetGate(ch).*f); };
    };
    const TypedCase cases[] = {
        // Gain, channel page and gain page: -60..+12 dB.
        {"Out3", "cvdGainOut3", "-12.5", "-12.5dB", code::Gain, gain(4), 155},
        {"Out3", "cvdGainOut3", "-12.5", "-12.5dB", 0, gain(4), 155},
        {"Out3", "cvdGainOut3", "+20", "+12.0dB", code::Gain, gain(4), 400},
        {"Out3", "cvdGainOut3", "1-2", "+12.0dB", 0, gain(4), 400},
        {"Gain", "cvdGainBackupInB", "-30.3dB", "-30.0dB", code::Gain, gain(1), 60},
        {"Gain", "cvdGainBackupInB", "-99", "-60.0dB", code::Gain, gain(1), 0},
        {"Gain", "cvdGainBackupInB", "dB", "-60.0dB", 0, gain(1), 0},
        // Delay in the unit shown (ms): 0..680 ms.
        {"Delay", "cvdDelayOut1", "1.5", "1.500 ms", code::Delay, delay(2), 144},
        {"Delay", "cvdDelayOut1", "900", "680.000 ms", code::Delay, delay(2), 65280},
        {"Delay", "cvdDelayOut1", "-1", "680.000 ms", 0, delay(2), 65280},
        {"Delay", "cvdDelayInA", "2ms", "2.000 ms", code::Delay, delay(0), 192},
        // Mix levels: -60..0 dB.
        {"Matrix", "cvdAMatrixOut1", "-6", "-6.0dB", code::Mix, mixA(2), 220},
        {"Matrix", "cvdAMatrixOut1", "+5", "+0.0dB", code::Mix, mixA(2), 280},
        {"Matrix", "cvdAMatrixOut1", "abc", "+0.0dB", 0, mixA(2), 280},
        {"Matrix", "cvdBMatrixOut4", "-45", "-45.0dB", code::Mix, mixB(5), 30},
        // Dynamics: levels -90..+20 dB (the fader's range), times 1..999 ms (release from 10 ms), ratio,
        // knee 0..12 dB.
        {"Comp", "cvdCompThresholdOut1", "-10", "-10.0dB", code::Comp, comp(2, &CompRecord::threshold), 160},
        {"Comp", "cvdCompThresholdOut1", "-200", "-90.0dB", code::Comp, comp(2, &CompRecord::threshold), 0},
        {"Comp", "cvdCompThresholdOut1", "x", "-90.0dB", 0, comp(2, &CompRecord::threshold), 0},
        {"Comp", "cvdCompAttackOut2", "30", "30ms", code::Comp, comp(3, &CompRecord::attack), 29},
        {"Comp", "cvdCompAttackOut2", "5000", "999ms", code::Comp, comp(3, &CompRecord::attack), 998},
        {"Comp", "cvdCompAttackOut2", "3.5", "999ms", 0, comp(3, &CompRecord::attack), 998},
        {"Comp", "cvdCompReleaseOut3", "100", "100ms", code::Comp, comp(4, &CompRecord::release), 99},
        {"Comp", "cvdCompRatioOut3", "1:4", "1:4.0", code::Comp, comp(4, &CompRecord::ratio), 9},
        {"Comp", "cvdCompRatioOut3", "99", "Limit", code::Comp, comp(4, &CompRecord::ratio), 15},
        {"Comp", "cvdCompRatioOut3", "2:1", "Limit", 0, comp(4, &CompRecord::ratio), 15},
        {"Comp", "cvdCompKneeOut4", "6", "6dB", code::Comp, comp(5, &CompRecord::knee), 6},
        {"Comp", "cvdCompKneeOut4", "20", "12dB", code::Comp, comp(5, &CompRecord::knee), 12},
        {"Comp", "cvdCompKneeOut4", "a", "12dB", 0, comp(5, &CompRecord::knee), 12},
        {"Limit", "cvdLimitThresholdOut2", "-3.5", "-3.5dB", code::Limit, limit(3, &LimitRecord::threshold),
         173},
        {"Limit", "cvdLimitAttackOut3", "0", "1ms", code::Limit, limit(4, &LimitRecord::attack), 0},
        {"Limit", "cvdLimitReleaseOut4", "10", "10ms", code::Limit, limit(5, &LimitRecord::release), 9},
        {"Limit", "cvdLimitKneeOut1", "3", "3dB", code::Limit, limit(2, &LimitRecord::knee), 3},
        {"Gate", "cvdGateThresholdInA", "-40", "-40.0dB", code::Gate, gate(0, &GateRecord::threshold), 100},
        {"Gate", "cvdGateThresholdInA", "+10", "+0.0dB", code::Gate, gate(0, &GateRecord::threshold), 180},
        {"Gate", "cvdGateAttackInB", "12", "12ms", code::Gate, gate(1, &GateRecord::attack), 11},
        {"Gate", "cvdGateReleaseInA", "", "100ms", 0, gate(0, &GateRecord::release), 99},
        {"Gate", "cvdGateHoldInB", "2000", "999ms", code::Gate, gate(1, &GateRecord::hold), 998},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.typed);
        ShowPage(c.page);
        auto& box = Get<kv::TRoundEdit>(c.box);
        Type(box, c.typed);
        Step(50);
        EXPECT_EQ(box.GetText(), c.shown);
        EXPECT_EQ(c.value(Model()), c.expected);
        const auto received = unit.Received();
        if (c.code) {
            ASSERT_FALSE(received.empty());
            for (const auto& r : received)
                EXPECT_EQ(r.code, c.code);
        } else {
            EXPECT_TRUE(received.empty());
        }
        unit.ClearReceived();
        EXPECT_TRUE(ImagesAgree());
    }
}

} // namespace

namespace {

// A slope list takes typed text through its edit part: text that names a slope picks it and sends it (the
// list completes what is typed), and once confirmed (Enter, or leaving the list) the list shows it; any
// other text sends nothing and, confirmed, puts the slope in force back, so the filter stays as its Bypass
// button shows it.
TEST_F(TypedValuesTest, SlopeListPicksATypedSlopeAndPutsBackAnyOtherText) {
    ShowPage("InA");
    auto& list = Get<kv::TPkComboBox>("pkcLowCutSlopInA");
    auto& bypass = Get<kv::TPkBmpButton>("pkbLowCutBypassInA");
    // The high-pass starts bypassed: the user switches it on first.
    Click(bypass);
    ASSERT_FALSE(bypass.Down());
    Step(50);
    ASSERT_EQ(Model().GetFilters(0).hpSlope, 20);
    unit.ClearReceived();
    const struct {
        const char* typed;
        const char* typing; // the list once typed, before the confirm: nothing of the text typed over
        Qt::Key confirm;
        const char* shown;  // the list afterwards
        std::uint8_t slope; // the slope code in force afterwards
        bool sends;
    } cases[] = {
        {"BW -12", "BW -12", Qt::Key_Return, "BW -12", 3, true},
        {"lk -24", "LK -24", Qt::Key_Tab, "LK -24", 10, true},
        {"ZZ", "ZZ", Qt::Key_Return, "LK -24", 10, false},
        {"-6", "-6", Qt::Key_Tab, "LK -24", 10, false},
        {"BL -48", "BL -48", Qt::Key_Return, "BL -48", 19, true},
        {"X1", "X1", Qt::Key_Tab, "BL -48", 19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        list.SetFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The whole text selected and typed over.
        QTest::keyClick(focused, Qt::Key_Home);
        QTest::keyClick(focused, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(focused, QString::fromStdString(c.typed));
        EXPECT_EQ(list.Text(), c.typing);
        QTest::keyClick(focused, c.confirm);
        Step(50);
        EXPECT_EQ(list.Text(), c.shown);
        EXPECT_EQ(list.ItemIndex(), c.slope - 1);
        EXPECT_EQ(Model().GetFilters(0).hpSlope, c.slope);
        EXPECT_FALSE(bypass.Down());
        const auto received = unit.Received();
        if (c.sends) {
            ASSERT_FALSE(received.empty());
            for (const auto& r : received)
                EXPECT_EQ(r.code, code::HighPass);
            // InA, frequency index 0, the slope picked last.
            EXPECT_EQ(received.back().payload, (kv::sim::Bytes{0, 0, 0, c.slope}));
        } else {
            EXPECT_TRUE(received.empty());
        }
        unit.ClearReceived();
        EXPECT_TRUE(ImagesAgree());
    }
}

// Texts typed one after another into a slope list, each confirmed with Enter or by leaving the list. A
// refused text puts the model's slope back (also one that a refresh set under the focused list) and
// leaves the list as if just focused, so the next text is read on its own. Typed text replaces a
// selection, whatever made it: a click on the text and Ctrl+A, Shift with the arrows, a double-click,
// the completion.
TEST_F(TypedValuesTest, SlopeListTakesTextsTypedOneAfterAnother) {
    ShowPage("InA");
    auto& list = Get<kv::TPkComboBox>("pkcLowCutSlopInA");
    auto& fader = Fader("isLowCutFreqInA");
    // The high-pass starts bypassed: the user switches it on first.
    ClickControl(Get<kv::TPkBmpButton>("pkbLowCutBypassInA"));
    // A refresh from a model (and unit) that holds `slope` for InA's high-pass: the list is set silently.
    const auto refreshTo = [&](std::uint8_t slope) {
        FilterRecord record = Model().GetFilters(0);
        record.hpSlope = slope;
        {
            TfmMain::UpdatingViewGuard quiet(*main);
            Model().SetHighPass(0, record);
        }
        unit.SetWord(kv::sim::off::ChannelRecord(0) + kv::sim::off::InHighSlope, slope | record.lpSlope << 8);
        main->RefreshAllPanels();
    };
    using Select = kvtest::Selection;
    struct Entry {
        const char* typed;                // null: a key moves the high-pass fader instead
        const char* shown;                // the list afterwards
        std::uint8_t sent;                // the slope code of the last frame the unit got, 0 for none
        Select select = Select::None;     // what selects text before the typing
        const char* typing = nullptr;     // the list once typed, before the confirm (null: not checked)
        Qt::Key confirm = Qt::Key_Return; // Qt::Key_unknown: none, the text stays as typed
    };
    const struct {
        const char* name;
        std::uint8_t start;     // the slope before the list takes the focus
        std::uint8_t refreshed; // the slope a refresh sets once it has the focus, 0 for none
        std::vector<Entry> entries;
    } sequences[] = {
        {"matching", 20, 0, {{"BW -18", "BW -18", 6}}},
        {"refused", 20, 0, {{"Q", "LK -48", 0}, {"zz", "LK -48", 0}}},
        {"refused then matching",
         20,
         0,
         {{"BW -18", "BW -18", 6}, {"Q", "BW -18", 0}, {"BL -12", "BL -12", 4}}},
        {"twice refused then matching",
         9,
         0,
         {{"X1", "BL -24", 0}, {"-6", "BL -24", 0}, {"lk -36", "LK -36", 15}}},
        {"after a silent refresh",
         20,
         9,
         {{"ZZ", "BL -24", 0}, {nullptr, "BL -24", 9}, {"BW -30", "BW -30", 11}}},
        {"matching, then typed over after a click",
         20,
         0,
         {{"BW -18", "BW -18", 6},
          {"ZZ", "BW -18", 0, Select::ClickAndAll, "ZZ"},
          {"LK -24", "LK -24", 10, Select::ClickAndAll, "LK -24"}}},
        {"matching, then typed over after a click and left",
         20,
         0,
         {{"BW -18", "BW -18", 6},
          {"ZZ", "BW -18", 0, Select::ClickAndAll, "ZZ", Qt::Key_Tab},
          {"lk -24", "LK -24", 10, Select::ClickAndAll, "LK -24", Qt::Key_Tab}}},
        {"matching, then typed over a selection made with Shift",
         20,
         0,
         {{"BW -18", "BW -18", 6},
          {"ZZ", "BW -18", 0, Select::ShiftHome, "ZZ"},
          {"ZZ", "BW -18", 0, Select::LastTwo, "BW -ZZ"},
          {"24", "BW -24", 8, Select::LastTwo, "BW -24"}}},
        {"left, then typed over a word picked with a double-click",
         20,
         0,
         {{"BW -18", "BW -18", 6, Select::None, "BW -18", Qt::Key_Tab},
          {"ZZ", "BW -18", 0, Select::DoubleClickLastWord, "BW -ZZ"},
          {"24", "BW -24", 8, Select::DoubleClickLastWord, "BW -24", Qt::Key_Tab}}},
        {"typed over the completion",
         20,
         0,
         {{"BW -1", "BW -12", 3, Select::None, "BW -12", Qt::Key_unknown},
          {"8", "BW -18", 6, Select::None, "BW -18"},
          {"B", "BW -6", 1, Select::ClickAndAll, "BW -6", Qt::Key_unknown},
          {"ZZ", "BW -6", 0, Select::All, "ZZ"}}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.name);
        fader.SetFocus();
        refreshTo(s.start);
        list.SetFocus();
        if (s.refreshed)
            refreshTo(s.refreshed);
        Step(50);
        unit.ClearReceived();
        for (const Entry& e : s.entries) {
            SCOPED_TRACE(e.typed ? e.typed : "fader");
            // A click on the text brings back the focus that leaving the list took.
            kvtest::SelectText(list.EditPart(), e.select);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(focused, list.Widget());
            if (e.typed) {
                QTest::keyClicks(focused, e.typed);
                if (e.typing) {
                    EXPECT_EQ(list.Text(), e.typing);
                }
                if (e.confirm != Qt::Key_unknown)
                    QTest::keyClick(focused, e.confirm);
            } else {
                QTest::keyClick(fader.Widget(), Qt::Key_PageUp);
            }
            Step(50);
            EXPECT_EQ(list.Text(), e.shown);
            EXPECT_EQ(Model().GetFilters(0).hpSlope, list.ItemIndex() + 1);
            // InA's high-pass frames only; the last one holds the slope.
            const auto received = unit.Received();
            for (const auto& r : received) {
                EXPECT_EQ(r.code, code::HighPass);
                EXPECT_EQ(r.payload.at(0), 0);
            }
            EXPECT_EQ(received.empty() ? 0 : received.back().payload.back(), e.sent);
            unit.ClearReceived();
            EXPECT_TRUE(ImagesAgree());
        }
    }
}

// The band table's cells: frequency, Q and gain of a row, clamped to the band's grids; a malformed entry
// shows the row's value again (the row's change then sends the band as it stands).
TEST_F(TypedValuesTest, BandRowCellsAndReadOnlyBoxes) {
    ShowPage("InA");
    kv::TMyPEQType8& table = Table("InA");
    const auto freq = [](PeqBand b) { return static_cast<int>(b.freq); };
    const auto q = [](PeqBand b) { return static_cast<int>(b.q); };
    const auto gain = [](PeqBand b) { return static_cast<int>(b.gain); };
    const struct {
        kv::TEdit* edit;
        const char* typed;
        const char* shown;
        std::function<int(PeqBand)> value;
        int expected;
    } cells[] = {
        {table.FreqEdit(1), "1000", "1.00KHz", freq, 170},
        {table.FreqEdit(1), "30000", "20.16KHz", freq, 300},
        {table.FreqEdit(1), "abc", "20.16KHz", freq, 300},
        {table.QEdit(1), "2", "2.00", q, 28},
        {table.QEdit(1), "200", "128.00", q, 100},
        {table.QEdit(1), "x", "128.00", q, 100},
        {table.GainEdit(1), "-6", "-6dB", gain, 60},
        {table.GainEdit(1), "30", "12dB", gain, 240},
        {table.GainEdit(1), "+-", "12dB", gain, 240},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.typed);
        Type(*c.edit, c.typed);
        Step(50);
        EXPECT_EQ(c.edit->Text(), c.shown);
        EXPECT_EQ(c.value(Model().GetPeqBand(0, 1)), c.expected);
        for (const auto& r : unit.Received())
            EXPECT_EQ(r.code, code::Peq);
        unit.ClearReceived();
        EXPECT_TRUE(ImagesAgree());
    }

    // Boxes shown read-only (the selected band's and the filters' frequencies) take no typing.
    for (const char* name : {"cvdEqFreqInA", "cvdLowCutFreqInA", "cvdHighCutFreqInA", "cvdEqGainInA"}) {
        SCOPED_TRACE(name);
        auto& box = Get<kv::TRoundEdit>(name);
        const std::string before = box.GetText();
        // Leaving a band cell confirms it: that frame is the cell's, not this box's.
        box.SetFocus();
        Step(50);
        unit.ClearReceived();
        Type(box, "123");
        Step(50);
        EXPECT_EQ(box.GetText(), before);
        EXPECT_TRUE(unit.Received().empty());
    }
}

} // namespace
