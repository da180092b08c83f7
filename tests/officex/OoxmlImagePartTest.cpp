// Picture parts of OOXML packages: one object per part, relationship and
// crop, decoding through the package's picture probe, the kept copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/ImagePackageProbe.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureTarget.h"
#include "officex/package/OoxmlChartPart.h"
#include "officex/package/OoxmlImagePart.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Builds a DOCX in memory whose main part has three picture relationships: rId2 names a real 30 by
// 20 PNG, rId3 an entry that the archive lacks, and rId4 an entry of 64 'j' bytes that is no
// picture. The tests take their good, missing and corrupt cases from these ids, so changing a
// target here changes what they prove.
class OoxmlImagePartTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // The probe is a static setting of OoxmlPackage, not part of one package, so TearDown sets it
    // back to null to keep it from reaching tests that run later in the same process.
    ImageInstallPackageProbe();
    KrDib picture;
    ASSERT_EQ(picture.create(30, 20, 16), 1);
    picture.fill(0x000080FF, -1);
    int32_t size = 0;
    uint8_t* png = picture.encode(kImagePng, &size, 0);
    ASSERT_NE(png, nullptr);
    m_png.assign(reinterpret_cast<char*>(png), static_cast<size_t>(size));
    // The encoded PNG comes from the engine's allocator. m_png already holds its own copy, which
    // the first test compares byte for byte with what the part returns.
    KrFree(png);
    zipfx::ZipFixture f;
    f.entries.push_back({"[Content_Types].xml",
                         "<?xml version=\"1.0\"?><Types><Default Extension=\"png\" "
                         "ContentType=\"image/png\"/></Types>"});
    f.entries.push_back({"_rels/.rels",
                         "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas."
                         "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                         "Target=\"word/document.xml\"/></Relationships>"});
    f.entries.push_back({"word/_rels/document.xml.rels",
                         std::string("<Relationships><Relationship Id=\"rId2\" Type=\"") + kImage +
                             "\" Target=\"media/image1.png\"/><Relationship Id=\"rId3\" Type=\"" +
                             kImage + "\" Target=\"media/missing.png\"/><Relationship Id=\"rId4\" "
                             "Type=\"" + kImage + "\" Target=\"media/junk.png\"/></Relationships>"});
    f.entries.push_back({"word/document.xml", "<w:document/>"});
    f.entries.push_back({"word/media/image1.png", m_png, 0});
    f.entries.push_back({"word/media/junk.png", std::string(64, 'j'), 0});
    m_zip = f.build();
  }
  void TearDown() override {
    OoxmlPackage::setImageProbe(nullptr);
    KrTestHeap::TearDown();
  }
  // The archive bytes stay in m_zip, a member of the fixture, so they outlive a package opened
  // inside a test body.
  bool open(OoxmlPackage& package) {
    return package.openFromMemory(reinterpret_cast<const uint8_t*>(m_zip.data()),
                                  static_cast<uint32_t>(m_zip.size()));
  }

  std::string m_png, m_zip;
};

TEST_F(OoxmlImagePartTest, OneObjectPerPartRelationshipAndCrop) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package));
  OoxmlImagePart* a = OoxmlImagePart::find(&package, "word/document.xml", "rId2", 0, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  // Asking again with the same part, relationship and crop must give the same pointer, not an
  // equal object. A different crop on the same relationship gives a second object.
  EXPECT_EQ(OoxmlImagePart::find(&package, "word/document.xml", "rId2", 0, 0, 0, 0), a);
  OoxmlImagePart* cropped =
      OoxmlImagePart::find(&package, "word/document.xml", "rId2", 0.1, 0, 0.1, 0);
  ASSERT_NE(cropped, nullptr);
  EXPECT_NE(cropped, a);
  EXPECT_TRUE(cropped->hasCrop(0.1, 0, 0.1, 0));
  EXPECT_EQ(OoxmlImagePart::find(&package, "word/document.xml", "rId3", 0, 0, 0, 0) == a, false);
  EXPECT_EQ(OoxmlImagePart::find(nullptr, "word/document.xml", "rId2", 0, 0, 0, 0), nullptr);
  KrImageInfo info;
  ASSERT_EQ(a->info(&info), 1);
  EXPECT_EQ(info.kind, kImagePng);
  EXPECT_EQ(info.width, 30);
  int32_t size = 0;
  uint8_t* data = a->data(&size);
  ASSERT_NE(data, nullptr);
  // data() hands back the stored PNG bytes, not decoded pixels, and the caller frees the buffer
  // with KrFree.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(size)), m_png);
  KrFree(data);
  package.close();  // frees the objects
}

