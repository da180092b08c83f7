// KwpRecordTable: the document's table of 96-byte records (a record array,
// its count and one default record), kept beside the document by the
// loading session.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/context/KrHeap.h"
#include "kwp/base/KwpHeapNew.h"

struct KwpRecordTable {
  KWP_ENGINE_HEAP_NEW

  static constexpr int32_t kRecordSize = 96;

  KwpRecordTable() { std::memset(defaultRecord, 0, sizeof defaultRecord); }
  ~KwpRecordTable() { freeRecords(); }
  KwpRecordTable(const KwpRecordTable&) = delete;
  KwpRecordTable& operator=(const KwpRecordTable&) = delete;

  void freeRecords() {
    if (records != nullptr) KrFree(records);
    records = nullptr;
    count = 0;
  }

  uint8_t* records = nullptr;  // count x 96 bytes, owned (engine heap)
  int32_t count = 0;
  uint8_t defaultRecord[kRecordSize];
};
