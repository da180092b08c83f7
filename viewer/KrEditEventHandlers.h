// The GUI-event handlers of the editing, table, object and picture events
// (the caret and key events have KrHandleCaret).
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"

// Whether the type is one KrHandleEditEvent serves.
bool KrIsEditEvent(uint16_t type);
// Posts the event's command: 1 (some types answer 1 whatever the queue
// says), -261 when the queue refused it, 0 for a type it does not serve.
int32_t KrHandleEditEvent(void* event, KrEventProcessFn callback);
