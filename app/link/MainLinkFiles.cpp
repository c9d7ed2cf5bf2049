// The File menu's preset-file and unit-file commands as the link runs them (their dialogs are
// FileMenu.cpp's), and the whole-unit upload and download that run as chains of reply handlers with the
// progress window.

#include "app/link/MainLink.h"

#include "app/link/FileMenu.h"

#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "link/UnitImage.h"

namespace {

constexpr int kLastBlock = img::kPieceCount - 1;
constexpr int kUserPresets = TMainLink::kUserPresets;
constexpr uint8_t kUnitInfoBytes = 18;

// The bar of a download counts used records: its range is their number, so the position is how many
// of them lie before the record being sent (a record number would fill the bar at the first late one).
int RecordsDone(const UnitDownload& download, int record) {
    int done = 0;
    for (int r = 1; r < record && r <= kUserPresets; ++r)
        done += download.IsUsed(r) ? 1 : 0;
    return done;
}

} // namespace

TFileMenu& TMainLink::FileMenu() {
    if (!fileMenu_)
        fileMenu_ = std::make_unique<TFileMenu>(*model_, *this, windows_);
    return *fileMenu_;
}

void TMainLink::OpenClick(kv::TObject*) {
    if (model_)
        FileMenu().OpenClick();
}

void TMainLink::SaveClick(kv::TObject*) {
    if (model_)
        FileMenu().SavePresetFile();
}

void TMainLink::DownloadClick(kv::TObject*) {
    if (model_ && FileMenu().DownloadUnitFile())
        downloadRecord_ = 1;
}

void TMainLink::UploadClick(kv::TObject*) {
    UploadUnit();
}

// ---- upload ----

void TMainLink::UploadUnit() {
    if (!connected_) {
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_CON_FIRST"));
        return;
    }
    uploadPreset_ = 255;
    int count = 0;
    for (int n = 0; n < kUserPresets && model_; ++n) {
        if (!model_->IsPresetSlotUsed(n))
            continue;
        if (count++ == 0)
            uploadPreset_ = n + 1;
    }
    if (count == 0) {
        uploadPreset_ = 0;
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_NO_SAVE_EXIST"));
        return;
    }
    StopLevelPoll();
    windows_.ResetLevelMeters();
    SendCommand(CM_MCS_READ_EEPROM(Id(), 0, kUnitInfoBytes), true);
    KickTransferWatchdog();
    PrepareProgress(windows_.GetLangText("SID_UPLOAD_PRESET"), count);
    windows_.ShowProgressModal();
}

// The unit-information block; only an upload under way asks for it.
bool TMainLink::OnUnitInfoReply(const LCmd& reply) {
    if (uploadPreset_ < 1 || uploadPreset_ > kUserPresets || !model_)
        return true;
    if (!model_->StoreUnitInfo(reply.Payload()))
        return false;
    RequestPreset(uploadPreset_);
    return true;
}

void TMainLink::RequestPreset(int n) {
    transferState_ = tsReadPreset;
    SendCommand(CM_MCS_CMD(Id(), MCS_READ_PRESET, static_cast<uint8_t>(n)), true);
    KickTransferWatchdog();
}

bool TMainLink::OnPresetBlockReply(const LCmd& reply) {
    // Blocks are asked only for the preset being uploaded.
    if (uploadPreset_ < 1 || uploadPreset_ > kUserPresets || !model_)
        return true;
    const BSTM& payload = reply.Payload();
    const int block = payload[0];
    if (!model_->StorePresetDump(uploadPreset_, payload))
        return false;
    if (block < kLastBlock) {
        SendCommand(CM_MCS_CMD(Id(), MCS_READ_PRESET_BLOCK, static_cast<uint8_t>(block + 1)), true);
        return true;
    }
    int next = uploadPreset_ + 1;
    while (next <= kUserPresets && !model_->IsPresetSlotUsed(next - 1))
        ++next;
    if (next <= kUserPresets) {
        uploadPreset_ = next;
        view_.SetProgressPosition(view_.ProgressPosition() + 1);
        RequestPreset(uploadPreset_);
        return true;
    }
    uploadPreset_ = 0;
    SendCommand(CM_MCS_CMD(Id(), MCS_KEEP_ALIVE), false);
    view_.CloseProgressWindow();
    StopTransferWatchdog();
    view_.StartLinkTimer(LinkTimer::Upload);
    StartLevelPoll();
    return true;
}

// The file is written here, after the frame handler has returned, because the save dialog is modal.
void TMainLink::tmUploadTimer(kv::TObject*) {
    if (!view_.LinkTimerRunning(LinkTimer::Upload))
        return;
    view_.StopLinkTimer(LinkTimer::Upload);
    if (model_)
        FileMenu().SaveUnitFile();
    windows_.RestoreProgramFolder();
    StartLevelPoll();
}

// ---- download ----

void TMainLink::DownloadNextPreset() {
    if (downloadRecord_ < 1)
        return;
    const UnitDownload& download = DownloadBuffers();
    while (downloadRecord_ <= kUserPresets) {
        if (download.IsUsed(downloadRecord_)) {
            const auto& record = download.records[static_cast<size_t>(downloadRecord_ - 1)];
            const auto block = download.Block(downloadRecord_, 0);
            SendCommand(
                CM_MCS_DOWNLOAD(Id(), static_cast<uint8_t>(record[0] - 1), 0, img::kPieceSize, block.data()),
                true);
            KickTransferWatchdog();
            return;
        }
        ++downloadRecord_;
        view_.SetProgressPosition(RecordsDone(download, downloadRecord_));
    }
    FinishDownload();
}

bool TMainLink::OnDownloadAck(const LCmd& reply) {
    // Only a download under way sends blocks.
    if (downloadRecord_ < 1 || downloadRecord_ > kUserPresets)
        return true;
    const int block = reply.Payload()[0];
    if (block < kLastBlock) {
        const auto data = DownloadBuffers().Block(downloadRecord_, block + 1);
        SendCommand(CM_MCS_DOWNLOAD(Id(), static_cast<uint8_t>(downloadRecord_ - 1),
                                    static_cast<uint8_t>(block + 1), img::kPieceSize, data.data()),
                    true);
        return true;
    }
    ++downloadRecord_;
    view_.SetProgressPosition(RecordsDone(DownloadBuffers(), downloadRecord_));
    if (downloadRecord_ <= kUserPresets)
        DownloadNextPreset();
    else
        FinishDownload();
    return true;
}

void TMainLink::FinishDownload() {
    downloadRecord_ = 0;
    StopTransferWatchdog();
    view_.CloseProgressWindow();
    view_.SetProgressStatus("");
    windows_.SetMainEnabled(true);
    view_.FocusMain();
    SendCommand(CM_MCS_MCU_RESET(Id()), true);
    view_.StartLinkTimer(LinkTimer::Disconnect);
}
