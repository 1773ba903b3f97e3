#pragma once
// Helpers of the report engine tests: a definition parsed from XML text, text rows, and the
// lines of a written page file.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "Database/DbMgr.h"
#include "Database/DbTextRecordSet.h"
#include "tests/support/TestSupport.h"

// The first "Report" element of xml (parsed into root), or null.
inline PlainNode* ParseReport(RootPlainNode& root, const std::string& xml) {
    CXML reader;
    reader.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    const std::string doc = "<ROOT>" + xml + "</ROOT>";
    if (reader.LoadFile(doc.c_str(), XMLTreeHook, &root) < 0) return nullptr;
    return root.FindTag("Report", 0, 0);
}

// Text rows of an "Array" report: field names, then one row per list of values.
inline void SetTextRows(CDbMgr& mgr, std::initializer_list<const char*> fields,
                        std::initializer_list<std::initializer_list<const char*>> rows) {
    CDbTextRecordSet& trs = mgr.GetTextRecordSet();
    trs.ClearAll();
    for (const char* f : fields) trs.AddFieldName(f);
    for (const auto& row : rows) {
        std::string text;
        for (const char* v : row) text += std::string(v) + "\t";
        trs.AddRow(text.c_str());
    }
    trs.CurRow = trs.GetRowCount() > 0 ? 0 : -1;
}

// The lines of a file split at CR LF; a last line without CR LF is reported as a failure.
inline std::vector<std::string> FileLines(const std::string& path) {
    const std::string text = ReadFileText(path);
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        const size_t end = text.find("\r\n", p);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without CR LF in " << path;
            lines.push_back(text.substr(p));
            break;
        }
        lines.push_back(text.substr(p, end - p));
        p = end + 2;
    }
    return lines;
}
