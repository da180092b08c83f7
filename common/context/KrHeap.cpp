// The engine heap.
//
// Arenas are blocks of (normally) 64 KiB taken from the platform. Each starts
// with a 40-byte header and is then tiled by boundary-tagged blocks:
//
//   +0  size word: payload bytes (multiple of 8), bit 0 set while in use
//   +4  physical previous: offset of the block just before, 0 for the first
//   +8  payload (what callers get); a free block keeps its free-list
//       previous and next offsets in the first 8 payload bytes
//
// The next block lies at offset + 8 + size while that is below the arena's
// end. Free lists are doubly linked and ascending by size, so the first fit
// found is the best fit; among equal sizes the most recently freed block
// comes first. Neighbouring free blocks are merged at once, so two free
// blocks are never adjacent, and an arena that becomes one free block goes
// back to the platform.
//
// Requests of 10,240 bytes or more take large blocks straight from the
// platform, kept on a per-pool list so that frees can tell them apart from
// arena blocks without trusting the memory in front of a foreign pointer.
//
// Budget: arenas and large blocks of both pools count against one limit.
// The fixed pools use the arena block format without growth and without
// maintained physical-previous words.
//
// AddressSanitizer sees an arena as one allocation, so in sanitizer builds
// (KR_HEAP_POISON; the build compiles this file without the sanitizer's own
// checks, as any allocator is) the heap tells it what it does through the
// manual poisoning interface. Everything in an arena or fixed pool but the
// requested bytes of live blocks is poisoned: block headers, free space and
// the tail past each request. The guards add a red zone of 16 bytes after
// every block's rounded request, keep a freed block poisoned and in use in a
// small quarantine before it rejoins its free list (a second free of it is
// reported), and fill new blocks with 0xBE as the sanitizer's malloc does.
// Memory goes back to the platform unpoisoned, where the sanitizer's free
// poisons it again. Pools, budget and wholesale release keep their
// behaviour; the red zones cost their bytes, and a request that would fail
// first empties the quarantine and tries again.
#include "common/context/KrHeap.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrDocumentAccess.h"
#include "common/context/KrHeap_p.h"
#include "common/context/WorkerThread.h"
#include "platform/BMemory.h"

#if defined(KR_HEAP_POISON)
#include <sanitizer/asan_interface.h>
#endif

using namespace krheap;

// Freed blocks held back per growing pool (auxiliary 0, main 1), oldest
// first from `first`, in a ring.
struct KrHeapQuarantine {
  static constexpr uint32_t kBlocks = 1024;
  static constexpr uint64_t kBytes = 1u << 20;
  struct Ring {
    KrHeapArena* arena[kBlocks];
    uint32_t off[kBlocks];
    uint32_t first;
    uint32_t count;
    uint64_t bytes;
  };
  Ring rings[2];
};

namespace {

// ---- the sanitizer's view ---------------------------------------------------
//
// The poisoning interface is called directly: its macros stand for nothing in
// a file compiled without the sanitizer.
#if defined(KR_HEAP_POISON)
constexpr bool kPoison = true;
bool g_guards = true;
void Poison(const void* p, size_t n) {
  if (n) __asan_poison_memory_region(p, n);
}
void Unpoison(const void* p, size_t n) {
  if (n) __asan_unpoison_memory_region(p, n);
}
// The bytes of a block of `capacity` bytes its caller may use: those before
// the first poisoned one.
uint32_t LiveBytes(const void* p, uint32_t capacity) {
  void* bad = __asan_region_is_poisoned(const_cast<void*>(p), capacity);
  return bad ? static_cast<uint32_t>(static_cast<uint8_t*>(bad) - static_cast<const uint8_t*>(p))
             : capacity;
}
// A free or resize of a block that is in the quarantine: reported as the
// use of poisoned memory that it is.
__attribute__((noinline)) void ReportFreedBlock(void* p) {
  __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0),
                      __builtin_frame_address(0), p, 0, 1);
}
#else
constexpr bool kPoison = false;
constexpr bool g_guards = false;
inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}
inline uint32_t LiveBytes(const void*, uint32_t capacity) { return capacity; }
inline void ReportFreedBlock(void*) {}
#endif

constexpr uint32_t kRedZoneBytes = 16;
constexpr uint32_t kFillBytes = 4096;  // as much of a new block as the sanitizer's malloc fills

uint32_t RedZone() { return kPoison && g_guards ? kRedZoneBytes : 0; }

// A block of `capacity` bytes at p now holds `size` usable bytes.
void SetLive(void* p, uint32_t capacity, int32_t size) {
  if (!kPoison) return;
  Poison(p, capacity);
  Unpoison(p, static_cast<uint32_t>(size));
}

// A new block handed out: its request usable, the rest poisoned, the
// request filled.
void* Handed(void* p, uint32_t capacity, int32_t size) {
  if (!kPoison || p == nullptr) return p;
  SetLive(p, capacity, size);
  if (g_guards) std::memset(p, 0xBE, std::min<uint32_t>(static_cast<uint32_t>(size), kFillBytes));
  return p;
}

// Copies `bytes` between blocks (the rounded sizes, so up to the rounded
// request of the smaller). In sanitizer builds the bytes past the usable
// ones of either block are poisoned and are copied one by one, unchecked.
void CopyBlock(void* to, const void* from, uint32_t bytes, int32_t size, uint32_t live) {
  const uint32_t usable = kPoison ? std::min({bytes, static_cast<uint32_t>(size), live}) : bytes;
  std::memcpy(to, from, usable);
  auto* t = static_cast<volatile uint8_t*>(to);
  auto* f = static_cast<const volatile uint8_t*>(from);
  for (uint32_t i = usable; i < bytes; ++i) t[i] = f[i];
}

bool IsQuarantined(const KrHeapArena* a, uint32_t off) {
  return kPoison && (SizeWord(a, off) & (kInUse | kQuarantined)) == (kInUse | kQuarantined);
}

// The heap lock: worker lock kind 0, a recursive mutex while a worker job
// runs and a no-op otherwise. Scoped so that an unwind from KrTerminate
// inside a nested call releases it.
class HeapLock {
 public:
  HeapLock() { KrWorkerLock(0); }
  ~HeapLock() { KrWorkerUnlock(0); }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;
};

uint32_t RoundUp8(int32_t size) { return (static_cast<uint32_t>(size) + 7u) & ~7u; }

// One of the two growing pools, seen through the heap record.
struct PoolRef {
  KrHeap* heap;
  KrHeapSettings* settings;
  KrHeapArena** start;       // current arena (main) or auxiliary arena
  KrHeapLargeBlock** large;  // the pool's large-block list
  bool main;

  uint32_t Threshold() const {
    int32_t t = main ? settings->mainLargeThreshold : settings->auxLargeThreshold;
    return t < 0 ? 0u : static_cast<uint32_t>(t);
  }
};

bool Current(KrHeap** heap, KrHeapSettings** settings) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !ctx->m_pHeap) return false;
  *heap = ctx->m_pHeap;
  *settings = &ctx->m_heapSettings;
  return true;
}

