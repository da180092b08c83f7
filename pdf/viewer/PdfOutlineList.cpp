/*
 * Turns the document's outline into lists of entries for the host and converts text between UTF-16
 * units and UTF-8. One call lists a single level, either the top or the children of an entry; the
 * flat form calls it again for each entry with children and gathers the whole tree in one list.
 * Lists own their entries, so moving entries between lists means releasing them from the first
 * before it is deleted. Running out of memory sets the error word to -1 and gives a null or
 * shortened result.
 */
#include "pdf/viewer/PdfOutlineList.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/text/KrUtf8.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"

namespace {

// Each unit on its own, a surrogate half too, as the host's string maker
// reads them (modified UTF-8: it takes no 4-byte forms). A zero unit ends
// the text. Null without memory (error word -1).
template <typename Unit>
char* UnitsToUtf8(const Unit* units, int32_t count) {
  // A unit takes at most three bytes, plus one for the terminator; the 64-bit product cannot
  // overflow for a large count.
  char* out = static_cast<char*>(PdfMem::alloc(int64_t(count) * 3 + 1));
  if (out == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  char* p = out;
  for (int32_t i = 0; i < count; ++i) {
    // Just the low 16 bits count, also for 32-bit input. 0x00E9 becomes C3 A9, and the lone
    // surrogate 0xD83D becomes ED A0 BD.
    const uint32_t u = uint32_t(units[i]) & 0xFFFF;
    if (u <= 0x7F) {
      *p++ = char(u);
    } else if (u <= 0x7FF) {
      *p++ = char(0xC0 | (u >> 6));
      *p++ = char(0x80 | (u & 0x3F));
    } else {
      *p++ = char(0xE0 | (u >> 12));
      *p++ = char(0x80 | ((u >> 6) & 0x3F));
      *p++ = char(0x80 | (u & 0x3F));
    }
  }
  *p = 0;
  return out;
}

}  // namespace

bool PdfOutlineEntry::hasKids() const { return item != nullptr && item->hasKids(); }

int32_t PdfOutlineList::indexOf(const PdfOutlineEntry* entry) const {
  for (unsigned i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i] == entry) return int32_t(i);
  }
  return -1;
}

// Takes the entry over even when it fails: without memory the entry is deleted here, so the caller
// must not touch it after false.
bool PdfOutlineList::append(PdfOutlineEntry* entry) {
  if (entry == nullptr) return false;
  try {
    m_entries.add(entry);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    delete entry;
    return false;
  }
  return true;
}

void PdfOutlineList::clear() {
  for (unsigned i = 0; i < m_entries.size(); ++i) delete m_entries[i];
  m_entries.remove_all();
}

char* PdfUtf16ToUtf8(const uint32_t* values, int32_t count) {
  if (values == nullptr || count < 1) return nullptr;
  return UnitsToUtf8(values, count);
}

char* PdfStringToUtf8(const KrString& s) {
  if (s.isNull() || s.length() <= 0) return nullptr;
  return UnitsToUtf8(reinterpret_cast<const uint16_t*>(s.unicode()), int32_t(s.length()));
}

namespace {

// An empty string that is not the null one.
KrString Empty() {
  KrString s;
  s.reserve(1);
  return s;
}

}  // namespace

// Null input, too long input and lack of memory give the null string; empty input, or bytes that
// decode to nothing, give the empty one.
KrString PdfUtf8ToString(const char* bytes) {
  if (bytes == nullptr) return KrString();
  const size_t n = std::strlen(bytes);
  if (n == 0) return Empty();
  if (n > size_t(INT32_MAX / 2)) return KrString();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  // At most one unit per byte, and the terminator.
  std::vector<uint16_t> units;
  try {
    units.resize(n + 1);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return KrString();
  }
  const int32_t got = KrUtf8ToWide(b, int32_t(n), units.data(), int32_t(n + 1));
  if (got <= 0) return Empty();
  return KrString(reinterpret_cast<const KrChar*>(units.data()), uint32_t(got));
}

// ---- the page view's outline -------------------------------------------------------------

PdfOutlineList* PdfPageView::getOutlineItems(const PdfOutlineEntry* parent) {
  if (m_backend == nullptr || !m_backend->isOpen()) return nullptr;
  PdfOutlineList* list = new PdfOutlineList();
  if (list == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  BusyScope busy(this);
  if (parent != nullptr) {
    PdfOutlineItem* item = parent->item;
    if (item == nullptr) return list;
    // The item is opened before its children are read, and closed again here just when it has
    // none; otherwise the new entries point at those children and it stays open.
    item->open();
    const PdfOutlineItemList* kids = item->kids();
    if (kids == nullptr) {
      item->close();
      return list;
    }
    for (int32_t i = 0; i < kids->count(); ++i) {
      if (!list->append(new PdfOutlineEntry(kids->at(i), nullptr, 0))) break;
    }
    return list;
  }
  const PdfOutline* outline = m_backend->getOutline();
  const PdfOutlineItemList* top = outline != nullptr ? outline->items() : nullptr;
  for (int32_t i = 0; top != nullptr && i < top->count(); ++i) {
    if (!list->append(new PdfOutlineEntry(top->at(i), nullptr, 1))) break;
  }
  return list;
}

PdfOutlineList* PdfPageView::getOutlineFlat(const PdfOutlineEntry* parent, PdfOutlineList* out) {
  PdfOutlineList* list = out;
  if (list == nullptr) {
    list = new PdfOutlineList();
    if (list == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
  }
  // getOutlineItems and the recursion below open further scopes inside this one, so BusyScope has
  // to bear nesting.
  BusyScope busy(this);
  PdfOutlineList* level = getOutlineItems(parent);
  if (level == nullptr) return list;
  // The level's entries move into the flat list; each is followed by all
  // of its descendants before its next sibling.
  const int32_t n = level->count();
  // At least one element is asked for, so null means lack of memory and not an empty level.
  PdfOutlineEntry** entries = static_cast<PdfOutlineEntry**>(PdfMem::allocArray(n > 0 ? n : 1, sizeof(void*)));
  if (entries == nullptr) {
    PdfSetError(-1);
    delete level;
    return list;
  }
  for (int32_t i = 0; i < n; ++i) entries[i] = level->at(i);
  // The array holds the entries from here on; they must leave the level before it is deleted.
  level->releaseAll();
  delete level;
  int32_t i = 0;
  for (; i < n; ++i) {
    PdfOutlineEntry* entry = entries[i];
    // The entry keeps a pointer to its parent, so the parent has to outlive it. In the recursion
    // the parent is already in the same flat list.
    if (parent != nullptr) entry->setParent(const_cast<PdfOutlineEntry*>(parent));
    if (!list->append(entry)) {
      // append has already deleted entry i, so the clean-up below must start at the next one.
      ++i;
      break;
    }
    // Recursing before the next sibling gives reading order: A with children A1 and A2, then B,
    // comes out as A, A1, A2, B.
    if (entry->hasKids()) getOutlineFlat(entry, list);
  }
  for (; i < n; ++i) delete entries[i];  // not taken after a failure
  PdfMem::free(entries);
  return list;
}
