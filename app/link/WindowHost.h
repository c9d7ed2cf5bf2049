#pragma once
// What the link side and the File menu need of the windows, besides what the model tells them
// (LModelHost): the updating-view flag set and cleared, the channel editors, the level meters, and the
// file, information and progress windows. The main window implements it and hands itself to the model
// as its model host.

#include <optional>
#include <string>

#include "link/LMainHost.h"

// The four file dialogs of the File menu.
enum class FileDialog { OpenPreset, SavePreset, SaveUnit, OpenUnit };

class LWindowHost : public LModelHost {
public:
    // Set while the window fills its controls from the model (IsUpdatingView).
    virtual void SetUpdatingView(bool on) = 0;

    // Channel editors.
    virtual void ResetPeqViews() = 0;
    virtual void RefreshAllPanels() = 0;
    virtual void RepaintChannelGraphs() = 0;
    virtual void ResetLevelMeters() = 0;

    // Runs one of the file dialogs; the chosen path, or nothing when the user cancels. The save dialog
    // for preset files starts with an empty file name.
    virtual std::optional<std::string> RunFileDialog(FileDialog which) = 0;
    // The text of a SID_ key in the current language.
    virtual std::string GetLangText(const std::string& key) const = 0;
    // The information window with one message, shown modally.
    virtual void ShowInformation(const std::string& text) = 0;
    // The progress window: modally (ended by the reply dispatch), or shown without blocking.
    virtual void ShowProgressModal() = 0;
    virtual void ShowProgress(const std::string& status, int position, int max) = 0;
    virtual void SetMainEnabled(bool on) = 0;
    // Makes the program's folder the current folder again after a file dialog.
    virtual void RestoreProgramFolder() = 0;
};
