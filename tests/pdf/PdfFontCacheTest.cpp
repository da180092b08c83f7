// What a document's fonts share: the predefined CMaps (four, most recently
// used first) and the CID-to-Unicode tables of the collections.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfCMap.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfSettings.h"

namespace {

// Checks sharing mostly by comparing pointers: two requests shared an object if both return the
// same address, which proves something only while the first object is still referenced. The CMap
// and collection tests read installed poppler-data and skip themselves without it, while the glyph
// map tests build their own input. Glyph maps live in PdfSettings state that outlasts a test, so
// the test that fills it clears it at both ends. The constant exists for its initializer, which
// runs PdfOperatorTable::install() during static initialization, ahead of the tests.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Two files stand for the whole package: one CMap and the Japan1 CID-to-Unicode table. The other
// CMaps the tests name are taken to be installed with them.
bool HavePopplerData() {
  return std::ifstream("/usr/share/poppler/cMap/Adobe-Japan1/90ms-RKSJ-H").good() &&
         std::ifstream("/usr/share/poppler/cidToUnicode/Adobe-Japan1").good();
}

class PdfFontCacheTest : public KrTestHeap {};

TEST_F(PdfFontCacheTest, PredefinedCMapsAreKeptMostRecentlyUsedFirst) {
  if (!HavePopplerData()) GTEST_SKIP() << "poppler-data not installed";
  PdfCMapCache cache;
  const char* j = "Adobe-Japan1";
  PdfCMap* a = cache.getCMap(j, "90ms-RKSJ-H");
  ASSERT_NE(a, nullptr);
  PdfCMap* again = cache.getCMap(j, "90ms-RKSJ-H");
  EXPECT_EQ(again, a);  // parsed once
  // A hit hands out a reference of its own, so it is dropped here although again and a are the
  // same object.
  again->decRefCnt();
  // Other collections' names are other CMaps; unknown names load nothing
  // and leave the cache as it was.
  EXPECT_EQ(cache.getCMap(j, "No-Such-CMap"), nullptr);
  EXPECT_EQ(cache.getCMap(j, "../Adobe-GB1/GBK-EUC-H"), nullptr);
  // Still one entry: the repeated name was a hit, and neither failed name took a slot.
  EXPECT_EQ(cache.count(), 1);
  const char* names[] = {"Identity-H", "Identity-V", "90ms-RKSJ-V", "UniJIS-UCS2-H"};
  // Keeps a reference to each CMap, so that one pushed out of the cache stays alive and its
  // address cannot be reused by a later one.
  std::vector<PdfCMap*> held;
  for (const char* n : names) {
    PdfCMap* m = cache.getCMap(j, n);
    ASSERT_NE(m, nullptr) << n;
    held.push_back(m);
  }
  EXPECT_EQ(cache.count(), PdfCMapCache::kSlots);
  // The fifth CMap pushed the first out: asking again parses a new one,
  // which the caller's reference keeps apart from the old.
  PdfCMap* reloaded = cache.getCMap(j, "90ms-RKSJ-H");
  ASSERT_NE(reloaded, nullptr);
  // Meaningful because a is still referenced: had it been freed, the new CMap could have landed at
  // the same address.
  EXPECT_NE(reloaded, a);
  EXPECT_EQ(reloaded->getWMode(), 0);
  // Reloading it pushed out "Identity-H", the least recently used; the
  // later ones stay.
  PdfCMap* uni = cache.getCMap(j, "UniJIS-UCS2-H");
  EXPECT_EQ(uni, held[3]);
  uni->decRefCnt();
  // By now the order is UniJIS-UCS2-H, 90ms-RKSJ-H, 90ms-RKSJ-V, Identity-V. Identity-H is gone
  // from it, so this request makes a new object that differs from held[0].
  PdfCMap* idv = cache.getCMap(j, "Identity-H");
  EXPECT_NE(idv, held[0]);
  idv->decRefCnt();
  reloaded->decRefCnt();
  a->decRefCnt();
  for (PdfCMap* m : held) m->decRefCnt();
}

TEST_F(PdfFontCacheTest, FontsOfOneDocumentShareCMapsAndCollectionTables) {
  if (!HavePopplerData()) GTEST_SKIP() << "poppler-data not installed";
  auto type0 = [](const char* encoding, int desc) {
    return std::string("<< /Type /Font /Subtype /Type0 /BaseFont /MSMincho /Encoding /") +
           encoding + " /DescendantFonts [" + std::to_string(desc) + " 0 R] >>";
  };
  std::string desc =
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MSMincho /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 >>";
  // The listed objects are numbered from 5, so the descendant font is 6 and the Type0 fonts are 5,
  // 7 and 8. Changing the order of the list means changing the 6 passed to type0 and nums below.
  PdfDocument* doc = PdfTestTextPage(
      "", "0 0 200 100",
      {type0("90ms-RKSJ-H", 6), desc, type0("90ms-RKSJ-H", 6), type0("UniJIS-UCS2-H", 6)},
      "font-cache");
  ASSERT_NE(doc, nullptr);
  PdfXRef* xref = doc->getXRef();
  PdfFont* fonts[3] = {};
  const int nums[3] = {5, 7, 8};
  for (int k = 0; k < 3; ++k) {
    PdfObject r, d;
    r.initRef(nums[k], 0);
    ASSERT_TRUE(r.fetch(xref, &d)->isDict());
    fonts[k] = PdfFont::makeFont(xref, "F", nums[k], 0, d.dict);
    d.free();
    ASSERT_NE(fonts[k], nullptr);
    // makeFont can return a font whose m_ok is false, so a non-null pointer alone does not show
    // that its CMap and table were loaded.
    ASSERT_TRUE(fonts[k]->m_ok) << k;
  }
  // The casts are unchecked; they rely on all three dictionaries being /Type0.
  auto* a = static_cast<PdfCIDFont*>(fonts[0]);
  auto* b = static_cast<PdfCIDFont*>(fonts[1]);
  auto* c = static_cast<PdfCIDFont*>(fonts[2]);
  EXPECT_EQ(a->m_cMap, b->m_cMap);
  EXPECT_NE(a->m_cMap, c->m_cMap);
  ASSERT_NE(a->m_toUnicode, nullptr);
  EXPECT_EQ(a->m_toUnicode, b->m_toUnicode);
  // The encodings of a and c differ but their collection is the same, so the table depends on the
  // collection and not on the CMap.
  EXPECT_EQ(a->m_toUnicode, c->m_toUnicode);
  // The shared table still answers: CID 843 is U+3042 in Japan1.
  uint32_t u[4];
  ASSERT_EQ(a->m_toUnicode->mapToUnicode(843, u, 4), 1);
  EXPECT_EQ(u[0], 0x3042u);
  for (PdfFont* f : fonts) f->decRefCnt();
  delete doc;
}

}  // namespace

