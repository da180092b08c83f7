/*
 * Collects one section's properties into twip fields and turns them into the model's page setup. A
 * single handler serves both the properties and their nested elements: user1 of the binding says
 * whose children are arriving, and an element with useful children clears the skip flag and sets
 * that state for them. A missing length attribute mostly leaves the field as it was, so the
 * header's defaults show through. fill() and breakFlags() only read the fields and belong after
 * the section has been read. fill() clamps once more, because limits that depend on the page are
 * not known while attributes are still coming in.
 */
#include "officex/docx/DocxSection.h"

#include <cstdlib>
#include <cstring>

#include "common/text/KrCString.h"
#include "common/geometry/KrMath.h"
#include "kwp/model/document/KwpSection.h"
#include "officex/docx/DocxXml.h"

namespace {

// Page sizes and margins beyond these are damage: 22 inches is the largest
// page Word makes.
constexpr int32_t kMaxPageSide = 31680;

// Needs lo <= hi. fill() keeps to this because its upper bounds are what earlier clamps left over,
// which is zero or more.
int32_t clampLength(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int32_t DocxSection::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  frame->binding.handler = this;
  if (frame->binding.user1 == kBorders) {
    frame->flags |= kXmlSkip;
    const int32_t side = DocxBorder::sideOf(name);
    if (side < 0) return 1;
    // A repeated side replaces the earlier one.
    pageBorders[side].read(e);
    return 1;
  }
  if (frame->binding.user1 == kFootnoteProps || frame->binding.user1 == kEndnoteProps) {
    frame->flags |= kXmlSkip;
    DocxNoteProps& n = frame->binding.user1 == kFootnoteProps ? footnotes : endnotes;
    const char* v = DocxAttr(e, "w:val");
    // A note property without w:val leaves the field at the reset value its parent element gave
    // it.
    if (v == nullptr) return 1;
    if (std::strcmp(name, "w:numFmt") == 0) n.format = v;
    if (std::strcmp(name, "w:numRestart") == 0) n.restart = v;
    if (std::strcmp(name, "w:numStart") == 0) n.start = KrAtoi(v);
    return 1;
  }
  if (frame->binding.user1 == kColumns) {
    // Inside w:cols: one w:col each.
    frame->flags |= kXmlSkip;
    // Widths and spaces are pushed in pairs, so one index serves both lists in fill(). The limit
    // of 64 lies above the 45 columns that columnCount can reach.
    if (std::strcmp(name, "w:col") == 0 && columnWidths.size() < 64) {
      // Widths and spaces held to a page: the columns' sums are taken.
      columnWidths.push_back(clampLength(DocxAttrTwips(e, "w:w", columnSpace), 0, kMaxPageSide));
      columnSpaces.push_back(clampLength(DocxAttrTwips(e, "w:space", 0), 0, kMaxPageSide));
    }
    return 1;
  }
  // Skipping is the rule from here on; the branches for columns, borders and note properties clear
  // the flag again, or their children would not arrive.
  frame->flags |= kXmlSkip;
  // Sizes and margins are held to the largest page as they are read: the
  // conversion and the page estimate work with them before fill() does.
  auto length = [](int32_t v) { return clampLength(v, 0, kMaxPageSide); };
  if (std::strcmp(name, "w:pgSz") == 0) {
    pageWidth = length(DocxAttrTwips(e, "w:w", pageWidth));
    pageHeight = length(DocxAttrTwips(e, "w:h", pageHeight));
    const char* orient = DocxAttr(e, "w:orient");
    // Orientation is only noted. The sides are not swapped, so width and height stay as the
    // attributes give them.
    landscape = orient != nullptr && std::strcmp(orient, "landscape") == 0;
    paperCode = DocxAttrInt(e, "w:code", 0);
  } else if (std::strcmp(name, "w:pgMar") == 0) {
    // The sign goes before the clamp: -1440 is kept as 1440, where clamping first would make it 0.
    marginLeft = length(KrAbs(DocxAttrTwips(e, "w:left", marginLeft)));
    marginTop = length(KrAbs(DocxAttrTwips(e, "w:top", marginTop)));
    marginRight = length(KrAbs(DocxAttrTwips(e, "w:right", marginRight)));
    marginBottom = length(KrAbs(DocxAttrTwips(e, "w:bottom", marginBottom)));
    headerDistance = length(KrAbs(DocxAttrTwips(e, "w:header", headerDistance)));
    footerDistance = length(KrAbs(DocxAttrTwips(e, "w:footer", footerDistance)));
    gutter = length(KrAbs(DocxAttrTwips(e, "w:gutter", gutter)));
  } else if (std::strcmp(name, "w:type") == 0) {
    const char* v = DocxAttr(e, "w:val");
    if (v != nullptr) {
      // An unknown value matches none of these and leaves the type unchanged.
      if (std::strcmp(v, "nextColumn") == 0) type = kNextColumn;
      if (std::strcmp(v, "nextPage") == 0) type = kNextPage;
      if (std::strcmp(v, "continuous") == 0) type = kContinuous;
      if (std::strcmp(v, "evenPage") == 0) type = kEvenPage;
      if (std::strcmp(v, "oddPage") == 0) type = kOddPage;
    }
  } else if (std::strcmp(name, "w:docGrid") == 0) {
    const char* t = DocxAttr(e, "w:type");
    if (t != nullptr) {
      if (std::strcmp(t, "lines") == 0) gridType = 1;
      if (std::strcmp(t, "linesAndChars") == 0) gridType = 2;
      if (std::strcmp(t, "snapToChars") == 0) gridType = 3;
    }
    linePitch = DocxAttrInt(e, "w:linePitch", 0);
    charSpace = DocxAttrInt(e, "w:charSpace", 0);
  } else if (std::strcmp(name, "w:cols") == 0) {
    columnCount = DocxAttrInt(e, "w:num", 1);
    // Held to 1 to 45: a count of 0 becomes 1, and 100 becomes 45. With the spacing held to
    // kMaxPageSide, the product in fill() is at most 31680 * 44, well inside 32 bits.
    if (columnCount < 1) columnCount = 1;
    if (columnCount > 45) columnCount = 45;
    columnSpace = clampLength(DocxAttrTwips(e, "w:space", columnSpace), 0, kMaxPageSide);
    const char* eq = DocxAttr(e, "w:equalWidth");
    // A missing attribute means equal widths, so it is tested before DocxOnOff sees it.
    equalWidth = eq == nullptr || DocxOnOff(eq);
    frame->flags &= static_cast<uint8_t>(~kXmlSkip);
    frame->binding.user1 = kColumns;
  } else if (std::strcmp(name, "w:pgBorders") == 0) {
    const char* display = DocxAttr(e, "w:display");
    // An unknown display value counts as all pages, like a missing one.
    borderPages = display == nullptr                         ? kAllPages
                  : std::strcmp(display, "firstPage") == 0    ? kFirstPage
                  : std::strcmp(display, "notFirstPage") == 0 ? kNotFirstPage
                                                              : kAllPages;
    frame->flags &= static_cast<uint8_t>(~kXmlSkip);
    frame->binding.user1 = kBorders;
  } else if (std::strcmp(name, "w:footnotePr") == 0 || std::strcmp(name, "w:endnotePr") == 0) {
    // A later element replaces an earlier one.
    DocxNoteProps& n = name[2] == 'f' ? footnotes : endnotes;
    n = DocxNoteProps();
    // Set after the reset, which would clear it. It records that the element was there even when
    // it has no children.
    n.given = true;
    frame->flags &= static_cast<uint8_t>(~kXmlSkip);
    // name[2] is the first letter after the prefix, 'f' for w:footnotePr and 'e' for w:endnotePr.
    // It has to pick the same kind here as for the reset above.
    frame->binding.user1 = name[2] == 'f' ? kFootnoteProps : kEndnoteProps;
  } else if (std::strcmp(name, "w:pgNumType") == 0) {
    pageNumberStart = DocxAttrInt(e, "w:start", -1);
    const char* f = DocxAttr(e, "w:fmt");
    if (f != nullptr) pageNumberFormat = f;
  } else if (std::strcmp(name, "w:textDirection") == 0) {
    const char* v = DocxAttr(e, "w:val");
    // Both direction fields change together; other values leave the pair as it was.
    if (v != nullptr && std::strcmp(v, "tbRl") == 0) {
      textDirection = 1;
      direction2 = 2;
    } else if (v != nullptr && std::strcmp(v, "lrTbV") == 0) {
      textDirection = 0;
      direction2 = 1;
    }
  } else if (std::strcmp(name, "w:headerReference") == 0 ||
             std::strcmp(name, "w:footerReference") == 0) {
    const char* t = DocxAttr(e, "w:type");
    const char* id = DocxAttr(e, "r:id");
    // A reference without an id is dropped, since nothing could be looked up by it, and at most 16
    // are kept.
    if (id != nullptr && references.size() < 16) {
      references.push_back(DocxHeaderFooterRef{name[2] == 'f', t != nullptr ? t : "default", id});
    }
  } else if (std::strcmp(name, "w:titlePg") == 0) {
    titlePage = DocxOnOff(DocxAttr(e, "w:val"));
  } else if (std::strcmp(name, "w:bidi") == 0) {
    bidi = DocxOnOff(DocxAttr(e, "w:val"));
  }
  return 1;
}

bool DocxSection::hasPageBorders() const {
  for (const DocxBorder& b : pageBorders) {
    if (b.drawsLine()) return true;
  }
  return false;
}

// borderPages is compared first, so two sections that draw no border at all still differ when
// their page choice differs.
bool DocxSection::pageBordersEqual(const DocxSection& o) const {
  if (borderPages != o.borderPages) return false;
  for (int32_t i = 0; i < kBorderSides; ++i) {
    const DocxBorder& a = pageBorders[i];
    const DocxBorder& b = o.pageBorders[i];
    if (a.present != b.present || a.val != b.val || a.size != b.size || a.space != b.space ||
        a.colour != b.colour) {
      return false;
    }
  }
  return true;
}

// The type numbers and the returned flags overlap without agreeing: kContinuous is 5 and returns
// 4, while a returned 5 is an even page. kNextPage takes the default branch.
int32_t DocxSection::breakFlags() const {
  switch (type) {
    case kContinuous:
      return 4;
    case kNextColumn:
      return 2;
    case kEvenPage:
      return 5;
    case kOddPage:
      return 6;
    default:
      return 3;
  }
}

void DocxSection::fill(KwpSection* s, bool settingsRead, bool gutterAtTop, bool evenAndOdd) const {
  // The lower bound of 1440 keeps maxH and maxV below from going negative.
  s->pageWidth = clampLength(pageWidth, 1440, kMaxPageSide);
  s->pageHeight = clampLength(pageHeight, 1440, kMaxPageSide);
  // Margins leave at least an inch of text each way.
  const int32_t maxH = s->pageWidth - 1440, maxV = s->pageHeight - 1440;
  // The left margin is served first and the right one gets the rest. On a page 4320 wide maxH is
  // 2880, so margins of 2000 and 1440 become 2000 and 880, leaving 1440 of text.
  s->marginLeft = clampLength(marginLeft, 0, maxH);
  s->marginRight = clampLength(marginRight, 0, maxH - s->marginLeft);
  s->marginTop = clampLength(marginTop, 0, maxV);
  s->marginBottom = clampLength(marginBottom, 0, maxV - s->marginTop);
  s->headerDistance = clampLength(headerDistance, 0, s->pageHeight / 2);
  s->footerDistance = clampLength(footerDistance, 0, s->pageHeight / 2);
  // The full gutter is recorded even where the margin below can take only part of it.
  s->gutter = gutter;
  if (gutter > 0 && settingsRead) {
    // A landscape page is bound along its other side.
    if (gutterAtTop != landscape) {
      if (gutterAtTop) {
        // The margin grows only into the room the opposite margin leaves, so the inch of text
        // survives a wide gutter.
        s->marginTop = clampLength(s->marginTop + gutter, 0, maxV - s->marginBottom);
      } else {
        s->marginBottom = clampLength(s->marginBottom + gutter, 0, maxV - s->marginTop);
      }
    } else {
      s->marginLeft = clampLength(s->marginLeft + gutter, 0, maxH - s->marginRight);
    }
  }
  s->paperCode = paperCode;
  s->textDirection = textDirection;
  s->direction2 = direction2;
  s->titlePage = titlePage ? 1 : 0;
  s->oddEven = evenAndOdd ? 1 : 0;
  const int32_t textWidth = s->pageWidth - s->marginLeft - s->marginRight;
  // The count falls until an equal share reaches 360. With the default page, margins and spacing
  // the text is 9026 wide: 13 columns would get 302 each and 12 get 362, so a request for 20 ends
  // at 12. Unequal columns are judged by the same equal share.
  int32_t n = columnCount;
  // Columns narrower than a quarter inch are not kept.
  while (n > 1 && (textWidth - columnSpace * (n - 1)) / n < 360) --n;
  s->columnCount = n;
  s->columnSpacing = n > 1 ? columnSpace : 0;
  s->equalColumns = equalWidth || columnWidths.empty() || n < 2 ? 1 : 0;
  // Emptied first, so that equal columns leave both lists empty and a refilled section keeps no
  // old entries.
  s->columnWidths.resize(0);
  s->columnSpacings.resize(0);
  if (s->equalColumns == 0) {
    // Columns without a w:col share what is left equally, with the last
    // given space between them.
    int32_t given = static_cast<int32_t>(columnWidths.size());
    int32_t used = 0, lastSpace = columnSpace;
    for (int32_t i = 0; i < n && i < given; ++i) {
      // The space after the last column is not counted, as no column follows it.
      used += columnWidths[i] + (i + 1 < n ? columnSpaces[i] : 0);
      lastSpace = columnSpaces[i];
    }
    int32_t missing = n - (given < n ? given : n);
    // For three columns in 9000 with one given as 3000 and space 500, used is 3500 and two are
    // missing: (9000 - 3500 - 500) / 2 gives 2500 each.
    int32_t share = missing > 0 ? (textWidth - used - lastSpace * (missing - 1)) / missing : 0;
    // Given columns may already be wider than the text, which would make the share negative.
    if (share < 0) share = 0;
    for (int32_t i = 0; i < n; ++i) {
      s->columnWidths.append(i < given ? columnWidths[i] : share);
      s->columnSpacings.append(i < given ? columnSpaces[i] : lastSpace);
    }
  }
}
