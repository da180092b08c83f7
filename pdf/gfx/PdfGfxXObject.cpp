// "Do": image and form XObjects; the image dictionary reading shared with
// inline images; forms and transparency groups run inside the page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Frees the objects it holds on every way out.
struct ObjGuard {
  PdfObject obj;
  // Starts as null so that the destructor's free is valid even when no lookup ever fills the
  // object.
  ObjGuard() { obj.initNull(); }
  ~ObjGuard() { obj.free(); }
  ObjGuard(const ObjGuard&) = delete;
  ObjGuard& operator=(const ObjGuard&) = delete;
  PdfObject* operator->() { return &obj; }
  PdfObject* get() { return &obj; }
};

// Deletes a single heap object on every way out; p may be null, since deleting null does nothing.
template <class T>
struct OwnGuard {
  T* p;
  explicit OwnGuard(T* p = nullptr) : p(p) {}
  ~OwnGuard() { delete p; }
  OwnGuard(const OwnGuard&) = delete;
  OwnGuard& operator=(const OwnGuard&) = delete;
  T* release() {
    T* q = p;
    p = nullptr;
    return q;
  }
};

// The value of key or its abbreviation.
PdfObject* ImageKey(PdfDict* dict, const char* key, const char* shortKey, PdfObject* obj) {
  dict->lookup(key, obj);
  if (obj->isNull() && shortKey != nullptr) {
    // The first result is released before the same object is filled again.
    obj->free();
    dict->lookup(shortKey, obj);
  }
  return obj;
}

bool ImageInt(PdfDict* dict, const char* key, const char* shortKey, int32_t* out) {
  ObjGuard o;
  ImageKey(dict, key, shortKey, o.get());
  // On failure *out keeps its old value, so callers either give up or set a default themselves.
  if (!o->isNum()) return false;
  // Clamped before the cast, because converting a double outside the int32_t range is undefined:
  // 1e12 becomes 2147483647.
  double v = o->getNum();
  *out = v >= 2147483647.0 ? 2147483647 : v <= -2147483647.0 ? -2147483647 : int32_t(v);
  return true;
}

// Whether a mask's Decode array inverts it; false in *bad for a wrong type.
bool MaskInvert(PdfDict* dict, bool* bad) {
  ObjGuard o;
  ImageKey(dict, "Decode", "D", o.get());
  *bad = false;
  if (o->isArray() && o->array->getLength() > 0) {
    ObjGuard first;
    o->array->get(0, first.get());
    // The first entry decides: [1 0] inverts the mask, [0 1] does not.
    return first->isNum() && first->getNum() >= 0.9;
  }
  // An empty array gets here too and sets *bad like any other wrong type; a missing Decode leaves
  // it false and the mask not inverted.
  if (!o->isNull()) *bad = true;
  return false;
}

// Up to n numbers of an array into out; false when it is not an array of
// at least n numbers.
bool Numbers(PdfObject* arr, float* out, int32_t n) {
  if (!arr->isArray() || arr->array->getLength() < n) return false;
  for (int32_t i = 0; i < n; ++i) {
    ObjGuard e;
    arr->array->get(i, e.get());
    // Entries already converted stay in out, so a caller that needs all or nothing passes a
    // scratch array.
    if (!e->isNum()) return false;
    out[i] = float(e->getNum());
  }
  return true;
}

}  // namespace

void PdfGfx::opXObject(PdfObject* args, int32_t numArgs) {
  if (!args[0].isName() || m_res == nullptr) return;
  ObjGuard obj;
  m_res->findXObject(args[0].name, obj.get());
  if (!obj->isStream()) return;
  PdfDict* dict = obj->stream->getDict();
  if (dict == nullptr) return;
  ObjGuard subtype;
  dict->lookup("Subtype", subtype.get());
  if (subtype->isName("Image")) {
    if (!m_out->wantsNonText()) return;
    ObjGuard ref;
    // Looked up a second time to get the reference itself instead of the stream behind it; the
    // device receives it along with the stream.
    m_res->findXObjectRef(args[0].name, ref.get());
    drawImageObject(ref.get(), obj->stream, false);
  } else if (subtype->isName("Form")) {
    ObjGuard ref;
    m_res->findXObjectRef(args[0].name, ref.get());
    // A device that draws forms by number needs a real reference; without one the form's content
    // is run here instead.
    if (m_out->drawsFormsByReference() && ref->isRef()) {
      m_out->drawFormByReference(ref->ref.num, ref->ref.gen);
    } else {
      drawFormXObject(obj.get());
    }
  } else if (subtype->isName("PS")) {
    ObjGuard level1;
    dict->lookup("Level1", level1.get());
    m_out->drawPostScriptXObject(obj->stream, level1->isStream() ? level1->stream : nullptr);
  }
}

