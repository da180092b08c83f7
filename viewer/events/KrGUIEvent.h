// The single entry through which the host's commands reach the engine: every
// exported I* function packs a GUI-event record (a 16-bit event type followed
// by the event's arguments) and hands it here with the host's event-process
// callback.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

// The host's event-process callback (the same type as the host binding's).
typedef int32_t (*KrEventProcessFn)(void* message, intptr_t value, void* data);

// A GUI-event record as the dispatcher sees it: the type, then the event's
// own arguments (their layouts belong to each I* function).
struct KrGUIEvent {
  uint16_t type;
};

// Checks the engine state, runs the event's handler and answers its status:
// 1 done or queued, -256 no context or not started, -257 refused now,
// -258 suspended, -259 null record or unknown type, -260 view lock,
// -261 nothing could be queued.
KR_EXPORT int32_t KrSetGUIEvent(void* record, KrEventProcessFn callback);

// Test hook: when set, every record handed to KrSetGUIEvent is shown to the
// hook first; a hook that answers a value other than 0 ends the call with
// that value, so tests can see what the I* functions pack without running
// the engine.
using KrGUIEventHook = int32_t (*)(const void* record, KrEventProcessFn callback);
void KrSetGUIEventHook(KrGUIEventHook hook);
