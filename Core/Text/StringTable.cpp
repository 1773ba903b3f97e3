// The program's string table: ids of the original resources mapped to their texts.
// Add entries here as the parts that format by id need them (keep the ids sorted).

#include <algorithm>
#include <iterator>

#include "Core/Text/Txt.h"

namespace {

struct StringEntry {
    unsigned id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {128, "\n\nKRNMgr\nKRNMgr Files (*.krn)\n.krn\nKRNMgr.Document\nKronlog Document"},
    {61446, "PROGxxxxxxxxxxxxxxxxxxx"},
};

}  // namespace

const char* LoadStringResource(unsigned id) {
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry& e, unsigned v) { return e.id < v; });
    return (it != std::end(kStrings) && it->id == id) ? it->text : nullptr;
}
