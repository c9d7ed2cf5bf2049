#pragma once
// The curves of a curve graph, drawn onto its plot page.

#include "controls/FFTAxes.h"
#include "controls/PlotList.h"

namespace kv {

// One curve onto a page of w x h pixels, with a 2-pixel pen: a line, squares of `pointSize` at its
// points, or both, as its style says.
void DrawFFTCurve(TCanvas& c, const TScaleMap& x, const TScaleMap& y, int w, int h, const TPlotListMember& m,
                  TColor background, int pointSize);

// The range of one coordinate over every point of every curve, starting from the first point there
// is; -1..1 when no curve holds a point. Curves without points are passed over.
void FFTCurveRange(const TPlotListMember* head, TCurveValues TPlotListMember::*values, double& max,
                   double& min);

} // namespace kv
