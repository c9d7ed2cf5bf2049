/*
 * Implements a bitmap button and the set of per-state pictures it draws: property registration,
 * lazily made bitmaps, group toggling, press tracking by mouse and keyboard, and off-screen
 * painting. A change to any picture flows from the bitmap's OnChange through
 * TPkButtonBitmaps::Changed to the button's BitmapsChanged, which resizes and repaints. A press
 * sets FDragging and a pressed look; the release runs NotifyGroup, then ReleaseStep, which toggles
 * a grouped button and clicks when released inside. All buttons share one checkerboard pattern for
 * the stay-down look, counted by gLiveButtons and freed with the last button.
 */
#include "panels/PkBmpButton.h"

#include "panels/PkControlHelpers.h"
#include "platform/gui/GdiOps.h"
#include "platform/gui/PropGroups.h"

#include <QObject>

namespace kv {

// The names follow each enum's declaration order, so a value's position picks its name.
std::vector<std::string> EnumIdents(TButtonLayout) {
    return {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
}
std::vector<std::string> EnumIdents(TButtonStyle) {
    return {"bsAutoDetect", "bsWin31", "bsNew"};
}
std::vector<std::string> EnumIdents(TButtonBorder) {
    return {"bbNone", "bbSingle", "bbButton"};
}
std::vector<std::string> EnumIdents(TBtnSize) {
    return {"bszNeither", "bszButtonToBitmap", "bszStretchToButton", "bszTileToButton"};
}

// ---------------------------------------------------------------------------------------------------
// TPkButtonBitmaps

KV_REGISTER_CLASS(TPkButtonBitmaps, TPersistent, b) {
    using C = TPkButtonBitmaps;
    // These getters go through Made, so reading a picture property creates that bitmap.
    b.Prop("Disabled", &C::Disabled, &C::SetDisabled);
    b.Prop("Down", &C::Down, &C::SetDown);
    b.Prop("StayDown", &C::StayDown, &C::SetStayDown);
    b.Prop("Hot", &C::Hot, &C::SetHot);
    b.Prop("TransparentColor", &C::TransparentColor, &C::SetTransparentColor).Idents(ColorIdents(), "TColor");
    b.Prop("Up", &C::Up, &C::SetUp);
    b.Prop("UpAndFocused", &C::UpAndFocused, &C::SetUpAndFocused);
    b.Event("OnChange", &C::OnChange);
}

TPkButtonBitmaps::TPkButtonBitmaps() = default;
TPkButtonBitmaps::~TPkButtonBitmaps() = default;

// The slot index is the TKind value, Up 0 through Hot 5, one per array entry. The hook installed
// on first use makes any change to the picture, including an Assign from a setter, reach this
// object's OnChange.
TBitmap* TPkButtonBitmaps::Made(TKind kind) const {
    std::unique_ptr<TBitmap>& slot = FSlots[static_cast<std::size_t>(kind)];
    if (!slot) {
        slot = std::make_unique<TBitmap>();
        // The getters are const for the property system; the bitmap is this object's own.
        auto* self = const_cast<TPkButtonBitmaps*>(this);
        slot->OnChange = [self](TObject*) { self->Changed(); };
    }
    return slot.get();
}

// Never creates a bitmap: a slot never asked for and an empty picture both give null, so drawing
// code can test for a picture without allocating one.
const TBitmap* TPkButtonBitmaps::Shown(TKind kind) const {
    const TBitmap* b = FSlots[static_cast<std::size_t>(kind)].get();
    return b && !b->Empty() ? b : nullptr;
}

void TPkButtonBitmaps::Changed() {
    if (OnChange)
        OnChange(this);
}

// Assigning nothing empties the picture, as the framework's assign of nil did.
void TPkButtonBitmaps::SetUp(const TBitmap* v) {
    Up()->Assign(v);
}
void TPkButtonBitmaps::SetUpAndFocused(const TBitmap* v) {
    UpAndFocused()->Assign(v);
}
void TPkButtonBitmaps::SetDisabled(const TBitmap* v) {
    Disabled()->Assign(v);
}
void TPkButtonBitmaps::SetDown(const TBitmap* v) {
    Down()->Assign(v);
}
void TPkButtonBitmaps::SetStayDown(const TBitmap* v) {
    StayDown()->Assign(v);
}
void TPkButtonBitmaps::SetHot(const TBitmap* v) {
    Hot()->Assign(v);
}
// Only a real change notifies the button; the colour is read as the transparent key at each paint.
void TPkButtonBitmaps::SetTransparentColor(TColor v) {
    if (v == FTransparentColor)
        return;
    FTransparentColor = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TPkBmpButton

namespace {
// Counts constructed buttons not yet destroyed; the destructor frees the shared pattern when it
// reaches zero.
int gLiveButtons = 0;
std::unique_ptr<TBitmap> gDownPattern;

// Made at the first paint that needs it: an 8x8 checkerboard, white where x + y is even and face
// colour elsewhere, so (0,0) is white and (1,0) is face colour.
TBitmap* DownPattern() {
    if (!gDownPattern) {
        gDownPattern = std::make_unique<TBitmap>(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                gDownPattern->Canvas()->SetPixel(x, y, (x + y) % 2 == 0 ? clWhite : clBtnFace);
    }
    return gDownPattern.get();
}
} // namespace

KV_REGISTER_CLASS(TPkBmpButton, TCustomControl, b) {
    using C = TPkBmpButton;
    // The setter ignores its value, so About always shows this button's own info object.
    b.Prop("About", &C::About, [](C&, TPkAboutInfo*) {});
    b.Prop("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp).Default(false);
    b.Prop("CaptionDownOffset", &C::CaptionDownOffset, &C::SetCaptionDownOffset).Default(1);
    b.Prop("ModalResult", &C::ModalResult, &C::SetModalResult).Default(0);
    b.Prop("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(0);
    b.Prop("Down", &C::Down, &C::SetDown).Default(false);
    b.Prop("Bitmaps", &C::Bitmaps, &C::SetBitmaps);
    ColorProp(b, clBtnFace, false);
    b.Prop("ButtonBorder", &C::ButtonBorder, &C::SetButtonBorder).Default(TButtonBorder::bbNone);
    b.Prop("ShowDownPattern", &C::ShowDownPattern, &C::SetShowDownPattern).Default(true);
    b.Prop("ShowFocus", &C::ShowFocus, &C::SetShowFocus).Default(true);
    b.Prop("ButtonSize", &C::ButtonSize, &C::SetButtonSize).Default(TBtnSize::bszButtonToBitmap);
    b.Prop("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(TButtonStyle::bsAutoDetect);
    b.Prop("Layout", &C::Layout, &C::SetLayout).Default(TButtonLayout::blGlyphLeft);
    // A margin of -1 asks CalcLayout to centre the picture and caption itself.
    b.Prop("Margin", &C::Margin, &C::SetMargin).Default(-1);
    b.Prop("Spacing", &C::Spacing, &C::SetSpacing).Default(4);
    b.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
    FontProps(b);
    b.Prop("Height", &TControl::Height, &TControl::SetHeight).Default(30);
    b.Prop("Width", &TControl::Width, &TControl::SetWidth).Default(80);
    PopupProp(b);
    TabProps(b, true);
    b.Event("OnMouseEnter", &C::OnMouseEnter);
    b.Event("OnMouseLeave", &C::OnMouseLeave);
}

TPkBmpButton::TPkBmpButton(TComponent* owner)
    : TCustomControl(owner), FAboutInfo(std::make_unique<TPkAboutInfo>()),
      FBitmaps(std::make_unique<TPkButtonBitmaps>()) {
    // The button raises its own clicks.
    FClickOnMouseUp = false;
    SetBounds(0, 0, 80, 30);
    // Picture changes reach BitmapsChanged, which resizes the button in bszButtonToBitmap mode.
    FBitmaps->OnChange = [this](TObject*) { BitmapsChanged(); };
    SetColor(clBtnFace);
    SetTabStop(true);
    // The filter calls MouseEnter and MouseLeave; its lambdas capture this, and the destructor
    // deletes it.
    FHoverFilter = WatchMouseHover(
        this, [this] { MouseEnter(); }, [this] { MouseLeave(); });
    ++gLiveButtons;
}

// The filter goes first, while the button is still whole, because its callbacks capture this.
TPkBmpButton::~TPkBmpButton() {
    delete FHoverFilter;
    FHoverFilter = nullptr;
    // When the last button goes the pattern is freed; a later button's paint makes it again
    // through DownPattern.
    if (--gLiveButtons == 0)
        gDownPattern.reset();
}

int TPkBmpButton::LiveButtons() {
    return gLiveButtons;
}
bool TPkBmpButton::DownPatternExists() {
    return gDownPattern != nullptr;
}

bool TPkBmpButton::NewStyle() const {
    // The platform's new-style flag is always set, so auto-detect means the new style.
    return FButtonStyle != TButtonStyle::bsWin31;
}

// Tells the group, as a change of group index does, so the siblings see the new setting.
void TPkBmpButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp)
        return;
    FAllowAllUp = v;
    NotifyGroup();
}

// The border's width enters the size AutoSize gives the button, hence the resize.
void TPkBmpButton::SetButtonBorder(TButtonBorder v) {
    if (v == FButtonBorder)
        return;
    FButtonBorder = v;
    AutoSize();
    Invalidate();
}

void TPkBmpButton::SetButtonSize(TBtnSize v) {
    if (v == FButtonSize)
        return;
    FButtonSize = v;
    AutoSize();
    Invalidate();
}

void TPkBmpButton::SetButtonStyle(TButtonStyle v) {
    if (v == FButtonStyle)
        return;
    FButtonStyle = v;
    AutoSize();
    Invalidate();
}

// An ungrouped button can never be down: any request becomes false.
void TPkBmpButton::SetDown(bool v) {
    if (FGroupIndex == 0)
        v = false;
    if (v == FDown)
        return;
    // A down member of a group is raised only by another member going down.
    if (FDown && !FAllowAllUp)
        return;
    // Going down shows the stay-down look (bsExclusive); coming up shows the plain look.
    FDown = v;
    FState = v ? TButtonState::bsExclusive : TButtonState::bsUp;
    Invalidate();
    // Only going down notifies the group, so that siblings can come up.
    if (v)
        NotifyGroup();
}

void TPkBmpButton::SetCaptionDownOffset(int v) {
    if (v == FCaptionDownOffset)
        return;
    FCaptionDownOffset = v;
    Invalidate();
}

void TPkBmpButton::SetGroupIndex(int v) {
    if (v == FGroupIndex)
        return;
    FGroupIndex = v;
    NotifyGroup();
}

void TPkBmpButton::SetLayout(TButtonLayout v) {
    if (v == FLayout)
        return;
    FLayout = v;
    Invalidate();
}

// Values below -1 are ignored; -1 means automatic.
void TPkBmpButton::SetMargin(int v) {
    if (v == FMargin || v < -1)
        return;
    FMargin = v;
    Invalidate();
}

void TPkBmpButton::SetShowDownPattern(bool v) {
    if (v == FShowDownPattern)
        return;
    FShowDownPattern = v;
    Invalidate();
}

void TPkBmpButton::SetShowFocus(bool v) {
    if (v == FShowFocus)
        return;
    FShowFocus = v;
    Invalidate();
}

void TPkBmpButton::SetSpacing(int v) {
    if (v == FSpacing)
        return;
    FSpacing = v;
    Invalidate();
}

// Without a group or a parent no one is told, and the look is reset to up; the release of an
// ungrouped button relies on this.
void TPkBmpButton::NotifyGroup() {
    TWinControl* parent = Parent();
    if (FGroupIndex == 0 || !parent) {
        FState = TButtonState::bsUp;
        return;
    }
    // Hands PkNotifySiblings the parent and a callback that calls BmpButtonPressed with this
    // button's group index and itself as sender.
    PkNotifySiblings<TPkBmpButton>(parent,
                                   [this](TPkBmpButton& b) { return b.BmpButtonPressed(FGroupIndex, this); });
}

int TPkBmpButton::BmpButtonPressed(int groupIndex, TPkBmpButton* sender) {
    return PkSiblingPressed(*this, groupIndex, sender);
}

// With no parent form only OnClick runs.
void TPkBmpButton::Click() {
    if (TCustomForm* form = ParentForm())
        form->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TPkBmpButton::DblClick() {
    // The second press of the double click has already pressed the button.
    if (FDown)
        TCustomControl::DblClick();
}

// Other size modes fit the picture to the button at paint time, so they only need a repaint.
void TPkBmpButton::BitmapsChanged() {
    if (FButtonSize == TBtnSize::bszButtonToBitmap)
        AutoSize();
    Invalidate();
}

// AutoSize does nothing while loading, so the size from the pictures is applied once here.
void TPkBmpButton::Loaded() {
    TCustomControl::Loaded();
    AutoSize();
}

// Needs an Up picture; bszNeither leaves the size alone. Example: a 24x20 Up picture with bbButton
// in the new style (b = 2) gives 28x24, in the Win31 style (b = 3) 30x26, and with bbSingle 26x22.
void TPkBmpButton::AutoSize() {
    const TBitmap* up = FBitmaps->Shown(TPkButtonBitmaps::TKind::Up);
    if (IsLoading() || FButtonSize == TBtnSize::bszNeither || !up)
        return;
    if (FButtonSize == TBtnSize::bszButtonToBitmap) {
        int b = 0;
        if (FButtonBorder == TButtonBorder::bbSingle)
            b = 1;
        else if (FButtonBorder == TButtonBorder::bbButton)
            b = NewStyle() ? 2 : 3;
        // This SetBounds calls AutoSize again because the size changed; that second call asks for
        // the same size, finds nothing resized and stops.
        SetBounds(Left(), Top(), up->Width() + 2 * b, up->Height() + 2 * b);
    }
    // Stretched and tiled pictures are redrawn to the new size.
    Invalidate();
}

// Every resize, by the user or by layout, goes through AutoSize, so in bszButtonToBitmap mode the
// button returns to its picture's size.
void TPkBmpButton::SetBounds(int left, int top, int width, int height) {
    bool resized = width != Width() || height != Height();
    TCustomControl::SetBounds(left, top, width, height);
    if (resized)
        AutoSize();
}

void TPkBmpButton::DoEnter() {
    TCustomControl::DoEnter();
    // FIsFocused drives the focus frame, the focus rectangle and the UpAndFocused picture.
    FIsFocused = true;
    Invalidate();
}

void TPkBmpButton::DoExit() {
    TCustomControl::DoExit();
    FIsFocused = false;
    Invalidate();
}

// FMouseOverButton selects the Hot picture in the up state; without a Hot picture the look does
// not change, so no repaint is needed.
void TPkBmpButton::MouseEnter() {
    FMouseOverButton = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (FBitmaps->Shown(TPkButtonBitmaps::TKind::Hot))
        Invalidate();
}

void TPkBmpButton::MouseLeave() {
    FMouseOverButton = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (FBitmaps->Shown(TPkButtonBitmaps::TKind::Hot))
        Invalidate();
}

bool TPkBmpButton::DialogChar(char key) {
    if (MatchesAccelerator(Caption(), key) && Enabled()) {
        Click();
        return true;
    }
    return false;
}

// The disabled look is chosen at paint time from Enabled, so any change of it repaints.
void TPkBmpButton::SetEnabled(bool v) {
    TCustomControl::SetEnabled(v);
    Invalidate();
}

void TPkBmpButton::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

void TPkBmpButton::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}

// Client coordinates with the right and bottom edges excluded: for a width of 80, x runs 0 to 79.
bool TPkBmpButton::Inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
}

// Takes focus first, then a left press shows the pressed look unless the button is already down,
// which keeps its stay-down look. FDragging marks the press for MouseMove and MouseUp.
void TPkBmpButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (Enabled() && !Focused() && Showing() && CanFocus())
        SetFocus();
    if (button == TMouseButton::mbLeft && Enabled() && CanFocus()) {
        if (!FDown) {
            FState = TButtonState::bsDown;
            Repaint();
        }
        FDragging = true;
    }
}

// While pressed the look follows the pointer: an up button shows bsDown inside and bsUp outside,
// and a down button stays bsExclusive both ways. It repaints only on a change.
void TPkBmpButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!FDragging)
        return;
    TButtonState next = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    if (Inside(x, y))
        next = FDown ? TButtonState::bsExclusive : TButtonState::bsDown;
    if (next != FState) {
        FState = next;
        Repaint();
    }
}

void TPkBmpButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (!FDragging)
        return;
    FDragging = false;
    // The release point decides both the toggle and the click.
    bool inside = Inside(x, y);
    // Before the toggle: for a grouped button this only shares AllowAllUp with the siblings.
    NotifyGroup();
    ReleaseStep(inside);
}

