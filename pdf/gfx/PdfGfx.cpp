/*
 * Runs PDF page content: reads objects from a parser, gathers operands until an operator name
 * comes, and calls the handler found for it in a sorted table. Handlers change the current
 * PdfGfxState and then tell the output device what changed, so the two must be kept in step by
 * every new handler. Names in the content are resolved through a chain of resource dictionaries,
 * innermost first. initPage or initForm has to succeed before runContent does anything; a null
 * m_state marks a failed set-up. Exceptions can pass through most steps, so owned objects are
 * released in catch blocks and the exception is thrown on.
 */
#include "pdf/gfx/PdfGfx.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/gfx/PdfPattern.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"
#include "pdf/gfx/PdfRenderJob.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/stream/PdfEmbeddedStream.h"
#include "pdf/stream/PdfStream.h"
#include "platform/BTime.h"

// ---- operator table ----------------------------------------------------------

namespace {

// Operand kinds as letters: b bool, i integer, n number, s string, N name,
// a array, p properties, c colour operand, - none. A short list repeats its
// last letter up to the count.
struct OperatorSource {
  const char* name;
  // Zero or more is the exact number of operands taken; a negative value is an upper limit, so -4
  // allows 0 to 4 and leaves the exact check to the handler.
  int32_t count;
  const char* kinds;
  PdfOperatorHandler handler;
  // When false, the text-only table gives this operator the handler opNone, so that it is
  // recognized but draws nothing.
  bool textOnlyKept;
};

// Must stay in strcmp order, because findOperator searches by halving: "B*" stands before "BDC"
// since '*' sorts below 'D', and capitals stand before small letters. A row in the wrong place can
// make itself or other operators impossible to find. The number of rows must equal
// kPdfOperatorCount, as FillEntry reads the name of each one.
const OperatorSource kOperators[kPdfOperatorCount] = {
    {"\"", 3, "nns", &PdfGfx::opMoveSetShowText, true},
    {"'", 1, "s", &PdfGfx::opMoveShowText, true},
    {"B", 0, "-", &PdfGfx::opFillStroke, false},
    {"B*", 0, "-", &PdfGfx::opEOFillStroke, false},
    {"BDC", 2, "Np", &PdfGfx::opBeginMarkedContent, true},
    {"BI", 0, "-", &PdfGfx::opBeginImage, true},
    {"BMC", 1, "N", &PdfGfx::opNone, true},
    {"BT", 0, "-", &PdfGfx::opBeginText, true},
    {"BX", 0, "-", &PdfGfx::opNone, true},
    {"CS", 1, "N", &PdfGfx::opSetStrokeColorSpace, true},
    {"DP", 2, "Np", &PdfGfx::opMarkPoint, false},
    {"Do", 1, "N", &PdfGfx::opXObject, true},
    {"EI", 0, "-", &PdfGfx::opNone, true},
    {"EMC", 0, "-", &PdfGfx::opEndMarkedContent, true},
    {"ET", 0, "-", &PdfGfx::opEndText, true},
    {"EX", 0, "-", &PdfGfx::opNone, true},
    {"F", 0, "-", &PdfGfx::opFill, false},
    {"G", 1, "n", &PdfGfx::opSetStrokeGray, true},
    {"ID", 0, "-", &PdfGfx::opNone, true},
    {"J", 1, "i", &PdfGfx::opSetLineCap, false},
    {"K", 4, "n", &PdfGfx::opSetStrokeCMYKColor, true},
    {"M", 1, "n", &PdfGfx::opSetMiterLimit, false},
    {"MP", 1, "N", &PdfGfx::opMarkPoint, false},
    {"Q", 0, "-", &PdfGfx::opRestore, true},
    {"RG", 3, "n", &PdfGfx::opSetStrokeRGBColor, true},
    {"S", 0, "-", &PdfGfx::opStroke, false},
    {"SC", -4, "n", &PdfGfx::opSetStrokeColor, true},
    {"SCN", -33, "c", &PdfGfx::opSetStrokeColorN, true},
    {"T*", 0, "-", &PdfGfx::opTextNextLine, true},
    {"TD", 2, "n", &PdfGfx::opTextMoveSet, true},
    {"TJ", 1, "a", &PdfGfx::opShowSpaceText, true},
    {"TL", 1, "n", &PdfGfx::opSetTextLeading, true},
    {"Tc", 1, "n", &PdfGfx::opSetCharSpacing, true},
    {"Td", 2, "n", &PdfGfx::opTextMove, true},
    {"Tf", 2, "Nn", &PdfGfx::opSetFont, true},
    {"Tj", 1, "s", &PdfGfx::opShowText, true},
    {"Tm", 6, "n", &PdfGfx::opSetTextMatrix, true},
    {"Tr", 1, "i", &PdfGfx::opSetTextRender, true},
    {"Ts", 1, "n", &PdfGfx::opSetTextRise, true},
    {"Tw", 1, "n", &PdfGfx::opSetWordSpacing, true},
    {"Tz", 1, "n", &PdfGfx::opSetHorizScaling, true},
    {"W", 0, "-", &PdfGfx::opClip, false},
    {"W*", 0, "-", &PdfGfx::opEOClip, false},
    {"b", 0, "-", &PdfGfx::opCloseFillStroke, false},
    {"b*", 0, "-", &PdfGfx::opCloseEOFillStroke, false},
    {"c", 6, "n", &PdfGfx::opCurveTo, false},
    {"cm", 6, "n", &PdfGfx::opConcat, true},
    {"cs", 1, "N", &PdfGfx::opSetFillColorSpace, true},
    {"d", 2, "an", &PdfGfx::opSetDash, false},
    {"d0", 2, "n", &PdfGfx::opSetCharWidth, false},
    {"d1", 6, "n", &PdfGfx::opSetCacheDevice, false},
    {"f", 0, "-", &PdfGfx::opFill, false},
    {"f*", 0, "-", &PdfGfx::opEOFill, false},
    {"g", 1, "n", &PdfGfx::opSetFillGray, true},
    {"gs", 1, "N", &PdfGfx::opSetExtGState, true},
    {"h", 0, "-", &PdfGfx::opClosePath, false},
    {"i", 1, "n", &PdfGfx::opSetFlat, false},
    {"j", 1, "i", &PdfGfx::opSetLineJoin, false},
    {"k", 4, "n", &PdfGfx::opSetFillCMYKColor, true},
    {"l", 2, "n", &PdfGfx::opLineTo, false},
    {"m", 2, "n", &PdfGfx::opMoveTo, false},
    {"n", 0, "-", &PdfGfx::opEndPath, false},
    {"q", 0, "-", &PdfGfx::opSave, true},
    {"re", 4, "n", &PdfGfx::opRectangle, false},
    {"rg", 3, "n", &PdfGfx::opSetFillRGBColor, true},
    {"ri", 1, "N", &PdfGfx::opNone, false},
    {"s", 0, "-", &PdfGfx::opCloseStroke, false},
    {"sc", -4, "n", &PdfGfx::opSetFillColor, true},
    {"scn", -33, "c", &PdfGfx::opSetFillColorN, true},
    {"sh", 1, "N", &PdfGfx::opShFill, false},
    {"v", 4, "n", &PdfGfx::opCurveTo1, false},
    {"w", 1, "n", &PdfGfx::opSetLineWidth, false},
    {"y", 4, "n", &PdfGfx::opCurveTo2, false},
};

// The letter '-' ends in the default, opkNone, a kind that checkOperand refuses for any object.
PdfOperandKind KindOf(char c) {
  switch (c) {
    case 'b':
      return opkBool;
    case 'i':
      return opkInt;
    case 'n':
      return opkNum;
    case 's':
      return opkString;
    case 'N':
      return opkName;
    case 'a':
      return opkArray;
    case 'p':
      return opkProps;
    case 'c':
      return opkColor;
    default:
      return opkNone;
  }
}

void FillEntry(PdfOperatorEntry* e, const OperatorSource& src, bool textOnly) {
  std::memset(e->name, 0, sizeof(e->name));
  // Three characters are enough for the longest names, such as BDC and SCN.
  std::strncpy(e->name, src.name, 3);
  e->operandCount = src.count;
  size_t len = std::strlen(src.kinds);
  for (int32_t k = 0; k < kPdfMaxOperands; ++k) {
    // Fills every operand position: "nns" gives n, n, s and then s to the end, and "n" alone
    // covers the six numbers of cm. The list must not be empty, as len - 1 would then wrap round.
    e->operandKinds[k] = KindOf(src.kinds[static_cast<size_t>(k) < len ? k : len - 1]);
  }
  // Name, count and kinds are the same in both tables, so operands are checked alike whether or
  // not the operator does anything.
  e->handler = textOnly && !src.textOnlyKept ? &PdfGfx::opNone : src.handler;
}

float Num(const PdfObject& o) { return static_cast<float>(o.getNum()); }

PdfColorComp ToColorComp(const PdfObject& o) {
  // Colour components are kept in units of 1/65536, so 0.5 becomes 32768 and 1 becomes 65536.
  return static_cast<PdfColorComp>(static_cast<float>(o.getNum()) * 65536);
}

}  // namespace

