/*
 * Turns drawing calls in device units into calls on a PdfWriter. beginDocument makes the writer;
 * nextPage and addImagePageData close the open page before they start another; endDocument closes
 * the last page and deletes the writer. Setters that change the font or text state first flush the
 * glyphs still buffered, so a run is written under the state it was collected in, and a changed
 * font reaches the writer when text is next written out. Shape calls need the content stream that
 * beginShape fetches and endShape drops. Bits in m_state mark fonts and pen values still to be
 * written.
 */
#include "pdf/writer/PdfWriterTarget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "common/text/KrString.h"
#include "font/FontBuiltinData.h"
#include "image/KrDib.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/writer/PdfFaceWidths.h"

namespace {

// State bits.
enum : uint32_t {
  // Set by nextPage and cleared by closePage. Text, pictures, shapes and clips are refused without
  // it; addImagePageData does not set it for the page it makes.
  kPageOpen = 1u << 0,
  kSelectPrimary = 1u << 1,
  kStylePending = 1u << 2,
  kLatin = 1u << 4,
  kSelectSecondary = 1u << 5,
  // The secondary record was loaded under another bold or italic setting and has to be loaded
  // again before it is selected.
  kSecondaryStyle = 1u << 6,
  kSecondarySelected = 1u << 7,
  // Pending: the member holds a value that the content stream may not have yet. Written: a value
  // went out since the last resetPen, so setting the same one again can be skipped.
  kPendingStroke = 1u << 12,
  kPendingFill = 1u << 13,
  kPendingWidth = 1u << 14,
  kPendingDash = 1u << 15,
  kWrittenStroke = 1u << 16,
  kWrittenFill = 1u << 17,
  kWrittenWidth = 1u << 18,
  kWrittenDash = 1u << 19,
};

// WinAnsi codes 128..159 as Unicode.
const uint16_t kWinAnsiHigh[32] = {0x20AC, 0x2022, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x2022, 0x017D, 0x2022,
                                   0x2022, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x2022, 0x017E, 0x0178};

// Code 128 gives 0x20AC and code 149 gives 0x2022; codes below 128 and from 160 on are their own
// Unicode values. Codes that Windows-1252 leaves open, such as 129, come out as 0x2022 too.
uint16_t WinAnsiUnicode(int32_t code) {
  return code >= 128 && code < 160 ? kWinAnsiHigh[code - 128] : uint16_t(code);
}

// want must be a lower-case letter, as setting bit 0x20 folds 'T' (0x54) to 't' (0x74). A unit
// from 128 up becomes 0 and matches no letter.
bool Lower(uint16_t c, char want) {
  return (c < 128 ? char(c | 0x20) : 0) == want;
}

// The rest of a face name (after its first unit) compared without case.
bool RestIs(const uint16_t* name, int32_t length, int32_t from, const char* rest) {
  const int32_t n = int32_t(std::strlen(rest));
  if (length - from != n) return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = name[from + i];
    const char want = rest[i];
    if (c >= 128) return false;
    const char got = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (got != want) return false;
  }
  return true;
}

// A plain (ASCII) UTF-16 face name as text.
void FontUnicodeToNameAscii(const uint16_t* name, int32_t length, char* out, int32_t capacity) {
  // Takes the low seven bits of a unit and cuts the name at capacity - 1, so capacity must be at
  // least 1. The 64 bytes loadFontRecord passes hold a full m_face, which setFontName limits to 32
  // units.
  int32_t n = 0;
  for (int32_t i = 0; i < length && n < capacity - 1; ++i) out[n++] = char(name[i] & 0x7F);
  out[n] = 0;
}

}  // namespace

PdfWriterTarget::PdfWriterTarget() {
  static const char kDefault[] = "times new roman";
  for (int32_t i = 0; kDefault[i] != 0; ++i) m_face[i] = uint16_t(kDefault[i]);
  m_faceLength = 15;
  std::memset(&m_primary, 0, sizeof m_primary);
  std::memset(&m_secondary, 0, sizeof m_secondary);
  std::memset(&m_cid, 0, sizeof m_cid);
  std::memset(&m_secondaryCid, 0, sizeof m_secondaryCid);
  m_text = PdfTextRun{10, 0, 0xFFFFFF, 0xFFFFFFFFu, 0, 100};
  for (int16_t& c : m_codeMap) c = -1;
  setFontIndex(0, true);
  m_state |= kSelectPrimary;
}

PdfWriterTarget::~PdfWriterTarget() {
  delete m_writer;
  // m_named and m_faces own the width objects. m_namedWidths merely points at one of m_named's and
  // is not deleted here.
  for (int32_t i = 0; i < m_namedCount; ++i) delete m_named[i].widths;
  PdfMem::free(m_named);
  for (auto& styles : m_faces) {
    for (PdfFaceWidths* f : styles) delete f;
  }
  PdfMem::free(m_buffer);
  PdfMem::free(m_bufferX);
  PdfMem::free(m_bufferAdvances);
  PdfMem::free(m_glyphs);
  PdfMem::free(m_attributes);
  PdfMem::free(m_runs);
  PdfMem::free(m_runGlyphs);
  PdfMem::free(m_runX);
  PdfMem::free(m_runAdvance);
}

