// The band table of the pack's group box: its rows, their layout, and editing in them.

#include "controls/PeqBandTable.h"

#include "panels/PkButton.h"
#include "panels/PkComboBox.h"
#include "panels/PkLabel.h"
#include "platform/gui/StdCtrls.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// The pack band table

KV_REGISTER_CLASS(TPeqBandTable, TPkGroupBox, b) {
    // Registers the table's published properties with their defaults; both colour properties can
    // be written with the named colour identifiers, and the three events are published as well.
    b.Prop("UpdownVisable", &TPeqBandTable::UpdownVisable, &TPeqBandTable::SetUpdownVisable).Default(true);
    b.Prop("TitleVisable", &TPeqBandTable::TitleVisable, &TPeqBandTable::SetTitleVisable).Default(false);
    b.Prop("TopBottomSpace", &TPeqBandTable::TopBottomSpace, &TPeqBandTable::SetTopBottomSpace).Default(15);
    b.Prop("ChannelNumber", &TPeqBandTable::ChannelNumber, &TPeqBandTable::SetChannelNumber).Default(50);
    b.Prop("LabelColor", &TPeqBandTable::LabelColor, &TPeqBandTable::SetLabelColor)
        .Default(clBlack)
        .Idents(ColorIdents(), "TColor");
    b.Prop("EditBackColor", &TPeqBandTable::EditBackColor, &TPeqBandTable::SetEditBackColor)
        .Default(clWindow)
        .Idents(ColorIdents(), "TColor");
    b.Prop("BypassBackColor", &TPeqBandTable::BypassBackColor, &TPeqBandTable::SetBypassBackColor)
        .Default(clWindow)
        .Idents(ColorIdents(), "TColor");
    b.Event("OnChange", &TPeqBandTable::OnChange);
    b.Event("OnEditMouseDown", &TPeqBandTable::OnEditMouseDown);
    b.Event("OnPeqTypeMouseWheel", &TPeqBandTable::OnPeqTypeMouseWheel);
}

// Makes a layout's table's rows when the table is first shown, before it is painted.
class TPeqShowWatch : public QObject {
public:
    explicit TPeqShowWatch(std::function<void()> shown) : FShown(std::move(shown)) {}

protected:
    // Runs the callback on each Show event and returns false so the widget still gets the event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            FShown();
        return false;
    }

private:
    std::function<void()> FShown;
};

namespace {

// A list's selection as the list takes it: anything outside its `count` entries selects none.
int ListIndex(int index, size_t count) {
    // With count 5: 4 stays 4, −1 stays −1, but 7 and −3 both become −1.
    return index < -1 || index >= static_cast<int>(count) ? -1 : index;
}

// The entry a refilled list selects: the one it had, or the first when that is gone.
int KeptType(int selected, size_t count) {
    // With count 5: 3 stays 3, while −1 and 9 both become 0.
    return selected >= 0 && selected < static_cast<int>(count) ? selected : 0;
}

// Each row edit holds its row in Tag, which RowOf reads back in every handler.
TEdit* NewRowEdit(TPeqBandTable* table, int row, const std::string& text) {
    auto* e = new TEdit(table);
    e->SetParent(table);
    // The edit is limited with a value of 7.
    peq::LimitTyping(e, 7);
    e->SetTag(row);
    e->SetText(text);
    // The edit has no alignment property of its own; the values read best centred under their title.
    static_cast<QLineEdit*>(e->Widget())->setAlignment(Qt::AlignCenter);
    return e;
}

} // namespace

