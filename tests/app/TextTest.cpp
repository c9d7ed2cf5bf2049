// The main window's texts: the lookup in the layout's two tables, the fallbacks, and the language pass
// over every caption of the window.

#include "tests/app/MainWindowFixture.h"

#include "app/FMain.h"
#include "app/Registration.h"
#include "app/SingleInstance.h"
#include "app/TimerComponent.h"
#include "controls/PeqBandTable.h"
#include "link/LUnitControl.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdEdits.h"
#include "styled/StTrackBar.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kv;

namespace {

class TextTest : public MainWindowFixture {
protected:
    // Tries the name as a menu item first, then as a control, and returns the caption of whichever
    // cast succeeds.
    std::string CaptionOf(const std::string& name) {
        TComponent* c = main->FindComponent(name);
        if (auto* item = dynamic_cast<TMenuItem*>(c))
            return item->Caption();
        if (auto* control = dynamic_cast<TControl*>(c))
            return control->Caption();
        // ADD_FAILURE is non-fatal, so the test goes on, and the empty string returned makes the
        // caller's EXPECT_EQ fail as well.
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    // All the language items share this one click handler, and the item passed as sender decides
    // what it does. The last test shows this by giving an item another Tag.
    void Choose(const char* item) { main->ChineseSimplifiedClick(&Item(item)); }
    // Throws instead of returning null so that callers can use the reference directly. An
    // exception that escapes the test body is reported as a failure of that test.
    TMenuItem& Item(const char* name) {
        auto* item = main->Find<TMenuItem>(name);
        if (!item)
            throw std::runtime_error(std::string("no menu item ") + name);
        return *item;
    }
};

// Every name the language pass composes, in its order; a missing one would end the pass there.
std::vector<std::string> LanguagePassNames() {
    // The first 31 entries are the menu items, the link button, the preset labels and the store
    // and recall buttons.
    std::vector<std::string> names = {"File",
                                      "Open",
                                      "Save",
                                      "Upload",
                                      "Download",
                                      "FactoryDefault",
                                      "Exit",
                                      "BlockDiagram",
                                      "Connected",
                                      "Connect",
                                      "ConnectHelp",
                                      "Lock",
                                      "LockSetup",
                                      "SettingID",
                                      "NetworkSetup",
                                      "TestTone",
                                      "Link",
                                      "Copy",
                                      "ChNameList",
                                      "LanguageSel",
                                      "ChineseSimplified",
                                      "ChineseTraditional",
                                      "English",
                                      "Help",
                                      "Rs232Code",
                                      "About",
                                      "pkbMenuLink",
                                      "lPreset",
                                      "lAddress",
                                      "bStore",
                                      "bRecall"};
    // These are the channel suffixes the names below are built from: two inputs, then four
    // outputs.
    const std::vector<std::string> inputs = {"InA", "InB"}, outputs = {"Out1", "Out2", "Out3", "Out4"};
    // Adds a mute backup name and a phase backup name per channel, inputs first, for example
    // pkbMuteBackupInA and then pkbPhaseBackupInA, which gives 12 names.
    for (const auto* group : {&inputs, &outputs})
        for (const std::string& s : *group) {
            names.push_back("pkbMuteBackup" + s);
            names.push_back("pkbPhaseBackup" + s);
        }
    for (const char* n :
         {"lbGainInput", "lbDelayInput", "lbGainOutput", "lbDelayOutput", "lbDelayUnit", "lbFftDelayIn",
          "lbFftDelayOut", "pkbUnit0", "pkbUnit1", "pkbUnit2", "lbFftGainIn", "lbFftGainOut"})
        names.push_back(n);
    // Every channel gets these 15 prefixes, for example lbGainInA.
    const std::vector<std::string> common = {
        "lbFftParam",   "lbGain",          "pkbMute",       "pkbPhase",      "lbEqParam",
        "lbEqFreq",     "lbEqBw",          "lbEqGain",      "lbEq",          "lbLowCutFreq",
        "lbLowCutSlop", "pkbLowCutBypass", "lbHighCutFreq", "lbHighCutSlop", "pkbHighCutBypass"};
    // Each input adds 15 common names plus 10 gate and EQ names, so both inputs add 50.
    for (const std::string& s : inputs) {
        for (const std::string& c : common)
            names.push_back(c + s);
        for (const char* c :
             {"lbGateThreshold", "lbGateAttack", "lbGateRelease", "lbGateHold", "ldbEqShowAll", "ldbEqReset",
              "ldbEqBypass", "ldbEqResetGeq", "ldbEqBypassGeq", "peqPeq"})
            names.push_back(c + s);
    }
    // The gate page's single title comes after both inputs' names.
    names.push_back("lbGateName");
    // Each output adds 15 common names plus 13 EQ and dynamics names, so all four add 112.
    // Together with the names above and the two titles after this loop, the list holds 220 names.
    for (const std::string& s : outputs) {
        for (const std::string& c : common)
            names.push_back(c + s);
        for (const char* c : {"ldbEqShowAll", "ldbEqReset", "ldbEqBypass", "lbCompRatio", "lbCompThreshold",
                              "lbCompAttack", "lbCompRelease", "lbCompKnee", "lbLimitThreshold",
                              "lbLimitAttack", "lbLimitRelease", "lbLimitKnee", "peqPeq"})
            names.push_back(c + s);
    }
    names.push_back("lbCompName");
    names.push_back("lbLimitName");
    return names;
}

TEST_F(TextTest, LookupReadsTheCurrentLanguagesTableAndFallsBackToEnglish) {
    // Each row gives a key and the text expected while English is current and while Simplified
    // Chinese is current.
    struct Case {
        const char* key;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"SID_LANGUAGE", "语言", "Language"}, // each language names the menu in the other one
        {"SID_EXIT", "Exit", "取消"},         // the first of a doubled key
        {"sid_number", "Number :", "ID 位址:"},
        {"SID_PARAM_KEY", "Frequency  ( ← / → )      Q(＋/－)     Gain (  ↑ / ↓  )",
         "频率 ( ← / → )     频宽(＋/－)     增益 (  ↑ / ↓  )"},
        {"SID_NO_SUCH_KEY", "// English", "// Simplified Chinese"}, // a missing key: the first line
    };
    // The window starts in English.
    EXPECT_EQ(main->LanguageName(), "English");
    for (const Case& c : cases)
        EXPECT_EQ(main->GetLangText(c.key), c.english) << c.key;
    Choose("ChineseSimplified");
    EXPECT_EQ(main->LanguageName(), "ChineseGB");
    for (const Case& c : cases)
        EXPECT_EQ(main->GetLangText(c.key), c.chinese) << c.key;
    // Traditional Chinese has no table: English, never empty texts.
    Choose("ChineseTraditional");
    EXPECT_EQ(main->LanguageName(), "ChineseBIG5");
    for (const Case& c : cases)
        EXPECT_EQ(main->GetLangText(c.key), c.english) << c.key;
    // The captions also fall back to the English texts, not just the lookup.
    EXPECT_EQ(CaptionOf("File"), "File");
    EXPECT_EQ(CaptionOf("lbLimitName"), "Out 1  Peak Limit");