namespace {

TEST_F(PdfFontCacheTest, GlyphMapCacheHoldsSixteenMapsAndNeverEvicts) {
  PdfSettings::clearGlyphMaps();
  uint16_t map[3] = {7, 8, 9};
  for (int32_t i = 0; i < PdfSettings::kGlyphMapSlots; ++i) {
    // Only the first value tells the maps apart. Slot 0 must still give 100 after this array has
    // moved on to 115, so the cache has to copy what it is given.
    map[0] = uint16_t(100 + i);
    EXPECT_TRUE(PdfSettings::addGlyphMap(6, new PdfString("Font"),
                                         PdfSettings::makeGlyphMapKey(uint32_t(i)), map, 3))
        << i;
  }
  // A seventeenth stores nothing (its strings are destroyed all the same).
  EXPECT_FALSE(PdfSettings::addGlyphMap(6, new PdfString("Font"),
                                        PdfSettings::makeGlyphMapKey(uint32_t(99)), map, 3));
  struct Case {
    int32_t type;
    const char* name;
    uint32_t key;
    int32_t count;
    uint16_t first;
  } cases[] = {
      {6, "Font", 0, 3, 100}, {6, "Font", 15, 3, 115},  // keys are hexadecimal: "f"
      {11, "Font", 0, 0, 0},                            // another font type
      {6, "Other", 0, 0, 0},  {6, "Font", 99, 0, 0},    // the one that did not fit
  };
  for (const Case& c : cases) {
    PdfString name(c.name);
    PdfString* key = PdfSettings::makeGlyphMapKey(c.key);
    int32_t slot = -1;
    // Returns the number of values in the map, or 0 if type, name and key do not all match. The
    // lookup leaves both strings with the caller, unlike addGlyphMap.
    EXPECT_EQ(PdfSettings::findGlyphMap(c.type, &name, key, &slot), c.count) << c.key;
    if (c.count > 0) {
      uint16_t out[3] = {};
      PdfSettings::copyGlyphMap(slot, out);
      EXPECT_EQ(out[0], c.first);
      EXPECT_EQ(out[2], 9);
    }
    delete key;
  }
  uint16_t untouched = 5;
  // One past the last slot, then a null target: both calls must do nothing.
  PdfSettings::copyGlyphMap(PdfSettings::kGlyphMapSlots, &untouched);
  PdfSettings::copyGlyphMap(0, nullptr);
  EXPECT_EQ(untouched, 5);
  PdfSettings::clearGlyphMaps();
}

TEST_F(PdfFontCacheTest, GlyphMapKeysOfPathsAndNumbers) {
  struct Case {
    std::string path;
    const char* key;
  } cases[] = {
      {"fonts\\a.ttf", "a.ttf"}, {"/usr/share/fonts/b.ttc", "b.ttc"},      {"nofolder.ttf", ""},
      {"trailing/", ""},         {"/x/" + std::string(300, 'n'), nullptr},  // cut to 255
  };
  for (Case& c : cases) {
    // The key function writes to the text it gets, so it works on a copy and c.path stays as
    // written for the failure messages.
    std::string text = c.path;
    PdfString* k = PdfSettings::makeGlyphMapKey(&text[0]);
    ASSERT_NE(k, nullptr);
    // A null key marks the case where only the length is checked.
    if (c.key != nullptr) {
      EXPECT_STREQ(k->getCString(), c.key) << c.path;
    } else {
      EXPECT_EQ(k->getLength(), 255);
    }
    delete k;
  }
  std::string win = "dir\\sub\\c.ttf";
  delete PdfSettings::makeGlyphMapKey(&win[0]);
  EXPECT_EQ(win, "dir/sub/c.ttf");  // in the caller's text
  // The cast selects the overload for numbers; 255 becomes "ff", without prefix or padding.
  PdfString* hex = PdfSettings::makeGlyphMapKey(uint32_t(255));
  EXPECT_STREQ(hex->getCString(), "ff");
  delete hex;
}

}  // namespace
