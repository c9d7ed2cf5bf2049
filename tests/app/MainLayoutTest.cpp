// The main window's layout (resources/layouts/TFMMAIN.lay, made by tools/gen_main_layout.py): it loads
// without a skipped name, every control the code composes or looks up exists with its class, the
// faders, LED buttons, slope lists, hover buttons, meters, lamps and plots carry the window's values, and
// the component counts per kind are the expected ones.

#include "app/FMain.h"
#include "app/LangTables.h"
#include "app/Registration.h"

#include "controls/LProgressBar.h"
#include "panels/PkBmpButton.h"
#include "panels/PkComboBox.h"
#include "panels/led/LdDemoButton.h"
#include "panels/led/LdPowerButton.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Layout.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdPanels.h"
#include "styled/StSmoothSplashScreen.h"
#include "styled/StTrackBar.h"
#include "styled/gdiplus/GDIPPicture.h"
#include "tests/styled/ProgramSplashValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kv;

namespace {

const std::vector<std::string> kIn = {"InA", "InB"};
const std::vector<std::string> kOut = {"Out1", "Out2", "Out3", "Out4"};
const std::vector<std::string> kAll = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};

// Formats a band number as two digits so it matches the composed names, e.g. Two(7) gives "07" for
// isGeqCh07InA. The four-byte buffer holds two digits and the terminator, which covers the band
// numbers 1 to 31 used here.
std::string Two(int n) {
    char b[4];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// All tests in the suite share one form, built once in SetUpTestSuite and deleted in
// TearDownTestSuite. A test that changes the form (its language, the visibility of page groups or
// its bounds) leaves that change for the tests after it, which is why the text-fit test switches
// the language back to English.
class MainLayout : public ::testing::Test {
protected:
    // The editor classes are registered before the layout is loaded so the loader can create
    // components from their class names. LoadLayoutText returns its messages instead of failing,
    // and they are kept in errors for the first test to report.
    static void SetUpTestSuite() {
        RegisterEditorClasses();
        form = new TfmMain(nullptr);
        const std::string text = LayoutResourceText("TFMMAIN");
        // A fatal assertion here only returns from this static function. The form then exists
        // without a layout and errors stays empty, so the later lookups are what report the
        // problem.
        ASSERT_FALSE(text.empty()) << "TFMMAIN.lay is not embedded";
        errors = form->LoadLayoutText(text);
    }
    static void TearDownTestSuite() {
        delete form;
        form = nullptr;
    }

    // The class of the named component, "" when it does not exist.
    static std::string ClassOf(const std::string& name) {
        // Returns the empty string for a missing name, so a failed comparison shows an empty class
        // next to the expected one instead of stopping on a null pointer.
        TComponent* c = form->FindComponent(name);
        return c ? c->ClassName() : std::string();
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; errors holds the loader's
    // messages from that single load.
    static TfmMain* form;
    static std::vector<std::string> errors;
};

TfmMain* MainLayout::form = nullptr;
std::vector<std::string> MainLayout::errors;

// Each message becomes its own non-fatal failure, so every skipped name is listed in one run
// instead of only the first.
TEST_F(MainLayout, LoadsWithoutASkippedName) {
    for (const std::string& e : errors)
        ADD_FAILURE() << e;
}

TEST_F(MainLayout, TheSplashHoldsTheProgramsValues) {
    // The cast gives null both when the name is missing and when it names another class, and the
    // assertion catches both cases before the splash values are checked.
    auto* splash = dynamic_cast<kv::TStSmoothSplashScreen*>(form->FindComponent("asScreen"));
    ASSERT_NE(splash, nullptr);
    kvtest::ExpectProgramSplashValues(*splash);
}

// Every name the shell, the link, the texts and the channel editors compose, with its class.
std::vector<std::pair<std::string, std::string>> ExpectedControls() {
    // Builds the list of (name, class) pairs the shell and editors rely on. each(sufs, stems, cls)
    // loops over suffixes outside and stems inside, so each(kIn, {"a", "b"}, cls) adds aInA, bInA,
    // aInB and bInB.
    std::vector<std::pair<std::string, std::string>> e;
    auto add = [&](const std::string& n, const char* cls) { e.emplace_back(n, cls); };
    auto each = [&](const std::vector<std::string>& sufs, std::initializer_list<const char*> stems,
                    const char* cls) {
        for (const auto& s : sufs)
            for (const char* stem : stems)
                add(stem + s, cls);
    };

    // strips, page buttons and page pairs
    for (const char* n : {"pkgFunction", "pkgMain", "pkgPreset"})
        add(n, "TPkGroupBox");
    // Each of the 13 page words gets a menu button and a pair of group boxes, e.g. pkbMenuGate,
    // pkgFftGate and pkgParamGate.
    for (const char* w : {"InA", "InB", "Out1", "Out2", "Out3", "Out4", "Comp", "Delay", "Gain", "Matrix",
                          "Gate", "Limit", "Geq"}) {
        add(std::string("pkbMenu") + w, "TPkBmpButton");
        add(std::string("pkgFft") + w, "TPkGroupBox");
        add(std::string("pkgParam") + w, "TPkGroupBox");
    }
    add("pkbMenuLink", "TPkBmpButton");
    add("pksMenuEnd", "TPkShapeButton");
    add("lbConInterface", "TLabel");
    for (const char* n : {"imLeftUpBase", "imRightUpBase", "imLeftDownBase", "imRightDownBase"})
        add(n, "TImage");
    // preset bar and link labels
    for (const char* n :
         {"lPreset", "lAddress", "lbPstNum", "lbPstName", "lbStatus", "lbShowIdNumber", "lbShowIp"})
        add(n, "TLabel");
    add("bStore", "TPkBmpButton");
    add("bRecall", "TPkBmpButton");
    // menu
    for (const char* n : {"File",
                          "Open",
                          "Save",
                          "N1",
                          "Upload",
                          "Download",
                          "N2",
                          "FactoryDefault",
                          "N3",
                          "Exit",
                          "Link",
                          "Copy",
                          "Lock",
                          "SettingID",
                          "NetworkSetup",
                          "TestTone",
                          "ChNameList",
                          "LanguageSel",
                          "ChineseSimplified",
                          "ChineseTraditional",
                          "English",
                          "Help",
                          "Rs232Code",
                          "N4",
                          "MemoShow",
                          "HidData",
                          "LockSetup",
                          "BlockDiagram",
                          "Connect",
                          "Connected",
                          "N6",
                          "ConnectHelp",
                          "About"})
        add(n, "TMenuItem");
    add("MainMenu", "TMainMenu");
    // timers and the other non-visual components
    for (const char* n : {"tmStartConnect", "tmDisconnect", "tmLinkBroken", "tmComScan", "tmInLevelDet",
                          "tmProcessShow", "tmUpload", "tmLockPrompt", "tmEqCurve", "tmHpLpCurve",
                          "tmMouseEqCurve", "tmGeqCurve", "tmCompDisp", "tmLimitDisp"})
        add(n, "TTimer");
    add("moEnglish", "TMemo");
    add("moSimplified", "TMemo");
    add("HidCtl", "THidDeviceController");
    add("sdSavePreset", "TSaveDialog");
    add("sdSaveUnit", "TSaveDialog");
    add("odOpenPreset", "TOpenDialog");
    add("odOpenUnit", "TOpenDialog");
    add("asScreen", "TStSmoothSplashScreen");

    // the texts' per-channel names
    each(kAll, {"lbFftParam",    "lbGain",       "lbEqParam",      "lbEqFreq",     "lbEqBw",
                "lbEqGain",      "lbEq",         "lbLowCutFreq",   "lbLowCutSlop", "lbHighCutFreq",
                "lbHighCutSlop", "lbFftChannel", "lbGainName",     "lbDelayLine",  "lbFftDelayTime",
                "lbDelayShow",   "lbMatrixName", "lbMatrixChName", "lbMatrixGain", "lbMatrixPeq",
                "lbMatrixDelay"},
         "TLabel");
    each(kAll,
         {"pkbMute", "pkbPhase", "pkbMuteBackup", "pkbPhaseBackup", "pkbLowCutBypass", "pkbHighCutBypass"},
         "TPkBmpButton");
    each(kIn,
         {"lbGateThreshold", "lbGateAttack", "lbGateRelease", "lbGateHold", "lbGate", "lbMatrixHpLp",
          "lbMatrixGate", "lbMatrixGeq", "lbFftChGeq"},
         "TLabel");
    each(kOut,
         {"lbCompRatio", "lbCompThreshold", "lbCompAttack", "lbCompRelease", "lbCompKnee", "lbLimitThreshold",
          "lbLimitAttack", "lbLimitRelease", "lbLimitKnee", "lbComp", "lbLimit", "lbMatrixMute",
          "lbMatrixXover", "lbMatrixComp", "lbMatrixPhase"},
         "TLabel");
    for (const char* n :
         {"lbGainInput", "lbDelayInput", "lbGainOutput", "lbDelayOutput", "lbDelayUnit", "lbFftDelayIn",
          "lbFftDelayOut", "lbFftGainIn", "lbFftGainOut", "lbGateName", "lbCompName", "lbLimitName",
          "lbHeadGateIn", "lbHeadCompOut", "lbHeadLimitOut", "lbGeqinA", "lbGeqInB"})
        add(n, "TLabel");
    for (const char* n : {"pkbUnit0", "pkbUnit1", "pkbUnit2", "pkbGeqSelInA", "pkbGeqSelInB"})
        add(n, "TPkBmpButton");

    // channel editors: PEQ, filters, gain, graphs and overlays
    each(kAll, {"peqPeq"}, "TMyPEQType8");
    each(kAll, {"pkpPeq"}, "TPkPanel");
    each(kAll, {"fftDraw"}, "LMyFFTDrawHpLp6dB");
    for (const char* n : {"fftDrawGainIn", "fftDrawGainOut", "fftDrawGeqInA", "fftDrawGeqInB"})
        add(n, "LMyFFTDrawHpLp6dB");
    each(kAll,
         {"isEqFreq", "isEqBw", "isEqGain", "isLowCutFreq", "isHighCutFreq", "isGain", "isGainBackup",
          "isDelay"},
         "TStTrackBar");
    each(kAll,
         {"cvdEqFreq", "cvdEqBw", "cvdEqGain", "cvdLowCutFreq", "cvdHighCutFreq", "cvdGain", "cvdGainBackup",
          "cvdDelay"},
         "TRoundEdit");
    each(kAll, {"pkcLowCutSlop", "pkcHighCutSlop"}, "TPkComboBox");
    each(kAll, {"ldbEqShowAll"}, "TLdPowerButton");
    each(kAll, {"ldbEqBypass", "ldbEqReset"}, "TLdDemoButton");
    each(kAll, {"rbShowGain", "rbShowPhase"}, "TRadioButton");
    each(kAll, {"pkgFftShowCh", "pkgFft", "pkgParam"}, "TPkGroupBox");
    add("pkgFftShowChIn", "TPkGroupBox");
    add("pkgFftShowChOut", "TPkGroupBox");
    each(kAll, {"imDelay"}, "TImage");
    for (const char* n :
         {"plFftDelayIn", "plFftDelayOut", "plLevelGateIn", "plLevelCompOut", "plLevelLimitOut"})
        add(n, "TPanel");
    each(kAll, {"plMatrix"}, "TPanel");
    each(kIn, {"plLevelGate"}, "TPanel");
    each(kOut, {"plLevelComp", "plLevelLimit"}, "TPanel");
    add("pkgUint", "TPkGroupBox");
    // The expression s.rfind("In", 0) == 0 tests whether the suffix starts with "In". Inputs get
    // band buttons 1 to 8 and outputs 1 to 9, giving 2 × 8 + 4 × 9 = 52 buttons, e.g. pkbEq9Out1
    // but no pkbEq9InA.
    for (int b = 1; b <= 9; ++b) {
        for (const auto& s : kAll)
            if (b <= (s.rfind("In", 0) == 0 ? 8 : 9))
                add("pkbEq" + std::to_string(b) + s, "TPkBmpButton");
    }
    // overlays: source letter + graph
    for (const char* n : {"ldbShowBInA",  "ldbShowAInB",  "ldbShow2Out1", "ldbShow3Out1", "ldbShow4Out1",
                          "ldbShow1Out2", "ldbShow3Out2", "ldbShow4Out2", "ldbShow1Out3", "ldbShow2Out3",
                          "ldbShow4Out3", "ldbShow1Out4", "ldbShow2Out4", "ldbShow3Out4", "ldbShowAGain",
                          "ldbShowBGain", "ldbShow1Gain", "ldbShow2Gain", "ldbShow3Gain", "ldbShow4Gain"})
        add(n, "TLdPowerButton");
    // level meters and lamps
    each(kAll, {"pbLevel", "pbLevelBackup"}, "LProgressBar");
    each(kIn, {"pbLevelGate"}, "LProgressBar");
    each(kOut, {"pbLevelComp", "pbLevelLimit", "pbLimit", "pbLimitBackup", "pbLimitComp", "pbLimitLimit"},
         "LProgressBar");
    for (const char* n :
         {"pbLevelGateIn", "pbLevelCompOut", "pbLevelLimitOut", "pbLimitCompOut", "pbLimitLimitOut"})
        add(n, "LProgressBar");
    // meter scales: the mirrors without a suffix, the strips with one
    for (const std::string& w : {std::string("Comp"), std::string("Limit")})
        for (const char* stem :
             {"lbLimit", "lbClip", "lb12", "lb5", "lb0", "lbN5", "lbN15", "lbN30", "lbN60"}) {
            add(stem + w + "Out", "TLabel");
            for (const auto& s : kOut)
                add(stem + w + s, "TLabel");
        }
    // The gate scale uses its own stem set, with lbN20 and without lbLimit. It is added as, e.g.,
    // lbClipGateIn for the mirror and lbClipGateInA and lbClipGateInB for the strips.
    for (const char* stem : {"lbClip", "lb12", "lb5", "lb0", "lbN5", "lbN15", "lbN20", "lbN30", "lbN60"}) {
        add(stem + std::string("GateIn"), "TLabel");
        for (const auto& s : kIn)
            add(stem + std::string("Gate") + s, "TLabel");
    }
    // dynamics strips
    each(kOut,
         {"isCompThreshold", "isCompAttack", "isCompRelease", "isLimitThreshold", "isLimitAttack",
          "isLimitRelease"},
         "TStTrackBar");
    each(kOut,
         {"cvdCompThreshold", "cvdCompAttack", "cvdCompRelease", "cvdCompRatio", "cvdCompKnee",
          "cvdLimitThreshold", "cvdLimitAttack", "cvdLimitRelease", "cvdLimitKnee"},
         "TRoundEdit");
    each(kOut, {"udCompRatio", "udCompKnee", "udLimitKnee", "udMixGainA", "udMixGainB"}, "TUpDown");
    each(kIn, {"isGateThreshold", "isGateAttack", "isGateRelease", "isGateHold"}, "TStTrackBar");
    each(kIn, {"cvdGateThreshold", "cvdGateAttack", "cvdGateRelease", "cvdGateHold"}, "TRoundEdit");
    // matrix
    each(kOut, {"pkbAMatrix", "pkbBMatrix"}, "TPkBmpButton");
    each(kOut, {"cvdAMatrix", "cvdBMatrix"}, "TRoundEdit");
    each(kOut, {"pkgMatrix"}, "TPkGroupBox");
    add("pbMatrix", "TPaintBox");
    for (const auto& s : kIn)
        for (const char* w : {"Name", "Gain", "Gate", "Geq", "Peq", "HpLp", "Delay"})
            add(std::string("spMatrix") + w + s, "TShape");
    for (const auto& s : kOut)
        for (const char* w : {"Name", "Xover", "Peq", "Gain", "Comp", "Phase", "Delay", "Mute"})
            add(std::string("spMatrix") + w + s, "TShape");
    // graphic EQ
    for (const auto& s : kIn) {
        add("pkgGeq" + s, "TPkGroupBox");
        add("pkgFftGeq" + s, "TPkGroupBox");
        add("ldbEqBypassGeq" + s, "TLdDemoButton");
        add("ldbEqResetGeq" + s, "TLdDemoButton");
        for (int b = 1; b <= 31; ++b) {
            add("isGeqCh" + Two(b) + s, "TStTrackBar");
            add("lbGeqGainCh" + Two(b) + s, "TLabel");
            add("lbGeqFreqCh" + Two(b) + s, "TLabel");
        }
    }
    return e;
}

// Each pair is checked without stopping, and the name is streamed with the failure, so one run
// lists every missing or mistyped control.
TEST_F(MainLayout, EveryComposedNameExistsWithItsClass) {
    for (const auto& [name, cls] : ExpectedControls())
        EXPECT_EQ(ClassOf(name), cls) << name;
}

// A per-channel control carries its channel in its Tag (the handlers compose names from it).
TEST_F(MainLayout, ChannelControlsCarryTheirChannelInTheirTag) {
    // A channel control's Tag must equal its suffix's index in kAll, e.g. isGainOut2 must carry 3.
    // The ASSERT stops the test at the first missing control, because Tag() is called on the
    // result.
    for (std::size_t ch = 0; ch < kAll.size(); ++ch)
        for (const char* stem : {"isGain", "isGainBackup", "cvdGain", "pkbMute", "pkbPhaseBackup", "fftDraw",
                                 "peqPeq", "isDelay", "imDelay", "lbMatrixChName", "ldbEqBypass"}) {
            TComponent* c = form->FindComponent(stem + kAll[ch]);
            ASSERT_NE(c, nullptr) << stem << kAll[ch];
            EXPECT_EQ(c->Tag(), static_cast<int>(ch)) << c->Name();
        }
    // The page buttons carry their page numbers 0 to 12 in this fixed order, which differs from
    // the order of the strip words above.
    const std::map<std::string, int> pages = {
        {"InA", 0},   {"InB", 1},  {"Out1", 2},   {"Out2", 3},  {"Out3", 4},   {"Out4", 5}, {"Comp", 6},
        {"Delay", 7}, {"Gain", 8}, {"Matrix", 9}, {"Gate", 10}, {"Limit", 11}, {"Geq", 12}};
    for (const auto& [word, tag] : pages)
        EXPECT_EQ(form->FindComponent("pkbMenu" + word)->Tag(), tag) << word;
    // The GEQ plots carry 8 and 9 rather than channel numbers. A GEQ band fader carries its band
    // number minus one, so band 31 of InB carries 30.
    EXPECT_EQ(form->FindComponent("fftDrawGeqInA")->Tag(), 8);
    EXPECT_EQ(form->FindComponent("fftDrawGeqInB")->Tag(), 9);
    EXPECT_EQ(form->FindComponent("fftDrawGainIn")->Tag(), 0);
    EXPECT_EQ(form->FindComponent("isGeqCh31InB")->Tag(), 30);
}

// The hidden memos hold the program's text tables line for line (the layout is generated from
// resources/texts; a table edited without running the generator again shows here), ending in one empty
// line.
TEST_F(MainLayout, MemosHoldTheShippedTextTables) {
    // Both memos are compared with the built-in tables, each for the language it stands for.
    const LangTables shipped = LangTables::Builtin();
    for (const auto& [memoName, language] :
         {std::pair<const char*, std::string_view>{"moEnglish", kLangEnglish},
          {"moSimplified", kLangChineseGB}}) {
        auto* memo = dynamic_cast<TMemo*>(form->FindComponent(memoName));
        ASSERT_NE(memo, nullptr) << memoName;
        EXPECT_FALSE(memo->Visible()) << memoName;
        std::vector<std::string> lines = memo->Lines()->Strings();
        // The memo must end in exactly one empty line: the last line is empty and the one before
        // it is not.
        ASSERT_FALSE(lines.empty()) << memoName;
        EXPECT_EQ(lines.back(), "") << memoName;
        EXPECT_NE(lines[lines.size() - 2], "") << memoName << " ends with more than one empty line";
        // Trailing empty lines are stripped from the table and the memo's one final empty line is
        // popped, so a memo {"a", "b", ""} matches a table {"a", "b", "", ""}.
        std::vector<std::string> table = shipped.Table(language)->Strings();
        while (!table.empty() && table.back().empty())
            table.pop_back();
        lines.pop_back();
        EXPECT_EQ(lines, table) << memoName;
    }
}

// Nothing sticks out of its parent: a control cut by its parent's edge loses what lies beyond it. The
// strips at the window's edge are the exception (the original sizes reach past the client area, and the
// resize rules keep those sizes), and so are the band tables, whose panels crop their frame on purpose.
TEST_F(MainLayout, EveryControlLiesInsideItsParent) {
    // Walks all components the form owns. It skips non-controls, controls without a parent, direct
    // children of the form (the strips at the window's edge) and any name starting with peqPeq
    // (the band tables).
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(form->Components(i));
        if (!c || !c->Parent() || c->Parent() == form || c->Name().rfind("peqPeq", 0) == 0)
            continue;
        const TRect r = c->BoundsRect();
        const TWinControl* p = c->Parent();
        // Bounds are in the parent's client coordinates and Right and Bottom are exclusive edges,
        // so a control that ends exactly at the client edge passes.
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= p->ClientWidth() && r.Bottom <= p->ClientHeight())
            << c->Name() << " (" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ") in "
            << p->Name() << " " << p->ClientWidth() << "x" << p->ClientHeight();
    }
}

