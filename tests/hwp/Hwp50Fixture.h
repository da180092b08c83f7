// Test fixture: small HWP 5.0 documents written record by record. A
// document is a compound file of "FileHeader", "DocInfo" and a "BodyText"
// storage of "Section%d" streams; streams are stored plain (flags 0) unless
// `compressed` asks for raw deflate. A distribution document (flags bit 2)
// keeps its sections sealed in a "ViewText" storage instead.
#pragma once

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hwp/Hwp50Distribution.h"
#include "tests/storage/CfbBuilder.h"

namespace hwpfix {

inline void Le16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Le32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Units(std::string* s, const std::u16string& text) {
  for (char16_t c : text) Le16(s, c);
}

inline std::string Record(uint32_t tag, uint32_t level, const std::string& data) {
  std::string s;
  const uint32_t size = static_cast<uint32_t>(data.size());
  if (size >= 0xFFF) {
    Le32(&s, tag | (level << 10) | (0xFFFu << 20));
    Le32(&s, size);
  } else {
    Le32(&s, tag | (level << 10) | (size << 20));
  }
  return s + data;
}

inline std::string FileHeader(uint32_t flags, uint32_t version = 0x05000300u) {
  std::string s(32, '\0');
  std::memcpy(&s[0], "HWP Document File", 17);
  Le32(&s, version);
  Le32(&s, flags);
  s.resize(256, '\0');
  return s;
}

struct CharShape {
  int32_t baseSize = 1000;
  uint32_t property = 0;
  uint32_t textColour = 0;
  uint32_t shadeColour = 0xFFFFFFFFu;
  uint16_t hangulFace = 0;
  uint16_t latinFace = 0;
};

struct ParaShape {
  uint32_t property1 = 0;
  int32_t left = 0, right = 0, indent = 0, above = 0, below = 0;  // stored values
  int32_t lineSpacing = 160;
  uint16_t numberingId = 0;
};

inline std::string CharShapeRecord(const CharShape& c) {
  std::string d;
  Le16(&d, c.hangulFace);
  Le16(&d, c.latinFace);
  for (int i = 2; i < 7; ++i) Le16(&d, 0);
  d.append(7, static_cast<char>(100));  // ratios
  d.append(7, '\0');                    // spacings
  d.append(7, static_cast<char>(100));  // relative sizes
  d.append(7, '\0');                    // offsets
  Le32(&d, static_cast<uint32_t>(c.baseSize));
  Le32(&d, c.property);
  d.append(2, '\0');  // shadow offsets
  Le32(&d, c.textColour);
  Le32(&d, 0);  // underline colour
  Le32(&d, c.shadeColour);
  Le32(&d, 0);  // shadow colour
  Le16(&d, 0);  // border fill
  return Record(21, 1, d);
}

inline std::string ParaShapeRecord(const ParaShape& p) {
  std::string d;
  Le32(&d, p.property1);
  for (int32_t v : {p.left, p.right, p.indent, p.above, p.below, p.lineSpacing}) {
    Le32(&d, static_cast<uint32_t>(v));
  }
  Le16(&d, 0);  // tab definition
  Le16(&d, p.numberingId);
  for (int i = 0; i < 5; ++i) Le16(&d, 0);
  return Record(25, 1, d);
}

// A border fill: the four sides (kind, width code) in one colour, and a
// solid background unless `back` is 0xFFFFFFFF.
inline std::string BorderFillRecord(uint8_t kind, uint8_t width, uint32_t colour, uint32_t back) {
  std::string d;
  Le16(&d, 0);
  for (int i = 0; i < 5; ++i) {
    d.push_back(static_cast<char>(i < 4 ? kind : 0));
    d.push_back(static_cast<char>(width));
    Le32(&d, colour);
  }
  if (back == 0xFFFFFFFFu) {
    Le32(&d, 0);
  } else {
    Le32(&d, 1);
    Le32(&d, back);
    Le32(&d, 0);
    Le32(&d, 0xFFFFFFFFu);
  }
  return Record(20, 1, d);
}

inline std::string FaceRecord(const std::u16string& name) {
  std::string d;
  d.push_back('\0');
  Le16(&d, static_cast<uint32_t>(name.size()));
  Units(&d, name);
  return Record(19, 1, d);
}

struct DocInfo {
  uint16_t sections = 1;
  std::vector<std::u16string> hangulFaces{u"Batang"};
  std::vector<std::u16string> latinFaces{u"Times"};
  std::vector<CharShape> charShapes{CharShape()};
  std::vector<ParaShape> paraShapes{ParaShape()};
  std::string extra;  // further records (numberings, bullets), as given

