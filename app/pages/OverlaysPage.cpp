// The overlays page: the other channels' total curves on a channel graph and all six on the gain page's
// two graphs, brought up to date lazily by dirty masks when a page is shown; and the magnitude/phase
// switch of the six channel graphs.

#include "app/pages/OverlaysPage.h"

#include "app/pages/PeqPage.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "controls/MyPEQType8.h"
#include "panels/PkPanel.h"
#include "panels/led/LdPowerButton.h"
#include "platform/gui/StdButtons.h"

using namespace kv;

// Each entry ties a handler name the layout binds to this page's method, reached through
// TPages::Overlays. One handler serves each graph; the button's Tag names the channel.
void TOverlaysPage::Publish(TPagePublisher& b) {
    b.Forward<TNotifyEvent>("ldbShowBInAClick", &TPages::Overlays, &TOverlaysPage::ldbShowBInAClick);
    b.Forward<TNotifyEvent>("ldbShowAInBClick", &TPages::Overlays, &TOverlaysPage::ldbShowAInBClick);
    b.Forward<TNotifyEvent>("ldbShowAInCClick", &TPages::Overlays, &TOverlaysPage::ldbShowAInCClick);
    b.Forward<TNotifyEvent>("ldbShow2Out1Click", &TPages::Overlays, &TOverlaysPage::ldbShow2Out1Click);
    b.Forward<TNotifyEvent>("ldbShow1Out2Click", &TPages::Overlays, &TOverlaysPage::ldbShow1Out2Click);
    b.Forward<TNotifyEvent>("ldbShow1Out3Click", &TPages::Overlays, &TOverlaysPage::ldbShow1Out3Click);
    b.Forward<TNotifyEvent>("ldbShow1Out4Click", &TPages::Overlays, &TOverlaysPage::ldbShow1Out4Click);
    b.Forward<TNotifyEvent>("ldbShow1Out5Click", &TPages::Overlays, &TOverlaysPage::ldbShow1Out5Click);
    b.Forward<TNotifyEvent>("ldbShow1Out6Click", &TPages::Overlays, &TOverlaysPage::ldbShow1Out6Click);
    b.Forward<TNotifyEvent>("ldbShowAGainClick", &TPages::Overlays, &TOverlaysPage::ldbShowAGainClick);
    b.Forward<TNotifyEvent>("ldbShow1GainClick", &TPages::Overlays, &TOverlaysPage::ldbShow1GainClick);
    b.Forward<TNotifyEvent>("rbShowGainInAClick", &TPages::Overlays, &TOverlaysPage::rbShowGainInAClick);
    b.Forward<TNotifyEvent>("rbShowPhaseInAClick", &TPages::Overlays, &TOverlaysPage::rbShowPhaseInAClick);
}

namespace {

// Callers pass a channel in 0..5 only; the index is not checked against OVERLAY_COLOURS.
CurveColour ChannelColour(int channel) {
    return static_cast<CurveColour>(OVERLAY_COLOURS[static_cast<size_t>(channel)]);
}

} // namespace

void TOverlaysPage::Bind() {
    // channelButtons[p][c] is the button on page p's graph that shows channel c. It is named after
    // the showing channel's mark plus the page's suffix. No button is bound for p == c, so that
    // slot stays null.
    for (size_t g = 0; g < graphs.size(); ++g)
        BindOne(graphs[g], kCurveGraphNames[g]);
    for (int c = 0; c <= 5; ++c) {
        const std::string mark = ChannelMark(c);
        BindOne(gainButtons[static_cast<size_t>(c)], "ldbShow" + mark + "Gain");
        for (int p = 0; p <= 5; ++p)
            if (p != c)
                BindOne(channelButtons[static_cast<size_t>(p)][static_cast<size_t>(c)],
                        "ldbShow" + mark + ChannelSuffix(p));
        ModeControls& m = modes[static_cast<size_t>(c)];
        const std::string s = ChannelSuffix(c);
        BindOne(m.table, "peqPeq" + s);
        BindOne(m.group, "pkgFft" + s);
        BindOne(m.magnitude, "rbShowGain" + s);
        BindOne(m.phase, "rbShowPhase" + s);
    }
}

void TOverlaysPage::SetOverlaysDirty(int ch) {
    if (ch < 0 || ch > 5)
        return;
    // For example, ch = 3 gives bit 8, set on graphs 2..5 and the gain output graph. Input
    // channels reach only graphs 0, 1 and the gain input graph. The channel's own graph gets its
    // bit too, but RedrawChannelOverlays never reads it.
    const int bit = 1 << ch;
    if (ch >= 2) {
        for (int g : {2, 3, 4, 5, kGainOutGraph})
            overlayDirty[static_cast<size_t>(g)] |= bit;
    } else {
        for (int g : {0, 1, kGainInGraph})
            overlayDirty[static_cast<size_t>(g)] |= bit;
    }
}

