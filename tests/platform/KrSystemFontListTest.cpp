// The system font list (fontconfig's, the setting, the fixed paths) and the
// table of families standing in for document families.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KrFontStandIns.h"
#include "platform/KrSystemFontList.h"

namespace {

// Calls one of the list functions and turns its result into strings. The function fills one block
// of fixed slots, so path i starts at byte i * 1024 and ends at its zero; the first n slots become
// the vector. max must not exceed the 100 slots that exist.
std::vector<std::string> List(int32_t (*get)(char*, int32_t, int32_t), int32_t max = 100) {
  // Static keeps about 100 KB off the stack. The next call overwrites the slots, but the returned
  // strings are copies.
  static char slots[100][1024];
  const int32_t n = get(&slots[0][0], max, 1024);
  return std::vector<std::string>(&slots[0], &slots[0] + n);
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Names match whole and without regard to case: "CALIBRI" is found, while "Calibr" and "Times New
// Roman Bold" are not, so no style word is stripped before the lookup.
TEST(KrFontStandInsTest, DocumentFamiliesFindTheirStandIns) {
  struct Case {
    const char* document;
    const char* family;  // null: none
  } cases[] = {
      {"Calibri", "Carlito"},
      {"CALIBRI", "Carlito"},
      {"Cambria", "Caladea"},
      {"Arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      // Drawn at their own widths by the families of the same proportions.
      {"Verdana", "DejaVu Sans"},
      {"Tahoma", "DejaVu Sans"},
      {"Lucida Console", "DejaVu Sans Mono"},
      {"Consolas", "DejaVu Sans Mono"},
      {"SimSun", "Noto Serif CJK JP"},
      {"\xE5\xAE\x8B\xE4\xBD\x93", "Noto Serif CJK JP"},
      {"MS Gothic", "Noto Sans CJK JP"},
      {"\xEA\xB5\xB4\xEB\xA6\xBC", "NanumGothic"},
      {"Batang", "NanumMyeongjo"},
      {"\xEB\x8F\x8B\xEC\x9B\x80\xEC\xB2\xB4", "NanumGothicCoding"},
      {"Symbol", "OpenSymbol"},
      {"Times New Roman Bold", nullptr},
      {"Calibr", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = KrFontStandInFor(c.document);
    if (c.family == nullptr) {
      EXPECT_EQ(got, nullptr) << (c.document ? c.document : "(null)");
    } else {
      ASSERT_NE(got, nullptr) << c.document;
      EXPECT_STREQ(got, c.family) << c.document;
    }
  }
}

// This is the lookup in reverse: the index steps through the document names of one family until
// null ends them. Liberation Sans has Arial at 0 and Helvetica at 1, so 2 gives null, as do a
// negative index and a family without an entry.
TEST(KrFontStandInsTest, AFamilyNamesTheDocumentFamiliesItStandsFor) {
  EXPECT_STREQ(KrFontStandInSourceOf("Liberation Sans", 0), "Arial");
  EXPECT_STREQ(KrFontStandInSourceOf("liberation sans", 1), "Helvetica");
  EXPECT_EQ(KrFontStandInSourceOf("Liberation Sans", 2), nullptr);
  EXPECT_STREQ(KrFontStandInSourceOf("DejaVu Sans", 0), "Verdana");
  EXPECT_EQ(KrFontStandInSourceOf("DejaVu Serif", 0), nullptr);
  EXPECT_EQ(KrFontStandInSourceOf("Carlito", -1), nullptr);
  EXPECT_EQ(KrFontStandInSourceOf(nullptr, 0), nullptr);
  // Every entry is whole.
  for (int32_t i = 0; i < KrFontStandInCount(); ++i) {
    const KrFontStandIn* s = KrFontStandInAt(i);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->document[0], 0);
    EXPECT_NE(s->family[0], 0);
  }
  // The count is one past the last valid index.
  EXPECT_EQ(KrFontStandInAt(KrFontStandInCount()), nullptr);
  EXPECT_EQ(KrFontStandInAt(-1), nullptr);
}

TEST(KrSystemFontListTest, InstalledListPutsTheStandInFamiliesFirstWithTheirStyles) {
  // The file names expected below need those fonts installed on the machine that runs the test.
  const std::vector<std::string> list = List(KrSystemFontListInstalled);
  // Fatal, because list[1] to list[14] are read below without another size check.
  ASSERT_GE(list.size(), 20u);
  EXPECT_EQ(Base(list[0]), "DejaVuSans.ttf");
  // The metric-compatible families follow, regular, bold, italic, bold italic.
  const std::vector<std::string> expected = {
      "Carlito-Regular.ttf",         "Carlito-Bold.ttf",          "Carlito-Italic.ttf",
      "Carlito-BoldItalic.ttf",      "Caladea-Regular.ttf",       "Caladea-Bold.ttf",
      "Caladea-Italic.ttf",          "Caladea-BoldItalic.ttf",    "LiberationSans-Regular.ttf",
      "LiberationSans-Bold.ttf",     "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf",
      "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Base(list[1 + i]), expected[i]) << i;
  // The CJK, Korean, Thai, Arabic and equation faces are there; no file twice.
  for (const char* file : {"NotoSerifCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", "NanumGothic.ttf",
                           "NanumGothicCoding.ttf", "Loma.otf", "Amiri-Regular.ttf",
                           "STIXGeneral-Regular.otf", "opens___.ttf"}) {
    int seen = 0;
    // Adds 1 for each match, so a final 1 rules out both a missing face and one listed twice.
    for (const std::string& p : list) seen += Base(p) == file;
    EXPECT_EQ(seen, 1) << file;
  }
  // Whole paths are compared here, so files of the same name in different folders would pass,
  // apart from the names counted above.
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t k = i + 1; k < list.size(); ++k) EXPECT_NE(list[i], list[k]);
  }
  // Condensed and extra-light faces do not take a style's place.
  for (const std::string& p : list) {
    EXPECT_EQ(p.find("Condensed"), std::string::npos) << p;
    EXPECT_EQ(p.find("ExtraLight"), std::string::npos) << p;
  }
  // A bounded count is honoured.
  EXPECT_EQ(List(KrSystemFontListInstalled, 3).size(), 3u);
}

TEST(KrSystemFontListTest, TheSettingOverridesTheInstalledList) {
  // Taken before any list is set, to be compared with the results at the end.
  const std::vector<std::string> installed = List(KrSystemFontListInstalled);
  KrSystemFontListSet(
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf::/nonexistent.ttf:"
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::vector<std::string> list = List(KrSystemFontListGet);
  // The setting has four parts between its colons. The empty one and the path that does not exist
  // are dropped, and the other two keep the order of the setting, with the serif face first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Base(list[0]), "DejaVuSerif.ttf");
  EXPECT_EQ(Base(list[1]), "DejaVuSans.ttf");
  // The environment, when no list is set.
  KrSystemFontListSet(nullptr);
  setenv("KR_SYSTEM_FONTS", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 1);
  list = List(KrSystemFontListGet);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Base(list[0]), "DejaVuSansMono.ttf");
  // Empty: the installed list.
  setenv("KR_SYSTEM_FONTS", "", 1);
  EXPECT_EQ(List(KrSystemFontListGet), installed);
  // An unset variable must act like an empty one. Removing it also keeps the setting from reaching
  // later tests in this process.
  unsetenv("KR_SYSTEM_FONTS");
  EXPECT_EQ(List(KrSystemFontListGet), installed);
  // The fixed paths stay available.
  list = List(KrSystemFontListFixed);
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(Base(list[0]), "DejaVuSans.ttf");
  // Bad slots answer nothing.
  char slot[8];
  // No table, no slots, and a slot with room for nothing but the terminator.
  EXPECT_EQ(KrSystemFontListGet(nullptr, 4, 1024), 0);
  EXPECT_EQ(KrSystemFontListGet(slot, 0, 8), 0);
  EXPECT_EQ(KrSystemFontListGet(slot, 1, 1), 0);
  // A path longer than a slot is skipped.
  EXPECT_EQ(KrSystemFontListInstalled(slot, 1, 8), 0);
}

}  // namespace
