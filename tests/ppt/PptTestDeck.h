// A binary presentation built in memory record by record: the document
// stream (document container, one master, slides, persist directory, user
// edit), the current-user atom and a pictures stream, for the PPT reader's
// tests and benchmark.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ppt/binary/PptImporter.h"
#include "ppt/binary/PptRecord.h"

namespace ppt_test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void append(Bytes* b, const Bytes& more) { b->insert(b->end(), more.begin(), more.end()); }

// One record: version, instance, type and body.
inline Bytes rec(uint16_t type, const Bytes& body, uint16_t instance = 0, uint16_t version = 0) {
  Bytes out;
  put16(&out, static_cast<uint16_t>((instance << 4) | (version & 0xF)));
  put16(&out, type);
  put32(&out, static_cast<uint32_t>(body.size()));
  append(&out, body);
  return out;
}
inline Bytes box(uint16_t type, const std::vector<Bytes>& children, uint16_t instance = 0) {
  Bytes body;
  for (const Bytes& c : children) append(&body, c);
  return rec(type, body, instance, 0xF);
}
inline Bytes words(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) put32(&out, v);
  return out;
}
inline Bytes utf16(const std::u16string& s) {
  Bytes out;
  for (char16_t c : s) put16(&out, c);
  return out;
}

inline Bytes documentAtom(int32_t w, int32_t h, uint8_t omitTitlePlace = 0) {
  Bytes b = words({static_cast<uint32_t>(w), static_cast<uint32_t>(h), 3240, 4320, 1, 2, 0, 0});
  put16(&b, 1);  // first slide number
  put16(&b, 0);
  // Save with fonts, omit title place, right to left, show comments.
  append(&b, Bytes{0, omitTitlePlace, 0, 0});
  return rec(kPptDocumentAtom, b);
}
inline Bytes fontEntity(const std::u16string& name) {
  Bytes b = utf16(name);
  b.resize(64, 0);
  append(&b, Bytes{0, 0, 0, 0});
  return rec(kPptFontEntityAtom, b);
}
inline Bytes slideAtom(uint32_t masterId, uint16_t flags, uint32_t layout = 0) {
  Bytes b = words({layout, 0, 0, masterId, 0});
  put16(&b, flags);
  put16(&b, 0);
  return rec(kPptSlideAtom, b);
}
inline Bytes fsp(uint16_t type, uint32_t spid, uint32_t flags) { return rec(kPptFsp, words({spid, flags}), type, 2); }
inline Bytes anchor16(int16_t top, int16_t left, int16_t right, int16_t bottom) {
  Bytes b;
  put16(&b, static_cast<uint16_t>(top));
  put16(&b, static_cast<uint16_t>(left));
  put16(&b, static_cast<uint16_t>(right));
  put16(&b, static_cast<uint16_t>(bottom));
  return rec(kPptClientAnchor, b);
}
inline Bytes fopt(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  Bytes b;
  for (const auto& p : props) {
    put16(&b, p.first);
    put32(&b, p.second);
  }
  return rec(kPptFopt, b, static_cast<uint16_t>(props.size()), 3);
}
inline Bytes textBox(const std::u16string& text, const Bytes& styleBody, uint32_t textType = 4) {
  std::vector<Bytes> kids = {rec(kPptTextHeaderAtom, words({textType})), rec(kPptTextCharsAtom, utf16(text))};
  if (!styleBody.empty()) kids.push_back(rec(kPptStyleTextPropAtom, styleBody));
  return box(kPptClientTextbox, kids);
}
inline Bytes patriarch() { return box(kPptSpContainer, {fsp(0, 1024, 0x5)}); }
inline Bytes drawing(const std::vector<Bytes>& shapes) {
  std::vector<Bytes> group = {patriarch()};
  group.insert(group.end(), shapes.begin(), shapes.end());
  return box(kPptDrawing, {box(kPptDgContainer, {rec(kPptFdg, words({2, 1025}), 1), box(kPptSpgrContainer, group)})});
}

