/*
 * Implements a copy-on-write UTF-16 string: handles point at counted heap blocks, and text that
 * several handles share is copied before one of them changes it. A change either builds a finished
 * block and swaps it in through assignData, or calls setLength to get a buffer it may write, which
 * is how insert, remove, replace and append work. When the heap has no room, the setters and edits
 * leave a string holding valid text instead of throwing. In-place writes mark the cached Latin-1
 * copy stale, and latin1() rebuilds it on demand. Searches work directly on the units and answer
 * an index or -1.
 */
#include "common/text/KrString.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/context/KibTry.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"

namespace {
// The shared null: no units, no Latin-1 copy, never freed and never written.
// It is static rather than a heap block so that null strings held anywhere
// stay valid across the release of the main pool at document close (and
// across heap teardown); its references are not counted, which also keeps
// threads that only hold null strings from racing on it.
KrStringData g_sharedNull = {0, nullptr, nullptr, 0, 0, 0, 0};

// latin1() returns this when there is no buffer or no memory for a copy, so its callers get a
// terminated string in those cases too. It is static and must not be freed.
const char kEmptyLatin1[1] = {0};

// The test is by address because a block from newData(0) also has null units and length 0, yet it
// is counted and must be freed.
inline bool isSharedNull(const KrStringData* d) { return d == &g_sharedNull; }

void retain(KrStringData* d) {
  if (!isSharedNull(d)) ++d->refs;
}

// Dropping the last reference also frees the Latin-1 copy, so pointers obtained from unicode() or
// latin1() end with the block. The two buffers go first because their addresses are read from the
// block.
void release(KrStringData* d) {
  if (isSharedNull(d)) return;
  if (--d->refs == 0) {
    if (d->units) KrFree(d->units);
    if (d->latin1) KrFree(d->latin1);
    KrFree(d);
  }
}

// A new block with one reference and a buffer of capacity units (none for
// 0); null when the heap cannot give one.
KrStringData* newData(int32_t capacity) {
  // The range is checked before the byte size is computed. A capacity of 0 passes and gives a
  // counted block with null units, which isNull() reports as null. The units are not written here,
  // so a caller must fill them before it raises length.
  if (capacity < 0 || capacity > kKrStringMaxCapacity) return nullptr;
  KrChar* units = nullptr;
  if (capacity > 0) {
    units = static_cast<KrChar*>(KrMalloc(capacity * 2));
    if (!units) return nullptr;
  }
  KrStringData* d = static_cast<KrStringData*>(KrMalloc(sizeof(KrStringData)));
  if (!d) {
    if (units) KrFree(units);
    return nullptr;
  }
  d->refs = 1;
  d->units = units;
  d->latin1 = nullptr;
  d->length = 0;
  d->capacity = static_cast<uint32_t>(capacity);
  d->latin1Stale = 0;
  d->unused = 0;
  return d;
}

// True when the units lie in the block's own buffer (they must be copied
// before the buffer can move).
bool insideBuffer(const KrStringData* d, const KrChar* units) {
  // The addresses are compared as integers because ordering pointers into different arrays is not
  // defined by the language. The range is the whole capacity, not just the length. For example, s
  // += s passes the string's own buffer to insert, where setLength could free it before it is
  // read.
  if (!d->units || !units) return false;
  uintptr_t p = reinterpret_cast<uintptr_t>(units);
  uintptr_t b = reinterpret_cast<uintptr_t>(d->units);
  return p >= b && p < b + d->capacity * sizeof(KrChar);
}

// A heap copy of n units (for units that alias the string being changed).
KrChar* copyUnits(const KrChar* units, int32_t n) {
  KrChar* tmp = static_cast<KrChar*>(KrMalloc(n * 2));
  if (tmp) std::memcpy(tmp, units, static_cast<size_t>(n) * 2);
  return tmp;
}

inline uint16_t lowered(KrChar c) { return KrChar::lower(c).ucs; }

// Character classes of the Latin-1 units (Unicode general categories).
struct ClassTable {
  uint8_t v[256];
  // The ranges and lists below cover 0x00 to 0xFF with no index set twice, so their order does not
  // matter. An index left out would keep class 0 from the v() initializer. Being constexpr, the
  // table is complete before any code runs.
  constexpr ClassTable() : v() {
    auto set = [this](int from, int to, uint8_t cls) {
      for (int i = from; i <= to; ++i) v[i] = cls;
    };
    set(0x00, 0x1F, 10);
    set(0x7F, 0x9F, 10);
    set(0x20, 0x20, 7);
    set(0xA0, 0xA0, 7);
    set(0x30, 0x39, 4);
    set(0xB2, 0xB3, 6);
    set(0xB9, 0xB9, 6);
    set(0xBC, 0xBE, 6);
    set(0x41, 0x5A, 15);
    set(0xC0, 0xD6, 15);
    set(0xD8, 0xDE, 15);
    set(0x61, 0x7A, 16);
    set(0xAA, 0xAA, 16);
    set(0xB5, 0xB5, 16);
    set(0xBA, 0xBA, 16);
    set(0xDF, 0xF6, 16);
    set(0xF8, 0xFF, 16);
    set(0x5F, 0x5F, 20);
    set(0x2D, 0x2D, 21);
    set(0xAD, 0xAD, 21);
    for (int c : {0x28, 0x5B, 0x7B}) set(c, c, 22);
    for (int c : {0x29, 0x5D, 0x7D}) set(c, c, 23);
    set(0xAB, 0xAB, 24);
    set(0xBB, 0xBB, 25);
    for (int c : {0x21, 0x22, 0x23, 0x25, 0x26, 0x27, 0x2A, 0x2C, 0x2E, 0x2F, 0x3A, 0x3B, 0x3F,
                  0x40, 0x5C, 0xA1, 0xB7, 0xBF}) {
      set(c, c, 26);
    }
    for (int c : {0x2B, 0x3C, 0x3D, 0x3E, 0x7C, 0x7E, 0xAC, 0xB1, 0xD7, 0xF7}) set(c, c, 27);
    for (int c : {0x24, 0xA2, 0xA3, 0xA4, 0xA5}) set(c, c, 28);
    for (int c : {0x5E, 0x60, 0xA8, 0xAF, 0xB4, 0xB8}) set(c, c, 29);
    for (int c : {0xA6, 0xA7, 0xA9, 0xAE, 0xB0, 0xB6}) set(c, c, 30);
  }
};
constexpr ClassTable kClasses;

// The separators of the whole-word searches, in their historical order
// (repeats included); 0x0D0A stands where a CR LF pair was meant.
constexpr uint16_t kWordSeparators[41] = {
    0x5B, 0x09, 0x0D0A, 0x0D, 0x20, 0x7E, 0x5C, 0x60, 0x21, 0x40, 0x23, 0x24, 0x25, 0x5E,
    0x26, 0x2A, 0x28,   0x29, 0x2D, 0x5F, 0x2B, 0x3D, 0x7C, 0x5C, 0x7B, 0x7D, 0x5B, 0x5D,
    0x3B, 0x3A, 0x27,   0x22, 0x3C, 0x3E, 0x3F, 0x2C, 0x2E, 0x2F, 0x5D, 0xA0, 0x0A};

// There is no bounds check: the caller must know that both sides hold n units. With n of 0 the
// answer is true.
bool unitsMatch(const KrChar* a, const KrChar* b, int32_t n, bool cs) {
  for (int32_t i = 0; i < n; ++i) {
    if (cs ? a[i].ucs != b[i].ucs : lowered(a[i]) != lowered(b[i])) return false;
  }
  return true;
}

// The key for the running sums of find and findRev. It must fold case exactly as unitsMatch does,
// otherwise two equal texts could have different sums and a real match would be skipped. Keeping
// the low byte only allows false candidates, which unitsMatch then rejects.
inline uint32_t sumKey(KrChar c, bool cs) { return (cs ? c.ucs : lowered(c)) & 0xFFu; }
}  // namespace

