/*
 * Implements the curve graph control. It offers itself to the response engine through a CurveGraph
 * adapter and to its page store through a host adapter, lays out the off-screen pages (plot,
 * labels, titles, right margin, coordinate read-out) and draws them. Each drawing call first asks
 * the store whether it must wait. Drawing the plots restores or rebuilds a base layer (background,
 * grid, ticks, axes and every curve but the last), then draws the last curve. ComposePlot adds the
 * overlays before a page goes to the screen, and Paint copies the pages out and schedules packing.
 */
#include "controls/LMyFFTDraw.h"

#include "controls/FFTCurveItem.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// The graph as the response engine sees it.

class LMyFFTDrawBase::TGraphAdapter final : public CurveGraph {
public:
    // Each override passes its arguments straight to the graph; only the style is cast to
    // TMyPlotStyle.
    explicit TGraphAdapter(LMyFFTDrawBase& graph) : FOwner(graph) {}
    void FFTDraw(const double* values, int count, int curve, CurveColour colour, int style) override {
        FOwner.FFTDraw(values, count, curve, colour, static_cast<TMyPlotStyle>(style));
    }
    bool RemovePlot(int curve) override { return FOwner.RemovePlot(curve); }
    void DrawBlock(float y, double x, CurveColour colour, int block, bool hidden, int shape) override {
        FOwner.DrawBlock(y, x, colour, block, hidden, shape);
    }
    void SetBlockParameter(int block, double frequency, double gain, double q, int type) override {
        FOwner.SetBlockParameter(block, frequency, gain, q, type);
    }
    void DrawParam(int displayType, double gain, double x, float frequency, double q,
                   CurveColour colour) override {
        FOwner.DrawParam(displayType, gain, x, frequency, q, colour);
    }
    void DrawCurveFill(int displayType, const double* values, int count) override {
        FOwner.DrawCurveFill(displayType, values, count);
    }
    void SetCurveDisplay(bool show) override { FOwner.SetCurveDisplay(show); }

private:
    LMyFFTDrawBase& FOwner;
};

// ---------------------------------------------------------------------------------------------------
// The graph as its page store sees it.

class LMyFFTDrawBase::TPageHost final : public TFFTPageStore::THost {
public:
    // Maps the store's requests onto the graph: a repaint becomes Invalidate, a layout
    // ResizePaintPage, and composition ComposePlot.
    explicit TPageHost(LMyFFTDrawBase& graph) : FOwner(graph) {}
    bool Loading() const override { return FOwner.IsLoading(); }
    bool Seen() const override { return FOwner.Seen(); }
    QWidget* Widget() const override { return FOwner.Widget(); }
    int Width() const override { return FOwner.Width(); }
    int Height() const override { return FOwner.Height(); }
    void Repaint() override { FOwner.Invalidate(); }
    void LayOut() override { FOwner.ResizePaintPage(); }
    void Redraw() override { FOwner.Redraw(); }
    void Compose() override { FOwner.ComposePlot(); }
    void DrawHeld(unsigned held, const std::vector<TPageRole>& pages) override {
        FOwner.DrawHeld(held, pages);
    }

private:
    LMyFFTDrawBase& FOwner;
};

// ---------------------------------------------------------------------------------------------------
// Construction

LMyFFTDrawBase::LMyFFTDrawBase(TComponent* owner)
    : TPaintBox(owner), FPageHost(std::make_unique<TPageHost>(*this)), FStore(*FPageHost),
      FGraph(std::make_unique<TGraphAdapter>(*this)) {
    // FStore is bound to *FPageHost in the initializer list, which relies on FPageHost being
    // declared before FStore.
    SetProperties();
    Initialize();
}

LMyFFTDrawBase::~LMyFFTDrawBase() {
    // The fonts' change handlers capture this; they are cleared so a change during teardown
    // reaches no handler.
    for (auto& f : FFonts)
        if (f)
            f->OnChange = nullptr;
}

void LMyFFTDrawBase::SetProperties() {
    SetBounds(Left(), Top(), 500, 250);
    SetColor(clBlack);
    CalculateLogMaxMin();
}

