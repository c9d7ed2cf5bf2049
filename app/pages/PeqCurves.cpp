// The PEQ page's controls and curve composition: the high- and low-pass filters as cascades in their
// sections, the PEQ bands from the model or the band table, and the PEQ views of the six channels (none
// selected, or band 1 of each).

#include "app/pages/PeqPage.h"

#include "controls/LMyFFTDrawHpLp6dB.h"
#include "controls/MyPEQType8.h"
#include "link/Scales.h"
#include "link/UnitImage.h"
#include "panels/PkBmpButton.h"
#include "panels/PkComboBox.h"
#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"

using namespace kv;

// Each handler is registered under the name the layout binds; TPages::Peq is looked up on every
// event, so the call reaches the PEQ page the window's pages hold at that moment.
void TPeqPage::Publish(TPagePublisher& b) {
    b.Forward<TNotifyEvent>("peqPeqInAChange", &TPages::Peq, &TPeqPage::peqPeqInAChange);
    b.Forward<TMouseEvent>("peqPeqInAEditMouseDown", &TPages::Peq, &TPeqPage::peqPeqInAEditMouseDown);
    b.Forward<TMouseWheelEvent>("peqPeqInAPeqTypeMouseWheel", &TPages::Peq,
                                &TPeqPage::peqPeqInAPeqTypeMouseWheel);
    b.Forward<TNotifyEvent>("pkbEq1InAClick", &TPages::Peq, &TPeqPage::pkbEq1InAClick);
    b.Forward<TNotifyEvent>("isEqFreqInAChange", &TPages::Peq, &TPeqPage::isEqFreqInAChange);
    b.Forward<TNotifyEvent>("isEqBwInAChange", &TPages::Peq, &TPeqPage::isEqBwInAChange);
    b.Forward<TNotifyEvent>("isEqGainInAChange", &TPages::Peq, &TPeqPage::isEqGainInAChange);
    b.Forward<TNotifyEvent>("tmEqCurveTimer", &TPages::Peq, &TPeqPage::tmEqCurveTimer);
    b.Forward<TKeyEvent>("cvdEqFreqInAKeyDown", &TPages::Peq, &TPeqPage::cvdEqFreqInAKeyDown);
    b.Forward<TNotifyEvent>("cvdEqFreqInAExit", &TPages::Peq, &TPeqPage::cvdEqFreqInAExit);
    b.Forward<TNotifyEvent>("ldbEqShowAllInAClick", &TPages::Peq, &TPeqPage::ldbEqShowAllInAClick);
    b.Forward<TNotifyEvent>("isLowCutFreqInAChange", &TPages::Peq, &TPeqPage::isLowCutFreqInAChange);
    b.Forward<TNotifyEvent>("isHighCutFreqInAChange", &TPages::Peq, &TPeqPage::isHighCutFreqInAChange);
    b.Forward<TNotifyEvent>("tmHpLpCurveTimer", &TPages::Peq, &TPeqPage::tmHpLpCurveTimer);
    b.Forward<TNotifyEvent>("pkcLowCutSlopInAChange", &TPages::Peq, &TPeqPage::pkcLowCutSlopInAChange);
    b.Forward<TNotifyEvent>("pkcHighCutSlopInAChange", &TPages::Peq, &TPeqPage::pkcHighCutSlopInAChange);
    b.Forward<TNotifyEvent>("pkbLowCutBypassInAClick", &TPages::Peq, &TPeqPage::pkbLowCutBypassInAClick);
    b.Forward<TNotifyEvent>("pkbHighCutBypassInAClick", &TPages::Peq, &TPeqPage::pkbHighCutBypassInAClick);
    b.Forward<TMouseWheelEvent>("pkcLowCutSlopInAMouseWheel", &TPages::Peq,
                                &TPeqPage::pkcLowCutSlopInAMouseWheel);
    b.Forward<TMouseWheelEvent>("pkcHighCutSlopInAMouseWheel", &TPages::Peq,
                                &TPeqPage::pkcHighCutSlopInAMouseWheel);
    b.Forward<TMouseEvent>("fftDrawInAMouseDown", &TPages::Peq, &TPeqPage::fftDrawInAMouseDown);
    b.Forward<TMouseMoveEvent>("fftDrawInAMouseMove", &TPages::Peq, &TPeqPage::fftDrawInAMouseMove);
    b.Forward<TMouseEvent>("fftDrawInAMouseUp", &TPages::Peq, &TPeqPage::fftDrawInAMouseUp);
    b.Forward<TNotifyEvent>("tmMouseEqCurveTimer", &TPages::Peq, &TPeqPage::tmMouseEqCurveTimer);
}

TPeqPage::TPeqPage(TPageContext& context) : TPage(context) {}

TPeqPage::~TPeqPage() = default;

