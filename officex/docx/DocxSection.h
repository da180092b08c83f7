// DocxSection: one w:sectPr of the main part, read by the prescan: page
// size, margins, columns, the header and footer references, the title page
// and the section type. Lengths are twips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "officex/docx/DocxParaProps.h"
#include "xml_parser/XmlReader.h"

class KwpSection;

struct DocxHeaderFooterRef {
  bool footer;
  std::string type;  // "default", "first", "even"
  std::string id;    // the relationship id, kept whole
};

// Footnote or endnote numbering of a section (w:footnotePr, w:endnotePr).
struct DocxNoteProps {
  bool given = false;
  std::string format;   // w:numFmt; empty: the kind's default
  std::string restart;  // w:numRestart: "continuous", "eachSect", "eachPage"
  int32_t start = -1;   // w:numStart; -1 not given
};

class DocxSection : public XmlHandler {
 public:
  // Section types (w:type).
  enum Type : int32_t {
    kNextColumn = 4,
    kNextPage = 3,
    kContinuous = 5,
    kEvenPage = 6,
    kOddPage = 7
  };

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  // The model's page setup of this section. With the document's settings
  // read, the gutter widens the binding side: the left margin (the bottom
  // on a landscape page), or with gutterAtTop the top (the left when
  // landscape); without settings it is recorded only.
  void fill(KwpSection* out, bool settingsRead, bool gutterAtTop, bool evenAndOdd) const;
  // The model's break-cell flags value for a section of this type starting
  // after the previous one: 3 new page, 4 continuous, 2 next column, 5 even,
  // 6 odd.
  int32_t breakFlags() const;

  int32_t pageWidth = 11906, pageHeight = 16838;
  bool landscape = false;
  int32_t paperCode = 0;
  int32_t marginLeft = 1440, marginTop = 1701, marginRight = 1440, marginBottom = 1440;
  int32_t headerDistance = 851, footerDistance = 992, gutter = 0;
  int32_t type = kNextPage;
  int32_t gridType = 0, linePitch = 0, charSpace = 0;
  int32_t columnCount = 1, columnSpace = 425;
  bool equalWidth = true;
  std::vector<int32_t> columnWidths, columnSpaces;
  int32_t pageNumberStart = -1;
  std::string pageNumberFormat;
  uint8_t textDirection = 0, direction2 = 0;
  bool titlePage = false;
  bool bidi = false;
  std::vector<DocxHeaderFooterRef> references;
  // Page borders (w:pgBorders): top, left, bottom, right, each line
  // running past the corners by its space; on all pages, the first page
  // only or all but the first.
  enum BorderSide { kBorderTop, kBorderLeft, kBorderBottom, kBorderRight, kBorderSides };
  enum BorderPages { kAllPages = 0, kFirstPage = 1, kNotFirstPage = 2 };
  DocxBorder pageBorders[kBorderSides];
  int32_t borderPages = kAllPages;
  bool hasPageBorders() const;
  bool pageBordersEqual(const DocxSection& other) const;
  DocxNoteProps footnotes, endnotes;

 private:
  enum State : uintptr_t { kProps = 15, kColumns = 1, kBorders = 2, kFootnoteProps = 3, kEndnoteProps = 4 };
};
