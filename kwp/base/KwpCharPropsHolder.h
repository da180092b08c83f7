// KwpCharPropsHolder: a polymorphic holder of one character record (the
// character part of a style). Its destructor resets the record.
#pragma once

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"

class KwpCharPropsHolder {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpCharPropsHolder() = default;
  virtual ~KwpCharPropsHolder() { props.reset(); }

  KwpCharProps props;
};
