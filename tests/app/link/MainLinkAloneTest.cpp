// The main window's link side without any window: a recording view in the windows' place, the model,
// and the simulated unit on a pseudo-terminal. Read-back, store, recall, a preset file sent, the
// whole-unit upload and download, and units that stall or answer late, all on the virtual clock.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "link/LComm.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"
#include "platform/sys/Serial.h"
#include "tests/app/UnitFileOf.h"
#include "tests/app/link/LinkUnitFixture.h"
#include "tests/sim/SimImage.h"
#include "tests/support/GuiThread.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace sim = kv::sim;

// The windows as the link sees them. What the link shows is recorded (texts as their keys); the
// layout's timers run on the test's clock with the layout's intervals and handlers; the modal progress
// window runs the clock until the link closes it, as the real one's loop does; the file dialogs answer
// with the paths the test queued.
class RecordingView : public TMainLinkView, public LWindowHost {
public:
    RecordingView(TVirtualClock& clock, std::function<void()> step) : step_(std::move(step)) {
        const struct {
            LinkTimer id;
            uint32_t ms;
        } layout[] = {{LinkTimer::Disconnect, 300},  {LinkTimer::LinkBroken, 300},
                      {LinkTimer::ComScan, 1},       {LinkTimer::LockPrompt, 1000},
                      {LinkTimer::ProcessShow, 100}, {LinkTimer::LevelPoll, 300},
                      {LinkTimer::Upload, 300}};
        for (const auto& t : layout) {
            auto timer = std::make_unique<::TTimer>(&clock);
            timer->SetEnabled(false);
            timer->SetInterval(t.ms);
            timer->OnTimer = [this, id = t.id] { Fire(id); };
            timers_[t.id] = std::move(timer);
        }
    }

    TMainLink* link = nullptr;

    // What was shown.
    std::vector<std::string> messages;
    std::vector<bool> searchResults;
    int linkBroken = 0;
    int readBacksDone = 0;
    int offlineShown = 0;
    int progressShown = 0;
    bool progressOpen = false;
    int progressPosition = 0;
    int progressMax = 0;
    bool mainEnabled = true;
    std::string onlineInterface;
    std::string presetNumber, presetName;
    std::map<int, std::string> recallNames;
    std::deque<std::string> fileAnswers;
    // Runs on every step of the modal progress window's loop.
    std::function<void()> whileModal;
    std::function<void()> onReadBackDone;
    std::function<void()> onProgress;

    bool IsUpdatingView() const override { return updating_; }
    void SetUpdatingView(bool on) override { updating_ = on; }
    void SetOverlaysDirty(int) override {}
    void ResetPeqViews() override {}
    void RefreshAllPanels() override {}
    void RepaintChannelGraphs() override {}
    void ResetLevelMeters() override {}
    void SetRecallPresetName(int row, const std::string& name) override { recallNames[row] = name; }
    void SetStorePresetName(int, const std::string&) override {}
    std::optional<std::string> RunFileDialog(FileDialog) override {
        if (fileAnswers.empty())
            return std::nullopt;
        std::string path = fileAnswers.front();
        fileAnswers.pop_front();
        return path;
    }
    std::string GetLangText(const std::string& key) const override { return key; }
    void ShowInformation(const std::string& text) override { messages.push_back(text); }
    void ShowProgressModal() override {
        if (progressOpen)
            return;
        ++progressShown;
        progressOpen = true;
        // The window's modal loop: the transfer goes on inside it until the link closes the window.
        for (int i = 0; progressOpen && i < 6000; ++i) {
            step_();
            if (whileModal)
                whileModal();
        }
    }
    void ShowProgress(const std::string&, int position, int max) override {
        progressOpen = true;
        progressMax = max;
        progressPosition = position;
    }
    void SetMainEnabled(bool on) override { mainEnabled = on; }
    void RestoreProgramFolder() override {}

    std::string StatusText() const override { return {}; }
    void SetStatusText(const std::string&) override {}
    bool MainWindowVisible() const override { return true; }
    THidDeviceController* HidController() override { return nullptr; }

