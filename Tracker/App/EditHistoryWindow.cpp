/*
 * Shows one day's intervals and gaps from the history file in a table and turns cell edits and
 * menu commands into planned interval edits. Refresh rereads the history each time, keeps the
 * computed rows in m_rows and fills the table with m_filling set, so the cellChanged signals it
 * causes are ignored. Each edit handler copies its row, builds a planner lambda and hands it to
 * Run, which rereads the history, gets a plan, confirms any trims with the user, applies and
 * journals it, then refreshes and calls onEdited. Undo and redo go through the model's edit
 * journal and refresh the same way.
 */
#include "Tracker/App/EditHistoryWindow.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/IntervalEdits.h"
#include "Tracker/TrackerModel.h"

namespace {

// Column indices of the table; COL_COUNT is the number of columns.
enum { COL_START, COL_END, COL_DURATION, COL_ITEM, COL_CHARGE, COL_COUNT };

QString Hms(const CHLXDateTime& t) {
    return QString::asprintf("%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
}

QString Duration(int seconds) {
    // Hours do not wrap at 24; e.g. 3725 seconds gives 1:02:05.
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* cell = new QTableWidgetItem(text);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only start and end cells of non-gap rows get the editable flag; every other cell is display
    // only.
    if (editable) f |= Qt::ItemIsEditable;
    cell->setFlags(f);
    return cell;
}

// The item tree as a picker: a leaf, or any item when the tracker allows parents.
class CItemPicker : public QDialog {
  public:
    // Nodes are read in id order and a node is expected to follow its parent: levels[] keeps the
    // latest node at each depth 0 to 2, and a node of level n hangs under levels[n-1], or at the
    // top when none was seen yet. Ids without an item and levels outside 0 to 2 are skipped.
    CItemPicker(CTrackerModel& model, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Choose Item"));
        auto* tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        QTreeWidgetItem* levels[3] = {};
        for (int id = 1; id <= model.tree.GetNumNode(); ++id) {
            CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id));
            if (!item || item->level < 0 || item->level > 2) continue;
            const QString name = QString::fromUtf8(static_cast<const char*>(item->name));
            QTreeWidgetItem* node = item->level == 0 || !levels[item->level - 1]
                                        ? new QTreeWidgetItem(tree, {name})
                                        : new QTreeWidgetItem(levels[item->level - 1], {name});
            // The item pointer rides in UserRole so Chosen can return it without a lookup.
            node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
            levels[item->level] = node;
        }
        tree->expandAll();
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // A double click accepts with the clicked node as the current one.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tree);
        layout->addWidget(buttons);
        m_tree = tree;
        resize(320, 420);
    }
    // Null when no node is current, which the caller treats as no choice.
    CTaskItem* Chosen() const {
        QTreeWidgetItem* node = m_tree->currentItem();
        return node ? static_cast<CTaskItem*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
    }

  private:
    QTreeWidget* m_tree;
};

}  // namespace

