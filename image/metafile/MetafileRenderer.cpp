/*
 * Reads WMF and EMF headers, works out a picture's natural size in pixels at 96 to the inch, and
 * plays the records into a painter or a new transparent image. The data is a memory block or a
 * stream: memory streams are walked in place as plain memory, others go through a cursor whose
 * position 0 is the start of the data. The entry functions bind the data to the renderer for one
 * call, play() picks the WMF or EMF player by the header, and MfRecordFetcher hands out the
 * records. MfPlayback keeps the drawing state of one playback and gives the painter its former
 * tools back at the end. Objects, saved states and the record buffer live in the renderer, so a
 * renderer can serve one playback at a time.
 */
#include "image/metafile/MetafileRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/metafile/MfPlayer_p.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The placeable header stands in front of the ordinary one, so the records of such a file begin at
// byte 22 + 18 = 40, those of a bare WMF at byte 18.
constexpr uint32_t kPlaceableSize = 22;
constexpr uint32_t kWmfHeaderSize = 18;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// Upper limit for the records between two time checks when MfTimeSlicer counts records; counting
// by bytes is not bound by it.
constexpr uint32_t kTimeCheckMaxStep = 4096;

// Put together byte by byte, low byte first, so it works at odd addresses and on any host byte
// order.
uint32_t rd32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// ---------------------------------------------------------------------------
// Headers and sizes.

int32_t WmfReadHeader(const uint8_t* data, uint32_t size, bool* placeable, int16_t box[4],
                      uint16_t* unitsPerInch) {
  // Returns the offset of the first record (18 or 40), or -1 when this is no WMF. Without the
  // placeable key `box` and `unitsPerInch` keep whatever the caller put there, so read them only
  // when `placeable` comes back true.
  uint32_t pos = 0;
  *placeable = false;
  if (data == nullptr) return -1;
  if (size >= kPlaceableSize && rd32(data) == kPlaceableKey) {
    *placeable = true;
    // Four signed 16-bit edges from byte 6 on: left, top, right, bottom.
    for (int i = 0; i < 4; ++i) box[i] = static_cast<int16_t>(rd16(data + 6 + 2 * i));
    *unitsPerInch = rd16(data + 14);
    pos = kPlaceableSize;
  }
  // The subtraction cannot wrap, since `pos` is 22 only when at least 22 bytes are there.
  // Placeable data of 30 bytes leaves 8, too few for the header, and is refused.
  if (size - pos < kWmfHeaderSize) {
    *placeable = false;
    return -1;
  }
  const uint8_t* h = data + pos;
  const uint16_t type = rd16(h), headerSize = rd16(h + 2), version = rd16(h + 4);
  // Type 1 is a metafile in memory, 2 one on disk. The header size is counted in 16-bit words: 9
  // words are the 18 bytes of kWmfHeaderSize.
  if ((type == 1 || type == 2) && headerSize == 9 && (version == 0x0100 || version == 0x0300)) {
    return static_cast<int32_t>(pos + kWmfHeaderSize);
  }
  *placeable = false;
  return -1;
}

int32_t EmfCheckHeader(const uint8_t* data, uint32_t size) {
  // The signature ends at byte 44, yet the full 108 bytes of the longer EMF header are required. A
  // stream's head must therefore be read with kHeadBytes, or no EMF would be recognised.
  if (data == nullptr || size < 108) return 0;
  return rd32(data + 40) == kEmfSignature ? 1 : 0;
}

namespace {

// The bounds scan over the records `next` hands out.
template <class Next>
int32_t scanBounds(Next next, KrRect* out) {
  // Walks the records until a window origin (0x020B) and a usable window extent (0x020C) are both
  // known. The return value tells whether a map mode record (0x0103) was seen, not whether the
  // scan succeeded. Without such a record mode 8 holds, which takes units as pixels.
  int32_t mapMode = 8, sawMode = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  bool origin = false, extent = false;
  MfRecord rec;
  while (!(origin && extent) && next(&rec)) {
    const uint16_t fn = rec.u16(4);
    // Function 0 is the end record. A code of 0x1000 or more also ends the scan, so that it does
    // not run on through data that holds no records.
    if (fn == 0 || fn >= 0x1000) break;
    if (fn == 0x0103) {
      mapMode = rec.u16(6);
      sawMode = 1;
    } else if (fn == 0x020B) {
      // WMF stores the parameters of these records in reverse: y before x, height before width.
      y = rec.s16(6), x = rec.s16(8), origin = true;
    } else if (fn == 0x020C) {
      cy = rec.s16(6), cx = rec.s16(8);
      // An extent of 0 x 500, 1 x 1 or 100 x -50 does not count, and the scan goes on to a later
      // one. The product is formed in 64 bits.
      if (int64_t{cx} * cy >= 2) extent = true;
    }
  }
  // With either of the two missing the picture counts as 800 x 800, even if the other was found.
  if (!(origin && extent)) {
    *out = KrRect(0, 0, 800, 800);
    return sawMode;
  }
  // Pixels per unit for map modes 2 to 8: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440 inch,
  // then the two free modes taken one to one. An extent of 2540 in mode 3 becomes 2540 * 96 / 2540
  // = 96 pixels.
  static const int32_t kNum[7] = {96, 96, 96, 96, 96, 1, 1};
  static const int32_t kDen[7] = {254, 2540, 100, 1000, 1440, 1, 1};
  int32_t num = 1, den = 1;
  if (mapMode >= 2 && mapMode <= 8) num = kNum[mapMode - 2], den = kDen[mapMode - 2];
  const int32_t left = KrMulDivF(x, num, den), top = KrMulDivF(y, num, den);
  *out = KrRect(left, top, MfClamp32(int64_t{left} + KrMulDivF(cx, num, den)),
                MfClamp32(int64_t{top} + KrMulDivF(cy, num, den)));
  // Two negative sides pass the extent test (-200 x -100 gives 20000), so the edges may be in
  // reverse order here; callers subtract left from right and need them sorted.
  out->normalize();
  return sawMode;
}

}  // namespace

