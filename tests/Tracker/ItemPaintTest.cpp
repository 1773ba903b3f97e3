// Painting the item view into the recording context: display texts, boxes and their borders,
// category times, printer scaling and the messages drawn instead of the tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Core/Graph/HLXGraph.h"
#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/AppDir.h"
#include "Tracker/ItemLayout.h"
#include "Tracker/ItemPaint.h"
#include "tests/Tracker/TrackerFixture.h"
#include "tests/support/TrackerViewSupport.h"

namespace {

struct CDrawnText {
    int x, y;
    std::string text;
    CFontDesc font;
};

struct CDrawnBox {
    RECT rect;
    CPenDesc pen;
    bool round;
};

// What a recording shows: texts with the font they were drawn in, boxes with their pen.
struct CDrawing {
    std::vector<CDrawnText> texts;
    std::vector<CDrawnBox> boxes;
    std::vector<std::string> fills;

    explicit CDrawing(const std::vector<std::string>& calls) {
        CFontDesc font;
        CPenDesc pen;
        for (const std::string& call : calls) {
            const std::string name = call.substr(0, call.find(' '));
            const std::string args = call.substr(call.find(' ') + 1);
            if (name == "SelectFont") {
                char face[64] = "";
                std::sscanf(args.c_str(), "%63[^|]|%d|%d", face, &font.size, &font.weight);
                font.face = face;
            } else if (name == "SelectPen") {
                std::sscanf(args.c_str(), "%d|%d", &pen.style, &pen.width);
            } else if (name == "TextOut") {
                CDrawnText t{0, 0, args.substr(args.find('|') + 1), font};
                std::sscanf(args.c_str(), "%d,%d", &t.x, &t.y);
                texts.push_back(t);
            } else if (name == "RoundRect" || name == "Rectangle") {
                CDrawnBox b{{}, pen, name == "RoundRect"};
                std::sscanf(args.c_str(), "%d,%d,%d,%d", &b.rect.left, &b.rect.top, &b.rect.right,
                            &b.rect.bottom);
                boxes.push_back(b);
            } else if (name == "FillRect") {
                fills.push_back(args);
            }
        }
    }
    const CDrawnText* Text(const std::string& text) const {
        for (const CDrawnText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
};

class ItemPaint : public TrackerTest {
  protected:
    void SetUp() override {
        TrackerTest::SetUp();
        ResetAppDirCache();  // this test's settings file, also when the tests share a process
        CHLXGraph* graph = CHLXGraph::Instance();
        graph->InitIniKRN(0);
        graph->InitObjects(1);
        // Painting needs a view; the painter only asks whether there is one.
        model->view = &viewStandIn;
    }
    void TearDown() override { CHLXGraph::Release(1); }

    std::string Display(const CTaskItem* item) {
        CTxt text;
        GetDisplayText(item, text);
        return static_cast<const char*>(text);
    }
    // Paints on a fresh recording and returns what it drew.
    CDrawing Paint(const CDeviceCaps& caps = CRecordingDrawContext().GetDeviceCaps()) {
        CRecordingDrawContext dc(caps);
        result = PaintItemView(*model, dc, screen);
        return CDrawing(dc.calls);
    }
    // The box drawn for an item: the one whose centre lies in the item's layout box.
    static const CDrawnBox* BoxOf(const CDrawing& d, const CTaskItem* item, int ox = 0,
                                  int oy = 0) {
        const RECT& r = item->rect;
        for (const CDrawnBox& b : d.boxes) {
            const int cx = (b.rect.left + b.rect.right) / 2 - ox;
            const int cy = (b.rect.top + b.rect.bottom) / 2 - oy;
            if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom) return &b;
        }
        return nullptr;
    }
    std::vector<CTaskItem*> AllItems() {
        std::vector<CTaskItem*> items;
        for (int id = 1; id <= model->tree.GetNumNode(); ++id)
            if (CTaskItem* item = model->ItemOfNode(static_cast<unsigned long>(id)))
                items.push_back(item);
        return items;
    }

    CRecordingTrackerView viewStandIn;
    CItemViewScreen screen{96, 1600, 960};
    int result = -99;
};

TEST_F(ItemPaint, DisplayTexts) {
    CTaskItem* project = Item("Work/Project1/");
    struct Case {
        int total, current;
        unsigned flags;
        const char* marker;
        const char* expected;
    } cases[] = {
        {1815, 0, 0, nullptr, "Project1 [30:15]"},
        {0, 0, 0, nullptr, "Project1"},                  // nothing yet
        {86400, 0, 0, nullptr, "Project1"},              // a whole day shows no time
        {86400, 45, 0, nullptr, "Project1 [1.00Days]"},  // FormatDuration's form beyond a day
        {60, 8, ITEM_ACTIVE | ITEM_HOT, nullptr, "Project1 [1:08] >>"},  // even: right marker
        {60, 9, ITEM_ACTIVE | ITEM_HOT, nullptr, "<< Project1 [1:09]"},  // odd: left marker
        {0, 2, ITEM_ACTIVE, "[*]|(*)", "Project1 [2](*)"},
        {0, 3, ITEM_ACTIVE, "[*]|(*)", "[*]Project1 [3]"},
        {0, 3, ITEM_ON_ACTIVE_PATH, nullptr, "Project1 [3]"},  // ancestors carry no marker
    };
    for (const Case& c : cases) {
        project->totalSeconds = c.total;
        project->currentSeconds = c.current;
        project->flags = c.flags;
        model->activeMarker = c.marker ? c.marker : "<< | >>";
        EXPECT_EQ(Display(project), c.expected) << c.total << "+" << c.current;
    }

    // In hours: "h:mm" beyond a day too.
    model->totalsInHours = 1;
    project->flags = 0;
    project->totalSeconds = 127020;
    project->currentSeconds = 0;
    EXPECT_EQ(Display(project), "Project1 [35:17]");
    model->totalsInHours = 0;

    // The Stop task tells who logged in and how long ago.
    clock.Advance(3600);
    CTaskItem* stop = Item("STOP/");
    EXPECT_EQ(Display(stop), "STOP (Login: user1 1:00:00)");
    stop->totalSeconds = 125;
    EXPECT_EQ(Display(stop), "STOP (Login: user1 1:00:00) [2:05]");
}

// Every item's text is drawn centred in its box (the Stop task's half a line higher), with its
// category's colours; categories show their last start and end in the corners.
TEST_F(ItemPaint, TextsCentredInTheirBoxesWithCategoryTimes) {
    Item("Work/Project1/")->totalSeconds = 1815;
    Item("Work/")->totalSeconds = 1815;
    CTaskItem* work = Item("Work/");
    work->start.SetDT("3/3/2008 09:00:00");
    work->end.SetDT("3/3/2008 09:30:15");

    const CDrawing d = Paint();
    ASSERT_EQ(result, 0);
    for (const CTaskItem* item : AllItems()) {
        const std::string text = Display(item);
        const CDrawnText* t = d.Text(text);
        ASSERT_NE(t, nullptr) << text;
        // The recording's font: characters of size / 2 pixels, lines of size pixels.
        const int cx = static_cast<int>(text.size()) * (t->font.size / 2);
        const RECT& r = item->rect;
        EXPECT_EQ(t->x, r.left + (r.Width() - cx) / 2) << text;
        const int centred = r.top + (r.Height() - t->font.size) / 2;
        EXPECT_EQ(t->y, item->flags & ITEM_STOP ? centred - t->font.size / 2 : centred) << text;
        EXPECT_EQ(t->font.face, "Arial");
        EXPECT_EQ(t->font.size, 12);
    }
    EXPECT_NE(d.Text("Project1 [30:15]"), nullptr);

    // Time font Arial 12: one character (6) in, 6 down; the end one line plus 6 above the bottom.
    const CDrawnText* start = d.Text("3/3/2008 09:00:00");
    const CDrawnText* end = d.Text("3/3/2008 09:30:15");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->x, 6);
    EXPECT_EQ(start->y, work->rect.top + 6);
    EXPECT_EQ(end->x, 6);
    EXPECT_EQ(end->y, work->rect.bottom - (12 + 6));
    // Only set times are drawn: four categories, one pair of times.
    int times = 0;
    for (const CDrawnText& t : d.texts) times += t.text.find("/2008 ") != std::string::npos;
    EXPECT_EQ(times, 2);

