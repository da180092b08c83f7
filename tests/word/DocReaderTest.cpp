// The Word 97 reader: the file information block, piece descriptors, the
// table-stream core and the main text, on the corpus and on small hostile
// streams built here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/services/KrSummaryInfo.h"
#include "common/KrTestHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/tables/KwpTable.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrStorage.h"
#include "tests/KrCorpusFiles.h"
#include "tests/word/DocConvert.h"
#include "tests/word/DocFixture.h"
#include "tests/word/DocTestText.h"
#include "word/DocConverter.h"
#include "word/DocFib.h"
#include "word/DocImporter.h"
#include "word/DocParagraphs.h"
#include "word/DocPcd.h"
#include "word/DocStyle.h"

namespace {

std::string Utf8(const std::u16string& s) { return DocUtf8(s); }

std::string MainText(const DocImporter& doc) {
  std::u16string text;
  doc.readText(0, doc.mainTextLength(), &text);
  return Utf8(text);
}

}  // namespace

TEST(DocFibTest, ReadsTheSectionsOfAWord97Block) {
  DocFixture f({{"Hello\r", true}});
  DocFib fib;
  ASSERT_TRUE(fib.read(f.word.data(), static_cast<uint32_t>(f.word.size()), 0));
  EXPECT_EQ(fib.nFib, 0xC1);
  EXPECT_TRUE(fib.whichTableStream());
  EXPECT_FALSE(fib.encrypted());
  EXPECT_EQ(fib.ccpText(), 6u);
  EXPECT_EQ(fib.lcb(DocFib::kDop), 500u);
  EXPECT_EQ(fib.nFibNew, DocFib::kWord97);  // cswNew 0
}

TEST(DocFibTest, SectionsPastTheBufferReadAsAbsent) {
  DocFixture f({{"Hello\r", true}});
  struct Case {
    const char* name;
    size_t cut;      // bytes kept
    size_t patchAt;  // 16-bit word overwritten (0: none)
    uint32_t value;
    bool ok;
    uint32_t lcbClx;  // expected
  };
  const uint32_t clxLcb = [&] {
    DocFib fib;
    fib.read(f.word.data(), static_cast<uint32_t>(f.word.size()), 0);
    return fib.lcb(DocFib::kClx);
  }();
  const Case cases[] = {
      {"base only", 31, 0, 0, false, 0},
      {"cut inside the pairs", kPairs + DocFib::kClx * 8 + 2, 0, 0, true, 0},
      {"cut after the Clx pair", kPairs + DocFib::kClx * 8 + 8, 0, 0, true, clxLcb},
      {"huge cbRgFcLcb", f.word.size(), kPairs - 2, 0xFFFF, true, clxLcb},
      {"huge cslw", f.word.size(), 34 + 28, 0xFFFF, true, 0},
      {"csw of 29 stops the read", f.word.size(), 32, 29, true, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = f.word;
    if (c.patchAt != 0) Put16(&bytes, c.patchAt, c.value);
    bytes.resize(c.cut);
    DocFib fib;
    EXPECT_EQ(fib.read(bytes.data(), static_cast<uint32_t>(bytes.size()), 0), c.ok) << c.name;
    EXPECT_EQ(fib.lcb(DocFib::kClx), c.lcbClx) << c.name;
  }
}

TEST(DocPcdTest, EightBitPiecesHalveTheirOffset) {
  const uint8_t bytes[8] = {0x05, 0x07, 0x00, 0x08, 0x00, 0x40, 0x34, 0x12};
  DocPcd pcd;
  pcd.read(bytes, 0);
  EXPECT_EQ(pcd.fNoParaLast, 1);
  EXPECT_EQ(pcd.fR1, 0);
  EXPECT_EQ(pcd.fDirty, 1);
  EXPECT_EQ(pcd.fR2, 7);
  EXPECT_TRUE(pcd.compressed());
  EXPECT_EQ(pcd.textOffset(), 0x400u);
  EXPECT_EQ(pcd.prm, 0x1234);
  const uint8_t wide[8] = {0, 0, 0x00, 0x08, 0x00, 0x00, 0, 0};
  pcd.read(wide, 0);
  EXPECT_FALSE(pcd.compressed());
  EXPECT_EQ(pcd.textOffset(), 0x800u);
}

TEST(DocImporterTest, ReadsTheCoreStructuresAndTheText) {
  DocFixture f({{"Caf\xE9 \x80", true}, {"wide\r", false}, {"last\r", true}});
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  EXPECT_EQ(doc.status(), 1);
  EXPECT_EQ(doc.pieceCount(), 3u);
  EXPECT_EQ(doc.prcCount(), 1u);
  EXPECT_EQ(doc.prc(0), (std::vector<uint8_t>{0x11, 0x22}));
  EXPECT_EQ(doc.chpxBinCount(), 2u);
  EXPECT_EQ(doc.papxBinCount(), 2u);
  ASSERT_EQ(doc.fontCount(), 1u);
  EXPECT_EQ(doc.font(0), (std::vector<uint8_t>{3, 0xAA, 0xBB, 0xCC}));
  // 0xE9 is Latin-1, 0x80 the euro sign of code page 1252.
  EXPECT_EQ(MainText(doc), "Caf\xC3\xA9 \xE2\x82\xACwide\rlast\r");
  std::u16string part;
  doc.readText(4, 6, &part);
  EXPECT_EQ(Utf8(part), " \xE2\x82\xACwide");
}

TEST(DocImporterTest, DamagedTablesFailWithTheirStatus) {
  struct Case {
    const char* name;
    void (*damage)(DocFixture*);
    int32_t status;
  };
  const Case cases[] = {
      {"no DOP", [](DocFixture* f) { f->setPair(DocFib::kDop, 0, 0); }, -1},
      {"DOP past the table", [](DocFixture* f) { f->setPair(DocFib::kDop, 100, 0xFFFFFF); }, -1},
      {"empty character bin table", [](DocFixture* f) { f->setPair(DocFib::kPlcfBteChpx, 0, 0); },
       -4},
      {"empty paragraph bin table", [](DocFixture* f) { f->setPair(DocFib::kPlcfBtePapx, 0, 0); },
       -4},
      {"bin table of odd length", [](DocFixture* f) { f->setPair(DocFib::kPlcfBteChpx, 500, 10); },
       -1},
      {"font count 0", [](DocFixture* f) { Put32(&f->table, 524, 0); }, -4},
      {"font count past its table", [](DocFixture* f) { Put32(&f->table, 524, 0x7FFFFFFF); }, -1},
      {"2^31 pieces", [](DocFixture* f) { Put32(&f->table, f->clx() + 6, 0x80000004u); }, -4},
      {"piece table of odd length", [](DocFixture* f) { Put32(&f->table, f->clx() + 6, 15); }, -1},
      {"Prc longer than the table", [](DocFixture* f) { Put16(&f->table, f->clx() + 1, 0x7FFF); },
       -1},
      {"Clx past the table", [](DocFixture* f) { f->setPair(DocFib::kClx, 0xFFFFFFF0u, 16); }, -1},
      {"encrypted", [](DocFixture* f) { Put16(&f->word, 10, 0x0300); }, -5},
  };
  for (const Case& c : cases) {
    DocFixture f({{"Hello\r", true}});
    c.damage(&f);
    DocImporter doc;
    EXPECT_FALSE(doc.parse(f.word, f.table)) << c.name;
    EXPECT_EQ(doc.status(), c.status) << c.name;
  }
}

TEST(DocImporterTest, PiecesOutsideTheStreamGiveNoText) {
  DocFixture f({{"keep\r", true}, {"lost\r", false}});
  // The second piece's fc points past the end of "WordDocument".
  const uint32_t pcd2 = f.clx() + 10 + 3 * 4 + 8;
  Put32(&f.table, pcd2 + 2, 0xFFFFFFF0u);
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  EXPECT_EQ(MainText(doc), "keep\r");
  // Pieces out of order hold nothing either.
  DocFixture g({{"one\r", true}, {"two\r", true}});
  Put32(&g.table, g.clx() + 18, 2);  // the last CP goes back before the second
  DocImporter back;
  ASSERT_TRUE(back.parse(g.word, g.table));
  EXPECT_EQ(MainText(back), "one\r");
}

namespace {

// A formatting page of one run [fc, fc + 100) whose record sits at word
// offset `word`, appended to the fixture's "WordDocument" and named by the
// bin table of `pair` (its first page number patched).
std::string Hex(const uint8_t* p, uint32_t n) {
  std::string s;
  char b[4];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02X", p[i]);
    s += b;
  }
  return p == nullptr ? "none" : s;
}

}  // namespace

TEST(DocImporterTest, CharacterRunsComeFromTheirFormattingPage) {
  struct Case {
    const char* name;
    uint32_t at;  // FC searched
    uint8_t crun;
    uint8_t word;
    std::vector<uint8_t> record;
    int64_t end;
    const char* list;
  };
  const Case cases[] = {
      {"bold run", 1050, 1, 100, {3, 0x35, 0x08, 0x01}, 1100, "350801"},
      {"length in the second byte", 1000, 1, 100, {0, 2, 0x35, 0x08}, 1100, "3508"},
      {"no properties", 1000, 1, 0, {}, 1100, "none"},
      {"record past the page", 1000, 1, 255, {9}, 1100, "none"},
      {"length past the page", 1000, 1, 250, {40, 1}, 1100, "none"},
      {"outside the run", 1100, 1, 100, {3, 0x35, 0x08, 0x01}, -1, "none"},
      {"run count larger than the page", 1000, 102, 100, {3, 0x35, 0x08, 0x01}, -1, "none"},
  };
  for (const Case& c : cases) {
    DocFixture f({{"Hello\r", true}});
    AddPage(&f, DocFib::kPlcfBteChpx, 1000, c.crun, c.word, c.record);
    DocImporter doc;
    ASSERT_TRUE(doc.parse(f.word, f.table)) << c.name;
    EXPECT_EQ(doc.findChpxRun(c.at), c.end) << c.name;
    uint32_t size = 0;
    const uint8_t* list = doc.chpxList(&size);
    EXPECT_EQ(Hex(list, size), c.list) << c.name;
  }
}

TEST(DocImporterTest, ParagraphRunsGiveTheirStyleAndList) {
  struct Case {
    const char* name;
    uint8_t word;
    std::vector<uint8_t> record;
    uint16_t istd;
    const char* list;
  };
  const Case cases[] = {
      {"odd count", 100, {3, 0x05, 0x00, 0x03, 0x24, 0x01}, 5, "032401"},
      {"count in the second byte", 100, {0, 2, 0x07, 0x00, 0xAA, 0xBB}, 7, "AABB"},
      {"style only", 100, {0, 1, 0x02, 0x00}, 2, ""},
      {"count too small for a style", 100, {1, 0x02, 0x00}, 0, "none"},
      {"record past the page", 254, {5, 1, 0}, 0, "none"},
  };
  for (const Case& c : cases) {
    DocFixture f({{"Hello\r", true}});
    AddPage(&f, DocFib::kPlcfBtePapx, 1000, 1, c.word, c.record);
    DocImporter doc;
    ASSERT_TRUE(doc.parse(f.word, f.table)) << c.name;
    EXPECT_EQ(doc.findPapxRun(1000), 1100) << c.name;
    uint16_t istd = 0;
    uint32_t size = 0;
    const uint8_t* list = doc.papxList(&istd, &size);
    EXPECT_EQ(istd, c.istd) << c.name;
    EXPECT_EQ(list == nullptr ? std::string("none") : Hex(list, size), c.list) << c.name;
  }
  // A page number past the stream is no page.
  DocFixture f({{"Hello\r", true}});
  AddPage(&f, DocFib::kPlcfBtePapx, 1000, 1, 100, {1, 2, 0});
  DocFib fib;
  fib.read(f.word.data(), static_cast<uint32_t>(f.word.size()), 0);
  Put32(&f.table, fib.fc(DocFib::kPlcfBtePapx) + 8, 0x3FFFFF);
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  EXPECT_EQ(doc.findPapxRun(1000), -1);
}

