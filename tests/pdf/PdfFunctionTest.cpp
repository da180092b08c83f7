// Function objects: reading and rejection, evaluation of every type, and
// calculator programs including the hostile ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

using PdfFunctionTest = KrTestHeap;

// A stream object with the dictionary `dict` over `data`.
PdfObject Stream(const std::string& dict, const std::string& data) {
  PdfObject d = PdfTestParse(dict);
  // The extra byte keeps the request above zero when data is empty, as it is for every dictionary
  // in the rejection list of SampledFunctions.
  char* copy = static_cast<char*>(PdfMem::alloc(int64_t(data.size()) + 1));
  // Copied by size, not as a C string, because sample data may hold zero bytes; the first sampled
  // function starts with one.
  std::memcpy(copy, data.data(), data.size());
  PdfMemStream* s = new PdfMemStream(copy, 0, int64_t(data.size()), &d);
  s->setNeedFree(true);
  PdfObject o;
  o.initStream(s);
  return o;
}

// Builds a type 4 function whose dictionary matches the test case, and returns null when the
// parser refuses the program. The caller deletes the result. With inputs at 0 the domain is still
// [0 1], so the function has one input and its value lies on the stack below whatever the program
// pushes.
PdfFunction* Calculator(const std::string& program, int outputs = 1, int inputs = 0) {
  std::string domain = inputs == 0 ? "[0 1]" : "[";
  for (int i = 0; i < inputs; ++i) domain += "-1000 1000 ";
  if (inputs > 0) domain += "]";
  // The range has to be wide enough not to clip an expected value; the largest in the table is
  // about 2147483644, from the bitshift case.
  std::string range = "[";
  // Reals: integers this large wrap in the lexer.
  for (int i = 0; i < outputs; ++i) range += "-3000000000.0 3000000000.0 ";
  range += "]";
  PdfObject o = Stream("<< /FunctionType 4 /Domain " + domain + " /Range " + range + " >>", program);
  PdfFunction* f = PdfFunction::parse(&o);
  // The object is released before the function is ever evaluated, so a parsed function must not
  // depend on it.
  o.free();
  return f;
}

// Runs f once and returns as many values as it reports outputs. Both buffers hold 32 floats, the
// size the Identity function reports, so f must not have more inputs or outputs than that. Missing
// inputs are 0, and the -99 fill makes an output that was never written stand out from a real 0.
std::vector<float> Eval(PdfFunction* f, std::vector<float> in) {
  in.resize(32, 0);
  std::vector<float> out(32, -99);
  f->transform(in.data(), out.data());
  out.resize(size_t(f->getOutputSize()));
  return out;
}

