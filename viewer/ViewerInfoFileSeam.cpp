// Stand-ins for the engine info file and the bookclip store: nothing saved.
#include "viewer/ViewerInfoFileSeam.h"

#define KR_INFO_SEAM __attribute__((weak))

KR_INFO_SEAM int32_t ViewerIsSavedBookmarkInfo(KrDocView*) { return 0; }
KR_INFO_SEAM int32_t ViewerLoadBookmarkInfo(KrDocView*, KrSavedPosition*) { return 0; }
KR_INFO_SEAM int32_t ViewerLoadBookClip(const char*, const char*, KrSavedPosition*) { return 0; }
