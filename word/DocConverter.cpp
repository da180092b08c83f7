#include "word/DocConverter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/text/KrString.h"
#include "common/text/KrSymbolFaces.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/base/KwpLinkStore.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpNotes.h"
#include "storage/KrContainerTimeCheck.h"
#include "word/DocParagraphs.h"
#include "word/DocPropConv.h"
#include "word/DocSprm.h"

namespace {

// The flag byte of page-number and page-count cells.
constexpr uint8_t kPageCellFlags = 9;
// The flag byte of list label cells.
constexpr uint8_t kLabelFlags = 8;
// Hyperlinks: the flag bytes of their text cells and of their end cell.
constexpr uint8_t kLinkTextFlags = 196;
constexpr uint8_t kLinkEndFlags = 194;
// Comments: the flag bytes of their start and end marks.
constexpr uint8_t kMemoStartFlags = 193;
constexpr uint8_t kMemoEndFlags = 194;

// Whether a paragraph end's break flags start a page: a page break, or a
// section that begins on a new, even or odd page.
bool BreakStartsPage(uint8_t breakFlags) {
  return breakFlags == 1 || breakFlags == 3 || breakFlags == 5 || breakFlags == 6;
}

}  // namespace

DocConverter::~DocConverter() {
  m_cellLines = nullptr;
  dropTable();
  delete m_newSection;
}

int32_t DocConverter::fail(int32_t status) {
  m_cellLines = nullptr;
  dropTable();
  delete m_newSection;
  m_newSection = nullptr;
  m_failed = true;
  return status;
}

int32_t DocConverter::run(int32_t pageLimit) {
  if (m_failed) return DocImporter::kStatusBroken;
  if (m_done) return DocImporter::kStatusOk;
  try {
    if (!m_begun) {
      m_begun = true;
      DocPropConv::convertFonts(*m_importer, m_doc, &m_fonts);
      convertStyles();
      convertBackground();
      convertPageBorders();
      m_importer->readText(0, m_importer->mainTextLength(), &m_text, &m_runs);
      m_paragraphs = DocParagraphs::split(m_text);
      m_memoIds.assign(m_importer->commentCount(), 0);
      for (uint32_t n = 1; n <= m_importer->commentCount(); ++n) {
        uint32_t cp = 0;
        if (m_importer->commentRangeStart(n, &cp)) m_rangeStarts.emplace_back(cp, n);
      }
      std::sort(m_rangeStarts.begin(), m_rangeStarts.end());
      // Bookmarks go to the document's link records by their text range.
      for (const DocImporter::Bookmark& b : m_importer->bookmarks()) {
        const int32_t id = m_doc->m_linkStore.m_hyperlinks.add(
            reinterpret_cast<const uint16_t*>(b.name.data()),
            static_cast<int32_t>(b.name.size() < 255 ? b.name.size() : 255),
            static_cast<int32_t>(b.cp), static_cast<int32_t>(b.cpEnd));
        if (!m_doc->m_linkStore.m_hyperlinks.place(id)) continue;
        const uint32_t end = b.cpEnd >= b.cp ? b.cpEnd : b.cp;
        m_bookmarkMarks.push_back({b.cp, 193, static_cast<uint16_t>(id)});
        m_bookmarkMarks.push_back({end, 194, static_cast<uint16_t>(id)});
      }
      // In text order; at one place a start stays before its own end.
      std::stable_sort(m_bookmarkMarks.begin(), m_bookmarkMarks.end(),
                       [](const BookmarkMark& a, const BookmarkMark& b) { return a.cp < b.cp; });
      // An empty story still has its one paragraph.
      if (m_paragraphs.empty()) m_paragraphs.emplace_back();
    }
    size_t sinceCheck = 0;
    while (m_next < m_paragraphs.size()) {
      if (!convertParagraph(m_paragraphs[m_next], nullptr)) return fail(DocImporter::kStatusBroken);
      ++m_next;
      // Between paragraphs the engine may pass to a waiting thread; a load
      // cancelled meanwhile unwinds from here with the state whole.
      KrContainerTimeCheck();
      // A step ends between paragraphs outside tables once the pages laid
      // out so far pass the limit.
      if (pageLimit != kNoLimit && !m_tableOpen && ++sinceCheck >= kCheckEvery) {
        sinceCheck = 0;
        layoutPending();
        if (m_doc->getPageCount() > pageLimit + 2) {
          orderByDrawing();
          return DocImporter::kStatusOk;
        }
      }
    }
    if (m_tableOpen && !closeTables()) return fail(DocImporter::kStatusBroken);
    // Frames of the text's last paragraphs get a line of their own.
    if (!m_frameCells.empty()) {
      m_frameId = 0;
      if (!convertParagraph(DocParagraph(), nullptr)) return fail(DocImporter::kStatusBroken);
    }
    if (!convertEndnotes()) return fail(DocImporter::kStatusBroken);
    orderByDrawing();
    settleListSpacing();
  } catch (const std::bad_alloc&) {
    return fail(DocImporter::kStatusNoMemory);
  }
  delete m_newSection;
  m_newSection = nullptr;
  m_done = true;
  // The text is whole: what is left goes through layout, and the paragraph
  // list is no longer needed.
  std::vector<DocParagraph>().swap(m_paragraphs);
  m_doc->m_state[1] |= 0x01;
  // The whole text once more, so that pages an earlier step left ahead of
  // the text go.
  KwpLine* first = m_doc->getFirstBodyLine();
  if (first != nullptr) {
    KwpTimeSliceSuspend keep;
    KwpLayout::layoutText(m_doc, first, nullptr, false, 0, false, false);
  }
  return DocImporter::kStatusOk;
}

void DocConverter::settleListSpacing() {
  if (!m_listSpacingPending) return;
  m_listSpacingPending = false;
  auto settle = [&](KwpLine* l) {
    if ((l->m_nFlags3 & 0x30) != 0) l->applyContextSpacing(m_doc);
  };
  for (KwpLine* l = m_doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) settle(l);
  // The lines of cells and text boxes.
  auto settleText = [&](KwpLinkedText* text) {
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr;
         l = text->nextInList(l)) {
      settle(l);
    }
  };
  for (KwpFrameList* ring : {&m_doc->m_floatFrames, &m_doc->m_extraFrames}) {
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      if (KwpTable* t = f->table()) {
        for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) {
          for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->next()) {
            if (c->m_pFrame != nullptr) settleText(c->m_pFrame->linkedText());
          }
        }
      } else {
        settleText(f->linkedText());
      }
    }
  }
}

void DocConverter::convertStyles() {
  const uint32_t n = m_importer->styleCount();
  m_styleIds.assign(n, 0);
  DocPropConv::ParaContext context;
  context.defaultTab = m_importer->defaultTabWidth();
  for (uint32_t istd = 0; istd < n; ++istd) {
    const DocStyle* s = m_importer->style(istd);
    if (s == nullptr || s->name.empty()) continue;
    const KrString name(reinterpret_cast<const KrChar*>(s->name.data()),
                        static_cast<uint32_t>(s->name.size()));
    // A style of the same name stands for it; otherwise one is made.
    if (KwpStyle* found = m_doc->m_styles.findByName(name)) {
      m_styleIds[istd] = found->id;
      continue;
    }
    KwpStyle style;
    style.resetToStandard();
    style.name = name;
    if (s->pap != nullptr) DocPropConv::paraProps(*s->pap, context, &style.paraProps());
    DocChp chp(m_importer->defaultFont(0), m_importer->defaultFont(1), m_importer->defaultFont(2));
    if (s->chp != nullptr) chp.copyFrom(*s->chp);
    DocPropConv::charProps(chp, s->pap.get(), m_fonts, &style.charProps());
    const int32_t added = m_doc->m_styles.addStyle(style);
    if (added > 0) m_styleIds[istd] = added;
  }
  // Base and next styles through the same ids.
  for (uint32_t istd = 0; istd < n; ++istd) {
    const DocStyle* s = m_importer->style(istd);
    KwpStyle* style = m_styleIds[istd] > 0 ? m_doc->m_styles.findById(m_styleIds[istd]) : nullptr;
    if (s == nullptr || style == nullptr) continue;
    const uint32_t base = s->istdBase(), next = s->istdNext();
    if (base < n && m_styleIds[base] > 0 && m_styleIds[base] != style->id)
      style->basedOn = m_styleIds[base];
    if (next < n && m_styleIds[next] > 0) style->nextStyle = m_styleIds[next];
  }
}

