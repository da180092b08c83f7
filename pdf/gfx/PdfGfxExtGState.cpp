// "gs": graphics-state parameter dictionaries, applied key by key in a
// fixed order (a key of another type is skipped); the marked-content
// operators, which only pass their tags on (optional content hides nothing).
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfFont.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Owns one PdfObject for a scope. The value starts as null, so freeing it is valid even if no
// lookup ran, and the destructor frees it on early returns and while an exception passes through.
// Copying is disabled because two guards would free the same object.
struct ObjGuard {
  PdfObject obj;
  ObjGuard() { obj.initNull(); }
  ~ObjGuard() { obj.free(); }
  ObjGuard(const ObjGuard&) = delete;
  ObjGuard& operator=(const ObjGuard&) = delete;
  PdfObject* operator->() { return &obj; }
  PdfObject* get() { return &obj; }
};

float Num(const PdfObject& o) { return static_cast<float>(o.getNum()); }

}  // namespace

// The dictionary d is borrowed from gs, so gs has to outlive every lookup below. Each applied key
// first changes m_state and then tells the device, which is handed the state and so sees the new
// value.
void PdfGfx::opSetExtGState(PdfObject* args, int32_t numArgs) {
  if (!args[0].isName() || m_res == nullptr) return;
  ObjGuard gs;
  m_res->findExtGState(args[0].name, gs.get());
  if (!gs->isDict()) return;
  PdfDict* d = gs->dict;
  ObjGuard o;
  // Fetches a key into the single slot o, freeing what the previous key left there. A pointer
  // taken from o is therefore dead after the next call, while o can be tested again for other
  // types until then, as the else branches below do.
  auto get = [&](const char* key) -> PdfObject* {
    o->free();
    o->initNull();
    d->lookup(key, o.get());
    return o.get();
  };

  if (get("BM")->isName() || o->isArray()) {
    int32_t mode;
    if (m_state->parseBlendMode(o.get(), &mode)) {
      m_state->m_blendMode = mode;
      m_out->updateBlendMode(m_state);
    }
  }
  if (get("ca")->isNum()) {
    m_state->m_fillOpacity = Num(*o.get());
    m_out->updateFillOpacity(m_state);
  }
  if (get("CA")->isNum()) {
    m_state->m_strokeOpacity = Num(*o.get());
    m_out->updateStrokeOpacity(m_state);
  }
  // Remembers whether "op" was given, because "OP" alone governs filling as well. With only OP
  // true both flags become 1; with op false and OP true, filling stays 0 and stroking becomes 1.
  bool fillOverprintSet = false;
  if (get("op")->isBool()) {
    m_state->m_fillOverprint = o->booln ? 1 : 0;
    m_out->updateFillOverprint(m_state);
    fillOverprintSet = true;
  }
  if (get("OP")->isBool()) {
    m_state->m_strokeOverprint = o->booln ? 1 : 0;
    m_out->updateStrokeOverprint(m_state);
    if (!fillOverprintSet) {
      m_state->m_fillOverprint = m_state->m_strokeOverprint;
      m_out->updateFillOverprint(m_state);
    }
  }
  if (get("SA")->isBool()) {
    m_state->m_strokeAdjust = o->booln ? 1 : 0;
    m_out->updateStrokeAdjust(m_state);
  }
  // TR2 takes precedence; TR is fetched into the same slot only when TR2 is absent or null. The
  // tests below then work on whichever value o holds.
  if (get("TR2")->isNull()) get("TR");
  if (o->isName("Default") || o->isName("Identity")) {
    for (int32_t i = 0; i < 4; ++i) {
      delete m_state->m_transfer[i];
      m_state->m_transfer[i] = nullptr;
    }
    m_out->updateTransfer(m_state);
  } else if (o->isArray() && o->array->getLength() == 4) {
    // The four functions are parsed before any old one is deleted, so an array with one bad entry
    // leaves the current transfer functions in force. The functions already parsed are then
    // deleted, the unfilled slots being null.
    PdfFunction* funcs[4] = {nullptr, nullptr, nullptr, nullptr};
    bool all = true;
    for (int32_t i = 0; i < 4 && all; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      funcs[i] = PdfFunction::parse(e.get(), 0);
      all = funcs[i] != nullptr;
    }
    if (all) {
      for (int32_t i = 0; i < 4; ++i) {
        delete m_state->m_transfer[i];
        m_state->m_transfer[i] = funcs[i];
      }
      m_out->updateTransfer(m_state);
    } else {
      for (PdfFunction* f : funcs) delete f;
    }
  } else if (o->isDict() || o->isStream()) {
    PdfFunction* f = PdfFunction::parse(o.get(), 0);
    if (f != nullptr) {
      for (int32_t i = 0; i < 4; ++i) {
        delete m_state->m_transfer[i];
        // A single function goes into slot 0 and the other three slots become null. The state owns
        // what it stores here, hence the delete of each old entry.
        m_state->m_transfer[i] = i == 0 ? f : nullptr;
      }
      m_out->updateTransfer(m_state);
    }
  }
  if (get("AIS")->isBool()) {
    m_state->m_alphaIsShape = o->booln ? 1 : 0;
    m_out->updateAlphaIsShape(m_state);
  }
  if (get("TK")->isBool()) {
    m_state->m_textKnockout = o->booln ? 1 : 0;
    m_out->updateTextKnockout(m_state);
  }
  if (get("SMask")->isName("None")) {
    m_out->clearSoftMask(m_state);
  } else if (o->isDict()) {
    applyExtGStateSoftMask(o->dict);
  }
  if (get("Font")->isArray() && o->array->getLength() == 2) {
    ObjGuard ref, size;
    o->array->getNF(0, ref.get());
    o->array->get(1, size.get());
    // The font has to be an indirect reference, since its object and generation numbers are passed
    // to makeFont to identify it. That is why entry 0 is read once unfetched and again fetched.
    if (ref->isRef() && size->isNum()) {
      ObjGuard fontObj;
      o->array->get(0, fontObj.get());
      if (fontObj->isDict()) {
        PdfFont* font =
            PdfFont::makeFont(m_xref, args[0].name, ref->ref.num, ref->ref.gen, fontObj->dict);
        if (font != nullptr) {
          m_state->setFont(font, Num(*size.get()));
          // The device is not told about the font here; the flag records that the change is still
          // to be passed on.
          m_fontChanged = true;
        }
      }
    }
  }
  if (get("LW")->isNum()) {
    m_state->m_lineWidth = Num(*o.get());
    m_out->updateLineWidth(m_state);
  }
  if (get("LC")->isInt()) {
    m_state->m_lineCap = o->intg;
    m_out->updateLineCap(m_state);
  }
  if (get("LJ")->isInt()) {
    m_state->m_lineJoin = o->intg;
    m_out->updateLineJoin(m_state);
  }
  if (get("ML")->isNum()) {
    m_state->m_miterLimit = Num(*o.get());
    m_out->updateMiterLimit(m_state);
  }
  if (get("D")->isArray() && o->array->getLength() == 2) {
    ObjGuard dashArr, phase;
    o->array->getNF(0, dashArr.get());
    o->array->get(1, phase.get());
    if (dashArr->isArray() && phase->isInt()) {
      // Plain copies that borrow the contents of the two guards. They must not be freed here,
      // because the guards do that after opSetDash returns.
      PdfObject dashArgs[2];
      dashArgs[0] = *dashArr.get();
      dashArgs[1] = *phase.get();
      opSetDash(dashArgs, 2);
    }
  }
  if (get("FL")->isNum()) {
    double v = o->getNum();
    // Saturates before the cast, since converting a double outside the int32_t range is undefined.
    // For example 1e12 becomes 2147483647.
    m_state->m_flatness = v >= 2147483647.0 ? 2147483647 : v <= -2147483647.0 ? -2147483647 : int32_t(v);
    m_out->updateFlatness(m_state);
  }
}

