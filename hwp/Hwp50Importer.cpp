#include "hwp/Hwp50Importer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrString.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "hwp/Hwp50Convert.h"
#include "hwp/Hwp50Distribution.h"
#include "hwp/Hwp50Inflate.h"
#include "hwp/Hwp50Numbering.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "hwp/Hwp50Section.h"
#include "image/KrOleObject.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpNotes.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OlePropertySet.h"

namespace {

// The widest indent a caption's box gives its paragraphs (twips).
constexpr int32_t kMaxCaptionIndent = 31680;
// Master pages a document keeps at most (one a section).
constexpr int32_t kMaxMasterPages = 1024;
// Cells per line handed to layout; a longer paragraph goes in as several.
constexpr size_t kPieceCells = 1024;
// Cells of the whole document: past this the import stops with -1.
constexpr int64_t kMaxDocumentCells = 64 * 1024 * 1024;
// Pages the writer's breaks open at most; past them the text flows on (a
// small file of many breaks would otherwise make millions of pages).
constexpr int32_t kMaxBreakPages = 100000;

KwpLinkedText* FirstBodyText(KwpPage* page) {
  KwpFrame* frame = page != nullptr ? page->getFirstFrame() : nullptr;
  if (frame == nullptr && page != nullptr) frame = page->createBodyFrames(KwpDoc::current());
  return frame != nullptr ? frame->linkedText() : nullptr;
}

// Where the writer began a page (kind 1) or a column (kind 2) inside a
// paragraph: the text indexes of its lines flagged as the first of a page
// (bit 0) or, with `columns`, of a column (bit 1), past the first line (a
// break there is the paragraph's own). A line whose start is not inside the
// paragraph or not past the one broken before is passed over; a line may
// begin with the end mark alone.
struct WriterBreak {
  size_t at;  // text index of the line's first character
  uint8_t kind;
};

std::vector<WriterBreak> WriterBreaks(const Hwp50Paragraph& p, bool columns) {
  std::vector<WriterBreak> out;
  for (size_t i = 1; i < p.lines.size(); ++i) {
    const Hwp50LineSegment& s = p.lines[i];
    const uint8_t kind = (s.flags & 0x01) != 0 ? 1 : (columns && (s.flags & 0x02) != 0) ? 2 : 0;
    if (kind == 0 || s.textStart >= p.charCount) continue;
    const size_t at = static_cast<size_t>(
        std::lower_bound(p.positions.begin(), p.positions.end(), s.textStart) -
        p.positions.begin());
    if (at == 0 || at > p.text.size() || (!out.empty() && at <= out.back().at)) continue;
    out.push_back({at, kind});
  }
  return out;
}

// The last line of the body: pages left empty at the end are passed over.
KwpLine* LastBodyLine(KwpDoc* doc) {
  KwpPageArray* set = doc->getPageSet();
  for (int32_t n = set != nullptr ? set->getCount() : 0; n >= 1; --n) {
    KwpPage* page = set->getAt(n);
    KwpLine* line = page != nullptr ? page->getLastTextLine() : nullptr;
    if (line != nullptr) return line;
  }
  return nullptr;
}

// The body frame that takes the next line: the frame of the last body line,
// else the first body frame of the first page.
KwpLinkedText* InsertionText(KwpDoc* doc) {
  KwpLine* last = LastBodyLine(doc);
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame != nullptr) return frame->linkedText();
  return FirstBodyText(doc->getPageAt(1));
}

void LayoutPending(KwpDoc* doc) {
  KwpLine* last = LastBodyLine(doc);
  if (last == nullptr) return;
  KwpLine* from = last->firstPendingBefore();
  KwpTimeSliceSuspend keep;
  KwpLayout::layoutText(doc, from, nullptr, false, 0, false, false);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool HasMasterFrames(KwpDoc* doc, const KwpPage* master) {
  for (KwpFrame* f = doc->m_masterFrames.first(); f != nullptr; f = doc->m_masterFrames.next(f)) {
    if (f->storedPage() == master) return true;
  }
  return false;
}

void FillColumns(const Hwp50ColumnDef* cols, KwpSection* s);

// A page definition as the model's section set-up. The body starts below
// the header area and ends above the footer area; the text starts at the
// left margin. Columns share the text width less the gutter, which narrows
// them from the right; one column reaches the right margin.
void FillSection(const Hwp50PageDef& def, const Hwp50ColumnDef* cols, KwpSection* s) {
  constexpr int32_t kMaxSide = 31680;  // 22 inches
  int32_t width = Clamp(def.width, 1440, kMaxSide);
  int32_t height = Clamp(def.height, 1440, kMaxSide);
  if ((def.property & 1) != 0) std::swap(width, height);
  s->pageWidth = width;
  s->pageHeight = height;
  const int32_t maxH = width - 1440, maxV = height - 1440;
  s->marginLeft = Clamp(def.left, 0, maxH);
  const bool columns = cols != nullptr && cols->count() >= 2;
  s->marginRight = Clamp(def.right + (columns ? def.gutter : 0), 0, maxH - s->marginLeft);
  s->marginTop = Clamp(def.top + def.header, 0, maxV);
  s->marginBottom = Clamp(def.bottom + def.footer, 0, maxV - s->marginTop);
  s->headerDistance = Clamp(def.top, 0, height / 2);
  s->footerDistance = Clamp(def.bottom, 0, height / 2);
  s->gutter = def.gutter;
  FillColumns(cols, s);
}

// A column definition as the section's columns, on its text width.
void FillColumns(const Hwp50ColumnDef* cols, KwpSection* s) {
  s->columnCount = 1;
  s->equalColumns = 1;
  s->columnSpacing = 0;
  s->columnWidths.resize(0);
  s->columnSpacings.resize(0);
  if (cols == nullptr || cols->count() < 2) return;
  const int32_t textWidth = s->pageWidth - s->marginLeft - s->marginRight;
  int32_t n = cols->count();
  if (cols->equal()) {
    // Columns narrower than a quarter inch are not kept.
    while (n > 1 && (textWidth - cols->gap * (n - 1)) / n < 360) --n;
    s->columnCount = n;
    s->columnSpacing = n > 1 ? cols->gap : 0;
    return;
  }
  s->columnCount = n;
  s->equalColumns = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t w =
        static_cast<int64_t>(textWidth) * cols->widths[static_cast<size_t>(i)] / 32768;
    const int64_t g =
        static_cast<size_t>(i) < cols->gaps.size()
            ? static_cast<int64_t>(textWidth) * cols->gaps[static_cast<size_t>(i)] / 32768
            : 0;
    s->columnWidths.append(static_cast<int32_t>(w));
    s->columnSpacings.append(static_cast<int32_t>(g));
  }
  s->columnSpacing = s->columnSpacings.count() > 0 ? *s->columnSpacings.elementAt(0) : 0;
}

// A section's footnote or endnote shape as the document's note settings:
// where the numbers start and the divider line above the notes with the
// room around it.
void ApplyNoteShape(const Hwp50NoteShape& n, KwpNoteSettings* s) {
  if (n.startNumber >= 1) s->startNumber = n.startNumber;
  s->separatorLength = n.dividerLength;
  s->separatorGap = n.spaceAbove;
  s->areaGap = n.spaceBelow;
  if (n.dividerCompound != 0) s->separatorThickness = n.dividerWidth;
}

const Hwp50Control* FindControl(const Hwp50Paragraph& p, uint32_t id) {
  for (const auto& c : p.controls) {
    if (c->id == id) return c.get();
  }
  return nullptr;
}

int32_t SniffFile(const char* path) {
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (file == nullptr) return kHwpCorrupt;
  uint8_t head[60];
  const int32_t got = KrFileRead(file, head, 60);
  KrFileClose(file);
  return Hwp50SniffNonCompound(head, got > 0 ? static_cast<uint32_t>(got) : 0);
}

void SetBorder(const Hwp50Border& b, KwpBorder* out) {
  if (b.kind == 0) {
    out->set(kKwpNoColour, 0, 0);
    return;
  }
  out->set(b.colour & 0x00FFFFFFu, Hwp50LineStyle(b.kind),
           b.twips > 0 ? b.twips : Hwp50ThicknessTwips(b.width));
}

// A line that replaces the one there, unless it is none.
void OverrideBorder(const Hwp50Border& b, KwpBorder* out) {
  if (b.kind != 0) SetBorder(b, out);
}

// The lines a table puts on cell `k` of row `r` over the cell's own: its
// first zone's lines on the zone's edges (and on the edges of the cells
// just left of and above it), and, with spacing between the cells, the
// table's own lines on the cells along its outer edges.
void SetTableBorders(const Hwp50DocInfo& info, const Hwp50Table& t, uint32_t r, uint32_t k,
                     bool atLeft, bool atTop, bool atRight, bool atBottom, KwpCell* cell) {
  KwpBorderSet& set = cell->m_borders;
  if (t.zoneFillId != 0 && t.zoneFillId <= info.borderFills.size()) {
    const Hwp50BorderFill& z = info.borderFills[t.zoneFillId - 1u];
    const uint32_t r0 = t.zone[0], k0 = t.zone[1], r1 = t.zone[2], k1 = t.zone[3];
    const bool zoneRow = r0 <= r && r <= r1;
    if (zoneRow && k0 <= k && k <= k1) {
      if (r == r0) OverrideBorder(z.sides[2], &set.top());
      if (r == r1) OverrideBorder(z.sides[3], &set.bottom());
      if (k == k0) OverrideBorder(z.sides[0], &set.left());
      if (k == k1) OverrideBorder(z.sides[1], &set.right());
    }
    if (zoneRow && k + 1 == k0) OverrideBorder(z.sides[1], &set.right());
    if (r + 1 == r0 && k0 <= k && k <= k1) OverrideBorder(z.sides[3], &set.bottom());
  }
  if (t.cellSpacing != 0 && t.borderFillId != 0 && t.borderFillId <= info.borderFills.size()) {
    const Hwp50BorderFill& f = info.borderFills[t.borderFillId - 1u];
    if (atLeft) OverrideBorder(f.sides[0], &set.left());
    if (atTop) OverrideBorder(f.sides[2], &set.top());
    if (atRight) OverrideBorder(f.sides[1], &set.right());
    if (atBottom) OverrideBorder(f.sides[3], &set.bottom());
  }
}

// A cell's lines from the border fill of 1-based id `id` (0: none).
void SetCellBorders(const Hwp50DocInfo& info, uint32_t id, KwpCell* cell) {
  KwpBorderSet& set = cell->m_borders;
  if (id == 0 || id > info.borderFills.size()) {
    for (KwpBorder& b : set.m_sides) b.set(kKwpNoColour, 0, 0);
    return;
  }
  const Hwp50BorderFill& f = info.borderFills[id - 1];
  SetBorder(f.sides[0], &set.left());
  SetBorder(f.sides[1], &set.right());
  SetBorder(f.sides[2], &set.top());
  SetBorder(f.sides[3], &set.bottom());
  // The diagonal line: property bit 3 draws it rising (a slash), bit 6
  // falling (a backslash); both cross the cell out.
  if (f.diagonal.kind == 0 || (f.property & 0x48) == 0) return;
  KwpCellDiagonals d;
  d.init();
  if ((f.property & 0x08) != 0) {
    d.mask |= 1;
    SetBorder(f.diagonal, &d.rising);
  }
  if ((f.property & 0x40) != 0) {
    d.mask |= 2;
    SetBorder(f.diagonal, &d.falling);
  }
  cell->setDiagonals(&d);
}

// Importers are told apart by a running number.
uint32_t NextImporterSerial() {
  static std::atomic<uint32_t> serial{0};
  return ++serial;
}

// The flags of a page-number cell.
constexpr uint8_t kPageCellFlags = 9;
// The flags of a hyperlink's text cells and of its end marker.
constexpr uint8_t kLinkTextFlags = 196;
constexpr uint8_t kLinkEndFlags = 194;
// A character the format's private-use table gave.
constexpr uint8_t kPrivateUseFlags = 32;
// The kind flags of a paragraph label's characters (a numbering's label).
constexpr uint8_t kLabelFlags = 8;
// The flags of a memo's start and end marks.
constexpr uint8_t kMemoStartFlags = 1;
constexpr uint8_t kMemoEndFlags = 2;

// Whether a field command names a link: its last parameters are
// ";K;x;y" with K 1 or 2 (a final ';' aside), and it starts with one of
// the link kinds' characters.
bool IsWebLinkCommand(std::u16string command) {
  if (!command.empty() && command.back() == u';') command.pop_back();
  const size_t last = command.rfind(u';');
  if (last == std::u16string::npos || last == 0) return false;
  const size_t p = command.rfind(u';', last - 1);
  if (p == std::u16string::npos || p == 0) return false;
  if (command[p - 1] != u'1' && command[p - 1] != u'2') return false;
  const char16_t first = command[0];
  return first == u'h' || first == u'm' || first == u'w' || first == u'=' || first == u'?';
}

// The target of a link command and its field kind: "=" a place in the
// document (the command kept), "?" a bookmark (its one character), an
// address ("http\://host/path;1;0;0;": the first backslash out, cut at
// the third ';' from the end) a web or mail address.
std::u16string HyperlinkTarget(const std::u16string& command, int32_t* kind) {
  *kind = KwpField::kWebAddress;
  if (command.empty()) return std::u16string();
  const char16_t first = command[0];
  if (first == u'=') {
    *kind = KwpField::kUnresolved;
    return command;
  }
  if (first == u'?') {
    *kind = 1;
    return command.substr(1, 1);
  }
  if (first != u'h' && first != u'm' && first != u'w') return command;
  std::u16string target = command;
  const size_t slash = target.find(u'\\');
  if (slash != std::u16string::npos) target.erase(slash, 1);
  if (!target.empty() && target.back() == u';') target.pop_back();
  size_t cut = target.size();
  for (int32_t k = 0; k < 3 && cut != std::u16string::npos && cut > 0; ++k) cut = target.rfind(u';', cut - 1);
  if (cut != std::u16string::npos) target.erase(cut);
  // Any scheme's address is a web address ("https://" too, which the
  // writer's "http://" test missed: such links went nowhere).
  if (target.find(u"://") != std::u16string::npos || target.find(u"www.") != std::u16string::npos) {
    *kind = KwpField::kWebAddress;
  } else if (target.find(u"mailto:") != std::u16string::npos) {
    *kind = KwpField::kMailAddress;
  } else {
    *kind = KwpField::kUnresolved;
  }
  return target;
}

// The cell fills of a table are drawn (a flag of the table).
constexpr int32_t kTableCellFills = 0x20;

// The fill of a cell whose border fill has a background colour or a
// gradient (null: none). A pattern of kind 0-5 (lines across, down, both
// diagonals, crossed, crossed diagonally) is drawn in its pattern colour
// over the background.
KrShapeFormat* CellFill(const Hwp50DocInfo& info, uint32_t id, const KrRect& rect) {
  if (id == 0 || id > info.borderFills.size()) return nullptr;
  const Hwp50BorderFill& f = info.borderFills[id - 1];
  const bool solid =
      (f.fillKind & 1) != 0 && f.hasBackground && f.backColour < 0xFFFFFFFEu;
  const bool gradient = (f.fillKind & 4) != 0 && f.gradient.kind >= 1 && f.gradient.kind <= 4;
  if (!solid && !gradient) return nullptr;
  KrShape* shape = KrShape::create(1, rect);
  if (shape == nullptr) return nullptr;
  // A gradient comes after the colour and replaces it.
  KrFillFormat fill(kFillSolid);
  if (gradient) {
    Hwp50ApplyGradient(f.gradient, rect.right - rect.left, rect.bottom - rect.top, 0, &fill);
  } else if (f.patternKind <= 5) {
    fill.setColor(f.patternColour & 0x00FFFFFFu);
    fill.setBackColor(f.backColour & 0x00FFFFFFu);
    fill.setPattern(16 + static_cast<int32_t>(f.patternKind));
  } else {
    fill.setColor(f.backColour & 0x00FFFFFFu);
  }
  shape->setFill(fill);
  return shape;
}

