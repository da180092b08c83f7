// The small text and run-length decoders and the JPEG decoder.
#include <gtest/gtest.h>

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfMem.h"
#include "pdf/stream/PdfASCII85Stream.h"
#include "pdf/stream/PdfASCIIHexStream.h"
#include "pdf/stream/PdfDCTStream.h"
#include "pdf/stream/PdfJPXStream.h"
#include "pdf/stream/PdfMemStream.h"
#include "pdf/stream/PdfRunLengthStream.h"

namespace {

using PdfFilterTest = KrTestHeap;

std::string ReadAll(PdfStream* s) {
  std::string out;
  s->reset();
  int c;
  while ((c = s->getChar()) != -1) out.push_back(static_cast<char>(c));
  return out;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

TEST_F(PdfFilterTest, TextAndRunLengthDecoders) {
  struct Case {
    const char* filter;
    std::string in, out;
  } cases[] = {
      {"AHx", "61 62 6>", "ab`"},
      {"AHx", "616", Bytes({0x61, 0})},  // a lone digit before the end gives 0
      {"AHx", "4G41>", "@A"},            // a non-hex second digit counts as 0
      {"AHx", "\t4\n1\r\f>zz", "A"},
      {"AHx", ">41", ""},
      {"A85", "z", std::string(4, '\0')},
      {"A85", "9jqo^~>", "Man "},
      {"A85", "9jqo~>", "Man"},
      {"A85", "9j~>", "M"},
      {"A85", "9j\nq o\r^~>", "Man "},
      {"A85", "9jqo", "Man"},              // the end of data ends a partial group
      {"A85", "9jq!z~>", "MaTV"},  // "z" inside a group is a character
      {"RL", Bytes({2, 'a', 'b', 'c', 254, 'x', 128, 0, 'q'}), "abcxxx"},
      {"RL", Bytes({0, 'a', 255, 'b'}), "abb"},
      {"RL", Bytes({3, 'a', 'b'}), Bytes({'a', 'b', 255, 255})},  // cut run keeps its length
  };
  for (const Case& c : cases) {
    PdfObject params;
    params.initNull();
    PdfStream* s = PdfStream::makeFilter(c.filter, PdfTestStream(c.in), &params);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ReadAll(s), c.out) << c.filter << " " << c.in;
    // A second pass after reset gives the same bytes.
    EXPECT_EQ(ReadAll(s), c.out) << c.filter << " " << c.in;
    delete s;
  }
}

TEST_F(PdfFilterTest, Ascii85VerticalTabIsACharacter) {
  // VT (11) is not white space: it decodes as a character of the group.
  PdfObject params;
  params.initNull();
  PdfStream* s = PdfStream::makeFilter("ASCII85Decode", PdfTestStream("9j\vqo~>"), &params);
  std::string out = ReadAll(s);
  // Five characters make a whole group: four bytes, none of them "Man".
  EXPECT_EQ(out.size(), 4u);
  EXPECT_NE(out.substr(0, 3), "Man");
  delete s;
}

TEST_F(PdfFilterTest, RunLengthBlocksMatchByteReads) {
  std::string in;
  std::string expect;
  for (int i = 0; i < 40; ++i) {
    in += Bytes({257 - 100, 'a' + i % 26, 9});
    in += "0123456789";
    expect += std::string(100, char('a' + i % 26)) + "0123456789";
  }
  in.push_back(char(128));
  PdfRunLengthStream s(PdfTestStream(in));
  s.reset();
  std::string out;
  std::vector<char> buf(77);
  int n;
  while ((n = s.getBlock(buf.data(), 77)) > 0) out.append(buf.data(), size_t(n));
  EXPECT_EQ(out, expect);
  EXPECT_EQ(ReadAll(&s), expect);
}

// ---- JPEG ----------------------------------------------------------------------------------

// A JPEG of width × height with `comps` components; sample (x, y, k) is
// given by `value`. Optionally with an Adobe marker (CMYK stored inverted).
template <class F>
std::string MakeJpeg(int width, int height, int comps, F value, bool progressive = false,
                     bool adobe = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = comps;
  c.in_color_space = comps == 1 ? JCS_GRAYSCALE : comps == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (comps == 4) jpeg_set_colorspace(&c, JCS_CMYK);
  c.write_Adobe_marker = adobe ? TRUE : FALSE;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(width * comps));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < comps; ++k) row[size_t(x * comps + k)] = JSAMPLE(value(x, y, k));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

