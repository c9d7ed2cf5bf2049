// The main window's page objects: made together, bound by name once the layout has loaded, and told of
// the controls the window lets go of.

#include "app/pages/Pages.h"

#include "app/pages/DelayPage.h"
#include "app/pages/DynamicsPage.h"
#include "app/pages/GainPage.h"
#include "app/pages/GeqPage.h"
#include "app/pages/LinkingPage.h"
#include "app/pages/MatrixPage.h"
#include "app/pages/MetersPage.h"
#include "app/pages/OverlaysPage.h"
#include "app/pages/PeqPage.h"
#include "app/pages/RefreshPage.h"

#include <initializer_list>

// Every page shares the one context, through which it reaches the window, the model and the other
// pages.
TPages::TPages(TPageContext& context)
    : peq(std::make_unique<TPeqPage>(context)), geq(std::make_unique<TGeqPage>(context)),
      overlays(std::make_unique<TOverlaysPage>(context)), gain(std::make_unique<TGainPage>(context)),
      delay(std::make_unique<TDelayPage>(context)), dynamics(std::make_unique<TDynamicsPage>(context)),
      matrix(std::make_unique<TMatrixPage>(context)), meters(std::make_unique<TMetersPage>(context)),
      linking(std::make_unique<TLinkingPage>(context)), refresh(std::make_unique<TRefreshPage>(context)) {}

// The destructor is defined here, after every page header is included, so each unique_ptr deletes
// a complete type.
TPages::~TPages() = default;

void TPages::BindStrips() {
    // These are the seven pages without curve graphs; the PEQ, graphic EQ and overlays pages bind
    // in BindCurves.
    for (TPage* page : std::initializer_list<TPage*>{gain.get(), delay.get(), dynamics.get(), matrix.get(),
                                                     meters.get(), linking.get(), refresh.get()})
        page->Bind();
}

void TPages::BindCurves() {
    // The three curve pages bind in this order: PEQ, then graphic EQ, then overlays.
    peq->Bind();
    geq->Bind();
    overlays->Bind();
}

void TPages::Forget(kv::TComponent* component) {
    // All ten pages are told. A page holding no slot for the component finds an empty range and
    // does nothing; one holding several clears each slot.
    for (TPage* page :
         std::initializer_list<TPage*>{gain.get(), delay.get(), dynamics.get(), matrix.get(), meters.get(),
                                       linking.get(), refresh.get(), peq.get(), geq.get(), overlays.get()})
        page->Forget(component);
}
