// Reordering and regrouping of two-column (X, Y) tables.

#include <memory>
#include <utility>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/Text/DataValueTable.h"

int CDataValueTable::SortY(int descending) {
    if (GetNumSet() != 2) return -1;
    CDataValueSet* xs = GetSet(0);
    CDataValueSet* ys = GetSet(1);
    const int n = xs->GetNumVal() < ys->GetNumVal() ? xs->GetNumVal() : ys->GetNumVal();
    if (n == 0) return 0;
    // Ranges are carried along only when there is one for every pair. Otherwise they are neither
    // read nor reordered.
    const bool withRanges = m_xRange.GetNumVal() >= n;

    // The records are sized once and never grow, so the pointers stored in order stay valid
    // through the sort.
    std::vector<SDataXYRange> recs(static_cast<size_t>(n));
    CDataValueSet order;
    for (int i = 0; i < n; ++i) {
        SDataXYRange& r = recs[static_cast<size_t>(i)];
        r.X = xs->GetValFloat(i);
        r.Y = ys->GetValFloat(i);
        r.RangeMin = withRanges ? m_xRange.GetVal(i)->GetFloatValMin() : DV_EMPTY_FLOAT;
        r.RangeMax = withRanges ? m_xRange.GetVal(i)->GetFloatValMax() : DV_EMPTY_FLOAT;
        r.Index = i;
        // order only holds pointers to the records, so SortRngY sorts the records by Y without
        // copying them.
        order.AddPtr(&r);
    }
    order.CopyToSortArray();
    order.SortRngY();
    SPtrArray& view = order.GetSortArray();
    // from[i] is the original index of the pair that goes to position i.
    std::vector<int> from(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        from[static_cast<size_t>(i)] =
            static_cast<const SDataXYRange*>(static_cast<CDataValue*>(view.GetAt(i))->GetValPtr())
                ->Index;
    if (descending) {
        // Only the real Y values turn round; the missing ones stay last.
        int real = 0;
        // Missing Y values sort to the end, so the real ones form a prefix of from.
        while (real < n) {
            const float y = recs[static_cast<size_t>(from[static_cast<size_t>(real)])].Y;
            if (y == DV_EMPTY_FLOAT || y != y) break;
            ++real;
        }
        // Example: Y = 3, missing, 1, 2 sorts to indexes 2, 3, 0, 1. Three values are real, so
        // reversing that prefix gives 0, 3, 2, 1, which is Y 3, 2, 1 with the missing one last.
        for (int a = 0, b = real - 1; a < b; ++a, --b) std::swap(from[a], from[b]);
    }

    // Whole values are moved, so texts and integer kinds survive the reordering.
    auto permute = [&](CDataValueSet* set) {
        // All n values are moved out first. Writing back in place would otherwise overwrite values
        // that later positions still need.
        std::unique_ptr<CDataValue[]> old(new CDataValue[static_cast<size_t>(n)]);
        for (int i = 0; i < n; ++i) old[i].TakeFrom(set->GetVal(i));
        // Values past n in the longer set are not touched.
        for (int i = 0; i < n; ++i) set->SetVal(&old[from[static_cast<size_t>(i)]], i);
    };
    permute(xs);
    permute(ys);
    if (withRanges) permute(&m_xRange);
    return n;
}

int CDataValueTable::CalcValueVariationsFlt(CDataValueTable* out, CTxt& err, int series) {
    if (GetNumSet() != 2) {
        err = "Need a two columns Table (X,Y)";
        return -1;
    }
    SDataFld fx, fy;
    GetFldDef(0, fx);
    GetFldDef(1, fy);
    if (fx.Type != DVT_FLOAT) {
        err.Format("X Column needs to be a float (%d)", fx.Type);
        return -2;
    }
    if (fy.Type != DVT_FLOAT) {
        err.Format("Y Column needs to be a float (%d)", fy.Type);
        return -2;
    }
    const CDataValueSet* xs = GetSet(0);
    const CDataValueSet* ys = GetSet(1);
    if (xs->GetNumVal() != ys->GetNumVal()) {
        err.Format("X and X Column needs same number of values (X=%d, Y=%d)", xs->GetNumVal(),
                   ys->GetNumVal());
        return -3;
    }
    if (!out || out == this) {
        err = "Need an output Table";
        return -4;
    }

    // Everything in out is dropped first, including its X ranges, so the result never mixes with
    // earlier contents.
    out->Release();
    out->AddFld("X", DVT_FLOAT, 6, 2);
    out->AddFld("Y", DVT_FLOAT, 6, 2);
    CDataValueSet* ox = out->AddSet("X");
    CDataValueSet* oy = out->AddSet("Y");
    CDataValueSet* os = nullptr;
    if (series) {
        out->AddFld("Ser", DVT_INT, 6, 0);
        os = out->AddSet("Ser");
    }

    CDataValueSet distinct;
    xs->CalcValueVariationsFltNoSort(&distinct);
    distinct.CopyToSortArray();
    distinct.SortFlt();
    // Distinct X values are collected in first-seen order, the view is sorted, and then the block
    // is rebuilt in that order. Only after the rebuild does index k mean the k-th smallest X.
    distinct.CopyFromSortArray();
    const int m = distinct.GetNumVal();

    for (int k = 0; k < m; ++k) {
        const float d = distinct.GetValFloat(k);
        double sum = 0;
        int count = 0;
        for (int i = 0; i < xs->GetNumVal(); ++i) {
            const float y = ys->GetValFloat(i);
            // Each distinct value scans all pairs, and pairs whose Y is missing are left out of
            // both the sum and the count.
            if (xs->GetValFloat(i) != d || y == DV_EMPTY_FLOAT) continue;
            sum += y;
            ++count;
        }
        ox->AddFloatVal(d);
        // Example: the Y values 2 and 4 for one X give 3. An X with only missing Y values gets the
        // missing value.
        oy->AddFloatVal(count ? static_cast<float>(sum / count) : DV_EMPTY_FLOAT);
        if (os) os->AddIntVal(k + 1);
    }

    // The setting defaults to yes and is read only when there is at least one row.
    if (m > 0 && IniReadYesNo("SYS", "SeriesUseValueRange", 1)) {
        for (int k = 0; k < m; ++k) {
            const float d = distinct.GetValFloat(k);
            // Each inner edge is the midpoint to the neighbour. The placeholder 0 at an outer end
            // is replaced just below.
            float lo = k > 0 ? (distinct.GetValFloat(k - 1) + d) / 2 : 0;
            float hi = k + 1 < m ? (d + distinct.GetValFloat(k + 1)) / 2 : 0;
            if (m == 1) {
                lo = d - 0.5f;
                hi = d + 0.5f;
            } else if (k == 0) {
                // The outer end mirrors the inner half-width. For distinct values 1, 2, 4 the
                // ranges are 0.5..1.5, 1.5..3 and 3..5.
                lo = d - (hi - d);
            } else if (k + 1 == m) {
                hi = d + (d - lo);
            }
            out->AddXRange(lo, hi);
        }
    }
    return m;
}
