// The dialogs with the main window that serves them and the simulated unit behind it, driven as a user
// drives them: the EQ reset buttons of the channel pages and their question, answered OK, Cancel or
// with the window manager's close button; and the README's road to a unit on another address, the
// connection dialog's Set button, the network setup filled in and the search started again.

#include "app/FNetworkSetup.h"
#include "app/FPeqRst.h"
#include "link/Product.h"
#include "link/UnitImage.h"
#include "platform/gui/StdEdits.h"
#include "tests/app/DialogInput.h"
#include "tests/app/LinkTestFixture.h"
#include "tests/sim/SimImage.h"
#include "tests/support/Loopback.h"
#include "tests/support/Waits.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace main_dialogs_test {
namespace {

using namespace linktest;
using dialoginput::Click;
using dialoginput::CloseRequest;
using dialoginput::Type;

class MainDialogsTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        reset = CreateDialogFor(*main, &TMainDialogs::peqRst);
        setup = CreateDialogFor(*main, &TMainDialogs::networkSetup);
        // The user at a dialog the fixture's driver leaves alone: the next action once its window is up.
        userTimer.setInterval(1);
        QObject::connect(&userTimer, &QTimer::timeout, [this] {
            if (!atDialog || !atDialog->Modal())
                return;
            auto act = std::move(atDialogAct);
            atDialog = nullptr;
            act();
        });
        userTimer.start();
        // Shown, so that clicks reach the window and its menu bar.
        main->Show();
    }
    void TearDown() override {
        userTimer.stop();
        main->Hide();
        delete setup;
        delete reset;
        LinkFixture::TearDown();
    }

    // What the user does once `dialog` is shown modally.
    void AtDialog(kv::TCustomForm& dialog, std::function<void()> act) {
        atDialog = &dialog;
        atDialogAct = std::move(act);
    }

    kv::TfmPeqRst* reset = nullptr;
    kv::TfmNetworkSetup* setup = nullptr;
    QTimer userTimer;
    kv::TCustomForm* atDialog = nullptr;
    std::function<void()> atDialogAct;
};

// A byte range of the unit's settings: one channel's PEQ bands or an input's graphic EQ.
struct Region {
    std::size_t at, size;
};
Region OutPeq(int channel) {
    return {sim::off::ChannelRecord(channel) + sim::off::OutPeq,
            sim::off::PeqBandSize * sim::off::OutPeqBands};
}
Region InGeq(int channel) {
    return {sim::off::ChannelRecord(channel) + sim::off::InGeq, 2 * sim::off::GeqBands};
}

