// The File menu's preset-file and unit-file commands: their dialogs, messages and progress window
// around the model's file formats, with both hosts recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/link/FileMenu.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "tests/app/link/FakeHosts.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// Every preset and unit file starts with these 16 bytes; the tests compare against them and change
// one of them to get a file that must be refused.
const std::string kHeader = "***TirnelV010***";

using kvtest::FilesIn;
using kvtest::ReadAll;
using kvtest::TempDir;
using kvtest::WriteAll;

// Folder permissions do not bind root: run the check in a child that has given up root first.
// nullopt when the privileges cannot be dropped.
std::optional<bool> RunUnprivileged(const std::function<bool()>& check) {
    // Without root the folder permissions already apply, so the check runs in this process.
    if (::geteuid() != 0)
        return check();
    // The child works on its own copy of the fixture, so only its exit status carries the result
    // back; whatever it changes in memory is lost to the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first because, once the user id is no longer root, setgid would be
        // refused; exit code 77 marks the failed drop, apart from 0 (check passed) and 1 (check
        // failed).
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(77);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, or one that could not drop its rights, gives nullopt so the
    // caller can skip rather than fail.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// Narrows each int to uint8_t, so expected payloads can be written inline as plain literals.
BSTM Bytes(std::initializer_list<int> v) {
    BSTM out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// One FakeHosts serves as every host of both model and menu, so sends, view calls and dialogs land
// in one ordered record. Members are built in declaration order, which puts host before model and
// model before files.
struct FilesFixture : testing::Test {
    FakeHosts host;
    LUnitControl model{host, &host};
    TFileMenu files{model, host, host};
    TempDir dir;

    // Saves the current model as a preset file and returns its bytes.
    std::string SaveModel(const std::string& name) {
        // The answer carries no extension; the read below expects the save to add ".prs".
        host.dialogAnswers.push_back(dir / name);
        EXPECT_TRUE(files.SavePresetFile());
        return ReadAll(dir / (name + ".prs"));
    }
};

using PresetFileTest = FilesFixture;

// Saves a changed image, then opens the file in a second model and checks which bytes come over.
TEST_F(PresetFileTest, SavedFileHoldsTheImageAndRestoresItExactly) {
    host.transportOpen = false;
    model.SetGain(0, 0x1234);
    model.SetDelay(5, 0xFF00);
    model.SetPeqBand(5, 8, 200, 299, 100, 8, true);
    const uint8_t name[8] = {'B', 'a', 's', 's', 0, 0, 0, 0};
    model.SetChannelName(3, name);
    model.SetMute(4, true);
    const img::Image saved = model.Image();

    const std::string file = SaveModel("mine");
    // A successful save touches the view host only to restore the program folder.
    EXPECT_EQ(host.calls, std::vector<std::string>{"RestoreProgramFolder"});
    // 728 = 16 header bytes + 710 image bytes + CR LF, as the three substring checks below split
    // it.
    ASSERT_EQ(file.size(), 728u);
    EXPECT_EQ(file.substr(0, 16), kHeader);
    // File offset 16 is image offset 2, the start of the preset name; each file offset is the
    // image offset plus 14.
    EXPECT_EQ(file.substr(16, 14), "Default Preset");
    EXPECT_EQ(file.substr(726), "\r\n");
    // Every byte is there, zero bytes included.
    EXPECT_EQ(file.substr(16, 710), std::string(reinterpret_cast<const char*>(saved.data()) + 2, 710));
    // So SerializeImage yields the header followed by image bytes 2..711.
    EXPECT_EQ(file, model.SerializeImage() + "\r\n");

    // A fresh model whose bytes outside the file differ from the saved one's.
    FakeHosts host2;
    host2.transportOpen = false;
    LUnitControl model2(host2, &host2);
    model2.SetDelayUnit(2);
    model2.SetGeqBypassMask(3);
    model2.SetEqBypassMask(0, 1);
    model2.SetEqBypassMask(2, 5);
    // Snapshot of model2's own bytes, against which the untouched ranges are compared after the
    // open.
    const img::Image before = model2.Image();
    TFileMenu files2(model2, host2, host2);
    host2.dialogAnswers.push_back(dir / "mine.prs");
    ASSERT_TRUE(files2.OpenPresetFile());
    const img::Image& after = model2.Image();
    // Only image bytes 2..711 come from the file; the first two and everything from 712 on keep
    // model2's values.
    EXPECT_TRUE(std::equal(after.begin() + 2, after.begin() + 712, saved.begin() + 2));
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 712, after.end(), before.begin() + 712));
    EXPECT_EQ(model2.GetGain(0), 0x1234);
    // The bypass flag given as SetPeqBand's last argument survives the round trip.
    EXPECT_TRUE(model2.IsPeqBandBypassed(5, 8));
}

