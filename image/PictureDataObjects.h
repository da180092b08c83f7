// The picture data objects the readers and the viewer create: a BLIP record
// of a DOC data stream (DocBlipData), a BinData stream of an HWP file
// (HwpBinData), a picture file (FilePictureData), and the cached picture
// (CachedPicture and its two variants) that keeps decoded pictures in the
// document's picture cache, reuses them across sizes and decodes again when
// the display size changes enough.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "image/ObjDataAttr.h"
#include "image/ObjDataBase.h"

class KrStorage;
class KrStream;
class PictureCache;
struct PictureKeptDecode;

// How a reader's stream or file picture is shown: a colour, the crop
// fractions a to d (left, top, right, bottom) and three image values, kept
// in the field order B, D, A, C and E, G, F.
struct PictureSourceAttributes {
  uint32_t colour = 0xFFFFFFFFu;
  double cropB = 0, cropD = 0, cropA = 0, cropC = 0;
  int32_t valueE = 0, valueG = 0, valueF = 0;

  void set(uint32_t c, double a, double b, double cc, double d, int32_t e, int32_t f, int32_t g);
  // All eight values equal (the floats exactly).
  bool same(uint32_t c, double a, double b, double cc, double d, int32_t e, int32_t f,
            int32_t g) const;
  // In constructor order a, b, c, d.
  void getCrop(double* a, double* b, double* c, double* d) const;
  // The record the picture is decoded with: colour, crop, and e and f when
  // not 0.
  void applyTo(ObjDataAttr* attr) const;
};

class DocBlipData : public ObjDataBase {
 public:
  // offset -1: no record.
  DocBlipData(KrStream* stream, int32_t offset);
  // A picture of the DOC reader's source stream 1 or 2 (any other source
  // names no stream), looked up in the engine context when it is read. The
  // colour, the crop fractions a to d (left, top, right, bottom) and the
  // values e and f (when not 0) become the picture's attributes; g is kept.
  DocBlipData(ObjDataBase* owner, int32_t source, int32_t offset, uint32_t colour, double a,
              double b, double c, double d, int32_t e, int32_t f, int32_t g);
  // Null for source 0. The owner's chain (from its m_pChild, member by
  // member) is searched for the first stream picture of that source and
  // offset: it is
  // answered when its attributes are these; otherwise a new picture is made
  // and linked at the chain's end (the owner's chain owns it).
  static DocBlipData* findOrCreate(ObjDataBase* owner, int32_t source, int32_t offset,
                                   uint32_t colour, double a, double b, double c, double d,
                                   int32_t e, int32_t f, int32_t g);
  bool sameAttributes(uint32_t colour, double a, double b, double c, double d, int32_t e,
                      int32_t f, int32_t g) const {
    return m_shown.same(colour, a, b, c, d, e, f, g);
  }
  // Forgets the colour (-1), also for the decodes that follow.
  void reset() {
    m_shown.colour = 0xFFFFFFFFu;
    m_attr.setColor(m_shown.colour);
  }
  void getCrop(double* a, double* b, double* c, double* d) const { m_shown.getCrop(a, b, c, d); }
  double cropB() const { return m_shown.cropB; }
  double cropD() const { return m_shown.cropD; }
  double cropA() const { return m_shown.cropA; }
  double cropC() const { return m_shown.cropC; }
  int32_t valueE() const { return m_shown.valueE; }
  int32_t valueG() const { return m_shown.valueG; }
  int32_t valueF() const { return m_shown.valueF; }
  // The stream read: the one given, else the named source stream.
  KrStream* stream() const;
  int32_t objectKind() const override { return 0; }
  KrString key() const override;
  int32_t info(KrImageInfo* info) override;
  // The kept copy when the picture has one: a copy of it when keepCopy is
  // set, else lent to out. Otherwise a decode, kept when keepCopy is set and
  // its pixel block is within KrGetDecodedCopyLimit; a larger one is not kept
  // and answers 0.
  int32_t load(KrPictureTarget* request, KrDib* out, int32_t keepCopy) override;
  // A request whose mode is KrPictureTarget::kNoMetafiles refuses WMF and
  // EMF records; the stream position is kept, also when the decoder raises.
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override;
  // The record's picture bytes (engine heap), read with the calling thread's
  // time-slice switch off unless mode flag 0x4000 is set.
  uint8_t* rawData(int32_t* size) override;

  // Where the record's picture bytes lie: offset and length in the stream and
  // the picture kind (1 JPEG, 3 PNG, 12 DIB, 10 WMF, 11 EMF, 1346 PICT, 0 for
  // another instance, whose bytes follow the ids directly); false when there
  // is no record, it is no BLIP, it holds no picture bytes or it passes the
  // stream.
  bool body(uint32_t* offset, uint32_t* length, int32_t* kind) const;

