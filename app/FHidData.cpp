/*
 * Shows the frame log in batches. Showing the window turns frame logging on through the context,
 * and hiding or destroying it turns logging off. AddLine queues lines into pending only while the
 * window is visible. The timer, or each AddLine call when there is no timer, moves pending into
 * the list box and trims the list so it never exceeds kMaxLines.
 */
#include "app/FHidData.h"

#include "app/LangTables.h"
#include "app/TimerComponent.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdLists.h"

namespace kv {

KV_REGISTER_CLASS(TfmHidData, TForm, b) {
    using F = TfmHidData;
    b.Method<TNotifyEvent>("FormCreate", &F::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("FormHide", &F::FormHide);
    b.Method<TNotifyEvent>("bnClearClick", &F::bnClearClick);
    b.Method<TNotifyEvent>("tmFlushTimer", &F::tmFlushTimer);
}

TfmHidData::TfmHidData(TComponent* owner) : TForm(owner) {}

TfmHidData::~TfmHidData() {
    SetLogging(false);
}

void TfmHidData::FormCreate(TObject*) {
    hbHidData = FindAs<TListBox>(*this, "hbHidData");
    bnClear = FindAs<TButton>(*this, "bnClear");
    tmFlush = FindAs<TTimer>(*this, "tmFlush");
}

// The transports build log lines only while someone reads them.
void TfmHidData::SetLogging(bool on) {
    if (auto* c = Context())
        c->Connection().SetFrameLogShown(on);
}

void TfmHidData::FormShow(TObject*) {
    SetLogging(true);
}

void TfmHidData::FormHide(TObject*) {
    SetLogging(false);
    // What was logged while shown stays.
    StopTimer(tmFlush);
    Flush();
}

void TfmHidData::AddLine(const std::string& line) {
    if (!hbHidData || !Visible())
        return;
    // Example: with 10000 lines pending, 10000 - 10000 + 1 = 1 oldest line is dropped before the
    // push, so pending stays at kMaxLines.
    if (pending.size() >= static_cast<size_t>(kMaxLines))
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(pending.size() - kMaxLines + 1));
    pending.push_back(line);
    if (!tmFlush)
        Flush();
    else if (!tmFlush->Enabled())
        tmFlush->SetEnabled(true);
}

void TfmHidData::tmFlushTimer(TObject*) {
    // Stopping the timer here lets the next AddLine re-arm it, so a burst of lines costs one
    // flush.
    StopTimer(tmFlush);
    Flush();
}

void TfmHidData::Flush() {
    if (!hbHidData || pending.empty())
        return;
    TStrings* items = hbHidData->Items();
    items->BeginUpdate();
    // keep is how many old rows may stay: 9990 with 10 lines pending. A full batch clears the list
    // in one step rather than deleting row by row.
    const int keep = kMaxLines - static_cast<int>(pending.size());
    if (keep <= 0)
        items->Clear();
    while (items->Count() > keep)
        items->Delete(0);
    for (const std::string& line : pending)
        items->Add(line);
    items->EndUpdate();
    pending.clear();
    hbHidData->SetItemIndex(items->Count() - 1);
}

void TfmHidData::bnClearClick(TObject*) {
    pending.clear();
    if (hbHidData)
        hbHidData->Items()->Clear();
}

} // namespace kv
