// The section side of KwpLine: section records on lines, break cells, and
// applying a section break to the pages.
#include <cstdlib>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpPageFlow.h"

namespace {

// The flags value of a break cell that ends the line (code 10, kind 0), or -1.
int32_t breakKind(const KwpLine* line) {
  // The callers below read 1 as a page break, 2 as a column break, 4 as a continuous section and
  // 3, 5 or 6 as a section on a new page. The -1 for a line without a break matches none of them.
  const KwpChar* c = line != nullptr ? line->getLast() : nullptr;
  if (c == nullptr || c->code != 10 || c->getKind() != kKwpCharText) return -1;
  return c->getFlags();
}

// Where the next line of the line's frame starts: its position is its
// baseline, its descent and spacing lie below.
int32_t lineBottom(const KwpLine* line) {
  KwpFrame* frame = line->ownerFrame();
  if (frame == nullptr) return line->m_nTop + line->getHeight();
  return KwpLayout::getLineBottom(frame, const_cast<KwpLine*>(line));
}

}  // namespace

void KwpLine::setSection(KwpSection* section) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  // The record is stored before the document test, so a line outside any document still gets its
  // section; only the document's list of section lines is then left alone.
  setSectionRecord(section);
  if (doc == nullptr) return;
  if (section != nullptr) {
    doc->addSectionLine(this);
  } else {
    doc->removeSectionLine(this);
  }
}

// The section in force is the nearest one at or before this line, so the walk goes backwards. Text
// before any section answers 0.
int32_t KwpLine::getSectionOption() const {
  for (const KwpLine* l = this; l != nullptr; l = l->prevInFlow()) {
    if (const KwpSection* s = l->getSection()) return s->optionB;
  }
  return 0;
}

bool KwpLine::endsWithPageBreak() const { return breakKind(this) == 1; }
bool KwpLine::endsWithColumnBreak() const { return breakKind(this) == 2; }
bool KwpLine::endsWithPageOrColumnBreak() const {
  int32_t k = breakKind(this);
  return k == 1 || k == 2;
}
bool KwpLine::endsWithNewPageSection() const {
  int32_t k = breakKind(this);
  return k == 3 || k == 5 || k == 6;
}
bool KwpLine::endsWithContinuousSection() const { return breakKind(this) == 4; }

bool KwpLine::endsFrameWithBreak() const {
  // The test is on the last line of the text that holds this line, not on this line itself.
  KwpLine* last = m_pOwner != nullptr ? m_pOwner->last() : nullptr;
  if (last == nullptr) return false;
  if (last->endsWithPageBreak() || last->endsWithNewPageSection()) return true;
  if (!last->endsWithColumnBreak()) return false;
  KwpPage* page = last->getPage();
  if (page == nullptr) return false;
  const KwpPageProps& props = page->m_props;
  // A column break ends the page only where there is a single band with a single column; elsewhere
  // another column may follow on the same page.
  return props.bandCount() == 1 && props.columnCount[0] == 1;
}

// Gives the line's own page the shape of the section, without adding a page.
void KwpLine::applyFirstSection(KwpDoc* doc, KwpSection* section) {
  KwpPage* page = getPage();
  if (page == nullptr || section == nullptr) return;
  KwpPageProps* props = &page->m_props;
  // A page that already fits keeps its frames. One with several bands is rebuilt even if its first
  // band matches.
  if (props->bandCount() == 1 && section->pageSizeEquals(page) && section->propsMatch(props, 0)) {
    return;
  }
  section->applyPageSize(page);
  section->buildPageProps(props);
  // The frames are rebuilt last, once the page has its new size and bands. The mark set after it
  // makes refreshPageSetup leave this page alone.
  KwpPage::rebuildBodyFrames(page, doc);
  page->m_bSetupDone = 1;
}

