// KwpFontList: the engine's list of available fonts, sorted by face name.
// One lives beside the document in the engine context; the font tables of
// documents take their records from it. Order: by the first unit of the
// face name, then ASCII-case-insensitively; names before empty names, and
// names starting with '@' (vertical fonts) after all other names.
#pragma once

#include <cstdint>

#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpHeapNew.h"

class KwpFontList {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpFontList();
  ~KwpFontList();
  KwpFontList(const KwpFontList&) = delete;
  KwpFontList& operator=(const KwpFontList&) = delete;

  // The list of the current engine context; null when none was registered.
  static KwpFontList* current();
  static void setCurrent(KwpFontList* list);

  void release();
  // Inserts a copy in sorted position (a record with the same name replaces
  // the old one). False when the array cannot grow.
  bool add(const KwpFontRecord& record);
  const KwpFontRecord* find(const uint16_t* faceName) const;
  const KwpFontRecord* defaultRecord() const;
  const KwpFontRecord* lookup(const uint16_t* faceName) const;
  bool copyDefault(KwpFontRecord* out) const;
  // "Times New Roman", else the embedded default renamed so.
  const KwpFontRecord* timesRecord();
  // Finds or adds an entry carrying only the name.
  KwpFontRecord* findOrAddName(const uint16_t* faceName);

  int32_t count() const { return m_nCount; }
  KwpFontRecord& embeddedDefault() { return m_default; }

  // The list order; negative when a sorts first.
  static int32_t compareNames(const uint16_t* a, const uint16_t* b);

 private:
  KwpFontRecord* m_pRecords = nullptr;  // owned, KrMalloc
  int32_t m_nCount = 0;
  KwpFontRecord m_default;
};