// Widgets and connections are all set up before the closing ShowDay, so its date change reaches
// Refresh and fills the table.
CEditHistoryWindow::CEditHistoryWindow(CTrackerModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("Edit History"));
    m_day = new QDateEdit(this);
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setMinimumWidth(130);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filter items"));
    m_filter->setClearButtonEnabled(true);
    auto* undo = new QPushButton(QStringLiteral("&Undo"), this);
    auto* redo = new QPushButton(QStringLiteral("&Redo"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Day:"), this));
    top->addWidget(m_day);
    top->addWidget(m_filter, 1);
    top->addWidget(undo);
    top->addWidget(redo);

    m_table = new QTableWidget(0, COL_COUNT, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                                        QStringLiteral("Duration"), QStringLiteral("Item"),
                                        QStringLiteral("Charge")});
    m_table->horizontalHeader()->setSectionResizeMode(COL_ITEM, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    resize(720, 480);

    // Every change of day or filter rereads the history file; no copy is cached between refreshes.
    connect(m_day, &QDateEdit::dateChanged, this, [this]() { Refresh(); });
    connect(m_filter, &QLineEdit::textChanged, this, [this]() { Refresh(); });
    connect(m_table, &QTableWidget::cellChanged, this, &CEditHistoryWindow::OnCellChanged);
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            &CEditHistoryWindow::OnCellDoubleClicked);
    connect(m_table, &QWidget::customContextMenuRequested, this,
            &CEditHistoryWindow::OnContextMenu);
    connect(undo, &QPushButton::clicked, this, [this]() { Undo(false); });
    connect(redo, &QPushButton::clicked, this, [this]() { Undo(true); });
    // Ctrl+Z undoes and Ctrl+Shift+Z redoes, like the buttons.
    new QShortcut(QKeySequence::Undo, this, [this]() { Undo(false); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, [this]() { Undo(true); });

    CHLXDateTime today;
    today.SetNow();
    ShowDay(today);
}

void CEditHistoryWindow::ShowDay(const CHLXDateTime& day) {
    const QDate date(day.GetYear(), day.Month, day.Day);
    // setDate emits dateChanged only when the date differs, so the same date needs an explicit
    // Refresh to reread the file.
    if (m_day->date() == date)
        Refresh();
    else
        m_day->setDate(date);  // refreshes
}

void CEditHistoryWindow::SetFilter(const QString& text) {
    m_filter->setText(text);
}

QString CEditHistoryWindow::Filter() const {
    return m_filter->text();
}

QDate CEditHistoryWindow::Day() const {
    return m_day->date();
}

void CEditHistoryWindow::Refresh() {
    CTxt path, user, error;
    m_model.GetHistoryPath(path);
    m_model.GetUserId(user);
    CHistoryText history;
    // On a read error only the status line changes; the table and m_rows keep their old contents.
    if (history.Read(path, error) < 0) {
        m_status->setText(QString::fromUtf8(static_cast<const char*>(error)));
        return;
    }
    const QDate d = m_day->date();
    CHLXDateTime day;
    // The shown QDate becomes a CHLXDateTime date at time 0 for the row query.
    day.SetDT(static_cast<unsigned>(CHLXDateTime::GetDateMDY(d.year(), d.month(), d.day())), 0u);
    m_rows = HistoryRowsOfDay(history, static_cast<const char*>(user), day,
                              m_filter->text().toStdString());
    // The setItem calls below emit cellChanged; m_filling makes OnCellChanged ignore them.
    m_filling = true;
    // The row count follows m_rows, shrinking or growing the table, and every cell is replaced
    // below.
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const CHistoryRow& row = m_rows[static_cast<size_t>(r)];
        m_table->setItem(r, COL_START, Cell(Hms(row.start), !row.gap));
        m_table->setItem(r, COL_END, Cell(Hms(row.end), !row.gap));
        m_table->setItem(r, COL_DURATION, Cell(Duration(row.seconds), false));
        QTableWidgetItem* item =
            Cell(row.gap ? QStringLiteral("(gap)") : QString::fromStdString(row.path), false);
        if (row.gap) item->setForeground(Qt::gray);
        m_table->setItem(r, COL_ITEM, item);
        m_table->setItem(
            r, COL_CHARGE,
            Cell(row.charge > 0 ? QString::asprintf("%.2f", row.charge) : QString(), false));
    }
    m_filling = false;
}

bool CEditHistoryWindow::TimeOfDay(const QString& text, CHLXDateTime& out) const {
    const QDate d = m_day->date();
    // The shown day is prefixed in yyyy-MM-dd form, so the user types only the time and
    // ParseEditTime gets a full date and time.
    const QString full = d.toString(QStringLiteral("yyyy-MM-dd ")) + text.trimmed();
    return ParseEditTime(full.toStdString(), out);
}

void CEditHistoryWindow::Run(
    const std::function<int(const CHistoryText&, CEditPlan&, CTxt&)>& planner) {
    CTxt path, error;
    m_model.GetHistoryPath(path);
    CHistoryText history;
    CEditPlan plan;
    // The history is read again so the plan is made on the file as it is now, not on the rows on
    // screen. A read or plan failure shows the error and refreshes, which restores a rejected
    // cell's old text.
    if (history.Read(path, error) < 0 || planner(history, plan, error) < 0) {
        m_status->setText(QString::fromUtf8(static_cast<const char*>(error)));
        Refresh();
        return;
    }
    if (!plan.trims.empty()) {
        // The question names the plan's change, then each trim it makes to other intervals; Cancel
        // refreshes and applies nothing.
        std::string text = "This " + plan.what + "\n";
        for (const std::string& t : plan.trims) text += "and " + t + "\n";
        if (GetUiHost().MessageBox(text.c_str(), "Edit History", MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK) {
            Refresh();
            return;
        }
    }
    // The history just read is handed along with the plan.
    const int rc = ApplyAndJournal(m_model, plan, error, &history);
    m_status->setText(rc < 0 ? QString::fromUtf8(static_cast<const char*>(error))
                             : QString::fromStdString(plan.what));
    Refresh();
    // onEdited follows every apply attempt, but not a read or plan failure or a cancelled
    // question.
    if (onEdited) onEdited();
}

void CEditHistoryWindow::Undo(bool redo) {
    std::string what;
    CTxt error;
    const int rc = UndoLatestEdit(m_model, redo, what, error);
    // Result 0 shows the undone edit's description, prefixed "redone: " for a redo; otherwise the
    // error.
    m_status->setText(rc == 0 ? QString::fromStdString((redo ? "redone: " : "") + what)
                              : QString::fromUtf8(static_cast<const char*>(error)));
    Refresh();
    if (rc == 0 && onEdited) onEdited();
}

void CEditHistoryWindow::OnCellChanged(int r, int column) {
    // Ignores changes made while Refresh fills the table and indices outside m_rows.
    if (m_filling || r < 0 || r >= static_cast<int>(m_rows.size())) return;
    // A copy, because Run's Refresh replaces m_rows while the planner still needs the row.
    const CHistoryRow row = m_rows[static_cast<size_t>(r)];
    if (row.gap || (column != COL_START && column != COL_END)) return;
    CHLXDateTime at;
    // A time that does not parse is reported and the refresh puts the cell's old text back.
    if (!TimeOfDay(m_table->item(r, column)->text(), at)) {
        m_status->setText(QStringLiteral("Write the time as HH:MM or HH:MM:SS"));
        Refresh();
        return;
    }
    CEditContext context;
    CTxt user;
    m_model.GetUserId(user);
    context.user = static_cast<const char*>(user);
    // The busy time is the active item's start when one is running, otherwise now.
    if (m_model.activeItem && m_model.activeItem->start.IsFilled())
        context.busy = m_model.activeItem->start;
    else
        context.busy.SetNow();
    Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
        // Only the edited column's time is passed; the other time and the item stay null.
        return PlanChange(h, row.id, column == COL_START ? &at : nullptr,
                          column == COL_END ? &at : nullptr, nullptr, context, plan, error);
    });
}

