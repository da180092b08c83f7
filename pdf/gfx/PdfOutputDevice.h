// The boundary between the content-stream interpreter and whatever turns
// drawing into pixels. The interpreter keeps the graphics state and tells
// the device what changed (update*) and what to paint; every default below
// does nothing unless noted. Coordinates reach the device in user space.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/gfx/PdfColorSpace.h"

class PdfCatalog;
class PdfDict;
class PdfFunction;
class PdfGfxState;
class PdfHashTable;
class PdfImageColorMap;
class PdfPage;
class PdfShading;
class PdfStream;
class PdfString;
struct PdfObject;
struct PdfRenderJob;

using PdfAbortCheck = bool (*)(void* data);

// A concrete device must supply isTopDown, drawsCharsSeparately and reservedQueryB. Everything
// else has a default, so it overrides only the calls it cares about.
class PdfOutputDevice : public PdfHeapObject {
 public:
  PdfOutputDevice();
  // Virtual so that deleting through a base pointer runs the derived destructor, and defined out
  // of line because it deletes a PdfHashTable, which is only declared here.
  virtual ~PdfOutputDevice();
  // A copy would share m_namedTable, and both destructors would delete it.
  PdfOutputDevice(const PdfOutputDevice&) = delete;
  PdfOutputDevice& operator=(const PdfOutputDevice&) = delete;

  virtual bool isTopDown() = 0;
  virtual bool drawsCharsSeparately() = 0;
  virtual bool reservedQueryA() { return false; }
  virtual bool handlesShadedFills() { return false; }
  virtual bool collectsColorStops() { return false; }
  virtual bool drawsFormsByReference() { return false; }
  virtual bool reservedQueryB() = 0;
  // False selects the text-only operator table.
  virtual bool wantsNonText() { return true; }
  // False: a shape filled or stroked with a pattern reaches the device as a
  // plain fill or stroke, and shadings painted with `sh` not at all (the
  // device wants shapes, not what patterns paint in them).
  virtual bool wantsPatternContent() { return true; }
  virtual bool clipsTextForPattern(PdfGfxState* state) { return false; }
  virtual bool clipsImageMaskForPattern(PdfGfxState* state) { return false; }
  virtual void endImageMaskClip(PdfGfxState* state) {}
  // Keeps the page matrix and its inverse.
  virtual void setDefaultMatrix(const float* m);
  // False draws nothing of the page.
  virtual bool checkPageSlice(PdfPage* page, float hDPI, float vDPI, int32_t rotate,
                              bool useMediaBox, bool crop, int32_t sliceX, int32_t sliceY,
                              int32_t sliceW, int32_t sliceH, bool printing, PdfCatalog* catalog,
                              PdfAbortCheck abortCheck, void* abortData) {
    // Every slice is accepted by default. None of the arguments is kept, so a device that wants to
    // poll abortCheck while drawing has to store it together with abortData.
    return true;
  }
  virtual void startPage(int32_t pageNum, PdfGfxState* state) {}
  virtual void endPage() {}
  virtual void flush() {}
  virtual void deviceToUser(float dx, float dy, float* ux, float* uy);
  // Rounds to whole device units while deviceToUser returns floats, so a round trip can lose the
  // fraction: under the identity, 10.3 comes back as 10.
  virtual void userToDevice(float ux, float uy, int32_t* dx, int32_t* dy);

