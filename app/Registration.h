#pragma once
// Makes every control class of every library known to the layout loader by its class name. The program
// calls it before the first window is created; tests that load the editor's layouts call it too.

void RegisterEditorClasses();

#include "app/FMain.h"
#include "platform/gui/Forms.h"

#include <functional>

// Creates the editor's windows, each once, in their order; the first is the application's main window,
// which it returns. `mainCreated` runs once the main window exists, before the dialogs are made (the
// program shows the main window there).
TfmMain* CreateEditorWindows(const std::function<void()>& mainCreated = {});

// The preset lists and the name dialog a pick opens, handed to each other: a pick shows the dialog, and
// its OK closes the list and names the preset in both lists.
void HandPresetDialogs(kv::TfmStorePreset* store, kv::TfmRecallPreset* recall, kv::TfmStoreName* name);

// One dialog made on the main window's context (handed before its layout loads, so that its OnCreate
// may use it) and handed to the window in `slot`, as CreateEditorWindows makes each.
template <class F> F* CreateDialogFor(TfmMain& main, F* TMainDialogs::*slot) {
    F* dialog = kv::Application->CreateForm<F>([&main](F& d) { d.SetContext(&main.DialogContext()); });
    TMainDialogs made = main.Dialogs();
    made.*slot = dialog;
    main.TakeDialogs(made);
    return dialog;
}