    // Each band is filled in its category's colour across the whole width.
    ASSERT_EQ(d.fills.size(), 4u);
    EXPECT_EQ(d.fills[0], "0,0,800," + std::to_string(work->rect.bottom) + "|0|128,255,128");
}

// Borders: 2, 6 under the mouse, 8 on the active path in even seconds; the inverse colour;
// shrunk by half the pen; rounded corners of 1/80 of the screen, or square ones.
TEST_F(ItemPaint, BordersBlinkOnTheActivePath) {
    CTaskItem* work = Item("Work/");
    CTaskItem* email = Item("Work/Email/");
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    CTaskItem* clientA = Item("Consulting/ClientA/");
    model->Select(inbox, 1);  // active and, until the mouse moves on, hot
    struct Case {
        bool hoverElsewhere;
        int seconds;
        int inboxPen, emailPen, workPen, clientAPen;
    } cases[] = {
        {false, 0, 8, 8, 8, 2}, {false, 1, 6, 2, 2, 2}, {false, 2, 8, 8, 8, 2},
        {true, 2, 8, 8, 8, 6},  {true, 7, 2, 2, 2, 6},
    };
    for (const Case& c : cases) {
        if (c.hoverElsewhere) model->Select(clientA, 0);
        for (CTaskItem* p = inbox; p; p = p->parent) p->currentSeconds = c.seconds;
        const CDrawing d = Paint();
        const CDrawnBox* box = BoxOf(d, inbox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->pen.width, c.inboxPen) << c.seconds;
        EXPECT_EQ(BoxOf(d, email)->pen.width, c.emailPen) << c.seconds;
        EXPECT_EQ(BoxOf(d, work)->pen.width, c.workPen) << c.seconds;
        EXPECT_EQ(BoxOf(d, clientA)->pen.width, c.clientAPen) << c.seconds;
        EXPECT_EQ(BoxOf(d, Item("Work/Project1/"))->pen.width, 2);
        // Text in the Active font on the active path, Main elsewhere.
        for (const CTaskItem* item : {work, email, inbox, clientA}) {
            CTxt text;
            GetDisplayText(item, text);
            const CDrawnText* t = d.Text(static_cast<const char*>(text));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->font.weight, item == clientA ? 400 : 700);
        }
    }

