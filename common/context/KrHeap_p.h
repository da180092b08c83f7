// Private layout of the engine heap, shared by KrHeap.cpp and its tests.
//
// Every link inside an arena is a 32-bit offset from the arena's first byte,
// so the byte arithmetic (8-byte block headers, 8-byte smallest payload,
// 40-byte arena header) is the same on 32- and 64-bit builds. Offset 0 means
// "none": the first block of an arena sits at offset 40.
#pragma once

#include <cstdint>

#include "common/context/KrHeap.h"

// Arena header: 40 bytes on every build. The constant "start" and "first
// block" words are implied (both are offset 40), which leaves room for the
// two ring pointers at their native width.
struct KrHeapArena {
  uint32_t total;        // bytes taken from the platform
  uint32_t capacity;     // (total - 40) rounded down to 8
  uint32_t freeHead;     // offset of the smallest free block, 0 when the list is empty
  uint32_t end;          // offset just past the last block: 40 + capacity
  uint32_t largestFree;  // size of the last (largest) free-list block, 0 when empty
  uint32_t totalFree;    // sum of the sizes on the free list
  KrHeapArena* prev;     // ring of the pool (null in the fixed pools)
  KrHeapArena* next;
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint32_t reserved[2];
#endif
};
static_assert(sizeof(KrHeapArena) == 40, "arena header is 40 bytes");

// A ring's arenas in address order. A free has to find the arena that holds
// its block; walking a ring of thousands of arenas on every free made large
// documents quadratic, so the heap keeps this list beside each ring and
// searches it. It lives on the platform allocator; when it cannot grow it is
// dropped and the ring walk answers instead (slower, the same result).
struct KrHeapArenaIndex {
  uint32_t count;
  uint32_t capacity;
  KrHeapArena* arenas[1];  // `capacity` entries follow
};

// Ring-order index of a pool's arenas: a max tree over positions whose
// order is a rotation of the ring order, each leaf holding an arena's
// largest free size. It answers "the next arena after the current one, in
// ring order, with a block of at least r bytes" in logarithmic time; before
// it, every allocation the current arena could not serve walked the ring,
// which made the heap quadratic in its size. New arenas join the ring just
// before the current arena, which the current arena's position makes an
// end of the occupied range, so they take the next free position at either
// end; when an end is full the tree is rebuilt from the ring. The leaf of
// the arena the searches start from may lag (see KrHeapArenaBins). Like the
// address index it lives on the platform allocator, and when it cannot be
// had the ring walk answers instead.
struct KrHeapRingIndex {
  uint32_t capacity;  // leaves, a power of two
  uint32_t lo, hi;    // live positions lie in [lo, hi)
  uint32_t live;
  // Followed by uint32_t best[2 * capacity] (node 1 the root, leaf i at
  // capacity + i) and KrHeapArena* arenas[capacity].
};

namespace krheap {

// Size classes of an arena's free blocks: one per size below 256 bytes,
// then four per power of two; everything from 1 MiB up shares the last.
// (A 64 KiB arena holds few free blocks of 256 bytes or more, so walking
// within such a class is short.)
constexpr uint32_t kBinCount = 80;
constexpr uint32_t kBinWords = (kBinCount + 31) / 32;
constexpr uint32_t kBinnedEnd = 65536u * 8u;  // arenas ending below this keep class heads

inline uint32_t BinOf(uint32_t size) {
  if (size < 256) return size / 8 - 1;
  uint32_t e = 31u - static_cast<uint32_t>(__builtin_clz(size));
  uint32_t bin = 31u + (e - 8u) * 4u + ((size >> (e - 2u)) & 3u);
  return bin < kBinCount ? bin : kBinCount - 1;
}

}  // namespace krheap

// Bookkeeping kept behind an arena's (or fixed pool's) counted bytes: the
// first free-list block of each size class, so that the ascending free list
// is entered near the right place instead of walked from its head, and the
// arena's place in its ring index.
// The heads are kept in 8-byte units in 16 bits, which covers arenas and
// pools of up to 512 KiB (every arena the heap grows, and both fixed
// pools); a larger one walks its list from the head instead.
struct KrHeapArenaBins {
  KrHeapRingIndex* ring;  // the index holding this arena, or null
  uint32_t slot;          // its position there
  uint32_t tail;          // offset of the last (largest) free-list block
  uint32_t nonEmpty[krheap::kBinWords];
  uint16_t head[krheap::kBinCount];  // first list block of each class / 8, 0: none
  uint8_t binned;                    // the heads are kept (the arena is small enough)
  // The arena the ring's searches start from: they never take it, so its
  // leaf in the ring index is brought up to date only when another arena
  // takes its place (every allocation changes its largest free block).
  uint8_t searchStart;
};

