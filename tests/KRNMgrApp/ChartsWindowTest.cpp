// View > Charts (Ctrl+G): the window shows the range's figures, agreeing with the item totals,
// follows a range change, and tells the figures of the bar under the mouse.

#include <QAction>
#include <QImage>
#include <cstdlib>

#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

// Tests the Charts window with a week of history written as the document's CSV. The test chooses
// the previous and current week, opens the window from its menu action, and compares the chart
// data with the items' totals. It then reads the tooltip figures and the colour of the first bar,
// and checks that a later range change empties the window's data.
class KRNMgrCharts : public KRNMgrTest {};

// Four intervals a day from 25 February to 2 March 2008.
std::string History() {
    // This header row matches the history columns; the fixture has no such history of its own.
    std::string h =
        "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
        "ItemPath\r\n";
    const char* const kItems[][2] = {
        {"Work", "Project1"}, {"Admin", "Email"}, {"Work", "Project2"}, {"Admin", "Meetings"}};
    for (int day = 0; day < 7; ++day) {
        // Day index 0 to 4 maps to 25 to 29 February (2008 is a leap year), and 5 and 6 map to 1
        // and 2 March.
        const int month = day < 5 ? 2 : 3, d = day < 5 ? 25 + day : day - 4;
        for (int i = 0; i < 4; ++i) {
            // For example, day 0 and item 0 give 30 minutes from 09:00, and day 6 and item 3 give
            // 30 + 81 = 111 minutes from 15:00, ending at 16:51.
            const int minutes = 30 + (day * 7 + i * 13) % 90, hour = 9 + i * 2;
            char line[256];
            // Duration(Min) is written as 0 and Duration(Sec) carries minutes * 60.
            std::snprintf(
                line, sizeof line,
                "user1,%s,%s,%d/%d/2008 %02d:00:00,%d/%d/2008 %02d:%02d:00,0,%d,2,BRANCH,,"
                "%s/%s/\r\n",
                kItems[i][0], kItems[i][1], month, d, hour, month, d, hour + minutes / 60,
                minutes % 60, minutes * 60, kItems[i][0], kItems[i][1]);
            h += line;
        }
    }
    return h;
}

TEST_F(KRNMgrCharts, ShowsTheRangeAndTheFiguresUnderTheMouse) {
    WriteFileText(home.File("Sample.csv"), History());
    ASSERT_EQ(Start({home.File("Sample.krn")}), 1);
    QAction* charts = Frame().Action(ID_VIEW_CHARTS);
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->text().toStdString(), "&Charts\tCtrl+G");
    EXPECT_EQ(charts->shortcut().toString().toStdString(), "Ctrl+G");

    // Range commands are numbered from ID_RANGE_FIRST in the order of the model's range
    // enumeration.
    Frame().OnCommand(ID_RANGE_FIRST + static_cast<int>(CTrackerModel::RANGE_PREV_WEEK_THIS_WEEK));
    charts->trigger();
    CChartsWindow* window = Frame().Charts();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const CChartData& data = window->Data();
    EXPECT_EQ(data.days.front(), 20080225);
    EXPECT_EQ(data.days.back(), 20080302);
    ASSERT_EQ(data.categories.size(), 2u);
    // Each category's chart seconds must equal the total of the item with the same name.
    for (const CChartCategory& c : data.categories)
        EXPECT_EQ(c.seconds, Item((c.name + "/").c_str())->totalSeconds) << c.name;

    window->resize(900, 640);
    const QImage shot = window->grab().toImage();
    // The screenshot is saved only when the variable names a folder.
    if (const char* dir = std::getenv("CHRONOTALLY_SHOT_DIR"))
        shot.save(QString::fromUtf8(dir) + QStringLiteral("/charts.png"));
    ASSERT_FALSE(window->Layout().hits.empty());
    const CChartHit& first = window->Layout().hits.front();
    int day = -1;
    const std::string tip = ChartTipAt(
        data, window->Layout(),
        POINT{(first.rect.left + first.rect.right) / 2, (first.rect.top + first.rect.bottom) / 2},
        day);
    // The middle of the first hit area belongs to day 0, 25 February.
    EXPECT_EQ(day, 0);
    EXPECT_EQ(tip.rfind("2/25/2008 Work: ", 0), 0u) << tip;
    // The bar is drawn in the category's colour.
    const QColor colour = shot.pixelColor((first.rect.left + first.rect.right) / 2,
                                          (first.rect.top + first.rect.bottom) / 2);
    const COLORREF work = data.categories[0].colour;
    // A COLORREF keeps red in the low byte and green in the next byte.
    EXPECT_EQ(colour.red(), static_cast<int>(work & 0xFF));
    EXPECT_EQ(colour.green(), static_cast<int>((work >> 8) & 0xFF));

    // A range change reaches the open window.
    Frame().OnCommand(ID_RANGE_FIRST + static_cast<int>(CTrackerModel::RANGE_TODAY));
    // The fixed clock's today, 3 March, has no history, so the open window's days become empty.
    EXPECT_TRUE(window->Data().days.empty());
}

}  // namespace