PoolRef MainPool(KrHeap* h, KrHeapSettings* s) {
  return PoolRef{h, s, &h->currentArena, &h->mainLargeBlocks, true};
}
PoolRef AuxPool(KrHeap* h, KrHeapSettings* s) {
  return PoolRef{h, s, &h->auxArena, &h->auxLargeBlocks, false};
}

int64_t Room(const KrHeap* h) {
  return static_cast<int64_t>(h->limit) - static_cast<int64_t>(h->inUse);
}

// ---- free lists -----------------------------------------------------------
//
// Each list is one ascending run; the class heads of the arena's bins point
// into it, so inserting and best fit start at the first block of the right
// size class and walk at most that class (a handful of blocks, since an
// arena holds few large free blocks) instead of the whole list.

void RingSet(KrHeapRingIndex* x, uint32_t pos, uint32_t value);

uint32_t NextBin(const KrHeapArenaBins* b, uint32_t bin) {
  uint32_t w = bin / 32;
  uint32_t bits = b->nonEmpty[w] & (~0u << (bin % 32));
  while (!bits) {
    if (++w == kBinWords) return kBinCount;
    bits = b->nonEmpty[w];
  }
  return w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
}

void SetLargest(KrHeapArena* a, KrHeapArenaBins* b, uint32_t largest) {
  if (a->largestFree == largest) return;
  a->largestFree = largest;
  if (b->ring && !b->searchStart) RingSet(b->ring, b->slot, largest);
}

uint32_t Head(const KrHeapArenaBins* b, uint32_t bin) { return uint32_t{b->head[bin]} * 8u; }
void SetHead(KrHeapArenaBins* b, uint32_t bin, uint32_t off) {
  b->head[bin] = static_cast<uint16_t>(off / 8u);
}

void ListRemove(KrHeapArena* a, uint32_t off) {
  KrHeapArenaBins* b = Bins(a);
  uint32_t p = FreePrev(a, off);
  uint32_t n = FreeNext(a, off);
  uint32_t size = BlockSize(a, off);
  if (b->binned) {
    uint32_t bin = BinOf(size);
    if (Head(b, bin) == off) {
      if (n && BinOf(BlockSize(a, n)) == bin) {
        SetHead(b, bin, n);
      } else {
        SetHead(b, bin, 0);
        b->nonEmpty[bin / 32] &= ~(1u << (bin % 32));
      }
    }
  }
  if (p) {
    FreeNext(a, p) = n;
  } else {
    a->freeHead = n;
  }
  if (n) {
    FreePrev(a, n) = p;
  } else {
    b->tail = p;
    SetLargest(a, b, p ? BlockSize(a, p) : 0);
  }
  a->totalFree -= size;
}

// Joins the list just before the first block at least as large.
void ListInsert(KrHeapArena* a, uint32_t off) {
  KrHeapArenaBins* b = Bins(a);
  uint32_t size = BlockSize(a, off);
  uint32_t prev = 0;
  uint32_t cur = a->freeHead;
  if (!b->binned) {
    while (cur && BlockSize(a, cur) < size) {
      prev = cur;
      cur = FreeNext(a, cur);
    }
  } else if (uint32_t bin = BinOf(size); Head(b, bin)) {
    cur = Head(b, bin);
    prev = FreePrev(a, cur);
    while (cur && BlockSize(a, cur) < size) {
      prev = cur;
      cur = FreeNext(a, cur);
    }
    if (cur == Head(b, bin)) SetHead(b, bin, off);
  } else {
    uint32_t above = NextBin(b, bin);
    cur = above < kBinCount ? Head(b, above) : 0;
    prev = cur ? FreePrev(a, cur) : b->tail;
    SetHead(b, bin, off);
    b->nonEmpty[bin / 32] |= 1u << (bin % 32);
  }
  FreePrev(a, off) = prev;
  FreeNext(a, off) = cur;
  if (prev) {
    FreeNext(a, prev) = off;
  } else {
    a->freeHead = off;
  }
  if (cur) {
    FreePrev(a, cur) = off;
  } else {
    b->tail = off;
    SetLargest(a, b, size);
  }
  a->totalFree += size;
}

// The first list block of at least r bytes: the smallest that fits.
uint32_t BestFit(const KrHeapArena* a, uint32_t r) {
  if (r > a->largestFree) return 0;
  const KrHeapArenaBins* b = Bins(a);
  uint32_t cur = a->freeHead;
  if (b->binned) {
    uint32_t bin = NextBin(b, BinOf(r));
    cur = bin < kBinCount ? Head(b, bin) : 0;
  }
  while (cur && BlockSize(a, cur) < r) cur = FreeNext(a, cur);
  return cur;
}

// Takes a free block off its list and hands out r bytes of it; a remainder
// of 16 bytes or more becomes a free block of its own.
void* TakeBlock(KrHeapArena* a, uint32_t off, uint32_t r) {
  ListRemove(a, off);
  uint32_t s = BlockSize(a, off);
  if (s - r >= kSplitMin) {
    uint32_t rest = off + kBlockHeader + r;
    SizeWord(a, rest) = s - r - kBlockHeader;
    PhysPrev(a, rest) = off;
    ListInsert(a, rest);
    uint32_t after = off + kBlockHeader + s;
    if (after < a->end) PhysPrev(a, after) = rest;
    s = r;
  }
  SizeWord(a, off) = s | kInUse;
  return Payload(a, off);
}

// Lays out a fresh arena (or fixed pool) as one free block. The memory
// holds the bookkeeping behind the total (PlatformBytes).
void LayOut(KrHeapArena* a, uint32_t total) {
  a->total = total;
  std::memset(Bins(a), 0, sizeof(KrHeapArenaBins));
  Bins(a)->binned = total <= kBinnedEnd ? 1 : 0;
  a->capacity = (total - kArenaHeader) & ~7u;
  a->end = kArenaHeader + a->capacity;
  a->freeHead = 0;
  a->largestFree = 0;
  a->totalFree = 0;
  a->prev = a->next = nullptr;
  SizeWord(a, kFirstBlock) = a->capacity - kBlockHeader;
  PhysPrev(a, kFirstBlock) = 0;
  ListInsert(a, kFirstBlock);
  Poison(Base(a) + kFirstBlock, a->capacity);
}

size_t PlatformBytes(uint32_t total) { return BinsOffset(total) + sizeof(KrHeapArenaBins); }

KrHeapArena* NewArena(uint32_t total) {
  auto* a = static_cast<KrHeapArena*>(BMallocEx(PlatformBytes(total)));
  if (a) LayOut(a, total);
  return a;
}

// An arena or fixed pool goes back to the platform as the platform gave it.
void FreeArenaMemory(KrHeapArena* a) {
  Unpoison(a, PlatformBytes(a->total));
  BFreeEx(a);
}

// ---- large blocks -----------------------------------------------------------

void* LargePayload(KrHeapLargeBlock* b) { return b + 1; }

KrHeapLargeBlock* FindLarge(KrHeapLargeBlock* head, const void* p) {
  for (KrHeapLargeBlock* b = head; b; b = b->next) {
    if (LargePayload(b) == p) return b;
  }
  return nullptr;
}