// Builds the six column titles hidden, sets a 490×420 size, and records that size as already laid
// out so RePaint skips it until the size changes.
TPeqBandTable::TPeqBandTable(TComponent* owner, std::vector<std::string> builtInNames, int createdType)
    : TPkGroupBox(owner), FTypeNames(std::move(builtInNames)), FCreatedType(createdType) {
    SetCaption("");
    for (int k = 0; k < 6; ++k) {
        static const char* const titles[6] = {"EQ", "Frequency", "Q", "Gain", "Type", "Bypass"};
        auto* t = new TPkLabel(this);
        t->SetParent(this);
        t->SetAutoSizeValue(false);
        t->SetAlignment(TAlignment::taCenter);
        t->SetTransparent(true);
        t->SetCaption(titles[k]);
        t->SetVisible(false);
        FTitles[static_cast<size_t>(k)] = t;
    }
    SetBounds(Left(), Top(), 490, 420);
    FLaidWidth = Width();
    FLaidHeight = Height();
    // The first layout's column width and row height: with TopBottomSpace 15 and ChannelNumber 50,
    // cw = (490−68)/5 = 84 and rh = (420−15−16)/50 = 7.
    FFirstPlace = {(Width() - 68) / 5, (Height() - FTopBottomSpace - 16) / FChannelNumber, FTopBottomSpace};
    PlaceTitles(FFirstPlace.cw, FFirstPlace.rh, 8);
    // A layout's table makes its rows when it is first shown or painted or something needs a row's
    // control; what is set before is kept and shown then. Most tables sit on pages the user may never
    // open. A table made in code has all its rows at once.
    if (!owner || !owner->IsLoading()) {
        MakeRows(MaxRows);
        return;
    }
    // While deferred, values set on rows go into FPending; the watch makes the rows at the table's
    // first Show.
    FDeferred = true;
    FShowWatch = std::make_unique<TPeqShowWatch>([this] { MakeShownRows(); });
    Widget()->installEventFilter(FShowWatch.get());
}

// Returns null once rows are made. Otherwise it raises the wanted row count to cover i and grows
// FPending to give row i a slot; the returned pointer stays valid only until FPending grows again.
TPeqBandTable::Shown* TPeqBandTable::Pending(int i) {
    if (!FDeferred)
        return nullptr;
    FWantedRows = std::max(FWantedRows, i + 1);
    if (FPending.size() <= static_cast<size_t>(i))
        FPending.resize(static_cast<size_t>(i) + 1);
    return &FPending[static_cast<size_t>(i)];
}

// The shared copy is reused while the names are unchanged, so every pending row can hold the same
// list; a changed name makes a new copy and leaves older rows on the old one.
std::shared_ptr<const std::vector<std::string>> TPeqBandTable::TypeNamesNow() {
    if (!FTypeNamesShared || *FTypeNamesShared != FTypeNames)
        FTypeNamesShared = std::make_shared<const std::vector<std::string>>(FTypeNames);
    return FTypeNamesShared;
}

void TPeqBandTable::MakeShownRows() {
    if (!FDeferred)
        return;
    // Taken first: from here on the table is one whose rows are made.
    FDeferred = false;
    // The recorded values are moved out, leaving FPending empty.
    const std::vector<Shown> pending = std::exchange(FPending, {});
    Widget()->removeEventFilter(FShowWatch.get());
    // The pack's controls repaint at once as they are set up, and on a table being shown that paints
    // the window, the table with half its rows among it: the table is painted once all are made.
    struct Making {
        // The guard sets FMakingRows, which makes WndProcPaint skip its layout, and switches
        // updates off; its destructor restores both when the function leaves, whichever way it
        // leaves.
        TPeqBandTable* t;
        bool updates;
        explicit Making(TPeqBandTable* table) : t(table), updates(table->Widget()->updatesEnabled()) {
            t->FMakingRows = true;
            t->Widget()->setUpdatesEnabled(false);
        }
        ~Making() {
            t->FMakingRows = false;
            t->Widget()->setUpdatesEnabled(updates);
        }
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;
    } making(this);
    const int first = FMadeRows;
    // The rows made are the most that were asked for and at least the channel count held to
    // 0..MaxRows; e.g. rows asked up to 3 with ChannelNumber 8 gives 8.
    const int rows = std::max(FWantedRows, std::clamp(FChannelNumber, 0, MaxRows));
    MakeRows(rows);
    // Only rows made in this call that have a recorded slot are replayed; rows made earlier
    // already show their values.
    for (int r = first; r < std::min(rows, static_cast<int>(pending.size())); ++r) {
        const Shown& s = pending[static_cast<size_t>(r)];
        Row& row = R(r);
        if (s.freq)
            row.freq->SetText(*s.freq);
        if (s.q)
            row.q->SetText(*s.q);
        if (s.gain)
            row.gain->SetText(*s.gain);
        // The text colour and edit background go to all three edits of the row.
        for (TEdit* e : {row.gain, row.q, row.freq}) {
            if (s.text)
                e->Font()->SetColor(*s.text);
            if (s.editBack)
                e->SetColor(*s.editBack);
        }
        if (s.editBack)
            row.type->SetColor(*s.editBack);
        // The names go in before the type is selected, as the selection is an index into them.
        if (s.types) {
            for (const std::string& name : *s.types)
                row.type->Add(name);
            row.type->SetItemIndex(s.type);
        }
        if (s.bypassBack)
            row.bypass->SetColor(*s.bypassBack);
        if (s.bypassCaption)
            row.bypass->SetCaption(*s.bypassCaption);
    }
    ChainRows(first, rows);
}