// Every fixed-size label and every bitmap button shows its whole text in English and in Chinese, with
// the texts the language pass sets. (Labels that size themselves and the empty ones are left out.)
TEST_F(MainLayout, EveryTextFitsItsControlInBothLanguages) {
    // The bitmap only supplies a canvas on which text widths are measured in each control's font.
    TBitmap bmp(8, 8);
    TCanvas& canvas = *bmp.Canvas();
    auto check = [&](const char* language) {
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent* c = form->Components(i);
            // A room of -1 marks components that are not measured: anything that is not a
            // fixed-size, non-wrapping label or a bitmap button. Empty captions are skipped as
            // well.
            int room = -1;
            std::string text;
            TFont* font = nullptr;
            if (auto* l = dynamic_cast<TLabel*>(c); l && !l->AutoSize() && !l->WordWrap()) {
                room = l->Width();
                text = l->Caption();
                font = l->Font();
            } else if (auto* b = dynamic_cast<TPkBmpButton*>(c)) {
                room = b->Width() - 4; // a pressed caption moves by one pixel
                text = b->Caption();
                font = b->Font();
            }
            if (room < 0 || text.empty())
                continue;
            // The control's font is copied onto the canvas, so TextWidth measures in the face and
            // size the control actually draws with.
            canvas.Font()->Assign(font);
            EXPECT_LE(canvas.TextWidth(text), room) << language << ": " << c->Name() << " \"" << text << "\"";
        }
    };
    // English is checked as loaded. The language is then switched through the menu handler, as the
    // language pass does, and the switch is confirmed before checking. English is restored last so
    // the later tests, which share the form, see the English texts.
    check("English");
    form->ChineseSimplifiedClick(form->FindComponent("ChineseSimplified"));
    ASSERT_EQ(form->LanguageName(), "ChineseGB");
    check("Chinese");
    form->EnglishClick(form->FindComponent("English"));
    ASSERT_EQ(form->LanguageName(), "English");
}

