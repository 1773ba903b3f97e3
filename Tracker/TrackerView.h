#pragma once
// CTrackerView: what the model asks of the window that shows it. The program's item view
// implements it; the model holds it in `view` (null without a window: a command-line run, a
// test) and never knows the window's own class.

class CTaskItem;

class CTrackerView {
  public:
    virtual ~CTrackerView() = default;

    // The commands that need the program's windows: the item's context menu (the model's
    // CMD_RBUTTON_UP), the edit and font dialogs, the summary report (item null).
    virtual void WindowCommand(int code, CTaskItem* item) = 0;
    // Whether the event-list tooltip can be shown (it is made with the first paint).
    virtual bool ShowsTips() const = 0;
    // Shows the model's tipText at its lastPoint.
    virtual void ShowTip() = 0;
};