TEST(DocParagraphsTest, ControlCharactersBecomeParagraphsAndCells) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::string> paragraphs;  // a leading '^' marks a page break, '|' a column break
  };
  const Case cases[] = {
      {"plain", u"one\rtwo\r", {"one", "two"}},
      {"no last mark", u"one\rtwo", {"one", "two"}},
      {"cells end paragraphs",
       u"a\x07"
       u"b\x07\x07",
       {"a", "b", ""}},
      {"page break before the mark", u"a\x0C\rb\r", {"^a", "b"}},
      {"column break before the mark", u"a\x0E\rb\r", {"|a", "b"}},
      {"column break alone",
       u"a\x0E"
       u"b\r",
       {"|a", "b"}},
      {"page break alone",
       u"a\x0C"
       u"b\r",
       {"^a", "b"}},
      {"tab, line break, hyphens",
       u"a\tb\x0B"
       u"c\x1E"
       u"d\x1F"
       u"e\r",
       {"a\tb\x0B"
        "c-de"}},
      {"anchors dropped", u"x\x01y\x08z\r", {"xyz"}},
      {"field code hidden",
       u"see \x13 PAGE \x14"
       u"3\x15 end\r",
       {"see 3 end"}},
      {"nested field",
       u"\x13 IF \x13 PAGE \x14"
       u"1\x15 \x14yes\x15\r",
       {"yes"}},
      {"field without separator",
       u"a\x13 TOC \x15"
       u"b\r",
       {"ab"}},
      {"stray separator and end",
       u"a\x14"
       u"b\x15"
       u"c\r",
       {"abc"}},
      {"open field ends at the paragraph mark", u"\x13 TOC\rnext\r", {"", ""}},
      {"a macro button's text after its marker",
       u"a\x13MACROBUTTON DoFieldClick [Type here]\x15"
       u"b\r",
       {"a[Type here]b"}},
      {"a macro button of another macro stays hidden",
       u"a\x13MACROBUTTON Macro1 Press\x15"
       u"b\r",
       {"ab"}},
      {"a marker that is not a macro button's", u"a\x13QUOTE DoFieldClick x\x15\r", {"a"}},
      // Equations without a result show the text they lay out (their code
      // was shown from its first bracket on).
      {"an overstrike shows its characters", u"\x13 EQ \\o\\ac(O,/)\x15\r", {"O/"}},
      {"a phonetic guide shows its base",
       u"a\x13 EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps10 \\o\\ad(\\s\\up 9(kan),KAN)\x15"
       u"b\r",
       {"aKANb"}},
      {"an array shows its parts apart", u"\x13 EQ \\a\\ad(x,y)\x15\r", {"x y"}},
      {"an equation with a result shows the result", u"\x13 EQ \\ac(O)\x14R\x15\r", {"R"}},
      {"a fraction", u"a\x13 EQ \\f(1,2)\x15\r", {"a1/2"}},
      {"a radical in brackets", u"\x13 EQ \\b(\\r(3,x))\x15\r", {"(\xE2\x88\x9Ax)"}},
      {"escaped characters and a displacement", u"\x13 EQ \\d\\fo10()a\\,b\\(\x15\r", {"a,b("}},
      {"a damaged equation ends with its code", u"\x13 EQ \\o(\\s\\up 9(x\x15\r", {"x"}},
  };
  for (const Case& c : cases) {
    std::vector<DocParagraph> got = DocParagraphs::split(c.text);
    std::vector<std::string> seen;
    for (const DocParagraph& p : got) {
      seen.push_back((p.breakFlags == 1 ? "^" : p.breakFlags == 2 ? "|" : "") + Utf8(p.text));
    }
    EXPECT_EQ(seen, c.paragraphs) << c.name;
  }
}

TEST(DocParagraphsTest, DeepFieldStacksStayBounded) {
  // 10,000 begins: past the cap they count as text, and their separators and
  // ends do not close the outer fields.
  std::u16string text;
  for (int i = 0; i < 10000; ++i) text += u"\x13";
  text += u"code\x14";
  for (int i = 0; i < 10000 - DocParagraphs::kMaxFieldDepth; ++i) text += u"\x15";
  text += u"hidden";
  for (int i = 0; i < DocParagraphs::kMaxFieldDepth; ++i)
    text +=
        u"\x14"
        u"r\x15";
  text += u"\r";
  std::vector<DocParagraph> got = DocParagraphs::split(text);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Utf8(got[0].text), "r");
}

namespace {

// Parses a corpus file through the compound-file reader.
struct CorpusDoc {
  std::string bytes;
  KrStorage* storage = nullptr;
  DocImporter doc;
  bool ok = false;

  explicit CorpusDoc(const std::string& name) {
    bytes = KrReadFile(KrCorpusDir() + "/" + name);
    if (bytes.empty()) return;
    storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
    ok = doc.readStreams(storage);
  }
  ~CorpusDoc() { delete storage; }

  std::vector<std::string> paragraphs() const {
    std::u16string text;
    doc.readText(0, doc.mainTextLength(), &text);
    std::vector<std::string> out;
    for (const DocParagraph& p : DocParagraphs::split(text)) out.push_back(Utf8(p.text));
    return out;
  }
};

}  // namespace

// Streams live on the engine heap.
class DocCorpusTest : public KrTestHeap {};

TEST_F(DocCorpusTest, MainTextOfWord97Files) {
  struct Case {
    const char* file;
    size_t paragraph;
    const char* text;
  };
  const Case cases[] = {
      {"doc/Lists.doc", 0, "Heading Level 1"},
      {"doc/Lists.doc", 2, "Unordered list 1"},
      {"doc/Lists.doc", 6, "Ordered list 1"},
      {"doc/Lists.doc", 38, "The end!"},
      {"doc/capitalized.doc", 0, "The following word is: capitalized."},
  };
  for (const Case& c : cases) {
    CorpusDoc d(c.file);
    if (d.bytes.empty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(d.ok) << c.file << " status " << d.doc.status();
    std::vector<std::string> paras = d.paragraphs();
    ASSERT_GT(paras.size(), c.paragraph) << c.file;
    EXPECT_EQ(paras[c.paragraph], c.text) << c.file;
  }
}

TEST_F(DocCorpusTest, EveryTextPositionHasItsRuns) {
  CorpusDoc d("doc/Lists.doc");
  if (d.bytes.empty()) GTEST_SKIP() << "no corpus";
  ASSERT_TRUE(d.ok);
  for (uint32_t i = 0; i < d.doc.pieceCount(); ++i) {
    const DocPcd& pcd = d.doc.piece(i);
    const uint32_t fc = pcd.textOffset();
    const int64_t chpxEnd = d.doc.findChpxRun(fc);
    const int64_t papxEnd = d.doc.findPapxRun(fc);
    EXPECT_GT(chpxEnd, static_cast<int64_t>(fc)) << i;
    EXPECT_GT(papxEnd, static_cast<int64_t>(fc)) << i;
    uint16_t istd = 0xFFFF;
    uint32_t size = 0;
    d.doc.papxList(&istd, &size);
    EXPECT_LT(istd, 4095) << i;
  }
}

TEST_F(DocCorpusTest, NonLatinTextComesThroughUnicodePieces) {
  CorpusDoc d("doc/Bug33519.doc");
  if (d.bytes.empty()) GTEST_SKIP() << "no corpus";
  ASSERT_TRUE(d.ok) << d.doc.status();
  std::u16string text;
  d.doc.readText(0, d.doc.mainTextLength(), &text);
  size_t cyrillic = 0;
  for (char16_t c : text) cyrillic += c >= 0x0400 && c <= 0x04FF;
  EXPECT_GT(cyrillic, 20u);
}

TEST_F(DocCorpusTest, RefusedFilesGiveTheirStatus) {
  struct Case {
    const char* file;
    int32_t status;
  };
  // Word 6 and Word 95 files are of an older kind (-3), not damaged.
  const Case cases[] = {
      {"doc/Word95.doc", -3},
      {"doc/Word6.doc", -3},
      {"doc/Bug60942.doc", -3},
      {"encrypted/poi-PasswordProtected.doc", -5},
  };
  for (const Case& c : cases) {
    CorpusDoc d(c.file);
    if (d.bytes.empty()) continue;
    EXPECT_FALSE(d.ok) << c.file;
    EXPECT_EQ(d.doc.status(), c.status) << c.file;
  }
}

TEST_F(DocCorpusTest, EncryptedFilesOpenWithTheirPassword) {
  struct Case {
    const char* file;
    const char* password;  // null: none held
    int32_t status;
    const char* text;  // found in the main text when it opens
  };
  const Case cases[] = {
      {"encrypted/poi-password_tika_binaryrc4.doc", "tika", 1,
       "This is an encrypted Word 2007 File."},
      {"encrypted/poi-password_tika_binaryrc4.doc", "wrong", -22, nullptr},
      {"encrypted/poi-password_tika_binaryrc4.doc", "a password of sixteen", -22, nullptr},
      {"encrypted/poi-password_tika_binaryrc4.doc", nullptr, -5, nullptr},
      // RC4 CryptoAPI is not read: refused as unsupported, whatever the password.
      {"encrypted/poi-password_password_cryptoapi.doc", "password", -25, nullptr},
      {"encrypted/poi-password_password_cryptoapi.doc", nullptr, -25, nullptr},
      {"encrypted/msoffcrypto-rc4cryptoapi_password.doc", "Password1234_", -25, nullptr},
      {"encrypted/msoffcrypto-plain.doc", nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.password ? c.password : "(none)"));
    KrDecryptContext* context = KrGetDecryptContext(0);
    ASSERT_NE(context, nullptr);
    context->dropPassword();
    if (c.password != nullptr) ASSERT_TRUE(context->setPassword(c.password));
    {
      CorpusDoc d(c.file);
      if (d.bytes.empty()) continue;
      EXPECT_EQ(d.ok, c.status == 1);
      EXPECT_EQ(d.doc.status(), c.status);
      if (c.status == 1) {
        std::string all;
        for (const std::string& p : d.paragraphs()) all += p + "\n";
        EXPECT_NE(all.find(c.text), std::string::npos) << all.substr(0, 200);
        EXPECT_GT(d.doc.pieceCount(), 0u);
      }
    }
    KrDestroyDecryptContext();
  }
}

TEST_F(DocCorpusTest, ObfuscatedAndUndecipheredFilesAreRefused) {
  struct Case {
    uint16_t flags;
    const char* password;
    int32_t status;
  };
  const Case cases[] = {
      {0x8100, nullptr, -5},   // XOR obfuscation, no password
      {0x8100, "secret", -4},  // XOR obfuscation is not read
      {0x0100, "secret", -5},  // encrypted streams handed over undeciphered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    KrDecryptContext* context = KrGetDecryptContext(0);
    if (c.password != nullptr) ASSERT_TRUE(context->setPassword(c.password));
    DocFixture f({{"Hello\r", true}});
    Put16(&f.word, 10, 0x0200 | c.flags);
    DocImporter importer;
    EXPECT_FALSE(importer.parse(f.word, f.table));
    EXPECT_EQ(importer.status(), c.status);
    KrDestroyDecryptContext();
  }
}

TEST_F(DocCorpusTest, BookmarksOfCorpusFiles) {
  CorpusDoc d("doc/pageref.doc");
  if (d.bytes.empty()) GTEST_SKIP() << "no corpus";
  ASSERT_TRUE(d.ok);
  bool found = false;
  for (const DocImporter::Bookmark& b : d.doc.bookmarks()) {
    EXPECT_LE(b.cp, b.cpEnd);
    EXPECT_LE(b.cpEnd, d.doc.mainTextLength());
    found = found || b.name == u"userref";
  }
  EXPECT_TRUE(found);
}

KrDocProperties* g_properties = nullptr;
KrDocProperties* TestProperties() { return g_properties; }

TEST_F(DocCorpusTest, SummaryInformationFillsTheDocumentProperties) {
  KrDocProperties properties;
  g_properties = &properties;
  KrSetCurrentDocPropertiesHook(TestProperties);
  {
    CorpusDoc d("doc/documentProperties.doc");
    KrSetCurrentDocPropertiesHook(nullptr);
    g_properties = nullptr;
    if (d.bytes.empty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(d.ok);
  }
  EXPECT_GT(properties.summary.title.length(), 0);
  EXPECT_GT(properties.summary.author.length(), 0);
}

TEST_F(DocCorpusTest, EveryFileOpensOrFailsCleanly) {
  const std::string manifest = KrReadFile(KrCorpusDir() + "/doc/MANIFEST.tsv");
  if (manifest.empty()) GTEST_SKIP() << "no corpus";
  size_t opened = 0;
  size_t pos = manifest.find('\n');
  while (pos != std::string::npos && pos + 1 < manifest.size()) {
    const size_t end = manifest.find('\n', pos + 1);
    const std::string line = manifest.substr(pos + 1, end - pos - 1);
    pos = end;
    const std::string file = line.substr(0, line.find('\t'));
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".doc") != 0) continue;
    CorpusDoc d("doc/" + file);
    if (d.bytes.empty()) continue;
    if (d.ok) {
      ++opened;
      d.paragraphs();
    } else {
      EXPECT_LT(d.doc.status(), 0) << file;
    }
  }
  EXPECT_GT(opened, 20u);
}