// Fractions are kept: a whole unit is wider than the gap between two
// letters, and truncated positions split words for a reader.
float PdfWriterTarget::unit(int32_t v) const {
  // A resolution of 0 or less falls back on the device's. At 600, 150 becomes 50 and 1 becomes
  // 0.333; the product is formed in double, so a large v times 200 does not overflow.
  const int32_t dpi = m_resolution > 0 ? m_resolution : KrGetDeviceDpi();
  if (dpi <= 0) return float(v);
  return float(double(v) * 200 / dpi);
}

// ---- documents and pages

int32_t PdfWriterTarget::beginDocument(const char* fileName, const int32_t rect[4],
                                       int32_t pageCount) {
  // A document still in progress is dropped. On failure no writer is left, and later calls that
  // need one return 0 or do nothing.
  delete m_writer;
  m_writer = new PdfWriter();
  if (m_writer == nullptr || fileName == nullptr || rect == nullptr) {
    delete m_writer;
    m_writer = nullptr;
    return 0;
  }
  const float box[4] = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
  PdfString name(fileName);
  if (m_writer->beginDocument(pageCount, box, &name) != kPdfWriteOk) {
    delete m_writer;
    m_writer = nullptr;
    return 0;
  }
  // Positions and advances come in whole device units.
  m_writer->setPlacementStep(unit(1));
  m_pageIndex = -1;
  m_state &= ~kPageOpen;
  m_state |= kSelectPrimary;
  return 1;
}

// Clearing the written bits matters as much as the values: after a reset, setStrokeColor(0) still
// writes its colour, although m_stroke is 0 already, because the setter skips only what is marked
// as written.
void PdfWriterTarget::resetPen() {
  m_stroke = 0, m_fill = 0xFFFFFF, m_lineWidth = 1, m_dash = 1;
  m_state &= ~(kPendingStroke | kPendingFill | kPendingWidth | kPendingDash | kWrittenStroke |
               kWrittenFill | kWrittenWidth | kWrittenDash);
}

// Without an open page nothing happens, so nextPage, flush and endDocument can call this at any
// time. Buffered glyphs go out first, while their page can still take them.
void PdfWriterTarget::closePage() {
  if (m_writer == nullptr || (m_state & kPageOpen) == 0) return;
  flushGlyphRuns();
  resetPen();
  m_fill = 0;
  m_content = nullptr;
  m_writer->finishPage(m_writer->currentPage());
  m_state &= ~(kPageOpen | kSecondarySelected);
  // A new page lists its fonts in its own resources.
  m_state |= kSelectPrimary;
}

int32_t PdfWriterTarget::nextPage(const int32_t* rect) {
  if (m_writer == nullptr) return 0;
  closePage();
  const int32_t index = m_pageIndex + 1;
  if (m_writer->newPage(index) != kPdfWriteOk) return 0;
  m_pageIndex = index;
  m_state |= kPageOpen;
  if (rect != nullptr) {
    const float box[4] = {unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3])};
    m_writer->setPageBoxes(index, box);
  }
  return 1;
}

// Makes and finishes a whole page in one call; number counts from 1, so page 1 has index 0.
// kPageOpen stays clear, and the next closePage leaves this page alone. A following nextPage
// continues after number.
int32_t PdfWriterTarget::addImagePageData(int32_t number, const int32_t rect[4],
                                          const uint8_t* data, int32_t length) {
  if (m_writer == nullptr || rect == nullptr || data == nullptr || length <= 0) return 0;
  closePage();
  const int32_t index = number - 1;
  if (m_writer->newPage(index) != kPdfWriteOk) return 0;
  m_pageIndex = index;
  const float box[4] = {float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])};
  if (m_writer->setPageBoxes(index, box) != kPdfWriteOk) return 0;
  PdfImageRecord image = {};
  image.data = data;
  image.length = length;
  // The picture's rectangle with y down: the whole page.
  const float where[4] = {box[0], 0, box[2], box[3] - box[1]};
  // placeImage flips y against the box height, so box {10, 20, 605, 862} gives where {10, 0, 605,
  // 842}.
  if (m_writer->drawImage(&image, where, nullptr) != kPdfWriteOk) return 0;
  return m_writer->finishPage(index) == kPdfWriteOk ? 1 : 0;
}

int32_t PdfWriterTarget::addImagePage(int32_t number, const int32_t rect[4],
                                      const KrDib* picture) {
  if (m_writer == nullptr || picture == nullptr || picture->dib() == nullptr) return 0;
  int32_t size = 0;
  uint8_t* encoded = picture->encode(1, &size, 0);
  if (encoded == nullptr || size <= 0) return 0;
  const int32_t r = addImagePageData(number, rect, encoded, size);
  KrFree(encoded);
  return r;
}

void PdfWriterTarget::flush() { closePage(); }

// The writer goes away whatever the outcome, so a second call returns 0. With write 0 the result
// is 0 as well, even if the writer ended without error.
int32_t PdfWriterTarget::endDocument(int32_t write) {
  if (m_writer == nullptr) return 0;
  closePage();
  const int32_t r = m_writer->endDocument(write);
  delete m_writer;
  m_writer = nullptr;
  m_pageIndex = -1;
  return write && r == kPdfWriteOk ? 1 : 0;
}

// ---- fonts

int32_t PdfWriterTarget::fontIndexForFace(const uint16_t* n, int32_t length) {
  const int32_t index = matchFace(n, length);
  return index < 0 ? 0 : index;
}

