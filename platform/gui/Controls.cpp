/*
 * Implements a Qt-backed control hierarchy in which every control owns one QWidget and mirrors its
 * geometry, visibility, font, colour and cursor onto it. TControlBridge receives the widget's
 * paint, mouse, key, focus and resize events and turns them into calls on the control: Paint draws
 * through a TCanvas into an image, and key events pass through the form's preview, the control,
 * dialog keys and accelerators in turn. TWinControl keeps an ordered list of child controls whose
 * widgets live under its own, lays out aligned and anchored children in AlignControls, and deletes
 * its children when it dies. The registration blocks publish the streamed properties and events of
 * each class.
 */
#include "platform/gui/Controls.h"

#include "platform/gui/Forms.h"
#include "platform/gui/IdleRelease.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/WidgetBridge.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <unordered_map>

namespace kv {

// Name lists used to stream these enums, one overload per enum type, picked by the type of the
// unused argument.
std::vector<std::string> EnumIdents(TAlign) {
    return {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
}
std::vector<std::string> EnumIdents(TAnchorKind) {
    return {"akLeft", "akTop", "akRight", "akBottom"};
}
std::vector<std::string> EnumIdents(TMouseButton) {
    return {"mbLeft", "mbRight", "mbMiddle"};
}
std::vector<std::string> EnumIdents(TShiftItem) {
    return {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"};
}
std::vector<std::string> EnumIdents(TAlignment) {
    return {"taLeftJustify", "taRightJustify", "taCenter"};
}
std::vector<std::string> EnumIdents(TBevelCut) {
    return {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
}
std::vector<std::string> EnumIdents(TBorderStyle) {
    return {"bsNone", "bsSingle"};
}

// Cursor values are mapped by value rather than listed by position; the table is built once, on
// the first call.
const TIdentMap& CursorIdents() {
    static const TIdentMap m{{
        {crDefault, "crDefault"},     {crNone, "crNone"},
        {crArrow, "crArrow"},         {crCross, "crCross"},
        {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"},       {crUpArrow, "crUpArrow"},
        {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},
        {crVSplit, "crVSplit"},       {crNo, "crNo"},
        {crAppStart, "crAppStart"},   {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
    }};
    return m;
}

namespace {
// crDefault, crArrow and any value not listed fall through to the plain arrow; crNoDrop and crNo
// share one shape. SetCursor handles crDefault itself, so that case never reaches here from it.
Qt::CursorShape QtCursor(TCursor c) {
    switch (c) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

// Builds the set from Qt's modifier and button flags only; ssDouble is never set here, and the
// double-click path adds it itself.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s.Include(TShiftItem::ssShift);
    if (mods & Qt::AltModifier)
        s.Include(TShiftItem::ssAlt);
    if (mods & Qt::ControlModifier)
        s.Include(TShiftItem::ssCtrl);
    if (buttons & Qt::LeftButton)
        s.Include(TShiftItem::ssLeft);
    if (buttons & Qt::RightButton)
        s.Include(TShiftItem::ssRight);
    if (buttons & Qt::MiddleButton)
        s.Include(TShiftItem::ssMiddle);
    return s;
}

// Digits and letters map to their ASCII codes, so Qt::Key_C gives 'A' + 2 = 'C'. Function keys
// count up from VK_F1, so Key_F3 gives VK_F1 + 2. Any key not handled yields 0, which the key
// handlers read as "no key".
std::uint16_t VirtualKeyOf(int k, bool keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab; it becomes plain Tab, and the shift travels in the shift
    // state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // The keypad flag separates the keypad's plus and minus from the main keyboard's; Equal and
    // Underscore share a key with plus and minus, so they map to the same codes.
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Bridge

QWidget* TControlBridge::Holder() {
    // Never shown and never freed: the widgets it still holds at the end go with their controls.
    static QWidget* const holder = new QWidget;
    return holder;
}

// Mouse tracking makes moves arrive with no button held, so MouseMove also fires on hover. Mouse
// events a widget leaves unhandled may still propagate to its parent widget.
void TControlBridge::Attach(QWidget* w, TControl*) {
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_NoMousePropagation, false);
}

namespace {
// The image each control that draws on a whole image keeps from one paint to the next: a graph repainted
// at every event of a drag would otherwise allocate a new one each time and fault its pages in. They
// stay while the program is busy and go at the idle release, with the drawing caches. Only large ones
// are kept: the allocator maps a large image afresh at each paint, while a small one comes from the
// heap's free blocks at little cost, and small ones kept among the window's lasting objects would leave
// holes in the heap once let go.
constexpr qsizetype KEPT_IMAGE_MIN_BYTES = 128 * 1024;

// Four bytes per ARGB32 pixel, computed in qsizetype so that large sizes cannot overflow int. For
// example, 200 by 200 is 160000 bytes and is kept, while 150 by 200 is 120000 bytes and is not.
bool KeepsPaintImage(QSize size) {
    return qsizetype(size.width()) * size.height() * 4 >= KEPT_IMAGE_MIN_BYTES;
}

// Images are keyed by control address. The idle-release hook is registered once, by the
// initialiser of the static flag, and it drops every kept image.
std::unordered_map<const TControl*, QImage>& PaintImages() {
    // Never freed: controls may still go in static destruction.
    static auto* images = new std::unordered_map<const TControl*, QImage>;
    static const bool registered = [] {
        TIdleRelease::Register([] { images->clear(); });
        return true;
    }();
    (void)registered;
    return *images;
}

// The control's kept image at `size`, taken out for one paint (a paint inside it, or a release, cannot
// pull it from under the painting); KeepPaintImage puts it back.
QImage TakePaintImage(const TControl* c, QSize size) {
    TIdleRelease::Due();
    QImage img;
    auto& images = PaintImages();
    // Taking the image out of the map means a nested paint of the same control finds nothing and
    // makes its own image.
    if (auto it = images.find(c); it != images.end()) {
        img = std::move(it->second);
        images.erase(it);
    }
    // An image of another size is discarded. The contents are not cleared here, because Paint
    // fills the whole image before drawing.
    if (img.size() != size)
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void KeepPaintImage(const TControl* c, QImage&& img) {
    // Overwrites any image already stored for the control, such as one that a nested paint put
    // back.
    PaintImages()[c] = std::move(img);
}

void ForgetPaintImage(const TControl* c) {
    // Called from the destructor, so the map keeps no entry under the address of a freed control.
    PaintImages().erase(c);
}
} // namespace

// Draws the control into an image, either reused or new, through a canvas, then blends that image
// onto the widget one region rectangle at a time.
void TControlBridge::Paint(QWidget* w, TControl* c, const QRegion& region) {
    // Only the area to repaint is drawn: a small control changing in front of a large one repaints that
    // little of it. A control that draws only through the canvas gets an image of just that area.
    const QRect area = region.boundingRect() & w->rect();
    // Whether the background is opaque decides both the Qt attribute and the fill colour below.
    const bool opaque = c->OpaqueBackground();
    if (c->MarkOpaque() && !opaque)
        w->update(); // nothing was painted behind this time: once more, with the parent
    if (area.isEmpty())
        return;
    // A canvas-only control gets an image of just the repaint area. Any other control gets the
    // full widget, so drawn starts at (0,0).
    const QRect drawn = c->PaintsThroughCanvas() ? area : w->rect();
    // Only full-widget images are kept. Their size stays the same from one paint to the next,
    // whereas the repaint area changes and would rarely match.
    const bool keep = !c->PaintsThroughCanvas() && KeepsPaintImage(drawn.size());
    QImage img =
        keep ? TakePaintImage(c, drawn.size()) : QImage(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    // A null image, from a failed allocation, leaves the paint undone.
    if (img.isNull())
        return;
    // An opaque control starts on its colour with alpha forced to 255. Any other control starts
    // fully transparent, so the parent shows through where it draws nothing.
    img.fill(opaque ? (0xFF000000u | ToQRgb(c->Color())) : 0u);
    TCanvas local;
    // A TCustomControl has its own canvas, whose state lasts between paints; other controls draw
    // on a temporary one.
    auto* custom = dynamic_cast<TCustomControl*>(c);
    TCanvas& canvas = custom ? *custom->Canvas() : local;
    // The offset puts control coordinates onto image pixels: with drawn at (10,20), the control's
    // point (10,20) lands on image pixel (0,0).
    canvas.SetTarget(&img, {drawn.left(), drawn.top()});
    // TRect's right and bottom edges are exclusive, while QRect's right() is inclusive. A QRect at
    // x 10 of width 40 has right() 49, which becomes Right 50.
    const TRect clip{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    canvas.SetClipRect(&clip);
    canvas.Font()->Assign(c->Font());
    canvas.Brush()->SetColor(c->Color());
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    // The pen is reset on every paint, so a shared canvas never carries the previous paint's pen
    // into this one.
    canvas.Pen()->SetColor(clBlack);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetMode(TPenMode::pmCopy);
    c->Paint(canvas);
    // Detached after painting, so the canvas holds no pointer to an image that is about to be
    // moved or freed.
    canvas.SetTarget(nullptr);
    canvas.SetClipRect(nullptr);
    // Rectangle by rectangle: within one rectangle Qt blends the image in one go, where a clip of
    // several would make it blend span by span, handing larger jobs to its worker threads.
    QPainter p(w);
    for (const QRect& r : region) {
        p.setClipRect(r);
        // The source rectangle is moved into image coordinates by subtracting the image's origin
        // in the widget.
        p.drawImage(r.topLeft(), img, r.translated(-drawn.topLeft()));
    }
    if (keep)
        KeepPaintImage(c, std::move(img));
}

namespace {
// Any button other than right or middle, extra buttons included, counts as left.
TMouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton)
        return TMouseButton::mbRight;
    if (b == Qt::MiddleButton)
        return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}
// The float position is truncated toward zero, so -0.5 becomes 0 and counts as inside in
// MouseRelease's bounds test.
int X(const QMouseEvent* e) {
    return static_cast<int>(e->position().x());
}
int Y(const QMouseEvent* e) {
    return static_cast<int>(e->position().y());
}
} // namespace

void TControlBridge::MousePress(TControl* c, QMouseEvent* e, bool doubleClick) {
    if (!c->Enabled())
        return;
    // A double click's release is no click: the first click of the pair was one.
    c->FMouseDownInside = e->button() == Qt::LeftButton && !doubleClick;
    // The pressed button is added explicitly, so the shift state always names the button that
    // caused this event.
    TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons() | e->button());
    if (doubleClick)
        shift.Include(TShiftItem::ssDouble);
    c->MouseDown(ButtonOf(e->button()), shift, X(e), Y(e));
}

// A click needs a left press without a double click, then a left release inside the control's
// bounds. Click fires before MouseUp, and a right-button release opens the popup menu after
// MouseUp.
void TControlBridge::MouseRelease(TControl* c, QMouseEvent* e) {
    if (!c->Enabled())
        return;
    // Dragging out before release cancels the click: a press inside followed by a release at x =
    // -3, or at x = Width, does not click.
    bool click = c->FClickOnMouseUp && c->FMouseDownInside && e->button() == Qt::LeftButton && X(e) >= 0 &&
                 Y(e) >= 0 && X(e) < c->Width() && Y(e) < c->Height();
    c->FMouseDownInside = false;
    if (click)
        c->Click();
    // On release, Qt's buttons() no longer contains the released button, so the state shows only
    // the buttons still held.
    c->MouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), X(e), Y(e));
    if (e->button() == Qt::RightButton && c->PopupMenu())
        c->PopupMenu()->Popup(c->ClientToScreen({X(e), Y(e)}).X, c->ClientToScreen({X(e), Y(e)}).Y);
}

void TControlBridge::MouseMove(TControl* c, QMouseEvent* e) {
    if (c->Enabled())
        c->MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), X(e), Y(e));
}

void TControlBridge::DoubleClick(TControl* c) {
    if (c->Enabled())
        c->DblClick();
}

// Not gated on Enabled, unlike the mouse handlers. Only the vertical angle delta is passed, along
// with the global screen position. The return value tells Qt whether a handler took the event.
bool TControlBridge::Wheel(TControl* c, QWheelEvent* e) {
    QPoint global = e->globalPosition().toPoint();
    return c->DoMouseWheel(ShiftStateOf(e->modifiers(), e->buttons()), e->angleDelta().y(),
                           {global.x(), global.y()});
}

// Returns true once some stage consumes the key. The stages run in order: the form's preview, the
// control's KeyDown, the form's dialog keys, Alt accelerators, and last the typed character
// through KeyPress.
bool TControlBridge::KeyPress(TControl* c, QKeyEvent* e) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w)
        return false;
    // A key code of 0 skips every key-code stage, but the event's text can still reach KeyPress.
    std::uint16_t key = VirtualKeyOf(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
    TShiftState shift = ShiftStateOf(e->modifiers(), Qt::NoButton);
    TCustomForm* form = c->ParentForm();
    // A form with KeyPreview sees its controls' keys first.
    if (key && form && form != c && form->KeyPreview() && form->KeyDown(key, shift))
        return true;
    if (key && w->KeyDown(key, shift))
        return true;
    // Enter and Escape reach the dialog's default and cancel buttons.
    if (key && form && !(key == VK_RETURN && dynamic_cast<TMemo*>(c)) && form->DialogKey(key, shift))
        return true;
    // Alt+letter or digit is a system key: it clicks the control whose caption has that accelerator,
    // and is never typed.
    const bool alt = shift.Contains(TShiftItem::ssAlt) && !shift.Contains(TShiftItem::ssCtrl);
    // Alt together with Ctrl is not taken as an accelerator. An Alt accelerator is consumed even
    // when the control has no form.
    if (alt && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        if (form)
            form->DialogChar(static_cast<char>(key));
        return true;
    }
    // Only a one-byte UTF-8 text, that is an ASCII character, goes to KeyPress. Longer texts such
    // as accented letters fall through and are reported as unhandled.
    QByteArray text = e->text().toUtf8();
    if (text.size() == 1) {
        char ch = text[0];
        if (w->KeyPress(ch))
            return true;
    }
    return false;
}

// Key releases skip the form preview and dialog stages, and go only to the control's KeyUp.
bool TControlBridge::KeyRelease(TControl* c, QKeyEvent* e) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w)
        return false;
    std::uint16_t key = VirtualKeyOf(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
    return key && w->KeyUp(key, ShiftStateOf(e->modifiers(), Qt::NoButton));
}

// Only windowed controls have enter and exit events; focus changes on other controls are ignored.
void TControlBridge::FocusIn(TControl* c) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
        w->DoEnter();
}

