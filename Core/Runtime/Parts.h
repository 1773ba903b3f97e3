#pragma once
// Work split in parts run at once: part 0 on the calling thread, the others on threads of
// their own. A thread the system will not start is no failure: its part runs on the calling
// thread afterwards, so the work is done either way.

#include <cstddef>
#include <functional>

// Runs work(0) ... work(parts - 1) and returns when all have ended.
void RunInParts(size_t parts, const std::function<void(size_t)>& work);