int32_t KrCharClass(KrChar c) { return c.ucs > 0xFF ? 15 : kClasses.v[c.ucs]; }

// Tab to carriage return have the control class 10 in the table, so they need their own test.
// Units above 0xFF are refused before the lookup, which also means that the ideographic space
// U+3000 does not count as space.
bool KrIsSpace(KrChar c) {
  if (c.ucs >= 0x09 && c.ucs <= 0x0D) return true;
  if (c.ucs > 0xFF) return false;
  int32_t cls = kClasses.v[c.ucs];
  return cls == 7 || cls == 8 || cls == 9;
}

// The underscore and the hyphen are in the list, so "art" is a whole word in "art_1". CR and LF
// match through their own entries, 0x0D and 0x0A; the entry 0x0D0A matches only that single unit.
bool KrIsWordSeparator(KrChar c) {
  for (uint16_t s : kWordSeparators) {
    if (s == c.ucs) return true;
  }
  return false;
}

void KrFreeSharedNullString() {
  // The static block has nothing to free; the context's slot stays empty.
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_pSharedNullString = nullptr;
}

// ---- construction and assignment -------------------------------------------

KrString::KrString() : d(&g_sharedNull) {}

KrString::KrString(const KrString& other) : d(other.d) { retain(d); }

// d has to point at a valid block before the assignment, because assignData releases what it held.
// If the heap fails, the string stays the shared null.
KrString::KrString(KrChar c) : d(&g_sharedNull) { *this = c; }

KrString::KrString(const char* latin1) : d(&g_sharedNull) { setLatin1(latin1, -1); }

KrString::KrString(const char* latin1, int32_t n) : d(&g_sharedNull) { setLatin1(latin1, n); }

