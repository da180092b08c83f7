#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "PdfTestPdf.h"
#include "common/context/KrFile.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfOutStream.h"
#include "pdf/stream/PdfStream.h"

namespace {

using PdfXRefTest = KrTestHeap;

std::string Deflate(const std::string& in) {
  uLongf n = compressBound(in.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(in.data()),
           in.size());
  out.resize(n);
  return out;
}

// One open file: the stream, its table and helpers to fetch.
struct Opened {
  explicit Opened(const std::string& bytes) : data(bytes) {
    str = PdfTestStream(data);
    xref = new PdfXRef(str);
  }
  ~Opened() {
    delete xref;
    delete str;
  }
  int32_t fetchInt(int num, int gen = 0) {
    PdfObject o;
    xref->fetch(num, gen, &o);
    int32_t v = o.isInt() ? o.intg : -999;
    o.free();
    return v;
  }
  std::string fetchStream(int num) {
    PdfObject o;
    xref->fetch(num, 0, &o);
    std::string out;
    if (o.isStream()) {
      o.stream->reset();
      int c;
      while ((c = o.stream->getChar()) != -1) out.push_back(static_cast<char>(c));
      o.stream->close();
    } else {
      out = "<not a stream>";
    }
    o.free();
    return out;
  }
  std::string data;
  PdfMemStream* str;
  PdfXRef* xref;
};

TEST_F(PdfXRefTest, ClassicTableAndStreamWithIndirectLength) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [] /Count 0 >>");
  f.add("<< /Length 4 0 R >>\nstream\nhello world\nendstream");
  f.add("11");
  f.addRaw("5 0 obj12 endobj");
  f.finish();
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_FALSE(o.xref->wasRebuilt());
  EXPECT_EQ(o.xref->getRootNum(), 1);
  EXPECT_EQ(o.xref->getSize(), 6);
  EXPECT_EQ(o.fetchStream(3), "hello world");
  EXPECT_EQ(o.fetchInt(4), 11);
  EXPECT_EQ(o.fetchInt(5), 12);  // "5 0 obj12"
  EXPECT_EQ(o.fetchInt(4, 1), -999);
  EXPECT_EQ(o.fetchInt(99), -999);
  // Without encryption every permission holds.
  EXPECT_TRUE(o.xref->okToPrint());
  EXPECT_TRUE(o.xref->okToChange());
  EXPECT_TRUE(o.xref->okToCopy());
  EXPECT_TRUE(o.xref->okToAssemble());
  EXPECT_TRUE(o.xref->okToPrintHighRes());
}

TEST_F(PdfXRefTest, WrongLengthIsFoundThroughEndstream) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("<< /Length 3 >>\nstream\n0123456789ABCDEF\nendstream");
  f.finish();
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.fetchStream(2).substr(0, 16), "0123456789ABCDEF");
}

// A Length that runs past the data (into "endstream", over the next
// object or into the table after the last one): the data end before the
// first "endstream", less its end of line.
TEST_F(PdfXRefTest, LengthPastTheDataEndsAtTheFirstEndstream) {
  struct Case {
    const char* name;
    int length;
    std::string data, eol;
    bool last;  // the stream is the file's last object
  } cases[] = {
      {"exact", 10, "0123456789", "\n", false},
      {"five into endstream", 15, "0123456789", "\n", false},
      {"over the next object", 60, "0123456789", "\n", false},
      {"into the table", 60, "0123456789", "\n", true},
      {"into endstream, last", 14, "0123456789", "\n", true},
      {"CR LF before endstream", 40, "0123456789", "\r\n", true},
      {"CR before endstream", 40, "0123456789", "\r", true},
      {"data holding part of the word", 40, "xendstreax", "\n", true},
  };
  for (const Case& c : cases) {
    PdfTestFile f;
    f.add("<< /Type /Catalog >>");
    f.add("<< /Length " + std::to_string(c.length) + " >>\nstream\n" + c.data + c.eol + "endstream");
    if (!c.last) f.add("(after)");
    f.finish();
    Opened o(f.bytes);
    ASSERT_TRUE(o.xref->isOk()) << c.name;
    EXPECT_EQ(o.fetchStream(2), c.data) << c.name;
    if (!c.last) {
      PdfObject after;
      o.xref->fetch(3, 0, &after);
      EXPECT_TRUE(after.isString()) << c.name;
      after.free();
    }
  }
}

