// The PEQ page's high-pass (low cut) and low-pass (high cut) editors: frequency faders stored and sent at
// once with the curve drawn on the next 1 ms tick, slope lists and bypass buttons stored, sent and drawn at
// once. Text typed into a slope list counts only when it names a slope; confirmed, any other text gives
// way to the slope in force.

#include "app/pages/PeqPage.h"

#include "controls/LMyFFTDrawHpLp6dB.h"
#include "link/Scales.h"
#include "panels/PkBmpButton.h"
#include "panels/PkComboBox.h"
#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"

#include <string>
#include <utility>

using namespace kv;

namespace {

// The slope item a list's text names, -1 while typed text names none.
int NamedSlope(const TPkComboBox& list) {
    const std::string& text = list.Text();
    return text.empty() ? -1 : list.IndexOf(text);
}

} // namespace

const TPeqPage::FilterControls* TPeqPage::FilterOfList(const TObject* list) const {
    for (const Controls& k : channels)
        for (const FilterControls* f : {&k.highPass, &k.lowPass})
            if (list && f->slope == list)
                return f;
    return nullptr;
}

TPeqPage::FilterControls* TPeqPage::FilterOfList(const TObject* list) {
    return const_cast<FilterControls*>(std::as_const(*this).FilterOfList(list));
}

int TPeqPage::SlopeCodeOf(const TPkBmpButton* bypass, const TPkComboBox* slope) const {
    if (!bypass || !slope || bypass->Down())
        return 0;
    int item = NamedSlope(*slope);
    if (item < 0) {
        const FilterControls* f = FilterOfList(slope);
        item = f ? SlopeInForce(*f) : slope->ItemIndex();
    }
    return std::clamp(item, 0, 19) + 1;
}

int TPeqPage::SlopeInForce(const FilterControls& f) const {
    if (Model()) {
        const FilterRecord held = Model()->GetFilters(f.channel);
        const int code = f.highPass ? held.hpSlope : held.lpSlope;
        if (code >= 1 && code <= 20)
            return code - 1;
    }
    return f.confirmedSlope;
}

void TPeqPage::BindSlopeList(FilterControls& f, int channel, bool highPass) {
    if (!f.slope)
        return;
    f.channel = channel;
    f.highPass = highPass;
    f.confirmedSlope = std::clamp(f.slope->ItemIndex(), 0, 19);
    // The layout binds the list's change and wheel; typing into it is confirmed like a value box's entry.
    f.slope->OnEnter = [this](TObject* sender) {
        if (FilterControls* filter = FilterOfList(sender); filter && NamedSlope(*filter->slope) >= 0)
            filter->confirmedSlope = NamedSlope(*filter->slope);
    };
    f.slope->OnExit = [this, highPass](TObject* sender) { ConfirmTypedSlope(sender, highPass); };
    f.slope->OnKeyDown = [this, highPass](TObject* sender, std::uint16_t& key, TShiftState) {
        if (key == VK_RETURN)
            ConfirmTypedSlope(sender, highPass);
    };
}

void TPeqPage::ConfirmTypedSlope(TObject* sender, bool highPass) {
    FilterControls* f = FilterOfList(sender);
    if (!f)
        return;
    TPkComboBox& list = *f->slope;
    const int named = NamedSlope(list);
    if (named < 0) {
        f->confirmedSlope = SlopeInForce(*f);
        list.SetItemIndex(f->confirmedSlope);
        // The refused text is gone: the next keys start a text of their own.
        list.RestartTyping();
        return;
    }
    // The item's own text and selection ("bw -12" typed reads "BW -12").
    if (list.ItemIndex() != named || list.Text() != (*list.Items())[named])
        list.SetItemIndex(named);
    f->confirmedSlope = named;
    // The completion has sent what the text names; a slope that reached the list some other way (a
    // refresh while the list had the focus) is sent only when the model does not hold it yet.
    const FilterRecord held = Model() ? Model()->GetFilters(list.Tag()) : FilterRecord{};
    if (SlopeCodeOf(f->bypass, &list) != (highPass ? held.hpSlope : held.lpSlope))
        FilterSlopeEdit(&list, highPass);
}

void TPeqPage::DrawFilter(int channel, bool highPass, int slopeCode, double frequency) {
    ComputeFilterCurve(highPass, slopeCode, frequency, SECTION_HIGH_PASS, channel);
    Plot* plot = CurvePlot(channel);
    if (!plot || channel < 0 || channel > 5)
        return;
    // The selected-band display shows the filter's whole curve: the frequency alone for the high-pass,
    // a Q line of 0 above the frequency for the low-pass.
    if (highPass)
        plot->DrawSectionParam(5, SECTION_HIGH_PASS, 0.0, 0.0, true);
    else
        plot->DrawSectionParam(6, SECTION_LOW_PASS, 0.0, 0.0, true);
    plot->DrawTotalCurve(channel);
    if (auto* graph = At(channel).graph)
        graph->UpdateCurvePage();
}

