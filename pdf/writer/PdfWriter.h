// A new PDF file written from scratch: the document skeleton (catalog, page
// tree, Kids array, pages, Info), numbered objects built from the engine's
// PDF values, stream objects written as soon as they are complete (page
// contents, images, CMaps), and at the end every other object, one classic
// cross-reference section and the trailer. PDF 1.6, no encryption, no
// object streams.
//
// The drawing half (fonts, content operators, images, graphics states)
// turns the export target's calls into page content: coordinates are page
// units with y down from the top of the page, flipped against the page
// height into PDF space; colours are 0x00BBGGRR.
//
// The file is written beside its name (".part" added) and takes the name
// when the document is ended with its write flag and every byte reached
// the disk, so a failed export never leaves a cut file where the document
// should be.
//
// Status codes: 0 success; 1 the file cannot be opened; 2 the page has no
// page object; 3 a missing entry or an inconsistent argument; 9 page index
// out of range; 10 writing failed; 11 out of memory; 12 a font object was
// not made; 13 compression failed; 14 unsupported image data; 15 invalid
// argument. Memory failures set the engine error word to -1, write
// failures to -18.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/arrays/KrArray.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/writer/PdfKeyIndex.h"

class KrOrderedJobs;
class PdfDict;
class PdfFileOutStream;
class PdfString;
struct KrFile;
struct libdeflate_compressor;

enum : int32_t {
  kPdfWriteOk = 0,
  kPdfWriteFile = 1,
  kPdfWriteNoPage = 2,
  kPdfWriteMissing = 3,
  kPdfWritePageIndex = 9,
  kPdfWriteFailed = 10,
  kPdfWriteMemory = 11,
  kPdfWriteFont = 12,
  kPdfWriteCompression = 13,
  kPdfWriteImageData = 14,
  kPdfWriteArgument = 15,
};

// The one compressor of a document.
class PdfEncoder : public PdfHeapObject {
 public:
  virtual ~PdfEncoder() = default;
  virtual int32_t begin(int32_t components, int32_t rows) = 0;
  // On entry *outLength is the room in `out`; 0 with the compressed length
  // there, else -2 (no compressor, a bad argument) or -5 (it did not fit).
  virtual int32_t compress(uint8_t* out, int32_t* outLength, const uint8_t* in,
                           int32_t inLength) = 0;
};

class PdfFlateEncoder : public PdfEncoder {
 public:
  PdfFlateEncoder() = default;
  ~PdfFlateEncoder() override;
  PdfFlateEncoder(const PdfFlateEncoder&) = delete;
  PdfFlateEncoder& operator=(const PdfFlateEncoder&) = delete;
  int32_t begin(int32_t, int32_t) override { return 0; }
  int32_t compress(uint8_t* out, int32_t* outLength, const uint8_t* in,
                   int32_t inLength) override;

 private:
  // The compressor, made on the first compress and kept for each one
  // after: a document writes thousands of small image streams, and making
  // a compressor anew costs more than compressing them.
  libdeflate_compressor* m_compressor = nullptr;  // owned
};

// A stream object of the writer: a page's content, an image or a CMap.
class PdfWriterStream : public PdfHeapObject {
 public:
  // 1 Flate, 2 DCT (any other kind is taken as 1).
  explicit PdfWriterStream(int32_t filterKind);
  ~PdfWriterStream();
  PdfWriterStream(const PdfWriterStream&) = delete;
  PdfWriterStream& operator=(const PdfWriterStream&) = delete;

  // The bytes between "stream" and "endstream" (borrowed); adds Length.
  void setData(const uint8_t* data, int32_t length);
  // Bytes (copied) that the writer deflates into the stream's data when it
  // places the stream; false without memory.
  bool keepForDeflate(const uint8_t* bytes, int32_t length);
  bool deflatePending() const { return m_deflatePending; }
  std::vector<uint8_t> takeDeflateInput();
  // Appends to the operator text: 0 or 11.
  int32_t append(const char* bytes, int32_t length);
  int32_t appendString(PdfString* text);  // takes `text` over
  // Takes back the last `n` bytes of the operator text: 0, or 15 when it
  // holds fewer.
  int32_t dropLast(int32_t n);
  // The formatted text of PdfString::appendf appended: 0 or 11.
  int32_t appendf(const char* format, ...);