void TControlBridge::FocusOut(TControl* c) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
        w->DoExit();
}

void TControlBridge::Resized(TControl* c, QWidget* w) {
    // Only top-level windows are sized from outside; children follow their bounds.
    if (w->isWindow())
        if (auto* f = dynamic_cast<TCustomForm*>(c))
            f->WindowResized(w->width(), w->height());
}

// ---------------------------------------------------------------------------------------------------
// TControl

KV_REGISTER_CLASS(TSizeConstraints, TPersistent, b) {
    // A zero limit means no limit; SetBounds applies a limit only when it is above zero.
    b.Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    b.Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    b.Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    b.Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Only the properties every control has; each class publishes the rest it uses.
KV_REGISTER_CLASS(TControl, TComponent, b) {
    b.Prop("Left", &TControl::Left, &TControl::SetLeft);
    b.Prop("Top", &TControl::Top, &TControl::SetTop);
    b.Prop("Width", &TControl::Width, &TControl::SetWidth);
    b.Prop("Height", &TControl::Height, &TControl::SetHeight);
    b.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(TAlign::alNone);
    b.Prop("Anchors", &TControl::Anchors, &TControl::SetAnchors)
        .Default(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop});
    // The setter ignores its argument. The constraints object is created with the control and is
    // never replaced.
    b.Prop("Constraints", &TControl::Constraints, [](TControl&, TSizeConstraints*) {});
    // Cursors are streamed by name through the cursor table, because they are plain numbers rather
    // than an enum with a name list.
    b.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor)
        .Default(crDefault)
        .Idents(CursorIdents(), "TCursor");
    b.Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    b.Prop("Hint", &TControl::Hint, &TControl::SetHint);
    b.Prop("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    b.Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    b.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    b.Event("OnClick", &TControl::OnClick);
    b.Event("OnDblClick", &TControl::OnDblClick);
    b.Event("OnMouseDown", &TControl::OnMouseDown);
    b.Event("OnMouseMove", &TControl::OnMouseMove);
    b.Event("OnMouseUp", &TControl::OnMouseUp);
    b.Event("OnMouseWheel", &TControl::OnMouseWheel);
}

