// The main window's layout on resize. The layout is drawn for an outer size of 1118 x 720; a larger
// window hands its extra height to the graphs, meters and lower page areas and its extra width to the
// graphs and the overview, each control by a fixed rule. A smaller window scrolls instead.

#include "app/FMain.h"
#include "app/pages/DelayPage.h"

#include "panels/PkPanel.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "styled/StTrackBar.h"

#include <algorithm>

using namespace kv;

// Publishes FormResize under the name the layout's resize event uses.
void TfmMain::PublishResize(TClassBuilder<TfmMain>& b) {
    b.Method<TNotifyEvent>("FormResize", &TfmMain::FormResize);
}

namespace {

// FormResize subtracts these from the current outer size to get the extra width and height the
// rules share out.
constexpr int kDesignWidth = 1118, kDesignHeight = 720;

// Two inputs, then four outputs. Both rule builders treat an index below 2 as an input.
const char* const kSuffixes[6] = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};

// The shared pages' group pairs.
const char* const kUpperGroups[] = {"pkgFftGain", "pkgFftDelay", "pkgFftComp",  "pkgFftLimit",
                                    "pkgFftGate", "pkgFftGeq",   "pkgFftMatrix"};
// These groups are moved down, not stretched: their top follows the upper groups' growth of dH.
const char* const kLowerGroups[] = {"pkgParamGain", "pkgParamDelay", "pkgParamComp",  "pkgParamLimit",
                                    "pkgParamGate", "pkgParamGeq",   "pkgParamMatrix"};

// Meter scale labels, top to bottom: nine marks each. The compressor's and the limiter's share their
// stems with the page word after them.
const char* const kDynamicsMarks[9] = {"lbLimit", "lbClip", "lb12",  "lb5",  "lb0",
                                       "lbN5",    "lbN15",  "lbN30", "lbN60"};
// The gate's scale starts at clip and has a -20 mark where the others have a limit mark. Both
// tables have nine entries for the scale lambda.
const char* const kGateMarks[9] = {"lbClip", "lb12",  "lb5",   "lb0",  "lbN5",
                                   "lbN15",  "lbN20", "lbN30", "lbN60"};
// Tops of the marks at the design size; each moves down by k/9 of the extra height (k = 1..9).
constexpr int kSharedDynamicsBase[9] = {22, 45, 68, 91, 115, 138, 161, 184, 208};
// The per-input gate scales use the same bases as the shared gate scale.
constexpr int kGateBase[9] = {36, 59, 82, 105, 129, 152, 175, 198, 222};
// The per-output compressor and limiter scales use these bases instead of kSharedDynamicsBase.
constexpr int kOutputBase[9] = {35, 58, 81, 105, 128, 151, 175, 198, 222};

} // namespace