// A document stream in memory: the document container, a master, slides,
// the persist directory and the user edit; with the current-user bytes.
struct Deck {
  Bytes stream;
  Bytes user;
  Bytes pictures;
  std::vector<Bytes> slides;         // slide containers
  // More persisted records after the slides (persist ids 3 + slide count
  // onwards), such as embedded objects' storages.
  std::vector<Bytes> persisted;
  Bytes master = box(kPptMainMaster, {slideAtom(0, 0)});
  std::vector<Bytes> documentExtra;  // more records of the document container
  std::vector<Bytes> environmentExtra;  // more records of its environment
  int32_t width = 5760, height = 4320;
  uint8_t omitTitlePlace = 0;        // the document atom's "don't show on title slide"
  uint32_t loopEdit = 0;             // 1: the edit names itself as the one before
  uint32_t documentLength = 0;       // non-zero: the document header's stored length
  uint32_t directoryShift = 0;       // added to every persisted offset
  uint16_t lastView = 1;             // the user edit's last view

  Bytes environment() const {
    std::vector<Bytes> kids = {box(kPptFontCollection, {fontEntity(u"Arial"), fontEntity(u"Wingdings")})};
    kids.insert(kids.end(), environmentExtra.begin(), environmentExtra.end());
    return box(kPptEnvironment, kids);
  }

  void build() {
    std::vector<Bytes> lists;
    Bytes masters = box(kPptSlideListWithText, {rec(kPptSlidePersistAtom, words({2, 0, 0, 0x80000000, 0}))}, 1);
    std::vector<Bytes> entries;
    for (size_t i = 0; i < slides.size(); ++i) {
      entries.push_back(rec(kPptSlidePersistAtom, words({static_cast<uint32_t>(3 + i), 0, 0, 256 + uint32_t(i), 0})));
    }
    std::vector<Bytes> kids = {documentAtom(width, height, omitTitlePlace),
                               environment(),
                               masters, box(kPptSlideListWithText, entries, 0)};
    kids.insert(kids.end(), documentExtra.begin(), documentExtra.end());
    Bytes document = box(kPptDocument, kids);
    if (documentLength != 0) {
      for (int k = 0; k < 4; ++k) document[4 + k] = static_cast<uint8_t>(documentLength >> (8 * k));
    }
    stream.clear();
    std::vector<uint32_t> offsets;
    offsets.push_back(0);
    append(&stream, document);
    offsets.push_back(static_cast<uint32_t>(stream.size()));
    append(&stream, master);
    for (const Bytes& s : slides) {
      offsets.push_back(static_cast<uint32_t>(stream.size()));
      append(&stream, s);
    }
    for (const Bytes& p : persisted) {
      offsets.push_back(static_cast<uint32_t>(stream.size()));
      append(&stream, p);
    }
    const uint32_t dirAt = static_cast<uint32_t>(stream.size());
    Bytes dir;
    put32(&dir, 1u | (static_cast<uint32_t>(offsets.size()) << 20));
    for (uint32_t o : offsets) put32(&dir, o + directoryShift);
    append(&stream, rec(kPptPersistDirectoryAtom, dir));
    const uint32_t editAt = static_cast<uint32_t>(stream.size());
    Bytes edit = words({256, 0x03000000, loopEdit != 0 ? editAt : 0, dirAt, 1, uint32_t(offsets.size() + 1)});
    put16(&edit, lastView);
    put16(&edit, 0);
    append(&stream, rec(kPptUserEditAtom, edit));
    Bytes cu = words({0x14, kPptPlainToken, editAt});
    put16(&cu, 0);
    put16(&cu, 0x3F4);
    cu.push_back(3);
    cu.push_back(0);
    put16(&cu, 0);
    user = rec(kPptCurrentUserAtom, cu);
  }

  int32_t open(PptImporter* importer) {
    build();
    return importer->openStreams(stream, user, pictures);
  }

  // The deck opened with `importer` and its first slide read, or null when
  // the deck does not open.
  std::unique_ptr<SlidePageRecord> firstSlide(PptImporter* importer) {
    if (open(importer) != 1) return nullptr;
    int32_t master = -1;
    return importer->loadSlide(1, &master);
  }
};

// A style run body: paragraph runs then character runs.
inline Bytes styleRuns(const std::vector<std::pair<uint32_t, Bytes>>& paras, const std::vector<std::pair<uint32_t, Bytes>>& chars) {
  Bytes b;
  for (const auto& p : paras) {
    put32(&b, p.first);
    put16(&b, 0);  // level
    append(&b, p.second);
  }
  for (const auto& c : chars) {
    put32(&b, c.first);
    append(&b, c.second);
  }
  return b;
}

}  // namespace ppt_test
