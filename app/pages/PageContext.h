#pragma once
// What a page of the main window's channel editors may ask of the window it lives in: its controls by
// name, the unit model, the send path, the updating-view flag, the layout's deferral timers, the dialogs
// it opens and the other pages. The window's shell implements it; a page sees no window header.

#include "app/pages/FlagGuard.h"
#include "link/ChannelSuffix.h"

#include <string>

class LSendHost;
class LUnitControl;
class TPages;

namespace kv {
class TComponent;
}

// Pages of the main window, by the Tag of their page button.
// clang-format off
enum MainPage : int { pgInA = 0, pgInB = 1, pgOut1 = 2, pgOut4 = 5, pgComp = 6, pgDelay = 7, pgGain = 8,
                      pgMatrix = 9, pgGate = 10, pgLimit = 11, pgGeq = 12 };
// clang-format on

// The dialogs a page opens or keeps up to date.
enum class PageDialog {
    Copy,          // the channel copy
    LinkSelection, // the link groups
    EqReset,       // a channel's PEQ or an input's graphic EQ back to its defaults
    TestSignal,    // the test signal's mode
};

class TPageContext {
public:
    virtual ~TPageContext() = default;

    // A control (or other component) of the window by name; null when the name is missing.
    virtual kv::TComponent* FindControl(const std::string& name) const = 0;
    // ... of class T; none when the name is missing or of another class.
    template <class T> T* Find(const std::string& name) const { return dynamic_cast<T*>(FindControl(name)); }
    // A companion control: stem + the channel's suffix ("cvdEqFreq" + "Out2"); none outside 0..5.
    template <class T> T* Companion(const std::string& stem, int channel) const {
        const std::string suffix = ChannelSuffix(channel);
        return suffix.empty() ? nullptr : Find<T>(stem + suffix);
    }

    // The unit model, and the link that sends its frames.
    virtual LUnitControl* Model() const = 0;
    virtual LSendHost& SendHost() const = 0;

    // Set while the window fills its controls from the model: setters then send nothing.
    virtual bool IsUpdatingView() const = 0;
    virtual void SetUpdatingView(bool on) = 0;

    // A deferral timer of the layout (found by name like a control): on, where an enabled one keeps
    // counting, so a burst of edits ends in one tick; off; or counting again from now. Nothing for none.
    virtual void EnableTimer(kv::TComponent* timer, bool on) = 0;
    virtual void RestartTimer(kv::TComponent* timer) = 0;

    // Opens a dialog modally; `target` is the EQ reset's (0..5 a channel's PEQ, 6 and 7 an input's
    // graphic EQ). Nothing while the dialog does not exist yet.
    virtual void OpenDialog(PageDialog dialog, int target = 0) = 0;
    // Shows the model's state on a dialog (the link grid with its buttons and captions, the test
    // signal's mode); nothing while it does not exist yet (during the window's own creation).
    virtual void ShowModelOn(PageDialog dialog) = 0;

    // The other pages of the window.
    virtual TPages& Pages() const = 0;

    // The window's own state: the text of a SID_ key in the current language, the page shown, the
    // height above the design height, the preset in use; and the refresh of every page from the model.
    virtual std::string LangText(const std::string& key) const = 0;
    virtual int CurrentPage() const = 0;
    virtual int ExtraHeight() const = 0;
    virtual int CurrentPreset() const = 0;
    virtual void RefreshAllPanels() = 0;
};

// The updating-view flag for a scope; a nested fill leaves the flag of the fill around it.
using TUpdatingView = TFlagGuard<TPageContext, &TPageContext::IsUpdatingView, &TPageContext::SetUpdatingView>;