// Must run after the layout has loaded, since every control is found by name; a control missing
// from the layout leaves its field unset, and the handlers then return early.
void TPeqPage::Bind() {
    // The ten response engines on their graphs, in magnitude mode; a graph's engine goes with it.
    for (size_t i = 0; i < plots.size(); ++i) {
        // A graph name the layout lacks leaves that slot with no engine, and CurvePlot then has
        // nothing to draw on for it.
        if (auto* graph = ctx.Find<LMyFFTDrawHpLp6dB>(kCurveGraphNames[i])) {
            plots[i] = std::make_unique<Plot>(&graph->Graph());
            plots[i]->SetCurveMode(0);
            // The index is captured by value, so forgetting one graph drops only the engine that
            // was built on it.
            Remember(graph, [this, i] { plots[i].reset(); });
        }
    }
    for (int c = 0; c <= 5; ++c) {
        Controls& k = channels[static_cast<size_t>(c)];
        // Every control name is a base word plus this suffix, so one layout naming scheme serves
        // all six channels.
        const std::string s = ChannelSuffix(c);
        BindOne(k.graph, "fftDraw" + s);
        BindOne(k.table, "peqPeq" + s);
        for (size_t n = 0; n < k.bandButtons.size(); ++n)
            BindOne(k.bandButtons[n], "pkbEq" + std::to_string(n + 1) + s);
        BindOne(k.hint, "lbFftParam" + s);
        BindOne(k.group, "pkgFft" + s);
        BindOne(k.eqFreq, "isEqFreq" + s);
        BindOne(k.eqBw, "isEqBw" + s);
        BindOne(k.eqGain, "isEqGain" + s);
        BindOne(k.eqFreqBox, "cvdEqFreq" + s);
        BindOne(k.eqBwBox, "cvdEqBw" + s);
        BindOne(k.eqGainBox, "cvdEqGain" + s);
        // The "LowCut" controls drive the high-pass filter and the "HighCut" controls drive the
        // low-pass, so the flag and the word are deliberately crossed.
        for (const bool high : {true, false}) {
            const std::string word = high ? "LowCut" : "HighCut";
            FilterControls& f = high ? k.highPass : k.lowPass;
            BindOne(f.fader, "is" + word + "Freq" + s);
            BindOne(f.box, "cvd" + word + "Freq" + s);
            BindOne(f.slope, "pkc" + word + "Slop" + s);
            BindOne(f.bypass, "pkb" + word + "Bypass" + s);
            BindSlopeList(f, c, high);
        }
    }
    BindOne(tmEqCurve, "tmEqCurve");
    BindOne(tmHpLpCurve, "tmHpLpCurve");
    BindOne(tmMouseEqCurve, "tmMouseEqCurve");
    // -1 means no handle is grabbed; the drag handlers and the band-table change handler both test
    // for it.
    dragBlock = -1;
}

// An out-of-range channel, such as the -1 that GraphChannel returns, gets a static Controls whose
// pointers are all null, so callers only need null checks instead of range checks.
const TPeqPage::Controls& TPeqPage::At(int channel) const {
    static const Controls none;
    return channel >= 0 && channel <= 5 ? channels[static_cast<size_t>(channel)] : none;
}

// Out-of-range band numbers, including -1 for no selection, give null rather than indexing past
// the array.
TPkBmpButton* TPeqPage::BandButton(int channel, int n) const {
    const auto& buttons = At(channel).bandButtons;
    return n >= 0 && n < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(n)] : nullptr;
}

int TPeqPage::SelectedBand(const TPeqBandTable* table) {
    if (!table)
        return -1;
    const int row = table->GetNowIndex();
    // Capping at SECTION_HIGH_PASS means a table row index at or beyond the filter sections never
    // counts as a selected PEQ band.
    const int rows = std::min(table->GetChannelNumber(), SECTION_HIGH_PASS);
    return row >= 0 && row < rows ? row : -1;
}

// Out-of-range channels, and channels whose graph has no engine, are ignored.
void TPeqPage::ComputeFilterCurve(bool highPass, int slopeCode, double frequency, int base, int channel) {
    if (channel < 0 || channel > 5)
        return;
    if (Plot* plot = CurvePlot(channel))
        plot->ComputeFilterCurve(highPass, slopeCode, frequency, base);
}

namespace {

// The channel of a channel graph (its Tag), -1 for anything else.
int GraphChannel(const LMyFFTDrawHpLp6dB* graph) {
    return graph && graph->Tag() >= 0 && graph->Tag() <= 5 ? static_cast<int>(graph->Tag()) : -1;
}

} // namespace

// The filter is taken from what the model holds, not from the controls: the stored frequency index
// is turned into Hz and the stored slope code is passed on as it is.
void TPeqPage::ComputeFilterOf(LMyFFTDrawHpLp6dB* graph, bool highPass) {
    const int ch = GraphChannel(graph);
    LUnitControl* model = Model();
    if (ch < 0 || !model)
        return;
    const FilterRecord f = model->GetFilters(ch);
    ComputeFilterCurve(highPass, highPass ? f.hpSlope : f.lpSlope,
                       IndexToFreq(highPass ? f.hpFreq : f.lpFreq), SECTION_HIGH_PASS, ch);
    // The total curve is redrawn at once so the graph shows the new filter alongside the bands.
    if (Plot* plot = CurvePlot(ch))
        plot->DrawTotalCurve(ch);
}

