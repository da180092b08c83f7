// KwpWrapRectList: the wrap list of a page, one record per floating frame
// that text flows around. Filled by layout; the page only creates and
// deletes it.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/document/KwpWrapRecord.h"

class KwpFrame;

class KwpWrapRectList : public KrTypedArray<KwpWrapRecord> {
 public:
  KWP_ENGINE_HEAP_NEW

  // The index of the frame's record, -1 when the list has none.
  int32_t findObject(int32_t id) const;
  // The frame's record (its rectangle widened by its outer margins, its
  // wrap mode and side, whether it is inline) replaces the one with its id,
  // else is appended. False when the list cannot grow.
  bool addOrUpdate(const KwpFrame* frame);
};
