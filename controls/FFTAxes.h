#pragma once
// The axes of a curve graph's plot page, drawn with its two scale maps: grid, ticks and axis lines,
// and the label texts along them. The x axis is an FFT-index axis: index x stands for F^(x/N) Hz.

#include "platform/core/Numbers.h"
#include "platform/core/ScaleMap.h"
#include "platform/gui/Graphics.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class TPaintPage;

enum class TMyAxisStyle { Box, Centered, CenteredBox, LB, None };
std::vector<std::string> EnumIdents(TMyAxisStyle);
enum class TMyAxisFormat { Linear, Log };
std::vector<std::string> EnumIdents(TMyAxisFormat);
enum class TFFTNumber { n256, n512, n1024, n2048, n4096 };
std::vector<std::string> EnumIdents(TFFTNumber);
enum class TSampleRate { n48000, n96000, n192000 };
std::vector<std::string> EnumIdents(TSampleRate);
enum class TStringFloatFormat { sffGeneral, sffExponent, sffFixed, sffNumber, sffCurrency };
std::vector<std::string> EnumIdents(TStringFloatFormat);

// The label texts' float format, as the number formatting takes it (the same order).
inline TFloatFormat ToFloatFormat(TStringFloatFormat f) {
    return static_cast<TFloatFormat>(f);
}

// Pixel positions are truncated toward zero.
inline int PixelOf(double v) {
    return TScaleMap::TruncatePixel(v);
}

// What the axes are drawn from.
struct TFFTAxes {
    TColor AxisColor = 0x008C00, GridColor = 0x004800;
    TMyAxisStyle AxisStyle = TMyAxisStyle::CenteredBox;
    TMyAxisFormat XAxisFormat = TMyAxisFormat::Linear, YAxisFormat = TMyAxisFormat::Linear;
    double YMax = 18.0, YMin = -18.0, XMax = 4130.0, XMin = 1030.0;
    double LogXMin = 0.0, LogXMax = 0.0, LogYMin = 0.0, LogYMax = 0.0;
    bool ShowVertGrid = true, ShowHorzGrid = true, ShowVertTicks = true, ShowHorzTicks = true;
    int VertTickLength = 0, HorzTickLength = 0;
    int NumVertGrid = 10, NumHorzGrid = 11;
    TFFTNumber FFTNumber = TFFTNumber::n4096;
    TSampleRate SampleRate = TSampleRate::n48000;
    friend bool operator==(const TFFTAxes&, const TFFTAxes&) = default;

    // Equal bounds are moved apart (a decade on a log axis, one unit on a linear one).
    void KeepBoundsApart();
    // A log axis gets positive bounds and their exponents.
    void CalculateLogBounds();

    // The plot page's axes for a page of this width or height. The page runs x from 0 at the left
    // and y from 0 at the bottom, upward.
    TScaleMap XMap(int width) const;
    TScaleMap YMap(int height) const;
    // Index position of a frequency in Hz on the x axis.
    double FrequencyIndex(double hz) const;
    // The values of the horizontal grid lines, and the pixel columns of the vertical ones.
    void HorizontalGridValues(const std::function<void(double y)>& each) const;
    void VerticalGridColumns(const TScaleMap& x,
                             const std::function<void(double px, bool decade)>& each) const;
};

// Grid, ticks and axis lines on a page of w x h pixels (`frame` its rectangle).
void DrawFFTGrid(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TFFTAxes& axes);
void DrawFFTTicks(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int h, const TFFTAxes& axes);
void DrawFFTAxisLines(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TRect& frame,
                      const TFFTAxes& axes);

// A label placed on a label page.
struct TFFTLabel {
    int X, Y;
    std::string Text;
};
// How the label numbers are written.
struct TFFTLabelFormat {
    TStringFloatFormat Format = TStringFloatFormat::sffGeneral;
    int Precision = 4, Digits = 4;
    std::string operator()(double v) const;
};
// The frequency labels under the plot page (`count` of them), centred on their frequencies.
std::vector<TFFTLabel> FFTXLabels(const TCanvas& c, const TScaleMap& x, const TFFTAxes& axes, int count,
                                  const TFFTLabelFormat& text);
// The level labels left of the plot page, right-aligned on a page `pageWidth` wide; the values are
// shown multiplied by `scale` and followed by `unit`.
std::vector<TFFTLabel> FFTYLabels(const TCanvas& c, const TScaleMap& y, const TFFTAxes& axes, int pageWidth,
                                  double scale, const std::string& unit, const TFFTLabelFormat& text);
// What a label page shows, as a key: the same key draws the same pixels.
std::string FFTLabelKey(const TPaintPage& page, TColor colour, const TFont& font,
                        const std::vector<TFFTLabel>& labels);
// The widest of the numbers pi * 10^k, k = -100..100, after `prefix`, in the canvas's font.
int FFTWidestNumber(const TCanvas& canvas, const char* prefix, TFloatFormat format, int precision,
                    int digits);

} // namespace kv
