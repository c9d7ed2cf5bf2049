// The curve graph's own mouse handling: drag to pan, Alt-drag to zoom, Ctrl-drag a box to zoom into,
// double click to rescale, and the coordinate read-out.

#include "controls/LMyFFTDraw.h"

#include <algorithm>

namespace kv {

void LMyFFTDrawBase::DrawMouseCoord() {
    TPaintPage& page = FStore[prCoordinate];
    if (page.Bitmap()->Empty())
        return;
    page.Fill(Color());
    page.SetFont(MouseCoordFont());
    const int h = PageCanvas(prCoordinate)->TextHeight("x = ");
    PageText(prCoordinate, 0, 0, "x = " + YText()(FMouseX));
    PageText(prCoordinate, 0, h, "y = " + YText()(FMouseY));
    FStore.ToScreen(prCoordinate);
}

void LMyFFTDrawBase::InvertBox() {
    // Drawn by XOR over the pages at paint; drawing it again takes it away.
    FBoxShown = !FBoxShown;
    Invalidate();
}

void LMyFFTDrawBase::MouseDown1(TMouseButton button, TShiftState shift, int x, int y) {
    if (!FMouseControl || button != TMouseButton::mbLeft)
        return;
    const TRect& plot = FStore[prPlot].ScreenRect();
    FLastMouse = {x - plot.Left, y - plot.Top};
    if (shift.Contains(TShiftItem::ssCtrl)) {
        FMouseMode = mmBox;
        FBox = {FLastMouse.X, FLastMouse.Y, FLastMouse.X, FLastMouse.Y};
        InvertBox();
    } else {
        FMouseMode = shift.Contains(TShiftItem::ssAlt) ? mmZoom : mmPan;
    }
}

void LMyFFTDrawBase::MouseMove1(TShiftState, int x, int y) {
    if (!FMouseControl)
        return;
    const TRect& plot = FStore[prPlot].ScreenRect();
    const TPoint p{x - plot.Left, y - plot.Top};
    FMouseX = PlotX(p.X);
    FMouseY = PlotY(p.Y);
    if (FShowCoordinates)
        DrawMouseCoord();
    const double w = std::max(1, GetPlotWidth()), h = std::max(1, GetPlotHeight());
    const double dx = (p.X - FLastMouse.X) * (FAxes.XMax - FAxes.XMin) / w;
    const double dy = (p.Y - FLastMouse.Y) * (FAxes.YMax - FAxes.YMin) / h;
    switch (FMouseMode) {
    case mmPan:
        FLastMouse = p;
        SetXYMinMax(FAxes.XMin - dx, FAxes.XMax - dx, FAxes.YMin + dy, FAxes.YMax + dy);
        break;
    case mmZoom: {
        // Dragging up narrows both ranges about their middle, dragging down widens them.
        const double factor = std::clamp(1.0 + (p.Y - FLastMouse.Y) / h, 0.1, 10.0);
        FLastMouse = p;
        const double cx = (FAxes.XMin + FAxes.XMax) / 2, hx = (FAxes.XMax - FAxes.XMin) / 2 * factor;
        const double cy = (FAxes.YMin + FAxes.YMax) / 2, hy = (FAxes.YMax - FAxes.YMin) / 2 * factor;
        SetXYMinMax(cx - hx, cx + hx, cy - hy, cy + hy);
        break;
    }
    case mmBox:
        InvertBox();
        FBox.Right = p.X;
        FBox.Bottom = p.Y;
        InvertBox();
        break;
    case mmNone:
        break;
    }
}

void LMyFFTDrawBase::MouseUp1(TMouseButton button, TShiftState, int x, int y) {
    if (!FMouseControl || button != TMouseButton::mbLeft)
        return;
    TMouseMode mode = FMouseMode;
    FMouseMode = mmNone;
    if (mode != mmBox)
        return;
    InvertBox();
    const TRect& plot = FStore[prPlot].ScreenRect();
    FBox.Right = x - plot.Left;
    FBox.Bottom = y - plot.Top;
    // A box without area would leave equal bounds; it is ignored.
    if (FBox.Left == FBox.Right || FBox.Top == FBox.Bottom)
        return;
    const double x1 = PlotX(FBox.Left), x2 = PlotX(FBox.Right);
    const double y1 = PlotY(FBox.Top), y2 = PlotY(FBox.Bottom);
    SetXYMinMax(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2));
}

void LMyFFTDrawBase::DblClick1() {
    if (!FMouseControl)
        return;
    FindYMaxMin();
    FindXMaxMin();
    DrawPlotsAndLabels();
}

} // namespace kv
