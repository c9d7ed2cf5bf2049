/*
 * Implements a panel and a group box that paint their own frames, fills and captions, and
 * registers the properties both of them publish. PanelCommonProps registers the shared set. Its
 * defaults switch at compile time on whether the registered class derives from the group box. The
 * panel setters act only when Differs reports a change. Values that affect only appearance call
 * Invalidate, and values that change the frame thickness call Realign so children move. A
 * TPkPanelDockManager exists only while both DockSite and UseDockManager are true, and it paints
 * the client grabbers. The group box uses the panel's painting only for gsCustom and draws every
 * other style itself, and its caption font follows Font until it is set on its own.
 */
#include "panels/PkPanel.h"

#include "panels/PkControlHelpers.h"
#include "panels/PkMouseWatch.h"
#include "panels/PkPropHelpers.h"
#include "panels/led/LdPowerButton.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace kv {

// Names of the grid style values; the type argument only selects this overload.
std::vector<std::string> EnumIdents(TPkGridStyle) {
    return {"gsDots", "gsDottedLines", "gsSolidLines"};
}
std::vector<std::string> EnumIdents(TPkGroupBoxStyle) {
    return {"gsStandard", "gsCustom", "gsTopLine", "gsFlat", "gsBanner", "gsUnderline"};
}

