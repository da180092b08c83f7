// Image streams: memory, file and zlib sources, output sinks, the short-read
// flag, and kind detection over them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/GzInputStream.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// Every test runs on this fixture, so what KrTestHeap sets up and checks covers the buffers the
// streams, decoders and storage take. A test that receives a buffer, from detach() or from a
// picture decode, has to hand it back with KrFree itself.
class ImageStreamTest : public KrTestHeap {};

// compressBound gives the worst-case size for this input, so one compress2 call always has room.
// The call then writes the real length into size, and the resize cuts the unused tail, which would
// otherwise sit behind the zlib trailer as extra input.
std::string Zlib(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
            data.size(), 6);
  out.resize(size);
  return out;
}

// Repeatable bytes that hardly compress, so the packed form is about as long as the plain one and
// spans many input chunks. The seed is fixed: two calls give the same start whatever their
// lengths. Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
// steps.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t v = 12345;
  for (auto& c : s) {
    v = v * 1103515245 + 12345;
    c = static_cast<char>(v >> 16);
  }
  return s;
}

// Origins of seek as used here: 0 counts from the start, 1 from the current position, 2 from the
// end.
TEST_F(ImageStreamTest, MemoryReadsPositionsAndByteOrder) {
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  ImageMemStream s;
  ASSERT_EQ(s.Open(five, 0, 5), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.readByte(), i + 1);
  EXPECT_EQ(s.readByte(), -1);
  EXPECT_TRUE(s.atEnd());
  const uint8_t words[4] = {0xFF, 0x7F, 0x80, 0x00};
  ImageMemStream w;
  ASSERT_EQ(w.Open(words, 0, 4), 1);
  // The default order is little-endian: FF 7F is 0x7FFF, 32767, and 80 00 is 0x0080, 128. Read
  // again below with the flag cleared, the same 80 00 becomes 0x8000, which sign extension turns
  // into -32768.
  EXPECT_EQ(w.readInt16(), 32767);
  EXPECT_EQ(w.readInt16(), 128);
  w.seek(2, 0);
  w.m_bLittleEndian = 0;
  EXPECT_EQ(w.readInt16(), -32768);
  EXPECT_FALSE(w.shortRead());
  // Zero is also a legal value in the data, so a caller cannot tell the end from the result alone
  // and has to ask shortRead(). The gzip stream differs: its typed reads give -1 at the end.
  EXPECT_EQ(w.readInt32(), 0);  // nothing left: a value, and the flag
  EXPECT_TRUE(w.shortRead());
  uint8_t ten[10] = {};
  ImageMemStream t;
  ASSERT_EQ(t.Open(ten, 0, 10), 1);
  // A memory stream clamps its position to 0..size: one before the end is 9, five before the start
  // stops at 0, and fifty past 0 stops at 10. The return value is the position reached, not a
  // success flag.
  EXPECT_EQ(t.seek(-1, 2), 9);
  EXPECT_EQ(t.seek(-5, 0), 0);
  EXPECT_EQ(t.seek(50, 1), 10);
  EXPECT_TRUE(t.matchBytes("", 0));
  EXPECT_EQ(t.seekFromBase(3), 3);
  // The position is 3 here, yet the pointer is the start of the data: dataPointer() does not
  // follow the read position.
  EXPECT_EQ(t.dataPointer(), ten);
  EXPECT_EQ(t.size(), 10);
  EXPECT_EQ(s.Open(nullptr, 0, 1), 0);
}

