// PDF functions: m inputs to n outputs (at most 32 each). Sampled (0),
// exponential (2), stitching (3), PostScript calculator (4) and the name
// Identity. Read once, immutable afterwards; owners delete and copy them.
// Evaluation clamps inputs to the domain and outputs to the range.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct PdfObject;
class PdfDict;

constexpr int32_t kPdfMaxFuncArgs = 32;

class PdfFunction : public PdfHeapObject {
 public:
  PdfFunction();
  virtual ~PdfFunction() = default;
  PdfFunction(const PdfFunction&) = delete;
  PdfFunction& operator=(const PdfFunction&) = delete;

  // A new function of a stream, dictionary or the name Identity; null when
  // the object is none of those or is not read completely. depth: nesting
  // of the caller (stitching functions count it; bounded).
  static PdfFunction* parse(PdfObject* obj, int32_t depth = 0);

  // A new independent copy, or null.
  virtual PdfFunction* copy() = 0;
  virtual int32_t getType() const = 0;
  // in: getInputSize() values; out: getOutputSize() values.
  virtual void transform(const float* in, float* out) const = 0;
  virtual bool isOk() const = 0;

  int32_t getInputSize() const { return m_inputs; }
  int32_t getOutputSize() const { return m_outputs; }
  float getDomainMin(int32_t i) const { return m_domain[i][0]; }
  float getDomainMax(int32_t i) const { return m_domain[i][1]; }

 protected:
  // Domain (required) and Range (optional) of the dictionary.
  bool initBase(PdfDict* dict);
  void copyBase(const PdfFunction& from);

  int32_t m_inputs = 0, m_outputs = 0;
  float m_domain[kPdfMaxFuncArgs][2];
  float m_range[kPdfMaxFuncArgs][2];
  int32_t m_hasRange = 0;
};

class PdfIdentityFunction : public PdfFunction {
 public:
  PdfIdentityFunction();
  PdfFunction* copy() override { return new PdfIdentityFunction(); }
  int32_t getType() const override { return -1; }
  void transform(const float* in, float* out) const override;
  bool isOk() const override { return true; }
};

class PdfSampledFunction : public PdfFunction {
 public:
  PdfSampledFunction(PdfObject* obj, PdfDict* dict);
  ~PdfSampledFunction() override;
  PdfFunction* copy() override;
  int32_t getType() const override { return 0; }
  void transform(const float* in, float* out) const override;
  bool isOk() const override { return m_ok != 0; }

 private:
  PdfSampledFunction() = default;
  int32_t m_size[16];
  float m_encode[16][2];
  float m_decode[kPdfMaxFuncArgs][2];
  float m_inputMul[16];
  int64_t m_stride[16];
  float* m_samples = nullptr;  // owned (PdfMem)
  int64_t m_sampleCount = 0;
  int32_t m_ok = 0;
};

class PdfExponentialFunction : public PdfFunction {
 public:
  PdfExponentialFunction(PdfObject* obj, PdfDict* dict);
  PdfFunction* copy() override;
  int32_t getType() const override { return 2; }
  void transform(const float* in, float* out) const override;
  bool isOk() const override { return m_ok != 0; }

 private:
  PdfExponentialFunction() = default;
  float m_c0[kPdfMaxFuncArgs];
  float m_c1[kPdfMaxFuncArgs];
  float m_exponent = 1;
  int32_t m_ok = 0;
};

class PdfStitchingFunction : public PdfFunction {
 public:
  PdfStitchingFunction(PdfObject* obj, PdfDict* dict, int32_t depth);
  ~PdfStitchingFunction() override;
  PdfFunction* copy() override;
  int32_t getType() const override { return 3; }
  void transform(const float* in, float* out) const override;
  bool isOk() const override { return m_ok != 0; }

 private:
  PdfStitchingFunction() = default;
  int32_t m_count = 0;
  PdfFunction** m_funcs = nullptr;  // owned, m_count entries
  float* m_bounds = nullptr;        // m_count + 1
  float* m_encode = nullptr;        // 2 m_count
  float* m_scale = nullptr;         // m_count
  int32_t m_ok = 0;
};

// One instruction of a calculator program.
struct PdfPSInstr {
  int32_t kind;  // 1 integer, 2 real, 3 operator, 4 jump target
  union {
    int32_t i;
    float f;
  };
};
static_assert(sizeof(PdfPSInstr) == 8, "instructions are two words");

class PdfPostScriptFunction : public PdfFunction {
 public:
  PdfPostScriptFunction(PdfObject* obj, PdfDict* dict);
  ~PdfPostScriptFunction() override;
  PdfFunction* copy() override;
  int32_t getType() const override { return 4; }
  void transform(const float* in, float* out) const override;
  bool isOk() const override { return m_ok != 0; }

 private:
  PdfPostScriptFunction() = default;
  bool parseBlock(void* tokenizer, int32_t* pos, int32_t depth);
  bool store(int32_t pos, int32_t kind, int32_t value);

  PdfPSInstr* m_code = nullptr;  // owned (PdfMem)
  int32_t m_codeSize = 0;
  int32_t m_ok = 0;
};
