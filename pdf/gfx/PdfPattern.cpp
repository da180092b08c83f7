#include "pdf/gfx/PdfPattern.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Patches one mesh may hold (about 1.6 KiB each).
constexpr int32_t kMaxPatches = 1 << 16;

struct ObjGuard {
  PdfObject obj;
  ObjGuard() { obj.initNull(); }
  ~ObjGuard() { obj.free(); }
  ObjGuard(const ObjGuard&) = delete;
  ObjGuard& operator=(const ObjGuard&) = delete;
  PdfObject* operator->() { return &obj; }
  PdfObject* get() { return &obj; }
};

// Every numeric element of an array of exactly n elements into out.
void ReadArray(PdfDict* dict, const char* key, float* out, int32_t n) {
  ObjGuard o;
  dict->lookup(key, o.get());
  if (!o->isArray() || o->array->getLength() != n) return;
  for (int32_t i = 0; i < n; ++i) {
    ObjGuard e;
    o->array->get(i, e.get());
    if (e->isNum()) out[i] = float(e->getNum());
  }
}

PdfDict* DictOf(PdfObject* obj) {
  return obj->isStream() ? obj->stream->getDict() : obj->isDict() ? obj->dict : nullptr;
}

}  // namespace

// ---- shadings ------------------------------------------------------------------------------

PdfShading::~PdfShading() {
  delete m_colorSpace;
  for (int32_t i = 0; i < m_nFuncs; ++i) delete m_funcs[i];
}

bool PdfShading::initCommon(PdfDict* dict) {
  ObjGuard o;
  dict->lookup("ColorSpace", o.get());
  m_colorSpace = PdfColorSpace::parse(o.get(), 0);
  if (m_colorSpace == nullptr || m_colorSpace->getMode() == csPattern) return false;
  std::memset(&m_background, 0, sizeof m_background);
  o->free();
  o->initNull();
  dict->lookup("Background", o.get());
  if (o->isArray() && o->array->getLength() == m_colorSpace->getComponentCount()) {
    bool all = true;
    for (int32_t i = 0; i < o->array->getLength() && i < kPdfMaxColorComps; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      if (!e->isNum()) all = false;
      m_background.c[i] = e->isNum() ? PdfColorComp(e->getNum() * 65536.0) : 0;
    }
    m_hasBackground = all;
  }
  o->free();
  o->initNull();
  dict->lookup("BBox", o.get());
  if (o->isArray() && o->array->getLength() == 4) {
    float b[4] = {0, 0, 0, 0};
    bool all = true;
    for (int32_t i = 0; i < 4; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      if (e->isNum()) {
        b[i] = float(e->getNum());
      } else {
        all = false;
      }
    }
    if (all) {
      m_xMin = std::min(b[0], b[2]), m_yMin = std::min(b[1], b[3]);
      m_xMax = std::max(b[0], b[2]), m_yMax = std::max(b[1], b[3]);
      m_hasBBox = true;
    }
  }
  return true;
}

bool PdfShading::copyCommon(PdfShading* to) {
  to->m_colorSpace = m_colorSpace->copy();
  if (to->m_colorSpace == nullptr) return false;
  to->m_background = m_background;
  to->m_hasBackground = m_hasBackground;
  to->m_xMin = m_xMin, to->m_yMin = m_yMin, to->m_xMax = m_xMax, to->m_yMax = m_yMax;
  to->m_hasBBox = m_hasBBox;
  return copyFunctions(to);
}

bool PdfShading::readFunctions(PdfObject* obj, bool allowNone) {
  if (obj->isNull()) return allowNone;
  if (obj->isArray()) {
    int32_t n = obj->array->getLength();
    if (n > 32) return false;
    for (int32_t i = 0; i < n; ++i) {
      ObjGuard e;
      obj->array->get(i, e.get());
      m_funcs[i] = PdfFunction::parse(e.get());
      if (m_funcs[i] == nullptr) return false;
      m_nFuncs = i + 1;
    }
    return n > 0 || allowNone;
  }
  m_funcs[0] = PdfFunction::parse(obj);
  if (m_funcs[0] == nullptr) return false;
  m_nFuncs = 1;
  return true;
}

bool PdfShading::copyFunctions(PdfShading* to) const {
  for (int32_t i = 0; i < m_nFuncs; ++i) {
    to->m_funcs[i] = m_funcs[i]->copy();
    if (to->m_funcs[i] == nullptr) return false;
    to->m_nFuncs = i + 1;
  }
  return true;
}

