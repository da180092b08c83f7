#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "common/context/KrFile.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfEmbeddedStream.h"
#include "pdf/stream/PdfFileStream.h"
#include "pdf/stream/PdfFlateStream.h"
#include "pdf/stream/PdfLZWStream.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

using PdfStreamTest = KrTestHeap;

std::string ReadAll(PdfStream* s) {
  std::string out;
  s->reset();
  int c;
  while ((c = s->getChar()) != -1) out.push_back(static_cast<char>(c));
  return out;
}

std::string ReadBlocks(PdfStream* s, int block) {
  std::string out;
  s->reset();
  std::vector<char> buf(block);
  int n;
  while ((n = s->getBlock(buf.data(), block)) > 0) out.append(buf.data(), n);
  return out;
}

std::string Deflate(const std::string& in) {
  uLongf n = compressBound(in.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(in.data()),
           in.size());
  out.resize(n);
  return out;
}

// Bit-packs 9-bit codes, most significant bit first.
std::string LzwCodes(const std::vector<int>& codes, int bits = 9) {
  std::string out;
  uint32_t buf = 0;
  int n = 0;
  for (int c : codes) {
    buf = (buf << bits) | static_cast<uint32_t>(c);
    n += bits;
    while (n >= 8) {
      out.push_back(static_cast<char>(buf >> (n - 8)));
      n -= 8;
    }
  }
  if (n > 0) out.push_back(static_cast<char>(buf << (8 - n)));
  return out;
}

// A stream dictionary object parsed from `text` is easier to read, but the
// filter tests build theirs by hand to stay below the parser.
PdfObject Dict(std::initializer_list<std::pair<const char*, PdfObject>> entries) {
  PdfObject d;
  d.initDict(nullptr);
  for (auto e : entries) d.dict->add(PdfMem::copyString(e.first), &e.second);
  return d;
}

PdfObject Name(const char* n) {
  PdfObject o;
  o.initName(PdfMem::copyString(n));
  return o;
}

PdfObject Int(int v) {
  PdfObject o;
  o.initInt(v);
  return o;
}

TEST_F(PdfStreamTest, LinesEndAtLfCrOrCrLfAndLongLinesAreCut) {
  std::string data = "ab\r\ncd\ref\nghijklmnop";
  PdfMemStream* s = PdfTestStream(data);
  s->reset();
  char line[6];
  std::vector<std::string> got;
  while (s->getLine(line, sizeof(line)) != nullptr) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "ef", "ghijk", "lmnop"}));
  EXPECT_EQ(s->getLine(line, sizeof(line)), nullptr);
  delete s;
}

TEST_F(PdfStreamTest, MemorySubStreamsStopAtTheParentsEnd) {
  std::string data = "0123456789";
  PdfMemStream* s = PdfTestStream(data);
  PdfObject none;
  PdfBaseStream* sub = s->makeSubStream(6, true, 100, &none);
  EXPECT_EQ(ReadAll(sub), "6789");
  sub->setPos(2, -1);
  EXPECT_EQ(sub->getChar(), '8');
  delete sub;
  PdfEmbeddedStream window(s, nullptr, true, 3);
  s->reset();
  EXPECT_EQ(ReadBlocks(&window, 2), "012");
  delete s;
}

TEST_F(PdfStreamTest, FlateDeliversEverythingByteWiseAndInBlocks) {
  std::string plain;
  for (int i = 0; i < 100000; ++i) plain += static_cast<char>('a' + (i * 7) % 26);
  std::string z = Deflate(plain) + "garbage after the end";
  PdfFlateStream flate(PdfTestStream(z), 1, 1, 1, 8);
  EXPECT_EQ(ReadAll(&flate), plain);
  EXPECT_EQ(flate.getChar(), -1);
  EXPECT_EQ(ReadBlocks(&flate, 777), plain);  // reset starts again
}

TEST_F(PdfStreamTest, FlateFailuresEndTheStream) {
  std::string plain(50000, 'x');
  std::string z = Deflate(plain);
  // Truncated data: what was decoded is delivered.
  PdfFlateStream cut(PdfTestStream(z.substr(0, z.size() / 2)), 1, 1, 1, 8);
  std::string part = ReadAll(&cut);
  EXPECT_LE(part.size(), plain.size());
  EXPECT_EQ(part, plain.substr(0, part.size()));
  // A damaged header gives an empty stream.
  PdfFlateStream bad(PdfTestStream("\x12\x34" + z.substr(2)), 1, 1, 1, 8);
  EXPECT_EQ(ReadAll(&bad), "");
}

