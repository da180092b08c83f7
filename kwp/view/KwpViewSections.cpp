// The host's section and header/footer questions (the page's section and
// page setup, the header/footer edit kind, template, options and
// location), and the view's header/footer editing: the edit-kind test,
// entering a header or footer, the snapshot of its lines, the switch
// between the body and the bands, and the default font size of an empty
// document.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/geometry/KrMath.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewHit_p.h"

using namespace kwpview;

namespace {

// Bounds the walk in snapshotHeaderFooterLines, so a line list linked in a circle ends after
// 1,048,576 lines instead of hanging the view.
constexpr int32_t kMaxWalk = 1 << 20;

// Twips to millimetres, rounded half away from zero.
int32_t mm(int32_t twips) { return KrMulDiv(twips, 254, 14400); }

// The page a record names: its number when not 0 (null when missing),
// else the view's current page.
KwpPage* resolvePage(const KwpView* view, int32_t* number) {
  KwpPage* page = nullptr;
  if (*number != 0) {
    page = KwpPageArray::getAt(view->shownPages(), *number);
  } else {
    page = view->getCurrentPage(0);
  }
  // The number is written back only for a page that was found; after a miss the caller still holds
  // the number it asked for.
  if (page != nullptr) *number = page->m_nPageNumber;
  return page;
}

KwpLine* sectionLineOf(KwpDoc* doc, const KwpPage* page) {
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  return first != nullptr && doc != nullptr ? doc->findSectionLine(first) : nullptr;
}

// An empty paragraph is a line of one character, its end, so a band counts as holding text once
// its first line has two.
bool holdsText(const KwpFrame* f) {
  KwpLine* first = f != nullptr ? KwpFrame::firstLine(f) : nullptr;
  return first != nullptr && first->getCount() > 1;
}

// The header/footer template of the page's header (which 1) or footer
// (which 2): 1 when written; which 0 writes template 0; a missing band
// turns which to 0.
bool templateReader(const KwpView* view, int32_t* templ) {
  int32_t number = templ[0];
  KwpPage* page = resolvePage(view, &number);
  templ[0] = number;
  if (page == nullptr) return false;
  // Answers false although templ[2] is written, so getSectionInfo goes on to the option and
  // location questions.
  if (templ[1] == 0) {
    templ[2] = 0;
    return false;
  }
  if (templ[1] != 1 && templ[1] != 2) return false;
  KwpFrame* f = templ[1] == 1 ? page->getHeaderFrame() : page->getFooterFrame();
  if (f == nullptr) {
    templ[1] = 0;
    return false;
  }
  int32_t preset = 0;
  f->getHeaderFooterPreset(&preset);
  templ[2] = preset;
  return true;
}

}  // namespace

// Gives two answers: the return value is the headerFooterEditing flag, and *kind is 1 for a
// header, 2 for a footer, 3 for notes and 0 for none of these. With editing off, a caret in a
// header or footer still gives 0; with editing on, the kind is never 0.
int32_t KwpView::getEditFrameKind(int32_t* kind) const {
  int32_t k = 0;
  KwpFrame* f = caret != nullptr && caret->mode != kKwpCaretNone ? caret->currentFrame() : nullptr;
  auto byType = [](const KwpFrame* frame, int32_t otherwise) {
    if (frame == nullptr) return otherwise;
    if (frame->m_nType == kKwpFrameHeader) return 1;
    if (frame->m_nType == kKwpFrameFooter) return 2;
    return otherwise;
  };
  if (headerFooterEditing != 0) {
    if (f != nullptr && f->m_nType == kKwpFrameNotes) {
      k = 3;
    } else if (f != nullptr) {
      // The frame's own type wins; otherwise the frame that holds its anchor decides, so a text
      // box anchored in a footer gives 2.
      k = byType(f, byType(ownerOfAnchor(f), 0));
    }
    KwpFrame* selected = m_pDoc != nullptr ? m_pDoc->m_selFrames.firstItem() : nullptr;
    // A selected frame overrules the caret if its anchor lies in a header or footer; otherwise the
    // caret's kind stands.
    if (selected != nullptr) k = byType(ownerOfAnchor(selected), k);
    if (k == 0) k = 1;
    if (kind != nullptr) *kind = k;
    return headerFooterEditing;
  }
  if (f != nullptr && f->m_nType == kKwpFrameNotes) k = 3;
  if (kind != nullptr) *kind = k;
  return 0;
}

// headerFooterNotice is a latch set only after a kind other than 0 was found, so a call made in
// the body posts nothing and does not use up the one notice.
void KwpView::notifyHeaderFooterEditOnce() {
  if (headerFooterNotice != 0) return;
  int32_t kind = 0;
  getEditFrameKind(&kind);
  if (kind == 0) return;
  headerFooterNotice = 1;
  KwpPostCoreNotify(13);
}

