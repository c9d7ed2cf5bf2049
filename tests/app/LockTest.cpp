// The panel lock, the unlock prompt and the test signal against the simulated unit: the unlock dialog
// with a right, a wrong and an unanswered password; the lock dialog, also with a level poll in flight
// and with an unacknowledged lock; the test signal's payloads and the refresh that sends nothing.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "tests/app/DialogInput.h"
#include "tests/app/LinkTestFixture.h"

#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FStoreName.h"
#include "app/FStorePreset.h"
#include "app/FTest.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdLists.h"
#include "styled/RoundControls.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace linktest;

class LockTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        unlock = CreateDialogFor(*main, &TMainDialogs::lockPassWord);
        lock = CreateDialogFor(*main, &TMainDialogs::lockSetup);
        test = CreateDialogFor(*main, &TMainDialogs::test);
        auto shown = unlock->OnShow;
        unlock->OnShow = [this, shown](kv::TObject* sender) {
            ++promptShows;
            if (shown)
                shown(sender);
        };
        kv::MessageDlgHook = [this](const std::string& text, kv::TMsgDlgType) {
            boxes.push_back(text);
            boxTimes.push_back(clock.Ms());
            if (onBox)
                onBox(text);
            return static_cast<int>(kv::mrOk);
        };
        userTimer.setInterval(1);
        QObject::connect(&userTimer, &QTimer::timeout, [this] { DriveUser(); });
        userTimer.start();
    }
    void TearDown() override {
        userTimer.stop();
        kv::MessageDlgHook = nullptr;
        delete test;
        delete lock;
        delete unlock;
        LinkFixture::TearDown();
    }

    // The dialogs whose loops the user drives.
    virtual bool AtUsersDialog() const { return unlock->Modal() || lock->Modal(); }

    // The user at the lock dialogs: the next action when one is due, else time goes on. Only while
    // none of the fixture's windows is open above them.
    void DriveUser() {
        if (userBusy || stopDriving || !AtUsersDialog() || AnyModal())
            return;
        userBusy = true;
        if (!actions.empty()) {
            auto action = std::move(actions.front());
            actions.erase(actions.begin());
            action();
            // What the action sent reaches the unit at this time, not at the next step's: a unit kept
            // from a core would otherwise stamp it, and time its answer, one step late.
            WaitForUnit();
        } else {
            Step(stepMs);
        }
        userBusy = false;
    }

    // Types a password into a dialog's box and presses its OK button.
    void Submit(kv::TEmptyEdit* box, kv::TPkBmpButton* ok, const std::string& password) {
        box->SetText(password);
        okAt = clock.Ms();
        ok->Click();
    }

    bool Connected() {
        return RunUntil([&] { return ReadBackDone(); }, 30000);
    }

    // The search's probe waits 100 ms for its answer: short steps until the identity has been asked,
    // then steps of the prompts' checks while the reply timeouts run.
    void LongStepsOnceIdentityAsked() {
        onStep = [this] {
            if (stepMs < 100 && !ReceivedOf(sim::code::Identity).empty())
                stepMs = 100;
        };
    }
    // The user at the unlock prompt takes a while: the idle link's keep-alive goes first, and its reply
    // timeout is the one in force when the password goes.
    void SubmitPasswordAfterAKeepAlive(const std::string& password) {
        const size_t keepAlives = ReceivedOf(sim::code::KeepAlive).size();
        ASSERT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::KeepAlive).size() > keepAlives; }, 5000));
        dialoginput::Type(*unlock, QString::fromStdString(password));
        okAt = clock.Ms();
        dialoginput::Click(unlock->btnOK);
    }
    // Lock on the menu bar (the main window shown), the password typed over the selected default, OK.
    void LockFromTheMenuBar(const std::string& password, const std::function<void()>& beforeOk = {}) {
        actions.push_back([this, password, beforeOk] {
            if (beforeOk)
                beforeOk();
            dialoginput::Type(*lock, QString::fromStdString(password));
            okAt = clock.Ms();
            dialoginput::Click(lock->btnOK);
        });
        dialoginput::ClickMenuBarItem(*main, *main->Find<kv::TMenuItem>("Lock"));
        EXPECT_TRUE(actions.empty()) << "the lock dialog never came up";
    }

    // At the prompt: the link breaks, and the search the user starts connects again.
    void BreakLinkAndSearchAgain() {
        brokenLink = main->MainLink().LinkGeneration();
        main->MainLink().CloseLink();
        main->MainLink().pkbMenuLinkClick(nullptr);
    }
    bool OnTheNextLink() const { return brokenLink && main->MainLink().LinkGeneration() != brokenLink; }
    // The user waits for what the prompt makes of the password, then leaves a prompt still up with
    // Cancel. Whether it was still up.
    bool CancelAPromptStillUp(uint64_t waitMs) {
        RunUntil([&] { return unlock->ModalResult() != kv::mrNone || !boxes.empty(); }, waitMs);
        if (unlock->ModalResult() != kv::mrNone)
            return false;
        dialoginput::Click(unlock->bnCancel);
        return true;
    }

    static BSTM Bytes(std::initializer_list<uint8_t> b) { return BSTM(b); }

    kv::TfmLockPassWord* unlock = nullptr;
    kv::TfmLockSetup* lock = nullptr;
    kv::TfmTest* test = nullptr;
    QTimer userTimer;
    bool userBusy = false;
    std::vector<std::function<void()>> actions;
    std::vector<std::string> boxes;
    std::vector<uint64_t> boxTimes;
    std::function<void(const std::string&)> onBox;
    uint64_t okAt = 0;
    int promptShows = 0;
    uint32_t brokenLink = 0; // the generation of the link that broke under the prompt
};

class LockWireTest : public LockTest, public ::testing::WithParamInterface<int> {
protected:
    void AttachParam() { Attach(GetParam() == 0 ? Wire::Serial : Wire::Net, "127.0.0.4"); }
};

TEST_P(LockWireTest, RightPasswordUnlocksThePanelAndTheReadBackFollows) {
    unit.SetPanelLock(true, "AB12");
    AttachParam();
    actions.push_back([&] { Submit(unlock->edName, unlock->btnOK, "ab12"); });
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(unit.PanelLocked());
    EXPECT_FALSE(unlock->Visible());
    EXPECT_EQ(unlock->ReplyState(), 1);
    const auto submitted = ReceivedOf(sim::code::PassSubmit);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].payload, Bytes({0, 'A', 'B', '1', '2'}));
    // The read-back starts with the flags, after the verdict and not before.
    const auto codes = unit.ReceivedCodes();
    const auto pass = std::find(codes.begin(), codes.end(), sim::code::PassSubmit);
    const auto flags = std::find(codes.begin(), codes.end(), sim::code::ReadParams);
    EXPECT_LT(pass, flags);
    ASSERT_NE(flags, codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), sim::code::ReadParams), 1);
}

