/*
 * Turns a curve graph's axis settings into scale maps, draws the plot page's grid, ticks and axis
 * lines, and works out the label texts and their places for the label pages. TFFTAxes holds the
 * bounds. KeepBoundsApart and CalculateLogBounds settle them, and XMap and YMap read the exponents
 * CalculateLogBounds stores when an axis is log. The draw functions take the two maps and call the
 * grid walkers, which pass values or pixel columns to a callback. FFTLabelKey and FFTWidestNumber
 * let callers skip redrawing labels and remeasuring numbers.
 */
#include "controls/FFTAxes.h"

#include "controls/PaintPage.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace kv {

std::vector<std::string> EnumIdents(TMyAxisStyle) {
    return {"Box", "Centered", "CenteredBox", "LB", "None"};
}
std::vector<std::string> EnumIdents(TMyAxisFormat) {
    return {"Linear", "Log"};
}
std::vector<std::string> EnumIdents(TFFTNumber) {
    return {"n256", "n512", "n1024", "n2048", "n4096"};
}
std::vector<std::string> EnumIdents(TSampleRate) {
    return {"n48000", "n96000", "n192000"};
}
std::vector<std::string> EnumIdents(TStringFloatFormat) {
    return {"sffGeneral", "sffExponent", "sffFixed", "sffNumber", "sffCurrency"};
}

// ---------------------------------------------------------------------------------------------------
// Scale maps

namespace {

// One axis of the plot page. A log axis keeps the exponents its bounds were last worked out into, and
// puts a value <= 0 a decade below its minimum.
TScaleMap AxisMap(TMyAxisFormat format, double min, double max, double logMin, double logMax, double first,
                  double last) {
    // The log map starts at exponent logMin and spans logMax - logMin decades. first and last are
    // the pixel ends; YMap swaps them so that larger values sit higher.
    if (format == TMyAxisFormat::Log)
        return TScaleMap(TScaleKind::Log10, logMin, logMax - logMin, first, last - first)
            .NonPositiveAs(0.1 * min);
    return TScaleMap::Linear(min, max, first, last);
}

// A decade line and `count` lines between it and the next decade, for every decade in range.
void LogScheme(double logMin, double logMax, int count, const std::function<void(double v)>& each) {
    // The first decade starts at floor(logMin), so its lines can lie below the axis minimum. For
    // example, logMin 0.5, logMax 2 and count 1 give 1, 5.5, 10 and 55, and the loop stops at d =
    // 2.
    for (double d = std::floor(logMin); d < logMax; d += 1.0) {
        double lo = std::pow(10.0, d), hi = std::pow(10.0, d + 1);
        each(lo);
        for (int k = 1; k <= count; ++k)
            each(lo + k * (hi - lo) / (count + 1));
    }
}

} // namespace

void TFFTAxes::KeepBoundsApart() {
    // Only the maximum moves: equal log bounds of 5 become 5..50, and equal linear bounds of 5
    // become 5..6.
    if (YMax == YMin)
        YMax = YAxisFormat == TMyAxisFormat::Log ? 10 * YMin : YMax + 1;
    if (XMax == XMin)
        XMax = XAxisFormat == TMyAxisFormat::Log ? 10 * XMin : XMax + 1;
}

void TFFTAxes::CalculateLogBounds() {
    // Linear axes are left untouched, and their Log fields keep what they held. A log x axis with
    // non-positive bounds falls back to a maximum of 10 and a minimum one decade below it.
    if (XAxisFormat == TMyAxisFormat::Log) {
        if (XMax <= 0)
            XMax = 10;
        if (XMin <= 0)
            XMin = 0.1 * XMax;
        LogXMax = std::log10(XMax);
        LogXMin = std::log10(XMin);
    }
    if (YAxisFormat == TMyAxisFormat::Log) {
        if (YMax <= 0)
            YMax = 10;
        // The y axis falls back two decades instead: YMax -3 becomes 10 and YMin 0 becomes 0.1,
        // which gives exponents 1 and -1.
        if (YMin <= 0)
            YMin = 0.01 * YMax;
        LogYMax = std::log10(YMax);
        LogYMin = std::log10(YMin);
    }
}

TScaleMap TFFTAxes::XMap(int width) const {
    return AxisMap(XAxisFormat, XMin, XMax, LogXMin, LogXMax, 0, width);
}

TScaleMap TFFTAxes::YMap(int height) const {
    // height is the first pixel and 0 the last, so YMin lands on the bottom row and YMax on row 0,
    // because screen rows grow downward.
    return AxisMap(YAxisFormat, YMin, YMax, LogYMin, LogYMax, height, 0);
}

