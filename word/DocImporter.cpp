#include "word/DocImporter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "common/text/KrCodePage.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OlePropertySet.h"
#include "word/DocSprm.h"

namespace {

uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Code page 1252 at 0x80-0x9F; the other bytes of an 8-bit piece are Latin-1.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The whole stream as bytes; false on a short read. The stated size is
// checked against the source before anything is allocated.
bool ReadWhole(KrStorage* storage, KrStream* stream, std::vector<uint8_t>* out) {
  const uint32_t size = stream->size();
  if (size > storage->sourceSize()) return false;
  out->resize(size);
  if (size == 0) return true;
  if (stream->seek(0) != 1) return false;
  return stream->read(out->data(), size) == size;
}

// The first FIB version of Word 97 (Word 6 and Word 95 write 101 to 105).
constexpr uint16_t kWord97FibFirst = 0xC0;

// XOR-obfuscated files are not read: without a password that is the
// password's lack, with one the file's.
int32_t ObfuscatedStatus() {
  KrDecryptContext* context = KrGetDecryptContext(1);
  return context != nullptr && context->hasPassword() ? DocImporter::kStatusBroken
                                                      : DocImporter::kStatusEncrypted;
}

}  // namespace

void DocImporter::setStatus(int32_t code, bool always) {
  if (always || m_status == kStatusOk) m_status = code;
}

bool DocImporter::readStreams(KrStorage* storage) {
  if (storage == nullptr) {
    setStatus(kStatusBroken, true);
    return false;
  }
  KrStream* word = storage->openStream("WordDocument");
  if (word == nullptr) {
    setStatus(kStatusBroken, true);
    return false;
  }
  std::vector<uint8_t> wordBytes;
  std::vector<uint8_t> tableBytes;
  try {
    if (!ReadWhole(storage, word, &wordBytes)) {
      setStatus(kStatusNoMemory, true);
      return false;
    }
    DocFib fib;
    if (!fib.read(wordBytes.data(), static_cast<uint32_t>(wordBytes.size()), 0)) {
      setStatus(kStatusBroken);
      return false;
    }
    m_fibFlags = fib.flags;
    if (fib.encrypted() && fib.obfuscated()) {
      setStatus(ObfuscatedStatus(), true);
      return false;
    }
    KrStream* table = storage->openStream(fib.whichTableStream() ? "1Table" : "0Table");
    if (table == nullptr) {
      // Word 6 and Word 95 keep their tables in the document stream: such a
      // file is of a kind the engine does not open, not a damaged one.
      setStatus(fib.nFib < kWord97FibFirst ? kStatusOldVersion : kStatusNoTable, true);
      return false;
    }
    if (!ReadWhole(storage, table, &tableBytes)) {
      setStatus(kStatusNoMemory);
      return false;
    }
    // The "Data" stream (large paragraph property lists) is optional.
    KrStream* data = storage->openStream("Data");
    if (data != nullptr && !ReadWhole(storage, data, &m_data)) m_data.clear();
    if (fib.encrypted()) {
      const int32_t status = decrypt(&wordBytes, &tableBytes, &m_data);
      if (status != kStatusOk) {
        setStatus(status, true);
        return false;
      }
    } else {
      // The summary information goes to the document's properties; a
      // missing or damaged property set changes nothing of the load.
      OlePropertySet properties;
      properties.open(storage);
      storage->takeError();
    }
  } catch (const std::bad_alloc&) {
    setStatus(kStatusNoMemory);
    return false;
  }
  std::vector<uint8_t> data;
  data.swap(m_data);
  return parse(std::move(wordBytes), std::move(tableBytes), std::move(data));
}

bool DocImporter::parse(std::vector<uint8_t> wordDocument, std::vector<uint8_t> table,
                        std::vector<uint8_t> data) {
  m_word = std::move(wordDocument);
  m_table = std::move(table);
  if (!data.empty()) m_data = std::move(data);
  if (!m_fib.read(m_word.data(), static_cast<uint32_t>(m_word.size()), 0)) {
    setStatus(kStatusBroken);
    return false;
  }
  if (m_fib.encrypted() && !m_decrypted) {
    setStatus(m_fib.obfuscated() ? ObfuscatedStatus() : kStatusEncrypted, true);
    return false;
  }
  // Deciphered: the rest of the FIB once more from the plain bytes.
  if (m_decrypted && !m_fib.read(m_word.data(), static_cast<uint32_t>(m_word.size()), 1)) {
    setStatus(kStatusBroken);
    return false;
  }
  setCodePage(languageCodePage(m_fib.lid));
  bool ok = false;
  try {
    ok = readTableStructures();
  } catch (const std::bad_alloc&) {
    setStatus(kStatusNoMemory);
    ok = false;
  }
  if (!ok) setStatus(kStatusNoMemory);
  return ok;
}

int32_t DocImporter::languageCodePage(uint16_t lid) {
  switch (lid) {
    case 0x0402:
    case 0x0419:
    case 0x0422:
    case 0x0423:
    case 0x042F:
    case 0x0C1A:
    case 0x0440:
    case 0x0444:
    case 0x0450:
      return 1251;
    case 0x0405:
    case 0x040E:
    case 0x0415:
    case 0x0418:
    case 0x041A:
    case 0x041B:
    case 0x041C:
    case 0x0424:
    case 0x081A:
    case 0x141A:
      return 1250;
    case 0x0408:
      return 1253;
    case 0x041F:
    case 0x042C:
    case 0x0443:
      return 1254;
    case 0x040D:
      return 1255;
    case 0x0429:
    case 0x0420:
      return 1256;
    case 0x0425:
    case 0x0426:
    case 0x0427:
      return 1257;
    case 0x042A:
      return 1258;
    case 0x041E:
      return 874;
    default:
      break;
  }
  // Arabic of every region.
  if ((lid & 0x3FF) == 0x01) return 1256;
  return 0;
}

