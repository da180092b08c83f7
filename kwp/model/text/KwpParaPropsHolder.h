// KwpParaPropsHolder: a polymorphic holder of one paragraph record (the
// paragraph part of a style). Its destructor clears the record.
#pragma once

#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/text/KwpParaProps.h"

class KwpParaPropsHolder {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpParaPropsHolder() = default;
  virtual ~KwpParaPropsHolder() { props.clear(); }

  KwpParaProps props;
};
