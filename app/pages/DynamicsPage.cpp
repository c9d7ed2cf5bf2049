// The compressor, limiter and gate strips: a fader or up-down edit stores one field of the channel's
// dynamics record (in its link group) and sends it, the group's strips show the value, and the page's
// transfer curve follows: the compressor's and limiter's on the next tick of their 1 ms timers, the
// gate's at once. A click into a strip shows that strip's channel on its page.

#include "app/pages/DynamicsPage.h"

#include "app/pages/LinkingPage.h"
#include "link/Scales.h"
#include "platform/gui/StdBars.h"
#include "platform/gui/StdPanels.h"
#include "plot/gXYPlot.h"
#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"

#include <algorithm>

using namespace kv;

// Registers each handler under the event name the form uses, reached through TPages::Dynamics,
// with the event type that handler's signature needs; once every handler is registered, the same
// publisher is handed to PublishEntry.
void TDynamicsPage::Publish(TPagePublisher& b) {
    b.Forward<TNotifyEvent>("isCompThresholdOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isCompThresholdOut1Change);
    b.Forward<TNotifyEvent>("isCompAttackOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isCompAttackOut1Change);
    b.Forward<TNotifyEvent>("isCompReleaseOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isCompReleaseOut1Change);
    b.Forward<TUDChangingEventEx>("udCompRatioOut1ChangingEx", &TPages::Dynamics,
                                  &TDynamicsPage::udCompRatioOut1ChangingEx);
    b.Forward<TUDChangingEventEx>("udCompKneeOut1ChangingEx", &TPages::Dynamics,
                                  &TDynamicsPage::udCompKneeOut1ChangingEx);
    b.Forward<TNotifyEvent>("isLimitThresholdOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isLimitThresholdOut1Change);
    b.Forward<TNotifyEvent>("isLimitAttackOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isLimitAttackOut1Change);
    b.Forward<TNotifyEvent>("isLimitReleaseOut1Change", &TPages::Dynamics,
                            &TDynamicsPage::isLimitReleaseOut1Change);
    b.Forward<TUDChangingEventEx>("udLimitKneeOut1ChangingEx", &TPages::Dynamics,
                                  &TDynamicsPage::udLimitKneeOut1ChangingEx);
    b.Forward<TNotifyEvent>("isGateThresholdInAChange", &TPages::Dynamics,
                            &TDynamicsPage::isGateThresholdInAChange);
    b.Forward<TNotifyEvent>("isGateAttackInAChange", &TPages::Dynamics,
                            &TDynamicsPage::isGateAttackInAChange);
    b.Forward<TNotifyEvent>("isGateReleaseInAChange", &TPages::Dynamics,
                            &TDynamicsPage::isGateReleaseInAChange);
    b.Forward<TNotifyEvent>("isGateHoldInAChange", &TPages::Dynamics, &TDynamicsPage::isGateHoldInAChange);
    b.Forward<TMouseEvent>("isCompThresholdOut1MouseDown", &TPages::Dynamics,
                           &TDynamicsPage::isCompThresholdOut1MouseDown);
    b.Forward<TMouseEvent>("cvdCompThresholdOut1MouseDown", &TPages::Dynamics,
                           &TDynamicsPage::cvdCompThresholdOut1MouseDown);
    b.Forward<TMouseEvent>("lbCompOut1MouseDown", &TPages::Dynamics, &TDynamicsPage::lbCompOut1MouseDown);
    b.Forward<TMouseEvent>("isLimitThresholdOut1MouseDown", &TPages::Dynamics,
                           &TDynamicsPage::isLimitThresholdOut1MouseDown);
    b.Forward<TMouseEvent>("cvdLimitThresholdOut1MouseDown", &TPages::Dynamics,
                           &TDynamicsPage::cvdLimitThresholdOut1MouseDown);
    b.Forward<TMouseEvent>("lbLimitOut1MouseDown", &TPages::Dynamics, &TDynamicsPage::lbLimitOut1MouseDown);
    b.Forward<TMouseEvent>("lbGateInAMouseDown", &TPages::Dynamics, &TDynamicsPage::lbGateInAMouseDown);
    b.Forward<TMouseEvent>("isGateThresholdInAMouseDown", &TPages::Dynamics,
                           &TDynamicsPage::isGateThresholdInAMouseDown);
    b.Forward<TMouseEvent>("cvdGateThresholdInAMouseDown", &TPages::Dynamics,
                           &TDynamicsPage::cvdGateThresholdInAMouseDown);
    b.Forward<TMouseEvent>("cvdGateAttackInAMouseDown", &TPages::Dynamics,
                           &TDynamicsPage::cvdGateAttackInAMouseDown);
    b.Forward<TMouseEvent>("cvdGateReleaseInAMouseDown", &TPages::Dynamics,
                           &TDynamicsPage::cvdGateReleaseInAMouseDown);
    b.Forward<TNotifyEvent>("tmCompDispTimer", &TPages::Dynamics, &TDynamicsPage::tmCompDispTimer);
    b.Forward<TNotifyEvent>("tmLimitDispTimer", &TPages::Dynamics, &TDynamicsPage::tmLimitDispTimer);
    PublishEntry(b);
}

namespace {

// A strip's channel is the sending component's Tag; a sender that is not a TComponent gives -1,
// and that -1 is what the Draw*Curve methods receive.
int StripChannelOf(TObject* sender) {
    auto* component = dynamic_cast<TComponent*>(sender);
    return component ? static_cast<int>(component->Tag()) : -1;
}

// The conversion to an unsigned 16-bit word is modular, so a negative position wraps: -1 becomes
// 65535. The threshold's +180 offset in SetField keeps positions down to -180 at or above zero.
uint16_t RecordWord(int value) {
    return static_cast<uint16_t>(value);
}

// The ratio box's text: "Limit" at the up-down's top, else "1:" and the ratio.
std::string RatioBoxText(const TUpDown& upDown, int index) {
    return index == upDown.Max() ? std::string("Limit") : RatioText(index);
}

} // namespace

namespace {

// One dynamics field on a strip: the stem of its control ("is"/"ud" + stem + suffix) and of its box
// ("cvd" + stem + suffix), and how its strips show it.
struct DynamicsField {
    // Completes the control name: "ud" + stem when upDown is set, "is" + stem otherwise, and "cvd"
    // + stem for the value box.
    const char* stem;
    // Chooses which control array the field lives in, upDowns or faders. For a given block and
    // field, Bind and ShowField touch only one of the two, so the other slot stays unbound.
    bool upDown;
    // Only read back through FieldForOthersOnly. In the shown tables it is set exactly on the
    // up-down fields.
    bool othersOnly;
    // Turns a control position into the box text; the same formatter serves FieldText and the
    // group display.
    std::string (*text)(int);
};

std::string LevelText(int v) {
    return ThresholdText(v);
}
std::string PaddedTime(int v) {
    return TimeText(v, true);
}
std::string PlainTime(int v) {
    return TimeText(v, false);
}

// The order is the field number used everywhere else: 0 threshold, 1 attack, 2 release, 3 ratio, 4
// knee. It must match kCompFields and the literal 3 and 4 passed by the up-down handlers.
constexpr DynamicsField kCompStrip[] = {
    {"CompThreshold", false, false, LevelText}, {"CompAttack", false, false, PaddedTime},
    {"CompRelease", false, false, PaddedTime},  {"CompRatio", true, true, RatioText},
    {"CompKnee", true, true, KneeText},
};
// Field 3 is the knee, matching kLimitFields and udLimitKneeOut1ChangingEx, which hard-codes index
// 3.
constexpr DynamicsField kLimitStrip[] = {
    {"LimitThreshold", false, false, LevelText},
    {"LimitAttack", false, false, PaddedTime},
    {"LimitRelease", false, false, PaddedTime},
    {"LimitKnee", true, true, KneeText},
};
// The gate's times use the unpadded form, the same TimeText(..., false) that GateFaderChange and
// FillGate write.
constexpr DynamicsField kGateStrip[] = {
    {"GateThreshold", false, false, LevelText},
    {"GateAttack", false, false, PlainTime},
    {"GateRelease", false, false, PlainTime},
    {"GateHold", false, false, PlainTime},
};

struct StripFields {
    const DynamicsField* fields;
    int count;
};
// Indexed directly by Block, so the entries must stay in comp, limit, gate order, and each count
// must equal the length of its table (5, 4, 4). Nothing checks either of these.
constexpr StripFields kStrips[] = {{kCompStrip, 5}, {kLimitStrip, 4}, {kGateStrip, 4}};

// Null for a field number outside the strip's count. The block itself is not range-checked.
const DynamicsField* FieldOf(TDynamicsPage::Block block, int field) {
    const StripFields& strip = kStrips[block];
    return field >= 0 && field < strip.count ? &strip.fields[field] : nullptr;
}

} // namespace

// For every field of every strip, binds its per-channel control set under the prefixed stem, then
// the single plots, captions and timers, all by their form names.
void TDynamicsPage::Bind() {
    for (const Block block : {comp, limit, gate}) {
        for (int field = 0; field < kStrips[block].count; ++field) {
            const DynamicsField& f = kStrips[block].fields[field];
            const auto k = static_cast<size_t>(field);
            if (f.upDown)
                BindSix(upDowns[block][k], std::string("ud") + f.stem);
            else
                BindSix(faders[block][k], std::string("is") + f.stem);
            BindSix(boxes[block][k], std::string("cvd") + f.stem);
        }
    }
    BindOne(compPlot, "ipComp");
    BindOne(limitPlot, "ipLimit");
    BindOne(gatePlot, "ipGate");
    BindOne(compName, "lbCompName");
    BindOne(compHead, "lbHeadCompOut");
    BindOne(limitName, "lbLimitName");
    BindOne(limitHead, "lbHeadLimitOut");
    BindOne(gateName, "lbGateName");
    BindOne(gateHead, "lbHeadGateIn");
    BindOne(compTimer, "tmCompDisp");
    BindOne(limitTimer, "tmLimitDisp");
}

// The gate page starts on channel 0, and the compressor and limiter pages on channel 2. That
// matches FillCompLimit, which redraws the comp and limit curves only for c == 2.
void TDynamicsPage::ResetPageChannels() {
    gatePageChannel = 0;
    compPageChannel = 2;
    limitPageChannel = 2;
}

int TDynamicsPage::FieldCount(Block block) const {
    return kStrips[block].count;
}

// Gives an empty string for an unknown field, so a caller gets no text instead of a failure.
std::string TDynamicsPage::FieldText(Block block, int field, int value) const {
    const DynamicsField* f = FieldOf(block, field);
    return f ? f->text(value) : std::string();
}

bool TDynamicsPage::FieldForOthersOnly(Block block, int field) const {
    const DynamicsField* f = FieldOf(block, field);
    return f && f->othersOnly;
}

// Sets the control's position and the box's text for one channel of the group. The text comes from
// the caller rather than from the field's formatter. It returns false, changing nothing, when the
// field is unknown or that channel has no control or no box; the Updating flag is not consulted.
bool TDynamicsPage::ShowField(Block block, int channel, int field, int value, const std::string& text) {
    const DynamicsField* f = FieldOf(block, field);
    if (!f)
        return false;
    const auto k = static_cast<size_t>(field);
    auto* box = At(boxes[block][k], channel);
    if (f->upDown) {
        auto* ud = At(upDowns[block][k], channel);
        if (!ud || !box)
            return false;
        ud->SetPosition(value);
    } else {
        auto* fader = At(faders[block][k], channel);
        if (!fader || !box)
            return false;
        fader->SetPosition(value);
    }
    box->SetText(text);
    return true;
}

// ---- Apply operations -------------------------------------------------------------------------------

namespace {

// The record fields by the editors' field numbers; field 0, the threshold, is stored as position + 180.
constexpr uint16_t CompRecord::*kCompFields[] = {&CompRecord::threshold, &CompRecord::attack,
                                                 &CompRecord::release, &CompRecord::ratio, &CompRecord::knee};
constexpr uint16_t LimitRecord::*kLimitFields[] = {&LimitRecord::threshold, &LimitRecord::attack,
                                                   &LimitRecord::release, &LimitRecord::knee};
constexpr uint16_t GateRecord::*kGateFields[] = {&GateRecord::threshold, &GateRecord::attack,
                                                 &GateRecord::release, &GateRecord::hold};

// Sets one field of a record from a control position; false for a field the record does not have.
template <class Record, size_t N>
bool SetField(Record& r, uint16_t Record::*const (&fields)[N], int field, int value) {
    // N is deduced from the table, so this bound always matches the record's field list. A field
    // number past it leaves the record untouched.
    if (field < 0 || field >= static_cast<int>(N))
        return false;
    // Only the threshold is offset. For example, a threshold position of -60 is stored as 120,
    // while an attack position of 15 is stored as 15.
    r.*fields[field] = RecordWord(field == 0 ? value + 180 : value);
    return true;
}

} // namespace

// Reads the channel's current record, changes the one field and writes the whole record back. The
// other fields are resent with whatever the model already held.
void TDynamicsPage::ApplyCompParam(int channel, int field, int value) {
    if (!Model())
        return;
    CompRecord r = Model()->GetComp(channel);
    // An unknown field sends nothing and leaves the fader alone.
    if (!SetField(r, kCompFields, field, value))
        return;
    if (field == 0) {
        // The curve is drawn from the fader, so it follows the stored threshold; its handler stays quiet.
        if (auto* fader = At(faders[comp][0], channel)) {
            // The guard lives only until the closing brace. It is already gone when Updating() is
            // tested below, so it cannot suppress the send.
            TUpdatingView quiet(ctx);
            fader->SetPosition(value);
        }
    }
    // During a page refresh the record is built but not sent, so refilling the controls does not
    // echo values back to the model.
    if (!Updating())
        Model()->SetComp(channel, r);
}

void TDynamicsPage::ApplyLimitParam(int channel, int field, int value) {
    if (!Model())
        return;
    LimitRecord r = Model()->GetLimit(channel);
    // Sends only a record that actually changed a known field, and only outside an update.
    if (SetField(r, kLimitFields, field, value) && !Updating())
        Model()->SetLimit(channel, r);
}

void TDynamicsPage::ApplyGateParam(int channel, int field, int value) {
    if (!Model())
        return;
    GateRecord r = Model()->GetGate(channel);
    // Same rule as the limiter: an unknown field or an update in progress sends nothing.
    if (SetField(r, kGateFields, field, value) && !Updating())
        Model()->SetGate(channel, r);
}

// ---- Change handlers --------------------------------------------------------------------------------

// The mirror writes the value box of every output of the group, this one's included.
void TDynamicsPage::CompFaderChange(TObject* sender, int field) {
    // The comp fader path writes no box itself; the existing note explains why that works. The
    // curve is deferred to compTimer, so this handler only records which channel to draw.
    auto* fader = dynamic_cast<TStTrackBar*>(sender);
    if (Updating() || !fader)
        return;
    const int channel = static_cast<int>(fader->Tag());
    const int position = fader->Position();
    // A fresh change just re-enables the timer. The tick turns it off and draws once, so a run of
    // changes before a tick gives one redraw from the latest fader positions.
    ctx.EnableTimer(compTimer, true);
    compCurveChannel = channel;
    // Apply and mirror run after the page and curve channels are set, so the timer draws the
    // channel that was last edited.
    compPageChannel = channel;
    ApplyCompParam(channel, field, position);
    Pages().Linking().MirrorCompToLinked(channel, field, position);
}

// Called before the up-down takes the new value. An arrow pressed at an end of the range offers a
// value beyond it, which is left alone.
void TDynamicsPage::CompUpDownChange(TObject* sender, int field, int newValue) {
    auto* upDown = dynamic_cast<TUpDown*>(sender);
    // Both handlers return at once during an update. This is what lets ApplyCompParam and the
    // refresh code move faders without re-entering here.
    if (Updating() || !upDown)
        return;
    if (newValue < upDown->Min() || newValue > upDown->Max())
        return;
    const int channel = static_cast<int>(upDown->Tag());
    // The field is 3 (ratio) or 4 (knee), so only those two box slots are read. A channel without
    // a box stops here before anything is stored or sent.
    auto* box = At(boxes[comp][static_cast<size_t>(field)], channel);
    if (!box)
        return;
    // The ratio box shows "Limit" only at the up-down's maximum. The knee has a single formatter.
    box->SetText(field == 3 ? RatioBoxText(*upDown, newValue) : KneeText(newValue));
    ctx.EnableTimer(compTimer, true);
    compCurveChannel = channel;
    compPageChannel = channel;
    ApplyCompParam(channel, field, newValue);
    Pages().Linking().MirrorCompToLinked(channel, field, newValue);
}

void TDynamicsPage::isCompThresholdOut1Change(TObject* sender) {
    CompFaderChange(sender, 0);
}

void TDynamicsPage::isCompAttackOut1Change(TObject* sender) {
    CompFaderChange(sender, 1);
}

void TDynamicsPage::isCompReleaseOut1Change(TObject* sender) {
    CompFaderChange(sender, 2);
}

void TDynamicsPage::udCompRatioOut1ChangingEx(TObject* sender, bool&, std::int16_t newValue,
                                              TUpDownDirection) {
    CompUpDownChange(sender, 3, newValue);
}

void TDynamicsPage::udCompKneeOut1ChangingEx(TObject* sender, bool&, std::int16_t newValue,
                                             TUpDownDirection) {
    CompUpDownChange(sender, 4, newValue);
}

// Unlike the compressor path, the limiter writes its own box here, before sending and mirroring.
void TDynamicsPage::LimitFaderChange(TObject* sender, int field) {
    auto* fader = dynamic_cast<TStTrackBar*>(sender);
    if (Updating() || !fader)
        return;
    // The page channel is taken from the tag before the box test, so a channel without a box still
    // becomes the limiter's page channel even though nothing is sent.
    limitPageChannel = static_cast<int>(fader->Tag());
    auto* box = At(boxes[limit][static_cast<size_t>(field)], limitPageChannel);
    if (!box)
        return;
    const int position = fader->Position();
    // Field 0 is the threshold; attack and release use the padded time form, matching kLimitStrip.
    box->SetText(field == 0 ? ThresholdText(position) : TimeText(position, true));
    ctx.EnableTimer(limitTimer, true);
    limitCurveChannel = limitPageChannel;
    ApplyLimitParam(limitPageChannel, field, position);
    Pages().Linking().MirrorLimitToLinked(limitPageChannel, field, position);
}

void TDynamicsPage::isLimitThresholdOut1Change(TObject* sender) {
    LimitFaderChange(sender, 0);
}

void TDynamicsPage::isLimitAttackOut1Change(TObject* sender) {
    LimitFaderChange(sender, 1);
}

void TDynamicsPage::isLimitReleaseOut1Change(TObject* sender) {
    LimitFaderChange(sender, 2);
}

// The same range guard as the compressor's up-downs: a value offered past Min or Max at an end of
// the range is left alone. The field is fixed at 3, the knee.
void TDynamicsPage::udLimitKneeOut1ChangingEx(TObject* sender, bool&, std::int16_t newValue,
                                              TUpDownDirection) {
    auto* upDown = dynamic_cast<TUpDown*>(sender);
    if (Updating() || !upDown)
        return;
    if (newValue < upDown->Min() || newValue > upDown->Max())
        return;
    limitPageChannel = static_cast<int>(upDown->Tag());
    auto* box = At(boxes[limit][3], limitPageChannel);
    if (!box)
        return;
    box->SetText(KneeText(newValue));
    ctx.EnableTimer(limitTimer, true);
    limitCurveChannel = limitPageChannel;
    ApplyLimitParam(limitPageChannel, 3, newValue);
    Pages().Linking().MirrorLimitToLinked(limitPageChannel, 3, newValue);
}

// The gate's curve has three points: it is redrawn inside the handler, before the record is sent.
void TDynamicsPage::GateFaderChange(TObject* sender, int field) {
    auto* fader = dynamic_cast<TStTrackBar*>(sender);
    if (Updating() || !fader)
        return;
    // As with the limiter, the gate page channel moves before the box check.
    gatePageChannel = static_cast<int>(fader->Tag());
    auto* box = At(boxes[gate][static_cast<size_t>(field)], gatePageChannel);
    if (!box)
        return;
    const int position = fader->Position();
    box->SetText(field == 0 ? ThresholdText(position) : TimeText(position, false));
    // The curve reads only the threshold fader, so attack, release or hold edits redraw the same
    // points. A channel with no threshold fader stops here, and nothing is sent or mirrored.
    if (!DrawGatePoints(gatePageChannel))
        return;
    // DrawGatePoints refreshes the name caption but not gateHead, so a fader edit leaves the "In"
    // header as it was.
    ApplyGateParam(gatePageChannel, field, position);
    Pages().Linking().MirrorGateToLinked(gatePageChannel, field, position);
}

void TDynamicsPage::isGateThresholdInAChange(TObject* sender) {
    GateFaderChange(sender, 0);
}

void TDynamicsPage::isGateAttackInAChange(TObject* sender) {
    GateFaderChange(sender, 1);
}

void TDynamicsPage::isGateReleaseInAChange(TObject* sender) {
    GateFaderChange(sender, 2);
}

void TDynamicsPage::isGateHoldInAChange(TObject* sender) {
    GateFaderChange(sender, 3);
}

// ---- Page channel -----------------------------------------------------------------------------------

// Any button: the click only chooses what the page shows, so it neither tests the updating flag nor
// sends anything.
void TDynamicsPage::isCompThresholdOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    // A sender with no TComponent base passes -1, and then the draw does nothing if At finds no
    // control for it.
    DrawCompCurve(StripChannelOf(sender));
}

void TDynamicsPage::cvdCompThresholdOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawCompCurve(StripChannelOf(sender));
}

void TDynamicsPage::lbCompOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawCompCurve(StripChannelOf(sender));
}

void TDynamicsPage::isLimitThresholdOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawLimitCurve(StripChannelOf(sender));
}

void TDynamicsPage::cvdLimitThresholdOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawLimitCurve(StripChannelOf(sender));
}

