/*
 * Parses a CFF font program once, while the object is being loaded, so that the getters can work
 * from stored tables. parse() follows the back-to-back INDEXes from the header, then the Top DICT,
 * then the tables at the offsets that DICT gives. The DICT readers share one operand stack:
 * getOp() adds at most one item per call, and the reader empties the stack after each operator, so
 * one walk must end before another begins. The glyph count has to be known before the per-glyph
 * tables are read, and the charset before the encoding, which names glyphs through it. A read that
 * leaves the data clears m_ok; parse() then fails and the load functions delete the object.
 */
#include "pdf/font/PdfCffFile.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCffTables.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfStdFontData.h"

namespace {

// 64 MiB, the limit handed to PdfReadFileAll for a font file.
constexpr int32_t kMaxFileBytes = 64 << 20;
constexpr int32_t kMaxFDs = 256;

// Operator codes as the DICT walk sees them.
constexpr int32_t Esc(int32_t b) { return 0x100 | b; }
constexpr int32_t kOpBlueValues = 6, kOpOtherBlues = 7, kOpFamilyBlues = 8, kOpFamilyOtherBlues = 9,
                  kOpStdHW = 10, kOpStdVW = 11, kOpCharset = 15, kOpEncoding = 16,
                  kOpCharStrings = 17, kOpPrivate = 18, kOpSubrs = 19, kOpDefaultWidthX = 20,
                  kOpNominalWidthX = 21;
constexpr int32_t kOpFontMatrix = Esc(7), kOpBlueScale = Esc(9), kOpBlueShift = Esc(10),
                  kOpBlueFuzz = Esc(11), kOpForceBold = Esc(14), kOpLanguageGroup = Esc(17),
                  kOpExpansionFactor = Esc(18), kOpInitialRandomSeed = Esc(19),
                  kOpSyntheticBase = Esc(20), kOpROS = Esc(30), kOpFDArray = Esc(36),
                  kOpFDSelect = Esc(37);

// The characters of a packed real's nibbles; 12 is "E-", 15 ends it.
const char kNibbles[] = "0123456789.ee -";

}  // namespace

PdfCffFile* PdfCffFile::loadFromFile(const char* path) {
  int32_t length = 0;
  char* data = PdfReadFileAll(path, kMaxFileBytes, &length);
  if (data == nullptr) return nullptr;
  // The last argument makes the reader the owner of data, so a failed parse needs just the delete.
  // Without an object nobody owns the buffer yet, and it has to be freed by hand.
  auto* f = new PdfCffFile(reinterpret_cast<uint8_t*>(data), length, true);
  if (f == nullptr) {
    PdfMem::free(data);
    PdfSetError(-1);
    return nullptr;
  }
  if (!f->parse()) {
    delete f;
    return nullptr;
  }
  return f;
}

