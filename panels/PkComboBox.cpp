/*
 * Implements combo boxes over a Qt QComboBox that add type-ahead search, auto-completion, custom
 * frames and colour states; TPkComboBox adds a Values list parallel to Items. In list styles,
 * typed characters build FSearchString, and the first item starting with it, ignoring case, is
 * selected until a timer clears the search. In the editable style, EditKeyPress and EditBackspace
 * feed AutoCompleteText, which fills in the rest of the item and selects the completed tail.
 * FTyping suppresses completion while text is set from inside. UserPick, PopupEvent and ListClosed
 * handle the open list, and UpdateColors applies the state colour through SetColorQuiet.
 */
#include "panels/PkComboBox.h"

#include "panels/PkControlHelpers.h"
#include "panels/PkMouseWatch.h"
#include "panels/PkPropHelpers.h"
#include "platform/sys/Scheduler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cctype>

namespace kv {

// Names for the TEditCharCase values, such as the CharCase default ecNormal registered below.
std::vector<std::string> EnumIdents(TEditCharCase) {
    return {"ecNormal", "ecUpperCase", "ecLowerCase"};
}
std::vector<std::string> EnumIdents(TOwnerDrawStateItem) {
    return {"odSelected",  "odGrayed",    "odDisabled",    "odChecked", "odFocused",
            "odDefault",   "odHotLight",  "odInactive",    "odNoAccel", "odNoFocusRect",
            "odReserved1", "odReserved2", "odComboBoxEdit"};
}

namespace {

constexpr int kScrollBarWidth = 17; // the classic profile's vertical scroll bar at 96 DPI

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Compares byte by byte with ASCII case folding, so multi-byte characters must match exactly.
    // An empty prefix matches every text, so an empty search selects the first item.
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Removes the last character of UTF-8 text, a multi-byte character whole.
void PopChar(std::string& s) {
    if (s.empty())
        return;
    std::size_t i = s.size() - 1;
    // Steps back over 10xxxxxx continuation bytes to the lead byte. For "aé" (a, 0xC3, 0xA9) it
    // erases from index 1 and leaves "a".
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

bool IsListStyle(TComboBoxStyle s) {
    // These styles have no edit part, so typed keys drive the list search instead of completion.
    return s == TComboBoxStyle::csDropDownList || s == TComboBoxStyle::csOwnerDrawFixed ||
           s == TComboBoxStyle::csOwnerDrawVariable;
}

// Draws the items of an owner-drawn list through the combo box's OnDrawItem on the pack's canvas.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The Qt combo box does not own its delegate: the parent frees it.
    TOwnerDrawDelegate(TPkCustomComboBox* combo, QObject* parent)
        : QStyledItemDelegate(parent), FCombo(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Each item is drawn into its own image sized to the item rect, at least 1 by 1, and then
        // copied to the list.
        const QRect r = option.rect;
        QImage img(std::max(1, r.width()), std::max(1, r.height()), QImage::Format_ARGB32_Premultiplied);
        TCanvas canvas(&img);
        canvas.Font()->Assign(FCombo->Font());
        const bool selected = option.state & QStyle::State_Selected;
        canvas.Brush()->SetColor(selected ? clHighlight : FCombo->Color());
        if (selected)
            canvas.Font()->SetColor(clHighlightText);
        TRect rect{0, 0, r.width(), r.height()};
        canvas.FillRect(rect);
        TOwnerDrawState state;
        if (selected)
            state.Include(TOwnerDrawStateItem::odSelected).Include(TOwnerDrawStateItem::odFocused);
        if (FCombo->OnDrawItem) {
            // The handler draws through the control's canvas; it is this item's while the handler runs.
            TCanvas* keep = FCombo->Canvas();
            FCombo->SetDrawCanvas(&canvas);
            FCombo->OnDrawItem(FCombo, index.row(), rect, state);
            FCombo->SetDrawCanvas(keep);
        } else {
            // Without a handler the item text is drawn on one line, indented 2 px, with the prefix
            // character not treated as an accelerator.
            TRect t{2, 0, rect.Right, rect.Bottom};
            canvas.Brush()->SetStyle(TBrushStyle::bsClear);
            canvas.DrawText(index.data().toString().toStdString(), t,
                            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        // The canvas lets go of the local image before the image is drawn and destroyed.
        canvas.SetTarget(nullptr);
        painter->drawImage(r.topLeft(), img);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int h = FCombo->ItemHeight();
        // Only the variable owner-draw style lets OnMeasureItem change a row's height from
        // ItemHeight.
        if (FCombo->Style() == TComboBoxStyle::csOwnerDrawVariable && FCombo->OnMeasureItem)
            FCombo->OnMeasureItem(FCombo, index.row(), h);
        return {option.rect.width(), h};
    }

private:
    TPkCustomComboBox* FCombo;
};

// True when no frame controller manages the property. The Stored predicates use it so values set
// by a controller are not written out.
template <class C> bool NotControlled(const C& c, TPkFrameControllerProperty p) {
    return !c.ControlledBy(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

KV_REGISTER_CLASS(TPkCustomComboBox, TComboBox, b) {}

KV_REGISTER_CLASS(TPkComboBox, TPkCustomComboBox, b) {
    using P = TPkFrameControllerProperty;
    using C = TPkComboBox;
    b.Prop("AllowEdit", &C::AllowEdit, &C::SetAllowEdit).Default(true);
    b.Prop("AutoComplete", &C::AutoComplete, &C::SetAutoComplete).Default(true);
    b.Prop("AutoCloseUp", &C::AutoCloseUp, &C::SetAutoCloseUp).Default(false);
    b.Prop("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).Default(false);
    b.Prop("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey).Default(true);
    b.Prop("CharCase", &C::CharCase, &C::SetCharCase).Default(TEditCharCase::ecNormal);
    b.Prop("Color", &TControl::Color, &TControl::SetColor)
        .Default(clWindow)
        .Idents(ColorIdents(), "TColor")
        .Stored([](const C& c) { return c.Enabled() && NotControlled(c, P::fcpColor) && !c.ParentColor(); });
    PK_COLOR_PROP(b, "DisabledColor", &C::DisabledColor, &C::SetDisabledColor, clBtnFace)
        .Stored([](const C& c) { return NotControlled(c, P::fcpDisabledColor); });
    b.Prop("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
    PK_COLOR_PROP(b, "FlatButtonColor", &C::FlatButtonColor, &C::SetFlatButtonColor, clBtnFace)
        .Stored([](const C& c) { return NotControlled(c, P::fcpFlatButtonColor); });
    b.Prop("FlatButtons", &C::FlatButtons, &C::SetFlatButtons).Default(false).Stored([](const C& c) {
        return NotControlled(c, P::fcpFlatButtons);
    });
    b.Prop("FocusColor", &C::FocusColor, &C::SetFocusColor)
        .Idents(ColorIdents(), "TColor")
        .Stored([](const C& c) {
            // Compared as RGB, so a FocusColor equal to the normal colour under another name is
            // not stored.
            return ColorToRGB(c.FocusColor()) != ColorToRGB(c.NormalColor()) &&
                   NotControlled(c, P::fcpFocusColor);
        });
    PK_COLOR_PROP(b, "FrameColor", &C::FrameColor, &C::SetFrameColor, clBtnShadow).Stored([](const C& c) {
        return NotControlled(c, P::fcpFrameColor);
    });
    b.Ref("FrameController", &C::FrameController, &C::SetFrameController);
    b.Prop("FrameControllerNotifications", &C::FrameControllerNotifications,
           &C::SetFrameControllerNotifications)
        .Default(AllFrameNotifications);
    PK_COLOR_PROP(b, "FrameHotColor", &C::FrameHotColor, &C::SetFrameHotColor, clBtnShadow)
        .Stored([](const C& c) { return NotControlled(c, P::fcpFrameHotColor); });
    b.Prop("FrameHotTrack", &C::FrameHotTrack, &C::SetFrameHotTrack).Default(false).Stored([](const C& c) {
        return NotControlled(c, P::fcpFrameHotTrack);
    });
    b.Prop("FrameHotStyle", &C::FrameHotStyle, &C::SetFrameHotStyle)
        .Default(TFrameStyleEx::fsFlatBold)
        .Stored([](const C& c) { return NotControlled(c, P::fcpFrameHotStyle); });
    b.Prop("FrameSides", &C::FrameSides, &C::SetFrameSides).Default(AllSides).Stored([](const C& c) {
        return NotControlled(c, P::fcpFrameSides);
    });
    b.Prop("FrameStyle", &C::FrameStyle, &C::SetFrameStyle)
        .Default(TFrameStyleEx::fsFlat)
        .Stored([](const C& c) { return NotControlled(c, P::fcpFrameStyle); });
    b.Prop("FrameVisible", &C::FrameVisible, &C::SetFrameVisible).Default(false).Stored([](const C& c) {
        return NotControlled(c, P::fcpFrameVisible);
    });
    b.Prop("FramingPreference", &C::FramingPreference, &C::SetFramingPreference)
        .Default(TFramingPreference::fpXPThemes)
        .Stored([](const C& c) { return NotControlled(c, P::fcpFramingPreference); });
    b.Prop("ItemHeight", &C::ItemHeight, &C::SetItemHeight).Default(16);
    b.Prop("KeepSearchCase", &C::KeepSearchCase, &C::SetKeepSearchCase).Default(false);
    b.Prop("MaxLength", &C::MaxLength, &C::SetMaxLength).Default(0);
    b.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    PK_COLOR_PROP(b, "ReadOnlyColor", &C::ReadOnlyColor, &C::SetReadOnlyColor, clInfoBk)
        .Stored([](const C& c) { return NotControlled(c, P::fcpReadOnlyColor); });
    b.Prop("ReadOnlyColorOnFocus", &C::ReadOnlyColorOnFocus, &C::SetReadOnlyColorOnFocus)
        .Default(false)
        .Stored([](const C& c) { return NotControlled(c, P::fcpReadOnlyColorOnFocus); });
    b.Prop("Style", &TComboBox::Style, &C::SetStyleValue).Default(TComboBoxStyle::csDropDown);
    b.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(false);
    b.Prop("TextHint", &C::TextHint, &C::SetTextHint);
    b.Prop("Values", &C::Values, &C::SetValues);
    b.Event("OnDeleteItem", &C::OnDeleteItem);
    b.Event("OnDrawItem", &C::OnDrawItem);
    b.Event("OnMatch", &C::OnMatch);
    b.Event("OnMeasureItem", &C::OnMeasureItem);
    b.Event("OnMouseEnter", &C::OnMouseEnter);
    b.Event("OnMouseLeave", &C::OnMouseLeave);
    b.Event("OnMouseWheelDown", &C::OnMouseWheelDown);
    b.Event("OnMouseWheelUp", &C::OnMouseWheelUp);
    b.Event("OnNotInList", &C::OnNotInList);
    b.Event("OnSelEndCancel", &C::OnSelEndCancel);
    b.Event("OnSelEndOk", &C::OnSelEndOk);
    // The legacy frame properties can be read, to map old settings onto the current ones, but are
    // never written.
    auto never = [](const C&) { return false; };
    b.Prop("FrameFlat", &C::LegacyFrameFlat, &C::SetLegacyFrameFlat).Stored(never);
    b.Prop("FrameFocusStyle", &C::LegacyFrameFocusStyle, &C::SetLegacyFrameFocusStyle).Stored(never);
    b.Prop("FrameFlatStyle", &C::LegacyFrameFlatStyle, &C::SetLegacyFrameFlatStyle).Stored(never);
}

TPkCustomComboBox::TPkCustomComboBox(TComponent* owner)
    : TPkCustomComboBox(owner, TComboBoxStyle::csDropDown) {}

TPkCustomComboBox::TPkCustomComboBox(TComponent* owner, TComboBoxStyle style)
    : TComboBox(owner, style), FTimer(std::make_unique<TTimer>(nullptr)) {
    // The timer starts disabled; RestartTimer arms it after each typed list character.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(PkTypeAheadResetMs);
    FTimer->OnTimer = [this] { TypeAheadTimerFired(); };
    QComboBox* cb = Combo();
    // A pick from the list arrives here, with the pack's event order.
    QObject::disconnect(cb, QOverload<int>::of(&QComboBox::activated), nullptr, nullptr);
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb,
                     [this](int index) { UserPick(index); });
    FWatch = std::make_unique<TPkMouseWatch>(
        FWidget, [this] { MouseEnter(); }, [this] { MouseLeave(); });
    SetUpEditPart();
    // Whatever colour the base starts with becomes the normal colour that UpdateColors returns to.
    FNormalColor = Color();
}

void TPkCustomComboBox::ListMade(QAbstractItemView* view) {
    TComboBox::ListMade(view);
    QComboBox* cb = Combo();
    // The delegate is parented to the combo, which frees it. A second call replaces FPopupWatch
    // with a new one.
    cb->setItemDelegate(new TOwnerDrawDelegate(this, cb));
    // The list's window and its item area: the close-up, and a click's way through the open list.
    FPopupWatch = std::make_unique<TPkPopupWatch>([this](QObject* o, QEvent* e) { return PopupEvent(o, e); });
    FPopupWatch->Watch(view->window());
    FPopupWatch->Watch(view->viewport());
}

void TPkCustomComboBox::EditMade(QLineEdit* edit) {
    TComboBox::EditMade(edit);
    SetUpEditPart();
}

// The pack's settings on the edit part, once it is made; until then the setters only keep them.
void TPkCustomComboBox::SetUpEditPart() {
    QLineEdit* e = Combo()->lineEdit();
    // The pkEditPart mark makes repeated calls (constructor, EditMade, SetStyleValue, Loaded) set
    // up each edit part once.
    if (!e || e->property("pkEditPart").isValid())
        return;
    e->setProperty("pkEditPart", true);
    // The pack completes the text itself; the platform's completer would fight it.
    e->setCompleter(nullptr);
    e->setReadOnly(FReadOnly);
    // A MaxLength of 0 leaves Qt's own limit in place.
    if (FMaxLength > 0)
        e->setMaxLength(FMaxLength);
    e->setPlaceholderText(QString::fromStdString(FTextHint));
    FWatch->Watch(e);
    // A left press in the edit part takes its text as the search text, as a press on the combo does: what
    // is typed next goes into the text shown, whatever set it.
    if (!FEditWatch)
        FEditWatch = std::make_unique<TPkPopupWatch>([this](QObject* part, QEvent* ev) {
            if (ev->type() == QEvent::MouseButtonPress &&
                static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton)
                FSearchString = static_cast<QLineEdit*>(part)->text().toStdString();
            return false;
        });
    FEditWatch->Watch(e);
    // textEdited fires for user edits only. Text that the control changes with FTyping set is kept
    // out of the search text.
    QObject::connect(e, &QLineEdit::textEdited, Combo(), [this](const QString& t) {
        if (!FTyping)
            FSearchString = t.toStdString();
    });
}

void TPkCustomComboBox::SetStyleValue(TComboBoxStyle v) {
    // A switch to an editable style can create an edit part, which then gets set up.
    TComboBox::SetStyle(v);
    SetUpEditPart();
    Invalidate();
}

TPkCustomComboBox::~TPkCustomComboBox() {
    Destroying();
    // The timer callback is cleared so a late tick cannot reach a control being destroyed.
    FTimer->OnTimer = nullptr;
    if (FFrameController)
        FFrameController->RemoveControl(this);
}

QComboBox* TPkCustomComboBox::Combo() const {
    return static_cast<QComboBox*>(FWidget);
}

QLineEdit* TPkCustomComboBox::Edit() {
    return EditPart();
}

void TPkCustomComboBox::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    // Forgets a frame controller that is being removed, so no dangling pointer remains.
    if (operation == TOperation::opRemove && component == FFrameController)
        FFrameController = nullptr;
}

bool TPkCustomComboBox::ControlledBy(TPkFrameControllerProperty property) const {
    // A property counts as controlled only when a controller is attached and its notification set
    // includes that property.
    return FFrameController && FFrameControllerNotifications.Contains(property);
}

// ---------------------------------------------------------------------------------------------------
// List operations

void TPkCustomComboBox::Delete(int index) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= Items()->Count())
        return;
    // OnDeleteItem receives the item's object, and the slot is cleared before the item goes.
    if (TObject* data = Items()->Objects(index)) {
        DoDeleteItem(data);
        Items()->PutObject(index, nullptr);
    }
    Items()->Delete(index);
}

void TPkCustomComboBox::ClearItems() {
    // Each object is reported through OnDeleteItem before the list is emptied in one step.
    for (int i = 0; i < Items()->Count(); ++i)
        if (TObject* data = Items()->Objects(i)) {
            DoDeleteItem(data);
            Items()->PutObject(i, nullptr);
        }
    Items()->Clear();
}

void TPkCustomComboBox::DoDeleteItem(TObject* data) {
    if (OnDeleteItem)
        OnDeleteItem(this, data);
}

void TPkCustomComboBox::InsertObject(int index, const std::string& text, TObject* object) {
    Items()->Insert(index, text);
    Items()->PutObject(index, object);
}

int TPkCustomComboBox::IndexOf(const std::string& text) const {
    return Items()->IndexOf(text);
}

bool TPkCustomComboBox::FindItem(const std::string& text) {
    // Exact match through Items()->IndexOf; FindClosestItem below uses the case-insensitive prefix
    // search. Neither changes the selection when nothing is found.
    const int i = IndexOf(text);
    if (i >= 0)
        SetItemIndex(i);
    return i >= 0;
}

bool TPkCustomComboBox::FindClosestItem(const std::string& text) {
    const int i = FindStringIndex(text);
    if (i >= 0)
        SetItemIndex(i);
    return i >= 0;
}

void TPkCustomComboBox::ForceText(const std::string& text) {
    if (text == Text())
        return;
    // FTyping makes SetText skip completion, so the text stays exactly as given.
    FTyping = true;
    SetText(text);
    FTyping = false;
}

void TPkCustomComboBox::RestartTyping() {
    FSearchString.clear();
    if (QLineEdit* e = Edit())
        e->selectAll();
}

void TPkCustomComboBox::SetText(const std::string& v) {
    TComboBox::SetText(v);
    // Completion runs only for the editable csDropDown style, with AutoComplete on, not while
    // loading, not during internal text changes and not while the list is open.
    if (FTyping || IsLoading() || !FAutoComplete || Style() != TComboBoxStyle::csDropDown || DroppedDown())
        return;
    // The text of an Enter just pressed stays as it is.
    if (FEnterPressed) {
        FEnterPressed = false;
        return;
    }
    FSearchString = v;
    // An empty text names no item.
    const int i = v.empty() ? -1 : FindStringIndex(v);
    QLineEdit* e = Edit();
    if (i < 0 || !e)
        return;
    // Selects the completed tail backwards from the end. If v is "ap" and the edit then shows
    // "Apple", whole is 5 and typed 2, so setSelection(5, -3) selects "ple" with the caret after
    // "Ap".
    SetItemIndex(i);
    const int whole = static_cast<int>(e->text().size());
    // Lengths are counted in QString units to match the edit, and typed is capped at the edit's
    // length.
    const int typed = std::min(static_cast<int>(QString::fromStdString(v).size()), whole);
    e->setSelection(whole, typed - whole);
}

int TPkCustomComboBox::FindStringIndex(const std::string& text) const {
    // The first matching item in list order wins.
    for (int i = 0; i < Items()->Count(); ++i)
        if (StartsWithNoCase((*Items())[i], text))
            return i;
    return -1;
}

void TPkCustomComboBox::InvalidKeyBeep() {
    if (FBeepOnInvalidKey)
        QApplication::beep();
}

bool TPkCustomComboBox::UseThemes() const {
    return FFramingPreference == TFramingPreference::fpXPThemes && ThemesEnabled();
}

// ---------------------------------------------------------------------------------------------------
// Type-ahead in the list style

void TPkCustomComboBox::RestartTimer() {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(PkTypeAheadResetMs);
    FTimer->SetEnabled(true);
}

void TPkCustomComboBox::TypeAheadTimerFired() {
    // A tick that arrives while a key is handled must not clear the text being built.
    if (FKeyCount != 0)
        return;
    FTimer->SetEnabled(false);
    FSearchString.clear();
}

void TPkCustomComboBox::SearchListItem(const std::string& text) {
    // With no match the selection and search text stay unchanged, so a wrong character is simply
    // not added.
    const int i = FindStringIndex(text);
    if (i < 0) {
        InvalidKeyBeep();
        return;
    }
    SetItemIndex(i);
    FSearchString = text;
    Click();
    Change();
    // The handler gets a copy of the last search character, or a backspace for an empty search;
    // changes it makes to the copy are discarded.
    if (OnKeyPress) {
        char c = text.empty() ? '\b' : text.back();
        OnKeyPress(this, c);
    }
}

void TPkCustomComboBox::ListBackspace() {
    // Backspace on an empty search beeps, then the empty prefix selects the first item.
    if (FSearchString.empty()) {
        InvalidKeyBeep();
        SearchListItem("");
        return;
    }
    PopChar(FSearchString);
    if (!FSearchString.empty()) {
        SearchListItem(FSearchString);
        return;
    }
    // Deleting the only character returns to the first item. "b" becomes "" and selects item 0,
    // while "ba" becomes "b" and selects the first item starting with b.
    SetItemIndex(0);
    Click();
    Change();
    FSearchString.clear();
    if (OnKeyPress) {
        char c = '\b';
        OnKeyPress(this, c);
    }
}

// ---------------------------------------------------------------------------------------------------
// Auto-completion in the editable style

bool TPkCustomComboBox::AutoCompleteText(const std::string& text) {
    const int i = FindStringIndex(text);
    if (i < 0)
        return false;
    const int before = ItemIndex();
    const std::string item = (*Items())[i];
    // KeepSearchCase shows the typed characters in the user's case followed by the rest of the
    // item: "APP" against "Apple" shows "APPle".
    if (FKeepSearchCase) {
        FTyping = true;
        SetItemIndex(i);
        if (QLineEdit* e = Edit())
            e->setText(QString::fromStdString(text + item.substr(text.size())));
        FTyping = false;
    } else {
        // Clearing first makes the edit reload the item text even when the index is unchanged.
        SetItemIndex(-1);
        SetItemIndex(i);
    }
    FSearchString = text;
    Click();
    Change();
    if (QLineEdit* e = Edit()) {
        const int whole = e->text().size();
        const int typed = QString::fromStdString(text).size();
        e->setSelection(whole, typed - whole);
    }
    // OnMatch fires only when the completion moved the selection.
    if (ItemIndex() != before && OnMatch)
        OnMatch(this);
    return true;
}

bool TPkCustomComboBox::EditBackspace() {
    QLineEdit* e = Edit();
    if (!e)
        return false;
    if (FSearchString.empty()) {
        InvalidKeyBeep();
        return false;
    }
    const int caret = e->cursorPosition();
    const int searchLen = QString::fromStdString(FSearchString).size();
    QString search = QString::fromStdString(FSearchString);
    // Three cases: a selection starting inside the search text (with AllowEdit) is cut from it; a
    // caret at or past its end drops the last character; a caret inside it (with AllowEdit)
    // removes the character before the caret.
    if (e->hasSelectedText() && caret < searchLen && FAllowEdit) {
        const int start = e->selectionStart();
        const int len = std::min(static_cast<int>(e->selectedText().size()), searchLen - start);
        search.remove(start, std::max(0, len));
        SetItemIndex(-1);
        e->setCursorPosition(start);
    } else if (caret >= searchLen) {
        search.chop(1);
    } else if (FAllowEdit && caret > 0) {
        search.remove(caret - 1, 1);
    }
    FSearchString = search.toStdString();
    Change();
    // An emptied search clears the selection and raises the events as a backspace.
    if (FSearchString.empty()) {
        SetItemIndex(-1);
        if (FKeepSearchCase)
            e->clear();
        FSearchString.clear();
        Click();
        Change();
        if (OnKeyPress) {
            char c = '\b';
            OnKeyPress(this, c);
        }
    }
    if (AutoCompleteText(FSearchString))
        return true;
    // No completion: the edit shows what was typed and the platform removes the character.
    e->setText(QString::fromStdString(FSearchString) + QStringLiteral(" "));
    e->setCursorPosition(e->text().size());
    return false;
}

bool TPkCustomComboBox::EditKeyPress(char& key) {
    QLineEdit* e = Edit();
    // Read-only swallows every character.
    if (FReadOnly)
        return true;
    if (static_cast<unsigned char>(key) < 32 || !e)
        return TComboBox::KeyPress(key);
    // The key-press handler sees the character first and may change or cancel it.
    if (TComboBox::KeyPress(key))
        return true;
    // At MaxLength a character only gets in when it replaces a selection.
    if (FMaxLength > 0 && e->text().size() >= FMaxLength && !e->hasSelectedText()) {
        InvalidKeyBeep();
        return true;
    }
    if (!FAutoComplete)
        return false;
    // The search text keeps the case the user typed. A selection is cut out of it first, whatever made
    // the selection, so the character replaces the selection; then the character goes in at the caret.
    QString cut = QString::fromStdString(FSearchString);
    int caret = e->cursorPosition();
    if (e->hasSelectedText()) {
        caret = e->selectionStart();
        // Nothing is cut when the selection starts past the search text, as with completed text
        // that was never typed.
        if (caret < cut.size())
            cut.remove(caret, e->selectedText().size());
    }
    caret = std::min(caret, static_cast<int>(cut.size()));
    // cut keeps the text without the new character for the free-text branch. For search "ap", with
    // the completed "ple" selected and 'r' typed, the search becomes "apr"; without a match the
    // edit is reset to "ap" and the platform inserts 'r'.
    const std::string search = QString(cut).insert(caret, QChar::fromLatin1(key)).toStdString();
    if (AutoCompleteText(search))
        return true;
    if (FAllowEdit) {
        // Free text: the edit shows what was typed less the selection, then the platform inserts the
        // character at the caret.
        FTyping = true;
        e->setText(cut);
        e->setCursorPosition(caret);
        FTyping = false;
        FSearchString = search;
        return false;
    }
    // Refused: the search text stays as it was.
    InvalidKeyBeep();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Keys, mouse and wheel

bool TPkCustomComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (IsListStyle(Style())) {
        if (FReadOnly)
            return true;
        switch (key) {
        case VK_BACK:
            ListBackspace();
            return true;
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // Navigation ends the current search, so the next character starts a new one.
            FSearchString.clear();
            break;
        default:
            break;
        }
        return TComboBox::KeyDown(key, shift);
    }
    QLineEdit* e = Edit();
    // Only the last key counts as "Enter just pressed".
    FEnterPressed = false;
    if (FAutoComplete && e) {
        switch (key) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
            // FTyping stays set through the base handling of the key, so the item change it makes
            // does not autocomplete; it is cleared after the base call.
            FTyping = true;
            FSearchString.clear();
            if (FReadOnly) {
                FTyping = false;
                return true;
            }
            break;
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT:
            // After moving the caret, the whole edit text becomes the search text.
            FSearchString = e->text().toStdString();
            break;
        case VK_INSERT:
            if (!FAllowEdit)
                return true;
            break;
        case VK_DELETE: {
            // Predicts the text after the deletion. Without AllowEdit the key is refused unless
            // the whole text is selected.
            QString t = e->text();
            if (e->hasSelectedText())
                t.remove(e->selectionStart(), e->selectedText().size());
            else
                t.remove(e->cursorPosition(), 1);
            FSearchString = t.toStdString();
            if (!FAllowEdit && !(e->hasSelectedText() && e->selectedText() == e->text()))
                return true;
            break;
        }
        case VK_BACK:
            if (FReadOnly)
                return true;
            if (TComboBox::KeyDown(key, shift))
                return true;
            return EditBackspace();
        case VK_RETURN:
            if (DroppedDown() && OnSelEndOk)
                OnSelEndOk(this);
            // Marks this Enter so the SetText that follows keeps its text.
            FEnterPressed = true;
            // With TabOnEnter and the list closed, Enter moves focus to the next control instead
            // of reaching the base.
            if (FTabOnEnter && !DroppedDown()) {
                if (QWidget* next = FWidget->nextInFocusChain())
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
            break;
        case VK_ESCAPE:
            FSearchString.clear();
            // Escape with the list closed is consumed here; with the list open it goes on to the
            // base.
            if (!DroppedDown())
                return true;
            break;
        default:
            if (key == VK_F1 + 3 && FReadOnly)
                return true;
            break;
        }
    }
    bool consumed = TComboBox::KeyDown(key, shift);
    FTyping = false;
    return consumed;
}

bool TPkCustomComboBox::KeyPress(char& key) {
    // The original character is kept, because a handler can change or cancel key.
    const char typed = key;
    const bool consumed = KeyPressInner(key);
    // With AutoDropDown a key opens the list (Tab closes it), after the key has been handled.
    if (FAutoDropDown && Showing()) {
        if (typed == '\t')
            SetDroppedDown(false);
        else if (typed != '\b' && typed != 27)
            SetDroppedDown(true);
    }
    return consumed;
}

bool TPkCustomComboBox::KeyPressInner(char& key) {
    if (!IsListStyle(Style()))
        return EditKeyPress(key);
    if (FReadOnly)
        return true;
    if (static_cast<unsigned char>(key) >= 32) {
        // FKeyCount stays non-zero while searching so a timer tick cannot clear the search
        // mid-key. Each character restarts the timer: "b" then "a" quickly search "ba", while
        // after a pause a new "c" searches "c".
        FKeyCount = 1;
        SearchListItem(FSearchString + key);
        RestartTimer();
        FKeyCount = 0;
        return true;
    }
    return TComboBox::KeyPress(key);
}

bool TPkCustomComboBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // The base handles the wheel first, then the matching wheel event can mark it handled, and
    // only then does the selection step. A negative delta steps down.
    bool handled = TComboBox::DoMouseWheel(shift, wheelDelta, mousePos);
    if (!handled) {
        const TMouseWheelEvent& ev = wheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
        if (ev)
            ev(this, shift, wheelDelta, mousePos, handled);
    }
    if (!handled) {
        if (wheelDelta < 0)
            WheelDown();
        else if (wheelDelta > 0)
            WheelUp();
    }
    // The wheel never reaches the platform's own handling.
    return true;
}

bool TPkCustomComboBox::WheelDown() {
    if (FReadOnly || DroppedDown())
        return true;
    const int i = ItemIndex(), n = Items()->Count();
    // From no selection, down goes to item 0. The last item stays put, and an empty list (i = -1,
    // n - 1 = -1) does nothing.
    const int target = i < n - 1 ? i + 1 : i;
    if (target != i) {
        SetItemIndex(target);
        Click();
        Change();
    }
    return true;
}

bool TPkCustomComboBox::WheelUp() {
    if (FReadOnly || DroppedDown() || Items()->Count() == 0)
        return true;
    const int i = ItemIndex();
    // For example, index 3 goes to 2, index 0 stays, and -1 goes to 0.
    const int target = i > 0 ? i - 1 : 0;
    // From no selection to the first item is a real change too: it raises the events.
    if (target != i) {
        SetItemIndex(target);
        Click();
        Change();
    }
    return true;
}

void TPkCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Read-only swallows every press, the base's handling included.
    if (FReadOnly)
        return;
    if (button == TMouseButton::mbLeft) {
        if (QLineEdit* e = Edit())
            FSearchString = e->text().toStdString();
        // The widget paints itself, so the press that opens the list is passed on here.
        if (!DroppedDown() && Showing()) {
            // The list is at least as wide as ActualDropDownWidth before it opens.
            ListView()->setMinimumWidth(ActualDropDownWidth());
            if (OnDropDown)
                OnDropDown(this);
            Combo()->showPopup();
            // Recorded only when the list really opened; PopupEvent uses the flag and point to
            // tell the opening click's release from a drag.
            FOpeningPress = DroppedDown();
            FOpeningPressAt = FWidget->mapToGlobal(QPoint(x, y));
        }
    }
    TComboBox::MouseDown(button, shift, x, y);
}

void TPkCustomComboBox::UserPick(int index) {
    // Out-of-range indexes from the view are ignored.
    if (index < 0 || index >= Items()->Count())
        return;
    SetItemIndex(index);
    // FPicked stops ListClosed from raising OnSelEndCancel, and FTyping keeps the text set by the
    // pick from autocompleting.
    FPicked = true;
    FTyping = true;
    Click();
    Change();
    if (OnSelEndOk)
        OnSelEndOk(this);
    FTyping = false;
    Invalidate();
}

// While the list is open the window system hands every mouse event to the list's window. The release of
// the click that opened the list lands there too and would close it at once: it is taken here, so that a
// click opens the list and leaves it open. A release on an item, after a click into the list or a drag
// from the combo box, picks that item at once, whatever time has passed since the list opened.
bool TPkCustomComboBox::PopupEvent(QObject* object, QEvent* e) {
    QAbstractItemView* view = ListView();
    switch (e->type()) {
    case QEvent::Hide:
        // Only the list window's own hide counts as closing the list.
        if (object == view->window()) {
            FOpeningPress = false;
            ListClosed();
        }
        return false;
    case QEvent::MouseButtonPress:
        FOpeningPress = false;
        return false;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton)
            return false;
        if (FOpeningPress) {
            FOpeningPress = false;
            const QPoint moved = m->globalPosition().toPoint() - FOpeningPressAt;
            // A release near the opening press, within the platform's drag distance, is swallowed
            // and the list stays open. A release farther away, on an item, falls through and picks
            // it.
            if (moved.manhattanLength() <= QApplication::startDragDistance())
                return true;
        }
        if (object != view->viewport())
            return false;
        const QModelIndex index = view->indexAt(m->position().toPoint());
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        // The pick first, then the close-up, which then cancels nothing.
        UserPick(index.row());
        Combo()->hidePopup();
        return true;
    }
    default:
        return false;
    }
}

void TPkCustomComboBox::ListClosed() {
    // A close without a pick counts as cancelled. FPicked is cleared for the next opening.
    if (!FPicked && OnSelEndCancel)
        OnSelEndCancel(this);
    FPicked = false;
    if (OnCloseUp)
        OnCloseUp(this);
    Invalidate();
}

void TPkCustomComboBox::Change() {
    // Raises OnChange only; TPkComboBox adds value tracking on top.
    if (OnChange)
        OnChange(this);
}

bool TPkCustomComboBox::DroppedDown() const {
    // No list made yet: none is open.
    return HasListView() && Combo()->view()->isVisible();
}

void TPkCustomComboBox::SetDroppedDown(bool v) {
    // Opens or closes only when the state differs.
    if (v && !DroppedDown())
        Combo()->showPopup();
    else if (!v && DroppedDown()) {
        Combo()->hidePopup();
        Invalidate();
    }
}

int TPkCustomComboBox::ActualDropDownWidth() {
    // An explicit DropDownWidth wins. Otherwise: widest item text, plus the scroll bar when there
    // are more items than DropDownCount, plus 8, and at least the control's width. Widest 120 with
    // 12 items over a count of 8 gives 120+17+8 = 145, against a width of 100.
    if (FDropDownWidth > 0) {
        FActualDropDownWidth = FDropDownWidth;
        return FActualDropDownWidth;
    }
    TCanvas c;
    c.Font()->Assign(Font());
    int widest = 0;
    for (int i = 0; i < Items()->Count(); ++i)
        widest = std::max(widest, c.TextWidth((*Items())[i]));
    if (Items()->Count() > DropDownCount())
        widest += kScrollBarWidth;
    FActualDropDownWidth = std::max(widest + 8, Width());
    return FActualDropDownWidth;
}

// ---------------------------------------------------------------------------------------------------
// Focus, hover and colours

void TPkCustomComboBox::DoEnter() {
    // Focus state and colours are updated before the base DoEnter runs.
    FIsFocused = true;
    UpdateHotState(false, true);
    TComboBox::DoEnter();
}

void TPkCustomComboBox::DoExit() {
    FIsFocused = false;
    FSearchString.clear();
    // Editable text that matches no item exactly raises OnNotInList when focus leaves.
    if (Style() == TComboBoxStyle::csDropDown && !Text().empty() && IndexOf(Text()) < 0 && OnNotInList)
        OnNotInList(this);
    UpdateHotState(false, false);
    TComboBox::DoExit();
}

void TPkCustomComboBox::MouseEnter() {
    UpdateHotState(true, true);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPkCustomComboBox::MouseLeave() {
    // Moving from the combo onto its own edit part is no leave.
    if (FWidget->underMouse())
        return;
    UpdateHotState(true, false);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TPkCustomComboBox::UpdateHotState(bool mouse, bool value) {
    // mouse selects the hover flag, otherwise the focus flag. A repaint is needed only for flat
    // buttons or hot frames with the list closed; colours are always recomputed.
    if (mouse)
        FOverControl = value;
    else
        FInControl = value;
    if ((FFlatButtons || FFrameHotTrack) && !DroppedDown())
        Invalidate();
    UpdateColors();
}

void TPkCustomComboBox::SetColorQuiet(TColor v) {
    const bool parent = FParentColor;
    // FUpdatingColor keeps ColorChanged from taking the state colour as the new normal colour, and
    // whatever SetColor does to FParentColor is undone.
    FUpdatingColor = true;
    SetColor(v);
    FUpdatingColor = false;
    FParentColor = parent;
}

void TPkCustomComboBox::UpdateColors() {
    // Skipped while loading; Loaded applies the colours afterwards.
    if (IsLoading())
        return;
    TColor c = FNormalColor;
    // Priority: disabled, then focused (the read-only colour only with ReadOnlyColorOnFocus), then
    // read-only, then normal.
    if (!Enabled())
        c = FDisabledColor;
    else if (FIsFocused)
        c = FReadOnly && FReadOnlyColorOnFocus ? FReadOnlyColor : FFocusColor;
    else if (FReadOnly)
        c = FReadOnlyColor;
    SetColorQuiet(c);
}

void TPkCustomComboBox::ColorChanged() {
    // A colour set from outside becomes the normal colour, and a focus colour equal to the old
    // normal follows it. With both at clWindow, setting clYellow changes both; a focus colour of
    // clAqua stays.
    if (!FUpdatingColor) {
        if (FFocusColor == FNormalColor)
            FFocusColor = Color();
        FNormalColor = Color();
    }
    TComboBox::ColorChanged();
}

void TPkCustomComboBox::ParentColorChanged() {
    TComboBox::ParentColorChanged();
}

void TPkCustomComboBox::SetEnabled(bool v) {
    TComboBox::SetEnabled(v);
    UpdateColors();
}

void TPkCustomComboBox::SetBounds(int left, int top, int width, int height) {
    TComboBox::SetBounds(left, top, width, height);
    if (FFrameVisible)
        Invalidate();
}

void TPkCustomComboBox::Loaded() {
    TComboBox::Loaded();
    // The streamed Color becomes the normal colour before the state colour is applied.
    FNormalColor = Color();
    SetUpEditPart();
    UpdateColors();
}

// ---------------------------------------------------------------------------------------------------
// Setters

void TPkCustomComboBox::SetReadOnly(bool v) {
    if (!Differs(FReadOnly, v))
        return;
    if (QLineEdit* e = Combo()->lineEdit())
        e->setReadOnly(v);
    UpdateColors();
    Invalidate();
}

void TPkCustomComboBox::SetReadOnlyColor(TColor v) {
    if (Differs(FReadOnlyColor, v))
        UpdateColors();
}

void TPkCustomComboBox::SetReadOnlyColorOnFocus(bool v) {
    if (Differs(FReadOnlyColorOnFocus, v))
        UpdateColors();
}

void TPkCustomComboBox::SetDisabledColor(TColor v) {
    if (Differs(FDisabledColor, v))
        UpdateColors();
}

void TPkCustomComboBox::SetFocusColor(TColor v) {
    if (Differs(FFocusColor, v))
        UpdateColors();
}

void TPkCustomComboBox::SetFlatButtons(bool v) {
    if (Differs(FFlatButtons, v))
        Invalidate();
}
void TPkCustomComboBox::SetFlatButtonColor(TColor v) {
    if (Differs(FFlatButtonColor, v))
        Invalidate();
}
void TPkCustomComboBox::SetFrameColor(TColor v) {
    if (Differs(FFrameColor, v))
        Invalidate();
}
void TPkCustomComboBox::SetFrameController(TPkFrameController* v) {
    PkSetFrameController(this, FFrameController, v);
}
void TPkCustomComboBox::SetFrameHotColor(TColor v) {
    if (Differs(FFrameHotColor, v))
        Invalidate();
}
void TPkCustomComboBox::SetFrameHotTrack(bool v) {
    if (!Differs(FFrameHotTrack, v))
        return;
    if (v) {
        // Turning hot-track on also shows the frame; outside loading it resets the sides to all,
        // so streamed FrameSides survive loading.
        SetFrameVisible(true);
        if (!IsLoading())
            SetFrameSides(AllSides);
    }
    Invalidate();
}
void TPkCustomComboBox::SetFrameHotStyle(TFrameStyle v) {
    if (Differs(FFrameHotStyle, v))
        Invalidate();
}
void TPkCustomComboBox::SetFrameSides(TSides v) {
    if (!(FFrameSides == v)) {
        FFrameSides = v;
        Invalidate();
    }
}
void TPkCustomComboBox::SetFrameStyle(TFrameStyle v) {
    if (Differs(FFrameStyle, v))
        Invalidate();
}
void TPkCustomComboBox::SetFrameVisible(bool v) {
    // The platform's 3D border gives way to the custom frame (the old Ctl3D switch).
    if (Differs(FFrameVisible, v))
        Invalidate();
}
void TPkCustomComboBox::SetFramingPreference(TFramingPreference v) {
    // Only a switch to custom framing repaints.
    if (Differs(FFramingPreference, v) && v == TFramingPreference::fpCustomFraming)
        Invalidate();
}
void TPkCustomComboBox::SetMaxLength(int v) {
    // Negative values become 0, and 0 is passed to the edit as 32767.
    FMaxLength = std::max(0, v);
    if (QLineEdit* e = Combo()->lineEdit())
        e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}
void TPkCustomComboBox::SetItemHeight(int v) {
    // Only the owner-drawn styles take an item height.
    if (Style() == TComboBoxStyle::csOwnerDrawFixed || Style() == TComboBoxStyle::csOwnerDrawVariable)
        FItemHeight = v;
}
void TPkCustomComboBox::SetTextHint(const std::string& v) {
    FTextHint = v;
    if (QLineEdit* e = Combo()->lineEdit())
        e->setPlaceholderText(QString::fromStdString(v));
}

void TPkCustomComboBox::SetLegacyFrameFlat(bool v) {
    SetFrameHotTrack(v);
    // Maps the old FrameFlat onto hot-tracking with the status frame style and a lowered hot
    // style.
    if (v) {
        SetFrameStyle(TFrameStyleEx::fsStatus);
        SetFrameHotStyle(TFrameStyleEx::fsLowered);
    }
}

// ---------------------------------------------------------------------------------------------------
// Painting

TRect TPkCustomComboBox::ButtonRect() const {
    // The drop button on the right, kScrollBarWidth wide, inset 1 px with themes and 2 px without.
    // Width 121 and height 21 unthemed give 102,2,119,19.
    const int b = ThemesEnabled() ? 1 : 2;
    return {Width() - kScrollBarWidth - b, b, Width() - b, Height() - b};
}

void TPkCustomComboBox::PaintPlatformCombo(TCanvas& canvas, const TRect& br) {
    // The classic combo box: a sunken edge, the text area, the selected item and the drop button.
    const TRect all{0, 0, Width(), Height()};
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(all);
    PaintSystem3DEdge(canvas, all, true, AllSides);
    // Only the list styles paint the text area; the editable style shows its line edit there.
    if (IsListStyle(Style())) {
        TRect text{3, 3, br.Left - 1, Height() - 3};
        const int index = ItemIndex();
        // The selected look needs focus with the list closed.
        const bool focused = FIsFocused && !DroppedDown();
        canvas.Font()->Assign(Font());
        if (Style() != TComboBoxStyle::csDropDownList) {
            TOwnerDrawState state{TOwnerDrawStateItem::odComboBoxEdit, TOwnerDrawStateItem::odDefault};
            if (focused)
                state.Include(TOwnerDrawStateItem::odSelected).Include(TOwnerDrawStateItem::odFocused);
            canvas.Brush()->SetColor(focused ? clHighlight : Color());
            if (focused)
                canvas.Font()->SetColor(clHighlightText);
            canvas.FillRect(text);
            if (index < 0) {
                if (focused && FShowFocus)
                    canvas.DrawFocusRect(text);
            } else if (OnDrawItem) {
                // The handler draws through the control canvas, which points at this canvas only
                // during the call and is reset to nullptr afterwards.
                SetDrawCanvas(&canvas);
                OnDrawItem(this, index, text, state);
                SetDrawCanvas(nullptr);
            } else {
                TRect t{text.Left + 1, text.Top, text.Right, text.Bottom};
                canvas.Brush()->SetStyle(TBrushStyle::bsClear);
                canvas.DrawText((*Items())[index], t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
            if (focused && index >= 0 && FShowFocus)
                canvas.DrawFocusRect(text);
        } else {
            if (focused) {
                canvas.Brush()->SetColor(clHighlight);
                canvas.FillRect(text);
                canvas.Font()->SetColor(clHighlightText);
            }
            if (index >= 0) {
                TRect t{text.Left + 1, text.Top, text.Right, text.Bottom};
                canvas.Brush()->SetStyle(TBrushStyle::bsClear);
                canvas.DrawText((*Items())[index], t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
            if (focused)
                canvas.DrawFocusRect(text);
        }
    }
    // The button's edge looks pushed while the list is open.
    TRect face = PaintSystemButtonEdgeAll(canvas, br, DroppedDown());
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(face);
    PaintDropArrow(canvas, face, 0, Enabled());
}

void TPkCustomComboBox::Paint(TCanvas& canvas) {
    const TRect br = ButtonRect();
    const TRect client{0, 0, Width(), Height()};
    PaintPlatformCombo(canvas, br);
    // The native border is covered with the control's colour unless the custom frame takes its place.
    if (!FFrameVisible || UseThemes())
        PaintEdgeRings(canvas, client, Color(), AllSides, 2, Color());
    const bool hot = FIsFocused || FOverControl;
    // A read-only combo hides its button by filling it with the control colour, with no arrow.
    if (!FFlatButtons || FReadOnly) {
        if (FReadOnly) {
            canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(Color());
            canvas.FillRect(br);
        }
    } else if (!hot) {
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(br);
        PaintDropArrow(canvas, br, 0, Enabled());
    } else {
        const bool open = DroppedDown();
        TRect inner;
        if (FFlatButtonColor == clBtnFace)
            inner = open ? PaintEdgeLines(canvas, br, clBtnShadow, AllSides, clBtnHighlight)
                         : PaintEdgeLines(canvas, br, clBtnHighlight, AllSides, clBtnShadow);
        else
            inner = PaintTintedFrameStyleAll(canvas, br, FFlatButtonColor,
                                             open ? TFrameStyleEx::fsStatus : TFrameStyleEx::fsPopup);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Brush()->SetColor(FFlatButtonColor);
        canvas.FillRect(inner);
        PaintDropArrow(canvas, inner, 0, Enabled());
    }
    // The custom frame uses the hot style and colour when hot-tracked, and plain system frames
    // only on a clWindow background.
    if (FFrameVisible && !UseThemes()) {
        const bool hotFrame = FFrameHotTrack && hot;
        const TFrameStyle style = hotFrame ? FFrameHotStyle : FFrameStyle;
        const TColor colour = hotFrame ? FFrameHotColor : FFrameColor;
        if (style == TFrameStyleEx::fsFlat)
            PaintEdgeLines(canvas, client, colour, FFrameSides, colour);
        else if (style == TFrameStyleEx::fsFlatBold)
            PaintEdgeRings(canvas, client, colour, FFrameSides, 2, colour);
        else if (Color() == clWindow)
            PaintFrameStyle(canvas, client, style, FFrameSides);
        else
            PaintTintedFrameStyle(canvas, client, Color(), FFrameSides, style);
    }
}

// ---------------------------------------------------------------------------------------------------
// Values

TPkComboBox::TPkComboBox(TComponent* owner) : TPkComboBox(owner, TComboBoxStyle::csDropDown) {}

TPkComboBox::TPkComboBox(TComponent* owner, TComboBoxStyle style)
    : TPkCustomComboBox(owner, style), FValues(std::make_unique<TStrings>()) {
    // When the Values list changes, the current value is applied again, even an identical string,
    // so the selection follows the new values.
    FValues->OnChange = [this](TObject*) {
        FForceSetValue = true;
        SetValue(FValue);
        FForceSetValue = false;
    };
}

TPkComboBox::~TPkComboBox() {
    // Cleared so a change to the values during destruction does not call back in.
    FValues->OnChange = nullptr;
}

void TPkComboBox::SetValues(TStrings* v) {
    FValues->Assign(v);
}

std::string TPkComboBox::GetItemValue(int index) const {
    // A non-empty value entry wins and the item text is the fallback. Items {"Red","Green"} with
    // Values {"R",""} give "R" for 0 and "Green" for 1.
    if (index >= 0 && index < FValues->Count() && !(*FValues)[index].empty())
        return (*FValues)[index];
    if (index >= 0 && index < Items()->Count())
        return (*Items())[index];
    return {};
}

std::string TPkComboBox::GetValue() const {
    int index = -1;
    // List styles read the selection; the editable style looks up its text exactly. Without a
    // value entry the text itself is the value.
    if (IsListStyle(Style()))
        index = ItemIndex();
    else if (!Text().empty())
        index = IndexOf(Text());
    if (index >= 0 && index < FValues->Count() && !(*FValues)[index].empty())
        return (*FValues)[index];
    return Text();
}

void TPkComboBox::SetValue(const std::string& v) {
    if (v == GetValue() && !FForceSetValue)
        return;
    // FInSetValue stops Click and Change from overwriting FValue while the selection moves.
    FInSetValue = true;
    int found = -1;
    for (int i = 0; i < Items()->Count(); ++i)
        if (GetItemValue(i) == v) {
            found = i;
            break;
        }
    // With no matching item the selection clears to -1, but FValue still takes v.
    SetItemIndex(found);
    FValue = v;
    FInSetValue = false;
}

void TPkComboBox::FollowSelection() {
    // With no selection FValue is left as it was.
    if (ItemIndex() >= 0)
        FValue = GetItemValue(ItemIndex());
}

void TPkComboBox::Change() {
    TPkCustomComboBox::Change();
    // A forced reapply from a Values change also leaves FValue alone.
    if (!FInSetValue && !FForceSetValue)
        FollowSelection();
}

void TPkComboBox::Click() {
    TPkCustomComboBox::Click();
    if (!FInSetValue)
        FollowSelection();
}

void TPkComboBox::ClearItemsValues() {
    ClearItems();
    FValues->Clear();
}

void TPkComboBox::AddItemValue(const std::string& item, const std::string& value) {
    Items()->Add(item);
    // Blank values pad the list so each value lines up with its item. With 4 items and 1 value
    // after the add, two blanks go in, then the value in slot 3.
    while (FValues->Count() < Items()->Count() - 1)
        FValues->Add("");
    FValues->Add(value);
}

void TPkComboBox::InsertItemValue(int index, const std::string& item, const std::string& value) {
    Items()->Insert(index, item);
    // Pads with blanks up to index, then inserts, keeping values aligned with items.
    while (FValues->Count() < index)
        FValues->Add("");
    FValues->Insert(index, value);
}

void TPkComboBox::DeleteItemValue(int index) {
    Delete(index);
    // The value goes only if one exists at that index.
    if (index >= 0 && index < FValues->Count())
        FValues->Delete(index);
}

} // namespace kv
