#pragma once
// CWriterLock: one process at a time writes a file. The lock is an advisory flock on
// "<file>.lock" beside it (the file itself is replaced by safe saves, a lock on it would go
// with the old inode); the lock file names its holder, so a refusal can say who it is. Holders
// in one process share the lock: it keeps other processes out.

#include <string>

#include "Core/Text/Txt.h"

class CWriterLock {
  public:
    CWriterLock() = default;
    ~CWriterLock();
    CWriterLock(const CWriterLock&) = delete;
    CWriterLock& operator=(const CWriterLock&) = delete;

    // Takes the lock for target, letting go of one held for another file. 0 held (also when
    // it was already); -1 another process holds it: error says who ("... held by pid 12 on
    // host h, user u"); -2 the lock file cannot be made (error says why: a folder nobody may
    // write to has no other writer either, so callers may go on).
    int Acquire(const char* target, CTxt& error);
    void Release();
    const std::string& Target() const { return m_target; }

  private:
    int m_fd = -1;
    std::string m_target;
};