TEST_F(PdfXRefTest, SubsectionStartingAtOneWithTheFreeHeadStartsAtZero) {
  std::string body = "%PDF-1.4\n";
  long off1 = body.size();
  body += "1 0 obj << /Type /Catalog >> endobj\n";
  long xref = body.size();
  char buf[64];
  body += "xref\n1 2\n0000000000 65535 f\r\n";
  std::snprintf(buf, sizeof(buf), "%010ld 00000 n\r\n", off1);
  body += buf;
  body += "trailer << /Size 2 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
  Opened o(body);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_FALSE(o.xref->wasRebuilt());
  const PdfXRefEntry* e = o.xref->getEntry(1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, xrefEntryUncompressed);
  EXPECT_EQ(e->offset, off1);
  ASSERT_NE(o.xref->getEntry(0), nullptr);
  EXPECT_EQ(o.xref->getEntry(0)->gen, 65535);
}

TEST_F(PdfXRefTest, UpdateSectionWinsOverTheFirst) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("1");
  f.finish();
  long prev = std::stol(f.bytes.substr(f.bytes.rfind("startxref") + 10));
  long newObj = f.bytes.size();
  f.bytes += "2 0 obj 2 endobj\n";
  long xref = f.bytes.size();
  char line[32];
  std::snprintf(line, sizeof(line), "%010ld 00000 n\r\n", newObj);
  f.bytes += "xref\n2 1\n" + std::string(line) + "trailer << /Size 3 /Root 1 0 R /Prev " +
             std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.fetchInt(2), 2);
}

TEST_F(PdfXRefTest, MissingStartxrefIsRebuilt) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("42");
  f.finish();
  f.bytes.replace(f.bytes.rfind("startxref"), 9, "startxyz ");
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_TRUE(o.xref->wasRebuilt());
  EXPECT_EQ(o.fetchInt(2), 42);
}

// The offset after "startxref" is read past line breaks, tabs, form feeds
// and vertical tabs; a file whose offset cannot be read is rebuilt.
TEST_F(PdfXRefTest, StartxrefOffsetFollowsAnyControlBlank) {
  struct Case {
    const char* name;
    const char* gap;
    bool rebuilt;
  } cases[] = {
      {"line break", "\n", false},
      {"CR LF and blanks", "\r\n  ", false},
      {"vertical tab", "\v", false},
      {"form feed and tab", "\f\t", false},
      {"a letter", "\nx", true},
  };
  for (const Case& c : cases) {
    PdfTestFile f;
    f.add("<< /Type /Catalog >>");
    f.add("42");
    f.finish();
    const size_t at = f.bytes.rfind("startxref") + 9;
    f.bytes.replace(at, 1, c.gap);
    Opened o(f.bytes);
    ASSERT_TRUE(o.xref->isOk()) << c.name;
    EXPECT_EQ(o.xref->wasRebuilt(), c.rebuilt) << c.name;
    EXPECT_EQ(o.fetchInt(2), 42) << c.name;
  }
}

