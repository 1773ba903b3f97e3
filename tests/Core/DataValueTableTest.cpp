/*
 * Tests CDataValueTable, which holds named value sets as columns and a list of field definitions.
 * It writes rows to a CSV file with fixed widths, sorts an X/Y pair of sets together with their X
 * ranges, and builds a table of the distinct X values. Log lines are sent to g_logged through
 * SetLogEcho, so that duplicate-field messages can be compared exactly.
 */
#include "Core/Text/DataValueTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float E = DV_EMPTY_FLOAT;

std::vector<std::string> g_logged;
// Records each log line as "category|text", the form the duplicate-field test expects.
void Capture(const char* category, const char* text, int) {
    g_logged.push_back(std::string(category) + "|" + text);
}

// A null set gives an empty list, so a failed FindSet shows up as a mismatch and not as a crash.
std::vector<float> Floats(const CDataValueSet* s) {
    std::vector<float> out;
    for (int i = 0; s && i < s->GetNumVal(); ++i) out.push_back(s->GetValFloat(i));
    return out;
}

// Collects ranges until GetXRange returns a nonzero result, which ends the list.
std::vector<std::pair<float, float>> Ranges(const CDataValueTable& t) {
    std::vector<std::pair<float, float>> out;
    float lo = 0, hi = 0;
    for (int i = 0; t.GetXRange(i, &lo, &hi) == 0; ++i) out.emplace_back(lo, hi);
    return out;
}

// The log echo is removed in TearDown so that no later test writes into g_logged.
class DataValueTableTest : public HomeTest {
  protected:
    void SetUp() override {
        g_logged.clear();
        SetLogEcho(Capture);
    }
    void TearDown() override { SetLogEcho(nullptr); }
};

// Unnamed sets are numbered with seven digits, starting at 0000001. Names match without regard to
// case, so adding "TEMP" returns the existing "Temp" set and does not create a new one.
TEST_F(DataValueTableTest, SetsByNameOrNumber) {
    CDataValueTable t;
    CDataValueSet* first = t.AddSet(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetNameTxt(), "0000001");
    EXPECT_STREQ(t.AddSet(nullptr)->GetNameTxt(), "0000002");
    CDataValueSet* temp = t.AddSet("Temp");
    EXPECT_EQ(t.AddSet("TEMP"), temp);
    EXPECT_EQ(t.FindSet("temp"), temp);
    EXPECT_EQ(t.FindSet("Tem"), nullptr);
    EXPECT_EQ(t.GetNumSet(), 3);
    EXPECT_EQ(t.GetSet(2), temp);
    EXPECT_EQ(t.GetSet(3), nullptr);
    EXPECT_EQ(t.GetSet(-1), nullptr);
    EXPECT_EQ(t.GetSetArray()->GetSize(), 3);
}

// AddFld returns the new field's index. A name that already exists, in any case, is refused with
// -1 and logged along with the index of the field it clashes with. GetFld gives the name, type
// number, width and decimals separated by tabs; DVT_FLOAT shows as 3 here.
TEST_F(DataValueTableTest, FieldsRejectDuplicateNames) {
    CDataValueTable t;
    EXPECT_EQ(t.AddFld("X", DVT_FLOAT, 6, 2), 0);
    EXPECT_EQ(t.AddFld("Label", DVT_TEXT, 12, 0), 1);
    EXPECT_TRUE(g_logged.empty());
    EXPECT_EQ(t.AddFld("X", DVT_FLOAT, 6, 2), -1);
    EXPECT_EQ(t.AddFld("label", DVT_INT, 3, 0), -1);
    EXPECT_EQ(g_logged,
              (std::vector<std::string>{"DataTable|Duplicate Table Field X (Fld#0)",
                                        "DataTable|Duplicate Table Field label (Fld#1)"}));
    EXPECT_EQ(t.GetNumFld(), 2);
    EXPECT_EQ(t.FindFld("LABEL"), 1);
    EXPECT_EQ(t.FindFld("Lab"), -1);
    EXPECT_STREQ(t.GetFld(0), "X\t3\t6\t2");
    SDataFld f;
    ASSERT_EQ(t.GetFldDef(1, f), 0);
    EXPECT_STREQ(f.Name, "Label");
    EXPECT_EQ(f.Type, DVT_TEXT);
    EXPECT_EQ(f.Width, 12);
    EXPECT_EQ(f.Decimals, 0);
    EXPECT_EQ(t.GetFldDef(2, f), -1);
    EXPECT_EQ(t.GetFld(2), nullptr);
}

