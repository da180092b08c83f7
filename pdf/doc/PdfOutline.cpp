/*
 * Builds the outline tree one level at a time and decodes its titles to Unicode. The PdfOutline
 * constructor reads the top level; an item's children are read by open() and dropped by close(),
 * both through readItemList. PdfOutline keeps a table of claimed object numbers: an item claims
 * its number before it is built and gives it back when destroyed, so no object appears twice among
 * the loaded items and loops in the file end. Lists own their items, so deleting a list releases
 * the whole subtree.
 */
#include "pdf/doc/PdfOutline.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/parse/PdfXRef.h"

namespace {

// PDFDocEncoding (ISO 32000-1, Annex D) where it differs from Latin-1:
// codes 0x18 to 0x1F and 0x80 to 0xA0.
const uint16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by the code minus 0x80, so 0xA0 uses index 32, the last of the 33 entries.
const uint16_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};

}  // namespace

uint32_t PdfDocEncodingToUnicode(uint8_t c) {
  // The tests run in ascending order and each relies on those before it. Codes without a character
  // give the replacement character 0xFFFD.
  if (c == 0 || c == 0x09 || c == 0x0A || c == 0x0D) return c;
  if (c < 0x18) return 0xFFFD;
  if (c < 0x20) return kLow[c - 0x18];
  if (c < 0x7F) return c;
  if (c == 0x7F) return 0xFFFD;
  if (c <= 0xA0) return kHigh[c - 0x80];
  if (c == 0xAD) return 0xFFFD;
  return c;
}

// ---- item lists ------------------------------------------------------------------------

PdfOutlineItemList::~PdfOutlineItemList() {
  // Deleting an item also closes its children and returns their claims.
  for (int32_t i = 0; i < m_count; ++i) delete m_items[i];
  PdfMem::free(m_items);
}

bool PdfOutlineItemList::append(PdfOutlineItem* item) {
  if (m_count == m_capacity) {
    // Capacity starts at 8 and doubles: 8, 16, 32.
    const int32_t want = m_capacity < 8 ? 8 : m_capacity * 2;
    void* grown = PdfMem::reallocArray(m_items, want, sizeof(PdfOutlineItem*));
    if (grown == nullptr) {
      PdfSetError(-1);
      // The list takes ownership even when it fails, so the caller must not touch the item after a
      // false result.
      delete item;
      return false;
    }
    m_items = static_cast<PdfOutlineItem**>(grown);
    m_capacity = want;
  }
  m_items[m_count++] = item;
  return true;
}

// ---- items -----------------------------------------------------------------------------

PdfOutlineItem::PdfOutlineItem(PdfOutline* outline, PdfDict* dict, int32_t num, int32_t depth)
    : m_xref(outline->xref()),
      m_title(nullptr),
      m_titleLen(0),
      m_action(nullptr),
      m_startsOpen(0),
      m_kids(nullptr),
      m_style(0),
      m_color{0, 0, 0},
      m_outline(outline),
      m_num(num),
      m_depth(depth) {
  PdfObject obj;
  // The title: UTF-16BE after its mark, else PDFDocEncoding.
  if (dict->lookup("Title", &obj)->isString()) {
    const PdfString* s = obj.string;
    const auto* b = reinterpret_cast<const uint8_t*>(s->getCString());
    const int32_t n = s->getLength();
    const bool wide = n >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    // An odd last byte is dropped: 7 bytes with the mark give (7 - 2) / 2 = 2 units.
    int32_t units = wide ? (n - 2) / 2 : n;
    const int32_t stored = units > 0 ? units : 1;
    m_title = static_cast<uint32_t*>(PdfMem::allocArray(stored, sizeof(uint32_t)));
    if (m_title == nullptr) {
      PdfSetError(-1);
    } else if (units == 0) {
      // An empty title becomes a single zero character with length 1, which also avoids a
      // zero-sized allocation.
      m_title[0] = 0;
      m_titleLen = 1;
    } else {
      for (int32_t i = 0; i < units; ++i) {
        m_title[i] = wide ? (uint32_t(b[2 + 2 * i]) << 8) | b[3 + 2 * i]
                          : PdfDocEncodingToUnicode(b[i]);
      }
      m_titleLen = units;
    }
  }
  obj.free();
  // The action: "Dest" before "A".
  if (!dict->lookup("Dest", &obj)->isNull()) {
    // A "Dest" that cannot be read leaves the action null; "A" is not tried instead.
    m_action = PdfLinkGoTo::make(&obj);
  } else {
    obj.free();
    // No base URI is passed, so relative URIs stay as written.
    if (!dict->lookup("A", &obj)->isNull()) m_action = PdfLinkAction::parse(&obj, nullptr);
  }
  obj.free();
  if (dict->lookup("F", &obj)->isInt()) m_style = obj.intg;
  obj.free();
  if (dict->lookup("C", &obj)->isArray() && obj.array->getLength() >= 3) {
    for (int32_t k = 0; k < 3; ++k) {
      PdfObject c;
      if (obj.array->get(k, &c)->isNum()) m_color[k] = float(c.getNum());
      c.free();
    }
  }
  obj.free();
  // Kept unresolved, because readItemList needs the object numbers to claim items and to recognise
  // the last one.
  dict->lookupNF("First", &m_firstRef);
  dict->lookupNF("Last", &m_lastRef);
  dict->lookupNF("Next", &m_nextRef);
  // A positive count means the item starts open; zero, a negative count or none means closed.
  if (dict->lookup("Count", &obj)->isInt() && obj.intg > 0) m_startsOpen = 1;
  obj.free();
}

