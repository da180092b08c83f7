#include "hwp/Hwp50Section.h"
#include "hwp/Hwp50GroupStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "hwp/Hwp50Convert.h"
#include "hwp/Hwp50DocInfo.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50ParaText.h"

namespace {

enum : uint32_t {
  kTagParaHeader = 66,
  kTagParaText = 67,
  kTagParaCharShape = 68,
  kTagParaLineSeg = 69,
  kTagParaRangeTag = 70,
  kTagCtrlHeader = 71,
  kTagListHeader = 72,
  kTagPageDef = 73,
  kTagFootnoteShape = 74,
  kTagPageBorderFill = 75,
  kTagTable = 77,
  kTagCtrlData = 87,
  kTagShapeComponent = 76,
  kTagLine = 78,
  kTagRectangle = 79,
  kTagEllipse = 80,
  kTagArc = 81,
  kTagPolygon = 82,
  kTagCurve = 83,
  kTagOle = 84,
  kTagPicture = 85,
  kTagEquation = 88,
  kTagMemoList = 93,
};
// A memo's paragraphs are at most this many.
constexpr uint32_t kMemoParagraphLimit = 59999;
// The most matrix pairs a shape component may carry, and children a
// container may declare.
constexpr uint32_t kMatrixCountLimit = 59999;
constexpr uint32_t kContainerChildLimit = 8192;

constexpr uint32_t kControlUnits = 8;
// The largest length kept for a cell or table side: 22 inches in HWPUNITs.
constexpr uint32_t kHwpSizeLimit = 22 * 7200;
constexpr size_t kRunLimit = 65535;

bool IsInlineControl(uint16_t c) {
  return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 23);
}

// Inline controls that own records (a control header follows the text).
bool IsExtendedControl(uint16_t c) {
  return c == 1 || c == 2 || c == 3 || c == 11 || c == 12 || (c >= 14 && c <= 18) || c == 21 ||
         c == 22 || c == 23;
}

// Characters some writers store in private or legacy positions, as the
// characters they stand for.
uint16_t MapCode(uint16_t c) {
  if (c == 0xA808) return 0x2510;
  if (c == 0xA80E) return 0x25A1;
  if (c == 0xA80F || c == 0xA81A) return 0x002D;
  if (c == 0xA810) return 0xFF5C;
  if (c == 0xA827 || c == 0xA832 || c == 0xA83D) return 0x003D;
  if (c >= 0xA850 && c <= 0xA853) return 0x0022;
  if (c == 0xA854) return 0x300E;
  if (c == 0xA855) return 0x300F;
  if (c == 0xF53A) return 0xD55C;
  return c;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}


int32_t Twips(uint32_t hwpUnits) { return HwpUnitToTwips(static_cast<int32_t>(hwpUnits)); }
int32_t Twips16(uint32_t hwpUnits) {
  return HwpUnitToTwips(static_cast<int32_t>(hwpUnits & 0xFFFF));
}

// The common object block after the control id: property, offsets, size,
// stacking order and outer margins.
void ReadPlacement(Hwp50RecordReader* r, Hwp50ObjectPlacement* out) {
  out->property = r->readU32();
  auto length = [](int32_t v) {
    return v > -static_cast<int32_t>(kHwpSizeLimit) && v < static_cast<int32_t>(kHwpSizeLimit)
               ? Twips(static_cast<uint32_t>(v))
               : 0;
  };
  out->vOffset = length(r->readS32());
  out->hOffset = length(r->readS32());
  out->width = length(r->readS32());
  out->height = length(r->readS32());
  if (out->width < 0) out->width = 0;
  if (out->height < 0) out->height = 0;
  out->zOrder = r->readS32();
  for (int32_t& m : out->margins) m = HwpUnitToTwips(static_cast<int16_t>(r->readU16()));
}

// A border's width in twips: none for line type 0; thicknesses up to 13
// are codes of the line-width table, larger values lengths (read as
// unsigned, so a negative one is a length too).
int32_t BorderWidth(uint32_t lineType, int32_t thickness) {
  if (lineType == 0) return 0;
  const uint32_t t = static_cast<uint32_t>(thickness);
  return t <= 13 ? Hwp50ThicknessTwips(t) : t < kHwpSizeLimit ? Twips(t) : Hwp50ThicknessTwips(0);
}

// The 36-byte line segments of a paragraph, at most `count` of them (the
// paragraph header's count) and as many as the record holds.
void ReadLineSegments(const uint8_t* data, uint32_t size, uint32_t count,
                      std::vector<Hwp50LineSegment>* out) {
  Hwp50RecordReader r(data, size);
  const uint32_t n = std::min(count, size / 36);
  out->reserve(n);
  auto length = [&r]() { return HwpUnitToTwips(r.readS32()); };
  for (uint32_t i = 0; i < n; ++i) {
    Hwp50LineSegment s;
    s.textStart = r.readU32();
    s.top = length();
    s.height = length();
    s.textHeight = length();
    s.baseline = length();
    s.spacing = length();
    s.columnStart = length();
    s.width = length();
    s.flags = r.readU32();
    out->push_back(s);
  }
}

// A footnote or endnote shape record.
void ReadNoteShape(const uint8_t* data, uint32_t size, Hwp50NoteShape* out) {
  Hwp50RecordReader r(data, size);
  out->property = r.readU32();
  out->userSymbol = r.readU16();
  out->prefix = r.readU16();
  out->suffix = r.readU16();
  out->startNumber = r.readU16();
  auto length = [&r]() {
    const uint32_t v = r.readU16();
    return v == 0xFFFF ? 0 : Twips16(v);
  };
  out->dividerLength = length();
  out->spaceAbove = length();
  out->spaceBelow = length();
  out->spaceBetween = length();
  if (size > 20) {
    const uint32_t kind = r.readU8();
    out->dividerCompound = static_cast<uint8_t>(Hwp50LineStyle(kind) >> 8);
    out->dividerWidth = Hwp50ThicknessTwips(r.readU8());
  }
  // What follows, by its length: a colour, a colour and one more value, or
  // a 16-bit colour.
  const uint32_t rest = r.remaining();
  if (rest == 4 || rest == 6) {
    out->dividerColour = r.readU32();
    out->hasColour = true;
  } else if (rest == 2) {
    out->dividerColour = r.readU16();
    out->hasColour = true;
  }
}

void ReadPageBorderFill(const uint8_t* data, uint32_t size, Hwp50PageBorderFill* out) {
  Hwp50RecordReader r(data, size);
  out->property = r.readU32();
  for (int32_t& v : out->spacing) v = Twips16(r.readU16());
  out->borderFillId = static_cast<uint16_t>(r.readU16());
}

}  // namespace

bool Hwp50SectionReader::take(Hwp50RecordHeader* header, const uint8_t** data) {
  if (!m_reader.readRecordHeader(header)) return false;
  *data = m_reader.windowAt(m_reader.position());
  return m_reader.skipRecordData(header->size);
}

void Hwp50SectionReader::skipDeeper(uint32_t level) {
  Hwp50RecordHeader h;
  const uint8_t* data;
  while (m_reader.peekRecordHeader(&h) && h.level > level) {
    if (!take(&h, &data)) return;
  }
}

