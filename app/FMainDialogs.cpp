// The menu items of the panel lock, the test signal and the small windows.

#include "app/FMain.h"

#include "app/FAbout.h"
#include "app/FHidData.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FMemo.h"
#include "app/FRs232CodeDoc.h"
#include "app/FRs232CodeDocEnglish.h"
#include "app/FTest.h"
#include "app/LangTables.h"

using namespace kv;

// Binds each of these handlers to the name the layout uses for it. A menu item whose event names
// one of these strings reaches the method, so renaming a string on one side only leaves the item
// doing nothing.
void TfmMain::PublishDialogs(TClassBuilder<TfmMain>& b) {
    b.Method<TNotifyEvent>("LockClick", &TfmMain::LockClick);
    b.Method<TNotifyEvent>("LockSetupClick", &TfmMain::LockSetupClick);
    b.Method<TNotifyEvent>("TestToneClick", &TfmMain::TestToneClick);
    b.Method<TNotifyEvent>("AboutClick", &TfmMain::AboutClick);
    b.Method<TNotifyEvent>("Rs232CodeClick", &TfmMain::Rs232CodeClick);
    b.Method<TNotifyEvent>("MemoShowClick", &TfmMain::MemoShowClick);
    b.Method<TNotifyEvent>("HidDataClick", &TfmMain::HidDataClick);
}

// Opens nothing until TakeDialogs has handed over a lock-setup dialog. The hidden Help item comes
// here too.
void TfmMain::LockClick(TObject*) {
    if (dialogs.lockSetup)
        dialogs.lockSetup->ShowModal();
}

// The hidden Help item opens the same dialog as the Lock menu.
void TfmMain::LockSetupClick(TObject* sender) {
    LockClick(sender);
}

void TfmMain::TestToneClick(TObject*) {
    if (dialogs.test)
        dialogs.test->ShowModal();
}

void TfmMain::AboutClick(TObject*) {
    if (dialogs.about)
        dialogs.about->ShowModal();
}

void TfmMain::Rs232CodeClick(TObject*) {
    // Only the English language name opens the English protocol document; every other language
    // opens the other one. When the chosen dialog is missing, nothing opens, and the other
    // language's dialog is not used instead.
    if (languageName == kLangEnglish) {
        if (dialogs.rs232CodeEnglish)
            dialogs.rs232CodeEnglish->ShowModal();
    } else if (dialogs.rs232Code) {
        dialogs.rs232Code->ShowModal();
    }
}

// The memo and HID data windows open modeless with Show, so they stay up beside the main window.
// The HID window also takes the link view's frame log lines.
void TfmMain::MemoShowClick(TObject*) {
    if (dialogs.memo)
        dialogs.memo->Show();
}

void TfmMain::HidDataClick(TObject*) {
    if (dialogs.hidData)
        dialogs.hidData->Show();
}
