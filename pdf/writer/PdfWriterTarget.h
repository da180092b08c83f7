// The drawing target of an export to PDF: the engine's document painters
// hand it, page by page, their text runs, font settings, pens, lines,
// rectangles and pictures; it keeps the current text and pen attributes,
// chooses PDF fonts for the text from a built-in table of faces (widths
// the table leaves open come from the installed stand-in face through
// FreeType), converts units and drives the writer. Text a face lacks goes
// to a fallback font of the table (Hangul, Han, kana, symbols); Arabic and
// extended Latin in the Times, Courier New, Tahoma and Arial faces become
// glyph-mapped fonts of their own (PdfExportFallback.cpp).
//
// Positions, rectangles, text sizes and line widths of drawing operations
// and the rectangle of nextPage arrive in device units and become page
// units as value * 200 / the engine's device resolution; beginDocument's
// and addImagePage's rectangles and a run's advance come as they are.
// Colours are 0x00BBGGRR. Drawing operations do nothing outside
// beginShape/endShape (text and pictures need only an open page).
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/writer/PdfWriter.h"

class KrDib;
class KrString;
class PdfFaceWidths;

// One face of the built-in font table.
struct PdfBuiltinFont {
  const char* name;
  float bbox[4];
  int32_t flags, ascent, descent, italicAngle, capHeight, stemV;
  uint8_t script;  // 1 GB1, 2 CNS1, 3 Japan1, 4 Japan2, 5 Korea1 UTF-16, 6 Korea1 UCS-2
  uint16_t glyphCount;
  int16_t explicitWidths;  // -1: the width array as it is
  uint16_t defaultWidth, lastWidth;
  int32_t specialRanges;  // 6 for the faces with Arabic and extended Latin tables
  const char* family;     // the family measured for the widths
};
constexpr int32_t kPdfBuiltinFontCount = 37;
const PdfBuiltinFont* PdfBuiltinFontAt(int32_t index);

class PdfWriterTarget : public PdfHeapObject {
 public:
  // Map indices of the glyph-mapped sets (Arabic, and the Latin, Greek,
  // Cyrillic and Hebrew ones).
  static constexpr int32_t kCodeMapSize = 1104;
  PdfWriterTarget();
  ~PdfWriterTarget();
  PdfWriterTarget(const PdfWriterTarget&) = delete;
  PdfWriterTarget& operator=(const PdfWriterTarget&) = delete;

  // The resolution of the device units that follow (0: the engine's device
  // resolution, as before any is set).
  void setResolution(int32_t dpi) { m_resolution = dpi > 0 ? dpi : 0; }
  // A new writer and its document: 1, else 0 (no writer kept).
  int32_t beginDocument(const char* fileName, const int32_t rect[4], int32_t pageCount);
  // The next page (rect in device units, or null): 1, or 0.
  int32_t nextPage(const int32_t* rect);
  // Page `number` (from 1) whose only content is the picture over the
  // rectangle: 1 on success.
  int32_t addImagePage(int32_t number, const int32_t rect[4], const KrDib* picture);
  // The same for an encoded picture (JPEG or PNG file bytes, kept as they
  // are: no decoding and encoding again).
  int32_t addImagePageData(int32_t number, const int32_t rect[4], const uint8_t* data,
                           int32_t length);
  void flush();
  // Ends the document (written when `write`), deletes the writer: 1 when
  // written.
  int32_t endDocument(int32_t write);

  int32_t setFontName(const uint16_t* name, int32_t length);
  // `exactSize`: the size finer than whole units (1/1024 of one), 0 without.
  void setTextAttributes(int32_t size, uint32_t color, uint32_t secondColor, uint32_t shadow,
                         int32_t rotation, int32_t scale, bool bold, bool italic,
                         int32_t exactSize = 0);
  void setFontSize(int32_t size);
  void setTextColor(uint32_t color);
  void setTextBackColor(uint32_t color);
  void setTextRotation(int32_t degrees);
  void setTextScale(int32_t percent);
  void setBold(bool on);
  void setItalic(bool on);
  // position and shadow: x, y in device units (the shadow may be null).
  int32_t drawText(const KrString& text, int32_t advance, const int32_t position[2],
                   const int32_t* shadow);
  // The same for `length` UTF-16 units.
  int32_t drawText(const uint16_t* units, int32_t length, int32_t advance,
                   const int32_t position[2], const int32_t* shadow);
  int32_t drawImage(const KrDib* picture, const int32_t rect[4], int32_t rotation,
                    const int32_t* centre);