    void StartLinkTimer(LinkTimer t) override {
        timers_[t]->SetEnabled(false);
        timers_[t]->SetEnabled(true);
    }
    void StopLinkTimer(LinkTimer t) override { timers_[t]->SetEnabled(false); }
    bool LinkTimerRunning(LinkTimer t) const override { return timers_.at(t)->Enabled(); }

    void SetProgressStatus(const std::string&) override {}
    void SetProgressRange(int max) override {
        progressMax = max;
        progressPosition = 0;
    }
    // As the bar does: clamped to its range.
    void SetProgressPosition(int position) override {
        progressPosition = std::clamp(position, 0, progressMax);
        if (onProgress)
            onProgress();
    }
    int ProgressPosition() const override { return progressPosition; }
    int ProgressMax() const override { return progressMax; }
    void CloseProgressWindow() override {
        timers_[LinkTimer::ProcessShow]->SetEnabled(false);
        progressOpen = false;
    }

    void SearchResult(bool found) override {
        searchResults.push_back(found);
        found_ = found;
    }
    bool SearchFoundUnit() const override { return found_; }
    bool SearchShown() const override { return true; }
    void SetSearchStatus(const std::string&) override {}
    void CloseSearch() override {}
    // The search dialog closes the progress window when it hears of a broken link.
    void LinkBroken(bool) override {
        ++linkBroken;
        found_ = false;
        CloseProgressWindow();
    }
    bool BeginSearch() override { return false; }
    void ShowSearch() override {}

    void ShowOnline(const std::string& interfaceName) override { onlineInterface = interfaceName; }
    void ShowOffline() override { ++offlineShown; }
    void ShowLinkBusy() override {}
    void ShowConnectCaption(bool) override {}
    void ShowReadBackDone() override {
        ++readBacksDone;
        if (onReadBackDone)
            onReadBackDone();
    }
    void ShowDeviceId(int) override {}
    void ShowPreset(const std::string& number, const std::string& name) override {
        presetNumber = number;
        presetName = name;
    }
    void FocusMain() override {}

    void ShowLevels(const BSTM&) override {}
    void LockAcknowledged() override {}
    void PasswordVerdict(uint8_t) override {}
    void ShowLockPrompt() override {}
    void DismissLockPrompt() override {}
    void FrameLogLine(const std::string&) override {}

private:
    // The layout's handlers of the timers.
    void Fire(LinkTimer t) {
        switch (t) {
        case LinkTimer::Disconnect:
            link->tmDisconnectTimer(nullptr);
            break;
        case LinkTimer::LinkBroken:
            link->tmLinkBrokenTimer(nullptr);
            break;
        case LinkTimer::ComScan:
            link->tmComScanTimer(nullptr);
            break;
        case LinkTimer::LockPrompt:
            link->tmLockPromptTimer(nullptr);
            break;
        case LinkTimer::ProcessShow:
            // Shown without its modal loop: the read-back runs on from the test's steps.
            StopLinkTimer(t);
            ++progressShown;
            progressOpen = true;
            break;
        case LinkTimer::LevelPoll:
            link->SendCommand(CM_MCS_CMD(static_cast<uint8_t>(link->GetDeviceId()), MCS_LEVELS), false);
            break;
        case LinkTimer::Upload:
            link->tmUploadTimer(nullptr);
            break;
        }
    }

    std::function<void()> step_;
    mutable std::map<LinkTimer, std::unique_ptr<::TTimer>> timers_;
    bool updating_ = false;
    bool found_ = false;
};

class MainLinkAloneTest : public linktest::LinkUnitFixture {
protected:
    void SetUp() override {
        EnsureApp();
        view = std::make_unique<RecordingView>(clock, [this] { Step(); });
        link = std::make_unique<TMainLink>(*view, *view, &clock);
        view->link = link.get();
        model = std::make_unique<LUnitControl>(*link, view.get());
        link->SetModel(model.get());
        link->Bind();
    }