TEST_F(PdfStreamTest, PngUpPredictorRemovesTagBytes) {
  std::string rows = std::string("\x02\x01\x01\x01\x02\x01\x01\x01", 8);
  PdfFlateStream flate(PdfTestStream(Deflate(rows)), 12, 3, 1, 8);
  EXPECT_EQ(ReadAll(&flate), std::string("\x01\x01\x01\x02\x02\x02", 6));
  EXPECT_EQ(ReadBlocks(&flate, 4), std::string("\x01\x01\x01\x02\x02\x02", 6));
}

TEST_F(PdfStreamTest, PredictorCases) {
  struct Case {
    int predictor, columns, colors, bits;
    std::string in, out;
  };
  Case cases[] = {
      // TIFF 2, 8-bit RGB.
      {2, 2, 3, 8, std::string("\x0a\x14\x1e\x01\x02\x03", 6), std::string("\x0a\x14\x1e\x0b\x16\x21", 6)},
      // PNG 15 with a Paeth row tag (4): left wins on the first row.
      {15, 3, 1, 8, std::string("\x04\x01\x02\x03", 4), std::string("\x01\x03\x06", 3)},
      // Sub (1) then Average (3).
      {15, 2, 1, 8, std::string("\x01\x05\x05\x03\x02\x02", 6), std::string("\x05\x0a\x04\x09", 4)},
      // Invalid parameters drop the predictor: bytes come through unchanged.
      {12, 3, 33, 8, "abc", "abc"},
      {12, 3, 1, 32, "abc", "abc"},
  };
  for (const Case& c : cases) {
    PdfFlateStream flate(PdfTestStream(Deflate(c.in)), c.predictor, c.columns, c.colors, c.bits);
    EXPECT_EQ(ReadAll(&flate), c.out) << "predictor " << c.predictor;
  }
}

TEST_F(PdfStreamTest, LzwCodesAndRecovery) {
  PdfLZWStream lzw(PdfTestStream(LzwCodes({256, 65, 66, 258, 257})), 1, 1, 1, 8, 1);
  EXPECT_EQ(ReadAll(&lzw), "ABAB");
  EXPECT_EQ(ReadBlocks(&lzw, 3), "ABAB");
  // A code beyond the next free one ends the data.
  PdfLZWStream beyond(PdfTestStream(LzwCodes({256, 65, 300, 66})), 1, 1, 1, 8, 1);
  EXPECT_EQ(ReadAll(&beyond), "A");
}

TEST_F(PdfStreamTest, LzwEarlyChangeSwitchesWidthOneCodeApart) {
  // 254 literal codes take nextCode from 258 to 511; with EarlyChange 1 the
  // next code is already 10 bits wide, with 0 one code later.
  for (int early = 0; early <= 1; ++early) {
    std::string out;
    uint32_t buf = 0;
    int n = 0, width = 9, next = 258;
    std::string expected;
    auto put = [&](int code) {
      buf = (buf << width) | static_cast<uint32_t>(code);
      n += width;
      while (n >= 8) {
        out.push_back(static_cast<char>(buf >> (n - 8)));
        n -= 8;
      }
    };
    put(256);
    for (int i = 0; i < 300; ++i) {
      int c = 'a' + i % 20 + (i / 20) % 2 * 30;
      put(c);
      expected.push_back(static_cast<char>(c));
      if (i > 0) ++next;
      if (next + early == 512) width = 10;
    }
    put(257);
    if (n > 0) out.push_back(static_cast<char>(buf << (8 - n)));
    PdfLZWStream lzw(PdfTestStream(out), 1, 1, 1, 8, early);
    EXPECT_EQ(ReadAll(&lzw), expected) << "EarlyChange " << early;
  }
}

