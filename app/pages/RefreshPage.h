#pragma once
// The refresh of every block page from the unit model: after a read-back, a preset file, a channel copy
// and once at start.

#include "app/pages/CurveGraphs.h"
#include "app/pages/Page.h"

#include <array>

namespace kv {
class LMyFFTDrawHpLp6dB;
class TMyPEQType8;
} // namespace kv

// The curve graphs are changed many times over by a refresh or the window's start (views reset, bands,
// filters, totals, overlays, labels); each draws once, when the last hold ends (one on a page not shown,
// when it is next painted).
class GraphDrawingHold {
public:
    explicit GraphDrawingHold(const TPageContext& ctx);
    ~GraphDrawingHold();
    GraphDrawingHold(const GraphDrawingHold&) = delete;
    GraphDrawingHold& operator=(const GraphDrawingHold&) = delete;

private:
    std::array<kv::LMyFFTDrawHpLp6dB*, kCurvePlots> graphs_{};
};

class TRefreshPage : public TPage {
public:
    using TPage::TPage;
    void Bind() override {}

    // Every page from the model, then the curves and the overlays of the page shown. At the window's
    // start (`startup`) the transfer curves are left as they are seeded.
    void RefreshAllPanels(bool startup);

private:
    void FillPanelsFromModel(bool startup);
    void FillPeqTable(kv::TMyPEQType8* table, int ch);
};