void PdfGfx::drawImageObject(PdfObject* ref, PdfStream* str, bool inlineImg) {
  PdfDict* dict = str->getDict();
  if (dict == nullptr) return;
  // With m_pathsEnabled off, this image is not drawn; it just turns the flag back on, and the next
  // image is handled normally.
  if (!m_pathsEnabled) {
    m_pathsEnabled = true;
    return;
  }
  int32_t streamBits = 0, streamCsMode = -1;
  // What the stream reports about itself comes first: a nonzero bit depth makes the dictionary's
  // BitsPerComponent unread.
  str->getImageParams(&streamBits, &streamCsMode);
  int32_t width = 0, height = 0, bits = streamBits;
  if (!ImageInt(dict, "Width", "W", &width) || !ImageInt(dict, "Height", "H", &height)) return;
  if (width < 1 || height < 1) return;
  bool mask;
  {
    ObjGuard o;
    ImageKey(dict, "ImageMask", "IM", o.get());
    if (!o->isBool() && !o->isNull()) return;
    mask = o->isBool() && o->booln != 0;
  }
  if (bits == 0 && !ImageInt(dict, "BitsPerComponent", "BPC", &bits)) {
    if (!mask) return;
    // A stencil mask may leave out its depth, which is then 1. For any other image a missing depth
    // means nothing is drawn.
    bits = 1;
  }
  if (mask) {
    if (bits != 1) return;
    bool bad;
    bool invert = MaskInvert(dict, &bad);
    if (bad) return;
    m_out->drawStencilMask(m_state, ref, str, width, height, invert, inlineImg);
    // A mask filled with a pattern: the pattern paints through it.
    if (m_state->m_fillColorSpace != nullptr && m_state->m_fillColorSpace->getMode() == csPattern &&
        m_state->m_fillPattern != nullptr && m_out->clipsImageMaskForPattern(m_state)) {
      m_maskPatternActive = true;
      try {
        fillWithPattern(true);
      } catch (...) {
        // The flag and the device's mask clip have to be undone on the failing path as well, or
        // later painting would still be confined to the mask.
        m_maskPatternActive = false;
        m_out->endImageMaskClip(m_state);
        throw;
      }
      m_maskPatternActive = false;
      m_out->endImageMaskClip(m_state);
    }
  } else {
    PdfColorSpace* cs = nullptr;
    {
      ObjGuard o;
      ImageKey(dict, "ColorSpace", "CS", o.get());
      if (o->isName() && inlineImg) {
        ObjGuard res;
        // An inline image can name a colour space from the resources. A name not found there stays
        // in o and is parsed as it is.
        m_res->findColorSpace(o->name, res.get());
        if (!res->isNull()) {
          o->free();
          *o.get() = *res.get();
          // The plain assignment left two objects holding the same value; making res null leaves o
          // as the one that frees it.
          res->initNull();
        }
      }
      if (!o->isNull()) {
        // The dictionary's colour space wins; the stream's own mode is a fallback for when there
        // is none.
        cs = PdfColorSpace::parse(o.get(), 1);
      } else if (streamCsMode == 1) {
        cs = PdfDeviceGrayColorSpace::create();
      } else if (streamCsMode == 2) {
        cs = PdfDeviceRGBColorSpace::create();
      } else if (streamCsMode == 3) {
        cs = PdfDeviceCMYKColorSpace::create();
      }
    }
    if (cs == nullptr) return;
    OwnGuard<PdfImageColorMap> map;
    {
      ObjGuard decode;
      ImageKey(dict, "Decode", "D", decode.get());
      map.p = new PdfImageColorMap(bits, decode.get(), cs);
    }
    // cs is deleted here because no map exists to take it. Once there is a map, the later returns
    // leave cs to it, even when isOk fails.
    if (map.p == nullptr) {
      delete cs;
      return;
    }
    if (!map.p->isOk()) return;

    ObjGuard smask, maskObj;
    dict->lookup("SMask", smask.get());
    if (smask->isStream()) {
      if (inlineImg) return;
      PdfDict* md = smask->stream->getDict();
      if (md == nullptr) return;
      int32_t mw, mh, mb;
      if (!ImageInt(md, "Width", "W", &mw) || !ImageInt(md, "Height", "H", &mh) ||
          !ImageInt(md, "BitsPerComponent", "BPC", &mb) || mw < 1 || mh < 1) {
        return;
      }
      PdfColorSpace* mcs;
      {
        ObjGuard o;
        ImageKey(md, "ColorSpace", "CS", o.get());
        if (o->isName()) {
          ObjGuard res;
          m_res->findColorSpace(o->name, res.get());
          mcs = PdfColorSpace::parse(res->isNull() ? o.get() : res.get(), 0);
        } else {
          mcs = PdfColorSpace::parse(o.get(), 0);
        }
      }
      // A soft mask's samples are single grey levels, so any other colour space drops the whole
      // image, not just the mask. Deleting a null mcs does nothing.
      if (mcs == nullptr || mcs->getMode() != csDeviceGray) {
        delete mcs;
        return;
      }
      OwnGuard<PdfImageColorMap> maskMap;
      {
        ObjGuard decode;
        ImageKey(md, "Decode", "D", decode.get());
        maskMap.p = new PdfImageColorMap(mb, decode.get(), mcs);
      }
      if (maskMap.p == nullptr) {
        delete mcs;
        return;
      }
      if (!maskMap.p->isOk()) return;
      PdfRGB* matte = nullptr;
      {
        ObjGuard m;
        md->lookup("Matte", m.get());
        if (m->isArray()) {
          PdfColor c;
          // Components that Matte leaves out or gives as something other than a number stay 0.
          std::memset(&c, 0, sizeof c);
          for (int32_t i = 0; i < m->array->getLength() && i < kPdfMaxColorComps; ++i) {
            ObjGuard e;
            m->array->get(i, e.get());
            // Colour components are fixed point with 65536 as 1.0, so 0.5 is stored as 32768.
            if (e->isNum()) c.c[i] = PdfColorComp(e->getNum() * 65536.0);
          }
          matte = static_cast<PdfRGB*>(PdfMem::alloc(sizeof(PdfRGB)));
          // The matte is given in the image's colour space, so cs converts it and not mcs. When
          // the allocation fails, matte stays null and the image is drawn without one.
          if (matte != nullptr) cs->getRGB(&c, matte);
        }
      }
      // The matte is lent to the device for the call.
      try {
        m_out->drawImageWithSoftMask(m_state, ref, str, width, height, map.p, smask->stream, mw,
                                     mh, maskMap.p, matte);
      } catch (...) {
        PdfMem::free(matte);
        throw;
      }
      PdfMem::free(matte);
    } else {
      dict->lookup("Mask", maskObj.get());
      if (maskObj->isArray()) {
        int32_t keys[64];
        int32_t n = maskObj->array->getLength();
        // The fixed array bounds the count; 64 entries are enough for 32 components at a low and a
        // high value each.
        if (n > 64) n = 64;
        for (int32_t i = 0; i < n; ++i) {
          ObjGuard e;
          maskObj->array->get(i, e.get());
          if (!e->isNum()) return;
          keys[i] = int32_t(e->getNum());
        }
        // Fewer pairs than components: the key cannot match any pixel.
        if (n < 2 * map.p->getNumPixelComps()) {
          m_out->drawImage(m_state, ref, str, width, height, map.p, nullptr, inlineImg);
        } else {
          m_out->drawImage(m_state, ref, str, width, height, map.p, keys, inlineImg);
        }
      } else if (maskObj->isStream()) {
        if (inlineImg) return;
        PdfDict* md = maskObj->stream->getDict();
        if (md == nullptr) return;
        int32_t mw, mh;
        if (!ImageInt(md, "Width", "W", &mw) || !ImageInt(md, "Height", "H", &mh) || mw < 1 ||
            mh < 1) {
          return;
        }
        ObjGuard im;
        ImageKey(md, "ImageMask", "IM", im.get());
        // A stream under Mask counts only if it declares itself an image mask; otherwise the image
        // is not drawn at all.
        if (!im->isBool() || !im->booln) return;
        bool bad;
        bool invert = MaskInvert(md, &bad);
        if (bad) return;
        m_out->drawImageWithMask(m_state, ref, str, width, height, map.p, maskObj->stream, mw, mh,
                                 invert);
      } else {
        m_out->drawImage(m_state, ref, str, width, height, map.p, nullptr, inlineImg);
      }
    }
  }
  // Multiplied in 64 bits, as two large int32_t sides would overflow. A 20 by 20 image adds 400 to
  // the count, and one of 100 by 100 is capped at 1000.
  int64_t units = int64_t(width) * height;
  m_opCount += units > 1000 ? 1000 : int32_t(units);
}