// Puts the new rows' controls in Tab order after the titles or after the last row made before, row
// by row: frequency, Q, gain, number, type, bypass.
void TPeqBandTable::ChainRows(int from, int to) {
    if (from >= to)
        return;
    // Made at reading, the rows followed the titles in the window's Tab order; made now, Qt has put them
    // last. setTabOrder leaves a widget that takes no focus where it is, so each pair takes Tab focus
    // for the move.
    QWidget* previous = from == 0 ? FTitles[5]->Widget() : R(from - 1).bypass->Widget();
    for (int r = from; r < to; ++r) {
        const Row& row = R(r);
        for (TControl* c :
             std::initializer_list<TControl*>{row.freq, row.q, row.gain, row.number, row.type, row.bypass}) {
            QWidget* w = c->Widget();
            // Each policy is raised only for the setTabOrder call and restored right after, so
            // controls that took no focus still take none.
            const Qt::FocusPolicy before = previous->focusPolicy(), own = w->focusPolicy();
            if (before == Qt::NoFocus)
                previous->setFocusPolicy(Qt::TabFocus);
            if (own == Qt::NoFocus)
                w->setFocusPolicy(Qt::TabFocus);
            QWidget::setTabOrder(previous, w);
            previous->setFocusPolicy(before);
            w->setFocusPolicy(own);
            previous = w;
        }
    }
}

// Starts from FMadeRows, so repeated calls add only the missing rows, and never beyond MaxRows.
void TPeqBandTable::MakeRows(int count) {
    count = std::min(count, MaxRows);
    for (int r = FMadeRows; r < count; ++r) {
        Row& row = R(r);
        // New rows start with the row index as frequency text, 0.40 as Q and 0dB as gain.
        row.freq = NewRowEdit(this, r, std::to_string(r));
        row.q = NewRowEdit(this, r, "0.40");
        row.gain = NewRowEdit(this, r, "0dB");
        for (TEdit* e : {row.freq, row.q, row.gain})
            e->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                EditMouseDown(s, b, sh, x, y);
            };
        row.freq->OnExit = [this](TObject* s) { FreqEntered(s); };
        row.q->OnExit = [this](TObject* s) { QEntered(s); };
        row.gain->OnExit = [this](TObject* s) { GainEntered(s); };
        // Each edit's key handler passes the matching entry method, so Enter runs the same step as
        // leaving the edit.
        row.freq->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState) {
            EditKeyDown(s, k, &TPeqBandTable::FreqEntered);
        };
        row.q->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState) {
            EditKeyDown(s, k, &TPeqBandTable::QEntered);
        };
        row.gain->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState) {
            EditKeyDown(s, k, &TPeqBandTable::GainEntered);
        };

        row.number = new TPkLabel(this);
        row.number->SetParent(this);
        row.number->SetAutoSizeValue(false);
        row.number->SetTransparent(true);
        row.number->SetAlignment(TAlignment::taCenter);
        row.number->SetParentFont(false);
        row.number->Font()->SetSize(12);
        row.number->Font()->SetColor(peq::NumberColor(r));
        // Numbers shown start at 1, so row 0 reads 1.
        row.number->SetCaption(std::to_string(r + 1));

        row.type = new TPkComboBox(this, TComboBoxStyle::csDropDownList);
        row.type->SetParent(this);
        row.type->SetStyleValue(TComboBoxStyle::csDropDownList);
        row.type->SetTag(r);
        row.type->OnChange = [this](TObject* s) { PeqTypeChange(s); };
        row.type->OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) {
            PeqTypeMouseWheel(s, sh, d, p, h);
        };

        row.bypass = new TPkButton(this);
        row.bypass->SetParent(this);
        row.bypass->SetThemeAware(false);
        row.bypass->SetTag(r);
        row.bypass->OnClick = [this](TObject* s) { ByPassClick(s); };

        // A row counts as made before it is placed.
        FMadeRows = r + 1;
        // Where the table's first layout put every row, and, once a relayout has hidden the rows past
        // the shown ones, hidden as they are.
        PlaceRow(r, FFirstPlace.cw, FFirstPlace.rh, FFirstPlace.top, FFirstPlace.cw);
        // Rows past the channel count are hidden once a relayout has taken place, because that
        // layout hid their earlier neighbours.
        if (FRelaidOut && r >= std::clamp(FChannelNumber, 0, MaxRows))
            HideRow(row);
    }
}

