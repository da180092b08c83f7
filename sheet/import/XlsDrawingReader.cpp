/*
 * Rebuilds the pictures, shapes, charts, text boxes, comments and hyperlinks of a binary sheet
 * from raw record bytes. The add calls only collect: drawing bytes are joined into one buffer,
 * while object, text and note records go into lists in file order. The finish call then walks the
 * joined shape tree, makes model objects from it and gives the top-level ones to the sheet. Shapes
 * are paired with their object and text records by counting, so the add calls have to follow the
 * order of the file. The blip store is read before finish, which takes its picture ids. Hyperlink
 * records are decoded separately.
 */
#include "sheet/import/XlsDrawingReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrOleObject.h"
#include "image/PictureCache.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One OfficeArt record header inside [pos, end): refused when it does not
// fit or its length passes the end of what contains it.
struct Rec {
  uint16_t ver = 0, inst = 0, type = 0;
  // Both are offsets from the start of the buffer, not lengths; end is one past the last data
  // byte, which is where a walk goes on with the next record.
  size_t body = 0, end = 0;
  bool container() const { return ver == 0xF; }
};

bool ReadRec(const uint8_t* d, size_t pos, size_t end, Rec* r) {
  // The order of the two tests matters: with pos past end the unsigned subtraction would wrap and
  // let the header read run outside the buffer.
  if (pos > end || end - pos < 8) return false;
  const uint16_t vi = U16(d + pos);
  const uint32_t len = U32(d + pos + 4);
  // The length is compared with the room left instead of being added to pos, so a huge length
  // cannot wrap round and pass.
  if (len > end - pos - 8) return false;
  // The first word packs two values: 0x0053 gives version 3 and instance 5, which for a property
  // table means five properties.
  r->ver = static_cast<uint16_t>(vi & 0xF);
  r->inst = static_cast<uint16_t>(vi >> 4);
  r->type = U16(d + pos + 2);
  r->body = pos + 8;
  r->end = pos + 8 + len;
  return true;
}

enum : uint16_t {
  kDggContainer = 0xF000,
  kBStoreContainer = 0xF001,
  kDgContainer = 0xF002,
  kSpgrContainer = 0xF003,
  kSpContainer = 0xF004,
  kFbse = 0xF007,
  kFspgr = 0xF009,
  kFsp = 0xF00A,
  kFopt = 0xF00B,
  kClientTextbox = 0xF00D,
  kChildAnchor = 0xF00F,
  kClientAnchor = 0xF010,
  kClientData = 0xF011,
};

// Heap bytes for the picture cache (which owns them from then on).
uint8_t* HeapCopy(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
  // The allocator takes a signed 32-bit size, so larger sums are refused before the cast. Null
  // also comes back for nothing to copy, and callers turn it into picture id 0.
  if (na + nb == 0 || na + nb > 0x7FFFFFFF) return nullptr;
  auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(na + nb)));
  if (out == nullptr) return nullptr;
  if (na > 0) std::memcpy(out, a, na);
  if (nb > 0) std::memcpy(out + na, b, nb);
  return out;
}

// Bounds the inflated size a metafile may announce as well as the stored size of a bitmap picture,
// so a small record cannot ask for a huge allocation.
constexpr uint32_t kMaxPicture = 64u << 20;

