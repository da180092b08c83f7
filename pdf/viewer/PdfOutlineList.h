// The outline as the page view hands it out: one level at a time, or the
// whole tree as one flat list in depth-first order, each item wrapped in a
// small entry the host keeps as its handle; and the text conversions
// between engine strings and the UTF-8 bytes the host reads and writes.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "common/text/KrString.h"
#include "pdf/base/PdfMem.h"

class PdfOutlineItem;

// An outline item as a list hands it out. Entries are made one by one on the
// engine heap; the list that holds them owns them.
struct PdfOutlineEntry : PdfHeapObject {
  PdfOutlineEntry(PdfOutlineItem* i, PdfOutlineEntry* p, uint8_t top)
      : item(i), parent(p), topLevel(top) {}
  PdfOutlineItem* item;     // the document's, not owned
  PdfOutlineEntry* parent;  // the parent's entry in the same flat list, or null
  uint8_t topLevel;         // 1 for entries of the top level

  bool hasKids() const;
  void setParent(PdfOutlineEntry* p) { parent = p; }
  PdfOutlineEntry* getParent() const { return parent; }
  void setTopLevel(uint8_t flag) { topLevel = flag; }
  bool isTopLevel() const { return topLevel != 0; }
};

// Entries in document order; owns them.
class PdfOutlineList : public PdfHeapObject {
 public:
  PdfOutlineList() = default;
  ~PdfOutlineList() { clear(); }
  PdfOutlineList(const PdfOutlineList&) = delete;
  PdfOutlineList& operator=(const PdfOutlineList&) = delete;

  int32_t count() const { return int32_t(m_entries.size()); }
  PdfOutlineEntry* at(int32_t i) const {
    return i >= 0 && i < count() ? m_entries[unsigned(i)] : nullptr;
  }
  // The position of `entry` in the list, -1 when it is not there.
  int32_t indexOf(const PdfOutlineEntry* entry) const;
  // Takes over `entry`; false (the entry deleted, error word -1) when the
  // list cannot grow.
  bool append(PdfOutlineEntry* entry);
  // Hands the entries over to the caller (the list keeps none).
  void releaseAll() { m_entries.remove_all(); }
  void clear();

 private:
  agg::pod_bvector<PdfOutlineEntry*> m_entries;
};

// UTF-16 values (one unit in the low 16 bits of each value) as new,
// terminated UTF-8 bytes on the engine heap, each unit on its own (a
// surrogate half is three bytes, as the host's modified UTF-8 has it; a
// zero unit ends the text). Null for no values or without memory (error
// word -1).
char* PdfUtf16ToUtf8(const uint32_t* values, int32_t count);
// An engine string the same way; null for a null or empty string.
char* PdfStringToUtf8(const KrString& s);
// Terminated UTF-8 bytes as an engine string (4-byte forms become pairs);
// null bytes give the null string, empty ones the empty string.
KrString PdfUtf8ToString(const char* bytes);
