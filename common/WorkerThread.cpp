// Placeholder until the worker thread lands: without a worker object the
// worker locks cost nothing.
#include "common/WorkerThread.h"

void KrWorkerLock(int) {}
void KrWorkerUnlock(int) {}
