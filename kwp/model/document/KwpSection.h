// KwpSection: the page setup of a stretch of text (paper size, margins,
// header and footer distances, columns, direction, master page) and the six
// header and footer frames of its pages. The record hangs on the first line
// of its section; the section in force for a line is that of the nearest
// line at or before it that carries one (KwpDoc::findSectionLine).
//
// Ownership: frames given through the setters or made by
// ensureHeaderFooters are owned and deleted with the record. A frame stored
// straight into frames[] stays with whoever stored it (for example a frame
// that also lives in a page's ring).
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpObject.h"

class KwpDoc;
class KwpFrame;
class KwpPage;
class KwpPageProps;

class KwpSection : public KwpObject {
 public:
  // Header and footer slots.
  enum Slot : int32_t {
    kFirstHeader = 0,
    kFirstFooter = 1,
    kHeader = 2,
    kFooter = 3,
    kEvenHeader = 4,
    kEvenFooter = 5,
    kSlots = 6
  };

  KwpSection();
  ~KwpSection() override;
  KwpSection(const KwpSection&) = delete;
  KwpSection& operator=(const KwpSection&) = delete;

  // A4 portrait, one column, then the six header and footer frames.
  void setDefaults();
  // The missing bands are made for `doc` (its frame ids and property
  // pools); without one, for the current document.
  void ensureHeaderFooters();
  void ensureHeaderFooters(KwpDoc* doc);
  KwpFrame* createHeaderFrame();
  KwpFrame* createFooterFrame();

  void setFirstHeader(KwpFrame* f) { setSlot(kFirstHeader, f); }
  void setFirstFooter(KwpFrame* f) { setSlot(kFirstFooter, f); }
  void setHeader(KwpFrame* f) { setSlot(kHeader, f); }
  void setFooter(KwpFrame* f) { setSlot(kFooter, f); }
  void setEvenHeader(KwpFrame* f) { setSlot(kEvenHeader, f); }
  void setEvenFooter(KwpFrame* f) { setSlot(kEvenFooter, f); }
  KwpFrame* frameAt(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? frames[slot] : nullptr;
  }

  int32_t getPaperKind() const;
  bool isLandscape() const { return pageWidth >= pageHeight; }
  int32_t getMarginPreset() const;

  // Page setup.
  bool propsMatch(const KwpPageProps* props, int32_t group) const;
  bool pageSizeEquals(const KwpPage* page) const;
  void applyPageSize(KwpPage* page) const;
  void buildPageProps(KwpPageProps* props) const;

  // ---- fields, in declaration order ----
  uint8_t continued;
  int32_t pageWidth;
  int32_t pageHeight;
  int32_t paperCode;
  int32_t marginLeft;
  int32_t marginTop;
  int32_t marginRight;
  int32_t marginBottom;
  int32_t headerDistance;
  int32_t footerDistance;
  int32_t gutter;
  int32_t columnCount;  // only the low byte is used by the column layout
  int32_t equalColumns;
  int32_t columnSpacing;
  KrTypedArray<int32_t> columnWidths;
  KrTypedArray<int32_t> columnSpacings;
  uint8_t optionA;
  uint8_t optionB;
  int32_t auxValueA;
  int32_t auxValueB;
  int32_t masterIndex;
  // The master page of even pages when it differs (0 none); -1 when
  // masterIndex serves every page.
  int32_t evenMasterIndex = -1;
  // Set when the section's pages show their master page's frames.
  uint8_t followsMaster = 0;
  // How the section begins, as its file says: 0 where it is (inside a
  // table), 1 on a new page, 2 with new columns on the page it is on; -1
  // not said. Layout does not read it.
  int8_t pageBreakKind = -1;
  // A bit of the section definition that its file format keeps without a
  // use of ours (HWP 5.0: bit 19 of the section property); kept as read.
  uint8_t sourceFlag = 0;
  // Six marks (bits 0-5) that the HWP importers set on every section of a
  // document of more than one section; kept, nothing reads them.
  uint8_t sectionFlags = 0;
  static constexpr uint8_t kAllSectionFlags = 0x3F;
  uint8_t textDirection;
  uint8_t direction2;
  uint8_t titlePage;
  uint8_t oddEven;
  // linkFirstHeader ... linkEvenFooter, in slot order.
  uint8_t linkToPrevious[kSlots];
  // firstHeader ... evenFooter, in slot order.
  KwpFrame* frames[kSlots];

 private:
  void setSlot(int32_t slot, KwpFrame* frame);
  KwpFrame* createBand(uint8_t type, KwpDoc* doc);

  uint8_t m_owned[kSlots];  // the slot's frame is deleted with the record
};
