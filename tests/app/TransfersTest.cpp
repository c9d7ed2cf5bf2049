// The File menu's preset file sent to a connected unit, and the whole-unit upload into a unit file and
// download into another unit, against the simulated unit; an upload or download that the unit stops
// answering ends with a message, a usable window and nothing written; a block whose number or code comes
// garbled is asked again, in those transfers and in a read-back; the gate page keeps its input
// through the refreshes that follow a read-back, a preset file and a recall.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "tests/app/TransfersFixture.h"

#include "app/FExit.h"
#include "app/TimerComponent.h"
#include "app/pages/DynamicsPage.h"
#include "app/pages/LinkingPage.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Menus.h"
#include "plot/gXYPlot.h"
#include "styled/StTrackBar.h"

#include <QCloseEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

using namespace linktest;

class TransfersTest : public TransfersFixture {};

class TransfersWireTest : public TransfersTest, public ::testing::WithParamInterface<int> {};

TEST_P(TransfersWireTest, UploadToAUnitFileAndDownloadIntoAFreshUnitCopiesEveryPreset) {
    const auto wire = static_cast<Wire>(GetParam());
    DressUnitWithPresets();
    ConnectAndReadBack(wire, "127.0.0.23");

    // The first place cannot be written: the user is told and asked again, and nothing is lost.
    fileAnswers = {File("missing/venue")};
    chosenFile = File("venue");
    main->MainLink().UploadClick(nullptr);
    EXPECT_FALSE(process->Visible());
    // The file is written 300 ms after the last block, from the upload timer.
    EXPECT_TRUE(fileDialogs.empty());
    Step(300);
    Step(10);
    ASSERT_EQ(fileDialogs, (std::vector<std::string>{"sdSaveUnit", "sdSaveUnit"}));
    EXPECT_EQ(messages, std::vector<std::string>{"Save File Error !!"});
    // The level poll starts again once the file is written; its requests are not the upload's.
    std::vector<uint8_t> codes = unit.ReceivedCodes();
    std::erase(codes, sim::code::Levels);
    EXPECT_EQ(codes, UploadSequence());
    EXPECT_EQ(ReceivedOf(sim::code::ReadPreset)[1].payload, sim::Bytes{5});
    const std::string bytes = kvtest::ReadAll(File("venue.unt"));
    ASSERT_EQ(bytes.size(), kUnitFileSize);
    EXPECT_EQ(bytes.substr(34 + 724, 2), "\x02\xFF");
    EXPECT_EQ(bytes.substr(34, 722), std::string(722, '\x64'));
    EXPECT_EQ(main->MainLink().UploadPreset(), 0);
    const kv::TTimer* levels = main->Find<kv::TTimer>("tmInLevelDet");
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(levels->Enabled());

    // Into a fresh unit on another wire.
    Disconnect();
    Rewire(fresh, wire);
    main->MainLink().pkbMenuLinkClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(fresh); }, 30000));
    Step(100);
    fresh.ClearReceived();

    chosenFile = File("venue.unt");
    main->MainLink().DownloadClick(nullptr);
    EXPECT_FALSE(main->Enabled());
    ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link(); }, 20000));
    // The bar counted the two used records.
    EXPECT_EQ(process->ProgressBar->Max(), 2);
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(process->Status(), "");

    std::vector<uint8_t> expected = {sim::code::FactoryDefault, sim::code::WriteEeprom};
    expected.insert(expected.end(), 30, sim::code::Download);
    expected.push_back(sim::code::McuReset);
    EXPECT_EQ(fresh.ReceivedCodes(), expected);
    const auto blocks = [&] {
        std::vector<sim::Command> out;
        for (const auto& c : fresh.Received())
            if (c.code == sim::code::Download)
                out.push_back(c);
        return out;
    }();
    ASSERT_EQ(blocks.size(), 30u);
    EXPECT_EQ(blocks[0].payload[0], 0); // block
    EXPECT_EQ(blocks[0].payload[1], 1); // preset 2, counted from 0
    EXPECT_EQ(blocks[29].payload[0], 14);
    EXPECT_EQ(blocks[29].payload[1], 4); // preset 5

    // Both units now hold the same presets, information and current settings, byte for byte.
    for (int p = 1; p <= 20; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(fresh.SlotUsed(p), unit.SlotUsed(p));
        if (unit.SlotUsed(p)) {
            EXPECT_EQ(fresh.Stored(p), unit.Stored(p));
        }
    }
    // The download writes the information from byte 1 on; byte 0 is each unit's own.
    const sim::Bytes freshInfo = fresh.UnitInfo(), info = unit.UnitInfo();
    EXPECT_TRUE(std::equal(freshInfo.begin() + 1, freshInfo.end(), info.begin() + 1, info.end()));
    EXPECT_EQ(fresh.Current(), unit.Current());
    // What the file holds of each preset is byte for byte what the upload read.
    EXPECT_EQ(bytes, UnitFileOf(unit));
}

INSTANTIATE_TEST_SUITE_P(Wires, TransfersWireTest, ::testing::Values(0, 1), [](const auto& param) {
    return std::string(param.param == 0 ? "PseudoTerminal" : "TcpLoopback");
});

TEST_F(TransfersTest, ReadBackShowsTheUnitsSettingsOnThePages) {
    // Gains that differ per channel and from what the faders show before.
    sim::Dump settings = StoredPreset(40, "Foyer");
    settings[0] = settings[1] = 0;
    unit.SetCurrent(settings);
    const char* const suffixes[] = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};
    auto faderShowsUnit = [&](int ch) {
        auto* fader = main->Find<kv::TStTrackBar>(std::string("isGain") + suffixes[ch]);
        const size_t word = sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InGain : sim::off::OutGain);
        return fader && fader->Position() == fader->Min() + sim::GetWord(settings, word);
    };
    for (int ch = 0; ch < 6; ++ch)
        ASSERT_FALSE(faderShowsUnit(ch)) << suffixes[ch];

    ConnectAndReadBack();
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_TRUE(faderShowsUnit(ch)) << suffixes[ch];
    EXPECT_EQ(Caption("lbPstName"), "Foyer         ");
}

// The refresh after a read-back changes each curve graph many times over; each draws its curves once,
// and shows what a full redraw from the final state shows.
TEST_F(TransfersTest, ReadBackDrawsEachCurveGraphOnceWithTheFinalPicture) {
    sim::Dump settings = sim::DefaultDump();
    for (int ch = 0; ch < 6; ++ch) {
        const size_t record = sim::off::ChannelRecord(ch);
        const size_t peq = record + (ch < 2 ? sim::off::InPeq : sim::off::OutPeq);
        for (size_t band = 0; band < 3; ++band) {
            const size_t at = peq + band * sim::off::PeqBandSize;
            const int step = (ch % 2 ? -1 : 1) * static_cast<int>(8 + 4 * band);
            sim::PutWord(settings, at, static_cast<unsigned>(sim::GetWord(settings, at) + step));
            sim::PutWord(settings, at + 2,
                         sim::GetWord(settings, at + 2) + 20u * static_cast<unsigned>(band));
        }
        const size_t highPass = record + (ch < 2 ? sim::off::InHighPass : sim::off::OutHighPass);
        sim::PutWord(settings, highPass,
                     sim::GetWord(settings, highPass) + 30u + 5u * static_cast<unsigned>(ch));
        if (ch < 2)
            for (size_t band = 0; band < sim::off::GeqBands; band += 5) {
                const size_t at = record + sim::off::InGeq + 2 * band;
                sim::PutWord(settings, at, sim::GetWord(settings, at) + 6u);
            }
    }
    unit.SetCurrent(settings);

    std::array<kv::LMyFFTDrawHpLp6dB*, kCurvePlots> graphs{};
    std::array<unsigned, kCurvePlots> before{};
    for (size_t i = 0; i < graphs.size(); ++i) {
        graphs[i] = main->Find<kv::LMyFFTDrawHpLp6dB>(kCurveGraphNames[i]);
        ASSERT_NE(graphs[i], nullptr) << kCurveGraphNames[i];
        before[i] = graphs[i]->PlotDraws();
    }
    // The graphic EQ's band display follows the last fader moved, by its timer, after the refresh:
    // those draws are not the refresh's.
    auto* geqTimer = main->Find<kv::TTimer>("tmGeqCurve");
    ASSERT_NE(geqTimer, nullptr);
    const kv::TNotifyEvent geqShow = geqTimer->OnTimer;
    geqTimer->OnTimer = [&](kv::TObject* sender) {
        for (size_t i = 0; i < graphs.size(); ++i)
            before[i] -= graphs[i]->PlotDraws();
        geqShow(sender);
        for (size_t i = 0; i < graphs.size(); ++i)
            before[i] += graphs[i]->PlotDraws();
    };
    ConnectAndReadBack();

    auto shown = [](kv::LMyFFTDrawHpLp6dB* graph) {
        QImage image(graph->Width(), graph->Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        kv::TCanvas canvas(&image);
        graph->Paint(canvas);
        canvas.SetTarget(nullptr);
        return image;
    };
    for (size_t i = 0; i < graphs.size(); ++i) {
        EXPECT_LE(graphs[i]->PlotDraws() - before[i], 1u) << kCurveGraphNames[i];
        const QImage refreshed = shown(graphs[i]);
        graphs[i]->Redraw();
        EXPECT_EQ(refreshed, shown(graphs[i])) << kCurveGraphNames[i];
    }
}

TEST_F(TransfersTest, UploadAndDownloadRefuseWithAMessageWhenThereIsNothingToDo) {
    chosenFile = File("x.unt");
    main->MainLink().UploadClick(nullptr);
    main->MainLink().DownloadClick(nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"You Must Connect First !!", "You Must Connect First !!"}));
    EXPECT_TRUE(fileDialogs.empty());

    ConnectAndReadBack();
    messages.clear();
    main->MainLink().UploadClick(nullptr);
    // A unit file that is too short sends nothing.
    ASSERT_TRUE(kv::WriteFileAtomic(File("short.unt"), std::string(kFileHeader) + std::string(100, '\0')));
    chosenFile = File("short.unt");
    main->MainLink().DownloadClick(nullptr);
    Step(50);
    EXPECT_EQ(messages, (std::vector<std::string>{"No Saving Preset Exist !!", "Download File Error !!"}));
    EXPECT_TRUE(unit.ReceivedCodes().empty());
    EXPECT_TRUE(main->Enabled());
}

