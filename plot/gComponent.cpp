/*
 * Provides a custom control that paints through a fresh off-screen bitmap on each paint, limits
 * how often change requests become repaints, and saves and loads its published properties as a
 * text file. Changes enter through InvalidateChange and BackGroundChange. Inside an update block,
 * or when AutoFrameRate is on, a change only sets FNeedsRepaint. EndUpdate and the one-shot
 * held-repaint timer later turn that flag into a single Invalidate, and Paint clears it.
 * FLastUpdate, the time of the last Invalidate, starts the frame interval that InvalidateFrameRate
 * measures against. Input arrives through the control overrides, which set FUserGenerated and
 * forward to the g* hooks; subclasses override those hooks, whose defaults do nothing.
 */
#include "plot/gComponent.h"

#include "plot/gDraw.h"
#include "plot/gPropText.h"

#include "platform/core/CodePage.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Menus.h"
#include "platform/sys/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace kv {

std::vector<std::string> EnumIdents(TgBevelStyle) {
    return {"ibsNone", "ibsRaised", "ibsLowered"};
}

KV_REGISTER_CLASS(TgComponent, TCustomControl, b) {
    b.Ref("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    b.Prop("OptionSaveAllProperties", &TgComponent::OptionSaveAllProperties,
           &TgComponent::SetOptionSaveAllProperties)
        .Default(false);
    b.Prop("AutoFrameRate", &TgComponent::AutoFrameRate, &TgComponent::SetAutoFrameRate).Default(false);
    b.Prop("UpdateFrameRate", &TgComponent::UpdateFrameRate, &TgComponent::SetUpdateFrameRate).Default(60);
}

namespace {
// Sets a flag for the life of a scope, also when the scope is left by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagScope() { FFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
};
} // namespace

// FLastUpdate starts at the current time, so a frame-rate request made in the first interval is
// held like any other. The control is registered with the shared update object here and removed in
// the destructor.
TgComponent::TgComponent(TComponent* owner) : TCustomControl(owner) {
    FLastUpdate = TgUpdateObject::Instance().NowMs();
    FErrorFont = std::make_unique<TFont>();
    FErrorFont->SetColor(clRed);
    FErrorFont->SetStyle(TFontStyles{TFontStyle::fsBold});
    FErrorFont->OnChange = [this](TObject*) { InvalidateChange(); };
    TgUpdateObject::Instance().AddUpdateControl(this);
}

TgComponent::~TgComponent() {
    Destroying();
    // The error font's change handler is detached before deregistering, so no later font change
    // calls back into this object.
    FErrorFont->OnChange = nullptr;
    TgUpdateObject::Instance().RemoveUpdateControl(this);
}

// ---------------------------------------------------------------------------------------------------
// Repaint policy

void TgComponent::InvalidateChange() {
    // Three paths: an open update block only marks the change, AutoFrameRate marks it and applies
    // the frame interval, and otherwise the control is invalidated at once.
    PictureChanged();
    if (FUpdateActive) {
        FNeedsRepaint = true;
        return;
    }
    if (FAutoFrameRate) {
        FNeedsRepaint = true;
        InvalidateFrameRate();
        return;
    }
    DoInvalidateNow();
}

void TgComponent::BackGroundChange() {
    // Cleared again by PaintBackGround.
    FBackGroundChanged = true;
    PictureChanged();
    InvalidateChange();
}

// With a rate of 60 the interval is 1000/60 ≈ 16.67 ms. If the last repaint was at 1000 and now is
// 1005, due is 1016.67 and the repaint is held 11.67 ms. A rate of 0, a clock that reads earlier
// than FLastUpdate, or a time already past due all repaint now.
void TgComponent::InvalidateFrameRate() {
    if (FAutoFrameRate && FUpdateFrameRate != 0) {
        double now = TgUpdateObject::Instance().NowMs();
        const double due = FLastUpdate + 1000.0 / FUpdateFrameRate;
        // Within the frame interval of the last repaint the request waits for the end of that interval
        // (the shared tick comes only once a second: the last step of a drag would show that late).
        if (now >= FLastUpdate && now <= due) {
            HoldRepaintUntil(due - now);
            return;
        }
    }
    DoInvalidateNow();
}