// The count is compared as unsigned, so a huge value is caught before the cast to a signed type.
// Unlike the setters, this constructor calls KrTerminate when the count is too large or memory
// runs out. With null units the block gets the capacity but keeps length 0.
KrString::KrString(const KrChar* units, uint32_t count) : d(&g_sharedNull) {
  if (count == 0) return;
  if (count > static_cast<uint32_t>(kKrStringMaxCapacity)) {
    KrTerminate();
    return;
  }
  KrStringData* nd = newData(static_cast<int32_t>(count));
  if (!nd) {
    KrTerminate();
    return;
  }
  if (units) {
    std::memcpy(nd->units, units, count * 2);
    nd->length = static_cast<int32_t>(count);
  }
  d = nd;
}

KrString::~KrString() { release(d); }

// Takes over a reference the caller already holds: blocks from newData arrive with a count of 1,
// while shareFrom has to retain first. The old block is released last, so callers can still copy
// from its units until they make this call.
void KrString::assignData(KrStringData* data) {
  KrStringData* old = d;
  d = data;
  release(old);
}

KrString KrString::emptyOfItsOwn() {
  KrStringData* nd = newData(0);
  return nd ? KrString(nd) : KrString();
}

KrString& KrString::operator=(const KrString& other) { return shareFrom(other); }

KrString& KrString::shareFrom(const KrString& other) {
  retain(other.d);  // before releasing ours: other may be this very handle
  assignData(other.d);
  return *this;
}

KrString& KrString::operator=(KrChar c) {
  KrStringData* nd = newData(1);
  if (nd) {
    nd->units[0] = c;
    nd->length = 1;
    assignData(nd);
  }
  return *this;
}

KrString& KrString::operator=(char c) { return *this = KrChar(c); }

KrString& KrString::operator=(const char* latin1) { return setLatin1(latin1, -1); }

// Converts in two passes: the call without a buffer gives the number of units, the second fills a
// temporary buffer that is freed once its units are copied. Null text, a failed conversion and a
// failed allocation all give the null string.
KrString KrString::fromCodePage(int32_t codePage, const char* text) {
  KrString s;
  if (!text) return s;
  int32_t length = static_cast<int32_t>(strnlen(text, kKrStringMaxCapacity));
  int32_t count = KrMultiByteToWideChar(codePage, text, length, nullptr, 0);
  if (count <= 0) return s;
  uint16_t* buffer = static_cast<uint16_t*>(KrMalloc((count + 1) * 2));
  if (!buffer) return s;
  int32_t n = KrMultiByteToWideChar(codePage, text, length, buffer, count + 1);
  s.setUnicodeCodes(buffer, n);
  KrFree(buffer);
  return s;
}

// This discards the current text: the new block starts with length 0 even if the old one had
// content. If the allocation fails, the old text stays as it was.
KrString& KrString::reserve(int32_t count) {
  if (count <= 0) {
    assignData(&g_sharedNull);
    return *this;
  }
  KrStringData* nd = newData(count);
  if (nd) assignData(nd);
  return *this;
}

KrString& KrString::setLatin1(const char* text, int32_t length) {
  if (!text) {
    assignData(&g_sharedNull);
    return *this;
  }
  // strnlen stops at a NUL even when a length is given, so the five bytes "ab\0cd" give a string
  // of length 2. The text may be this string's own latin1() copy, since the old block lives until
  // assignData.
  size_t limit =
      length < 0 ? static_cast<size_t>(kKrStringMaxCapacity) : static_cast<size_t>(length);
  int32_t n = static_cast<int32_t>(strnlen(text, limit));
  KrStringData* nd = newData(n);
  if (!nd) return *this;
  for (int32_t i = 0; i < n; ++i) nd->units[i] = KrChar(text[i]);
  nd->length = n;
  assignData(nd);
  return *this;
}

KrString& KrString::setUnicode(const KrChar* units, int32_t count) {
  if (count <= 0) {
    assignData(&g_sharedNull);
    return *this;
  }
  if (count > kKrStringMaxCapacity) return *this;
  // The buffer is reused only by its sole owner, when the text fits and the buffer is not much too
  // large. With a capacity of 64, a count of 16 is written in place (64 <= 4 * 16), while a count
  // of 15 moves to a new block of 16 units. The copy in place uses memmove because units may point
  // into this same buffer.
  int32_t cap = static_cast<int32_t>(d->capacity);
  if (!isSharedNull(d) && d->refs == 1 && d->units && count <= cap &&
      (static_cast<int64_t>(cap) <= 4 * static_cast<int64_t>(count) || cap < 5)) {
    if (units) {
      std::memmove(d->units, units, static_cast<size_t>(count) * 2);
    } else {
      std::memset(static_cast<void*>(d->units), 0, static_cast<size_t>(count) * 2);
    }
    d->length = count;
    d->latin1Stale = 1;
    return *this;
  }
  // Capacities double from 4, so a count of 5 gets 8 and 15 gets 16. Where doubling would pass the
  // maximum, the exact count is used.
  int64_t newCap = 4;
  if (count >= 5) {
    while (newCap < count) newCap *= 2;
  }
  if (newCap > kKrStringMaxCapacity) newCap = count;
  KrStringData* nd = newData(static_cast<int32_t>(newCap));
  if (!nd) return *this;
  if (units) {
    std::memcpy(nd->units, units, static_cast<size_t>(count) * 2);
  } else {
    std::memset(static_cast<void*>(nd->units), 0, static_cast<size_t>(count) * 2);
  }
  nd->length = count;
  assignData(nd);
  return *this;
}