// Each pointer that is not null is a question. They are tried in the order layout, edit, templ,
// option, location, and the first one answered ends the call with 1. The edit question always
// succeeds, so the three after it are not reached when edit is given too.
int32_t KwpView::getSectionInfo(int32_t* layout, int32_t* edit, int32_t* templ, int32_t* navigation,
                                uint8_t* option, int32_t* location) {
  (void)navigation;  // never read or written
  if (m_pDoc == nullptr || getCurrentPage(0) == nullptr) return 0;
  if (layout != nullptr) {
    int32_t number = layout[0];
    KwpPage* page = resolvePage(this, &number);
    KwpLine* sl = sectionLineOf(m_pDoc, page);
    KwpSection* s = sl != nullptr ? sl->getSection() : nullptr;
    KwpFrame* slFrame = sl != nullptr ? sl->ownerFrame() : nullptr;
    KwpPage* firstPage = slFrame != nullptr ? slFrame->getPage() : nullptr;
    // The record is filled only when the page, its section and the section line's page are all
    // known; on a miss it stays untouched and the later questions are tried.
    if (page != nullptr && s != nullptr && firstPage != nullptr) {
      layout[0] = number;
      layout[2] = m_pDoc->indexOfSectionLine(sl) + 1;
      layout[3] = m_pDoc->getSectionLineCount();
      // The flags are single bytes inside words 4 and 15. The other bytes of those words keep the
      // caller's values, so they must be read as bytes, not as whole words.
      uint8_t* bytes = reinterpret_cast<uint8_t*>(&layout[4]);
      bytes[0] = firstPage == page ? 1 : 0;
      bytes[1] = (number % 2) != 0 ? 1 : 0;  // -3 counts as odd
      bytes[2] = (number % 2) == 0 ? 1 : 0;
      // Page size and margins go out in whole millimetres: 12240 twips are 215.9, so 216. The
      // gutter, and the distances in the location record, are passed as the section stores them.
      layout[5] = mm(s->pageWidth);
      layout[6] = mm(s->pageHeight);
      layout[7] = s->pageWidth >= s->pageHeight ? 1 : 0;
      layout[8] = 0;
      layout[9] = s->gutter;
      layout[10] = mm(s->marginLeft);
      layout[11] = mm(s->marginTop);
      layout[12] = mm(s->marginRight);
      layout[13] = mm(s->marginBottom);
      layout[14] = 0;
      uint8_t* bands = reinterpret_cast<uint8_t*>(&layout[15]);
      bands[0] = holdsText(page->getHeaderFrame()) ? 1 : 0;
      bands[1] = holdsText(page->getFooterFrame()) ? 1 : 0;
      return 1;
    }
  }
  if (edit != nullptr) {
    int32_t number = edit[0];
    resolvePage(this, &number);
    edit[0] = number;
    int32_t kind = 0;
    getEditFrameKind(&kind);
    edit[1] = kind;
    edit[2] = 0;
    return 1;
  }
  // A reader that finds nothing leaves the question to the next one.
  if (templ != nullptr && templateReader(this, templ)) return 1;
  if (option != nullptr) {
    int32_t number = 0;
    // The byte record need not be aligned for an int32_t, so the number is copied in and out with
    // memcpy.
    std::memcpy(&number, option, 4);
    KwpPage* page = resolvePage(this, &number);
    KwpLine* sl = sectionLineOf(m_pDoc, page);
    KwpSection* s = sl != nullptr ? sl->getSection() : nullptr;
    if (s != nullptr) {
      std::memcpy(option, &number, 4);
      option[4] = s->titlePage != 0 ? 1 : 0;
      option[5] = s->oddEven != 0 ? 1 : 0;
      KwpFrame* slFrame = sl->ownerFrame();
      const bool first = slFrame != nullptr && slFrame->getPage() == page;
      int32_t header = KwpSection::kHeader, footer = KwpSection::kFooter;
      // The first-page pair goes before the even pair: with both settings on, a section that
      // starts on page 2 uses kFirstHeader there and kEvenHeader on its page 4.
      if (first && s->titlePage != 0) {
        header = KwpSection::kFirstHeader;
        footer = KwpSection::kFirstFooter;
      } else if (s->oddEven != 0 && number % 2 == 0) {
        header = KwpSection::kEvenHeader;
        footer = KwpSection::kEvenFooter;
      }
      option[6] = s->linkToPrevious[header];
      option[7] = s->linkToPrevious[footer];
      option[8] = 1;
      option[9] = 1;
      return 1;
    }
  }
  if (location != nullptr) {
    int32_t number = location[0];
    KwpPage* page = resolvePage(this, &number);
    KwpLine* sl = sectionLineOf(m_pDoc, page);
    KwpSection* s = sl != nullptr ? sl->getSection() : nullptr;
    if (s == nullptr) return 0;
    location[0] = number;
    location[1] = s->headerDistance;
    location[2] = s->footerDistance;
    return 1;
  }
  return 0;
}