// Fills both tables that belong to the context. setUp later points m_opTable at one of them, so
// this has to run before any content is run; without a table no operator is found.
void PdfGfx::buildOperatorTables(KrEngineContext* context) {
  PdfOperatorTable* t = context != nullptr ? context->m_pPdfOperatorTable : nullptr;
  if (t == nullptr) return;
  for (int32_t i = 0; i < kPdfOperatorCount; ++i) {
    FillEntry(&t->m_full[i], kOperators[i], false);
    FillEntry(&t->m_textOnly[i], kOperators[i], true);
  }
}

const PdfOperatorEntry* PdfGfx::findOperator(const char* name) const {
  if (m_opTable == nullptr) return nullptr;
  // lo and hi lie just outside the range still open, starting at -1 and the count. mid therefore
  // is a valid index each time, and the search ends when nothing is left between the two.
  int32_t lo = -1, hi = kPdfOperatorCount;
  while (hi - lo > 1) {
    int32_t mid = (lo + hi) / 2;
    int cmp = std::strcmp(m_opTable[mid].name, name);
    if (cmp == 0) return &m_opTable[mid];
    if (cmp < 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

// Two kinds accept more than one type: properties may be a dictionary or a name to look up in the
// resources, and a colour operand may be a number or a pattern name.
bool PdfGfx::checkOperand(const PdfObject* obj, PdfOperandKind kind) {
  switch (kind) {
    case opkBool:
      return obj->isBool();
    case opkInt:
      return obj->isInt();
    case opkNum:
      return obj->isNum();
    case opkString:
      return obj->isString();
    case opkName:
      return obj->isName();
    case opkArray:
      return obj->isArray();
    case opkProps:
      return obj->isDict() || obj->isName();
    case opkColor:
      return obj->isNum() || obj->isName();
    default:
      return false;
  }
}

// Finds the operator, checks count and kinds, and only then calls the handler, so handlers can
// read args[0] up to their fixed count without a test. Unknown operators and unsuitable operands
// are skipped without an error. The operands stay the property of runLoop, which frees them
// afterwards.
void PdfGfx::executeOperator(PdfObject* cmd, PdfObject* args, int32_t numArgs) {
  const PdfOperatorEntry* op = findOperator(cmd->cmd);
  if (op == nullptr) return;
  PdfObject* used = args;
  if (op->operandCount >= 0) {
    if (numArgs < op->operandCount) return;
    // With too many operands the last ones count: "1 2 3 m" has one too many, so the handler gets
    // 2 and 3.
    used = args + (numArgs - op->operandCount);
    numArgs = op->operandCount;
  } else if (numArgs > -op->operandCount) {
    return;
  }
  for (int32_t i = 0; i < numArgs; ++i) {
    if (!checkOperand(&used[i], op->operandKinds[i])) return;
  }
  (this->*op->handler)(used, numArgs);
}

// ---- resources ---------------------------------------------------------------

PdfGfxResources::PdfGfxResources(PdfXRef* xref, PdfDict* resDict, PdfGfxResources* next)
    : m_fonts(nullptr), m_next(next) {
  // The slots are made null before anything can fail, since release frees all of them even if read
  // stopped halfway.
  m_xObjects.initNull();
  m_colorSpaces.initNull();
  m_patterns.initNull();
  m_shadings.initNull();
  m_extGStates.initNull();
  m_properties.initNull();
  if (resDict == nullptr) return;
  PdfObject font;
  // An exception in a constructor means that the destructor is not run, so what was read so far is
  // released by hand. font is declared outside read so that it can be freed here too.
  try {
    read(xref, resDict, &font);
  } catch (...) {
    font.free();
    release();
    throw;
  }
}

void PdfGfxResources::read(PdfXRef* xref, PdfDict* resDict, PdfObject* fontObj) {
  PdfObject& font = *fontObj;
  // Looked up without following a reference, because PdfFontDict is also given the reference of
  // the font dictionary when there is one; a direct dictionary passes null instead.
  resDict->lookupNF("Font", &font);
  if (font.isRef()) {
    PdfObject fetched;
    font.fetch(xref, &fetched);
    if (fetched.isDict()) {
      // fetched exists only in this block, out of the constructor's reach, so it has to be freed
      // here before the exception goes on.
      try {
        m_fonts = new PdfFontDict(xref, &font.ref, fetched.dict);
      } catch (...) {
        fetched.free();
        throw;
      }
    }
    fetched.free();
  } else if (font.isDict()) {
    m_fonts = new PdfFontDict(xref, nullptr, font.dict);
  }
  font.free();
  resDict->lookup("XObject", &m_xObjects);
  resDict->lookup("ColorSpace", &m_colorSpaces);
  resDict->lookup("Pattern", &m_patterns);
  resDict->lookup("Shading", &m_shadings);
  resDict->lookup("ExtGState", &m_extGStates);
  resDict->lookup("Properties", &m_properties);
}

PdfGfxResources::~PdfGfxResources() { release(); }

void PdfGfxResources::release() {
  delete m_fonts;
  m_xObjects.free();
  m_colorSpaces.free();
  m_patterns.free();
  m_shadings.free();
  m_extGStates.free();
  m_properties.free();
}

PdfObject* PdfGfxResources::lookup(PdfObject PdfGfxResources::*slot, const char* name,
                                   PdfObject* obj, bool fetch) {
  // Goes from this level outwards and stops at the first dictionary that has the key, even if its
  // value then turns out to be null. An inner entry thus hides an outer one of the same name. slot
  // chooses which of the dictionaries is searched, and fetch whether a reference is followed or
  // returned as it is.
  for (PdfGfxResources* r = this; r != nullptr; r = r->m_next) {
    PdfObject& dict = r->*slot;
    if (!dict.isDict() || !dict.dict->hasKey(name)) continue;
    return fetch ? dict.dict->lookup(name, obj) : dict.dict->lookupNF(name, obj);
  }
  return obj->initNull();
}

PdfFont* PdfGfxResources::findFont(const char* name) {
  for (PdfGfxResources* r = this; r != nullptr; r = r->m_next) {
    if (r->m_fonts == nullptr) continue;
    // Unlike lookup, a font that this level does not deliver is still looked for further out.
    if (PdfFont* f = r->m_fonts->lookup(name)) return f;
  }
  return nullptr;
}

// Lets a caller tell a font that is there but cannot be read from a name that findFont does not
// know; one level reporting it is enough.
bool PdfGfxResources::fontUnreadable(const char* name) {
  for (PdfGfxResources* r = this; r != nullptr; r = r->m_next) {
    if (r->m_fonts == nullptr) continue;
    if (r->m_fonts->unreadable(name)) return true;
  }
  return false;
}

PdfObject* PdfGfxResources::findXObject(const char* name, PdfObject* obj) {
  return lookup(&PdfGfxResources::m_xObjects, name, obj, true);
}

PdfObject* PdfGfxResources::findXObjectRef(const char* name, PdfObject* obj) {
  return lookup(&PdfGfxResources::m_xObjects, name, obj, false);
}

PdfObject* PdfGfxResources::findColorSpace(const char* name, PdfObject* obj) {
  return lookup(&PdfGfxResources::m_colorSpaces, name, obj, true);
}


PdfObject* PdfGfxResources::findExtGState(const char* name, PdfObject* obj) {
  return lookup(&PdfGfxResources::m_extGStates, name, obj, true);
}

PdfObject* PdfGfxResources::findPropertiesRef(const char* name, PdfObject* obj) {
  return lookup(&PdfGfxResources::m_properties, name, obj, false);
}

// ---- set-up and destruction ----------------------------------------------------

PdfGfx::PdfGfx()
    : m_xref(nullptr),
      m_catalog(nullptr),
      m_out(nullptr),
      m_subPage(false),
      m_textPatternActive(false),
      m_inTextObject(false),
      m_maskPatternActive(false),
      m_textPatternColorSpace(nullptr),
      m_res(nullptr),
      m_opCount(0),
      m_state(nullptr),
      m_fontChanged(false),
      m_clipMode(0),
      m_formDepth(0),
      m_parser(nullptr),
      m_abortCheck(nullptr),
      m_abortCheckData(nullptr),
      m_opTable(nullptr),
      m_pathsEnabled(true) {
  std::memset(&m_textPatternColor, 0, sizeof(m_textPatternColor));
  for (int i = 0; i < 6; ++i) m_baseMatrix[i] = (i == 0 || i == 3) ? 1.0f : 0.0f;
}

// Saved states still open, as when content has more q than Q, are closed through
// restoreGraphicsState so that the device sees each restore before the page ends. endPage matches
// the startPage of setUp, which a sub-page never called. After a failed set-up m_state is null and
// the device is left alone.
PdfGfx::~PdfGfx() {
  if (m_state != nullptr) {
    while (m_state->hasSaves()) restoreGraphicsState();
    if (!m_subPage && m_out != nullptr) m_out->endPage();
  }
  releaseAll();
}

// Also used when set-up fails. Leaves the pointers null, so a second call, such as the one from
// the destructor, does nothing more, and m_state tells callers that there is no page.
void PdfGfx::releaseAll() {
  while (m_res != nullptr) popResources();
  delete m_state;
  m_state = nullptr;
  delete m_textPatternColorSpace;
  m_textPatternColorSpace = nullptr;
}

void PdfGfx::setUp(PdfXRef* xref, PdfOutputDevice* out, PdfDict* resDict, PdfCatalog* catalog,
                   float hDPI, float vDPI, const float* box, int32_t rotate, bool upsideDown,
                   bool subPage, int32_t pageNum, PdfAbortCheck abortCheck, void* abortData,
                   float* visibleRect) {
  m_xref = xref;
  m_catalog = catalog;
  m_out = out;
  m_subPage = subPage;
  KrEngineContext* ctx = KrGetContext();
  PdfOperatorTable* tables = ctx != nullptr ? ctx->m_pPdfOperatorTable : nullptr;
  // A device that wants only text gets the table in which path and painting operators do nothing.
  if (tables != nullptr) m_opTable = out->wantsNonText() ? tables->m_full : tables->m_textOnly;
  m_textPatternActive = m_inTextObject = m_maskPatternActive = false;
  try {
    m_res = new PdfGfxResources(xref, resDict, nullptr);
    m_state = m_res != nullptr ? new PdfGfxState(hDPI, vDPI, box, rotate, upsideDown, visibleRect)
                               : nullptr;
    // Failure is reported by leaving m_state null, which initPage and initForm test right after
    // the call.
    if (m_res == nullptr || m_state == nullptr || m_state->m_path == nullptr) {
      PdfSetError(-1);
      releaseAll();
      return;
    }
    // startPage comes first, then the default matrix, then the whole state, so the device knows
    // its page before it receives values for it. A sub-page draws into a page that is already
    // under way and sends none of this.
    if (!subPage) {
      out->startPage(pageNum, m_state);
      out->setDefaultMatrix(m_state->m_ctm);
      out->refreshAllState(m_state);
    }
    m_fontChanged = false;
    m_clipMode = 0;
    // Keeps the matrix as it is before any cm operator of the content has changed it.
    std::memcpy(m_baseMatrix, m_state->m_ctm, sizeof(m_baseMatrix));
    m_formDepth = 0;
    m_abortCheck = abortCheck;
    m_abortCheckData = abortData;
  } catch (...) {
    if (m_state != nullptr) {
      while (m_state->hasSaves()) m_state = m_state->restore();
    }
    releaseAll();
    throw;
  }
}

void PdfGfx::clipToBox(const float* clipBox) {
  if (clipBox == nullptr || m_state == nullptr) return;
  if (!checkPathMemory()) return;
  PdfPath* path = m_state->m_path;
  // When no free block of 3 MiB is left, the box is not added and the content runs without this
  // clip.
  path->m_dropped = KrHeapLargestBlock() < 3145728 ? 1 : 0;
  if (!path->m_dropped) {
    // The box holds two opposite corners, so [0 0 612 792] gives the path (0,0), (612,0),
    // (612,792), (0,792).
    path->moveTo(clipBox[0], clipBox[1]);
    path->lineTo(clipBox[2], clipBox[1]);
    path->lineTo(clipBox[2], clipBox[3]);
    path->lineTo(clipBox[0], clipBox[3]);
    path->close();
    // The state takes the clip first, because the device is handed that state to read it from.
    m_state->clip();
    m_out->clip(m_state);
  }
  // Otherwise the box would still be part of the path when the first painting operator comes.
  m_state->clearPath();
}

void PdfGfx::initPage(PdfXRef* xref, PdfOutputDevice* out, int32_t pageNum, PdfDict* resDict,
                      PdfCatalog* catalog, float hDPI, float vDPI, const float* box,
                      const float* clipBox, int32_t rotate, PdfAbortCheck abortCheck,
                      void* abortData, float* visibleRect) {
  // The device decides whether y runs downwards. The false after it marks a page of its own, so
  // setUp calls startPage, which the destructor answers with endPage.
  setUp(xref, out, resDict, catalog, hDPI, vDPI, box, rotate, out->isTopDown(), false, pageNum,
        abortCheck, abortData, visibleRect);
  if (m_state == nullptr) return;
  try {
    clipToBox(clipBox);
  } catch (...) {
    while (m_state->hasSaves()) m_state = m_state->restore();
    releaseAll();
    throw;
  }
}

void PdfGfx::initForm(PdfXRef* xref, PdfOutputDevice* out, PdfDict* resDict, PdfCatalog* catalog,
                      const float* box, const float* clipBox, PdfAbortCheck abortCheck,
                      void* abortData, float* visibleRect) {
  // A form is set up at 72 dpi, which matches PDF's default unit of 1/72 inch, without rotation or
  // flipping. As a sub-page it neither starts nor ends a page on the device.
  setUp(xref, out, resDict, catalog, 72, 72, box, 0, false, true, 0, abortCheck, abortData,
        visibleRect);
  if (m_state == nullptr) return;
  try {
    clipToBox(clipBox);
  } catch (...) {
    while (m_state->hasSaves()) m_state = m_state->restore();
    releaseAll();
    throw;
  }
}

// Puts a new level in front of the chain, so its names win and missing ones are still found
// further out. Each push needs a popResources once the content it serves has been run; releaseAll
// removes any levels left over.
void PdfGfx::pushResources(PdfDict* resDict) {
  PdfGfxResources* r = new PdfGfxResources(m_xref, resDict, m_res);
  if (r == nullptr) {
    PdfSetError(-1);
    return;
  }
  m_res = r;
}

void PdfGfx::popResources() {
  if (m_res == nullptr) return;
  // The next level is read before the delete, since the pointer to it lives in the level being
  // deleted.
  PdfGfxResources* next = m_res->getNext();
  delete m_res;
  m_res = next;
}

// ---- running content -------------------------------------------------------------

int32_t PdfGfx::runContent(PdfObject* obj, bool topLevel) {
  if (m_state == nullptr || m_res == nullptr) return 0;
  // All parts are checked before anything is drawn: one element that is not a stream rejects the
  // whole array, so a page is not left half run. An empty array is a valid blank page and returns
  // 1.
  if (obj->isArray()) {
    for (int32_t i = 0; i < obj->array->getLength(); ++i) {
      PdfObject e;
      obj->array->get(i, &e);
      bool stream = e.isStream();
      e.free();
      if (!stream) return 0;
    }
    if (obj->array->getLength() == 0) return 1;
  } else if (!obj->isStream()) {
    return 0;
  }
  PdfLexer* lexer = new PdfLexer(m_xref, obj);
  if (lexer == nullptr) return 0;
  // A lexer whose first stream cannot be read has nothing to run.
  if (lexer->getStream() == nullptr) {
    delete lexer;
    return 0;
  }
  PdfParser* parser = nullptr;
  try {
    // From here on the lexer goes with the parser: later paths delete only the parser, while a
    // parser that could not be made leaves the lexer to be deleted here.
    parser = new PdfParser(m_xref, lexer, false);
  } catch (...) {
    delete lexer;
    throw;
  }
  if (parser == nullptr) {
    delete lexer;
    return 0;
  }
  // Content can be run from inside an operator of other content. The outer parser is put back on
  // both ways out, as the outer loop goes on reading through m_parser, and inline images read
  // their data from it.
  PdfParser* outer = m_parser;
  m_parser = parser;
  try {
    runLoop(topLevel);
  } catch (...) {
    delete parser;
    m_parser = outer;
    throw;
  }
  delete parser;
  m_parser = outer;
  return 1;
}

PdfRenderJob* PdfGfx::renderJob() {
  // The device's own job: the PDF views stop a drawing through their
  // layout's cancel flag and keep no render job besides it, so a device
  // without one runs to its end.
  return m_out != nullptr ? m_out->m_renderJob : nullptr;
}

// Objects that are not commands wait in args; a command runs with them, and then they are freed,
// whether or not the operator was known. Operands left over at the end are freed without effect. A
// set stop flag ends the loop early but still goes through the normal clean-up and the last flush.
void PdfGfx::runLoop(bool topLevel) {
  PdfObject args[kPdfMaxOperands];
  int32_t numArgs = 0;
  PdfObject obj;
  m_opCount = 0;
  m_parser->getObj(&obj);
  PdfRenderJob* job = renderJob();
  try {
    uint32_t start = BGetTickCount();
    int64_t accounted = 0;
    // Counts objects rather than operators, so content made up of operands alone comes to an end
    // as well.
    int32_t budget = kPdfMaxContentObjects;
    while (!obj.isEOF()) {
      if (job != nullptr && job->m_stop.load(std::memory_order_relaxed) != 0) break;
      if (obj.isCmd()) {
        executeOperator(&obj, args, numArgs);
        obj.free();
        for (int32_t i = 0; i < numArgs; ++i) args[i].free();
        numArgs = 0;
        ++m_opCount;
        // Up to here the time budget is checked at the 1000th operator. Past 2000 the clock is
        // asked after each operator, and a flush sets the count back to 0, so long content reaches
        // the device in portions.
        if (m_opCount >= 2000) {
          int64_t elapsed = BGetElapsedTime(start);
          if (elapsed - accounted > 0) {
            PdfCheckTimeBudget();
            accounted += elapsed;
            m_out->flush();
            m_opCount = 0;
            PdfCheckTimeBudget();
          } else if (m_opCount % 1000 == 0) {
            PdfCheckTimeBudget();
          }
        } else if (m_opCount % 1000 == 0) {
          PdfCheckTimeBudget();
          PdfProgressStep();
        }
      } else if (numArgs < kPdfMaxOperands) {
        // The object moves into args by plain assignment. initNone then makes obj forget the
        // value, which would otherwise be freed twice.
        args[numArgs++] = obj;
        obj.initNone();
      } else {
        // Once args is full, further operands are dropped and the first kPdfMaxOperands are kept.
        obj.free();
      }
      if (--budget <= 0) break;
      m_parser->getObj(&obj);
    }
  } catch (...) {
    obj.free();
    for (int32_t i = 0; i < numArgs; ++i) args[i].free();
    throw;
  }
  obj.free();
  for (int32_t i = 0; i < numArgs; ++i) args[i].free();
  // A count above 0 means that operators have run since the last flush. Nested content leaves
  // flushing to the outer run.
  if (topLevel && m_opCount > 0) m_out->flush();
}

// ---- graphics state ------------------------------------------------------------

void PdfGfx::saveGraphicsState() {
  // The device saves first, while m_state is still the state being saved. If save gives null, the
  // current state stays in use and the error word is set.
  m_out->saveState(m_state);
  PdfGfxState* s = m_state->save();
  if (s != nullptr) {
    m_state = s;
  } else {
    PdfSetError(-1);
  }
}

void PdfGfx::restoreGraphicsState() {
  // The state goes back first, so that the device receives the restored values and not those being
  // dropped. The old m_state pointer must not be used after this.
  m_state = m_state->restore();
  m_out->restoreState(m_state);
}

void PdfGfx::opSave(PdfObject* args, int32_t numArgs) { saveGraphicsState(); }

void PdfGfx::opRestore(PdfObject* args, int32_t numArgs) { restoreGraphicsState(); }

void PdfGfx::opConcat(PdfObject* args, int32_t numArgs) {
  float m[6];
  for (int i = 0; i < 6; ++i) m[i] = Num(args[i]);
  // The state is multiplied first; the device gets both the new total and the single matrix. The
  // size of glyphs on the device depends on the matrix too, hence the font flag.
  m_state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
  m_out->updateCTM(m_state, m);
  m_fontChanged = true;
}

// ---- line parameters ---------------------------------------------------------------

void PdfGfx::opSetLineWidth(PdfObject* args, int32_t numArgs) {
  m_state->m_lineWidth = Num(args[0]);
  m_out->updateLineWidth(m_state);
}

void PdfGfx::opSetLineCap(PdfObject* args, int32_t numArgs) {
  m_state->m_lineCap = args[0].intg;
  m_out->updateLineCap(m_state);
}

void PdfGfx::opSetLineJoin(PdfObject* args, int32_t numArgs) {
  m_state->m_lineJoin = args[0].intg;
  m_out->updateLineJoin(m_state);
}

void PdfGfx::opSetMiterLimit(PdfObject* args, int32_t numArgs) {
  m_state->m_miterLimit = Num(args[0]);
  m_out->updateMiterLimit(m_state);
}

void PdfGfx::opSetFlat(PdfObject* args, int32_t numArgs) {
  double v = args[0].getNum();
  // Saturated: a flatness beyond the int range is no flatness anyone asks for.
  m_state->m_flatness = v >= 2147483647.0    ? 2147483647
                        : v <= -2147483647.0 ? -2147483647
                                             : static_cast<int32_t>(v);
  m_out->updateFlatness(m_state);
}

// Builds the dash lengths in a new array that is handed to the state and not freed here after
// that. An entry that is not a number counts as 0. An empty array gives a null pointer with length
// 0, which in PDF means a solid line.
void PdfGfx::opSetDash(PdfObject* args, int32_t numArgs) {
  PdfArray* a = args[0].array;
  int32_t length = a->getLength();
  float* dash = nullptr;
  if (length > 0) {
    dash = static_cast<float*>(PdfMem::allocArray(length, sizeof(float)));
    if (dash == nullptr) {
      PdfSetError(-1);
      return;
    }
    try {
      for (int32_t i = 0; i < length; ++i) {
        PdfObject e;
        a->get(i, &e);
        dash[i] = e.isNum() ? static_cast<float>(e.getNum()) : 0;
        e.free();
      }
    } catch (...) {
      PdfMem::free(dash);
      throw;
    }
  }
  m_state->setLineDash(dash, length, Num(args[1]));
  m_out->updateLineDash(m_state);
}

// ---- path construction -----------------------------------------------------------

bool PdfGfx::checkPathMemory() {
  KrEngineContext* ctx = KrGetContext();
  // Without an engine heap there is nothing to guard.
  if (ctx == nullptr || ctx->m_pHeap == nullptr) return true;
  // Works out how much memory must stay free: a quarter of what is free, at least 1 MiB and at
  // most twice the screen's size plus 1 MiB. With 64 MiB free and a 1024 x 768 screen at 32 bits
  // (3 MiB), the quarter is 16 MiB and the cap 8 MiB, so need is 8 MiB.
  int64_t freeBytes = KrHeapFreeTotal();
  int32_t depth = ctx->m_nColorDepth < 8 ? 8 : ctx->m_nColorDepth;
  int64_t screen = static_cast<int64_t>(depth / 8) * KrGetScreenWidthPx() * KrGetScreenHeightPx();
  int64_t need = freeBytes / 4 > 1048576 ? freeBytes / 4 : 1048576;
  if (need > 2 * (screen + 1048576)) need = 2 * (screen + 1048576);
  if (freeBytes < need) {
    PdfSetError(-1);
    KrTerminate();
    // Stops moves, lines and curves for the rest of this object's content, since no method here
    // switches them on again.
    m_pathsEnabled = false;
    return false;
  }
  PdfPath* path = m_state->m_path;
  // Allows 80 path entries for each whole free MiB: with 10 MiB free, a path of more than 800 is
  // not extended. This sets no error, unlike the case above.
  if (path != nullptr && path->m_count > 80 * (freeBytes / 1048576)) {
    m_pathsEnabled = false;
    return false;
  }
  return true;
}

// Looks at the largest single block, where checkPathMemory looks at the total: a heap can have
// much free memory and still no piece of 3 MiB.
bool PdfGfx::lowMemory() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pHeap == nullptr) return false;
  return KrHeapLargestBlock() < 3145728;
}

void PdfGfx::opMoveTo(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (!m_pathsEnabled || path == nullptr || !checkPathMemory()) return;
  // Decided anew at each move and read by the segments that follow, so with too little memory the
  // whole subpath is left out instead of being drawn with pieces missing.
  path->m_dropped = lowMemory() ? 1 : 0;
  if (path->m_dropped) return;
  m_state->m_curX = Num(args[0]);
  m_state->m_curY = Num(args[1]);
  path->moveTo(m_state->m_curX, m_state->m_curY);
}

void PdfGfx::opLineTo(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  // A line needs a current point to start from; content that begins a path with l instead of m or
  // re has this segment ignored.
  if (!m_pathsEnabled || path == nullptr || !checkPathMemory() || !path->isCurPt()) return;
  if (path->m_dropped) return;
  m_state->m_curX = Num(args[0]);
  m_state->m_curY = Num(args[1]);
  path->lineTo(m_state->m_curX, m_state->m_curY);
}

void PdfGfx::opCurveTo(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (!m_pathsEnabled || path == nullptr || !checkPathMemory() || !path->isCurPt()) return;
  m_state->m_curX = Num(args[4]);
  m_state->m_curY = Num(args[5]);
  if (path->m_dropped) return;
  path->curveTo(Num(args[0]), Num(args[1]), Num(args[2]), Num(args[3]), Num(args[4]), Num(args[5]));
}

void PdfGfx::opCurveTo1(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (!m_pathsEnabled || path == nullptr || !checkPathMemory() || !path->isCurPt()) return;
  if (path->m_dropped) return;
  // In this form the first control point is the current point, so it must be read before m_curX
  // and m_curY take the new end.
  float x0 = m_state->m_curX, y0 = m_state->m_curY;
  m_state->m_curX = Num(args[2]);
  m_state->m_curY = Num(args[3]);
  path->curveTo(x0, y0, Num(args[0]), Num(args[1]), Num(args[2]), Num(args[3]));
}

void PdfGfx::opCurveTo2(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (!m_pathsEnabled || path == nullptr || !checkPathMemory() || !path->isCurPt()) return;
  if (path->m_dropped) return;
  // Here the second control point is the end point, which is why x3, y3 is passed twice. The
  // operands hold only the first control point and the end.
  float x3 = Num(args[2]), y3 = Num(args[3]);
  m_state->m_curX = x3;
  m_state->m_curY = y3;
  path->curveTo(Num(args[0]), Num(args[1]), x3, y3, x3, y3);
}

void PdfGfx::opRectangle(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (path == nullptr) return;
  path->m_dropped = lowMemory() ? 1 : 0;
  if (path->m_dropped) return;
  float x = Num(args[0]), y = Num(args[1]), w = Num(args[2]), h = Num(args[3]);
  // "10 20 30 40 re" gives (10,20), (40,20), (40,60), (10,60) and back to the start. A negative
  // width or height needs no special case; it only turns the direction round.
  path->moveTo(x, y);
  path->lineTo(x + w, y);
  path->lineTo(x + w, y + h);
  path->lineTo(x, y + h);
  m_state->closePath();
}

void PdfGfx::opClosePath(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  // Closing needs a current point, and a dropped path has no segments of its own to close.
  if (path == nullptr || !path->isCurPt() || path->m_dropped) return;
  m_state->closePath();
}

// The last step of each painting operator and of n. PDF lets W take effect only after the path has
// been painted, so the clip is made here, and the path is cleared afterwards because clip still
// needs it.
void PdfGfx::finishPath() {
  PdfPath* path = m_state->m_path;
  if (path != nullptr && path->isCurPt() && m_clipMode != 0) {
    m_state->clip();
    if (m_clipMode == 1) {
      m_out->clip(m_state);
    } else {
      m_out->eoClip(m_state);
    }
  }
  m_clipMode = 0;
  m_state->clearPath();
}

// Only notes the rule, 1 for nonzero winding and 2 for even-odd; the path is still to be painted,
// and finishPath then makes the clip.
void PdfGfx::opClip(PdfObject* args, int32_t numArgs) { m_clipMode = 1; }
void PdfGfx::opEOClip(PdfObject* args, int32_t numArgs) { m_clipMode = 2; }

// ---- painting ----------------------------------------------------------------

void PdfGfx::doFill(bool evenOdd) {
  // A pattern has no single colour that the device could fill with, so the pattern code paints
  // inside the path instead.
  if (m_state->m_fillColorSpace != nullptr && m_state->m_fillColorSpace->getMode() == csPattern) {
    fillWithPattern(evenOdd);
    return;
  }
  if (evenOdd) {
    m_out->eoFill(m_state);
  } else {
    m_out->fill(m_state, 0, 1);
  }
}

void PdfGfx::doStroke() {
  if (m_state->m_strokeColorSpace != nullptr &&
      m_state->m_strokeColorSpace->getMode() == csPattern) {
    strokeWithPattern();
    return;
  }
  m_out->stroke(m_state);
}

// Common body of the painting operators. fillKind is 0 for no fill, 1 for nonzero winding and 2
// for even-odd, so b* becomes paint(2, true, true). The fill comes before the stroke, which then
// lies on top of it.
void PdfGfx::paint(int32_t fillKind, bool stroke, bool closeFirst) {
  PdfPath* path = m_state->m_path;
  if (path == nullptr || !path->isCurPt()) return;
  if (closeFirst && !path->m_dropped) m_state->closePath();
  try {
    if (m_state->m_path->m_count > 0) {
      if (fillKind != 0) doFill(fillKind == 2);
      if (stroke) doStroke();
    }
  } catch (...) {
    // Even after an exception the path and the waiting clip must be used up, or they would leak
    // into the next path.
    finishPath();
    throw;
  }
  finishPath();
}

void PdfGfx::opEndPath(PdfObject* args, int32_t numArgs) {
  PdfPath* path = m_state->m_path;
  if (path == nullptr || !path->isCurPt()) return;
  // Paints nothing; together with W before it, this is how content sets a clip without drawing.
  finishPath();
}

void PdfGfx::opStroke(PdfObject* args, int32_t numArgs) { paint(0, true, false); }
void PdfGfx::opCloseStroke(PdfObject* args, int32_t numArgs) { paint(0, true, true); }
void PdfGfx::opFill(PdfObject* args, int32_t numArgs) { paint(1, false, false); }
void PdfGfx::opEOFill(PdfObject* args, int32_t numArgs) { paint(2, false, false); }
void PdfGfx::opFillStroke(PdfObject* args, int32_t numArgs) { paint(1, true, false); }
void PdfGfx::opCloseFillStroke(PdfObject* args, int32_t numArgs) { paint(1, true, true); }
void PdfGfx::opEOFillStroke(PdfObject* args, int32_t numArgs) { paint(2, true, false); }
void PdfGfx::opCloseEOFillStroke(PdfObject* args, int32_t numArgs) { paint(2, true, true); }

// ---- colour ------------------------------------------------------------------

bool PdfGfx::setDeviceColor(bool fill, PdfColorSpace* cs, PdfObject* args, int32_t numArgs) {
  // The old pattern is dropped, then the space is set and announced, then the components are
  // written and announced: the device needs the space before it can make sense of them. cs goes
  // over to the state. If it is null, the earlier space and components stay.
  if (fill) {
    m_state->setFillPattern(nullptr);
  } else {
    m_state->setStrokePattern(nullptr);
  }
  if (cs == nullptr) return false;  // error word already -1
  PdfColor* color = fill ? &m_state->m_fillColor : &m_state->m_strokeColor;
  if (fill) {
    m_state->setFillColorSpace(cs);
    m_out->updateFillColorSpace(m_state);
  } else {
    m_state->setStrokeColorSpace(cs);
    m_out->updateStrokeColorSpace(m_state);
  }
  for (int32_t i = 0; i < numArgs; ++i) color->c[i] = ToColorComp(args[i]);
  if (fill) {
    m_out->updateFillColor(m_state);
  } else {
    m_out->updateStrokeColor(m_state);
  }
  return true;
}

void PdfGfx::endTextPattern(bool restore) {
  // Asked before endTextObject, because the answer tells whether the text object that is about to
  // end leaves a clip to paint through.
  bool pending = m_out->hasPendingTextClip(m_state);
  m_out->endTextObject(m_state);
  // The glyphs now clip: the fill pattern paints through them.
  if (pending && m_state->m_fillPattern != nullptr) fillWithPattern(false);
  if (restore) m_out->restoreState(m_state);
}

// Takes over cs and deletes the one kept before, so only the last colour set during pattern text
// counts. The state and the device hear nothing of it here.
void PdfGfx::collectTextPatternColor(PdfColorSpace* cs, PdfObject* args, int32_t n) {
  // Kept for the end of the text object; the state stays as it is.
  if (cs == nullptr) return;
  delete m_textPatternColorSpace;
  m_textPatternColorSpace = cs;
  for (int32_t i = 0; i < n; ++i) m_textPatternColor.c[i] = ToColorComp(args[i]);
}

void PdfGfx::opSetFillGray(PdfObject* args, int32_t numArgs) {
  bool wasPattern = m_textPatternActive;
  // Must come before setDeviceColor, which removes the fill pattern that endTextPattern still has
  // to paint through the glyphs collected so far.
  if (wasPattern) endTextPattern(true);
  setDeviceColor(true, PdfDeviceGrayColorSpace::create(), args, 1);
  if (wasPattern) {
    // The text object was closed in the middle of the content's own one, so it is opened again and
    // the device is sent render mode, matrix and position once more for the text that follows.
    m_out->beginTextObject(m_state);
    m_out->updateRender(m_state);
    m_out->updateTextMat(m_state);
    m_out->updateTextPos(m_state);
    m_textPatternActive = false;
  }
}

void PdfGfx::opSetStrokeGray(PdfObject* args, int32_t numArgs) {
  setDeviceColor(false, PdfDeviceGrayColorSpace::create(), args, 1);
}

void PdfGfx::opSetFillRGBColor(PdfObject* args, int32_t numArgs) {
  // While text is painted with a pattern, an RGB colour is only remembered, and the pattern stays
  // the fill of the state.
  if (m_textPatternActive) {
    collectTextPatternColor(PdfDeviceRGBColorSpace::create(), args, 3);
    return;
  }
  setDeviceColor(true, PdfDeviceRGBColorSpace::create(), args, 3);
}

void PdfGfx::opSetStrokeRGBColor(PdfObject* args, int32_t numArgs) {
  setDeviceColor(false, PdfDeviceRGBColorSpace::create(), args, 3);
}

void PdfGfx::opSetFillCMYKColor(PdfObject* args, int32_t numArgs) {
  if (m_textPatternActive) {
    collectTextPatternColor(PdfDeviceCMYKColorSpace::create(), args, 4);
    return;
  }
  setDeviceColor(true, PdfDeviceCMYKColorSpace::create(), args, 4);
}

void PdfGfx::opSetStrokeCMYKColor(PdfObject* args, int32_t numArgs) {
  setDeviceColor(false, PdfDeviceCMYKColorSpace::create(), args, 4);
}

void PdfGfx::setColorSpace(bool fill, PdfObject* args) {
  if (fill) {
    m_state->setFillPattern(nullptr);
  } else {
    m_state->setStrokePattern(nullptr);
  }
  PdfObject resObj;
  PdfColorSpace* cs = nullptr;
  try {
    // The resources are asked first, so an entry there wins over a built-in name; only if nothing
    // is found is the operand itself parsed, which covers names such as DeviceRGB.
    m_res->findColorSpace(args[0].name, &resObj);
    cs = resObj.isNull() ? PdfColorSpace::parse(&args[0], 0) : PdfColorSpace::parse(&resObj, 0);
  } catch (...) {
    resObj.free();
    throw;
  }
  resObj.free();
  // An unreadable space leaves the old space and colour in force, though the pattern has already
  // been taken away.
  if (cs == nullptr) return;
  if (fill) {
    m_state->setFillColorSpace(cs);
    m_out->updateFillColorSpace(m_state);
    // A new space starts with its own default colour, because components left from the old one
    // would mean something else or differ in number.
    cs->getDefaultColor(&m_state->m_fillColor);
    m_out->updateFillColor(m_state);
  } else {
    m_state->setStrokeColorSpace(cs);
    m_out->updateStrokeColorSpace(m_state);
    cs->getDefaultColor(&m_state->m_strokeColor);
    m_out->updateStrokeColor(m_state);
  }
  // Inside a text object, choosing the Pattern space starts collecting glyphs, with any colour
  // remembered earlier thrown away. Choosing another space while collecting ends that text object
  // and opens a new one for the text to come.
  if (fill && m_inTextObject) {
    if (cs->getMode() == csPattern) {
      delete m_textPatternColorSpace;
      m_textPatternColorSpace = nullptr;
      m_textPatternActive = true;
      m_out->beginTextObject(m_state);
    } else if (m_textPatternActive) {
      endTextPattern(false);
      m_out->beginTextObject(m_state);
      m_out->updateRender(m_state);
      m_out->updateTextMat(m_state);
      m_out->updateTextPos(m_state);
      m_textPatternActive = false;
    }
  }
}

void PdfGfx::opSetFillColorSpace(PdfObject* args, int32_t numArgs) { setColorSpace(true, args); }
void PdfGfx::opSetStrokeColorSpace(PdfObject* args, int32_t numArgs) { setColorSpace(false, args); }

void PdfGfx::opSetFillColor(PdfObject* args, int32_t numArgs) {
  PdfColorSpace* cs = m_state->m_fillColorSpace;
  // The table allows up to 4 numbers, and the exact count is settled here: in a three-component
  // space "0.5 sc" changes nothing, not even the pattern.
  if (cs == nullptr || numArgs != cs->getComponentCount()) return;
  m_state->setFillPattern(nullptr);
  for (int32_t i = 0; i < numArgs; ++i) m_state->m_fillColor.c[i] = ToColorComp(args[i]);
  m_out->updateFillColor(m_state);
}

void PdfGfx::opSetStrokeColor(PdfObject* args, int32_t numArgs) {
  PdfColorSpace* cs = m_state->m_strokeColorSpace;
  if (cs == nullptr || numArgs != cs->getComponentCount()) return;
  m_state->setStrokePattern(nullptr);
  for (int32_t i = 0; i < numArgs; ++i) m_state->m_strokeColor.c[i] = ToColorComp(args[i]);
  m_out->updateStrokeColor(m_state);
}

void PdfGfx::setColorN(bool fill, PdfObject* args, int32_t numArgs) {
  PdfColorSpace* cs = fill ? m_state->m_fillColorSpace : m_state->m_strokeColorSpace;
  if (cs == nullptr) return;
  if (cs->getMode() == csPattern) {
    // Numbers before the name are the colour of an uncoloured pattern in
    // the underlying space: without that space, or with another count of
    // them, the operator does nothing at all. A name last selects the
    // pattern.
    if (numArgs > 1) {
      PdfColorSpace* under = static_cast<PdfPatternColorSpace*>(cs)->getUnder();
      // The 1 taken off is for the pattern name: "0.2 0.4 0.6 /P1 scn" has 4 operands and needs an
      // underlying space of 3 components.
      if (under == nullptr || numArgs - 1 != under->getComponentCount()) return;
      PdfColor* color = fill ? &m_state->m_fillColor : &m_state->m_strokeColor;
      for (int32_t i = 0; i < numArgs - 1 && i < kPdfMaxColorComps; ++i) {
        color->c[i] = args[i].isNum() ? ToColorComp(args[i]) : 0;
      }
      if (fill) {
        m_out->updateFillColor(m_state);
      } else {
        m_out->updateStrokeColor(m_state);
      }
    }
    if (numArgs < 1 || !args[numArgs - 1].isName() || m_res == nullptr) return;
    PdfPattern* pattern = m_res->findPattern(args[numArgs - 1].name);
    // Colour numbers accepted above stay in force even if the pattern is not found; the pattern
    // set before then also stays.
    if (pattern == nullptr) return;
    if (fill) {
      m_state->setFillPattern(pattern);
      m_out->updateFillColor(m_state);
    } else {
      m_state->setStrokePattern(pattern);
      m_out->updateStrokeColor(m_state);
    }
    return;
  }
  if (numArgs != cs->getComponentCount()) return;
  if (fill) {
    m_state->setFillPattern(nullptr);
  } else {
    m_state->setStrokePattern(nullptr);
  }
  PdfColor* color = fill ? &m_state->m_fillColor : &m_state->m_strokeColor;
  // The second limit keeps the writes inside the colour's array, whatever count the space reports.
  for (int32_t i = 0; i < numArgs && i < kPdfMaxColorComps; ++i) {
    // A name in a colour position gives the component 0.
    color->c[i] = args[i].isNum() ? ToColorComp(args[i]) : 0;
  }
  if (fill) {
    m_out->updateFillColor(m_state);
  } else {
    m_out->updateStrokeColor(m_state);
  }
}

void PdfGfx::opSetFillColorN(PdfObject* args, int32_t numArgs) { setColorN(true, args, numArgs); }
void PdfGfx::opSetStrokeColorN(PdfObject* args, int32_t numArgs) {
  setColorN(false, args, numArgs);
}

// ---- inline images -------------------------------------------------------------

PdfStream* PdfGfx::buildInlineImage() {
  // Reads the entries between BI and ID into a new dictionary and then makes a stream over the
  // data behind ID. dict passes to finishInlineImage, which frees it or hands it on, so it is
  // freed here only if reading throws.
  PdfObject dict;
  dict.initDict(m_xref);
  if (dict.dict == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfObject obj;
  try {
    readInlineDict(&dict, &obj);
  } catch (...) {
    obj.free();
    dict.free();
    throw;
  }
  // Both questions are asked before obj is freed, as they read the type of the object that ended
  // the dictionary.
  bool ended = obj.isEOF();
  bool error = obj.isError();
  obj.free();
  return finishInlineImage(&dict, ended || error);
}

void PdfGfx::readInlineDict(PdfObject* dictObj, PdfObject* objOut) {
  PdfObject& dict = *dictObj;
  PdfObject& obj = *objOut;
  m_parser->getObj(&obj);
  while (!obj.isCmd("ID") && !obj.isEOF()) {
    if (obj.isName()) {
      // Takes the name out of obj without a copy; initNone keeps obj from freeing it. key then
      // belongs to this method until add receives it, hence the frees on the paths in between.
      char* key = obj.name;
      obj.initNone();
      PdfObject value;
      try {
        m_parser->getObj(&value);
      } catch (...) {
        PdfMem::free(key);
        throw;
      }
      if (value.isEOF() || value.isError()) {
        PdfMem::free(key);
        // Passes the end or error on through obj, where buildInlineImage looks for the reason why
        // reading stopped.
        obj = value;
        break;
      }
      dict.dict->add(key, &value);
    } else {
      // Anything that is not a name where a key should stand is skipped, and the search for the
      // next key goes on.
      obj.free();
    }
    m_parser->getObj(&obj);
  }
}

PdfStream* PdfGfx::finishInlineImage(PdfObject* dictObj, bool failed) {
  PdfObject& dict = *dictObj;
  if (failed) {
    // End of data gives no image; an error value ends the dictionary, and
    // the image data (if any) is then read as content.
    dict.free();
    return nullptr;
  }
  // The image data follows ID in the content itself, so the image reads from the parser's own
  // stream and moves it forward.
  PdfStream* base = m_parser->getStream();
  if (base == nullptr) {
    dict.free();
    return nullptr;
  }
  PdfStream* str = nullptr;
  try {
    // If this succeeds, the dictionary belongs to the new stream and must no longer be freed here.
    str = new PdfEmbeddedStream(base, &dict, false, 0);
  } catch (...) {
    dict.free();
    throw;
  }
  if (str == nullptr) {
    dict.free();
    return nullptr;
  }
  PdfObject dictRef;
  dictRef.initDictRef(static_cast<PdfEmbeddedStream*>(str)->getDict());
  try {
    // Wraps the raw stream in the decoders named by its dictionary. The result replaces str, and
    // the caller deletes that outermost stream.
    str = PdfStream::addFilters(str, &dictRef);
  } catch (...) {
    dictRef.free();
    throw;  // a filter built so far may own the stream: left to the lost unit of work
  }
  dictRef.free();
  return str;
}

// Draws the image and then moves the content past its data. Without that second step, bytes which
// the decoder left unread would be parsed as operators.
void PdfGfx::opBeginImage(PdfObject* args, int32_t numArgs) {
  PdfStream* str = buildInlineImage();
  if (str == nullptr) return;
  try {
    drawImageObject(nullptr, str, true);
  } catch (...) {
    delete str;
    throw;
  }
  // Whatever of the data was not read goes up to and including "EI".
  PdfStream* raw = str->getUndecodedStream();
  int c1 = raw->getChar();
  int c2 = c1 >= 0 ? raw->getChar() : -1;
  while (!(c1 == 'E' && c2 == 'I') && c2 >= 0) {
    c1 = c2;
    c2 = raw->getChar();
  }
  delete str;
}