TEST_F(OoxmlImagePartTest, LoadsAtTheTargetSizeAndKeepsACopy) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package));
  OoxmlImagePart* part = OoxmlImagePart::find(&package, "word/document.xml", "rId2", 0, 0, 0, 0);
  ASSERT_NE(part, nullptr);
  KrPictureTarget target;
  // The target is half the picture's size in each direction, 15 by 10 against 30 by 20. The loaded
  // image takes the target's size, while target.width reports the source's 30.
  target.right = 15;
  target.bottom = 10;
  KrDib image;
  ASSERT_EQ(part->load(&target, &image, 1), 1);
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 15);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(target.width, 30);
  EXPECT_EQ(target.kind, kImagePng);
  ASSERT_NE(part->m_pOwned, nullptr);
  // The kept copy serves the next load without the package.
  package.closeArchive();
  KrDib again;
  // With no target the result is still 15 wide and not 30, so the kept copy is the reduced image
  // of the first load. The archive is closed by now and could not supply the original.
  ASSERT_EQ(part->load(nullptr, &again, 0), 1);
  again.size(&w, &h);
  EXPECT_EQ(w, 15);
  package.close();
}

TEST_F(OoxmlImagePartTest, MissingAndCorruptPicturesLoadNothing) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package));
  // rId9 is not declared in the relationships at all. For all three ids find() still returns an
  // object, and the failure shows only in load(), which returns 0, leaves the image without a
  // bitmap and keeps no copy.
  for (const char* id : {"rId3", "rId4", "rId9"}) {
    OoxmlImagePart* part = OoxmlImagePart::find(&package, "word/document.xml", id, 0, 0, 0, 0);
    ASSERT_NE(part, nullptr);
    KrDib image;
    EXPECT_EQ(part->load(nullptr, &image, 1), 0) << id;
    EXPECT_EQ(image.dib(), nullptr) << id;
    EXPECT_EQ(part->m_pOwned, nullptr) << id;
  }
  package.close();
}

}  // namespace

namespace {

// The chart subsystem's stand-in: a solid picture of the target's size.
bool FakeChart(OoxmlChartPart*, KrPictureTarget* target, KrDib* image) {
  // A null target or one with an empty side falls back to 40 by 30, so create() is not asked for a
  // zero or negative size.
  const int32_t w = target && target->rectWidth() > 0 ? target->rectWidth() : 40;
  const int32_t h = target && target->rectHeight() > 0 ? target->rectHeight() : 30;
  if (!image->create(w, h, 16)) return false;
  image->fill(0x00336699, -1);
  return true;
}

class OoxmlChartPartTest : public KrTestHeap {
 protected:
  // The renderer is static as well. Clearing it here also covers a test that an ASSERT ends before
  // its own reset.
  void TearDown() override {
    OoxmlChartPart::setRenderer(nullptr);
    KrTestHeap::TearDown();
  }
};

TEST_F(OoxmlChartPartTest, FallbackPictureIsSavedUnderItsRelationshipId) {
  KrEngineContext* ctx = KrGetContext();
  // Marks the temporary folder as already made and points it at the test framework's own
  // directory, so the picture's path is built from a folder that exists.
  ctx->m_bTempFolderCreated = 1;
  std::snprintf(ctx->m_szEngineTempFolder, sizeof ctx->m_szEngineTempFolder, "%s",
                ::testing::TempDir().c_str());
  OoxmlChartPart chart(nullptr, "xl/drawings/drawing1.xml", "rId7");
  chart.m_box[2] = 1440;  // one inch by half an inch
  chart.m_box[3] = 720;
  KrDib image;
  // This has to run before a renderer is set: without one, both loadPicture() and getData() must
  // fail.
  EXPECT_FALSE(chart.loadPicture(nullptr, &image, 0));  // no chart renderer
  int32_t value = 0;
  EXPECT_EQ(chart.getData(&value, true), nullptr);
  OoxmlChartPart::setRenderer(FakeChart);
  auto* path = reinterpret_cast<char*>(chart.getData(&value, true));
  ASSERT_NE(path, nullptr);
  EXPECT_GT(value, 0);
  const std::string name(path);
  EXPECT_EQ(name.substr(name.size() - std::strlen("/rId7_chart.jpeg")), "/rId7_chart.jpeg");
  KrImageInfo info;
  ASSERT_EQ(KrImageInfoFromFile(path, &info), 1);
  EXPECT_EQ(info.kind, kImageJpeg);
  // The box is in twips, 1440 to the inch, so a chart one inch wide must come out exactly as many
  // pixels wide as the context's resolution.
  EXPECT_EQ(info.width, ctx->m_nResolution);
  FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  KrFree(path);
  // A picture kept with the cache flag is copied on the next load.
  ASSERT_TRUE(chart.loadPicture(nullptr, &image, 1));
  // Taking the renderer away proves that the next load is served from the picture kept by the call
  // before it, since nothing can draw the chart now.
  OoxmlChartPart::setRenderer(nullptr);
  KrDib again;
  EXPECT_TRUE(chart.loadPicture(nullptr, &again, 1));
  OoxmlChartPart::setRenderer(FakeChart);
  // The relationship id becomes part of the file name, as in rId7_chart.jpeg above. An id with
  // path separators must give no file, even with a renderer and a valid box in place.
  OoxmlChartPart slash(nullptr, "a", "../rId1");
  slash.m_box[2] = slash.m_box[3] = 1440;
  EXPECT_EQ(slash.getData(&value, true), nullptr);
}

}  // namespace
