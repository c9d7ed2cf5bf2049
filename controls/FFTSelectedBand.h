#pragma once
// The selected band of a curve graph: its parameter texts by its handle and a translucent fill
// between its curve and the 0 dB line (or the page's edge, as its type says).

#include "controls/FFTPlotItem.h"
#include "controls/PlotList.h"

namespace kv {

class TFFTSelectedBand {
public:
    static constexpr int CURVE_POINTS = 4096;
    // Which texts a band type gets: none, frequency alone, Q and frequency, or Q, frequency and gain.
    enum TParamText { ptNone, ptFrequency, ptQFrequency, ptAll };

    TFFTSelectedBand();

    // The parameter texts of a band at (x, gain), in `colour`, by its handle; the font is left at
    // the free text's size `textSize`.
    static void WriteParam(TFFTPlotPainter& p, TParamText what, double gain, double x, float frequency,
                           double q, TColor colour, int textSize);

    void Set(int type, double gain, double x, float frequency, double q, TColor colour);
    // Takes up to CURVE_POINTS values of the band's curve; a shorter curve leaves the rest of the last
    // one in place.
    void SetCurve(const double* values, int count);
    void SetShown(bool on) { FShown = on; }
    bool Shown() const { return FShown; }
    int Type() const { return FType; }
    double X() const { return FX; }
    double Gain() const { return FGain; }

    // The fill over the first `count` points of the curve; an outline drawn after closing the figure
    // (or before).
    void DrawFill(TFFTPlotPainter& p, int count, bool outlineWithClosing) const;
    // Texts and fill, as the page is composed; `what` are the texts its type gets there.
    void Paint(TFFTPlotPainter& p, TParamText what, int textSize) const;

private:
    bool FShown = false;
    int FType = 0;
    double FGain = 0.0;
    double FX = 0.0;
    float FFrequency = 0.0f;
    double FQ = 0.0;
    TColor FColour = 0;
    // CURVE_POINTS values; flat (shared zeros) until a fill curve is drawn.
    TCurveValues FCurve;
};

} // namespace kv