// Each rule's value is the control's design value plus its share of the extra height dH (0 or
// more). Example: with dH = 90, pkgMain gets height 719.
ResizeRules TfmMain::HeightRules(int dH) {
    ResizeRules r;
    r.Add("pkgMain", ResizeSide::Height, dH + 629);
    for (const char* g : kUpperGroups)
        r.Add(g, ResizeSide::Height, dH + 284);
    for (const char* g : kLowerGroups)
        r.Add(g, ResizeSide::Top, dH + 292);
    for (const char* n : {"fftDrawGainIn", "fftDrawGainOut"})
        r.Add(n, ResizeSide::Height, dH + 255);
    for (const char* n : {"plFftDelayIn", "plFftDelayOut"})
        r.Add(n, ResizeSide::Height, dH + 234);
    for (const char* n : {"ipComp", "ipLimit", "ipGate"})
        r.Add(n, ResizeSide::Height, dH + 230);
    for (const char* n : {"plLevelCompOut", "plLevelLimitOut", "plLevelGateIn"})
        r.Add(n, ResizeSide::Height, dH + 247);
    for (const char* n : {"pbLevelCompOut", "pbLevelLimitOut"}) {
        // The bar's height grows by 8/9 of dH and its top by 1/9, so its bottom drops by about dH.
        // Example: dH = 90 gives height 265 and top 53, bottom 318 = 228 + 90. With dH = 10
        // integer division gives 8 + 1, one pixel short.
        r.Add(n, ResizeSide::Height, 8 * dH / 9 + 185);
        r.Add(n, ResizeSide::Top, dH / 9 + 43);
    }
    // The limit bars grow by only a ninth of dH.
    for (const char* n : {"pbLimitCompOut", "pbLimitLimitOut"})
        r.Add(n, ResizeSide::Height, dH / 9 + 22);
    r.Add("pbLevelGateIn", ResizeSide::Height, 8 * dH / 9 + 208);
    r.Add("pbLevelGateIn", ResizeSide::Top, dH / 9 + 32);
    r.Add("pbMatrix", ResizeSide::Top, dH / 9 + 52);
    r.Add("pbMatrix", ResizeSide::Height, dH + 178);

    // The scales of the shared dynamics pages (no channel after the page word).
    auto scale = [&](const char* const(&marks)[9], const std::string& tail, const int(&base)[9]) {
        for (int k = 1; k <= 9; ++k)
            r.Add(marks[k - 1] + tail, ResizeSide::Top, k * dH / 9 + base[k - 1]);
    };
    scale(kDynamicsMarks, "CompOut", kSharedDynamicsBase);
    scale(kDynamicsMarks, "LimitOut", kSharedDynamicsBase);
    scale(kGateMarks, "GateIn", kGateBase);

    for (int i = 0; i < 6; ++i) {
        const std::string s = kSuffixes[i];
        // Examples: "InA" gives "A" and "Out3" gives "3".
        const std::string digit = s.substr(s.size() - 1); // the meters carry the letter or digit only
        const bool input = i < 2;
        r.Add("pkgFft" + s, ResizeSide::Height, dH + 284);
        r.Add("fftDraw" + s, ResizeSide::Height, dH + 255);
        if (input) {
            r.Add("pkgFftGeq" + s, ResizeSide::Height, dH + 284);
            r.Add("fftDrawGeq" + s, ResizeSide::Height, dH + 255);
        }
        r.Add("pkgParam" + s, ResizeSide::Top, dH + 292);
        if (input) {
            // Each input's share is a multiple of dH/4. Example: with dH = 100, A's delay image
            // gets top 25 + 51 = 76 and B's gets 50 + 91 + 51 = 192.
            const int step = dH / 4 * (i + 1);
            r.Add("imDelay" + s, ResizeSide::Top, step + 91 * i + 51);
            r.Add("lbDelayLine" + s, ResizeSide::Top, step + 91 * i + 41);
            r.Add("lbDelayShow" + s, ResizeSide::Top, step + 91 * i + 57);
            r.Add("plMatrix" + s, ResizeSide::Top, step + 110 * i + 70);
            // The input meters are named with the letter only, while the gate scale just below
            // takes the full suffix.
            r.Add("plLevelGateIn" + digit, ResizeSide::Height, dH + 247);
            r.Add("pbLevelGateIn" + digit, ResizeSide::Height, dH + 208);
            r.Add("pbLevelGateIn" + digit, ResizeSide::Top, dH / 9 + 32);
            scale(kGateMarks, "Gate" + s, kGateBase);
        } else {
            // Outputs share dH in sevenths: Out1 (i = 2) moves by dH/7 and Out4 (i = 5) by 4*dH/7.
            // Example: with dH = 70, Out1's delay image gets top 10 + 100 - 80 = 30.
            const int step = dH / 7 * (i - 1);
            r.Add("imDelay" + s, ResizeSide::Top, step + 50 * i - 80);
            r.Add("lbDelayLine" + s, ResizeSide::Top, step + 50 * i - 80);
            r.Add("lbDelayShow" + s, ResizeSide::Top, step + 50 * i - 73);
            r.Add("plMatrix" + s, ResizeSide::Top, step + 57 * i - 74);
            for (const char* n : {"plLevelCompOut", "plLevelLimitOut"})
                r.Add(n + digit, ResizeSide::Height, dH + 247);
            for (const char* n : {"pbLevelCompOut", "pbLevelLimitOut"}) {
                r.Add(n + digit, ResizeSide::Height, 8 * dH / 9 + 185);
                // The per-output bars start 12 pixels lower than the shared ones (55 against 43),
                // and their height rule is the same.
                r.Add(n + digit, ResizeSide::Top, dH / 9 + 55);
            }
            for (const char* n : {"pbLimitCompOut", "pbLimitLimitOut"})
                r.Add(n + digit, ResizeSide::Height, dH / 9 + 22);
            scale(kDynamicsMarks, "Comp" + s, kOutputBase);
            scale(kDynamicsMarks, "Limit" + s, kOutputBase);
        }
    }

    // The frame pictures and the preset bar.
    for (const char* n : {"imLeftUpBase", "imRightUpBase"})
        r.Add(n, ResizeSide::Height, dH + 256);
    for (const char* n : {"imLeftDownBase", "imRightDownBase"})
        r.Add(n, ResizeSide::Top, dH + 256);
    // The preset bar moves down by the full dH below the grown page area.
    r.Add("pkgPreset", ResizeSide::Top, dH + 626);
    return r;
}