// The cast relies on KrChar being laid out as one 16-bit unit, as the byte sizes of count * 2 do
// throughout.
KrString& KrString::setUnicodeCodes(const uint16_t* codes, int32_t count) {
  return setUnicode(reinterpret_cast<const KrChar*>(codes), count);
}

KrString& KrString::fill(KrChar c, int32_t count) {
  if (count < 0) count = d->length;
  // The temporary's block is shared by the assignment and then loses the temporary's reference, so
  // this string ends as its sole owner. A negative count on an empty string also ends here.
  if (count == 0) return *this = emptyOfItsOwn();
  if (!setLength(count)) return *this;
  for (int32_t i = 0; i < count; ++i) d->units[i] = c;
  return *this;
}

// ---- queries ---------------------------------------------------------------

KrChar KrString::at(int32_t i) const {
  if (i < 0 || i >= d->length) return KrChar();
  return d->units[i];
}

// A negative index, one beyond the maximum or a failed allocation leaves the text unchanged, with
// no sign to the caller.
void KrString::setAt(int32_t i, KrChar c) {
  if (ensureIndex(i)) d->units[i] = c;
}

int32_t KrString::refCount() const { return isSharedNull(d) ? 0 : d->refs; }

// The copy belongs to the block, so all handles on it receive the same pointer. Edits only set the
// stale flag; the outdated copy is freed here on the next call, which ends any pointer returned
// earlier. If memory runs out the answer is an empty string, and the next call tries again.
const char* KrString::latin1() const {
  if (!d->units) return kEmptyLatin1;
  if (d->latin1 && !d->latin1Stale) return d->latin1;
  if (d->latin1) {
    KrFree(d->latin1);
    d->latin1 = nullptr;
  }
  char* copy = static_cast<char*>(KrMalloc(d->length + 1));
  if (!copy) return kEmptyLatin1;
  for (int32_t i = 0; i < d->length; ++i) {
    uint16_t u = d->units[i].ucs;
    copy[i] = u > 0xFF ? 0 : static_cast<char>(u);
  }
  copy[d->length] = 0;
  d->latin1 = copy;
  d->latin1Stale = 0;
  return copy;
}

void KrString::copyTo(KrChar* buffer, int32_t size) const {
  if (!buffer || size < 1) return;
  if (d->length == 0) {
    buffer[0] = KrChar();
    return;
  }
  int32_t n = d->length < size ? d->length : size;
  for (int32_t i = 0; i < n; ++i) buffer[i] = d->units[i];
  if (d->length < size) buffer[d->length] = KrChar();
}

int32_t KrString::compare(const KrString& a, const KrString& b) {
  // Equal pointers cover two handles on one block and also two null strings, so the null tests
  // below see at most one null side.
  if (a.d->units == b.d->units) return 0;
  if (!a.d->units) return 1;
  if (!b.d->units) return -1;
  int32_t la = a.d->length;
  int32_t lb = b.d->length;
  int32_t n = la < lb ? la : lb;
  for (int32_t i = 0; i < n; ++i) {
    int32_t diff = static_cast<int32_t>(a.d->units[i].ucs) - b.d->units[i].ucs;
    if (diff) return diff;
  }
  if (la == lb) return 0;
  // The shorter text is treated as if a 0 followed it: "ab" against "abc" gives 0 - 0x63 = -99,
  // and the other way round 99.
  if (la < lb) return -static_cast<int32_t>(b.d->units[la].ucs);
  return a.d->units[lb].ucs;
}

// Null and empty are kept apart: a null string differs from one of length 0 that still has a
// buffer, as truncate(0) on a string of its own leaves it. Use isEmpty() where both should count
// as no text. Two null strings are equal even if their blocks differ.
bool operator==(const KrString& a, const KrString& b) {
  if (a.length() != b.length() || a.isNull() != b.isNull()) return false;
  if (a.length() == 0 || a.unicode() == b.unicode()) return true;
  return std::memcmp(a.unicode(), b.unicode(), static_cast<size_t>(a.length()) * 2) == 0;
}
bool operator!=(const KrString& a, const KrString& b) { return !(a == b); }
bool operator==(const KrString& a, const char* b) { return a == KrString(b); }
bool operator!=(const KrString& a, const char* b) { return !(a == KrString(b)); }

bool KrString::startsWith(const KrString& prefix) const {
  if (prefix.isEmpty()) return true;
  if (isEmpty() || prefix.d->length > d->length) return false;
  return unitsMatch(d->units, prefix.d->units, prefix.d->length, true);
}

