// KrLinkRecord (record kind 109): a hyperlink area of a record page: its
// rectangle (the record's x, y, w, h in page units), the link text and the
// link's value, which the host interprets.
#pragma once

#include <cstdint>

#include "common/KrTypedArray.h"
#include "kwp/KrDrawRecord.h"

class KrLinkRecord : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 109;
  int32_t typeId() const override { return kType; }

  KrTypedArray<uint16_t> text;  // UTF-16 units
  int32_t linkValue = 0;
};