void TDynamicsPage::lbLimitOut1MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawLimitCurve(StripChannelOf(sender));
}

void TDynamicsPage::lbGateInAMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawGateCurve(StripChannelOf(sender));
}

void TDynamicsPage::isGateThresholdInAMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawGateCurve(StripChannelOf(sender));
}

void TDynamicsPage::cvdGateThresholdInAMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawGateCurve(StripChannelOf(sender));
}

void TDynamicsPage::cvdGateAttackInAMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawGateCurve(StripChannelOf(sender));
}

void TDynamicsPage::cvdGateReleaseInAMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    DrawGateCurve(StripChannelOf(sender));
}

// ---- Transfer curves --------------------------------------------------------------------------------

// Replaces the points of a dynamics plot: channel 0 the curve, channel 1 the threshold point. Each
// channel is emptied whatever it holds, so a channel never keeps a point of an older curve.
void TDynamicsPage::SetTransferPoints(TgXYPlot* plot, std::initializer_list<TransferPoint> curve,
                                      TransferPoint threshold) {
    // Needs both the curve channel and the marker channel; with fewer, the plot is left as it was.
    if (!plot || plot->ChannelCount() < 2)
        return;
    TgXYPlotChannel* line = plot->GetXYChannel(0);
    // Deleting Count() points empties the channel before the new points are added.
    line->DeletePoints(line->Count());
    for (const TransferPoint& p : curve)
        line->AddXY(p.x, p.y);
    TgXYPlotChannel* point = plot->GetXYChannel(1);
    point->DeletePoints(point->Count());
    point->AddXY(threshold.x, threshold.y);
}