int Flat(int, int y, int) { return y < 8 ? 40 : 200; }

TEST_F(PdfFilterTest, DctDecodesRowsAfterGarbage) {
  std::string jpeg = MakeJpeg(16, 16, 1, Flat);
  PdfDCTStream s(PdfTestStream(std::string("garbage\xFF\x01 ", 10) + jpeg));
  std::string out = ReadAll(&s);
  ASSERT_EQ(out.size(), 256u);
  EXPECT_FALSE(s.failed());
  EXPECT_NEAR(uint8_t(out[0]), 40, 3);
  EXPECT_NEAR(uint8_t(out[255]), 200, 3);
  // lookChar at a row's end shows the next row's first byte without taking it.
  s.reset();
  for (int i = 0; i < 16; ++i) s.getChar();
  int next = s.lookChar();
  EXPECT_EQ(next, s.getChar());
}

TEST_F(PdfFilterTest, DctWithoutMarkerIsEmptyAndFailed) {
  PdfDCTStream s(PdfTestStream("no marker here at all"));
  EXPECT_EQ(ReadAll(&s), "");
  EXPECT_TRUE(s.failed());
  PdfDCTStream t(PdfTestStream(std::string("\xFF\xD8\xFF\xC0 broken")));
  EXPECT_EQ(ReadAll(&t), "");
  EXPECT_TRUE(t.failed());
}

TEST_F(PdfFilterTest, DctScalesAndSeeks) {
  auto grad = [](int x, int y, int) { return (y * 8) & 255; };
  std::string jpeg = MakeJpeg(64, 32, 1, grad);
  {
    PdfDCTStream s(PdfTestStream(jpeg));
    s.scaleNum = 4;
    EXPECT_EQ(ReadAll(&s).size(), size_t(32 * 16));
    EXPECT_EQ(s.outputWidth(), 32);
    EXPECT_EQ(s.outputHeight(), 16);
  }
  {
    PdfDCTStream s(PdfTestStream(jpeg));
    s.reset();
    ASSERT_TRUE(s.seekRow(10));
    EXPECT_NEAR(s.getChar(), 80, 4);
    EXPECT_FALSE(s.seekRow(5));    // already passed
    EXPECT_FALSE(s.seekRow(32));   // beyond the image
    EXPECT_EQ(s.getBlock(nullptr, 63), 63);  // the rest of row 10
    EXPECT_NEAR(s.getChar(), 88, 4);
  }
}

TEST_F(PdfFilterTest, DctColourAndAdobeCmyk) {
  auto rgb = [](int, int, int k) { return k == 0 ? 250 : k == 1 ? 128 : 5; };
  std::string jpeg = MakeJpeg(8, 8, 3, rgb, true);
  PdfDCTStream s(PdfTestStream(jpeg));
  std::string out = ReadAll(&s);
  ASSERT_EQ(out.size(), 8u * 8 * 3);
  EXPECT_NEAR(uint8_t(out[0]), 250, 4);
  EXPECT_NEAR(uint8_t(out[1]), 128, 4);
  EXPECT_NEAR(uint8_t(out[2]), 5, 4);
  // CMYK with an Adobe marker comes out as stored: in a PDF file the
  // image's Decode array says whether the samples are inverted (files of
  // inverted samples carry [1 0 1 0 1 0 1 0]), so inverting here as well
  // would turn such pictures into their negatives.
  auto cmyk = [](int, int, int k) { return k == 0 ? 255 - 10 : k == 3 ? 255 - 200 : 255; };
  std::string j4 = MakeJpeg(8, 8, 4, cmyk, false, true);
  PdfDCTStream c(PdfTestStream(j4));
  std::string o4 = ReadAll(&c);
  ASSERT_EQ(o4.size(), 8u * 8 * 4);
  EXPECT_NEAR(uint8_t(o4[0]), 245, 3);
  EXPECT_NEAR(uint8_t(o4[1]), 255, 3);
  EXPECT_NEAR(uint8_t(o4[3]), 55, 3);
}

