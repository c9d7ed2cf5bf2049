#pragma once
// The band handles of a curve graph: a numbered square or circle, or an "LPF"/"HPF" square, for
// each of up to fifty bands, placed by the band's frequency index and gain.

#include "controls/FFTPlotItem.h"

#include <array>
#include <functional>

namespace kv {

// One band handle.
struct TFFTBlock {
    double X = 0.0; // index units
    double Y = 0.0; // dB
    TColor Colour = 0;
    int Shape = 0; // 0 numbered square, 1 numbered circle, 2 "LPF", 3 "HPF"
    bool Hidden = false;
    double Frequency = 0.0, Gain = 0.0, Q = 0.0, Type = 0.0; // for the parameter text
    double PixelX = 0.0, PixelY = 0.0;
    TPoint Pixel;
};

class TFFTBandHandles {
public:
    static constexpr int COUNT = 50;

    // Handles outside the table would write past it; they are ignored.
    static bool Valid(int block) { return block >= 0 && block < COUNT; }
    const TFFTBlock& operator[](int block) const { return FBlocks.at(static_cast<std::size_t>(block)); }
    TFFTBlock& operator[](int block) { return FBlocks.at(static_cast<std::size_t>(block)); }

    // The handle's pixel position on the plot page; false for a handle outside the table.
    bool Place(int block, double px, double py);
    bool SetParameter(int block, double frequency, double gain, double q, int type);
    void SetParameterDisplay(bool on) { FParameterDisplay = on; }
    bool ParameterDisplay() const { return FParameterDisplay; }

    // A handle moved (or first drawn) straight onto the page, the painter's pen and brush set for it.
    // Its number is written in the free text's size `textSize` left behind.
    void Draw(TFFTPlotPainter& p, int block, double x, double y, TColor colour, bool hidden, int shape,
              int textSize);
    // Every shown handle on the page. `parameters` writes a circle's band parameters, given its display
    // type, where the parameter display is on and the handle is not the selected band's (at selX, selY).
    void Paint(TFFTPlotPainter& p, int textSize, double selX, double selY,
               const std::function<void(int displayType, const TFFTBlock&)>& parameters);

private:
    static bool OffPage(TFFTPlotPainter& p, double px, double py);
    static void DrawShape(TFFTPlotPainter& p, double px, double py, int shape, int block, int textSize);

    std::array<TFFTBlock, COUNT> FBlocks{};
    bool FParameterDisplay = false;
};

} // namespace kv