DocConverter::Position DocConverter::positionOf(uint32_t index) {
  Position pos;
  if (m_runs.empty()) return pos;
  // Paragraphs are converted in order: the cursor mostly moves forwards.
  if (m_runCursor >= m_runs.size() || m_runs[m_runCursor].at > index) m_runCursor = 0;
  while (m_runCursor + 1 < m_runs.size() && m_runs[m_runCursor + 1].at <= index) ++m_runCursor;
  const DocImporter::TextRun& r = m_runs[m_runCursor];
  if (index < r.at || index - r.at >= r.count) return pos;
  pos.fc = r.fc + (index - r.at) * r.unit;
  pos.piece = r.piece;
  return pos;
}

uint16_t DocConverter::charIndex(uint32_t index, const DocPap& pap, const DocChp** chp) {
  const Position pos = positionOf(index);
  if (pos.piece == m_cachePiece && pos.fc >= m_cacheFrom && pos.fc < m_cacheEnd) {
    *chp = &m_cacheChp;
    return m_cacheIndex;
  }
  uint32_t end = 0;
  m_importer->buildChp(pos.fc, pos.piece, pap.istd, &m_cacheChp, &end);
  KwpCharProps record;
  DocPropConv::charProps(m_cacheChp, &pap, m_fonts, &record, m_onBlackFill);
  m_cacheIndex = m_doc->m_charProps.findOrAdd(record);
  m_cachePiece = pos.piece;
  m_cacheFrom = pos.fc;
  // Without a run the record holds for this character only.
  m_cacheEnd = end > pos.fc ? end : pos.fc;
  *chp = &m_cacheChp;
  return m_cacheIndex;
}

uint16_t DocConverter::formTextProps(uint16_t props, uint16_t halfPoints) {
  KwpCharProps record = KwpChar::recordIn(&m_doc->m_charProps, props);
  record.kind = kKwpCharText;
  record.kindFlags = 0;
  if (halfPoints >= 2 && halfPoints <= 3276) record.size = record.altSize = static_cast<uint16_t>(halfPoints * 10);
  const int32_t index = m_doc->m_charProps.findOrAdd(record);
  return index < 0 ? props : static_cast<uint16_t>(index);
}

uint16_t DocConverter::tocProps(uint16_t props, const DocChp& chp) {
  if (props == m_tocFrom) return m_tocIndex;
  // Entries of a table of contents keep their run's bold and italic but
  // are never fitted to a width.
  KwpCharProps record = KwpChar::recordIn(&m_doc->m_charProps, props);
  record.style = static_cast<uint16_t>(record.style & ~(kKwpStyleBold | kKwpStyleItalic));
  if (chp.fBold != 0) record.style |= kKwpStyleBold;
  if (chp.fItalic != 0) record.style |= kKwpStyleItalic;
  record.extFlags = static_cast<uint8_t>(record.extFlags & ~kKwpExtFitText);
  record.fitTextWidth = 0;
  record.fitTextId = 0;
  const int32_t index = m_doc->m_charProps.findOrAdd(record);
  if (index < 0) return props;
  m_tocFrom = props;
  m_tocIndex = static_cast<uint16_t>(index);
  return m_tocIndex;
}

bool DocConverter::placeFootnote(uint32_t number, KwpLine* at) {
  uint32_t cp = 0, length = 0;
  if (!m_importer->footnoteText(number, &cp, &length)) return true;
  // The line of the paragraph just written that holds the reference.
  auto referenceLine = [&]() -> KwpLine* {
    int32_t guard = 0;
    for (KwpLine* l = m_doc->getLastBodyLine(); l != nullptr && guard < 64;
         l = l->prevInFlow(), ++guard) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
        if (r.kind == kKwpCharMark && r.kindFlags == KwpNotes::kFootnoteRef && c->code == number) {
          return l;
        }
      }
      if ((l->getFlag(kKwpLineParaPos) & 1) != 0) break;
    }
    return nullptr;
  };
  if (at == nullptr && referenceLine() == nullptr) return true;
  // The objects in the note's text may lay out the body, which may join or
  // free the line the note goes with: it is looked for again afterwards
  // (a line given is watched).
  KwpLineWatch atWatch(at);
  KwpLinkedText lines;
  m_noteMark = true;
  const bool ok = convertStory(cp, length, &lines);
  m_noteMark = false;
  if (!ok) return false;
  if (lines.first() == nullptr) return true;
  KwpLine* refLine = referenceLine();
  if (refLine == nullptr) refLine = atWatch.line();
  if (refLine == nullptr) return true;
  // The note's number marks take its number; its lines are numbered 1, as
  // the insertion takes a run of notes numbered from 1 and gives them theirs.
  for (KwpLine* l = lines.first(); l != nullptr; l = lines.nextInList(l)) {
    l->m_nGroupRef = 1;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
      if (r.kind == kKwpCharMark && r.kindFlags == KwpNotes::kFootnoteMark)
        c->code = static_cast<uint16_t>(number);
    }
  }
  m_doc->m_state[0] |= 0x01;
  KwpNotes::insertFootnotes(refLine, static_cast<int32_t>(number), 1, &lines);
  return true;
}

bool DocConverter::placeCellNotes(KwpLine* at) {
  std::vector<uint32_t> numbers;
  numbers.swap(m_cellNotes);
  // A note's objects may lay out the body and free the table's line.
  KwpLineWatch atWatch(at);
  for (uint32_t number : numbers) {
    if (!placeFootnote(number, atWatch.line())) return false;
  }
  return true;
}

bool DocConverter::convertEndnotes() {
  const DocFib& fib = m_importer->fib();
  // After a macro story the notes are not reached.
  if (fib.ccpEdn() == 0 || fib.ccpMcr() != 0) return true;
  const uint64_t cp =
      static_cast<uint64_t>(fib.ccpText()) + fib.ccpFtn() + fib.ccpHdd() + fib.ccpAtn();
  if (cp + fib.ccpEdn() > 0xFFFFFFFFu) return true;
  std::u16string text;
  std::vector<DocImporter::TextRun> runs;
  m_importer->readText(static_cast<uint32_t>(cp), fib.ccpEdn(), &text, &runs);
  m_text.swap(text);
  m_runs.swap(runs);
  m_runCursor = 0;
  m_storyCp = static_cast<uint32_t>(cp);
  m_cachePiece = 0xFFFFFFFFu;
  m_inNotes = true;
  bool ok = true;
  for (const DocParagraph& p : DocParagraphs::split(m_text)) {
    if (!convertParagraph(p, nullptr)) {
      ok = false;
      break;
    }
  }
  if (ok && m_tableOpen) ok = closeTables();
  m_inNotes = false;
  return ok;
}

bool DocConverter::convertStory(uint32_t cp, uint32_t length, KwpLinkedText* target) {
  // The story's text takes the place of the body's while it is converted.
  std::u16string text;
  std::vector<DocImporter::TextRun> runs;
  m_importer->readText(cp, length, &text, &runs);
  text.swap(m_text);
  runs.swap(m_runs);
  const size_t cursor = m_runCursor;
  m_runCursor = 0;
  const uint32_t storyCp = m_storyCp;
  m_storyCp = cp;
  const uint32_t paraStyle = m_paraStyle;
  std::vector<KwpLine*>* cellLines = m_cellLines;
  m_cellLines = nullptr;
  // A table of the body being read waits while the story reads its own.
  std::vector<TableRow> rows;
  TableRow row;
  TableCell cell;
  std::vector<TableLevel> outerTables;
  rows.swap(m_rows);
  std::swap(row, m_row);
  std::swap(cell, m_cell);
  outerTables.swap(m_outerTables);
  const bool tableOpen = m_tableOpen;
  m_tableOpen = false;
  // So do the body's positioned paragraphs.
  const int32_t frameId = m_frameId;
  m_frameId = 0;
  std::vector<uint16_t> frameCells;
  frameCells.swap(m_frameCells);
  // Page fields are known by their type, whatever language their code is
  // written in.
  const DocParagraphs::FieldTypes types = m_importer->fieldTypes(cp, length);
  std::vector<DocParagraph> paragraphs = DocParagraphs::split(m_text, true, &types);
  bool ok = true;
  for (const DocParagraph& p : paragraphs) {
    if (!convertParagraph(p, target)) {
      ok = false;
      break;
    }
  }
  if (m_tableOpen) {
    if (ok && target == m_tableStory) {
      ok = closeTables();
    } else {
      dropTable();
    }
  }
  // A header's frame that no paragraph follows is anchored in a line of
  // its own.
  if (ok && target == m_tableStory && !m_frameCells.empty()) {
    std::vector<KwpChar> anchors;
    for (uint16_t id : m_frameCells) {
      KwpChar c;
      c.set(id, 0, kKwpCharObject, 0);
      anchors.push_back(c);
    }
    KwpChar mark;
    mark.set(10, 0, kKwpCharText, 0);
    anchors.push_back(mark);
    KwpLine* last = target->last();
    ok = appendLine(anchors, 0, anchors.size(), 3, last != nullptr ? last->m_nParaIndex : 0, target, nullptr);
  }
  m_frameCells.swap(frameCells);
  m_frameId = frameId;
  m_cellLines = nullptr;
  rows.swap(m_rows);
  std::swap(row, m_row);
  std::swap(cell, m_cell);
  outerTables.swap(m_outerTables);
  m_tableOpen = tableOpen;
  text.swap(m_text);
  runs.swap(m_runs);
  m_runCursor = cursor;
  m_storyCp = storyCp;
  m_paraStyle = paraStyle;
  m_cellLines = cellLines;
  m_cachePiece = 0xFFFFFFFFu;
  return ok;
}