TEST_F(PdfFilterTest, DctTruncatedDeliversCompleteRows) {
  std::string jpeg = MakeJpeg(64, 64, 1, Flat);
  for (size_t cut : {jpeg.size() / 2, size_t(40), jpeg.size() - 2}) {
    PdfDCTStream s(PdfTestStream(jpeg.substr(0, cut)));
    std::string out = ReadAll(&s);
    EXPECT_EQ(out.size() % 64, 0u) << cut;
    EXPECT_LE(out.size(), 64u * 64) << cut;
  }
  // A truncated progressive JPEG ends cleanly too.
  std::string prog = MakeJpeg(64, 64, 3, [](int x, int y, int k) { return x * y + k; }, true);
  PdfDCTStream p(PdfTestStream(prog.substr(0, prog.size() / 2)));
  EXPECT_LE(ReadAll(&p).size(), 64u * 64 * 3);
}

TEST_F(PdfFilterTest, DctRefusesHugeDimensions) {
  // A header claiming 60000 × 60000 × 3 is refused before decoding.
  std::string jpeg = MakeJpeg(8, 8, 3, Flat);
  size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg[sof + 5] = char(0xEA), jpeg[sof + 6] = char(0x60);
  jpeg[sof + 7] = char(0xEA), jpeg[sof + 8] = char(0x60);
  PdfDCTStream s(PdfTestStream(jpeg));
  EXPECT_EQ(ReadAll(&s), "");
  EXPECT_TRUE(s.failed());
}

TEST_F(PdfFilterTest, DctThroughTheFilterChain) {
  std::string jpeg = MakeJpeg(8, 8, 1, Flat);
  PdfObject params;
  params.initNull();
  PdfStream* s = PdfStream::makeFilter("DCTDecode", PdfTestStream(jpeg), &params);
  EXPECT_EQ(s->getKind(), strDCT);
  EXPECT_EQ(ReadAll(s).size(), 64u);
  PdfStream* c = s->copy();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ReadAll(c).size(), 64u);
  delete c;
  delete s;
}

}  // namespace

namespace {

// ---- CCITT fax -----------------------------------------------------------------------------

// Bytes of a bit string ("0"/"1", spaces ignored), padded with zero bits.
std::string Bits(const std::string& bits) {
  std::string out;
  int n = 0, v = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    v = (v << 1) | (c == '1');
    if (++n == 8) {
      out.push_back(char(v));
      n = v = 0;
    }
  }
  if (n > 0) out.push_back(char(v << (8 - n)));
  return out;
}

std::string Fax(const std::string& data, const std::string& parms) {
  PdfObject p = PdfTestParse(parms);
  PdfStream* s = PdfStream::makeFilter("CCITTFaxDecode", PdfTestStream(data), &p);
  p.free();
  std::string out = ReadAll(s);
  delete s;
  return out;
}

std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

