/*
 * Reads PDF function objects into evaluators that map floats to floats. PdfFunction::parse picks a
 * class by FunctionType and lets its constructor read the dictionary; a constructor that meets bad
 * input simply returns with m_ok still 0, and parse then deletes the object and answers null. The
 * constructors here start with initBase for Domain and Range and work out scale factors in
 * advance, so that transform needs only clamping and arithmetic. A stitching function owns further
 * functions made by parse, which is why a nesting depth is passed along. Copies are deep and share
 * no tables with their source.
 */
#include "pdf/gfx/PdfFunction.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Stitching functions nest their parts; deeper nesting is hostile.
constexpr int32_t kMaxFunctionDepth = 8;
// Samples a sampled function may hold (4 bytes each).
constexpr int64_t kMaxSamples = int64_t(1) << 24;

// Frees the held object on each way out of a scope, which the many early returns in the
// constructors rely on. To use one guard for a second lookup, call free and then initNull first:
// the destructor releases only the value held last.
struct ObjGuard {
  PdfObject obj;
  ObjGuard() { obj.initNull(); }
  ~ObjGuard() { obj.free(); }
  ObjGuard(const ObjGuard&) = delete;
  ObjGuard& operator=(const ObjGuard&) = delete;
  PdfObject* operator->() { return &obj; }
  PdfObject* get() { return &obj; }
};

// n numbers of an array into out; false when it is not exactly that.
bool ReadNumbers(PdfObject* arr, float* out, int32_t n) {
  // The length must match exactly, so callers also use this as their check on the number of
  // entries. On a wrong element, out may already be partly filled.
  if (!arr->isArray() || arr->array->getLength() != n) return false;
  for (int32_t i = 0; i < n; ++i) {
    ObjGuard e;
    arr->array->get(i, e.get());
    if (!e->isNum()) return false;
    out[i] = float(e->getNum());
  }
  return true;
}

