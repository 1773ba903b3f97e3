// CTxtArray: loading from texts, arrays and files, and saving to files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Text/TxtArray.h"
#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// A null element is shown as "<null>" so it stays distinct from an empty text.
Strings Texts(const CTxtArray& a) {
    Strings v;
    for (int i = 0; i < a.GetSize(); i++) {
        const char* s = a.GetAtTxt(i);
        v.push_back(s ? s : "<null>");
    }
    return v;
}

}  // namespace

TEST(TxtArrayLoad, FromTextKeepsEmptyLinesAndDropsCr) {
    struct Case {
        const char* text;
        Strings expected;
    } cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}}, {"a\n", {"a"}}, {"x\ny\n\n", {"x", "y", ""}},
        {"in\rner\n", {"inner"}},       {"", {}},
    };
    CTxtArray a;
    // The stale entry shows that each load replaces the contents. A CR is dropped wherever it
    // appears. A final LF adds no line, but an empty line before it does survive.
    a.Add("stale");
    for (const Case& c : cases) {
        EXPECT_EQ(a.LoadFromTxt(c.text), static_cast<int>(c.expected.size())) << c.text;
        EXPECT_EQ(Texts(a), c.expected) << c.text;
    }
    EXPECT_EQ(a.LoadFromTxt(nullptr), 0);
}

// Each field is trimmed of blanks and tabs, and fields left empty are skipped. With a blank
// delimiter, the text splits only on blank runs.
TEST(TxtArrayLoad, FromFieldsTrimsAndSkipsEmpty) {
    struct Case {
        const char* text;
        char delim;
        Strings expected;
    } cases[] = {
        {" x , ,y ", ',', {"x", "y"}},
        {"  a  b c ", ' ', {"a", "b", "c"}},
        {"\tq\t|", '|', {"q"}},
        {"a b,c", ',', {"a b", "c"}},
        {",,,", ',', {}},
        {"", ',', {}},
    };
    CTxtArray a;
    for (const Case& c : cases) {
        EXPECT_EQ(a.LoadFromFields(c.text, c.delim), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Texts(a), c.expected) << c.text;
    }
}

TEST(TxtArrayLoad, FromOtherArrays) {
    CTxtArray src, a;
    src.Add("one");
    src.Add(nullptr);
    a.Add("old");
    // A second argument of 1 appends and 0 replaces. Null elements are carried over as null, not
    // as empty texts.
    EXPECT_EQ(a.LoadFromTxtArray(&src, 1), 3);
    EXPECT_EQ(Texts(a), (Strings{"old", "one", "<null>"}));
    EXPECT_EQ(a.LoadFromTxtArray(&src, 0), 2);
    EXPECT_EQ(Texts(a), (Strings{"one", "<null>"}));
    EXPECT_EQ(a.LoadFromTxtArray(&a, 1), 4);  // appending itself doubles it
    EXPECT_EQ(Texts(a), (Strings{"one", "<null>", "one", "<null>"}));
    EXPECT_EQ(a.LoadFromTxtArray(&a, 0), 4);  // replacing by itself keeps it
    EXPECT_EQ(a.LoadFromTxtArray(nullptr, 0), 0);

    CStringArray strings;
    strings.Add("s1");
    strings.Add("");
    // Loading from the string array replaces the contents, and an empty string stays as an empty
    // element.
    EXPECT_EQ(a.LoadFromStrArray(strings), 2);
    EXPECT_EQ(Texts(a), (Strings{"s1", ""}));
}

class TxtArrayFile : public HomeTest {};

// Both line loaders read the same file the same way, apart from a lone CR, which only the
// unbuffered one takes as a line end.
TEST_F(TxtArrayFile, LineLoadersOnLineEndsAndLongLines) {
    // The line is longer than kMaxLine, so the loaders keep its first kMaxLine bytes and drop the
    // rest. The following line is still read whole.
    std::string longLine(150000, 'L');
    struct Case {
        std::string content;
        Strings expected;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},  // last line without line end
        {"a\n\nb\n", {"a", "", "b"}},
        {"", {}},
        {"\n", {""}},
        {longLine + "\nnext", {std::string(CTxtArray::kMaxLine, 'L'), "next"}},
    };
    std::string path = home.File("lines.txt");
    CTxtArray a;
    CTxt err;
    for (const Case& c : cases) {
        WriteFileText(path, c.content);
        EXPECT_EQ(a.LoadFromFile(path.c_str(), err), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Texts(a), c.expected);
        EXPECT_EQ(a.LoadFromFileBuf(path.c_str(), err, 0), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Texts(a), c.expected);
    }
}