int32_t PdfWriterTarget::matchFace(const uint16_t* n, int32_t length) {
  if (n == nullptr || length < 1) return -1;
  const uint16_t first = n[0];
  // Hangul and Han names by their first character and length.
  switch (first) {
    case 0xAD74:  // 굴
      // Names of two and of three units lead to different faces. Another length gives 0, not -1,
      // so setFontName does not treat it as an unknown face and keeps no name for it.
      return length == 2 ? 19 : length == 3 ? 32 : 0;
    case 0xB3CB:  // 돋
      return length == 2 ? 20 : length == 3 ? 33 : 0;
    case 0xBC14:  // 바
      return length == 2 ? 18 : length == 3 ? 31 : 0;
    case 0xAD81:  // 궁
      return length == 2 ? 21 : length == 3 ? 34 : 0;
    case 0xB9D1: {  // 맑: the whole "맑은 고딕", a longer name by its first five
      static const uint16_t kMalgun[5] = {0xB9D1, 0xC740, 0x0020, 0xACE0, 0xB515};
      return length >= 5 && std::memcmp(n, kMalgun, sizeof kMalgun) == 0 ? 22 : 0;
    }
    case 0x5B8B:  // 宋
      return length == 2 ? 23 : 0;
    default:
      break;
  }
  // length is that of the whole name, first letter included: "Arial" is found by 'a', 5 and
  // "rial". Names with equal first letter and length, such as MS Gothic and MS Mincho, are told
  // apart by rest.
  struct Row {
    char first;
    int32_t length;
    const char* rest;
    int32_t index;
  };
  static const Row kRows[] = {
      {'a', 5, "rial", 5},          {'a', 12, "rial narrow", 7},   {'a', 16, "rial unicode ms", 6},
      {'b', 6, "atang", 18},        {'c', 7, "ourier", 2},         {'c', 11, "ourier new", 2},
      {'c', 13, "omic sans ms", 10}, {'d', 5, "otum", 20},          {'g', 5, "ulim", 19},
      {'g', 7, "eorgia", 13},       {'g', 8, "aramond", 12},       {'l', 11, "ucida sans", 16},
      {'l', 19, "ucida sans unicode", 17}, {'m', 7, "ingliu", 24}, {'m', 9, "s gothic", 35},
      {'m', 9, "s mincho", 36},     {'m', 10, "s pgothic", 26},    {'m', 10, "s pmincho", 27},
      {'m', 11, "otoyalmaru", 25},  {'p', 8, "alatino", 8},        {'p', 17, "alatino linotype", 8},
      {'s', 6, "imsun", 23},        {'t', 6, "ahoma", 4},          {'t', 15, "imes new roman", 0},
      {'v', 7, "erdana", 9},        {'w', 8, "ebdings", 15},       {'w', 9, "ingdings", 14},
  };
  for (const Row& r : kRows) {
    if (Lower(first, r.first) && length == r.length && RestIs(n, length, 1, r.rest)) return r.index;
  }
  // Calibri: "libri" from the third character.
  if (Lower(first, 'c') && length == 7 && Lower(n[1], 'a') && RestIs(n, length, 2, "libri")) {
    return 11;
  }
  return -1;
}

// Made on first use and kept until the destructor, one for each face and style; the style is 0 to
// 3, bold 1 plus italic 2. face is a reference to the slot, so the assignment fills the cache.
PdfFaceWidths* PdfWriterTarget::faceWidths(int32_t index) {
  const PdfBuiltinFont* e = PdfBuiltinFontAt(index);
  if (e == nullptr) return nullptr;
  PdfFaceWidths*& face = m_faces[index][m_style & 3];
  if (face == nullptr) face = new PdfFaceWidths(e->family, m_style & 3);
  return face;
}

// Finds or makes the widths of a face by name and style. The entries hold pointers, so a returned
// object stays where it is when the array grows by eight and moves. Null means there was no
// memory.
PdfFaceWidths* PdfWriterTarget::namedWidths(const char* family, int32_t style) {
  for (int32_t i = 0; i < m_namedCount; ++i) {
    if (m_named[i].style == style && std::strcmp(m_named[i].family, family) == 0) {
      return m_named[i].widths;
    }
  }
  if (m_namedCount == m_namedCapacity) {
    const int32_t capacity = m_namedCapacity + 8;
    void* grown = PdfMem::reallocArray(m_named, capacity, sizeof(NamedWidths));
    if (grown == nullptr) return nullptr;
    m_named = static_cast<NamedWidths*>(grown);
    m_namedCapacity = capacity;
  }
  PdfFaceWidths* widths = new PdfFaceWidths(family, style);
  if (widths == nullptr) return nullptr;
  NamedWidths& entry = m_named[m_namedCount++];
  std::snprintf(entry.family, sizeof entry.family, "%s", family);
  entry.style = style;
  entry.widths = widths;
  return widths;
}

