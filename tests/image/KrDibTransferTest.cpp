// KrDib ownership transfer, copies, logical size, source records, snapshots
// and the packed-DIB allocators. The heap fixture fails a test that leaks or
// frees twice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/KrDibSnapshot.h"
#include "image/KrDibSource.h"
#include "image/ObjDataBase.h"
#include "platform/BMemory.h"

namespace {

class KrDibTransferTest : public KrTestHeap {};

void Paint(KrDib* image, uint8_t seed) {
  const int32_t bytes = image->imageSize();
  for (int32_t i = 0; i < bytes; ++i) image->bits()[i] = static_cast<uint8_t>(seed + i);
}

TEST_F(KrDibTransferTest, CreationFromOtherImagesAndBits) {
  KrDib a;
  ASSERT_EQ(a.create(7, 3, 24), 1);
  KrDib b;
  ASSERT_EQ(b.createLike(&a, -1, 5), 1);
  int32_t w = 0, h = 0;
  b.size(&w, &h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(b.bitCount(), 24);
  KrDib empty;
  EXPECT_EQ(b.createLike(&empty, 3, 3), 0);
  const uint8_t bits[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(b.createFromBits(3, 2, bits, 8), 1);
  EXPECT_EQ(std::memcmp(b.bits(), bits, 6), 0);
  EXPECT_EQ(b.createFromBits(3, 2, nullptr, 8), 0);
  KrDib* made = KrDibCreate(4, 4, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->bitCount(), 16);
  EXPECT_EQ(made->maskBits()[15], 255);
  delete made;
}

TEST_F(KrDibTransferTest, CopyInPlaceAndByDuplicate) {
  KrDib src;
  ASSERT_EQ(src.createWithMask(5, 4, 1, 0, 16), 1);
  Paint(&src, 3);
  src.maskBits()[2] = 77;
  // Same shape: copied over the existing block, which is kept.
  KrDib dst;
  ASSERT_EQ(dst.create(5, 4, 16), 1);
  const KrBitmapInfoHeader* block = dst.dib();
  ASSERT_EQ(dst.copy(&src, 0, 1), 1);
  EXPECT_EQ(dst.dib(), block);
  EXPECT_EQ(std::memcmp(dst.bits(), src.bits(), src.imageSize()), 0);
  ASSERT_NE(dst.maskBits(), nullptr);
  EXPECT_EQ(dst.maskBits()[2], 77);
  // Without the mask the old one goes.
  ASSERT_EQ(dst.copy(&src, 0, 0), 1);
  EXPECT_EQ(dst.maskBits(), nullptr);
  // Another shape: a duplicate.
  KrDib other;
  ASSERT_EQ(other.create(2, 2, 8), 1);
  ASSERT_EQ(other.copy(&src, 0, 1), 1);
  EXPECT_NE(other.dib(), src.dib());
  EXPECT_EQ(other.bitCount(), 16);
  EXPECT_EQ(other.copy(nullptr, 0, 0), 0);
  // An empty source with a record copies only the record.
  KrDib recordOnly;
  static const uint8_t kData[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
  ASSERT_EQ(recordOnly.setSourceData(kData, sizeof kData, 0xFFFFFFFF, 1, 0), 1);
  KrDib target;
  EXPECT_EQ(target.copy(&recordOnly, 0, 0), 0);
  ASSERT_EQ(target.copy(&recordOnly, 1, 0), 1);
  ASSERT_TRUE(target.hasSourceData());
  uint32_t size = 0;
  EXPECT_NE(target.sourceData(&size, 0), kData);  // the copy owns its data
  EXPECT_EQ(size, sizeof kData);
  EXPECT_EQ(target.sourceKind(), 1);
}

TEST_F(KrDibTransferTest, AssignMovesOwnedBuffersAndCopiesBorrowedOnes) {
  KrDib src;
  ASSERT_EQ(src.createWithMask(4, 4, 1, 1, 16), 1);
  KrBitmapInfoHeader* dib = src.dib();
  KrBitmapInfoHeader* mask = src.maskDib();
  KrDib dst;
  ASSERT_EQ(dst.assign(&src, 0, 1), 1);
  EXPECT_EQ(dst.dib(), dib);
  EXPECT_EQ(dst.maskDib(), mask);
  // The source keeps the pointers, marked borrowed: releasing both frees once.
  EXPECT_EQ(src.dib(), dib);
  EXPECT_TRUE(src.flags() & KrDib::kDibBorrowed);
  src.release();
  dst.release();
  // Without keepSource the source is emptied.
  KrDib a, b;
  ASSERT_EQ(a.create(3, 3, 8), 1);
  ASSERT_EQ(b.assign(&a, 0, 0), 1);
  EXPECT_EQ(a.dib(), nullptr);
  EXPECT_NE(b.dib(), nullptr);
  // A borrowed source is copied.
  KrDib borrowed;
  ASSERT_EQ(borrowed.borrow(&b), 1);
  KrDib c;
  ASSERT_EQ(c.assign(&borrowed, 0, 0), 1);
  EXPECT_NE(c.dib(), b.dib());
}

TEST_F(KrDibTransferTest, BorrowDetachTakeAndMasks) {
  KrDib owner;
  ASSERT_EQ(owner.createWithMask(6, 2, 1, 1, 16), 1);
  KrDib view;
  ASSERT_EQ(view.borrow(&owner), 1);
  EXPECT_EQ(view.dib(), owner.dib());
  EXPECT_EQ(view.maskDib(), owner.maskDib());
  view.release();  // frees nothing
  // takeDib moves an owned block and leaves the other marked borrowed.
  KrDib taker;
  ASSERT_EQ(taker.takeDib(&owner, 0), 1);
  EXPECT_EQ(taker.dib(), owner.dib());
  EXPECT_TRUE(owner.flags() & KrDib::kDibBorrowed);
  EXPECT_EQ(taker.takeDib(&taker, 0), 0);
  // takeMask moves the mask the same way.
  ASSERT_EQ(taker.takeMask(&owner, 0, 0), 1);
  EXPECT_EQ(taker.maskDib(), owner.maskDib());
  owner.release();
  // detach hands everything over.
  KrBitmapInfoHeader* mask = nullptr;
  KrBitmapInfoHeader* dib = taker.detach(&mask);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(taker.dib(), nullptr);
  // setMask checks the size; setMaskFromImage wants a mask image.
  KrDib image;
  ASSERT_EQ(image.create(6, 2, 16), 1);
  EXPECT_EQ(image.setMask(mask, 0, 1), 1);
  KrBitmapInfoHeader* small = DibAllocLevelPlane(2, 2, 1);
  EXPECT_EQ(image.setMask(small, 0, 1), 0);
  KrFree(small);
  KrDib* maskImage = image.maskAsImage();
  ASSERT_NE(maskImage, nullptr);
  EXPECT_EQ(maskImage->bitCount(), 8);
  KrDib again;
  ASSERT_EQ(again.create(6, 2, 16), 1);
  EXPECT_EQ(again.setMaskFromImage(maskImage), 1);
  EXPECT_EQ(again.setMaskFromImage(&image), 0);  // a 16-bit image is no mask
  delete maskImage;
  KrFree(mask);
  KrFree(dib);
}

// detachBits hands over the pixel rows alone, in their order, and empties the
// image; an image that owns no pixels keeps them.
TEST_F(KrDibTransferTest, DetachBitsHandsOverThePixelRows) {
  for (int32_t bitCount : {8, 16, 24, 32}) {
    KrDib image;
    ASSERT_EQ(image.createWithMask(7, 3, 1, 1, bitCount), 1) << bitCount;
    Paint(&image, static_cast<uint8_t>(bitCount));
    const int32_t expectedSize = image.imageSize();
    std::string rows(reinterpret_cast<const char*>(image.bits()), expectedSize);
    int32_t size = 0;
    uint8_t* bits = image.detachBits(&size);
    ASSERT_NE(bits, nullptr) << bitCount;
    EXPECT_EQ(size, expectedSize);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bits), size), rows) << bitCount;
    EXPECT_EQ(image.dib(), nullptr);
    EXPECT_EQ(image.maskDib(), nullptr);
    KrFree(bits);  // the heap fixture fails the test on a second free or a leak
  }
  KrDib owner;
  ASSERT_EQ(owner.create(4, 2, 24), 1);
  KrDib view;
  ASSERT_EQ(view.borrow(&owner), 1);
  KrDib host;
  host.init(1);
  ASSERT_EQ(host.create(4, 2, 16), 1);
  KrDib empty;
  for (KrDib* refused : {&view, &host, &empty}) {
    const KrBitmapInfoHeader* before = refused->dib();
    int32_t size = -1;
    EXPECT_EQ(refused->detachBits(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(refused->dib(), before);
  }
  view.release();
}

TEST_F(KrDibTransferTest, HostHeapModeRefusesBorrowing) {
  KrDib host;
  host.init(1);
  ASSERT_EQ(host.create(4, 4, 16), 1);
  EXPECT_TRUE(host.dib()->biClrImportant & KrDib::kDibHostHeap);
  KrDib other;
  ASSERT_EQ(other.create(4, 4, 16), 1);
  EXPECT_EQ(host.borrow(&other), 0);
  EXPECT_EQ(host.detach(nullptr), nullptr);
  EXPECT_EQ(host.takeDib(&other, 1), 0);
  EXPECT_EQ(host.assign(&other, 0, 0), 0);
  // A duplicate of the host block into the engine heap clears the heap bit.
  KrBitmapInfoHeader* copy = KrDibDuplicateBlock(&other, host.dib(), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->biClrImportant & KrDib::kDibHostHeap);
  KrDibFreeBlock(&copy);
  EXPECT_EQ(copy, nullptr);
  KrDibSnapshot* snapshot = other.compress(0);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(host.restore(snapshot), 0);
  delete snapshot;
}

TEST_F(KrDibTransferTest, LogicalSize) {
  KrDib image;
  ASSERT_EQ(image.create(100, 100, 16), 1);
  EXPECT_EQ(image.setLogicalSize(-1, -1), 1);
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 100);
  ASSERT_EQ(image.setLogicalSize(50, 50), 1);
  EXPECT_TRUE(image.flags() & KrDib::kLogicalSize);
  EXPECT_EQ(image.imageSize(), 50 * 50 * 2);
  ASSERT_EQ(image.setLogicalSize(80, 80), 1);
  ASSERT_EQ(image.setLogicalSize(-1, -1), 1);
  image.size(&w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  EXPECT_FALSE(image.flags() & KrDib::kLogicalSize);
  EXPECT_EQ(image.setLogicalSize(200, 60), 0);
  EXPECT_EQ(image.setLogicalSize(200, 10), 1);
  // Full sizes above 32,767 survive narrowing.
  KrDib wide;
  ASSERT_EQ(wide.create(40000, 2, 1), 1);
  ASSERT_EQ(wide.setLogicalSize(100, 2), 1);
  EXPECT_EQ(wide.fullWidth(), 40000);
  ASSERT_EQ(wide.setLogicalSize(-1, -1), 1);
  wide.size(&w, &h);
  EXPECT_EQ(w, 40000);
}

TEST_F(KrDibTransferTest, SourceRecords) {
  auto* owned = static_cast<uint8_t*>(KrMalloc(8));
  std::memcpy(owned, "\x89PNG\r\n\x1a\n", 8);
  KrDibSource a;
  ASSERT_EQ(a.set(owned, 8, 0x123, 0), 1);
  EXPECT_EQ(a.kind(), 3);
  EXPECT_EQ(a.set(nullptr, 8, 0, 0), 0);
  KrDibSource b;
  ASSERT_EQ(b.moveFrom(&a, 0), 1);
  EXPECT_EQ(b.m_pData, owned);
  EXPECT_EQ(a.m_pData, nullptr);
  EXPECT_EQ(b.m_nColorKey, 0x123u);
  KrDibSource c;
  ASSERT_EQ(c.moveFrom(&b, 1), 1);
  EXPECT_EQ(c.m_pData, owned);
  EXPECT_TRUE(b.m_nFlags & KrDibSource::kDataBorrowed);
  KrDibSource d;
  ASSERT_EQ(d.copyFrom(&c), 1);
  EXPECT_NE(d.m_pData, owned);
  b.clear(0);
  // keepAsSource turns the pixels into a bare-DIB source.
  KrDib image;
  ASSERT_EQ(image.create(3, 3, 8), 1);
  ASSERT_EQ(image.keepAsSource(1, 0xFFFFFFFF), 1);
  EXPECT_EQ(image.dib(), nullptr);
  EXPECT_EQ(image.sourceKind(), 12);
  // A provider without data yields nothing.
  struct NoData : ObjDataBase {
    int32_t objectKind() const override { return 0; }
  };
  auto* provider = new NoData();
  image.setSourceProvider(provider);
  EXPECT_EQ(image.sourceData(nullptr, 1), nullptr);
  image.clear();
  image.setSourceProvider(nullptr);
  delete provider;
}

TEST_F(KrDibTransferTest, SnapshotsRestoreImageAndMask) {
  KrDib image;
  ASSERT_EQ(image.createWithMask(33, 17, 1, 0, 16), 1);
  Paint(&image, 9);
  image.maskBits()[5] = 200;
  KrDibSnapshot* withMask = image.compress(0);
  KrDibSnapshot* withoutMask = image.compress(1);
  ASSERT_NE(withMask, nullptr);
  ASSERT_NE(withoutMask, nullptr);
  KrDib back;
  ASSERT_EQ(back.restore(withMask), 1);
  ASSERT_EQ(back.dibSize(), image.dibSize());
  EXPECT_EQ(std::memcmp(back.dib(), image.dib(), static_cast<size_t>(image.dibSize())), 0);
  ASSERT_NE(back.maskBits(), nullptr);
  EXPECT_EQ(back.maskBits()[5], 200);
  ASSERT_EQ(back.restore(withoutMask), 1);
  EXPECT_EQ(back.maskBits(), nullptr);
  // A damaged blob expands to nothing.
  uint8_t* blob = KrDibCompressBlock(image.dib());
  ASSERT_NE(blob, nullptr);
  blob[8] = 0xFF, blob[9] = 0xFF, blob[10] = 0xFF, blob[11] = 0x7F;  // stored size
  EXPECT_EQ(KrDibExpandBlock(blob), nullptr);
  blob[11] = 0xFF;
  EXPECT_EQ(KrDibExpandBlock(blob), nullptr);
  KrFree(blob);
  delete withMask;
  delete withoutMask;
}

TEST_F(KrDibTransferTest, AllocatorsAndCrops) {
  KrBitmapInfoHeader* d = DibAlloc(3, 2, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->biBitCount, 16);
  EXPECT_EQ(d->biCompression, 3u);
  EXPECT_EQ(d->biSizeImage, 12u);
  KrFree(d);
  d = DibAlloc(3, 2, 1);
  EXPECT_EQ(d->biSizeImage, 2u);
  KrFree(d);
  EXPECT_EQ(DibAlloc(0, 2, 8), nullptr);
  EXPECT_EQ(DibAlloc(70000, 70000, 32), nullptr);  // above 31 bits
  KrBitmapInfoHeader* plane = DibAllocLevelPlane(4, 4, 1);
  EXPECT_EQ(plane->biClrImportant, 1u);
  EXPECT_EQ(KrDibPixelOffset(plane), 1064);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(plane)[1064 + 15], 255);
  KrFree(plane);
  KrBitmapInfoHeader* host = DibAllocLevelPlaneHost(4, 4, 0);
  EXPECT_EQ(host->biClrImportant, 9u);
  BFree(host);
  uint8_t out[2];
  const uint8_t in[2] = {0x12, 0x34};
  DibShiftRowCopy(out, in, 2, 4);
  EXPECT_EQ(out[0], 0x23);
  EXPECT_EQ(out[1], 0x40);
  // A 4-bit crop at left 3 starts with the low nibble of byte 1.
  KrBitmapInfoHeader* four = DibAlloc(8, 1, 4);
  uint8_t* px = reinterpret_cast<uint8_t*>(four) + KrDibPixelOffset(four);
  px[0] = 0x01, px[1] = 0x23, px[2] = 0x45, px[3] = 0x67;
  KrBitmapInfoHeader* cut = DibCrop(four, 3, 0, 7, 1);
  ASSERT_NE(cut, nullptr);
  const uint8_t* c = reinterpret_cast<uint8_t*>(cut) + KrDibPixelOffset(cut);
  EXPECT_EQ(c[0], 0x34);
  EXPECT_EQ(c[1], 0x56);
  KrFree(cut);
  // Rectangles past the picture are clipped; nothing left gives null.
  EXPECT_EQ(DibCrop(four, 9, 0, 12, 1), nullptr);
  KrFree(four);
  KrDib rgb;
  ASSERT_EQ(rgb.create(4, 2, 24), 1);
  Paint(&rgb, 0);
  KrBitmapInfoHeader* part = DibCrop(rgb.dib(), 1, 1, 3, 2);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(part)[KrDibPixelOffset(part)], 12 + 3);
  KrFree(part);
  // Shrinking moves rows to the new stride.
  KrDib s;
  ASSERT_EQ(s.create(4, 3, 8), 1);
  Paint(&s, 0);
  DibShrinkInPlace(s.dib(), 2, 2);
  EXPECT_EQ(s.bits()[2], 4);
  EXPECT_EQ(s.imageSize(), 4);
}

}  // namespace
