// KwpTextPos: a position in the text, a plain value (line, cell offset,
// sub-index). The line is borrowed.
#pragma once

#include <cstdint>

class KwpLine;

struct KwpTextPos {
  KwpLine* line = nullptr;
  int32_t offset = 0;     // 0 whenever line is null
  int32_t subIndex = -1;  // -1 none; positions inside objects

  void clear() {
    line = nullptr;
    offset = 0;
    subIndex = -1;
  }
  void set(KwpLine* l, int32_t off) {
    line = l;
    offset = l != nullptr ? off : 0;
    subIndex = -1;
  }
  void assign(const KwpTextPos& other) { *this = other; }
};
