// DocPropConv: Word 97 properties as the word-processor model's records:
// character properties (DocChp) as KwpCharProps, paragraph properties
// (DocPap) as KwpParaProps, section properties (DocSep) as KwpSection, and
// the DOC font table as the document's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DocChp;
class DocImporter;
class DocPap;
class DocSep;
class KwpCharProps;
class KwpDoc;
class KwpParaProps;
class KwpSection;
struct DocShd;

class DocPropConv {
 public:
  // What a paragraph is converted in.
  struct ParaContext {
    int32_t defaultTab = 720;
    bool inCell = false;
    // The section's document grid: lines lie on its pitch (twips) over a
    // body of `gridBody` twips; 0 without a grid (and in headers).
    int32_t gridPitch = 0;
    int32_t gridBody = 0;
    // The tallest character of the paragraph, in twips (0: unknown).
    int32_t tallest = 0;
    // The font number of the face that sets the line height (0: unknown).
    int32_t fontNumber = 0;
    // That face's line height, in percent of its size (0: the common 115).
    double lineFactor = 0;
    // Lines in table cells keep their face's line height, off the grid.
    bool noGridInCells = false;
    // Where the paragraph stands, for automatic spacing: the first of its
    // table cell, the last of its cell, and the first of the text or of a
    // page the text started (no paragraph before it on its page).
    bool firstInCell = false;
    bool endsCell = false;
    bool startsPage = false;
  };

  // The line height, in percent of the size, at which a face's line no
  // longer fits one grid pitch, by the face's font number (155.6 for faces
  // not listed and for 0, unknown).
  static double gridThreshold(int32_t fontNumber);

  // The font number of the face that sets a paragraph's line height: the
  // model's number for `face`, or, for a face it does not know, 50 for a
  // Latin face whose name starts below U+0100 and 92 otherwise.
  static int32_t lineFontNumber(const std::u16string& face, bool latin);

  // Whether a paragraph's text holds ideographs or Hangul, whose East Asian
  // face then sets its line height.
  static bool hasIdeographs(const std::u16string& text);

  // Grid snap: the line height, in percent of the size, that puts a line
  // of `size` twips spaced `lines` single lines on the grid: the pitch,
  // doubled, tripled and so on while the line reaches the threshold of
  // its face's line height; 0 when it cannot be worked out.
  static double gridLinePercent(int32_t size, double lines, int32_t pitch, int32_t body,
                                double threshold = 155.6);

  // The document's fonts from the DOC font table; `map` takes, per DOC font
  // index, the index of its document font (0 when it has none). Faces named
  // "Serif" are not taken; while the document's first font is a symbol
  // face, the next font goes before it, so that the default font is a text
  // font once there is one.
  static void convertFonts(const DocImporter& importer, KwpDoc* doc, std::vector<uint16_t>* map);

  // A character record. `para` (may be null) gives the paragraph shading the
  // automatic text colour contrasts with; `onBlack` (text of a shape filled
  // black) makes automatic text white.
  static void charProps(const DocChp& chp, const DocPap* para, const std::vector<uint16_t>& fonts,
                        KwpCharProps* out, bool onBlack = false);
  static void paraProps(const DocPap& pap, const ParaContext& context, KwpParaProps* out);
  // A paragraph of multiple lines (`record` from paraProps) whose line
  // holds only an object of the given height (twips), with text of `size`
  // twips: true, with `out` in single lines, when the object is taller
  // than the lines the record gives; false otherwise.
  static bool objectLineProps(const DocPap& pap, const KwpParaProps& record, int32_t size,
                              int32_t objectHeight, KwpParaProps* out);
  // The section's page, margins, columns and header distances.
  static void section(const DocSep& sep, bool facingPages, KwpSection* out);
  // The section's paper kind from the printer's paper number (dmPaperReq).
  static int32_t paperCode(uint16_t dmPaperReq);
  // The model's break kind of a paragraph end that starts a section of the
  // DOC break code: 4 continuous, 2 new column, 3 new page, 5 even, 6 odd.
  static uint8_t sectionBreakFlags(uint8_t bkc);

  // One colour for a shading: false when it gives none.
  static bool shadingColour(const DocShd& shd, uint32_t* colour);
  // A shading that gives no one colour as its pattern in the foreground
  // colour over white: false when it is none (clear, solid, or a pattern
  // without a code).
  static bool shadingPattern(const DocShd& shd, uint32_t* colour, uint8_t* pattern);
  // A border type's line as the paragraph record keeps it: the dash kind in
  // the low byte, the strokes (1 single, 2 double, 3 thin-thick, 4
  // thick-thin, 5 triple) in the high byte.
  static uint16_t borderStyle(uint16_t brcType);
  // The model's alignment of a DOC paragraph alignment code.
  static uint8_t alignment(uint8_t jc, bool rightToLeft);
  // The model's underline kind of a DOC underline code.
  static uint16_t underlineKind(uint16_t kul);
};
