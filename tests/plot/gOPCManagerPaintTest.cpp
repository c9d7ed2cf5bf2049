/*
 * Paints TgOPCManager the way it appears at design time, onto a bitmap already filled with
 * clBtnFace. The first test checks the raised frame on the edges, the 24 x 24 picture at (2,2) and
 * its greying when disabled. The second checks that ExplorerShow calls only the runner installed
 * with gSetOPCExplorerRunner, and does nothing before one is set or after it is cleared.
 */
#include "plot/opc/gOPCManager.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace kv;

namespace {

// The manager as it paints itself on a form at design time.
QImage OmpRender(TgOPCManager& m) {
    TBitmap target(m.Width(), m.Height());
    target.Canvas()->Brush()->SetColor(clBtnFace);
    // The face fill shows through wherever the picture is see-through, which is why (2,2) reads as
    // clBtnFace.
    target.Canvas()->FillRect(TRect{0, 0, m.Width(), m.Height()});
    m.Paint(*target.Canvas());
    return target.Image().convertToFormat(QImage::Format_RGB32);
}

TEST(gOPCManagerPaint, ARaisedFrameAroundTheManagersPicture) {
    TgOPCManager m(nullptr);
    ASSERT_EQ(m.ImageList()->Count(), 1);
    EXPECT_EQ(m.ImageList()->Width(), 24);
    EXPECT_EQ(m.ImageList()->Height(), 24);

    const QImage img = OmpRender(m);
    img.scaled(28 * 8, 28 * 8).save(QString::fromStdString(kvtest::OutputFile("wrappers-opc-manager.png")));
    const auto at = [&](int x, int y) { return FromQRgb(img.pixel(x, y)); };
    // In this 28 x 28 picture (24 plus 2 on each side), the top and left edges are highlight and
    // the bottom and right edges are shadow.
    EXPECT_EQ(at(0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(at(0, 26), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(at(26, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(at(27, 27), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(27, 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(5, 27), ColorToRGB(clBtnShadow));
    // The picture sits at (2, 2): its blue plate, and the face showing through its white corners.
    const TColor plate = at(2 + 12, 2 + 11);
    // TColor keeps blue in bits 16..23, so the plate's blue must exceed its red by more than 60.
    EXPECT_GT((plate >> 16) & 0xFF, (plate & 0xFF) + 60) << std::hex << plate;
    EXPECT_EQ(at(2, 2), ColorToRGB(clBtnFace));

    // Disabled: greyed, no blue left.
    m.SetEnabled(false);
    const QImage grey = OmpRender(m);
    const TColor greyPlate = FromQRgb(grey.pixel(2 + 12, 2 + 11));
    // Greyed, the blue part equals the red part.
    EXPECT_EQ((greyPlate >> 16) & 0xFF, greyPlate & 0xFF) << std::hex << greyPlate;
}

TEST(gOPCManagerPaint, ExplorerShowRunsTheInstalledWindowOnly) {
    TgOPCManager m(nullptr);
    m.ExplorerShow(); // none installed: nothing
    int runs = 0;
    gSetOPCExplorerRunner([&] { ++runs; });
    m.ExplorerShow();
    gSetOPCExplorerRunner(nullptr);
    m.ExplorerShow();
    EXPECT_EQ(runs, 1);
}

} // namespace
