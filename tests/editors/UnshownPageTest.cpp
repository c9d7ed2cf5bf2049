// A channel page that was never shown makes its band table's rows only when it is first shown: what an
// offline preset-file load or a channel copy gave it meanwhile is what it shows then, in an input's
// 8-row table as in an output's 9-row one, and in its slope lists. The user acts as with the mouse: the
// copy dialog's list and button and the page button are clicked through the window system's path.

#include "app/link/MainLink.h"
#include "tests/editors/EditorFixture.h"

#include "app/FCopy.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdLists.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace editortest;

enum class Source { PresetFile, Copy };

struct UnshownCase {
    Source source;
    int channel; // the page never shown: InB, or Out3
};

void PrintTo(const UnshownCase& c, std::ostream* os) {
    *os << (c.source == Source::PresetFile ? "PresetFile" : "Copy") << "Channel" << c.channel;
}

class UnshownPageTest : public EditorFixture, public ::testing::WithParamInterface<UnshownCase> {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        copy = CreateDialogFor(*main, &TMainDialogs::copy);
        kv::TOpenDialog::ExecuteHook = [this](kv::TOpenDialog& dialog) {
            dialog.SetFileName(chosenFile);
            return true;
        };
    }
    void TearDown() override {
        kv::TOpenDialog::ExecuteHook = nullptr;
        delete copy;
        EditorFixture::TearDown();
    }

    // Settings of channel `ch` unlike the defaults: each band its own frequency, Q, gain, type and
    // bypass; both filters on, each with a slope of its own.
    void Dress(int ch) {
        LUnitControl& m = Model();
        for (int band = 0; band < img::PeqBands(ch); ++band)
            m.SetPeqBand(ch, band, static_cast<uint16_t>(60 + 15 * band),
                         static_cast<uint16_t>(20 + 33 * band), static_cast<uint8_t>(5 + 11 * band),
                         static_cast<uint8_t>(band % 9), band % 3 == 1);
        m.SetHighPass(ch, {40, 0, 3, 0}); // 3: "BW -12"
        m.SetLowPass(ch, {0, 250, 0, 12});
    }

    // What the page shows of its bands and filters: each row's texts, type and bypass colour, and each
    // filter's slope list and bypass button.
    std::vector<std::string> Shown(int ch) {
        const std::string s = main->ChannelSuffix(ch);
        kv::TMyPEQType8& t = Table(s);
        std::vector<std::string> out;
        for (int row = 0; row < img::PeqBands(ch); ++row)
            out.push_back(t.FreqEdit(row)->Text() + " " + t.QEdit(row)->Text() + " " +
                          t.GainEdit(row)->Text() + " " + t.TypeList(row)->Text() + " " +
                          std::to_string(t.BypassButton(row)->Color()));
        for (const char* word : {"LowCut", "HighCut"})
            out.push_back(
                Get<kv::TPkComboBox>(std::string("pkc") + word + "Slop" + s).Text() +
                (Get<kv::TPkBmpButton>(std::string("pkb") + word + "Bypass" + s).Down() ? " off" : " on"));
        return out;
    }

    kv::TfmCopy* copy = nullptr;
    kvtest::TempDir files;
    std::string chosenFile;
};

TEST_P(UnshownPageTest, FirstShowingShowsWhatTheLoadOrTheCopyGaveIt) {
    const auto [source, ch] = GetParam();
    const std::string s = main->ChannelSuffix(ch);
    ASSERT_EQ(Table(s).MadeRows(), 0) << "the page was never shown";
    const std::string defaults = Model().SerializeImage();

    if (source == Source::PresetFile) {
        // A file with the dressed channel; the editor goes back to its defaults before opening it.
        Dress(ch);
        chosenFile = files / "dressed.prs";
        ASSERT_TRUE(kv::WriteFileAtomic(chosenFile, Model().SerializeImage() + "\r\n"));
        Model().LoadImageAndSend(reinterpret_cast<const uint8_t*>(defaults.data()) + kFileHeaderSize);
        Get<kv::TMenuItem>("Open").Click();
    } else {
        // The first channel of the same side, dressed, copied onto it.
        const bool input = ch <= 1;
        Dress(input ? 0 : 2);
        copy->Show();
        ClickItem(static_cast<QComboBox*>((input ? copy->cbInDestination : copy->cbOutDestination)->Widget()),
                  input ? ch : ch - 2);
        ClickControl(*(input ? copy->bnInChCopy : copy->bnOutChCopy));
        copy->Hide();
    }
    ASSERT_EQ(Model().GetPeqBand(ch, 3).freq, 20 + 33 * 3);
    ASSERT_EQ(Table(s).MadeRows(), 0) << "nothing made the rows before the page is shown";

    ClickControl(Get<kv::TPkBmpButton>("pkbMenu" + s));
    ASSERT_EQ(main->CurrentPage(), ch);
    const std::vector<std::string> first = Shown(ch);
    EXPECT_EQ(first.size(), static_cast<size_t>(img::PeqBands(ch) + 2));
    EXPECT_EQ(first[first.size() - 2], "BW -12 on");
    // A refresh of the page now showing puts the model's values into made rows: the same picture.
    main->RefreshAllPanels();
    EXPECT_EQ(Shown(ch), first);
}

INSTANTIATE_TEST_SUITE_P(Pages, UnshownPageTest,
                         ::testing::Values(UnshownCase{Source::PresetFile, 1},
                                           UnshownCase{Source::PresetFile, 4}, UnshownCase{Source::Copy, 1},
                                           UnshownCase{Source::Copy, 4}),
                         [](const auto& param) {
                             return std::string(param.param.source == Source::PresetFile ? "PresetFile"
                                                                                         : "Copy") +
                                    (param.param.channel == 1 ? "InB" : "Out3");
                         });

} // namespace