// The widget is built by the factory, which is given the new control. It stays hidden until
// InsertControl shows it according to FVisible. A font change made anywhere except
// ParentFontChanged clears ParentFont, so an explicit font stops following the parent.
TControl::TControl(TComponent* owner, TWidgetFactory make)
    : TComponent(owner), FWidget(make(this)), FConstraints(std::make_unique<TSizeConstraints>()),
      FFont(std::make_unique<TFont>()) {
    FWidget->hide();
    FFont->OnChange = [this](TObject*) {
        if (!FSettingFont)
            FParentFont = false;
        FontChanged();
    };
}

// Steps run in order. The control leaves its parent's list without re-parenting its widget, and
// the parent realigns unless it is dying too. Signals are then blocked, and the bridge mark is
// cleared so FromWidget cannot return this control, before the widget is deleted.
TControl::~TControl() {
    Destroying();
    ForgetPaintImage(this);
    // The widget dies where it is: re-parenting it to nothing first would walk the window's whole focus
    // chain, for each control of a window that frees its controls one by one.
    if (TWinControl* parent = FParent) {
        parent->TakeControl(this);
        FWidget->hide();
        if (!parent->IsDestroying())
            parent->AlignControls();
    }
    // The derived parts are gone: nothing the widget emits while it dies may reach them.
    FWidget->blockSignals(true);
    for (QObject* o : FWidget->findChildren<QObject*>())
        o->blockSignals(true);
    if (auto* mark = dynamic_cast<TBridgeMark*>(FWidget))
        mark->Unmark();
    delete FWidget;
    FWidget = nullptr;
}