// The form for data in memory; `start` is the offset WmfReadHeader returned.
int32_t WmfScanBounds(const uint8_t* data, uint32_t size, uint32_t start, KrRect* out) {
  uint32_t pos = start;
  return scanBounds(
      [&](MfRecord* rec) {
        if (pos > size || size - pos < 6) return false;
        // The length field counts 16-bit words. Doubling in 64 bits keeps 0x80000000 from wrapping
        // to 0. Below 6 bytes (length and function code) there is no record, and a length of 0
        // would keep the scan on the same spot for ever.
        const uint64_t bytes = uint64_t{MfRecord{data + pos, 4}.u32(0)} * 2;
        if (bytes < 6 || bytes > size - pos) return false;
        *rec = MfRecord{data + pos, static_cast<uint32_t>(bytes)};
        pos += rec->size;
        return true;
      },
      out);
}

namespace {

// The natural size from the header bytes `data` (the whole data, or its
// first bytes); `scan` runs the bounds scan from a WMF's first record.
template <class Scan>
int8_t infoFromHeader(const uint8_t* data, uint32_t size, MetafileInfo* info, int32_t keepSize,
                      Scan scan) {
  *info = MetafileInfo();
  // WMF is tried first and EMF only when that header does not fit. Returns 1 with `info` filled,
  // or 0 with `info` at its defaults. A nonzero `keepSize` turns off the halving and doubling of
  // placeable sizes below.
  bool placeable = false;
  int16_t box[4] = {0, 0, 0, 0};
  uint16_t upi = 0;
  const int32_t start = WmfReadHeader(data, size, &placeable, box, &upi);
  if (start < 0) {
    if (EmfCheckHeader(data, size) != 1) return 0;
    // The frame rectangle of the EMF header, in 0.01 mm: a frame 25400 wide is 10 inches, thus 960
    // pixels.
    const int32_t l = static_cast<int32_t>(rd32(data + 24)), t = static_cast<int32_t>(rd32(data + 28));
    const int32_t r = static_cast<int32_t>(rd32(data + 32)), b = static_cast<int32_t>(rd32(data + 36));
    // The edges are subtracted in 64 bits and clamped, as they come from the data; an empty or
    // reversed frame still yields 1 pixel.
    info->width = std::max(1, KrMulDiv(MfClamp32(int64_t{r} - l), 96, 2540));
    info->height = std::max(1, KrMulDiv(MfClamp32(int64_t{b} - t), 96, 2540));
    info->kind = 11;
    return 1;
  }
  int32_t w = 0, h = 0;
  if (placeable) {
    w = box[2] - box[0];
    h = box[3] - box[1];
    // A box 2880 wide at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels. With 0 units per
    // inch there is nothing to divide by, and the box is taken as pixels.
    if (upi != 0 && w > 0 && h > 0) {
      w = std::max(1, KrMulDiv(w, 96, upi));
      h = std::max(1, KrMulDiv(h, 96, upi));
      // Brings the area into a handy range: 2000 x 1500 is halved once to 1000 x 750, while 100 x
      // 100 is doubled once to 200 x 200. Areas from 40000 to 1000000 stay. Halving can take a
      // very thin picture's short side to 0; the bounds scan below then decides the size.
      if (int64_t{w} * h > 999999) {
        if (int64_t{w} * h > 1000000 && keepSize == 0) {
          while (int64_t{w} * h > 1000000) w >>= 1, h >>= 1;
        }
      } else if (keepSize == 0) {
        while (int64_t{w} * h <= 39999 && w > 0 && h > 0) w *= 2, h *= 2;
      }
    }
    info->sizeFromPicture = 1;
  }
  // Reached for a WMF without a placeable header and for a box that is empty or reversed.
  // `sizeFromPicture` is then overwritten with the scan's answer, whether a map mode record was
  // found.
  if (w < 1 || h < 1) {
    KrRect r;
    info->sizeFromPicture = static_cast<uint8_t>(scan(static_cast<uint32_t>(start), &r));
    w = MfClamp32(int64_t{r.right} - r.left);
    h = MfClamp32(int64_t{r.bottom} - r.top);
    // The scanned rectangle can still come out empty when a small extent scales down to 0 pixels,
    // so there is a last fixed size.
    if (w < 1 || h < 1) w = h = 800;
  }
  info->width = w;
  info->height = h;
  info->kind = 10;
  return 1;
}

// A memory stream's data from its position, walked in place.
bool inPlace(ImageStream* stream, const uint8_t** data, uint32_t* size) {
  // Anything refused here makes the callers go on with a MfStreamCursor, so false is not an error.
  // On success the data runs from the current position to the end, and the stream itself is not
  // moved.
  if (stream->kind() != ImageStream::kMemory || stream->dataPointer() == nullptr) return false;
  // The stream's position includes its base, whereas the data pointer and size() are counted
  // without it.
  const int64_t at = int64_t{stream->tell()} - stream->m_nBase;
  const int64_t total = stream->size();
  if (at < 0 || at > total) return false;
  *data = stream->dataPointer() + at;
  *size = static_cast<uint32_t>(total - at);
  return true;
}

constexpr int32_t kHeadBytes = 108;  // the EMF header; more than both WMF headers

// The caller's stream seen from where playback starts, with positions that
// count every byte from there. zlib streams only seek inside their current
// output chunk: forward the cursor reads over the bytes, backward it starts
// the data over. Records, stub bitmaps and the bitmap decoder all move
// through it.
class MfStreamCursor : public ImageStream {
 public:
  // The inner stream is borrowed: it must outlive the cursor, and nothing else may move it
  // meanwhile, or m_nPos no longer tells where it stands.
  explicit MfStreamCursor(ImageStream* inner) : m_pInner(inner), m_nOrigin(inner->tell()) {
    m_nEnd = inner->size();
  }
  // Peeks at the next bytes: the position is put back whether they match or not. Lengths outside 1
  // to 64 count as no match, as the local buffer holds no more.
  bool matchBytes(const void* bytes, int32_t n) override {
    if (n <= 0 || n > 64) return false;
    uint8_t seen[64];
    const int64_t at = m_nPos;
    const bool same = read(seen, n) == n && std::memcmp(seen, bytes, static_cast<size_t>(n)) == 0;
    moveTo(at);
    return same;
  }
  // Returns the position reached, not a success flag. A caller finds a failed move by comparing
  // the result with what it asked for, as MfRecordFetcher does after a stub.
  int32_t seek(int32_t offset, int32_t origin) override {
    if (origin == 0) moveTo(offset);
    if (origin == 1) moveTo(m_nPos + offset);
    return static_cast<int32_t>(m_nPos);
  }
  int32_t read(void* buffer, int32_t n) override {
    if (n <= 0) return 0;
    // A negative error result counts as 0 bytes, so a failed read cannot move m_nPos backward.
    const int32_t got = std::max(0, m_pInner->read(buffer, n));
    m_nPos += got;
    if (got < n) m_bEnd = 1;
    return got;
  }
  int32_t tell() override { return static_cast<int32_t>(m_nPos); }
  int32_t kind() const override { return m_pInner->kind(); }
  int32_t seekFromBase(int32_t offset) override { return seek(offset, 0); }
  // Goes to the start of the data, which is m_nOrigin in the inner stream and not necessarily that
  // stream's own beginning.
  void reset() override { moveTo(0); }