void TOverlaysPage::MarkAllDirty(int graph) {
    // The mask covers every channel bit, so the next RedrawGainPageOverlays reshows each channel
    // whose button is on. Channel graphs are left alone.
    if (graph == kGainInGraph || graph == kGainOutGraph)
        overlayDirty[static_cast<size_t>(graph)] = 0x0FFF;
}

void TOverlaysPage::TakeOff(int graph, int channel, int section) {
    if (graph < 0 || graph > kGainOutGraph)
        return;
    // Clearing the bit is what keeps the section off: RedrawGainPageOverlays and
    // RedrawChannelOverlays only show sections whose bit is set.
    overlayDirty[static_cast<size_t>(graph)] &= ~(1 << channel);
    if (Plot* plot = CurvePlot(graph))
        plot->RemoveOverlay(section);
}

uint32_t TOverlaysPage::OverlayDirtyMask(int graph) const {
    // Any graph number outside 0..7 reads as clean (0).
    return graph >= 0 && graph < 8 ? static_cast<uint32_t>(overlayDirty[static_cast<size_t>(graph)]) : 0;
}

void TOverlaysPage::RedrawGainPageOverlays() {
    Plot* gainIn = CurvePlot(kGainInGraph);
    Plot* gainOut = CurvePlot(kGainOutGraph);
    if (!gainIn || !gainOut)
        return;
    // The copies are made every time: the gain page shows each channel's curve as it is now.
    for (int c = 0; c <= 5; ++c) {
        if (Plot* source = CurvePlot(c))
            (c <= 1 ? gainIn : gainOut)->Section(c).CopyCurve(source->Section(SECTION_TOTAL).Curve());
    }
    // Only a dirty channel whose button is on is shown, and only that one loses its bit. A channel
    // whose button is off keeps its bit, so switching it on and showing the page again shows it. A
    // missing button ends the redraw before either graph updates.
    for (int c = 0; c <= 5; ++c) {
        const int graph = c <= 1 ? kGainInGraph : kGainOutGraph;
        auto* button = gainButtons[static_cast<size_t>(c)];
        if (!button)
            return;
        int& mask = overlayDirty[static_cast<size_t>(graph)];
        if (button->Active() && (mask & 1 << c)) {
            mask &= ~(1 << c);
            (c <= 1 ? gainIn : gainOut)->ShowOverlay(c, ChannelColour(c));
        }
    }
    for (const int g : {kGainInGraph, kGainOutGraph})
        if (auto* graph = graphs[static_cast<size_t>(g)])
            graph->UpdateCurvePage();
}

void TOverlaysPage::RedrawChannelOverlays(int page) {
    // Only the six channel pages have overlays; the shared pages leave every mask as it is.
    if (page < pgInA || page > pgOut4)
        return;
    Plot* target = CurvePlot(page);
    auto* graph = graphs[static_cast<size_t>(page)];
    if (!target || !graph)
        return;
    const bool inputs = page <= pgInB;
    // Input pages overlay only the inputs, output pages only the outputs. The overlay section
    // number counts from the group's first channel: on page 4, channel 2 goes to
    // SECTION_FIRST_OVERLAY + 0 and channel 5 to SECTION_FIRST_OVERLAY + 3.
    const int first = inputs ? 0 : 2, last = inputs ? 1 : 5;
    int& mask = overlayDirty[static_cast<size_t>(page)];
    for (int c = first; c <= last; ++c) {
        if (c == page)
            continue;
        auto* button = channelButtons[static_cast<size_t>(page)][static_cast<size_t>(c)];
        // A missing button ends the loop before the graph updates, so sections already handled are
        // not shown until a later redraw.
        if (!button)
            return;
        if (!(mask & 1 << c))
            continue;
        // A dirty curve is copied also while its button is off, so switching it on shows it current.
        mask &= ~(1 << c);
        const int section = SECTION_FIRST_OVERLAY + c - first;
        if (Plot* source = CurvePlot(c))
            target->Section(section).CopyCurve(source->Section(SECTION_TOTAL).Curve());
        // With the button off, the fresh copy is kept but not shown. Its overlay was removed by
        // the click that switched the button off.
        if (button->Active())
            target->ShowOverlay(section, ChannelColour(c));
    }
    graph->UpdateCurvePage();
}

void TOverlaysPage::OverlayClick(TObject* sender, int graphIndex) {
    auto* button = dynamic_cast<TLdPowerButton*>(sender);
    if (!button || graphIndex < 0 || graphIndex > kGainOutGraph)
        return;
    const int c = static_cast<int>(button->Tag());
    if (c < 0 || c > 5)
        return;
    Plot* plot = CurvePlot(graphIndex);
    auto* graph = graphs[static_cast<size_t>(graphIndex)];
    if (!plot || !graph)
        return;
    // With its bit cleared, the next showing of the page neither copies nor reshows this section:
    // it stays as the click left it.
    overlayDirty[static_cast<size_t>(graphIndex)] &= ~(1 << c);
    // The click shows what the section holds since the page was last shown; it copies nothing.
    const int section = graphIndex >= kGainInGraph ? c : SECTION_FIRST_OVERLAY + (c <= 1 ? c : c - 2);
    if (button->Active())
        plot->ShowOverlay(section, ChannelColour(c));
    else
        plot->RemoveOverlay(section);
    graph->UpdateCurvePage();
}