// record must be m_primary or m_secondary: another address would get m_secondaryCid. The record
// keeps a pointer to that member, so it is good only while this object lives.
void PdfWriterTarget::setCidCollection(int32_t script, PdfFontRecord* record) {
  PdfCidSystemInfo* ci = record == &m_primary ? &m_cid : &m_secondaryCid;
  std::snprintf(ci->registry, sizeof ci->registry, "Adobe");
  ci->supplement = 2;
  const char* ordering = "Japan1";
  const char* cmap = "UniJIS-UCS2-H";
  switch (script) {
    case 1:
      ordering = "GB1", cmap = "UniGB-UTF16-H", ci->supplement = 4;
      break;
    case 2:
      ordering = "CNS1", cmap = "UniCNS-UTF16-H";
      break;
    case 3:
      ordering = "Japan1", cmap = "UniJIS-UTF16-H", ci->supplement = 5;
      break;
    case 4:
      ordering = "Japan2", cmap = record->encoding, ci->supplement = 5;
      break;
    case 5:
      ordering = "Korea1", cmap = "UniKS-UTF16-H";
      break;
    case 6:
      ordering = "Korea1", cmap = "UniKS-UCS2-H";
      break;
    default:
      break;  // MSGothic, MSMincho: Adobe-Japan1 through UniJIS-UCS2-H
  }
  std::snprintf(ci->ordering, sizeof ci->ordering, "%s", ordering);
  // With script 4 cmap is the record's own encoding, and snprintf is undefined when source and
  // target overlap.
  if (cmap != record->encoding) std::snprintf(record->encoding, sizeof record->encoding, "%s", cmap);
  record->cidInfo = ci;
}

// widths needs room for 224 entries and must live as long as the record, which may keep a pointer
// to it. The record is cleared first; with an index outside the table it stays all zero.
void PdfWriterTarget::loadFontRecord(int32_t index, PdfFontRecord* record, uint16_t* widths) {
  const PdfBuiltinFont* e = PdfBuiltinFontAt(index);
  std::memset(record, 0, sizeof *record);
  if (e == nullptr) return;
  std::snprintf(record->name, sizeof record->name, "%s", e->name);
  std::memcpy(record->bbox, e->bbox, sizeof record->bbox);
  record->flags = e->flags, record->ascent = e->ascent, record->descent = e->descent;
  record->italicAngle = e->italicAngle, record->capHeight = e->capHeight, record->stemV = e->stemV;
  record->defaultWidth = -1;
  PdfFaceWidths* face = faceWidths(index);
  if (record == &m_primary && index == 0 && namedFace()) {
    char family[64];
    FontUnicodeToNameAscii(m_face, m_faceLength, family, sizeof family);
    if (m_namedWidths == nullptr || m_namedStyle != (m_style & 3)) {
      m_namedWidths = namedWidths(family, m_style & 3);
      m_namedStyle = m_style & 3;
    }
    // Not installed: the Times stand-in's widths to start with; the glyphs'
    // own advances replace them as they are drawn.
    if (m_namedWidths != nullptr && m_namedWidths->isOk()) face = m_namedWidths;
  }
  if (index <= 17) {
    // The standard faces are written without widths (a reader has their
    // metrics); the writer still takes them to place the glyphs.
    std::snprintf(record->encoding, sizeof record->encoding, "WinAnsiEncoding");
    record->kind = 4;
    record->firstCode = 32, record->lastCode = 255;
    record->glyphCount = index <= 3 ? 224 : e->glyphCount;
    const int32_t fallback = e->defaultWidth > 0 ? e->defaultWidth : 500;
    // The face's advances (the table leaves them open); a symbol face maps
    // its codes in the private area.
    const bool symbol = index == 14 || index == 15;
    for (int32_t i = 0; i < record->glyphCount && i < 224; ++i) {
      const int32_t code = 32 + i;
      // Code 108 in a symbol face is looked up at 0xF06C; in the other faces code 128 is looked up
      // at 0x20AC.
      const uint32_t u = symbol ? 0xF000u + uint32_t(code) : WinAnsiUnicode(code);
      widths[i] = uint16_t(face != nullptr ? face->width(u, fallback) : fallback);
    }
    record->glyphs = widths;
    // Wingdings goes with the face the engine draws it with on screen: a
    // reader without Wingdings drew the letters of its codes ("l" for a
    // bullet).
    if (index == 14) {
      record->program = kFontBuiltin_HYWingding.data;
      record->programSize = kFontBuiltin_HYWingding.size;
    }
    return;
  }
  record->kind = 6;
  setCidCollection(e->script, record);
  record->glyphCount = e->glyphCount;
  record->defaultWidth = e->defaultWidth;
  if (e->glyphCount == 95 || (e->glyphCount == 0 && e->defaultWidth != 0)) {
    record->firstCode = 1, record->lastCode = 95;
  }
  if (e->glyphCount > 0) {
    // The proportional ASCII glyphs (CIDs 1 to 95: space to tilde).
    for (int32_t i = 0; i < e->glyphCount && i < 224; ++i) {
      // Entry i belongs to CID i + 1: i = 33 asks for the width of U+0041, 'A', which is CID 34.
      widths[i] = uint16_t(face != nullptr ? face->width(uint32_t(0x20 + i), 500) : 500);
    }
    record->glyphs = widths;
  }
}

