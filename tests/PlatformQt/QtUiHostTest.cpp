#include "Platform/Qt/QtUiHost.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

#include "Core/Runtime/Progress.h"
#include "Core/Text/Txt.h"
#include "Platform/Qt/QtProgressSink.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

// A worker's message box is shown by the GUI thread with the style's title, icon, buttons
// and default, and the worker gets the button the user pressed.
TEST(QtUiHost, MessageBoxFromWorkerRunsOnGuiThread) {
    CTempHome home;
    CQtUiHost host;
    host.Install();
    EXPECT_EQ(&GetUiHost(), &host);

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    bool onGui = false;
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
        onGui = QThread::currentThread() == qApp->thread();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        def = box->standardButton(box->defaultButton());
        box->button(QMessageBox::No)->click();
    });
    std::atomic<int> result{0};
    std::thread worker([&]() {
        result = GetUiHost().MessageBox("Save the changes?", "Tracker",
                                        MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    });
    bool done = ProcessEventsUntil([&]() { return result != 0; });
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(result, IDNO);
    EXPECT_TRUE(onGui);
    EXPECT_EQ(title, "Tracker");
    EXPECT_EQ(text, "Save the changes?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(def, QMessageBox::No);

    // Without a title the program's title is used; Escape on a lone OK gives IDOK.
    SetProgramTitle("Viewer Title");
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        icon = box->icon();
        box->reject();
    });
    EXPECT_EQ(GetUiHost().MessageBox("Gone", nullptr, MB_ICONERROR), IDOK);
    EXPECT_EQ(title, "Viewer Title");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtUiHost, PromptAcceptedAndCancelled) {
    CQtUiHost host;
    CTxt value("old");
    QString label;
    WhenModalShown<QInputDialog>([&](QInputDialog* dlg) {
        label = dlg->labelText();
        EXPECT_EQ(dlg->textValue(), "old");
        dlg->setTextValue("new value");
        dlg->accept();
    });
    EXPECT_EQ(host.Prompt("Title", "Name:", value), IDOK);
    EXPECT_STREQ(value, "new value");
    EXPECT_EQ(label, "Name:");

    WhenModalShown<QInputDialog>([&](QInputDialog* dlg) {
        dlg->setTextValue("ignored");
        dlg->reject();
    });
    EXPECT_EQ(host.Prompt("Title", "Name:", value), IDCANCEL);
    EXPECT_STREQ(value, "new value");
}

// Status texts and repaints from a worker reach their handlers on the GUI thread, in order.
TEST(QtUiHost, StatusAndInvalidateQueuedToGuiThread) {
    CQtUiHost host;
    std::vector<std::string> texts;
    int repaints = 0;
    bool allOnGui = true;
    host.SetStatusHandler([&](const std::string& s) {
        allOnGui = allOnGui && QThread::currentThread() == qApp->thread();
        texts.push_back(s);
    });
    host.SetInvalidateHandler([&]() { ++repaints; });
    std::thread worker([&]() {
        host.SetStatusText("one");
        host.Invalidate();
        host.SetStatusText("two");
    });
    worker.join();
    EXPECT_TRUE(texts.empty());  // queued, not run on the worker
    ProcessEventsUntil([&]() { return texts.size() == 2 && repaints == 1; });
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(allOnGui);
}

TEST(QtUiHost, WaitCursorNestsAndIgnoresExtraOff) {
    CQtUiHost host;
    host.SetWaitCursor(1);
    host.SetWaitCursor(1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.SetWaitCursor(0);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    host.SetWaitCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);  // someone else's cursor stays
    host.SetWaitCursor(0);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor();
}

// Progress reports show the percentage and the message part; closing removes the dialog.
TEST(QtProgressSink, ShowsProtocolTextsAndCloses) {
    CTempHome home;
    ResetProgressState();
    CQtProgressSink sink;
    sink.Install();
    std::thread worker([]() { ShowProgressStep("import", 1, 3); });
    worker.join();
    ASSERT_TRUE(ProcessEventsUntil([&]() { return sink.Dialog() != nullptr; }));
    EXPECT_EQ(sink.Dialog()->value(), 50);
    EXPECT_EQ(sink.Dialog()->labelText(), "2 of 3 - import");
    ShowProgressPct("almost", 87.6f);
    EXPECT_EQ(sink.Dialog()->value(), 88);
    EXPECT_EQ(sink.Dialog()->labelText(), "almost");
    EXPECT_EQ(ShowProgressPct("done", -1), PROGRESS_CLOSED);
    EXPECT_TRUE(ProcessEventsUntil([&]() { return sink.Dialog() == nullptr; }));
}
