/*
 * Lays out and paints the plot component. CalcLayout gathers the visible objects of each side from
 * the layout manager and marks where neighbours in one band meet. It then sizes each side from its
 * bands and from the room the free ends need, and places the bands outward from the data view.
 * After that it spans objects along their side by start and stop percentages, places centred and
 * aligned axes, and fits the data view to the axes' scales. gPaint alternates ticks and layout
 * until they agree, draws the data view's sorted layer list while reusing a cached base-layer
 * bitmap whose key still matches, then draws the objects around the view and the hint.
 */
#include "plot/gPlotComponent.h"

#include "plot/gPlotLayoutManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv {

namespace {

// Axes drawn across the middle of the data view or on a value of another axis take no band.
bool PlotPaintIsCentred(const TgPlotLayoutObject* o) {
    // Only an axis can be centred; any other layout object, and an axis with style ipcsNone, takes
    // part in band layout.
    auto* axis = dynamic_cast<const TgPlotAxis*>(o);
    return axis && axis->CartesianStyle() != TgPlotCartesianStyle::ipcsNone;
}

int PlotPaintRound(double value) {
    return gRoundSaturated(value); // to the nearest, halves to even
}

// Margins for the two ends of a side, start and stop as StartStacked and StopStacked name them.
struct PlotPaintEnds {
    int start = 0, stop = 0;
};

// The room the list's objects need beyond their free (not stacked) ends.
PlotPaintEnds PlotPaintEndsMargins(TCanvas& canvas, const std::vector<TgPlotLayoutObject*>& list) {
    // Both margins start at 0, so an empty list, or one holding only centred axes, needs no end
    // room.
    PlotPaintEnds ends;
    for (TgPlotLayoutObject* o : list) {
        if (PlotPaintIsCentred(o))
            continue;
        // An object adds its required ends margin only at an end no neighbour covers; the side's
        // margin is the largest such value.
        if (!o->StartStacked())
            ends.start = std::max(ends.start, o->GetRequiredEndsMargin(canvas));
        if (!o->StopStacked())
            ends.stop = std::max(ends.stop, o->GetRequiredEndsMargin(canvas));
    }
    return ends;
}

// Marks the ends where objects of one band meet.
void PlotPaintMarkStacking(const std::vector<TgPlotLayoutObject*>& list) {
    // Every flag is cleared first, so stacking from an earlier layout never survives a change of
    // bands.
    for (TgPlotLayoutObject* o : list) {
        o->SetStartStacked(false);
        o->SetStopStacked(false);
    }
    TgPlotLayoutObject* previous = nullptr;
    // z starts at -1, so the first non-centred object opens a band unless its own ZOrder is -1.
    int z = -1;
    for (TgPlotLayoutObject* o : list) {
        if (PlotPaintIsCentred(o))
            continue;
        // A ForceStacking object has both ends covered whatever its neighbours; it leaves z alone
        // but still becomes previous.
        if (o->ForceStacking()) {
            o->SetStartStacked(true);
            o->SetStopStacked(true);
        } else if (o->ZOrder() == z) {
            if (previous)
                previous->SetStopStacked(true);
            o->SetStartStacked(true);
        } else {
            z = o->ZOrder();
        }
        previous = o;
    }
}

// Sets the two edges across the object's direction, Top and Bottom for a horizontal object and
// Left and Right for a vertical one, and keeps the other two edges.
void PlotPaintSetAcross(TgPlotLayoutObject* o, bool horizontal, int from, int to) {
    TRect r = o->DrawRect();
    if (horizontal) {
        r.Top = from;
        r.Bottom = to;
    } else {
        r.Left = from;
        r.Right = to;
    }
    o->SetDrawRect(r);
}

// Sets the edges along the object's direction by flipping the orientation, so a horizontal object
// gets Left and Right.
void PlotPaintSetAlong(TgPlotLayoutObject* o, bool horizontal, int from, int to) {
    PlotPaintSetAcross(o, !horizontal, from, to);
}

// Removes the canvas clip however the drawing ends.
struct PlotPaintClip {
    explicit PlotPaintClip(TCanvas& c, const TRect& r) : canvas(c) { canvas.SetClipRect(&r); }
    ~PlotPaintClip() { canvas.SetClipRect(nullptr); }
    // Copying is deleted so that one clip is never removed twice.
    PlotPaintClip(const PlotPaintClip&) = delete;
    PlotPaintClip& operator=(const PlotPaintClip&) = delete;
    TCanvas& canvas;
};

} // namespace

