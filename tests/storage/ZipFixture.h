// Test fixture: writes small ZIP archives whose every field can be bent, to
// show the reader well-formed archives and lying ones.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zipfx {

// ZIP fields are little-endian whatever the host, so the low byte goes first: 0x031E is written as
// 1E 03.
inline void Put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
// The same order for four bytes: 0x04034B50 becomes 50 4B 03 04, the "PK" mark of a local header.
inline void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Deflate with zlib: raw by default, 15 + 16 for a gzip member.
inline std::string Deflate(const std::string& data, int level, int windowBits) {
  // The zeroed stream makes zlib use its own allocator.
  z_stream s = {};
  deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // The bound leaves room for the worst case, so the single deflate call with Z_FINISH can end the
  // stream; the string is then cut to the bytes produced.
  std::string out(deflateBound(&s, data.size()) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Negative window bits leave out the zlib header and trailer, which ZIP entries do not have. Tests
// call this to predict the exact bytes of an entry.
inline std::string RawDeflate(const std::string& data) { return Deflate(data, 6, -MAX_WBITS); }

// A fixture archive writer: every field can be bent after the fact.
struct ZipEntrySpec {
  std::string name;
  std::string data;
  uint16_t method = 8;
  // Overrides (applied when set).
  int64_t centralUncompressed = -1, localUncompressed = -1, centralCrc = -1;
  int64_t localMethod = -1;
  std::string localName = std::string();  // empty: the name
  uint32_t externalAttributes = 0;
  uint16_t madeBy = 0x031E;  // Unix
  std::string extra = std::string();
};

// Collects entries and overrides, then builds the archive in one pass. Overrides change only the
// written field, never the data or the offsets around it.
struct ZipFixture {
  std::vector<ZipEntrySpec> entries;
  std::string comment;
  int64_t endEntries = -1, endDirectoryOffset = -1, endDisk = -1;

  // Local headers and data go to `out` while the directory grows in `central`, which is appended
  // at the end. Nothing in the fixture changes, so it can be built again.
  std::string build() const {
    std::string out, central;
    for (const ZipEntrySpec& e : entries) {
      const std::string stored = e.method == 8 ? RawDeflate(e.data) : e.data;
      // The CRC covers the uncompressed data, whatever the method.
      const uint32_t crc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size()));
      // Taken before the local header is written, because the directory must point at the header's
      // first byte.
      const uint32_t offset = static_cast<uint32_t>(out.size());
      const std::string& localName = e.localName.empty() ? e.name : e.localName;
      Put32(out, 0x04034B50);
      Put16(out, 20);
      // Flags of 0: not encrypted, and the sizes stand in this header, not in a descriptor after
      // the data.
      Put16(out, 0);
      Put16(out, e.localMethod >= 0 ? static_cast<uint16_t>(e.localMethod) : e.method);
      Put32(out, 0x5A215C00);
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(stored.size()));
      Put32(out, e.localUncompressed >= 0 ? static_cast<uint32_t>(e.localUncompressed)
                                          : static_cast<uint32_t>(e.data.size()));
      Put16(out, static_cast<uint16_t>(localName.size()));
      Put16(out, static_cast<uint16_t>(e.extra.size()));
      out += localName + e.extra + stored;
      Put32(central, 0x02014B50);
      Put16(central, e.madeBy);
      Put16(central, 20);
      Put16(central, 0);
      Put16(central, e.method);
      Put32(central, 0x5A215C00);
      Put32(central, e.centralCrc >= 0 ? static_cast<uint32_t>(e.centralCrc) : crc);
      Put32(central, static_cast<uint32_t>(stored.size()));
      Put32(central, e.centralUncompressed >= 0 ? static_cast<uint32_t>(e.centralUncompressed)
                                                : static_cast<uint32_t>(e.data.size()));
      // The directory keeps the entry's own name; localName changes only the local header, which
      // is how the two are made to differ.
      Put16(central, static_cast<uint16_t>(e.name.size()));
      Put16(central, static_cast<uint16_t>(e.extra.size()));
      Put16(central, 0);
      Put16(central, 0);
      Put16(central, 0);
      Put32(central, e.externalAttributes);
      Put32(central, offset);
      central += e.name + e.extra;
    }
    // Must be read before the directory is appended, while the size of `out` is still its start.
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, endDisk >= 0 ? static_cast<uint16_t>(endDisk) : 0);
    Put16(out, 0);
    const uint16_t count = endEntries >= 0 ? static_cast<uint16_t>(endEntries)
                                           : static_cast<uint16_t>(entries.size());
    // The count is written twice, for this disk and for the whole archive, and an override changes
    // both alike.
    Put16(out, count);
    Put16(out, count);
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, endDirectoryOffset >= 0 ? static_cast<uint32_t>(endDirectoryOffset) : directoryOffset);
    Put16(out, static_cast<uint16_t>(comment.size()));
    return out + comment;
  }
};

}  // namespace zipfx
