#include "app/Registration.h"

#include "app/FAbout.h"
#include "app/FChNameList.h"
#include "app/FChannelName.h"
#include "app/FCopy.h"
#include "app/FExit.h"
#include "app/FFactory.h"
#include "app/FHidData.h"
#include "app/FInformation.h"
#include "app/FLinkSel.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FMain.h"
#include "app/FMemo.h"
#include "app/FNetwork.h"
#include "app/FNetworkSetup.h"
#include "app/FPeqRst.h"
#include "app/FProcess.h"
#include "app/FRecallPreset.h"
#include "app/FRs232CodeDoc.h"
#include "app/FRs232CodeDocEnglish.h"
#include "app/FStoreName.h"
#include "app/FStorePreset.h"
#include "app/FTest.h"
#include "platform/gui/Forms.h"

#include "app/TimerComponent.h"
#include "controls/ControlClasses.h"
#include "hid/HidControllerClass.h"
#include "panels/PanelClasses.h"
#include "platform/core/Properties.h"
#include "plot/editors/gPlotEditorForm.h"
#include "plot/gPlot.h"
#include "plot/gXYPlot.h"
#include "plot/opc/gOPCManager.h"
#include "styled/RoundControls.h"
#include "styled/StyledClasses.h"

void RegisterEditorClasses() {
    kv::RegisterPanelClasses();
    kv::RegisterStyledClasses();
    kv::RegisterControlClasses();
    RegisterHidClasses();
    kv::RegisterClass(kv::TTimer::StaticClassInfo());
    // The password boxes: an edit with a letter case and alignment of its own.
    kv::RegisterClass(kv::TEmptyEdit::StaticClassInfo());
    kv::gRegisterXYPlotClass();
    kv::gRegisterPlotClass();
    kv::gRegisterOPCManagerClass();
    // The plots' own editor windows (property editor, print preview, OPC explorer).
    kv::gRegisterPlotEditors();
}

TfmMain* CreateEditorWindows(const std::function<void()>& mainCreated) {
    auto* main = kv::Application->CreateForm<TfmMain>();
    if (mainCreated)
        mainCreated();
    // Each one is the window's as soon as it exists, as a window made later may ask for it. A dialog's
    // header is included above: TMainDialogs declares its class only.
    TMainDialogs::ForEachSlot([main](auto slot) { CreateDialogFor(*main, slot); });
    HandPresetDialogs(main->Dialogs().storePreset, main->Dialogs().recallPreset, main->Dialogs().storeName);
    return main;
}

void HandPresetDialogs(kv::TfmStorePreset* store, kv::TfmRecallPreset* recall, kv::TfmStoreName* name) {
    for (kv::TPresetListForm* list :
         {static_cast<kv::TPresetListForm*>(store), static_cast<kv::TPresetListForm*>(recall)})
        if (list)
            list->SetNameDialog(name);
    if (name)
        name->SetPresetLists(store, recall);
}
