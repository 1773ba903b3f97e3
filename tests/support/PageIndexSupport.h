#pragma once
// Compares the index of a page file with the one the single pass built for the same file.

#include <gtest/gtest.h>

#include "Viewer/PageFile.h"

inline void ExpectSameIndex(CPageFile& doc, CPageFile& serial, int pages) {
    ASSERT_EQ(doc.ParsePage(nullptr, PARSE_INDEX), pages);
    int differing = 0;
    for (int p = 1; p <= pages; ++p) differing += doc.GetPageOffset(p) != serial.GetPageOffset(p);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(doc.GetLongestLine(), serial.GetLongestLine());
    EXPECT_EQ(doc.GetOrientation(), serial.GetOrientation());
    EXPECT_TRUE(doc.GetDefaultFont() == serial.GetDefaultFont());
    EXPECT_TRUE(doc.GetCurrentFont() == serial.GetCurrentFont());
}
