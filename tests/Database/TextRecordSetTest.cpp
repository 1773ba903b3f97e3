// Text rows kept end to end in blocks: every row reads back as it was added, whether it is
// shared with equal rows, longer than a block's share, or one of many thousands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/DbTextRecordSet.h"

namespace {

TEST(TextRecordSet, RowsReadBackAsAddedAcrossBlocksSharedAndLong) {
    CDbTextRecordSet rows;
    rows.AddFieldName("Line");
    rows.AddFieldName("Note");
    std::vector<std::string> added;
    const std::string rule(120, '-');
    for (int i = 0; i < 30000; ++i) {
        std::string row;
        bool shared = false;
        if (i % 3 == 0) {
            row = rule + "\t\t";
            shared = true;
        } else if (i % 1000 == 1) {
            row = std::string(300000 + i, 'L') + "\tlong\t";  // more than a block can spare
        } else {
            row = "row " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), ' ') +
                  "\tn" + std::to_string(i) + "\t";
        }
        ASSERT_EQ(rows.AddRow(row.data(), row.size(), shared), i);
        added.push_back(row);
    }
    rows.AddRow(nullptr);
    added.push_back("");
    ASSERT_EQ(rows.GetRowCount(), static_cast<int>(added.size()));
    for (size_t i = 0; i < added.size(); ++i)
        ASSERT_EQ(rows.GetRow(static_cast<int>(i)), added[i]) << i;
    EXPECT_EQ(rows.GetRow(3), rows.GetRow(6));  // one copy of the shared rule
    EXPECT_EQ(rows.GetRow(static_cast<int>(added.size())), nullptr);

    // Values: trailing blanks are not part of them.
    CTxt v, err;
    ASSERT_EQ(rows.SetPos(2, err), 2);
    EXPECT_EQ(rows.GetFieldValue(0, v), 5);
    EXPECT_STREQ(v, "row 2");
    EXPECT_EQ(rows.GetFieldValueByName("note", v), 2);
    EXPECT_STREQ(v, "n2");
    EXPECT_EQ(rows.FindRow("Note", "N29999"), 29999);
    EXPECT_EQ(rows.FindRow("Note", "long"), 1);

    rows.Clear();
    EXPECT_EQ(rows.GetRowCount(), 0);
    EXPECT_EQ(rows.AddRow("again\t"), 0);
    EXPECT_STREQ(rows.GetRow(0), "again\t");
    EXPECT_EQ(rows.GetFieldCount(), 2);
}

}  // namespace