bool Hwp50SectionReader::next(Hwp50Paragraph* out) {
  *out = Hwp50Paragraph();
  if (m_error != 0) return false;
  Hwp50RecordHeader h;
  const uint8_t* data;
  try {
    // Records before the first paragraph, or between paragraphs, that are
    // not paragraph headers are passed over with whatever hangs below them.
    while (m_reader.peekRecordHeader(&h)) {
      if (h.tag == kTagParaHeader) {
        if (!take(&h, &data)) return false;
        Hwp50RecordHeader own = h;
        return readParagraph(own, 0, out) || m_error == 0;
      }
      if (!take(&h, &data)) return false;
      if (h.tag == kTagMemoList && !readMemo(data, h.size)) return false;
    }
  } catch (const std::bad_alloc&) {
    m_error = kHwpNoMemory;
  }
  return false;
}

bool Hwp50SectionReader::readParagraph(const Hwp50RecordHeader& header, int32_t depth,
                                       Hwp50Paragraph* p) {
  uint32_t lineCount = 0, rangeTagCount = 0;
  {
    Hwp50RecordReader r(m_reader.windowAt(m_reader.position() - header.size), header.size);
    // Bits 28, 29 and 31 of the count are flags.
    p->charCount = r.readU32() & 0x4FFFFFFFu;
    r.readU32();  // control mask
    p->paraShapeId = static_cast<uint16_t>(r.readU16());
    p->styleId = static_cast<uint8_t>(r.readU8());
    p->breakKind = static_cast<uint8_t>(r.readU8());
    r.readU16();  // character-shape runs
    rangeTagCount = r.readU16();
    lineCount = r.remaining() >= 2 ? r.readU16() : 0;
  }
  Hwp50RecordHeader h;
  const uint8_t* data;
  size_t nextControl = 0;  // the control anchor the next control header fills
  std::vector<std::pair<uint32_t, uint32_t>> anchors;  // text index, control id
  while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
    if (!take(&h, &data)) return false;
    if (h.level != header.level + 1) continue;  // deeper records of skipped parts
    switch (h.tag) {
      case kTagParaText: {
        readText(data, h.size, p);
        // Extended controls stand in the text as markers; find them again.
        const uint32_t count = h.size / 2;
        for (uint32_t i = 0, at = 0; i < count;) {
          const uint16_t c = Le16(data + 2 * i);
          if (c >= 32 || !IsInlineControl(c)) {
            if (c == 13) break;
            ++i;
            continue;
          }
          if (count - i < kControlUnits) break;
          if (IsExtendedControl(c)) {
            const uint32_t id = static_cast<uint32_t>(Le16(data + 2 * i + 2)) |
                                (static_cast<uint32_t>(Le16(data + 2 * i + 4)) << 16);
            // The text index: the first unit placed at or after position i.
            while (at < p->positions.size() && p->positions[at] < i) ++at;
            anchors.emplace_back(at, id);
          }
          i += kControlUnits;
        }
        break;
      }
      case kTagParaCharShape: {
        Hwp50RecordReader r(data, h.size);
        while (r.remaining() >= 8 && p->runs.size() < kRunLimit) {
          Hwp50Run run;
          run.start = r.readU32();
          run.charShapeId = r.readU32();
          if (m_charShapesKnown && run.charShapeId >= m_charShapes) {
            // A shape DocInfo does not have: the section is damaged.
            m_error = kHwpCorrupt;
            break;
          }
          p->runs.push_back(run);
        }
        break;
      }
      case kTagParaRangeTag: {
        Hwp50RecordReader r(data, h.size);
        for (uint32_t i = 0; i < rangeTagCount && r.remaining() >= 12 && p->rangeTags.size() < kRunLimit; ++i) {
          Hwp50RangeTag t;
          t.start = r.readU32();
          t.end = r.readU32();
          t.tag = r.readU32();
          p->rangeTags.push_back(t);
        }
        break;
      }
      case kTagCtrlHeader: {
        auto control = std::unique_ptr<Hwp50Control>(new Hwp50Control());
        if (h.size >= 4)
          control->id =
              static_cast<uint32_t>(Le16(data)) | (static_cast<uint32_t>(Le16(data + 2)) << 16);
        control->anchor = static_cast<uint32_t>(p->text.size());
        for (size_t k = nextControl; k < anchors.size(); ++k) {
          if (anchors[k].second == control->id) {
            control->anchor = anchors[k].first;
            nextControl = k + 1;
            break;
          }
        }
        if (depth >= kHwpNestLimit) {
          skipDeeper(h.level);
        } else {
          readControl(h, depth, control.get());
        }
        p->controls.push_back(std::move(control));
        break;
      }
      case kTagListHeader:
        // A list hanging straight below a body paragraph, outside any
        // control: the section's master page, kept after its last
        // paragraph. One a section is read; any more are passed over.
        if (depth == 0 && !m_trailingMasterRead) {
          m_trailingMasterRead = true;
          readList(h.level, depth + 1, &m_trailingMaster);
        }
        break;
      case kTagParaLineSeg:
        // The writer's lines of body paragraphs: where its pages and columns
        // began. Those of lists (cells, boxes, notes) give their height only.
        if (p->lines.empty() && p->laidHeight == 0) {
          std::vector<Hwp50LineSegment> lines;
          ReadLineSegments(data, h.size, lineCount, &lines);
          for (const Hwp50LineSegment& l : lines) p->laidHeight += int64_t{l.textHeight} + l.spacing;
          if (depth == 0) p->lines = std::move(lines);
        }
        break;
      default:
        break;
    }
  }
  return m_reader.error() == 0;
}

bool Hwp50SectionReader::readMemo(const uint8_t* data, uint32_t size) {
  // The memo's id, then its paragraph list: a list header with the count,
  // and the paragraphs; their texts are the memo's lines.
  const uint32_t id = size >= 4 ? Le32(data) : 0;
  Hwp50RecordHeader h;
  const uint8_t* own;
  uint32_t count = 0;
  if (m_reader.peekRecordHeader(&h) && h.tag == kTagListHeader) {
    if (!take(&h, &own)) return false;
    count = h.size >= 4 ? Le32(own) : 0;
    if (count > kMemoParagraphLimit) {
      m_error = kHwpCorrupt;
      return false;
    }
  }
  std::u16string text;
  for (uint32_t i = 0; i < count && m_reader.peekRecordHeader(&h) && h.tag == kTagParaHeader; ++i) {
    if (!take(&h, &own)) return false;
    Hwp50Paragraph p;
    const Hwp50RecordHeader header = h;
    if (!readParagraph(header, 1, &p)) return false;
    if (i > 0) text.push_back(u'\n');
    for (char16_t c : p.text) text.push_back(c >= 32 || c == 9 ? c : c == 11 ? u'\n' : u' ');
  }
  if (id != 0 && m_memos.size() < 65535) m_memos.emplace_back(id, std::move(text));
  return true;
}

void Hwp50SectionReader::readText(const uint8_t* data, uint32_t size, Hwp50Paragraph* p) {
  const uint32_t count = size / 2;
  p->text.reserve(count);
  p->positions.reserve(count);
  auto put = [p](uint16_t unit, uint32_t pos) {
    p->text.push_back(static_cast<char16_t>(unit));
    p->positions.push_back(pos);
  };
  for (uint32_t i = 0; i < count;) {
    const uint16_t c = Le16(data + 2 * i);
    if (c >= 32) {
      // The format's private-use characters (U+F0000 on: a high surrogate
      // DB80-DB8F with its low one) become the character the table gives
      // them; a pair the table has no character for stays as it is, and one
      // past the table's end has no meaning: a replacement character stands
      // for it.
      if (c >= 0xDB80 && c <= 0xDB8F && i + 1 < count) {
        const uint16_t low = Le16(data + 2 * (i + 1));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          const uint32_t index = (static_cast<uint32_t>(c & 0xF) << 10) + (low - 0xDC00u);
          const uint16_t mapped = HwpPrivateUseChar(index);
          if (index >= kHwpPrivateUseEntries || mapped != kHwpNoPrivateUseChar) {
            if (index < kHwpPrivateUseEntries)
              p->privateUse.push_back(static_cast<uint32_t>(p->text.size()));
            put(index >= kHwpPrivateUseEntries ? 0xFFFD : mapped, i);
            i += 2;
            continue;
          }
        }
      }
      put(MapCode(c), i);
      ++i;
      continue;
    }
    if (IsInlineControl(c)) {
      if (count - i < kControlUnits) break;
      if (c == 9) put(9, i);
      if (c == 4 && p->fieldEnds.size() < 65535)
        p->fieldEnds.push_back(static_cast<uint32_t>(p->text.size()));
      i += kControlUnits;
      continue;
    }
    if (c == 13) break;
    if (c == 10) put(11, i);
    if (c == 24) put(u'-', i);
    if (c == 30) put(0x00A0, i);
    if (c == 31) put(u' ', i);
    ++i;
  }
}