// When reading ends, the table wants at least the channel count's rows; a table already showing
// makes them now, and any other one waits for its Show event.
void TPeqBandTable::ReadDone() {
    TPkGroupBox::ReadDone();
    if (!FDeferred)
        return;
    FWantedRows = std::max(FWantedRows, std::clamp(FChannelNumber, 0, MaxRows));
    if (Showing())
        MakeShownRows();
}

TPeqBandTable::~TPeqBandTable() {
    if (FShowWatch)
        Widget()->removeEventFilter(FShowWatch.get());
}

// Components give their Tag; any other sender gives −1, which ValidRow rejects in the handlers.
int TPeqBandTable::RowOf(TObject* sender) const {
    auto* c = dynamic_cast<TComponent*>(sender);
    return c ? static_cast<int>(c->Tag()) : -1;
}

// The first title sits at title0X and is 20 wide; title k starts at 8k + (k−1)·cw + 33, so with cw
// 84 title 1 is at 41 and title 2 at 133, each cw−15 = 69 wide.
void TPeqBandTable::PlaceTitles(int cw, int rh, int title0X) {
    FTitles[0]->SetBounds(title0X, FTopBottomSpace, 20, rh);
    for (int k = 1; k < 6; ++k)
        FTitles[static_cast<size_t>(k)]->SetBounds(8 * k + (k - 1) * cw + 33, FTopBottomSpace, cw - 15, rh);
}

void TPeqBandTable::PlaceRows(int cw, int rh, int titleBand, int title0X) {
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    PlaceTitles(cw, rh, title0X);
    const int editWidth = FUpdownVisable ? cw - 20 : cw;
    // The rows up to the channel count are made before they are placed.
    MakeRows(rows);
    for (int r = 0; r < rows; ++r)
        PlaceRow(r, cw, rh, FTopBottomSpace + titleBand, editWidth);
}

void TPeqBandTable::PlaceRow(int r, int cw, int rh, int top, int editWidth) {
    Row& row = R(r);
    // Rows are placed rh apart, 8 below top: with top 15, rh 7 and row 2, y = 15 + 14 + 8 = 37.
    const int y = top + rh * r + 8;
    row.number->SetBounds(12, y, 20, rh);
    // Every column starts from row 0's number label's right edge, so row 0 must be made and placed
    // before any other row.
    const int b = R(0).number->Left() + R(0).number->Width();
    const int cy = y - 1;
    row.freq->SetBounds(b + 8, cy, editWidth, row.freq->Height());
    row.q->SetBounds(b + cw + 16, cy, editWidth, row.q->Height());
    row.gain->SetBounds(b + 2 * cw + 24, cy, editWidth, row.gain->Height());
    // A list shows at the height of the row's edits, beside them: the row height is only the room a
    // classic list's window is given, which draws its box at its own height at the top.
    row.type->SetBounds(b + 3 * cw + 32, cy, cw + 8, row.gain->Height());
    row.bypass->SetBounds(b + 4 * cw + 46, cy, cw - 14, row.gain->Height());
}

