/*
 * Checks that the Qt UI host and progress sink run worker requests on the GUI thread: message
 * boxes, status texts, repaints and progress reports. Prompts must become dialogs that store their
 * answers only when accepted. Each dialog test arms WhenModalShown before the blocking call, so a
 * GUI-loop timer finds the modal widget, checks it and closes it. A call made on the main thread
 * blocks inside the dialog's own loop, while a worker's call is served by ProcessEventsUntil.
 * Wait-cursor nesting is checked through Qt's global override cursor.
 */
#include "Platform/Qt/QtUiHost.h"

#include <QAbstractButton>
#include <QComboBox>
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
#include "Platform/Qt/QtPromptDialog.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

// A worker's message box is shown by the GUI thread with the style's title, icon, buttons
// and default, and the worker gets the button the user pressed.
TEST(QtUiHost, MessageBoxFromWorkerRunsOnGuiThread) {
    CTempHome home;
    CQtUiHost host;
    // Install makes GetUiHost return this host, and the worker reaches the host only through
    // GetUiHost.
    host.Install();
    EXPECT_EQ(&GetUiHost(), &host);

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    bool onGui = false;
    // This is armed before the worker starts because the box can appear as soon as the worker
    // calls. It reads the box while the box is open, then presses No, so the worker's call returns
    // IDNO.
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
        onGui = QThread::currentThread() == qApp->thread();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        def = box->standardButton(box->defaultButton());
        box->button(QMessageBox::No)->click();
    });
    // The worker writes result while the main thread polls it, and the loop waits for any non-zero
    // answer.
    std::atomic<int> result{0};
    std::thread worker([&]() {
        result = GetUiHost().MessageBox("Save the changes?", "Tracker",
                                        MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    });
    // The main thread must run the event loop here, because it alone shows the worker's box.
    // Joining first would block the only thread that can answer.
    bool done = ProcessEventsUntil([&]() { return result != 0; });
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(result, IDNO);
    EXPECT_TRUE(onGui);
    EXPECT_EQ(title, "Tracker");
    EXPECT_EQ(text, "Save the changes?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // MB_DEFBUTTON2 picks the second of Yes, No and Cancel, so No is the default.
    EXPECT_EQ(def, QMessageBox::No);

    // Without a title the program's title is used; Escape on a lone OK gives IDOK.
    SetProgramTitle("Viewer Title");
    WhenModalShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        icon = box->icon();
        // Rejecting a box whose only button is OK still makes the call return IDOK.
        box->reject();
    });
    // Called on the main thread, MessageBox blocks in the box's own event loop, where the armed
    // timer still fires.
    EXPECT_EQ(GetUiHost().MessageBox("Gone", nullptr, MB_ICONERROR), IDOK);
    EXPECT_EQ(title, "Viewer Title");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Prompt seeds the input dialog with value. Accepting writes the edited text back, while
// cancelling returns IDCANCEL and leaves value as it was.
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

// A prompt request becomes one dialog: each kind of field behaves as its kind says, the
// confirm button carries the request's text, and only an accepted dialog stores answers.
TEST(QtUiHost, PromptFieldsDialog) {
    CQtUiHost host;
    CPromptRequest req;
    req.title = "Report";
    req.confirmText = "&Run";
    // Each field gives a label, a width in characters, a kind, a start value and list choices. A
    // list with an empty value starts on its first choice.
    req.fields = {{"Name:", 10, PROMPT_EDIT, "old", {}},
                  {"Kind:", 0, PROMPT_LIST, "", {"Daily", "Weekly"}},
                  {"Code:", 0, PROMPT_UPPER, "", {}},
                  {"Days:", 0, PROMPT_NUMBER, "", {}},
                  {"Key:", 0, PROMPT_PASSWORD, "", {}}};
    bool checked = false;
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        const auto& f = dlg->Fields();
        ASSERT_EQ(f.size(), 5u);
        // Fields() holds one widget per field in request order: a combo box for the list and a
        // line edit for every other kind.
        auto edit = [&](size_t i) { return qobject_cast<QLineEdit*>(f[i]); };
        auto* list = qobject_cast<QComboBox*>(f[1]);
        ASSERT_TRUE(edit(0) && list && edit(2) && edit(3) && edit(4));
        EXPECT_EQ(dlg->windowTitle(), "Report");
        EXPECT_EQ(dlg->ConfirmButton()->text(), "&Run");
        EXPECT_EQ(edit(0)->text(), "old");
        EXPECT_EQ(list->currentText(), "Daily");
        EXPECT_EQ(edit(4)->echoMode(), QLineEdit::Password);
        edit(0)->setText("new");
        list->setCurrentIndex(1);
        // The upper-case field turns typed "abc" into the stored "ABC".
        edit(2)->insert("abc");
        edit(3)->insert("12x");  // refused whole: letters are not digits
        edit(3)->insert("12");
        edit(4)->insert("secret");
        checked = true;
        // Clicking the confirm button accepts the dialog, and acceptance is what stores the
        // answers.
        dlg->ConfirmButton()->click();
    });
    EXPECT_EQ(host.PromptFields(req), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(req.fields[0].value, "new");
    EXPECT_EQ(req.fields[1].value, "Weekly");
    EXPECT_EQ(req.fields[2].value, "ABC");
    EXPECT_EQ(req.fields[3].value, "12");
    EXPECT_EQ(req.fields[4].value, "secret");

    // A rejected dialog keeps the values from the earlier accepted one, so field 0 stays "new".
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        qobject_cast<QLineEdit*>(dlg->Fields()[0])->setText("changed");
        dlg->reject();
    });
    EXPECT_EQ(host.PromptFields(req), IDCANCEL);
    EXPECT_EQ(req.fields[0].value, "new");
}

