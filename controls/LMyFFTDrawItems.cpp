// The curve graph's published calls for the items of its plot page: curves, band handles, the
// selected band, the indicator line and the free text. Each item draws itself (see FFTPlotItem.h).
#include "controls/LMyFFTDraw.h"

#include "controls/FFTCurveItem.h"

#include <algorithm>
#include <cmath>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// The plot page as its items see it.

class LMyFFTDrawBase::TPlotPainter final : public TFFTPlotPainter {
public:
    // The painter keeps a reference to the graph and reads every value from it at the moment of
    // the call, so sizes, maps and axes follow the plot page as it is then; it is made on the
    // stack for each drawing call and must not outlive the graph.
    explicit TPlotPainter(LMyFFTDrawBase& graph) : FOwner(graph) {}
    TCanvas& Canvas() const override { return *FOwner.PageCanvas(prPlot); }
    // Both maps are built from the plot page's current pixel size, so a resize between two calls
    // gives different pixel positions for the same data values.
    TScaleMap XMap() const override { return FOwner.XMap(FOwner.GetPlotWidth()); }
    TScaleMap YMap() const override { return FOwner.YMap(FOwner.GetPlotHeight()); }
    int Width() const override { return FOwner.GetPlotWidth(); }
    int Height() const override { return FOwner.GetPlotHeight(); }
    const TFFTAxes& Axes() const override { return FOwner.FAxes; }
    TColor Background() const override { return FOwner.Color(); }
    bool Empty() const override { return FOwner.PageEmpty(prPlot); }
    bool NothingToDrawOn() const override { return FOwner.NothingToDrawOn(); }
    bool DrawsStraight() override { return FOwner.FStore.DrawsStraight(); }
    void Touched() override { FOwner.PlotTouched(); }
    void Text(int x, int y, const std::string& text) override { FOwner.PageText(prPlot, x, y, text); }

private:
    LMyFFTDrawBase& FOwner;
};

// ---------------------------------------------------------------------------------------------------
// Curves

bool LMyFFTDrawBase::FFTDraw(const double* x, const double* y, int count, int curve, TColor colour,
                             TMyPlotStyle style) {
    // A negative count is taken as zero, so the store receives an empty curve rather than a
    // negative length.
    count = std::max(0, count);
    // New points for the curve drawn last leave the cached layer as it is.
    const TPlotListMember* last = LastCurve();
    // Only a change of which curve is drawn, or the first curve, marks the curves as changed;
    // repeated data for the most recent curve skips that.
    if (!last || last->CurveNumber != curve)
        CurvesChanged();
    // The result is passed back to the caller exactly as AddOrReplace reports it.
    bool present = FPlots.AddOrReplace(x, y, count, curve, colour, style);
    // The ranges are recomputed before the redraw so the redraw already scales to the new points.
    FindXMaxMin();
    FindYMaxMin();
    if (FAutoRedraw)
        DrawPlotsAndLabelsNoUpdate();
    return present;
}

bool LMyFFTDrawBase::FFTDraw(const double* y, int count, int curve, TColor colour, TMyPlotStyle style) {
    // Each point's x is its index: count 4 gives x = 0, 1, 2, 3. A negative count makes an empty
    // vector, and the full overload clamps the count again.
    std::vector<double> x(static_cast<std::size_t>(std::max(0, count)));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    return FFTDraw(x.data(), y, count, curve, colour, style);
}

bool LMyFFTDrawBase::FFTDraw(const double* y, int count, double xFirst, double xLast, int curve,
                             TColor colour, TMyPlotStyle style) {
    std::vector<double> x(static_cast<std::size_t>(std::max(0, count)));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = count > 1 ? xFirst + static_cast<double>(i) * (xLast - xFirst) / (count - 1) : xFirst;
    return FFTDraw(x.data(), y, count, curve, colour, style);
}

// An unknown curve returns false and leaves the ranges and the screen untouched.
bool LMyFFTDrawBase::RemovePlot(int curve) {
    if (!FPlots.Remove(curve))
        return false;
    CurvesChanged();
    FindXMaxMin();
    FindYMaxMin();
    if (FAutoRedraw)
        DrawPlotsAndLabelsNoUpdate();
    return true;
}

bool LMyFFTDrawBase::GetPlotStyle(TMyPlotStyle& style, int curve) const {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    style = m->Style;
    return true;
}

bool LMyFFTDrawBase::GetPlotColor(TColor& colour, int curve) const {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    colour = m->Colour;
    return true;
}

bool LMyFFTDrawBase::GetPlotNumPoints(int& count, int curve) const {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    count = m->Count;
    return true;
}

// The caller's buffer must hold the whole curve; GetPlotNumPoints gives the count to size it.
bool LMyFFTDrawBase::GetPlotX(double* out, int curve) const {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    std::copy(m->X.begin(), m->X.end(), out);
    return true;
}

bool LMyFFTDrawBase::GetPlotY(double* out, int curve) const {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    std::copy(m->Y.begin(), m->Y.end(), out);
    return true;
}