namespace {

// One STD with a 10-byte base: the name, then the lists cupx asks for (each
// a 16-bit length and its bytes at an even offset).
std::vector<uint8_t> Std(uint16_t istdBase, const std::u16string& name,
                         const std::vector<std::vector<uint8_t>>& lists, uint16_t stk = 1) {
  std::vector<uint8_t> b(10, 0);
  Put16(&b, 2, static_cast<uint32_t>(istdBase) << 4 | stk);
  Put16(&b, 4, static_cast<uint32_t>(lists.size()));
  Put16(&b, 10, static_cast<uint32_t>(name.size()));
  for (char16_t c : name) Put16(&b, b.size(), c);
  Put16(&b, b.size(), 0);
  for (const auto& l : lists) {
    if (b.size() & 1) b.push_back(0);
    Put16(&b, b.size(), static_cast<uint32_t>(l.size()));
    b.insert(b.end(), l.begin(), l.end());
  }
  return b;
}

// Appends a stylesheet of the entries (empty: an empty slot) to the table.
void AddStylesheet(DocFixture* f, const std::vector<std::vector<uint8_t>>& stds) {
  std::vector<uint8_t>& t = f->table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  Put16(&t, at, 18);
  Put16(&t, at + 2, static_cast<uint32_t>(stds.size()));
  Put16(&t, at + 4, 10);
  t.resize(at + 20, 0);
  for (const auto& s : stds) {
    Put16(&t, t.size(), static_cast<uint32_t>(s.size()));
    t.insert(t.end(), s.begin(), s.end());
  }
  f->setPair(DocFib::kStshf, at, static_cast<uint32_t>(t.size()) - at);
}

}  // namespace

TEST(DocStylesheetTest, StylesInheritFromTheirBaseAndLoopsEnd) {
  DocFixture f({{"Hello\r", true}});
  AddStylesheet(&f, {
                        // 0 Normal: centred paragraphs, 12-point text.
                        Std(0xFFF, u"Normal", {{0, 0, 0x03, 0x24, 0x01}, {0x43, 0x4A, 24, 0}}),
                        // 1 and 2 are each other's base.
                        Std(2, u"Loop A", {{0x35, 0x08, 0x01}}),
                        Std(1, u"Loop B", {{0x36, 0x08, 0x01}}),
                        {},
                        Std(0, u"Child", {{0x36, 0x08, 0x01}}),
                    });
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  ASSERT_EQ(doc.styleCount(), 5u);
  const DocStyle* normal = doc.style(0);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->name, u"Normal");
  ASSERT_NE(normal->pap, nullptr);
  EXPECT_EQ(normal->pap->jc, 1);
  ASSERT_NE(normal->chp, nullptr);
  EXPECT_EQ(normal->chp->hps, 24);
  // The loop ends: each takes what it could resolve.
  const DocStyle* a = doc.style(1);
  const DocStyle* b = doc.style(2);
  ASSERT_TRUE(a != nullptr && b != nullptr && a->chp != nullptr && b->chp != nullptr);
  EXPECT_EQ(a->chp->fBold, 1);
  EXPECT_EQ(b->chp->fItalic, 1);
  EXPECT_EQ(b->chp->fBold, 0);
  EXPECT_EQ(doc.style(3), nullptr);  // empty slot
  const DocStyle* child = doc.style(4);
  ASSERT_TRUE(child != nullptr && child->chp != nullptr && child->pap != nullptr);
  EXPECT_EQ(child->chp->fItalic, 1);
  EXPECT_EQ(child->chp->hps, 24);
  EXPECT_EQ(child->pap->jc, 1);
  EXPECT_EQ(doc.findStyleByName(u"Child"), child);
  EXPECT_EQ(doc.findStyleByName(u"Nothing"), nullptr);

  // A run starts from its paragraph style and takes the page's list.
  DocChp chp;
  uint32_t end = 0;
  doc.buildChp(2000, 0, 4, &chp, &end);
  EXPECT_EQ(chp.fItalic, 1);
  EXPECT_EQ(chp.hps, 24);
  EXPECT_EQ(end, 0u);
}

// A paragraph style named as based on a character style goes on from
// Normal, and a character style named as based on a paragraph style has no
// base: a bullet style based on the footnote reference drew its text raised
// and small.
TEST(DocStylesheetTest, AStyleTakesNothingFromABaseOfTheOtherKind) {
  DocFixture f({{"Hello\r", true}});
  AddStylesheet(&f, {
                        // 0 Normal: 12-point text.
                        Std(0xFFF, u"Normal", {{0, 0}, {0x43, 0x4A, 24, 0}}),
                        // 1 a character style: raised text.
                        Std(0xFFF, u"Footnote Reference", {{0x48, 0x2A, 0x01}}, 2),
                        // 2 a paragraph style that names it as its base.
                        Std(1, u"Bullet Indented", {{0, 0}, {0x35, 0x08, 0x01}}),
                        // 3 a character style that names Normal as its base.
                        Std(0, u"Emphasis", {{0x36, 0x08, 0x01}}, 2),
                        // 4 a paragraph style based on a paragraph style.
                        Std(2, u"Bullet Child", {{0, 0}, {0x36, 0x08, 0x01}}),
                    });
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  const DocStyle* bullet = doc.style(2);
  ASSERT_TRUE(bullet != nullptr && bullet->chp != nullptr);
  EXPECT_EQ(bullet->chp->iss, 0);
  EXPECT_EQ(bullet->chp->hps, 24);
  EXPECT_EQ(bullet->chp->fBold, 1);
  const DocStyle* emphasis = doc.style(3);
  ASSERT_TRUE(emphasis != nullptr && emphasis->chp != nullptr);
  EXPECT_EQ(emphasis->chp->fItalic, 1);
  EXPECT_NE(emphasis->chp->hps, 24);
  EXPECT_EQ(emphasis->pap, nullptr);
  const DocStyle* child = doc.style(4);
  ASSERT_TRUE(child != nullptr && child->chp != nullptr);
  EXPECT_EQ(child->chp->fBold, 1);
  EXPECT_EQ(child->chp->fItalic, 1);
  EXPECT_EQ(child->chp->hps, 24);
  EXPECT_EQ(child->chp->iss, 0);
  const DocStyle* note = doc.style(1);
  ASSERT_TRUE(note != nullptr && note->chp != nullptr);
  EXPECT_EQ(note->chp->iss, 1);
}

// A character style brings what its chain sets and leaves the rest of the
// paragraph style's properties alone: runs of such a style in 12-point
// paragraphs were drawn at 10 points in the default face.
TEST(DocStylesheetTest, ACharacterStyleKeepsWhatItDoesNotSet) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;  // the run's CHPX
    uint16_t hps;
    uint8_t bold, italic;
    uint16_t ftc;
  };
  const Case cases[] = {
      {"style of a style", {4, 0x30, 0x4A, 3, 0}, 24, 1, 1, 4},
      {"style without properties", {4, 0x30, 0x4A, 1, 0}, 24, 0, 0, 4},
      {"the run's own size after it", {8, 0x30, 0x4A, 3, 0, 0x43, 0x4A, 30, 0}, 30, 1, 1, 4},
      {"a size the style sets", {4, 0x30, 0x4A, 4, 0}, 16, 0, 0, 4},
  };
  for (const Case& c : cases) {
    DocFixture f({{"Hello\r", true}});
    AddStylesheet(&f, {
                          // 0 Normal: 12-point text in font 4.
                          Std(0xFFF, u"Normal", {{0, 0}, {0x43, 0x4A, 24, 0, 0x4F, 0x4A, 4, 0}}),
                          Std(0xFFF, u"Default Paragraph Font", {{}}, 2),
                          Std(1, u"Emphasis", {{0x36, 0x08, 0x01}}, 2),
                          Std(2, u"Strong Emphasis", {{0x35, 0x08, 0x01}}, 2),
                          Std(1, u"Small", {{0x43, 0x4A, 16, 0}}, 2),
                      });
    AddPage(&f, DocFib::kPlcfBteChpx, 1000, 1, 100, c.record);
    DocImporter doc;
    ASSERT_TRUE(doc.parse(f.word, f.table)) << c.name;
    DocChp chp;
    uint32_t end = 0;
    doc.buildChp(1000, 0, 0, &chp, &end);
    EXPECT_EQ(chp.hps, c.hps) << c.name;
    EXPECT_EQ(chp.fBold, c.bold) << c.name;
    EXPECT_EQ(chp.fItalic, c.italic) << c.name;
    EXPECT_EQ(chp.ftcAscii, c.ftc) << c.name;
    EXPECT_EQ(chp.istd, c.record[3]) << c.name;
  }
}

TEST(DocStylesheetTest, ADamagedEntryEndsTheSheet) {
  DocFixture f({{"Hello\r", true}});
  std::vector<uint8_t> bad = Std(0, u"Bad", {{0x35, 0x08, 0x01}});
  // Its list says more bytes than the entry holds.
  Put16(&bad, bad.size() - 5, 200);
  AddStylesheet(&f, {Std(0xFFF, u"Normal", {{0x35, 0x08, 0x01}}), bad,
                     Std(0, u"After", {{0x35, 0x08, 0x01}})});
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  EXPECT_EQ(doc.styleCount(), 1u);
  ASSERT_NE(doc.style(0), nullptr);
  EXPECT_EQ(doc.findStyleByName(u"After"), nullptr);

  // An entry with the Word 2000 base keeps its revision id.
  std::vector<uint8_t> std18(18, 0);
  Put16(&std18, 2, 0xFFF << 4 | 1);
  Put16(&std18, 4, 1);
  Put32(&std18, 12, 0x00ABCDEF);
  Put16(&std18, 18, 2);
  for (char16_t c : std::u16string(u"N2")) Put16(&std18, std18.size(), c);
  Put16(&std18, std18.size(), 0);
  Put16(&std18, std18.size(), 3);
  std18.insert(std18.end(), {0x35, 0x08, 0x01});
  DocFixture g({{"Hello\r", true}});
  AddStylesheet(&g, {std18});
  DocImporter doc2;
  ASSERT_TRUE(doc2.parse(g.word, g.table));
  ASSERT_NE(doc2.style(0), nullptr);
  EXPECT_EQ(doc2.style(0)->name, u"N2");
  EXPECT_EQ(doc2.style(0)->rsid, 0x00ABCDEFu);
  ASSERT_NE(doc2.style(0)->chp, nullptr);
  EXPECT_EQ(doc2.style(0)->chp->fBold, 1);
}

// The stylesheet header gives the size of every entry's base; an entry is
// not judged from its own bytes where its name fits that size. "TOC Heading"
// read with a 10-byte base looked like an 18-byte one (its fourth unit, a
// space, as a name length whose end fell on a zero word of its paragraph
// list), so the entry failed and the sheet ended there: a document's
// headings and contents lost their styles.
TEST(DocStylesheetTest, EntriesTakeTheBaseSizeTheHeaderGives) {
  std::vector<uint8_t> papx = {0, 0, 0x03, 0x24, 0x01, 0x03, 0x24, 0x01};
  for (int32_t i = 0; i < 11; ++i) papx.insert(papx.end(), {0x0F, 0x84, 0, 0});
  const std::vector<uint8_t> heading = Std(0xFFF, u"TOC Heading", {papx, {0x35, 0x08, 0x01}});
  // The word where an 18-byte base would end the name is 0.
  ASSERT_GT(heading.size(), 86u);
  ASSERT_EQ(heading[84] | heading[85], 0);
  DocFixture f({{"Hello\r", true}});
  AddStylesheet(&f, {Std(0xFFF, u"Normal", {{0x35, 0x08, 0x01}}), heading,
                     Std(0, u"After", {{0x36, 0x08, 0x01}})});
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table));
  ASSERT_EQ(doc.styleCount(), 3u);
  const DocStyle* s = doc.style(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, u"TOC Heading");
  ASSERT_TRUE(s->pap != nullptr && s->chp != nullptr);
  EXPECT_EQ(s->pap->jc, 1);
  EXPECT_EQ(s->chp->fBold, 1);
  EXPECT_NE(doc.findStyleByName(u"After"), nullptr);
}

TEST(DocParagraphsTest, PageFieldsOfStoriesBecomePageCells) {
  // "Page " PAGE " of " NUMPAGES, then a field that is not a page field.
  const std::u16string text =
      u"Page \x13 PAGE \\* MERGEFORMAT \x14"
      u"3\x15 of \x13NUMPAGES\x15; \x13 DATE \x14x\x15\r";
  const std::vector<DocParagraph> story = DocParagraphs::split(text, true);
  ASSERT_EQ(story.size(), 1u);
  EXPECT_EQ(story[0].text, u"Page \x84 of \x88; x");
  EXPECT_EQ(story[0].pageCells, (std::vector<uint32_t>{5, 10}));
  ASSERT_EQ(story[0].source.size(), story[0].text.size());
  // In the body the results stay as they were.
  const std::vector<DocParagraph> body = DocParagraphs::split(text);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].text, u"Page 3 of ; x");
  EXPECT_TRUE(body[0].pageCells.empty());
  EXPECT_EQ(body[0].end, text.size() - 1);
}