// With KV_LAYOUT_SHOTS set to a folder, every page pair is drawn into <folder>/page-<word>.png, to be
// looked at; the pages are switched here by their groups, not by the page buttons' handler.
TEST_F(MainLayout, DrawsEveryPageWhenAsked) {
    // Without the environment variable the test is skipped. mkpath creates the whole folder chain
    // and does nothing when it already exists.
    const char* folder = std::getenv("KV_LAYOUT_SHOTS");
    if (!folder)
        GTEST_SKIP() << "set KV_LAYOUT_SHOTS to a folder to draw the pages";
    QDir().mkpath(folder);
    const std::vector<std::string> words = {"Gain", "Gate", "Comp", "Limit", "Delay", "Matrix", "Geq",
                                            "InA",  "InB",  "Out1", "Out2",  "Out3",  "Out4"};
    // The window gets fixed bounds and is shown before grabbing, so every picture has the same
    // size.
    form->SetBounds(0, 0, 1118, 720);
    form->Show();
    // For each page word, all 13 pairs are hidden except the shown one. Names missing from the
    // layout fail the cast and are passed over.
    for (const std::string& shown : words) {
        for (const std::string& w : words)
            for (const char* g : {"pkgFft", "pkgParam"})
                if (auto* c = dynamic_cast<TControl*>(form->FindComponent(g + w)))
                    c->SetVisible(w == shown);
        // Pending events are processed so layout and painting happen before the grab; grabbing the
        // top-level window includes its frame-level children.
        QCoreApplication::processEvents();
        QWidget* window = form->Widget()->window();
        window->grab().toImage().save(
            QString::fromStdString(std::string(folder) + "/page-" + shown + ".png"));
    }
}