// ---- searching -------------------------------------------------------------

int32_t KrString::find(KrChar c, int32_t from, bool cs) const {
  const int32_t len = d->length;
  if (from < 0) from += len;
  if (from < 0 || from >= len) return -1;
  const uint16_t want = cs ? c.ucs : lowered(c);
  for (int32_t i = from; i < len; ++i) {
    if ((cs ? d->units[i].ucs : lowered(d->units[i])) == want) return i;
  }
  return -1;
}

int32_t KrString::find(char c, int32_t from, bool cs) const { return find(KrChar(c), from, cs); }

int32_t KrString::find(const KrString& s, int32_t from, bool cs) const {
  const int32_t len = d->length;
  const int32_t sl = s.d->length;
  if (from < 0) from += len;
  // A start equal to the length is allowed here, unlike in the search for one unit, so an empty
  // needle is found at the very end. Comparing sl with len - from keeps the sum from + sl from
  // overflowing.
  if (from < 0 || from > len || sl > len - from) return -1;
  if (sl == 0) return from;
  const KrChar* h = d->units;
  const KrChar* n = s.d->units;
  // Units are compared only where the byte sums of window and needle agree.
  uint32_t hs = 0, ns = 0;
  for (int32_t i = 0; i < sl; ++i) {
    ns += sumKey(n[i], cs);
    hs += sumKey(h[from + i], cs);
  }
  const int32_t last = len - sl;
  // For "cd" in "abcd" the needle sums to 0x63 + 0x64 = 0xC7. The windows "ab" (0xC3) and "bc"
  // (0xC5) are passed over by their sums, and "cd" matches at 2. The break must come before the
  // slide, which would otherwise read h[len].
  for (int32_t i = from;; ++i) {
    if (hs == ns && unitsMatch(h + i, n, sl, cs)) return i;
    if (i == last) break;
    hs += sumKey(h[i + sl], cs);
    hs -= sumKey(h[i], cs);
  }
  return -1;
}

int32_t KrString::find(const char* s, int32_t from, bool cs) const {
  return find(KrString(s), from, cs);
}

int32_t KrString::findRev(KrChar c, int32_t from, bool cs) const {
  const int32_t len = d->length;
  if (from < 0) from += len;
  if (from < 0 || from >= len) return -1;
  const uint16_t want = cs ? c.ucs : lowered(c);
  for (int32_t i = from; i >= 0; --i) {
    if ((cs ? d->units[i].ucs : lowered(d->units[i])) == want) return i;
  }
  return -1;
}

int32_t KrString::findRev(char c, int32_t from, bool cs) const {
  return findRev(KrChar(c), from, cs);
}

int32_t KrString::findRev(const KrString& s, int32_t from, bool cs) const {
  const int32_t len = d->length;
  const int32_t sl = s.d->length;
  if (from < 0) from += len;
  const int32_t delta = len - sl;
  if (from < 0 || from > len || delta < 0) return -1;
  // from is the highest index at which a match may start, so it is pulled back to the last place
  // the needle fits. In "abcabc" the default -1 becomes 5, then 3, where "abc" is found. An empty
  // text answers -1 for any needle, because -1 stays negative.
  if (from > delta) from = delta;
  if (sl == 0) return from;
  const KrChar* h = d->units;
  const KrChar* n = s.d->units;
  uint32_t hs = 0, ns = 0;
  for (int32_t i = 0; i < sl; ++i) {
    ns += sumKey(n[i], cs);
    hs += sumKey(h[from + i], cs);
  }
  for (int32_t i = from;; --i) {
    if (hs == ns && unitsMatch(h + i, n, sl, cs)) return i;
    if (i == 0) break;
    hs -= sumKey(h[i + sl - 1], cs);
    hs += sumKey(h[i - 1], cs);
  }
  return -1;
}

int32_t KrString::findRev(const char* s, int32_t from, bool cs) const {
  return findRev(KrString(s), from, cs);
}

int32_t KrString::findWord(const KrString& s, int32_t from, bool cs) const {
  const int32_t len = d->length;
  const int32_t sl = s.d->length;
  int32_t i = find(s, from, cs);
  while (i != -1) {
    bool before = i == 0 || KrIsWordSeparator(d->units[i - 1]);
    bool after = i + sl >= len || KrIsWordSeparator(d->units[i + sl]);
    if (before && after) return i;
    if (i + sl >= len) return -1;
    // The search resumes one unit further, not after the match, so overlapping candidates are
    // tried. For "art" in "cart art" the hit at 1 fails because "c" precedes it, and the hit at 5
    // is accepted.
    i = find(s, i + 1, cs);
  }
  return -1;
}