void Hwp50SectionReader::readControl(const Hwp50RecordHeader& header, int32_t depth,
                                     Hwp50Control* c) {
  const uint8_t* own = m_reader.windowAt(m_reader.position() - header.size);
  Hwp50RecordReader r(own, header.size);
  r.readU32();  // the id, read by the caller
  Hwp50RecordHeader h;
  const uint8_t* data;
  // A field's command (after two property words) longer than the format
  // allows: the record is damaged.
  if ((c->id >> 24) == '%' && header.size >= 11 && Le16(own + 9) > kHwpNameLimit) {
    m_error = kHwpCorrupt;
    skipDeeper(header.level);
    return;
  }
  switch (c->id) {
    case HwpCtrlId('s', 'e', 'c', 'd'): {
      c->property = r.readU32();
      Hwp50SectionValues& v = c->sectionValues;
      if (r.remaining() >= 12) {
        v.columnGap = Twips16(r.readU16());
        v.verticalGrid = Twips16(r.readU16());
        v.horizontalGrid = Twips16(r.readU16());
        v.defaultTabStop = r.readU32() / 10;
        v.numberingParaShape = static_cast<uint16_t>(r.readU16());
        if (r.remaining() >= 8) {
          for (uint16_t& w : v.further) w = static_cast<uint16_t>(r.readU16());
          if (r.remaining() == 10) {
            v.tail32[0] = r.readU32();
            v.tail32[1] = r.readU32();
            v.tail16 = static_cast<uint16_t>(r.readU16());
          }
        }
      }
      while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
        if (!take(&h, &data)) return;
        // Master pages: one list for each of the top three property bits
        // set, after the page's own records.
        const size_t masters = ((c->property >> 29) & 1) + ((c->property >> 30) & 1) +
                               ((c->property >> 31) & 1);
        if (h.tag == kTagListHeader && h.level == header.level + 1 &&
            c->masterPages.size() < masters) {
          c->masterPages.emplace_back();
          readList(h.level, depth + 1, &c->masterPages.back());
          continue;
        }
        if (h.level != header.level + 1) continue;
        if (h.tag == kTagFootnoteShape && c->noteShapes.size() < 2) {
          c->noteShapes.emplace_back();
          ReadNoteShape(data, h.size, &c->noteShapes.back());
          continue;
        }
        if (h.tag == kTagPageBorderFill && c->pageBorderFills.size() < 3) {
          c->pageBorderFills.emplace_back();
          ReadPageBorderFill(data, h.size, &c->pageBorderFills.back());
          continue;
        }
        if (h.tag != kTagPageDef || c->pageDef) continue;
        Hwp50RecordReader d(data, h.size);
        c->pageDef.reset(new Hwp50PageDef());
        Hwp50PageDef& def = *c->pageDef;
        int32_t* fields[] = {&def.width,  &def.height, &def.left,   &def.right, &def.top,
                             &def.bottom, &def.header, &def.footer, &def.gutter};
        for (int32_t* f : fields) *f = d.remaining() >= 4 ? Twips(d.readU32()) : 0;
        def.property = d.remaining() >= 4 ? d.readU32() : 0;
      }
      return;
    }
    case HwpCtrlId('c', 'o', 'l', 'd'): {
      c->columnDef.reset(new Hwp50ColumnDef());
      Hwp50ColumnDef& def = *c->columnDef;
      def.property = r.readU16();
      if (def.property == 65535) def.property = 0;
      const int32_t n = def.count();
      def.gap = r.remaining() >= 2 ? Twips16(r.readU16()) : 0;
      if ((def.property & 0x1000) == 0) {
        // Columns of their own widths: widths and gaps in turn, no gap
        // after the last column.
        for (int32_t i = 0; i < n && r.remaining() >= 2; ++i) {
          def.widths.push_back(r.readU16());
          if (i + 1 < n && r.remaining() >= 2) def.gaps.push_back(r.readU16());
        }
        if (def.widths.size() != static_cast<size_t>(n) || n < 2) def.widths.clear();
      }
      r.readU16();  // a second property word
      if (r.remaining() >= 6) {
        def.separatorKind = static_cast<uint8_t>(r.readU8());
        def.separatorWidth = static_cast<uint8_t>(r.readU8());
        def.separatorColour = r.readU32();
      }
      skipDeeper(header.level);
      return;
    }
    case HwpCtrlId('h', 'e', 'a', 'd'):
    case HwpCtrlId('f', 'o', 'o', 't'):
    case HwpCtrlId('f', 'n', ' ', ' '):
    case HwpCtrlId('e', 'n', ' ', ' '):
      c->property = r.readU32();
      while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
        if (h.tag == kTagParaHeader && h.level == header.level + 1) {
          readList(h.level, depth + 1, &c->list);
          continue;
        }
        if (!take(&h, &data)) return;
      }
      return;
    case HwpCtrlId('t', 'b', 'l', ' '):
      readTable(header, depth, c);
      return;
    case HwpCtrlId('g', 's', 'o', ' '):
      ReadPlacement(&r, &c->placement);
      readObjectText(header, depth, c);
      return;
    case HwpCtrlId('e', 'q', 'e', 'd'):
      ReadPlacement(&r, &c->placement);
      while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
        if (!take(&h, &data)) return;
        if (h.tag != kTagEquation || !c->script.empty() || c->scriptRefused) continue;
        Hwp50RecordReader e(data, h.size);
        e.readU32();
        const uint32_t length = e.readU16();
        if (length > kHwpNameLimit || length > e.remaining() / 2) {
          c->scriptRefused = true;
          continue;
        }
        for (uint32_t i = 0; i < length; ++i)
          c->script.push_back(static_cast<char16_t>(e.readU16()));
        // The size of its characters and their colour.
        if (e.remaining() >= 8) {
          const uint32_t size = e.readU32();
          c->equationSize = size < kHwpSizeLimit ? Twips(size) : 0;
          c->equationColour = e.readU32();
        }
      }
      return;
    case HwpCtrlId('a', 't', 'n', 'o'):
      c->property = r.readU32();
      c->number = r.remaining() >= 2 ? static_cast<uint16_t>(r.readU16()) : 0;
      c->numberUser = r.remaining() >= 2 ? static_cast<uint16_t>(r.readU16()) : 0;
      c->numberPrefix = r.remaining() >= 2 ? static_cast<uint16_t>(r.readU16()) : 0;
      c->numberSuffix = r.remaining() >= 2 ? static_cast<uint16_t>(r.readU16()) : 0;
      skipDeeper(header.level);
      return;
    case HwpCtrlId('%', 'h', 'l', 'k'): {
      c->property = r.readU32();
      r.readU8();
      const uint32_t length = r.readU16();
      if (length <= kHwpNameLimit && length <= r.remaining() / 2) {
        for (uint32_t i = 0; i < length; ++i)
          c->script.push_back(static_cast<char16_t>(r.readU16()));
      }
      skipDeeper(header.level);
      return;
    }
    case HwpCtrlId('%', '%', 'm', 'e'): {
      // A memo field: its command names the author between its fifth and
      // sixth '/'; the memo's id follows.
      c->property = 0;
      r.readU32();
      r.readU8();
      const uint32_t length = r.readU16();
      if (length <= kHwpNameLimit && length <= r.remaining() / 2) {
        uint32_t slashes = 0;
        for (uint32_t i = 0; i < length; ++i) {
          const char16_t unit = static_cast<char16_t>(r.readU16());
          if (unit == u'/') {
            ++slashes;
          } else if (slashes == 5) {
            c->script.push_back(unit);
          }
        }
        r.readU32();
        c->memoId = r.remaining() >= 4 ? r.readU32() : 0;
      }
      skipDeeper(header.level);
      return;
    }
    case HwpCtrlId('b', 'o', 'k', 'm'):
    case HwpCtrlId('%', 'b', 'm', 'k'):
      // A bookmark, at a point or over the text of its field: its name is
      // in the control data record below.
      while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
        if (!take(&h, &data)) return;
        if (h.tag != kTagCtrlData || h.level != header.level + 1 || c->named) continue;
        Hwp50RecordReader b(data, h.size);
        b.skipbytes(10);
        if (b.remaining() < 2) continue;
        const uint32_t length = b.readU16();
        if (length > kHwpNameLimit) {
          // A name past the format's bound: the record is damaged.
          m_error = kHwpCorrupt;
          return;
        }
        if (length > b.remaining() / 2) continue;
        for (uint32_t i = 0; i < length; ++i) c->script.push_back(static_cast<char16_t>(b.readU16()));
        c->named = true;
      }
      return;
    case HwpCtrlId('i', 'd', 'x', 'm'): {
      // An index mark: two texts (a length, then its characters), not
      // shown. A length past the format's bound: the record is damaged.
      for (int text = 0; text < 2 && r.remaining() >= 2; ++text) {
        const uint32_t length = r.readU16();
        if (length > kHwpNameLimit) {
          m_error = kHwpCorrupt;
          break;
        }
        if (length > r.remaining() / 2) break;
        r.skipbytes(2 * length);
      }
      skipDeeper(header.level);
      return;
    }
    case HwpCtrlId('t', 'd', 'u', 't'): {
      // A main text with a smaller text over it: the main text stands in
      // the line.
      const uint32_t length = r.readU16();
      if (length <= kHwpNameLimit && length <= r.remaining() / 2) {
        for (uint32_t i = 0; i < length; ++i) c->script.push_back(static_cast<char16_t>(r.readU16()));
      }
      skipDeeper(header.level);
      return;
    }
    case HwpCtrlId('n', 'w', 'n', 'o'):
      c->property = r.readU32();
      c->number = static_cast<uint16_t>(r.readU16());
      skipDeeper(header.level);
      return;
    case HwpCtrlId('p', 'g', 'h', 'd'):
      c->property = r.remaining() >= 4 ? r.readU32() : 0;
      skipDeeper(header.level);
      return;
    case HwpCtrlId('p', 'g', 'n', 'p'):
      c->property = r.readU32();
      for (int i = 0; i < 3; ++i) r.readU16();
      c->dash = r.remaining() >= 2 ? static_cast<uint16_t>(r.readU16()) : 0;
      skipDeeper(header.level);
      return;
    default:
      skipDeeper(header.level);
      return;
  }
}