void* TakeLarge(const PoolRef& pool, uint32_t r) {
  int64_t total = static_cast<int64_t>(r) + kLargeCounted;
  if (total > Room(pool.heap)) return nullptr;
  auto* b = static_cast<KrHeapLargeBlock*>(BMallocEx(r + sizeof(KrHeapLargeBlock)));
  if (!b) return nullptr;
  b->total = static_cast<uint32_t>(total);
  b->reserved0 = 0;
  b->marker = kLargeMarker;
  b->reserved1 = 0;
  b->prev = nullptr;
  b->next = *pool.large;
  if (b->next) b->next->prev = b;
  *pool.large = b;
  pool.heap->inUse += b->total;
  return LargePayload(b);
}

void Unlink(KrHeapLargeBlock** head, KrHeapLargeBlock* b) {
  if (b->prev) {
    b->prev->next = b->next;
  } else {
    *head = b->next;
  }
  if (b->next) b->next->prev = b->prev;
}

void FreeLargeMemory(KrHeapLargeBlock* b) {
  Unpoison(LargePayload(b), b->total - kLargeCounted);
  BFreeEx(b);
}

void FreeLarge(const PoolRef& pool, KrHeapLargeBlock* b) {
  Unlink(pool.large, b);
  pool.heap->inUse -= b->total;
  FreeLargeMemory(b);
}

// Resizes a large block in place (the platform may move it); null leaves it
// as it was.
void* ResizeLarge(const PoolRef& pool, KrHeapLargeBlock* b, uint32_t r) {
  int64_t total = static_cast<int64_t>(r) + kLargeCounted;
  if (total > static_cast<int64_t>(pool.heap->limit) + b->total - pool.heap->inUse) return nullptr;
  uint32_t oldTotal = b->total;
  const uint32_t capacity = b->total - kLargeCounted;
  const uint32_t live = LiveBytes(LargePayload(b), capacity);
  Unpoison(LargePayload(b), capacity);
  auto* nb = static_cast<KrHeapLargeBlock*>(BRealloc(b, r + sizeof(KrHeapLargeBlock)));
  if (!nb) {
    Poison(static_cast<uint8_t*>(LargePayload(b)) + live, capacity - live);
    return nullptr;
  }
  nb->total = static_cast<uint32_t>(total);
  pool.heap->inUse = pool.heap->inUse - oldTotal + nb->total;
  if (nb->prev) {
    nb->prev->next = nb;
  } else {
    *pool.large = nb;
  }
  if (nb->next) nb->next->prev = nb;
  return LargePayload(nb);
}

void ReleaseLargeList(KrHeap* heap, KrHeapLargeBlock** head) {
  KrHeapLargeBlock* b = *head;
  while (b) {
    KrHeapLargeBlock* next = b->next;
    heap->inUse -= b->total;
    FreeLargeMemory(b);
    b = next;
  }
  *head = nullptr;
}

// ---- arena index ------------------------------------------------------------

}  // namespace

