// The main window's link end to end against the simulated unit: the search finds it on each wire, the
// handshake checks its identity, the lock status is asked, and the read-back fills the model with the
// unit's image; a wrong identity is refused, a unit that falls silent ends in "Link Broken" (the
// connection dialog shown again whatever moment of its closing the loss meets), an unplugged USB unit
// closes the link; and the reply dispatch's rules on foreign, short and unexpected
// replies, stale link events and transfer states.

#include "app/link/MainLink.h"
#include "tests/app/DialogInput.h"
#include "tests/app/LinkTestFixture.h"

#include "link/UnitImage.h"
#include "platform/gui/Menus.h"
#include "tests/support/Loopback.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using namespace linktest;

class MainLinkTest : public LinkFixture {
protected:
    // A unit whose state differs from the editor's defaults everywhere the read-back carries.
    void DressUnit() {
        sim::Dump d = unit.Current();
        for (size_t i = img::kPresetName; i < img::kImageSize; ++i)
            d[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
        unit.SetCurrent(d);
        unit.SetCurrentPreset(3);
        sim::Dump stored = unit.Stored(5);
        stored[0] = 0xFF;
        unit.SetStored(5, stored);
    }

    // The whole sequence a connection with an unlocked unit sends.
    static std::vector<uint8_t> ConnectSequence() {
        std::vector<uint8_t> codes = {sim::code::Probe, sim::code::Identity, sim::code::LockStatus,
                                      sim::code::ReadParams, sim::code::CurrentPreset};
        codes.insert(codes.end(), 20, sim::code::PresetNameOf);
        codes.insert(codes.end(), 15, sim::code::ReadParamBlock);
        codes.push_back(sim::code::KeepAlive);
        return codes;
    }

    void ExpectReadBackMatchesUnit() {
        const auto codes = unit.ReceivedCodes();
        const auto expected = ConnectSequence();
        ASSERT_GE(codes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), codes.begin()));
        const auto& image = main->UnitControl()->Image();
        const sim::Dump current = unit.Current();
        EXPECT_TRUE(
            std::equal(image.begin() + img::kPresetName, image.end(), current.begin() + img::kPresetName));
        EXPECT_EQ(main->CurrentPreset(), 3);
        EXPECT_TRUE(main->UnitControl()->IsPresetSlotUsed(4)); // stored preset 5 is user index 4
        EXPECT_FALSE(main->UnitControl()->IsPresetSlotUsed(3));
        EXPECT_FALSE(process->Visible());
        EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
    }

    std::string Caption(const char* name) {
        auto* c = dynamic_cast<kv::TControl*>(main->FindComponent(name));
        return c ? c->Caption() : std::string("<missing " + std::string(name) + ">");
    }

    // A reply frame from the unit, as a transport hands it over.
    static BSTM Reply(uint8_t id, uint8_t code, const BSTM& payload = {}) {
        return sim::BuildFrame(id, 0x00, code, payload);
    }
};

class MainLinkWireTest : public MainLinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(MainLinkWireTest, SearchFindsTheUnitAndTheReadBackCopiesItsImage) {
    const auto wire = static_cast<Wire>(GetParam());
    Attach(wire, "127.0.0.3");
    DressUnit();
    // An edit recalled while offline must not start a read-back on the next connection.
    main->MainLink().SetTransferState(tsRecall);

    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000))
        << "codes: " << unit.ReceivedCodes().size() << " online " << main->IsOnline() << " connected "
        << main->MainLink().IsConnected() << " status " << network->Status() << " messages "
        << messages.size() << " link " << (main->MainLink().Link() != nullptr) << " hid "
        << (main->MainLink().HidDevice() != nullptr) << " shows " << networkShows << " statuses "
        << dialogStatuses.size() << " ms " << clock.Ms();
    ExpectReadBackMatchesUnit();
    EXPECT_EQ(network->SearchResult(), 1);
    EXPECT_FALSE(network->Visible());
    EXPECT_EQ(Caption("pkbMenuLink"), "OnLine");
    const char* interfaceName = wire == Wire::Usb ? "USB" : wire == Wire::Net ? "NET" : nullptr;
    EXPECT_EQ(Caption("lbConInterface"),
              interfaceName ? std::string(interfaceName) : SerialPortShortName(pty->SlavePath()));
    auto* connect = main->Find<kv::TMenuItem>("Connect");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->Caption(), "Disconnect");
    EXPECT_TRUE(connect->Enabled());

    // The link button while online disconnects 300 ms later, without the search dialog.
    const int shows = networkShows;
    main->MainLink().pkbMenuLinkClick(nullptr);
    Step(300);
    Step(200);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_EQ(network->Status(), "Link Broken");
    EXPECT_EQ(networkShows, shows);
    EXPECT_EQ(Caption("pkbMenuLink"), "OffLine");
    EXPECT_EQ(main->Caption(), std::string("the Velmora Korvane DSP Processor Editor V1.0"));
}