// An EQ reset button opens the question for its EQ; OK puts that EQ, and no other, back to its
// defaults on the page, in the model and on the unit; Cancel and the close button change nothing.
TEST_F(MainDialogsTest, EqResetPutsItsEqBackOnTheUnitOnlyWhenConfirmed) {
    // Both outputs' PEQ gains and both inputs' graphic EQ off their defaults.
    sim::Dump dressed = unit.Current();
    for (int ch : {2, 3})
        for (int b = 0; b < sim::off::OutPeqBands; ++b)
            sim::PutWord(dressed, OutPeq(ch).at + sim::off::PeqBandSize * static_cast<std::size_t>(b),
                         static_cast<unsigned>(60 + 10 * b + ch));
    for (int ch : {0, 1})
        for (int b = 0; b < sim::off::GeqBands; ++b)
            sim::PutWord(dressed, InGeq(ch).at + 2 * static_cast<std::size_t>(b),
                         static_cast<unsigned>(90 + b + 20 * ch));
    unit.SetCurrent(dressed);
    const sim::Dump defaults = sim::DefaultDump();
    Attach(Wire::Serial);
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));

    enum Answer { Ok, Cancel, CloseBox };
    const struct Case {
        const char* page;
        const char* input; // the input chosen on the graphic EQ's page
        const char* button;
        Answer answer;
        std::vector<Region> resets;
    } cases[] = {
        {"pkbMenuOut2", nullptr, "ldbEqResetOut2", Cancel, {}},
        {"pkbMenuOut2", nullptr, "ldbEqResetOut2", CloseBox, {}},
        {"pkbMenuOut2", nullptr, "ldbEqResetOut2", Ok, {OutPeq(3)}},
        {"pkbMenuGeq", "pkbGeqSelInB", "ldbEqResetGeqInB", Cancel, {}},
        {"pkbMenuGeq", "pkbGeqSelInB", "ldbEqResetGeqInB", Ok, {InGeq(1)}},
    };
    sim::Dump expected = dressed;
    for (const Case& c : cases) {
        const char* answers[] = {"OK", "Cancel", "close box"};
        SCOPED_TRACE(std::string(c.button) + " " + answers[c.answer]);
        Click(main->Find<kv::TControl>(c.page));
        if (c.input)
            Click(main->Find<kv::TControl>(c.input));
        bool asked = false;
        AtDialog(*reset, [&] {
            asked = true;
            EXPECT_EQ(reset->lbReset->Caption(), "Are you sure to RESET EQ ?");
            if (c.answer == CloseBox)
                CloseRequest(*reset);
            else
                Click(c.answer == Ok ? reset->btnOK : reset->btnCancel);
        });
        Click(main->Find<kv::TControl>(c.button));
        EXPECT_TRUE(asked);
        EXPECT_FALSE(reset->Visible());
        for (const Region& r : c.resets)
            std::copy_n(defaults.begin() + static_cast<long>(r.at), r.size,
                        expected.begin() + static_cast<long>(r.at));
        // Everything sent has been answered.
        ASSERT_TRUE(RunUntil([&] { return main->MainLink().IsLinkDrained(); }, 5000));
        EXPECT_EQ(unit.Current(), expected);
        const auto& image = main->UnitControl()->Image();
        EXPECT_TRUE(std::equal(image.begin() + img::kPresetName, image.end(),
                               unit.Current().begin() + img::kPresetName));
    }
    EXPECT_TRUE(messages.empty());
}

// The README's road to a unit on another address: the search at start finds nothing; the connection
// dialog's Set button opens the network setup, where the user types the unit's address and presses Set;
// the dialog's Scaning button then finds the unit over TCP and the read-back follows.
TEST_F(MainDialogsTest, SetOnTheConnectionDialogLeadsToAUnitOnAnotherAddress) {
    Attach(Wire::Net, "127.0.0.7");
    const std::string address = main->MainLink().ClientSocket().Address;
    // The editor starts with its default address, where no unit answers (nothing leaves the machine).
    main->MainLink().ClientSocket().Address = DEFAULT_DEVICE_IP;
    main->MainLink().SetDeviceIp(Ipv4Word(DEFAULT_DEVICE_IP));
    unsigned octets[4] = {};
    ASSERT_EQ(std::sscanf(address.c_str(), "%u.%u.%u.%u", &octets[0], &octets[1], &octets[2], &octets[3]), 4);

    std::string statusBefore;
    bool shown = false;
    // Watched after every step of the search: the user acts once it has ended, before the driver would
    // close the dialog.
    onStep = [&] {
        if (!statusBefore.empty() || !network->Modal() || !SearchIdle() || network->Status().empty())
            return;
        statusBefore = network->Status();
        AtDialog(*setup, [&] {
            shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(setup->Widget(), kvtest::kHangMs));
            for (int i = 0; i < 4; ++i) {
                Click(*setup->edIp[i]); // selects what the box holds
                Type(*setup, QString::number(octets[i]));
            }
            Click(*setup->bnSet);
        });
        Click(*network->btnId);
        EXPECT_FALSE(setup->Visible());
        Click(*network->btnOK);
    };
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 60000))
        << "status " << statusBefore << " setup shown " << shown;
    onStep = nullptr;
    EXPECT_EQ(statusBefore, "No Device found.");
    EXPECT_TRUE(shown);
    EXPECT_EQ(networkShows, 1);
    auto* shownAddress = main->Find<kv::TControl>("lbShowIp");
    ASSERT_NE(shownAddress, nullptr);
    EXPECT_EQ(shownAddress->Caption(), "IP : " + address);
    EXPECT_EQ(main->MainLink().DeviceIp(), Ipv4Word(address));
    EXPECT_FALSE(ReceivedOf(sim::code::Identity).empty());
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace main_dialogs_test
