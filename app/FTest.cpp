/*
 * Drives the test-signal dialog: FormCreate finds the controls by name in the loaded layout, and
 * FormShow captions them from the language tables. Each choice the user makes sends one work-mode
 * command (device ID, mode, sine index) through the dialog context's send host. ShowWorkMode goes
 * the other way and checks the button and frequency the unit reports; the updating-view flag and
 * checkingSine keep those changes made in code from being sent back. Every handler copes with
 * controls the layout lacks, since a field that was not found stays null.
 */
#include "app/FTest.h"

#include "app/LangTables.h"
#include "link/LCmd.h"
#include "link/LMainHost.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdLists.h"
#include "platform/gui/StdPanels.h"

namespace kv {

// Names under which the layout's events reach these handlers.
KV_REGISTER_CLASS(TfmTest, TForm, b) {
    using F = TfmTest;
    b.Method<TNotifyEvent>("FormCreate", &F::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("rbAnalogInClick", &F::rbAnalogInClick);
    b.Method<TNotifyEvent>("cbSineFreqSelect", &F::cbSineFreqSelect);
    b.Method<TNotifyEvent>("bnExitClick", &F::bnExitClick);
}

TfmTest::TfmTest(TComponent* owner) : TForm(owner) {}

void TfmTest::FormCreate(TObject*) {
    imBase = FindAs<TImage>(*this, "imBase");
    bnExit = FindAs<TPkBmpButton>(*this, "bnExit");
    gbSignal = FindAs<TGroupBox>(*this, "gbSignal");
    rbAnalogIn = FindAs<TRadioButton>(*this, "rbAnalogIn");
    rbPinkNoise = FindAs<TRadioButton>(*this, "rbPinkNoise");
    rbWhiteNoise = FindAs<TRadioButton>(*this, "rbWhiteNoise");
    rbSineWave = FindAs<TRadioButton>(*this, "rbSineWave");
    cbSineFreq = FindAs<TComboBox>(*this, "cbSineFreq");
}

void TfmTest::FormShow(TObject*) {
    SetCaption(UiText("SID_TEST_TITLE"));
    if (bnExit)
        bnExit->SetCaption(UiText("SID_EXIT"));
    const std::pair<TRadioButton*, const char*> captions[] = {{rbAnalogIn, "SID_ANALOG_IN"},
                                                              {rbPinkNoise, "SID_PINK_IN"},
                                                              {rbWhiteNoise, "SID_WHITE_IN"},
                                                              {rbSineWave, "SID_SINE_IN"}};
    for (const auto& [rb, key] : captions)
        if (rb)
            rb->SetCaption(UiText(key));
}

// Without a context nothing is sent; the device ID, mode and index are each narrowed to a byte for
// the command.
void TfmTest::SendWorkMode(int mode, int index) {
    auto* c = Context();
    if (!c)
        return;
    LSendHost& host = c->SendHost();
    host.SendCommand(CM_MCS_WORK_MODE(static_cast<std::uint8_t>(host.GetDeviceId()),
                                      static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(index)),
                     true);
}

bool TfmTest::UpdatingView() const {
    // False when there is no context, so a click is then treated as the user's.
    return Context() && Context()->IsUpdatingView();
}

void TfmTest::rbAnalogInClick(TObject* sender) {
    if (checkingSine || UpdatingView())
        return;
    auto* rb = dynamic_cast<TRadioButton*>(sender);
    if (!rb)
        return;
    // No sine chosen yet (an empty list) counts as the first frequency.
    const int index = cbSineFreq && cbSineFreq->ItemIndex() >= 0 ? cbSineFreq->ItemIndex() : 0;
    // The mode sent is the clicked button's Tag, so this one handler can serve any of the radio
    // buttons.
    SendWorkMode(static_cast<int>(rb->Tag()), index);
}

void TfmTest::cbSineFreqSelect(TObject*) {
    if (UpdatingView())
        return;
    if (!cbSineFreq || cbSineFreq->ItemIndex() < 0)
        return;
    // Checking the sine button runs its click, which sends the same mode and index; hold it back so
    // that one selection sends one command.
    if (rbSineWave) {
        checkingSine = true;
        rbSineWave->SetChecked(true);
        checkingSine = false;
    }
    // 3 is the sine's mode, the same position rbSineWave has in ShowWorkMode's list.
    SendWorkMode(3, cbSineFreq->ItemIndex());
}

void TfmTest::ShowWorkMode(std::uint16_t mode, std::uint16_t sineIndex) {
    // A mode the dialog does not know leaves it as it is.
    TRadioButton* const buttons[] = {rbAnalogIn, rbPinkNoise, rbWhiteNoise, rbSineWave};
    // Mode 4 or above, or a button the layout lacks, returns before anything changes; mode 3 with
    // index 31 checks rbSineWave but leaves the list's selection as it was.
    if (mode >= 4 || !buttons[mode])
        return;
    buttons[mode]->SetChecked(true);
    // Every mode carries the sine index: the next choice sends it along.
    if (cbSineFreq && sineIndex < kSineFrequencies)
        cbSineFreq->SetItemIndex(sineIndex);
}

void TfmTest::bnExitClick(TObject*) {
    Close();
}

} // namespace kv
