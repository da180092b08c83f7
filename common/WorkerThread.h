// The parallel worker thread and its locks.
// (Skeleton: locking is a no-op until the worker exists.)
#pragma once

// Take or release worker lock `kind` (0 is the heap lock); nothing happens
// while the context has no worker object.
void KrWorkerLock(int kind);
void KrWorkerUnlock(int kind);
