// The viewer's window driven as a user drives it: keys, dialogs, the scroll bar, the wheel
// and dropped files, on the offscreen platform.

#include "Viewer/App/MainFrame.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <memory>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Viewer/App/FindDlg.h"
#include "Viewer/App/GotoDlg.h"
#include "Viewer/App/PageView.h"
#include "Viewer/PageFile.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

const char kThreePages[] =
    "<FontDefault size=16 face=\"Arial\">\r\n"
    "Alpha one<br>\r\n"
    "Alpha two<br>\r\n"
    "@NEWPAGE@<br>\r\n"
    "Beta one<br>\r\n"
    "@NEWPAGE@<br>\r\n"
    "Gamma one<br>\r\n"
    "</font>\r\n";

// Pixels of one colour (the find marks: blue, the current hit's orange).
int Pixels(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color) ++n;
    return n;
}
int BluePixels(const QImage& image) {
    return Pixels(image, qRgb(0, 0, 255));
}
int OrangePixels(const QImage& image) {
    return Pixels(image, qRgb(255, 140, 0));
}

class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgramName("FolioViewer");
        SetProgramTitle("FolioViewer");
        file = home.File("report.fpg");
        WriteFileText(file, kThreePages);
        doc = std::make_unique<CPageFile>();
        doc->SetBeepHandler([this]() { ++beeps; });
        frame = std::make_unique<CMainFrame>(*doc, nullptr);
        frame->resize(900, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        Open(file, "Page 1 of 3");
    }

    void Open(const std::string& path, const QString& titleStart) {
        frame->OpenFile(QString::fromStdString(path));
        ASSERT_TRUE(WaitTitle(titleStart)) << frame->windowTitle().toStdString();
    }

    bool WaitTitle(const QString& start) {
        return QTest::qWaitFor([&]() { return frame->windowTitle().startsWith(start); }, 3000);
    }

    // A key pressed in the main window (made active again after a dialog took the focus).
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), static_cast<Qt::Key>(key), mods);
        QApplication::processEvents();
    }

    QString Title(int page, int count, const std::string& path) const {
        return QStringLiteral("Page %1 of %2 (%3) - FolioViewer")
            .arg(page)
            .arg(count)
            .arg(QString::fromStdString(path));
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : ui.boxes) texts.push_back(b.text);
        return texts;
    }

    CTempHome home;
    CScriptedUiHost ui;
    std::string file;
    int beeps = 0;
    std::unique_ptr<CPageFile> doc;
    std::unique_ptr<CMainFrame> frame;
};

// Ctrl+PgDown / Ctrl+PgUp page with wrap-around; PgDown / PgUp scroll by half an inch, past
// the top into the previous page's bottom with a beep; title, panes and thumb follow.
TEST_F(MainFrameTest, NavigateKeysMovePagesAndTextsFollow) {
    EXPECT_EQ(frame->windowTitle(), Title(1, 3, file));
    EXPECT_EQ(frame->PagePane()->text(), "Page 1");
    EXPECT_EQ(frame->MessagePane()->text(), QString::fromStdString("Portrait (" + file + ")"));

    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(frame->windowTitle(), Title(2, 3, file));
    EXPECT_EQ(frame->PagePane()->text(), "Page 2");
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(doc->GetCurrentPage(), 1);  // past the last page: the first
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(doc->GetCurrentPage(), 3);  // before the first: the last
    EXPECT_EQ(frame->windowTitle(), Title(3, 3, file));

    QScrollBar* bar = frame->View()->ScrollBar();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(doc->GetCurrentPage(), 3);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0.5);
    EXPECT_EQ(bar->value(), 13636);  // (2 * 11 + 0.5) / 33 of 20,000
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 10.5);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frame->PagePane()->text(), "Page 2");
    EXPECT_EQ(bar->value(), 13030);  // (11 + 10.5) / 33 of 20,000
}

