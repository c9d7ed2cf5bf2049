#pragma once
// The unlock dialog, shown after connecting to a unit whose panel is locked: it submits the typed
// password, polls for the unit's verdict (handed over by the main window's reply handler) and, when the
// password is accepted, lets the read-back start.

#include "app/FLockSetup.h"

#include <cstdint>

namespace kv {

class TfmLockPassWord : public TPanelLockForm {
    KV_CLASS(TfmLockPassWord)
public:
    explicit TfmLockPassWord(TComponent* owner);

    static constexpr std::uint8_t kWaiting = 255;

    void FormShow(TObject* sender);
    void PkBmpButton1Click(TObject* sender) override;
    void bnCancelClick(TObject* sender);
    // A close that neither the accepted password nor Cancel made (the window manager's close button)
    // is a Cancel: the unit stays locked, so the link must not stay up.
    void FormClose(TObject* sender, TCloseAction& action);
    void tmCheckTimer(TObject* sender);
    void tmCmdTimer(TObject* sender);

    // Shown for the link whose unit asks for its password; a prompt still open from a link that broke
    // under it serves this one (a form is never made modal twice).
    void ServeLink();
    // The link's unit asks for no password: the prompt goes, sending nothing and closing no link.
    void Dismiss();
    // The connection search ended without a unit: a prompt whose link is gone goes.
    void SearchEndedWithoutUnit();

    // The verdict byte of reply 45: 1 accepted, 0 wrong.
    void SetReplyState(std::uint8_t state) { replyState = state; }
    std::uint8_t ReplyState() const { return replyState; }
    int CheckCount() const { return checkCount; }

    TPkBmpButton* bnCancel = nullptr;
    TTimer* tmCheck = nullptr;
    TTimer* tmCmd = nullptr;

protected:
    void BindControls() override;

private:
    bool VerdictLinkGone() const;

    int checkCount = 0;
    int checkLimit = kMaxChecks;
    std::uint8_t replyState = 0;
    // The link the awaited password went to; 0 when it went to none.
    std::uint32_t verdictLink = 0;
    bool ended = false; // the accepted password or Cancel closes the window
};

} // namespace kv