  PdfDict* dict();  // made on first use; null without memory
  PdfObject* dictObject() { return &m_dict; }
  const uint8_t* data() const { return m_data; }
  int32_t dataLength() const { return m_dataLength; }
  const char* content() const { return m_content; }
  int32_t contentLength() const { return m_contentLength; }
  int32_t filterKind() const { return m_filterKind; }

  // Content operators (y flipped against the page box). 0 or 11.
  int32_t save() { return append("q ", 2); }
  int32_t restore() { return append("Q ", 2); }
  int32_t concat(double a, double b, double c, double d, double e, double f);
  int32_t drawXObject(const char* name);
  int32_t beginMarked(int32_t id);
  int32_t endMarked() { return append(" EMC \n", 6); }
  // A span whose text for readers is the `count` UTF-16 units given.
  int32_t beginActualText(const uint16_t* text, int32_t count);
  int32_t beginText() { return append("BT\n", 3); }
  int32_t endText() { return append("ET\n", 3); }
  int32_t font(const char* name, double size);
  int32_t textColor(uint32_t color);
  int32_t horizontalScale(int32_t percent);
  // The translation keeps hundredths: glyphs of one word sit within a
  // reader's letter spacing, not a whole unit apart.
  int32_t textMatrix(double a, double b, double c, double d, double e, double f);
  int32_t lineWidth(int32_t width);
  int32_t strokeColor(uint32_t color);
  int32_t fillColor(uint32_t color);
  int32_t dash(int32_t on, int32_t off, int32_t phase);
  // The dash of a line style (0 solid, 2 and 3 dotted, 5 and 6 dashed, 8
  // to 11 long dashes).
  int32_t dashStyle(int32_t style);
  int32_t graphicsState(const char* name);
  int32_t moveTo(double x, double y);
  int32_t lineTo(double x, double y, bool stroke);
  // Two corners; stroked, or filled with the fill operator and stroked.
  int32_t rectangle(double x1, double y1, double x2, double y2, bool fill);
  // The rectangle as the clip path (intersected with the current clip),
  // painting nothing.
  int32_t clipRectangle(double x1, double y1, double x2, double y2);
  // The ellipse inside two corners as four curves; stroked, or filled and
  // stroked.
  int32_t ellipse(double x1, double y1, double x2, double y2, bool fill);

  float box[4] = {0, 0, 0, 0};  // left, bottom, right, top
  char fillOperator[4] = "B";

 private:
  double flipY(double y) const { return double(box[3]) - double(box[1]) - y; }

  PdfObject m_dict;
  std::vector<uint8_t> m_deflateInput;
  bool m_deflatePending = false;
  const uint8_t* m_data = nullptr;  // borrowed
  int32_t m_dataLength = 0;
  int32_t m_filterKind;
  char* m_content = nullptr;  // owned
  int32_t m_contentLength = 0, m_contentCapacity = 0;
};

// One font as the export target describes it.
struct PdfGlyphEntry {
  uint16_t unicode;
  uint16_t width;
  const char* name;  // borrowed, may be null
};

struct PdfCidSystemInfo {
  char registry[256];
  char ordering[256];
  int32_t supplement;
};

struct PdfFontRecord {
  char name[32];
  char encoding[256];
  float bbox[4];
  uint8_t kind;  // 1 Type1, 2 MMType1, 3 Type3, 5 CIDFontType0, 6 CIDFontType2, else TrueType
  int32_t flags, ascent, descent, italicAngle, capHeight, stemV;
  int32_t glyphCount;
  int32_t encodingFlags;  // bit 0: custom encoding (glyph numbers, Differences, ToUnicode)
  int32_t firstCode, lastCode;
  int32_t defaultWidth;  // -1 none
  // With a custom encoding PdfGlyphEntry[glyphCount], else uint16_t widths.
  const void* glyphs;
  const PdfCidSystemInfo* cidInfo;
  // A TrueType program embedded as it is (borrowed, kept until the
  // document ends), or null.
  const uint8_t* program;
  int32_t programSize;
};