void PdfShading::evaluate(const float* in, PdfColor* color) const {
  // Room for a function writing its whole output at the last position.
  float out[2 * kPdfMaxFuncArgs];
  for (float& o : out) o = 0;
  for (int32_t i = 0; i < m_nFuncs; ++i) m_funcs[i]->transform(in, out + i);
  for (int32_t i = 0; i < kPdfMaxColorComps; ++i) color->c[i] = PdfColorComp(out[i] * 65536.0f);
}

PdfShading* PdfShading::parse(PdfObject* obj) {
  PdfDict* dict = DictOf(obj);
  if (dict == nullptr) return nullptr;
  ObjGuard type;
  dict->lookup("ShadingType", type.get());
  if (!type->isInt()) return nullptr;
  PdfShading* sh = nullptr;
  bool good = false;
  ObjGuard o;
  switch (type->intg) {
    case 1: {
      PdfFunctionShading* f = new PdfFunctionShading();
      if (f == nullptr) return nullptr;
      sh = f;
      float d[4] = {0, 1, 0, 1};
      ReadArray(dict, "Domain", d, 4);
      f->m_x0 = d[0], f->m_x1 = d[1], f->m_y0 = d[2], f->m_y1 = d[3];
      ReadArray(dict, "Matrix", f->m_matrix, 6);
      dict->lookup("Function", o.get());
      good = f->readFunctions(o.get(), false);
      break;
    }
    case 2:
    case 3: {
      PdfAxialShading* a = new PdfAxialShading(type->intg);
      if (a == nullptr) return nullptr;
      sh = a;
      int32_t n = type->intg == 2 ? 4 : 6;
      dict->lookup("Coords", o.get());
      good = o->isArray() && o->array->getLength() == n;
      for (int32_t i = 0; good && i < n; ++i) {
        ObjGuard e;
        o->array->get(i, e.get());
        good = e->isNum();
        if (good) a->m_coords[i] = float(e->getNum());
      }
      if (!good) break;
      float t[2] = {0, 1};
      ReadArray(dict, "Domain", t, 2);
      a->m_t0 = t[0], a->m_t1 = t[1];
      o->free();
      o->initNull();
      dict->lookup("Function", o.get());
      good = a->readFunctions(o.get(), false);
      o->free();
      o->initNull();
      dict->lookup("Extend", o.get());
      if (o->isArray() && o->array->getLength() == 2) {
        ObjGuard e0, e1;
        o->array->get(0, e0.get());
        o->array->get(1, e1.get());
        a->m_extend0 = e0->isBool() && e0->booln;
        a->m_extend1 = e1->isBool() && e1->booln;
      }
      break;
    }
    case 6:
    case 7: {
      if (!obj->isStream()) return nullptr;
      PdfPatchMeshShading* p = new PdfPatchMeshShading(type->intg);
      if (p == nullptr) return nullptr;
      sh = p;
      // The colour space is needed to know the components per corner.
      good = p->initCommon(dict) && p->readPatches(obj, dict);
      if (!good) {
        delete sh;
        return nullptr;
      }
      return sh;
    }
    default:
      return nullptr;
  }
  if (!good || !sh->initCommon(dict)) {
    delete sh;
    return nullptr;
  }
  return sh;
}

PdfShading* PdfFunctionShading::copy() {
  PdfFunctionShading* s = new PdfFunctionShading();
  if (s == nullptr) return nullptr;
  s->m_x0 = m_x0, s->m_y0 = m_y0, s->m_x1 = m_x1, s->m_y1 = m_y1;
  std::memcpy(s->m_matrix, m_matrix, sizeof m_matrix);
  if (!copyCommon(s)) {
    delete s;
    return nullptr;
  }
  return s;
}

PdfShading* PdfAxialShading::copy() {
  PdfAxialShading* s = new PdfAxialShading(m_type);
  if (s == nullptr) return nullptr;
  std::memcpy(s->m_coords, m_coords, sizeof m_coords);
  s->m_t0 = m_t0, s->m_t1 = m_t1;
  s->m_extend0 = m_extend0, s->m_extend1 = m_extend1;
  if (!copyCommon(s)) {
    delete s;
    return nullptr;
  }
  return s;
}

// ---- patch meshes --------------------------------------------------------------------------

