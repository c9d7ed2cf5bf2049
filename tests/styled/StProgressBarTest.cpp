/*
 * Checks the block-style progress bar by counting paints and by reading rendered rows. A subclass
 * counts paints, so a test can tell which `SetPosition` calls repaint. A helper turns a pixel row
 * into the lengths of its non-background runs, which gives block sizes and gaps. Some tests call
 * `DrawGauge` directly with `TGaugeSettings` on plain bitmaps to check the fill rules, stacking,
 * vertical growth and the marquee window. A virtual clock drives the marquee timer without real
 * waiting, and the class info is read for the published defaults.
 */
#include "styled/StProgressBar.h"

#include "platform/gui/Forms.h"
#include "tests/support/TestOutput.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

using namespace kv;

namespace {

// The progress window's bar, with a paint counter.
class CountingBar : public TStProgressBar {
public:
    using TStProgressBar::TStProgressBar;
    // The count rises before the base paint, so a test measures repaints as the change in `paints`
    // around one call.
    void Paint(TCanvas& canvas) override {
        ++paints;
        TStProgressBar::Paint(canvas);
    }
    int paints = 0;
};

// Shows the form and lets the window system map it, so that a repaint paints at once.
void ShowAndExpose(TForm& form) {
    form.Show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void SetUpDialogBar(TStProgressBar& bar) {
    // A width of 431 leaves the 429-pixel length used by the block test at 100 %. Setting position
    // 0 overrides the default of 50 seen in the defaults test.
    bar.SetBounds(12, 14, 431, 41);
    bar.PercentageFont()->SetHeight(-13);
    bar.SetPosition(0);
}

// Runs of non-background pixels along row y between the frame's sides, as their lengths.
std::vector<int> Runs(const QImage& img, int y, int from, int to, QRgb background) {
    // A run ends at the first background pixel, and a run still open at `to` is pushed after the
    // loop. Colours are compared on RGB only, with alpha masked off. A row reading "XX.XXX" gives
    // {2, 3}, and an all-background row gives an empty vector.
    std::vector<int> runs;
    int run = 0;
    for (int x = from; x < to; ++x) {
        if ((img.pixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu)) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run)
        runs.push_back(run);
    return runs;
}

TEST(StProgressBarTest, SetPositionPaintsAtOnceOnlyForVisibleSteps) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 460, 80);
    auto* bar = new CountingBar(&form);
    bar->SetParent(&form);
    SetUpDialogBar(*bar);
    ShowAndExpose(form);
    bar->SetMax(1000);
    // 10 is 1 % of the range 0..1000, the step below which a move need not repaint.
    EXPECT_EQ(bar->MaxIncrement(), 10);
    bar->SetPosition(0);
    struct Step {
        int position;
        bool paints;
    };
    // Positions 1..5 keep block 0 and 0 % (0.5 % rounds to even); 6 reaches 1 %; 10 is a block edge.
    const Step steps[] = {{1, false}, {2, false}, {3, false}, {4, false},  {5, false}, {6, true},
                          {7, false}, {9, false}, {10, true}, {11, false}, {15, true}, {20, true}};
    // 15 repaints because 1.5 % rounds to the even 2 %, a new percentage. 7 and 9 still round to 1
    // % and stay inside block 0, so they paint nothing, and 11 stays at 1 % past the block edge at
    // 10.
    for (const Step& s : steps) {
        int before = bar->paints;
        bar->SetPosition(s.position);
        EXPECT_EQ(bar->paints - before, s.paints ? 1 : 0) << "position " << s.position;
        EXPECT_EQ(bar->Position(), s.position);
    }
    // A range below 100 has no increment: every call paints.
    bar->SetMax(50);
    int before = bar->paints;
    // Setting the same position twice paints twice, so below a range of 100 unchanged values are
    // not skipped.
    bar->SetPosition(20);
    bar->SetPosition(20);
    EXPECT_EQ(bar->paints - before, 2);
}