// Whether `name` is one of the fourteen standard font names, which readers
// take as those fonts (in their own encodings) whatever the font says.
bool PdfIsStandardFontName(const char* name);

struct PdfTextRun {
  float size;  // page units; fractions kept, so a reader's advances match the page's
  uint32_t color;
  uint32_t secondColor;  // not written
  uint32_t shadowColor;  // 0xFFFFFFFF: no shadow
  int32_t rotation;      // degrees, counter-clockwise
  int32_t scale;         // percent
};

// An encoded picture: 1 JPEG, 2 PNG, 3 alpha mask of a PNG, 0 BMP.
struct PdfImageRecord {
  int32_t kind;
  int32_t width, height;
  int32_t rotation;
  int32_t bitDepth;
  int32_t colorKind;  // 0 RGB, 1 grey, 2 CMYK
  int32_t length;
  int32_t alpha;
  const uint8_t* data;  // borrowed
};

struct PdfRawBitmap {
  int32_t width, height;
  int32_t components;  // 3 RGB, else grey
  const uint8_t* pixels;
};

class PdfWriter : public PdfHeapObject {
 public:
  PdfWriter();
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // The skeleton for `pageCount` pages under `mediaBox` (left, bottom,
  // right, top) and the header, into the file beside `fileName`.
  int32_t beginDocument(int32_t pageCount, const float mediaBox[4], const PdfString* fileName);
  // Gives `object` (a value, or a PdfWriterStream when `isStream`) the next
  // number; the writer owns it from here. 0 or 11 (the object is freed).
  int32_t addObject(void* object, bool isStream);
  int32_t addValue(PdfObject* value);  // a heap copy of *value taken over; 0 or 11
  int32_t lastObjectNumber() const { return m_lastObject; }
  int32_t currentPage() const { return m_currentPage; }
  int32_t pageCount() const { return m_pageCount; }
  int32_t newPage(int32_t index);
  int32_t setPageBoxes(int32_t index, const float box[4]);
  int32_t getMediaBox(int32_t index, float out[4]) const;
  int32_t finishPage(int32_t index);
  // Writes everything (when `write`), closes the file and, when it was
  // written whole, gives it its name; the status of the write.
  int32_t endDocument(int32_t write);
  PdfEncoder* getEncoder();
  bool reserveBuffer(int32_t size);
  // Threads that deflate placed streams while the caller draws on (0: on
  // the caller's thread; the default is a share of the machine's cores).
  // The file's bytes are the same either way. Set before the first stream
  // is placed.
  void setCompressionThreads(int32_t threads) { m_compressionThreads = threads; }

  // The drawing half. The content stream of the current page, made when
  // missing; an open text object is closed first, so what the caller
  // writes follows the text.
  PdfWriterStream* getContentStream();
  // Ends the text object that runs are joining (nothing when none is open).
  int32_t closeText();
  int32_t setFont(const PdfFontRecord* font);
  void setForcedTwoByte(int32_t flag) { m_forcedTwoByte = flag; }
  int32_t forcedTwoByte() const { return m_forcedTwoByte; }
  // The step of the positions and advances that follow (page units; 0:
  // exact): what the caller rounded them to. In text a few steps high an
  // advance within one step of a glyph's width is that width, and a gap
  // within one step of the reader's pen between glyphs drawn alone is
  // rounding, not a word break.
  void setPlacementStep(float step) {
    m_placementStep = std::isfinite(step) && step > 0 ? step : 0;
  }
  // kind 0 UTF-16 text, 1 glyph numbers of a custom-encoded font.
  // `advance`, when known (page units), is the engine's advance of a
  // one-glyph run: a simple font written with widths takes it as the
  // glyph's width while the glyph has not been drawn yet, so that a
  // reader's advances are the page's.
  int32_t drawTextRun(const PdfTextRun* run, int32_t kind, const uint16_t* text, int32_t count,
                      const float position[2], const float* shadow, float advance = -1);
  int32_t drawImage(const PdfImageRecord* image, const float rect[4], const float* centre);
  int32_t drawBitmapWithAlpha(const PdfRawBitmap* color, const PdfRawBitmap* alpha,
                              const float rect[4], int32_t rotation, const float* centre);
  // Stroke and fill alpha 0..255, -1 unset.
  int32_t setAlpha(PdfWriterStream* stream, const int32_t alpha[2]);
  // Saves the graphics state and cuts what follows on the current page to
  // the rectangle (two corners) until endClip restores it; a begin while
  // one is open ends that one first, and the page's end ends it too.
  int32_t beginClip(const float rect[4]);
  int32_t endClip();