int32_t KrString::findRevWord(const KrString& s, int32_t from, bool cs) const {
  const int32_t len = d->length;
  const int32_t sl = s.d->length;
  int32_t i = findRev(s, from, cs);
  while (i != -1) {
    bool before = i == 0 || KrIsWordSeparator(d->units[i - 1]);
    bool after = i + sl >= len || KrIsWordSeparator(d->units[i + sl]);
    if (before && after) return i;
    // Without this stop the next start would be -1, which findRev takes as the last unit, and the
    // loop would begin again from the end.
    if (i == 0) return -1;
    i = findRev(s, i - 1, cs);
  }
  return -1;
}

int32_t KrString::count(KrChar c, bool cs) const {
  const uint16_t want = cs ? c.ucs : lowered(c);
  int32_t n = 0;
  for (int32_t i = 0; i < d->length; ++i) {
    if ((cs ? d->units[i].ucs : lowered(d->units[i])) == want) ++n;
  }
  return n;
}

int32_t KrString::count(const KrString& s, bool cs) const {
  const int32_t sl = s.d->length;
  if (sl == 0) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i + sl <= d->length; ++i) {
    if (unitsMatch(d->units + i, s.d->units, sl, cs)) ++n;
  }
  return n;
}

int32_t KrString::count(const char* s, bool cs) const { return count(KrString(s), cs); }

// The strict comparison keeps the first of equal digits: in "%2 %1 %1" the result is index 3. A
// doubled percent sign is not an escape, so "%%1" yields the placeholder at index 1. The outputs
// are left untouched when nothing is found.
int32_t KrString::findArg(int32_t* index, int32_t* length) const {
  int32_t best = -1;
  uint16_t bestDigit = 10;
  for (int32_t i = 0; i + 1 < d->length; ++i) {
    if (d->units[i].ucs != '%') continue;
    uint16_t next = d->units[i + 1].ucs;
    if (next >= '0' && next <= '9' && next - '0' < bestDigit) {
      bestDigit = static_cast<uint16_t>(next - '0');
      best = i;
    }
  }
  if (best < 0) return 0;
  if (index) *index = best;
  if (length) *length = 2;
  return 1;
}

// ---- editing ---------------------------------------------------------------

bool KrString::setLength(int32_t n) {
  // The edits rely on this: when it returns true for n above 0, the handle is the sole owner of a
  // buffer of at least n units. When it returns false the text is unchanged. Callers must read
  // d->units again afterwards, as the block may be a new one.
  if (n < 0) n = 0;
  if (n > kKrStringMaxCapacity) return false;
  const int32_t cap = static_cast<int32_t>(d->capacity);
  // Units gained within the capacity are not cleared on this path, only when the text moves to a
  // new block. Callers that lengthen the text must write them, as ensureIndex, insert and += do.
  if (!isSharedNull(d) && d->refs == 1 && cap >= n) {
    d->length = n;
    d->latin1Stale = 1;
    return true;
  }
  // Grow by 50 units per step, computed at once.
  int64_t newCap = cap;
  // With a capacity of 10, a length of 11 gives (1 + 49) / 50 * 50 = 50 more, so 60. From 0, a
  // length of 120 gives 150. A shared block that is large enough is copied at its present
  // capacity.
  if (newCap < n) newCap += (static_cast<int64_t>(n) - cap + 49) / 50 * 50;
  if (newCap > kKrStringMaxCapacity) newCap = n;
  if (newCap == 0) return true;  // nothing to own: no units either way
  KrStringData* nd = newData(static_cast<int32_t>(newCap));
  if (!nd) return false;
  int32_t keep = d->length < n ? d->length : n;
  if (keep > 0) std::memcpy(nd->units, d->units, static_cast<size_t>(keep) * 2);
  if (n > keep)
    std::memset(static_cast<void*>(nd->units + keep), 0, static_cast<size_t>(n - keep) * 2);
  nd->length = n;
  assignData(nd);
  return true;
}

void KrString::truncate(int32_t n) {
  if (n < d->length) setLength(n);
}

// Asking for the current length copies a shared block and otherwise just marks the Latin-1 copy
// stale. Nothing is returned, so after a failed allocation the block is still shared; callers
// therefore check refs and the shared null before they write.
void KrString::detach() { setLength(d->length); }

bool KrString::ensureIndex(int32_t i) {
  if (i < 0) return false;
  if (d->length > i) {
    detach();
    return d->refs == 1 && !isSharedNull(d);
  }
  if (i >= kKrStringMaxCapacity) return false;
  const int32_t old = d->length;
  if (!setLength(i + 1)) return false;
  for (int32_t k = old; k <= i; ++k) d->units[k] = KrChar();
  return true;
}