void LMyFFTDrawBase::Initialize() {
    FStore.Create();
    // Default colours, indexed by TFontRole.
    const TColor colours[FONT_COUNT] = {clLime, clLime, clYellow, clLime};
    for (int i = 0; i < FONT_COUNT; ++i) {
        FFonts[static_cast<std::size_t>(i)] = std::make_unique<TFont>();
        FFonts[static_cast<std::size_t>(i)]->SetColor(colours[i]);
        auto role = static_cast<TFontRole>(i);
        // A layout writes the fonts' attributes straight into them; they take effect as a setter's.
        FFonts[static_cast<std::size_t>(i)]->OnChange = [this, role](TObject*) {
            // Changes made while FSettingFont is set are not passed on to GraphFontChanged.
            if (!FSettingFont)
                GraphFontChanged(role);
        };
    }
}

CurveGraph& LMyFFTDrawBase::Graph() {
    return *FGraph;
}

// Showing, and not wholly under opaque controls in front of it (a page lying under the current one):
// the toolkit paints such a graph once it comes out from under them.
bool LMyFFTDrawBase::Seen() const {
    return Showing() && !Widget()->visibleRegion().isEmpty();
}

void LMyFFTDrawBase::ReleaseDrawing() {
    FStore.Release();
}

void LMyFFTDrawBase::DrawHeld(unsigned held, const std::vector<TPageRole>& pages) {
    // Each of these draws from the state as it is now, so once at the end leaves what the last of
    // the held calls would have left. On a graph still unseen they are noted again.
    if (held & hdPlots)
        DrawAllPlots();
    // Plots come before the pages listed below, since sending a page out composes the plot page
    // from them.
    if (held & hdXLabels)
        DrawXAxisLabels();
    if (held & hdYLabels)
        DrawYAxisLabels();
    if (held & hdTitles)
        DrawTitles();
    // Pages go out in the order they were asked for, the one asked last going last.
    for (TPageRole role : pages)
        UpdatePaintPage(role);
    // A paint during the hold showed the pages as they were.
    if (held & hdCompose) {
        ComposePlot();
        Invalidate();
    }
}

void LMyFFTDrawBase::DrawNow() {
    FStore.DrawNow();
}

void LMyFFTDrawBase::Loaded() {
    TPaintBox::Loaded();
    // A layout read during loading only noted that drawing was wanted; one full redraw now covers
    // every request made during it.
    if (FStore.TakeLoadHeld())
        Redraw();
}

