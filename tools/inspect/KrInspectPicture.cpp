// kr_inspect_picture FILE OUT.png [--fit WxH]: decodes a BMP, GIF, JPEG or
// PNG picture the way the engine does (fitted to W x H at the engine's 80 %
// rule when asked)
// and writes it as PNG. Errors are one line on stderr and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "common/KrEngineContext.h"
#include "common/KrHeap.h"
#include "image/BmpCodec.h"
#include "image/GifDecoder.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"

namespace {

int Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "inspect picture: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  return 1;
}

bool ReadWhole(const char* path, std::string* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  std::fclose(f);
  return true;
}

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
    case kImageZlibBmp:
      return "zlib BMP";
    case kImageZlibDib:
      return "zlib DIB";
    default:
      return "unknown";
  }
}

int Run(int argc, char** argv) {
  if (argc < 3) return Fail("usage: picture FILE OUT.png [--fit WxH]", nullptr);
  const char* in = argv[1];
  const char* out = argv[2];
  int32_t fitW = 0, fitH = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fit") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &fitW, &fitH) != 2 || fitW < 1 || fitH < 1) {
        return Fail("bad --fit size", argv[i]);
      }
    } else {
      return Fail("unknown option", argv[i]);
    }
  }
  if (std::strchr(in, ':') != nullptr && access(in, 0) != 0) {
    return Fail("compound-file streams need the storage layer, which this build lacks", in);
  }
  std::string bytes;
  if (!ReadWhole(in, &bytes)) return Fail("cannot read", in);
  if (bytes.size() > INT32_MAX) return Fail("file too large", in);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t kind = ImageDetectKindFromHeader(data, length, length);
  if (kind == 0) kind = ImageKindFromExtension(in);
  KrBitmapInfoHeader* dib = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  ImageMemStream s;
  if (!s.Open(data, 0, length)) return Fail("cannot open", in);
  switch (kind) {
    case kImageJpeg:
      dib = JpegDecodeOneStream(&s, fitW, fitH, nullptr, 0, &mask);
      break;
    case kImagePng: {
      PngReader r;
      dib = PngDecodeToDibOneStream(&r, &s, fitW, fitH, nullptr, 0);
      mask = r.takeMask();
      break;
    }
    case kImageGif: {
      GifDecoder d;
      dib = GifDecodeImage(&d, &s, fitW, fitH, nullptr, 0);
      mask = d.takeMask();
      break;
    }
    case kImageBmp:
    case kImageDib:
    case kImageZlibBmp:
    case kImageZlibDib:
      dib = BmpDecodeFromMemory(data, length, 0, fitW, fitH, nullptr, 0, 0);
      break;
    default:
      return Fail("not a BMP, GIF, JPEG or PNG picture", in);
  }
  if (!dib) {
    KrFree(mask);
    return Fail("the picture could not be decoded", KindName(kind));
  }
  // PNG keeps a mask only with 16-bit pixels; palette masks become no alpha.
  const bool ok = PngSaveDibToFile(out, dib, -1, dib->biBitCount > 8 ? mask : nullptr);
  std::printf("%s -> %dx%d, %d bits%s\n", KindName(kind), dib->biWidth, dib->biHeight,
              dib->biBitCount, mask ? ", mask" : "");
  KrFree(dib);
  KrFree(mask);
  if (!ok) return Fail("cannot write", out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KrEngineContext context;
  KrSetContext(&context);
  int64_t budget = int64_t{1} << 30;
  KrHeapInit(budget);
  KrHeapCreate();
  KrCreateLargePool();
  KrCreateSmallPool();
  if (context.m_pHeap) context.m_pHeap->limit = INT32_MAX;
  const int rc = Run(argc, argv);
  KrSetContext(nullptr);
  return rc;
}
