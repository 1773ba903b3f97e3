/*
 * Checks PlainNode::SaveXML and its text helpers. XMLWriterTest fixes the clock so the header line
 * and backup names are known, then builds a tree under root. SaveBody saves that tree into the
 * home folder, checks the first line against Header and returns the rest for comparison with CR LF
 * lines. result keeps SaveXML's return, and several cases load the file back with XMLTreeHook to
 * show the output parses. Free tests cover SaveBTOA for each data type, SaveBTOASqueeze, and the
 * Txt2XML and XML2Txt escapes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/SysInfo.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "tests/support/TestSupport.h"

namespace {

// The header comment holds the date and time of the fixed clock and the machine name from
// GetMachineName, left empty if that call fails.
std::string Header() {
    char machine[256];
    if (GetMachineName(machine, sizeof machine) < 0) machine[0] = 0;
    return std::string("<!--- Date=\"20240305\" Time=\"140709\" Machine=\"") + machine +
           "\" -->\r\n";
}

// Lines joined with CR LF, each line ended.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

class XMLWriterTest : public HomeTest {
  protected:
    // The root points to itself as root plain before nodes are added and saved.
    XMLWriterTest() { root.SetRootPlain(&root); }

    // The file written for the tree, without the header line.
    std::string SaveBody(const char* name = "doc.xml", long flags = 0, SAVE_INFO* info = nullptr) {
        CTxt err;
        // result keeps SaveXML's return so each test can check it after the call.
        result = PlainNode::SaveXML(name, err, &root, flags, info);
        std::string text = ReadFileText(home.File(name));
        // A text with no CR LF, such as an empty file, is returned whole without the header check.
        size_t eol = text.find("\r\n");
        if (eol == std::string::npos) return text;
        EXPECT_EQ(text.substr(0, eol + 2), Header());
        return text.substr(eol + 2);
    }

    // root Version="1" > Sec Name="S" > (Item N="x" "abc", Empty)
    void SmallTree() {
        root.AddAttr("Version", "1");
        PlainNode* sec = root.AddNode();
        sec->SetTag("Sec");
        sec->AddAttr("Name", "S");
        PlainNode* item = sec->AddNode();
        item->SetTag("Item");
        item->AddAttr("N", "x");
        item->SetContent("abc");
        sec->AddNode()->SetTag("Empty");
    }

    CFixedClock clock{LocalTime(2024, 3, 5, 14, 7, 9)};
    RootPlainNode root;
    // SaveXML's last result: the number of elements written, root included, or a negative error
    // code.
    int result = 0;
};

TEST_F(XMLWriterTest, WritesIndentedElements) {
    SmallTree();
    EXPECT_EQ(SaveBody(),
              Lines({"<ROOT Version=\"1\">", "   <Sec Name=\"S\">",
                     "      <Item N=\"x\">abc</Item>", "      <Empty/>", "   </Sec>", "</ROOT>"}));
    // Root, Sec, Item and Empty make 4 elements. Each level indents three more spaces. A childless
    // element with content is written on one line, and one without content closes itself.
    EXPECT_EQ(result, 4);
}

TEST_F(XMLWriterTest, ElementLayoutRules) {
    struct Case {
        const char* what;
        std::function<void(RootPlainNode&)> build;
        std::vector<std::string> body;
    };
    // Each case rebuilds the tree, checks the body and reads the file back.
    const Case cases[] = {
        {"content is cut at its first line break",
         [](RootPlainNode& r) { r.AddNode()->AddNode()->SetContent("first\r\nsecond"); },
         {"<ROOT>", "   <NOTAG>", "      <NOTAG>first</NOTAG>", "   </NOTAG>", "</ROOT>"}},
        {"content of an element with children comes before them",
         [](RootPlainNode& r) {
             PlainNode* p = r.AddNode();
             p->SetTag("P");
             // The content is cut at its first line break, so the newline and spaces after "text"
             // are not written, and the child follows on the next line.
             p->SetContent("text\n  ");
             p->AddNode()->SetTag("C");
         },
         {"<ROOT>", "   <P>text", "      <C/>", "   </P>", "</ROOT>"}},
        {"attributes with an empty name are left out",
         [](RootPlainNode& r) {
             PlainNode* p = r.AddNode();
             p->SetTag("P");
             // An attribute with an empty name is not written; one with an empty value is kept as
             // k="".
             p->AddAttr("", "lost");
             p->AddAttr("k", "");
         },
         {"<ROOT>", "   <P k=\"\"/>", "</ROOT>"}},
        {"the root's content only without children",
         [](RootPlainNode& r) { r.SetContent("abc"); },
         {"<ROOT>abc</ROOT>"}},
        {"an empty root still has an end tag", [](RootPlainNode&) {}, {"<ROOT>", "</ROOT>"}},
    };
    for (const Case& c : cases) {
        // ReleaseAllNodes drops the children and SetContent clears the root's text. The root is
        // then set as its own root plain again before the next build.
        root.ReleaseAllNodes();
        root.SetContent("");
        root.SetRootPlain(&root);
        c.build(root);
        EXPECT_EQ(SaveBody(), Lines(c.body)) << c.what;

        // Every layout reads back.
        RootPlainNode back;
        auto xml = std::make_unique<CXML>();
        xml->SetFlg(XML_FLG_NO_ERROR_BOX);
        // Every layout must load back with no error.
        EXPECT_EQ(xml->LoadFile("doc.xml", XMLTreeHook, &back), 0) << c.what;
    }
    EXPECT_STREQ(root.GetTag(), "NOTAG");  // nameless elements are renamed in the tree
}

// In values, the five markup characters become named entities, while tab, bytes from 0x7F up and
// backslashes become &#xHH;. Content uses the same escapes, and plain spaces stay.
TEST_F(XMLWriterTest, AttributeValuesAreEscaped) {
    PlainNode* p = root.AddNode();
    p->SetTag("P");
    p->AddAttr("v", "a<b>&c\"d'e\tf\xE9g\x7F C:\\dir\\");
    p->SetContent("x<y & \\z");
    EXPECT_EQ(SaveBody(), Lines({"<ROOT>",
                                 "   <P v=\"a&lt;b&gt;&amp;c&quot;d&apos;e&#x09;f&#xE9;g&#x7F; "
                                 "C:&#x5C;dir&#x5C;\">x&lt;y &amp; &#x5C;z</P>",
                                 "</ROOT>"}));
}

TEST_F(XMLWriterTest, MaxDepthAndExcludedTags) {
    SmallTree();
    PlainNode* rpt = root.AddNode();
    rpt->SetTag("Report");
    rpt->AddNode()->SetTag("Inside");

    SAVE_INFO info;
    // maxDepth 1 writes only elements one level below the root; Sec keeps its start and end lines
    // but loses its children. Excluded tags match ignoring case, so Report is skipped along with
    // its child. The result is 2: root and Sec.
    info.maxDepth = 1;
    info.excludedTags.Add("report");
    EXPECT_EQ(SaveBody("doc.xml", 0, &info),
              Lines({"<ROOT Version=\"1\">", "   <Sec Name=\"S\">", "   </Sec>", "</ROOT>"}));
    EXPECT_EQ(result, 2);

    // The count of a caller's context keeps growing; a negative depth has no limit.
    info.maxDepth = -1;
    info.excludedTags.RemoveAll();
    SaveBody("doc.xml", 0, &info);
    EXPECT_EQ(result, 2 + 6);
}

TEST_F(XMLWriterTest, BackupCopyUnderBackupFolder) {
    SmallTree();
    ASSERT_EQ(MakeDirPath("sub", 0), 0);
    CTxt err;
    // SAVE_FLG_BACKUP copies the saved file into the Backup folder of the home folder, not beside
    // sub. The copy is named with the clock's date and time followed by the file name.
    EXPECT_EQ(PlainNode::SaveXML("sub/doc.xml", err, &root, SAVE_FLG_BACKUP, nullptr), 4);
    std::string saved = ReadFileText(home.File("sub/doc.xml"));
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileText(home.File("Backup/20240305_140709_doc.xml")), saved);

    // With a caller's context the backup's count follows the first save's.
    SAVE_INFO info;
    // One second later the backup gets a new name. With a fresh SAVE_INFO the result is 8: the
    // save's 4 elements plus the backup's 4.
    clock.Advance(1);
    EXPECT_EQ(PlainNode::SaveXML("sub/doc.xml", err, &root, SAVE_FLG_BACKUP, &info), 8);
    EXPECT_FALSE(ReadFileText(home.File("Backup/20240305_140710_doc.xml")).empty());
}

TEST_F(XMLWriterTest, DefaultNameAndOpenFailure) {
    SmallTree();
    CTxt err;
    // A null name saves to Save.xml.
    EXPECT_EQ(PlainNode::SaveXML(nullptr, err, &root, 0, nullptr), 4);
    EXPECT_FALSE(ReadFileText(home.File("Save.xml")).empty());

    CScriptedUiHost ui;
    // The missing folder fails at open with SAVE_ERR_OPEN (-2) and the system error text. No box
    // appears without SAVE_FLG_BOXES; with it, one box titled SaveXML shows the same text.
    EXPECT_EQ(PlainNode::SaveXML("missing/doc.xml", err, &root, 0, nullptr), SAVE_ERR_OPEN);
    EXPECT_STREQ(err, "Save: Cannot open file 'missing/doc.xml' (No such file or directory)");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(PlainNode::SaveXML("missing/doc.xml", err, &root, SAVE_FLG_BOXES, nullptr), -2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "SaveXML");
    EXPECT_EQ(ui.boxes[0].text, std::string(err));
}

// 30 attributes of 4000 characters exceed the 100000-byte output buffer. The reported 120211 is 7
// for "   <Big", plus 30 times 4004 for the blank, equals sign, quotes and value, plus 80 for the
// names a0 to a29, plus 4 for "/>" and CR LF. After one warning box the element is still written
// whole.
TEST_F(XMLWriterTest, ElementBeyondBufferIsWrittenWholeAfterWarning) {
    CScriptedUiHost ui;
    PlainNode* p = root.AddNode();
    p->SetTag("Big");
    std::string value(4000, 'v');
    for (int i = 0; i < 30; ++i) p->AddAttr(("a" + std::to_string(i)).c_str(), value.c_str());
    SaveBody();
    EXPECT_EQ(result, 2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Pesist");
    EXPECT_EQ(ui.boxes[0].text, "Exceeded max Output buffer length of 120211 (100000)");

    RootPlainNode back;
    auto xml = std::make_unique<CXML>();
    xml->SetFlg(XML_FLG_NO_ERROR_BOX);
    ASSERT_EQ(xml->LoadFile("doc.xml", XMLTreeHook, &back), 0);
    // The element read back keeps all 30 attributes and the full last value.
    ASSERT_EQ(back.GetNode(1)->GetNumAttr(), 30);
    EXPECT_EQ(back.GetNode(1)->GetAttr(29)->GetValue(), value);
}

// Bytes lays the values end to end in memory order, giving the raw source a type reads, such as
// three shorts for PDT_SHORT3.
template <typename T>
std::string Bytes(std::initializer_list<T> values) {
    std::string out;
    for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

// SaveBTOA reads a value of the given type from the source, writes its text and returns the text
// length. Text is escaped and PDT_HEX gives eight uppercase digits. Floats drop trailing zeros,
// booleans are TRUE for any nonzero bits (0x10000 included), PDT_SIGN gives -, ? or +, and the
// three-value types join with commas.
TEST(XMLPersistTest, SaveBTOAFormatsEveryType) {
    struct Case {
        XMLPersistDType type;
        std::string source;
        const char* text;
    };
    const Case cases[] = {
        {PDT_CHARPTR, std::string("x&y<\"\xE9", 6), "x&amp;y&lt;&quot;&#xE9;"},
        {PDT_CHAR, Bytes<int8_t>({-5}), "-5"},
        {PDT_SHORT, Bytes<int16_t>({-300}), "-300"},
        {PDT_INT, Bytes<int32_t>({-70000}), "-70000"},
        {PDT_INT64, Bytes<int64_t>({-5000000000LL}), "-5000000000"},
        {PDT_HEX, Bytes<uint32_t>({0xBEEF}), "0000BEEF"},
        {PDT_BYTE, Bytes<uint8_t>({200}), "200"},
        {PDT_WORD, Bytes<uint16_t>({60000}), "60000"},
        {PDT_UINT, Bytes<uint32_t>({4000000000u}), "4000000000"},
        {PDT_UINT64, Bytes<uint64_t>({10000000000000000000ull}), "10000000000000000000"},
        {PDT_FLOAT, Bytes<float>({0.25f}), "0.25"},
        {PDT_FLOAT, Bytes<float>({2.0f}), "2"},
        {PDT_DOUBLE, Bytes<double>({-1234.5}), "-1234.5"},
        {PDT_DOUBLE, Bytes<double>({0.0}), "0"},
        {PDT_BOOL8, Bytes<uint8_t>({2}), "TRUE"},
        {PDT_BOOL16, Bytes<uint16_t>({0}), "FALSE"},
        {PDT_BOOL32, Bytes<uint32_t>({0x10000}), "TRUE"},
        {PDT_SIGN, Bytes<int32_t>({-7}), "-"},
        {PDT_SIGN, Bytes<int32_t>({0}), "?"},
        {PDT_SIGN, Bytes<int32_t>({3}), "+"},
        {PDT_SHORT3, Bytes<int16_t>({-1, 2, 300}), "-1,2,300"},
        {PDT_BYTE3, Bytes<uint8_t>({1, 255, 0}), "1,255,0"},
    };
    for (const Case& c : cases) {
        char out[512];
        EXPECT_EQ(PlainNode::SaveBTOA(c.source.data(), out, c.type, "Field"),
                  static_cast<int>(strlen(c.text)))
            << c.type;
        EXPECT_STREQ(out, c.text) << c.type;
    }
    char out[64];
    CString s("a'b");
    // PDT_CSTRING takes a pointer to a CString; "a'b" escapes to 8 characters.
    EXPECT_EQ(PlainNode::SaveBTOA(&s, out, PDT_CSTRING, "Field"), 8);
    EXPECT_STREQ(out, "a&apos;b");
}

TEST(XMLPersistTest, TypesWithoutTextFormAreRefused) {
    CTempHome home;
    CScriptedUiHost ui;
    int value = 1;
    char out[64];
    // Each type without a text form returns -1 and shows one box naming the type number and the
    // field name.
    for (int type : {4, 10, 21}) {
        EXPECT_EQ(PlainNode::SaveBTOA(&value, out, static_cast<XMLPersistDType>(type), "Rate"), -1);
    }
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, "Persist: Data Type 4 for Rate needs to be implemented!");
    EXPECT_EQ(ui.boxes[2].text, "Persist: Data Type 21 for Rate needs to be implemented!");
}

// Leading blanks go first, then the trailing zeros of a fraction and a bare point. "100" keeps its
// zeros because it has no point. The return is the output length.
TEST(XMLPersistTest, SqueezeDropsOnlyFractionZeros) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.500000", "1.5"}, {"2.000000", "2"},   {"  3.250", "3.25"},
        {"100", "100"},      {"-0.000000", "-0"}, {"", ""},
    };
    for (const auto& [in, want] : cases) {
        char out[32];
        EXPECT_EQ(PlainNode::SaveBTOASqueeze(out, in), static_cast<int>(strlen(want))) << in;
        EXPECT_STREQ(out, want) << in;
    }
}

// Txt2XML writes markup characters as named entities, turns backslash pairs for t, b, f, n and r
// into hexadecimal references, and leaves any other backslash. Control bytes and bytes from 0x7F
// up become &#xHH;. XML2Txt reverses each case.
TEST(XMLEscapeTest, Txt2XMLAndBack) {
    struct Case {
        const char* text;  // Txt2XML input
        const char* xml;   // its output
        const char* back;  // XML2Txt of the output
    };
    const Case cases[] = {
        {"a<b>&'\"", "a&lt;b&gt;&amp;&apos;&quot;", "a<b>&'\""},
        {"tab\\there", "tab&#x09;here", "tab\there"},
        {"\\b\\f\\n\\r", "&#x08;&#x0C;&#x0A;&#x0D;", "\b\f\n\r"},
        {"C:\\dir\\", "C:\\dir\\", "C:\\dir\\"},  // other backslashes stay
        {"\xE9\x7F\x01 ~", "&#xE9;&#x7F;&#x01; ~", "\xE9\x7F\x01 ~"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char xml[128], back[128];
        EXPECT_EQ(PlainNode::Txt2XML(c.text, xml), static_cast<int>(strlen(c.xml))) << c.text;
        EXPECT_STREQ(xml, c.xml);
        EXPECT_EQ(PlainNode::XML2Txt(xml, back), static_cast<int>(strlen(c.back))) << c.text;
        EXPECT_STREQ(back, c.back);
    }

    // XML2Txt on its own: hexadecimal needs its ';', anything else after '&' costs a character.
    const std::pair<const char*, const char*> decode[] = {
        {"&#x41;&#x4a;", "AJ"},  {"&#x4;", "x4;"}, {"&foo;", "oo;"},
        {"a\\nb\\q", "a\nb\\q"}, {"end&", "end"},
    };
    // A reference that does not decode loses the '&' and one more character, so "&#x4;" gives
    // "x4;". A trailing '&' is dropped, a backslash n becomes a newline, and an unknown backslash
    // q stays.
    for (const auto& [in, want] : decode) {
        char out[64];
        PlainNode::XML2Txt(in, out);
        EXPECT_STREQ(out, want) << in;
    }
}

}  // namespace