void DocImporter::setCodePage(int32_t codePage) {
  // Code page 1252, and the fallback where the system lacks a converter.
  for (uint32_t i = 0; i < 128; ++i) {
    m_high[i] = static_cast<char16_t>(i < 32 ? kCp1252High[i] : 0x80 + i);
  }
  m_codePage = 1252;
  if (codePage == 0 || codePage == 1252) return;
  // Bytes the page leaves undefined keep their 1252 reading.
  bool any = false;
  for (uint32_t i = 0; i < 128; ++i) {
    const char byte = static_cast<char>(0x80 + i);
    uint16_t units[4] = {};
    if (KrMultiByteToWideChar(codePage, &byte, 1, units, 4) != 1 || units[0] == 0xFFFD) continue;
    m_high[i] = static_cast<char16_t>(units[0]);
    any = true;
  }
  if (any) m_codePage = codePage;
}

// Bookmarks: the names (an extended string table: 0xFFFF, a 16-bit count,
// a 16-bit extra size, then per string a 16-bit length, its units and the
// extra bytes), the starts (n + 1 CPs and a 4-byte record per start whose
// first word is the index of its end) and the ends (n + 1 CPs). Tables
// that do not fit count as absent.
void DocImporter::readBookmarks() {
  const uint32_t fcName = m_fib.fc(DocFib::kSttbfBkmk), lcbName = m_fib.lcb(DocFib::kSttbfBkmk);
  const uint32_t fcBkf = m_fib.fc(DocFib::kPlcfBkf), lcbBkf = m_fib.lcb(DocFib::kPlcfBkf);
  const uint32_t fcBkl = m_fib.fc(DocFib::kPlcfBkl), lcbBkl = m_fib.lcb(DocFib::kPlcfBkl);
  if (lcbName < 6 || !inTable(fcName, lcbName) || lcbBkf < 4 || !inTable(fcBkf, lcbBkf) ||
      (lcbBkf - 4) % 8 != 0 || lcbBkl < 4 || !inTable(fcBkl, lcbBkl) || lcbBkl % 4 != 0) {
    return;
  }
  const uint8_t* t = &m_table[fcName];
  if (DocSprm::U16(t) != 0xFFFF) return;
  const uint32_t count = DocSprm::U16(t + 2), extra = DocSprm::U16(t + 4);
  const uint32_t starts = (lcbBkf - 4) / 8, ends = lcbBkl / 4 - 1;
  std::vector<std::u16string> names;
  uint32_t pos = 6;
  for (uint32_t i = 0; i < count && i < starts; ++i) {
    if (lcbName - pos < 2) break;
    const uint32_t cch = DocSprm::U16(t + pos);
    pos += 2;
    if (2ull * cch + extra > lcbName - pos) break;
    std::u16string name;
    for (uint32_t k = 0; k < cch; ++k)
      name.push_back(static_cast<char16_t>(DocSprm::U16(t + pos + 2 * k)));
    names.push_back(name);
    pos += 2 * cch + extra;
  }
  const uint32_t limit = m_fib.ccpText();
  for (uint32_t i = 0; i < names.size(); ++i) {
    const uint32_t cp = U32(&m_table[fcBkf + 4 * i]);
    const uint32_t ibkl = DocSprm::U16(&m_table[fcBkf + 4 * (starts + 1) + 4 * i]);
    if (ibkl >= ends) continue;
    const uint32_t cpEnd = U32(&m_table[fcBkl + 4 * ibkl]);
    if (cpEnd < cp || cpEnd > limit) continue;
    m_bookmarks.push_back(Bookmark{names[i], cp, cpEnd});
  }
}

bool DocImporter::inTable(uint32_t fc, uint32_t lcb) const {
  const uint64_t size = m_table.size();
  return fc <= size && lcb <= size - fc;
}