double TFFTAxes::FrequencyIndex(double hz) const {
    double top = 24000.0;
    switch (SampleRate) {
    case TSampleRate::n48000:
        top = 24000.0;
        break;
    case TSampleRate::n96000:
        top = 48000.0;
        break;
    case TSampleRate::n192000:
        top = 96000.0; // half the sample rate, like the others
        break;
    }
    // top is half the sample rate, and length is 256 shifted by the enum's value (n4096 gives
    // 4096). The map sends 1 Hz to index 0 and top to length, so at 48 kHz and n4096, 1000 Hz sits
    // at 4096 * 3 / log10(24000), about 2805.
    const double length = 256.0 * (1 << static_cast<int>(FFTNumber));
    return TScaleMap::Log10(1, top, 0, length).ToPixel(hz);
}

void TFFTAxes::HorizontalGridValues(const std::function<void(double y)>& each) const {
    if (YAxisFormat == TMyAxisFormat::Linear) {
        // The lines split the range into NumHorzGrid + 1 equal steps and leave out both bounds.
        // With the defaults -18..18 and 11 lines, the step is 3 and the lines run from -15 to 15.
        for (int k = 1; k <= NumHorzGrid; ++k)
            each(YMin + k * (YMax - YMin) / (NumHorzGrid + 1));
    } else {
        LogScheme(LogYMin, LogYMax, NumHorzGrid, each);
    }
}

void TFFTAxes::VerticalGridColumns(const TScaleMap& x,
                                   const std::function<void(double px, bool decade)>& each) const {
    if (XAxisFormat == TMyAxisFormat::Linear) {
        // Linear x walks the frequencies i * 10^a upward from 10 Hz through their FFT indexes and
        // flags i == 1 as a decade. The i == 10 frequency equals the next decade's i == 1, so that
        // column comes twice, once unflagged.
        for (int a = 1; a <= 14; ++a)
            for (int i = 1; i <= 10; ++i)
                each(x.ToPixel(FrequencyIndex(i * std::pow(10.0, a))), i == 1);
    } else {
        LogScheme(LogXMin, LogXMax, NumVertGrid, [&](double v) { each(x.ToPixel(v), false); });
    }
}

// ---------------------------------------------------------------------------------------------------
// Grid, ticks and axis lines

void DrawFFTGrid(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TFFTAxes& axes) {
    // Horizontal lines come first because the vertical walk may leave the pen in the axis colour.
    c.Pen()->SetColor(axes.GridColor);
    if (axes.ShowHorzGrid)
        axes.HorizontalGridValues([&](double v) {
            int py = PixelOf(y.ToPixel(v));
            c.MoveTo(0, py);
            c.LineTo(w, py);
        });
    if (axes.ShowVertGrid)
        axes.VerticalGridColumns(x, [&](double px, bool decade) {
            if (axes.XAxisFormat == TMyAxisFormat::Linear)
                c.Pen()->SetColor(decade ? axes.AxisColor : axes.GridColor);
            int col = PixelOf(px);
            c.MoveTo(col, 0);
            c.LineTo(col, h);
        });
}

void DrawFFTTicks(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int h, const TFFTAxes& axes) {
    c.Pen()->SetColor(axes.AxisColor);
    // Horizontal ticks grow right from the left edge, and vertical ones grow up from the bottom
    // row. With the default lengths of 0, horizontal ticks have zero length and linear vertical
    // ones are 2 pixels long.
    if (axes.ShowHorzTicks)
        axes.HorizontalGridValues([&](double v) {
            int py = PixelOf(y.ToPixel(v));
            c.MoveTo(0, py);
            c.LineTo(axes.HorzTickLength, py);
        });
    if (axes.ShowVertTicks) {
        int length =
            axes.XAxisFormat == TMyAxisFormat::Linear ? axes.VertTickLength + 2 : axes.VertTickLength;
        axes.VerticalGridColumns(x, [&](double px, bool) {
            int col = PixelOf(px);
            c.MoveTo(col, h);
            c.LineTo(col, h - length);
        });
    }
}