// ---------------------------------------------------------------------------------------------------
// The stated values of the window's faders, LED buttons, meters, lamps and plots.

std::vector<std::string> Names(const std::string& stem, const std::vector<std::string>& suffixes) {
    // Appends each suffix to one stem, e.g. Names("isEqGain", kAll) gives isEqGainInA to
    // isEqGainOut4.
    std::vector<std::string> out;
    for (const auto& s : suffixes)
        out.push_back(stem + s);
    return out;
}

// Concatenates the parts in the order given. Order matters because a group's per-name positions
// are matched to names by index.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One row of expected fader values. A single entry in positions applies to every name; otherwise
// positions[i] belongs to names[i].
struct FaderGroup {
    const char* what;
    std::vector<std::string> names;
    int width, height, min, max, pageSize;
    std::vector<int> positions; // one for all, or one per name
};

// The groups together name 142 faders: 62 GEQ bands, eight six-channel groups (48), the three
// threshold groups (4 + 4 + 2), attack and release (10 each) and gate hold (2).
std::vector<FaderGroup> FaderGroups() {
    std::vector<std::string> geq;
    for (const auto& s : kIn)
        for (int b = 1; b <= 31; ++b)
            geq.push_back("isGeqCh" + Two(b) + s);
    const std::vector<std::string> outs = {"Out1", "Out2", "Out3", "Out4"};
    // The attack and release groups join four compressor, four limiter and two gate faders in that
    // order. Their position lists therefore give the eight dynamics faders 50 or 499 and the last
    // two (the gates) 1 or 99.
    return {
        {"graphic EQ bands", geq, 26, 193, 0, 240, 6, {120}},
        {"EQ gain", Names("isEqGain", kAll), 26, 172, 0, 240, 3, {120}},
        {"EQ frequency", Names("isEqFreq", kAll), 26, 172, 0, 300, 15, {0}},
        {"EQ bandwidth", Names("isEqBw", kAll), 26, 172, 0, 100, 5, {0}},
        {"high-cut frequency", Names("isHighCutFreq", kAll), 27, 115, 0, 300, 15, {300}},
        {"low-cut frequency", Names("isLowCutFreq", kAll), 27, 115, 0, 300, 15, {0}},
        {"gain",
         Join({Names("isGainIn", {"A", "B"}), Names("isGainOut", {"1", "2", "3", "4"})}),
         26,
         155,
         -280,
         120,
         6,
         {0}},
        {"gain (second set)",
         Join({Names("isGainBackupIn", {"A", "B"}), Names("isGainBackupOut", {"1", "2", "3", "4"})}),
         26,
         126,
         -280,
         120,
         6,
         {0}},
        {"delay", Names("isDelay", kAll), 27, 180, 0, 65280, 6, {0}},
        {"compressor threshold", Names("isCompThreshold", outs), 27, 64, -180, 40, 10, {40, 40, 37, 37}},
        {"limiter threshold", Names("isLimitThreshold", outs), 27, 180, -180, 40, 10, {40}},
        {"gate threshold", Names("isGateThreshold", kIn), 27, 64, -180, 0, 10, {0}},
        {"attack",
         Join({Names("isCompAttack", outs), Names("isLimitAttack", outs), Names("isGateAttack", kIn)}),
         27,
         64,
         0,
         998,
         10,
         {50, 50, 50, 50, 50, 50, 50, 50, 1, 1}},
        {"release",
         Join({Names("isCompRelease", outs), Names("isLimitRelease", outs), Names("isGateRelease", kIn)}),
         27,
         64,
         9,
         2999,
         10,
         {499, 499, 499, 499, 499, 499, 499, 499, 99, 99}},
        {"gate hold", Names("isGateHold", kIn), 27, 64, 9, 998, 10, {99}},
    };
}