TEST(StProgressBarTest, OutOfRangePositionsAreClampedAndDrawn) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 460, 80);
    auto* bar = new CountingBar(&form);
    bar->SetParent(&form);
    SetUpDialogBar(*bar);
    ShowAndExpose(form);
    bar->SetPosition(40);
    int before = bar->paints;
    // Positions are clamped to the range, and each clamped change still paints once: 150 is stored
    // as 100 and −5 as 0.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(bar->paints - before, 1);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->paints - before, 2);

    // Lowering Max below the position keeps the position but draws no more than a full bar.
    bar->SetPosition(80);
    bar->SetMax(50);
    EXPECT_EQ(bar->Position(), 80);
    EXPECT_EQ(bar->Percentage(), 100);
    QImage lowered = bar->RenderToImage();
    bar->SetMax(80);
    EXPECT_EQ(bar->Percentage(), 100);
    // Identical images at Max 50 and Max 80 show the fill stops at a full bar however far the
    // position lies past Max.
    EXPECT_EQ(bar->RenderToImage(), lowered);

    bar->SetMin(50);
    bar->SetMax(150);
    bar->SetPosition(150);
    EXPECT_EQ(bar->Percentage(), 100);
    bar->SetMax(50); // Max = Min
    // An empty range (Max equal to Min) reports 0 %.
    EXPECT_EQ(bar->Percentage(), 0);
}

