/*
 * Tests CDataValueSet, a block of typed value slots that grows in chunks. Slots can hold text,
 * int, float, double, date and pointer values. Sorting takes three calls in this order:
 * CopyToSortArray builds a view of pointers into the block, a Sort call orders that view, and
 * CopyFromSortArray rewrites the block in the view's order. Reads outside the filled range return
 * fixed defaults instead of failing. The empty float E marks a missing number; min and max skip
 * it, and the sorts put it last.
 */
#include "Core/Text/DataValueSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CHLXDateTime Date(unsigned date, unsigned time) {
    CHLXDateTime dt;
    dt.SetDT(date, time);
    return dt;
}

// Reads the values in block order, where a non-number slot shows as E.
std::vector<float> Floats(const CDataValueSet& s) {
    std::vector<float> out;
    for (int i = 0; i < s.GetNumVal(); ++i) out.push_back(s.GetValFloat(i));
    return out;
}

// Reads the values in the order of the sort view, which can differ from the block order until
// CopyFromSortArray runs.
std::vector<float> SortedFloats(CDataValueSet& s) {
    std::vector<float> out;
    SPtrArray& view = s.GetSortArray();
    for (int i = 0; i < view.GetSize(); ++i)
        out.push_back(static_cast<CDataValue*>(view.GetAt(i))->GetFloatVal());
    return out;
}

std::string Text(const CDataValueSet& s, int i) {
    CTxt t;
    s.GetValTxt(i, t);
    return std::string(t);
}

constexpr float E = DV_EMPTY_FLOAT;

// The first value allocates a whole chunk of 1000 slots, and filling it does not grow the block.
TEST(DataValueSet, GrowsInWholeChunksAndKeepsLongTexts) {
    CDataValueSet s("Col");
    EXPECT_EQ(s.GetNumRam(), 0);
    EXPECT_EQ(s.AddTxt("first value, long enough for the heap"), 0);
    EXPECT_EQ(s.GetNumRam(), 1000);
    for (int i = 1; i < 1000; ++i) s.AddFloatVal(static_cast<float>(i));
    EXPECT_EQ(s.GetNumRam(), 1000);
    // The 1001st value copies the first one, which moves while the block grows.
    EXPECT_EQ(s.AddVal(s.GetVal(0)), 1000);
    EXPECT_EQ(s.GetNumVal(), 1001);
    EXPECT_EQ(s.GetNumRam(), 2000);
    // The moved text is read from the new block; the old block did not free it.
    EXPECT_EQ(Text(s, 0), "first value, long enough for the heap");
    EXPECT_EQ(Text(s, 1000), "first value, long enough for the heap");
    // The copy owns its own text buffer and does not share a pointer with the original.
    EXPECT_NE(s.GetVal(0)->GetValTxtPtr(), s.GetVal(1000)->GetValTxtPtr());
    EXPECT_EQ(s.GetValFloat(999), 999.f);

    // Storing far beyond the end makes room in one step and leaves the gap unfilled.
    CDataValueSet far;
    // Index 4500 rounds the capacity up to the next whole chunk, 5000, and the count becomes 4501.
    // A negative index is refused with -1.
    EXPECT_EQ(far.SetIntVal(7, 4500), 4500);
    EXPECT_EQ(far.GetNumRam(), 5000);
    EXPECT_EQ(far.GetNumVal(), 4501);
    EXPECT_FALSE(far.GetVal(10)->IsFilled());
    EXPECT_EQ(far.SetIntVal(1, -1), -1);
}

