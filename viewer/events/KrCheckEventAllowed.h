// The dispatcher's admission test: whether an event of `type` may run in
// the engine's present state.
#pragma once

#include <cstdint>

// 1 when the event may run; otherwise the dispatcher's answer: -256 not
// started, -257 refused for a restricted document, -258 suspended, -259 not
// supported for the document, -260 view lock, -261 a print or export job runs.
int32_t KrCheckEventAllowed(uint16_t type);