TEST_F(ImageStreamTest, ZlibMemorySpansChunksAndStopsAtTheEnd) {
  // One read call below asks for all 300,000 bytes, so the stream has to loop over its chunks
  // inside that call rather than return after the first.
  const std::string plain = Noise(300000);  // more than one 8,192-byte chunk
  const std::string packed = Zlib(plain);
  ImageMemInflateStream z;
  ASSERT_EQ(z.Open(packed.data(), 0, static_cast<int32_t>(packed.size()), 1), 1);
  std::string got(plain.size(), '\0');
  EXPECT_EQ(z.read(&got[0], static_cast<int32_t>(got.size())), static_cast<int32_t>(plain.size()));
  EXPECT_EQ(got, plain);
  char more;
  EXPECT_EQ(z.read(&more, 1), 0);
  EXPECT_FALSE(z.matchBytes("x", 1));
  // Data that ends early gives what it produced, then 0.
  ImageMemInflateStream cut;
  // Half of the packed bytes still holds whole decodable blocks. The reader has to hand those out
  // as a correct prefix of the plain data, and report the missing rest as an ordinary end, not as
  // a negative count.
  ASSERT_EQ(cut.Open(packed.data(), 0, static_cast<int32_t>(packed.size() / 2), 0), 1);
  std::string part(plain.size(), '\0');
  const int32_t n = cut.read(&part[0], static_cast<int32_t>(part.size()));
  EXPECT_GT(n, 0);
  EXPECT_LT(n, static_cast<int32_t>(plain.size()));
  EXPECT_EQ(part.substr(0, static_cast<size_t>(n)), plain.substr(0, static_cast<size_t>(n)));
  EXPECT_EQ(cut.read(&more, 1), 0);
  // Garbage is no zlib stream: nothing comes out, nothing leaks.
  const std::string junk = Noise(100);
  ImageMemInflateStream bad;
  // Open may refuse the junk or accept it and fail at the first read; both are allowed. What is
  // fixed is that an accepted stream delivers 0 bytes.
  if (bad.Open(junk.data(), 0, 100, 1)) {
    EXPECT_EQ(bad.read(&part[0], 10), 0);
  }
  // A restart reads from the beginning again.
  ImageMemInflateStream again;
  ASSERT_EQ(again.Open(packed.data(), 0, static_cast<int32_t>(packed.size()), 1), 1);
  char first[4];
  ASSERT_EQ(again.read(first, 4), 4);
  // Four bytes have been consumed, so equal results before and after show that reset() restarts
  // both the packed input and the inflater. Restarting one without the other would give different
  // bytes or none.
  again.reset();
  char second[4];
  ASSERT_EQ(again.read(second, 4), 4);
  EXPECT_EQ(std::string(first, 4), std::string(second, 4));
  // Positioning stays inside what the chunk holds.
  EXPECT_EQ(again.seek(2, 0), 2);
  // A target outside the chunk leaves the position where it was, hence 2 again. This is unlike the
  // plain memory stream, which would move to its end, so callers must compare the returned
  // position with the one they asked for.
  EXPECT_EQ(again.seek(1000000, 1), 2);
}

// A file on disk that lives as long as this object. The constructor writes and closes it, so tests
// open it by path with a handle of their own; the destructor removes it. The pointer from path()
// is valid only while the object exists.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    // mkstemp replaces the six X characters in place, so the name has to be a writable array, and
    // path_ may be set only after the call.
    char name[] = "/tmp/kr_image_streamXXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    if (fd >= 0) {
      (void)!write(fd, bytes.data(), bytes.size());
      close(fd);
    }
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