TEST(DataValueSet, ReadsOutOfRange) {
    CDataValueSet s;
    s.AddIntVal(5);
    // Indexes -1, 1 and 99 all lie outside a one-value set. Reads there give null, E, 1e9, an
    // empty text, or an int result of 0 with the out value also set to 0.
    for (int i : {-1, 1, 99}) {
        EXPECT_EQ(s.GetVal(i), nullptr);
        EXPECT_EQ(s.GetValFloat(i), E);
        EXPECT_EQ(s.GetValDouble(i), 1e9);
        int n = 3;
        EXPECT_EQ(s.GetValInt(i, &n), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(Text(s, i), "");
        EXPECT_EQ(s.GetValDT(i), nullptr);
        EXPECT_EQ(s.GetValPtr(i), nullptr);
    }
    int n = 0;
    EXPECT_EQ(s.GetValInt(0, &n), 1);
    EXPECT_EQ(n, 5);
}

// CheckRange swaps a reversed pair and clamps both ends to 0..9. A negative last means "to the
// end". It returns the number of slots in the range. For example, 12..4 clamps 12 to 9 and swaps
// the pair, giving 4..9 and a count of 6.
TEST(DataValueSet, CheckRangeClampsAndOrders) {
    CDataValueSet s;
    for (int i = 0; i < 10; ++i) s.AddIntVal(i);
    struct Case {
        int first, last, wantFirst, wantLast;
    } cases[] = {
        {5, 2, 2, 5}, {2, 5, 2, 5}, {-3, 20, 0, 9}, {3, -1, 3, 9}, {12, 4, 4, 9}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int first = c.first, last = c.last;
        EXPECT_EQ(s.CheckRange(&first, &last), c.wantLast - c.wantFirst + 1);
        EXPECT_EQ(first, c.wantFirst) << c.first << ".." << c.last;
        EXPECT_EQ(last, c.wantLast) << c.first << ".." << c.last;
    }
    CDataValueSet empty;
    int first = 3, last = 4;
    EXPECT_EQ(empty.CheckRange(&first, &last), 0);
}

// The values 3, E, -2, 7.5, an empty slot and the int 4 give 4 counted values. Slots 3..5 hold
// 7.5, an empty slot and 4, so 2 are counted. Slot 1 alone holds only E, which leaves 0 counted
// and both min and max at E.
TEST(DataValueSet, MinMaxSkipsTheEmptyValue) {
    CDataValueSet s;
    for (float x : {3.f, E, -2.f, 7.5f}) s.AddFloatVal(x);
    s.AddEmpty();
    s.AddIntVal(4);
    EXPECT_EQ(s.GetMinMax(), 4);
    EXPECT_EQ(s.GetMin(), -2.f);
    EXPECT_EQ(s.GetMax(), 7.5f);
    EXPECT_EQ(s.GetMinMax(3, 5), 2);
    EXPECT_EQ(s.GetMin(), 4.f);
    EXPECT_EQ(s.GetMax(), 7.5f);
    EXPECT_EQ(s.GetMinMax(1, 1), 0);
    EXPECT_EQ(s.GetMin(), E);
    EXPECT_EQ(s.GetMax(), E);
}

// The return value and the out set count every slot in the range, the empty slot included. lo and
// hi still come only from the dates.
TEST(DataValueSet, MinMaxTimeByCompare) {
    CDataValueSet s, out;
    const CHLXDateTime a = Date(20050312, 143005), b = Date(20040101, 0), c = Date(20060630, 1);
    s.AddDTVal(&a);
    s.AddEmpty();
    s.AddDTVal(&b);
    s.AddDTVal(&c);
    CDataValue lo, hi;
    EXPECT_EQ(s.GetMinMaxTime(&out, &lo, &hi, 0, -1), 4);
    ASSERT_TRUE(lo.IsDate() && hi.IsDate());
    EXPECT_EQ(lo.GetDT()->Compare(&b), 0);
    EXPECT_EQ(hi.GetDT()->Compare(&c), 0);
    EXPECT_EQ(out.GetNumVal(), 4);
    EXPECT_EQ(s.GetMinMaxTime(nullptr, &lo, &hi, 0, 1), 2);
    EXPECT_EQ(lo.GetDT()->Compare(&a), 0);
    EXPECT_EQ(hi.GetDT()->Compare(&a), 0);
}

// The float sort puts the E values last, and the text slot sorts as an E too. FindSortValueByFloat
// returns a position in the view, and the first of the two 3s is at 2.
TEST(DataValueSet, SortedViewsAndCopyBack) {
    CDataValueSet s;
    for (float x : {3.f, E, -1.f, 2.5f, 3.f}) s.AddFloatVal(x);
    s.AddTxt("a long text rides along with its slot");
    EXPECT_EQ(s.CopyFromSortArray(), -1) << "no view yet";
    EXPECT_EQ(s.CopyToSortArray(), 6);
    s.SortFlt();
    EXPECT_EQ(SortedFloats(s), (std::vector<float>{-1, 2.5f, 3, 3, E, E}));
    EXPECT_EQ(s.FindSortValueByFloat(3.f), 2);
    EXPECT_EQ(s.FindSortValueByFloat(9.f), -1);

    // Copying back sets the chunk to the current count of 6, so the next value grows the block to
    // 12.
    EXPECT_EQ(s.CopyFromSortArray(), 6);
    EXPECT_EQ(s.GetChunk(), 6);
    EXPECT_EQ(s.GetNumRam(), 6);
    const std::vector<float> block = Floats(s);
    EXPECT_EQ(std::vector<float>(block.begin(), block.begin() + 4),
              (std::vector<float>{-1, 2.5f, 3, 3}));
    // The text is one of the two missing numbers at the end, moved, not copied or lost.
    EXPECT_TRUE(Text(s, 4) == "a long text rides along with its slot" ||
                Text(s, 5) == "a long text rides along with its slot");
    // The view follows the block it was copied into.
    EXPECT_EQ(SortedFloats(s), block);
    // Growing after the copy goes by the new chunk.
    s.AddFloatVal(8.f);
    EXPECT_EQ(s.GetNumRam(), 12);

    // In the int sort, the empty slot goes last and 0 takes its place between -3 and 5.
    CDataValueSet ints;
    for (int n : {5, -3, 9}) ints.AddIntVal(n);
    ints.AddEmpty();
    ints.AddIntVal(0);
    ints.CopyToSortArray();
    ints.SortInt();
    ints.CopyFromSortArray();
    EXPECT_EQ(Floats(ints), (std::vector<float>{-3, 0, 5, 9, E}));

    // SortDbl compares in full double precision, so 1.0 is placed before 1.0 + 1e-12.
    CDataValueSet dbl;
    for (double d : {1.0 + 1e-12, -2.0, 1.0}) dbl.AddDoubleVal(d);
    dbl.CopyToSortArray();
    dbl.SortDbl();
    dbl.CopyFromSortArray();
    EXPECT_EQ(dbl.GetValDouble(0), -2.0);
    EXPECT_EQ(dbl.GetValDouble(1), 1.0);  // apart only in double precision
    EXPECT_EQ(dbl.GetValDouble(2), 1.0 + 1e-12);

    // The date sort orders by date and time, and it puts the float slot, which has no date, last.
    CDataValueSet dates;
    const CHLXDateTime d1 = Date(20050312, 143005), d2 = Date(20050312, 90000),
                       d3 = Date(19991231, 235959);
    dates.AddDTVal(&d1);
    dates.AddFloatVal(1.f);
    dates.AddDTVal(&d2);
    dates.AddDTVal(&d3);
    dates.CopyToSortArray();
    dates.SortDate();
    dates.CopyFromSortArray();
    EXPECT_EQ(dates.GetValDT(0)->Compare(&d3), 0);
    EXPECT_EQ(dates.GetValDT(1)->Compare(&d2), 0);
    EXPECT_EQ(dates.GetValDT(2)->Compare(&d1), 0);
    EXPECT_EQ(dates.GetValDT(3), nullptr);
}

// The Y values 30, E, -5 and 10 sort as -5, 10, 30 and then the empty one. That order is read back
// here through each record's Index field.
TEST(DataValueSet, SortRngYOrdersRecordsByTheirY) {
    SDataXYRange recs[] = {{1, 0, 2, 30, 0}, {2, 1, 3, E, 1}, {3, 2, 4, -5, 2}, {4, 3, 5, 10, 3}};
    CDataValueSet s;
    for (SDataXYRange& r : recs) s.AddPtr(&r);
    s.CopyToSortArray();
    s.SortRngY();
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(static_cast<SDataXYRange*>(
                            static_cast<CDataValue*>(s.GetSortArray().GetAt(i))->GetValPtr())
                            ->Index);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0, 1}));
}