  std::string bytes() const {
    std::string props;
    Le16(&props, sections);
    props.append(24, '\0');
    std::string ids;
    const uint32_t counts[15] = {0,
                                 static_cast<uint32_t>(hangulFaces.size()),
                                 static_cast<uint32_t>(latinFaces.size()),
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<uint32_t>(charShapes.size()),
                                 0,
                                 0,
                                 0,
                                 static_cast<uint32_t>(paraShapes.size()),
                                 0};
    for (uint32_t c : counts) Le32(&ids, c);
    std::string s = Record(16, 0, props) + Record(17, 0, ids);
    for (const auto& f : hangulFaces) s += FaceRecord(f);
    for (const auto& f : latinFaces) s += FaceRecord(f);
    for (const auto& c : charShapes) s += CharShapeRecord(c);
    for (const auto& p : paraShapes) s += ParaShapeRecord(p);
    return s + extra;
  }
};

// A style of that name over paragraph and character shapes.
inline std::string StyleRecord(const std::u16string& name, uint16_t paraShape, uint16_t charShape) {
  std::string d;
  Le16(&d, static_cast<uint32_t>(name.size()));
  Units(&d, name);
  Le16(&d, 0);  // no English name
  d.push_back('\0');
  d.push_back('\0');
  Le16(&d, 0x412);
  Le16(&d, paraShape);
  Le16(&d, charShape);
  return Record(26, 1, d);
}

// A numbering of seven levels with the formats given (the rest empty) and
// the number format code of each level.
inline std::string NumberingRecord(const std::vector<std::u16string>& formats, uint32_t style = 0) {
  std::string d;
  for (size_t i = 0; i < 7; ++i) {
    Le32(&d, style << 5);
    Le16(&d, 0);
    Le16(&d, 50);
    Le32(&d, 0xFFFFFFFFu);
    const std::u16string f = i < formats.size() ? formats[i] : std::u16string();
    Le16(&d, static_cast<uint32_t>(f.size()));
    Units(&d, f);
  }
  Le16(&d, 1);
  return Record(23, 1, d);
}

inline std::string BulletRecord(uint16_t character) {
  std::string d;
  Le32(&d, 0);
  Le16(&d, 0);
  Le16(&d, 50);
  Le32(&d, 0xFFFFFFFFu);
  Le16(&d, character);
  return Record(24, 1, d);
}

// An extended control in paragraph text: its code, the id's two halves, four
// units and the code again.
inline std::u16string Control(uint16_t code, uint32_t id) {
  std::u16string s;
  s.push_back(code);
  s.push_back(static_cast<char16_t>(id & 0xFFFF));
  s.push_back(static_cast<char16_t>(id >> 16));
  s.append(4, u'\0');
  s.push_back(code);
  return s;
}

constexpr uint32_t Id(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) |
         (static_cast<uint32_t>(c) << 8) | static_cast<uint32_t>(d);
}

struct Run {
  uint32_t start;
  uint32_t shape;
};

// One paragraph at `level`: header, text (with its end mark), runs. `extra`
// follows (control records at level + 1 and their children).
inline std::string Paragraph(uint32_t level, const std::u16string& text,
                             const std::vector<Run>& runs = {{0, 0}}, uint16_t paraShape = 0,
                             uint8_t breakKind = 0, const std::string& extra = "",
                             uint8_t style = 0) {
  std::u16string full = text + u"\r";
  std::string h;
  Le32(&h, static_cast<uint32_t>(full.size()));
  Le32(&h, 0);  // control mask
  Le16(&h, paraShape);
  h.push_back(static_cast<char>(style));
  h.push_back(static_cast<char>(breakKind));
  Le16(&h, static_cast<uint32_t>(runs.size()));
  Le16(&h, 0);  // range tags
  Le16(&h, 0);  // line segments
  Le32(&h, 0);  // instance id
  std::string t;
  Units(&t, full);
  std::string r;
  for (const Run& run : runs) {
    Le32(&r, run.start);
    Le32(&r, run.shape);
  }
  std::string s = Record(66, level, h) + Record(67, level + 1, t);
  if (!runs.empty()) s += Record(68, level + 1, r);
  return s + extra;
}

// One line of a paragraph as its writer laid it out: the position of its
// first character, its top and column start (HWPUNITs) and its flags (bit 0
// the first line of a page, bit 1 of a column).
struct Segment {
  uint32_t textStart;
  int32_t top;
  int32_t column;
  uint32_t flags;
};

