// The thumbnail state of the engine context: the mode the host selected with
// IThumbnail and the page-thumbnail request that the timer completes later.
#pragma once

#include <cstdint>

struct KrThumbRequest {
  uint16_t nPending;    // 1 while a request waits for the timer
  uint16_t nState;      // thumbnail mode 0-5; 2 while a page thumbnail is being made
  uint16_t nPageLimit;  // at most the context's largest thumbnail page
  int32_t nRequestA;    // the two request words of IThumbnail
  int32_t nRequestB;
  uint16_t nCurrentPage;  // current thumbnail page
  uint16_t nStartPage;
  uint16_t nCount;
  int32_t nRequestWord;  // IGetPageThumbnail's request word
  int32_t nSize;         // the page-thumbnail size words (mode 4)
  int32_t nSizeB;
  uint16_t nExtra;
  char szFileName[1024];  // NUL-terminated
};
