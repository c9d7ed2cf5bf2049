// What answers nothing moves nothing, seen from the main window's link side. A transfer whose unit stops
// answering it while frames that answer nothing keep coming is ended in its watchdog's time; a preset
// file whose records the unit all answered ends complete whatever its level replies carry; a lock status
// asked again still leads to the unlock prompt on a locked unit and to the read-back on an unlocked one.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "tests/app/DialogInput.h"
#include "tests/app/TransfersFixture.h"

#include "app/FLockPassWord.h"
#include "app/pages/LinkingPage.h"
#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"

#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <ostream>
#include <utility>

namespace {

using namespace linktest;

class NoProgressFixture : public TransfersFixture {
protected:
    void SetUp() override {
        TransfersFixture::SetUp();
        unlock = CreateDialogFor(*main, &TMainDialogs::lockPassWord);
        auto shown = unlock->OnShow;
        unlock->OnShow = [this, shown](kv::TObject* sender) {
            ++prompts;
            if (shown)
                shown(sender);
        };
        kv::MessageDlgHook = [this](const std::string& text, kv::TMsgDlgType) {
            boxes.push_back(text);
            return static_cast<int>(kv::mrOk);
        };
        userAtPrompt.setInterval(1);
        QObject::connect(&userAtPrompt, &QTimer::timeout, [this] { AnswerPrompt(); });
        userAtPrompt.start();
    }

    void TearDown() override {
        userAtPrompt.stop();
        kv::MessageDlgHook = nullptr;
        delete unlock;
        TransfersFixture::TearDown();
    }

    // The user at the unlock prompt types the password planned and presses OK; until the verdict is in,
    // time goes on. Only while none of the fixture's windows is open above it.
    void AnswerPrompt() {
        if (atPrompt || stopDriving || !unlock->Modal() || AnyModal())
            return;
        atPrompt = true;
        if (!password.empty() && unlock->ModalResult() == kv::mrNone) {
            const std::string typed = std::exchange(password, "");
            dialoginput::Type(*unlock, QString::fromStdString(typed));
            dialoginput::Click(unlock->btnOK);
        } else {
            Step();
        }
        atPrompt = false;
    }

    // From now on, the unit sends a frame nobody asked for every `everyMs` of the test's clock, and the
    // test moves on only once it has reached the link.
    void StreamUnasked(uint8_t code, uint64_t everyMs) {
        unasked = code;
        unaskedEveryMs = everyMs;
        nextUnaskedAt = clock.Ms();
    }
    void SendUnaskedWhenDue() {
        if (unaskedEveryMs == 0 || clock.Ms() < nextUnaskedAt)
            return;
        nextUnaskedAt = clock.Ms() + unaskedEveryMs;
        unit.SendUnasked(unasked, unasked == sim::code::Levels ? sim::Bytes(kLevelsPayload, 0x21)
                                                               : sim::Bytes{0, 0, 0, 0, 0, 1});
        WaitUntilUnitHasRead();
    }

    // 0 serial, 1 network, 2 USB.
    static Wire WireOf(int wire) { return wire == 0 ? Wire::Serial : wire == 1 ? Wire::Net : Wire::Usb; }

    // A transfer that never ends holds its modal progress window, and the test's own loop with it: past
    // `limitMs` of the test's clock from now, the test fails and closes the link, which ends it.
    void GiveUpAfter(uint64_t limitMs) { giveUpAt = clock.Ms() + limitMs; }
    void GiveUpIfLate() {
        if (giveUpAt == 0 || clock.Ms() < giveUpAt || !main->MainLink().Link())
            return;
        giveUpAt = 0;
        gaveUp = true;
        unaskedEveryMs = 0;
        ADD_FAILURE() << "the transfer still runs at " << clock.Ms() << " ms";
        main->MainLink().CloseLink();
        if (process->Modal()) {
            process->EndTransfer();
            process->SetModalResult(kv::mrCancel);
        }
    }

    // The file's records as the unit received them (a level request or a keep-alive is not one).
    std::vector<sim::Command> Records() const {
        std::vector<sim::Command> out = unit.Received();
        std::erase_if(out, [](const sim::Command& c) {
            return c.code == sim::code::Levels || c.code == sim::code::KeepAlive;
        });
        return out;
    }