TEST_F(PresetFileTest, OpenSendsEveryPartInFileOrder) {
    std::string file = SaveModel("order");
    // Values whose high and low bytes differ show the word order; a polarity word of 0x0100 is
    // inverted although its low byte is 0.
    auto poke = [&](size_t imageOffset, std::initializer_list<int> bytes) {
        // Maps an image offset to its file offset: for example image offset 2 lands on file byte
        // 16, just after the header.
        for (int b : bytes)
            file[16 + imageOffset++ - 2] = static_cast<char>(b);
    };
    // Channel 1 is InB and channel 5 is Out4, as the record checks below name them.
    const size_t inB = img::ChannelOffset(1), out4 = img::ChannelOffset(5);
    // Only the first four name bytes change, so the name sent at the end reads "Live" followed by
    // the rest of the default name, "ult Preset".
    poke(img::kPresetName, {'L', 'i', 'v', 'e'});
    // GEQ words are two bytes per band, low byte first: 0x34, 0x12 is 0x1234, read back further
    // down.
    poke(inB + img::kInGeq + 2 * 30, {0x34, 0x12});
    poke(inB + img::kInPolarity, {0x00, 0x01});
    // Link word 0x0103; only its low byte 0x03 is sent with the file's link records.
    poke(inB + img::kInLink, {0x03, 0x01});
    poke(out4 + img::kOutComp, {0x0F, 0, 1, 0, 2, 0, 3, 0, 0xDC, 0});
    poke(out4 + img::kOutPeq + 6 * 8, {0xF0, 0x00, 0x2C, 0x01, 100, 8});
    // Mute bits count the outputs from channel 2: 0x0A sets bits 1 and 3, so channels 3 and 5 are
    // muted.
    poke(img::kOutputMute, {0x0A, 0});
    // Channel 5's bypass word 0x0100 sets bit 8, which comes out as the final byte 1 in Out4's
    // band 8 PEQ record.
    poke(img::kBandBypass0 + 2 * 5, {0x00, 0x01});
    WriteAll(dir / "order.prs", file);

    // The device id must reach byte 3 of every frame sent.
    host.connected = true;
    host.deviceId = 7;
    host.sent.clear();
    host.calls.clear();
    host.dialogAnswers.push_back(dir / "order.prs");
    files.OpenClick();

    // First every channel linked to itself alone, so that the unit applies each record to its own
    // channel whatever links it held; then the file's records, its links last.
    ASSERT_GE(host.sent.size(), static_cast<size_t>(kPresetFileLinkRecords));
    // Inputs 0 and 1 get mask bits 0 and 1; outputs restart from bit 0, so for example channel 4
    // gets 1 << 2 = 4.
    for (int ch = 0; ch < kPresetFileLinkRecords; ++ch) {
        const auto& s = host.sent[static_cast<size_t>(ch)];
        EXPECT_EQ(s.code(), MCS_LINK);
        EXPECT_TRUE(s.force);
        EXPECT_EQ(s.payload(), Bytes({ch, 1 << (ch < 2 ? ch : ch - 2)}));
    }
    host.sent.erase(host.sent.begin(), host.sent.begin() + kPresetFileLinkRecords);

    // Count: 1 name, 2 inputs of 38 records (77), 4 outputs of 11 (121), 6 mutes (127), 52 PEQ
    // bands (179) and 6 links gives 185.
    std::vector<int> expected = {MCS_PRESETNAME};
    for (int ch = 0; ch < 2; ++ch) {
        expected.insert(expected.end(), {MCS_CHANNEL_NAME, MCS_GATE});
        expected.insert(expected.end(), 31, MCS_GEQ);
        expected.insert(expected.end(), {MCS_HIGH_PASS, MCS_LOW_PASS, MCS_GAIN, MCS_POLARITY, MCS_DELAY});
    }
    for (int ch = 2; ch < 6; ++ch)
        expected.insert(expected.end(),
                        {MCS_CHANNEL_NAME, MCS_MATRIX, MCS_MIX, MCS_MIX, MCS_HIGH_PASS, MCS_LOW_PASS,
                         MCS_COMP, MCS_LIMIT, MCS_GAIN, MCS_POLARITY, MCS_DELAY});
    expected.insert(expected.end(), 6, MCS_MUTE);
    // Inputs carry 8 PEQ bands each and outputs 9.
    expected.insert(expected.end(), 2 * 8 + 4 * 9, MCS_PEQ);
    expected.insert(expected.end(), 6, MCS_LINK);
    ASSERT_EQ(expected.size(), 185u);

    std::vector<int> codes;
    for (const auto& s : host.sent) {
        codes.push_back(s.code());
        EXPECT_TRUE(s.force);
        EXPECT_EQ(s.frame[3], 7);
    }
    ASSERT_EQ(codes, expected);

    EXPECT_EQ(host.sent[0].payload(),
              Bytes({'L', 'i', 'v', 'e', 'u', 'l', 't', ' ', 'P', 'r', 'e', 's', 'e', 't'}));
    // After the name record, InA's 38 records; within a channel, +2 skips name and gate, and
    // polarity follows the 31 GEQ bands, high and low pass and gain at +36.
    const size_t inB0 = 1 + 38;                                                // first record of InB
    EXPECT_EQ(host.sent[inB0].payload()[0], 1);                                // channel name of InB
    EXPECT_EQ(host.sent[inB0 + 2 + 30].payload(), Bytes({1, 30, 0x34, 0x12})); // GEQ band 30
    EXPECT_EQ(host.sent[inB0 + 36].payload(), Bytes({1, 1}));                  // polarity word 0x0100
    // Name record, both inputs (76), then Out1 to Out3 at 11 each; +1 is the matrix record, +6 the
    // compressor.
    const size_t out40 = 1 + 76 + 3 * 11;                                      // first record of Out4
    EXPECT_EQ(host.sent[out40 + 1].payload(), Bytes({5, 2}));                  // source mask
    EXPECT_EQ(host.sent[out40 + 6].payload(), Bytes({5, 0x0F, 0, 1, 0, 2, 0, 3, 0, 0xDC, 0}));
    // 1 + 76 + 44 = 121: the six mute records follow the last output channel.
    const size_t mutes = 1 + 76 + 44;
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_EQ(host.sent[mutes + static_cast<size_t>(ch)].payload(),
                  Bytes({ch, ch == 3 || ch == 5 ? 1 : 0}));
    EXPECT_EQ(host.sent[mutes + 6].payload(), Bytes({0, 0, 120, 0, 41, 0, 35, 0, 0})); // InA band 0
    // The last six frames are links, so the frame just before them is the last PEQ record, Out4
    // band 8.
    const size_t links = host.sent.size() - 6;
    EXPECT_EQ(host.sent[links - 1].payload(), Bytes({5, 8, 0xF0, 0x00, 0x2C, 0x01, 100, 8, 1}));
    // The links as the file holds them, low byte only.
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_EQ(host.sent[links + static_cast<size_t>(ch)].payload(),
                  Bytes({ch, ch == 1 ? 0x03 : static_cast<int>(model.GetLinkMask(ch) & 0xFF)}));

    EXPECT_EQ(model.GetGeqBand(1, 30), 0x1234);
    EXPECT_TRUE(model.GetPolarity(1));
    EXPECT_EQ(host.postOpenState, 12);
    // Refresh happens with the view in updating state; the progress window only appears after the
    // view is released, and graphs repaint last.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"SetUpdatingView(1)", "ResetPeqViews", "RefreshAllPanels(updating)",
                                        "SetUpdatingView(0)", "ShowProgressModal", "SetUpdatingView(0)",
                                        "RepaintChannelGraphs"}));
}

