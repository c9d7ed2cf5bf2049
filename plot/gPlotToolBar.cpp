/*
 * Builds a strip of plot buttons, lays them out left to right and turns their clicks into commands
 * on the owning plot. The toolbar owns its buttons and one shared image list, and each button
 * keeps raw pointers back to both, so the list must outlive them. Each click runs BeforeClick,
 * which lets the host refuse it and settles any pending group click, then the action, then
 * AfterClick to report it. Every plot action goes through the owner cast to IgPlotToolBarHost and
 * is skipped when the owner is not one. Each paint recomputes spacer visibility, enabled states
 * and every visible button's rectangle.
 */
#include "plot/gPlotToolBar.h"

#include "plot/gDraw.h"
#include "plot/gPlotAxis.h"
#include "plot/gPlotManagers.h"

#include "platform/gui/Layout.h"

#include <utility>

namespace kv {

// Listed in the same order as the rows of kToolBarButtons, which are indexed by the type's
// ordinal.
std::vector<std::string> EnumIdents(TgPlotToolBarButtonType) {
    return {"iptbbtResume",  "iptbbtPause",   "iptbbtScrollAxesMode", "iptbbtZoomAxesMode", "iptbbtSelect",
            "iptbbtZoomBox", "iptbbtZoomOut", "iptbbtZoomIn",         "iptbbtCursor",       "iptbbtEdit",
            "iptbbtCopy",    "iptbbtSave",    "iptbbtPrint",          "iptbbtPreview"};
}

std::vector<std::string> EnumIdents(TgPlotToolBarButtonStyle) {
    return {"iptbbsButton", "iptbbsSpacer"};
}

KV_REGISTER_CLASS(TgPlotToolBarButton, TgPlotButton, b) {}

// Select and Preview default to hidden, matching the constructor, which hides exactly those two
// buttons; ZoomInOutFactor declares no default.
KV_REGISTER_CLASS(TgPlotToolBar, TgPlotLayoutObject, b) {
    using T = TgPlotToolBar;
    b.Prop("ShowResumeButton", &T::ShowResumeButton, &T::SetShowResumeButton).Default(true);
    b.Prop("ShowPauseButton", &T::ShowPauseButton, &T::SetShowPauseButton).Default(true);
    b.Prop("ShowAxesModeButtons", &T::ShowAxesModeButtons, &T::SetShowAxesModeButtons).Default(true);
    b.Prop("ShowZoomInOutButtons", &T::ShowZoomInOutButtons, &T::SetShowZoomInOutButtons).Default(true);
    b.Prop("ShowSelectButton", &T::ShowSelectButton, &T::SetShowSelectButton).Default(false);
    b.Prop("ShowZoomBoxButton", &T::ShowZoomBoxButton, &T::SetShowZoomBoxButton).Default(true);
    b.Prop("ShowCursorButton", &T::ShowCursorButton, &T::SetShowCursorButton).Default(true);
    b.Prop("ShowEditButton", &T::ShowEditButton, &T::SetShowEditButton).Default(true);
    b.Prop("ShowCopyButton", &T::ShowCopyButton, &T::SetShowCopyButton).Default(true);
    b.Prop("ShowSaveButton", &T::ShowSaveButton, &T::SetShowSaveButton).Default(true);
    b.Prop("ShowPrintButton", &T::ShowPrintButton, &T::SetShowPrintButton).Default(true);
    b.Prop("ShowPreviewButton", &T::ShowPreviewButton, &T::SetShowPreviewButton).Default(false);
    b.Prop("ZoomInOutFactor", &T::ZoomInOutFactor, &T::SetZoomInOutFactor);
    b.Prop("FlatBorder", &T::FlatBorder, &T::SetFlatBorder).Default(false);
    b.Prop("FlatButtons", &T::FlatButtons, &T::SetFlatButtons).Default(false);
    b.Prop("SmallButtons", &T::SmallButtons, &T::SetSmallButtons).Default(false);
}

namespace {

// The comma expression runs the registration during static initialization; the bool exists only to
// hold it.
const bool kToolBarClassRegistered = (gRegisterPlotObjectClassOf<TgPlotToolBar>("TgPlotToolBar"), true);

// The button pictures are 16-colour bitmaps whose teal pixels are see-through.
constexpr TColor kToolBarMaskColor = RGB(0, 128, 128);
// The face of a pressed button.
constexpr TColor kToolBarPressedColor = RGB(239, 239, 239);
// Horizontal room given to a visible spacer, in pixels.
constexpr int kToolBarSpacerWidth = 10;
// Inset from the toolbar's left and top edges to the first button; GetRequiredWidth is the button
// size plus twice this.
constexpr int kToolBarMargin = 3;

// Per type: hint text, then the resource names of the large (24-pixel) and small (16-pixel)
// pictures, loaded from "plot/<name>.png".
struct ToolBarButtonInfo {
    const char* hint;
    const char* large;
    const char* small;
};

// By button type.
constexpr ToolBarButtonInfo kToolBarButtons[] = {
    {"Resume All (Tracking)", "AUTO", "SMALLAUTO"},
    {"Pause All (Tracking)", "PAUSE", "SMALLPAUSE"},
    {"Scroll (Axes)", "SCROLL", "SMALLSCROLL"},
    {"Zoom (Axes)", "ZOOM", "SMALLZOOM"},
    {"Select", "SELECT", "SMALLSELECT"},
    {"Zoom Box", "SCROLLBOX", "SMALLSCROLLBOX"},
    {"Zoom Out All Axes", "ZOOMOUT", "SMALLZOOMOUT"},
    {"Zoom In All Axes", "ZOOMIN", "SMALLZOOMIN"},
    {"Cursor", "CURSOR", "SMALLCURSOR"},
    {"Properties", "PROPERTIES", "SMALLPROPERTIES"},
    {"Copy to Clipboard", "COPY", "SMALLCOPY"},
    {"Save to File", "SAVE", "SMALLSAVE"},
    {"Print", "PRINTER", "SMALLPRINTER"},
    {"Preview", "PREVIEW", "SMALLPREVIEW"},
};

// Indexes by ordinal with no range check, so the rows must keep the enumeration's order:
// iptbbtEdit, ordinal 9, maps to the "Properties" row.
const ToolBarButtonInfo& ToolBarInfoOf(TgPlotToolBarButtonType type) {
    return kToolBarButtons[static_cast<int>(type)];
}

// Half-open test: the right and bottom edges lie outside, as ToolBarEdge draws on Right - 1 and
// Bottom - 1.
bool ToolBarInside(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The thin edges of flat buttons, on (Left, Top, Right - 1, Bottom - 1).
void ToolBarEdge(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
    // Right and Bottom are exclusive, so a rectangle {10, 3, 40, 33} gets its edges on columns 10
    // and 39 and rows 3 and 32.
    const int l = r.Left, t = r.Top, rt = r.Right - 1, bt = r.Bottom - 1;
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(topLeft);
    // Starting bottom-left, the first colour draws the left and top sides and the second the right
    // and bottom, so swapping the colours turns a lowered edge into a raised one.
    canvas.MoveTo(l, bt);
    canvas.LineTo(l, t);
    canvas.LineTo(rt, t);
    canvas.Pen()->SetColor(bottomRight);
    canvas.LineTo(rt, bt);
    canvas.LineTo(l, bt);
}

// Shadow top-left and highlight bottom-right reads as pushed in; ToolBarRaisedEdge uses the
// reverse.
void ToolBarLoweredEdge(TCanvas& canvas, const TRect& r) {
    ToolBarEdge(canvas, r, clBtnShadow, clBtnHighlight);
}

void ToolBarRaisedEdge(TCanvas& canvas, const TRect& r) {
    ToolBarEdge(canvas, r, clBtnHighlight, clBtnShadow);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TgPlotToolBarButton

TgPlotToolBarButton::TgPlotToolBarButton(TComponent* owner, TgPlotToolBar* toolBar)
    : TgPlotButton(owner), FToolBar(toolBar) {
    // A button built without a toolbar becomes a spacer; AddSpacer relies on this, and ButtonOf,
    // SelectImages and the constructor test FToolBar to tell spacers from real buttons.
    FStyle = toolBar ? TgPlotToolBarButtonStyle::iptbbsButton : TgPlotToolBarButtonStyle::iptbbsSpacer;
}

// Raises no change event, since it is called from inside Draw; disabling also drops a held press
// so a disabled button is never drawn pressed.
void TgPlotToolBarButton::SetEnabledQuietly(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    if (!value)
        FMouseDown = false;
}

void TgPlotToolBarButton::Draw(TCanvas& canvas, TColor) {
    // Spacers draw nothing, leaving the toolbar's face colour in their gap.
    if (FStyle == TgPlotToolBarButtonStyle::iptbbsSpacer || !FImageList)
        return;
    // An index of -1 means the picture for the current size is not yet in the list; AddButton and
    // SelectImages set it so.
    if (FImageIndex == -1 && !FImageName.empty()) {
        // Loaded at the first drawing of an image set; a missing picture raises into the paint.
        TPngImage picture;
        picture.LoadFromBytes(ResourceBytes("plot/" + FImageName + ".png"));
        TBitmap bitmap;
        bitmap.FromImage(picture.ToImage());
        // Teal pixels become transparent through the mask colour; the returned position is kept so
        // later paints reuse the picture.
        FImageIndex = FImageList->Add(bitmap, kToolBarMaskColor);
    }
    const TRect r = DrawRect();
    // Centres the picture: a 30-pixel button with 24-pixel images places it at Left + 15 - 12 =
    // Left + 3.
    int x = Left() + Width() / 2 - FImageList->Width() / 2;
    int y = Top() + Height() / 2 - FImageList->Height() / 2;
    // Pressed while the mouse holds it or while a toggle or group keeps it latched down.
    const bool pressed = FMouseDown || Down();
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(kToolBarPressedColor);
    // Flat buttons show no edge at rest: pressed ones get the light face only when the pointer is
    // off them, and hover alone gives a raised edge. In both styles a pressed picture shifts one
    // pixel right and down.
    if (FFlat) {
        if (pressed && !FMouseOver)
            canvas.FillRect(r);
        if (Enabled() && pressed) {
            ToolBarLoweredEdge(canvas, r);
            ++x;
            ++y;
        } else if (Enabled() && FMouseOver) {
            ToolBarRaisedEdge(canvas, r);
        }
    } else if (pressed) {
        canvas.FillRect(r);
        gDrawEdge(canvas, r, 0);
        ++x;
        ++y;
    } else {
        gDrawEdge(canvas, r, 1);
    }
    FImageList->Draw(canvas, x, y, FImageIndex, Enabled());
}

void TgPlotToolBarButton::gMouseMove(TgHintData& hintData, TShiftState shift, int x, int y, int screenX,
                                     int screenY, bool dblClickActive) {
    TgPlotButton::gMouseMove(hintData, shift, x, y, screenX, screenY, dblClickActive);
    // A press dragged off the button shows it pressed but not hot; releasing there does nothing.
    FMouseOver = ToolBarInside(DrawRect(), x, y);
    // Only the flat look depends on hover, so only flat buttons ask for a repaint on each move.
    if (FFlat)
        DoChange();
}

void TgPlotToolBarButton::DoMouseHint(const TgPlotMouseData&, TgHintData& hintData) {
    // Spacers and buttons without a toolbar show no hint.
    if (FStyle == TgPlotToolBarButtonStyle::iptbbsSpacer || !FToolBar)
        return;
    // FHint came from kToolBarButtons through AddButton; it is translated before the host may
    // rewrite it.
    std::string text = TranslateString(FHint);
    IgPlotToolBarHost* host = FToolBar->ToolBarHost();
    if (host)
        host->DoToolBarCustomizeHint(FToolBar->ToolBarIndex(), text);
    hintData.Text = text;
    hintData.Left = Left();
    // Placed three pixels under the button, aligned with its left edge.
    hintData.Top = Bottom() + 3;
    // Measured after the handler had its say, so that a longer text still fits its box.
    if (TCanvas* canvas = host ? host->HintCanvas() : nullptr) {
        // Four extra pixels pad the box; without a hint canvas the width and height keep whatever
        // hintData already held.
        hintData.Width = gTextWidthMultiLine(*canvas, text) + 4;
        hintData.Height = gTextHeightMultiLine(*canvas, text) + 4;
    }
}

// Called when the pointer leaves; it repaints whatever the style, clearing a flat button's hover
// edge.
void TgPlotToolBarButton::DoMouseNotOver() {
    FMouseOver = false;
    DoChange();
}

// ---------------------------------------------------------------------------------------------------
// TgPlotToolBar

TgPlotToolBar::TgPlotToolBar(TComponent* owner, TNotifyEvent onChange, TNotifyEvent onInsert,
                             TNotifyEvent onRemove, TNotifyEvent onRename)
    : TgPlotLayoutObject(owner, std::move(onChange), std::move(onInsert), std::move(onRemove),
                         std::move(onRename)),
      FImageList(std::make_unique<TImageList>(24, 24)) {
    using B = TgPlotToolBarButtonType;
    // A factor of 2 makes zoom in pass 0.5 and zoom out pass 2 to each linear axis.
    FHorizontal = true;
    FZoomInOutFactor = 2;
    // Draw lays buttons out in FButtonList order, so these calls fix the left-to-right order.
    // Group indices are 0 for plain commands, 2 for the axes-mode pair, -1 for Select and Zoom
    // Box, -2 for Cursor; BeforeClick unlatches others sharing the clicked button's index.
    FResumeButton = AddButton(B::iptbbtResume, 0, &TgPlotToolBar::DoButtonClickResume);
    FPauseButton = AddButton(B::iptbbtPause, 0, &TgPlotToolBar::DoButtonClickPause);
    FResumePauseSpacer = AddSpacer();
    FAxesModeScrollButton =
        AddButton(B::iptbbtScrollAxesMode, 2, &TgPlotToolBar::DoButtonClickScrollAxesMode);
    // Scroll mode starts latched, before the change handlers below are attached.
    FAxesModeScrollButton->SetDown(true);
    FAxesModeZoomButton = AddButton(B::iptbbtZoomAxesMode, 2, &TgPlotToolBar::DoButtonClickZoomAxesMode);
    FAxesModeSpacer = AddSpacer();
    FZoomOutButton = AddButton(B::iptbbtZoomOut, 0, &TgPlotToolBar::DoButtonClickZoomOut);
    FZoomInButton = AddButton(B::iptbbtZoomIn, 0, &TgPlotToolBar::DoButtonClickZoomIn);
    FZoomInOutSpacer = AddSpacer();
    FSelectButton = AddButton(B::iptbbtSelect, -1, &TgPlotToolBar::DoButtonClickSelect);
    FZoomBoxButton = AddButton(B::iptbbtZoomBox, -1, &TgPlotToolBar::DoButtonClickZoomBox);
    FCursorButton = AddButton(B::iptbbtCursor, -2, &TgPlotToolBar::DoButtonClickCursor);
    FZoomBoxCursorSpacer = AddSpacer();
    FEditButton = AddButton(B::iptbbtEdit, 0, &TgPlotToolBar::DoButtonClickEdit);
    FEditSpacer = AddSpacer();
    FCopyButton = AddButton(B::iptbbtCopy, 0, &TgPlotToolBar::DoButtonClickCopy);
    FSaveButton = AddButton(B::iptbbtSave, 0, &TgPlotToolBar::DoButtonClickSave);
    FPrintButton = AddButton(B::iptbbtPrint, 0, &TgPlotToolBar::DoButtonClickPrint);
    FPreviewButton = AddButton(B::iptbbtPreview, 0, &TgPlotToolBar::DoButtonClickPreview);

    // Down-state handlers react to latching however it happens: a click, a group or TurnOffCursor.
    FCursorButton->OnDownChange = [this](TObject*) { CursorDownChange(); };
    FZoomBoxButton->OnDownChange = [](TObject*) {};
    FSelectButton->OnDownChange = [this](TObject*) { SelectDownChange(); };
    // Hidden to match the published defaults of false for ShowSelectButton and ShowPreviewButton.
    FSelectButton->SetVisible(false);
    FPreviewButton->SetVisible(false);
    // Sizes the list to 24 and marks every picture for reload, matching FSmallButtons being false.
    SelectImages(false);
    // Only now: the constructor's own settings are no change for the plot to hear of.
    for (auto& button : FButtonList)
        if (button->FToolBar)
            button->OnChange = [this](TObject*) { DoChange(); };
}

TgPlotToolBar::~TgPlotToolBar() {
    // Raised first, while the buttons still exist.
    NotifyRemove();
    // One notice of the toolbar's going is enough: the buttons leave quietly.
    for (auto& button : FButtonList)
        button->OnChange = nullptr;
    FButtonList.clear();
    // The image list goes only after the buttons, which hold a raw pointer to it.
    FImageList.reset();
}

// The returned pointer stays valid while FButtonList keeps the button, since growing the vector
// moves only the owning pointers.
TgPlotToolBarButton* TgPlotToolBar::AddButton(TgPlotToolBarButtonType type, int groupIndex,
                                              void (TgPlotToolBar::*click)()) {
    auto button = std::make_unique<TgPlotToolBarButton>(FOwner, this);
    button->OnInvalidate = [this](TObject*) { DoInvalidateNow(); };
    // click is a member pointer such as &TgPlotToolBar::DoButtonClickZoomIn, called on this
    // toolbar.
    button->OnClick = [this, click](TObject*) { (this->*click)(); };
    // Group clicks are only recorded; BeforeClick applies them.
    button->OnGroupClick = [this](TObject* sender) { GroupClick(static_cast<TgPlotToolBarButton*>(sender)); };
    button->FType = type;
    button->FHint = ToolBarInfoOf(type).hint;
    button->SetGroupIndex(groupIndex);
    button->FImageList = FImageList.get();
    // Defers loading the picture to the first Draw.
    button->FImageIndex = -1;
    button->FImageName = ToolBarInfoOf(type).large;
    FButtonList.push_back(std::move(button));
    return FButtonList.back().get();
}

TgPlotToolBarButton* TgPlotToolBar::AddSpacer() {
    FButtonList.push_back(std::make_unique<TgPlotToolBarButton>(FOwner, nullptr));
    return FButtonList.back().get();
}

// Counts spacers as positions; an out-of-range index throws EKvError.
TgPlotToolBarButton* TgPlotToolBar::Button(int index) const {
    if (index < 0 || index >= ButtonCount())
        throw EKvError("List index out of bounds (" + std::to_string(index) + ")");
    return FButtonList[static_cast<std::size_t>(index)].get();
}

// Returns the first real button of the type, or nullptr; spacers are skipped because their type is
// never set here.
TgPlotToolBarButton* TgPlotToolBar::ButtonOf(TgPlotToolBarButtonType type) const {
    for (const auto& button : FButtonList)
        if (button->FToolBar && button->FType == type)
            return button.get();
    return nullptr;
}

// Swaps each real button to its small or large resource name, empties the list and resizes it to
// 16 or 24, then marks every entry, spacers included, for reload at the next Draw.
void TgPlotToolBar::SelectImages(bool small) {
    for (auto& button : FButtonList)
        if (button->FToolBar) {
            const ToolBarButtonInfo& info = ToolBarInfoOf(button->FType);
            button->FImageName = small ? info.small : info.large;
        }
    FImageList->Clear();
    FImageList->SetSize(small ? 16 : 24, small ? 16 : 24);
    for (auto& button : FButtonList)
        button->FImageIndex = -1;
}

IgPlotToolBarHost* TgPlotToolBar::ToolBarHost() const {
    // Null when the owner does not implement the host interface, and every caller then skips its
    // host actions.
    return dynamic_cast<IgPlotToolBarHost*>(FOwner);
}

int TgPlotToolBar::ToolBarIndex() const {
    IgPlotToolBarHost* host = ToolBarHost();
    // Gives -1 without a host; this index is what host events receive.
    return host ? host->GetToolBarIndex(this) : -1;
}

// ---------------------------------------------------------------------------------------------------
// Properties

void TgPlotToolBar::SetShowAxesModeButtons(bool value) {
    // One flag drives both buttons of the pair; Draw then shows or hides the spacer after them.
    FAxesModeScrollButton->SetVisible(value);
    FAxesModeZoomButton->SetVisible(value);
}

void TgPlotToolBar::SetShowZoomInOutButtons(bool value) {
    FZoomInButton->SetVisible(value);
    FZoomOutButton->SetVisible(value);
}

void TgPlotToolBar::SetZoomInOutFactor(double value) {
    // Values below 1 become 1, so zoom in (1/f) and zoom out (f) never swap roles: 0.5 is stored
    // as 1.
    SetDoubleProperty(value >= 1 ? value : 1, FZoomInOutFactor, &TgPlotObject::DoChange);
}

void TgPlotToolBar::SetFlatButtons(bool value) {
    if (value == FFlatButtons)
        return;
    FFlatButtons = value;
    for (auto& button : FButtonList)
        button->FFlat = value;
    DoChange();
}

void TgPlotToolBar::SetSmallButtons(bool value) {
    if (value == FSmallButtons)
        return;
    FSmallButtons = value;
    // Drops the loaded pictures so they load again at the new size; Draw also switches to 22 or
    // 30-pixel buttons.
    SelectImages(value);
    DoChange();
}

bool TgPlotToolBar::GetSelectActive() const {
    return FSelectButton->Down();
}

bool TgPlotToolBar::ZoomBoxActive() const {
    return FZoomBoxButton->Down();
}

bool TgPlotToolBar::CursorActive() const {
    return FCursorButton->Down();
}

void TgPlotToolBar::TurnOffCursor() {
    // Unlatches Cursor directly, without BeforeClick, so the host cannot refuse it.
    FCursorButton->SetDown(false);
}

// ---------------------------------------------------------------------------------------------------
// Clicks

void TgPlotToolBar::GroupClick(TgPlotToolBarButton* sender) {
    // Carried out by the click that follows at once, and only when its command is not refused.
    FPendingGroupClick = sender;
}

bool TgPlotToolBar::BeforeClick(TgPlotToolBarButtonType type) {
    // Taken first so a pending group click is used at most once, even when the host refuses; other
    // buttons of the sender's group are unlatched only if it is allowed. A pending Zoom Box (group
    // -1) unlatches Select.
    TgPlotToolBarButton* group = std::exchange(FPendingGroupClick, nullptr);
    bool cancel = false;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->DoBeforeToolBarButtonClick(ToolBarIndex(), type, cancel);
    if (cancel)
        return false;
    if (group)
        for (auto& button : FButtonList)
            if (button.get() != group && button->GroupIndex() == group->GroupIndex())
                button->SetDown(false);
    return true;
}

void TgPlotToolBar::AfterClick(TgPlotToolBarButtonType type) {
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->DoToolBarButtonClick(ToolBarIndex(), type);
}

void TgPlotToolBar::DoButtonClickResume() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtResume))
        return;
    // Latched Cursor and Select modes are ended by clicking them again, each with its own before
    // and after events, before selections are cleared and tracking resumes.
    if (FCursorButton->Down())
        DoButtonClickCursor();
    if (FSelectButton->Down())
        DoButtonClickSelect();
    if (IgPlotToolBarHost* host = ToolBarHost()) {
        host->ClearAllUserSelections();
        host->EnableAllTracking();
    }
    AfterClick(TgPlotToolBarButtonType::iptbbtResume);
}

void TgPlotToolBar::DoButtonClickPause() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtPause))
        return;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->DisableAllTracking();
    AfterClick(TgPlotToolBarButtonType::iptbbtPause);
}

