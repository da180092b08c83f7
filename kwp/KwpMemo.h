// KwpMemo: a comment on a stretch of text: its text, date, author and
// initials, and the position values of a page's memo marker. The stretch
// lies between two anchor cells (kind 5, flag bit 0 start, bit 1 end)
// whose code is the memo's id.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "kwp/KwpHeapNew.h"
#include "kwp/KwpObject.h"

class KwpMemo : public KwpObject {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpMemo() = default;
  explicit KwpMemo(const KrString& memoText) { setText(memoText); }
  ~KwpMemo() override = default;
  KwpMemo(const KwpMemo&) = delete;
  KwpMemo& operator=(const KwpMemo&) = delete;

  virtual int32_t isMemo() const { return 1; }

  void clear();
  // A string without characters gives an empty text.
  void setText(const KrString& value);
  // At most the first nine characters.
  void setAuthor(const KrString& value);
  void copyFrom(const KwpMemo& other);

  int32_t id = 0;
  int32_t markerX = 0;
  int32_t markerY = 0;
  KrString text;
  KrString date;
  KrString author;
  KrString initials;
};