// A field table holds n + 1 CPs of the story (from its start) and a 2-byte
// record per CP: the field character (low five bits of the first byte) and,
// at a field's begin, its type in the second.
std::vector<std::pair<uint32_t, uint8_t>> DocImporter::fieldTypes(uint32_t cp,
                                                                  uint32_t length) const {
  std::vector<std::pair<uint32_t, uint8_t>> out;
  // The stories in CP order, each with its field table.
  const struct {
    uint32_t ccp;
    int32_t pair;
  } stories[] = {{m_fib.ccpText(), DocFib::kPlcfFldMom},   {m_fib.ccpFtn(), DocFib::kPlcfFldFtn},
                 {m_fib.ccpHdd(), DocFib::kPlcfFldHdr},    {m_fib.ccpMcr(), DocFib::kPlcfFldMcr},
                 {m_fib.ccpAtn(), DocFib::kPlcfFldAtn},    {m_fib.ccpEdn(), DocFib::kPlcfFldEdn},
                 {m_fib.ccpTxbx(), DocFib::kPlcfFldTxbx}, {m_fib.ccpHdrTxbx(), DocFib::kPlcfFldHdrTxbx}};
  uint64_t base = 0;
  for (const auto& story : stories) {
    const uint64_t end = base + story.ccp;
    if (cp < base || cp >= end) {
      base = end;
      continue;
    }
    const uint32_t fc = m_fib.fc(story.pair), lcb = m_fib.lcb(story.pair);
    if (lcb < 4 || !inTable(fc, lcb) || (lcb - 4) % 6 != 0) return out;
    const uint32_t n = (lcb - 4) / 6;
    const uint64_t from = cp - base, to = from + length;
    const uint8_t* t = &m_table[fc];
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t at = U32(t + 4 * i);
      const uint8_t* fld = t + 4 * (n + 1) + 2 * i;
      if ((fld[0] & 0x1F) != 0x13 || at < from || at >= to) continue;
      out.emplace_back(static_cast<uint32_t>(at - from), fld[1]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  return out;
}

bool DocImporter::readTableStructures() {
  // A damaged list table leaves the document without lists.
  if (!m_lists.read(m_table.data(), static_cast<uint32_t>(m_table.size()),
                    m_fib.fc(DocFib::kPlfLst), m_fib.lcb(DocFib::kPlfLst),
                    m_fib.fc(DocFib::kPlfLfo), m_fib.lcb(DocFib::kPlfLfo))) {
    m_lists = DocLists();
  }
  const bool ok = readDop() && readBinTable(DocFib::kPlcfBteChpx, &m_bteChpx, &m_nBteChpx) &&
                  readBinTable(DocFib::kPlcfBtePapx, &m_btePapx, &m_nBtePapx) && readFontTable() &&
                  readPieceTable() && readStylesheet() && readSections() && readHeaderPlc() &&
                  readFootnotePlcs() && readAnnotations();
  // Damaged drawings leave the document without them.
  if (ok) {
    readDrawings();
    readBookmarks();
  }
  return ok;
}

bool DocImporter::readDop() {
  const uint32_t fc = m_fib.fc(DocFib::kDop);
  const uint32_t lcb = m_fib.lcb(DocFib::kDop);
  if (lcb == 0 || !inTable(fc, lcb)) return false;
  // Byte 0 bit 0: facing pages; the 16-bit default tab width at 10.
  m_facingPages = (m_table[fc] & 1) != 0;
  m_dopReadOnly = lcb >= 7 && (m_table[fc + 6] & 0x10) != 0;
  if (lcb >= 494) m_nfcFtnRef = static_cast<uint16_t>(m_table[fc + 492] | (m_table[fc + 493] << 8));
  if (lcb >= 496) m_nfcEdnRef = static_cast<uint16_t>(m_table[fc + 494] | (m_table[fc + 495] << 8));
  constexpr uint32_t kDop2000 = 500;
  m_dopNoGridInCells = lcb < kDop2000 + 13 || (m_table[fc + kDop2000 + 12] & 0x08) != 0;
  if (lcb >= 12) {
    const int32_t tab = DocSprm::S16(&m_table[fc + 10]);
    if (tab > 0) m_dxaTab = tab;
  }
  return true;
}

// The stylesheet: a 16-bit header length, the header (cstd, cbSTDBaseInFile,
// flags, stiMaxWhenSaved, istdMaxFixedWhenSaved, nVerBuiltInNamesWhenSaved,
// then the three default fonts), then cstd entries, each a 16-bit length and
// its STD (length 0: an empty slot). A damaged entry ends the sheet.
bool DocImporter::readStylesheet() {
  const uint32_t fc = m_fib.fc(DocFib::kStshf);
  const uint32_t lcb = m_fib.lcb(DocFib::kStshf);
  if (lcb == 0) return true;
  if (!inTable(fc, lcb) || lcb < 2) return false;
  const uint8_t* sheet = &m_table[fc];
  const uint32_t cbStshi = DocSprm::U16(sheet);
  if (cbStshi < 2 || cbStshi > lcb - 2) return false;
  const uint32_t cstd = DocSprm::U16(sheet + 2);
  // The size of every entry's base (10, or 18 from Word 2000 on).
  const uint32_t cbStdBase = cbStshi >= 4 ? DocSprm::U16(sheet + 4) : 0;
  if (cbStshi >= 18) {
    for (int32_t i = 0; i < 3; ++i) m_ftcStandard[i] = DocSprm::U16(sheet + 2 + 12 + 2 * i);
  }
  m_styles.clear();
  uint32_t pos = 2 + cbStshi;
  for (uint32_t i = 0; i < cstd && pos + 2 <= lcb; ++i) {
    const uint32_t cbStd = DocSprm::U16(sheet + pos);
    pos += 2;
    if (cbStd == 0) {
      m_styles.emplace_back();
      continue;
    }
    if (cbStd > lcb - pos) break;
    std::unique_ptr<DocStyle> style(new DocStyle());
    style->istd = static_cast<uint16_t>(i);
    style->cbStd = static_cast<uint16_t>(cbStd);
    if (!style->readStd(sheet + pos, cbStd, cbStdBase)) {
      if (i != 0) break;
      style.reset();
    }
    // Nameless styles are not kept.
    if (style != nullptr && style->name.empty()) style.reset();
    m_styles.push_back(std::move(style));
    pos += cbStd;
  }
  for (uint32_t i = 0; i < m_styles.size(); ++i) resolveStyle(i, 0);
  return true;
}

// A style's records start as its base style's and take its own lists. Base
// chains are followed at most kMaxDepth deep; a chain that loops back ends
// at the style met twice. A paragraph style named as based on a character
// style takes nothing from it and goes on from Normal, and a character
// style named as based on a paragraph style has no base: such a file's
// bullet style drew its text as the footnote reference it named, raised
// and small.
void DocImporter::resolveStyle(uint32_t istd, int32_t depth) {
  constexpr int32_t kMaxDepth = 64;
  DocStyle* s = istd < m_styles.size() ? m_styles[istd].get() : nullptr;
  if (s == nullptr || s->resolveState != 0 || depth > kMaxDepth) return;
  s->resolveState = 1;
  uint32_t base = s->istdBase();
  const DocStyle* named = base != DocStyle::kNoBase && base != istd ? style(base) : nullptr;
  if (named != nullptr && named->stk() != s->stk() &&
      (named->stk() == kStkParagraph || named->stk() == kStkCharacter) &&
      (s->stk() == kStkParagraph || s->stk() == kStkCharacter)) {
    const DocStyle* normal = style(0);
    base = s->stk() == kStkParagraph && istd != 0 && normal != nullptr &&
                   normal->stk() == kStkParagraph
               ? 0
               : DocStyle::kNoBase;
  }
  if (base != DocStyle::kNoBase && base != istd) {
    resolveStyle(base, depth + 1);
    const DocStyle* b = style(base);
    if (b != nullptr && b->resolveState == 2) {
      if (b->chp != nullptr) s->chp.reset(new DocChp(*b->chp));
      if (b->pap != nullptr) s->pap.reset(new DocPap(*b->pap));
    }
  }
  if (s->hasChpx) {
    if (s->chp == nullptr) s->chp.reset(new DocChp());
    s->chp->applyList(s->upxChpx.data(), static_cast<uint32_t>(s->upxChpx.size()), 3);
  }
  if (s->hasPapx && s->upxPapx.size() >= 2) {
    if (s->pap == nullptr) s->pap.reset(new DocPap(m_fib.nFib));
    s->pap->istd = DocSprm::U16(s->upxPapx.data());
    DocPap* pap = s->pap.get();
    DocSprm::walk(s->upxPapx.data() + 2, static_cast<uint32_t>(s->upxPapx.size() - 2), 3,
                  [this, pap](const DocSprm::Item& item) {
                    if (pap->applySprm(item.sprm, item.operand, item.size)) applyListLevelPap(pap);
                  });
  }
  s->resolveState = 2;
}

const DocStyle* DocImporter::findStyleByName(const std::u16string& name) const {
  for (const auto& s : m_styles) {
    if (s != nullptr && s->name == name) return s.get();
  }
  return nullptr;
}

// The section table: n + 1 CPs, then n 12-byte descriptors whose 32-bit
// field at 2 is the position of the section's property list in
// "WordDocument" (a signed 16-bit length and its bytes; -1: none).
bool DocImporter::readSections() {
  const uint32_t fc = m_fib.fc(DocFib::kPlcfSed);
  const uint32_t lcb = m_fib.lcb(DocFib::kPlcfSed);
  if (lcb == 0) return true;
  // A table that does not divide into whole entries counts as absent.
  if (!inTable(fc, lcb) || lcb < 4 || (lcb - 4) % 16 != 0) return true;
  const uint32_t n = (lcb - 4) / 16;
  if (n == 0) return true;
  m_sectionCps.resize(n + 1);
  for (uint32_t i = 0; i <= n; ++i) m_sectionCps[i] = U32(&m_table[fc + i * 4]);
  m_sections.resize(n);
  const uint64_t wordSize = m_word.size();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t fcSepx = U32(&m_table[fc + (n + 1) * 4 + i * 12 + 2]);
    if (fcSepx == 0xFFFFFFFFu || static_cast<uint64_t>(fcSepx) + 2 > wordSize) continue;
    const int32_t length = DocSprm::S16(&m_word[fcSepx]);
    if (length <= 0 || static_cast<uint64_t>(length) > wordSize - fcSepx - 2) continue;
    m_sections[i].applyList(&m_word[fcSepx + 2], static_cast<uint32_t>(length));
  }
  return true;
}

// The header plex: CPs relative to the header text, six document-wide
// stories (separators), then six stories per section, and a last CP.
bool DocImporter::readHeaderPlc() {
  const uint32_t fc = m_fib.fc(DocFib::kPlcfHdd);
  const uint32_t lcb = m_fib.lcb(DocFib::kPlcfHdd);
  if (lcb == 0 || m_fib.ccpHdd() == 0) return true;
  // A plex that does not divide into CPs counts as absent.
  if (!inTable(fc, lcb) || lcb % 4 != 0 || lcb < 8) return true;
  m_hdd.resize(lcb / 4);
  for (uint32_t i = 0; i < m_hdd.size(); ++i) m_hdd[i] = U32(&m_table[fc + i * 4]);
  return true;
}

// The number (1-based) of the note whose reference CP is `cp`, or 0.
uint32_t DocImporter::NoteAt(const std::vector<uint32_t>& refs, uint32_t cp) {
  const auto it = std::lower_bound(refs.begin(), refs.end(), cp);
  if (it != refs.end() && *it == cp) return static_cast<uint32_t>(it - refs.begin()) + 1;
  // References out of order are looked for one by one.
  for (uint32_t i = 0; i < refs.size(); ++i) {
    if (refs[i] == cp) return i + 1;
  }
  return 0;
}

// The note plexes: reference CPs with a 2-byte item each, and the texts'
// n + 1 CPs with a 4-byte item each. Plexes that do not divide into whole
// entries, or disagree on the count, count as absent.
void DocImporter::readNotePlcs(int32_t refPair, int32_t txtPair, uint32_t storyLength,
                               std::vector<uint32_t>* ref, std::vector<uint32_t>* txt) {
  const uint32_t fcRef = m_fib.fc(refPair), lcbRef = m_fib.lcb(refPair);
  const uint32_t fcTxt = m_fib.fc(txtPair), lcbTxt = m_fib.lcb(txtPair);
  if (lcbRef == 0 || lcbTxt == 0 || storyLength == 0) return;
  if (!inTable(fcRef, lcbRef) || !inTable(fcTxt, lcbTxt) || lcbRef < 4 || (lcbRef - 4) % 6 != 0 ||
      lcbTxt < 8 || lcbTxt % 4 != 0) {
    return;
  }
  const uint32_t n = (lcbRef - 4) / 6;
  if (lcbTxt / 4 < n + 1) return;
  ref->resize(n);
  for (uint32_t i = 0; i < n; ++i) (*ref)[i] = U32(&m_table[fcRef + i * 4]);
  txt->resize(n + 1);
  for (uint32_t i = 0; i <= n; ++i) (*txt)[i] = U32(&m_table[fcTxt + i * 4]);
}

bool DocImporter::readFootnotePlcs() {
  readNotePlcs(DocFib::kPlcffndRef, DocFib::kPlcffndTxt, m_fib.ccpFtn(), &m_ftnRef, &m_ftnTxt);
  readNotePlcs(DocFib::kPlcfendRef, DocFib::kPlcfendTxt, m_fib.ccpEdn(), &m_ednRef, &m_ednTxt);
  return true;
}

uint32_t DocImporter::endnoteAt(uint32_t cp) const { return NoteAt(m_ednRef, cp); }

uint32_t DocImporter::endnoteTextAt(uint32_t offset, bool* atStart) const {
  if (atStart != nullptr) *atStart = false;
  for (uint32_t i = 0; i + 1 < m_ednTxt.size(); ++i) {
    if (offset >= m_ednTxt[i] && offset < m_ednTxt[i + 1]) {
      if (atStart != nullptr) *atStart = offset == m_ednTxt[i];
      return i + 1;
    }
  }
  return 0;
}

uint32_t DocImporter::footnoteAt(uint32_t cp) const { return NoteAt(m_ftnRef, cp); }

bool DocImporter::footnoteText(uint32_t number, uint32_t* cp, uint32_t* length) const {
  if (number < 1 || number >= m_ftnTxt.size()) return false;
  const uint32_t from = m_ftnTxt[number - 1], to = m_ftnTxt[number];
  if (to <= from || to > m_fib.ccpFtn()) return false;
  *cp = m_fib.ccpText() + from;
  *length = to - from;
  return true;
}

// Comments: the reference plex (n + 1 CPs, then 30-byte records: the
// initials as a 16-bit count and nine units, the author index at 20), the
// text plex (n + 1 CPs in the comment story) and the authors (each a 16-bit
// length and its units). Structures that do not fit count as absent.
bool DocImporter::readAnnotations() {
  const uint32_t fcRef = m_fib.fc(DocFib::kPlcfandRef), lcbRef = m_fib.lcb(DocFib::kPlcfandRef);
  const uint32_t fcTxt = m_fib.fc(DocFib::kPlcfandTxt), lcbTxt = m_fib.lcb(DocFib::kPlcfandTxt);
  if (lcbRef == 0 || lcbTxt == 0 || m_fib.ccpAtn() == 0) return true;
  if (!inTable(fcRef, lcbRef) || !inTable(fcTxt, lcbTxt) || lcbRef < 4 || (lcbRef - 4) % 34 != 0 ||
      lcbTxt < 8 || lcbTxt % 4 != 0) {
    return true;
  }
  const uint32_t n = (lcbRef - 4) / 34;
  if (lcbTxt / 4 < n + 1) return true;
  m_atn.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    Annotation& a = m_atn[i];
    a.cpRef = U32(&m_table[fcRef + i * 4]);
    const uint8_t* atrd = &m_table[fcRef + (n + 1) * 4 + i * 30];
    const uint32_t cch = DocSprm::U16(atrd);
    for (uint32_t k = 0; k < cch && k < 9; ++k)
      a.initials.push_back(static_cast<char16_t>(DocSprm::U16(atrd + 2 + 2 * k)));
    a.ibst = DocSprm::U16(atrd + 20);
    a.tag = U32(atrd + 26);
  }
  m_atnTxt.resize(n + 1);
  for (uint32_t i = 0; i <= n; ++i) m_atnTxt[i] = U32(&m_table[fcTxt + i * 4]);
  readCommentRanges();
  const uint32_t fcOwn = m_fib.fc(DocFib::kGrpXstAtnOwners),
                 lcbOwn = m_fib.lcb(DocFib::kGrpXstAtnOwners);
  if (lcbOwn != 0 && inTable(fcOwn, lcbOwn)) {
    uint32_t pos = fcOwn;
    const uint32_t end = fcOwn + lcbOwn;
    while (end - pos >= 2 && m_authors.size() < 0xFFFF) {
      const uint32_t cch = DocSprm::U16(&m_table[pos]);
      pos += 2;
      if (2ull * cch > end - pos) break;
      std::u16string name;
      for (uint32_t k = 0; k < cch; ++k)
        name.push_back(static_cast<char16_t>(DocSprm::U16(&m_table[pos + 2 * k])));
      m_authors.push_back(name);
      pos += 2 * cch;
    }
  }
  return true;
}