void TgPlotToolBar::SetAllAxesMode(TgPlotAxisMode mode) {
    // Applies the mode to every X and Y axis; nothing happens without a host.
    IgPlotToolBarHost* host = ToolBarHost();
    if (!host)
        return;
    for (int i = 0; i < host->XAxisCount(); ++i)
        host->GetXAxis(i)->SetMode(mode);
    for (int i = 0; i < host->YAxisCount(); ++i)
        host->GetYAxis(i)->SetMode(mode);
}

void TgPlotToolBar::DoButtonClickScrollAxesMode() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtScrollAxesMode))
        return;
    // Latches the pair explicitly, so it stays exclusive even without a pending group click.
    FAxesModeScrollButton->SetDown(true);
    FAxesModeZoomButton->SetDown(false);
    SetAllAxesMode(TgPlotAxisMode::ipamScroll);
    AfterClick(TgPlotToolBarButtonType::iptbbtScrollAxesMode);
}

void TgPlotToolBar::DoButtonClickZoomAxesMode() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtZoomAxesMode))
        return;
    FAxesModeZoomButton->SetDown(true);
    FAxesModeScrollButton->SetDown(false);
    SetAllAxesMode(TgPlotAxisMode::ipamZoom);
    AfterClick(TgPlotToolBarButtonType::iptbbtZoomAxesMode);
}

