// A word-processor page holding more pictures than a paint used to keep
// attached at once: the host run as its users run it writes the page, and
// every picture shows on it. The document is written here: 300 inline
// quarter-inch pictures, each a PNG of its own (all red, in slightly
// different shades), on one US Letter page.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/storage/ZipFixture.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

// Builds a .docx in memory, has the host render its first page to a PNG, and judges the result by
// counting red pixels. The byte helpers make small PNG files, picturesDocx packs them into a zip
// together with the markup and relationships that place them, and redPixels decodes what the host
// wrote. The test divides that count by the area of one picture, so the check is on how many
// pictures were painted, not on where they sit.
void put32be(std::string& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32be(png, static_cast<uint32_t>(data.size()));
  // The length field counts the data alone, while the CRC covers type and data, so those two are
  // joined first. The type must have at least four characters.
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32be(png, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A 4 x 4 RGB PNG of one colour.
std::string solidPng(uint8_t r, uint8_t g, uint8_t b) {
  std::string raw;
  for (int y = 0; y < 4; ++y) {
    // Each row starts with a filter byte, 0 for no filter, so raw holds 4 * (1 + 12) = 52 bytes.
    raw.push_back('\0');
    for (int x = 0; x < 4; ++x) raw += std::string{char(r), char(g), char(b)};
  }
  std::string header;
  put32be(header, 4);
  put32be(header, 4);
  // Bit depth 8, colour type 2 (RGB), then default compression, filtering and no interlace.
  header += std::string{8, 2, 0, 0, 0};
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  // MAX_WBITS asks for the zlib wrapper, which IDAT data must have.
  chunk(png, "IDAT", zipfx::Deflate(raw, 6, MAX_WBITS));
  chunk(png, "IEND", "");
  return png;
}

std::string picturesDocx(int count, int emu) {
  const std::string e = std::to_string(emu);
  std::string runs, rels;
  zipfx::ZipFixture zip;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i + 1), rid = "rId" + std::to_string(i + 10);
    // The space after each picture gives the line a place to wrap.
    runs += "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + e + "\" cy=\"" + e +
            "\"/><wp:docPr id=\"" + n + "\" name=\"p" + n +
            "\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
            "<pic:nvPicPr><pic:cNvPr id=\"" +
            n + "\" name=\"p" + n +
            ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
            "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
            "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
            e + "\" cy=\"" + e +
            "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
            "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
    rels += "<Relationship Id=\"" + rid +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "image\" Target=\"media/image" +
            n + ".png\"/>";
    // Green steps through 32 values from 0 to 31 (0, 7, 14, 21, 28, 3 and so on), well under the
    // limit of 80 in redPixels.
    zip.entries.push_back(
        {"word/media/image" + n + ".png", solidPng(255, static_cast<uint8_t>((i * 7) % 32), 0)});
  }
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const std::string relsNs =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Inserted after the loop because the document and its relationships need the finished runs and
  // rels; they still go ahead of the pictures in the archive.
  zip.entries.insert(
      zip.entries.begin(),
      {{"[Content_Types].xml",
        xml + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Default Extension=\"png\" ContentType=\"image/png\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
       {"_rels/.rels",
        xml + relsNs +
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
            "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml",
        xml +
            "<w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body><w:p>" +
            runs +
            "</w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"720\" "
            "w:right=\"720\" w:bottom=\"720\" w:left=\"720\"/></w:sectPr></w:body></w:document>"},
       {"word/_rels/document.xml.rels", xml + relsNs + rels + "</Relationships>"}});
  return zip.build();
}

// Pixels of an RGB PNG that are plainly red.
int64_t redPixels(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
  int64_t n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Adds 0 or 1. White fails on green and blue, and so does an edge pixel half blended with
    // white, about (255, 128, 128).
    n += rgb[i] > 200 && rgb[i + 1] < 80 && rgb[i + 2] < 80;
  }
  return n;
}

TEST(KmvManyPictures, EveryPictureOfAFullPageShows) {
  TempDir dir("kmv-pictures");
  ASSERT_FALSE(dir.path().empty());
  constexpr int kPictures = 300;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // host opens it.
  std::ofstream(dir.path() + "/pictures.docx", std::ios::binary) << picturesDocx(kPictures, 228600);
  const HostRun r = runHost(dir.path(), "--out out --pages 1 pictures.docx");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  // A quarter inch at 96 dpi is 24 x 24 pixels.
  const int64_t red = redPixels(dir.path() + "/out/page-0001.png");
  // Also stops on the -1 that redPixels returns for an unreadable page.
  ASSERT_GT(red, 0) << r.out << r.err;
  // 300 pictures make 172800 red pixels; the tolerance is half a picture, 288 pixels, so a single
  // missing one fails.
  EXPECT_NEAR(static_cast<double>(red) / (24 * 24), kPictures, 0.5);
}

}  // namespace
