#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrHeap_p.h"
#include "platform/BMemory.h"

using namespace krheap;

namespace {

// Platform allocator that counts what the heap takes, can refuse, and
// catches leaks and foreign releases.
struct CountingAllocator {
  std::map<void*, size_t> live;
  int refusals = 0;        // requests refused so far
  bool refuseAll = false;  // refuse every request
  size_t refuseFrom = 0;   // refuse requests of at least this size (0: off)
  int refuseNext = 0;      // refuse the next N requests
  size_t refuseExactly = 0;  // refuse requests of exactly this size (0: off)
  bool foreignRelease = false;

  bool Refuse(size_t size) {
    if (refuseAll || (refuseFrom && size >= refuseFrom) || refuseNext > 0 ||
        (refuseExactly && size == refuseExactly)) {
      if (refuseNext > 0) --refuseNext;
      ++refusals;
      return true;
    }
    return false;
  }
};

CountingAllocator* g_alloc = nullptr;

void* CountAllocate(size_t size) {
  if (g_alloc->Refuse(size)) return nullptr;
  void* p = std::malloc(size);
  g_alloc->live[p] = size;
  return p;
}

void CountRelease(void* p) {
  auto it = g_alloc->live.find(p);
  if (it == g_alloc->live.end()) {
    g_alloc->foreignRelease = true;
    return;
  }
  g_alloc->live.erase(it);
  std::free(p);
}

void* CountReallocate(void* p, size_t size) {
  if (g_alloc->Refuse(size)) return nullptr;
  auto it = g_alloc->live.find(p);
  if (it == g_alloc->live.end()) {
    g_alloc->foreignRelease = true;
    return nullptr;
  }
  g_alloc->live.erase(it);
  void* q = std::realloc(p, size);
  g_alloc->live[q] = size;
  return q;
}

const BAllocator kCounting = {CountAllocate, CountRelease, CountReallocate};

uint32_t OffsetIn(const KrHeapArena* a, const void* p) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - Base(a)) - kBlockHeader;
}

// Walks an arena and checks every rule of the block format: blocks tile the
// arena, links agree, no two free blocks touch, the free list holds exactly
// the free blocks in ascending order, and the header totals match.
std::string CheckArena(const KrHeapArena* a, bool physLinks = true) {
  std::ostringstream why;
  if (a->end != kArenaHeader + a->capacity) why << "end word; ";
  uint32_t off = kFirstBlock, prev = 0, freeCount = 0, freeBytes = 0, largest = 0;
  bool prevFree = false;
  while (off < a->end) {
    uint32_t size = BlockSize(a, off);
    if (size < 8 || (SizeWord(a, off) & 6u)) why << "bad size at " << off << "; ";
    if (physLinks && PhysPrev(a, off) != prev) why << "phys prev at " << off << "; ";
    bool isFree = !InUse(a, off);
    if (isFree && prevFree) why << "adjacent free at " << off << "; ";
    if (isFree) {
      ++freeCount;
      freeBytes += size;
      largest = std::max(largest, size);
    }
    prevFree = isFree;
    prev = off;
    off += kBlockHeader + size;
  }
  if (off != a->end) why << "blocks overrun end; ";
  uint32_t listCount = 0, listBytes = 0, last = 0, back = 0;
  for (uint32_t cur = a->freeHead; cur; cur = FreeNext(a, cur)) {
    if (InUse(a, cur)) why << "in-use block on list; ";
    if (BlockSize(a, cur) < last) why << "list not ascending; ";
    if (physLinks && FreePrev(a, cur) != back) why << "list back link; ";
    last = BlockSize(a, cur);
    back = cur;
    listBytes += last;
    if (++listCount > freeCount + 1) break;
  }
  if (listCount != freeCount) why << "list holds " << listCount << " of " << freeCount << "; ";
  if (listBytes != a->totalFree || freeBytes != a->totalFree) why << "total free word; ";
  if (largest != a->largestFree) why << "largest free word; ";
  return why.str();
}

// The size-class heads agree with the free list: each names the first list
// block of its class, the bit map marks exactly the classes present, and
// the tail is the last block.
std::string CheckBins(const KrHeapArena* a) {
  std::ostringstream why;
  const KrHeapArenaBins* b = Bins(a);
  std::vector<uint32_t> first(kBinCount, 0);
  uint32_t last = 0;
  for (uint32_t cur = a->freeHead; cur; cur = FreeNext(a, cur)) {
    uint32_t bin = BinOf(BlockSize(a, cur));
    if (!first[bin]) first[bin] = cur;
    last = cur;
  }
  if (!b->binned) return b->tail != last ? "tail; " : "";
  for (uint32_t bin = 0; bin < kBinCount; ++bin) {
    if (b->head[bin] * 8u != first[bin]) why << "head of class " << bin << "; ";
    bool marked = (b->nonEmpty[bin / 32] >> (bin % 32)) & 1u;
    if (marked != (first[bin] != 0)) why << "mark of class " << bin << "; ";
  }
  if (b->tail != last) why << "tail; ";
  return why.str();
}

std::vector<uint32_t> FreeListSizes(const KrHeapArena* a) {
  std::vector<uint32_t> sizes;
  for (uint32_t cur = a->freeHead; cur; cur = FreeNext(a, cur)) sizes.push_back(BlockSize(a, cur));
  return sizes;
}

std::vector<KrHeapArena*> Ring(KrHeapArena* start) {
  std::vector<KrHeapArena*> ring;
  if (!start) return ring;
  KrHeapArena* a = start;
  do {
    ring.push_back(a);
    a = a->next;
  } while (a != start && ring.size() < 10000);
  return ring;
}

// The ring-order index, when the ring has one: it holds every arena of the
// ring once, at positions whose order is a rotation of the ring order, with
// each leaf equal to the arena's largest free size (but the leaf of the
// arena the searches start from, which only that arena marks, and which is
// never searched) and every inner node the larger of its children.
std::string CheckRingIndex(KrHeapArena* const& start) {
  std::ostringstream why;
  KrHeap* heap = KrGetContext()->m_pHeap;
  const KrHeapRingIndex* x = heap->ringIndex[&start == &heap->auxArena ? 0 : 1];
  std::vector<KrHeapArena*> ring = Ring(start);
  if (!x) {
    for (KrHeapArena* a : ring) {
      if (Bins(a)->ring) why << "arena points to a dropped index; ";
    }
    return why.str();
  }
  const uint32_t* best = RingBest(x);
  KrHeapArena* const* arenas = RingArenas(x);
  std::vector<KrHeapArena*> byPosition;
  for (uint32_t pos = 0; pos < x->capacity; ++pos) {
    KrHeapArena* a = arenas[pos];
    const bool lags = a != nullptr && a == start;
    if (!lags && best[x->capacity + pos] != (a ? a->largestFree : 0)) why << "leaf " << pos << "; ";
    if (!a) continue;
    if ((Bins(a)->searchStart != 0) != (a == start)) why << "search start mark at " << pos << "; ";
    if (pos < x->lo || pos >= x->hi) why << "arena outside the live range; ";
    if (Bins(a)->ring != x || Bins(a)->slot != pos) why << "back link at " << pos << "; ";
    byPosition.push_back(a);
  }
  for (uint32_t i = 1; i < x->capacity; ++i) {
    if (best[i] != std::max(best[2 * i], best[2 * i + 1])) why << "node " << i << "; ";
  }
  if (x->live != ring.size() || byPosition.size() != ring.size()) {
    why << "index holds " << byPosition.size() << " of " << ring.size() << " arenas; ";
    return why.str();
  }
  if (!ring.empty()) {
    auto at = std::find(byPosition.begin(), byPosition.end(), ring[0]);
    if (at == byPosition.end()) return why.str() + "current arena missing; ";
    std::rotate(byPosition.begin(), at, byPosition.end());
    if (byPosition != ring) why << "positions do not follow the ring; ";
  }
  return why.str();
}