// Two rows over every field type; the second row holds the awkward values.
void FillRows(CDataValueTable& t) {
    t.AddFld("Name", DVT_TEXT, 8, 0);
    t.AddFld("Count", DVT_INT, 3, 0);  // narrower than its name
    t.AddFld("Value", DVT_FLOAT, 8, 2);
    t.AddFld("When", DVT_DATE, 10, 12);
    t.AddFld("Gap", DVT_NONE, 2, 0);
    t.AddFld("Stamp", DVT_DATE, 18, 0);  // no form number: form 9

    CHLXDateTime day, stamp, invalid;
    day.SetDT(20050312, 0);
    stamp.SetDT(20050312, 143005);
    // A day that does not exist, used to check that an invalid date prints as blank.
    invalid.SetDT(20050231, 0);

    CDataValueSet* a = t.AddSet(nullptr);
    a->AddTxt("Widget");
    a->AddIntVal(42);
    a->AddFloatVal(3.14159f);
    a->AddDTVal(&day);
    a->AddFloatVal(9.f);
    a->AddDTVal(&stamp);

    CDataValueSet* b = t.AddSet(nullptr);
    b->AddTxt("A very long name");
    b->AddFloatVal(7.9f);
    b->AddFloatVal(E);
    b->AddDTVal(&invalid);
    b->AddIntVal(5);
    b->AddTxt("x");
    // A third set with fewer values than fields: the rest is blank.
    t.AddSet(nullptr)->AddIntVal(1);
}

// Each column is as wide as its field or its name, whichever is longer: Count is 5 wide and Gap 3.
// Text is cut to the width and padded on the left-aligned side, while numbers are right-aligned.
// 7.9 in the int column prints as 7, and an empty float, an invalid date, a DVT_NONE column and
// text in a date column are all blank. The header is written only once, so a second save appends
// rows alone.
TEST_F(DataValueTableTest, FileHasOneHeaderAndFixedWidthRows) {
    CDataValueTable t;
    FillRows(t);
    const std::string path = home.File("out/sub/table.csv");
    CTxt err;
    EXPECT_EQ(t.SaveToFile(path.c_str(), err), 0);
    EXPECT_EQ(t.SaveToFile(path.c_str(), err), 0);
    const std::string header = "Name    ,Count,Value   ,When      ,Gap,Stamp             ,\r\n";
    const std::string rows =
        "Widget  ,   42,    3.14,03/12/2005,   ,3/12/2005 14:30:05,\r\n"
        "A very l,    7,        ,          ,   ,                  ,\r\n"
        "1       ,     ,        ,          ,   ,                  ,\r\n";
    EXPECT_EQ(ReadFileText(path), header + rows + rows);

    // An empty file counts as new: it gets the header.
    const std::string emptyFile = home.File("empty.csv");
    WriteFileText(emptyFile, "");
    EXPECT_EQ(t.SaveToFile(emptyFile.c_str(), err), 0);
    EXPECT_EQ(ReadFileText(emptyFile), header + rows);
}

// A table with no sets returns 1 and creates no file. A path that is a folder returns -1, with a
// message that starts with "Cannot open" and the path.
TEST_F(DataValueTableTest, FileErrors) {
    CDataValueTable t;
    CTxt err;
    const std::string none = home.File("none.csv");
    EXPECT_EQ(t.SaveToFile(none.c_str(), err), 1);
    EXPECT_FALSE(std::filesystem::exists(none));

    FillRows(t);
    std::filesystem::create_directories(home.File("dir.csv"));
    EXPECT_EQ(t.SaveToFile(home.File("dir.csv").c_str(), err), -1);
    EXPECT_EQ(std::string(err).rfind("Cannot open " + home.File("dir.csv") + " (", 0), 0)
        << err.GetData();
}

// Ascending order by Y puts E last, and the X values and X ranges move with their rows. For
// example, Y 10 came from row 2, so X 2 and the range 1.5..2.5 come first.
TEST_F(DataValueTableTest, SortYKeepsPairsAndRangesTogether) {
    CDataValueTable t;
    CDataValueSet* x = t.AddSet("X");
    CDataValueSet* y = t.AddSet("Y");
    const float ys[] = {30, 10, E, 20};
    for (int i = 0; i < 4; ++i) {
        x->AddIntVal(i + 1);
        y->AddFloatVal(ys[i]);
        t.AddXRange(i + 0.5f, i + 1.5f);
    }
    EXPECT_EQ(t.SortY(0), 4);
    EXPECT_EQ(Floats(x), (std::vector<float>{2, 4, 1, 3}));
    EXPECT_EQ(Floats(y), (std::vector<float>{10, 20, 30, E}));
    EXPECT_TRUE(x->GetVal(0)->IsInt()) << "values keep their kind";
    using R = std::pair<float, float>;
    EXPECT_EQ(Ranges(t), (std::vector<R>{{1.5f, 2.5f}, {3.5f, 4.5f}, {0.5f, 1.5f}, {2.5f, 3.5f}}));

    // Descending order still puts the empty Y last.
    EXPECT_EQ(t.SortY(1), 4);
    EXPECT_EQ(Floats(x), (std::vector<float>{1, 4, 2, 3}));
    EXPECT_EQ(Floats(y), (std::vector<float>{30, 20, 10, E}));
    EXPECT_EQ(Ranges(t)[0], R(0.5f, 1.5f));

    // SortY needs exactly two sets, so a third set makes it return -1.
    t.AddSet("Z");
    EXPECT_EQ(t.SortY(0), -1);
}