void TDynamicsPage::DrawCompCurve(int channel) {
    // Every input to the curve comes from the strip's controls rather than from the model. The
    // controls must already hold the values the caller wants drawn, which is why ApplyCompParam
    // moves the threshold fader first.
    auto* threshold = At(faders[comp][0], channel);
    auto* knee = At(upDowns[comp][4], channel);
    auto* ratio = At(upDowns[comp][3], channel);
    if (!threshold || !knee || !ratio)
        return;
    // The values are single-precision floats; the plot takes the points as doubles.
    const float k = static_cast<float>(knee->Position());
    // Half a position per unit: a threshold position of -40 gives t = -20.
    const float t = static_cast<float>(threshold->Position()) * 0.5f;
    float a = 0, b = 0;
    // At the ratio's maximum ("Limit") a and b stay 0, so the top segment runs flat at t and the
    // knee point sits at t.
    if (ratio->Position() != ratio->Max()) {
        // The index is clamped to 0..15 before it reads COMP_RATIO_VALUE, whatever range the
        // up-down allows.
        const float r = static_cast<float>(COMP_RATIO_VALUE[std::clamp<int>(ratio->Position(), 0, 15)]);
        // Worked case: t = -20, knee k = 5, and a table value r = 4 give a = 40 / 4 = 10 and b = 5
        // / 4 = 1.25.
        a = (20 - t) * 1.0f / r;
        b = k * 1.0f / r;
    }
    // With those values the points are (20, -10), (-15, -18.75), (-25, -25) and (-100, -100), and
    // the marker sits at (-19.8, -20.4).
    SetTransferPoints(compPlot, {{20, t + a}, {t + k, t + b}, {t - k, t - k}, {-100, -100}},
                      {t + 0.2f, t - 0.4f});
    const std::string digit = ChannelMark(channel);
    if (compName)
        compName->SetCaption("Out " + digit + "  " + ctx.LangText("SID_COMP"));
    if (compHead)
        compHead->SetCaption("Out " + digit);
    // The page channel changes only after a full draw; a channel missing any of the three controls
    // leaves both the page and the captions alone.
    compPageChannel = channel;
}