TEST_F(PdfStreamTest, FilterChainFromDictionaries) {
  std::string rows = std::string("\x02\x01\x01\x01\x01\x01\x02\x01\x01\x01\x01\x01", 12);
  std::string z = Deflate(rows);
  {
    // An array of filters whose DecodeParms array applies per stage.
    PdfObject filters;
    filters.initArray(nullptr);
    PdfObject f = Name("Fl");
    filters.array->add(&f);
    PdfObject parms;
    parms.initArray(nullptr);
    PdfObject p = Dict({{"Predictor", Int(12)}, {"Columns", Int(5)}});
    parms.array->add(&p);
    PdfObject d = Dict({{"Filter", filters}, {"DecodeParms", parms}});
    PdfStream* s = PdfStream::addFilters(PdfTestStream(z), &d);
    EXPECT_EQ(s->getKind(), strFlate);
    EXPECT_EQ(ReadAll(s), std::string("\x01\x01\x01\x01\x01\x02\x02\x02\x02\x02", 10));
    delete s;
    d.free();
  }
  {
    // A DecodeParms dictionary with a Filter array applies no parameters.
    PdfObject filters;
    filters.initArray(nullptr);
    PdfObject f = Name("FlateDecode");
    filters.array->add(&f);
    PdfObject d = Dict({{"Filter", filters}, {"DecodeParms", Dict({{"Predictor", Int(12)}})}});
    PdfStream* s = PdfStream::addFilters(PdfTestStream(z), &d);
    EXPECT_EQ(ReadAll(s), rows);
    delete s;
    d.free();
  }
  {
    // Case matters; a number in the array gives an empty stream there.
    PdfObject d = Dict({{"Filter", Name("flatedecode")}});
    PdfStream* s = PdfStream::addFilters(PdfTestStream(z), &d);
    EXPECT_EQ(ReadAll(s), "");
    delete s;
    d.free();
    PdfObject filters;
    filters.initArray(nullptr);
    PdfObject n = Int(3);
    filters.array->add(&n);
    PdfObject d2 = Dict({{"Filter", filters}});
    s = PdfStream::addFilters(PdfTestStream("abc"), &d2);
    EXPECT_EQ(ReadAll(s), "");
    delete s;
    d2.free();
  }
  {
    // Without a Filter the raw bytes come through.
    PdfObject d = Dict({});
    PdfStream* raw = PdfTestStream("raw");
    EXPECT_EQ(PdfStream::addFilters(raw, &d), raw);
    delete raw;
    d.free();
  }
}

TEST_F(PdfStreamTest, LongFilterArraysAreBounded) {
  PdfObject filters;
  filters.initArray(nullptr);
  for (int i = 0; i < 100000; ++i) {
    PdfObject f = Name("Fl");
    filters.array->add(&f);
  }
  PdfObject d = Dict({{"Filter", filters}});
  PdfStream* s = PdfStream::addFilters(PdfTestStream("abc"), &d);
  EXPECT_EQ(ReadAll(s), "");
  delete s;
  d.free();
}

// A file stream gives the file back where the parser stood, seeks from the
// end of the file, and a copy reads the same span on a handle of its own.
TEST_F(PdfStreamTest, FileStreamsKeepTheFilePositionSeekFromTheEndAndCopyAlone) {
  const std::string path = ::testing::TempDir() + "pdf-file-stream-test.bin";
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char('0' + i % 10);
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Named, so that a copy can open the file again.
  KrFile* file = KrFileOpenNamed(path.c_str(), "rb", 0, 1);
  ASSERT_NE(file, nullptr);
  PdfObject none;
  none.initNull();
  PdfFileStream* span = new PdfFileStream(file, 23, true, 30, &none);
  // The parser stands at 7: reading the stream and closing it returns there.
  ASSERT_EQ(KrFileSeek(file, 7, 0), 0);
  EXPECT_EQ(ReadAll(span), bytes.substr(23, 30));
  span->close();
  EXPECT_EQ(KrFileTell(file), 7);
  // A copy reads the same span by itself; the original goes on where it was.
  span->reset();
  EXPECT_EQ(span->getChar(), '3');
  EXPECT_EQ(span->getChar(), '4');
  PdfStream* copy = span->copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ReadAll(copy), bytes.substr(23, 30));
  copy->close();
  delete copy;
  EXPECT_EQ(span->getChar(), '5');
  span->close();
  delete span;
  // From the end: 10 bytes before it; more than the file holds: its start.
  PdfFileStream* whole = new PdfFileStream(file, 0, false, 0, &none);
  whole->reset();
  whole->setPos(10, -1);
  EXPECT_EQ(whole->getPos(), 90);
  EXPECT_EQ(whole->getChar(), '0');
  whole->setPos(1000, -1);
  EXPECT_EQ(whole->getPos(), 0);
  whole->setPos(42, 0);
  EXPECT_EQ(whole->getChar(), '2');
  whole->close();
  delete whole;
  KrFileClose(file);
  std::remove(path.c_str());
}

