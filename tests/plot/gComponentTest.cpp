/*
 * Tests the shared base of plot controls through TTestPlot, a control that paints a blue fill,
 * counts repaint requests and logs its input hooks. A virtual clock installed as the default
 * scheduler drives the frame-rate limited repaints, the shared update tick and the private timer.
 * The fixture also sets '.' as the decimal separator for property text, and TearDown undoes both.
 * Further tests cover painting onto other canvases and on failure, the paint lock, property files
 * and layouts, and items bound through a fake client library. They also cover themes read from
 * configured folders and randomly damaged input.
 */
#include "plot/gVCLComponent.h"

#include "plot/gPropText.h"
#include "plot/opc/gOPCItems.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Layout.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestOutput.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>

namespace kvtest {

using namespace kv;

// A control that counts its repaint requests and paints a plain fill, or fails when asked to.
class TTestPlot : public TgCustomComponent {
    KV_CLASS(TTestPlot)
public:
    // The fixed 200 x 60 bounds are the size the paint, bitmap and saved-image tests check
    // against.
    explicit TTestPlot(TComponent* owner = nullptr) : TgCustomComponent(owner) { SetBounds(0, 0, 200, 60); }
    // Every repaint request passes through here, so repaints counts requests, not paints that
    // actually happened.
    void DoInvalidateNow() override {
        ++repaints;
        TgCustomComponent::DoInvalidateNow();
    }
    // paintBody runs first so a test can act while a paint is under way; a non-empty paintError
    // throws before the blue fill is drawn.
    void gPaint(TCanvas& canvas) override {
        if (paintBody)
            paintBody();
        if (!paintError.empty())
            throw EKvError(paintError);
        PaintBackGround(canvas, clBlue);
    }
    void gKeyDown(std::uint16_t& key, TShiftState shift) override { keys.push_back({key, shift}); }
    void gMouseDown(TMouseButton, TShiftState, int, int) override { Note("hook down"); }
    void gMouseUp(TMouseButton, TShiftState, int, int) override { Note("hook up"); }
    bool gMouseWheel(int delta, TShiftState, TPoint) override {
        Note("hook wheel " + std::to_string(delta));
        return true;
    }
    void gGotFocus() override {
        TgCustomComponent::gGotFocus();
        Note("got focus");
    }
    void gLostFocus() override {
        TgCustomComponent::gLostFocus();
        Note("lost focus");
    }
    // Appends (user) when the base reports the current call as user-generated, so tests can see
    // which hooks came from input.
    void Note(const std::string& what) { events.push_back(what + (UserGenerated() ? " (user)" : "")); }
    std::vector<std::string> events;
    const std::string& Caption() const { return FCaption; }
    // Reports the new value to the bound items; this is what sends a value out in the items test.
    void SetCaption(const std::string& v) {
        FCaption = v;
        OPCPropertyChanged("Caption", TgOPCVariant::String(v));
    }

    int repaints = 0;
    std::string paintError;
    std::function<void()> paintBody;
    std::vector<std::pair<std::uint16_t, TShiftState>> keys;
    std::string FCaption;
};

// Makes Caption a named property, reachable from property files, themes and items.
KV_REGISTER_CLASS(TTestPlot, TgCustomComponent, b) {
    b.Prop("Caption", &TTestPlot::Caption, &TTestPlot::SetCaption);
}

namespace {

class gComponent : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock moves only when a test calls Advance, so frame and timer timings are
        // exact.
        TScheduler::SetDefault(&clock);
        gSetLocaleDecimalSeparator('.');
    }
    void TearDown() override {
        // Puts back the default scheduler and separator so later tests are not affected.
        TScheduler::SetDefault(nullptr);
        gSetLocaleDecimalSeparator(0);
    }
    TVirtualClock clock;
};

