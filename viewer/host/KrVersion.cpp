#include "viewer/host/KrVersion.h"

int32_t KrGetMajorVersion(void) { return 5; }
int32_t KrGetReleaseVersion(void) { return 10; }
int32_t KrGetInterfaceVersion(void) { return 1; }

void KrSetFrameDetectionArea(int32_t) {}
void KrSetCtrlMargin(int32_t) {}
void KrSetRotCtrlHeight(int32_t) {}
int32_t KrGetFrameDetectionArea(void) { return 0; }
int32_t KrGetCtrlMargin(void) { return 0; }
int32_t KrGetRotCtrlHeight(void) { return 0; }
