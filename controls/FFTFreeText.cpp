/*
 * Keeps one text with its position, size, colour and font name. Draw sets the font and background
 * mode and writes the text; Paint first sets the stored colour.
 */
#include "controls/FFTFreeText.h"

namespace kv {

void TFFTFreeText::Set(int x, int y, int size, TColor colour, const std::string& fontName,
                       const std::string& text) {
    FX = x;
    FY = y;
    FSize = size;
    FColour = colour;
    FFont = fontName;
    FText = text;
}

void TFFTFreeText::Draw(TFFTPlotPainter& p) const {
    TCanvas& c = p.Canvas();
    c.Font()->SetName(FFont);
    c.Font()->SetSize(FSize);
    c.SetBkMode(false, p.Background());
    // An empty text still leaves the font name and size set.
    if (!FText.empty())
        p.Text(FX, FY, FText);
}

void TFFTFreeText::Paint(TFFTPlotPainter& p) const {
    p.Canvas().Font()->SetColor(FColour);
    Draw(p);
}

} // namespace kv
