// A unit whose answer to one kind of request comes with its code byte garbled on the line, once, into
// each other reply code the editor knows. The check byte is not verified, so the frame arrives looking
// like another reply; it is no answer to the request in flight. Nothing in the model, on screen or in a
// file takes it: the request goes again one reply timeout later and the step ends as it ends with a
// clean unit (a level poll is not asked again: the next poll asks).

#include "app/link/MainLink.h"
#include "app/pages/LinkingPage.h"
#include "tests/app/TransfersFixture.h"

#include "platform/core/FileIO.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <utility>

namespace {

using namespace linktest;

// The reply codes the editor acts on.
constexpr uint8_t kKnownCodes[] = {
    MCS_ACK,         MCS_PROBE,       MCS_IDENTITY, MCS_CURRENT_PRESET,    MCS_READ_EEPROM,
    MCS_READ_PARAMS, MCS_PARAM_BLOCK, MCS_DOWNLOAD, MCS_READ_PRESET_BLOCK, MCS_PRESET_NAME,
    MCS_LOCK_STATUS, MCS_PASS_SUBMIT, MCS_LEVELS};

// What the user does that sends the request.
enum class Doing { LevelPoll, Connect, ReadBack, Upload, Recall, Store, Download };

struct InPlaceOf {
    const char* name;
    Doing step;
    uint8_t answer; // the code of the answer that comes garbled
    int number;     // its payload byte 0, -1 any
    int skip;       // answers of that code and number that pass first
};

void PrintTo(const InPlaceOf& c, std::ostream* os) {
    *os << c.name;
}

class NoAnswerTest : public TransfersFixture, public ::testing::WithParamInterface<InPlaceOf> {
protected:
    // What the editor holds and shows of the unit.
    struct Held {
        std::string number, name;
        std::vector<std::string> names; // the recall list's, U01..U20
        std::vector<bool> flags;        // the preset slots'
        std::vector<uint8_t> image;
        bool operator==(const Held&) const = default;
    };
    Held Now() {
        Held h{Caption("lbPstNum"), Caption("lbPstName"), {}, {}, {}};
        for (int n = 1; n <= 20; ++n) {
            h.names.push_back(recall->PresetName(n));
            h.flags.push_back(main->UnitControl()->IsPresetSlotUsed(n - 1));
        }
        const auto& image = main->UnitControl()->Image();
        h.image.assign(image.begin(), image.end());
        return h;
    }

    // A level reply whose bytes would do harm read as another reply: preset 5, a name, a locked panel,
    // slot flags that differ from the unit's.
    static sim::Bytes HarmfulLevels() {
        sim::Bytes levels(kLevelsPayload, 0xFF);
        levels[0] = 5;
        const char name[] = "GARBLED       ";
        std::copy(name, name + 14, levels.begin() + 1);
        return levels;
    }

    bool LinkIdle() {
        return !AnyModal() && main->MainLink().GetTransferState() == tsIdle &&
               main->MainLink().IsLinkDrained();
    }

    // The search's probe waits only 100 ms for its answer: short steps until the unit is online.
    void Reconnect() {
        const uint64_t step = std::exchange(stepMs, 10);
        main->MainLink().pkbMenuLinkClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return main->IsOnline(); }, 30000));
        stepMs = step;
        ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit); }, 30000));
        Step(100);
    }

    // Runs the step once; the file an upload writes goes to `file`.
    void Run(Doing step, const std::string& file) {
        switch (step) {
        case Doing::LevelPoll: {
            const size_t polls = ReceivedOf(sim::code::Levels).size();
            ASSERT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::Levels).size() >= polls + 3; }, 5000));
            break;
        }
        case Doing::Connect:
            Disconnect();
            Reconnect();
            break;
        case Doing::ReadBack:
            main->Linking().ResyncAfterLink();
            ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit) && LinkIdle(); }, 60000));
            break;
        case Doing::Upload:
            chosenFile = file;
            main->MainLink().UploadClick(nullptr);
            ASSERT_TRUE(
                RunUntil([&] { return std::filesystem::exists(file + ".unt") && LinkIdle(); }, 60000));
            break;
        case Doing::Recall:
            PlanPick(recall, 3);
            main->bRecallClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return ReadBackEnded(unit) && LinkIdle(); }, 60000));
            break;
        case Doing::Store:
            PlanPick(store, 4, "Stored again");
            main->bStoreClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 60000));
            break;
        case Doing::Download:
            chosenFile = File("in.unt");
            main->MainLink().DownloadClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 120000));
            Reconnect();
            break;
        }
        Step(100);
    }
};