// Runs after loadFontRecord, which resets the name and flags. The flags start from the table's,
// not the record's, so a style that was switched off leaves nothing behind. 0x40000 and 64 are the
// ForceBold and Italic bits of a PDF font descriptor.
void PdfWriterTarget::applyStyle(int32_t index, PdfFontRecord* record) {
  const PdfBuiltinFont* e = PdfBuiltinFontAt(index);
  if (e == nullptr) return;
  const bool bold = (m_style & 1) != 0, italic = (m_style & 2) != 0;
  record->flags = e->flags | (bold ? 0x40000 : 0) | (italic ? 64 : 0);
  record->italicAngle = italic ? -15 : 0;
  const char* suffix = "";
  if (record == &m_primary && index == 0 && namedFace()) {
    // Bold italic gives a face of the document's own the ending ",BoldItalic", makes Times
    // "Times-BoldItalic" and adds "-BoldOblique" to the names at 1 to 3.
    suffix = bold && italic ? ",BoldItalic" : bold ? ",Bold" : italic ? ",Italic" : "";
    std::snprintf(record->name, sizeof record->name, "%s%s", m_namedFace, suffix);
  } else if (index == 0) {
    suffix = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "";
    if (*suffix == 0) {
      std::snprintf(record->name, sizeof record->name, "Times-Roman");
    } else {
      std::snprintf(record->name, sizeof record->name, "%s%s", "Times", suffix);
    }
  } else if (index <= 3) {
    suffix = bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "";
    std::snprintf(record->name, sizeof record->name, "%s%s", e->name, suffix);
  } else {
    suffix = bold && italic ? ",BoldItalic" : bold ? ",Bold" : italic ? ",Italic" : "";
    std::snprintf(record->name, sizeof record->name, "%s%s", e->name, suffix);
  }
}

// The flush has to come first, because the buffer counts are set to 0 further down and glyphs not
// yet written would be lost. A secondary font is dropped with its bits, and the new record is only
// marked for selection; the writer gets it when text is next written out.
void PdfWriterTarget::setFontIndex(int32_t index, bool resetStyle) {
  flushGlyphRuns();
  m_fontIndex = index;
  m_secondaryIndex = -1;
  m_state &= ~(kSelectSecondary | kSecondaryStyle | kSecondarySelected);
  for (int16_t& c : m_codeMap) c = -1;
  m_glyphCount = 0;
  m_attributeCount = 0;
  m_runCount = 0;
  m_runGlyphCount = 0;
  if (index == 0 || index == 1 || index == 2 || index == 4 || index == 5 || index == 9) {
    m_state |= kLatin;
  } else {
    m_state &= ~kLatin;
  }
  // setFontName passes false, so bold and italic outlast a change of face; the constructor passes
  // true.
  if (resetStyle) m_style = 0;
  loadFontRecord(index, &m_primary, m_widths);
  applyStyle(index, &m_primary);
  m_state &= ~kStylePending;
  m_state |= kSelectPrimary;
}

// Returns 1 if the face changed, 0 if it is the same or the arguments are bad. The name is cut to
// 32 units before the comparison, so a longer one that is set again counts as unchanged.
int32_t PdfWriterTarget::setFontName(const uint16_t* name, int32_t length) {
  if (name == nullptr || length < 0) return 0;
  if (length > 32) length = 32;
  if (length == m_faceLength && std::memcmp(name, m_face, size_t(length) * 2) == 0) return 0;
  // Glyphs buffered in the old face are written under its name before the
  // name goes (they took the next face's name, a Times name for a face of
  // the document's own).
  flushGlyphRuns();
  std::memcpy(m_face, name, size_t(length) * 2);
  m_faceLength = length;
  const int32_t index = matchFace(m_face, m_faceLength);
  // An unknown face with a plain name: its PDF name drops what a name
  // cannot hold.
  m_namedFace[0] = 0;
  m_namedWidths = nullptr;
  m_namedStyle = -1;
  if (index < 0) {
    int32_t n = 0;
    bool plain = true;
    for (int32_t i = 0; i < m_faceLength && plain; ++i) {
      const uint16_t c = m_face[i];
      plain = c >= 0x20 && c < 0x7F;
      // Drops blanks, commas and the characters with a meaning in PDF syntax: "My Font (A)"
      // becomes "MyFontA". The 12 kept free equal the longest style suffix, ",BoldItalic" with 11
      // characters, and a closing zero.
      if (plain && c != ' ' && c != '(' && c != ')' && c != '<' && c != '>' && c != '[' &&
          c != ']' && c != '{' && c != '}' && c != '/' && c != '%' && c != '#' && c != ',' &&
          n < int32_t(sizeof m_namedFace) - 12) {
        m_namedFace[n++] = char(c);
      }
    }
    m_namedFace[plain ? n : 0] = 0;
  }
  setFontIndex(index < 0 ? 0 : index, false);
  return 1;
}

// An exactSize above 0 wins over size. unit(1 << 20) divided by 1 << 30 is unit(1) / 1024, so an
// exactSize of 1536 gives the size of one and a half device units.
void PdfWriterTarget::setTextAttributes(int32_t size, uint32_t color, uint32_t secondColor,
                                        uint32_t shadow, int32_t rotation, int32_t scale, bool bold,
                                        bool italic, int32_t exactSize) {
  // A size finer than whole device units is taken as it is (1/1024 units).
  const float points =
      exactSize > 0 ? float(double(unit(1 << 20)) * exactSize / (1 << 30)) : unit(size);
  const PdfTextRun next = {points, color, secondColor, shadow, rotation, scale};
  // The values are compared all at once, so setting the same attributes again does not split a
  // run. m_text is replaced after the flush, which writes the glyphs collected under the old
  // values.
  if (std::memcmp(&next, &m_text, sizeof next) != 0) flushGlyphRuns();
  m_text = next;
  setBold(bold);
  setItalic(italic);
}

