// The content-stream interpreter: runs page contents (and, nested, the
// content of forms) against an output device. Operands are collected into
// a fixed array of 33 slots, every command is looked up in the operator
// table of the engine context and dispatched with its operands checked;
// content errors are never reported, the stream simply goes on.
//
// Unwinding: the only exception is the engine's (time budget, or whatever a
// device raises). Every scope of the interpreter that holds something frees
// it on the way out and passes the exception on; nothing stops it.
#pragma once

#include <cstdint>

#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfOutputDevice.h"

class PdfCatalog;
class PdfDict;
class PdfFont;
class PdfFontDict;
class PdfGfxState;
class PdfParser;
class PdfAxialShading;
class PdfFunctionShading;
class PdfPattern;
class PdfPatchMeshShading;
class PdfShading;
class PdfShadingPattern;
class PdfTilingPattern;
struct PdfPatch;
class PdfStream;
class PdfXRef;

constexpr int32_t kPdfMaxContentObjects = 2000001;
constexpr int32_t kPdfMaxFormDepth = 20;

// One resource dictionary in effect; the chain ends with the page's.
// The border of an annotation as the viewer keeps it: width, dash lengths
// (borrowed) and style (1 dashed, 4 underline, others solid).
struct PdfAnnotBorderStyle {
  float width = 1;
  int32_t dashLength = 0;
  const float* dash = nullptr;
  int32_t style = 0;
};

class PdfGfxResources : public PdfHeapObject {
 public:
  PdfGfxResources(PdfXRef* xref, PdfDict* resDict, PdfGfxResources* next);
  ~PdfGfxResources();
  PdfGfxResources(const PdfGfxResources&) = delete;
  PdfGfxResources& operator=(const PdfGfxResources&) = delete;

  PdfFont* findFont(const char* name);
  // Whether the resources name the font with a font dictionary that gave
  // no usable font (rather than not at all).
  bool fontUnreadable(const char* name);
  PdfObject* findXObject(const char* name, PdfObject* obj);
  PdfObject* findXObjectRef(const char* name, PdfObject* obj);
  PdfObject* findColorSpace(const char* name, PdfObject* obj);
  PdfPattern* findPattern(const char* name);
  PdfShading* findShading(const char* name);
  PdfObject* findExtGState(const char* name, PdfObject* obj);
  PdfObject* findPropertiesRef(const char* name, PdfObject* obj);
  PdfGfxResources* getNext() { return m_next; }

  PdfFontDict* m_fonts;
  PdfObject m_xObjects;
  PdfObject m_colorSpaces;
  PdfObject m_patterns;
  PdfObject m_shadings;
  PdfObject m_extGStates;
  PdfObject m_properties;
  PdfGfxResources* m_next;

 private:
  void read(PdfXRef* xref, PdfDict* resDict, PdfObject* fontObj);
  void release();
  // The first record whose entry at `slot` is a dictionary holding name.
  PdfObject* lookup(PdfObject PdfGfxResources::*slot, const char* name, PdfObject* obj, bool fetch);
};

class PdfGfx : public PdfHeapObject {
 public:
  PdfGfx();
  ~PdfGfx();
  PdfGfx(const PdfGfx&) = delete;
  PdfGfx& operator=(const PdfGfx&) = delete;

  // box and clipBox: x1, y1, x2, y2; clipBox may be null.
  void initPage(PdfXRef* xref, PdfOutputDevice* out, int32_t pageNum, PdfDict* resDict,
                PdfCatalog* catalog, float hDPI, float vDPI, const float* box, const float* clipBox,
                int32_t rotate, PdfAbortCheck abortCheck, void* abortData, float* visibleRect);
  void initForm(PdfXRef* xref, PdfOutputDevice* out, PdfDict* resDict, PdfCatalog* catalog,
                const float* box, const float* clipBox, PdfAbortCheck abortCheck, void* abortData,
                float* visibleRect);

  // A stream or an array of streams: 1 when run, 0 when not runnable.
  int32_t runContent(PdfObject* obj, bool topLevel);

  void pushResources(PdfDict* resDict);
  void popResources();
  void saveGraphicsState();
  void restoreGraphicsState();

  // Fills both tables of the engine context.
  static void buildOperatorTables(KrEngineContext* context);
  const PdfOperatorEntry* findOperator(const char* name) const;
  static bool checkOperand(const PdfObject* obj, PdfOperandKind kind);
  void executeOperator(PdfObject* cmd, PdfObject* args, int32_t numArgs);

  bool checkPathMemory();
  // The low-memory flag of path construction: true when the engine heap's
  // largest free block is under 3 MiB (nothing is added to the path then).
  static bool lowMemory();
  void finishPath();

  PdfGfxState* getState() { return m_state; }
  bool isOk() const { return m_state != nullptr && m_res != nullptr; }