void DrawFFTAxisLines(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TRect& frame,
                      const TFFTAxes& axes) {
    c.Pen()->SetColor(axes.AxisColor);
    c.Brush()->SetStyle(TBrushStyle::bsSolid);
    c.Brush()->SetColor(axes.AxisColor);
    // The centred lines go through the value 0 on each axis and are skipped where the bounds are
    // equal. On a log axis, 0 is put a decade below the minimum, so that line falls outside the
    // page.
    auto centred = [&] {
        if (axes.YMax != axes.YMin) {
            int py = PixelOf(y.ToPixel(0));
            c.MoveTo(0, py);
            c.LineTo(w, py);
        }
        if (axes.XMax != axes.XMin) {
            int px = PixelOf(x.ToPixel(0));
            c.MoveTo(px, 0);
            c.LineTo(px, h);
        }
    };
    switch (axes.AxisStyle) {
    case TMyAxisStyle::Box:
        c.FrameRect(frame);
        break;
    case TMyAxisStyle::Centered:
        centred();
        break;
    case TMyAxisStyle::CenteredBox:
        c.FrameRect(frame);
        centred();
        break;
    case TMyAxisStyle::LB:
        c.MoveTo(0, 0);
        c.LineTo(0, h - 1);
        c.LineTo(w, h - 1);
        break;
    case TMyAxisStyle::None:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Labels

std::string TFFTLabelFormat::operator()(double v) const {
    return FloatToStrF(v, ToFloatFormat(Format), Precision, Digits);
}

std::vector<TFFTLabel> FFTXLabels(const TCanvas& c, const TScaleMap& x, const TFFTAxes& axes, int count,
                                  const TFFTLabelFormat& text) {
    static const double frequencies[] = {20, 100, 1000, 10000, 20000, 50, 200, 500, 2000, 5000};
    std::vector<TFFTLabel> labels;
    // count takes the table's first entries, so 5 gives 20 Hz, 100 Hz, 1 kHz, 10 kHz and 20 kHz
    // before the in-between ones.
    for (int i = 0; i < count; ++i) {
        double f = frequencies[i];
        // Frequencies from 1000 Hz up are written in kHz, so 2000 becomes text(2) followed by KHz.
        // The label's left edge moves back half its width to centre it on the frequency's column.
        std::string t = f < 1000 ? text(f) + "Hz" : text(0.001 * f) + "KHz";
        labels.push_back({PixelOf(x.ToPixel(axes.FrequencyIndex(f)) - 0.5 * c.TextWidth(t)), 1, t});
    }
    return labels;
}

std::vector<TFFTLabel> FFTYLabels(const TCanvas& c, const TScaleMap& y, const TFFTAxes& axes, int pageWidth,
                                  double scale, const std::string& unit, const TFFTLabelFormat& text) {
    std::vector<TFFTLabel> labels;
    auto put = [&](const std::string& t, int top) {
        labels.push_back({pageWidth - c.TextWidth(t) - 2, top, t});
    };
    const double yMin = axes.YMin, yMax = axes.YMax;
    if (axes.YAxisFormat == TMyAxisFormat::Linear) {
        put("+" + text(yMax * scale) + unit, 0);
        std::string bottom = text(yMin * scale) + unit;
        // The bottom label's top is one text height above the YMin row, so its lower edge sits on
        // that row.
        put(bottom, PixelOf(y.ToPixel(yMin) - c.TextHeight(bottom)));
        double step = (yMax - yMin) / (axes.NumHorzGrid + 1);
        // The condition holds for k up to NumHorzGrid, so every second grid line is labelled. With
        // -18..18 and 11 lines (step 3), the labels are -12, -6, 0, +6 and +12, each centred on
        // its line, with a plus only above 0.
        for (int k = 2; k - 2 < axes.NumHorzGrid - 1; k += 2) {
            double u = yMin + k * step;
            std::string t = (u > 0 ? "+" : "") + text(step * scale * k + yMin * scale) + unit;
            put(t, PixelOf(y.ToPixel(u) - c.TextHeight(t) / 2));
        }
    } else {
        // Log labels go on each whole decade above floor(LogYMin) and below LogYMax, and scale
        // multiplies the exponent, not the value. LogYMin -1 and LogYMax 1 label only 10^0,
        // written as 1.
        for (double k = std::floor(axes.LogYMin) + 1; k < axes.LogYMax; k += 1.0) {
            std::string t = text(std::pow(10.0, k * scale)) + unit;
            put(t, PixelOf(y.ToPixel(std::pow(10.0, k)) - c.TextHeight(t) / 2));
        }
    }
    return labels;
}

// Labels are drawn again only when what they show changed: a curve change leaves them alone.
std::string FFTLabelKey(const TPaintPage& page, TColor colour, const TFont& font,
                        const std::vector<TFFTLabel>& labels) {
    std::string key = std::to_string(page.Bitmap()->Width()) + "x" + std::to_string(page.Bitmap()->Height()) +
                      "/" + std::to_string(colour) + "/" + font.Name() + "/" + std::to_string(font.Height()) +
                      "/" + std::to_string(font.Color()) + "/" + std::to_string(font.Style().bits);
    for (const auto& l : labels)
        key += "|" + std::to_string(l.X) + "," + std::to_string(l.Y) + "," + l.Text;
    return key;
}

// Measuring the numbers is dear (201 shapings) and the graphs ask again on every property the layout
// sets, always with the same few fonts and formats, so each answer is kept for the life of the program.
int FFTWidestNumber(const TCanvas& canvas, const char* prefix, TFloatFormat format, int precision,
                    int digits) {
    const QFont font = canvas.Font()->ToQFont();
    const std::string key = font.key().toStdString() + '|' + prefix + '|' +
                            std::to_string(static_cast<int>(format)) + '|' + std::to_string(precision) + '|' +
                            std::to_string(digits);
    // The cache is static to the function and never cleared. Its key includes QFont::key, so
    // different fonts on the same canvas are measured separately.
    static std::unordered_map<std::string, int> known;
    if (auto it = known.find(key); it != known.end())
        return it->second;
    int w = 0;
    for (int k = -100; k <= 100; ++k)
        w = std::max(w, canvas.TextWidth(prefix + FloatToStrF(std::numbers::pi * std::pow(10.0, k), format,
                                                              precision, digits)));
    known.emplace(key, w);
    return w;
}

} // namespace kv