void PdfGfx::drawFormXObject(PdfObject* streamObj) {
  // Stops forms that draw themselves, directly or through one another, from recursing without end.
  if (m_formDepth > kPdfMaxFormDepth) return;
  PdfDict* dict = streamObj->stream->getDict();
  if (dict == nullptr) return;
  float box[4], matrix[6] = {1, 0, 0, 1, 0, 0};
  {
    ObjGuard o;
    dict->lookup("BBox", o.get());
    if (!o->isArray()) return;
    for (int32_t i = 0; i < 4; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      box[i] = e->isNum() ? float(e->getNum()) : 0.0f;
    }
  }
  {
    ObjGuard o;
    dict->lookup("Matrix", o.get());
    float m[6];
    // Read into m first, so a short or partly non-numeric Matrix leaves the identity whole instead
    // of half overwritten.
    if (Numbers(o.get(), m, 6)) std::memcpy(matrix, m, sizeof matrix);
  }
  ObjGuard res;
  dict->lookup("Resources", res.get());
  bool group = false, isolated = false, knockout = false;
  OwnGuard<PdfColorSpace> blending;
  {
    ObjGuard g;
    dict->lookup("Group", g.get());
    if (g->isDict()) {
      ObjGuard s;
      g->dict->lookup("S", s.get());
      if (s->isName("Transparency")) {
        group = true;
        ObjGuard o;
        g->dict->lookup("CS", o.get());
        if (!o->isNull()) blending.p = PdfColorSpace::parse(o.get(), 0);
        // o serves three lookups in turn, and each value has to be freed before the next one
        // replaces it.
        o->free();
        g->dict->lookup("I", o.get());
        isolated = o->isBool() && o->booln;
        o->free();
        g->dict->lookup("K", o.get());
        knockout = o->isBool() && o->booln;
      }
    }
  }
  // Paired with a decrement on both ways out; a missed one would use up the depth allowance for
  // good.
  ++m_formDepth;
  try {
    runForm(streamObj, res->isDict() ? res->dict : nullptr, matrix, box, group, false, blending.p,
            isolated, knockout, false, nullptr, nullptr);
  } catch (...) {
    --m_formDepth;
    throw;
  }
  --m_formDepth;
}

