// KrString: the engine's text value, a handle to a shared, REFERENCE-COUNTED
// block of UTF-16 code units (KrStringData). Copies share the block; every
// operation that changes the text first makes the block its own (copy on
// write), so a change through one handle is never seen through another.
//
// 8-bit text enters as Latin-1 (each byte becomes the unit of the same
// value); code-page text goes through KrString::fromCodePage. Text leaves as
// UTF-16 (unicode()) or through a cached Latin-1 copy (latin1()).
//
// A string is null when it has no units buffer and empty when its length is
// 0. Every "no text" result shares one static null block, which owns no
// memory and survives the release of the heap's main pool; all other blocks
// and buffers come from KrMalloc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/KrChar.h"
#include "common/text/KrStringData.h"

class KrString {
 public:
  // Construction and assignment.
  KrString();
  KrString(const KrString& other);
  KrString(KrChar c);
  KrString(const char* latin1);
  // At most n bytes, stopping at a NUL; n = -1 reads up to the NUL.
  KrString(const char* latin1, int32_t n);
  // Null units with count 0 give the null string; null units with a count
  // reserve that capacity with length 0; otherwise a copy of the units.
  KrString(const KrChar* units, uint32_t count);
  ~KrString();

  KrString& operator=(const KrString& other);
  KrString& operator=(KrChar c);
  KrString& operator=(char c);
  KrString& operator=(const char* latin1);
  KrString& shareFrom(const KrString& other);

  // The whole text converted from the code page (65001 is UTF-8).
  static KrString fromCodePage(int32_t codePage, const char* text);

  // A block of that capacity with length 0; 0 gives the null string.
  KrString& reserve(int32_t count);
  // Latin-1 widening of length bytes (-1: up to the NUL). Empty text gives a
  // null, empty string of its own; null text the shared null.
  KrString& setLatin1(const char* text, int32_t length = -1);
  // Replaces the text by count units (zeros when units is null); 0 gives the
  // shared null.
  KrString& setUnicode(const KrChar* units, int32_t count);
  KrString& setUnicodeCodes(const uint16_t* codes, int32_t count);
  // count copies of c; a negative count keeps the current length.
  KrString& fill(KrChar c, int32_t count = -1);

  // Queries.
  bool isNull() const { return d->units == nullptr; }
  bool isEmpty() const { return d->length == 0; }
  int32_t length() const { return d->length; }
  // The units (null for a null string); valid until the next change.
  const KrChar* unicode() const { return d->units; }
  // The unit at i, or 0 outside the text.
  KrChar at(int32_t i) const;
  // Sets the unit at i, lengthening with zeros when i is past the end.
  void setAt(int32_t i, KrChar c);
  // The cached Latin-1 copy: units above 0xFF become 0, so the copy ends
  // there. Valid until the next change or the block's release.
  const char* latin1() const;
  // Writes min(length, size) units, then a 0 only when the text is shorter
  // than size; an empty string writes a single 0; size below 1 writes nothing.
  void copyTo(KrChar* buffer, int32_t size) const;
  // Unit difference at the first mismatch; a null string sorts after every
  // text (a null a answers 1, a null b -1).
  static int32_t compare(const KrString& a, const KrString& b);
  int32_t compare(const KrString& other) const { return compare(*this, other); }
  bool startsWith(const KrString& prefix) const;
  // The number of handles sharing the block (0 for the shared null).
  int32_t refCount() const;
  int32_t capacity() const { return static_cast<int32_t>(d->capacity); }