INSTANTIATE_TEST_SUITE_P(Wires, MainLinkWireTest, ::testing::Values(0, 1, 2), [](const auto& param) {
    return std::string(param.param == 0 ? "PseudoTerminal" : param.param == 1 ? "TcpLoopback" : "FakeHid");
});

// The window manager's close request on the connection dialog (a close event on its native window)
// leaves as Demo does: after a search that found nothing, and while the unit holds back its identity
// after answering the probe, the editor stays offline with nothing of the attempt left open, and a
// click on the link button then finds the unit and reads it back.
class MainLinkCloseSearchTest : public MainLinkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MainLinkCloseSearchTest, ACloseRequestLeavesTheLinkButtonToFindTheUnit) {
    const bool heldIdentity = GetParam();
    if (heldIdentity) {
        unitOnVirtualClock = true;
        Attach(Wire::Serial);
        unit.DelayReplies(2000, 1, sim::code::Identity);
    }
    bool requested = false;
    // The start-up search, watched from inside its modal loop.
    onStep = [&] {
        if (requested || !network->Modal() || network->ModalResult() != kv::mrNone)
            return;
        const bool due = heldIdentity ? main->MainLink().IsConnected() && !main->IsOnline()
                                      : SearchIdle() && network->Status() == "No Device found.";
        if (!due)
            return;
        requested = true;
        QWindow* window = network->Widget()->windowHandle();
        ASSERT_NE(window, nullptr);
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
    };
    ASSERT_TRUE(RunUntil([&] { return requested && !AnyModal(); }, 5000));
    onStep = nullptr;
    EXPECT_FALSE(network->Visible());
    // A held identity that comes now finds no link to take online.
    Step(3000);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_FALSE(main->MainLink().IsConnected());
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    auto* link = main->Find<kv::TPkBmpButton>("pkbMenuLink");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->Enabled());
    auto* connect = main->Find<kv::TMenuItem>("Connect");
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->Enabled());
    EXPECT_EQ(Caption("pkbMenuLink"), "OffLine");

    // The unit, started after the failed search or answering in time now.
    if (!heldIdentity)
        Attach(Wire::Serial);
    DressUnit();
    unit.ClearReceived();
    main->Show();
    dialoginput::Click(link);
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    ExpectReadBackMatchesUnit();
    EXPECT_EQ(Caption("pkbMenuLink"), "OnLine");
}

INSTANTIATE_TEST_SUITE_P(Points, MainLinkCloseSearchTest, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "IdentityHeldBack" : "NoDeviceFound");
});

TEST_F(MainLinkTest, WrongIdentityIsRefusedWithItsMessageAndReleased) {
    struct Case {
        const char* identity;
        const char* message;
    } cases[] = {{"Tirnel V011", "Unit's Version Error !!"},
                 {"Tirnex V010", "Unit's Type Error !!"},
                 {"Tir", "Unit's Type Error !!"}};
    Attach(Wire::Serial);
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        unit.SetIdentity(c.identity);
        unit.ClearReceived();
        messages.clear();
        if (!first) {
            // The search button of the dialog, as the user presses it again.
            main->MainLink().pkbMenuLinkClick(nullptr);
        }
        first = false;
        ASSERT_TRUE(
            RunUntil([&] { return !messages.empty() && !main->MainLink().Link() && !AnyModal(); }, 5000));
        Step(200);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(main->IsOnline());
        EXPECT_FALSE(main->MainLink().IsConnected());
        const auto releases = ReceivedOf(sim::code::Release);
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].dest, 255);
        EXPECT_TRUE(ReceivedOf(sim::code::LockStatus).empty());
        EXPECT_EQ(network->Status(), "Link Broken");
    }
}

