// Channel names on the main window: the overview's name labels, the page buttons' hints, the model.

#include "app/FMain.h"

#include "app/FChNameList.h"
#include "app/FChannelName.h"
#include "panels/PkBmpButton.h"
#include "platform/core/CodePage.h"
#include "platform/gui/StdCtrls.h"

using namespace kv;

// Publishes the two click handlers under the names the layout uses, so its label and menu events
// reach these methods.
void TfmMain::PublishNames(TClassBuilder<TfmMain>& b) {
    b.Method<TNotifyEvent>("lbMatrixChNameInAClick", &TfmMain::lbMatrixChNameInAClick);
    b.Method<TNotifyEvent>("ChNameListClick", &TfmMain::ChNameListClick);
}

std::array<uint8_t, 8> TfmMain::ChannelNameOf(int channel) const {
    // Without a model, a value-initialised eight-byte array comes back instead, and callers go on
    // to show that.
    return unitControl ? unitControl->GetChannelName(channel) : std::array<uint8_t, 8>{};
}

bool TfmMain::ShowChannelName(int channel, const uint8_t* name) {
    const std::string suffix = ChannelSuffix(channel);
    auto* label = Find<TLabel>("lbMatrixChName" + suffix);
    auto* page = Find<TPkBmpButton>("pkbMenu" + suffix);
    // The checks run after both lookups. An unknown channel (empty suffix), a missing label or
    // page button, or a null name changes nothing and returns false. ApplyChannelName relies on
    // that false.
    if (suffix.empty() || !label || !page || !name)
        return false;
    const std::string text = FromAnsi(ChannelNameBytes(name));
    label->SetCaption(text);
    page->SetHint(text);
    return true;
}

void TfmMain::ShowChannelNames() {
    // Channels 0 to 5 are each refreshed from the model. A channel that cannot be shown is skipped
    // silently.
    for (int ch = 0; ch < 6; ++ch)
        ShowChannelName(ch, ChannelNameOf(ch).data());
}

void TfmMain::ApplyChannelName(int channel, const uint8_t* name) {
    // The model is written only after the window has shown the name, so a name the layout cannot
    // show never reaches the model.
    if (ShowChannelName(channel, name) && unitControl)
        unitControl->SetChannelName(channel, name);
}

void TfmMain::lbMatrixChNameInAClick(TObject* sender) {
    auto* label = dynamic_cast<TLabel*>(sender);
    if (!label || !dialogs.channelName)
        return;
    // The label's Tag is taken as the channel number, and its caption is turned back into ANSI
    // bytes for the dialog.
    dialogs.channelName->SetChannel(static_cast<int>(label->Tag()));
    dialogs.channelName->SetNameText(ToAnsi(label->Caption()));
    dialogs.channelName->ShowModal();
}

void TfmMain::ChNameListClick(TObject*) {
    if (dialogs.chNameList)
        dialogs.chNameList->ShowModal();
}
