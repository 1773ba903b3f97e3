/*
 * CKRNMgrView shows the tracker model's picture and passes user input to the model. Each paint
 * draws the model into an off-screen image and copies it to the widget. Mouse, key and menu input
 * go to the model's DispatchCommand or to commandHandler. A 500 ms timer calls UpdateLive and
 * repaints. The model and view share lastPoint, hotItem, tipText and contextCommand. The tooltip
 * label is made lazily on the first paint or print by Attach, and ShowTip fixes the area it
 * answers in.
 */
#include "Tracker/App/ItemView.h"

#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "Core/Graph/HLXGraph.h"
#include "Platform/Qt/QtDrawContext.h"
#include "Tracker/CommandIds.h"
#include "Tracker/ItemLayout.h"
#include "Tracker/ItemPaint.h"
#include "Tracker/TrackerModel.h"

namespace {

// Uses the model's own font for the slot when set, else the graph's font object of that name;
// callers allow for a null result.
const CHLX_Font* ModelFont(const CTrackerModel& model, int slot, const char* name) {
    if (model.fonts[slot]) return model.fonts[slot];
    return CHLXGraph::Instance()->GetFontObject(name, 1);
}

// Falls back to light grey (192, 192, 192) when the graph has no "Background" colour object.
QColor Background() {
    if (const CHLX_Color* c = CHLXGraph::Instance()->GetColorObject("Background", 0))
        return QColor(GetRValue(c->color), GetGValue(c->color), GetBValue(c->color));
    return QColor(192, 192, 192);
}

}  // namespace

CKRNMgrView::CKRNMgrView(CTrackerModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("KRNMgrView"));
    // Every pixel comes from the buffer in paintEvent, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must reach mouseMoveEvent so the model can track the hot
    // item.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Right buttons come as presses and releases; the menu opens on the release.
    setContextMenuPolicy(Qt::PreventContextMenu);

    m_menu = new QMenu(this);
    m_addMenu = new QMenu(QStringLiteral("ADD NEW ITEM"), this);
    m_moveMenu = new QMenu(QStringLiteral("MOVE ITEM"), this);
    m_lookbackMenu = new QMenu(QStringLiteral("Lookback"), this);
    // The destructor clears this link only while it still points at this view.
    if (m_model) m_model->view = this;

    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    // Each tick lets the model advance the running interval and repaints, so the time counts up
    // with no input.
    connect(m_timer, &QTimer::timeout, this, [this]() {
        if (m_model) m_model->UpdateLive();
        update();
    });
    m_timer->start();
}

CKRNMgrView::~CKRNMgrView() {
    if (!m_model) return;
    if (m_model->view == this) m_model->view = nullptr;
}