KrString& KrString::insert(int32_t index, const KrChar* units, int32_t n) {
  if (n <= 0 || index < 0 || !units) return *this;
  const int32_t len = d->length;
  // Computed in 64 bits so that a large index plus n cannot wrap. Past the end the result runs
  // from the index, not the length: inserting "x" at 5 into "ab" gives length 6, with three spaces
  // between.
  int64_t end = (index < len ? static_cast<int64_t>(len) : static_cast<int64_t>(index)) + n;
  if (end > kKrStringMaxCapacity) return *this;
  KrChar* tmp = nullptr;
  if (insideBuffer(d, units)) {
    tmp = copyUnits(units, n);
    if (!tmp) return *this;
    units = tmp;
  }
  if (index < len) {
    if (setLength(len + n)) {
      // The tail moves first, since writing the new units would overwrite it, and memmove is
      // needed because the old and new places can overlap.
      std::memmove(d->units + index + n, d->units + index, static_cast<size_t>(len - index) * 2);
      std::memcpy(d->units + index, units, static_cast<size_t>(n) * 2);
    }
  } else if (setLength(index + n)) {
    for (int32_t k = len; k < index; ++k) d->units[k] = KrChar(0x20);
    std::memcpy(d->units + index, units, static_cast<size_t>(n) * 2);
  }
  if (tmp) KrFree(tmp);
  return *this;
}

KrString& KrString::insert(int32_t index, const KrString& s) {
  return insert(index, s.d->units, s.d->length);
}

KrString& KrString::insert(int32_t index, KrChar c) { return insert(index, &c, 1); }

KrString& KrString::prepend(const KrString& s) { return insert(0, s); }

KrString& KrString::remove(int32_t index, int32_t n) {
  const int32_t len = d->length;
  if (index < 0 || index >= len || n == 0) return *this;
  if (n > 0 && static_cast<int64_t>(index) + n < len) {
    // The tail has to be moved in a buffer of its own, or other handles would see the change, and
    // before setLength shortens the text. "abcdef" with remove(1, 2) moves "def" to index 1 and is
    // then cut to 4 units, "adef".
    detach();
    if (isSharedNull(d) || d->refs != 1) return *this;
    std::memmove(d->units + index, d->units + index + n, static_cast<size_t>(len - index - n) * 2);
    setLength(len - n);
  } else {
    setLength(index);
  }
  return *this;
}

KrString& KrString::replace(int32_t index, int32_t n, const KrChar* units, int32_t m) {
  if (index < 0 || n < 0 || m < 0) return *this;
  if (!units) m = 0;
  KrChar* tmp = nullptr;
  // The source is copied up front because remove may shift or free the buffer before insert reads
  // it.
  if (m > 0 && insideBuffer(d, units)) {
    tmp = copyUnits(units, m);
    if (!tmp) return *this;
    units = tmp;
  }
  // Equal sizes within the text are overwritten in place. Otherwise the range is removed and the
  // new units inserted, which also handles a range past the end: "abc" with two units "XY" at
  // index 2 is cut to "ab" and becomes "abXY".
  if (n == m && static_cast<int64_t>(index) + n <= d->length) {
    if (n > 0) {
      detach();
      if (!isSharedNull(d) && d->refs == 1) {
        std::memcpy(d->units + index, units, static_cast<size_t>(n) * 2);
      }
    }
  } else {
    remove(index, n);
    insert(index, units, m);
  }
  if (tmp) KrFree(tmp);
  return *this;
}

KrString& KrString::replace(int32_t index, int32_t n, const KrString& s) {
  return replace(index, n, s.d->units, s.d->length);
}

KrString& KrString::operator+=(KrChar c) {
  const int32_t len = d->length;
  if (setLength(len + 1)) d->units[len] = c;
  return *this;
}

KrString& KrString::operator+=(char c) { return *this += KrChar(c); }

KrString& KrString::operator+=(const KrString& s) {
  if (!s.isEmpty()) insert(d->length, s.d->units, s.d->length);
  return *this;
}

// ---- derived strings -------------------------------------------------------

KrString KrString::mid(int32_t index, int32_t n) const {
  const int32_t len = d->length;
  if (len == 0 || index < 0 || index >= len) return KrString();
  if (n == 0) return emptyOfItsOwn();
  // A negative n means up to the end. The take below compares n with len - index rather than
  // adding, so the default INT32_MAX cannot overflow. Asking for the whole text shares the block
  // instead of copying it.
  if (n < 0) n = len;
  if (index == 0 && n >= len) return *this;
  int32_t take = n < len - index ? n : len - index;
  return KrString(d->units + index, static_cast<uint32_t>(take));
}

KrString KrString::left(int32_t n) const {
  const int32_t len = d->length;
  if (len == 0) return KrString();
  if (n == 0) return emptyOfItsOwn();
  if (n > 0 && n <= len) return KrString(d->units, static_cast<uint32_t>(n));
  return *this;
}

KrString KrString::right(int32_t n) const {
  const int32_t len = d->length;
  if (len == 0) return KrString();
  if (n == 0) return emptyOfItsOwn();
  int32_t take = (n < 0 || n > len) ? len : n;
  // right(2) of "hello" copies from 5 - 2 = 3 and gives "lo". A negative or too large n takes the
  // whole text.
  return KrString(d->units + len - take, static_cast<uint32_t>(take));
}