  void beginShape();
  void endShape();
  void setPen(int32_t width, uint32_t stroke, int32_t dash);
  void setStrokeColor(uint32_t color);
  void setFillColor(uint32_t color);
  void setLineWidth(int32_t width);
  void setDashStyle(int32_t style);
  void moveTo(const int32_t point[2]);
  void lineTo(const int32_t point[2]);
  void fillRect(const int32_t rect[4], uint32_t color);
  void fillRectInFillColor(const int32_t rect[4]);
  void drawRect(const int32_t rect[4], bool fill);
  // The ellipse inside the rectangle, as drawRect.
  void drawEllipse(const int32_t rect[4], bool fill);
  void setAlpha(int32_t stroke, int32_t fill);
  // What follows, up to endClip, is cut to the rectangle (device units);
  // text buffered before stays outside it.
  void beginClip(const int32_t rect[4]);
  void endClip();

  // For the tests: the writer (null between exports), the table entry of
  // the current face and the primary font record.
  PdfWriter* writer() const { return m_writer; }
  int32_t fontIndex() const { return m_fontIndex; }
  const PdfFontRecord& primaryFont() const { return m_primary; }
  int32_t secondaryIndex() const { return m_secondaryIndex; }

  // The table entry of a face name (UTF-16); 0 (Times-Roman) when unknown.
  static int32_t fontIndexForFace(const uint16_t* name, int32_t length);
  // The same, -1 when the table has no entry for the name.
  static int32_t matchFace(const uint16_t* name, int32_t length);

  struct GlyphEntry {
    uint16_t unicode;
    uint16_t width;
    const char* name;
  };
  struct GlyphRun {
    int32_t first;  // index of the first glyph number in m_runGlyphs
    int32_t count;
    float x, y, sx, sy;
    int32_t attributes;
    uint8_t shadow;
    float advance;  // the engine's, page units; 0 when not one glyph's
    uint8_t rightToLeft = 0;  // pieces of Arabic or Hebrew, in visual order
  };

 private:
  float unit(int32_t v) const;
  void closePage();
  void setFontIndex(int32_t index, bool resetStyle);
  void loadFontRecord(int32_t index, PdfFontRecord* record, uint16_t* widths);
  void setCidCollection(int32_t script, PdfFontRecord* record);
  void applyStyle(int32_t index, PdfFontRecord* record);
  void selectPendingFont();
  void resetPen();
  void writePendingPen();
  // PdfExportFallback.cpp
  bool needsFallback(uint16_t c);
  void selectFallbackFont(uint16_t c);
  // The range kind (1 Arabic, 2 extended Latin, 0 none) of c, with its map
  // and width indices.
  static int32_t classifyGlyphChar(uint16_t c, int32_t* mapIndex, int32_t* widthIndex);
  bool collectGlyphs(const uint16_t* units, int32_t length, int32_t advance, const float pos[2],
                     const float* shadow);
  // `rightToLeft`: pieces of Arabic or Hebrew, which join the piece to
  // their right into one run.
  void bufferGlyphText(const uint16_t* glyphs, int32_t count, int32_t advance, const float pos[2],
                       const float* shadow, bool rightToLeft);

  void flushTextBuffer();
  void flushGlyphRuns();
  int32_t internTextRun();
  int32_t glyphWidth(uint16_t unicode);
  bool collectsGlyphs() const;
  PdfFaceWidths* faceWidths(int32_t index);

