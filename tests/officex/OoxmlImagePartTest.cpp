// Picture parts of OOXML packages: one object per part, relationship and
// crop, decoding through the package's picture probe, the kept copy.
#include <gtest/gtest.h>

#include <string>

#include "common/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/ImagePackageProbe.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "officex/package/OoxmlImagePart.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

class OoxmlImagePartTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ImageInstallPackageProbe();
    KrDib picture;
    ASSERT_EQ(picture.create(30, 20, 16), 1);
    picture.fill(0x000080FF, -1);
    int32_t size = 0;
    uint8_t* png = picture.encode(kImagePng, &size, 0);
    ASSERT_NE(png, nullptr);
    m_png.assign(reinterpret_cast<char*>(png), static_cast<size_t>(size));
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
  ASSERT_EQ(part->load(nullptr, &again, 0), 1);
  again.size(&w, &h);
  EXPECT_EQ(w, 15);
  package.close();
}

TEST_F(OoxmlImagePartTest, MissingAndCorruptPicturesLoadNothing) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package));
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
