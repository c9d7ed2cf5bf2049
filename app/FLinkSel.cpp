/*
 * Edits which channels follow which, as a triangular grid of buttons. Row r holds one button for
 * each channel of its side, from the side's first channel up to r itself. A down button (r, c)
 * means r follows c, and (r, r) means r stands alone or leads. Row clicks keep later rows
 * consistent. Set turns each column into a link mask, copies settings to newly joined channels and
 * resyncs once. Exit after any click rebuilds the grid from the model's masks.
 */
#include "app/FLinkSel.h"

#include "app/LangTables.h"
#include "link/ChannelSuffix.h"
#include "link/UnitImage.h"
#include "panels/PkBmpButton.h"

namespace kv {

KV_REGISTER_CLASS(TfmLinkSel, TForm, b) {
    using F = TfmLinkSel;
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("pkbBLinkInAClick", &F::pkbBLinkInAClick);
    b.Method<TNotifyEvent>("pkb2LinkOut1Click", &F::pkb2LinkOut1Click);
    b.Method<TNotifyEvent>("pkb3LinkOut1Click", &F::pkb3LinkOut1Click);
    b.Method<TNotifyEvent>("pkb4LinkOut1Click", &F::pkb4LinkOut1Click);
    b.Method<TNotifyEvent>("pkbCLinkInAClick", &F::pkbCLinkInAClick);
    b.Method<TNotifyEvent>("pkb5LinkOut1Click", &F::pkb5LinkOut1Click);
    b.Method<TNotifyEvent>("pkb6LinkOut1Click", &F::pkb6LinkOut1Click);
    b.Method<TNotifyEvent>("pkb7LinkOut1Click", &F::pkb7LinkOut1Click);
    b.Method<TNotifyEvent>("pkbDLinkInDClick", &F::pkbDLinkInDClick);
    b.Method<TNotifyEvent>("pkb8LinkOut8Click", &F::pkb8LinkOut8Click);
    b.Method<TNotifyEvent>("bnSetClick", &F::bnSetClick);
    b.Method<TNotifyEvent>("bnExitClick", &F::bnExitClick);
}

TfmLinkSel::TfmLinkSel(TComponent* owner) : TForm(owner) {}

// Returns 0 without a context, so every channel then reads as linked to nothing.
int TfmLinkSel::LinkMaskOf(int channel) const {
    return Context() ? Context()->ChannelLinkMask(channel) : 0;
}

// Returns null outside the grid: a row beyond 0..5, or a column before the row's side starts or
// after the row itself.
TPkBmpButton* TfmLinkSel::LinkButton(int row, int column) const {
    if (row < 0 || row > 5 || column < img::FirstOfSide(row) || column > row)
        return nullptr;
    // The row by its letter or digit alone: "pkb" "3" "Link" "Out2".
    return FindAs<TPkBmpButton>(*this, "pkb" + ChannelMark(row) + "Link" + ChannelSuffix(column));
}

void TfmLinkSel::FormShow(TObject*) {
    SetCaption(UiText("SID_LINK_TITLE"));
    if (auto* set = FindAs<TPkBmpButton>(*this, "bnSet"))
        set->SetCaption(UiText("SID_SET"));
    if (auto* exit = FindAs<TPkBmpButton>(*this, "bnExit"))
        exit->SetCaption(UiText("SID_EXIT"));
    selectionChanged = 0;
}

void TfmLinkSel::RowClick(int channel, TObject* sender) {
    selectionChanged = 1;
    auto* clicked = dynamic_cast<TPkBmpButton*>(sender);
    if (!clicked)
        return;
    // Tag counts from the side's first channel, so Tag 0 always means the first column of this
    // row's side.
    const int column = img::FirstOfSide(channel) + static_cast<int>(clicked->Tag());
    // Only rows after this one can name it as master, so only their buttons in this column are
    // touched.
    for (int later = channel + 1; later <= img::LastOfSide(channel); ++later) {
        TPkBmpButton* b = LinkButton(later, channel);
        if (!b)
            return;
        if (column == channel) {
            // Alone or a master: the later rows may follow this channel.
            b->SetEnabled(true);
            continue;
        }
        // A channel that follows another cannot be followed: those that did become alone, and their
        // own rows' handlers keep the rows after them consistent in turn.
        b->SetEnabled(false);
        if (b->Down()) {
            TPkBmpButton* own = LinkButton(later, later);
            if (!own)
                return;
            own->SetDown(true);
            own->Click();
        }
    }
}

void TfmLinkSel::pkbBLinkInAClick(TObject* sender) {
    RowClick(1, sender);
}
void TfmLinkSel::pkb2LinkOut1Click(TObject* sender) {
    RowClick(3, sender);
}
void TfmLinkSel::pkb3LinkOut1Click(TObject* sender) {
    RowClick(4, sender);
}
void TfmLinkSel::pkb4LinkOut1Click(TObject* sender) {
    RowClick(5, sender);
}

// The buttons of these handlers only mark the grid as changed; no other rows are adjusted.
void TfmLinkSel::pkbCLinkInAClick(TObject*) {
    selectionChanged = 1;
}
void TfmLinkSel::pkb5LinkOut1Click(TObject*) {
    selectionChanged = 1;
}
void TfmLinkSel::pkb6LinkOut1Click(TObject*) {
    selectionChanged = 1;
}
void TfmLinkSel::pkb7LinkOut1Click(TObject*) {
    selectionChanged = 1;
}
void TfmLinkSel::pkbDLinkInDClick(TObject*) {
    selectionChanged = 1;
}
void TfmLinkSel::pkb8LinkOut8Click(TObject*) {
    selectionChanged = 1;
}

void TfmLinkSel::ShowChannelLinks(int channel, int mask) {
    if (channel < 0 || channel > 5)
        return;
    // The loop starts at the column's own row, so a mask holding the channel's own bit presses its
    // own button as well.
    for (int row = channel; row <= img::LastOfSide(channel); ++row) {
        TPkBmpButton* b = LinkButton(row, channel);
        if (!b)
            return;
        if (mask & img::SideBit(row)) {
            b->SetDown(true);
            // Click after SetDown runs the button's handler just as a user click would, so the row
            // consistency of RowClick follows.
            b->Click();
        }
    }
}

void TfmLinkSel::ShowModelLinks() {
    // Every own button is pressed first, so the grid starts from all channels alone before the
    // masks press their links.
    for (int c = 0; c <= 5; ++c)
        if (TPkBmpButton* own = LinkButton(c, c)) {
            own->SetDown(true);
            own->Click();
        }
    for (int c = 0; c <= 5; ++c)
        ShowChannelLinks(c, LinkMaskOf(c));
}

void TfmLinkSel::UpdateOverlayButtons() {
    TDialogContext* context = Context();
    if (!context)
        return;
    for (int c = 0; c <= 5; ++c) {
        TPkBmpButton* own = LinkButton(c, c);
        if (!own)
            return;
        // Overlay buttons show only for a channel whose own button is down, alone or master; a
        // follower's overlay buttons are hidden.
        context->SetOverlayButtonsVisible(c, own->Down());
        if (own->Down())
            context->ShowLinkCaption(c, c);
    }
}

// For each down button, names the column's channel as master on that row's caption; a channel's
// own down button names itself.
void TfmLinkSel::UpdateLinkCaptions() {
    TDialogContext* context = Context();
    if (!context)
        return;
    for (int column = 0; column <= 5; ++column)
        for (int row = column; row <= img::LastOfSide(column); ++row) {
            TPkBmpButton* b = LinkButton(row, column);
            if (!b)
                return;
            if (b->Down())
                context->ShowLinkCaption(column, row);
        }
}

void TfmLinkSel::bnSetClick(TObject*) {
    TDialogContext* context = Context();
    if (!context)
        return;
    // Every button first: a grid the layout does not complete changes nothing rather than half.
    for (int column = 0; column <= 5; ++column)
        for (int row = column; row <= img::LastOfSide(column); ++row)
            if (!LinkButton(row, column))
                return;
    bool changed = false;
    for (int column = 0; column <= 5; ++column) {
        int mask = 0;
        for (int row = column; row <= img::LastOfSide(column); ++row) {
            if (!LinkButton(row, column)->Down())
                continue;
            mask |= img::SideBit(row);
            // Newly joined (or, for its own column, a former member now alone): it takes the master's
            // settings; the copy is resynchronised once, below.
            if (!(LinkMaskOf(column) & img::SideBit(row))) {
                context->ShowLinkCaption(column, row);
                context->CopyChannelSettings(column, row, false);
                changed = true;
            }
        }
        // A column whose buttons are all up gets mask 0, which is stored only when it differs from
        // the model's mask.
        if (mask != LinkMaskOf(column)) {
            context->SetChannelLinkMask(column, mask);
            changed = true;
        }
    }
    // The resync, the overlay update and the gain page happen only when a mask changed or a copy
    // was made; an unchanged grid just closes.
    if (changed) {
        context->ResyncAfterLink();
        UpdateOverlayButtons();
        context->ShowGainPage();
    }
    Close();
}

void TfmLinkSel::bnExitClick(TObject*) {
    // After any click the grid is rebuilt from the stored masks, so the next showing does not
    // start from the discarded edits.
    if (selectionChanged)
        ShowModelLinks();
    Close();
}

} // namespace kv