// Comment ranges are bookmarks of their own: the tags (an extended string
// table of empty strings with 10 extra bytes each, the tag at 2), the
// starts (n + 1 CPs, a 4-byte record each whose first word indexes the
// ends) and the ends (n + 1 CPs). A range must end at its comment's
// reference and lie in the main text; others are dropped.
void DocImporter::readCommentRanges() {
  const uint32_t fcTag = m_fib.fc(DocFib::kSttbfAtnBkmk), lcbTag = m_fib.lcb(DocFib::kSttbfAtnBkmk);
  const uint32_t fcBkf = m_fib.fc(DocFib::kPlcfAtnBkf), lcbBkf = m_fib.lcb(DocFib::kPlcfAtnBkf);
  const uint32_t fcBkl = m_fib.fc(DocFib::kPlcfAtnBkl), lcbBkl = m_fib.lcb(DocFib::kPlcfAtnBkl);
  if (lcbTag < 6 || !inTable(fcTag, lcbTag) || lcbBkf < 4 || !inTable(fcBkf, lcbBkf) ||
      (lcbBkf - 4) % 8 != 0 || lcbBkl < 4 || !inTable(fcBkl, lcbBkl) || lcbBkl % 4 != 0) {
    return;
  }
  const uint8_t* t = &m_table[fcTag];
  if (DocSprm::U16(t) != 0xFFFF) return;
  const uint32_t count = DocSprm::U16(t + 2), extra = DocSprm::U16(t + 4);
  if (extra < 6) return;
  const uint32_t starts = (lcbBkf - 4) / 8, ends = lcbBkl / 4 - 1;
  uint32_t pos = 6;
  for (uint32_t i = 0; i < count && i < starts; ++i) {
    if (lcbTag - pos < 2) return;
    const uint32_t cch = DocSprm::U16(t + pos);
    pos += 2;
    if (2ull * cch + extra > lcbTag - pos) return;
    const uint32_t tag = U32(t + pos + 2 * cch + 2);
    pos += 2 * cch + extra;
    const uint32_t cp = U32(&m_table[fcBkf + 4 * i]);
    const uint32_t ibkl = DocSprm::U16(&m_table[fcBkf + 4 * (starts + 1) + 4 * i]);
    if (ibkl >= ends) continue;
    const uint32_t cpEnd = U32(&m_table[fcBkl + 4 * ibkl]);
    for (Annotation& a : m_atn) {
      if (a.tag != tag || a.hasRange) continue;
      if (cp <= cpEnd && cpEnd <= a.cpRef && a.cpRef <= m_fib.ccpText()) {
        a.rangeStart = cp;
        a.hasRange = true;
      }
      break;
    }
  }
}

