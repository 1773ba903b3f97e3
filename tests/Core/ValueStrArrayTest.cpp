// CValueStrArray: name|value pairs on a string array.

#include "Core/Text/ValueStrArray.h"

#include <gtest/gtest.h>

#include <string>

TEST(ValueStrArray, SetReplaceRemove) {
    CValueStrArray a;
    EXPECT_EQ(a.m_nValue, 0);
    // SetValue returns the index it set or removed and matches names ignoring case, so "color" and
    // "COLOR" both hit entry 0. A replace stores the caller's spelling of the name. A null value
    // removes the entry, and the later entry then moves down to index 0. A second removal or a
    // null name gives -1.
    EXPECT_EQ(a.SetValue("Color", "Red"), 0);
    EXPECT_EQ(a.SetValue("$Rpt_Date0", "03/01/2024"), 1);
    EXPECT_EQ(a.SetValue("color", "Blue"), 0);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_STREQ(a.GetAt(0), "color|Blue");
    EXPECT_EQ(a.SetValue("COLOR", nullptr), 0);
    EXPECT_EQ(a.SetValue("COLOR", nullptr), -1);
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_STREQ(a.GetAt(0), "$Rpt_Date0|03/01/2024");
    EXPECT_EQ(a.SetValue(nullptr, "x"), -1);
}

TEST(ValueStrArray, FindValue) {
    CValueStrArray a;
    a.Add("ab|1");
    a.Add("a|x|y");
    a.Add("bare");
    a.Add(("big|" + std::string(20000, 'v')).c_str());
    CTxt v("keep");
    struct Case {
        const char* name;
        int index;
        const char* value;
    } cases[] = {{"A", 1, "x|y"}, {"ab", 0, "1"}, {"bare", 2, ""}};
    for (const Case& c : cases) {
        // FindValue compares only the part before the first '|', ignoring case. So "A" matches
        // "a|x|y" and not "ab|1", and the value keeps its later '|'. An entry without '|' gives an
        // empty value.
        EXPECT_EQ(a.FindValue(c.name, v, 0), c.index) << c.name;
        EXPECT_STREQ(v, c.value) << c.name;
    }
    EXPECT_EQ(a.FindValue("big", v, 0), 3);
    // The 20000-character value comes back cut to 10000 characters.
    EXPECT_EQ(v.GetLength(), 10000);

    v = "keep";
    EXPECT_EQ(a.FindValue("none", v, 0), -1);
    EXPECT_STREQ(v, "keep");
    // With a last argument of 1, a miss writes a not-found text into v. With 0, v keeps its value.
    EXPECT_EQ(a.FindValue("none", v, 1), -1);
    EXPECT_STREQ(v, "none to found");
}