float Clip(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

PdfFunction::PdfFunction() {
  std::memset(m_domain, 0, sizeof m_domain);
  std::memset(m_range, 0, sizeof m_range);
}

// Depth 0 is the outermost function, and each stitching level adds 1. Depth 8 is still read and
// depth 9 gives null, which also ends a stitching function that contains itself.
PdfFunction* PdfFunction::parse(PdfObject* obj, int32_t depth) {
  if (obj == nullptr || depth > kMaxFunctionDepth) return nullptr;
  if (obj->isName("Identity")) return new PdfIdentityFunction();
  PdfDict* dict = obj->isStream() ? obj->stream->getDict() : obj->isDict() ? obj->dict : nullptr;
  if (dict == nullptr) return nullptr;
  ObjGuard type;
  dict->lookup("FunctionType", type.get());
  if (!type->isInt()) return nullptr;
  PdfFunction* f = nullptr;
  switch (type->intg) {
    case 0:
      f = new PdfSampledFunction(obj, dict);
      break;
    case 2:
      f = new PdfExponentialFunction(obj, dict);
      break;
    case 3:
      f = new PdfStitchingFunction(obj, dict, depth + 1);
      break;
    case 4:
      f = new PdfPostScriptFunction(obj, dict);
      break;
    default:
      return nullptr;
  }
  if (f == nullptr) return nullptr;  // error word set by new
  if (!f->isOk()) {
    delete f;
    return nullptr;
  }
  return f;
}

// Reads limits as pairs: a Domain of [0 1 0 2] gives two inputs, with 0..1 and 0..2. The halved
// length drops an odd last element. Domain must hold between 1 and 32 pairs. Range may be missing;
// then m_outputs stays 0 and m_hasRange 0, and the subclass has to find the number of outputs
// itself.
bool PdfFunction::initBase(PdfDict* dict) {
  ObjGuard o;
  dict->lookup("Domain", o.get());
  if (!o->isArray()) return false;
  int32_t n = o->array->getLength() / 2;
  if (n < 1 || n > kPdfMaxFuncArgs) return false;
  m_inputs = n;
  for (int32_t i = 0; i < 2 * n; ++i) {
    ObjGuard e;
    o->array->get(i, e.get());
    if (!e->isNum()) return false;
    m_domain[i / 2][i % 2] = float(e->getNum());
  }
  o->free();
  o->initNull();
  dict->lookup("Range", o.get());
  m_hasRange = 0;
  m_outputs = 0;
  if (o->isArray()) {
    int32_t k = o->array->getLength() / 2;
    if (k > kPdfMaxFuncArgs) return false;
    for (int32_t i = 0; i < 2 * k; ++i) {
      ObjGuard e;
      o->array->get(i, e.get());
      if (!e->isNum()) return false;
      m_range[i / 2][i % 2] = float(e->getNum());
    }
    m_outputs = k;
    m_hasRange = 1;
  }
  return true;
}

void PdfFunction::copyBase(const PdfFunction& from) {
  m_inputs = from.m_inputs;
  m_outputs = from.m_outputs;
  std::memcpy(m_domain, from.m_domain, sizeof m_domain);
  std::memcpy(m_range, from.m_range, sizeof m_range);
  m_hasRange = from.m_hasRange;
}

// ---- identity ------------------------------------------------------------------------------

PdfIdentityFunction::PdfIdentityFunction() {
  // The name Identity tells no number of arguments, so the maximum of 32 is reported for both
  // sides.
  m_inputs = m_outputs = kPdfMaxFuncArgs;
  for (auto& d : m_domain) d[0] = 0, d[1] = 1;
}

void PdfIdentityFunction::transform(const float* in, float* out) const {
  // Copies all 32 floats whatever the caller needs, so both buffers must have room for 32 values
  // and must not overlap.
  std::memcpy(out, in, sizeof(float) * kPdfMaxFuncArgs);
}

// ---- sampled -------------------------------------------------------------------------------

PdfSampledFunction::PdfSampledFunction(PdfObject* obj, PdfDict* dict) {
  // Range is required here because it alone tells the number of outputs. The limit of 16 inputs
  // matches the fixed arrays of this class and of transform, where the work also doubles with each
  // input.
  if (!initBase(dict) || !m_hasRange || m_inputs > 16 || m_outputs < 1) return;
  if (!obj->isStream()) return;
  ObjGuard o;
  dict->lookup("Size", o.get());
  if (!o->isArray() || o->array->getLength() != m_inputs) return;
  int64_t points = 1;
  for (int32_t i = 0; i < m_inputs; ++i) {
    ObjGuard e;
    o->array->get(i, e.get());
    if (!e->isInt() || e->intg < 1) return;
    m_size[i] = e->intg;
    // Checked after each dimension, the product stays small enough for 64 bits: at most 2^24 from
    // the earlier rounds times a size below 2^31 is under 2^55.
    points *= m_size[i];
    // The product overflows long before it wraps here; refuse early.
    if (points * m_outputs > kMaxSamples) return;
  }
  // The outputs of one grid point lie side by side and the first input varies fastest. With sizes
  // 4 and 3 and 3 outputs the strides are 3 and 12, so point (1, 2) starts at sample 1*3 + 2*12 =
  // 27.
  m_stride[0] = m_outputs;
  for (int32_t i = 1; i < m_inputs; ++i) m_stride[i] = m_stride[i - 1] * m_size[i - 1];
  o->free();
  o->initNull();
  dict->lookup("BitsPerSample", o.get());
  if (!o->isInt()) return;
  int32_t bits = o->intg;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 12 && bits != 16 && bits != 24 &&
      bits != 32) {
    return;
  }
  // Brings raw samples to 0..1: with 8 bits the factor is 1/255, so 255 becomes 1.
  double scale = 1.0 / (std::pow(2.0, bits) - 1.0);
  o->free();
  o->initNull();
  dict->lookup("Encode", o.get());
  float tmp[2 * kPdfMaxFuncArgs];
  if (o->isArray() && o->array->getLength() == 2 * m_inputs) {
    if (!ReadNumbers(o.get(), tmp, 2 * m_inputs)) return;
    for (int32_t i = 0; i < m_inputs; ++i) m_encode[i][0] = tmp[2 * i], m_encode[i][1] = tmp[2 * i + 1];
  } else {
    // Without a usable Encode the domain spreads over the whole grid, so a size of 4 maps it to
    // 0..3.
    for (int32_t i = 0; i < m_inputs; ++i) m_encode[i][0] = 0, m_encode[i][1] = float(m_size[i] - 1);
  }
  for (int32_t i = 0; i < m_inputs; ++i) {
    float dd = m_domain[i][1] - m_domain[i][0];
    // Grid steps per unit of input: domain 0..2 encoded to 0..3 gives 1.5. A domain of zero width
    // would divide by zero; with factor 0 its inputs land on the encode start.
    m_inputMul[i] = dd != 0 ? (m_encode[i][1] - m_encode[i][0]) / dd : 0;
  }
  o->free();
  o->initNull();
  dict->lookup("Decode", o.get());
  if (o->isArray() && o->array->getLength() == 2 * m_outputs) {
    if (!ReadNumbers(o.get(), tmp, 2 * m_outputs)) return;
    for (int32_t i = 0; i < m_outputs; ++i) m_decode[i][0] = tmp[2 * i], m_decode[i][1] = tmp[2 * i + 1];
  } else {
    // Decode defaults to Range. The two arrays have the same shape, which this whole-array copy
    // depends on.
    std::memcpy(m_decode, m_range, sizeof m_decode);
  }
  m_sampleCount = points * m_outputs;
  m_samples = static_cast<float*>(PdfMem::allocArray(m_sampleCount, sizeof(float)));
  if (m_samples == nullptr) {
    PdfSetError(-1);
    return;
  }
  PdfStream* str = obj->stream;
  str->reset();
  // Samples of 1, 2, 4, 12 and 24 bits follow each other without gaps. buf collects bytes and have
  // counts its unread low bits; older bits are shifted out at the top.
  uint32_t buf = 0;
  int32_t have = 0;
  for (int64_t i = 0; i < m_sampleCount; ++i) {
    uint32_t v = 0;
    if (bits == 8) {
      v = uint32_t(str->getChar()) & 0xFF;
    } else if (bits == 16) {
      v = (uint32_t(str->getChar()) & 0xFF) << 8;
      v |= uint32_t(str->getChar()) & 0xFF;
    } else if (bits == 32) {
      for (int k = 0; k < 4; ++k) v = (v << 8) | (uint32_t(str->getChar()) & 0xFF);
    } else {
      while (have < bits) {
        buf = (buf << 8) | (uint32_t(str->getChar()) & 0xFF);
        have += 8;
      }
      // Takes the oldest unread bits. For 4-bit samples, byte 0xA7 gives 0xA with have at 8, then
      // 7 with have at 4. A width of 32 must not come here, since shifting 1u by 32 is undefined.
      v = (buf >> (have - bits)) & ((1u << bits) - 1);
      have -= bits;
    }
    // Goes through double because a float cannot hold every 32-bit sample exactly.
    m_samples[i] = float(double(v) * scale);
  }
  str->close();
  m_ok = 1;
}

