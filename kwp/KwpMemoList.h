// KwpMemoList: the document's memo records, found by id. The memo code fills this
// in; the document's clear leaves it alone.
#pragma once

#include <cstdint>

class KwpMemoList {
 public:
  KwpMemoList() = default;
  ~KwpMemoList() = default;
  KwpMemoList(const KwpMemoList&) = delete;
  KwpMemoList& operator=(const KwpMemoList&) = delete;

  int32_t getCount() const { return 0; }
};