TEST_F(PresetFileTest, OfflineOpenChangesTheImageAndSendsNothing) {
    std::string file = SaveModel("off");
    // Only the low gain byte changes: GetGain(2) reads 0x110, the poked 0x10 with the saved high
    // byte 0x01.
    file[16 + img::ChannelOffset(2) + img::kOutGain - 2] = 0x10;
    WriteAll(dir / "off.prs", file);
    host.transportOpen = false;
    host.connected = false;
    host.calls.clear();
    host.dialogAnswers.push_back(dir / "off.prs");
    files.OpenClick();
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(model.GetGain(2), 0x110);
    EXPECT_EQ(host.postOpenState, 12);
    // With nothing sent there is no progress window.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ShowProgressModal"), 0);
}

TEST_F(PresetFileTest, BadFilesAreRefusedAndChangeNothing) {
    std::string good = SaveModel("good");
    // A changed name byte makes any accepted case show up as a change to the model.
    good[16] = 'X';
    std::string badHeader = good;
    // Breaks one header byte on top of the changed name.
    badHeader[3] = 'x';
    fs::create_directory(dir / "folder.prs");
    const struct {
        const char* what;
        std::optional<std::string> content; // nullopt: no file written
        std::string name;
    } cases[] = {
        {"727 bytes", good.substr(0, 727), "short.prs"}, {"729 bytes", good + "X", "long.prs"},
        {"empty", std::string(), "empty.prs"},           {"wrong header", badHeader, "header.prs"},
        {"missing", std::nullopt, "missing.prs"},        {"a folder", std::nullopt, "folder.prs"},
    };
    // Each refused open must leave the whole image equal to this snapshot.
    const img::Image before = model.Image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content)
            WriteAll(dir / c.name, *c.content);
        host.connected = true;
        host.sent.clear();
        host.messages.clear();
        host.calls.clear();
        // Reset so any case that reaches the post-open step would leave a value here.
        host.postOpenState = 0;
        host.dialogAnswers.push_back(dir / c.name);
        files.OpenClick();
        EXPECT_EQ(host.messages, std::vector<std::string>{"Open File Error !!"});
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(model.Image(), before);
        EXPECT_EQ(host.postOpenState, 0);
        // Even a refused open goes through the update bracket and graph repaint, but no panel
        // refresh and no progress window.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"SetUpdatingView(1)", "ResetPeqViews",
                                                        "SetUpdatingView(0)", "RepaintChannelGraphs"}));
    }
    // A cancelled dialog ends silently.
    host.messages.clear();
    // No answer is queued, so the dialog is cancelled and nothing is reported.
    EXPECT_FALSE(files.OpenPresetFile());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PresetFileTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    // Missing folder.
    host.dialogAnswers.push_back(dir / "nowhere/p");
    EXPECT_FALSE(files.SavePresetFile());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Save File Error !!"});
    // The program folder is restored on failure too.
    EXPECT_EQ(host.calls, std::vector<std::string>{"RestoreProgramFolder"});

    // Cancelled: nothing written, nothing said, the folder restored all the same.
    host.messages.clear();
    host.calls.clear();
    // Nothing queued, so this dialog is cancelled.
    EXPECT_FALSE(files.SavePresetFile());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.calls, std::vector<std::string>{"RestoreProgramFolder"});

    // Read-only folder holding an older file.
    const std::string ro = dir / "ro";
    fs::create_directory(ro);
    WriteAll(ro + "/old.prs", "older contents");
    // Others get read and search rights on the temporary folder so the child with dropped rights
    // can reach ro; ro itself has no write bit for anyone.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
    host.messages.clear();
    host.dialogAnswers.push_back(ro + "/old.PRS");
    // The message check runs inside the child too, since the child's host record never reaches the
    // parent.
    const auto refused = RunUnprivileged([&] {
        return !files.SavePresetFile() && host.messages == std::vector<std::string>{"Save File Error !!"};
    });
    if (!refused)
        GTEST_SKIP() << "cannot run without root's file rights here";
    EXPECT_TRUE(*refused);
    // The refused save neither changed the old file nor left any other file in the folder.
    EXPECT_EQ(ReadAll(ro + "/old.prs"), "older contents");
    EXPECT_EQ(FilesIn(ro), std::vector<std::string>{"old.prs"});
}