TEST_P(LockWireTest, LockIsSetAndTheLinkClosedOnlyOnceTheUnitTookItEvenBehindALevelPoll) {
    AttachParam();
    ASSERT_TRUE(Connected());
    unit.ClearReceived();
    actions.push_back([&] {
        // A level poll is in flight, its reply 300 ms away (on the test's clock): the lock command waits
        // in the queue behind it, far longer than the dialog's first 100 ms.
        unit.SetClock([this] { return static_cast<int64_t>(clock.Ms()); });
        unit.DelayReplies(300, 1, sim::code::Levels);
        TMainLink& link = main->MainLink();
        link.SendCommand(CM_MCS_CMD(static_cast<uint8_t>(link.GetDeviceId()), MCS_LEVELS), false);
        Submit(lock->edName, lock->btnOK, "9a7z");
        EXPECT_FALSE(lock->btnExit->Enabled());
    });
    main->LockClick(nullptr);
    EXPECT_FALSE(lock->Visible());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_EQ(unit.Password(), Bytes({'9', 'A', '7', 'Z'}));
    EXPECT_EQ(ReceivedOf(sim::code::SetLock).size(), 1u);
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(messages.empty());
    // Closed after the acknowledgement came, not before.
    EXPECT_GE(clock.Ms() - okAt, 300u);
    EXPECT_TRUE(lock->btnExit->Enabled());

    // Connecting again finds the panel locked and asks for the password just set.
    actions.push_back([&] { Submit(unlock->edName, unlock->btnOK, "9A7Z"); });
    main->MainLink().pkbMenuLinkClick(nullptr);
    ASSERT_TRUE(Connected());
    EXPECT_FALSE(unit.PanelLocked());
}

INSTANTIATE_TEST_SUITE_P(Wires, LockWireTest, ::testing::Values(0, 1), [](const auto& param) {
    return std::string(param.param == 0 ? "PseudoTerminal" : "TcpLoopback");
});

// Which byte of an answer comes garbled on the line, once, the check byte left as the unit wrote it; or
// a unit whose every answer carries a check byte of its own.
enum class Hit { Code, DeviceId, Number, LengthUp, LengthDown, Payload, CheckByte, EveryCheckByte };

// Where that byte is in the identity, the password's verdict and the acknowledgement, and the mask XORed
// into it; none where the answer has no such byte (the identity has no number, an acknowledgement no
// payload). Frames: 10 02 unit 00 length code payload 10 03 check.
std::optional<std::pair<int, uint8_t>> GarbleOf(uint8_t answer, Hit hit) {
    using G = std::pair<int, uint8_t>;
    const bool identity = answer == sim::code::Identity, verdict = answer == sim::code::PassSubmit;
    switch (hit) {
    case Hit::Code: // 19 as 18, 45 as 44, 1 as 65
        return G{5, answer == sim::code::Ack ? 0x40 : 0x01};
    case Hit::DeviceId: // the unit's 1 as 3
        return G{2, 0x02};
    case Hit::Number: // the panel lock's 0 as lock 1
        return verdict ? std::optional(G{6, 0x01}) : std::nullopt;
    case Hit::LengthUp: // 12 as 13, 3 as 7, 1 as 3: the frame waits for bytes that are not its own
        return G{4, identity ? 0x01 : verdict ? 0x04 : 0x02};
    case Hit::LengthDown: // 12 as 8, 3 as 2, 1 as 0 (no frame at all)
        return G{4, identity ? 0x04 : 0x01};
    case Hit::Payload: // the identity's third letter, the verdict's "right" as "wrong"
        return identity ? std::optional(G{8, 0x01}) : verdict ? std::optional(G{7, 0x01}) : std::nullopt;
    case Hit::CheckByte:
        return G{-1, 0x5A};
    case Hit::EveryCheckByte:
        break;
    }
    return std::nullopt;
}

struct GarbledAnswer {
    const char* name;
    int wire; // the fixture's Wire
    Hit hit;
};

void PrintTo(const GarbledAnswer& c, std::ostream* os) {
    *os << c.name;
}

class GarbledAnswerTest : public LockTest, public ::testing::WithParamInterface<GarbledAnswer> {};

// The identity, the verdict and the lock's acknowledgement each come with one byte garbled, once. The
// answer spoilt only in its check byte is asked again at once; one garbled in its code, device ID, number
// or length is no answer and is asked again one reply timeout after it went, and the search and the
// prompts wait for that. On every wire the unit is found, unlocked and read back, then locked and the
// link closed as after a clean lock, and nobody is told of anything.
TEST_P(GarbledAnswerTest, TheUnitIsFoundUnlockedReadBackAndLockedAsWithACleanUnit) {
    const GarbledAnswer c = GetParam();
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    unit.SetPanelLock(true, "AB12");
    if (c.hit == Hit::EveryCheckByte)
        unit.GarbleReply(-1, 0x5A, -1, -1);
    for (uint8_t answer : {sim::code::Identity, sim::code::PassSubmit})
        if (const auto g = GarbleOf(answer, c.hit))
            unit.GarbleReply(g->first, g->second, 1, answer);
    LongStepsOnceIdentityAsked();
    Attach(static_cast<Wire>(c.wire), "127.0.0.5");
    actions.push_back([&] { SubmitPasswordAfterAKeepAlive("ab12"); });
    ASSERT_TRUE(Connected()) << "search: " << network->Status() << ", prompt answered "
                             << int(unlock->ReplyState());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    EXPECT_EQ(networkShows, 1);
    EXPECT_FALSE(unit.PanelLocked());
    EXPECT_EQ(unlock->ReplyState(), 1);
    // The password went with the online reply timeout for itself only: the read-back after it kept the
    // one the keep-alive had left in force.
    EXPECT_EQ(main->MainLink().Link()->Timeout(), c.wire == 0 ? 2000u : 5000u);
    const auto& image = main->UnitControl()->Image();
    const sim::Dump now = unit.Current();
    EXPECT_TRUE(std::equal(image.begin() + 2, image.end(), now.begin() + 2));

    LockFromTheMenuBar("9a7z", [&] {
        if (const auto g = GarbleOf(sim::code::Ack, c.hit))
            unit.GarbleReply(g->first, g->second, 1, sim::code::Ack);
    });
    EXPECT_FALSE(lock->Visible());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_EQ(unit.Password(), Bytes({'9', 'A', '7', 'Z'}));
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Each request whose answer came garbled went twice, every other once.
    for (const auto& [request, answer] : {std::pair{sim::code::Identity, sim::code::Identity},
                                          std::pair{sim::code::PassSubmit, sim::code::PassSubmit},
                                          std::pair{sim::code::SetLock, sim::code::Ack}}) {
        const bool garbled = c.hit == Hit::EveryCheckByte || GarbleOf(answer, c.hit);
        EXPECT_EQ(ReceivedOf(request).size(), garbled ? 2u : 1u) << int(request);
    }
}