void TOverlaysPage::ldbShowBInAClick(TObject* sender) {
    OverlayClick(sender, 0);
}
void TOverlaysPage::ldbShowAInBClick(TObject* sender) {
    OverlayClick(sender, 1);
}
// The graph number is the page the button sits on: graph 2 is Out1's page, 3..5 are Out2..Out4.
void TOverlaysPage::ldbShow2Out1Click(TObject* sender) {
    OverlayClick(sender, 2);
}
void TOverlaysPage::ldbShow1Out2Click(TObject* sender) {
    OverlayClick(sender, 3);
}
void TOverlaysPage::ldbShow1Out3Click(TObject* sender) {
    OverlayClick(sender, 4);
}
void TOverlaysPage::ldbShow1Out4Click(TObject* sender) {
    OverlayClick(sender, 5);
}
void TOverlaysPage::ldbShowAGainClick(TObject* sender) {
    OverlayClick(sender, kGainInGraph);
}
void TOverlaysPage::ldbShow1GainClick(TObject* sender) {
    OverlayClick(sender, kGainOutGraph);
}
// A third input and a fifth and sixth output do not exist on this unit: no button is bound to these.
void TOverlaysPage::ldbShowAInCClick(TObject*) {}
void TOverlaysPage::ldbShow1Out5Click(TObject*) {}
void TOverlaysPage::ldbShow1Out6Click(TObject*) {}

// Mode 0 is magnitude and mode 1 is phase. Every channel page's radio shares these two handlers,
// and its Tag picks the channel.
void TOverlaysPage::rbShowGainInAClick(TObject* sender) {
    ShowGraphMode(sender, 0);
}

void TOverlaysPage::rbShowPhaseInAClick(TObject* sender) {
    ShowGraphMode(sender, 1);
}

void TOverlaysPage::ShowGraphMode(TObject* sender, uint8_t mode) {
    auto* radio = dynamic_cast<TRadioButton*>(sender);
    if (!radio)
        return;
    const int c = static_cast<int>(radio->Tag());
    if (c < 0 || c > 5)
        return;
    Plot* plot = CurvePlot(c);
    // A click on the mode already shown does nothing.
    if (!plot || plot->GetCurveMode() == mode)
        return;
    // The plot takes the new mode before the controls are checked. A missing control then leaves
    // the mode switched but nothing redrawn.
    plot->SetCurveMode(mode);
    const ModeControls& m = modes[static_cast<size_t>(c)];
    auto* graph = graphs[static_cast<size_t>(c)];
    auto* table = m.table;
    auto* group = m.group;
    auto* other = mode == 0 ? m.phase : m.magnitude;
    if (!graph || !table || !group || !other)
        return;
    // The chosen radio is lit yellow and the other greyed, so the caption colours mark the mode
    // shown.
    radio->Font()->SetColor(clYellow);
    other->Font()->SetColor(clSilver);

    // All three curves are computed again so the graph's total is in the new mode, PEQ first, then
    // high-pass, then low-pass.
    Pages().Peq().ComputePeqCurve(graph);
    Pages().Peq().ComputeHighPassCurve(graph);
    Pages().Peq().ComputeLowPassCurve(graph);

    // Phase curves are in tens of degrees: the same -18..18 range reads as -180..180 degrees.
    graph->SetNumHorzGrid(mode == 0 ? 11 : 7);
    graph->SetYLabel(mode == 0 ? "dB" : "");
    graph->SetYLabelScale(mode == 0 ? 1.0 : 10.0);
    graph->SetYMax(18.0);
    graph->SetYMin(-18.0);

    // The band display follows the table's selected row when it is within the table's rows.
    // Otherwise the display is drawn hidden with neutral values.
    const int r = table->GetNowIndex();
    if (r >= 0 && r < table->GetChannelNumber())
        plot->DrawSectionParam(table->GetTypeValue(r), r, table->GetGainValue(r), table->GetQValue(r), true);
    else // no band selected: no band display to show
        plot->DrawSectionParam(1, 0, 0.0, Q_GRID[0], false);
    graph->UpdateCurvePage();
    group->Repaint();

    // This channel's total curve changed, so every graph overlaying it must copy it again. This
    // page's own overlays are then brought up to date at once.
    SetOverlaysDirty(c);
    RedrawChannelOverlays(c);
}

void TOverlaysPage::RepaintChannelGraphs() {
    // Only the six channel graphs are repainted; a graph the layout lacks is skipped.
    for (int c = 0; c <= 5; ++c)
        if (auto* graph = graphs[static_cast<size_t>(c)])
            graph->Repaint();
}
