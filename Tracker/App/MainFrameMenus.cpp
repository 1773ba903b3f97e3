// CMainFrame: the menus, their keys and the toolbar.

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include "Core/Text/Txt.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandIds.h"
#include "Tracker/TrackerModel.h"

namespace {

// A null string becomes an empty QString.
QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// The part of a menu text before its tab, without '&': the toolbar's tip.
QString PlainText(const QString& text) {
    // For example, "&Save\tCtrl+S" becomes "Save".
    return text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
}

}  // namespace

// Every command action keeps its id as data and a plain icon text for the toolbar, and runs
// OnCommand when triggered. m_actions maps each id to its action so Action can find it; a second
// AddCommand with the same id replaces the entry.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const char* text) {
    QAction* action = menu->addAction(Utf8(text));
    action->setData(id);
    action->setIconText(PlainText(action->text()));
    connect(action, &QAction::triggered, this, [this, id]() { OnCommand(id); });
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    // Unknown ids give null.
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // The text after the tab is only shown; the key itself is set by setShortcut.
    AddCommand(file, ID_FILE_NEW, "&New\tCtrl+N")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    AddCommand(file, ID_FILE_OPEN, "&Open...\tCtrl+O")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(file, ID_FILE_SAVE, "&Save\tCtrl+S")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(file, ID_FILE_SAVE_AS, "Save &As...");
    file->addSeparator();
    AddCommand(file, ID_PREFERENCES, "&Preferences\tCtrl+F")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    AddCommand(file, ID_VIEW_HISTORY, "View &History");
    AddCommand(file, ID_VIEW_DATABASE, "View &Database");
    AddCommand(file, ID_FILE_EXPORT, "&Export...");
    AddCommand(file, ID_FILE_IMPORT, "&Import...");
    // Ctrl+R runs the report, although the Edit menu shows it beside Rename.
    AddCommand(file, ID_SUMMARY_REPORT, "View Summary &Report\tCtrl+R")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    AddCommand(file, ID_TEST_DATA, "Create &Test Data");
    file->addSeparator();
    AddCommand(file, ID_FILE_PRINT, "&Print...\tCtrl+P")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(file, ID_FILE_PRINT_PREVIEW, "Print Pre&view");
    AddCommand(file, ID_FILE_PRINT_SETUP, "P&rint Setup...");
    file->addSeparator();
    // Recent entries are inserted before m_recentEnd, so they sit between the two separators above
    // Exit.
    m_recentMenu = file;
    m_recentEnd = file->addSeparator();
    AddCommand(file, ID_APP_EXIT, "E&xit");
    // Needs m_recentMenu and m_recentEnd set just above.
    RebuildRecentMenu();

    // "-" and "+" are shown but are no keys.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = AddCommand(edit, ID_EDIT_UNDO, "&Undo\tCtrl+Z");
    // Undo takes the platform's standard key, while Redo has a fixed one.
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = AddCommand(edit, ID_EDIT_REDO, "Re&do\tCtrl+Shift+Z");
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // The menu names the edit it takes back when this run knows it.
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo]() {
        // Asked each time the menu opens. "rename X" gives "&Undo rename X\tCtrl+Z", and an empty
        // text leaves "&Undo\tCtrl+Z".
        const std::string undoText = Model().editUndo.NextText(false);
        const std::string redoText = Model().editUndo.NextText(true);
        undo->setText(QStringLiteral("&Undo") +
                      (undoText.empty() ? QString() : " " + QString::fromStdString(undoText)) +
                      QStringLiteral("\tCtrl+Z"));
        redo->setText(QStringLiteral("Re&do") +
                      (redoText.empty() ? QString() : " " + QString::fromStdString(redoText)) +
                      QStringLiteral("\tCtrl+Shift+Z"));
    });
    edit->addSeparator();
    AddCommand(edit, ID_ITEM_RENAME, "&Rename\tCtrl+R");
    AddCommand(edit, ID_ITEM_INSERT_ABOVE, "Insert &Above\t-");
    AddCommand(edit, ID_ITEM_INSERT_BELOW, "Insert &Below\t+");
    AddCommand(edit, ID_ITEM_ADD_COLUMN, "Open new &column to the right");
    AddCommand(edit, ID_ITEM_DELETE, "&Delete\tDel")->setShortcut(QKeySequence(Qt::Key_Delete));
    edit->addSeparator();
    AddCommand(edit, ID_ITEM_COLOR, "Change &Color");
    AddCommand(edit, ID_ITEM_FONT, "Change &Font");
    AddCommand(edit, ID_ITEM_RATE, "Change &Rate");
    edit->addSeparator();
    // The move commands keep their texts without a mnemonic: keys make them reachable.
    AddCommand(edit, ID_MOVE_UP, "Move up")->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    AddCommand(edit, ID_MOVE_DOWN, "Move down")->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    AddCommand(edit, ID_MOVE_TOP, "Move to top")->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    AddCommand(edit, ID_MOVE_BOTTOM, "Move to bottom")
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_End));
    edit->addSeparator();
    AddCommand(edit, ID_QUICK_SWITCH, "&Quick Switch...\tCtrl+K")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolbar = AddCommand(m_viewMenu, ID_VIEW_TOOLBAR, "&Toolbar");
    QAction* statusbar = AddCommand(m_viewMenu, ID_VIEW_STATUS_BAR, "&Status Bar");
    // Both start checked, since the toolbar and the status bar start visible.
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    statusbar->setCheckable(true);
    statusbar->setChecked(true);
    AddCommand(m_viewMenu, ID_VIEW_CHARTS, "&Charts\tCtrl+G")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    AddCommand(m_viewMenu, ID_EDIT_HISTORY, "&Edit History\tCtrl+E")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_viewMenu->addSeparator();
    CTxt name;
    // One checkable action per range from 0 through RANGE_CUSTOM, with id ID_RANGE_FIRST + i.
    // OnCommand's default case sends these ids to OnItemCommand.
    for (int i = 0; i <= CTrackerModel::RANGE_CUSTOM; ++i) {
        CTrackerModel::GetRangeName(i, name);
        CTxt text;
        text.Format("Show Statistics for &%s", static_cast<const char*>(name));
        AddCommand(m_viewMenu, ID_RANGE_FIRST + i, text)->setCheckable(true);
    }
    // The checks are set only as the menu opens, not when the range changes.
    connect(m_viewMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRangeChecks);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, ID_APP_ABOUT, "&About KRNMgr...");
}

