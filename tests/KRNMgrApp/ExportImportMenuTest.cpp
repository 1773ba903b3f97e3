// File > Import and File > Export in the window: the dry run's report is shown before anything
// changes, the imported item appears in the tree, and the range shown is exported.

#include <QAction>

#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrExportImport : public KRNMgrTest {};

TEST_F(KRNMgrExportImport, ImportThenExportFromTheMenus) {
    ASSERT_EQ(Start({home.File("Sample.krn")}), 1);
    const std::string in = home.File("in.json");
    WriteFileText(in,
                  "[{\"user\": \"anna\", \"item\": \"Garden/Roses\", \"start\": "
                  "\"2008-03-03T07:00:00\", \"end\": \"2008-03-03T08:15:00\"}]");
    QAction* import = Frame().Action(ID_FILE_IMPORT);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text().toStdString(), "&Import...");
    QString shown;
    CExportImportChoices& choices = Frame().exportImportChoices;
    choices.chooseFormat = [](const QStringList& formats) {
        return static_cast<int>(formats.indexOf(QStringLiteral("JSON (KRNMgr export)")));
    };
    choices.choosePath = [&](bool save, bool, const QString&) {
        return QString::fromStdString(save ? home.File("out.json") : in);
    };
    choices.confirm = [&](const QString& report) {
        shown = report;
        EXPECT_EQ(Model().FindItemByPath(0, "Garden/"), nullptr);  // nothing changed yet
        return true;
    };
    import->trigger();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Would add 1 of 1 intervals (1:15:00), 2 new items")))
        << shown.toStdString();
    CTaskItem* roses = Item("Garden/Roses/");
    ASSERT_NE(roses, nullptr);
    EXPECT_EQ(roses->totalSeconds, 4500);  // today's range is shown

    choices.chooseFormat = [](const QStringList&) { return 1; };  // JSON
    Frame().Action(ID_FILE_EXPORT)->trigger();
    const std::string out = ReadFileText(home.File("out.json"));
    EXPECT_NE(out.find("\"user\": \"anna\", \"item\": \"Garden/Roses\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"seconds\": 4500"), std::string::npos) << out;
}

}  // namespace
