// The document outline (bookmarks): the items under the catalog's
// "Outlines" dictionary. Only the top level is read at first; an item's
// children are read when it is opened and dropped when it is closed, so a
// large outline costs little while it is folded.
//
// Outlines of damaged files loop: a "Next" back to an earlier sibling, or a
// "First" back to an ancestor. The outline keeps one claim per object of the
// file for the items it holds; a chain that reaches an object already held
// ends there, so every object is listed once however the links run, and the
// tree never grows deeper than kMaxDepth.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfDict;
class PdfLinkAction;
class PdfOutline;
class PdfXRef;

class PdfOutlineItem;

// A list of items owned by the list (engine heap).
class PdfOutlineItemList : public PdfHeapObject {
 public:
  PdfOutlineItemList() = default;
  ~PdfOutlineItemList();
  PdfOutlineItemList(const PdfOutlineItemList&) = delete;
  PdfOutlineItemList& operator=(const PdfOutlineItemList&) = delete;

  int32_t count() const { return m_count; }
  PdfOutlineItem* at(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  // Takes over `item`; false (the item deleted, error word -1) when the list
  // cannot grow.
  bool append(PdfOutlineItem* item);

 private:
  PdfOutlineItem** m_items = nullptr;
  int32_t m_count = 0, m_capacity = 0;
};

class PdfOutlineItem : public PdfHeapObject {
 public:
  // Items are made by the outline's lists from the dictionary of object
  // `num` at `depth` (0 for the top level).
  PdfOutlineItem(PdfOutline* outline, PdfDict* dict, int32_t num, int32_t depth);
  ~PdfOutlineItem();
  PdfOutlineItem(const PdfOutlineItem&) = delete;
  PdfOutlineItem& operator=(const PdfOutlineItem&) = delete;

  // Reads the children once (nothing when already open or too deep).
  void open();
  // Drops the children and their descendants.
  void close();
  bool isOpen() const { return m_kids != nullptr; }
  // The children read by open(); null before (or when there are none).
  const PdfOutlineItemList* kids() const { return m_kids; }
  // Whether "First" is a reference: the item claims children, read or not.
  bool hasKids() const { return m_firstRef.isRef(); }

  const uint32_t* title() const { return m_title; }
  int32_t titleLength() const { return m_titleLen; }
  const PdfLinkAction* action() const { return m_action; }
  bool startsOpen() const { return m_startsOpen != 0; }
  int32_t style() const { return m_style; }
  const float* color() const { return m_color; }
  int32_t depth() const { return m_depth; }
  int32_t objectNumber() const { return m_num; }

  PdfXRef* m_xref;        // not owned
  uint32_t* m_title;      // owned, m_titleLen Unicode values
  int32_t m_titleLen;
  PdfLinkAction* m_action;  // owned, or null
  PdfObject m_firstRef, m_lastRef, m_nextRef;
  int32_t m_startsOpen;
  PdfOutlineItemList* m_kids;  // owned, null until open()
  int32_t m_style;
  float m_color[3];

 private:
  PdfOutline* m_outline;  // not owned
  int32_t m_num;
  int32_t m_depth;
};

class PdfOutline : public PdfHeapObject {
 public:
  // Items nested deeper than this are not read.
  static constexpr int32_t kMaxDepth = 64;

  // `outlines` is the catalog's "Outlines" value (not taken over).
  PdfOutline(PdfObject* outlines, PdfXRef* xref);
  ~PdfOutline();
  PdfOutline(const PdfOutline&) = delete;
  PdfOutline& operator=(const PdfOutline&) = delete;

  // The top level, or null when the document has no usable outline.
  const PdfOutlineItemList* items() const { return m_items; }
  PdfXRef* xref() const { return m_xref; }

  // The items of the chain from `first` to `last` (both read without
  // following references) at `depth`: a new list, or null when the chain
  // gives none. The chain ends at "Last", at a "Next" that is not a
  // reference of the file, and at an object the outline holds already.
  PdfOutlineItemList* readItemList(const PdfObject* first, const PdfObject* last, int32_t depth);

  // Claims for the items held (one byte per object of the file).
  bool claim(int32_t num);
  void release(int32_t num);

 private:
  PdfXRef* m_xref;
  PdfOutlineItemList* m_items = nullptr;  // owned
  uint8_t* m_held = nullptr;              // owned, m_heldCount bytes
  int32_t m_heldCount = 0;
};

// The Unicode value of PDFDocEncoding code `c` (U+FFFD where the encoding
// defines none, 0 for 0).
uint32_t PdfDocEncodingToUnicode(uint8_t c);
