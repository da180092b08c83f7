// The byte layout of every record the host and the engine exchange (event
// records, query answers, callback records), as this build lays it out:
// each record's size and each field's offset and size. The layout must be
// the one of data/host-records-<bits>.txt for this word size; the 32-bit
// file is the one of the 32-bit ARM target, the 64-bit one this machine's.
// Between the two only records carrying a pointer-sized field may differ.
//
// KR_RECORD_LAYOUT_OUT=FILE writes the layout seen to FILE (to make the
// file of a word size after a deliberate change; - prints it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/services/KrSummaryInfo.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "interface/KeloRange.h"
#include "interface/KrChartEventRecords.h"
#include "interface/KrGUIEventRecords.h"
#include "interface/KrHostBinding.h"
#include "interface/keloBookClip.h"
#include "kwp/records/KrChartData.h"
#include "pdf/viewer/PdfHostRecords.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "platform/android/bitmap.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/views/KrFrameImageDescription.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/state/KrNamedEntry.h"
#include "viewer/screen/commands/KrPrintRequest.h"
#include "viewer/sheet/KrSheetEventRecords.h"
#include "viewer/engine/KrViewerProperties.h"
#include "viewer/screen/files/ViewerBookClip.h"
#include "viewer/kwp/ViewerCaretQuery.h"

namespace {

// One line a record ("NAME size N") and one a field ("NAME.FIELD +OFFSET SIZE").
std::string Layout() {
  std::ostringstream out;
#define KR_RECORD(T) out << #T << " size " << sizeof(T) << "\n";
#define KR_FIELD(T, f) out << #T "." #f << " +" << offsetof(T, f) << " " << sizeof(T::f) << "\n";
#include "HostRecordFields.inc"
#undef KR_FIELD
#undef KR_RECORD
  return out.str();
}

std::string DataFile(int bits) {
  return std::string(KR_RECORD_LAYOUT_DIR) + "/host-records-" + std::to_string(bits) + ".txt";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a layout by record: record name to its lines.
std::map<std::string, std::string> ByRecord(const std::string& layout) {
  std::map<std::string, std::string> records;
  std::istringstream in(layout);
  std::string line;
  while (std::getline(in, line)) {
    const std::string name = line.substr(0, line.find_first_of(". "));
    records[name] += line + "\n";
  }
  return records;
}

TEST(HostRecordLayout, MatchesTheLayoutOfThisWordSize) {
  const int bits = static_cast<int>(sizeof(void*) * 8);
  const std::string seen = Layout();
  if (const char* out = std::getenv("KR_RECORD_LAYOUT_OUT")) {
    if (std::string(out) == "-") {
      std::fputs(seen.c_str(), stdout);
    } else {
      std::ofstream(out) << seen;
    }
  }
  const std::string expected = ReadFile(DataFile(bits));
  ASSERT_FALSE(expected.empty()) << DataFile(bits);
  const auto want = ByRecord(expected);
  const auto got = ByRecord(seen);
  for (const auto& [name, lines] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << name << " is no longer listed";
      continue;
    }
    EXPECT_EQ(it->second, lines) << name << " on " << bits << "-bit";
  }
  for (const auto& [name, lines] : got) {
    EXPECT_TRUE(want.count(name)) << name << " is new: add it to " << DataFile(bits);
  }
}

// Records that hold a pointer (or a string or handle of one): they pass
// between the host and the engine in one process, are never written to a
// file, and widen on 64-bit. Every other record is the same byte for byte.
const std::set<std::string> kPointerRecords = {
    "DocAppProps", "DocCoreProps", "KrEditDocumentEvent", "KrFrameFormatRequest",
    "KrFrameImageDescription", "KrHostBinding", "KrHostMessage", "KrHostMessageView",
    "KrNamedEntry", "KrPdfAnnotEditRecord", "KrPdfAnnotRectRequest", "KrPdfTocEntry",
    "KrPrintPageNotice", "KrPrintRequest", "KrScreenNotice", "KrSheetFilterCallback",
    "KrSheetFilterCommandEvent",
};

TEST(HostRecordLayout, OnlyPointerCarryingRecordsDifferBetweenWordSizes) {
  const auto narrow = ByRecord(ReadFile(DataFile(32)));
  const auto wide = ByRecord(ReadFile(DataFile(64)));
  ASSERT_FALSE(narrow.empty());
  ASSERT_EQ(narrow.size(), wide.size()) << "both files list the same records";
  for (const auto& [name, lines] : narrow) {
    auto it = wide.find(name);
    ASSERT_NE(it, wide.end()) << name;
    if (kPointerRecords.count(name)) continue;
    EXPECT_EQ(lines, it->second) << name << " differs between 32-bit and 64-bit";
  }
}

}  // namespace