// Walks up from the widget to the nearest marked ancestor, so a Qt child widget inside a control
// resolves to that control. Returns null when no ancestor is marked.
TControl* TControl::FromWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const auto* mark = dynamic_cast<const TBridgeMark*>(w);
        if (mark && mark->Marked())
            return mark->Marked();
    }
    return nullptr;
}

// Only direct self-parenting is caught here; InsertControl catches deeper cycles. Passing null
// just detaches the control.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent)
        return;
    if (parent == this)
        throw EKvError("A control cannot be its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Together with FreeNotification in SetPopupMenu, this keeps FPopupMenu from pointing at a
    // freed menu.
    if (operation == TOperation::opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

// Top-level windows are sized by the window system, so only child widgets are placed here.
// Negative sizes are clamped to 0.
void TControl::ApplyGeometry() {
    if (FWidget && !FWidget->isWindow())
        FWidget->setGeometry(FLeft, FTop, std::max(0, FWidth), std::max(0, FHeight));
}

// Records the distance from the right and bottom edges of the parent's client area. With a client
// width of 300, Left 200 and Width 80, FAnchorRight is 20.
void TControl::RecordAnchors() {
    if (FParent) {
        FAnchorRight = FParent->ClientWidth() - (FLeft + FWidth);
        FAnchorBottom = FParent->ClientHeight() - (FTop + FHeight);
    }
}

// Constraints apply to the size only, never to the position. The minimum is applied after the
// maximum, so it wins when the two conflict: with MaxWidth 100 and MinWidth 120, a width of 150
// becomes 120.
void TControl::SetBounds(int left, int top, int width, int height) {
    auto limit = [](int v, int lo, int hi) {
        if (hi > 0 && v > hi)
            v = hi;
        if (lo > 0 && v < lo)
            v = lo;
        return v;
    };
    width = limit(width, FConstraints->MinWidth(), FConstraints->MaxWidth());
    height = limit(height, FConstraints->MinHeight(), FConstraints->MaxHeight());
    bool resized = width != FWidth || height != FHeight;
    bool moved = left != FLeft || top != FTop;
    if (!resized && !moved)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    ApplyGeometry();
    // While the parent is aligning, anchors are not re-recorded and no nested alignment starts.
    // Otherwise, moving an aligned control makes the parent re-place it and its siblings.
    if (FParent && !FParent->FAligning) {
        RecordAnchors();
        if (FAlign != TAlign::alNone)
            FParent->AlignControls();
    }
    // No OnResize fires while the control is being streamed in.
    if (resized && !IsLoading())
        Resize();
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

TPoint TControl::ClientToScreen(TPoint p) const {
    QPoint g = FWidget->mapToGlobal(QPoint(p.X, p.Y));
    return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    QPoint l = FWidget->mapFromGlobal(QPoint(p.X, p.Y));
    return {l.x(), l.y()};
}

// The parent re-lays out every child, not only this one.
void TControl::SetAlign(TAlign v) {
    if (v == FAlign)
        return;
    FAlign = v;
    if (FParent)
        FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors v) {
    // Distances are recorded at the current position, so later parent resizes keep the right and
    // bottom gaps as they are now.
    FAnchors = v;
    RecordAnchors();
}

// Without a parent only the flag changes; InsertControl applies it to the widget later.
void TControl::SetVisible(bool v) {
    if (v == FVisible)
        return;
    FVisible = v;
    if (FParent) {
        FWidget->setVisible(v);
        if (FAlign != TAlign::alNone)
            FParent->AlignControls();
    }
}

// Follows Qt's view, which is false whenever any ancestor widget is hidden, even if Visible is
// true.
bool TControl::Showing() const {
    return FWidget->isVisible();
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled)
        return;
    FEnabled = v;
    FWidget->setEnabled(v);
    // A disabled graphic control is not there for the mouse: a press over it goes to the control below,
    // as the old framework looked past disabled graphic controls. A disabled window eats the press.
    if (dynamic_cast<TGraphicControl*>(this))
        FWidget->setAttribute(Qt::WA_TransparentForMouseEvents, !v);
    Invalidate();
}

void TControl::SetHint(const std::string& v) {
    FHint = v;
    FWidget->setToolTip(QString::fromStdString(v));
}

// crDefault unsets the widget's cursor, so it inherits its parent's cursor instead of forcing an
// arrow.
void TControl::SetCursor(TCursor v) {
    FCursor = v;
    if (v == crDefault)
        FWidget->unsetCursor();
    else
        FWidget->setCursor(QCursor(QtCursor(v)));
}

// Turning the flag on copies the parent's font at once. Turning it off keeps the current font.
void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v && FParent)
        ParentFontChanged();
}