// Finds or creates the page on which the section starts, then shapes it. The lines are not moved
// here.
void KwpLine::applyNewPageSection(KwpDoc* doc, KwpSection* section) {
  KwpLine* p = prevInFlow();
  if (p == nullptr || section == nullptr || doc == nullptr) return;
  const KwpChar* last = p->getLast();
  if (last != nullptr && last->code == 10) {
    bool markRole = last->getKind() == kKwpCharField && (last->getFlags() & 0x04) != 0;
    bool notPageBreak = last->getKind() == kKwpCharText && last->getFlags() != 1;
    // The previous line is laid out again when it ends in a code 10 cell that is a marked field or
    // a text break other than a plain page break.
    if (markRole || notPageBreak) p->setFlag(kKwpLineNeedsLayout, 1);
  }
  KwpPage* pPage = p->getPage();
  KwpPage* page = getPage();
  KwpPage* chosen = page;
  // While the line still shares a page or frame with the text before it, the section belongs on
  // the page after that one. Otherwise the line's own page is used.
  if (pPage != nullptr && (pPage == page || p->ownerFrame() == ownerFrame())) {
    KwpPageArray* set = pPage->getOwner();
    int32_t number = pPage->m_nPageNumber;
    chosen = set != nullptr ? set->getAt(number + 1) : nullptr;
    // A following page without frames is passed over, and a new page goes in directly after the
    // previous line's page.
    if (set != nullptr && (chosen == nullptr || chosen->getFirstFrame() == nullptr)) {
      chosen = new KwpPage(set);
      if (!set->insertAfter(number, chosen, true)) {
        // The page array did not take the page, so it is still owned here and must be freed.
        delete chosen;
        return;
      }
    }
  } else if (page != nullptr && section->pageSizeEquals(page) &&
             section->propsMatch(&page->m_props, 0)) {
    // The line's own page already has the right shape, so marking it is enough and its frames
    // survive.
    page->m_bSetupDone = 1;
    return;
  }
  if (chosen == nullptr) return;
  section->applyPageSize(chosen);
  section->buildPageProps(&chosen->m_props);
  KwpPage::rebuildBodyFrames(chosen, doc);
  chosen->m_bSetupDone = 1;
}