int32_t KwpView::enterHeaderFooter(int32_t pageNumber, int32_t which) {
  if (m_pDoc == nullptr || caret == nullptr) return 0;
  KwpPage* page = KwpPageArray::getAt(shownPages(), pageNumber);
  if (page == nullptr) return 0;
  KwpFrame* f = nullptr;
  if (which == 1 || which == 2) {
    currentPage = pageNumber;
    f = which == 1 ? page->getHeaderFrame() : page->getFooterFrame();
    if (f == nullptr) {
      // The section's missing bands are made in this document.
      KwpLine* sl = sectionLineOf(m_pDoc, page);
      KwpSection* s = sl != nullptr ? sl->getSection() : nullptr;
      if (s != nullptr) {
        // f still holds the null from before, so the page is asked for its band again after this
        // call.
        s->ensureHeaderFooters(m_pDoc);
        f = which == 1 ? page->getHeaderFrame() : page->getFooterFrame();
      }
    }
  } else if (which == 3) {
    // The note area the page's first frame refers to.
    f = KwpNotes::noteAreaOf(page, page->getFirstFrame());
  } else {
    f = page->getFirstFrame();
  }
  if (!bearsText(f)) return 0;
  KwpLine* first = KwpFrame::firstLine(f);
  if (first == nullptr) return 0;
  pointerMode = 1;
  // Looks for the first character with code 132 in the line. If it is at 4, the anchor goes to 4
  // and the caret to 5, so that one character is selected. Without one, the caret goes to offset 0
  // in insert mode.
  int32_t at = -1;
  for (int32_t i = 0; i < first->getCount(); ++i) {
    const KwpChar* c = first->getAt(i);
    if (c != nullptr && c->code == 132) {
      at = i;
      break;
    }
  }
  if (at >= 0) {
    caret->setLine(first, at + 1, kKwpCaretText, true, false);
    caret->setSelection(first, at, -1);
    caret->setMode(kKwpCaretText);
  } else {
    caret->setLine(first, 0, kKwpCaretInsert, true, false);
  }
  if (which >= 1 && which <= 3) {
    scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
    caret->syncToView();
  }
  return 1;
}

void KwpView::snapshotHeaderFooterLines(int32_t which) {
  snapshotKind = which == 1 || which == 2 ? which : 0;
  KwpPage* page = getCurrentPage(0);
  KwpFrame* f = nullptr;
  if (page != nullptr) {
    f = which == 1 ? page->getHeaderFrame() : which == 2 ? page->getFooterFrame() : page->getFirstFrame();
  }
  // Cleared before the frame is tested, so a page without the band leaves an empty snapshot rather
  // than the lines of the previous one.
  headerFooterSnapshot.clear();
  if (!bearsText(f)) return;
  KwpLinkedText* text = f->linkedText();
  int32_t guard = 0;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && guard < kMaxWalk;
       l = text->nextInList(l), ++guard) {
    std::vector<uint16_t> codes;
    codes.reserve(static_cast<size_t>(l->getCount()));
    for (int32_t i = 0; i < l->getCount(); ++i) codes.push_back(l->getAt(i)->code);
    headerFooterSnapshot.push_back(std::move(codes));
  }
}

void KwpView::setDefaultFontSize(int32_t size) {
  if (m_pDoc == nullptr) return;
  if (size == 0) size = 200;
  const int32_t count = m_pDoc->getPageCount();
  KwpLine* line = nullptr;
  // Walks back to the last page that has a text line. The size is applied only if that line is a
  // lone paragraph end (one character, code 10); other content there leaves the document as it is.
  for (int32_t p = count; p >= 1 && line == nullptr; --p) {
    KwpPage* page = m_pDoc->getPageAt(p);
    line = page != nullptr ? page->getFirstTextLine() : nullptr;
  }
  if (line == nullptr || !line->isParaEnd() || line->getCount() != 1) return;
  KwpChar* c = line->getAt(0);
  if (c == nullptr || c->code != 10) return;
  const bool plain = c->getKind() == kKwpCharText || (c->getKind() == kKwpCharField && (c->getFlags() & 0x04) != 0);
  if (!plain) return;
  KwpCharProps props;
  // Characters refer to property records by index and may share one, so the record is copied,
  // changed and looked up again. Writing into it directly would resize every character that uses
  // it.
  props.copy(m_pDoc->m_charProps.recordAt(c->propIndex));
  props.size = static_cast<uint16_t>(size);
  props.altSize = static_cast<uint16_t>(size);
  c->propIndex = m_pDoc->m_charProps.findOrAdd(props);
  if (caret != nullptr) {
    caret->props.size = static_cast<uint16_t>(size);
    caret->props.altSize = static_cast<uint16_t>(size);
  }
}

// Notices go out only on a change of state: 10 when editing starts, 9 when it ends. Moving from
// region 1 to region 2 posts nothing, because editing was already on.
void KwpView::setHeaderFooterEditing(int32_t region) {
  const int32_t before = headerFooterEditing;
  if (region == 1 || region == 2) {
    headerFooterEditing = 1;
    if (before == 0) KwpPostCoreNotify(10);
  } else {
    headerFooterEditing = 0;
    if (before != 0) KwpPostCoreNotify(9);
    // A caret that already stands outside the bands keeps its mark and mode.
    if (caret != nullptr && before != 0) {
      // Back into the body: the caret leaves the band.
      KwpFrame* f = caret->currentFrame();
      if (f != nullptr && (f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter)) {
        caret->clearMark();
        caret->setMode(kKwpCaretNone);
      }
    }
    headerFooterSnapshot.clear();
  }
}
