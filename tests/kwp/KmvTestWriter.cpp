/*
 * Builds .kmv files in memory and saves them in one go. A KmvTestWriter starts with the header
 * text, and each block call adds bytes at the end of m_bytes, so blocks stand in the file in call
 * order. The sample functions fill a KrRecordView and one or more page lists, let the engine's
 * writers serialise them into a KrMemStream, and copy the result into the byte vector. A block is
 * a snapshot: fonts, styles, data items and the page count must be in the document before
 * documentBlock, and a page must be complete before pageBlock.
 */
#include "tests/kwp/KmvTestWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/streams/KrBlockHeader.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrStreamIO.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"

namespace {

// Keeps only the low byte of v. The wider writers rest on this and put the low part first, so
// Put16 of 0x1234 gives 34 12 whatever the host's byte order.
void Put8(std::vector<uint8_t>* out, uint32_t v) { out->push_back(static_cast<uint8_t>(v)); }
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

// Copies the bytes out because the callers' streams end with their functions. A length of zero or
// less, or a stream without a buffer, gives an empty vector rather than an error.
std::vector<uint8_t> StreamBytes(KrMemStream* stream, int32_t length) {
  std::vector<uint8_t> bytes;
  if (length > 0 && stream->data() != nullptr) bytes.assign(stream->data(), stream->data() + length);
  return bytes;
}

// Copies at most 31 bytes of the face name over the plain-text defaults. Bit 0 of the style also
// picks the weight: style 1 gives 70, styles 0 and 2 give 40.
KrFontEntry Font(const char* face, int16_t size, uint8_t style, uint32_t colour) {
  KrFontEntry e = KrFontEntry::plainText();
  for (int32_t i = 0; face[i] != 0 && i < 31; ++i) e.faceName[i] = static_cast<uint8_t>(face[i]);
  e.size = size;
  e.styleBits = style;
  e.weight = (style & 1) ? 70 : 40;
  e.colour = colour;
  return e;
}

KrStyleEntry* Style(int16_t width, uint32_t line, uint32_t fill, uint8_t lineStyle = 0) {
  auto* s = new KrStyleEntry();
  s->lineWidth = width;
  s->lineColour = line;
  s->fillColour = fill;
  s->lineStyle = lineStyle;
  return s;
}

// An A4 sheet in twips, 1440 to the inch: 11906 / 1440 is about 8.27 inches, or 210 mm. The x of
// 1440 used by the samples is thus a one-inch margin.
constexpr int32_t kPageW = 11906;
constexpr int32_t kPageH = 16838;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Text lines name a font by its place in the table, so the order of the appends matters: 0 is for
// prose, 1 for the headings and 2 for the shared header line.
void StartDocument(KrRecordView* doc, uint8_t kind, const char16_t* title) {
  doc->docType = kind;
  doc->title = KrString();
  std::u16string t(title);
  doc->title.setUnicodeCodes(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()));
  doc->appendFont(Font("DejaVu Serif", 240, 0, 0x000000));
  doc->appendFont(Font("DejaVu Sans", 360, 1, 0x7F2000));
  doc->appendFont(Font("DejaVu Sans", 200, 2, 0x303030));
}

std::unique_ptr<KrObjectList> NewPage(int32_t w = kPageW, int32_t h = kPageH) {
  auto list = std::make_unique<KrObjectList>();
  list->width = w;
  list->height = h;
  return list;
}

const char16_t* const kProse[] = {
    u"La lecture d'une page ne demande pas de d\u00e9filement horizontal.",
    u"Chaque ligne garde sa police, sa taille et sa couleur.",
    u"Les mots longs comme anticonstitutionnellement restent entiers.",
    u"\u00c0 l'\u00e9cran \u00e9troit, les lignes se replient sur plusieurs lignes.",
    u"Un paragraphe se termine par une espace ins\u00e9cable.",
    u"Le lecteur cherche un mot et le s\u00e9lectionne sous le doigt.",
};