// One BLIP record as picture-file bytes for the cache: 0 when refused.
uint32_t ReadBlip(const uint8_t* d, const Rec& r, xlsBook* book) {
  // An odd instance means two 16-byte ids stand before the picture data, an even one means a
  // single id.
  const size_t uids = (r.inst & 1) != 0 ? 32 : 16;
  const size_t size = r.end - r.body;
  const uint8_t* p = d + r.body;
  PictureCache* cache = book->getPictures();
  switch (r.type) {
    case 0xF01A:    // EMF
    case 0xF01B:    // WMF
    case 0xF01C: {  // PICT
      // After the ids comes a 34-byte metafile header: the inflated size at 0, the bounds at 4,
      // the size in EMU at 20, the stored size at 28 and the compression byte at 32.
      if (size < uids + 34) return 0;
      const uint8_t* h = p + uids;
      const uint32_t full = U32(h);
      const uint32_t saved = U32(h + 28);
      const uint8_t compression = h[32];
      const uint8_t* data = h + 34;
      const size_t room = size - uids - 34;
      if (saved > room || full > kMaxPicture) return 0;
      std::vector<uint8_t> plain;
      // Zero means the data is deflated; other values take the bytes as they stand.
      if (compression == 0) {
        plain.resize(full);
        // The buffer has exactly the announced size, so zlib reports an error when the data
        // inflates to more. When it inflates to less, the buffer is cut to what was really
        // written.
        uLongf got = full;
        if (full == 0 || uncompress(plain.data(), &got, data, saved) != Z_OK) return 0;
        plain.resize(got);
      } else {
        plain.assign(data, data + saved);
      }
      // A metafile that already starts with the placeable key is stored unchanged, otherwise it
      // would get a second header.
      if (r.type == 0xF01B && plain.size() >= 4 && U32(plain.data()) != 0x9AC6CDD7u) {
        // A placeable header in front of the bare metafile, sized by the bounds.
        uint8_t head[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
        const int32_t l = I32(h + 4), t = I32(h + 8), rr = I32(h + 12), b = I32(h + 16);
        const int32_t ptx = I32(h + 20);
        int64_t inch = 1440;
        // Units per inch are the width of the bounds divided by the width in inches, at 914,400
        // EMU to the inch: 2,000 units over 1,270,000 EMU give 1,440. The header field has 16
        // bits, so a result outside 1 to 65,535 falls back to 1,440.
        if (ptx > 0 && rr > l) inch = static_cast<int64_t>(rr - l) * 914400 / ptx;
        if (inch <= 0 || inch > 0xFFFF) inch = 1440;
        const int16_t box[4] = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(rr),
                                static_cast<int16_t>(b)};
        for (int i = 0; i < 4; ++i) {
          head[6 + 2 * i] = static_cast<uint8_t>(box[i] & 0xFF);
          head[7 + 2 * i] = static_cast<uint8_t>((box[i] >> 8) & 0xFF);
        }
        head[14] = static_cast<uint8_t>(inch & 0xFF);
        head[15] = static_cast<uint8_t>(inch >> 8);
        uint16_t sum = 0;
        // The checksum is the XOR of the header's first ten 16-bit words, so it has to be computed
        // after the bounds and the units per inch are in place.
        for (int i = 0; i < 10; ++i) sum = static_cast<uint16_t>(sum ^ U16(head + 2 * i));
        head[20] = static_cast<uint8_t>(sum & 0xFF);
        head[21] = static_cast<uint8_t>(sum >> 8);
        uint8_t* bytes = HeapCopy(head, sizeof head, plain.data(), plain.size());
        return bytes != nullptr ? cache->addPictureBytes(bytes, static_cast<uint32_t>(sizeof head + plain.size())) : 0;
      }
      uint8_t* bytes = HeapCopy(plain.data(), plain.size(), nullptr, 0);
      return bytes != nullptr ? cache->addPictureBytes(bytes, static_cast<uint32_t>(plain.size())) : 0;
    }
    case 0xF01D:  // JPEG
    case 0xF02A:
    case 0xF01E:  // PNG
    case 0xF029:  // TIFF
    case 0xF01F: {  // DIB
      // One tag byte stands between the ids and the picture data; a record that ends with that
      // byte is refused as empty.
      if (size <= uids + 1 || size - uids - 1 > kMaxPicture) return 0;
      const uint8_t* data = p + uids + 1;
      const size_t n = size - uids - 1;
      if (r.type == 0xF01F) {
        // A file header in front of the bare bitmap.
        if (n < 40) return 0;
        const uint32_t headerSize = U32(data);
        const uint16_t bits = U16(data + 14);
        const uint32_t compression = U32(data + 16);
        uint32_t colours = U32(data + 32);
        // A colour count of zero stands for the full palette at 8 bits or fewer. An 8-bit bitmap
        // with a 40-byte header then has its pixels at 14 + 40 + 256 * 4 = 1,078, a 24-bit one
        // without a palette at 54.
        if (colours == 0 && bits <= 8) colours = 1u << bits;
        uint64_t offset = 14 + uint64_t{headerSize} + uint64_t{colours} * 4;
        // With a 40-byte header, compression 3 puts three 4-byte colour masks between the header
        // and the pixels.
        if (compression == 3 && headerSize == 40) offset += 12;
        if (headerSize < 12 || offset > n + 14) return 0;
        uint8_t head[14] = {'B', 'M'};
        const uint32_t total = static_cast<uint32_t>(n + 14);
        for (int i = 0; i < 4; ++i) head[2 + i] = static_cast<uint8_t>(total >> (8 * i));
        for (int i = 0; i < 4; ++i) head[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        uint8_t* bytes = HeapCopy(head, sizeof head, data, n);
        return bytes != nullptr ? cache->addPictureBytes(bytes, total) : 0;
      }
      uint8_t* bytes = HeapCopy(data, n, nullptr, 0);
      return bytes != nullptr ? cache->addPictureBytes(bytes, static_cast<uint32_t>(n)) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Returns one picture id per entry, in the order of the store. Entries that are refused, or hold
// no picture of their own, give 0 and keep their place, because shapes refer to pictures by number
// and a gap would shift the later ones.
std::vector<uint32_t> XlsReadBlipStore(const uint8_t* d, size_t size, xlsBook* book) {
  std::vector<uint32_t> ids;
  if (d == nullptr || book == nullptr) return ids;
  Rec dgg;
  if (!ReadRec(d, 0, size, &dgg) || dgg.type != kDggContainer) return ids;
  for (size_t pos = dgg.body; pos < dgg.end;) {
    Rec r;
    if (!ReadRec(d, pos, dgg.end, &r)) break;
    pos = r.end;
    if (r.type != kBStoreContainer) continue;
    for (size_t q = r.body; q < r.end && ids.size() < 65536;) {
      Rec e;
      if (!ReadRec(d, q, r.end, &e)) break;
      q = e.end;
      if (e.type != kFbse) {
        ids.push_back(0);
        continue;
      }
      uint32_t id = 0;
      // An entry has 36 fixed bytes, with the length of its name at byte 33. The BLIP, when the
      // entry holds one, follows the name: with a 10-byte name it starts 46 bytes into the body.
      if (e.end - e.body >= 36) {
        const uint8_t cbName = d[e.body + 33];
        const size_t blipAt = e.body + 36 + cbName;
        Rec blip;
        // A BLIP that claims more than the entry holds is refused.
        if (blipAt < e.end && ReadRec(d, blipAt, e.end, &blip)) id = ReadBlip(d, blip, book);
      }
      ids.push_back(id);
    }
  }
  return ids;
}

// ---- records of a sheet ---------------------------------------------------------------------

void XlsDrawingReader::addDrawing(const uint8_t* data, size_t size) {
  // The pieces are not parsed here, as a container may begin in one record and end in another;
  // only the joined bytes make a readable tree.
  if (data == nullptr || size == 0) return;
  if (drawing_.size() + size > kMaxBytes) {
    truncated_ = true;
    return;
  }
  drawing_.insert(drawing_.end(), data, data + size);
}

void XlsDrawingReader::addObject(const uint8_t* data, size_t size) {
  ObjRecord o;
  // The first sub-record is the common object data (ft 0x15, its length,
  // then kind, id and options); the object reads it when it is made.
  xlsObjectCommonData common;
  // The length given by the sub-record is cut to what the record really holds, so the copy and the
  // reader below stay inside the data.
  const size_t cb = size >= 4 ? std::min<size_t>(U16(data + 2), size - 4) : 0;
  xlsObjectRecordReader reader(size >= 4 ? data + 4 : nullptr, cb, true);
  if (size >= 4 && U16(data) == 0x15 && xlsReadObjectCommonData(reader, &common)) {
    o.kind = common.kind;
    o.id = common.id;
    o.common.assign(data + 4, data + 4 + cb);
    o.details = readObjDetails(data, size);
    // The sub-record walk fills the control state whatever the object is, so it is put back to its
    // default for kinds that are not controls; the embedded mark is likewise kept only for
    // pictures, kind 8.
    if (!xlsControlState::isControlKind(o.kind)) o.details.control = xlsControlState();
    else o.details.control.kind = static_cast<uint8_t>(o.kind);
    if (o.kind != 8) o.details.embedded = 0;
  }
  // A record that could not be read is still added, with its default values. Shapes find their
  // object by position, so leaving one out would give every later shape the wrong record.
  if (objects_.size() < static_cast<size_t>(xlsSheetObjList::kMaxObjects)) objects_.push_back(o);
  // A new object ends the wait for CONTINUE records of an earlier text.
  textPending_ = 0;
}

// The sub-records of an OBJ record: 16-bit id and length, then the data.
// The list-box data (0x13) does not hold its length in the usual place and
// ends the walk, as does the end record (0).
//   0x12 check box and option button state: checked (2), accelerator (2), reserved (2), options (bit 0: flat)
//   0x0C scroll bar and spinner: reserved (4), value, minimum, maximum, step, page (2 each), across (2),
//        slider width (2), options (bit 3: flat)
//   0x08 picture options (bit 2: linked, bit 6: camera)
//   0x09 picture formula: formula size (2), token size (2), reserved (4), tokens, then for an embedded
//        object the embedding marker 0x03; after the formula the storage number (4)
XlsDrawingReader::ObjDetails XlsDrawingReader::readObjDetails(const uint8_t* data, size_t size) {
  ObjDetails d;
  if (data == nullptr || size < 4) return d;
  // The options sub-record has to come before the picture formula: without it the formula is
  // passed over, since nothing tells whether the picture is linked.
  bool pictureOptions = false;
  uint16_t pio = 0;
  for (size_t pos = 0; pos + 4 <= size;) {
    const uint16_t ft = U16(data + pos), cb = U16(data + pos + 2);
    if (ft == 0x00 || ft == 0x13) break;
    // The loop condition guarantees the four header bytes, so this subtraction cannot wrap. A
    // sub-record that claims more than is left ends the walk, and the details found so far are
    // kept.
    if (cb > size - pos - 4) break;
    const uint8_t* body = data + pos + 4;
    switch (ft) {
      case 0x12:
        if (cb >= 8) {
          d.control.checked = static_cast<uint8_t>(std::min<uint16_t>(U16(body), 2));
          d.control.flat = (U16(body + 6) & 1) != 0 ? 1 : 0;
        }
        break;
      case 0x0C:
        if (cb >= 20) {
          d.control.value = static_cast<int16_t>(U16(body + 4));
          d.control.minimum = static_cast<int16_t>(U16(body + 6));
          d.control.maximum = static_cast<int16_t>(U16(body + 8));
          d.control.horizontal = U16(body + 14) != 0 ? 1 : 0;
          d.control.flat = (U16(body + 18) & 8) != 0 ? 1 : 0;
          d.control.normalise();
        }
        break;
      case 0x08:
        if (cb >= 2) {
          pictureOptions = true;
          pio = U16(body);
        }
        break;
      case 0x09:
        // The mask joins bits 2 and 6, so a linked or a camera picture is not taken for an
        // embedded object.
        if (cb >= 8 && pictureOptions && (pio & 0x44) == 0) {
          const size_t formula = U16(body);
          const size_t tokens = U16(body + 2) & 0x7FFF;
          // The marker follows two size words, four reserved bytes and the tokens. With 5 token
          // bytes it is at 13; a formula size of 12 ends the formula at 14, so the marker lies
          // inside it and the storage number is read from bytes 14 to 17.
          const size_t marker = 8 + tokens;
          if (marker < cb && marker < 2 + formula && body[marker] == 0x03) {
            d.embedded = 1;
            if (2 + formula + 4 <= cb) {
              char name[16];
              // The number becomes the name of the storage as eight hexadecimal digits: 0x1A2B
              // gives MBD00001A2B, which fits the buffer with its terminator.
              std::snprintf(name, sizeof(name), "MBD%08X", static_cast<unsigned>(U32(body + 2 + formula)));
              d.storage = name;
            }
          }
        }
        break;
      default:
        break;
    }
    pos += 4 + static_cast<size_t>(cb);
  }
  return d;
}

// A chart goes to the object added last, which has to be of kind 5, so it must be added before the
// next object. A chart with no such object, or a second one for the same object, is dropped and
// freed here.
void XlsDrawingReader::addChart(std::unique_ptr<xlsChartStream> chart) {
  if (!chart || objects_.empty() || objects_.back().kind != 5) return;
  const size_t index = objects_.size() - 1;
  if (!charts_.empty() && charts_.back().first == index) return;
  charts_.emplace_back(index, std::move(chart));
}

void XlsDrawingReader::addTextObject(const uint8_t* data, size_t size) {
  TextRecord t;
  int32_t runBytes = 0;
  if (size >= 14) {
    t.options = U16(data);
    t.rotation = U16(data + 2);
    t.expected = U16(data + 10);
    runBytes = U16(data + 12);
  }
  // A record too short for its fields is still listed, with empty text, so that text records and
  // shapes stay paired by position.
  if (texts_.size() < static_cast<size_t>(xlsSheetObjList::kMaxObjects)) texts_.push_back(t);
  textRead_ = t.expected == 0;
  // Counts the parts still to come in CONTINUE records: 10 characters and 16 bytes of runs give 2,
  // while a text with no characters and no runs expects none and later CONTINUE data is ignored.
  textPending_ = (t.expected > 0 ? 1 : 0) + (runBytes > 0 ? 1 : 0);
}

void XlsDrawingReader::addTextContinue(const uint8_t* data, size_t size) {
  if (textPending_ <= 0) return;
  if (textRead_ || texts_.empty() || size == 0) {
    // The formatting runs: eight bytes each, the first character and the font.
    if (!texts_.empty()) {
      TextRecord& t = texts_.back();
      // Only the first two words of each eight-byte run are used, and a trailing part of a run is
      // ignored. The number of runs kept for one text is limited to 4,096.
      for (size_t i = 0; i + 8 <= size && t.runs.size() < 4096; i += 8) t.runs.emplace_back(U16(data + i), U16(data + i + 2));
    }
    --textPending_;
    return;
  }
  TextRecord& t = texts_.back();
  // The first byte of the text data is a flag, not a character: with bit 0 set the characters take
  // two bytes each, otherwise one.
  const bool wide = (data[0] & 1) != 0;
  const size_t room = size - 1;
  const size_t want = static_cast<size_t>(t.expected) - t.text.size();
  const size_t n = std::min(want, wide ? room / 2 : room);
  for (size_t i = 0; i < n; ++i) {
    t.text.push_back(wide ? static_cast<char16_t>(U16(data + 1 + 2 * i)) : static_cast<char16_t>(data[1 + i]));
  }
  // The text ends with the announced characters or with the CONTINUE
  // records that carry it (a short text stays short).
  if (t.text.size() >= static_cast<size_t>(t.expected) || n < want) {
    textRead_ = true;
    --textPending_;
  }
}

void XlsDrawingReader::addNote(const uint8_t* data, size_t size) {
  if (size < 8) return;
  Note n;
  n.row = U16(data);
  n.col = U16(data + 2);
  n.options = U16(data + 4);
  n.objectId = U16(data + 6);
  // The author is optional, and a note without one still gives its cell and object id. A count
  // beyond the data is cut to the characters present: 5 wide characters announced with 8 bytes
  // left give 4.
  if (size >= 11) {
    const size_t count = U16(data + 8);
    const bool wide = (data[10] & 1) != 0;
    const size_t room = size - 11;
    const size_t k = std::min(count, wide ? room / 2 : room);
    std::u16string a;
    for (size_t i = 0; i < k; ++i) a.push_back(wide ? static_cast<char16_t>(U16(data + 11 + 2 * i)) : data[11 + i]);
    n.author = KrString(reinterpret_cast<const KrChar*>(a.data()), static_cast<uint32_t>(a.size()));
  }
  if (notes_.size() < static_cast<size_t>(xlsCommentList::kMaxComments)) notes_.push_back(n);
}

// ---- the shape tree -------------------------------------------------------------------------

namespace {

// What the walk over the tree shares. The two counters say which object and text record comes
// next, so code that passes over shapes without building them still has to advance them. The
// pointers are borrowed from the caller of the walk and have to outlive it.
struct Walk {
  const uint8_t* d = nullptr;
  xlsSheet* sheet = nullptr;
  const std::vector<uint32_t>* blips = nullptr;
  size_t clientData = 0;  // OBJ records met so far
  size_t clientText = 0;  // TXO records met so far
  // The chart substreams by object index (taken by the frames made).
  std::vector<std::pair<size_t, std::unique_ptr<xlsChartStream>>>* charts = nullptr;
  // What each OBJ record says beyond its kind, and each TXO's text direction.
  const std::vector<XlsDrawingReader::ObjDetails>* details = nullptr;
  // The common object data of each OBJ record (from its kind on).
  const std::vector<std::vector<uint8_t>>* commons = nullptr;
  // Indexed like the text records, whereas the fonts below are indexed by the font number of a
  // run.
  const std::vector<uint16_t>* rotations = nullptr;
  const std::vector<XlsDrawingReader::RunFont>* fonts = nullptr;
  const std::function<KrStorage*()>* objectStorage = nullptr;
};

// UTF-16 text of a property's complex data, up to its first 0.
std::u16string PropText(const uint8_t* data, uint32_t length, size_t most) {
  std::u16string s;
  // An odd byte at the end is left out, as a unit needs two. The limit counts characters, not
  // bytes.
  for (uint32_t k = 0; k + 1 < length && s.size() < most; k += 2) {
    const char16_t c = static_cast<char16_t>(U16(data + k));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// A picture's contrast (16.16, 1.0 unchanged) in percent.
int32_t ContrastPercent(int32_t fixed) {
  // The scale differs on the two sides of 1.0: 0.5 gives -49.5, rounded away from zero to -50,
  // while 2.0 gives 49 and 0 gives -100.
  const double c = fixed / 65536.0;
  const auto round = [](double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); };
  if (c > 1) return round(100 - 102 / c);
  if (c == 1) return 0;
  return round(101 * c - 100);
}

// The click hyperlink of a shape (a hyperlink object: flags, then the
// display and frame names, the target as a string or a file or URL
// moniker, and the place). False when the data end first.
bool ReadShapeHyperlink(const uint8_t* d, uint32_t length, xlsDrawingProps* out) {
  size_t at = 20;  // the class id and the stream version
  // Cleared by the first read that passes the end and not set again, so the steps below can go on
  // without a test after each one; the outcome is judged at the end.
  bool ok = true;
  const auto u32 = [&]() -> uint32_t {
    if (at + 4 > length) {
      ok = false;
      return 0;
    }
    const uint32_t v = U32(d + at);
    at += 4;
    return v;
  };
  const auto skip = [&](uint64_t n) {
    // The distance is 64-bit, so a doubled 32-bit count cannot wrap. A skip that is too long moves
    // to the end of the data, where later reads fail.
    if (n > length - std::min<size_t>(at, length)) {
      ok = false;
      at = length;
    } else {
      at += static_cast<size_t>(n);
    }
  };
  const auto units = [&](uint32_t n) {
    std::u16string s;
    for (uint32_t k = 0; k < n && ok; ++k) {
      if (at + 2 > length) {
        ok = false;
        break;
      }
      s.push_back(static_cast<char16_t>(U16(d + at)));
      at += 2;
    }
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
  };
  const uint32_t flags = u32();
  // Both names are only stepped over. Their counts are in UTF-16 units, hence the doubling to get
  // bytes.
  if ((flags & 0x14) != 0) skip(uint64_t{u32()} * 2);  // display name
  if ((flags & 0x80) != 0) skip(uint64_t{u32()} * 2);  // frame name
  int32_t kind = 0;
  std::u16string target;
  if ((flags & 0x100) != 0) {
    target = units(u32());
    // The kind records how the target was stored: 7 for a plain string, 1 for a file moniker, 3
    // for a URL moniker, 15 for a URL that begins with mailto:, and 0x20 for a place with no
    // target.
    kind = 7;
  } else if ((flags & 0x01) != 0) {
    const uint32_t moniker = u32();
    // The class id is told by its first four bytes; the other twelve are passed over.
    skip(12);
    if (moniker == 0x00000303) {
      skip(2);  // cAnti
      const uint32_t n = u32();
      for (uint32_t k = 0; k < n && ok; ++k) {
        if (at >= length) {
          ok = false;
          break;
        }
        // Zero bytes are left out, so the terminator counted in the length does not get into the
        // path.
        if (d[at] != 0) target.push_back(static_cast<char16_t>(d[at]));
        ++at;
      }
      kind = 1;
      // After the 8-bit path come 24 bytes that are not needed and the size of an optional
      // extension, which is stepped over so that the place is read from the right position.
      skip(24);
      if (u32() != 0) {
        const uint32_t bytes = u32();
        skip(2);
        skip(bytes);
      }
    } else if (moniker == 0x79EAC9E0) {
      const uint32_t bytes = u32();
      const size_t end = std::min<size_t>(length, at + bytes);
      while (at + 2 <= end) {
        const char16_t c = static_cast<char16_t>(U16(d + at));
        at += 2;
        if (c == 0) break;
        target.push_back(c);
      }
      // The position moves to the end of the moniker even when a NUL ended the address earlier,
      // because other data may stand between the two.
      at = end;
      static const char16_t kMail[] = u"mailto:";
      bool mail = target.size() >= 7;
      for (size_t k = 0; mail && k < 7; ++k) {
        const char16_t c = target[k];
        // Only ASCII capitals are folded, so MAILTO: and mailto: both match; a target shorter than
        // the seven characters is not compared at all.
        mail = (c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c) == kMail[k];
      }
      kind = mail ? 15 : 3;
    }
  }
  std::u16string location;
  if (ok && (flags & 0x08) != 0) {
    location = units(u32());
    if (kind == 0) kind = 0x20;
  }
  // Data that end early still give a link when a target or a place was read before that; only an
  // empty result is refused.
  if (!ok && target.empty() && location.empty()) return false;
  out->hyperlinkGiven = true;
  out->hyperlinkKind = kind;
  out->hyperlinkTarget = std::move(target);
  out->hyperlinkLocation = std::move(location);
  return true;
}

// The property table: simple values, then the complex data in property
// order. A table whose complex data passes the record is refused whole.
bool ReadProps(const uint8_t* d, const Rec& r, xlsDrawingProps* out, xlsBook* book) {
  // The record's instance is the number of properties. Each takes six bytes: a word with the id
  // and two flags, then a value that for complex properties is the length of their data behind the
  // table.
  const size_t count = r.inst;
  const size_t table = count * 6;
  if (table > r.end - r.body) return false;
  size_t complexAt = r.body + table;
  // This first pass only adds up the complex lengths. As each one is checked against the room
  // left, the second pass can step through the data without testing again, and nothing is stored
  // from a table that is refused.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = d + r.body + 6 * i;
    if ((U16(e) & 0x8000) != 0) {
      const uint32_t len = U32(e + 2);
      if (len > r.end - complexAt) return false;
      complexAt += len;
    }
  }
  complexAt = r.body + table;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = d + r.body + 6 * i;
    // The low 14 bits are the id. Bit 15 marks complex data and bit 14 a value that is a picture
    // number.
    const uint16_t id = static_cast<uint16_t>(U16(e) & 0x3FFF);
    const bool complex = (U16(e) & 0x8000) != 0;
    const uint32_t v = U32(e + 2);
    if (complex) {
      const uint8_t* data = d + complexAt;
      // Moved on before the ids are looked at, so that properties which are ignored or too large
      // still leave the next one at its own data.
      complexAt += v;
      if ((id == 0x145 || id == 0x146 || id == 0x156) && v <= (1u << 20)) {
        std::vector<uint8_t>& target = id == 0x145 ? out->vertices : id == 0x146 ? out->segments : out->guides;
        target.assign(data, data + v);
      }
      if (id == 0x0C0) out->wordArtText = PropText(data, v, 4096);
      if (id == 0x0C5) out->wordArtFont = PropText(data, v, 64);
      if (id == 0x186 && book != nullptr && v >= 8) {
        // The fill's own picture, a BLIP record.
        Rec blip;
        if (ReadRec(d, static_cast<size_t>(data - d), static_cast<size_t>(data - d) + v, &blip) &&
            blip.type >= 0xF018 && blip.type <= 0xF117)
          out->fillPicture = ReadBlip(d, blip, book);
      }
      if (id == 0x382 && v > 0) ReadShapeHyperlink(data, v, out);
      if (id == 0x197 && v >= 6) {
        // An array: count, room, element size, then colour and place pairs.
        const uint32_t n = U16(data), size = U16(data + 4);
        // Only elements of eight bytes are read, a colour and a place of four bytes each. Two
        // elements therefore need 6 + 2 * 8 = 22 bytes, and the list stops at 64 colours.
        const uint32_t step = size == 8 ? 8 : 0;
        for (uint32_t k = 0; step != 0 && k < n && 6 + (k + 1) * step <= v && out->shadeColours.size() < 64; ++k)
          out->shadeColours.emplace_back(U32(data + 6 + k * step), static_cast<int32_t>(U32(data + 10 + k * step)));
      }
      if (id == 0x380 || id == 0x381) {
        std::u16string& s = id == 0x380 ? out->name : out->description;
        // The limit counts bytes here, so a name or description keeps at most 1,024 characters.
        for (uint32_t k = 0; k + 1 < v && k < 2048; k += 2) {
          const char16_t c = static_cast<char16_t>(U16(data + k));
          if (c == 0) break;
          s.push_back(c);
        }
      }
      continue;
    }
    switch (id) {
      case 0x004:
        // The angle is in 16.16 degrees and its fraction is dropped: 0x002D0000 becomes 45.
        out->rotation = static_cast<int32_t>(v) >> 16;
        break;
      case 0x104:
        out->blip = v;
        break;
      case 0x100:
      case 0x101:
      case 0x102:
      case 0x103:
        out->crop[id - 0x100] = static_cast<int32_t>(v);
        break;
      case 0x140:
      case 0x141:
      case 0x142:
      case 0x143:
        out->geometry[id - 0x140] = static_cast<int32_t>(v);
        break;
      case 0x081:
      case 0x082:
      case 0x083:
      case 0x084:
        // The limit keeps the value positive once it is a signed number, and leaves room for the
        // rounding to twips when the text is built.
        out->insets[id - 0x081] = static_cast<int32_t>(std::min<uint32_t>(v, 51206400));
        break;
      case 0x180:
        out->fillType = v;
        // The focus and the two properties after it choose the variant from this kind. Their ids
        // are higher, so this works for a table sorted by id, with the fill type read first.
        if (v == 4 || v == 7 || v == 8) out->gradientKind = 1;
        if (v == 5 || v == 6) out->gradientKind = static_cast<int32_t>(v);
        break;
      case 0x183:
        out->fillBackColour = v;
        break;
      case 0x18B:
        out->fillAngle = static_cast<int32_t>(v);
        break;
      case 0x18C: {
        // The focus picks the variant (in percent: 50 the middle, 100 the far end).
        const int32_t k = out->gradientKind, focus = static_cast<int32_t>(v);
        if (focus == 50)
          out->gradientVariant = k == 1 ? 3 : 4;
        else if (focus == 100)
          out->gradientVariant = k == 4 ? 2 : 1;
        else
          out->gradientVariant = k == 1 ? 4 : k == 6 ? 2 : 3;
        break;
      }
      case 0x18F:
        // For kind 5 this property and the next choose the corner together: this one alone gives
        // variant 2, the next one alone 3, and both give 4, because the next one looks for the 2
        // left here.
        if (out->gradientKind == 5) out->gradientVariant = 2;
        break;
      case 0x190:
        if (out->gradientKind == 5) out->gradientVariant = out->gradientVariant == 2 ? 4 : 3;
        break;
      case 0x181:
        out->fillColour = v;
        out->fillSet = true;
        break;
      case 0x182:
        // Opacity comes as 16.16 and is kept as 0 to 255: 65,536 gives 255 and 32,768 gives 127.
        // The product is formed in 64 bits, since a large value times 255 would overflow 32.
        out->fillAlpha = static_cast<int32_t>(std::min<uint64_t>(uint64_t{v} * 255 / 65536, 255));
        break;
      case 0x1BF:
        // A word of switches: the upper half says which of the lower bits were given. Bit 4 counts
        // only with bit 20 set; otherwise the value already there stays. The other switch words
        // below work the same way.
        if ((v & 0x100000) != 0) out->filled = (v & 0x10) != 0;
        break;
      case 0x1C0:
        out->lineColour = v;
        out->lineSet = true;
        break;
      case 0x1CB:
        out->lineWidth = std::min<uint32_t>(v, 20116800);
        break;
      case 0x1CD:
        out->lineStyle = static_cast<int32_t>(std::min<uint32_t>(v, 4));
        break;
      case 0x1C1:
        out->lineAlpha = static_cast<int32_t>(std::min<uint64_t>(uint64_t{v} * 255 / 65536, 255));
        break;
      case 0x107:
        out->transparentGiven = true;
        out->transparentColour = v;
        break;
      case 0x108:
        out->contrast = ContrastPercent(static_cast<int32_t>(v));
        break;
      case 0x109:
        // The file's 32,768 stands for full brightness, so the division gives percent: 32,768
        // becomes 100 and -16,384 becomes -50.
        out->brightness = static_cast<int32_t>(v) / 327;
        break;
      case 0x186:
        // Given by number: the drawing group's picture of that number.
        if ((U16(e) & 0x4000) != 0) out->fillBlip = v;
        break;
      case 0x0C2:
        out->wordArtAlign = static_cast<int32_t>(v & 0xFF);
        break;
      case 0x0C3:
        // The size is 16.16 as well, and only its whole part is kept: 0x00240000 gives 36.
        out->wordArtSize = static_cast<int32_t>(v >> 16);
        break;
      case 0x0FA:
      case 0x0FB:
      case 0x0FC:
        out->wordArtBold = (v >> 5) & 1;
        out->wordArtItalic = (v >> 4) & 1;
        out->wordArtUnderline = (v >> 3) & 1;
        break;
      case 0x0FF:
        out->wordArtStrike = v & 1;
        out->wordArtBold = (v >> 5) & 1;
        out->wordArtItalic = (v >> 4) & 1;
        out->wordArtVertical = (v & 0x7000) == 0x7000 ? 1 : 0;
        break;
      case 0x200:
        out->shadowType = static_cast<int32_t>(v);
        out->shadowExtras = true;
        break;
      case 0x202:
        out->shadowHighlight = v;
        out->shadowExtras = true;
        break;
      case 0x204:
        out->shadowAlpha = static_cast<int32_t>(std::min<uint64_t>(uint64_t{v} * 255 / 65536, 255));
        out->shadowExtras = true;
        break;
      case 0x207:
        out->shadowSecondX = static_cast<int32_t>(v);
        out->shadowExtras = true;
        break;
      case 0x208:
        out->shadowSecondY = static_cast<int32_t>(v);
        out->shadowExtras = true;
        break;
      case 0x209:
      case 0x20A:
      case 0x20B:
      case 0x20C:
        out->shadowScale[id - 0x209] = KrMulDiv(static_cast<int32_t>(v), 1440, 575);
        out->shadowExtras = true;
        break;
      case 0x20D:
      case 0x20E:
        out->shadowPerspective[id - 0x20D] = KrMulDiv(static_cast<int32_t>(v), 1440, 575);
        out->shadowExtras = true;
        break;
      case 0x210:
      case 0x211:
        out->shadowOrigin[id - 0x210] = KrMulDiv(static_cast<int32_t>(v), 1440, 575);
        out->shadowExtras = true;
        break;
      case 0x1CE:
        out->dash = static_cast<int32_t>(v);
        break;
      case 0x1D0:
        out->startArrow = static_cast<int32_t>(std::min<uint32_t>(v, 6));
        break;
      case 0x1D1:
        out->endArrow = static_cast<int32_t>(std::min<uint32_t>(v, 6));
        break;
      case 0x1D2:
      case 0x1D3:
      case 0x1D4:
      case 0x1D5: {
        // Signed classes; anything outside 0..2 is left to the default.
        const int32_t c = static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF));
        int32_t* classes[4] = {&out->startArrowWidth, &out->startArrowLength, &out->endArrowWidth,
                               &out->endArrowLength};
        *classes[id - 0x1D2] = c;
        break;
      }
      case 0x1FF:
        if ((v & 0x80000) != 0) out->lined = (v & 0x8) != 0;
        break;
      case 0x201:
        out->shadowColour = v;
        break;
      case 0x205:
        out->shadowX = static_cast<int32_t>(v);
        break;
      case 0x206:
        out->shadowY = static_cast<int32_t>(v);
        break;
      case 0x23F:
        if ((v & 0x20000) != 0) out->shadow = (v & 0x2) != 0;
        break;
      case 0x3BF:
        if ((v & 0x20000) != 0) out->hidden = (v & 0x2) != 0;
        break;
      default:
        // These settings are kept as raw id and value pairs, at most 128 of them, without being
        // interpreted here.
        if (id >= 0x280 && id <= 0x2FF && out->threeD.size() < 128) out->threeD.emplace_back(id, v);
        if (id >= 0x147 && id <= 0x14E) {
          // The flag beside the value tells an adjustment of 0 from one that is absent. Id 0x149
          // fills the third place.
          out->adjust[id - 0x147] = static_cast<int32_t>(v);
          out->adjustGiven[id - 0x147] = 1;
        }
        break;
    }
  }
  return true;
}

// One shape of the tree: its records as read, and which object and text
// records of the sheet are its own.
struct ShapeRecord {
  bool have = false, patriarch = false;
  xlsDrawingProps props;
  bool propsRead = false;
  // Positions in the sheet's lists of object and text records; -1 means the shape has no such
  // record.
  int32_t objIndex = -1, textIndex = -1;
};

void ReadShapeRecords(Walk& w, const Rec& sp, ShapeRecord* s) {
  const uint8_t* d = w.d;
  for (size_t pos = sp.body; pos < sp.end;) {
    Rec r;
    if (!ReadRec(d, pos, sp.end, &r)) break;
    pos = r.end;
    const size_t n = r.end - r.body;
    const uint8_t* b = d + r.body;
    switch (r.type) {
      case kFsp:
        if (n >= 8) {
          s->have = true;
          // The shape type is stored in the record's instance, not in its data.
          s->props.type = r.inst;
          s->props.id = U32(b);
          const uint32_t f = U32(b + 4);
          // Bit 0 marks a group, bit 2 the patriarch at the root of the tree, and bits 6 and 7 the
          // horizontal and vertical flips.
          s->props.group = (f & 0x1) != 0;
          s->patriarch = (f & 0x4) != 0;
          s->props.flipH = (f & 0x40) != 0;
          s->props.flipV = (f & 0x80) != 0;
        }
        break;
      case kFspgr:
        if (n >= 16) {
          s->props.groupBox = true;
          // The box is the coordinate space in which the group's members give their child anchors.
          s->props.box = KrRect(I32(b), I32(b + 4), I32(b + 8), I32(b + 12));
        }
        break;
      case kFopt:
        s->propsRead = ReadProps(d, r, &s->props, w.sheet != nullptr ? w.sheet->getBook() : nullptr);
        if (!s->propsRead) s->props.resetTable();
        break;
      case kClientAnchor:
        if (n >= 18) {
          s->props.anchored = true;
          // The first word of the anchor is passed over. Offsets inside a cell are fractions,
          // 1,024 to a column width and 256 to a row height, so larger values are cut to the far
          // edge of the cell.
          s->props.anchor.col1 = U16(b + 2);
          s->props.anchor.dx1 = static_cast<int16_t>(std::min<uint16_t>(U16(b + 4), 1024));
          s->props.anchor.row1 = U16(b + 6);
          s->props.anchor.dy1 = static_cast<int16_t>(std::min<uint16_t>(U16(b + 8), 256));
          s->props.anchor.col2 = U16(b + 10);
          s->props.anchor.dx2 = static_cast<int16_t>(std::min<uint16_t>(U16(b + 12), 1024));
          s->props.anchor.row2 = U16(b + 14);
          s->props.anchor.dy2 = static_cast<int16_t>(std::min<uint16_t>(U16(b + 16), 256));
        }
        break;
      case kChildAnchor:
        if (n >= 16) {
          s->props.childAnchored = true;
          s->props.child = KrRect(I32(b), I32(b + 4), I32(b + 8), I32(b + 12));
        }
        break;
      case kClientData:
        // The data record itself holds no number that names the object, so its position does: the
        // third client data record met in the tree belongs to the third OBJ record.
        s->objIndex = static_cast<int32_t>(w.clientData++);
        break;
      case kClientTextbox:
        s->textIndex = static_cast<int32_t>(w.clientText++);
        break;
      default:
        break;
    }
  }
}

xlsSheetObj* MakeObject(Walk& w, const ShapeRecord& s, const std::vector<std::pair<uint16_t, uint16_t>>& objs,
                        const std::vector<std::pair<std::u16string, uint16_t>>& texts,
                        const std::vector<std::vector<std::pair<uint16_t, uint16_t>>>& runs,
                        const std::vector<uint8_t>& fontStyles) {
  // A kind of 0xFFFF stands for a shape without an object record, or with a position beyond the
  // list, and matches none of the kinds tested below.
  const uint16_t kind = s.objIndex >= 0 && static_cast<size_t>(s.objIndex) < objs.size()
                            ? objs[static_cast<size_t>(s.objIndex)].first
                            : 0xFFFF;
  // The object made here is returned as a plain pointer, which the caller has to hand on or
  // delete.
  xlsSheetObj* o = nullptr;
  std::unique_ptr<xlsChartStream> chart;
  if (kind == 5) {
    o = new xlsChartFrame(w.sheet);
    if (w.charts != nullptr) {
      for (auto& c : *w.charts) {
        // The stream is moved out of the shared list, so a chart goes to one frame only; the test
        // of the pointer passes over entries already taken.
        if (static_cast<int32_t>(c.first) == s.objIndex && c.second) chart = std::move(c.second);
      }
    }
  } else if (s.props.group) {
    o = new xlsGroup(w.sheet);
  } else {
    o = new xlsSheetObj(w.sheet);
  }
  // The object record's common data, with the shape's properties; a shape
  // whose record is missing or cut short still takes its properties.
  const std::vector<uint8_t>* common =
      w.commons != nullptr && s.objIndex >= 0 && static_cast<size_t>(s.objIndex) < w.commons->size()
          ? &(*w.commons)[static_cast<size_t>(s.objIndex)]
          : nullptr;
  xlsObjectRecordReader reader(common != nullptr ? common->data() : nullptr, common != nullptr ? common->size() : 0,
                               true);
  reader.drawingProps = &s.props;
  reader.blips = w.blips;
  // The object may take the chart through this pointer while it reads its record. What is left is
  // attached in the fallback below, where the drawing properties are also applied directly.
  reader.chart = &chart;
  if (!o->readObjectRecord(reader)) {
    o->readDrawingProps(reader, kind);
    if (kind == 5 && chart) static_cast<xlsChartFrame*>(o)->chartStream = std::move(chart);
  }
  // Groups and chart frames are finished here; the control, embedded object and text steps are for
  // plain shapes.
  if (s.props.group || kind == 5) return o;
  KrShape* shape = o->shape();
  if (shape == nullptr) return o;
  const bool picture = s.props.type == 75 || kind == 8;
  const xlsDrawingProps& p = s.props;
  if (kind == 25) o->commentFlag = 1;
  const XlsDrawingReader::ObjDetails* details =
      w.details != nullptr && s.objIndex >= 0 && static_cast<size_t>(s.objIndex) < w.details->size()
          ? &(*w.details)[static_cast<size_t>(s.objIndex)]
          : nullptr;
  // This has to follow the reading of the record, as the picture id tested here is looked up on
  // the finished object. The fill and line are removed so that they do not show behind the
  // control.
  if (details != nullptr && details->control.kind != xlsControlState::kNone && o->pictureId == 0) {
    // A form control without a picture of its own draws its own look.
    o->control = details->control;
    shape->m_fill.reset(kFillNone);
    shape->m_line.m_nStyle = 0;
  }
  if (details != nullptr && details->embedded != 0 && picture) {
    // The object is marked as embedded and keeps its storage name even when no storage can be
    // opened; only the link to the stored data is then left out.
    o->oleFlag = 1;
    o->embedded.part = details->storage;
    KrStorage* storage = w.objectStorage != nullptr && *w.objectStorage ? (*w.objectStorage)() : nullptr;
    if (storage != nullptr && !details->storage.empty()) {
      o->setOleObject(new OleStorageObject(KrOleObject::kXlsStorage, KrOleObject::kNothing, 0, storage, nullptr, 0,
                                           KrString(details->storage.c_str())));
    }
  }
  if (s.textIndex >= 0 && static_cast<size_t>(s.textIndex) < texts.size() &&
      !texts[static_cast<size_t>(s.textIndex)].first.empty()) {
    const auto& source = texts[static_cast<size_t>(s.textIndex)];
    xlsShapeParagraph para;
    // The text object's alignment: bits 1-3 across (1 left, 2 centre,
    // 3 right, 4 justified), bits 4-6 down (1 top, 2 middle, 3 bottom).
    const int32_t across = (source.second >> 1) & 7, down = (source.second >> 4) & 7;
    // An options word of 0x24 has 2 in both fields, centred and in the middle, and gives a
    // paragraph alignment of 1 and an anchor of 1.
    o->setTextAlignFromOptions(source.second);
    para.align = static_cast<uint8_t>(across == 2 ? 1 : across == 3 ? 2 : across == 4 ? 3 : 0);
    // The runs in their fonts' weight and slant (a comment's author is bold).
    const auto& marks = runs[static_cast<size_t>(s.textIndex)];
    const size_t length = source.first.size();
    size_t from = 0;
    uint8_t style = 0;
    // Text in front of the first mark takes the look of font 0 when there are fonts, with no bold
    // or italic.
    const XlsDrawingReader::RunFont* look = w.fonts != nullptr && !w.fonts->empty() ? &(*w.fonts)[0] : nullptr;
    // Closes the run from the last cut up to the given character in the current style and font. An
    // empty stretch adds nothing, so a mark at the very start or end of the text makes no empty
    // run.
    auto flush = [&](size_t to) {
      if (to <= from) return;
      xlsShapeTextRun run;
      run.text = source.first.substr(from, to - from);
      run.bold = style & 1;
      run.italic = (style >> 1) & 1;
      if (look != nullptr) {
        if (look->height > 0) run.sizeTwips = look->height;
        run.face = look->face;
        run.underline = look->underline;
        run.hasColour = look->hasColour;
        run.colour = look->colour;
      }
      para.runs.push_back(std::move(run));
      from = to;
    };
    // A mark gives the font from its character onwards, so the text before it is closed first and
    // the style changed afterwards. Ten characters with marks at 0 and 4 give the runs 0 to 3 and
    // 4 to 9. A mark that lies before the last cut is ignored.
    for (const auto& m : marks) {
      const size_t at = std::min<size_t>(m.first, length);
      if (at < from) continue;
      flush(at);
      // Bit 0 is bold and bit 1 italic; a font number beyond the list gives plain text.
      style = m.second < fontStyles.size() ? fontStyles[m.second] : 0;
      look = w.fonts != nullptr && m.second < w.fonts->size() ? &(*w.fonts)[m.second] : nullptr;
    }
    flush(length);
    o->text.paragraphs.push_back(std::move(para));
    // Insets come in EMU, 635 to a twip, and adding 317 rounds to the nearest: 91,440 becomes 144.
    for (int i = 0; i < 4; ++i) o->text.insets[i] = static_cast<int32_t>((p.insets[i] + 317) / 635);
    o->text.anchor = static_cast<uint8_t>(down == 2 ? 1 : down == 3 ? 2 : 0);
    if (w.rotations != nullptr && static_cast<size_t>(s.textIndex) < w.rotations->size()) {
      // 1 stacked, 2 turned counter-clockwise, 3 clockwise: the model's kinds.
      const uint16_t turn = (*w.rotations)[static_cast<size_t>(s.textIndex)];
      o->text.vertical = static_cast<uint8_t>(turn <= 3 ? turn : 0);
    }
    if (o->control.kind != xlsControlState::kNone) {
      // Controls take fixed insets and text of 160 twips, or 8 points. This has to come last, as
      // it replaces the insets and run sizes set above.
      o->text.insets[0] = o->text.insets[2] = 30;
      o->text.insets[1] = o->text.insets[3] = 15;
      for (xlsShapeParagraph& p : o->text.paragraphs) {
        for (xlsShapeTextRun& r : p.runs) r.sizeTwips = 160;
      }
    }
    o->hasText = 1;
  }
  return o;
}

// The lists the shape readers need besides the walk, all borrowed. An object entry pairs kind with
// id, a text entry pairs text with options, and the run lists have the same positions as the
// texts.
struct Tree {
  Walk* w;
  const std::vector<std::pair<uint16_t, uint16_t>>* objs;
  const std::vector<std::pair<std::u16string, uint16_t>>* texts;
  const std::vector<std::vector<std::pair<uint16_t, uint16_t>>>* runs;
  const std::vector<uint8_t>* fontStyles;
  // The comment boxes met (borrowed) by the id of their object record.
  std::vector<std::pair<uint16_t, xlsSheetObj*>> comments;
};

// Counts the client data and client text records of a subtree without
// building anything (walked with a stack of its own, so any nesting is safe).
void CountClientRecords(Walk& w, const Rec& tree) {
  // Holds the end of each container that is still open, the innermost last. Reaching an end closes
  // that container and goes on in the one around it.
  std::vector<size_t> ends = {tree.end};
  size_t pos = tree.body;
  while (!ends.empty()) {
    if (pos >= ends.back()) {
      pos = ends.back();
      ends.pop_back();
      continue;
    }
    Rec r;
    if (!ReadRec(w.d, pos, ends.back(), &r)) {
      // The rest of a container is given up when a record in it cannot be read, but counting goes
      // on after it.
      pos = ends.back();
      continue;
    }
    if (r.type == kClientData) ++w.clientData;
    if (r.type == kClientTextbox) ++w.clientText;
    if (r.container() && ends.size() < 100000) {
      ends.push_back(r.end);
      pos = r.body;
    } else {
      pos = r.end;
    }
  }
}

// Reads a group container: its first shape is the group itself (the
// patriarch at the top: its members become top-level objects).
void ReadGroupInto(Tree& t, const Rec& grp, int32_t depth, xlsGroup* into, std::vector<xlsSheetObj*>* top,
                   bool* truncated);

xlsSheetObj* ReadShape(Tree& t, const Rec& sp) {
  ShapeRecord s;
  // The records are read before the shape is judged, so one that is dropped below has still
  // advanced the object and text counters.
  ReadShapeRecords(*t.w, sp, &s);
  if (!s.have) return nullptr;
  xlsSheetObj* o = MakeObject(*t.w, s, *t.objs, *t.texts, *t.runs, *t.fontStyles);
  if (o != nullptr && o->commentFlag != 0 && s.objIndex >= 0) {
    t.comments.emplace_back((*t.objs)[static_cast<size_t>(s.objIndex)].second, o);
  }
  return o;
}

void ReadGroupInto(Tree& t, const Rec& grp, int32_t depth, xlsGroup* into, std::vector<xlsSheetObj*>* top,
                   bool* truncated) {
  const uint8_t* d = t.w->d;
  bool first = true;
  for (size_t pos = grp.body; pos < grp.end;) {
    Rec r;
    if (!ReadRec(d, pos, grp.end, &r)) break;
    pos = r.end;
    xlsSheetObj* o = nullptr;
    if (r.type == kSpContainer) {
      if (first) {
        // The group's own shape: the caller made the group from it (the
        // patriarch at the top has no object record).
        first = false;
        // For a nested group the caller has read this shape already, so it is counted at the top
        // level only; counting it twice would shift every later pairing.
        if (into == nullptr) CountClientRecords(*t.w, r);
        continue;
      }
      o = ReadShape(t, r);
    } else if (r.type == kSpgrContainer) {
      first = false;
      // A nested group: made from its first shape, filled from the rest;
      // past the nesting bound a group is read as empty.
      Rec head;
      if (!ReadRec(d, r.body, r.end, &head) || head.type != kSpContainer) continue;
      ShapeRecord s;
      ReadShapeRecords(*t.w, head, &s);
      // The container itself shows that this is a group, even when the flags of its first shape do
      // not say so.
      s.props.group = true;
      o = MakeObject(*t.w, s, *t.objs, *t.texts, *t.runs, *t.fontStyles);
      // The first shape's records are counted by now, so past the bound the count covers only what
      // follows it up to the end of the container.
      if (o != nullptr && depth + 1 < XlsDrawingReader::kMaxDepth) {
        ReadGroupInto(t, r, depth + 1, static_cast<xlsGroup*>(o), nullptr, truncated);
      } else {
        // Past the bound the group stays empty; its members' object
        // records are counted so that the later shapes keep theirs.
        CountClientRecords(*t.w, Rec{head.ver, head.inst, head.type, head.end, r.end});
      }
    }
    // From here the object goes into the group, goes into the top-level list or is deleted.
    if (o == nullptr) continue;
    if (into != nullptr) {
      into->addChild(o);
    } else if (top != nullptr) {
      if (top->size() >= static_cast<size_t>(xlsSheetObjList::kMaxObjects)) {
        delete o;
        *truncated = true;
        continue;
      }
      top->push_back(o);
    } else {
      delete o;
    }
  }
}

}  // namespace

// Builds everything collected so far and returns how many top-level objects the sheet's list
// accepted; members of groups are not counted. The streams of charts that no frame took are freed
// at the end.
int32_t XlsDrawingReader::finish(xlsSheet* sheet, const std::vector<uint32_t>& blips,
                                 const std::vector<uint8_t>& fontStyles, const std::vector<RunFont>* fonts) {
  if (sheet == nullptr) return 0;
  Walk w;
  w.fonts = fonts;
  w.objectStorage = &objectStorage_;
  w.d = drawing_.data();
  w.sheet = sheet;
  w.blips = &blips;
  w.charts = &charts_;
  std::vector<std::pair<uint16_t, uint16_t>> objs;
  std::vector<ObjDetails> details;
  std::vector<std::vector<uint8_t>> commons;
  // The fields are split into lists that share one index, the position of the record, because the
  // walk looks each of them up by the counted position.
  for (const ObjRecord& o : objects_) {
    objs.emplace_back(o.kind, o.id);
    details.push_back(o.details);
    commons.push_back(o.common);
  }
  std::vector<std::pair<std::u16string, uint16_t>> texts;
  std::vector<std::vector<std::pair<uint16_t, uint16_t>>> runs;
  std::vector<uint16_t> rotations;
  for (const TextRecord& t : texts_) {
    texts.emplace_back(t.text, t.options);
    runs.push_back(t.runs);
    rotations.push_back(t.rotation);
  }
  w.details = &details;
  w.commons = &commons;
  w.rotations = &rotations;
  Tree tree{&w, &objs, &texts, &runs, &fontStyles, {}};
  std::vector<xlsSheetObj*> top;
  // The sheet's drawing is one DgContainer; its shape tree is the first group.
  Rec dg;
  if (!drawing_.empty() && ReadRec(w.d, 0, drawing_.size(), &dg) && dg.type == kDgContainer) {
    for (size_t pos = dg.body; pos < dg.end;) {
      Rec r;
      if (!ReadRec(w.d, pos, dg.end, &r)) break;
      pos = r.end;
      if (r.type == kSpgrContainer) ReadGroupInto(tree, r, 0, nullptr, &top, &truncated_);
    }
  }
  // Comment boxes hold the comments' texts; the NOTE records give the
  // cells. A box shows only when its comment is shown all the time.
  xlsCommentList* comments = notes_.empty() ? nullptr : sheet->getComments();
  // Boxes are hidden first and shown again only by their own note, so a box that no note refers to
  // stays hidden.
  for (auto& box : tree.comments) box.second->visible = 0;
  for (const Note& n : notes_) {
    xlsComment c(n.row, n.col);
    c.author = n.author;
    c.visible = (n.options & 0x2) != 0 ? 1 : 0;
    c.objectId = n.objectId;
    // Box and note are matched by object id, and the first box with that id is taken. A note
    // without a box is stored all the same, with its author and cell but no text.
    for (auto& box : tree.comments) {
      if (box.first != n.objectId) continue;
      const std::u16string text = box.second->text.plainText();
      c.text = KrString(reinterpret_cast<const KrChar*>(text.data()), static_cast<uint32_t>(text.size()));
      box.second->visible = c.visible;
      box.second->commentRow = c.row;
      box.second->commentCol = c.col;
      break;
    }
    comments->set(c);
  }
  int32_t added = 0;
  xlsSheetObjList* list = sheet->getObjects();
  for (xlsSheetObj* o : top) {
    if (!list->add(o)) {
      truncated_ = true;
      continue;
    }
    ++added;
  }
  drawing_.clear();
  charts_.clear();
  return added;
}

// ---- hyperlinks -----------------------------------------------------------------------------

namespace {
// A counted UTF-16 string of a hyperlink record (the count in characters,
// the terminating NUL included) at *pos; false past the end.
bool LinkString(const uint8_t* d, size_t n, size_t* pos, std::u16string* out) {
  // The position must not be past the end on entry, or this subtraction would wrap; each
  // successful read keeps it so for the next one.
  if (n - *pos < 4) return false;
  // Held in 64 bits so that doubling a large count cannot wrap and pass the test below.
  const uint64_t count = U32(d + *pos);
  *pos += 4;
  if (count * 2 > n - *pos) return false;
  out->clear();
  for (uint64_t i = 0; i < count; ++i) {
    const char16_t c = static_cast<char16_t>(U16(d + *pos + 2 * i));
    // The text ends at the first NUL, but the position moves by the full count: a count of 5
    // holding Home and its NUL gives four characters and a step of ten bytes.
    if (c == 0) break;
    out->push_back(c);
  }
  *pos += static_cast<size_t>(count * 2);
  return true;
}

KrString Str(const std::u16string& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
}
}  // namespace

bool XlsReadHyperlink(const uint8_t* d, size_t n, xlsHyperlink* out) {
  // The fixed part is 32 bytes: the cell range in 8, a class id in 16, the version in 4 and the
  // flags in 4.
  if (d == nullptr || out == nullptr || n < 32) return false;
  // The record holds both rows before both columns, so the offsets are crossed to give each corner
  // as a row and a column.
  out->range = xlsRange(U16(d), U16(d + 4), U16(d + 2), U16(d + 6));
  const uint32_t flags = U32(d + 28);
  size_t pos = 32;
  std::u16string text;
  out->kind = 0;
  if ((flags & 0x14) == 0x14) {
    if (!LinkString(d, n, &pos, &text)) return false;
    out->display = Str(text);
  }
  // The frame name is read only to move past it; the buffer is used again for the address.
  if ((flags & 0x80) != 0 && !LinkString(d, n, &pos, &text)) return false;
  if ((flags & 0x01) != 0) {
    if ((flags & 0x100) != 0) {
      if (!LinkString(d, n, &pos, &text)) return false;
      out->address = Str(text);
      out->kind = 7;
    } else {
      if (n - pos < 16) return false;
      const uint32_t clsid = U32(d + pos);
      pos += 16;
      if (clsid == 0x79EAC9E0u) {
        // A URL moniker: its length in bytes, the address up to its NUL.
        if (n - pos < 4) return false;
        const uint32_t bytes = U32(d + pos);
        pos += 4;
        if (bytes > n - pos) return false;
        text.clear();
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
          const char16_t c = static_cast<char16_t>(U16(d + pos + i));
          if (c == 0) break;
          text.push_back(c);
        }
        pos += bytes;
        std::u16string lower;
        // Taking at most seven characters is fine for shorter addresses, which then simply differ.
        // The address itself keeps its capitals; only this copy is folded.
        for (char16_t c : text.substr(0, 7)) lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
        out->address = Str(text);
        out->kind = lower == u"mailto:" ? 15 : 3;
      } else if (clsid == 0x00000303u) {
        // A file moniker: the 8-bit path (its Unicode extension is passed over).
        if (n - pos < 6) return false;
        const uint32_t length = U32(d + pos + 2);
        pos += 6;
        if (length > n - pos) return false;
        text.clear();
        // The path stops at its first zero byte, while the position moves by the full length.
        for (uint32_t i = 0; i < length && d[pos + i] != 0; ++i) text.push_back(static_cast<char16_t>(d[pos + i]));
        pos += length;
        out->address = Str(text);
        out->kind = 1;
        // endServer, version, 20 reserved bytes and the Unicode part's size and bytes.
        if (n - pos >= 28) {
          const uint32_t extra = U32(d + pos + 24);
          pos += 28;
          pos += std::min<size_t>(extra, n - pos);
        } else {
          pos = n;
        }
      } else {
        return false;
      }
    }
  }
  if ((flags & 0x08) != 0) {
    if (!LinkString(d, n, &pos, &text)) return false;
    out->location = Str(text);
    // Kind 32 is for a link with only a place. With an address as well, the kind of the address
    // stays and the place is added to it.
    if (out->kind == 0) out->kind = 32;
  }
  // A record that gives neither an address nor a place is refused. Fields may have been filled by
  // then, so the output counts only when the result is true.
  return out->kind != 0;
}

bool XlsReadHyperlinkTooltip(const uint8_t* d, size_t n, int32_t range[4], KrString* tooltip) {
  // The record type again, the range, then the text up to its NUL.
  if (d == nullptr || n < 10 || range == nullptr || tooltip == nullptr) return false;
  // The four numbers keep the record's own order, starting after its repeated type; the caller has
  // to read them in that order.
  range[0] = U16(d + 2);
  range[1] = U16(d + 4);
  range[2] = U16(d + 6);
  range[3] = U16(d + 8);
  std::u16string text;
  // Text starts after the ten fixed bytes. Data that end without a NUL give what was read, and a
  // record with no text gives an empty tooltip and still succeeds.
  for (size_t i = 10; i + 1 < n; i += 2) {
    const char16_t c = static_cast<char16_t>(U16(d + i));
    if (c == 0) break;
    text.push_back(c);
  }
  *tooltip = Str(text);
  return true;
}