// Closes the group of columns above the break at its final height, then builds the section's
// columns below it on the same page. Answers the first new column, or the first column of the
// closed group when none can be added, or null when there is no usable frame before the break.
KwpFrame* KwpLine::makeContinuousColumns(KwpDoc* doc, KwpPageProps* props, KwpSection* section) {
  KwpLine* p = prevInFlow();
  KwpFrame* f = p != nullptr ? p->ownerFrame() : nullptr;
  if (doc == nullptr || props == nullptr || section == nullptr || p == nullptr ||
      p->m_pOwner == nullptr || f == nullptr || f->m_pOwner == nullptr) {
    return nullptr;
  }
  KwpFrameList* list = f->m_pOwner;
  KwpPage* page = f->storedPage();
  // The finished group of columns ends at its tallest column, or is
  // balanced over its columns.
  int32_t tallest = lineBottom(p);
  int64_t sum = tallest;
  KwpFrame* groupStart = f;
  for (KwpFrame* g = list->prev(f); g != nullptr; g = list->prev(g)) {
    // Columns of one group share their top and bottom edges; the first frame that differs belongs
    // to something else and ends the walk.
    if (g->m_rect.top != f->m_rect.top || g->m_rect.bottom != f->m_rect.bottom) break;
    KwpLine* last = KwpFrame::lastLine(g);
    if (last != nullptr) {
      KwpLine* measured = last;
      const KwpChar* c = last->getFirst();
      // A column break standing alone on the last line would add an empty line to the column, so
      // the line before it is measured. If the break is the column's first line there is nothing
      // before it, and the break itself counts.
      if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 2 &&
          last != KwpFrame::firstLine(g) && last->m_pOwner != nullptr) {
        KwpLine* before = last->m_pOwner->prevInList(last);
        if (before != nullptr) measured = before;
      }
      int32_t bottom = lineBottom(measured);
      sum += bottom;
      if (bottom > tallest) tallest = bottom;
    }
    groupStart = g;
  }
  int32_t groups = props->bandCount();
  bool balanced = false;
  if (groups > 0) {
    int32_t height = tallest;
    int32_t c = props->columnCount[groups - 1];
    if (c != 1 && c > 0) {
      // Balanced: the first line that reaches the share of one column sets
      // the height of every column.
      balanced = true;
      // The share is rounded up. Two columns with bottoms 900 and 300 give (1200 + 1) / 2 = 600;
      // if the first column has lines ending at 250, 500 and 750, the height becomes 750, so no
      // line is cut.
      height = static_cast<int32_t>((sum + c - 1) / c);
      for (KwpLine* l = KwpFrame::firstLine(groupStart); l != nullptr && l != p;
           l = l->nextInFlow()) {
        if (lineBottom(l) >= height) {
          height = lineBottom(l);
          break;
        }
      }
    }
    props->bandSize[groups - 1] = height;
    // Line bottoms are distances from the frame's top, hence the addition. This must run before
    // the new columns are placed, since their top is the bottom edge set here.
    for (KwpFrame* g = groupStart; g != nullptr; g = list->next(g)) {
      g->m_rect.bottom = g->m_rect.top + height;
    }
  }
  int32_t n = section->columnCount;
  // With no band left on the page, or a section without columns, the closed group itself is the
  // answer.
  if (n < 1 || groups >= KwpPageProps::kBands || page == nullptr) return groupStart;
  if (n > KwpPageProps::kColumns) n = KwpPageProps::kColumns;
  int32_t top = f->m_rect.bottom;
  // The new band takes all the room that is left above the bottom margin.
  int32_t height = (page->getHeight() - section->marginBottom) - top;
  props->bandSize[groups] = height;
  props->columnCount[groups] = static_cast<uint8_t>(n);
  // The gaps lie between columns, so n columns have n - 1 of them. With page width 12000, margins
  // of 1000, spacing 500 and 3 columns, each gets (10000 - 1000) / 3 = 3000; they start at 1000,
  // 4500 and 8000, and the last ends at the right margin.
  int32_t width = (page->getWidth() - (section->marginRight + section->marginLeft) +
                   section->columnSpacing * (1 - n)) /
                  n;
  int32_t x = section->marginLeft;
  KwpFrame* firstNew = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    KwpFrame* column = new KwpFrame();
    column->m_nType = kKwpFrameBody;
    // Every column holds a text: the lines that do not fit one flow on.
    column->setContent(column->createContent(kKwpFrameBody));
    column->setPage(page, 0);
    column->m_nVertical = props->direction;
    column->setDirection2(props->direction != 0 ? 2 : 0);
    int32_t w = width;
    int32_t gap = section->columnSpacing;
    // Columns of unequal width take their own width and gap by index; an entry that the section
    // lacks counts as 0.
    if (section->equalColumns == 0) {
      const int32_t* cw = static_cast<uint32_t>(i) < section->columnWidths.count()
                              ? section->columnWidths.elementAt(static_cast<uint32_t>(i))
                              : nullptr;
      const int32_t* cg = static_cast<uint32_t>(i) < section->columnSpacings.count()
                              ? section->columnSpacings.elementAt(static_cast<uint32_t>(i))
                              : nullptr;
      w = cw != nullptr ? *cw : 0;
      gap = cg != nullptr ? *cg : 0;
    }
    column->m_rect.setCoords(x, top, x + w, top + height);
    column->setId(doc->issueFrameId(), 0);
    list->insertByOrder(column, kKwpOrderAppend);
    // The page's bands must describe the same columns as the frames, because later checks and
    // rebuilds of the page work from the bands.
    props->setColumnWidth(groups, i, w);
    props->setColumnGap(groups, i, gap);
    x += w + gap;
    if (firstNew == nullptr) firstNew = column;
  }
  if (balanced) {
    // The balanced columns break their lines again at the new height.
    for (KwpLine* l = KwpFrame::firstLine(groupStart); l != nullptr && l != this;
         l = l->nextInFlow()) {
      // The loop stops after the last line before the break; the lines of the new section are not
      // formatted here.
      KwpLayout::formatLine(doc, l, true, true, false);
      if (l == p) break;
    }
  }
  return firstNew != nullptr ? firstNew : groupStart;
}

