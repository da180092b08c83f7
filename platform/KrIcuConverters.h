// Run-time loader of the platform's ICU code-page converters. ICU is never
// linked: the library is opened with dlopen and four versioned symbols are
// looked up (ucnv_open_<v>, ucnv_toUChars_<v>, ucnv_fromUChars_<v>,
// ucnv_close_<v>). Where to look is a setting, so a host or a test can point
// the loader elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

// ICU's converter, opaque here (the same tag as ICU's own headers use).
struct UConverter;

// ICU status values the callers test for. Negative values are warnings and
// count as success.
constexpr int32_t kIcuZeroError = 0;
constexpr int32_t kIcuBufferOverflowError = 15;
constexpr int32_t kIcuStringNotTerminatedWarning = -124;
constexpr int32_t kIcuAmbiguousAliasWarning = -122;

// 1 when the converters are available (loading them now if needed), else 0.
// Loaded once; later calls answer from what is loaded.
int32_t loadUCNVlib();
// Closes the loaded library, if any, after releasing ICU's own caches; the
// converters are then unavailable. Converters still open must be closed first.
void unloadUCNVlib();

// Forwarders to ICU's ucnv_open, ucnv_toUChars, ucnv_fromUChars and
// ucnv_close with the same arguments. While nothing is loaded they do nothing
// and answer null or 0.
UConverter* ucnv_open_48(const char* converterName, int32_t* errorCode);
int32_t ucnv_toUChars_48(UConverter* converter, uint16_t* dest, int32_t destCapacity,
                         const char* src, int32_t srcLength, int32_t* errorCode);
int32_t ucnv_fromUChars_48(UConverter* converter, char* dest, int32_t destCapacity,
                           const uint16_t* src, int32_t srcLength, int32_t* errorCode);
void ucnv_close_48(UConverter* converter);

// One place to look for ICU: a library to dlopen and the version suffix of its
// symbols, without the underscore ("53", "4_2"; "" for unversioned symbols).
struct KrIcuPlace {
  const char* libraryPath;
  const char* versionSuffix;
};

// Replaces the list of places, tried in order by the next load (the list is
// copied). A null list or a count of 0 restores the defaults. It does not
// unload what is loaded: call unloadUCNVlib first to switch.
void KrIcuSetPlaces(const KrIcuPlace* places, size_t count);
// The places the next load tries, in order; valid until the next
// KrIcuSetPlaces. *count receives their number.
const KrIcuPlace* KrIcuGetPlaces(size_t* count);