// Text finds ignore case and need the whole text. A segment find compares only the first n
// characters: "alphab" matches the long text, and "ALP" matches the first text.
TEST(DataValueSet, Finds) {
    CDataValueSet s;
    const CHLXDateTime morning = Date(20050312, 90000), evening = Date(20050312, 200000);
    s.AddTxt("Alpha");
    s.AddDTVal(&morning);
    s.AddFloatVal(2.5f);
    s.AddTxt("Alphabet soup, the long one");
    s.AddIntVal(7);
    s.AddDTVal(&evening);
    s.AddDoubleVal(0.1);

    EXPECT_EQ(s.FindValueByText("alpha"), s.GetVal(0));
    EXPECT_EQ(s.FindValueByText("ALPHABET SOUP, THE LONG ONE"), s.GetVal(3));
    EXPECT_EQ(s.FindValueByText("Alph"), nullptr);
    EXPECT_EQ(s.FindValueByTextSegment("alphabetical", 6), s.GetVal(3));
    EXPECT_EQ(s.FindValueByTextSegment("ALP", 3), s.GetVal(0));
    EXPECT_EQ(s.FindValueByTextSegment("beta", 2), nullptr);
    EXPECT_EQ(s.FindValueByInt(7), s.GetVal(4));
    EXPECT_EQ(s.FindValueByInt(2), nullptr) << "2.5 is not the integer 2";
    EXPECT_EQ(s.FindValueByFloat(2.5f), s.GetVal(2));
    EXPECT_EQ(s.FindValueByDouble(0.1), s.GetVal(6));
    // Forward finds the first of the day, backward the last.
    EXPECT_EQ(s.FindValueByDate(&evening, 3), s.GetVal(1));
    EXPECT_EQ(s.FindValueByDate(&morning, -3), s.GetVal(5));
    // With 0 or 6 as the second argument, the find also returns the first slot of that day.
    EXPECT_EQ(s.FindValueByDate(&morning, 0), s.GetVal(1));
    EXPECT_EQ(s.FindValueByDate(&morning, 6), s.GetVal(1));
}

