#include "Tracker/TaskItem.h"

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
        return static_cast<double>(e) * s * static_cast<double>(1.0f / 3600.0f);
    }
    // A parent is priced as the sum of its children, each at its own effective rate.
    float sum = 0.0f;
    for (const CTaskItem* child : children) {
        if (child) sum += static_cast<float>(child->GetCharge(child->totalSeconds + child->currentSeconds));
    }
    return sum;
}