TEST_F(ImageStreamTest, FileSourcesPlainAndInflated) {
  const std::string plain = Noise(200000);
  const std::string packed = Zlib(plain);
  const std::string prefix = "prefix--";
  TempFile tmp(prefix + packed);
  KrFile* file = KrFileOpen(tmp.path(), "rb", 0, 0, 0);
  ASSERT_NE(file, nullptr);
  {
    ImageFileStream s;
    ASSERT_EQ(s.Open(file, 0, static_cast<int32_t>(prefix.size() + packed.size())), 1);
    // matchBytes has to put the position back whether or not the bytes match, because kind checks
    // try several signatures at one place. The second comparison would otherwise start at byte 6,
    // and tell() would have moved.
    const int32_t at = s.tell();
    EXPECT_TRUE(s.matchBytes("prefix", 6));
    EXPECT_FALSE(s.matchBytes("other!", 6));
    EXPECT_EQ(s.tell(), at);
  }
  {
    // The compressed data is read as it drains, not just its first buffer.
    ImageOleInflateStream unused;  // (compound-file twin; not opened here)
    // Both streams share one file handle and its single position. Setting it to 0, not to the
    // packed data at 8, shows that OpenWhole finds its place from its own offset argument. That
    // call takes an offset and a length.
    KrFileSeek(file, 0, 0);
    ImageFileInflateStream z;
    ASSERT_EQ(z.OpenWhole(file, static_cast<int32_t>(prefix.size()),
                          static_cast<int32_t>(packed.size())),
              1);
    std::string got(plain.size(), '\0');
    int32_t total = 0;
    // Small reads make the stream refill its input many times. A result of 0 or less breaks the
    // loop, so data that ends early shows up as a wrong total instead of an endless loop.
    while (total < static_cast<int32_t>(got.size())) {
      const int32_t n = z.read(&got[total], 4096);
      if (n <= 0) break;
      total += n;
    }
    EXPECT_EQ(total, static_cast<int32_t>(plain.size()));
    EXPECT_EQ(got, plain);
  }
  KrFileClose(file);
  ImageFileStream none;
  EXPECT_EQ(none.Open(nullptr, 0, 0), 0);
}

// Read to its end, a zlib source says so; a restart then reads the whole
// data again (memory and file sources alike).
TEST_F(ImageStreamTest, ZlibSourcesMarkTheirEndAndRestartAfterIt) {
  const std::string plain = Noise(100000);
  const std::string packed = Zlib(plain);
  const std::string prefix = "head";
  TempFile tmp(prefix + packed);
  KrFile* file = KrFileOpen(tmp.path(), "rb", 0, 0, 0);
  ASSERT_NE(file, nullptr);
  ImageMemInflateStream mem;
  ASSERT_EQ(mem.Open(packed.data(), 0, static_cast<int32_t>(packed.size()), 1), 1);
  ImageFileInflateStream onFile;
  ASSERT_EQ(onFile.OpenWhole(file, static_cast<int32_t>(prefix.size()),
                             static_cast<int32_t>(packed.size())),
            1);
  // Both sources go through the base class pointer, so the same expectations hold for the virtual
  // interface; the trace tells which kind failed.
  for (ImageStream* s : {static_cast<ImageStream*>(&mem), static_cast<ImageStream*>(&onFile)}) {
    SCOPED_TRACE(s->kind());
    std::string got(plain.size(), '\0');
    int32_t total = 0;
    // The total is tested before the read, so no read is issued once the last byte has arrived.
    // That order matters: one more call would return 0 and set the end mark, and the atEnd() check
    // after the loop expects it still clear.
    for (int32_t n; total < static_cast<int32_t>(got.size()) &&
                    (n = s->read(&got[total], static_cast<int32_t>(got.size()) - total)) > 0;) {
      total += n;
    }
    ASSERT_EQ(total, static_cast<int32_t>(plain.size()));
    EXPECT_FALSE(s->atEnd());  // the last byte was delivered, no read came back empty yet
    char more;
    EXPECT_EQ(s->read(&more, 1), 0);
    EXPECT_TRUE(s->atEnd());
    EXPECT_EQ(s->readByte(), -1);
    // reset() has to clear the end mark as well as restart the decoding. For the file source it
    // also has to return to offset 4, behind "head", and not to the start of the file.
    s->reset();
    EXPECT_FALSE(s->atEnd());
    char first[16];
    ASSERT_EQ(s->read(first, 16), 16);
    EXPECT_EQ(std::string(first, 16), plain.substr(0, 16));
  }
  KrFileClose(file);
}

