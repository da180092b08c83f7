// KwpChar: the 4-byte text cell. A cell holds no formatting of its own: it
// names a record of the current document's character pool by a 16-bit index,
// and the record's kind and flag bytes say what the cell is (text, marker,
// object anchor, field or memo mark). Cells are plain values copied by
// assignment; changing a cell's kind or flags re-pools a modified copy of its
// record and never writes to the shared record.
#pragma once

#include <cstddef>
#include <cstdint>

class KwpCharProps;
class KwpCharPropsPool;
class KwpDoc;
class KwpFrame;

// Cell kinds (the kind byte of the cell's record).
enum KwpCharKind : uint8_t {
  kKwpCharText = 0,
  kKwpCharHyperlink = 1,  // flag bit 0 start, bit 1 end
  kKwpCharMark = 2,       // flags 1 note reference, 2, 4, 8 further marks
  kKwpCharObject = 3,     // code = frame id
  kKwpCharField = 4,      // bit 0 start, bit 1 end, bit 2 text
  kKwpCharMemo = 5,       // bit 0 start, bit 1 end
};

struct KwpChar {
  uint16_t propIndex;  // index into the character pool of the current document
  uint16_t code;       // UTF-16 unit, or the id of the frame / marker target

  void clear() {
    propIndex = 0;
    code = 0;
  }
  void copy(const KwpChar& from) { *this = from; }

  // Uses baseIndex when its record already has kind and flags; otherwise
  // pools a copy of that record with them. Then stores code.
  void set(uint16_t code, uint16_t baseIndex, uint8_t kind, uint8_t flags);
  uint8_t getKind() const;
  uint8_t getFlags() const;
  void setKind(uint8_t kind);
  void setFlags(uint8_t flags);
  // Answers the index the cell ends with (the old one when nothing changed).
  uint16_t setKindAndFlags(uint8_t kind, uint8_t flags);

  bool isText() const;
  bool isPlainText() const;
  // Separator tests used by layout and counting.
  bool isTextKind(bool simple) const;
  bool isWordBreak(bool simple) const;
  // Kind 0 with a flag byte of exactly 8: a numbering label cell.
  bool isMarkedText() const;

  // Appends the frame to the document's floating frames and stores its id.
  void attachFrame(KwpDoc* doc, KwpFrame* frame);

  // The cell's record in the current document's pool (the pool's default
  // record for an index beyond it; a static default when no document is
  // current). Never null.
  const KwpCharProps& record() const;
  // The same lookup in a given pool (null: the static default).
  static const KwpCharProps& recordIn(const KwpCharPropsPool* pool, uint16_t index);
};

static_assert(sizeof(KwpChar) == 4, "a cell is 4 bytes");
static_assert(offsetof(KwpChar, propIndex) == 0 && offsetof(KwpChar, code) == 2, "cell layout");

// The space class and word-break class of layout for text-like cells.
bool KwpIsSpaceCode(uint16_t code, uint8_t flags);
bool KwpIsWordBreakCode(uint16_t code, uint8_t flags);

// Comparisons on a given document's pool (the document's own statics in the
// model; kept beside the cell so the document header stays small).
// Same index, or same Latin font, second size and bold/italic/super/sub bits.
bool KwpIsSameFontRun(KwpDoc* doc, const KwpChar* a, const KwpChar* b);
// The record's right-to-left bit (extFlags bit 2).
bool KwpHasCharFlag(KwpDoc* doc, const KwpChar* cell);
// The frame whose id is the cell's code: floating frames first, then the
// extra frames of the document; null without a document.
KwpFrame* KwpFindFrameById(const KwpChar* cell, KwpDoc* doc);
