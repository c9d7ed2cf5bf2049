#pragma once
// The one free text of a curve graph, written onto its plot page at a pixel position.

#include "controls/FFTPlotItem.h"

#include <string>

namespace kv {

class TFFTFreeText {
public:
    void Set(int x, int y, int size, TColor colour, const std::string& fontName, const std::string& text);
    // Its font size: texts drawn after it leave the font at this size.
    int Size() const { return FSize; }
    // Written when just set: the colour is the canvas font's of the moment.
    void Draw(TFFTPlotPainter& p) const;
    // Written as the page is composed, in its own colour.
    void Paint(TFFTPlotPainter& p) const;

private:
    int FX = 0, FY = 0, FSize = 0;
    TColor FColour = 0;
    std::string FFont, FText;
};

} // namespace kv
