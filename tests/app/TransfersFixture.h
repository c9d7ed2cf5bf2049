#pragma once
// The preset fixture for transfers: units dressed with stored presets and distinct settings, preset and
// unit files of them, and what the unit received compared with what a clean transfer sends.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "tests/app/PresetsFixture.h"
#include "tests/app/UnitFileOf.h"

#include "link/PresetFiles.h"
#include "link/UnitImage.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Menus.h"
#include "styled/StTrackBar.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace linktest {

class TransfersFixture : public PresetsFixture {
protected:
    // A stored preset whose bytes tell it apart from any other; values stay valid for the unit.
    static sim::Dump StoredPreset(uint8_t seed, const char* name) {
        sim::Dump d = sim::DefaultDump();
        d[0] = 0xFF;
        d[1] = 0x00;
        std::fill(d.begin() + 2, d.begin() + 16, ' ');
        std::copy(name, name + std::min<size_t>(std::strlen(name), 14), d.begin() + 2);
        for (int ch = 0; ch < 6; ++ch) {
            const size_t gain = sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InGain : sim::off::OutGain);
            sim::PutWord(d, gain, 100u + seed + static_cast<unsigned>(ch));
        }
        return d;
    }

    // Unit-information bytes that count up from `from`.
    static sim::Bytes CountingInfo(uint8_t from) {
        sim::Bytes info(18);
        for (size_t i = 0; i < info.size(); ++i)
            info[i] = static_cast<uint8_t>(from + i);
        return info;
    }

    void DressUnitWithPresets() {
        unit.SetStored(2, StoredPreset(2, "Lobby"));
        unit.SetStored(5, StoredPreset(5, "Ballroom"));
        sim::Bytes info = CountingInfo(0x30);
        info[0] = 0;
        unit.SetUnitInfo(info);
    }

    // The upload's whole sequence for presets 2 and 5.
    static std::vector<uint8_t> UploadSequence() {
        std::vector<uint8_t> codes = {sim::code::ReadEeprom};
        for (int preset = 0; preset < 2; ++preset) {
            codes.push_back(sim::code::ReadPreset);
            codes.insert(codes.end(), 15, sim::code::ReadPresetBlock);
        }
        codes.push_back(sim::code::KeepAlive);
        return codes;
    }

    // A unit file of a fresh unit holding presets 3 and 9, downloaded: the link ends with the unit's
    // reset, and the unit then holds those presets and no others.
    void DownloadFreshUnitFile(uint64_t limitMs) {
        fresh.SetStored(3, StoredPreset(3, "Atrium"));
        fresh.SetStored(9, StoredPreset(9, "Gallery"));
        ASSERT_TRUE(kv::WriteFileAtomic(File("fresh.unt"), UnitFileOf(fresh)));
        chosenFile = File("fresh.unt");
        main->MainLink().DownloadClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, limitMs));
        EXPECT_EQ(unit.ResetCount(), 1);
        for (int p = 1; p <= 20; ++p) {
            SCOPED_TRACE(p);
            ASSERT_EQ(unit.SlotUsed(p), fresh.SlotUsed(p));
            const sim::Dump want = fresh.Stored(p), got = unit.Stored(p);
            if (fresh.SlotUsed(p)) {
                EXPECT_TRUE(std::equal(want.begin(), want.begin() + 721, got.begin()));
            }
        }
        EXPECT_TRUE(main->Enabled());
    }

    void Disconnect() {
        main->MainLink().pkbMenuLinkClick(nullptr);
        ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 2000));
    }

    // Puts `u` on a wire of its own that the next search finds: a fresh pseudo-terminal, or its own
    // loopback address. The steps wait for it from now on.
    void Rewire(sim::SimUnit& u, Wire wire) {
        wiredUnit = &u;
        Attach(wire, "127.0.0.24");
    }

    // Current settings whose channels all differ from each other and from the unit's defaults.
    static sim::Dump Distinct(const char* name) {
        sim::Dump d = sim::NamedDump(name, 150);
        for (int ch = 0; ch < 6; ++ch)
            sim::PutWord(d, sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InDelay : sim::off::OutDelay),
                         40u + static_cast<unsigned>(ch));
        d[sim::off::OutputMute] = 0x06;
        return d;
    }

    // The preset file of the settings `d`: its bytes 2..711 behind the header.
    static std::string PresetFileOf(const sim::Dump& d) {
        std::string file(kFileHeader);
        file.append(d.begin() + 2, d.begin() + 712);
        file += "\r\n";
        return file;
    }

    // Opens the preset file `path` as the user does; its progress window runs until the unit has taken
    // every record.
    void OpenPresetFileOnline(const std::string& path) {
        chosenFile = path;
        main->MainLink().OpenClick(nullptr);
    }

    // An item of the File menu, chosen on the main window's menu bar (an enabled one, as a user can).
    void ChooseFileMenuItem(const char* name) {
        const auto* item = main->Find<kv::TMenuItem>(name);
        ASSERT_NE(item, nullptr);
        const QString caption = QString::fromStdString(item->Caption());
        auto* bar = main->Widget()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* entry : bar->actions())
            if (QMenu* menu = entry->menu<QMenu*>())
                for (QAction* action : menu->actions())
                    if (action->text() == caption && action->isEnabled()) {
                        action->trigger();
                        return;
                    }
        FAIL() << "no " << name << " item to choose on the menu bar";
    }

    // Waits until the level poll has a request on its way whose answer the unit still holds back.
    bool LevelPollInFlight() {
        unit.ClearReceived();
        return RunUntil(
            [&] {
                const auto codes = unit.ReceivedCodes();
                return !codes.empty() && codes.back() == sim::code::Levels && unit.HasPending();
            },
            2000);
    }

    // A preset-file load that the unit stopped answering: the user reads that the unit holds an
    // incomplete copy, the link is closed, and nothing looks finished.
    void ExpectLoadCutOff() {
        ASSERT_TRUE(
            RunUntil([&] { return !messages.empty() && !main->MainLink().Link() && !AnyModal(); }, 120000));
        onStep = nullptr;
        EXPECT_EQ(messages, std::vector<std::string>{main->GetLangText("SID_INFO_LOAD_INCOMPLETE")});
        ASSERT_FALSE(dialogStatuses.empty());
        EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        EXPECT_LT(process->ProgressBar->Position(), kPresetFileRecords);
        EXPECT_FALSE(process->Visible());
    }

    // The unit's current settings from the preset name on equal the editor's image.
    void ExpectUnitIsImage() {
        const auto& image = main->UnitControl()->Image();
        const sim::Dump d = unit.Current();
        EXPECT_TRUE(std::equal(image.begin() + 2, image.end(), d.begin() + 2));
    }

    // The file's bytes are what the unit now holds, and the editor too.
    void ExpectUnitAndImageHoldFile(const std::string& file) {
        const sim::Dump now = unit.Current();
        EXPECT_EQ(std::string(now.begin() + 2, now.begin() + 712), file.substr(16, 710));
        const auto& image = main->UnitControl()->Image();
        EXPECT_EQ(std::string(image.begin() + 2, image.begin() + 712), file.substr(16, 710));
    }

    // What the pages show: each channel's gain and the preset bar's name.
    std::vector<std::string> PagesShown() {
        std::vector<std::string> shown;
        for (const char* suffix : {"InA", "InB", "Out1", "Out2", "Out3", "Out4"}) {
            auto* fader = main->Find<kv::TStTrackBar>(std::string("isGain") + suffix);
            shown.push_back(fader ? std::to_string(fader->Position() - fader->Min()) : "<missing>");
        }
        shown.push_back(Caption("lbPstName"));
        return shown;
    }

    // What the pages show of the settings `d`.
    static std::vector<std::string> PagesOf(const sim::Dump& d) {
        std::vector<std::string> shown;
        for (int ch = 0; ch < 6; ++ch)
            shown.push_back(std::to_string(sim::GetWord(
                d, sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InGain : sim::off::OutGain))));
        shown.emplace_back(d.begin() + sim::off::PresetName,
                           d.begin() + sim::off::PresetName + sim::off::PresetNameSize);
        return shown;
    }

    // No window open, no transfer under way, nothing awaited or queued on the link.
    bool LinkIdle() {
        return !AnyModal() && main->MainLink().GetTransferState() == tsIdle &&
               main->MainLink().IsLinkDrained();
    }

    using Sent = std::vector<std::pair<uint8_t, sim::Bytes>>;
    // How late a frame may go out after the answer before it.
    static constexpr uint64_t kSlackMs = 100;

    // The commands the unit received, level polls left out; from the first with code `from` on, when
    // given.
    std::vector<sim::Command> ReceivedFrom(int from = -1) {
        std::vector<sim::Command> got = unit.Received();
        std::erase_if(got, [](const sim::Command& cmd) { return cmd.code == sim::code::Levels; });
        if (from >= 0)
            got.erase(got.begin(), std::find_if(got.begin(), got.end(),
                                                [&](const sim::Command& cmd) { return cmd.code == from; }));
        return got;
    }

    // A transfer of blocks whose frames are `clean` when each is answered as asked, and whose frame
    // `asked` (-1: none) got no answer: that frame goes `repeats` more times right behind it, each one
    // reply timeout after the one before; after a garbling that persists, nothing more. Every other
    // frame goes as soon as the answer before it came.
    // The unit stamps a frame when it reads it, on the test's clock: to within `step`, the step the
    // test takes.
    static void ExpectAskedAgain(const std::vector<sim::Command>& got, const Sent& clean, int asked,
                                 bool persists, uint64_t timeout, int repeats = 1, uint64_t step = 0) {
        Sent want = clean;
        const auto at = static_cast<size_t>(asked);
        if (asked >= 0) {
            if (persists)
                want.resize(at + 1);
            want.insert(want.begin() + static_cast<std::ptrdiff_t>(at) + 1, static_cast<size_t>(repeats),
                        clean[at]);
        }
        Sent sent;
        for (const sim::Command& cmd : got)
            sent.push_back({cmd.code, cmd.payload});
        EXPECT_EQ(sent, want);
        for (size_t i = 1; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const auto gap = static_cast<uint64_t>(got[i].atMs - got[i - 1].atMs);
            if (asked >= 0 && i > at && i <= at + static_cast<size_t>(repeats)) {
                EXPECT_GE(gap + step, timeout);
                EXPECT_LE(gap, timeout + kSlackMs + step);
            } else {
                EXPECT_LE(gap, kSlackMs + step);
            }
        }
    }

    // A second unit; the fixture takes its wire down before it goes.
    sim::SimUnit fresh;
};

} // namespace linktest