// A thumb picture as the window's faders carry it: a 16 x 29 BMP.
::testing::AssertionResult IsThumbBmp(TGDIPPicture* p) {
    // Returns an AssertionResult, so EXPECT_TRUE(IsThumbBmp(...)) prints the reason for the
    // failure. The data must start with the BMP signature "BM", and GetImageSizes must succeed
    // before Width and Height are read.
    if (!p || p->GetEmpty())
        return ::testing::AssertionFailure() << "no picture";
    const std::string data = p->Data();
    if (data.rfind("BM", 0) != 0)
        return ::testing::AssertionFailure() << "not a BMP";
    if (!p->GetImageSizes() || p->Width() != 16 || p->Height() != 29)
        return ::testing::AssertionFailure() << p->Width() << " x " << p->Height();
    return ::testing::AssertionSuccess();
}

TEST_F(MainLayout, EveryFaderHasItsGroupsValues) {
    // Maps each checked fader name to its group. A failed emplace means a name appears in two
    // groups. The four counters are checked against fixed totals at the end.
    std::map<std::string, const char*> grouped;
    int narrow = 0, wide = 0, hotDown = 0, disabled = 0;
    for (const FaderGroup& g : FaderGroups()) {
        ASSERT_TRUE(g.positions.size() == 1 || g.positions.size() == g.names.size()) << g.what;
        for (std::size_t i = 0; i < g.names.size(); ++i) {
            const std::string& n = g.names[i];
            SCOPED_TRACE(std::string(g.what) + ": " + n);
            auto* f = dynamic_cast<TStTrackBar*>(form->FindComponent(n));
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(grouped.emplace(n, g.what).second) << "in two groups";
            EXPECT_EQ(f->Width(), g.width);
            EXPECT_EQ(f->Height(), g.height);
            EXPECT_EQ(f->Min(), g.min);
            EXPECT_EQ(f->Max(), g.max);
            EXPECT_EQ(f->PageSize(), g.pageSize);
            EXPECT_EQ(f->Position(), g.positions.size() == 1 ? g.positions[0] : g.positions[i]);
            // what all of the window's faders share
            EXPECT_EQ(f->Orientation(), TTrackBarOrientation::trVertical);
            EXPECT_TRUE(f->ShowFocus());
            EXPECT_FALSE(f->TrackHint());
            EXPECT_TRUE(f->Transparent());
            EXPECT_EQ(f->MoveOnClick(), TMoveOnClick::mcStep);
            EXPECT_FALSE(f->Buttons()->Visible());
            EXPECT_FALSE(f->TrackLabel()->Visible());
            // All six background and border colours of every fader must be clNone.
            for (TColor c : {f->Color(), f->ColorTo(), f->ColorDisabled(), f->ColorDisabledTo(),
                             f->BorderColor(), f->BorderColorDisabled()})
                EXPECT_EQ(c, clNone);
            const TTrackBarSlider& sl = *f->Slider();
            EXPECT_EQ(sl.Size(), 3);
            EXPECT_EQ(sl.Color(), clWhite);
            EXPECT_EQ(sl.ColorTo(), clBlack);
            EXPECT_EQ(sl.Direction(), TTrackGradientDirection::gdHorizontal);
            EXPECT_EQ(sl.BorderColor(), 0xA4A0A0); // clMedGray
            EXPECT_EQ(sl.ColorCompleted(), clNone);
            EXPECT_EQ(f->TickMark()->Style(), TTickStyle::tsNone);
            const TTrackBarThumb& th = *f->Thumb();
            EXPECT_EQ(th.Shape(), TThumbShape::tsPointer);
            EXPECT_EQ(th.Size(), 16);
            EXPECT_EQ(th.Width(), 29);
            EXPECT_TRUE(IsThumbBmp(th.Picture()));
            // The hot and pressed pictures must be present together. Only faders that have them,
            // or that have a disabled picture, are counted and must hold proper 16 × 29 BMPs.
            const bool hot = !th.PictureHot()->GetEmpty(), down = !th.PictureDown()->GetEmpty();
            EXPECT_EQ(hot, down) << "a hot look without a pressed one, or the other way round";
            if (hot) {
                EXPECT_TRUE(IsThumbBmp(th.PictureHot()));
                EXPECT_TRUE(IsThumbBmp(th.PictureDown()));
                ++hotDown;
            }
            if (!th.PictureDisabled()->GetEmpty()) {
                EXPECT_TRUE(IsThumbBmp(th.PictureDisabled()));
                ++disabled;
            }
            (g.width == 26 ? narrow : wide) += 1;
        }
    }
    // Also walks the form for any trackbar missing from FaderGroups, so a fader added to the
    // layout without a group fails here.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        if (auto* f = dynamic_cast<TStTrackBar*>(form->Components(i))) {
            EXPECT_TRUE(grouped.count(f->Name())) << f->Name() << " belongs to no group";
        }
    }
    // 92 narrow = 62 GEQ bands + 5 six-channel groups × 6; 50 wide = 6 + 6 + 6 + 4 + 4 + 2 + 10 +
    // 10 + 2; together 142.
    EXPECT_EQ(grouped.size(), 142u);
    EXPECT_EQ(narrow, 92);
    EXPECT_EQ(wide, 50);
    EXPECT_EQ(hotDown, 78);
    EXPECT_EQ(disabled, 29);
}

// The channels' colours: InA, InB, Out1..Out4.
constexpr TColor kChannelColours[6] = {clPurple, clOlive, clRed, clLime, clYellow, clBlue};

