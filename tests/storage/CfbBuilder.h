// Test fixture: writes small compound files with a chosen directory, so the
// reader can be shown well-formed layouts and, after a byte patch, broken
// ones. Layout: FAT sectors, DIFAT sectors, directory, mini FAT, mini-stream
// container, then the regular streams (optionally with their sectors
// interleaved so no stream is contiguous).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cfb {

// Builds a compound file in memory from a list of directory entries. Build sorts streams into
// 64-byte mini sectors or 512-byte sectors, sizes the FAT to cover everything including itself,
// hands out sector numbers from one running counter, then fills in stream data, directory, FAT,
// DIFAT and header. It also writes start and mini back into the caller's entries. Flat prepares a
// simple entry list, while SetFat and DirectoryOffset locate bytes for patching; they rely on the
// FAT starting at sector 0 and the directory being one contiguous run.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kEnd = 0xFFFFFFFEu;

struct Entry {
  std::u16string name;
  uint8_t type = 2;  // 1 storage, 2 stream, 5 root
  // Indices into the entry list, not sector numbers.
  uint32_t left = kNone, right = kNone, child = kNone;
  std::string data;
  // Filled by Build: first sector and whether the data went to the mini stream.
  uint32_t start = kEnd;
  bool mini = false;
};

struct Layout {
  std::string bytes;
  uint32_t fatSectors = 0, difatSectors = 0, directoryStart = 0, directorySectors = 0;
  uint32_t fatStart = 0;
  // SetFat changes only bytes, so this copy keeps the unpatched chains.
  std::vector<uint32_t> fat;  // as written
};

inline void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // The step through uint8_t stops a signed char of 0x80 or more from sign-extending into the
  // higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}
// The 512-byte header comes before sector 0, hence n + 1.
inline size_t SectorOffset(uint32_t n) { return (static_cast<size_t>(n) + 1) * 512; }