    // A key on the table's last line has no text line after it.
    auto* memo = main->Find<TMemo>("moEnglish");
    // ASSERT and not EXPECT, because the memo is dereferenced on the next line.
    ASSERT_NE(memo, nullptr);
    // Appends a key as the last line of the English table, with no text line after it.
    memo->Lines()->Add("SID_TAIL");
    // The ticked language is Traditional Chinese at this point, so choosing English runs the pass
    // again and reads the table that now holds the extra key.
    Choose("English");
    EXPECT_EQ(main->GetLangText("SID_TAIL"), "");
}

TEST_F(TextTest, StartsInEnglishWithEveryCaptionOfThePass) {
    // Gathers every absent name before checking, so that one run lists them all instead of
    // stopping at the first.
    std::string missing;
    for (const std::string& name : LanguagePassNames())
        if (!main->FindComponent(name))
            missing += name + " ";
    EXPECT_EQ(missing, "") << "the language pass stops at the first of these";

    struct Case {
        const char* control;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"File", "File", "文件"},
        {"Connected", "Connect", "连接机器"},
        {"LanguageSel", "语言", "Language"},
        {"pkbMenuLink", "OffLine", "未连机"},
        {"bRecall", "Recall", "从机器调出"},
        {"pkbPhaseBackupOut4", "Normal", "正相"},
        {"pkbUnit2", "ft", "英寸"},
        {"lbEqInB",
         " PEQ       Frequency              Q                    Gain                 Type                "
         "Bypass",
         " 均衡        頻率                  Q值                 增益                 類型                 "
         "旁路"},
        {"lbGateHoldInB", "Hold", "保持"},
        {"lbCompKneeOut4", "Knee", "拐点"},
        // The dynamics page titles keep their channel part.
        {"lbGateName", "In A  Gate", "In A  噪声门"},
        {"lbCompName", "Out 1  RMS Compressor", "Out 1  均值压缩器"},
        {"lbLimitName", "Out 1  Peak Limit", "Out 1  峰值限幅器"},
    };
    // These are checked before any switch, to confirm that the start state is English.
    for (const Case& c : cases)
        EXPECT_EQ(CaptionOf(c.control), c.english) << c.control;
    auto* peq = main->Find<TPeqBandTable>("peqPeqOut4");
    ASSERT_NE(peq, nullptr);
    // The PEQ table's type names are translated along with the captions. Index 3 is one of them.
    EXPECT_EQ(peq->TypeNames().at(3), "LP -6dB");

    Choose("ChineseSimplified");
    // After the switch, exactly one of the three language items is ticked.
    EXPECT_TRUE(Item("ChineseSimplified").Checked());
    EXPECT_FALSE(Item("English").Checked());
    EXPECT_FALSE(Item("ChineseTraditional").Checked());
    for (const Case& c : cases)
        EXPECT_EQ(CaptionOf(c.control), c.chinese) << c.control;
    EXPECT_EQ(peq->TypeNames().at(3), "高切-6dB");
}

