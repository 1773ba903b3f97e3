// CTxt file operations with real files in a temporary home folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

// All paths come from the home member of HomeTest, so each test works in its own folder.
class TxtFile : public HomeTest {};

TEST_F(TxtFile, SaveLoadRoundTripKeepsBytes) {
    std::string path = home.File("a.txt");
    CTxt t("line1\r\n");
    // SaveToFile returns the number of bytes written. Passing 1 as the second argument appends, so
    // the file ends up holding both writes joined.
    EXPECT_EQ(t.SaveToFile(path.c_str()), 7);
    t = "line2";
    EXPECT_EQ(t.SaveToFile(path.c_str(), 1), 5);
    EXPECT_EQ(ReadFileText(path), "line1\r\nline2");

    CTxt r;
    EXPECT_EQ(r.LoadFromFile(path.c_str()), 0);
    EXPECT_STREQ(r, "line1\r\nline2");
    EXPECT_EQ(r.GetLength(), 12);
    // The loaded buffer's capacity is the length plus two, here 12 plus 2 = 14.
    EXPECT_EQ(r.GetCapacity(), 14);

    // Replacing, not appending, when append is not 1.
    t = "new";
    EXPECT_EQ(t.SaveToFile(path.c_str(), 0), 3);
    EXPECT_EQ(ReadFileText(path), "new");

    // A NUL inside ends the C-string view but not the length.
    WriteFileText(path, std::string("ab\0cd", 5));
    // LoadFromFile keeps every byte of the file, so the length is 5 although the C string stops at
    // "ab", and SaveToFile writes all 5 bytes back.
    EXPECT_EQ(r.LoadFromFile(path.c_str()), 0);
    EXPECT_EQ(r.GetLength(), 5);
    EXPECT_STREQ(r, "ab");
    EXPECT_EQ(r.SaveToFile(home.File("copy.bin").c_str()), 5);
    EXPECT_EQ(ReadFileText(home.File("copy.bin")), std::string("ab\0cd", 5));

    WriteFileText(path, "");
    EXPECT_EQ(r.LoadFromFile(path.c_str()), 0);
    EXPECT_STREQ(r, "");
    // An empty file still yields a buffer, with capacity 2.
    EXPECT_EQ(r.GetCapacity(), 2);
}

TEST_F(TxtFile, OpenFailuresPutMessageInText) {
    std::string missing = home.File("none/x.txt");
    CTxt t("keep");
    // On failure the text is overwritten with "Cannot open '<path>' (<strerror text>)" and -1 is
    // returned, both for loading and for saving.
    EXPECT_EQ(t.LoadFromFile(missing.c_str()), -1);
    EXPECT_EQ(std::string(t), "Cannot open '" + missing + "' (" + strerror(ENOENT) + ")");
    t = "data";
    EXPECT_EQ(t.SaveToFile(missing.c_str()), -1);
    EXPECT_EQ(std::string(t), "Cannot open '" + missing + "' (" + strerror(ENOENT) + ")");
    // Opening a folder fails with EISDIR.
    EXPECT_EQ(t.LoadFromFile(home.Path().c_str()), -1);  // a folder
    EXPECT_EQ(std::string(t), "Cannot open '" + home.Path() + "' (" + strerror(EISDIR) + ")");
    t = missing.c_str();
    // The path argument is the very text that receives the message, and the message still names
    // the full path.
    EXPECT_EQ(t.LoadFromFile(t), -1);  // the path is the text itself
    EXPECT_EQ(std::string(t), "Cannot open '" + missing + "' (" + strerror(ENOENT) + ")");
}

TEST_F(TxtFile, ShortWriteIsAFailure) {
    // /dev/full accepts opens but fails every write with ENOSPC; the test skips where the device
    // is missing.
    FILE* probe = fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "no /dev/full";
    fclose(probe);
    CTxt t("data");
    // A failed write gives -2 and a "Cannot write" message instead of "Cannot open".
    EXPECT_EQ(t.SaveToFile("/dev/full"), -2);
    EXPECT_EQ(std::string(t), std::string("Cannot write '/dev/full' (") + strerror(ENOSPC) + ")");
}

