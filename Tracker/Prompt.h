#pragma once
// DoPrompt: asks the user for a few values described by a one-line field description, e.g.
// "Start Date:|20\tEnd Date:|20": fields separated by tabs, each a label, a width in characters
// and an optional option word separated by '|'. Option words (any case): "CB" drop-down list
// (the field's value holds its items separated by '|'), "Upper", "Lower", "password" or "pwd",
// "Number"; none or any other word gives a plain edit field. The values travel as one text,
// the i-th tab-separated part belonging to field i.

#include <vector>

#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"

// Turns a field description and its values text into fields (appended to out). A trailing
// tab ends the description without adding a field. The number of fields appended.
int ParsePromptFields(const char* form, const char* values, std::vector<CPromptField>& out);

// The answers of fields joined by tabs.
int JoinPromptValues(const std::vector<CPromptField>& fields, CTxt& out);

// Shows the prompt through the UI host. 0 confirmed (values holds the answers joined by tabs),
// -1 cancelled (values unchanged), id - 1000 when a button with id 1001-1999 ended it (values
// unchanged).
int DoPrompt(const char* title, const char* fieldDesc, CTxt& values);
// The same with a request whose position, size and confirm button the caller has set; its
// title is kept and its fields are replaced by those of fieldDesc.
int DoPrompt(CPromptRequest& request, const char* fieldDesc, CTxt& values);