TEST_F(MainLayout, EveryLedButtonHasTheWindowsValues) {
    // The 20 overlay buttons are 47 wide and the six show-all buttons 118 wide: 26 buttons, the
    // same total the form-wide count at the end requires.
    std::vector<std::pair<std::string, int>> buttons; // name, width
    for (const char* n : {"ldbShowBInA",  "ldbShowAInB",  "ldbShow2Out1", "ldbShow3Out1", "ldbShow4Out1",
                          "ldbShow1Out2", "ldbShow3Out2", "ldbShow4Out2", "ldbShow1Out3", "ldbShow2Out3",
                          "ldbShow4Out3", "ldbShow1Out4", "ldbShow2Out4", "ldbShow3Out4", "ldbShowAGain",
                          "ldbShowBGain", "ldbShow1Gain", "ldbShow2Gain", "ldbShow3Gain", "ldbShow4Gain"})
        buttons.emplace_back(n, 47);
    for (const auto& s : kAll)
        buttons.emplace_back("ldbEqShowAll" + s, 118);
    for (const auto& [name, width] : buttons) {
        SCOPED_TRACE(name);
        auto* b = dynamic_cast<TLdPowerButton*>(form->FindComponent(name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Color(), clBlack);
        EXPECT_EQ(b->OutlineWidth(), 0);
        EXPECT_EQ(b->BevelWidth(), 0);
        EXPECT_EQ(b->Palette()->Low(), clOlive);
        EXPECT_EQ(b->Palette()->High(), clYellow);
        EXPECT_EQ(b->Height(), 16);
        EXPECT_EQ(b->Width(), width);
        EXPECT_EQ(b->Font()->Name(), "Tahoma");
        EXPECT_EQ(b->Font()->Height(), -11);
        // The Tag is bounded first because it indexes the six-entry colour table, so a bad Tag
        // stops this button's check instead of reading past the array.
        ASSERT_TRUE(b->Tag() >= 0 && b->Tag() < 6);
        EXPECT_EQ(b->Font()->Color(), kChannelColours[b->Tag()]);
        // the LED keeps its defaults
        EXPECT_EQ(b->LedWidth(), 12);
        EXPECT_EQ(b->LedHeight(), 12);
        EXPECT_EQ(b->Layout(), TLdImageTextLayout::ImageLeft);
        EXPECT_EQ(b->Margin(), -1);
        EXPECT_EQ(b->Spacing(), 5);
        // the gain page starts with the first input's and the first output's curves shown
        EXPECT_EQ(b->Active(), name == "ldbShowAGain" || name == "ldbShow1Gain");
    }
    int count = 0;
    // Counts every power button in the form, so one added outside the list above changes the total
    // of 26.
    for (int i = 0; i < form->ComponentCount(); ++i)
        count += dynamic_cast<TLdPowerButton*>(form->Components(i)) != nullptr;
    EXPECT_EQ(count, 26);
}

// One kind of meter. first, second, third and max are compared with the matching getters, and each
// name carries its own expected height.
struct MeterKind {
    const char* what;
    int first, second, third, max;
    std::vector<std::pair<std::string, int>> heights; // name, height
};

std::vector<MeterKind> MeterKinds() {
    const std::vector<std::string> outs = {"1", "2", "3", "4"};
    // Pairs every name with one height, e.g. both input level bars get 199.
    auto each = [](std::vector<std::string> names, int h) {
        std::vector<std::pair<std::string, int>> out;
        for (auto& n : names)
            out.emplace_back(n, h);
        return out;
    };
    auto join = [](std::initializer_list<std::vector<std::pair<std::string, int>>> parts) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // withShared("pbLevelLimitOut") gives the bare mirror name plus pbLevelLimitOut1 to
    // pbLevelLimitOut4, five names in all.
    auto withShared = [&](const std::string& stem) {
        std::vector<std::string> n = {stem};
        for (const auto& d : outs)
            n.push_back(stem + d);
        return n;
    };
    // 7 input bars, 18 output bars and 18 lamps: the 43 meters counted at the end.
    return {
        {"input level bars", 1, 2, 6, 9,
         join({each({"pbLevelInA", "pbLevelInB"}, 199),
               each({"pbLevelGateIn", "pbLevelGateInA", "pbLevelGateInB"}, 208),
               each({"pbLevelBackupInA", "pbLevelBackupInB"}, 122)})},
        {"output level bars", 1, 3, 4, 8,
         join({each(Names("pbLevelOut", outs), 179), each(withShared("pbLevelLimitOut"), 185),
               each(withShared("pbLevelCompOut"), 185), each(Names("pbLevelBackupOut", outs), 110)})},
        {"activity lamps", 0, 1, 0, 1,
         join({each(Names("pbLimitOut", outs), 22), each(withShared("pbLimitLimitOut"), 22),
               each(withShared("pbLimitCompOut"), 22), each(Names("pbLimitBackupOut", outs), 11)})},
    };
}

TEST_F(MainLayout, EveryMeterAndLampHasItsSizeAndColours) {
    int count = 0;
    for (const MeterKind& k : MeterKinds()) {
        // Only the activity lamps have first 0 and second 1, so that pair selects the lamp colours
        // and the extra lamp checks.
        const bool lamp = k.second == 1 && k.first == 0;
        for (const auto& [name, height] : k.heights) {
            SCOPED_TRACE(std::string(k.what) + ": " + name);
            auto* m = dynamic_cast<LProgressBar*>(form->FindComponent(name));
            ASSERT_NE(m, nullptr);
            ++count;
            EXPECT_EQ(m->Width(), 14);
            EXPECT_EQ(m->Height(), height);
            EXPECT_EQ(m->Color(), clBlack);
            EXPECT_EQ(m->BevelInner(), TBevelCut::bvLowered);
            EXPECT_EQ(m->BevelOuter(), TBevelCut::bvLowered);
            EXPECT_EQ(m->GetFirstNum(), k.first);
            EXPECT_EQ(m->GetSecondNum(), k.second);
            EXPECT_EQ(m->GetThirdNum(), k.third);
            EXPECT_EQ(m->GetMax(), k.max);
            EXPECT_EQ(m->GetMin(), 0);
            EXPECT_EQ(m->GetFirstColor(), 0x000080);
            EXPECT_EQ(m->GetThirdColor(), 0x008000);
            EXPECT_EQ(m->GetLFirstColor(), 0x0000FF);
            EXPECT_EQ(m->GetLThirdColor(), 0x00FF00);
            if (lamp) {
                // brown, lit orange: (155, 78, 0) and (255, 163, 70)
                EXPECT_EQ(m->GetSecondColor(), 0x004E9B);
                EXPECT_EQ(m->GetLSecondColor(), 0x46A3FF);
                // Lamps also carry Tag 3 and exactly one segment. The segment is addressed as
                // Segment(1), so segments are numbered from 1 here.
                EXPECT_EQ(m->Tag(), 3);
                ASSERT_EQ(m->SegmentCount(), 1);
                EXPECT_EQ(m->Segment(1)->Brush()->Color(), 0x004E9B);
            } else {
                EXPECT_EQ(m->GetSecondColor(), 0x008080);
                EXPECT_EQ(m->GetLSecondColor(), 0x00FFFF);
            }
        }
    }
    EXPECT_EQ(count, 43);
}

TEST_F(MainLayout, TheXYPlotsLieAtTheirPlaces) {
    // Bounds are written as left, top, left + width, top + height; ipGate at (70, 40), 905 × 230,
    // therefore ends at (975, 270).
    struct Place {
        const char* name;
        const char* parent;
        TRect bounds;
    };
    for (const Place& p : {Place{"ipGate", "pkgFftGate", {70, 40, 70 + 905, 40 + 230}},
                           Place{"ipLimit", "pkgFftLimit", {70, 35, 70 + 720, 35 + 230}},
                           Place{"ipComp", "pkgFftComp", {70, 35, 70 + 720, 35 + 230}}}) {
        auto* c = dynamic_cast<TControl*>(form->FindComponent(p.name));
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->ClassName(), "TgXYPlot");
        ASSERT_NE(c->Parent(), nullptr) << p.name;
        EXPECT_EQ(c->Parent()->Name(), p.parent);
        const TRect r = c->BoundsRect();
        // The edges are compared one by one, and the actual rectangle is printed when they differ.
        EXPECT_TRUE(r.Left == p.bounds.Left && r.Top == p.bounds.Top && r.Right == p.bounds.Right &&
                    r.Bottom == p.bounds.Bottom)
            << p.name << " (" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
    }
}

