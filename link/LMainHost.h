#pragma once
// The two hosts of the unit model: the link side sends (LSendHost, implemented by the main window's
// link side) and the windows hear of what changed (LModelHost, implemented by the main window).

#include <cstdint>
#include <string>

class LCmd;
struct UnitDownload;

enum TransferState {
    tsIdle = 0,
    tsRecall = 1,
    tsStoreName = 2,
    tsFactoryReset = 3,
    tsReadPreset = 4,
    tsDownloadPresets = 5,
    tsResync = 6,
    tsUnlockWait = 8,
    tsStore = 9,
    tsDownloadStart = 10,
};

// The post-open step of a preset file sent to the unit: its records are acknowledged one by one, and
// the next level reply ends it.
inline constexpr int kPostOpenSendingFile = 12;

// What the unit model tells the windows, when there are any: whether they are filling their controls
// from it, the overlays an edit marks and the preset names it learns. The main window implements it,
// as part of what it does for the link side; the model works without it (it then sends every edit and
// tells nobody).
class LModelHost {
public:
    virtual ~LModelHost() = default;

    // Set while the window fills its controls from the model: setters then send nothing.
    virtual bool IsUpdatingView() const = 0;
    // An edit changed the curves of channel ch.
    virtual void SetOverlaysDirty(int ch) = 0;
    // Preset lists: recall row 0..20, store row 0..19; the name is UTF-8.
    virtual void SetRecallPresetName(int row, const std::string& name) = 0;
    virtual void SetStorePresetName(int row, const std::string& name) = 0;
};

// What the unit model, the files and the pages need of the link: the send path, the unit's device ID,
// the connection and the transfer state. The main window's link side implements it.
class LSendHost {
public:
    virtual ~LSendHost() = default;

    // Send path: frames the record and queues it on the open transport; nothing when none is open.
    virtual void SendCommand(const LCmd& cmd, bool force) = 0;
    virtual int GetDeviceId() const = 0;
    virtual bool IsConnected() const = 0;
    virtual void StopLevelPoll() = 0;

    // Link and transfer state of the main window.
    virtual void SetLinkTimeout(int ms) = 0;
    virtual void SetTransferState(TransferState state) = 0;
    virtual void SetPostOpenState(int state) = 0;
    virtual UnitDownload& DownloadBuffers() = 0;
};