namespace {

KrHeapArenaIndex** IndexSlot(KrHeap* heap, KrHeapArena** ring) {
  return &heap->arenaIndex[ring == &heap->auxArena ? 0 : 1];
}

// ---- ring-order index (see KrHeapRingIndex) -----------------------------------

KrHeapRingIndex** RingSlot(KrHeap* heap, KrHeapArena** ring) {
  return &heap->ringIndex[ring == &heap->auxArena ? 0 : 1];
}

void RingSet(KrHeapRingIndex* x, uint32_t pos, uint32_t value) {
  uint32_t* best = RingBest(x);
  uint32_t i = x->capacity + pos;
  best[i] = value;
  for (i /= 2; i; i /= 2) {
    uint32_t m = std::max(best[2 * i], best[2 * i + 1]);
    if (best[i] == m) break;
    best[i] = m;
  }
}

// The first position at or after `from` whose arena has a block of at least
// r bytes, or -1.
int64_t RingFirstFrom(const KrHeapRingIndex* x, uint32_t node, uint32_t first, uint32_t count,
                      uint32_t from, uint32_t r) {
  const uint32_t* best = RingBest(x);
  if (first + count <= from || best[node] < r) return -1;
  if (count == 1) return first;
  const uint32_t half = count / 2;
  int64_t hit = RingFirstFrom(x, 2 * node, first, half, from, r);
  return hit >= 0 ? hit : RingFirstFrom(x, 2 * node + 1, first + half, half, from, r);
}

// The arena after `cur` in ring order that has a block of r bytes, `cur`
// when there is none; false when the index cannot answer.
bool RingFind(KrHeap* heap, KrHeapArena** ring, KrHeapArena* cur, uint32_t r,
              KrHeapArena** found) {
  const KrHeapRingIndex* x = *RingSlot(heap, ring);
  const KrHeapArenaBins* b = Bins(cur);
  if (!x || b->ring != x) return false;
  int64_t hit = RingFirstFrom(x, 1, 0, x->capacity, b->slot + 1, r);
  if (hit < 0) {
    hit = RingFirstFrom(x, 1, 0, x->capacity, 0, r);
    if (hit >= b->slot) hit = -1;
  }
  *found = hit < 0 ? cur : RingArenas(x)[hit];
  return true;
}

// `a` becomes the arena the ring's searches start from; the one before it
// gets its leaf brought up to date.
void SetSearchStart(KrHeapArena* before, KrHeapArena* a) {
  if (before == a) return;
  if (before) {
    KrHeapArenaBins* b = Bins(before);
    b->searchStart = 0;
    if (b->ring) RingSet(b->ring, b->slot, before->largestFree);
  }
  if (a) Bins(a)->searchStart = 1;
}

void RingForget(KrHeapArena* start) {
  if (!start) return;
  KrHeapArena* a = start;
  do {
    Bins(a)->ring = nullptr;
    a = a->next;
  } while (a != start);
}

void RingDrop(KrHeap* heap, KrHeapArena** ring) {
  KrHeapRingIndex** slot = RingSlot(heap, ring);
  if (!*slot) return;
  RingForget(*ring);
  BFreeEx(*slot);
  *slot = nullptr;
}

// Lays the whole ring out again from `start`, centred in a tree with room
// to grow at both ends. When the platform refuses, the heap goes on without.
void RingBuild(KrHeap* heap, KrHeapArena** ring, KrHeapArena* start) {
  RingDrop(heap, ring);
  if (!start) return;
  uint32_t n = 0;
  KrHeapArena* a = start;
  do {
    ++n;
    a = a->next;
  } while (a != start);
  uint64_t capacity = 64;
  while (capacity < 2 * static_cast<uint64_t>(n) + 32) capacity *= 2;
  if (capacity > (1u << 26)) return;
  const size_t bytes = sizeof(KrHeapRingIndex) +
                       static_cast<size_t>(capacity) * (2 * sizeof(uint32_t) + sizeof(KrHeapArena*));
  auto* x = static_cast<KrHeapRingIndex*>(BMallocEx(bytes));
  if (!x) return;
  std::memset(x, 0, bytes);
  x->capacity = static_cast<uint32_t>(capacity);
  x->lo = (x->capacity - n) / 2;
  x->hi = x->lo + n;
  x->live = n;
  uint32_t* best = RingBest(x);
  KrHeapArena** arenas = RingArenas(x);
  uint32_t pos = x->lo;
  a = start;
  do {
    arenas[pos] = a;
    best[x->capacity + pos] = a->largestFree;
    Bins(a)->ring = x;
    Bins(a)->slot = pos++;
    a = a->next;
  } while (a != start);
  for (uint32_t i = x->capacity - 1; i; --i) best[i] = std::max(best[2 * i], best[2 * i + 1]);
  *RingSlot(heap, ring) = x;
}

// Enters an arena just linked into the ring right before `from`. Positions
// follow the ring cyclically, so when `from` holds the first occupied
// position, both free ends lie between it and its ring predecessor.
void RingInsert(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a, KrHeapArena* from,
                bool becomesStart) {
  KrHeapRingIndex* x = *RingSlot(heap, ring);
  if (!x) return;
  uint32_t pos;
  const bool fromFirst = Bins(from)->ring == x && Bins(from)->slot == x->lo;
  if (fromFirst && becomesStart && x->lo > 0) {
    pos = --x->lo;
  } else if (fromFirst && !becomesStart && x->hi < x->capacity) {
    pos = x->hi++;
  } else {
    // Laid out from the arena that starts the searches next, so that the
    // following arenas find a free end again.
    RingBuild(heap, ring, becomesStart ? a : *ring);
    return;
  }
  RingArenas(x)[pos] = a;
  ++x->live;
  Bins(a)->ring = x;
  Bins(a)->slot = pos;
  RingSet(x, pos, a->largestFree);
}

void RingRemove(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a) {
  KrHeapRingIndex* x = *RingSlot(heap, ring);
  KrHeapArenaBins* b = Bins(a);
  if (!x || b->ring != x) return;
  KrHeapArena** arenas = RingArenas(x);
  arenas[b->slot] = nullptr;
  RingSet(x, b->slot, 0);
  b->ring = nullptr;
  --x->live;
  while (x->lo < x->hi && !arenas[x->lo]) ++x->lo;
  while (x->hi > x->lo && !arenas[x->hi - 1]) --x->hi;
}

// ---- address index ----------------------------------------------------------

void IndexDrop(KrHeap* heap, KrHeapArena** ring) {
  RingDrop(heap, ring);
  KrHeapArenaIndex** slot = IndexSlot(heap, ring);
  BFreeEx(*slot);
  *slot = nullptr;
}

KrHeapArenaIndex* IndexAlloc(uint32_t capacity) {
  const size_t bytes = sizeof(KrHeapArenaIndex) + (capacity - 1) * sizeof(KrHeapArena*);
  return static_cast<KrHeapArenaIndex*>(BMallocEx(bytes));
}

// A fresh index holding the ring's only arena.
void IndexStart(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a) {
  IndexDrop(heap, ring);
  KrHeapArenaIndex* index = IndexAlloc(64);
  if (!index) return;
  index->count = 1;
  index->capacity = 64;
  index->arenas[0] = a;
  *IndexSlot(heap, ring) = index;
}

// Both indexes of a ring whose only arena is `a`.
void IndexStartBoth(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a) {
  IndexStart(heap, ring, a);
  RingBuild(heap, ring, a);
}

uint32_t IndexLowerBound(const KrHeapArenaIndex* index, uintptr_t address) {
  uint32_t lo = 0;
  uint32_t hi = index->count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (reinterpret_cast<uintptr_t>(index->arenas[mid]) < address) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void IndexInsert(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a) {
  KrHeapArenaIndex** slot = IndexSlot(heap, ring);
  KrHeapArenaIndex* index = *slot;
  if (!index) return;
  if (index->count == index->capacity) {
    const uint32_t capacity = index->capacity * 2;
    KrHeapArenaIndex* grown = capacity > index->capacity ? IndexAlloc(capacity) : nullptr;
    if (!grown) {
      IndexDrop(heap, ring);
      return;
    }
    grown->count = index->count;
    grown->capacity = capacity;
    std::memcpy(grown->arenas, index->arenas, index->count * sizeof(KrHeapArena*));
    BFreeEx(index);
    *slot = index = grown;
  }
  const uint32_t at = IndexLowerBound(index, reinterpret_cast<uintptr_t>(a));
  std::memmove(index->arenas + at + 1, index->arenas + at,
               (index->count - at) * sizeof(KrHeapArena*));
  index->arenas[at] = a;
  ++index->count;
}

void IndexRemove(KrHeap* heap, KrHeapArena** ring, KrHeapArena* a) {
  KrHeapArenaIndex* index = *IndexSlot(heap, ring);
  if (!index) return;
  const uint32_t at = IndexLowerBound(index, reinterpret_cast<uintptr_t>(a));
  if (at >= index->count || index->arenas[at] != a) {
    IndexDrop(heap, ring);  // out of step: stop trusting it
    return;
  }
  std::memmove(index->arenas + at, index->arenas + at + 1,
               (index->count - at - 1) * sizeof(KrHeapArena*));
  --index->count;
}

// ---- arenas -----------------------------------------------------------------

// Whether the block range of `a` holds the header `hdr`; its offset into *off.
// Only addresses are compared, nothing is read first.
bool ArenaHolds(const KrHeapArena* a, uintptr_t hdr, uint32_t* off, bool* misaligned) {
  uintptr_t base = reinterpret_cast<uintptr_t>(a);
  if (hdr < base + kFirstBlock || hdr >= base + a->end) return false;
  uint32_t o = static_cast<uint32_t>(hdr - base);
  *misaligned = o % 8 != 0;  // blocks lie on 8-byte steps from offset 40
  *off = o;
  return true;
}

// The arena of the pool's ring whose block range holds the header of
// payload `p`, or null.
KrHeapArena* FindArena(const PoolRef& pool, const void* p, uint32_t* off) {
  KrHeapArena* start = *pool.start;
  if (!start) return nullptr;
  // Compared as integers: a foreign pointer may lie anywhere, even below 8.
  uintptr_t hdr = reinterpret_cast<uintptr_t>(p) - kBlockHeader;
  bool misaligned = false;
  // Most blocks freed lie in the arena allocations start from.
  if (ArenaHolds(start, hdr, off, &misaligned)) return misaligned ? nullptr : start;
  if (const KrHeapArenaIndex* index = *IndexSlot(pool.heap, pool.start)) {
    // The last arena that starts at or below the header.
    uint32_t at = IndexLowerBound(index, hdr + 1);
    if (at == 0) return nullptr;
    KrHeapArena* a = index->arenas[at - 1];
    if (!ArenaHolds(a, hdr, off, &misaligned) || misaligned) return nullptr;
    return a;
  }
  KrHeapArena* a = start;
  do {
    if (ArenaHolds(a, hdr, off, &misaligned)) return misaligned ? nullptr : a;
    a = a->next;
  } while (a != start);
  return nullptr;
}

// True for a block in use whose neighbours agree on where it lies; anything
// else (second frees, pointers into a payload) is left alone.
bool IsLiveBlock(const KrHeapArena* a, uint32_t off) {
  uint32_t word = SizeWord(a, off);
  if ((word & kInUse) == 0 || (word & 6u) != 0) return false;
  uint32_t size = word & ~7u;
  if (size > a->end - off - kBlockHeader) return false;
  uint32_t prev = PhysPrev(a, off);
  if (prev == 0) {
    if (off != kFirstBlock) return false;
  } else {
    if (prev < kFirstBlock || prev >= off || prev % 8 != 0) return false;
    if (prev + kBlockHeader + BlockSize(a, prev) != off) return false;
  }
  uint32_t next = off + kBlockHeader + size;
  if (next < a->end && PhysPrev(a, next) != off) return false;
  return true;
}

void ReleaseArena(const PoolRef& pool, KrHeapArena* a) {
  pool.heap->inUse -= a->total;
  IndexRemove(pool.heap, pool.start, a);
  RingRemove(pool.heap, pool.start, a);
  if (a->next == a) {
    *pool.start = nullptr;
    if (pool.main) pool.heap->mainPoolReady = 0;
  } else {
    a->prev->next = a->next;
    a->next->prev = a->prev;
    if (*pool.start == a) {
      *pool.start = a->next;
      SetSearchStart(nullptr, a->next);
    }
  }
  FreeArenaMemory(a);
}

void ReleaseRing(KrHeap* heap, KrHeapArena** start) {
  IndexDrop(heap, start);
  KrHeapArena* first = *start;
  if (first) {
    KrHeapArena* a = first;
    do {
      KrHeapArena* next = a->next;
      heap->inUse -= a->total;
      FreeArenaMemory(a);
      a = next;
    } while (a != first);
  }
  *start = nullptr;
}

// Frees a live arena block, merging it with free neighbours.
void FreeBlock(const PoolRef& pool, KrHeapArena* a, uint32_t off) {
  uint32_t size = BlockSize(a, off);
  SizeWord(a, off) = size;
  uint32_t prev = PhysPrev(a, off);
  uint32_t next = off + kBlockHeader + size;
  bool nextFree = next < a->end && !InUse(a, next);
  bool prevFree = prev != 0 && !InUse(a, prev);
  uint32_t block = off;
  if (nextFree) {
    ListRemove(a, next);
    size += BlockSize(a, next) + kBlockHeader;
  }
  if (prevFree) {
    ListRemove(a, prev);
    size += BlockSize(a, prev) + kBlockHeader;
    block = prev;
  }
  SizeWord(a, block) = size;
  uint32_t after = block + kBlockHeader + size;
  if (after < a->end) PhysPrev(a, after) = block;
  ListInsert(a, block);
  if (a->capacity == BlockSize(a, a->freeHead) + kBlockHeader) ReleaseArena(pool, a);
}

// Adds an arena for a request of r bytes just before `from` in the ring.
KrHeapArena* Grow(const PoolRef& pool, KrHeapArena* from, uint32_t r) {
  int64_t need = static_cast<int64_t>(r) + kArenaHeader + kBlockHeader;
  int64_t room = Room(pool.heap);
  int64_t def =
      from == *pool.start ? pool.settings->currentArenaSize : pool.settings->otherArenaSize;
  if (def < need && need > room) return nullptr;
  int64_t size = std::min(std::max(def, need), room);
  if (size < 56 || size > INT32_MAX) return nullptr;
  KrHeapArena* a = NewArena(static_cast<uint32_t>(size));
  if (!a) return nullptr;
  a->next = from;
  a->prev = from->prev;
  from->prev->next = a;
  from->prev = a;
  pool.heap->inUse += a->total;
  IndexInsert(pool.heap, pool.start, a);
  RingInsert(pool.heap, pool.start, a, from, pool.main && pool.settings->arenaPolicy == 1);
  return a;
}

// The arena part of an allocation (steps after the large path): best fit in
// the start arena, then the first arena of the ring that can hold r, then a
// new arena. Null when nothing can be found or grown.
void* ArenaMalloc(const PoolRef& pool, uint32_t r) {
  KrHeapArena* cur = *pool.start;
  if (!cur) return nullptr;
  if (r <= cur->largestFree) {
    if (uint32_t off = BestFit(cur, r)) return TakeBlock(cur, off, r);
  }
  KrHeapArena* a = cur;
  if (!RingFind(pool.heap, pool.start, cur, r, &a)) {
    a = cur->next;
    while (a != cur && a->largestFree < r) a = a->next;
  }
  if (a != cur) {
    if (uint32_t off = BestFit(a, r)) return TakeBlock(a, off, r);
  }
  KrHeapArena* grown = Grow(pool, a, r);
  if (!grown) return nullptr;
  if (pool.main && pool.settings->arenaPolicy == 1) {
    SetSearchStart(*pool.start, grown);
    *pool.start = grown;
  }
  uint32_t off = BestFit(grown, r);
  return off ? TakeBlock(grown, off, r) : nullptr;
}

// ---- the quarantine (sanitizer builds) ----------------------------------------

KrHeapQuarantine::Ring* RingOf(const PoolRef& pool) {
  KrHeapQuarantine* q = pool.heap->quarantine;
  return q ? &q->rings[pool.main ? 1 : 0] : nullptr;
}

// The oldest quarantined block rejoins its arena's free list.
void Evict(const PoolRef& pool, KrHeapQuarantine::Ring* ring) {
  const uint32_t at = ring->first;
  KrHeapArena* a = ring->arena[at];
  const uint32_t off = ring->off[at];
  ring->first = (at + 1) % KrHeapQuarantine::kBlocks;
  --ring->count;
  ring->bytes -= BlockSize(a, off);
  SizeWord(a, off) &= ~kQuarantined;
  FreeBlock(pool, a, off);
}

// Frees every quarantined block of the pool; false when there was none.
bool FlushQuarantine(const PoolRef& pool) {
  KrHeapQuarantine::Ring* ring = RingOf(pool);
  if (!ring || ring->count == 0) return false;
  while (ring->count) Evict(pool, ring);
  return true;
}

// Forgets the pool's quarantined blocks (their arenas are being released).
void DropQuarantine(KrHeap* heap, bool main) {
  if (heap->quarantine) std::memset(&heap->quarantine->rings[main ? 1 : 0], 0,
                                    sizeof(KrHeapQuarantine::Ring));
}

uint64_t QuarantinedBytes(const KrHeap* heap, bool main) {
  return heap->quarantine ? heap->quarantine->rings[main ? 1 : 0].bytes : 0;
}

// Frees a live arena block: poisoned, then held back with the guards on.
void ReleaseBlock(const PoolRef& pool, KrHeapArena* a, uint32_t off) {
  const uint32_t size = BlockSize(a, off);
  Poison(Payload(a, off), size);
  if (kPoison && g_guards && !pool.heap->quarantine) {
    auto* q = static_cast<KrHeapQuarantine*>(BMallocEx(sizeof(KrHeapQuarantine)));
    if (q) std::memset(q, 0, sizeof(KrHeapQuarantine));
    pool.heap->quarantine = q;
  }
  KrHeapQuarantine::Ring* ring = kPoison && g_guards ? RingOf(pool) : nullptr;
  if (!ring) {
    FreeBlock(pool, a, off);
    return;
  }
  while (ring->count == KrHeapQuarantine::kBlocks ||
         (ring->count && ring->bytes + size > KrHeapQuarantine::kBytes)) {
    Evict(pool, ring);
  }
  SizeWord(a, off) |= kQuarantined;
  const uint32_t at = (ring->first + ring->count) % KrHeapQuarantine::kBlocks;
  ring->arena[at] = a;
  ring->off[at] = off;
  ++ring->count;
  ring->bytes += size;
}

void* PoolMallocOnce(const PoolRef& pool, int32_t size) {
  uint32_t want = RoundUp8(size);
  if (want >= pool.Threshold()) {
    if (void* p = TakeLarge(pool, want)) return Handed(p, want, size);
  }
  void* p = ArenaMalloc(pool, want + RedZone());
  if (!p) return nullptr;
  const uint32_t capacity = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p) - kBlockHeader);
  return Handed(p, capacity & ~7u, size);
}

