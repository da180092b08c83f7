// Engine handles: each handle is an engine context. Several can exist; the
// current one is behind the process-wide context pointer. Handle values
// cross to the host as 64-bit integers (the context's address).
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"

KR_BEGIN_C
// A new, unstarted handle; 0 when it cannot be allocated.
KR_EXPORT_ATTR int64_t KrCreateKMVHandle(void);
// The current handle; 0 when none is selected.
KR_EXPORT_ATTR int64_t KrGetInterfaceHandleValue(void);
// Makes `handle` current with `callback`: the previous handle is suspended
// (event 47 through its own callback) and a suspended new one resumed (event
// 48). 1 when the handle became current, 0 otherwise (null arguments, or the
// handle was current already: its callback is kept).
KR_EXPORT_ATTR int32_t KrSetInterfaceHandle(int64_t handle, KrEventProcessFn callback);
// Finalises and destroys `handle`; the previous current handle stays current
// (none when the deleted one was current).
KR_EXPORT_ATTR void KrDeleteKMVHandle(int64_t handle, KrEventProcessFn callback);
// Re-lays out the current document for a rotated screen and answers the
// pixels of the new screen image, or null when nothing was rendered.
KR_EXPORT_ATTR void* KrPivotScreen(int32_t orientation, int32_t* width, int32_t* height,
                                   KrEventProcessFn callback);
KR_END_C