// The depth of one band is the largest required width among the list's members with that ZOrder,
// centred axes excluded, and 0 when none match.
int TgPlotComponent::LayerWidth(TCanvas& canvas, const std::vector<TgPlotLayoutObject*>& list, int zOrder) {
    int width = 0;
    for (TgPlotLayoutObject* o : list)
        if (o->ZOrder() == zOrder && !PlotPaintIsCentred(o))
            width = std::max(width, o->GetRequiredWidth(canvas));
    return width;
}

void TgPlotComponent::CalcLayout(TCanvas& canvas) {
    TgPlotLayoutManager* layout = LayoutManager();
    TgPlotDataView* dataView = GetFirstDataView();
    // Without a layout manager or a data view nothing is placed, and every draw rectangle keeps
    // its last value.
    if (!layout || !dataView)
        return;
    // b is the bevel allowance added inside every edge below: 2 when a border style is set,
    // otherwise 0.
    const int b = BorderStyle() != TgBevelStyle::ibsNone ? 2 : 0;
    const int oml = FOuterMarginLeft, omt = FOuterMarginTop, omr = FOuterMarginRight,
              omb = FOuterMarginBottom;

    // 1. The visible objects of each side. The side lists are put in order first: a changed start
    // percentage moves an object within its band without asking for a new layout.
    layout->Rebuild();
    // Each side list is refilled from scratch with only the visible objects, in the layout list's
    // order.
    const auto visible = [](const TgPlotLayoutList& from, std::vector<TgPlotLayoutObject*>& to) {
        to.clear();
        for (const TgPlotLayoutListItem& item : from)
            if (item.Object->Visible())
                to.push_back(item.Object);
    };
    visible(layout->TopList(), FVisibleListTop);
    visible(layout->BottomList(), FVisibleListBottom);
    visible(layout->LeftList(), FVisibleListLeft);
    visible(layout->RightList(), FVisibleListRight);

    // 2. and 3. Stacked ends, and the room the free ends need.
    for (auto* list : {&FVisibleListTop, &FVisibleListBottom, &FVisibleListLeft, &FVisibleListRight})
        PlotPaintMarkStacking(*list);
    const PlotPaintEnds topEnds = PlotPaintEndsMargins(canvas, FVisibleListTop);
    const PlotPaintEnds bottomEnds = PlotPaintEndsMargins(canvas, FVisibleListBottom);
    const PlotPaintEnds leftEnds = PlotPaintEndsMargins(canvas, FVisibleListLeft);
    const PlotPaintEnds rightEnds = PlotPaintEndsMargins(canvas, FVisibleListRight);

    // 4. The thickness of each side: its bands, each as deep as its deepest member.
    const auto thickness = [&](const std::vector<TgPlotLayoutObject*>& list) {
        // Each distinct ZOrder is counted once. For bands z0 with widths 30 and 40 and z1 with
        // width 20, the side is 40 + 20 = 60 deep.
        int total = 0;
        std::vector<int> seen;
        for (TgPlotLayoutObject* o : list)
            if (std::find(seen.begin(), seen.end(), o->ZOrder()) == seen.end()) {
                seen.push_back(o->ZOrder());
                total += LayerWidth(canvas, list, o->ZOrder());
            }
        return total;
    };
    int leftT = thickness(FVisibleListLeft), rightT = thickness(FVisibleListRight);
    int topT = thickness(FVisibleListTop), bottomT = thickness(FVisibleListBottom);

    // 5. Corners: the ends of one side's objects reach into the neighbouring sides.
    leftT = std::max({leftT, topEnds.start, bottomEnds.start});
    rightT = std::max({rightT, topEnds.stop, bottomEnds.stop});
    topT = std::max({topT, leftEnds.stop, rightEnds.stop});
    bottomT = std::max({bottomT, leftEnds.start, rightEnds.start});

    // 6. and 7. The inner rectangle; a toolbar alone on top leaves the vertical axes' ends their room.
    int topOffset = 0;
    // This applies only when the single visible top object is a toolbar: the vertical objects'
    // stop ends then get topOffset of extra room, never below 0, between toolbar and data view.
    if (FVisibleListTop.size() == 1 && dynamic_cast<TgPlotToolBar*>(FVisibleListTop.front()))
        topOffset = std::max({0, leftEnds.stop, rightEnds.stop});
    const int top = topT + b + omt + topOffset;
    const int left = leftT + b + oml;
    // Right and Bottom are the last pixels inside, hence the -1. A 400-wide plot with right depth
    // 50, b 2 and margin 0 gives right = 400 - 52 - 1 = 347.
    const int right = Width() - (rightT + b + omr) - 1;
    const int bottom = Height() - (bottomT + b + omb) - 1;

    // 8. The bands outward from the data view.
    const auto place = [&](const std::vector<TgPlotLayoutObject*>& list, bool reverse, int start, int offset,
                           int direction, bool horizontal) {
        // v is the inner edge of the current band, w its depth and z its ZOrder. A new ZOrder
        // moves v outward by the previous band's depth before taking the new depth.
        int v = start, w = 0, z = -1;
        bool offsetDone = false;
        const auto one = [&](TgPlotLayoutObject* o) {
            // The offset is added once, before the first object that isn't an axis, so axes stay
            // against the data view and the later bands move out by it.
            if (!offsetDone && !dynamic_cast<TgPlotAxis*>(o)) {
                v += direction * offset;
                offsetDone = true;
            }
            if (o->ZOrder() != z) {
                v += direction * w;
                w = LayerWidth(canvas, list, o->ZOrder());
                z = o->ZOrder();
            }
            // For the left side, with left 100 and direction -1, a first band 40 deep spans
            // 60..100; a second band 20 deep then moves v to 60 and spans 40..60.
            if (direction < 0)
                PlotPaintSetAcross(o, horizontal, v - w, v);
            else
                PlotPaintSetAcross(o, horizontal, v, v + w);
        };
        if (reverse)
            std::for_each(list.rbegin(), list.rend(), one);
        else
            std::for_each(list.begin(), list.end(), one);
    };
    // Left and bottom walk their lists backwards, right and top forwards; the first object visited
    // sits next to the data view.
    place(FVisibleListLeft, true, left, 0, -1, false);
    place(FVisibleListRight, false, right, 0, +1, false);
    place(FVisibleListTop, false, top, topOffset, -1, true);
    // Top toolbars are then moved to the component's top edge just inside the border, whatever
    // band placement gave them.
    for (TgPlotLayoutObject* o : FVisibleListTop)
        if (dynamic_cast<TgPlotToolBar*>(o))
            PlotPaintSetAcross(o, true, b, b + o->GetRequiredWidth(canvas));
    place(FVisibleListBottom, true, bottom, 0, +1, true);

    // 9. The data view takes the inner rectangle.
    dataView->SetDrawRect({left, top, right, bottom});

    // 10. Spans along the bands.
    const TRect dv = dataView->DrawRect();
    const int dvWidth = dv.Right - dv.Left, dvHeight = dv.Bottom - dv.Top;
    for (int i = 0; i < layout->Count(); ++i) {
        auto* o = dynamic_cast<TgPlotLayoutObject*>(layout->GetItem(i));
        // Items that aren't layout objects, and the data view and its layout, get no span.
        if (!o || dynamic_cast<TgPlotDataViewLayout*>(o) || dynamic_cast<TgPlotDataView*>(o))
            continue;
        const double start = o->StartPercent() / 100, stop = o->StopPercent() / 100;
        const bool spanned =
            dynamic_cast<TgPlotLegend*>(o) || dynamic_cast<TgPlotTable*>(o) || dynamic_cast<TgPlotAxis*>(o);
        if (o->GetIsHorz()) {
            if (dynamic_cast<TgPlotToolBar*>(o)) {
                // A toolbar spans the full inner width. With Width 400, b 2, start 0 and stop 100
                // percent, it runs from 2 to 396 + 2 - 1 = 397.
                const double along = Width() - 2 * b;
                PlotPaintSetAlong(o, true, PlotPaintRound(start * along) + b,
                                  PlotPaintRound(stop * along) + b - 1);
            } else if (dynamic_cast<TgPlotLabel*>(o)) {
                // Labels span the width less the left and right outer margins, starting after b
                // and the left margin.
                const double along = Width() - b - oml - omr;
                PlotPaintSetAlong(o, true, PlotPaintRound(start * along) + b + oml,
                                  PlotPaintRound(stop * along) + b + oml);
            } else if (spanned) {
                // Legends, tables and axes span the data view's width, measured from its left
                // edge.
                PlotPaintSetAlong(o, true, PlotPaintRound(dvWidth * start) + dv.Left,
                                  PlotPaintRound(dvWidth * stop) + dv.Left);
            }
        } else if (spanned || dynamic_cast<TgPlotLabel*>(o)) {
            // Vertical spans count up from the data view's bottom: a height of 200 with start 25
            // and stop 75 percent gives Top = Bottom - 150 and Bottom = Bottom - 50. Vertical
            // toolbars get no span here.
            PlotPaintSetAlong(o, false, dv.Bottom - PlotPaintRound(dvHeight * stop),
                              dv.Bottom - PlotPaintRound(dvHeight * start));
        }
    }

    // 11. and 12. Centred axes: the master across the middle, a child on its reference's value.
    std::vector<TgPlotAxis*> axes;
    for (int i = 0; i < XAxisCount(); ++i)
        axes.push_back(GetXAxis(i));
    for (int i = 0; i < YAxisCount(); ++i)
        axes.push_back(GetYAxis(i));
    for (TgPlotAxis* axis : axes) {
        if (axis->CartesianStyle() == TgPlotCartesianStyle::ipcsMaster) {
            if (axis->GetIsHorz()) {
                // A master horizontal axis is a line of zero height through the middle; Top 10 and
                // Bottom 211 give y = 110 by integer division.
                const int y = (dv.Top + dv.Bottom) / 2;
                axis->SetDrawRect({dv.Left, y, dv.Right, y});
            } else {
                const int x = (dv.Left + dv.Right) / 2;
                axis->SetDrawRect({x, dv.Top, x, dv.Bottom});
            }
        } else if (axis->CartesianStyle() == TgPlotCartesianStyle::ipcsChild) {
            TgPlotAxis* reference = axis->GetCartesianRefAxis();
            // A child axis without a reference axis collapses to an empty rectangle at the origin.
            if (!reference) {
                axis->SetDrawRect({0, 0, 0, 0});
                continue;
            }
            // p is the pixel at which the reference axis puts this axis's reference value, so the
            // child crosses the reference there.
            const int p = reference->PositionToPixels(axis->CartesianChildRefValue());
            if (axis->GetIsHorz())
                axis->SetDrawRect({dv.Left, p, dv.Right, p});
            else
                axis->SetDrawRect({p, dv.Top, p, dv.Bottom});
        }
    }

    // 13. Aligned axes take their reference's extent and stacked ends.
    for (TgPlotAxis* axis : axes)
        if (TgPlotAxis* reference = axis->GetAlignRefAxis()) {
            // The aligned axis copies its reference's extent along the side and keeps its own band
            // position across it. It takes the reference's stacked ends, and its scale rectangle
            // is recalculated to match.
            const TRect r = reference->DrawRect();
            if (axis->GetIsHorz())
                PlotPaintSetAlong(axis, true, r.Left, r.Right);
            else
                PlotPaintSetAlong(axis, false, r.Top, r.Bottom);
            axis->SetStartStacked(reference->StartStacked());
            axis->SetStopStacked(reference->StopStacked());
            axis->CalcScaleRect(canvas);
        }

    // 14. The data view fitted to the scales: the vertical extent from the axes drawn up the view.
    const bool reversed = XYAxesReverse();
    // lo starts at the far edge and hi at 0, so the scale rectangles pull them together; with
    // count 0 the span is left at Height() or Width() to 0.
    const auto fit = [&](int count, auto get, bool vertical, TRect& r) {
        int lo = vertical ? Height() : Width(), hi = 0;
        for (int i = 0; i < count; ++i) {
            TgPlotAxis* axis = get(i);
            axis->CalcScaleRect(canvas);
            const TRect& s = axis->ScaleRect();
            lo = std::min(lo, vertical ? s.Top : s.Left);
            hi = std::max(hi, vertical ? s.Bottom : s.Right);
        }
        if (vertical) {
            r.Top = lo;
            r.Bottom = hi;
        } else {
            r.Left = lo;
            r.Right = hi;
        }
    };
    TRect fitted = dataView->DrawRect();
    const auto xAxis = [this](int i) { return GetXAxis(i); };
    const auto yAxis = [this](int i) { return GetYAxis(i); };
    // With XYAxesReverse the X axes run up the view and give its vertical extent, and the Y axes
    // give the horizontal one.
    if (!reversed) {
        fit(YAxisCount(), yAxis, true, fitted);
        fit(XAxisCount(), xAxis, false, fitted);
    } else {
        fit(XAxisCount(), xAxis, true, fitted);
        fit(YAxisCount(), yAxis, false, fitted);
    }
    dataView->SetDrawRect(fitted);
}

