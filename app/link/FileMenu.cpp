// The File menu's preset-file and unit-file commands around the model's file formats.

#include "app/link/FileMenu.h"

#include "app/link/LinkTimeouts.h"
#include "app/link/WindowHost.h"
#include "link/LMainHost.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"

void TFileMenu::OpenClick() {
    windows_.SetUpdatingView(true);
    OpenPresetFile();
    windows_.SetUpdatingView(false);
    windows_.RepaintChannelGraphs();
}

bool TFileMenu::OpenPresetFile() {
    const auto path = windows_.RunFileDialog(FileDialog::OpenPreset);
    if (!path)
        return false;
    windows_.ResetPeqViews();
    // One byte more than a preset file holds tells a longer file from a good one.
    const auto bytes = kv::ReadFileBytes(*path, kPresetFileSize + 1);
    if (!bytes || !IsPresetFile(*bytes)) {
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_ERROR_FILE"));
        return false;
    }
    // From here on the unit's acknowledgements are the load's: they are counted from its first record.
    send_.SetPostOpenState(kPostOpenSendingFile);
    model_.LoadPresetFileAndSend(*bytes);
    windows_.RefreshAllPanels();
    // The controls are filled; the progress window below must not run with the setters muted.
    windows_.SetUpdatingView(false);
    if (send_.IsConnected())
        windows_.ShowProgressModal();
    return true;
}

bool TFileMenu::SavePresetFile() {
    std::string data = model_.SerializeImage();
    data += "\r\n";
    const auto path = windows_.RunFileDialog(FileDialog::SavePreset);
    bool written = false;
    if (path)
        written = kv::WriteFileAtomic(NormaliseFileName(*path, ".prs"), data);
    windows_.RestoreProgramFolder();
    if (path && !written)
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_ERROR_SAVE"));
    return written;
}

bool TFileMenu::ConnectedOrSaySo() {
    if (send_.IsConnected())
        return true;
    windows_.ShowInformation(windows_.GetLangText("SID_INFO_CON_FIRST"));
    return false;
}

bool TFileMenu::DownloadUnitFile() {
    if (!ConnectedOrSaySo())
        return false;
    const auto path = windows_.RunFileDialog(FileDialog::OpenUnit);
    if (!path)
        return false;
    // The link may have gone while the dialog was open: nothing would ever answer the download, and
    // its progress window would hold the disabled main window for good.
    if (!ConnectedOrSaySo())
        return false;
    const auto bytes = kv::ReadFileBytes(*path, kUnitFileSize);
    UnitDownload& download = send_.DownloadBuffers();
    if (!bytes || !ParseUnitFile(*bytes, download)) {
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_ERROR_DOWNLAOD"));
        return false;
    }
    download.record = 1;
    send_.StopLevelPoll();
    windows_.ResetLevelMeters();
    send_.SetLinkTimeout(kDownloadTimeoutMs);
    send_.SetTransferState(tsDownloadStart);
    send_.SendCommand(CM_MCS_CMD(static_cast<uint8_t>(send_.GetDeviceId()), MCS_FACTORY_DEFAULT), true);
    windows_.SetMainEnabled(false);
    windows_.ShowProgress(windows_.GetLangText("SID_DOWNLOAD_PRESET"), 0, download.UsedCount());
    return true;
}

// The uploaded presets exist only in the model until they are written: a file that cannot be written
// is reported and the name asked again, until the file is written or the user gives up.
bool TFileMenu::SaveUnitFile() {
    const std::string data = model_.SerializeUnitFile();
    for (;;) {
        const auto path = windows_.RunFileDialog(FileDialog::SaveUnit);
        if (!path)
            return false;
        if (kv::WriteFileAtomic(NormaliseFileName(*path, ".unt"), data))
            return true;
        windows_.ShowInformation(windows_.GetLangText("SID_INFO_ERROR_SAVE"));
    }
}