// Ctrl+G offers the current page; "0" and letters are refused inside the dialog with
// "Invalid Page Number", a page beyond the last is named in an error box, a good one is shown.
TEST_F(MainFrameTest, GotoPageDialogRefusesAndGoes) {
    QString offered;
    bool stayedOpen = false;
    QString lettersKept = "?";
    WhenModalShown<CGotoDlg>([&](CGotoDlg* dlg) {
        offered = dlg->PageEdit()->text();
        dlg->PageEdit()->clear();
        QTest::keyClicks(dlg->PageEdit(), "0");
        dlg->accept();
        stayedOpen = dlg->isVisible();
        dlg->PageEdit()->clear();
        QTest::keyClicks(dlg->PageEdit(), "ab");
        lettersKept = dlg->PageEdit()->text();
        dlg->accept();
        dlg->PageEdit()->clear();
        QTest::keyClicks(dlg->PageEdit(), "3");
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(offered, "1");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(lettersKept, "");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid Page Number", "Invalid Page Number"}));
    EXPECT_EQ(ui.boxes[0].title, "FolioViewer");
    EXPECT_EQ(frame->windowTitle(), Title(3, 3, file));

    WhenModalShown<CGotoDlg>([&](CGotoDlg* dlg) {
        offered = dlg->PageEdit()->text();
        dlg->PageEdit()->setText("7");
        dlg->accept();
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(offered, "3");
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[2].text, "Invalid Page Number 7");
    EXPECT_EQ(ui.boxes[2].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(doc->GetCurrentPage(), 3);
}

// Ctrl+F opens Find with the last search text; Find Next finds the text on a later page,
// shows it with the current hit's mark and remembers the text; a second search says "again".
TEST_F(MainFrameTest, FindShowsAndHighlightsTheHit) {
    EXPECT_EQ(BluePixels(frame->View()->Canvas()->grab().toImage()), 0);
    Key(Qt::Key_F, Qt::ControlModifier);
    CFindDlg* dlg = frame->FindDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Find");
    EXPECT_EQ(dlg->Text(), "");
    EXPECT_FALSE(dlg->FindNextButton()->isEnabled());
    QTest::keyClick(dlg->TextEdit(), Qt::Key_Return);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Search Text missing!"});

    QTest::keyClicks(dlg->TextEdit(), "gamma");
    EXPECT_TRUE(dlg->FindNextButton()->isEnabled());
    EXPECT_TRUE(dlg->DownButton()->isChecked());
    dlg->FindNextButton()->click();
    EXPECT_EQ(frame->windowTitle(), Title(3, 3, file));
    EXPECT_GT(OrangePixels(frame->View()->Canvas()->grab().toImage()), 20);
    std::string stored;
    EXPECT_TRUE(IniFindValue("SYS", "LastFind", stored, nullptr));
    EXPECT_EQ(stored, "gamma");

    dlg->FindNextButton()->click();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Search Text missing!", "Cannot find 'gamma' again"}));
    EXPECT_EQ(doc->GetCurrentPage(), 3);

    // Matching case, "Gamma" exists and "GAMMA" does not.
    dlg->MatchCaseBox()->setChecked(true);
    dlg->SetText("GAMMA");
    dlg->FindNextButton()->click();
    EXPECT_EQ(ui.boxes.back().text, "Cannot find 'GAMMA' again");

    dlg->close();
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dlg->Text(), "GAMMA");  // the last search text is offered again
}

// After a cancelled search the dialog comes back with the focus in its text, so Enter
// searches (and does not close it); the hit's page is shown.
TEST_F(MainFrameTest, FindAfterCancelTakesEnterAsFindNext) {
    Key(Qt::Key_F, Qt::ControlModifier);
    CFindDlg* dlg = frame->FindDialog();
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->TextEdit(), "one");
    dlg->FindNextButton()->click();
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    auto* cancel = [&]() -> QPushButton* {
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "Cancel") return b;
        return nullptr;
    }();
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Space);  // pressed from the keyboard: focus stays on it
    EXPECT_FALSE(dlg->isVisible());

    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, dlg->TextEdit());
    QTest::keyClick(focus ? focus : dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
}

// The thumb spans all pages: its middle in a ten-page file is page 6 at the top. Bar clicks
// page and scroll; the wheel scrolls half an inch per step and adds up partial steps.
TEST_F(MainFrameTest, ScrollBarAndWheel) {
    std::string text;
    for (int p = 1; p <= 10; ++p) {
        if (p > 1) text += "@NEWPAGE@<br>\r\n";
        text += "Page text " + std::to_string(p) + "<br>\r\n";
    }
    std::string ten = home.File("ten.fpg");
    WriteFileText(ten, text);
    Open(ten, "Page 1 of 10");

    QScrollBar* bar = frame->View()->ScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(10000);
    bar->setSliderDown(false);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentPage(), 6);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0);
    EXPECT_TRUE(WaitTitle(Title(6, 10, ten)));
    EXPECT_EQ(bar->value(), 10000);

    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(doc->GetCurrentPage(), 7);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0.5);
    EXPECT_EQ(bar->value(), doc->GetScrollBarPos());

    QWidget* canvas = frame->View()->Canvas();
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &e);
    };
    wheel(-240);  // two steps towards the user
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 1.5);
    wheel(60);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 1.5);
    wheel(60);  // one whole step away from the user
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 1.0);
    EXPECT_EQ(bar->value(), doc->GetScrollBarPos());
}