namespace {

// A break applied again on a page that already holds its groups: the groups
// of this section and the ones after it go, and the text of their column
// frames goes back to the frame before the break, so the columns are made
// once more instead of stacking a second set below the first.
void dropLaterGroups(KwpLine* line, KwpDoc* doc, KwpPage* page, KwpFrame* before) {
  KwpFrameList* body = page->bodyRing();
  KwpFrame* mine = line->ownerFrame();
  if (body == nullptr || before == nullptr || mine == nullptr || mine->m_pOwner != body) return;
  int32_t kept = doc->countSectionLinesOnPage(line, page);
  KwpFrame* first = body->first();
  KwpLine* firstLine = first != nullptr ? KwpFrame::firstLine(first) : nullptr;
  // A page whose first line carries no section opens with a group continued from earlier text. No
  // section line stands for that group, so it is added to the number kept.
  if (firstLine != nullptr && firstLine->getSection() == nullptr) ++kept;
  KwpPageProps& props = page->m_props;
  const int32_t groups = props.bandCount();
  // Nothing is dropped unless the page has more groups than should remain, so the first time a
  // break is applied its text stays where it is.
  if (groups <= kept || groups <= 1) return;
  props.clearBands(kept);
  for (KwpFrame* g = mine; g != nullptr;) {
    // The next frame is fetched first, because removing this one takes it out of the list.
    KwpFrame* next = body->next(g);
    if (g != before) {
      // The text moves to the frame before the break ahead of the removal, so no line goes with
      // its frame. This line may therefore have a different owner frame afterwards.
      before->takeContent(g);
      body->remove(g);
    }
    g = next;
  }
}

}  // namespace

void KwpLine::applyContinuousSection(KwpDoc* doc, KwpSection* section) {
  KwpLine* p = prevInFlow();
  if (p == nullptr || section == nullptr) return;
  KwpFrame* f = p->ownerFrame();
  // The line already stands on another page and in another frame than the text before it, so there
  // is no group above to continue below and the section simply shapes its page.
  if (p->getPage() != getPage() && f != ownerFrame()) {
    applyFirstSection(doc, section);
    return;
  }
  KwpPage* page = getPage();
  if (page == nullptr || doc == nullptr) return;
  // Old groups must go before new ones are made; makeContinuousColumns counts the bands on the
  // page and adds its own after them.
  dropLaterGroups(this, doc, page, f);
  KwpFrame* target = makeContinuousColumns(doc, &page->m_props, section);
  if (target == nullptr) return;
  if (target->content() == nullptr) target->setContent(target->createContent(kKwpFrameBody));
  KwpLinkedText* to = target->linkedText();
  // When the target is the text that already holds this line there is nothing to move, and
  // unlinking and appending would only reorder it.
  if (to == nullptr || m_pOwner == to || m_pOwner == nullptr) return;
  // This line and its followers in the ring move into the new columns.
  KwpLinkedText* from = m_pOwner;
  KwpLine* l = this;
  while (l != nullptr) {
    // The follower is read before unlinking, since the line then leaves this list. Appending one
    // by one keeps the order of the text.
    KwpLine* next = from->nextInList(l);
    from->unlink(l);
    to->append(l);
    l = next;
  }
}

