/*
 * Holds the value arrays of the curve graphs' curves and the linked list that stores those curves.
 * TCurveValues keeps its values in a shared run. A run equal to a common pattern (x as indexes 0,
 * 1, 2, ..., y as +0) is taken from a static cache for that kind, held by weak pointer, so curves
 * of one length share that run while any of them lives. TPlotList owns its members through raw
 * pointers: AddOrReplace allocates new members at the head, and Clear and Remove delete them.
 * Find, Remove and AddOrReplace each act on the first member from the head with the given curve
 * number.
 */
#include "controls/PlotList.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kv {

TCurveValues::TCommon& TCurveValues::Indexes() {
    static TCommon common{{}, [](int i) { return static_cast<double>(i); }};
    return common;
}

TCurveValues::TCommon& TCurveValues::ZeroRuns() {
    static TCommon common{{}, [](int) { return 0.0; }};
    return common;
}

// Only the last run made is remembered. When it has expired or has another length, a new one is
// built and replaces it. So curves of 10 and 20 points added in turn each get a fresh run, while
// the older runs stay alive with their curves.
std::shared_ptr<TCurveValues::Run> TCurveValues::CommonRun(TCommon& common, int count) {
    auto run = common.Last.lock();
    if (!run || run->size() != static_cast<std::size_t>(count)) {
        run = std::make_shared<Run>(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            (*run)[static_cast<std::size_t>(i)] = common.Value(i);
        common.Last = run;
    }
    return run;
}

void TCurveValues::Assign(TCommon& common, const double* values, int count) {
    if (!values || count <= 0) {
        FValues.reset();
        return;
    }
    // Compared bit for bit: a -0 stays the caller's.
    bool isCommon = true;
    for (int i = 0; i < count && isCommon; ++i)
        isCommon = std::bit_cast<std::uint64_t>(values[i]) == std::bit_cast<std::uint64_t>(common.Value(i));
    if (isCommon) {
        FValues = CommonRun(common, count);
        return;
    }
    // A run of this one's own, shared with no copy, is written over: edits make no new one.
    const bool own = FValues && FValues.use_count() == 1 && FValues != common.Last.lock();
    if (own && FValues->size() == static_cast<std::size_t>(count)) {
        // When the caller passes this run's own data there is nothing to copy.
        if (values != FValues->data())
            std::copy(values, values + count, FValues->begin());
        return;
    }
    FValues = std::make_shared<Run>(values, values + count);
}

TCurveValues TCurveValues::Zeros(int count) {
    TCurveValues v;
    if (count > 0)
        v.FValues = CommonRun(ZeroRuns(), count);
    return v;
}

void TCurveValues::AssignX(const double* values, int count) {
    Assign(Indexes(), values, count);
}

void TCurveValues::AssignY(const double* values, int count) {
    Assign(ZeroRuns(), values, count);
}

TPlotListMember::TPlotListMember(const TPlotListMember& source)
    : X(source.X), Y(source.Y), Colour(source.Colour), Style(source.Style), Count(source.Count),
      CurveNumber(source.CurveNumber) {}

TPlotList::TPlotList(const TPlotList& source) {
    for (const TPlotListMember* m = source.FHead; m; m = m->Next) {
        auto* copy = new TPlotListMember(*m);
        copy->Next = FHead;
        FHead = copy;
    }
}

TPlotList::~TPlotList() {
    Clear();
}

void TPlotList::Clear() {
    while (FHead) {
        TPlotListMember* next = FHead->Next;
        delete FHead;
        FHead = next;
    }
}

bool TPlotList::Find(int curveNumber, TPlotListMember*& member) const {
    for (TPlotListMember* m = FHead; m; m = m->Next)
        if (m->CurveNumber == curveNumber) {
            member = m;
            return true;
        }
    return false;
}

bool TPlotList::AddOrReplace(const double* x, const double* y, int count, int curveNumber, TColor colour,
                             TMyPlotStyle style) {
    // A negative count or missing arrays give an empty curve rather than a bad copy.
    int n = std::max(0, count);
    if (!x || !y)
        n = 0;
    TPlotListMember* m = nullptr;
    if (Find(curveNumber, m)) {
        m->X.AssignX(x, n);
        m->Y.AssignY(y, n);
        m->Count = n;
        return true;
    }
    m = new TPlotListMember;
    m->X.AssignX(x, n);
    m->Y.AssignY(y, n);
    m->Count = n;
    m->CurveNumber = curveNumber;
    m->Colour = colour;
    m->Style = style;
    m->Next = FHead;
    FHead = m;
    return false;
}

void TPlotList::AppendFrom(const TPlotList& other) {
    if (&other == this)
        return;
    // Curves whose number is not yet here are added at the head, so they end up in reverse order.
    // A number already here replaces the arrays of the first match but keeps its colour and style.
    for (const TPlotListMember* m = other.FHead; m; m = m->Next)
        AddOrReplace(m->X.data(), m->Y.data(), m->Count, m->CurveNumber, m->Colour, m->Style);
}

bool TPlotList::Remove(int curveNumber) {
    // Keeping a pointer to the link that points at m lets removal at the head and removal inside
    // the list take the same path.
    TPlotListMember** link = &FHead;
    for (TPlotListMember* m = FHead; m; link = &m->Next, m = m->Next)
        if (m->CurveNumber == curveNumber) {
            *link = m->Next;
            delete m;
            return true;
        }
    return false;
}

} // namespace kv