TEST_F(ImageStreamTest, MemoryOutputGrowsAndDetaches) {
  ImageMemOutStream out;
  // The second argument reserves 8 bytes ahead of the written data. Positions and the final size
  // count them, so 70,000 bytes written give 70,008, and the data starts at buffer + 8.
  ASSERT_EQ(out.Open(100, 8), 1);
  EXPECT_EQ(out.Open(100, 0), 0);  // already holds a buffer
  const std::string big = Noise(70000);
  EXPECT_EQ(out.write(big.data(), static_cast<int32_t>(big.size())), 70000);
  EXPECT_EQ(out.seek(-10, 1), 70008 - 10);
  // The seek above moved the position back to 69,998, but detach() still reports 70,008: the size
  // is the extent of the data, not the position. The buffer now belongs to the caller, who frees
  // it with KrFree, and the stream holds nothing, so a second detach() gives null.
  int32_t size = 0;
  uint8_t* buffer = out.detach(&size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 70000 + 8);
  EXPECT_EQ(std::memcmp(buffer + 8, big.data(), big.size()), 0);
  KrFree(buffer);
  EXPECT_EQ(out.detach(&size), nullptr);
}

TEST_F(ImageStreamTest, KindDetection) {
  // One header and the code expected for it. Strings with zero bytes carry an explicit length,
  // since a plain literal would stop at the first zero. The 12-byte header rows differ in the bit
  // count alone: 0x18, 24 bits, is accepted as 12, and 0x20, 32 bits, is not.
  struct Row {
    std::string head;
    // Size of the whole picture, which may differ from the bytes at hand. The second row has a
    // good JPEG start but a total of 3, and is refused for that.
    int32_t total;
    // 0 means that no known kind was recognised.
    int32_t kind;
  } rows[] = {
      {std::string("\xFF\xD8\xFF", 3), 100, 1},
      {std::string("\xFF\xD8\xFF\xE0", 4), 3, 0},
      {"GIF89a....", 100, 2},
      {"GIF88a....", 100, 0},
      {std::string("\x89PNGxxxx", 8), 100, 3},
      {"BMxxxxxxxxxxxxxxxx", 100, 4},
      {std::string("\x28\0\0\0", 4), 100, 12},
      {std::string("\x0c\0\0\0\0\0\0\0\x01\0\x18\0", 12), 100, 12},
      {std::string("\x0c\0\0\0\0\0\0\0\x01\0\x20\0", 12), 100, 0},
      {std::string("\xD7\xCD\xC6\x9A", 4), 100, 10},
      {std::string("\x01\0\x09\0\0\x03\x10\0\0\0", 10), 100, 10},
      {std::string("\x01\0\x09\0\0\x03\0\0\0\0", 10), 100, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ImageDetectKindFromHeader(reinterpret_cast<const uint8_t*>(row.head.data()),
                                        static_cast<int32_t>(row.head.size()), row.total),
              row.kind)
        << row.head;
  }
  // An EMF header (" EMF" at 40) plain, in zlib and in gzip.
  std::string emf(108, '\0');
  // An EMF file starts with a record of type 1 and carries its signature at offset 40; the rest
  // may stay zero for detection.
  emf[0] = 1;
  std::memcpy(&emf[40], " EMF", 4);
  // The whole data is at hand in these cases, so the same size serves as header length and as
  // total.
  auto detect = [](const std::string& s) {
    return ImageDetectKindFromHeader(reinterpret_cast<const uint8_t*>(s.data()),
                                     static_cast<int32_t>(s.size()), static_cast<int32_t>(s.size()));
  };
  EXPECT_EQ(detect(emf), 11);
  const std::string zemf = Zlib(emf + std::string(100, 'x'));
  // The header function names the wrapper, 16 for an EMF in zlib, while ImageDetectKind looks
  // through it and returns the inner kind, 11, for the same bytes.
  EXPECT_EQ(detect(zemf), 16);
  EXPECT_EQ(ImageDetectKind(reinterpret_cast<const uint8_t*>(zemf.data()),
                            static_cast<int32_t>(zemf.size()), static_cast<int32_t>(zemf.size())),
            11);
  // gzip of the same bytes.
  z_stream z{};
  // A window value of 31 is 15, the largest window, plus 16, which makes zlib write a gzip header
  // and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string gz(512, '\0');
  const std::string in = emf + std::string(100, 'x');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&gz[0]);
  z.avail_out = static_cast<uInt>(gz.size());
  // A single call with Z_FINISH is enough because 512 bytes are ample for 208 bytes of input.
  // total_out has to be read before deflateEnd releases the state.
  deflate(&z, Z_FINISH);
  gz.resize(z.total_out);
  deflateEnd(&z);
  EXPECT_EQ(detect(gz), 19);
  // A zlib-wrapped standard WMF without its file size is still a WMF.
  std::string wmf(108, '\0');
  // This sets the type, header size and version of a standard WMF and leaves the size field at
  // offset 6 zero. Plain, that zero rejects it; inside zlib the same bytes pass as 15, so the size
  // test applies to unwrapped data only.
  wmf[0] = 1, wmf[2] = 9, wmf[5] = 3;
  EXPECT_EQ(detect(wmf), 0);
  EXPECT_EQ(detect(Zlib(wmf)), 15);
}