// Wires: 0 serial, 1 network, 2 USB.
INSTANTIATE_TEST_SUITE_P(
    Wires, GarbledAnswerTest,
    ::testing::Values(
        GarbledAnswer{"SerialCode", 0, Hit::Code}, GarbledAnswer{"NetworkCode", 1, Hit::Code},
        GarbledAnswer{"UsbCode", 2, Hit::Code}, GarbledAnswer{"SerialDeviceId", 0, Hit::DeviceId},
        GarbledAnswer{"NetworkDeviceId", 1, Hit::DeviceId}, GarbledAnswer{"UsbDeviceId", 2, Hit::DeviceId},
        GarbledAnswer{"SerialNumber", 0, Hit::Number}, GarbledAnswer{"NetworkNumber", 1, Hit::Number},
        GarbledAnswer{"UsbNumber", 2, Hit::Number}, GarbledAnswer{"SerialLengthUp", 0, Hit::LengthUp},
        GarbledAnswer{"NetworkLengthUp", 1, Hit::LengthUp}, GarbledAnswer{"UsbLengthUp", 2, Hit::LengthUp},
        GarbledAnswer{"SerialLengthDown", 0, Hit::LengthDown},
        GarbledAnswer{"NetworkLengthDown", 1, Hit::LengthDown},
        GarbledAnswer{"UsbLengthDown", 2, Hit::LengthDown}, GarbledAnswer{"SerialPayload", 0, Hit::Payload},
        GarbledAnswer{"NetworkPayload", 1, Hit::Payload}, GarbledAnswer{"UsbPayload", 2, Hit::Payload},
        GarbledAnswer{"SerialCheckByte", 0, Hit::CheckByte},
        GarbledAnswer{"NetworkCheckByte", 1, Hit::CheckByte},
        GarbledAnswer{"UsbCheckByte", 2, Hit::CheckByte},
        GarbledAnswer{"SerialEveryCheckByte", 0, Hit::EveryCheckByte},
        GarbledAnswer{"NetworkEveryCheckByte", 1, Hit::EveryCheckByte},
        GarbledAnswer{"UsbEveryCheckByte", 2, Hit::EveryCheckByte}),
    [](const auto& param) { return std::string(param.param.name); });

// The unit takes its time over the password's verdict or the lock's acknowledgement, and answers the
// copies the editor sent meanwhile right after it: whatever comes within the dialog's wait (about 3.1 s)
// is taken, with no message, however often the request went again meanwhile. The user types at the prompt and
// clicks OK, or chooses Lock on the menu bar; the timeout and resend limit in force before are back once the
// answer is in.
struct LateAnswer {
    const char* name;
    int wire;
    uint8_t answer;
    int afterMs;
};

void PrintTo(const LateAnswer& c, std::ostream* os) {
    *os << c.name;
}

class LateAnswerTest : public LockTest, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(LateAnswerTest, AnAnswerWithinTheDialogsWaitIsTakenWithNoMessage) {
    const LateAnswer c = GetParam();
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    const bool verdict = c.answer == sim::code::PassSubmit;
    if (verdict)
        unit.SetPanelLock(true, "AB12");
    unitOnVirtualClock = true;
    LongStepsOnceIdentityAsked();
    Attach(static_cast<Wire>(c.wire), "127.0.0.10");
    uint32_t timeoutBefore = 0;
    int resendsBefore = -1;
    auto late = [&] {
        LLink* link = main->MainLink().Link();
        ASSERT_NE(link, nullptr);
        timeoutBefore = link->Timeout();
        resendsBefore = link->RetryLimit();
        unit.DelayReplies(c.afterMs, 1, c.answer);
    };
    uint8_t request = sim::code::SetLock;
    if (verdict) {
        request = sim::code::PassSubmit;
        actions.push_back([&] {
            const size_t keepAlives = ReceivedOf(sim::code::KeepAlive).size();
            ASSERT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::KeepAlive).size() > keepAlives; }, 5000));
            late();
            dialoginput::Type(*unlock, "ab12");
            okAt = clock.Ms();
            dialoginput::Click(unlock->btnOK);
        });
        ASSERT_TRUE(Connected()) << "prompt answered " << int(unlock->ReplyState());
        EXPECT_FALSE(unit.PanelLocked());
        // What the read-back goes with is what was in force before the password.
        LLink* link = main->MainLink().Link();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Timeout(), timeoutBefore);
        EXPECT_EQ(link->RetryLimit(), resendsBefore);
    } else {
        ASSERT_TRUE(Connected());
        LockFromTheMenuBar("9a7z", late);
        EXPECT_FALSE(lock->Visible());
        EXPECT_TRUE(unit.PanelLocked());
        EXPECT_EQ(unit.Password(), Bytes({'9', 'A', '7', 'Z'}));
        EXPECT_EQ(main->MainLink().Link(), nullptr);
        // Closed once the answer was in.
        EXPECT_GE(clock.Ms() - okAt, static_cast<uint64_t>(c.afterMs));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    // Asked again each reply timeout until the first answer came, never more.
    const size_t tries = ReceivedOf(request).size();
    EXPECT_GE(tries, static_cast<size_t>((c.afterMs + 999) / 1000));
    EXPECT_LE(tries, static_cast<size_t>(c.afterMs / 1000 + 1));
}

INSTANTIATE_TEST_SUITE_P(Wires, LateAnswerTest,
                         ::testing::Values(LateAnswer{"SerialVerdictAt1500", 0, sim::code::PassSubmit, 1500},
                                           LateAnswer{"SerialVerdictAt2500", 0, sim::code::PassSubmit, 2500},
                                           LateAnswer{"SerialVerdictAt3000", 0, sim::code::PassSubmit, 3000},
                                           LateAnswer{"NetworkVerdictAt1500", 1, sim::code::PassSubmit, 1500},
                                           LateAnswer{"NetworkVerdictAt2500", 1, sim::code::PassSubmit, 2500},
                                           LateAnswer{"NetworkVerdictAt3000", 1, sim::code::PassSubmit, 3000},
                                           LateAnswer{"SerialLockAt1500", 0, sim::code::Ack, 1500},
                                           LateAnswer{"SerialLockAt2500", 0, sim::code::Ack, 2500},
                                           LateAnswer{"SerialLockAt3000", 0, sim::code::Ack, 3000},
                                           LateAnswer{"NetworkLockAt1500", 1, sim::code::Ack, 1500},
                                           LateAnswer{"NetworkLockAt2500", 1, sim::code::Ack, 2500},
                                           LateAnswer{"NetworkLockAt3000", 1, sim::code::Ack, 3000}),
                         [](const auto& param) { return std::string(param.param.name); });

