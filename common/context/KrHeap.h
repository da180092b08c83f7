// The engine heap: a main pool released wholesale at document close, an
// auxiliary pool that outlives documents, and two fixed pools for queued
// command copies and thread records. See KrHeap.cpp for the block format.
#pragma once

#include <cstddef>
#include <cstdint>

struct KrHeapArena;
struct KrHeapArenaIndex;
struct KrHeapRingIndex;
struct KrHeapLargeBlock;

// The heap record, taken with BMalloc and held by the engine context.
struct KrHeap {
  KrHeapArena* auxArena;             // an arena of the auxiliary ring, null until first KrAuxMalloc
  KrHeapArena* currentArena;         // main-pool arena searched first, null until set up
  KrHeapLargeBlock* auxLargeBlocks;  // head of the auxiliary pool's large-block list
  KrHeapLargeBlock* mainLargeBlocks;  // head of the main pool's large-block list
  void* spareBuffer;                  // released by KrHeapReleaseSpareBuffer only
  uint8_t enabled;                    // cleared while a document is torn down
  uint8_t mainPoolReady;
  uint32_t busy;   // set by the event core while a guarded job runs
  int32_t limit;   // budget in bytes for arenas and large blocks together
  uint32_t inUse;  // bytes now taken from the platform
  // Address-ordered lists of the auxiliary (0) and main (1) rings' arenas,
  // taken from the platform allocator; null: the ring is walked instead.
  KrHeapArenaIndex* arenaIndex[2];
  // Ring-order indexes of the same two rings, for the arena search; null:
  // the ring is walked instead.
  KrHeapRingIndex* ringIndex[2];
  // Freed blocks held back from reuse in AddressSanitizer builds, taken
  // from the platform allocator on the first free; null elsewhere.
  struct KrHeapQuarantine* quarantine;
};

// Heap settings kept in the engine context, all set by KrHeapInit.
struct KrHeapSettings {
  int32_t currentArenaSize;  // size of a new arena grown from the current arena
  int32_t otherArenaSize;    // size of every other new arena
  int32_t mainLargeThreshold;
  int32_t auxLargeThreshold;
  int32_t arenaPolicy;     // 1: a newly grown main arena becomes current
  KrHeapArena* largePool;  // the 459,776-byte fixed pool
  KrHeapArena* smallPool;  // the 32,768-byte fixed pool
};

constexpr int32_t kKrArenaSize = 65536;
constexpr int32_t kKrLargeThreshold = 10240;
constexpr int32_t kKrLargeFixedPoolSize = 459776;
constexpr int32_t kKrSmallFixedPoolSize = 32768;
constexpr int32_t kKrHeapReservedBytes = 492580;  // both fixed pools and the 36-byte record

// Main pool. Exhaustion of a request below 10,240 bytes ends in KrTerminate
// (the caller never sees null unless termination is suppressed); larger
// requests yield null.
void* KrMalloc(int32_t size);
// KrMalloc for allocation functions that must not throw (noexcept operator
// new): exhaustion answers null, the unit of work goes on.
void* KrMallocOrNull(int32_t size);
void KrFree(void* p);
void* KrCalloc(int32_t count, int32_t size);
void* KrRealloc(void* p, int32_t size);

// Auxiliary pool (shared-array storage, font engine).
void* KrAuxMalloc(int32_t size);
void KrAuxFree(void* p);
void* KrAuxRealloc(void* p, int32_t size);

// Fixed pools: never grow, never terminate.
void* KrPoolAlloc(int32_t size);
void KrPoolFree(void* p);
KrHeapArena* KrPoolOfSize(int32_t size);
KrHeapArena* KrPoolOfAddress(const void* p);

// Life cycle. KrHeapInit takes the host's budget in bytes (BGetAvailableMemSize
// widened to 64 bits) and leaves the reduced budget, which always fits the
// heap's signed 32-bit limit.
void KrHeapInit(int64_t& budget);
void KrHeapCreate();
void KrCreateLargePool();
void KrCreateSmallPool();
void KrFreeLargePool();
void KrFreeSmallPool();
void KrHeapDestroy();
void KrAuxRelease();
void KrHeapReleaseMainPool();
void KrHeapReleaseSpareBuffer(void* buffer);
void KrHeapSetArenaPolicy(int32_t hostFormatCode);

// Budget questions asked before loading a page or keeping a screen image.
// KrHeapIsLow writes the main pool's total free bytes, the bytes it wants
// kept free and the bytes of one screen image into whichever outputs are
// given (none of them when the largest free block cannot hold a screen image).
bool KrHeapIsLow(int64_t* totalFree = nullptr, int64_t* wanted = nullptr,
                 int64_t* screenBytes = nullptr);
bool KrHeapIsLowForScreen(int flag);
// Free bytes of the main pool in total (free lists plus the room the budget
// leaves for a further arena) and in its largest free block; 0 without a heap.
int64_t KrHeapFreeTotal();
int64_t KrHeapLargestBlock();
