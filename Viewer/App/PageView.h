#pragma once
// CPageView: the page area of the viewer - one page per screen, drawn by the document on a
// sheet of the program printer's paper size, with the vertical scroll bar (0 .. 20,000) that
// spans all pages, a horizontal one while the sheet is wider than the window, the mouse wheel
// (Ctrl+wheel zooms) and the zoom (a factor, or fitted to the window's width or the whole page).

#include <QSizeF>
#include <QWidget>
#include <functional>

class CPageFile;
class QPainter;
class QScrollBar;

class CPageView : public QWidget {
    Q_OBJECT
  public:
    enum class Fit { None, Width, Page };

    // paper gives the sheet's size in inches (the program printer's paper).
    CPageView(CPageFile& doc, std::function<QSizeF()> paper, QWidget* parent = nullptr);

    QWidget* Canvas() const { return m_canvas; }
    QScrollBar* ScrollBar() const { return m_bar; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    // Repaints the page and puts the thumbs where the document is.
    void Refresh();
    // Where the sheet starts inside the canvas, in pixels from the left (at no side scroll).
    static int SheetLeft() { return 24; }

    // Zoom: 1 is the paper's size at the screen's resolution.
    double Zoom() const;
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void SetFit(Fit fit);
    Fit GetFit() const { return m_fit; }
    // Side scroll by a tenth of the window (dir -1 left, +1 right); false when the sheet fits.
    bool ScrollSideways(int dir);
    // Where a canvas point lies on the page, inches from the paper's top edge (last paint).
    double PageY(int canvasY) const;

  signals:
    // After every paint of the page.
    void painted();
    // After the scroll bar or the wheel moved the document, or the zoom changed.
    void moved();

  private:
    class CCanvas;
    friend class CCanvas;

    void PaintPage(QWidget& canvas);
    void PaintSelection(QPainter& painter);
    // Mouse selection of lines: press, drag, release.
    void Press(const QPoint& at);
    void Drag(const QPoint& at);
    void Wheel(int flags, int delta, int x, int y, bool zoom);
    void OnBarAction(int action);
    void SyncBar();
    // Sheet size in pixels at the current zoom.
    QSize SheetPixels() const;
    void SyncSideBar();

    CPageFile& m_doc;
    std::function<QSizeF()> m_paper;
    QWidget* m_canvas;
    QScrollBar* m_bar;
    QScrollBar* m_hbar;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
    int m_wheelRest = 0;  // wheel distance below one step, kept for the next event
    int m_zoomRest = 0;
    // The last paint's measures, to map the mouse and the selection.
    int m_dpiX = 96, m_dpiY = 96;
    int m_left = 0;
    double m_pressY = -1;  // page y where the left button went down; -1: none
};