TEST_F(ImageStreamTest, KindFromExtension) {
  struct Row {
    const char* name;
    int32_t kind;
  } rows[] = {
      {"photo.JPG", 1},   {"a.b.Png", 3},        {"x.wmz", 18},  {"plain", 0},
      {"x.wbmp", 7},      {"x.tiff", 9},         {"x.gifx", 2},  {"x.abcdefghi.png", 3},
      {"x.abcdefgh.png", 3}, {"y.abcdefgh", 0}, {"q.emz", 19},  {"z.pcx", 6},
  };
  // Case is ignored, the last dot decides, and a known extension may have more letters behind it:
  // "x.gifx" still counts as GIF. A name without a dot gives 0.
  for (const Row& row : rows) EXPECT_EQ(ImageKindFromExtension(row.name), row.kind) << row.name;
  // Only the first 8 characters from the last dot count.
  EXPECT_EQ(ImageKindFromExtension("x.abcdefg.jpg"), 1);
  EXPECT_EQ(ImageKindFromExtension("x.abcdefghij"), 0);
  EXPECT_EQ(ImageKindFromExtension("x.1234567.png9"), 3);
  // The window from the last dot is ".1234567", so the "png" behind it is never seen. In the line
  // above, the last dot is the one before "png9", and the window starts there.
  EXPECT_EQ(ImageKindFromExtension("x.12345678png"), 0);
}

}  // namespace