void PdfWriterTarget::setFontSize(int32_t size) {
  const float s = unit(size);
  if (s != m_text.size) flushGlyphRuns();
  m_text.size = s;
}

void PdfWriterTarget::setTextColor(uint32_t color) {
  if (color != m_text.color) flushGlyphRuns();
  m_text.color = color;
}

void PdfWriterTarget::setTextBackColor(uint32_t color) {
  if (color != m_text.secondColor) flushGlyphRuns();
  m_text.secondColor = color;
}

void PdfWriterTarget::setTextRotation(int32_t degrees) {
  if (degrees != m_text.rotation) flushGlyphRuns();
  m_text.rotation = degrees;
}

void PdfWriterTarget::setTextScale(int32_t percent) {
  if (percent != m_text.scale) flushGlyphRuns();
  m_text.scale = percent;
}

// Bold changes both the widths and the PDF name, so the primary record is rebuilt at once. A
// secondary record is only marked and is rebuilt by selectPendingFont.
void PdfWriterTarget::setBold(bool on) {
  const int32_t style = on ? (m_style | 1) : (m_style & ~1);
  if (style == m_style) return;
  flushGlyphRuns();
  m_style = style;
  loadFontRecord(m_fontIndex, &m_primary, m_widths);
  applyStyle(m_fontIndex, &m_primary);
  m_state |= kSelectPrimary;
  if (m_secondaryIndex >= 0) m_state |= kSecondaryStyle | kSelectSecondary;
}

void PdfWriterTarget::setItalic(bool on) {
  const int32_t style = on ? (m_style | 2) : (m_style & ~2);
  if (style == m_style) return;
  flushGlyphRuns();
  m_style = style;
  loadFontRecord(m_fontIndex, &m_primary, m_widths);
  applyStyle(m_fontIndex, &m_primary);
  m_state |= kSelectPrimary;
  if (m_secondaryIndex >= 0) m_state |= kSecondaryStyle | kSelectSecondary;
}

// The secondary font goes before the primary, and at most one record is set per call. Choosing the
// secondary marks the primary again, so text that does not ask for the secondary next time goes
// back to the main face.
void PdfWriterTarget::selectPendingFont() {
  if (m_writer == nullptr) return;
  if (m_state & kSelectSecondary) {
    if (m_state & kSecondaryStyle) {
      loadFontRecord(m_secondaryIndex, &m_secondary, m_secondaryWidths);
      applyStyle(m_secondaryIndex, &m_secondary);
      m_state &= ~kSecondaryStyle;
    }
    m_writer->setFont(&m_secondary);
    m_state &= ~kSelectSecondary;
    m_state |= kSecondarySelected | kSelectPrimary;
    return;
  }
  if (m_state & kSelectPrimary) {
    m_writer->setFont(&m_primary);
    m_state &= ~(kSelectPrimary | kSecondarySelected);
  }
}

// ---- text

int32_t PdfWriterTarget::drawText(const KrString& text, int32_t advance, const int32_t position[2],
                                  const int32_t* shadowPosition) {
  return drawText(reinterpret_cast<const uint16_t*>(text.unicode()), text.length(), advance, position,
                  shadowPosition);
}

int32_t PdfWriterTarget::drawText(const uint16_t* units, int32_t length, int32_t advance,
                                  const int32_t position[2], const int32_t* shadowPosition) {
  if (position == nullptr) return 0;
  float pos[2] = {unit(position[0]), unit(position[1])};
  float shadowAt[2] = {0, 0};
  if (shadowPosition != nullptr) {
    shadowAt[0] = unit(shadowPosition[0]), shadowAt[1] = unit(shadowPosition[1]);
  }
  const float* shadow = shadowPosition != nullptr ? shadowAt : nullptr;
  // An earlier fallback had replaced the face; the one named in m_face comes back, with its style,
  // before this text is looked at.
  if (m_fallbackTaken) {
    m_fallbackTaken = 0;
    setFontIndex(fontIndexForFace(m_face, m_faceLength), false);
  }
  if (units == nullptr || length < 0) length = 0;
  // The Unicode and the non-breaking hyphen are drawn as the face's hyphen:
  // the faces' encodings lack them, and the fallback font that drew them
  // split the word and read back as a character other than a hyphen.
  uint16_t* hyphens = nullptr;
  for (int32_t i = 0; i < length; ++i) {
    if (units[i] != 0x2010 && units[i] != 0x2011) continue;
    if (hyphens == nullptr) {
      hyphens = static_cast<uint16_t*>(PdfMem::allocArray(length, sizeof(uint16_t)));
      if (hyphens == nullptr) break;
      std::memcpy(hyphens, units, size_t(length) * sizeof(uint16_t));
    }
    hyphens[i] = '-';
  }
  if (hyphens != nullptr) {
    // The copy holds neither of the two hyphens, so this goes one level deep. It passes position
    // unconverted, since the inner call scales it itself.
    const int32_t r = drawText(hyphens, length, advance, position, shadowPosition);
    PdfMem::free(hyphens);
    return r;
  }
  int32_t mapIndex = 0, widthIndex = 0;
  if (length > 0 && classifyGlyphChar(units[0], &mapIndex, &widthIndex) == 1 &&
      PdfBuiltinFontAt(m_fontIndex)->specialRanges == 0) {
    setFontIndex(0, false);
  }
  if (m_writer == nullptr || length == 0 || (m_state & kPageOpen) == 0) return 0;
  if (needsFallback(units[0])) {
    selectFallbackFont(units[0]);
    if (units[0] == 0x2022 && m_secondaryIndex >= 0) {
      pos[0] -= float(advance);
      shadowAt[0] -= float(advance);
    }
  } else if (collectGlyphs(units, length, advance, pos, shadow)) {
    return 1;
  }
  // Buffered glyphs were drawn earlier and under the earlier font, so they are written before the
  // font changes.
  flushGlyphRuns();
  selectPendingFont();
  int32_t count = length;
  // In faces 3 and 14 a private-area code such as 0xF06C is written as a single glyph, whatever
  // length was given.
  if ((m_fontIndex == 3 || m_fontIndex == 14) && (units[0] & 0xF000) != 0) count = 1;
  // The caller's advance is passed on for a single unit; for longer text, or an advance of 0 or
  // less, -1 stands in its place.
  const float engineAdvance = count == 1 && advance > 0 ? unit(advance) : -1;
  const int32_t r = m_writer->drawTextRun(&m_text, 0, units, count, pos, shadow, engineAdvance);
  return r == kPdfWriteOk ? 1 : 0;
}

