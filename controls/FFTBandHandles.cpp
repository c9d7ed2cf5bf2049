/*
 * Keeps a fixed table of fifty band handles and draws them on a curve graph's plot page through a
 * TFFTPlotPainter. Draw records a handle's position and colour. When the painter has something to
 * draw on, Draw maps the handle to pixels with the painter's scale maps, stores them with Place
 * and draws the handle with a one-pixel pen. Paint redraws every shown, on-page handle with a
 * five-pixel pen and passes circles to the parameter callback. DrawShape does the drawing for
 * both.
 */
#include "controls/FFTBandHandles.h"

#include <cmath>

namespace kv {

bool TFFTBandHandles::Place(int block, double px, double py) {
    if (!Valid(block))
        return false;
    TFFTBlock& b = (*this)[block];
    b.PixelX = px;
    b.PixelY = py;
    b.Pixel = {PixelOf(px), PixelOf(py)};
    return true;
}

bool TFFTBandHandles::SetParameter(int block, double frequency, double gain, double q, int type) {
    if (!Valid(block))
        return false;
    TFFTBlock& b = (*this)[block];
    b.Frequency = frequency;
    b.Gain = gain;
    b.Q = q;
    b.Type = type;
    return true;
}

bool TFFTBandHandles::OffPage(TFFTPlotPainter& p, double px, double py) {
    // Wider than anything a handle draws: its shape and number, its label and its parameter text.
    return px < -200 || px > p.Width() + 100 || py < -200 || py > p.Height() + 200;
}

void TFFTBandHandles::DrawShape(TFFTPlotPainter& p, double px, double py, int shape, int block,
                                int textSize) {
    if (p.Empty())
        return;
    p.Touched();
    // Shapes and texts are drawn only where the painter draws straight, but the font is set either
    // way.
    const bool pixels = p.DrawsStraight();
    TCanvas& c = p.Canvas();
    // The shape's box spans 3 pixels either side, truncated, so a handle at 100.7, 50.2 gets 97,
    // 47 to 103, 53.
    const int l = PixelOf(px - 3), t = PixelOf(py - 3), r = PixelOf(px + 3), b = PixelOf(py + 3);
    switch (shape) {
    case 0:
    case 1:
        if (pixels && shape == 0)
            c.Rectangle(l, t, r, b);
        if (pixels && shape == 1)
            c.Ellipse(l, t, r, b);
        c.Font()->SetColor(clWhite);
        c.Font()->SetSize(11);
        if (pixels)
            p.Text(l, PixelOf(py - 23), std::to_string(block + 1));
        break;
    case 2:
    case 3:
        if (pixels)
            c.Rectangle(l, t, r, b);
        c.Font()->SetColor(clWhite);
        c.Font()->SetSize(8);
        if (pixels)
            p.Text(PixelOf(px - 8), PixelOf(py - 20), shape == 2 ? "LPF" : "HPF");
        // Filter labels restore the caller's text size, while numbered shapes leave the font white
        // at size 11.
        c.Font()->SetSize(textSize);
        break;
    default:
        break;
    }
}

void TFFTBandHandles::Draw(TFFTPlotPainter& p, int block, double x, double y, TColor colour, bool hidden,
                           int shape, int textSize) {
    // block must lie in 0..COUNT-1, because at() throws std::out_of_range otherwise, before
    // Place's own check.
    TFFTBlock& b = (*this)[block];
    b.X = x;
    b.Y = y;
    b.Colour = colour;
    // Sizing the pages places every handle.
    if (!p.NothingToDrawOn()) {
        const double px = p.XMap().ToPixel(x), py = p.YMap().ToPixel(y);
        Place(block, px, py);
        TCanvas& c = p.Canvas();
        c.Pen()->SetColor(colour);
        c.Pen()->SetWidth(1);
        c.Brush()->SetStyle(TBrushStyle::bsCross);
        if (!OffPage(p, px, py))
            DrawShape(p, px, py, shape, block, textSize);
    }
    // Shape and Hidden are stored only after drawing, which uses the shape passed in.
    b.Shape = shape;
    b.Hidden = hidden;
}

void TFFTBandHandles::Paint(TFFTPlotPainter& p, int textSize, double selX, double selY,
                            const std::function<void(int displayType, const TFFTBlock&)>& parameters) {
    TCanvas& c = p.Canvas();
    for (int i = 0; i < COUNT; ++i) {
        const TFFTBlock& b = (*this)[i];
        if (b.Hidden)
            continue;
        double px = p.XMap().ToPixel(b.X), py = p.YMap().ToPixel(b.Y);
        // Handles never placed lie far left of the page, like any handle off it: nothing to draw.
        if (OffPage(p, px, py))
            continue;
        c.Pen()->SetColor(b.Colour);
        c.Pen()->SetWidth(5);
        c.Brush()->SetStyle(TBrushStyle::bsCross);
        DrawShape(p, px, py, b.Shape, i, textSize);
        if (b.Shape == 1 && FParameterDisplay && (selX != b.X || selY != b.Y)) {
            // Type 7 becomes display type 5 and 17 becomes 6; any other type is truncated after
            // subtracting 1, so 3 gives 2.
            int t = b.Type == 7 ? 5 : b.Type == 17 ? 6 : static_cast<int>(std::trunc(b.Type - 1));
            parameters(t, b);
        }
        // Resetting the width keeps this handle's five-pixel pen from carrying past it.
        c.Pen()->SetWidth(1);
    }
}

} // namespace kv
