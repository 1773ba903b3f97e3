#include "Tracker/TaskItem.h"

#include <cstdint>

#include "Core/XML/PlainNode.h"

int CTaskItem::GetItemPath(CTxt& out) const {
    // Collect the chain top-down; at most three levels, but deeper chains are harmless.
    const CTaskItem* chain[16];
    int n = 0;
    for (const CTaskItem* p = this; p && n < 16; p = p->parent) chain[n++] = p;
    out.Empty();
    while (n > 0) {
        out += chain[--n]->name;
        out += "/";
    }
    return out.GetLength();
}

int CTaskItem::GetCategoryName(CTxt& out) const {
    out = GetTopItem()->name;
    return out.GetLength();
}

CTaskItem* CTaskItem::GetTopItem() {
    CTaskItem* item = this;
    while (item->parent) item = item->parent;
    return item;
}

const CTaskItem* CTaskItem::GetTopItem() const {
    const CTaskItem* item = this;
    while (item->parent) item = item->parent;
    return item;
}

bool CTaskItem::IsBelow(const CTaskItem* other) const {
    for (const CTaskItem* p = parent; p; p = p->parent)
        if (p == other) return true;
    return false;
}

float CTaskItem::GetEffectiveRate() const {
    const CTaskItem* item = this;
    while (item->rate <= 0.0f && item->parent) item = item->parent;
    return item->rate;
}

double CTaskItem::GetCharge(int s) const {
    if (descendantCount < 1) {
        if (s < 1) return 0.0;
        const float e = GetEffectiveRate();
        if (e <= 0.0f) return 0.0;
        // Single precision throughout, widened only for the result: a rate of 60 for 1800 s
        // is then exactly 30, as it always has been.
        return static_cast<double>(e * static_cast<float>(s) * (1.0f / 3600.0f));
    }
    // A parent is priced as the sum of its children, each at its own effective rate.
    float sum = 0.0f;
    if (!element) return sum;
    for (int i = 0; i < element->GetNumChildren(); ++i) {
        const CTaskItem* child = FromNode(element->GetChild(i));
        if (child)
            sum = static_cast<float>(sum +
                                     child->GetCharge(child->totalSeconds + child->currentSeconds));
    }
    return sum;
}

CTaskItem* CTaskItem::FromNode(const PlainNode* node) {
    if (!node) return nullptr;
    return reinterpret_cast<CTaskItem*>(static_cast<uintptr_t>(node->GetDataItem()));
}

void CTaskItem::Link(CTaskItem* item, PlainNode* element) {
    if (element)
        element->SetDataItem(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(item)));
    if (item) item->element = element;
}

int GetLevelName(int level, CTxt& out) {
    out = level == 1 ? "Branch" : level == 2 ? "SubBranch" : "Category";
    return out.GetLength();
}