// The gate page's title names its input by letter whoever writes it last: the language pass, the
// refresh after a read-back or a file, or an edit on a gate control.
TEST_F(TextTest, GatePageTitleIsOneTextWhoeverWritesIt) {
    // The model is changed directly to stand in for what a read-back from the unit would leave.
    LUnitControl& model = *main->UnitControl();
    // Sends one key press to the named fader's widget, which edits the value that fader controls.
    const auto keyOn = [this](const char* fader, Qt::Key key) {
        auto* control = main->Find<TStTrackBar>(fader);
        ASSERT_NE(control, nullptr) << fader;
        QTest::keyClick(control->Widget(), key);
    };
    // Writes input A's gate threshold into the model and then refreshes every panel, as happens
    // after a read-back.
    const auto readBack = [&](int threshold) {
        GateRecord gate = model.GetGate(0);
        gate.threshold = static_cast<uint16_t>(threshold);
        model.SetGate(0, gate);
        main->RefreshAllPanels();
    };
    EXPECT_EQ(CaptionOf("lbGateName"), "In A  Gate") << "at start";
    readBack(40);
    EXPECT_EQ(CaptionOf("lbGateName"), "In A  Gate") << "after a read-back";
    // The threshold is recorded first so that the next checks can prove the key press really
    // edited the gate; otherwise the caption check after it would prove nothing.
    const uint16_t before = model.GetGate(0).threshold;
    keyOn("isGateThresholdInA", Qt::Key_PageUp);
    EXPECT_NE(model.GetGate(0).threshold, before) << "the key edited the gate";
    EXPECT_EQ(CaptionOf("lbGateName"), "In A  Gate") << "after an edit";

    Choose("ChineseSimplified");
    EXPECT_EQ(CaptionOf("lbGateName"), "In A  噪声门") << "after the language switch";
    readBack(60);
    // The read-back refresh keeps the Chinese title.
    EXPECT_EQ(CaptionOf("lbGateName"), "In A  噪声门");
    // An edit on InB's gate turns the page to InB; the language pass keeps that letter.
    keyOn("isGateHoldInB", Qt::Key_PageUp);
    EXPECT_EQ(CaptionOf("lbGateName"), "In B  噪声门");
    Choose("English");
    EXPECT_EQ(CaptionOf("lbGateName"), "In B  Gate");
}

TEST_F(TextTest, PhaseButtonsShowTheirStateWhenThePassRuns) {
    auto* phase = main->Find<TPkBmpButton>("pkbPhaseInB");
    ASSERT_NE(phase, nullptr);
    phase->SetGroupIndex(99); // a lone toggle, so that Down sticks
    phase->SetAllowAllUp(true);
    phase->SetDown(true);
    // Runs the pass without changing the language. The phase button is down, so its caption reads
    // Inverse.
    main->ApplyLanguage();
    EXPECT_EQ(phase->Caption(), "Inverse");
    // With the button up, the next pass writes the normal caption. The caption follows the
    // button's state at the moment the pass runs, not the state when the caption was last set.
    phase->SetDown(false);
    Choose("ChineseSimplified");
    EXPECT_EQ(phase->Caption(), "正相");
}

TEST_F(TextTest, TheTickedLanguageChangesNothingAndAMissingControlEndsThePass) {
    // The caption is changed by hand so the test can tell whether a pass runs afterwards.
    Item("File").SetCaption("changed");
    Choose("English"); // already ticked
    EXPECT_EQ(CaptionOf("File"), "changed");

    // Without lbDelayUnit the pass sets what comes before it and nothing after.
    delete main->Find<TControl>("lbDelayUnit");
    // lbDelayOutput comes before lbDelayUnit in the pass's order and is translated. lbFftDelayIn
    // and lbLimitName come after it and stay in English.
    Choose("ChineseSimplified");
    EXPECT_EQ(CaptionOf("File"), "文件");
    EXPECT_EQ(CaptionOf("lbDelayOutput"), "输出");
    EXPECT_EQ(CaptionOf("lbFftDelayIn"), "Input Delay");
    EXPECT_EQ(CaptionOf("lbLimitName"), "Out 1  Peak Limit");

    // A language item of another Tag only runs the pass again, in the language in force.
    TMenuItem* item = &Item("ChineseTraditional");
    // With this Tag, the Traditional Chinese item no longer selects its own language.
    item->SetTag(7);
    Item("File").SetCaption("changed");
    // The language stays Simplified Chinese, and the pass runs again: the caption that was changed
    // by hand is set back to Chinese.
    main->ChineseSimplifiedClick(item);
    EXPECT_EQ(main->LanguageName(), "ChineseGB");
    EXPECT_EQ(CaptionOf("File"), "文件");
}

} // namespace