// Runs a form's content inside a saved graphics state: resources and state are pushed, the form's
// matrix and clip box applied, the content run, and all of it undone in finish. A group or soft
// mask is collected by the device meanwhile, and handed over after the caller's state is back.
void PdfGfx::runForm(PdfObject* streamObj, PdfDict* resDict, const float* matrix,
                     const float* box, bool group, bool softMask,
                     PdfColorSpace* blendingColorSpace, bool isolated, bool knockout, bool alpha,
                     PdfFunction* transferFunc, const PdfColor* backdrop) {
  PdfGfxResources* resBefore = m_res;
  pushResources(resDict);
  // finish pops the resources only if this push changed m_res; otherwise it would remove the
  // caller's set.
  bool pushed = m_res != resBefore;
  saveGraphicsState();
  m_state->clearPath();
  PdfParser* parser = m_parser;

  m_state->concatCTM(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
  m_out->updateCTM(m_state, matrix);
  m_fontChanged = true;

  PdfPath* path = m_state->m_path;
  if (path != nullptr) {
    path->m_dropped = 0;
    // The box is in form space, so its path is built after the form's matrix has joined the CTM.
    path->moveTo(box[0], box[1]);
    path->lineTo(box[2], box[1]);
    path->lineTo(box[2], box[3]);
    path->lineTo(box[0], box[3]);
    m_state->closePath();
    m_state->clip();
    m_out->clip(m_state);
    // The box has done its work as a clip and must not become part of the first path the content
    // paints.
    m_state->clearPath();
  }

  if (group || softMask) {
    // Inside a group, objects start with neutral blending and full opacity. The caller's values
    // apply once, to the finished group; applied here as well, an opacity of 0.5 would act twice
    // and leave 0.25.
    if (m_state->m_blendMode != 0) {
      m_state->m_blendMode = 0;
      m_out->updateBlendMode(m_state);
    }
    if (m_state->m_fillOpacity != 1.0f) {
      m_state->m_fillOpacity = 1.0f;
      m_out->updateFillOpacity(m_state);
    }
    if (m_state->m_strokeOpacity != 1.0f) {
      m_state->m_strokeOpacity = 1.0f;
      m_out->updateStrokeOpacity(m_state);
    }
    m_out->clearSoftMask(m_state);
    m_out->beginTransparencyGroup(m_state, box, blendingColorSpace, isolated, knockout, softMask);
  }

  float baseMatrix[6];
  std::memcpy(baseMatrix, m_baseMatrix, sizeof baseMatrix);
  // While the form runs, the base matrix is the form's own starting CTM; the local copy brings the
  // caller's back.
  std::memcpy(m_baseMatrix, m_state->m_ctm, sizeof m_baseMatrix);
  PdfGfxState* remembered = m_state;

  auto finish = [&]() {
    // The group ends while the form's state is still current, and before the restore brings back
    // the caller's state.
    if (group || softMask) m_out->endTransparencyGroup(m_state);
    std::memcpy(m_baseMatrix, baseMatrix, sizeof baseMatrix);
    m_parser = parser;
    restoreGraphicsState();
    if (pushed) popResources();
  };
  // Put back after a normal end, so the form's content does not count towards the caller's total.
  int32_t opCount = m_opCount;
  try {
    runContent(streamObj, false);
  } catch (...) {
    // States the content left saved go with the one remembered.
    while (m_state != remembered && m_state->hasSaves()) restoreGraphicsState();
    finish();
    throw;
  }
  m_opCount = opCount;
  // "q" without "Q" in the form: back to the remembered state when it is
  // still below the current one.
  bool inChain = false;
  for (PdfGfxState* s = m_state; s != nullptr; s = s->m_saved) {
    if (s == remembered) {
      inChain = true;
      break;
    }
  }
  if (inChain) {
    while (m_state != remembered) restoreGraphicsState();
  }
  finish();
  // finish has restored the caller's state, so the mask or group is applied with the caller's CTM,
  // blend mode and opacity.
  if (softMask) {
    m_out->setSoftMask(m_state, box, alpha, transferFunc, backdrop);
  } else if (group) {
    m_out->paintTransparencyGroup(m_state, box);
  }
}

// Draws the annotation's appearance stream, if usable, fitted to its rectangle, and then a border
// along that rectangle. The two are independent: a missing appearance or one without a proper BBox
// still gets its border.
void PdfGfx::drawAnnotationAppearance(PdfObject* appearance, const PdfAnnotBorderStyle* border,
                                      const float* color, int32_t colorCount, float xMin,
                                      float yMin, float xMax, float yMax, bool noRotate) {
  if (m_state == nullptr) return;
  // The rectangle from default user space through the base matrix to the
  // device, and back through the inverse CTM into the current user space.
  const float* b = m_baseMatrix;
  const float* c = m_state->m_ctm;
  double det = double(c[0]) * c[3] - double(c[1]) * c[2];
  // A CTM that flattens the plane has no inverse, so the rectangle cannot be placed in user space.
  if (det == 0) return;
  // Inverse of the CTM. For 2 0 0 2 10 20 the determinant is 4, which gives i0 = i3 = 0.5, i4 = -5
  // and i5 = -10, so device point (10, 20) maps back to (0, 0).
  double i0 = c[3] / det, i1 = -c[1] / det, i2 = -c[2] / det, i3 = c[0] / det;
  double i4 = (c[2] * c[5] - c[3] * c[4]) / det, i5 = (c[1] * c[4] - c[0] * c[5]) / det;
  auto toUser = [&](double x, double y, double* ux, double* uy) {
    double dx = x * b[0] + y * b[2] + b[4], dy = x * b[1] + y * b[3] + b[5];
    *ux = dx * i0 + dy * i2 + i4;
    *uy = dx * i1 + dy * i3 + i5;
  };
  double ax0, ay0, ax1, ay1;
  toUser(xMin, yMin, &ax0, &ay0);
  toUser(xMax, yMax, &ax1, &ay1);
  // A flip or quarter turn between the two spaces can swap the corners; the fitting below needs
  // the lower value first.
  if (ax0 > ax1) std::swap(ax0, ax1);
  if (ay0 > ay1) std::swap(ay0, ay1);

  if (appearance != nullptr && appearance->isStream() && appearance->stream->getDict() != nullptr) {
    PdfDict* dict = appearance->stream->getDict();
    ObjGuard bbox;
    dict->lookup("BBox", bbox.get());
    float box[4];
    if (bbox->isArray() && bbox->array->getLength() >= 4) {
      for (int32_t i = 0; i < 4; ++i) {
        ObjGuard e;
        bbox->array->get(i, e.get());
        box[i] = e->isNum() ? float(e->getNum()) : 0.0f;
      }
      float m[6] = {1, 0, 0, 1, 0, 0};
      ObjGuard mo;
      dict->lookup("Matrix", mo.get());
      if (mo->isArray() && mo->array->getLength() >= 6) {
        for (int32_t i = 0; i < 6; ++i) {
          ObjGuard e;
          mo->array->get(i, e.get());
          m[i] = e->isNum() ? float(e->getNum()) : 0.0f;
        }
      }
      // The box's corners through the matrix; their bounds fitted to the rectangle.
      double fx0 = 1e30, fy0 = 1e30, fx1 = -1e30, fy1 = -1e30;
      // All four corners are tried, because under a rotating matrix any of them may be the
      // outermost.
      const float xs[2] = {box[0], box[2]}, ys[2] = {box[1], box[3]};
      for (float x : xs) {
        for (float y : ys) {
          double tx = x * m[0] + y * m[2] + m[4], ty = x * m[1] + y * m[3] + m[5];
          fx0 = std::min(fx0, tx), fx1 = std::max(fx1, tx);
          fy0 = std::min(fy0, ty), fy1 = std::max(fy1, ty);
        }
      }
      // A box without width or height keeps scale 1 instead of dividing by zero. Box 0 0 10 10
      // with the identity matrix, fitted to (100, 200)-(120, 230), gives sx = 2, sy = 3 and fm = 2
      // 0 0 3 100 200.
      double sx = fx1 - fx0 != 0 ? (ax1 - ax0) / (fx1 - fx0) : 1;
      double sy = fy1 - fy0 != 0 ? (ay1 - ay0) / (fy1 - fy0) : 1;
      float fm[6] = {float(m[0] * sx), float(m[1] * sy), float(m[2] * sx), float(m[3] * sy),
                     float(m[4] * sx + ax0 - fx0 * sx), float(m[5] * sy + ay0 - fy0 * sy)};
      // For a quarter or half turn the four linear entries are replaced, fitted scale included,
      // while the translation stays.
      switch (noRotate ? m_state->m_rotate : 0) {
        case 90:
          fm[0] = 0, fm[1] = 1, fm[2] = -1, fm[3] = 0;
          break;
        case 180:
          fm[0] = -1, fm[1] = 0, fm[2] = 0, fm[3] = -1;
          break;
        case 270:
          fm[0] = 0, fm[1] = -1, fm[2] = 1, fm[3] = 0;
          break;
        default:
          break;
      }
      ObjGuard res;
      dict->lookup("Resources", res.get());
      if (m_formDepth <= kPdfMaxFormDepth) {
        ++m_formDepth;
        try {
          // The box goes along untransformed: runForm clips to it after applying fm.
          runForm(appearance, res->isDict() ? res->dict : nullptr, fm, box, false, false, nullptr,
                  false, false, false, nullptr, nullptr);
        } catch (...) {
          --m_formDepth;
          throw;
        }
        --m_formDepth;
      }
    }
  }

  // Written as a negation so that a NaN width is turned away along with zero and negative ones.
  if (border == nullptr || !(border->width > 0)) return;
  // The colour below is stored as RGB components, so the stroke colour space has to be RGB before
  // they are set.
  if (m_state->m_strokeColorSpace == nullptr ||
      m_state->m_strokeColorSpace->getMode() != csDeviceRGB) {
    PdfColorSpace* rgb = PdfDeviceRGBColorSpace::create();
    if (rgb == nullptr) {
      PdfSetError(-1);
      return;
    }
    m_state->setStrokePattern(nullptr);
    m_state->setStrokeColorSpace(rgb);
    m_out->updateStrokeColorSpace(m_state);
  }
  for (int32_t i = 0; i < 3; ++i) {
    m_state->m_strokeColor.c[i] =
        color != nullptr && colorCount == 3 ? PdfColorComp(color[i] * 65536.0f) : 0;
  }
  m_out->updateStrokeColor(m_state);
  // Sends the vector (1, 1) through the base matrix and the inverse CTM, leaving out translation
  // because a width has no position. Its length over the square root of 2 is the scale: with a
  // base scale of 2 and a CTM scale of 4, x and y are 0.5, the scale is 0.5, and a width of 3
  // becomes 1.5.
  double x = (b[0] + b[2]) * i0 + (b[1] + b[3]) * i2;
  double y = (b[0] + b[2]) * i1 + (b[1] + b[3]) * i3;
  double scale = std::sqrt(0.5 * (x * x + y * y));
  m_state->m_lineWidth = float(border->width * scale);
  m_out->updateLineWidth(m_state);
  if (border->style == 1 && border->dashLength > 0 && border->dash != nullptr) {
    // setLineDash takes over a heap array, so the scaled lengths go into a new one and the
    // border's own stay untouched. If the allocation fails, the state's present dash is used.
    float* dash = static_cast<float*>(PdfMem::allocArray(border->dashLength, sizeof(float)));
    if (dash != nullptr) {
      for (int32_t i = 0; i < border->dashLength; ++i) dash[i] = float(border->dash[i] * scale);
      m_state->setLineDash(dash, border->dashLength, 0);
      m_out->updateLineDash(m_state);
    }
  }
  m_state->clearPath();
  PdfPath* path = m_state->m_path;
  if (path == nullptr) return;
  const bool top = m_out->isTopDown();
  // y0 is the edge drawn first. In a top-down space the lower edge has the larger y, so the two
  // values trade places.
  double y0 = top ? ay1 : ay0, y1 = top ? ay0 : ay1;
  path->moveTo(float(ax0), float(y0));
  path->lineTo(float(ax1), float(y0));
  // Style 4 stops after that first edge; the others go on round the rectangle and close it.
  if (border->style != 4) {
    path->lineTo(float(ax1), float(y1));
    path->lineTo(float(ax0), float(y1));
    m_state->closePath();
  }
  m_out->stroke(m_state);
  // Leaves an empty path, so the border is not painted again with whatever is drawn next.
  m_state->clearPath();
}