    kv::TfmLockPassWord* unlock = nullptr;
    QTimer userAtPrompt;
    bool atPrompt = false;
    std::string password;
    int prompts = 0;
    std::vector<std::string> boxes;
    uint8_t unasked = 0;
    uint64_t unaskedEveryMs = 0;
    uint64_t nextUnaskedAt = 0;
    uint64_t giveUpAt = 0;
    bool gaveUp = false;
};

std::string WireName(int wire) {
    return wire == 0 ? "PseudoTerminal" : wire == 1 ? "TcpLoopback" : "Usb";
}

// ---- a preset file whose closing level reply is never believed ----

// A unit that takes every record of a preset file, but whose level replies the editor never believes:
// each carries another check byte, or comes with its code or a payload byte garbled on the line. The
// load does not hang on them: once every record is answered, whatever comes for the level request after
// the last ends it as its believed reply would (the keep-alive, the progress window closed), and the
// unit equals the file. The level poll runs meanwhile, as it does for the user.
struct LevelGarble {
    const char* name;
    int wire; // 0 serial, 1 network, 2 USB
    sim::ReplyFault fault;
};

void PrintTo(const LevelGarble& c, std::ostream* os) {
    *os << c.name << "On" << WireName(c.wire);
}

sim::ReplyFault LevelsGarbled(int offset, uint8_t mask, bool keepCheck) {
    sim::ReplyFault f{sim::ReplyFault::Garble, sim::code::Levels, -1, offset, 0, mask};
    f.keepCheck = keepCheck;
    return f;
}

class LevelRepliesNeverBelievedTest : public NoProgressFixture,
                                      public ::testing::WithParamInterface<LevelGarble> {};

TEST_P(LevelRepliesNeverBelievedTest, PresetFileEndsCompleteOnceEveryRecordIsAnswered) {
    const LevelGarble c = GetParam();
    ConnectAndReadBack(WireOf(c.wire), "127.0.0.31");
    const std::string file = PresetFileOf(Distinct("Never believed"));
    ASSERT_TRUE(kv::WriteFileAtomic(File("levels.prs"), file));
    unit.AddFault(c.fault);
    GiveUpAfter(60000);
    onStep = [&] { GiveUpIfLate(); };
    OpenPresetFileOnline(File("levels.prs"));
    ASSERT_TRUE(RunUntil([&] { return main->MainLink().PostOpenState() == 0 && !AnyModal(); }, 60000));
    onStep = nullptr;
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(process->ProgressBar->Position(), kPresetFileRecords);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    EXPECT_TRUE(main->IsOnline());
    EXPECT_FALSE(main->MainLink().TransferWatchdogRunning());
    ExpectUnitAndImageHoldFile(file);
    // Every record went once, then the keep-alive that ends the load.
    const auto records = Records();
    EXPECT_EQ(records.size(), static_cast<size_t>(kPresetFileRecords));
    const auto codes = unit.ReceivedCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), sim::code::KeepAlive), codes.end());
    // Nothing is left to close the link: for longer than the watchdog would wait, it stays up with the
    // level poll running, and File > Save writes the file.
    const uint32_t watchdogMs = main->MainLink().TransferWatchdogMs();
    stepMs = 100;
    EXPECT_FALSE(RunUntil([&] { return !main->IsOnline() || !messages.empty() || AnyModal(); }, watchdogMs));
    chosenFile = File("saved.prs");
    ChooseFileMenuItem("Save");
    EXPECT_EQ(kvtest::ReadAll(File("saved.prs")), file);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LevelRepliesNeverBelievedTest,
    ::testing::Values(LevelGarble{"OwnCheckByte", 0, LevelsGarbled(-1, 0x5A, false)},
                      LevelGarble{"OwnCheckByte", 1, LevelsGarbled(-1, 0x5A, false)},
                      LevelGarble{"OwnCheckByte", 2, LevelsGarbled(-1, 0x5A, false)},
                      // Read as a lock status, its check byte made to match.
                      LevelGarble{"CodeGarbled", 0,
                                  LevelsGarbled(5, sim::code::Levels ^ sim::code::LockStatus, true)},
                      LevelGarble{"PayloadGarbled", 0, LevelsGarbled(8, 0x10, false)}),
    [](const auto& param) { return ::testing::PrintToString(param.param); });