// Incrementing index 2 of an empty set adds slots up to that index and returns the new value,
// first 0 + 5, then 5 - 7.
TEST(DataValueSet, Increments) {
    CDataValueSet s;
    EXPECT_EQ(s.IncValInt(2, 5), 5);
    EXPECT_EQ(s.IncValInt(2, -7), -2);
    EXPECT_EQ(s.GetNumVal(), 3);
    s.AddFloatVal(E);
    EXPECT_EQ(s.IncValFlt(3, 1.5f), 1.5f) << "the empty float counts as 0";
    EXPECT_EQ(s.IncValFlt(3, 1.f), 2.5f);
    EXPECT_EQ(s.GetValFloat(3), 2.5f);
}

// The sorted variation merges runs of equal neighbours and skips E. So 1,1,2,E,2,3,1 gives
// 1,2,3,1: the two 2s join across the E, and the last 1 starts a new run. The unsorted variation
// keeps each distinct value once, 1,2,3.
TEST(DataValueSet, ValueVariations) {
    CDataValueSet s;
    for (float x : {1.f, 1.f, 2.f, E, 2.f, 3.f, 1.f}) s.AddFloatVal(x);
    CDataValueSet sorted, distinct;
    EXPECT_EQ(s.CalcValueVariationsFltSort(&sorted), 4);
    EXPECT_EQ(Floats(sorted), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(s.CalcValueVariationsFltNoSort(&distinct), 3);
    EXPECT_EQ(Floats(distinct), (std::vector<float>{1, 2, 3}));
}

// ReleaseData frees the block and its heap text, resets the chunk and the min value, and leaves
// m_user1 at 1. The name survives, and the set accepts new values from index 0.
TEST(DataValueSet, ReleaseDataResets) {
    CDataValueSet s("Kept");
    s.AddTxt("a heap text freed with the block");
    s.AddFloatVal(1.f);
    s.GetMinMax();
    s.m_user1 = 5;
    s.ReleaseData(1);
    EXPECT_EQ(s.GetNumVal(), 0);
    EXPECT_EQ(s.GetNumRam(), 0);
    EXPECT_EQ(s.GetChunk(), CDataValueSet::kDefaultChunk);
    EXPECT_EQ(s.GetMin(), E);
    EXPECT_EQ(s.m_user1, 1);
    EXPECT_STREQ(s.GetNameTxt(), "Kept");
    EXPECT_EQ(s.AddIntVal(1), 0);
}

}  // namespace
