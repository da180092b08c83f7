// The screen capture of event 1569.
#pragma once

#include <cstdint>

// Saves the screen image to the path at byte 2 of the record and writes the
// width at byte 1028 and the height at byte 1032; the dispatcher's answer.
int32_t KrSaveScreenCapture(void* record);