// The widest a table is made (a damaged file's widths stop here).
constexpr int32_t kMaxTableWidth = 0x3FFFFFFF / 2;

// The left and right of each cell of a table in HWPUNITs, in the file's
// order of the cells: a cell is as wide as the first earlier cell over the
// same columns, else as the file says, and starts where the cell before it
// in its row ends (else where any earlier cell ending at its column ends,
// else after the widths of its row so far).
std::vector<std::pair<int64_t, int64_t>> CellSpans(const Hwp50Table& t) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(t.cells.size());
  for (size_t i = 0; i < t.cells.size(); ++i) {
    const Hwp50Cell& c = t.cells[i];
    int64_t width = std::max<uint32_t>(c.hwpWidth, 1);
    for (size_t k = 0; k < i; ++k) {
      const Hwp50Cell& e = t.cells[k];
      if (e.row > c.row) continue;
      if (e.column == c.column && e.columnSpan == c.columnSpan) {
        width = spans[k].second - spans[k].first;
        break;
      }
    }
    int64_t left = 0;
    if (c.column != 0) {
      int64_t sameRow = -1, anyRow = -1, running = 0;
      for (size_t k = 0; k < i; ++k) {
        const Hwp50Cell& e = t.cells[k];
        const bool endsHere = e.column + e.columnSpan == c.column;
        if (e.row == c.row) running += spans[k].second - spans[k].first;
        if (endsHere && e.row == c.row) sameRow = spans[k].second;
        if (endsHere && anyRow < 0) anyRow = spans[k].second;
      }
      left = sameRow >= 0 ? sameRow : anyRow >= 0 ? anyRow : running;
    }
    left = std::min<int64_t>(left, kMaxTableWidth);
    spans.emplace_back(left, std::min<int64_t>(left + width, kMaxTableWidth + 1));
  }
  return spans;
}

}  // namespace

Hwp50Importer::Hwp50Importer(const char* path)
    : m_path(path != nullptr ? path : ""),
      m_serial(NextImporterSerial()),
      m_heads(new (std::nothrow) Hwp50Heads()) {}

Hwp50Importer::~Hwp50Importer() {
  for (auto& o : m_nativeObjects) delete o.second;
  closeSection();
  delete m_heads;
  delete m_pendingSection;
  delete m_storage;
}

void Hwp50Importer::fail(KwpDoc* doc, int32_t code) {
  if (doc != nullptr && doc->m_nLoadStatus == 1) doc->m_nLoadStatus = code;
  KrSetErrorCode(code);
}

bool Hwp50Importer::openDocument(KwpDoc* doc) {
  m_storage = KrStorage::openDocument(KrString(m_path.c_str()));
  if (m_storage == nullptr) {
    fail(doc, SniffFile(m_path.c_str()));
    return false;
  }
  KrStream* stream = m_storage->openStream("FileHeader");
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  int32_t status = stream != nullptr ? Hwp50LoadStream(stream, false, &bytes, &size) : kHwpCorrupt;
  if (status == kHwpOk) status = Hwp50ReadFileHeader(bytes, size, &m_header);
  KrFree(bytes);
  if (status != kHwpOk) {
    fail(doc, status);
    return false;
  }
  // The summary information is optional: a missing or unreadable property
  // set leaves the properties empty and the text still opens.
  if (KrStream* summary = m_storage->openStream("\005HwpSummaryInformation")) {
    OlePropertySet set;
    set.readSummaryStream(summary);
  } else {
    m_storage->takeError();
  }
  // Without its document information there are no shapes, faces or
  // section count to read the body by: the file is refused.
  KrStream* docInfo = m_storage->openStream("DocInfo");
  if (docInfo == nullptr) {
    m_storage->takeError();
    fail(doc, kHwpCorrupt);
    return false;
  }
  // The loader clears the buffer first: the header's buffer, freed above,
  // must not be freed a second time.
  status = Hwp50LoadStream(docInfo, m_header.compressed, &bytes, &size);
  if (status == kHwpOk) status = Hwp50ReadDocInfo(bytes, size, m_header.version, &m_info);
  KrFree(bytes);
  if (status == kHwpNoMemory) {
    fail(doc, status);
    return false;
  }
  // A damaged DocInfo keeps what it gave: the text still opens with it.
  if (status != kHwpOk) fail(doc, status);
  m_charCache.assign(m_info.charShapes.size(), -1);
  m_paraCache.assign(m_info.paraShapes.size(), -1);
  mapStyles(doc);
  // A distribution document's sections are its view text's.
  if (m_storage->openSubStorage(m_header.distribution ? "ViewText" : "BodyText") != 1) {
    fail(doc, kHwpCorrupt);
    return false;
  }
  m_sectionCount = m_info.sectionCount;
  // Files that leave the count out still have their first section.
  if (m_sectionCount == 0) m_sectionCount = 1;
  return true;
}

void Hwp50Importer::mapStyles(KwpDoc* doc) {
  m_styleIds.clear();
  for (const Hwp50Style& hwp : m_info.styles) {
    const KrString name(reinterpret_cast<const KrChar*>(hwp.localName.data()),
                        static_cast<uint32_t>(hwp.localName.size()));
    // A style of the same name stands for it; otherwise one is made.
    int32_t id = 1;
    if (KwpStyle* found = hwp.localName.empty() ? nullptr : doc->m_styles.findByName(name)) {
      id = found->id;
    } else if (!hwp.localName.empty()) {
      KwpStyle style;
      style.resetToStandard();
      style.name = name;
      Hwp50ParaShapeToProps(m_info, hwp.paraShapeId, &style.paraProps());
      Hwp50CharShapeToProps(m_info, hwp.charShapeId, &doc->m_fonts, &style.charProps());
      const int32_t added = doc->m_styles.addStyle(style);
      if (added > 0) id = added;
    }
    m_styleIds.push_back(id);
  }
}

uint16_t Hwp50Importer::charProps(KwpDoc* doc, uint32_t id) {
  if (m_charCache.empty()) return 0;
  if (id >= m_charCache.size()) id = 0;
  if (m_charCache[id] < 0) {
    KwpCharProps props;
    Hwp50CharShapeToProps(m_info, id, &doc->m_fonts, &props);
    m_charCache[id] = doc->m_charProps.findOrAdd(props);
  }
  return static_cast<uint16_t>(m_charCache[id]);
}

int32_t Hwp50Importer::largestSize(KwpDoc* doc, const Hwp50Paragraph& p) {
  int32_t largest = 0;
  for (const Hwp50Run& run : p.runs) {
    const KwpCharProps& c = doc->m_charProps.recordAt(charProps(doc, run.charShapeId));
    largest = std::max({largest, static_cast<int32_t>(c.size), static_cast<int32_t>(c.altSize)});
  }
  return largest;
}

uint16_t Hwp50Importer::rangeTagged(KwpDoc* doc, const Hwp50Paragraph& p, uint32_t pos, uint16_t props) {
  uint16_t out = props;
  for (const Hwp50RangeTag& t : p.rangeTags) {
    if (pos < t.start || pos >= t.end) continue;
    const uint32_t kind = t.tag >> 24;
    if (kind == 1) {
      out = props;
    } else if (kind == 2) {
      // A shade over text that has no background of its own.
      const KwpCharProps& base = doc->m_charProps.recordAt(props);
      out = props;
      if (base.hasBackColour == 0) {
        KwpCharProps shaded = base;
        shaded.hasBackColour = 1;
        shaded.backColour = t.tag & 0x00FFFFFFu;
        const uint16_t index = doc->m_charProps.findOrAdd(shaded);
        if (index < doc->m_charProps.recordCount()) out = index;
      }
    }
  }
  return out;
}

int32_t Hwp50Importer::outlineNumbering(KwpDoc* doc, const Hwp50Paragraph& p, int32_t labelProps) {
  KwpNumbering def;
  def.labelProps = doc->m_charProps.recordAt(labelProps);
  auto face = [&](uint16_t font) {
    const KwpFontRecord* r = doc->m_fonts.getAt(font);
    if (r == nullptr) return KrString();
    return KrString(reinterpret_cast<const KrChar*>(r->faceName), static_cast<uint32_t>(r->faceNameLength()));
  };
  // The label names its faces; its font indexes are not the document's.
  def.eastAsianFace = face(def.labelProps.eastAsianFont);
  def.latinFace = face(def.labelProps.latinFont);
  def.labelProps.eastAsianFont = 0;
  def.labelProps.latinFont = 0;
  auto* level = new KwpNumberLevel();
  if (p.outlineFormat >= 0) level->format = p.outlineFormat;
  def.appendLevel(level);
  const int32_t index = doc->m_numbering.findOrAdd(def);
  return doc->m_numbering.getAt(index) != nullptr ? index + 1 : 0;
}

int32_t Hwp50Importer::paraProps(KwpDoc* doc, uint32_t id) {
  if (m_paraCache.empty()) return 0;
  if (id >= m_paraCache.size()) id = 0;
  if (m_paraCache[id] < 0) {
    KwpParaProps props;
    Hwp50ParaShapeToProps(m_info, id, &props);
    const int32_t index = doc->m_paraProps.findOrAdd(props);
    m_paraCache[id] = index >= 0 ? index : 0;
  }
  return m_paraCache[id];
}

void Hwp50Importer::emitLine(KwpDoc* doc, KwpLine* line, const Into& into) {
  if (into.lines != nullptr) {
    into.lines->push_back(line);
    return;
  }
  KwpLinkedText* text = into.text != nullptr ? into.text : m_target;
  if (text == nullptr) text = InsertionText(doc);
  if (text == nullptr) {
    delete line;
    fail(doc, kHwpCorrupt);
    return;
  }
  text->append(line);
  if (into.text != nullptr) return;
  // Later body lines follow the last body line wherever layout put it.
  m_target = nullptr;
  if (m_pendingSection != nullptr) addSectionProps(line);
}

int8_t Hwp50Importer::sectionBreakKind(uint8_t paragraphBreakKind, bool inTable) {
  switch (paragraphBreakKind) {
    case 3:
    case 6:
    case 7:
      return inTable ? 0 : 1;
    case 2:
    case 10:
      return 2;
    default:
      return -1;
  }
}

void Hwp50Importer::addSectionProps(KwpLine* line) {
  KwpSection* s = m_pendingSection;
  if (s == nullptr || line == nullptr) return;
  m_pendingSection = nullptr;
  s->paperCode = m_paperKind;
  s->sourceFlag = static_cast<uint8_t>((m_sectionProperty >> 19) & 1);
  const int8_t kind = sectionBreakKind(m_paraBreakKind, false);
  if (kind >= 0) s->pageBreakKind = kind;
  if (m_sectionCount > 1) s->sectionFlags = KwpSection::kAllSectionFlags;
  // The width and gap of every column, also where layout shares the width
  // out itself (it reads them only for columns of their own widths): one
  // column is as wide as the paper.
  if (s->equalColumns != 0 || s->columnCount < 2) {
    s->columnWidths.resize(0);
    s->columnSpacings.resize(0);
    const int32_t n = s->columnCount < 2 ? 1 : s->columnCount;
    const int32_t gap = n > 1 ? s->columnSpacing : 0;
    const int32_t width =
        n > 1 ? (s->pageWidth - s->marginLeft - s->marginRight - gap * (n - 1)) / n : s->pageWidth;
    for (int32_t i = 0; i < n; ++i) {
      s->columnWidths.append(width);
      s->columnSpacings.append(gap);
    }
  }
  line->setSection(s);
  m_section = s;
  m_sectionParts.push_back(s);
}

