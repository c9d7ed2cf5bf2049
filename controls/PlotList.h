#pragma once
// The curve graphs' store of curves: a singly linked list keyed by curve number, new curves at the
// head. Drawing walks from the head, so the curve added first is drawn last.

#include "platform/gui/Graphics.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kv {

// How a curve's points are drawn; only the values matter.
enum class TMyPlotStyle : int {
    Line = 0,
    Square = 1,
    HollowSquare = 2,
    LineSquare = 3,
    LineHollowSquare = 4
};

// A curve's values, read-only. Copies share one run, and the runs most curves hold alike are held once
// for every curve of that length: x values that are the point indexes 0, 1, 2, ..., and the y values
// of a flat curve (all +0).
class TCurveValues {
public:
    TCurveValues() = default;
    static TCurveValues Zeros(int count);
    const double* data() const { return FValues ? FValues->data() : nullptr; }
    std::size_t size() const { return FValues ? FValues->size() : 0; }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t i) const { return (*FValues)[i]; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size(); }
    // Whether two hold the very same run.
    bool SharesWith(const TCurveValues& other) const { return FValues && FValues == other.FValues; }
    friend bool operator==(const TCurveValues& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    // Holds `count` values; x values share index runs, y values zero runs. A run this alone holds is
    // written over in place.
    void AssignX(const double* values, int count);
    void AssignY(const double* values, int count);

private:
    using Run = std::vector<double>;
    // The common run of each kind last made, for the next curve of that length.
    struct TCommon {
        std::weak_ptr<Run> Last;
        double (*Value)(int i);
    };
    static TCommon& Indexes();
    static TCommon& ZeroRuns();
    static std::shared_ptr<Run> CommonRun(TCommon& common, int count);
    void Assign(TCommon& common, const double* values, int count);

    std::shared_ptr<Run> FValues;
};

class TPlotListMember {
public:
    TPlotListMember() = default;
    // Copies the arrays (sharing them until either is replaced), colour, style, count and curve
    // number; the copy is not linked.
    TPlotListMember(const TPlotListMember& source);
    TPlotListMember& operator=(const TPlotListMember&) = delete;

    TCurveValues X, Y; // Count values each

    TColor Colour = 0;
    TMyPlotStyle Style = TMyPlotStyle::Line;
    int Count = 0;
    int CurveNumber = 0;
    TPlotListMember* Next = nullptr;
};

class TPlotList {
public:
    TPlotList() = default;
    // Walks the source from its head and puts each copy at the head: the copy runs in reverse order.
    TPlotList(const TPlotList& source);
    TPlotList& operator=(const TPlotList&) = delete;
    ~TPlotList();

    TPlotListMember* Head() const { return FHead; }
    void Clear();
    // The first member from the head with that curve number.
    bool Find(int curveNumber, TPlotListMember*& member) const;
    // Replaces the arrays of an existing curve (colour and style stay) and returns true; otherwise
    // adds a new curve at the head and returns false. The caller keeps its arrays.
    bool AddOrReplace(const double* x, const double* y, int count, int curveNumber, TColor colour,
                      TMyPlotStyle style);
    // AddOrReplace for every member of `other`, from its head on.
    void AppendFrom(const TPlotList& other);
    bool Remove(int curveNumber);

private:
    TPlotListMember* FHead = nullptr;
};

} // namespace kv