PdfSampledFunction::~PdfSampledFunction() { PdfMem::free(m_samples); }

// The private constructor leaves m_samples null, so deleting the half-built copy is fine when its
// table cannot be allocated.
PdfFunction* PdfSampledFunction::copy() {
  PdfSampledFunction* f = new PdfSampledFunction();
  if (f == nullptr) return nullptr;
  f->copyBase(*this);
  std::memcpy(f->m_size, m_size, sizeof m_size);
  std::memcpy(f->m_encode, m_encode, sizeof m_encode);
  std::memcpy(f->m_decode, m_decode, sizeof m_decode);
  std::memcpy(f->m_inputMul, m_inputMul, sizeof m_inputMul);
  std::memcpy(f->m_stride, m_stride, sizeof m_stride);
  f->m_sampleCount = m_sampleCount;
  f->m_samples = static_cast<float*>(PdfMem::allocArray(m_sampleCount, sizeof(float)));
  if (f->m_samples == nullptr) {
    PdfSetError(-1);
    delete f;
    return nullptr;
  }
  std::memcpy(f->m_samples, m_samples, size_t(m_sampleCount) * sizeof(float));
  f->m_ok = m_ok;
  return f;
}

// Interpolates linearly along each input between the grid points around it. Every corner of the
// surrounding cell adds its sample, weighted by the product of its distances along the inputs.
void PdfSampledFunction::transform(const float* in, float* out) const {
  // Each input's neighbouring sample indices and weight.
  int64_t lo[16];
  int32_t up[16];
  float w[16];
  for (int32_t i = 0; i < m_inputs; ++i) {
    float x = Clip(in[i], m_domain[i][0], m_domain[i][1]);
    float e = (x - m_domain[i][0]) * m_inputMul[i] + m_encode[i][0];
    e = Clip(e, 0, float(m_size[i] - 1));
    int32_t i0 = int32_t(std::floor(e));
    // The lower index stops one short of the last point so that its upper neighbour exists: with
    // size 4 and e = 3 the pair is 2 and 3 with weight 1 on 3. With size 1 there is no neighbour,
    // so up is 0.
    if (i0 >= m_size[i] - 1) i0 = m_size[i] > 1 ? m_size[i] - 2 : 0;
    w[i] = e - float(i0);
    lo[i] = i0;
    up[i] = m_size[i] > 1 ? 1 : 0;
  }
  // Bit i of c chooses the upper neighbour for input i. With two inputs, c = 2 means the lower
  // point of input 0 and the upper point of input 1.
  const int32_t corners = 1 << m_inputs;
  for (int32_t j = 0; j < m_outputs; ++j) {
    double sum = 0;
    for (int32_t c = 0; c < corners; ++c) {
      double weight = 1;
      int64_t idx = j;
      for (int32_t i = 0; i < m_inputs; ++i) {
        bool hi = (c >> i) & 1;
        weight *= hi ? w[i] : 1 - w[i];
        idx += (lo[i] + (hi ? up[i] : 0)) * m_stride[i];
      }
      if (weight != 0) sum += weight * m_samples[idx];
    }
    // Maps 0..1 to the decode interval: a sum of 0.5 with Decode -1..1 gives 0.5 * 2 - 1 = 0.
    float v = float(sum) * (m_decode[j][1] - m_decode[j][0]) + m_decode[j][0];
    out[j] = Clip(v, m_range[j][0], m_range[j][1]);
  }
}