bool Hwp50Importer::appendParagraph(KwpDoc* doc, const Hwp50Paragraph& p, const Into& into,
                                    uint8_t breakFlags, const KwpChar* lead,
                                    std::vector<const Hwp50Control*>* inText,
                                    std::vector<KwpChar>* marksOnly) {
  int32_t paraIndex = paraProps(doc, p.paraShapeId);
  if (inCell(into) && m_cellWidth > 0) {
    // A hanging indent that leaves a cell no room for a character of the
    // paragraph's largest size past it is dropped.
    KwpParaProps own = doc->m_paraProps.getAt(paraIndex);
    const int64_t need = -static_cast<int64_t>(own.firstIndent) + largestSize(doc, p);
    if (own.firstIndent < 0 && m_cellWidth < need) {
      own.firstIndent = 0;
      const int32_t index = doc->m_paraProps.findOrAdd(own);
      if (index >= 0) paraIndex = index;
    }
  }
  if (m_captionIndentOn) {
    KwpParaProps boxed = doc->m_paraProps.getAt(paraIndex);
    boxed.leftIndent = std::clamp(boxed.leftIndent + m_captionIndent[0], -kMaxCaptionIndent, kMaxCaptionIndent);
    boxed.rightIndent = std::clamp(boxed.rightIndent + m_captionIndent[1], -kMaxCaptionIndent, kMaxCaptionIndent);
    const int32_t index = doc->m_paraProps.findOrAdd(boxed);
    if (index >= 0) paraIndex = index;
  }
  if (p.align >= 0) {
    KwpParaProps aligned = doc->m_paraProps.getAt(paraIndex);
    aligned.align = static_cast<uint8_t>((aligned.align & 0xF0) | p.align);
    const int32_t index = doc->m_paraProps.findOrAdd(aligned);
    if (index >= 0) paraIndex = index;
  }
  // The run in force at each HWP position: runs are in stream order.
  size_t run = 0;
  uint16_t props = p.runs.empty() ? charProps(doc, 0) : charProps(doc, p.runs[0].charShapeId);
  std::vector<KwpChar> cells;
  cells.reserve(p.text.size() + 2);
  if (lead != nullptr) cells.push_back(*lead);
  // The head of a numbered or bulleted paragraph comes before its text.
  if (p.paraShapeId < m_info.paraShapes.size() && m_heads != nullptr) {
    for (char16_t unit : m_heads->next(m_info, m_info.paraShapes[p.paraShapeId])) {
      KwpChar c;
      c.set(static_cast<uint16_t>(unit), props, kKwpCharText, 0);
      cells.push_back(c);
    }
  }
  // Note references of body text stand where their controls stood.
  const bool body = into.text == nullptr && into.lines == nullptr;
  size_t control = 0;
  // An open hyperlink: its text cells are marked, and its end gets the
  // document field that holds the target.
  // Fields open at this point, innermost last: their kind (0 any, 1 a
  // link, 2 a memo, 3 a bookmark) and, for a memo, its document memo (for
  // a bookmark, its record).
  std::vector<std::pair<int32_t, int32_t>> openFields;
  bool linkOpen = false;
  bool laterLink = false;
  int32_t linkKind = 0;
  std::u16string linkTarget, linkText;
  size_t fieldEnd = 0;
  auto closeLinks = [&](size_t at) {
    for (; fieldEnd < p.fieldEnds.size() && p.fieldEnds[fieldEnd] <= at; ++fieldEnd) {
      int32_t kind = 1, memo = -1;
      if (!openFields.empty()) {
        kind = openFields.back().first;
        memo = openFields.back().second;
        openFields.pop_back();
      }
      if (kind == 2 && memo >= 0) {
        KwpChar end;
        end.set(static_cast<uint16_t>(memo), props, kKwpCharMemo, kMemoEndFlags);
        cells.push_back(end);
      }
      if (kind == 3 && memo >= 0) {
        if (KwpLinkRecord* r = doc->m_linkStore.m_hyperlinks.findById(memo))
          r->word2 = static_cast<int32_t>(cells.size());
        KwpChar end;
        end.set(static_cast<uint16_t>(memo), props, kKwpCharHyperlink, 194);
        cells.push_back(end);
      }
      if (kind != 1 || !linkOpen) continue;
      linkOpen = false;
      const int32_t id = addLink(doc, linkKind, linkTarget, linkText);
      if (id <= 0 || id > 0xFFFF) continue;
      if (laterLink && m_laterLinks.size() < 65535) m_laterLinks.push_back(id);
      KwpChar marker;
      marker.set(static_cast<uint16_t>(id), props, kKwpCharField, kLinkEndFlags);
      cells.push_back(marker);
    }
  };
  auto marksBefore = [&](size_t at) {
    for (; control < p.controls.size() && p.controls[control]->anchor <= at; ++control) {
      const Hwp50Control& c = *p.controls[control];
      // Beside tables alone, an object set as a character has no line to
      // stand in: its text follows the tables, as it did.
      if (marksOnly != nullptr && c.table == nullptr && c.placement.asCharacter()) continue;
      if (c.id == HwpCtrlId('%', '%', 'm', 'e')) {
        // A memo: its marks stand either side of the text it is about.
        const int32_t memo = memoFor(doc, c.memoId, c.script);
        if (memo >= 0) {
          KwpChar start;
          start.set(static_cast<uint16_t>(memo), props, kKwpCharMemo, kMemoStartFlags);
          cells.push_back(start);
        }
        if (openFields.size() < 64) openFields.emplace_back(2, memo);
        continue;
      }
      if (c.id == HwpCtrlId('%', 'b', 'm', 'k')) {
        // A bookmark over the field's text: its start mark here, its end
        // mark where the field ends.
        int32_t id = -1;
        if (c.named) {
          id = doc->m_linkStore.m_hyperlinks.add(
              reinterpret_cast<const uint16_t*>(c.script.data()),
              static_cast<int32_t>(std::min<size_t>(c.script.size(), 255)),
              static_cast<int32_t>(cells.size()), static_cast<int32_t>(cells.size()));
          if (id > 0xFFFF || !doc->m_linkStore.m_hyperlinks.place(id)) id = -1;
          if (id >= 0) {
            KwpChar start;
            start.set(static_cast<uint16_t>(id), props, kKwpCharHyperlink, 193);
            cells.push_back(start);
          }
        }
        if (openFields.size() < 64) openFields.emplace_back(3, id);
        continue;
      }
      if ((c.id >> 24) == '%' && c.id != HwpCtrlId('%', 'h', 'l', 'k')) {
        if (openFields.size() < 64) openFields.emplace_back(0, -1);
        continue;
      }
      if (c.id == HwpCtrlId('%', 'h', 'l', 'k')) {
        if (openFields.size() < 64) openFields.emplace_back(1, -1);
        laterLink = c.laterTarget;
        linkTarget = laterLink ? std::u16string() : HyperlinkTarget(c.script, &linkKind);
        if (laterLink) linkKind = KwpField::kUnresolved;
        linkOpen = laterLink || IsWebLinkCommand(c.script);
        linkText.clear();
        continue;
      }
      if (c.id == HwpCtrlId('b', 'o', 'k', 'm')) {
        // Bookmarks go to the document's link records by name; one whose
        // name is empty is kept too, under that empty name.
        if (c.named) {
          int32_t id = -1;
          if (c.script.empty()) {
            if (KwpLinkRecord* r = doc->m_linkStore.m_hyperlinks.add(KrString(), KwpTextPos(), KwpTextPos())) {
              r->word1 = r->word2 = static_cast<int32_t>(cells.size());
              id = r->id <= 0xFFFF ? r->id : -1;
            }
          } else {
            id = doc->m_linkStore.m_hyperlinks.add(
                reinterpret_cast<const uint16_t*>(c.script.data()),
                static_cast<int32_t>(std::min<size_t>(c.script.size(), 255)),
                static_cast<int32_t>(cells.size()), static_cast<int32_t>(cells.size()));
          }
          if (doc->m_linkStore.m_hyperlinks.place(id)) {
            // A point bookmark: its start and end marks side by side.
            KwpChar start, end;
            start.set(static_cast<uint16_t>(id), props, kKwpCharHyperlink, 193);
            end.set(static_cast<uint16_t>(id), props, kKwpCharHyperlink, 194);
            cells.push_back(start);
            cells.push_back(end);
          }
        }
        continue;
      }
      if (c.id == HwpCtrlId('t', 'd', 'u', 't')) {
        for (char16_t unit : c.script) {
          KwpChar e;
          e.set(unit >= 32 ? static_cast<uint16_t>(unit) : 32, props, kKwpCharText, 0);
          cells.push_back(e);
        }
        continue;
      }
      if (c.id == HwpCtrlId('e', 'q', 'e', 'd')) {
        // An equation is a frame of its size holding its script; one
        // without a size shows its script in the line.
        if (c.scriptRefused) continue;  // nothing to show
        KwpChar anchor;
        bool anchored = false;
        if (placeEquation(doc, c, into, props, &anchor, &anchored)) {
          if (anchored) cells.push_back(anchor);
          continue;
        }
        for (char16_t unit : c.script) {
          KwpChar e;
          e.set(unit >= 32 ? static_cast<uint16_t>(unit) : 32, props, kKwpCharText, 0);
          cells.push_back(e);
        }
        continue;
      }
      if (c.picture != nullptr) {
        KwpChar anchor;
        bool anchored = false;
        if (placePicture(doc, c, into, props, &anchor, &anchored) && anchored) {
          cells.push_back(anchor);
        }
        continue;
      }
      if (tableFloatsOnPage(c, into)) {
        // A table against the paper or the page stands at its offset.
        m_floatedTables.push_back(&c);
        KwpFrame* tf = makeTableFrame(doc, *c.table, into);
        if (tf == nullptr || !floatTable(doc, tf, c.placement, into)) continue;
        KwpChar anchor;
        anchor.set(static_cast<uint16_t>(tf->m_nId), props, kKwpCharObject, 0);
        cells.push_back(anchor);
        continue;
      }
      if (c.table != nullptr && inText != nullptr && c.placement.asCharacter()) {
        // A table set as a character stands in its line with the text.
        KwpFrame* tf = makeTableFrame(doc, *c.table, into);
        if (tf == nullptr) continue;
        KwpChar anchor;
        anchor.set(static_cast<uint16_t>(tf->m_nId), props, kKwpCharObject, 0);
        cells.push_back(anchor);
        inText->push_back(&c);
        continue;
      }
      if (c.shape != nullptr) {
        std::vector<KwpChar> anchors;
        if (placeShape(doc, c, into, props, &anchors))
          cells.insert(cells.end(), anchors.begin(), anchors.end());
        continue;
      }
      if (c.id == HwpCtrlId('a', 't', 'n', 'o')) {
        // Picture, table and equation numbers (of captions, mostly) are the
        // number the writer gave them, in digits.
        const uint32_t numberKind = c.property & 0xF;
        if (numberKind >= 3 && numberKind <= 5) {
          for (char16_t d : std::to_string(c.number)) {
            KwpChar digit;
            digit.set(static_cast<uint16_t>(d), props, kKwpCharText, 0);
            cells.push_back(digit);
          }
          continue;
        }
        // Page numbers: a page cell in the number's format.
        if (numberKind != 0) continue;
        const uint32_t format = (c.property >> 4) & 0xFF;
        KwpChar page;
        page.set(format == 2 ? 134 : format == 3 ? 133 : 132, props, kKwpCharText, kPageCellFlags);
        cells.push_back(page);
        continue;
      }
      const bool foot = c.id == HwpCtrlId('f', 'n', ' ', ' ');
      if (!body || (!foot && c.id != HwpCtrlId('e', 'n', ' ', ' ')) || c.list.empty()) continue;
      KwpChar mark;
      if (foot && m_footnoteCount < 0xFFFF) {
        mark.set(static_cast<uint16_t>(++m_footnoteCount), props, kKwpCharMark,
                 KwpNotes::kFootnoteRef);
        m_pendingFootnotes.push_back(&c);
      } else if (!foot && m_endnoteCount < 0xFFFF) {
        mark.set(static_cast<uint16_t>(++m_endnoteCount), props, kKwpCharMark,
                 KwpNotes::kEndnoteRef);
        placeNote(doc, c, m_endnoteCount, KwpNotes::kEndnoteMark, &m_endnotes);
      } else {
        continue;
      }
      cells.push_back(mark);
    }
  };
  // The writer's pages and columns begun inside a body paragraph: the
  // cell each begins at, its kind and the properties of the text there.
  struct Cut {
    size_t cell;
    uint8_t kind;
    uint16_t props;
  };
  std::vector<Cut> cuts;
  const std::vector<WriterBreak> breaks =
      body ? WriterBreaks(p, m_section != nullptr && m_section->columnCount >= 2)
           : std::vector<WriterBreak>();
  size_t nextBreak = 0;
  auto cutAt = [&](size_t at) {
    if (nextBreak < breaks.size() && breaks[nextBreak].at == at) {
      cuts.push_back({cells.size(), breaks[nextBreak].kind, props});
      ++nextBreak;
    }
  };
  size_t privateUse = 0;
  size_t label = 0;
  int32_t labelProps = -1;
  for (size_t at = 0; at < p.text.size(); ++at) {
    const uint32_t pos = p.positions[at];
    while (run + 1 < p.runs.size() && p.runs[run + 1].start <= pos) {
      ++run;
      props = charProps(doc, p.runs[run].charShapeId);
    }
    const uint16_t cellProps = p.rangeTags.empty() || p.text[at] == u'\t' ? props : rangeTagged(doc, p, pos, props);
    closeLinks(at);
    cutAt(at);
    marksBefore(at);
    KwpChar c;
    while (privateUse < p.privateUse.size() && p.privateUse[privateUse] < at) ++privateUse;
    if (linkOpen) {
      c.set(static_cast<uint16_t>(p.text[at]), cellProps, kKwpCharField, kLinkTextFlags);
      if (linkText.size() < 1024) linkText.push_back(p.text[at]);
    } else {
      // A character of the format's private-use table keeps the mark that
      // measures it as a half-width sign.
      const bool fromTable = privateUse < p.privateUse.size() && p.privateUse[privateUse] == at;
      // A generated paragraph number is the paragraph's label, not its text.
      while (label < p.labelUnits.size() && p.labelUnits[label] < at) ++label;
      const bool isLabel = label < p.labelUnits.size() && p.labelUnits[label] == at;
      if (isLabel && labelProps < 0) labelProps = cellProps;
      c.set(static_cast<uint16_t>(p.text[at]), cellProps, kKwpCharText,
            isLabel ? kLabelFlags : fromTable ? kPrivateUseFlags : 0);
    }
    cells.push_back(c);
  }
  closeLinks(p.text.size());
  cutAt(p.text.size());
  marksBefore(p.text.size());
  closeLinks(p.text.size());
  if (marksOnly != nullptr) {
    for (const KwpChar& c : cells) {
      if (c.getKind() != kKwpCharText) marksOnly->push_back(c);
    }
    return true;
  }
  KwpChar end;
  end.set(10, props, kKwpCharText, breakFlags);
  cells.push_back(end);
  const size_t n = cells.size();
  if (m_cellCount + static_cast<int64_t>(n + cuts.size()) > kMaxDocumentCells) {
    fail(doc, kHwpNoMemory);
    return false;
  }
  // An outline number's paragraph names its list definition.
  const int32_t numberingId = p.hasOutline && labelProps >= 0 ? outlineNumbering(doc, p, labelProps) : 0;
  // The text up to each of the writer's breaks, then the break; the last
  // part ends the paragraph.
  size_t cut = 0;
  for (size_t begin = 0; begin < n;) {
    const size_t partEnd = cut < cuts.size() ? cuts[cut].cell : n;
    const size_t stop = partEnd - begin > kPieceCells ? begin + kPieceCells : partEnd;
    const int32_t count = static_cast<int32_t>(stop - begin);
    KwpItemList* list = new KwpItemList(count);
    if (static_cast<int32_t>(list->count()) != count) {
      delete list;
      fail(doc, kHwpNoMemory);
      return false;
    }
    bool marks = false, objects = false;
    for (int32_t i = 0; i < count; ++i) {
      *list->cellAt(i) = cells[begin + static_cast<size_t>(i)];
      const uint8_t kind = list->cellAt(i)->getKind();
      marks = marks || kind == kKwpCharMark;
      objects = objects || kind == kKwpCharObject;
    }
    KwpLine* line = new KwpLine();
    line->setCells(list);
    line->m_nParaIndex = paraIndex;
    if (numberingId > 0) {
      line->m_nNumberingId = numberingId;
      line->m_nFlags2 = static_cast<uint8_t>((line->m_nFlags2 & 0x0F) | ((p.outlineLineLevel & 15) << 4));
    }
    if (p.styleId < m_styleIds.size()) line->m_nParaStyleId = m_styleIds[p.styleId];
    // Pending at position 0: layout places it.
    line->m_nTop = 0;
    line->setFlag(kKwpLineParaPos, (begin == 0 ? 1 : 0) | (stop == n ? 2 : 0));
    line->setFlag(kKwpLineNeedsLayout, 1);
    if (marks) line->setFlag(kKwpLineHasNoteRefs, 1);
    // Layout places the objects a line anchors before it fits the line.
    if (objects) line->setFlag(kKwpLineHasObjects, 1);
    m_cellCount += count;
    emitLine(doc, line, into);
    begin = stop;
    if (stop == partEnd && cut < cuts.size()) {
      breakInParagraph(doc, cuts[cut].kind, cuts[cut].props);
      ++cut;
    }
  }
  if (body) placeFootnotes(doc);
  return true;
}

