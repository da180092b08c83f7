// The engine loop (thread slot 0): runs the queued commands one by one when
// the dispatcher chose not to run them at once on the host side. It gives the
// turn back to the host before each command, so it runs at most one command
// per host time slice, and ends when the queue is empty.
#pragma once

#include "common/records/KrThreadState.h"
#include "thread/KrThreadEvent.h"

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadHolder;

// Runs one queued command on the calling thread (the command dispatcher).
using KrCommandRunnerFn = void (*)(KrEngineContext* context, KrEngineCommand* command,
                                   KrThreadState* record);

struct KrEngineLoopThread : KrThreadState {
  explicit KrEngineLoopThread(KrEngineContext* owner);
  ~KrEngineLoopThread() override;
  void* run(KrEngineContext* context) override;

  KrEngineCommand* m_pCurrentCommand = nullptr;  // owned while it runs, null between commands
  KrThreadEvent m_event;                         // the engine loop waits here for the job thread
};

// Installs the command runner the engine loop calls; null makes the loop
// drop the commands it pops (nothing to run them with).
void KrSetCommandRunner(KrCommandRunnerFn runner);
KrCommandRunnerFn KrGetCommandRunner();

// Replaces the holder of thread slot `slotIndex` (only 0) of `context` with a
// fresh engine loop, not yet started; a previous loop that still runs is
// stopped with code 0 first. The new holder, or null when the pools are full
// or the slot is not 0.
KrThreadHolder* KrNewEngineThread(KrEngineContext* context, int32_t slotIndex);