// A cross-reference stream with W [1 2 1] (optionally predicted) and an
// object stream holding objects 3 and 4.
std::string XRefStreamFile(bool withTrailerKeyword, bool damageStartxref) {
  std::string out = "%PDF-1.5\n";
  long o1 = out.size();
  out += "1 0 obj << /Type /Catalog /Pages 3 0 R >> endobj\n";
  std::string header = "3 0 4 19 ";
  std::string body = "<< /Type /Pages >> 77";
  std::string z = Deflate(header + body);
  long o2 = out.size();
  out += "2 0 obj << /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
         " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
         "\nendstream\nendobj\n";
  long o5 = out.size();
  std::string rows;
  auto row = [&](int type, long f2, int f3) {
    rows.push_back(static_cast<char>(type));
    rows.push_back(static_cast<char>(f2 >> 8));
    rows.push_back(static_cast<char>(f2 & 0xff));
    rows.push_back(static_cast<char>(f3));
  };
  row(0, 0, 255);
  row(1, o1, 0);
  row(1, o2, 0);
  row(2, 2, 0);
  row(2, 2, 1);
  row(1, o5, 0);
  std::string zx = Deflate(rows);
  out += "5 0 obj << /Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Filter /FlateDecode /Length " +
         std::to_string(zx.size()) + " >>\nstream\n" + zx + "\nendstream\nendobj\n";
  if (withTrailerKeyword) out += "trailer << /Size 6 /Root 1 0 R >>\n";
  out += std::string(damageStartxref ? "startxrex" : "startxref") + "\n" + std::to_string(o5) +
         "\n%%EOF\n";
  return out;
}

TEST_F(PdfXRefTest, XRefStreamAndObjectStream) {
  Opened o(XRefStreamFile(false, false));
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_FALSE(o.xref->wasRebuilt());
  EXPECT_EQ(o.fetchInt(4), 77);
  PdfObject pages;
  o.xref->fetch(3, 0, &pages);
  EXPECT_TRUE(pages.isDict("Pages"));
  pages.free();
  // A compressed object asked for with another generation is null.
  EXPECT_EQ(o.fetchInt(4, 3), -999);
}

TEST_F(PdfXRefTest, RebuildWithoutTrailerUsesXRefStreamAndIndexesObjectStreams) {
  Opened o(XRefStreamFile(false, true));
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_TRUE(o.xref->wasRebuilt());
  EXPECT_EQ(o.xref->getRootNum(), 1);
  EXPECT_EQ(o.fetchInt(4), 77);
}

TEST_F(PdfXRefTest, RebuildFallsBackToTheLastCatalog) {
  std::string f =
      "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "3 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj 5 endobj\n";
  Opened o(f);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.xref->getRootNum(), 3);
  EXPECT_EQ(o.fetchInt(2), 5);
}

TEST_F(PdfXRefTest, NothingUsableFailsWithCodeThree) {
  Opened o("%PDF-1.4\njust text, no objects\n");
  EXPECT_FALSE(o.xref->isOk());
  EXPECT_EQ(o.xref->getErrorCode(), 3);
}

// ---- hostile files ------------------------------------------------------------------------

TEST_F(PdfXRefTest, PrevLoopEnds) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("9");
  f.finish();
  long xref = std::stol(f.bytes.substr(f.bytes.rfind("startxref") + 10));
  std::string t = "/Size 3 /Root 1 0 R";
  f.bytes.replace(f.bytes.find(t), t.size(),
                  t + " /Prev " + std::to_string(xref) + " /XRefStm " + std::to_string(xref));
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.fetchInt(2), 9);
}

TEST_F(PdfXRefTest, SelfReferencingLengthEnds) {
  PdfTestFile f;
  f.add("<< /Type /Catalog >>");
  f.add("<< /Length 2 0 R >>\nstream\nabcdef\nendstream");
  f.add("<< /Length 4 0 R >>\nstream\nxyz\nendstream");
  f.add("<< /Length 3 0 R >>\nstream\nuvw\nendstream");
  f.finish();
  Opened o(f.bytes);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.fetchStream(2).substr(0, 6), "abcdef");
  // 3's Length is stream 4, whose Length leads back to 3: the inner one is
  // read up to its "endstream", and the outer one, whose Length is then a
  // stream and no integer, is no stream.
  EXPECT_EQ(o.fetchStream(3), "<not a stream>");
  EXPECT_EQ(o.fetchStream(4), "<not a stream>");
}

