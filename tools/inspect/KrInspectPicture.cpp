// kr_inspect_picture FILE[:STREAM[@OFFSET]] OUT.png [--fit WxH] [--rotate DEG]
// [--mirror h|v] [--quad X1,Y1,X2,Y2,X3,Y3,X4,Y4]: decodes a
// BMP, GIF, JPEG or PNG picture, or renders a WMF or EMF metafile (plain,
// zlib-wrapped, .wmz or .emz), the way the engine does (fitted to W x H by
// the engine's 80 % rule when asked) from a file, or from a stream of a
// compound file (STORAGE/STREAM for a sub-storage; OFFSET where the picture
// starts in it), and writes it as PNG. With --rotate, --mirror or --quad the
// picture is drawn the way documents draw placed pictures (turned clockwise
// about its centre, mirrored, or mapped onto the quadrilateral given by its
// top-left, top-right, bottom-right and bottom-left corners in output
// pixels) onto a white ground that holds it.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/text/KrString.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "image/BmpCodec.h"
#include "image/GifDecoder.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/KrImageAttributes.h"
#include "image/PngCodec.h"
#include "image/metafile/MetafileLoad.h"
#include "image/metafile/MetafileRenderer.h"
#include "platform/KrSystemFontList.h"
#include "skia/KrSkiaImageBlitter.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "tools/inspect/KrInspectEngine.h"