// Bytes read one by one: under AddressSanitizer the heap's headers and
// free space are poisoned, and this file is built without the checks that
// a library copy would still make.
std::vector<uint8_t> RawBytes(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out(n);
  const volatile uint8_t* from = p;
  for (size_t i = 0; i < n; ++i) out[i] = from[i];
  return out;
}

void Fill(void* p, size_t n, uint8_t seed) {
  auto* b = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
}

bool Holds(const void* p, size_t n, uint8_t seed) {
  auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != static_cast<uint8_t>(seed + i * 7)) return false;
  }
  return true;
}

class HeapTest : public ::testing::Test {
 protected:
  // These tests pin the exact block layout: in sanitizer builds they run
  // without the red zones and the quarantine (the poisoning stays).
  void SetUp() override {
    KrHeapSetGuards(false);
    g_alloc = &m_alloc;
    BSetAllocator(&kCounting);
    KrSetContext(&m_ctx);
    int64_t budget = 64 << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    ASSERT_NE(m_ctx.m_pHeap, nullptr);
    m_ctx.m_pHeap->limit = static_cast<int32_t>(budget);
  }

  void TearDown() override {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    EXPECT_TRUE(m_alloc.live.empty()) << m_alloc.live.size() << " platform blocks leaked";
    EXPECT_FALSE(m_alloc.foreignRelease);
    KrSetContext(nullptr);
    BSetAllocator(nullptr);
    KrHeapSetGuards(true);
    g_alloc = nullptr;
  }

  KrHeap* heap() { return m_ctx.m_pHeap; }
  KrHeapSettings& settings() { return m_ctx.m_heapSettings; }

  KrHeapArena* ArenaOf(const void* p) {
    for (KrHeapArena* a : Ring(heap()->currentArena)) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      if (b >= Base(a) + kFirstBlock + kBlockHeader && b < Base(a) + a->end) return a;
    }
    return nullptr;
  }
  uint32_t SizeOf(const void* p) {
    KrHeapArena* a = ArenaOf(p);
    return a ? BlockSize(a, OffsetIn(a, p)) : 0;
  }

  // inUse must equal what both pools hold from the platform.
  void CheckHeap() {
    uint64_t counted = 0;
    for (KrHeapArena** start : {&heap()->currentArena, &heap()->auxArena}) {
      std::vector<KrHeapArena*> ring;
      for (KrHeapArena* a : Ring(*start)) {
        ASSERT_EQ(CheckArena(a), "");
        ASSERT_EQ(CheckBins(a), "");
        counted += a->total;
        ring.push_back(a);
      }
      ASSERT_EQ(CheckRingIndex(*start), "");
      // The address-ordered index, when the heap keeps one, lists exactly
      // the ring's arenas.
      if (const KrHeapArenaIndex* index = heap()->arenaIndex[start == &heap()->auxArena ? 0 : 1]) {
        std::sort(ring.begin(), ring.end());
        ASSERT_EQ(std::vector<KrHeapArena*>(index->arenas, index->arenas + index->count), ring);
      }
    }
    for (KrHeapLargeBlock* list : {heap()->mainLargeBlocks, heap()->auxLargeBlocks}) {
      for (KrHeapLargeBlock* b = list; b; b = b->next) {
        ASSERT_EQ(b->marker, kLargeMarker);
        counted += b->total;
      }
    }
    ASSERT_EQ(counted, heap()->inUse);
  }

  // Uses up the current arena so that the next request must grow.
  std::vector<void*> FillCurrentArena() {
    std::vector<void*> blocks;
    if (!heap()->currentArena) blocks.push_back(KrMalloc(8));
    KrHeapArena* a = heap()->currentArena;
    while (a->largestFree >= 8) {
      blocks.push_back(KrMalloc(static_cast<int32_t>(std::min<uint32_t>(a->largestFree, 8192))));
    }
    return blocks;
  }

  CountingAllocator m_alloc;
  KrEngineContext m_ctx;
};

// ---- rounding, splitting, merging ---------------------------------------------------

TEST_F(HeapTest, RequestsRoundUpToEightBytes) {
  struct Case {
    int32_t request;
    uint32_t payload;
  } cases[] = {{1, 8}, {7, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}, {1000, 1000}, {10232, 10232}};
  for (const Case& c : cases) {
    void* p = KrMalloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(SizeOf(p), c.payload) << c.request;
    KrFree(p);
  }
}

TEST_F(HeapTest, SizesBelowOneYieldNullWithoutTerminating) {
  for (int32_t size : {0, -1, -8, INT32_MIN}) {
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrMalloc(size); }), 0) << size;
    EXPECT_EQ(p, nullptr) << size;
    EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrAuxMalloc(size); }), 0) << size;
    EXPECT_EQ(p, nullptr) << size;
    EXPECT_EQ(KrPoolAlloc(size), nullptr) << size;
  }
}

TEST_F(HeapTest, RoundedRequestsFromTheThresholdTakeLargeBlocks) {
  void* arena = KrMalloc(10232);  // 10,232 stays below the threshold
  uint32_t before = heap()->inUse;
  void* large = KrMalloc(10233);  // rounds to 10,240
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(ArenaOf(arena), heap()->currentArena);
  EXPECT_EQ(ArenaOf(large), nullptr);
  EXPECT_EQ(heap()->inUse - before, 10240u + 16u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 8, 0u);
  Fill(large, 10240, 3);
  KrFree(large);
  EXPECT_EQ(heap()->inUse, before);
  EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
  KrFree(arena);
}

// A free hole of `hole` bytes between blocks in use, then one request.
TEST_F(HeapTest, SplitLeavesNoRemainderBelowSixteen) {
  struct Case {
    uint32_t hole;
    int32_t request;
    uint32_t handedOut;
    uint32_t remainder;  // 0: none
  } cases[] = {
      {32, 24, 32, 0},  // 8 left: the whole block goes
      {32, 17, 32, 0},  // rounds to 24, 8 left
      {32, 16, 16, 8},  // 16 left: split, remainder 16 - 8
      {40, 24, 24, 8}, {48, 8, 8, 32},
  };
  for (const Case& c : cases) {
    void* a = KrMalloc(64);
    void* hole = KrMalloc(static_cast<int32_t>(c.hole));
    void* b = KrMalloc(64);
    KrFree(hole);
    void* p = KrMalloc(c.request);
    ASSERT_EQ(p, hole) << "best fit takes the hole of " << c.hole;
    EXPECT_EQ(SizeOf(p), c.handedOut) << c.hole << "/" << c.request;
    KrHeapArena* arena = ArenaOf(p);
    uint32_t next = OffsetIn(arena, p) + kBlockHeader + SizeOf(p);
    if (c.remainder) {
      EXPECT_FALSE(InUse(arena, next));
      EXPECT_EQ(BlockSize(arena, next), c.remainder);
    } else {
      EXPECT_EQ(next, OffsetIn(arena, b));
    }
    EXPECT_EQ(CheckArena(arena), "");
    KrFree(p);
    KrFree(a);
    KrFree(b);
  }
}