// A dropped file is opened and goes to the top of the recent files.
TEST_F(MainFrameTest, DroppedFileOpensAndIsRecent) {
    std::string dropped = home.File("dropped.fpg");
    WriteFileText(dropped, "Dropped page<br>\r\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    EXPECT_TRUE(WaitTitle(Title(1, 1, dropped)));
    EXPECT_EQ(frame->RecentFiles().Items(), (std::vector<std::string>{dropped, file}));
    QList<QAction*> recent = frame->RecentMenu()->actions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->text(), QString::fromStdString("&1 " + dropped));
    recent[1]->trigger();
    EXPECT_TRUE(WaitTitle(Title(1, 3, file)));

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton,
                            Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(frame.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The dark pixels' bounding box on the canvas: where the page's text is drawn.
QRect TextBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60) box |= QRect(x, y, 1, 1);
    return box;
}

// Home and End go to the first and last page, the arrows scroll, Space and Shift+Space move
// by a window's height and on to the next or back to the previous page.
TEST_F(MainFrameTest, DocumentViewerKeys) {
    Key(Qt::Key_End);
    EXPECT_EQ(doc->GetCurrentPage(), 3);
    Key(Qt::Key_Home);
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    Key(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0.5);
    Key(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0);
    Key(Qt::Key_Right);  // the sheet fits the width: next page
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    Key(Qt::Key_Left);
    EXPECT_EQ(doc->GetCurrentPage(), 1);

    std::vector<double> offsets;
    for (int i = 0; i < 6 && doc->GetCurrentPage() == 1; ++i) {
        Key(Qt::Key_Space);
        offsets.push_back(doc->GetScrollOffset());
    }
    ASSERT_GE(offsets.size(), 2u);
    EXPECT_GT(offsets[0], 3.0);  // most of a window of about 6 inches
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0);
    Key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), offsets[offsets.size() - 2]);  // the page's end
    EXPECT_EQ(beeps, 0);

    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible());
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible());
}

// Ctrl++ / Ctrl+- / Ctrl+0 and Ctrl+wheel zoom, and the drawn text scales with them; a sheet
// wider than the window gets a horizontal scroll bar, which Right moves; fit width and fit page
// size the sheet to the window.
TEST_F(MainFrameTest, ZoomScalesTheTextAndAddsASideBar) {
    CPageView* view = frame->View();
    QRect at100 = TextBox(view->Canvas()->grab().toImage());
    ASSERT_FALSE(at100.isEmpty());
    EXPECT_FALSE(view->HorizontalBar()->isVisible());

    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.25);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);
    QRect at200 = TextBox(view->Canvas()->grab().toImage());
    EXPECT_NEAR(at200.width(), 2 * at100.width(), at100.width() / 8);
    EXPECT_NEAR(at200.height(), 2 * at100.height(), at100.height() / 4);
    EXPECT_NEAR(at200.left(), at100.left(), 2);  // both start at the sheet's left edge
    EXPECT_TRUE(view->HorizontalBar()->isVisible());
    Key(Qt::Key_Right);
    EXPECT_GT(view->HorizontalBar()->value(), 0);
    EXPECT_EQ(doc->GetCurrentPage(), 1);  // sideways, not to the next page
    QRect moved = TextBox(view->Canvas()->grab().toImage());
    EXPECT_EQ(moved.right(), at200.right() - view->HorizontalBar()->value());

    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    EXPECT_FALSE(view->HorizontalBar()->isVisible());
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Zoom(), 0.8);
    QWidget* canvas = view->Canvas();
    QWheelEvent wheel(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(doc->GetScrollOffset(), 0);  // zoomed, not scrolled

    view->SetFit(CPageView::Fit::Width);
    EXPECT_NEAR(view->Zoom() * 8.5 * canvas->logicalDpiX() + 2 * CPageView::SheetLeft(),
                canvas->width(), 2);
    view->SetFit(CPageView::Fit::Page);
    EXPECT_LE(view->Zoom() * 11 * canvas->logicalDpiY(), canvas->height() + 1);
}