    void TearDown() override {
        link->CloseForExit();
        TakeWiresDown();
        clock.Settle();
        TMessageBridge::ServePending();
    }

    TMainLink& Link() override { return *link; }
    // The link's serial candidate.
    void OfferSerialPort(const std::string& path) override { link->SetComPortName(path); }

    // `u` on a fresh pseudo-terminal.
    void Attach(sim::SimUnit& u, bool onVirtualClock = false) {
        wiredUnit = &u;
        unitOnVirtualClock = onVirtualClock;
        LinkUnitFixture::Attach(Wire::Serial);
    }

    // Connects to the attached unit and runs the read-back to its end.
    void ConnectAndReadBack() {
        const int before = view->readBacksDone;
        link->ConnectCom();
        ASSERT_TRUE(RunUntil(
            [&] { return view->readBacksDone > before && LastCode() == sim::code::KeepAlive; }, 20000));
        Step(50);
        wiredUnit->ClearReceived();
    }

    uint8_t LastCode() {
        const auto codes = OnWire().ReceivedCodes();
        return codes.empty() ? 0 : codes.back();
    }

    std::vector<uint8_t> CodesWithoutLevels() {
        std::vector<uint8_t> codes = wiredUnit->ReceivedCodes();
        codes.erase(std::remove(codes.begin(), codes.end(), sim::code::Levels), codes.end());
        return codes;
    }

    // Settings whose channels differ from each other and from the defaults, under `name`.
    static sim::Dump Distinct(const char* name, unsigned seed) { return sim::NamedDump(name, seed); }
    static sim::Dump Stored(const char* name, unsigned seed) {
        sim::Dump d = Distinct(name, seed);
        d[0] = 0xFF;
        d[1] = 0x00;
        return d;
    }

    // The image's bytes from the preset name on equal the dump's.
    void ExpectModelIs(const sim::Dump& d) {
        const auto& image = model->Image();
        EXPECT_TRUE(std::equal(image.begin() + 2, image.end(), d.begin() + 2));
    }

    std::string File(const std::string& name) const { return (files.path() / name).string(); }

    sim::SimUnit secondUnit; // another unit; TearDown takes its wire down before it goes
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<LUnitControl> model;
    std::unique_ptr<TMainLink> link;
    kvtest::TempDir files;
};

TEST_F(MainLinkAloneTest, ReadBackAsksInOrderAndFillsTheModel) {
    const sim::Dump settings = Distinct("Lobby", 130);
    unit.SetCurrent(settings);
    unit.SetStored(4, Stored("Ballroom", 90));
    unit.SetCurrentPreset(4);
    Attach(unit);
    // The pages are filled once, from the whole image, after the keep-alive has gone out: the unit
    // sees it while the link waits for the window (a real-time wait; the transport writes it either
    // before the pages are filled or, held up by them, only after).
    bool keepAliveFirst = false, imageWhole = false;
    view->onReadBackDone = [&] {
        imageWhole = std::equal(model->Image().begin() + 2, model->Image().end(), settings.begin() + 2);
        keepAliveFirst = kvtest::WaitUntil([&] { return LastCode() == sim::code::KeepAlive; });
    };
    // The bar paints while the line carries the next request: that request has left the queue by then.
    int barMoves = 0, barMovesAheadOfTheRequest = 0;
    view->onProgress = [&] {
        ++barMoves;
        auto* com = dynamic_cast<LCommProc*>(link->Link());
        if (com && !com->QueuedFrames().empty())
            ++barMovesAheadOfTheRequest;
    };
    link->ConnectCom();
    ASSERT_TRUE(
        RunUntil([&] { return view->readBacksDone == 1 && LastCode() == sim::code::KeepAlive; }, 20000));
    view->onProgress = nullptr;
    EXPECT_GE(barMoves, 15);
    EXPECT_EQ(barMovesAheadOfTheRequest, 0);
    EXPECT_TRUE(keepAliveFirst);
    EXPECT_TRUE(imageWhole);
    Step(100);
    EXPECT_EQ(view->readBacksDone, 1);

    std::vector<uint8_t> expected = {sim::code::Probe, sim::code::Identity, sim::code::LockStatus,
                                     sim::code::ReadParams, sim::code::CurrentPreset};
    expected.insert(expected.end(), 20, sim::code::PresetNameOf);
    expected.insert(expected.end(), 15, sim::code::ReadParamBlock);
    expected.push_back(sim::code::KeepAlive);
    EXPECT_EQ(CodesWithoutLevels(), expected);

    EXPECT_TRUE(link->IsOnline());
    EXPECT_EQ(view->onlineInterface, SerialPortShortName(pty->SlavePath()));
    EXPECT_EQ(view->searchResults, std::vector<bool>{true});
    EXPECT_EQ(link->CurrentPreset(), 4);
    EXPECT_EQ(view->recallNames[4], "Ballroom      ");
    EXPECT_TRUE(model->IsPresetSlotUsed(3));
    ExpectModelIs(settings);
    // The progress window counts the blocks and is closed (also its deferred showing) at the end; the
    // levels are polled.
    EXPECT_FALSE(view->progressOpen);
    EXPECT_FALSE(view->LinkTimerRunning(LinkTimer::ProcessShow));
    EXPECT_EQ(view->progressPosition, 15);
    EXPECT_TRUE(view->LinkTimerRunning(LinkTimer::LevelPoll));
    EXPECT_FALSE(link->TransferWatchdogRunning());
}