// As HeightRules, but for the extra width dW (0 or more): fixed rules add all of dW, or a half or
// third of it, to design values.
ResizeRules TfmMain::WidthRules(int dW) {
    ResizeRules r;
    r.Add("pkbMenuLink", ResizeSide::Left, dW + 1040);
    r.Add("pkgFunction", ResizeSide::Width, dW + 1115);
    r.Add("pkgMain", ResizeSide::Width, dW + 1112);
    for (const char* g : kUpperGroups)
        r.Add(g, ResizeSide::Width, dW + 1112);
    // The lower groups shift right by half the extra width.
    for (const char* g : kLowerGroups)
        r.Add(g, ResizeSide::Left, dW / 2 + 20);
    // The two gain graphs split the extra width: each widens by dW/2 and the output one also moves
    // right by dW/2. Example: dW = 200 gives width 630 each, with the output graph at left 650.
    r.Add("fftDrawGainIn", ResizeSide::Width, dW / 2 + 530);
    r.Add("fftDrawGainOut", ResizeSide::Width, dW / 2 + 530);
    r.Add("fftDrawGainOut", ResizeSide::Left, dW / 2 + 550);
    r.Add("pkgFftShowChIn", ResizeSide::Left, dW / 2 + 260);
    r.Add("pkgFftShowChOut", ResizeSide::Left, dW + 720);
    r.Add("lbFftGainOut", ResizeSide::Left, dW / 2 + 600);
    for (const char* n : {"plFftDelayIn", "lbFftDelayIn"})
        r.Add(n, ResizeSide::Width, dW / 2 + 520);
    for (const char* n : {"plFftDelayOut", "lbFftDelayOut"}) {
        r.Add(n, ResizeSide::Width, dW / 2 + 520);
        r.Add(n, ResizeSide::Left, dW / 2 + 560);
    }
    for (const char* n : {"ipComp", "ipLimit"})
        r.Add(n, ResizeSide::Width, dW + 720);
    for (const char* n : {"lbCompName", "lbLimitName"})
        r.Add(n, ResizeSide::Width, dW + 673);
    r.Add("ipGate", ResizeSide::Width, dW + 904);
    r.Add("lbGateName", ResizeSide::Width, dW + 856);
    // The matrix bar's left grows by dW/3 and its width by another dW/3, so its right edge moves
    // by about 2*dW/3.
    r.Add("pbMatrix", ResizeSide::Left, dW / 3 + 465);
    r.Add("pbMatrix", ResizeSide::Width, dW / 3 + 97);

    // An overview block: its label and its shape move together.
    auto block = [&](const std::string& word, const std::string& s, int width, int left) {
        for (const char* prefix : {"lbMatrix", "spMatrix"}) {
            r.Add(prefix + word + s, ResizeSide::Width, width);
            r.Add(prefix + word + s, ResizeSide::Left, left);
        }
    };
    for (int i = 0; i < 6; ++i) {
        const std::string s = kSuffixes[i];
        const std::string digit = s.substr(s.size() - 1);
        const bool input = i < 2;
        r.Add("pkgFft" + s, ResizeSide::Width, dW + 1112);
        if (input)
            r.Add("pkgFftGeq" + s, ResizeSide::Width, dW + 1112);
        r.Add("pkgFftShowCh" + s, ResizeSide::Left, dW / 2 + (input ? 500 : 460));
        r.Add("fftDraw" + s, ResizeSide::Width, dW + 1070);
        if (input)
            r.Add("fftDrawGeq" + s, ResizeSide::Width, dW + 1070);
        r.Add("ldbEqBypass" + s, ResizeSide::Left, dW + 776);
        if (input)
            r.Add("ldbEqBypassGeq" + s, ResizeSide::Left, dW + 776);
        r.Add("ldbEqReset" + s, ResizeSide::Left, dW + 857);
        if (input)
            r.Add("ldbEqResetGeq" + s, ResizeSide::Left, dW + 857);
        r.Add("ldbEqShowAll" + s, ResizeSide::Left, dW + 934);
        r.Add("pkgParam" + s, ResizeSide::Left, dW / 2 + 20);
        r.Add("lbDelayLine" + s, ResizeSide::Width, dW / 2 + 475);
        if (input) {
            // The two input meters sit 53 pixels apart: A at dW + 979 and B at dW + 1032.
            r.Add("plLevelGateIn" + digit, ResizeSide::Left, 53 * i + dW + 979);
            r.Add("plMatrix" + s, ResizeSide::Width, dW / 3 + 415);
            for (const char* n : {"lbMatrixName", "lbMatrixChName", "spMatrixName"}) {
                // The name's frame is narrower than its labels.
                const bool frame = n[0] == 's';
                // Example: with dW = 210, the labels get width 80 and the frame 68, all at left 8.
                r.Add(n + s, ResizeSide::Width, dW / 21 + (frame ? 58 : 70));
                r.Add(n + s, ResizeSide::Left, dW / 24);
            }
            const char* words[] = {"Gain", "Gate", "Geq", "Peq", "HpLp", "Delay"};
            const int lefts[] = {77, 134, 191, 248, 305, 362};
            // Block k (2 to 7) moves right by k eighths of dW/3. Example: with dW = 240, Gain (k =
            // 2) gets left 20 + 77 = 97 and width 11 + 50 = 61.
            for (int k = 2; k <= 7; ++k)
                block(words[k - 2], s, dW / 21 + 50, dW / 3 * k / 8 + lefts[k - 2]);
        } else {
            for (const char* n : {"plLevelCompOut", "plLevelLimitOut"})
                r.Add(n + digit, ResizeSide::Left, 73 * i + dW + 654);
            // The output plate's left moves by 2*dW/3 while its width grows by dW/3.
            r.Add("plMatrix" + s, ResizeSide::Left, 2 * dW / 3 + 561);
            r.Add("plMatrix" + s, ResizeSide::Width, dW / 3 + 510);
            block("Xover", s, dW / 24 + 50, 2);
            block("Peq", s, dW / 24 + 50, dW / 27 + 61);
            const char* words[] = {"Gain", "Comp", "Phase", "Delay", "Mute"};
            const int lefts[] = {121, 180, 240, 298, 359};
            // Block k moves by k ninths of dW/3. Example: with dW = 270, Gain (k = 2) gets left 20
            // + 121 = 141.
            for (int k = 2; k <= 6; ++k)
                block(words[k - 2], s, dW / 24 + 50, dW / 3 * k / 9 + lefts[k - 2]);
            // The name column takes the next step past Mute (k = 7). Example: dW = 270 gives 70,
            // so the name label's left is 489.
            const int end = dW / 3 * 7 / 9;
            r.Add("lbMatrixName" + s, ResizeSide::Width, dW / 24 + 80);
            r.Add("lbMatrixName" + s, ResizeSide::Left, end + 418);
            r.Add("lbMatrixChName" + s, ResizeSide::Width, dW / 24 + 80);
            r.Add("lbMatrixChName" + s, ResizeSide::Left, end + 419);
            r.Add("spMatrixName" + s, ResizeSide::Width, dW / 24 + 58);
            r.Add("spMatrixName" + s, ResizeSide::Left, end + 416);
        }
    }

    for (const char* n : {"imRightUpBase", "imRightDownBase"})
        r.Add(n, ResizeSide::Left, dW + 1077);
    for (const char* n : {"imLeftUpBase", "imLeftDownBase"})
        r.Add(n, ResizeSide::Width, dW + 1082);
    r.Add("pkgPreset", ResizeSide::Left, dW / 2 + 10);
    return r;
}

