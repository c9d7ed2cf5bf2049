// The curve graph's published properties, its fonts, and copying them from another graph.
#include "controls/LMyFFTDraw.h"

#include <algorithm>
#include <cmath>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// Property setters

void LMyFFTDrawBase::SetAutoRedraw(bool v) {
    // Switching auto redraw on redraws at once, so changes made while it was off appear; switching
    // it off draws nothing.
    FAutoRedraw = v;
    if (v)
        Redraw();
}

void LMyFFTDrawBase::SetAxisColor(TColor v) {
    // The axis is drawn again whether or not auto redraw is on.
    FAxes.AxisColor = v;
    DrawAxis();
}

void LMyFFTDrawBase::SetAxisStyle(TMyAxisStyle v) {
    FAxes.AxisStyle = v;
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetYLabelScale(double v) {
    FYLabelScale = v;
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetXAxisFormat(TMyAxisFormat v) {
    FAxes.XAxisFormat = v;
    // The X range is rescanned first, and for a log axis it is then forced positive so that log10
    // is defined.
    FindXMaxMin();
    if (v == TMyAxisFormat::Log) {
        // Nothing positive: the range becomes 1..10, giving log bounds 0 and 1.
        if (FAxes.XMax <= 0) {
            FAxes.XMax = 10;
            FAxes.XMin = 1;
        } else if (FAxes.XMin <= 0) {
            // Only the minimum is at or below zero: it becomes a tenth of the maximum, e.g. XMax
            // 200 gives XMin 20 and log bounds about 1.30 and 2.30.
            FAxes.XMin = 0.1 * FAxes.XMax;
        }
        FAxes.LogXMin = std::log10(FAxes.XMin);
        FAxes.LogXMax = std::log10(FAxes.XMax);
    }
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetYAxisFormat(TMyAxisFormat v) {
    FAxes.YAxisFormat = v;
    FindYMaxMin();
    // Same handling as the X axis: YMax −3 gives 1..10, while YMin 0 with YMax 50 gives YMin 5.
    if (v == TMyAxisFormat::Log) {
        if (FAxes.YMax <= 0) {
            FAxes.YMax = 10;
            FAxes.YMin = 1;
        } else if (FAxes.YMin <= 0) {
            FAxes.YMin = 0.1 * FAxes.YMax;
        }
        FAxes.LogYMin = std::log10(FAxes.YMin);
        FAxes.LogYMax = std::log10(FAxes.YMax);
    }
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

// Shared by the five Show setters: showing or hiding a label or title changes how much room the
// other pages get, so the pages are resized before any redraw.
void LMyFFTDrawBase::SetVisibility(bool& flag, bool v) {
    flag = v;
    ResizePaintPage();
    if (FAutoRedraw)
        Redraw();
}

void LMyFFTDrawBase::SetShowXLabel(bool v) {
    SetVisibility(FShowXLabel, v);
}
void LMyFFTDrawBase::SetShowYLabel(bool v) {
    SetVisibility(FShowYLabel, v);
}
void LMyFFTDrawBase::SetShowXTitle(bool v) {
    SetVisibility(FShowXTitle, v);
}
void LMyFFTDrawBase::SetShowYTitle(bool v) {
    SetVisibility(FShowYTitle, v);
}
void LMyFFTDrawBase::SetShowPlotTitle(bool v) {
    SetVisibility(FShowPlotTitle, v);
}

void LMyFFTDrawBase::SetXLabelFormat(TStringFloatFormat v) {
    FXLabelFormat = v;
    // The format, precision and digits setters pass the current show flag back in, only to resize
    // the pages and redraw through SetVisibility.
    SetShowXLabel(FShowXLabel);
}
void LMyFFTDrawBase::SetXLabelPrecision(int v) {
    FXLabelPrecision = v;
    SetShowXLabel(FShowXLabel);
}
void LMyFFTDrawBase::SetXLabelDigits(int v) {
    FXLabelDigits = v;
    SetShowXLabel(FShowXLabel);
}
void LMyFFTDrawBase::SetYLabelFormat(TStringFloatFormat v) {
    FYLabelFormat = v;
    SetShowYLabel(FShowYLabel);
}
void LMyFFTDrawBase::SetYLabelPrecision(int v) {
    FYLabelPrecision = v;
    SetShowYLabel(FShowYLabel);
}
void LMyFFTDrawBase::SetYLabelDigits(int v) {
    FYLabelDigits = v;
    SetShowYLabel(FShowYLabel);
}

void LMyFFTDrawBase::SetShowCoordinates(bool v) {
    FShowCoordinates = v;
    // The coordinate page is filled with the background and pushed to the screen, which clears the
    // old read-out, then the plots are drawn; nothing happens while hidden or with auto redraw
    // off.
    if (Visible() && FAutoRedraw) {
        FStore[prCoordinate].Fill(Color());
        FStore.ToScreen(prCoordinate);
        DrawAllPlots();
    }
}

void LMyFFTDrawBase::SetXAutoScale(bool v) {
    FXAutoScale = v;
    // The range is rescanned for the new auto-scale setting before any redraw.
    FindXMaxMin();
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}
void LMyFFTDrawBase::SetYAutoScale(bool v) {
    FYAutoScale = v;
    FindYMaxMin();
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetBound(double& bound, double v) {
    // CompareMaxMin runs before CalculateLogMaxMin so the log bounds come from the checked linear
    // bounds.
    bound = v;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetXMax(double v) {
    SetBound(FAxes.XMax, v);
}
void LMyFFTDrawBase::SetXMin(double v) {
    SetBound(FAxes.XMin, v);
}
void LMyFFTDrawBase::SetYMax(double v) {
    SetBound(FAxes.YMax, v);
}
void LMyFFTDrawBase::SetYMin(double v) {
    SetBound(FAxes.YMin, v);
}

void LMyFFTDrawBase::SetPointSize(int v) {
    // Point size is held to 1..10: 0 becomes 1 and 25 becomes 10.
    FPointSize = std::clamp(v, 1, 10);
    if (FAutoRedraw)
        DrawAllPlots();
}

void LMyFFTDrawBase::SetShowHorzGrid(bool v) {
    FAxes.ShowHorzGrid = v;
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetShowVertGrid(bool v) {
    FAxes.ShowVertGrid = v;
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetShowHorzTicks(bool v) {
    FAxes.ShowHorzTicks = v;
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetShowVertTicks(bool v) {
    FAxes.ShowVertTicks = v;
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetGridColor(TColor v) {
    FAxes.GridColor = v;
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetHorzTickLength(int v) {
    // Tick length is held between 0 and the control's width, and a negative width gives 0; the
    // vertical length uses the height in the same way.
    FAxes.HorzTickLength = std::clamp(v, 0, std::max(0, Width()));
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetVertTickLength(int v) {
    FAxes.VertTickLength = std::clamp(v, 0, std::max(0, Height()));
    if (FAutoRedraw)
        DrawAllPlots();
}
void LMyFFTDrawBase::SetNumHorzGrid(int v) {
    // Grid counts below zero become 0.
    FAxes.NumHorzGrid = std::max(0, v);
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}
void LMyFFTDrawBase::SetNumVertGrid(int v) {
    FAxes.NumVertGrid = std::max(0, v);
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

// The X title and the plot title only redraw the titles, while the Y title and Y label also resize
// the pages first.
void LMyFFTDrawBase::SetXTitle(const std::string& v) {
    FXTitle = v;
    if (FAutoRedraw)
        DrawTitles();
}
void LMyFFTDrawBase::SetPlotTitle(const std::string& v) {
    FPlotTitle = v;
    if (FAutoRedraw)
        DrawTitles();
}
void LMyFFTDrawBase::SetYTitle(const std::string& v) {
    FYTitle = v;
    ResizePaintPage();
    if (FAutoRedraw)
        DrawTitles();
}
void LMyFFTDrawBase::SetYLabel(const std::string& v) {
    FYLabel = v;
    ResizePaintPage();
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

void LMyFFTDrawBase::SetFontProperty(TFontRole role, TFont* f) {
    // A null font assigns nothing but still pushes the current font to the pages, resizes them and
    // redraws.
    if (f) {
        // FSettingFont is true only while Assign runs.
        FSettingFont = true;
        FFonts[role]->Assign(f);
        FSettingFont = false;
    }
    GraphFontChanged(role);
}

void LMyFFTDrawBase::GraphFontChanged(TFontRole role) {
    const TFont* f = FFonts[role].get();
    // Each role is applied to its own pages; the axis roles cover both the X and the Y page, and
    // FONT_COUNT matches no page.
    switch (role) {
    case ftPlotTitle:
        FStore[prPlotTitle].SetFont(f);
        break;
    case ftAxisTitle:
        FStore[prXTitle].SetFont(f);
        FStore[prYTitle].SetFont(f);
        break;
    case ftAxisLabel:
        FStore[prXLabel].SetFont(f);
        FStore[prYLabel].SetFont(f);
        break;
    case ftMouseCoord:
        FStore[prCoordinate].SetFont(f);
        break;
    case FONT_COUNT:
        break;
    }
    ResizePaintPage();
    if (!FAutoRedraw)
        return;
    // A coordinate font change redraws plots and labels only; every other role needs a full
    // Redraw.
    if (role == ftMouseCoord)
        DrawPlotsAndLabels();
    else
        Redraw();
}

void LMyFFTDrawBase::SetPlotTitleFont(TFont* f) {
    SetFontProperty(ftPlotTitle, f);
}
void LMyFFTDrawBase::SetAxisTitleFont(TFont* f) {
    SetFontProperty(ftAxisTitle, f);
}
void LMyFFTDrawBase::SetAxisLabelFont(TFont* f) {
    SetFontProperty(ftAxisLabel, f);
}
void LMyFFTDrawBase::SetMouseCoordFont(TFont* f) {
    SetFontProperty(ftMouseCoord, f);
}

// ---------------------------------------------------------------------------------------------------
// Copying from another graph

void LMyFFTDrawBase::AfterCopy() {
    // After curves are copied, the cached layer is marked changed, both ranges are rescanned and
    // the pages resized, in that order, before any redraw.
    CurvesChanged();
    FindXMaxMin();
    FindYMaxMin();
    ResizePaintPage();
    if (FAutoRedraw)
        Redraw();
}

void LMyFFTDrawBase::AssignPlotData(const LMyFFTDrawBase& other) {
    // Copying a graph onto itself returns at once, which also keeps Clear from emptying the list
    // being copied.
    if (&other == this)
        return;
    FPlots.Clear();
    // Adding each curve at the head walks the other list backwards, as copying the store does.
    FPlots.AppendFrom(other.FPlots);
    AfterCopy();
}

void LMyFFTDrawBase::AppendPlotData(const LMyFFTDrawBase& other) {
    if (&other == this)
        return;
    // The other graph's curves are added to this graph's existing ones rather than replacing them.
    FPlots.AppendFrom(other.FPlots);
    AfterCopy();
}

void LMyFFTDrawBase::AssignPlotProperties(const LMyFFTDrawBase& other) {
    if (&other == this)
        return;
    // FAutoRedraw is copied first, so the Redraw at the end follows the other graph's setting.
    FAutoRedraw = other.FAutoRedraw;
    FAxes.AxisColor = other.FAxes.AxisColor;
    FAxes.AxisStyle = other.FAxes.AxisStyle;
    FAxes.XAxisFormat = other.FAxes.XAxisFormat;
    FAxes.YAxisFormat = other.FAxes.YAxisFormat;
    FShowXLabel = other.FShowXLabel;
    FShowYLabel = other.FShowYLabel;
    FYAutoScale = other.FYAutoScale;
    FXAutoScale = other.FXAutoScale;
    FYLabelScale = other.FYLabelScale;
    FAxes.YMax = other.FAxes.YMax;
    FAxes.YMin = other.FAxes.YMin;
    FAxes.XMax = other.FAxes.XMax;
    FAxes.XMin = other.FAxes.XMin;
    FAxes.LogXMin = other.FAxes.LogXMin;
    FAxes.LogXMax = other.FAxes.LogXMax;
    FAxes.LogYMin = other.FAxes.LogYMin;
    FAxes.LogYMax = other.FAxes.LogYMax;
    FShowCoordinates = other.FShowCoordinates;
    FYLabelPrecision = other.FYLabelPrecision;
    FXLabelPrecision = other.FXLabelPrecision;
    FXLabelDigits = other.FXLabelDigits;
    FYLabelDigits = other.FYLabelDigits;
    FYLabelFormat = other.FYLabelFormat;
    FXLabelFormat = other.FXLabelFormat;
    FPointSize = other.FPointSize;
    FMouseControl = other.FMouseControl;
    FAxes.ShowVertGrid = other.FAxes.ShowVertGrid;
    FAxes.ShowHorzGrid = other.FAxes.ShowHorzGrid;
    FAxes.ShowVertTicks = other.FAxes.ShowVertTicks;
    FAxes.ShowHorzTicks = other.FAxes.ShowHorzTicks;
    FAxes.VertTickLength = other.FAxes.VertTickLength;
    FAxes.HorzTickLength = other.FAxes.HorzTickLength;
    FAxes.NumVertGrid = other.FAxes.NumVertGrid;
    FAxes.NumHorzGrid = other.FAxes.NumHorzGrid;
    FAxes.GridColor = other.FAxes.GridColor;
    FShowXTitle = other.FShowXTitle;
    FShowYTitle = other.FShowYTitle;
    FShowPlotTitle = other.FShowPlotTitle;
    FXTitle = other.FXTitle;
    FYTitle = other.FYTitle;
    FYLabel = other.FYLabel;
    FPlotTitle = other.FPlotTitle;
    FAxes.FFTNumber = other.FAxes.FFTNumber;
    // The size comes from the other graph, but this graph keeps its own position.
    SetBounds(Left(), Top(), other.Width(), other.Height());
    // The fonts are copied with FSettingFont set, and each page then gets its font directly
    // instead of through GraphFontChanged.
    FSettingFont = true;
    for (std::size_t i = 0; i < FFonts.size(); ++i)
        FFonts[i]->Assign(other.FFonts[i].get());
    FSettingFont = false;
    FStore[prPlotTitle].SetFont(PlotTitleFont());
    FStore[prXTitle].SetFont(AxisTitleFont());
    FStore[prYTitle].SetFont(AxisTitleFont());
    FStore[prXLabel].SetFont(AxisLabelFont());
    FStore[prYLabel].SetFont(AxisLabelFont());
    FStore[prCoordinate].SetFont(MouseCoordFont());
    if (FAutoRedraw)
        Redraw();
}

void LMyFFTDrawBase::AssignPlot(const LMyFFTDrawBase& other) {
    if (&other == this)
        return;
    // Pages and fonts are made anew, as at creation.
    for (auto& f : FFonts)
        f->OnChange = nullptr;
    // Font change handlers are removed before Initialize rebuilds the pages and fonts.
    Initialize();
    FStore.ClearOnScreen();
    SetLayerCache(FLayerCache);
    // The screen copy is cleared and the layer cache set again with its current setting, and the
    // plot state is marked dirty, so nothing drawn before the copy is reused.
    FPlotState = psDirty;
    FPlots.Clear();
    // Curves are replaced before the properties are copied, and AfterCopy runs last so the ranges
    // and pages follow both.
    FPlots.AppendFrom(other.FPlots);
    AssignPlotProperties(other);
    AfterCopy();
}

} // namespace kv
