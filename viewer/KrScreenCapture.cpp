// Nothing is painted yet, so there is no screen image to save.
#include "viewer/KrScreenCapture.h"

int32_t KrSaveScreenCapture(void*) { return 0; }
