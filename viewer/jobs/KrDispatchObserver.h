// Test hook: an observer that sees every queued command just before the
// command dispatcher runs it, on whichever thread runs it (the host side's
// drain or the engine loop). Null removes it.
#pragma once

struct KrEngineCommand;

using KrDispatchObserver = void (*)(const KrEngineCommand* command);
void KrSetDispatchObserver(KrDispatchObserver observer);
// Called by the dispatcher's drain and the engine loop's runner.
void KrNotifyDispatchObserver(const KrEngineCommand* command);