TEST_F(MainLinkTest, UnitFallingSilentMidReadBackEndsInLinkBrokenWithinTheWatchdog) {
    Attach(Wire::Serial);
    // Handshake, lock status, flags, current preset and 20 names, then 4 of the 15 blocks.
    unit.SilenceAfter(3 + 2 + 20 + 4);
    uint64_t silentAt = 0, brokenAt = 0;
    uint32_t watchdogMs = 0;
    // Watched from every step, also those made inside the modal windows.
    onStep = [&] {
        if (silentAt == 0 && ReceivedOf(sim::code::ReadParamBlock).size() >= 5) {
            unitSilent = true;
            silentAt = clock.Ms();
            watchdogMs = main->MainLink().TransferWatchdogMs();
        }
        if (silentAt != 0 && brokenAt == 0 && !main->MainLink().Link())
            brokenAt = clock.Ms();
    };
    ASSERT_TRUE(RunUntil([&] { return brokenAt != 0; }, 30000));
    ASSERT_GT(watchdogMs, 0u);
    EXPECT_LE(brokenAt - silentAt, watchdogMs);
    onStep = nullptr;
    ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty() && !AnyModal(); }, 2000))
        << "shows " << networkShows << " nm " << network->Modal() << " pm " << process->Modal() << " status "
        << network->Status() << " idle " << SearchIdle() << " statuses " << dialogStatuses.size();
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_FALSE(process->Visible());
    EXPECT_FALSE(main->IsOnline());
    EXPECT_TRUE(main->Enabled());
    auto* link = main->Find<kv::TPkBmpButton>("pkbMenuLink");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->Enabled());
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
}

// A unit that falls silent in a connect brings the connection dialog back, shown, modal and on top, with
// "Link Broken", whatever moment of the dialog's own closing the loss or the read-back's progress window
// meets; the editor is offline, and Scaning pressed there finds the unit answering again and reads it
// back. The moments are made one message at a time on the virtual clock, not hoped for.
enum class LossMoment {
    // The dialog's close and the progress window in one message: its loop has not answered yet.
    Together,
    // The dialog's loop has returned before the progress window opens: the loss opens it over that.
    DialogGone,
    // The progress window opens, and the read-back runs to the loss, in the pass whose message closed
    // the dialog (its loop has answered and not yet returned).
    ProgressInClosingPass,
    // The lock status is never answered, and the loss is served in the pass that closed the dialog.
    LossInClosingPass,
};

struct ConnectLossRow {
    int wire;
    LossMoment moment;
};

std::string ConnectLossRowName(const ConnectLossRow& row) {
    static const char* const moments[] = {"Together", "DialogGone", "ProgressInClosingPass",
                                          "LossInClosingPass"};
    return std::string(row.wire == 0 ? "Serial" : "Tcp") + moments[static_cast<int>(row.moment)];
}

class ConnectLossTest : public MainLinkTest, public ::testing::WithParamInterface<ConnectLossRow> {};

