// CXML's scan: one pass over the text, character by character, delivering the events.

#include <strings.h>
#include <cstring>

#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Letters and "-._0123456789:": the characters of tag and attribute names.
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == ':';
}
// A tag name may also carry the end-tag and empty-element slashes, '?' and '!'.
bool IsTagChar(char c) {
    return IsNameChar(c) || c == '/' || c == '?' || c == '!';
}

}  // namespace

char CXML::Next() {
    char c = *m_p++;
    m_pos++;
    m_col++;
    if (c == '\n') {
        m_line++;
        m_col = 0;
    }
    return c;
}

bool CXML::AppendValue(char c) {
    if (m_valueLen >= static_cast<size_t>(XML_VALUE_MAX)) {
        if (m_content) {
            XML_TAGITEM* item = GetCurrTag();
            Fail("Text content of '%s' is too long (max %d bytes)", item ? item->name : "",
                 XML_VALUE_MAX);
        } else {
            Fail("Value for attribute '%s' is too long (max %d bytes)", m_attrName, XML_VALUE_MAX);
        }
        return false;
    }
    m_value[m_valueLen++] = c;
    m_value[m_valueLen] = 0;
    return true;
}

void CXML::ClearBuffers() {
    m_attrName[0] = 0;
    m_value[0] = 0;
    m_valueLen = 0;
}

// Hands one event to the callback. False when the load is to stop: the callback returned a
// negative value or added an error, or it set the node top under XML_FLG_STOP_AT_NODE_TOP.
bool CXML::Deliver(XMLEvent event) {
    if (m_stop) return false;
    if (!m_callback) return true;
    m_event = event;
    int errors = m_errors.GetSize();
    int r = m_callback(this, m_user);
    if (r < 0) {
        m_result = r;
        m_stop = true;
    } else if (m_errors.GetSize() > errors) {
        m_result = -103;
        m_stop = true;
    }
    if ((m_flags & XML_FLG_STOP_AT_NODE_TOP) && m_nodeTop) {
        m_stop = true;
        m_stopAtNodeTop = true;
    }
    return !m_stop;
}

void CXML::Scan(const char* text, long size) {
    m_p = text;
    m_line = 1;
    m_col = 0;
    m_pos = 0;
    m_result = 0;
    m_stop = false;
    m_stopAtNodeTop = false;
    m_inTag = false;
    m_content = false;
    m_tagStart = text;
    ClearBuffers();

    long step = 0;
    long nextProgress = 0;
    if (m_progress) {
        step = size / 200 < 100 ? 100 : size / 200;
        nextProgress = step;
        m_progress(-1.0f, m_fileName);
    }

    while (!m_stop && *m_p) {
        // Tags and values are read inside one turn, so a step may be passed over there.
        if (m_progress && m_pos >= nextProgress) {
            m_progress(static_cast<float>(m_pos * 100.0 / size), m_fileName);
            nextProgress = (m_pos / step + 1) * step;
        }
        const char* at = m_p;
        char c = Next();

        if (m_content) {
            if (c == '&') {
                DecodeEntity();
                continue;
            }
            if (c != '<') {
                // Text outside every element is never delivered, so it is not kept.
                if (m_depth > 0) AppendValue(c);
                continue;
            }
            m_content = false;
            m_value[m_valueLen] = 0;
            if (m_depth >= 1 && m_callback && !Deliver(XML_EV_DATA)) break;
        }

        switch (c) {
            case '<':
                ReadTagName(at);
                break;
            case ' ':
            case '\t':
                if (m_inTag && GetCurrTag()) {
                    char first = GetCurrTag()->name[0];
                    if (first == '!' || first == '?') {
                        SkipDeclaration();
                    } else {
                        ReadAttribute(at);
                    }
                }
                break;
            case '/':
                // The end of an empty element whose slash the attribute reader did not see
                // ("<b x='1'y='2'/>", a line feed before "/>").
                if (m_inTag && GetCurrTag()) {
                    if (!Deliver(XML_EV_ENDTAG)) break;
                    if (*m_p == 0) break;  // the text ended: reported as not closed
                    if (*m_p != '>') {
                        Fail("Invalid character '%c' after tag closing slash in '%-.50s'", *m_p,
                             m_tagStart);
                        break;
                    }
                    Next();
                    Deliver(XML_EV_CLOSETAG);
                    CloseTag();
                    m_inTag = false;
                    m_content = true;
                    ClearBuffers();
                }
                break;
            case '>':
                m_inTag = false;
                if (GetCurrTag()) {
                    if (!Deliver(XML_EV_ENDTAG)) break;
                    m_content = true;
                    ClearBuffers();
                }
                break;
            default:
                // Line feeds are counted by Next(); everything else in markup is ignored.
                break;
        }
    }

    if (m_progress && m_pos >= nextProgress)
        m_progress(static_cast<float>(m_pos * 100.0 / size), m_fileName);
    if (m_stopAtNodeTop) LOGTRACE("XML", 0, "%s", "Exit after creating requested hook node");
    CheckOpenTags();
}