TEST_F(PdfXRefTest, ObjectStreamInsideItselfIsRefused) {
  // Object 2 is an object stream whose own entry says it lies in object
  // stream 2, and object 3 is in it.
  std::string out = "%PDF-1.5\n";
  long o1 = out.size();
  out += "1 0 obj << /Type /Catalog >> endobj\n";
  long o2 = out.size();
  out += "2 0 obj << /Type /ObjStm /N 1 /First 4 /Length 6 >>\nstream\n3 0 7\nendstream\nendobj\n";
  long o4 = out.size();
  std::string rows;
  auto row = [&](int type, long f2, int f3) {
    rows += static_cast<char>(type);
    rows += static_cast<char>(f2 >> 8);
    rows += static_cast<char>(f2 & 0xff);
    rows += static_cast<char>(f3);
  };
  row(0, 0, 255);
  row(1, o1, 0);
  row(2, 2, 0);  // the object stream inside itself
  row(2, 2, 0);
  row(1, o4, 0);
  out += "4 0 obj << /Type /XRef /Size 5 /W [1 2 1] /Root 1 0 R /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  out += "startxref\n" + std::to_string(o4) + "\n%%EOF\n";
  (void)o2;
  Opened o(out);
  ASSERT_TRUE(o.xref->isOk());
  EXPECT_EQ(o.fetchInt(3), -999);
  EXPECT_EQ(o.fetchInt(2), -999);
}

TEST_F(PdfXRefTest, HugeSizesAndNumbersCostOnlyWhatTheFileHolds) {
  size_t before = heap()->inUse;
  {
    // A classic table that claims 67 million entries, and one that claims
    // 99999999999 (which wraps to 1215752191).
    for (const char* count : {"67108861", "99999999999"}) {
      std::string f = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n";
      long x = f.size();
      f += std::string("xref\n0 ") + count + "\n0000000000 65535 f\r\n0000000009 00000 n\r\n";
      f += "trailer << /Size 67108862 /Root 1 0 R >>\nstartxref\n" + std::to_string(x) + "\n%%EOF";
      Opened o(f);
      EXPECT_TRUE(o.xref->isOk()) << count;
      EXPECT_LT(heap()->inUse - before, 1u << 20) << count;
    }
    // Rebuild headers with huge object numbers.
    std::string f =
        "%PDF-1.4\n99999999 0 obj 5 endobj\n67108000 0 obj 6 endobj\n"
        "1 0 obj << /Type /Catalog >> endobj\n";
    Opened o(f);
    ASSERT_TRUE(o.xref->isOk());
    EXPECT_LT(heap()->inUse - before, 1u << 20);
    EXPECT_EQ(o.fetchInt(67108000), 6);
    EXPECT_EQ(o.fetchInt(99999999), -999);  // beyond the table's limit
  }
}

TEST_F(PdfXRefTest, XRefStreamWithHugeSizeAndFlateBombStaysBounded) {
  // W [1 0 0]: one byte per entry, all type 1, Size at the limit: 64 MiB of
  // ones compress to a few kilobytes.
  std::string ones(4 << 20, '\x01');
  std::string z = Deflate(ones);
  std::string out = "%PDF-1.5\n1 0 obj << /Type /Catalog >> endobj\n";
  long x = out.size();
  out +=
      "2 0 obj << /Type /XRef /Size 67108862 /W [1 0 0] /Root 1 0 R /Filter /FlateDecode "
      "/Length " +
      std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream\nendobj\n";
  out += "startxref\n" + std::to_string(x) + "\n%%EOF\n";
  size_t before = heap()->inUse;
  Opened o(out);
  // Entries stay proportional to the file (a dense part of half its length).
  EXPECT_LT(heap()->inUse - before, out.size() * 40 + (1u << 20));
}

// ---- writer ------------------------------------------------------------------