bool DocConverter::convertParagraph(const DocParagraph& p, KwpLinkedText* story) {
  // A page or column break that starts a paragraph breaks after the
  // paragraph before; the empty piece in front of the break makes no line
  // of its own.
  const uint16_t breakChar = p.breakFlags == 1 ? 12 : p.breakFlags == 2 ? 14 : 0;
  if (story == nullptr && !m_sectionPending && p.text.empty() && breakChar != 0 &&
      p.end < m_text.size() && m_text[p.end] == breakChar && !isSectionMark(p.end)) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(p.breakFlags);
      if (p.breakFlags == 1) m_pageStarted = true;
      return true;
    }
  }
  // A column break between two paragraph marks ends the paragraph before;
  // the mark after it is an empty paragraph.
  uint8_t ownBreakFlags = p.breakFlags;
  if (story == nullptr && !m_sectionPending && p.text.empty() && p.breakFlags == 2 && p.end > 0 &&
      p.end < m_text.size() && m_text[p.end] == 13 && m_text[p.end - 1] == 14) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(2);
      ownBreakFlags = 0;
    }
  }
  m_cachePiece = 0xFFFFFFFFu;
  // The paragraph's properties stand at its mark (or its last character).
  uint32_t markAt = p.end;
  if (markAt == DocParagraph::kNoMark && !p.source.empty()) markAt = p.source.back();
  // A section mark ends its paragraph: the paragraph mark taken in after it
  // is the next section's first, and its properties are that paragraph's.
  if (markAt != DocParagraph::kNoMark && markAt > 0 && markAt < m_text.size() && m_text[markAt] == 13 &&
      m_text[markAt - 1] == 12 && isSectionMark(markAt - 1)) {
    --markAt;
  }
  DocPap pap(m_importer->fib().nFib);
  if (markAt != DocParagraph::kNoMark) {
    const Position pos = positionOf(markAt);
    m_importer->buildPap(pos.fc, pos.piece, &pap);
  }
  m_paraStyle = pap.istd;
  const bool tables = story == nullptr || story == m_tableStory;
  const bool inTable = tables && pap.fInTable != 0;
  if (tables && !inTable && m_tableOpen && !closeTables()) return false;
  if (story == nullptr && m_sectionPending && !startSection()) return false;
  // Framed paragraphs of the body go into a positioned text frame; the
  // frame's object cell starts the next paragraph of the body.
  // A drop cap (its kind in the low three bits: 1 in the text, 2 in the
  // margin) goes into a frame of its own beside the next paragraph.
  const uint32_t dropKind = pap.dcs & 7;
  if (story == nullptr && !inTable && !m_inNotes && (dropKind == 1 || dropKind == 2)) {
    KwpFrame* frame = openedFrame();
    if (frame == nullptr || !m_frameDropCap) {
      openDropCap(pap, p);
      frame = openedFrame();
    }
    KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
    if (text != nullptr) return convertParagraph(p, text);
  } else if (tables && !inTable && !m_inNotes && m_textboxDepth == 0 && pap.framed()) {
    KwpFrame* frame = openedFrame();
    if (frame == nullptr || m_frameDropCap || m_framePap.sameFrame(pap) != 0) {
      openFrame(pap, story != nullptr);
      frame = openedFrame();
    }
    KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
    if (text != nullptr) return convertParagraph(p, text);
  } else if (tables) {
    m_frameId = 0;
  }
  // A table inside a cell is read as a table of its own, built into that
  // cell when a paragraph of a shallower level follows; rows deeper than
  // the levels kept flow as paragraphs of their cell, their row ends
  // holding nothing to show.
  int32_t depth = 0;
  bool tooDeep = false;
  if (inTable) {
    depth = pap.itap >= 1 ? pap.itap : 1;
    if (depth < 2 && (pap.fInnerTableCell != 0 || pap.fInnerTtp != 0)) depth = 2;
    // A level past the ones kept flows in the innermost cell open.
    tooDeep = depth > kMaxTableDepth;
    if (tooDeep) depth = std::max(1, tableDepth());
    while (m_tableOpen && tableDepth() > depth) {
      if (!closeNested()) return false;
    }
    m_tableOpen = true;
    while (tableDepth() < depth) openNested();
  }
  const bool nested = depth > 1;
  const bool rowEnd = inTable && (nested ? pap.fInnerTtp != 0 : pap.fTtp != 0);
  if (rowEnd) {
    if (!tooDeep) {
      // The row end: its mark carries the row's properties.
      if (!m_cell.lines.empty()) {
        m_row.cells.push_back(std::move(m_cell));
        m_cell = TableCell();
      }
      m_row.tap = DocTap();
      m_row.tap.applyList(pap.tapx.data(), static_cast<uint32_t>(pap.tapx.size()));
      // A row without a position of its own takes that of the frame its
      // row end stands in (Word 97's table in a frame).
      DocTap& tap = m_row.tap;
      if (!nested && tap.fPositioned == 0 && (pap.fDxaAbsSet != 0 || pap.fDyaAbsSet != 0) &&
          pap.fPcSet != 0) {
        tap.fPositioned = 1;
        tap.pcVert = pap.pcVert;
        tap.pcHorz = pap.pcHorz;
        tap.tdxaAbs = pap.dxaAbs;
        tap.tdyaAbs = pap.dyaAbs;
        const int16_t across = static_cast<int16_t>(std::max(0, std::min(pap.dxaFromText, 0x7FFF)));
        const int16_t down = static_cast<int16_t>(std::max(0, std::min(pap.dyaFromText, 0x7FFF)));
        tap.dxaFromText = tap.dxaFromTextRight = across;
        tap.dyaFromText = tap.dyaFromTextBottom = down;
      }
      m_rows.push_back(std::move(m_row));
      m_row = TableRow();
    }
    return true;
  }
  // A cell ends with its cell mark; in a table inside a cell, with a
  // paragraph mark that says so.
  const bool endsCell = inTable && !tooDeep && p.end < m_text.size() &&
                        (m_text[p.end] == 7 || (nested && pap.fInnerTableCell != 0));
  if (inTable) m_cellLines = &m_cell.lines;
  DocPropConv::ParaContext context;
  context.defaultTab = m_importer->defaultTabWidth();
  context.inCell = pap.fInTable != 0;
  context.noGridInCells = m_importer->dopNoGridInCells();
  context.firstInCell = inTable && m_cell.lines.empty();
  context.endsCell = endsCell;
  context.startsPage = story == nullptr && (m_pageStarted || pap.fPageBreakBefore != 0);
  // The tallest character's face sets the line height: its East Asian face
  // where the paragraph holds ideographs, its Latin face otherwise.
  int32_t tallest = 0;
  uint16_t tallestFace = 0xFFFF;
  const bool eastAsian = DocPropConv::hasIdeographs(p.text);
  // An empty paragraph's line is its mark's: the mark's face and size.
  std::vector<uint32_t> markOnly;
  if (p.source.empty() && p.end != DocParagraph::kNoMark) markOnly.push_back(p.end);
  for (uint32_t index : p.source.empty() ? markOnly : p.source) {
    const DocChp* chp = nullptr;
    charIndex(index, pap, &chp);
    const int32_t size = (chp->hps != 0 ? chp->hps : 20) * 10;
    if (size > tallest) {
      tallest = size;
      tallestFace = eastAsian ? chp->ftcFE : chp->ftcAscii;
    }
  }
  context.fontNumber = DocPropConv::lineFontNumber(
      tallestFace != 0xFFFF ? m_importer->fontName(tallestFace) : std::u16string(), !eastAsian);
  context.lineFactor = GetFontMetricValue(context.fontNumber);
  // The section's document grid (not in headers and footers).
  if (m_section < m_importer->sectionCount() && !inHeaderStory() && pap.fUsePgsuSettings != 0) {
    const DocSep& sep = m_importer->section(m_section);
    // Negative margins are exact ones: their size counts.
    const int64_t body = static_cast<int64_t>(sep.yaPage) -
                         std::abs(static_cast<int64_t>(sep.dyaTop)) -
                         std::abs(static_cast<int64_t>(sep.dyaBottom));
    if (sep.clm != 0 && sep.dyaLinePitch > 0 && body > 0 && body < 0x7FFFFFFF) {
      context.gridPitch = sep.dyaLinePitch;
      context.gridBody = static_cast<int32_t>(body);
      context.tallest = tallest > 0 ? tallest : 200;
      // A line holding only a picture or drawn object keeps its own height.
      const bool objectOnly =
          !p.text.empty() && p.text.find_first_not_of(u"\x01\x08") == std::u16string::npos;
      if (objectOnly) context.lineFactor = 100;
    }
  }
  KwpParaProps record;
  DocPropConv::paraProps(pap, context, &record);
  int32_t paraIndex = m_doc->m_paraProps.findOrAdd(record);
  if (paraIndex < 0) paraIndex = 0;

  // A page break before the paragraph ends the line before it with a break.
  if (story == nullptr && !inTable && pap.fPageBreakBefore != 0 &&
      (m_newSection == nullptr || !pendingSectionStartsPage())) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText) {
      // A plain paragraph end becomes a page break; the end of a continuous
      // section the paragraph follows becomes that of a section on a new page.
      if (c->getFlags() == 0) c->setFlags(1);
      if (c->getFlags() == DocPropConv::sectionBreakFlags(0)) c->setFlags(DocPropConv::sectionBreakFlags(2));
    }
  }

  std::vector<KwpChar> cells;
  cells.reserve(p.text.size() + 1);
  if (tables && !m_frameCells.empty()) {
    for (uint16_t id : m_frameCells) {
      KwpChar c;
      c.set(id, 0, kKwpCharObject, 0);
      cells.push_back(c);
    }
    m_frameCells.clear();
  }
  size_t nextPageCell = 0;
  size_t nextLink = 0;
  uint16_t lastProps = 0;
  size_t nextRef = 0;
  std::vector<uint32_t> notes;  // footnotes referenced in this paragraph
  auto noteRefsAt = [&](size_t at, uint16_t props) {
    for (; nextRef < p.noteRefs.size() && p.noteRefs[nextRef].first == at; ++nextRef) {
      KwpChar c;
      if (m_noteMark) {
        // The note's own number mark; its number comes when it is placed.
        c.set(1, props, kKwpCharMark, KwpNotes::kFootnoteMark);
        cells.push_back(c);
        continue;
      }
      if (m_inNotes) {
        // The endnote's own number mark, where its text begins.
        bool atStart = false;
        const uint32_t n = m_importer->endnoteTextAt(p.noteRefs[nextRef].second, &atStart);
        if (n == 0 || n > 0xFFFF || !atStart) continue;
        c.set(static_cast<uint16_t>(n), props, kKwpCharMark, KwpNotes::kEndnoteMark);
        cells.push_back(c);
        continue;
      }
      if (story != nullptr) continue;
      const uint32_t refCp = p.noteRefs[nextRef].second;
      const uint32_t number = m_importer->footnoteAt(refCp);
      const uint32_t endnote = number != 0 ? 0 : m_importer->endnoteAt(refCp);
      if (endnote != 0 && endnote <= 0xFFFF) {
        c.set(static_cast<uint16_t>(endnote), props, kKwpCharMark, KwpNotes::kEndnoteRef);
        cells.push_back(c);
        KwpNoteSettings* s = m_doc->getEndnoteSettings();
        if (static_cast<int32_t>(endnote) > s->noteCount) s->noteCount = static_cast<int32_t>(endnote);
        const uint16_t format = m_importer->dopEndnoteFormat();
        s->numberFormat = static_cast<uint8_t>(format <= 4 ? format : 0);
        continue;
      }
      if (number == 0 || number > 0xFFFF) continue;
      c.set(static_cast<uint16_t>(number), props, kKwpCharMark, KwpNotes::kFootnoteRef);
      cells.push_back(c);
      {
        const uint16_t format = m_importer->dopFootnoteFormat();
        m_doc->getFootnoteSettings()->numberFormat = static_cast<uint8_t>(format <= 4 ? format : 0);
      }
      // A cell's note goes with the table's line once the table is built.
      (inTable ? m_cellNotes : notes).push_back(number);
    }
  };
  size_t nextComment = 0;
  auto commentsAt = [&](size_t at) {
    for (; nextComment < p.commentRefs.size() && p.commentRefs[nextComment].first == at;
         ++nextComment) {
      if (story != nullptr || m_inNotes || m_noteMark) continue;
      const uint32_t number = m_importer->commentAt(p.commentRefs[nextComment].second);
      const DocChp* refChp = nullptr;
      const uint16_t props = charIndex(p.commentRefs[nextComment].second, pap, &refChp);
      if (number != 0) addComment(number, props, &cells);
    }
  };
  size_t nextObject = 0;
  auto objectsAt = [&](size_t at) {
    for (; nextObject < p.objects.size() && p.objects[nextObject].first == at; ++nextObject) {
      const uint32_t index = p.objects[nextObject].second;
      const DocChp* chp = nullptr;
      const uint16_t props = charIndex(index, pap, &chp);
      if (chp->fSpec == 0 || chp->fVanish != 0) continue;
      const bool header = inHeaderStory();
      std::vector<uint16_t> ids;
      if (nextObject < p.objectForms.size() && p.objectForms[nextObject] != 0) {
        // A check box is drawn as the box character, crossed when checked;
        // a drop-down list as its chosen entry.
        DocImporter::FormField form;
        if (m_importer->readFormField(chp->fcPic, &form) && form.type == p.objectForms[nextObject]) {
          const uint16_t formProps = formTextProps(props, form.halfPoints);
          std::u16string shown = form.type == 1 ? std::u16string(1, form.checked ? u'\u2612' : u'\u2610')
                                                : form.entry;
          for (char16_t u : shown) {
            if (u < 32) continue;
            KwpChar c;
            c.set(u, formProps, kKwpCharText, 0);
            cells.push_back(c);
          }
        }
        continue;
      }
      if (m_text[index] == 8) {
        drawnObject(index, header, &ids);
        // A SHAPE field's object (one shape, not a group's members) flows
        // in its line at its size.
        if (ids.size() == 1 && nextObject < p.objectInShape.size() && p.objectInShape[nextObject]) {
          if (KwpFrame* f = m_doc->findFrameById(ids[0])) {
            f->m_rect.offset(-f->m_rect.left, -f->m_rect.top);
            f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 & ~0x60);
            f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
          }
        }
      } else if (chp->fData == 0) {
        // The preview of an embedded object: the EMBED field's separator
        // names the object (its properties mark it as one).
        const DocChp pictureChp = *chp;
        uint32_t location = 0;
        const uint32_t embed =
            nextObject < p.objectEmbeds.size() ? p.objectEmbeds[nextObject] : DocParagraph::kNoMark;
        if (embed != DocParagraph::kNoMark) {
          const DocChp* sep = nullptr;
          charIndex(embed, pap, &sep);
          if (sep->fOle2 != 0 && sep->fObj != 0 && sep->fcPic >= 1) location = sep->fcPic;
        }
        const uint16_t id = inlinePicture(pictureChp, header, location);
        if (id != 0) ids.push_back(id);
      }
      // A picture inside a hyperlink's result links to its target, one an
      // included picture shows to its source.
      if (nextObject < p.objectLinks.size() && !p.objectLinks[nextObject].empty()) {
        const std::u16string& target = p.objectLinks[nextObject];
        const bool source =
            nextObject < p.objectLinksSource.size() && p.objectLinksSource[nextObject];
        // A hyperlink's target is an address whatever its scheme (a mail
        // link too); an included picture's source takes the kind its
        // prefix gives.
        const int32_t kind =
            source ? DocParagraphs::sourceLinkKind(target) : KwpField::kWebAddress;
        for (uint16_t id : ids) linkFrame(id, target, kind);
      }
      for (uint16_t id : ids) {
        KwpChar c;
        c.set(id, props, kKwpCharObject, 0);
        cells.push_back(c);
      }
    }
  };
  // Comment ranges that open before this character of the main text.
  auto rangesBefore = [&](uint32_t cp, uint16_t props) {
    for (; m_nextRange < m_rangeStarts.size() && m_rangeStarts[m_nextRange].first <= cp;
         ++m_nextRange) {
      const int32_t id = memoOf(m_rangeStarts[m_nextRange].second);
      if (id < 0) continue;
      KwpChar c;
      c.set(static_cast<uint16_t>(id), props, kKwpCharMemo, kMemoStartFlags);
      cells.push_back(c);
    }
  };
  const bool mainText = story == nullptr && !m_inNotes && !m_noteMark;
  bool skipLowHalf = false;
  for (size_t i = 0; i < p.text.size(); ++i) {
    // Bookmark marks that stand before this character of the main text.
    for (; mainText && m_nextBookmark < m_bookmarkMarks.size() &&
           m_bookmarkMarks[m_nextBookmark].cp <= p.source[i];
         ++m_nextBookmark) {
      KwpChar c;
      c.set(m_bookmarkMarks[m_nextBookmark].id, lastProps, kKwpCharHyperlink,
            m_bookmarkMarks[m_nextBookmark].flags);
      cells.push_back(c);
    }
    if (mainText && m_nextRange < m_rangeStarts.size() &&
        m_rangeStarts[m_nextRange].first <= p.source[i]) {
      const DocChp* at = nullptr;
      rangesBefore(p.source[i], charIndex(p.source[i], pap, &at));
    }
    if (nextObject < p.objects.size() && p.objects[nextObject].first == i) objectsAt(i);
    if (nextComment < p.commentRefs.size() && p.commentRefs[nextComment].first == i) commentsAt(i);
    if (nextRef < p.noteRefs.size() && p.noteRefs[nextRef].first == i) {
      const DocChp* refChp = nullptr;
      noteRefsAt(i, charIndex(p.noteRefs[nextRef].second, pap, &refChp));
    }
    // A hyperlink that ends here gets its end cell.
    if (nextLink < p.links.size() && p.links[nextLink].end == i) {
      addLinkEnd(p, p.links[nextLink++], lastProps, &cells);
    }
    const DocChp* chp = nullptr;
    uint16_t props = charIndex(p.source[i], pap, &chp);
    if (!p.tocRanges.empty() && p.inToc(static_cast<uint32_t>(i))) props = tocProps(props, *chp);
    lastProps = props;
    if (nextPageCell < p.pageCells.size() && p.pageCells[nextPageCell] == i) {
      ++nextPageCell;
      // A page number character outside a special run is no character.
      if (m_text[p.source[i]] == 0 && (chp->fSpec == 0 || chp->fVanish != 0)) continue;
      // A page number shows with the properties of its paragraph's mark.
      if (markAt != DocParagraph::kNoMark) {
        const DocChp* markChp = nullptr;
        props = charIndex(markAt, pap, &markChp);
        }
      KwpChar c;
      c.set(static_cast<uint16_t>(p.text[i]), props, kKwpCharText, kPageCellFlags);
      // A paragraph placed by its position alone (no frame width: Word's
      // page-number frames) puts the number in a frame of its own there.
      if (!inTable && !pap.framed() && pap.fDxaAbsSet != 0 && pap.fDyaAbsSet != 0 &&
          pap.fPcSet != 0) {
        const uint16_t id = pageCellFrame(pap, c, paraIndex, inHeaderStory());
        if (id != 0) c.set(id, 0, kKwpCharObject, 0);
      }
      cells.push_back(c);
      continue;
    }
    // The low half of a pair already shown as one cell.
    if (skipLowHalf) {
      skipLowHalf = false;
      continue;
    }
    // Hidden text is not shown.
    if (chp->fVanish != 0) continue;
    uint16_t code = static_cast<uint16_t>(p.text[i]);
    if (chp->fSymbol != 0 && chp->fSpec != 0) {
      // A symbol character: the code in its font; the private area of
      // symbol fonts stands for its low byte.
      code = symbolShown(chp->ftcSym, chp->xchSym);
      if (code >= 0xF000 && code <= 0xF0FF) code = static_cast<uint16_t>(code - 0xF000);
      if (code < 32) continue;
    } else if (code == 0xDB80 && i + 1 < p.text.size() && p.text[i + 1] == 0xDEEF) {
      // Word's private box character (U+F02EF) is one cell: the box the
      // faces here draw. Other pairs keep both halves, as the text does.
      code = 0x25A1;
      skipLowHalf = true;
    } else {
      code = textCode(code, *chp);
    }
    KwpChar c;
    const bool linked = nextLink < p.links.size() && p.links[nextLink].begin <= i;
    if (linked) {
      c.set(code, props, kKwpCharField, kLinkTextFlags);
    } else {
      c.set(code, props, kKwpCharText, 0);
    }
    cells.push_back(c);
  }
  if (nextLink < p.links.size()) addLinkEnd(p, p.links[nextLink], lastProps, &cells);
  if (nextRef < p.noteRefs.size()) {
    const DocChp* refChp = nullptr;
    noteRefsAt(p.text.size(), charIndex(p.noteRefs[nextRef].second, pap, &refChp));
  }
  if (nextComment < p.commentRefs.size()) commentsAt(p.text.size());
  if (nextObject < p.objects.size()) objectsAt(p.text.size());
  // The paragraph end takes the properties of its mark.
  uint8_t breakFlags = story == nullptr && !inTable ? ownBreakFlags : 0;
  const bool sectionEnd = story == nullptr && !inTable && isSectionMark(p.end);
  if (sectionEnd) {
    // The section mark: the next paragraph starts the next section.
    ++m_section;
    m_sectionPending = true;
    breakFlags = DocPropConv::sectionBreakFlags(m_importer->section(m_section).bkc);
  }
  uint16_t markProps = 0;
  if (markAt != DocParagraph::kNoMark) {
    const DocChp* chp = nullptr;
    markProps = charIndex(markAt, pap, &chp);
  }
  // A list paragraph starts with its number or bullet.
  m_paraNumbering = 0;
  m_paraLevel = 0;
  if (pap.ilfo != 0 && pap.ilfo != 2047 && breakFlags == 0) insertLabel(pap, markAt, &cells);
  KwpChar mark;
  mark.set(10, markProps, kKwpCharText, breakFlags);
  cells.push_back(mark);
  // A line that holds only an object taller than the paragraph's lines
  // keeps the object's own height.
  if (!p.text.empty() && p.text.find_first_not_of(u"\x01\x08") == std::u16string::npos) {
    int32_t objectHeight = 0;
    for (const KwpChar& c : cells) {
      if (c.getKind() != kKwpCharObject) continue;
      const KwpFrame* f = m_doc->findFrameById(c.code);
      if (f != nullptr && f->isInline())
        objectHeight = std::max(objectHeight, f->m_rect.bottom - f->m_rect.top);
    }
    KwpParaProps single;
    if (DocPropConv::objectLineProps(pap, record, tallest, objectHeight, &single)) {
      const int32_t index = m_doc->m_paraProps.findOrAdd(single);
      if (index >= 0) paraIndex = index;
    }
  }
  // An empty paragraph that only ends its section hands its break to the
  // paragraph end before it and makes no line: a line of its own could
  // spill over onto a page of its own, before the section's first page.
  if (sectionEnd && p.text.empty() && cells.size() == 1 && notes.empty() && !m_firstLine &&
      !m_pageStarted) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(breakFlags);
      m_paraNumbering = 0;
      m_pageStarted = BreakStartsPage(breakFlags);
      return true;
    }
  }
  const size_t n = cells.size();
  for (size_t begin = 0; begin < n; begin += kPieceCells) {
    const size_t end = n - begin > kPieceCells ? begin + kPieceCells : n;
    const int32_t pos = (begin == 0 ? 1 : 0) | (end == n ? 2 : 0);
    KwpLine* line = nullptr;
    if (!appendLine(cells, begin, end, pos, paraIndex, story, &line)) return false;
    if (m_paraNumbering != 0 && line != nullptr) {
      line->m_nNumberingId = m_paraNumbering;
      line->m_nFlags2 = static_cast<uint8_t>((line->m_nFlags2 & 0x0F) | (m_paraLevel << 4));
      // A list item's automatic 5 pt spacing goes between it and a
      // neighbour that is no list item only (settled once its neighbours
      // exist).
      if (begin == 0) {
        uint8_t pending = 0;
        if (pap.fDyaBeforeAuto != 0 && pap.dyaBefore == 100) pending |= 0x10;
        if (pap.fDyaAfterAuto != 0 && pap.dyaAfter == 100) pending |= 0x20;
        line->m_nFlags3 = static_cast<uint8_t>(line->m_nFlags3 | pending);
        m_listSpacingPending = m_listSpacingPending || pending != 0;
      }
    }
  }
  m_paraNumbering = 0;
  // A page break or a section that starts a page ends the paragraph: the
  // next one is the first of its page.
  if (story == nullptr) {
    m_pageStarted = BreakStartsPage(breakFlags);
  }
  // A break right before the paragraph mark: the break cell ends the line,
  // and the mark after it is a paragraph of its own on the next page (or
  // in the next column).
  const bool ownBreak = (breakFlags == 1 || breakFlags == 2) && breakFlags == p.breakFlags;
  if (ownBreak && p.end < m_text.size() && m_text[p.end] == 13) {
    KwpChar end;
    end.set(10, markProps, kKwpCharText, 0);
    if (!appendLine(std::vector<KwpChar>{end}, 0, 1, 3, paraIndex, story)) return false;
  }
  for (uint32_t number : notes) {
    if (!placeFootnote(number)) return false;
  }
  // The notes of a table that floats go with the paragraph it is anchored in.
  if (!inTable && story == nullptr && !m_inNotes && !m_noteMark && !m_cellNotes.empty() &&
      !placeCellNotes(m_doc->getLastBodyLine())) {
    return false;
  }
  if (inTable) {
    m_cellLines = nullptr;
    if (endsCell) {
      m_row.cells.push_back(std::move(m_cell));
      m_cell = TableCell();
    }
  }
  return true;
}