bool DocImporter::commentRangeStart(uint32_t number, uint32_t* cp) const {
  if (number < 1 || number > m_atn.size() || !m_atn[number - 1].hasRange) return false;
  *cp = m_atn[number - 1].rangeStart;
  return true;
}

uint32_t DocImporter::commentAt(uint32_t cp) const {
  for (uint32_t i = 0; i < m_atn.size(); ++i) {
    if (m_atn[i].cpRef == cp) return i + 1;
  }
  return 0;
}

bool DocImporter::commentText(uint32_t number, uint32_t* cp, uint32_t* length) const {
  if (number < 1 || number >= m_atnTxt.size()) return false;
  const uint32_t from = m_atnTxt[number - 1], to = m_atnTxt[number];
  if (to <= from || to > m_fib.ccpAtn()) return false;
  const uint64_t base =
      static_cast<uint64_t>(m_fib.ccpText()) + m_fib.ccpFtn() + m_fib.ccpHdd() + m_fib.ccpMcr();
  if (base + to > 0xFFFFFFFFu) return false;
  *cp = static_cast<uint32_t>(base + from);
  *length = to - from;
  return true;
}

std::u16string DocImporter::commentAuthor(uint32_t number) const {
  if (number < 1 || number > m_atn.size()) return std::u16string();
  const uint16_t ibst = m_atn[number - 1].ibst;
  return ibst < m_authors.size() ? m_authors[ibst] : std::u16string();
}

