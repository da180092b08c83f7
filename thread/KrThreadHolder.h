// A thread slot's holder: the context whose scheduler runs the thread, and
// the thread record, which the holder owns. Records and holders come from the
// engine's fixed pools, so they survive the release of the main pool.
#pragma once

#include <new>
#include <utility>

#include "common/context/KrHeap.h"

struct KrEngineContext;
struct KrThreadState;

struct KrThreadHolder {
  KrEngineContext* pScheduler;  // borrowed: the context whose scheduler runs the record
  KrThreadState* pRecord;       // owned
  KrEngineContext* pOwner;      // borrowed
};

// A thread record of class T built in the fixed pools; null when they are full.
template <class T, class... Args>
T* KrNewThreadRecord(Args&&... args) {
  void* block = KrPoolAlloc(static_cast<int32_t>(sizeof(T)));
  return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys a record that is in no list and has no running thread, and gives
// its block back to the pools; null is ignored.
void KrDestroyThreadRecord(KrThreadState* record);

// A holder that owns `record` (taken over even on failure: then destroyed);
// null when the pools are full or record is null.
KrThreadHolder* KrNewThreadHolder(KrEngineContext* context, KrThreadState* record);

// Stops the holder's thread with code 0 if it runs, destroys its record and
// frees the holder; null is ignored.
void KrDeleteThreadHolder(KrThreadHolder* holder);