TEST_F(PdfStreamTest, PostScriptFilterTextsFollowTheChain) {
  // The filter expression of a chain, stage by stage from the raw data, or
  // none when a stage has none at that language level.
  struct Case {
    const char* dict;
    int level;
    const char* text;  // null: none
  } cases[] = {
      {"<< >>", 1, ""},
      {"<< /Filter /AHx >>", 2, "  /ASCIIHexDecode filter\n"},
      {"<< /Filter /A85 >>", 2, "  /ASCII85Decode filter\n"},
      {"<< /Filter /RL >>", 3, "  /RunLengthDecode filter\n"},
      {"<< /Filter /DCT >>", 2, "  << >> /DCTDecode filter\n"},
      {"<< /Filter [/A85 /Fl /DCT] >>", 3,
       "  /ASCII85Decode filter\n  << >> /FlateDecode filter\n  << >> /DCTDecode filter\n"},
      {"<< /Filter [/AHx /LZW] /DecodeParms [null << /EarlyChange 0 >>] >>", 2,
       "  /ASCIIHexDecode filter\n  << /EarlyChange 0 >> /LZWDecode filter\n"},
      {"<< /Filter /CCF >>", 2, "  << /Columns 1728 >> /CCITTFaxDecode filter\n"},
      {"<< /Filter /CCF /DecodeParms << /K -1 /EndOfLine true /EncodedByteAlign true /Columns 40 "
       "/Rows 7 /EndOfBlock false /BlackIs1 true >> >>",
       2,
       "  << /K -1 /EndOfLine true /EncodedByteAlign true /Columns 40 /Rows 7 /EndOfBlock false "
       "/BlackIs1 true >> /CCITTFaxDecode filter\n"},
      {"<< /Filter /CCF /DecodeParms << /K 0 /EndOfLine false /EndOfBlock true /BlackIs1 false >> >>", 2,
       "  << /Columns 1728 >> /CCITTFaxDecode filter\n"},
      // Below a stage's level, with a predictor, or for a filter that has no
      // PostScript counterpart: none, whatever the other stages say.
      {"<< /Filter /AHx >>", 1, nullptr},
      {"<< /Filter [/AHx /DCT] >>", 1, nullptr},
      {"<< /Filter /Fl >>", 2, nullptr},
      {"<< /Filter [/DCT /Fl] /DecodeParms [null << /Predictor 12 >>] >>", 3, nullptr},
      {"<< /Filter /JPXDecode >>", 3, nullptr},
      {"<< /Filter /JBIG2Decode >>", 3, nullptr},
      {"<< /Filter [/JPXDecode /AHx] >>", 3, nullptr},
      {"<< /Filter [/AHx /JBIG2Decode] >>", 3, nullptr},
  };
  for (const Case& c : cases) {
    PdfObject d = PdfTestParse(c.dict);
    ASSERT_TRUE(d.isDict()) << c.dict;
    PdfStream* s = PdfStream::addFilters(PdfTestStream("data"), &d);
    PdfString* text = s->getPSFilter(c.level, "  ");
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr) << c.dict << " level " << c.level;
    } else {
      ASSERT_NE(text, nullptr) << c.dict << " level " << c.level;
      EXPECT_EQ(std::string(text->getCString(), text->getLength()), c.text) << c.dict;
    }
    delete text;
    delete s;
    d.free();
  }
}

TEST_F(PdfStreamTest, TextDecodersAnswerTheirSourceForTextRunLengthForBinary) {
  // The PostScript writer asks whether the bytes below the top filter are
  // text: the hex and base-85 decoders ask their source for text, run
  // length asks it for binary, so the answer depends on the order.
  struct Case {
    const char* dict;
    bool binary;
  } cases[] = {
      {"<< /Filter /AHx >>", false},
      {"<< /Filter /A85 >>", false},
      {"<< /Filter /RL >>", true},
      {"<< /Filter [/RL /AHx] >>", true},
      {"<< /Filter [/AHx /RL] >>", false},
      {"<< /Filter [/RL /A85] >>", true},
  };
  for (const Case& c : cases) {
    PdfObject d = PdfTestParse(c.dict);
    ASSERT_TRUE(d.isDict()) << c.dict;
    PdfStream* s = PdfStream::addFilters(PdfTestStream("data"), &d);
    EXPECT_EQ(s->isBinary(), c.binary) << c.dict;
    delete s;
    d.free();
  }
}

}  // namespace