void DocConverter::addLinkEnd(const DocParagraph& p, const DocParagraph::Link& link, uint16_t props,
                              std::vector<KwpChar>* cells) {
  KwpField* field = new KwpField();
  // A hyperlink's target is an address, a mail link's too. A bookmark is
  // no address: it takes the kind of targets inside the document (a frame
  // named "_top" its own).
  field->linkKind =
      link.bookmark ? DocParagraphs::sourceLinkKind(link.target) : KwpField::kWebAddress;
  const std::u16string shown = p.text.substr(link.begin, link.end - link.begin);
  field->displayText =
      KrString(reinterpret_cast<const KrChar*>(shown.data()), static_cast<uint32_t>(shown.size()));
  field->target = KrString(reinterpret_cast<const KrChar*>(link.target.data()),
                           static_cast<uint32_t>(link.target.size()));
  field->fieldName = KrString("HyperLink");
  bool stored = false;
  const int32_t id = m_doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return;
  }
  if (id <= 0 || id > 0xFFFF) return;
  KwpChar c;
  c.set(static_cast<uint16_t>(id), props, kKwpCharField, kLinkEndFlags);
  cells->push_back(c);
}

void DocConverter::linkFrame(uint16_t frameId, const std::u16string& target, int32_t kind) {
  KwpFrame* frame = m_doc->findFrameById(frameId);
  if (frame == nullptr) return;
  KwpField* field = new KwpField();
  field->linkKind = kind;
  field->linkWord = frameId;
  field->target = KrString(reinterpret_cast<const KrChar*>(target.data()),
                           static_cast<uint32_t>(target.size()));
  field->fieldName = KrString("HyperLink");
  bool stored = false;
  m_doc->m_fields.add(field, &stored);
  if (!stored) {
    delete field;
    return;
  }
  frame->m_nFlags3 = static_cast<uint8_t>(frame->m_nFlags3 | 0x01);
}