  PdfWriter* m_writer = nullptr;  // owned
  uint16_t m_widths[224] = {};
  int32_t m_fontIndex = 0;
  int32_t m_style = 0;  // bit 0 bold, bit 1 italic
  uint16_t m_face[32] = {};
  int32_t m_faceLength = 0;
  PdfFontRecord m_primary;
  PdfTextRun m_text;
  PdfCidSystemInfo m_cid;
  uint32_t m_state = 0;
  PdfWriterStream* m_content = nullptr;  // borrowed from the writer, inside a shape
  uint32_t m_stroke = 0, m_fill = 0xFFFFFF;
  int32_t m_lineWidth = 1;
  uint8_t m_dash = 1;
  uint8_t m_fallbackTaken = 0;
  int32_t m_secondaryIndex = -1;
  PdfFontRecord m_secondary;
  PdfCidSystemInfo m_secondaryCid;
  uint16_t m_secondaryWidths[224] = {};
  // Glyph-mapped text.
  int32_t m_rangeKind = 0;
  int16_t m_codeMap[kCodeMapSize];
  uint16_t* m_buffer = nullptr;  // glyph numbers of buffered Arabic text
  float* m_bufferX = nullptr;    // beside each: its piece's left x when it is drawn first of it, else NaN
  float* m_bufferAdvances = nullptr;  // beside each: its one-glyph piece's advance (page units), else 0
  int32_t m_bufferCount = 0, m_bufferCapacity = 0;
  float m_bufferPos[2] = {0, 0}, m_bufferShadow[2] = {0, 0};
  uint8_t m_bufferHasShadow = 0;

  int32_t m_bufferAdvance = 0;
  GlyphEntry* m_glyphs = nullptr;
  int32_t m_glyphCount = 0, m_glyphCapacity = 0;
  PdfTextRun* m_attributes = nullptr;
  int32_t m_attributeCount = 0, m_attributeCapacity = 0;
  GlyphRun* m_runs = nullptr;
  int32_t m_runCount = 0, m_runCapacity = 0;
  uint16_t* m_runGlyphs = nullptr;
  float* m_runX = nullptr;  // beside m_runGlyphs: where a right-to-left run's glyph stands (NaN: after the one before)
  float* m_runAdvance = nullptr;  // beside m_runGlyphs: a one-glyph piece's advance, else 0
  int32_t m_runGlyphCount = 0, m_runGlyphCapacity = 0;
  // Owned, by style (bit 0 bold, bit 1 italic), made when first measured and
  // kept for the document: runs that switch bold or italic on and off met a
  // face opened anew (the font list searched, the file read) at each switch.
  PdfFaceWidths* m_faces[kPdfBuiltinFontCount][4] = {};
  int32_t m_pageIndex = -1;
  int32_t m_resolution = 0;
  // A face the table lacks whose stand-in face is installed is written by
  // its own name with that face's widths (Times-Roman's advances would
  // leave gaps or overlaps a reader takes for word breaks): the name as a
  // PDF name, and its widths (made when first measured).
  char m_namedFace[32] = {};
  PdfFaceWidths* m_namedWidths = nullptr;  // borrowed from m_named: the current face's
  int32_t m_namedStyle = -1;
  // Every named face measured, by family and style, kept for the document.
  struct NamedWidths {
    char family[64];
    int32_t style;
    PdfFaceWidths* widths;  // owned
  };
  NamedWidths* m_named = nullptr;  // owned
  int32_t m_namedCount = 0, m_namedCapacity = 0;
  // The widths of `family` in `style`, made when first asked; null when
  // memory is short.
  PdfFaceWidths* namedWidths(const char* family, int32_t style);
  bool namedFace() const { return m_namedFace[0] != 0; }
};

// The engine's images-to-PDF: one page per picture file (its own size),
// written under `path` + ".qpk" and put in place of `path` only when every
// page was added; a picture that cannot be read gives a white page. 1 when
// written, 0 otherwise (the file at `path` as it was).
int32_t PdfCreateFromImages(const char* path, int32_t count, const char* const* pictures);

// The engine job behind images-to-PDF: its status and progress words set
// up, then PdfCreateFromImages. 1 when written.
extern "C" int32_t KrRunImagesToPdfJob(const char* path, int32_t count,
                                        const char* const* pictures);