// Collects the entries of a soft-mask dictionary and passes them to applySoftMask. If G is no
// stream or its form has no Group dictionary, it returns without touching the device, so the mask
// in force stays.
void PdfGfx::applyExtGStateSoftMask(PdfDict* smask) {
  ObjGuard o;
  smask->lookup("S", o.get());
  bool alpha = o->isName("Alpha");
  o->free();
  o->initNull();
  PdfFunction* transfer = nullptr;
  smask->lookup("TR", o.get());
  if (!o->isNull()) {
    transfer = PdfFunction::parse(o.get(), 0);
    // A transfer function has to map one value to one value. Any other shape is dropped and the
    // mask is applied without a function.
    if (transfer != nullptr && (transfer->getInputSize() != 1 || transfer->getOutputSize() != 1)) {
      delete transfer;
      transfer = nullptr;
    }
  }
  // Frees the function on every later return and on exceptions. applySoftMask merely borrows it,
  // and the same holds for the blending space below.
  struct FreeFunc {
    PdfFunction* f;
    ~FreeFunc() { delete f; }
  } freeTransfer{transfer};
  PdfColor backdrop;
  std::memset(&backdrop, 0, sizeof backdrop);
  bool haveBackdrop = false;
  o->free();
  o->initNull();
  smask->lookup("BC", o.get());
  if (o->isArray()) {
    // Any array counts as a given backdrop, even an empty one. Components without a number stay 0,
    // and entries beyond kPdfMaxColorComps are ignored.
    haveBackdrop = true;
    for (int32_t i = 0; i < o->array->getLength() && i < kPdfMaxColorComps; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      // Components are fixed point with 65536 standing for 1.0, so 0.5 is stored as 32768.
      if (e->isNum()) backdrop.c[i] = PdfColorComp(e->getNum() * 65536.0);
    }
  }
  ObjGuard g;
  smask->lookup("G", g.get());
  if (!g->isStream() || g->stream->getDict() == nullptr) return;
  ObjGuard group;
  g->stream->getDict()->lookup("Group", group.get());
  if (!group->isDict()) return;
  PdfColorSpace* blending = nullptr;
  bool isolated = false, knockout = false;
  {
    ObjGuard e;
    group->dict->lookup("CS", e.get());
    if (!e->isNull()) blending = PdfColorSpace::parse(e.get(), 0);
    e->free();
    e->initNull();
    group->dict->lookup("I", e.get());
    isolated = e->isBool() && e->booln;
    e->free();
    e->initNull();
    group->dict->lookup("K", e.get());
    knockout = e->isBool() && e->booln;
  }
  struct FreeSpace {
    PdfColorSpace* cs;
    ~FreeSpace() { delete cs; }
  } freeBlending{blending};
  // Without BC the backdrop is the blending space's default colour; without a blending space
  // either, it stays all zero.
  if (!haveBackdrop && blending != nullptr) blending->getDefaultColor(&backdrop);
  applySoftMask(g.get(), alpha, blending, isolated, knockout, transfer, &backdrop);
}

