// KwpWrapRectList: the rectangles that text flows around on a page, one per
// object. Filled by layout; the page only creates and deletes it.
#pragma once

#include "common/KrRect.h"
#include "common/KrTypedArray.h"
#include "kwp/KwpHeapNew.h"

class KwpWrapRectList : public KrTypedArray<KrRect> {
 public:
  KWP_ENGINE_HEAP_NEW
};