TEST_F(TransfersTest, PresetFileSavedAndOpenedOffline) {
    chosenFile = File("room.PRS");
    main->MainLink().SaveClick(nullptr);
    ASSERT_EQ(fileDialogs, std::vector<std::string>{"sdSavePreset"});
    const std::string bytes = kvtest::ReadAll(File("room.prs"));
    ASSERT_EQ(bytes.size(), kPresetFileSize);
    EXPECT_EQ(bytes.substr(16, 14), "Default Preset");
    EXPECT_EQ(bytes.substr(726), "\r\n");

    const auto before = main->UnitControl()->Image();
    chosenFile = File("room.prs");
    main->MainLink().OpenClick(nullptr);
    EXPECT_EQ(main->UnitControl()->Image(), before);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(main->IsUpdatingView());
    // A file of another length is refused and changes nothing.
    ASSERT_TRUE(kv::WriteFileAtomic(File("long.prs"), bytes + "x"));
    chosenFile = File("long.prs");
    main->MainLink().OpenClick(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"Open File Error !!"});
    EXPECT_EQ(main->UnitControl()->Image(), before);
}

TEST_F(TransfersTest, PresetFileOpenedOnlineSendsItsRecordsInOrder) {
    ConnectAndReadBack();
    sim::Dump d = sim::DefaultDump();
    std::copy_n("Conference    ", 14, d.begin() + sim::off::PresetName);
    sim::PutWord(d, sim::off::ChannelRecord(1) + sim::off::InGain, 222);
    sim::PutWord(d, sim::off::ChannelRecord(5) + sim::off::OutDelay, 480);
    d[sim::off::OutputMute] = 0x05;
    std::string file(kFileHeader);
    file.append(d.begin() + 2, d.begin() + 712);
    file += "\r\n";
    ASSERT_EQ(file.size(), kPresetFileSize);
    ASSERT_TRUE(kv::WriteFileAtomic(File("room.prs"), file));

    // The level poll is off: the load asks for the levels itself once its last record is through, and
    // their answer closes the progress window.
    main->MainLink().StopLevelPoll();
    chosenFile = File("room.prs");
    main->MainLink().OpenClick(nullptr);
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(main->MainLink().PostOpenState(), 0);
    Step(50);

    // Each channel first linked to itself alone, then the file's records, its links last.
    std::vector<uint8_t> expected(kPresetFileLinkRecords, sim::code::Link);
    expected.push_back(sim::code::PresetName);
    for (int in = 0; in < 2; ++in) {
        expected.insert(expected.end(), {sim::code::ChannelName, sim::code::Gate});
        expected.insert(expected.end(), 31, sim::code::Geq);
        expected.insert(expected.end(), {sim::code::HighPass, sim::code::LowPass, sim::code::Gain,
                                         sim::code::Polarity, sim::code::Delay});
    }
    for (int out = 0; out < 4; ++out)
        expected.insert(expected.end(),
                        {sim::code::ChannelName, sim::code::Matrix, sim::code::Mix, sim::code::Mix,
                         sim::code::HighPass, sim::code::LowPass, sim::code::Comp, sim::code::Limit,
                         sim::code::Gain, sim::code::Polarity, sim::code::Delay});
    expected.insert(expected.end(), 6, sim::code::Mute);
    expected.insert(expected.end(), 8 + 8 + 4 * 9, sim::code::Peq);
    expected.insert(expected.end(), 6, sim::code::Link);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kPresetFileRecords));
    expected.insert(expected.end(), {sim::code::Levels, sim::code::KeepAlive});
    EXPECT_EQ(unit.ReceivedCodes(), expected);
    const auto links = ReceivedOf(sim::code::Link);
    for (int ch = 0; ch < kPresetFileLinkRecords; ++ch)
        EXPECT_EQ(links[static_cast<size_t>(ch)].payload,
                  (sim::Bytes{static_cast<uint8_t>(ch), static_cast<uint8_t>(1 << (ch < 2 ? ch : ch - 2))}));
    const auto peq = ReceivedOf(sim::code::Peq);
    EXPECT_EQ(peq.back().payload[0], 5); // Out4
    EXPECT_EQ(peq.back().payload[1], 8); // band 8
    EXPECT_EQ(unit.RejectedCount(), 0);

    // The unit and the editor now hold the file's settings.
    const sim::Dump now = unit.Current();
    EXPECT_TRUE(std::equal(d.begin() + 2, d.begin() + 712, now.begin() + 2));
    const auto& image = main->UnitControl()->Image();
    EXPECT_TRUE(std::equal(d.begin() + 2, d.begin() + 712, image.begin() + 2));
}

// The bar counts the used records sent so far, not record numbers: late records do not fill it early.
TEST_F(TransfersTest, DownloadProgressCountsUsedRecords) {
    ConnectAndReadBack();
    std::string file(kFileHeader);
    file.append(18, '\0');
    for (int r = 1; r <= 20; ++r) {
        if (r == 18 || r == 20) {
            file += static_cast<char>(r);
            const sim::Dump d = StoredPreset(static_cast<uint8_t>(r), "Late");
            file.append(d.begin(), d.begin() + 721);
        } else {
            file.append(722, '\x64');
        }
        file += "\r\n";
    }
    ASSERT_TRUE(kv::WriteFileAtomic(File("late.unt"), file));
    chosenFile = File("late.unt");
    // The unit takes the factory default and the information, then the test answers the blocks.
    unit.SilenceAfter(2);
    main->MainLink().DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return !ReceivedOf(sim::code::Download).empty(); }, 2000));
    unitSilent = true;
    EXPECT_EQ(main->MainLink().DownloadRecord(), 18);
    EXPECT_EQ(process->ProgressBar->Max(), 2);
    EXPECT_EQ(process->ProgressBar->Position(), 0);
    // Record 18's blocks taken, one by one, each as the answer to its own block.
    for (uint8_t block = 0; block < 15; ++block)
        EXPECT_TRUE(main->MainLink().OnLinkFrame(sim::BuildFrame(1, 0, MCS_DOWNLOAD, {block}),
                                                 sim::CommandFrame(1, MCS_DOWNLOAD, {block, 17})));
    EXPECT_EQ(main->MainLink().DownloadRecord(), 20);
    EXPECT_EQ(process->ProgressBar->Position(), 1);
    EXPECT_TRUE(process->Visible());
    EXPECT_FALSE(main->Enabled());
}

// The unit stops answering in the middle of a transfer, or its USB cable is pulled: the watchdog, the
// transport or the unplug ends the link with "Link Broken", the window is usable, nothing is written,
// and the next connection reads back from the start as after any connect.
struct Interruption {
    bool upload;
    bool unplug; // the USB unit is unplugged once it has stopped answering
};

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << (c.upload ? "Upload" : "Download") << (c.unplug ? "Unplugged" : "Silent");
}