CTaskItem* CEditHistoryWindow::PickItem() {
    // A set chooseItem replaces the picker dialog entirely.
    if (chooseItem) return chooseItem();
    CItemPicker picker(m_model, this);
    return picker.exec() == QDialog::Accepted ? picker.Chosen() : nullptr;
}

void CEditHistoryWindow::OnCellDoubleClicked(int r, int column) {
    // Only the item column of a non-gap row opens the picker.
    if (column != COL_ITEM || r < 0 || r >= static_cast<int>(m_rows.size())) return;
    const CHistoryRow row = m_rows[static_cast<size_t>(r)];
    if (row.gap) return;
    CTaskItem* item = PickItem();
    if (!item) return;
    CTxt path;
    item->GetItemPath(path);
    // The chosen item goes to the plan as its path and effective rate.
    const CEditItem chosen{static_cast<const char*>(path), item->GetEffectiveRate()};
    CEditContext context;
    Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
        return PlanChange(h, row.id, nullptr, nullptr, &chosen, context, plan, error);
    });
}

void CEditHistoryWindow::OnContextMenu(const QPoint& at) {
    // A click below the last row gives -1 and no menu.
    const int r = m_table->rowAt(at.y());
    if (r < 0 || r >= static_cast<int>(m_rows.size())) return;
    const CHistoryRow row = m_rows[static_cast<size_t>(r)];
    QMenu menu(this);
    if (row.gap) {
        menu.addAction(QStringLiteral("Add interval here"), this, [this, row]() {
            CTaskItem* item = PickItem();
            if (!item) return;
            CTxt path, user;
            item->GetItemPath(path);
            m_model.GetUserId(user);
            const CEditItem chosen{static_cast<const char*>(path), item->GetEffectiveRate()};
            CEditContext context;
            context.user = static_cast<const char*>(user);
            Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
                // On a gap the new interval takes exactly the gap's start and end.
                return PlanAdd(h, chosen, row.start, row.end, context, plan, error);
            });
        });
    } else {
        menu.addAction(QStringLiteral("Split..."), this, [this, row]() {
            // The row's start is offered as the split time.
            const QString mid = Hms(row.start);
            const QString text =
                chooseTime ? chooseTime(QStringLiteral("Split at (HH:MM[:SS])"), mid)
                           : QInputDialog::getText(this, QStringLiteral("Split"),
                                                   QStringLiteral("Split at (HH:MM[:SS])"),
                                                   QLineEdit::Normal, mid);
            CHLXDateTime t;
            // Empty text, as from a cancelled dialog, does nothing.
            if (text.isEmpty()) return;
            if (!TimeOfDay(text, t)) {
                m_status->setText(QStringLiteral("Write the time as HH:MM or HH:MM:SS"));
                return;
            }
            Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
                return PlanSplit(h, row.id, t, plan, error);
            });
        });
        menu.addAction(QStringLiteral("Merge with next"), this, [this, row]() {
            Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
                return PlanMerge(h, row.id, plan, error);
            });
        });
        menu.addAction(QStringLiteral("Delete"), this, [this, row]() {
            Run([&](const CHistoryText& h, CEditPlan& plan, CTxt& error) {
                return PlanDelete(h, row.id, plan, error);
            });
        });
        menu.addAction(QStringLiteral("Change item..."), this,
                       [this, r]() { OnCellDoubleClicked(r, COL_ITEM); });
    }
    // exec blocks until the menu closes, and the chosen action runs inside it.
    menu.exec(m_table->viewport()->mapToGlobal(at));
}