// ---- pictures

int32_t PdfWriterTarget::drawImage(const KrDib* picture, const int32_t rect[4], int32_t rotation,
                                   const int32_t* centre) {
  if (rect == nullptr) return 0;
  const float r[4] = {unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3])};
  float c[2] = {0, 0};
  if (centre != nullptr) c[0] = unit(centre[0]), c[1] = unit(centre[1]);
  // Text drawn before the picture has to lie under it, so it is written out first.
  flushGlyphRuns();
  if (m_writer == nullptr || picture == nullptr || picture->dib() == nullptr ||
      (m_state & kPageOpen) == 0) {
    return 0;
  }
  int32_t status = kPdfWriteArgument;
  if (picture->maskBits() != nullptr && picture->bitCount() == 24) {
    // Already a colour bitmap of three bytes a pixel (the raster flush's).
    int32_t w = 0, h = 0;
    picture->size(&w, &h);
    const PdfRawBitmap colour = {w, h, 3, picture->bits()};
    const PdfRawBitmap alpha = {w, h, 1, picture->maskBits()};
    // The angle changes sign: placeImage turns counterclockwise for positive values, so positive
    // here is clockwise on the page.
    status = m_writer->drawBitmapWithAlpha(&colour, &alpha, r, -rotation,
                                           centre != nullptr ? c : nullptr);
  } else if (picture->maskBits() != nullptr && picture->bitCount() < 17) {
    // A colour bitmap (three bytes a pixel) and its alpha plane.
    KrBitmapInfoHeader* converted = nullptr;
    if (picture->convertTo(0, 7, 0, &converted) && converted != nullptr) {
      int32_t w = 0, h = 0;
      picture->size(&w, &h);
      const uint8_t* bits = reinterpret_cast<const uint8_t*>(converted) + KrDibPixelOffset(converted);
      const PdfRawBitmap colour = {w, h, 3, bits};
      const PdfRawBitmap alpha = {w, h, 1, picture->maskBits()};
      status = m_writer->drawBitmapWithAlpha(&colour, &alpha, r, -rotation,
                                             centre != nullptr ? c : nullptr);
      KrDibFreeBlock(&converted);
    }
  } else {
    int32_t size = 0;
    uint8_t* encoded = picture->encode(1, &size, 0);
    if (encoded != nullptr && size > 0) {
      PdfImageRecord image = {};
      image.data = encoded;
      image.length = size;
      image.rotation = -rotation;
      status = m_writer->drawImage(&image, r, centre != nullptr ? c : nullptr);
    }
    if (encoded != nullptr) KrFree(encoded);
  }
  return status == kPdfWriteOk ? 1 : 0;
}

// ---- shapes

void PdfWriterTarget::beginShape() {
  flushGlyphRuns();
  resetPen();
  // Without an open page this is null, and the shape calls that follow do nothing. The resetPen
  // above means that pen values set before beginShape are lost.
  m_content = m_writer != nullptr && (m_state & kPageOpen) ? m_writer->getContentStream() : nullptr;
}

void PdfWriterTarget::endShape() {
  resetPen();
  m_content = nullptr;
}

// Writes the marked values and clears their marks. moveTo, drawRect and drawEllipse run it before
// they start a path, because colour, width and dash operators may not stand inside one.
void PdfWriterTarget::writePendingPen() {
  if (m_content == nullptr) return;
  if (m_state & kPendingStroke) m_content->strokeColor(m_stroke), m_state |= kWrittenStroke;
  if (m_state & kPendingFill) m_content->fillColor(m_fill), m_state |= kWrittenFill;
  if (m_state & kPendingWidth) m_content->lineWidth(m_lineWidth), m_state |= kWrittenWidth;
  if (m_state & kPendingDash) m_content->dashStyle(m_dash), m_state |= kWrittenDash;
  m_state &= ~(kPendingStroke | kPendingFill | kPendingWidth | kPendingDash);
}