TEST_F(HeapTest, FreeMergesWithFreeNeighbours) {
  struct Case {
    const char* name;
    bool freePrev, freeNext;
    uint32_t merged;  // size of the block holding B afterwards
  } cases[] = {
      {"neither", false, false, 64},
      {"next", false, true, 64 + 64 + 8},
      {"previous", true, false, 64 + 64 + 8},
      {"both", true, true, 64 * 3 + 16},
  };
  for (const Case& c : cases) {
    void* guard = KrMalloc(64);
    void* a = KrMalloc(64);
    void* b = KrMalloc(64);
    void* n = KrMalloc(64);
    void* after = KrMalloc(64);
    KrHeapArena* arena = ArenaOf(b);
    if (c.freePrev) KrFree(a);
    if (c.freeNext) KrFree(n);
    KrFree(b);
    void* holder = c.freePrev ? a : b;
    uint32_t off = OffsetIn(arena, holder);
    EXPECT_FALSE(InUse(arena, off)) << c.name;
    EXPECT_EQ(BlockSize(arena, off), c.merged) << c.name;
    void* follower = c.freeNext ? after : n;  // the block behind the merged one
    EXPECT_EQ(PhysPrev(arena, OffsetIn(arena, follower)), off) << c.name;
    EXPECT_EQ(CheckArena(arena), "") << c.name;
    if (!c.freePrev) KrFree(a);
    if (!c.freeNext) KrFree(n);
    KrFree(after);
    KrFree(guard);
  }
}

TEST_F(HeapTest, FreeListIsAscendingMostRecentFirstAmongEquals) {
  std::vector<void*> holes, guards;
  for (int32_t size : {48, 16, 32, 16}) {
    holes.push_back(KrMalloc(size));
    guards.push_back(KrMalloc(8));
  }
  KrHeapArena* arena = heap()->currentArena;
  for (void* p : holes) KrFree(p);
  std::vector<uint32_t> sizes = FreeListSizes(arena);
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_EQ(std::vector<uint32_t>(sizes.begin(), sizes.begin() + 4),
            (std::vector<uint32_t>{16, 16, 32, 48}));
  EXPECT_EQ(arena->freeHead, OffsetIn(arena, holes[3])) << "later 16-byte block first";
  EXPECT_EQ(FreeNext(arena, arena->freeHead), OffsetIn(arena, holes[1]));
  // Best fit: a 9..16-byte request takes the head.
  EXPECT_EQ(KrMalloc(12), holes[3]);
  EXPECT_EQ(KrMalloc(24), holes[2]);
  EXPECT_EQ(CheckArena(arena), "");
}

// ---- exhaustion ---------------------------------------------------------------------

TEST_F(HeapTest, ExhaustionTerminatesBelowTenKibAndYieldsNullAbove) {
  std::vector<void*> fill;
  KrHeapArena* arena = nullptr;
  auto prepare = [&] {
    for (void* p : fill) KrFree(p);
    fill.clear();
    for (int i = 0; i < 6; ++i) fill.push_back(KrMalloc(10232));
    arena = heap()->currentArena;
    heap()->limit = static_cast<int32_t>(heap()->inUse);  // no room to grow
  };
  struct Case {
    int32_t request;
    int32_t recovery;  // what the recovery point sees
    bool served;
  } cases[] = {
      {10239, -1, false},  // rounds up to the large path, but is a small request
      {10240, 0, false},  {50000, 0, false},
      {4100, -1, false},  {4000, 0, true},  // still fits what is left of the arena
  };
  for (const Case& c : cases) {
    prepare();
    ASSERT_EQ(arena->largestFree, 65488u - 6 * 10240u);
    m_ctx.m_status.nStatus = 1;
    void* p = nullptr;
    EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrMalloc(c.request); }), c.recovery) << c.request;
    EXPECT_EQ(m_ctx.m_status.nStatus, c.recovery == -1 ? -1 : 1) << "out-of-memory recorded";
    EXPECT_EQ(p != nullptr, c.served) << c.request;
    if (p) KrFree(p);
    heap()->limit = 64 << 20;
    CheckHeap();
  }
  for (void* p : fill) KrFree(p);
}

TEST_F(HeapTest, PlatformRefusalWhileGrowingTerminates) {
  std::vector<void*> fill = FillCurrentArena();
  m_alloc.refuseAll = true;
  void* p = nullptr;
  EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrMalloc(100); }), -1);
  EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrMalloc(20000); }), 0);
  EXPECT_EQ(p, nullptr);
  m_alloc.refuseAll = false;
  CheckHeap();
  for (void* q : fill) KrFree(q);
}

TEST_F(HeapTest, MainPoolSetUpLowersTheLimitThenTerminates) {
  heap()->limit = 3 << 20;
  m_alloc.refuseAll = true;
  EXPECT_EQ(KrWithRecoveryPoint([] { KrMalloc(8); }), -1);
  // 3 MiB less six steps of 204,800 is the first value below 2 MiB.
  EXPECT_EQ(m_alloc.refusals, 6);
  EXPECT_EQ(heap()->limit, (3 << 20) - 6 * 204800);
  EXPECT_EQ(heap()->mainPoolReady, 0);
  m_alloc.refuseAll = false;

  heap()->limit = 8 << 20;
  m_alloc.refusals = 0;
  m_alloc.refuseNext = 2;
  void* p = nullptr;
  EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrMalloc(8); }), 0);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(heap()->limit, (8 << 20) - 2 * 204800);
  EXPECT_EQ(heap()->mainPoolReady, 1);
  KrFree(p);
}

TEST_F(HeapTest, MainPoolSetUpRaisesALowLimitToOneMib) {
  heap()->limit = 1000;
  void* p = KrMalloc(8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap()->limit, 1048576);
  KrFree(p);
}

// ---- arenas -------------------------------------------------------------------------

TEST_F(HeapTest, WhollyFreeArenaGoesBackAndThePoolSetsUpAgain) {
  std::vector<void*> blocks;
  for (int i = 0; i < 50; ++i) blocks.push_back(KrMalloc(8 + i * 24));
  size_t platformBlocks = m_alloc.live.size();
  uint32_t arenaBytes = heap()->currentArena->total;
  uint32_t inUse = heap()->inUse;
  // Free in a scrambled order; every intermediate state stays consistent.
  for (size_t i = 0; i < blocks.size(); ++i) {
    KrFree(blocks[(i * 17) % blocks.size()]);
    if (i + 1 < blocks.size()) {
      ASSERT_EQ(CheckArena(heap()->currentArena), "");
    }
  }
  EXPECT_EQ(heap()->currentArena, nullptr);
  EXPECT_EQ(heap()->mainPoolReady, 0);
  EXPECT_EQ(heap()->inUse, inUse - arenaBytes);
  EXPECT_EQ(m_alloc.live.size(), platformBlocks - 1);
  void* p = KrMalloc(8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap()->mainPoolReady, 1);
  EXPECT_EQ(heap()->inUse, inUse);
  KrFree(p);
}