void Hwp50SectionReader::readList(uint32_t level, int32_t depth, std::vector<Hwp50Paragraph>* out) {
  Hwp50RecordHeader h;
  const uint8_t* data;
  while (m_reader.peekRecordHeader(&h) && h.tag == kTagParaHeader && h.level == level) {
    if (!take(&h, &data)) return;
    Hwp50Paragraph p;
    const bool ok = readParagraph(h, depth, &p);
    out->push_back(std::move(p));
    if (!ok) return;
  }
}

bool Hwp50Shape::isGroup() const { return kind == HwpCtrlId('$', 'c', 'o', 'n'); }

namespace {

constexpr uint32_t kMaxShapesPerObject = 4096;
constexpr size_t kMaxGroupDepth = 64;

// Every component but a picture or an OLE object may be drawn: the kind
// record that follows it says what it is (a connector carries a line
// record), and one without a kind record shows nothing.
bool IsDrawnKind(uint32_t kind) {
  return kind != HwpCtrlId('$', 'p', 'i', 'c') && kind != HwpCtrlId('$', 'o', 'l', 'e');
}

double LeDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return std::isfinite(d) ? d : 0.0;
}

// Drops a group's members that never got their kind record, and groups
// left empty; false when the shape itself shows nothing.
bool Prune(Hwp50Shape* shape) {
  if (!shape->isGroup()) {
    if (shape->picture != nullptr && shape->picture->binId == 0) return false;
    return shape->complete;
  }
  auto& kids = shape->children;
  kids.erase(std::remove_if(kids.begin(), kids.end(),
                            [](std::unique_ptr<Hwp50Shape>& k) { return !Prune(k.get()); }),
             kids.end());
  shape->complete = !kids.empty();
  return shape->complete;
}

// A shape's rotation and flips on the page: its own angle (the rotation of
// its last matrix pair after its flips), carried through the containers
// around it, innermost first; `parents` runs from the outermost container.
void CarryTransforms(Hwp50Shape* shape, const std::vector<Hwp50Shape*>& parents) {
  if (shape->matrices.empty()) return;
  HwpGroupStack stack;
  for (const Hwp50Shape* p : parents) {
    if (p->matrices.empty()) return;
    const std::array<double, 12>& m = p->matrices.back();
    stack.push((p->flips & 1) != 0, (p->flips & 2) != 0,
               HwpMatrix(m[6], m[7], m[8], m[9], m[10], m[11]));
  }
  const size_t depth = shape->matrices.size();
  const std::array<double, 12>& own = shape->matrices.back();
  if (shape->kind != HwpCtrlId('$', 'c', 'u', 'r')) {
    const int32_t angle =
        HwpFlippedAngle(HwpMatrix(own[6], own[7], own[8], own[9], own[10], own[11]), shape->flips);
    shape->rotation = stack.combinedRotation(depth, ((angle % 360) + 360) % 360);
  }
  if (!shape->isGroup()) shape->flips = stack.combinedFlips(depth, shape->flips);
}

}  // namespace

