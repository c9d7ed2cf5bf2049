// A whole session with a unit that answers every request as asked: connect and read-back, edits, a
// recall, a store, an upload, a preset file and a download. The frames the unit receives are compared
// with the log of the same session kept in tests/app/data: the rules that decide what counts as an
// answer must not change a single frame of a clean session, nor their order (level polls aside, whose
// number depends on how long each step takes).

#include "app/link/MainLink.h"
#include "tests/app/TransfersFixture.h"

#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace linktest;

class CleanSessionTest : public TransfersFixture {
protected:
    // One line a command: its code and payload in hexadecimal.
    static std::string FrameLog(const std::vector<sim::Command>& got) {
        std::string log;
        char hex[4];
        for (const sim::Command& cmd : got) {
            if (cmd.code == sim::code::Levels)
                continue;
            std::snprintf(hex, sizeof hex, "%02X", cmd.code);
            log += hex;
            log += ' ';
            for (uint8_t b : cmd.payload) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                log += hex;
            }
            log += '\n';
        }
        return log;
    }
};

TEST_F(CleanSessionTest, SendsTheFramesOfItsLog) {
    unitOnVirtualClock = true;
    unit.SetStored(2, StoredPreset(2, "Lobby"));
    unit.SetStored(5, StoredPreset(5, "Ballroom"));
    unit.SetUnitInfo(CountingInfo(0x30));
    Attach(Wire::Serial, "127.0.0.25");
    ASSERT_TRUE(RunUntil([&] { return ReadBackDone(); }, 30000));
    Step(100);

    // Edits, each answered before the next.
    LUnitControl& model = *main->UnitControl();
    model.SetGain(0, 300);
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 5000));
    model.SetMute(3, true);
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 5000));
    model.SetDelay(4, 480);
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 5000));

    // Recall U05, then store as U07.
    PlanPick(recall, 6);
    main->bRecallClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit) && LinkIdle(); }, 20000));
    PlanPick(store, 7, "Clean");
    main->bStoreClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 20000));

    // Upload into a unit file.
    chosenFile = File("session");
    main->MainLink().UploadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(File("session.unt")) && LinkIdle(); }, 60000));

    // A preset file of the stored U02.
    ASSERT_TRUE(kv::WriteFileAtomic(File("lobby.prs"), PresetFileOf(unit.Stored(2))));
    chosenFile = File("lobby.prs");
    main->MainLink().OpenClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return main->MainLink().PostOpenState() == 0 && LinkIdle(); }, 60000));

    // The unit file back into the unit: it ends with the reset and the link closed.
    chosenFile = File("session.unt");
    main->MainLink().DownloadClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 60000));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(unit.ResetCount(), 1);

    const std::string log = FrameLog(unit.Received());
    const std::string path = std::string(KV_APP_TEST_DATA) + "/clean-session.frames";
    if (const char* write = std::getenv("KV_WRITE_FRAME_LOG"); write && std::strcmp(write, "1") == 0) {
        std::ofstream(path, std::ios::binary) << log;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(log, want.str());
}

} // namespace
