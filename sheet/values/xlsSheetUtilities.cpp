/*
 * Gives the sheet engine two text orderings and a few small holder objects. The collator weighs
 * pairs of units through per-pass tables, while CompareTextCollated folds case and accents itself
 * and uses no tables. The value matrix owns its cells by pointer: resize creates them, copying
 * goes through resize, and the destructor frees them. The remaining classes hold little state,
 * such as font texts built on first request and a rectangle made on first use.
 */
#include "sheet/values/xlsSheetUtilities.h"

#include <cstdio>

#include "common/text/KrCharType.h"

// ---- collator ----

namespace {
// Per-pass tables shared by all collators: skip flag and direction, and two
// weight tables of 50 entries (weight, second weight) per pass. Only the
// first entry of each pass's first table is set.
constexpr uint8_t kSkipPass[4] = {0, 0, 0, 1};
// When two weights are equal, second decides, unless either side has 255, which stands for no
// second weight.
struct Weight {
  uint16_t weight;
  uint16_t second;
};
struct PassTables {
  Weight tables[2][50];
};
const PassTables* passTables() {
  static PassTables t[4] = {};
  static bool filled = false;
  if (!filled) {
    for (PassTables& p : t) p.tables[0][0] = {0x0061, 0x0061};
    filled = true;
  }
  return t;
}
}  // namespace

// Ranges of 0 to 0 count as unused in compare, so after a reset no lookup reaches the weight
// tables.
void xlsCollator::reset() {
  passes_ = 4;
  for (auto& r : ranges_) r[0] = r[1] = 0;
}

const xlsCollator* xlsCollator::instance() {
  static xlsCollator collator;
  return &collator;
}

// Returns at the first difference in any pass. The result is a difference of weights, not just -1
// or 1: "a" against "d" gives 97 - 100 = -3. The lengths are tested before a unit is read, so a
// null text with length 0 is allowed.
int32_t xlsCollator::compare(const uint16_t* a, int32_t na, const uint16_t* b, int32_t nb, bool caseless) const {
  if (passes_ <= 0) return 0;
  const PassTables* tables = passTables();
  auto weigh = [this, tables](int pass, uint16_t c, uint16_t* second) -> int32_t {
    *second = 255;
    for (int r = 0; r < 2; ++r) {
      if (c >= ranges_[r][0] && c <= ranges_[r][1] && c - ranges_[r][0] < 50 && !(ranges_[r][0] == 0 && ranges_[r][1] == 0)) {
        const Weight& w = tables[pass].tables[r][c - ranges_[r][0]];
        *second = w.second;
        return w.weight;
      }
    }
    return c;
  };
  auto lower = [](uint16_t c) -> uint16_t { return c < 0x100 ? KrToLowerW(c) : c; };
  for (int pass = 0; pass < passes_ && pass < 4; ++pass) {
    if (kSkipPass[pass] && caseless) continue;
    int32_t i = 0, j = 0;
    if (nb > 0 && b[0] == '*') {
      // "*" at the start: the rest of b against the end of a.
      int32_t rest = nb - 1;
      if (na < rest) return -1;
      // For a = "report" and b = "*ort", rest is 3, so i starts at 3 and "ort" meets "ort". With b
      // = "*" alone, rest is 0 and i starts at the end of a, so every a compares as equal.
      i = na - rest;
      j = 1;
    }
    for (;;) {
      // Tested before the ends of the texts, so "ab*" equals "ab" as well as "abc".
      if (j < nb && b[j] == '*' && j > 0) break;  // later "*": equal from here
      if (j >= nb) {
        if (i < na) return 1;
        break;
      }
      if (i >= na) return -1;
      uint16_t ca = a[i], cb = b[j];
      if (caseless) ca = lower(ca), cb = lower(cb);
      uint16_t sa, sb;
      int32_t wa = weigh(pass, ca, &sa), wb = weigh(pass, cb, &sb);
      if (wa != wb) return wa - wb;
      if (sa != 255 && sb != 255 && sa != sb) return sa - sb;
      ++i, ++j;
    }
  }
  return 0;
}

int32_t xlsCollate(const xlsTextBuffer* a, const xlsTextBuffer* b, int32_t mode) {
  const uint16_t* ua = a == nullptr ? nullptr : a->units();
  const uint16_t* ub = b == nullptr ? nullptr : b->units();
  return xlsCollator::instance()->compare(ua, a == nullptr ? 0 : a->getLength(), ub, b == nullptr ? 0 : b->getLength(),
                                          mode != 0);
}

