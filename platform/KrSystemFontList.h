// The system font files of this machine, for an engine running without a
// Java host (no binding to ask). The list is a setting: the environment
// variable KR_SYSTEM_FONTS (paths separated by ':'), or the list given to
// KrSystemFontListSet. Unset or empty, it is the installed list: the faces
// fontconfig knows, in the engine's order (below), or, where fontconfig
// finds none of them, the Debian font packages that tools/install-deps.sh
// installs, by their paths. Only files that can be read are reported.
//
// The installed list's order: the default face first (DejaVu Sans, the
// face text falls back to); then every family of the stand-in table
// (platform/KrFontStandIns.h) in table order, each with its regular, bold,
// italic and bold-italic faces where installed; then the faces kept for
// scripts and symbols (DejaVu's other families, Chinese, Thai, Arabic and
// the equation faces). Other installed families are not listed: the engine
// opens every listed face at start-up, so the list stays short.
#pragma once

#include <cstdint>

// Fills at most maxCount slots of slotBytes bytes each with NUL-terminated
// paths; answers how many. Paths that do not fit a slot are skipped.
int32_t KrSystemFontListGet(char* slots, int32_t maxCount, int32_t slotBytes);
// The installed list whatever the setting says (fontconfig's, worked out
// once per process; the fixed paths when fontconfig has none of the faces).
int32_t KrSystemFontListInstalled(char* slots, int32_t maxCount, int32_t slotBytes);
// The fixed paths alone (the list before fontconfig was asked).
int32_t KrSystemFontListFixed(char* slots, int32_t maxCount, int32_t slotBytes);
// Replaces the setting (a ':'-separated list; null goes back to the
// environment and the installed list). The text is copied.
void KrSystemFontListSet(const char* list);