TEST_F(gComponent, FrameRateHoldsAChangeWithinTheIntervalUntilItsEnd) {
    auto c = std::make_unique<TTestPlot>();
    clock.Advance(100);
    c->repaints = 0;
    // Turning auto frame rate on repaints once at once.
    c->SetAutoFrameRate(true);
    ASSERT_EQ(c->repaints, 1);

    clock.Advance(50);
    c->InvalidateChange();
    EXPECT_EQ(c->repaints, 2) << "more than a frame after the last repaint: at once";
    clock.Advance(5);
    c->InvalidateChange();
    clock.Advance(5);
    c->InvalidateChange();
    EXPECT_EQ(c->repaints, 2) << "5 and 10 ms later: held";
    EXPECT_TRUE(c->GetNeedsRepaint());
    // The last paint was at 150 ms; the held changes are not painted at 166 but are at 167, so the
    // frame here ends between 16 and 17 ms after a paint.
    clock.Advance(6);
    EXPECT_EQ(c->repaints, 2) << "still within the frame";
    clock.Advance(1);
    EXPECT_EQ(c->repaints, 3) << "painted once when the frame ends, not a second later at the shared tick";
    EXPECT_FALSE(c->GetNeedsRepaint());
    clock.Advance(3000);
    EXPECT_EQ(c->repaints, 3) << "nothing pending, nothing painted";

    c->SetUpdateFrameRate(0);
    int before = c->repaints;
    for (int i = 0; i < 3; ++i)
        c->InvalidateChange();
    EXPECT_EQ(c->repaints, before + 3) << "rate 0: every change at once";
}

// An edit changes a plot several times within one frame; the paint that follows shows them all, so the
// repaint held back for the later ones must not paint the same picture again.
TEST_F(gComponent, APaintAfterHeldChangesLeavesNothingToRepaintAtTheFrameEnd) {
    auto c = std::make_unique<TTestPlot>();
    c->SetAutoFrameRate(true);
    clock.Advance(100);
    c->repaints = 0;
    for (int i = 0; i < 4; ++i)
        c->InvalidateChange();
    ASSERT_EQ(c->repaints, 1) << "the first change at once, the others held";
    ASSERT_TRUE(c->GetNeedsRepaint());
    int painted = 0;
    c->paintBody = [&] { ++painted; };
    // grab() forces a paint now; that paint shows all four changes and must clear the pending
    // flag.
    c->Widget()->grab(); // the paint event the first request brings
    EXPECT_EQ(painted, 1);
    EXPECT_FALSE(c->GetNeedsRepaint());
    clock.Advance(40);
    EXPECT_EQ(c->repaints, 1) << "the frame's end finds nothing new to show";

    c->InvalidateChange(); // a change after the paint is still painted
    clock.Advance(40);
    EXPECT_EQ(c->repaints, 2);
}

TEST_F(gComponent, UpdateBlocksDoNotNestAndTurningTheRateOffClosesThem) {
    auto c = std::make_unique<TTestPlot>();
    clock.Advance(100);
    c->repaints = 0;
    // The second BeginUpdate does not count, so the first EndUpdate already closes the block and
    // paints the held change, and the second does nothing.
    c->BeginUpdate();
    c->BeginUpdate();
    c->InvalidateChange();
    EXPECT_EQ(c->repaints, 0);
    c->EndUpdate();
    EXPECT_EQ(c->repaints, 1);
    c->EndUpdate();
    EXPECT_EQ(c->repaints, 1);

    c->SetAutoFrameRate(true);
    clock.Advance(100);
    int before = c->repaints;
    c->BeginUpdate();
    c->InvalidateChange();
    // Turning auto frame rate off closes an open update block and paints what it held back.
    c->SetAutoFrameRate(false);
    EXPECT_FALSE(c->GetUpdateActive());
    EXPECT_EQ(c->repaints, before + 1);
}

// A clock that a test can move backwards, which a wall clock can do and a monotonic one cannot.
class TJumpyClock : public TScheduler {
public:
    // Counter is in microseconds: ms times 1000 at a frequency of one million per second.
    int64_t Counter() override { return ms * 1000; }
    int64_t CounterFrequency() override { return 1000000; }
    // Every wait times out at once and the timers below never fire, so only the test's own DoTimer
    // call ticks.
    TWaitResult Wait(const TWaitItem*, size_t, uint32_t) override {
        return TWaitResult{TWaitResult::Timeout, -1};
    }
    std::unique_ptr<TTimerBackend> NewTimer(std::function<void()>) override {
        struct Idle : TTimerBackend {
            void Start(uint32_t) override {}
            void Stop() override {}
        };
        return std::make_unique<Idle>();
    }
    int64_t ms = 0;
};

