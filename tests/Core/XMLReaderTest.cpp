/*
 * Checks CXML loading against expected event lines and error messages. Parse loads a string from
 * memory with Record as the callback. Record turns each event into a short line and, at chosen
 * event numbers, stops the load, sets the node top or adds errors, so one helper drives the stop,
 * node-top and callback-error cases. MessageOf strips the numbered header and the position from
 * each error, so cases compare only messages. Later tests load real files, count message boxes
 * through a scripted UI host, and watch progress calls and log lines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Core/XML/XML.h"
#include "tests/support/TestSupport.h"

namespace {

// Records every event as one short line: "open a 1", "attr x=1", "data t", "end a", "close a".
struct Recorder {
    // One entry per callback, in call order. The index of an entry is the event number the other
    // fields refer to.
    std::vector<std::string> events;
    int stopAt = -1;  // event number whose callback returns stopResult
    int stopResult = 0;
    int nodeTopAt = -1;  // event number at which the callback sets the node top
    int errorsAt = -1;   // event number at which the callback adds extraErrors errors
    int extraErrors = 0;
};

// Event numbers count from 0, so stopAt = 3 acts on the fourth event. The extra actions run after
// the event's line is stored, which is why a stopped load still lists the event it stopped at.
// Every event other than stopAt returns 0, so the load goes on.
int Record(CXML* xml, void* user) {
    Recorder* r = static_cast<Recorder*>(user);
    XML_TAGITEM* item = xml->GetCurrTag();
    // A null current tag is written as "(none)" rather than building a string from a null pointer.
    std::string name = item ? item->name : "(none)";
    switch (xml->GetXMLEvent()) {
        case XML_EV_OPENTAG:
            r->events.push_back("open " + name + " " + std::to_string(xml->GetDepth()));
            break;
        case XML_EV_NEWATTR:
            // GetAttrID gives the attribute name and GetAttrTxt its decoded value. For a data
            // event, GetAttrTxt holds the text instead.
            r->events.push_back(std::string("attr ") + xml->GetAttrID() + "=" + xml->GetAttrTxt());
            break;
        case XML_EV_DATA:
            r->events.push_back("data " + std::string(xml->GetAttrTxt()));
            break;
        case XML_EV_ENDTAG:
            r->events.push_back("end " + name);
            break;
        case XML_EV_CLOSETAG:
            r->events.push_back("close " + name);
            break;
    }
    // n is the number of the event just recorded.
    int n = static_cast<int>(r->events.size()) - 1;
    if (n == r->nodeTopAt) xml->SetNodeTop(item);
    if (n == r->errorsAt)
        for (int i = 0; i < r->extraErrors; i++) xml->AddErr("hook error");
    return n == r->stopAt ? r->stopResult : 0;
}

struct Parsed {
    int result;
    std::vector<std::string> events;
    std::vector<std::string> errors;  // the message part of each error text
};

// "ERROR#1:\n<message>\n\nLine 1, Column 7\nFile ..." -> "<message>"
std::string MessageOf(const char* error) {
    // A null error gives an empty string. For example, "ERROR#1:\nTag not closed: a\n\nLine 1,
    // Column 3\nFile x" yields "Tag not closed: a". A text without both markers is returned whole.
    std::string s = error ? error : "";
    size_t from = s.find(":\n");
    size_t to = s.find("\n\nLine ");
    if (from == std::string::npos || to == std::string::npos) return s;
    return s.substr(from + 2, to - from - 2);
}

// rec is taken by value, so each call works on its own copy and the caller's Recorder is left
// unchanged. The events are read from the copy the callback wrote to.
Parsed Parse(const std::string& text, Recorder rec = {}) {
    CXML xml;
    // With XML_FLG_FROM_MEMORY the first LoadFile argument is the document text itself.
    // XML_FLG_NO_ERROR_BOX keeps errors out of message boxes.
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    Parsed p;
    p.result = xml.LoadFile(text.c_str(), Record, &rec);
    p.events = rec.events;
    for (int i = 0; i < xml.GetErrors().GetSize(); i++)
        p.errors.push_back(MessageOf(xml.GetErrors().GetAtTxt(i)));
    return p;
}

using Events = std::vector<std::string>;

}  // namespace

// An open tag is followed by each attribute, then an end event once the start tag's '>' is read,
// then data for text. A parent's text before its first child arrives as an empty data event right
// after its end. A closing name matches ignoring case, a bare "<b/>" gives no end event while "<b
// />" does, and an empty document gives no events and result 0.
TEST(XMLReader, EventSequences) {
    struct Case {
        const char* text;
        Events events;
    } cases[] = {
        {"<a x='1' y='2'>t&lt;1</a>",
         {"open a 1", "attr x=1", "attr y=2", "end a", "data t<1", "close a"}},
        {"<r><b x=\"1\"/>z</r>",
         {"open r 1", "end r", "data ", "open b 2", "attr x=1", "end b", "close b", "data z",
          "close r"}},
        {"<r><b/>z</r>",
         {"open r 1", "end r", "data ", "open b 2", "close b", "data z", "close r"}},
        {"<r><b />z</r>",
         {"open r 1", "end r", "data ", "open b 2", "end b", "close b", "data z", "close r"}},
        // No blank before the second attribute: it is ignored silently.
        {"<a x='1'y='2'/>", {"open a 1", "attr x=1", "end a", "close a"}},
        {"<a x='1' >\n</a>", {"open a 1", "attr x=1", "end a", "data \n", "close a"}},
        {"<Item></ITEM>", {"open Item 1", "end Item", "data ", "close Item"}},
        // Text after an end tag is not content.
        {"<r><b>x</b>tail</r>",
         {"open r 1", "end r", "data ", "open b 2", "end b", "data x", "close b", "close r"}},
        {"<?xml version='1.0'?>\n<r/>", {"open ?xml 1", "end ?xml", "open r 1", "close r"}},
        {"<r><!-- a note --><x/></r>",
         {"open r 1", "end r", "data ", "open !-- 2", "end !--", "data ", "open x 2", "close x",
          "data ", "close r"}},
        {"<a>&#x41;&#65;&foo;&amp;&quot;&apos;&gt;</a>",
         {"open a 1", "end a", "data A65;oo;&\"'>", "close a"}},
        // Entities in values; a backslash keeps the quote after it.
        {"<a v='x&amp;y\\'z' w=\"&#x3c;\"/>",
         {"open a 1", "attr v=x&y\\'z", "attr w=<", "end a", "close a"}},
        {"<a v='line1\nline2'\n  w='2'/>",
         {"open a 1", "attr v=line1\nline2", "attr w=2", "end a", "close a"}},
        {"", {}},
    };
    // In the entity case only the hexadecimal reference and the five named entities decode.
    // "&#65;" and "&foo;" each lose their first two characters, giving "65;" and "oo;".
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_EQ(p.result, 0) << c.text;
        // The first message is printed on failure so a wrong error shows at once.
        EXPECT_TRUE(p.errors.empty()) << c.text << ": " << (p.errors.empty() ? "" : p.errors[0]);
        EXPECT_EQ(p.events, c.events) << c.text;
    }
}

// Every malformed text gives -103 and its messages in order. A mismatch or a bad character quotes
// the rest of the text from that point. Tags still open at the end are reported last in one
// message, outermost first: a single tag as "Tag not closed: a", several as a count followed by
// their names.
TEST(XMLReader, SyntaxErrors) {
    // One character over the 64-character tag name limit.
    const std::string name65(65, 'n');
    std::string deep;
    // 21 opening tags, one over the depth limit of 20. The 21st is refused, so all 20 accepted
    // tags stay open and are listed.
    for (int i = 0; i < 21; i++) deep += "<t>";
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    } cases[] = {
        {"<a></b>", {"Closing Tag mismatch, expected 'a' in '</b>'", "Tag not closed: a"}},
        {"<a><b></a></b>",
         {"Closing Tag mismatch, expected 'b' in '</a></b>'", "2 Tag(s) not closed:\na, b"}},
        {"</a>", {"Closing Tag has no parent in '</a>'"}},
        {"<a><b>text", {"2 Tag(s) not closed:\na, b"}},
        {"<a>", {"Tag not closed: a"}},
        {"<>", {"Missing tag in '<>'"}},
        {"<a></ a>", {"Missing tag in '</ a>'", "Tag not closed: a"}},
        {"<-a>", {"Tag contains invalid character '-' in '<-a>'"}},
        {"<a/b>", {"Invalid character 'b' after tag closing slash in '<a/b>'"}},
        {"<a x='1'y='2'/ >",
         {"Invalid character ' ' after tag closing slash in '<a x='1'y='2'/ >'",
          "Tag not closed: a"}},
        {"<a x = '1'>",
         {"Attribute contains invalid character ' ' in ' x = '1'>'", "Tag not closed: a"}},
        {"<a flag>", {"Attribute contains invalid character '>' in ' flag>'", "Tag not closed: a"}},
        {"<a x=1>", {"Value is missing opening quote, found '1' in ' x=1>'", "Tag not closed: a"}},
        {"<a x='1", {"Value for attribute 'x' is  missing closing quote", "Tag not closed: a"}},
        {"<a x=", {"Value for attribute 'x' is  missing closing quote", "Tag not closed: a"}},
        // A comment without a blank after its opening stays open.
        {"<!--x--><r/>", {"Tag not closed: !--x--"}},
        {deep,
         {"Too many nested tags in 't' (max depth 20)",
          "20 Tag(s) not closed:\nt, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t"}},
        {"<" + name65 + "/>", {"Tagname '" + name65 + "' is too long (max 64)"}},
        {"<r " + std::string(64, 'x') + "='1'/>",
         {"Attribute name is too long (max 63) in ' " + std::string(49, 'x') + "'",
          "Tag not closed: r"}},
        {"<r v='" + std::string(100000, 'v') + "'/>",
         {"Value for attribute 'v' is too long (max 99999 bytes)", "Tag not closed: r"}},
        {"<r>" + std::string(100000, 'c') + "</r>",
         {"Text content of 'r' is too long (max 99999 bytes)", "Tag not closed: r"}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        // Only the first 80 characters of a case are printed, since some texts are 100000 bytes
        // long.
        EXPECT_EQ(p.result, -103) << c.text.substr(0, 80);
        EXPECT_EQ(p.errors, c.errors) << c.text.substr(0, 80);
    }
}

// Each limit accepts exactly its maximum: a 64-character tag name, a 63-character attribute name,
// a 99999-byte value and text, and 20 nested tags.
TEST(XMLReader, LimitsAreInclusive) {
    const std::string tag(64, 'T');
    const std::string attr(63, 'a');
    const std::string value(99999, 'v');
    std::string deep;
    for (int i = 0; i < 20; i++) deep += "<t>";
    for (int i = 0; i < 20; i++) deep += "</t>";

    Parsed p = Parse("<" + tag + " " + attr + "='" + value + "'>" + value + "</" + tag + ">");
    EXPECT_EQ(p.result, 0);
    // Five events: open, attribute, end, data and close. Event 2 is the end of the start tag and
    // is not checked.
    ASSERT_EQ(p.events.size(), 5u);
    EXPECT_EQ(p.events[0], "open " + tag + " 1");
    EXPECT_EQ(p.events[1], "attr " + attr + "=" + value);
    EXPECT_EQ(p.events[3], "data " + value);
    EXPECT_EQ(p.events[4], "close " + tag);

    p = Parse(deep);
    EXPECT_EQ(p.result, 0);
    // The innermost tag is opened at depth 20.
    EXPECT_NE(std::find(p.events.begin(), p.events.end(), "open t 20"), p.events.end());
}

TEST(XMLReader, ErrorTextCarriesLineColumnAndFile) {
    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    const char* text = "<a>\n  <b>\n  </c>";
    // A null callback is allowed; the text is parsed without events.
    EXPECT_EQ(xml.LoadFile(text, nullptr, nullptr), -103);
    ASSERT_EQ(xml.GetErrors().GetSize(), 2);
    char file[64];
    snprintf(file, sizeof(file), "(%d Bytes RAM, %p)", static_cast<int>(strlen(text)),
             static_cast<const void*>(text));
    EXPECT_STREQ(xml.GetFileName(), file);
    EXPECT_EQ(std::string(xml.GetErrors().GetAtTxt(0)),
              std::string("ERROR#1:\nClosing Tag mismatch, expected 'b' in '</c>'\n\n"
                          "Line 3, Column 6\nFile ") +
                  file);
    EXPECT_EQ(std::string(xml.GetErrors().GetAtTxt(1)).substr(0, 44),
              "ERROR#2:\n2 Tag(s) not closed:\na, b\n\nLine 3, ");
}

TEST(XMLReader, CallbackStops) {
    // A negative result with a tag open: the open tags make it -103.
    Recorder r;
    // Event 3 is "open b", so b is already open when -7 comes back. With a and b open, the result
    // becomes -103 and the not-closed message lists both.
    r.stopAt = 3;  // open b
    r.stopResult = -7;
    Parsed p = Parse("<a><b/><c/></a>", r);
    EXPECT_EQ(p.result, -103);
    EXPECT_EQ(p.events, (Events{"open a 1", "end a", "data ", "open b 2"}));
    EXPECT_EQ(p.errors, (std::vector<std::string>{"2 Tag(s) not closed:\na, b"}));

    // With no tag open the callback's own result comes back.
    r = {};
    // Event 1 is "close a" and nothing is open, so -7 itself is returned. "<b/>" is never read,
    // which leaves two events.
    r.stopAt = 1;  // close a
    r.stopResult = -7;
    p = Parse("<a/><b/>", r);
    EXPECT_EQ(p.result, -7);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(p.events.size(), 2u);

    // An error added by the callback stops the load too.
    r = {};
    // An error added at event 0 stops the load before any other event, so only the open tag a is
    // reported after it.
    r.errorsAt = 0;
    r.extraErrors = 1;
    p = Parse("<a><b/></a>", r);
    EXPECT_EQ(p.result, -103);
    EXPECT_EQ(p.errors, (std::vector<std::string>{"hook error", "Tag not closed: a"}));
}

// With XML_FLG_STOP_AT_NODE_TOP, setting the node top in the callback ends the load at once with
// 0. b's attribute is never reported, no not-closed error is added for a and b, and the node top
// is still readable after the load.
TEST(XMLReader, StopAtNodeTop) {
    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX | XML_FLG_STOP_AT_NODE_TOP);
    Recorder r;
    r.nodeTopAt = 3;  // open b
    EXPECT_EQ(xml.LoadFile("<a><b x='1'/><c/></a>", Record, &r), 0);
    EXPECT_EQ(r.events, (Events{"open a 1", "end a", "data ", "open b 2"}));
    EXPECT_EQ(xml.GetErrors().GetSize(), 0);  // the open tags are not reported
    EXPECT_NE(xml.GetNodeTop(), nullptr);

    // The next load starts with an empty node top.
    r = {};
    // The same object is reused, so this checks that LoadFile resets the node top.
    EXPECT_EQ(xml.LoadFile("<a/>", Record, &r), 0);
    EXPECT_EQ(xml.GetNodeTop(), nullptr);
    EXPECT_EQ(r.events.size(), 2u);
}

// AddTag pushes onto a stack whose first entry is flagged XML_TAG_FIRST. GetTag counts from the
// innermost tag and gives null for any index outside 0 to depth - 1. CloseTag pops one tag.
TEST(XMLReader, TagStack) {
    CXML xml;
    EXPECT_EQ(xml.GetCurrTag(), nullptr);
    XML_TAGITEM* a = xml.AddTag("a");
    XML_TAGITEM* b = xml.AddTag("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->flags, XML_TAG_FIRST);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(xml.GetDepth(), 2);
    EXPECT_EQ(xml.GetTag(0), b);
    EXPECT_EQ(xml.GetTag(1), a);
    EXPECT_EQ(xml.GetTag(2), nullptr);
    EXPECT_EQ(xml.GetTag(-1), nullptr);
    xml.CloseTag();
    EXPECT_EQ(xml.GetCurrTag(), a);
    xml.CloseTag();
    xml.CloseTag();  // nothing open: no effect
    EXPECT_EQ(xml.GetDepth(), 0);
    EXPECT_EQ(xml.GetCurrTag(), nullptr);

    // With error boxes off, a 65-character name is refused with null and one recorded error.
    xml.SetFlg(XML_FLG_NO_ERROR_BOX);
    EXPECT_EQ(xml.AddTag(std::string(65, 'x').c_str()), nullptr);
    EXPECT_EQ(xml.GetErrors().GetSize(), 1);
}

TEST(XMLReader, MessageBoxesAndWarnings) {
    // CScriptedUiHost collects message boxes instead of showing them.
    CScriptedUiHost host;
    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY);
    Recorder r;
    r.errorsAt = 0;
    r.extraErrors = 14;
    // 14 callback errors plus the not-closed error of "<a>" make 15 errors. Only 12 boxes appear,
    // each with the program title and an error icon.
    EXPECT_EQ(xml.LoadFile("<a>", Record, &r), -103);
    EXPECT_EQ(xml.GetErrors().GetSize(), 15);
    ASSERT_EQ(host.boxes.size(), 12u);  // at most 12 boxes
    EXPECT_EQ(host.boxes[0].text, xml.GetErrors().GetAtTxt(0));
    EXPECT_EQ(host.boxes[0].title, GetProgramTitle());
    EXPECT_EQ(host.boxes[0].type, MB_OK | MB_ICONERROR);

    // Warnings are recorded and numbered; boxes only with XML_FLG_WARNING_BOX.
    host.boxes.clear();
    // Outside a load these warnings open no box, even with XML_FLG_WARNING_BOX set. Each warning
    // gets its own "WARNING#n:" header.
    xml.SetFlg(XML_FLG_WARNING_BOX);
    xml.AddWarn("first");
    xml.AddWarn("second");
    ASSERT_EQ(xml.GetWarnings().GetSize(), 2);
    EXPECT_EQ(std::string(xml.GetWarnings().GetAtTxt(1)).substr(0, 19), "WARNING#2:\nsecond\n\n");
    // With XML_FLG_NO_WARNINGS, AddWarn records nothing.
    xml.SetFlg(XML_FLG_NO_WARNINGS);
    xml.AddWarn("dropped");
    EXPECT_EQ(xml.GetWarnings().GetSize(), 2);
    EXPECT_TRUE(host.boxes.empty());

    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_WARNING_BOX | XML_FLG_NO_ERROR_BOX);
    struct Warner {
        // The hook returns AddWarn's result, and the load still ends with 0, so a warning does not
        // stop it.
        static int Hook(CXML* x, void*) { return x->AddWarn("odd"); }
    };
    EXPECT_EQ(xml.LoadFile("<a/>", Warner::Hook, nullptr), 0);
    ASSERT_EQ(host.boxes.size(), 2u);  // OPENTAG and CLOSETAG each warned
    EXPECT_EQ(host.boxes[1].type, MB_OK | MB_ICONWARNING);
}

namespace {
// A plain function pointer carries no state, so the values go to this global, which is cleared
// before each case.
std::vector<float> g_progress;
int RecordProgress(float percent, const char*) {
    g_progress.push_back(percent);
    return 0;
}
}  // namespace

TEST(XMLReader, ProgressIsRationed) {
    struct Case {
        size_t size;
        size_t calls;  // -1, then one per step, then 200
        float step;    // percent between calls
    } cases[] = {{40000, 202, 0.5f}, {1000, 12, 10.0f}};
    for (const Case& c : cases) {
        // "<doc>" and "</doc>" take 11 bytes, so the text is exactly c.size bytes long.
        std::string text = "<doc>" + std::string(c.size - 11, 'x') + "</doc>";
        CXML xml;
        xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
        xml.SetProgressFunc(RecordProgress);
        g_progress.clear();
        EXPECT_EQ(xml.LoadFile(text.c_str(), nullptr, nullptr), 0);
        ASSERT_EQ(g_progress.size(), c.calls) << c.size;
        EXPECT_EQ(g_progress.front(), -1.0f);
        EXPECT_EQ(g_progress.back(), 200.0f);
        for (size_t i = 1; i + 1 < g_progress.size(); i++)
            EXPECT_NEAR(g_progress[i], c.step * static_cast<float>(i), 0.001) << i;
    }
}

class XMLReaderFile : public HomeTest {};

// task.krn opens with an XML declaration, ends with TaskDocument and holds four Item elements.
TEST_F(XMLReaderFile, ReadsAFileAndReportsFileFailures) {
    CScriptedUiHost host;
    CXML xml;
    xml.SetFlg(XML_FLG_NO_ERROR_BOX);
    std::string doc = std::string(CHRONOTALLY_TEST_DATA) + "/xml/task.krn";
    Recorder r;
    EXPECT_EQ(xml.LoadFile(doc.c_str(), Record, &r), 0);
    EXPECT_STREQ(xml.GetFileName(), doc.c_str());
    EXPECT_EQ(r.events.front(), "open ?xml 1");
    EXPECT_EQ(r.events.back(), "close TaskDocument");
    int items = 0;
    // rfind with position 0 is a prefix test; it counts events that start with "open Item ".
    for (const std::string& e : r.events) items += e.rfind("open Item ", 0) == 0;
    EXPECT_EQ(items, 4);

    // A syntax error names the file and its line.
    std::string bad = std::string(CHRONOTALLY_TEST_DATA) + "/xml/mismatch.krn";
    // A file error carries the real path after "File" and the line of the mismatch.
    EXPECT_EQ(xml.LoadFile(bad.c_str(), nullptr, nullptr), -103);
    ASSERT_EQ(xml.GetErrors().GetSize(), 2);
    std::string first = xml.GetErrors().GetAtTxt(0);
    EXPECT_NE(first.find("Closing Tag mismatch, expected 'Item' in '</Category>"),
              std::string::npos);
    EXPECT_NE(first.find("\n\nLine 4, Column "), std::string::npos) << first;
    EXPECT_NE(first.find("\nFile " + bad), std::string::npos);

    // Missing and empty files add their error to the previous ones, shown in one box each.
    xml.SetFlg(0);
    WriteFileText(home.File("empty.krn"), "");
    struct Case {
        std::string file;
        int result;
        std::string message;
    } cases[] = {
        {home.File("none.krn"), -1,
         "LoadFile: File '" + home.File("none.krn") + "' does not exist"},
        {"", -1, "LoadFile: File '' does not exist"},
        {home.File("empty.krn"), -5, "LoadFile: File '" + home.File("empty.krn") + "' is empty"},
    };
    int errors = xml.GetErrors().GetSize();
    for (const Case& c : cases) {
        EXPECT_EQ(xml.LoadFile(c.file.c_str(), nullptr, nullptr), c.result) << c.file;
        ASSERT_EQ(xml.GetErrors().GetSize(), ++errors) << c.file;
        EXPECT_EQ(MessageOf(xml.GetErrors().GetAtTxt(errors - 1)), c.message);
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(host.boxes.back().text, xml.GetErrors().GetAtTxt(errors - 1));
    }
    EXPECT_EQ(host.boxes.size(), 3u);

    // A file that cannot be opened: the object is cleared first.
    WriteFileText(home.File("locked.krn"), "<a/>");
    // Mode 0 removes read permission. The check skips the case when the process can still read the
    // file.
    chmod(home.File("locked.krn").c_str(), 0);
    if (access(home.File("locked.krn").c_str(), R_OK) != 0) {  // root reads it anyway
        // -3 with exactly one error shows that the errors of earlier loads were cleared first.
        EXPECT_EQ(xml.LoadFile(home.File("locked.krn").c_str(), nullptr, nullptr), -3);
        ASSERT_EQ(xml.GetErrors().GetSize(), 1);
        EXPECT_EQ(
            MessageOf(xml.GetErrors().GetAtTxt(0)),
            "LoadFile: Cannot open file '" + home.File("locked.krn") + "' (Permission denied)");
    }

    // A folder opens but cannot be read.
    struct stat st;
    ASSERT_EQ(stat(home.Path().c_str(), &st), 0);
    // The check runs only when stat reports a nonzero size for the folder. Opening succeeds but
    // reading fails, and the message gives 0% and that size, with result -4.
    if (st.st_size > 0) {
        EXPECT_EQ(xml.LoadFile(home.Path().c_str(), nullptr, nullptr), -4);
        ASSERT_EQ(xml.GetErrors().GetSize(), 1);
        EXPECT_EQ(MessageOf(xml.GetErrors().GetAtTxt(0)),
                  "LoadFile: Read error 0%, file '" + home.Path() + "' (" +
                      std::to_string(st.st_size) + " bytes)");
    }

    // A good load clears the messages of the previous one.
    xml.SetFlg(XML_FLG_NO_ERROR_BOX);
    // The errors of the earlier loads do not survive a successful load.
    EXPECT_EQ(xml.LoadFile(doc.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(xml.GetErrors().GetSize(), 0);
}

TEST_F(XMLReaderFile, ErrorsAndNodeTopStopAreTraced) {
    // lines is static so the capture-free lambda, passed as a plain callback, can reach it. Only
    // "XML" entries are kept: one from the node-top stop at event 0, and one for the unclosed tag,
    // whose newlines appear as '+' in the log.
    static std::vector<std::string> lines;
    lines.clear();
    SetLogEcho([](const char* category, const char* text, int) {
        if (std::string(category) == "XML") lines.push_back(text);
    });
    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX | XML_FLG_STOP_AT_NODE_TOP);
    Recorder r;
    r.nodeTopAt = 0;
    EXPECT_EQ(xml.LoadFile("<a><b/></a>", Record, &r), 0);
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    EXPECT_EQ(xml.LoadFile("<a>", nullptr, nullptr), -103);
    SetLogEcho(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Exit after creating requested hook node");
    // The log keeps each message on one line.
    EXPECT_EQ(lines[1].substr(0, 53), "ERROR#1:+Tag not closed: a++Line 1, Column 3+File (3 ");
}

TEST_F(XMLReaderFile, ShowProgressDrivesTheProgressDisplay) {
    struct Sink : CProgressSink {
        std::vector<float> shown;
        std::string lastText;
        int closed = 0;
        void Show(float percent, const char* text) override {
            shown.push_back(percent);
            lastText = ProgressMessage(text);
        }
        void Close() override { closed++; }
    } sink;
    SetProgressSink(&sink);
    std::string doc = std::string(CHRONOTALLY_TEST_DATA) + "/xml/task.krn";
    CXML xml;
    xml.SetFlg(XML_FLG_NO_ERROR_BOX);
    // XMLShowProgress passes the reader's progress on to the installed sink. The first value shown
    // is 0, later values rise strictly, none exceeds 100, the text names the file being read, and
    // Close runs once.
    xml.SetProgressFunc(XMLShowProgress);
    EXPECT_EQ(xml.LoadFile(doc.c_str(), nullptr, nullptr), 0);
    SetProgressSink(nullptr);
    ASSERT_GE(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown.front(), 0.0f);  // the start
    for (size_t i = 1; i < sink.shown.size(); i++) EXPECT_GT(sink.shown[i], sink.shown[i - 1]);
    EXPECT_LE(sink.shown.back(), 100.0f);  // the last step of 100 characters: 500 of 504
    EXPECT_EQ(sink.lastText, "Reading " + doc);
    EXPECT_EQ(sink.closed, 1);  // after the end
}
