#include "platform/BTrace.h"

// Deliberately silent: the arguments are never read, so any argument list is
// accepted.
void BTrace(const char* format, ...) {}

void BGLTrace(const char* format, ...) {}