TEST_F(PdfFilterTest, CcittRowsDecode) {
  struct Case {
    const char* note;
    std::string bits, parms, out;
  } cases[] = {
      {"one-dimensional white row", "10011", "<< /K 0 /Columns 8 /Rows 1 /EndOfBlock false >>",
       "FF"},
      {"BlackIs1 inverts", "10011",
       "<< /K 0 /Columns 8 /Rows 1 /EndOfBlock false /BlackIs1 true >>", "00"},
      {"ten pixels take two bytes", "00111", "<< /K 0 /Columns 10 /Rows 1 /EndOfBlock false >>",
       "FFC0"},
      {"Rows ends the data even when more follow",
       "10011 00110101 000101 0111 0010 10011 10011",
       "<< /K 0 /Columns 8 /Rows 3 /EndOfBlock false >>", "FF00C0"},
      {"make-up codes add up", "11011 1100 011", "<< /K 0 /Columns 73 /Rows 1 /EndOfBlock false >>",
       "FFFFFFFFFFFFFFFFF800"},
      {"two-dimensional rows and end of block",
       "1 001 1000 0011 1 1 000000000001 000000000001 1 1 1",
       "<< /K -1 /Columns 8 >>", "FFE0E0"},
      {"two-dimensional, byte aligned", "1 0000000 0011000 0011 00000 11 000000 000000000001 000000000001",
       "<< /K -1 /Columns 8 /EncodedByteAlign true >>", "FFE0E0"},
      {"vertical right and left moves", "001 1000 0011 011 010 1", "<< /K -1 /Columns 8 /Rows 2 >>",
       "E0F1"},
      {"mixed coding: a tag bit per row, ended by return to control",
       "000000000001 1 10011 000000000001 0 1" + std::string(6 * 13, ' ') +
           "0000000000011 0000000000011 0000000000011 0000000000011 0000000000011 0000000000011 1010",
       "<< /K 2 /Columns 8 /EndOfLine true >>", "FFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Fax(Bits(c.bits), c.parms)), c.out) << c.note;
  }
}

// Seeking a row decodes the rows before it and drops them; a row already
// passed, or one beyond the data, cannot be reached.
TEST_F(PdfFilterTest, CcittSeeksRowsForward) {
  // Rows: white 8; black 8 (white 0, then black 8); white 2 and black 6.
  const std::string data = Bits("10011 00110101 000101 0111 0010 10011 10011");
  auto rest = [](PdfStream* s) {
    std::string out;
    for (int c; (c = s->getChar()) != -1;) out.push_back(static_cast<char>(c));
    return Hex(out);
  };
  struct Case {
    int32_t seek;
    bool ok;
    std::string rest;  // the bytes read after the seek
  } cases[] = {{0, true, "FF00C0"}, {1, true, "00C0"}, {2, true, "C0"}, {3, true, ""},
               {4, false, ""}, {-1, false, "FF00C0"}};
  for (const Case& c : cases) {
    PdfObject p = PdfTestParse("<< /K 0 /Columns 8 /Rows 3 /EndOfBlock false >>");
    PdfStream* s = PdfStream::makeFilter("CCITTFaxDecode", PdfTestStream(data), &p);
    p.free();
    s->reset();
    EXPECT_EQ(s->seekRow(c.seek), c.ok) << c.seek;
    EXPECT_EQ(rest(s), c.rest) << c.seek;
    delete s;
  }
  // Rows of 16 white pixels: half way into row 1, row 0 is gone and row 2
  // is the next after the rest of row 1 is dropped.
  PdfObject p = PdfTestParse("<< /K 0 /Columns 16 /Rows 3 /EndOfBlock false >>");
  PdfStream* s = PdfStream::makeFilter("CCITTFaxDecode",
                                       PdfTestStream(Bits("101010 101010 101010")), &p);
  p.free();
  s->reset();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->getChar(), 0xFF);
  EXPECT_FALSE(s->seekRow(0));
  EXPECT_TRUE(s->seekRow(2));
  EXPECT_EQ(rest(s), "FFFF");
  delete s;
}

// An unfiltered reset starts the rows again from the first byte of the
// data, reading no leading end-of-line code: a stream read to its end
// delivers its rows once more.
TEST_F(PdfFilterTest, CcittUnfilteredResetStartsTheRowsAgain) {
  PdfObject p = PdfTestParse("<< /K 0 /Columns 8 /Rows 3 /EndOfBlock false >>");
  PdfStream* s = PdfStream::makeFilter(
      "CCITTFaxDecode", PdfTestStream(Bits("10011 00110101 000101 0111 0010 10011 10011")), &p);
  p.free();
  auto all = [&] {
    std::string out;
    for (int c; (c = s->getChar()) != -1;) out.push_back(static_cast<char>(c));
    return Hex(out);
  };
  s->reset();
  EXPECT_EQ(all(), "FF00C0");
  s->unfilteredReset();
  EXPECT_EQ(all(), "FF00C0");
  s->getChar();
  s->unfilteredReset();
  EXPECT_EQ(all(), "FF00C0");
  delete s;
}

// Byte-aligned rows: zero bits before an end-of-line code that ends on a
// byte boundary (the fax and TIFF form) are not cut through, and in data
// without end-of-line codes the same bits begin a long white run.
TEST_F(PdfFilterTest, CcittByteAlignedRowsWithAndWithoutEndOfLines) {
  // 1 white, 7 black (11 bits), one fill bit, end of line; then white 2,
  // black 6.
  const std::string padded = "0000 000000000001  000111 00011  0 000000000001  0111 0010";
  // 1800 columns: white 4, black 1796 (18 bits, six fill bits); then a row
  // of white 1792 + 8, whose first byte reads like the end of a code.
  const std::string longWhite = "1011 00000001000 011 000000  00000001000 10011";
  const std::string dark = "F0" + std::string(224 * 2, '0') + std::string(225 * 2, 'F');
  struct Case {
    const char* note;
    std::string bits, parms, out;
  } cases[] = {
      {"end-of-line codes declared", padded,
       "<< /K 0 /Columns 8 /Rows 2 /EndOfLine true /EncodedByteAlign true /EndOfBlock false >>", "80C0"},
      {"end-of-line codes found at the start", padded,
       "<< /K 0 /Columns 8 /Rows 2 /EncodedByteAlign true /EndOfBlock false >>", "80C0"},
      {"no end-of-line codes, a long white run", longWhite,
       "<< /K 0 /Columns 1800 /Rows 2 /EncodedByteAlign true /EndOfBlock false >>", dark},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Fax(Bits(c.bits), c.parms)), c.out) << c.note;
  }
}