  // A device with state of its own has to push it here and pop it in restoreState, since saves
  // nest.
  virtual void saveState(PdfGfxState* state) {}
  virtual void restoreState(PdfGfxState* state) {}
  // The update operations below, in a fixed order (not the CTM, not the
  // text state).
  virtual void refreshAllState(PdfGfxState* state);
  virtual void updateCTM(PdfGfxState* state, const float* m) {}
  virtual void updateLineDash(PdfGfxState* state) {}
  virtual void updateFlatness(PdfGfxState* state) {}
  virtual void updateLineJoin(PdfGfxState* state) {}
  virtual void updateLineCap(PdfGfxState* state) {}
  virtual void updateMiterLimit(PdfGfxState* state) {}
  virtual void updateLineWidth(PdfGfxState* state) {}
  virtual void updateStrokeAdjust(PdfGfxState* state) {}
  // refreshAllState does not resend this or updateTextKnockout, so a device that caches either
  // cannot count on a refresh to renew it.
  virtual void updateAlphaIsShape(PdfGfxState* state) {}
  virtual void updateTextKnockout(PdfGfxState* state) {}
  virtual void updateFillColorSpace(PdfGfxState* state) {}
  virtual void updateStrokeColorSpace(PdfGfxState* state) {}
  virtual void updateFillColor(PdfGfxState* state) {}
  virtual void updateStrokeColor(PdfGfxState* state) {}
  virtual void updateBlendMode(PdfGfxState* state) {}
  virtual void updateFillOpacity(PdfGfxState* state) {}
  virtual void updateStrokeOpacity(PdfGfxState* state) {}
  virtual void updateFillOverprint(PdfGfxState* state) {}
  virtual void updateStrokeOverprint(PdfGfxState* state) {}
  virtual void updateTransfer(PdfGfxState* state) {}
  virtual void addFillColorStop(PdfGfxState* state, float offset) {}
  virtual void updateFont(PdfGfxState* state) {}
  // From here to updateTextShift nothing is resent by refreshAllState, which repeats the font but
  // not these text settings.
  virtual void updateTextMat(PdfGfxState* state) {}
  virtual void updateCharSpace(PdfGfxState* state) {}
  virtual void updateRender(PdfGfxState* state) {}
  virtual void updateRise(PdfGfxState* state) {}
  virtual void updateWordSpace(PdfGfxState* state) {}
  virtual void updateHorizScaling(PdfGfxState* state) {}
  virtual void updateTextPos(PdfGfxState* state) {}
  virtual void updateTextShift(PdfGfxState* state, float shift) {}

