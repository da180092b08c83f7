// KwpField58: the field of kind 58 (its creators set the kind; the
// constructor leaves the base value).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/model/text/KwpFieldBase.h"

class KwpField58 : public KwpFieldBase {
 public:
  static constexpr int32_t kKind = 58;

  KwpField58() : value58(0) {}
  ~KwpField58() override = default;

  void copy(const KwpField58& source) {
    copyBase(source);
    text58 = source.text58;
    value58 = source.value58;
  }

  uint16_t value58;
  KrString text58;
};