    // Pen 2 at second 7 now that the mouse is elsewhere; screen 1600 x 960.
    CRecordingDrawContext dc;
    PaintItemView(*model, dc, screen);
    const RECT& r = inbox->rect;
    char rounded[96];
    std::snprintf(rounded, sizeof rounded, "RoundRect %d,%d,%d,%d|20|12", r.left + 1, r.top + 1,
                  r.right - 1, r.bottom - 1);
    char pen[64];
    std::snprintf(pen, sizeof pen, "SelectPen 0|2|%d,%d,%d", 255 - 128, 0, 255 - 128);
    bool found = false;
    for (size_t i = 1; i < dc.calls.size(); ++i)
        if (dc.calls[i] == rounded) found = dc.calls[i - 2] == pen;  // pen, brush, box
    EXPECT_TRUE(found) << rounded;

    model->flags &= ~TRK_ROUND_BOXES;
    const CDrawing square = Paint();
    EXPECT_FALSE(BoxOf(square, inbox)->round);
    EXPECT_EQ(BoxOf(square, inbox)->rect, (RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
}

// A printer page: the picture fills the printable area at its offset on the paper, and fonts,
// pens, the Stop strip and fixed distances grow by 600 / 96.
TEST_F(ItemPaint, PrinterPageIsScaledAndPlacedAtItsOffset) {
    CDeviceCaps caps;
    caps.dpiX = caps.dpiY = 600;
    caps.width = 6000;
    caps.height = 4500;
    caps.physicalWidth = 6600;
    caps.physicalHeight = 5100;
    caps.offsetX = 300;
    caps.offsetY = 250;
    caps.isPrinter = 1;
    CTaskItem* work = Item("Work/");
    work->start.SetDT("3/3/2008 09:00:00");

    const CDrawing d = Paint(caps);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(model->originX, 300);
    EXPECT_EQ(model->originY, 250);
    EXPECT_EQ(model->clientWidth, 6000);
    // Main font line step 9 on the screen: (2 x 9 + 12) x 6.25.
    EXPECT_EQ(Item("STOP/")->rect, (RECT{0, 4500 - 188, 6000, 4500}));
    const CDrawnText* start = d.Text("3/3/2008 09:00:00");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->font.size, 75);
    EXPECT_EQ(start->x, 300 + 37);                       // one character of 75 / 2
    EXPECT_EQ(start->y, 250 + work->rect.top + 38);      // 6 x 6.25
    EXPECT_EQ(BoxOf(d, work, 300, 250)->pen.width, 13);  // 2 x 6.25
    EXPECT_EQ(BoxOf(d, work, 300, 250)->rect.left, 300 + 6);
    EXPECT_EQ(d.fills[0].substr(0, d.fills[0].find('|')),
              "300,250,6300," + std::to_string(250 + work->rect.bottom));

    // Back on the screen the origin is the window's corner again.
    Paint();
    EXPECT_EQ(model->originX, 0);
    EXPECT_EQ(model->clientWidth, 800);
}

// Instead of the tree: nothing while it is being changed, a message without a view or
// without categories.
TEST_F(ItemPaint, MessagesInsteadOfTheTree) {
    model->flags |= TRK_UPDATING;
    CRecordingDrawContext dc;
    EXPECT_EQ(PaintItemView(*model, dc, screen), 1);
    EXPECT_TRUE(dc.calls.empty());
    model->flags &= ~TRK_UPDATING;

    const std::string path = home.File("tasks.krn");
    model->view = nullptr;
    CDrawing d = Paint();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].text, "Missing main window for '" + path + "'");
    EXPECT_EQ(d.texts[0].x, 10);
    EXPECT_EQ(d.texts[0].y, 10);
    EXPECT_TRUE(d.boxes.empty());

    model->view = &viewStandIn;
    model->Clear();
    d = Paint();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].text, "Missing Category definition in '" + path + "'");
}

}  // namespace