void LMyFFTDrawBase::Change() {
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------------
// Mapping and scaling

// Mapped back, a page without width or height counts as one pixel.
TScaleMap LMyFFTDrawBase::XMap(int width) const {
    return FAxes.XMap(width);
}

TScaleMap LMyFFTDrawBase::YMap(int height) const {
    return FAxes.YMap(height);
}

double LMyFFTDrawBase::ScreenX(double x) const {
    // Asking for the plot width first lays out pages still waiting for it, so the pixel matches
    // the page as it is sized now.
    return XMap(GetPlotWidth()).ToPixel(x);
}

double LMyFFTDrawBase::ScreenY(double y) const {
    return YMap(GetPlotHeight()).ToPixel(y);
}

double LMyFFTDrawBase::PlotX(int px) const {
    return XMap(std::max(1, GetPlotWidth())).ToValue(px);
}

double LMyFFTDrawBase::PlotY(int py) const {
    return YMap(std::max(1, GetPlotHeight())).ToValue(py);
}

double LMyFFTDrawBase::FrequencyIndex(double hz) const {
    return FAxes.FrequencyIndex(hz);
}

void LMyFFTDrawBase::FindXMaxMin() {
    if (!FXAutoScale)
        return;
    // Every point of every curve sets the bounds, or -1..1 when there are none; the bounds are
    // then kept apart and the log bounds worked out again.
    FFTCurveRange(FPlots.Head(), &TPlotListMember::X, FAxes.XMax, FAxes.XMin);
    CompareMaxMin();
    CalculateLogMaxMin();
}

void LMyFFTDrawBase::FindYMaxMin() {
    if (!FYAutoScale)
        return;
    FFTCurveRange(FPlots.Head(), &TPlotListMember::Y, FAxes.YMax, FAxes.YMin);
    CompareMaxMin();
    CalculateLogMaxMin();
}

void LMyFFTDrawBase::CompareMaxMin() {
    FAxes.KeepBoundsApart();
}

void LMyFFTDrawBase::CalculateLogMaxMin() {
    FAxes.CalculateLogBounds();
}

void LMyFFTDrawBase::SetXYMinMax(double xMin, double xMax, double yMin, double yMax) {
    FAxes.XMin = xMin;
    FAxes.XMax = xMax;
    FAxes.YMin = yMin;
    FAxes.YMax = yMax;
    CalculateLogMaxMin();
    CompareMaxMin();
    // With auto redraw off, the new bounds show only at the next drawing.
    if (FAutoRedraw)
        DrawPlotsAndLabels();
}

// ---------------------------------------------------------------------------------------------------
// Pages and layout

const TPaintPage& LMyFFTDrawBase::Page(TPageRole role) const {
    // Reading the pixels is a look at the graph: they must show what it holds now. The graph itself
    // is never a constant object; only this accessor is.
    const_cast<LMyFFTDrawBase*>(this)->DrawNow();
    // DrawNow returns early while a hold lasts, so the pages are sized here as well.
    SizePendingPages();
    return FStore[role];
}

bool LMyFFTDrawBase::PageEmpty(TPageRole role) const {
    return FStore.Empty(role);
}

void LMyFFTDrawBase::PageText(TPageRole role, int x, int y, const std::string& text) {
    TCanvas* c = PageCanvas(role);
    // The trace records each text with the font colour and size of the moment, even when the page
    // holds no pixels.
    if (FTextTrace)
        FTextTrace->push_back({role, x, y, text, c->Font()->Color(), c->Font()->Size()});
    // A page without pixels gets no text, but a write to the plot page still marks it touched.
    if (!PageEmpty(role))
        c->TextOut(x, y, text);
    if (role == prPlot)
        PlotTouched();
}

TFFTLabelFormat LMyFFTDrawBase::XText() const {
    return {FXLabelFormat, FXLabelPrecision, FXLabelDigits};
}
TFFTLabelFormat LMyFFTDrawBase::YText() const {
    return {FYLabelFormat, FYLabelPrecision, FYLabelDigits};
}

void LMyFFTDrawBase::ResizePaintPage() {
    // A layout sets fonts, labels and titles one by one, each of which would size the pages again:
    // they are sized when something first draws, paints or measures the graph, so a graph on a page
    // nobody has looked at yet holds no pixels.
    if (FStore.PostponeLayOut())
        return;
    const int width = Width(), height = Height();
    // The plot size before layout is kept to tell, at the end, whether the plot page changed size.
    const int plotWidth = GetPlotWidth(), plotHeight = GetPlotHeight();
    // Dropping labels and titles can only happen once each, so the retries end.
    for (;;) {
        // Each pass starts from the whole control. left starts at -30 and grows by each left-hand
        // page's width: a y label 40 wide plus 4, and a title of 2 × 12, give left 38.
        int left = -30, yTitleWidth = 0, plotBottom = height, xLabelBottom = height, top = 0;
        int yTextWidth = 0, yTextHeight = 0;
        if (FShowXLabel) {
            FStore[prXLabel].SetFont(AxisLabelFont());
            int h = PageCanvas(prXLabel)->TextHeight(XText()(FAxes.XMin));
            // The x label band is 1.2 text heights: a label height of 15 moves plotBottom up by
            // 18.
            plotBottom = PixelOf(plotBottom - 1.2 * h);
        }
        if (FShowXTitle) {
            FStore[prXTitle].SetFont(AxisTitleFont());
            int t = PageCanvas(prXTitle)->TextHeight(FXTitle);
            // The x title takes two text heights off both the plot page's bottom and the x label
            // page's bottom.
            plotBottom -= 2 * t;
            xLabelBottom -= 2 * t;
        }
        if (FShowYLabel) {
            FStore[prYLabel].SetFont(AxisLabelFont());
            const TCanvas* c = PageCanvas(prYLabel);
            // The y label width is measured for the widest number, using the x label format with
            // the larger precision and digit count of the two axes.
            int precision = std::max(FXLabelPrecision, FYLabelPrecision);
            int digits = std::max(FXLabelDigits, FYLabelDigits);
            left += FFTWidestNumber(*c, "", ToFloatFormat(FXLabelFormat), precision, digits) + 4;
        }
        if (FShowYTitle) {
            FStore[prYTitleText].SetFont(AxisTitleFont());
            FStore[prYTitle].SetFont(AxisTitleFont());
            const TCanvas* c = PageCanvas(prYTitle);
            int t = c->TextHeight(FYTitle);
            left += 2 * t;
            yTitleWidth += 2 * t;
            yTextWidth = c->TextWidth(FYTitle);
            yTextHeight = t;
        }
        if (FShowPlotTitle) {
            FStore[prPlotTitle].SetFont(PlotTitleFont());
            top += 2 * PageCanvas(prPlotTitle)->TextHeight(FPlotTitle);
        } else {
            // Without a plot title, a 10-pixel margin remains at the top.
            top += 10;
        }
        if (FShowCoordinates) {
            FStore[prCoordinate].SetFont(MouseCoordFont());
            const TCanvas* c = PageCanvas(prCoordinate);
            // The read-out sits 5 pixels in from the right, just below the top band; it is as wide
            // as the widest "x = " number and two text rows plus 10 high.
            int s =
                FFTWidestNumber(*c, "x = ", ToFloatFormat(FYLabelFormat), FYLabelPrecision, FYLabelDigits);
            int h = 2 * c->TextHeight("x = ") + 10;
            FStore[prCoordinate].SetPageRect(width - s - 5, top + 4, width - 5, top + h + 2);
        }
        // Pages are placed only when the plot page has positive height and the left pages leave
        // room; otherwise they keep their previous rectangles.
        if (top < plotBottom && left < width) {
            FStore[prPlot].SetPageRect(left, top, width - 10, plotBottom);
            FStore[prXLabel].SetPageRect(left, plotBottom, width - 10, xLabelBottom);
            FStore[prXTitle].SetPageRect(left, xLabelBottom, width - 10, height);
            FStore[prYLabel].SetPageRect(yTitleWidth, top, left, height);
            FStore[prYTitle].SetPageRect(0, top, yTitleWidth, height);
            FStore[prYTitleText].SetPageRect(0, 0, yTextWidth, yTextHeight);
            FStore[prPlotTitle].SetPageRect(0, 0, width - 10, top);
            FStore[prRightMargin].SetPageRect(width - 10, 0, width, height);
        }
        // A top band reaching below the plot's bottom drops the plot title and both x pages
        // together, then lays out again. E.g. height 40 with a 30-pixel title band and an 18-pixel
        // label band gives top 30 against plotBottom 22. Equal values neither place pages nor
        // retry.
        if (top > plotBottom && (FShowPlotTitle || FShowXLabel || FShowXTitle)) {
            FShowPlotTitle = FShowXLabel = FShowXTitle = false;
            continue;
        }
        // Likewise, the y label and y title are dropped together when left passes the control's
        // width.
        if (left > width && (FShowYLabel || FShowYTitle)) {
            FShowYLabel = FShowYTitle = false;
            continue;
        }
        break;
    }
    // The band handles get pixel positions on the new plot size.
    for (int i = 0; i < BLOCK_COUNT; ++i)
        SetBlockPosition(ScreenX(FHandles[i].X), ScreenY(FHandles[i].Y), i);
    // Resized pages keep only the pixels that still fit: labels are drawn again, and the plot page
    // is built again before its next update.
    for (auto& key : FLabelKeys)
        key.clear();
    // Only a change in the plot page's own size marks it touched; a new rectangle of the same size
    // does not.
    if (GetPlotWidth() != plotWidth || GetPlotHeight() != plotHeight)
        PlotTouched();
}

void LMyFFTDrawBase::UpdatePaintPage(TPageRole role) {
    // A held or unseen graph only notes the page. Otherwise the plot page is composed before any
    // page is marked for the screen, so the paint asked for copies a finished plot page.
    if (FStore.HoldPage(role))
        return;
    ComposePlot();
    FStore.ToScreen(role);
    // Packing is only scheduled here; an unseen graph packs when the queued call runs.
    FStore.PackWhenUnseen();
}

void LMyFFTDrawBase::ComposePlot() {
    // Nothing is done while the plot page is already composed.
    if (FPlotState == psComposed)
        return;
    // A held or unseen graph leaves the composition noted for later and its page as it is.
    if (!FStore.DrawsStraight())
        return;
    // Overlays of an older state, or drawing done straight onto the page, are taken away first.
    if (FPlotState == psDirty)
        DrawAllPlots();
    PaintOverlays();
    FPlotState = psComposed;
    // The toolkit keeps a painter's working buffers with the image it painted, sized to the
    // longest stroke so far; a fresh copy of the pixels lets them go.
    QImage& image = FStore[prPlot].Bitmap()->Image();
    image = image.copy();
}

void LMyFFTDrawBase::PaintOverlays() {
    // FComposing is set only while the overlays are painted during composition.
    FComposing = true;
    BlockPaint();
    LinePaint();
    TextPaint();
    CuveDisplayPaint();
    FComposing = false;
}

int LMyFFTDrawBase::GetPlotWidth() const {
    // Asking for the plot size lays out pages that waited for a layout read to end.
    SizePendingPages();
    return FStore[prPlot].Bitmap()->Width();
}
int LMyFFTDrawBase::GetPlotHeight() const {
    SizePendingPages();
    return FStore[prPlot].Bitmap()->Height();
}

void LMyFFTDrawBase::SizePendingPages() const {
    FStore.SizePending();
}

// A graph nobody has looked at skips drawing straight onto its pages.
bool LMyFFTDrawBase::NothingToDrawOn() const {
    return FStore.NothingToDrawOn();
}

void LMyFFTDrawBase::SetLineSize(int n) {
    if (n != FLineSize)
        FLineSize = n;
}

bool LMyFFTDrawBase::SetPlotWidth(int w) {
    // Only the bitmap's width changes; the page rectangle is left as it was, and the plot page is
    // marked touched. The result is always true.
    FStore[prPlot].Bitmap()->SetWidth(w);
    PlotTouched();
    return true;
}

void LMyFFTDrawBase::ClearPlot() {
    // Only shown label and title pages are filled; the right margin and the plot page are filled
    // every time.
    TColor c = Color();
    if (FShowXLabel)
        FStore[prXLabel].Fill(c);
    if (FShowXTitle)
        FStore[prXTitle].Fill(c);
    if (FShowYLabel)
        FStore[prYLabel].Fill(c);
    if (FShowYTitle) {
        FStore[prYTitle].Fill(c);
        FStore[prYTitleText].Fill(c);
    }
    if (FShowPlotTitle)
        FStore[prPlotTitle].Fill(c);
    FStore[prRightMargin].Fill(c);
    FStore[prPlot].Fill(c);
    PlotTouched();
}

// ---------------------------------------------------------------------------------------------------
// Base layer

void LMyFFTDrawBase::DrawGrid() {
    // The grid, ticks and axis lines each skip a plot page that holds no pixels.
    if (PageEmpty(prPlot))
        return;
    const int w = GetPlotWidth(), h = GetPlotHeight();
    DrawFFTGrid(*PageCanvas(prPlot), XMap(w), YMap(h), w, h, FAxes);
}

void LMyFFTDrawBase::DrawTicks() {
    if (PageEmpty(prPlot))
        return;
    const int w = GetPlotWidth(), h = GetPlotHeight();
    DrawFFTTicks(*PageCanvas(prPlot), XMap(w), YMap(h), h, FAxes);
}

void LMyFFTDrawBase::DrawAxis() {
    // The axis lines are also skipped while the control is not visible.
    if (!Visible() || PageEmpty(prPlot))
        return;
    const int w = GetPlotWidth(), h = GetPlotHeight();
    DrawFFTAxisLines(*PageCanvas(prPlot), XMap(w), YMap(h), w, h, FStore[prPlot].BitmapRect(), FAxes);
}

const TPlotListMember* LMyFFTDrawBase::LastCurve() const {
    // Walks to the end of the plot list; null when the list is empty.
    const TPlotListMember* last = FPlots.Head();
    while (last && last->Next)
        last = last->Next;
    return last;
}

LMyFFTDrawBase::TBaseInputs LMyFFTDrawBase::BaseInputs() const {
    // The stored base layer is reused only while all of these match the values it was drawn with.
    TBaseInputs in;
    in.Width = GetPlotWidth();
    in.Height = GetPlotHeight();
    in.Visible = Visible();
    in.Colour = Color();
    in.Axes = FAxes;
    in.PointSize = FPointSize;
    in.CurvesVersion = FCurvesVersion;
    return in;
}

void LMyFFTDrawBase::DrawBase() {
    // DrawAllPlots draws the last curve over this layer each time, so only that curve is redrawn
    // when the rest are unchanged.
    FStore[prPlot].Fill(Color());
    TCanvas* c = PageCanvas(prPlot);
    // Curves leave a two-pixel pen behind; the grid is always drawn one pixel wide.
    c->Pen()->SetWidth(1);
    DrawGrid();
    DrawTicks();
    DrawAxis();
    const TPlotListMember* last = LastCurve();
    // Stops before the last curve; with a single curve the base holds no curve at all.
    for (const TPlotListMember* m = FPlots.Head(); m && m != last; m = m->Next)
        DrawOnePlot(*m);
}

void LMyFFTDrawBase::SetLayerCache(bool on) {
    // Switching the cache either way drops the stored layer and the label keys, so the next
    // drawing starts from scratch.
    FLayerCache = on;
    FBase.Clear();
    FBaseInputs = {};
    for (auto& key : FLabelKeys)
        key.clear();
}

void LMyFFTDrawBase::DrawAllPlots() {
    // While loading, held or unseen, the drawing is only noted.
    if (FStore.DrawingHeld(hdPlots))
        return;
    if (!Visible() || PageEmpty(prPlot))
        return;
    ++FPlotDraws;
    TCanvas* c = PageCanvas(prPlot);
    const TBaseInputs inputs = BaseInputs();
    // E.g. a resize changes Width, so the base is drawn again and, with the cache on, stored with
    // the new inputs.
    if (FLayerCache && !FBase.Empty() && inputs == FBaseInputs) {
        FBase.Restore(FStore[prPlot].Bitmap()->Image());
    } else {
        DrawBase();
        // The canvas state the base drawing leaves is saved with it, so a restored layer leaves
        // the canvas in the same state.
        FBaseState = {c->Pen()->Color(), c->Brush()->Color(), c->Pen()->Width(),
                      c->Pen()->Style(), c->Brush()->Style(), c->PenPos()};
        if (FLayerCache) {
            FBase.Store(FStore[prPlot].Bitmap()->Image());
            FBaseInputs = inputs;
        }
    }
    // The canvas as the base layer leaves it, whichever way the layer came: the pen and brush set
    // anew (which also ends a background mode set for text).
    c->Pen()->SetStyle(FBaseState.PenStyle == TPenStyle::psClear ? TPenStyle::psSolid : TPenStyle::psClear);
    // Switching to another style first and then to the saved one sets the style anew even when it
    // already matches.
    c->Pen()->SetStyle(FBaseState.PenStyle);
    c->Pen()->SetColor(FBaseState.PenColour);
    c->Pen()->SetWidth(FBaseState.PenWidth);
    c->Brush()->SetStyle(FBaseState.BrushStyle == TBrushStyle::bsClear ? TBrushStyle::bsSolid
                                                                       : TBrushStyle::bsClear);
    c->Brush()->SetStyle(FBaseState.BrushStyle);
    c->Brush()->SetColor(FBaseState.BrushColour);
    if (FBaseState.BrushStyle == TBrushStyle::bsClear)
        c->Brush()->SetStyle(TBrushStyle::bsClear); // a colour makes a clear brush solid
    c->SetPenPos(FBaseState.PenPos);
    if (const TPlotListMember* last = LastCurve())
        DrawOnePlot(*last);
    // The page now holds plots without overlays; composition adds them.
    FPlotState = psClean;
}

void LMyFFTDrawBase::DrawOnePlot(const TPlotListMember& m) {
    // A curve without points, an invisible control or a page without pixels draws nothing.
    if (!Visible() || PageEmpty(prPlot) || m.Count <= 0)
        return;
    const int w = GetPlotWidth(), h = GetPlotHeight();
    DrawFFTCurve(*PageCanvas(prPlot), XMap(w), YMap(h), w, h, m, Color(), FPointSize);
}

// ---------------------------------------------------------------------------------------------------
// Labels and titles

bool LMyFFTDrawBase::LabelsUnchanged(TPageRole role, const std::string& key) {
    // With the cache on, a non-empty key equal to the stored one means the page already shows
    // these labels; an empty key never matches. With the cache off the stored key is cleared, so
    // labels are always drawn.
    if (FLayerCache && !key.empty() && FLabelKeys[role] == key)
        return true;
    FLabelKeys[role] = FLayerCache ? key : std::string();
    return false;
}

void LMyFFTDrawBase::PutLabels(TPageRole role, const std::vector<TFFTLabel>& labels) {
    const TCanvas* c = PageCanvas(role);
    if (LabelsUnchanged(role, FFTLabelKey(FStore[role], Color(), *c->Font(), labels))) {
        // Labels left in place are still entered in the text trace, so the trace lists the same
        // texts either way.
        if (FTextTrace)
            for (const auto& l : labels)
                FTextTrace->push_back({role, l.X, l.Y, l.Text, c->Font()->Color(), c->Font()->Size()});
    } else {
        // The page is cleared to the background before the labels are written.
        FStore[role].Fill(Color());
        for (const auto& l : labels)
            PageText(role, l.X, l.Y, l.Text);
    }
}

void LMyFFTDrawBase::DrawXAxisLabels() {
    if (FStore.DrawingHeld(hdXLabels))
        return;
    if (!FShowXLabel)
        return;
    FStore[prXLabel].SetFont(AxisLabelFont());
    TCanvas* c = PageCanvas(prXLabel);
    // A control narrower than 800 pixels gets 4 x labels and a wider one 10; the default width of
    // 500 gives 4.
    const int count = Width() < 800 ? 4 : 10;
    PutLabels(prXLabel, FFTXLabels(*c, XMap(GetPlotWidth()), FAxes, count, XText()));
    UpdatePaintPage(prXLabel);
}

void LMyFFTDrawBase::DrawYAxisLabels() {
    if (FStore.DrawingHeld(hdYLabels))
        return;
    if (!FShowYLabel)
        return;
    FStore[prYLabel].SetFont(AxisLabelFont());
    TCanvas* c = PageCanvas(prYLabel);
    const int pageWidth = FStore[prYLabel].Bitmap()->Width();
    PutLabels(prYLabel,
              FFTYLabels(*c, YMap(GetPlotHeight()), FAxes, pageWidth, FYLabelScale, FYLabel, YText()));
    UpdatePaintPage(prYLabel);
}

void LMyFFTDrawBase::DrawTitles() {
    if (FStore.DrawingHeld(hdTitles))
        return;
    const int plotWidth = GetPlotWidth(), plotHeight = GetPlotHeight();
    // The plot title page is cleared, and sent to the screen, even when no title is shown.
    FStore[prPlotTitle].Fill(Color());
    if (FShowPlotTitle) {
        FStore[prPlotTitle].SetFont(PlotTitleFont());
        TCanvas* c = PageCanvas(prPlotTitle);
        int th = c->TextHeight(FPlotTitle);
        // The title is centred over the plot page: plot width 400 at left 50 with a 100-pixel
        // title gives x 200. With the page two text heights tall, y comes to half a text height.
        PageText(prPlotTitle, (plotWidth - c->TextWidth(FPlotTitle)) / 2 + FStore[prPlot].ScreenRect().Left,
                 FStore[prPlotTitle].Bitmap()->Height() - (3 * th) / 2, FPlotTitle);
    }
    UpdatePaintPage(prPlotTitle);
    if (FShowXTitle) {
        FStore[prXTitle].Fill(Color());
        FStore[prXTitle].SetFont(AxisTitleFont());
        TCanvas* c = PageCanvas(prXTitle);
        int th = c->TextHeight(FXTitle);
        PageText(prXTitle, (FStore[prXTitle].Bitmap()->Width() - c->TextWidth(FXTitle)) / 2,
                 FStore[prXTitle].Bitmap()->Height() - (3 * th) / 2, FXTitle);
        UpdatePaintPage(prXTitle);
    }
    if (FShowYTitle) {
        FStore[prYTitle].Fill(Color());
        FStore[prYTitleText].Fill(Color());
        FStore[prYTitle].SetFont(AxisTitleFont());
        FStore[prYTitleText].SetFont(AxisTitleFont());
        // The title is written at the origin of its own page and again on the y title page, half a
        // text height in and centred on the plot height by its width.
        PageText(prYTitleText, 0, 0, FYTitle);
        TCanvas* c = PageCanvas(prYTitle);
        PageText(prYTitle, c->TextHeight(FYTitle) / 2, (plotHeight - c->TextWidth(FYTitle)) / 2, FYTitle);
        UpdatePaintPage(prYTitle);
    }
    FStore[prRightMargin].Fill(Color());
    UpdatePaintPage(prRightMargin);
}

void LMyFFTDrawBase::DrawPlotsAndLabelsNoUpdate() {
    DrawAllPlots();
    DrawXAxisLabels();
    DrawYAxisLabels();
}

void LMyFFTDrawBase::DrawPlotsAndLabels() {
    DrawPlotsAndLabelsNoUpdate();
    // Only the plot page is sent here; the label pages were sent by their own drawing.
    UpdatePaintPage(prPlot);
}

void LMyFFTDrawBase::Redraw() {
    DrawPlotsAndLabels();
    DrawTitles();
}

void LMyFFTDrawBase::RedrawScreen() {
    // Sends the shown pages out again without redrawing them; the right margin and plot page
    // always go.
    if (FShowXLabel)
        UpdatePaintPage(prXLabel);
    if (FShowXTitle)
        UpdatePaintPage(prXTitle);
    if (FShowYLabel)
        UpdatePaintPage(prYLabel);
    if (FShowYTitle)
        UpdatePaintPage(prYTitle);
    if (FShowPlotTitle)
        UpdatePaintPage(prPlotTitle);
    UpdatePaintPage(prRightMargin);
    UpdatePaintPage(prPlot);
}

void LMyFFTDrawBase::Paint(TCanvas& canvas) {
    // Held drawing, a new size and the plot's composition are dealt with before any pixels are
    // copied.
    FStore.DrawForPaint();
    // Laying the pages out may have dropped labels and titles that no longer fit.
    std::array<bool, PAGE_COUNT> hidden{};
    hidden[prXLabel] = !FShowXLabel;
    hidden[prYLabel] = !FShowYLabel;
    hidden[prXTitle] = !FShowXTitle;
    hidden[prYTitle] = !FShowYTitle;
    FStore.CopyOut(canvas, hidden);
    // The box is offset by the plot page's position and normalised, so a box dragged up or to the
    // left still has left ≤ right and top ≤ bottom.
    if (FBoxShown) {
        const TRect& plot = FStore[prPlot].ScreenRect();
        canvas.DrawFocusRect(
            {std::min(FBox.Left, FBox.Right) + plot.Left, std::min(FBox.Top, FBox.Bottom) + plot.Top,
             std::max(FBox.Left, FBox.Right) + plot.Left, std::max(FBox.Top, FBox.Bottom) + plot.Top});
    }
    TPaintBox::Paint(canvas);
    // After each paint, an unseen graph has packing queued and a seen one restarts its quiet
    // timer.
    FStore.PackWhenUnseen();
}

} // namespace kv
