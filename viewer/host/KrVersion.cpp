#include "viewer/host/KrVersion.h"

// The engine's version: 5.10, interface 1.
int32_t KrGetMajorVersion(void) { return 5; }
int32_t KrGetReleaseVersion(void) { return 10; }
int32_t KrGetInterfaceVersion(void) { return 1; }

// The frame-detection and control-box settings are taken and kept nowhere:
// the setters do nothing and the getters answer 0.
void KrSetFrameDetectionArea(int32_t) {}
void KrSetCtrlMargin(int32_t) {}
void KrSetRotCtrlHeight(int32_t) {}
int32_t KrGetFrameDetectionArea(void) { return 0; }
int32_t KrGetCtrlMargin(void) { return 0; }
int32_t KrGetRotCtrlHeight(void) { return 0; }
