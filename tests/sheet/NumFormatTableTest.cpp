// The POI format test workbooks (NumberFormatTests, DateFormatTests,
// ElapsedFormatTests, GeneralFormatTests, TextFormatTests), their rows
// extracted by tools/xlsx_format_cases.py into data/*.tsv: every row renders
// to the expected text, or is listed in numfmt-known-deviations.tsv with the
// reason the engine answers differently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "SheetTestHelpers.h"

namespace {

struct Deviations {
  std::set<std::string> keys;  // "table:row"
  Deviations() {
    for (const auto& row : SheetReadTable(SheetDataDir() + "/../numfmt-known-deviations.tsv")) {
      if (row.size() >= 2) keys.insert(row[0] + ":" + row[1]);
    }
  }
};

const Deviations& deviations() {
  static Deviations d;
  return d;
}

// Renders every row of a table; a row listed as a deviation must still
// differ (so the list only shrinks), every other row must match.
void runTable(const std::string& table, int32_t shortenWidth = 0) {
  std::string path = SheetDataDir() + "/" + table + ".tsv";
  auto rows = SheetReadTable(path);
  bool date1904 = KrReadFile(path).find("#date1904=1") != std::string::npos;
  ASSERT_FALSE(rows.empty()) << table;
  int matched = 0;
  std::string report;
  bool listAll = std::getenv("KR_NUMFMT_LIST") != nullptr;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 6u);
    const std::string& code = row[0];
    xlsValue v;
    if (row[1] == "n") {
      v.setNumber(std::strtod(row[2].c_str(), nullptr));
    } else if (row[1] == "b") {
      v.setBool(row[2] == "1");
    } else {
      v.setString(SheetKr(row[2]));
    }
    std::string got = SheetRender(code, v, true, date1904, shortenWidth);
    bool deviation = deviations().keys.count(table + ":" + row[5]) != 0;
    if (got == row[3]) {
      ++matched;
      EXPECT_FALSE(deviation) << table << " row " << row[5] << " now matches; remove it from the deviations";
    } else {
      if (listAll && !deviation) report += table + "\t" + row[5] + "\t" + code + "\t" + row[2] + "\t" + row[3] + "\t" + got + "\n";
      EXPECT_TRUE(deviation) << table << " row " << row[5] << ": " << code << " of " << row[2] << " gives [" << got
                             << "], expected [" << row[3] << "]";
    }
  }
  if (!report.empty()) std::printf("%s", report.c_str());
  EXPECT_GT(matched, 0);
}

TEST(NumFormatPoiTables, NumberFormatTests) { runTable("NumberFormatTests"); }
TEST(NumFormatPoiTables, DateFormatTests) { runTable("DateFormatTests"); }
TEST(NumFormatPoiTables, ElapsedFormatTests) { runTable("ElapsedFormatTests"); }
// The General rows show what an 11-character column shows.
TEST(NumFormatPoiTables, GeneralFormatTests) { runTable("GeneralFormatTests", 11); }
TEST(NumFormatPoiTables, TextFormatTests) { runTable("TextFormatTests"); }

}  // namespace