// A request the pool cannot serve empties the quarantine and is tried again.
bool SetUpAuxPool(KrHeap* heap, KrHeapSettings* settings);
void SetUpMainPool(KrHeap* heap, KrHeapSettings* settings);

void* PoolMalloc(const PoolRef& pool, int32_t size) {
  void* p = PoolMallocOnce(pool, size);
  if (p || !FlushQuarantine(pool)) return p;
  // The flush may have given the pool's last arena back.
  if (pool.main && !pool.heap->mainPoolReady) SetUpMainPool(pool.heap, pool.settings);
  if (!pool.main && !pool.heap->auxArena && !SetUpAuxPool(pool.heap, pool.settings)) return nullptr;
  if (pool.main && !pool.heap->mainPoolReady) return nullptr;
  return PoolMallocOnce(pool, size);
}

// Exhaustion: small requests end in KrTerminate (which unwinds); only when it
// returns does the caller see null.
void* Exhausted(int32_t size) {
  if (size < kKrLargeThreshold) KrTerminate();
  return nullptr;
}

// Arena blocks are far more common than large blocks, so the ring is asked
// first; a pointer can never be in both.
void PoolFree(const PoolRef& pool, void* p) {
  uint32_t off = 0;
  KrHeapArena* a = FindArena(pool, p, &off);
  if (!a) {
    if (KrHeapLargeBlock* b = FindLarge(*pool.large, p)) FreeLarge(pool, b);
    return;
  }
  if (pool.main && (!pool.heap->enabled || !pool.heap->mainPoolReady)) return;
  if (!IsLiveBlock(a, off)) {
    if (IsQuarantined(a, off)) ReportFreedBlock(p);
    return;
  }
  ReleaseBlock(pool, a, off);
}

