/*
 * Keeps the selected band's parameters and a CURVE_POINTS-long curve, and draws them on the plot
 * page. WriteParam writes Q, frequency and gain texts beside the band's handle point. DrawFill
 * fills the region between the curve and closing lines chosen by the band type. Paint runs both,
 * texts first, as the page is composed, and only while the band is shown.
 */
#include "controls/FFTSelectedBand.h"

#include "styled/gdiplus/GDIPlus.h"

#include <algorithm>
#include <vector>

namespace kv {

// Starting from a full set of zeros means SetCurve's partial copies always have a full-length
// curve to lay their values over.
TFFTSelectedBand::TFFTSelectedBand() : FCurve(TCurveValues::Zeros(CURVE_POINTS)) {}

void TFFTSelectedBand::WriteParam(TFFTPlotPainter& p, TParamText what, double gain, double x, float frequency,
                                  double q, TColor colour, int textSize) {
    // Returns before XMap and YMap are asked for, since asking would lay out pages still waiting
    // for it.
    if (p.NothingToDrawOn())
        return;
    TCanvas& c = p.Canvas();
    const double px = p.XMap().ToPixel(x), py = p.YMap().ToPixel(gain);
    c.Pen()->SetColor(colour);
    c.Pen()->SetWidth(1);
    c.Font()->SetColor(colour);
    c.Font()->SetSize(8);
    // Frequencies of 1000 and above are written in thousands with two decimals, others in units
    // with one: 1500 gives 1.50KHz, 440 gives 440.0Hz.
    const double f = frequency;
    // C-style "%4.2f" and friends, without the locale.
    const std::string freqText =
        f >= 1000 ? FormatFixed(0.001 * f, 2, 4) + "KHz" : FormatFixed(f, 1, 4) + "Hz";
    const std::string qText = "Q:" + FormatFixed(q, 2, 4);
    const std::string gainText = FormatFixed(gain, 1, 4) + "dB";
    const int left = PixelOf(px - 20);
    // A gain at or below 0 puts the rows above the handle (negative offsets), a positive gain
    // below it; rows are 13 pixels apart, e.g. -69, -56, -43 for Q, frequency and gain.
    const bool above = gain <= 0;
    // When the page cannot be drawn on now, each row only marks the page touched; DrawsStraight
    // has already noted the composition that writes them later.
    const bool pixels = p.DrawsStraight();
    auto line = [&](const std::string& text, double offset) {
        if (pixels)
            p.Text(left, PixelOf(py + offset), text);
        else
            p.Touched();
    };
    switch (what) {
    case ptAll:
        line(qText, above ? -69 : 20);
        line(freqText, above ? -56 : 33);
        line(gainText, above ? -43 : 46);
        break;
    case ptFrequency:
        // A lone frequency row takes the gain row's place above the handle, or the first row's
        // place below it.
        line(freqText, above ? -43 : 20);
        break;
    case ptQFrequency:
        line(qText, above ? -69 : 20);
        line(freqText, above ? -56 : 33);
        break;
    case ptNone:
        break;
    }
    // The 8-point size is used only for these rows; the given text size is set back afterwards.
    c.Font()->SetSize(textSize);
}

void TFFTSelectedBand::Set(int type, double gain, double x, float frequency, double q, TColor colour) {
    FType = type;
    FGain = gain;
    FX = x;
    FFrequency = frequency;
    FQ = q;
    FColour = colour;
}

void TFFTSelectedBand::SetCurve(const double* values, int count) {
    // A full-length curve is taken whole. A count below CURVE_POINTS overwrites only the first
    // values: 100 values replace indices 0..99 and 100..4095 keep their old values. A null pointer
    // or a count of zero or less changes nothing.
    if (values && count == CURVE_POINTS) {
        FCurve.AssignY(values, count);
    } else if (values && count > 0) {
        // The current curve is copied into a full-length vector, patched, and assigned back whole.
        std::vector<double> curve(FCurve.begin(), FCurve.end());
        std::copy(values, values + count, curve.begin());
        FCurve.AssignY(curve.data(), CURVE_POINTS);
    }
}

void TFFTSelectedBand::DrawFill(TFFTPlotPainter& p, int count, bool outlineWithClosing) const {
    // A page without pixels, or no points, draws nothing; otherwise the page is marked touched
    // even when the fill itself waits for composition.
    if (p.Empty() || count <= 0)
        return;
    p.Touched();
    if (!p.DrawsStraight())
        return;
    const TFFTAxes& a = p.Axes();
    const double w = p.Width(), h = p.Height();
    std::vector<TGPPoint> pts(static_cast<std::size_t>(count));
    // Point i maps linearly: x from XMin..XMax across the width, y from YMin..YMax up the height,
    // with pixel rows growing downward. With width 400, XMin 0 and XMax 4096, point 2048 lands at
    // x 200.
    for (int i = 0; i < count; ++i)
        pts[static_cast<std::size_t>(i)] = {
            PixelOf(w * (i - a.XMin) / (a.XMax - a.XMin)),
            PixelOf(h - h * (FCurve[static_cast<std::size_t>(i)] - a.YMin) / (a.YMax - a.YMin))};
    // No smoothing mode is set, so the fill is drawn aliased. The outline is an open figure; the
    // fill closes it (alternate fill mode).
    TGPGraphics graphics(&p.Canvas());
    const ARGB colour = MakeARGB(30, 128, 128, 128);
    TGPSolidBrush brush(colour);
    TGPPen pen(colour, 1.0f);
    TGPGraphicsPath path(FillModeAlternate);
    path.AddCurve(pts.data(), count);
    if (!outlineWithClosing)
        graphics.DrawPath(&pen, &path);
    const TScaleMap x = p.XMap(), y = p.YMap();
    const double xl = x.ToPixel(10.0), xr = x.ToPixel(20000.0), y0 = y.ToPixel(0), yt = y.ToPixel(a.YMax),
                 yb = y.ToPixel(a.YMin);
    // A line added to a path joins the figure's last point to its start.
    auto line = [&](double x1, double y1, double x2, double y2) {
        path.AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                     static_cast<REAL>(y2));
    };
    // The closing lines follow FType. Type 0 runs along the y = 0 line between the x values 10 and
    // 20000. Types 1 and 2 add a vertical edge at the left or right end, to the top for a gain of
    // 0 or more and to the bottom otherwise. Types 3 and above close along the page's bottom.
    // Negative types add no lines.
    if (FType == 0) {
        line(xl, y0, xr, y0);
    } else if (FType == 1) {
        line(xr, y0, xl, y0);
        line(xl, y0, xl, FGain >= 0 ? yt : yb);
    } else if (FType == 2) {
        line(xr, FGain >= 0 ? yt : yb, xr, y0);
        line(xr, y0, xl, y0);
    } else if (FType >= 3) {
        line(xr, y0, xr, yb);
        line(xr, yb, xl, yb);
    }
    // With outlineWithClosing the outline includes the closing lines; otherwise it was drawn
    // before they were added and follows the curve alone.
    if (outlineWithClosing)
        graphics.DrawPath(&pen, &path);
    graphics.FillPath(&brush, &path);
}

void TFFTSelectedBand::Paint(TFFTPlotPainter& p, TParamText what, int textSize) const {
    if (!FShown)
        return;
    // The texts go first, so the translucent grey fill lies over them.
    WriteParam(p, what, FGain, FX, FFrequency, FQ, FColour, textSize);
    DrawFill(p, CURVE_POINTS, false);
}

} // namespace kv