TEST(gComponentClock, AClockSetBackNeverFreezesRepaints) {
    TJumpyClock jumpy;
    TScheduler::SetDefault(&jumpy);
    {
        // Starts an hour in, leaving room to set the clock back by half an hour.
        jumpy.ms = 3600000;
        TTestPlot c;
        c.SetAutoFrameRate(true);
        jumpy.ms += 100;
        c.InvalidateChange();
        int before = c.repaints;
        jumpy.ms += 5;
        c.InvalidateChange();
        EXPECT_EQ(c.repaints, before);
        // Half an hour back, the time since the last paint comes out negative, yet the next tick
        // still paints the held change.
        jumpy.ms -= 1800000;
        TgUpdateObject::Instance().DoTimer();
        EXPECT_EQ(c.repaints, before + 1) << "the tick paints what was held";
        jumpy.ms -= 1000;
        c.InvalidateChange();
        EXPECT_EQ(c.repaints, before + 2) << "a change paints at once";
    }
    TScheduler::SetDefault(nullptr);
}

TEST_F(gComponent, BackgroundBitmapTakesTheSizeOfTheComponentWhenAskedFor) {
    TTestPlot plot;
    plot.SetBounds(0, 0, 300, 80);
    // The bitmap takes the current bounds when it is fetched; the same object is resized rather
    // than replaced.
    TBitmap* bitmap = plot.GetBackGroundBitmap();
    EXPECT_EQ(bitmap->Width(), 300);
    EXPECT_EQ(bitmap->Height(), 80);
    plot.SetBounds(5, 5, 120, 40);
    EXPECT_EQ(plot.GetBackGroundBitmap(), bitmap);
    EXPECT_EQ(bitmap->Width(), 120);
    EXPECT_EQ(bitmap->Height(), 40);
    plot.SetBounds(5, 5, 0, 0); // no size: the last one stays
    EXPECT_EQ(plot.GetBackGroundBitmap()->Width(), 120);
}

// The window system's colour changes reach the control as the platform delivers them to its widget,
// and each redraws the background: the application's palette (the system colours), a palette it
// inherits from its parent, the palette-change event itself, and the control's own colour. Other
// changes (a font) leave the background alone.
TEST_F(gComponent, ColourChangesRedrawTheBackground) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* c = new TTestPlot(&form);
    c->SetParent(&form);
    QWidget* parent = c->Widget()->parentWidget();
    ASSERT_NE(parent, nullptr);
    const QPalette original = QApplication::palette();
    // Delivers an event synchronously to the control's widget, as the platform would.
    const auto send = [&](QEvent::Type type) {
        QEvent e(type);
        QCoreApplication::sendEvent(c->Widget(), &e);
    };
    // The desktop's colour change arrives while the message loop runs, which passes it on to the
    // windows by posted events.
    const auto setApplicationPalette = [](const QPalette& p) {
        // Setting the palette from a zero timer inside the loop, then quitting from a second one,
        // lets the events it posts be handled before exec returns.
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            QApplication::setPalette(p);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool redraws;
    } cases[] = {
        {"application palette",
         [&] {
             setApplicationPalette(QPalette(QColor(Qt::darkCyan))); // a scheme of other colours
         },
         true},
        {"parent's palette",
         [&] {
             QPalette p = parent->palette();
             p.setColor(QPalette::Window, Qt::darkRed);
             parent->setPalette(p);
         },
         true},
        {"palette-change event", [&] { send(QEvent::PaletteChange); }, true},
        {"own colour", [&] { c->SetColor(clTeal); }, true},
        {"font-change event", [&] { send(QEvent::FontChange); }, false},
    };
    for (const auto& k : cases) {
        // Painting first clears BackGroundChanged, so each case starts from a drawn background.
        c->Widget()->grab();
        ASSERT_FALSE(c->BackGroundChanged()) << k.what;
        const int before = c->repaints;
        k.change();
        EXPECT_EQ(c->BackGroundChanged(), k.redraws) << k.what;
        EXPECT_EQ(c->repaints > before, k.redraws) << k.what;
    }
    // Puts the application palette back so later tests see the original colours.
    setApplicationPalette(original);
}

TEST_F(gComponent, RegistersWithTheSharedTick) {
    // The tick object is shared by every control in the process, so counts are compared with the
    // starting value.
    int before = TgUpdateObject::Instance().ControlCount();
    {
        TTestPlot a, b;
        EXPECT_EQ(TgUpdateObject::Instance().ControlCount(), before + 2);
        EXPECT_TRUE(TgUpdateObject::Instance().TimerEnabled());
    }
    EXPECT_EQ(TgUpdateObject::Instance().ControlCount(), before);
}