void TDynamicsPage::DrawLimitCurve(int channel) {
    auto* threshold = At(faders[limit][0], channel);
    auto* knee = At(upDowns[limit][3], channel);
    if (!threshold || !knee)
        return;
    const float k = static_cast<float>(knee->Position());
    const float t = static_cast<float>(threshold->Position()) * 0.5f;
    // A limiter has no ratio, so its top is always flat at t. For example, t = -10 and k = 2 give
    // (20, -10), (-8, -10), (-12, -12) and (-100, -100).
    SetTransferPoints(limitPlot, {{20, t}, {t + k, t}, {t - k, t - k}, {-100, -100}}, {t + 0.2f, t - 0.4f});
    const std::string digit = ChannelMark(channel);
    if (limitName)
        limitName->SetCaption("Out " + digit + "  " + ctx.LangText("SID_LIMIT"));
    if (limitHead)
        limitHead->SetCaption("Out " + digit);
    limitPageChannel = channel;
}

void TDynamicsPage::DrawGateCurve(int channel) {
    // With no threshold fader for the channel, neither the header nor the page channel changes.
    if (!DrawGatePoints(channel))
        return;
    if (gateHead)
        gateHead->SetCaption("In " + ChannelMark(channel));
    gatePageChannel = channel;
}

bool TDynamicsPage::DrawGatePoints(int channel) {
    auto* threshold = At(faders[gate][0], channel);
    if (!threshold)
        return false;
    const float t = static_cast<float>(threshold->Position()) * 0.5f;
    // Unity above the threshold, then a vertical drop to -100. A threshold position of -120 gives
    // t = -60 and the points (20, 20), (-60, -60) and (-60, -100).
    SetTransferPoints(gatePlot, {{20, 20}, {t, t}, {t, -100}}, {t + 0.2f, t - 0.4f});
    ShowGateName(channel);
    return true;
}

