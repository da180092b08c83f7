/*
 * Feeds short PDF texts through the lexer, parser and tokenizer and checks what comes out. Dump
 * turns an object into compact text, Tokens runs a lexer until end of input, and Parse reads just
 * the first object, so table tests can compare plain strings. The other tests drive the classes
 * directly where ownership, nesting limits, stream data or a raised failure matter. Objects
 * obtained along the way are freed by hand, since the fixture checks for leaks at teardown.
 */
#include <gtest/gtest.h>

#include <string>

#include "PdfTestPdf.h"
#include "common/context/KibTry.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/parse/PdfTokenizer.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

using PdfLexerTest = KrTestHeap;

// The tokens of `text`, one per line: i12 r1.5 s(..) n/.. c.. b1 null err eof.
std::string Dump(const PdfObject& o) {
  char buf[64];
  switch (o.type) {
    case objInt: return "i" + std::to_string(o.intg);
    // %g keeps six significant digits, so 1215752191.5 prints as r1.21575e+09; exact values need a
    // separate comparison.
    case objReal: std::snprintf(buf, sizeof(buf), "r%g", o.real); return buf;
    case objString: return "s(" + std::string(o.string->getCString(), o.string->getLength()) + ")";
    case objName: return "n/" + std::string(o.name);
    case objCmd: return "c" + std::string(o.cmd);
    case objBool: return "b" + std::to_string(o.booln);
    case objNull: return "null";
    case objError: return "err";
    case objEOF: return "eof";
    case objRef: return "R" + std::to_string(o.ref.num) + "." + std::to_string(o.ref.gen);
    case objArray: {
      std::string s = "[";
      for (int i = 0; i < o.array->getLength(); ++i) {
        PdfObject e;
        // Elements are fetched unresolved, so a reference prints as R1.2 and no cross-reference
        // table is needed. Each fetched element is freed here, while the object passed in stays
        // the caller's. Dump calls itself once per nesting level, so its stack use depends on the
        // parser's nesting limit.
        o.array->getNF(i, &e);
        s += (i ? " " : "") + Dump(e);
        e.free();
      }
      return s + "]";
    }
    case objDict: {
      std::string s = "<<";
      for (int i = 0; i < o.dict->getLength(); ++i) {
        PdfObject e;
        o.dict->getValNF(i, &e);
        s += std::string(" /") + o.dict->getKey(i) + " " + Dump(e);
        e.free();
      }
      return s + " >>";
    }
    default: return "?";
  }
}

std::string Tokens(const std::string& text) {
  PdfLexer lexer(nullptr, PdfTestStream(text));
  std::string out;
  for (;;) {
    PdfObject o;
    lexer.getObj(&o);
    // Taken before free(), after which the object's type can no longer be relied on. The eof token
    // is still added to the output.
    bool end = o.isEOF();
    out += (out.empty() ? "" : " ") + Dump(o);
    o.free();
    if (end) break;
  }
  return out;
}

std::string Parse(const std::string& text) {
  PdfParser parser(nullptr, new PdfLexer(nullptr, PdfTestStream(text)), false);
  PdfObject o;
  parser.getObj(&o);
  std::string out = Dump(o);
  o.free();
  return out;
}

TEST_F(PdfLexerTest, Tokens) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A minus ends an integer (12-3 gives 12 and -3) but is skipped inside a real (1.2-3 gives
  // 1.23). An odd hex digit is padded with zero, so <7> is 0x70, the letter p. Integers keep the
  // low 32 bits as a signed value: 99999999999 less 23 times 4294967296 is 1215752191, and
  // 2147483648 turns negative.
  Case cases[] = {
      {"12-3", "i12 i-3 eof"},
      {"1.2-3", "r1.23 eof"},
      {"-.5 . -", "r-0.5 r0 i0 eof"},
      {"/A#20B /A#2 /A#zz /", "n/A B n/A  n/A#zz n/ eof"},
      {"(a(b)c) (\\101\\x) (a\\\nb)", "s(a(b)c) s(Ax) s(ab) eof"},
      {"(unterminated", "s(unterminated) eof"},
      {"<48 65 6C6C6F> <7> <4G>", "s(Hello) s(p) s(@) eof"},
      {") { } >", "err err err err eof"},
      {"<< >> [ ] true false null % comment\nfoo", "c<< c>> c[ c] b1 b0 null cfoo eof"},
      // The integer part wraps in 32 bits and stays an integer.
      {"4294967296 99999999999 -99999999999 2147483647 2147483648 -2147483648 4294967297",
       "i0 i1215752191 i-1215752191 i2147483647 i-2147483648 i-2147483648 i1 eof"},
      // A real's integer part is the same wrapped sum.
      {"99999999999.5 4294967296.25 3000000000.5", "r1.21575e+09 r0.25 r3e+09 eof"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.in), c.out) << c.in;
  // The exact values of reals whose integer part wrapped.
  struct Real {
    const char* in;
    double value;
  };
  // Before a fraction the wrapped sum counts as unsigned: 3000000000 is below 4294967296 and
  // survives, while 4294967298 leaves 2, giving -2.75 with its sign and fraction.
  for (const Real& r : {Real{"99999999999.5", 1215752191.5}, Real{"-4294967298.75", -2.75},
                        Real{"3000000000.5", 3000000000.5}}) {
    PdfLexer lexer(nullptr, PdfTestStream(r.in));
    PdfObject o;
    lexer.getObj(&o);
    ASSERT_TRUE(o.isReal()) << r.in;
    EXPECT_DOUBLE_EQ(o.real, r.value) << r.in;
    o.free();
  }
}