TEST_F(gComponent, AFailingPaintShowsItsMessageWhiteOnBlack) {
    TTestPlot c;
    c.paintError = "Something went wrong while painting the plot";
    int onPaint = 0;
    // OnPaint still runs once, although the paint throws.
    c.OnPaint = [&](TObject*, TCanvas&) { ++onPaint; };
    QImage img = c.RenderToImage();
    img.save(QString::fromStdString(kvtest::OutputFile("kv-plot-error-paint.png")));
    EXPECT_EQ(onPaint, 1);
    // The bottom-right corner and the middle are black: the error replaces the control's fill.
    EXPECT_EQ(img.pixel(199, 59) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(150, 30) & 0xFFFFFF, 0u);
    // Counts pixels whose three channels are all above 160, which is the light text, in columns x0
    // to x1 and rows y0 to y1.
    auto bright = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qRed(img.pixel(x, y)) > 160 && qGreen(img.pixel(x, y)) > 160 &&
                     qBlue(img.pixel(x, y)) > 160;
        return n;
    };
    EXPECT_GT(bright(0, 200, 0, 14), 40) << "the text starts at the top";
    EXPECT_GT(bright(0, 6, 0, 14), 0) << "at the left edge";
    EXPECT_GT(bright(0, 200, 14, 28), 10) << "word-wrapped onto a second line";
    // Nothing below row 30: the message fits in two lines.
    EXPECT_EQ(bright(0, 200, 30, 60), 0);

    c.paintError.clear();
    img = c.RenderToImage();
    EXPECT_EQ(img.pixel(100, 30) & 0xFFFFFF, 0x0000FFu) << "a good paint draws the control";
}

TEST_F(gComponent, PaintsOntoAnotherCanvasWithOrWithoutItsBackground) {
    TTestPlot c;
    c.SetBorderStyle(TgBevelStyle::ibsLowered);
    for (bool transparent : {false, true}) {
        TBitmap target(300, 100);
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(Rect(0, 0, 300, 100));
        // Paints the 200 x 60 control with its top-left at 50,20 on the target. With transparent
        // set, the background fill and border are left out, as the white at 150,50 and 50,20
        // shows.
        c.gPaintToDC(50, 20, *target.Canvas(), transparent);
        EXPECT_EQ(ColorToRGB(target.Canvas()->Pixel(49, 40)), clWhite);
        EXPECT_EQ(ColorToRGB(target.Canvas()->Pixel(150, 50)), transparent ? clWhite : clBlue) << transparent;
        EXPECT_EQ(ColorToRGB(target.Canvas()->Pixel(50, 20)), transparent ? clWhite : ColorToRGB(clBtnShadow))
            << "the lowered border's outer edge";
        if (!transparent)
            target.Image().scaled(900, 300).save(
                QString::fromStdString(kvtest::OutputFile("kv-plot-paint-to-dc.png")));
    }
    // The paint leaves a cached drawing behind.
    EXPECT_TRUE(c.CachedDrawing());

    TempDir dir;
    // The saved image has the control's own size, not the size of the last target.
    c.SaveImageToBitmap(dir / "plot.bmp");
    TBitmap saved;
    saved.LoadFromFile(dir / "plot.bmp");
    EXPECT_EQ(saved.Width(), 200);
    EXPECT_EQ(saved.Height(), 60);
    EXPECT_EQ(ColorToRGB(saved.Canvas()->Pixel(100, 30)), clBlue);
}

TEST_F(gComponent, APaintHoldsTheLockAgainstASecondThread) {
    TTestPlot c;
    std::atomic<bool> started{false}, paintOver{false}, sawPaintOver{false};
    std::thread other;
    // Runs inside the paint, while this thread holds the control's lock.
    c.paintBody = [&] {
        c.Lock(); // re-entrant for the painting thread
        c.Unlock();
        // The second thread blocks on Lock until the paint ends; had it got through early it would
        // have read paintOver as false.
        other = std::thread([&] {
            started = true;
            c.Lock();
            sawPaintOver = paintOver.load();
            c.Unlock();
        });
        while (!started)
            std::this_thread::yield();
        // Give a lock that is not held every chance to be taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        paintOver = true;
    };
    c.RenderToImage();
    // Joined only after the paint, which is when the lock is released and the other thread can
    // finish.
    other.join();
    EXPECT_TRUE(sawPaintOver);
}