void Hwp50SectionReader::readObjectText(const Hwp50RecordHeader& header, int32_t depth,
                                        Hwp50Control* c) {
  Hwp50RecordHeader h;
  const uint8_t* data;
  // The shape whose component record stands at each level below the
  // control, and the one a text-box list header opened (its paragraphs
  // follow at that header's level).
  std::vector<Hwp50Shape*> open;
  Hwp50Shape* textOwner = nullptr;
  uint32_t textLevel = 0;
  uint32_t shapes = 0;
  // A top-level picture or OLE object, read into the control's own record.
  uint32_t topKind = 0;
  while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
    if (h.tag == kTagParaHeader && depth + 1 < kHwpNestLimit) {
      const bool boxed = textOwner != nullptr && h.level == textLevel;
      readList(h.level, depth + 1, boxed ? &textOwner->text : &c->list);
      continue;
    }
    if (!take(&h, &data)) return;
    if (h.tag == kTagParaHeader) skipDeeper(h.level);
    const size_t at = h.level - header.level - 1;  // 0 for the object's own shape
    if (h.tag == kTagListHeader && at == 0 && topKind == 0 && h.size >= 18) {
      // The caption before the shape: its side, width and gap. The side is
      // in the caption's own property, past the list's (text direction and
      // alignment, 0 for a plain caption): read from the list's, every
      // caption stood on the left.
      Hwp50RecordReader k(data, h.size);
      k.readU32();
      k.readU32();  // the list's property
      c->captionSide = static_cast<int32_t>(k.readU32() & 3);
      const uint32_t width = k.readU32();
      c->captionWidth = width < kHwpSizeLimit ? Twips(width) : 0;
      c->captionGap = Twips16(k.readU16());
      continue;
    }
    if (h.tag == kTagShapeComponent && h.size >= 4) {
      textOwner = nullptr;
      if (at == 0) {
        topKind = Le32(data);
        const bool ole = topKind == HwpCtrlId('$', 'o', 'l', 'e');
        if ((ole || topKind == HwpCtrlId('$', 'p', 'i', 'c')) && c->picture == nullptr) {
          c->picture.reset(new Hwp50Picture());
          c->picture->ole = ole;
          // Its turn and flips from the component.
          Hwp50Shape component;
          if (readShapeComponent(data, h.size, false, &component)) {
            CarryTransforms(&component, {});
            c->picture->rotation = component.rotation;
            c->picture->flips = component.flips;
            c->picture->componentFill = component.fillType;
            c->picture->componentShadow = component.shadowKind;
            c->picture->componentShadowColour = component.shadowColour;
            c->picture->componentShadowTransparency = component.shadowTransparency;
          }
        }
        open.clear();
        if (IsDrawnKind(topKind) && c->shape == nullptr && c->picture == nullptr) {
          c->shape.reset(new Hwp50Shape());
          if (readShapeComponent(data, h.size, false, c->shape.get())) {
            CarryTransforms(c->shape.get(), {});
            open.push_back(c->shape.get());
            ++shapes;
          } else {
            c->shape.reset();
          }
        }
        continue;
      }
      // A member of the group one level up; deeper groups than the cap
      // and members past the cap are dropped.
      if (at > open.size() || at > kMaxGroupDepth || shapes >= kMaxShapesPerObject) continue;
      open.resize(at);
      Hwp50Shape* parent = open.back();
      if (!parent->isGroup()) continue;
      std::unique_ptr<Hwp50Shape> member(new Hwp50Shape());
      if (!readShapeComponent(data, h.size, true, member.get())) continue;
      CarryTransforms(member.get(), open);
      const uint32_t kind = member->kind;
          if (kind == HwpCtrlId('$', 'p', 'i', 'c') || kind == HwpCtrlId('$', 'o', 'l', 'e')) {
        member->picture.reset(new Hwp50Picture());
        member->picture->ole = kind == HwpCtrlId('$', 'o', 'l', 'e');
        member->picture->rotation = member->rotation;
        member->picture->flips = member->flips;
      }
      ++shapes;
      open.push_back(member.get());
      parent->children.push_back(std::move(member));
      continue;
    }
    if (at == 1 && c->picture != nullptr && c->picture->binId == 0) {
      if (h.tag == kTagPicture && topKind == HwpCtrlId('$', 'p', 'i', 'c'))
        readPictureRecord(data, h.size, c->picture.get());
      if (h.tag == kTagOle && topKind == HwpCtrlId('$', 'o', 'l', 'e'))
        readOleRecord(data, h.size, c->picture.get());
      continue;
    }
    // Kind records and text-box headers belong to the shape one level up.
    if (at == 0 || at > open.size()) continue;
    Hwp50Shape* owner = open[at - 1];
    if (h.tag == kTagListHeader && h.size >= 16 && !owner->isGroup()) {
      Hwp50RecordReader k(data, h.size);
      k.readU32();  // paragraph count: the paragraphs follow at their level
      owner->textBox = true;
      owner->textProperty = k.readU32();
      for (int32_t& m : owner->textMargins) m = Twips16(k.readU16());
      textOwner = owner;
      textLevel = h.level;
      continue;
    }
    if (h.tag == kTagCtrlData && h.size >= 22 && owner->link.empty()) {
      // A shape carrying a hyperlink: five words, then the command.
      Hwp50RecordReader k(data, h.size);
      k.skipbytes(20);
      uint32_t n = k.readU16();
      if (n > (h.size - 22) / 2) n = (h.size - 22) / 2;
      if (n <= kHwpNameLimit) {
        for (uint32_t i = 0; i < n; ++i) owner->link.push_back(static_cast<char16_t>(k.readU16()));
      }
      continue;
    }
    readShapeKind(h, data, owner);
  }
  // A picture, OLE or drawn shape without its own record shows nothing.
  if (c->picture != nullptr && c->picture->binId == 0) c->picture.reset();
  if (c->shape != nullptr && !Prune(c->shape.get())) c->shape.reset();
}