// ---- exponential ---------------------------------------------------------------------------

PdfExponentialFunction::PdfExponentialFunction(PdfObject* obj, PdfDict* dict) {
  if (!initBase(dict) || m_inputs != 1) return;
  ObjGuard o;
  dict->lookup("C0", o.get());
  int32_t n;
  if (o->isArray()) {
    n = o->array->getLength();
    // The coefficient tables hold 32 values.
    if (n < 1 || n > kPdfMaxFuncArgs || (m_hasRange && n != m_outputs)) return;
    if (!ReadNumbers(o.get(), m_c0, n)) return;
  } else {
    // A missing C0 stands for the single value 0, so the function has exactly one output.
    if (m_hasRange && m_outputs != 1) return;
    n = 1;
    m_c0[0] = 0;
  }
  o->free();
  o->initNull();
  dict->lookup("C1", o.get());
  if (o->isArray()) {
    // ReadNumbers refuses a C1 whose length differs from that of C0.
    if (!ReadNumbers(o.get(), m_c1, n)) return;
  } else {
    if (n != 1) return;
    m_c1[0] = 1;
  }
  // Set from C0 because Range, and with it the count from initBase, may be missing.
  m_outputs = n;
  o->free();
  o->initNull();
  dict->lookup("N", o.get());
  if (!o->isNum()) return;
  m_exponent = float(o->getNum());
  m_ok = 1;
}

PdfFunction* PdfExponentialFunction::copy() {
  PdfExponentialFunction* f = new PdfExponentialFunction();
  if (f == nullptr) return nullptr;
  f->copyBase(*this);
  std::memcpy(f->m_c0, m_c0, sizeof m_c0);
  std::memcpy(f->m_c1, m_c1, sizeof m_c1);
  f->m_exponent = m_exponent;
  f->m_ok = m_ok;
  return f;
}

void PdfExponentialFunction::transform(const float* in, float* out) const {
  float x = Clip(in[0], m_domain[0][0], m_domain[0][1]);
  double t = m_exponent == 1 ? x : std::pow(double(x), double(m_exponent));
  // 0 raised to a negative exponent is infinite, and a negative base with a fractional exponent is
  // no number. Both count as 0, so the result is C0.
  if (!std::isfinite(t)) t = 0;
  for (int32_t j = 0; j < m_outputs; ++j) {
    // With C0 = 0.2, C1 = 1 and t = 0.5 the output is 0.2 + 0.5 * 0.8 = 0.6.
    float v = float(m_c0[j] + t * (m_c1[j] - m_c0[j]));
    out[j] = m_hasRange ? Clip(v, m_range[j][0], m_range[j][1]) : v;
  }
}

// ---- stitching -----------------------------------------------------------------------------

