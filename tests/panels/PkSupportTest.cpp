// The pack's support classes: the shared blink list, the frame controller and the storage component.

#include "panels/PkComboBox.h"
#include "panels/PkCommon.h"
#include "panels/PkPanel.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Answers CM_BLINKQUERY with 1 while blinking is set and 0 otherwise, and records the wparam of
// every other message, so the test can read the sequence of states that the ticks pushed to it.
struct FakeBlinker : IPkBlinkTarget {
    bool blinking = true;
    std::vector<int> states;
    int BlinkMessage(unsigned msg, int wparam) override {
        if (msg == CM_BLINKQUERY)
            return blinking ? 1 : 0;
        states.push_back(wparam);
        return 0;
    }
};

} // namespace

// The virtual clock becomes the default scheduler, so each Advance drives the list's timer. The
// list lives in an inner block, so it is destroyed before the default is cleared.
TEST(PkBlinkListTest, TicksToggleEveryBlinkingControlOnTheSharedIntervals) {
    TVirtualClock clock;
    TScheduler::SetDefault(&clock);
    FakeBlinker a, b, idle;
    idle.blinking = false;
    {
        TPkBlinkingControlsList list;
        list.Add(&a);
        list.Add(&b);
        list.Add(&idle);
        // A new list starts off, and nothing has been sent yet.
        EXPECT_EQ(list.BlinkState(), TBlinkState::bsOff);
        clock.Advance(500);
        clock.Advance(500);
        // With the starting intervals, each advance of 500 fires one tick. The two ticks send 0
        // and then 1 to each blinking target.
        EXPECT_EQ(a.states, (std::vector<int>{0, 1}));
        EXPECT_EQ(b.states, a.states) << "both labels toggle together";
        EXPECT_TRUE(idle.states.empty()) << "a label that does not blink is left alone";
        // After the tick into bsOn the timer waits IntervalOff, then IntervalOn.
        list.SetIntervalOff(100);
        // The new intervals take effect from the next wait the timer schedules, not the one
        // already running, which is why the next step still advances 500.
        list.SetIntervalOn(300);
        clock.Advance(500); // -> bsOn, next after 100
        EXPECT_EQ(a.states.size(), 3u);
        clock.Advance(100); // -> bsOff, next after 300
        EXPECT_EQ(a.states.size(), 4u);
        // 299 stays one short of the 300 wait after the tick into bsOff, so no fifth state is
        // sent.
        clock.Advance(299);
        EXPECT_EQ(a.states.size(), 4u);
        // The last unit reaches the wait exactly, so the tick fires on the boundary.
        clock.Advance(1);
        EXPECT_EQ(a.states.size(), 5u);
    }
    // Cleared after the list is gone, so no later test schedules on this clock.
    TScheduler::SetDefault(nullptr);
}

// Settings made before linking are pushed when SetFrameController links the panel. The flat colour
// adjustment comes out as 0.
TEST(PkFrameControllerTest, PushesItsSettingsIntoLinkedControls) {
    TPkFrameController fc(nullptr);
    TPkPanel panel(nullptr);
    fc.SetFrameVisible(true);
    fc.SetFrameStyle(TFrameStyleEx::fsFlatBold);
    fc.SetFrameColor(clRed);
    panel.SetFrameController(&fc);
    EXPECT_EQ(panel.BorderOuter(), TFrameStyleEx::fsFlatBold);
    EXPECT_EQ(panel.FlatColor(), clRed);
    EXPECT_EQ(panel.FlatColorAdjustment(), 0);

    // Between BeginUpdate and EndUpdate no control is touched.
    fc.BeginUpdate();
    fc.SetFrameStyle(TFrameStyleEx::fsLowered);
    EXPECT_EQ(panel.BorderOuter(), TFrameStyleEx::fsFlatBold);
    // EndUpdate pushes the change that BeginUpdate held back.
    fc.EndUpdate();
    EXPECT_EQ(panel.BorderOuter(), TFrameStyleEx::fsLowered);

    // Color keeps FocusColor along when they were equal.
    EXPECT_EQ(fc.FocusColor(), fc.Color());
    fc.SetColor(clYellow);
    EXPECT_EQ(fc.FocusColor(), clYellow);
    // The linked panel takes the controller's Color as well.
    EXPECT_EQ(panel.Color(), clYellow);
}