int32_t DocConverter::memoOf(uint32_t number) {
  if (number < 1 || number > m_memoIds.size()) return -1;
  if (m_memoIds[number - 1] != 0) return m_memoIds[number - 1] - 1;
  // The comment's text: its paragraphs, one a line.
  std::u16string text;
  uint32_t cp = 0, length = 0;
  if (m_importer->commentText(number, &cp, &length)) {
    std::u16string story;
    m_importer->readText(cp, length, &story);
    for (const DocParagraph& para : DocParagraphs::split(story)) {
      if (!text.empty()) text.push_back(u'\n');
      text += para.text;
    }
  }
  auto toKr = [](const std::u16string& s) {
    return KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
  };
  KwpMemo* memo = new KwpMemo();
  memo->setText(toKr(text));
  memo->setAuthor(toKr(m_importer->commentAuthor(number)));
  memo->initials = toKr(m_importer->commentInitials(number));
  bool stored = false;
  const int32_t id = m_doc->m_memos.insertWithLowestFreeId(memo, &stored);
  if (!stored) {
    delete memo;
    return -1;
  }
  if (id < 0 || id > 0xFFFF) return -1;
  m_memoIds[number - 1] = id + 1;
  return id;
}

void DocConverter::addComment(uint32_t number, uint16_t props, std::vector<KwpChar>* cells) {
  const bool opened = number >= 1 && number <= m_memoIds.size() && m_memoIds[number - 1] != 0;
  const int32_t id = memoOf(number);
  if (id < 0) return;
  // A comment without a range: its start and end marks together.
  KwpChar start, end;
  start.set(static_cast<uint16_t>(id), props, kKwpCharMemo, kMemoStartFlags);
  end.set(static_cast<uint16_t>(id), props, kKwpCharMemo, kMemoEndFlags);
  if (!opened) cells->push_back(start);
  cells->push_back(end);
}