TEST_F(HeapTest, GrownArenaBecomesCurrentOnlyUnderPolicyOne) {
  for (int32_t policy : {0, 1}) {
    settings().arenaPolicy = policy;
    std::vector<void*> fill = FillCurrentArena();
    KrHeapArena* first = heap()->currentArena;
    void* p = KrMalloc(100);
    ASSERT_NE(p, nullptr);
    KrHeapArena* grown = ArenaOf(p);
    ASSERT_NE(grown, first);
    EXPECT_EQ(grown->total, 65536u);
    EXPECT_EQ(grown->next, first) << "joins the ring before the arena the search stopped at";
    EXPECT_EQ(heap()->currentArena, policy == 1 ? grown : first) << policy;
    CheckHeap();
    // Emptying the grown arena gives it back; the other one stays.
    KrFree(p);
    EXPECT_EQ(Ring(heap()->currentArena).size(), 1u);
    EXPECT_EQ(heap()->currentArena, first);
    for (void* q : fill) KrFree(q);
  }
}

TEST_F(HeapTest, ArenaGrowsToTheNeedAndIsCutToTheRoom) {
  std::vector<void*> fill = FillCurrentArena();
  settings().currentArenaSize = 1024;  // default below the need
  void* p = KrMalloc(4000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ArenaOf(p)->total, 4000u + 48u);
  EXPECT_EQ(SizeOf(p), 4000u);
  KrFree(p);
  settings().currentArenaSize = kKrArenaSize;
  // With only 30,000 bytes of room the new arena is cut to the room.
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 30000;
  p = KrMalloc(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ArenaOf(p)->total, 30000u);
  EXPECT_EQ(ArenaOf(p)->capacity, (30000u - 40u) & ~7u);
  CheckHeap();
  KrFree(p);
  for (void* q : fill) KrFree(q);
}

// ---- realloc --------------------------------------------------------------------------

TEST_F(HeapTest, ReallocMovesBetweenArenaAndLargeBlocks) {
  void* keep = KrMalloc(8);  // keeps the arena when p leaves it
  void* p = KrMalloc(100);
  Fill(p, 100, 1);
  uint32_t inUse = heap()->inUse;
  void* large = KrRealloc(p, 20000);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(ArenaOf(large), nullptr);
  EXPECT_EQ(heap()->inUse, inUse + 20000 + 16);
  EXPECT_TRUE(Holds(large, 100, 1));
  Fill(large, 20000, 2);

  void* grown = KrRealloc(large, 40000);  // large to large: resized in place
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(heap()->inUse, inUse + 40000 + 16);
  EXPECT_TRUE(Holds(grown, 20000, 2));
  EXPECT_EQ(heap()->mainLargeBlocks, reinterpret_cast<KrHeapLargeBlock*>(grown) - 1);

  void* back = KrRealloc(grown, 500);  // into an arena, keeping 504 bytes
  ASSERT_NE(back, nullptr);
  EXPECT_NE(ArenaOf(back), nullptr);
  EXPECT_EQ(SizeOf(back), 504u);
  EXPECT_TRUE(Holds(back, 504, 2));
  EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
  EXPECT_EQ(heap()->inUse, inUse);
  CheckHeap();
  KrFree(back);
  KrFree(keep);
}

TEST_F(HeapTest, ReallocInPlace) {
  void* guard = KrMalloc(8);
  void* p = KrMalloc(64);
  void* q = KrMalloc(64);
  Fill(p, 64, 9);
  KrHeapArena* arena = ArenaOf(p);
  // Shrinking by fewer than 16 bytes changes nothing.
  EXPECT_EQ(KrRealloc(p, 56), p);
  EXPECT_EQ(KrRealloc(p, 49), p);
  EXPECT_EQ(SizeOf(p), 64u);
  // By 16 or more: the tail becomes a free block.
  EXPECT_EQ(KrRealloc(p, 48), p);
  EXPECT_EQ(SizeOf(p), 48u);
  EXPECT_EQ(CheckArena(arena), "");
  EXPECT_EQ(FreeListSizes(arena).front(), 8u);
  // Growing into the free block behind takes all of it when less than 16 would be left.
  EXPECT_EQ(KrRealloc(p, 56), p);
  EXPECT_EQ(SizeOf(p), 64u);
  EXPECT_TRUE(Holds(p, 48, 9));
  EXPECT_EQ(CheckArena(arena), "");
  // With q freed, p grows into it and splits off the rest.
  KrFree(q);
  EXPECT_EQ(KrRealloc(p, 80), p);
  EXPECT_EQ(SizeOf(p), 80u);
  EXPECT_EQ(CheckArena(arena), "");
  // Shrinking next to a free block merges the tail into it.
  EXPECT_EQ(KrRealloc(p, 16), p);
  EXPECT_EQ(SizeOf(p), 16u);
  EXPECT_EQ(CheckArena(arena), "");
  EXPECT_EQ(KrRealloc(p, 16), p);  // equal size
  KrFree(p);
  KrFree(guard);
}

TEST_F(HeapTest, ReallocGrowingPastANeighbourInUseMoves) {
  void* p = KrMalloc(32);
  void* wall = KrMalloc(8);
  Fill(p, 32, 4);
  void* q = KrRealloc(p, 200);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  EXPECT_TRUE(Holds(q, 32, 4));
  EXPECT_FALSE(InUse(ArenaOf(p), OffsetIn(ArenaOf(p), p)));
  CheckHeap();
  KrFree(q);
  KrFree(wall);
}

TEST_F(HeapTest, FailedResizeLeavesTheOldBlockIntact) {
  void* small = KrMalloc(100);
  Fill(small, 100, 5);
  std::vector<void*> fill = FillCurrentArena();
  void* large = KrMalloc(30000);
  Fill(large, 30000, 6);
  heap()->limit = static_cast<int32_t>(heap()->inUse);  // nothing more may be taken

  EXPECT_EQ(KrRealloc(large, 60000), nullptr);
  EXPECT_TRUE(Holds(large, 30000, 6));
  EXPECT_EQ(KrRealloc(small, 20000), nullptr);
  EXPECT_TRUE(Holds(small, 100, 5));
  EXPECT_TRUE(InUse(ArenaOf(small), OffsetIn(ArenaOf(small), small)));
  // A small target that cannot be met terminates, and the block still stands.
  EXPECT_EQ(KrWithRecoveryPoint([&] { KrRealloc(large, 5000); }), -1);
  EXPECT_TRUE(Holds(large, 30000, 6));
  // The platform refusing an in-place resize falls back to moving, which fails too.
  heap()->limit = 64 << 20;
  m_alloc.refuseFrom = 50000;
  EXPECT_EQ(KrRealloc(large, 60000), nullptr);
  EXPECT_TRUE(Holds(large, 30000, 6));
  m_alloc.refuseFrom = 0;
  CheckHeap();
  KrFree(large);
  KrFree(small);
  for (void* p : fill) KrFree(p);
}

TEST_F(HeapTest, ReallocEdgeArguments) {
  void* p = KrRealloc(nullptr, 24);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SizeOf(p), 24u);
  void* keep = KrMalloc(8);
  EXPECT_EQ(KrRealloc(p, -5), nullptr);
  EXPECT_TRUE(InUse(ArenaOf(p), OffsetIn(ArenaOf(p), p)));
  EXPECT_EQ(KrRealloc(p, 0), nullptr);
  EXPECT_FALSE(InUse(ArenaOf(p), OffsetIn(ArenaOf(p), p)));
  // A block no longer in use, or a pointer the heap never gave, yields null.
  EXPECT_EQ(KrRealloc(p, 16), nullptr);
  EXPECT_EQ(KrRealloc(p, 20000), nullptr);
  int local = 0;
  EXPECT_EQ(KrRealloc(&local, 16), nullptr);
  EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
  CheckHeap();
  KrFree(keep);
}