int32_t Hwp50Importer::memoFor(KwpDoc* doc, uint32_t hwpId, const std::u16string& author) {
  for (const auto& m : m_memoIds) {
    if (m.first == hwpId) return m.second;
  }
  if (m_memoIds.size() >= 65535) return -1;
  auto toKr = [](const std::u16string& t) {
    return KrString(reinterpret_cast<const KrChar*>(t.data()), static_cast<uint32_t>(t.size()));
  };
  KwpMemo* memo = nullptr;
  try {
    memo = new KwpMemo();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Its text, when the memo list came first.
  for (auto it = m_memoTexts.begin(); it != m_memoTexts.end(); ++it) {
    if (it->first != hwpId) continue;
    memo->setText(toKr(it->second));
    m_memoTexts.erase(it);
    break;
  }
  memo->setAuthor(toKr(author));
  bool stored = false;
  const int32_t id = doc->m_memos.insertWithLowestFreeId(memo, &stored);
  if (!stored) {
    delete memo;
    return -1;
  }
  if (id < 0 || id > 0xFFFF) return -1;
  m_memoIds.emplace_back(hwpId, id);
  return id;
}

void Hwp50Importer::takeMemos(KwpDoc* doc) {
  if (m_sectionReader == nullptr) return;
  for (auto& m : m_sectionReader->takeMemos()) {
    bool found = false;
    for (const auto& known : m_memoIds) {
      if (known.first != m.first) continue;
      found = true;
      if (KwpMemo* memo = doc->m_memos.findById(known.second))
        memo->setText(KrString(reinterpret_cast<const KrChar*>(m.second.data()),
                               static_cast<uint32_t>(m.second.size())));
      break;
    }
    // A memo whose field comes later keeps its text until then.
    if (!found && m_memoTexts.size() < 65535) m_memoTexts.emplace_back(m.first, std::move(m.second));
  }
}

int32_t Hwp50Importer::addLink(KwpDoc* doc, int32_t kind, const std::u16string& target,
                               const std::u16string& text) {
  KwpField* field = nullptr;
  try {
    field = new KwpField();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  field->linkKind = kind;
  field->displayText =
      KrString(reinterpret_cast<const KrChar*>(text.data()), static_cast<uint32_t>(text.size()));
  field->target = KrString(reinterpret_cast<const KrChar*>(target.data()),
                           static_cast<uint32_t>(target.size()));
  field->fieldName = KrString("HyperLink");
  bool stored = false;
  const int32_t id = doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return 0;
  }
  return id;
}

void Hwp50Importer::linkFrame(KwpDoc* doc, KwpFrame* f, const std::u16string& command) {
  if (f == nullptr || command.empty()) return;
  if (!IsWebLinkCommand(command)) return;
  int32_t kind = 0;
  const std::u16string target = HyperlinkTarget(command, &kind);
  const int32_t id = addLink(doc, kind, target, std::u16string());
  if (id <= 0) return;
  for (uint32_t i = 0; i < doc->m_fields.size(); ++i) {
    KwpFieldBase* base = doc->m_fields.getAt(i);
    if (base == nullptr || base->fieldId != id) continue;
    static_cast<KwpField*>(base)->linkWord = f->m_nId;
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x01);
    return;
  }
}

void Hwp50Importer::placeNote(KwpDoc* doc, const Hwp50Control& c, int32_t number, uint8_t markFlags,
                              KwpLinkedText* out) {
  KwpLinkedText lines;
  const Into into{&lines, nullptr};
  // The note's own number leads its first paragraph.
  KwpChar mark;
  mark.set(static_cast<uint16_t>(number), charProps(doc, 0), kKwpCharMark, markFlags);
  bool first = true;
  for (const Hwp50Paragraph& p : c.list) {
    if (!appendParagraph(doc, p, into, 0, first ? &mark : nullptr)) break;
    for (const auto& inner : p.controls) {
      if (inner->table != nullptr && !flowTable(doc, *inner->table, into)) break;
    }
    first = false;
  }
  for (KwpLine* l = lines.first(); l != nullptr; l = lines.nextInList(l)) l->m_nGroupRef = number;
  out->moveAllToEnd(&lines);
}

void Hwp50Importer::placeFootnotes(KwpDoc* doc) {
  if (m_pendingFootnotes.empty()) return;
  KwpLine* line = LastBodyLine(doc);
  for (const Hwp50Control* c : m_pendingFootnotes) {
    ++m_footnotesPlaced;
    const int32_t number = m_footnotesPlaced;
    // The line of the paragraph just written that holds the reference.
    KwpLine* ref = nullptr;
    for (KwpLine* l = line; l != nullptr && ref == nullptr; l = l->prevInFlow()) {
      for (int32_t i = 0; i < l->getCount() && ref == nullptr; ++i) {
        const KwpChar* cell = l->getAt(i);
        if (cell->getKind() == kKwpCharMark && cell->getFlags() == KwpNotes::kFootnoteRef &&
            cell->code == number) {
          ref = l;
        }
      }
      if ((l->getFlag(kKwpLineParaPos) & 1) != 0) break;
    }
    if (ref == nullptr) continue;
    KwpLinkedText lines;
    placeNote(doc, *c, 1, KwpNotes::kFootnoteMark, &lines);
    if (lines.first() == nullptr) continue;
    // Lines numbered 1 (the insertion gives them the reference's number).
    for (KwpLine* l = lines.first(); l != nullptr; l = lines.nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        KwpChar* cell = l->getAt(i);
        if (cell->getKind() == kKwpCharMark && cell->getFlags() == KwpNotes::kFootnoteMark) {
          cell->code = static_cast<uint16_t>(number);
        }
      }
    }
    KwpNotes::insertFootnotes(ref, number, 1, &lines);
    doc->m_state[0] |= 0x01;
  }
  m_pendingFootnotes.clear();
}

bool Hwp50Importer::placeContent(KwpDoc* doc, const Hwp50Paragraph& p, const Into& into) {
  bool tables = false;
  for (const auto& c : p.controls) tables = tables || c->table != nullptr;
  // The text of drawing objects that are not placed with it (groups,
  // captions, shapes the engine does not draw) follows the paragraph, so
  // that it is kept.
  bool objectText = false;
  for (const auto& c : p.controls) {
    objectText = objectText || (c->id == HwpCtrlId('g', 's', 'o', ' ') &&
                                (!c->list.empty() || (c->shape != nullptr && !c->textPlaced)));
  }
  // Captions above their drawing or picture come before its paragraph.
  for (const auto& c : p.controls) {
    if (c->id != HwpCtrlId('g', 's', 'o', ' ') || c->captionSide != 2) continue;
    for (const Hwp50Paragraph& caption : c->list) {
      if (!placeContent(doc, caption, into)) return false;
    }
  }
  // A paragraph that only holds its tables is their anchor lines; in one
  // with text, a table set as a character stands in the text.
  std::vector<const Hwp50Control*> inText;
  // Tables are made in the body, cells, master pages and bands; other
  // texts keep their tables' text as paragraphs.
  const bool tablesMade = into.text == nullptr || inBand(into);
  const bool tableText = tablesMade && !p.text.empty();
  // A paragraph of tables alone still places its other objects (a
  // template's photograph over its page-sized table): their anchors stand
  // in its first table's line.
  std::vector<KwpChar> marks;
  const bool tablesOnly = tables && p.text.empty();
  if (!(tablesOnly && !tablesMade) &&
      !appendParagraph(doc, p, into, 0, nullptr, tableText ? &inText : nullptr,
                       tablesOnly && tablesMade ? &marks : nullptr)) {
    return false;
  }
  for (const auto& c : p.controls) {
    if (c->table == nullptr) continue;
    const bool placed = std::find(inText.begin(), inText.end(), c.get()) != inText.end() ||
                        tableFloatsOnPage(*c, into);
    // A caption above its table comes before it; any other follows it.
    const bool above = c->table->captionSide == 2;
    // Above or below a table flowing at its paragraph's left, the caption
    // stands in its own box over the table's width (or its outer margins
    // too), not across the column.
    m_captionIndentOn = above && !placed && captionBox(doc, *c, p, m_captionIndent);
    for (const Hwp50Paragraph& caption : c->list) {
      if (above && !placeContent(doc, caption, into)) return false;
    }
    m_captionIndentOn = false;
    const bool built =
        placed || (tablesMade &&
                   buildTable(doc, *c->table, p, c->placement, into, marks.empty() ? nullptr : &marks));
    if (built && !placed) marks.clear();
    if (!built && !flowTable(doc, *c->table, into)) return false;
    m_captionIndentOn = !above && !placed && captionBox(doc, *c, p, m_captionIndent);
    for (const Hwp50Paragraph& caption : c->list) {
      if (!above && !placeContent(doc, caption, into)) return false;
    }
    m_captionIndentOn = false;
  }
  if (!marks.empty()) {
    // No table could take them: they stand on the paragraph's own line.
    KwpItemList* list = new KwpItemList(static_cast<int32_t>(marks.size()) + 1);
    for (size_t i = 0; i < marks.size(); ++i) *list->cellAt(static_cast<int32_t>(i)) = marks[i];
    list->cellAt(static_cast<int32_t>(marks.size()))->set(10, charProps(doc, 0), kKwpCharText, 0);
    KwpLine* line = new KwpLine();
    line->setCells(list);
    line->m_nParaIndex = paraProps(doc, p.paraShapeId);
    line->m_nTop = 0;
    line->setFlag(kKwpLineParaPos, 3);
    line->setFlag(kKwpLineNeedsLayout, 1);
    line->setFlag(kKwpLineHasObjects, 1);
    emitLine(doc, line, into);
  }
  for (const auto& c : p.controls) {
    m_floatedTables.erase(std::remove(m_floatedTables.begin(), m_floatedTables.end(), c.get()),
                          m_floatedTables.end());
  }
  if (!objectText) return true;
  for (const auto& c : p.controls) {
    if (c->id != HwpCtrlId('g', 's', 'o', ' ')) continue;
    for (const Hwp50Paragraph& inner : c->list) {
      if (c->captionSide != 2 && !placeContent(doc, inner, into)) return false;
    }
    // A shape placed with its text boxes took their text already, while
    // the paragraph's own cells were made.
    if (c->shape != nullptr && !c->textPlaced && !placeShapeText(doc, *c->shape, into))
      return false;
  }
  return true;
}

bool Hwp50Importer::placeShapeText(KwpDoc* doc, const Hwp50Shape& shape, const Into& into) {
  for (const Hwp50Paragraph& p : shape.text) {
    if (!placeContent(doc, p, into)) return false;
  }
  for (const auto& member : shape.children) {
    if (!placeShapeText(doc, *member, into)) return false;
  }
  return true;
}

bool Hwp50Importer::flowTable(KwpDoc* doc, const Hwp50Table& table, const Into& into) {
  std::vector<const Hwp50Cell*> order;
  for (const Hwp50Cell& c : table.cells) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](const Hwp50Cell* a, const Hwp50Cell* b) {
    return a->row != b->row ? a->row < b->row : a->column < b->column;
  });
  for (const Hwp50Cell* c : order) {
    for (const Hwp50Paragraph& p : c->paragraphs) {
      if (!placeContent(doc, p, into)) return false;
    }
  }
  return true;
}

void Hwp50Importer::startSection(KwpDoc* doc, const Hwp50Control* secd, const Hwp50Control* cold) {
  // A section's page-number controls replace only its own numbers, and its
  // bands only its own.
  m_numberParagraphs.clear();
  std::fill(std::begin(m_bandPages), std::end(m_bandPages), 0);
  m_sectionParts.clear();
  delete m_pendingSection;
  KwpSection* section = new KwpSection();
  m_pendingSection = section;
  m_section = section;
  if (secd != nullptr && secd->pageDef) {
    FillSection(*secd->pageDef, cold != nullptr ? cold->columnDef.get() : nullptr, section);
  }
  m_sectionProperty = secd != nullptr ? secd->property : 0;
  if (secd != nullptr && secd->pageDef) {
    const uint32_t binding = (secd->pageDef->property >> 1) & 3;
    if (binding <= 2) doc->m_nBinding = static_cast<uint8_t>(binding);
  }
  m_paperKind = secd == nullptr || !secd->pageDef ? 4
                : secd->pageDef->paperKind >= 0 ? secd->pageDef->paperKind
                                                : paperKind(secd->pageDef->width, secd->pageDef->height);
  // The bands a section before made for its page number stay in force
  // where this one has none of its own.
  m_linkedNumberBands = m_sectionIndex > 0 ? (m_linkedNumberBands | m_numberBands) : 0;
  m_numberBands = 0;
  setSeparator(cold != nullptr ? cold->columnDef.get() : nullptr);
  // The headers and footers of a section without its own go on from the
  // section before.
  if (m_sectionCount > 1) {
    for (uint8_t& link : section->linkToPrevious) link = 1;
  }
  if (secd != nullptr && !secd->masterPages.empty())
    placeMasterPages(doc, secd->masterPages, secd->property, section);
  if (secd != nullptr && m_sectionIndex == 0) {
    // The document keeps one set of note settings: the first section's.
    if (secd->noteShapes.size() >= 1) ApplyNoteShape(secd->noteShapes[0], doc->getFootnoteSettings());
    if (secd->noteShapes.size() >= 2) ApplyNoteShape(secd->noteShapes[1], doc->getEndnoteSettings());
  }
  if (secd != nullptr && secd->pageBorderFills.size() >= 2) {
    // The page border of every page: a plain colour fill colours the paper.
    const uint32_t id = secd->pageBorderFills[0].borderFillId;
    if (id >= 1 && id <= m_info.borderFills.size()) {
      const Hwp50BorderFill& f = m_info.borderFills[id - 1];
      if ((f.fillKind & 1) != 0 && f.patternKind == 0xFFFFFFFFu && f.backColour != 0xFFFFFFFFu &&
          f.backColour != 0xFFFFFFFEu) {
        doc->m_nBackgroundColour = f.backColour & 0x00FFFFFFu;
      }
    }
  }
  if (LastBodyLine(doc) == nullptr) {
    KwpPage* page = doc->getPageAt(1);
    if (page == nullptr) return;
    setUpPage(doc, section, page);
    return;
  }
  newPage(doc, section);
}

bool Hwp50Importer::nextColumn(KwpDoc* doc) {
  LayoutPending(doc);
  KwpLine* last = LastBodyLine(doc);
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr) return false;
  // The next body frame of the page, when it has no text yet; after the
  // last column a new page.
  KwpFrame* next = KwpFrame::nextInFlow(frame);
  KwpLinkedText* text = next != nullptr ? next->linkedText() : nullptr;
  if (next != nullptr && next->m_nType == kKwpFrameBody && next->storedPage() == frame->storedPage() &&
      text != nullptr && text->first() == nullptr) {
    m_target = text;
    m_writerColumn = next->m_nId;
    return true;
  }
  return doc->getPageCount() < kMaxBreakPages && newPage(doc, m_section);
}

void Hwp50Importer::breakInParagraph(KwpDoc* doc, uint8_t kind, uint16_t props) {
  LayoutPending(doc);
  KwpLine* last = LastBodyLine(doc);
  KwpFrame* column = last != nullptr ? last->ownerFrame() : nullptr;
  KwpItemList* cells = last != nullptr ? last->cells() : nullptr;
  if (column == nullptr || cells == nullptr) return;
  if (kind == 1 ? doc->getPageCount() > m_writerPageCount : column->m_nId != m_writerColumn) {
    if (kind == 1) {
      m_writerPageCount = doc->getPageCount();
    } else {
      m_writerColumn = column->m_nId;
    }
    return;
  }
  if (kind == 1 && doc->getPageCount() >= kMaxBreakPages) return;
  // Layout keeps the text after a page or column break out of the frame
  // the break ends.
  KwpChar mark;
  mark.set(10, props, kKwpCharText, kind);
  if (!cells->append(mark)) {
    fail(doc, kHwpNoMemory);
    return;
  }
  ++m_cellCount;
  last->setFlag(kKwpLineNeedsLayout, 1);
  const int32_t pages = doc->getPageCount();
  if (kind == 1) {
    newPage(doc, m_section);
  } else {
    nextColumn(doc);
  }
  // A column after the page's last one began a page too.
  if (kind == 1 || doc->getPageCount() > pages) m_writerPageCount = doc->getPageCount();
}