 private:
  // The three inflating kinds, whose seek works inside the current output chunk alone; moveTo
  // takes another path for them.
  bool chunked() const {
    const int32_t k = m_pInner->kind();
    return k == kOleInflate || k == kMemoryInflate || k == kFileInflate;
  }
  bool moveTo(int64_t aim) {
    // Keeps m_nOrigin + aim within 32 bits, the type of the inner stream's positions.
    if (aim < 0 || aim > INT32_MAX - int64_t{m_nOrigin}) return false;
    if (aim == m_nPos) return true;
    m_bEnd = 0;
    if (!chunked()) {
      const int32_t want = static_cast<int32_t>(m_nOrigin + aim);
      m_pInner->seek(want, 0);
      const bool ok = m_pInner->tell() == want;
      // After a failed seek the position is taken from where the stream really stands, so that
      // later relative moves start from a true value.
      m_nPos = ok ? aim : m_pInner->tell() - int64_t{m_nOrigin};
      return ok;
    }
    // Inside the output chunk the stream seeks itself.
    const int64_t here = m_pInner->tell();
    // The inner position counts within the chunk, m_nPos over the whole data, so only the distance
    // carries over. With the inner at 1000 and m_nPos at 9000, a move to 9200 asks the inner for
    // 1200.
    const int64_t there = here + (aim - m_nPos);
    if (there >= 0 && there <= INT32_MAX) {
      m_pInner->seek(static_cast<int32_t>(there), 0);
      if (m_pInner->tell() == there) {
        m_nPos = aim;
        return true;
      }
      // The try may have left the stream elsewhere; reading forward below needs it back at the
      // place m_nPos stands for.
      m_pInner->seek(static_cast<int32_t>(here), 0);
    }
    // Going back means inflating again from the stream's own beginning, which lies m_nOrigin bytes
    // before position 0. With an origin of 100 and an aim of 40, m_nPos becomes -100 and the loop
    // reads 140 bytes. Backward moves out of the chunk are therefore costly.
    if (aim < m_nPos) {
      m_pInner->reset();
      m_nPos = -int64_t{m_nOrigin};
    }
    uint8_t skip[4096];
    while (m_nPos < aim) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(sizeof skip, aim - m_nPos));
      const int32_t got = m_pInner->read(skip, n);
      // The data ended before the aim. m_nPos has counted what was read, so it still matches the
      // stream.
      if (got <= 0) return false;
      m_nPos += got;
    }
    return true;
  }

  ImageStream* m_pInner;
  int32_t m_nOrigin;
  int64_t m_nPos = 0;
};

// The first bytes of a stream, which is then put back where it was.
uint32_t readHead(ImageStream* stream, uint8_t head[kHeadBytes], int32_t* origin) {
  *origin = stream->tell();
  // On return the stream stands behind the bytes read; callers seek back with `origin`. A failed
  // read gives 0 bytes, which both header checks refuse.
  const int32_t n = stream->read(head, kHeadBytes);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// The natural size read through a cursor at the data's start; the cursor
// is left bound and at the start again.
int8_t infoFromCursor(MetafileRenderer* renderer, ImageStream* cursor, MetafileInfo* info,
                      int32_t keepSize) {
  uint8_t head[kHeadBytes];
  int32_t origin = 0;
  const uint32_t n = readHead(cursor, head, &origin);
  // Must be bound before the scan, because MfRecordFetcher takes its stream from the renderer. It
  // stays bound on return, so callers with a local cursor have to clear it.
  renderer->m_pStream = cursor;
  const int8_t known = infoFromHeader(head, n, info, keepSize, [&](uint32_t start, KrRect* r) {
    // `start` counts from the data's first byte. Once the cursor stands there the fetcher reads on
    // from the stream's position, hence its own start of 0.
    cursor->seek(origin + static_cast<int32_t>(start), 0);
    MfRecordFetcher records(renderer, false, 0);
    const int32_t saw = scanBounds([&](MfRecord* rec) { return records.next(rec); }, r);
    // Compressed streams start over; plain ones ignore it.
    cursor->reset();
    return saw;
  });
  cursor->seek(origin, 0);
  return known;
}

}  // namespace

// The renderer is not used for data in memory and may be null here; the stream form below requires
// one.
int8_t MetafileGetInfo(MetafileRenderer* renderer, const uint8_t* data, uint32_t size,
                       MetafileInfo* info, int32_t keepSize) {
  (void)renderer;
  if (info == nullptr || data == nullptr) return 0;
  return infoFromHeader(data, size, info, keepSize, [&](uint32_t start, KrRect* r) {
    return WmfScanBounds(data, size, start, r);
  });
}

int8_t MetafileGetInfo(MetafileRenderer* renderer, ImageStream* stream, MetafileInfo* info,
                       int32_t keepSize) {
  if (renderer == nullptr || stream == nullptr || info == nullptr) return 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (inPlace(stream, &data, &size)) return MetafileGetInfo(renderer, data, size, info, keepSize);
  MfStreamCursor cursor(stream);
  const int8_t known = infoFromCursor(renderer, &cursor, info, keepSize);
  renderer->m_pStream = nullptr;  // the cursor goes with this call
  return known;
}