namespace {

// Grows the rectangle by dx and dy on each side, and negative values shrink it:
// Inflate({0,0,100,50},-2,-2) gives {2,2,98,48}.
TRect Inflate(TRect r, int dx, int dy) {
    return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

// Measures on a temporary canvas, so const layout code such as ComputeChildArea can get a text
// height without a paint canvas.
int TextHeightOf(const TFont* font, const std::string& text) {
    TCanvas c;
    c.Font()->Assign(font);
    return c.TextHeight(text);
}

// Registration of what the panel and the group box both publish.
template <class C> void PanelCommonProps(TClassBuilder<C>& b) {
    // For the group box the defaults are left-justified with no outer border, which matches what
    // its constructor sets. For the panel they are centred with a raised outer border.
    b.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .Default(std::is_base_of_v<TPkCustomGroupBox, C> ? TAlignment::taLeftJustify : TAlignment::taCenter);
    b.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    PK_COLOR_PROP(b, "BorderColor", &TPkCustomPanel::BorderColor, &TPkCustomPanel::SetBorderColor, clBtnFace);
    b.Prop("BorderInner", &TPkCustomPanel::BorderInner, &TPkCustomPanel::SetBorderInner)
        .Default(TFrameStyleEx::fsNone);
    b.Prop("BorderOuter", &TPkCustomPanel::BorderOuter, &TPkCustomPanel::SetBorderOuter)
        .Default(std::is_base_of_v<TPkCustomGroupBox, C> ? TFrameStyleEx::fsNone : TFrameStyleEx::fsRaised);
    b.Prop("BorderSides", &TPkCustomPanel::BorderSides, &TPkCustomPanel::SetBorderSides).Default(AllSides);
    b.Prop("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
    CaptionProp(b);
    ColorProps(b, clBtnFace, false);
    PK_COLOR_PROP(b, "FlatColor", &TPkCustomPanel::FlatColor, &TPkCustomPanel::SetFlatColor, clBtnShadow);
    b.Prop("FlatColorAdjustment", &TPkCustomPanel::FlatColorAdjustment,
           &TPkCustomPanel::SetFlatColorAdjustment)
        .Default(30);
    FontProps(b);
    b.Ref("FrameController", &TPkCustomPanel::FrameController, &TPkCustomPanel::SetFrameController);
    b.Prop("FrameControllerNotifications", &TPkCustomPanel::FrameControllerNotifications,
           &TPkCustomPanel::SetFrameControllerNotifications)
        .Default(AllFrameNotifications);
    b.Prop("GradientColorStyle", &TPkCustomPanel::GradientColorStyle, &TPkCustomPanel::SetGradientColorStyle)
        .Default(TPkGradientColorStyle::gcsSystem);
    PK_COLOR_PROP(b, "GradientColorStart", &TPkCustomPanel::GradientColorStart,
                  &TPkCustomPanel::SetGradientColorStart, clWhite);
    PK_COLOR_PROP(b, "GradientColorStop", &TPkCustomPanel::GradientColorStop,
                  &TPkCustomPanel::SetGradientColorStop, clBtnFace);
    b.Prop("GradientDirection", &TPkCustomPanel::GradientDirection, &TPkCustomPanel::SetGradientDirection)
        .Default(TGradientDirection::gdHorizontalEnd);
    PopupProp(b);
    b.Prop("ShowDockClientCaptions", &TPkCustomPanel::ShowDockClientCaptions,
           &TPkCustomPanel::SetShowDockClientCaptions)
        .Default(true);
    TabProps(b, false);
    b.Prop("Transparent", &TControl::Transparent, &TControl::SetTransparent).Default(false);
    b.Prop("VisualStyle", &TPkCustomPanel::VisualStyle, &TPkCustomPanel::SetVisualStyle)
        .Default(TPkVisualStyle::vsWinXP);
    b.Prop("DockSite", &TPkCustomPanel::DockSite, &TPkCustomPanel::SetDockSite).Default(false);
    b.Prop("UseDockManager", &TPkCustomPanel::UseDockManager, &TPkCustomPanel::SetUseDockManager)
        .Default(false);
    b.Event("OnPaint", &TPkCustomPanel::OnPaint);
    b.Event("OnMouseEnter", &TPkCustomPanel::OnMouseEnter);
    b.Event("OnMouseLeave", &TPkCustomPanel::OnMouseLeave);
    b.Event("OnResize", &TControl::OnResize);
    // Obsolete entries of old layouts: read, never written.
    auto never = [](const TPkCustomPanel&) { return false; };
    // Stored(never) lets layouts that still hold these names be read through the setters, while
    // the names are never written again.
    b.Prop("FrameSides", &TPkCustomPanel::LegacyFrameSides, &TPkCustomPanel::SetLegacyFrameSides)
        .Stored(never);
    b.Prop("ThemeAware", &TPkCustomPanel::LegacyThemeAware, &TPkCustomPanel::SetLegacyThemeAware)
        .Stored(never);
    b.Prop("UseGradients", &TPkCustomPanel::LegacyUseGradients, &TPkCustomPanel::SetLegacyUseGradients)
        .Stored(never);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Dock manager

TPkPanelDockManager::TPkPanelDockManager(TPkCustomPanel* panel)
    : FPanel(panel), FFont(std::make_unique<TFont>()), FCloseFont(std::make_unique<TFont>()) {
    // FFont draws client captions on the grabber and FCloseFont draws the glyph in the grabber's
    // corner box.
    FFont->SetName("Verdana");
    FFont->SetSize(8);
    FCloseFont->SetName("Marlett");
    FCloseFont->SetSize(8);
}

TPkPanelDockManager::~TPkPanelDockManager() = default;

// Top- or bottom-aligned panels lay their clients side by side, so the grabber strip takes
// FGrabberSize off the left. Otherwise it takes it off the top. With FGrabberSize 12 and alTop,
// {0,0,100,40} becomes {12,0,100,40}.
void TPkPanelDockManager::AdjustDockRect(TControl*, TRect& rect) const {
    if (FPanel->Align() == TAlign::alTop || FPanel->Align() == TAlign::alBottom)
        rect.Left += FGrabberSize;
    else
        rect.Top += FGrabberSize;
}

void TPkPanelDockManager::PaintDockFrame(TCanvas& canvas, TControl* client, const TRect& rect) const {
    // The grabber sits on the same side that AdjustDockRect reserved, so the painted strip matches
    // the space taken from the client.
    const bool left = FPanel->Align() == TAlign::alTop || FPanel->Align() == TAlign::alBottom;
    if (!FPanel->ShowDockClientCaptions()) {
        // The plain dock frame: two grip lines along the grabber.
        TRect g = left ? TRect{rect.Left, rect.Top, rect.Left + FGrabberSize, rect.Bottom}
                       : TRect{rect.Left, rect.Top, rect.Right, rect.Top + FGrabberSize};
        // The grip is the grabber strip shrunk by 3 pixels on every side.
        PaintSystem3DEdge(canvas, Inflate(g, -3, -3), false, AllSides);
        return;
    }
    auto* win = dynamic_cast<TWinControl*>(client);
    // A client that is not a TWinControl, or a null client, is painted as active.
    const bool active = !win || win->Focused();
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(active ? clActiveCaption : clInactiveCaption);
    canvas.Font()->Assign(FFont.get());
    canvas.Font()->SetColor(active ? clCaptionText : clInactiveCaptionText);
    const std::string caption = client ? client->Caption() : std::string();
    if (left) {
        TRect g{rect.Left, rect.Top, rect.Left + FGrabberSize, rect.Bottom};
        canvas.FillRect(g);
        // In the left strip the text colour is reset to clCaptionText, so an inactive client shows
        // the inactive fill but the active text colour.
        canvas.Font()->SetColor(clCaptionText);
        // 900 tenths of a degree turns the text to run upward. It therefore starts near the
        // strip's bottom, and its x is pulled back by the text height to stay inside the strip.
        canvas.Font()->SetOrientation(900);
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        canvas.TextOut(g.Right - 2 - canvas.TextHeight(caption), g.Bottom - 3, caption);
        // The orientation is reset before the glyph is drawn, so that the glyph is not rotated.
        canvas.Font()->SetOrientation(0);
        // An 11 by 11 glyph box at the top-left corner of the vertical strip.
        TRect glyph{g.Left + 1, g.Top + 1, g.Left + 12, g.Top + 12};
        canvas.Font()->Assign(FCloseFont.get());
        DrawTextCentred(canvas, "r", glyph);
    } else {
        TRect g{rect.Left, rect.Top, rect.Right, rect.Top + FGrabberSize};
        canvas.FillRect(g);
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        canvas.TextOut(g.Left + 2, g.Top, caption);
        // In the horizontal strip the glyph box sits at the right end, after the caption.
        TRect glyph{g.Right - 15, g.Top + 1, g.Right - 2, g.Top + 12};
        canvas.Font()->Assign(FCloseFont.get());
        DrawTextCentred(canvas, "r", glyph);
    }
    // Leaves the brush solid for whatever the caller paints next.
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}

// ---------------------------------------------------------------------------------------------------
// Panel

KV_REGISTER_CLASS(TPkCustomPanel, TCustomPanel, b) {}

KV_REGISTER_CLASS(TPkPanel, TPkCustomPanel, b) {
    PanelCommonProps(b);
    b.Prop("AlignmentVertical", &TPkCustomPanel::AlignmentVertical, &TPkCustomPanel::SetAlignmentVertical)
        .Default(TAlignmentVertical::avCenter);
    PK_COLOR_PROP(b, "BorderHighlight", &TPkCustomPanel::BorderHighlight, &TPkCustomPanel::SetBorderHighlight,
                  clBtnHighlight);
    PK_COLOR_PROP(b, "BorderShadow", &TPkCustomPanel::BorderShadow, &TPkCustomPanel::SetBorderShadow,
                  clBtnShadow);
    b.Prop("FullRepaint", &TPkCustomPanel::FullRepaint, &TPkCustomPanel::SetFullRepaint).Default(true);
    PK_COLOR_PROP(b, "GridColor", &TPkCustomPanel::GridColor, &TPkCustomPanel::SetGridColor, clBtnShadow);
    b.Prop("GridStyle", &TPkCustomPanel::GridStyle, &TPkCustomPanel::SetGridStyle)
        .Default(TPkGridStyle::gsDots);
    b.Prop("GridXSize", &TPkCustomPanel::GridXSize, &TPkCustomPanel::SetGridXSize).Default(8);
    b.Prop("GridYSize", &TPkCustomPanel::GridYSize, &TPkCustomPanel::SetGridYSize).Default(8);
    b.Prop("Locked", &TPkCustomPanel::Locked, &TPkCustomPanel::SetLocked).Default(false);
    b.Prop("PaintClientArea", &TPkCustomPanel::PaintClientArea, &TPkCustomPanel::SetPaintClientArea)
        .Default(true);
    b.Prop("ShowGrid", &TPkCustomPanel::ShowGrid, &TPkCustomPanel::SetShowGrid).Default(false);
    b.Prop("TextMargin", &TPkCustomPanel::TextMargin, &TPkCustomPanel::SetTextMargin).Default(0);
    b.Prop("TextMarginVertical", &TPkCustomPanel::TextMarginVertical, &TPkCustomPanel::SetTextMarginVertical)
        .Default(0);
    b.Prop("WordWrap", &TPkCustomPanel::WordWrap, &TPkCustomPanel::SetWordWrap).Default(true);
}

TPkCustomPanel::TPkCustomPanel(TComponent* owner)
    : TCustomPanel(owner), FEnabledList(std::make_unique<TStrings>()) {
    // The platform panel's own bevel is replaced by the pack's frame.
    SetBevelOuter(TBevelCut::bvNone);
    // The mouse watch turns pointer entry and exit on FWidget into the OnMouseEnter and
    // OnMouseLeave events.
    FWatch = std::make_unique<TPkMouseWatch>(
        FWidget, [this] { MouseEnter(); }, [this] { MouseLeave(); });
}

// Destroying is called before the controller is told, then the panel removes itself, so the
// controller keeps no pointer to it.
TPkCustomPanel::~TPkCustomPanel() {
    Destroying();
    if (FFrameController)
        FFrameController->RemoveControl(this);
}

// Clears the pointer once the frame controller is being removed, so later painting and destruction
// do not touch it.
void TPkCustomPanel::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FFrameController)
        FFrameController = nullptr;
}

// Maps the global cursor position into the panel widget's own pixel coordinates.
TPoint TPkCustomPanel::GetClientCursorPos() const {
    QPoint p = FWidget->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

// Removes the optional border width first, then the outer frame, then the inner frame. Both frames
// use the same BevelWidth and sides. With BorderWidth 2, {0,0,100,50} is {2,2,98,48} before the
// frames are taken off.
TRect TPkCustomPanel::AdjustBorderRect(TRect r, bool includeBorderWidth) const {
    if (includeBorderWidth)
        r = Inflate(r, -BorderWidth(), -BorderWidth());
    r = AdjustRectForFrame(r, FBorderOuter, BevelWidth(), FBorderSides);
    return AdjustRectForFrame(r, FBorderInner, BevelWidth(), FBorderSides);
}

void TPkCustomPanel::GetGradientColors(TColor& start, TColor& stop) const {
    if (FGradientColorStyle == TPkGradientColorStyle::gcsCustom) {
        start = FGradientColorStart;
        stop = FGradientColorStop;
    } else {
        // Every non-custom style takes its pair from the colour scheme, ignoring the Start and
        // Stop properties.
        SchemeGradientColors(FGradientColorStyle, start, stop);
    }
}

// A scheme-coloured gradient panel takes its frame colour from the scheme unshifted. Every other
// case uses FlatColor shifted by FlatColorAdjustment, which defaults to 30.
void TPkCustomPanel::GetFlatColors(TColor& color, int& adjustment) const {
    if (FVisualStyle == TPkVisualStyle::vsGradient &&
        FGradientColorStyle != TPkGradientColorStyle::gcsCustom) {
        color = SchemeFrameColor(FGradientColorStyle);
        adjustment = 0;
    } else {
        color = FFlatColor;
        adjustment = FFlatColorAdjustment;
    }
}

TRect TPkCustomPanel::GetClientRect() const {
    TRect r{0, 0, Width(), Height()};
    // A dock site reports its whole bounds as client area and removes the frames in
    // ComputeChildArea instead. Other panels exclude the frames but not BorderWidth here.
    return FDockSite ? r : AdjustBorderRect(r, false);
}

TRect TPkCustomPanel::ComputeChildArea() const {
    // BorderWidth always comes off the child area. The frames come off here only for a dock site,
    // because its GetClientRect leaves them in.
    TRect r = Inflate(TRect{0, 0, Width(), Height()}, -BorderWidth(), -BorderWidth());
    if (FDockSite)
        r = AdjustBorderRect(r, false);
    return r;
}

// Supplies the colour behind the panel for frame painting, or the panel's own colour when it has
// no parent.
TColor TPkCustomPanel::ParentColorValue() const {
    return Parent() ? Parent()->Color() : Color();
}

// A rounded frame shows in two cases: the outer frame is rounded with nothing drawn inside it, or
// the inner frame is rounded.
bool TPkCustomPanel::RoundedFrameShowing() const {
    return (FBorderOuter == TFrameStyleEx::fsFlatRounded && FBorderInner == TFrameStyleEx::fsNone &&
            BorderWidth() == 0) ||
           FBorderInner == TFrameStyleEx::fsFlatRounded;
}

// Paints in a fixed order: optional erase, the frame pair, the client fill with its corner pixels,
// the grid, the caption, and OnPaint last so a handler draws over everything. PaintFramePair
// returns the rectangle left inside the frames.
void TPkCustomPanel::Paint(TCanvas& canvas) {
    if (Transparent() && !FPaintClientArea) {
        // Without a client area to paint the background is erased as usual.
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.FillRect({0, 0, Width(), Height()});
    }
    TRect r = GetControlRect();
    TColor flat = clNone;
    int adjustment = 0;
    GetFlatColors(flat, adjustment);
    r = PaintFramePair(canvas, r, FBorderOuter, Transparent(), ParentColorValue(), Color(), adjustment, flat,
                       FBorderShadow, FBorderHighlight, FBorderColor, BevelWidth(), FBorderSides,
                       BorderWidth(), FBorderInner);
    if (!Transparent() && FPaintClientArea) {
        const bool rounded = RoundedFrameShowing();
        TRect fill = r;
        // The fill grows one pixel under the rounded outline on each framed side, and the four
        // corner pixels are then redrawn. With all sides framed, {3,3,97,47} becomes {2,2,98,48}
        // and the corners are (2,2), (97,2), (97,47) and (2,47).
        if (rounded) {
            if (FBorderSides.Contains(TSide::sdLeft))
                --fill.Left;
            if (FBorderSides.Contains(TSide::sdTop))
                --fill.Top;
            if (FBorderSides.Contains(TSide::sdRight))
                ++fill.Right;
            if (FBorderSides.Contains(TSide::sdBottom))
                ++fill.Bottom;
        }
        if (FVisualStyle == TPkVisualStyle::vsGradient) {
            TColor start = clWhite, stop = clBtnFace;
            GetGradientColors(start, stop);
            FillGradient(canvas, fill, FGradientDirection, 1, start, stop);
        } else {
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(Color());
            canvas.FillRect(fill);
        }
        if (rounded) {
            // The corner pixels use the same shifted colour as the flat frame, so they blend with
            // the outline.
            const TColor corner = ShiftColorLuminance(flat, adjustment);
            const bool l = FBorderSides.Contains(TSide::sdLeft), t = FBorderSides.Contains(TSide::sdTop),
                       rr = FBorderSides.Contains(TSide::sdRight),
                       bb = FBorderSides.Contains(TSide::sdBottom);
            if (l && t)
                canvas.SetPixel(fill.Left, fill.Top, corner);
            if (rr && t)
                canvas.SetPixel(fill.Right - 1, fill.Top, corner);
            if (rr && bb)
                canvas.SetPixel(fill.Right - 1, fill.Bottom - 1, corner);
            if (l && bb)
                canvas.SetPixel(fill.Left, fill.Bottom - 1, corner);
        }
    }
    // The grid lies inside the frames and below the caption.
    if (FShowGrid)
        DrawGrid(canvas, r);
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    DrawCaption(canvas, r);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    if (OnPaint)
        OnPaint(this);
}

// The caption rect is shrunk by the margins, and the text height is measured with DT_CALCRECT on a
// copy so that r stays unchanged. r is then trimmed to place the text vertically.
void TPkCustomPanel::DrawCaption(TCanvas& canvas, TRect r) {
    if (Caption().empty())
        return;
    canvas.Font()->Assign(Font());
    r = Inflate(r, -FTextMargin, -FTextMarginVertical);
    unsigned flags = (FWordWrap ? DT_WORDBREAK : 0u) | DT_EXPANDTABS | DT_VCENTER;
    if (Alignment() == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    else if (Alignment() == TAlignment::taCenter)
        flags |= DT_CENTER;
    TRect calc = r;
    const int th = DrawTextIn(canvas, Caption(), calc, flags | DT_CALCRECT);
    switch (FAlignmentVertical) {
    case TAlignmentVertical::avTop:
        r.Bottom = std::min(r.Bottom, r.Top + th);
        break;
    case TAlignmentVertical::avCenter:
        // avCenter centres a band of height th: with Top 0, Bottom 100 and th 20, the band runs
        // from 40 to 60.
        r.Top = (r.Top + r.Bottom - th) / 2;
        r.Bottom = std::min(r.Bottom, r.Top + th);
        break;
    case TAlignmentVertical::avBottom:
        // avBottom leaves th plus one pixel above the bottom edge, but never starts above the
        // original top.
        r.Top = std::max(r.Top, r.Bottom - th - 1);
        break;
    }
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    // Gray text is set only after Font has been assigned, so the enabled colour comes back on the
    // next paint.
    if (!Enabled())
        canvas.Font()->SetColor(clGrayText);
    DrawTextIn(canvas, Caption(), r, flags);
}

// Lines fall on the last pixel of each cell. With r.Left 0, width 20 and GridXSize 8, nx is 2 and
// the columns are x=7 and x=15.
void TPkCustomPanel::DrawGrid(TCanvas& canvas, TRect r) {
    // A grid size of 0 draws nothing in that direction.
    const int nx = FGridXSize > 0 ? r.Width() / FGridXSize : 0;
    const int ny = FGridYSize > 0 ? r.Height() / FGridYSize : 0;
    canvas.Pen()->SetColor(FGridColor);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    for (int k = 1; k <= nx; ++k) {
        const int x = r.Left + k * FGridXSize - 1;
        if (FGridStyle == TPkGridStyle::gsSolidLines) {
            canvas.MoveTo(x, r.Top);
            canvas.LineTo(x, r.Bottom);
        } else if (FGridStyle == TPkGridStyle::gsDottedLines) {
            // Dotted lines light every second pixel, starting one pixel below the top.
            for (int y = r.Top + 1; y < r.Bottom; y += 2)
                canvas.SetPixel(x, y, FGridColor);
        } else {
            // gsDots puts a dot only where a column meets a row, so the row pass below is skipped
            // for this style.
            for (int j = 1; j <= ny; ++j)
                canvas.SetPixel(x, r.Top + j * FGridYSize - 1, FGridColor);
        }
    }
    if (FGridStyle == TPkGridStyle::gsDots)
        return;
    for (int k = 1; k <= ny; ++k) {
        const int y = r.Top + k * FGridYSize - 1;
        if (FGridStyle == TPkGridStyle::gsSolidLines) {
            canvas.MoveTo(r.Left, y);
            canvas.LineTo(r.Right, y);
        } else {
            for (int x = r.Left + 1; x < r.Right; x += 2)
                canvas.SetPixel(x, y, FGridColor);
        }
    }
}

void TPkCustomPanel::ApplyFrameController() {
    PkApplyFrameController(*this);
}

// Lays children out again after the child area has changed, then repaints.
void TPkCustomPanel::Realign() {
    AlignControls();
    Invalidate();
}

// These setters leave storing the value to Differs and act only when it reports a change.
void TPkCustomPanel::SetAlignmentVertical(TAlignmentVertical v) {
    if (Differs(FAlignmentVertical, v))
        Invalidate();
}
void TPkCustomPanel::SetBorderColor(TColor v) {
    if (Differs(FBorderColor, v))
        Invalidate();
}
void TPkCustomPanel::SetBorderInner(TFrameStyleEx v) {
    // Frame styles change the frame thickness and so the child area, which is why they realign
    // rather than just repaint.
    if (Differs(FBorderInner, v))
        Realign();
}
void TPkCustomPanel::SetBorderOuter(TFrameStyleEx v) {
    if (Differs(FBorderOuter, v))
        Realign();
}
void TPkCustomPanel::SetBorderSides(TSides v) {
    // TSides is compared and stored directly here, not through Differs.
    if (!(FBorderSides == v)) {
        FBorderSides = v;
        Realign();
    }
}
void TPkCustomPanel::SetBorderHighlight(TColor v) {
    if (Differs(FBorderHighlight, v))
        Invalidate();
}
void TPkCustomPanel::SetBorderShadow(TColor v) {
    if (Differs(FBorderShadow, v))
        Invalidate();
}
void TPkCustomPanel::SetFlatColor(TColor v) {
    if (Differs(FFlatColor, v))
        Invalidate();
}
void TPkCustomPanel::SetFlatColorAdjustment(int v) {
    if (Differs(FFlatColorAdjustment, v))
        Invalidate();
}
void TPkCustomPanel::SetFrameController(TPkFrameController* v) {
    PkSetFrameController(this, FFrameController, v);
}
void TPkCustomPanel::SetGradientColorStyle(TPkGradientColorStyle v) {
    if (Differs(FGradientColorStyle, v))
        Invalidate();
}
// Transparent children show the panel's gradient behind them, so they are repainted as well.
void TPkCustomPanel::SetGradientColorStart(TColor v) {
    if (Differs(FGradientColorStart, v)) {
        Invalidate();
        InvalidateTransparentChildren(this);
    }
}
void TPkCustomPanel::SetGradientColorStop(TColor v) {
    if (Differs(FGradientColorStop, v)) {
        Invalidate();
        InvalidateTransparentChildren(this);
    }
}
void TPkCustomPanel::SetGradientDirection(TGradientDirection v) {
    if (Differs(FGradientDirection, v)) {
        Invalidate();
        InvalidateTransparentChildren(this);
    }
}
void TPkCustomPanel::SetGridColor(TColor v) {
    if (Differs(FGridColor, v))
        Invalidate();
}
void TPkCustomPanel::SetGridStyle(TPkGridStyle v) {
    if (Differs(FGridStyle, v))
        Invalidate();
}
void TPkCustomPanel::SetGridXSize(int v) {
    // The size is clamped to 0..65535, where 0 turns the grid off in that direction: -5 is stored
    // as 0.
    if (Differs(FGridXSize, std::clamp(v, 0, 65535)))
        Invalidate();
}
void TPkCustomPanel::SetGridYSize(int v) {
    if (Differs(FGridYSize, std::clamp(v, 0, 65535)))
        Invalidate();
}
void TPkCustomPanel::SetGridSize(int x, int y) {
    SetGridXSize(x);
    SetGridYSize(y);
}
void TPkCustomPanel::SetPaintClientArea(bool v) {
    if (Differs(FPaintClientArea, v))
        Invalidate();
}
void TPkCustomPanel::SetShowGrid(bool v) {
    if (Differs(FShowGrid, v))
        Invalidate();
}
// A change of transparency alters what shows behind each child, so every direct child is
// invalidated.
void TPkCustomPanel::SetTransparent(bool v) {
    if (v == Transparent())
        return;
    TCustomPanel::SetTransparent(v);
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Invalidate();
}
void TPkCustomPanel::SetTextMargin(int v) {
    if (Differs(FTextMargin, v))
        Invalidate();
}
void TPkCustomPanel::SetTextMarginVertical(int v) {
    if (Differs(FTextMarginVertical, v))
        Invalidate();
}
void TPkCustomPanel::SetWordWrap(bool v) {
    if (Differs(FWordWrap, v))
        Invalidate();
}
void TPkCustomPanel::SetVisualStyle(TPkVisualStyle v) {
    if (Differs(FVisualStyle, v))
        Invalidate();
}
void TPkCustomPanel::SetShowDockClientCaptions(bool v) {
    if (Differs(FShowDockClientCaptions, v))
        Invalidate();
}
// Differs has already stored FDockSite by the time SetUseDockManager runs again with the current
// flag, so the manager is created or dropped for the new state. Realign follows because the client
// and child areas swap their frame handling.
void TPkCustomPanel::SetDockSite(bool v) {
    if (Differs(FDockSite, v)) {
        SetUseDockManager(FUseDockManager);
        Realign();
    }
}
// The manager exists only while DockSite and UseDockManager are both true. An existing one is kept
// rather than rebuilt.
void TPkCustomPanel::SetUseDockManager(bool v) {
    FUseDockManager = v;
    if (FDockSite && FUseDockManager && !FDockManager)
        FDockManager = std::make_unique<TPkPanelDockManager>(this);
    else if (!(FDockSite && FUseDockManager))
        FDockManager.reset();
}

// A bottom-aligned panel grows upward and a right-aligned one leftward, keeping the anchored edge.
// At top 200, a height change from 50 to 80 makes top 170.
void TPkCustomPanel::SetBounds(int left, int top, int width, int height) {
    if (Align() == TAlign::alBottom && height != Height())
        top -= height - Height();
    if (Align() == TAlign::alRight && width != Width())
        left -= width - Width();
    TCustomPanel::SetBounds(left, top, width, height);
}

// On disable, each child's own state is recorded as "1" or "0" with the child as the object, and
// then every child is disabled. On enable, only children not recorded as "0" are enabled again, so
// a child that was already disabled stays disabled.
void TPkCustomPanel::SetEnabled(bool v) {
    if (v == Enabled())
        return;
    TCustomPanel::SetEnabled(v);
    if (!v) {
        // Clearing first keeps only the last disable's record, so a control never appears twice.
        FEnabledList->Clear();
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            FEnabledList->AddObject(c->Enabled() ? "1" : "0", c);
        }
        for (int i = 0; i < ControlCount(); ++i)
            Controls(i)->SetEnabled(false);
    } else {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            const int at = FEnabledList->IndexOfObject(c);
            // A negative index means the child was added while the panel was disabled, and it is
            // enabled.
            if (at < 0 || (*FEnabledList)[at] != "0")
                c->SetEnabled(true);
        }
    }
    Repaint();
}

void TPkCustomPanel::MouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPkCustomPanel::MouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Refreshes CurrentColorScheme. The panel does not repaint itself here.
void TPkCustomPanel::ThemeChanged() {
    CurrentColorScheme = DetectColorScheme();
}

// ---------------------------------------------------------------------------------------------------
// Group box

KV_REGISTER_CLASS(TPkCustomGroupBox, TPkCustomPanel, b) {}

KV_REGISTER_CLASS(TPkGroupBox, TPkCustomGroupBox, b) {
    PanelCommonProps(b);
    b.Prop("BannerHeight", &TPkCustomGroupBox::BannerHeight, &TPkCustomGroupBox::SetBannerHeight).Default(0);
    b.Prop("CaptionFont", &TPkCustomGroupBox::CaptionFont, &TPkCustomGroupBox::SetCaptionFont)
        .Stored([](const TPkCustomGroupBox& g) { return g.CaptionFontChanged(); });
    b.Prop("GroupStyle", &TPkCustomGroupBox::GroupStyle, &TPkCustomGroupBox::SetGroupStyle)
        .Default(TPkGroupBoxStyle::gsFlat);
    b.Prop("Height", &TControl::Height, &TControl::SetHeight).Default(105);
}

TPkCustomGroupBox::TPkCustomGroupBox(TComponent* owner)
    : TPkCustomPanel(owner), FCaptionFont(std::make_unique<TFont>()) {
    // Fields are set directly here rather than through their setters, so construction does not
    // realign or invalidate for each one.
    FBorderOuter = TFrameStyleEx::fsNone;
    FBorderInner = TFrameStyleEx::fsNone;
    SetAlignment(TAlignment::taLeftJustify);
    FAlignmentVertical = TAlignmentVertical::avTop;
    SetHeight(105);
    // The caption font starts as a copy of Font. The OnChange handler below marks it as set on its
    // own unless the change is one of the box's internal copies, and every change repaints.
    FCaptionFont->Assign(Font());
    FCaptionFont->OnChange = [this](TObject*) {
        if (!FCopyingFont)
            FCaptionFontChanged = true;
        Invalidate();
    };
}

// Detaching the handler keeps any later change to the caption font from reaching this box during
// destruction.
TPkCustomGroupBox::~TPkCustomGroupBox() {
    FCaptionFont->OnChange = nullptr;
}

// Until the caption font has been set on its own, it follows Font. FCopyingFont keeps the copy
// from counting as that kind of change.
void TPkCustomGroupBox::FontChanged() {
    TPkCustomPanel::FontChanged();
    if (!FCaptionFontChanged) {
        FCopyingFont = true;
        FCaptionFont->Assign(Font());
        FCopyingFont = false;
    }
    Invalidate();
}

// Assign fires OnChange with FCopyingFont false, so the caption font then counts as changed, is
// stored, and stops following Font.
void TPkCustomGroupBox::SetCaptionFont(const TFont* v) {
    FCaptionFont->Assign(v);
}

// Banner height and group style both move the top of the child area, so they realign.
void TPkCustomGroupBox::SetBannerHeight(int v) {
    if (Differs(FBannerHeight, v))
        Realign();
}

void TPkCustomGroupBox::SetGroupStyle(TPkGroupBoxStyle v) {
    if (Differs(FGroupStyle, v))
        Realign();
}

// Only a caption font set on its own is scaled here, because one that follows Font is copied again
// when Font changes. Size 8 with m 3 and d 2 becomes 12. A zero d returns before the division.
void TPkCustomGroupBox::ChangeScale(int m, int d) {
    if (d == 0 || m == d)
        return;
    if (FCaptionFontChanged) {
        FCopyingFont = true;
        FCaptionFont->SetSize(FCaptionFont->Size() * m / d);
        FCopyingFont = false;
    }
}

// An accelerator in the caption focuses the first child that can take focus. The key still counts
// as handled when no child can take it, as long as the box itself can focus.
bool TPkCustomGroupBox::DialogChar(char key) {
    if (IsAccel(key, Caption()) && CanFocus()) {
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && w->CanFocus()) {
                w->SetFocus();
                break;
            }
        return true;
    }
    return false;
}

// Only gsCustom paints through the panel's frame code, so the controller is applied only for that
// style.
void TPkCustomGroupBox::ApplyFrameController() {
    if (FGroupStyle == TPkGroupBoxStyle::gsCustom)
        TPkCustomPanel::ApplyFrameController();
}

TRect TPkCustomGroupBox::ComputeChildArea() const {
    TRect r = TPkCustomPanel::ComputeChildArea();
    // The measurement uses Font, not the caption font, so a larger caption font does not move the
    // children.
    const int h = TextHeightOf(Font(), "Yy");
    switch (FGroupStyle) {
    case TPkGroupBoxStyle::gsCustom:
        if (!Caption().empty())
            r.Top += h;
        return Inflate(r, -2, -2);
    case TPkGroupBoxStyle::gsTopLine:
        r.Top += h;
        return r;
    case TPkGroupBoxStyle::gsBanner:
        // Without a banner height the banner takes the text height plus 8.
        r.Top += FBannerHeight != 0 ? FBannerHeight : h + 8;
        return r;
    case TPkGroupBoxStyle::gsUnderline:
        r.Top += h + 4;
        return r;
    case TPkGroupBoxStyle::gsStandard:
    case TPkGroupBoxStyle::gsFlat: {
        const int a = h / 2 - 1;
        // For a text height of 14 and BorderWidth 0, a is 6 and the top moves by 14-0. With
        // BorderWidth 8, a is below 8 and the top moves by 6. gsStandard then insets 2 and gsFlat
        // 1.
        r.Top += a < BorderWidth() ? a : h - BorderWidth();
        const int in = FGroupStyle == TPkGroupBoxStyle::gsStandard ? 2 : 1;
        return Inflate(r, -in, -in);
    }
    }
    return r;
}

// Measures with the canvas's current font, which Paint has set to the caption font. An empty
// caption or gsCustom gives an empty rect, so nothing in Paint is kept or erased for it.
TRect TPkCustomGroupBox::CaptionRect(TCanvas& canvas) const {
    if (Caption().empty() || FGroupStyle == TPkGroupBoxStyle::gsCustom)
        return {0, 0, 0, 0};
    TSize size = canvas.TextExtent(StripAccelerators(Caption()));
    const int cx = size.cx, cy = size.cy, w = Width();
    // Right-to-left reading is not part of the fixed profile; captions run left to right.
    switch (FGroupStyle) {
    case TPkGroupBoxStyle::gsStandard:
    case TPkGroupBoxStyle::gsFlat:
        return {8, 0, 8 + cx, cy};
    case TPkGroupBoxStyle::gsTopLine:
        return {0, 0, cx + 4, cy};
    case TPkGroupBoxStyle::gsBanner:
        return {0, 0, w, FBannerHeight != 0 ? FBannerHeight : cy + 6};
    case TPkGroupBoxStyle::gsUnderline:
        return {0, 0, w, cy + 2};
    default:
        return {0, 0, 0, 0};
    }
}

void TPkCustomGroupBox::Paint(TCanvas& canvas) {
    canvas.Font()->Assign(FCaptionFont.get());
    // hh, half the text height less one, is the top of the outline, so the frame line runs through
    // the caption's middle.
    const int h = canvas.TextHeight("Pp");
    const int hh = h / 2 - 1;
    TRect c = CaptionRect(canvas);
    if (FGroupStyle == TPkGroupBoxStyle::gsCustom) {
        TPkCustomPanel::Paint(canvas);
        canvas.Font()->Assign(Font());
        return;
    }
    // The classic drawing of the other styles (the fixed profile has no visual styles).
    if (!Transparent()) {
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.FillRect({0, 0, Width(), Height()});
    }
    // Over a transparent box the frame must not cross the caption: keep what lies under it.
    const bool keepCaption = Transparent() && FGroupStyle != TPkGroupBoxStyle::gsBanner && c.Width() > 0 &&
                             c.Height() > 0 && canvas.Target();
    const TPoint o = canvas.Origin(); // of the image, which may hold only the part being repainted
    QImage under;
    if (keepCaption)
        under = canvas.Target()->copy(c.Left - o.X, c.Top - o.Y, c.Width(), c.Height());
    // All flat outlines use FlatColor shifted by FlatColorAdjustment.
    const TColor F = ShiftColorLuminance(FFlatColor, FFlatColorAdjustment);
    const TRect f{0, hh, Width(), Height()};
    const TRect clip = canvas.ClipRect();
    auto line = [&](int x0, int y0, int x1, int y1, TColor colour) {
        // A line of the outline that misses the area being repainted is not walked at all.
        if (std::max(x0, x1) < clip.Left || std::min(x0, x1) >= clip.Right || std::max(y0, y1) < clip.Top ||
            std::min(y0, y1) >= clip.Bottom)
            return;
        canvas.Pen()->SetColor(colour);
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    switch (FGroupStyle) {
    case TPkGroupBoxStyle::gsStandard:
        // An outer frame of fsNone gives the groove. Flat, bold and rounded outlines use F, and
        // any other outer style is drawn as it is.
        if (FBorderOuter == TFrameStyleEx::fsNone)
            PaintFrameStyle(canvas, f, TFrameStyleEx::fsGroove, AllSides);
        else if (FBorderOuter == TFrameStyleEx::fsFlat)
            PaintBoxOutline(canvas, f, F);
        else if (FBorderOuter == TFrameStyleEx::fsFlatBold)
            PaintEdgeRings(canvas, f, F, AllSides, 2, F);
        else if (FBorderOuter == TFrameStyleEx::fsFlatRounded)
            PaintRoundedOutline(canvas, f, F, AllSides);
        else
            PaintFrameStyle(canvas, f, FBorderOuter, AllSides);
        break;
    case TPkGroupBoxStyle::gsTopLine: {
        const TSides top{TSide::sdTop};
        if (FBorderOuter == TFrameStyleEx::fsNone)
            PaintFrameStyle(canvas, f, TFrameStyleEx::fsGroove, top);
        else if (FBorderOuter == TFrameStyleEx::fsFlat || FBorderOuter == TFrameStyleEx::fsFlatRounded)
            line(f.Left + 2, f.Top, f.Right - 2, f.Top, F);
        else if (FBorderOuter == TFrameStyleEx::fsFlatBold) {
            line(f.Left + 2, f.Top, f.Right - 2, f.Top, F);
            line(f.Left + 2, f.Top + 1, f.Right - 2, f.Top + 1, F);
        } else
            PaintFrameStyle(canvas, f, FBorderOuter, top);
        break;
    }
    case TPkGroupBoxStyle::gsFlat:
        // Four lines stop two pixels short of each corner, and one pixel placed diagonally in from
        // each corner closes the gap, giving cut corners.
        line(f.Left, f.Top + 2, f.Left, f.Bottom - 2, F);
        line(f.Left + 2, f.Top, f.Right - 2, f.Top, F);
        line(f.Right - 1, f.Top + 2, f.Right - 1, f.Bottom - 2, F);
        line(f.Left + 2, f.Bottom - 1, f.Right - 2, f.Bottom - 1, F);
        canvas.SetPixel(f.Left + 1, f.Top + 1, F);
        canvas.SetPixel(f.Right - 2, f.Top + 1, F);
        canvas.SetPixel(f.Right - 2, f.Bottom - 2, F);
        canvas.SetPixel(f.Left + 1, f.Bottom - 2, F);
        break;
    case TPkGroupBoxStyle::gsBanner: {
        // A banner needs a non-empty caption rect; with an empty caption nothing is drawn for it.
        if (c.Width() <= 0 || c.Height() <= 0)
            break;
        TColor start = clWhite, stop = clBtnFace, lineColour = F;
        if (FGradientColorStyle == TPkGradientColorStyle::gcsCustom) {
            start = FGradientColorStart;
            stop = FGradientColorStop;
        } else {
            SchemeBannerColors(FGradientColorStyle, stop, start, lineColour);
        }
        // The one-pixel outline leaves its corner pixels out. The gradient then fills the rect
        // inside it.
        line(c.Left, c.Top + 1, c.Left, c.Bottom - 1, lineColour);
        line(c.Left + 1, c.Top, c.Right - 1, c.Top, lineColour);
        line(c.Right - 1, c.Top + 1, c.Right - 1, c.Bottom - 1, lineColour);
        line(c.Left + 1, c.Bottom - 1, c.Right - 1, c.Bottom - 1, lineColour);
        FillGradient(canvas, Inflate(c, -1, -1), TGradientDirection::gdHorizontalEnd, 1, start, stop);
        break;
    }
    case TPkGroupBoxStyle::gsUnderline:
        if (c.Width() > 0)
            line(c.Left, c.Bottom, c.Right, c.Bottom, F);
        break;
    case TPkGroupBoxStyle::gsCustom:
        break;
    }
    // Source composition writes the saved pixels back exactly, alpha included, so the outline
    // vanishes under the caption.
    if (keepCaption) {
        QPainter p(canvas.Target());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(c.Left - o.X, c.Top - o.Y, under);
    }
    if (!Caption().empty()) {
        // On an opaque box the caption rect is filled with Color to hide the outline behind the
        // text. The banner keeps its gradient.
        if (!Transparent() && FGroupStyle != TPkGroupBoxStyle::gsBanner) {
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(Color());
            canvas.FillRect(c);
        }
        // Banner text is inset 4 pixels from the ends and 1 from the top and bottom.
        if (FGroupStyle == TPkGroupBoxStyle::gsBanner)
            c = Inflate(c, -4, -1);
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        if (!Enabled())
            canvas.Font()->SetColor(clGrayText);
        unsigned flags = DT_SINGLELINE | DT_VCENTER;
        if (Alignment() == TAlignment::taRightJustify)
            flags |= DT_RIGHT;
        else if (Alignment() == TAlignment::taCenter)
            flags |= DT_CENTER;
        DrawTextIn(canvas, Caption(), c, flags);
    }
    // The control's Font is restored on the canvas, so later drawing there does not use the
    // caption font.
    canvas.Font()->Assign(Font());
}

} // namespace kv
