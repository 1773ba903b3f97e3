// The program's own UI host: prompts from field descriptions (the custom date range's two
// fields, a drop-down list, hidden and case-forcing fields, the confirm button and Cancel),
// and the colour chooser with the categories' colours as custom colours.

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Platform/Qt/QtPromptDialog.h"
#include "Tracker/App/KRNMgrUiHost.h"
#include "Tracker/Prompt.h"
#include "Tracker/TrackerModel.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

class KRNMgrUiHost : public HomeTest {
  protected:
    KRNMgrUiHost() { host.Install(); }
    CKRNMgrUiHost host;
};

QLineEdit* Edit(CQtPromptDialog* dlg, size_t i) {
    return qobject_cast<QLineEdit*>(dlg->Fields().at(i));
}

}  // namespace

// "Start Date:|20\tEnd Date:|20": two edits filled with the two dates; confirming gives the
// edited dates joined by a tab.
TEST_F(KRNMgrUiHost, CustomRangeFieldsRoundTrip) {
    CTxt values("03/01/2008 00:00:00\t03/31/2008 23:59:59");
    QString confirm, cancel;
    int minWidth = 0, charWidth = 0;
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        ASSERT_EQ(dlg->Fields().size(), 2u);
        EXPECT_EQ(dlg->windowTitle(), "Enter Custom Date Range");
        EXPECT_EQ(Edit(dlg, 0)->text(), "03/01/2008 00:00:00");
        EXPECT_EQ(Edit(dlg, 1)->text(), "03/31/2008 23:59:59");
        minWidth = Edit(dlg, 0)->minimumWidth();
        charWidth = (QFontMetrics(dlg->font())
                         .horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) +
                     25) /
                    26;
        confirm = dlg->ConfirmButton()->text();
        if (auto* box = dlg->findChild<QDialogButtonBox*>())
            cancel = box->button(QDialogButtonBox::Cancel)->text();
        Edit(dlg, 1)->setText("03/15/2008 12:00:00");
        dlg->ConfirmButton()->click();
    });
    EXPECT_EQ(DoPrompt("Enter Custom Date Range", "Start Date:|20\tEnd Date:|20", values), 0);
    EXPECT_EQ(std::string(values), "03/01/2008 00:00:00\t03/15/2008 12:00:00");
    EXPECT_EQ(confirm, "&SAVE");
    EXPECT_GT(minWidth, 20 * charWidth);  // the characters, and the field's frame
    EXPECT_EQ(cancel.remove(QLatin1Char('&')), "Cancel");
}

// A "CB" field lists its value's items with the first chosen; "pwd" hides, "Lower" turns to
// small letters; Cancel gives -1 and leaves the values as they were.
TEST_F(KRNMgrUiHost, ListHiddenLowerAndCancel) {
    CTxt values("a|b|c\tsecret\tMiXed");
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        auto* list = qobject_cast<QComboBox*>(dlg->Fields().at(0));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(2), "c");
        EXPECT_EQ(list->currentText(), "a");
        EXPECT_EQ(Edit(dlg, 1)->echoMode(), QLineEdit::Password);
        list->setCurrentIndex(1);
        dlg->ConfirmButton()->click();
    });
    EXPECT_EQ(DoPrompt("Kinds", "Kind:|10|CB\tKey:|8|pwd\tName:|8|Lower", values), 0);
    EXPECT_EQ(std::string(values), "b\tsecret\tMiXed");

    const std::string before = std::string(values);
    WhenModalShown<CQtPromptDialog>([&](CQtPromptDialog* dlg) {
        QTest::keyClicks(Edit(dlg, 2), "ABC");
        EXPECT_EQ(Edit(dlg, 2)->text(), "mixedabc");
        dlg->reject();
    });
    EXPECT_EQ(DoPrompt("Kinds", "Kind:|10|CB\tKey:|8|pwd\tName:|8|Lower", values), -1);
    EXPECT_EQ(std::string(values), before);
}

// The colour chooser offers the colours of the document's categories as its custom colours
// (white after the last one).
TEST_F(KRNMgrUiHost, ColourChooserOffersTheCategoryColours) {
    CTrackerModel model;
    CTxt error("RAM");
    ASSERT_GE(model.Load("<ROOT><SystemSection/><CategorySection>"
                         "<Category Name=\"A\" Color=\"10,20,30\"/>"
                         "<Category Name=\"B\" Color=\"200,100,50\"/>"
                         "<Category Name=\"Stop\" Color=\"Grey\"/>"
                         "</CategorySection></ROOT>",
                         error),
              0)
        << error;
    host.SetModel(&model);
    std::vector<QColor> custom;
    WhenModalShown<QColorDialog>([&](QColorDialog* dlg) {
        for (int i = 0; i < 4; ++i) custom.push_back(QColorDialog::customColor(i));
        dlg->setCurrentColor(QColor(1, 2, 3));
        dlg->accept();
    });
    COLORREF rgb = RGB(10, 20, 30);
    EXPECT_EQ(host.ChooseColor(rgb), 1);
    EXPECT_EQ(rgb, RGB(1, 2, 3));
    ASSERT_EQ(custom.size(), 4u);
    EXPECT_EQ(custom[0], QColor(10, 20, 30));
    EXPECT_EQ(custom[1], QColor(200, 100, 50));
    EXPECT_EQ(custom[2], QColor(192, 192, 192));  // "Grey"
    EXPECT_EQ(custom[3], QColor(255, 255, 255));
    host.SetModel(nullptr);
}