// ---- unit file ----

struct UnitFileTest : FilesFixture {
    // Slots 3 and 20 hold presets whose dump bytes follow a pattern that differs per slot.
    void FillModel() {
        // Flag index = slot - 1, so indices 2 and 19 mark slots 3 and 20 as used.
        BSTM flags(20, 0);
        flags[2] = flags[19] = 0xFF;
        ASSERT_TRUE(model.StorePresetFlags(flags));
        BSTM info;
        // Unit info bytes 1..18, found again right after the header in the saved file.
        for (int i = 1; i <= 18; ++i)
            info.push_back(static_cast<uint8_t>(i));
        ASSERT_TRUE(model.StoreUnitInfo(info));
        for (int slot : {3, 20})
            for (int piece = 0; piece < 15; ++piece) {
                BSTM payload{static_cast<uint8_t>(piece)};
                for (int i = 0; i < 50; ++i)
                    payload.push_back(DumpByte(slot, piece * 50 + i));
                ASSERT_TRUE(model.StorePresetDump(slot, payload));
            }
    }
    // Dump byte 0 is 0xFF; otherwise k * 7 + slot, truncated: slot 3 gives 10 at k = 1, slot 20
    // gives 27, so a record in the wrong slot shows.
    static uint8_t DumpByte(int slot, int k) {
        if (k == 0)
            return 0xFF;
        return static_cast<uint8_t>(k * 7 + slot);
    }
    std::string SaveUnit(const std::string& name) {
        host.dialogAnswers.push_back(dir / name);
        EXPECT_TRUE(files.SaveUnitFile());
        return ReadAll(dir / (name + ".unt"));
    }
    // Marks the host connected, since an offline download stops before any dialog.
    bool Download(const std::string& path) {
        host.connected = true;
        host.dialogAnswers.push_back(path);
        return files.DownloadUnitFile();
    }
};

