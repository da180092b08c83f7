// KwpWrapRectList: the wrap list of a page, one record per floating frame
// that text flows around. Filled by layout; the page only creates and
// deletes it.
#pragma once

#include "common/KrTypedArray.h"
#include "kwp/KwpHeapNew.h"
#include "kwp/KwpWrapRecord.h"

class KwpWrapRectList : public KrTypedArray<KwpWrapRecord> {
 public:
  KWP_ENGINE_HEAP_NEW
};