TEST_F(MainLinkAloneTest, StoreAndRecallGoThroughTheUnitsAcknowledgements) {
    Attach(unit);
    ConnectAndReadBack();
    const sim::Dump live = unit.Current();

    // Store: the name, then the number on its acknowledgement; the bar and the model change after the
    // second one.
    ASSERT_TRUE(link->StorePresetToDevice(6, "Hall"));
    EXPECT_EQ(CodesWithoutLevels(),
              (std::vector<uint8_t>{sim::code::PresetName, sim::code::Store, sim::code::KeepAlive}));
    EXPECT_TRUE(unit.SlotUsed(7));
    const sim::Dump stored = unit.Stored(7);
    EXPECT_EQ(std::string(stored.begin() + 2, stored.begin() + 16), "Hall          ");
    EXPECT_EQ(view->presetNumber, "U07");
    EXPECT_EQ(view->presetName, "Hall          ");
    EXPECT_EQ(link->CurrentPreset(), 7);
    EXPECT_TRUE(model->IsPresetSlotUsed(6));
    EXPECT_FALSE(view->progressOpen);
    EXPECT_EQ(view->progressPosition, view->progressMax);

    // Recall of another preset: the unit takes it, and its settings are read back block by block.
    const sim::Dump other = Stored("Arena", 60);
    unit.SetStored(2, other);
    wiredUnit->ClearReceived();
    link->RecallPresetFromDevice(2);
    std::vector<uint8_t> expected = {sim::code::Recall};
    expected.insert(expected.end(), 15, sim::code::ReadParamBlock);
    expected.push_back(sim::code::KeepAlive);
    EXPECT_EQ(CodesWithoutLevels(), expected);
    EXPECT_EQ(link->CurrentPreset(), 2);
    ExpectModelIs(other);
    EXPECT_FALSE(std::equal(live.begin() + 2, live.begin() + 724, model->Image().begin() + 2));
    EXPECT_EQ(link->GetTransferState(), tsIdle);
    EXPECT_FALSE(link->TransferWatchdogRunning());
}

