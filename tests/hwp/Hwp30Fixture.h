// HWP 3.0 files made byte by byte for the tests and the benchmark: the
// signature, the document information, the summary and the body (deflated
// or plain) with its font tables, one style and the paragraphs given.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hwp3fix {

inline void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
inline void Set16(std::string* s, size_t at, uint32_t v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A 31-byte character shape: size in HWP units and the attribute byte.
inline std::string CharShape(uint32_t size = 250, uint8_t attributes = 0) {
  std::string s(31, '\0');
  Set16(&s, 0, size);
  for (int i = 0; i < 7; ++i) s[9 + i] = 100;  // width ratios
  s[24] = 0;                                    // black text
  s[26] = static_cast<char>(attributes);
  return s;
}

struct ParaShape {
  int16_t left = 0, right = 0, indent = 0;
  uint16_t spacing = 160;
  uint8_t align = 1;
  uint8_t columns = 1;
  uint16_t gap = 0;
  uint8_t border = 0;
  std::string bytes() const {
    std::string s(187, '\0');
    Set16(&s, 0, static_cast<uint16_t>(left));
    Set16(&s, 2, static_cast<uint16_t>(right));
    Set16(&s, 4, static_cast<uint16_t>(indent));
    Set16(&s, 6, spacing);
    s[11] = static_cast<char>(align);
    s[172] = static_cast<char>(columns);
    Set16(&s, 174, gap);
    s[181] = static_cast<char>(border);
    return s;
  }
};

// A text code as the format stores it.
inline std::string Code(uint16_t c) {
  std::string s;
  Put16(&s, c);
  return s;
}

// A special character: its code, its data, and the positions it takes.
struct Item {
  std::string bytes;
  uint32_t positions;
};
inline Item Text(const std::u16string& ascii) {
  Item it{"", 0};
  for (char16_t c : ascii) {
    it.bytes += Code(c);
    ++it.positions;
  }
  return it;
}
inline Item Hwp(uint16_t code) { return Item{Code(code), 1}; }
inline Item Tab() { return Item{Code(9) + std::string(6, '\0'), 4}; }

// A paragraph: header, optional shape, text. `special` marks text that holds
// special characters (read code by code).
inline std::string Paragraph(const std::vector<Item>& items, const ParaShape* shape = nullptr,
                      bool special = false, uint8_t breaks = 0, uint8_t style = 0,
                      const std::string& rep = CharShape()) {
  uint32_t n = 1;
  std::string text;
  for (const Item& it : items) {
    text += it.bytes;
    n += it.positions;
  }
  text += Code(13);
  std::string h;
  h.push_back(shape != nullptr ? 0 : 1);
  Put16(&h, n);
  Put16(&h, 0);  // lines
  h.push_back(0);
  h.push_back(static_cast<char>(breaks));
  Put32(&h, special ? 1 : 0);
  h.push_back(static_cast<char>(style));
  h += rep;
  if (shape != nullptr) h += shape->bytes();
  return h + text;
}
inline std::string ListEnd() { return std::string(43, '\0'); }

// A box (special character 10) of one row of cells, each with its text.
inline Item Box(const std::vector<std::u16string>& cells, uint16_t declared = 0) {
  std::string s = Code(10) + std::string(6, '\0');
  std::string head(84, '\0');
  Set16(&head, 42, 1800 * static_cast<uint32_t>(cells.size()));
  Set16(&head, 44, 900);
  Set16(&head, 80, declared != 0 ? declared : static_cast<uint16_t>(cells.size()));
  s += head;
  if (declared != 0) return Item{s, 4};
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string r(27, '\0');
    Set16(&r, 4, static_cast<uint32_t>(1800 * i));
    Set16(&r, 8, 1800);
    Set16(&r, 10, 900);
    s += r;
  }
  ParaShape plain;
  for (const std::u16string& c : cells) s += Paragraph({Text(c)}, &plain) + ListEnd();
  s += ListEnd();  // caption
  return Item{s, 4};
}

inline std::string Deflate(const std::string& raw) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, raw.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The body's font tables and one style ("Body"), then the paragraphs.
inline std::string Body(const std::string& paragraphs) {
  std::string b;
  for (int t = 0; t < 7; ++t) {
    Put16(&b, 2);
    std::string a(40, '\0'), c(40, '\0');
    a.replace(0, 1, "X");
    const std::string face = t == 1 ? "Times" : "Batang";
    c.replace(0, face.size(), face);
    b += a + c;
  }
  Put16(&b, 1);
  std::string name(20, '\0');
  name.replace(0, 4, "Body");
  ParaShape plain;
  b += name + CharShape() + plain.bytes();
  return b + paragraphs;
}

struct FileOptions {
  bool compressed = true;
  uint8_t byte125 = 1;
  uint16_t password = 0;
  uint16_t infoBlock = 0;
  uint8_t paper = 2;  // the paper kind byte
};

inline std::string File(const std::string& body, const FileOptions& o = FileOptions()) {
  std::string f("HWP Document File V3.00 \x1A\x01\x02\x03\x04\x05", 30);
  std::string info(128, '\0');
  info[4] = static_cast<char>(o.paper);
  Set16(&info, 6, 21044);  // 297 mm
  Set16(&info, 8, 14882);  // 210 mm
  for (int at = 10; at <= 16; at += 2) Set16(&info, static_cast<size_t>(at), 1800);
  Set16(&info, 18, 900);
  Set16(&info, 20, 900);
  Set16(&info, 96, o.password);
  info[124] = o.compressed ? 1 : 0;
  info[125] = static_cast<char>(o.byte125);
  Set16(&info, 126, o.infoBlock);
  f += info + std::string(1008, '\0') + std::string(o.infoBlock, 'i');
  return f + (o.compressed ? Deflate(body) : body);
}

}  // namespace hwp3fix
