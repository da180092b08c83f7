// Whether a piece of work is large enough to split over the engine's worker
// thread: a plain threshold per job kind on two size values (a width and a
// height, or two counts) and a sub-kind.
#pragma once

#include <cstdint>

// False with fewer than two online processors or a kind outside 1..16.
bool KrUseThreadsFor(int32_t kind, int32_t a, int32_t b, int32_t subKind);
// The same decision for a given processor count (the policy without the
// platform query).
bool KrUseThreadsForCores(int32_t cores, int32_t kind, int32_t a, int32_t b, int32_t subKind);
