#pragma once
// The indicator line of a curve graph: a red vertical line at an index position, with a yellow
// square on it at -3 dB if asked for.

#include "controls/FFTPlotItem.h"

namespace kv {

class TFFTIndicatorLine {
public:
    void Set(double x, TColor colour, bool dot);
    bool Shown() const { return FShown; }
    // The line down to `bottom`, dashed when just set and dotted when the page is composed.
    void Draw(TFFTPlotPainter& p, TPenStyle style, int bottom);

private:
    double FX = 0.0;
    TColor FColour = 0;
    bool FDot = false, FShown = false;
    int FPixelX = 0;
};

} // namespace kv