// Raising FSettingFont around Assign keeps the font's OnChange from clearing FParentFont. The
// OnChange still runs FontChanged.
void TControl::ParentFontChanged() {
    if (!FParent)
        return;
    if (!FParentFont) {
        // The widget may have taken the parent's new font or text colour where it inherits them.
        ApplyWidgetFont();
        return;
    }
    FSettingFont = true;
    FFont->Assign(FParent->Font());
    FSettingFont = false;
}

void TControl::SetColor(TColor v) {
    // ParentColor is cleared even when the colour is unchanged, so setting the same colour still
    // detaches it from the parent.
    FParentColor = false;
    if (v == FColor)
        return;
    FColor = v;
    ColorChanged();
}

void TControl::SetParentColor(bool v) {
    FParentColor = v;
    if (v && FParent)
        ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent)
        return;
    // The colour is changed only when it differs, so an unchanged parent colour causes no repaint.
    if (FColor != FParent->Color()) {
        FColor = FParent->Color();
        ColorChanged();
    }
}

void TControl::FontChanged() {
    ApplyWidgetFont();
    Invalidate();
}

namespace {

// The palette roles that carry text colour for labels, editors and buttons.
constexpr QPalette::ColorRole TEXT_ROLES[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};

// True only if every colour group has exactly this colour in all three text roles.
bool HasTextColour(const QPalette& pal, const QColor& c) {
    const QBrush want(c);
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (QPalette::ColorRole r : TEXT_ROLES)
            if (pal.brush(QPalette::ColorGroup(g), r) != want)
                return false;
    return true;
}

// The resolve mask of a palette that sets nothing but the text colours.
QPalette::ResolveMask TextOnlyMask() {
    // Computed once: a palette with its resolve mask cleared, and then only the text roles set.
    static const QPalette::ResolveMask mask = [] {
        QPalette pal;
        pal.setResolveMask(0);
        for (QPalette::ColorRole r : TEXT_ROLES)
            pal.setColor(r, Qt::black);
        return pal.resolveMask();
    }();
    return mask;
}

} // namespace