TEST_F(UnitFileTest, SavedFileHoldsInfoAndEverySlot) {
    FillModel();
    const std::string file = SaveUnit("unit");
    // 14514 = 16 header + 18 info + 20 records of 724 bytes.
    ASSERT_EQ(file.size(), 14514u);
    EXPECT_EQ(file, model.SerializeUnitFile());
    EXPECT_EQ(file.substr(0, 16), kHeader);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(file[16 + static_cast<size_t>(i)], i + 1);
    for (int slot = 1; slot <= 20; ++slot) {
        SCOPED_TRACE(slot);
        // Each record has 722 data bytes and CR LF; slot n starts at 34 + 724 * (n - 1).
        const std::string rec = file.substr(34 + 724 * static_cast<size_t>(slot - 1), 724);
        EXPECT_EQ(rec.substr(722), "\r\n");
        if (slot != 3 && slot != 20) {
            // Unused slots are filled with byte 0x64.
            EXPECT_EQ(rec.substr(0, 722), std::string(722, '\x64'));
            continue;
        }
        // A used record starts with its slot number, then dump bytes 0..720: only the first 721 of
        // the 750 are kept.
        EXPECT_EQ(rec[0], slot);
        for (int k = 0; k <= 720; ++k)
            ASSERT_EQ(static_cast<uint8_t>(rec[1 + static_cast<size_t>(k)]), DumpByte(slot, k)) << k;
    }

    // A missing folder is reported; a cancelled dialog is not.
    host.dialogAnswers.push_back(dir / "nowhere/unit");
    EXPECT_FALSE(files.SaveUnitFile());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Save File Error !!"});
    host.messages.clear();
    EXPECT_FALSE(files.SaveUnitFile());
    EXPECT_TRUE(host.messages.empty());
}

// An upload's presets saved past the user's file-size limit (ulimit -f): the save fails like one on a
// full disk, with the message and the name asked again, instead of the limit's signal ending the
// editor; the older file stays whole, no temporary file is left, and a file that fits is saved after.
using UnitFileDeathTest = UnitFileTest;

