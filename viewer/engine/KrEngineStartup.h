// Engine start-up (event 0) and finalise (the teardown of event 1).
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"

// The start-up handler: checks that the device can run the engine (at least
// 1 MiB of memory, a screen wider and taller than 9 pixels, no engine running
// yet), sets up the context, the heap and the scheduler, and tells the host
// (start-up message 0 with 1, 0 refused, -8 or -9 failed). 1 or -256.
int32_t KrEngineStartup(void* event, KrEventProcessFn callback);
// Tears the engine down; the context stays and can be started again.
void KrEngineFinalize();
// The page count of a file; a negative error code or 0 on failure. Starts
// the engine for the count (and tears it down after) when it is not running.
int32_t KrGetTotalPages(const char* path, const char* password);
