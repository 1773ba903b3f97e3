// CTxt whole-text conversions, numbers and hexadecimal.

#include <gtest/gtest.h>

#include <string>

#include "Core/Text/Txt.h"

namespace {
// Builds a std::string from GetData and GetLength, so embedded NUL bytes count where a C-string
// comparison would stop. A text without a buffer gives "".
std::string Bytes(const CTxt& t) {
    return std::string(t.GetData() ? t.GetData() : "", static_cast<size_t>(t.GetLength()));
}
}  // namespace

TEST(TxtConv, XmlEscaping) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
        {"\"x\">", "&quot;x&quot;&gt;"},
        {"a\rb", "a&#x0D;b"},
        {"caf\xe9\x7f", "caf&#xE9;&#x7F;"},
        {"plain ~", "plain ~"},
        {"", ""},
    };
    // ConvTxt2XML returns the new length. Besides the five markup characters, it writes CR and
    // bytes from 0x7F up as hexadecimal character references, while plain ASCII, including '~',
    // passes through.
    for (const auto& c : cases) {
        CTxt t(c.in);
        EXPECT_EQ(t.ConvTxt2XML(), static_cast<int>(strlen(c.want)));
        EXPECT_STREQ(t, c.want) << c.in;
    }
    CTxt t("a<b");
    // On this input ConvXML2Txt leaves the text unchanged and returns 0.
    EXPECT_EQ(t.ConvXML2Txt(), 0);
    EXPECT_STREQ(t, "a<b");
}

TEST(TxtConv, UrlDecoding) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"a+b%20c%%&nbsp;d", "a b c% d"},
        {"&NBSP;x&nbsp", " x&nbsp"},
        {"\\+\\%41", "+%41"},
        {"%41%6a", "Aj"},
        {"50%", "50%"},  // too short for a byte
        {"5%4", "5%4"},
        {"x\\", "x"},     // a lone backslash at the end quotes nothing
        {"a%00b", "ab"},  // a NUL byte is not let in to cut the text
    };
    // ConvHTM2TXT turns '+' into a space, %XX into a byte, "%%" into '%' and "&nbsp;" in any case
    // into a space. A backslash passes the next character through literally, and "&nbsp" without
    // ';' is kept as it is.
    for (const auto& c : cases) {
        CTxt t(c.in);
        EXPECT_EQ(t.ConvHTM2TXT(), static_cast<int>(strlen(c.want))) << c.in;
        EXPECT_STREQ(t, c.want) << c.in;
    }
}

TEST(TxtConv, CrLfEscapesRoundTrip) {
    CTxt t("a\r\nb");
    // ConvCRLF(0) writes CR, LF and tab as backslash escapes and keeps a lone backslash.
    // ConvCRLF(1) reverses this. Each returns the new length, 6 and then 4 here.
    EXPECT_EQ(t.ConvCRLF(0), 6);
    EXPECT_STREQ(t, "a\\r\\nb");
    EXPECT_EQ(t.ConvCRLF(1), 4);
    EXPECT_STREQ(t, "a\r\nb");

    t = "tab\there \\ kept";
    t.ConvCRLF(0);
    EXPECT_STREQ(t, "tab\\there \\ kept");
    t = "a\\tb\\xc\\";  // unknown escapes and a trailing backslash vanish
    t.ConvCRLF(1);
    EXPECT_STREQ(t, "a\tbc");
}

TEST(TxtConv, HexRoundTripKeepsBinary) {
    CTxt t("Az\xff");
    // ConvHex(1) writes two upper-case digits per byte, so 3 bytes give 6 characters. ConvHex(0)
    // reads them back and returns the byte count.
    EXPECT_EQ(t.ConvHex(1), 6);
    EXPECT_STREQ(t, "417AFF");
    EXPECT_EQ(t.ConvHex(0), 3);
    EXPECT_STREQ(t, "Az\xff");

    t = "610062";  // a NUL byte inside stays inside the length
    EXPECT_EQ(t.ConvHex(0), 3);
    EXPECT_EQ(Bytes(t), std::string("a\0b", 3));
    EXPECT_EQ(t.ConvHex(1), 6);
    EXPECT_STREQ(t, "610062");

    t = "abc";
    // ConvHex returns -2 for an odd digit count, and -1 for an empty text or a text without a
    // buffer.
    EXPECT_EQ(t.ConvHex(0), -2);  // odd count: left as it is
    EXPECT_STREQ(t, "abc");
    CTxt empty("");
    EXPECT_EQ(empty.ConvHex(1), -1);
    EXPECT_STREQ(empty, "");
    CTxt none;
    EXPECT_EQ(none.ConvHex(0), -1);
}

TEST(TxtNumbers, ValueText) {
    struct Case {
        double v;
        int decimals;
        const char* want;
    } cases[] = {
        {1.2300, 4, "1.23"}, {100, 0, "100"},  {2.50, 2, "2.5"},          {3.00, 2, "3"},
        {-0.5, 1, "-0.5"},   {10.0, -3, "10"}, {1234.5678, 2, "1234.57"},
    };
    // MakeValueTxt rounds to the given number of decimals, then drops trailing zeros and a
    // trailing point: 1.2300 with 4 gives "1.23", and 3.00 with 2 gives "3". A negative count acts
    // like 0.
    for (const auto& c : cases) {
        CTxt t;
        EXPECT_EQ(t.MakeValueTxt(c.v, c.decimals), static_cast<int>(strlen(c.want)));
        EXPECT_STREQ(t, c.want) << c.v << " " << c.decimals;
    }
}

TEST(TxtNumbers, HexForms) {
    CTxt t;
    // GetHex keeps the given number of low bytes, two digits each: 1 gives "CD" and 3 gives
    // "34ABCD". A count of 0 gives all eight digits.
    EXPECT_STREQ(t.GetHex(0x1234ABCDUL, 1), "CD");
    EXPECT_STREQ(t.GetHex(0x1234ABCDUL, 2), "ABCD");
    EXPECT_STREQ(t.GetHex(0x1234ABCDUL, 3), "34ABCD");
    EXPECT_STREQ(t.GetHex(0x1234ABCDUL, 4), "1234ABCD");
    EXPECT_STREQ(t.GetHex(0xA, 0), "0000000A");
    // MakeHexValue pads with zeros to the width and returns the length. -1 with width 4 shows only
    // its low 16 bits, and, as the last check shows, a width of 3 gives eight digits.
    EXPECT_EQ(t.MakeHexValue(255, 2), 2);
    EXPECT_STREQ(t, "FF");
    EXPECT_EQ(t.MakeHexValue(-1, 4), 4);
    EXPECT_STREQ(t, "FFFF");
    EXPECT_EQ(t.MakeHexValue(0x123, 6), 6);
    EXPECT_STREQ(t, "000123");
    EXPECT_EQ(t.MakeHexValue(0x123, 3), 8);
    EXPECT_STREQ(t, "00000123");

    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    // GetHexArray writes "XX," per byte, so 3 bytes give 9 characters. A count of 0, or a count
    // above 1000, gives a message naming the count instead, while exactly 1000 bytes give 3000
    // characters.
    EXPECT_STREQ(t.GetHexArray(bytes, 3), "0A,FF,00,");
    EXPECT_STREQ(t.GetHexArray(bytes, 0), "GetHexArray(0By)");
    EXPECT_STREQ(t.GetHexArray(bytes, 1001), "GetHexArray(1001By)");
    unsigned char many[1000] = {};
    EXPECT_EQ(std::string(t.GetHexArray(many, 1000)).size(), 3000u);
}