// Blocks are 7 pixels on a pitch of 9. At 50 %, 23 pitches take 207 of the 214 pixels and the
// partial block is 6. At 100 %, 47 pitches take 423 of 429 and it is 5.
TEST(StProgressBarTest, BlocksOfTheDialogBar) {
    TStProgressBar bar(nullptr);
    SetUpDialogBar(bar);
    struct Case {
        int position;
        int fullBlocks;
        int last;
    };
    // 50 %: 214 pixels (214.5 to even); 100 %: 429 pixels.
    for (const Case& c : {Case{50, 23, 6}, Case{100, 47, 5}}) {
        bar.SetPosition(c.position);
        QImage img = bar.RenderToImage();
        if (kvtest::KeepingFiles())
            img.scaled(img.width() * 3, img.height() * 3)
                .save(QString::fromStdString(kvtest::OutputFile("kv-gauge-%1.png")).arg(c.position));
        std::vector<int> runs = Runs(img, 4, 1, 430, 0xFFFFFF);
        ASSERT_EQ(static_cast<int>(runs.size()), c.fullBlocks + 1) << c.position;
        for (int i = 0; i < c.fullBlocks; ++i)
            EXPECT_EQ(runs[static_cast<std::size_t>(i)], 7);
        EXPECT_EQ(runs.back(), c.last);
        // The first block starts 2 pixels inside the frame; the pitch is 9.
        EXPECT_NE(img.pixel(2, 4) & 0xFFFFFF, 0xFFFFFFu);
        // The first block covers x 2..8, the gap x 9..10, and the next block starts at x 11.
        EXPECT_EQ(img.pixel(9, 4) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(img.pixel(11, 4) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(StProgressBarTest, LevelColoursFollowThePercentage) {
    TStProgressBar bar(nullptr);
    SetUpDialogBar(bar);
    struct Case {
        int position;
        TColor colour, colourTo;
    };
    // The cases put the colour switches at 70, 90 and 100 %, with 69 and 89 still on the lower
    // level.
    const Case cases[] = {{69, bar.Level0Color(), bar.Level0ColorTo()},
                          {70, bar.Level1Color(), bar.Level1ColorTo()},
                          {89, bar.Level1Color(), bar.Level1ColorTo()},
                          {90, bar.Level2Color(), bar.Level2ColorTo()},
                          {100, bar.Level3Color(), bar.Level3ColorTo()}};
    for (const Case& c : cases) {
        bar.SetPosition(c.position);
        QImage img = bar.RenderToImage();
        // Blocks span rows 2..38: the face colour at the middle row, the "to" colour at the edges.
        EXPECT_EQ(FromQRgb(img.pixel(5, 20)), c.colour) << c.position;
        EXPECT_EQ(FromQRgb(img.pixel(5, 2)), c.colourTo) << c.position;
    }
}

TEST(StProgressBarTest, ShortBarsAndTheBlockRule) {
    // A 102-pixel bar has a length of 100, so the percentage is the filled length in pixels.
    struct Case {
        int percent;
        std::vector<int> runs;
    };
    // The 102×20 bitmap has no rounding, gradient or text, so the pixels are plain fill colour.
    // Row 10 is scanned from x 1 to 100.
    const Case cases[] = {{1, {}}, {2, {1}}, {9, {8}}, {10, {7}}, {12, {7, 2}}, {20, {7, 7}}};
    for (const Case& c : cases) {
        TBitmap bmp(102, 20);
        TGaugeSettings s;
        s.Level0Color = clLime;
        s.Level0ColorTo = clGreen;
        s.Rounded = false;
        s.ShowPosition = false;
        s.ShowGradient = false;
        s.Position = c.percent;
        DrawGauge(*bmp.Canvas(), {0, 0, 102, 20}, s);
        EXPECT_EQ(Runs(bmp.Image(), 10, 1, 101, 0xFFFFFF), c.runs) << c.percent;
    }
}

TEST(StProgressBarTest, SmoothStackedVerticalAndMarquee) {
    TGaugeSettings s;
    s.Level0Color = clLime;
    s.Level0ColorTo = clLime;
    s.Level1Color = clYellow;
    s.Level1ColorTo = clYellow;
    s.Level2Color = clBlue;
    s.Level2ColorTo = clBlue;
    s.Rounded = false;
    s.ShowPosition = false;
    s.ShowGradient = false;

    TBitmap smooth(102, 20);
    s.CompletionSmooth = true;
    s.Position = 50;
    DrawGauge(*smooth.Canvas(), {0, 0, 102, 20}, s);
    // With `CompletionSmooth` the fill is one unbroken run instead of 7-pixel blocks.
    EXPECT_EQ(Runs(smooth.Image(), 10, 1, 101, 0xFFFFFF), std::vector<int>{48}); // x 2..49

    TBitmap stacked(102, 20);
    s.CompletionSmooth = false;
    s.Stacked = true;
    s.Position = 95;
    // At 95 % the stacked fill shows each level's colour on its own stretch, left to right, and
    // leaves the unfilled end white.
    DrawGauge(*stacked.Canvas(), {0, 0, 102, 20}, s);
    EXPECT_EQ(FromQRgb(stacked.Image().pixel(30, 10)), clLime);
    EXPECT_EQ(FromQRgb(stacked.Image().pixel(80, 10)), clYellow);
    EXPECT_EQ(FromQRgb(stacked.Image().pixel(92, 10)), clBlue);
    EXPECT_EQ(FromQRgb(stacked.Image().pixel(97, 10)), clWhite);

    // Vertical blocks grow from the bottom.
    TBitmap vertical(20, 102);
    s.Stacked = false;
    s.Orientation = TGaugeOrientation::goVertical;
    s.Position = 20;
    DrawGauge(*vertical.Canvas(), {0, 0, 20, 102}, s);
    std::vector<int> runs;
    for (int y = 101, run = 0; y >= 0; --y) {
        bool filled = FromQRgb(vertical.Image().pixel(10, y)) == clLime;
        if (filled)
            ++run;
        else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    // At 20 %, two 7-pixel blocks are counted upward from the bottom row. The lowest filled row is
    // 99, and row 100 stays white.
    EXPECT_EQ(runs, (std::vector<int>{7, 7}));
    EXPECT_EQ(FromQRgb(vertical.Image().pixel(10, 99)), clLime); // B - 3
    EXPECT_EQ(FromQRgb(vertical.Image().pixel(10, 100)), clWhite);

    // The marquee leaves a window of the bar around its position.
    TBitmap marquee(104, 20);
    s.Orientation = TGaugeOrientation::goHorizontal;
    s.Infinite = true;
    s.InfinitePos = 50;
    s.CompletionSmooth = true;
    DrawGauge(*marquee.Canvas(), {0, 0, 104, 20}, s);
    // `InfinitePos` 50 on a 104-pixel bar draws a 22-pixel window at x 40..61, with nothing filled
    // outside it.
    EXPECT_EQ(Runs(marquee.Image(), 10, 1, 103, 0xFFFFFF), std::vector<int>{22}); // 40..61
    EXPECT_EQ(FromQRgb(marquee.Image().pixel(40, 10)), clLime);
}

TEST(StProgressBarTest, MarqueeRunsOnTheTimerAndBounces) {
    TVirtualClock clock;
    TStProgressBar bar(nullptr);
    bar.SetScheduler(&clock);
    // `SetInfinite` alone starts no timer; `SetAnimated(true)` starts it.
    bar.SetInfinite(true);
    EXPECT_FALSE(bar.MarqueeRunning());
    bar.SetAnimated(true);
    EXPECT_TRUE(bar.MarqueeRunning());
    clock.Advance(50);
    EXPECT_EQ(bar.InfinitePos(), 4);
    clock.Advance(50 * 24);
    // Each 50 ms tick moves the marquee 4; after reaching 100 it reverses, so the next tick gives
    // 96.
    EXPECT_EQ(bar.InfinitePos(), 100); // 25 steps of 4
    clock.Advance(50);
    EXPECT_EQ(bar.InfinitePos(), 96);
    bar.SetInfiniteInterval(10);
    // After the interval changes to 10, 24 ticks of 4 carry it from 96 down to 0, where it turns
    // back up.
    clock.Advance(10 * 24);
    EXPECT_EQ(bar.InfinitePos(), 0);
    clock.Advance(10);
    EXPECT_EQ(bar.InfinitePos(), 4);
    bar.SetInfinite(true); // restarts at 0
    EXPECT_EQ(bar.InfinitePos(), 0);
    // Stopping the animation halts the timer, so advancing the clock leaves the position at 0.
    bar.SetAnimated(false);
    EXPECT_FALSE(bar.MarqueeRunning());
    clock.Advance(100);
    EXPECT_EQ(bar.InfinitePos(), 0);
}

TEST(StProgressBarTest, PublishedDefaultsAndFormat) {
    const TClassInfo& info = TStProgressBar::StaticClassInfo();
    struct Case {
        const char* name;
        bool hasDefault;
        long long value;
    };
    // `hasDefault` false marks a property that is always stored, whatever its value.
    const Case cases[] = {{"Steps", true, 8},
                          {"Max", true, 100},
                          {"Level1Color", true, 65535},
                          {"Level1ColorTo", false, 0},
                          {"Level1Perc", false, 0},
                          {"ShowBorder", false, 0},
                          {"Rounded", true, 1},
                          {"Level2BkColor", true, clNone},
                          {"BorderColor", true, 8421504},
                          {"InfiniteInterval", true, 50}};
    for (const Case& c : cases) {
        const TPropInfo* p = info.FindProp(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->HasDefault, c.hasDefault) << c.name;
        if (c.hasDefault) {
            EXPECT_EQ(p->Default, c.value) << c.name;
        }
    }
    TStProgressBar bar(nullptr);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_TRUE(SetPropText(bar, "Version", "9"));
    EXPECT_EQ(GetPropText(bar, "Version").value_or(""), "1.2.0.1");
    EXPECT_EQ(GetPropText(bar, "Font.Name").value_or(""), "Verdana");
    // `FormatIntegers` handles `%d`, field widths and `%%` in printf style.
    EXPECT_EQ(FormatIntegers("%d of %d blocks, 100%%", {3, 20}), "3 of 20 blocks, 100%");
    EXPECT_EQ(FormatIntegers("[%4d]", {7}), "[   7]");
}

} // namespace