// A paragraph like Paragraph()'s, with a break kind, laid out in the lines
// given.
inline std::string SegmentedParagraph(uint32_t level, const std::u16string& text,
                                      const std::vector<Segment>& lines, uint8_t breakKind = 0,
                                      const std::string& extra = "", uint16_t paraShape = 0) {
  std::string p = Paragraph(level, text, {{0, 0}}, paraShape, breakKind);
  // The header's line-segment count, then the segments after the runs.
  const size_t at = 4 + 16;  // past the record header
  p[at] = static_cast<char>(lines.size() & 0xFF);
  p[at + 1] = static_cast<char>(lines.size() >> 8);
  std::string seg;
  for (const Segment& l : lines) {
    Le32(&seg, l.textStart);
    Le32(&seg, static_cast<uint32_t>(l.top));
    for (int i = 0; i < 4; ++i) Le32(&seg, 1000);  // heights, baseline, spacing
    Le32(&seg, static_cast<uint32_t>(l.column));
    Le32(&seg, 20000);  // width
    Le32(&seg, l.flags);
  }
  return p + Record(69, level + 1, seg) + extra;
}

// A paragraph like Paragraph()'s whose writer laid it out in lines: one
// line segment for each (top, column start) given, in HWPUNITs.
inline std::string LinedParagraph(uint32_t level, const std::u16string& text,
                                  const std::vector<std::pair<int32_t, int32_t>>& lines,
                                  const std::string& extra = "") {
  std::vector<Segment> segments;
  for (const auto& l : lines) segments.push_back({0, l.first, l.second, 0});
  return SegmentedParagraph(level, text, segments, 0, extra);
}

// The section definition control with its page definition (HWPUNITs).
inline std::string SectionDef(uint32_t level, uint32_t width, uint32_t height, uint32_t margin,
                              uint32_t property = 0) {
  std::string c;
  Le32(&c, Id('s', 'e', 'c', 'd'));
  c.append(20, '\0');
  std::string p;
  for (uint32_t v : {width, height, margin, margin, margin, margin, 0u, 0u, 0u}) Le32(&p, v);
  Le32(&p, property);
  return Record(71, level, c) + Record(73, level + 1, p);
}

// A column definition ("cold"): `count` columns of equal width with the gap
// (HWPUNITs), or, with `widths`, columns of those fractions of 32,768; the
// line between them of a kind (0 none), width code and colour.
inline std::string ColumnDef(uint32_t level, uint32_t count, uint16_t gap,
                             const std::vector<uint16_t>& widths = {}, uint8_t separatorKind = 0,
                             uint8_t separatorWidth = 0, uint32_t separatorColour = 0) {
  std::string c;
  Le32(&c, Id('c', 'o', 'l', 'd'));
  const uint32_t property = (count << 2) | (widths.empty() ? 0x1000u : 0u);
  Le16(&c, property);
  Le16(&c, gap);
  if (!widths.empty()) {
    for (size_t i = 0; i < widths.size(); ++i) {
      Le16(&c, widths[i]);
      if (i + 1 < widths.size()) Le16(&c, gap);
    }
  }
  Le16(&c, 0);
  c.push_back(static_cast<char>(separatorKind));
  c.push_back(static_cast<char>(separatorWidth));
  Le32(&c, separatorColour);
  return Record(71, level, c);
}

// A control whose list holds one paragraph: a header ("head"), footer
// ("foot"), footnote ("fn  ") or endnote ("en  ").
// Its control record and list header, for a caller that writes the one
// paragraph itself (one holding shapes).
inline std::string ListControlHead(uint32_t level, uint32_t id, uint32_t property = 0) {
  std::string c;
  Le32(&c, id);
  Le32(&c, property);
  std::string list;
  Le32(&list, 1);
  Le32(&list, 0);
  list.append(8, '\0');
  return Record(71, level, c) + Record(72, level + 1, list);
}
inline std::string ListControl(uint32_t level, uint32_t id, const std::u16string& text,
                               uint32_t property = 0) {
  return ListControlHead(level, id, property) + Paragraph(level + 1, text);
}

// A control of its id and property word alone ("atno", "pgnp"), with the
// three further values and the dash character of "pgnp".
inline std::string PlainControl(uint32_t level, uint32_t id, uint32_t property, uint16_t dash = 0) {
  std::string c;
  Le32(&c, id);
  Le32(&c, property);
  for (int i = 0; i < 3; ++i) Le16(&c, 0);
  Le16(&c, dash);
  return Record(71, level, c);
}