// The identity, the verdict or the lock's acknowledgement never comes: the search, the unlock prompt and
// the lock dialog each end with the message they give today, no sooner than today and in at most twice
// today's time; the prompts at their wait. That one message is all the user is told, also while the
// user reads it for two seconds (the request's tries must not run out into a "Link Broken" meanwhile).
struct NeverAnswered {
    const char* name;
    int wire;
    uint8_t answer;
    uint64_t todayMs;
};

void PrintTo(const NeverAnswered& c, std::ostream* os) {
    *os << c.name;
}

class NeverAnsweredTest : public LockTest, public ::testing::WithParamInterface<NeverAnswered> {};

TEST_P(NeverAnsweredTest, EachDialogEndsWithItsMessageAsTodayInAtMostTwiceItsTime) {
    const NeverAnswered c = GetParam();
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    uint64_t from = 0, at = 0;
    std::string said;
    const char* what = "lock acknowledgement";
    if (c.answer == sim::code::Identity) {
        // From the search's start to its status.
        what = "identity";
        auto shown = network->OnShow;
        network->OnShow = [&, shown](kv::TObject* sender) {
            from = clock.Ms();
            shown(sender);
        };
        unit.DropReplies(-1, sim::code::Identity);
        onStep = [&] {
            if (stepMs < 100 && !ReceivedOf(sim::code::Identity).empty()) {
                stepMs = 100;
                unitSilent = true; // nothing more comes
            }
            if (!at && network->Status() == "No Device found.")
                at = clock.Ms();
        };
        Attach(static_cast<Wire>(c.wire), "127.0.0.6");
        ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty(); }, 30000));
        said = dialogStatuses.front();
    } else if (c.answer == sim::code::PassSubmit) {
        // From OK to the message, which the user reads a while.
        what = "verdict";
        onBox = [&](const std::string&) { RunUntil([] { return false; }, 2000); };
        unit.SetPanelLock(true, "8052");
        unit.DropReplies(-1, sim::code::PassSubmit);
        LongStepsOnceIdentityAsked();
        Attach(static_cast<Wire>(c.wire), "127.0.0.6");
        actions.push_back([&] {
            SubmitPasswordAfterAKeepAlive("8052");
            unitSilent = true;
        });
        ASSERT_TRUE(RunUntil([&] { return !boxes.empty() && !unlock->Visible() && !AnyModal(); }, 30000));
        from = okAt;
        at = boxTimes.front();
        said = boxes.front();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(ReceivedOf(sim::code::ReadParams).empty());
    } else {
        // From OK to the information window's message.
        LongStepsOnceIdentityAsked();
        Attach(static_cast<Wire>(c.wire), "127.0.0.6");
        ASSERT_TRUE(Connected());
        onStep = [&] {
            if (!at && !messages.empty())
                at = clock.Ms();
        };
        readMessagesMs = 2000;
        LockFromTheMenuBar("8052", [&] {
            unit.DropReplies(-1, sim::code::Ack);
            unitSilent = true;
        });
        from = okAt;
        ASSERT_FALSE(messages.empty());
        said = messages.front();
        EXPECT_FALSE(lock->Visible());
        EXPECT_FALSE(ReceivedOf(sim::code::SetLock).empty());
    }
    EXPECT_EQ(said, c.answer == sim::code::Identity     ? "No Device found."
                    : c.answer == sim::code::PassSubmit ? "Check Time Out!"
                                                        : "Lock Setting: Link Broken");
    EXPECT_FALSE(main->IsOnline());
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    ASSERT_GT(at, 0u);
    const char* const wires[] = {"serial", "network", "USB"};
    std::printf("[ measured ] %s, the %s never answered: \"%s\" after %llu ms (today's wait %llu ms)\n",
                wires[c.wire], what, said.c_str(), static_cast<unsigned long long>(at - from),
                static_cast<unsigned long long>(c.todayMs));
    EXPECT_GE(at - from, c.todayMs);
    EXPECT_LE(at - from, 2 * c.todayMs);
    if (c.answer != sim::code::Identity) {
        // Told at the dialog's wait for the request's timeout, to within a step.
        const int timeout = c.wire == 2 ? kOnlineTimeoutUsbMs : kOnlineTimeoutSerialNetMs;
        EXPECT_GE(at - from, static_cast<uint64_t>(PanelLockWaitMs(timeout)));
        EXPECT_LE(at - from, PanelLockWaitMs(timeout) + stepMs);
    }
    std::vector<std::string> told = boxes;
    told.insert(told.end(), messages.begin(), messages.end());
    told.insert(told.end(), dialogStatuses.begin(), dialogStatuses.end());
    EXPECT_EQ(told, std::vector<std::string>{said});
}

// Today's times: the search's watchdog for its candidate (serial 10 s, USB 6 s, network 2 s); the
// prompts' 31 checks, 100 ms apart.
INSTANTIATE_TEST_SUITE_P(Wires, NeverAnsweredTest,
                         ::testing::Values(NeverAnswered{"SerialIdentity", 0, sim::code::Identity, 10000},
                                           NeverAnswered{"NetworkIdentity", 1, sim::code::Identity, 2000},
                                           NeverAnswered{"UsbIdentity", 2, sim::code::Identity, 6000},
                                           NeverAnswered{"SerialVerdict", 0, sim::code::PassSubmit, 3100},
                                           NeverAnswered{"NetworkVerdict", 1, sim::code::PassSubmit, 3100},
                                           NeverAnswered{"UsbVerdict", 2, sim::code::PassSubmit, 3100},
                                           NeverAnswered{"SerialLockAck", 0, sim::code::Ack, 3100},
                                           NeverAnswered{"NetworkLockAck", 1, sim::code::Ack, 3100},
                                           NeverAnswered{"UsbLockAck", 2, sim::code::Ack, 3100}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LockTest, WrongPasswordIsReportedAndTheUserMayTryAgain) {
    unit.SetPanelLock(true, "8052");
    Attach(Wire::Serial);
    std::string boxAfterError;
    onBox = [&](const std::string& text) {
        if (text != "Password Error!!")
            return;
        // The box is reset after the message; the user's next try comes from the dialog.
        actions.push_back([&] {
            boxAfterError = unlock->edName->Text();
            Submit(unlock->edName, unlock->btnOK, "8052");
        });
    };
    actions.push_back([&] { Submit(unlock->edName, unlock->btnOK, "1234"); });
    ASSERT_TRUE(Connected());
    EXPECT_EQ(boxes, std::vector<std::string>{"Password Error!!"});
    EXPECT_EQ(boxAfterError, "****");
    const auto submitted = ReceivedOf(sim::code::PassSubmit);
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[0].payload, Bytes({0, '1', '2', '3', '4'}));
    EXPECT_EQ(submitted[1].payload, Bytes({0, '8', '0', '5', '2'}));
    EXPECT_FALSE(unit.PanelLocked());
}