void DocConverter::insertLabel(const DocPap& pap, uint32_t markAt, std::vector<KwpChar>* cells) {
  DocLists& lists = m_importer->lists();
  DocLvl* lvl = lists.level(pap.ilfo, pap.ilvl);
  if (lvl == nullptr) return;
  const std::u16string label = lists.nextLabel(pap.ilfo, pap.ilvl);
  if (label.empty()) return;
  // The label's properties: the paragraph mark's with the level's own, but
  // no underline, shadow, highlight or shading.
  DocChp chp;
  if (markAt != DocParagraph::kNoMark) {
    const DocChp* mark = nullptr;
    charIndex(markAt, pap, &mark);
    chp = *mark;
  }
  chp.applyList(lvl->chpx.data(), static_cast<uint32_t>(lvl->chpx.size()), 3);
  chp.kul = 0;
  chp.fShadow = 0;
  chp.fHighlight = 0;
  chp.fShdSet = 0;
  chp.fVanish = 0;
  chp.fSymbol = 0;
  KwpCharProps record;
  DocPropConv::charProps(chp, &pap, m_fonts, &record, m_onBlackFill);
  const uint16_t props = m_doc->m_charProps.findOrAdd(record);
  DocLstf* list = nullptr;
  lists.level(pap.ilfo, pap.ilvl, &list);
  const uint32_t at =
      list == nullptr || list->simple || pap.ilvl >= list->levels.size() ? 0 : pap.ilvl;
  m_paraNumbering = numberingOf(list, lvl, at, record, pap);
  m_paraLevel = static_cast<uint8_t>(at);
  std::vector<KwpChar> cellsOfLabel;
  for (char16_t unit : label) {
    KwpChar c;
    // A bullet of a symbol face shows its character (Wingdings' "l" is a dot).
    const uint16_t code = lvl->bullet() ? symbolShownInRecord(record.latinFont, unit) : unit;
    c.set(code, props, kKwpCharText, kLabelFlags);
    cellsOfLabel.push_back(c);
  }
  cells->insert(cells->begin(), cellsOfLabel.begin(), cellsOfLabel.end());
}