// Page fields are known by their type in the field table whatever words
// their code uses (lower case, another language's: NBPAGES, SEITE): such
// a field's stored result was shown, the same number on every page.
TEST(DocParagraphsTest, PageFieldsAreKnownByTheirType) {
  const std::u16string text =
      u"\x13 page \x14"
      u"7\x15/\x13 NBPAGES \x14"
      u"9\x15 \x13 SEITE\x15 \x13 AUTHOR \x14"
      u"a\x15\r";
  const DocParagraphs::FieldTypes types = {{0, 33}, {11, 26}, {25, 33}, {34, 17}};
  const std::vector<DocParagraph> story = DocParagraphs::split(text, true, &types);
  ASSERT_EQ(story.size(), 1u);
  EXPECT_EQ(story[0].text, u"\x84/\x88 \x84 a");
  EXPECT_EQ(story[0].pageCells, (std::vector<uint32_t>{0, 2, 4}));
  // Types that do not line up with the field begins change nothing.
  const DocParagraphs::FieldTypes shifted = {{1, 33}, {12, 26}};
  const std::vector<DocParagraph> off = DocParagraphs::split(text, true, &shifted);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].text, u"7/9  a");
}

TEST(DocParagraphsTest, HyperlinkFieldsMarkTheirResult) {
  struct Case {
    const char* code;
    const char16_t* target;  // null: no link
    bool bookmark;
  };
  const Case cases[] = {
      {" HYPERLINK \"http://example.com/a b\" ", u"http://example.com/a b", false},
      {" HYPERLINK http://example.com/x \\o \"tip\"", u"http://example.com/x", false},
      {" HYPERLINK \\o \"tip\" \"mailto:a@b.c\"", u"mailto:a@b.c", false},
      {" HYPERLINK \\l \"bookmark\" ", u"bookmark", true},
      {" HYPERLINK \\l \"_Toc12\" \\o \"tip\"", u"_Toc12", true},
      {" HYPERLINK \"http://x.org/\" \\o \"see \\l here\"", u"http://x.org/", false},
      {" HYPERLINK \"http://x.org/\\l\" ", u"http://x.org/\\l", false},
      {" PAGEREF x ", nullptr, false},
  };
  for (const Case& c : cases) {
    std::u16string text = u"See \x13";
    for (const char* p = c.code; *p; ++p) text.push_back(static_cast<char16_t>(*p));
    text += u"\x14here\x15 now\r";
    const std::vector<DocParagraph> out = DocParagraphs::split(text);
    ASSERT_EQ(out.size(), 1u) << c.code;
    EXPECT_EQ(out[0].text, u"See here now") << c.code;
    if (c.target == nullptr) {
      EXPECT_TRUE(out[0].links.empty()) << c.code;
      continue;
    }
    ASSERT_EQ(out[0].links.size(), 1u) << c.code;
    EXPECT_EQ(out[0].links[0].begin, 4u);
    EXPECT_EQ(out[0].links[0].end, 8u);
    EXPECT_EQ(out[0].links[0].target, c.target) << c.code;
    EXPECT_EQ(out[0].links[0].bookmark, c.bookmark) << c.code;
  }
  // A link left open ends with its paragraph.
  const std::vector<DocParagraph> open = DocParagraphs::split(
      u"\x13HYPERLINK x\x14"
      u"ab\rcd\r");
  ASSERT_EQ(open.size(), 2u);
  ASSERT_EQ(open[0].links.size(), 1u);
  EXPECT_EQ(open[0].links[0].end, 2u);
  EXPECT_TRUE(open[1].links.empty());
  // A result that runs over paragraph ends links in each of them, up to the
  // field's end; the text after the field does not link.
  const std::vector<DocParagraph> across = DocParagraphs::split(
      u"x\x13HYPERLINK \"http://a\"\x14"
      u"ab\rcd\x0C\rfg\x15 h\r");
  ASSERT_EQ(across.size(), 3u);
  const std::pair<uint32_t, uint32_t> spans[] = {{1, 3}, {0, 2}, {0, 2}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(across[k].links.size(), 1u);
    EXPECT_EQ(across[k].links[0].begin, spans[k].first);
    EXPECT_EQ(across[k].links[0].end, spans[k].second);
    EXPECT_EQ(across[k].links[0].target, u"http://a");
  }
  EXPECT_EQ(across[2].text, u"fg h");
}

TEST(DocParagraphsTest, TableOfContentsResultsAreMarkedAcrossParagraphs) {
  // The result of a TOC field runs over several paragraphs; its code, the
  // text after it and an ordinary field's result are not marked.
  const std::vector<DocParagraph> out = DocParagraphs::split(
      u"\x13 TOC \\o \x14Intro\t1\rPart \x13 PAGE \x14"
      u"2\x15\r\x15"
      u"after \x13 REF x \x14r\x15\r");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].text, u"Intro\t1");
  ASSERT_EQ(out[0].tocRanges.size(), 1u);
  EXPECT_EQ(out[0].tocRanges[0], std::make_pair(0u, 7u));
  EXPECT_EQ(out[1].text, u"Part 2");
  ASSERT_EQ(out[1].tocRanges.size(), 1u);
  EXPECT_EQ(out[1].tocRanges[0], std::make_pair(0u, 6u));
  EXPECT_TRUE(out[1].inToc(5));
  EXPECT_FALSE(out[1].inToc(6));
  EXPECT_EQ(out[2].text, u"after r");
  EXPECT_TRUE(out[2].tocRanges.empty());
}

TEST(DocParagraphsTest, FieldsAroundObjectsGiveTheirLinks) {
  // An object character (1) in the result of the field code given; the
  // objects listed and the link each takes.
  struct Case {
    const char16_t* text;
    size_t objects;
    const char16_t* target;  // null: no link
    bool source;             // the link takes the kind its target gives (an included picture)
  };
  const Case cases[] = {
      {u"\x13 INCLUDEPICTURE \"http://h/p.png\" \\d \x14\x01\x15\r", 1, u"http://h/p.png", true},
      {u"\x13 INCLUDEPICTURE \\c PNG pics/a.png \x14\x01\x15\r", 1, u"pics/a.png", true},
      // A hyperlink around an included picture wins: the picture links to
      // the hyperlink's target by that target's kind, and a picture that
      // starts the result takes the link over (the text after it links not).
      {u"\x13 HYPERLINK \"http://x\" \x14\x13 INCLUDEPICTURE \"y.png\" \x14\x01\x15\x15\r", 1,
       u"http://x", true},
      {u"\x13 HYPERLINK \"mailto:a@b\" \x14\x13 INCLUDEPICTURE \"y.png\" \x14\x01\x15 t\x15\r", 1,
       u"mailto:a@b", true},
      // Nothing links inside a table of contents.
      {u"\x13 TOC \\h \x14\x13 HYPERLINK \"http://x\" \x14\x01\x15\x15\r", 1, nullptr, false},
      {u"\x13 TOC \x14\x13 INCLUDEPICTURE \"y.png\" \x14\x01\x15\x15\r", 1, nullptr, false},
      // A check box's form character stands in its code; other codes hide theirs.
      {u"\x13 FORMCHECKBOX \x01\x14\x15\r", 1, nullptr, false},
      {u"\x13 FORMTEXT \x01\x14text\x15\r", 0, nullptr, false},
      {u"\x13 INCLUDEPICTURE \x14\x01\x15\r", 1, nullptr, false},
  };
  for (const Case& c : cases) {
    const std::u16string text(c.text);
    const std::vector<DocParagraph> out = DocParagraphs::split(text);
    ASSERT_EQ(out.size(), 1u) << DocUtf8(text);
    const DocParagraph& p = out[0];
    ASSERT_EQ(p.objects.size(), c.objects) << DocUtf8(text);
    ASSERT_EQ(p.objectLinks.size(), c.objects);
    ASSERT_EQ(p.objectLinksSource.size(), c.objects);
    EXPECT_TRUE(p.links.empty()) << DocUtf8(text);
    if (c.objects == 0) continue;
    EXPECT_EQ(text[p.objects[0].second], u'\x01');
    EXPECT_EQ(p.objectLinks[0], c.target != nullptr ? c.target : u"") << DocUtf8(text);
    EXPECT_EQ(p.objectLinksSource[0], c.source) << DocUtf8(text);
  }
  // A table of contents keeps its entries' text but links none of them.
  const std::vector<DocParagraph> toc =
      DocParagraphs::split(u"\x13 TOC \\o \x14\x13 HYPERLINK \"http://a\" \x14One\x15\r\x15\r");
  ASSERT_EQ(toc.size(), 2u);
  EXPECT_EQ(toc[0].text, u"One");
  EXPECT_TRUE(toc[0].links.empty());
  // Link kinds of picture sources.
  const std::pair<const char16_t*, int32_t> kinds[] = {
      {u"http://a", 2}, {u"https://a", 2}, {u"mailto:a@b", 3}, {u"_top", 0}, {u"C:\\a.png", 1}};
  for (const auto& k : kinds) EXPECT_EQ(DocParagraphs::sourceLinkKind(k.first), k.second);
}

class DocConvertFixtureTest : public KwpDocTestBase {};

TEST_F(DocConvertFixtureTest, DeepTableLevelsFlowInTheirCell) {
  // Every paragraph claims table level 255: none starts a table of its own,
  // the cells' text stays in one cell of one table, and nothing is lost.
  DocFixture f(
      {{"A\x07"
        "B\x07\x07"
        "after\r",
        true}});
  AddPage(&f, DocFib::kPlcfBtePapx, 900, 1, 100,
          {6, 0, 0, 0x16, 0x24, 0x01, 0x49, 0x66, 0xFF, 0, 0, 0});
  DocImporter importer;
  ASSERT_TRUE(importer.parse(f.word, f.table));
  DocPap pap;
  importer.buildPap(900, 0, &pap);
  EXPECT_EQ(pap.itap, 255);
  EXPECT_EQ(pap.fInTable, 1);
  DocConverter converter(&importer, doc());
  ASSERT_EQ(converter.run(DocConverter::kNoLimit), DocImporter::kStatusOk);
  EXPECT_TRUE(converter.done());
  int32_t tables = 0;
  std::u16string cellText;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr;
       fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr) continue;
    ++tables;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->next()) {
        KwpLinkedText* text = c->m_pFrame->linkedText();
        for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
          for (int32_t i = 0; i < l->getCount(); ++i)
            cellText.push_back(static_cast<char16_t>(l->getAt(i)->code));
        }
      }
    }
  }
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(DocUtf8(cellText), "A\nB\n\nafter\n");
}

