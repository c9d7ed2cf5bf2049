#pragma once
// The channel editors' page objects of the main window, one per block, and the publishing of their
// handlers on the window's class under the names the layout binds.

#include "platform/core/Properties.h"

#include <memory>
#include <string>
#include <utility>

class TDelayPage;
class TDynamicsPage;
class TGainPage;
class TGeqPage;
class TLinkingPage;
class TMatrixPage;
class TMetersPage;
class TOverlaysPage;
class TPageContext;
class TPeqPage;
class TRefreshPage;

class TPages {
public:
    // Made before the layout binds, so the handlers reach the pages from the first event on.
    explicit TPages(TPageContext& context);
    ~TPages();
    TPages(const TPages&) = delete;
    TPages& operator=(const TPages&) = delete;

    TPeqPage& Peq() const { return *peq; }
    TGeqPage& Geq() const { return *geq; }
    TOverlaysPage& Overlays() const { return *overlays; }
    TGainPage& Gain() const { return *gain; }
    TDelayPage& Delay() const { return *delay; }
    TDynamicsPage& Dynamics() const { return *dynamics; }
    TMatrixPage& Matrix() const { return *matrix; }
    TMetersPage& Meters() const { return *meters; }
    TLinkingPage& Linking() const { return *linking; }
    TRefreshPage& Refresh() const { return *refresh; }

    // The pages find their controls by name once the layout has loaded: the block pages first, the
    // curve pages (PEQ, graphic EQ, overlays) once the window has its design size, as the PEQ page puts
    // the response engines on the graphs.
    void BindStrips();
    void BindCurves();
    // The window lets go of a control: every page that found it forgets it.
    void Forget(kv::TComponent* component);

private:
    std::unique_ptr<TPeqPage> peq;
    std::unique_ptr<TGeqPage> geq;
    std::unique_ptr<TOverlaysPage> overlays;
    std::unique_ptr<TGainPage> gain;
    std::unique_ptr<TDelayPage> delay;
    std::unique_ptr<TDynamicsPage> dynamics;
    std::unique_ptr<TMatrixPage> matrix;
    std::unique_ptr<TMetersPage> meters;
    std::unique_ptr<TLinkingPage> linking;
    std::unique_ptr<TRefreshPage> refresh;
};

// Puts page handlers on the window's class: `name` runs `method` of the page that `page` picks from the
// window's pages, looked up on every call (TClassBuilder::Forward).
class TPagePublisher {
public:
    // The pages of a window object of the class.
    using PagesOf = TPages& (*)(kv::TObject& window);
    TPagePublisher(kv::TClassInfo& windowClass, PagesOf of) : builder(windowClass), pagesOf(of) {}

    template <class F, class P, class M>
    TPagePublisher& Forward(std::string name, P& (TPages::*page)() const, M method) {
        builder.Forward<F>(
            std::move(name), [of = pagesOf, page](kv::TObject& window) { return &(of(window).*page)(); },
            method);
        return *this;
    }

private:
    kv::TClassBuilder<kv::TObject> builder;
    PagesOf pagesOf;
};
