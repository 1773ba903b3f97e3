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
        // Single precision throughout, widened only for the result: a rate of 60 for 1800 s
        // is then exactly 30, as it always has been.
        return static_cast<double>(e * static_cast<float>(s) * (1.0f / 3600.0f));
    }
    // A parent is priced as the sum of its children, each at its own effective rate.
    float sum = 0.0f;
    for (const CTaskItem* child : children) {
        if (child)
            sum = static_cast<float>(sum +
                                     child->GetCharge(child->totalSeconds + child->currentSeconds));
    }
    return sum;
}