// Entries: entry 0 is the root (type 5); links are given by the caller.
inline Layout Build(std::vector<Entry>& entries, uint32_t cutoff = 4096, bool interleave = false,
                    uint32_t extraFatSectors = 0) {
  auto ceilDiv = [](size_t a, size_t b) { return static_cast<uint32_t>((a + b - 1) / b); };
  // Mini streams.
  std::string container;
  std::vector<uint32_t> miniFat;
  for (size_t i = 1; i < entries.size(); ++i) {
    Entry& e = entries[i];
    // The limit is strict: a stream of exactly cutoff bytes gets regular sectors. An empty stream
    // gets no sectors at all and keeps start at kEnd.
    if (e.type != 2 || e.data.empty() || e.data.size() >= cutoff) continue;
    e.mini = true;
    const uint32_t first = static_cast<uint32_t>(miniFat.size());
    const uint32_t count = ceilDiv(e.data.size(), 64);
    // Links count mini sectors, not file sectors. With 130 bytes and first = 4, count is 3 and the
    // entries are 5, 6, kEnd.
    for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    e.start = first;
    std::string padded = e.data;
    padded.resize(static_cast<size_t>(count) * 64, '\0');
    container += padded;
  }
  const uint32_t dirSectors = ceilDiv(entries.size(), 4);
  const uint32_t miniFatSectors = ceilDiv(miniFat.size() * 4, 512);
  const uint32_t containerSectors = ceilDiv(container.size(), 512);
  uint32_t streamSectors = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].type == 2 && !entries[i].mini) streamSectors += ceilDiv(entries[i].data.size(), 512);
  }
  const uint32_t dataSectors = dirSectors + miniFatSectors + containerSectors + streamSectors;
  // The FAT must also describe its own and the DIFAT's sectors, so its size is found by growing it
  // until it fits. With 127 data sectors one FAT sector is enough (128 >= 127 + 1); with 128 it is
  // not, and fatN becomes 2.
  uint32_t fatN = 1, difatN = 0;
  for (;;) {
    difatN = fatN > 109 ? ceilDiv(fatN - 109, 127) : 0;
    if (static_cast<uint64_t>(fatN) * 128 >= dataSectors + fatN + difatN) break;
    ++fatN;
  }
  // Extra sectors can push the FAT past the 109 the header lists, so the DIFAT count is worked out
  // again: fatN = 110 needs one DIFAT sector.
  fatN += extraFatSectors;
  difatN = fatN > 109 ? ceilDiv(fatN - 109, 127) : 0;
  const uint32_t total = fatN + difatN + dataSectors;
  std::vector<uint32_t> fat(static_cast<size_t>(fatN) * 128, kNone);
  Layout out;
  out.fatSectors = fatN;
  out.difatSectors = difatN;
  uint32_t next = 0;
  for (uint32_t i = 0; i < fatN; ++i) fat[next++] = 0xFFFFFFFDu;
  const uint32_t difatStart = next;
  for (uint32_t i = 0; i < difatN; ++i) fat[next++] = 0xFFFFFFFCu;
  // Takes count consecutive sectors from next and links them. A count of 0 takes none and yields
  // kEnd.
  auto chain = [&](uint32_t count) {
    const uint32_t first = next;
    for (uint32_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : kEnd;
    return count ? first : kEnd;
  };
  out.directoryStart = chain(dirSectors);
  out.directorySectors = dirSectors;
  const uint32_t miniFatStart = chain(miniFatSectors);
  const uint32_t containerStart = chain(containerSectors);
  std::string body(static_cast<size_t>(total) * 512, '\0');
  // Regular streams.
  std::vector<std::vector<uint32_t>> sectorsOf(entries.size());
  if (!interleave) {
    for (size_t i = 1; i < entries.size(); ++i) {
      if (entries[i].type != 2 || entries[i].mini) continue;
      const uint32_t count = ceilDiv(entries[i].data.size(), 512);
      for (uint32_t k = 0; k < count; ++k) sectorsOf[i].push_back(next++);
    }
  } else {
    bool more = true;
    // Each round gives one sector to every stream that still needs one. Streams of 3 and 2 sectors
    // starting at n get n, n+2, n+4 and n+1, n+3. The round that adds nothing ends the loop.
    for (uint32_t round = 0; more; ++round) {
      more = false;
      for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].type != 2 || entries[i].mini) continue;
        if (round < ceilDiv(entries[i].data.size(), 512)) {
          sectorsOf[i].push_back(next++);
          more = true;
        }
      }
    }
  }
  for (size_t i = 1; i < entries.size(); ++i) {
    const std::vector<uint32_t>& s = sectorsOf[i];
    if (s.empty()) continue;
    entries[i].start = s[0];
    for (size_t k = 0; k < s.size(); ++k) {
      fat[s[k]] = k + 1 < s.size() ? s[k + 1] : kEnd;
      // The last sector may be partly filled: 1000 bytes copy as 512 and 488, and the rest stays
      // zero.
      const size_t n = std::min<size_t>(512, entries[i].data.size() - k * 512);
      std::memcpy(&body[static_cast<size_t>(s[k]) * 512], entries[i].data.data() + k * 512, n);
    }
  }
  entries[0].start = containerStart;
  if (!container.empty()) std::memcpy(&body[static_cast<size_t>(containerStart) * 512], container.data(), container.size());
  for (size_t k = 0; k < miniFat.size(); ++k) Put32(body, static_cast<size_t>(miniFatStart) * 512 + 4 * k, miniFat[k]);
  // Unused slots must be set explicitly, because the zero fill of body would read as a link to
  // mini sector 0.
  for (uint32_t k = miniFat.size(); miniFatSectors && k < miniFatSectors * 128u; ++k) {
    Put32(body, static_cast<size_t>(miniFatStart) * 512 + 4 * k, kNone);
  }
  // Directory.
  for (size_t i = 0; i < dirSectors * 4u; ++i) {
    const size_t at = static_cast<size_t>(out.directoryStart) * 512 + 128 * i;
    if (i >= entries.size()) {
      Put32(body, at + 68, kNone);
      Put32(body, at + 72, kNone);
      Put32(body, at + 76, kNone);
      continue;
    }
    const Entry& e = entries[i];
    for (size_t c = 0; c < e.name.size() && c < 32; ++c) Put16(body, at + 2 * c, e.name[c]);
    // The length is in bytes and counts the terminator: "Root Entry" has 10 units and gives 22.
    Put16(body, at + 64, static_cast<uint16_t>(e.name.empty() ? 0 : 2 * (e.name.size() + 1)));
    body[at + 66] = static_cast<char>(e.type);
    body[at + 67] = 1;
    Put32(body, at + 68, e.left);
    Put32(body, at + 72, e.right);
    Put32(body, at + 76, e.child);
    // The root's start and size describe the mini-stream container, whose size includes the
    // padding to 64 bytes; the root's own data is ignored.
    Put32(body, at + 116, e.type == 5 ? (container.empty() ? kEnd : containerStart) : e.start);
    Put32(body, at + 120, e.type == 5 ? static_cast<uint32_t>(container.size())
                                       : static_cast<uint32_t>(e.data.size()));
  }
  // FAT and DIFAT sectors.
  for (size_t k = 0; k < fat.size(); ++k) Put32(body, 4 * k, fat[k]);
  for (uint32_t d = 0; d < difatN; ++d) {
    const size_t at = static_cast<size_t>(difatStart + d) * 512;
    for (uint32_t k = 0; k < 127; ++k) {
      // FAT sector k is file sector k, so the index is itself the value to store. The first DIFAT
      // sector covers 109 to 235, the second starts at 236.
      const uint32_t index = 109 + d * 127 + k;
      Put32(body, at + 4 * k, index < fatN ? index : kNone);
    }
    Put32(body, at + 508, d + 1 < difatN ? difatStart + d + 1 : kEnd);
  }
  std::string header(512, '\0');
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(&header[0], sig, 8);
  Put16(header, 24, 0x3E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  // Sector sizes as powers of two: 1 << 9 is 512 and 1 << 6 is 64.
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  Put32(header, 44, fatN);
  Put32(header, 48, out.directoryStart);
  Put32(header, 56, cutoff);
  Put32(header, 60, miniFatSectors ? miniFatStart : kEnd);
  Put32(header, 64, miniFatSectors);
  Put32(header, 68, difatN ? difatStart : kEnd);
  Put32(header, 72, difatN);
  for (uint32_t k = 0; k < 109; ++k) Put32(header, 76 + 4 * k, k < fatN ? k : kNone);
  out.bytes = header + body;
  out.fat = fat;
  return out;
}

// A root with the given streams as its children, chained through right siblings.
inline std::vector<Entry> Flat(const std::vector<std::pair<std::u16string, std::string>>& streams) {
  std::vector<Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  for (size_t i = 0; i < streams.size(); ++i) {
    Entry e;
    e.name = streams[i].first;
    e.data = streams[i].second;
    // Stream i sits at entry i + 1, so its sibling is i + 2. Three streams link 1, 2, 3, kNone, in
    // the caller's order; nothing is sorted by name.
    e.right = i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kNone;
    entries.push_back(e);
  }
  if (!streams.empty()) entries[0].child = 1;
  return entries;
}

// Patches the FAT entry of sector n in a built file.
inline void SetFat(Layout& layout, uint32_t n, uint32_t value) {
  const uint32_t fatSector = n / 128;
  // For n = 300 this is entry 44 of FAT sector 2, at byte 1536 + 176 = 1712. n must be below
  // fatSectors * 128, or the write lands outside the FAT.
  Put32(layout.bytes, SectorOffset(fatSector) + 4 * (n % 128), value);
}

inline size_t DirectoryOffset(const Layout& layout, uint32_t entry) {
  return SectorOffset(layout.directoryStart + entry / 4) + 128 * (entry % 4);
}

}  // namespace cfb