void AddProse(KrObjectList* page, int32_t top, int32_t lines) {
  for (int32_t i = 0; i < lines; ++i) {
    page->append(KmvTextLine(1440, top + i * 360, 0, 300, std::u16string(kProse[i % 6]) + u"\u00a0", 0));
  }
}

}  // namespace

// The text goes out as a 16-bit count of UTF-16 units and then the units, with no terminator. The
// default text has 15 units and takes 2 + 30 = 32 bytes. The count field limits a text to 65,535
// units.
KmvTestWriter::KmvTestWriter(const std::u16string& headerText) {
  Put16(&m_bytes, static_cast<uint32_t>(headerText.size()));
  for (char16_t c : headerText) Put16(&m_bytes, c);
}

// The block head takes 14 bytes: two single bytes, then three 32-bit fields. The payload's real
// size is written nowhere, only the lengths the caller passes.
void KmvTestWriter::rawBlock(uint8_t kind, uint8_t flag, uint32_t id, uint32_t stored, uint32_t raw,
                             const std::vector<uint8_t>& payload) {
  Put8(&m_bytes, kind);
  Put8(&m_bytes, flag);
  Put32(&m_bytes, id);
  Put32(&m_bytes, stored);
  Put32(&m_bytes, raw);
  m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
}

void KmvTestWriter::rawBytes(const std::vector<uint8_t>& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> KmvTestWriter::serialise(const KrObjectList& list) {
  KrMemStream stream(nullptr, 1024);
  const int32_t n = list.write(&stream);
  return StreamBytes(&stream, n);
}

std::vector<uint8_t> KmvTestWriter::serialiseDocument(const KrRecordView& doc) {
  KrMemStream stream(nullptr, 1024);
  const int32_t n = doc.writeDocument(&stream);
  return StreamBytes(&stream, n);
}

// KrWriteBlockBytes lays out the whole block, head included, so its output goes in through
// rawBytes; rawBlock would put a second head in front.
void KmvTestWriter::documentBlock(const KrRecordView& doc) {
  const std::vector<uint8_t> payload = serialiseDocument(doc);
  KrMemStream stream(nullptr, 1024);
  const int32_t n = KrWriteBlockBytes(&stream, kKrBlockDocument, 0, payload.data(),
                                      static_cast<int32_t>(payload.size()));
  rawBytes(StreamBytes(&stream, n));
}

// The stored and raw lengths are equal because the payload goes in as it is.
void KmvTestWriter::pageBlock(uint32_t id, const KrObjectList& list) {
  const std::vector<uint8_t> payload = serialise(list);
  rawBlock(kKrBlockPage, 1, id, static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(payload.size()),
           payload);
}

bool KmvTestWriter::save(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
  // fclose writes out what is still buffered, so its result counts as well. It stands first in the
  // condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

KrRunList* KmvTextLine(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& text, uint16_t font) {
  auto* line = new KrRunList();
  line->x = x;
  line->y = y;
  line->w = w;
  line->h = h;
  KrTextRun* run = line->appendRun();
  run->fontIndex = font;
  run->setUnits(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
  return line;
}

std::vector<uint8_t> KmvSampleBmp(int32_t w, int32_t h) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 5 gives 15 bytes of pixels and a
  // stride of 18 & ~3 = 16; the sample widths 80 and 200 need no padding.
  const int32_t stride = (3 * w + 3) & ~3;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. An 80 x 50
  // picture takes 54 + 240 * 50 = 12054 bytes.
  Put32(&out, static_cast<uint32_t>(54 + stride * h));
  Put32(&out, 0);
  Put32(&out, 54);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(w));
  // A positive height means that rows are stored from the bottom up, so y = 0 in the loop below is
  // the picture's lowest row and red grows towards the top.
  Put32(&out, static_cast<uint32_t>(h));
  Put16(&out, 1);
  Put16(&out, 24);
  Put32(&out, 0);
  Put32(&out, static_cast<uint32_t>(stride * h));
  // Pixels per metre, across and down: 2835 is 72 dots per inch.
  Put32(&out, 2835);
  Put32(&out, 2835);
  Put32(&out, 0);
  Put32(&out, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The frame is 2 pixels wide on each side. Inside it blue grows with x: at x = 40 of 80 it
      // is 255 * 40 / 79 = 129.
      const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      out.push_back(frame ? 40 : static_cast<uint8_t>(255 * x / (w > 1 ? w - 1 : 1)));  // blue
      out.push_back(frame ? 40 : static_cast<uint8_t>(160));                             // green
      out.push_back(frame ? 40 : static_cast<uint8_t>(255 * y / (h > 1 ? h - 1 : 1)));  // red
    }
    for (int32_t p = 3 * w; p < stride; ++p) out.push_back(0);
  }
  return out;
}