void TgPlotComponent::gPaint(TCanvas& canvas) {
    // True exactly while the paint runs, however it ends.
    struct Active {
        bool& flag;
        explicit Active(bool& f) : flag(f) { flag = true; }
        ~Active() { flag = false; }
    } active(FPaintingActive);
    // A plot with no toolbar, no legend or no data view paints nothing, not even its background;
    // Active still clears FPaintingActive.
    if (ToolBarCount() == 0 || LegendCount() == 0 || DataViewCount() == 0)
        return;
    TgPlotDataView* dataView = GetDataView(0);
    // A transparent data view lets the plot's own background show through, so that is the colour
    // its layer objects draw against.
    const TColor layerBackGround =
        dataView->BackgroundTransparent() ? BackGroundColor() : dataView->BackgroundColor();

    // Both lists belong to one paint: rectangles kept by the previous paint must not refuse this
    // one's checks.
    FAxesCollisionList.clear();
    FLayerList.clear();
    TgPlotLegend* legend = GetLegend(0);
    // The legend shows all channels for cursors only when some visible cursor names the "<All>"
    // channel and has ChannelShowAllInLegend set.
    legend->SetCursorAllChannels(false);
    for (int i = 0; i < DataCursorCount(); ++i) {
        TgPlotDataCursor* cursor = GetDataCursor(i);
        cursor->UpdateValues();
        if (cursor->Visible() && SameText(cursor->ChannelName(), "<All>") && cursor->ChannelShowAllInLegend())
            legend->SetCursorAllChannels(true);
    }

    const auto ticks = [&] {
        for (int i = 0; i < XAxisCount(); ++i)
            GetXAxis(i)->CalcTicks(canvas);
        for (int i = 0; i < YAxisCount(); ++i)
            GetYAxis(i)->CalcTicks(canvas);
    };
    // The ticks decide the labels' room and the layout the scale lengths: each settles the other.
    ticks();
    CalcLayout(canvas);
    CalcLayout(canvas);
    ticks();

    // DrawSetup runs after the final layout, so channels and axes prepare against their settled
    // rectangles.
    for (int i = 0; i < ChannelCount(); ++i)
        GetChannel(i)->DrawSetup();
    for (int i = 0; i < XAxisCount(); ++i)
        GetXAxis(i)->DrawSetup();
    for (int i = 0; i < YAxisCount(); ++i)
        GetYAxis(i)->DrawSetup();

    // Annotations and cursors are bound to the first data view only.
    for (int i = 0; i < AnnotationCount(); ++i) {
        GetAnnotation(i)->SetDataView(dataView);
        GetAnnotation(i)->SetXYAxesReversed(XYAxesReverse());
    }
    for (int i = 0; i < DataCursorCount(); ++i)
        GetDataCursor(i)->SetDataViewLink(dataView);

    // The data view's layer: by Layer, and within a layer band limits, the grid, other limits,
    // centred axes, channels and annotations.
    const auto add = [&](TgPlotObject* o, char kind) { FLayerList.push_back({o->GetLayerText() + kind, o}); };
    for (int i = 0; i < LimitCount(); ++i)
        if (GetLimit(i)->IsBelowGrid())
            add(GetLimit(i), 'A');
    add(dataView, 'B');
    for (int i = 0; i < LimitCount(); ++i)
        if (!GetLimit(i)->IsBelowGrid())
            add(GetLimit(i), 'C');
    for (int i = 0; i < YAxisCount(); ++i)
        if (GetYAxis(i)->CartesianStyle() != TgPlotCartesianStyle::ipcsNone)
            add(GetYAxis(i), 'D');
    for (int i = 0; i < XAxisCount(); ++i)
        if (GetXAxis(i)->CartesianStyle() != TgPlotCartesianStyle::ipcsNone)
            add(GetXAxis(i), 'E');
    for (int i = 0; i < ChannelCount(); ++i)
        if (GetChannel(i)->CanDraw())
            add(GetChannel(i), 'F');
    for (int i = 0; i < AnnotationCount(); ++i)
        add(GetAnnotation(i), 'G');
    // stable_sort keeps entries with equal keys, such as two channels of one layer, in the order
    // they were added.
    std::stable_sort(FLayerList.begin(), FLayerList.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const TRect dv = dataView->DrawRect();
    // The clip reaches one past Right and Bottom, so the data view's last column and row are drawn
    // too.
    const TRect layerClip{dv.Left, dv.Top, dv.Right + 1, dv.Bottom + 1};
    // What lies below the first channel or annotation does not follow the data: it is the base layer.
    size_t baseCount = 0;
    // The base layer is the leading run before the first F or G entry. A limit sorted after a
    // channel falls into the per-paint part even though it isn't a channel.
    while (baseCount < FLayerList.size() && FLayerList[baseCount].first.back() < 'F')
        ++baseCount;
    // Each object gets its own clip, removed once it has drawn, even if its Draw throws.
    const auto drawLayer = [&](TCanvas& target, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            PlotPaintClip clip(target, layerClip);
            FLayerList[i].second->Draw(target, layerBackGround);
        }
    };

    // The base layer is drawn apart and copied in, so that a kept one and a new one give the same
    // pixels and leave the canvas in the same state.
    canvas.EndPaint();
    std::vector<double> key = BaseLayerKey(canvas, baseCount);
    // Only a screen paint onto a canvas with a target image keeps its layer between paints.
    const bool keep = FPaintingToScreen && canvas.Target();
    std::unique_ptr<TBitmap> fresh;
    // The layer is redrawn when it won't be kept, when it is marked stale, when none exists yet or
    // when the key differs from the one it was drawn with.
    if (!keep || FBaseLayerStale || !FBaseLayer || key != FBaseLayerKey) {
        fresh = std::make_unique<TBitmap>();
        if (canvas.Target())
            fresh->Image() = canvas.Target()->copy(); // starts as the canvas does
        else
            fresh->SetSize(Width(), Height());
        // b here is the bitmap's canvas. It starts with the target canvas's brush, pen, font and
        // pen position, so drawing into it behaves as drawing onto the canvas would.
        TCanvas& b = *fresh->Canvas();
        b.Brush()->Assign(canvas.Brush());
        b.Pen()->Assign(canvas.Pen());
        b.Font()->Assign(canvas.Font());
        b.SetPenPos(canvas.PenPos());
        if (FBackGroundGradientEnabled) {
            const TRect all = Rect(0, 0, Width(), Height());
            PlotPaintClip clip(b, all);
            gGradientFill(b, all, FBackGroundGradientDirection, FBackGroundGradientStartColor,
                          FBackGroundGradientStopColor);
        } else {
            PaintBackGround(b, BackGroundColor());
        }
        dataView->FillBackground(b);
        drawLayer(b, 0, baseCount);
        b.EndPaint();
        if (keep) { // a paint elsewhere (export, printing, layout) leaves the screen's layer alone
            FBaseLayer = std::move(fresh);
            FBaseLayerKey = std::move(key);
            FBaseLayerStale = false;
        }
    }
    // After a kept rebuild fresh is empty, having moved into FBaseLayer, so both branches reach
    // the bitmap just drawn.
    TBitmap& layer = fresh ? *fresh : *FBaseLayer;
    TCanvas& base = *layer.Canvas();
    const TRect all = Rect(0, 0, layer.Width(), layer.Height());
    // The whole layer is copied over the canvas. The canvas then takes the bitmap's final brush,
    // pen, font and pen position, the state a direct draw would have left.
    canvas.CopyRect(all, base, all);
    canvas.Brush()->Assign(base.Brush());
    canvas.Pen()->Assign(base.Pen());
    canvas.Font()->Assign(base.Font());
    canvas.SetPenPos(base.PenPos());
    // Entries from baseCount on are drawn straight onto the canvas on every paint: channels,
    // annotations and anything sorted after them.
    drawLayer(canvas, baseCount, FLayerList.size());
    dataView->DrawZoomBox(canvas);

    // The objects around the data view.
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(BackGroundColor());
    DrawBorder(canvas);
    // Only axes without a cartesian style draw here; centred ones were drawn in the data view's
    // layer.
    for (int i = 0; i < XAxisCount(); ++i)
        if (GetXAxis(i)->CartesianStyle() == TgPlotCartesianStyle::ipcsNone)
            GetXAxis(i)->Draw(canvas, BackGroundColor());
    for (int i = 0; i < YAxisCount(); ++i)
        if (GetYAxis(i)->CartesianStyle() == TgPlotCartesianStyle::ipcsNone)
            GetYAxis(i)->Draw(canvas, BackGroundColor());
    for (int i = 0; i < LabelCount(); ++i)
        GetLabel(i)->Draw(canvas, BackGroundColor());
    for (int i = 0; i < ToolBarCount(); ++i)
        GetToolBar(i)->Draw(canvas, BackGroundColor());
    // Cursors draw against the data view's background colour, while the other objects use the
    // plot's.
    for (int i = 0; i < DataCursorCount(); ++i)
        GetDataCursor(i)->Draw(canvas, layerBackGround);
    for (int i = 0; i < LegendCount(); ++i)
        GetLegend(i)->Draw(canvas, BackGroundColor());
    for (int i = 0; i < TableCount(); ++i)
        GetTable(i)->Draw(canvas, BackGroundColor());

    // The hint above everything.
    if (FHintData.Visible) {
        canvas.SetFont(FHintsFont.get());
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(clInfoBk);
        canvas.Font()->SetColor(clInfoText);
        canvas.Pen()->SetStyle(TPenStyle::psClear);
        const TRect box{FHintData.Left, FHintData.Top, FHintData.Left + FHintData.Width,
                        FHintData.Top + FHintData.Height};
        canvas.FillRect(box);
        TRect used;
        gDrawRotatedText(canvas, FHintData.Text, box, TgRotationAngle::ira000,
                         TgAlignmentHorizontal::iahCenter, true, clInfoText, used);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
    }
    FHintShowing = FHintData.Visible;

    FPaintingActive = false;
    // OnAfterPaint is skipped while the component is being destroyed.
    if (OnAfterPaint && !IsDestroying())
        OnAfterPaint(this);
}

