// KwpItemList: the cell array of a line, 4 bytes per cell (KwpChar). The
// storage is the engine's explicitly shared byte array: copies share cells
// until detach() (see KrArray).
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpHeapNew.h"

class KwpItemList : public KrTypedArray<KwpChar> {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpItemList() = default;
  // count cleared cells.
  explicit KwpItemList(int32_t count);
  ~KwpItemList() override;
  KwpItemList(const KwpItemList&) = delete;
  KwpItemList& operator=(const KwpItemList&) = delete;

  KwpChar* cellAt(int32_t i) const {
    return i >= 0 && static_cast<uint32_t>(i) < count() ? elementAt(static_cast<uint32_t>(i))
                                                        : nullptr;
  }

  uint16_t nextTextCode(int32_t i) const;
  uint16_t prevTextCode(int32_t i) const;
  // First index in [from, to) with this kind and flags, -1 when none or the
  // range leaves the array.
  int32_t findKind(int32_t from, int32_t to, uint8_t kind, uint8_t flags) const;
  // Note references (kind 2, flags 1): their number, first and last codes.
  int32_t countMarkers(uint16_t* outFirst, uint16_t* outLast) const;
  // Copies cells [begin, end) of `from`, appended or replacing from index 0.
  int32_t copyRange(const KwpItemList* from, int32_t begin, int32_t end, bool append);
  bool isBetweenCjk(int32_t i) const;
  bool isBetweenLatin(int32_t i) const;
};