// The slope lists and the hover buttons carry their stated values. A value the layout gives otherwise is
// a deviation: it must be listed below with its reason, and every listed one is printed (none today).
struct StatedDeviation {
    // The name is matched as a prefix, so a stem such as pkcLowCutSlop covers all six channels.
    const char* control; // the name, or its stem for all six channels ("pkcLowCutSlop")
    const char* property;
    const char* reason;
};
const std::vector<StatedDeviation> kStatedDeviations = {};

TEST_F(MainLayout, SlopeListsAndHoverButtonsCarryTheirStatedValues) {
    std::vector<std::string> found; // "control.property: layout ..., stated ..."
    // A deviation counts as listed when the control name starts with the entry's control and the
    // property matches exactly.
    auto listed = [](const std::string& name, const std::string& property) {
        for (const StatedDeviation& d : kStatedDeviations)
            if (name.rfind(d.control, 0) == 0 && property == d.property)
                return true;
        return false;
    };
    // Records every value that differs from the stated one as "name.property: layout X, stated Y"
    // and fails it unless listed. With the list empty, any difference fails.
    auto check = [&](const std::string& name, const char* property, const auto& value, const auto& stated) {
        if (value == stated)
            return;
        std::ostringstream out;
        out << name << "." << property << ": layout " << value << ", stated " << stated;
        found.push_back(out.str());
        EXPECT_TRUE(listed(name, property)) << "an unlisted deviation: " << found.back();
    };
    // Twenty entries, so ItemIndex 19 selects the last one, "LK -48".
    const std::vector<std::string> slopes = {
        "BW -6",  "BL -6",  "BW -12", "BL -12", "LK -12", "BW -18", "BL -18", "BW -24", "BL -24", "LK -24",
        "BW -30", "BL -30", "BW -36", "BL -36", "LK -36", "BW -42", "BL -42", "BW -48", "BL -48", "LK -48"};
    int lists = 0;
    for (const char* stem : {"pkcLowCutSlop", "pkcHighCutSlop"})
        for (int ch = 0; ch < 6; ++ch) {
            const std::string name = stem + kAll[static_cast<size_t>(ch)];
            auto* c = dynamic_cast<TPkComboBox*>(form->FindComponent(name));
            ASSERT_NE(c, nullptr) << name;
            ++lists;
            // The enum is compared as an int so check can stream both values when they differ.
            check(name, "Style", static_cast<int>(c->Style()), static_cast<int>(TComboBoxStyle::csDropDown));
            check(name, "Width", c->Width(), 60);
            check(name, "Height", c->Height(), 22);
            check(name, "Color", c->Color(), TColor(0xFFFFDF));
            check(name, "FlatButtons", c->FlatButtons(), true);
            check(name, "Font.Name", c->Font()->Name(), std::string("Arial"));
            check(name, "Font.Height", c->Font()->Height(), -11);
            check(name, "Font.Color", c->Font()->Color(), clBlack);
            // The whole item list is compared at once and passed as a bool, so a mismatch prints
            // as 0 against 1 rather than the two lists.
            check(name, "Items", c->Items()->Strings() == slopes, true);
            check(name, "ItemIndex", c->ItemIndex(), 19);
            check(name, "Tag", static_cast<int>(c->Tag()), ch);
            // The handler is converted to bool, which tests only that some handler is assigned.
            check(name, "OnChange", static_cast<bool>(c->OnChange), true);
            check(name, "OnMouseWheel", static_cast<bool>(c->OnMouseWheel), true);
        }
    std::vector<std::string> hovers;
    for (const auto& s : kAll)
        for (const char* stem : {"ldbEqBypass", "ldbEqReset"})
            hovers.push_back(stem + s);
    for (const auto& s : kIn)
        for (const char* stem : {"ldbEqBypassGeq", "ldbEqResetGeq"})
            hovers.push_back(stem + s);
    for (const std::string& name : hovers) {
        auto* b = dynamic_cast<TLdDemoButton*>(form->FindComponent(name));
        ASSERT_NE(b, nullptr) << name;
        check(name, "Width", b->Width(), 65);
        check(name, "Height", b->Height(), 17);
        check(name, "Color", b->Color(), clBlack);
        check(name, "BevelWidth", b->BevelWidth(), 1);
        // Both fonts, the one used on hover and the one used otherwise, must carry the same stated
        // values; the part name is prefixed to each property in the report.
        for (const auto& [which, f] :
             {std::pair{"FontEnter", b->FontEnter()}, std::pair{"FontLeave", b->FontLeave()}}) {
            const std::string part = which;
            check(name, (part + ".Name").c_str(), f->Name(), std::string("Arial"));
            check(name, (part + ".Height").c_str(), f->Height(), -11);
            check(name, (part + ".Color").c_str(), f->Color(), clActiveBorder);
            // An empty style set means no bold, italic or other style flags.
            check(name, (part + ".Style").c_str(), f->Style().Empty(), true);
        }
        // the rest keeps the class's defaults
        check(name, "OutlineWidth", b->OutlineWidth(), 1);
        check(name, "OutlineColor", b->OutlineColor(), clBlack);
        check(name, "Flat", b->Flat(), false);
        check(name, "TextAlignment", static_cast<int>(b->TextAlignment()),
              static_cast<int>(TLdTextAlignment::vtaCenter));
        check(name, "Font3D.Style", static_cast<int>(b->Font3D()->Style()),
              static_cast<int>(TLdFont3DStyle::f3dNone));
        check(name, "OnClick", static_cast<bool>(b->OnClick), true);
    }
    // 2 stems × 6 channels = 12 lists; 6 × 2 channel buttons + 2 × 2 GEQ buttons = 16 hover
    // buttons.
    EXPECT_EQ(lists, 12);
    EXPECT_EQ(hovers.size(), 16u);
    for (const StatedDeviation& d : kStatedDeviations) {
        bool seen = false;
        for (const std::string& f : found)
            seen |= f.rfind(d.control, 0) == 0 &&
                    f.find(std::string(".") + d.property + ":") != std::string::npos;
        EXPECT_TRUE(seen) << "a listed deviation is gone: drop it from the list: " << d.control << "."
                          << d.property;
        std::printf("deviation: %s.%s: %s\n", d.control, d.property, d.reason);
    }
    // The total is printed even when it is zero, so the run's output always states the deviation
    // count.
    std::printf("slope lists and hover buttons: %zu deviations from their stated values\n", found.size());
}