// A workbook's page as the sheet export makes it: a grid of 300 rows and 4
// columns of text, the page list's height and width its row and column
// counts; "Zephyr" stands alone in row 251, column C.
bool KmvWriteSheetSample(const std::string& path) {
  KrRecordView doc("");
  StartDocument(&doc, 10, u"Feuille");
  KmvTestWriter file;
  constexpr int32_t kRows = 300, kCols = 4;
  auto page = NewPage(kCols, kRows);
  auto* grid = new KrCellGrid();
  grid->rowExtent = 255;
  grid->columnExtent = 1440;
  grid->setRowCount(kRows);
  for (int32_t r = 0; r < kRows; ++r) {
    auto* row = new KrGridRow();
    for (int32_t c = 0; c < kCols; ++c) {
      auto* cell = new KrGridCell();
      // Other cells hold "L", the column letter and the row number counted from 1, from "LA1" to
      // "LD300". The one exception has no number, so a search for it finds a single cell, where
      // "LC251" would have stood.
      std::u16string t = r == 250 && c == 2 ? u"Zephyr" : u"L" + std::u16string(1, u'A' + c);
      if (!(r == 250 && c == 2)) {
        for (char ch : std::to_string(r + 1)) t.push_back(static_cast<char16_t>(ch));
      }
      cell->text.setUnicodeCodes(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()));
      row->setCell(c, cell);
    }
    grid->setRow(r, row);
  }
  page->append(grid);
  page->markLastItem();
  doc.pageCount = 1;
  file.documentBlock(doc);
  file.pageBlock(1, *page);
  return file.save(path);
}

