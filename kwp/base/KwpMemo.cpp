#include "kwp/base/KwpMemo.h"

#include "kwp/base/KwpMemoList.h"

void KwpMemo::clear() {
  id = 0;
  markerX = 0;
  markerY = 0;
  text = KrString();
  date = KrString();
  author = KrString();
  initials = KrString();
}

void KwpMemo::setText(const KrString& value) { text = value.isNull() ? KrString() : value; }

void KwpMemo::setAuthor(const KrString& value) {
  author = value.length() > 9 ? value.left(9) : value;
}

void KwpMemo::copyFrom(const KwpMemo& o) {
  if (&o == this) return;
  id = o.id;
  markerX = o.markerX;
  markerY = o.markerY;
  text = o.text;
  date = o.date;
  author = o.author;
  initials = o.initials;
}

KwpMemoList::~KwpMemoList() {
  for (uint32_t i = 0; i < size(); ++i) delete static_cast<KwpMemo*>(takeAt(i));
  delete m_pStringA;
  delete m_pStringB;
}

KwpMemo* KwpMemoList::findById(int32_t id) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    KwpMemo* m = getAt(i);
    if (m != nullptr && m->id == id) return m;
  }
  return nullptr;
}

bool KwpMemoList::insertAt(int32_t index, KwpMemo* memo) {
  const int32_t n = getCount();
  if (memo == nullptr || index < 0 || index > n) return false;
  if (!resize(static_cast<uint32_t>(n + 1))) return false;
  for (int32_t i = n; i > index; --i) {
    setAt(static_cast<uint32_t>(i), takeAt(static_cast<uint32_t>(i - 1)));
  }
  return setAt(static_cast<uint32_t>(index), memo);
}

int32_t KwpMemoList::insertWithLowestFreeId(KwpMemo* memo, bool* stored) {
  if (stored != nullptr) *stored = false;
  if (memo == nullptr) return -1;
  const int32_t n = getCount();
  for (int32_t i = 0; i < n; ++i) {
    KwpMemo* m = getAt(i);
    if (m != nullptr && m->id > i) {
      memo->id = i;
      bool ok = insertAt(i, memo);
      if (stored != nullptr) *stored = ok;
      return i;
    }
  }
  memo->id = n;
  bool ok = insertAt(n, memo);
  if (stored != nullptr) *stored = ok;
  return n;
}