// Chooses how a section starts from the break that ends the previous line, then passes the
// section's text direction on to its frames. If the previous line ends in none of the known breaks
// and the direction is unchanged, the pages stay as they are.
void KwpLine::applySectionBreak(KwpDoc* doc, KwpSection* section) {
  if (section == nullptr) return;
  m_nState = static_cast<uint16_t>(m_nState | 0x02);
  KwpFrame* frame = ownerFrame();
  // The comparison is made once, before anything is split or moved, and its result steers both the
  // split and the steps after it.
  bool directionChanged = frame != nullptr && (frame->m_nVertical != section->textDirection ||
                                               frame->m_nDirection2 != section->direction2);
  if (directionChanged && m_pOwner != nullptr && m_pOwner->prevInList(this) != nullptr) {
    // The text before the break keeps its direction: the section goes on in
    // a frame of its own.
    KwpLayout::splitFrameAt(doc, frame->storedPage(), frame, this);
  }
  // Read after the split, so that it reflects the frames as they are now.
  KwpLine* p = prevInFlow();
  if (m_pOwner == nullptr) {
    applyFirstSection(doc, section);
  } else if (p == nullptr) {
    applyFirstSection(doc, section);
  } else if (p->endsWithPageBreak() || directionChanged || p->endsWithNewPageSection()) {
    applyNewPageSection(doc, section);
  } else if (p->endsWithContinuousSection()) {
    applyContinuousSection(doc, section);
  }
  // The direction of the section's frames, up to the next section line; a
  // section that runs to the end of the text gives it to every later frame
  // of the document too.
  frame = ownerFrame();
  if (frame == nullptr || !directionChanged) return;
  KwpFrame* seen = nullptr;
  for (KwpLine* l = this; l != nullptr; l = l->nextInFlow()) {
    // From the next section line on, the frames belong to that section, and the walk over later
    // frames below must not run either.
    if (l != this && l->getSection() != nullptr) return;
    KwpFrame* f = l->ownerFrame();
    if (f != nullptr && f != seen) {
      f->m_nVertical = section->textDirection;
      f->setDirection2(section->direction2);
      seen = f;
    }
  }
  // The frame of this line was visited first, so there is a frame to start from. The budget ends
  // the walk after 1048576 frames, even if the chain should loop.
  int32_t budget = 1 << 20;
  for (KwpFrame* f = KwpLayout::nextInDocument(seen); f != nullptr && budget-- > 0;
       f = KwpLayout::nextInDocument(f)) {
    f->m_nVertical = section->textDirection;
    f->setDirection2(section->direction2);
  }
}

// Gives a page that no section has shaped the layout of the page before it, so that a section
// running over a page end keeps its columns.
void KwpLine::refreshPageSetup(KwpDoc* doc, KwpPage* page) {
  if (doc == nullptr || page == nullptr || page->m_bSetupDone != 0) return;
  KwpPageArray* set = page->getOwner();
  KwpPage* previous = set != nullptr ? set->getAt(page->m_nPageNumber - 1) : nullptr;
  // The first page has nothing to continue and stays as it is.
  if (previous == nullptr) return;
  KwpLine* sectionLine = doc->findSectionLine(this);
  KwpSection* s = sectionLine != nullptr ? sectionLine->getSection() : nullptr;
  if (s == nullptr) return;
  int32_t lastGroup = previous->m_props.bandCount() - 1;
  // A page that already has the same columns as the previous page's last group, and the section's
  // size and bands, needs no rebuild.
  if (lastGroup >= 0 && previous->m_props.columnCount[lastGroup] == page->m_props.columnCount[0] &&
      s->pageSizeEquals(page) && s->propsMatch(&page->m_props, 0)) {
    return;
  }
  // The size comes from the section, the bands from the previous page.
  page->m_size.width = s->pageWidth;
  page->m_size.height = s->pageHeight;
  KwpPageProps::copy(&page->m_props, &previous->m_props);
  // The previous page's last group continues as the only group.
  KwpPageProps& props = page->m_props;
  // If the previous page has three bands with 1, 2 and 3 columns, band 0 here takes over the
  // values of band 2 and gets 3 columns.
  if (lastGroup > 0) {
    props.bandSize[0] = props.bandSize[lastGroup];
    props.bandGap[0] = props.bandGap[lastGroup];
    props.columnCount[0] = props.columnCount[lastGroup];
    for (int32_t c = 0; c < KwpPageProps::kColumns; ++c) {
      props.setColumnWidth(0, c, props.columnWidth(lastGroup, c));
      props.setColumnGap(0, c, props.columnGap(lastGroup, c));
      props.setColumnNumber(0, c, props.columnNumber(lastGroup, c));
    }
  }
  // The copied later bands lose their columns before the frames are rebuilt, or the groups that
  // ended on the previous page would appear again. The page is not marked as set up, so another
  // call compares it afresh.
  for (int32_t b = 1; b < KwpPageProps::kBands; ++b) props.columnCount[b] = 0;
  KwpPage::rebuildBodyFrames(page, doc);
}