// A CR is a line end of its own: the byte after it is taken only when it is the LF of a
// CR LF pair, so lone-CR files lose nothing.
TEST_F(TxtArrayFile, LoadFromFileLoneCrEndsLine) {
    std::string path = home.File("cr.txt");
    // Tracing the input: "a" and "bc" each end at a lone CR, the second CR of "\r\r" ends an empty
    // line, and "d" ends at a CR LF pair.
    WriteFileText(path, "a\rbc\r\rd\r\n");
    CTxtArray a;
    CTxt err;
    EXPECT_EQ(a.LoadFromFile(path.c_str(), err), 4);
    EXPECT_EQ(Texts(a), (Strings{"a", "bc", "", "d"}));
}

TEST_F(TxtArrayFile, LoadFromFileBufStopsAtMaxLines) {
    std::string path = home.File("many.txt");
    WriteFileText(path, "1\n2\n3\n4\n");
    CTxtArray a;
    CTxt err;
    // A limit of 2 stops reading after two lines, even though the file has four.
    EXPECT_EQ(a.LoadFromFileBuf(path.c_str(), err, 2), 2);
    EXPECT_EQ(Texts(a), (Strings{"1", "2"}));
    // The reader was closed: the next load starts at the top.
    EXPECT_EQ(a.LoadFromFileBuf(path.c_str(), err, 0), 4);
}

TEST_F(TxtArrayFile, MissingFileReportsOpenError) {
    std::string path = home.File("none.txt");
    // All three loaders report a failed open with the same text, the path followed by the system
    // error message. The failed load also empties the array.
    std::string expected = "Cannot open " + path + " (No such file or directory)";
    CTxtArray a;
    a.Add("stale");
    CTxt err;
    EXPECT_EQ(a.LoadFromFile(path.c_str(), err), -1);
    EXPECT_STREQ(err, expected.c_str());
    EXPECT_EQ(a.GetSize(), 0);
    err = "";
    EXPECT_EQ(a.LoadFromFileBuf(path.c_str(), err, 0), -1);
    EXPECT_STREQ(err, expected.c_str());
    err = "";
    EXPECT_EQ(a.LoadFromCSV(path.c_str(), err), -1);
    EXPECT_STREQ(err, expected.c_str());
}

TEST_F(TxtArrayFile, CsvQuotedCommasAndMalformedInput) {
    // Every byte value but the line ends (LF, CR, NUL, Ctrl-Z) on one line.
    std::string binary, binaryCsv;
    // Tab and every other byte stay in the field. Only the quote is dropped from the expected CSV
    // text, because quote characters are consumed.
    for (int c = 1; c < 256; c++) {
        if (c == '\n' || c == '\r' || c == 26) continue;
        binary += static_cast<char>(c);
        if (c != '"') binaryCsv += static_cast<char>(c);  // the ',' (44) follows the '"' (34)
    }
    // The commas produce one tab each, and the line is cut at kMaxLine characters like any other
    // long line.
    std::string longCommas(200000, ',');

    struct Case {
        std::string content;
        Strings expected;
    } cases[] = {
        {"a,\"b,c\",d\r\n1,2,3\n", {"a\tb,c\td", "1\t2\t3"}},
        {"", {}},
        {",,\n,", {"\t\t", "\t"}},                                  // missing fields
        {"\"open,quote\nnext,line", {"open,quote", "next\tline"}},  // quote state ends per line
        {"\"\"\"\"", {""}},
        {"x\"y\"z,\"\"", {"xyz\t"}},
        {binary + "\n" + binary, {binaryCsv, binaryCsv}},
        {longCommas, {std::string(CTxtArray::kMaxLine, '\t')}},
        {std::string("a,b\0c,d\n", 8), {"a\tb", "c\td"}},  // NUL ends a line
    };
    std::string path = home.File("data.csv");
    CTxtArray a;
    CTxt err;
    for (size_t k = 0; k < std::size(cases); k++) {
        const Case& c = cases[k];
        WriteFileText(path, c.content);
        EXPECT_EQ(a.LoadFromCSV(path.c_str(), err), static_cast<int>(c.expected.size())) << k;
        EXPECT_EQ(Texts(a), c.expected) << k;
        // The stored length must match strlen, so a NUL in the input never leaves a length beyond
        // the terminator.
        for (int i = 0; i < a.GetSize(); i++) {
            EXPECT_EQ(a.GetAt(i)->GetLength(), static_cast<int>(strlen(a.GetAtTxt(i)))) << k;
        }
    }
}