// One timer is kept and is rebuilt only when the default scheduler has changed. It is one-shot
// because its handler disables it, and a running timer keeps its earlier deadline rather than
// being pushed back.
void TgComponent::HoldRepaintUntil(double ms) {
    TScheduler* scheduler = TScheduler::Default();
    if (!FHeldRepaint || FHeldRepaintScheduler != scheduler) {
        FHeldRepaint = std::make_unique<TTimer>(scheduler);
        FHeldRepaint->SetEnabled(false);
        FHeldRepaintScheduler = scheduler;
        FHeldRepaint->OnTimer = [this] {
            FHeldRepaint->SetEnabled(false);
            // Paint may already have cleared the flag, and a block opened in the meantime defers
            // the repaint to EndUpdate.
            if (FNeedsRepaint && !FUpdateActive)
                DoInvalidateNow();
        };
    }
    if (FHeldRepaint->Enabled())
        return; // already due at the end of this interval
    // 11.67 ms rounds up to 12, and anything under 1 ms becomes 1 ms, so a zero interval is never
    // set.
    FHeldRepaint->SetInterval(static_cast<uint32_t>(std::max(1.0, std::ceil(ms))));
    FHeldRepaint->SetEnabled(true);
}

void TgComponent::DoInvalidateNow() {
    FNeedsRepaint = false;
    // Starts the next frame interval that InvalidateFrameRate measures.
    FLastUpdate = TgUpdateObject::Instance().NowMs();
    Invalidate();
}

// A repaint asked for during the block is made once here, still subject to the frame interval.
void TgComponent::EndUpdate() {
    FUpdateActive = false;
    if (FNeedsRepaint)
        InvalidateFrameRate();
}

void TgComponent::SetAutoFrameRate(bool v) {
    if (v == FAutoFrameRate)
        return;
    FAutoFrameRate = v;
    // Turning the mode on redraws everything including the background. Turning it off goes through
    // EndUpdate, which also ends any open update block and flushes a waiting repaint.
    if (v)
        BackGroundChange();
    else
        EndUpdate();
}

// Shared setter body: an unchanged value does nothing, otherwise DoChangeKind picks the repaint.
void TgComponent::SetBooleanProperty(bool value, bool& field, int kind) {
    if (value == field)
        return;
    field = value;
    DoChangeKind(kind);
}

void TgComponent::SetIntegerProperty(int value, int& field, int kind) {
    if (value == field)
        return;
    field = value;
    DoChangeKind(kind);
}

void TgComponent::SetColorProperty(TColor value, TColor& field, int kind) {
    if (value == field)
        return;
    field = value;
    DoChangeKind(kind);
}

// Kind 0 repaints the picture, kind 1 also redraws the background, and any other kind stores the
// value without a repaint.
void TgComponent::DoChangeKind(int kind) {
    if (kind == 0)
        InvalidateChange();
    else if (kind == 1)
        BackGroundChange();
}

// ---------------------------------------------------------------------------------------------------
// Background

void TgComponent::SetBorderStyle(TgBevelStyle v) {
    if (v == FBorderStyle)
        return;
    FBorderStyle = v;
    BackGroundChange();
}

void TgComponent::SetCachedDrawing(bool v) {
    if (v == FCachedDrawing)
        return;
    FCachedDrawing = v;
    // Switching caching off frees the cached pixels; GetBackGroundBitmap makes a new bitmap when
    // asked again.
    if (!v)
        FBackGroundBitmap.reset();
    BackGroundChange();
}

void TgComponent::SetBackGroundPicture(const TBitmap* picture) {
    // A null or empty picture removes the background picture; otherwise its content is copied into
    // a bitmap owned here.
    if (picture && !picture->Empty()) {
        if (!FBackGroundPicture)
            FBackGroundPicture = std::make_unique<TBitmap>();
        FBackGroundPicture->Assign(picture);
    } else {
        FBackGroundPicture.reset();
    }
    BackGroundChange();
}

// Made when first asked for and sized to the component then, so a component never asked holds no
// pixels; a later size is taken at the next request (a size of nothing keeps the last one).
TBitmap* TgComponent::GetBackGroundBitmap() {
    if (!FBackGroundBitmap)
        FBackGroundBitmap = std::make_unique<TBitmap>(Width(), Height());
    else if (Width() > 0 && Height() > 0)
        FBackGroundBitmap->SetSize(Width(), Height());
    return FBackGroundBitmap.get();
}