TEST_F(PdfLexerTest, LongKeywordLosesItsHundredTwentyEighthByte) {
  std::string kw(127, 'k');
  // The first command takes the 127 k's, X is consumed without reaching a token, and YZ starts a
  // new command.
  std::string text = kw + "XYZ";
  EXPECT_EQ(Tokens(text), "c" + kw + " cYZ eof");
}

TEST_F(PdfLexerTest, LongNamesAndStringsKeepEveryByte) {
  std::string name(300, 'n'), str(1000, 's');
  EXPECT_EQ(Tokens("/" + name + " (" + str + ")"), "n/" + name + " s(" + str + ") eof");
}

TEST_F(PdfLexerTest, ContentArraysDoNotJoinKeywordsAcrossStreams) {
  PdfObject arr;
  arr.initArray(nullptr);
  PdfObject a, b;
  // The first stream ends in q and the second starts with Q, with no space between, so running
  // them together would yield one command qQ.
  a.initStream(PdfTestStream("1 0 0 1 cm q"));
  b.initStream(PdfTestStream("Q 5 w"));
  arr.array->add(&a);
  arr.array->add(&b);
  {
    // The inner block destroys the lexer before arr.free() releases the array it reads from.
    PdfLexer lexer(nullptr, &arr);
    std::string out;
    for (;;) {
      PdfObject o;
      lexer.getObj(&o);
      bool end = o.isEOF();
      out += (out.empty() ? "" : " ") + Dump(o);
      o.free();
      if (end) break;
    }
    EXPECT_EQ(out, "i1 i0 i0 i1 ccm cq cQ i5 cw eof");
  }
  arr.free();
}

