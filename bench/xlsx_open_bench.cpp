// End-to-end figures for a generated workbook of 200,000 rows x 20 columns
// (numbers, shared strings, 30 cell styles), measured through the shipped
// library as a host drives it: time from IOpen to the first painted sheet,
// time to the end of the load (the whole sheet is read before its page is
// painted), the resident memory the open workbook holds (MB per million
// cells) and the peak. The floor is taken in the same run: inflating the
// worksheet part with zlib and parsing it with expat and empty handlers.
// A second, formula-heavy workbook (a quarter of the rows; of each row's
// cells a quarter plain formulas, a quarter cells of shared formulas, a
// quarter sums) is opened twice: with its formulas, and written with the
// saved values alone; the figure is the ratio of the two loads.
//
//   bench_xlsx_open [--lib LIB] [--rows N]
#include <expat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = KrBenchClock;

constexpr int kColumns = 20;
constexpr int kStyles = 30;
constexpr int kStrings = 5000;

// The sheet data: rows of numbers and shared strings, every cell naming
// one of the styles; with `formulas`, three cells in four hold a formula
// (kept with its saved value; without `formulas` the value alone).
std::string SheetXml(int rows, bool formulaSheet = false, bool formulas = false) {
  std::string xml;
  xml.reserve(static_cast<size_t>(rows) * 480 + 256);
  xml += "<sheetData>";
  char cell[64];
  for (int r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < kColumns; ++c) {
      const int style = (r + c) % kStyles;
      if (formulaSheet && c % 4 != 0) {
        // Plain formulas, the cells of shared formulas (one block per
        // column), and sums over the row.
        std::string f;
        if (formulas) {
          const std::string row = std::to_string(r);
          if (c % 4 == 1) {
            f = "<f>A" + row + "*2+1</f>";
          } else if (c % 4 == 2) {
            f = r == 1 ? "<f t=\"shared\" ref=\"" + std::string(1, static_cast<char>('A' + c)) + "1:" +
                             std::string(1, static_cast<char>('A' + c)) + std::to_string(rows) + "\" si=\"" +
                             std::to_string(c) + "\">A1+B1</f>"
                       : "<f t=\"shared\" si=\"" + std::to_string(c) + "\"/>";
          } else {
            f = "<f>SUM(A" + row + ":B" + row + ")</f>";
          }
        }
        xml += "<c s=\"" + std::to_string(style) + "\">" + f + "<v>" + std::to_string((r * 31 + c) % 1000) + "</v></c>";
        continue;
      }
      if (c % 4 == 0) {
        std::snprintf(cell, sizeof cell, "<c t=\"s\" s=\"%d\"><v>%d</v></c>", style,
                      (r * 7 + c) % kStrings);
      } else {
        std::snprintf(cell, sizeof cell, "<c s=\"%d\"><v>%d.%02d</v></c>", style,
                      (r * 31 + c * 17) % 100000, (r + c) % 100);
      }
      xml += cell;
    }
    xml += "</row>";
  }
  xml += "</sheetData>";
  return xml;
}

std::string StylesXml() {
  std::string xml =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><color rgb=\"FF1F497D\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor "
      "rgb=\"FFFFFF99\"/></patternFill></fill></fills>"
      "<borders count=\"2\"><border/><border><bottom style=\"thin\"/></border></borders>"
      "<cellXfs count=\"30\">";
  for (int i = 0; i < kStyles; ++i) {
    xml += "<xf numFmtId=\"" + std::to_string(i % 3 == 0 ? 164 : (i % 3 == 1 ? 0 : 2)) +
           "\" fontId=\"" + std::to_string(i % 2) + "\" fillId=\"" +
           std::to_string(i % 5 == 0 ? 2 : 0) + "\" borderId=\"" +
           std::to_string(i % 7 == 0 ? 1 : 0) + "\"/>";
  }
  return xml + "</cellXfs>";
}

std::string StringsXml() {
  std::string xml =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
      std::to_string(kStrings) + "\" uniqueCount=\"" + std::to_string(kStrings) + "\">";
  for (int i = 0; i < kStrings; ++i)
    xml += "<si><t>Item " + std::to_string(i) + " of the list</t></si>";
  return xml + "</sst>";
}

std::string WorkbookBytes(const std::string& sheetData) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>";
  f.sheets = {sheetData};
  f.styles = StylesXml();
  f.strings = StringsXml();
  return f.build();
}

// The floor: raw inflate of the worksheet part, then expat with empty
// handlers over the inflated bytes, in seconds.
double Floor(const std::string& deflated, size_t size) {
  const auto at = Clock::now();
  std::string out(size, '\0');
  z_stream z = {};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(
      parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
  XML_Parse(parser, out.data(), static_cast<int>(out.size()), XML_TRUE);
  XML_ParserFree(parser);
  return KrSecondsSince(at);
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  int rows = 200000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
  }
  if (rows < 1) rows = 1;
  const std::string root = KrBenchTempRoot();
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  const std::string sheet = SheetXml(rows);
  const std::string bytes = WorkbookBytes(sheet);
  // The worksheet part as the package holds it, for the floor.
  const std::string part =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sheet +
      "</worksheet>";
  const std::string deflated = zipfx::RawDeflate(part);
  const std::string path = root + "/bench_xlsx_open_" + std::to_string(getpid()) + ".xlsx";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const double floor = Floor(deflated, part.size());
  double firstPage = -1, load = 0;
  long held = 0;
  bool ok = false;
  {
    KmvSession session(engine);
    std::string error;
    if (!session.start(root, 1240, 1754, 0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::remove(path.c_str());
      return 1;
    }
    const long before = KrRssNowKiB();
    ok = KrBenchTimedOpen(session, path, &firstPage, &load);
    held = KrRssNowKiB() - before;
    session.finish();
  }
  if (std::getenv("KR_BENCH_KEEP") == nullptr) std::remove(path.c_str());
  if (!ok) return 1;
  const double cells = static_cast<double>(rows) * kColumns;
  std::printf(
      "| rows x columns | sheet XML | first painted sheet | whole load | floor (inflate + expat) | "
      "load / floor | MB per million cells |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::printf("| %d x %d | %.1f MB | %.3f s | %.3f s | %.3f s | %.2f | %.1f |\n", rows, kColumns,
              part.size() / 1e6, firstPage, load, floor, load / floor,
              held / 1024.0 / (cells / 1e6));
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  // The formula-heavy workbook, with its formulas and with values alone.
  const int formulaRows = std::max(1, rows / 4);
  double loads[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    const std::string data = WorkbookBytes(SheetXml(formulaRows, true, pass == 0));
    const std::string file = root + "/bench_xlsx_formulas_" + std::to_string(pass) + "_" + std::to_string(getpid()) + ".xlsx";
    {
      std::ofstream out(file, std::ios::binary);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    KmvSession session(engine);
    std::string error;
    double first = -1;
    const bool opened = session.start(root, 1240, 1754, 0, error) && KrBenchTimedOpen(session, file, &first, &loads[pass]);
    session.finish();
    std::remove(file.c_str());
    if (!opened) return 1;
  }
  const double formulaCells = static_cast<double>(formulaRows) * kColumns * 3 / 4;
  std::printf("\n| formula-heavy rows x columns | formula cells | load with formulas | values only | ratio |\n");
  std::printf("|---|---|---|---|---|\n");
  std::printf("| %d x %d | %.0f | %.3f s | %.3f s | %.2f |\n", formulaRows, kColumns, formulaCells, loads[0], loads[1],
              loads[1] > 0 ? loads[0] / loads[1] : 0.0);
  return 0;
}
