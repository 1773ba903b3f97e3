// DoPrompt: the field description parser, the results and values of each ending, and the
// UI host's field-by-field fallback.

#include "Tracker/Prompt.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

struct ParseCase {
    const char* form;
    const char* values;
    std::vector<CPromptField> expected;  // label, width, kind, value, items
};

TEST(PromptTest, ParsesFielddescriptions) {
    const ParseCase cases[] = {
        {"Start Date:|20\tEnd Date:|20",
         "03/01/2008 00:00:00\t03/31/2008 23:59:59",
         {{"Start Date:", 20, PROMPT_EDIT, "03/01/2008 00:00:00", {}},
          {"End Date:", 20, PROMPT_EDIT, "03/31/2008 23:59:59", {}}}},
        {"New Title:|32", "New Layout", {{"New Title:", 32, PROMPT_EDIT, "New Layout", {}}}},
        // A list offers the items of its value and starts on the first.
        {"Kind:|10|CB", "a|b|c", {{"Kind:", 10, PROMPT_LIST, "a", {"a", "b", "c"}}}},
        // Option words in any case; an unknown word is a plain edit field.
        {"A:|5|pwd\tB:|5|PASSWORD\tC:|5|upper\tD:|5|Lower\tE:|5|number\tF:|5|Date",
         "",
         {{"A:", 5, PROMPT_PASSWORD, "", {}},
          {"B:", 5, PROMPT_PASSWORD, "", {}},
          {"C:", 5, PROMPT_UPPER, "", {}},
          {"D:", 5, PROMPT_LOWER, "", {}},
          {"E:", 5, PROMPT_NUMBER, "", {}},
          {"F:", 5, PROMPT_EDIT, "", {}}}},
        // Fewer values than fields, no width, a trailing tab, a width that is no number.
        {"Name:\tAge:|x\t",
         "Bob",
         {{"Name:", 0, PROMPT_EDIT, "Bob", {}}, {"Age:", 0, PROMPT_EDIT, "", {}}}},
        {"", "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.form);
        std::vector<CPromptField> fields;
        EXPECT_EQ(ParsePromptFields(c.form, c.values, fields), static_cast<int>(c.expected.size()));
        ASSERT_EQ(fields.size(), c.expected.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].label, c.expected[i].label);
            EXPECT_EQ(fields[i].width, c.expected[i].width);
            EXPECT_EQ(fields[i].kind, c.expected[i].kind);
            EXPECT_EQ(fields[i].value, c.expected[i].value);
            EXPECT_EQ(fields[i].items, c.expected[i].items);
        }
    }
}

TEST(PromptTest, ResultAndValuesOfEachEnding) {
    struct Case {
        int button;
        const char* answer;
        int result;
        const char* values;
    };
    const Case cases[] = {
        {IDOK, "03/02/2008 00:00:00\t03/09/2008 23:59:59", 0,
         "03/02/2008 00:00:00\t03/09/2008 23:59:59"},
        {IDCANCEL, "", -1, "03/01/2008 00:00:00\t03/31/2008 23:59:59"},
        {1003, "", 3, "03/01/2008 00:00:00\t03/31/2008 23:59:59"},
        {999, "", -1, "03/01/2008 00:00:00\t03/31/2008 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CScriptedUiHost host;
        host.fieldsAnswers.push_back({c.button, c.answer});
        CTxt values("03/01/2008 00:00:00\t03/31/2008 23:59:59");
        EXPECT_EQ(DoPrompt("Enter Custom Date Range", "Start Date:|20\tEnd Date:|20", values),
                  c.result);
        EXPECT_STREQ(values, c.values);
        ASSERT_EQ(host.fieldsPrompts.size(), 1u);
        EXPECT_EQ(host.fieldsPrompts[0].title, "Enter Custom Date Range");
        EXPECT_EQ(host.fieldsPrompts[0].confirmText, "&SAVE");
        ASSERT_EQ(host.fieldsPrompts[0].fields.size(), 2u);
        EXPECT_EQ(host.fieldsPrompts[0].fields[1].value, "03/31/2008 23:59:59");
    }
}

TEST(PromptTest, ListAnswerIsTheChosenItem) {
    CScriptedUiHost host;
    host.fieldsAnswers.push_back({IDOK, "b\tx"});
    CTxt values("a|b|c\tfirst");
    EXPECT_EQ(DoPrompt("Pick", "Kind:|10|CB\tNote:|20", values), 0);
    EXPECT_STREQ(values, "b\tx");
}

// A host that only knows the one-line prompt: the default PromptFields asks field by field.
class CLinePromptHost : public CUiHost {
  public:
    CLinePromptHost() { SetUiHost(this); }
    ~CLinePromptHost() override { SetUiHost(nullptr); }
    int Prompt(const char* title, const char* label, CTxt& value) override {
        asked.push_back(std::string(title) + "|" + label + "|" + static_cast<const char*>(value));
        if (answers.empty()) return IDCANCEL;
        value = answers.front().c_str();
        answers.erase(answers.begin());
        return IDOK;
    }
    std::vector<std::string> asked, answers;
};

TEST(PromptTest, DefaultHostAsksFieldByField) {
    CLinePromptHost host;
    host.answers = {"2", "Jim"};
    CTxt values("a|b\tBob");
    EXPECT_EQ(DoPrompt("T", "Kind:|5|CB\tName:|10", values), 0);
    EXPECT_STREQ(values, "2\tJim");
    EXPECT_EQ(host.asked, (std::vector<std::string>{"T|Kind:|a", "T|Name:|Bob"}));

    // Cancelling the second field cancels the whole prompt and keeps every value.
    host.answers = {"c"};
    values = "a|b\tBob";
    EXPECT_EQ(DoPrompt("T", "Kind:|5|CB\tName:|10", values), -1);
    EXPECT_STREQ(values, "a|b\tBob");
}

TEST(PromptTest, HeadlessHostCancels) {
    CTxt values("keep");
    EXPECT_EQ(DoPrompt("T", "Name:|10", values), -1);
    EXPECT_STREQ(values, "keep");
}

}  // namespace