TEST_F(LockTest, NoVerdictTimesOutAfterTheLastCheckAndClosesTheLink) {
    unit.SetPanelLock(true, "8052");
    Attach(Wire::Serial);
    // The unit answers, but for another of its locks: the panel's verdict never comes.
    unit.GarbleReply(6, 0x01, -1, sim::code::PassSubmit);
    actions.push_back([&] { Submit(unlock->edName, unlock->btnOK, "0000"); });
    ASSERT_TRUE(
        RunUntil([&] { return !boxes.empty() && !main->MainLink().Link() && !unlock->Visible(); }, 30000))
        << "boxes " << boxes.size() << " link " << (main->MainLink().Link() != nullptr) << " shown "
        << unlock->Visible() << " state " << int(unlock->ReplyState()) << " checks " << unlock->CheckCount()
        << " ms " << clock.Ms() << " messages " << messages.size() << " 45s "
        << ReceivedOf(sim::code::PassSubmit).size();
    EXPECT_EQ(boxes, std::vector<std::string>{"Check Time Out!"});
    // 31 checks, 100 ms apart.
    EXPECT_GE(boxTimes[0] - okAt, 3100u);
    EXPECT_LE(boxTimes[0] - okAt, 3200u);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_TRUE(ReceivedOf(sim::code::ReadParams).empty());
}

TEST_F(LockTest, UnacknowledgedLockIsReportedAndTheLinkClosed) {
    Attach(Wire::Serial);
    ASSERT_TRUE(Connected());
    actions.push_back([&] {
        unit.DropReplies(-1, sim::code::Ack);
        unitSilent = true; // nothing to wait for on the wire
        Submit(lock->edName, lock->btnOK, "8052");
    });
    main->LockClick(nullptr);
    EXPECT_FALSE(lock->Visible());
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Lock Setting: Link Broken");
    EXPECT_FALSE(ReceivedOf(sim::code::SetLock).empty());
}

// The unit answers the lock late, and with its acknowledgement's code byte garbled: that is no answer,
// so the lock goes again one reply timeout after it went (the late frame puts nothing off), and once its
// acknowledgement is in the dialog closes the link, with no message, long before it gives up. The user
// chooses Lock on the menu bar, types and presses OK.
TEST_F(LockTest, LockAnsweredLateWithAGarbledAcknowledgementGoesAgainAndThenClosesTheLink) {
    Attach(Wire::Serial);
    ASSERT_TRUE(Connected());
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    uint64_t timeout = 0;
    actions.push_back([&] {
        // The acknowledgement's code byte comes as 65, a code the editor takes no action on, 300 ms
        // late on the test's clock.
        timeout = main->MainLink().Link()->Timeout();
        unit.SetClock([this] { return static_cast<int64_t>(clock.Ms()); });
        unit.GarbleReply(5, 0x40, 1, sim::code::Ack);
        unit.DelayReplies(300, 1, sim::code::Ack);
        dialoginput::Type(*lock, "9a7z"); // over the selected default
        okAt = clock.Ms();
        dialoginput::Click(lock->btnOK);
        EXPECT_FALSE(lock->btnExit->Enabled());
    });
    dialoginput::ClickMenuBarItem(*main, *main->Find<kv::TMenuItem>("Lock"));
    EXPECT_TRUE(actions.empty()) << "the lock dialog never came up";
    EXPECT_FALSE(lock->Visible());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_EQ(unit.Password(), Bytes({'9', 'A', '7', 'Z'}));
    const auto locks = ReceivedOf(sim::code::SetLock);
    ASSERT_EQ(locks.size(), 2u);
    // Stamped when the unit read them, to within a step.
    EXPECT_GE(static_cast<uint64_t>(locks[1].atMs - locks[0].atMs) + 10, timeout);
    EXPECT_LT(static_cast<uint64_t>(locks[1].atMs - locks[0].atMs), 300 + timeout);
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(messages.empty());
    // Closed once the second answer was in, long before the dialog gives up on it.
    EXPECT_GE(clock.Ms() - okAt, timeout);
    EXPECT_LT(clock.Ms() - okAt, timeout + 500u);
}

// The link breaks while the prompt is open and the search connects again to the same locked unit. The
// user clicks the prompt's OK in the moment the new link comes up, before its unit has said it is locked
// (that click is for no unit), then types the password and presses Return once the prompt serves the new
// link: the prompt is shown afresh, so the keys reach its box, and the password unlocks the unit.
TEST_F(LockTest, PromptStillOpenFromABrokenLinkServesTheNextConnection) {
    unit.SetPanelLock(true, "8052");
    unitOnVirtualClock = true;
    Attach(Wire::Serial);
    // An error raised by a timer's handler (such as a second modal showing) would be shown to the user.
    static int timerErrors;
    timerErrors = 0;
    ::TTimer::SetErrorSink([](const std::exception*) noexcept { ++timerErrors; });
    bool clicked = false;
    // The new link is up and its lock status still on its way (the unit takes half a second over it).
    onStep = [&] {
        TMainLink& link = main->MainLink();
        if (!clicked && OnTheNextLink() && link.IsOnline() && !network->Visible() &&
            ReceivedOf(sim::code::LockStatus).size() == 2 && !link.UnitAsksForPassword()) {
            clicked = true;
            dialoginput::Click(unlock->btnOK);
        }
    };
    // The link breaks while the prompt is open, and the search connects again.
    actions.push_back([&] {
        unit.DelayReplies(500, 1, sim::code::LockStatus);
        BreakLinkAndSearchAgain();
    });
    // The user types once the prompt is there for the new unit.
    actions.push_back([&] {
        auto* due = main->Find<kv::TTimer>("tmLockPrompt");
        ASSERT_TRUE(RunUntil(
            [&] { return clicked && main->MainLink().UnitAsksForPassword() && !due->Enabled(); }, 5000));
        dialoginput::Type(*unlock, "8052", Qt::Key_Return);
    });
    // A prompt still waiting once its verdict had time to come: the user gives up.
    actions.push_back([&] { CancelAPromptStillUp(5000); });
    ASSERT_TRUE(Connected());
    ::TTimer::SetErrorSink(nullptr);
    EXPECT_TRUE(clicked) << "the new link never came up with the prompt reachable";
    EXPECT_EQ(timerErrors, 0);
    EXPECT_EQ(promptShows, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(ReceivedOf(sim::code::LockStatus).size(), 2u);
    const auto submitted = ReceivedOf(sim::code::PassSubmit);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].payload, Bytes({0, '8', '0', '5', '2'}));
    EXPECT_FALSE(unit.PanelLocked());
}