KrString KrString::lower() const {
  KrString r(*this);
  if (!r.isEmpty()) {
    r.detach();
    // If detach could not get memory, r still shares this string's block, so the text is returned
    // unconverted rather than changed for every handle.
    if (r.d->refs == 1 && !isSharedNull(r.d)) {
      for (int32_t i = 0; i < r.d->length; ++i) r.d->units[i] = KrChar::lower(r.d->units[i]);
    }
  }
  return r;
}

KrString KrString::upper() const {
  KrString r(*this);
  if (!r.isEmpty()) {
    r.detach();
    if (r.d->refs == 1 && !isSharedNull(r.d)) {
      for (int32_t i = 0; i < r.d->length; ++i) r.d->units[i] = KrChar::upper(r.d->units[i]);
    }
  }
  return r;
}

KrString KrString::trimmed() const {
  const int32_t len = d->length;
  // Looking at the two ends is enough to see that nothing needs trimming, and the block is then
  // shared without a copy.
  if (len == 0 || (!KrIsSpace(d->units[0]) && !KrIsSpace(d->units[len - 1]))) return *this;
  int32_t first = 0;
  while (first < len && KrIsSpace(d->units[first])) ++first;
  if (first == len) return emptyOfItsOwn();
  int32_t last = len - 1;
  while (last > first && KrIsSpace(d->units[last])) --last;
  return KrString(d->units + first, static_cast<uint32_t>(last - first + 1));
}

KrString KrString::arg(const KrString& a, int32_t width) const {
  KrString padded(a);
  int32_t w = width < 0 ? -width : width;
  if (w > a.length()) {
    KrString spaces;
    spaces.fill(KrChar(0x20), w - a.length());
    if (width > 0) {
      padded.prepend(spaces);
    } else {
      padded += spaces;
    }
  }
  KrString r(*this);
  // Padding is done first, so "%1 of %2" with "7" and width 3 becomes "  7 of %2", and a second
  // call fills %2. That second call also scans the text already put in, so a percent sign and
  // digit inside an argument can be picked as a placeholder.
  int32_t index = 0, length = 0;
  if (r.findArg(&index, &length)) {
    r.replace(index, length, padded);
  } else {
    r += KrChar(0x20);
    r += padded;
  }
  return r;
}

KrString KrString::arg(int32_t value, int32_t width) const { return arg(number(value), width); }

// ---- numbers ---------------------------------------------------------------

KrString& KrString::setNum(int32_t value, int32_t base) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (base < 2 || base > 36) base = 10;
  // Digits are written from the end backwards. Base 2 needs the most room, 32 digits and a sign,
  // which fits in 34. For -255 in base 16 the digits f and f and then the sign are stored, giving
  // "-ff"; the do loop makes 0 print as "0".
  KrChar buffer[34];
  int32_t pos = 34;
  bool negative = value < 0;
  // The magnitude as unsigned, so the most negative value is printed too.
  uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    buffer[--pos] = KrChar(kDigits[u % static_cast<uint32_t>(base)]);
    u /= static_cast<uint32_t>(base);
  } while (u);
  if (negative) buffer[--pos] = KrChar('-');
  return setUnicode(buffer + pos, 34 - pos);
}

KrString& KrString::setNum(double value, char format, int32_t precision) {
  // Only the floating-point conversions: any other letter would hand a
  // caller's choice of conversion (%n, %s, ...) to printf.
  if (!std::strchr("eEfFgGaA", format) || format == 0) format = 'g';
  // Precision 6 with g builds "%.6lg". The cap at 99 keeps the precision to two digits, so the
  // longest form, such as "%.99lf", fits easily, and it also bounds the size of the printed
  // number.
  char spec[16];
  int p = 0;
  spec[p++] = '%';
  if (precision >= 0) {
    int prec = precision > 99 ? 99 : precision;
    spec[p++] = '.';
    if (prec >= 10) spec[p++] = static_cast<char>('0' + prec / 10);
    spec[p++] = static_cast<char>('0' + prec % 10);
  }
  spec[p++] = 'l';
  spec[p++] = format;
  spec[p] = 0;
  // "%.99lf" of the largest double needs 309 + 1 + 99 digits and a sign; the
  // buffer holds them all, and snprintf keeps any surprise within it.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, spec, value);
  return setLatin1(buffer, -1);
}

KrString KrString::number(int32_t value, int32_t base) {
  KrString s;
  s.setNum(value, base);
  return s;
}

KrString KrString::number(double value, char format, int32_t precision) {
  KrString s;
  s.setNum(value, format, precision);
  return s;
}

void* KrString::operator new(size_t size) {
  // An operator new of this kind must not return null, so a failed allocation becomes bad_alloc
  // here, while the text buffers report failure by a null result.
  void* p = KrMalloc(static_cast<int32_t>(size));
  if (!p) throw std::bad_alloc();
  return p;
}

void KrString::operator delete(void* p) {
  if (p) KrFree(p);
}
