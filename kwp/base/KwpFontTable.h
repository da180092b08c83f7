// KwpFontTable: the document's font records. The font indexes of every
// character record select entries of this table; entry 0 always exists and
// records are only appended, so an index keeps its meaning until the
// document is reset. Storage is a shared KrArray block (see KrArray).
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpHeapNew.h"

class KwpFontTable : public KrTypedArray<KwpFontRecord> {
 public:
  KWP_ENGINE_HEAP_NEW

  // One record: the font list's "Times New Roman".
  KwpFontTable();
  ~KwpFontTable() override;
  KwpFontTable(const KwpFontTable&) = delete;
  KwpFontTable& operator=(const KwpFontTable&) = delete;

  void reset();
  // Index of the first record with the same face name (ASCII case folded),
  // else of the appended copy; -1 when the table cannot grow.
  int32_t findOrAdd(const KwpFontRecord& record);
  int32_t findOrAddRecord(const KwpFontRecord& record);
  int32_t addFontName(const uint16_t* faceName);
  // Korean double-byte face name.
  int32_t addFontName8(const char* faceName);
  bool copyFrom(const KwpFontTable& source);

  const KwpFontRecord* getAt(int32_t index) const {
    return index >= 0 && static_cast<uint32_t>(index) < count()
               ? elementAt(static_cast<uint32_t>(index))
               : nullptr;
  }

 private:
  void addStartRecord();
};