// `pages`: 0 every page, 1 even pages, 2 odd pages.
inline std::string HeaderFooter(uint32_t level, bool footer, const std::u16string& text,
                                uint32_t pages = 0) {
  return ListControl(level, footer ? Id('f', 'o', 'o', 't') : Id('h', 'e', 'a', 'd'), text, pages);
}

// A table control's header and table record: rows x columns cells in an
// object of that size (HWPUNITs) placed as `property` says, with inner
// margins of `margin` and the table's border fill.
inline std::string TableHead(uint32_t level, int16_t rows, int16_t columns, uint32_t width,
                             uint32_t height, uint32_t property, uint16_t margin, uint16_t fill) {
  std::string c;
  Le32(&c, Id('t', 'b', 'l', ' '));
  Le32(&c, property);
  Le32(&c, 0);
  Le32(&c, 0);
  Le32(&c, width);
  Le32(&c, height);
  c.append(20, '\0');
  std::string t;
  Le32(&t, 0);
  Le16(&t, static_cast<uint16_t>(rows));
  Le16(&t, static_cast<uint16_t>(columns));
  Le16(&t, 0);
  for (int i = 0; i < 4; ++i) Le16(&t, margin);
  for (int r = 0; r < rows; ++r) Le16(&t, static_cast<uint16_t>(columns));
  Le16(&t, fill);
  return Record(71, level, c) + Record(77, level + 1, t);
}

// A table control of rows x columns whose cells hold "r,c" texts (or the
// given inner bytes for cell 0, at the cell's paragraph level).
// `property`: the object's placement word (by default against the
// paragraph and the column, as writers set tables; bit 0 as a character).
inline std::string Table(uint32_t level, int16_t rows, int16_t columns,
                         const std::string& innerOfFirst = "", uint16_t borderFill = 0,
                         uint32_t property = 0x210) {
  std::string s = TableHead(level, rows, columns, 7200, 1000, property, 0, 0);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      std::string l;
      Le32(&l, 1);
      Le32(&l, 0);
      Le16(&l, static_cast<uint16_t>(k));
      Le16(&l, static_cast<uint16_t>(r));
      Le16(&l, 1);
      Le16(&l, 1);
      Le32(&l, 3600);
      Le32(&l, 1000);
      for (int i = 0; i < 4; ++i) Le16(&l, 0);
      Le16(&l, borderFill);
      Le32(&l, 3600);
      s += Record(72, level + 1, l);
      std::u16string text;
      text.push_back(static_cast<char16_t>(u'0' + r));
      text.push_back(u',');
      text.push_back(static_cast<char16_t>(u'0' + k));
      if (r == 0 && k == 0 && !innerOfFirst.empty()) {
        s +=
            Paragraph(level + 1, Control(11, Id('t', 'b', 'l', ' ')), {{0, 0}}, 0, 0, innerOfFirst);
      } else {
        s += Paragraph(level + 1, text);
      }
    }
  }
  return s;
}

// A cell of Grid(): its text (one paragraph of that paragraph shape), its
// list property (bits 5-6 the vertical alignment) and border fill; with
// `lines`, the paragraph as its writer laid it out in them (the first
// character shape throughout).
struct GridCell {
  std::u16string text;
  uint32_t property = 0;
  uint16_t borderFill = 0;
  uint16_t paraShape = 0;
  uint32_t charShape = 0;
  std::vector<Segment> lines;
};

// A table control of rows x columns cells of one size (HWPUNITs), row by
// row from `cells`, with inner margins of `margin` and the placement word
// `property` (bit 0 as a character).
inline std::string Grid(uint32_t level, int16_t rows, int16_t columns,
                        const std::vector<GridCell>& cells, uint32_t cellWidth, uint32_t cellHeight,
                        uint32_t property = 0x211, uint16_t margin = 141, uint16_t tableFill = 0) {
  std::string s = TableHead(level, rows, columns, cellWidth * static_cast<uint32_t>(columns),
                            cellHeight * static_cast<uint32_t>(rows), property, margin, tableFill);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      const size_t at = static_cast<size_t>(r * columns + k);
      const GridCell cell = at < cells.size() ? cells[at] : GridCell();
      std::string l;
      Le32(&l, 1);
      Le32(&l, cell.property);
      Le16(&l, static_cast<uint16_t>(k));
      Le16(&l, static_cast<uint16_t>(r));
      Le16(&l, 1);
      Le16(&l, 1);
      Le32(&l, cellWidth);
      Le32(&l, cellHeight);
      for (int i = 0; i < 4; ++i) Le16(&l, margin);
      Le16(&l, cell.borderFill);
      Le32(&l, cellWidth);
      s += Record(72, level + 1, l);
      s += cell.lines.empty()
               ? Paragraph(level + 1, cell.text, {{0, cell.charShape}}, cell.paraShape)
               : SegmentedParagraph(level + 1, cell.text, cell.lines, 0, "", cell.paraShape);
    }
  }
  return s;
}