  // The value of object `num` (null for a stream, a written or unknown one).
  PdfObject* objectValue(int32_t num) const;
  PdfWriterStream* objectStream(int32_t num) const;
  int32_t pageObjectNumber(int32_t index) const;
  int32_t currentFont() const { return m_currentFont; }
  bool twoByteText() const { return m_twoByte != 0; }
  int32_t fontCount() const { return m_fonts.size() / int32_t(sizeof(int32_t)); }
  int32_t infoObjectNumber() const { return m_infoObject; }

 private:
  struct XrefEntry {
    int64_t offset;
    int32_t gen;
    int32_t inUse;
  };
  bool growTable(int32_t needed);
  PdfDict* pageDict(int32_t index) const;
  int32_t readMediaBox(int32_t index, float out[4]) const;
  int32_t writeObjectAt(int32_t num);
  int32_t writeStream(PdfWriterStream* stream, int32_t num, int64_t* start);
  int32_t writeAll();
  int32_t writeXref(int64_t* xrefOffset);
  int32_t writeTrailer(int64_t xrefOffset);
  int32_t compressStream(PdfWriterStream* stream);
  // Writes stream object `num` (or queues it behind the streams waiting
  // for their deflate), frees it and marks it written.
  int32_t placeNow(int32_t num);
  // The same for a stream whose operator text is to be deflated.
  int32_t placeDeflated(int32_t num);
  // The queue of streams being deflated, made on first use (null without
  // memory).
  KrOrderedJobs* jobs();
  // Hands stream `num` to the queue of streams written in order as their
  // deflate ends.
  int32_t queueStream(int32_t num, PdfWriterStream* stream);
  // Writes the queued streams whose deflate is over (all of them, waiting,
  // when `all`; the oldest ones while the queue is full); the first
  // failure of a queued stream.
  int32_t writeQueued(bool all);
  void dropObject(int32_t num);
  // The font object for `font`, or 0; *slot (when asked) the index entry
  // that found it.
  int32_t findFont(const PdfFontRecord* font, int32_t** slot);
  // Whether font object `num` is what `font` asks for.
  bool fontMatches(int32_t num, const PdfFontRecord* font) const;
  // Enters font object `num`, just made from `font`, in the font index.
  int32_t indexFont(int32_t num, const PdfFontRecord* font);
  // The glyphs of custom-encoded `font` in shared font object `num`: the
  // codes the record's glyph numbers take (m_glyphCodes), adding what the
  // font lacks; `made`: the font was made from the record. 1, 0 when the
  // font has no room for them, -1 without memory.
  int32_t shareGlyphs(int32_t num, const PdfFontRecord* font, bool made);
  // The code of a glyph at a width in shared font object `num`, added when
  // missing and `add`; 0 when missing (or the font is full), -1 without
  // memory. A glyph takes a code a width: its first lone drawing in a font
  // selection gives it the page's advance, as it gave a font of its own.
  int32_t sharedCode(int32_t num, const char* name, uint16_t unicode, int32_t width, bool add);
  uint8_t glyphCode(uint16_t glyph) const {
    return glyph < 255 ? m_glyphCodes[glyph] : uint8_t((glyph + 1) & 0xFF);
  }
  int32_t makeFont(const PdfFontRecord* font);
  int32_t makeDescriptor(const PdfFontRecord* font);
  // The ToUnicode map of codes 1 to `count` into `stream`.
  static int32_t writeToUnicode(PdfWriterStream* stream, const uint16_t* unicode, int32_t count);
  // The maps of the custom-encoded fonts, once they grow no more.
  void writeGrownMaps();
  int32_t selectFontResource(int32_t fontNum);
  const char* fontResourceName(int32_t fontNum, char out[32]) const;
  PdfDict* pageResources(int32_t index, const char* category);
  int32_t placeImage(int32_t page, int32_t imageNum, const float rect[4], int32_t rotation,
                     bool mask, const float* centre);
  int32_t addImageStream(const uint8_t* data, int32_t length, int32_t filterKind, int32_t width,
                         int32_t height, bool grey, int32_t smask);
  int32_t drawOneRun(const PdfTextRun* run, int32_t kind, const uint16_t* text, int32_t count,
                     const float position[2], float advance);
  // The widths taken from drawn glyphs go into the fonts' Widths arrays.
  void writeObservedWidths();
  PdfWriterStream* pageContent();
  // The glyph string of `text` as the current font takes it, into `op`;
  // the sum of the glyphs' advances (thousandths of the em) in *advance.
  bool appendGlyphs(PdfString* op, int32_t kind, const uint16_t* text, int32_t count,
                    double* advance) const;
  // Keeps the advances of a font just made, by the codes its text uses.
  int32_t keepMetrics(int32_t fontNum, const PdfFontRecord* font);
  struct PdfFontMetrics* metricsOf(int32_t fontNum) const;
  int32_t toUnicodeIdentity();
  // The ToUnicode map of a symbol face's one-byte codes.
  int32_t makeSymbolToUnicode();
  int32_t failWrite();