bool Hwp50Importer::addColumnBand(KwpDoc* doc, KwpLine* last, const KwpSection* section) {
  KwpFrame* f = last != nullptr ? last->ownerFrame() : nullptr;
  KwpFrameList* list = f != nullptr ? f->m_pOwner : nullptr;
  KwpPage* page = f != nullptr ? f->storedPage() : nullptr;
  if (list == nullptr || page == nullptr || f->m_nType != kKwpFrameBody) return false;
  // The band before: its columns share the top and bottom of the last
  // line's column. It ends below its tallest column's text, so that no
  // line it holds moves.
  KwpFrame* groupStart = f;
  for (KwpFrame* g = list->prev(f); g != nullptr; g = list->prev(g)) {
    if (g->m_rect.top != f->m_rect.top || g->m_rect.bottom != f->m_rect.bottom) break;
    groupStart = g;
  }
  int32_t tallest = 0;
  for (KwpFrame* g = groupStart; g != nullptr; g = list->next(g)) {
    KwpLine* l = KwpFrame::lastLine(g);
    if (l != nullptr && l->m_nTop != kKwpLineUnplaced) {
      tallest = std::max(tallest, l->m_nTop + l->getHeight());
    }
  }
  // The writer's lines say how high it is; it never ends above the text
  // laid out in it here.
  int32_t columnsBefore = 0;
  for (KwpFrame* g = groupStart; g != nullptr; g = list->next(g)) {
    if (g->m_rect.top == f->m_rect.top && g->m_rect.bottom == f->m_rect.bottom) ++columnsBefore;
  }
  if (m_bandPage == page) {
    const int32_t nextColumns = section->columnCount < 1 ? 1 : section->columnCount;
    tallest = std::max(tallest, bandHeightOfLines(m_bandLineTotal, m_bandLineCount, m_bandLastLine,
                                                  columnsBefore, nextColumns));
  }
  if (m_bandLineCount == 0) {
    const int32_t balanced = balanceColumns(doc, groupStart, columnsBefore);
    if (balanced > 0) tallest = balanced;
  }
  const int32_t top = static_cast<int32_t>(
      std::min<int64_t>(int64_t{f->m_rect.top} + tallest, page->getHeight()));
  const int32_t bottom = page->getHeight() - section->marginBottom;
  // Less than half an inch left: the new columns begin a page instead.
  if (bottom - top < 720) return false;
  // The page's set-up becomes that of the columns going on: pages that
  // layout adds after it copy it. Its bands are its frames.
  KwpPageProps props;
  KwpPageProps::copy(&props, &page->m_props);
  section->buildPageProps(&props);
  const int32_t n = props.columnCount[0] < 1 ? 1 : props.columnCount[0];
  KwpFrame* first = nullptr;
  int32_t x = section->marginLeft;
  for (int32_t i = 0; i < n && i < KwpPageProps::kColumns; ++i) {
    const int32_t w = props.columnWidth(0, i);
    KwpFrame* column = nullptr;
    try {
      column = new KwpFrame();
    } catch (const std::bad_alloc&) {
      break;
    }
    column->m_nType = kKwpFrameBody;
    column->setPage(page, 0);
    column->m_nVertical = f->m_nVertical;
    column->setDirection2(f->m_nDirection2);
    column->m_rect.setCoords(x, top, x + w, bottom);
    column->setId(doc->issueFrameId(), 0);
    column->setContent(column->createContent(kKwpFrameBody));
    list->insertByOrder(column, kKwpOrderAppend);
    x += w + props.columnGap(0, i);
    if (first == nullptr) first = column;
  }
  if (first == nullptr || first->linkedText() == nullptr) return false;
  for (KwpFrame* g = groupStart; g != first; g = list->next(g)) g->m_rect.bottom = top;
  KwpPageProps::copy(&page->m_props, &props);
  // A page of several bands draws no line between its columns.
  page->m_props.separatorColour = 0xFFFFFFFFu;
  page->m_props.separatorWidth = 0;
  ++m_columnSet;
  m_target = first->linkedText();
  m_writerColumn = first->m_nId;
  startBandLines(page);
  return true;
}

int32_t Hwp50Importer::balanceColumns(KwpDoc* doc, KwpFrame* groupStart, int32_t columns) {
  KwpFrameList* list = groupStart->m_pOwner;
  if (columns < 2 || list == nullptr) return 0;
  // The band's columns: the frames beside its first one.
  std::vector<KwpFrame*> frames{groupStart};
  for (KwpFrame* g = list->next(groupStart);
       g != nullptr && static_cast<int32_t>(frames.size()) < columns; g = list->next(g)) {
    if (g->m_rect.top != groupStart->m_rect.top || g->m_rect.bottom != groupStart->m_rect.bottom) {
      return 0;
    }
    frames.push_back(g);
  }
  if (static_cast<int32_t>(frames.size()) < columns) return 0;
  KwpLine* first = KwpFrame::firstLine(groupStart);
  KwpLine* last = nullptr;
  for (KwpFrame* g : frames) {
    if (KwpLine* l = KwpFrame::lastLine(g)) last = l;
  }
  if (first == nullptr || last == nullptr) return 0;
  // Each line's room below the one before it in a column, and at a
  // column's top (no spacing above it there). A line that begins a column
  // here is spaced from the one before as the line after it is.
  struct Room {
    int64_t below;
    int64_t atTop;
  };
  std::vector<Room> rooms;
  int32_t previous = 0;
  KwpFrame* frame = nullptr;
  for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) {
    if (l->m_nTop == kKwpLineUnplaced || rooms.size() >= 4096) return 0;
    KwpFrame* own = l->ownerFrame();
    if (std::find(frames.begin(), frames.end(), own) == frames.end()) return 0;
    const int32_t bottom = KwpLayout::getLineBottom(own, l);
    const int64_t box = std::max(l->m_nExtentA + l->m_nExtentB, 0);
    if (own != frame && !rooms.empty()) {
      rooms.push_back({-1, std::max(bottom, 0)});
    } else {
      const int64_t below = std::max(bottom - previous, 0);
      rooms.push_back({below, rooms.empty() ? below : std::min(below, box)});
    }
    frame = own;
    previous = bottom;
    if (l == last) break;
  }
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (rooms[i].below >= 0) continue;
    const bool spaced = i + 1 < rooms.size() && rooms[i + 1].below >= 0;
    rooms[i].below = rooms[i].atTop + (spaced ? rooms[i + 1].below - rooms[i + 1].atTop : 0);
  }
  // The lowest column foot, at the foot of a line as one column would
  // hold them, that takes the band's lines in its columns.
  int64_t height = 0;
  int64_t k = 0;
  for (size_t n = 0; n + 1 < rooms.size() && height == 0; ++n) {
    // The first column ends with line n; the lines after it fill the
    // next columns in turn.
    k += rooms[n].below;
    int32_t used = 1;
    int64_t filled = k;
    for (size_t i = n + 1; i < rooms.size() && used <= columns; ++i) {
      if (used > 1 && filled + rooms[i].below <= k) {
        filled += rooms[i].below;
      } else {
        ++used;
        filled = rooms[i].atTop;
        if (filled > k) used = columns + 1;
      }
    }
    if (used <= columns) height = k;
  }
  if (height <= 0 || height >= groupStart->m_rect.bottom - groupStart->m_rect.top) return 0;
  // The shortened columns break their lines again: those past a column's
  // foot flow on to the next. The last keeps its foot, so that no line
  // runs on to a page of its own.
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    frames[i]->m_rect.bottom = frames[i]->m_rect.top + static_cast<int32_t>(height);
  }
  {
    KwpTimeSliceSuspend keep;
    size_t count = 0;
    for (KwpLine* l = first; l != nullptr && count < rooms.size(); l = l->nextInFlow(), ++count) {
      const bool end = l == last;
      KwpLayout::formatLine(doc, l, true, true, false);
      if (end) break;
    }
  }
  int32_t tallest = 0;
  for (KwpFrame* g : frames) {
    KwpLine* l = KwpFrame::lastLine(g);
    if (l != nullptr && l->m_nTop != kKwpLineUnplaced) {
      tallest = std::max(tallest, l->m_nTop + l->getHeight());
    }
  }
  return tallest;
}

int32_t Hwp50Importer::bandHeightOfLines(int64_t total, int32_t count, int32_t lastHeight,
                                         int32_t columns, int32_t nextColumns) {
  if (count <= 0 || total <= 0) return 0;
  if ((count & 1) != 0 && nextColumns > 1) total += lastHeight;
  const int64_t h = total / (columns < 1 ? 1 : columns);
  return static_cast<int32_t>(std::min<int64_t>(h, 0x7FFFFFFF));
}

void Hwp50Importer::startBandLines(KwpPage* page) {
  m_bandLineTotal = 0;
  m_bandLineCount = 0;
  m_bandLastLine = 0;
  m_bandPage = page;
  m_columnHeight = 0;
  if (page == nullptr) return;
  for (KwpFrame* g = page->bodyRing()->first(); g != nullptr; g = page->bodyRing()->next(g)) {
    m_columnHeight += g->m_rect.bottom - g->m_rect.top;
  }
}

void Hwp50Importer::countBandLines(KwpDoc* doc, const Hwp50Paragraph& p) {
  if (p.lines.empty()) return;
  const KwpParaProps& pp = doc->m_paraProps.getAt(paraProps(doc, p.paraShapeId));
  for (const Hwp50LineSegment& l : p.lines) {
    // A line as high as its text, with the paragraph's room before and
    // after where its flags say so; the spacing below it unless that
    // reaches past the page's columns.
    int64_t h = std::max(l.textHeight, 0);
    if ((l.flags & (1u << 17)) != 0) h += std::max(pp.spaceBefore, 0);
    if ((l.flags & (1u << 18)) != 0) h += std::max(pp.spaceAfter, 0);
    m_bandLastLine = static_cast<int32_t>(std::min<int64_t>(h, 0x7FFFFFFF));
    m_bandLineTotal += h;
    if (m_bandLineTotal + std::max(l.spacing, 0) < m_columnHeight) m_bandLineTotal += std::max(l.spacing, 0);
    if (m_bandLineCount < 0x7FFFFFFF) ++m_bandLineCount;
  }
}

void Hwp50Importer::setSeparator(const Hwp50ColumnDef* columns) {
  m_separatorColour = 0xFFFFFFFFu;
  m_separatorWidth = 0;
  m_separatorStyle = 1;
  if (columns != nullptr && columns->separatorKind != 0 && columns->count() >= 2) {
    m_separatorStyle = Hwp50LineStyle(columns->separatorKind) & 0xFFu;
    m_separatorWidth = Hwp50ThicknessTwips(columns->separatorWidth);
    m_separatorColour = columns->separatorColour & 0x00FFFFFFu;
  }
}

