// The connection search, the ID/IP setup, the panel lock and unlock prompts, the test signal and the
// small confirmations on a recording context, without the main window: the frames each sends and what
// it asks of the window and the link, driven by clicks and keys through the window system.

#include "app/FExit.h"
#include "app/FFactory.h"
#include "app/FHidData.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FNetwork.h"
#include "app/FNetworkSetup.h"
#include "app/FTest.h"
#include "app/Registration.h"
#include "link/LCmd.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "styled/RoundControls.h"
#include "tests/app/DialogInput.h"
#include "tests/app/RecordingDialogContext.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace kv;

// Named, so that its helpers meet no other file's in a unity batch.
namespace connection_dialogs_test {
namespace {

using Calls = std::vector<std::string>;

using dialoginput::ChooseItem;
using dialoginput::Click;
using dialoginput::CloseRequest;
using dialoginput::Type;

// A sent frame as "code/id: payload bytes", and "!" when it was forced past the queue's replacing.
std::string Describe(const SentFrame& s) {
    std::string out = std::to_string(s.code()) + "/" + std::to_string(s.frame.at(3)) + ":";
    for (uint8_t b : s.payload()) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        out += hex;
    }
    return out + (s.force ? " !" : "");
}

class ConnectionDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("KORVANE_LOOPBACK_ONLY", "1");
        RegisterEditorClasses();
    }
    void SetUp() override {
        TScheduler::SetDefault(&clock);
        // The application's first form is its main one, whose closing ends the program: a stand-in, so
        // that a dialog closing here ends nothing.
        Application->CreateForm<TForm>();
        context.send.deviceId = 9;
        context.transport = true;
        MessageDlgHook = [this](const std::string& text, TMsgDlgType) {
            boxes.push_back(text);
            return static_cast<int>(mrOk);
        };
    }
    void TearDown() override {
        MessageDlgHook = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
        delete Application->MainForm();
        TScheduler::SetDefault(nullptr);
        Application->Initialize();
    }

    // A dialog on the recording context, as the window makes its own; or one made alone.
    template <class F> F* Make(bool onContext = true) {
        F* d = Application->CreateForm<F>([&](F& f) { f.SetContext(onContext ? &context : nullptr); });
        made.push_back(d);
        return d;
    }

    // Shows a dialog modally with `show` and runs `inside` from within its loop, as the user acting
    // there; true when the dialog ended by itself (else the test ends it after `inside`).
    bool WhileModal(TCustomForm& form, const std::function<void()>& show,
                    const std::function<void()>& inside) {
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            // The user acts on the window once it is the active one: the window system activates it
            // after it is shown, and its focused box takes the keys from then on.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.Widget(), kvtest::kHangMs));
            inside();
            if (form.Modal() && form.ModalResult() == mrNone) {
                stayed = true;
                form.SetModalResult(mrCancel);
            }
        });
        show();
        return !stayed;
    }
    bool WhileModal(TCustomForm& form, const std::function<void()>& inside) {
        return WhileModal(
            form, [&] { form.ShowModal(); }, inside);
    }

    // Time passes in steps of `stepMs` until `done`, at most `limitMs`.
    bool AdvanceUntil(const std::function<bool()>& done, int limitMs, int stepMs = 10) {
        for (int t = 0; t < limitMs && !done(); t += stepMs)
            clock.Advance(static_cast<uint64_t>(stepMs));
        return done();
    }

    Calls Sent() const {
        Calls out;
        for (const SentFrame& s : context.send.sent)
            out.push_back(Describe(s));
        return out;
    }
    // The calls recorded since `from`.
    Calls CallsFrom(size_t from) const {
        return Calls(context.calls.begin() + static_cast<long>(std::min(from, context.calls.size())),
                     context.calls.end());
    }

    TVirtualClock clock;
    RecordingDialogContext context;
    std::vector<TForm*> made;
    std::vector<std::string> boxes;
};

// ---- the panel lock ----