void CMainFrame::CreateToolBar() {
    QStyle* st = style();
    // The theme's icon is used when the theme has one, else the style's standard icon.
    auto icon = [st](const char* theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(theme), st->standardIcon(fallback));
    };
    // Rows with id 0 become separators; their theme and fallback are not used.
    const struct {
        int id;  // 0: a gap
        const char* theme;
        QStyle::StandardPixmap fallback;
    } buttons[] = {
        {ID_FILE_NEW, "document-new", QStyle::SP_FileIcon},
        {ID_FILE_OPEN, "document-open", QStyle::SP_DialogOpenButton},
        {ID_FILE_SAVE, "document-save", QStyle::SP_DialogSaveButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {ID_VIEW_HISTORY, "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
        {ID_SUMMARY_REPORT, "x-office-document", QStyle::SP_FileDialogContentsView},
        {ID_PREFERENCES, "preferences-system", QStyle::SP_FileDialogInfoView},
        {0, nullptr, QStyle::SP_CustomBase},
        {ID_FILE_PRINT, "document-print", QStyle::SP_DriveHDIcon},
        {0, nullptr, QStyle::SP_CustomBase},
        {ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxQuestion},
    };
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("StandardToolBar"));
    bar->setIconSize(QSize(16, 16));
    for (const auto& b : buttons) {
        if (!b.id) {
            bar->addSeparator();
            continue;
        }
        // The action must already exist, so the menus have to be built before the toolbar.
        QAction* action = Action(b.id);
        action->setIcon(icon(b.theme, b.fallback));
        bar->addAction(action);
    }
    QAction* toggle = Action(ID_VIEW_TOOLBAR);
    // The View check follows the bar's visibility, however the bar was shown or hidden.
    connect(bar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
    m_toolBar = bar;
}

void CMainFrame::RebuildRecentMenu() {
    // The previous entries are removed from the menu and deleted before the list is rebuilt.
    for (QAction* a : m_recentActions) {
        m_recentMenu->removeAction(a);
        delete a;
    }
    m_recentActions.clear();
    const auto& items = m_recent.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const QString path = QString::fromStdString(items[i]);
        // Entries are numbered from 1, so the first reads "&1 <path>", and each gets
        // ID_FILE_MRU_FIRST + i as data.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), m_recentMenu);
        action->setData(ID_FILE_MRU_FIRST + static_cast<int>(i));
        connect(action, &QAction::triggered, this, [this, path]() {
            if (!SaveModified()) return;
            // A file that no longer exists is dropped from the list, and the menu is rebuilt,
            // before the open is tried.
            if (!QFileInfo(path).isFile()) {
                m_recent.Remove(path.toStdString());
                RebuildRecentMenu();
            }
            OpenDocument(path);
        });
        // Inserting each entry before m_recentEnd keeps the list's order in the menu.
        m_recentMenu->insertAction(m_recentEnd, action);
        m_recentActions.push_back(action);
    }
}

void CMainFrame::UpdateRangeChecks() {
    for (int i = 0; i <= CTrackerModel::RANGE_CUSTOM; ++i)
        if (QAction* a = Action(ID_RANGE_FIRST + i)) a->setChecked(Model().IsCurrentRange(i) != 0);
}
