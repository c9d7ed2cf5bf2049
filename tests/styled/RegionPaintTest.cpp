// Faders and value boxes repaint only the part a paint event asks for (the thumb's old and new places, the
// text of a box): that part must show what painting the whole window shows there, the transparent
// fader over its parent, its slider's gradient, its thumb picture and its dotted focus rectangle
// included.

#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"
#include "styled/StyledClasses.h"

#include "platform/gui/Forms.h"

#include "tests/support/RegionPaint.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace kv;

namespace {

// The gain fader and value box of the main window, a fader whose thumb is drawn as a shape, and a box
// on a coloured panel.
const char* kStripLayout = R"LAYOUT(object fmStrip: TForm
  Color = $00ECE8E4
  object isGain: TStTrackBar
    Left = 16
    Top = 12
    Width = 26
    Height = 126
    Min = -280
    Max = 120
    Orientation = trVertical
    PageSize = 6
    Position = 37
    Color = clNone
    ColorTo = clNone
    ColorDisabled = clNone
    ColorDisabledTo = clNone
    BorderColor = clNone
    BorderColorDisabled = clNone
    Slider.Size = 3
    Slider.Color = clWhite
    Slider.ColorTo = clBlack
    Slider.Direction = gdHorizontal
    Slider.BorderColor = $00A4A0A0
    Slider.ColorCompleted = clNone
    TickMark.Style = tsNone
    Thumb.Shape = tsPointer
    Thumb.Size = 16
    Thumb.Width = 29
    Thumb.Picture.Data = "BM^\x01\x00\x00\x00\x00\x00\x00v\x00\x00\x00(\x00\x00\x00\x10\x00\x00\x00\x1D\x00\x00\x00\x01\x00\x04\x00\x00\x00\x00\x00\xE8\x00\x00\x00\x13\x0B\x00\x00\x13\x0B\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\xFF\x00\xFF\x00\xCE\xC4\xBC\x00\x8E\x82x\x000\xA8\xF0\x00\xFE\xFC\xFA\x006.(\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00UUUUUU\x00\x02\x22\x22\x22\x22\x22\x22 B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%BUUUUUU%B333333%BDDDDDD%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%B\x11\x11\x11\x11\x11\x11%\x02\x22\x22\x22\x22\x22\x22 \x00DDDDDD\x00"
    ShowFocus = True
    TrackHint = False
  end
  object isShape: TStTrackBar
    Left = 60
    Top = 12
    Width = 160
    Height = 40
    Max = 40
    Position = 13
    Slider.Size = 3
    Slider.Color = clWhite
    Slider.ColorTo = clBlack
    Slider.BorderColor = $00A4A0A0
    Slider.ColorCompleted = $000080FF
    TickMark.Style = tsAuto
    Thumb.Shape = tsPointer
    Thumb.Size = 14
    Thumb.Width = 11
  end
  object cvdGain: TRoundEdit
    Left = 60
    Top = 70
    Width = 84
    Height = 22
    Alignment = taCenter
    Color = $00FFFFFF
    BorderColor = $00968A80
    Rounding = 6
    Text = "+3.7dB"
    ParentFont = False
    Font.Name = "Tahoma"
    Font.Height = -11
    Font.Color = $002A241E
  end
end
)LAYOUT";

TEST(RegionPaintTest, FadersAndValueBoxesPaintAPartAsTheWholeShowsIt) {
    RegisterStyledClasses();
    TForm form(nullptr);
    const auto errors = form.LoadLayoutText(kStripLayout);
    ASSERT_TRUE(errors.empty()) << errors.front();
    form.SetBounds(0, 0, 240, 160);
    form.Show();
    auto* gain = dynamic_cast<TStTrackBar*>(form.FindComponent("isGain"));
    ASSERT_NE(gain, nullptr);
    gain->SetFocus(); // the dotted focus rectangle
    QApplication::processEvents();
    QWidget* window = form.Widget();
    for (const char* name : {"isGain", "isShape", "cvdGain"}) {
        auto* c = dynamic_cast<TControl*>(form.FindComponent(name));
        ASSERT_NE(c, nullptr) << name;
        const QRect bounds(c->Widget()->mapTo(window, QPoint(0, 0)), c->Widget()->size());
        for (const QRect& r : kvtest::RectsAcross(bounds))
            EXPECT_EQ(kvtest::RegionPaintDifference(window, r), "") << name;
    }
    // A step repaints the thumb's old and new places only; the window then shows what a whole paint shows.
    gain->SetPosition(gain->Position() + 9);
    QApplication::processEvents();
    EXPECT_EQ(kvtest::RegionPaintDifference(window, window->rect()), "");
}

// A value box's edit is marked opaque, so a new text does not repaint the box behind it: it must then
// cover every pixel of its rectangle itself, in every state.
TEST(RegionPaintTest, AValueBoxEditCoversItsWholeRectangle) {
    RegisterStyledClasses();
    TForm form(nullptr);
    ASSERT_TRUE(form.LoadLayoutText(kStripLayout).empty());
    form.Show();
    auto* box = dynamic_cast<TRoundEdit*>(form.FindComponent("cvdGain"));
    ASSERT_NE(box, nullptr);
    QWidget* edit = box->Edit()->Widget();
    const auto uncovered = [&] {
        QApplication::processEvents();
        QPixmap under(edit->size());
        under.fill(QColor(255, 0, 255));
        edit->render(&under, QPoint(), QRegion(), QWidget::RenderFlags());
        const QImage img = under.toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu;
        return n;
    };
    EXPECT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(uncovered(), 0);
    box->SetColor(RGB(250, 240, 200));
    EXPECT_EQ(uncovered(), 0) << "another colour";
    box->SetReadOnly(true);
    EXPECT_EQ(uncovered(), 0) << "read-only";
    box->SetEnabled(false);
    EXPECT_EQ(uncovered(), 0) << "disabled";
    box->SetText("");
    box->SetEmptyText("Level");
    EXPECT_EQ(uncovered(), 0) << "empty, with its grey text";
    EXPECT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent));
}

} // namespace