// ---- collated comparison of formula texts ----

namespace {
// The small letter of a capital (the unit itself when it has none).
uint16_t foldCase(uint16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint16_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    // Capitals on even units, except the runs that start on odd ones.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // These have no partner one code up; without this test the even rule would turn U+0130 into
    // U+0131 and U+0138 into U+0139.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    // U+0139 is odd inside an odd run and becomes U+013A; U+0100 is even outside one and becomes
    // U+0101.
    const bool capital = oddRun ? (c & 1) != 0 : (c & 1) == 0;
    return capital ? static_cast<uint16_t>(c + 1) : c;
  }
  // U+03A2 is unassigned; adding 32 to it would give U+03C2, the final sigma.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<uint16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<uint16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<uint16_t>(c + 80);
  return c;
}

// The letter without its accent, for a small letter of Latin-1 and Latin
// Extended-A (the unit itself otherwise).
uint16_t baseLetter(uint16_t c) {
  // U+00E0 .. U+00FF; '-' marks a unit without a base letter.
  static const char kLatin1[] = "aaaaaa-ceeeeiiii-nooooo-ouuuuy-y";
  if (c >= 0xE0 && c <= 0xFF) {
    // The string has one character for each of the 32 units, so its length and order must stay in
    // step with the range.
    const char base = kLatin1[c - 0xE0];
    return base == '-' ? c : static_cast<uint16_t>(base);
  }
  // U+0100 .. U+017F: runs of one base letter.
  struct Range {
    uint16_t first, last;
    char base;
  };
  static const Range kRanges[] = {
      {0x100, 0x105, 'a'}, {0x106, 0x10D, 'c'}, {0x10E, 0x111, 'd'}, {0x112, 0x11B, 'e'},
      {0x11C, 0x123, 'g'}, {0x124, 0x127, 'h'}, {0x128, 0x131, 'i'}, {0x134, 0x135, 'j'},
      {0x136, 0x138, 'k'}, {0x139, 0x142, 'l'}, {0x143, 0x149, 'n'}, {0x14C, 0x151, 'o'},
      {0x154, 0x159, 'r'}, {0x15A, 0x161, 's'}, {0x162, 0x167, 't'}, {0x168, 0x173, 'u'},
      {0x174, 0x175, 'w'}, {0x176, 0x178, 'y'}, {0x179, 0x17E, 'z'},
  };
  if (c >= 0x100 && c <= 0x17F) {
    for (const Range& r : kRanges)
      if (c >= r.first && c <= r.last) return static_cast<uint16_t>(r.base);
  }
  return c;
}

int32_t sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

// "résumé" against "resume" ties on letters, then 0xE9 against 0x65 gives 1. "éa" against "eb" is
// already settled by a before b and gives -1.
int32_t CompareTextCollated(const uint16_t* a, int32_t na, const uint16_t* b, int32_t nb,
                            int32_t flag) {
  if (a == nullptr || na < 0) na = 0;
  if (b == nullptr || nb < 0) nb = 0;
  const int32_t n = na < nb ? na : nb;
  // Letters: the first difference, else the shorter text first.
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t x = baseLetter(foldCase(a[i])), y = baseLetter(foldCase(b[i]));
    if (x != y) return sign(static_cast<int32_t>(x) - static_cast<int32_t>(y));
  }
  if (na != nb) return na < nb ? -1 : 1;
  // Accents: the letters with them, case aside.
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t x = foldCase(a[i]), y = foldCase(b[i]);
    if (x != y) return sign(static_cast<int32_t>(x) - static_cast<int32_t>(y));
  }
  if ((flag & 1) != 0) return 0;
  // Case: a small letter before its capital.
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // The accent level tied, so both units fold to the same small letter and differ only in case;
    // if the one in a is not small, the one in b is.
    const bool smallA = foldCase(a[i]) == a[i];
    return smallA ? -1 : 1;
  }
  return 0;
}

// ---- value matrix ----

xlsValueMatrix::~xlsValueMatrix() {
  // Walks the stored rows, not rows_ and cols_, because resize leaves values beyond the counts in
  // place.
  for (auto& row : data_) {
    for (xlsValue* v : row) delete v;
  }
}

