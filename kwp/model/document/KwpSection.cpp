/*
 * Holds the page setup of a section and turns it into what pages use: applyPageSize writes size
 * and master indexes to a page, and buildPageProps fills a page-properties record with the margins
 * and a single band of columns. It also keeps a fixed set of header and footer frame slots, each
 * with a flag telling whether the section deletes the frame. ensureHeaderFooters fills the empty
 * slots with frames from createBand, whose position comes from the page size, margins and
 * distances at that moment. Later changes to those fields do not move frames that already exist.
 */
#include "kwp/model/document/KwpSection.h"

#include <cstdlib>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageProps.h"

KwpSection::KwpSection()
    : continued(0),
      pageWidth(11906),
      pageHeight(16838),
      paperCode(4),
      marginLeft(1440),
      marginTop(1701),
      marginRight(1440),
      marginBottom(1440),
      headerDistance(708),
      footerDistance(708),
      gutter(0),
      columnCount(1),
      equalColumns(1),
      columnSpacing(708),
      optionA(0),
      optionB(0),
      auxValueA(0),
      auxValueB(360),
      masterIndex(1),
      textDirection(0),
      direction2(0),
      titlePage(0),
      oddEven(0) {
  for (int32_t i = 0; i < kSlots; ++i) {
    linkToPrevious[i] = 0;
    frames[i] = nullptr;
    m_owned[i] = 0;
  }
}

KwpSection::~KwpSection() {
  for (int32_t i = 0; i < kSlots; ++i) {
    // Only frames marked as owned are deleted; setSlot is what sets the mark.
    if (m_owned[i] != 0) delete frames[i];
    frames[i] = nullptr;
  }
}

// Header and footer frames already in their slots are kept, and so are settings not listed here,
// such as equalColumns and textDirection. The slots are filled last because new frames take their
// rectangles from the values set above.
void KwpSection::setDefaults() {
  pageWidth = 11906;
  pageHeight = 16838;
  paperCode = 4;
  marginLeft = 1440;
  marginTop = 1701;
  marginRight = 1440;
  marginBottom = 1440;
  headerDistance = 708;
  footerDistance = 708;
  gutter = 0;
  columnCount = 1;
  columnSpacing = 708;
  auxValueA = 0;
  auxValueB = 360;
  masterIndex = 1;
  evenMasterIndex = -1;
  ensureHeaderFooters();
}

// Takes ownership of the frame and deletes an owned one it replaces. Passing the frame already in
// the slot does nothing; otherwise it would be deleted and then stored again. Null does not empty
// a slot.
void KwpSection::setSlot(int32_t slot, KwpFrame* frame) {
  if (frame == nullptr || slot < 0 || slot >= kSlots || frames[slot] == frame) return;
  if (frames[slot] != nullptr && m_owned[slot] != 0) delete frames[slot];
  frames[slot] = frame;
  m_owned[slot] = 1;
}

void KwpSection::ensureHeaderFooters() { ensureHeaderFooters(KwpDoc::current()); }

void KwpSection::ensureHeaderFooters(KwpDoc* doc) {
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (frames[slot] != nullptr) continue;
    bool header = slot == kFirstHeader || slot == kHeader || slot == kEvenHeader;
    KwpFrame* f = createBand(header ? kKwpFrameHeader : kKwpFrameFooter, doc);
    if (f != nullptr) setSlot(slot, f);
  }
}

// Builds a header or footer frame that holds at least one line when it has linked text. The caller
// owns the result until it goes into a slot. Without a document the frame gets no id here and the
// first cell uses property index 0.
KwpFrame* KwpSection::createBand(uint8_t type, KwpDoc* doc) {
  KwpFrame* f = new KwpFrame();
  f->m_nType = type;
  if (doc != nullptr) f->setId(doc->issueFrameId(), 0);
  f->m_nVertical = 0;
  f->setDirection2(0);
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nAnchorOffsetX = 0;
  f->m_nAnchorOffsetY = 0;
  f->setContent(f->createContent(type));
  int32_t left = marginLeft;
  int32_t right = pageWidth - marginRight;
  // Both kinds are 260 twips high. On the default page a header spans y 708 to 968 and a footer
  // 15870 to 16130, both from x 1440 to 10466.
  if (type == kKwpFrameHeader) {
    f->m_rect.setCoords(left, headerDistance, right, headerDistance + 260);
  } else {
    int32_t bottom = pageHeight - footerDistance;
    f->m_rect.setCoords(left, bottom - 260, right, bottom);
  }
  KwpLinkedText* text = f->linkedText();
  // A line is added only when the new content came without one, so text that already has lines is
  // left alone.
  if (text != nullptr && text->first() == nullptr) {
    KwpLine* line = new KwpLine();
    uint16_t charIndex = 0;
    if (doc != nullptr) {
      // Pooled by value: equal default records share one entry.
      line->m_nParaIndex = doc->m_paraProps.findOrAdd(doc->m_paraProps.defaultRecord());
      charIndex = doc->m_charProps.findOrAdd(doc->m_charProps.defaultRecord());
    }
    KwpItemList* cells = new KwpItemList(1);
    cells->cellAt(0)->propIndex = charIndex;
    cells->cellAt(0)->code = 10;
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, 3);
    text->append(line);
  }
  f->m_nFlags1 &= static_cast<uint8_t>(~0x40);
  for (KwpLine* l = KwpFrame::firstLine(f); l != nullptr; l = text->nextInList(l)) {
    l->setFlag(kKwpLineNeedsLayout, 1);
  }
  return f;
}

KwpFrame* KwpSection::createHeaderFrame() { return createBand(kKwpFrameHeader, KwpDoc::current()); }

KwpFrame* KwpSection::createFooterFrame() { return createBand(kKwpFrameFooter, KwpDoc::current()); }