class TransferInterruptTest : public TransfersTest, public ::testing::WithParamInterface<Interruption> {
protected:
    // The system's device-change broadcast, as the device tree changed.
    void DeviceTreeChanged() {
        auto* ctl = main->Find<THidDeviceController>("HidCtl");
        ASSERT_NE(ctl, nullptr);
        TMessage change;
        change.Msg = kv::sys::WM_DEVICECHANGE;
        change.WParam = kv::sys::DBT_DEVNODES_CHANGED;
        ctl->EventPipe(change);
    }
};

TEST_P(TransferInterruptTest, EndsWithAMessageAUsableWindowAndNothingWritten) {
    const bool upload = GetParam().upload, unplug = GetParam().unplug;
    DressUnitWithPresets();
    ConnectAndReadBack(unplug ? Wire::Usb : Wire::Serial);
    if (!upload) {
        ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));
        chosenFile = File("in.unt");
    } else {
        chosenFile = File("out");
    }
    // A few replies into the transfer the unit falls silent.
    const size_t replies = upload ? 9 : 6;
    unit.SilenceAfter(static_cast<int>(replies));
    bool unplugged = false;
    onStep = [&] {
        if (unitSilent || unit.ReceivedCodes().size() < replies + 1)
            return;
        unitSilent = true;
        if (unplug) {
            kv::sys::RemoveFakeHidDevice(kHidNumber);
            DeviceTreeChanged();
            unplugged = true;
        }
    };
    if (upload)
        main->MainLink().UploadClick(nullptr);
    else
        main->MainLink().DownloadClick(nullptr);
    ASSERT_TRUE(
        RunUntil([&] { return !main->MainLink().Link() && !dialogStatuses.empty() && !AnyModal(); }, 60000));
    onStep = nullptr;
    EXPECT_EQ(unplugged, unplug);
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_FALSE(process->Visible());
    EXPECT_TRUE(main->Enabled());
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
    EXPECT_EQ(main->MainLink().UploadPreset(), 0);
    EXPECT_EQ(main->MainLink().DownloadRecord(), 0);
    Step(1000);
    const kv::TTimer* uploadTimer = main->Find<kv::TTimer>("tmUpload");
    ASSERT_NE(uploadTimer, nullptr);
    EXPECT_FALSE(uploadTimer->Enabled());
    EXPECT_FALSE(std::filesystem::exists(File("out.unt")));
    EXPECT_EQ(unit.ResetCount(), 0);
    // It did stop part-way.
    EXPECT_FALSE(ReceivedOf(upload ? sim::code::ReadPresetBlock : sim::code::Download).empty());
    if (upload) {
        EXPECT_TRUE(fileDialogs.empty());
    }

    // The next connection starts clean: an ordinary read-back, no transfer step resumed.
    unit.SetSilent(false);
    unitSilent = false;
    unit.ClearReceived();
    if (unplug) {
        // Plugged in again: the old stand-in goes first, as it takes the unit's output with it.
        hid.reset();
        Attach(Wire::Usb);
        DeviceTreeChanged();
        Step(50);
    }
    main->MainLink().pkbMenuLinkClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit); }, 30000))
        << "status " << network->Status() << " online " << main->IsOnline() << " hid "
        << (main->MainLink().HidDevice() != nullptr) << " codes " << unit.ReceivedCodes().size();
    const auto codes = unit.ReceivedCodes();
    for (uint8_t c : {sim::code::ReadPreset, sim::code::ReadPresetBlock, sim::code::Download,
                      sim::code::WriteEeprom, sim::code::ReadEeprom})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), c), 0) << int(c);
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
}

INSTANTIATE_TEST_SUITE_P(Transfers, TransferInterruptTest,
                         ::testing::Values(Interruption{true, false}, Interruption{false, false},
                                           Interruption{false, true}),
                         [](const auto& param) {
                             return std::string(param.param.upload ? "Upload" : "Download") +
                                    (param.param.unplug ? "Unplugged" : "Silent");
                         });

// A slow unit: every reply comes late, as long as it comes within the transport's reply timeout. Each
// transfer runs to its end and leaves the unit and the editor holding the same settings.
enum class Transfer { Load, Download, Upload, ReadBack, Store, Recall };
struct SlowCase {
    Transfer transfer;
    int delayMs;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    static const char* const names[] = {"Load", "Download", "Upload", "ReadBack", "Store", "Recall"};
    *os << names[static_cast<int>(c.transfer)] << c.delayMs << "ms";
}

class SlowUnitTest : public TransfersTest, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowUnitTest, EveryTransferCompletesAndTheUnitEqualsTheEditor) {
    const auto [transfer, delayMs] = GetParam();
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack();
    unit.DelayReplies(delayMs, -1);
    const uint64_t longest = 400000;

    switch (transfer) {
    case Transfer::Load: {
        const std::string file = PresetFileOf(Distinct("Slow load"));
        ASSERT_TRUE(kv::WriteFileAtomic(File("slow.prs"), file));
        // The answer to a level poll is still on its way when the file is opened: the progress window
        // stays until the unit holds the whole file.
        ASSERT_TRUE(LevelPollInFlight());
        OpenPresetFileOnline(File("slow.prs"));
        EXPECT_EQ(process->ProgressBar->Position(), kPresetFileRecords);
        ExpectUnitAndImageHoldFile(file);
        EXPECT_EQ(main->MainLink().PostOpenState(), 0);
        EXPECT_EQ(ReceivedOf(sim::code::Peq).size(), 8u + 8u + 4u * 9u);
        break;
    }
    case Transfer::Download:
        DownloadFreshUnitFile(longest);
        break;
    case Transfer::Upload:
        chosenFile = File("slow");
        main->MainLink().UploadClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(File("slow.unt")); }, 2000));
        EXPECT_EQ(kvtest::ReadAll(File("slow.unt")), UnitFileOf(unit));
        ExpectUnitIsImage();
        break;
    case Transfer::ReadBack:
        // The unit's settings changed behind the editor's back; a link change reads them all back.
        unit.SetCurrent(Distinct("Read back"));
        main->Linking().ResyncAfterLink();
        ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit) && main->MainLink().Link(); }, longest));
        EXPECT_EQ(ReceivedOf(sim::code::ReadParamBlock).size(), 15u);
        ExpectUnitIsImage();
        break;
    case Transfer::Store:
        PlanPick(store, 4, "Slow store");
        main->bStoreClick(nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return main->MainLink().GetTransferState() == tsIdle && !AnyModal(); }, longest));
        EXPECT_TRUE(unit.SlotUsed(4));
        EXPECT_TRUE(main->UnitControl()->IsPresetSlotUsed(3));
        EXPECT_EQ(Caption("lbPstNum"), "U04");
        EXPECT_EQ(Caption("lbPstName"), "Slow store    ");
        EXPECT_EQ(store->PresetName(3), "Slow store    ");
        ExpectUnitIsImage();
        break;
    case Transfer::Recall:
        unit.SetStored(6, StoredPreset(6, "Recall me"));
        PlanPick(recall, 7);
        main->bRecallClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit); }, longest));
        EXPECT_EQ(main->CurrentPreset(), 6);
        EXPECT_EQ(Caption("lbPstNum"), "U06");
        ExpectUnitIsImage();
        break;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty());
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
    if (transfer != Transfer::Download) {
        EXPECT_TRUE(main->IsOnline());
    }
}

std::vector<SlowCase> SlowCases() {
    std::vector<SlowCase> cases;
    for (Transfer kind : {Transfer::Load, Transfer::Download, Transfer::Upload, Transfer::ReadBack,
                          Transfer::Store, Transfer::Recall})
        for (int ms : {20, 200, 900})
            cases.push_back({kind, ms});
    return cases;
}

std::string SlowCaseName(const ::testing::TestParamInfo<SlowCase>& info) {
    return ::testing::PrintToString(info.param);
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowUnitTest, ::testing::ValuesIn(SlowCases()), SlowCaseName);

// A preset file opened while the answer to a level poll is still on its way, on a unit that answers
// every command late and falls silent at record 100 (the link records count): the progress window
// stays, and the user is told that the unit holds an incomplete copy.
class SilentLateUnitTest : public TransfersTest, public ::testing::WithParamInterface<int> {};

TEST_P(SilentLateUnitTest, PresetFileCutOffSaysTheUnitHoldsAnIncompleteCopy) {
    unitOnVirtualClock = true;
    ConnectAndReadBack();
    ASSERT_TRUE(kv::WriteFileAtomic(File("late.prs"), PresetFileOf(Distinct("Late load"))));
    unit.DelayReplies(GetParam(), -1);
    ASSERT_TRUE(LevelPollInFlight());
    // The poll's answer is made already; the first 99 records are answered.
    unit.SilenceAfter(99);
    onStep = [&] {
        if (unit.ReceivedCodes().size() > 100)
            unitSilent = true;
    };
    OpenPresetFileOnline(File("late.prs"));
    ASSERT_NO_FATAL_FAILURE(ExpectLoadCutOff());
    // Record 100 was the last the unit got; the transport resent it.
    const auto got = unit.Received();
    ASSERT_GE(got.size(), 101u);
    EXPECT_EQ(got.back().code, got[100].code);
    EXPECT_EQ(got.back().payload, got[100].payload);
}