bool Hwp50SectionReader::readShapeComponent(const uint8_t* data, uint32_t size, bool child,
                                            Hwp50Shape* shape) {
  // The fixed part: the id (twice at the top), offsets, group level and
  // version, four sizes, flips, rotation and its centre, the matrix count,
  // the translation, then a scale and a rotation matrix per count.
  const uint32_t base = child ? 4 : 8;
  if (size < base + 92) return false;
  shape->kind = Le32(data);
  const uint8_t* p = data + base;
  shape->xOffset = static_cast<int32_t>(Le32(p));
  shape->yOffset = static_cast<int32_t>(Le32(p + 4));
  shape->originalWidth = Le32(p + 12);
  shape->originalHeight = Le32(p + 16);
  shape->flips = Le32(p + 28) & 3;
  shape->rotation = static_cast<int16_t>(Le16(p + 32));
  const uint32_t count = Le16(p + 42);
  if (count > kMatrixCountLimit) {
    // More pairs than the format allows: the record is damaged.
    m_error = kHwpCorrupt;
    return false;
  }
  const uint64_t pairs = base + 92 + 96ull * count;
  if (count > kMaxGroupDepth + 1 || pairs > size) return false;
  shape->earlySize = m_version == 0x05000000u || (m_version >= 0x05000003u && m_version <= 0x05000006u);
  for (uint32_t i = 0; i < count; ++i) {
    std::array<double, 12> m;
    const uint8_t* q = p + 92 + 96 * i;
    for (int k = 0; k < 6; ++k) m[k] = LeDouble(q + 8 * k);
    for (int k = 0; k < 6; ++k) m[6 + k] = LeDouble(q + 48 + 8 * k);
    shape->matrices.push_back(m);
  }
  if (shape->isGroup()) {
    // A container's child count follows its matrices; its members come as
    // records of their own.
    if (pairs + 2 <= size && Le16(data + pairs) > kContainerChildLimit) {
      m_error = kHwpCorrupt;
      return false;
    }
    return true;
  }
  if (pairs + 17 > size) return true;
  // The line and fill part follows the matrices.
  Hwp50RecordReader r(data + pairs, static_cast<uint32_t>(size - pairs));
  shape->lineColour = r.readU32();
  const int32_t thickness = r.readS32();
  shape->lineProperty = r.readU32();
  r.readU8();  // outline style
  shape->fillType = r.readU32();
  // Arrowheads: kinds in bits 10-15 and 16-21, sizes in 22-25 and 26-29.
  static const uint8_t kArrowKinds[9] = {1, 2, 3, 4, 5, 4, 4, 5, 4};
  static const uint8_t kArrowSizes[8] = {4, 7, 2, 5, 8, 3, 6, 9};
  const uint32_t lp = shape->lineProperty;
  const uint32_t startKind = (lp >> 10) & 0x3F, endKind = (lp >> 16) & 0x3F;
  const uint32_t startSize = (lp >> 22) & 0xF, endSize = (lp >> 26) & 0xF;
  shape->startArrow = startKind >= 1 && startKind <= 9 ? kArrowKinds[startKind - 1] : 0;
  shape->endArrow = endKind >= 1 && endKind <= 9 ? kArrowKinds[endKind - 1] : 0;
  shape->startArrowSize = startSize >= 1 && startSize <= 8 ? kArrowSizes[startSize - 1] : 1;
  shape->endArrowSize = endSize >= 1 && endSize <= 8 ? kArrowSizes[endSize - 1] : 1;
  // Thicknesses above 13 are lengths; the others (negative ones too) are
  // codes by their low byte, no line past the table.
  shape->lineWidth = thickness > 13
                         ? (static_cast<uint32_t>(thickness) < kHwpSizeLimit
                                ? Twips(static_cast<uint32_t>(thickness))
                                : Hwp50ThicknessTwips(0))
                         : Hwp50ThicknessTwips(static_cast<uint32_t>(thickness) & 0xFF);
  if ((shape->fillType & 1) != 0 && r.remaining() >= 12) {
    shape->backColour = r.readU32();
    shape->patternColour = r.readU32();
    shape->patternType = r.readS32();
  }
  if ((shape->fillType & 4) != 0 && r.remaining() >= 29) Hwp50ReadGradient(&r, &shape->gradient);
  if ((shape->fillType & 2) != 0 && r.remaining() >= 6) {
    r.readU8();  // image fill kind
    shape->fillBrightness = static_cast<int8_t>(r.readU8());
    shape->fillContrast = static_cast<int8_t>(r.readU8());
    shape->fillEffect = static_cast<uint8_t>(r.readU8());
    shape->fillBinId = static_cast<uint16_t>(r.readU16());
  }
  // Then, as far as the record reaches: a word (and a byte when it is not
  // 0), the transparencies of the fills, the effects block with the
  // shadow, the line and shadow transparencies.
  if (r.remaining() < 4) return true;
  if (r.readU32() != 0 && r.remaining() >= 1) r.readU8();
  if ((shape->fillType & 1) != 0 && r.remaining() >= 1) shape->fillTransparency = static_cast<uint8_t>(r.readU8());
  if ((shape->fillType & 4) != 0 && r.remaining() >= 1) shape->fillTransparency = static_cast<uint8_t>(r.readU8());
  if ((shape->fillType & 2) != 0 && r.remaining() >= 1) shape->imageTransparency = static_cast<uint8_t>(r.readU8());
  if (r.remaining() < 20) return true;
  shape->shadowKind = static_cast<uint16_t>(r.readU16());
  r.readU16();
  shape->shadowColour = r.readU32();
  r.skipbytes(12);
  if (r.remaining() >= 1) shape->lineTransparency = static_cast<uint8_t>(r.readU8());
  if (r.remaining() >= 1) shape->shadowTransparency = static_cast<uint8_t>(r.readU8());
  return true;
}

void Hwp50SectionReader::readShapeKind(const Hwp50RecordHeader& h, const uint8_t* data,
                                       Hwp50Shape* shape) {
  if (shape->complete || shape->isGroup()) return;
  Hwp50RecordReader k(data, h.size);
  // The record's tag says what the shape is, whatever its component's id:
  // a connector is drawn from its line record. A picture or OLE object
  // reads only its own record.
  if (shape->picture != nullptr && h.tag != kTagPicture && h.tag != kTagOle) return;
  if (h.tag == kTagRectangle && h.size >= 1) {
    shape->kind = HwpCtrlId('$', 'r', 'e', 'c');
    shape->curvature = static_cast<uint8_t>(k.readU8());
    shape->complete = true;
  } else if (h.tag == kTagEllipse && h.size >= 4) {
    shape->kind = HwpCtrlId('$', 'e', 'l', 'l');
    shape->arc = (k.readU32() & 2) != 0;
    shape->complete = true;
  } else if (h.tag == kTagLine && h.size >= 16) {
    shape->kind = HwpCtrlId('$', 'l', 'i', 'n');
    for (int32_t& v : shape->ends) v = k.readS32();
    shape->reversed = h.size >= 18 && k.readU16() != 0;
    shape->complete = true;
  } else if (h.tag == kTagArc && h.size >= 25) {
    shape->kind = HwpCtrlId('$', 'a', 'r', 'c');
    k.readU8();  // arc kind
    const int32_t cx = k.readS32(), cy = k.readS32();
    const int32_t x1 = k.readS32(), y1 = k.readS32();
    const int32_t x2 = k.readS32(), y2 = k.readS32();
    // The quarter the arc takes around its centre, as flips of the preset.
    uint32_t flips = 0;
    if (cx > x1 && cy < y2) {
      flips = 3;
    } else if (cy < y1) {
      flips = cx < x2 ? 2 : 0;
    } else if (cy > y1) {
      flips = cx > x2 ? 1 : 0;
    }
    shape->flips ^= flips;
    shape->complete = true;
  } else if (h.tag == kTagPolygon || h.tag == kTagCurve) {
    const bool curve = h.tag == kTagCurve;
    const int32_t n = h.size >= 4 ? k.readS32() : 0;
    // The points, then for curves a kind per segment.
    const uint64_t need = 4 + 8ull * static_cast<uint64_t>(n > 0 ? n : 0) +
                          (curve && n > 1 ? static_cast<uint64_t>(n - 1) : 0);
    // A count outside 1..8,192 or past the record: no shape.
    if (n < 1 || n > 8192 || need > h.size) return;
    shape->points.resize(static_cast<size_t>(n));
    for (auto& pt : shape->points) {
      pt[0] = k.readS32();
      pt[1] = k.readS32();
    }
    if (curve) {
      shape->curved.resize(static_cast<size_t>(n - 1));
      for (uint8_t& c : shape->curved) c = static_cast<uint8_t>(k.readU8() != 0);
    }
    shape->pathWidth = static_cast<int32_t>(std::min<uint32_t>(shape->originalWidth, kHwpSizeLimit));
    shape->pathHeight = static_cast<int32_t>(std::min<uint32_t>(shape->originalHeight, kHwpSizeLimit));
    shape->kind = curve ? HwpCtrlId('$', 'c', 'u', 'r') : HwpCtrlId('$', 'p', 'o', 'l');
    shape->closedPath = !curve;
    shape->complete = true;
  } else if (h.tag == kTagPicture && shape->picture && !shape->picture->ole) {
    readPictureRecord(data, h.size, shape->picture.get());
    shape->complete = shape->picture->binId != 0;
  } else if (h.tag == kTagOle && shape->picture && shape->picture->ole) {
    readOleRecord(data, h.size, shape->picture.get());
    shape->complete = shape->picture->binId != 0;
  }
}