TEST_P(ConnectLossTest, BringsTheDialogBackShownWithLinkBrokenAndAScaningThereGoesOnline) {
    const LossMoment moment = GetParam().moment;
    const bool inHandshake = moment == LossMoment::LossInClosingPass;
    const bool closingPass = inHandshake || moment == LossMoment::ProgressInClosingPass;
    unitOnVirtualClock = true;
    Attach(static_cast<Wire>(GetParam().wire), "127.0.0.3");
    DressUnit();
    // Probe and identity; or those, the lock status, flags, current preset, 20 names and blocks 0-4.
    unit.SilenceAfter(inHandshake ? 2 : 3 + 2 + 20 + 5);
    // The progress window opens well after the dialog's close.
    if (moment == LossMoment::DialogGone || moment == LossMoment::ProgressInClosingPass)
        unit.DelayReplies(300, 1, sim::code::ReadParams);
    if (moment == LossMoment::DialogGone)
        holdDriver = [&] { return network->ModalClosing(); };
    keepSearchOpen = true;

    const uint8_t unanswered = inHandshake ? sim::code::LockStatus : sim::code::ReadParamBlock;
    bool posted = false, closingMet = false, lost = false, shown = false, rescanned = false;
    const auto closeThenLose = [&] {
        posted = true;
        holdDriver = [] { return true; };
        // One message: the clock up to the dialog's close, with nothing queued behind it served inside.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                clock.SetServesToolkitEvents(false);
                for (int ms = 0; ms < 200 && network->ModalResult() == kv::mrNone; ++ms)
                    clock.Advance(1);
                clock.SetServesToolkitEvents(true);
            },
            Qt::QueuedConnection);
        // The next message of the same pass: the loop has taken the close and returns once it ends.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                closingMet = network->Modal() && network->ModalClosing();
                holdDriver = nullptr;
                RunUntil([&] { return lost; }, 20000);
            },
            Qt::QueuedConnection);
    };
    // The new connection's read-back holds the editor under its progress window as the first did.
    int progressAfterRescan = 0;
    const auto processShow = process->OnShow;
    process->OnShow = [&](kv::TObject* sender) {
        progressAfterRescan += rescanned && process->Modal() ? 1 : 0;
        if (processShow)
            processShow(sender);
    };
    onStep = [&] {
        // The first request the unit leaves unanswered has reached it.
        if (!rescanned && !unitSilent && ReceivedOf(unanswered).size() >= (inHandshake ? 1u : 6u))
            unitSilent = true;
        if (unitSilent && !lost && !main->MainLink().Link())
            lost = true;
        if (closingPass && !posted && main->IsOnline() && network->Modal() &&
            network->ModalResult() == kv::mrNone)
            closeThenLose();
        if (!lost || shown || !SearchIdle() || network->Status() != "Link Broken")
            return;
        shown = true;
        QWidget* window = network->Widget();
        EXPECT_TRUE(network->Visible());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowHandle() && window->windowHandle()->isVisible());
        EXPECT_TRUE(network->Modal());
        EXPECT_EQ(QApplication::activeModalWidget(), window);
        EXPECT_FALSE(process->Visible());
        EXPECT_FALSE(main->IsOnline());
        EXPECT_EQ(Caption("pkbMenuLink"), "OffLine");
        if (!network->Visible())
            return;
        // The unit answers again, its blocks slow enough for the progress window to show; the user
        // presses Scaning.
        unit.SetSilent(false);
        unit.ClearFaults();
        unit.DelayReplies(40, 15, sim::code::ParamBlockReply);
        unit.ClearReceived();
        unitSilent = false;
        rescanned = true;
        dialoginput::Click(network->btnOK);
    };
    ASSERT_TRUE(RunUntil([&] { return shown && (!rescanned || ReadBackDone()); }, 60000))
        << "lost " << lost << " shown " << shown << " visible " << network->Visible() << " modal "
        << network->Modal() << " status " << network->Status() << " link " << Caption("pkbMenuLink");
    onStep = nullptr;
    holdDriver = nullptr;
    process->OnShow = processShow;
    if (closingPass) {
        EXPECT_TRUE(closingMet) << "the moment was not the dialog's closing pass";
    }
    ASSERT_TRUE(rescanned) << "the dialog was not shown again";
    ExpectReadBackMatchesUnit();
    EXPECT_EQ(progressAfterRescan, 1);
    EXPECT_EQ(Caption("pkbMenuLink"), "OnLine");
    EXPECT_FALSE(network->Visible());
}