// A block whose answer came garbled is asked again once the reply timeout has run; meanwhile nothing
// else goes out (a keep-alive would set its own timeout for the rest of the transfer), and once the
// block is answered the link's keep-alive goes out again whenever the link is idle.
TEST_F(MainLinkAloneTest, KeepAliveWaitsForABlockAskedAgainAndGoesOutAgainAfter) {
    unit.SetStored(2, Stored("Terrace", 60));
    Attach(unit, true);
    ConnectAndReadBack();
    // The read-back after a recall waits longer for each block than the keep-alive's period.
    unit.GarbleBlockCode(7, sim::code::ReadPresetBlock, sim::code::ParamBlockReply);
    link->RecallPresetFromDevice(2);
    std::vector<uint8_t> expected = {sim::code::Recall};
    expected.insert(expected.end(), 8, sim::code::ReadParamBlock);
    expected.insert(expected.end(), 8, sim::code::ReadParamBlock);
    expected.push_back(sim::code::KeepAlive);
    ASSERT_EQ(CodesWithoutLevels(), expected);
    const std::vector<sim::Command> got = wiredUnit->Received();
    EXPECT_EQ(got[9].payload, sim::Bytes{7});
    // The unit stamps a command when its own thread reads it: the first try's stamp may be a step late.
    EXPECT_GE(got[9].atMs - got[8].atMs + static_cast<int64_t>(stepMs), kReadBackTimeoutMs);
    ExpectModelIs(unit.Stored(2));

    // Idle, with the level poll off: the keep-alive goes out at its period, again and again.
    link->StopLevelPoll();
    Step(50);
    wiredUnit->ClearReceived();
    ASSERT_TRUE(RunUntil([&] { return wiredUnit->ReceivedCodes().size() >= 2; }, 5000));
    const std::vector<sim::Command> idle = wiredUnit->Received();
    EXPECT_EQ(wiredUnit->ReceivedCodes(), (std::vector<uint8_t>{sim::code::KeepAlive, sim::code::KeepAlive}));
    EXPECT_GE(idle[1].atMs - idle[0].atMs + static_cast<int64_t>(stepMs), 2000);
}

TEST_F(MainLinkAloneTest, StoreToAUnitThatStallsChangesNothingAndClosesTheLink) {
    Attach(unit);
    ConnectAndReadBack();
    link->StopLevelPoll();
    Step(50);
    // The name is taken; the number's acknowledgement never comes.
    unit.SilenceAfter(1);
    unitSilent = true;
    EXPECT_FALSE(link->StorePresetToDevice(2, "Never"));
    EXPECT_TRUE(view->presetNumber.empty());
    EXPECT_FALSE(model->IsPresetSlotUsed(2));
    EXPECT_EQ(link->CurrentPreset(), 0);
    EXPECT_FALSE(view->progressOpen);
    EXPECT_TRUE(RunUntil([&] { return link->Link() == nullptr; }, 20000));
    EXPECT_FALSE(link->IsOnline());
    EXPECT_GE(view->linkBroken, 1);
    EXPECT_EQ(link->GetTransferState(), tsIdle);
}

TEST_F(MainLinkAloneTest, PresetFileSentOnlineLeavesTheUnitAndTheModelEqualToIt) {
    Attach(unit);
    ConnectAndReadBack();
    const sim::Dump d = Distinct("Conference", 200);
    std::string file(kFileHeader);
    file.append(d.begin() + 2, d.begin() + 712);
    file += "\r\n";
    ASSERT_EQ(file.size(), kPresetFileSize);
    ASSERT_TRUE(kv::WriteFileAtomic(File("room.prs"), file));

    // The load asks for the levels once its records are through; their answer ends it.
    view->fileAnswers.push_back(File("room.prs"));
    link->OpenClick(nullptr);
    EXPECT_EQ(link->PostOpenState(), 0);
    EXPECT_FALSE(view->progressOpen);
    EXPECT_EQ(view->progressPosition, kPresetFileRecords);
    EXPECT_EQ(unit.RejectedCount(), 0);
    const sim::Dump now = unit.Current();
    EXPECT_TRUE(std::equal(d.begin() + 2, d.begin() + 712, now.begin() + 2));
    EXPECT_TRUE(std::equal(d.begin() + 2, d.begin() + 712, model->Image().begin() + 2));
}