TEST_F(gComponent, EachKeyReachesTheHookOnceWithItsModifiers) {
    TTestPlot c;
    int framework = 0;
    c.OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++framework; };
    // Shift+A as the platform delivers it; the hook must receive 'A' with ssShift exactly once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QCoreApplication::sendEvent(c.Widget(), &press);
    ASSERT_EQ(c.keys.size(), 1u);
    EXPECT_EQ(c.keys[0].first, 'A');
    EXPECT_TRUE(c.keys[0].second.Contains(TShiftItem::ssShift));
    EXPECT_EQ(framework, 1) << "the key event runs first";
    // Once the event is handled, the user-generated flag is clear again.
    EXPECT_FALSE(c.UserGenerated());
}

TEST_F(gComponent, MouseWheelAndFocusReachTheHooks) {
    TTestPlot c;
    c.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { c.Note("event down"); };
    c.OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { c.Note("event wheel"); };
    c.OnEnter = [&](TObject*) { c.Note("event enter"); };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(c.Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c.Widget(), &release);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(c.Widget(), &wheel);
    // Focus-in runs the got-focus hook and then OnEnter; HasFocus follows the focus events.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(c.Widget(), &in);
    EXPECT_TRUE(c.HasFocus());
    QCoreApplication::sendEvent(c.Widget(), &out);
    EXPECT_FALSE(c.HasFocus());
    EXPECT_EQ(c.events, (std::vector<std::string>{"hook down (user)", "event down (user)", "hook up (user)",
                                                  "hook wheel -120", "got focus (user)", "event enter",
                                                  "hook up (user)", "lost focus (user)"}))
        << "hooks before the framework's events; the wheel event itself is not raised";
}

TEST_F(gComponent, PropertyFileFirstLineExclusionsAndValues) {
    TempDir dir;
    TTestPlot c;
    c.SetName("plot1");
    c.SetAutoFrameRate(true);
    // Line breaks in a value are written as #13#10, keeping each property on one line.
    c.FCaption = "two\r\nlines";
    // Tag is set but belongs to the excluded properties, so it must not appear in the file.
    c.SetTag(5);
    c.SavePropertiesToFile(dir / "p.txt");
    std::string text = ReadAll(dir / "p.txt");
    // rfind at position 0 checks that the file starts with the type line; lines end in CR LF.
    EXPECT_EQ(text.rfind("File Type = TTestPlot\r\n", 0), 0u) << text;
    for (const char* excluded :
         {"Name", "Left", "Top", "Width", "Height", "Visible", "Enabled", "Tag", "Hint"})
        EXPECT_EQ(text.find(std::string("\r\n") + excluded + " ="), std::string::npos) << excluded;
    EXPECT_NE(text.find("\r\nAutoFrameRate = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCaption = two#13#10lines\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nConstraints.MaxHeight = 0\r\n"), std::string::npos);

    // With save-all set, the otherwise excluded bounds are written too.
    c.SetOptionSaveAllProperties(true);
    c.SavePropertiesToFile(dir / "all.txt");
    EXPECT_NE(ReadAll(dir / "all.txt").find("\r\nWidth = 200\r\n"), std::string::npos);

    TTestPlot d;
    d.LoadPropertiesFromFile(dir / "p.txt");
    EXPECT_TRUE(d.AutoFrameRate());
    EXPECT_EQ(d.Caption(), "two\r\nlines");
    // Name is not restored, since the file never held it.
    EXPECT_EQ(d.Name(), "");
}

TEST_F(gComponent, AFailedLoadReportsAndClosesTheUpdateBlock) {
    TempDir dir;
    TTestPlot c;
    // The unknown property is skipped; the bad integer stops the load, so Caption before it is
    // applied and AutoFrameRate after it is not.
    WriteAll(dir / "bad.txt", "File Type = TTestPlot\r\nNoSuchProperty = 1\r\nCaption = kept\r\n"
                              "UpdateFrameRate = fast\r\nAutoFrameRate = 1\r\n");
    EXPECT_EQ(ErrorOf([&] { c.LoadPropertiesFromFile(dir / "bad.txt"); }),
              "Error Loading Properties - 'fast' is not a valid integer value");
    EXPECT_EQ(c.Caption(), "kept");
    EXPECT_FALSE(c.AutoFrameRate());
    // The load runs inside an update block, which is closed even when it fails.
    EXPECT_FALSE(c.GetUpdateActive());
    EXPECT_EQ(ErrorOf([&] {
                  c.LoadPropertiesFromFile(dir / "missing.txt");
              }).rfind("Error Loading Properties - ", 0),
              0u);
    EXPECT_FALSE(c.GetUpdateActive());
    EXPECT_EQ(ErrorOf([&] {
                  c.SavePropertiesToFile(dir / "no/such/folder/p.txt");
              }).rfind("Error Saving Properties - ", 0),
              0u);
}