TEST_F(TxtFile, BinaryRecordsRoundTrip) {
    std::string path = home.File("rec.bin");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    CTxt a("hello"), none, empty("");
    // BinarySave writes a 4-byte count followed by the text and its NUL, so "hello" has a count of
    // 6 and takes 10 bytes. A text without a buffer and an empty text each write a count of 1 and
    // one byte, 5 bytes each, 20 bytes in all.
    EXPECT_EQ(a.BinarySave(f), 10);
    EXPECT_EQ(none.BinarySave(f), 5);
    EXPECT_EQ(empty.BinarySave(f), 5);
    fclose(f);

    std::string raw = ReadFileText(path);
    ASSERT_EQ(raw.size(), 20u);
    int32_t n;
    std::memcpy(&n, raw.data(), 4);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(raw.substr(4, 6), std::string("hello\0", 6));

    f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CTxt r;
    // BinaryRead restores the length without the NUL and sizes the buffer to the length plus two,
    // 5 and 7 here. It returns -1 at end of file or with a null FILE.
    EXPECT_EQ(r.BinaryRead(f), 0);
    EXPECT_STREQ(r, "hello");
    EXPECT_EQ(r.GetLength(), 5);
    EXPECT_EQ(r.GetCapacity(), 7);
    EXPECT_EQ(r.BinaryRead(f), 0);
    EXPECT_STREQ(r, "");
    EXPECT_EQ(r.BinaryRead(f), 0);
    EXPECT_EQ(r.GetLength(), 0);
    EXPECT_EQ(r.BinaryRead(f), -1);  // end of file
    fclose(f);
    EXPECT_EQ(r.BinarySave(nullptr), -1);
    EXPECT_EQ(r.BinaryRead(nullptr), -1);
}

TEST_F(TxtFile, DamagedRecordsAreRejected) {
    struct Case {
        std::string bytes;
    } cases[] = {
        {std::string("\x02\x00", 2)},  // count cut short
        {std::string("\x09\x00\x00\x00"
                     "abc",
                     7)},                      // fewer bytes than counted
        {std::string("\x00\x00\x00\x00", 4)},  // zero count
        {std::string("\xff\xff\xff\xff"
                     "x",
                     5)},  // negative count
        {std::string("\xff\xff\xff\x7f"
                     "x",
                     5)},  // huge count, no data
    };
    for (const auto& c : cases) {
        std::string path = home.File("bad.bin");
        WriteFileText(path, c.bytes);
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        CTxt r("kept");
        // Every damaged record yields -1 and leaves the text as it was.
        EXPECT_EQ(r.BinaryRead(f), -1);
        EXPECT_STREQ(r, "kept");
        fclose(f);
    }
}

TEST_F(TxtFile, PrintFileDumpsRecords) {
    std::string path = home.File("data.bin");
    WriteFileText(path, std::string("AB\x01\x7f", 4));
    CTxt t;
    // PrintFile(path, 2, 1) writes its dump to "<name>-2.txt" beside the input, one line per byte
    // offset. Each line reads a little-endian 2-byte word from that offset: 'A','B' give 0x4241 =
    // 16961. Past the end the missing byte reads as 0, and bytes that are not printable show as
    // '?'.
    EXPECT_EQ(t.PrintFile(path.c_str(), 2, 1), 0);
    std::string dump = ReadFileText(home.File("data-2.txt"));
    EXPECT_EQ(dump, "FILE:\t" + path +
                        "\r\n"
                        "\r\nLENGTH=4:\r\n"
                        "POS0:\r\n"
                        "[        0]: 4241 -  16961 - AB\r\n"
                        "[        1]: 0142 -    322 - B?\r\n"
                        "[        2]: 7F01 -  32513 - ??\r\n"
                        "[        3]: 007F -    127 - ??\r\n");

    // Width 4 reads 32-bit words, and with 0 as the third argument the lines carry no bracketed
    // offset.
    EXPECT_EQ(t.PrintFile(path.c_str(), 4, 0), 0);
    dump = ReadFileText(home.File("data-4.txt"));
    EXPECT_NE(dump.find("\r\nPOS0:\r\n7F014241 -   2130788929 - AB??\r\n"), std::string::npos);
    EXPECT_NE(dump.find("\r\n0000007F -          127 - ????\r\n"), std::string::npos);

    std::string empty = home.File("empty.bin");
    WriteFileText(empty, "");
    // An empty file, or a missing one, gives -1; the empty case puts "Empty or missing file <path>
    // (0)" in the text.
    EXPECT_EQ(t.PrintFile(empty.c_str(), 2, 0), -1);
    EXPECT_EQ(std::string(t), "Empty or missing file " + empty + " (0)");
    EXPECT_EQ(t.PrintFile(home.File("none.bin").c_str(), 2, 0), -1);
}
