// Everything a content stream sets that affects drawing: the CTM, colours
// and colour spaces, patterns, transparency, line and text parameters, the
// current path and point, and a device-space clip box. "q" saves a copy
// (the copy becomes current and owns the chain below it); "Q" restores.
// The path belongs to whichever state is current: a copy shares its
// predecessor's path, and a restore hands the path back down.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfColorSpace.h"

class PdfFont;
class PdfFunction;
class PdfPath;
class PdfPattern;
struct PdfObject;

struct PdfBlendModeEntry {
  char* name;  // heap copy
  int32_t mode;
};

class PdfGfxState : public PdfHeapObject {
 public:
  // pageBox: x1, y1, x2, y2; visibleRect is kept, never read.
  PdfGfxState(float hDPI, float vDPI, const float* pageBox, int32_t rotate, bool upsideDown,
              float* visibleRect);
  ~PdfGfxState();
  PdfGfxState& operator=(const PdfGfxState&) = delete;

  // A copy whose saved state is this one (null, error word -1, on failure).
  PdfGfxState* save();
  // The state to go on with: this one when nothing is saved.
  PdfGfxState* restore();
  bool hasSaves() const { return m_saved != nullptr; }
  // True when `state` is in the chain below this one.
  bool hasSaved(const PdfGfxState* state) const;

  void setFillColorSpace(PdfColorSpace* cs);
  void setStrokeColorSpace(PdfColorSpace* cs);
  void setFillPattern(PdfPattern* p);
  void setStrokePattern(PdfPattern* p);
  void setTransfer(PdfFunction** funcs);
  // Takes over `dash` (a heap array of `length` floats, or null).
  void setLineDash(float* dash, int32_t length, float phase);
  void setPath(PdfPath* path);
  void clearPath();
  // Takes over the caller's reference to `font`.
  void setFont(PdfFont* font, float size);

  void concatCTM(float a, float b, float c, float d, float e, float f);
  void shift(float dx, float dy);
  void closePath();
  float transformWidth(float w) const;
  float getTransformedFontSize() const;
  void getFontTransMat(float* m11, float* m12, float* m21, float* m22) const;
  void getUserClipBBox(float* xMin, float* yMin, float* xMax, float* yMax) const;
  void clip();
  void clipToStrokePath();
  bool parseBlendMode(PdfObject* obj, int32_t* mode) const;
  void transform(float x, float y, float* tx, float* ty) const;

  float m_hDPI, m_vDPI;
  float m_ctm[6];
  float m_pageBox[4];
  float m_pageWidth, m_pageHeight;
  int32_t m_rotate;
  PdfColorSpace* m_fillColorSpace;
  PdfColorSpace* m_strokeColorSpace;
  PdfColor m_fillColor;
  PdfColor m_strokeColor;
  PdfPattern* m_fillPattern;
  PdfPattern* m_strokePattern;
  int32_t m_blendMode;
  float m_fillOpacity, m_strokeOpacity;
  int32_t m_fillOverprint, m_strokeOverprint;
  PdfFunction* m_transfer[4];
  float m_lineWidth;
  float* m_lineDash;
  int32_t m_lineDashLength;
  float m_lineDashStart;
  int32_t m_flatness;
  int32_t m_lineJoin, m_lineCap;
  float m_miterLimit;
  int32_t m_strokeAdjust, m_alphaIsShape, m_textKnockout;
  PdfFont* m_font;
  float m_fontSize;
  float m_textMat[6];
  float m_charSpace, m_wordSpace;
  float m_horizScaling;
  float m_leading, m_rise;
  int32_t m_render;
  PdfPath* m_path;
  float m_curX, m_curY;
  float m_lineX, m_lineY;
  float m_clipXMin, m_clipYMin, m_clipXMax, m_clipYMax;
  PdfGfxState* m_saved;
  PdfBlendModeEntry* m_blendModes;  // 17 entries, or null
  float* m_visibleRect;

 private:
  PdfGfxState(const PdfGfxState* other);
  // Every owned pointer null, before anything is allocated.
  void clearOwned();
  void copyFrom(const PdfGfxState* other);
  void releaseOwned();
  void buildBlendModes();
  void pathBox(float* xMin, float* yMin, float* xMax, float* yMax) const;
};