void TgPlotComponent::Paint(TCanvas& canvas) {
    // gPaint reads FPaintingToScreen to decide whether to keep its base layer, and the flag is
    // true only for this screen paint.
    FPaintingToScreen = true;
    TgCustomComponent::Paint(canvas);
    FPaintingToScreen = false;
}

// Everything the base layer was drawn with that a channel's data may move: the canvas it starts from,
// the data view's place, the axes' places, scales and ticks, and which objects it holds.
std::vector<double> TgPlotComponent::BaseLayerKey(const TCanvas& canvas, size_t baseCount) {
    // A change to the base layer's look that none of these values reflects is picked up only
    // through FBaseLayerStale.
    std::vector<double> key;
    const auto rect = [&](const TRect& r) {
        key.insert(key.end(), {double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)});
    };
    const QImage* target = canvas.Target();
    // Size, transparency, target format and dimensions (-1 each without a target) and baseCount
    // come first. Then come each base object's address, so a different set or order of base
    // objects changes the key.
    key.insert(key.end(), {double(Width()), double(Height()), double(Transparent()),
                           target ? double(target->format()) : -1.0, target ? double(target->width()) : -1.0,
                           target ? double(target->height()) : -1.0, double(baseCount)});
    for (size_t i = 0; i < baseCount; ++i)
        key.push_back(double(reinterpret_cast<std::uintptr_t>(FLayerList[i].second)));
    rect(GetDataView(0)->DrawRect());
    const auto axis = [&](const TgPlotAxis* a) {
        rect(a->DrawRect());
        // Each axis adds its rectangle, Min, Span and tick count, then every tick's position,
        // pixel, visibility and type.
        key.insert(key.end(), {a->Min(), a->Span(), double(a->TickListCount())});
        for (int i = 0; i < a->TickListCount(); ++i) {
            const TgPlotTick& t = a->Tick(i);
            key.insert(key.end(), {t.Position, double(t.PositionPixels), double(t.Show),
                                   double(static_cast<int>(t.TickType))});
        }
    };
    for (int i = 0; i < XAxisCount(); ++i)
        axis(GetXAxis(i));
    for (int i = 0; i < YAxisCount(); ++i)
        axis(GetYAxis(i));
    return key;
}

