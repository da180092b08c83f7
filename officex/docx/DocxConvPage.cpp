// Page backgrounds and borders: the page background's VML fill becomes a
// page-size frame behind the text, and each side of a section's w:pgBorders
// a line frame over the page, anchored in the header of the pages that show
// them, so that every page of the section draws them (as a header's
// watermark is drawn).

#include <algorithm>
#include <vector>

#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "officex/docx/DocxSection.h"
#include "officex/vml/DocxShape.h"

namespace {

void setSlotFrame(KwpSection* section, int32_t slot, KwpFrame* frame) {
  switch (slot) {
    case KwpSection::kFirstHeader: section->setFirstHeader(frame); break;
    case KwpSection::kEvenHeader: section->setEvenHeader(frame); break;
    default: section->setHeader(frame); break;
  }
}

// Puts object cells naming `ids` at the front of the line.
bool anchorAtFront(KwpLine* line, const std::vector<int32_t>& ids) {
  KwpItemList* cells = line->cells();
  const int32_t n = cells != nullptr ? static_cast<int32_t>(cells->count()) : 0;
  const int32_t add = static_cast<int32_t>(ids.size());
  if (n == 0 || add == 0) return false;
  KwpItemList* fresh = new KwpItemList(n + add);
  if (static_cast<int32_t>(fresh->count()) != n + add) {
    delete fresh;
    return false;
  }
  const uint16_t props = cells->cellAt(n - 1)->propIndex;
  for (int32_t i = 0; i < add; ++i) {
    fresh->cellAt(i)->set(static_cast<uint16_t>(ids[static_cast<size_t>(i)]), props, kKwpCharObject, 0);
  }
  for (int32_t i = 0; i < n; ++i) *fresh->cellAt(add + i) = *cells->cellAt(i);
  line->setCells(fresh);
  line->setFlag(kKwpLineNeedsLayout, 1);
  return true;
}

}  // namespace

int32_t DocxConv::paperKind(int32_t code) {
  static const uint8_t kKinds[71] = {
      4, 1, 1, 11, 11, 6, 11, 11, 5, 4,                          // 0-9
      4, 8, 3, 2, 11, 11, 11, 11, 11, 11,                        // 10-19
      11, 11, 11, 11, 11, 11, 11, 11, 11, 11,                    // 20-29
      11, 11, 11, 11, 11, 11, 11, 11, 11, 11,                    // 30-39
      11, 11, 11, 11, 11, 11, 11, 11, 11, 11,                    // 40-49
      1, 6, 11, 4, 6, 4, 1, 4, 5, 1,                             // 50-59
      4, 8, 2, 5, 8, 2, 11, 5, 5, 11, 7};                        // 60-70
  return code >= 0 && code <= 70 ? kKinds[code] : 11;
}

void DocxConv::pageBorderLines(const DocxSection& docx, const KwpSection& s, KrRect out[4],
                               bool present[4]) {
  // The lines stand a fixed 500 twips inside the page's edges; each runs
  // past the corners by its side's w:space, taken as twips and held to the
  // inset so that it stays on the page.
  constexpr int32_t kInset = 500;
  auto space = [&](int32_t side) { return std::clamp(docx.pageBorders[side].space, 0, kInset); };
  const int32_t w = s.pageWidth, h = s.pageHeight;
  const int32_t top = space(DocxSection::kBorderTop), bottom = space(DocxSection::kBorderBottom);
  const int32_t left = space(DocxSection::kBorderLeft), right = space(DocxSection::kBorderRight);
  // Left, right, top, bottom: each line as a rectangle one twip across.
  static const int32_t kSides[4] = {DocxSection::kBorderLeft, DocxSection::kBorderRight,
                                    DocxSection::kBorderTop, DocxSection::kBorderBottom};
  for (int32_t i = 0; i < 4; ++i) {
    const DocxBorder& b = docx.pageBorders[kSides[i]];
    present[i] = b.drawsLine();
  }
  out[0] = KrRect(kInset, kInset - left, kInset + 1, h - kInset + left);
  out[1] = KrRect(w - kInset - 1, kInset - right, w - kInset, h - kInset + right);
  out[2] = KrRect(kInset - top, kInset, w - kInset + top, kInset + 1);
  out[3] = KrRect(kInset - bottom, h - kInset - 1, w - kInset + bottom, h - kInset);
}