  KrStream* m_pStream;  // borrowed from the reader; null: the source stream
  int32_t m_nOffset;
  ObjDataBase* m_pOwner = nullptr;  // borrowed: holds the chain this picture is in
  int32_t m_nSource = 0;
  PictureSourceAttributes m_shown;
};

class HwpBinData : public ObjDataBase {
 public:
  HwpBinData(KrStorage* storage, const char* name, bool compressed);
  int32_t objectKind() const override { return 0; }
  KrString key() const override;
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override;
  uint8_t* rawData(int32_t* size) override;
  int32_t info(KrImageInfo* info) override;

  KrStorage* m_pStorage;  // borrowed from the reader
  KrString m_strStream;
  bool m_bCompressed;
  // Crop values of the attributes are twips unless this is clear.
  bool m_bCropInTwips = true;
};

class FilePictureData : public ObjDataBase {
 public:
  FilePictureData(const char* path, bool decodeNow);
  // A picture in a temporary file the reader made for it: the file is
  // removed when the picture goes (a file given to the other constructor is
  // never removed). Attributes as for the stream pictures.
  FilePictureData(ObjDataBase* owner, const char* path, uint32_t colour, double a, double b,
                  double c, double d, int32_t e, int32_t f, int32_t g);
  ~FilePictureData() override;
  // As DocBlipData::findOrCreate, matching an equal path; null for an empty
  // path.
  static FilePictureData* findOrCreate(ObjDataBase* owner, const char* path, uint32_t colour,
                                       double a, double b, double c, double d, int32_t e,
                                       int32_t f, int32_t g);
  bool sameAttributes(uint32_t colour, double a, double b, double c, double d, int32_t e,
                      int32_t f, int32_t g) const {
    return m_shown.same(colour, a, b, c, d, e, f, g);
  }
  // Frees the data block and forgets the colour (-1).
  void reset();
  void getCrop(double* a, double* b, double* c, double* d) const { m_shown.getCrop(a, b, c, d); }
  double cropB() const { return m_shown.cropB; }
  double cropD() const { return m_shown.cropD; }
  double cropA() const { return m_shown.cropA; }
  double cropC() const { return m_shown.cropC; }
  int32_t valueE() const { return m_shown.valueE; }
  int32_t valueG() const { return m_shown.valueG; }
  int32_t valueF() const { return m_shown.valueF; }
  int32_t objectKind() const override { return 0; }
  KrString key() const override;
  int32_t info(KrImageInfo* info) override;
  // As DocBlipData::load.
  int32_t load(KrPictureTarget* request, KrDib* out, int32_t keepCopy) override;
  // As DocBlipData::decode for metafiles the request refuses. A reader's
  // picture is decoded from its file at most kDataSide x kDataSide with only
  // its colour in the attribute record (the attributes given are not used);
  // a document's picture file is fitted to the screen.
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override;
  // A reader's picture (the owner constructor): the pixel rows of the file
  // decoded at most kDataSide x kDataSide (KrDib::detachBits), with the
  // calling thread's time-slice switch off unless mode flag 0x4000 is set.
  // A document's picture file: the file's bytes.
  uint8_t* rawData(int32_t* size) override;

  static constexpr int32_t kDataSide = 320;

  KrString m_strPath;
  bool m_bDecodeNow;
  bool m_bTemporary = false;  // the file is this picture's own
  bool m_bPixelData = false;  // rawData answers decoded pixels (reader pictures)
  ObjDataBase* m_pOwner = nullptr;  // borrowed
  PictureSourceAttributes m_shown;
  uint8_t* m_pData = nullptr;  // owned (KrFree): freed by reset and the destructor

 private:
  // The file's bytes (engine heap), or null.
  uint8_t* readFile(int32_t* size) const;
  // The file (of that natural size) decoded into image with the attributes,
  // at most kDataSide x kDataSide; 0 with image emptied on failure.
  int32_t decodeBounded(KrDib* image, const ObjDataAttr* attributes,
                        const KrImageInfo& natural) const;
};

// What a picture format asks of its picture: the shape and chart code fill
// it from their formats (a transparent colour of ObjDataAttr::kNoColor asks
// for none).
struct PictureFormatValues {
  bool cropSet = false;
  double cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  bool greyscale = false;
  bool bilevel = false;
  uint16_t threshold = 0;
  int16_t brightness = 0;
  int16_t contrast = 0;
  uint32_t transparentColor = ObjDataAttr::kNoColor;
  // Recolouring: black stays and white becomes the dark tint; white stays
  // and black becomes the light tint.
  uint32_t darkTint = ObjDataAttr::kNoColor;
  uint32_t lightTint = ObjDataAttr::kNoColor;
};

