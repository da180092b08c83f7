// KwpMemo: a comment on a stretch of text: its text, date, author and
// initials, and the position values of a page's memo marker. The stretch
// lies between two anchor cells (kind 5, flag bit 0 start, bit 1 end)
// whose code is the memo's id.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/base/KwpObject.h"

class KwpMemo : public KwpObject {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpMemo() = default;
  explicit KwpMemo(const KrString& memoText) { setText(memoText); }
  // A memo whose text is the zero-terminated KS X 1001 bytes (null: empty).
  explicit KwpMemo(const char* kscText);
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
  // The text from zero-terminated KS X 1001 bytes; null makes it empty.
  void setTextKsc(const char* bytes);
  // A new memo with the source's values (the caller owns it); null when
  // memory runs out.
  static KwpMemo* clone(const KwpMemo& source);
  // The memo date text: 2012-05-07T09:03:00Z (two digits from the month on).
  static KrString formatDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second);
  // formatDate of the system time.
  static KrString currentDate();
  // Reads a memo date text, all or nothing: year 1000-9999, month 1-12, day
  // 1-31, hour 0-23, minute and second 0-59, a zero hour, minute or second
  // written "00". False (the outputs untouched) for anything else.
  static bool parseDate(const KrString& text, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                        int32_t* minute, int32_t* second);

  int32_t id = 0;
  int32_t markerX = 0;
  int32_t markerY = 0;
  KrString text;
  KrString date;
  KrString author;
  KrString initials;
};