KwpSection* Hwp50Importer::columnSection(const Hwp50ColumnDef& def) const {
  const KwpSection* from = m_section;
  if (from == nullptr) return nullptr;
  KwpSection probe;
  probe.pageWidth = from->pageWidth;
  probe.marginLeft = from->marginLeft;
  probe.marginRight = from->marginRight;
  FillColumns(&def, &probe);
  bool same = probe.columnCount == from->columnCount &&
              probe.equalColumns == from->equalColumns &&
              probe.columnSpacing == from->columnSpacing;
  // Shared-out columns carry their widths for the record only: the count,
  // the flag and the gap say all of them.
  const bool own = probe.equalColumns == 0 && probe.columnCount >= 2;
  if (own) same = same && probe.columnWidths.count() == from->columnWidths.count();
  for (uint32_t i = 0; same && own && i < probe.columnWidths.count(); ++i) {
    same = *probe.columnWidths.elementAt(i) == *from->columnWidths.elementAt(i) &&
           *probe.columnSpacings.elementAt(i) == *from->columnSpacings.elementAt(i);
  }
  if (same) return nullptr;
  KwpSection* s = nullptr;
  try {
    s = new KwpSection();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  s->pageWidth = from->pageWidth;
  s->pageHeight = from->pageHeight;
  s->paperCode = from->paperCode;
  s->marginLeft = from->marginLeft;
  s->marginTop = from->marginTop;
  s->marginRight = from->marginRight;
  s->marginBottom = from->marginBottom;
  s->headerDistance = from->headerDistance;
  s->footerDistance = from->footerDistance;
  s->gutter = from->gutter;
  s->textDirection = from->textDirection;
  s->direction2 = from->direction2;
  s->masterIndex = from->masterIndex;
  s->evenMasterIndex = from->evenMasterIndex;
  s->followsMaster = from->followsMaster;
  // The pages go on with the bands of the section this continues: its
  // odd and even choice, every slot linked to it.
  s->oddEven = from->oddEven;
  for (uint8_t& link : s->linkToPrevious) link = 1;
  FillColumns(&def, s);
  return s;
}

int32_t Hwp50Importer::paperKind(int32_t width, int32_t height) {
  static const int32_t kSizes[7][2] = {{20183, 15817}, {12246, 15817}, {10318, 14570},
                                       {14570, 14570}, {11906, 16838}, {16838, 23811},
                                       {12246, 20126}};
  for (int32_t i = 0; i < 7; ++i) {
    if (kSizes[i][0] == width && kSizes[i][1] == height) return i;
  }
  return 11;
}

void Hwp50Importer::applyPageLook(KwpPage* page) const {
  if (page == nullptr) return;
  page->m_size.paperKind = static_cast<uint8_t>(m_paperKind);
  page->m_props.separatorStyle = m_separatorStyle;
  page->m_props.separatorWidth = m_separatorWidth;
  page->m_props.separatorColour = m_separatorColour;
}

bool Hwp50Importer::newPage(KwpDoc* doc, KwpSection* section) {
  KwpPageArray* set = doc->getPageSet();
  if (set == nullptr || section == nullptr) return false;
  // What the body holds so far is placed first, so that the new page
  // follows its last page.
  LayoutPending(doc);
  KwpPage* page = nullptr;
  try {
    page = new KwpPage(set);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!set->insertAfter(set->getCount(), page, true)) {
    delete page;
    return false;
  }
  setUpPage(doc, section, page);
  return m_target != nullptr;
}

void Hwp50Importer::setUpPage(KwpDoc* doc, KwpSection* section, KwpPage* page) {
  section->applyPageSize(page);
  section->buildPageProps(&page->m_props);
  applyPageLook(page);
  KwpPage::rebuildBodyFrames(page, doc);
  page->m_bSetupDone = 1;
  m_columnSet = 0;
  startBandLines(page);
  m_target = FirstBodyText(page);
  m_writerColumn = page->getFirstFrame() != nullptr ? page->getFirstFrame()->m_nId : -1;
}

void Hwp50Importer::placeMasterPages(KwpDoc* doc,
                                     const std::vector<std::vector<Hwp50Paragraph>>& masters,
                                     uint32_t property, KwpSection* section) {
  // The lists come in the order of the property's bits 29 (both pages),
  // 30 (even pages) and 31 (odd pages), one a bit set. Odd pages show the
  // odd one, even pages the even one, each falling back on the one for
  // both; a master page without text counts as absent.
  int32_t both = 0, even = 0, odd = 0;
  size_t next = 0;
  for (int32_t bit = 29; bit <= 31 && next < masters.size(); ++bit) {
    if (((property >> bit) & 1) == 0) continue;
    const int32_t index = makeMasterPage(doc, masters[next++], section);
    (bit == 29 ? both : bit == 30 ? even : odd) = index;
  }
  if (both == 0 && even == 0 && odd == 0) return;
  section->masterIndex = odd != 0 ? odd : both;
  const int32_t evenIndex = even != 0 ? even : both;
  section->evenMasterIndex = evenIndex == section->masterIndex ? -1 : evenIndex;
  section->followsMaster = 1;
}

bool Hwp50Importer::captionBox(KwpDoc* doc, const Hwp50Control& c, const Hwp50Paragraph& p,
                               int32_t indent[2]) {
  const Hwp50Table& t = *c.table;
  if ((t.captionSide != 2 && t.captionSide != 3) || t.captionWidth <= 0) return false;
  if (c.placement.asCharacter() || c.placement.hAlign() != 0 || c.placement.hRelative() < 2)
    return false;
  const KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  if (section == nullptr) return false;
  const int64_t column =
      section->columnCount >= 2 && section->columnWidths.count() > 0
          ? int64_t{*section->columnWidths.elementAt(0)}
          : int64_t{section->pageWidth} - section->marginLeft - section->marginRight;
  const KwpParaProps& own = doc->m_paraProps.getAt(paraProps(doc, p.paraShapeId));
  const int64_t left = int64_t{own.leftIndent} + (t.captionSpansMargins ? 0 : t.outerMargins[0]);
  const int64_t right = column - left - t.captionWidth;
  if (left < 0 || right < 0) return false;
  indent[0] = static_cast<int32_t>(left);
  indent[1] = static_cast<int32_t>(right);
  return true;
}

void Hwp50Importer::placeTrailingMaster(KwpDoc* doc) {
  const std::vector<Hwp50Paragraph> text = m_sectionReader->takeTrailingMaster();
  if (text.empty() || m_sectionParts.empty() || m_sectionParts.front()->followsMaster != 0) return;
  const int32_t before = m_sectionParts.front()->masterIndex;
  const int32_t index = makeMasterPage(doc, text, m_sectionParts.front());
  if (index == 0) return;
  for (KwpSection* s : m_sectionParts) {
    s->masterIndex = index;
    s->evenMasterIndex = -1;
    s->followsMaster = 1;
  }
  // The section's pages made so far, from the one its first line is on to
  // the last, show it too.
  const KwpSection* head = m_sectionParts.front();
  bool in = false;
  for (int32_t i = 1; i <= doc->getPageCount(); ++i) {
    KwpPage* page = doc->getPageAt(i);
    if (page == nullptr) continue;
    const KwpLine* last = page->getLastTextLine();
    for (KwpLine* line = page->getFirstTextLine(); !in && line != nullptr;
         line = line == last ? nullptr : line->nextInFlow()) {
      in = line->getSection() == head;
    }
    if (!in || page->m_nMasterIndex != before) continue;
    page->m_nMasterIndex = index;
    page->m_nEvenMasterIndex = -1;
    page->m_nPageFlags |= KwpPage::kFollowsMaster;
  }
}

int32_t Hwp50Importer::makeMasterPage(KwpDoc* doc, const std::vector<Hwp50Paragraph>& text,
                                      KwpSection* section) {
  // The text stands in a frame over the section's body area on a page of
  // the master set, which the section's pages show behind their own
  // content; its floating objects stand on that page at their offsets.
  if (text.empty() || doc->m_printPages.getCount() >= kMaxMasterPages) return 0;
  KwpPage* master = nullptr;
  try {
    master = new KwpPage(&doc->m_printPages);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!doc->m_printPages.insertAfter(doc->m_printPages.getCount(), master, true)) {
    delete master;
    return 0;
  }
  master->m_size.width = section->pageWidth;
  master->m_size.height = section->pageHeight;
  std::vector<KwpLine*> lines;
  const Into into{nullptr, &lines};
  m_masterPage = master;
  m_masterLines = &lines;
  for (const Hwp50Paragraph& p : text) {
    if (!placeContent(doc, p, into)) break;
  }
  m_masterPage = nullptr;
  m_masterLines = nullptr;
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(kKwpFrameTextBox);
    if (f != nullptr) f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
  }
  KwpLinkedText* box = f != nullptr ? f->linkedText() : nullptr;
  if (box == nullptr || lines.empty()) {
    for (KwpLine* l : lines) delete l;
    delete f;
    // A master page of objects alone is still shown; one of nothing is
    // none.
    if (HasMasterFrames(doc, master)) return doc->m_printPages.getCount();
    doc->m_printPages.removePages(doc->m_printPages.getCount(), 1, true);
    return 0;
  }
  for (KwpLine* l : lines) box->append(l);
  // The text starts at the top of the body and may run on below it, down
  // to the paper's edge (writers put page rules and notes there).
  f->m_rect = KrRect(section->marginLeft, section->marginTop,
                     section->pageWidth - section->marginRight, section->pageHeight);
  f->setPage(master, 0);
  f->m_nOrderKey = master->nextOrderKey();
  f->ensureStamp();
  doc->m_masterFrames.insertByOrder(f, kKwpOrderAppend);
  doc->relayoutFrame(master, f);
  return doc->m_printPages.getCount();
}

namespace {

// Page-number positions 1-3 top left, centre, right; 4-6 the same at the
// bottom; 7 and 8 the outer edge, 9 and 10 the inner edge, top and bottom.
constexpr bool kNumberAtBottom[11] = {false, false, false, false, true, true,
                                      true,  false, true,  false, true};

}  // namespace

int32_t Hwp50Importer::pageNumberSide(uint32_t position, bool binding) {
  static const int8_t kSides[11] = {-1, 0, 1, 2, 0, 1, 2, 3, 3, 4, 4};
  if (position > 10) return -1;
  const int32_t side = kSides[position];
  // A bound document turns the outer and inner edges round.
  if (binding && side >= 3) return side == 3 ? 4 : 3;
  return side;
}

Hwp50Paragraph Hwp50Importer::pageNumberParagraph(uint32_t property, uint16_t dash, bool binding,
                                                  bool evenPages) {
  Hwp50Paragraph number;
  const uint32_t position = (property >> 8) & 0xF;
  // Paragraph alignments: 0 left, 1 right, 2 centre. The outer edge is the
  // right one of odd pages and the left one of even pages.
  switch (pageNumberSide(position, binding)) {
    case 0:
      number.align = 0;
      break;
    case 1:
      number.align = 2;
      break;
    case 2:
      number.align = 1;
      break;
    case 3:
      number.align = evenPages ? 0 : 1;
      break;
    case 4:
      number.align = evenPages ? 1 : 0;
      break;
    default:
      number.align = -1;
      break;
  }
  // A dash character frames the number as "- 1 -", a space either side.
  if (dash != 0) number.text = u"- ";
  number.positions.assign(number.text.size(), 0);
  auto page = std::unique_ptr<Hwp50Control>(new Hwp50Control());
  page->id = HwpCtrlId('a', 't', 'n', 'o');
  page->anchor = static_cast<uint32_t>(number.text.size());
  page->property = (property & 0xFF) << 4;
  number.controls.push_back(std::move(page));
  if (dash != 0) {
    number.text += u" -";
    number.positions.insert(number.positions.end(), 2, 8);
  }
  return number;
}

bool Hwp50Importer::pageNumberAtFoot(bool* footer) const {
  if (m_numberByRange) return false;
  const uint32_t position = (m_numberProperty >> 8) & 0xF;
  if (position == 0 || position > 10) return false;
  *footer = kNumberAtBottom[position];
  return true;
}

void Hwp50Importer::appendPageNumber(KwpDoc* doc, KwpFrame* band, KwpSection* section, int32_t slot,
                                     bool footer, bool fit) {
  KwpLinkedText* text = band != nullptr ? band->linkedText() : nullptr;
  if (text == nullptr) return;
  KwpLine* before = text->last();
  const bool even = slot == KwpSection::kEvenHeader || slot == KwpSection::kEvenFooter;
  placeContent(doc, pageNumberParagraph(m_numberProperty, m_numberDash, doc->m_nBinding != 0, even),
               Into{text, nullptr});
  KwpLine* first = before != nullptr ? text->nextInList(before) : text->first();
  if (first != nullptr) m_numberParagraphs.push_back({section, slot, band, first});
  if (fit) KwpLayout::fitHeaderFooterFrame(doc, band, section, footer);
}

std::vector<KwpFrame*> Hwp50Importer::removePageNumbers(KwpSection* section) {
  std::vector<KwpFrame*> emptied;
  for (size_t i = 0; i < m_numberParagraphs.size();) {
    const NumberParagraph n = m_numberParagraphs[i];
    if (n.section != section) {
      ++i;
      continue;
    }
    m_numberParagraphs.erase(m_numberParagraphs.begin() + static_cast<std::ptrdiff_t>(i));
    // A band replaced since holds no paragraph of the list.
    if (n.slot < 0 || n.slot >= KwpSection::kSlots || section->frames[n.slot] != n.band) continue;
    KwpLinkedText* text = n.band->linkedText();
    KwpLine* l = text != nullptr ? text->first() : nullptr;
    while (l != nullptr && l != n.first) l = text->nextInList(l);
    while (l != nullptr) {
      KwpLine* next = text->nextInList(l);
      text->remove(l);
      l = next;
    }
    if (std::find(emptied.begin(), emptied.end(), n.band) == emptied.end())
      emptied.push_back(n.band);
  }
  return emptied;
}

int32_t Hwp50Importer::describePageNumbers(KwpDoc* doc, const Hwp50Control& c) {
  const uint32_t position = (c.property >> 8) & 0xF;
  KwpRangeList& ranges = doc->m_sections;
  if (ranges.count() == 0 && !ranges.reset()) return -1;
  // The range holding the last page so far (the first before any page).
  const int32_t last = std::max(1, doc->getPageCount());
  KwpRangeRecord* range = nullptr;
  for (int32_t i = 0; i < ranges.count() && range == nullptr; ++i) {
    KwpRangeRecord* r = ranges.getAt(i);
    if (r->firstPage <= last && (r->pageCount == 0 || last < r->firstPage + r->pageCount)) range = r;
  }
  if (range == nullptr) range = ranges.getAt(0);
  if (range == nullptr) return -1;
  // HWP formats 1..11 as the number formats of the model's number text.
  static const uint8_t kFormats[12] = {0, 7, 1, 2, 3, 4, 3, 4, 5, 5, 8, 8};
  const uint32_t format = c.property & 0xFF;
  range->numberFormat = format <= 11 ? kFormats[format] : 0;
  // The look of the style named "Page Number", or of the first character
  // shape.
  uint32_t shapeId = 0;
  for (const Hwp50Style& style : m_info.styles) {
    if (style.englishName == u"Page Number") {
      shapeId = style.charShapeId;
      break;
    }
  }
  if (shapeId < m_info.charShapes.size()) {
    KwpCharProps props;
    Hwp50CharShapeToProps(m_info, shapeId, &doc->m_fonts, &props);
    const Hwp50CharShape& shape = m_info.charShapes[shapeId];
    const uint32_t face = shape.faceIds[1] < m_info.latinFaces.size() ? shape.faceIds[1] : 0;
    std::memset(range->faceName, 0, sizeof(range->faceName));
    if (face < m_info.latinFaces.size()) {
      const std::u16string& name = m_info.latinFaces[face];
      for (size_t i = 0; i < name.size() && i + 1 < 32; ++i) range->faceName[i] = name[i];
    }
    range->size = props.size;
    range->textColour = props.textColour & 0x00FFFFFFu;
    range->backgroundColour = props.backColour & 0x00FFFFFFu;
  }
  range->decoration = m_numberDash;
  const int32_t side = pageNumberSide(position, doc->m_nBinding != 0);
  if (side >= 0) range->alignment = static_cast<uint8_t>(side);
  range->position = kNumberAtBottom[position] ? KwpRangeRecord::kBottom : 0;
  // A page cell shows digits and roman numbers; the range prints the other
  // formats itself.
  if (range->numberFormat > 2) {
    range->flags |= KwpRangeRecord::kPrintNumbers;
  } else {
    range->flags &= ~KwpRangeRecord::kPrintNumbers;
  }
  return range->numberFormat;
}

void Hwp50Importer::placePageNumber(KwpDoc* doc, const Hwp50Control& c) {
  const uint32_t position = (c.property >> 8) & 0xF;
  if (position == 0 || position > 10) return;
  KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  if (section == nullptr) return;
  // One page number a page: the control in force replaces the section's
  // numbers placed before (a second one drew the number twice).
  const std::vector<KwpFrame*> emptied = removePageNumbers(section);
  m_numberProperty = c.property;
  m_numberDash = c.dash >= 32 && c.dash != 0xFFFF ? c.dash : 0;
  m_numberByRange = describePageNumbers(doc, c) > 2;
  const bool footer = kNumberAtBottom[position];
  // A header or footer of the section's own there keeps its text, the
  // number after it; bands made later take it as they are made.
  const int32_t slots[3] = {footer ? KwpSection::kFooter : KwpSection::kHeader,
                            footer ? KwpSection::kEvenFooter : KwpSection::kEvenHeader,
                            footer ? KwpSection::kFirstFooter : KwpSection::kFirstHeader};
  // Formats no page cell shows are printed by the range: no band takes
  // the number then.
  if (!m_numberByRange) {
    bool own = false;
    for (int32_t slot : slots) {
      KwpFrame* band = section->frames[slot];
      if (band == nullptr || section->linkToPrevious[slot] != 0) continue;
      own = true;
      if (slot == slots[2] && (m_firstPageHides & 32) != 0) continue;
      appendPageNumber(doc, band, section, slot, footer);
    }
    if (!own) {
      // A number on the outer or inner edge changes sides from odd to even
      // pages: a band for each.
      const int32_t side = pageNumberSide(position, doc->m_nBinding != 0);
      const bool byParity = side == 3 || side == 4;
      for (uint32_t pages : byParity ? std::vector<uint32_t>{2, 1} : std::vector<uint32_t>{0}) {
        Hwp50Control band;
        band.id = footer ? HwpCtrlId('f', 'o', 'o', 't') : HwpCtrlId('h', 'e', 'a', 'd');
        band.property = pages;
        band.list.push_back(
            pageNumberParagraph(m_numberProperty, m_numberDash, doc->m_nBinding != 0, pages == 1));
        placeHeaderFooter(doc, band, true);
      }
    }
  }
  // A band whose only text was the number keeps an empty paragraph.
  for (KwpFrame* band : emptied) {
    KwpLinkedText* text = band->linkedText();
    if (text == nullptr) continue;
    if (text->first() == nullptr)
      appendParagraph(doc, Hwp50Paragraph(), Into{text, nullptr}, 0, nullptr);
    KwpLayout::fitHeaderFooterFrame(doc, band, section, band->m_nType == kKwpFrameFooter);
  }
}

void Hwp50Importer::dropBandObjects(KwpDoc* doc, KwpFrame* band) {
  KwpLinkedText* text = band->linkedText();
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr;
       l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      if (KwpFrame* f = doc->m_extraFrames.findById(c->code)) doc->m_extraFrames.remove(f);
    }
  }
}