// Dragging with the mouse selects the lines it passes (marked on the page), Ctrl+C puts
// them on the clipboard as drawn, Ctrl+A selects the page; at another zoom too.
TEST_F(MainFrameTest, SelectLinesAndCopyThem) {
    std::string two = home.File("two.fpg");
    WriteFileText(two,
                  "<FontDefault size=16 face=\"Arial\">\r\nAlpha one<br>\r\nAlpha two<br>\r\n"
                  "Name<!-- Position X=2.0  -->Value<br>\r\n@NEWPAGE@<br>\r\nNext<br>\r\n");
    Open(two, "Page 1 of 2");
    QWidget* canvas = frame->View()->Canvas();
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto drag = [&](int y1, int y2) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(120, y1));
        QMouseEvent move(QEvent::MouseMove, QPointF(130, y2), canvas->mapToGlobal(QPointF(130, y2)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(130, y2));
    };
    const int line = doc->GetPageRuns().at(1).y * canvas->logicalDpiY() + 0.5;  // "Alpha two"
    ASSERT_GT(line, 5);
    QImage before = canvas->grab().toImage();
    drag(line / 2, line + line / 2);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Alpha one\nAlpha two");
    EXPECT_GT(Pixels(before, qRgb(255, 255, 255)),
              Pixels(canvas->grab().toImage(), qRgb(255, 255, 255)));  // marked

    drag(line / 2, line / 2 + 1);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Alpha one");

    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    QStringList rows = clipboard->text().split('\n');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "Alpha one");
    // Text placed at 2 inches keeps its distance as blanks.
    EXPECT_TRUE(rows[2].contains(QRegularExpression("^Name {8,}Value$"))) << rows[2].toStdString();

    Key(Qt::Key_PageDown, Qt::ControlModifier);  // paging drops the selection
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    frame->View()->SetZoom(2.0);
    canvas->grab();
    drag(2 * line + line / 2, 2 * line + line / 2 + 1);
    clipboard->clear();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Alpha two");
}

// With View > Continuous the next page shows below the bottom of the current one.
TEST_F(MainFrameTest, ContinuousShowsTheNextPageBelow) {
    QWidget* canvas = frame->View()->Canvas();
    doc->SetScrollOffset(11 - canvas->height() / 2.0 / canvas->logicalDpiY());
    frame->View()->Refresh();
    auto lowerHalfText = [&]() {
        QImage image = canvas->grab().toImage();
        return TextBox(image.copy(0, image.height() / 2, image.width(), image.height() / 2));
    };
    EXPECT_TRUE(lowerHalfText().isEmpty());  // the desk below the sheet
    frame->ContinuousAction()->trigger();
    EXPECT_TRUE(doc->IsContinuous());
    EXPECT_FALSE(lowerHalfText().isEmpty());  // "Beta one" at the top of page 2
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    frame->ContinuousAction()->trigger();
    EXPECT_TRUE(lowerHalfText().isEmpty());
}

// A file changed on disk is shown again on the same page, also when it was replaced by
// renaming (as writers of page files do); a page count that shrank ends on the last page.
TEST_F(MainFrameTest, ChangedFileReloadsOnTheSamePage) {
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(doc->GetCurrentPage(), 2);
    WriteFileText(file, std::string(kThreePages) + "@NEWPAGE@<br>\r\nDelta one<br>\r\n");
    EXPECT_TRUE(WaitTitle(Title(2, 4, file))) << frame->windowTitle().toStdString();

    Key(Qt::Key_PageDown, Qt::ControlModifier);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(doc->GetCurrentPage(), 4);
    WriteFileText(file + ".new", "Only page<br>\r\n@NEWPAGE@<br>\r\nSecond<br>\r\n");
    ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
    EXPECT_TRUE(WaitTitle(Title(2, 2, file))) << frame->windowTitle().toStdString();

    WriteFileText(file, kThreePages);  // still followed after the rename
    EXPECT_TRUE(WaitTitle(Title(2, 3, file))) << frame->windowTitle().toStdString();
}

// The window carries the program's own icon, drawn when no icon theme has it.
TEST_F(MainFrameTest, WindowHasItsOwnIcon) {
    QImage icon = frame->windowIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(Pixels(icon, qRgb(0x1f, 0x3a, 0x70)), 50);  // the page's lines
}

// A file that cannot be read shows why on the page area and stays off the recent files.
TEST_F(MainFrameTest, UnreadableFileShowsItsError) {
    std::string missing = home.File("missing.fpg");
    frame->OpenFile(QString::fromStdString(missing));
    QTest::qWait(50);
    frame->View()->Canvas()->grab();
    EXPECT_EQ(doc->GetOpenError().GetData(),
              "Cannot open '" + missing + "' (No such file or directory)");
    EXPECT_EQ(frame->windowTitle(), QString::fromStdString(missing + " - FolioViewer"));
    EXPECT_EQ(frame->RecentFiles().Items(), std::vector<std::string>{file});
}

}  // namespace