void PdfGfx::applySoftMask(PdfObject* streamObj, bool alpha, PdfColorSpace* blendingColorSpace,
                           bool isolated, bool knockout, PdfFunction* transferFunc,
                           const PdfColor* backdrop) {
  // Masks count as nested forms, so a mask whose content sets a further mask cannot recurse
  // without end. The call is refused once the depth has reached 21.
  if (m_formDepth >= kPdfMaxFormDepth + 1) return;
  PdfDict* dict = streamObj->stream->getDict();
  if (dict == nullptr) return;
  float box[4], matrix[6] = {1, 0, 0, 1, 0, 0};
  {
    ObjGuard o;
    dict->lookup("BBox", o.get());
    // A form without a BBox array gives no mask at all, whereas a missing or short Matrix leaves
    // the identity set above.
    if (!o->isArray()) return;
    for (int32_t i = 0; i < 4; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      box[i] = e->isNum() ? Num(*e.get()) : 0.0f;
    }
  }
  {
    ObjGuard o;
    dict->lookup("Matrix", o.get());
    if (o->isArray() && o->array->getLength() >= 6) {
      for (int32_t i = 0; i < 6; ++i) {
        ObjGuard e;
        o->array->get(i, e.get());
        if (e->isNum()) matrix[i] = Num(*e.get());
      }
    }
  }
  ObjGuard res;
  dict->lookup("Resources", res.get());
  ++m_formDepth;
  try {
    runForm(streamObj, res->isDict() ? res->dict : nullptr, matrix, box, true, true,
            blendingColorSpace, isolated, knockout, alpha, transferFunc, backdrop);
  } catch (...) {
    // The depth has to drop on the exception path too, or later forms would be refused too early.
    --m_formDepth;
    throw;
  }
  --m_formDepth;
}

// Announces a tag only when it comes with a dictionary operand. A tag alone, or one followed by a
// name, is not passed on.
void PdfGfx::opBeginMarkedContent(PdfObject* args, int32_t numArgs) {
  if (numArgs >= 2 && args[1].isDict() && args[0].isName()) {
    m_out->beginMarkedContent(args[0].name, args[1].dict);
  }
}

void PdfGfx::opEndMarkedContent(PdfObject* args, int32_t numArgs) {
  m_out->endMarkedContent(m_state);
}

void PdfGfx::opMarkPoint(PdfObject* args, int32_t numArgs) {
  if (!args[0].isName()) return;
  if (numArgs >= 2 && args[1].isDict()) {
    m_out->markPointWithProperties(args[0].name, args[1].dict);
  } else {
    m_out->markPoint(args[0].name);
  }
}
