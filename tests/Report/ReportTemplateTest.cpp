// Template expansion: fields, field commands with conditions and formats, layout commands,
// plain mode, and the errors with their codes and texts.

#include <string>

#include "Report/ReportEngine.h"
#include "tests/Report/ReportTestSupport.h"

namespace {

class ReportTemplateTest : public HomeTest {
  protected:
    void SetUp() override {
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
        SetTextRows(mgr, {"Name", "Rate", "Dur", "Note"},
                    {{"Smith", "12.5", "3.14159", "a\rb"},
                     {"Bartholomew Jones", "0", "-2.5", "  ab  "},
                     {"Ng", "-1", "100", ""}});
    }
    // The expansion for row (0-based); on failure the code and message.
    std::string Expand(const char* tpl, int row, int plain = 0) {
        CTxt pos;
        mgr.GetTextRecordSet().SetPos(row, pos);
        CTxt out;
        const int rc = engine.ExpandTemplate(tpl, nullptr, plain, out, err);
        if (rc < 0) return std::to_string(rc) + " " + static_cast<const char*>(err);
        return static_cast<const char*>(out);
    }

    CDbMgr mgr;
    CReportEngine engine;
    CTxt err;
};

TEST_F(ReportTemplateTest, ExpandsFieldsAndCommands) {
    mgr.SetValue("$Rpt_Date0", "03/01/2008");
    mgr.SetValue("$Rpt_Date1", "");
    const struct {
        const char* tpl;
        int row, plain;
        const char* expected;
    } cases[] = {
        {" @Name, @Rate", 0, 0, " Smith, 12.5<br>"},
        {"From @$Rpt_Date0 to @$Rpt_Date1.", 0, 0, "From 03/01/2008 to .<br>"},
        {"a\\@b @ c\\\\", 0, 0, "a@b @ c\\<br>"},
        // A carriage return in a value breaks the line in the page, not in the file.
        {"@Note", 0, 0, "a<br>\rb<br>"},
        {"@Note", 0, 1, "a\rb"},
        // Conditions: a quoted label and a field, only when the number is positive.
        {"@Name@@Rate,gt0,\"Rate: \"+Rate@", 0, 0, "SmithRate: 12.5<br>"},
        {"@Name@@Rate,gt0,\"Rate: \"+Rate@", 1, 0, "Bartholomew Jones<br>"},
        {"@Name@@Rate,gt0,\"Rate: \"+Rate@", 2, 0, "Ng<br>"},
        {"@@Rate,LE0,\"x+y\" + Name@", 1, 1, "x+yBartholomew Jones"},
        {"@@Rate,eq0,\"zero\"@|@@Rate,lt0,\"neg\"@|@@Rate,ge0,\"pos\"@", 2, 1, "|neg|"},
        // Text in a width: right-aligned, left-aligned, cut, trimmed.
        {"|@@Name,Txt10@|", 0, 1, "|     Smith|"},
        {"|@@Name,Txt-10@|", 0, 1, "|Smith     |"},
        {"|@@Name,Txt10@|", 1, 1, "|Bartholome|"},
        {"|@@Note,Txt!-4@|@@Note,txt-4@|", 1, 1, "|ab  |  ab|"},
        // Numbers with a printf precision, and their absolute value.
        {"|@@Dur,Num8.2@|", 0, 1, "|    3.14|"},
        {"|@@Dur,Num8.2@|@@Dur,Abs-6.1@|", 1, 1, "|   -2.50|2.5   |"},
        // Repeats, tab stops (mark-up counts) and custom functions.
        {"@@Rep,5,-@@@Rep,2@|", 0, 1, "-----  |"},
        {"ab@@GoTo,5@c@@GoTo,2@d", 0, 1, "ab   cd"},
        {"@/+Bold@@@GoTo,5@x", 0, 0, "<B>  x<br>"},
        {"@@Func,1 2@", 0, 0, "<Func1_2><br>"},
        // Layout commands, and what plain mode leaves of them.
        {"@/+Bold@Total@/-Bold@", 0, 0, "<B>Total</B><br>"},
        {"@/+Bold@Total@/-Bold@", 0, 1, "Total"},
        {"@/Font,10,Arial,1@x@/-Font@", 0, 0, "<Font size=10 face=\"Arial\" Bold=1>x</Font><br>"},
        {"@/Pos,3.0@x@/Unknown@", 0, 0, "<!-- Position X=3.0  -->x<br>"},
        {"a@/NewPage@b", 0, 1, "a@NEWPAGE@<br>b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.tpl, c.row, c.plain), c.expected) << c.tpl << " row " << c.row;
}

TEST_F(ReportTemplateTest, WideFieldsKeepTheirWholeOutput) {
    EXPECT_EQ(Expand("@@Name,Txt600@", 0, 1), std::string(595, ' ') + "Smith");
    EXPECT_EQ(Expand("@@Name,Txt-9999@|", 0, 1), "Smith" + std::string(9994, ' ') + "|");
    EXPECT_EQ(Expand("@@Dur,Num700.1@", 0, 1), std::string(697, ' ') + "3.1");
    EXPECT_EQ(Expand("@@Dur,Abs-999.3@|", 1, 1), "2.500" + std::string(994, ' ') + "|");
}

TEST_F(ReportTemplateTest, ErrorsNameTheColumnAndTheTemplate) {
    const struct {
        const char* tpl;
        const char* expected;
    } cases[] = {
        {"ab @Nope", "-3 Error in Field Nope Col 4(ab @Nope): Field 'Nope' not found"},
        {"@@,Txt10@", "-5 Error in Col 1(@@,Txt10@): Missing field in ',Txt10'"},
        {"x@@Nope,Txt10@", "-5 Error in Col 2(x@@Nope,Txt10@): Field 'Nope' not found"},
        {"@@Name,Xyz@", "-5 Error in Col 1(@@Name,Xyz@): Unknown format command in 'Name,Xyz'"},
        {"@@Name@", "-5 Error in Col 1(@@Name@): Unknown format command in 'Name'"},
        {"@@Rate,gt0,\"r\"+Nope@",
         "-4 Error in Col 1(@@Rate,gt0,\"r\"+Nope@): Field 'Nope' not found"},
        // A precision that is no printf precision is refused, not handed to printf.
        {"@@Dur,Num%s@", "-5 Error in Col 1(@@Dur,Num%s@): Unknown format command in 'Dur,Num%s'"},
        {"@@Dur,Num8.2f%n@",
         "-5 Error in Col 1(@@Dur,Num8.2f%n@): Unknown format command in 'Dur,Num8.2f%n'"},
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(c.tpl, 0), c.expected) << c.tpl;
}

TEST_F(ReportTemplateTest, EmptyTextRecordSetNamesItself) {
    mgr.GetTextRecordSet().ClearAll();
    CTxt out;
    EXPECT_EQ(engine.ExpandTemplate("Total @Name", nullptr, 0, out, err), -3);
    EXPECT_STREQ(
        err,
        "Error in Field Name Col 7(Total @Name): Field 'Name' not found in Text Recordset - "
        "Custom Report Groups cannot access database fields (Records=0)");
}

}  // namespace
