#pragma once
// CPageView: the page area of the viewer - one page per screen, drawn by the document on a
// sheet of the program printer's paper size, with the vertical scroll bar (0 .. 20,000) that
// spans all pages, and the mouse wheel.

#include <QSizeF>
#include <QWidget>
#include <functional>

class CPageFile;
class QScrollBar;

class CPageView : public QWidget {
    Q_OBJECT
  public:
    // paper gives the sheet's size in inches (the program printer's paper).
    CPageView(CPageFile& doc, std::function<QSizeF()> paper, QWidget* parent = nullptr);

    QWidget* Canvas() const { return m_canvas; }
    QScrollBar* ScrollBar() const { return m_bar; }
    // Repaints the page and puts the thumb where the document is.
    void Refresh();
    // Where the sheet starts inside the canvas, in pixels from the left.
    static int SheetLeft() { return 24; }

  signals:
    // After every paint of the page.
    void painted();
    // After the scroll bar or the wheel moved the document.
    void moved();

  private:
    class CCanvas;
    friend class CCanvas;

    void PaintPage(QWidget& canvas);
    void Wheel(int flags, int delta, int x, int y);
    void OnBarAction(int action);
    void SyncBar();

    CPageFile& m_doc;
    std::function<QSizeF()> m_paper;
    QWidget* m_canvas;
    QScrollBar* m_bar;
    int m_wheelRest = 0;  // wheel distance below one step, kept for the next event
};