// ---- a kept prompt answering the next locked unit before it is served ----

// The wire, the moment after the new unit said it is locked at which the user clicks OK, and whether
// the password typed is the unit's.
using EarlyAnswer = std::tuple<int, int, bool>;

class EarlyAnswerTest : public LockTest, public ::testing::WithParamInterface<EarlyAnswer> {};

// The prompt stays open from a link that broke, and the search connects again to the same locked unit,
// which takes 200 ms over each verdict. The user types a password into the kept prompt and clicks OK at
// a moment of the second between the new unit's lock status and the prompt being served for it: the
// password went to a unit that asked for it, so its verdict is judged whenever the prompt would be
// served. A wrong one is reported and the prompt stays for another try; a right one unlocks the unit,
// the read-back follows and the prompt is gone, never shown again over it.
TEST_P(EarlyAnswerTest, APasswordSentBeforeThePromptServesTheNewLinkHasItsVerdictJudged) {
    const int wire = std::get<0>(GetParam());
    const uint64_t clickAfterMs = static_cast<uint64_t>(std::get<1>(GetParam()));
    const bool right = std::get<2>(GetParam());
    unit.SetPanelLock(true, "8052");
    unitOnVirtualClock = true;
    Attach(static_cast<Wire>(wire), "127.0.0.6");
    auto* promptDue = main->Find<kv::TTimer>("tmLockPrompt");
    ASSERT_NE(promptDue, nullptr);
    uint64_t lockedAt = 0; // when the new link's unit said it is locked
    onStep = [&] {
        if (!lockedAt && OnTheNextLink() && main->MainLink().UnitAsksForPassword() && promptDue->Enabled())
            lockedAt = clock.Ms();
    };
    // At the prompt of the first link: the link breaks and the search connects again.
    actions.push_back([&] {
        unit.DelayReplies(200, -1, sim::code::PassSubmit);
        BreakLinkAndSearchAgain();
    });
    const std::string password = right ? "8052" : "1234";
    bool clickedBeforeServed = false;
    actions.push_back([&] {
        ASSERT_TRUE(RunUntil([&] { return lockedAt && clock.Ms() >= lockedAt + clickAfterMs; }, 5000));
        clickedBeforeServed = promptDue->Enabled();
        dialoginput::Type(*unlock, QString::fromStdString(password));
        ASSERT_EQ(unlock->edName->Text(), password);
        dialoginput::Click(unlock->btnOK);
    });
    bool upAfter = false;
    actions.push_back([&] { upAfter = CancelAPromptStillUp(4000); });
    ASSERT_TRUE(RunUntil([&] { return actions.empty() && !unlock->Modal() && !AnyModal(); }, 30000));
    EXPECT_TRUE(clickedBeforeServed) << "the prompt was served before the click";
    EXPECT_EQ(promptShows, 1);
    const auto submitted = ReceivedOf(sim::code::PassSubmit);
    ASSERT_EQ(submitted.size(), 1u);
    BSTM sent{0};
    sent.insert(sent.end(), password.begin(), password.end());
    EXPECT_EQ(submitted[0].payload, sent);
    if (right) {
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_FALSE(upAfter);
        EXPECT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
        EXPECT_FALSE(unit.PanelLocked());
        EXPECT_FALSE(unlock->Visible());
        EXPECT_EQ(ReceivedOf(sim::code::ReadParams).size(), 1u);
    } else {
        EXPECT_EQ(boxes, std::vector<std::string>{"Password Error!!"});
        EXPECT_TRUE(upAfter) << "the prompt went after a wrong password";
        EXPECT_EQ(unlock->edName->Text(), "****");
        EXPECT_TRUE(unit.PanelLocked());
        EXPECT_TRUE(ReceivedOf(sim::code::ReadParams).empty());
    }
}

// Moments across the second, most of them where the verdict is still on its way when the second is up.
std::string EarlyAnswerName(const ::testing::TestParamInfo<EarlyAnswer>& info) {
    const auto [wire, ms, right] = info.param;
    return std::string(wire == 0 ? "Serial" : "Network") + "At" + std::to_string(ms) +
           (right ? "Right" : "Wrong");
}

INSTANTIATE_TEST_SUITE_P(Moments, EarlyAnswerTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(0, 300, 600, 750, 850, 900, 950, 990),
                                            ::testing::Bool()),
                         EarlyAnswerName);

// ---- a wait for a verdict whose link goes ----

// The wire, and how long after OK the link breaks.
using LostVerdict = std::tuple<int, int>;

class LostVerdictTest : public LockTest, public ::testing::WithParamInterface<LostVerdict> {};

// The user submits a password at the prompt and the link breaks while the prompt waits for its verdict;
// the search connects again to the same locked unit, which takes half a second over its lock status: the
// prompt is due again before, across or after the moment the wait for the lost verdict would have run
// out. That wait went with its link: nothing of it reaches the new link, which stays up, and no message
// speaks of the lost password. The prompt serves the new unit when its showing is due, and the password
// typed then unlocks it.
TEST_P(LostVerdictTest, AWaitForAVerdictEndsWithItsLinkAndTheNextLinkIsServedAfresh) {
    const int wire = std::get<0>(GetParam());
    const uint64_t breakAfterMs = static_cast<uint64_t>(std::get<1>(GetParam()));
    unit.SetPanelLock(true, "8052");
    unitOnVirtualClock = true;
    Attach(static_cast<Wire>(wire), "127.0.0.7");
    auto* promptDue = main->Find<kv::TTimer>("tmLockPrompt");
    ASSERT_NE(promptDue, nullptr);
    // The first link's verdict never comes; the link breaks a while after the password reached the unit.
    actions.push_back([&] {
        unit.DropReplies(-1, sim::code::PassSubmit);
        unitSilent = true; // nothing to wait for on the wire
        dialoginput::Type(*unlock, "1234");
        okAt = clock.Ms();
        dialoginput::Click(unlock->btnOK);
        ASSERT_TRUE(RunUntil([&] { return !ReceivedOf(sim::code::PassSubmit).empty(); }, 1000));
        RunUntil([&] { return clock.Ms() >= okAt + breakAfterMs; }, breakAfterMs + 100);
        unit.ClearFaults();
        unitSilent = false;
        unit.DelayReplies(500, 1, sim::code::LockStatus);
        BreakLinkAndSearchAgain();
    });
    // The user types once the prompt is there for the new unit.
    actions.push_back([&] {
        ASSERT_TRUE(RunUntil(
            [&] {
                return OnTheNextLink() && main->MainLink().UnitAsksForPassword() && !promptDue->Enabled();
            },
            10000));
        dialoginput::Type(*unlock, "8052", Qt::Key_Return);
    });
    actions.push_back([&] { CancelAPromptStillUp(5000); });
    ASSERT_TRUE(RunUntil([&] { return actions.empty() && !unlock->Modal() && !AnyModal(); }, 30000));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    EXPECT_FALSE(unit.PanelLocked());
    EXPECT_EQ(ReceivedOf(sim::code::LockStatus).size(), 2u);
    const auto submitted = ReceivedOf(sim::code::PassSubmit);
    ASSERT_FALSE(submitted.empty());
    EXPECT_EQ(submitted.back().payload, Bytes({0, '8', '0', '5', '2'}));
}

