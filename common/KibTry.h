// Recovery frames (kib_try) and recovery points.
// (Skeleton: declarations the heap needs.)
#pragma once

// Records an out-of-memory failure and unwinds to the calling thread's
// recovery point; returns only while the current document suppresses it.
void KrTerminate();