void CKRNMgrView::Attach() {
    // Runs once; ShowsTips reports false until the first paint or print has made the label.
    if (m_attached || !m_model) return;
    m_attached = true;
    // A top-level tooltip-style window, parented to the view so it goes with it.
    m_tip = new QLabel(this, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
    m_tip->setObjectName(QStringLiteral("KRNMgrViewTip"));
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setMaximumWidth(kTipMaxWidth);
    m_tip->setMargin(2);
    m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_tip->setPalette(QToolTip::palette());
    m_tip->setAutoFillBackground(true);
    m_tip->installEventFilter(this);
}

bool CKRNMgrView::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on the tip is consumed and reports the level and path stored when the tip was
    // last placed.
    if (watched == m_tip && event->type() == QEvent::MouseButtonDblClick) {
        m_tip->hide();
        if (tipDoubleClicked && !m_tipPath.empty()) tipDoubleClicked(m_tipLevel, m_tipPath);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CKRNMgrView::ShowTip() {
    if (!m_tip) return;
    // The tip answers only inside a square from the last mouse point. For example, a point of (40,
    // 60) gives the rectangle 40..1039 by 60..1059.
    m_tipArea = QRect(QPoint(m_model->lastPoint.x, m_model->lastPoint.y),
                      QSize(kTipMaxWidth, kTipMaxWidth));
    // Refreshes the text; the label is only placed again if it is already visible.
    UpdateTip(false);
}

// ---- Painting ----

void CKRNMgrView::paintEvent(QPaintEvent*) {
    if (!m_model) return;
    Attach();
    CItemViewScreen screenInfo;
    screenInfo.dpiY = logicalDpiY();
    if (QScreen* s = screen()) {
        screenInfo.width = s->size().width();
        screenInfo.height = s->size().height();
    }
    // The picture is made in memory and copied in one go, so nothing flickers while it grows.
    const qreal ratio = devicePixelRatioF();
    // The image is in device pixels: an 800x600 widget at ratio 2 gives a 1600x1200 image, drawn
    // in logical coordinates.
    QImage buffer(size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Background());
    {
        // The painter on the buffer must end (the block closes it) before the image is copied to
        // the widget.
        QPainter painter(&buffer);
        CQtDrawContext dc(painter, CQtDrawContext::WidgetCaps(*this));
        PaintItemView(*m_model, dc, screenInfo);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), buffer);
}

int CKRNMgrView::PrintTo(QPainter& painter, QPrinter& printer) {
    // Without a model nothing is printed and 1 is returned.
    if (!m_model) return 1;
    Attach();
    CItemViewScreen screenInfo;
    screenInfo.dpiY = logicalDpiY();
    if (QScreen* s = screen()) {
        screenInfo.width = s->size().width();
        screenInfo.height = s->size().height();
    }
    const CDeviceCaps caps = CQtDrawContext::PrinterCaps(printer);
    int rc;
    painter.save();
    // The painter starts at the printable area; the model places the picture by the area's
    // offset on the paper.
    painter.translate(-caps.offsetX, -caps.offsetY);
    {
        CQtDrawContext dc(painter, caps);
        rc = PaintItemView(*m_model, dc, screenInfo);
    }
    // Painting on the printer laid the model out for the page, so the screen layout is made again
    // and repainted.
    painter.restore();
    LayoutForScreen();
    update();
    return rc;
}

void CKRNMgrView::LayoutForScreen() {
    m_model->originX = 0;
    m_model->originY = 0;
    // No layout while the model is updating or has no category section; only the origin is reset.
    if ((m_model->flags & TRK_UPDATING) || !m_model->categorySection) return;
    const CHLX_Font* main = ModelFont(*m_model, FONT_MAIN, "Main");
    LayoutItems(*m_model, width(), height(),
                StopStripHeight(main ? main->lineStep : CHLX_Font().lineStep, 1.0));
}

// ---- Mouse, keys, tooltip ----

void CKRNMgrView::Dispatch(int code, const QPoint& at) {
    if (!m_model) return;
    const POINT point{at.x(), at.y()};
    m_model->DispatchCommand(code, &point);
    update();
}

void CKRNMgrView::mouseMoveEvent(QMouseEvent* event) {
    // Kept to tell afterwards whether the dispatch moved the hot item to another item.
    const CTaskItem* before = m_model ? m_model->hotItem : nullptr;
    Dispatch(CTrackerModel::CMD_MOUSE_MOVE, event->position().toPoint());
    // Another item: its list shows after the next pause of the mouse.
    if (m_tip && m_model && m_model->hotItem != before) m_tip->hide();
}

void CKRNMgrView::mousePressEvent(QMouseEvent* event) {
    // A press only hides the tip; the actions come with the release.
    if (m_tip) m_tip->hide();
    event->accept();
}

void CKRNMgrView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Dispatch(CTrackerModel::CMD_LBUTTON_UP, event->position().toPoint());
    } else if (event->button() == Qt::RightButton) {
        // The model may answer through WindowCommand with CMD_RBUTTON_UP, which opens the context
        // menu.
        Dispatch(CTrackerModel::CMD_RBUTTON_UP, event->position().toPoint());
    }
}