void DocxConv::placePageFrames(const DocxSection& docx, KwpSection* section, int32_t index) {
  const DocxShape* background = m_reader->vmlBackground();
  const bool borders = docx.hasPageBorders();
  if ((!borders && background == nullptr) || section == nullptr) return;
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  const auto& sections = m_reader->sections();
  const DocxSection* previous =
      index > 0 && static_cast<size_t>(index) <= sections.size() ? sections[static_cast<size_t>(index) - 1].get()
                                                                  : nullptr;
  // The previous section's headers carry the same borders (and the
  // document's one background) to the slots that show them.
  const bool inherited = previous != nullptr && previous->pageBordersEqual(docx);
  // Per header slot of the section's pages: whether its pages show the
  // borders (the first page, the others, or all).
  const bool first = section->titlePage != 0;
  struct Slot {
    int32_t slot;
    bool borders;
  };
  std::vector<Slot> slots;
  if (first) slots.push_back({KwpSection::kFirstHeader, docx.borderPages != DocxSection::kNotFirstPage});
  const bool others = docx.borderPages != DocxSection::kFirstPage || !first;
  slots.push_back({KwpSection::kHeader, others});
  if (section->oddEven != 0) slots.push_back({KwpSection::kEvenHeader, others});
  KrRect lines[4];
  bool present[4];
  pageBorderLines(docx, *section, lines, present);
  static const int32_t kSides[4] = {DocxSection::kBorderLeft, DocxSection::kBorderRight,
                                    DocxSection::kBorderTop, DocxSection::kBorderBottom};
  auto enter = [&](KwpFrame* f, const KrRect& rect, KrShape* shape, bool behind) {
    f->m_rect = rect;
    enterFrame(f, page);
    f->setShapeFormat(shape);
    // Over the page, taking no room from the text.
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    f->m_nAnchorOffsetX = f->m_rect.left;
    f->m_nAnchorOffsetY = f->m_rect.top;
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (3 << 4));
    if (behind) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
    f->ensureStamp();
    m_doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
  };
  for (const Slot& s : slots) {
    if (!s.borders && background == nullptr) continue;
    KwpFrame* header = section->frameAt(s.slot);
    if (header == nullptr) {
      if (section->linkToPrevious[s.slot] != 0 && inherited) continue;
      // A header of its own, empty, to carry them.
      header = section->createHeaderFrame();
      KwpLinkedText* text = header != nullptr ? header->linkedText() : nullptr;
      if (text == nullptr) {
        delete header;
        continue;
      }
      text->clear();
      DocxConv empty(m_reader, m_doc, text);
      empty.beginParagraph();
      empty.endParagraph();
      setSlotFrame(section, s.slot, header);
      section->linkToPrevious[s.slot] = 0;
    }
    KwpLinkedText* text = header->linkedText();
    KwpLine* line = text != nullptr ? text->first() : nullptr;
    if (line == nullptr) continue;
    std::vector<int32_t> ids;
    if (background != nullptr) {
      KrShape* shape = vmlBackgroundShape(*background, section->pageWidth, section->pageHeight);
      KwpFrame* f = shape != nullptr ? newTextFrame() : nullptr;
      if (f != nullptr) {
        enter(f, KrRect(0, 0, section->pageWidth, section->pageHeight), shape, true);
        if (f->m_nId > 0 && f->m_nId <= 0xFFFF) ids.push_back(f->m_nId);
      } else {
        delete shape;
      }
    }
    for (int32_t i = 0; i < 4 && s.borders; ++i) {
      if (!present[i]) continue;
      const DocxBorder& b = docx.pageBorders[kSides[i]];
      KwpBorder kb;
      convertBorder(&b, m_reader->theme(), &kb);
      const int32_t width = std::clamp(b.size * 20 / 8, 1, 240);
      KrShape* shape = KrShape::create(20, KrRect(0, 0, lines[i].right - lines[i].left,
                                                  lines[i].bottom - lines[i].top));
      if (shape == nullptr) continue;
      shape->m_fill.reset(kFillNone);
      shape->m_line.m_crColor = kb.colour == kKwpNoColour ? 0 : kb.colour;
      shape->m_line.m_nWidth = width;
      shape->m_line.m_bHasWidth = 1;
      shape->m_line.m_nStyle = static_cast<uint8_t>(std::clamp<uint32_t>(kb.lineType & 0xFF, 1, 14));
      shape->m_line.m_nCompound = static_cast<uint8_t>(std::clamp<uint32_t>((kb.lineType >> 8) & 0xFF, 1, 5));
      KwpFrame* f = newTextFrame();
      if (f == nullptr) {
        delete shape;
        continue;
      }
      enter(f, lines[i], shape, false);
      if (f->m_nId > 0 && f->m_nId <= 0xFFFF) ids.push_back(f->m_nId);
    }
    if (anchorAtFront(line, ids)) fitHeaderFooter(header, section, false);
  }
}