inline std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A binary-data item record: embedded (kind 1) with its number and
// extension, or a link (kind 0) to the path.
inline std::string BinItemRecord(uint16_t kind, uint16_t number, const std::u16string& text,
                                 uint16_t compression = 0) {
  std::string d;
  Le16(&d, static_cast<uint32_t>(kind | (compression << 4)));
  if (kind == 0) {
    Le16(&d, static_cast<uint32_t>(text.size()));
    Units(&d, text);
    Le16(&d, 0);
  } else {
    Le16(&d, number);
    Le16(&d, static_cast<uint32_t>(text.size()));
    Units(&d, text);
  }
  return Record(18, 1, d);
}

// A drawing object ("gso ") holding a picture of bin item `binId`, at
// `level`: the control (property word, offsets and size in HWPUNITs), the
// shape component and the picture record with its crop (image units,
// left, top, right, bottom of a 1000 x 1000 picture) and, with `original`,
// the picture's own width and height closing the record, in which the crop
// is counted.
inline std::string PictureControl(uint32_t level, uint32_t property, int32_t x, int32_t y,
                                  uint32_t width, uint32_t height, uint16_t binId,
                                  const int32_t crop[4] = nullptr, const int32_t original[2] = nullptr,
                                  const int16_t margins[4] = nullptr,
                                  const uint32_t border[4] = nullptr) {
  std::string c;
  Le32(&c, Id('g', 's', 'o', ' '));
  Le32(&c, property);
  Le32(&c, static_cast<uint32_t>(y));
  Le32(&c, static_cast<uint32_t>(x));
  Le32(&c, width);
  Le32(&c, height);
  Le32(&c, 0);  // z-order
  // Outer margins: left, right, top, bottom.
  for (int i = 0; i < 4; ++i) Le16(&c, margins != nullptr ? static_cast<uint16_t>(margins[i]) : 0);
  Le32(&c, 1);  // instance id
  std::string component;
  Le32(&component, Id('$', 'p', 'i', 'c'));
  Le32(&component, Id('$', 'p', 'i', 'c'));
  component.append(88, '\0');
  std::string pic;
  // The border: colour, thickness, property (line type), transparency.
  for (int i = 0; i < 3; ++i) Le32(&pic, border != nullptr ? border[i] : 0);
  for (int32_t v : {0, 0, 1000, 0, 1000, 1000, 0, 1000}) Le32(&pic, static_cast<uint32_t>(v));
  const int32_t whole[4] = {0, 0, 1000, 1000};
  for (int i = 0; i < 4; ++i) Le32(&pic, static_cast<uint32_t>((crop != nullptr ? crop : whole)[i]));
  for (int i = 0; i < 4; ++i) Le16(&pic, 0);
  pic.append(3, '\0');  // brightness, contrast, effect
  Le16(&pic, binId);
  pic.push_back(static_cast<char>(border != nullptr ? border[3] : 0));
  if (original != nullptr) {
    Le32(&pic, 1);  // instance id
    Le32(&pic, 0);  // no effects
    Le32(&pic, static_cast<uint32_t>(original[0]));
    Le32(&pic, static_cast<uint32_t>(original[1]));
  }
  return Record(71, level, c) + Record(76, level + 1, component) + Record(85, level + 2, pic);
}