using MallocFn = void* (*)(int32_t);
using FreeFn = void (*)(void*);

// Move to a fresh block; null leaves the old one as it was.
void* MoveBlock(void* p, uint32_t oldSize, uint32_t live, int32_t size, MallocFn alloc,
                FreeFn release) {
  void* q = alloc(size);
  if (!q) return nullptr;
  CopyBlock(q, p, std::min(oldSize, RoundUp8(size)), size, live);
  release(p);
  return q;
}

void* PoolRealloc(const PoolRef& pool, void* p, int32_t size, MallocFn alloc, FreeFn release) {
  uint32_t want = RoundUp8(size);
  uint32_t r = want + RedZone();  // an arena block's bytes
  uint32_t threshold = pool.Threshold();
  uint32_t off = 0;
  KrHeapArena* a = FindArena(pool, p, &off);
  if (!a) {
    KrHeapLargeBlock* b = FindLarge(*pool.large, p);
    if (!b) return nullptr;
    uint32_t s = b->total - kLargeCounted;
    uint32_t live = LiveBytes(p, s);
    if (want < threshold) {
      void* q = alloc(size);
      if (!q) return nullptr;
      CopyBlock(q, p, std::min(want, s), size, live);
      FreeLarge(pool, b);
      return q;
    }
    if (void* q = ResizeLarge(pool, b, want)) {
      SetLive(q, want, size);
      return q;
    }
    return MoveBlock(p, s, live, size, alloc, release);
  }
  if (!IsLiveBlock(a, off)) {
    if (IsQuarantined(a, off)) ReportFreedBlock(p);
    return nullptr;
  }
  uint32_t s = BlockSize(a, off);
  uint32_t live = LiveBytes(p, s);
  if (want >= threshold) {
    if (void* q = TakeLarge(pool, want)) {
      SetLive(q, want, size);
      CopyBlock(q, p, std::min(s, want), size, live);
      release(p);
      return q;
    }
    return MoveBlock(p, s, live, size, alloc, release);
  }
  if (r == s) {
    SetLive(p, s, size);
    return p;
  }
  if (r < s) {
    SetLive(p, s, size);
    if (s - r < kSplitMin) return p;
    uint32_t rest = off + kBlockHeader + r;
    SizeWord(a, rest) = (s - r - kBlockHeader) | kInUse;
    PhysPrev(a, rest) = off;
    uint32_t after = off + kBlockHeader + s;
    if (after < a->end) PhysPrev(a, after) = rest;
    SizeWord(a, off) = r | kInUse;
    release(Payload(a, rest));
    return p;
  }
  uint32_t next = off + kBlockHeader + s;
  if (next < a->end && !InUse(a, next) &&
      static_cast<uint64_t>(s) + kBlockHeader + BlockSize(a, next) >= r) {
    ListRemove(a, next);
    uint32_t joined = s + kBlockHeader + BlockSize(a, next);
    uint32_t after = off + kBlockHeader + joined;
    if (joined - r >= kSplitMin) {
      uint32_t rest = off + kBlockHeader + r;
      SizeWord(a, rest) = joined - r - kBlockHeader;
      PhysPrev(a, rest) = off;
      ListInsert(a, rest);
      if (after < a->end) PhysPrev(a, after) = rest;
      SizeWord(a, off) = r | kInUse;
    } else {
      if (after < a->end) PhysPrev(a, after) = off;
      SizeWord(a, off) = joined | kInUse;
    }
    SetLive(p, BlockSize(a, off), size);
    return p;
  }
  return MoveBlock(p, s, live, size, alloc, release);
}

// Creates the main pool's first arena. Platform refusal lowers the limit
// step by step; below 2 MiB the engine terminates. Should termination be
// suppressed, the set-up gives up instead of retrying for ever.
void SetUpMainPool(KrHeap* heap, KrHeapSettings* settings) {
  if (heap->limit < 1048576) heap->limit = 1048576;
  for (;;) {
    settings->currentArenaSize = kKrArenaSize;
    settings->otherArenaSize = kKrArenaSize;
    settings->mainLargeThreshold = kKrLargeThreshold;
    settings->auxLargeThreshold = kKrLargeThreshold;
    if (KrHeapArena* a = NewArena(kKrArenaSize)) {
      a->prev = a->next = a;
      heap->currentArena = a;
      heap->inUse += a->total;
      IndexStartBoth(heap, &heap->currentArena, a);
      SetSearchStart(nullptr, a);
      heap->mainPoolReady = 1;
      return;
    }
    heap->limit -= 204800;
    if (heap->limit < 2097152) {
      KrTerminate();
      return;
    }
  }
}

// The auxiliary pool starts with one arena of the "otherwise" size.
bool SetUpAuxPool(KrHeap* heap, KrHeapSettings* settings) {
  int32_t size = settings->otherArenaSize;
  KrHeapArena* a = size >= 56 ? NewArena(static_cast<uint32_t>(size)) : nullptr;
  if (!a) {
    KrTerminate();
    return false;
  }
  a->prev = a->next = a;
  heap->auxArena = a;
  heap->inUse += a->total;
  IndexStartBoth(heap, &heap->auxArena, a);
  SetSearchStart(nullptr, a);
  return true;
}

