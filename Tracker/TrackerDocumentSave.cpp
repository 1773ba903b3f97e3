// CTrackerModel::Save: writes the tree back to a task document.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Tracker/TrackerModel.h"

namespace {

// The report definitions the program adds in memory when the document has none.
constexpr const char* kBuiltInReport = "RptMain";
constexpr const char* kTeamReport = "RptTeam";
// The tag it carries while a save leaves it out. The reader never makes a node whose tag
// begins with '?', so no element of a document can carry it.
constexpr const char* kHiddenTag = "?Report";

// Hides the built-in report definitions added to the tree after the load, so the save skips
// them; restores their tag afterwards.
class CHideBuiltInReports {
  public:
    CHideBuiltInReports(RootPlainNode& tree, unsigned long loaded) {
        for (int id = static_cast<int>(loaded) + 1; id <= tree.GetNumNode(); ++id) {
            PlainNode* node = tree.GetNode(static_cast<unsigned long>(id));
            if (!node || CompareNoCase(node->GetTag(), "Report", 1) != 0) continue;
            CTxt reportName;
            node->GetAttrText("Name", reportName);
            if (CompareNoCase(reportName, kBuiltInReport, 1) != 0 &&
                CompareNoCase(reportName, kTeamReport, 1) != 0)
                continue;
            m_hidden.push_back({node, node->GetTag()});
            node->SetTag(kHiddenTag);
        }
    }
    ~CHideBuiltInReports() {
        for (auto& [node, tag] : m_hidden) node->SetTag(tag.c_str());
    }
    CHideBuiltInReports(const CHideBuiltInReports&) = delete;
    CHideBuiltInReports& operator=(const CHideBuiltInReports&) = delete;

  private:
    std::vector<std::pair<PlainNode*, std::string>> m_hidden;
};

}  // namespace

int CTrackerModel::Save(const char* path, CTxt& error) {
    if (!path || !*path) {
        error = "Save: no file name given";
        return SAVE_ERR_OPEN;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    // After a failed open the tree is empty; writing it would wipe the file.
    if (!categorySection) {
        error.Format("Save: no document loaded, '%s' left unchanged", path);
        return -4;
    }
    SAVE_INFO info;
    info.maxDepth = 9999;
    info.excludedTags.Add(kHiddenTag);
    int result;
    {
        CHideBuiltInReports hide(tree, LoadedNodeCount());
        result = PlainNode::SaveXML(path, error, &tree, SAVE_FLG_BACKUP, &info);
    }
    if (result < 0) return result;

    CTxt saved(path);
    saved.MakeFn();
    fileName = saved;
    const bool moved = strcmp(filePath.GetData() ? filePath.GetData() : "", saved) != 0;
    filePath = saved;
    IniWriteTxt("KRNMgr", "CurrFile", filePath);
    // Events now go to the history of the new name.
    if (moved) PrepareHistory();
    // The local event database follows its document (a new layout or Save As gets its own).
    if (accessDb) {
        CTxt dbError;
        if (OpenEventDatabases(dbError) < 0)
            LOGTRACE("KRNMgr", 1, "Save: %s", static_cast<const char*>(dbError));
    }
    error.Format("Saved to %s", static_cast<const char*>(filePath));
    return result;
}