// Unlike SetPlotColor, a style change redraws only when auto redraw is on.
bool LMyFFTDrawBase::SetPlotStyle(TMyPlotStyle style, int curve) {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    m->Style = style;
    CurvesChanged();
    if (FAutoRedraw)
        DrawAllPlots();
    return true;
}

bool LMyFFTDrawBase::SetPlotColor(TColor colour, int curve) {
    TPlotListMember* m = nullptr;
    if (!FPlots.Find(curve, m))
        return false;
    m->Colour = colour;
    CurvesChanged();
    // The colour change is drawn at once whatever FAutoRedraw says: the page is touched, only this
    // curve is drawn over it, and then the screen is refreshed.
    PlotTouched();
    DrawOnePlot(*m);
    RedrawScreen();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Items of the plot page

void LMyFFTDrawBase::SetBlockPosition(double px, double py, int block) {
    // The overlays are marked changed only when Place reports that the handle moved.
    if (FHandles.Place(block, px, py))
        OverlaysChanged();
}

TPoint LMyFFTDrawBase::GetBlockPos(int block) const {
    if (!TFFTBandHandles::Valid(block))
        return {};
    // Pending page sizes are settled before the stored pixel is read; an invalid block gives a
    // default point.
    SizePendingPages();
    return FHandles[block].Pixel;
}

void LMyFFTDrawBase::SetBlockParameter(int block, double frequency, double gain, double q, int type) {
    if (FHandles.SetParameter(block, frequency, gain, q, type))
        OverlaysChanged();
}

// The parameters arrive as y, then x, and are handed on as x, y.
void LMyFFTDrawBase::DrawBlock(double y, double x, TColor colour, int block, bool hidden, int shape) {
    if (!TFFTBandHandles::Valid(block))
        return;
    TPlotPainter p(*this);
    // The overlay is drawn at once and also marked changed, so the later paints redraw it too.
    FHandles.Draw(p, block, x, y, colour, hidden, shape, FFreeText.Size());
    OverlaysChanged();
}

void LMyFFTDrawBase::BlockPaint() {
    TPlotPainter p(*this);
    // The callback writes each block's parameters in white, narrowing the frequency to float as
    // ShowParam takes it.
    FHandles.Paint(p, FFreeText.Size(), FSelected.X(), FSelected.Gain(), [&](int type, const TFFTBlock& b) {
        ShowParam(type, b.Gain, b.X, static_cast<float>(b.Frequency), b.Q, clWhite);
    });
}

void LMyFFTDrawBase::ShowParam(int type, double gain, double x, float frequency, double q, TColor colour) {
    TPlotPainter p(*this);
    TFFTSelectedBand::WriteParam(p, ParamTextOf(type, false), gain, x, frequency, q, colour,
                                 FFreeText.Size());
}

void LMyFFTDrawBase::DrawParam(int type, double gain, double x, float frequency, double q, TColor colour) {
    // The selected band is stored first so that CuveDisplayPaint can repaint it later; it is then
    // written straight away.
    FSelected.Set(type, gain, x, frequency, q, colour);
    OverlaysChanged();
    ShowParam(type, gain, x, frequency, q, colour);
}

void LMyFFTDrawBase::DrawCurveFill(int, const double* values, int count) {
    // The first argument is ignored; the count is held to 0..CURVE_POINTS, so 5000 with a smaller
    // CURVE_POINTS is cut down to CURVE_POINTS.
    count = std::clamp(count, 0, CURVE_POINTS);
    FSelected.SetCurve(values, count);
    OverlaysChanged();
    TPlotPainter p(*this);
    FSelected.DrawFill(p, count, true);
}

void LMyFFTDrawBase::CuveDisplayPaint() {
    if (!FSelected.Shown())
        return;
    TPlotPainter p(*this);
    FSelected.Paint(p, ParamTextOf(FSelected.Type(), true), FFreeText.Size());
}

void LMyFFTDrawBase::DrawLine(double x, TColor colour, bool dot) {
    // The line is stored so that LinePaint can draw it again; both calls draw down to 10 pixels
    // above the control's height.
    FLine.Set(x, colour, dot);
    TPlotPainter p(*this);
    FLine.Draw(p, TPenStyle::psDash, Height() - 10);
}

void LMyFFTDrawBase::LinePaint() {
    if (!FLine.Shown())
        return;
    TPlotPainter p(*this);
    FLine.Draw(p, TPenStyle::psDot, Height() - 10);
}

void LMyFFTDrawBase::DrawTextA(int x, int y, int size, TColor colour, const std::string& fontName,
                               const std::string& text) {
    // The text is stored so that TextPaint repaints it, and its size is the value the handles and
    // band text are drawn with.
    FFreeText.Set(x, y, size, colour, fontName, text);
    OverlaysChanged();
    TPlotPainter p(*this);
    FFreeText.Draw(p);
}

void LMyFFTDrawBase::TextPaint() {
    TPlotPainter p(*this);
    FFreeText.Paint(p);
}

} // namespace kv