TEST_F(HeapTest, CallocZeroFillsAndRejectsOverflow) {
  void* guard = KrMalloc(8);
  void* dirty = KrMalloc(64);
  std::memset(dirty, 0xAB, 64);
  KrFree(dirty);
  auto* p = static_cast<uint8_t*>(KrCalloc(3, 7));  // 21 bytes, zeroed over 24
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SizeOf(p), 24u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0) << i;
  KrFree(p);
  EXPECT_EQ(KrCalloc(65536, 65536), nullptr);
  EXPECT_EQ(KrCalloc(INT32_MAX, 2), nullptr);
  EXPECT_EQ(KrCalloc(-1, 8), nullptr);
  EXPECT_EQ(KrCalloc(0, 8), nullptr);
  KrFree(guard);
}

// ---- flags and release --------------------------------------------------------------

TEST_F(HeapTest, ClearedEnabledFlagKeepsArenaBlocksButFreesLargeOnes) {
  void* small = KrMalloc(40);
  void* large = KrMalloc(20000);
  uint32_t inUse = heap()->inUse;
  heap()->enabled = 0;
  EXPECT_EQ(KrMalloc(16), nullptr);
  KrFree(small);
  EXPECT_TRUE(InUse(ArenaOf(small), OffsetIn(ArenaOf(small), small)));
  KrFree(large);
  EXPECT_EQ(heap()->inUse, inUse - 20016);
  EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
  heap()->enabled = 1;
  KrFree(small);
  EXPECT_EQ(heap()->currentArena, nullptr);
}

TEST_F(HeapTest, ReleaseMainPoolGivesEverythingBack) {
  size_t platformBefore = m_alloc.live.size();  // record and fixed pools
  void* aux = KrAuxMalloc(100);
  size_t withAux = m_alloc.live.size();
  uint32_t auxBytes = heap()->inUse;
  settings().arenaPolicy = 1;
  for (int i = 0; i < 400; ++i) KrMalloc(300 + i);  // several arenas
  for (int i = 0; i < 5; ++i) KrMalloc(15000 + i * 1000);
  EXPECT_GT(Ring(heap()->currentArena).size(), 2u);
  KrHeapReleaseMainPool();
  EXPECT_EQ(heap()->currentArena, nullptr);
  EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
  EXPECT_EQ(heap()->mainPoolReady, 0);
  EXPECT_EQ(heap()->inUse, auxBytes);
  EXPECT_EQ(m_alloc.live.size(), withAux);
  Fill(aux, 100, 8);  // the auxiliary pool keeps its contents
  void* p = KrMalloc(8);
  EXPECT_NE(p, nullptr);
  EXPECT_TRUE(Holds(aux, 100, 8));
  KrAuxRelease();
  KrHeapReleaseMainPool();
  EXPECT_EQ(heap()->inUse, 0u);
  EXPECT_EQ(m_alloc.live.size(), platformBefore);
}

TEST_F(HeapTest, SpareBufferIsReleasedAndCleared) {
  heap()->spareBuffer = BMallocEx(1000);
  KrHeapReleaseSpareBuffer(heap()->spareBuffer);
  EXPECT_EQ(heap()->spareBuffer, nullptr);
  KrHeapReleaseSpareBuffer(nullptr);
}

// ---- ignored frees ----------------------------------------------------------------------

TEST_F(HeapTest, FreesOfPointersThatAreNotLiveBlocksChangeNothing) {
  void* a = KrMalloc(64);
  std::memset(a, 0, 64);
  void* b = KrMalloc(64);
  void* c = KrMalloc(64);
  void* big = KrMalloc(20000);
  void* aux = KrAuxMalloc(64);
  void* pooled = KrPoolAlloc(64);
  KrFree(b);
  KrHeapArena* arena = heap()->currentArena;
  const std::vector<uint8_t> before = RawBytes(Base(arena), arena->total);
  uint8_t heapBefore[sizeof(KrHeap)];
  std::memcpy(heapBefore, heap(), sizeof(KrHeap));
  int local = 0;
  void* outside = std::malloc(64);
  auto* bytes = static_cast<uint8_t*>(a);
  std::vector<void*> bad = {
      b,                         // second free
      bytes + 8,                 // inside a payload
      bytes + 4,                 // misaligned
      bytes + 64,                // the next block's header
      Base(arena) + 8,           // inside the arena header
      Base(arena) + arena->end,  // just past the arena
      static_cast<uint8_t*>(big) + 16,
      &local,
      outside,
      reinterpret_cast<void*>(1),
      reinterpret_cast<void*>(8),
      aux,     // belongs to the other pool
      pooled,  // a fixed-pool block
  };
  for (void* p : bad) {
    KrFree(p);
    ASSERT_TRUE(RawBytes(Base(arena), before.size()) == before) << p;
    ASSERT_EQ(std::memcmp(heapBefore, heap(), sizeof(KrHeap)), 0) << p;
  }
  for (void* p : bad) {
    if (p == aux) continue;
    KrAuxFree(p);
  }
  for (void* p : bad) {
    if (p == pooled) continue;
    KrPoolFree(p);
  }
  EXPECT_TRUE(RawBytes(Base(arena), before.size()) == before);
  EXPECT_EQ(std::memcmp(heapBefore, heap(), sizeof(KrHeap)), 0);
  CheckHeap();
  std::free(outside);
  KrFree(a);
  KrFree(c);
  KrFree(big);
  KrAuxFree(aux);
  KrPoolFree(pooled);
}

// ---- auxiliary pool ---------------------------------------------------------------------

TEST_F(HeapTest, AuxPoolSetsUpOnDemandAndIsReleasedWhole) {
  EXPECT_EQ(heap()->auxArena, nullptr);
  void* p = KrAuxMalloc(1);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(heap()->auxArena, nullptr);
  EXPECT_EQ(heap()->auxArena->total, 65536u);
  EXPECT_EQ(heap()->currentArena, nullptr) << "the main pool is separate";
  KrAuxFree(p);
  EXPECT_EQ(heap()->auxArena, nullptr) << "a wholly free last arena goes back";

  std::vector<void*> blocks;
  for (int i = 0; i < 300; ++i) blocks.push_back(KrAuxMalloc(500));  // grows a second arena
  KrHeapArena* start = heap()->auxArena;
  EXPECT_EQ(Ring(start).size(), 3u);
  EXPECT_EQ(heap()->auxArena, start) << "grown arenas never become the start";
  void* large = KrAuxMalloc(12000);
  EXPECT_EQ(heap()->auxLargeBlocks, reinterpret_cast<KrHeapLargeBlock*>(large) - 1);
  Fill(blocks[0], 500, 7);
  void* moved = KrAuxRealloc(blocks[0], 30000);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(Holds(moved, 500, 7));
  void* back = KrAuxRealloc(moved, 600);
  EXPECT_TRUE(Holds(back, 500, 7));
  CheckHeap();
  KrAuxRelease();
  EXPECT_EQ(heap()->auxArena, nullptr);
  EXPECT_EQ(heap()->auxLargeBlocks, nullptr);
  EXPECT_EQ(heap()->inUse, 0u);
  EXPECT_NE(KrAuxMalloc(8), nullptr);  // sets itself up again
}