namespace {

// A picture inside a compound-file stream (a PPT "Pictures" stream: an
// 8-byte record header and a 17-byte blip header before the PNG).
TEST_F(ImageStreamTest, CompoundFileStreamSource) {
  const std::string ppt = KrReadFile(KrCorpusDir() + "/ppt/54541_cropped_bitmap.ppt");
  ASSERT_FALSE(ppt.empty());
  KrStorage* storage = new KrStorage();
  ASSERT_NE(storage, nullptr);
  storage->attach(reinterpret_cast<const uint8_t*>(ppt.data()), static_cast<uint32_t>(ppt.size()));
  ASSERT_EQ(storage->error(), 0);
  KrStream* stream = storage->openStream("Pictures");
  ASSERT_NE(stream, nullptr);
  // 8 + 17 bytes of headers. The signature check below confirms the sum for this file; everything
  // from there to the end of the stream is taken as the picture.
  const int32_t base = 25;
  const auto length = static_cast<int32_t>(stream->size()) - base;
  std::string direct(static_cast<size_t>(length), '\0');
  stream->seek(base);
  ASSERT_EQ(stream->read(&direct[0], static_cast<uint32_t>(length)), static_cast<uint32_t>(length));
  ASSERT_EQ(direct.compare(0, 4, "\x89PNG"), 0);
  ImageOleStream s;
  // The direct read left the compound stream at its end, so Open or the first read has to position
  // it anew. From here on positions are relative to base: tell() is 0 at byte 25 of the underlying
  // stream.
  ASSERT_EQ(s.Open(stream, base, length), 1);
  EXPECT_EQ(s.tell(), 0);
  EXPECT_TRUE(s.matchBytes("\x89PNG", 4));
  EXPECT_EQ(s.tell(), 0);
  std::string viaImage(static_cast<size_t>(length), '\0');
  EXPECT_EQ(s.read(&viaImage[0], length), length);
  EXPECT_EQ(viaImage, direct);
  EXPECT_EQ(s.readByte(), -1);
  EXPECT_EQ(s.seek(-4, 2), length - 4);
  // The seek before it left the reader 4 bytes from the end; the decoder below needs it at the PNG
  // signature again.
  EXPECT_EQ(s.rewindToBase(), 0);
  // The same pixels as from memory.
  // Streams outlive the readers bound to them.
  ImageMemStream m;
  ASSERT_EQ(m.Open(direct.data(), 0, length), 1);
  PngReader a, b;
  KrBitmapInfoHeader* fromStream = PngDecodeToDibOneStream(&a, &s, 0, 0, nullptr, 100);
  KrBitmapInfoHeader* fromMemory = PngDecodeToDibOneStream(&b, &m, 0, 0, nullptr, 100);
  ASSERT_NE(fromStream, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  // Equal sizes have to be established first, because memcmp reads that many bytes from both
  // blocks.
  ASSERT_EQ(KrDibBlockSize(fromStream), KrDibBlockSize(fromMemory));
  EXPECT_EQ(std::memcmp(fromStream, fromMemory, static_cast<size_t>(KrDibBlockSize(fromStream))), 0);
  KrFree(fromStream);
  KrFree(fromMemory);
  // The mask stays with the reader until takeMask() hands it over. From then on it is the caller's
  // to free, like the DIB itself.
  KrFree(a.takeMask());
  KrFree(b.takeMask());
  delete storage;
  ImageOleStream none;
  EXPECT_EQ(none.Open(nullptr, 0, 10), 0);
}

}  // namespace

namespace {

// The gzip twin of Zlib(). deflateBound has to follow deflateInit2, since the bound depends on the
// settings and wrapper chosen there. With that much room one Z_FINISH call completes the stream,
// and total_out is read before deflateEnd.
std::string Gzip(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Collects from the current position until a read gives 0 or less, so a failure and a normal end
// look alike here; callers compare the content to tell them apart.
std::string ReadAll(ImageStream& s) {
  std::string got;
  char buf[7000];
  for (int32_t n; (n = s.read(buf, sizeof buf)) > 0;) got.append(buf, n);
  return got;
}

}  // namespace

// Typed reads of decompressed bytes: little-endian whatever the stream's
// byte-order flag says, the 16-bit one sign-extended, -1 once too few
// bytes are left.
TEST_F(ImageStreamTest, GzipTypedReadsAreLittleEndianAndEndAtMinusOne) {
  const std::string plain("\xFE\xFF\x01\x02\x03\x04\x05", 7);
  const std::string packed = Gzip(plain);
  for (uint8_t little : {uint8_t{1}, uint8_t{0}}) {
    // The cast makes the trace print a number; a uint8_t would print as a character.
    SCOPED_TRACE(static_cast<int>(little));
    GzInputStream s;
    ASSERT_EQ(s.OpenMemory(packed.data(), 0, static_cast<int32_t>(packed.size())), 1);
    s.m_bLittleEndian = little;
    // FE FF is 0xFFFE, -2 after sign extension, and 01 02 03 04 gives 0x04030201. That leaves the
    // single byte 05, too few for either typed read, so both return -1.
    EXPECT_EQ(s.readInt16(), -2);
    EXPECT_EQ(s.readInt32(), 0x04030201);
    EXPECT_EQ(s.readInt16(), -1) << "one byte left";
    EXPECT_EQ(s.readInt32(), -1);
  }
}

TEST_F(ImageStreamTest, GzipMembersReadAsOneStreamFromMemoryAndFiles) {
  // Noise(30000) alone would repeat the start of a. Shifted by 7 bytes, b differs from it, so a
  // reader that wrongly started the first member over instead of going on to the second would be
  // noticed.
  const std::string a = Noise(50000), b = Noise(30000).substr(7);
  const std::string packed = Gzip(a) + Gzip(b);
  {
    GzInputStream s;
    ASSERT_EQ(s.OpenMemory(packed.data(), 0, static_cast<int32_t>(packed.size())), 1);
    EXPECT_EQ(s.kind(), ImageStream::kGzip);
    // size() is the packed size, whereas tell() and seek() count uncompressed bytes. The two must
    // not be compared.
    EXPECT_EQ(s.size(), static_cast<int32_t>(packed.size()));
    EXPECT_EQ(s.readByte(), static_cast<uint8_t>(a[0]));
    EXPECT_EQ(s.tell(), 1);
    EXPECT_EQ(s.seek(0, 0), 0);
    EXPECT_EQ(ReadAll(s), a + b);
    EXPECT_EQ(s.seek(0, 2), -1) << "the uncompressed end is not known";
    // Everything has been read by now, so this is a backward seek from 79,993 to 10. It has to
    // work although the seek from the end just failed.
    EXPECT_EQ(s.seek(10, 0), 10);
    EXPECT_EQ(s.readByte(), static_cast<uint8_t>(a[10]));
  }
  const std::string prefix = "some bytes before";
  TempFile tmp(prefix + packed);
  KrFile* file = KrFileOpen(tmp.path(), "rb", 0, 0, 0);
  ASSERT_NE(file, nullptr);
  {
    GzInputStream s;
    // The last argument is the end position within the file, prefix included, not a length as in
    // ImageFileInflateStream::OpenWhole.
    ASSERT_EQ(s.OpenFile(file, static_cast<int32_t>(prefix.size()),
                         static_cast<int32_t>(prefix.size() + packed.size())),
              1);
    EXPECT_EQ(ReadAll(s), a + b);
  }
  // The stream leaves the caller's file open.
  EXPECT_EQ(KrFileSeek(file, 0, 0), 0);
  KrFileClose(file);
}

TEST_F(ImageStreamTest, TruncatedGzipDeliversWhatWasDecoded) {
  const std::string plain = Noise(100000);
  const std::string packed = Gzip(plain);
  const std::string cut = packed.substr(0, packed.size() / 2);
  GzInputStream s;
  ASSERT_EQ(s.OpenMemory(cut.data(), 0, static_cast<int32_t>(cut.size())), 1);
  const std::string got = ReadAll(s);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), plain.size());
  EXPECT_EQ(got, plain.substr(0, got.size()));
  char one;
  EXPECT_EQ(s.read(&one, 1), 0);
  EXPECT_TRUE(s.atEnd());
  // -1 can also be a real value in the data; shortRead() is what tells the two apart.
  EXPECT_EQ(s.readInt32(), -1) << "nothing left to read";
  EXPECT_TRUE(s.shortRead());
}

TEST_F(ImageStreamTest, GzipStreamRefusesMissingSources) {
  // One object serves all the cases: a refused Open leaves it closed, with tell() at -1 and reads
  // giving 0, and still usable for the successful Open further down.
  GzInputStream s;
  EXPECT_EQ(s.OpenMemory(nullptr, 0, 10), 0);
  EXPECT_EQ(s.OpenFile(nullptr, 0, 10), 0);
  EXPECT_EQ(s.tell(), -1);
  char buf[4];
  EXPECT_EQ(s.read(buf, 4), 0);
  // Data that is not gzip ends at once.
  const std::string plain = "plain, not gzip";
  // Open does not judge the content. It succeeds on plain text, and the first read then reports
  // the end.
  ASSERT_EQ(s.OpenMemory(plain.data(), 0, static_cast<int32_t>(plain.size())), 1);
  EXPECT_EQ(ReadAll(s), "");
}