void CKRNMgrView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Dispatch(CTrackerModel::CMD_LBUTTON_DBLCLK, event->position().toPoint());
}

void CKRNMgrView::keyPressEvent(QKeyEvent* event) {
    // Only a bare Delete deletes; with modifiers the key goes to QWidget.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        OnCommand(ID_ITEM_DELETE);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CKRNMgrView::leaveEvent(QEvent* event) {
    if (m_tip) m_tip->hide();
    QWidget::leaveEvent(event);
}

bool CKRNMgrView::event(QEvent* event) {
    // Tooltip events are always consumed, so Qt's own tooltip never appears. The label shows only
    // with a model, tips not disabled and the point inside m_tipArea.
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        if (m_tip && m_model && !(m_model->flags & TRK_NO_TOOLTIP) && m_tipArea.contains(at))
            UpdateTip(true);
        return true;
    }
    return QWidget::event(event);
}

QPoint CKRNMgrView::TipPlace(QPoint mouse, QSize size) const {
    // Below the mouse, kept on its screen: moved left at the right edge, above the mouse at
    // the bottom, and never past the top or left edge.
    QPoint at = mouse + QPoint(0, 20);
    const QScreen* screen = QGuiApplication::screenAt(mouse);
    // screenAt gives null when the point is on no screen. The widget's screen is used then, and
    // with neither the place stays unadjusted.
    if (!screen) screen = this->screen();
    if (!screen) return at;
    const QRect area = screen->availableGeometry();
    // With a screen 0..1919 wide, mouse x 1800 and a tip 300 wide, x becomes 1920 - 300 = 1620.
    if (at.x() + size.width() > area.right() + 1) at.setX(area.right() + 1 - size.width());
    // With area bottom 1079, mouse y 1000 and a tip 200 high, the tip goes above the mouse: 1000 -
    // 4 - 200 = 796.
    if (at.y() + size.height() > area.bottom() + 1) at.setY(mouse.y() - 4 - size.height());
    if (at.y() + size.height() > area.bottom() + 1) at.setY(area.bottom() + 1 - size.height());
    // The left and top clamps come last, so a tip larger than the screen starts at its top-left
    // corner.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    return at;
}

void CKRNMgrView::UpdateTip(bool show) {
    if (!m_tip || !m_model) return;
    QString text = QString::fromUtf8(static_cast<const char*>(m_model->tipText));
    // CRLF line ends become LF so the label shows no extra line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty()) {
        m_tip->hide();
        return;
    }
    const CHLX_Font* font = ModelFont(*m_model, FONT_TOOLTIP, "ToolTip");
    m_tip->setFont(CQtDrawContext::MakeFont(font ? font->font : CFontDesc()));
    m_tip->setWordWrap(false);
    m_tip->setText(text);
    // Measured unwrapped first; a hint 1400 wide becomes 1000 wide, and the label wraps to the
    // height needed at that width.
    QSize size = m_tip->sizeHint();
    if (size.width() > kTipMaxWidth) {
        m_tip->setWordWrap(true);
        size = QSize(kTipMaxWidth, m_tip->heightForWidth(kTipMaxWidth));
    }
    m_tip->resize(size);
    // When not asked to show and hidden, only the text and size change.
    if (!show && !m_tip->isVisible()) return;
    // Kept as a path: the item may be gone by the time the list is double-clicked.
    if (const CTaskItem* item = m_model->hotItem) {
        CTxt path;
        item->GetItemPath(path);
        m_tipLevel = item->level;
        m_tipPath = static_cast<const char*>(path);
    }
    // The tip area's top-left is the last mouse point in widget coordinates.
    const QPoint mouse = mapToGlobal(m_tipArea.topLeft());
    m_tip->move(TipPlace(mouse, size));
    m_tip->show();
    // The window's border is known once it is shown: the whole of it goes on the screen.
    if (m_tip->frameGeometry().size() != size)
        m_tip->move(TipPlace(mouse, m_tip->frameGeometry().size()));
}

