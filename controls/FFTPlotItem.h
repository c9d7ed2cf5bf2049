#pragma once
// What the items of a curve graph's plot page (curves, band handles, the selected band, the
// indicator line, the free text) draw through: the page's canvas and its two scale maps, and the
// graph's own account of what was drawn on the page and whether it may be drawn on now.

#include "controls/FFTAxes.h"

#include <string>

namespace kv {

class TFFTPlotPainter {
public:
    virtual TCanvas& Canvas() const = 0;
    // The page's axes as it is sized now; asking sizes pages that wait to be laid out.
    virtual TScaleMap XMap() const = 0;
    virtual TScaleMap YMap() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const TFFTAxes& Axes() const = 0;
    virtual TColor Background() const = 0;
    // The page holds no pixels.
    virtual bool Empty() const = 0;
    // The pages are not sized yet: drawing leaves nothing, and measuring for it would size them.
    virtual bool NothingToDrawOn() const = 0;
    // False (and the page's composition noted) while the graph is held or unseen.
    virtual bool DrawsStraight() = 0;
    // Something was drawn onto the page.
    virtual void Touched() = 0;
    // Writes a text onto the page (and into the graph's text trace).
    virtual void Text(int x, int y, const std::string& text) = 0;

protected:
    ~TFFTPlotPainter() = default;
};

} // namespace kv