// At the design size the resize rules leave every control where the layout puts it, so the values
// checked above are the ones the window shows; the one place where two statements of the window
// disagree is listed with its reason.
struct Deviation {
    // A control side whose layout value differs from the value the resize rule gives, with both
    // numbers and the reason.
    const char* control;
    const char* side;
    int layout, atDesignSize;
    const char* reason;
};
// The single accepted difference: the layout states 905 for ipGate's width, and the rule gives
// 904.
const Deviation kDeviations[] = {
    {"ipGate", "Width", 905, 904,
     "the gate plot is stated 905 wide, while the width rule on resize gives dW + 904; the rule runs "
     "at the design size too, so the window shows it 904 wide"},
};

TEST_F(MainLayout, TheResizeRulesKeepTheLayoutAtTheDesignSize) {
    // Indexed by a rule's side: 0 Left, 1 Top, 2 Width, 3 Height.
    const char* sides[] = {"Left", "Top", "Width", "Height"};
    std::vector<std::string> found;
    // The rules are taken with 0 as their argument, and each rule names a control, a side and the
    // value it sets.
    for (const auto& rules : {TfmMain::HeightRules(0), TfmMain::WidthRules(0)})
        for (const auto& rule : rules.rules) {
            auto* c = dynamic_cast<TControl*>(form->FindComponent(rule.name));
            ASSERT_NE(c, nullptr) << rule.name;
            const int side = static_cast<int>(rule.side);
            const int now = side == 0   ? c->Left()
                            : side == 1 ? c->Top()
                            : side == 2 ? c->Width()
                                        : c->Height();
            if (now == rule.value)
                continue;
            // A difference passes only if an entry matches the name, the side, the layout value
            // and the rule value exactly, e.g. ipGate, Width, 905 and 904.
            bool listed = false;
            for (const Deviation& d : kDeviations)
                listed |= rule.name == d.control && std::string(sides[side]) == d.side && now == d.layout &&
                          rule.value == d.atDesignSize;
            EXPECT_TRUE(listed) << rule.name << " " << sides[side] << ": layout " << now << ", rule "
                                << rule.value;
            found.push_back(rule.name + "." + sides[side]);
        }
    // Every listed entry must have occurred exactly once, so a deviation that disappears has to be
    // removed from the list.
    EXPECT_EQ(found.size(), std::size(kDeviations)) << "a listed deviation is gone: drop it from the list";
    for (const Deviation& d : kDeviations)
        std::printf("deviation: %s.%s %d in the layout, %d at the design size: %s\n", d.control, d.side,
                    d.layout, d.atDesignSize, d.reason);
}

// Component counts per kind against the original window's, with the reason for every difference.
struct KindCount {
    // One row of the kind table. An expected count of -1 only requires at least one component of
    // that class. original is only printed, never checked.
    const char* cls;
    int original;
    int expected; // in this layout
    const char* reason;
};

const KindCount kCounts[] = {
    {"TLabel", 551, -1, "our own design: fewer decorative labels, a few added names (see the report)"},
    {"TPkGroupBox", 191, -1, "frames are drawn by the page areas' colours, not by nested group boxes"},
    {"TImage", 145, -1, "backgrounds are group colours and a few generated pictures, not image tiles"},
    {"TStTrackBar", 142, 142, ""},
    {"TPkBmpButton", 117, 117, ""},
    {"TRoundEdit", 100, 100, ""},
    {"TShape", 46, 46, ""},
    {"LProgressBar", 43, 43, ""},
    {"TMenuItem", 33, 33, ""},
    {"TLdPowerButton", 26, 26, ""},
    {"TPanel", 21, 21, ""},
    {"TUpDown", 20, 20, ""},
    {"TLdDemoButton", 16, 16, ""},
    {"TTimer", 14, 14, ""},
    {"TPkComboBox", 12, 12, ""},
    {"TRadioButton", 12, 12, ""},
    {"LMyFFTDrawHpLp6dB", 10, 10, ""},
    {"TPkShapeButton", 6, 1,
     "only pksMenuEnd is named; the five other shape buttons were unnamed decoration"},
    {"TPkPanel", 6, 6, ""},
    {"TMyPEQType8", 6, 6, ""},
    {"TgXYPlot", 3, 3, ""},
    {"TMemo", 2, 2, ""},
    {"TOpenDialog", 2, 2, ""},
    {"TSaveDialog", 2, 2, ""},
    {"TMainMenu", 1, 1, ""},
    {"TPaintBox", 1, 1, ""},
    {"TClientSocket", 1, 0, "the socket is the network link's own object in code, not a layout component"},
    {"THidDeviceController", 1, 1, ""},
    {"TStSmoothSplashScreen", 1, 1, ""},
};

// operator[] inserts a zero entry for a kind that is absent, such as TClientSocket, and the erase
// below removes it again. Only kinds missing from kCounts remain in the map afterwards and are
// reported as extra.
TEST_F(MainLayout, ComponentCountsPerKind) {
    std::map<std::string, int> actual;
    for (int i = 0; i < form->ComponentCount(); ++i)
        ++actual[form->Components(i)->ClassName()];
    std::string table = "kind                  original  here  reason\n";
    for (const KindCount& k : kCounts) {
        const int here = actual[k.cls];
        char line[256];
        // Each row shows the class, the count in original and the counted number, aligned under
        // the header, followed by the reason.
        std::snprintf(line, sizeof line, "%-22s %8d %5d  %s\n", k.cls, k.original, here, k.reason);
        table += line;
        if (k.expected >= 0)
            EXPECT_EQ(here, k.expected) << k.cls;
        else
            EXPECT_GT(here, 0) << k.cls;
        actual.erase(k.cls);
    }
    for (const auto& [cls, n] : actual)
        ADD_FAILURE() << "a kind the original window does not have: " << cls << " x" << n;
    std::printf("%s", table.c_str());
}

} // namespace