  uint8_t m_finished = 0;
  int32_t m_pageCount = 0;
  int32_t* m_pageNumbers = nullptr;  // owned
  int32_t m_currentPage = 0;
  XrefEntry* m_xref = nullptr;       // owned
  void** m_objects = nullptr;        // owned, and the objects in it
  uint8_t* m_isStream = nullptr;     // owned
  uint8_t* m_written = nullptr;      // owned
  int32_t m_capacity = 0;
  int32_t m_lastObject = 0;
  int32_t m_catalogObject = 1, m_catalogGen = 0;
  int32_t m_pageTreeObject = 2;
  float m_version = 1.6f;
  PdfEncoder* m_encoder = nullptr;   // owned
  // Streams placed while earlier ones are still being deflated, oldest
  // first (made with the first such stream).
  KrOrderedJobs* m_jobs = nullptr;  // owned
  int32_t m_compressionThreads = -1;  // -1: the machine's share
  int32_t m_queuedStatus = 0;         // the first failure of a queued stream
  uint8_t* m_buffer = nullptr;       // owned
  int32_t m_bufferSize = 0;
  PdfFileOutStream* m_out = nullptr;  // owned
  KrFile* m_file = nullptr;           // owned
  char* m_path = nullptr;             // owned: the file's name
  char* m_partPath = nullptr;         // owned: the name written under
  int32_t m_imageCount = 0;
  int32_t m_fontResources = 0;
  int32_t m_stateCount = 0;
  int32_t m_currentFont = -1;
  KrArray m_fonts;  // int32_t object numbers, in creation order
  // The fonts made, by a hash of what they are found by: a run finds its
  // font without comparing every font written before. Open addressing;
  // object 0: an empty slot. The glyph-mapped text of a face shares one
  // font (until it holds 255 glyphs) instead of a font a batch of glyphs,
  // and its glyph numbers take that font's codes.
  PdfKeyIndex m_fontKeys;
  uint8_t m_glyphCodes[255] = {};
  uint8_t m_glyphFresh[255] = {};  // not drawn yet since the font was selected
  uint32_t m_textSelection = 0;    // counts the selections of shared fonts
  uint8_t m_twoByte = 0;
  float m_lastScale = 100;
  bool m_clipOpen = false;
  float m_scaleBeforeClip = 100;  // the horizontal scale a clip's restore brings back
  int32_t m_forcedTwoByte = 0;
  float m_placementStep = 0;
  int32_t m_infoObject = 0;
  int32_t m_nextMarked = 0;