TEST_F(gComponent, PropertyKindByDottedName) {
    TTestPlot c;
    // Names match regardless of case and a dot reaches into a nested property; a boolean reports
    // as an enumeration.
    EXPECT_EQ(c.GetPropertyKind("constraints.maxwidth"), TTypeKind::tkInteger);
    EXPECT_EQ(c.GetPropertyKind("Caption"), TTypeKind::tkString);
    EXPECT_EQ(c.GetPropertyKind("AutoFrameRate"), TTypeKind::tkEnumeration);
    EXPECT_EQ(c.GetPropertyKind("Nothing"), TTypeKind::tkUnknown);
}

TEST_F(gComponent, PrivateTimerTable) {
    struct Case {
        int delay, interval;
        std::vector<uint64_t> ticks; // ms at which the timer fires, within 1300 ms
    };
    // Each case: delay, interval, and the ticks expected within 1300 ms. 1000/200 fires at 1000
    // and 1200, 0/500 first fires after one interval, and 0/0 never starts.
    for (const Case& k : std::vector<Case>{{0, 500, {500, 1000}}, {1000, 200, {1000, 1200}}, {0, 0, {}}}) {
        TTestPlot c;
        std::vector<uint64_t> ticks;
        uint64_t start = clock.Ms();
        c.OnInternalTimer = [&](TObject*) { ticks.push_back(clock.Ms() - start); };
        c.TimerStart(k.delay, k.interval);
        EXPECT_EQ(c.GetTimerRunning(), !k.ticks.empty());
        if (c.GetTimerRunning())
            c.TimerStart(10, 10); // a running timer is left alone
        clock.Advance(1300);
        EXPECT_EQ(ticks, k.ticks) << k.delay << "/" << k.interval;
        c.TimerStop();
        EXPECT_FALSE(c.GetTimerRunning());
        clock.Advance(1000);
        // After TimerStop, another second passes with no further ticks.
        EXPECT_EQ(ticks, k.ticks);
    }
}

// Items of the control bound through the fake client library built with the tests.
class gComponentItems : public gComponent {
protected:
    void SetUp() override {
        gComponent::SetUp();
        // The library is opened twice: once by the client code, and once here to reach the fake's
        // own test functions; FakeOPC_Reset clears what an earlier test left.
        ASSERT_TRUE(OPCLoadLibrary(KV_FAKEOPC_PATH));
        FHandle = dlopen(KV_FAKEOPC_PATH, RTLD_NOW);
        ASSERT_NE(FHandle, nullptr);
        Fn<void (*)()>("FakeOPC_Reset")();
    }
    void TearDown() override {
        OPCReleaseLibrary();
        if (FHandle)
            dlclose(FHandle);
        gComponent::TearDown();
    }
    // Looks up a symbol in the fake library and casts it to the given function type.
    template <class F> F Fn(const char* name) { return reinterpret_cast<F>(dlsym(FHandle, name)); }
    // Stores a string value with the given quality for the signal, then fires the new-data
    // notification, as a server would.
    void Deliver(std::int32_t signal, const char* text, std::uint16_t quality) {
        TgOPCLibVariant v{varOleStr, 0, 0, 0, text};
        Fn<void (*)(std::int32_t, const TgOPCLibVariant*, std::uint16_t, double)>("FakeOPC_SetData")(
            signal, &v, quality, 0);
        Fn<void (*)(std::int32_t)>("FakeOPC_FireNewData")(signal);
    }
    // The last value the control wrote to an item, or empty when nothing was written.
    std::string LastSent() {
        const TgOPCLibVariant* sent = Fn<const TgOPCLibVariant* (*)()>("FakeOPC_LastSent")();
        return sent && sent->s ? sent->s : "";
    }
    // Adds an item bound to the named property, with fixed server, group and item names, and
    // activates it so it gets a signal handle.
    int Bind(TTestPlot& c, const std::string& property) {
        int i = c.OPCAddItem();
        c.SetOPCItemPropertyName(i, property);
        c.SetOPCItemServerName(i, "Srv");
        c.SetOPCItemItemName(i, "Item" + property);
        c.OPCItemManager()->GetItem(i)->SetGroupName("Grp");
        c.OPCItemActivate(i);
        return i;
    }
    void* FHandle = nullptr;
};

