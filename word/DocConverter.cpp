#include "word/DocConverter.h"

#include <new>

#include "kwp/KwpCharProps.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpItemList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpPageArray.h"
#include "kwp/KwpParaProps.h"
#include "kwp/KwpSection.h"
#include "kwp/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "word/DocParagraphs.h"
#include "word/DocPropConv.h"

namespace {

// The body frame that takes the next line: the frame of the last body line,
// else the first body frame of the first page.
KwpLinkedText* insertionText(KwpDoc* doc) {
  KwpLine* last = doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr) {
    KwpPage* page = doc->getPageAt(1);
    frame = page != nullptr ? page->getFirstFrame() : nullptr;
  }
  return frame != nullptr ? frame->linkedText() : nullptr;
}

KwpLinkedText* firstBodyText(KwpPage* page) {
  KwpFrame* frame = page != nullptr ? page->getFirstFrame() : nullptr;
  return frame != nullptr ? frame->linkedText() : nullptr;
}

}  // namespace

int32_t DocConverter::run() {
  try {
    DocPropConv::convertFonts(*m_importer, m_doc, &m_fonts);
    m_importer->readText(0, m_importer->mainTextLength(), &m_text, &m_runs);
    std::vector<DocParagraph> paragraphs = DocParagraphs::split(m_text);
    // An empty story still has its one paragraph.
    if (paragraphs.empty()) paragraphs.emplace_back();
    for (const DocParagraph& p : paragraphs) {
      if (!convertParagraph(p)) {
        delete m_newSection;
        m_newSection = nullptr;
        return DocImporter::kStatusBroken;
      }
    }
  } catch (const std::bad_alloc&) {
    delete m_newSection;
    m_newSection = nullptr;
    return DocImporter::kStatusNoMemory;
  }
  delete m_newSection;
  m_newSection = nullptr;
  m_doc->m_state[1] |= 0x01;
  KwpLine* first = m_doc->getFirstBodyLine();
  if (first != nullptr) {
    KwpTimeSliceSuspend keep;
    KwpLayout::layoutText(m_doc, first, nullptr, false, 0, false, false);
  }
  return DocImporter::kStatusOk;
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
  DocPropConv::charProps(m_cacheChp, &pap, m_fonts, &record);
  m_cacheIndex = m_doc->m_charProps.findOrAdd(record);
  m_cachePiece = pos.piece;
  m_cacheFrom = pos.fc;
  // Without a run the record holds for this character only.
  m_cacheEnd = end > pos.fc ? end : pos.fc;
  *chp = &m_cacheChp;
  return m_cacheIndex;
}

bool DocConverter::convertParagraph(const DocParagraph& p) {
  if (m_sectionPending && !startSection()) return false;
  m_cachePiece = 0xFFFFFFFFu;
  // The paragraph's properties stand at its mark (or its last character).
  uint32_t markAt = p.end;
  if (markAt == DocParagraph::kNoMark && !p.source.empty()) markAt = p.source.back();
  DocPap pap(m_importer->fib().nFib);
  if (markAt != DocParagraph::kNoMark) {
    const Position pos = positionOf(markAt);
    m_importer->buildPap(pos.fc, pos.piece, &pap);
  }
  DocPropConv::ParaContext context;
  context.defaultTab = m_importer->defaultTabWidth();
  context.inCell = pap.fInTable != 0;
  KwpParaProps record;
  DocPropConv::paraProps(pap, context, &record);
  int32_t paraIndex = m_doc->m_paraProps.findOrAdd(record);
  if (paraIndex < 0) paraIndex = 0;

  // A page break before the paragraph ends the line before it with a break.
  if (pap.fPageBreakBefore != 0 && m_newSection == nullptr && pap.fInTable == 0) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(1);
    }
  }

  std::vector<KwpChar> cells;
  cells.reserve(p.text.size() + 1);
  for (size_t i = 0; i < p.text.size(); ++i) {
    const DocChp* chp = nullptr;
    const uint16_t props = charIndex(p.source[i], pap, &chp);
    // Hidden text is not shown.
    if (chp->fVanish != 0) continue;
    uint16_t code = static_cast<uint16_t>(p.text[i]);
    if (chp->fSymbol != 0 && chp->fSpec != 0) {
      // A symbol character: the code in its font; the private area of
      // symbol fonts stands for its low byte.
      code = chp->xchSym;
      if (code >= 0xF000 && code <= 0xF0FF) code = static_cast<uint16_t>(code - 0xF000);
      if (code < 32) continue;
    }
    KwpChar c;
    c.set(code, props, kKwpCharText, 0);
    cells.push_back(c);
  }
  // The paragraph end takes the properties of its mark.
  uint8_t breakFlags = p.breakFlags;
  const uint32_t sections = m_importer->sectionCount();
  if (p.end != DocParagraph::kNoMark && m_section + 1 < sections &&
      p.end + 1 == m_importer->sectionCp(m_section + 1)) {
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
  KwpChar mark;
  mark.set(10, markProps, kKwpCharText, breakFlags);
  cells.push_back(mark);
  const size_t n = cells.size();
  for (size_t begin = 0; begin < n; begin += kPieceCells) {
    const size_t end = n - begin > kPieceCells ? begin + kPieceCells : n;
    const int32_t pos = (begin == 0 ? 1 : 0) | (end == n ? 2 : 0);
    if (!appendLine(cells, begin, end, pos, paraIndex)) return false;
  }
  return true;
}

bool DocConverter::appendLine(const std::vector<KwpChar>& cells, size_t begin, size_t end,
                              int32_t paraPos, int32_t paraIndex) {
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
  // Pending at position 0: layout places it.
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  KwpLinkedText* target = m_target != nullptr ? m_target : insertionText(m_doc);
  if (target == nullptr) {
    delete line;
    return false;
  }
  target->append(line);
  m_target = nullptr;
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
    page = new KwpPage(set);
    if (!set->insertAfter(set->getCount(), page, true)) {
      delete page;
      return false;
    }
  }
  if (page != nullptr) {
    section->applyPageSize(page);
    section->buildPageProps(&page->m_props);
    KwpPage::rebuildBodyFrames(page, m_doc);
    page->m_bSetupDone = 1;
    m_target = firstBodyText(page);
    if (m_firstLine && m_target == nullptr) return false;
  }
  return true;
}