  // Handlers (operands checked by executeOperator).
  void opNone(PdfObject* args, int32_t numArgs) {}
  void opSave(PdfObject* args, int32_t numArgs);
  void opRestore(PdfObject* args, int32_t numArgs);
  void opConcat(PdfObject* args, int32_t numArgs);
  void opSetLineWidth(PdfObject* args, int32_t numArgs);
  void opSetLineCap(PdfObject* args, int32_t numArgs);
  void opSetLineJoin(PdfObject* args, int32_t numArgs);
  void opSetMiterLimit(PdfObject* args, int32_t numArgs);
  void opSetDash(PdfObject* args, int32_t numArgs);
  void opSetFlat(PdfObject* args, int32_t numArgs);
  void opMoveTo(PdfObject* args, int32_t numArgs);
  void opLineTo(PdfObject* args, int32_t numArgs);
  void opCurveTo(PdfObject* args, int32_t numArgs);
  void opCurveTo1(PdfObject* args, int32_t numArgs);
  void opCurveTo2(PdfObject* args, int32_t numArgs);
  void opRectangle(PdfObject* args, int32_t numArgs);
  void opClosePath(PdfObject* args, int32_t numArgs);
  void opEndPath(PdfObject* args, int32_t numArgs);
  void opStroke(PdfObject* args, int32_t numArgs);
  void opCloseStroke(PdfObject* args, int32_t numArgs);
  void opFill(PdfObject* args, int32_t numArgs);
  void opEOFill(PdfObject* args, int32_t numArgs);
  void opFillStroke(PdfObject* args, int32_t numArgs);
  void opCloseFillStroke(PdfObject* args, int32_t numArgs);
  void opEOFillStroke(PdfObject* args, int32_t numArgs);
  void opCloseEOFillStroke(PdfObject* args, int32_t numArgs);
  void opClip(PdfObject* args, int32_t numArgs);
  void opEOClip(PdfObject* args, int32_t numArgs);
  void opSetFillGray(PdfObject* args, int32_t numArgs);
  void opSetStrokeGray(PdfObject* args, int32_t numArgs);
  void opSetFillRGBColor(PdfObject* args, int32_t numArgs);
  void opSetStrokeRGBColor(PdfObject* args, int32_t numArgs);
  void opSetFillCMYKColor(PdfObject* args, int32_t numArgs);
  void opSetStrokeCMYKColor(PdfObject* args, int32_t numArgs);
  void opSetFillColorSpace(PdfObject* args, int32_t numArgs);
  void opSetStrokeColorSpace(PdfObject* args, int32_t numArgs);
  void opSetFillColor(PdfObject* args, int32_t numArgs);
  void opSetStrokeColor(PdfObject* args, int32_t numArgs);
  void opSetFillColorN(PdfObject* args, int32_t numArgs);
  void opSetStrokeColorN(PdfObject* args, int32_t numArgs);
  void opBeginImage(PdfObject* args, int32_t numArgs);
  // Shadings and patterns (PdfGfxShading.cpp).
  void opShFill(PdfObject* args, int32_t numArgs);
  void fillWithPattern(bool evenOdd);
  void strokeWithPattern();
  void paintShadingPattern(PdfShadingPattern* pattern, bool stroke, bool evenOdd);
  void paintTilingPattern(PdfTilingPattern* pattern, bool stroke, bool evenOdd);
  void paintFunctionShading(PdfFunctionShading* sh);
  void paintAxialShading(PdfAxialShading* sh);
  void paintRadialShading(PdfAxialShading* sh);
  // Hands an axial or radial shading to a device that fills it through a
  // gradient: the colour stops, then one fill of the clip box; false when
  // the device declines (bands are painted then).
  bool fillShadingAsGradient(PdfAxialShading* sh, bool radial);
  void paintPatchShading(PdfPatchMeshShading* sh);
  // Graphics-state dictionaries and marked content (PdfGfxExtGState.cpp).
  void opSetExtGState(PdfObject* args, int32_t numArgs);
  void opBeginMarkedContent(PdfObject* args, int32_t numArgs);
  void opEndMarkedContent(PdfObject* args, int32_t numArgs);
  void opMarkPoint(PdfObject* args, int32_t numArgs);
  void applyExtGStateSoftMask(PdfDict* smask);
  // Runs a soft-mask group form; the device gets setSoftMask after it.
  void applySoftMask(PdfObject* streamObj, bool alpha, PdfColorSpace* blendingColorSpace,
                     bool isolated, bool knockout, PdfFunction* transferFunc,
                     const PdfColor* backdrop);
  // An annotation's appearance stream fitted to its rectangle (page
  // default user space) and its border; color (count floats) may be null.
  // With `noRotate` the appearance stays upright on a turned page (its
  // matrix becomes the page's counter-turn, unscaled); otherwise it turns
  // with the page like the rest of its content.
  void drawAnnotationAppearance(PdfObject* appearance, const PdfAnnotBorderStyle* border,
                                const float* color, int32_t colorCount, float xMin, float yMin,
                                float xMax, float yMax, bool noRotate = false);
  // XObjects (PdfGfxXObject.cpp).
  void opXObject(PdfObject* args, int32_t numArgs);
  // An image XObject or inline image: its dictionary read, its colour map
  // and masks built, the device told. ref: the resource entry, or null.
  void drawImageObject(PdfObject* ref, PdfStream* str, bool inlineImg);
  void drawFormXObject(PdfObject* streamObj);
  // Runs a form's content inside the page: its resources pushed, the state
  // saved, the matrix concatenated and the box clipped; with `group` the
  // device gets the transparency-group calls around it.
  void runForm(PdfObject* streamObj, PdfDict* resDict, const float* matrix, const float* box,
               bool group, bool softMask, PdfColorSpace* blendingColorSpace, bool isolated,
               bool knockout, bool alpha, PdfFunction* transferFunc, const PdfColor* backdrop);
  // Text (PdfGfxText.cpp).
  void opBeginText(PdfObject* args, int32_t numArgs);
  void opEndText(PdfObject* args, int32_t numArgs);
  void opSetCharSpacing(PdfObject* args, int32_t numArgs);
  void opSetFont(PdfObject* args, int32_t numArgs);
  void opSetTextLeading(PdfObject* args, int32_t numArgs);
  void opSetTextRender(PdfObject* args, int32_t numArgs);
  void opSetTextRise(PdfObject* args, int32_t numArgs);
  void opSetWordSpacing(PdfObject* args, int32_t numArgs);
  void opSetHorizScaling(PdfObject* args, int32_t numArgs);
  void opTextMove(PdfObject* args, int32_t numArgs);
  void opTextMoveSet(PdfObject* args, int32_t numArgs);
  void opSetTextMatrix(PdfObject* args, int32_t numArgs);
  void opTextNextLine(PdfObject* args, int32_t numArgs);
  void opShowText(PdfObject* args, int32_t numArgs);
  void opMoveShowText(PdfObject* args, int32_t numArgs);
  void opMoveSetShowText(PdfObject* args, int32_t numArgs);
  void opShowSpaceText(PdfObject* args, int32_t numArgs);
  void opSetCharWidth(PdfObject* args, int32_t numArgs);
  void opSetCacheDevice(PdfObject* args, int32_t numArgs);
  void showText(PdfString* s);
  void showType3Text(PdfString* s, PdfFont* font);