// `width` and `height` carry the wished size in and the size to render out; if either is not
// positive, both are replaced by the natural size. A wish with one side below 500 and the other
// not, such as 800 x 300, is changed by nothing but the cap.
void MetafileRenderSize(int32_t naturalWidth, int32_t naturalHeight, int32_t* width,
                        int32_t* height) {
  const int32_t nw = std::max(1, naturalWidth), nh = std::max(1, naturalHeight);
  int32_t w = *width, h = *height;
  if (w <= 0 || h <= 0) w = nw, h = nh;
  if (w >= 500 && h >= 500) {
    // The side that is longer in the natural size keeps its wished length and the other follows
    // the aspect ratio: 1000 x 1000 for a 200 x 100 picture becomes 1000 x 500.
    if (nw > nh) {
      h = std::max(1, KrMulDiv(w, nh, nw));
    } else {
      w = std::max(1, KrMulDiv(h, nw, nh));
    }
  } else if (w <= 499 && h <= 499) {
    // Small sizes are enlarged by a whole factor that takes the longer side to 500 or more: for
    // 200 x 100 it is (500 + 199) / 200 = 3, giving 600 x 300.
    const int32_t big = std::max(w, h);
    const int32_t k = std::max(2, (500 + big - 1) / big);
    w *= k;
    h *= k;
  }
  // The rendered-size cap, keeping the aspect ratio.
  while (w > MetafileRenderer::kMaxRenderSide || h > MetafileRenderer::kMaxRenderSide ||
         int64_t{w} * h > MetafileRenderer::kMaxRenderPixels) {
    w = std::max(1, w - w / 5 - (w > 1 ? 0 : 0));
    h = std::max(1, h - h / 5);
    // A side below 5 no longer shrinks, as a fifth of it is 0 in whole numbers; with both sides
    // there the loop would change nothing more.
    if (w <= 4 && h <= 4) break;
  }
  *width = w;
  *height = h;
}

namespace {

// Renders the bound data (its natural size in `info`) into a new image.
KrDib* renderBound(MetafileRenderer* renderer, const MetafileInfo& info, int32_t width,
                   int32_t height) {
  // The caller owns the returned image. Null means that no image or no painter could be set up,
  // with error code -1.
  int32_t w = width, h = height;
  MetafileRenderSize(info.width, info.height, &w, &h);
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    return nullptr;
  }
  // Without the memory, a picture at least as large as the screen on one
  // side is made smaller by fifths; one smaller than the screen fails.
  while (image->createWithMask(w, h, 1, 0, 16) != 1) {
    const int32_t nw = std::max(10, w - w / 5), nh = std::max(10, h - h / 5);
    // Judged by the size that just failed. On a 1920 x 1080 screen a 2400 x 1350 picture is tried
    // at that size, at 1920 x 1080 and at 1536 x 864, then given up. The second test ends the loop
    // when both sides have reached the floor of 10.
    const bool screenSized = w >= KrGetScreenWidthPx() || h >= KrGetScreenHeightPx();
    if (!screenSized || (nw == w && nh == h)) {
      delete image;
      KrSetErrorCode(-1);
      return nullptr;
    }
    w = nw;
    h = nh;
  }
  // The picture plays on a transparent image whose mask records what it
  // covers (partly covered pixels partly): whatever colour it paints, the
  // rest stays transparent.
  KrPainter painter;
  if (!painter.begin(image) || !painter.setAlphaMode(true, false)) {
    delete image;
    KrSetErrorCode(-1);
    return nullptr;
  }
  painter.clear();
  try {
    // The result of play() is not looked at: if the records stop early, the image with what was
    // drawn until then is returned.
    renderer->play(&painter, KrRect(0, 0, w, h));
  } catch (...) {
    // The painter is a local that is destroyed after the image is deleted, so it must let go of
    // the image first.
    painter.detachTarget();
    delete image;
    throw;
  }
  painter.detachTarget();
  return image;
}

// Clears the pointers and frees nothing, since the bound data belongs to the caller.
void unbind(MetafileRenderer* renderer) {
  renderer->m_pData = nullptr;
  renderer->m_nSize = 0;
  renderer->m_pStream = nullptr;
}

// Runs `body` with the renderer bound to memory data or to a stream.
template <class Body>
auto withBound(MetafileRenderer* renderer, const uint8_t* data, uint32_t size,
               ImageStream* stream, Body body) {
  // The binding lasts exactly as long as `body`, exceptions included; otherwise the renderer would
  // keep a pointer to a cursor on the caller's stack. Do not nest calls on one renderer: the inner
  // one clears the outer one's binding.
  renderer->m_pData = data;
  renderer->m_nSize = size;
  renderer->m_pStream = stream;
  try {
    auto result = body();
    unbind(renderer);
    return result;
  } catch (...) {
    unbind(renderer);
    throw;
  }
}

}  // namespace

KrDib* MetafileDraw(MetafileRenderer* renderer, const uint8_t* data, uint32_t size, int32_t width,
                    int32_t height) {
  MetafileInfo info;
  // The natural size is needed before rendering, as it sets the aspect ratio. Data with neither
  // header gives null.
  if (renderer == nullptr || MetafileGetInfo(renderer, data, size, &info, 0) == 0) return nullptr;
  return withBound(renderer, data, size, nullptr,
                   [&] { return renderBound(renderer, info, width, height); });
}

KrDib* MetafileDraw(MetafileRenderer* renderer, ImageStream* stream, int32_t width,
                    int32_t height) {
  if (renderer == nullptr || stream == nullptr) return nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (inPlace(stream, &data, &size)) return MetafileDraw(renderer, data, size, width, height);
  MetafileInfo info;
  MfStreamCursor cursor(stream);
  // One cursor serves both passes. infoFromCursor leaves it at the data's start, where play()
  // expects it; a second cursor made on a stream that had moved would take the wrong place for
  // position 0.
  const int8_t known = infoFromCursor(renderer, &cursor, &info, 0);
  unbind(renderer);
  if (known == 0) return nullptr;
  return withBound(renderer, nullptr, 0, &cursor,
                   [&] { return renderBound(renderer, info, width, height); });
}

// Plays straight into `rect`, with no size lookup and no image of its own. Returns 0 when nothing
// is bound or neither header fits.
int8_t MetafilePlay(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                    const uint8_t* data, uint32_t size) {
  if (renderer == nullptr || painter == nullptr) return 0;
  return withBound(renderer, data, size, nullptr, [&] { return renderer->play(painter, rect); });
}

int8_t MetafilePlay(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                    ImageStream* stream) {
  if (renderer == nullptr || painter == nullptr || stream == nullptr) return 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (inPlace(stream, &data, &size)) return MetafilePlay(renderer, painter, rect, data, size);
  MfStreamCursor cursor(stream);
  return withBound(renderer, nullptr, 0, &cursor, [&] { return renderer->play(painter, rect); });
}

