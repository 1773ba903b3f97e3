/*
 * Tests IsValidUtf8 against accepted and rejected byte sequences. It also tests Cp1252ToUtf8,
 * which copies ASCII bytes unchanged and rewrites every other byte as a multi-byte UTF-8 sequence.
 */
#include "Core/Text/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp1252, ValidUtf8IsKeptOtherBytesReadAsWindows1252) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x98\x80",
         true},
        {"Caf\xe9", false},           // a Windows-1252 e-acute
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\x80", false},
    };
    // The length is passed explicitly, so the check reads exactly the bytes of each case.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.valid)
            << c.bytes;

    // The string literal is split so that the hex escapes do not swallow the digit and letters
    // that follow them.
    std::string old =
        "Caf\xe9 \x80"
        "5 \x93q\x94 \x81";
    EXPECT_EQ(Cp1252ToUtf8(old.data(), static_cast<int>(old.size())),
              "Caf\xc3\xa9 \xe2\x82\xac"
              "5 \xe2\x80\x9cq\xe2\x80\x9d \xef\xbf\xbd");
}
