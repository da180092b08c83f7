/*
 * Checks how ICU's converter functions are found at run time through a list of places, each a
 * library path with a version suffix, and that conversions work with what was loaded. The list and
 * the loaded library are shared by the whole process. Tests that load from their own list
 * therefore unload first, and the fixture restores the defaults after each test.
 */
#include <gtest/gtest.h>
#include <unicode/uvernum.h>  // macros only: the version installed beside the build

#include <string>
#include <vector>

#include "platform/BCodePage.h"
#include "platform/KrIcuConverters.h"

namespace {

class IcuConvertersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Unloading comes first so that the load below searches the default list and does not keep a
    // library found through a test's own places.
    unloadUCNVlib();
    KrIcuSetPlaces(nullptr, 0);
    loadUCNVlib();
  }
};

TEST_F(IcuConvertersTest, DefaultPlacesStartWithAndroidThenThisPlatform) {
  KrIcuSetPlaces(nullptr, 0);
  size_t count = 0;
  const KrIcuPlace* places = KrIcuGetPlaces(&count);
  // Eight Android places and at least two more; the check is fatal because places[8] is read
  // below.
  ASSERT_GT(count, 9u);
  const char* android[] = {"53", "51", "50", "48", "46", "44", "4_2", "3_8"};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_STREQ(places[i].libraryPath, "/system/lib/libicuuc.so");
    EXPECT_STREQ(places[i].versionSuffix, android[i]);
  }
  // The file name and the suffix must agree, because ICU normally builds its version into the
  // names it exports.
  EXPECT_EQ(std::string(places[8].libraryPath),
            std::string("libicuuc.so.") + places[8].versionSuffix);
}

TEST_F(IcuConvertersTest, LoadsOnceAndConvertersWork) {
  ASSERT_EQ(loadUCNVlib(), 1);
  EXPECT_EQ(loadUCNVlib(), 1);
  int32_t status = kIcuZeroError;
  UConverter* converter = ucnv_open_48("windows-949", &status);
  ASSERT_NE(converter, nullptr);
  // In ICU, codes above zero are failures and negative ones are warnings, so an ambiguous alias
  // still passes.
  EXPECT_LE(status, kIcuZeroError);
  uint16_t wide[8];
  // ICU functions return at once when the status already holds a failure, so it is reset before
  // each call.
  status = kIcuZeroError;
  EXPECT_EQ(ucnv_toUChars_48(converter, wide, 8, "\xC7\xD1\xB1\xDB", 4, &status), 2);
  EXPECT_EQ(wide[0], 0xD55C);
  EXPECT_EQ(wide[1], 0xAE00);
  char narrow[8];
  status = kIcuZeroError;
  EXPECT_EQ(ucnv_fromUChars_48(converter, narrow, 8, wide, 2, &status), 4);
  // std::string stops at the first zero, and narrow starts uninitialized, so this also needs the
  // converter to terminate its output.
  EXPECT_EQ(std::string(narrow), "\xC7\xD1\xB1\xDB");
  ucnv_close_48(converter);

  status = kIcuZeroError;
  EXPECT_EQ(ucnv_open_48("no-such-converter", &status), nullptr);
  EXPECT_GT(status, kIcuZeroError);
}

TEST_F(IcuConvertersTest, EveryTableNameOpensOnThisMachine) {
  ASSERT_EQ(loadUCNVlib(), 1);
  const int32_t codePages[] = {850,   863,   865,   874,   932,   936,   949,   950,   1250,  1251,
                               1252,  1253,  1254,  1255,  1256,  1257,  1258,  20420, 20424, 20866,
                               28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 38598,
                               50220, 50225, 50229, 51932, 51949, 54936, 65001};
  int ambiguous = 0;
  for (int32_t codePage : codePages) {
    int32_t status = kIcuZeroError;
    UConverter* converter = ucnv_open_48(getCodePage(codePage), &status);
    EXPECT_NE(converter, nullptr) << getCodePage(codePage);
    EXPECT_LE(status, kIcuZeroError) << getCodePage(codePage);  // warnings count as opened
    if (status == kIcuAmbiguousAliasWarning) ++ambiguous;
    ucnv_close_48(converter);
  }
  // The East Asian names are ambiguous aliases in ICU; the conversion tests
  // run through exactly those converters.
  EXPECT_GT(ambiguous, 0);
}

TEST_F(IcuConvertersTest, BogusPlacesFailCleanlyAndConversionsGiveNothing) {
  unloadUCNVlib();
  const KrIcuPlace bogus[] = {
      {"/no/such/libicuuc.so", "72"},
      {"libc.so.6", "72"},        // opens, but has no converters
      {"libicuuc.so.72", "9_9"},  // the library, with a version it does not have
      {nullptr, nullptr},
  };
  // The null entry is counted in the 4, so a place without strings has to be tolerated.
  KrIcuSetPlaces(bogus, 4);
  EXPECT_EQ(loadUCNVlib(), 0);
  EXPECT_EQ(loadUCNVlib(), 0);  // a library without converters was not kept as loaded

  int32_t status = kIcuZeroError;
  EXPECT_EQ(ucnv_open_48("windows-949", &status), nullptr);
  // Filled with 7 so that the zeros expected at index 0 below must have been written by the
  // failing conversions.
  uint16_t wide[4] = {7, 7, 7, 7};
  char narrow[4] = {7, 7, 7, 7};
  EXPECT_EQ(ucnv_toUChars_48(nullptr, wide, 4, "ab", 2, &status), 0);
  EXPECT_EQ(ucnv_fromUChars_48(nullptr, narrow, 4, wide, 2, &status), 0);
  ucnv_close_48(nullptr);

  EXPECT_EQ(BMultiByteToWideChar(949, "abc", 3, wide, 4), 0);
  EXPECT_EQ(wide[0], 0);
  const uint16_t text[] = {'a', 'b', 0};
  EXPECT_EQ(BWideCharToMultiByte(1252, text, 2, narrow, 4), 0);
  EXPECT_EQ(narrow[0], '\0');

  // The defaults bring the converters back.
  KrIcuSetPlaces(nullptr, 0);
  EXPECT_EQ(loadUCNVlib(), 1);
  EXPECT_EQ(BMultiByteToWideChar(1252, "abc", 3, wide, 4), 3);
}

TEST_F(IcuConvertersTest, PlacesAreCopied) {
  unloadUCNVlib();
  std::string path = "libicuuc.so." U_ICU_VERSION_SHORT;
  std::string suffix = U_ICU_VERSION_SHORT;
  KrIcuPlace place{path.c_str(), suffix.c_str()};
  KrIcuSetPlaces(&place, 1);
  // The caller's strings change before anything is loaded, so a list that kept their pointers
  // would no longer see the real path.
  path.assign("overwritten");
  suffix.assign("x");
  EXPECT_EQ(loadUCNVlib(), 1);
  size_t count = 0;
  const KrIcuPlace* places = KrIcuGetPlaces(&count);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(places[0].versionSuffix, U_ICU_VERSION_SHORT);
}

}  // namespace
