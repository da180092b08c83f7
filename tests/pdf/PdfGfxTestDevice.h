// A recording output device for the interpreter tests: every call it gets
// becomes one line of a readable log; painting lines carry the path.
#pragma once

#include <cstdio>
#include <string>

#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/gfx/PdfPattern.h"

// Turns the callbacks of the interpreter into text entries joined by "; ", so a test can compare a
// whole run with one expected string. State callbacks read the graphics state handed to them and
// painting callbacks format its current path, both through the static helpers below. Restores and
// flushes are also counted, which lets long runs be checked without a long log. Public switches
// set the answers to the device queries and mute parts of the log, and tests set them before the
// run they affect.
class PdfRecordingDevice : public PdfOutputDevice {
 public:
  bool isTopDown() override { return topDown; }
  bool drawsCharsSeparately() override { return false; }
  bool reservedQueryB() override { return false; }
  bool wantsNonText() override { return nonText; }

  void startPage(int32_t pageNum, PdfGfxState* state) override { note("startPage"); }
  void endPage() override { note("endPage"); }
  // Counted but not logged: flushes during a run depend on the clock, so an entry here would make
  // the expected strings vary.
  void flush() override { ++flushes; }
  void saveState(PdfGfxState* state) override { note("q"); }
  void restoreState(PdfGfxState* state) override {
    // Counted even when logRestores is off, so runs with huge numbers of "Q" can check the total
    // while the log stays small.
    ++restores;
    if (logRestores) note("Q");
  }
  void updateCTM(PdfGfxState* state, const float* m) override {
    // Logs the operand matrix, then the resulting CTM. After "2 0 0 2 0 0 cm", the operands "1 0 0
    // 1 10 10" give "-> 2 0 0 2 20 20", as the translation is scaled by the earlier matrix.
    note("cm " + nums(m, 6) + " -> " + nums(state->m_ctm, 6));
  }
  void updateLineWidth(PdfGfxState* state) override {
    if (!refreshing) note("w " + num(state->m_lineWidth));
  }
  void updateLineDash(PdfGfxState* state) override {
    if (!refreshing)
      note("d [" + nums(state->m_lineDash, state->m_lineDashLength) + "] " +
           num(state->m_lineDashStart));
  }
  void updateFlatness(PdfGfxState* state) override {
    if (!refreshing) note("i " + std::to_string(state->m_flatness));
  }
  void updateLineCap(PdfGfxState* state) override {
    if (!refreshing) note("J " + std::to_string(state->m_lineCap));
  }
  void updateFillColorSpace(PdfGfxState* state) override {
    if (!refreshing) note("fillSpace " + std::to_string(state->m_fillColorSpace->getMode()));
  }
  void updateStrokeColorSpace(PdfGfxState* state) override {
    if (!refreshing) note("strokeSpace " + std::to_string(state->m_strokeColorSpace->getMode()));
  }
  void updateFillColor(PdfGfxState* state) override {
    if (!refreshing)
      note("fillColor " + comps(state->m_fillColor, state->m_fillColorSpace) +
           (state->m_fillPattern != nullptr ? " pattern" : ""));
  }
  void updateStrokeColor(PdfGfxState* state) override {
    if (!refreshing) note("strokeColor " + comps(state->m_strokeColor, state->m_strokeColorSpace));
  }
  void refreshAllState(PdfGfxState* state) override {
    // Update callbacks that check this flag stay silent while the base class runs, so a refresh is
    // not mistaken for operators in the content.
    refreshing = true;
    PdfOutputDevice::refreshAllState(state);
    refreshing = false;
  }
  void stroke(PdfGfxState* state) override {
    // The hook runs before the entry is written, so a stroke that raises leaves nothing in the
    // log.
    if (throwOnStroke) throwOnStroke();
    note("S " + path(state));
  }
  void fill(PdfGfxState* state, int32_t a, int32_t b) override { note("f " + path(state)); }
  void eoFill(PdfGfxState* state) override { note("f* " + path(state)); }
  // Only the bounds of the clip are logged, in device space. At 144 dpi, top down on a 792 point
  // page, y from 20 to 220 becomes 1584 - 440 = 1144 to 1584 - 40 = 1544.
  void clip(PdfGfxState* state) override { note("W " + clipBox(state)); }
  void eoClip(PdfGfxState* state) override { note("W* " + clipBox(state)); }
  void drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width, int32_t height,
                 PdfImageColorMap* colorMap, const int32_t* maskColors, bool inlineImg) override {
    note("image " + std::to_string(width) + "x" + std::to_string(height));
    PdfOutputDevice::drawImage(state, ref, str, width, height, colorMap, maskColors, inlineImg);
  }
  void drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                       int32_t height, bool invert, bool inlineImg) override {
    note("mask " + std::to_string(width) + "x" + std::to_string(height) +
         (invert ? " inverted" : ""));
    PdfOutputDevice::drawStencilMask(state, ref, str, width, height, invert, inlineImg);
  }

  static std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", v + 0.0f);  // no "-0"
    return buf;
  }
  static std::string nums(const float* v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + num(v[i]);
    return s;
  }
  // The components of the space (of its underlying space for a pattern).
  static std::string comps(const PdfColor& c, PdfColorSpace* cs) {
    if (cs->getMode() == csPattern) {
      cs = static_cast<PdfPatternColorSpace*>(cs)->getUnder();
      // A plain Pattern space has no underlying colour, so "/Pattern cs /P scn" logs "fillColor -
      // pattern".
      if (cs == nullptr) return "-";
    }
    std::string s;
    for (int i = 0; i < cs->getComponentCount(); ++i) s += (i ? " " : "") + std::to_string(c.c[i]);
    return s;
  }
  // Subpaths as (x,y) points, a "~" before control points, "z" when closed.
  static std::string path(PdfGfxState* state) {
    std::string s;
    PdfPath* p = state->m_path;
    for (int i = 0; i < p->m_count; ++i) {
      PdfSubpath* sp = p->m_subpaths[i];
      if (i) s += " | ";
      for (int j = 0; j < sp->m_count; ++j) {
        // The curve "0 0 m 1 2 3 4 5 6 c" prints as (0,0)~(1,2)~(3,4)(5,6): only the two control
        // points are marked, not the end point.
        s += (sp->m_curve[j] ? "~(" : "(") + num(sp->m_x[j]) + "," + num(sp->m_y[j]) + ")";
      }
      if (sp->m_closed) s += "z";
    }
    return s;
  }
  static std::string clipBox(PdfGfxState* s) {
    return num(s->m_clipXMin) + " " + num(s->m_clipYMin) + " " + num(s->m_clipXMax) + " " +
           num(s->m_clipYMax);
  }

  void note(const std::string& line) {
    if (!log.empty()) log += "; ";
    log += line;
  }

  std::string log;
  bool topDown = false;
  bool nonText = true;
  bool refreshing = false;
  bool logRestores = true;
  int flushes = 0;
  int64_t restores = 0;
  void (*throwOnStroke)() = nullptr;
};
