// The GUI-event handlers of the sheet, document-chart and PDF families: one
// table row an event type, giving its guard, the command code and length
// it posts and what it copies. The dispatcher asks for a type's handler
// before its own table.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"

using KrFamilyHandler = int32_t (*)(void* event, KrEventProcessFn callback);

// The handler of `type` when it is one of these families, else null.
KrFamilyHandler KrFamilyHandlerOf(uint16_t type);

// The row of a type (for tests): the command code and the length its
// record has on this target; false for a type outside the families.
bool KrFamilyCommandOf(uint16_t type, uint16_t* code, uint16_t* length);