// The combo box gets each frame setting through a property of the same name, filtered by its
// notification set.
TEST(PkFrameControllerTest, ControlsWithoutTheFramingInterfaceGetPropertiesByName) {
    TPkFrameController fc(nullptr);
    fc.SetFrameHotTrack(true);
    fc.SetFrameStyle(TFrameStyleEx::fsStatus);
    fc.SetFocusColor(clAqua);
    TPkComboBox cb(nullptr);
    // Without the focus colour bit the combo keeps its own.
    auto notes = AllFrameNotifications;
    notes.Exclude(TPkFrameControllerProperty::fcpFocusColor);
    cb.SetFrameControllerNotifications(notes);
    cb.SetFrameController(&fc);
    // Only hot tracking was set, but the frame is visible, because turning hot tracking on also
    // shows the frame.
    EXPECT_TRUE(cb.FrameVisible());
    EXPECT_TRUE(cb.FrameHotTrack());
    EXPECT_EQ(cb.FrameStyle(), TFrameStyleEx::fsStatus);
    // clWindow is the combo's own focus colour, kept because fcpFocusColor was excluded.
    EXPECT_EQ(cb.FocusColor(), clWindow);
    fc.SetFrameColor(clRed);
    // Changes made after linking reach the combo as well.
    EXPECT_EQ(cb.FrameColor(), clRed);
    cb.SetFrameController(nullptr);
    // Unlinking takes the combo off the controller's list.
    EXPECT_EQ(fc.ControlCount(), 0);
}

// The controller is destroyed in the inner block while the panel still points at it. Afterwards
// the panel's reference reads nullptr.
TEST(PkFrameControllerTest, ControllerRemovalClearsTheReferenceAndLoadNeedsStorage) {
    TPkPanel panel(nullptr);
    {
        TPkFrameController fc(nullptr);
        panel.SetFrameController(&fc);
        EXPECT_EQ(fc.ControlCount(), 1);
        // Without a TPkRegIniFile set, Load and Save raise ENoRegIniFile.
        EXPECT_THROW(fc.Load("x"), ENoRegIniFile);
        try {
            fc.Save("x");
        } catch (const ENoRegIniFile& e) {
            EXPECT_STREQ(e.what(),
                         "Cannot save Custom Framing settings--No TPkRegIniFile component specified");
        }
    }
    EXPECT_EQ(panel.FrameController(), nullptr);
}

// Both controllers share one storage component, so b reads back what a saved under the same
// section.
TEST(PkRegIniFileTest, FrameSettingsRoundTripThroughAnIniFile) {
    QTemporaryDir dir;
    TPkRegIniFile ini(nullptr);
    ini.SetPath((dir.path() + "/frames.ini").toStdString());
    TPkFrameController a(nullptr), b(nullptr);
    a.SetRegIniFile(&ini);
    b.SetRegIniFile(&ini);
    a.SetColor(clAqua);
    a.SetFrameSides({TSide::sdLeft, TSide::sdBottom});
    a.SetFrameHotTrack(true); // also shows the frame and, outside loading, all sides
    // The sides are set again after hot tracking, which had shown all sides.
    a.SetFrameSides({TSide::sdLeft, TSide::sdBottom});
    a.Save("Frame");
    b.Load("Frame");
    EXPECT_EQ(b.Color(), clAqua);
    EXPECT_TRUE(b.FrameVisible());
    EXPECT_TRUE(b.FrameHotTrack());
    EXPECT_EQ(b.FrameSides(), (TSides{TSide::sdLeft, TSide::sdBottom}));
    // A second component on the same file reads what the first wrote.
    TPkRegIniFile other(nullptr);
    other.SetPath(ini.Path());
    // FrameStyle is stored as an integer. The default of -1 would show that the key was missing.
    EXPECT_EQ(other.ReadInteger("Frame", "FrameStyle", -1), 1);
    EXPECT_TRUE(other.ValueExists("Frame", "FrameSides_Left"));
    other.DeleteKey("Frame", "FrameSides_Left");
    EXPECT_FALSE(other.ValueExists("Frame", "FrameSides_Left"));
}