// A unit that answers every block late (within the link's timeout) still gets the whole upload; its
// file goes into a second unit by download, which ends with the unit's reset and the link closed.
TEST_F(MainLinkAloneTest, UploadFromALateUnitAndDownloadIntoAnother) {
    unit.SetStored(2, Stored("Lobby", 40));
    unit.SetStored(5, Stored("Ballroom", 80));
    sim::Bytes info(18);
    for (size_t i = 0; i < info.size(); ++i)
        info[i] = static_cast<uint8_t>(0x30 + i);
    info[0] = 0;
    unit.SetUnitInfo(info);
    Attach(unit, true);
    ConnectAndReadBack();

    unit.DelayReplies(400, -1);
    view->fileAnswers.push_back(File("all.unt"));
    link->UploadClick(nullptr);
    std::vector<uint8_t> expected = {sim::code::ReadEeprom};
    for (int preset = 0; preset < 2; ++preset) {
        expected.push_back(sim::code::ReadPreset);
        expected.insert(expected.end(), 15, sim::code::ReadPresetBlock);
    }
    expected.push_back(sim::code::KeepAlive);
    EXPECT_EQ(CodesWithoutLevels(), expected);
    ASSERT_TRUE(RunUntil([&] { return !view->LinkTimerRunning(LinkTimer::Upload); }, 2000));
    unit.ClearFaults();
    EXPECT_TRUE(view->messages.empty());
    EXPECT_EQ(link->UploadPreset(), 0);
    const auto written = kv::ReadFileBytes(File("all.unt"), 1 << 20);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, linktest::UnitFileOf(unit));

    link->CloseLink();
    Attach(secondUnit);
    ConnectAndReadBack();
    view->fileAnswers.push_back(File("all.unt"));
    link->DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return link->Link() == nullptr; }, 60000));
    EXPECT_EQ(secondUnit.ResetCount(), 1);
    for (int p = 1; p <= 20; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(secondUnit.SlotUsed(p), unit.SlotUsed(p));
        if (unit.SlotUsed(p)) {
            EXPECT_EQ(secondUnit.Stored(p), unit.Stored(p));
        }
    }
    // The unit keeps its own first byte; the download writes the other seventeen.
    const sim::Bytes otherInfo = secondUnit.UnitInfo();
    EXPECT_TRUE(std::equal(info.begin() + 1, info.end(), otherInfo.begin() + 1));
    EXPECT_TRUE(view->messages.empty());
    EXPECT_TRUE(view->mainEnabled);
    EXPECT_EQ(view->progressPosition, 2);
}

// A download the unit stops answering ends by the link's own no-reply report or the watchdog: the user
// is told the unit holds part of the file, and nothing resumes on the next connection.
TEST_F(MainLinkAloneTest, DownloadIntoAStallingUnitEndsWithTheIncompleteMessage) {
    unit.SetStored(3, Stored("Lobby", 40));
    Attach(unit);
    ConnectAndReadBack();
    view->fileAnswers.push_back(File("one.unt"));
    link->UploadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return !view->LinkTimerRunning(LinkTimer::Upload); }, 2000));

    link->StopLevelPoll();
    Step(50);
    unit.SilenceAfter(5);
    unitSilent = true;
    view->fileAnswers.push_back(File("one.unt"));
    link->DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return link->Link() == nullptr; }, 60000));
    EXPECT_EQ(view->messages, std::vector<std::string>{"SID_INFO_DOWNLOAD_INCOMPLETE"});
    EXPECT_FALSE(view->progressOpen);
    EXPECT_TRUE(view->mainEnabled);
    EXPECT_EQ(link->DownloadRecord(), 0);
    EXPECT_EQ(link->GetTransferState(), tsIdle);
    EXPECT_FALSE(link->TransferWatchdogRunning());
}