void TDynamicsPage::SeedTransferCurves() {
    // The starting curves before any channel is drawn: the comp and limit curves are unity lines
    // with both knee points at -10, and the gate drops at -90.
    SetTransferPoints(compPlot, {{20, 20}, {-10, -10}, {-10, -10}, {-100, -100}}, {19.8, 20.4});
    SetTransferPoints(gatePlot, {{20, 20}, {-90, -90}, {-90, -100}}, {-89.8, -90.4});
    SetTransferPoints(limitPlot, {{20, 20}, {-10, -10}, {-10, -10}, {-100, -100}}, {19.8, 20.4});
}

void TDynamicsPage::ShowGateName(int channel) {
    if (gateName)
        gateName->SetCaption("In " + ChannelMark(channel) + "  " + ctx.LangText("SID_GATE"));
}

void TDynamicsPage::tmCompDispTimer(TObject*) {
    // The timer is disabled first so that each enable produces exactly one draw.
    ctx.EnableTimer(compTimer, false);
    // A negative channel draws nothing.
    if (compCurveChannel >= 0)
        DrawCompCurve(compCurveChannel);
}

void TDynamicsPage::tmLimitDispTimer(TObject*) {
    ctx.EnableTimer(limitTimer, false);
    if (limitCurveChannel >= 0)
        DrawLimitCurve(limitCurveChannel);
}