// Sets the widget's font and text colour from the control's font, and lets the widget inherit them
// from its parent instead when they would be equal.
void TControl::ApplyWidgetFont() {
    if (!WidgetShowsFont())
        return;
    const QFont font = FFont->ToQFont();
    const QColor colour = QColor::fromRgb(ToQRgb(FFont->Color()));
    // A self-painted control's widget shares its parent widget's font and palette where they already
    // are the control's: most controls have their parent's font, and a font and palette of a widget's
    // own cost a copy of each for every widget. Widgets of Qt's own kinds always get their own, as
    // some of them (a combo box's list) look at whether one was set.
    QWidget* host = FWidget->parentWidget();
    const bool mayShare = IsSelfPainted() && host && !FWidget->isWindow();

    // The widget's own font already equals the host's, so it is dropped in favour of inheriting
    // the host's font.
    if (mayShare && FWidget->testAttribute(Qt::WA_SetFont) && host->font() == font)
        FWidget->setFont(QFont()); // back to what it inherits
    // The font is set when sharing is not allowed, when the widget still has a font of its own, or
    // when the inherited font differs.
    if (!mayShare || FWidget->testAttribute(Qt::WA_SetFont) || FWidget->font() != font)
        FWidget->setFont(font);

    // Reset to inherit only when the widget's own palette sets nothing but text colours, and the
    // host already has this colour in all of them.
    if (mayShare && FWidget->testAttribute(Qt::WA_SetPalette) &&
        FWidget->palette().resolveMask() == TextOnlyMask() && HasTextColour(host->palette(), colour))
        FWidget->setPalette(QPalette()); // back to what it inherits
    if (!mayShare || FWidget->testAttribute(Qt::WA_SetPalette) ||
        !HasTextColour(FWidget->palette(), colour)) {
        // Starts from the widget's current palette, so only the text roles change.
        QPalette pal = FWidget->palette();
        for (QPalette::ColorRole r : TEXT_ROLES)
            pal.setColor(r, colour);
        FWidget->setPalette(pal);
    }
}

void TControl::ColorChanged() {
    Invalidate();
}

void TControl::SetText(const std::string& v) {
    if (v == FText)
        return;
    FText = v;
    TextChanged();
}

void TControl::SetPopupMenu(TPopupMenu* m) {
    // FreeNotification makes Notification clear the pointer when the menu is freed.
    FPopupMenu = m;
    if (m)
        m->FreeNotification(this);
}

void TControl::SetTransparent(bool v) {
    if (v == FTransparent)
        return;
    FTransparent = v;
    Invalidate();
}

// Returns true only when the attribute actually changed, which tells Paint whether to schedule
// another full update.
bool TControl::MarkOpaque() {
    // A control that covers its whole rectangle is painted alone: Qt repaints nothing behind it.
    const bool opaque = OpaqueBackground();
    if (FWidget->testAttribute(Qt::WA_OpaquePaintEvent) == opaque)
        return false;
    FWidget->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    return true;
}

