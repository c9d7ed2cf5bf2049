// Up-down buttons, the status bar and the progress bar.

#include "platform/gui/StdBars.h"

#include "platform/gui/StdCtrlsSupport.h"
#include "platform/gui/StdPanels.h"
#include "platform/gui/WidgetBridge.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace kv {

// Each overload picks its identifier list by the parameter's type alone; the value passed is
// ignored.
std::vector<std::string> EnumIdents(TUDBtnType) {
    return {"btNext", "btPrev"};
}
std::vector<std::string> EnumIdents(TUDOrientation) {
    return {"udHorizontal", "udVertical"};
}
std::vector<std::string> EnumIdents(TProgressBarOrientation) {
    return {"pbHorizontal", "pbVertical"};
}

// ---------------------------------------------------------------------------------------------------
// Up-down

KV_REGISTER_CLASS(TUpDown, TCustomControl, b) {
    b.Ref("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    b.Prop("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    b.Prop("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    b.Prop("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    b.Prop("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation)
        .Default(TUDOrientation::udVertical);
    b.Prop("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    TabProps(b, false);
    b.Prop("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    b.Event("OnChanging", &TUpDown::OnChanging);
    b.Event("OnChangingEx", &TUpDown::OnChangingEx);
    b.Event("OnClick", &TUpDown::OnClick);
}

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
    // Steps happen in MouseDown, on the press rather than the release.
    FClickOnMouseUp = false;
    // Each press steps, however quickly it follows the last.
    FDoubleClicks = false;
    SetBounds(0, 0, 16, 24);
}

void TUpDown::SetPosition(int v) {
    if (!IsLoading()) {
        // Min and Max may be in either order: with Min 10 and Max 0, SetPosition(15) becomes 10.
        // While loading, the value is stored unchecked and no handler runs.
        v = std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
        // An unchanged value or a vetoing handler leaves the position as it was; the handlers see
        // direction updNone.
        if (v == FPosition || !CanChange(v, TUpDownDirection::updNone))
            return;
    }
    FPosition = v;
    UpdateAssociate();
    Invalidate();
}

bool TUpDown::CanChange(int newValue, TUpDownDirection direction) {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    // OnChangingEx runs only if OnChanging left the change allowed, and it receives the value as
    // int16_t.
    if (allow && OnChangingEx)
        OnChangingEx(this, allow, static_cast<int16_t>(newValue), direction);
    return allow;
}

void TUpDown::SetOrientation(TUDOrientation v) {
    FOrientation = v;
    Invalidate();
}

void TUpDown::SetAssociate(TWinControl* c) {
    FAssociate = c;
    // Registering for free notification lets Notification clear FAssociate when that control goes
    // away.
    if (c)
        c->FreeNotification(this);
    UpdateAssociate();
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FAssociate)
        FAssociate = nullptr;
}

void TUpDown::UpdateAssociate() {
    // The associate shows the position as decimal text and is left alone during loading.
    if (FAssociate && !IsLoading())
        FAssociate->SetText(std::to_string(FPosition));
}

void TUpDown::ArrowClick(TUDBtnType button) {
    int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // Next steps toward Max and Prev toward Min, so a reversed range flips the sign: with Min 10,
    // Max 0 and Increment 2, btNext steps by -2.
    int step = (button == TUDBtnType::btNext ? 1 : -1) * (FMin <= FMax ? 1 : -1) * FIncrement;
    int next = FPosition + step;
    // The handlers see the unclamped value, so that a press at an end of the range is recognisable.
    if (!CanChange(next, button == TUDBtnType::btNext ? TUpDownDirection::updUp : TUpDownDirection::updDown))
        return;
    // Past an end the value wraps or stops: with a range of 0 to 100, Position 100 and Increment
    // 5, btNext shows 105 to the handlers, then becomes 0 with Wrap and 100 without it.
    if (next > hi)
        next = FWrap ? lo : hi;
    else if (next < lo)
        next = FWrap ? hi : lo;
    if (next != FPosition) {
        FPosition = next;
        UpdateAssociate();
    }
    // Repaint and OnClick still happen when the position could not move.
    Invalidate();
    if (OnClick)
        OnClick(this, button);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !FEnabled)
        return;
    // When vertical the top half steps next, and when horizontal the right half does; on the
    // default 16 by 24 control, y below 12 is next.
    bool next = FOrientation == TUDOrientation::udVertical ? y < FHeight / 2 : x >= FWidth / 2;
    ArrowClick(next ? TUDBtnType::btNext : TUDBtnType::btPrev);
}

void TUpDown::Paint(TCanvas& canvas) {
    bool vertical = FOrientation == TUDOrientation::udVertical;
    // Integer halving gives any odd pixel to the second half.
    TRect halves[2] = {vertical ? TRect{0, 0, FWidth, FHeight / 2} : TRect{0, 0, FWidth / 2, FHeight},
                       vertical ? TRect{0, FHeight / 2, FWidth, FHeight}
                                : TRect{FWidth / 2, 0, FWidth, FHeight}};
    for (int i = 0; i < 2; ++i) {
        TRect r = halves[i];
        // The half is framed twice, first with the outer pair of colours and then with the inner
        // pair, before its face is filled.
        Frame3D(canvas, r, cl3DLight, cl3DDkShadow, 1);
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        canvas.Brush()->SetColor(clBtnFace);
        canvas.FillRect(r);
        // Arrow centres come from the unframed halves, so the frames do not shift them.
        int cx = (halves[i].Left + halves[i].Right) / 2, cy = (halves[i].Top + halves[i].Bottom) / 2;
        // A disabled control draws its arrows in gray.
        canvas.Brush()->SetColor(FEnabled ? clBtnText : clGrayText);
        canvas.Pen()->SetColor(FEnabled ? clBtnText : clGrayText);
        // Up (or left) arrow on the first half, down (or right) on the second.
        bool first = i == 0;
        if (vertical)
            canvas.Polygon(first ? std::vector<TPoint>{{cx - 2, cy + 1}, {cx + 2, cy + 1}, {cx, cy - 1}}
                                 : std::vector<TPoint>{{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}});
        else
            canvas.Polygon(first ? std::vector<TPoint>{{cx + 1, cy - 2}, {cx + 1, cy + 2}, {cx - 1, cy}}
                                 : std::vector<TPoint>{{cx - 1, cy - 2}, {cx - 1, cy + 2}, {cx + 1, cy}});
    }
}

// ---------------------------------------------------------------------------------------------------
// Status bar and progress bar

KV_REGISTER_CLASS(TStatusBar, TCustomControl, b) {
    b.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(TAlign::alBottom);
    ColorProps(b, clBtnFace, false);
    FontProps(b);
    b.Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    b.Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 200, 19);
    // A status bar docks at the bottom from creation, which matches its Align default.
    SetAlign(TAlign::alBottom);
}

void TStatusBar::SetSimplePanel(bool v) {
    FSimplePanel = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& v) {
    FSimpleText = v;
    Invalidate();
}

void TStatusBar::AddPanel(int width) {
    // A new panel starts with empty text.
    FPanels.push_back({width, {}});
    Invalidate();
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
    // Panel indexes are checked by at(), so an index out of range throws std::out_of_range.
    FPanels.at(static_cast<std::size_t>(index)).text = text;
    Invalidate();
}

const std::string& TStatusBar::PanelText(int index) const {
    return FPanels.at(static_cast<std::size_t>(index)).text;
}

void TStatusBar::Paint(TCanvas& canvas) {
    auto panel = [&](int left, int right, const std::string& text) {
        TRect r{left, 2, right, FHeight};
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        // A clear brush lets the text draw without filling the panel.
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        TRect t{r.Left + 2, r.Top, r.Right - 1, r.Bottom};
        canvas.DrawText(text, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    };
    // One panel across the whole width shows SimpleText when SimplePanel is set or when no panels
    // exist.
    if (FSimplePanel || FPanels.empty()) {
        panel(0, FWidth, FSimpleText);
        return;
    }
    int x = 0;
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        // Each panel takes its own width, the last one stretches to the right edge, and two pixels
        // are left after each. With a width of 200 and panels of 50, 80 and 30, they span 0 to 48,
        // 50 to 128 and 130 to 198.
        int right = i + 1 == FPanels.size() ? FWidth : x + FPanels[i].width;
        panel(x, right - 2, FPanels[i].text);
        x = right;
    }
}

KV_REGISTER_CLASS(TProgressBar, TWinControl, b) {
    b.Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    b.Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    b.Prop("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation)
        .Default(TProgressBarOrientation::pbHorizontal);
    b.Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    b.Prop("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
    b.Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, &NewBridge<QProgressBar>) {
    // The bridge was created with NewBridge<QProgressBar>, so FWidget is a QProgressBar.
    auto* p = static_cast<QProgressBar*>(FWidget);
    // No percentage text is shown on the bar.
    p->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
    // Pushes the default Min, Max, Position and Orientation to the widget.
    Apply();
}

void TProgressBar::Apply() {
    auto* p = static_cast<QProgressBar*>(FWidget);
    // A Max below Min is raised to Min for the widget only: Min 50 with Max 10 gives a range of 50
    // to 50, so every position shows as 50.
    p->setRange(FMin, std::max(FMin, FMax));
    p->setValue(std::clamp(FPosition, FMin, std::max(FMin, FMax)));
    p->setOrientation(FOrientation == TProgressBarOrientation::pbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TProgressBar::SetMin(int v) {
    FMin = v;
    Apply();
}
void TProgressBar::SetMax(int v) {
    FMax = v;
    Apply();
}
void TProgressBar::SetPosition(int v) {
    // While loading, the value is stored as given without clamping; Apply still clamps what the
    // widget shows.
    FPosition = IsLoading() ? v : std::clamp(v, FMin, std::max(FMin, FMax));
    Apply();
}
void TProgressBar::SetOrientation(TProgressBarOrientation v) {
    FOrientation = v;
    Apply();
}

} // namespace kv