void TPeqBandTable::HideRow(Row& row) {
    for (TControl* c :
         std::initializer_list<TControl*>{row.number, row.freq, row.q, row.gain, row.type, row.bypass}) {
        c->SetVisible(false);
        // Besides being hidden, each control is moved to y = 10000, away from the visible area.
        c->SetBounds(c->Left(), 10000, c->Width(), c->Height());
    }
}

void TPeqBandTable::RefillTypeList(Row& row) {
    const int selected = row.type->ItemIndex();
    row.type->ClearItems();
    for (const std::string& name : FTypeNames)
        row.type->Add(name);
    // The selection survives the refill where it still exists; otherwise the first name is
    // selected.
    row.type->SetItemIndex(KeptType(selected, FTypeNames.size()));
}

void TPeqBandTable::CreateWnd() {
    // Runs only once; pending rows get the shared names and FCreatedType as held by ListIndex,
    // while made rows fill their lists directly.
    if (FCreated)
        return;
    FCreated = true;
    // The names stored so far stay: the language step may have set them before the lists exist.
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    for (int r = 0; r < rows; ++r) {
        if (Shown* s = Pending(r)) {
            s->types = TypeNamesNow();
            s->type = ListIndex(FCreatedType, s->types->size());
            continue;
        }
        for (const std::string& name : FTypeNames)
            W(r).type->Add(name);
        W(r).type->SetItemIndex(FCreatedType);
    }
}

void TPeqBandTable::RePaint() {
    // Lays out only when the size differs from the last layout; equal sizes return at once.
    if (Width() == FLaidWidth && Height() == FLaidHeight)
        return;
    MakeShownRows();
    CreateWnd();
    const int titleBand = FTitleVisable ? 13 : 0;
    FLaidWidth = Width();
    FLaidHeight = Height();
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    const int cw = (Width() - 68) / 5;
    // The division guard means a zero channel count still gives a row height instead of dividing
    // by zero.
    const int rh = (Height() - FTopBottomSpace - titleBand - 16) / std::max(1, rows);
    // The normal colour is row 0's, unless row 0 is highlighted just now: its selection colour taken
    // as normal would leave every row that loses the highlight green.
    const TColor rowZero = W(0).freq->Font()->Color();
    // Row 0's frequency colour is taken as the normal one unless it is the selection colour, in
    // which case the table's font colour is used.
    FNormalColor = rowZero != SelectedTextColor ? rowZero : Font()->Color();
    for (TPkLabel* t : FTitles)
        t->SetVisible(FTitleVisable);
    PlaceRows(cw, rh, titleBand, 12);
    for (int r = 0; r < rows; ++r) {
        Row& row = W(r);
        row.number->SetCaption(std::to_string(r + 1));
        // Each row keeps its type: a relayout is no edit, and the unit's filter type must not change.
        RefillTypeList(row);
        row.bypass->SetCaption(FBypassCaption);
        // Rows added since the last layout are shown again.
        for (TControl* c :
             std::initializer_list<TControl*>{row.number, row.freq, row.q, row.gain, row.type, row.bypass})
            c->SetVisible(true);
    }
    // Rows not made yet are hidden as they are made.
    for (int r = rows; r < FMadeRows; ++r)
        HideRow(R(r));
    // From now on, newly made rows past the channel count are hidden in MakeRows.
    FRelaidOut = true;
}

void TPeqBandTable::WndProcPaint() {
    TPkGroupBox::WndProcPaint();
    // While rows are being made updates are off, so this paint is skipped; the paint after the
    // guard ends does the layout.
    if (FMakingRows)
        return; // laid out at the paint that follows
    // Each paint makes any deferred rows, fills the type lists once, then lays out if the size
    // changed.
    MakeShownRows();
    CreateWnd();
    RePaint();
}

// ---- values ---------------------------------------------------------------------------------------

double TPeqBandTable::GetFreqValue(int i) const {
    // An invalid row reads 0; the stored offset is turned back into hertz.
    return ValidRow(i) ? peq::OffsetToFreq(R(i).freqOffset) : 0.0;
}