void TControl::Invalidate() {
    MarkOpaque();
    FWidget->update();
}
void TControl::Repaint() {
    MarkOpaque();
    FWidget->repaint();
}
// Paints at once, the same as Repaint.
void TControl::Update() {
    MarkOpaque();
    FWidget->repaint();
}

// The end of FControls is the front, matching the widget's raise. With a list of a, b, c, bringing
// a to the front gives b, c, a.
void TControl::BringToFront() {
    FWidget->raise();
    if (FParent) {
        auto& list = FParent->FControls;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            std::rotate(it, it + 1, list.end());
    }
}

// With a list of a, b, c, sending c to the back gives c, a, b.
void TControl::SendToBack() {
    FWidget->lower();
    if (FParent) {
        auto& list = FParent->FControls;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            std::rotate(list.begin(), it, it + 1);
    }
}

// The image is at least 1 by 1 and starts on the control's colour. The widget and its children
// render over it, and the final conversion drops alpha.
QImage TControl::RenderToImage() {
    QImage img(std::max(1, FWidget->width()), std::max(1, FWidget->height()),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(0xFF000000u | ToQRgb(FColor));
    FWidget->ensurePolished();
    FWidget->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.convertToFormat(QImage::Format_RGB32);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

// Stays false unless the handler sets it, and then Qt passes the wheel event on.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

// Draws nothing, so the control shows only the background fill that Paint lays down.
void TControl::Paint(TCanvas&) {}

// Returns the topmost ancestor when it is a form, and null otherwise. An unparented form returns
// itself.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// Anchors are recorded from the bounds as they stand once streaming is done.
void TControl::Loaded() {
    TComponent::Loaded();
    RecordAnchors();
}

// ---------------------------------------------------------------------------------------------------
// TWinControl

KV_REGISTER_CLASS(TWinControl, TControl, b) {
    b.Event("OnEnter", &TWinControl::OnEnter);
    b.Event("OnExit", &TWinControl::OnExit);
    b.Event("OnKeyDown", &TWinControl::OnKeyDown);
    b.Event("OnKeyPress", &TWinControl::OnKeyPress);
    b.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

// A windowed control takes no focus until SetTabStop sets a policy.
TWinControl::TWinControl(TComponent* owner, TWidgetFactory make) : TControl(owner, make) {
    FWidget->setFocusPolicy(Qt::NoFocus);
}

// Children are deleted from the back of the list. Their parent link is cleared first, so their
// destructors skip detaching. They are removed from their owner, so the owner cannot delete them a
// second time.
TWinControl::~TWinControl() {
    Destroying();
    // Children go with their parent, as in the old framework, whoever owns them. Their widgets stay in
    // ours until each child deletes its own: hiding a widget and re-parenting it to nothing walks the
    // window's whole focus chain, which one child after another made quadratic in the window's widgets.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        FControls.pop_back();
        c->FParent = nullptr;
        if (c->Owner())
            c->Owner()->RemoveComponent(c);
        delete c;
    }
}

// The widget under which child widgets are placed.
QWidget* TWinControl::ChildHost() const {
    return FWidget;
}

// The ancestor walk refuses to insert a control into itself or into any of its own descendants.
// Inserting into the current parent again does nothing.
void TWinControl::InsertControl(TControl* control) {
    if (!control || control->FParent == this)
        return;
    for (TWinControl* p = this; p; p = p->FParent)
        if (p == control)
            throw EKvError("A control cannot be placed inside itself");
    FControls.push_back(control);
    control->FParent = this;
    control->FWidget->setParent(ChildHost());
    control->ApplyGeometry();
    control->FWidget->setVisible(control->FVisible);
    // Font and colour are inherited before anchors are recorded and alignment runs.
    control->ParentFontChanged();
    control->ParentColorChanged();
    control->RecordAnchors();
    if (control->FAlign != TAlign::alNone)
        AlignControls();
}

// Returns false when the control is not a child. Only the list entry and parent link change; the
// widget is left where it is.
bool TWinControl::TakeControl(TControl* control) {
    // Controls mostly go last first: look from the end.
    auto it = std::find(FControls.rbegin(), FControls.rend(), control);
    if (it == FControls.rend())
        return false;
    // The reverse iterator's base() points one past its element, so std::next is needed to erase
    // the element that was found.
    FControls.erase(std::next(it).base());
    control->FParent = nullptr;
    return true;
}

// Unlike TakeControl, this also hides the widget and takes it out of this control's widget.
void TWinControl::RemoveControl(TControl* control) {
    if (!TakeControl(control))
        return;
    if (control->FWidget) {
        control->FWidget->hide();
        control->FWidget->setParent(nullptr);
    }
    if (!IsDestroying())
        AlignControls();
}

// Also true for this control itself, since the walk starts at the given control.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

void TWinControl::SetTabStop(bool v) {
    FTabStop = v;
    // Turning TabStop off leaves click focus, so the control is still focusable, unlike the
    // NoFocus it gets at construction.
    FWidget->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::Focused() const {
    return FWidget->hasFocus();
}

// Checks Visible and Enabled up through every ancestor; the widget's own state is not consulted.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        throw EKvError("Cannot focus a disabled or invisible window");
    FWidget->setFocus(Qt::OtherFocusReason);
}

// Children are realigned only when the client size changes; a plain move does not realign them.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    int oldW = ClientWidth(), oldH = ClientHeight();
    TControl::SetBounds(left, top, width, height);
    if (ClientWidth() != oldW || ClientHeight() != oldH)
        AlignControls();
}

void TWinControl::EnableAlign() {
    // A call while the level is already zero is ignored. The outermost call realigns.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        AlignControls();
}

// Returns early while alignment is disabled, already running, or loading. Aligned children are
// placed in the order top, bottom, left, right, client, each taking a strip off the remaining
// rectangle, and then anchored children are adjusted.
void TWinControl::AlignControls() {
    if (FAlignLevel > 0 || FAligning || IsLoading())
        return;
    FAligning = true;
    TRect r = ClientRect();
    // Sorting by current position keeps the children's existing stacking order along each edge.
    auto place = [&](TAlign a) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->FAlign == a && c->FVisible)
                list.push_back(c);
        // Nearest to the edge first, as the controls lie.
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case TAlign::alTop:
                return x->FTop < y->FTop;
            case TAlign::alBottom:
                return x->FTop + x->FHeight > y->FTop + y->FHeight;
            case TAlign::alLeft:
                return x->FLeft < y->FLeft;
            case TAlign::alRight:
                return x->FLeft + x->FWidth > y->FLeft + y->FWidth;
            default:
                return false;
            }
        });
        for (TControl* c : list) {
            switch (a) {
            case TAlign::alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->FHeight);
                r.Top += c->FHeight;
                break;
            case TAlign::alBottom:
                c->SetBounds(r.Left, r.Bottom - c->FHeight, r.Width(), c->FHeight);
                r.Bottom -= c->FHeight;
                break;
            case TAlign::alLeft:
                c->SetBounds(r.Left, r.Top, c->FWidth, r.Height());
                r.Left += c->FWidth;
                break;
            case TAlign::alRight:
                c->SetBounds(r.Right - c->FWidth, r.Top, c->FWidth, r.Height());
                r.Right -= c->FWidth;
                break;
            case TAlign::alClient:
                // Every client-aligned child receives the same remaining rectangle.
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            default:
                break;
            }
        }
    };
    for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient})
        place(a);
    // Anchored controls keep their distance to the right and bottom edges.
    for (TControl* c : FControls) {
        if (c->FAlign != TAlign::alNone)
            continue;
        bool l = c->FAnchors.Contains(TAnchorKind::akLeft), rr = c->FAnchors.Contains(TAnchorKind::akRight);
        bool t = c->FAnchors.Contains(TAnchorKind::akTop), bb = c->FAnchors.Contains(TAnchorKind::akBottom);
        int left = c->FLeft, top = c->FTop, w = c->FWidth, h = c->FHeight;
        if (rr) {
            int right = ClientWidth() - c->FAnchorRight;
            if (l)
                w = right - left;
            else
                left = right - w;
        }
        if (bb) {
            int bottom = ClientHeight() - c->FAnchorBottom;
            if (t)
                h = bottom - top;
            else
                top = bottom - h;
        }
        if (rr || bb)
            c->SetBounds(left, top, w, h);
    }
    // The flag is cleared only after anchored children are placed, so their SetBounds calls
    // neither re-record anchors nor start a nested alignment.
    FAligning = false;
}

void TWinControl::FontChanged() {
    // Children each decide from their own flags whether to follow the new font.
    TControl::FontChanged();
    for (TControl* c : FControls)
        c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* c : FControls)
        c->ParentColorChanged();
}

bool TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The handler consumes the key by setting it to 0, and the true result stops the bridge's
    // later stages.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    return key == 0;
}

bool TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
    return key == 0;
}

bool TWinControl::KeyPress(char& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
    return key == 0;
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

KV_REGISTER_CLASS(TGraphicControl, TControl, b) {}

// Graphic controls click on mouse up and follow their parent's colour by default.
TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner, &NewBridge<QWidget>) {
    FClickOnMouseUp = true;
    FParentColor = true;
}

KV_REGISTER_CLASS(TCustomControl, TWinControl, b) {}

// Custom controls click on mouse up but, unlike graphic controls, keep their own colour.
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner, &NewBridge<QWidget>) {
    FClickOnMouseUp = true;
}

} // namespace kv