INSTANTIATE_TEST_SUITE_P(Delays, SilentLateUnitTest, ::testing::Values(20, 200, 900),
                         [](const auto& param) { return std::to_string(param.param) + "ms"; });

// A preset file chosen from the File menu, on a unit that answers late, where the acknowledgement of one
// record comes with its code byte garbled on the line. Whatever the garbled code reads as, it is no
// acknowledgement: the record goes again one reply timeout later, and the load ends complete with the
// link up. A unit that later falls silent still leaves the user told of an incomplete copy.
struct GarbledAck {
    const char* name;
    int record;     // 1-based record of the load whose acknowledgement is garbled
    uint8_t mask;   // XORed into that reply's code byte
    int silentFrom; // the first record the unit leaves unanswered; 0: it answers every one
};

void PrintTo(const GarbledAck& c, std::ostream* os) {
    *os << c.name;
}

class GarbledAckTest : public TransfersTest, public ::testing::WithParamInterface<GarbledAck> {
protected:
    // The File menu's Open, chosen on the main window's menu bar.
    void ChooseFileOpen(const std::string& path) {
        chosenFile = path;
        ChooseFileMenuItem("Open");
    }

    // The file's records as the unit received them (a level request or a keep-alive is not one).
    std::vector<sim::Command> Records() const {
        std::vector<sim::Command> out = unit.Received();
        std::erase_if(out, [](const sim::Command& c) {
            return c.code == sim::code::Levels || c.code == sim::code::KeepAlive;
        });
        return out;
    }
};

TEST_P(GarbledAckTest, EndsCompleteUnlessTheUnitFallsSilent) {
    const GarbledAck c = GetParam();
    unitOnVirtualClock = true;
    ConnectAndReadBack();
    const std::string file = PresetFileOf(Distinct("Garbled ack"));
    ASSERT_TRUE(kv::WriteFileAtomic(File("garbled.prs"), file));
    unit.DelayReplies(20, -1);
    // Each reply is made as its record arrives: the fault is set once the record before has arrived.
    bool garbleSet = false;
    onStep = [&] {
        const int got = static_cast<int>(Records().size());
        if (!garbleSet && got >= c.record - 1) {
            unit.GarbleReply(5, c.mask, 1, sim::code::Ack);
            garbleSet = true;
        }
        if (c.silentFrom > 0 && !unitSilent && got >= c.silentFrom - 1) {
            unit.SetSilent(true);
            unitSilent = true;
        }
    };
    onStep();
    ChooseFileOpen(File("garbled.prs"));

    if (c.silentFrom > 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectLoadCutOff());
        // The record the unit left unanswered was the last it got; the transport resent it.
        const auto got = Records();
        const size_t last = static_cast<size_t>(c.silentFrom - 1);
        ASSERT_GT(got.size(), last);
        for (size_t i = last; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, got[last].code);
            EXPECT_EQ(got[i].payload, got[last].payload);
        }
        return;
    }
    onStep = nullptr;
    EXPECT_TRUE(garbleSet);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty());
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(process->ProgressBar->Position(), kPresetFileRecords);
    EXPECT_EQ(main->MainLink().PostOpenState(), 0);
    // Every record went once, and the one whose acknowledgement came garbled once more right behind it.
    const auto records = Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(kPresetFileRecords) + 1);
    const size_t garbled = static_cast<size_t>(c.record - 1);
    EXPECT_EQ(records[garbled + 1].code, records[garbled].code);
    EXPECT_EQ(records[garbled + 1].payload, records[garbled].payload);
    // The unit stamps a record when it reads it, on the test's clock: the first stamp may be a step late.
    EXPECT_GE(static_cast<uint64_t>(records[garbled + 1].atMs - records[garbled].atMs) + stepMs,
              static_cast<uint64_t>(main->MainLink().Link()->Timeout()));
    ExpectUnitAndImageHoldFile(file);
    // Nothing is left to close the link: for longer than the watchdog would wait, it stays up.
    EXPECT_FALSE(main->MainLink().TransferWatchdogRunning());
    const uint32_t watchdogMs = main->MainLink().TransferWatchdogMs();
    EXPECT_FALSE(RunUntil([&] { return !main->IsOnline() || !messages.empty(); }, watchdogMs));
    EXPECT_TRUE(main->MainLink().Link());
}

// 1 ^ mask: 0xFE is no reply the editor knows; 64 a level reply without levels; 36 a block of the
// settings without its bytes.
INSTANTIATE_TEST_SUITE_P(Transfers, GarbledAckTest,
                         ::testing::Values(GarbledAck{"FirstRecordUnknownCode", 1, 0xFF, 0},
                                           GarbledAck{"Record100AsLevels", 100, 0x41, 0},
                                           GarbledAck{"LastRecordAsShortBlock", kPresetFileRecords, 0x25, 0},
                                           GarbledAck{"SilentAtRecord100", 50, 0xFF, 100}),
                         [](const auto& param) { return std::string(param.param.name); });

// The unit falls silent part-way into a preset file or a download: it holds part of it now, and the
// user is told so within the transport's give-up time, in a window that stays usable; nothing looks
// finished.
struct Silence {
    bool download;
    int replies; // the unit answers this many of the transfer's commands
};

void PrintTo(const Silence& c, std::ostream* os) {
    *os << (c.download ? "DownloadSilentAfter" : "PresetFileSilentAfter") << c.replies;
}

class IncompleteCopyTest : public TransfersTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(IncompleteCopyTest, SaysTheUnitHoldsAnIncompleteCopy) {
    const bool download = GetParam().download;
    const int replies = GetParam().replies;
    DressUnitWithPresets();
    ConnectAndReadBack();
    if (download) {
        ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));
        chosenFile = File("in.unt");
    } else {
        ASSERT_TRUE(kv::WriteFileAtomic(File("in.prs"), PresetFileOf(Distinct("Cut off"))));
        chosenFile = File("in.prs");
    }
    unit.SilenceAfter(replies);
    uint64_t silentAt = 0, toldAt = 0;
    uint32_t giveUpMs = 0;
    int barAtEnd = -1;
    onStep = [&] {
        if (silentAt == 0 && unit.ReceivedCodes().size() > static_cast<size_t>(replies)) {
            // The command the unit no longer answers went out.
            unitSilent = true;
            silentAt = clock.Ms();
            giveUpMs = main->MainLink().TransferWatchdogMs();
        }
        if (silentAt != 0 && toldAt == 0 && !messages.empty()) {
            toldAt = clock.Ms();
            barAtEnd = process->ProgressBar->Position();
        }
    };
    if (download)
        main->MainLink().DownloadClick(nullptr);
    else
        main->MainLink().OpenClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return toldAt != 0 && !dialogStatuses.empty() && !AnyModal(); }, 60000));
    onStep = nullptr;
    ASSERT_GT(giveUpMs, 0u);
    EXPECT_LE(toldAt - silentAt, giveUpMs);
    EXPECT_EQ(messages,
              std::vector<std::string>{download ? "Download interrupted !! The unit now holds an incomplete "
                                                  "copy. Please download the unit file again."
                                                : "Preset file not fully sent !! The unit now holds an "
                                                  "incomplete copy. Please open the preset file again."});
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    // Nothing looks finished: the bar never reached its end, the window is gone, the editor usable.
    EXPECT_LT(barAtEnd, process->ProgressBar->Max());
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(process->Status(), "");
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(main->IsOnline());
    EXPECT_EQ(unit.ResetCount(), 0);
    if (download) {
        // Block 5 of the first preset was the last the unit got.
        const auto blocks = ReceivedOf(sim::code::Download);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.back().payload[0], 5);
    } else {
        // Record 100 (the link records count) was the last the unit got; the transport resent it.
        const auto got = unit.Received();
        ASSERT_GE(got.size(), 100u);
        for (size_t i = 100; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, got[99].code);
            EXPECT_EQ(got[i].payload, got[99].payload);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, IncompleteCopyTest,
                         ::testing::Values(Silence{false, 99}, Silence{true, 2 + 5}), [](const auto& param) {
                             return std::string(param.param.download ? "DownloadAtBlock5"
                                                                     : "PresetFileAtRecord100");
                         });