// ---------------------------------------------------------------------------
// The renderer.

MetafileRenderer::MetafileRenderer() = default;

MetafileRenderer::~MetafileRenderer() { reset(); }

void MetafileRenderer::freeMask() {
  KrFree(m_pMask);
  m_pMask = nullptr;
  m_nMaskWidth = m_nMaskHeight = 0;
}

void MetafileRenderer::freeRecord() {
  KrFree(m_pRecord);
  m_pRecord = nullptr;
  m_nRecordCap = 0;
}

// One buffer serves record after record and is replaced when a longer one is needed, so a record
// read from a stream is valid only until the next one is fetched. Old contents are not carried
// over. On failure the old buffer is gone too, which leaves room for the small stub records.
uint8_t* MetafileRenderer::recordBuffer(uint32_t length) {
  if (m_pRecord != nullptr && m_nRecordCap >= length) return m_pRecord;
  freeRecord();
  if (length == 0 || length > kMaxRecordBytes) return nullptr;
  m_pRecord = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (m_pRecord != nullptr) m_nRecordCap = length;
  return m_pRecord;
}

// Gives back the memory held between playbacks; the renderer can be used again afterwards. The
// binding is left alone.
void MetafileRenderer::reset() {
  m_objects.clear();
  m_savedStates.clear();
  m_savedStates.shrink_to_fit();
  freeMask();
  freeRecord();
}