INSTANTIATE_TEST_SUITE_P(Moments, ConnectLossTest,
                         ::testing::Values(ConnectLossRow{0, LossMoment::Together},
                                           ConnectLossRow{1, LossMoment::Together},
                                           ConnectLossRow{0, LossMoment::DialogGone},
                                           ConnectLossRow{1, LossMoment::DialogGone},
                                           ConnectLossRow{0, LossMoment::ProgressInClosingPass},
                                           ConnectLossRow{1, LossMoment::ProgressInClosingPass},
                                           ConnectLossRow{0, LossMoment::LossInClosingPass},
                                           ConnectLossRow{1, LossMoment::LossInClosingPass}),
                         [](const auto& param) { return ConnectLossRowName(param.param); });

// A unit on TCP that keeps its connection open but stops reading, while it keeps asking for repeats and
// sending acknowledgements nobody asked for, never holds the window: an edit that cannot go out ends in
// "Link Broken" after its timeout and resend; while such a write waits for room, the link button and
// File > Exit close the link at once; and the unit, reading again, connects as before each time.
TEST_F(MainLinkTest, AUnitThatStopsReadingNeverHoldsTheWindow) {
    Attach(Wire::Net);
    const sim::Bytes repeat = {0x10, 0x02, 0x01, 0x00, 0x00};
    const sim::Bytes ack = sim::BuildFrame(1, 0, sim::code::Ack, {});
    enum How { Broken, LinkButton, Exit };
    for (const How how : {Broken, LinkButton, Exit}) {
        SCOPED_TRACE(how == Broken ? "left alone" : how == LinkButton ? "the link button" : "File > Exit");
        tcp->StopReading(false);
        unitSilent = false;
        if (how != Broken)
            main->MainLink().pkbMenuLinkClick(nullptr); // offline: the search
        ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000)) << "the unit did not connect again";

        tcp->StopReading(true);
        unitSilent = true; // nothing to wait for on the wire
        const int mine = kvtest::ConnectionTo(kUnitTcpPort);
        ASSERT_GE(mine, 0);
        // Repeats the unit asks for would fill the connection in time; the test fills it at once (a small
        // buffer: no write slips into the last packet's room).
        const int small = 4096;
        setsockopt(mine, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ASSERT_TRUE(kvtest::FillConnection(mine));
        int steps = 0;
        onStep = [&] {
            // Only while the connection is there: the program closes it when the link goes.
            if (main->MainLink().Link())
                tcp->SendRaw(++steps % 2 ? repeat : ack);
        };
        main->MainLink().SendCommand(CM_MCS_GAIN(1, 2, 100), false);
        const auto edited = std::chrono::steady_clock::now();
        auto msSince = [](std::chrono::steady_clock::time_point t) {
            return static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
                    .count());
        };
        if (how == Broken) {
            ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 30000))
                << "link " << (main->MainLink().Link() != nullptr) << " modal " << ModalCount()
                << " statuses " << dialogStatuses.size() << " awaiting "
                << (main->MainLink().Transport() && main->MainLink().Transport()->IsAwaiting()) << " codes "
                << unit.ReceivedCodes().size() << " fd " << mine;
            std::printf("[ measured ] link broken %ld ms (real) after the edit\n", msSince(edited));
            ASSERT_FALSE(dialogStatuses.empty());
            EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        } else if (how == LinkButton) {
            Step(100);
            main->MainLink().pkbMenuLinkClick(nullptr);
            long closingStep = -1;
            for (int i = 0; i < 100 && main->MainLink().Link(); ++i) {
                const auto t = std::chrono::steady_clock::now();
                Step();
                if (!main->MainLink().Link())
                    closingStep = msSince(t);
            }
            std::printf("[ measured ] the link button's disconnect closed the link in %ld ms (real)\n",
                        closingStep);
            EXPECT_EQ(Caption("pkbMenuLink"), "OffLine");
        } else {
            Step(100);
            const auto t = std::chrono::steady_clock::now();
            main->MainLink().CloseForExit();
            std::printf("[ measured ] File > Exit released the link in %ld ms (real)\n", msSince(t));
        }
        onStep = nullptr;
        EXPECT_EQ(main->MainLink().Link(), nullptr);
        if (how != Exit) {
            EXPECT_FALSE(main->IsOnline());
        }
    }
}