void TgPlotComponent::ReCalcLayout() {
    // A zero-sized component is not laid out.
    if (Width() <= 0 || Height() <= 0)
        return;
    // The full paint runs on a throwaway bitmap of the component's size. Its drawing is discarded;
    // the rectangles, ticks and scale rects it sets on the objects remain.
    TBitmap scratch(Width(), Height());
    gPaint(*scratch.Canvas());
}

bool TgPlotComponent::CheckAxesCollision(const TRect& rect) {
    // The first rectangle of a paint is always accepted. Later ones are refused when they overlap
    // a kept rectangle, or, when non-empty, when they reach outside the first data view.
    if (!FAxesCollisionList.empty()) {
        for (const TRect& o : FAxesCollisionList)
            if (rect.Left < o.Right && o.Left < rect.Right && rect.Top < o.Bottom && o.Top < rect.Bottom)
                return false;
        if (DataViewCount() != 0 && rect.Right > rect.Left && rect.Bottom > rect.Top) {
            const TRect dv = GetDataView(0)->DrawRect();
            const TRect united{std::min(dv.Left, rect.Left), std::min(dv.Top, rect.Top),
                               std::max(dv.Right, rect.Right), std::max(dv.Bottom, rect.Bottom)};
            // The union equals the data view only when rect lies wholly inside it.
            if (!(united == dv))
                return false;
        }
    }
    // Only accepted rectangles are kept, so a refused one never blocks later checks.
    FAxesCollisionList.push_back(rect);
    return true;
}

// Adds a rectangle for later checks without testing it.
void TgPlotComponent::AddAxesCollisionRect(const TRect& rect) {
    FAxesCollisionList.push_back(rect);
}

} // namespace kv