TEST_F(TxtArrayFile, SaveToFileWritesCrLfLines) {
    CTxtArray a;
    for (const char* s : {"a", "b", "c", "d", "e"}) a.Add(s);
    CTxt err;
    std::string path = home.File("out.txt");
    // The third argument limits the save to the first two elements; 0 saves them all. Every line
    // ends in CR LF.
    EXPECT_EQ(a.SaveToFile(path.c_str(), err, 2), 0);
    EXPECT_EQ(ReadFileText(path), "a\r\nb\r\n");

    a.SetAt(1, nullptr);  // an element without text is an empty line
    // Setting index 6 on a five-element array extends it, and the unset index 5 is written as an
    // empty line. The file therefore has seven lines.
    a.SetAt(6, "g");      // so is a gap
    EXPECT_EQ(a.SaveToFile(path.c_str(), err, 0), 0);
    EXPECT_EQ(ReadFileText(path), "a\r\n\r\nc\r\nd\r\ne\r\n\r\ng\r\n");

    CTxtArray back;
    EXPECT_EQ(back.LoadFromFile(path.c_str(), err), 7);
    EXPECT_EQ(Texts(back), (Strings{"a", "", "c", "d", "e", "", "g"}));

    std::string bad = home.File("no/such/dir.txt");
    EXPECT_EQ(a.SaveToFile(bad.c_str(), err, 0), -1);
    EXPECT_EQ(std::string(err), "Cannot open " + bad + " (No such file or directory)");
}

TEST_F(TxtArrayFile, SaveToFileReportsFullDisk) {
    CTxtArray a;
    a.Add("x");
    CTxt err;
    // The device accepts the open but every write fails with ENOSPC, which is reported as a write
    // error rather than an open error.
    EXPECT_EQ(a.SaveToFile("/dev/full", err, 0), -1);
    EXPECT_STREQ(err, "Cannot write /dev/full (No space left on device)");
}

TEST_F(TxtArrayFile, SaveToNextFileTakesFirstFreeNumber) {
    CTxtArray a;
    a.Add("line");
    CTxt err;
    // The "%%" run becomes a two-digit zero-padded number starting at 01. Since out01.txt already
    // exists, the second save takes 02. The relative name lands in the test home, as the reads
    // show.
    EXPECT_EQ(a.SaveToNextFile("out%%.txt", err), 0);
    EXPECT_EQ(a.SaveToNextFile("out%%.txt", err), 0);
    EXPECT_EQ(ReadFileText(home.File("out01.txt")), "line\r\n");
    EXPECT_EQ(ReadFileText(home.File("out02.txt")), "line\r\n");

    // A name without a placeholder is refused with -10 before any file is touched.
    EXPECT_EQ(a.SaveToNextFile("out.txt", err), -10);
    EXPECT_STREQ(err, "Missing Sequence Placeholder (%) in: out.txt");

    // Three placeholders give three digits. A failed open returns -1 and reports the numbered name
    // that was tried.
    std::string bad = home.File("missing/r%%%.txt");
    EXPECT_EQ(a.SaveToNextFile(bad.c_str(), err), -1);
    EXPECT_EQ(std::string(err),
              "Cannot open " + home.File("missing/r001.txt") + " (No such file or directory)");
}
