#include "controls/FFTPageStore.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace kv {

TFFTPageStore::TFFTPageStore(THost& host) : FHost(host) {
    Create();
}

TFFTPageStore::~TFFTPageStore() = default;

void TFFTPageStore::Create() {
    for (auto& p : FPages)
        p = std::make_unique<TPaintPage>();
}

// A layout sets many properties, each drawing the pages again; the drawing waits for the last one.
// A graph nobody can see draws nothing either: it notes what it was asked for and draws it once,
// from the state as it is then, when it is painted or its pages are read.
bool TFFTPageStore::DrawingHeld(unsigned what) {
    if (FHost.Loading()) {
        FLoadHeld = true;
        return true;
    }
    if (!Deferred()) {
        SizePending();
        return false;
    }
    FHeld |= what;
    return true;
}

bool TFFTPageStore::Deferred() const {
    return FHolds > 0 || (!FDrawNow && !FDrawsAsAsked && !FHost.Seen());
}

// Pixels drawn straight onto the plot page last only until it is next composed, and every paint
// composes it first. A held or unseen graph leaves them to that composition, so its page (packed,
// perhaps) stays untouched; the canvas settings are made all the same, later drawing starts from them.
bool TFFTPageStore::DrawsStraight() {
    if (!Deferred())
        return true;
    FHeld |= hdCompose;
    return false;
}

void TFFTPageStore::Release() {
    if (FHolds == 0 || --FHolds > 0)
        return;
    DrawHeld();
}

void TFFTPageStore::DrawHeld() {
    const unsigned held = std::exchange(FHeld, 0u);
    const std::vector<TPageRole> pages = std::exchange(FHeldPages, {});
    FHost.DrawHeld(held, pages);
    PackWhenUnseen();
}

void TFFTPageStore::DrawNow() {
    if (FHolds > 0 || FHost.Loading())
        return;
    const bool was = std::exchange(FDrawNow, true);
    LayOutIfResized();
    if (FHeld != 0 || !FHeldPages.empty())
        DrawHeld();
    FDrawNow = was;
}

// A new size is laid out by the paint, or by a look at the pages before it.
void TFFTPageStore::LayOutIfResized() {
    if (FHost.Width() == FLaidOutWidth && FHost.Height() == FLaidOutHeight)
        return;
    FLaidOutWidth = FHost.Width();
    FLaidOutHeight = FHost.Height();
    FHost.LayOut();
    // This draws all that waited, but for pages asked for (noted in their order).
    FHeld &= ~static_cast<unsigned>(hdPlots | hdXLabels | hdYLabels | hdTitles);
    FHost.Redraw();
}

bool TFFTPageStore::HoldPage(TPageRole role) {
    if (!DrawingHeld(0))
        return false;
    // The order matters where pages overlap: the coordinate read-out and the plot page.
    if (Deferred()) {
        std::erase(FHeldPages, role);
        FHeldPages.push_back(role);
    }
    return true;
}

bool TFFTPageStore::PostponeLayOut() {
    FPagesPending = FHost.Loading();
    return FPagesPending;
}

// The graph is never a constant object; only the measuring accessors are.
void TFFTPageStore::SizePending() const {
    if (FPagesPending && !FHost.Loading())
        FHost.LayOut();
}

bool TFFTPageStore::NothingToDrawOn() const {
    return FPagesPending && !FDrawsAsAsked && Empty(prPlot);
}

void TFFTPageStore::ToScreen(TPageRole role) {
    FOnScreen[role] = true;
    // The coordinate read-out lies over the plot page and the right margin; copying either covers it.
    if (role == prPlot || role == prRightMargin)
        FOnScreen[prCoordinate] = false;
    // The paint itself copies the pages out; asking for another paint from there would never end.
    if (!FPainting)
        FHost.Repaint();
}

void TFFTPageStore::DrawForPaint() {
    // What waited while the graph was unseen is drawn before its pixels go out; a paint of a hidden
    // control (a grab) draws too.
    const bool drawNow = std::exchange(FDrawNow, true);
    FPainting = true;
    LayOutIfResized();
    DrawNow();
    // Normally the plot page was finished by its last update and this draws nothing.
    FHost.Compose();
    FPainting = false;
    FDrawNow = drawNow;
}

void TFFTPageStore::CopyOut(TCanvas& canvas, const std::array<bool, PAGE_COUNT>& hidden) const {
    // The pages in the order the old paint copied them; a page shows once it has been updated.
    static const TPageRole order[] = {prXLabel, prYLabel, prPlot,        prPlotTitle,
                                      prXTitle, prYTitle, prRightMargin, prCoordinate};
    for (TPageRole role : order) {
        if (!FOnScreen[role] || Empty(role) || hidden[role])
            continue;
        const TPaintPage& page = *FPages[role];
        canvas.CopyRect(page.ScreenRect(), *page.Bitmap()->Canvas(), page.BitmapRect());
    }
}

void TFFTPageStore::PackAll() {
    for (const auto& page : FPages)
        page->Bitmap()->Pack();
}

// A graph on a page nobody looks at keeps its pages packed (a small part of their size); the next
// drawing, or the paint once it is shown, brings the pixels back as they were. Packing waits until
// the drawing of the moment is done, so a run of updates packs once.
void TFFTPageStore::PackWhenUnseen() {
    if (FHost.Seen()) {
        PackWhenQuiet();
        return;
    }
    if (FPackPending)
        return;
    FPackPending = true;
    QMetaObject::invokeMethod(
        FHost.Widget(),
        [this] {
            FPackPending = false;
            if (FHost.Seen() || FHolds > 0)
                return;
            PackAll();
        },
        Qt::QueuedConnection);
}

// A graph in view packs its pages too once it has neither drawn nor painted for a while (a user
// reading it, the program idle); its next paint or drawing brings them back.
void TFFTPageStore::PackWhenQuiet() {
    if (!FQuiet) {
        FQuiet = new QTimer(FHost.Widget());
        FQuiet->setSingleShot(true);
        FQuiet->setInterval(QUIET_MS);
        QObject::connect(FQuiet, &QTimer::timeout, FHost.Widget(), [this] {
            if (FHolds > 0)
                return;
            PackAll();
        });
    }
    FQuiet->start();
}

// ---------------------------------------------------------------------------------------------------
// Cached layers

void TFFTLayer::Clear() {
    FPacked.Clear();
    FFull = QImage();
}

void TFFTLayer::Store(const QImage& image) {
    Clear();
    // Pixels that do not pack (smoothing all over) are kept as they are.
    if (!FPacked.Pack(image))
        FFull = image.copy();
}

void TFFTLayer::Restore(QImage& image) const {
    if (!FFull.isNull()) {
        if (image.size() != FFull.size())
            return;
        for (int y = 0; y < FFull.height(); ++y)
            std::memcpy(image.scanLine(y), FFull.constScanLine(y),
                        static_cast<std::size_t>(FFull.width()) * 4);
        return;
    }
    FPacked.Unpack(image);
}

} // namespace kv
