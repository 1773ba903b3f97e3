// The quick switch's list: recent items first, filtered by every word typed.

#include "Tracker/QuickSwitchList.h"

#include <sstream>
#include <unordered_set>

#include "Tracker/TrackerControl.h"
#include "Tracker/TrackerModel.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::vector<std::string> QuickSwitchPaths(CTrackerModel& model, const std::string& filter) {
    std::vector<std::string> words;
    std::istringstream in(Lower(filter));
    for (std::string w; in >> w;) words.push_back(w);
    const bool parents = (model.flags & TRK_ALLOW_PARENT_SELECT) != 0;

    std::vector<CTaskItem*> order = RecentItems(model, 1 << 20);
    std::unordered_set<CTaskItem*> listed(order.begin(), order.end());
    for (int id = 1; id <= model.tree.GetNumNode(); ++id) {
        CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id));
        if (item && listed.insert(item).second) order.push_back(item);
    }
    std::vector<std::string> paths;
    for (CTaskItem* item : order) {
        if (item->descendantCount > 0 && !parents) continue;
        CTxt text;
        item->GetItemPath(text);
        const std::string path(text);
        const std::string lower = Lower(path);
        bool all = true;
        for (const std::string& w : words) all = all && lower.find(w) != std::string::npos;
        if (all) paths.push_back(path);
    }
    return paths;
}