void TPeqPage::ComputeHighPassCurve(LMyFFTDrawHpLp6dB* graph) {
    ComputeFilterOf(graph, true);
}

void TPeqPage::ComputeLowPassCurve(LMyFFTDrawHpLp6dB* graph) {
    ComputeFilterOf(graph, false);
}

// Rebuilds every PEQ section from the band table rather than from the model, then draws the sum
// once.
void TPeqPage::ComputePeqCurve(LMyFFTDrawHpLp6dB* graph) {
    const int ch = GraphChannel(graph);
    TPeqBandTable* table = At(ch).table;
    Plot* plot = CurvePlot(ch);
    if (ch < 0 || !table || !plot)
        return;
    // The same cap keeps the loop off the filter sections that ComputeFilterOf owns.
    const int rows = std::min(table->GetChannelNumber(), SECTION_HIGH_PASS);
    for (int r = 0; r < rows; ++r) {
        const double f = table->GetFreqValue(r);
        const double g = table->GetGainValue(r);
        const double q = table->GetQValue(r);
        const int t = table->GetTypeValue(r);
        // A bypassed row, or one whose type has no section kind, becomes flat at 0 dB, so it adds
        // nothing to the total.
        if (table->GetBypassValue(r) || t < 0 || t >= static_cast<int>(PEQ_TYPE_SECTION.size()))
            SetSection(plot->Section(r), 0.0, f, q, ST_FLAT);
        else
            SetSection(plot->Section(r), g, f, q, PEQ_TYPE_SECTION[static_cast<size_t>(t)]);
        // A bypassed band's handle stays at its gain while its section is flat.
        plot->DrawSectionBlock(r, static_cast<float>(g), BLOCK_CIRCLE);
    }
    plot->DrawTotalCurve(ch);
}

// A channel with no table or band button ends the loop with return, so the channels after it are
// left untouched.
void TPeqPage::ResetPeqViews() {
    for (int ch = 0; ch <= 5; ++ch) {
        TPeqBandTable* table = At(ch).table;
        if (!table)
            return;
        const int selected = SelectedBand(table);
        // With no band selected, band 1's button is the one released.
        auto* button = BandButton(ch, selected < 0 ? 0 : selected);
        if (!button)
            return;
        ReleaseBandButton(button);
        // The faders are disabled and parked at Q 0.4, 0 dB and 19.7 Hz until a band is chosen
        // again.
        ShowPeqBandControls(ch, false, 0.4, 0.0, 19.7);
        table->SetNowIndex(15);
        table->SetNowIndex(-1);
        if (Plot* plot = CurvePlot(ch)) {
            plot->DrawSectionParam(1, 0, 0.0, 0.4, false);
            plot->DrawTotalCurve(ch);
        }
        if (auto* graph = At(ch).graph)
            graph->UpdateCurvePage();
    }
}

// The group's all-up setting is saved and restored around the release, so the group keeps its
// usual behaviour for the user's later clicks.
void TPeqPage::ReleaseBandButton(TPkBmpButton* button) {
    if (!button)
        return;
    // The band buttons of a channel form a group that never lets all of them up on a click; released
    // from here, that rule is lifted for the moment.
    const bool allUp = button->AllowAllUp();
    button->SetAllowAllUp(true);
    button->SetDown(false);
    button->SetAllowAllUp(allUp);
}

// Selects band 1 of every channel with the same steps a click on its button takes; as in
// ResetPeqViews, a missing table or button stops the loop for the remaining channels.
void TPeqPage::ShowAllPeqBands() {
    for (int ch = 0; ch <= 5; ++ch) {
        TPeqBandTable* table = At(ch).table;
        auto* button = BandButton(ch, 0);
        if (!table || !button)
            return;
        button->SetDown(true);
        const double f = table->GetFreqValue(0);
        const double g = table->GetGainValue(0);
        const double q = table->GetQValue(0);
        const int t = table->GetTypeValue(0);
        // The row is selected before the faders are filled, so the fader handlers see band 1 as
        // the selected band.
        table->SetNowIndex(0);
        ShowPeqBandControls(ch, true, q, g, f);
        DrawSelectedBand(ch, 0, g, q, t);
    }
}

// Draws in this order: the handle, then the parameter readout, then the total curve;
// UpdateCurvePage then repaints the graph once everything has been drawn.
void TPeqPage::DrawSelectedBand(int channel, int band, double gain, double q, int type) {
    if (Plot* plot = CurvePlot(channel)) {
        plot->DrawSectionBlock(band, static_cast<float>(gain), BLOCK_CIRCLE);
        plot->DrawSectionParam(type, band, gain, q, true);
        plot->DrawTotalCurve(channel);
    }
    if (auto* graph = At(channel).graph)
        graph->UpdateCurvePage();
}