namespace {

// Turns one picture or metafile into a PNG and prints its kind, size and depth. Run reads the
// options, then takes its input from a path that exists or, failing that, from a stream named
// after the last colon. Both routes detect the kind from the leading bytes and pass ordinary
// pictures to DecodeKind; a metafile file goes to RenderMetafile, which saves its own result. Run
// keeps the decoded DIB and its mask until the PNG is written, either directly or through
// WritePlaced, and then frees both. Errors end in KrInspectFail, and the code after those calls
// relies on it not returning.
const char* KindName(int32_t kind) {
  switch (kind) {
    case kImageJpeg:
      return "JPEG";
    case kImageGif:
      return "GIF";
    case kImagePng:
      return "PNG";
    case kImageBmp:
      return "BMP";
    case kImageDib:
      return "bare DIB";
    default:
      return "unknown";
  }
}

// Run asks this before it splits its argument at a colon, so an existing file whose name contains
// a colon is still opened as a plain file.
bool Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

std::string ReadWhole(const char* path) {
  std::string out;
  FILE* f = std::fopen(path, "rb");
  // Nothing below tests f again, so the read loop depends on KrInspectFail not coming back.
  if (!f) KrInspectFail("%s: cannot be read", path);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  // The decoders take lengths as int32_t, and Run casts the size to that type without another
  // check.
  if (out.size() > INT32_MAX) KrInspectFail("%s: too large", path);
  return out;
}

// Decodes from a stream positioned at the picture; the mask through `mask`.
KrBitmapInfoHeader* DecodeKind(int32_t kind, ImageStream* s, int32_t w, int32_t h,
                               KrBitmapInfoHeader** mask) {
  // The dimensions are passed on as given, 0 x 0 when no --fit was used. The caller owns the
  // returned DIB and the mask, and must free the mask even when the result is null.
  switch (kind) {
    case kImageJpeg:
      return JpegDecodeOneStream(s, w, h, nullptr, 0, mask);
    case kImagePng: {
      // The reader lives only inside this case, so its mask has to be taken out before the return
      // or the caller could not get at it any more. The GIF and BMP cases follow the same pattern.
      PngReader r;
      KrBitmapInfoHeader* dib = PngDecodeToDibOneStream(&r, s, w, h, nullptr, 0);
      *mask = r.takeMask();
      return dib;
    }
    case kImageGif: {
      GifDecoder d;
      KrBitmapInfoHeader* dib = GifDecodeImage(&d, s, w, h, nullptr, 0);
      *mask = d.takeMask();
      return dib;
    }
    case kImageBmp:
    case kImageDib: {
      BmpDecoder d;
      KrBitmapInfoHeader* dib = BmpDecode(&d, s, w, h, nullptr, 0, 0);
      *mask = d.takeMask();
      return dib;
    }
    default:
      // The mask is not written here, so the caller has to start it at null.
      return nullptr;
  }
}

// Plays a metafile (inflated first when compressed) into a new image.
int RenderMetafile(const char* in, const uint8_t* data, uint32_t length, const char* out,
                   int32_t fitW, int32_t fitH) {
  uint8_t* plain = nullptr;
  uint32_t plainLength = 0;
  MetafileInfo info;
  MetafileRenderer probe;
  // A result of 0 means the bytes are not a metafile as they stand. The two inflate modes are then
  // tried in turn, and the loop stops at the first that yields data.
  if (MetafileGetInfo(&probe, data, length, &info, 0) == 0) {
    for (int32_t mode = 1; mode <= 2 && plain == nullptr; ++mode) {
      plain = MetafileInflate(data, length, mode, &plainLength);
    }
    if (plain == nullptr) KrInspectFail("%s: not a WMF or EMF metafile", in);
    // From here data points into the inflated buffer. For plain input it still points at the
    // caller's bytes, and plain stays null.
    data = plain;
    length = plainLength;
  }
  MetafileRenderer renderer;
  KrDib* image = MetafileDraw(&renderer, data, length, fitW, fitH);
  // The inflated buffer may go only after MetafileDraw, which reads from it through data.
  KrFree(plain);
  if (image == nullptr) KrInspectFail("%s: the metafile could not be played", in);
  const KrBitmapInfoHeader* dib = image->dib();
  const bool ok = PngSaveDibToFile(out, dib, -1, image->maskDib());
  std::printf("%s -> %dx%d, %d bits, mask\n", info.kind == 11 ? "EMF" : "WMF", dib->biWidth,
              dib->biHeight, dib->biBitCount);
  // The size and the save result have been used or stored by now, as dib points into image and is
  // gone after this line.
  delete image;
  if (!ok) KrInspectFail("%s: cannot be written", out);
  return 0;
}

// How the decoded picture is placed before it is written.
struct Placing {
  // Set by --rotate, --mirror and --quad, and makes Run choose WritePlaced over a direct save.
  // Even --rotate 0 sets it, so that picture is also drawn onto the white ground.
  bool any = false;
  int32_t rotate = 0;
  // The values are bits, so 3 means mirrored both ways.
  int32_t mirror = 0;  // 1 horizontal, 2 vertical
  bool quad = false;
  // Corner i has its x at q[2 * i] and its y at q[2 * i + 1].
  double q[8] = {};
};

// Draws the picture (16 or 32 bits, mask optional) as placed onto a white
// 16-bit ground and writes that.
bool WritePlaced(const char* out, KrBitmapInfoHeader* dib, KrBitmapInfoHeader* mask,
                 const Placing& p) {
  if (dib->biBitCount != 16 && dib->biBitCount != 32) {
    KrInspectFail("placed pictures are drawn from 16- or 32-bit decodes (this one has %d bits)",
                  dib->biBitCount);
  }
  KrDib picture, alpha;
  // Run still reads the size from dib and frees dib and mask after this function returns, so the
  // two KrDib objects must only borrow them.
  picture.attach(dib, 1);
  if (mask != nullptr) alpha.attach(mask, 1);
  const int32_t w = dib->biWidth, h = dib->biHeight;
  int32_t tw = w, th = h, dx = 0, dy = 0;
  KrImageAttributes placement;
  if (p.quad) {
    // Starting at 0 is enough because negative corners are refused below. The upper bound keeps
    // the ground at no more than 16385 pixels a side.
    double maxX = 0, maxY = 0;
    KrImageQuad q;
    for (int i = 0; i < 4; ++i) {
      q.x[i] = p.q[2 * i], q.y[i] = p.q[2 * i + 1];
      if (q.x[i] < 0 || q.y[i] < 0 || q.x[i] > 16384 || q.y[i] > 16384) {
        KrInspectFail("--quad corners lie from 0 to 16384");
      }
      maxX = std::max(maxX, q.x[i]), maxY = std::max(maxY, q.y[i]);
    }
    placement.setQuad(q);
    // A largest x of 99.5 truncates to 99 and gives a ground 100 pixels wide, so pixel column 99
    // still exists.
    tw = int32_t(maxX) + 1, th = int32_t(maxY) + 1;
  } else if (p.rotate % 360 != 0) {
    // The ground holds the picture at every angle.
    const int32_t d = int32_t(std::ceil(std::sqrt(double(w) * w + double(h) * h))) + 2;
    tw = th = d;
    dx = (d - w) / 2, dy = (d - h) / 2;
  }
  KrDib ground;
  if (ground.create(tw, th, 16) != 1) KrInspectFail("out of memory");
  ground.fill(0xFFFFFF, 255);
  KrSkiaImageBlitter blitter;
  blitter.setTarget(&ground);
  // The remainder lies between -359 and 359 and keeps its sign, so it fits int16_t.
  blitter.setRotation(static_cast<int16_t>(p.rotate % 360));
  // Mirroring reads the source backwards: a 300-pixel width mirrored horizontally starts at sx 300
  // with sw -300. The destination rectangle stays the same.
  const int32_t sx = (p.mirror & 1) ? w : 0, sy = (p.mirror & 2) ? h : 0;
  const int32_t sw = (p.mirror & 1) ? -w : w, sh = (p.mirror & 2) ? -h : h;
  const KrImageAttributes* placed = p.quad ? &placement : nullptr;
  const bool drawn =
      mask != nullptr
          ? blitter.drawImageClippedMasked(dx, dy, w, h, &picture, sx, sy, sw, sh, 0, 0, placed,
                                           &alpha)
          : blitter.drawImageClipped(dx, dy, w, h, &picture, sx, sy, sw, sh, 0, 0, placed);
  if (!drawn) KrInspectFail("the picture could not be drawn as placed");
  // No mask is passed because the picture has already been blended onto an opaque ground.
  return PngSaveDibToFile(out, ground.dib(), -1, nullptr);
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    KrInspectFail(
        "usage: picture FILE[:STREAM[@OFFSET]] OUT.png [--fit WxH] [--rotate DEG] [--mirror h|v] "
        "[--quad X1,Y1,X2,Y2,X3,Y3,X4,Y4]");
  }
  const std::string in = argv[1];
  const char* out = argv[2];
  int32_t fitW = 0, fitH = 0;
  Placing placing;
  // An option that lacks its value fails the i + 1 < argc test in its branch and ends up as an
  // unknown option.
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fit") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &fitW, &fitH) != 2 || fitW < 1 || fitH < 1) {
        KrInspectFail("bad --fit size %s", argv[i]);
      }
    } else if (std::strcmp(argv[i], "--rotate") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      // Rejects empty text, trailing characters and overflow, since strtol returns the limit of
      // long when the number is too big. The range also makes the cast to int32_t below lossless.
      if (end == argv[i] || *end != 0 || v < -36000 || v > 36000) {
        KrInspectFail("bad --rotate angle %s (whole degrees)", argv[i]);
      }
      placing.rotate = static_cast<int32_t>(v);
      placing.any = true;
    } else if (std::strcmp(argv[i], "--mirror") == 0 && i + 1 < argc) {
      const char* m = argv[++i];
      if (std::strcmp(m, "h") == 0) {
        // Or-ing lets --mirror h --mirror v combine to 3, while repeating h changes nothing.
        placing.mirror |= 1;
      } else if (std::strcmp(m, "v") == 0) {
        placing.mirror |= 2;
      } else {
        KrInspectFail("bad --mirror %s (h or v)", m);
      }
      placing.any = true;
    } else if (std::strcmp(argv[i], "--quad") == 0 && i + 1 < argc) {
      double* q = placing.q;
      char tail = 0;
      // The final %c catches trailing text: eight numbers alone convert 8 items, and anything
      // after them makes it 9.
      if (std::sscanf(argv[++i], "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf%c", &q[0], &q[1], &q[2], &q[3],
                      &q[4], &q[5], &q[6], &q[7], &tail) != 8) {
        KrInspectFail("bad --quad %s (eight numbers)", argv[i]);
      }
      for (int k = 0; k < 8; ++k) {
        // %lf accepts inf and nan, and a NaN would pass the range comparisons in WritePlaced
        // because each of them is false for it.
        if (!std::isfinite(q[k])) KrInspectFail("bad --quad %s", argv[i]);
      }
      placing.quad = true;
      placing.any = true;
    } else {
      KrInspectFail("unknown option %s", argv[i]);
    }
  }
  KrBitmapInfoHeader* dib = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  int32_t kind = 0;
  const size_t colon = in.rfind(':');
  // A path that does not exist and has no usable colon goes to the file branch, where ReadWhole
  // reports it.
  if (!Exists(in.c_str()) && colon != std::string::npos && colon > 0) {
    // A stream of a compound file.
    const std::string file = in.substr(0, colon);
    std::string name = in.substr(colon + 1);
    int32_t offset = 0;
    const size_t at = name.rfind('@');
    if (at != std::string::npos) {
      // For a name such as Pics/Data@12 this gives offset 12 and leaves Pics/Data as the name.
      // Text that is not a number counts as 0.
      offset = std::atoi(name.c_str() + at + 1);
      name.resize(at);
    }
    KrStorage* storage = new KrStorage();
    if (!storage) KrInspectFail("out of memory");
    storage->create(KrString(file.c_str()), 1);
    if (storage->error() != 0) {
      delete storage;
      KrInspectFail("%s: not a readable compound file", file.c_str());
    }
    KrStream* stream = nullptr;
    // Only the first slash splits the name, so whatever follows it goes to findSubStream as one
    // name.
    const size_t slash = name.find('/');
    if (slash == std::string::npos) {
      stream = storage->openStream(name.c_str());
    } else if (storage->openSubStorage(name.substr(0, slash).c_str())) {
      stream = storage->findSubStream(name.c_str() + slash + 1);
    }
    // An offset equal to the size is refused too, which also rules out empty streams, so length
    // below is at least 1.
    if (!stream || offset < 0 || static_cast<uint32_t>(offset) >= stream->size()) {
      delete storage;
      KrInspectFail("%s: no stream %s (or the offset is past it)", file.c_str(), name.c_str());
    }
    const auto length = static_cast<int32_t>(stream->size() - static_cast<uint32_t>(offset));
    ImageOleStream s;
    if (!s.Open(stream, offset, length)) KrInspectFail("%s: the stream cannot be read", in.c_str());
    uint8_t head[256] = {};
    const int32_t got = s.read(head, sizeof head);
    // Reading the head moved the stream, and DecodeKind needs it back at the start of the picture.
    s.rewindToBase();
    kind = ImageDetectKind(head, got, length);
    dib = DecodeKind(kind, &s, fitW, fitH, &mask);
    // The storage must outlive the decode, because s reads from a stream that it opened.
    delete storage;
  } else {
    // The decoders read straight from this string through data, so it has to stay alive until they
    // are done.
    const std::string bytes = ReadWhole(in.c_str());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    kind = ImageDetectKindFromHeader(data, length, length);
    // The extension decides only when the header gives no answer.
    if (kind == 0) kind = ImageKindFromExtension(in.c_str());
    if (kind == kImageWmf || kind == kImageEmf || kind == kImageZlibWmf || kind == kImageZlibEmf ||
        kind == kImageGzipWmf || kind == kImageGzipEmf) {
      return RenderMetafile(in.c_str(), data, static_cast<uint32_t>(length), out, fitW, fitH);
    }
    if (kind == kImageZlibBmp || kind == kImageZlibDib) {
      dib = BmpDecodeFromMemory(data, length, 0, fitW, fitH, nullptr, 0, 0);
      // The compressed bitmap was decoded from memory without DecodeKind, so mask stays null.
      // Renaming the kind lets it pass the check below and be reported as BMP.
      kind = kImageBmp;
    } else {
      ImageMemStream s;
      s.Open(data, 0, length);
      dib = DecodeKind(kind, &s, fitW, fitH, &mask);
    }
  }
  // This comes before the null test so that an unsupported kind gets its own message instead of
  // being reported as a failed decode.
  if (kind != kImageJpeg && kind != kImagePng && kind != kImageGif && kind != kImageBmp &&
      kind != kImageDib) {
    KrFree(dib);
    KrFree(mask);
    KrInspectFail("%s: not a BMP, GIF, JPEG or PNG picture", in.c_str());
  }
  if (!dib) {
    KrFree(mask);
    KrInspectFail("%s: the %s picture could not be decoded", in.c_str(), KindName(kind));
  }
  // A PNG carries a mask as alpha only with 16-bit and deeper pixels.
  const bool ok = placing.any ? WritePlaced(out, dib, mask, placing)
                              : PngSaveDibToFile(out, dib, -1, dib->biBitCount > 8 ? mask : nullptr);
  // The header is read here, so both frees have to come after it.
  std::printf("%s -> %dx%d, %d bits%s\n", KindName(kind), dib->biWidth, dib->biHeight,
              dib->biBitCount, mask ? ", mask" : "");
  KrFree(dib);
  KrFree(mask);
  if (!ok) KrInspectFail("%s: cannot be written", out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KrInspectEngine engine(int64_t{1} << 30);
  // Metafile text draws with the machine's fonts; without any it is left out.
  KrSystemFontListSet(nullptr);
  // Fetched before Run so that metafile text finds the engine, and released only after Run has
  // returned. It may be null.
  FontEngineHandle* fonts = FontEngine::Get();
  const int rc = Run(argc, argv);
  if (fonts != nullptr) FontEngine::Release(fonts);
  KrSystemFontListSet(nullptr);
  return rc;
}