// The unit answers a step of the read-back under another ID (its ID byte garbled on the line), which is
// never interpreted and is no answer: the step is asked again one reply timeout later. Garbled once, the
// read-back then completes with the link up; garbled for good, the second time ends the read-back as a
// lost reply a reply timeout later, long before the transfer's watchdog would.
struct Stall {
    const char* what;
    uint8_t request, reply;
    bool persists;
};

void PrintTo(const Stall& c, std::ostream* os) {
    *os << c.what;
}

class MainLinkStallTest : public MainLinkTest, public ::testing::WithParamInterface<Stall> {};

TEST_P(MainLinkStallTest, AStepAnsweredUnderAnotherIdIsAskedAgain) {
    const Stall c = GetParam();
    unitOnVirtualClock = true;
    DressUnit();
    Attach(Wire::Serial);
    unit.AnswerAs(7, c.persists ? -1 : 1, c.reply);
    uint64_t brokenAt = 0;
    uint32_t watchdogMs = 0;
    onStep = [&] {
        if (watchdogMs == 0 && !ReceivedOf(c.request).empty())
            watchdogMs = main->MainLink().TransferWatchdogMs();
        if (watchdogMs != 0 && brokenAt == 0 && !main->MainLink().Link())
            brokenAt = clock.Ms();
    };
    ASSERT_TRUE(RunUntil([&] { return brokenAt != 0 || ReadBackDone(); }, 30000));
    onStep = nullptr;
    // The first of its kind was answered so: it went twice.
    auto asked = ReceivedOf(c.request);
    ASSERT_FALSE(asked.empty());
    std::erase_if(asked, [&](const sim::Command& cmd) { return cmd.payload != asked.front().payload; });
    ASSERT_EQ(asked.size(), 2u);
    const uint64_t timeout = main->MainLink().Link() ? main->MainLink().Link()->Timeout() : 0;
    if (!c.persists) {
        EXPECT_EQ(brokenAt, 0u);
        EXPECT_TRUE(main->IsOnline());
        EXPECT_GE(static_cast<uint64_t>(asked[1].atMs - asked[0].atMs), timeout);
        const auto& image = main->UnitControl()->Image();
        const sim::Dump current = unit.Current();
        EXPECT_TRUE(
            std::equal(image.begin() + img::kPresetName, image.end(), current.begin() + img::kPresetName));
        EXPECT_EQ(main->CurrentPreset(), 3);
        EXPECT_TRUE(main->UnitControl()->IsPresetSlotUsed(4));
        return;
    }
    EXPECT_LT(brokenAt - static_cast<uint64_t>(asked[0].atMs), watchdogMs);
    ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty() && !AnyModal(); }, 2000));
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_FALSE(process->Visible());
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(main->IsOnline());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MainLinkStallTest,
    ::testing::Values(Stall{"PresetNameOnce", sim::code::PresetNameOf, sim::code::PresetNameOf, false},
                      Stall{"SlotFlagsOnce", sim::code::ReadParams, sim::code::ReadParams, false},
                      Stall{"BlockOnce", sim::code::ReadParamBlock, sim::code::ParamBlockReply, false},
                      Stall{"PresetNamePersists", sim::code::PresetNameOf, sim::code::PresetNameOf, true},
                      Stall{"BlockPersists", sim::code::ReadParamBlock, sim::code::ParamBlockReply, true}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(MainLinkTest, UnpluggingTheUsbUnitClosesTheLinkAndShowsTheDialog) {
    Attach(Wire::Usb);
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    ASSERT_NE(main->MainLink().UsbLink(), nullptr);
    const int shows = networkShows;
    kv::sys::RemoveFakeHidDevice(kHidNumber);
    // The system's device-change broadcast, as the device tree changed.
    auto* ctl = main->Find<THidDeviceController>("HidCtl");
    ASSERT_NE(ctl, nullptr);
    TMessage change;
    change.Msg = kv::sys::WM_DEVICECHANGE;
    change.WParam = kv::sys::DBT_DEVNODES_CHANGED;
    ctl->EventPipe(change);
    ASSERT_TRUE(
        RunUntil([&] { return !main->MainLink().Link() && networkShows > shows && !AnyModal(); }, 5000));
    EXPECT_EQ(main->MainLink().HidDevice(), nullptr);
    EXPECT_FALSE(main->IsOnline());
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
}

TEST_F(MainLinkTest, LoopbackOnlyRefusesTheDefaultAddressAtOnceAndTheSearchGoesOnToTheSerialPorts) {
    Attach(Wire::Serial);
    main->MainLink().SetDeviceIp(0xC0A80164); // the default private address
    main->MainLink().ClientSocket().Address = "192.168.1.100";
    ASSERT_TRUE(RunUntil([&] { return network->Position() == 2; }, 1000));
    // Long before the network candidate's 2000 ms watchdog.
    EXPECT_LT(clock.Ms(), 300u + 2000u);
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    EXPECT_EQ(network->Candidates(), 2);
}

// Search after search on one serial line finds the unit: the probe is answered once and taken, the
// identity and the read-back follow, and the link button takes the editor offline for the next search.
// (The suite runs a few; under load, run it with --gtest_repeat for hundreds.)
TEST_F(MainLinkTest, EverySerialSearchFindsTheUnit) {
    Attach(Wire::Serial);
    DressUnit();
    auto* link = main->Find<kv::TPkBmpButton>("pkbMenuLink");
    ASSERT_NE(link, nullptr);
    main->Show();
    constexpr int kSearches = 20;
    for (int i = 0; i < kSearches; ++i) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        // The start-up search is the first.
        if (i > 0) {
            unit.ClearReceived();
            dialoginput::Click(link);
        }
        ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000))
            << "status " << network->Status() << " codes " << unit.ReceivedCodes().size();
        ExpectReadBackMatchesUnit();
        EXPECT_TRUE(std::find(dialogStatuses.begin(), dialogStatuses.end(), "No Device found.") ==
                    dialogStatuses.end());
        dialoginput::Click(link);
        ASSERT_TRUE(
            RunUntil([&] { return !main->IsOnline() && !main->MainLink().Link() && link->Enabled(); }, 1000));
    }
}