// A unit that answers every record of a preset file, then falls silent: the level request after the last
// record gets no answer, or only frames that answer nothing. The unit holds the whole file, and the user
// is never told otherwise: with frames coming, the load ends complete and the link stays up; with
// nothing, the link is reported broken, with no message of an incomplete copy and no window left open.
class SilentAfterTheLastAnswerTest : public NoProgressFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SilentAfterTheLastAnswerTest, TheLoadIsCompleteAndNoWindowIsLeftOpen) {
    const bool framesCome = GetParam();
    unitOnVirtualClock = true;
    ConnectAndReadBack();
    const std::string file = PresetFileOf(Distinct("All answered"));
    ASSERT_TRUE(kv::WriteFileAtomic(File("answered.prs"), file));
    unit.DelayReplies(20, -1);
    size_t levelsBefore = 0;
    onStep = [&] {
        if (!unitSilent && Records().size() >= static_cast<size_t>(kPresetFileRecords)) {
            // The last record's answer is on its way already.
            unit.SetSilent(true);
            unitSilent = true;
            levelsBefore = ReceivedOf(sim::code::Levels).size();
        }
        if (framesCome && unitSilent && unaskedEveryMs == 0 &&
            ReceivedOf(sim::code::Levels).size() > levelsBefore)
            StreamUnasked(sim::code::LockStatus, 300);
        SendUnaskedWhenDue();
        GiveUpIfLate();
    };
    GiveUpAfter(60000);
    OpenPresetFileOnline(File("answered.prs"));
    ASSERT_TRUE(RunUntil(
        [&] {
            return gaveUp || (main->MainLink().PostOpenState() == 0 && !AnyModal() &&
                              (framesCome || !dialogStatuses.empty()));
        },
        60000));
    ASSERT_FALSE(gaveUp);
    unaskedEveryMs = 0;
    onStep = nullptr;
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(process->ProgressBar->Position(), kPresetFileRecords);
    EXPECT_EQ(Records().size(), static_cast<size_t>(kPresetFileRecords));
    ExpectUnitAndImageHoldFile(file);
    if (framesCome) {
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    } else {
        EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        EXPECT_FALSE(main->IsOnline());
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SilentAfterTheLastAnswerTest, ::testing::Values(false, true),
                         [](const auto& param) {
                             return param.param ? "FramesThatAnswerNothing" : "Nothing";
                         });

// ---- transfers whose unit stops answering them while frames that answer nothing keep coming ----

enum class Stalling { PresetFile, ReadBack, Upload, Download, Recall, Store };

struct Stalled {
    const char* name;
    Stalling step;
    int answered; // the transfer's commands the unit answers before it stops answering
    uint8_t unasked;
    uint64_t everyMs;
    int wire = 0;
    // The watchdog's length: every try of the request left unanswered, USB's silent timeouts, the one
    // more an answer still arriving is given, and a second.
    uint32_t watchdogMs = 0;
};

void PrintTo(const Stalled& c, std::ostream* os) {
    *os << c.name << "On" << WireName(c.wire);
}

class StalledTransferTest : public NoProgressFixture, public ::testing::WithParamInterface<Stalled> {
protected:
    void Start(Stalling step) {
        switch (step) {
        case Stalling::PresetFile:
            OpenPresetFileOnline(File("stalled.prs"));
            break;
        case Stalling::ReadBack:
            main->Linking().ResyncAfterLink();
            break;
        case Stalling::Upload:
            chosenFile = File("stalled");
            main->MainLink().UploadClick(nullptr);
            break;
        case Stalling::Download:
            chosenFile = File("in.unt");
            main->MainLink().DownloadClick(nullptr);
            break;
        case Stalling::Recall:
            PlanPick(recall, 3);
            main->bRecallClick(nullptr);
            break;
        case Stalling::Store:
            PlanPick(store, 4, "Never stored");
            main->bStoreClick(nullptr);
            break;
        }
    }
};

// The transfer ends in its watchdog's time from the command the unit left unanswered, however many
// frames that answer nothing came meanwhile: the link closed ("Link Broken"), no window left open, the
// user told of an incomplete copy where the unit holds one, no file written.
TEST_P(StalledTransferTest, EndsInTheWatchdogsTimeWhateverArrivesMeanwhile) {
    const Stalled c = GetParam();
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack(WireOf(c.wire), "127.0.0.32");
    ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));
    ASSERT_TRUE(kv::WriteFileAtomic(File("stalled.prs"), PresetFileOf(Distinct("Stalled"))));
    const sim::Dump before = unit.Current();
    const std::string numberBefore = Caption("lbPstNum");
    // One exchange at a time moves on: each answer takes 20 ms of the test's clock.
    unit.DelayReplies(20, -1);
    stepMs = 10;
    uint64_t silentAt = 0, endedAt = 0;
    uint32_t giveUpMs = 0;
    onStep = [&] {
        const int got = static_cast<int>(Records().size());
        if (!unitSilent && got >= c.answered) {
            unit.SetSilent(true);
            unitSilent = true;
        }
        if (unitSilent && silentAt == 0 && got > c.answered) {
            // The command the unit leaves unanswered went out.
            silentAt = clock.Ms();
            giveUpMs = main->MainLink().TransferWatchdogMs();
            StreamUnasked(c.unasked, c.everyMs);
        }
        SendUnaskedWhenDue();
        if (silentAt != 0 && endedAt == 0 && !main->MainLink().Link())
            endedAt = clock.Ms();
        GiveUpIfLate();
    };
    onStep();
    GiveUpAfter(60000);
    Start(c.step);
    ASSERT_TRUE(
        RunUntil([&] { return gaveUp || (endedAt != 0 && !dialogStatuses.empty() && !AnyModal()); }, 60000) &&
        !gaveUp)
        << "silent at " << silentAt << ", watchdog " << giveUpMs << ", now " << clock.Ms();
    onStep = nullptr;
    EXPECT_EQ(giveUpMs, c.watchdogMs);
    EXPECT_LE(endedAt - silentAt, c.watchdogMs + stepMs);
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_FALSE(process->Visible());
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(main->Enabled());
    const char* incomplete = c.step == Stalling::PresetFile ? "SID_INFO_LOAD_INCOMPLETE"
                             : c.step == Stalling::Download ? "SID_INFO_DOWNLOAD_INCOMPLETE"
                                                            : nullptr;
    if (incomplete) {
        EXPECT_EQ(messages, std::vector<std::string>{main->GetLangText(incomplete)});
    } else {
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    EXPECT_FALSE(std::filesystem::exists(File("stalled.unt")));
    // A store the unit never acknowledged takes no effect in the editor.
    EXPECT_FALSE(main->UnitControl()->IsPresetSlotUsed(3));
    EXPECT_EQ(Caption("lbPstNum"), numberBefore);
    if (c.step == Stalling::ReadBack || c.step == Stalling::Upload) {
        EXPECT_EQ(unit.Current(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, StalledTransferTest,
    ::testing::Values(
        // The unit takes the file's last record but never answers it.
        // Serial and network online: 1000 ms x (2 tries + 1) + 1000; USB: 5000 ms x (2 tries + 4 + 1) + 1000.
        Stalled{"PresetFileLevelsEvery100ms", Stalling::PresetFile, kPresetFileRecords - 1, sim::code::Levels,
                100, 0, 4000},
        Stalled{"PresetFileLevelsEvery300ms", Stalling::PresetFile, kPresetFileRecords - 1, sim::code::Levels,
                300, 0, 4000},
        Stalled{"PresetFileLockStatusEvery300ms", Stalling::PresetFile, kPresetFileRecords - 1,
                sim::code::LockStatus, 300, 0, 4000},
        Stalled{"PresetFileLevelsEvery300ms", Stalling::PresetFile, kPresetFileRecords - 1, sim::code::Levels,
                300, 1, 4000},
        Stalled{"PresetFileLevelsEvery300ms", Stalling::PresetFile, kPresetFileRecords - 1, sim::code::Levels,
                300, 2, 36000},
        // A preset name, a block of the current settings or of a stored preset left unanswered: 5000 ms x 3
        // + 1000.
        Stalled{"ReadBackLevelsEvery300ms", Stalling::ReadBack, 10, sim::code::Levels, 300, 0, 16000},
        Stalled{"RecallLevelsEvery300ms", Stalling::Recall, 8, sim::code::Levels, 300, 0, 16000},
        Stalled{"UploadLevelsEvery300ms", Stalling::Upload, 6, sim::code::Levels, 300, 0, 16000},
        // A download block, the store itself never answered: 10000 ms x 3 + 1000.
        Stalled{"DownloadLevelsEvery300ms", Stalling::Download, 4, sim::code::Levels, 300, 0, 31000},
        Stalled{"StoreLevelsEvery300ms", Stalling::Store, 1, sim::code::Levels, 300, 0, 31000}),
    [](const auto& param) { return ::testing::PrintToString(param.param); });

// ---- a lock status asked again ----

// The unit's answer to the lock status comes garbled on the line once: in its code, its check byte made
// to match, or in its locked flag, its check byte left; or the unit computes the check byte otherwise.
// The lock status goes again and is answered. Then the step goes on as with a clean unit, whatever idle
// keep-alive the link sent meanwhile: a locked unit prompts for its password and, once it is typed, is
// read back; an unlocked one is read back at once. The unit takes 60 ms over its lock status and 20 ms
// over an acknowledgement, so the keep-alive's acknowledgement comes before the prompt is due.
enum class LockGarble { Code, LockedFlag, OwnCheckByte };

struct LockStatusCase {
    const char* name;
    bool locked;
    LockGarble garble;
    int wire;
};

void PrintTo(const LockStatusCase& c, std::ostream* os) {
    *os << c.name << "On" << WireName(c.wire);
}

class LockStatusAskedAgainTest : public NoProgressFixture,
                                 public ::testing::WithParamInterface<LockStatusCase> {};

TEST_P(LockStatusAskedAgainTest, GoesOnAsWithACleanUnit) {
    const LockStatusCase c = GetParam();
    unitOnVirtualClock = true;
    unit.SetPanelLock(c.locked, "8052");
    unit.SetCurrent(Distinct("Behind a lock"));
    unit.DelayReplies(60, -1, sim::code::LockStatus);
    unit.DelayReplies(20, -1, sim::code::Ack);
    switch (c.garble) {
    case LockGarble::Code: {
        sim::ReplyFault f{sim::ReplyFault::Garble,
                          sim::code::LockStatus,
                          1,
                          5,
                          0,
                          sim::code::LockStatus ^ sim::code::Levels};
        f.keepCheck = true;
        unit.AddFault(f);
        break;
    }
    case LockGarble::LockedFlag:
        unit.GarbleReply(6 + 5, 0x01, 1, sim::code::LockStatus);
        break;
    case LockGarble::OwnCheckByte:
        unit.GarbleReply(-1, 0x5A, -1, sim::code::LockStatus);
        break;
    }
    if (c.locked)
        password = "8052";
    Attach(WireOf(c.wire), "127.0.0.33");
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 60000))
        << "prompts " << prompts << ", state " << int(main->MainLink().GetTransferState()) << ", online "
        << main->IsOnline();
    EXPECT_EQ(prompts, c.locked ? 1 : 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(unit.PanelLocked());
    EXPECT_EQ(ReceivedOf(sim::code::LockStatus).size(), 2u);
    EXPECT_EQ(ReceivedOf(sim::code::PassSubmit).size(), c.locked ? 1u : 0u);
    EXPECT_EQ(ReceivedOf(sim::code::ReadParams).size(), 1u);
    ExpectUnitIsImage();
    EXPECT_EQ(PagesShown(), PagesOf(unit.Current()));
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Garbles, LockStatusAskedAgainTest,
    ::testing::Values(LockStatusCase{"LockedCode", true, LockGarble::Code, 0},
                      LockStatusCase{"LockedFlag", true, LockGarble::LockedFlag, 0},
                      LockStatusCase{"LockedOwnCheckByte", true, LockGarble::OwnCheckByte, 0},
                      LockStatusCase{"LockedFlag", true, LockGarble::LockedFlag, 1},
                      LockStatusCase{"LockedFlag", true, LockGarble::LockedFlag, 2},
                      LockStatusCase{"UnlockedCode", false, LockGarble::Code, 0},
                      LockStatusCase{"UnlockedFlag", false, LockGarble::LockedFlag, 0},
                      LockStatusCase{"UnlockedOwnCheckByte", false, LockGarble::OwnCheckByte, 0},
                      LockStatusCase{"UnlockedFlag", false, LockGarble::LockedFlag, 2}),
    [](const auto& param) { return ::testing::PrintToString(param.param); });

} // namespace