  // Runs of one font, size, colour, scale and baseline, each starting where
  // the one before ended or further on, join one text object: one TJ array
  // whose numbers move each run to its own place, with a space glyph where
  // the gap is a word's (the painters draw no spaces). One marked sequence
  // a text object.
  struct OpenText {
    bool open = false;
    bool lastString = false;  // the array ends with a glyph string
    int32_t page = -1;
    int32_t font = -1;
    uint32_t selection = 0;  // m_textSelection when it began
    int32_t kind = 0;
    float size = 0;
    uint32_t color = 0;
    int32_t scale = 100;
    double x = 0, y = 0;  // where the next glyph starts, PDF space
  } m_text;
  struct PdfFontMetrics* m_metrics = nullptr;  // owned, one a font made
  int32_t m_metricsCount = 0, m_metricsCapacity = 0;
  // Where each font object's metrics stand in m_metrics, by object number
  // (the place plus one; 0: none): every run asks for its font's, and a
  // search through the fonts made grew with the document.
  int32_t* m_metricsAt = nullptr;  // owned
  int32_t m_metricsAtSize = 0;
  int32_t m_toUnicodeIdentity = 0;  // the two-byte ToUnicode map, once made
  // The last font program embedded and its stream, written once for the
  // fonts that share it.
  const uint8_t* m_programData = nullptr;
  int32_t m_programObject = 0;
  // Graphics states made, by their two alpha values, so each is written once.
  struct AlphaState {
    int32_t stroke, fill, object;
  };
  AlphaState* m_alphaStates = nullptr;  // owned
  int32_t m_alphaCount = 0, m_alphaCapacity = 0;
  // Image streams written, by a hash of their bytes and form and their
  // length.
  PdfKeyIndex m_imageKeys;
  // What every text run of the current page looks up in its dictionaries:
  // the content stream's number, the media box and the last font's
  // resource name. Kept for one page; a new page, a finished one and new
  // boxes forget them.
  struct PageLookups {
    int32_t page = -1;
    int32_t contentNum = 0;
    bool boxKnown = false;
    float box[4] = {0, 0, 612, 792};
    int32_t font = -1;
    char fontName[32] = {};
  };
  mutable PageLookups m_lookups;
  // The cache above for the current page, emptied when it was another's.
  PageLookups& pageLookups() const;
  void forgetPageLookups() const { m_lookups = PageLookups(); }
};

constexpr uint32_t kPdfGlyphSlots = 512;

// The advances a reader takes for the codes of one font (thousandths of the
// em): simple and glyph-mapped fonts by their one-byte code, two-byte fonts
// by the ASCII range their width list holds and their default width.
struct PdfFontMetrics {
  int32_t font;
  uint8_t adjustable;  // a simple font with a Widths array
  uint8_t changed;     // a width was taken from a drawn glyph
  int16_t defaultWidth;
  uint8_t halfWidthKana;  // U+FF61..U+FF9F are half the em
  int16_t firstCode, lastCode;
  int16_t widths[256];
  uint8_t used[32];  // codes drawn, one bit each
  // A custom encoding: the characters of its codes, and its ToUnicode map,
  // written as the document ends (0: none to write).
  uint8_t glyphs;  // the characters are known
  int32_t toUnicode;
  uint16_t unicode[256];
  // A shared font's codes by glyph name, character and width; 0 empty.
  uint8_t shared;
  uint8_t slots[kPdfGlyphSlots];
};