// Rules run in list order, and each sets one side of one control found by name.
void TfmMain::ApplyResizeRules(const ResizeRules& rules) {
    for (const ResizeRule& rule : rules.rules) {
        auto* c = Find<TControl>(rule.name);
        // A control the layout lacks keeps nothing else from its place: the rest is still laid out.
        if (!c) {
            // Each missing name is kept once. FormResize clears the list at its start, so it lists
            // only the latest pass.
            if (std::find(resizeMissing.begin(), resizeMissing.end(), rule.name) == resizeMissing.end())
                resizeMissing.push_back(rule.name);
            continue;
        }
        switch (rule.side) {
        case ResizeSide::Left:
            c->SetLeft(rule.value);
            break;
        case ResizeSide::Top:
            c->SetTop(rule.value);
            break;
        case ResizeSide::Width:
            c->SetWidth(rule.value);
            break;
        case ResizeSide::Height:
            c->SetHeight(rule.value);
            break;
        }
    }
}

// Example: a 1200 x 800 window gives dH = 80 and dW = 82, and both rule sets are applied.
void TfmMain::FormResize(TObject*) {
    resizeMissing.clear();
    const int dH = Height() - kDesignHeight;
    const int dW = Width() - kDesignWidth;
    // A side below the design size gets no rules at all, so its controls keep their last placing
    // and the window scrolls.
    SetAutoScroll(dW < 0 || dH < 0);
    if (dH >= 0) {
        // extraHeight is updated only when the window is at least the design height. A shorter
        // window leaves the earlier value.
        extraHeight = dH;
        ApplyResizeRules(HeightRules(dH));
    }
    if (dW >= 0)
        ApplyResizeRules(WidthRules(dW));

    // The delay indicators sit on their lines at the fader's share of the line's length.
    for (const char* s : kSuffixes) {
        auto* fader = Find<TStTrackBar>(std::string("isDelay") + s);
        auto* line = Find<TControl>(std::string("lbDelayLine") + s);
        auto* indicator = Find<TControl>(std::string("imDelay") + s);
        auto* time = Find<TControl>(std::string("lbFftDelayTime") + s);
        // A channel missing any of its four controls, or whose fader has no positive range, keeps
        // its indicator where it is.
        if (!fader || !line || !indicator || !time || fader->Max() <= 0)
            continue;
        indicator->SetLeft(TDelayPage::DelayIndicatorLeft(fader->Position(), line->Width(), fader->Max()));
        // The time label sits 30 pixels right of the indicator and a quarter of the indicator's
        // height below its top.
        time->SetLeft(indicator->Left() + 30);
        time->SetTop(indicator->Top() + indicator->Height() / 4);
    }

    // One repaint of the page area as a whole.
    if (auto* page = Find<TControl>("pkgMain")) {
        // Hiding and showing pkgMain makes it repaint once as a whole.
        page->SetVisible(false);
        page->SetVisible(true);
    }
    UpdateScrollRange();

    // The delay editor's own placing needs its link dialog, made after this window.
    if (Application->FindComponent("fmLinkSel"))
        for (int ch = 0; ch < 6; ++ch)
            Delay().PlaceDelayIndicator(ch);
}