void TgComponent::PaintBackGround(TCanvas& canvas, TColor color) {
    FBackGroundChanged = false;
    // A picture is stretched over the whole control, and then no colour fill and no border are
    // drawn.
    if (FBackGroundPicture && FBackGroundPicture->Width() != 0) {
        canvas.StretchDraw(Rect(0, 0, Width(), Height()), FBackGroundPicture.get());
        return;
    }
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(color);
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    DrawBorder(canvas);
}

// ibsNone draws no edge.
void TgComponent::DrawBorder(TCanvas& canvas) {
    if (FBorderStyle == TgBevelStyle::ibsRaised)
        gDrawEdge(canvas, ClientRect(), 1);
    else if (FBorderStyle == TgBevelStyle::ibsLowered)
        gDrawEdge(canvas, ClientRect(), 0);
}

TPoint TgComponent::GetCenterPoint() const {
    // Uses integer halves: a width of 101 with an offset of 5 gives X = 50 + 5 = 55.
    return {Width() / 2 + FOffsetX, Height() / 2 + FOffsetY};
}

bool TgComponent::OPCPropertyChanged(const std::string&, const TgOPCVariant&) {
    // Base handling takes no OPC property and reports false.
    return false;
}

void TgComponent::SetEnabled(bool v) {
    TCustomControl::SetEnabled(v);
    BackGroundChange();
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TgComponent::Paint(TCanvas& canvas) {
    // This paint shows every change made so far: a repaint held back for one of them would only paint
    // the same picture again.
    FNeedsRepaint = false;
    PaintOffScreen(canvas);
}

// The whole picture is built off-screen and copied to the target in one Draw. Nothing is drawn at
// zero width or height. Lock and Unlock bracket the work, and the outer catch ensures Unlock runs
// after any std::exception. The bitmap lives only for this call.
void TgComponent::PaintOffScreen(TCanvas& target) {
    if (Width() <= 0 || Height() <= 0)
        return;
    Lock();
    try {
        FOffScreenBitmap = std::make_unique<TBitmap>(Width(), Height());
        // A transparent control needs an alpha image, because the default bitmap has no alpha to
        // leave clear.
        if (Transparent()) {
            // Left clear where nothing is drawn, so the parent shows through when it is copied.
            FOffScreenBitmap->Image() = QImage(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
            FOffScreenBitmap->Image().fill(Qt::transparent);
        }
        TCanvas& c = *FOffScreenBitmap->Canvas();
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Pen()->SetStyle(TPenStyle::psSolid);
        try {
            gPaint(c);
        } catch (const std::exception& e) {
            // A failed paint shows why instead of a half-drawn plot.
            c.SetClipRect(nullptr);
            c.Brush()->SetStyle(TBrushStyle::bsSolid);
            c.Brush()->SetColor(clBlack);
            TRect r = ClientRect();
            c.FillRect(r);
            gDrawText(c, e.what(), r, gtoLeft | gtoTop | gtoWordBreak, true, clWhite);
        }
        // OnPaint runs after gPaint, so the user's drawing lies on top of the control's own.
        if (OnPaint)
            OnPaint(this, c);
        target.Draw(0, 0, FOffScreenBitmap.get());
    } catch (const std::exception&) {
        // Painting never raises; the window keeps what it showed.
    }
    FOffScreenBitmap.reset();
    Unlock();
}

// Paints straight into a bitmap of the current size. There is no lock, no error panel and no
// OnPaint, so an exception from gPaint or from saving reaches the caller.
void TgComponent::SaveImageToBitmap(const std::string& fileName) {
    TBitmap bitmap(Width(), Height());
    gPaint(*bitmap.Canvas());
    bitmap.SaveToFile(fileName);
}

// ---------------------------------------------------------------------------------------------------
// Input

void TgComponent::gGotFocus() {
    FHasFocus = true;
    InvalidateNow();
}

void TgComponent::gLostFocus() {
    try {
        FHasFocus = false;
        // Releasing the left button at (0, 0) ends any drag that was under way when focus left;
        // errors from the hook are swallowed.
        gMouseUp(TMouseButton::mbLeft, TShiftState{}, 0, 0);
        InvalidateNow();
    } catch (const std::exception&) {
    }
}

void TgComponent::gWantSpecialKey(std::uint16_t&, std::int32_t&) {}
void TgComponent::gKeyUp(std::uint16_t&, TShiftState) {}
void TgComponent::gKeyDown(std::uint16_t&, TShiftState) {}
void TgComponent::gKeyPress(char&) {}
void TgComponent::gMouseDown(TMouseButton, TShiftState, int, int) {}
void TgComponent::gMouseUp(TMouseButton, TShiftState, int, int) {}
void TgComponent::gMouseMove(TShiftState, int, int) {}
void TgComponent::gDblClick() {}
bool TgComponent::gMouseWheel(int, TShiftState, TPoint) {
    return false;
}

// Runs the base handler and then the hook while FUserGenerated is set. Any handler that consumes
// the key sets it to 0, which is what the return value reports.
bool TgComponent::KeyDown(std::uint16_t& key, TShiftState shift) {
    FlagScope user(FUserGenerated);
    try {
        TCustomControl::KeyDown(key, shift);
        gKeyDown(key, shift);
    } catch (const std::exception&) {
    }
    return key == 0;
}

bool TgComponent::KeyUp(std::uint16_t& key, TShiftState shift) {
    FlagScope user(FUserGenerated);
    try {
        TCustomControl::KeyUp(key, shift);
        gKeyUp(key, shift);
    } catch (const std::exception&) {
    }
    return key == 0;
}

bool TgComponent::KeyPress(char& key) {
    FlagScope user(FUserGenerated);
    try {
        TCustomControl::KeyPress(key);
        gKeyPress(key);
    } catch (const std::exception&) {
    }
    return key == 0;
}

// Mouse hooks run before the base handler, the opposite order to the key handlers.
void TgComponent::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FlagScope user(FUserGenerated);
    gMouseDown(button, shift, x, y);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TgComponent::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FlagScope user(FUserGenerated);
    gMouseUp(button, shift, x, y);
    TCustomControl::MouseUp(button, shift, x, y);
}

void TgComponent::MouseMove(TShiftState shift, int x, int y) {
    FlagScope user(FUserGenerated);
    gMouseMove(shift, x, y);
    TCustomControl::MouseMove(shift, x, y);
}

void TgComponent::DblClick() {
    FlagScope user(FUserGenerated);
    gDblClick();
    TCustomControl::DblClick();
}

// ---------------------------------------------------------------------------------------------------
// Property text file

void TgComponent::SavePropertiesToFile(const std::string& fileName) {
    // The saved file starts with a "File Type = <class name>" line. Subclasses add names to the
    // exclusion list through AddSaveExclusions. Unless OptionSaveAllProperties is set, layout and
    // common control settings are left out as well. Any error is rethrown as EKvError with the
    // cause appended.
    try {
        TStringList exclude;
        exclude.Add("Name");
        exclude.Add("OPCItems"); // the layout's value, not a property of the file
        AddSaveExclusions(exclude);
        if (!FOptionSaveAllProperties)
            for (const char* n : {"Left", "Top", "Width", "Height", "Align", "Cursor", "ShowHint", "Tag",
                                  "Visible", "Enabled", "Hint", "HelpContext"})
                exclude.Add(n);
        TStringList lines;
        lines.Add("File Type = " + ClassName());
        gWritePropertyText(*this, "", lines, DifferentialSave(), &exclude);
        gSavePropertyLinesToFile(lines, fileName);
    } catch (const std::exception& e) {
        throw EKvError("Error Saving Properties - " + std::string(e.what()));
    }
}

void TgComponent::LoadPropertiesFromFile(const std::string& fileName) {
    try {
        TStringList lines;
        // The file is read before BeginUpdate, so a failed read opens no update block.
        gLoadPropertyLinesFromFile(fileName, lines);
        BeginUpdate();
        // The update block closes on every exit, so a bad line never leaves repaints held.
        struct EndGuard {
            TgComponent* c;
            ~EndGuard() { c->EndUpdate(); }
        } guard{this};
        gReadPropertyText(*this, "", lines);
    } catch (const std::exception& e) {
        throw EKvError("Error Loading Properties - " + std::string(e.what()));
    }
}

bool TgComponent::IsLoading() const {
    // True while this class loads as well as while the base class does.
    return FLoading || TCustomControl::IsLoading();
}

bool TgComponent::GetDesigning() {
    // False unless an OnGetDesigning handler sets it.
    bool designing = false;
    if (OnGetDesigning)
        OnGetDesigning(this, designing);
    return designing;
}

TTypeKind TgComponent::GetPropertyKind(const std::string& propertyName) {
    return gGetPropertyKind(*this, propertyName);
}

} // namespace kv
