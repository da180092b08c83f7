// Rebuilding the cross-reference table of a damaged file reads it line by
// line: lines that end in a number (or are cut in the middle of one) end
// where the line does.
#include <gtest/gtest.h>

#include <string>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

namespace {

using PdfXRefRebuildTest = KrTestHeap;

TEST_F(PdfXRefRebuildTest, LinesEndingInNumbersEndWithTheLine) {
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"a line of one number", "12\n"},
      {"number and generation only", "12 0\n"},
      {"digits up to the cut of a long line", std::string(300, '7') + "\n"},
      {"a number before a NUL", std::string("5 ") + '\0' + "x\n"},
  };
  for (const Case& c : cases) {
    PdfTestFile f;
    f.add("<< /Type /Catalog >>");
    f.add("<< /Length " + std::to_string(c.body.size()) + " >>\nstream\n" + c.body + "endstream");
    f.add("42");
    f.finish();
    f.bytes.replace(f.bytes.rfind("startxref"), 9, "startxyz ");
    PdfMemStream* str = PdfTestStream(f.bytes);
    PdfXRef* xref = new PdfXRef(str);
    ASSERT_TRUE(xref->isOk()) << c.name;
    EXPECT_TRUE(xref->wasRebuilt()) << c.name;
    PdfObject o;
    xref->fetch(3, 0, &o);
    EXPECT_TRUE(o.isInt() && o.intg == 42) << c.name;
    o.free();
    delete xref;
    delete str;
  }
}

}  // namespace