 private:
  void setUp(PdfXRef* xref, PdfOutputDevice* out, PdfDict* resDict, PdfCatalog* catalog, float hDPI,
             float vDPI, const float* box, int32_t rotate, bool upsideDown, bool subPage,
             int32_t pageNum, PdfAbortCheck abortCheck, void* abortData, float* visibleRect);
  void clipToBox(const float* clipBox);
  void releaseAll();
  void runLoop(bool topLevel);
  PdfRenderJob* renderJob();
  // Paints the current path: fill first (kind 1 non-zero, 2 even-odd), then
  // the stroke when asked; ends the path in every case.
  void paint(int32_t fillKind, bool stroke, bool closeFirst);
  void doFill(bool evenOdd);
  void doStroke();
  bool setDeviceColor(bool fill, PdfColorSpace* cs, PdfObject* args, int32_t numArgs);
  void setColorSpace(bool fill, PdfObject* args);
  void setColorN(bool fill, PdfObject* args, int32_t numArgs);
  void endTextPattern(bool restore);
  void collectTextPatternColor(PdfColorSpace* cs, PdfObject* args, int32_t n);
  PdfStream* buildInlineImage();
  void readInlineDict(PdfObject* dict, PdfObject* obj);
  PdfStream* finishInlineImage(PdfObject* dict, bool failed);
  // Moves the text line to (tx, ty) and the current point with it.
  void textMoveTo(double tx, double ty);
  // One flat piece of a shading (a closed polygon in user space).
  void fillPiece(const float* xs, const float* ys, int32_t n, const PdfColor& color, bool evenOdd);
  void clipToShadingBox(PdfShading* sh);
  void runShading(PdfShading* sh);
  void clipForPattern(bool stroke, bool evenOdd);
  void fillPatch(PdfPatchMeshShading* sh, const PdfPatch& p, int32_t n, int32_t depth);
  bool textPrologue();
  // The standard serif font (one reference for the caller), or null: text
  // set in a font the resources do not hold (a name they lack, or one naming
  // no dictionary) is drawn in it instead of being dropped.
  PdfFont* standInFont();

  PdfXRef* m_xref;         // borrowed
  PdfCatalog* m_catalog;   // borrowed
  PdfOutputDevice* m_out;  // borrowed
  bool m_subPage;
  bool m_textPatternActive;
  bool m_inTextObject;
  bool m_maskPatternActive;
  PdfColorSpace* m_textPatternColorSpace;
  PdfColor m_textPatternColor;
  PdfGfxResources* m_res;
  int32_t m_opCount;
  PdfGfxState* m_state;
  bool m_fontChanged;
  int32_t m_clipMode;
  float m_baseMatrix[6];
  int32_t m_formDepth;
  PdfParser* m_parser;  // the parser of the running content, or null (borrowed)
  PdfAbortCheck m_abortCheck;
  void* m_abortCheckData;
  const PdfOperatorEntry* m_opTable;  // the engine context's, or null
  bool m_pathsEnabled;
  int32_t m_shadingPieces = 0;  // pieces painted of the running shading
};
