// The names the raster side asks the heap's headroom questions by, before it
// makes screen-sized bitmaps. Each is the heap's own figure or test
// (common/context/KrHeap.h): one implementation, these are only its other names.
#pragma once

#include <cstdint>

#include "common/context/KrHeap.h"

// Free bytes in total and in the largest block (room for a further arena
// included); the arena budget. 0 without a heap.
int64_t KrHeapTotalFree();
int64_t KrHeapLargestFree();
int64_t KrHeapArenaSize();
// Whether a page needing screen images would leave the heap short; the
// outputs (each may be null) get the free total, the bytes wanted and one
// screen's bytes, unless the largest block cannot even hold a screen.
bool KrMemoryIsShort(int64_t* totalFree, int64_t* needed, int64_t* screenBytes);
bool KrMemoryIsShortNow();
// The simpler form: one screen and the reserve, or with the page-image
// cache ten screens less what the cache holds.
bool KrMemoryIsShortFor(bool withCache);
// The pool serving blocks of a size, and the pool holding an address.
KrHeapArena* KrHeapPoolFor(int32_t size);
KrHeapArena* KrHeapPoolOf(const void* address);
// Every main arena and large block back to the host at shutdown.
void KrHeapReleaseAllNow();
// A host block back to the host; the heap forgets it as its spare buffer.
void KrHeapFreeHostBlock(void* block);
