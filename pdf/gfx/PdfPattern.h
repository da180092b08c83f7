// Tiling and shading patterns and the smooth shadings they carry (function
// based, axial, radial and patch meshes). Read when a pattern colour or "sh"
// selects them; immutable afterwards except for the shading-pattern matrix,
// whose skew the painter clears.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfColorSpace.h"

class PdfFunction;

class PdfShading : public PdfHeapObject {
 public:
  explicit PdfShading(int32_t type) : m_type(type) {}
  virtual ~PdfShading();
  PdfShading(const PdfShading&) = delete;
  PdfShading& operator=(const PdfShading&) = delete;

  // A new shading of a dictionary or stream (patch meshes need a stream);
  // null when unreadable. Triangle meshes (4, 5) are not read.
  static PdfShading* parse(PdfObject* obj);
  virtual PdfShading* copy() = 0;

  int32_t getType() const { return m_type; }
  PdfColorSpace* getColorSpace() { return m_colorSpace; }

  int32_t m_type;
  PdfColorSpace* m_colorSpace = nullptr;  // owned
  PdfColor m_background;
  bool m_hasBackground = false;
  float m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
  bool m_hasBBox = false;

 protected:
  bool initCommon(PdfDict* dict);
  bool copyCommon(PdfShading* to);
  // Function i writes its outputs from position i on; every position ×
  // 65536 becomes a component.
  void evaluate(const float* in, PdfColor* color) const;
  bool readFunctions(PdfObject* obj, bool allowNone);
  bool copyFunctions(PdfShading* to) const;

  PdfFunction* m_funcs[32] = {};  // owned
  int32_t m_nFuncs = 0;
};

class PdfFunctionShading : public PdfShading {
 public:
  PdfFunctionShading() : PdfShading(1) {}
  PdfShading* copy() override;
  void getColor(float x, float y, PdfColor* color) const {
    float in[32] = {x, y};
    evaluate(in, color);
  }
  float m_x0 = 0, m_y0 = 0, m_x1 = 1, m_y1 = 1;
  float m_matrix[6] = {1, 0, 0, 1, 0, 0};
  friend class PdfShading;
};

// Axial (type 2: x0 y0 x1 y1) and radial (type 3: x0 y0 r0 x1 y1 r1).
class PdfAxialShading : public PdfShading {
 public:
  explicit PdfAxialShading(int32_t type) : PdfShading(type) {}
  PdfShading* copy() override;
  void getColor(float t, PdfColor* color) const {
    float in[32] = {t};
    evaluate(in, color);
  }
  float m_coords[6] = {0, 0, 0, 0, 0, 0};
  float m_t0 = 0, m_t1 = 1;
  bool m_extend0 = false, m_extend1 = false;
  friend class PdfShading;
};

struct PdfPatch {
  float x[4][4];
  float y[4][4];
  PdfColor c[2][2];  // at (0,0), (0,3), (3,0), (3,3)
};

class PdfPatchMeshShading : public PdfShading {
 public:
  explicit PdfPatchMeshShading(int32_t type) : PdfShading(type) {}
  ~PdfPatchMeshShading() override;
  PdfShading* copy() override;
  // The colour of a patch corner value: through the functions when there
  // are any (the value is then the parameter t in component 0).
  void getColor(const PdfColor& in, PdfColor* color) const;
  bool hasFunctions() const { return m_nFuncs > 0; }

  PdfPatch* m_patches = nullptr;  // owned (PdfMem)
  int32_t m_nPatches = 0;
  int32_t m_nComps = 0;

 private:
  bool readPatches(PdfObject* obj, PdfDict* dict);
  friend class PdfShading;
};

class PdfPattern : public PdfHeapObject {
 public:
  explicit PdfPattern(int32_t type) : m_type(type) {}
  virtual ~PdfPattern() = default;
  PdfPattern(const PdfPattern&) = delete;
  PdfPattern& operator=(const PdfPattern&) = delete;
  // A new tiling pattern (a stream) or shading pattern (a dictionary), or
  // null.
  static PdfPattern* parse(PdfObject* obj);
  // A new independent copy, or null.
  virtual PdfPattern* copy() = 0;
  int32_t getType() const { return m_type; }

  int32_t m_type;  // 1 tiling, 2 shading
  float m_matrix[6] = {1, 0, 0, 1, 0, 0};
};

class PdfTilingPattern : public PdfPattern {
 public:
  PdfTilingPattern() : PdfPattern(1) {
    m_resources.initNull();
    m_content.initNull();
  }
  ~PdfTilingPattern() override {
    m_resources.free();
    m_content.free();
  }
  PdfPattern* copy() override;

  int32_t m_paintType = 1, m_tilingType = 1;
  float m_bbox[4] = {0, 0, 1, 1};
  float m_xStep = 1, m_yStep = 1;
  PdfObject m_resources;  // a dictionary or null
  PdfObject m_content;    // the pattern stream
};

class PdfShadingPattern : public PdfPattern {
 public:
  explicit PdfShadingPattern(PdfShading* shading) : PdfPattern(2), m_shading(shading) {}
  ~PdfShadingPattern() override { delete m_shading; }
  PdfPattern* copy() override;
  PdfShading* m_shading;  // owned
};

// The Pattern colour space: no components of its own; an uncoloured tiling
// pattern takes its colour in the underlying space.
class PdfPatternColorSpace : public PdfColorSpace {
 public:
  // Takes over `under` (may be null).
  explicit PdfPatternColorSpace(PdfColorSpace* under) : m_under(under) {}
  ~PdfPatternColorSpace() override { delete m_under; }
  static PdfColorSpace* parse(PdfObject* arr, int32_t recursion);
  PdfColorSpace* copy() override;
  PdfColorSpaceMode getMode() override { return csPattern; }
  void getGray(const PdfColor*, PdfColorComp* g) override { *g = 0; }
  void getRGB(const PdfColor*, PdfRGB* rgb) override { rgb->r = rgb->g = rgb->b = 0; }
  void getPackedRGB(const PdfColor*, uint32_t* p) override { *p = 0xFF000000u; }
  void getCMYK(const PdfColor*, PdfCMYK* c) override {
    c->c = c->m = c->y = 0;
    c->k = 65536;
  }
  int32_t getComponentCount() override { return 0; }
  void getDefaultColor(PdfColor* color) override { color->c[0] = 0; }
  PdfColorSpace* getUnder() { return m_under; }

 private:
  PdfColorSpace* m_under;  // owned, or null
};
