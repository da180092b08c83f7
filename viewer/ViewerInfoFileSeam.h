// The engine info file and the bookclip store as the screen handlers use
// them. Their code is not part of this build: the stand-ins in
// ViewerInfoFileSeam.cpp find nothing.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrSavedPosition;

// Whether the info file holds a record for the current file.
int32_t ViewerIsSavedBookmarkInfo(KrDocView* view);
// Fills `out` from the info file (found flag set when a record exists); 0 when none.
int32_t ViewerLoadBookmarkInfo(KrDocView* view, KrSavedPosition* out);
// Looks a clip up by name in the bookclip file: 1 when found.
int32_t ViewerLoadBookClip(const char* fileName, const char* clipName, KrSavedPosition* out);