TEST_F(gComponentItems, IncomingDataIsNotWrittenBack) {
    TTestPlot c;
    int index = Bind(c, "Caption");
    std::int32_t signal = c.OPCItemManager()->GetItem(index)->SignalHandle();
    ASSERT_NE(signal, 0);
    std::vector<int> delivered;
    c.OnNewOPCData = [&](TObject*, int i) { delivered.push_back(i); };
    // The appended ! shows that the before-hook runs, and may change the value, before the
    // property is set.
    c.OnBeforeNewOPCData = [](TObject*, int, TgOPCVariant& data) { data.S += "!"; };

    Deliver(signal, "from item", 0xC0);
    EXPECT_EQ(c.Caption(), "from item!");
    EXPECT_EQ(LastSent(), "") << "the item's own value is not sent back";
    c.SetCaption("typed");
    EXPECT_EQ(LastSent(), "typed");
    // With this quality value the caption stays unchanged, but OnNewOPCData still fires, as the
    // two entries in delivered show.
    Deliver(signal, "bad quality", 0x40);
    EXPECT_EQ(c.Caption(), "typed");
    EXPECT_EQ(delivered, (std::vector<int>{index, index}));
    EXPECT_EQ(c.OPCItemCount(), 1);

    c.OnBeforeNewOPCData = nullptr;
    std::int32_t flag = c.OPCItemManager()->GetItem(Bind(c, "AutoFrameRate"))->SignalHandle();
    for (auto [text, want] :
         std::vector<std::pair<const char*, bool>>{{"True", true}, {"0", false}, {"yes", true}}) {
        Deliver(flag, text, 0xC0);
        EXPECT_EQ(c.AutoFrameRate(), want) << text << ": a two-valued enumeration takes any text but 0 as 1";
    }
    c.OPCRemoveAllItems();
    EXPECT_EQ(c.OPCItemCount(), 0);
}