TEST(DocImporterTest, EightBitPiecesReadInTheLanguagesCodePage) {
  struct Case {
    uint16_t lid;
    int32_t codePage;
    std::u16string text;  // of the bytes 80 C0 E0
  };
  const Case cases[] = {
      {0x0409, 1252, u"\u20AC\u00C0\u00E0"},
      {0x0419, 1251, u"\u0402\u0410\u0430"},
      {0x0408, 1253, u"\u20AC\u0390\u03B0"},
      {0x0411, 1252, u"\u20AC\u00C0\u00E0"},  // double-byte pages keep 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lid);
    DocFixture f({{"\x80\xC0\xE0\r", true}});
    Put16(&f.word, 6, c.lid);
    DocImporter importer;
    ASSERT_TRUE(importer.parse(f.word, f.table));
    // Without the system's converter every page reads as 1252.
    if (importer.codePage() != c.codePage) {
      EXPECT_EQ(importer.codePage(), 1252);
      continue;
    }
    std::u16string text;
    importer.readText(0, 3, &text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(DocImporterTest, BookmarksKeepTheirNamesAndRangesInsideTheText) {
  // Three bookmarks on "Hello\r" (6 characters): "in" [1, 4), "out" ends
  // past the text, "lost" names an end that does not exist.
  DocFixture f({{"Hello\r", true}});
  const uint32_t names = static_cast<uint32_t>(f.table.size());
  std::vector<uint8_t> sttb = {0xFF, 0xFF, 3, 0, 0, 0};
  for (const char* n : {"in", "out", "lost"}) {
    sttb.push_back(static_cast<uint8_t>(std::strlen(n)));
    sttb.push_back(0);
    for (const char* c = n; *c != 0; ++c) sttb.insert(sttb.end(), {static_cast<uint8_t>(*c), 0});
  }
  f.table.insert(f.table.end(), sttb.begin(), sttb.end());
  f.setPair(DocFib::kSttbfBkmk, names, static_cast<uint32_t>(sttb.size()));
  const uint32_t bkf = static_cast<uint32_t>(f.table.size());
  for (uint32_t v : {1u, 2u, 3u, 6u}) Put32(&f.table, f.table.size(), v);
  for (uint32_t ibkl : {0u, 1u, 7u}) Put32(&f.table, f.table.size(), ibkl);
  f.setPair(DocFib::kPlcfBkf, bkf, 4 * 4 + 3 * 4);
  const uint32_t bkl = static_cast<uint32_t>(f.table.size());
  for (uint32_t v : {4u, 90u, 6u}) Put32(&f.table, f.table.size(), v);
  f.setPair(DocFib::kPlcfBkl, bkl, 3 * 4);
  DocImporter importer;
  ASSERT_TRUE(importer.parse(f.word, f.table));
  ASSERT_EQ(importer.bookmarks().size(), 1u);
  EXPECT_TRUE(importer.bookmarks()[0].name == u"in");
  EXPECT_EQ(importer.bookmarks()[0].cp, 1u);
  EXPECT_EQ(importer.bookmarks()[0].cpEnd, 4u);
  // A count past its table reads nothing.
  Put16(&f.table, names + 2, 4000);
  DocImporter damaged;
  ASSERT_TRUE(damaged.parse(f.word, f.table));
  EXPECT_LE(damaged.bookmarks().size(), 1u);
}

TEST(DocImporterTest, LargeParagraphListsComeFromTheDataStream) {
  // The page's list names a list in "Data": centred, with a row definition.
  DocFixture f({{"Hello\r", true}});
  AddPage(&f, DocFib::kPlcfBtePapx, 900, 1, 100, {5, 0, 0, 0x46, 0x66, 8, 0, 0, 0, 0});
  std::vector<uint8_t> data(8, 0xEE);
  Put16(&data, 8, 10);
  data.insert(data.end(), {0x03, 0x24, 0x01, 0x08, 0xD6, 4, 0, 1, 0, 0});
  // A list that names "Data" again is not followed twice.
  data.insert(data.end(), {0x46, 0x66, 8, 0, 0, 0});
  Put16(&data, 8, 16);
  DocImporter doc;
  ASSERT_TRUE(doc.parse(f.word, f.table, data));
  DocPap pap;
  doc.buildPap(900, 0, &pap);
  EXPECT_EQ(pap.jc, 1);
  EXPECT_EQ(pap.tapx.size(), 7u);
  // A position past the stream changes nothing.
  DocImporter none;
  ASSERT_TRUE(none.parse(f.word, f.table, std::vector<uint8_t>(4, 0)));
  DocPap plain;
  none.buildPap(900, 0, &plain);
  EXPECT_EQ(plain.jc, 0);
}

namespace {

// A paragraph formatting page of several runs: run i covers [fcs[i],
// fcs[i + 1]) and takes records[i] (a PAPX: its count byte first). The
// records go from word offset 100 on; the page is named by the paragraph
// bin table.
void AddPapxRuns(DocFixture* f, const std::vector<uint32_t>& fcs,
                 const std::vector<std::vector<uint8_t>>& records) {
  while (f->word.size() % 512 != 0) f->word.push_back(0);
  const uint32_t pn = static_cast<uint32_t>(f->word.size() / 512);
  std::vector<uint8_t> page(512, 0);
  const uint32_t crun = static_cast<uint32_t>(records.size());
  for (uint32_t i = 0; i <= crun; ++i) Put32(&page, i * 4, fcs[i]);
  uint32_t word = 100;
  for (uint32_t i = 0; i < crun; ++i) {
    page[(crun + 1) * 4 + i * 13] = static_cast<uint8_t>(word);
    for (size_t k = 0; k < records[i].size(); ++k) page[2 * word + k] = records[i][k];
    word += static_cast<uint32_t>(records[i].size() + 1) / 2 + 1;
  }
  page[511] = static_cast<uint8_t>(crun);
  f->word.insert(f->word.end(), page.begin(), page.end());
  DocFib fib;
  fib.read(f->word.data(), static_cast<uint32_t>(f->word.size()), 0);
  const uint32_t at = fib.fc(DocFib::kPlcfBtePapx);
  Put32(&f->table, at, fcs.front());
  Put32(&f->table, at + 4, fcs.back());
  Put32(&f->table, at + 8, pn);
}

// A PAPX of style 0 with the list's modifiers, padded to whole words.
std::vector<uint8_t> Papx(std::vector<uint8_t> list) {
  std::vector<uint8_t> r = {0, 0, 0};
  r.insert(r.end(), list.begin(), list.end());
  if ((r.size() - 1) % 2 == 0) r.push_back(0);  // 2c - 1 bytes after the count
  r[0] = static_cast<uint8_t>(r.size() / 2);
  return r;
}

// The formatting-page record of a row end: in a table, the row's end, the
// row's cell boundaries (TCs all zero), then further table modifiers.
std::vector<uint8_t> RowEndRecord(const std::vector<uint16_t>& boundaries,
                                  const std::vector<uint8_t>& more = {}) {
  std::vector<uint8_t> row = {0, 0, 0, 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6};
  std::vector<uint8_t> def = {static_cast<uint8_t>(boundaries.size() - 1)};
  for (uint16_t b : boundaries) {
    def.push_back(static_cast<uint8_t>(b));
    def.push_back(static_cast<uint8_t>(b >> 8));
  }
  def.resize(def.size() + 20 * (boundaries.size() - 1), 0);
  row.push_back(static_cast<uint8_t>(def.size() + 1));
  row.push_back(static_cast<uint8_t>((def.size() + 1) >> 8));
  row.insert(row.end(), def.begin(), def.end());
  row.insert(row.end(), more.begin(), more.end());
  if (row.size() % 2 == 1) row.push_back(0);
  row[0] = static_cast<uint8_t>(row.size() / 2);
  return row;
}

}  // namespace

TEST_F(DocConvertFixtureTest, RowsCellsAndMergedCells) {
  // Two rows of three cells; in the first row the third cell is merged into
  // the second. Then a paragraph after the table.
  DocFixture f(
      {{"A\x07"
        "B\x07"
        "C\x07\x07"
        "D\x07"
        "E\x07"
        "F\x07\x07"
        "after\r",
        true}});
  auto row = [](bool merge) {
    std::vector<uint8_t> l = {0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x08, 0xD6};
    std::vector<uint8_t> op = {3};
    for (uint32_t b : {0u, 1000u, 2000u, 3000u}) {
      op.push_back(static_cast<uint8_t>(b));
      op.push_back(static_cast<uint8_t>(b >> 8));
    }
    for (int32_t i = 0; i < 3; ++i) {
      std::vector<uint8_t> tc(20, 0);
      if (merge && i == 1) tc[0] = 0x01;
      if (merge && i == 2) tc[0] = 0x02;
      tc[4] = 4;  // a top border
      tc[5] = 1;
      op.insert(op.end(), tc.begin(), tc.end());
    }
    const uint32_t n = static_cast<uint32_t>(op.size()) + 1;
    l.push_back(static_cast<uint8_t>(n));
    l.push_back(static_cast<uint8_t>(n >> 8));
    l.insert(l.end(), op.begin(), op.end());
    return Papx(l);
  };
  const std::vector<uint8_t> cell = Papx({0x16, 0x24, 0x01});
  AddPapxRuns(&f, {900, 906, 907, 913, 914, 920},
              {cell, row(true), cell, row(false), Papx({0x03, 0x24, 0x01})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  std::vector<std::string> rows;
  std::vector<std::vector<int32_t>> widths;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr;
       fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr) continue;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) {
      std::u16string text;
      widths.emplace_back();
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->next()) {
        widths.back().push_back(c->getRight() - c->getLeft());
        EXPECT_GT(c->m_borders.top().width, 0);
        KwpLinkedText* lines = c->m_pFrame->linkedText();
        for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
          for (int32_t i = 0; i < l->getCount(); ++i)
            text.push_back(static_cast<char16_t>(l->getAt(i)->code));
        }
        text.push_back(u'|');
      }
      rows.push_back(DocUtf8(text));
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"A\n|B\nC\n|", "D\n|E\n|F\n|"}));
  EXPECT_EQ(widths, (std::vector<std::vector<int32_t>>{{1000, 2000}, {1000, 1000, 1000}}));
  // The paragraph after the table is body text, centred.
  KwpLine* last = doc()->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getAt(0)->code, u'a');
  EXPECT_EQ(doc()->m_paraProps.getAt(last->m_nParaIndex).align & 0x0F, 2);
}

// A row whose first boundary stands right of the table's left edge (a body
// row narrower than the header row above it) still starts at that edge:
// its first cell reaches out to it, with the table's left border, and the
// header row's bottom border has the row's top beneath all of it. Such a
// row lost its left border and left part of the header's bottom undrawn.
TEST_F(DocConvertFixtureTest, EveryRowsFirstCellStartsAtTheTablesLeftEdge) {
  DocFixture f({{"A\x07"
                 "B\x07\x07"
                 "C\x07"
                 "D\x07\x07"
                 "after\r",
                 true}});
  // Two cells; the table's borders: top, left, bottom, right, between rows
  // and between columns, single lines 4, 6, 8, 10, 12 and 14 eighths wide.
  auto row = [](int32_t left) {
    std::vector<uint8_t> l = {0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x04, 0x34, 0x01, 0x08, 0xD6};
    std::vector<uint8_t> op = {2};
    for (int32_t b : {left, 1000, 2000}) {
      op.push_back(static_cast<uint8_t>(b));
      op.push_back(static_cast<uint8_t>(static_cast<uint32_t>(b) >> 8));
    }
    op.resize(op.size() + 40, 0);
    const uint32_t n = static_cast<uint32_t>(op.size()) + 1;
    l.push_back(static_cast<uint8_t>(n));
    l.push_back(static_cast<uint8_t>(n >> 8));
    l.insert(l.end(), op.begin(), op.end());
    l.insert(l.end(), {0x05, 0xD6, 24});
    for (uint8_t w : {4, 6, 8, 10, 12, 14}) l.insert(l.end(), {w, 1, 0, 0});
    return Papx(l);
  };
  const std::vector<uint8_t> cell = Papx({0x16, 0x24, 0x01});
  AddPapxRuns(&f, {900, 904, 905, 909, 910, 916},
              {cell, row(0), cell, row(400), Papx({0x03, 0x24, 0x01})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  KwpTable* t = nullptr;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr && t == nullptr;
       fr = doc()->m_floatFrames.next(fr))
    t = fr->table();
  ASSERT_NE(t, nullptr);
  KwpRow* header = t->m_pFirstRow;
  ASSERT_NE(header, nullptr);
  KwpRow* body = header->next();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->getCellCount(), 2);
  const KwpCell* first = body->m_pFirstCell;
  EXPECT_EQ(first->getLeft(), header->m_pFirstCell->getLeft());
  EXPECT_EQ(first->getRight() - first->getLeft(), 1000);
  EXPECT_EQ(first->m_borders.left().width, 6 * 20 / 8);
  EXPECT_NE(first->m_borders.left().colour, kKwpNoColour);
  // The header's bottom and the body's top, from the table's left edge on.
  for (const KwpCell* c = header->m_pFirstCell; c != nullptr; c = c->next()) {
    EXPECT_EQ(c->m_borders.bottom().width, 12 * 20 / 8);
  }
  for (const KwpCell* c = body->m_pFirstCell; c != nullptr; c = c->next()) {
    EXPECT_EQ(c->m_borders.top().width, 12 * 20 / 8);
  }
}

// Cell borders keep their line kind and their own colour: the row
// definition names one of sixteen colours per border, the row's colour
// lists give the 32-bit one (a triple line stood double, a dash-dot line
// single, and every colour was the indexed one's).
TEST_F(DocConvertFixtureTest, CellBordersKeepTheirKindAndColour) {
  DocFixture f({{"A\x07"
                 "B\x07"
                 "C\x07\x07"
                 "after\r",
                 true}});
  std::vector<uint8_t> l = {0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x08, 0xD6};
  std::vector<uint8_t> op = {3};
  for (uint32_t b : {0u, 1000u, 2000u, 3000u}) {
    op.push_back(static_cast<uint8_t>(b));
    op.push_back(static_cast<uint8_t>(b >> 8));
  }
  // Left borders, 1 pt wide: triple in blue (index 2), dash-dot in red
  // (index 6), single in light grey (index 16).
  const uint8_t kinds[3][2] = {{10, 2}, {23, 6}, {1, 16}};
  for (const auto& k : kinds) {
    std::vector<uint8_t> tc(20, 0);
    tc[8] = 8;
    tc[9] = k[0];
    tc[10] = k[1];
    op.insert(op.end(), tc.begin(), tc.end());
  }
  const uint32_t n = static_cast<uint32_t>(op.size()) + 1;
  l.push_back(static_cast<uint8_t>(n));
  l.push_back(static_cast<uint8_t>(n >> 8));
  l.insert(l.end(), op.begin(), op.end());
  // The left colours: cell 0 automatic (it keeps its indexed colour),
  // cells 1 and 2 their own.
  l.insert(l.end(), {0x1B, 0xD6, 12, 0, 0, 0, 0xFF, 0x0F, 0x9E, 0xD5, 0, 0x34, 0x36, 0x94, 0});
  AddPapxRuns(&f, {900, 906, 907, 913}, {Papx({0x16, 0x24, 0x01}), Papx(l), Papx({})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  std::vector<std::pair<uint32_t, uint32_t>> lefts;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr;
       fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr || t->m_pFirstRow == nullptr) continue;
    for (KwpCell* c = t->m_pFirstRow->m_pFirstCell; c != nullptr; c = c->next())
      lefts.emplace_back(c->m_borders.left().lineType, c->m_borders.left().colour);
  }
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0x0501, 0xFF0000}, {0x0106, 0xD59E0F}, {0x0101, 0x943634}};
  EXPECT_EQ(lefts, expected);
}