// The cached picture: its source object decodes, the cache keeps the result.
class CachedPicture : public ObjDataBase {
 public:
  // Largest decoded sizes in pixels: for sources whose flag is set, else.
  static constexpr int64_t kFlaggedBudget = 2250000;
  static constexpr int64_t kPlainBudget = 4500000;

  CachedPicture(PictureCache* cache, ObjDataBase* source, uint32_t sourceEntry);
  // Releases its cache entry.
  ~CachedPicture() override;

  int32_t objectKind() const override { return 0; }
  int32_t load(KrPictureTarget* request, KrDib* out, int32_t keep) override;
  const ObjDataBase* source() const override;
  uint8_t isTransparent() const override;
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override;
  uint8_t* rawData(int32_t* size) override;
  // The header of the source's picture, else of the cache entry's data.
  int32_t info(KrImageInfo* info) override;
  // A new object of the same class over the same source, cache and entry.
  virtual CachedPicture* clone() const;
  // Scales a decoded image to the request's rectangle.
  virtual int32_t fitToTarget(KrDib* image, const KrPictureTarget* request);
  // Adds what the format gives to `attr` (what an importer set stays). The
  // picture decodes without the shape's opacity (the painter blends it);
  // the flagged kind takes it: transparency (255 - opacity) / 255 x 100 %.
  virtual void fillFromFormat(const PictureFormatValues& format, uint8_t opacity,
                              ObjDataAttr* attr) const;
  // The same with the opacity as given.
  static void applyFormat(const PictureFormatValues& format, uint8_t opacity, ObjDataAttr* attr);

  // The size to decode a rectangle at: within the pixel budget.
  void decodeSize(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight) const;
  // Whether a decoded (wc, hc) picture serves a request of (w, h) (false:
  // decode again), judged on the source's last decode.
  bool needsRedecode(int32_t w, int32_t h, int32_t wc, int32_t hc) const;
  // A cached picture of the source at about the request's size into out.
  bool reuseCached(const KrPictureTarget* request, KrDib* out);
  // Fills the request for drawing into `rect`: the target is the decode size
  // of the rectangle (from its top-left corner). Mode 0 places it off screen
  // (kPlaceOffScreen); other modes record the screen size with the object
  // (and its source) and, when the screen rule holds for the rectangle,
  // target the rectangle itself. A scale percentage other than 0 and 100
  // divides the target's width and height by it. The request keeps the
  // caller's value in `word` and notes mode 4.
  void prepare(int32_t screenWidth, int32_t screenHeight, const KrRect& rect, int32_t callerValue,
               int32_t scalePercent, int32_t mode, KrPictureTarget* request);
  // A copy of image goes to the cache (kind 12, a reference); image borrows
  // the cached pixels. The id, or 0.
  uint32_t storeInCache(KrDib* image);
  // Releases the own entry and empties the own image.
  void release();
  // image from the cache entry id (0: the own entry), copied or borrowed.
  KrDib* adopt(KrDib* image, uint32_t id, int32_t copy);

  PictureCache* m_pCache;   // borrowed: the document's
  ObjDataBase* m_pSource;   // borrowed
  uint32_t m_nOwnId = 0;
  uint32_t m_nSourceId;
  int32_t m_nCachedWidth = 0, m_nCachedHeight = 0, m_nCachedKind = 0;
  KrDib* m_pImage = nullptr;  // owned

 private:
  // The last decode of the source entry's data (a bitmap kind, never a
  // metafile), kept while the cache's budget allows: a picture of a master
  // slide is drawn again on every page at the same size. Shared with the
  // pictures of other entries of the same bytes and attributes.
  PictureKeptDecode* m_pKept = nullptr;  // one of its holders
  bool reuseKept(const KrDib* cached, const KrPictureTarget* request, const ObjDataAttr* attributes,
                 KrDib* image);
  void keepDecode(const KrDib* cached, const KrPictureTarget* request,
                  const ObjDataAttr* attributes, const KrDib* image);
  void dropKept();
};

class CachedPictureFlagged : public CachedPicture {
 public:
  using CachedPicture::CachedPicture;
  CachedPicture* clone() const override;
  void fillFromFormat(const PictureFormatValues& format, uint8_t opacity,
                      ObjDataAttr* attr) const override;
};

class CachedPicturePlain : public CachedPicture {
 public:
  using CachedPicture::CachedPicture;
  CachedPicture* clone() const override;
};

// The names the word-processor model uses for the stream and file pictures.
using KwpStreamPicture = DocBlipData;
using KwpFilePicture = FilePictureData;

// Whether the screen rule holds for a metafile object of that screen size
// and a rectangle of w x h: the rectangle is far enough above the screen.
bool CachedPictureScreenRule(int32_t kind, int32_t screenWidth, int32_t screenHeight, int32_t w,
                             int32_t h);
