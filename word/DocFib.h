// DocFib: the file information block at the start of a Word 97 "WordDocument"
// stream. It says where every other structure lies: fc is a byte offset in
// the table stream (or the "WordDocument" stream for text), lcb a length.
//
//   offset  size  field
//   0       2     wIdent
//   2       2     nFib
//   6       2     lid (language of the text)
//   10      2     flags: bit 8 fEncrypted, 9 fWhichTblStm, 10 fReadOnlyRecommended,
//                 11 fWriteReservation, 15 fObfuscated
//   14      4     lKey
//   32      2     csw, then csw 16-bit words (fibRgW)
//   +       2     cslw, then cslw 32-bit words (fibRgLw: cbMac, 2 reserved, ccpText, ...)
//   +       2     cbRgFcLcb, then cbRgFcLcb (fc, lcb) pairs; the first 93 are kept
//   +       2     cswNew, then nFibNew when cswNew is not 0
//
// Every section is read only as far as the buffer holds; a pair the buffer
// does not reach reads as 0 (absent structure).
#pragma once

#include <cstdint>

class DocFib {
 public:
  static constexpr int32_t kBaseSize = 32;
  static constexpr int32_t kRgWCount = 14;
  static constexpr int32_t kRgLwCount = 22;
  static constexpr int32_t kPairCount = 93;
  static constexpr uint16_t kWord97 = 0xC1;

  // Indexes of the fc/lcb pairs used so far.
  enum Pair : int32_t {
    kStshf = 1,
    kPlcffndRef = 2,
    kPlcffndTxt = 3,
    kPlcfandRef = 4,
    kPlcfandTxt = 5,
    kPlcfSed = 6,
    kPlcfHdd = 11,
    kPlcfBteChpx = 12,
    kPlcfBtePapx = 13,
    kSttbfFfn = 15,
    kPlcfFldMom = 16,
    kPlcfFldHdr = 17,
    kPlcfFldFtn = 18,
    kPlcfFldAtn = 19,
    kPlcfFldMcr = 20,
    kDop = 31,
    kClx = 33,
    kGrpXstAtnOwners = 36,
    kSttbfBkmk = 21,
    kPlcfBkf = 22,
    kPlcfBkl = 23,
    kSttbfAtnBkmk = 37,
    kPlcSpaMom = 40,
    kPlcSpaHdr = 41,
    kPlcfAtnBkf = 42,
    kPlcfAtnBkl = 43,
    kPlcfendRef = 46,
    kPlcfendTxt = 47,
    kPlcfFldEdn = 48,
    kDggInfo = 50,
    kPlcftxbxTxt = 56,
    kPlcfFldTxbx = 57,
    kPlcfHdrtxbxTxt = 58,
    kPlcfFldHdrTxbx = 59,
    kPlfLst = 73,
    kPlfLfo = 74,
  };

  // Reads the FIB from the start of the stream (bytes borrowed). Pass 0 is
  // the first read; pass 1 re-reads after decryption, keeping the plain head.
  // False when the buffer does not hold the 32-byte base.
  bool read(const uint8_t* bytes, uint32_t size, int32_t pass);

  uint16_t wIdent = 0;
  uint16_t nFib = 0;
  uint16_t lid = 0;
  uint16_t pnNext = 0;
  uint16_t flags = 0;
  uint16_t nFibBack = 0;
  uint32_t lKey = 0;
  uint8_t envr = 0;
  uint8_t flags2 = 0;
  uint16_t csw = 0;
  uint16_t rgW[kRgWCount] = {};
  uint16_t cslw = 0;
  uint32_t rgLw[kRgLwCount] = {};
  uint16_t cbRgFcLcb = 0;
  uint32_t rgFcLcb[kPairCount * 2] = {};
  uint16_t cswNew = 0;
  uint16_t nFibNew = kWord97;
  uint8_t newData[8] = {};

  bool encrypted() const { return (flags & 0x0100) != 0; }
  bool whichTableStream() const { return (flags & 0x0200) != 0; }
  bool readOnlyRecommended() const { return (flags & 0x0400) != 0; }
  bool writeReservation() const { return (flags & 0x0800) != 0; }
  bool obfuscated() const { return (flags & 0x8000) != 0; }
  uint16_t lidFE() const { return rgW[kRgWCount - 1]; }

  uint32_t cbMac() const { return rgLw[0]; }
  uint32_t ccpText() const { return rgLw[3]; }
  uint32_t ccpFtn() const { return rgLw[4]; }
  uint32_t ccpHdd() const { return rgLw[5]; }
  uint32_t ccpMcr() const { return rgLw[6]; }
  uint32_t ccpAtn() const { return rgLw[7]; }
  uint32_t ccpEdn() const { return rgLw[8]; }
  uint32_t ccpTxbx() const { return rgLw[9]; }
  uint32_t ccpHdrTxbx() const { return rgLw[10]; }

  uint32_t fc(int32_t pair) const { return rgFcLcb[pair * 2]; }
  uint32_t lcb(int32_t pair) const { return rgFcLcb[pair * 2 + 1]; }
};
