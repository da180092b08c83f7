// KrShapeStyle: one entry of a record document's shape or path style table,
// and a borrowed view of such a table.
#pragma once

#include <cstdint>

struct KrShapeStyle {
  int16_t penWidth = 0;    // twips
  uint8_t lineEnd = 0;     // line-end setting of the pen
  uint32_t penColor = 0;   // 0x00BBGGRR; 0xFFFFFFFF none
  uint32_t fillColor = 0;  // 0x00BBGGRR; 0xFFFFFFFF none
  int8_t penStyle = 0;     // -1 none
};

constexpr uint32_t kShapeNoColor = 0xFFFFFFFFu;

struct KrShapeStyleTable {
  const KrShapeStyle* entries = nullptr;  // borrowed
  int32_t count = 0;

  const KrShapeStyle* at(int32_t i) const {
    return entries != nullptr && i >= 0 && i < count ? &entries[i] : nullptr;
  }
};