std::u16string DocImporter::commentInitials(uint32_t number) const {
  return number >= 1 && number <= m_atn.size() ? m_atn[number - 1].initials : std::u16string();
}

bool DocImporter::headerStory(uint32_t section, int32_t story, uint32_t* cp,
                              uint32_t* length) const {
  *cp = 0;
  *length = 0;
  if (story < 0 || story >= kStories) return false;
  const uint64_t i = 6 + static_cast<uint64_t>(section) * kStories + static_cast<uint64_t>(story);
  if (i + 1 >= m_hdd.size()) return false;
  const uint32_t from = m_hdd[i];
  const uint32_t to = m_hdd[i + 1];
  const uint32_t ccpHdd = m_fib.ccpHdd();
  if (to <= from || to > ccpHdd) return false;
  const uint64_t base = static_cast<uint64_t>(m_fib.ccpText()) + m_fib.ccpFtn();
  if (base + to > 0xFFFFFFFFu) return false;
  *cp = static_cast<uint32_t>(base + from);
  *length = to - from;
  return true;
}

std::u16string DocImporter::fontName(uint32_t ftc) const {
  std::u16string name;
  if (ftc >= m_fonts.size()) return name;
  // An FFN: its length byte, the flag byte, weight (16), charset, ...,
  // the name from byte 40 of the entry (39 of the FFN after its length).
  const std::vector<uint8_t>& f = m_fonts[ftc];
  for (size_t at = 40; at + 1 < f.size() && at < 40 + 62 && name.size() < 31; at += 2) {
    const char16_t c = static_cast<char16_t>(f[at] | (f[at + 1] << 8));
    if (c == 0) break;
    if (c != u',') name.push_back(c);
  }
  return name;
}

bool DocImporter::readBinTable(int32_t pair, std::vector<uint32_t>* out, uint32_t* count) {
  const uint32_t fc = m_fib.fc(pair);
  const uint32_t lcb = m_fib.lcb(pair);
  if (lcb == 0) {
    setStatus(kStatusBroken);
    return false;
  }
  // n + 1 FCs and n page numbers: (lcb - 4) must split into 8-byte entries.
  if (!inTable(fc, lcb) || lcb < 4 || (lcb - 4) % 8 != 0) return false;
  const uint32_t words = lcb / 4;
  out->resize(words);
  for (uint32_t i = 0; i < words; ++i) (*out)[i] = U32(&m_table[fc + i * 4]);
  *count = words / 2 + 1;
  return true;
}

bool DocImporter::readFontTable() {
  const uint32_t fc = m_fib.fc(DocFib::kSttbfFfn);
  const uint32_t lcb = m_fib.lcb(DocFib::kSttbfFfn);
  if (lcb == 0) return true;
  if (!inTable(fc, lcb) || lcb < 4) return false;
  // The count and the extra-data word are read together.
  const uint32_t n = U32(&m_table[fc]);
  if (n == 0) {
    setStatus(kStatusBroken);
    return false;
  }
  const uint32_t end = fc + lcb;
  uint32_t pos = fc + 4;
  // Each entry takes at least one byte: a count beyond that cannot fit.
  if (n > end - pos) return false;
  m_fonts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    if (pos >= end) return false;
    const uint32_t length = static_cast<uint32_t>(m_table[pos]) + 1;
    if (length > end - pos) return false;
    m_fonts.emplace_back(m_table.begin() + pos, m_table.begin() + pos + length);
    pos += length;
  }
  return true;
}

bool DocImporter::readPieceTable() {
  const uint32_t fc = m_fib.fc(DocFib::kClx);
  const uint32_t lcbClx = m_fib.lcb(DocFib::kClx);
  const uint32_t size = static_cast<uint32_t>(m_table.size());
  if (!inTable(fc, lcbClx) || lcbClx == 0) return false;
  uint32_t pos = fc;
  // Property lists (Prc) come first, each a type byte 1 and a 16-bit length.
  while (pos < size && m_table[pos] == 1) {
    if (size - pos < 3) return false;
    const int16_t length = static_cast<int16_t>(m_table[pos + 1] | (m_table[pos + 2] << 8));
    pos += 3;
    if (length < 0 || static_cast<uint32_t>(length) > size - pos) return false;
    m_prcs.emplace_back(m_table.begin() + pos, m_table.begin() + pos + length);
    pos += static_cast<uint32_t>(length);
  }
  // Then the Pcdt: a type byte and a 32-bit length.
  if (pos >= size || size - pos < 5) return false;
  const uint32_t lcb = U32(&m_table[pos + 1]);
  pos += 5;
  if (lcb > size - pos) {
    setStatus(kStatusBroken);
    return false;
  }
  if (lcb < 4 || (lcb - 4) % 12 != 0) return false;
  const uint32_t n = (lcb - 4) / 12;
  m_pieceCps.resize(n + 1);
  for (uint32_t i = 0; i <= n; ++i) m_pieceCps[i] = U32(&m_table[pos + i * 4]);
  pos += (n + 1) * 4;
  m_pieces.resize(n);
  for (uint32_t i = 0; i < n; ++i) m_pieces[i].read(m_table.data(), pos + i * DocPcd::kSize);
  return true;
}

