// The thread record: one per thread that runs engine code. It carries the
// thread's chain of kib_try frames, so frames never cross threads, and the
// fields the turn scheduler keeps for the thread.
#pragma once

#include <pthread.h>

#include <cstdint>

struct KrEngineContext;
struct KibTryFrame;

struct KrThreadState {
  virtual ~KrThreadState() = default;
  // The thread's work; the engine thread body calls it with the turn held.
  virtual void* run(KrEngineContext* context) = 0;

  int32_t m_nSizeHint = 0;      // stack size wished for; never read
  uint8_t m_bRaisePending = 0;  // another thread asked this one to raise m_nRaiseCode
  int32_t m_nRaiseCode = 0;
  uint8_t m_bRunning = 0;
  KrEngineContext* m_pOwner = nullptr;       // borrowed
  KibTryFrame* m_pInnermostFrame = nullptr;  // head of this thread's kib_try chain
  // The recovery point itself is kept per POSIX thread by KibTry.cpp: a
  // C++ unwind can only land on the stack of the thread that raised it.
  uint8_t m_nKind = 0;         // 0 host record and engine loop, 1 worker, 2 job thread
  void* m_pCommand = nullptr;  // command object being run, owned while set
  uint8_t m_bTimeSliced = 0;
  KrThreadState* m_pStarter = nullptr;
  KrThreadState* m_pNext = nullptr;  // ring links: run ring, waiters or finished list
  KrThreadState* m_pPrevious = nullptr;
  KrThreadState** m_ppList = nullptr;  // head slot of the ring that holds the record
  pthread_t m_thread{};
  int32_t m_bCreated = 0;
  uint8_t m_bParked = 0;  // skipped when the turn passes around the ring
  // Code of the raise that ended the thread at its outermost frame (0 when its
  // work returned); kept for the code that deletes the record.
  int32_t m_nEndCode = 0;
};

// The host side's record. It is never started; run answers its argument.
struct KrHostThreadState : KrThreadState {
  void* run(KrEngineContext* context) override { return context; }
};