int32_t DocConverter::numberingOf(DocLstf* list, DocLvl* lvl, uint32_t at,
                                  const KwpCharProps& label, const DocPap& pap) {
  if (list == nullptr || lvl == nullptr) return 0;
  auto clamp16 = [](int32_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  };
  if (lvl->numberingId != 0) {
    // The paragraph's own indents stand for its level's.
    KwpNumbering* def = m_doc->m_numbering.getAt(lvl->numberingId - 1);
    KwpNumberLevel* level = def != nullptr ? def->getLevel(static_cast<int32_t>(at)) : nullptr;
    if (level != nullptr) {
      level->firstIndent = pap.dxaLeft1;
      if (pap.dxaLeft1 < 0) level->leftIndent = clamp16(pap.dxaLeft + pap.dxaLeft1);
    }
    return lvl->numberingId;
  }
  KwpNumbering def;
  def.labelMask = 19;
  def.labelProps = label;
  // The label's two faces.
  auto face = [&](uint16_t font) {
    const KwpFontRecord* r = m_doc->m_fonts.getAt(font);
    if (r == nullptr) return KrString();
    return KrString(reinterpret_cast<const KrChar*>(r->faceName),
                    static_cast<uint32_t>(r->faceNameLength()));
  };
  def.eastAsianFace = face(label.eastAsianFont);
  def.latinFace = face(label.latinFont);
  // A level's indents: its own paragraph list over a plain record.
  auto indents = [&](const DocLvl& src, uint32_t k, KwpNumberLevel* level) {
    DocPap own;
    DocSprm::walk(
        src.papx.data(), static_cast<uint32_t>(src.papx.size()), 3,
        [&own](const DocSprm::Item& item) { own.applySprm(item.sprm, item.operand, item.size); });
    level->firstIndent = own.dxaLeft1;
    level->leftIndent = clamp16(own.dxaLeft + (k != 0 && own.dxaLeft1 < 0 ? own.dxaLeft1 : 0));
  };
  // The label's justification: the low two bits of the level's flag byte
  // (0 left, 1 centred, 2 right; the fourth value reads as left).
  auto justification = [](const DocLvl& src) -> uint8_t {
    const uint8_t jc = src.flags & 3;
    return jc == 1 ? 2 : jc == 2 ? 1 : 0;
  };
  const bool bullet = lvl->bullet();
  if (bullet) {
    auto* level = new KwpNumberLevel();
    level->format = kKwpNumberFormatBullet;
    level->bulletChar = symbolShownInRecord(label.latinFont, DocLists::bulletChar(*lvl));
    level->justification = justification(*lvl);
    indents(*lvl, 0, level);
    def.appendLevel(level);
    def.builtinKind = DocLists::bulletKind(static_cast<char16_t>(level->bulletChar));
  } else {
    const uint32_t count = list->simple ? 1
                           : list->levels.size() < DocLists::kLevels
                               ? static_cast<uint32_t>(list->levels.size())
                               : DocLists::kLevels;
    def.builtinKind = DocLists::numberingStyle(DocLists::numberKind(lvl->nfc));
    for (uint32_t k = 0; k < count; ++k) {
      // The paragraph's level may be an override's own.
      const DocLvl& src = k == at ? *lvl : list->levels[k];
      auto* level = new KwpNumberLevel();
      indents(src, k, level);
      level->format = static_cast<int16_t>(DocLists::numberKind(src.nfc));
      level->justification = justification(src);
      if (src.bullet()) {
        level->bulletChar = DocLists::bulletChar(src);
      } else {
        // The first placeholder (1-based) with the characters around it.
        const uint32_t first = src.rgbxchNums[0];
        if (first >= 1 && first <= src.text.size()) {
          level->bulletChar = static_cast<uint16_t>(src.text[first - 1]);
          if (first < src.text.size()) level->suffix = KrString(KrChar(src.text[first]));
          if (first >= 2) level->prefix = KrString(KrChar(src.text[first - 2]));
        }
        if (src.placeholderCount() > 1) {
          level->includeParent = 1;
          if (KwpNumberLevel* top = def.getLevel(0)) top->includeParent = 1;
        }
      }
      def.appendLevel(level);
    }
  }
  const int32_t index = m_doc->m_numbering.findOrAdd(def);
  // A list that cannot grow gives no definition (the label cells stay).
  if (m_doc->m_numbering.getAt(index) == nullptr) return 0;
  const int32_t id = index + 1;
  lvl->numberingId = id;
  if (!bullet && !list->simple) {
    for (DocLvl& each : list->levels) each.numberingId = id;
  }
  return id;
}

namespace {

// A symbol face's character as the run shows it. Codes below 0x100 in a
// symbol face are drawn as that face's own codes: a character whose Unicode
// form lands there under another code (copyright, registered, times,
// divide, not) keeps the face's code, or it was drawn as another symbol
// (the copyright sign as a heart).
uint16_t symbolCell(char16_t shown, uint16_t code) {
  if (shown == 0) return code;
  const uint16_t own = static_cast<uint16_t>(code >= 0xF000 && code <= 0xF0FF ? code - 0xF000 : code);
  if (shown < 0x100 && shown != own) return own;
  return shown;
}

}  // namespace

uint16_t DocConverter::symbolShown(uint16_t ftc, uint16_t code) const {
  const std::u16string face = m_importer->fontName(ftc);
  return symbolCell(
      KrSymbolFaceToUnicode(KrSymbolFaceOf(reinterpret_cast<const uint16_t*>(face.c_str())), code), code);
}

uint16_t DocConverter::symbolShownInRecord(uint16_t font, uint16_t code) const {
  const KwpFontRecord* r = m_doc->m_fonts.getAt(font);
  return symbolCell(r != nullptr ? KrSymbolFaceToUnicode(KrSymbolFaceOf(r->faceName), code) : 0, code);
}

bool DocConverter::isSymbolFace(uint16_t ftc) const {
  const std::u16string face = m_importer->fontName(ftc);
  return face == u"Wingdings" || face == u"Webdings" || face == u"Wingdings 2" ||
         face == u"Wingdings 3" || face == u"Symbol";
}

uint16_t DocConverter::textCode(uint16_t code, const DocChp& chp) const {
  switch (code) {
    case 160:
    case 0xD920:
    case 0xF030:
    case 0xF06C:
    case 0xFFA0:
      return 0x20;
    case 150:
    case 151:
    case 30:
      return 0x2D;
    case 146:
      return 0x27;
    case 147:
    case 148:
      return 0x22;
    case 133:
      return 0x2026;
    default:
      break;
  }
  // The private area of symbol faces stands for their codes; in text faces
  // it shows nothing.
  if (code >= 0xF000 && code <= 0xF0FF) {
    if (isSymbolFace(chp.ftcAscii)) return symbolShown(chp.ftcAscii, static_cast<uint16_t>(code & 0x0FFF));
    if (isSymbolFace(chp.ftcOther)) return symbolShown(chp.ftcOther, static_cast<uint16_t>(code & 0x0FFF));
    return 0x20;
  }
  return code;
}

bool DocConverter::inHeaderStory() const {
  const DocFib& fib = m_importer->fib();
  const uint64_t from = static_cast<uint64_t>(fib.ccpText()) + fib.ccpFtn();
  return m_storyCp >= from && m_storyCp < from + fib.ccpHdd();
}

bool DocConverter::isSectionMark(uint32_t index) const {
  if (m_inNotes || index == DocParagraph::kNoMark || m_section + 1 >= m_importer->sectionCount())
    return false;
  const uint32_t next = m_importer->sectionCp(m_section + 1);
  if (index + 1 == next) return true;
  // A section mark right before a paragraph end ends the paragraph with it:
  // the paragraph's end stands at the next section's first character.
  return index == next && index > 0 && index < m_text.size() && m_text[index] == 13 &&
         m_text[index - 1] == 12;
}

bool DocConverter::appendLine(const std::vector<KwpChar>& cells, size_t begin, size_t end,
                              int32_t paraPos, int32_t paraIndex, KwpLinkedText* story,
                              KwpLine** made) {
  const int32_t n = static_cast<int32_t>(end - begin);
  KwpItemList* list = new KwpItemList(n);
  if (n > 0 && static_cast<int32_t>(list->count()) != n) {
    delete list;
    return false;
  }
  for (int32_t i = 0; i < n; ++i) *list->cellAt(i) = cells[begin + static_cast<size_t>(i)];
  KwpLine* line = new KwpLine();
  line->setCells(list);
  line->m_nParaIndex = paraIndex;
  if (m_paraStyle < m_styleIds.size() && m_styleIds[m_paraStyle] > 0) {
    line->m_nParaStyleId = m_styleIds[m_paraStyle];
  }
  // Pending at position 0: layout places it.
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = list->cellAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
    if (r.kind == kKwpCharObject) {
      // The line anchors the frame the cell names.
      if (KwpFrame* f = m_doc->findFrameById(c->code)) {
        f->m_pAnchorLine = line;
        f->m_nAnchorIndex = static_cast<uint16_t>(i);
        line->setFlag(kKwpLineHasObjects, 1);
      }
      continue;
    }
    if (r.kind != kKwpCharMark) continue;
    if (r.kindFlags == KwpNotes::kFootnoteRef) line->setFlag(kKwpLineHasNoteRefs, 1);
    if (r.kindFlags == KwpNotes::kFootnoteMark) line->setFlag(kKwpLineHasMarks2, 1);
  }
  if (made != nullptr) *made = line;
  if (m_cellLines != nullptr) {
    m_cellLines->push_back(line);
    return true;
  }
  if (story != nullptr) {
    story->append(line);
    return true;
  }
  KwpLinkedText* target = sectionText();
  if (target == nullptr) target = m_doc->insertionText();
  if (target == nullptr) {
    delete line;
    return false;
  }
  target->append(line);
  m_targetPage = nullptr;
  if (m_newSection != nullptr) {
    line->setSection(m_newSection);
    m_newSection = nullptr;
  }
  m_firstLine = false;
  return true;
}

void DocConverter::layoutPending() {
  KwpLine* last = m_doc->getLastBodyLine();
  if (last == nullptr) return;
  KwpLine* from = last->firstPendingBefore();
  KwpTimeSliceSuspend keep;
  KwpLayout::layoutText(m_doc, from, nullptr, false, 0, false, false);
}