// ---- Refresh ----------------------------------------------------------------------------------------

void TDynamicsPage::FillGate(TFill& f, int c, const GateRecord& g, bool startup) {
    const auto& fader = faders[gate];
    const auto& box = boxes[gate];
    // Each box shows the value returned by f.Fader after it has set the fader from the record
    // word, so the box and the control are filled from the same value.
    f.Box(At(box[0], c), ThresholdText(f.Fader(At(fader[0], c), g.threshold, true)));
    f.Box(At(box[1], c), TimeText(f.Fader(At(fader[1], c), g.attack), false));
    f.Box(At(box[2], c), TimeText(f.Fader(At(fader[2], c), g.release), false));
    f.Box(At(box[3], c), TimeText(f.Fader(At(fader[3], c), g.hold), false));
    // When f reports a failure, the page curve is not redrawn from a partly filled strip.
    if (!f.ok())
        return;
    // The gate page shows one input: its name and transfer curve follow that input, never another one's.
    if (!startup && c == gatePageChannel)
        DrawGatePoints(c);
}

// The compressor and limiter strips of one output are filled together. The curves are redrawn only
// for channel 2, never while the startup flag is set.
void TDynamicsPage::FillCompLimit(TFill& f, int c, const CompRecord& r, const LimitRecord& l, bool startup) {
    const auto& cf = faders[comp];
    const auto& cu = upDowns[comp];
    const auto& cb = boxes[comp];
    f.Box(At(cb[0], c), ThresholdText(f.Fader(At(cf[0], c), r.threshold, true)));
    // The ratio is kept in a local so the same position that went into the up-down also produces
    // the box text.
    const int ratio = f.UpDown(At(cu[3], c), r.ratio);
    f.Box(At(cb[3], c), RatioText(ratio));
    f.Box(At(cb[1], c), TimeText(f.Fader(At(cf[1], c), r.attack), true));
    f.Box(At(cb[2], c), TimeText(f.Fader(At(cf[2], c), r.release), true));
    f.Box(At(cb[4], c), KneeText(f.UpDown(At(cu[4], c), r.knee)));
    // The comp curve is drawn as soon as its own controls are filled, before the limiter strip and
    // without a test of f.ok().
    if (!startup && c == 2)
        DrawCompCurve(c);
    const auto& lf = faders[limit];
    const auto& lb = boxes[limit];
    f.Box(At(lb[0], c), ThresholdText(f.Fader(At(lf[0], c), l.threshold, true)));
    f.Box(At(lb[1], c), TimeText(f.Fader(At(lf[1], c), l.attack), true));
    f.Box(At(lb[2], c), TimeText(f.Fader(At(lf[2], c), l.release), true));
    f.Box(At(lb[3], c), KneeText(f.UpDown(At(upDowns[limit][3], c), l.knee)));
    if (!f.ok())
        return;
    // The limiter's curve is drawn only after the whole fill for this output has succeeded.
    if (!startup && c == 2)
        DrawLimitCurve(c);
}