// ---- Commands and the context menu ----

void CKRNMgrView::OnCommand(int id) {
    // A set commandHandler takes the command instead of the model.
    if (commandHandler) {
        commandHandler(id);
    } else if (m_model) {
        m_model->DispatchCommand(id, nullptr);
    }
    update();
}

void CKRNMgrView::WindowCommand(int code, CTaskItem* item) {
    // Other codes are dropped when no commandHandler is set.
    if (code == CTrackerModel::CMD_RBUTTON_UP) {
        ShowContextMenu(item);
    } else if (commandHandler) {
        commandHandler(code);
    }
}

void CKRNMgrView::FillContextMenu(CTaskItem* item) {
    // The menus are emptied and refilled on every right click, so no entries pile up.
    m_menu->clear();
    m_addMenu->clear();
    m_moveMenu->clear();
    m_lookbackMenu->clear();
    // Each entry carries its id as data and runs it through OnContextCommand.
    auto add = [this](QMenu* menu, const char* text, int id) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id]() { OnContextCommand(id); });
        return action;
    };

    add(m_addMenu, "Insert &Above", ID_ITEM_INSERT_ABOVE);
    add(m_addMenu, "Insert &Below", ID_ITEM_INSERT_BELOW);
    if (CTrackerModel::CanAddColumn(item))
        add(m_addMenu, "Open &new column to the right", ID_ITEM_ADD_COLUMN);
    m_menu->addMenu(m_addMenu);
    m_menu->addSeparator();

    add(m_moveMenu, "Move Up", ID_MOVE_UP);
    add(m_moveMenu, "Move down", ID_MOVE_DOWN);
    add(m_moveMenu, "Move to top", ID_MOVE_TOP);
    add(m_moveMenu, "Move to bottom", ID_MOVE_BOTTOM);
    m_menu->addMenu(m_moveMenu);
    m_menu->addSeparator();

    add(m_menu, "&Rename", ID_ITEM_RENAME);
    add(m_menu, "&Delete Item", ID_ITEM_DELETE);
    m_menu->addSeparator();

    add(m_menu, "Change &Color", ID_ITEM_COLOR);
    add(m_menu, "Change &Font", ID_ITEM_FONT);
    add(m_menu, "Change &Rate", ID_ITEM_RATE);
    m_menu->addSeparator();

    // The bound is inclusive: LAST - FIRST + 1 range entries, each checked when it is the model's
    // current range.
    for (int i = 0; i <= ID_RANGE_LAST - ID_RANGE_FIRST; ++i) {
        CTxt name;
        CTrackerModel::GetRangeName(i, name);
        QAction* action = add(m_lookbackMenu, name, ID_RANGE_FIRST + i);
        action->setCheckable(true);
        action->setChecked(m_model->IsCurrentRange(i) != 0);
    }
    m_menu->addMenu(m_lookbackMenu);
    m_menu->addSeparator();

    add(m_menu, "Show Events in current Range", ID_SHOW_EVENTS);
    add(m_menu, "View Summary &Report", ID_SUMMARY_REPORT);
}

void CKRNMgrView::ShowContextMenu(CTaskItem* item) {
    FillContextMenu(item);
    // lastPoint keeps moving with the mouse while the menu is open, so the opening point is kept
    // here.
    m_menuPoint = m_model->lastPoint;
    m_menu->popup(mapToGlobal(QPoint(m_menuPoint.x, m_menuPoint.y)));
}

void CKRNMgrView::OnContextCommand(int id) {
    if (!m_model) return;
    // The entry is for the item the menu was opened on, not the selected one.
    m_model->lastPoint = m_menuPoint;
    // The flag is raised only for this command; m_model is checked again before clearing it.
    m_model->contextCommand = true;
    OnCommand(id);
    if (m_model) m_model->contextCommand = false;
}