void TgPlotToolBar::ZoomAllAxes(bool in) {
    IgPlotToolBarHost* host = ToolBarHost();
    if (!host)
        return;
    // Log10 axes get a step, -1 in and +1 out; others a factor, 1/f in and f out.
    auto zoom = [&](TgPlotAxis* axis) {
        if (axis->ScaleType() == TgPlotScaleType::ipstLog10)
            axis->Zoom(in ? -1 : 1);
        else
            axis->Zoom(in ? 1 / FZoomInOutFactor : FZoomInOutFactor);
    };
    for (int i = 0; i < host->XAxisCount(); ++i)
        zoom(host->GetXAxis(i));
    for (int i = 0; i < host->YAxisCount(); ++i)
        zoom(host->GetYAxis(i));
}

void TgPlotToolBar::DoButtonClickZoomOut() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtZoomOut))
        return;
    // Tracking is paused through the Pause click, which has its own BeforeClick; a refused pause
    // does not stop the zoom.
    DoButtonClickPause();
    ZoomAllAxes(false);
    AfterClick(TgPlotToolBarButtonType::iptbbtZoomOut);
}

void TgPlotToolBar::DoButtonClickZoomIn() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtZoomIn))
        return;
    DoButtonClickPause();
    ZoomAllAxes(true);
    AfterClick(TgPlotToolBarButtonType::iptbbtZoomIn);
}