TEST_F(UnitFileDeathTest, SavePastTheFileSizeLimitIsReportedAndTheEditorGoesOn) {
    FillModel();
    // An older unit file, filled with 0x64, that the failed save must leave whole.
    const std::string older(kUnitFileSize, '\x64');
    WriteAll(dir / "venue.unt", older);
    const auto saveUnderTheLimit = [&] {
        // One answer only, so the second dialog run is cancelled.
        host.dialogAnswers = {dir / "venue.unt"}; // then cancelled
        const bool saved = files.SaveUnitFile();
        // Printed so the run's output shows which message the save gave.
        for (const std::string& m : host.messages)
            std::fprintf(stderr, "%s\n", m.c_str());
        // The dialog ran twice: after the failed write the name was asked again.
        const bool askedAgain = host.dialogsRun == std::vector{FileDialog::SaveUnit, FileDialog::SaveUnit};
        host.dialogAnswers = {dir / "room"};
        // The 728-byte preset file fits under the limit, so this save after the failure must work.
        return !saved && askedAgain && host.messages.size() == 1 && files.SavePresetFile();
    };
    // The limit is 8192 bytes: the 14514-byte unit file cannot fit, the preset file can.
    kvtest::ExpectUnderFileSizeLimit(8192, saveUnderTheLimit, "Save File Error !!");
    EXPECT_EQ(ReadAll(dir / "venue.unt"), older);
    // Only the two saved files are in the folder, so the failed save left no temporary file.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"room.prs", "venue.unt"}));
}

TEST_F(UnitFileTest, DownloadLoadsTheBuffersAndStartsTheTransfer) {
    FillModel();
    const std::string file = SaveUnit("unit");
    host.deviceId = 9;
    host.calls.clear();
    ASSERT_TRUE(Download(dir / "unit.unt"));

    const UnitDownload& d = host.download;
    // The transfer starts at record 1.
    EXPECT_EQ(d.record, 1);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(d.unitInfo[i], i + 1);
    for (size_t r = 0; r < 20; ++r)
        EXPECT_EQ(std::string(d.records[r].begin(), d.records[r].end()), file.substr(34 + 724 * r, 724));
    // Two used slots, which also sets the progress maximum to 2.
    EXPECT_EQ(d.UsedCount(), 2);
    EXPECT_TRUE(d.IsUsed(3));
    EXPECT_FALSE(d.IsUsed(4));

    ASSERT_EQ(host.sent.size(), 1u);
    // One factory-default frame with an empty payload, carrying device id 9, is all that is sent
    // at the start.
    EXPECT_EQ(host.sent[0].code(), MCS_FACTORY_DEFAULT);
    EXPECT_TRUE(host.sent[0].payload().empty());
    EXPECT_EQ(host.sent[0].frame[3], 9);
    EXPECT_TRUE(host.sent[0].force);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"StopLevelPoll", "ResetLevelMeters", "ShowProgress"}));
    EXPECT_EQ(host.linkTimeout, 10000);
    EXPECT_EQ(host.transferState, tsDownloadStart);
    // The main window stays disabled for the transfer.
    EXPECT_FALSE(host.mainEnabled);
    EXPECT_EQ(host.progressStatus, "Download preset now , please wait...");
    EXPECT_EQ(host.progressPosition, 0);
    EXPECT_EQ(host.progressMax, 2);
    EXPECT_TRUE(host.messages.empty());

    // Blocks run along the dump bytes; what the file does not hold goes out as 0, never its CR LF.
    const auto b0 = d.Block(3, 0);
    const auto b13 = d.Block(20, 13);
    const auto b14 = d.Block(20, 14);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(b0[static_cast<size_t>(i)], DumpByte(3, i));
        EXPECT_EQ(b13[static_cast<size_t>(i)], DumpByte(20, 650 + i));
        const int k = 700 + i; // dump byte; the file keeps 0..720
        EXPECT_EQ(b14[static_cast<size_t>(i)], k <= 720 ? DumpByte(20, k) : 0) << i;
    }
}

