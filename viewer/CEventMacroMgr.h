// Event macros: recording and playback of GUI-event records.
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"

// The event-macro control of event 1568: 1 or 0.
int32_t B_EventMacro(const void* record, KrEventProcessFn callback);