TEST_F(MainLinkTest, ReplyFromAnotherDeviceIdMovesTheSearchOnAndIsNeverInterpreted) {
    Attach(Wire::Serial);
    unit.AnswerAs(7);
    ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty() && !AnyModal(); }, 15000));
    EXPECT_EQ(dialogStatuses.back(), "No Device found.");
    EXPECT_FALSE(main->MainLink().IsConnected());
    // Only the probe went out: its answer was not taken for the unit's.
    EXPECT_EQ(unit.ReceivedCodes(), std::vector<uint8_t>{sim::code::Probe});
}

TEST_F(MainLinkTest, RepliesOnlineFollowTheDispatchRules) {
    Attach(Wire::Serial);
    DressUnit();
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    Step(100);
    unit.ClearReceived();
    const uint8_t id = 1;

    // Frames handed over with the request in flight they came after: none of these answers a
    // keep-alive, and with nothing in flight nothing is an answer. Nothing is sent, nothing changes.
    const BSTM keepAlive = LCmd::ToFrame(CM_MCS_CMD(id, MCS_KEEP_ALIVE));
    std::vector<BSTM> noAnswers = {
        Reply(id, MCS_LOCK_STATUS, {0, 0, 0, 0, 0, 0}),
        Reply(id, MCS_READ_PARAMS, BSTM(20, 0xFF)),
        Reply(id, MCS_PARAM_BLOCK, BSTM(51, 3)),
        Reply(id, MCS_PROBE),
        Reply(id, MCS_IDENTITY, {'T', 'i', 'r', 'n', 'e', 'l', ' ', 'V', '0', '1', '0'}),
        Reply(id, MCS_CURRENT_PRESET, {5}),
        {0x10, 0x02, 0x01, 0x00, 0x05, 0x2C}}; // cut short
    for (uint8_t code : {2, 17, 39, 63})
        noAnswers.push_back(Reply(id, code, {0, 0, 0, 0, 0, 0}));
    for (const BSTM& frame : noAnswers) {
        EXPECT_FALSE(main->MainLink().OnLinkFrame(frame, keepAlive));
        EXPECT_FALSE(main->MainLink().OnLinkFrame(frame, {}));
    }
    EXPECT_FALSE(main->MainLink().OnLinkFrame(Reply(id, MCS_ACK), {}));
    // An acknowledgement of the keep-alive in tsIdle sends nothing.
    EXPECT_TRUE(main->MainLink().OnLinkFrame(Reply(id, MCS_ACK), keepAlive));
    Step(50);
    EXPECT_TRUE(unit.ReceivedCodes().empty());
    EXPECT_TRUE(main->IsOnline());
    EXPECT_EQ(main->CurrentPreset(), 3);
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);

    // A foreign reply while online is dropped; nothing is closed as the dialog is hidden.
    EXPECT_FALSE(main->MainLink().OnLinkFrame(Reply(9, MCS_ACK), keepAlive));
    Step(20);
    EXPECT_NE(main->MainLink().Link(), nullptr);

    // Store: the name's acknowledgement stores the current preset (3, as the unit reported it), the
    // store's ends the transfer.
    ASSERT_EQ(main->CurrentPreset(), 3);
    unit.ClearReceived();
    main->MainLink().SetTransferState(tsStoreName);
    const uint8_t name[14] = {'S', 't', 'a', 'g', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    main->MainLink().OnLinkFrame(Reply(id, MCS_ACK), LCmd::ToFrame(CM_MCS_PRESETNAME(id, name)));
    EXPECT_EQ(main->MainLink().GetTransferState(), tsStore);
    ASSERT_TRUE(RunUntil([&] { return main->MainLink().GetTransferState() == tsIdle; }, 2000));
    const auto codes = unit.ReceivedCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], sim::code::Store);
    EXPECT_EQ(unit.Received()[0].payload, sim::Bytes{3});
    EXPECT_EQ(codes[1], sim::code::KeepAlive);
    EXPECT_TRUE(unit.SlotUsed(3));
}