// What `write` puts into a new file through a file output stream.
template <class F>
std::string Written(F write) {
  // A name of this process: CTest runs the cases of one program side by side.
  std::string path =
      ::testing::TempDir() + "/pdf_out_stream_test_" + std::to_string(getpid()) + ".bin";
  KrFile* file = KrFileOpen(path.c_str(), "wb", 0, 1, 0);
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return "";
  PdfFileOutStream* out = new PdfFileOutStream(file, 0);
  write(out);
  delete out;
  KrFileClose(file);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path.c_str());
  return bytes;
}

TEST_F(PdfXRefTest, OutStreamWritesAndCounts) {
  int64_t pos = -1;
  std::string bytes = Written([&](PdfOutStream* out) {
    EXPECT_EQ(out->write("0123456789", 10), 10);
    pos = out->getPos();
    EXPECT_TRUE(out->printf("%s", ""));
    out->put('x');
    out->printf("%010i|%05i", 42, 7);
    // A text far past any small buffer comes out whole.
    out->printf("%s", std::string(1000, 'y').c_str());
    EXPECT_FALSE(out->failed());
  });
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(bytes, "0123456789x0000000042|00007" + std::string(1000, 'y'));
}

TEST_F(PdfXRefTest, WriterTableWritesFullAndRunSections) {
  PdfXRef x;
  EXPECT_TRUE(x.isOk());
  x.setEntry(0, 65535, 0, false);
  x.setEntry(1, 0, 15, true);
  EXPECT_EQ(Written([&](PdfOutStream* out) { x.writeXRef(out, true); }),
            "xref\r\n0 2\r\n0000000000 65535 f\r\n0000000015 00000 n\r\n");

  // Free entries of generation 0 are left out of the runs; the free list is
  // linked in ascending order and a generation beyond 65535 is cut.
  x.setEntry(2, 0, 0, false);
  x.setEntry(3, 0, 0, false);
  x.setEntry(4, 70000, 100, true);
  x.setEntry(5, 1, 0, false);
  EXPECT_EQ(Written([&](PdfOutStream* out) { x.writeXRef(out, false); }),
            "xref\r\n0 2\r\n0000000002 65535 f\r\n0000000015 00000 n\r\n"
            "4 2\r\n0000000100 65535 n\r\n0000000000 00001 f\r\n");
  EXPECT_EQ(x.getEntry(4)->gen, 65535);
  EXPECT_EQ(x.getEntry(3)->offset, 5);
}

TEST_F(PdfXRefTest, WriterTableAddsAndReplacesObjects) {
  PdfXRef x;
  x.setEntry(0, 65535, 0, false);
  x.setEntry(1, 0, 9, true);
  x.setEntry(2, 3, 0, false);
  PdfObject a, b;
  a.initName(PdfMem::copyString("First"));
  b.initName(PdfMem::copyString("Second"));
  int32_t num = -1, gen = -1;
  ASSERT_TRUE(x.addObject(&a, &num, &gen));
  EXPECT_EQ(num, 2);  // the first free entry, keeping its generation
  EXPECT_EQ(gen, 3);
  ASSERT_TRUE(x.addObject(&b, &num, &gen));
  EXPECT_EQ(num, 3);  // appended, without an offset yet
  EXPECT_EQ(gen, 0);
  EXPECT_EQ(x.getSize(), 4);
  PdfObject got;
  x.fetch(3, 0, &got);
  EXPECT_TRUE(got.isName("Second"));
  got.free();
  x.setObject(&a, 3, 0);
  x.fetch(3, 0, &got);
  EXPECT_TRUE(got.isName("First"));
  got.free();
  x.setObject(&a, 9, 0);  // beyond the size: ignored
  EXPECT_EQ(x.getSize(), 4);
  x.setEntry(3, 0, 50, true);  // a written entry drops its in-memory object
  EXPECT_EQ(x.getEntry(3)->obj.type, objNone);
  a.free();
  b.free();
}

}  // namespace
