// Edit boxes and memos.

#include "platform/gui/StdEdits.h"

#include "platform/gui/StdCtrlsSupport.h"
#include "platform/gui/WidgetBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace kv {

// Names in the declaration order of TScrollStyle, from ssNone to ssBoth.
std::vector<std::string> EnumIdents(TScrollStyle) {
    return {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
}

// ---------------------------------------------------------------------------------------------------
// Edit and memo

KV_REGISTER_CLASS(TEdit, TWinControl, b) {
    b.Prop("BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle).Default(TBorderStyle::bsSingle);
    ColorProps(b, clWindow, false);
    FontProps(b);
    b.Prop("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
    b.Prop("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(0);
    PopupProp(b);
    b.Prop("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
    TabProps(b, true);
    b.Prop("Text", &TControl::Text, &TControl::SetText);
    b.Event("OnChange", &TEdit::OnChange);
}

// The widget is made by NewBridge<QLineEdit>, so FWidget is a QLineEdit, and every static_cast in
// TEdit's members relies on that.
TEdit::TEdit(TComponent* owner) : TWinControl(owner, &NewBridge<QLineEdit>) {
    auto* e = static_cast<QLineEdit*>(FWidget);
    FColor = clWindow;
    SetTabStop(true);
    // FText follows every change of the widget's text, whether typed or set by SetText, so Text is
    // current even between keystrokes.
    QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& t) {
        FText = S(t);
        // Text set by code raises OnChange too, as in the old framework; not while loading.
        if (!FSyncing && !IsLoading() && OnChange)
            Guarded([this] { OnChange(this); });
    });
    SetBounds(0, 0, 121, 21);
    // Applies the clWindow colour set just above to the widget's palette.
    ColorChanged();
}

void TEdit::SetText(const std::string& v) {
    auto* e = static_cast<QLineEdit*>(FWidget);
    // Skipped only when both the cached text and the widget's text already equal v, so setting the
    // same text again raises no textChanged and no OnChange.
    if (v == FText && e->text() == Q(v))
        return;
    // Runs the textChanged handler above, which can raise OnChange before this method returns.
    // With MaxLength 5, setting "abcdefg" leaves "abcde" in the box.
    e->setText(Q(v));
    // The box keeps at most MaxLength characters; Text is what it holds.
    FText = S(e->text());
}

void TEdit::SetReadOnly(bool v) {
    FReadOnly = v;
    static_cast<QLineEdit*>(FWidget)->setReadOnly(v);
}

void TEdit::SetMaxLength(int v) {
    FMaxLength = v;
    // 0 or a negative value means no limit and maps to 32767, QLineEdit's own default. For
    // example, SetMaxLength(0) gives 32767 and SetMaxLength(10) gives 10.
    static_cast<QLineEdit*>(FWidget)->setMaxLength(v > 0 ? v : 32767);
}

void TEdit::SetPasswordChar(int v) {
    FPasswordChar = v;
    // The character value itself is not handed to the widget: any nonzero value turns on Qt's
    // password echo with its own mask.
    static_cast<QLineEdit*>(FWidget)->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    // Only bsSingle draws a frame; every other style gives a frameless box.
    static_cast<QLineEdit*>(FWidget)->setFrame(v == TBorderStyle::bsSingle);
}

void TEdit::SelectAll() {
    static_cast<QLineEdit*>(FWidget)->selectAll();
}

void TEdit::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = FWidget->palette();
    // The Base role is the box's text area, so the area follows Color after the base class has
    // handled the change.
    pal.setColor(QPalette::Base, QColor::fromRgb(ToQRgb(FColor)));
    FWidget->setPalette(pal);
}

KV_REGISTER_CLASS(TMemo, TWinControl, b) {
    ColorProps(b, clWindow, false);
    FontProps(b);
    // A loaded Lines value is copied through SetLines, which assigns into the memo's own list.
    b.Prop("Lines", &TMemo::Lines, &TMemo::SetLines);
    PopupProp(b);
    b.Prop("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
    b.Prop("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(TScrollStyle::ssNone);
    TabProps(b, true);
    b.Prop("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    b.Event("OnChange", &TMemo::OnChange);
}

// The memo's widget takes the memo's lines when it first shows. Laying out text that is never shown (the
// main window's language tables, memos of dialogs not opened) would hold memory for nothing.
class TMemoWidget : public TBridge<QPlainTextEdit> {
public:
    using TBridge::TBridge;
    static QWidget* Make(TControl* control) { return new TMemoWidget(control); }

protected:
    // Catches up before the base handler so the text is in place by the first paint.
    void showEvent(QShowEvent* e) override {
        CatchUp();
        TBridge::showEvent(e);
    }
    // A window rendered without being shown paints its children unshown.
    void paintEvent(QPaintEvent* e) override {
        CatchUp();
        TBridge::paintEvent(e);
    }

private:
    // Marked() is null once the control has cleared its mark, and then there is nothing to catch
    // up. The call is guarded because it runs from Qt's event dispatch.
    void CatchUp() {
        if (auto* memo = static_cast<TMemo*>(Marked()))
            Guarded([memo] { memo->UpdateWidget(); });
    }
};

TMemo::TMemo(TComponent* owner)
    : TWinControl(owner, &TMemoWidget::Make), FLines(std::make_unique<TStrings>()) {
    auto* e = static_cast<QPlainTextEdit*>(FWidget);
    FColor = clWindow;
    SetTabStop(true);
    // Every change to Lines, from code or from loading, goes through LinesChanged.
    FLines->OnChange = [this](TObject*) { LinesChanged(); };
    // User typing is copied back into FLines while FSyncing is set, so LinesChanged returns at
    // once and does not push the same text back into the widget.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
        // True while UpdateWidget's setPlainText is running, so text the memo itself put in is not
        // copied back.
        if (FSyncing)
            return;
        FSyncing = true;
        FLines->SetText(S(e->toPlainText()));
        FSyncing = false;
        if (!IsLoading() && OnChange)
            Guarded([this] { OnChange(this); });
    });
    // Pushes the field defaults (no scroll bars, word wrap on) to the widget.
    SetScrollBars(TScrollStyle::ssNone);
    SetWordWrap(true);
    SetBounds(0, 0, 185, 89);
    ColorChanged();
}

TMemo::~TMemo() {
    // Detaches the lines so a change to them during destruction no longer calls into this memo.
    FLines->OnChange = nullptr;
    FWidgetBehind = false; // the widget outlives the lines by a little
}

// Only a visible widget is updated at once; a hidden one stays marked as behind until TMemoWidget
// shows or paints it. OnChange fires for changes made by code too, except while loading.
void TMemo::LinesChanged() {
    if (FSyncing)
        return;
    FWidgetBehind = true;
    if (FWidget->isVisible())
        UpdateWidget();
    if (!IsLoading() && OnChange)
        OnChange(this);
}

// Joins the lines with '\n' and no trailing newline: lines "a" and "b" give "a\nb". FSyncing keeps
// the widget's textChanged handler from copying the text back.
void TMemo::UpdateWidget() {
    if (!FWidgetBehind)
        return;
    // Cleared first, so a repeated show or paint does nothing until the lines change again.
    FWidgetBehind = false;
    FSyncing = true;
    std::string text;
    for (int i = 0; i < FLines->Count(); ++i) {
        if (i)
            text += '\n';
        text += (*FLines)[i];
    }
    static_cast<QPlainTextEdit*>(FWidget)->setPlainText(Q(text));
    FSyncing = false;
}

const std::string& TMemo::Text() const {
    FJoined = FLines->Text();
    return FJoined;
}

// Goes through the lines, so LinesChanged updates the widget and raises OnChange.
void TMemo::SetText(const std::string& v) {
    FLines->SetText(v);
}

void TMemo::SetReadOnly(bool v) {
    FReadOnly = v;
    static_cast<QPlainTextEdit*>(FWidget)->setReadOnly(v);
}

void TMemo::SetWordWrap(bool v) {
    FWordWrap = v;
    static_cast<QPlainTextEdit*>(FWidget)->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle v) {
    FScrollBars = v;
    auto* e = static_cast<QPlainTextEdit*>(FWidget);
    // Bars are either always on or always off, never shown only as needed; ssBoth turns on both
    // and ssNone turns off both.
    bool h = v == TScrollStyle::ssHorizontal || v == TScrollStyle::ssBoth;
    bool vert = v == TScrollStyle::ssVertical || v == TScrollStyle::ssBoth;
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(ToQRgb(FColor)));
    FWidget->setPalette(pal);
}

} // namespace kv