// A field of 20 characters shows a date and time whole, from its first digit; a title wider
// than the fields widens the dialog.
TEST(QtUiHost, PromptFieldsFitTheirCharactersAndTheTitle) {
    CQtUiHost host;
    CPromptRequest req;
    // The title is much wider than two 20-character fields, so it must set the dialog's width.
    req.title = "Custom Range for the Totals of Every Item in the Window (Start and End)";
    req.fields = {{"Start Date:", 20, PROMPT_EDIT, "1/01/1900 00:00:00", {}},
                  {"End Date:", 20, PROMPT_EDIT, "12/31/2026 23:59:59", {}}};
    bool checked = false;
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        for (QWidget* w : dlg->Fields()) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            ASSERT_TRUE(edit);
            // The cursor is moved to the end without selecting. In a field too narrow for its
            // text, the text would scroll and the cursor would sit left of the text's full
            // advance.
            edit->end(false);
            // Scrolled, the end would sit left of where the whole text ends.
            const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_GE(cursor.center().x(), edit->fontMetrics().horizontalAdvance(edit->text()))
                << edit->text().toStdString();
            EXPECT_LE(cursor.right(), edit->width());
        }
        EXPECT_GT(dlg->width(), dlg->fontMetrics().horizontalAdvance(dlg->windowTitle()));
        checked = true;
        dlg->reject();
    });
    EXPECT_EQ(host.PromptFields(req), IDCANCEL);
    EXPECT_TRUE(checked);
}

// Status texts and repaints from a worker reach their handlers on the GUI thread, in order.
TEST(QtUiHost, StatusAndInvalidateQueuedToGuiThread) {
    CQtUiHost host;
    std::vector<std::string> texts;
    int repaints = 0;
    bool allOnGui = true;
    // Each call records whether it ran on the GUI thread, and one worker call is enough to clear
    // allOnGui.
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
    // Joining first is fine here because the worker's calls only queue events and return.
    worker.join();
    EXPECT_TRUE(texts.empty());  // queued, not run on the worker
    // The texts arriving as "one" then "two" shows that queued calls keep their order. The single
    // Invalidate between them gives exactly one repaint.
    ProcessEventsUntil([&]() { return texts.size() == 2 && repaints == 1; });
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(allOnGui);
}

// On and off nest like a counter: after two ons, one off keeps the cursor and the second removes
// it.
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
    // Once the count is zero, a further off must leave a cursor set by other code in place.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);  // someone else's cursor stays
    host.SetWaitCursor(0);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // This removes that cursor so later tests start with none.
    QGuiApplication::restoreOverrideCursor();
}

// Progress reports show the percentage and the message part; closing removes the dialog.
TEST(QtProgressSink, ShowsProtocolTextsAndCloses) {
    CTempHome home;
    // The progress state is reset so reports from earlier tests do not carry over into this sink.
    ResetProgressState();
    CQtProgressSink sink;
    sink.Install();
    // Step index 1 of 3 is sent from a worker. It shows as "2 of 3" at 50 percent once the GUI
    // loop creates the dialog.
    std::thread worker([]() { ShowProgressStep("import", 1, 3); });
    worker.join();
    ASSERT_TRUE(ProcessEventsUntil([&]() { return sink.Dialog() != nullptr; }));
    EXPECT_EQ(sink.Dialog()->value(), 50);
    EXPECT_EQ(sink.Dialog()->labelText(), "2 of 3 - import");
    // Called on the main thread, the update shows at once. 87.6 rounds to 88, and the message
    // replaces the label whole.
    ShowProgressPct("almost", 87.6f);
    EXPECT_EQ(sink.Dialog()->value(), 88);
    EXPECT_EQ(sink.Dialog()->labelText(), "almost");
    // A negative percentage closes the progress dialog, and the dialog is removed through the
    // event loop.
    EXPECT_EQ(ShowProgressPct("done", -1), PROGRESS_CLOSED);
    EXPECT_TRUE(ProcessEventsUntil([&]() { return sink.Dialog() == nullptr; }));
}