// After '<': reads the name and handles start tags, end tags and "<name/>".
void CXML::ReadTagName(const char* tagStart) {
    m_tagStart = tagStart;
    const char* s = m_p;
    while (IsTagChar(*m_p)) Next();
    const char* e = m_p;

    bool endTag = false;
    if (s < e && *s == '/') {
        endTag = true;
        s++;
    }
    size_t len = static_cast<size_t>(e - s);
    if (len == 0) {
        Fail("Missing tag in '%-.50s'", tagStart);
        return;
    }
    if (!IsDigit(*s) && !IsLetter(*s) && *s != '?' && *s != '!') {
        Fail("Tag contains invalid character '%c' in '%-.50s'", *s, tagStart);
        return;
    }
    bool empty = false;
    if (const char* slash = static_cast<const char*>(memchr(s, '/', len))) {
        if (slash != e - 1) {
            Fail("Invalid character '%c' after tag closing slash in '%-.50s'", slash[1], tagStart);
            return;
        }
        empty = true;
        len--;
    }

    if (!endTag) {
        if (!PushTag(s, len)) return;
        m_inTag = true;
        if (!Deliver(XML_EV_OPENTAG) || !empty) return;
    }
    if (*m_p) Next();  // the '>'
    CloseElement(tagStart, s, len, false);
    if (!endTag && !m_stop) {
        m_content = true;
        ClearBuffers();
    }
}

// Matches the top item against name and pops it, delivering ENDTAG first when asked.
void CXML::CloseElement(const char* tagStart, const char* name, size_t len, bool withEndTag) {
    m_inTag = false;
    XML_TAGITEM* top = GetCurrTag();
    if (!top) {
        Fail("Closing Tag has no parent in '%-.50s'", tagStart);
        return;
    }
    if (strlen(top->name) != len || strncasecmp(top->name, name, len) != 0) {
        Fail("Closing Tag mismatch, expected '%s' in '%-.50s'", top->name, tagStart);
        return;
    }
    if (withEndTag && !Deliver(XML_EV_ENDTAG)) return;
    Deliver(XML_EV_CLOSETAG);
    CloseTag();
}

// Comments, the header comment and declarations ("<!-- x -->", "<?xml ...?>"): skipped up
// to the next '>'; they get OPENTAG and ENDTAG but never attribute events.
void CXML::SkipDeclaration() {
    while (*m_p && *m_p != '>') Next();
    if (*m_p) Next();
    Deliver(XML_EV_ENDTAG);
    CloseTag();
    m_inTag = false;
    m_content = true;
    ClearBuffers();
}

// After a blank inside a start tag: reads one attribute name='value' and delivers it.
void CXML::ReadAttribute(const char* blank) {
    enum { BEFORE_NAME, IN_NAME, IN_VALUE, DONE };
    int state = BEFORE_NAME;
    size_t nameLen = 0;
    char quote = 0;
    m_attrName[0] = 0;

    while (state != DONE) {
        char c = *m_p;
        if (c == 0) {
            Fail("Value for attribute '%s' is  missing closing quote", m_attrName);
            return;
        }
        switch (state) {
            case BEFORE_NAME:
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                    Next();
                } else if (c == '/' || c == '>') {
                    state = DONE;
                } else {
                    state = IN_NAME;
                }
                break;
            case IN_NAME:
                if (IsNameChar(c)) {
                    if (nameLen >= static_cast<size_t>(XML_ATTR_NAME_MAX)) {
                        Fail("Attribute name is too long (max %d) in '%-.50s'", XML_ATTR_NAME_MAX,
                             blank);
                        return;
                    }
                    m_attrName[nameLen++] = c;
                    m_attrName[nameLen] = 0;
                    Next();
                } else if (c == '=') {
                    Next();
                    if (*m_p == '"' || *m_p == '\'') {
                        quote = Next();
                        m_valueLen = 0;
                        m_value[0] = 0;
                        state = IN_VALUE;
                    } else if (*m_p) {
                        Fail("Value is missing opening quote, found '%c' in '%-.50s'", *m_p, blank);
                        return;
                    }
                } else {
                    Fail("Attribute contains invalid character '%c' in '%-.50s'", c, blank);
                    return;
                }
                break;
            case IN_VALUE:
                Next();
                if (c == quote) {
                    state = DONE;
                    if (!Deliver(XML_EV_NEWATTR)) return;
                } else if (c == '&') {
                    DecodeEntity();
                    if (m_stop) return;
                } else {
                    if (!AppendValue(c)) return;
                    // A backslash protects the character after it, a quote included.
                    if (c == '\\' && *m_p && !AppendValue(Next())) return;
                }
                break;
        }
    }

    if (*m_p == '/') {
        Next();
        if (*m_p) Next();  // the '>'
        XML_TAGITEM* top = GetCurrTag();
        if (!top) return;  // a callback closed it
        CloseElement(m_tagStart, top->name, strlen(top->name), true);
        if (!m_stop) {
            m_content = true;
            ClearBuffers();
        }
    }
}

// Reports the tags still open when the text ended or the scan stopped.
void CXML::CheckOpenTags() {
    if (m_depth <= 0 || (m_flags & XML_FLG_STOP_AT_NODE_TOP)) return;
    CTxt msg;
    if (m_depth == 1) {
        msg.Format("Tag not closed: %s", m_tags[0].name);
    } else {
        msg.Format("%ld Tag(s) not closed:\n", m_depth);
        for (long i = 0; i < m_depth; i++) {
            if (i > 0) msg += ", ";
            msg += m_tags[i].name;
        }
    }
    AddErr(msg);
    m_result = -103;
}
