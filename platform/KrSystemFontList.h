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
// the equation faces). Other installed families are not listed. The engine
// opens a listed face when it first needs it, from what KrSystemFontDescribe
// and KrSystemFontCovers tell of it.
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
// What fontconfig says of a file of the installed list, so that the engine
// can leave it closed until it needs it: the family (its English name where
// it has several) and the style (bit 0 bold, bit 1 italic). False for a path
// the installed list does not hold.
bool KrSystemFontDescribe(const char* path, char* family, int32_t familyBytes, int32_t* style);
// Whether a file of the installed list maps the character: 1 yes, 0 no, -1
// not known (a path the installed list does not hold).
int32_t KrSystemFontCovers(const char* path, uint32_t c);
// Replaces the setting (a ':'-separated list; null goes back to the
// environment and the installed list). The text is copied.
void KrSystemFontListSet(const char* list);
