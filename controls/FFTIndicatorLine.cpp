/*
 * Keeps an x value and draws it as a one-pixel red vertical line on the plot page, with an
 * optional yellow square where the y axis reads -3.
 */
#include "controls/FFTIndicatorLine.h"

namespace kv {

void TFFTIndicatorLine::Set(double x, TColor colour, bool dot) {
    FX = x;
    FColour = colour;
    FDot = dot;
    FShown = true;
}

void TFFTIndicatorLine::Draw(TFFTPlotPainter& p, TPenStyle style, int bottom) {
    // A page holding no pixels gets nothing drawn and is not marked touched.
    if (p.Empty())
        return;
    p.Touched();
    TCanvas& c = p.Canvas();
    const double px = p.XMap().ToPixel(FX);
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(style);
    c.Pen()->SetColor(clRed);
    c.MoveTo(PixelOf(px), 0);
    c.LineTo(PixelOf(px), bottom);
    // The solid style is put back so later drawing does not inherit dashes or dots.
    c.Pen()->SetStyle(TPenStyle::psSolid);
    if (FDot) {
        FPixelX = PixelOf(px);
        const double py = p.YMap().ToPixel(-3.0);
        c.Pen()->SetColor(clYellow);
        c.Pen()->SetWidth(1);
        c.Rectangle(PixelOf(px - 4), PixelOf(py - 4), PixelOf(px + 4), PixelOf(py + 4));
    }
}

} // namespace kv
