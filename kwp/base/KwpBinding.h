// KwpBinding: how a document's pages are bound, for facing-page spreads.
#pragma once

#include <cstdint>

struct KwpBinding {
  uint8_t kind = 0;       // 0 none, 1 left-right (facing pages), else top-bottom
  uint8_t firstSide = 0;  // 1: the odd pages are on the first side, else the even ones

  // 1 when the page is on the binding's first side (never without binding).
  static int32_t isFirstSide(const KwpBinding* binding, int32_t pageNumber) {
    if (binding == nullptr || binding->kind == 0) return 0;
    const bool odd = (pageNumber & 1) != 0;
    return binding->firstSide == 1 ? (odd ? 1 : 0) : (odd ? 0 : 1);
  }
};