int8_t MetafileRenderer::play(KrPainter* painter, const KrRect& rect) {
  if (painter == nullptr || (m_pData == nullptr && m_pStream == nullptr)) return 0;
  m_nRecordsPlayed = 0;
  m_nTimeChecks = 0;
  // Both are locals, so the painter's former pen and brush are selected again on each way out:
  // normal end, lack of memory and any other exception.
  KrPen pen(1, 1, 0u);
  KrBrush brush(0xFFFFFFu);
  KrPen* oldPen = painter->selectPen(&pen);
  KrBrush* oldBrush = painter->selectBrush(&brush);
  int8_t result = 0;
  bool placeable = false;
  int16_t box[4];
  uint16_t upi = 0;
  try {
    if (m_pStream != nullptr) {
      // The headers from the stream's first bytes; the records are then
      // read one by one from the stream.
      uint8_t head[kHeadBytes];
      int32_t origin = 0;
      const uint32_t n = readHead(m_pStream, head, &origin);
      const int32_t start = WmfReadHeader(head, n, &placeable, box, &upi);
      if (start >= 0) {
        m_pStream->seek(origin + start, 0);
        result = WmfPlayRecords(this, painter, rect, 0);
      } else if (EmfCheckHeader(head, n) == 1) {
        // EMF playback starts at the header, which is itself the first record; WMF playback starts
        // behind its header.
        m_pStream->seek(origin, 0);
        result = EmfPlayRecords(this, painter, rect);
      }
    } else if (const int32_t start = WmfReadHeader(m_pData, m_nSize, &placeable, box, &upi);
               start >= 0) {
      result = WmfPlayRecords(this, painter, rect, static_cast<uint32_t>(start));
    } else if (EmfCheckHeader(m_pData, m_nSize) == 1) {
      result = EmfPlayRecords(this, painter, rect);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory inside a record: what was drawn stays.
    KrSetErrorCode(-1);
    // Reported as played, so the caller keeps the part that was drawn.
    result = 1;
  } catch (...) {
    painter->selectPen(oldPen);
    painter->selectBrush(oldBrush);
    throw;
  }
  painter->selectPen(oldPen);
  painter->selectBrush(oldBrush);
  return result;
}

// ---------------------------------------------------------------------------
// Time slicing.

MfTimeSlicer::MfTimeSlicer(uint32_t total, bool byBytes) : m_bBytes(byBytes) {
  // A tenth of the total but at least 1, since beforeRecord divides by it: 250 gives 25, while 9
  // or 0 gives 1.
  m_nStep = total < 10 ? 1 : total / 10;
  // A record count is the header's word: one that lies must not stop the
  // checks.
  if (!byBytes && m_nStep > kTimeCheckMaxStep) m_nStep = kTimeCheckMaxStep;
}

void MfTimeSlicer::beforeRecord(MetafileRenderer* renderer, uint32_t offset) {
  bool check;
  if (m_bBytes) {
    // Whenever the record lies in another tenth of the data than the one
    // before it (so also before the first).
    const uint32_t tenth = offset / m_nStep;
    // With a step of 100, records at offsets 0, 60, 130 and 420 lie in tenths 0, 0, 1 and 4, so
    // the first, third and fourth bring a check. A long record that spans several tenths brings
    // one check, not several.
    check = m_nCount++ == 0 || tenth != m_nLast;
    m_nLast = tenth;
  } else {
    // With a step of 25 the checks come before records 0, 25, 50 and so on.
    check = m_nCount++ % m_nStep == 0;
  }
  if (check) {
    ++renderer->m_nTimeChecks;
    KrContainerTimeCheck();
  }
}

// ---------------------------------------------------------------------------
// Fetching records.

uint32_t MfBoundSize(const MetafileRenderer* renderer) {
  if (renderer->m_pStream == nullptr) return renderer->m_nSize;
  return static_cast<uint32_t>(std::max(0, renderer->m_pStream->size()));
}

// Picks up the stream here, once: bind the renderer before making a fetcher and keep it bound
// while fetching. Records point into the bound memory or, for a stream, into the renderer's shared
// buffer, so they own nothing.
MfRecordFetcher::MfRecordFetcher(MetafileRenderer* renderer, bool emf, uint32_t start)
    : m_pRenderer(renderer), m_pStream(renderer->m_pStream), m_bEmf(emf), m_nStart(start),
      m_nPos(start) {}

bool MfRecordFetcher::next(MfRecord* rec) {
  return m_pStream != nullptr ? nextFromStream(rec) : nextInMemory(rec);
}

bool MfRecordFetcher::nextInMemory(MfRecord* rec) {
  const uint8_t* data = m_pRenderer->m_pData;
  const uint32_t size = m_pRenderer->m_nSize;
  if (data == nullptr || m_nPos > size) return false;
  uint64_t length;
  // EMF keeps its length in bytes at byte 4, WMF in 16-bit words at byte 0. The least lengths of 8
  // and 6 bytes make sure that each successful call moves forward.
  if (m_bEmf) {
    if (size - m_nPos < 8) return false;
    length = MfRecord{data + m_nPos, 8}.u32(4);
    if (length < 8) return false;
  } else {
    if (size - m_nPos < 6) return false;
    length = uint64_t{MfRecord{data + m_nPos, 4}.u32(0)} * 2;
    if (length < 6) return false;
  }
  // A record that claims more than is left ends the playback rather than being cut short.
  if (length > size - m_nPos) return false;
  *rec = MfRecord{data + m_nPos, static_cast<uint32_t>(length)};
  m_nOffset = m_nPos - m_nStart;
  m_nPos += static_cast<uint32_t>(length);
  return true;
}

bool MfRecordFetcher::nextFromStream(MfRecord* rec) {
  ImageStream* s = m_pStream;
  MetafileRenderer* r = m_pRenderer;
  // After a stub record the stream is wherever its bitmap player left it:
  // the next record starts where the stub's record ends.
  if (m_bStub && s->seek(m_nRecordEnd, 0) != m_nRecordEnd) return false;
  m_bStub = false;
  const int64_t recordStart = s->tell();
  uint8_t head[8];
  // For WMF just the length is read here; the function code after it is read separately, and only
  // when the whole record does not fit in memory.
  const int32_t headSize = m_bEmf ? 8 : 4;
  if (s->read(head, headSize) != headSize) return false;
  const MfRecord h{head, static_cast<uint32_t>(headSize)};
  const uint32_t type = m_bEmf ? h.u32(0) : 0;
  const uint64_t length = m_bEmf ? uint64_t{h.u32(4)} : uint64_t{h.u32(0)} * 2;
  if (length < (m_bEmf ? 8u : 6u)) {
    r->freeRecord();
    return false;
  }
  // A length past what a stream position can reach is a truncated stream.
  if (recordStart + static_cast<int64_t>(length) > INT32_MAX) return false;
  // The offset is the sum of the lengths so far, counted from the first record, as nextInMemory
  // counts it.
  m_nOffset = static_cast<uint32_t>(m_nNext);
  m_nNext += length;
  m_nRecordEnd = static_cast<int32_t>(recordStart + static_cast<int64_t>(length));
  uint8_t* buffer = r->recordBuffer(static_cast<uint32_t>(length));
  if (buffer == nullptr) {
    // No memory for the record: a bitmap record is played from the stream.
    if (m_bEmf) {
      // BitBlt, StretchBlt, MaskBlt and StretchDIBits: the records whose bitmap can be taken from
      // the stream piece by piece. Without memory for another kind, playback ends.
      if (type != 76 && type != 77 && type != 78 && type != 81) {
        KrSetErrorCode(-1);
        return false;
      }
      uint8_t* stub = r->recordBuffer(12);
      if (stub == nullptr) {
        KrSetErrorCode(-1);
        return false;
      }
      // The stub holds the type, a length of 0 and the true length. A real record has at least 8
      // bytes, so the 0 tells a stub apart: a StretchDIBits record of 70000000 bytes becomes 81,
      // 0, 70000000. The stream now stands 8 bytes into the record.
      const uint32_t fields[3] = {type, 0, static_cast<uint32_t>(length)};
      for (int i = 0; i < 3; ++i) {
        for (int b = 0; b < 4; ++b) stub[4 * i + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
      }
      *rec = MfRecord{stub, 12};
    } else {
      uint8_t fn[2];
      if (s->read(fn, 2) != 2) return false;
      const uint16_t function = static_cast<uint16_t>(fn[0] | (fn[1] << 8));
      // The two WMF records that carry a device-independent bitmap, DIBStretchBlt and StretchDIB.
      if (function != 0x0B41 && function != 0x0F43) {
        KrSetErrorCode(-1);
        return false;
      }
      uint8_t* stub = r->recordBuffer(8);
      if (stub == nullptr) {
        KrSetErrorCode(-1);
        return false;
      }
      // The top bit marks the stub. It is free because the length was held to INT32_MAX, so half
      // of it stays below 0x40000000. The function code keeps its usual place at byte 4, and the
      // stream stands 6 bytes into the record.
      const uint32_t word = static_cast<uint32_t>(length / 2) | 0x80000000u;
      for (int b = 0; b < 4; ++b) stub[b] = static_cast<uint8_t>(word >> (8 * b));
      stub[4] = fn[0];
      stub[5] = fn[1];
      stub[6] = stub[7] = 0;
      *rec = MfRecord{stub, 8};
    }
    // Makes the next call seek to m_nRecordEnd first.
    m_bStub = true;
    return true;
  }
  // The bytes already read go in front, so the record looks just as it would in memory.
  std::memcpy(buffer, head, static_cast<size_t>(headSize));
  const int32_t rest = static_cast<int32_t>(length) - headSize;
  if (rest > 0 && s->read(buffer + headSize, rest) != rest) return false;
  *rec = MfRecord{buffer, static_cast<uint32_t>(length)};
  return true;
}

// ---------------------------------------------------------------------------
// One playback.

MfPlayback::MfPlayback(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect, bool emf)
    : m_pRenderer(renderer), m_pPainter(painter), m_target(rect), m_bEmf(emf), m_pen(1, 1, 0u),
      m_brush(0xFFFFFFu) {
  if (emf) {
    m_state.initEmf(painter, rect);
  } else {
    m_state.initWmf(painter, rect);
  }
  // Owned by this playback and used until the picture selects objects of its own, and again for
  // the stock pens and brushes.
  m_pDefaultPen = new MfPen(0, 1, 1);
  try {
    m_pDefaultBrush = new MfBrush(0xFFFFFF, 1);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the pen has to be released
    // here.
    MfObject::release(m_pDefaultPen);
    throw;
  }
  m_state.pen.set(m_pDefaultPen);
  m_state.brush.set(m_pDefaultBrush);
  m_pOldPen = painter->selectPen(&m_pen);
  m_pOldBrush = painter->selectBrush(&m_brush);
  painter->clipRect(&m_savedClip);
  if (emf) {
    m_font.setColorRGB(0, 0, 0);
    // An empty region of the target's size: no clip until a region record.
    try {
      m_pClipRegion = new KrRegion(painter->m_nWidth, painter->m_nHeight);
      m_pOldRegion = painter->setClipRegion(m_pClipRegion);
    } catch (const std::bad_alloc&) {
      m_pClipRegion = nullptr;  // region records then do nothing
    }
  }
}

MfPlayback::~MfPlayback() {
  // From here on the order matters: references are dropped first, then the default objects, then
  // the painter gets its old tools back. m_pen, m_brush and m_font are members, so none may stay
  // selected once this object is gone.
  m_pRenderer->m_objects.removeAll();
  // Saved states keep references to objects; drop them with the playback.
  for (auto& s : m_pRenderer->m_savedStates) {
    // The entries themselves stay in the vector for the next playback to overwrite; only what they
    // refer to is let go.
    s.pen.set(nullptr);
    s.brush.set(nullptr);
    s.font.set(nullptr);
  }
  m_state.pen.set(nullptr);
  m_state.brush.set(nullptr);
  m_state.font.set(nullptr);
  MfObject::release(m_pDefaultPen);
  MfObject::release(m_pDefaultBrush);
  if (m_bFontSelected) m_pPainter->selectFont(m_pOldFont);
  // If the painter had no font before, its pointer is cleared directly as well, since m_font is
  // about to be destroyed.
  if (m_pOldFont == nullptr && m_bFontSelected) m_pPainter->m_pFont = nullptr;
  m_pPainter->selectPen(m_pOldPen);
  m_pPainter->selectBrush(m_pOldBrush);
  m_pPainter->abortPath();
  if (m_pClipRegion != nullptr) {
    // The painter must have its old region back before this one is deleted.
    m_pPainter->setClipRegion(m_pOldRegion);
    delete m_pClipRegion;
  }
  if (m_bEmf) m_pPainter->setClipRect(&m_savedClip);
}

void MfPlayback::saveDC() {
  auto& saved = m_pRenderer->m_savedStates;
  if (m_nDepth >= MetafileRenderer::kMaxSavedStates) return;  // deeper saves are ignored
  // The vector may hold entries from earlier saves or playbacks beyond m_nDepth; such a slot is
  // overwritten. m_nDepth, not the vector's size, tells how many states are valid.
  if (m_nDepth >= saved.size()) {
    saved.push_back(m_state);
  } else {
    saved[m_nDepth] = m_state;
  }
  ++m_nDepth;
}

void MfPlayback::restoreDC() {
  // A restore without a matching save is ignored.
  if (m_nDepth == 0) return;
  --m_nDepth;
  // The present clip is dropped first, because a saved state without a clip sets none below and
  // the present one would otherwise stay in force.
  m_pPainter->setClipRect(nullptr);
  m_pPainter->resetClipRegion();
  m_pPainter->abortPath();
  m_state = m_pRenderer->m_savedStates[m_nDepth];
  if (m_state.clip.right != KrRect::kEmptyEdge) m_pPainter->setClipRect(&m_state.clip);
  // The text colour also lives in m_font and the mix mode in the painter, so copying the state
  // alone would not bring them back.
  setTextColor(m_state.textColor);
  m_pPainter->setMixMode(m_state.rasterMode);
}

void MfPlayback::setTextColor(uint32_t color) {
  m_state.textColor = color;
  // The colour has red in its low byte: 0x0000FF is red and 0xFF0000 blue.
  m_font.setColorRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

void MfPlayback::selectObject(MfObject* object) {
  if (object == nullptr) return;
  // m_nType is what the casts rely on, so it must match the object's real class.
  switch (object->m_nType) {
    case MfObject::kPen:
      selectPen(static_cast<MfPen*>(object));
      break;
    case MfObject::kBrush:
      selectBrush(static_cast<MfBrush*>(object));
      break;
    case MfObject::kFont:
      selectFont(static_cast<MfFont*>(object));
      break;
    default:
      break;
  }
}

void MfPlayback::selectPen(MfPen* pen) {
  static const uint32_t kStyles[6] = {255, 1, 5, 6, 6, 11};
  m_state.pen.set(pen);
  // Style 0 maps to 255, the pen that draws no line, which patBlt uses as well; a style outside 0
  // to 5 becomes 0. The table index is checked because the style comes from the picture.
  const uint32_t style = pen->m_nStyle >= 0 && pen->m_nStyle <= 5 ? kStyles[pen->m_nStyle] : 0;
  const int32_t width = std::max(1, pen->m_nWidth);
  m_pen.setPen(style, width, pen->m_nColor);
  m_pPainter->selectPen(&m_pen);
}

namespace {

// 8 x 8 hatch rows (bit 7 leftmost): vertical, forward diagonal, backward
// diagonal, cross, diagonal cross.
const uint8_t kHatch[5][8] = {
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// No fill: a solid colour first, so that a pattern buffer is released.
void setNoFill(KrBrush* brush) {
  brush->setColorRef(0xFFFFFF);
  brush->m_nKind = KrBrush::kNone;
}

}  // namespace

void MfPlayback::setupBrush(KrBrush* target, const MfBrush* brush) {
  // Turns a picture's brush into the painter's form: 0 is no fill, 2 to 6 are rows 0 to 4 of
  // kHatch, 7 an 8 x 8 pattern, 8 a tiled image and the rest a solid colour. Pattern and text
  // colours are those of the state at this moment. A pattern or image that cannot be set falls
  // back to a solid colour.
  const uint32_t c = brush->m_nColor & 0xFFFFFF;
  switch (brush->m_nStyle) {
    case 0:
      setNoFill(target);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      if (!target->setPattern(kHatch[brush->m_nStyle - 2], c, m_state.bkColor & 0xFFFFFF, 8, 8)) {
        target->setColorRef(c);
      }
      break;
    case 7:
      // A two-colour pattern has no colours of its own; it takes the current text and background
      // colours instead of the brush's.
      if (!target->setPattern(brush->m_pattern, m_state.textColor & 0xFFFFFF,
                              m_state.bkColor & 0xFFFFFF, 8, 8)) {
        target->setColorRef(m_state.textColor & 0xFFFFFF);
      }
      break;
    case 8:
      if (brush->m_pImage == nullptr ||
          !target->setTiledImage(brush->m_pImage, 0xFFFFFFFFu, 100, 100, 0, 0, 0, 0)) {
        target->setColorRef(c);
      }
      break;
    default:
      target->setColorRef(c);
      break;
  }
}

void MfPlayback::selectBrush(MfBrush* brush) {
  m_state.brush.set(brush);
  setupBrush(&m_brush, brush);
  m_pPainter->selectBrush(&m_brush);
}

void MfPlayback::selectFont(MfFont* font) {
  if (m_bEmf) {
    // The turn of the transform in degrees. Clamping keeps acos in its domain when rounding or
    // scaling pushes m11 past 1.
    const int32_t theta = MfFloatToInt(std::acos(std::max(-1.0f, std::min(1.0f, m_state.inner.m11))) *
                                       180.0 / 3.1415927);
    // A plain scaling by 0.5 also gives an angle of about 60, but its m12 and m21 are both 0 and
    // so equal, and the font stays upright. acos covers 0 to 180 degrees, so the sign of m21 picks
    // the half: an angle of 90 becomes 270 when it is positive.
    if (theta != 0 && m_state.inner.m12 != m_state.inner.m21) {
      font->m_nEscapement = m_state.inner.m21 > 0 ? 360 - theta : theta;
    }
  }
  m_state.font.set(font);
  m_font.setFaceName(font->m_face, 32);
  m_font.setFont(font->m_nHeight, font->m_nWeight > 500 ? 1 : 0, 0, 0, font->m_bItalic, -1,
                 font->m_nEscapement, 0);
  if (font->m_bCellHeight) {
    // A cell height holds the face's ascent and descent: the em is smaller
    // by their sum's share of it (a chart's legend lines ran into each
    // other and past their box at the larger size).
    int32_t ascent = 0, descent = 0;
    // Measured with the font set just above at the full height, so that setFont call has to come
    // first.
    const int64_t cell = m_font.faceLine('H', &ascent, &descent, nullptr) ? int64_t{ascent} + descent : 0;
    if (cell > font->m_nHeight) {
      // Height squared over cell height, rounded: a font of height 100 whose cell measures 125 is
      // set again at (10000 + 62) / 125 = 80, and its cell is then about 100.
      const int32_t em = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{font->m_nHeight} * font->m_nHeight + cell / 2) / cell));
      m_font.setFont(em, font->m_nWeight > 500 ? 1 : 0, 0, 0, font->m_bItalic, -1, font->m_nEscapement, 0);
    }
  }
  if (!m_bEmf) {
    setTextColor(m_state.textColor);
    if (font->m_nWidthPercent != 0) m_font.setScale(font->m_nWidthPercent);
  }
  KrFontContext* previous = m_pPainter->selectFont(&m_font);
  // Only the first call returns the painter's own font; later ones return m_font, and keeping that
  // would lose the font to be put back.
  if (!m_bFontSelected) {
    m_pOldFont = previous;
    m_bFontSelected = true;
  }
}

void MfPlayback::selectStock(uint32_t index) {
  static const uint32_t kBrushColors[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
  // EMF marks stock objects by the top bit of the handle, so 0x80000005 and 5 both mean the empty
  // brush. Indexes above 8 are ignored.
  const uint32_t n = index & 0x7FFFFFFF;
  if (n <= 4) {
    m_pDefaultBrush->m_nColor = kBrushColors[n];
    m_pDefaultBrush->m_nStyle = 1;
    m_state.brush.set(m_pDefaultBrush);
    m_brush.setColorRef(kBrushColors[n]);
    m_pPainter->selectBrush(&m_brush);
  } else if (n == 5) {
    // No brush is kept as null in the state, and no pen likewise below, so code that reads the
    // state must allow for null.
    m_state.brush.set(nullptr);
    setNoFill(&m_brush);
    m_pPainter->selectBrush(&m_brush);
  } else if (n == 6 || n == 7) {
    m_pDefaultPen->m_nColor = n == 6 ? 0xFFFFFF : 0;
    m_state.pen.set(m_pDefaultPen);
    m_pen.setPen(1, 1, m_pDefaultPen->m_nColor);
    m_pPainter->selectPen(&m_pen);
  } else if (n == 8) {
    m_state.pen.set(nullptr);
    m_pen.setPen(255, 1, 0);
    m_pPainter->selectPen(&m_pen);
  }
}

// Whole degrees counterclockwise from the positive x axis, with y growing downward: a point
// straight above the centre gives 90, one 10 left and 10 above gives 360 - (180 + 45) = 135.
// Straight right gives 360 rather than 0, and so does the centre itself.
int32_t MfArcAngle(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  double a;
  if (dx == 0) {
    a = dy < 0 ? 90 : (dy > 0 ? 270 : 360);
  } else if (dy == 0) {
    a = dx > 0 ? 360 : 180;
  } else if (dx > 0) {
    const double t = std::atan(dy / dx) * 57.29577951308;
    a = dy < 0 ? -t : 360 - t;
  } else {
    a = 360 - (180 + std::atan(dy / dx) * 57.29577951308);
  }
  return static_cast<int32_t>(a);
}

void MfPlayback::arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, bool pie) {
  KrRect box(l, t, r, b);
  box.normalize();
  // Halved from the left edge in 64 bits, so that edges far apart cannot overflow. The two points
  // need not lie on the ellipse, as just their direction from this centre is used.
  const int32_t cx = MfClamp32(int64_t{box.left} + (int64_t{box.right} - box.left) / 2);
  const int32_t cy = MfClamp32(int64_t{box.top} + (int64_t{box.bottom} - box.top) / 2);
  const float a1 = static_cast<float>(MfArcAngle(cx, cy, x1, y1));
  const float a2 = static_cast<float>(MfArcAngle(cx, cy, x2, y2));
  if (pie) {
    m_pPainter->pie(box.left, box.top, box.right, box.bottom, a1, a2);
  } else {
    m_pPainter->arc(box.left, box.top, box.right, box.bottom, a1, a2);
  }
}

void MfPlayback::patBlt(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rop) {
  // The three operations that need only the brush and the target; any other code draws nothing.
  if (rop != kMfPatCopy && rop != kMfPatInvert && rop != kMfPatAndDest) return;
  // Without this pen rectangle() would also draw an outline with the current one. It is a local,
  // so the previous pen must be selected again before returning.
  KrPen none(255, 1, 0u);
  KrPen* previousPen = m_pPainter->selectPen(&none);
  const uint32_t previousRop = m_pPainter->setRasterOp(rop);
  m_pPainter->rectangle(l, t, r, b);
  m_pPainter->setRasterOp(previousRop);
  m_pPainter->selectPen(previousPen);
}