// A large block as taken from the platform: the list links, then the 16
// counted header bytes the caller's pointer follows. Only the 16 header
// bytes and the payload count against the budget. The marker stands where
// an arena block keeps its size word.
struct KrHeapLargeBlock {
  KrHeapLargeBlock* prev;
  KrHeapLargeBlock* next;
  uint32_t total;  // rounded request + 16
  uint32_t reserved0;
  uint32_t marker;  // kKrLargeMarker
  uint32_t reserved1;
};
static_assert(sizeof(KrHeapLargeBlock) % 8 == 0, "payload stays 8-byte aligned");

namespace krheap {

constexpr uint32_t kArenaHeader = 40;
constexpr uint32_t kFirstBlock = 40;
constexpr uint32_t kBlockHeader = 8;
constexpr uint32_t kInUse = 1;
constexpr uint32_t kSplitMin = 16;  // smallest remainder worth a block of its own
constexpr uint32_t kLargeCounted = 16;
constexpr uint32_t kLargeMarker = 0x7FFFFFFF;
// Sanitizer builds: set in the size word of a freed block held in the
// quarantine (the block still counts as in use, but is no live block).
constexpr uint32_t kQuarantined = 2;

inline uint8_t* Base(const KrHeapArena* a) {
  return reinterpret_cast<uint8_t*>(const_cast<KrHeapArena*>(a));
}
inline uint32_t* Word(const KrHeapArena* a, uint32_t off) {
  return reinterpret_cast<uint32_t*>(Base(a) + off);
}
// Block header words: size (payload bytes, bit 0 = in use), physical previous.
inline uint32_t& SizeWord(const KrHeapArena* a, uint32_t off) { return Word(a, off)[0]; }
inline uint32_t& PhysPrev(const KrHeapArena* a, uint32_t off) { return Word(a, off)[1]; }
// Free-list links kept in the first payload bytes of a free block.
inline uint32_t& FreePrev(const KrHeapArena* a, uint32_t off) { return Word(a, off)[2]; }
inline uint32_t& FreeNext(const KrHeapArena* a, uint32_t off) { return Word(a, off)[3]; }
inline uint32_t BlockSize(const KrHeapArena* a, uint32_t off) { return SizeWord(a, off) & ~7u; }
inline bool InUse(const KrHeapArena* a, uint32_t off) { return (SizeWord(a, off) & kInUse) != 0; }
inline void* Payload(const KrHeapArena* a, uint32_t off) { return Base(a) + off + kBlockHeader; }

// The bookkeeping lies right behind the arena's total, rounded up to 8.
inline uint32_t BinsOffset(uint32_t total) { return (total + 7u) & ~7u; }
inline KrHeapArenaBins* Bins(const KrHeapArena* a) {
  return reinterpret_cast<KrHeapArenaBins*>(Base(a) + BinsOffset(a->total));
}
inline uint32_t* RingBest(const KrHeapRingIndex* x) {
  return reinterpret_cast<uint32_t*>(const_cast<KrHeapRingIndex*>(x) + 1);
}
inline KrHeapArena** RingArenas(const KrHeapRingIndex* x) {
  return reinterpret_cast<KrHeapArena**>(RingBest(x) + 2 * x->capacity);
}

}  // namespace krheap

// Figures the headroom checks need from outside the heap: the screen, the
// host format code and the current document's page-image cache.
struct KrHeapEngineFigures {
  int64_t screenWidth = 0;
  int64_t screenHeight = 0;
  int64_t colourDepth = 16;  // bits per pixel
  int32_t hostFormatCode = 0;
  // The current document keeps page images that a page load may replace
  // (no pending work, and a document kind or format that keeps them).
  bool keepsPageImages = false;
  int64_t pageImageBytes = 0;  // bytes now held by its page-image cache
};

// Reads the figures above from the engine context and the current document.
KrHeapEngineFigures KrHeapGetEngineFigures();

// Main-pool free space: free-list bytes of every main arena plus the room the
// budget still leaves for a further arena.
struct KrHeapFreeFigures {
  int64_t totalFree = 0;
  int64_t largestFree = 0;
};
KrHeapFreeFigures KrHeapGetFreeFigures(const KrHeap* heap);

// The two checks over given figures (the public functions pass the live ones).
bool KrHeapIsLowWith(const KrHeap* heap, const KrHeapEngineFigures& fig, int64_t* totalFree,
                     int64_t* wanted, int64_t* screenBytes);
bool KrHeapIsLowForScreenWith(const KrHeap* heap, const KrHeapEngineFigures& fig, int flag);

// AddressSanitizer builds only (elsewhere they do nothing): whether the heap
// tells the sanitizer about its blocks; the guards (a red zone after every
// block, the quarantine of freed blocks and the fill of new ones), which
// tests of the exact block layout switch off; and the flush that hands every
// quarantined block back to its pool (tests that count what the heap holds
// call it first).
bool KrHeapIsPoisoned();
void KrHeapSetGuards(bool on);
void KrHeapFlushQuarantine();