TEST_F(PdfFunctionTest, CalculatorPrograms) {
  // Outputs are the top of the stack in push order, so four pushes with two outputs give 3 and 4.
  // Shifting -8 right by one is unsigned: 4294967288 / 2 = 2147483644. A number is not accepted as
  // a condition: "5 { 1 } { 2 } ifelse" leaves the 5 in place and runs the second block, giving 5
  // and 2, while "1 { 2 } if" skips its block and keeps the 1.
  struct Case {
    const char* program;
    int outputs;
    // Its length also sets the number of inputs. For 3 and 4, "2 copy add add" goes from 3 4 3 4
    // to 3 4 7 to 3 11, and the top value, 11, is the output.
    std::vector<float> in;
    std::vector<float> out;
  } cases[] = {
      {"{ 2 3 add }", 1, {}, {5}},
      {"{ .5 }", 1, {}, {0.5f}},
      {"{ 1 -1 bitshift }", 1, {}, {0}},
      {"{ -8 -1 bitshift }", 1, {}, {2147483644.0f}},
      {"{ 1 2 3 3 1 roll }", 3, {}, {3, 1, 2}},
      {"{ 1 2 3 3 -1 roll }", 3, {}, {2, 3, 1}},
      {"{ true { 1 } { 2 } ifelse }", 1, {}, {1}},
      {"{ 5 { 1 } { 2 } ifelse }", 2, {}, {5, 2}},
      {"{ 1 2 3 4 }", 2, {}, {3, 4}},
      {"{ 1 { 2 } if }", 1, {}, {1}},
      {"{ 7 0 idiv }", 1, {}, {0}},            // division by zero gives 0
      {"{ 7 0 mod }", 1, {}, {0}},
      {"{ 7 0 div }", 1, {}, {0}},
      {"{ 1 2 9 index }", 2, {}, {1, 2}},      // beyond the stack: nothing
      {"{ 1 2 5 1 roll }", 2, {}, {1, 2}},
      {"{ exch }", 1, {}, {0}},                 // empty stack: outputs 0
      {"{ 1 2 exch sub }", 1, {}, {1}},
      {"{ 2 copy add add }", 1, {3, 4}, {11}},
      {"{ 0.5 mul }", 1, {3}, {1.5f}},
      {"{ 2 3 gt { 10 } { 20 } ifelse }", 1, {}, {20}},
      {"{ 90 sin 0 cos add }", 1, {}, {2}},
      {"{ 1 1 atan }", 1, {}, {45}},
      {"{ -2.5 round -2.5 truncate 2.7 cvi }", 3, {}, {-3, -2, 2}},
      {"{ % a comment\n 1 2 eq { 1 } { 0 } ifelse 3 3 eq { 1 } { 0 } ifelse }", 2, {}, {0, 1}},
      {"{ true }", 1, {}, {0}},  // a boolean is no number: the output is 0
  };
  for (const Case& c : cases) {
    PdfFunction* f = Calculator(c.program, c.outputs, int(c.in.size()));
    ASSERT_NE(f, nullptr) << c.program;
    std::vector<float> got = Eval(f, c.in);
    ASSERT_EQ(got.size(), c.out.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-3) << c.program;
    PdfFunction* copy = f->copy();
    ASSERT_NE(copy, nullptr);
    // Compared exactly, without a tolerance, since the copy must run the same steps on the same
    // input. Both objects are then deleted, so the copy has to survive as an object of its own.
    EXPECT_EQ(Eval(copy, c.in), got) << "copy of " << c.program;
    delete copy;
    delete f;
  }
}

TEST_F(PdfFunctionTest, CalculatorStackAndNestingAreBounded) {
  // The input and 150 pushes keep the first 100: the top is the 99th value.
  std::string many = "{";
  for (int i = 1; i <= 150; ++i) many += " " + std::to_string(i);
  many += " }";
  PdfFunction* f = Calculator(many);
  ASSERT_NE(f, nullptr);
  // Pushes past the limit are dropped while the program runs on; a stack that overwrote its top
  // instead would end with 150.
  EXPECT_EQ(Eval(f, {})[0], 99);
  delete f;
  // Deeply nested blocks are refused, not recursed into without end.
  std::string deep = "{ ";
  for (int i = 0; i < 5000; ++i) deep += "true { ";
  PdfFunction* g = Calculator(deep);
  EXPECT_EQ(g, nullptr);
  // Structural mistakes are refused while parsing: a missing opening or closing brace, an unknown
  // operator, or the wrong number of blocks before if and ifelse. Stack mistakes, such as exch
  // without enough operands, are still accepted and show up only in the evaluated result.
  for (const char* bad : {"1 2 add }", "{ 1 2 frob }", "{ 1 { 2 } { 3 } if }", "{ 1 { 2 } ifelse }",
                          "{ 1 2"}) {
    EXPECT_EQ(Calculator(bad), nullptr) << bad;
  }
}