// A block answer's length byte garbled (52 for a block) so that its frame reads longer or shorter than a
// block's: `block` of the answers with code `code`, once or for good, after `skip` of them. Either way the
// block goes again once: a frame read longer waits for bytes that never come and is dropped when the
// transport resends the request at the timeout, so the answer to that resend is taken on its own; a frame
// read shorter is no answer, asked again at the timeout. When the second try's answer comes garbled too,
// the next timeout ends it as a lost reply.
sim::ReplyFault LengthGarble(uint8_t code, int block, uint8_t lengthTo, bool persists, int skip = 0) {
    return {sim::ReplyFault::Garble,
            code,
            persists ? -1 : 1,
            4,
            0,
            static_cast<uint8_t>(52 ^ lengthTo),
            block,
            skip};
}

// Rows that garble the length byte of the first, a middle and the last block answer, so that it reads
// longer (the frame ends on the trailer of the answer after it) or shorter than a block's, once and
// persisting.
template <class Row>
std::vector<Row> LengthGarbles(const std::string& transfer, const std::array<int, 3>& blocks,
                               Row (*make)(std::string, int, uint8_t, bool)) {
    std::vector<Row> rows;
    const char* where[] = {"First", "Middle", "Last"};
    const std::pair<uint8_t, const char*> lengths[] = {{112, "Longer"}, {20, "Shorter"}};
    for (size_t i = 0; i < blocks.size(); ++i)
        for (const auto& [length, how] : lengths)
            for (bool persists : {false, true})
                rows.push_back(make(transfer + where[i] + how + (persists ? "Persists" : "Once"), blocks[i],
                                    length, persists));
    return rows;
}

// An upload or a download whose unit answers one block with its block number or its code garbled on
// the line, its check byte matching all the same (two bytes hit), so only the number or the code shows
// it; the editor does not take it: once the reply timeout has run it asks for the same block again, with the
// same frame, as the transport does for a lost reply. A garbling that outlasts the resends ends the transfer
// as a lost reply does: the link is closed, a download tells the user the unit holds an incomplete copy,
// an upload writes no file. A code garbled into another block answer's starts nothing else: no read-back
// of the current settings, no step of another transfer. A unit that answers what was asked gets the
// frames it always got, each as soon as the answer before it has come.
struct GarbledBlock {
    std::string name;
    bool upload;
    int block;     // the garbled answer's block in the order the transfer sends them (15 a preset); -1 none
    uint8_t mask;  // XORed into that answer's block number
    bool persists; // every answer to that block comes garbled
    bool usb = false;
    uint8_t toCode = 0;   // when set, the answer's code reads as this instead, its number as it was
    uint8_t lengthTo = 0; // when set, the answer's length byte reads as this instead
};

void PrintTo(const GarbledBlock& c, std::ostream* os) {
    *os << c.name;
}

// The codes of the three block answers, and what the rows call them.
struct BlockAnswer {
    uint8_t code;
    const char* name;
};
constexpr BlockAnswer kBlockAnswers[] = {{sim::code::ParamBlockReply, "SettingsBlock"},
                                         {sim::code::ReadPresetBlock, "PresetBlock"},
                                         {sim::code::Download, "DownloadAck"}};

// Rows that turn the code of the first, a middle and the last block answer into each other block
// answer's code, once and persisting; `own` is the code of the transfer's own answers.
template <class Row>
std::vector<Row> CodeGarbles(uint8_t own, const std::string& transfer, const std::array<int, 3>& blocks,
                             Row (*make)(std::string, int, uint8_t, bool)) {
    std::vector<Row> rows;
    const char* where[] = {"First", "Middle", "Last"};
    for (size_t i = 0; i < blocks.size(); ++i)
        for (const BlockAnswer& other : kBlockAnswers)
            for (bool persists : {false, true})
                if (other.code != own)
                    rows.push_back(
                        make(transfer + where[i] + "As" + other.name + (persists ? "Persists" : "Once"),
                             blocks[i], other.code, persists));
    return rows;
}

class GarbledBlockTest : public TransfersTest, public ::testing::WithParamInterface<GarbledBlock> {
protected:
    // The two stored presets an upload reads from `unit`: 2 and 5 (DressUnitWithPresets).
    static Sent UploadFrames() {
        Sent out = {{sim::code::ReadEeprom, {0, 0, 18}}};
        for (uint8_t preset : {2, 5}) {
            out.push_back({sim::code::ReadPreset, {preset}});
            for (uint8_t b = 0; b < 15; ++b)
                out.push_back({sim::code::ReadPresetBlock, {b}});
        }
        out.push_back({sim::code::KeepAlive, {}});
        return out;
    }

    // A download of `file` with records 3 and 9 used: block k of a record is its 50 bytes from byte
    // 1 + 50k on, 0 past the 721 bytes the file holds of the preset.
    static Sent DownloadFrames(const std::string& file) {
        sim::Bytes info = {1, 0, 17};
        info.insert(info.end(), file.begin() + 17, file.begin() + 34);
        Sent out = {{sim::code::FactoryDefault, {}}, {sim::code::WriteEeprom, info}};
        for (uint8_t record : {3, 9}) {
            const std::string chunk = file.substr(34 + 724 * (record - 1u), 724);
            for (uint8_t b = 0; b < 15; ++b) {
                sim::Bytes payload = {b, static_cast<uint8_t>(record - 1)};
                for (size_t i = 1 + 50u * b; i < 51 + 50u * b; ++i)
                    payload.push_back(i < 722 ? static_cast<uint8_t>(chunk[i]) : 0);
                out.push_back({sim::code::Download, payload});
            }
        }
        out.push_back({sim::code::McuReset, {}});
        return out;
    }
};

TEST_P(GarbledBlockTest, IsAskedAgainAtItsTimeout) {
    const GarbledBlock c = GetParam();
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack(c.usb ? Wire::Usb : Wire::Serial);
    std::string file;
    if (!c.upload) {
        fresh.SetStored(3, StoredPreset(3, "Atrium"));
        fresh.SetStored(9, StoredPreset(9, "Gallery"));
        fresh.SetUnitInfo(CountingInfo(0x50));
        file = UnitFileOf(fresh);
        ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), file));
    }
    // A frame read longer waits for the rest of its bytes until the timeout: long steps, the frames'
    // times to within one.
    if (c.lengthTo > 52)
        stepMs = 250;
    const uint8_t own = c.upload ? sim::code::ReadPresetBlock : sim::code::Download;
    if (c.block >= 0 && c.lengthTo != 0)
        unit.AddFault(LengthGarble(own, c.block % 15, c.lengthTo, c.persists, c.block / 15));
    else if (c.block >= 0 && c.toCode != 0)
        unit.GarbleBlockCode(c.block % 15, c.toCode, own, c.persists ? -1 : 1, c.block / 15);
    else if (c.block >= 0)
        unit.GarbleBlockNumber(c.block % 15, c.mask, own, c.persists ? -1 : 1, c.block / 15);
    // What the editor holds and shows of the unit's current settings: the transfer reads or writes
    // only stored presets, so it keeps them.
    const auto imageBefore = main->UnitControl()->Image();
    const std::string shownBefore = Caption("lbPstName");
    const int presetBefore = main->CurrentPreset();
    uint64_t closedAt = 0;
    onStep = [&] {
        if (closedAt == 0 && !main->MainLink().Link())
            closedAt = clock.Ms();
        // A transfer that asks its blocks round in a loop ends only when the unit stops answering.
        if (!unitSilent && unit.Received().size() > 400) {
            unit.SetSilent(true);
            unitSilent = true;
        }
    };
    const bool failed = c.persists;
    const auto ended = [&] {
        if (AnyModal())
            return false;
        if (failed)
            return closedAt != 0 && !dialogStatuses.empty() && (c.upload || !messages.empty());
        return c.upload ? std::filesystem::exists(File("out.unt")) : closedAt != 0;
    };
    if (c.upload) {
        chosenFile = File("out");
        main->MainLink().UploadClick(nullptr);
    } else {
        chosenFile = File("in.unt");
        main->MainLink().DownloadClick(nullptr);
    }
    // A bound against a hang only: a download garbled for good over USB ends a minute after the
    // garbled answer (one timeout, then the USB transport's five), and the clock may pass a step or two
    // before that answer.
    ASSERT_TRUE(RunUntil(ended, 120000));
    onStep = nullptr;

    // The block asked again waited for the reply timeout in force, and so did the end of a garbling
    // that persists (over USB, as for a lost reply, four timeouts more).
    const std::vector<sim::Command> got = ReceivedFrom();
    const int asked = c.block < 0 ? -1 : 2 + c.block + (c.upload ? c.block / 15 : 0);
    const uint64_t timeout = c.upload ? kPresetReadTimeoutMs : kDownloadTimeoutMs;
    const uint64_t giveUp = timeout * (c.usb ? 5 : 1);
    // The link's end is seen at the end of a step, and the request was stamped when the unit read it,
    // to within a step: the bound of every re-ask's gap.
    const uint64_t slack = kSlackMs + stepMs;
    ExpectAskedAgain(got, c.upload ? UploadFrames() : DownloadFrames(file), asked, failed, timeout, 1,
                     stepMs);
    ASSERT_FALSE(got.empty());

    EXPECT_FALSE(process->Visible());
    EXPECT_TRUE(main->Enabled());
    EXPECT_EQ(main->MainLink().GetTransferState(), tsIdle);
    EXPECT_TRUE(main->UnitControl()->Image() == imageBefore);
    EXPECT_EQ(Caption("lbPstName"), shownBefore);
    EXPECT_EQ(main->CurrentPreset(), presetBefore);
    if (c.upload) {
        // The unit's settings are untouched by an upload: the editor holds them still.
        ExpectUnitIsImage();
    }
    if (failed) {
        EXPECT_GE(closedAt - static_cast<uint64_t>(got.back().atMs), giveUp);
        EXPECT_LE(closedAt - static_cast<uint64_t>(got.back().atMs), giveUp + slack);
        EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        EXPECT_FALSE(main->IsOnline());
        EXPECT_EQ(unit.ResetCount(), 0);
        if (c.upload) {
            EXPECT_TRUE(messages.empty()) << messages.front();
            EXPECT_TRUE(fileDialogs.empty());
            Step(1000);
            EXPECT_FALSE(std::filesystem::exists(File("out.unt")));
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{main->GetLangText("SID_INFO_DOWNLOAD_INCOMPLETE")});
        }
        return;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    if (c.upload) {
        EXPECT_EQ(kvtest::ReadAll(File("out.unt")), UnitFileOf(unit));
        EXPECT_TRUE(main->IsOnline());
        return;
    }
    // The unit holds the file: its presets and its information from byte 1 on.
    EXPECT_EQ(unit.ResetCount(), 1);
    for (int p = 1; p <= 20; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(unit.SlotUsed(p), fresh.SlotUsed(p));
        if (fresh.SlotUsed(p)) {
            const sim::Dump inFile = fresh.Stored(p), held = unit.Stored(p);
            EXPECT_TRUE(std::equal(inFile.begin(), inFile.begin() + 721, held.begin()));
        }
    }
    const sim::Bytes unitInfo = unit.UnitInfo(), fileInfo = fresh.UnitInfo();
    EXPECT_TRUE(std::equal(unitInfo.begin() + 1, unitInfo.end(), fileInfo.begin() + 1, fileInfo.end()));
}

