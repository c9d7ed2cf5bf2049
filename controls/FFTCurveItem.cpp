#include "controls/FFTCurveItem.h"

#include <algorithm>
#include <vector>

namespace kv {

void DrawFFTCurve(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TPlotListMember& m,
                  TColor background, int pointSize) {
    const int style = static_cast<int>(m.Style);
    c.Pen()->SetWidth(2);
    c.Pen()->SetColor(m.Colour);
    c.Brush()->SetColor(style == 1 || style == 3 ? m.Colour : background);
    c.MoveTo(PixelOf(x.ToPixel(m.X[0])), PixelOf(y.ToPixel(m.Y[0])));
    // Runs of plain line points go to the canvas as one polyline. A segment with both ends beyond
    // the same edge of the page, by more than the pen's half width, sets no pixel and is left out.
    constexpr int margin = 4;
    auto side = [&](TPoint p) {
        return (p.X < -margin ? 1 : 0) | (p.X >= w + margin ? 2 : 0) | (p.Y < -margin ? 4 : 0) |
               (p.Y >= h + margin ? 8 : 0);
    };
    // Runs are handed over in pieces of a few hundred points: the painter keeps buffers sized to
    // the longest stroke it has drawn, for as long as the page lives. Round joins and caps make
    // the pieces the same pixels as one stroke.
    constexpr std::size_t piece = 256;
    std::vector<TPoint> run;
    run.reserve(piece + 1);
    auto flush = [&] {
        if (run.size() >= 2)
            c.Polyline(run);
        run.clear();
    };
    const int p = pointSize;
    for (int i = 0; i < m.Count; ++i) {
        const TPoint pt{PixelOf(x.ToPixel(m.X[static_cast<std::size_t>(i)])),
                        PixelOf(y.ToPixel(m.Y[static_cast<std::size_t>(i)]))};
        if (pt.X < -2 * w || pt.X >= 3 * w || pt.Y < -2 * h || pt.Y >= 3 * h) {
            flush();
            c.MoveTo(pt.X, pt.Y);
            continue;
        }
        switch (style) {
        case 0: {
            const TPoint from = c.PenPos();
            if ((side(from) & side(pt)) != 0) {
                flush();
            } else {
                if (run.empty())
                    run.push_back(from);
                run.push_back(pt);
                if (run.size() > piece) {
                    flush();
                    run.push_back(pt);
                }
            }
            c.MoveTo(pt.X, pt.Y);
            break;
        }
        case 1:
        case 2:
            c.Rectangle(pt.X - p, pt.Y - p, pt.X + p, pt.Y + p);
            break;
        case 3:
        case 4:
            c.LineTo(pt.X, pt.Y);
            c.Rectangle(pt.X - p, pt.Y - p, pt.X + p, pt.Y + p);
            c.MoveTo(pt.X, pt.Y);
            break;
        default:
            break;
        }
    }
    flush();
    c.Pen()->SetWidth(2);
}

void FFTCurveRange(const TPlotListMember* head, TCurveValues TPlotListMember::*values, double& max,
                   double& min) {
    bool any = false;
    for (const TPlotListMember* m = head; m; m = m->Next)
        for (double v : m->*values) {
            max = any ? std::max(max, v) : v;
            min = any ? std::min(min, v) : v;
            any = true;
        }
    if (!any) {
        max = 1;
        min = -1;
    }
}

} // namespace kv