double TPeqBandTable::GetQValue(int i) const {
    return ValidRow(i) ? peq::QOfIndex(R(i).qIndex) : 0.0;
}

double TPeqBandTable::GetGainValue(int i) const {
    // Gain is held in tenths of a dB: a step of 35 reads 3.5.
    return ValidRow(i) ? R(i).gainStep * 0.1 : 0.0;
}

// Not const because it may fill the type lists first; a pending row returns its recorded type and
// an invalid row −1.
int TPeqBandTable::GetTypeValue(int i) {
    if (!ValidRow(i))
        return -1;
    CreateWnd();
    if (const Shown* s = Pending(i))
        return s->type;
    return W(i).type->ItemIndex();
}

bool TPeqBandTable::GetBypassValue(int i) const {
    return ValidRow(i) && R(i).bypassFlag != 0;
}

void TPeqBandTable::SetFreqValue(int i, double hz) {
    if (!ValidRow(i))
        return;
    R(i).freqOffset = peq::FreqOffsetByValue(hz);
    // The stored frequency is the one the offset gives back, and the text is made from it rather
    // than from the value passed in.
    FCurrentFreq = peq::OffsetToFreq(R(i).freqOffset);
    const std::string text = peq::FreqText(FCurrentFreq);
    ShowTexts(i, &text, nullptr, nullptr);
    Change();
}

void TPeqBandTable::SetQValue(int i, double index) {
    if (!ValidRow(i))
        return;
    // The index is truncated to whole steps before being turned back into Q for the text.
    R(i).qIndex = peq::TruncatedSteps(index, 1.0);
    const std::string text = peq::QText(GetQValue(i));
    ShowTexts(i, nullptr, &text, nullptr);
    Change();
}

void TPeqBandTable::SetGainValue(int i, double dB) {
    if (!ValidRow(i))
        return;
    // Tenth-dB steps, as GetGainValue reads them.
    R(i).gainStep = peq::TruncatedSteps(dB, 10.0);
    const std::string text = peq::GainText(dB);
    ShowTexts(i, nullptr, nullptr, &text);
    Change();
}

void TPeqBandTable::SetTypeValue(int i, int type) {
    if (!ValidRow(i))
        return;
    CreateWnd();
    SelectType(i, type);
    Change();
}

void TPeqBandTable::SetBypassValue(int i, bool on) {
    if (!ValidRow(i))
        return;
    R(i).bypassFlag = on ? 1 : 0;
    Change();
}

void TPeqBandTable::SetEqParamValue(int i, double hz, double qIndex, double dB, int type, bool bypass) {
    if (!ValidRow(i))
        return;
    Row& row = R(i);
    row.freqOffset = peq::FreqOffsetByValue(hz);
    FCurrentFreq = peq::OffsetToFreq(row.freqOffset);
    row.gainStep = peq::GainStepByValue(dB);
    const std::string freq = peq::FreqText(FCurrentFreq), gain = peq::GainText(dB);
    ShowTexts(i, &freq, nullptr, &gain);
    // The lists are filled before the type is selected, so the index points into the names.
    CreateWnd();
    SelectType(i, type);
    row.bypassFlag = bypass ? 1 : 0;
    row.qIndex = peq::TruncatedSteps(qIndex, 1.0);
    const std::string q = peq::QText(GetQValue(i));
    ShowTexts(i, nullptr, &q, nullptr);
    // Change runs once after all five values are set, not once per value.
    Change();
}

// A null text leaves that column as it is; a deferred row records the texts to show when its row
// is made.
void TPeqBandTable::ShowTexts(int i, const std::string* freq, const std::string* q, const std::string* gain) {
    if (Shown* s = Pending(i)) {
        if (freq)
            s->freq = *freq;
        if (q)
            s->q = *q;
        if (gain)
            s->gain = *gain;
        return;
    }
    Row& row = W(i);
    if (freq)
        row.freq->SetText(*freq);
    if (q)
        row.q->SetText(*q);
    if (gain)
        row.gain->SetText(*gain);
}

