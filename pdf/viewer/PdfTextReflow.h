// A page's text laid out again into a column as wide as the view (text-
// reflow mode): the flows are taken in the page's reading order, the lines
// of each text block broken anew at the view's width with the characters
// scaled to the reflow zoom, pictures, tables and drawings scaled as wholes
// to fit, and the result is a list of reflow lines from the top down. The
// reflow keeps, for every character of the page text, where it landed, so
// that drawing, selection and search can work in reflow coordinates (view
// pixels, the reflowed page's top-left corner as origin).
//
// Drawing does not need fonts of its own: a reflow line is made of runs,
// each a piece of one line of the page moved and scaled as a whole, so the
// page's recording is drawn through each run's transform, clipped to it.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/viewer/PdfTextPage.h"

// A piece of one page line that keeps its spacing in the reflow: the page
// rectangle it covers and the scale and place it gets.
struct PdfReflowRun {
  float srcLeft, srcTop, srcRight, srcBottom;  // page units
  float scale;                                 // reflow pixels per page unit
  float dstLeft, dstTop;                       // where srcLeft/srcTop land
};

// A line (kind 0) of a text block or a picture (kind 1) on the reflowed page.
struct PdfReflowLine {
  int32_t left, top, right, bottom;  // reflow pixels
  int32_t kind;
  int32_t block;  // the block (kind 0) or the flow (kind 1) in the page
  int32_t index;  // the line within its block
  int32_t firstRun, endRun;
  int32_t firstChar, endChar;  // character list range (kind 0)
};

class PdfTextReflow : public PdfHeapObject {
 public:
  // Character flag: dropped in the reflow (a hyphen joining a word split
  // across page lines).
  static constexpr uint8_t kHidden = 64;
  // Options of reflowPage.
  static constexpr uint32_t kPaged = 16;        // columns of one view height, side by side
  static constexpr uint32_t kContinuousCol = 2;  // keeps one column even with kPaged
  // Reflow pixels per page unit at zoom 100 %: a 12-point line is about
  // 27 pixels high.
  static constexpr double kBaseScale = 160.0 / 300.0;
  static constexpr int32_t kMinSize = 8;
  static constexpr int32_t kMaxSize = 400;

  PdfTextReflow() = default;
  ~PdfTextReflow() = default;
  PdfTextReflow(const PdfTextReflow&) = delete;
  PdfTextReflow& operator=(const PdfTextReflow&) = delete;

  // Lays `text` out for a view `width` x `height` with `margin` pixels on
  // each side at `zoom` percent. The result is the height used (top
  // margin and content), or with kPaged the width of all columns. 0 when
  // memory ran out (the reflow is then empty).
  int32_t reflowPage(const PdfTextPage& text, int32_t width, int32_t height, int32_t margin,
                     double zoom, uint32_t options);

  int32_t page() const { return m_page; }
  int32_t width() const { return m_width; }
  double zoom() const { return m_zoom; }
  int32_t extent() const { return m_extent; }
  int32_t lineCount() const { return int32_t(m_lines.size()); }
  const PdfReflowLine& lineAt(int32_t i) const { return m_lines[unsigned(i)]; }
  const PdfReflowRun& runAt(int32_t i) const { return m_runs[unsigned(i)]; }
  // Character c's rectangle in the reflow (left, top, right, bottom); false
  // for a character that the reflow left out.
  bool charRect(int32_t c, float out[4]) const;
  uint8_t charFlags(int32_t c) const {
    return unsigned(c) < m_flags.size() ? m_flags[unsigned(c)] : kHidden;
  }
  // A flow's rectangle in the reflow (pictures only); false when it has none.
  bool flowRect(int32_t flow, float out[4]) const;

  // The queries of the page text in reflow coordinates.
  // Rectangles (x, y, w, h) covering the characters of text range
  // [first, end), one per run of a reflow line; appended to `out`.
  void lineRects(const PdfTextPage& text, int32_t first, int32_t end,
                 agg::pod_bvector<float>* out) const;
  // The text index of the character nearest (x, y), -1 when none.
  int32_t nearestIndex(const PdfTextPage& text, float x, float y) const;
  // The page point (page units) shown at reflow point (x, y): through the
  // run under it, else the centre of the nearest character. False when
  // neither exists.
  bool pagePointAt(const PdfTextPage& text, float x, float y, float* px, float* py) const;
  // The rectangle (left, top, right, bottom) the reflow gives a text block
  // (kind 1) or a picture flow (kind 2); false when it has none.
  bool regionRect(int32_t kind, int32_t index, float out[4]) const;
  // 1 when (x, y) lies in a reflowed character's rectangle, edges
  // included; characters the reflow left out never hit.
  int32_t hitTest(float x, float y) const;
  // Of the picture flows the reflow placed, the one whose reflowed box
  // clipped to `clip` (x, y, w, h, reflow pixels) is largest (the first on
  // ties): its reflowed box (x, y, w, h) in `out`. False without any.
  bool getLargestPicture(const PdfTextPage& text, const float clip[4], float out[4]) const;
  // What lies at or below y in reading order on the reflowed page: the text
  // index of the first character whose reflowed top is at or below y (kind
  // 3, its reflowed box in `rect`), unless a placed picture reaching y or
  // further down starts no lower than that character (kind 2, the flow
  // index, its reflowed box); -1 when neither.
  int32_t findPosition(const PdfTextPage& text, float x, float y, int32_t* kind,
                       float rect[4]) const;
  // The reflowed box (x, y, w, h) of text index `index` (kind 3) or of
  // picture flow `index` (kind 2); false when the reflow did not place it.
  bool getItemRect(const PdfTextPage& text, int32_t kind, int32_t index, float rect[4]) const;
  // The block of the reflow line under (x, y), -1 when none.
  int32_t findBlockAt(float x, float y) const;
  // The characters whose reflowed centre lies in one of `count` rectangles
  // (x, y, w, h): their rectangles, one per unbroken run, and with
  // `withText` their text (runs joined by a space), as PdfTextPage's
  // getRectsText answers on the page.
  void getRectsText(const PdfTextPage& text, const float* rects, int32_t count, bool withText,
                    agg::pod_bvector<float>* out, KrString* textOut) const;
  // The range between the characters nearest a and b (see PdfTextPage).
  void rangeBetween(const PdfTextPage& text, float ax, float ay, float bx, float by, bool words,
                    int32_t* first, int32_t* end) const;

 private:
  void clear();
  bool layoutBlock(const PdfTextPage& text, int32_t block, double scale);
  bool placePicture(const PdfTextPage& text, int32_t flow, double scale);
  bool newLine(int32_t height);
  bool addLine(int32_t kind, int32_t block, int32_t index, int32_t left, int32_t top, int32_t right,
               int32_t bottom, int32_t firstRun, int32_t firstChar, int32_t endChar);

  int32_t m_page = 0, m_width = 0, m_height = 0, m_margin = 0;
  double m_zoom = 0;
  uint32_t m_options = 0;
  int32_t m_extent = 0;
  // The pen: the column's left edge and the next line's top.
  int32_t m_columnX = 0, m_y = 0;
  bool m_afterText = false;
  agg::pod_bvector<PdfReflowLine> m_lines;
  agg::pod_bvector<PdfReflowRun> m_runs;
  agg::pod_bvector<float> m_charRects;  // four per character
  agg::pod_bvector<uint8_t> m_flags;    // per character
  agg::pod_bvector<float> m_flowRects;  // four per flow (pictures; empty ones 0)
};
