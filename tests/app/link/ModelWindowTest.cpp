// What the model tells the windows and asks of them: while the windows fill their controls from the
// model every setter still writes the image but sends nothing, the edits that change a channel's curves
// mark its overlays, and the preset names fill both preset lists. The model's sends and image without
// any windows are the kv_proto tests' (tests/link/LUnitControlTest.cpp).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/LUnitControl.h"
#include "tests/app/link/FakeHosts.h"

namespace {

struct SetterCase {
    const char* name;
    std::function<void(LUnitControl&)> set;
    int overlay; // the channel whose overlays the edit marks; -1: none
};

const std::vector<SetterCase>& SetterCases() {
    static const FilterRecord filter{0x0105, 999, 3, 9};
    const uint8_t name[8] = {'M', 'a', 'i', 'n', 's', 0, 0, 0};
    // clang-format off
    static const std::vector<SetterCase> cases = {
        {"gate", [](LUnitControl& m) { m.SetGate(1, {10, 20, 30, 200}); }, -1},
        {"compressor", [](LUnitControl& m) { m.SetComp(3, {3, 10, 20, 6, 230}); }, -1},
        {"limiter", [](LUnitControl& m) { m.SetLimit(3, {11, 21, 4, 225}); }, -1},
        {"polarity", [](LUnitControl& m) { m.SetPolarity(1, 1); }, -1},
        {"PEQ input", [](LUnitControl& m) { m.SetPeqBand(1, 7, 130, 0x0123, 50, 2, true); }, 1},
        {"PEQ output", [](LUnitControl& m) { m.SetPeqBand(3, 8, 0, 300, 100, 8, true); }, 3},
        {"GEQ input", [](LUnitControl& m) { m.SetGeqBand(1, 30, 200); }, 1},
        {"GEQ output", [](LUnitControl& m) { m.SetGeqBand(3, 4, 200); }, 3},
        {"high-pass input", [](LUnitControl& m) { m.SetHighPass(1, filter); }, 1},
        {"low-pass output", [](LUnitControl& m) { m.SetLowPass(4, filter); }, 4},
        {"gain", [](LUnitControl& m) { m.SetGain(3, 400); }, -1},
        {"delay", [](LUnitControl& m) { m.SetDelay(1, 0x1234); }, -1},
        {"mute", [](LUnitControl& m) { m.SetMute(3, true); }, -1},
        {"delay unit", [](LUnitControl& m) { m.SetDelayUnit(2); }, -1},
        {"matrix route", [](LUnitControl& m) { m.SetMatrixRoute(5, 0, true); }, -1},
        {"mix level", [](LUnitControl& m) { m.SetMixLevel(4, 1, 100); }, -1},
        {"link mask", [](LUnitControl& m) { m.SetLinkMask(3, 5); }, -1},
        {"channel name", [=](LUnitControl& m) { m.SetChannelName(4, name); }, -1},
        {"EQ bypass", [](LUnitControl& m) { m.SetEqBypassMask(3, 0x0A); }, -1},
        {"GEQ bypass", [](LUnitControl& m) { m.SetGeqBypassMask(2); }, -1},
        {"copy", [](LUnitControl& m) { m.CopyChannel(2, 3); }, -1},
    };
    // clang-format on
    return cases;
}

// Every setter, alone and on a linked side, with the windows updating their view and not: the image
// changes as it does for a model without windows, and the record goes out only when the windows are not
// filling their controls.
TEST(ModelWindows, UpdatingViewMutesTheSettersAndEditsMarkTheirOverlays) {
    for (bool linked : {false, true}) {
        for (const auto& tc : SetterCases()) {
            for (bool updating : {false, true}) {
                SCOPED_TRACE(std::string(tc.name) + (linked ? " / linked" : "") +
                             (updating ? " / updating" : ""));
                FakeHost alone;
                LUnitControl reference(alone);
                FakeHosts hosts;
                LUnitControl m(hosts, &hosts);
                for (int ch = 0; linked && ch < 6; ++ch) {
                    reference.SetLinkMask(ch, ch < 2 ? 0x3 : 0xF);
                    m.SetLinkMask(ch, ch < 2 ? 0x3 : 0xF);
                }
                alone.sent.clear();
                hosts.sent.clear();
                hosts.updating = updating;

                tc.set(reference);
                tc.set(m);

                EXPECT_EQ(m.Image(), reference.Image());
                if (updating) {
                    EXPECT_TRUE(hosts.sent.empty());
                } else {
                    ASSERT_EQ(hosts.sent.size(), alone.sent.size());
                    for (size_t i = 0; i < alone.sent.size(); ++i) {
                        EXPECT_EQ(hosts.sent[i].frame, alone.sent[i].frame);
                        EXPECT_EQ(hosts.sent[i].force, alone.sent[i].force);
                    }
                }
                EXPECT_EQ(hosts.overlaysDirty,
                          tc.overlay >= 0 ? std::vector<int>{tc.overlay} : std::vector<int>{});
            }
        }
    }
}

TEST(ModelWindows, PresetNamesFillBothLists) {
    FakeHosts host;
    LUnitControl m(host, &host);
    m.ResetPresetNamesInDialogs();
    ASSERT_EQ(host.recallNames.size(), 20u);
    ASSERT_EQ(host.storeNames.size(), 20u);
    EXPECT_EQ(host.recallNames.begin()->first, 1);
    EXPECT_EQ(host.recallNames.rbegin()->first, 20);
    EXPECT_EQ(host.storeNames.begin()->first, 0);
    EXPECT_EQ(host.storeNames.rbegin()->first, 19);
    for (const auto& [row, text] : host.recallNames)
        EXPECT_EQ(text, "Default Preset") << row;
    for (const auto& [row, text] : host.storeNames)
        EXPECT_EQ(text, "Default Preset") << row;

    // Reply 41 for index 4: four letters, then zero bytes, which show as blanks.
    BSTM reply{4, 'K', 'i', 'c', 'k'};
    reply.resize(15, 0);
    EXPECT_TRUE(m.StorePresetNameInDialogs(5, reply));
    EXPECT_EQ(host.recallNames[5], "Kick          ");
    EXPECT_EQ(host.storeNames[4], "Kick          ");
    EXPECT_EQ(host.recallNames[4], "Default Preset");

    // Short replies and rows outside the lists are refused.
    BSTM shortReply{7, 'A', 'B'};
    shortReply.resize(14, 'C');
    EXPECT_FALSE(m.StorePresetNameInDialogs(8, shortReply));
    EXPECT_FALSE(m.StorePresetNameInDialogs(0, reply));
    EXPECT_FALSE(m.StorePresetNameInDialogs(21, reply));
    EXPECT_EQ(host.recallNames[8], "Default Preset");
    EXPECT_EQ(host.storeNames[7], "Default Preset");
    EXPECT_EQ(host.recallNames.count(0), 0u);
    EXPECT_EQ(host.recallNames.count(21), 0u);
}

} // namespace