TEST_F(HeapTest, AuxPoolSetUpRefusedTerminates) {
  m_alloc.refuseAll = true;
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(KrWithRecoveryPoint([&] { p = KrAuxMalloc(8); }), -1);
  EXPECT_EQ(heap()->auxArena, nullptr);
  m_alloc.refuseAll = false;
}

// ---- fixed pools ------------------------------------------------------------------------

TEST_F(HeapTest, FixedPoolsAreLaidOutAsOneFreeBlock) {
  struct Case {
    KrHeapArena* pool;
    uint32_t capacity, first;
  } cases[] = {{settings().smallPool, 32728, 32720}, {settings().largePool, 459736, 459728}};
  for (const Case& c : cases) {
    ASSERT_NE(c.pool, nullptr);
    EXPECT_EQ(c.pool->capacity, c.capacity);
    EXPECT_EQ(c.pool->freeHead, kFirstBlock);
    EXPECT_EQ(BlockSize(c.pool, kFirstBlock), c.first);
  }
}

TEST_F(HeapTest, PoolChoiceBySize) {
  struct Case {
    int32_t size;
    bool large;
  } cases[] = {{-1, false},    {0, false},    {100, false},
               {65535, false}, {65536, true}, {INT32_MAX, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(KrPoolOfSize(c.size), c.large ? settings().largePool : settings().smallPool)
        << c.size;
  }
  EXPECT_EQ(KrPoolAlloc(65535), nullptr) << "from the small pool, which cannot hold it";
  void* p = KrPoolAlloc(65536);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(KrPoolOfAddress(p), settings().largePool);
  void* q = KrPoolAlloc(100);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(KrPoolOfAddress(q), settings().smallPool);
  KrPoolFree(p);
  KrPoolFree(q);
}

TEST_F(HeapTest, PoolOfAddressTestsTheBlockRange) {
  for (KrHeapArena* pool : {settings().largePool, settings().smallPool}) {
    uint8_t* base = Base(pool);
    EXPECT_EQ(KrPoolOfAddress(base + kFirstBlock), pool);
    EXPECT_EQ(KrPoolOfAddress(base + pool->end - 1), pool);
    EXPECT_EQ(KrPoolOfAddress(base + kFirstBlock - 1), nullptr);
    EXPECT_EQ(KrPoolOfAddress(base + pool->end), nullptr);
  }
  int local;
  EXPECT_EQ(KrPoolOfAddress(&local), nullptr);
  EXPECT_EQ(KrPoolOfAddress(nullptr), nullptr);
}

TEST_F(HeapTest, PoolExhaustionYieldsNullAndFreesMerge) {
  KrHeapArena* pool = settings().smallPool;
  void* a = KrPoolAlloc(1000);
  void* b = KrPoolAlloc(2000);
  void* c = KrPoolAlloc(3000);
  void* rest = KrPoolAlloc(static_cast<int32_t>(pool->largestFree));
  ASSERT_TRUE(a && b && c && rest);
  EXPECT_EQ(pool->freeHead, 0u);
  EXPECT_EQ(KrPoolAlloc(1), nullptr);
  KrPoolFree(rest);
  KrPoolFree(a);
  KrPoolFree(c);  // merges with the free rest behind it
  EXPECT_EQ(FreeListSizes(pool).size(), 2u);
  KrPoolFree(c);  // second free: ignored
  KrPoolFree(static_cast<uint8_t*>(b) + 8);
  EXPECT_EQ(FreeListSizes(pool).size(), 2u);
  KrPoolFree(b);  // merges both ways
  EXPECT_EQ(FreeListSizes(pool), (std::vector<uint32_t>{32720}));
  EXPECT_EQ(CheckArena(pool, false), "");
  EXPECT_EQ(KrPoolAlloc(32720), a);
  KrPoolFree(a);
}

// ---- settings -------------------------------------------------------------------------

TEST_F(HeapTest, ArenaPolicyByHostFormatCode) {
  std::map<int32_t, int32_t> expected;
  for (int32_t code = -5; code <= 50; ++code) expected[code] = 0;
  for (int32_t code : {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 35, 40}) {
    expected[code] = 1;
  }
  for (auto [code, policy] : expected) {
    settings().arenaPolicy = 7;
    KrHeapSetArenaPolicy(code);
    EXPECT_EQ(settings().arenaPolicy, policy) << code;
  }
}

TEST_F(HeapTest, InitResetsSettingsAndClampsTheBudget) {
  struct Case {
    int64_t budget, reduced;
  } cases[] = {
      {256LL << 20, (256LL << 20) - 492580},
      {2047LL << 20, (2047LL << 20) - 492580},
      {2048LL << 20, INT32_MAX - 492580LL},  // would wrap a 32-bit limit
      {4095LL << 20, INT32_MAX - 492580LL},
      {1LL << 40, INT32_MAX - 492580LL},
      {0, -492580},
      {-5, -492580},
  };
  for (const Case& c : cases) {
    settings() = KrHeapSettings{1, 2, 3, 4, 5, settings().largePool, settings().smallPool};
    int64_t budget = c.budget;
    KrHeapInit(budget);
    EXPECT_EQ(budget, c.reduced) << c.budget;
    EXPECT_EQ(settings().currentArenaSize, 65536);
    EXPECT_EQ(settings().otherArenaSize, 65536);
    EXPECT_EQ(settings().mainLargeThreshold, 10240);
    EXPECT_EQ(settings().auxLargeThreshold, 10240);
    EXPECT_EQ(settings().arenaPolicy, 0);
    EXPECT_NE(settings().largePool, nullptr);
  }
}

TEST(HeapWithoutContext, CallsAreHarmless) {
  KrSetContext(nullptr);
  EXPECT_EQ(KrMalloc(8), nullptr);
  EXPECT_EQ(KrAuxMalloc(8), nullptr);
  EXPECT_EQ(KrPoolAlloc(8), nullptr);
  int local;
  KrFree(&local);
  KrAuxFree(&local);
  KrPoolFree(&local);
  EXPECT_EQ(KrRealloc(&local, 8), nullptr);
  EXPECT_EQ(KrPoolOfAddress(&local), nullptr);
  KrHeapReleaseMainPool();
  KrAuxRelease();
}

// ---- headroom checks ------------------------------------------------------------------

TEST_F(HeapTest, FreeFiguresCountArenasAndTheRoomLeft) {
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 2000048;
  KrHeapFreeFigures f = KrHeapGetFreeFigures(heap());
  EXPECT_EQ(f.totalFree, 2000000);
  EXPECT_EQ(f.largestFree, 2000000);
  void* p = KrMalloc(8);  // the arena's 64 KiB leave the room
  f = KrHeapGetFreeFigures(heap());
  uint32_t arenaFree = heap()->currentArena->totalFree;
  EXPECT_EQ(f.totalFree, 2000000 - 65536 + arenaFree);
  EXPECT_EQ(f.largestFree, 2000000 - 65536);
  heap()->limit = static_cast<int32_t>(heap()->inUse) + 20;
  f = KrHeapGetFreeFigures(heap());
  EXPECT_EQ(f.totalFree, arenaFree);
  EXPECT_EQ(f.largestFree, heap()->currentArena->largestFree);
  KrFree(p);
}

TEST_F(HeapTest, LowMemoryChecks) {
  KrHeapEngineFigures screen;
  screen.screenWidth = 480;
  screen.screenHeight = 800;
  screen.colourDepth = 16;  // 768,000 bytes a screen
  struct Case {
    const char* name;
    int64_t room;  // budget left (no arenas)
    int32_t hostFormat;
    bool keepsImages;
    int64_t imageBytes;
    int64_t colourDepth;
    bool low;
    int64_t wanted;  // -1: outputs untouched
  } cases[] = {
      // Largest free 1,200,000 < 768,000 + 524,288: low before anything is written.
      {"largest too small", 1200048, 0, false, 0, 16, true, -1},
      {"quarter below 1 MiB", 3 << 20, 0, false, 0, 16, false, 768000 + 1048576},
      {"capped at 2 MiB", 16 << 20, 0, false, 0, 16, false, 768000 + 2097152},
      {"format 6 cap", 16 << 20, 6, false, 0, 16, false, 768000 + (768000 + 1048576) * 2},
      {"ten screens", 16 << 20, 0, true, 0, 16, false, 7680000 + 2097152},
      {"ten screens less held", 16 << 20, 0, true, 5000000, 16, false, 2680000 + 2097152},
      {"ten screens low", 8 << 20, 0, true, 0, 16, true, 7680000 + 2097152},
      {"depth below 8", 16 << 20, 0, false, 0, 4, false, 384000 + 2097152},
  };
  for (const Case& c : cases) {
    heap()->limit = static_cast<int32_t>(c.room + 48);
    KrHeapEngineFigures fig = screen;
    fig.hostFormatCode = c.hostFormat;
    fig.keepsPageImages = c.keepsImages;
    fig.pageImageBytes = c.imageBytes;
    fig.colourDepth = c.colourDepth;
    int64_t total = -1, wanted = -1, bytes = -1;
    EXPECT_EQ(KrHeapIsLowWith(heap(), fig, &total, &wanted, &bytes), c.low) << c.name;
    EXPECT_EQ(wanted, c.wanted) << c.name;
    if (c.wanted >= 0) {
      EXPECT_EQ(total, c.room);
      EXPECT_EQ(bytes, c.colourDepth == 16 ? 768000 : 384000);
    }
    EXPECT_EQ(KrHeapIsLowWith(heap(), fig, nullptr, nullptr, nullptr), c.low) << c.name;
  }
}

TEST_F(HeapTest, LowForScreenChecks) {
  KrHeapEngineFigures fig;
  fig.screenWidth = 480;
  fig.screenHeight = 800;
  fig.pageImageBytes = 1000000;
  struct Case {
    int64_t room;
    int flag;
    bool low;
  } cases[] = {
      {1200000, 0, true},               // largest free below a screen + 512 KiB
      {768000 + 524288, 0, true},       // fits one screen, not the 1 MiB reserve
      {768000 + 1048576 - 8, 0, true},  // just below a screen plus 1 MiB
      {768000 + 1048576, 0, false},
      {7680000 - 1000000 + 2097152, 1, false},  // ten screens less those held, 2 MiB reserve
      {7680000 - 1000000 + 2097152 - 8, 1, true},
      {768000 + 1048576, 1, true},
  };
  for (const Case& c : cases) {
    heap()->limit = static_cast<int32_t>(c.room + 48);
    EXPECT_EQ(KrHeapIsLowForScreenWith(heap(), fig, c.flag), c.low) << c.room << "/" << c.flag;
  }
}

TEST_F(HeapTest, PublicChecksReadTheContextScreen) {
  m_ctx.m_nCurScreenWidth = 480;
  m_ctx.m_nCurScreenHeight = 800;
  m_ctx.m_nColorDepth = 16;
  heap()->limit = 768000 + 1048576 + 48;
  EXPECT_FALSE(KrHeapIsLowForScreen(0));
  int64_t total = 0, wanted = 0, bytes = 0;
  EXPECT_FALSE(KrHeapIsLow(&total, &wanted, &bytes));
  EXPECT_EQ(bytes, 768000);
  EXPECT_EQ(wanted, 768000 + 1048576);
  m_ctx.m_nColorDepth = 32;  // twice the bytes no longer fit
  EXPECT_TRUE(KrHeapIsLowForScreen(0));
  EXPECT_TRUE(KrHeapIsLow());
}

// ---- randomised consistency -------------------------------------------------------------

// Random malloc/realloc/free against a shadow copy of every block's contents.
// Frees find their arena through the address-ordered index; when the index
// cannot grow it is dropped and frees still find their arenas.
TEST_F(HeapTest, ArenaIndexFollowsTheRingAndFallsBackWhenRefused) {
  for (bool refuseIndexGrowth : {false, true}) {
    SCOPED_TRACE(refuseIndexGrowth ? "index growth refused" : "index grows");
    std::vector<void*> blocks;
    // More than 64 arenas, so the index must grow once.
    for (int i = 0; i < 100; ++i) {
      // The index's first growth: from 64 to 128 entries.
      if (refuseIndexGrowth && i == 0) {
        m_alloc.refuseExactly = sizeof(KrHeapArenaIndex) + 127 * sizeof(KrHeapArena*);
      }
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
      blocks.push_back(KrMalloc(9000));
    }
    m_alloc.refuseExactly = 0;
    EXPECT_EQ(heap()->arenaIndex[1] == nullptr, refuseIndexGrowth);
    CheckHeap();
    // Every other block, then the rest: arenas empty and go back.
    for (size_t i = 0; i < blocks.size(); i += 2) KrFree(blocks[i]);
    CheckHeap();
    for (size_t i = 1; i < blocks.size(); i += 2) KrFree(blocks[i]);
    CheckHeap();
    KrHeapReleaseMainPool();
    EXPECT_EQ(heap()->arenaIndex[1], nullptr);
    ASSERT_NE(KrMalloc(8), nullptr);  // the pool sets up again, with a fresh index
    EXPECT_NE(heap()->arenaIndex[1], nullptr);
  }
}

TEST_F(HeapTest, RandomOperationsKeepTheHeapConsistent) {
  struct Api {
    const char* name;
    int32_t policy;
    void* (*alloc)(int32_t);
    void* (*resize)(void*, int32_t);
    void (*release)(void*);
    KrHeapArena* KrHeap::*start;
  } apis[] = {
      {"main, policy 0", 0, KrMalloc, KrRealloc, KrFree, &KrHeap::currentArena},
      {"main, policy 1", 1, KrMalloc, KrRealloc, KrFree, &KrHeap::currentArena},
      {"auxiliary", 0, KrAuxMalloc, KrAuxRealloc, KrAuxFree, &KrHeap::auxArena},
  };
  uint32_t seed = 12345;
  for (const Api& api : apis) {
    SCOPED_TRACE(api.name);
    settings().arenaPolicy = api.policy;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    struct Slot {
      void* p = nullptr;
      std::vector<uint8_t> shadow;
    };
    std::vector<Slot> slots(160);
    auto randomSize = [&]() -> int32_t {
      uint32_t k = next() % 100;
      if (k < 70) return 1 + next() % 256;
      if (k < 95) return 1 + next() % 6000;
      return 9000 + next() % 25000;
    };
    auto fill = [&](Slot& s, size_t from) {
      for (size_t i = from; i < s.shadow.size(); ++i) s.shadow[i] = static_cast<uint8_t>(next());
      if (s.shadow.size() > from) {
        std::memcpy(static_cast<uint8_t*>(s.p) + from, s.shadow.data() + from,
                    s.shadow.size() - from);
      }
    };
    for (int step = 0; step < 12000; ++step) {
      Slot& s = slots[next() % slots.size()];
      if (s.p) {
        ASSERT_EQ(std::memcmp(s.p, s.shadow.data(), s.shadow.size()), 0) << "step " << step;
      }
      uint32_t op = next() % 3;
      if (!s.p || op == 0) {
        if (s.p) api.release(s.p);
        int32_t size = randomSize();
        s.p = api.alloc(size);
        ASSERT_NE(s.p, nullptr);
        s.shadow.assign(static_cast<size_t>(size), 0);
        fill(s, 0);
      } else if (op == 1) {
        int32_t size = randomSize();
        void* q = api.resize(s.p, size);
        ASSERT_NE(q, nullptr);
        size_t kept = std::min(s.shadow.size(), static_cast<size_t>(size));
        ASSERT_EQ(std::memcmp(q, s.shadow.data(), kept), 0) << "realloc at step " << step;
        s.p = q;
        s.shadow.resize(static_cast<size_t>(size));
        fill(s, kept);
      } else {
        api.release(s.p);
        s.p = nullptr;
        s.shadow.clear();
      }
      if (step % 400 == 0) CheckHeap();
    }
    CheckHeap();
    for (Slot& s : slots) {
      if (s.p) api.release(s.p);
    }
    EXPECT_EQ(heap()->*api.start, nullptr) << "every arena went back";
    EXPECT_EQ(heap()->inUse, 0u);
  }
}

// Random sizes from 8 bytes to past the large threshold against a plain
// reference: the reference model keeps every live block with its size and
// fill pattern, and predicts where each arena request lands by walking the
// ring from the current arena and the chosen arena's ascending free list,
// which is what the indexes must answer without the walks. Contents are
// checked on every free; the heap ends balanced.
TEST_F(HeapTest, StressAgainstAReferenceModel) {
  struct Run {
    const char* name;
    int32_t policy;
    bool aux;
    bool refuseRingIndex;  // the first ring index is refused: the ring walk answers
    bool bigArenas;        // 1 MiB arenas: past what the class heads cover
  } runs[] = {
      {"main, policy 0", 0, false, false, false},
      {"main, policy 1", 1, false, false, false},
      {"auxiliary", 0, true, false, false},
      {"main, no ring index", 1, false, true, false},
      {"main, 1 MiB arenas", 0, false, false, true},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    settings().arenaPolicy = run.policy;
    void* (*alloc)(int32_t) = run.aux ? KrAuxMalloc : KrMalloc;
    void (*release)(void*) = run.aux ? KrAuxFree : KrFree;
    KrHeapArena* KrHeap::*start = run.aux ? &KrHeap::auxArena : &KrHeap::currentArena;
    // Sizes of the ring index's first allocation (64 leaves).
    if (run.refuseRingIndex) {
      m_alloc.refuseExactly = sizeof(KrHeapRingIndex) + 64 * (2 * sizeof(uint32_t) + sizeof(KrHeapArena*));
    }
    uint32_t seed = 2024u + static_cast<uint32_t>(run.policy) * 7u + (run.aux ? 1u : 0u);
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    struct Live {
      size_t size;
      uint8_t pattern;
    };
    std::map<uint8_t*, Live> live;  // the reference model
    std::vector<uint8_t*> order;    // live blocks, for picking one at random
    auto randomSize = [&]() -> int32_t {
      uint32_t k = next() % 100;
      if (k < 55) return 1 + static_cast<int32_t>(next() % 256);
      if (k < 92) return 257 + static_cast<int32_t>(next() % (10232 - 257));
      return 10233 + static_cast<int32_t>(next() % 30000);
    };
    // Where the walk of the ring and the free list puts a request of r
    // rounded bytes: null when a new arena must be grown.
    auto predict = [&](uint32_t r) -> uint8_t* {
      KrHeapArena* cur = heap()->*start;
      if (!cur) return nullptr;
      KrHeapArena* a = cur;
      if (cur->largestFree < r) {
        a = cur->next;
        while (a != cur && a->largestFree < r) a = a->next;
        if (a == cur) return nullptr;
      }
      for (uint32_t off = a->freeHead; off; off = FreeNext(a, off)) {
        if (BlockSize(a, off) >= r) return static_cast<uint8_t*>(Payload(a, off));
      }
      return nullptr;
    };
    auto freeOne = [&](size_t at) {
      uint8_t* p = order[at];
      const Live& l = live.at(p);
      ASSERT_TRUE(Holds(p, l.size, l.pattern)) << "contents of a block of " << l.size;
      release(p);
      live.erase(p);
      order[at] = order.back();
      order.pop_back();
    };
    for (int step = 0; step < 20000; ++step) {
      if (run.bigArenas && step == 1) {  // after the pool's set-up reset the sizes
        settings().currentArenaSize = settings().otherArenaSize = 1 << 20;
      }
      // Grow towards about 1,500 live blocks, then hover there.
      const bool allocate = order.empty() || next() % 100 < (order.size() < 1500 ? 65u : 50u);
      if (allocate) {
        const int32_t size = randomSize();
        const uint32_t r = (static_cast<uint32_t>(size) + 7u) & ~7u;
        uint8_t* expected = r < static_cast<uint32_t>(kKrLargeThreshold) ? predict(r) : nullptr;
        auto* p = static_cast<uint8_t*>(alloc(size));
        ASSERT_NE(p, nullptr) << "step " << step;
        if (expected) {
          ASSERT_EQ(p, expected) << "step " << step << ", " << r << " bytes";
        }
        // No overlap with the neighbours in the reference model.
        auto after = live.lower_bound(p);
        if (after != live.end()) {
          ASSERT_GE(after->first, p + size) << "step " << step;
        }
        if (after != live.begin()) {
          auto before = std::prev(after);
          ASSERT_LE(before->first + before->second.size, p) << "step " << step;
        }
        const auto pattern = static_cast<uint8_t>(next());
        Fill(p, static_cast<size_t>(size), pattern);
        live[p] = Live{static_cast<size_t>(size), pattern};
        order.push_back(p);
        if (run.refuseRingIndex) {
          ASSERT_EQ(heap()->ringIndex[1], nullptr);
        }
      } else {
        freeOne(next() % order.size());
      }
      if (step % 1000 == 0) CheckHeap();
    }
    CheckHeap();
    if (run.bigArenas) {
      EXPECT_EQ(Bins(heap()->currentArena->next)->binned, 0) << "grown arenas walk their lists";
    }
    m_alloc.refuseExactly = 0;
    while (!order.empty()) freeOne(order.size() - 1);
    settings().currentArenaSize = settings().otherArenaSize = kKrArenaSize;
    EXPECT_EQ(heap()->*start, nullptr) << "every arena went back";
    EXPECT_EQ(heap()->mainLargeBlocks, nullptr);
    EXPECT_EQ(heap()->auxLargeBlocks, nullptr);
    EXPECT_EQ(heap()->inUse, 0u);
  }
}

}  // namespace
