// Recovery frames (kib_try) and recovery points.
//
// Deep failures unwind the stack instead of returning through every caller.
// Two kinds of target catch them:
//
// * kib_try frames. A guarded region links a KibTryFrame, which lives on its
//   own stack, as the innermost frame of the calling thread's chain (the
//   chain hangs off the thread's KrThreadState, found through the context's
//   record key, else the scheduler's current record). A raise picks the
//   target frame and marks it caught with the failure code: codes 1 and 3
//   (the unit of work is lost) go to the outermost frame, every other code to
//   the innermost. The region's catch code then reads the code and either
//   ends the failure (leaving the frame) or passes it outward (release). A
//   frame left with code 1 passes it outward by itself, and a frame that is
//   already caught keeps its first code.
//
// * Recovery points. The top of the event core runs each unit of work with
//   the thread's recovery point armed (KrWithRecoveryPoint). KrTerminate,
//   the answer to exhausted memory, lands there with -1.
//
// Both are C++ exceptions, so the destructors of everything in the abandoned
// scopes run. A raise throws a KibUnwind that names its target frame; every
// frame on the way rethrows it untouched (their scopes are simply destroyed,
// as if jumped over) and only the target runs its catch code. Memory taken
// with KrMalloc in an abandoned region is not an object with a destructor
// and stays allocated until its owner frees it or the main pool goes.
//
//   int32_t result = 0;
//   KIB_TRY(ctx) {
//     result = work();            // may raise, also many calls deep
//   } KIB_CATCH(failure) {
//     if (failure.code() == 2) result = -1;   // handled: leave the frame
//     else failure.release();     // pass the code outward
//   }
//
// The body is ordinary code: return, break and continue work, and leave the
// frame on their way out. Never swallow exceptions with a bare catch (...)
// around engine code; rethrow them. A raise outside every frame, like a
// release from the outermost frame, ends the unit of work at the thread's
// recovery point; with no recovery point armed either it has nowhere to
// land and ends the process.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <utility>

struct KrEngineContext;
struct KrThreadState;
struct KrThreadManager;
struct KibTryFrame;

// Thrown by a raise; caught only by the frame it names.
struct KibUnwind {
  KibTryFrame* target;
};

// The catch code's view of its frame (KIB_CATCH binds it to a name).
struct KibCatch {
  KibTryFrame* frame;
  int32_t code() const;
  // Passes the failure on to the enclosing frame: `code`, or the frame's own
  // code when it is 0. From the outermost frame it ends the unit of work at
  // the thread's recovery point.
  [[noreturn]] void release(int32_t code = 0) const;
};

// Thrown by KrTerminate and by a release that has no enclosing frame.
struct KrRecoveryUnwind {
  int32_t value;
};

struct KibTryFrame {
  // Enter: becomes the innermost frame of the calling thread.
  explicit KibTryFrame(KrEngineContext* context);
  // Leave: ends the frame; a frame left with code 1 raises 1 in the enclosing one.
  ~KibTryFrame() noexcept(false);
  KibTryFrame(const KibTryFrame&) = delete;
  KibTryFrame& operator=(const KibTryFrame&) = delete;

  // From catch code: passes the failure to the enclosing frame (see KibCatch).
  [[noreturn]] void release(KrEngineContext* context, int32_t code);

  int32_t code() const { return m_nCode; }
  bool caught() const { return m_bCaught != 0; }

  // Used by KIB_CATCH: rethrows an unwind aimed at another frame, otherwise
  // starts this frame's catch code.
  [[noreturn]] void claim(const KibUnwind& unwind);

  KrEngineContext* m_pContext;  // borrowed
  uint8_t m_bCaught = 0;        // a failure was delivered to this frame
  KibTryFrame* m_pPrevious;     // enclosing frame of the same thread, null for the outermost
  int32_t m_nCode = 0;          // code of the delivered failure
  KrThreadState* m_pState;      // the chain this frame is linked into
  pthread_t m_thread;           // the thread whose stack holds the frame
  int m_nUncaughtAtEntry;       // exceptions in flight at entry
  uint8_t m_bHandling = 0;      // the catch code runs
};

#define KIB_TRY(context)                        \
  if (KibTryFrame kib_frame_{context}; false) { \
  } else                                        \
    try {                                       \
      try

#define KIB_CATCH(name)                  \
  catch (const KibUnwind& kib_unwind_) { \
    kib_frame_.claim(kib_unwind_);       \
  }                                      \
  }                                      \
  catch (const KibCatch& name)

// Inside a KIB_TRY body: the frame of the nearest enclosing KIB_TRY.
#define KIB_FRAME kib_frame_

// The calling thread's state: its registered record, else the scheduler's
// current record (the context's embedded host record until the scheduler runs).
KrThreadState* KrFindThreadState(KrEngineContext* context);
// Registers `state` as the calling thread's record (null clears it); 0 on failure.
int KrRegisterThreadState(KrEngineContext* context, KrThreadState* state);

// Resumes the innermost frame of the chain whose head is `innermost`;
// a throw outside every frame traces and aborts.
[[noreturn]] void KrThrow(KibTryFrame*& innermost);
// Raises `code` in the calling thread.
[[noreturn]] void KibRaise(KrEngineContext* context, int32_t code);
// Raises `code` in the chain of `state` (the calling thread's own record).
[[noreturn]] void KibRaiseIn(KrThreadState* state, int32_t code);

// Passes the turn to `next` (null: the current record's ring successor) and
// returns when the caller has the turn again, with the result of a pending
// host call (0 without one). Returns 0 at once while only one record runs.
// Called with the engine lock held.
int32_t KrYield(KrThreadManager* baton, KrThreadState* next);

// Records an out-of-memory failure and unwinds the calling thread to its
// recovery point (-1), or raises 1 on an engine task. Returns only while the
// current document suppresses termination.
void KrTerminate();

// Recovery points. KrWithRecoveryPoint runs `body` with the calling thread's
// recovery point armed; it answers 0 when the body completed, else the value
// the unwind carried (-1 for KrTerminate). Kib raises aimed at frames outside
// it pass through.
class KrRecoveryScope {
 public:
  KrRecoveryScope();
  ~KrRecoveryScope();
  KrRecoveryScope(const KrRecoveryScope&) = delete;
  KrRecoveryScope& operator=(const KrRecoveryScope&) = delete;
};

template <class F>
int32_t KrWithRecoveryPoint(F&& body) {
  KrRecoveryScope scope;
  try {
    std::forward<F>(body)();
  } catch (const KrRecoveryUnwind& unwind) {
    return unwind.value;
  }
  return 0;
}

// True while the calling thread has a recovery point armed.
bool KrHasRecoveryPoint();
// Lands at the calling thread's recovery point with `value` (non-zero);
// aborts when none is armed.
[[noreturn]] void KrUnwindToRecoveryPoint(int32_t value);
