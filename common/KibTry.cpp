#include "common/KibTry.h"

#include <cstdlib>

// Placeholder until the recovery frames land.
void KrTerminate() { std::abort(); }