// First, middle and last block of the transfer; their numbers garbled to read as the last block, an
// earlier block and no block at all.
INSTANTIATE_TEST_SUITE_P(
    Transfers, GarbledBlockTest,
    ::testing::Values(GarbledBlock{"UploadClean", true, -1, 0, false},
                      GarbledBlock{"UploadFirstReadsAsLast", true, 0, 0x0E, false},
                      GarbledBlock{"UploadMiddleReadsAsEarlier", true, 7, 0x05, false},
                      GarbledBlock{"UploadLastReadsAsNone", true, 29, 0xFF, false},
                      GarbledBlock{"UploadFirstPersists", true, 0, 0x0E, true},
                      GarbledBlock{"UploadMiddlePersists", true, 7, 0x05, true},
                      GarbledBlock{"UploadLastPersists", true, 29, 0xFF, true},
                      GarbledBlock{"DownloadClean", false, -1, 0, false},
                      GarbledBlock{"DownloadFirstReadsAsLast", false, 0, 0x0E, false},
                      GarbledBlock{"DownloadMiddleReadsAsEarlier", false, 7, 0x05, false},
                      GarbledBlock{"DownloadLastReadsAsNone", false, 29, 0xFF, false},
                      GarbledBlock{"DownloadFirstPersists", false, 0, 0x0E, true},
                      GarbledBlock{"DownloadMiddlePersists", false, 7, 0x05, true},
                      GarbledBlock{"DownloadLastPersists", false, 29, 0xFF, true},
                      GarbledBlock{"UsbUploadMiddleReadsAsEarlier", true, 7, 0x05, false, true},
                      GarbledBlock{"UsbDownloadMiddlePersists", false, 7, 0x05, true, true}),
    [](const auto& param) { return param.param.name; });

// The code of the first, a middle and the last block answer turned into each other block answer's code.
GarbledBlock UploadCodeRow(std::string name, int block, uint8_t toCode, bool persists) {
    return {std::move(name), true, block, 0, persists, false, toCode};
}
GarbledBlock DownloadCodeRow(std::string name, int block, uint8_t toCode, bool persists) {
    return {std::move(name), false, block, 0, persists, false, toCode};
}
INSTANTIATE_TEST_SUITE_P(UploadCodes, GarbledBlockTest,
                         ::testing::ValuesIn(CodeGarbles(sim::code::ReadPresetBlock, "Upload", {0, 7, 29},
                                                         &UploadCodeRow)),
                         [](const auto& param) { return param.param.name; });
GarbledBlock UploadLengthRow(std::string name, int block, uint8_t lengthTo, bool persists) {
    return {std::move(name), true, block, 0, persists, false, 0, lengthTo};
}
INSTANTIATE_TEST_SUITE_P(UploadLengths, GarbledBlockTest,
                         ::testing::ValuesIn(LengthGarbles("Upload", {0, 7, 29}, &UploadLengthRow)),
                         [](const auto& param) { return param.param.name; });
INSTANTIATE_TEST_SUITE_P(DownloadCodes, GarbledBlockTest,
                         ::testing::ValuesIn(CodeGarbles(sim::code::Download, "Download", {0, 7, 29},
                                                         &DownloadCodeRow)),
                         [](const auto& param) { return param.param.name; });

// A read-back whose unit answers one block of its settings with the block number or the code garbled on
// the line: after the connect, and after a recall. The editor takes that answer for none and asks the
// same block again at the reply timeout, so the model and the pages end up holding what the unit holds;
// a garbling that outlasts the resends ends as a lost reply, with nothing shown as read. A unit that
// answers what was asked gets the frames it always got, each as soon as the answer before it has come.
struct GarbledReadBack {
    std::string name;
    bool recall;          // the read-back that follows a recall of U02, else the one after the connect
    int block;            // the garbled answer's block; -1 none
    uint8_t mask;         // XORed into its block number
    bool persists;        // every answer to that block comes garbled
    uint8_t toCode = 0;   // when set, the answer's code reads as this instead, its number as it was
    uint8_t lengthTo = 0; // when set, the answer's length byte reads as this instead
};

void PrintTo(const GarbledReadBack& c, std::ostream* os) {
    *os << c.name;
}

class GarbledReadBackTest : public TransfersTest, public ::testing::WithParamInterface<GarbledReadBack> {};