void xlsValueMatrix::resize(int32_t rows, int32_t cols) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  // Storage grows but does not shrink: after 3 by 3, a resize to 2 by 2 only lowers the counts,
  // and going back to 3 by 3 shows the old values again. The loop fills each row below the new
  // count to at least cols values, which at relies on.
  if (static_cast<int32_t>(data_.size()) < rows) data_.resize(static_cast<size_t>(rows));
  for (int32_t r = 0; r < rows; ++r) {
    auto& row = data_[static_cast<size_t>(r)];
    while (static_cast<int32_t>(row.size()) < cols) row.push_back(new xlsValue());
  }
  rows_ = rows;
  cols_ = cols;
}

xlsObj* xlsValueMatrix::clone(void* context) const {
  xlsValueMatrix* m = new xlsValueMatrix();
  m->copyFrom(this, context);
  return m;
}

void xlsValueMatrix::copyFrom(const xlsObj* source, void*) {
  const xlsValueMatrix* s = static_cast<const xlsValueMatrix*>(source);
  if (s == nullptr || s == this) return;
  resize(s->rows_, s->cols_);
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < cols_; ++c) at(r, c)->copyValue(s->at(r, c));
  }
}

// Tells only equal (0) from different (1) and gives no order; a null or a different size counts as
// different.
int32_t xlsValueMatrix::compareTo(const xlsObj* other) const {
  const xlsValueMatrix* o = static_cast<const xlsValueMatrix*>(other);
  if (o == nullptr || o->rows_ != rows_ || o->cols_ != cols_) return 1;
  for (int32_t r = rows_ - 1; r >= 0; --r) {
    for (int32_t c = cols_ - 1; c >= 0; --c) {
      if (at(r, c)->compareTo(o->at(r, c)) != 0) return 1;
    }
  }
  return 0;
}

// ---- font strings ----

const char* xlsFontStringCache::fontText(const KrString& face, int32_t sizePx, bool bold, bool italic) {
  for (const Entry& e : entries_) {
    // The match uses the full face name, not the text built from it, since two names with
    // different non-ASCII letters can give the same text.
    if (e.size == sizePx && e.bold == bold && e.italic == italic && KrString::compare(e.face, face) == 0)
      return e.text.c_str();
  }
  std::string name;
  for (int32_t i = 0; i < face.length(); ++i) {
    uint16_t u = face.at(i).unicode();
    name += u < 0x80 ? static_cast<char>(u) : '?';
  }
  char buf[128];
  // Italic takes the style slot ahead of bold, and bold still shows in the fallback family: size
  // 12 with both gives "italic 12px 'Abc', palmos-bold".
  const char* style = italic ? "italic" : (bold ? "bold" : "normal");
  std::snprintf(buf, sizeof buf, bold ? "%s %dpx '%s', palmos-bold" : "%s %dpx '%s', palmos-plain", style,
                static_cast<int>(sizePx), name.c_str());
  entries_.push_back({buf, face, sizePx, bold, italic});
  return entries_.back().text.c_str();
}

// ---- notifier, strings, triple ----

void xlsRectNotifier::setRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The rectangle exists only from the first call on; getRect gives null until then.
  if (rect_ == nullptr) rect_ = new xlsRect();
  rect_->setBounds(x, y, w, h);
  if (owner_ != nullptr) owner_->repaint(x, y, w, h);
}

xlsStringList::~xlsStringList() {
  // Runs from the end down, so that a removal does not shift the entries still to come.
  for (int32_t i = getCount() - 1; i >= 0; --i) deleteAt(i);
}

KrString xlsStringList::stringAt(int32_t i) const {
  const xlsStringEntry* e = static_cast<const xlsStringEntry*>(getAt(i));
  return e == nullptr ? KrString() : e->text;
}

xlsObj* xlsValueTriple::clone(void* context) const {
  xlsValueTriple* t = new xlsValueTriple();
  t->copyFrom(this, context);
  return t;
}

void xlsValueTriple::copyFrom(const xlsObj* source, void*) {
  const xlsValueTriple* s = static_cast<const xlsValueTriple*>(source);
  if (s == nullptr) return;
  first = s->first, second = s->second, flag = s->flag;
}

int32_t xlsValueTriple::compareTo(const xlsObj* other) const {
  const xlsValueTriple* o = static_cast<const xlsValueTriple*>(other);
  return (o != nullptr && o->first == first && o->second == second && o->flag == flag) ? 0 : 1;
}