// Each answer the dispatch acts on is no answer when its payload is one byte shorter than its request's
// answer, or, where the answer's size is fixed, one byte longer: nothing is sent in answer and nothing
// changes.
TEST_F(MainLinkAloneTest, AnswersOfAnotherSizeAreNoAnswers) {
    Attach(unit);
    ConnectAndReadBack();
    link->StopLevelPoll();
    Step(50);
    const uint8_t block[50] = {};
    const struct {
        LCmd request;
        uint8_t code;
        size_t size;
        bool exact;
    } cases[] = {{CM_MCS_CMD(1, MCS_CURRENT_PRESET), MCS_CURRENT_PRESET, 1, false},
                 {CM_MCS_CMD(1, MCS_READ_PARAMS), MCS_READ_PARAMS, 20, false},
                 {CM_MCS_CMD(1, MCS_READ_PARAM_BLOCK, 3), MCS_PARAM_BLOCK, 51, true},
                 {CM_MCS_CMD(1, MCS_PRESET_NAME, 3), MCS_PRESET_NAME, 15, false},
                 {CM_MCS_CMD(1, MCS_LOCK_STATUS), MCS_LOCK_STATUS, 6, false},
                 {CM_MCS_READ_EEPROM(1, 0, 18), MCS_READ_EEPROM, 18, false},
                 {CM_MCS_DOWNLOAD(1, 4, 3, 50, block), MCS_DOWNLOAD, 1, true},
                 {CM_MCS_CMD(1, MCS_READ_PRESET_BLOCK, 3), MCS_READ_PRESET_BLOCK, 51, true}};
    const auto image = model->Image();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        std::vector<size_t> sizes = {c.size - 1};
        if (c.exact)
            sizes.push_back(c.size + 1);
        for (size_t size : sizes) {
            wiredUnit->ClearReceived();
            // Numbered answers name the number asked (3); the rest is filler.
            sim::Bytes payload(size, 0x03);
            EXPECT_FALSE(link->OnLinkFrame(sim::BuildFrame(1, 0, c.code, payload), LCmd::ToFrame(c.request)));
            Step(50);
            EXPECT_TRUE(wiredUnit->ReceivedCodes().empty());
            EXPECT_EQ(link->GetTransferState(), tsIdle);
            EXPECT_EQ(link->CurrentPreset(), 0);
            EXPECT_TRUE(model->Image() == image);
        }
    }
    // The whole answer is acted on: the current preset's moves the read-back on.
    EXPECT_TRUE(link->OnLinkFrame(sim::BuildFrame(1, 0, MCS_CURRENT_PRESET, {3}),
                                  LCmd::ToFrame(CM_MCS_CMD(1, MCS_CURRENT_PRESET))));
    EXPECT_EQ(link->CurrentPreset(), 3);
}

// A clean line never costs a try, whatever the unit holds: nothing inside a frame is escaped, so a block
// of settings or of a stored preset may hold what starts, ends or makes a whole frame, and each answer is
// still the unit's, taken at once. Each image is the unit's current settings and its one stored preset
// (its blocks, its name) and gives the unit-information bytes; the editor connects, reads it back and
// uploads the unit: every request goes once, the model equals the unit and the file its memory.
struct HeldImages {
    const char* name;
    std::function<std::vector<sim::Dump>()> make;
};

void PrintTo(const HeldImages& h, std::ostream* os) {
    *os << h.name;
}

class CleanLineTest : public MainLinkAloneTest, public ::testing::WithParamInterface<HeldImages> {
protected:
    // Every command the unit got, but the level polls and keep-alives an idle link sends on its own, went
    // once: none follows itself.
    void ExpectEachRequestOnce(const char* what) {
        std::vector<sim::Command> got = unit.Received();
        std::erase_if(got, [](const sim::Command& c) {
            return c.code == sim::code::Levels || c.code == sim::code::KeepAlive;
        });
        for (size_t i = 1; i < got.size(); ++i)
            EXPECT_FALSE(got[i].code == got[i - 1].code && got[i].payload == got[i - 1].payload)
                << what << ": " << int(got[i].code) << " went twice";
    }

    long Count(uint8_t code) {
        const std::vector<uint8_t> codes = unit.ReceivedCodes();
        return std::count(codes.begin(), codes.end(), code);
    }

