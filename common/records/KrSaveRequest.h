// The save request of the engine context: what the engine was asked to save
// and as what. A new document made while it is requested takes its type.
#pragma once

#include <cstdint>

constexpr int32_t kKrSaveRequestIdle = 12288;
constexpr int32_t kKrSaveRequested = 12289;

struct KrSaveRequest {
  int32_t nState;      // kKrSaveRequestIdle or kKrSaveRequested
  int32_t nResult;     // 255 while requested
  int32_t nFormat[2];  // the requested format, twice (1 when the caller gave 0)
  int32_t nOption;     // the caller's option word
  int32_t nCleared;    // 0
  char szPath[1024];   // NUL-terminated
  int32_t nDocType;    // the file format the path's extension names; 0 for none
};
