// The macro manager comes with its own code; until then nothing is recorded
// or played and every control answers 0.
#include "viewer/CEventMacroMgr.h"

int32_t B_EventMacro(const void*, KrEventProcessFn) { return 0; }