TEST_P(GarbledReadBackTest, EndsWithTheUnitsSettingsOrAsALostReply) {
    const GarbledReadBack c = GetParam();
    unitOnVirtualClock = true;
    // Settings that differ from the editor's in every channel: to be read after the connect, or to be
    // recalled from U02.
    sim::Dump settings = Distinct("Terrace");
    if (c.recall) {
        settings[0] = 0xFF;
        settings[1] = 0;
        unit.SetStored(2, settings);
        ConnectAndReadBack();
    }
    const auto imageBefore = main->UnitControl()->Image();
    const std::vector<std::string> pagesBefore = PagesShown();
    if (!c.recall)
        unit.SetCurrent(settings);
    if (c.block >= 0 && c.lengthTo != 0)
        unit.AddFault(LengthGarble(sim::code::ParamBlockReply, c.block, c.lengthTo, c.persists));
    else if (c.block >= 0 && c.toCode != 0)
        unit.GarbleBlockCode(c.block, c.toCode, sim::code::ParamBlockReply, c.persists ? -1 : 1);
    else if (c.block >= 0)
        unit.GarbleBlockNumber(c.block, c.mask, sim::code::ParamBlockReply, c.persists ? -1 : 1);

    bool wasOnline = c.recall;
    uint64_t closedAt = 0;
    onStep = [&] {
        wasOnline = wasOnline || main->IsOnline();
        // A frame read longer waits for the rest of its bytes until the timeout: long steps once the
        // search is over (its probe's timeout is short), the frames' times to within one.
        if (wasOnline && c.lengthTo > 52)
            stepMs = 250;
        if (closedAt == 0 && wasOnline && !main->MainLink().Link())
            closedAt = clock.Ms();
        // A read-back that asks its blocks round in a loop ends only when the unit stops answering.
        if (!unitSilent && unit.Received().size() > 400) {
            unit.SetSilent(true);
            unitSilent = true;
        }
    };
    const auto ended = [&] {
        if (AnyModal())
            return false;
        if (c.persists)
            return closedAt != 0 && !dialogStatuses.empty();
        return ReadBackEnded(unit);
    };
    if (c.recall) {
        PlanPick(recall, 3);
        main->bRecallClick(nullptr);
    } else {
        Attach(Wire::Serial);
    }
    ASSERT_TRUE(RunUntil(ended, 60000))
        << "closed at " << closedAt << ", statuses " << dialogStatuses.size() << ", link "
        << (main->MainLink().Link() != nullptr) << ", modal " << AnyModal() << ", online " << main->IsOnline()
        << ", received " << unit.Received().size();
    onStep = nullptr;

    // From block 0 on: the 15 blocks and the keep-alive. The block asked again waited for the reply
    // timeout in force, and so did the end of a garbling that persists.
    Sent clean;
    for (uint8_t b = 0; b < 15; ++b)
        clean.push_back({sim::code::ReadParamBlock, {b}});
    clean.push_back({sim::code::KeepAlive, {}});
    const std::vector<sim::Command> got = ReceivedFrom(sim::code::ReadParamBlock);
    const uint64_t timeout = c.recall ? kReadBackTimeoutMs : kOnlineTimeoutSerialNetMs;
    ExpectAskedAgain(got, clean, c.block, c.persists, timeout, 1, stepMs);
    EXPECT_FALSE(process->Visible());
    EXPECT_TRUE(main->Enabled());

    if (c.persists) {
        // Nothing shown as read: the model and the pages hold what they held before the read-back.
        ASSERT_FALSE(got.empty());
        EXPECT_GE(closedAt - static_cast<uint64_t>(got.back().atMs), timeout);
        // The link's end is seen at the end of a step, and the request was stamped when the unit read it,
        // to within a step: the bound of every re-ask's gap.
        EXPECT_LE(closedAt - static_cast<uint64_t>(got.back().atMs), timeout + kSlackMs + stepMs);
        EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        EXPECT_FALSE(main->IsOnline());
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(main->UnitControl()->Image() == imageBefore);
        EXPECT_EQ(PagesShown(), pagesBefore);
        return;
    }
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    EXPECT_TRUE(main->IsOnline());
    EXPECT_TRUE(std::equal(settings.begin() + 2, settings.end(), unit.Current().begin() + 2));
    ExpectUnitIsImage();
    EXPECT_EQ(PagesShown(), PagesOf(settings));
}

// The first, a middle and the last block; their numbers garbled to read as the last block, an earlier
// block and no block at all.
INSTANTIATE_TEST_SUITE_P(
    Transfers, GarbledReadBackTest,
    ::testing::Values(GarbledReadBack{"ConnectClean", false, -1, 0, false},
                      GarbledReadBack{"ConnectFirstReadsAsLast", false, 0, 0x0E, false},
                      GarbledReadBack{"ConnectMiddleReadsAsEarlier", false, 7, 0x05, false},
                      GarbledReadBack{"ConnectLastReadsAsNone", false, 14, 0xFF, false},
                      GarbledReadBack{"ConnectFirstPersists", false, 0, 0x0E, true},
                      GarbledReadBack{"ConnectMiddlePersists", false, 7, 0x05, true},
                      GarbledReadBack{"ConnectLastPersists", false, 14, 0xFF, true},
                      GarbledReadBack{"RecallClean", true, -1, 0, false},
                      GarbledReadBack{"RecallFirstReadsAsLast", true, 0, 0x0E, false},
                      GarbledReadBack{"RecallMiddleReadsAsEarlier", true, 7, 0x05, false},
                      GarbledReadBack{"RecallLastReadsAsNone", true, 14, 0xFF, false},
                      GarbledReadBack{"RecallMiddlePersists", true, 7, 0x05, true}),
    [](const auto& param) { return param.param.name; });

GarbledReadBack ConnectCodeRow(std::string name, int block, uint8_t toCode, bool persists) {
    return {std::move(name), false, block, 0, persists, toCode};
}
GarbledReadBack ConnectLengthRow(std::string name, int block, uint8_t lengthTo, bool persists) {
    return {std::move(name), false, block, 0, persists, 0, lengthTo};
}
GarbledReadBack RecallLengthRow(std::string name, int block, uint8_t lengthTo, bool persists) {
    return {std::move(name), true, block, 0, persists, 0, lengthTo};
}
INSTANTIATE_TEST_SUITE_P(ConnectLengths, GarbledReadBackTest,
                         ::testing::ValuesIn(LengthGarbles("Connect", {0, 7, 14}, &ConnectLengthRow)),
                         [](const auto& param) { return param.param.name; });
INSTANTIATE_TEST_SUITE_P(RecallLengths, GarbledReadBackTest,
                         ::testing::ValuesIn(LengthGarbles("Recall", {0, 7, 14}, &RecallLengthRow)),
                         [](const auto& param) { return param.param.name; });
INSTANTIATE_TEST_SUITE_P(ConnectCodes, GarbledReadBackTest,
                         ::testing::ValuesIn(CodeGarbles(sim::code::ParamBlockReply, "Connect", {0, 7, 14},
                                                         &ConnectCodeRow)),
                         [](const auto& param) { return param.param.name; });

// A preset file opened over a unit whose channels are linked otherwise than in the file: whatever the
// links were, and whatever the file's linked channels hold (a file made by another program may give the
// members of a group settings of their own), the unit ends up holding the file, as the editor does.
TEST_F(TransfersTest, PresetFileOverOtherLinksLeavesTheUnitEqualToTheFile) {
    // Link masks, InA, InB, Out1..Out4.
    using Links = std::array<unsigned, 6>;
    const Links own = {1, 2, 1, 2, 4, 8};
    // Later channels lead: InB holds both inputs, Out4 all outputs.
    const Links laterLead = {0, 3, 0, 0, 0, 15};
    // The editor's way: the first channel of each group leads.
    const Links firstLead = {3, 0, 5, 2, 0, 8};
    struct Case {
        const char* name;
        Links unitLinks, fileLinks;
        bool membersDiffer;
        bool addressedMaskOnly; // the unit applies a record through the addressed channel's own mask
    } cases[] = {
        {"linked unit, unlinked file", laterLead, own, false, false},
        {"unlinked unit, linked file", own, firstLead, false, false},
        {"linked unit, file linked otherwise", laterLead, firstLead, false, false},
        {"unlinked unit, linked file whose members differ", own, firstLead, true, false},
        {"linked unit, file linked otherwise whose members differ", laterLead, firstLead, true, false},
        {"the same through the addressed mask only", laterLead, firstLead, true, true},
    };
    const auto setLinks = [](sim::Dump& d, const Links& links) {
        for (int ch = 0; ch < 6; ++ch)
            sim::PutWord(d, sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InLink : sim::off::OutLink),
                         links[static_cast<size_t>(ch)]);
    };
    ConnectAndReadBack();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Dump before = unit.Current();
        setLinks(before, c.unitLinks);
        unit.SetCurrent(before);
        unit.SetAddressedMaskOnly(c.addressedMaskOnly);
        // The file as this editor writes it: the members of a group hold their leader's settings;
        // otherwise each channel its own, down to a PEQ band and the band bypass.
        sim::Dump settings = Distinct(c.name);
        for (int ch = 0; ch < 6; ++ch) {
            const size_t band2 = sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InPeq : sim::off::OutPeq) +
                                 2 * sim::off::PeqBandSize;
            sim::PutWord(settings, band2, 100u + 5u * static_cast<unsigned>(ch));
            sim::PutWord(settings, sim::off::BandBypass + 2 * static_cast<size_t>(ch), 1u << ch);
        }
        sim::SimUnit maker;
        maker.SetCurrent(settings);
        for (int ch = 0; ch < 6 && !c.membersDiffer; ++ch) {
            const int base = ch < 2 ? 0 : 2;
            const unsigned mask = c.fileLinks[static_cast<size_t>(ch)];
            for (int k = base; k < (ch < 2 ? 2 : 6); ++k)
                if (k != ch && mask & (1u << (k - base)))
                    maker.Feed(sim::CommandFrame(1, sim::code::CopyChannel,
                                                 {static_cast<uint8_t>(ch), static_cast<uint8_t>(k)}));
        }
        sim::Dump fileDump = maker.Current();
        setLinks(fileDump, c.fileLinks);
        const std::string file = PresetFileOf(fileDump);
        const std::string path = File("links" + std::to_string(n++) + ".prs");
        ASSERT_TRUE(kv::WriteFileAtomic(path, file));

        unit.ClearReceived();
        OpenPresetFileOnline(path);
        ASSERT_TRUE(RunUntil([&] { return !AnyModal() && main->MainLink().PostOpenState() == 0; }, 10000));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(unit.RejectedCount(), 0);
        ExpectUnitAndImageHoldFile(file);
    }
}

