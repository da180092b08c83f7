// Trace entry points. The engine calls them with printf-style formats and
// "%s[%d]" file-and-line prefixes; in this build they print nothing.
#pragma once

#include "platform/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR void BTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
KR_EXPORT_ATTR void BGLTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
KR_END_C