void Hwp50Importer::placeHeaderFooter(KwpDoc* doc, const Hwp50Control& c, bool pageNumber,
                                      bool firstPage) {
  KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  if (section == nullptr) return;
  const bool footer = c.id == HwpCtrlId('f', 'o', 'o', 't');
  // Pages: 0 both, 1 even, 2 odd.
  const uint32_t pages = c.property & 3;
  if (!pageNumber && !firstPage) {
    // A band for pages a band of the section already heads, met on a later
    // page, is dropped: the first stays. One met on the page the first
    // stands on replaces it before any page shows the first.
    const int32_t page = m_writerPages;
    int32_t& seen = m_bandPages[(footer ? 3 : 0) + std::min<uint32_t>(pages, 2)];
    if (seen != 0 && page > seen) return;
    seen = page;
  }
  if (!firstPage && pages != 1 && section->titlePage != 0) {
    // The section's first page has a band of its own: this one again,
    // unless the page hides it.
    const uint32_t hidden = pageNumber ? 32u : footer ? 2u : 1u;
    if ((m_firstPageHides & hidden) == 0) placeHeaderFooter(doc, c, pageNumber, true);
  }
  if (pageNumber && !firstPage) m_numberBands |= footer ? 2u : 1u;
  if (!firstPage && pages != 1) m_linkedNumberBands &= footer ? ~2u : ~1u;
  KwpFrame* frame = footer ? section->createFooterFrame() : section->createHeaderFrame();
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) {
    delete frame;
    return;
  }
  text->clear();
  const Into into{text, nullptr};
  ++m_bandDepth;
  m_bandObjects.clear();
  for (const Hwp50Paragraph& p : c.list) {
    if (!placeContent(doc, p, into)) break;
  }
  --m_bandDepth;
  if (text->first() == nullptr) {
    Hwp50Paragraph empty;
    appendParagraph(doc, empty, into, 0, nullptr);
  }
  // With a band for odd pages in force and none for even ones, a band for
  // both pages serves the even pages, whichever of the two came first: the
  // even pages were left without a header or footer.
  const int32_t base = footer ? 3 : 0;
  const bool oddInForce = !firstPage && m_bandPages[base + 2] != 0 && m_bandPages[base + 1] == 0;
  const bool bothToEven = pages == 0 && oddInForce;
  const int32_t evenSlot = footer ? KwpSection::kEvenFooter : KwpSection::kEvenHeader;
  const int32_t slot = firstPage                 ? (footer ? KwpSection::kFirstFooter : KwpSection::kFirstHeader)
                       : pages == 1 || bothToEven ? evenSlot
                                                  : (footer ? KwpSection::kFooter : KwpSection::kHeader);
  if (pages == 2 && oddInForce && m_bandPages[base] != 0 && section->frames[slot] != nullptr &&
      section->linkToPrevious[slot] == 0 && section->frames[slot] != frame) {
    // The band for both pages this one displaces moves to the even pages.
    KwpFrame* both = section->frames[slot];
    section->frames[slot] = nullptr;
    footer ? section->setEvenFooter(both) : section->setEvenHeader(both);
    section->linkToPrevious[evenSlot] = 0;
    for (NumberParagraph& n : m_numberParagraphs)
      if (n.section == section && n.slot == slot) n.slot = evenSlot;
  }
  // The band this one replaces goes, and its page number and floating
  // objects with it.
  if (KwpFrame* old = section->frames[slot]; old != nullptr && old != frame) {
    dropBandObjects(doc, old);
  }
  m_numberParagraphs.erase(std::remove_if(m_numberParagraphs.begin(), m_numberParagraphs.end(),
                                          [&](const NumberParagraph& n) {
                                            return n.section == section && n.slot == slot;
                                          }),
                           m_numberParagraphs.end());
  // A band made for the page number is that number's paragraph; a band of
  // the section's own on the page number's side shows the number after its
  // text (a first page that hides the number excepted).
  bool numberAtFoot = false;
  if (pageNumber) {
    m_numberParagraphs.push_back({section, slot, frame, text->first()});
  } else if (pageNumberAtFoot(&numberAtFoot) && numberAtFoot == footer &&
             !(firstPage && (m_firstPageHides & 32) != 0)) {
    appendPageNumber(doc, frame, section, slot, footer, false);
  }
  if (firstPage) {
    footer ? section->setFirstFooter(frame) : section->setFirstHeader(frame);
  } else if (pages == 1 || bothToEven) {
    section->oddEven = 1;
    footer ? section->setEvenFooter(frame) : section->setEvenHeader(frame);
  } else {
    // A band of odd pages only leaves the even pages to their own slot.
    if (pages == 2) section->oddEven = 1;
    footer ? section->setFooter(frame) : section->setHeader(frame);
  }
  // The section's own band replaces the one before.
  section->linkToPrevious[slot] = 0;
  KwpLayout::fitHeaderFooterFrame(doc, frame, section, footer);
  // Objects floating against the band's paragraph stand their offset
  // below the fitted band's top.
  for (const auto& o : m_bandObjects) {
    KwpFrame* f = doc->m_extraFrames.findById(o.first);
    if (f == nullptr) continue;
    const int32_t height = f->m_rect.bottom - f->m_rect.top;
    f->m_rect.top = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{frame->m_rect.top} + o.second, INT32_MIN / 2, INT32_MAX / 2));
    f->m_rect.bottom = f->m_rect.top + height;
  }
  m_bandObjects.clear();
}

void Hwp50Importer::setTableRoom(KwpFrame* frame, const Hwp50Table& t) {
  if (frame == nullptr) return;
  int32_t room[4];  // left, right, top, bottom
  std::copy(t.outerMargins, t.outerMargins + 4, room);
  if (t.captionSide == 2 || t.captionSide == 3) {
    room[t.captionSide] = std::max(room[t.captionSide] - t.captionLineRoom, 0);
  }
  frame->m_outerMargins[0] = room[0];
  frame->m_outerMargins[1] = room[2];
  frame->m_outerMargins[2] = room[1];
  frame->m_outerMargins[3] = room[3];
}

void Hwp50Importer::scaleTableCells(KwpFrame* tableFrame, const KrRect& extent) {
  KwpTable* table = tableFrame != nullptr ? tableFrame->table() : nullptr;
  if (table == nullptr) return;
  const KrRect to = tableFrame->m_rect;
  table->m_outerRect = to;
  const double width = extent.right - extent.left, height = extent.bottom - extent.top;
  if (width <= 0 || height <= 0) return;
  const double sx = (to.right - to.left) / width, sy = (to.bottom - to.top) / height;
  auto x = [&](int32_t v) { return to.left + static_cast<int32_t>(std::lround((v - extent.left) * sx)); };
  auto y = [&](int32_t v) { return to.top + static_cast<int32_t>(std::lround((v - extent.top) * sy)); };
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      KrRect& rc = c->m_pFrame->m_rect;
      rc = KrRect(x(rc.left), y(rc.top), x(rc.right), y(rc.bottom));
      c->m_nSpecHeight = rc.bottom - rc.top;
    }
  }
}

KwpFrame* Hwp50Importer::makeTableFrame(KwpDoc* doc, const Hwp50Table& t, const Into& into) {
  if (t.cells.empty() || t.rows <= 0 || t.columns <= 0) return nullptr;
  KwpFrame* tf = doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  // An anchor names its frame in 16 bits: past that the text flows instead.
  if (kt == nullptr || tf->m_nId > 0xFFFF) {
    delete tf;
    return nullptr;
  }
  KwpLine* last = into.lines == nullptr ? LastBodyLine(doc) : nullptr;
  KwpFrame* owner = last != nullptr ? last->ownerFrame() : nullptr;
  KwpPage* page = owner != nullptr ? owner->storedPage() : nullptr;
  if (page == nullptr) page = doc->getPageAt(doc->getPageCount());
  if (inMaster(into)) page = m_masterPage;

  if (Hwp50HoldsTable(t)) m_nestedTableSeen = true;
  // Each cell stands where the file puts it, its edges in twips.
  const std::vector<std::pair<int64_t, int64_t>> spans = CellSpans(t);
  std::vector<std::pair<int32_t, int32_t>> across(t.cells.size());
  int32_t extentRight = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    across[i].first = HwpUnitToTwips(static_cast<int32_t>(spans[i].first));
    across[i].second = std::max(HwpUnitToTwips(static_cast<int32_t>(spans[i].second)), across[i].first + 1);
    extentRight = std::max(extentRight, across[i].second);
  }
  const size_t rows = static_cast<size_t>(t.rows);
  // Row heights from the cells of one row; rows no such cell sets share what
  // their spanning cells leave.
  std::vector<int32_t> heights(rows, 0);
  for (const Hwp50Cell& c : t.cells) {
    if (c.rowSpan == 1) heights[c.row] = std::max(heights[c.row], c.height);
  }
  for (int32_t& h : heights) {
    if (h <= 0) h = 280;
  }
  std::vector<int32_t> tops(rows + 1, 0);
  for (size_t r = 0; r < rows; ++r) tops[r + 1] = tops[r] + heights[r];

  std::vector<std::vector<const Hwp50Cell*>> byRow(rows);
  for (const Hwp50Cell& c : t.cells) byRow[c.row].push_back(&c);
  auto spanOf = [&](const Hwp50Cell* c) { return across[static_cast<size_t>(c - t.cells.data())]; };
  KwpRow* lastRow = nullptr;
  bool ok = true;
  const uint16_t plainProps = charProps(doc, 0);
  try {
    for (size_t r = 0; r < rows && ok; ++r) {
      std::vector<const Hwp50Cell*>& cells = byRow[r];
      if (cells.empty()) continue;
      std::stable_sort(cells.begin(), cells.end(), [](const Hwp50Cell* a, const Hwp50Cell* b) {
        return a->column < b->column;
      });
      KwpRow* kr = new KwpRow(kt, static_cast<int32_t>(cells.size()));
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      int32_t previousRight = 0;
      for (size_t i = 0; i < cells.size() && ok; ++i) {
        const Hwp50Cell& c = *cells[i];
        const size_t below = std::min(rows, r + c.rowSpan);
        // Cells that overlap the one before them start where it ends.
        const int32_t left = std::max(spanOf(&c).first, previousRight);
        const int32_t right = std::max(spanOf(&c).second, left + 1);
        previousRight = right;
        KrRect rect(left, tops[r], right, tops[below]);
        KwpCell* kc = kr->getCellAt(static_cast<int32_t>(i));
        KwpFrame* cf = kc != nullptr ? kc->createFrame(doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        std::vector<KwpLine*> lines;
        const Into cellInto{nullptr, &lines};
        const int32_t room = m_listRoom;
        const std::vector<KwpLine*>* outerCell = m_cellLines;
        const int32_t outerCellRoom = m_cellRoom;
        const int32_t outerCellWidth = m_cellWidth;
        m_cellWidth = right - left;
        m_listRoom = std::max(right - left - c.margins[0] - c.margins[1], 1);
        // Margins: the cell's own when it says so, else the table's.
        const int32_t* m = (c.property & 0x10000) != 0 ? c.margins : t.margins;
        m_cellLines = &lines;
        m_cellRoom = std::max(right - left - m[0] - m[1], 1);
        ++m_cellDepth;
        for (const Hwp50Paragraph& p : c.paragraphs) {
          if (!placeContent(doc, p, cellInto)) break;
        }
        --m_cellDepth;
        m_cellLines = outerCell;
        m_cellRoom = outerCellRoom;
        m_cellWidth = outerCellWidth;
        m_listRoom = room;
        if (lines.empty()) {
          KwpItemList* list = new KwpItemList(1);
          list->cellAt(0)->set(10, plainProps, kKwpCharText, 0);
          KwpLine* line = new KwpLine();
          line->setCells(list);
          line->m_nTop = 0;
          line->setFlag(kKwpLineParaPos, 3);
          line->setFlag(kKwpLineNeedsLayout, 1);
          lines.push_back(line);
        }
        KwpLinkedText* text = cf->linkedText();
        if (text != nullptr) text->clear();
        for (KwpLine* line : lines) {
          if (text != nullptr) {
            text->append(line);
          } else {
            delete line;
          }
        }
        cf->m_textInsets[0] = m[0];
        cf->m_textInsets[1] = m[2];
        cf->m_textInsets[2] = m[1];
        cf->m_textInsets[3] = m[3];
        // Vertical alignment (bits 5-6): 1 centre, 2 bottom; 0 the top.
        const uint32_t vertical = (c.property >> 5) & 3;
        if (vertical != 3) {
          cf->m_nFlags0 = static_cast<uint8_t>((cf->m_nFlags0 & ~0x0C) | (vertical << 2));
        }
        // Upright text (direction 1) and its rotated-letters form (2) run
        // top to bottom in the cell, as in a text box.
        const uint32_t direction = c.property & 7;
        if (direction == 1 || direction == 2) {
          cf->m_nVertical = static_cast<uint8_t>(direction + 1);
          cf->setDirection2(2);
        }
        SetCellBorders(m_info, c.borderFillId, kc);
        SetTableBorders(m_info, t, static_cast<uint32_t>(r), static_cast<uint32_t>(i),
                        rect.left <= 0, rect.top <= 0, rect.right >= extentRight,
                        rect.bottom >= tops.back(), kc);
        if (KrShapeFormat* fill = CellFill(m_info, c.borderFillId, rect)) {
          cf->setShapeFormat(fill);
          kt->m_nFlags |= kTableCellFills;
        }
        // The file's height is the least the cell keeps; text may grow it.
        kc->m_nSpecHeight = rect.bottom - rect.top;
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok || lastRow == nullptr) {
    delete tf;
    if (!ok) fail(doc, kHwpNoMemory);
    return nullptr;
  }
  tf->m_rect = KrRect(0, 0, extentRight, tops.back());
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 | 0x01);  // flows in its line
  setTableRoom(tf, t);
  tf->setPage(page, 0);
  kt->assignId(doc);
  // A band's table goes with its text to every page the band shows on.
  (inBand(into) ? doc->m_extraFrames : doc->m_floatFrames).insertByOrder(tf, kKwpOrderAppend);
  return tf;
}

bool Hwp50Importer::buildTable(KwpDoc* doc, const Hwp50Table& t, const Hwp50Paragraph& paragraph,
                               const Hwp50ObjectPlacement& placement, const Into& into,
                               const std::vector<KwpChar>* marks) {
  KwpFrame* tf = makeTableFrame(doc, t, into);
  if (tf == nullptr) return false;
  const uint16_t plainProps = charProps(doc, 0);
  KwpPage* page = tf->storedPage();
  const int32_t index =
      tableAnchorProps(doc, paragraph, placement, tf->m_rect.right - tf->m_rect.left, page);
  const int32_t extra = marks != nullptr ? static_cast<int32_t>(marks->size()) : 0;
  KwpItemList* list = new KwpItemList(2 + extra);
  list->cellAt(0)->set(static_cast<uint16_t>(tf->m_nId), plainProps, kKwpCharObject, 0);
  bool noteRefs = false;
  for (int32_t i = 0; i < extra; ++i) {
    *list->cellAt(1 + i) = (*marks)[static_cast<size_t>(i)];
    noteRefs = noteRefs || list->cellAt(1 + i)->getKind() == kKwpCharMark;
  }
  list->cellAt(1 + extra)->set(10, plainProps, kKwpCharText, 0);
  KwpLine* line = new KwpLine();
  line->setCells(list);
  if (noteRefs) line->setFlag(kKwpLineHasNoteRefs, 1);
  line->m_nParaIndex = index >= 0 ? index : 0;
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 3);
  line->setFlag(kKwpLineNeedsLayout, 1);
  line->setFlag(kKwpLineHasObjects, 1);
  line->setFlag(kKwpLineTables, 1);
  tf->m_pAnchorLine = line;
  tf->m_nAnchorIndex = 0;
  emitLine(doc, line, into);
  if (noteRefs && into.text == nullptr && into.lines == nullptr) placeFootnotes(doc);
  return true;
}

