/*
 * Turns 16-bit text in logical order into visual order, to be drawn from left to right.
 * TagRtlRanges marks the stretches; ReorderParagraph then cuts the paragraph into direction nodes,
 * links them in visual order, shapes the Arabic letters inside each node and writes one output run
 * per node. ReorderText and ReorderArray wrap plain text in a one-run paragraph and go through
 * both steps in that order, since without a right-to-left range the second step gives up. Nodes
 * and cells live in one global scratch block, so only one paragraph can be in work at a time.
 */
#include "font/KrBidi.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "font/KrArabicShaping.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"

namespace {
#include "font/generated/BidiMirroring.inc"

constexpr int32_t kMaxReorderChars = 1 << 20;

bool inRange(uint32_t c, uint32_t lo, uint32_t hi) { return c >= lo && c <= hi; }
bool isAsciiDigit(uint32_t c) { return inRange(c, '0', '9'); }
bool isArabicIndicDigit(uint32_t c) { return inRange(c, 0x0660, 0x0669); }
bool isFullWidthDigit(uint32_t c) { return inRange(c, 0xFF10, 0xFF19); }
bool isLatinLetter(uint32_t c) { return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z'); }
bool isAsciiPunctuation(uint32_t c) {
  return inRange(c, 0x21, 0x2F) || inRange(c, 0x3A, 0x40) || inRange(c, 0x5B, 0x60) ||
         inRange(c, 0x7B, 0x7E);
}
bool isSeparator(uint32_t c) { return c == ',' || c == ':' || c == '.' || c == 0x060C; }
// ReorderParagraph leaves these out of its output. Zero is among them because shapeNode writes 0
// over a lam that has merged with its alef.
bool isDroppedFormat(uint32_t c) {
  return c == 0 || inRange(c, 0x202A, 0x202E) || inRange(c, 0x200C, 0x200F);
}

// ---------------------------------------------------------------- scratch area
//
// One block from the engine heap, grown on demand to 40 bytes per character
// plus 1,024 and kept for the next paragraph. It holds the direction nodes
// (a doubly linked list in visual order) and the character cells (a doubly
// linked list per node). The block belongs to the heap of the context that
// made it; under another context it is forgotten.

struct Cell {
  uint16_t ch;
  uint16_t shaped;
  uint8_t attr;
  // The joining form chosen in the first pass of shapeNode and read by its lam-alef pass; it stays
  // 0 where ArabicLetterIndex finds no letter.
  uint8_t form;
  int32_t prev;
  int32_t next;
};

struct Node {
  int32_t prev;
  int32_t next;
  int32_t first;  // first cell, -1 while empty
  int32_t last;
  int32_t run;  // source run index
  int32_t cls;  // direction class
};

struct Scratch {
  KrEngineContext* owner = nullptr;
  void* block = nullptr;
  int32_t size = 0;
};
Scratch g_scratch;

// Answers a block with the requested bytes zeroed, or null when the heap has no room. The block is
// reused, so each call wipes the previous paragraph, and pointers from an earlier call must not be
// kept.
void* scratchBlock(int32_t bytes) {
  if (g_scratch.owner != KrGetContext()) {
    g_scratch.block = nullptr;
    g_scratch.size = 0;
    g_scratch.owner = KrGetContext();
  }
  if (g_scratch.size < bytes) {
    KrFree(g_scratch.block);
    g_scratch.block = KrMalloc(bytes);
    g_scratch.size = g_scratch.block != nullptr ? bytes : 0;
  }
  if (g_scratch.block != nullptr) std::memset(g_scratch.block, 0, static_cast<size_t>(bytes));
  return g_scratch.block;
}

// Nodes and cells are handed out by counting up and not given back, so an index stays valid for
// the whole paragraph. head is the leftmost node, tail the rightmost.
struct Layout {
  Node* nodes;
  Cell* cells;
  int32_t* bounds;
  int32_t nodeCount = 0;
  int32_t cellCount = 0;
  int32_t boundCount = 0;
  int32_t head = -1;
  int32_t tail = -1;

  int32_t newNode(int32_t run, int32_t cls) {
    Node& n = nodes[nodeCount];
    n = {-1, -1, -1, -1, run, cls};
    return nodeCount++;
  }
  void unlink(int32_t i) {
    Node& n = nodes[i];
    if (n.prev >= 0)
      nodes[n.prev].next = n.next;
    else
      head = n.next;
    if (n.next >= 0)
      nodes[n.next].prev = n.prev;
    else
      tail = n.prev;
    n.prev = n.next = -1;
  }
  void pushBack(int32_t i) {
    nodes[i].prev = tail;
    nodes[i].next = -1;
    if (tail >= 0)
      nodes[tail].next = i;
    else
      head = i;
    tail = i;
  }
  void pushFront(int32_t i) {
    nodes[i].prev = -1;
    nodes[i].next = head;
    if (head >= 0)
      nodes[head].prev = i;
    else
      tail = i;
    head = i;
  }
  // Node at has to be linked already and i must not be, since its old neighbours would go on
  // pointing at it.
  void insertAfter(int32_t i, int32_t at) {
    Node& a = nodes[at];
    nodes[i].prev = at;
    nodes[i].next = a.next;
    if (a.next >= 0)
      nodes[a.next].prev = i;
    else
      tail = i;
    a.next = i;
  }
  void insertBefore(int32_t i, int32_t at) {
    Node& a = nodes[at];
    nodes[i].next = at;
    nodes[i].prev = a.prev;
    if (a.prev >= 0)
      nodes[a.prev].next = i;
    else
      head = i;
    a.prev = i;
  }
  // With first set the cell goes to the left end, so a right-to-left node builds itself reversed:
  // adding A, B, C gives C B A.
  void addCell(int32_t node, uint16_t ch, uint8_t attr, bool first) {
    int32_t c = cellCount++;
    cells[c] = {ch, ch, attr, 0, -1, -1};
    Node& n = nodes[node];
    if (n.first < 0) {
      n.first = n.last = c;
    } else if (first) {
      cells[c].next = n.first;
      cells[n.first].prev = c;
      n.first = c;
    } else {
      cells[c].prev = n.last;
      cells[n.last].next = c;
      n.last = c;
    }
  }
  bool isBoundary(int32_t pos) const {
    for (int32_t i = 0; i < boundCount; ++i)
      if (bounds[i] == pos) return true;
    return false;
  }
};

// The nearest cell in direction dir (via prev or next) that is not a mark;
// -1 when there is none inside the node.
int32_t neighbourLetter(const Layout& l, int32_t cell, bool viaNext) {
  int32_t i = viaNext ? l.cells[cell].next : l.cells[cell].prev;
  while (i >= 0 && ArabicIsMark(l.cells[i].ch)) i = viaNext ? l.cells[i].next : l.cells[i].prev;
  return i;
}

// Picks the joined forms in two passes over one node. Letters join only inside their node, so a
// letter at either end of it is treated as having no neighbour there.
void shapeNode(Layout& l, int32_t node) {
  // Cells run in visual order; in a right-to-left node that is the reverse
  // of the logical order.
  const bool reversed = l.nodes[node].cls == 1;
  for (int32_t c = l.nodes[node].first; c >= 0; c = l.cells[c].next) {
    uint16_t ch = l.cells[c].ch;
    if (ArabicLetterIndex(ch) < 0) continue;
    // before and after are the logical neighbours. In a class 1 node the letter read earlier lies
    // to the right, so it is reached via next.
    int32_t before = neighbourLetter(l, c, reversed);
    int32_t after = neighbourLetter(l, c, !reversed);
    ArabicForm f = ArabicChooseForm(ch, before >= 0 ? l.cells[before].ch : 0,
                                    after >= 0 ? l.cells[after].ch : 0);
    l.cells[c].form = static_cast<uint8_t>(f);
    l.cells[c].shaped = ArabicShapedChar(ch, f);
  }
  // Merges lam and alef into one ligature: the alef's cell takes it and the lam's cell becomes 0.
  // This needs the lam's form, so it has to follow the first pass. Marks between the two don't
  // stop the merge and keep their cells.
  for (int32_t c = l.nodes[node].first; c >= 0; c = l.cells[c].next) {
    if (!ArabicIsAlefVariant(l.cells[c].ch)) continue;
    int32_t lam = neighbourLetter(l, c, reversed);
    if (lam < 0 || l.cells[lam].ch != 0x0644) continue;
    // A medial lam is itself joined to the letter before it and an initial one is not, which
    // decides between the two ligature shapes.
    if (l.cells[lam].form == kArabicMedial) {
      l.cells[c].shaped = ArabicLamAlef(l.cells[c].ch, true);
    } else if (l.cells[lam].form == kArabicInitial) {
      l.cells[c].shaped = ArabicLamAlef(l.cells[c].ch, false);
    } else {
      continue;
    }
    l.cells[lam].shaped = 0;
  }
}

}  // namespace

// Compares whole ids, not their low ten bits: 1024 * k + 1 is accepted for k from 0 to 16, and so
// are 1037 and 1065, but 13 or 41 alone is not. The 1025 that TagRtlRanges writes has to stay in
// the list, or its stretches would not be reordered.
bool IsRtlLanguage(int32_t language) {
  switch (language) {
    case 1:
    case 1025:
    case 1037:
    case 1065:
    case 2049:
    case 3073:
    case 4097:
    case 5121:
    case 6145:
    case 7169:
    case 8193:
    case 9217:
    case 10241:
    case 11265:
    case 12289:
    case 13313:
    case 14337:
    case 15361:
    case 16385:
      return true;
    default:
      return false;
  }
}

bool IsRtlAt(const KrParagraphRuns* paragraph, int32_t pos) {
  if (paragraph == nullptr) return false;
  const KrParagraphRuns::LanguageRange* r = paragraph->ranges();
  for (int32_t i = 0; i < paragraph->rangeCount(); ++i) {
    if (pos >= r[i].first && pos <= r[i].last) return IsRtlLanguage(r[i].language);
  }
  return false;
}

bool IsRtlChar(uint32_t c) {
  return inRange(c, 0x0590, 0x06FF) || inRange(c, 0x0750, 0x07BF) || inRange(c, 0xFB1D, 0xFDFF) ||
         inRange(c, 0xFE70, 0xFEFF);
}

// The first test that fits decides, so their order matters. Presentation forms such as U+FEDF get
// class 1 only in mode 24; otherwise they are class 4 and keep the order in which they were given.
int32_t BidiClass(uint32_t c, uint32_t previous, uint32_t next, int32_t mode) {
  // After an Arabic-Indic digit a separator belongs to the number only if another such digit
  // follows. This has to precede the ASCII digit tests: a comma between U+0663 and '5' is class 1
  // here, where the later test would say 2.
  if ((isSeparator(c) || c == '%') && isArabicIndicDigit(previous))
    return isArabicIndicDigit(next) ? 2 : 1;
  if (isAsciiDigit(c) || inRange(c, 0x0660, 0x066D)) return 2;
  if (c == '%' && isAsciiDigit(previous)) return 2;
  // This looks only ahead: the comma in "1,5" is class 2 and the number stays in one piece, while
  // in "1, " it falls through to class 1.
  if (isSeparator(c) && isAsciiDigit(next)) return 2;
  if (isLatinLetter(c)) return 3;
  if (c < 0x0100 || inRange(c, 0x2013, 0x266D) || inRange(c, 0x0590, 0x06FF)) return 1;
  if (mode == 24 && IsRtlChar(c)) return 1;
  return 4;
}

// A binary search: kMirrorPairs has to stay sorted by its first column, or pairs that exist are
// missed.
uint16_t MirrorPairOf(uint32_t c) {
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(sizeof(kMirrorPairs) / sizeof(kMirrorPairs[0])) - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    if (kMirrorPairs[mid][0] == c) return kMirrorPairs[mid][1];
    if (kMirrorPairs[mid][0] < c)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

bool IsMirroredWithoutPair(uint32_t c) {
  int32_t lo = 0;
  // The count divides by the size of uint32_t, so the table's elements have to be 32 bits wide,
  // and sorted as well.
  int32_t hi = static_cast<int32_t>(sizeof(kMirroredWithoutPair) / sizeof(uint32_t)) - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    if (kMirroredWithoutPair[mid] == c) return true;
    if (kMirroredWithoutPair[mid] < c)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

void MirrorChar(uint16_t* c) {
  if (c == nullptr || IsRtlChar(*c)) return;
  uint16_t pair = MirrorPairOf(*c);
  if (pair != 0) *c = pair;
}

bool ContainsRtl(const KrString* text) {
  if (text == nullptr) return false;
  for (int32_t i = 0; i < text->length(); ++i)
    if (IsRtlChar(text->at(i).unicode())) return true;
  return false;
}

bool KrHasRtlChar(const KrString* text, int32_t start, int32_t count) {
  if (text == nullptr || start < 0 || count <= 0 || start >= text->length()) return false;
  // Comparing the rest of the text with count avoids an overflow in start + count: with length 10,
  // start 8 and a huge count, 2 is less than count and end becomes 10.
  const int32_t end = text->length() - start < count ? text->length() : start + count;
  for (int32_t i = start; i < end; ++i) {
    const uint32_t c = text->at(i).unicode();
    if (inRange(c, 0x0590, 0x06FF) || inRange(c, 0xFB00, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF))
      return true;
  }
  return false;
}

// The range tests are not interchangeable: U+FB2A passes IsRtlChar and KrHasRtlChar but not this
// one, and U+0750 passes only IsRtlChar.
bool ContainsRtlInRange(const KrString* text, int32_t start, int32_t count) {
  if (text == nullptr || start < 0 || count <= 0 || start >= text->length()) return false;
  int32_t end = text->length() - start < count ? text->length() : start + count;
  for (int32_t i = start; i < end; ++i) {
    uint32_t c = text->at(i).unicode();
    if (inRange(c, 0x0590, 0x06FF) || inRange(c, 0xFB50, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF))
      return true;
  }
  return false;
}

bool IsNumberSeparator(uint32_t c) {
  return c == ',' || c == '.' || c == 0xFF0E || c == 0xFF0C || c == 0x060C || c == '-' ||
         c == '+' || c == 0xFF0D || c == 0xFF0B;
}

// The first telling character decides: a Latin letter answers false, a right-to-left one true.
// Spaces and digits don't decide, so a text made of them alone answers false.
bool StartsRtl(const KrString* text, int32_t mode) {
  if (text == nullptr) return false;
  bool afterDigits = false;
  for (int32_t i = 0; i < text->length(); ++i) {
    uint32_t c = text->at(i).unicode();
    if (c == 0x0020 || c == 0x3000) continue;
    if (isLatinLetter(c)) return false;
    if (isAsciiDigit(c) || isFullWidthDigit(c)) {
      afterDigits = true;
      continue;
    }
    bool wasAfterDigits = afterDigits;
    afterDigits = false;
    // In mode 1 one separator after digits is passed over: "1,5 abc" goes on to the a and answers
    // false, while ",5" stops at the comma and answers true.
    if (mode == 1 && wasAfterDigits && IsNumberSeparator(c)) continue;
    if (IsRtlChar(c)) return true;
    if (mode == 0 && c <= '(') return false;
    if (mode == 1 && isAsciiPunctuation(c)) return true;
    if (MirrorPairOf(c) != 0 || IsMirroredWithoutPair(c)) continue;
    return false;
  }
  return false;
}

// pos counts characters across all runs, as the ranges do, but a stretch is closed at the end of
// its run.
void TagRtlRanges(KrParagraphRuns* p, int32_t format) {
  if (p == nullptr) return;
  int32_t pos = 0;
  for (int32_t r = 0; r < p->count(); ++r) {
    const KrParagraphRun* run = p->run(r);
    bool open = false;
    bool digits = false;
    int32_t first = 0;
    int32_t last = 0;
    for (int32_t i = 0; i < run->length(); ++i, ++pos) {
      uint32_t c = run->at(i);
      if (!open) {
        if (IsRtlChar(c) && c != 0x066A && c != 0x06E9) {
          open = true;
          digits = isArabicIndicDigit(c);
          first = last = pos;
        }
        continue;
      }
      if (IsRtlChar(c)) {
        // Arabic-Indic digits keep the stretch open and are remembered.
        digits = isArabicIndicDigit(c);
        last = pos;
        continue;
      }
      // An ASCII digit after Arabic-Indic digits ends the stretch. This has to come before the
      // neutral test, which accepts ASCII digits too and would keep the stretch open.
      if (isAsciiDigit(c) && digits) {
        p->setLanguage(1025, first, last);
        open = false;
        continue;
      }
      // Neutrals inside the stretch belong to it. In a left-to-right
      // paragraph they join only once right-to-left text follows, so that
      // the space before the next Latin word stays between the two.
      if (c == ' ' || c == '\t' || c == 0x00A0 || isAsciiPunctuation(c) || isAsciiDigit(c) ||
          c == 0x060C || inRange(c, 0x2000, 0x2FFF)) {
        // With R for a right-to-left letter, "RR RR ab" is marked 0 to 4 in a left-to-right
        // paragraph and 0 to 5 in a right-to-left one. ASCII digits don't move last themselves,
        // but fall inside once a later character moves it past them.
        if (p->rtl && !isAsciiDigit(c)) last = pos;
        continue;
      }
      p->setLanguage(1025, first, last);
      open = false;
    }
    if (open) p->setLanguage(1025, first, last);
  }
  // Has to follow the tagging, because IsRtlAt reads the new ranges. An opening digit leaves the
  // flag as it is.
  if (format == 10 && p->rtl && !IsRtlAt(p, 0)) {
    const KrParagraphRun* run = p->count() > 0 ? p->run(0) : nullptr;
    uint32_t c0 = run != nullptr ? run->at(0) : 0;
    if (!isAsciiDigit(c0) && !isFullWidthDigit(c0)) p->rtl = false;
  }
}

// Each node holds characters of one class and one source run, so an output run can take over a
// single source style. On false, the callers here use the input instead and drop their local dst.
bool ReorderParagraph(KrParagraphRuns* src, KrParagraphRuns* dst, int32_t mode) {
  if (src == nullptr || dst == nullptr || src->count() == 0) return false;
  if (!src->hasRtlLanguage()) return false;
  const int32_t n = src->textLength();
  if (n <= 0 || n > kMaxReorderChars) return false;
  const int32_t ranges = src->rangeCount();
  const int32_t maxBounds = 2 * ranges;
  const int32_t maxNodes = n + 1;
  int64_t need = int64_t(maxNodes) * sizeof(Node) + int64_t(n) * sizeof(Cell) +
                 int64_t(maxBounds) * sizeof(int32_t) + 16;
  // With nodes of 24 bytes and cells of 16, need is 40n + 40 + 8 * ranges. So 40n + 1,024 is
  // enough for up to 123 ranges, and beyond that need takes over.
  int64_t want = int64_t(n) * 40 + 1024;
  if (want < need) want = need;
  if (want > (1 << 30)) return false;
  char* block = static_cast<char*>(scratchBlock(static_cast<int32_t>(want)));
  if (block == nullptr) return false;
  Layout l;
  l.nodes = reinterpret_cast<Node*>(block);
  l.cells = reinterpret_cast<Cell*>(block + maxNodes * sizeof(Node));
  l.bounds = reinterpret_cast<int32_t*>(block + maxNodes * sizeof(Node) + n * sizeof(Cell));

  // An edge is the start of a range or the place just past its end, kept once: ranges 0-3 and 4-7
  // give 0, 4 and 8.
  for (int32_t i = 0; i < ranges; ++i) {
    const int32_t edges[2] = {src->ranges()[i].first, src->ranges()[i].last + 1};
    for (int32_t e : edges)
      if (!l.isBoundary(e)) l.bounds[l.boundCount++] = e;
  }

  // cur is the node being filled; anchor is the node of the current stretch before which the next
  // piece goes when it belongs further left.
  int32_t cur = -1;
  int32_t anchor = -1;
  int32_t pos = 0;
  for (int32_t r = 0; r < src->count(); ++r) {
    const KrParagraphRun* run = src->run(r);
    for (int32_t i = 0; i < run->length(); ++i, ++pos) {
      uint16_t c = run->at(i);
      const bool inRtl = IsRtlAt(src, pos);
      const int32_t k =
          inRtl ? BidiClass(c, run->at(i - 1), run->at(i + 1), mode) : (src->rtl ? 4 : 0);
      // An edge starts a new stretch, placed at the right end in a left-to-right paragraph and at
      // the left end in a right-to-left one.
      if (l.isBoundary(pos)) {
        int32_t nd = l.newNode(r, k);
        l.pushBack(nd);
        if (src->rtl) {
          l.unlink(nd);
          l.pushFront(nd);
        }
        anchor = cur = nd;
      } else if (cur >= 0 && k == l.nodes[cur].cls && l.nodes[cur].run == r) {
        // joins the current node
      } else {
        int32_t nd = l.newNode(r, k);
        // Equal classes here mean that only the run changed, so numbers or Latin text go on to the
        // right of cur. Anything else goes to the left of anchor. With R for Hebrew letters, "RR
        // 12 RR" makes the nodes "RR ", "12" and " RR", which end up in the order third, second,
        // first.
        if (cur >= 0 && k == l.nodes[cur].cls && k != 1) {
          l.insertAfter(nd, cur);
        } else if (anchor >= 0) {
          l.insertBefore(nd, anchor);
          anchor = nd;
        } else {
          l.pushBack(nd);
          anchor = nd;
        }
        cur = nd;
      }
      if (inRtl) MirrorChar(&c);
      uint8_t attr = run->hasAttrs() ? run->attrs()[i] : 0;
      l.addCell(cur, c, attr, l.nodes[cur].cls == 1);
    }
  }

  // Shaping waits until the nodes are complete, since a letter's form depends on the letters on
  // both sides.
  for (int32_t nd = l.head; nd >= 0; nd = l.nodes[nd].next) shapeNode(l, nd);

  for (int32_t nd = l.head; nd >= 0; nd = l.nodes[nd].next) {
    KrParagraphRun* out = dst->addRun();
    if (out == nullptr) return false;
    const KrParagraphRun* source = src->run(l.nodes[nd].run);
    out->styleIndex = source->styleIndex;
    out->style = source->style;
    out->setHasAttrs(source->hasAttrs());
    for (int32_t c = l.nodes[nd].first; c >= 0; c = l.cells[c].next) {
      uint16_t ch = l.cells[c].shaped;
      // A U+200C between two letters has done its work by now: as class 4 it split their node, and
      // so kept them from joining.
      if (isDroppedFormat(ch)) continue;
      if (!out->append(ch, l.cells[c].attr)) return false;
    }
  }
  dst->rtl = src->rtl;
  dst->alignment = src->alignment;
  dst->rotation = src->rotation;
  std::memcpy(dst->layout, src->layout, sizeof(dst->layout));
  dst->setAvailableWidth(src->availableWidth());
  for (int32_t i = 0; i < dst->count() && i < src->count(); ++i)
    dst->run(i)->style2 = src->run(i)->style2;
  return true;
}

namespace {
// Reorders n units into the visual paragraph; false when nothing changed.
bool reorderUnits(const uint16_t* units, int32_t n, int32_t mode, int32_t direction, int32_t format,
                  KrParagraphRuns* out) {
  KrParagraphRuns in;
  KrParagraphRun* run = in.addRun();
  if (run == nullptr || !run->assign(units, n, nullptr)) return false;
  in.rtl = direction == 2;
  TagRtlRanges(&in, format);
  return ReorderParagraph(&in, out, mode);
}
}  // namespace

void ReorderText(const KrString* in, KrString* out, int32_t mode, int32_t direction) {
  if (in == nullptr || out == nullptr) return;
  const int32_t n = in->length();
  if (n == 0) return;
  KrParagraphRuns visual;
  const uint16_t* units = reinterpret_cast<const uint16_t*>(in->unicode());
  // mode also serves as the format, so mode 10 may clear the right-to-left flag in TagRtlRanges.
  // ReorderArray passes 0 as the format, which leaves the flag alone.
  if (!reorderUnits(units, n, mode, direction, mode, &visual)) {
    *out += *in;
    return;
  }
  for (int32_t r = 0; r < visual.count(); ++r) {
    const KrParagraphRun* run = visual.run(r);
    for (int32_t i = 0; i < run->length(); ++i) *out += KrChar(run->at(i));
  }
}

// The result can be shorter than count, as merged lams and dropped format characters take no room.
// When capacity is too small, the left part of the visual text is kept.
int32_t ReorderArray(const uint16_t* in, int32_t count, uint16_t* out, int32_t capacity,
                     int32_t mode, int32_t direction) {
  if (in == nullptr || out == nullptr || count <= 0 || capacity <= 0) return 0;
  KrParagraphRuns visual;
  if (!reorderUnits(in, count, mode, direction, 0, &visual)) {
    int32_t n = count < capacity ? count : capacity;
    std::memcpy(out, in, static_cast<size_t>(n) * 2);
    return n;
  }
  int32_t w = 0;
  for (int32_t r = 0; r < visual.count(); ++r) {
    const KrParagraphRun* run = visual.run(r);
    for (int32_t i = 0; i < run->length() && w < capacity; ++i) out[w++] = run->at(i);
  }
  return w;
}

void ResetRtlScratch() {
  g_scratch.block = nullptr;
  g_scratch.size = 0;
}

void ReleaseRtlScratch() {
  // The block is freed only under the context that made it; under another one it is just
  // forgotten.
  if (g_scratch.owner == KrGetContext()) KrFree(g_scratch.block);
  g_scratch.block = nullptr;
  g_scratch.size = 0;
}