  virtual void stroke(PdfGfxState* state) {}
  virtual void fill(PdfGfxState* state, int32_t flagA, int32_t flagB) {}
  // Even-odd rule: with two nested squares drawn in the same direction, a point in the inner one
  // is enclosed twice and stays unpainted, while the nonzero rule would fill it.
  virtual void eoFill(PdfGfxState* state) {}
  virtual void reservedHookA(const float* rect) {}
  virtual bool reservedQueryD() { return false; }
  virtual bool fillFunctionShading(PdfGfxState* state, PdfShading* shading) { return false; }
  virtual bool fillAxialShading(PdfGfxState* state, PdfShading* shading, float tMin, float tMax) {
    return false;
  }
  virtual bool axialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) { return false; }
  virtual bool fillRadialShading(PdfGfxState* state, PdfShading* shading, float sMin, float sMax) {
    return false;
  }
  virtual bool radialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) { return false; }
  virtual void clip(PdfGfxState* state) {}
  virtual void eoClip(PdfGfxState* state) {}
  virtual void clipToStrokePath(PdfGfxState* state) {}

  virtual void beginTextShowOp(PdfGfxState* state) {}
  virtual void endTextShowOp(PdfGfxState* state) {}
  virtual void beginTextString(PdfGfxState* state, PdfString* s) {}
  virtual void endTextString(PdfGfxState* state) {}
  // unicode holds unicodeLen values, since one code can stand for several characters: an ffi
  // ligature may map to three.
  virtual void drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                         float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                         int32_t unicodeLen) {}
  virtual void drawType3Glyph(PdfGfxState* state, float x, float y, float dx, float dy,
                              float originX, float originY, uint32_t code, int32_t nBytes,
                              const uint32_t* unicode, const float* glyphMatrix) {}
  virtual void drawTextString(PdfGfxState* state, PdfString* s) {}
  virtual bool reservedQueryE() { return false; }
  virtual void reservedHookB() {}
  virtual void beginTextObject(PdfGfxState* state) {}
  // PDF text render modes 4 to 7 collect glyphs into a clip that takes effect at the end of the
  // text object. The base device collects none, hence false.
  virtual bool hasPendingTextClip(PdfGfxState* state) { return false; }
  virtual void endTextObject(PdfGfxState* state) {}

  // Inline images: the data is read and dropped so that the content goes on
  // after it.
  virtual void drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                               int32_t height, bool invert, bool inlineImg);
  // An override takes over the duty to read inline data through, or the content after it would be
  // parsed from the wrong place. colorMap may be null, and so may maskColors.
  virtual void drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                         int32_t height, PdfImageColorMap* colorMap, const int32_t* maskColors,
                         bool inlineImg);
  // Without an override, this call and the soft-mask one reach the device's drawImage with the
  // mask dropped, so the image arrives there as an unmasked one.
  virtual void drawImageWithMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                                 int32_t height, PdfImageColorMap* colorMap, PdfStream* maskStr,
                                 int32_t maskWidth, int32_t maskHeight, bool maskInvert);
  // The matte (or null) is lent for the call.
  virtual void drawImageWithSoftMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                     int32_t width, int32_t height, PdfImageColorMap* colorMap,
                                     PdfStream* maskStr, int32_t maskWidth, int32_t maskHeight,
                                     PdfImageColorMap* maskColorMap, PdfRGB* matte);
  // Gets no tag, so a device that needs to know which sequence ends must keep a stack of the
  // beginnings.
  virtual void endMarkedContent(PdfGfxState* state) {}
  virtual void beginMarkedContent(const char* tag, PdfDict* properties) {}
  virtual void markPoint(const char* tag) {}
  virtual void markPointWithProperties(const char* tag, PdfDict* properties) {}
  // In PDF a Type 3 glyph that declares only its width brings its own colours, while one that also
  // declares a box is a plain shape painted in the current colour.
  virtual void setType3Width(PdfGfxState* state, float wx, float wy) {}
  virtual void setType3WidthAndBox(PdfGfxState* state, float wx, float wy, float llx, float lly,
                                   float urx, float ury) {}
  virtual void drawFormByReference(int32_t num, int32_t gen) {}
  virtual void drawPostScriptXObject(PdfStream* str, PdfStream* level1Str) {}
  virtual void resetNamedTable();
  // Lends the table: the pointer is no longer valid after the next resetNamedTable. Null before
  // the first reset and after takeNamedTable.
  virtual PdfHashTable* getNamedTable() { return m_namedTable; }
  virtual PdfHashTable* takeNamedTable();
  // In PDF an isolated group starts from a transparent backdrop, and in a knockout group each
  // object replaces the earlier ones beneath it instead of blending with them.
  virtual void beginTransparencyGroup(PdfGfxState* state, const float* box,
                                      PdfColorSpace* blendingColorSpace, bool isolated,
                                      bool knockout, bool forSoftMask) {}
  virtual void endTransparencyGroup(PdfGfxState* state) {}
  virtual void paintTransparencyGroup(PdfGfxState* state, const float* box) {}
  virtual void setSoftMask(PdfGfxState* state, const float* box, bool alpha,
                           PdfFunction* transferFunc, const PdfColor* backdropColor) {}
  virtual void clearSoftMask(PdfGfxState* state) {}
  virtual void reservedHookC() {}
  // Stays false even after setAntialiasing(true), which the base ignores, so a device that
  // supports it overrides both.
  virtual bool isAntialiasing() { return false; }
  virtual void setAntialiasing(bool on) {}
  virtual bool reservedQueryF() { return false; }

  // Six numbers a b c d e f, with x' = a*x + c*y + e and y' = b*x + d*y + f. Change them through
  // setDefaultMatrix, or m_defICTM stops being the inverse.
  float m_defCTM[6];
  float m_defICTM[6];
  PdfHashTable* m_namedTable;  // owned, or null
  PdfRenderJob* m_renderJob;   // borrowed, or null; set by a derived device
};
