// The export marks live with the platform layer (platform/KrExport.h) so that
// the lowest layer can mark its own entry points; this name stays for the
// rest of the engine.
#pragma once

#include "platform/KrExport.h"