PdfCffFile* PdfCffFile::loadFromBuffer(const uint8_t* data, int32_t length) {
  if (data == nullptr) {
    PdfSetError(16);
    return nullptr;
  }
  auto* f = new PdfCffFile(data, length, false);
  if (f == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  if (!f->parse()) {
    delete f;
    return nullptr;
  }
  return f;
}

PdfCffFile::PdfCffFile(const uint8_t* data, int32_t length, bool owns)
    : PdfFontFile(data, length, owns) {}

// m_encoding is not freed here: it points either at m_ownedEncoding or at a shared predefined
// table. Since each owned pointer starts as null, this also works for an object whose parse
// stopped halfway.
PdfCffFile::~PdfCffFile() {
  PdfMem::free(m_name);
  if (m_ownedEncoding != nullptr) {
    for (int32_t c = 0; c < 256; ++c) PdfMem::free(m_ownedEncoding[c]);
    PdfMem::free(m_ownedEncoding);
  }
  PdfMem::free(m_privates);
  PdfMem::free(m_fdSelect);
  PdfMem::free(m_charset);
}

// Errors show up in two ways: the helpers clear m_ok, which is tested after each step, while a few
// checks here return false directly. Either way the caller drops the object, so no half-read font
// gets out.
bool PdfCffFile::parse() {
  m_ok = true;
  bool ok = true;
  int64_t hdrSize = getU8(2, &ok);
  if (!ok) return false;
  readIndex(hdrSize, &m_nameIndex);
  // Each INDEX can be found only from the end of the one before it, so a failure must stop the
  // chain at once; the next position would be meaningless.
  if (m_ok) readIndex(m_nameIndex.end, &m_topDictIndex);
  if (m_ok) readIndex(m_topDictIndex.end, &m_stringIndex);
  if (m_ok) readIndex(m_stringIndex.end, &m_gsubrIndex);
  if (!m_ok) return false;

  int64_t start = 0, length = 0;
  if (!getIndexItem(m_nameIndex, 0, &start, &length)) return false;
  // One byte more than the item, for the terminator: names in the INDEX carry a length and no
  // closing zero.
  m_name = static_cast<char*>(PdfMem::alloc(length + 1));
  if (m_name == nullptr) {
    PdfSetError(-1);
    return false;
  }
  std::memcpy(m_name, m_data + start, size_t(length));
  m_name[length] = 0;

  readTopDict();
  if (!m_ok) return false;

  // ROS counts only as the very first operator of the Top DICT. Found later, it still fills the
  // registry fields, but the font is treated as not CID-keyed.
  m_cidKeyed = m_top.firstOp == kOpROS;
  if (m_cidKeyed) {
    if (m_top.fdArray != 0) {
      Index fdArray;
      readIndex(m_top.fdArray, &fdArray);
      if (!m_ok) return false;
      // FDSelect names a font DICT by one byte: later ones are never used.
      m_nPrivates = fdArray.count > kMaxFDs ? kMaxFDs : int32_t(fdArray.count);
      if (m_nPrivates > 0) {
        m_privates =
            static_cast<PdfCffPrivate*>(PdfMem::allocArray(m_nPrivates, sizeof(PdfCffPrivate)));
        if (m_privates == nullptr) {
          PdfSetError(-1);
          return false;
        }
        // PdfMem gives raw memory, so each record is constructed in place to get its defaults,
        // such as the 0.001 FontMatrix and blueScale. A DICT sets just the values it names; the
        // others must already be valid.
        for (int32_t i = 0; i < m_nPrivates; ++i) new (&m_privates[i]) PdfCffPrivate();
      }
      for (uint32_t i = 0; i < uint32_t(m_nPrivates) && m_ok; ++i) {
        int64_t fdStart = 0, fdLength = 0;
        if (!getIndexItem(fdArray, i, &fdStart, &fdLength)) break;
        readFD(fdStart, fdLength, &m_privates[i]);
      }
    }
    // Also reached when the FDArray is present but empty. From here on there is at least one
    // record, so index 0, the answer of fdOfGlyph() without an FDSelect, can be looked up.
    if (m_nPrivates == 0) {
      // No FDArray: one record with an empty Private DICT.
      m_privates = static_cast<PdfCffPrivate*>(PdfMem::alloc(sizeof(PdfCffPrivate)));
      if (m_privates == nullptr) {
        PdfSetError(-1);
        return false;
      }
      new (m_privates) PdfCffPrivate();
      m_nPrivates = 1;
    }
  } else {
    m_privates = static_cast<PdfCffPrivate*>(PdfMem::alloc(sizeof(PdfCffPrivate)));
    if (m_privates == nullptr) {
      PdfSetError(-1);
      return false;
    }
    new (m_privates) PdfCffPrivate();
    m_nPrivates = 1;
    // A Top DICT without a Private operator leaves offset and size at 0; the call then returns at
    // once and the record keeps its defaults.
    readPrivateDict(m_top.privateOffset, m_top.privateSize, m_privates);
  }
  if (!m_ok) return false;

  // The CharStrings INDEX is required: 0 means that the operator was missing, and a negative
  // offset is refused as well.
  if (m_top.charStrings < 1) return false;
  readIndex(m_top.charStrings, &m_charStringsIndex);
  if (!m_ok) return false;
  // Sizes the charset and FDSelect arrays and bounds the loops over glyphs, so it must be set
  // before the three readers below run.
  m_nGlyphs = int32_t(m_charStringsIndex.count);

  if (m_cidKeyed) {
    readFDSelect();
    if (!m_ok) return false;
  }
  readCharset();
  if (!m_ok) return false;
  // For the two kinds of program left out, m_encoding stays null, which is what getEncoding() then
  // answers.
  if (m_top.firstOp != kOpROS && m_top.firstOp != kOpSyntheticBase) readEncoding();
  return m_ok;
}

// Checks the frame of an INDEX (count, offset size, last offset) without looking at the offsets
// between; getIndexItem() checks those when an item is asked for.
void PdfCffFile::readIndex(int64_t pos, Index* index) {
  bool ok = true;
  *index = Index();
  index->pos = pos;
  index->count = getU16(pos, &ok);
  if (!ok) {
    m_ok = false;
    return;
  }
  // An empty INDEX is just its two count bytes, with no offset size and no offsets, so the next
  // structure starts at pos + 2.
  if (index->count == 0) {
    index->base = index->end = pos + 2;
    return;
  }
  index->offSize = int32_t(getU8(pos + 2, &ok));
  if (!ok || index->offSize < 1 || index->offSize > 4) {
    m_ok = false;
    return;
  }
  // Offsets count from 1, hence the - 1. With pos 4, count 1 and offSize 1, the offsets lie at 7
  // and 8 and base is 8; offset 1 then means byte 9, the first data byte. A last offset of 6 gives
  // end 14, an item of 5 bytes.
  index->base = pos + 3 + int64_t(index->offSize) * (int64_t(index->count) + 1) - 1;
  if (index->base >= m_length) {
    m_ok = false;
    return;
  }
  int64_t last = getBytes(pos + 3 + int64_t(index->offSize) * index->count, index->offSize, &ok);
  index->end = index->base + last;
  if (!ok || index->end < index->base || index->end > m_length) m_ok = false;
}

// An item runs from its own offset to the next one, which is why an INDEX stores count + 1
// offsets. An item of length 0 is accepted. A failure clears m_ok, so even one bad string
// reference makes the whole parse fail.
bool PdfCffFile::getIndexItem(const Index& index, uint32_t i, int64_t* start, int64_t* length) {
  if (i >= index.count) {
    m_ok = false;
    return false;
  }
  bool ok = true;
  int64_t at = index.pos + 3 + int64_t(index.offSize) * i;
  int64_t s = index.base + getBytes(at, index.offSize, &ok);
  int64_t e = index.base + getBytes(at + index.offSize, index.offSize, &ok);
  if (!ok || s < index.base || s > e || e > index.end || e <= index.base) {
    m_ok = false;
    return false;
  }
  *start = s;
  *length = e - s;
  return true;
}

// Reads one DICT item, operand or operator, at pos and returns the position after it. The position
// moves on even when the item is dropped because the stack is full, so the walks always reach
// their end.
int64_t PdfCffFile::getOp(int64_t pos) {
  bool ok = true;
  Operand item{true, false, 0, 0};
  uint32_t b0 = getU8(pos++, &ok);
  if (b0 == 28) {
    item.num = getS16(pos, &ok);
    pos += 2;
  } else if (b0 == 29) {
    // The cast to int32_t restores the sign: FF FF FF FF becomes -1 and not 4294967295.
    item.num = double(int32_t(getU32(pos, &ok)));
    pos += 4;
  } else if (b0 == 30) {
    char text[65];
    int32_t n = 0;
    bool done = false;
    // Turns the nibbles into decimal text and converts that. Bytes E2 A2 5F give '-', '2', '.',
    // '2', '5', end: -2.25. At most 64 characters are kept, leaving the 65th place of text for the
    // terminator; the inner checks on n are needed because one byte can add several characters.
    while (!done && n < 64) {
      uint32_t b = getU8(pos++, &ok);
      if (!ok) break;
      for (uint32_t nib : {b >> 4, b & 0x0F}) {
        if (nib == 15) {
          done = true;
          break;
        }
        text[n++] = kNibbles[nib];
        if (nib == 12 && n < 64) text[n++] = '-';
        if (n >= 64) break;
      }
    }
    text[n] = 0;
    item.num = PdfDecimalToDouble(text);
    item.isReal = true;
  } else if (b0 >= 32 && b0 <= 246) {
    // One byte covers -107 to 107, with 139 standing for 0. The two-byte forms below carry on from
    // there: 247 0 is 108 and 250 255 is 1131, while 251 0 is -108 and 254 255 is -1131.
    item.num = int32_t(b0) - 139;
  } else if (b0 >= 247 && b0 <= 250) {
    item.num = (int32_t(b0) - 247) * 256 + int32_t(getU8(pos++, &ok)) + 108;
  } else if (b0 >= 251 && b0 <= 254) {
    item.num = -(int32_t(b0) - 251) * 256 - int32_t(getU8(pos++, &ok)) - 108;
  } else if (b0 == 12) {
    item.isNum = false;
    item.op = Esc(int32_t(getU8(pos++, &ok)));
  } else {
    item.isNum = false;
    item.op = int32_t(b0);
  }
  if (!ok) m_ok = false;
  if (m_nOps < kMaxOperands) m_ops[m_nOps++] = item;
  return pos;
}

// Clamps before converting, because casting a double outside the range of int32_t is undefined and
// a packed real can hold such a value. An operator in slot k also reads as 0.
int32_t PdfCffFile::intOperand(int32_t k) const {
  if (k < 0 || k >= m_nOps || !m_ops[k].isNum) return 0;
  double v = m_ops[k].num;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return int32_t(v);
}

double PdfCffFile::numOperand(int32_t k) const {
  return k >= 0 && k < m_nOps && m_ops[k].isNum ? m_ops[k].num : 0;
}

// A delta-coded array: every operand below the operator, summed in order.
int32_t PdfCffFile::readDelta(double* out, int32_t max) const {
  // Operands -15 15 600 come out as -15, 0, 600. The bound k + 1 < m_nOps leaves out the operator
  // on top of the stack; values past max are ignored.
  int32_t n = 0;
  double v = 0;
  for (int32_t k = 0; k + 1 < m_nOps && n < max; ++k) {
    v += numOperand(k);
    out[n++] = v;
  }
  return n;
}

// In every DICT walk an operator's operands are the entries beneath it
// (m_nOps - 1 of them); an operator given fewer than it needs is ignored, so
// nothing is read from entries an earlier operator left behind.
void PdfCffFile::readTopDict() {
  int64_t start = 0, length = 0;
  if (!getIndexItem(m_topDictIndex, 0, &start, &length)) return;
  // Operands left at the end of an earlier DICT, with no operator after them, would otherwise
  // count as the first ones here.
  m_nOps = 0;
  for (int64_t pos = start; pos < start + length && m_ok;) {
    pos = getOp(pos);
    if (!m_ok) break;
    // An operand just stays on the stack; only an operator on top goes on to the switch and the
    // reset below.
    if (m_nOps == 0 || m_ops[m_nOps - 1].isNum) continue;
    int32_t op = m_ops[m_nOps - 1].op;
    int32_t n = m_nOps - 1;
    if (m_top.firstOp < 0) m_top.firstOp = op;
    switch (op) {
      case kOpCharset:
        if (n >= 1) m_top.charset = intOperand(0);
        break;
      case kOpEncoding:
        if (n >= 1) m_top.encoding = intOperand(0);
        break;
      case kOpCharStrings:
        if (n >= 1) m_top.charStrings = intOperand(0);
        break;
      case kOpPrivate:
        if (n >= 2) m_top.privateSize = intOperand(0), m_top.privateOffset = intOperand(1);
        break;
      case kOpROS:
        if (n >= 3) {
          m_top.registry = intOperand(0);
          m_top.ordering = intOperand(1);
          m_top.supplement = intOperand(2);
        }
        break;
      case kOpFDArray:
        if (n >= 1) m_top.fdArray = intOperand(0);
        break;
      case kOpFDSelect:
        if (n >= 1) m_top.fdSelect = intOperand(0);
        break;
      default:
        break;
    }
    m_nOps = 0;
  }
}

void PdfCffFile::readFD(int64_t offset, int64_t length, PdfCffPrivate* priv) {
  int64_t privOffset = 0, privSize = 0;
  m_nOps = 0;
  for (int64_t pos = offset; pos < offset + length && m_ok;) {
    pos = getOp(pos);
    if (!m_ok) break;
    if (m_nOps == 0 || m_ops[m_nOps - 1].isNum) continue;
    int32_t op = m_ops[m_nOps - 1].op;
    int32_t n = m_nOps - 1;
    if (op == kOpFontMatrix && n >= 6) {
      for (int32_t k = 0; k < 6; ++k) priv->fontMatrix[k] = numOperand(k);
      priv->hasFontMatrix = true;
    } else if (op == kOpPrivate) {
      // Stricter than the Top DICT walk: here a Private operator lacking its size or offset fails
      // the parse.
      if (n < 2) {
        m_ok = false;
        break;
      }
      privSize = intOperand(0), privOffset = intOperand(1);
    }
    m_nOps = 0;
  }
  // Done after the loop because readPrivateDict() resets the operand stack this walk uses. It also
  // means that a repeated Private operator is settled by its last values.
  if (m_ok) readPrivateDict(privOffset, privSize, priv);
}

void PdfCffFile::readPrivateDict(int64_t offset, int64_t length, PdfCffPrivate* priv) {
  if (offset == 0 || length == 0) return;
  if (offset < 0 || length < 0) {
    m_ok = false;
    return;
  }
  m_nOps = 0;
  for (int64_t pos = offset; pos < offset + length && m_ok;) {
    pos = getOp(pos);
    if (!m_ok) break;
    if (m_nOps == 0 || m_ops[m_nOps - 1].isNum) continue;
    int32_t op = m_ops[m_nOps - 1].op;
    int32_t n = m_nOps - 1;
    constexpr int32_t kMax = PdfCffPrivate::kMaxBlues;
    switch (op) {
      case kOpBlueValues:
        priv->nBlueValues = readDelta(priv->blueValues, kMax);
        break;
      case kOpOtherBlues:
        priv->nOtherBlues = readDelta(priv->otherBlues, kMax);
        break;
      case kOpFamilyBlues:
        priv->nFamilyBlues = readDelta(priv->familyBlues, kMax);
        break;
      case kOpFamilyOtherBlues:
        priv->nFamilyOtherBlues = readDelta(priv->familyOtherBlues, kMax);
        break;
      case kOpBlueScale:
        if (n >= 1) priv->blueScale = numOperand(0);
        break;
      case kOpBlueShift:
        if (n >= 1) priv->blueShift = numOperand(0);
        break;
      case kOpBlueFuzz:
        if (n >= 1) priv->blueFuzz = numOperand(0);
        break;
      case kOpStdHW:
        if (n >= 1) priv->stdHW = numOperand(0);
        break;
      case kOpStdVW:
        if (n >= 1) priv->stdVW = numOperand(0);
        break;
      case kOpForceBold:
        if (n >= 1) priv->forceBold = numOperand(0) != 0;
        break;
      case kOpLanguageGroup:
        if (n >= 1) priv->languageGroup = intOperand(0);
        break;
      case kOpExpansionFactor:
        if (n >= 1) priv->expansionFactor = numOperand(0);
        break;
      case kOpInitialRandomSeed:
        if (n >= 1) priv->initialRandomSeed = numOperand(0);
        break;
      case kOpSubrs:
        // The operand counts from the start of the Private DICT; adding offset makes it absolute.
        // A DICT at 1000 with operand 50 gives 1050.
        if (n >= 1) priv->subrsOffset = int32_t(offset + intOperand(0));
        break;
      case kOpDefaultWidthX:
        if (n >= 1) priv->defaultWidthX = numOperand(0);
        break;
      case kOpNominalWidthX:
        if (n >= 1) priv->nominalWidthX = numOperand(0);
        break;
      default:
        break;
    }
    m_nOps = 0;
  }
}

void PdfCffFile::readFDSelect() {
  if (m_top.fdSelect == 0 || m_nGlyphs <= 0) return;  // every glyph in FD 0
  m_fdSelect = static_cast<uint8_t*>(PdfMem::alloc(m_nGlyphs));
  if (m_fdSelect == nullptr) {
    PdfSetError(-1);  // the parse goes on: every glyph in FD 0
    return;
  }
  // FD 0 is the default for glyphs that no range covers and for formats other than 0 and 3.
  std::memset(m_fdSelect, 0, size_t(m_nGlyphs));
  bool ok = true;
  int64_t pos = m_top.fdSelect;
  uint32_t format = getU8(pos++, &ok);
  if (!ok) {
    m_ok = false;
    return;
  }
  if (format == 0) {
    if (!checkRange(pos, m_nGlyphs)) {
      m_ok = false;
      return;
    }
    std::memcpy(m_fdSelect, m_data + pos, size_t(m_nGlyphs));
  } else if (format == 3) {
    uint32_t nRanges = getU16(pos, &ok);
    pos += 2;
    // Each range ends where the next begins, so the loop reads just the FD and the following first
    // glyph; the last of these is a closing mark. With first 0, then (FD 0, 10) and (FD 1, 20),
    // glyphs 0 to 9 get FD 0 and 10 to 19 get FD 1.
    uint32_t first = getU16(pos, &ok);
    pos += 2;
    for (uint32_t r = 0; r < nRanges && ok; ++r) {
      uint8_t fd = uint8_t(getU8(pos, &ok));
      uint32_t next = getU16(pos + 1, &ok);
      pos += 3;
      if (!ok) break;
      // Ranges may be empty but not run backwards, and none may pass the glyph count: the fill
      // loop below writes m_fdSelect without a further check.
      if (next < first || next > uint32_t(m_nGlyphs)) {
        m_ok = false;
        return;
      }
      for (uint32_t g = first; g < next; ++g) m_fdSelect[g] = fd;
      first = next;
    }
    if (!ok) m_ok = false;
  }
}

void PdfCffFile::readCharset() {
  int32_t n = m_nGlyphs;
  // At least one entry, so a font without glyphs does not ask for an array of size 0.
  int64_t count = n > 0 ? n : 1;
  m_charset = static_cast<uint16_t*>(PdfMem::allocArray(count, sizeof(uint16_t)));
  if (m_charset == nullptr) {
    PdfSetError(-1);
    m_ok = false;
    return;
  }
  std::memset(m_charset, 0, size_t(count) * sizeof(uint16_t));
  // The predefined charsets; glyphs beyond their length keep 0.
  const uint16_t* predefined = nullptr;
  int32_t predefinedLength = 0;
  // The values 0, 1 and 2 select a built-in charset; other values are offsets into the data.
  if (m_top.charset == 0)
    predefined = kPdfCffISOAdobeCharset, predefinedLength = 229;
  else if (m_top.charset == 1)
    predefined = kPdfCffExpertCharset, predefinedLength = 166;
  else if (m_top.charset == 2)
    predefined = kPdfCffExpertSubsetCharset, predefinedLength = 87;
  if (predefined != nullptr) {
    for (int32_t g = 0; g < n && g < predefinedLength; ++g) m_charset[g] = predefined[g];
    return;
  }
  bool ok = true;
  int64_t pos = m_top.charset;
  uint32_t format = getU8(pos++, &ok);
  if (format == 0) {
    // The data starts with glyph 1. Glyph 0 is not stored and keeps the 0 set above.
    for (int32_t g = 1; g < n && ok; ++g, pos += 2) m_charset[g] = uint16_t(getU16(pos, &ok));
  } else if (format == 1 || format == 2) {
    for (int32_t g = 1; g < n && ok;) {
      uint32_t first = getU16(pos, &ok);
      uint32_t nLeft = format == 1 ? getU8(pos + 2, &ok) : getU16(pos + 2, &ok);
      pos += format == 1 ? 3 : 4;
      if (!ok) break;
      // nLeft counts the glyphs after the first, hence <=: first 34 with nLeft 2 gives 34, 35 and
      // 36. Formats 1 and 2 differ just in the width of nLeft, one byte or two. A range reaching
      // past the last glyph is cut off.
      for (uint32_t k = 0; k <= nLeft && g < n; ++k) m_charset[g++] = uint16_t(first + k);
    }
  }
  if (!ok) {
    PdfMem::free(m_charset);
    m_charset = nullptr;
    m_ok = false;
  }
}

// Low SIDs name the standard strings; the rest, less the number of those, index the font's own
// String INDEX. Strings from the font are cut to 255 bytes.
void PdfCffFile::getString(uint32_t sid, char* buf) {
  buf[0] = 0;
  if (sid < uint32_t(kPdfCffNumStdStrings)) {
    std::strncpy(buf, kPdfCffStandardStrings[sid], 256);
    buf[256] = 0;
    return;
  }
  int64_t start = 0, length = 0;
  if (!getIndexItem(m_stringIndex, sid - kPdfCffNumStdStrings, &start, &length)) return;
  if (length > 255) length = 255;
  std::memcpy(buf, m_data + start, size_t(length));
  buf[length] = 0;
}

void PdfCffFile::readEncoding() {
  if (m_top.encoding == 0) {
    m_encoding = kPdfStandardEncoding;
    return;
  }
  if (m_top.encoding == 1) {
    m_encoding = kPdfExpertEncoding;
    return;
  }
  m_ownedEncoding = static_cast<char**>(PdfMem::allocArray(256, sizeof(char*)));
  if (m_ownedEncoding == nullptr) {
    PdfSetError(-1);  // the font goes on without its encoding
    return;
  }
  std::memset(m_ownedEncoding, 0, 256 * sizeof(char*));
  m_encoding = m_ownedEncoding;
  char name[257];
  // A code named twice keeps its last name, and the earlier copy is freed. If the copy fails, the
  // earlier name stays.
  auto set = [&](uint32_t code, uint32_t sid) {
    getString(sid, name);
    char* copy = PdfMem::copyString(name);
    if (copy == nullptr) return;
    PdfMem::free(m_ownedEncoding[code]);
    m_ownedEncoding[code] = copy;
  };
  bool ok = true;
  int64_t pos = m_top.encoding;
  uint32_t format = getU8(pos++, &ok);
  if ((format & 0x7F) == 0) {
    uint32_t nCodes = getU8(pos++, &ok);
    // Codes belong to glyphs from 1 on, so nCodes 3 in a font of 10 glyphs covers glyphs 1 to 3; a
    // smaller font ends the loop sooner.
    int64_t last = int64_t(nCodes) + 1 < m_nGlyphs ? int64_t(nCodes) + 1 : m_nGlyphs;
    for (int64_t g = 1; g < last && ok && m_ok; ++g) {
      uint32_t code = getU8(pos++, &ok);
      if (ok) set(code, charsetValue(int32_t(g)));
    }
  } else if ((format & 0x7F) == 1) {
    uint32_t nRanges = getU8(pos++, &ok);
    int32_t g = 1;
    for (uint32_t r = 0; r < nRanges && ok && m_ok && g < m_nGlyphs; ++r) {
      uint32_t first = getU8(pos, &ok), nLeft = getU8(pos + 1, &ok);
      pos += 2;
      if (!ok) break;
      for (uint32_t k = 0; k <= nLeft && g < m_nGlyphs; ++k, ++g) {
        // Codes above 255 have no slot, yet their glyphs are still counted: first 254 with nLeft 3
        // names codes 254 and 255 and moves g on by 4.
        if (first + k <= 255) set(first + k, charsetValue(g));
      }
    }
  }
  // The high bit of the format byte announces supplements, which give further codes to glyphs.
  // They hold the SID itself, so the charset is not consulted.
  if (ok && m_ok && (format & 0x80)) {
    uint32_t nSups = getU8(pos++, &ok);
    for (uint32_t s = 0; s < nSups && ok && m_ok; ++s, pos += 3) {
      uint32_t code = getU8(pos, &ok), sid = getU16(pos + 1, &ok);
      if (ok) set(code, sid);
    }
  }
  if (!ok) m_ok = false;
}

uint32_t PdfCffFile::charsetValue(int32_t g) const {
  return m_charset != nullptr && g >= 0 && g < m_nGlyphs ? m_charset[g] : 0;
}

int32_t PdfCffFile::fdOfGlyph(int32_t g) const {
  return m_fdSelect != nullptr && g >= 0 && g < m_nGlyphs ? m_fdSelect[g] : 0;
}

// Null for an index outside the records. FD numbers from FDSelect are stored without being
// compared with m_nPrivates, so callers passing fdOfGlyph() must be ready for null.
const PdfCffPrivate* PdfCffFile::privateDict(int32_t i) const {
  return i >= 0 && i < m_nPrivates ? &m_privates[i] : nullptr;
}

// Inverts the charset in two passes: the first finds the largest CID to size the map, the second
// fills it. Charset 0, 5, 3 gives length 6 with map[5] = 1 and map[3] = 2. CIDs without a glyph
// map to 0, and of several glyphs with one CID the highest index wins.
uint16_t* PdfCffFile::getCIDToGIDMap(int32_t* length) const {
  *length = 0;
  if (!m_cidKeyed) return nullptr;
  int32_t n = 1;
  for (int32_t g = 0; g < m_nGlyphs; ++g) {
    if (int32_t(charsetValue(g)) + 1 > n) n = int32_t(charsetValue(g)) + 1;
  }
  auto* map = static_cast<uint16_t*>(PdfMem::allocArray(n, sizeof(uint16_t)));
  if (map == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  std::memset(map, 0, size_t(n) * sizeof(uint16_t));
  for (int32_t g = 0; g < m_nGlyphs; ++g) map[charsetValue(g)] = uint16_t(g);
  *length = n;
  return map;
}