PdfOutlineItem::~PdfOutlineItem() {
  // Children go first, while m_outline can still take back their claims.
  close();
  PdfMem::free(m_title);
  delete m_action;
  m_firstRef.free();
  m_lastRef.free();
  m_nextRef.free();
  if (m_outline != nullptr) m_outline->release(m_num);
}

void PdfOutlineItem::open() {
  // Does nothing when children are already loaded or the next level would reach the depth limit.
  // If no list results, m_kids stays null and a later call tries again.
  if (m_kids != nullptr || m_depth + 1 >= PdfOutline::kMaxDepth) return;
  m_kids = m_outline->readItemList(&m_firstRef, &m_lastRef, m_depth + 1);
}

void PdfOutlineItem::close() {
  delete m_kids;
  m_kids = nullptr;
}

// ---- outline ---------------------------------------------------------------------------

PdfOutline::PdfOutline(PdfObject* outlines, PdfXRef* xref) : m_xref(xref) {
  if (outlines == nullptr || !outlines->isDict() || xref == nullptr) return;
  PdfObject first, last;
  outlines->dict->lookupNF("First", &first);
  outlines->dict->lookupNF("Last", &last);
  m_items = readItemList(&first, &last, 0);
  first.free();
  last.free();
}

PdfOutline::~PdfOutline() {
  // Items release their claims as they go: the claims outlive them.
  delete m_items;
  m_items = nullptr;
  PdfMem::free(m_held);
}

bool PdfOutline::claim(int32_t num) {
  // The table is made on the first claim, with one byte for each object number in the
  // cross-reference table.
  if (m_held == nullptr) {
    const int32_t n = m_xref != nullptr ? m_xref->getSize() : 0;
    if (n <= 0) return false;
    m_held = static_cast<uint8_t*>(PdfMem::alloc(n));
    if (m_held == nullptr) {
      PdfSetError(-1);
      return false;
    }
    std::memset(m_held, 0, size_t(n));
    m_heldCount = n;
  }
  // Fails for a number outside the table or one already held, including that of an open ancestor.
  if (num < 0 || num >= m_heldCount || m_held[num] != 0) return false;
  m_held[num] = 1;
  return true;
}

void PdfOutline::release(int32_t num) {
  if (m_held != nullptr && num >= 0 && num < m_heldCount) m_held[num] = 0;
}

PdfOutlineItemList* PdfOutline::readItemList(const PdfObject* first, const PdfObject* last,
                                             int32_t depth) {
  if (last == nullptr || !last->isRef() || first == nullptr || !first->isRef()) return nullptr;
  if (depth >= kMaxDepth) return nullptr;
  PdfOutlineItemList* list = new PdfOutlineItemList();
  if (list == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfRef at = first->ref;
  // A chain 5, 6, 5 stops at the second 5 because its claim fails, and the two items read so far
  // are kept.
  while (at.num >= 0 && at.num < m_xref->getSize()) {
    PdfObject obj;
    m_xref->fetch(at.num, at.gen, &obj);
    // The type is tested before claiming, so an object that is not a dictionary leaves no claim
    // behind.
    if (!obj.isDict() || !claim(at.num)) {
      obj.free();
      break;
    }
    PdfOutlineItem* item = new PdfOutlineItem(this, obj.dict, at.num, depth);
    obj.free();
    if (item == nullptr) {
      PdfSetError(-1);
      // Without an item no destructor will run, so the claim is returned by hand.
      release(at.num);
      break;
    }
    // On failure append has deleted the item, which released its claim, so the loop must leave
    // before reading m_nextRef.
    if (!list->append(item)) break;
    // The parent's "Last" ends the list even if this item still names a next one.
    if (at.num == last->ref.num && at.gen == last->ref.gen) break;
    if (!item->m_nextRef.isRef()) break;
    at = item->m_nextRef.ref;
  }
  // Callers get null for a level without items, never an empty list.
  if (list->count() == 0) {
    delete list;
    return nullptr;
  }
  return list;
}