FilterRecord TPeqPage::FilterRecordWith(int channel, bool highPass, int frequencyIndex, int slopeCode) const {
    FilterRecord record = Model()->GetFilters(channel);
    if (highPass) {
        record.hpFreq = static_cast<uint16_t>(frequencyIndex);
        record.hpSlope = static_cast<uint8_t>(slopeCode);
    } else {
        record.lpFreq = static_cast<uint16_t>(frequencyIndex);
        record.lpSlope = static_cast<uint8_t>(slopeCode);
    }
    return record;
}

void TPeqPage::StoreFilter(int channel, bool highPass, const FilterRecord& record) {
    if (highPass)
        Model()->SetHighPass(channel, record);
    else
        Model()->SetLowPass(channel, record);
}

void TPeqPage::QueueFilterCurve(int channel, bool highPass, double frequency, int slopeCode) {
    pendingEdit.filter = PendingEdit{};
    pendingEdit.filter.kind = highPass ? 1 : 0;
    pendingEdit.filter.channel = channel;
    pendingEdit.filter.frequency = static_cast<float>(frequency);
    pendingEdit.filter.slope = slopeCode;
    ctx.EnableTimer(tmHpLpCurve, true);
}

void TPeqPage::FilterFrequencyEdit(TObject* sender, bool highPass) {
    auto* fader = dynamic_cast<TStTrackBar*>(sender);
    if (Updating() || !fader || !Model())
        return;
    const int c = fader->Tag();
    const FilterControls& k = At(c).Filter(highPass);
    auto* box = k.box;
    auto* slope = k.slope;
    auto* bypass = k.bypass;
    if (!box || !slope || !bypass)
        return;
    const int position = std::clamp(fader->Position(), 0, 300);
    const auto f = static_cast<float>(IndexToFreq(position));
    box->SetText(FaderFreqText(f));
    const int code = SlopeCodeOf(bypass, slope);
    const FilterRecord record = FilterRecordWith(c, highPass, position, code);
    QueueFilterCurve(c, highPass, f, code);
    // The model and the unit follow at once; only the curve waits for the tick.
    StoreFilter(c, highPass, record);
}

void TPeqPage::FilterSlopeEdit(TObject* sender, bool highPass) {
    auto* control = dynamic_cast<TControl*>(sender);
    if (!control || !Model())
        return;
    if (FilterControls* typedInto = FilterOfList(sender)) {
        // Text being typed that names no slope changes nothing; the list puts the slope in force back
        // when the text is confirmed.
        const int named = NamedSlope(*typedInto->slope);
        if (named < 0)
            return;
        typedInto->confirmedSlope = named;
    }
    const int c = control->Tag();
    const FilterControls& k = At(c).Filter(highPass);
    auto* fader = k.fader;
    auto* slope = k.slope;
    auto* bypass = k.bypass;
    if (!fader || !slope || !bypass)
        return;
    const int position = std::clamp(fader->Position(), 0, 300);
    const int code = SlopeCodeOf(bypass, slope);
    const FilterRecord record = FilterRecordWith(c, highPass, position, code);
    DrawFilter(c, highPass, code, IndexToFreq(position));
    if (!Updating())
        StoreFilter(c, highPass, record);
}

void TPeqPage::isLowCutFreqInAChange(TObject* sender) {
    FilterFrequencyEdit(sender, true);
}

void TPeqPage::isHighCutFreqInAChange(TObject* sender) {
    FilterFrequencyEdit(sender, false);
}

void TPeqPage::tmHpLpCurveTimer(TObject*) {
    ctx.EnableTimer(tmHpLpCurve, false);
    const PendingEdit e = pendingEdit.filter;
    DrawFilter(e.channel, e.kind == 1, e.slope, e.frequency);
}

void TPeqPage::pkcLowCutSlopInAChange(TObject* sender) {
    FilterSlopeEdit(sender, true);
}

void TPeqPage::pkcHighCutSlopInAChange(TObject* sender) {
    FilterSlopeEdit(sender, false);
}

void TPeqPage::pkbLowCutBypassInAClick(TObject* sender) {
    FilterSlopeEdit(sender, true);
}

void TPeqPage::pkbHighCutBypassInAClick(TObject* sender) {
    FilterSlopeEdit(sender, false);
}

// The wheel never changes a slope: a turn over the list while scrolling the page would send one.
void TPeqPage::pkcLowCutSlopInAMouseWheel(TObject*, TShiftState, int, TPoint, bool& handled) {
    handled = true;
}

void TPeqPage::pkcHighCutSlopInAMouseWheel(TObject*, TShiftState, int, TPoint, bool& handled) {
    handled = true;
}