// A cell's diagonal lines, set by the row's cell-border modifiers (the
// Word 97 one naming both at once, the Word 2000 one one line at a time
// with its own colour), are drawn across the cell; they were dropped.
TEST_F(DocConvertFixtureTest, CellsKeepTheirDiagonalLines) {
  DocFixture f({{"A\x07"
                 "B\x07"
                 "C\x07\x07"
                 "after\r",
                 true}});
  // Cell 0: both lines, single, 1 pt, red (index 6); cell 1: the line from
  // the top left, double, in 0x336699; cell 2: none (a Word 2000 modifier
  // naming both lines at once sets neither).
  const std::vector<uint8_t> more = {0x20, 0xD6, 7,    0,    1, 0x30, 8, 1, 6, 0,
                                     0x2F, 0xD6, 11,   1,    2, 0x10, 0x99, 0x66,
                                     0x33, 0,    4,    3,    0, 0,    0x2F, 0xD6,
                                     11,   2,    3,    0x30, 0, 0,    0, 0,
                                     4,    1,    0,    0};
  AddPapxRuns(&f, {900, 906, 907, 913},
              {Papx({0x16, 0x24, 0x01}), RowEndRecord({0, 1000, 2000, 3000}, more), Papx({})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  // Per cell: the mask, then the rising and the falling line's colour and
  // kind (0 where the mask has none).
  std::vector<std::vector<uint32_t>> cells;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr;
       fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr || t->m_pFirstRow == nullptr) continue;
    for (KwpCell* c = t->m_pFirstRow->m_pFirstCell; c != nullptr; c = c->next()) {
      const KwpCellDiagonals* d = c->m_pDiagonals;
      const int32_t mask = d != nullptr ? d->mask : 0;
      const bool rising = (mask & 1) != 0, falling = (mask & 2) != 0;
      cells.push_back({static_cast<uint32_t>(mask), rising ? d->rising.colour : 0,
                       rising ? d->rising.lineType : 0, falling ? d->falling.colour : 0,
                       falling ? d->falling.lineType : 0});
    }
  }
  const std::vector<std::vector<uint32_t>> expected = {
      {3, 0x0000FF, 0x0101, 0x0000FF, 0x0101}, {2, 0, 0, 0x336699, 0x0201}, {0, 0, 0, 0, 0}};
  EXPECT_EQ(cells, expected);
}

// A table inside a cell is a table of that cell: its paragraphs (level 2,
// cells ended by marks that say so) went into the outer cell as plain
// paragraphs, and its rows into nothing.
TEST_F(DocConvertFixtureTest, ATableInACellIsATableOfThatCell) {
  DocFixture f({{"A\x07"
                 "n1\r"
                 "n2\r"
                 "\r"
                 "\x07\x07"
                 "after\r",
                 true}});
  // Table paragraphs of a level; a nested cell's end says so.
  auto level = [](uint8_t itap, bool cellEnd) {
    std::vector<uint8_t> l = {0x16, 0x24, 0x01, 0x49, 0x66, itap, 0, 0, 0};
    if (cellEnd) l.insert(l.end(), {0x4B, 0x24, 0x01});
    return l;
  };
  // A row end of two cells 1000 twips wide (nested: its own mark), with
  // the cells' own padding of 55 twips (outer row only).
  auto rowEnd = [&](bool nested) {
    std::vector<uint8_t> l = level(nested ? 2 : 1, nested);
    l.insert(l.end(), nested ? std::initializer_list<uint8_t>{0x4C, 0x24, 0x01}
                             : std::initializer_list<uint8_t>{0x17, 0x24, 0x01});
    std::vector<uint8_t> op = {2};
    for (uint32_t b : {0u, 1000u, 2000u}) {
      op.push_back(static_cast<uint8_t>(b));
      op.push_back(static_cast<uint8_t>(b >> 8));
    }
    op.resize(op.size() + 2 * 20, 0);
    const uint32_t n = static_cast<uint32_t>(op.size()) + 1;
    l.insert(l.end(), {0x08, 0xD6, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    l.insert(l.end(), op.begin(), op.end());
    if (!nested) l.insert(l.end(), {0x32, 0xD6, 6, 0, 2, 0x0F, 3, 55, 0});
    return Papx(l);
  };
  AddPapxRuns(&f, {900, 902, 905, 908, 909, 910, 911, 917},
              {Papx(level(1, false)), Papx(level(2, true)), Papx(level(2, true)), rowEnd(true),
               Papx(level(1, false)), rowEnd(false), Papx({0x03, 0x24, 0x01})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  // Each cell's text, an inner table's anchor as '#'.
  auto cellTexts = [&](KwpTable* t, std::vector<int32_t>* insets) {
    std::vector<std::string> out;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->next()) {
        if (insets != nullptr) insets->push_back(c->m_pFrame->m_textInsets[0]);
        std::u16string text;
        KwpLinkedText* lines = c->m_pFrame->linkedText();
        for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
          for (int32_t i = 0; i < l->getCount(); ++i) {
            const KwpChar* ch = l->getAt(i);
            text.push_back(ch->getKind() == kKwpCharObject ? u'#' : static_cast<char16_t>(ch->code));
          }
        }
        out.push_back(DocUtf8(text));
      }
    }
    return out;
  };
  KwpTable* outer = nullptr;
  KwpTable* inner = nullptr;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr;
       fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr) continue;
    KwpLine* anchor = fr->m_pAnchorLine;
    ASSERT_NE(anchor, nullptr);
    KwpFrame* holder = anchor->ownerFrame();
    if (holder != nullptr && holder->m_nType == kKwpFrameCell) {
      inner = t;
    } else {
      outer = t;
    }
  }
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  std::vector<int32_t> insets;
  EXPECT_EQ(cellTexts(outer, &insets), (std::vector<std::string>{"A\n", "#\n\n"}));
  EXPECT_EQ(insets, (std::vector<int32_t>{55, 55}));
  EXPECT_EQ(cellTexts(inner, nullptr), (std::vector<std::string>{"n1\n", "n2\n"}));
  KwpLine* last = doc()->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getAt(0)->code, u'a');
}

// Automatic spacing (14 pt) is left out before the text's first paragraph,
// before a paragraph that starts a page and at a table cell's edges: every
// paragraph took it on both sides, and a long file printed a page in seven
// more.
TEST_F(DocConvertFixtureTest, AutomaticSpacingStopsAtTheCellsAndPagesEdges) {
  DocFixture f({{"one\r"
                 "two\r"
                 "c1\r"
                 "c2\x07\x07"
                 "after\r"
                 "last\r",
                 true}});
  const std::vector<uint8_t> spacing = {0x5B, 0x24, 0x01, 0x5C, 0x24, 0x01};
  auto with = [&](std::vector<uint8_t> list) {
    list.insert(list.end(), spacing.begin(), spacing.end());
    return Papx(list);
  };
  std::vector<uint8_t> row = {0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x08, 0xD6};
  std::vector<uint8_t> op = {1, 0, 0, 0xB8, 0x0B};  // one cell, 0 to 3000
  op.resize(op.size() + 20, 0);
  row.push_back(static_cast<uint8_t>(op.size() + 1));
  row.push_back(0);
  row.insert(row.end(), op.begin(), op.end());
  AddPapxRuns(&f, {900, 904, 908, 911, 914, 915, 921, 926},
              {with({}), with({}), with({0x16, 0x24, 0x01}), with({0x16, 0x24, 0x01}), Papx(row),
               with({0x07, 0x24, 0x01}), with({})});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  // Each paragraph's first character, its space before and after.
  std::map<char, std::pair<int32_t, int32_t>> spaces;
  auto note = [&](KwpLine* l) {
    if (l->getCount() == 0 || !l->isParaStart() || l->getAt(0)->getKind() != kKwpCharText) return;
    const KwpParaProps& p = doc()->m_paraProps.getAt(l->m_nParaIndex);
    const uint16_t c = l->getAt(0)->code;
    const char key = c == 'c' && l->getCount() > 1 ? static_cast<char>(l->getAt(1)->code) : static_cast<char>(c);
    spaces[key] = {p.spaceBefore, p.spaceAfter};
  };
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) note(l);
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr; fr = doc()->m_floatFrames.next(fr)) {
    KwpTable* t = fr->table();
    if (t == nullptr) continue;
    KwpLinkedText* lines = t->m_pFirstRow->m_pFirstCell->m_pFrame->linkedText();
    for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) note(l);
  }
  const std::map<char, std::pair<int32_t, int32_t>> expected = {
      {'o', {0, 280}},    // the text's first paragraph
      {'t', {280, 280}},  // between paragraphs
      {'1', {0, 280}},    // the first of its cell
      {'2', {280, 0}},    // the last of its cell
      {'a', {0, 280}},    // a page break before it
      {'l', {280, 280}},
  };
  EXPECT_EQ(spaces, expected);
}

// A table placed against its paragraph stands its offset below the top of
// the paragraph it is anchored in (the one after it), where layout puts
// that: it was placed against the text converted so far, before any of it
// was laid out, and stood at the page's top over the text before it.
TEST_F(DocConvertFixtureTest, ATableAgainstItsParagraphStandsBelowThatParagraphsTop) {
  DocFixture f({{"one\rtwo\rthree\r"
                 "A\x07\x07"
                 "after\r",
                 true}});
  // Against the margins across and its paragraph down, 360 below it.
  const std::vector<uint8_t> row =
      RowEndRecord({0, 4000}, {0x0D, 0x36, 0x60, 0x0E, 0x94, 0, 0, 0x0F, 0x94, 0x68, 0x01});
  AddRuns(&f, DocFib::kPlcfBtePapx, {900, 914, 916, 917, 1000},
          {{2, 0, 0, 0}, {3, 0, 0, 0x16, 0x24, 1}, row, {2, 0, 0, 0}});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  KwpFrame* table = nullptr;
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr; fr = doc()->m_floatFrames.next(fr)) {
    if (fr->table() != nullptr) table = fr;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->isInline());
  KwpLine* anchor = table->m_pAnchorLine;
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->getAt(1)->code, 'a');
  KwpFrame* body = anchor->ownerFrame();
  ASSERT_NE(body, nullptr);
  // The anchor's paragraph begins below the three lines before it.
  const int32_t paragraphTop = body->m_rect.top + anchor->m_nTop - anchor->getHeight();
  EXPECT_GT(paragraphTop, body->m_rect.top + 3 * 200);
  EXPECT_EQ(table->m_rect.top, paragraphTop + 360);
  KwpCell* cell = table->table()->m_pFirstRow->m_pFirstCell;
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_pFrame->m_rect.top, table->m_rect.top);
}

