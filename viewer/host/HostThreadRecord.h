// The host's own thread record in the engine's thread registry. The engine
// never starts the host thread: its run operation answers its argument. The
// record is the engine context's embedded host record, registered for the
// thread that starts the engine (KrThreadManagerInit), which holds the
// engine's turn from then on.
#pragma once

#include "common/records/KrThreadState.h"

using HostThreadRecord = KrHostThreadState;