// The lock goes out once, with the device ID and the typed password; the link is closed only once the
// unit took it (an acknowledgement while the lock still waits in the queue is an earlier frame's). A
// link that broke or a unit that never answered is reported once the link is closed, so that nothing of
// the link's can come over the message.
TEST_F(ConnectionDialogsTest, LockWaitsForTheUnitThenClosesTheLinkAndReportsABrokenOne) {
    struct Case {
        const char* what;
        std::function<void(TfmLockSetup&)> unit;
        int waitMs;
        Calls calls;
    } cases[] = {
        {"acknowledged",
         [&](TfmLockSetup& lock) {
             context.queued.clear();
             lock.OnAck();
         },
         200,
         {"CloseLink"}},
        {"left the queue, nothing awaited",
         [&](TfmLockSetup&) {
             context.queued.clear();
             context.drained = true;
         },
         200,
         {"CloseLink"}},
        {"link broke",
         [&](TfmLockSetup&) { context.transport = false; },
         200,
         {"CloseLink", "ShowInformation(Lock Setting: Link Broken)"}},
        {"never answered",
         [](TfmLockSetup&) {},
         (TfmLockSetup::kMaxChecks + 2) * 100,
         {"CloseLink", "ShowInformation(Lock Setting: Link Broken)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.send.sent.clear();
        context.calls.clear();
        context.transport = true;
        auto* lock = Make<TfmLockSetup>();
        bool openWhileWaiting = false, buttonsWhileWaiting = true;
        const bool ended = WhileModal(*lock, [&] {
            // The box opens with the default selected: typing replaces it.
            Type(*lock, "9a7z");
            // A level poll's reply is awaited: the lock waits in the queue behind it.
            context.queued = {MCS_SET_LOCK};
            context.drained = false;
            Click(*lock->btnOK);
            clock.Advance(300);
            // The poll's acknowledgement, with the lock still queued; a second OK (Enter in the box) and
            // Cancel change nothing.
            lock->OnAck();
            Type(*lock, "", Qt::Key_Return);
            Click(*lock->btnExit);
            clock.Advance(300);
            openWhileWaiting = lock->Modal() && lock->ModalResult() == mrNone;
            buttonsWhileWaiting = lock->btnOK->Enabled() || lock->btnExit->Enabled();
            EXPECT_TRUE(context.calls.empty());
            c.unit(*lock);
            AdvanceUntil([&] { return lock->ModalResult() != mrNone; }, c.waitMs);
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(openWhileWaiting);
        EXPECT_FALSE(buttonsWhileWaiting);
        EXPECT_EQ(Sent(), Calls{"47/9: 39 41 37 5A !"});
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_TRUE(lock->btnOK->Enabled());
    }
}

TEST_F(ConnectionDialogsTest, LockWithoutALinkSendsNothingAndCloses) {
    context.transport = false;
    auto* lock = Make<TfmLockSetup>();
    EXPECT_TRUE(WhileModal(*lock, [&] {
        Click(*lock->btnOK);
        AdvanceUntil([&] { return lock->ModalResult() != mrNone; }, 200);
    }));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(context.calls, Calls{"CloseLink"});
    // Cancel before anything was sent only closes.
    context.calls.clear();
    EXPECT_TRUE(WhileModal(*lock, [&] { Click(*lock->btnExit); }));
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(Sent().empty());
}

// ---- the unlock prompt ----

// The typed password goes out with Enter; the unit's verdict, handed over by the window, decides:
// accepted asks for the read-back and closes, wrong says so and lets the user type again, none at all
// times out and takes the editor offline.
TEST_F(ConnectionDialogsTest, UnlockSubmitsThePasswordAndFollowsTheVerdict) {
    struct Case {
        const char* what;
        int verdict; // -1: none comes
        Calls sent;
        Calls calls;
        std::vector<std::string> boxes;
        bool ends;
    } cases[] = {
        {"accepted", 1, {"45/9: 00 41 42 31 32 !", "34/9:"}, {}, {}, true},
        {"wrong", 0, {"45/9: 00 41 42 31 32 !"}, {}, {"Password Error!!"}, false},
        {"none", -1, {"45/9: 00 41 42 31 32 !"}, {"CloseLink"}, {"Check Time Out!"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.send.sent.clear();
        context.calls.clear();
        context.transport = true;
        boxes.clear();
        auto* unlock = Make<TfmLockPassWord>();
        std::string boxAfter;
        Calls seen;
        const bool ended = WhileModal(*unlock, [&] {
            Type(*unlock, "ab12");
            Type(*unlock, "", Qt::Key_Return);
            if (c.verdict >= 0)
                unlock->SetReplyState(static_cast<uint8_t>(c.verdict));
            AdvanceUntil([&] { return unlock->ModalResult() != mrNone || !boxes.empty(); },
                         (TfmLockPassWord::kMaxChecks + 3) * 100);
            // Past the verdict, time changes nothing more.
            clock.Advance(1000);
            boxAfter = unlock->edName->Text();
            // What the verdict did, before a prompt still open is closed here.
            seen = context.calls;
        });
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(seen, c.calls);
        EXPECT_EQ(boxes, c.boxes);
        if (!c.ends) {
            EXPECT_EQ(boxAfter, "****"); // ready for the next try
        }
    }
}

// Neither prompt gives up before its request could have gone again once, a reply timeout after it went,
// and been answered: at the reply timeout that request goes with, they wait for that and half a second
// more, and never less than their own 3.1 s. The time from OK to the message when no answer comes:
TEST_F(ConnectionDialogsTest, PromptsWaitForOneReaskOfTheirRequestAtTheTimeoutItGoesWith) {
    struct Case {
        uint32_t requestTimeoutMs;
        int messageAtMs;
    } cases[] = {{1000, 3100}, {2500, 3100}, {2600, 3200}, {5000, 5600}, {10000, 10600}};
    for (const Case& c : cases)
        for (bool unlocking : {true, false}) {
            SCOPED_TRACE(std::to_string(c.requestTimeoutMs) + (unlocking ? " ms, unlock" : " ms, lock"));
            context.requestTimeoutMs = c.requestTimeoutMs;
            context.transport = true;
            context.drained = false;
            context.queued.clear();
            context.calls.clear();
            boxes.clear();
            int said = -1;
            TForm* prompt = unlocking ? static_cast<TForm*>(Make<TfmLockPassWord>()) : Make<TfmLockSetup>();
            WhileModal(*prompt, [&] {
                Type(*prompt, "8052", Qt::Key_Return);
                for (int ms = 100; ms <= 12000 && said < 0; ms += 100) {
                    clock.Advance(100);
                    if (!boxes.empty() || !context.calls.empty())
                        said = ms;
                }
            });
            EXPECT_EQ(said, c.messageAtMs);
            if (unlocking) {
                EXPECT_EQ(boxes, std::vector<std::string>{"Check Time Out!"});
            } else {
                EXPECT_EQ(context.calls, (Calls{"CloseLink", "ShowInformation(Lock Setting: Link Broken)"}));
            }
        }
}

// Cancel, or the window manager's close request: the unit stays locked, so the link is closed.
TEST_F(ConnectionDialogsTest, UnlockCancelOrACloseRequestClosesTheLink) {
    auto* unlock = Make<TfmLockPassWord>();
    for (bool request : {false, true}) {
        SCOPED_TRACE(request ? "close request" : "Cancel");
        context.calls.clear();
        EXPECT_TRUE(WhileModal(*unlock, [&] {
            if (request)
                CloseRequest(*unlock);
            else
                Click(*unlock->bnCancel);
        }));
        EXPECT_EQ(context.calls, Calls{"CloseLink"});
    }
    EXPECT_TRUE(Sent().empty());
}

// A prompt left open from a link that broke, over a link whose unit asked for no password: OK sends
// nothing and its wait ends as an unanswered one ("Check Time Out!", the prompt closed), and Cancel or a
// close request close the prompt; none closes that link. Once the link's unit says it is not locked, or
// the search ends with no link, the prompt goes, also while it waits for a verdict, and nothing of it
// follows: no time-out, no link closed. Once a locked unit's link asks for it, a prompt still up is shown
// afresh: a wait begun before ends, and the box, focused and selected, takes the typed password.
TEST_F(ConnectionDialogsTest, UnlockAnswersOnlyALinkWhoseUnitAskedForAPassword) {
    auto* unlock = Make<TfmLockPassWord>();
    context.passwordAsked = false;
    context.transport = true;
    for (const char* way : {"OK", "Cancel", "close request"}) {
        SCOPED_TRACE(way);
        context.calls.clear();
        boxes.clear();
        const bool ended = WhileModal(*unlock, [&] {
            if (way == std::string("OK"))
                Type(*unlock, "ab12", Qt::Key_Return);
            else if (way == std::string("Cancel"))
                Click(*unlock->bnCancel);
            else
                CloseRequest(*unlock);
            clock.Advance(5000);
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(context.calls.empty());
        EXPECT_EQ(boxes, way == std::string("OK") ? std::vector<std::string>{"Check Time Out!"}
                                                  : std::vector<std::string>{});
    }
    EXPECT_TRUE(Sent().empty());
    boxes.clear();

    // The search ends: with a link up (a unit found) the prompt stays, with none it goes.
    EXPECT_TRUE(WhileModal(*unlock, [&] {
        unlock->SearchEndedWithoutUnit();
        EXPECT_TRUE(unlock->Visible());
        context.transport = false;
        unlock->SearchEndedWithoutUnit();
        EXPECT_FALSE(unlock->Visible());
        clock.Advance(5000);
    }));
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(boxes.empty());
    context.transport = true;

    // OK clicked as the next link comes up, then its unit asks for the password.
    EXPECT_TRUE(WhileModal(*unlock, [&] {
        Click(*unlock->btnOK);
        clock.Advance(500);
        context.passwordAsked = true;
        unlock->ServeLink();
        clock.Advance(3000);
        EXPECT_TRUE(boxes.empty());
        Type(*unlock, "8052", Qt::Key_Return);
        unlock->SetReplyState(1);
        clock.Advance(300);
    }));
    EXPECT_EQ(Sent(), (Calls{"45/9: 00 38 30 35 32 !", "34/9:"}));
    EXPECT_TRUE(boxes.empty());
    context.send.sent.clear();

    context.passwordAsked = true;
    EXPECT_TRUE(WhileModal(*unlock, [&] {
        Type(*unlock, "ab12", Qt::Key_Return);
        clock.Advance(300);
        // The link broke, and the next one's unit is not locked.
        context.passwordAsked = false;
        unlock->Dismiss();
        EXPECT_FALSE(unlock->Visible());
        clock.Advance(5000);
    }));
    EXPECT_EQ(Sent(), Calls{"45/9: 00 41 42 31 32 !"});
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(boxes.empty());
}

// ---- the connection search ----

class NetworkSearchTest : public ConnectionDialogsTest {
protected:
    void SetUp() override {
        ConnectionDialogsTest::SetUp();
        network = Make<TfmNetwork>();
        network->ListPorts = [this] { return ports; };
        // A search starts without a transport; an attempt opens one.
        context.transport = false;
    }
    // Shows the search as the window does and runs `inside` in it.
    bool InSearch(const std::function<void()>& inside) {
        return WhileModal(
            *network, [&] { network->ShowDialog(); }, inside);
    }
    bool Idle() const { return network->btnOK->Enabled(); }
    bool Called(const std::string& call) const {
        return std::find(context.calls.begin(), context.calls.end(), call) != context.calls.end();
    }

    TfmNetwork* network = nullptr;
    std::vector<std::string> ports;
};

// USB when a device is held, else the network address when there is one, then every serial port by its
// path; each candidate's attempt is given up (the link closed) before the next, and after the last.
TEST_F(NetworkSearchTest, CandidatesAreAskedInOrderEachPortByItsPath) {
    struct Case {
        const char* what;
        bool usb;
        uint32_t ip;
        std::vector<std::string> ports;
        Calls calls;
    } cases[] = {
        {"USB, then the ports",
         true,
         0,
         {"/dev/ttyS0", "/dev/ttyUSB1"},
         {"ProbeNetworkAddress", "Connect(Usb)", "CloseLink", "SetComPortName(/dev/ttyS0)", "Connect(Com)",
          "CloseLink", "SetComPortName(/dev/ttyUSB1)", "Connect(Com)", "CloseLink"}},
        {"the network, then a port",
         false,
         0x7F000004,
         {"/dev/ttyS0"},
         {"ProbeNetworkAddress", "Connect(Net)", "CloseLink", "SetComPortName(/dev/ttyS0)", "Connect(Com)",
          "CloseLink"}},
        {"USB before the network",
         true,
         0x7F000004,
         {},
         {"ProbeNetworkAddress", "Connect(Usb)", "CloseLink"}},
        {"nothing to try", false, 0, {}, {"ProbeNetworkAddress", "CloseLink"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.calls.clear();
        context.usbDevice = c.usb;
        context.deviceIp = c.ip;
        ports = c.ports;
        std::string status, list;
        Calls calls;
        InSearch([&] {
            Click(*network->btnOK);
            EXPECT_FALSE(Idle());
            ASSERT_TRUE(AdvanceUntil([&] { return Idle(); }, 60000, 100));
            // Nothing runs on after the last candidate.
            clock.Advance(30000);
            status = network->Status();
            for (int i = 0; i < network->cbCOM->Items()->Count(); ++i)
                list += (*network->cbCOM->Items())[i] + ";";
            calls = context.calls;
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(status, "No Device found.");
        std::string shortNames;
        for (const std::string& p : c.ports)
            shortNames += p.substr(p.rfind('/') + 1) + ";";
        EXPECT_EQ(list, shortNames);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(NetworkSearchTest, AFoundUnitEndsTheSearchAndKeepsTheLink) {
    context.usbDevice = true;
    EXPECT_TRUE(InSearch([&] {
        Click(*network->btnOK);
        ASSERT_TRUE(AdvanceUntil([&] { return Called("Connect(Usb)"); }, 1000));
        // The window's report: the probe was answered.
        context.online = true;
        network->OnScanResult(1);
        AdvanceUntil([&] { return network->ModalResult() != mrNone; }, 1000);
    }));
    clock.Advance(30000);
    EXPECT_EQ(context.calls, (Calls{"ProbeNetworkAddress", "Connect(Usb)"}));
}

// Once a candidate answered the probe, its watchdog lets the identity go again once, a reply timeout after
// it went, and be answered: a watchdog that would expire before that is given that long from the answer
// on; one that lasts longer keeps its own time.
TEST_F(NetworkSearchTest, AnAnsweredProbeGivesTheIdentityOneReaskBeforeTheCandidateIsLeft) {
    struct Case {
        const char* what;
        bool usb;
        int answeredAtMs;    // after the search began
        uint32_t identityMs; // the identity's reply timeout
        int movesOnAtMs;     // when the search leaves the candidate
    } cases[] = {
        {"network, answered at once", false, 100, 1500, 2100},
        {"network, answered late", false, 1900, 1500, 3900},
        {"USB, answered at once", true, 100, 5000, 6000},
        {"USB, answered late", true, 800, 5000, 6300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.calls.clear();
        context.usbDevice = c.usb;
        context.deviceIp = 0x7F000004;
        ports = {};
        int movedOn = -1;
        InSearch([&] {
            Click(*network->btnOK);
            for (int ms = 10; ms <= 8000 && movedOn < 0; ms += 10) {
                clock.Advance(10);
                if (ms == c.answeredAtMs) {
                    // The window's link: the probe was answered, the identity asked with its timeout.
                    context.transport = true;
                    network->OnProbeAnswered(c.identityMs);
                }
                // The step after the watchdog frees the attempt.
                if (Called("CloseLink"))
                    movedOn = ms - 100;
            }
        });
        EXPECT_EQ(movedOn, c.movesOnAtMs);
    }
}

// A broken link gives the buttons back while the candidate's watchdog still runs; the demo button then
// stops the search, gives the link button and the Connect item back and closes. The ID/IP button opens
// the setup as its menu item does.
TEST_F(NetworkSearchTest, DemoAfterABrokenLinkStopsTheSearchAndReenablesTheLinkControls) {
    ports = {"/dev/ttyS0", "/dev/ttyS1"};
    std::string status;
    size_t before = 0;
    EXPECT_TRUE(InSearch([&] {
        Click(*network->btnOK);
        ASSERT_TRUE(AdvanceUntil([&] { return Called("Connect(Com)"); }, 1000));
        network->OnLinkBroken(); // the port could not be opened
        ASSERT_TRUE(AdvanceUntil([&] { return Idle(); }, 1000));
        status = network->Status();
        before = context.calls.size();
        Click(*network->btnId);
        Click(*network->btnExit);
    }));
    clock.Advance(30000);
    EXPECT_EQ(status, "Link Broken");
    EXPECT_EQ(CallsFrom(before), (Calls{"OpenNetworkSetup", "EnableLinkControls"}));
    EXPECT_TRUE(Called("CloseProgressWindow"));
    EXPECT_FALSE(Called("SetComPortName(/dev/ttyS1)"));
}

// The window manager's close request leaves as Demo does, wherever the search stands: the search ends
// once and moves on no more, an attempt the unit has not yet identified is given up, and the link
// button and the Connect item come back; Demo, where it can be pressed, does the same. Once the unit
// was found, the window is only closed: the link is the user's and gives the controls back itself.
TEST_F(NetworkSearchTest, ACloseRequestLeavesTheSearchAsDemoDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> ports;
        std::function<void()> reach; // the point of the search where the window is closed
        bool demo;                   // Demo can be pressed there
        Calls calls;
    } cases[] = {
        {"no device found",
         {},
         [&] { ASSERT_TRUE(AdvanceUntil([&] { return Idle(); }, 1000)); },
         true,
         {"EnableLinkControls"}},
        {"link broken, its watchdog running",
         {"/dev/ttyS0", "/dev/ttyS1"},
         [&] {
             ASSERT_TRUE(AdvanceUntil([&] { return Called("Connect(Com)"); }, 1000));
             network->OnLinkBroken(); // the port could not be opened
             ASSERT_TRUE(AdvanceUntil([&] { return Idle(); }, 1000));
         },
         true,
         {"EnableLinkControls"}},
        // The dialog sees a transport open and no result yet, whether the probe's reply or the
        // identity's is awaited.
        {"a reply of the unit awaited",
         {"/dev/ttyS0", "/dev/ttyS1"},
         [&] {
             ASSERT_TRUE(AdvanceUntil([&] { return Called("Connect(Com)"); }, 1000));
             context.transport = true;
         },
         false,
         {"CloseLink", "EnableLinkControls"}},
        {"unit found",
         {"/dev/ttyS0"},
         [&] {
             ASSERT_TRUE(AdvanceUntil([&] { return Called("Connect(Com)"); }, 1000));
             // Identified: the window goes online right after it reported the unit found, and the
             // dialog would close 100 ms later.
             context.transport = true;
             network->OnScanResult(1);
         },
         false,
         {}},
    };
    for (const Case& c : cases)
        for (bool demo : {false, true}) {
            if (demo && !c.demo)
                continue;
            SCOPED_TRACE(std::string(c.what) + (demo ? ", Demo" : ", close request"));
            context.calls.clear();
            context.transport = context.online = false;
            ports = c.ports;
            size_t before = 0;
            // Started as the link button starts it.
            EXPECT_TRUE(WhileModal(
                *network,
                [&] {
                    network->btnOKClick(nullptr);
                    network->ShowDialog();
                },
                [&] {
                    c.reach();
                    before = context.calls.size();
                    if (demo)
                        Click(*network->btnExit);
                    else
                        CloseRequest(*network);
                }));
            EXPECT_FALSE(network->Visible());
            EXPECT_EQ(CallsFrom(before), c.calls);
            // Nothing of the search runs on behind the closed window.
            clock.Advance(30000);
            EXPECT_EQ(CallsFrom(before), c.calls);
        }
}

// ---- the ID/IP setup ----

// Offline under the manual setting: the ID and the address as typed; an ID above the range is brought
// down to the highest as the box is left, an empty one is refused with the message and put back; the
// address applies either way.
TEST_F(ConnectionDialogsTest, NetworkSetupAppliesTheIdAndRetargetsTheSocketRefusingABadId) {
    struct Case {
        const char* id;
        Calls calls;
        const char* idAfter;
    } cases[] = {
        {"12",
         {"SetDeviceId(12)", "RetargetSocket(127.0.0.42)", "SetDeviceIp(2130706474)",
          "ShowDeviceAddress(127.0.0.42)", "SetAutoIp(0)"},
         "12"},
        // Leaving the box for Set shows the highest ID, which is then taken.
        {"251",
         {"SetDeviceId(250)", "RetargetSocket(127.0.0.42)", "SetDeviceIp(2130706474)",
          "ShowDeviceAddress(127.0.0.42)", "SetAutoIp(0)"},
         "250"},
        {"",
         {"ShowInformation(ID Setting Error)", "RetargetSocket(127.0.0.42)", "SetDeviceIp(2130706474)",
          "ShowDeviceAddress(127.0.0.42)", "SetAutoIp(0)"},
         "7"},
    };
    auto* setup = Make<TfmNetworkSetup>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        context.calls.clear();
        context.send.deviceId = 7;
        context.deviceIp = 0xC0A80164;
        std::string shown, idAfter;
        EXPECT_TRUE(WhileModal(
            *setup, [&] { setup->Execute(false); },
            [&] {
                for (TEdit* box : setup->edIp)
                    shown += box->Text() + ".";
                const char* octets[] = {"127", "0", "0", "42"};
                for (int i = 0; i < 4; ++i) {
                    Click(*setup->edIp[i]); // selects what the box holds
                    Type(*setup, QString::fromStdString(octets[i]));
                }
                Click(*setup->edId);
                Type(*setup, "", Qt::Key_Delete);
                Type(*setup, QString::fromStdString(c.id));
                Click(*setup->bnSet);
                idAfter = setup->edId->Text();
            }));
        EXPECT_EQ(shown, "192.168.1.100.");
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_EQ(idAfter, c.idAfter);
    }
}

// Under the automatic setting the address is left to the search; the ID alone is set.
TEST_F(ConnectionDialogsTest, NetworkSetupUnderTheAutomaticSettingSetsTheIdOnly) {
    auto* setup = Make<TfmNetworkSetup>();
    setup->rbAutoSetting->SetChecked(true);
    EXPECT_TRUE(WhileModal(
        *setup, [&] { setup->Execute(false); }, [&] { Click(*setup->bnSet); }));
    EXPECT_EQ(context.calls, (Calls{"SetDeviceId(" + setup->edId->Text() + ")", "SetAutoIp(1)"}));
}

// ---- the test signal ----

// Each choice goes to the unit at once, one frame per choice; the window's refresh shows the unit
// image's words without sending them.
TEST_F(ConnectionDialogsTest, TestSignalSendsEachChoiceAndNothingWhileTheViewUpdates) {
    auto* test = Make<TfmTest>();
    EXPECT_TRUE(WhileModal(*test, [&] {
        Click(*test->rbPinkNoise);
        ChooseItem(test->cbSineFreq, 17); // 1KHz
        EXPECT_TRUE(test->rbSineWave->Checked());

        context.updating = true;
        test->ShowWorkMode(2, 4);
        context.updating = false;
        EXPECT_TRUE(test->rbWhiteNoise->Checked());
        EXPECT_EQ(test->cbSineFreq->ItemIndex(), 4);

        Click(*test->rbAnalogIn);
        Click(*test->bnExit);
    }));
    EXPECT_EQ(Sent(), (Calls{"57/9: 01 00 !", "57/9: 03 11 !", "57/9: 00 04 !"}));
    EXPECT_FALSE(test->Visible());
}

// ---- the small ones ----

TEST_F(ConnectionDialogsTest, FactoryExitAndFrameLogAskTheirOneThing) {
    auto* factory = Make<TfmFactory>();
    auto* exit = Make<TfmExit>();
    auto* log = Make<TfmHidData>();
    struct Case {
        const char* what;
        TCustomForm* form;
        bool modal;
        std::function<void()> act;
        Calls calls;
    } cases[] = {
        {"factory OK", factory, true, [&] { Click(*factory->btnOK); }, {"SendFactoryReset"}},
        {"factory Cancel", factory, true, [&] { Click(*factory->bnCancel); }, {}},
        {"exit OK", exit, false, [&] { Click(*exit->btnOK); }, {"AnswerExit(1)"}},
        {"exit Cancel", exit, false, [&] { Click(*exit->btnCancel); }, {"AnswerExit(0)"}},
        {"frame log closed",
         log,
         false,
         [&] { CloseRequest(*log); },
         {"SetFrameLogShown(1)", "SetFrameLogShown(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.calls.clear();
        if (c.modal) {
            EXPECT_TRUE(WhileModal(*c.form, c.act));
        } else {
            c.form->Show();
            c.act();
        }
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_FALSE(c.form->Visible());
    }
    EXPECT_TRUE(Sent().empty());
}

// A dialog that no window serves sends and asks nothing, and still closes as its buttons say.
TEST_F(ConnectionDialogsTest, MadeAloneTheyReachNothingAndStillClose) {
    auto* lock = Make<TfmLockSetup>(false);
    auto* unlock = Make<TfmLockPassWord>(false);
    auto* network = Make<TfmNetwork>(false);
    auto* setup = Make<TfmNetworkSetup>(false);
    auto* test = Make<TfmTest>(false);
    auto* factory = Make<TfmFactory>(false);
    network->ListPorts = [] { return std::vector<std::string>{"/dev/ttyS0"}; };
    EXPECT_TRUE(WhileModal(*lock, [&] {
        Click(*lock->btnOK);
        AdvanceUntil([&] { return lock->ModalResult() != mrNone; }, 200);
    }));
    EXPECT_TRUE(WhileModal(*unlock, [&] {
        Type(*unlock, "", Qt::Key_Return);
        AdvanceUntil([&] { return unlock->ModalResult() != mrNone; },
                     (TfmLockPassWord::kMaxChecks + 3) * 100);
    }));
    EXPECT_EQ(boxes, std::vector<std::string>{"Check Time Out!"});
    EXPECT_TRUE(WhileModal(
        *network, [&] { network->ShowDialog(); },
        [&] {
            Click(*network->btnOK);
            AdvanceUntil([&] { return network->btnExit->Enabled(); }, 20000, 100);
            Click(*network->btnId);
            Click(*network->btnExit);
        }));
    EXPECT_TRUE(WhileModal(
        *setup, [&] { setup->Execute(false); }, [&] { Click(*setup->bnSet); }));
    EXPECT_TRUE(WhileModal(*test, [&] {
        Click(*test->rbPinkNoise);
        Click(*test->bnExit);
    }));
    EXPECT_TRUE(WhileModal(*factory, [&] { Click(*factory->btnOK); }));
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace connection_dialogs_test