int32_t KwpSection::getPaperKind() const {
  // Indexed directly by paper code, so entry 0 only fills the place of an unused code. The default
  // code 4 gives 1 and code 8 gives 2; codes outside 1 to 8 give 4, as do several inside.
  static const int32_t kKinds[9] = {4, 3, 4, 4, 1, 0, 4, 4, 2};
  return paperCode >= 1 && paperCode <= 8 ? kKinds[paperCode] : 4;
}

// All four margins must match a preset exactly; a single twip of difference gives 3, the answer
// for any other combination.
int32_t KwpSection::getMarginPreset() const {
  if (marginLeft == 1440 && marginTop == 1701 && marginRight == 1440 && marginBottom == 1440) {
    return 0;
  }
  if (marginLeft == 720 && marginTop == 720 && marginRight == 720 && marginBottom == 720) return 1;
  if (marginLeft == 2880 && marginTop == 1440 && marginRight == 2880 && marginBottom == 1440) {
    return 2;
  }
  return 3;
}

// Compares in the form buildPageProps stores: the low byte of the column count and margins without
// their sign. Column widths and gaps are not compared, so a match does not mean the same column
// layout.
bool KwpSection::propsMatch(const KwpPageProps* props, int32_t group) const {
  if (props == nullptr || group < 0 || group >= KwpPageProps::kBands) return false;
  return props->columnCount[group] == static_cast<uint8_t>(columnCount & 0xFF) &&
         props->topMargin == std::abs(marginTop) && props->bottomMargin == std::abs(marginBottom) &&
         props->leftMargin == std::abs(marginLeft) && props->rightMargin == std::abs(marginRight);
}

bool KwpSection::pageSizeEquals(const KwpPage* page) const {
  return page != nullptr && page->getWidth() == pageWidth && page->getHeight() == pageHeight;
}

void KwpSection::applyPageSize(KwpPage* page) const {
  if (page == nullptr) return;
  page->m_nMasterIndex = masterIndex;
  page->m_nEvenMasterIndex = evenMasterIndex;
  // The flag is only ever set here; a section that does not follow the master leaves the page's
  // flag as it is.
  if (followsMaster != 0) page->m_nPageFlags |= KwpPage::kFollowsMaster;
  if (!pageSizeEquals(page)) {
    page->m_size.width = pageWidth;
    page->m_size.height = pageHeight;
  }
}

// Rewrites the grid, margins, direction and first index; the orientation, separator and trailing
// words keep their values. Clearing all bands first matters when the record was used before, as
// its later bands would otherwise stay live.
void KwpSection::buildPageProps(KwpPageProps* props) const {
  if (props == nullptr) return;
  for (int32_t b = 0; b < KwpPageProps::kBands; ++b) {
    props->columnCount[b] = 0;
    props->bandSize[b] = 0;
    props->bandGap[b] = 0;
    for (int32_t c = 0; c < KwpPageProps::kColumns; ++c) {
      props->setColumnWidth(b, c, 0);
      props->setColumnGap(b, c, 0);
      props->setColumnNumber(b, c, 0);
    }
  }
  int32_t n = columnCount & 0xFF;
  props->direction = textDirection;
  // Stored before n is limited to 14, so a larger count stays visible here while widths are set
  // for 14 columns at most.
  props->columnCount[0] = static_cast<uint8_t>(n);
  // Margins may carry a negative sign; only their size counts for the body.
  props->leftMargin = std::abs(marginLeft);
  props->topMargin = std::abs(marginTop);
  props->rightMargin = std::abs(marginRight);
  props->bottomMargin = std::abs(marginBottom);
  props->indices[0] = 0;
  int32_t across = pageWidth - (props->leftMargin + props->rightMargin);
  int32_t down = pageHeight - (props->topMargin + props->bottomMargin);
  props->bandSize[0] = down;
  if (n > KwpPageProps::kColumns) n = KwpPageProps::kColumns;
  if (n == 1) {
    props->setColumnWidth(0, 0, across);
    props->setColumnNumber(0, 0, 1);
    props->setColumnGap(0, 0, columnSpacing);
    return;
  }
  // With a count of 0 the record has no live band, though its margins and band size are set.
  if (n < 1) return;
  if (equalColumns != 0) {
    // With a text direction other than 0 the columns share the height of the body instead of its
    // width.
    int32_t room = textDirection != 0 ? down : across;
    // The gaps between columns come off first. Two columns on the default page get (9026 - 708) /
    // 2 = 4159 each; three get (9026 - 1416) / 3 = 2536, and the 2 twips left over stay unused.
    int32_t width = (room - columnSpacing * (n - 1)) / n;
    for (int32_t c = 0; c < n; ++c) {
      props->setColumnWidth(0, c, width);
      props->setColumnGap(0, c, columnSpacing);
      props->setColumnNumber(0, c, static_cast<uint8_t>(c + 1));
    }
    return;
  }
  // Unequal columns take their sizes from the two lists, which may be shorter than the column
  // count: a missing entry gives 0, and the column is numbered all the same.
  for (int32_t c = 0; c < n; ++c) {
    const int32_t* w = static_cast<uint32_t>(c) < columnWidths.count()
                           ? columnWidths.elementAt(static_cast<uint32_t>(c))
                           : nullptr;
    const int32_t* g = static_cast<uint32_t>(c) < columnSpacings.count()
                           ? columnSpacings.elementAt(static_cast<uint32_t>(c))
                           : nullptr;
    props->setColumnWidth(0, c, w != nullptr ? *w : 0);
    props->setColumnGap(0, c, g != nullptr ? *g : 0);
    props->setColumnNumber(0, c, static_cast<uint8_t>(c + 1));
  }
}
