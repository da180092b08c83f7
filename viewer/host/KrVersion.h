// The engine's version numbers and the view-control settings that this build
// keeps fixed, for the host.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
KR_EXPORT_ATTR int32_t KrGetMajorVersion(void);      // 5
KR_EXPORT_ATTR int32_t KrGetReleaseVersion(void);    // 10
KR_EXPORT_ATTR int32_t KrGetInterfaceVersion(void);  // 1

// Frame detection area, control margin and rotation-control height are not
// adjustable: the setters ignore their value and the getters answer 0.
KR_EXPORT_ATTR void KrSetFrameDetectionArea(int32_t value);
KR_EXPORT_ATTR void KrSetCtrlMargin(int32_t value);
KR_EXPORT_ATTR void KrSetRotCtrlHeight(int32_t value);
KR_EXPORT_ATTR int32_t KrGetFrameDetectionArea(void);
KR_EXPORT_ATTR int32_t KrGetCtrlMargin(void);
KR_EXPORT_ATTR int32_t KrGetRotCtrlHeight(void);
KR_END_C
