// The curve pages (PEQ and filters, graphic EQ, overlays) find their controls once; a control freed while
// the window lives is forgotten, so the page driven through its other controls skips what needs it and
// never reaches it. A freed graph takes its response engine along.

#include "tests/editors/EditorFixture.h"

#include "app/pages/OverlaysPage.h"

#include <QTest>

#include <functional>

namespace {

using namespace editortest;
namespace code = kv::sim::code;

class FreedControlsTest : public EditorFixture {};

TEST_F(FreedControlsTest, APageSkipsAControlFreedAfterItFoundIt) {
    Connect();
    const auto pageUp = [this](const char* fader) {
        return [this, fader] { QTest::keyClick(Fader(fader).Widget(), Qt::Key_PageUp); };
    };
    const struct {
        const char* freed;
        const char* page;
        std::function<void()> drive;
        std::function<int(LUnitControl&)> value;
        bool stored;        // the edit goes on without the freed control
        std::uint8_t frame; // what the unit then receives, 0 for nothing
    } cases[] = {
        // The filter's value box is missing: the frequency edit is not made.
        {"cvdLowCutFreqInA", "InA", pageUp("isLowCutFreqInA"),
         [](LUnitControl& m) { return int(m.GetFilters(0).hpFreq); }, false, 0},
        // The channel graph (and its curves) is missing: the edit is stored and sent, nothing drawn.
        {"fftDrawInB", "InB", pageUp("isLowCutFreqInB"),
         [](LUnitControl& m) { return int(m.GetFilters(1).hpFreq); }, true, code::HighPass},
        // A graphic-EQ band's gain label is missing: that band's fader changes nothing.
        {"lbGeqGainCh05InA", "Geq", pageUp("isGeqCh05InA"),
         [](LUnitControl& m) { return int(m.GetGeqBand(0, 4)); }, false, 0},
        // The graphic-EQ graph (and its curve) is missing: its faders change nothing.
        {"fftDrawGeqInA", "Geq", pageUp("isGeqCh10InA"),
         [](LUnitControl& m) { return int(m.GetGeqBand(0, 9)); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freed);
        ClickControl(Get<kv::TPkBmpButton>("pkbMenu" + std::string(c.page)));
        const int before = c.value(Model());
        delete &Get<kv::TControl>(c.freed);
        c.drive();
        Step(50);
        EXPECT_EQ(c.value(Model()) != before, c.stored);
        const auto received = unit.Received();
        EXPECT_EQ(received.empty() ? 0 : received.back().code, c.frame);
        unit.ClearReceived();
        EXPECT_TRUE(ImagesAgree());
    }

    // The button that shows InB's curve on InA's graph is missing: InA's page is shown without it, and InB's
    // curve stays marked for copying, as on a graph whose buttons the layout lacks.
    ClickControl(Get<kv::TPkBmpButton>("pkbMenuInB"));
    pageUp("isLowCutFreqInB")();
    Step(50);
    ASSERT_NE(main->Overlays().OverlayDirtyMask(0) & 0b10, 0u);
    delete &Get<kv::TControl>("ldbShowBInA");
    ClickControl(Get<kv::TPkBmpButton>("pkbMenuInA"));
    EXPECT_EQ(main->CurrentPage(), pgInA);
    EXPECT_NE(main->Overlays().OverlayDirtyMask(0) & 0b10, 0u);
}

} // namespace
