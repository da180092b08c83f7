/*
 * Stores a document's styles as owned objects in ascending id order and finds them by id or name.
 * The constructor and reset go through addStandard, which expects an empty sheet. insertAt shifts
 * slots but does not look at ids, so its callers must choose an index that keeps the order.
 * resolveFonts ties the styles to a document by turning their face names into indexes of its font
 * table.
 */
#include "kwp/model/styles/KwpStyleSheet.h"

#include <new>

#include "common/text/KrString.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontList.h"

KwpStyleSheet::KwpStyleSheet() { addStandard(); }

KwpStyleSheet::~KwpStyleSheet() {
  // deleteItem is this class's own only while the destructor runs here.
  clear();
}

void KwpStyleSheet::deleteItem(void* item) { delete static_cast<KwpStyle*>(item); }

void KwpStyleSheet::addStandard() {
  sheetWord = 0;
  KwpStyle* standard;
  try {
    standard = new KwpStyle();
  } catch (const std::bad_alloc&) {
    return;
  }
  standard->charMask = 0xFFFFFFFFu;
  standard->paraMask = 0xFFFFFFFFu;
  if (!insertAt(0, standard)) delete standard;
  addBuiltinStyles();
}

void KwpStyleSheet::clear() { resize(0); }

void KwpStyleSheet::reset() {
  clear();
  addStandard();
}

KwpStyle* KwpStyleSheet::findById(int32_t id) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpStyle* s = getAt(i);
    if (s != nullptr && s->id == id) return s;
  }
  return nullptr;
}

KwpStyle* KwpStyleSheet::findByName(const KrString& name) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpStyle* s = getAt(i);
    if (s != nullptr && s->name == name) return s;
  }
  return nullptr;
}

int32_t KwpStyleSheet::addStyle(const KwpStyle& style) {
  if (findByName(style.name) != nullptr) return 0;
  int32_t index = getCount();
  int32_t id = getCount() + 1;
  for (int32_t i = 0, k = 1; i < getCount(); ++i, ++k) {
    KwpStyle* s = getAt(i);
    // The first id above its expected value k marks a gap. With ids 1, 2 and 4 the loop stops at
    // index 2 and the new style gets id 3; without a gap it goes last.
    if (s != nullptr && s->id > k) {
      index = i;
      id = k;
      break;
    }
  }
  KwpStyle* copy;
  try {
    copy = new KwpStyle();
  } catch (const std::bad_alloc&) {
    return id;
  }
  copy->copy(style);
  copy->id = id;
  // The id is known only now, so a link that would make the style its own parent is cut here.
  if (copy->basedOn == id) copy->basedOn = 0;
  if (!insertAt(index, copy)) delete copy;
  return id;
}

bool KwpStyleSheet::insertAt(int32_t index, KwpStyle* style) {
  int32_t n = getCount();
  if (style == nullptr || index < 0 || index > n) return false;
  if (!resize(static_cast<uint32_t>(n + 1))) return false;
  // Runs from the end so that a slot is emptied before it is filled: inserting at 1 into three
  // styles moves 2 to 3, then 1 to 2.
  for (int32_t i = n; i > index; --i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i - 1)));
  }
  return setAt(static_cast<uint32_t>(index), style);
}

void KwpStyleSheet::removeRange(int32_t index, int32_t n) {
  int32_t count = getCount();
  if (index < 0 || index >= count || n <= 0) return;
  // Compared this way round so that index + n cannot overflow.
  if (n > count - index) n = count - index;
  // The slots are emptied without deleting anything. With 5 styles, index 1 and n = 2, slots 3 and
  // 4 then move to 1 and 2 and the count becomes 3.
  for (int32_t i = index; i < index + n; ++i) takeAt(static_cast<uint32_t>(i));
  for (int32_t i = index + n; i < count; ++i) {
    setAt(static_cast<uint32_t>(i - n), takeAt(static_cast<uint32_t>(i)));
  }
  resize(static_cast<uint32_t>(count - n));
}

bool KwpStyleSheet::removeById(int32_t id) {
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpStyle* s = getAt(i);
    if (s != nullptr && s->id == id) {
      delete static_cast<KwpStyle*>(takeAt(static_cast<uint32_t>(i)));
      removeRange(i, 1);
      return true;
    }
  }
  return false;
}

void KwpStyleSheet::copyFrom(const KwpStyleSheet& source) {
  if (&source == this) return;
  clear();
  sheetWord = source.sheetWord;
  for (int32_t i = 0; i < source.getCount(); ++i) {
    const KwpStyle* s = source.getAt(i);
    if (s == nullptr) continue;
    KwpStyle* copy;
    try {
      copy = new KwpStyle();
    } catch (const std::bad_alloc&) {
      return;
    }
    // Unlike addStyle this keeps the source's ids, and appending keeps their order.
    copy->copy(*s);
    if (!insertAt(getCount(), copy)) {
      delete copy;
      return;
    }
  }
}

int32_t KwpFontIndexOfFace(KwpDoc* doc, const KrString& face) {
  if (face.isEmpty()) return -1;
  // At most 32 units of the face are used, so the last unit stays zero. doc must not be null.
  uint16_t name[33] = {};
  for (int32_t i = 0; i < face.length() && i < 32; ++i) name[i] = face.at(i).ucs;
  if (KwpFontList* list = KwpFontList::current()) {
    if (const KwpFontRecord* record = list->lookup(name)) return doc->m_fonts.findOrAdd(*record);
  }
  return doc->m_fonts.addFontName(name);
}

void KwpStyleSheet::resolveFonts(KwpDoc* doc) {
  if (doc == nullptr) return;
  // A face the style does not name is the font list's default (without a
  // font list the style keeps its index).
  auto indexOf = [doc](const KrString& face) -> int32_t {
    if (!face.isEmpty()) return KwpFontIndexOfFace(doc, face);
    KwpFontList* list = KwpFontList::current();
    const KwpFontRecord* record = list != nullptr ? list->lookup(nullptr) : nullptr;
    return record != nullptr ? doc->m_fonts.findOrAdd(*record) : -1;
  };
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpStyle* s = getAt(i);
    if (s == nullptr) continue;
    int32_t ea = indexOf(s->eastAsianFace);
    if (ea >= 0) {
      s->charProps().eastAsianFont = static_cast<uint16_t>(ea);
      s->charProps().latinFont = static_cast<uint16_t>(ea);
    }
    // Comes after the East Asian face, whose index went into both fonts. An empty Latin face still
    // asks for the default font, so the East Asian index remains in latinFont only when no index
    // is found here.
    int32_t latin = indexOf(s->latinFace);
    if (latin >= 0) s->charProps().latinFont = static_cast<uint16_t>(latin);
  }
}