// The checks run in order. There must be two sets (-1), both fields must be floats (-2, with the
// field's type number, or 0 when the field is missing), and both sets must hold the same number of
// values (-3).
TEST_F(DataValueTableTest, ValueVariationsRejectUnfitTables) {
    CTxt err;
    CDataValueTable out;
    {
        CDataValueTable t;
        t.AddSet("X");
        EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 1), -1);
        EXPECT_STREQ(err, "Need a two columns Table (X,Y)");
    }
    {
        CDataValueTable t;
        t.AddFld("X", DVT_INT, 6, 0);
        t.AddSet("X");
        t.AddSet("Y");
        EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 1), -2);
        EXPECT_STREQ(err, "X Column needs to be a float (2)");
        t.ReleaseFld();
        t.AddFld("X", DVT_FLOAT, 6, 2);
        EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 1), -2);
        EXPECT_STREQ(err, "Y Column needs to be a float (0)");
        t.AddFld("Y", DVT_FLOAT, 6, 2);
        t.GetSet(0)->AddFloatVal(1);
        t.GetSet(0)->AddFloatVal(2);
        t.GetSet(1)->AddFloatVal(1);
        EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 1), -3);
        EXPECT_STREQ(err, "X and X Column needs same number of values (X=2, Y=1)");
    }
}

class DataValueVariations : public DataValueTableTest {
  protected:
    void SetUp() override {
        DataValueTableTest::SetUp();
        t.AddFld("X", DVT_FLOAT, 6, 2);
        t.AddFld("Y", DVT_FLOAT, 6, 2);
        CDataValueSet* x = t.AddSet("X");
        CDataValueSet* y = t.AddSet("Y");
        // X 1 occurs with Y 4 and an empty Y, X 2 with Y 10 and 20, and the empty X with Y 8.
        const float xs[] = {2, 1, 2, 3, 1, E};
        const float ys[] = {10, 4, 20, 5, E, 8};
        for (int i = 0; i < 6; ++i) {
            x->AddFloatVal(xs[i]);
            y->AddFloatVal(ys[i]);
        }
    }
    CDataValueTable t, out;
    CTxt err;
};

// Each distinct X gives one row with the mean of its non-empty Y values: 4, (10+20)/2 = 15, and 5.
// The row whose X is empty is dropped. The series numbers 1..3 are added, and each row gets a
// range of X ± 0.5.
TEST_F(DataValueVariations, OneRowPerDistinctXWithMeanYAndSeries) {
    EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 1), 3);
    ASSERT_EQ(out.GetNumFld(), 3);
    EXPECT_STREQ(out.GetFld(0), "X\t3\t6\t2");
    EXPECT_STREQ(out.GetFld(1), "Y\t3\t6\t2");
    EXPECT_EQ(Floats(out.FindSet("X")), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Floats(out.FindSet("Y")), (std::vector<float>{4, 15, 5}));
    EXPECT_EQ(Floats(out.FindSet("Ser")), (std::vector<float>{1, 2, 3}));
    using R = std::pair<float, float>;
    EXPECT_EQ(Ranges(out), (std::vector<R>{{0.5f, 1.5f}, {1.5f, 2.5f}, {2.5f, 3.5f}}));
    // The setting was consulted and written back with its default.
    CTxt value;
    IniReadTxt("SYS", "SeriesUseValueRange", "", value);
    EXPECT_STREQ(value, "YES");
}

// With the setting at NO and the last argument 0, no Ser set and no ranges are made.
TEST_F(DataValueVariations, WithoutSeriesOrRanges) {
    IniWriteTxt("SYS", "SeriesUseValueRange", "NO");
    EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 0), 3);
    EXPECT_EQ(out.GetNumSet(), 2);
    EXPECT_EQ(out.GetNumFld(), 2);
    EXPECT_EQ(out.GetNumXRange(), 0);
    // A second run replaces the earlier result.
    EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 0), 3);
    EXPECT_EQ(out.FindSet("X")->GetNumVal(), 3);
}

// A single X of 5 still gets a range of 4.5..5.5, and its Y stays E because there is no value to
// average.
TEST_F(DataValueTableTest, LoneValueSpansHalfAUnit) {
    CDataValueTable t, out;
    CTxt err;
    t.AddFld("X", DVT_FLOAT, 6, 2);
    t.AddFld("Y", DVT_FLOAT, 6, 2);
    t.AddSet("X")->AddFloatVal(5);
    t.AddSet("Y")->AddFloatVal(E);
    EXPECT_EQ(t.CalcValueVariationsFlt(&out, err, 0), 1);
    EXPECT_EQ(Floats(out.FindSet("Y")), (std::vector<float>{E}));
    using R = std::pair<float, float>;
    EXPECT_EQ(Ranges(out), (std::vector<R>{{4.5f, 5.5f}}));
}

}  // namespace
