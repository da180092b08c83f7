#include "platform/KrIcuConverters.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#if __has_include(<unicode/uvernum.h>)
#include <unicode/uvernum.h>  // macros only: the version this build was made beside
#endif

namespace {

using OpenFn = UConverter* (*)(const char*, int32_t*);
using ToUCharsFn = int32_t (*)(UConverter*, uint16_t*, int32_t, const char*, int32_t, int32_t*);
using FromUCharsFn = int32_t (*)(UConverter*, char*, int32_t, const uint16_t*, int32_t, int32_t*);
using CloseFn = void (*)(UConverter*);
using CleanupFn = void (*)();

// The four pointers are published together: a forwarder sees either none of a
// library or all of it (open is stored last and cleared first).
struct Loaded {
  std::mutex mutex;  // serialises load, unload and the place list
  void* library = nullptr;
  CleanupFn cleanup = nullptr;  // ICU's u_cleanup of the loaded version, when it has one
  std::atomic<OpenFn> open{nullptr};
  std::atomic<ToUCharsFn> toUChars{nullptr};
  std::atomic<FromUCharsFn> fromUChars{nullptr};
  std::atomic<CloseFn> close{nullptr};
  bool customPlaces = false;
  std::vector<std::string> strings;  // owns the texts of `places`
  std::vector<KrIcuPlace> places;
};

Loaded& loaded() {
  static Loaded* state = new Loaded;  // never destroyed: forwarders may run during exit
  return *state;
}

// The Android library with its known versions, then this platform's own
// library: the version found beside the build first, then a short scan of the
// major versions distributions ship.
void buildDefaultPlaces(std::vector<std::string>& strings) {
  static const char* const kAndroidVersions[] = {"53", "51", "50", "48", "46", "44", "4_2", "3_8"};
  for (const char* version : kAndroidVersions) {
    strings.push_back("/system/lib/libicuuc.so");
    strings.push_back(version);
  }
  std::vector<int> majors;
#ifdef U_ICU_VERSION_MAJOR_NUM
  majors.push_back(U_ICU_VERSION_MAJOR_NUM);
#endif
  for (int major = 80; major >= 50; --major) {
    if (majors.empty() || major != majors.front()) majors.push_back(major);
  }
  for (int major : majors) {
    strings.push_back("libicuuc.so." + std::to_string(major));
    strings.push_back(std::to_string(major));
  }
}

void rebuildPlaces(Loaded& state) {
  state.places.clear();
  for (size_t i = 0; i + 1 < state.strings.size(); i += 2) {
    state.places.push_back({state.strings[i].c_str(), state.strings[i + 1].c_str()});
  }
}

void ensurePlaces(Loaded& state) {
  if (state.customPlaces || !state.places.empty()) return;
  state.strings.clear();
  buildDefaultPlaces(state.strings);
  rebuildPlaces(state);
}

void* lookUp(void* library, const char* name, const std::string& suffix) {
  std::string symbol = suffix.empty() ? std::string(name) : std::string(name) + "_" + suffix;
  return dlsym(library, symbol.c_str());
}

}  // namespace

int32_t loadUCNVlib() {
  Loaded& state = loaded();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.library != nullptr) return 1;
  ensurePlaces(state);
  for (const KrIcuPlace& place : state.places) {
    if (place.libraryPath == nullptr || place.versionSuffix == nullptr) continue;
    void* library = dlopen(place.libraryPath, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) continue;
    std::string suffix = place.versionSuffix;
    void* open = lookUp(library, "ucnv_open", suffix);
    void* toUChars = open ? lookUp(library, "ucnv_toUChars", suffix) : nullptr;
    void* fromUChars = toUChars ? lookUp(library, "ucnv_fromUChars", suffix) : nullptr;
    void* close = fromUChars ? lookUp(library, "ucnv_close", suffix) : nullptr;
    if (close == nullptr) {
      // A library without the full set is no converter: let it go and look on,
      // rather than keep it and call the converters available next time.
      dlclose(library);
      continue;
    }
    state.library = library;
    state.cleanup = reinterpret_cast<CleanupFn>(lookUp(library, "u_cleanup", suffix));
    state.toUChars.store(reinterpret_cast<ToUCharsFn>(toUChars), std::memory_order_release);
    state.fromUChars.store(reinterpret_cast<FromUCharsFn>(fromUChars), std::memory_order_release);
    state.close.store(reinterpret_cast<CloseFn>(close), std::memory_order_release);
    state.open.store(reinterpret_cast<OpenFn>(open), std::memory_order_release);
    return 1;
  }
  return 0;
}

void unloadUCNVlib() {
  Loaded& state = loaded();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.library == nullptr) return;
  state.open.store(nullptr, std::memory_order_release);
  state.toUChars.store(nullptr, std::memory_order_release);
  state.fromUChars.store(nullptr, std::memory_order_release);
  state.close.store(nullptr, std::memory_order_release);
  // ICU keeps converter caches and loaded data of its own; unloading the
  // library without releasing them would leak them for good.
  if (state.cleanup) state.cleanup();
  state.cleanup = nullptr;
  dlclose(state.library);
  state.library = nullptr;
}

void KrIcuSetPlaces(const KrIcuPlace* places, size_t count) {
  Loaded& state = loaded();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.strings.clear();
  state.places.clear();
  state.customPlaces = places != nullptr && count > 0;
  if (!state.customPlaces) {
    ensurePlaces(state);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    state.strings.push_back(places[i].libraryPath ? places[i].libraryPath : "");
    state.strings.push_back(places[i].versionSuffix ? places[i].versionSuffix : "");
  }
  rebuildPlaces(state);
}

const KrIcuPlace* KrIcuGetPlaces(size_t* count) {
  Loaded& state = loaded();
  std::lock_guard<std::mutex> lock(state.mutex);
  ensurePlaces(state);
  if (count) *count = state.places.size();
  return state.places.data();
}

UConverter* ucnv_open_48(const char* converterName, int32_t* errorCode) {
  OpenFn fn = loaded().open.load(std::memory_order_acquire);
  return fn ? fn(converterName, errorCode) : nullptr;
}

int32_t ucnv_toUChars_48(UConverter* converter, uint16_t* dest, int32_t destCapacity,
                         const char* src, int32_t srcLength, int32_t* errorCode) {
  ToUCharsFn fn = loaded().toUChars.load(std::memory_order_acquire);
  return fn ? fn(converter, dest, destCapacity, src, srcLength, errorCode) : 0;
}

int32_t ucnv_fromUChars_48(UConverter* converter, char* dest, int32_t destCapacity,
                           const uint16_t* src, int32_t srcLength, int32_t* errorCode) {
  FromUCharsFn fn = loaded().fromUChars.load(std::memory_order_acquire);
  return fn ? fn(converter, dest, destCapacity, src, srcLength, errorCode) : 0;
}

void ucnv_close_48(UConverter* converter) {
  CloseFn fn = loaded().close.load(std::memory_order_acquire);
  if (fn && converter) fn(converter);
}
