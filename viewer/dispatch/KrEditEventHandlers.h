// The GUI-event handlers of the editing, table, object and picture events
// (the caret and key events have KrHandleCaret).
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"

// Whether the type is one KrHandleEditEvent serves.
bool KrIsEditEvent(uint16_t type);
// Posts the event's command: 1 (some types answer 1 whatever the queue
// says), -261 when the queue refused it, 0 for a type it does not serve.
int32_t KrHandleEditEvent(void* event, KrEventProcessFn callback);

// The byte size of an editing event's record (its layout), 0 for a type
// that is no editing event.
uint32_t KrEditEventLayoutSize(uint16_t type);

KR_BEGIN_C
// KrSetGUIEvent for a host that knows its record's size: a record shorter
// than its type's layout (or than the type field) is refused with -259.
KR_EXPORT_ATTR int32_t KrSetGUIEventSized(void* record, uint32_t size, KrEventProcessFn callback);
KR_END_C