TEST_F(MainLinkTest, StaleLinkEventsOfAFreedTransportAreIgnored) {
    Attach(Wire::Serial);
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    const uint32_t current = main->MainLink().LinkGeneration();
    ASSERT_GT(current, 0u);
    TMessage stale;
    stale.Msg = WM_LINK_EVENT;
    stale.WParam = LINK_NO_REPLY;
    const uint32_t old = current - 1;
    stale.Data.resize(sizeof old);
    std::memcpy(stale.Data.data(), &old, sizeof old);
    main->MainLink().Dispatch(stale);
    EXPECT_NE(main->MainLink().Link(), nullptr);
    EXPECT_TRUE(main->IsOnline());

    // The same event from the transport open now disconnects.
    TMessage live = stale;
    std::memcpy(live.Data.data(), &current, sizeof current);
    main->MainLink().Dispatch(live);
    ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty() && !AnyModal(); }, 2000));
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
}

TEST_F(MainLinkTest, LockedPanelWaitsForThePromptAndReadsNothing) {
    Attach(Wire::Serial);
    unit.SetPanelLock(true);
    ASSERT_TRUE(RunUntil([&] { return main->IsOnline(); }, 5000));
    Step(1200);
    EXPECT_EQ(main->MainLink().GetTransferState(), tsUnlockWait);
    EXPECT_TRUE(ReceivedOf(sim::code::ReadParams).empty());
}

TEST_F(MainLinkTest, DeviceIdRangeAndOfflineSending) {
    for (int id : {0, 255, -1})
        main->MainLink().SetDeviceId(id);
    EXPECT_EQ(main->MainLink().GetDeviceId(), 1);
    main->MainLink().SetDeviceId(254);
    EXPECT_EQ(main->MainLink().GetDeviceId(), 254);
    EXPECT_EQ(Caption("lbShowIdNumber"), "ID : 254");
    // No transport: nothing happens and nothing fails.
    main->MainLink().SendCommand(CM_MCS_CMD(254, MCS_KEEP_ALIVE), true);
    EXPECT_EQ(main->MainLink().Link(), nullptr);
}

} // namespace