  // Searching: a negative from counts from the end; out-of-range starts
  // answer -1.
  int32_t find(KrChar c, int32_t from = 0, bool caseSensitive = true) const;
  int32_t find(char c, int32_t from = 0, bool caseSensitive = true) const;
  int32_t find(const KrString& s, int32_t from = 0, bool caseSensitive = true) const;
  int32_t find(const char* s, int32_t from = 0, bool caseSensitive = true) const;
  int32_t findRev(KrChar c, int32_t from = -1, bool caseSensitive = true) const;
  int32_t findRev(char c, int32_t from = -1, bool caseSensitive = true) const;
  int32_t findRev(const KrString& s, int32_t from = -1, bool caseSensitive = true) const;
  int32_t findRev(const char* s, int32_t from = -1, bool caseSensitive = true) const;
  // Whole words: the match must be bounded by word separators or the ends.
  int32_t findWord(const KrString& s, int32_t from = 0, bool caseSensitive = true) const;
  int32_t findRevWord(const KrString& s, int32_t from = -1, bool caseSensitive = true) const;
  int32_t count(KrChar c, bool caseSensitive = true) const;
  // Overlapping matches count.
  int32_t count(const KrString& s, bool caseSensitive = true) const;
  int32_t count(const char* s, bool caseSensitive = true) const;
  // The "%" digit placeholder with the lowest digit (the first of it): 1 with
  // its index and length 2, or 0.
  int32_t findArg(int32_t* index, int32_t* length) const;

  // Editing (each makes the block its own first).
  bool setLength(int32_t n);
  void truncate(int32_t n);
  void detach();
  bool ensureIndex(int32_t i);
  // Past the end, the gap up to the index is filled with spaces.
  KrString& insert(int32_t index, const KrChar* units, int32_t n);
  KrString& insert(int32_t index, const KrString& s);
  KrString& insert(int32_t index, KrChar c);
  KrString& prepend(const KrString& s);
  // n below 0, or a range reaching the end, shortens the text to the index.
  KrString& remove(int32_t index, int32_t n);
  KrString& replace(int32_t index, int32_t n, const KrChar* units, int32_t m);
  KrString& replace(int32_t index, int32_t n, const KrString& s);
  KrString& operator+=(KrChar c);
  KrString& operator+=(char c);
  KrString& operator+=(const KrString& s);

  // Derived strings.
  KrString mid(int32_t index, int32_t n = INT32_MAX) const;
  KrString left(int32_t n) const;
  KrString right(int32_t n) const;
  KrString lower() const;
  KrString upper() const;
  KrString trimmed() const;
  // Replaces the placeholder findArg picks by a (or appends a space and a),
  // padded with spaces to |width|: right-aligned for a positive width.
  KrString arg(const KrString& a, int32_t width = 0) const;
  KrString arg(int32_t value, int32_t width = 0) const;

  // Numbers. Bases outside 2 to 36 print in base 10. The double form prints
  // with printf's format "%.<precision>l<format>"; a precision above 99 is 99,
  // a negative one is left out, and a format other than e, E, f, F, g, G, a, A
  // is taken as g.
  KrString& setNum(int32_t value, int32_t base = 10);
  KrString& setNum(double value, char format = 'g', int32_t precision = 6);
  static KrString number(int32_t value, int32_t base = 10);
  static KrString number(double value, char format = 'g', int32_t precision = 6);

  // Heap KrString objects live on the engine heap too.
  static void* operator new(size_t size);
  static void operator delete(void* p);

 private:
  explicit KrString(KrStringData* data) : d(data) {}
  static KrString emptyOfItsOwn();
  void assignData(KrStringData* data);

  KrStringData* d;
};

bool operator==(const KrString& a, const KrString& b);
bool operator!=(const KrString& a, const KrString& b);
bool operator==(const KrString& a, const char* b);
bool operator!=(const KrString& a, const char* b);

// General category class of a unit (0-30, Unicode numbering of the table in
// KrString.cpp); every unit above 0xFF is 15.
int32_t KrCharClass(KrChar c);
// 0x09-0x0D and the Latin-1 separators (0x20, 0xA0); never a unit above 0xFF.
bool KrIsSpace(KrChar c);
// The separators of the whole-word searches (among them U+0D0A, kept for the
// documents that rely on it).
bool KrIsWordSeparator(KrChar c);

// Engine teardown hook: the shared null is static, so there is nothing to
// free; kept for the teardown sequence that calls it.
void KrFreeSharedNullString();