void TgPlotToolBar::DoButtonClickSelect() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtSelect))
        return;
    // Toggles Select and unlatches Zoom Box, so these clicks never leave both on.
    FSelectButton->SetDown(!FSelectButton->Down());
    FZoomBoxButton->SetDown(false);
    AfterClick(TgPlotToolBarButtonType::iptbbtSelect);
}

void TgPlotToolBar::DoButtonClickZoomBox() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtZoomBox))
        return;
    FSelectButton->SetDown(false);
    FZoomBoxButton->SetDown(!FZoomBoxButton->Down());
    AfterClick(TgPlotToolBarButtonType::iptbbtZoomBox);
}

void TgPlotToolBar::DoButtonClickCursor() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtCursor))
        return;
    // Toggles only; the down-change handler shows the cursors and pauses tracking.
    FCursorButton->SetDown(!FCursorButton->Down());
    AfterClick(TgPlotToolBarButtonType::iptbbtCursor);
}

void TgPlotToolBar::DoButtonClickEdit() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtEdit))
        return;
    // The editor may be modal: nothing follows it, not even the after-click event.
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->EditProperties();
}

void TgPlotToolBar::DoButtonClickCopy() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtCopy))
        return;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->CopyToClipBoard();
    AfterClick(TgPlotToolBarButtonType::iptbbtCopy);
}