TEST_F(gComponent, ItemsTravelInTheLayoutAndNotInThePropertyFile) {
    // Registration lets ReadLayout create a TTestPlot from its class name.
    RegisterClass(TTestPlot::StaticClassInfo());
    TForm root(nullptr);
    root.SetName("Root");
    auto* c = new TTestPlot(&root);
    c->SetName("plot1");
    c->SetParent(&root);
    EXPECT_EQ(WriteLayout(root).find("OPCItems"), std::string::npos) << "no items, no value";
    for (const char* property : {"Caption", "UpdateFrameRate"}) {
        int i = c->OPCAddItem();
        c->SetOPCItemPropertyName(i, property);
        c->SetOPCItemServerName(i, "Srv");
        c->SetOPCItemItemName(i, std::string("Tag.") + property);
        c->SetOPCItemUpdateRate(i, 250);
    }
    std::string layout = WriteLayout(root);
    EXPECT_NE(layout.find("OPCItems"), std::string::npos);

    TForm copy(nullptr);
    // Reading the layout into a fresh form rebuilds the items; writing that copy again must give
    // identical text.
    auto problems = ReadLayout(layout, copy);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
    auto* d = dynamic_cast<TTestPlot*>(copy.FindComponent("plot1"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OPCItemCount(), 2);
    EXPECT_EQ(d->GetOPCItemPropertyName(1), "UpdateFrameRate");
    EXPECT_EQ(d->GetOPCItemItemName(0), "Tag.Caption");
    EXPECT_EQ(d->GetOPCItemUpdateRate(1), 250);
    EXPECT_EQ(WriteLayout(copy), layout);

    TempDir dir;
    c->SavePropertiesToFile(dir / "p.txt");
    EXPECT_EQ(ReadAll(dir / "p.txt").find("OPCItems"), std::string::npos);
}

// One category, Colors, with one scheme, Dark; the element without a name is skipped when the
// scheme is applied.
const char* kTheme =
    "<SchemeTypes>\r\n<SchemeType>\r\n<Name>Colors</Name>\r\n<Scheme>\r\n<Name>Dark</Name>\r\n"
    "<Properties>\r\n<>no name</>\r\n<UpdateFrameRate>30</UpdateFrameRate>\r\n<Caption>night "
    "sky</Caption>\r\n"
    "</Properties>\r\n</Scheme>\r\n</SchemeType>\r\n</SchemeTypes>\r\n";

TEST_F(gComponent, ThemesFromTheConfiguredFolders) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "vendor");
    std::filesystem::create_directories(dir.path() / "user");
    // The machine file names the vendor folder and a user folder that does not exist; the user
    // file overrides the latter with a path that ends in a slash.
    WriteAll(dir / "machine.conf",
             "Tarvek Defined Theme Path = " + (dir / "vendor") + "\nUser Defined Theme Path = /nowhere\n");
    WriteAll(dir / "user.conf", "User Defined Theme Path = " + (dir / "user") + "/\n");
    WriteAll(dir / "vendor/TTestPlot.xml", kTheme);
    std::string user = kTheme;
    user.replace(user.find("Dark"), 4, "Mine");
    // The user file is named after the class with User appended and holds the same scheme renamed
    // Mine.
    WriteAll(dir / "user/TTestPlotUser.xml", user);
    TgVCLComponent::SetThemeConfigFiles(dir / "machine.conf", dir / "user.conf");

    TTestPlot c;
    c.LoadThemes();
    ASSERT_EQ(c.GetThemeCategoryCount(), 1);
    EXPECT_EQ(c.GetThemeCategoryName(0), "Colors");
    ASSERT_EQ(c.GetThemeCategorySchemeCount(0), 2);
    EXPECT_EQ(c.GetThemeCategorySchemeName(0, 0), "Dark");
    EXPECT_FALSE(c.GetThemeCategorySchemeIsUser(0, 0));
    EXPECT_EQ(c.GetThemeCategorySchemeName(0, 1), "Mine");
    EXPECT_TRUE(c.GetThemeCategorySchemeIsUser(0, 1));
    c.ApplyScheme(0, 1); // the element without a name is left out
    EXPECT_EQ(c.UpdateFrameRate(), 30);
    EXPECT_EQ(c.Caption(), "night sky");

    std::string broken = kTheme;
    // Removing the scheme's closing tag with its CR LF (11 characters) leaves the XML malformed.
    broken.erase(broken.find("</Scheme>\r\n"), 11);
    EXPECT_EQ(ErrorOf([&] { c.LoadThemeText(broken, false); }), "Error Loading Scheme. XML File Malformed");

    // Without configured folders the files are looked for in the current folder.
    TgVCLComponent::SetThemeConfigFiles(dir / "none.conf", dir / "none.conf");
    auto cwd = std::filesystem::current_path();
    // Only the vendor file is in this folder, so a single scheme is found.
    std::filesystem::current_path(dir.path() / "vendor");
    c.LoadThemes();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(c.GetThemeCategorySchemeCount(0), 1);
    // Clears the configured files so later tests do not read them.
    TgVCLComponent::SetThemeConfigFiles("", "");
}

// Damaged theme and property text: every failure is one of the library's errors, never a crash or a
// hang, and a control stays usable.
TEST_F(gComponent, DamagedInputFailsCleanly) {
    TTestPlot c;
    // A fixed seed makes every run produce the same 2000 damaged texts.
    std::mt19937 random(1234);
    const std::string theme = kTheme;
    const std::string props = "File Type = TTestPlot\r\nCaption = a#13#10b\r\nConstraints.MaxWidth = 5\r\n"
                              "UpdateFrameRate = 30\r\nAutoFrameRate = 1\r\n";
    for (int round = 0; round < 2000; ++round) {
        const std::string& base = round % 2 ? theme : props;
        std::string text = base;
        // One to six edits per text: delete up to 8 characters, insert one character taken from
        // the markup and property syntax, or overwrite one with any byte.
        int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text.erase(at, 1 + random() % 8);
                break;
            case 1:
                text.insert(at, 1, "<>/=.# \r\nx0"[random() % 12]);
                break;
            default:
                text[at] = static_cast<char>(random() % 256);
                break;
            }
        }
        try {
            // Odd rounds parse a theme and even rounds property lines; only the library's own
            // error is caught, so any other exception fails the test.
            if (round % 2) {
                c.LoadThemeText(text, false);
            } else {
                TStringList lines;
                lines.SetText(text);
                gReadPropertyText(c, "", lines);
            }
        } catch (const EKvError&) {
        }
        // Each load, failed or not, must leave no update block open.
        EXPECT_FALSE(c.GetUpdateActive());
    }
}

} // namespace
} // namespace kvtest
