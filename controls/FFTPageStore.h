#pragma once
// The off-screen pages of a curve graph and when they are drawn: a graph that is held, being read
// from a layout or not seen notes what it was asked to draw and draws it once later; pages that
// have reached the screen are copied out by every paint; pages of a graph nobody looks at, or of
// one left quiet for a while, are packed.

#include "controls/PaintPage.h"

#include <QImage>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QTimer;
class QWidget;

namespace kv {

class TFFTPageStore {
public:
    enum TPageRole {
        prPlot,
        prXLabel,
        prYLabel,
        prXTitle,
        prYTitle,
        prYTitleText,
        prPlotTitle,
        prRightMargin,
        prCoordinate,
        PAGE_COUNT
    };
    // What a hold keeps for its end.
    enum THeldDraw : unsigned { hdPlots = 1, hdXLabels = 2, hdYLabels = 4, hdTitles = 8, hdCompose = 16 };

    // What the store asks of the control it keeps the pages of.
    class THost {
    public:
        // A layout is being read into the control.
        virtual bool Loading() const = 0;
        virtual bool Seen() const = 0;
        virtual QWidget* Widget() const = 0;
        virtual int Width() const = 0;
        virtual int Height() const = 0;
        // Ask for a paint.
        virtual void Repaint() = 0;
        // Size and place the pages.
        virtual void LayOut() = 0;
        // Draw every page anew.
        virtual void Redraw() = 0;
        // Bring the plot page up to date with its items.
        virtual void Compose() = 0;
        // Draw what waited: the steps noted, then the pages asked for, in their order.
        virtual void DrawHeld(unsigned held, const std::vector<TPageRole>& pages) = 0;

    protected:
        ~THost() = default;
    };

    explicit TFFTPageStore(THost& host);
    TFFTPageStore(const TFFTPageStore&) = delete;
    TFFTPageStore& operator=(const TFFTPageStore&) = delete;
    ~TFFTPageStore();

    // Makes the pages anew, empty; which pages reached the screen is kept.
    void Create();
    TPaintPage& operator[](TPageRole role) const { return *FPages[role]; }
    TCanvas* Canvas(TPageRole role) const { return FPages[role]->Bitmap()->Canvas(); }
    bool Empty(TPageRole role) const { return FPages[role]->Bitmap()->Empty(); }
    bool Packed(TPageRole role) const { return FPages[role]->Bitmap()->Packed(); }

    // Holds nest; the last release draws once what was asked for meanwhile.
    void Hold() { ++FHolds; }
    void Release();
    // True (and the drawing noted for the end) while a layout is being read or the drawing is held.
    bool DrawingHeld(unsigned what);
    bool Deferred() const;
    // False (and the page's composition noted) while the graph is held or unseen.
    bool DrawsStraight();
    // A traced graph draws as it is asked: the trace is there to see the drawing happen.
    void SetDrawsAsAsked(bool on) { FDrawsAsAsked = on; }
    // Draws what waits since the graph was changed while unseen (nothing while a hold lasts).
    void DrawNow();
    // True at the end of a read layout that asked for drawing; the question clears it.
    bool TakeLoadHeld() { return std::exchange(FLoadHeld, false); }
    // Notes a page asked to reach the screen; true while that must wait.
    bool HoldPage(TPageRole role);

    // Layout waits while a layout is read (true then); the pages are sized at the first drawing,
    // paint or measure after it.
    bool PostponeLayOut();
    void SizePending() const;
    // Drawing straight onto pages not sized yet leaves nothing, and measuring for it would size them.
    bool NothingToDrawOn() const;

    // Marks a page for the next paint.
    void ToScreen(TPageRole role);
    void ClearOnScreen() { FOnScreen = {}; }
    // Before a paint: what waits is drawn and the plot page composed.
    void DrawForPaint();
    // Copies out the pages that reached the screen and are not hidden, in their order.
    void CopyOut(TCanvas& canvas, const std::array<bool, PAGE_COUNT>& hidden) const;
    void PackWhenUnseen();

private:
    void DrawHeld();
    void LayOutIfResized();
    void PackWhenQuiet();
    void PackAll();

    THost& FHost;
    std::array<std::unique_ptr<TPaintPage>, PAGE_COUNT> FPages;
    // Set when a read layout asked for drawing.
    bool FLoadHeld = false;
    // Set while the graph draws whether seen or not: a paint, or what waited being drawn.
    bool FDrawNow = false;
    bool FDrawsAsAsked = false;
    int FHolds = 0;
    unsigned FHeld = 0;
    // The pages asked to reach the screen during a hold, the one asked last at the end.
    std::vector<TPageRole> FHeldPages;
    int FLaidOutWidth = 0, FLaidOutHeight = 0;
    bool FPagesPending = false;
    bool FPainting = false;
    bool FPackPending = false;
    // Restarted by every drawing and paint of a graph in view; its pages are packed when it runs out.
    static constexpr int QUIET_MS = 250;
    QTimer* FQuiet = nullptr; // the widget's child
    // Pages that have reached the screen and are copied by every paint.
    std::array<bool, PAGE_COUNT> FOnScreen{};
};

// A page's pixels kept compactly (see TPackedPixels), or a plain copy of a page of many colours
// (smoothed drawing).
class TFFTLayer {
public:
    void Store(const QImage& image);
    void Restore(QImage& image) const;
    void Clear();
    bool Empty() const { return FPacked.Empty() && FFull.isNull(); }

private:
    TPackedPixels FPacked;
    QImage FFull;
};

} // namespace kv