// Settings written past the user's file-size limit (ulimit -f) fail like on a full disk: the write
// raises with the reason instead of the limit's signal ending the program, the older file stays whole
// and no temporary file is left.
TEST(PkRegIniFileDeathTest, AWritePastTheFileSizeLimitRaisesAndKeepsTheOlderFile) {
    kvtest::TempDir dir;
    const std::string path = dir / "frames.ini";
    TPkRegIniFile ini(nullptr);
    ini.SetPath(path);
    ini.WriteString("Frame", "Name", "older");
    const std::string older = kvtest::ReadAll(path);
    // Returns true only when the write raises EKvError, and prints the reason to stderr, where the
    // expected pattern is matched.
    const auto writeUnderTheLimit = [&] {
        try {
            ini.WriteString("Frame", "Long", std::string(4096, 'n'));
        } catch (const EKvError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return true;
        }
        return false;
    };
    // The 2048-byte limit is below the 4096-byte value being written.
    kvtest::ExpectUnderFileSizeLimit(2048, writeUnderTheLimit, "frames\\.ini: File too large");
    EXPECT_EQ(kvtest::ReadAll(path), older);
    // Only the settings file is left, with no temporary file beside it.
    EXPECT_EQ(kvtest::FilesIn(dir.path()), std::vector<std::string>{"frames.ini"});
}

// With no path set, the file is named after the program in the program's folder. A relative name
// also goes beside the program, with its extension replaced by .ini.
TEST(PkRegIniFileTest, PathsResolveBesideTheProgram) {
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo info(program);
    TPkRegIniFile ini(nullptr);
    // Asking before anything is written gives false and does not fail.
    EXPECT_FALSE(ini.SectionExists("Nothing"));
    EXPECT_EQ(ini.Path(), (info.absolutePath() + "/" + info.completeBaseName() + ".ini").toStdString());
    ini.SetPath("settings.cfg");
    EXPECT_FALSE(ini.ValueExists("A", "b"));
    EXPECT_EQ(ini.Path(), (info.absolutePath() + "/settings.ini").toStdString());
}

// The registry storage is kept in a temporary folder for this test and reset at the end.
TEST(PkRegIniFileTest, RegistryStorageKeepsTypesAndListsSectionValues) {
    QTemporaryDir dir;
    TPkRegIniFile::SetRegistryFolder(dir.path().toStdString());
    TPkRegIniFile reg(nullptr);
    reg.SetPathType(TPkPathType::ptRegistry);
    EXPECT_TRUE(reg.SectionExists(""));
    // The path with an empty name starts with \Software\Temp\.
    EXPECT_EQ(reg.Path().rfind("\\Software\\Temp\\", 0), 0u) << "an empty path opens a temporary key";
    reg.WriteBinaryStream("Values", "Blob", {0x12, 0xAB});
    reg.WriteInteger("Values", "Count", 7);
    reg.WriteString("Values", "Name", "x");
    TStrings lines;
    reg.ReadSectionValues("Values", &lines);
    ASSERT_EQ(lines.Count(), 3);
    // A binary value is listed as hex bytes, each followed by a space.
    EXPECT_EQ(lines[0], "Blob=12 AB ");
    EXPECT_EQ(lines[1], "Count=7");
    EXPECT_EQ(lines[2], "Name=x");
    // A read of the wrong type gives the default.
    EXPECT_EQ(reg.ReadString("Values", "Count", "none"), "none") << "an integer value is not a string";
    TPkRegIniFile::SetRegistryFolder("");
}