PdfPatchMeshShading::~PdfPatchMeshShading() { PdfMem::free(m_patches); }

PdfShading* PdfPatchMeshShading::copy() {
  PdfPatchMeshShading* s = new PdfPatchMeshShading(m_type);
  if (s == nullptr) return nullptr;
  if (m_nPatches > 0) {
    s->m_patches = static_cast<PdfPatch*>(PdfMem::allocArray(m_nPatches, sizeof(PdfPatch)));
    if (s->m_patches == nullptr) {
      PdfSetError(-1);
      delete s;
      return nullptr;
    }
    std::memcpy(s->m_patches, m_patches, sizeof(PdfPatch) * size_t(m_nPatches));
  }
  s->m_nPatches = m_nPatches;
  s->m_nComps = m_nComps;
  if (!copyCommon(s)) {
    delete s;
    return nullptr;
  }
  return s;
}

void PdfPatchMeshShading::getColor(const PdfColor& in, PdfColor* color) const {
  if (m_nFuncs == 0) {
    *color = in;
    return;
  }
  float t[32] = {in.c[0] / 65536.0f};
  evaluate(t, color);
}

namespace {

struct BitReader {
  PdfStream* str;
  uint32_t buf = 0;
  int32_t bits = 0;
  bool eof = false;
  // n bits (1..32) most significant first; false at the end of data.
  bool read(int32_t n, uint32_t* out) {
    uint64_t v = 0;
    while (n > 0) {
      if (bits == 0) {
        int c = str->getChar();
        if (c == -1) {
          eof = true;
          return false;
        }
        buf = uint32_t(c);
        bits = 8;
      }
      int32_t take = n < bits ? n : bits;
      v = (v << take) | ((buf >> (bits - take)) & ((1u << take) - 1));
      bits -= take;
      n -= take;
    }
    *out = uint32_t(v);
    return true;
  }
  void align() { bits = 0; }
};

}  // namespace

