#pragma once
// A window for a model without Qt: it records what the model asks of it.

#include <utility>
#include <vector>

#include "Tracker/TrackerView.h"

class CRecordingTrackerView : public CTrackerView {
  public:
    void WindowCommand(int code, CTaskItem* item) override { commands.emplace_back(code, item); }
    bool ShowsTips() const override { return tips; }
    void ShowTip() override { ++tipsShown; }

    bool tips = true;
    int tipsShown = 0;
    std::vector<std::pair<int, CTaskItem*>> commands;
};
