// Steering and log of the recording viewer operations in
// ViewerEntriesTestSeams.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kr_entrytest {

struct EntrySeams {
  std::vector<std::string> calls;  // "name arg arg ...", in call order
  int32_t answer = 1;              // what the viewer operations answer
  bool raise = false;              // raise (code 2) instead of answering
  uint16_t flagsAfterFit = 0;      // the view flag word the fit operations leave
  int32_t saveAnswer = 1;
  int32_t prepareAnswer = 5;
  int32_t runAnswer = 0;
  std::vector<int32_t> pagesWithoutThumbnail;
  std::vector<std::string> savedPaths;
  // The stored record of one page, present once it has been loaded.
  int32_t storedPage = 0;
  bool storedLoaded = false;
  int32_t stored[2] = {64, 128};
  int32_t pageObject = 0;
  // The calling thread's time-sliced flag and the open state seen by the
  // last call.
  int32_t slicedDuringCall = -1;
  int32_t openStateDuringCall = 0;

  static EntrySeams& get();
  void reset();
};

void Call(const char* name, std::initializer_list<int32_t> args);

}  // namespace kr_entrytest
