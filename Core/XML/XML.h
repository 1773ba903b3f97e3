#pragma once
// CXML: the single-pass XML tokenizer. It reads a whole file (or a text in memory) once,
// keeps a stack of the open tags and hands every syntactic event to one callback, which
// builds what it wants from them (XMLTreeHook builds the node tree). No DTD, namespaces,
// CDATA or character sets; one byte is one character.

#include <cstddef>

#include "Core/Text/TxtArray.h"

class CXML;

// The event being delivered; the callback reads it with GetXMLEvent().
enum XMLEvent {
    XML_EV_OPENTAG = 0,   // a start tag's name was read and pushed
    XML_EV_NEWATTR = 1,   // an attribute's closing quote was read
    XML_EV_DATA = 2,      // a '<' ended text content collected after a start tag
    XML_EV_ENDTAG = 3,    // the '>' of a start tag, or the slash of "<b x='1'/>" and "<b />"
    XML_EV_CLOSETAG = 4,  // an end tag matched or an empty element ended; popped afterwards
};

// Reader flags (SetFlg replaces the whole word).
constexpr long XML_FLG_NO_ERROR_BOX = 0x0001;      // no message boxes for errors
constexpr long XML_FLG_WARNING_BOX = 0x0002;       // message boxes for warnings
constexpr long XML_FLG_STOP_AT_NODE_TOP = 0x0008;  // stop once the callback set the node top
constexpr long XML_FLG_TRACE = 0x0010;             // the tree hook traces every event
constexpr long XML_FLG_NO_WARNINGS = 0x0020;       // AddWarn records nothing
constexpr long XML_FLG_FROM_MEMORY = 0x1000;       // LoadFile's first argument is the text

// Limits of the fixed buffers; longer input stops the load with -103.
constexpr int XML_MAX_DEPTH = 20;
constexpr int XML_TAG_NAME_MAX = 64;
constexpr int XML_ATTR_NAME_MAX = 63;
constexpr int XML_VALUE_MAX = 99999;
constexpr int XML_FILE_NAME_SIZE = 260;
constexpr int XML_MAX_BOXES = 12;

// XML_TAGITEM flags.
constexpr long XML_TAG_FIRST = 0x01;  // the item sits in the first stack slot (outermost element)
constexpr long XML_TAG_ROOT = 0x10;   // set by the tree hook on the root element

// One open tag.
struct XML_TAGITEM {
    char name[XML_TAG_NAME_MAX + 1];  // always terminated, also for a 64-character name
    void* node;                       // set by the callback (the tree hook: this element's node)
    void* parent;                     // set by the callback (the tree hook: the parent's node)
    long flags;
};

// Callback: returns 0 or more to go on, a negative value to stop the load.
typedef int (*XMLHookFunc)(CXML* xml, void* user);
// Progress: called with -1.0 at the start, percentages while reading, 200.0 at the end.
typedef int (*XMLProgressFunc)(float percent, const char* fileName);

class CXML {
  public:
    CXML();
    virtual ~CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    void Clear();
    // Parses the file (or, with XML_FLG_FROM_MEMORY, the text) and delivers its events to
    // callback (may be null). 0, or -1..-5 for file failures, -103 for syntax errors, or the
    // callback's negative result.
    int LoadFile(const char* fileOrText, XMLHookFunc callback, void* user);

    // Tag stack.
    XML_TAGITEM* AddTag(const char* name);
    XML_TAGITEM* GetTag(int up);
    XML_TAGITEM* GetCurrTag();
    void CloseTag();

    // Messages with line, column and file; both return 0.
    int AddErr(const char* text);
    int AddWarn(const char* text);
    CTxtArray& GetErrors() { return m_errors; }
    CTxtArray& GetWarnings() { return m_warnings; }

    const char* GetAttrID() const { return m_attrName; }
    const char* GetAttrTxt() const { return m_value; }
    long GetDepth() const { return m_depth; }
    const char* GetFileName() const { return m_fileName; }
    long GetFlg() const { return m_flags; }
    long SetFlg(long flags) { return m_flags = flags; }
    long GetLine() const { return m_line; }
    long GetCol() const { return m_col; }
    XMLEvent GetXMLEvent() const { return m_event; }
    void* GetNodeTop() const { return m_nodeTop; }
    void SetNodeTop(void* node) { m_nodeTop = node; }
    void SetProgressFunc(XMLProgressFunc func) { m_progress = func; }

  private:
    int ReadFile(const char* fileName, char*& buffer, long& size);
    void Scan(const char* text, long size);
    void ReadTagName(const char* tagStart);
    void ReadAttribute(const char* blank);
    void SkipDeclaration();
    void CloseElement(const char* tagStart, const char* name, size_t len, bool withEndTag);
    void DecodeEntity();
    void CheckOpenTags();
    void ShowBoxes(int firstError, bool withWarnings);
    XML_TAGITEM* PushTag(const char* name, size_t len);

    char Next();
    bool AppendValue(char c);
    void ClearBuffers();
    bool Deliver(XMLEvent event);
    bool Stopped() const { return m_stop; }
    void Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int AddMessage(CTxtArray& list, const char* kind, const char* text);

    CTxtArray m_errors;
    CTxtArray m_warnings;
    XMLEvent m_event = XML_EV_OPENTAG;
    char m_attrName[XML_ATTR_NAME_MAX + 1];
    char m_value[XML_VALUE_MAX + 1];
    char m_fileName[XML_FILE_NAME_SIZE];
    long m_flags = 0;
    long m_line = 0;
    long m_col = 0;
    long m_pos = 0;
    long m_depth = 0;
    XML_TAGITEM* m_currTag = nullptr;
    XML_TAGITEM m_tags[XML_MAX_DEPTH];
    void* m_nodeTop = nullptr;
    XMLProgressFunc m_progress = nullptr;

    // State of the load in progress.
    const char* m_p = nullptr;  // next character to read
    size_t m_valueLen = 0;
    XMLHookFunc m_callback = nullptr;
    void* m_user = nullptr;
    int m_result = 0;
    bool m_stop = false;               // an error, a negative callback result or the node-top stop
    bool m_stopAtNodeTop = false;      // the load ended because the callback set the node top
    bool m_inTag = false;              // between a start tag's name and its '>'
    bool m_content = false;            // collecting text content
    const char* m_tagStart = nullptr;  // the '<' of the tag being read, for messages
};

// A progress function for SetProgressFunc that reports to the program's progress display.
int XMLShowProgress(float percent, const char* fileName);