// Ungrouped: NotifyGroup has already reset the look to up, so a repaint is enough. Grouped and
// inside: toggles through SetDown, which leaves a down button down unless AllowAllUp is set.
void TPkBmpButton::ReleaseStep(bool inside) {
    if (FGroupIndex == 0) {
        Repaint();
    } else if (inside) {
        SetDown(!FDown);
    } else {
        // Released outside: back to the look of the button's own state.
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
        Repaint();
    }
    // Released outside means no click, whatever the group.
    if (inside)
        Click();
}

// Return clicks at once without a pressed look; Space starts a press like a left mouse button,
// shown until the key comes up.
bool TPkBmpButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    bool consumed = TCustomControl::KeyDown(key, shift);
    if (key == VK_RETURN) {
        Click();
        return true;
    }
    if (key == VK_SPACE && Enabled()) {
        if (!FDown) {
            FState = TButtonState::bsDown;
            Repaint();
        }
        FDragging = true;
        return true;
    }
    return consumed;
}

// Ends a press held in FDragging. Unlike MouseUp it runs no NotifyGroup, so the look is reset
// here, and the release counts as inside: it toggles a grouped button and clicks.
bool TPkBmpButton::KeyUp(std::uint16_t& key, TShiftState shift) {
    bool consumed = TCustomControl::KeyUp(key, shift);
    if (!FDragging)
        return consumed;
    FDragging = false;
    FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    ReleaseStep(true);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Painting

const TBitmap* TPkBmpButton::ChooseBitmap(std::unique_ptr<TBitmap>& embossed) const {
    using K = TPkButtonBitmaps::TKind;
    const TPkButtonBitmaps& bm = *FBitmaps;
    const TBitmap* up = bm.Shown(K::Up);
    // Without an Up picture only the disabled state draws anything, and only its own picture.
    if (!up)
        return FState == TButtonState::bsDisabled ? bm.Shown(K::Disabled) : nullptr;
    switch (FState) {
    // In the up state Hot wins over UpAndFocused, which wins over Up.
    case TButtonState::bsUp:
        if (FMouseOverButton && bm.Shown(K::Hot))
            return bm.Shown(K::Hot);
        if (FIsFocused && FShowFocus && bm.Shown(K::UpAndFocused))
            return bm.Shown(K::UpAndFocused);
        return up;
    case TButtonState::bsDisabled: {
        if (const TBitmap* disabled = bm.Shown(K::Disabled))
            return disabled;
        // Embossed from the up picture: a white copy of its shape one pixel below-right, the shape
        // itself in the shadow colour, on the face colour.
        QImage mask = MonoMask(up->Image(), clWhite);
        embossed = std::make_unique<TBitmap>(up->Width(), up->Height());
        QImage& img = embossed->Image();
        // The top byte makes the fill opaque.
        img.fill(0xFF000000u | ToQRgb(ColorToRGB(clBtnFace)));
        BitBlt(img, 1, 1, up->Width(), up->Height(), &mask, 0, 0, MERGEPAINT);
        TRopBrush shadow;
        shadow.color = 0xFF000000u | ToQRgb(ColorToRGB(clBtnShadow));
        BitBlt(img, 0, 0, up->Width(), up->Height(), &mask, 0, 0, 0x00B8074A, shadow);
        return embossed.get();
    }
    // Each pressed state falls back to the Up picture: bsDown through Down, bsExclusive through
    // StayDown and then Down.
    case TButtonState::bsDown:
        return bm.Shown(K::Down) ? bm.Shown(K::Down) : up;
    case TButtonState::bsExclusive:
        if (bm.Shown(K::StayDown))
            return bm.Shown(K::StayDown);
        return bm.Shown(K::Down) ? bm.Shown(K::Down) : up;
    }
    return up;
}

// Works in coordinates inside content and offsets the result at the end. The picture takes part
// only in bszNeither; the other modes fill the whole content, so only the caption is placed.
void TPkBmpButton::CalcLayout(const TRect& content, const TBitmap* bitmap, TRect& captionRect,
                              TRect& bitmapRect) {
    TCanvas measure;
    measure.Font()->Assign(Font());
    int W = content.Width(), H = content.Height();
    int w = 0, h = 0;
    if (FButtonSize == TBtnSize::bszNeither && bitmap && !bitmap->Empty()) {
        w = bitmap->Width();
        h = bitmap->Height();
    }
    int tw = 0, th = 0;
    TRect text{0, 0, W, 0};
    if (!Caption().empty()) {
        DrawTextIn(measure, Caption(), text, DT_CALCRECT);
        tw = text.Width();
        th = text.Height();
    } else {
        text = {0, 0, 0, 0};
    }
    bool horizontal = FLayout == TButtonLayout::blGlyphLeft || FLayout == TButtonLayout::blGlyphRight;
    int bx = 0, by = 0, cx = 0, cy = 0;
    if (horizontal) {
        by = H / 2 - h / 2;
        cy = H / 2 - th / 2;
    } else {
        bx = W / 2 - w / 2;
        cx = W / 2 - tw / 2;
    }
    int s = FSpacing, m = FMargin;
    // Spacing only separates two things; with no caption or no picture it is 0.
    if (tw == 0 || w == 0)
        s = 0;
    // Example, glyph left, W 80, H 30, 16x16 picture, caption 30x13, spacing 4: m = 40 - 50 / 2 =
    // 15, so bx = 15, cx = 35, by = 7, cy = 9. With spacing -1 too, m = s = (80 - 46) / 3 = 11.
    if (m == -1) {
        if (s == -1) {
            m = horizontal ? (W - (w + tw)) / 3 : (H - (h + th)) / 3;
            s = m;
        } else {
            m = horizontal ? W / 2 - (w + s + tw) / 2 : H / 2 - (h + s + th) / 2;
        }
    } else if (s == -1) {
        // A fixed margin with spacing -1 puts the caption in the middle of the room left after the
        // picture.
        s = horizontal ? (W - (m + w)) / 2 - tw / 2 : (H - (m + h)) / 2 - th / 2;
    }
    switch (FLayout) {
    case TButtonLayout::blGlyphLeft:
        bx = m;
        cx = m + w + s;
        break;
    case TButtonLayout::blGlyphRight:
        bx = W - m - w;
        cx = bx - s - tw;
        break;
    case TButtonLayout::blGlyphTop:
        by = m;
        cy = m + h + s;
        break;
    case TButtonLayout::blGlyphBottom:
        by = H - m - h;
        cy = by - s - th;
        break;
    }
    bx += content.Left;
    by += content.Top;
    cx += content.Left;
    cy += content.Top;
    captionRect = {cx, cy, cx + tw, cy + th};
    // Outside bszNeither w and h stay 0, so the picture rectangle is empty.
    bitmapRect = (w != 0 && h != 0) ? TRect{bx, by, bx + w, by + h} : TRect{};
}

void TPkBmpButton::Paint(TCanvas& canvas) {
    int W = Width(), H = Height();
    if (W <= 0 || H <= 0 || !canvas.Target())
        return;
    // A disabled button cancels any press in progress.
    if (!Enabled()) {
        FState = TButtonState::bsDisabled;
        FDragging = false;
    } else if (FState == TButtonState::bsDisabled) {
        // Re-enabled: a down button shows its stay-down look again.
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    }

    // All drawing goes to this off-screen bitmap, and the target receives the finished image in
    // one copy at the end.
    TBitmap off(W, H);
    TCanvas& oc = *off.Canvas();
    oc.Font()->Assign(Font());
    TRect content{0, 0, W, H};
    int bevel = NewStyle() ? 1 : 2;
    oc.Brush()->SetColor(Color());
    bool pressed = FState == TButtonState::bsDown || FState == TButtonState::bsExclusive;
    switch (FButtonBorder) {
    case TButtonBorder::bbNone:
        // There is no design time in the program, so no dotted outline is drawn here.
        PaintParentImageOnCanvas(this, oc, false);
        break;
    case TButtonBorder::bbSingle:
        oc.FillRect(content);
        oc.Brush()->SetColor(clBlack);
        oc.FrameRect(content);
        oc.Brush()->SetColor(Color());
        // The one-pixel frame shrinks the content on every side.
        content = {content.Left + 1, content.Top + 1, content.Right - 1, content.Bottom - 1};
        break;
    case TButtonBorder::bbButton: {
        oc.FillRect(content);
        TRect face = content;
        // Each edge painter returns the rectangle inside what it drew, so the focus ring lies
        // outside the button edge.
        if (FIsFocused && FShowFocus)
            face = PaintEdgeLines(oc, face, clWindowFrame, AllSides, clWindowFrame);
        face = PaintSystemButtonEdgeAll(oc, face, pressed);
        content = {face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1};
        break;
    }
    }
    // The stay-down fill is drawn only with a border. Example: content {3,3,77,27} gives
    // {2,2,76,26} in the new style (bevel 1, cut 2) and {1,1,78,28} in Win31 (bevel 2, cut 1).
    if (FState == TButtonState::bsExclusive) {
        const QImage* pattern = FShowDownPattern ? &DownPattern()->Image() : nullptr;
        if (FButtonBorder != TButtonBorder::bbNone) {
            int cut = NewStyle() ? 2 : 1;
            TRect fill{content.Left - bevel, content.Top - bevel, content.Right - cut + bevel,
                       content.Bottom - cut + bevel};
            if (pattern)
                FillPattern(off.Image(), fill, *pattern);
            else
                oc.FillRect(fill);
        }
    }

    std::unique_ptr<TBitmap> embossed;
    // embossed owns a generated disabled image until Paint returns.
    const TBitmap* bitmap = ChooseBitmap(embossed);
    TRect captionRect, bitmapRect;
    CalcLayout(content, bitmap, captionRect, bitmapRect);
    TColor key = FBitmaps->TransparentColor();
    if (bitmap && !bitmap->Empty()) {
        // Only bszNeither draws at the laid-out rectangle; the other modes cover the whole
        // content.
        switch (FButtonSize) {
        case TBtnSize::bszNeither:
            if (bitmapRect.Width() > 0)
                StretchTransparentMasked(oc, bitmapRect, *bitmap, {0, 0, bitmap->Width(), bitmap->Height()},
                                         key);
            break;
        case TBtnSize::bszButtonToBitmap:
            StretchTransparentDirect(oc, content, *bitmap, {0, 0, bitmap->Width(), bitmap->Height()}, key);
            break;
        case TBtnSize::bszStretchToButton:
            StretchTransparentWhole(oc, content, *bitmap, key);
            break;
        case TBtnSize::bszTileToButton:
            TileTransparent(oc, content, *bitmap, key);
            break;
        }
    }

    if (!Caption().empty()) {
        oc.Font()->Assign(Font());
        oc.Brush()->SetStyle(TBrushStyle::bsClear);
        // A disabled caption is drawn in white one pixel down-right, then in gray over it.
        if (FState == TButtonState::bsDisabled) {
            oc.Font()->SetColor(clWhite);
            DrawTextCentred(
                oc, Caption(),
                {captionRect.Left + 1, captionRect.Top + 1, captionRect.Right + 1, captionRect.Bottom + 1});
            oc.Font()->SetColor(clGray);
            DrawTextCentred(oc, Caption(), captionRect);
        } else {
            // A pressed caption moves by FCaptionDownOffset on both axes; with 1, one pixel right
            // and down.
            if (pressed)
                captionRect = {captionRect.Left + FCaptionDownOffset, captionRect.Top + FCaptionDownOffset,
                               captionRect.Right + FCaptionDownOffset,
                               captionRect.Bottom + FCaptionDownOffset};
            DrawTextCentred(oc, Caption(), captionRect);
        }
        // Drawn two pixels around the caption, after any press offset.
        if (FIsFocused && FShowFocus)
            oc.DrawFocusRect(
                {captionRect.Left - 2, captionRect.Top - 2, captionRect.Right + 2, captionRect.Bottom + 2});
    }
    BitBlt(*canvas.Target(), 0, 0, W, H, &off.Image(), 0, 0, SRCCOPY);
}

} // namespace kv
