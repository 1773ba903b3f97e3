// CTrackerModel: reading a task document (file or text) into the tree, and ending the session
// of the document it replaces.

#include <cstring>
#include <string>

#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/TrackerModel.h"

namespace {

// The tree hook with its trace under the tracker's own log module.
int TrackerTreeHook(CXML* xml, void* user) {
    return XMLTreeHookLog(xml, user, "KRNMgr", 3);
}

// The direct child of parent with exactly this tag.
PlainNode* ChildByTag(const PlainNode* parent, const char* tag) {
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
        PlainNode* child = parent->GetChild(i);
        if (child && strcmp(child->GetTag(), tag) == 0) return child;
    }
    return nullptr;
}

// Replaces the control characters of the Name attributes of the elements below parent (down to
// depth levels) by spaces: a name becomes part of every event line, which must stay one line.
// The number of names changed.
int CleanItemNames(const PlainNode* parent, int depth) {
    int changed = 0;
    for (int i = 0; depth > 0 && i < parent->GetNumChildren(); ++i) {
        const PlainNode* child = parent->GetChild(i);
        if (!child) continue;
        if (PlainNodeAttr* name = child->FindAttr("Name"); name && name->m_value.GetData())
            changed += ReplaceControlChars(name->m_value.GetData()) > 0;
        changed += CleanItemNames(child, depth - 1);
    }
    return changed;
}

// Keeps TRK_UPDATING raised for the scope.
class CUpdating {
  public:
    explicit CUpdating(unsigned& flags) : m_flags(flags) { m_flags |= TRK_UPDATING; }
    ~CUpdating() { m_flags &= ~TRK_UPDATING; }
    CUpdating(const CUpdating&) = delete;
    CUpdating& operator=(const CUpdating&) = delete;

  private:
    unsigned& m_flags;
};

}  // namespace

void CTrackerModel::EndSession() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!categorySection) return;
    CHLXDateTime now;
    now.SetNow();
    FinishActive(&now);
    CTxt error;
    OutputEvent(SystemEventItem(EVT_LOGOUT), error, 'A');
    // The interval is recorded: nothing may record it a second time.
    if (activeItem) {
        activeItem->flags &= ~(ITEM_ACTIVE | ITEM_HOT);
        for (CTaskItem* up = activeItem->parent; up; up = up->parent)
            up->flags &= ~ITEM_ON_ACTIVE_PATH;
        activeItem = nullptr;
    }
}

void CTrackerModel::PrepareHistory() {
    CTxt path, error;
    GetHistoryPath(path);
    // A line cut by a crash would be ended, and read as an event, by the next append.
    std::string torn;
    SetAsideTornTail(path, torn, error);
    error.Empty();
    if (ReplayPendingEvents(error) < 0)
        LOGTRACE("KRNMgr", 1, "Kept events not written: %s", static_cast<const char*>(error));
}

int CTrackerModel::Load(const char* source, CTxt& error) {
    if (!source) return -1;
    const bool ram = CompareNoCase(error, "RAM", 1) == 0;
    std::lock_guard<std::recursive_mutex> guard(lock);
    CUpdating updating(flags);

    // What the messages and an untitled document name: the file, or "RAM" for a text.
    const char* name = ram ? "RAM" : source;
    CTxt fileText;
    if (!ram) {
        // An unreadable file leaves the open document as it is.
        if (fileText.LoadFromFile(source) < 0) {
            error = fileText;
            return -1;
        }
    }
    // The new tree replaces the old one: its running interval and Logout go to its outputs first.
    EndSession();
    Clear();
    InvalidateEventIndex();

    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY);
    const int rc =
        xml.LoadFile(ram ? source : static_cast<const char*>(fileText), TrackerTreeHook, &tree);
    int result = 0;
    if (rc < 0) {
        error.Format("Parse Erorr in '%s' (%d)", name, rc);
        result = -2;
    } else if (!(systemSection = ChildByTag(&tree, "SystemSection"))) {
        error.Format("No System Section found in '%s'", name);
        result = -3;
    } else if (!(categorySection = ChildByTag(&tree, "CategorySection"))) {
        error.Format("No Categories found in '%s'", name);
        result = -4;
    } else if (categorySection->GetNumChildren() < 1) {
        error.Format("Missing Category definition in '%s'", name);
        result = -5;
    }
    if (result < 0) {
        Clear();
        return result;
    }

    PlainNode* titleNode = ChildByTag(systemSection, "Title");
    title = titleNode ? titleNode->GetContent() : "";
    if (title.IsEmpty()) title = name;

    filePath = ram ? "" : source;
    filePath.MakeFn();
    IniWriteTxt("KRNMgr", "CurrFile", filePath);

    if (!ram) PrepareHistory();

    static const char* const kFonts[] = {"Main", "Time", "Small", "ToolTip", "Active"};
    CHLXGraph* graph = CHLXGraph::Instance();
    for (int i = 0; i < 5; ++i) fonts[i] = graph->GetFontObject(kFonts[i], 1);

    if (const int names = CleanItemNames(categorySection, 3))
        LOGTRACE("KRNMgr", 1, "%d item names in '%s' held control characters: replaced by spaces",
                 names, name);
    const int items = BuildItems();
    // Whatever is added to the tree from now on exists only in memory.
    m_treeIndex.SetLoadedNodeCount(static_cast<unsigned long>(tree.GetNumNode()));
    if (const int rc = OpenEventDatabases(error); rc < 0) {
        Clear();
        return rc;
    }
    return items;
}