void Hwp50ShapeRect(const Hwp50Shape& shape, int32_t* left, int32_t* top, int32_t* right,
                    int32_t* bottom) {
  if (shape.hasRect) {
    *left = shape.rect[0];
    *top = shape.rect[1];
    *right = shape.rect[2];
    *bottom = shape.rect[3];
    return;
  }
  const double w = shape.originalWidth < kHwpSizeLimit ? shape.originalWidth : 0;
  const double h = shape.originalHeight < kHwpSizeLimit ? shape.originalHeight : 0;
  double xs[4] = {0, w, w, 0};
  double ys[4] = {0, 0, h, h};
  // Each level's rotation times its scale, the shape's own level first.
  for (size_t i = shape.matrices.size(); i-- > 0;) {
    const std::array<double, 12>& m = shape.matrices[i];
    const double* S = m.data();
    const double* R = m.data() + 6;
    const double p00 = R[0] * S[0] + R[1] * S[3], p01 = R[0] * S[1] + R[1] * S[4];
    const double p02 = R[0] * S[2] + R[1] * S[5] + R[2];
    const double p10 = R[3] * S[0] + R[4] * S[3], p11 = R[3] * S[1] + R[4] * S[4];
    const double p12 = R[3] * S[2] + R[4] * S[5] + R[5];
    for (int k = 0; k < 4; ++k) {
      const double x = xs[k], y = ys[k];
      xs[k] = std::trunc(p00 * x + p01 * y + std::trunc(p02));
      ys[k] = std::trunc(p10 * x + p11 * y + std::trunc(p12));
    }
  }
  double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, xs[k]);
    maxX = std::max(maxX, xs[k]);
    minY = std::min(minY, ys[k]);
    maxY = std::max(maxY, ys[k]);
  }
  const double cx = minX + std::floor((maxX - minX + 1) / 2);
  const double cy = minY + std::floor((maxY - minY + 1) / 2);
  // Its size: its own scale times that of every group around it (a group
  // stretched after its members were drawn stretches them too).
  double sx = 1, sy = 1;
  for (const std::array<double, 12>& m : shape.matrices) {
    sx *= m[0];
    sy *= m[4];
  }
  // The first versions stored a picture's or text box's size before its
  // own rotation and flips: that level's rotation-and-flip matrix scales
  // it again.
  if (shape.earlySize && !shape.matrices.empty() &&
      (shape.picture != nullptr || shape.textBox || shape.kind == HwpCtrlId('$', 'p', 'i', 'c') ||
       shape.kind == HwpCtrlId('$', 'o', 'l', 'e'))) {
    const std::array<double, 12>& last = shape.matrices.back();
    sx *= last[6] * ((shape.flips & 1) != 0 ? -1 : 1);
    sy *= last[10] * ((shape.flips & 2) != 0 ? -1 : 1);
  }
  const double hw = std::fabs(w * sx / 2), hh = std::fabs(h * sy / 2);
  const double dx = shape.xOffset, dy = shape.yOffset;
  // Positions held within a few pages either side of the paper.
  auto twips = [](double v) {
    v = std::trunc(v);
    if (v < -8.0 * kHwpSizeLimit) v = -8.0 * kHwpSizeLimit;
    if (v > 8.0 * kHwpSizeLimit) v = 8.0 * kHwpSizeLimit;
    return HwpUnitToTwips(static_cast<int32_t>(v));
  };
  *left = twips(cx - hw + dx);
  *top = twips(cy - hh + dy);
  *right = twips(cx + hw + dx);
  *bottom = twips(cy + hh + dy);
}

void Hwp50SectionReader::readPictureRecord(const uint8_t* data, uint32_t size,
                                           Hwp50Picture* picture) {
  if (size < 73) return;
  Hwp50RecordReader r(data, size);
  picture->borderColour = r.readU32();
  const int32_t thickness = r.readS32();
  picture->borderKind = r.readU32() & 0x3F;
  picture->borderWidth = BorderWidth(picture->borderKind, thickness);
  // The corners of the picture's own rectangle: its extent is the far one.
  int32_t right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    right = std::max(right, r.readS32());
    bottom = std::max(bottom, r.readS32());
  }
  picture->imageRight = right;
  picture->imageBottom = bottom;
  for (int32_t& v : picture->crop) v = r.readS32();
  for (int32_t& m : picture->innerMargins) m = Twips16(r.readU16());
  // The contrast byte comes first, then the brightness: a watermark made
  // light (contrast down, brightness up) read the other way round came out
  // dark, hiding the text in front of it where the writer's own picture of
  // the page shows it light.
  picture->contrast = static_cast<int8_t>(r.readS8());
  picture->brightness = static_cast<int8_t>(r.readS8());
  picture->effect = static_cast<uint8_t>(r.readU8());
  picture->binId = static_cast<uint16_t>(r.readU16());
  if (picture->binId == 0xFFFF) picture->binId = 0;
  if (size <= 73) return;
  // Border transparency, instance id, then the effect flags and blocks in
  // bit order: shadow, glow, soft edge, reflection.
  picture->borderTransparency = static_cast<uint8_t>(r.readU8());
  if (size <= 82) return;
  r.readU32();
  picture->effects = r.readU32() & 0x0F;
  auto f32 = [&r]() {
    const uint32_t bits = r.readU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
  };
  // A colour block: its type, the colour, a count of colour effects and,
  // for one effect, its type and value. Colours with one effect stand for
  // the format's theme colours.
  auto colour = [&r]() {
    r.readU32();
    uint32_t c = r.readU32();
    if (r.readU32() == 1) {
      r.readU32();
      r.readU32();
      static const uint32_t kMap[6][2] = {{0x699B37, 0x69C111}, {0xCA56A7, 0xF62BB8},
                                          {0xE9AE2B, 0xFFC900}, {0xC75252, 0xF32626},
                                          {0x315F97, 0x0B5BBD}, {0x358791, 0x12A2B4}};
      uint32_t used = 0;
      for (const auto& m : kMap) {
        if (m[0] == c) used = m[1];
      }
      c = used;
    }
    return c;
  };
  if ((picture->effects & 1) != 0) {
    Hwp50Picture::Shadow& s = picture->shadow;
    s.style = r.readS32();
    s.transparency = f32();
    s.blur = f32();
    s.direction = f32();
    s.distance = f32();
    s.alignment = r.readS32();
    s.skewX = f32();
    s.skewY = f32();
    s.scaleX = f32();
    s.scaleY = f32();
    s.rotateWithShape = r.readS32();
    s.colour = colour();
  }
  if ((picture->effects & 2) != 0) {
    picture->glow.transparency = f32();
    picture->glow.radius = f32();
    picture->glow.colour = colour();
  }
  if ((picture->effects & 4) != 0) f32();  // soft edge: read, not shown
  if ((picture->effects & 8) != 0) {
    Hwp50Picture::Reflection& e = picture->reflection;
    e.alignment = r.readS32();
    e.radius = f32();
    e.direction = f32();
    e.distance = f32();
    e.skewX = f32();
    e.skewY = f32();
    e.scaleX = f32();
    e.scaleY = f32();
    e.rotateWithShape = r.readS32();
    e.startTransparency = f32();
    e.startPosition = f32();
    e.endTransparency = f32();
    e.endPosition = f32();
    e.offsetDirection = f32();
  }
  // A record that ends inside a block shows no effects.
  if (r.error() != 0) {
    picture->effects = 0;
    return;
  }
  // The picture's own size closes the record: the crop is counted in it,
  // not in the extent shown (a picture shown larger than its own size was
  // cut to it and drawn that much too large).
  if (r.remaining() >= 8) {
    const int32_t w = r.readS32(), h = r.readS32();
    if (w > 0 && h > 0) {
      picture->originalWidth = w;
      picture->originalHeight = h;
    }
  }
}

void Hwp50SectionReader::readOleRecord(const uint8_t* data, uint32_t size, Hwp50Picture* picture) {
  if (size < 26) return;
  Hwp50RecordReader r(data, size);
  r.readU32();  // property
  r.readS32();  // extents: the object's own size is the control's
  r.readS32();
  const uint32_t id = r.readU16();
  // Item ids past 10,000 are damage: no object.
  if (id > 10000) return;
  picture->binId = static_cast<uint16_t>(id);
  picture->borderColour = r.readU32();
  const int32_t thickness = r.readS32();
  picture->borderKind = r.readU32() & 0x3F;
  picture->borderWidth = BorderWidth(picture->borderKind, thickness);
}

