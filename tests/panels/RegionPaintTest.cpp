// Group boxes and panels repaint only the part a paint event asks for (a small control changing in front
// of a large box): that part must show what painting the whole window shows there, frames, fills,
// gradients, captions and what shows through transparent boxes included.

#include "panels/PkPanel.h"
#include "platform/gui/Forms.h"

#include "tests/support/RegionPaint.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace kv;

namespace {

template <class T> T* AddChild(TWinControl& parent, TRect bounds, const char* caption) {
    auto* c = new T(&parent);
    c->SetParent(&parent);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom); // left, top, width, height
    c->SetCaption(caption);
    return c;
}

TEST(RegionPaintTest, GroupBoxesAndPanelsPaintAPartAsTheWholeShowsIt) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 560, 330);
    form.SetColor(RGB(200, 190, 170));

    // A flat group box of its own colour holding a transparent box and a transparent panel that show it.
    auto* flat = AddChild<TPkGroupBox>(form, {8, 8, 260, 150}, "Levels");
    flat->SetColor(RGB(236, 232, 228));
    auto* inner = AddChild<TPkGroupBox>(*flat, {12, 30, 110, 80}, "");
    inner->SetGroupStyle(TPkGroupBoxStyle::gsCustom);
    inner->SetTransparent(true);
    auto* see = AddChild<TPkPanel>(*flat, {130, 28, 100, 90}, "Through");
    see->SetTransparent(true);
    see->SetBorderOuter(TFrameStyleEx::fsNone);

    // A transparent standard box: its groove frame stops at the caption, which keeps the form's colour.
    auto* standard = AddChild<TPkGroupBox>(form, {280, 8, 270, 150}, "Standard &frame");
    standard->SetGroupStyle(TPkGroupBoxStyle::gsStandard);
    standard->SetTransparent(true);

    // A banner (a gradient under the caption) and a custom box framed like a panel.
    auto* banner = AddChild<TPkGroupBox>(form, {8, 166, 170, 150}, "Banner");
    banner->SetGroupStyle(TPkGroupBoxStyle::gsBanner);
    banner->SetGradientColorStyle(TPkGradientColorStyle::gcsCustom);
    banner->SetGradientColorStart(RGB(250, 240, 200));
    banner->SetGradientColorStop(RGB(90, 120, 200));
    auto* custom = AddChild<TPkGroupBox>(*banner, {10, 40, 150, 100}, "Custom");
    custom->SetGroupStyle(TPkGroupBoxStyle::gsCustom);
    custom->SetBorderOuter(TFrameStyleEx::fsRaised);

    // A raised panel with a grid and a centred caption, and one filled with a box gradient.
    auto* raised = AddChild<TPkPanel>(form, {190, 166, 170, 150}, "Centred caption");
    raised->SetShowGrid(true);
    auto* gradient = AddChild<TPkPanel>(form, {372, 166, 178, 150}, "Gradient");
    gradient->SetVisualStyle(TPkVisualStyle::vsGradient);
    gradient->SetGradientColorStyle(TPkGradientColorStyle::gcsCustom);
    gradient->SetGradientColorStart(RGB(255, 255, 255));
    gradient->SetGradientColorStop(RGB(40, 80, 160));
    gradient->SetGradientDirection(TGradientDirection::gdSquareBox);

    form.Show();
    QApplication::processEvents();
    QWidget* window = form.Widget();
    for (TControl* c : std::vector<TControl*>{flat, inner, see, standard, banner, custom, raised, gradient}) {
        const QRect bounds(c->Widget()->mapTo(window, QPoint(0, 0)), c->Widget()->size());
        for (const QRect& r : kvtest::RectsAcross(bounds))
            EXPECT_EQ(kvtest::RegionPaintDifference(window, r), "") << c->Caption();
    }
    // A gradient direction drawn by spans and one drawn through a picture.
    gradient->SetGradientDirection(TGradientDirection::gdHorizontalEnd);
    QApplication::processEvents();
    const QRect bounds(gradient->Widget()->mapTo(window, QPoint(0, 0)), gradient->Widget()->size());
    for (const QRect& r : kvtest::RectsAcross(bounds))
        EXPECT_EQ(kvtest::RegionPaintDifference(window, r), "");
}

} // namespace
