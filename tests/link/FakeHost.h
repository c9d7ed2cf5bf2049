#pragma once
// A recording send host for the model tests: the frames sent and the link state set.

#include <string>
#include <vector>

#include "link/LCmd.h"
#include "link/LMainHost.h"
#include "link/PresetFiles.h"

struct SentFrame {
    BSTM frame;
    bool force;
    uint8_t code() const { return frame.size() > 5 ? frame[5] : 0; }
    BSTM payload() const { return LCmd(frame).Payload(); }
};

class FakeHost : public LSendHost {
public:
    // A transport is open unless a test says otherwise (then nothing is sent, as offline).
    bool transportOpen = true;
    bool connected = false;
    int deviceId = 1;
    std::vector<SentFrame> sent;
    std::vector<std::string> calls; // other operations, in order
    int linkTimeout = 0;
    int transferState = tsIdle;
    int postOpenState = 0;
    UnitDownload download;

    void SendCommand(const LCmd& cmd, bool force) override {
        if (transportOpen)
            sent.push_back({LCmd::ToFrame(cmd), force});
    }
    int GetDeviceId() const override { return deviceId; }
    bool IsConnected() const override { return connected; }
    void StopLevelPoll() override { calls.push_back("StopLevelPoll"); }
    void SetLinkTimeout(int ms) override { linkTimeout = ms; }
    void SetTransferState(TransferState state) override { transferState = state; }
    void SetPostOpenState(int state) override { postOpenState = state; }
    UnitDownload& DownloadBuffers() override { return download; }
};