void PdfWriterTarget::setStrokeColor(uint32_t color) {
  // The value may still be pending here, after fillRect used another colour; writePendingPen then
  // brings it back, so returning early is enough.
  if (color == m_stroke && (m_state & kWrittenStroke)) return;
  m_stroke = color;
  if (m_content != nullptr) {
    m_content->strokeColor(color);
    m_state = (m_state | kWrittenStroke) & ~kPendingStroke;
  } else {
    m_state |= kPendingStroke;
  }
}

void PdfWriterTarget::setFillColor(uint32_t color) {
  if (color == m_fill && (m_state & kWrittenFill)) return;
  m_fill = color;
  if (m_content != nullptr) {
    m_content->fillColor(color);
    m_state = (m_state | kWrittenFill) & ~kPendingFill;
  } else {
    m_state |= kPendingFill;
  }
}

void PdfWriterTarget::setLineWidth(int32_t width) {
  if (width == m_lineWidth && (m_state & kWrittenWidth)) return;
  m_lineWidth = width;
  if (m_content != nullptr) {
    m_content->lineWidth(width);
    m_state = (m_state | kWrittenWidth) & ~kPendingWidth;
  } else {
    m_state |= kPendingWidth;
  }
}

void PdfWriterTarget::setDashStyle(int32_t style) {
  if (uint8_t(style) == m_dash && (m_state & kWrittenDash)) return;
  m_dash = uint8_t(style);
  if (m_content != nullptr) {
    m_content->dashStyle(style);
    m_state = (m_state | kWrittenDash) & ~kPendingDash;
  } else {
    m_state |= kPendingDash;
  }
}

void PdfWriterTarget::setPen(int32_t width, uint32_t stroke, int32_t dash) {
  setDashStyle(dash);
  setStrokeColor(stroke);
  // Widths are whole numbers: at a resolution of 600, a width of 10 becomes 3.33 and is cut to 3.
  setLineWidth(int32_t(unit(width)));
}

void PdfWriterTarget::moveTo(const int32_t point[2]) {
  if (m_content == nullptr || point == nullptr) return;
  const float x = unit(point[0]), y = unit(point[1]);
  writePendingPen();
  m_content->moveTo(x, y);
}

void PdfWriterTarget::lineTo(const int32_t point[2]) {
  if (m_content == nullptr || point == nullptr) return;
  m_content->lineTo(unit(point[0]), unit(point[1]), true);
}

// Writes its own colour and width straight to the stream without touching the members. With
// m_lineWidth 3 the stream is left at 1, so the width is marked pending and the next shape that
// writes the pen gets 3 again.
void PdfWriterTarget::fillRect(const int32_t rect[4], uint32_t color) {
  if (m_content == nullptr || rect == nullptr) return;
  const uint32_t stroke = m_stroke, fill = m_fill;
  const int32_t width = m_lineWidth;
  m_content->strokeColor(color);
  m_content->lineWidth(1);
  m_content->fillColor(color);
  m_content->rectangle(unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3]), true);
  // What the pen holds now differs from what was written.
  if (stroke != color) m_state |= kPendingStroke;
  if (fill != color) m_state |= kPendingFill;
  if (width != 1) m_state |= kPendingWidth;
}

void PdfWriterTarget::fillRectInFillColor(const int32_t rect[4]) {
  if (m_content == nullptr || rect == nullptr) return;
  writePendingPen();
  // The pending pen has just been written, so the fill colour needs no change; stroke and width
  // are changed for this rectangle and marked to be restored.
  if (m_stroke != m_fill) {
    m_content->strokeColor(m_fill);
    m_state |= kPendingStroke;
  }
  if (m_lineWidth != 1) {
    m_content->lineWidth(1);
    m_state |= kPendingWidth;
  }
  m_content->rectangle(unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3]), true);
}

void PdfWriterTarget::drawRect(const int32_t rect[4], bool fill) {
  if (m_content == nullptr || rect == nullptr) return;
  writePendingPen();
  m_content->rectangle(unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3]), fill);
}

void PdfWriterTarget::drawEllipse(const int32_t rect[4], bool fill) {
  if (m_content == nullptr || rect == nullptr) return;
  writePendingPen();
  m_content->ellipse(unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3]), fill);
}

void PdfWriterTarget::setAlpha(int32_t stroke, int32_t fill) {
  if (m_writer == nullptr || m_content == nullptr) return;
  const int32_t alpha[2] = {stroke, fill};
  m_writer->setAlpha(m_content, alpha);
}

// ---- clipping

void PdfWriterTarget::beginClip(const int32_t rect[4]) {
  if (rect == nullptr) return;
  // Text drawn before the clip must not be cut by it; endClip flushes for the opposite reason, so
  // that text inside is written while the clip still holds.
  flushGlyphRuns();
  if (m_writer == nullptr || (m_state & kPageOpen) == 0) return;
  const float r[4] = {unit(rect[0]), unit(rect[1]), unit(rect[2]), unit(rect[3])};
  m_writer->beginClip(r);
}

void PdfWriterTarget::endClip() {
  flushGlyphRuns();
  if (m_writer != nullptr) m_writer->endClip();
}
