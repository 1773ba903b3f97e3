// CDbMgr: the structure cache "CacheDbStruct.xml" (tables, columns, keys; links are not kept).

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"

namespace {

// Sizes the buffer for every character growing to six bytes when escaped. The result of
// SaveTxt2XML is taken as the written length, and a result of zero or less leaves an empty string.
std::string Escaped(const char* text) {
    std::string out(strlen(text) * 6 + 1, '\0');
    int n = PlainNode::SaveTxt2XML(out.data(), text);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Parse callback for ReadStructCache. LoadFile hands it the RootPlainNode as user, and it passes
// both on to XMLTreeHookLog.
int CacheTreeHook(CXML* xml, void* user) {
    return XMLTreeHookLog(xml, user, "DynForm", 3);
}

}  // namespace

// Writes every table as a Table element with its name, field count and optional Prim list, and
// each field as a Field element with Flg in eight hex digits. It then replaces the cache file in
// one step. Returns 0, or -1 with err set when opening, writing or committing fails. Links are not
// written.
int CDbMgr::WriteStructCache(CTxt& err) {
    std::string text;
    CTxt now, line;
    CHLXDateTime::GetCurrDateTimeCTxt(now);
    line.Format("<!--- DB STRUCTURE %s -->\r\n<ROOT>\r\n", DbStr(now));
    text += DbStr(line);
    for (int i = 0; i < GetTableCount(); ++i) {
        CDbTable* t = GetTable(i);
        text += "<Table Name=\"" + Escaped(t->Name) + "\" Fields=\"" +
                std::to_string(t->GetFieldCount()) + "\"";
        if (t->NumPrim > 0) {
            text += " Prim=\"";
            // Prim lists the stored key numbers separated by commas; for example, keys {1,3} give
            // Prim="1,3". ReadStructCache parses this same form back.
            for (int k = 0; k < t->NumPrim; ++k) {
                if (k) text += ",";
                text += std::to_string(t->PrimKeys[k]);
            }
            text += "\"";
        }
        text += ">\r\n";
        for (int j = 0; j < t->GetFieldCount(); ++j) {
            CDbField* f = t->GetField(j);
            line.Format(
                "    <Field Name=\"%s\" MaxLen=\"%d\" Len=\"%d\" Len2=\"%d\" Type=\"%d\" "
                "Flg=\"%08X\"/>\r\n",
                Escaped(f->Name).c_str(), f->MaxLen, f->Len, f->Len2, f->Type,
                static_cast<unsigned>(f->Flg));
            text += DbStr(line);
        }
        text += "</Table>\r\n";
    }
    text += "</ROOT>\r\n";

    // Written beside and renamed over the old cache, so a reader never sees half a file.
    CReplacedFile out;
    if (out.Open(kCacheFile) != 0 || out.Write(text) != 0 || out.Commit() != 0) {
        err.Format("Cannot open %s (%s)", kCacheFile, strerror(errno));
        DbTrace("DbMgr", kDbLogLevel, "%s", DbStr(err));
        return -1;
    }
    return 0;
}

// Merges the cache into the tables already loaded rather than replacing them. Tables and fields
// are found by name or added, and only attributes that parse are assigned. Returns 0, -1 with err
// holding the file name when the file cannot be read, or -2 on a parse error.
int CDbMgr::ReadStructCache(CTxt& err) {
    CTxt text;
    if (text.LoadFromFile(kCacheFile) < 0) {
        err = kCacheFile;
        return -1;
    }
    RootPlainNode root;
    CXML xml;
    xml.SetFlg(XML_FLG_NO_ERROR_BOX | XML_FLG_FROM_MEMORY);
    int rc = xml.LoadFile(text, CacheTreeHook, &root);
    if (rc < 0) {
        err.Format("Parse Erorr in '%s' (%d)", kCacheFile, rc);
        return -2;
    }
    CTxt value;
    for (int i = 0; i < root.GetNumChildren(); ++i) {
        PlainNode* tn = root.GetChild(i);
        if (!tn) continue;
        tn->GetAttrText("Name", value);
        CDbTable* t = GetOrAddTable(value);
        if (!t) continue;
        if (m_Opt & OptVerbose)
            DbTrace("DbMgr", kDbLogLevel, "Table[%3d]: %s", m_Tables.GetPtrIndex(t),
                    DbStr(t->Name));
        for (int j = 0; j < tn->GetNumChildren(); ++j) {
            PlainNode* fn = tn->GetChild(j);
            if (!fn) continue;
            fn->GetAttrText("Name", value);
            CDbField* f = t->FindField(value);
            if (!f) f = t->AddField(value);
            if (!f) continue;
            int n = 0;
            // MaxLen and Flg are stored as unsigned short, so the cached values are cut to 16
            // bits.
            if (fn->GetAttrInt("MaxLen", n) == 0) f->MaxLen = static_cast<unsigned short>(n);
            if (fn->GetAttrInt("Len", n) == 0) f->Len = n;
            if (fn->GetAttrInt("Len2", n) == 0) f->Len2 = n;
            if (fn->GetAttrInt("Type", n) == 0) f->Type = n;
            unsigned long flg = 0;
            if (fn->GetAttrHex("Flg", flg) == 0) f->Flg = static_cast<unsigned short>(flg);
        }
        // The field count becomes the number of Field elements, whatever fields the table held
        // before.
        t->NumFields = tn->GetNumChildren();
        // Keys are rebuilt only when Prim is present; without it the table keeps its previous
        // keys.
        if (tn->FindAttr("Prim")) {
            t->NumPrim = 0;
            tn->GetAttrText("Prim", value);
            // atoi stops at each comma, so "1,3" adds 1 and then 3; an empty value adds no key.
            const char* p = value;
            while (*p) {
                t->AddPrimKey(atoi(p));
                const char* comma = strchr(p, ',');
                if (!comma) break;
                p = comma + 1;
            }
        }
    }
    return 0;
}