int32_t Hwp50Importer::tableAnchorProps(KwpDoc* doc, const Hwp50Paragraph& owner,
                                       const Hwp50ObjectPlacement& placement, int32_t tableWidth,
                                       const KwpPage* page) {
  // The table's own paragraph, not the text before it: a table after a
  // centred title or at the top of a new page took that paragraph's
  // alignment and stood off its place.
  KwpParaProps pp = doc->m_paraProps.getAt(paraProps(doc, owner.paraShapeId));
  if (owner.align >= 0) pp.align = static_cast<uint8_t>((pp.align & 0xF0) | owner.align);
  pp.firstIndent = pp.leftIndent = pp.rightIndent = 0;
  // A table set as a character is a line of its paragraph: the paragraph's
  // spacing follows it (counted from its text). The text after any other
  // table starts right below its room, as its writer lays it out.
  if (!placement.asCharacter()) {
    pp.lineRule = 0;
    pp.lineValue = 0;
  }
  pp.spaceBefore = pp.spaceAfter = 0;
  // A table against its paragraph stands its offset below the paragraph's
  // top: its own paragraph's line is the table's, so the offset is room
  // above it (dropped, the table stood that far above its place).
  if (!placement.asCharacter() && placement.vRelative() == 2 && placement.vAlign() == 0 &&
      placement.vOffset > 0 && owner.text.empty()) {
    pp.spaceBefore = placement.vOffset;
  }
  pp.borderSides = 0;
  if (!placement.asCharacter() && page != nullptr) {
    // A table that is no character stands where its placement puts it,
    // whatever the paragraph's alignment: from the text's left edge.
    const int32_t left = page->getLeftMargin();
    const int32_t x = Hwp50PictureLeft(placement, page->getWidth(), left, page->getRightMargin(),
                                       tableWidth, (page->m_nPageNumber & 1) != 0);
    pp.align = static_cast<uint8_t>(pp.align & 0xF0);  // left
    pp.leftIndent = std::max(x - left, -left);
  }
  return doc->m_paraProps.findOrAdd(pp);
}

bool Hwp50Importer::placeParagraph(KwpDoc* doc, const Hwp50Paragraph& p, bool firstOfSection) {
  bool pageBegun = firstOfSection;  // the writer began a page with this paragraph
  m_paraBreakKind = p.breakKind;
  if (firstOfSection) {
    startSection(doc, FindControl(p, HwpCtrlId('s', 'e', 'c', 'd')),
                 FindControl(p, HwpCtrlId('c', 'o', 'l', 'd')));
    m_lastLineSet = false;
  } else {
    // A page or column break before the paragraph ends the line before it.
    // So does a page or column its writer began with it: its first line
    // stands higher than the last one before it, in the same column or one
    // to its left (a page), or in a column to its right.
    uint8_t flags = (p.breakKind & 0x04) != 0 ? 1 : (p.breakKind & 0x08) != 0 ? 2 : 0;
    // A column definition of its own: the rest of the section has those
    // columns, from a new band of the page (at most six on a page) or the
    // new page the paragraph begins.
    const Hwp50Control* cold = FindControl(p, HwpCtrlId('c', 'o', 'l', 'd'));
    if (cold != nullptr && cold->columnDef) {
      if (m_pendingSection != nullptr) {
        FillColumns(cold->columnDef.get(), m_pendingSection);
        setSeparator(cold->columnDef.get());
      } else if (KwpSection* columns = columnSection(*cold->columnDef)) {
        m_pendingSection = columns;
        m_section = columns;
        setSeparator(cold->columnDef.get());
        LayoutPending(doc);
        KwpLine* last = LastBodyLine(doc);
        KwpPage* page = last != nullptr ? last->getPage() : nullptr;
        // The writer's first line of it standing above the last one in
        // that column or one to its left: the writer began a page with it
        // (unless the text here already ran on to a further page).
        // A first line its writer flagged as a column's first and not a
        // page's began the columns on the page it is on.
        const bool columnOnly = !p.lines.empty() && (p.lines[0].flags & 0x03) == 0x02;
        const bool writerPage = m_lastLineSet && !p.lines.empty() && !columnOnly &&
                                p.lines[0].top < m_lastLineTop &&
                                p.lines[0].columnStart <= m_lastLineColumn &&
                                doc->getPageCount() <= m_writerPageCount;
        if (flags == 0 || flags == 2) {
          flags = page != nullptr && m_columnSet + 1 < kMaxBands && !writerPage ? 4 : 1;
        }
        // No room left below the columns before: the band is a new page.
        if (flags == 4 && !addColumnBand(doc, last, columns)) flags = 1;
      }
    }
    pageBegun = flags == 1;
    if (flags == 0 && m_lastLineSet && !p.lines.empty() && p.lines[0].top < m_lastLineTop) {
      flags = p.lines[0].columnStart <= m_lastLineColumn ? 1 : 2;
      // Where the text laid out here ran on to a further page (or column)
      // since the writer's last one began, that one stands for the
      // writer's new one: none is added.
      LayoutPending(doc);
      KwpLine* at = LastBodyLine(doc);
      KwpFrame* column = at != nullptr ? at->ownerFrame() : nullptr;
      const bool ranOn = flags == 1 ? doc->getPageCount() > m_writerPageCount
                                    : column != nullptr && column->m_nId != m_writerColumn;
      pageBegun = flags == 1;
      if (ranOn) {
        if (column != nullptr) m_writerColumn = column->m_nId;
        flags = 0;
      }
    }
    KwpLine* last = flags != 0 ? LastBodyLine(doc) : nullptr;
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(flags);
    }
    // The paragraph opens a page or column of its own: layout does not
    // break at the marks of this format. Without one it goes on where it
    // is; a column break of a single-column section changes nothing.
    if (last != nullptr && flags == 1 && doc->getPageCount() < kMaxBreakPages) {
      newPage(doc, m_section);
    }
    if (last != nullptr && flags == 2 && m_section != nullptr && m_section->columnCount >= 2) {
      nextColumn(doc);
    }
  }
  if (pageBegun) {
    m_writerPageCount = doc->getPageCount();
    ++m_writerPages;
  }
  if (!p.lines.empty()) {
    m_lastLineSet = true;
    m_lastLineTop = p.lines.back().top;
    m_lastLineColumn = p.lines.back().columnStart;
  }
  // What the document's first page hides: its first paragraph says so. The
  // page then has bands of its own, the others' less the hidden ones. A
  // later section's first page hides them as a later paragraph's page does
  // (its bands may be those of the sections before).
  if (firstOfSection && m_sectionIndex > 0) m_firstPageHides = 0;
  if (firstOfSection && m_sectionIndex == 0) {
    m_firstPageHides = 0;
    for (const auto& c : p.controls) {
      if (c->id == HwpCtrlId('p', 'g', 'h', 'd')) m_firstPageHides |= c->property & 0x23;
    }
    KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
    if (section != nullptr && m_firstPageHides != 0) {
      section->titlePage = 1;
      // A hidden band is not looked for in the sections before.
      if ((m_firstPageHides & 1) != 0) section->linkToPrevious[KwpSection::kFirstHeader] = 0;
      if ((m_firstPageHides & 2) != 0) section->linkToPrevious[KwpSection::kFirstFooter] = 0;
    }
  }
  for (const auto& c : p.controls) {
    if (c->id == HwpCtrlId('h', 'e', 'a', 'd') || c->id == HwpCtrlId('f', 'o', 'o', 't')) {
      placeHeaderFooter(doc, *c);
    }
  }
  for (const auto& c : p.controls) {
    if (c->id == HwpCtrlId('p', 'g', 'n', 'p')) placePageNumber(doc, *c);
  }
  uint32_t hides = 0;
  if (!firstOfSection || m_sectionIndex > 0) {
    for (const auto& c : p.controls) {
      if (c->id != HwpCtrlId('p', 'g', 'h', 'd')) continue;
      hides |= c->property & 0x03;
      // The page number hides with the band that holds it.
      if ((c->property & 32) != 0) hides |= m_numberBands | m_linkedNumberBands;
    }
  }
  KwpLine* before = hides != 0 ? LastBodyLine(doc) : nullptr;
  countBandLines(doc, p);
  if (!placeContent(doc, p, Into{nullptr, nullptr})) return false;
  if (hides != 0) {
    // A later paragraph hides the bands of the page it starts on.
    LayoutPending(doc);
    KwpLine* first = before != nullptr ? before->nextInFlow() : doc->getFirstBodyLine();
    KwpFrame* frame = first != nullptr ? first->ownerFrame() : nullptr;
    KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
    if (page != nullptr) {
      if ((hides & 1) != 0) page->m_nPageFlags |= KwpPage::kHidesHeader;
      if ((hides & 2) != 0) page->m_nPageFlags |= KwpPage::kHidesFooter;
    }
  }
  // A new page number starts with the page the paragraph ends on.
  for (const auto& c : p.controls) {
    if (c->id != HwpCtrlId('n', 'w', 'n', 'o') || c->property != 0) continue;
    LayoutPending(doc);
    if (!HwpAddSection(doc, doc->getPageCount(), c->number)) fail(doc, kHwpNoMemory);
  }
  return true;
}

void Hwp50Importer::closeSection() {
  delete m_sectionReader;
  m_sectionReader = nullptr;
  KrFree(m_sectionBytes);
  m_sectionBytes = nullptr;
}

int32_t Hwp50Importer::readSection(KwpDoc* doc, uint32_t index, int32_t pageLimit) {
  if (m_sectionReader == nullptr) {
    char name[20];
    std::snprintf(name, sizeof name, "Section%u", static_cast<unsigned>(index));
    KrStream* stream = m_storage->findSubStream(name);
    if (stream == nullptr) {
      fail(doc, kHwpCorrupt);
      return kSectionFailed;
    }
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // A section whose data breaks off, or would inflate past the cap, keeps
    // the paragraphs before that point; the status warns.
    int32_t status = kHwpOk;
    if (m_header.distribution) {
      uint8_t* sealed = nullptr;
      uint32_t sealedSize = 0;
      status = Hwp50LoadStream(stream, false, &sealed, &sealedSize);
      if (status == kHwpOk) {
        status = Hwp50DecryptViewText(sealed, sealedSize, m_header.compressed, &bytes, &size, true);
      }
      KrFree(sealed);
    } else {
      status = Hwp50LoadStream(stream, m_header.compressed, &bytes, &size, true);
    }
    if (status != kHwpOk) fail(doc, status);
    if (bytes == nullptr) return status != kHwpNoMemory ? kSectionDone : kSectionFailed;
    m_sectionBytes = bytes;
    m_sectionReader = new (std::nothrow) Hwp50SectionReader(bytes, size);
    if (m_sectionReader != nullptr) {
      m_sectionReader->setCharShapeCount(static_cast<uint32_t>(m_info.charShapes.size()));
      m_sectionReader->setVersion(m_header.version);
    }
    if (m_sectionReader == nullptr) {
      closeSection();
      fail(doc, kHwpNoMemory);
      return kSectionFailed;
    }
    m_sectionFirst = true;
  }
  int32_t result = kSectionDone;
  try {
    Hwp50Paragraph p;
    while (m_sectionReader->next(&p)) {
      KrContainerTimeCheck();
      takeMemos(doc);
      if (!placeParagraph(doc, p, m_sectionFirst)) {
        result = kSectionFailed;
        break;
      }
      m_sectionFirst = false;
      // After every paragraph the pages so far are counted: once the
      // document holds a few pages past the one asked for, the read pauses.
      if (pageLimit != 0x7FFFFFFF) {
        LayoutPending(doc);
        if (doc->getPageCount() > pageLimit + 2) return kSectionPaused;
      }
    }
    takeMemos(doc);
    if (result == kSectionDone) placeTrailingMaster(doc);
    if (m_sectionFirst && result == kSectionDone) {
      // A section without paragraphs still has its page and one paragraph.
      Hwp50Paragraph empty;
      if (!placeParagraph(doc, empty, true)) result = kSectionFailed;
    }
    // A cut or damaged section keeps what was placed; the status warns.
    if (m_sectionReader->error() != 0) fail(doc, m_sectionReader->error());
  } catch (const std::bad_alloc&) {
    fail(doc, kHwpNoMemory);
    result = kSectionFailed;
  }
  closeSection();
  return result;
}

bool Hwp50Importer::loadUpToPage(int32_t pageLimit) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || m_failed) return false;
  if (m_complete) return true;  // kept for the view's objects: nothing is left to read
  // The progress value: a step as the read begins, ten once the header
  // part is read and ten once the body is.
  if (!m_started) {
    m_started = true;
    KwpAdvanceProgress(1);
    if (!openDocument(doc)) {
      m_failed = true;
      return false;
    }
    KwpAdvanceProgress(10);
  }
  while (m_sectionIndex < m_sectionCount) {
    const int32_t read = readSection(doc, m_sectionIndex, pageLimit);
    if (read == kSectionPaused) break;
    // Nothing placed at all: the open fails.
    if (read == kSectionFailed && LastBodyLine(doc) == nullptr) {
      m_failed = true;
      return false;
    }
    ++m_sectionIndex;
    if (pageLimit != 0x7FFFFFFF && m_sectionIndex < m_sectionCount) {
      LayoutPending(doc);
      if (doc->getPageCount() > pageLimit + 2) break;
    }
  }
  if (m_sectionIndex >= m_sectionCount) {
    if (!finishBody(doc)) return false;
    KwpAdvanceProgress(10);
  }
  // The view opens embedded objects through the importer's storage.
  if (m_complete && m_objectRecords > 0) setKeepAlive(true);
  LayoutPending(doc);
  HwpLayoutSections(doc);
  return true;
}

bool Hwp50Importer::finishBody(KwpDoc* doc) {
  // A body left without any paragraph still has its one empty paragraph.
  if (LastBodyLine(doc) == nullptr) {
    Hwp50Paragraph empty;
    if (!placeParagraph(doc, empty, true)) {
      m_failed = true;
      return false;
    }
  }
  // The endnotes follow the body text at its end.
  if (m_endnotes.first() != nullptr) {
    KwpLine* last = LastBodyLine(doc);
    if (last != nullptr) KwpNotes::insertEndnotes(last, 1, m_endnoteCount, &m_endnotes);
  }
  m_complete = true;
  doc->m_state[1] |= 0x01;
  return true;
}

void Hwp50Importer::layoutPending(KwpDoc* doc) { LayoutPending(doc); }

bool Hwp50Importer::hasBodyLine(KwpDoc* doc) { return LastBodyLine(doc) != nullptr; }

KwpLine* Hwp50Importer::lastBodyLine(KwpDoc* doc) { return LastBodyLine(doc); }