    void HoldAndRead(const sim::Dump& image) {
        unit.SetCurrent(image);
        sim::Dump stored = image;
        stored[0] = 0xFF;
        stored[1] = 0x00;
        unit.SetStored(1, stored);
        unit.SetUnitInfo(sim::Bytes(image.begin() + 40, image.begin() + 58));
        unit.ClearReceived();
        const int before = view->readBacksDone;
        link->ConnectCom();
        ASSERT_TRUE(RunUntil(
            [&] { return view->readBacksDone > before && LastCode() == sim::code::KeepAlive; }, 20000));
        EXPECT_EQ(Count(sim::code::ReadParamBlock), 15);
        ExpectEachRequestOnce("read-back");
        ExpectModelIs(image);

        unit.ClearReceived();
        std::filesystem::remove(File("held.unt"));
        view->fileAnswers.push_back(File("held.unt"));
        link->UploadClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return !view->LinkTimerRunning(LinkTimer::Upload); }, 20000));
        EXPECT_EQ(Count(sim::code::ReadPresetBlock), 15);
        ExpectEachRequestOnce("upload");
        const auto written = kv::ReadFileBytes(File("held.unt"), 1 << 20);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, linktest::UnitFileOf(unit));
        EXPECT_TRUE(view->messages.empty());
        link->CloseLink();
    }
};

TEST_P(CleanLineTest, EveryImageIsReadBackAndUploadedWithEachRequestOnce) {
    Attach(unit);
    const std::vector<sim::Dump> images = GetParam().make();
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        HoldAndRead(images[i]);
        if (HasFailure())
            break;
    }
}

// Settings of plain bytes with `piece` at the same offset of every block's 50 bytes, for every offset.
std::vector<sim::Dump> AtEveryOffset(const std::vector<uint8_t>& piece) {
    std::vector<sim::Dump> images;
    for (size_t at = 0; at + piece.size() <= sim::kPieceSize; ++at) {
        sim::Dump d;
        d.fill(0x20);
        for (size_t block = 0; block < d.size() / sim::kPieceSize; ++block)
            std::copy(piece.begin(), piece.end(),
                      d.begin() + static_cast<long>(block * sim::kPieceSize + at));
        images.push_back(d);
    }
    return images;
}

// What makes a frame, as the unit's answers carry it: sender, the editor's address, length 52 and a
// block answer's code.
std::vector<uint8_t> BlockHeader(uint8_t code) {
    return {0x10, 0x02, 0x01, 0x00, 52, code};
}

// The unit's own acknowledgement, its payload a DLE.
std::vector<uint8_t> WholeFrame() {
    std::vector<uint8_t> f = {0x10, 0x02, 0x01, 0x00, 0x02, MCS_ACK, 0x10, 0x10, 0x03};
    f.push_back(FrameCheckByte(f.data(), f.size()));
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Held, CleanLineTest,
    ::testing::Values(
        HeldImages{"DleStx",
                   [] {
                       return AtEveryOffset({0x10, 0x02});
                   }},
        HeldImages{"DleEtx",
                   [] {
                       return AtEveryOffset({0x10, 0x03});
                   }},
        HeldImages{"DleLast", [] { return std::vector<sim::Dump>{AtEveryOffset({0x10}).back()}; }},
        HeldImages{"SettingsBlockHeader",
                   [] { return AtEveryOffset(BlockHeader(sim::code::ParamBlockReply)); }},
        HeldImages{"PresetBlockHeader",
                   [] { return AtEveryOffset(BlockHeader(sim::code::ReadPresetBlock)); }},
        // Another unit's frame with a matching check byte, as output 1's compressor and limiter make it.
        HeldImages{
            "ForeignFrame",
            [] {
                return AtEveryOffset({0x10, 0x02, 0xF3, 0x01, 0x03, 0x00, 0xDC, 0x00, 0x10, 0x03, 0x2C});
            }},
        HeldImages{"OwnAcknowledgement", [] { return AtEveryOffset(WholeFrame()); }},
        HeldImages{"Random",
                   [] {
                       std::mt19937 rng(86);
                       std::vector<sim::Dump> images(100);
                       for (sim::Dump& d : images)
                           for (uint8_t& b : d)
                               b = static_cast<uint8_t>(rng());
                       return images;
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