void Hwp50SectionReader::readTable(const Hwp50RecordHeader& header, int32_t depth,
                                   Hwp50Control* c) {
  Hwp50RecordReader r(m_reader.windowAt(m_reader.position() - header.size), header.size);
  r.readU32();  // the id
  {
    Hwp50RecordReader common = r;  // the object block, read again for its place
    ReadPlacement(&common, &c->placement);
  }
  c->property = r.readU32();
  r.readU32();  // vertical offset
  r.readU32();  // horizontal offset
  const uint32_t width = r.readU32();
  const uint32_t height = r.readU32();
  r.readU32();  // z-order
  int32_t outer[4] = {0, 0, 0, 0};  // left, right, top, bottom
  for (int32_t& m : outer) m = r.remaining() >= 2 ? Twips16(r.readU16()) : 0;
  // A caption before the table: its side, width, gap and paragraph count.
  int32_t captionSide = -1, captionAcross = 0, captionAlong = 0, captionGap = 0, captionBox = 0;
  bool captionSpans = false;
  Hwp50RecordHeader h;
  const uint8_t* data;
  Hwp50Table* table = nullptr;
  while (m_reader.peekRecordHeader(&h) && h.level > header.level) {
    if (h.level != header.level + 1) {
      take(&h, &data);
      continue;
    }
    if (h.tag == kTagTable && table == nullptr) {
      if (!take(&h, &data)) return;
      Hwp50RecordReader t(data, h.size);
      c->table.reset(new Hwp50Table());
      table = c->table.get();
      table->width = width < kHwpSizeLimit ? Twips(width) : 0;
      table->height = height < kHwpSizeLimit ? Twips(height) : 0;
      table->property = t.readU32();
      table->rows = t.readS16();
      table->columns = t.readS16();
      if (table->rows < 0 || table->columns < 0) {
        // Negative counts: the table is refused, its records skipped.
        m_error = kHwpCorrupt;
        c->table.reset();
        skipDeeper(header.level);
        return;
      }
      table->cellSpacing = Twips16(t.readU16());
      for (int32_t& m : table->margins) m = Twips16(t.readU16());
      // Cells per row are not needed: every cell states its row.
      for (int32_t i = 0; i < table->rows && t.remaining() >= 2; ++i) t.readU16();
      table->borderFillId = t.remaining() >= 2 ? static_cast<uint16_t>(t.readU16()) : 0;
      // Zones follow; only the first is read.
      const uint32_t zones = t.remaining() >= 2 ? t.readU16() : 0;
      if (zones != 0 && t.remaining() >= 10) {
        for (uint16_t& z : table->zone) z = t.readU16();
        table->zoneFillId = t.readU16();
      }
      continue;
    }
    if (h.tag == kTagListHeader && table == nullptr && captionSide < 0) {
      if (!take(&h, &data)) return;
      Hwp50RecordReader k(data, h.size);
      const uint32_t count = k.readU32();
      k.readU32();  // the list's property; the side is in the caption's
      const uint32_t captionProperty = k.readU32();
      captionSide = static_cast<int32_t>(captionProperty & 3);
      captionSpans = (captionProperty & 4) != 0;
      const uint32_t across = k.readU32();
      const int64_t gap = Twips16(k.readU16());
      const uint32_t box = k.remaining() >= 4 ? k.readU32() : 0;
      captionBox = box < kHwpSizeLimit ? Twips(box) : 0;
      captionGap = static_cast<int32_t>(std::min<int64_t>(gap, kHwpSizeLimit));
      captionAcross = static_cast<int32_t>(
          std::min<int64_t>(gap + (across < kHwpSizeLimit ? Twips(across) : 0), kHwpSizeLimit));
      captionAlong = static_cast<int32_t>(
          std::min<int64_t>(gap + int64_t{320} * std::min<uint32_t>(count, kMemoParagraphLimit),
                            kHwpSizeLimit));
      continue;
    }
    if (h.tag == kTagListHeader && table != nullptr) {
      if (!take(&h, &data)) return;
      Hwp50RecordReader l(data, h.size);
      Hwp50Cell cell;
      l.readU32();  // paragraph count: the paragraphs are found by their level
      cell.property = l.readU32();
      cell.column = static_cast<uint16_t>(l.readU16());
      cell.row = static_cast<uint16_t>(l.readU16());
      cell.columnSpan = static_cast<uint16_t>(l.readU16());
      cell.rowSpan = static_cast<uint16_t>(l.readU16());
      // Sizes past any page are damage: a height becomes the usual row
      // height, a width is left for the table's other cells to give.
      uint32_t width = l.readU32();
      const uint32_t height = l.readU32();
      cell.height = height != 0 && height < kHwpSizeLimit ? Twips(height) : Twips(1380);
      for (int32_t& m : cell.margins) m = Twips16(l.readU16());
      cell.borderFillId = static_cast<uint16_t>(l.readU16());
      // The text width is the cell's width where the two differ: a cell
      // across the table keeps its width from before its columns changed.
      if (l.remaining() >= 4) {
        const uint32_t text = l.readU32();
        if (text != 0 && text < kHwpSizeLimit) width = text;
      }
      cell.hwpWidth = width < kHwpSizeLimit ? width : 0;
      cell.width = Twips(cell.hwpWidth);
      if (cell.columnSpan == 0) cell.columnSpan = 1;
      if (cell.rowSpan == 0) cell.rowSpan = 1;
      std::vector<Hwp50Paragraph> paragraphs;
      if (depth + 1 < kHwpNestLimit) {
        readList(h.level, depth + 1, &paragraphs);
      } else {
        while (m_reader.peekRecordHeader(&h) && h.tag == kTagParaHeader &&
               h.level == header.level + 1) {
          take(&h, &data);
          skipDeeper(h.level);
        }
      }
      // A cell outside its table, or past the cells a section may hold, is
      // dropped with its text.
      const bool inside = cell.row < table->rows && cell.column < table->columns;
      if (inside && m_cells < kHwpCellLimit) {
        ++m_cells;
        cell.paragraphs = std::move(paragraphs);
        table->cells.push_back(std::move(cell));
      }
      continue;
    }
    if (h.tag == kTagParaHeader) {
      // A caption's paragraphs, kept with the control.
      if (depth + 1 < kHwpNestLimit) {
        readList(h.level, depth + 1, &c->list);
      } else {
        take(&h, &data);
        skipDeeper(h.level);
      }
      continue;
    }
    if (!take(&h, &data)) return;
  }
  if (c->table == nullptr) return;
  // The caption's room widens the margin on its side.
  if (captionSide == 0) {
    // A caption on the left also widens the object by its room.
    outer[0] += captionAcross;
    c->table->width = static_cast<int32_t>(
        std::min<int64_t>(int64_t{c->table->width} + captionAcross, kHwpSizeLimit));
  }
  if (captionSide == 1) outer[1] += captionAcross;
  if (captionSide == 2) outer[2] += captionAlong;
  if (captionSide == 3) outer[3] += captionAlong;
  std::copy(outer, outer + 4, c->table->outerMargins);
  c->table->captionSide = captionSide;
  c->table->captionWidth = captionBox;
  c->table->captionSpansMargins = captionSpans;
  if (captionSide >= 2) c->table->captionLineRoom = std::max(captionAlong - captionGap, 0);
}
