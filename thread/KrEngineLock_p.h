// Holding the engine lock from the scheduler's entry points.
//
// An engine thread holds the lock for its whole turn; the host side holds it
// only inside a scheduler call. Which manager's lock the calling thread holds
// is kept per thread, so an entry point called by an engine thread (or nested
// in another entry point) does not lock twice.
#pragma once

struct KrThreadManager;

class KrEngineLockScope {
 public:
  explicit KrEngineLockScope(KrThreadManager* manager);
  ~KrEngineLockScope();
  KrEngineLockScope(const KrEngineLockScope&) = delete;
  KrEngineLockScope& operator=(const KrEngineLockScope&) = delete;

 private:
  KrThreadManager* m_pManager;
  KrThreadManager* m_pPrevious = nullptr;
  bool m_bTook = false;
};

// Takes the lock for the rest of an engine thread's life / gives it up at its end.
void KrEngineLockTakeForThread(KrThreadManager* manager);
void KrEngineLockReleaseForThread(KrThreadManager* manager);
// Whether the calling thread holds `manager`'s lock through the calls above.
bool KrEngineLockHeld(const KrThreadManager* manager);
// Records that the calling thread holds the lock it took by hand (callers of
// KrYield outside the scheduler); restores the record on destruction.
class KrEngineLockMark {
 public:
  explicit KrEngineLockMark(KrThreadManager* manager);
  ~KrEngineLockMark();
  KrEngineLockMark(const KrEngineLockMark&) = delete;
  KrEngineLockMark& operator=(const KrEngineLockMark&) = delete;

 private:
  KrThreadManager* m_pPrevious;
};
