// KwpObject: the empty polymorphic root of the word-processor model. Pages,
// rings, lines, the caret, hyperlink and memo records, undo records and many
// small classes derive from it so that an owner can delete any of them
// through one virtual destructor. Objects of the model live on the engine
// heap.
#pragma once

#include "kwp/base/KwpHeapNew.h"

class KwpObject {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpObject() = default;
  virtual ~KwpObject() = default;
  KwpObject(const KwpObject&) = default;
  KwpObject& operator=(const KwpObject&) = default;
};
