// KwpObjectBase: the empty polymorphic base of the document model's objects
// that live on the engine heap. It sits this low so that the picture records
// below the model can derive from it too.
#pragma once

#include <cstddef>

class KwpObjectBase {
 public:
  KwpObjectBase() = default;
  virtual ~KwpObjectBase();
  KwpObjectBase(const KwpObjectBase&) = delete;
  KwpObjectBase& operator=(const KwpObjectBase&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);
};