// Each section below adds one page when its name is asked for. "mixed" runs the text, pictures,
// shapes and grid sections, so it gives four pages; "links" and "sheet" stay out of it.
bool KmvWriteSample(const std::string& name, const std::string& path) {
  if (name == "sheet") return KmvWriteSheetSample(path);
  KrRecordView doc("");
  StartDocument(&doc, 4, u"Sample");
  KmvTestWriter file;
  // Pages wait here because the document block goes first in the file, and it needs the page count
  // and the styles and pictures that the sections add.
  std::vector<std::unique_ptr<KrObjectList>> pages;
  const bool all = name == "mixed";
  if (name == "text" || all) {
    auto page = NewPage();
    page->append(KmvTextLine(1440, 1800, 0, 420, u"Un document de pages pr\u00eates\u00a0", 1));
    AddProse(page.get(), 2600, 30);
    pages.push_back(std::move(page));
  }
  if (name == "links") {
    // A page with two hyperlink areas (text areas of kind 109): the upper
    // half of the page's text column and a small one at its foot.
    auto page = NewPage();
    page->append(KmvTextLine(1440, 1800, 0, 420, u"Liens de la page\u00a0", 1));
    AddProse(page.get(), 2600, 10);
    struct Link {
      int32_t x, y, w, h;
      uint8_t value;
      const char16_t* target;
    };
    // The first area reaches from 1440 to 7440 and so covers the heading and all ten prose lines,
    // the last at 2600 + 9 * 360 = 5840. The second ends at 15120, above the page's lower edge.
    for (const Link& l : {Link{1440, 1440, 9000, 6000, 1, u"https://example.org/premier"},
                          Link{1440, 14400, 2880, 720, 2, u"https://example.org/pied"}}) {
      auto* link = new KrTextBoxRecord();
      link->x = l.x;
      link->y = l.y;
      link->w = l.w;
      link->h = l.h;
      link->value = l.value;
      const std::u16string t = l.target;
      link->text.setUnicodeCodes(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()));
      page->append(link);
    }
    pages.push_back(std::move(page));
  }
  if (name == "pictures" || all) {
    auto* small = new KrDataItem();
    const std::vector<uint8_t> a = KmvSampleBmp(80, 50);
    small->setBytes(a.data(), static_cast<int32_t>(a.size()));
    doc.appendDataItem(small);
    auto* wide = new KrDataItem();
    const std::vector<uint8_t> b = KmvSampleBmp(200, 60);
    wide->setBytes(b.data(), static_cast<int32_t>(b.size()));
    doc.appendDataItem(wide);
    auto page = NewPage();
    page->append(KmvTextLine(1440, 1800, 0, 420, u"Images\u00a0", 1));
    auto* p1 = new KrStyledBox();
    p1->x = 1440;
    p1->y = 2400;
    p1->w = 2400;
    p1->h = 1500;
    // Counted back from the end, after both pictures are in, so the index holds whatever items
    // came before. The boxes keep the pictures' proportions: 2400 x 1500 for 80 x 50, and 9000 x
    // 2700 for 200 x 60.
    p1->index = static_cast<uint16_t>(doc.dataItemCount() - 2);
    page->append(p1);
    auto* p2 = new KrStyledBox();
    p2->x = 1440;
    p2->y = 4400;
    p2->w = 9000;
    p2->h = 2700;
    p2->index = static_cast<uint16_t>(doc.dataItemCount() - 1);
    page->append(p2);
    AddProse(page.get(), 7800, 6);
    pages.push_back(std::move(page));
  }
  if (name == "shapes" || all) {
    // Read before the styles are added, so that base, base + 1 and base + 2 name the three new
    // ones even if the table already has entries.
    const uint16_t base = static_cast<uint16_t>(doc.styleCount());
    doc.appendStyle(Style(30, 0x202020, 0x4080E0));
    doc.appendStyle(Style(45, 0x2050A0, kNone));
    doc.appendStyle(Style(0, kNone, 0x40B040));
    auto page = NewPage();
    page->append(KmvTextLine(1440, 1800, 0, 420, u"Formes\u00a0", 1));
    auto* rect = new KrBasicShape();
    rect->shapeKind = KrBasicShape::kRectangle;
    rect->x = 1440;
    rect->y = 2400;
    rect->w = 3000;
    rect->h = 1800;
    rect->index = base;
    page->append(rect);
    auto* ellipse = new KrBasicShape();
    ellipse->shapeKind = 2;
    ellipse->x = 5200;
    ellipse->y = 2400;
    ellipse->w = 3000;
    ellipse->h = 1800;
    ellipse->index = base;
    // The ellipse shares the rectangle's style; opacity belongs to the shape, so the rectangle is
    // not affected.
    ellipse->opacity = 128;
    page->append(ellipse);
    auto* line = new KrBasicShape();
    line->shapeKind = KrBasicShape::kLine;
    line->x = 1440;
    line->y = 4700;
    line->w = 10400;
    line->h = 4700;
    line->index = static_cast<uint16_t>(base + 1);
    page->append(line);
    auto* poly = new KrPolygonSet();
    poly->index = static_cast<uint16_t>(base + 2);
    // All points go into one flat list, and counts tells how many belong to each polygon, here one
    // of 3. The box set below is worked out by hand from them: 6600 - 1440 = 5160 wide and 7200 -
    // 5200 = 2000 high. It must change with the points.
    const KrPoint pts[3] = {{1440, 7200}, {4000, 5200}, {6600, 7200}};
    for (const KrPoint& p : pts) poly->points.append(p);
    poly->counts.append(3);
    poly->x = 1440;
    poly->y = 5200;
    poly->w = 5160;
    poly->h = 2000;
    page->append(poly);
    // A justified text box.
    auto* open = new KrKindBox();
    KrTextBoxFormat format;
    format.alignment = KrTextBoxFormat::kJustify;
    open->setFormat(format);
    page->append(open);
    for (int32_t i = 0; i < 4; ++i) {
      std::u16string text = kProse[i];
      // Only the fourth line gets the no-break space, which makes the four lines one paragraph,
      // unlike the separate ones of AddProse.
      if (i == 3) text += u"\u00a0";
      page->append(KmvTextLine(1440, 8200 + i * 360, 9000, 300, text + u" ", 0));
    }
    auto* close = new KrKindBox();
    close->kind = KrKindBox::kTextBoxClose;
    page->append(close);
    pages.push_back(std::move(page));
  }
  if (name == "grid" || all) {
    // A grid page: the grid's place is not stored, it starts at the page's
    // corner.
    auto page = NewPage();
    auto* grid = new KrCellGrid();
    grid->rowExtent = 360;
    grid->columnExtent = 1800;
    grid->setRowCount(6);
    const char16_t* const cells[6][4] = {{u"Ville", u"Pays", u"Habitants", u"Rang"},
                                         {u"Paris", u"France", u"2 100 000", u"1"},
                                         {u"Lyon", u"France", u"520 000", u"2"},
                                         {u"Gen\u00e8ve", u"Suisse", u"200 000", u"1"},
                                         {u"Li\u00e8ge", u"Belgique", u"195 000", u"3"},
                                         {u"Qu\u00e9bec", u"Canada", u"550 000", u"2"}};
    for (int32_t r = 0; r < 6; ++r) {
      auto* row = new KrGridRow();
      for (int32_t c = 0; c < 4; ++c) {
        auto* cell = new KrGridCell();
        std::u16string t = cells[r][c];
        cell->text.setUnicodeCodes(reinterpret_cast<const uint16_t*>(t.data()), static_cast<int32_t>(t.size()));
        row->setCell(c, cell);
      }
      grid->setRow(r, row);
    }
    // Joins the first two cells of the last row, "Québec" and "Canada". Both ends of a range are
    // inclusive and count from 0.
    auto* merge = new KrMergeRange();
    merge->firstColumn = 0;
    merge->lastColumn = 1;
    merge->firstRow = merge->lastRow = 5;
    grid->merges().append(merge);
    grid->merges().build();
    page->append(grid);
    pages.push_back(std::move(page));
  }
  // An unknown name matches no section and ends here, before any file is opened.
  if (pages.empty()) return false;
  doc.pageCount = static_cast<int32_t>(pages.size());
  file.documentBlock(doc);
  if (all) {
    // A shared list the pages name by their list id, with a block of an
    // unknown kind in front of it.
    auto shared = NewPage();
    // The same number is set on each page below, before the pages are serialised; that is the only
    // tie between them and this list.
    shared->listId = 5;
    shared->append(KmvTextLine(1440, 900, 6000, 240, u"En-t\u00eate partag\u00e9", 2));
    // The lengths match the four payload bytes, so a reader can step over the block to the shared
    // list behind it.
    file.rawBlock(9, 1, 0, 4, 4, {1, 2, 3, 4});
    file.pageBlock(0, *shared);
    for (auto& page : pages) page->listId = 5;
  }
  // Page numbers start at 1, since id 0 marks a shared list.
  for (size_t i = 0; i < pages.size(); ++i) file.pageBlock(static_cast<uint32_t>(i + 1), *pages[i]);
  return file.save(path);
}