void TPeqBandTable::ShowTextColour(int i, TColor c) {
    if (Shown* s = Pending(i)) {
        s->text = c;
        return;
    }
    for (TEdit* e : {W(i).gain, W(i).q, W(i).freq})
        e->Font()->SetColor(c);
}

void TPeqBandTable::ShowBypassColour(int i, TColor c) {
    if (Shown* s = Pending(i))
        s->bypassBack = c;
    else
        W(i).bypass->SetColor(c);
}

void TPeqBandTable::SelectType(int i, int type) {
    if (Shown* s = Pending(i))
        s->type = ListIndex(type, s->types ? s->types->size() : 0);
    else
        W(i).type->SetItemIndex(type);
}

void TPeqBandTable::SetNowIndex(int r) {
    // −1 returns the current row to the normal colour but keeps FCurrentRow.
    if (r == -1) {
        SetColor(FCurrentRow, FNormalColor);
    } else if (r != FCurrentRow) {
        SetColor(FCurrentRow, FNormalColor);
        FCurrentRow = r;
        SetColor(r, SelectedTextColor);
    } else if (FPreviousRow != FCurrentRow) {
        SetColor(FPreviousRow, FNormalColor);
        FPreviousRow = FCurrentRow;
        SetColor(r, SelectedTextColor);
    }
}

void TPeqBandTable::SetColor(int i, TColor c) {
    // Rows outside the channel count, and −1, are ignored.
    if (i < 0 || i >= std::min(FChannelNumber, MaxRows))
        return;
    ShowTextColour(i, c);
}

void TPeqBandTable::SetEqTypeString(const std::string& text, int i) {
    // An index outside the names is ignored; a new name shows only after ChangeLanguage or a
    // relayout refills the lists.
    if (i >= 0 && i < static_cast<int>(FTypeNames.size()))
        FTypeNames[static_cast<size_t>(i)] = text;
}

void TPeqBandTable::SetBypassString(const std::string& text) {
    FBypassCaption = text;
}

void TPeqBandTable::ChangeLanguage() {
    // Pending rows get the current names, keeping their type where it still exists, and the
    // current bypass caption; made rows are refilled and captioned at once.
    CreateWnd();
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    for (int r = 0; r < rows; ++r) {
        if (Shown* s = Pending(r)) {
            s->types = TypeNamesNow();
            s->type = ListIndex(KeptType(s->type, s->types->size()), s->types->size());
            s->bypassCaption = FBypassCaption;
            continue;
        }
        RefillTypeList(W(r));
        W(r).bypass->SetCaption(FBypassCaption);
    }
}

// ---- properties -----------------------------------------------------------------------------------

void TPeqBandTable::SetUpdownVisable(bool v) {
    if (v == FUpdownVisable)
        return;
    FUpdownVisable = v;
    Invalidate();
}

void TPeqBandTable::SetTitleVisable(bool v) {
    if (v == FTitleVisable)
        return;
    for (TPkLabel* t : FTitles)
        t->SetVisible(v);
    FTitleVisable = v;
    Invalidate();
}

void TPeqBandTable::SetChannelNumber(int v) {
    if (v == FChannelNumber)
        return;
    // The count is capped at MaxRows but no relayout happens here; the new count takes effect at
    // the next RePaint.
    FChannelNumber = std::min(v, MaxRows);
    Change();
}

void TPeqBandTable::SetLabelColor(TColor v) {
    if (v == FLabelColor)
        return;
    for (TPkLabel* t : FTitles)
        t->Font()->SetColor(v);
    FLabelColor = v;
    Invalidate();
}

void TPeqBandTable::SetEditBackColor(TColor v) {
    if (v == FEditBackColor)
        return;
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    for (int r = 0; r < rows; ++r) {
        // Pending rows record the colour; made rows paint their three edits and their type list.
        if (Shown* s = Pending(r)) {
            s->editBack = v;
            continue;
        }
        for (TEdit* e : {W(r).freq, W(r).q, W(r).gain})
            e->SetColor(v);
        W(r).type->SetColor(v);
    }
    FEditBackColor = v;
    Invalidate();
}

void TPeqBandTable::SetBypassBackColor(TColor v) {
    if (v == FBypassBackColor)
        return;
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    for (int r = 0; r < rows; ++r)
        ShowBypassColour(r, v);
    FBypassBackColor = v;
    Invalidate();
}