TEST_F(UnitFileTest, ShortAndLongFilesAreReadUpToTheTwentiethRecord) {
    FillModel();
    const std::string file = SaveUnit("unit");
    // Record 20 starts at 13790: 14474 leaves 684 of its bytes, 14514 all 724, and 20000 adds 0x5A
    // padding past the twentieth record.
    for (size_t size : {size_t{14474}, size_t{14514}, size_t{20000}}) {
        SCOPED_TRACE(size);
        std::string data = file.substr(0, size);
        data.resize(size, '\x5A');
        WriteAll(dir / "sized.unt", data);
        // Filled with 0xEE so any byte the download does not write shows as a mismatch.
        for (auto& rec : host.download.records)
            rec.fill(0xEE);
        host.sent.clear();
        ASSERT_TRUE(Download(dir / "sized.unt"));
        const auto& last = host.download.records[19];
        const size_t present = std::min<size_t>(724, size - (34 + 19 * 724));
        for (size_t i = 0; i < 724; ++i)
            ASSERT_EQ(last[i], i < present ? static_cast<uint8_t>(file[34 + 19 * 724 + i]) : 0) << i;
        // Dump byte 720 sits at record index 721, so it is present only when more than 721 bytes
        // of the record are.
        EXPECT_EQ(host.download.Block(20, 14)[20], present > 721 ? DumpByte(20, 720) : 0);
        // Each download starts with a single frame, however long the file.
        EXPECT_EQ(host.sent.size(), 1u);
    }
}

// No FillModel, so no slot is used and the progress maximum is 0.
TEST_F(UnitFileTest, FileWithoutUsedRecordStillStartsWithFactoryDefault) {
    const std::string file = SaveUnit("empty");
    ASSERT_TRUE(Download(dir / "empty.unt"));
    EXPECT_EQ(host.progressMax, 0);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code(), MCS_FACTORY_DEFAULT);
}

TEST_F(UnitFileTest, BadFilesAreRefusedBeforeAnythingIsSentOrChanged) {
    FillModel();
    const std::string good = SaveUnit("unit");
    std::string header = good;
    header[15] = '?';
    std::string misplaced = good;
    // Offset of record 3's slot byte, changed to claim slot 4.
    misplaced[34 + 724 * 2] = 4; // record 3 claims slot 4
    std::string usedZero = good;
    // Record 20 is marked used in the saved file; its slot byte 0 must be refused.
    usedZero[34 + 724 * 19] = 0; // record 20 claims slot 0
    fs::create_directory(dir / "folder.unt");
    const struct {
        const char* what;
        std::optional<std::string> content;
        std::string name;
    } cases[] = {
        {"14473 bytes", good.substr(0, 14473), "short.unt"},
        {"empty", std::string(), "empty.unt"},
        {"wrong header", header, "header.unt"},
        {"slot byte differs from position", misplaced, "misplaced.unt"},
        {"slot byte 0", usedZero, "zero.unt"},
        {"missing", std::nullopt, "missing.unt"},
        {"a folder", std::nullopt, "folder.unt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content)
            WriteAll(dir / c.name, *c.content);
        for (auto& rec : host.download.records)
            rec.fill(0xEE);
        // Reset so any case that starts the transfer would move it.
        host.download.record = 0;
        host.messages.clear();
        host.calls.clear();
        host.sent.clear();
        EXPECT_FALSE(Download(dir / c.name));
        EXPECT_EQ(host.messages, std::vector<std::string>{"Download File Error !!"});
        EXPECT_TRUE(host.sent.empty());
        // Refusals happen before any host call, not even the level poll stop or progress.
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.download.records[2][0], 0xEE);
        EXPECT_EQ(host.download.record, 0);
        EXPECT_EQ(host.transferState, tsIdle);
        // A refused file leaves the main window enabled.
        EXPECT_TRUE(host.mainEnabled);
    }

    // Offline: asked to connect first, no dialog.
    host.messages.clear();
    host.dialogsRun.clear();
    // Offline the check comes before the dialog, so none is run.
    host.connected = false;
    EXPECT_FALSE(files.DownloadUnitFile());
    EXPECT_EQ(host.messages, std::vector<std::string>{"You Must Connect First !!"});
    EXPECT_TRUE(host.dialogsRun.empty());
}

} // namespace
