// The system font files of this machine, for an engine running without a
// Java host (no binding to ask). The list is a setting: the environment
// variable KR_SYSTEM_FONTS (paths separated by ':'), or the list given to
// KrSystemFontListSet; unset or empty, it defaults to the Debian font
// packages that tools/install-deps.sh installs. Only files that can be read
// are reported, in the order listed.
#pragma once

#include <cstdint>

// Fills at most maxCount slots of slotBytes bytes each with NUL-terminated
// paths; answers how many. Paths that do not fit a slot are skipped.
int32_t KrSystemFontListGet(char* slots, int32_t maxCount, int32_t slotBytes);
// Replaces the setting (a ':'-separated list; null goes back to the
// environment and the defaults). The text is copied.
void KrSystemFontListSet(const char* list);