// A table is positioned by its row's own position, or (as Word 97 writes a
// table in a frame) by the frame its row-end paragraph stands in: such a
// table at the margin's right was drawn at the text's start.
TEST_F(DocConvertFixtureTest, PositionedTablesFloatWhereTheyFit) {
  struct Case {
    const char* name;
    bool positioned;
    int16_t tdxaAbs;
    int16_t width;  // of the table's one cell
    bool floating;
    uint8_t align;  // of an inline table's line (2 centred, 0 left)
    bool framed = false;  // positioned by the row end's frame
  };
  const Case cases[] = {
      {"at the margin's right, 1440 from the page's top", true, -8, 4000, true, 0},
      {"centred but wider than the text: inline, centred", true, -4, 14000, false, 2},
      {"pushed past the right margin: inline", true, 6000, 4000, false, 0},
      {"not positioned", false, 0, 4000, false, 0},
      {"in a frame at the margin's right", false, -8, 4000, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpDoc* local = new KwpDoc();
    DocFixture f(
        {{"A\x07\x07"
          "after\r",
          true}});
    // The row end: in a table, the row's end, one cell, and the position
    // (against the margins across, the page down).
    std::vector<uint8_t> row = {0, 0, 0, 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6};
    std::vector<uint8_t> def = {1, 0, 0, static_cast<uint8_t>(c.width),
                                static_cast<uint8_t>(c.width >> 8)};
    def.resize(def.size() + 20, 0);
    row.push_back(static_cast<uint8_t>(def.size() + 1));
    row.push_back(0);
    row.insert(row.end(), def.begin(), def.end());
    if (c.positioned) {
      row.insert(row.end(), {0x0D, 0x36, 0x50, 0x0E, 0x94, static_cast<uint8_t>(c.tdxaAbs),
                             static_cast<uint8_t>(c.tdxaAbs >> 8), 0x0F, 0x94, 0xA0, 0x05});
    }
    if (c.framed) {
      row.insert(row.end(), {0x1B, 0x26, 0x50, 0x18, 0x84, static_cast<uint8_t>(c.tdxaAbs),
                             static_cast<uint8_t>(c.tdxaAbs >> 8), 0x19, 0x84, 0xA0, 0x05});
    }
    if (row.size() % 2 == 1) row.push_back(0);
    row[0] = static_cast<uint8_t>(row.size() / 2);
    AddRuns(&f, DocFib::kPlcfBtePapx, {900, 902, 903, 1000},
            {{3, 0, 0, 0x16, 0x24, 1}, row, {2, 0, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(local, f.word, f.table));
    KwpFrame* table = nullptr;
    for (KwpFrame* fr = local->m_floatFrames.first(); fr != nullptr;
         fr = local->m_floatFrames.next(fr)) {
      if (fr->table() != nullptr) table = fr;
    }
    ASSERT_NE(table, nullptr);
    KwpLine* anchor = nullptr;
    for (KwpLine* l = local->getFirstBodyLine(); l != nullptr && anchor == nullptr;
         l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharObject && l->getAt(i)->code == table->m_nId)
          anchor = l;
      }
    }
    ASSERT_NE(anchor, nullptr);
    if (c.floating) {
      KwpPage* page = table->storedPage();
      ASSERT_NE(page, nullptr);
      EXPECT_FALSE(table->isInline());
      EXPECT_EQ(table->m_rect.right, page->getWidth() - page->getRightMargin());
      EXPECT_EQ(table->m_rect.top, 1440);
      EXPECT_EQ((table->m_nFlags0 >> 4) & 3, 1);
      // Its cell stands where the table does (the cells stayed at the
      // page's corner, and only their right border showed).
      KwpCell* cell = table->table()->m_pFirstRow->m_pFirstCell;
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->m_pFrame->m_rect.left, table->m_rect.left);
      EXPECT_EQ(cell->m_pFrame->m_rect.top, table->m_rect.top);
      EXPECT_EQ(cell->m_pFrame->m_rect.right, table->m_rect.right);
      // Anchored at the start of the paragraph after it.
      EXPECT_EQ(anchor->getAt(0)->code, table->m_nId);
      EXPECT_EQ(anchor->getAt(1)->code, 'a');
    } else {
      EXPECT_TRUE(table->isInline());
      EXPECT_EQ(local->m_paraProps.getAt(anchor->m_nParaIndex).align & 0x0F, c.align);
    }
    delete local;
    context()->m_pKwpDocument = doc();
  }
}

// A row that ends short of the table's right edge gets one empty cell up
// to it that draws no line of its own; rows that reach the edge get none.
TEST_F(DocConvertFixtureTest, AShortRowIsPaddedToTheTablesRightEdge) {
  KwpDoc* local = new KwpDoc();
  DocFixture f({{"A\x07" "B\x07\x07" "C\x07\x07" "after\r", true}});
  // A row end of the cells' boundaries (0 and then each boundary).
  auto rowEnd = [](const std::vector<uint16_t>& bounds) {
    std::vector<uint8_t> row = {0, 0, 0, 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6};
    std::vector<uint8_t> def = {static_cast<uint8_t>(bounds.size() - 1)};
    for (uint16_t b : bounds) def.insert(def.end(), {static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8)});
    def.resize(def.size() + 20 * (bounds.size() - 1), 0);
    row.push_back(static_cast<uint8_t>(def.size() + 1));
    row.push_back(0);
    row.insert(row.end(), def.begin(), def.end());
    if (row.size() % 2 == 1) row.push_back(0);
    row[0] = static_cast<uint8_t>(row.size() / 2);
    return row;
  };
  const std::vector<uint8_t> cell = {3, 0, 0, 0x16, 0x24, 1};
  AddRuns(&f, DocFib::kPlcfBtePapx, {900, 902, 904, 905, 907, 908, 1000},
          {cell, cell, rowEnd({0, 2000, 5000}), cell, rowEnd({0, 2000}), {2, 0, 0, 0}});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(local, f.word, f.table));
  KwpFrame* table = nullptr;
  for (KwpFrame* fr = local->m_floatFrames.first(); fr != nullptr; fr = local->m_floatFrames.next(fr)) {
    if (fr->table() != nullptr) table = fr;
  }
  ASSERT_NE(table, nullptr);
  KwpRow* first = table->table()->m_pFirstRow;
  ASSERT_NE(first, nullptr);
  KwpRow* second = first->m_pNext;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getCellCount(), 2);
  ASSERT_EQ(second->getCellCount(), 2);
  KwpCell* padding = second->getCellAt(1);
  EXPECT_EQ(padding->getLeft(), second->getCellAt(0)->getRight());
  EXPECT_EQ(padding->getRight(), first->getCellAt(1)->getRight());
  EXPECT_EQ(padding->m_borders.top().colour, kKwpNoColour);
  EXPECT_EQ(padding->m_borders.bottom().colour, kKwpNoColour);
  EXPECT_EQ(padding->m_borders.right().colour, kKwpNoColour);
  delete local;
  context()->m_pKwpDocument = doc();
}

// A row end whose properties say its cells run right to left makes a
// right-to-left table, whose columns the layout then mirrors; without it
// the table runs left to right.
TEST_F(DocConvertFixtureTest, ARightToLeftRowMakesARightToLeftTable) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    KwpDoc* local = new KwpDoc();
    DocFixture f({{"A\x07" "B\x07\x07" "after\r", true}});
    // Two cells of 2,000 and 3,000 twips.
    std::vector<uint8_t> row = {0, 0, 0, 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6};
    std::vector<uint8_t> def = {2, 0, 0, 0xD0, 0x07, 0x88, 0x13};
    def.resize(def.size() + 40, 0);
    row.push_back(static_cast<uint8_t>(def.size() + 1));
    row.push_back(0);
    row.insert(row.end(), def.begin(), def.end());
    if (rtl) row.insert(row.end(), {0x0B, 0x56, 1, 0});
    if (row.size() % 2 == 1) row.push_back(0);
    row[0] = static_cast<uint8_t>(row.size() / 2);
    AddRuns(&f, DocFib::kPlcfBtePapx, {900, 902, 904, 905, 1000},
            {{3, 0, 0, 0x16, 0x24, 1}, {3, 0, 0, 0x16, 0x24, 1}, row, {2, 0, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(local, f.word, f.table));
    KwpFrame* table = nullptr;
    for (KwpFrame* fr = local->m_floatFrames.first(); fr != nullptr; fr = local->m_floatFrames.next(fr)) {
      if (fr->table() != nullptr) table = fr;
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((table->table()->m_nFlags & 0x10) != 0, rtl);
    delete local;
    context()->m_pKwpDocument = doc();
  }
}

TEST_F(DocConvertFixtureTest, ARowAlignedOtherwiseStartsATableOfItsOwn) {
  // Three one-cell rows; the third is centred (jc 1), the first two left or
  // centred as the case says.
  struct Case {
    const char* name;
    uint8_t secondJc;
    size_t tables;
  };
  const Case cases[] = {{"two left rows, a centred one", 0, 2}, {"one left, two centred", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpDoc* local = new KwpDoc();
    DocFixture f(
        {{"A\x07\x07"
          "B\x07\x07"
          "C\x07\x07"
          "after\r",
          true}});
    auto rowEnd = [](uint8_t jc) {
      std::vector<uint8_t> row = {0, 0, 0, 0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6};
      std::vector<uint8_t> def = {1, 0, 0, 0xA0, 0x0F};
      def.resize(def.size() + 20, 0);
      row.push_back(static_cast<uint8_t>(def.size() + 1));
      row.push_back(0);
      row.insert(row.end(), def.begin(), def.end());
      row.insert(row.end(), {0x00, 0x54, jc, 0});
      if (row.size() % 2 == 1) row.push_back(0);
      row[0] = static_cast<uint8_t>(row.size() / 2);
      return row;
    };
    const std::vector<uint8_t> cell = {3, 0, 0, 0x16, 0x24, 1};
    AddRuns(&f, DocFib::kPlcfBtePapx, {900, 902, 903, 905, 906, 908, 909, 1000},
            {cell, rowEnd(0), cell, rowEnd(c.secondJc), cell, rowEnd(1), {2, 0, 0, 0}});
    ASSERT_NO_FATAL_FAILURE(ConvertDoc(local, f.word, f.table));
    std::vector<int32_t> rowsPerTable;
    for (KwpFrame* fr = local->m_floatFrames.first(); fr != nullptr;
         fr = local->m_floatFrames.next(fr)) {
      KwpTable* t = fr->table();
      if (t == nullptr) continue;
      int32_t rows = 0;
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) ++rows;
      rowsPerTable.push_back(rows);
    }
    ASSERT_EQ(rowsPerTable.size(), c.tables);
    EXPECT_EQ(rowsPerTable[0] + rowsPerTable[1], 3);
    EXPECT_EQ(rowsPerTable[0], c.secondJc == 0 ? 2 : 1);
    delete local;
    context()->m_pKwpDocument = doc();
  }
}

// Each list level's flag byte justifies its label: its low two bits say
// left, centred or right (the fourth value reads as left); the other bits
// leave it alone.
TEST_F(DocConvertFixtureTest, ListLabelsTakeTheirLevelsJustification) {
  struct Case {
    uint8_t flags;
    uint8_t nfc;            // 0 decimal, 23 bullet
    uint8_t justification;  // of the model: 0 left, 1 right, 2 centre
  } cases[] = {
      {0x00, 0, 0}, {0x01, 0, 2},  {0x02, 0, 1},  {0x03, 0, 0},
      {0x06, 0, 1}, {0x01, 23, 2}, {0x0C, 23, 0},
  };
  const uint32_t n = sizeof cases / sizeof cases[0];
  std::string text;
  for (uint32_t i = 0; i < n; ++i) text += "item\r";
  DocFixture f({{text, true}});
  auto put16 = [](std::vector<uint8_t>* b, uint32_t v) { Put16(b, b->size(), v); };
  auto put32 = [](std::vector<uint8_t>* b, uint32_t v) { Put32(b, b->size(), v); };
  // One simple list a case, each of one level; an override a list.
  std::vector<uint8_t> lists;
  put16(&lists, n);
  for (uint32_t i = 0; i < n; ++i) {
    put32(&lists, 100 + i);  // lsid
    put32(&lists, 0);
    for (int32_t k = 0; k < 9; ++k) put16(&lists, 0x0FFF);
    lists.push_back(1);  // simple
    lists.push_back(0);
  }
  const uint32_t lcbLst = static_cast<uint32_t>(lists.size());
  for (const Case& c : cases) {
    put32(&lists, 1);  // iStartAt
    lists.push_back(c.nfc);
    lists.push_back(c.flags);
    for (int32_t k = 0; k < 9; ++k) lists.push_back(k == 0 && c.nfc != 23 ? 1 : 0);
    lists.push_back(0);  // a tab follows
    put32(&lists, 0);
    put32(&lists, 0);
    lists.push_back(0);  // no character list
    lists.push_back(0);  // no paragraph list
    put16(&lists, 0);
    if (c.nfc == 23) {
      put16(&lists, 1);
      put16(&lists, 0xF0B7);
    } else {
      put16(&lists, 2);
      put16(&lists, 0);  // the level's counter
      put16(&lists, '.');
    }
  }
  const uint32_t lfoAt = static_cast<uint32_t>(lists.size());
  put32(&lists, n);
  for (uint32_t i = 0; i < n; ++i) {
    put32(&lists, 100 + i);
    put32(&lists, 0);
    put32(&lists, 0);
    put32(&lists, 0);
  }
  const uint32_t base = static_cast<uint32_t>(f.table.size());
  f.table.insert(f.table.end(), lists.begin(), lists.end());
  f.setPair(DocFib::kPlfLst, base, lcbLst);
  f.setPair(DocFib::kPlfLfo, base + lfoAt, static_cast<uint32_t>(lists.size()) - lfoAt);
  // Paragraph i names override i + 1.
  std::vector<uint32_t> fcs;
  std::vector<std::vector<uint8_t>> records;
  for (uint32_t i = 0; i <= n; ++i) fcs.push_back(static_cast<uint32_t>(kFibEnd + 5 * i));
  for (uint32_t i = 0; i < n; ++i)
    records.push_back({4, 0, 0, 0x0B, 0x46, static_cast<uint8_t>(i + 1), 0, 0});
  AddRuns(&f, DocFib::kPlcfBtePapx, fcs, records);
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  uint32_t i = 0;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && i < n; l = l->nextInFlow()) {
    if (l->getCount() == 0 || l->getAt(l->getCount() - 1)->code != 10) continue;
    SCOPED_TRACE(i);
    ASSERT_GT(l->m_nNumberingId, 0);
    const KwpNumbering* def = doc()->m_numbering.getAt(l->m_nNumberingId - 1);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->getLevel(0), nullptr);
    EXPECT_EQ(def->getLevel(0)->justification, cases[i].justification);
    EXPECT_EQ(def->getLevel(0)->format, cases[i].nfc == 23 ? kKwpNumberFormatBullet : 0);
    ++i;
  }
  EXPECT_EQ(i, n);
}

