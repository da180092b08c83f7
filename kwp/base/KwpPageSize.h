// KwpPageSize: the size block of a page.
#pragma once

#include <cstdint>

struct KwpPageSize {
  int32_t width;   // twips
  int32_t height;  // twips
  uint8_t paperKind;
  uint8_t second;

  // A4: 11906 x 16838 twips, paper kind 4.
  void init() {
    width = 11906;
    height = 16838;
    paperKind = 4;
    second = 0;
  }
};
