// DoPrompt and the field description parser. Laying the fields out is the UI host's part.

#include "Tracker/Prompt.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The parts of text between sep characters; an empty text gives one empty part.
std::vector<std::string> Split(const char* text, char sep) {
    // Starting with one empty part gives "a\tb\t" the parts {"a", "b", ""}; a null text acts as an
    // empty one.
    std::vector<std::string> parts(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == sep) {
            parts.emplace_back();
        } else {
            parts.back() += *p;
        }
    }
    return parts;
}

int KindOf(const std::string& word) {
    const char* w = word.c_str();
    if (CompareNoCase(w, "CB", 1) == 0) return PROMPT_LIST;
    if (CompareNoCase(w, "Upper", 1) == 0) return PROMPT_UPPER;
    if (CompareNoCase(w, "Lower", 1) == 0) return PROMPT_LOWER;
    if (CompareNoCase(w, "password", 1) == 0 || CompareNoCase(w, "pwd", 1) == 0)
        return PROMPT_PASSWORD;
    if (CompareNoCase(w, "Number", 1) == 0) return PROMPT_NUMBER;
    // Any word that matches none of the above is a plain edit field.
    return PROMPT_EDIT;
}

}  // namespace

int ParsePromptFields(const char* form, const char* values, std::vector<CPromptField>& out) {
    std::vector<std::string> forms = Split(form, '\t');
    // A trailing tab in the form adds no field, and an empty form gives no fields.
    if (forms.back().empty()) forms.pop_back();
    const std::vector<std::string> vals = Split(values, '\t');
    for (size_t i = 0; i < forms.size(); ++i) {
        // A field reads "label|width|kind": "Name|20|Upper" gives the label Name, width 20 and
        // PROMPT_UPPER. A negative width becomes 0.
        const std::vector<std::string> parts = Split(forms[i].c_str(), '|');
        CPromptField field;
        field.label = parts[0];
        if (parts.size() > 1) field.width = std::max(0, atoi(parts[1].c_str()));
        if (parts.size() > 2) field.kind = KindOf(parts[2]);
        if (i < vals.size()) field.value = vals[i];
        // A list's value holds its items separated by '|', and the first item becomes the value.
        // Split always returns at least one part, so items[0] exists.
        if (field.kind == PROMPT_LIST) {
            field.items = Split(field.value.c_str(), '|');
            field.value = field.items[0];
        }
        out.push_back(std::move(field));
    }
    return static_cast<int>(forms.size());
}

int JoinPromptValues(const std::vector<CPromptField>& fields, CTxt& out) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) text += '\t';
        text += fields[i].value;
    }
    out = text.c_str();
    return out.GetLength();
}

int DoPrompt(const char* title, const char* fieldDesc, CTxt& values) {
    CPromptRequest request;
    request.title = title ? title : "";
    return DoPrompt(request, fieldDesc, values);
}

int DoPrompt(CPromptRequest& request, const char* fieldDesc, CTxt& values) {
    request.fields.clear();
    ParsePromptFields(fieldDesc, values, request.fields);
    const int rc = GetUiHost().PromptFields(request);
    if (rc == IDOK) {
        JoinPromptValues(request.fields, values);
        return 0;
    }
    // values is overwritten only on IDOK, which returns 0. Host codes 1001 to 1999 become 1 to 999
    // (1003 gives 3), and any other code gives -1.
    if (rc >= 1001 && rc <= 1999) return rc - 1000;
    return -1;
}