PdfStitchingFunction::PdfStitchingFunction(PdfObject* obj, PdfDict* dict, int32_t depth) {
  if (!initBase(dict) || m_inputs != 1) return;
  ObjGuard o;
  dict->lookup("Functions", o.get());
  if (!o->isArray()) return;
  int32_t k = o->array->getLength();
  if (k < 1 || k > 1024) return;  // an empty list has nothing to evaluate
  m_funcs = static_cast<PdfFunction**>(PdfMem::allocArray(k, sizeof(PdfFunction*)));
  m_bounds = static_cast<float*>(PdfMem::allocArray(k + 1, sizeof(float)));
  m_encode = static_cast<float*>(PdfMem::allocArray(2 * k, sizeof(float)));
  m_scale = static_cast<float*>(PdfMem::allocArray(k, sizeof(float)));
  if (m_funcs == nullptr || m_bounds == nullptr || m_encode == nullptr || m_scale == nullptr) {
    PdfSetError(-1);
    return;
  }
  // The entries are nulled before m_count is set, since the destructor deletes m_count entries and
  // may run after any of the returns below.
  for (int32_t i = 0; i < k; ++i) m_funcs[i] = nullptr;
  m_count = k;
  for (int32_t i = 0; i < k; ++i) {
    ObjGuard e;
    o->array->get(i, e.get());
    m_funcs[i] = PdfFunction::parse(e.get(), depth);
    // transform passes one value in and hands its own output buffer to whichever part is chosen,
    // so the parts must take one input and agree on the number of outputs.
    if (m_funcs[i] == nullptr || m_funcs[i]->getInputSize() != 1 ||
        m_funcs[i]->getOutputSize() != m_funcs[0]->getOutputSize()) {
      return;
    }
  }
  o->free();
  o->initNull();
  dict->lookup("Bounds", o.get());
  // The domain's ends frame the inner bounds: domain 0..1 with Bounds [0.5] gives 0, 0.5, 1, so
  // part i covers m_bounds[i] to m_bounds[i + 1].
  m_bounds[0] = m_domain[0][0];
  m_bounds[k] = m_domain[0][1];
  if (k > 1) {
    if (!ReadNumbers(o.get(), m_bounds + 1, k - 1)) return;
  } else if (!o->isArray() || o->array->getLength() != 0) {
    return;
  }
  o->free();
  o->initNull();
  dict->lookup("Encode", o.get());
  if (!ReadNumbers(o.get(), m_encode, 2 * k)) return;
  for (int32_t i = 0; i < k; ++i) {
    float d = m_bounds[i + 1] - m_bounds[i];
    // A part of zero width gets scale 0 instead of a division by zero.
    m_scale[i] = d != 0 ? (m_encode[2 * i + 1] - m_encode[2 * i]) / d : 0;
  }
  m_outputs = m_funcs[0]->getOutputSize();
  m_ok = 1;
}

// Also cleans up after a constructor or copy that stopped halfway: m_count is still 0 if an
// allocation failed, and parts not yet made are null.
PdfStitchingFunction::~PdfStitchingFunction() {
  if (m_funcs != nullptr) {
    for (int32_t i = 0; i < m_count; ++i) delete m_funcs[i];
  }
  PdfMem::free(m_funcs);
  PdfMem::free(m_bounds);
  PdfMem::free(m_encode);
  PdfMem::free(m_scale);
}

PdfFunction* PdfStitchingFunction::copy() {
  PdfStitchingFunction* f = new PdfStitchingFunction();
  if (f == nullptr) return nullptr;
  f->copyBase(*this);
  int32_t k = m_count;
  f->m_funcs = static_cast<PdfFunction**>(PdfMem::allocArray(k, sizeof(PdfFunction*)));
  f->m_bounds = static_cast<float*>(PdfMem::allocArray(k + 1, sizeof(float)));
  f->m_encode = static_cast<float*>(PdfMem::allocArray(2 * k, sizeof(float)));
  f->m_scale = static_cast<float*>(PdfMem::allocArray(k, sizeof(float)));
  if (f->m_funcs == nullptr || f->m_bounds == nullptr || f->m_encode == nullptr ||
      f->m_scale == nullptr) {
    PdfSetError(-1);
    delete f;
    return nullptr;
  }
  for (int32_t i = 0; i < k; ++i) f->m_funcs[i] = nullptr;
  f->m_count = k;
  for (int32_t i = 0; i < k; ++i) {
    f->m_funcs[i] = m_funcs[i]->copy();
    if (f->m_funcs[i] == nullptr) {
      // Deleting the copy also deletes the parts already copied into it.
      delete f;
      return nullptr;
    }
  }
  std::memcpy(f->m_bounds, m_bounds, sizeof(float) * size_t(k + 1));
  std::memcpy(f->m_encode, m_encode, sizeof(float) * size_t(2 * k));
  std::memcpy(f->m_scale, m_scale, sizeof(float) * size_t(k));
  f->m_ok = m_ok;
  return f;
}

void PdfStitchingFunction::transform(const float* in, float* out) const {
  float x = Clip(in[0], m_domain[0][0], m_domain[0][1]);
  // A value on an inner bound belongs to the part that starts there: with bounds 0, 0.5, 1 the
  // input 0.5 picks part 1. The last part also takes the domain's upper end.
  int32_t i = 0;
  while (i < m_count - 1 && !(x < m_bounds[i + 1])) ++i;
  // For a part covering 0.5..1 with Encode 1 0 the scale is -2, so x = 0.75 gives 1 + 0.25 * -2 =
  // 0.5.
  float t = m_encode[2 * i] + (x - m_bounds[i]) * m_scale[i];
  m_funcs[i]->transform(&t, out);
}
