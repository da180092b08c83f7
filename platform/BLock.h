// Advisory file locks and the thread hooks that need no Java VM.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

KR_BEGIN_C
// Opens the file for reading and writing and takes an exclusive, non-blocking
// lock. The descriptor (always above 0) on success; -1 when the file cannot be
// opened; 0 when another holder has the lock.
KR_EXPORT_ATTR int32_t setLock(const char* path);
// Releases and closes a descriptor from setLock: 1 when the lock was released,
// else 0. The failure results of setLock (0, -1) are refused with 0.
KR_EXPORT_ATTR int32_t unLock(int32_t descriptor);

KR_EXPORT_ATTR void BGetThreadsEnter(void);  // no effect
KR_EXPORT_ATTR void BGetThreadsLeave(void);  // no effect
KR_END_C
