/*
 * Declares TEdit, a single-line box over a Qt line edit, and TMemo, a multi-line box over a Qt
 * plain-text edit; both are bridged widgets under TWinControl. TEdit copies its widget's text into
 * the inherited text field on every change. TMemo keeps its own TStrings as the source of its text
 * and pushes it into the widget lazily. FSyncing stops the two directions from feeding each other,
 * and FWidgetBehind marks a widget that has not yet taken the lines.
 */
#pragma once
// Edit boxes and memos.

#include "platform/gui/Controls.h"

#include <memory>

namespace kv {

class TEdit : public TWinControl {
    KV_CLASS(TEdit)
public:
    explicit TEdit(TComponent* owner);
    void SetText(const std::string& v) override;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    int PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(int v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    void SelectAll();
    TNotifyEvent OnChange;

protected:
    void ColorChanged() override;

private:
    bool FReadOnly = false;
    // 0 means no limit; see SetMaxLength.
    int FMaxLength = 0;
    // Any nonzero value switches the box to password echo.
    int FPasswordChar = 0;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FSyncing = false;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
std::vector<std::string> EnumIdents(TScrollStyle);

class TMemo : public TWinControl {
    KV_CLASS(TMemo)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    TStrings* Lines() const { return FLines.get(); }
    // Copies the lines of s into the memo's own list, so the pointer from Lines() stays the same
    // and stays owned by the memo.
    void SetLines(TStrings* s) { FLines->Assign(s); }
    const std::string& Text() const override;
    void SetText(const std::string& v) override;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);
    TNotifyEvent OnChange;

protected:
    void ColorChanged() override;

private:
    // Lets the widget call UpdateWidget when it shows or paints.
    friend class TMemoWidget;
    void LinesChanged();
    // Gives the lines to the widget if it does not hold them yet.
    void UpdateWidget();
    std::unique_ptr<TStrings> FLines;
    // Filled by each Text() call so a const method can return a reference; the reference stays
    // valid until the next call.
    mutable std::string FJoined;
    bool FReadOnly = false, FWordWrap = true, FSyncing = false;
    // The lines changed while the widget was not shown; it takes them when it shows (or paints).
    bool FWidgetBehind = false;
    TScrollStyle FScrollBars = TScrollStyle::ssNone;
};

} // namespace kv