TEST_F(PdfFunctionTest, DictionaryFunctions) {
  // Type 2 gives C0 + x^N * (C1 - C0), with C0 0 and C1 1 when absent. At 0.25 with N 1, the blend
  // from [1 0 0] to [0 0 1] is [0.75 0 0.25]. In the type 3 case 0.75 falls in the second
  // interval, 0.5 to 1, is encoded to 0.5, and the falling second function returns 0.5.
  struct Case {
    const char* dict;
    float in;
    std::vector<float> out;  // empty: not read
  } cases[] = {
      {"<< /FunctionType 2 /Domain [0 1] /N 3 >>", 1, {1}},
      {"<< /FunctionType 2 /Domain [0 1] /N 3 >>", 0, {0}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>", 0.25f, {0.75f, 0, 0.25f}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 /Range [0 0.1] >>", 1, {0.1f}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>", 0, {}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] >>", 0, {}},  // no N
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >> "
       "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] /Bounds [0.5] /Encode [0 1 0 1] >>",
       0.75f,
       {0.5f}},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] "
       "/Bounds [0.5] /Encode [0 1] >>",
       0,
       {}},  // Bounds of the wrong length
      {"<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>", 0, {}},
      {"<< /FunctionType 1 /Domain [0 1] >>", 0, {}},
      {"<< /FunctionType 2 /N 1 >>", 0, {}},  // no Domain
  };
  for (const Case& c : cases) {
    PdfObject o = PdfTestParse(c.dict);
    PdfFunction* f = PdfFunction::parse(&o);
    o.free();
    if (c.out.empty()) {
      EXPECT_EQ(f, nullptr) << c.dict;
      // Does nothing for the expected null, and releases the function if one was read after all.
      delete f;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.dict;
    std::vector<float> got = Eval(f, {c.in});
    ASSERT_EQ(got.size(), c.out.size()) << c.dict;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-5) << c.dict;
    delete f;
  }
  PdfObject id;
  id.initName(PdfMem::copyString("Identity"));
  PdfFunction* f = PdfFunction::parse(&id);
  id.free();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getInputSize(), 32);
  // The second input is 3 and comes back as 3, so Identity does not clip its inputs to 0..1.
  EXPECT_EQ(Eval(f, {0.25f, 3})[1], 3);
  delete f;
}

TEST_F(PdfFunctionTest, SampledFunctions) {
  // Two samples 0 and 255 of one 8-bit output: linear between them.
  PdfObject o = Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                       std::string("\x00\xFF", 2));
  PdfFunction* f = PdfFunction::parse(&o);
  o.free();
  ASSERT_NE(f, nullptr);
  // With no Encode or Decode, input 0.5 lies halfway between the two samples: (0 + 255) / 2 / 255
  // = 0.5.
  EXPECT_NEAR(Eval(f, {0.5f})[0], 0.5f, 1e-5);
  EXPECT_NEAR(Eval(f, {2})[0], 1, 1e-5);  // the input is clipped to the domain
  delete f;
  // A 2 x 2 grid of RGB samples, bilinear in the middle.
  o = Stream("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 "
             "/Decode [0 1 0 1 0 2] >>",
             std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  f = PdfFunction::parse(&o);
  o.free();
  ASSERT_NE(f, nullptr);
  // The corners are red, green, blue and white, so each channel averages 0.5 in the middle. Blue
  // is decoded to twice that, 1.0. Clamping has to follow the interpolation: clamping the decoded
  // corners 0, 0, 2, 2 first would give 0.5.
  std::vector<float> mid = Eval(f, {0.5f, 0.5f});
  EXPECT_NEAR(mid[0], 0.5f, 1e-5);
  EXPECT_NEAR(mid[2], 1.0f, 1e-5);  // decoded to 0..2, clamped to the range
  delete f;
  struct Bad {
    const char* dict;
  } bad[] = {
      {"<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>"},  // no Range
      {"<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 "
       "0 1] /Range [0 1] /Size [2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2] /BitsPerSample 8 >>"},  // 17 inputs
      {"<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1] /Size [100000 100000 100000] "
       "/BitsPerSample 8 >>"},  // sample count overflows
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2 3] /BitsPerSample 8 >>"},
      {"<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 7 >>"},
  };
  for (const Bad& b : bad) {
    PdfObject s = Stream(b.dict, "");
    EXPECT_EQ(PdfFunction::parse(&s), nullptr) << b.dict;
    s.free();
  }
  // A sampled function must be a stream.
  PdfObject d = PdfTestParse("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>");
  // This is the dictionary accepted at the start of the test, so only the lack of a stream can
  // cause the refusal.
  EXPECT_EQ(PdfFunction::parse(&d), nullptr);
  d.free();
}

}  // namespace