// ---- user actions ---------------------------------------------------------------------------------

void TPeqBandTable::ColourBypassButton(int i) {
    // A bypassed row shows BypassedColor and any other row the bypass background.
    ShowBypassColour(i, R(i).bypassFlag ? BypassedColor : FBypassBackColor);
}

void TPeqBandTable::Change() {
    // With no OnChange handler the bypass buttons are not recoloured either.
    if (!OnChange)
        return;
    const int rows = std::clamp(FChannelNumber, 0, MaxRows);
    // Every shown row's bypass colour is refreshed before the handler runs.
    for (int r = 0; r < rows; ++r)
        ColourBypassButton(r);
    OnChange(this);
}

void TPeqBandTable::ActOnRow(int row) {
    // The row acted on becomes current and the previous one is kept, as SetNowIndex uses both.
    FPreviousRow = FCurrentRow;
    FCurrentRow = row;
    Change();
}

void TPeqBandTable::FreqEntered(TObject* sender) {
    const int i = RowOf(sender);
    if (!ValidRow(i))
        return;
    Row& row = R(i);
    // An entry that does not parse leaves the offset as it was; a parsed index is stored less 170.
    if (auto index = peq::TypedFreqIndex(row.freq->Text(), true))
        row.freqOffset = *index - 170;
    // Valid or not, the edit shows the row's value; setting the text leaves the caret at its end.
    row.freq->SetText(peq::FreqText(peq::OffsetToFreq(row.freqOffset)));
    ActOnRow(i);
}

void TPeqBandTable::QEntered(TObject* sender) {
    const int i = RowOf(sender);
    if (!ValidRow(i))
        return;
    Row& row = R(i);
    // As with frequency, an entry that does not parse keeps the old index.
    if (auto index = peq::TypedQIndex(row.q->Text()))
        row.qIndex = *index;
    row.q->SetText(peq::QText(GetQValue(i)));
    ActOnRow(i);
}

void TPeqBandTable::GainEntered(TObject* sender) {
    const int i = RowOf(sender);
    if (!ValidRow(i))
        return;
    Row& row = R(i);
    if (auto step = peq::TypedGainStep(row.gain->Text()))
        row.gainStep = *step;
    // The edit shows the stored step in dB, e.g. step −25 as −2.5 dB.
    row.gain->SetText(peq::GainText(row.gainStep / 10.0));
    ActOnRow(i);
}

void TPeqBandTable::EditKeyDown(TObject* sender, std::uint16_t& key,
                                void (TPeqBandTable::*entered)(TObject*)) {
    // Enter confirms the entry and is left to the edit.
    if (key == 13)
        (this->*entered)(sender);
}

// The row is not checked here, so a sender without a row sets FCurrentRow to −1.
void TPeqBandTable::EditMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    FPreviousRow = FCurrentRow;
    FCurrentRow = RowOf(sender);
    if (OnEditMouseDown)
        OnEditMouseDown(this, button, shift, x, y);
}

void TPeqBandTable::ByPassClick(TObject* sender) {
    const int i = RowOf(sender);
    if (!ValidRow(i))
        return;
    FPreviousRow = FCurrentRow;
    FCurrentRow = i;
    Row& row = R(i);
    // Each click toggles the flag, then recolours the button and reports the change.
    row.bypassFlag = row.bypassFlag ? 0 : 1;
    ColourBypassButton(i);
    Change();
}

void TPeqBandTable::PeqTypeChange(TObject* sender) {
    const int i = RowOf(sender);
    // A type chosen in a row's list only marks that row current and reports the change; the index
    // is read later through GetTypeValue.
    if (ValidRow(i))
        ActOnRow(i);
}

void TPeqBandTable::PeqTypeMouseWheel(TObject* sender, TShiftState shift, int delta, TPoint pos,
                                      bool& handled) {
    // The wheel event goes to the handler as it came, with the list as sender.
    if (OnPeqTypeMouseWheel)
        OnPeqTypeMouseWheel(sender, shift, delta, pos, handled);
}

} // namespace kv