TEST_F(PdfFilterTest, CcittHostileInput) {
  // Columns beyond the cap give an empty stream, not a huge row array.
  EXPECT_EQ(Fax(Bits("10011"), "<< /K 0 /Columns 16777216 >>"), "");
  // Garbage ends within a bounded number of rows.
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise.push_back(char((i * 7919) >> 3));
  for (const char* parms : {"<< /K -1 /Columns 100 >>", "<< /K 0 /Columns 100 >>",
                            "<< /K 4 /Columns 3000 /EndOfLine true >>"}) {
    std::string out = Fax(noise, parms);
    EXPECT_LE(out.size(), noise.size() * 8 * 400u) << parms;
  }
  // A truncated row ends the stream.
  EXPECT_EQ(Hex(Fax(Bits("1 001 1000"), "<< /K -1 /Columns 8 >>")), "FF");
  // lookChar twice answers the same byte.
  PdfObject p = PdfTestParse("<< /K 0 /Columns 8 /Rows 1 /EndOfBlock false >>");
  PdfStream* s = PdfStream::makeFilter("CCF", PdfTestStream(Bits("10011")), &p);
  p.free();
  s->reset();
  EXPECT_EQ(s->lookChar(), 0xFF);
  EXPECT_EQ(s->lookChar(), 0xFF);
  EXPECT_EQ(s->getChar(), 0xFF);
  EXPECT_EQ(s->getChar(), -1);
  delete s;
}

}  // namespace

// ---- JPEG 2000 -----------------------------------------------------------------------------

#include <openjpeg.h>