void DocImporter::readText(uint32_t cp, uint32_t count, std::u16string* out,
                           std::vector<TextRun>* runs) const {
  const uint64_t end = static_cast<uint64_t>(cp) + count;
  const uint64_t wordSize = m_word.size();
  for (uint32_t i = 0; i < m_pieces.size(); ++i) {
    const uint32_t first = m_pieceCps[i];
    const uint32_t last = m_pieceCps[i + 1];
    // Pieces out of order hold nothing.
    if (last <= first || last <= cp || first >= end) continue;
    const uint32_t from = first > cp ? first : cp;
    const uint32_t to = static_cast<uint64_t>(last) < end ? last : static_cast<uint32_t>(end);
    const DocPcd& pcd = m_pieces[i];
    const uint64_t unit = pcd.compressed() ? 1 : 2;
    const uint64_t start = pcd.textOffset() + (from - first) * unit;
    const uint64_t bytes = static_cast<uint64_t>(to - from) * unit;
    if (start > wordSize || bytes > wordSize - start) continue;
    const uint8_t* p = m_word.data() + start;
    if (runs != nullptr) {
      runs->push_back(TextRun{static_cast<uint32_t>(out->size()), to - from, i,
                              static_cast<uint32_t>(start), static_cast<uint32_t>(unit)});
    }
    for (uint32_t k = 0; k < to - from; ++k) {
      uint16_t ch;
      if (unit == 1) {
        ch = p[k];
        if (ch >= 0x80) ch = m_high[ch - 0x80];
      } else {
        ch = static_cast<uint16_t>(p[2 * k] | (p[2 * k + 1] << 8));
      }
      out->push_back(static_cast<char16_t>(ch));
    }
  }
}

// A formatting page, 512 bytes:
//   0              (crun + 1) x 4   FCs bounding the runs
//   (crun + 1) x 4 crun x entry     CHPX: a word offset byte per run;
//                                   PAPX: 13 bytes per run, the word offset first
//   511            1                crun
// A property record lies at twice its word offset, inside the page.
int64_t DocImporter::findRun(const std::vector<uint32_t>& bins, uint32_t entrySize, uint32_t fc,
                             uint8_t* page, int32_t* run) {
  *run = -1;
  if (bins.size() < 3) return -1;
  const uint32_t n = static_cast<uint32_t>(bins.size() - 1) / 2;  // bin entries
  const uint64_t wordSize = m_word.size();
  for (uint32_t i = 0; i < n; ++i) {
    if (!(bins[i] <= fc && fc < bins[i + 1])) continue;
    // Page numbers keep 22 bits.
    const uint64_t offset = static_cast<uint64_t>(bins[n + 1 + i] & 0x3FFFFFu) * 512;
    if (offset > wordSize || wordSize - offset < 512) continue;
    const uint8_t* p = m_word.data() + offset;
    const uint32_t crun = p[511];
    if ((crun + 1) * 4 + crun * entrySize > 511) continue;
    for (uint32_t j = 0; j < crun; ++j) {
      const uint32_t from = U32(p + j * 4);
      const uint32_t to = U32(p + (j + 1) * 4);
      if (from <= fc && fc < to) {
        std::memcpy(page, p, 512);
        *run = static_cast<int32_t>(j);
        return to;
      }
    }
  }
  return -1;
}

int64_t DocImporter::findChpxRun(uint32_t fc) {
  return findRun(m_bteChpx, 1, fc, m_fkpChpx, &m_iChpxRun);
}

int64_t DocImporter::findPapxRun(uint32_t fc) {
  // Past the last paragraph boundary the search goes on at the next piece.
  if (!m_btePapx.empty() && m_nBtePapx > 0 && fc >= m_btePapx[m_nBtePapx - 1]) {
    for (const DocPcd& pcd : m_pieces) {
      if (pcd.textOffset() > fc) {
        fc = pcd.textOffset();
        break;
      }
    }
  }
  return findRun(m_btePapx, 13, fc, m_fkpPapx, &m_iPapxRun);
}

const uint8_t* DocImporter::chpxList(uint32_t* size) const {
  *size = 0;
  if (m_iChpxRun < 0) return nullptr;
  const uint32_t crun = m_fkpChpx[511];
  const uint32_t b = m_fkpChpx[(crun + 1) * 4 + static_cast<uint32_t>(m_iChpxRun)];
  if (b == 0) return nullptr;
  uint32_t at = 2 * b;
  if (at >= 511) return nullptr;
  uint32_t length = m_fkpChpx[at++];
  if (length == 0) {
    if (at >= 511) return nullptr;
    length = m_fkpChpx[at++];
  }
  if (length == 0 || length > 511 - at) return nullptr;
  *size = length;
  return m_fkpChpx + at;
}

const uint8_t* DocImporter::papxList(uint16_t* istd, uint32_t* size) const {
  *size = 0;
  *istd = 0;
  if (m_iPapxRun < 0) return nullptr;
  const uint32_t crun = m_fkpPapx[511];
  const uint32_t b = m_fkpPapx[(crun + 1) * 4 + static_cast<uint32_t>(m_iPapxRun) * 13];
  if (b == 0) return nullptr;
  uint32_t at = 2 * b;
  if (at >= 511) return nullptr;
  uint32_t c = m_fkpPapx[at++];
  // The record is 2c - 1 bytes after a non-zero count, else 2c after the
  // second count byte.
  uint32_t bytes = 2 * c - 1;
  if (c == 0) {
    if (at >= 511) return nullptr;
    c = m_fkpPapx[at++];
    bytes = 2 * c;
  }
  if (c == 0 || bytes < 2 || bytes > 511 - at) return nullptr;
  *istd = static_cast<uint16_t>(m_fkpPapx[at] | (m_fkpPapx[at + 1] << 8));
  *size = bytes - 2;
  return m_fkpPapx + at + 2;
}