bool PdfPatchMeshShading::readPatches(PdfObject* obj, PdfDict* dict) {
  ObjGuard o;
  int32_t bpc, bpcomp, bpf;
  auto intKey = [&](const char* k, int32_t* v) {
    o->free();
    o->initNull();
    dict->lookup(k, o.get());
    if (!o->isInt()) return false;
    *v = o->intg;
    return true;
  };
  if (!intKey("BitsPerCoordinate", &bpc) || !intKey("BitsPerComponent", &bpcomp) ||
      !intKey("BitsPerFlag", &bpf)) {
    return false;
  }
  if (bpc < 1 || bpc > 32 || bpcomp < 1 || bpcomp > 16 || bpf < 1 || bpf > 8) return false;
  o->free();
  o->initNull();
  dict->lookup("Decode", o.get());
  if (!o->isArray() || o->array->getLength() < 6) return false;
  float dec[68];
  int32_t nDec = o->array->getLength() < 68 ? o->array->getLength() : 68;
  for (int32_t i = 0; i < nDec; ++i) {
    ObjGuard e;
    o->array->get(i, e.get());
    if (!e->isNum()) return false;
    dec[i] = float(e->getNum());
  }
  double cscale = 1.0 / (std::pow(2.0, bpc) - 1.0);
  double xs = (dec[1] - dec[0]) * cscale, ys = (dec[3] - dec[2]) * cscale;
  int32_t nComps = (nDec - 4) / 2;
  if (nComps > kPdfMaxColorComps) nComps = kPdfMaxColorComps;
  double compScale = 1.0 / (std::pow(2.0, bpcomp) - 1.0);
  m_nComps = nComps;
  o->free();
  o->initNull();
  dict->lookup("Function", o.get());
  if (!readFunctions(o.get(), true)) return false;

  PdfStream* str = obj->stream;
  str->reset();
  BitReader br{str};
  int32_t capacity = 0;
  const bool tensor = m_type == 7;
  // Boundary order of the twelve outer points, then the tensor's inner four.
  static const int kOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                    {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
  bool ok = true;
  while (!br.eof && m_nPatches < kMaxPatches) {
    uint32_t flag;
    if (!br.read(bpf, &flag)) break;
    PdfPatch p;
    std::memset(&p, 0, sizeof p);
    int32_t nPts = tensor ? (flag == 0 ? 16 : 12) : (flag == 0 ? 12 : 8);
    int32_t nCols = flag == 0 ? 4 : 2;
    const PdfPatch* prev = m_nPatches > 0 ? &m_patches[m_nPatches - 1] : nullptr;
    if (flag > 3 || (flag != 0 && prev == nullptr)) {
      // Nothing to share an edge with: the patch is read and left empty.
      float skip;
      uint32_t v;
      for (int32_t i = 0; i < 2 * nPts && br.read(bpc, &v); ++i) skip = float(v);
      for (int32_t i = 0; i < nCols * nComps && br.read(bpcomp, &v); ++i) skip = float(v);
      (void)skip;
      if (br.eof) break;
      br.align();
      if (flag > 3) {
        std::memset(&p, 0, sizeof p);
      } else {
        continue;
      }
    } else {
      // Points: flag 0 fills all; flags 1-3 take the shared edge first.
      int32_t start = 0;
      if (flag != 0) {
        // The shared edge of the previous patch becomes points 0..3.
        static const int kEdges[3][4][2] = {{{0, 3}, {1, 3}, {2, 3}, {3, 3}},
                                            {{3, 3}, {3, 2}, {3, 1}, {3, 0}},
                                            {{3, 0}, {2, 0}, {1, 0}, {0, 0}}};
        for (int32_t k = 0; k < 4; ++k) {
          const int* e = kEdges[flag - 1][k];
          p.x[kOrder[k][0]][kOrder[k][1]] = prev->x[e[0]][e[1]];
          p.y[kOrder[k][0]][kOrder[k][1]] = prev->y[e[0]][e[1]];
        }
        start = 4;
      }
      bool cut = false;
      for (int32_t k = start; k < start + nPts && !cut; ++k) {
        uint32_t vx, vy;
        if (!br.read(bpc, &vx) || !br.read(bpc, &vy)) {
          cut = true;
          break;
        }
        p.x[kOrder[k][0]][kOrder[k][1]] = float(dec[0] + vx * xs);
        p.y[kOrder[k][0]][kOrder[k][1]] = float(dec[2] + vy * ys);
      }
      // Colours in corner order (0,0), (0,3), (3,3), (3,0).
      PdfColor* corners[4] = {&p.c[0][0], &p.c[0][1], &p.c[1][1], &p.c[1][0]};
      int32_t cStart = 0;
      if (flag != 0) {
        static const int kColEdges[3][2][2] = {{{0, 1}, {1, 1}}, {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}};
        for (int32_t k = 0; k < 2; ++k) {
          const int* e = kColEdges[flag - 1][k];
          *corners[k] = prev->c[e[0]][e[1]];
        }
        cStart = 2;
      }
      for (int32_t k = cStart; k < cStart + nCols && !cut; ++k) {
        for (int32_t i = 0; i < nComps; ++i) {
          uint32_t v;
          if (!br.read(bpcomp, &v)) {
            cut = true;
            break;
          }
          corners[k]->c[i] =
              PdfColorComp((dec[4 + 2 * i] + v * (dec[5 + 2 * i] - dec[4 + 2 * i]) * compScale) * 65536.0);
        }
      }
      if (cut) break;  // a patch cut short is dropped
      br.align();
    }
    if (!tensor) {
      // Coons patches: the interior points from the boundary.
      auto inner = [&](float a[4][4]) {
        a[1][1] = (-4 * a[0][0] + 6 * (a[0][1] + a[1][0]) - 2 * (a[0][3] + a[3][0]) +
                   3 * (a[3][1] + a[1][3]) - a[3][3]) / 9;
        a[1][2] = (-4 * a[0][3] + 6 * (a[0][2] + a[1][3]) - 2 * (a[0][0] + a[3][3]) +
                   3 * (a[3][2] + a[1][0]) - a[3][0]) / 9;
        a[2][1] = (-4 * a[3][0] + 6 * (a[3][1] + a[2][0]) - 2 * (a[3][3] + a[0][0]) +
                   3 * (a[0][1] + a[2][3]) - a[0][3]) / 9;
        a[2][2] = (-4 * a[3][3] + 6 * (a[3][2] + a[2][3]) - 2 * (a[3][0] + a[0][3]) +
                   3 * (a[0][2] + a[2][0]) - a[0][0]) / 9;
      };
      inner(p.x);
      inner(p.y);
    }
    if (m_nPatches == capacity) {
      int32_t cap = capacity == 0 ? 16 : capacity * 2;
      void* q = PdfMem::reallocArray(m_patches, cap, sizeof(PdfPatch));
      if (q == nullptr) {
        PdfSetError(-1);
        ok = false;
        break;
      }
      m_patches = static_cast<PdfPatch*>(q);
      capacity = cap;
    }
    m_patches[m_nPatches++] = p;
  }
  str->close();
  return ok;
}

// ---- patterns ------------------------------------------------------------------------------

PdfPattern* PdfPattern::parse(PdfObject* obj) {
  PdfDict* dict = DictOf(obj);
  if (dict == nullptr) return nullptr;
  ObjGuard type;
  dict->lookup("PatternType", type.get());
  if (!type->isInt()) return nullptr;
  if (type->intg == 1) {
    if (!obj->isStream()) return nullptr;
    PdfTilingPattern* p = new PdfTilingPattern();
    if (p == nullptr) return nullptr;
    ObjGuard o;
    dict->lookup("PaintType", o.get());
    if (o->isInt()) p->m_paintType = o->intg;
    o->free();
    o->initNull();
    dict->lookup("TilingType", o.get());
    if (o->isInt()) p->m_tilingType = o->intg;
    ReadArray(dict, "BBox", p->m_bbox, 4);
    o->free();
    o->initNull();
    dict->lookup("XStep", o.get());
    if (o->isNum()) p->m_xStep = float(o->getNum());
    o->free();
    o->initNull();
    dict->lookup("YStep", o.get());
    if (o->isNum()) p->m_yStep = float(o->getNum());
    o->free();
    o->initNull();
    dict->lookup("Resources", o.get());
    if (o->isDict()) o->copy(&p->m_resources);
    ReadArray(dict, "Matrix", p->m_matrix, 6);
    obj->copy(&p->m_content);
    return p;
  }
  if (type->intg == 2) {
    if (!obj->isDict()) return nullptr;
    ObjGuard o;
    dict->lookup("Shading", o.get());
    PdfShading* sh = PdfShading::parse(o.get());
    if (sh == nullptr) return nullptr;
    PdfShadingPattern* p = new PdfShadingPattern(sh);
    if (p == nullptr) {
      delete sh;
      return nullptr;
    }
    ReadArray(dict, "Matrix", p->m_matrix, 6);
    return p;
  }
  return nullptr;
}

PdfPattern* PdfTilingPattern::copy() {
  PdfTilingPattern* p = new PdfTilingPattern();
  if (p == nullptr) return nullptr;
  p->m_paintType = m_paintType, p->m_tilingType = m_tilingType;
  std::memcpy(p->m_bbox, m_bbox, sizeof m_bbox);
  p->m_xStep = m_xStep, p->m_yStep = m_yStep;
  std::memcpy(p->m_matrix, m_matrix, sizeof m_matrix);
  m_resources.copy(&p->m_resources);
  m_content.copy(&p->m_content);
  return p;
}

PdfPattern* PdfShadingPattern::copy() {
  PdfShading* sh = m_shading->copy();
  if (sh == nullptr) return nullptr;
  PdfShadingPattern* p = new PdfShadingPattern(sh);
  if (p == nullptr) {
    delete sh;
    return nullptr;
  }
  std::memcpy(p->m_matrix, m_matrix, sizeof m_matrix);
  return p;
}

// ---- the Pattern space ---------------------------------------------------------------------

PdfColorSpace* PdfPatternColorSpace::parse(PdfObject* arr, int32_t recursion) {
  PdfColorSpace* under = nullptr;
  if (arr != nullptr) {
    int32_t n = arr->array->getLength();
    if (n == 2) {
      if (recursion >= kPdfMaxColorSpaceDepth) return nullptr;
      PdfObject o;
      arr->array->get(1, &o);
      under = PdfColorSpace::parse(&o, recursion + 1);
      o.free();
      if (under == nullptr || under->getMode() == csPattern) {
        delete under;
        return nullptr;
      }
    } else if (n != 1) {
      return nullptr;
    }
  }
  PdfPatternColorSpace* cs = new PdfPatternColorSpace(under);
  if (cs == nullptr) delete under;
  return cs;
}

PdfColorSpace* PdfPatternColorSpace::copy() {
  PdfColorSpace* u = m_under != nullptr ? m_under->copy() : nullptr;
  if (m_under != nullptr && u == nullptr) return nullptr;
  PdfPatternColorSpace* cs = new PdfPatternColorSpace(u);
  if (cs == nullptr) delete u;
  return cs;
}