// List items with automatic spacing keep it only towards a neighbour that
// is no list item: every item stood 14 pt from the next, as a list of
// paragraphs does.
TEST_F(DocConvertFixtureTest, AutomaticSpacingOfListItemsStaysOutOfTheList) {
  DocFixture f({{"intro\ritem\ritem\ritem\rafter\r", true}});
  auto put16 = [](std::vector<uint8_t>* b, uint32_t v) { Put16(b, b->size(), v); };
  auto put32 = [](std::vector<uint8_t>* b, uint32_t v) { Put32(b, b->size(), v); };
  // One simple bulleted list and its override.
  std::vector<uint8_t> lists;
  put16(&lists, 1);
  put32(&lists, 100);
  put32(&lists, 0);
  for (int32_t k = 0; k < 9; ++k) put16(&lists, 0x0FFF);
  lists.push_back(1);
  lists.push_back(0);
  const uint32_t lcbLst = static_cast<uint32_t>(lists.size());
  put32(&lists, 1);
  lists.push_back(23);
  lists.push_back(0);
  for (int32_t k = 0; k < 9; ++k) lists.push_back(0);
  lists.push_back(0);
  put32(&lists, 0);
  put32(&lists, 0);
  lists.push_back(0);
  lists.push_back(0);
  put16(&lists, 0);
  put16(&lists, 1);
  put16(&lists, 0xF0B7);
  const uint32_t lfoAt = static_cast<uint32_t>(lists.size());
  put32(&lists, 1);
  for (uint32_t v : {100u, 0u, 0u, 0u}) put32(&lists, v);
  const uint32_t base = static_cast<uint32_t>(f.table.size());
  f.table.insert(f.table.end(), lists.begin(), lists.end());
  f.setPair(DocFib::kPlfLst, base, lcbLst);
  f.setPair(DocFib::kPlfLfo, base + lfoAt, static_cast<uint32_t>(lists.size()) - lfoAt);
  // The items: in the list, 100 before and after, both automatic.
  const std::vector<uint8_t> item = {11,   0,    0, 0x0B, 0x46, 1,    0,    0x13, 0xA4, 100, 0,
                                     0x14, 0xA4, 100, 0, 0x5B, 0x24, 1, 0x5C, 0x24, 1, 0};
  AddRuns(&f, DocFib::kPlcfBtePapx, {900, 906, 911, 916, 921, 927},
          {{}, item, item, item, {}});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  std::vector<std::pair<int32_t, int32_t>> spaces;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if (l->m_nNumberingId == 0) continue;
    const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
    spaces.emplace_back(pp.spaceBefore, pp.spaceAfter);
  }
  EXPECT_EQ(spaces, (std::vector<std::pair<int32_t, int32_t>>{{280, 0}, {0, 0}, {0, 280}}));
}

namespace {

// Makes the fixture's text after its first `body` characters the section's
// one header or footer story `story` (0 even header, 1 odd header, 2 even
// footer, 3 odd footer, 4 first header, 5 first footer): the header plex
// gives the six separator stories and the section's other stories no text.
void SetHeaderStory(DocFixture* f, uint32_t body, uint32_t length, int32_t story) {
  Put32(&f->word, kRgLw + 12, body);    // ccpText
  Put32(&f->word, kRgLw + 20, length);  // ccpHdd
  const uint32_t hdd = static_cast<uint32_t>(f->table.size());
  for (int32_t i = 0; i < 14; ++i) Put32(&f->table, hdd + 4 * i, i <= 6 + story ? 0 : length);
  f->setPair(DocFib::kPlcfHdd, hdd, 14 * 4);
}

}  // namespace

// A table in a header is a table of the header, its frame among the
// header's objects and anchored in the header's lines, its cells holding
// their paragraphs: the header's table paragraphs were drawn as plain
// paragraphs one under the other.
TEST_F(DocConvertFixtureTest, AHeadersTableIsATable) {
  // The body "body", then the odd header: two cells, the row end, and a
  // paragraph after the table.
  DocFixture f({{"body\r"
                 "A\x07"
                 "B\x07\x07"
                 "after\r\r",
                 true}});
  SetHeaderStory(&f, 5, 13, 1);
  const std::vector<uint8_t> row = RowEndRecord({0, 1600, 3200});
  AddRuns(&f, DocFib::kPlcfBtePapx, {900, 905, 909, 910, 1000},
          {{2, 0, 0, 0}, {3, 0, 0, 0x16, 0x24, 1}, row, {2, 0, 0, 0}});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  KwpFrame* table = HeaderTableFrame(doc());
  ASSERT_NE(table, nullptr);
  KwpFrame* owner = table->m_pAnchorLine->ownerFrame();
  KwpTable* t = table->table();
  ASSERT_EQ(t->getRowCount(), 1);
  KwpRow* first = t->m_pFirstRow;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->getCellCount(), 2);
  const char16_t texts[2] = {u'A', u'B'};
  for (int32_t i = 0; i < 2; ++i) {
    KwpCell* cell = first->getCellAt(i);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->m_pFrame, nullptr);
    KwpLine* l = cell->m_pFrame->linkedText()->first();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getAt(0)->code, texts[i]);
  }
  // The header's lines: the table's and the paragraph after it; the body
  // holds none of the header's text.
  std::u16string headerText;
  for (KwpLine* l = owner->linkedText()->first(); l != nullptr; l = owner->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code >= 32) headerText.push_back(l->getAt(i)->code);
    }
  }
  EXPECT_EQ(headerText, u"after");
  for (KwpFrame* fr = doc()->m_floatFrames.first(); fr != nullptr; fr = doc()->m_floatFrames.next(fr)) {
    EXPECT_EQ(fr->table(), nullptr);
  }
}

// A positioned paragraph of a footer (a page number at the margin's right,
// against the paragraph after it) is a frame of the footer anchored in that
// paragraph, beside its text: it was a plain paragraph above the footer's
// text.
TEST_F(DocConvertFixtureTest, AFootersPositionedParagraphIsAFrameBesideItsText) {
  DocFixture f({{"body\r"
                 "7\r"
                 "Footer\r\r",
                 true}});
  SetHeaderStory(&f, 5, 10, 3);
  // Against the margins across and the paragraph down, at the right, 800
  // twips wide.
  const std::vector<uint8_t> framed = {9,    0,    0,    0x1B, 0x26, 0x60, 0x18, 0x84, 0xF8,
                                       0xFF, 0x19, 0x84, 0,    0,    0x1A, 0x84, 0x20, 0x03};
  AddRuns(&f, DocFib::kPlcfBtePapx, {900, 905, 907, 1000}, {{2, 0, 0, 0}, framed, {2, 0, 0, 0}});
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table));
  KwpFrame* box = nullptr;
  for (KwpFrame* fr = doc()->m_extraFrames.first(); fr != nullptr; fr = doc()->m_extraFrames.next(fr)) {
    if (fr->m_nType == kKwpFrameTextBox) box = fr;
  }
  ASSERT_NE(box, nullptr);
  KwpPage* page = box->storedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(box->m_rect.right, page->getWidth() - page->getRightMargin());
  EXPECT_EQ(box->m_rect.right - box->m_rect.left, 800);
  EXPECT_NE(box->m_nFlags3 & 0x40, 0);
  EXPECT_EQ(box->m_nParagraphOffsetY, 0);
  ASSERT_NE(box->linkedText()->first(), nullptr);
  EXPECT_EQ(box->linkedText()->first()->getAt(0)->code, u'7');
  // The footer's one line anchors the frame and holds the text.
  ASSERT_NE(box->m_pAnchorLine, nullptr);
  KwpFrame* owner = box->m_pAnchorLine->ownerFrame();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->m_nType, kKwpFrameFooter);
  std::u16string text;
  int32_t lines = 0;
  for (KwpLine* l = owner->linkedText()->first(); l != nullptr; l = owner->linkedText()->nextInList(l), ++lines) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText && l->getAt(i)->code >= 32) text.push_back(l->getAt(i)->code);
    }
  }
  EXPECT_EQ(text, u"Footer");
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(box->m_pAnchorLine, owner->linkedText()->first());
}

// A check box form field is drawn as a box, crossed when it is checked (by
// its result, or by its default when the result says so), at its own size
// when it has one; a drop-down list shows its chosen entry in place of its
// result: their form characters showed nothing.
TEST_F(DocConvertFixtureTest, FormFieldsShowTheirState) {
  DocFixture f({{"\x13 FORMCHECKBOX \x01\x14\x15"
                 "\x13 FORMCHECKBOX \x01\x14\x15"
                 "\x13 FORMDROPDOWN \x01\x14xxxxx\x15\r",
                 true}});
  auto formChar = [](uint32_t location) {
    return std::vector<uint8_t>{12, 0x55, 0x08, 1, 0x06, 0x08, 1, 0x03, 0x6A,
                                static_cast<uint8_t>(location), static_cast<uint8_t>(location >> 8), 0, 0};
  };
  AddRuns(&f, DocFib::kPlcfBteChpx, {900, 915, 916, 933, 934, 951, 952, 1000},
          {{}, formChar(0), {}, formChar(200), {}, formChar(400), {}});
  // The field data after a 68-byte header: version, bits (the type, the
  // result, exact size), maximum length, size, an empty name, the default.
  auto field = [](std::vector<uint8_t>* data, uint32_t at, uint16_t bits, uint16_t hps, uint16_t def) {
    Put32(data, at, 68 + 16);
    Put16(data, at + 4, 68);
    Put32(data, at + 68, 0xFFFFFFFFu);
    Put16(data, at + 72, bits);
    Put16(data, at + 74, 0);
    Put16(data, at + 76, hps);
    Put16(data, at + 78, 0);
    Put16(data, at + 80, 0);
    Put16(data, at + 82, def);
  };
  std::vector<uint8_t> data;
  field(&data, 0, 1 | (0 << 2), 0, 1);               // not checked
  field(&data, 200, 1 | (25 << 2) | 0x0400, 24, 1);  // its default: checked, 12 points
  // A list whose second entry is chosen: five empty strings, then the
  // list's mark, count and extra size, and its entries.
  field(&data, 400, 2 | (1 << 2), 0, 0);
  uint32_t at = 400 + 84;
  for (int k = 0; k < 5; ++k, at += 4) Put32(&data, at, 0);
  Put16(&data, at, 0xFFFF);
  Put16(&data, at + 2, 3);
  Put16(&data, at + 4, 0);
  at += 6;
  for (const char* entry : {"One", "Two", "Three"}) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(entry));
    Put16(&data, at, n);
    for (uint32_t c = 0; c < n; ++c) Put16(&data, at + 2 + 2 * c, static_cast<uint8_t>(entry[c]));
    at += 2 + 2 * n;
  }
  ASSERT_NO_FATAL_FAILURE(ConvertDoc(doc(), f.word, f.table, data));
  KwpLine* line = doc()->getFirstBodyLine();
  ASSERT_NE(line, nullptr);
  std::vector<const KwpChar*> boxes;
  std::u16string text;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c->code == 0x2610 || c->code == 0x2612) boxes.push_back(c);
    if (c->getKind() == kKwpCharText && c->code >= 32) text.push_back(c->code);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->code, 0x2610);
  EXPECT_EQ(boxes[1]->code, 0x2612);
  EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, boxes[1]->propIndex).size, 240);
  EXPECT_EQ(text, u"\u2610\u2612Two");
}