void CreateFixedPool(KrHeapArena** slot, int32_t size) {
  auto* a = static_cast<KrHeapArena*>(BMallocEx(PlatformBytes(static_cast<uint32_t>(size))));
  if (!a) {
    KrTerminate();
    return;
  }
  LayOut(a, static_cast<uint32_t>(size));
  *slot = a;
}

bool InPool(const KrHeapArena* pool, uintptr_t addr) {
  if (!pool) return false;
  uintptr_t base = reinterpret_cast<uintptr_t>(pool);
  return addr >= base + kFirstBlock && addr < base + pool->end;
}

KrHeapSettings* CurrentSettings() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? &ctx->m_heapSettings : nullptr;
}

}  // namespace

// ---- main pool ----------------------------------------------------------------

namespace {

// A main-pool request; `asked` tells whether the pool was asked at all (a
// null answer is then exhaustion).
void* MainMalloc(int32_t size, bool* asked) {
  *asked = false;
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return nullptr;
  if (!heap->mainPoolReady) SetUpMainPool(heap, settings);
  if (size < 1 || !heap->mainPoolReady || !heap->enabled) return nullptr;
  *asked = true;
  HeapLock lock;
  return PoolMalloc(MainPool(heap, settings), size);
}

}  // namespace

void* KrMalloc(int32_t size) {
  bool asked = false;
  void* p = MainMalloc(size, &asked);
  return p || !asked ? p : Exhausted(size);
}

void* KrMallocOrNull(int32_t size) {
  bool asked = false;
  return MainMalloc(size, &asked);
}

void KrFree(void* p) {
  if (!p) return;
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return;
  HeapLock lock;
  PoolFree(MainPool(heap, settings), p);
}

void* KrCalloc(int32_t count, int32_t size) {
  int64_t bytes = static_cast<int64_t>(count) * size;
  if (bytes > INT32_MAX || bytes < INT32_MIN) return nullptr;
  bytes = (bytes + 7) & ~int64_t{7};
  if (bytes > INT32_MAX) return nullptr;
  void* p = KrMalloc(static_cast<int32_t>(bytes));
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

void* KrRealloc(void* p, int32_t size) {
  if (!p) return KrMalloc(size);
  if (size == 0) {
    KrFree(p);
    return nullptr;
  }
  if (size < 0) return nullptr;
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return nullptr;
  HeapLock lock;
  return PoolRealloc(MainPool(heap, settings), p, size, KrMalloc, KrFree);
}

// ---- auxiliary pool -------------------------------------------------------------

void* KrAuxMalloc(int32_t size) {
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return nullptr;
  if (!heap->auxArena && !SetUpAuxPool(heap, settings)) return nullptr;
  if (size < 1) return nullptr;
  void* p = PoolMalloc(AuxPool(heap, settings), size);
  return p ? p : Exhausted(size);
}

void KrAuxFree(void* p) {
  if (!p) return;
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return;
  PoolFree(AuxPool(heap, settings), p);
}

void* KrAuxRealloc(void* p, int32_t size) {
  if (!p) return KrAuxMalloc(size);
  if (size == 0) {
    KrAuxFree(p);
    return nullptr;
  }
  if (size < 0) return nullptr;
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return nullptr;
  return PoolRealloc(AuxPool(heap, settings), p, size, KrAuxMalloc, KrAuxFree);
}

// ---- fixed pools --------------------------------------------------------------------

KrHeapArena* KrPoolOfSize(int32_t size) {
  KrHeapSettings* s = CurrentSettings();
  if (!s) return nullptr;
  return size >= 65536 ? s->largePool : s->smallPool;
}

KrHeapArena* KrPoolOfAddress(const void* p) {
  KrHeapSettings* s = CurrentSettings();
  if (!s) return nullptr;
  uintptr_t addr = reinterpret_cast<uintptr_t>(p);
  if (InPool(s->largePool, addr)) return s->largePool;
  if (InPool(s->smallPool, addr)) return s->smallPool;
  return nullptr;
}

void* KrPoolAlloc(int32_t size) {
  if (size < 1) return nullptr;
  KrHeapArena* pool = KrPoolOfSize(size);
  if (!pool) return nullptr;
  uint32_t r = RoundUp8(size) + RedZone();
  uint32_t off = BestFit(pool, r);
  if (!off) return nullptr;
  void* p = TakeBlock(pool, off, r);
  return Handed(p, BlockSize(pool, off), size);
}

void KrPoolFree(void* p) {
  if (!p) return;
  KrHeapSettings* s = CurrentSettings();
  if (!s) return;
  uintptr_t hdr = reinterpret_cast<uintptr_t>(p) - kBlockHeader;
  KrHeapArena* pool = InPool(s->largePool, hdr)   ? s->largePool
                      : InPool(s->smallPool, hdr) ? s->smallPool
                                                  : nullptr;
  if (!pool) return;
  // Pool blocks keep no reliable physical-previous word: find the block by
  // walking the pool, which also rejects pointers that are not block starts.
  uint32_t target = static_cast<uint32_t>(hdr - reinterpret_cast<uintptr_t>(pool));
  uint32_t prev = 0;
  uint32_t off = kFirstBlock;
  while (off < pool->end && off < target) {
    prev = off;
    off += kBlockHeader + BlockSize(pool, off);
  }
  if (off != target || !InUse(pool, off)) return;
  uint32_t size = BlockSize(pool, off);
  Poison(Payload(pool, off), size);
  uint32_t next = off + kBlockHeader + size;
  if (next < pool->end && !InUse(pool, next)) {
    ListRemove(pool, next);
    size += BlockSize(pool, next) + kBlockHeader;
  }
  if (prev && !InUse(pool, prev)) {
    ListRemove(pool, prev);
    size += BlockSize(pool, prev) + kBlockHeader;
    off = prev;
  }
  SizeWord(pool, off) = size;
  ListInsert(pool, off);
}

// ---- life cycle -----------------------------------------------------------------------

void KrHeapInit(int64_t& budget) {
  if (KrHeapSettings* s = CurrentSettings()) {
    s->currentArenaSize = kKrArenaSize;
    s->otherArenaSize = kKrArenaSize;
    s->mainLargeThreshold = kKrLargeThreshold;
    s->auxLargeThreshold = kKrLargeThreshold;
    s->arenaPolicy = 0;
  }
  // Budgets of 2 GiB and more would not fit the signed 32-bit limit: clamp
  // first, so a large host budget gives the largest limit, never a wrapped one.
  budget = std::clamp<int64_t>(budget, 0, INT32_MAX) - kKrHeapReservedBytes;
}

void KrHeapCreate() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return;
  auto* heap = static_cast<KrHeap*>(BMalloc(sizeof(KrHeap)));
  if (!heap) {
    KrTerminate();
    return;
  }
  std::memset(heap, 0, sizeof(KrHeap));
  heap->enabled = 1;
  ctx->m_pHeap = heap;
}

void KrCreateLargePool() {
  if (KrHeapSettings* s = CurrentSettings()) CreateFixedPool(&s->largePool, kKrLargeFixedPoolSize);
}