void TgPlotToolBar::DoButtonClickSave() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtSave))
        return;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->Save();
    AfterClick(TgPlotToolBarButtonType::iptbbtSave);
}

void TgPlotToolBar::DoButtonClickPrint() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtPrint))
        return;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->PrintChart();
    AfterClick(TgPlotToolBarButtonType::iptbbtPrint);
}

void TgPlotToolBar::DoButtonClickPreview() {
    if (!BeforeClick(TgPlotToolBarButtonType::iptbbtPreview))
        return;
    if (IgPlotToolBarHost* host = ToolBarHost())
        host->PreviewChart();
    AfterClick(TgPlotToolBarButtonType::iptbbtPreview);
}

// Shows or hides every data cursor to match the button; turning on also pauses tracking and
// selects the first cursor, if any.
void TgPlotToolBar::CursorDownChange() {
    IgPlotToolBarHost* host = ToolBarHost();
    if (!host)
        return;
    const bool down = FCursorButton->Down();
    for (int i = 0; i < host->DataCursorCount(); ++i)
        host->GetDataCursor(i)->SetVisible(down);
    if (!down)
        return;
    host->DisableAllTracking();
    if (host->DataCursorCount() > 0)
        host->GetDataCursor(0)->SetUserSelected(true);
}

void TgPlotToolBar::SelectDownChange() {
    IgPlotToolBarHost* host = ToolBarHost();
    if (!host)
        return;
    // Entering select mode pauses tracking; the host hears the new state both on and off.
    if (FSelectButton->Down())
        host->DisableAllTracking();
    host->SyncSelectMode(FSelectButton->Down());
}