TEST_F(PdfLexerTest, ParserObjects) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A value position accepts any token, so /B takes the first >> as its value and the dictionary
  // runs on to the second. A key that is not a name, like 5, is dropped. Containers still open at
  // the end of input are closed there.
  Case cases[] = {
      {"[1 2 R 3]", "[R1.2 i3]"},
      {"[1 2 3]", "[i1 i2 i3]"},
      {"<< /A 1 /B >> /C 2 >>", "<< /A i1 /B c>> /C i2 >>"},
      {"<< 5 /A 1 >>", "<< /A i1 >>"},
      {"[1 [2 <</K [3]>>", "[i1 [i2 << /K [i3] >>]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.in), c.out) << c.in;
}

// A memory stream whose reads raise an engine failure from byte `raiseAt` on.
class RaisingStream : public PdfMemStream {
 public:
  RaisingStream(const char* buf, int64_t length, int64_t raiseAt)
      : PdfMemStream(buf, 0, length, nullptr), m_raiseAt(raiseAt) {}
  int getChar() override {
    // The check precedes the read, so the byte at raiseAt is never returned; 0 makes the very
    // first read raise.
    if (getPos() >= m_raiseAt) KibRaise(KrGetContext(), 2);
    return PdfMemStream::getChar();
  }

 private:
  int64_t m_raiseAt;
};

TEST_F(PdfLexerTest, ParserConstructorUnwindingInItsSecondReadFreesTheFirstToken) {
  // The first token is a heap string; the read of the second one raises.
  static const char kText[] = "(first token) /Second";
  // Offset 0 fails inside the first token. Offset 16 is the e of /Second: the 13 bytes of the
  // string are already a finished token when the second read raises.
  for (int64_t at : {int64_t{0}, int64_t{16}}) {
    PdfLexer* lexer = new PdfLexer(nullptr, new RaisingStream(kText, sizeof(kText) - 1, at));
    PdfParser* parser = nullptr;
    int32_t code = 0;
    KIB_TRY(context()) { parser = new PdfParser(nullptr, lexer, false); }
    KIB_CATCH(failure) { code = failure.code(); }
    EXPECT_EQ(code, 2) << at;
    EXPECT_EQ(parser, nullptr) << at;
    delete lexer;  // still the caller's
  }
  // The teardown's leak check sees the string of the first read.
}

TEST_F(PdfLexerTest, DeepNestingBecomesAnErrorAndTheRestIsSkipped) {
  // After the outer bracket come 100000 balanced pairs, so finding 7 as element 1 and 8 as the
  // next object proves the skipping stopped at the matching bracket.
  std::string deep = "[" + std::string(100000, '[') + std::string(100000, ']') + " 7] 8";
  PdfParser parser(nullptr, new PdfLexer(nullptr, PdfTestStream(deep)), false);
  PdfObject o;
  parser.getObj(&o);
  ASSERT_TRUE(o.isArray());
  PdfObject first;
  o.array->getNF(0, &first);
  // The innermost arrays beyond the limit are one error element.
  int depth = 1;
  PdfObject cur;
  first.copy(&cur);
  // The child is fetched before its parent is freed, and the assignment hands it to cur, so next
  // is not freed. Starting from 1 counts the outer array o, making depth the number of real arrays
  // above the error.
  while (cur.isArray() && cur.array->getLength() > 0) {
    PdfObject next;
    cur.array->getNF(0, &next);
    cur.free();
    cur = next;
    ++depth;
  }
  EXPECT_TRUE(cur.isError());
  EXPECT_EQ(depth, kPdfMaxNesting);
  cur.free();
  first.free();
  PdfObject seven;
  o.array->getNF(1, &seven);
  EXPECT_EQ(seven.intg, 7);
  o.free();
  parser.getObj(&o);
  EXPECT_EQ(o.intg, 8);
}

// Without a cross-reference table there is nothing to find the data's end
// by: a Length that misses "endstream" reads 5000 bytes more (here up to the
// end of the input), and the tokens after the data start past that.
TEST_F(PdfLexerTest, StreamWithoutXRefReadsFiveThousandBytesPastAWrongLength) {
  std::string tail(6000, 'z');
  std::string text = "<< /Length 3 >>\nstream\n0123456789\nendstream " + tail;
  // With true as the last argument, a dictionary followed by the stream keyword comes back as a
  // stream object.
  PdfParser parser(nullptr, new PdfLexer(nullptr, PdfTestStream(text)), true);
  PdfObject o;
  parser.getObj(&o);
  ASSERT_TRUE(o.isStream());
  o.stream->reset();
  std::string data;
  for (int c; (c = o.stream->getChar()) != -1;) data += static_cast<char>(c);
  // 3 declared bytes plus 5000 make 5003: the 21 bytes through the space after endstream, then
  // 4982 z's.
  EXPECT_EQ(data, ("0123456789\nendstream " + tail).substr(0, 5003));
  o.free();
}

TEST_F(PdfLexerTest, UnbalancedDeepInputEndsAtTheEnd) {
  std::string deep(200000, '[');
  // Only the prefix is compared, enough to show that a nested container came back although nothing
  // was ever closed.
  EXPECT_EQ(Parse(deep).substr(0, 2), "[[");
  std::string dicts;
  for (int i = 0; i < 50000; ++i) dicts += "<</A ";
  EXPECT_EQ(Parse(dicts).substr(0, 7), "<< /A <");
}

TEST_F(PdfLexerTest, TokenizerOnResourceText) {
  struct Case {
    std::string in;
    std::vector<std::string> out;
  };
  // Tokens come back as raw text: strings keep their delimiters and backslashes, hex strings lose
  // inner spaces, and comments vanish.
  Case cases[] = {
      {"%!PS comment\n/CIDInit /ProcSet findresource", {"/CIDInit", "/ProcSet", "findresource"}},
      {"<12 34>[1]", {"<1234>", "[", "1", "]"}},
      {"(a\\)b) x", {"(a\\)b)", "x"}},
      {"begincmap", {"begincmap"}},
  };
  for (const Case& c : cases) {
    // The callback reads the byte at the pointer it is given and does not advance it. Going
    // through unsigned char keeps bytes above 127 from turning negative.
    PdfTokenizer tok([](void* p) { return static_cast<int>(*static_cast<unsigned char*>(p)); },
                     const_cast<char*>(c.in.data()), true, static_cast<int32_t>(c.in.size()));
    std::vector<std::string> got;
    char buf[64];
    int len;
    while (tok.getToken(buf, sizeof(buf), &len)) got.push_back(std::string(buf, len));
    EXPECT_EQ(got, c.out) << c.in;
  }
}

}  // namespace