void KrCreateSmallPool() {
  if (KrHeapSettings* s = CurrentSettings()) CreateFixedPool(&s->smallPool, kKrSmallFixedPoolSize);
}

void KrFreeLargePool() {
  KrHeapSettings* s = CurrentSettings();
  if (!s || !s->largePool) return;
  FreeArenaMemory(s->largePool);
  s->largePool = nullptr;
}

void KrFreeSmallPool() {
  KrHeapSettings* s = CurrentSettings();
  if (!s || !s->smallPool) return;
  FreeArenaMemory(s->smallPool);
  s->smallPool = nullptr;
}

void KrHeapDestroy() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx || !ctx->m_pHeap) return;
  IndexDrop(ctx->m_pHeap, &ctx->m_pHeap->auxArena);
  IndexDrop(ctx->m_pHeap, &ctx->m_pHeap->currentArena);
  BFreeEx(ctx->m_pHeap->quarantine);
  BFree(ctx->m_pHeap);
  ctx->m_pHeap = nullptr;
}

void KrAuxRelease() {
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return;
  DropQuarantine(heap, false);
  ReleaseRing(heap, &heap->auxArena);
  ReleaseLargeList(heap, &heap->auxLargeBlocks);
}

void KrHeapReleaseMainPool() {
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings)) return;
  HeapLock lock;
  DropQuarantine(heap, true);
  ReleaseRing(heap, &heap->currentArena);
  ReleaseLargeList(heap, &heap->mainLargeBlocks);
  heap->mainPoolReady = 0;
}

void KrHeapReleaseSpareBuffer(void* buffer) {
  if (buffer) BFreeEx(buffer);
  KrEngineContext* ctx = KrGetContext();
  if (ctx && ctx->m_pHeap) ctx->m_pHeap->spareBuffer = nullptr;
}

void KrHeapSetArenaPolicy(int32_t hostFormatCode) {
  KrHeapSettings* s = CurrentSettings();
  if (!s) return;
  int32_t c = hostFormatCode;
  bool grow = c == 0 || (c >= 2 && c <= 5) || (c >= 7 && c <= 18) || c == 20 || c == 35 || c == 40;
  s->arenaPolicy = grow ? 1 : 0;
}

// ---- headroom checks ------------------------------------------------------------------

KrHeapFreeFigures KrHeapGetFreeFigures(const KrHeap* heap) {
  KrHeapFreeFigures f;
  if (!heap) return f;
  // The room a further arena could still take, less its headers.
  int64_t room = Room(heap);
  int64_t tail = room >= kArenaHeader ? ((room - kArenaHeader) & ~int64_t{7}) - kBlockHeader : 0;
  if (tail < 0) tail = 0;
  // Quarantined blocks count as the free space they stand for.
  f.totalFree = tail + static_cast<int64_t>(QuarantinedBytes(heap, true));
  f.largestFree = tail;
  if (KrHeapArena* first = heap->currentArena) {
    KrHeapArena* a = first;
    do {
      f.totalFree += a->totalFree;
      f.largestFree = std::max<int64_t>(f.largestFree, a->largestFree);
      a = a->next;
    } while (a != first);
  }
  return f;
}

namespace {

int64_t ScreenBytes(const KrHeapEngineFigures& fig) {
  return std::max<int64_t>(fig.colourDepth, 8) / 8 * fig.screenWidth * fig.screenHeight;
}

int64_t Reserve(const KrHeap* heap, int64_t cap) {
  int64_t quarter = heap ? heap->limit / 4 : 0;
  return std::min(std::max<int64_t>(quarter, 1048576), cap);
}

}  // namespace

bool KrHeapIsLowWith(const KrHeap* heap, const KrHeapEngineFigures& fig, int64_t* totalFree,
                     int64_t* wanted, int64_t* screenBytes) {
  KrHeapFreeFigures f = KrHeapGetFreeFigures(heap);
  int64_t screen = ScreenBytes(fig);
  if (screen + 524288 > f.largestFree) return true;
  int64_t cap = fig.hostFormatCode == 6 ? (screen + 1048576) * 2 : 2097152;
  int64_t reserve = Reserve(heap, cap);
  int64_t need =
      fig.keepsPageImages ? screen * 10 - fig.pageImageBytes + reserve : screen + reserve;
  if (totalFree) *totalFree = f.totalFree;
  if (wanted) *wanted = need;
  if (screenBytes) *screenBytes = screen;
  return need > f.totalFree;
}

bool KrHeapIsLowForScreenWith(const KrHeap* heap, const KrHeapEngineFigures& fig, int flag) {
  KrHeapFreeFigures f = KrHeapGetFreeFigures(heap);
  int64_t screen = ScreenBytes(fig);
  if (screen + 524288 > f.largestFree) return true;
  int64_t reserve = Reserve(heap, 2097152);
  if (flag == 0) return screen + reserve > f.totalFree;
  return screen * 10 - fig.pageImageBytes + reserve > f.totalFree;
}

bool KrHeapIsLow(int64_t* totalFree, int64_t* wanted, int64_t* screenBytes) {
  KrEngineContext* ctx = KrGetContext();
  return KrHeapIsLowWith(ctx ? ctx->m_pHeap : nullptr, KrHeapGetEngineFigures(), totalFree, wanted,
                         screenBytes);
}

bool KrHeapIsLowForScreen(int flag) {
  KrEngineContext* ctx = KrGetContext();
  return KrHeapIsLowForScreenWith(ctx ? ctx->m_pHeap : nullptr, KrHeapGetEngineFigures(), flag);
}

int64_t KrHeapFreeTotal() {
  KrEngineContext* ctx = KrGetContext();
  return KrHeapGetFreeFigures(ctx ? ctx->m_pHeap : nullptr).totalFree;
}

int64_t KrHeapLargestBlock() {
  KrEngineContext* ctx = KrGetContext();
  return KrHeapGetFreeFigures(ctx ? ctx->m_pHeap : nullptr).largestFree;
}

KrHeapEngineFigures KrHeapGetEngineFigures() {
  KrHeapEngineFigures fig;
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return fig;
  fig.screenWidth = ctx->m_nCurScreenWidth;
  fig.screenHeight = ctx->m_nCurScreenHeight;
  fig.colourDepth = ctx->m_nColorDepth;
  fig.hostFormatCode = KrGetHostFormatCode();
  // The page-image cache is the viewer's: it answers through the document
  // hooks (none installed: no images held).
  fig.keepsPageImages = KrDocumentPageImages(&fig.pageImageBytes);
  return fig;
}

// ---- sanitizer controls -----------------------------------------------------------------

bool KrHeapIsPoisoned() { return kPoison; }

void KrHeapSetGuards(bool on) {
#if defined(KR_HEAP_POISON)
  if (!on) KrHeapFlushQuarantine();
  g_guards = on;
#else
  (void)on;
#endif
}

void KrHeapFlushQuarantine() {
  KrHeap* heap;
  KrHeapSettings* settings;
  if (!Current(&heap, &settings) || !heap->quarantine) return;
  FlushQuarantine(AuxPool(heap, settings));
  HeapLock lock;
  FlushQuarantine(MainPool(heap, settings));
}