// A drawing object holding a drawn shape of kind ("$rec", "$ell", "$lin")
// at `level`, floating against the paper at (x, y) with the size given
// (HWPUNITs), or placed as `property` says: line colour and type, a solid
// fill unless `back` is 0xFFFFFFFF, the kind's own record (`kindRecord`,
// tag and data) and, with `text`, a text box holding it.
inline std::string ShapeControl(uint32_t level, uint32_t kind, uint32_t x, uint32_t y,
                                uint32_t width, uint32_t height, uint32_t lineColour,
                                uint32_t lineType, uint32_t back, uint32_t tag,
                                const std::string& kindRecord, const std::u16string& text = u"",
                                uint32_t property = 0) {
  std::string c;
  Le32(&c, Id('g', 's', 'o', ' '));
  Le32(&c, property);
  Le32(&c, y);
  Le32(&c, x);
  Le32(&c, width);
  Le32(&c, height);
  c.append(16, '\0');
  std::string component;
  Le32(&component, kind);
  Le32(&component, kind);
  component.append(42, '\0');
  Le16(&component, 1);  // one matrix pair
  component.append(48 + 96, '\0');
  Le32(&component, lineColour);
  Le32(&component, 3);  // thickness code: 0.2 mm
  Le32(&component, lineType);
  component.push_back('\0');
  Le32(&component, back == 0xFFFFFFFFu ? 0 : 1);
  if (back != 0xFFFFFFFFu) {
    Le32(&component, back);
    Le32(&component, 0);
    Le32(&component, 0xFFFFFFFFu);
  }
  std::string s = Record(71, level, c) + Record(76, level + 1, component);
  if (!text.empty()) {
    std::string list;
    Le32(&list, 1);
    Le32(&list, 0);
    for (int i = 0; i < 4; ++i) Le16(&list, 500);
    Le32(&list, 0);
    s += Record(72, level + 2, list) + Paragraph(level + 2, text);
  }
  return s + Record(tag, level + 2, kindRecord);
}

// The distribution record of the seed (its other bytes a fixed pattern).
inline std::string DistributionData(uint32_t seed) {
  std::string data;
  Le32(&data, seed);
  for (uint32_t i = 4; i < 256; ++i) data.push_back(static_cast<char>((i * 7) & 0xFF));
  return data;
}

// A view-text section stream: the distribution record, then the stored
// section in AES-128 ECB blocks (the last one filled with zeros).
inline std::string Sealed(const std::string& stored, uint32_t seed = 0x12345678u) {
  const std::string data = DistributionData(seed);
  uint8_t key[16];
  Hwp50DistributionKey(reinterpret_cast<const uint8_t*>(data.data()), key);
  std::string plain = stored;
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string sealed(plain.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(&sealed[0]), &n,
                    reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int>(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  return Record(28, 0, data) + sealed;
}

// The compound file of a document, with the "BinData" streams given (name,
// bytes; stored as the document's streams are).
inline std::string Document(const std::string& docInfo, const std::vector<std::string>& sections,
                            uint32_t flags = 0,
                            const std::vector<std::pair<std::string, std::string>>& binData = {},
                            uint32_t version = 0x05000300u) {
  const bool compressed = (flags & 1) != 0;
  auto stored = [compressed](const std::string& s) { return compressed ? Deflate(s) : s; };
  std::vector<cfb::Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  entries[0].child = 1;
  cfb::Entry header;
  header.name = u"FileHeader";
  header.data = FileHeader(flags, version);
  header.right = 2;
  entries.push_back(header);
  cfb::Entry info;
  info.name = u"DocInfo";
  info.data = stored(docInfo);
  info.right = 3;
  entries.push_back(info);
  const bool distribution = (flags & 4) != 0;
  cfb::Entry body;
  body.name = distribution ? u"ViewText" : u"BodyText";
  body.type = 1;
  body.child = sections.empty() ? cfb::kNone : 4;
  entries.push_back(body);
  for (size_t i = 0; i < sections.size(); ++i) {
    cfb::Entry s;
    const std::string name = "Section" + std::to_string(i);
    s.name = std::u16string(name.begin(), name.end());
    s.data = distribution ? Sealed(stored(sections[i])) : stored(sections[i]);
    s.right = i + 1 < sections.size() ? static_cast<uint32_t>(5 + i) : cfb::kNone;
    entries.push_back(s);
  }
  if (!binData.empty()) {
    entries[3].right = static_cast<uint32_t>(entries.size());
    cfb::Entry storage;
    storage.name = u"BinData";
    storage.type = 1;
    storage.child = static_cast<uint32_t>(entries.size() + 1);
    entries.push_back(storage);
    for (size_t i = 0; i < binData.size(); ++i) {
      cfb::Entry item;
      item.name = std::u16string(binData[i].first.begin(), binData[i].first.end());
      item.data = stored(binData[i].second);
      item.right = i + 1 < binData.size() ? static_cast<uint32_t>(entries.size() + 1) : cfb::kNone;
      entries.push_back(item);
    }
  }
  return cfb::Build(entries).bytes;
}

}  // namespace hwpfix
