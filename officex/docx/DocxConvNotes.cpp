// Footnotes and endnotes in the converter. The notes parts are read before
// the body, each note into lines of its own (note number 1, its number mark
// waiting for its number). A footnote goes to the note area of its
// reference's body frame when the referencing paragraph ends, numbered in
// reference order; the endnotes follow the body text at its end.
#include <algorithm>
#include <vector>
#include "common/text/KrCString.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/layout/KwpNotes.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxNumbering.h"
#include "officex/docx/DocxReader.h"
#include "officex/docx/DocxSection.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Gives the note's lines the number and its number marks (flags) the code.
void numberNote(KwpDoc* doc, KwpLinkedText* lines, int32_t number, uint8_t markFlags) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    l->m_nGroupRef = number;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      if (r.kind == kKwpCharMark && r.kindFlags == markFlags)
        c->code = static_cast<uint16_t>(number);
    }
  }
}

// The line of the paragraph just written that holds the reference mark.
KwpLine* referenceLine(KwpDoc* doc, int32_t number) {
  int32_t guard = 0;
  for (KwpLine* l = doc->getLastBodyLine(); l != nullptr && guard < 64;
       l = l->prevInFlow(), ++guard) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      if (r.kind == kKwpCharMark && r.kindFlags == 1 && c->code == number) return l;
    }
    if ((l->getFlag(kKwpLineParaPos) & 1) != 0) break;
  }
  return nullptr;
}

}  // namespace

void DocxConv::readNotes() {
  OoxmlPackage* package = m_reader->package();
  if (package == nullptr) return;
  {
    DocxConv notes(m_reader, m_doc, &m_footnotes, KwpNotes::kFootnote);
    DocxStoryHandler part(&notes);
    package->readFootnotes(XmlHandlerBinding{&part, kRoot, 0});
    if (notes.failed()) m_bFailed = true;
  }
  // The marks that stand for their endnotes' numbers are known before the
  // endnotes are read.
  m_reader->collectCustomNoteMarks();
  {
    DocxConv notes(m_reader, m_doc, &m_endnotes, KwpNotes::kEndnote);
    DocxStoryHandler part(&notes);
    package->readEndnotes(XmlHandlerBinding{&part, kRoot, 0});
    if (notes.failed()) m_bFailed = true;
  }
  // Notes without text have nothing to show.
  for (NoteStore* store : {&m_footnotes, &m_endnotes}) {
    for (auto it = store->begin(); it != store->end();) {
      it = it->second->first() == nullptr ? store->erase(it) : std::next(it);
    }
  }
  // Layout gives a DOCX document's body frames note areas only once it
  // knows the document has footnotes.
  if (!m_footnotes.empty()) m_doc->m_state[0] |= 0x01;
}

void DocxConv::placeFootnote(KwpLine* line, int32_t number, int32_t id) {
  auto it = m_footnotes.find(id);
  if (line == nullptr || it == m_footnotes.end() || it->second->first() == nullptr) return;
  // A note referenced twice shows its text at the first reference.
  std::unique_ptr<KwpLinkedText> lines = std::move(it->second);
  it->second = std::make_unique<KwpLinkedText>();
  // Lines numbered 1 (the insertion moves them to the reference's number);
  // the number mark shows the reference's number.
  numberNote(m_doc, lines.get(), number, KwpNotes::kFootnoteMark);
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) l->m_nGroupRef = 1;
  KwpNotes::insertFootnotes(line, number, 1, lines.get());
}

void DocxConv::placeFootnotes(bool withWaiting) {
  // The paragraph's own notes and, when asked, those waiting for a body
  // line (a table's, a header's), in number order: the note areas keep
  // their notes in the order they are placed.
  struct Pending {
    int32_t number, id;
    bool waiting;
  };
  std::vector<Pending> all;
  for (const auto& ref : m_paraFootnotes) all.push_back({ref.first, ref.second, false});
  if (withWaiting)
    for (const auto& ref : m_cellFootnotes) all.push_back({ref.first, ref.second, true});
  std::stable_sort(all.begin(), all.end(),
                   [](const Pending& a, const Pending& b) { return a.number < b.number; });
  KwpLine* last = m_doc->getLastBodyLine();
  for (const Pending& p : all)
    placeFootnote(p.waiting ? last : referenceLine(m_doc, p.number), p.number, p.id);
  m_paraFootnotes.clear();
  if (withWaiting) m_cellFootnotes.clear();
}

void DocxConv::placeCellFootnotes(KwpLine* anchorLine) {
  for (const auto& ref : m_cellFootnotes) placeFootnote(anchorLine, ref.first, ref.second);
  m_cellFootnotes.clear();
}

void DocxConv::placeEndnotes() {
  if (m_endnoteIds.empty()) return;
  KwpLine* last = m_doc->getLastBodyLine();
  if (last == nullptr) return;
  KwpLinkedText all;
  int32_t count = 0;
  for (int32_t id : m_endnoteIds) {
    ++count;
    auto it = m_endnotes.find(id);
    if (it == m_endnotes.end() || it->second->first() == nullptr) {
      // A note referenced again (or without text): an empty paragraph keeps
      // the numbers in step.
      KwpItemList* cells = new KwpItemList(1);
      cells->cellAt(0)->set(10, defaultRunIndex(), kKwpCharText, 0);
      KwpLine* line = new KwpLine();
      line->setCells(cells);
      line->m_nTop = 0;
      line->setFlag(kKwpLineParaPos, 3);
      line->setFlag(kKwpLineNeedsLayout, 1);
      line->m_nGroupRef = count;
      all.append(line);
      continue;
    }
    numberNote(m_doc, it->second.get(), count, KwpNotes::kEndnoteMark);
    all.moveAllToEnd(it->second.get());
  }
  KwpNotes::insertEndnotes(last, 1, count, &all);
}

void DocxConv::applyNoteSettings() {
  const auto& sections = m_reader->sections();
  if (sections.empty()) return;
  // The body's section says, else the first section that says.
  auto pick = [&](bool foot) -> const DocxNoteProps* {
    const DocxSection& body = *sections.back();
    const DocxNoteProps& own = foot ? body.footnotes : body.endnotes;
    if (own.given) return &own;
    for (const auto& s : sections) {
      const DocxNoteProps& p = foot ? s->footnotes : s->endnotes;
      if (p.given) return &p;
    }
    return nullptr;
  };
  for (const bool foot : {true, false}) {
    KwpNoteSettings* out = foot ? m_doc->getFootnoteSettings() : m_doc->getEndnoteSettings();
    const DocxNoteProps* p = pick(foot);
    // Endnotes count in lower-case Roman numerals unless the file says.
    int32_t format = foot ? 0 : 2;
    if (p != nullptr && !p->format.empty()) {
      format = DocxNumberFormatCode(p->format.c_str());
      if (format < 0 || format > 8) format = 0;
    }
    out->numberFormat = static_cast<uint8_t>(format);
    if (p != nullptr && p->start >= 1 && p->start <= 32767) out->startNumber = p->start;
    out->restartEachPage = p != nullptr && p->restart == "eachPage" ? 1 : 0;
  }
}
