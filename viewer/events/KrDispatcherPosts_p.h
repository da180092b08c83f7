// Host messages of the dispatcher that the host-message posters provide.
// The posters define them (viewer/screen/commands/KrCommandPosters.cpp).
#pragma once

#include <cstdint>

struct KrEngineCommand;

int32_t PostEngineNotify(const KrEngineCommand* command, int32_t code);
int32_t PostTimerNotify(const KrEngineCommand* command);
int32_t PostDeferredEngineCall(const KrEngineCommand* command, int32_t a, int32_t code,
                               int32_t limit);
int32_t PostEngineCall5(const KrEngineCommand* command, int32_t a, int32_t b);