// ---------------------------------------------------------------------------------------------------
// Drawing and mouse

void TgPlotToolBar::UpdateEnabledStates() {
    // Resume is enabled only if some axis is paused, Pause only if some axis tracks; with no host
    // or no axes both are disabled.
    bool anyPaused = false, anyTracking = false;
    if (IgPlotToolBarHost* host = ToolBarHost()) {
        auto look = [&](TgPlotAxis* axis) {
            if (axis->TrackingEnabled())
                anyTracking = true;
            else
                anyPaused = true;
        };
        for (int i = 0; i < host->XAxisCount(); ++i)
            look(host->GetXAxis(i));
        for (int i = 0; i < host->YAxisCount(); ++i)
            look(host->GetYAxis(i));
    }
    FResumeButton->SetEnabledQuietly(anyPaused);
    FPauseButton->SetEnabledQuietly(anyTracking);
}

int TgPlotToolBar::GetRequiredWidth(TCanvas&) {
    // Button size plus twice the margin: 22 + 6 = 28 small, 30 + 6 = 36 large.
    return FSmallButtons ? 28 : 36;
}

void TgPlotToolBar::Draw(TCanvas& canvas, TColor backGroundColor) {
    if (!Visible())
        return;
    // Square buttons leave 3 pixels around each picture: 30 for 24-pixel images, 22 for 16.
    const int size = FSmallButtons ? 22 : 30;
    // A spacer shows only when a button of the group before it is visible; Print and Preview have
    // none after them.
    FResumePauseSpacer->SetVisible(FResumeButton->Visible() || FPauseButton->Visible());
    FAxesModeSpacer->SetVisible(FAxesModeScrollButton->Visible() || FAxesModeZoomButton->Visible());
    FZoomInOutSpacer->SetVisible(FZoomOutButton->Visible() || FZoomInButton->Visible());
    FZoomBoxCursorSpacer->SetVisible(FZoomBoxButton->Visible() || FCursorButton->Visible());
    FEditSpacer->SetVisible(FEditButton->Visible());
    UpdateEnabledStates();

    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect({FLeft, FTop, FRight + 1, FBottom});
    if (!FFlatBorder)
        gDrawEdge(canvas, DrawRect(), 1);

    // Large Resume, Pause and their spacer take 30 + 30 + 10 = 70 pixels from FLeft + 3; hidden
    // buttons take no room and keep their old DrawRect.
    int x = FLeft + kToolBarMargin;
    const int top = FTop + kToolBarMargin;
    for (auto& button : FButtonList) {
        if (!button->Visible())
            continue;
        const int width = button->FToolBar ? size : kToolBarSpacerWidth;
        button->SetDrawRect({x, top, x + width, top + size});
        button->Draw(canvas, backGroundColor);
        x += width;
    }
}

TgPlotObject* TgPlotToolBar::GetMouseOverObject(int x, int y) {
    // A visible button under the point, spacers included, overrides the base result and becomes
    // FMouseOverObject.
    TgPlotObject* result = TgPlotLayoutObject::GetMouseOverObject(x, y);
    for (auto& button : FButtonList)
        if (button->Visible() && ToolBarInside(button->DrawRect(), x, y)) {
            FMouseOverObject = button.get();
            return button.get();
        }
    return result;
}

void TgPlotToolBar::NotificationFocusChange(TObject* sender) {
    TgPlotLayoutObject::NotificationFocusChange(sender);
    YieldSelectionTo(sender);
}

void TgPlotToolBar::BuildPopupMenu(TPopupMenu* popupMenu) {
    TgPlotLayoutObject::BuildPopupMenu(popupMenu);
    AddEditMenuItem(popupMenu);
}

} // namespace kv