bool DocConverter::pendingSectionStartsPage() const {
  if (m_section >= m_importer->sectionCount()) return true;
  const uint8_t bkc = m_importer->section(m_section).bkc;
  return bkc != 0 && bkc != 1;
}

bool DocConverter::startSection() {
  m_sectionPending = false;
  const DocSep fallback;
  const DocSep& sep =
      m_section < m_importer->sectionCount() ? m_importer->section(m_section) : fallback;
  delete m_newSection;
  KwpSection* section = new KwpSection();
  m_newSection = section;
  DocPropConv::section(sep, m_importer->facingPages(), section);
  KwpPageArray* set = m_doc->getPageSet();
  KwpPage* page = nullptr;
  if (m_firstLine) {
    page = m_doc->getPageAt(1);
    if (page == nullptr) return false;
  } else if (sep.bkc != 0 && sep.bkc != 1 && set != nullptr) {
    // What the earlier sections hold is placed first, so that this
    // section's page follows their last page.
    layoutPending();
    // A last page that layout left without text takes the section.
    KwpPage* last = set->getAt(set->getCount());
    KwpLinkedText* lastText = last != nullptr ? last->firstBodyText() : nullptr;
    if (last != nullptr && set->getCount() > 1 && lastText != nullptr &&
        lastText->first() == nullptr) {
      page = last;
    } else {
      page = appendSectionPage();
      if (page == nullptr) return false;
    }
  }
  m_targetPage = nullptr;
  if (page != nullptr) {
    setUpSectionPage(page, section);
    m_targetPage = page;
    if (m_firstLine && page->firstBodyText() == nullptr) return false;
  }
  if (sep.fPgnRestart != 0) startSectionNumbering(sep);
  return readHeadersFooters(section);
}

KwpPage* DocConverter::appendSectionPage() {
  KwpPageArray* set = m_doc->getPageSet();
  if (set == nullptr) return nullptr;
  KwpPage* page = new KwpPage(set);
  if (!set->insertAfter(set->getCount(), page, true)) {
    delete page;
    return nullptr;
  }
  return page;
}

void DocConverter::setUpSectionPage(KwpPage* page, KwpSection* section) {
  section->applyPageSize(page);
  section->buildPageProps(&page->m_props);
  KwpPage::rebuildBodyFrames(page, m_doc);
  page->m_bSetupDone = 1;
}

KwpLinkedText* DocConverter::sectionText() {
  if (m_targetPage == nullptr) return nullptr;
  const KwpPageArray* set = m_doc->getPageSet();
  bool kept = false;
  // The page is looked for from the end, where sections add theirs.
  for (int32_t n = set != nullptr ? set->getCount() : 0; n >= 1 && !kept; --n) {
    kept = set->getAt(n) == m_targetPage;
  }
  if (!kept) {
    // Layout took the page away while it was still empty: the section that
    // waits for its first line gets one again.
    m_targetPage = m_newSection != nullptr ? appendSectionPage() : nullptr;
    if (m_targetPage == nullptr) return nullptr;
    setUpSectionPage(m_targetPage, m_newSection);
  }
  return m_targetPage->firstBodyText();
}

void DocConverter::startSectionNumbering(const DocSep& sep) {
  // Page number formats: 0 decimal, 1 and 2 upper- and lower-case Roman,
  // 3 and 4 upper- and lower-case letters.
  const uint8_t format = sep.nfcPgn <= 4 ? sep.nfcPgn : 0;
  const int32_t start = sep.pgnStart != 0 ? sep.pgnStart : 1;
  KwpRangeList& table = m_doc->m_sections;
  if (table.count() == 0 && !table.reset()) return;
  if (m_firstLine) {
    KwpRangeRecord* r = table.getAt(0);
    if (r == nullptr) return;
    r->firstNumber = start;
    r->numberFormat = format;
    return;
  }
  // The open range before ends where this section's pages begin. A
  // new-column break out of a one-column section goes on on the next page,
  // which layout has not made yet: the numbering starts there (the text
  // before is placed first, so that the count is the page the break ends).
  int32_t firstPage = m_doc->getPageCount();
  if (sep.bkc == 1 && m_section > 0 && m_section - 1 < m_importer->sectionCount() &&
      m_importer->section(m_section - 1).ccolM1 == 0) {
    layoutPending();
    const KwpPage* lastPage = m_doc->getPageAt(m_doc->getPageCount());
    const KwpLinkedText* text = lastPage != nullptr ? lastPage->firstBodyText() : nullptr;
    const bool empty = text != nullptr && text->first() == nullptr;
    firstPage = m_doc->getPageCount() + (empty ? 0 : 1);
  }
  KwpRangeRecord* last = table.getAt(table.count() - 1);
  if (last == nullptr || firstPage <= last->firstPage) {
    // Same page as the range before: the restart takes that range over.
    if (last != nullptr) {
      last->firstNumber = start;
      last->numberFormat = format;
    }
    return;
  }
  KwpRangeRecord record = *last;
  record.firstPage = firstPage;
  record.pageCount = 0;
  record.firstNumber = start;
  record.numberFormat = format;
  const int32_t before = last->pageCount;
  last->pageCount = firstPage - last->firstPage;
  // A table that cannot grow stays as it was.
  if (!table.append(record)) table.getAt(table.count() - 1)->pageCount = before;
}

bool DocConverter::oddPage(const KwpPage* page) const {
  if (m_storyPageParity >= 0) return m_storyPageParity == 1;
  return page != nullptr && (page->m_nPageNumber & 1) != 0;
}

bool DocConverter::readHeadersFooters(KwpSection* section) {
  // Story order of the file, with the slot each fills.
  static const struct {
    int32_t slot;
    bool footer;
  } kStories[DocImporter::kStories] = {
      {KwpSection::kEvenHeader, false},  {KwpSection::kHeader, false},
      {KwpSection::kEvenFooter, true},   {KwpSection::kFooter, true},
      {KwpSection::kFirstHeader, false}, {KwpSection::kFirstFooter, true},
  };
  const uint32_t index = m_section;
  bool given[KwpSection::kSlots] = {};
  for (int32_t k = 0; k < DocImporter::kStories; ++k) {
    uint32_t cp = 0, length = 0;
    if (!m_importer->headerStory(index, k, &cp, &length)) continue;
    // A story ends with a second paragraph mark after its last paragraph's:
    // it closes the story and makes no paragraph (it made the header one
    // empty line taller, pushing the body down and the footer up).
    if (length >= 2) {
      std::u16string tail;
      m_importer->readText(cp + length - 2, 2, &tail, nullptr);
      if (tail == u"\r\r") --length;
    }
    const auto& story = kStories[k];
    KwpFrame* frame = story.footer ? section->createFooterFrame() : section->createHeaderFrame();
    KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
    if (text == nullptr) {
      delete frame;
      continue;
    }
    text->clear();
    m_tableStory = text;
    // A header's objects placed inside or outside stand as on the pages it
    // shows on: it is read once, on the section's first page.
    m_storyPageParity = story.slot == KwpSection::kEvenHeader || story.slot == KwpSection::kEvenFooter
                            ? 0
                        : story.slot == KwpSection::kHeader || story.slot == KwpSection::kFooter ? 1
                                                                                                : -1;
    const bool converted = convertStory(cp, length, text);
    m_storyPageParity = -1;
    m_tableStory = nullptr;
    if (!converted) {
      delete frame;
      return false;
    }
    if (text->first() == nullptr) {
      DocParagraph empty;
      if (!convertParagraph(empty, text)) {
        delete frame;
        return false;
      }
    }
    switch (story.slot) {
      case KwpSection::kFirstHeader:
        section->setFirstHeader(frame);
        break;
      case KwpSection::kFirstFooter:
        section->setFirstFooter(frame);
        break;
      case KwpSection::kEvenHeader:
        section->setEvenHeader(frame);
        break;
      case KwpSection::kEvenFooter:
        section->setEvenFooter(frame);
        break;
      case KwpSection::kFooter:
        section->setFooter(frame);
        break;
      default:
        section->setHeader(frame);
        break;
    }
    given[story.slot] = true;
    fitHeaderFooter(frame, section, story.footer);
  }
  // A story a later section leaves empty is the previous section's.
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    if (!given[slot] && index > 0) section->linkToPrevious[slot] = 1;
  }
  return true;
}

void DocConverter::fitHeaderFooter(KwpFrame* frame, const KwpSection* section, bool footer) {
  KwpLayout::fitHeaderFooterFrame(m_doc, frame, section, footer);
}

