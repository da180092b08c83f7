/*
 * Checks KrDib's block layout, fills, alpha plane and ownership on images small enough to work out
 * by hand. An image is one packed block: a 40-byte header, then 12 mask bytes or a palette where
 * the depth has them, then the pixel rows, so the tests locate pixels by offset from dib(). The
 * alpha plane has a header of its own and is reached through maskDib() and maskBits(). Creation
 * and attachment are asserted first because the later checks dereference the pointers they set up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/KrTestHeap.h"
#include "image/KrDib.h"

namespace {

class KrDibTest : public KrTestHeap {};

TEST_F(KrDibTest, SixteenBitImageLayout) {
  KrDib dib;
  ASSERT_EQ(dib.create(5, 3, 0), 1);  // bit count 0 means 16
  const KrBitmapInfoHeader* h = dib.dib();
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biWidth, 5);
  EXPECT_EQ(h->biHeight, 3);
  EXPECT_EQ(h->biBitCount, 16);
  EXPECT_EQ(h->biCompression, 3u);
  // 5 pixels of 2 bytes make a 10-byte row, and 3 rows make 30.
  EXPECT_EQ(h->biSizeImage, 30u);
  EXPECT_EQ(h->biClrImportant, 0u);
  const uint8_t* masks = reinterpret_cast<const uint8_t*>(h) + 40;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(masks[i], 0) << i;
  EXPECT_EQ(dib.bits(), masks + 12);
  EXPECT_EQ(dib.dibSize(), 40 + 12 + 30);
  EXPECT_EQ(dib.bytesPerLine(8), 10);
  // The argument is the row alignment in bits: 10 bytes rounded up to a 32-bit boundary give 12,
  // while 7 is refused with 0.
  EXPECT_EQ(dib.bytesPerLine(32), 12);
  EXPECT_EQ(dib.bytesPerLine(7), 0);
  int32_t w = 0, hh = 0;
  dib.size(&w, &hh);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(hh, 3);
  EXPECT_EQ(dib.maskBits(), nullptr);
}

TEST_F(KrDibTest, StridesArePaddedToBytesOnly) {
  struct Row {
    // Nine 1-bit pixels need 2 bytes and seven 4-bit pixels need 4. The second term of each offset
    // is the palette at 4 bytes an entry: 2 entries take 8 bytes, 16 take 64 and 256 take 1024;
    // 24-bit images have none.
    int32_t width, bits, stride, pixelOffset;
  } rows[] = {{9, 1, 2, 40 + 8}, {3, 24, 9, 40}, {3, 8, 3, 40 + 1024}, {7, 4, 4, 40 + 64}};
  for (const Row& r : rows) {
    KrDib dib;
    ASSERT_EQ(dib.create(r.width, 2, r.bits), 1) << r.bits;
    EXPECT_EQ(dib.bytesPerLine(8), r.stride) << r.bits;
    EXPECT_EQ(dib.bits() - reinterpret_cast<uint8_t*>(dib.dib()), r.pixelOffset) << r.bits;
    int32_t head = 0;
    EXPECT_EQ(KrDibSizeFor(&head, r.width, 2, r.bits), dib.dibSize()) << r.bits;
    EXPECT_EQ(head, r.pixelOffset);
  }
}

TEST_F(KrDibTest, BadSizesAreRefused) {
  KrDib dib;
  EXPECT_EQ(dib.create(0, 10, 16), 0);
  EXPECT_EQ(dib.create(10, -1, 16), 0);
  EXPECT_EQ(dib.create(10, 10, 5), 0);
  // At 2 bytes a pixel this would need 20,000,000,000 bytes.
  EXPECT_EQ(dib.create(100000, 100000, 16), 0);  // beyond 31 bits
  EXPECT_EQ(dib.dib(), nullptr);
  EXPECT_EQ(dib.bits(), nullptr);
  EXPECT_EQ(dib.bitCount(), 0);
}

TEST_F(KrDibTest, FillWritesRgb565AndLeavesTheAlphaPlane) {
  KrDib dib;
  ASSERT_EQ(dib.create(4, 2, 16), 1);
  ASSERT_EQ(dib.createMask(nullptr, 0), 1);
  // This pointer serves only until the next createMask call; after that the plane is fetched again
  // through maskBits().
  const uint8_t* plane = dib.maskBits();
  ASSERT_NE(plane, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(plane[i], 0) << "a new alpha plane starts transparent";
  EXPECT_EQ(dib.maskDib()->biClrImportant, KrDib::kDibIsMask);

  // Colours hold red in the low byte and blue in the third. For 0xF7F7F7, red and blue become 0xF7
  // >> 3 = 30 and green 0xF7 >> 2 = 61, which pack to 0xF7BE.
  struct Case {
    uint32_t colour;
    uint16_t pixel;
  } cases[] = {{0x00F7F7F7, 0xF7BE}, {0x000000FF, 0xF800}, {0x00FF0000, 0x001F},
               {0x00000000, 0x0000}, {0x00FFFFFF, 0xFFFF}, {0x0000FF00, 0x07E0}};
  for (const Case& c : cases) {
    dib.fill(c.colour, 255);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(dib.bits());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px[i], c.pixel) << std::hex << c.colour;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(plane[i], 0);
  }
  ASSERT_EQ(dib.createMask(nullptr, 1), 1);
  EXPECT_EQ(dib.maskBits()[7], 255);
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(dib.createMask(data, 1), 1);
  EXPECT_EQ(std::memcmp(dib.maskBits(), data, 8), 0);
  dib.dropMask();
  EXPECT_EQ(dib.maskBits(), nullptr);
}

TEST_F(KrDibTest, DibFill16LeavesShallowImagesAlone) {
  KrDib dib;
  ASSERT_EQ(dib.create(4, 2, 8), 1);
  std::memset(dib.bits(), 0x5A, 8);
  DibFill16(dib.dib(), 0xFFFFFF, 255, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dib.bits()[i], 0x5A);
  dib.fill(0xFFFFFF, 255);  // 8 bits: not a byte fill either
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dib.bits()[i], 0x5A);
  DibFill16(nullptr, 0, 255, 1);
}

TEST_F(KrDibTest, AttachBufferBorrowsCallerMemory) {
  int32_t head = 0;
  const int32_t bytes = KrDibSizeFor(&head, 3, 2, 16);
  // Declared outside the inner scope so that the memory outlives the image attached to it.
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes), 0xAB);
  {
    KrDib dib;
    ASSERT_EQ(dib.attachBuffer(buffer.data(), 3, 2, 32), 1);  // 32 becomes 16
    EXPECT_EQ(dib.bitCount(), 16);
    EXPECT_EQ(dib.flags() & KrDib::kDibBorrowed, KrDib::kDibBorrowed);
    EXPECT_EQ(dib.bits(), buffer.data() + head);
    EXPECT_EQ(dib.bytesPerLine(8), 6);
    dib.fill(0x0000FF, 255);
    // Index 5 is the last of the 3 x 2 pixels, so the fill has to reach the end of the buffer.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(dib.bits())[5], 0xF800);
    // Release must not free the caller's buffer (the heap check in TearDown
    // and ASan would see it).
  }
  KrDib dib;
  EXPECT_EQ(dib.attachBuffer(nullptr, 3, 2, 16), 0);
  EXPECT_EQ(dib.attachBuffer(buffer.data(), 0, 2, 16), 0);
  KrDib host;
  host.init(1);
  EXPECT_EQ(host.attachBuffer(buffer.data(), 3, 2, 16), 0);
}

TEST_F(KrDibTest, AttachOwnedAndBorrowedBlocks) {
  KrDib source;
  ASSERT_EQ(source.create(2, 2, 16), 1);
  KrDib borrower;
  // A second argument of 1 borrows the block, so source must stay alive while borrower uses it.
  ASSERT_EQ(borrower.attach(source.dib(), 1), 1);
  EXPECT_EQ(borrower.bits(), source.bits());
  borrower.release();  // leaves source's block alone
  EXPECT_NE(source.dib(), nullptr);
  EXPECT_EQ(borrower.attach(nullptr, 0), 0);

  // Re-attaching an owned block keeps it and drops the mask.
  ASSERT_EQ(source.createMask(nullptr, 1), 1);
  // Attaching must not free the old block first here, since old and new are the same memory.
  KrBitmapInfoHeader* own = source.dib();
  ASSERT_EQ(source.attach(own, 0), 1);
  EXPECT_EQ(source.dib(), own);
  EXPECT_EQ(source.maskBits(), nullptr);
  EXPECT_EQ(source.flags() & KrDib::kDibBorrowed, 0);

  // Heap-allocated images go back to the engine heap.
  KrDib* onHeap = new KrDib();
  ASSERT_EQ(onHeap->createWithMask(3, 3, 1, 1, 16), 1);
  EXPECT_EQ(onHeap->maskBits()[8], 255);
  delete onHeap;
}

}  // namespace