namespace {

struct MemOut {
  std::string bytes;
  size_t pos = 0;
};

OPJ_SIZE_T WriteMem(void* buf, OPJ_SIZE_T n, void* user) {
  MemOut* m = static_cast<MemOut*>(user);
  if (m->bytes.size() < m->pos + n) m->bytes.resize(m->pos + n);
  m->bytes.replace(m->pos, n, static_cast<const char*>(buf), n);
  m->pos += n;
  return n;
}
OPJ_OFF_T SkipMem(OPJ_OFF_T n, void* user) {
  MemOut* m = static_cast<MemOut*>(user);
  m->pos += size_t(n);
  if (m->bytes.size() < m->pos) m->bytes.resize(m->pos);
  return n;
}
OPJ_BOOL SeekMem(OPJ_OFF_T at, void* user) {
  static_cast<MemOut*>(user)->pos = size_t(at);
  return OPJ_TRUE;
}

// A lossless codestream (or JP2 file) of comps components of prec bits,
// sample (x, y, k) given by f, component k subsampled by dx[k].
template <class F>
std::string MakeJ2k(int w, int h, int comps, int prec, F f, bool jp2 = false,
                    const int* dx = nullptr, bool alphaLast = false) {
  opj_image_cmptparm_t cp[4];
  std::memset(cp, 0, sizeof cp);
  for (int k = 0; k < comps; ++k) {
    int s = dx != nullptr ? dx[k] : 1;
    cp[k].dx = cp[k].dy = OPJ_UINT32(s);
    cp[k].w = OPJ_UINT32((w + s - 1) / s);
    cp[k].h = OPJ_UINT32((h + s - 1) / s);
    cp[k].prec = OPJ_UINT32(prec);
    cp[k].sgnd = 0;
  }
  opj_image_t* im = opj_image_create(OPJ_UINT32(comps), cp, comps == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  im->x0 = im->y0 = 0;
  if (alphaLast) im->comps[comps - 1].alpha = 1;
  im->x1 = OPJ_UINT32(w);
  im->y1 = OPJ_UINT32(h);
  for (int k = 0; k < comps; ++k) {
    for (OPJ_UINT32 y = 0; y < cp[k].h; ++y) {
      for (OPJ_UINT32 x = 0; x < cp[k].w; ++x) im->comps[k].data[y * cp[k].w + x] = f(int(x), int(y), k);
    }
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;
  params.cp_disto_alloc = 1;
  params.numresolution = 1;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &params, im);
  MemOut out;
  opj_stream_t* s = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(s, &out, nullptr);
  opj_stream_set_write_function(s, WriteMem);
  opj_stream_set_skip_function(s, SkipMem);
  opj_stream_set_seek_function(s, SeekMem);
  bool ok = opj_start_compress(codec, im, s) && opj_encode(codec, s) && opj_end_compress(codec, s);
  opj_stream_destroy(s);
  opj_destroy_codec(codec);
  opj_image_destroy(im);
  return ok ? out.bytes : std::string();
}

std::string Jpx(const std::string& data, int32_t* bits = nullptr, int32_t* mode = nullptr) {
  PdfObject none;
  none.initNull();
  PdfStream* s = PdfStream::makeFilter("JPXDecode", PdfTestStream(data), &none);
  int32_t b = 0, m = 0;
  s->getImageParams(&b, &m);
  if (bits != nullptr) *bits = b;
  if (mode != nullptr) *mode = m;
  std::string out = ReadAll(s);
  delete s;
  return out;
}

TEST_F(PdfFilterTest, JpxDeliversInterleavedSamples) {
  auto grey = [](int x, int y, int) { return x * 40 + y * 100; };
  std::string j2k = MakeJ2k(3, 2, 1, 8, grey);
  ASSERT_FALSE(j2k.empty());
  int32_t bits = 0, mode = 0;
  EXPECT_EQ(Hex(Jpx(j2k, &bits, &mode)), "002850648CB4");
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(mode, 1);
  // The same picture in a JP2 file delivers the same bytes.
  std::string jp2 = MakeJ2k(3, 2, 1, 8, grey, true);
  ASSERT_FALSE(jp2.empty());
  EXPECT_NE(jp2.substr(0, 2), j2k.substr(0, 2));
  EXPECT_EQ(Hex(Jpx(jp2)), "002850648CB4");
  // Three components of 4 bits come out as 8-bit RGB.
  auto rgb4 = [](int x, int, int k) { return k == 0 ? 15 : k == 1 ? x : 0; };
  EXPECT_EQ(Hex(Jpx(MakeJ2k(2, 1, 3, 4, rgb4), &bits, &mode)), "FF0000FF1100");
  EXPECT_EQ(mode, 2);
  // A component sampled every second pixel repeats its samples; in a JP2
  // file declared sRGB the samples come as they are.
  const int dx[3] = {1, 2, 2};
  auto sub = [](int x, int, int k) { return k == 0 ? 10 * x : k == 1 ? 200 + x : 7; };
  std::string out = Jpx(MakeJ2k(4, 1, 3, 8, sub, true, dx));
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(uint8_t(out[1]), 200);
  EXPECT_EQ(uint8_t(out[4]), 200);
  EXPECT_EQ(uint8_t(out[7]), 201);
  // A bare codestream with subsampled chroma is taken as YCbCr and turned
  // into RGB: G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr - 128).
  out = Jpx(MakeJ2k(4, 1, 3, 8, sub, false, dx));
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(uint8_t(out[0]), 0);   // R clipped
  EXPECT_EQ(uint8_t(out[1]), 62);
  EXPECT_EQ(uint8_t(out[4]), 72);
  EXPECT_EQ(uint8_t(out[7]), 81);
}

TEST_F(PdfFilterTest, JpxAlphaIsKeptApartFromTheColour) {
  auto rgba = [](int x, int, int k) { return k == 3 ? 100 * x : 50 + k; };
  std::string jp2 = MakeJ2k(2, 1, 4, 8, rgba, true, nullptr, true);
  ASSERT_FALSE(jp2.empty());
  PdfJPXStream s(PdfTestStream(jp2));
  std::string out = ReadAll(&s);
  EXPECT_EQ(Hex(out), "323334323334");  // RGB only
  ASSERT_NE(s.alphaPlane(), nullptr);
  EXPECT_EQ(s.alphaPlane()[0], 0);
  EXPECT_EQ(s.alphaPlane()[1], 100);
}

TEST_F(PdfFilterTest, JpxPicturesPastTheSampleCapDecodeWholeInBands) {
  // With a 4 MiB heap the cap is 1 MiB: the library's 32-bit samples of a
  // 600 x 200 RGB picture (1.4 MiB) do not fit at once, its 8-bit ones
  // do. Every sample comes out as coded, none repeated from a coarser level.
  heap()->limit = 4 << 20;
  auto f = [](int x, int y, int k) { return (x * 7 + y * 3 + k * 50) & 255; };
  const std::string j2k = MakeJ2k(600, 200, 3, 8, f);
  ASSERT_FALSE(j2k.empty());
  const std::string out = Jpx(j2k);
  ASSERT_EQ(out.size(), 600u * 200 * 3);
  int32_t wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 600; ++x) {
      for (int k = 0; k < 3; ++k) wrong += uint8_t(out[(size_t(y) * 600 + x) * 3 + k]) != f(x, y, k);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PdfFilterTest, JpxHostileData) {
  std::string j2k = MakeJ2k(16, 16, 3, 8, [](int x, int y, int k) { return (x * y + k) & 255; });
  ASSERT_GT(j2k.size(), 20u);
  // Cut short, the image is empty or what was decoded; never more.
  for (size_t cut : {size_t(2), size_t(20), j2k.size() / 2, j2k.size() - 3}) {
    EXPECT_LE(Jpx(j2k.substr(0, cut)).size(), 16u * 16 * 3) << cut;
  }
  // A header claiming 60000 x 60000 pixels is refused before decoding.
  std::string huge = j2k;
  const char big[4] = {0, 0, char(0xEA), 0x60};
  huge.replace(8, 4, big, 4);
  huge.replace(12, 4, big, 4);
  EXPECT_EQ(Jpx(huge), "");
  EXPECT_EQ(Jpx("not a picture at all"), "");
}

}  // namespace

// ---- JBIG2 ---------------------------------------------------------------------------------

namespace {

std::string Be32(uint32_t v) {
  return Bytes({int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)});
}

// A segment of the embedded organisation: number, type, page 1, data.
std::string Segment(uint32_t number, int type, const std::string& data) {
  return Be32(number) + Bytes({type, 0, 1}) + Be32(uint32_t(data.size())) + data;
}

// A page of width × height holding one generic region coded with MMR
// (two-dimensional fax coding, 1 black).
std::string Jbig2Page(uint32_t width, uint32_t height, const std::string& mmrBits) {
  std::string pageInfo = Be32(width) + Be32(height) + Be32(0) + Be32(0) + Bytes({0, 0, 0});
  std::string region = Be32(width) + Be32(height) + Be32(0) + Be32(0) + Bytes({0}) + Bytes({1}) +
                       Bits(mmrBits);
  return Segment(0, 48, pageInfo) + Segment(1, 38, region);
}

std::string Jbig2(const std::string& data) {
  PdfObject none;
  none.initNull();
  PdfStream* s = PdfStream::makeFilter("JBIG2Decode", PdfTestStream(data), &none);
  std::string out = ReadAll(s);
  delete s;
  return out;
}

TEST_F(PdfFilterTest, Jbig2GenericRegionDecodes) {
  // Row 1 white; row 2 white 3, black 5. Black comes out as 0.
  EXPECT_EQ(Hex(Jbig2(Jbig2Page(8, 2, "1 001 1000 0011"))), "FFE0");
  // With an end-of-page segment, and read twice.
  std::string page = Jbig2Page(8, 2, "1 001 1000 0011") + Segment(2, 49, "");
  PdfObject none;
  none.initNull();
  PdfStream* s = PdfStream::makeFilter("JBIG2Decode", PdfTestStream(page), &none);
  EXPECT_EQ(Hex(ReadAll(s)), "FFE0");
  EXPECT_EQ(Hex(ReadAll(s)), "FFE0");
  delete s;
}

// An MMR-coded generic region of w x 1 at (x, 0) with its combination
// operator on a w-pixel page whose default pixel is `black`.
std::string Jbig2Composed(uint32_t pageWidth, bool black, uint32_t width, uint32_t x, int op,
                          const std::string& mmrBits) {
  std::string pageInfo = Be32(pageWidth) + Be32(1) + Be32(0) + Be32(0) + Bytes({black ? 0x04 : 0, 0, 0});
  std::string region = Be32(width) + Be32(1) + Be32(x) + Be32(0) + Bytes({op}) + Bytes({1}) + Bits(mmrBits);
  return Segment(0, 48, pageInfo) + Segment(1, 38, region);
}

TEST_F(PdfFilterTest, Jbig2RegionsCombineIntoThePageByTheirOperator) {
  // The region's row: white 4, black 4 (one horizontal code).
  const std::string half = "001 1011 011";
  struct Case {
    bool black;  // the page's default pixel
    int op;      // OR, AND, XOR, XNOR, REPLACE; others change nothing
    const char* out;  // the page as the filter gives it (0 black)
  } cases[] = {{false, 0, "F0"}, {false, 1, "FF"}, {false, 2, "F0"}, {false, 3, "0F"}, {false, 4, "F0"},
               {true, 0, "00"},  {true, 1, "F0"},  {true, 2, "0F"},  {true, 3, "F0"},  {true, 4, "F0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Jbig2(Jbig2Composed(8, c.black, 8, 0, c.op, half))), c.out) << c.black << " op " << c.op;
  }
  // A horizontal code of runs (8, 0) is all white, of (0, 8) all black.
  EXPECT_EQ(Hex(Jbig2(Jbig2Composed(8, true, 8, 0, 4, "001 10011 0000110111"))), "FF");
  EXPECT_EQ(Hex(Jbig2(Jbig2Composed(8, false, 8, 0, 4, "001 00110101 000101"))), "00");
  // Black 4, white 4 placed at x = 4: on a 12-pixel page whole (the row's
  // padding bits stay white), on an 8-pixel page cut at its right edge.
  EXPECT_EQ(Hex(Jbig2(Jbig2Composed(12, false, 8, 4, 0, "001 00110101 011 001 1011 0000110111"))), "F0FF");
  EXPECT_EQ(Hex(Jbig2(Jbig2Composed(8, false, 8, 4, 0, "001 00110101 011 001 1011 0000110111"))), "F0");
}

// An immediate generic region of unknown length (0xFFFFFFFF) ends with the
// MMR end mark and its row count.
TEST_F(PdfFilterTest, Jbig2GenericRegionOfUnknownLengthEndsAtItsEndMark) {
  std::string pageInfo = Be32(8) + Be32(2) + Be32(0) + Be32(0) + Bytes({0, 0, 0});
  std::string region = Be32(8) + Be32(2) + Be32(0) + Be32(0) + Bytes({0}) + Bytes({1}) +
                       Bits("1 001 1000 0011") + Bytes({0, 0}) + Be32(2);
  const std::string page = Segment(0, 48, pageInfo) + Be32(1) + Bytes({38, 0, 1}) + Be32(0xFFFFFFFFu) + region +
                           Segment(2, 49, "");
  EXPECT_EQ(Hex(Jbig2(page)), "FFE0");
}

// What the segment reading keeps: a page of only its information segment,
// segments of other kinds skipped by their length, a region that comes
// before any page, and segments after an end of page.
TEST_F(PdfFilterTest, Jbig2SegmentReadingKeepsThePageItsSegmentsDescribe) {
  auto pageInfo = [](uint32_t w, uint32_t h, bool black) {
    return Segment(0, 48, Be32(w) + Be32(h) + Be32(0) + Be32(0) + Bytes({black ? 0x04 : 0, 0, 0}));
  };
  const std::string region = Be32(8) + Be32(2) + Be32(0) + Be32(0) + Bytes({0}) + Bytes({1}) +
                             Bits("1 001 1000 0011");
  struct Case {
    const char* note;
    std::string data;
    std::string out;
  } cases[] = {
      {"white page, rows padded to bytes", pageInfo(100, 50, false), std::string(650, '\xFF')},
      {"black page, padding black too", pageInfo(100, 50, true), std::string(650, '\0')},
      {"an unlisted segment is skipped by its length",
       Segment(5, 33, std::string(10, '\x12')) + pageInfo(8, 2, false) + Segment(1, 38, region),
       "\xFF\xE0"},
      {"a region before the page ends the reading", Segment(1, 38, region) + pageInfo(8, 2, false), ""},
      {"an end of page is skipped and the reading goes on",
       pageInfo(8, 2, false) + Segment(2, 49, "") + Segment(1, 38, region), "\xFF\xE0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Jbig2(c.data)), Hex(c.out)) << c.note;
}

TEST_F(PdfFilterTest, Jbig2HostileData) {
  // A page claiming 100,000 x 100,000 pixels is refused by the allocator
  // cap; garbage and truncated data give nothing or the page so far.
  EXPECT_EQ(Jbig2(Jbig2Page(100000, 100000, "1")), "");
  EXPECT_EQ(Jbig2("definitely not jbig2"), "");
  std::string page = Jbig2Page(8, 2, "1 001 1000 0011");
  for (size_t cut : {size_t(5), size_t(20), page.size() - 2}) {
    EXPECT_LE(Jbig2(page.substr(0, cut)).size(), 2u) << cut;
  }
}

}  // namespace