TEST_P(NoAnswerTest, IsAskedAgainAndTheStepEndsAsWithACleanUnit) {
    const InPlaceOf c = GetParam();
    unitOnVirtualClock = true;
    // The unit answers at once: no time shorter than the level poll's matters here.
    stepMs = 100;
    DressUnitWithPresets();
    unit.SetCurrentPreset(2);
    unit.SetLevels(HarmfulLevels());
    ConnectAndReadBack();
    if (c.step != Doing::LevelPoll)
        main->MainLink().StopLevelPoll();
    ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));

    // A clean run: what the editor holds after it is what every run holds.
    Run(c.step, File("clean"));
    const Held clean = Now();
    const std::vector<bool> unitFlags = [&] {
        std::vector<bool> f;
        for (int n = 1; n <= 20; ++n)
            f.push_back(unit.SlotUsed(n));
        return f;
    }();
    EXPECT_EQ(clean.flags, unitFlags);
    if (c.step != Doing::Download)
        ExpectUnitIsImage();

    for (uint8_t code : kKnownCodes) {
        if (code == c.answer)
            continue;
        SCOPED_TRACE("read as " + std::to_string(code));
        if (c.step == Doing::LevelPoll) {
            ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 5000));
        }
        unit.ClearReceived();
        const Held before = Now();
        unit.AddFault({sim::ReplyFault::Garble, c.answer, 1, 5, 0, static_cast<uint8_t>(c.answer ^ code),
                       c.number, c.skip});
        // Meanwhile nothing the unit does not hold shows: no other preset, no other slot flags, no
        // prompt for a lock the unit does not have, no message.
        bool shownWrong = false;
        onStep = [&] {
            const Held now = Now();
            shownWrong = shownWrong || (now.number != before.number && now.number != clean.number) ||
                         (now.flags != before.flags && now.flags != clean.flags) ||
                         main->MainLink().GetTransferState() == tsUnlockWait;
        };
        const std::string file = File("up" + std::to_string(code));
        Run(c.step, file);
        onStep = nullptr;
        EXPECT_FALSE(shownWrong);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
        messages.clear();
        dialogStatuses.clear();
        EXPECT_TRUE(main->IsOnline());
        EXPECT_EQ(Now(), clean);
        if (c.step == Doing::Upload) {
            EXPECT_EQ(kvtest::ReadAll(file + ".unt"), UnitFileOf(unit));
        }
        if (c.step != Doing::Download)
            ExpectUnitIsImage();

        // The request whose answer came garbled went once more, a reply timeout after it; no other
        // frame went twice (keep-alives aside, which an idle link sends of its own accord). A level poll
        // is not asked again; no step started that nobody asked for.
        std::vector<sim::Command> got = unit.Received();
        if (c.step != Doing::LevelPoll)
            std::erase_if(got, [](const sim::Command& cmd) { return cmd.code == sim::code::Levels; });
        int repeats = 0;
        for (size_t i = 1; i < got.size(); ++i) {
            if (got[i].code != got[i - 1].code || got[i].payload != got[i - 1].payload ||
                got[i].code == sim::code::Levels || got[i].code == sim::code::KeepAlive)
                continue;
            ++repeats;
            // Stamped when the unit read them, to within a step.
            EXPECT_GE(static_cast<uint64_t>(got[i].atMs - got[i - 1].atMs) + stepMs,
                      kOnlineTimeoutSerialNetMs)
                << int(got[i].code);
        }
        EXPECT_EQ(repeats, c.step == Doing::LevelPoll ? 0 : 1);
        if (c.step == Doing::LevelPoll) {
            for (const sim::Command& cmd : got)
                EXPECT_EQ(cmd.code, sim::code::Levels) << int(cmd.code);
        }
        EXPECT_EQ(unit.RejectedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoAnswerTest,
    ::testing::Values(InPlaceOf{"LevelPoll", Doing::LevelPoll, sim::code::Levels, -1, 0},
                      InPlaceOf{"LockStatus", Doing::Connect, sim::code::LockStatus, -1, 0},
                      InPlaceOf{"SlotFlags", Doing::ReadBack, sim::code::ReadParams, -1, 0},
                      InPlaceOf{"CurrentPreset", Doing::ReadBack, sim::code::CurrentPreset, -1, 0},
                      InPlaceOf{"PresetName5", Doing::ReadBack, sim::code::PresetNameOf, 5, 0},
                      InPlaceOf{"SettingsBlock7", Doing::ReadBack, sim::code::ParamBlockReply, 7, 0},
                      InPlaceOf{"UnitInfo", Doing::Upload, sim::code::ReadEeprom, -1, 0},
                      InPlaceOf{"PresetChosen", Doing::Upload, sim::code::Ack, -1, 0},
                      InPlaceOf{"PresetBlock7", Doing::Upload, sim::code::ReadPresetBlock, 7, 0},
                      InPlaceOf{"Recall", Doing::Recall, sim::code::Ack, -1, 0},
                      InPlaceOf{"StoreName", Doing::Store, sim::code::Ack, -1, 0},
                      InPlaceOf{"Store", Doing::Store, sim::code::Ack, -1, 1},
                      InPlaceOf{"DownloadBlock7", Doing::Download, sim::code::Download, 7, 0}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