// The lost wait would run out 3.1 s after OK; the new unit is locked about 0.6 s after the break and its
// prompt due a second later.
std::string LostVerdictName(const ::testing::TestParamInfo<LostVerdict>& info) {
    const auto [wire, ms] = info.param;
    return std::string(wire == 0 ? "Serial" : "Network") + "BrokenAt" + std::to_string(ms);
}

INSTANTIATE_TEST_SUITE_P(Moments, LostVerdictTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(0, 1200, 1700, 2300, 2800)),
                         LostVerdictName);

// ---- a prompt left from a unit that went ----

struct StalePrompt {
    const char* name;
    int wire;  // the fixture's Wire
    bool demo; // at "Link Broken" the user presses Demo (no unit is there), else Scan
};

void PrintTo(const StalePrompt& c, std::ostream* os) {
    *os << c.name;
}

class StalePromptTest : public LockTest, public ::testing::WithParamInterface<StalePrompt> {
protected:
    sim::SimUnit fresh; // its panel unlocked
};

// The unlock prompt is up for a locked unit when that unit goes away: "Link Broken" comes over the
// prompt. Either an unlocked unit answers where it was, and the search the user starts again finds it and
// reads it back; or the user presses Demo. The prompt was for the unit that went: it is gone once the new
// unit said it is not locked, or once the search is left without a unit, and nothing of it reaches a
// link: a new link stays up, no unit hears of a password, and the user is told of none.
TEST_P(StalePromptTest, APromptLeftFromAUnitThatWentGoesAndLeavesTheNextLinkAlone) {
    const StalePrompt c = GetParam();
    const Wire wire = static_cast<Wire>(c.wire);
    unit.SetPanelLock(true, "AB12");
    Attach(wire, "127.0.0.9");
    bool acted = false, promptUpAtLoss = false, promptUpOnline = false;
    uint32_t generation = 0;
    bool unitWent = false;
    // The user at the connection dialog once it says "Link Broken": Scan, or Demo.
    onStep = [&] {
        if (!acted && unitWent && network->Modal() && network->ModalResult() == kv::mrNone && SearchIdle() &&
            network->Status() == "Link Broken") {
            acted = true;
            unitSilent = false;
            promptUpAtLoss = unlock->Visible();
            dialoginput::Click(c.demo ? network->btnExit : network->btnOK);
        }
    };
    actions.push_back([&] {
        // At the prompt: the unit goes away, an unlocked one takes its place (or none). Nothing answers
        // the link until the search is started again.
        generation = main->MainLink().LinkGeneration();
        pty.reset();
        tcp.reset();
        unitSilent = true;
        unitWent = true;
        if (!c.demo) {
            wiredUnit = &fresh;
            Attach(wire, "127.0.0.9");
        }
        ASSERT_TRUE(RunUntil(
            [&] {
                return acted && (c.demo ? !network->Modal()
                                        : ReadBackDone() && main->MainLink().LinkGeneration() != generation);
            },
            30000));
        // The user turns to the prompt if it is still there: the password of the unit that went, then
        // Cancel.
        promptUpOnline = unlock->Visible();
        if (promptUpOnline) {
            dialoginput::Type(*unlock, "ab12", Qt::Key_Return);
            RunUntil([&] { return !boxes.empty() || !unlock->Visible(); }, 1000);
            if (unlock->Visible())
                dialoginput::Click(unlock->bnCancel);
        }
    });
    ASSERT_TRUE(RunUntil([&] { return actions.empty() && !unlock->Modal() && !AnyModal(); }, 60000));
    EXPECT_TRUE(promptUpAtLoss) << "the link broke with the prompt down";
    EXPECT_FALSE(promptUpOnline) << "the prompt was still up over the editor";
    EXPECT_FALSE(unlock->Visible());
    EXPECT_TRUE(ReceivedOf(sim::code::PassSubmit).empty());
    const auto wentHeard = unit.ReceivedCodes(); // the unit that went
    EXPECT_EQ(std::count(wentHeard.begin(), wentHeard.end(), sim::code::PassSubmit), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    if (c.demo) {
        // Offline, the link controls there for a new search.
        EXPECT_FALSE(main->IsOnline());
        EXPECT_EQ(main->MainLink().Link(), nullptr);
        auto* linkButton = main->Find<kv::TPkBmpButton>("pkbMenuLink");
        ASSERT_NE(linkButton, nullptr);
        EXPECT_TRUE(linkButton->Enabled());
        return;
    }
    // The new link goes on: online, and its level polls answered.
    const size_t polls = ReceivedOf(sim::code::Levels).size();
    EXPECT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::Levels).size() >= polls + 3; }, 3000));
    EXPECT_TRUE(main->IsOnline());
    EXPECT_NE(main->MainLink().Link(), nullptr);
    EXPECT_NE(main->MainLink().LinkGeneration(), generation);
}