// The gate page shows one input. With InB chosen there, the read-back after a connect, a preset file
// opened and a recall fill both inputs' gates from the unit; the page's title, its meter head and its
// curve stay InB's, and the next edit on the page goes to InB.
TEST_F(TransfersTest, GatePageKeepsShowingInBThroughEveryRefresh) {
    // Shown, so that clicks and keys reach the page; hidden before the fixture frees it, however the test
    // ends.
    main->Show();
    const std::shared_ptr<void> hide(nullptr, [this](void*) { main->Hide(); });
    // Settings whose two inputs' gate thresholds differ: the curve tells the inputs apart.
    const auto gates = [](sim::Dump d, unsigned thresholdA, unsigned thresholdB) {
        sim::PutWord(d, sim::off::ChannelRecord(0) + sim::off::InGate + 6, thresholdA);
        sim::PutWord(d, sim::off::ChannelRecord(1) + sim::off::InGate + 6, thresholdB);
        return d;
    };
    const auto click = [this](const char* name) {
        auto* c = main->Find<kv::TControl>(name);
        ASSERT_NE(c, nullptr) << name;
        const QPoint at = c->Widget()->mapTo(c->Widget()->window(), QPoint(c->Width() / 2, c->Height() / 2));
        QTest::mouseClick(c->Widget()->window()->windowHandle(), Qt::LeftButton, {}, at);
    };
    const auto expectInB = [this](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(Caption("lbGateName"), "In B  Gate");
        EXPECT_EQ(Caption("lbHeadGateIn"), "In B");
        EXPECT_EQ(main->Dynamics().GatePageChannel(), 1);
        ASSERT_NE(main->UnitControl()->GetGate(0).threshold, main->UnitControl()->GetGate(1).threshold);
        // The curve falls at InB's threshold; the threshold point sits beside it.
        const double t = (main->UnitControl()->GetGate(1).threshold - 180) * 0.5;
        auto* plot = main->Find<kv::TgXYPlot>("ipGate");
        ASSERT_NE(plot, nullptr);
        const kv::TgXYPlotChannel& curve = *plot->GetXYChannel(0);
        const kv::TgXYPlotChannel& point = *plot->GetXYChannel(1);
        ASSERT_EQ(curve.Count(), 3);
        EXPECT_EQ(curve.GetDataX(1), t);
        EXPECT_EQ(curve.GetDataY(1), t);
        EXPECT_EQ(curve.GetDataX(2), t);
        ASSERT_EQ(point.Count(), 1);
        EXPECT_FLOAT_EQ(point.GetDataX(0), t + 0.2);
    };
    // The next edit on the page: InB's threshold fader one page up. InB's gate alone is sent, and the
    // page shows InB's new threshold.
    const auto editInB = [&](const char* after) {
        SCOPED_TRACE(after);
        unit.ClearReceived();
        const unsigned before = main->UnitControl()->GetGate(1).threshold;
        auto* fader = main->Find<kv::TStTrackBar>("isGateThresholdInB");
        ASSERT_NE(fader, nullptr);
        QTest::keyClick(fader->Widget(), Qt::Key_PageUp);
        Step(50);
        EXPECT_NE(main->UnitControl()->GetGate(1).threshold, before);
        const auto sent = ReceivedOf(sim::code::Gate);
        ASSERT_FALSE(sent.empty());
        for (const auto& frame : sent)
            EXPECT_EQ(frame.payload.at(0), 1);
        ExpectUnitIsImage();
        expectInB(after);
    };

    click("pkbMenuGate");
    click("lbGateInB");
    ASSERT_EQ(Caption("lbGateName"), "In B  Gate");

    unit.SetCurrent(gates(sim::DefaultDump(), 20, 100));
    ConnectAndReadBack();
    expectInB("read-back");
    editInB("read-back");

    const std::string path = File("gates.prs");
    ASSERT_TRUE(kv::WriteFileAtomic(path, PresetFileOf(gates(sim::DefaultDump(), 150, 40))));
    OpenPresetFileOnline(path);
    ASSERT_TRUE(RunUntil([&] { return !AnyModal() && main->MainLink().PostOpenState() == 0; }, 10000));
    expectInB("preset file");
    editInB("preset file");

    unit.SetStored(6, gates(StoredPreset(6, "Gates"), 60, 130));
    PlanPick(recall, 7);
    main->bRecallClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit); }, 10000));
    ASSERT_EQ(main->CurrentPreset(), 6);
    expectInB("recall");
    editInB("recall");
}

// The progress window cannot be closed while its transfer runs: the window manager's close request
// (a real close event on its native window) does nothing, for the modal store as for the download
// that runs beside a disabled main window; the transfer goes on to its end.
TEST_F(TransfersTest, CloseRequestOnTheProgressWindowDuringATransferDoesNothing) {
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack();
    unit.DelayReplies(200, -1);
    int requests = 0;
    bool stayed = true;
    const auto requestClose = [&] {
        if (!process->Visible() || requests >= 3)
            return;
        ++requests;
        QCloseEvent close;
        QCoreApplication::sendEvent(process->Widget(), &close);
        process->Widget()->close();
        QCoreApplication::processEvents();
        stayed = stayed && process->Visible();
    };

    onStep = requestClose;
    PlanPick(store, 2, "Held open");
    main->bStoreClick(nullptr);
    onStep = nullptr;
    EXPECT_EQ(requests, 3);
    EXPECT_TRUE(stayed);
    ASSERT_TRUE(
        RunUntil([&] { return main->MainLink().GetTransferState() == tsIdle && !AnyModal(); }, 20000));
    EXPECT_TRUE(unit.SlotUsed(2));
    EXPECT_EQ(Caption("lbPstNum"), "U02");
    EXPECT_EQ(process->ProgressBar->Position(), 2);

    ASSERT_TRUE(kv::WriteFileAtomic(File("held.unt"), UnitFileOf(unit)));
    chosenFile = File("held.unt");
    requests = 0;
    onStep = requestClose;
    main->MainLink().DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return requests == 3; }, 5000));
    onStep = nullptr;
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(process->Visible());
    ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 60000));
    EXPECT_FALSE(process->Visible());
    EXPECT_EQ(unit.ResetCount(), 1);
    EXPECT_TRUE(messages.empty());
}

// The window manager's close request on the main window (its close box, through the native window):
// while a download runs it does nothing, and a quit dialog opened before it cannot end the program
// half-way; the download goes on to its end. Idle, the request opens the quit dialog above the main
// window.
TEST_F(TransfersTest, CloseRequestOnTheMainWindowDuringATransferDoesNothing) {
    const std::unique_ptr<kv::TfmExit> exitDialog(CreateDialogFor(*main, &TMainDialogs::exit));
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack();
    main->Show();
    ASSERT_NE(main->Widget()->windowHandle(), nullptr);
    const auto requestClose = [&] {
        QCloseEvent close;
        QCoreApplication::sendEvent(main->Widget()->windowHandle(), &close);
        QCoreApplication::processEvents();
    };

    unit.DelayReplies(200, -1);
    ASSERT_TRUE(kv::WriteFileAtomic(File("held.unt"), UnitFileOf(unit)));
    chosenFile = File("held.unt");
    main->MainLink().DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return !ReceivedOf(sim::code::Download).empty(); }, 5000));
    ASSERT_TRUE(process->Visible());
    requestClose();
    EXPECT_FALSE(exitDialog->Visible());
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(kv::Application->Terminated());
    // The quit dialog a user left open before the download: its OK does not end the program now.
    exitDialog->Show();
    exitDialog->btnOK->Click();
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(main->ExitConfirmed());
    EXPECT_FALSE(kv::Application->Terminated());
    ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 60000));
    EXPECT_EQ(unit.ResetCount(), 1);
    EXPECT_TRUE(messages.empty());

    // Idle: the quit dialog, owned by the main window, so that the window manager keeps it above it.
    requestClose();
    ASSERT_TRUE(exitDialog->Visible());
    ASSERT_NE(exitDialog->Widget()->windowHandle(), nullptr);
    EXPECT_EQ(exitDialog->Widget()->windowHandle()->transientParent(), main->Widget()->windowHandle());
    exitDialog->btnCancel->Click();
    EXPECT_TRUE(main->Visible());
    requestClose();
    exitDialog->btnOK->Click();
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(kv::Application->Terminated());
}

} // namespace