void DocImporter::applyPieceModifier(uint32_t piece, DocChp* chp, DocPap* pap) const {
  if (piece >= m_pieces.size()) return;
  const uint16_t prm = m_pieces[piece].prm;
  if ((prm & 1) != 0) {
    // An index into the property lists before the piece table.
    const uint32_t index = prm >> 1;
    if (index >= m_prcs.size()) return;
    const std::vector<uint8_t>& list = m_prcs[index];
    DocSprm::walk(list.data(), static_cast<uint32_t>(list.size()), 2,
                  [chp, pap](const DocSprm::Item& item) {
                    const int32_t g = DocSprm::group(item.sprm);
                    if (g == DocSprm::kCharacter && chp != nullptr) {
                      chp->applySprm(item.sprm, item.operand, item.size);
                    } else if (g == DocSprm::kParagraph && pap != nullptr) {
                      pap->applySprm(item.sprm, item.operand, item.size);
                    } else if (g == DocSprm::kTable && pap != nullptr) {
                      // A fast-saved row end may keep its row's properties
                      // here: they join those of its own list.
                      const uint8_t* code = item.operand - 2;
                      pap->tapx.insert(pap->tapx.end(), code, item.operand + item.size);
                    }
                  });
    return;
  }
  // One modifier in short form: a field selector and its value.
  const uint32_t selector = (prm >> 1) & 0x7F;
  const uint8_t value = static_cast<uint8_t>(prm >> 8);
  if (selector == 0) return;
  if (chp != nullptr) chp->applyShort(selector, value);
  if (pap != nullptr) pap->applyShort(selector, value);
}

void DocImporter::buildChp(uint32_t fc, uint32_t piece, uint16_t istdPara, DocChp* out,
                           uint32_t* runEnd) {
  *out = DocChp(m_ftcStandard[0], m_ftcStandard[1], m_ftcStandard[2]);
  const DocStyle* para = style(istdPara);
  if (para != nullptr && para->chp != nullptr) out->copyFrom(*para->chp);
  const int64_t end = findChpxRun(fc);
  *runEnd = end > 0 ? static_cast<uint32_t>(end) : 0;
  uint32_t size = 0;
  const uint8_t* list = end > 0 ? chpxList(&size) : nullptr;
  DocSprm::walk(list, size, 3, [this, out](const DocSprm::Item& item) {
    if (DocSprm::group(item.sprm) != DocSprm::kCharacter) return;
    out->applySprm(item.sprm, item.operand, item.size);
    // A character style: its properties, then the rest of the run's own.
    if (item.sprm == 0x4A30) {
      const uint16_t istd = out->istd;
      applyCharacterStyle(istd, out);
      out->istd = istd;
    }
  });
  applyPieceModifier(piece, out, nullptr);
}

// A character style sets only what its own lists and those of its bases
// set, from the farthest base on; the rest stays the paragraph style's and
// the run's. Its resolved record starts from the defaults and would give
// every run of the style the default size and face. Bases are followed as
// when the styles are resolved: at most kMaxDepth deep, not into a style
// of the other kind, and a loop ends at the style met twice.
void DocImporter::applyCharacterStyle(uint16_t istd, DocChp* out) const {
  constexpr int32_t kMaxDepth = 64;
  std::vector<const DocStyle*> chain;
  const DocStyle* s = style(istd);
  for (int32_t depth = 0; s != nullptr && depth <= kMaxDepth; ++depth) {
    if (std::find(chain.begin(), chain.end(), s) != chain.end()) break;
    chain.push_back(s);
    const uint16_t base = s->istdBase();
    if (base == DocStyle::kNoBase) break;
    const DocStyle* b = style(base);
    if (b != nullptr && b->stk() != s->stk()) break;
    s = b;
  }
  for (size_t k = chain.size(); k-- > 0;) {
    const DocStyle* c = chain[k];
    if (c->hasChpx) out->applyStyleList(c->upxChpx.data(), static_cast<uint32_t>(c->upxChpx.size()));
  }
}

void DocImporter::buildPap(uint32_t fc, uint32_t piece, DocPap* out) {
  *out = DocPap(m_fib.nFib);
  if (findPapxRun(fc) > 0) {
    uint16_t istd = 0;
    uint32_t size = 0;
    const uint8_t* list = papxList(&istd, &size);
    const DocStyle* ps = style(istd);
    if (ps != nullptr && ps->pap != nullptr) *out = *ps->pap;
    out->istd = istd;
    out->tapx.clear();
    int32_t huge = 0;
    std::function<void(const DocSprm::Item&)> visit = [&](const DocSprm::Item& item) {
      if (DocSprm::group(item.sprm) == DocSprm::kTable) {
        const uint8_t* code = item.operand - 2;
        out->tapx.insert(out->tapx.end(), code, item.operand + item.size);
        return;
      }
      // A list too large for the page lies in "Data": a 16-bit length and
      // its modifiers at the operand's position (followed once).
      if ((item.sprm == 0x6646 || item.sprm == 0x646B) && item.size >= 4 && huge == 0) {
        const uint64_t at = DocSprm::U32(item.operand);
        if (at + 2 > m_data.size()) return;
        const uint32_t length = DocSprm::U16(&m_data[at]);
        if (length > m_data.size() - at - 2) return;
        ++huge;
        DocSprm::walk(&m_data[at + 2], length, 2, visit);
        return;
      }
      if (out->applySprm(item.sprm, item.operand, item.size)) applyListLevelPap(out);
    };
    DocSprm::walk(list, size, 3, visit);
  } else {
    const DocStyle* ps = style(0);
    if (ps != nullptr && ps->pap != nullptr) *out = *ps->pap;
    out->istd = 0;
  }
  applyPieceModifier(piece, nullptr, out);
}

void DocImporter::applyListLevelPap(DocPap* pap) {
  if (pap->ilfo < 1 || pap->ilfo == 2047) return;
  const DocLvl* lvl = m_lists.level(pap->ilfo, pap->ilvl);
  if (lvl == nullptr) return;
  DocSprm::walk(lvl->papx.data(), static_cast<uint32_t>(lvl->papx.size()), 3,
                [pap](const DocSprm::Item& item) {
                  // The level's own list modifiers do not apply it again.
                  if (item.sprm != 0x460B && item.sprm != 0x260A)
                    pap->applySprm(item.sprm, item.operand, item.size);
                });
}