INSTANTIATE_TEST_SUITE_P(Wires, StalePromptTest,
                         ::testing::Values(StalePrompt{"PseudoTerminal", 0, false},
                                           StalePrompt{"TcpLoopback", 1, false},
                                           StalePrompt{"PseudoTerminalDemo", 0, true},
                                           StalePrompt{"TcpLoopbackDemo", 1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- a lock right after a store ----

// The preset store's list and name dialog beside the lock dialogs.
class LockAfterStoreTest : public LockTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        LockTest::SetUp();
        store = CreateDialogFor(*main, &TMainDialogs::storePreset);
        storeName = CreateDialogFor(*main, &TMainDialogs::storeName);
        HandPresetDialogs(store, nullptr, storeName);
    }
    void TearDown() override {
        userTimer.stop();
        delete storeName;
        delete store;
        LockTest::TearDown();
    }
    bool AtUsersDialog() const override { return LockTest::AtUsersDialog() || store->Modal(); }

    // The Store button, the third preset's row, a name typed over the row's and OK; returns once the
    // store list has closed.
    void StoreThroughItsDialogs(const QString& name) {
        actions.push_back([this] {
            auto* table = qobject_cast<QTableWidget*>(store->vledPresetName->Widget());
            ASSERT_NE(table, nullptr);
            dialoginput::ClickAt(table->viewport(), table->visualRect(table->model()->index(2, 1)).center());
        });
        actions.push_back([this, name] {
            ASSERT_TRUE(storeName->Visible());
            dialoginput::Click(storeName->edName);
            QTest::keyClick(storeName->Widget()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            dialoginput::Type(*storeName, name);
            dialoginput::Click(storeName->btnOK);
        });
        dialoginput::Click(main->Find<kv::TControl>("bStore"));
        EXPECT_TRUE(actions.empty()) << "the store list never came up";
    }

    kv::TfmStorePreset* store = nullptr;
    kv::TfmStoreName* storeName = nullptr;
};

// A preset stored through its list and name dialog, then Lock with a password, whose acknowledgement
// comes garbled once in its header (its code). The store's long reply timeout is still in force (the
// level polls keep the link busy, so no keep-alive ends it), but the lock goes with the online one: it is
// asked again a reply timeout later and the dialog waits for that answer. The unit ends locked, nobody
// is told anything, and the lock went exactly twice.
TEST_P(LockAfterStoreTest, ALockAnsweredGarbledOnceAfterAStoreIsAskedAgainAndTaken) {
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    Attach(static_cast<Wire>(GetParam()), "127.0.0.8");
    ASSERT_TRUE(Connected());
    StoreThroughItsDialogs("Front");
    ASSERT_TRUE(
        RunUntil([&] { return !AnyModal() && main->MainLink().GetTransferState() == tsIdle; }, 30000));
    ASSERT_TRUE(unit.SlotUsed(3));
    uint32_t inForce = 0;
    unit.SetClock([this] { return static_cast<int64_t>(clock.Ms()); });
    LockFromTheMenuBar("9a7z", [&] {
        inForce = main->MainLink().Link()->Timeout();
        unit.GarbleReply(5, 0x40, 1, sim::code::Ack); // 1 as 65, a code the editor takes no action on
    });
    const uint64_t closedAfter = clock.Ms() - okAt;
    EXPECT_EQ(inForce, 10000u) << "the store's reply timeout was not the one in force";
    EXPECT_FALSE(lock->Visible());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_EQ(unit.Password(), Bytes({'9', 'A', '7', 'Z'}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    const auto locks = ReceivedOf(sim::code::SetLock);
    ASSERT_EQ(locks.size(), 2u);
    // Asked again at the online timeout, not the store's, and closed once the second answer was in;
    // stamped when the unit read them, to within a step.
    const int64_t online = GetParam() == 2 ? kOnlineTimeoutUsbMs : kOnlineTimeoutSerialNetMs;
    EXPECT_GE(locks[1].atMs - locks[0].atMs, online - static_cast<int64_t>(stepMs));
    EXPECT_LE(locks[1].atMs - locks[0].atMs, online + static_cast<int64_t>(stepMs));
    EXPECT_GE(closedAfter, static_cast<uint64_t>(online));
    EXPECT_LT(closedAfter, static_cast<uint64_t>(online) + 500);
    const char* const wires[] = {"serial", "network", "USB"};
    std::printf("[ measured ] %s, lock after a store, acknowledgement garbled once: asked again %lld ms "
                "after it went, link closed %llu ms after OK\n",
                wires[GetParam()], static_cast<long long>(locks[1].atMs - locks[0].atMs),
                static_cast<unsigned long long>(closedAfter));
}

INSTANTIATE_TEST_SUITE_P(Wires, LockAfterStoreTest, ::testing::Values(0, 1, 2), [](const auto& param) {
    return std::string(param.param == 0 ? "Serial" : param.param == 1 ? "Network" : "Usb");
});

// Cancel, or the window manager's close button on the prompt (a real close event on its window): the
// unit stays locked and the editor goes offline, never "OnLine" over a locked unit.
class LockCloseTest : public LockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockCloseTest, CancelOrACloseRequestLeavesTheUnitLockedAndTheEditorOffline) {
    const bool closeRequest = GetParam();
    unit.SetPanelLock(true, "8052");
    Attach(Wire::Serial);
    bool acted = false;
    actions.push_back([&] {
        acted = true;
        if (closeRequest) {
            QCloseEvent e;
            QCoreApplication::sendEvent(unlock->Widget(), &e);
        } else {
            unlock->bnCancel->Click();
        }
    });
    ASSERT_TRUE(RunUntil(
        [&] { return acted && !unlock->Visible() && main->MainLink().IsConnected() == false && !AnyModal(); },
        30000));
    EXPECT_FALSE(ReceivedOf(sim::code::LockStatus).empty()) << "the prompt came from a locked unit";
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(unit.PanelLocked());
    EXPECT_TRUE(ReceivedOf(sim::code::PassSubmit).empty());
    EXPECT_TRUE(ReceivedOf(sim::code::ReadParams).empty());
    // The link was closed at once, not later found broken: nothing more went to the locked unit.
    EXPECT_TRUE(ReceivedOf(sim::code::Levels).empty());
    EXPECT_TRUE(ReceivedOf(sim::code::KeepAlive).empty());
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LockCloseTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "CloseRequest" : "CancelButton"; });

TEST_F(LockTest, TestSignalSendsEachChoiceAndNothingWhileTheViewIsRefreshed) {
    Attach(Wire::Serial);
    ASSERT_TRUE(Connected());
    unit.ClearReceived();
    auto workModes = [&] {
        std::vector<BSTM> out;
        for (const auto& c : ReceivedOf(sim::code::WorkMode))
            out.push_back(c.payload);
        return out;
    };

    test->rbPinkNoise->SetChecked(true);
    Step();
    test->cbSineFreq->UserSelect(17); // "1KHz"
    Step();
    EXPECT_TRUE(test->rbSineWave->Checked());
    EXPECT_EQ(workModes(), (std::vector<BSTM>{Bytes({1, 0}), Bytes({3, 17})}));

    // The refresh shows the unit image's words without sending them.
    main->SetUpdatingView(true);
    test->ShowWorkMode(2, 4);
    main->SetUpdatingView(false);
    Step(100);
    EXPECT_TRUE(test->rbWhiteNoise->Checked());
    EXPECT_EQ(test->cbSineFreq->ItemIndex(), 4);
    EXPECT_EQ(workModes().size(), 2u);

    test->rbAnalogIn->SetChecked(true);
    Step();
    EXPECT_EQ(workModes().back(), Bytes({0, 4}));

    // Offline only the dialog's own controls change.
    main->MainLink().CloseLink();
    test->rbSineWave->SetChecked(true);
    EXPECT_TRUE(test->rbSineWave->Checked());
}

} // namespace
