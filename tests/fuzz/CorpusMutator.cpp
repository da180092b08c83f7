#include "tests/fuzz/CorpusMutator.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "tests/storage/ZipFixture.h"

namespace {

// splitmix64: a small generator whose whole state is the seed.
struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint64_t n) { return n ? static_cast<uint32_t>(next() % n) : 0; }
  bool chance(uint32_t percent) { return below(100) < percent; }
};

uint64_t Hash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16);
}

// ---- bytes --------------------------------------------------------------------

const uint32_t kWords[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu};

void MutateBytes(Rng& rng, std::string& b, std::ostringstream& what) {
  const uint32_t steps = 1 + rng.below(4);
  for (uint32_t step = 0; step < steps; ++step) {
    if (b.empty()) return;
    const size_t size = b.size();
    switch (rng.below(10)) {
      case 0:
      case 1: {  // flips
        const uint32_t n = 1 + rng.below(8);
        what << " flip" << n << "@";
        for (uint32_t i = 0; i < n; ++i) {
          const size_t at = rng.below(size);
          b[at] = static_cast<char>(b[at] ^ (1 << rng.below(8)));
          what << (i ? "," : "") << at;
        }
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5: {  // 32-bit fields, aligned half the time
        if (size < 4) break;
        const uint32_t n = 1 + rng.below(4);
        for (uint32_t i = 0; i < n; ++i) {
          size_t at = rng.below(size - 3);
          if (rng.chance(50)) at &= ~size_t{3};
          const uint32_t v = kWords[rng.below(3)];
          for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
          what << " set32@" << at << "=0x" << std::hex << v << std::dec;
        }
        break;
      }
      case 6: {  // truncation
        const size_t keep = rng.below(size);
        b.resize(keep);
        what << " cut@" << keep;
        break;
      }
      case 7:
      case 8: {  // a span duplicated
        const size_t at = rng.below(size);
        const size_t len = std::min<size_t>(1 + rng.below(4096), size - at);
        b.insert(at + len, b.substr(at, len));
        what << " dup@" << at << "+" << len;
        break;
      }
      default: {  // a span zeroed
        const size_t at = rng.below(size);
        const size_t len = std::min<size_t>(1 + rng.below(1024), size - at);
        std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len), '\0');
        what << " zero@" << at << "+" << len;
        break;
      }
    }
  }
}

// ---- text ---------------------------------------------------------------------

const char* const kExtremes[] = {"0",          "-1",          "2147483647",          "-2147483648",
                                 "4294967295", "2147483648",  "99999999999",         "65535",
                                 "65536",      "-99999999999", "99999999999999999999", "1e308"};

// Where the decimal numbers of the text start and end.
std::vector<std::pair<size_t, size_t>> Numbers(const std::string& t) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < t.size();) {
    if (t[i] >= '0' && t[i] <= '9') {
      size_t from = i > 0 && t[i - 1] == '-' ? i - 1 : i;
      while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
      out.emplace_back(from, i);
    } else {
      ++i;
    }
  }
  return out;
}

// Nests an element of the markup (or a group of RTF) `depth` deep around
// the place it starts.
bool Nest(Rng& rng, std::string& t, bool rtf, std::ostringstream& what) {
  static const uint32_t kDepths[] = {64, 1000, 5000};
  const uint32_t depth = kDepths[rng.below(3)];
  if (rtf) {
    const size_t at = rng.below(t.size());
    std::string open, close;
    for (uint32_t i = 0; i < depth; ++i) open += "{\\b ";
    close.assign(depth, '}');
    const size_t end = std::min(t.size(), at + rng.below(256));
    t.insert(end, close);
    t.insert(at, open);
    what << " nest{" << depth << "}@" << at;
    return true;
  }
  // The start tags of the text: '<' then a name character.
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i + 1]);
    if (t[i] == '<' && (std::isalpha(c) || c == '_')) starts.push_back(i);
  }
  if (starts.empty()) return false;
  const size_t at = starts[rng.below(starts.size())];
  size_t nameEnd = at + 1;
  while (nameEnd < t.size() && !std::isspace(static_cast<unsigned char>(t[nameEnd])) &&
         t[nameEnd] != '>' && t[nameEnd] != '/') {
    ++nameEnd;
  }
  const std::string name = t.substr(at + 1, nameEnd - at - 1);
  const std::string closeTag = "</" + name + ">";
  size_t end = t.find(closeTag, at);
  end = end == std::string::npos ? t.find('>', at) + 1 : end + closeTag.size();
  if (end == 0 || end > t.size()) end = t.size();
  std::string open, close;
  for (uint32_t i = 0; i < depth; ++i) open += "<" + name + ">";
  for (uint32_t i = 0; i < depth; ++i) close += closeTag;
  t.insert(end, close);
  t.insert(at, open);
  what << " nest<" << name << ">x" << depth << "@" << at;
  return true;
}

// A whole element of the markup (start tag to its end) or a balanced RTF
// group, so that deleting or repeating it keeps the text well formed;
// false when there is none.
bool WholeSpan(Rng& rng, const std::string& t, bool rtf, size_t* from, size_t* to) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i + 1]);
    if (rtf ? t[i] == '{' && (i == 0 || t[i - 1] != '\\')
            : t[i] == '<' && (std::isalpha(c) || c == '_')) {
      starts.push_back(i);
    }
  }
  if (starts.size() < 2) return false;
  // Not the outermost element or group: the document would be gone.
  const size_t at = starts[1 + rng.below(starts.size() - 1)];
  if (rtf) {
    int depth = 0;
    for (size_t i = at; i < t.size(); ++i) {
      if (t[i] == '\\') {
        ++i;
      } else if (t[i] == '{') {
        ++depth;
      } else if (t[i] == '}' && --depth == 0) {
        *from = at, *to = i + 1;
        return true;
      }
    }
    return false;
  }
  size_t nameEnd = at + 1;
  while (nameEnd < t.size() && !std::isspace(static_cast<unsigned char>(t[nameEnd])) &&
         t[nameEnd] != '>' && t[nameEnd] != '/') {
    ++nameEnd;
  }
  const size_t tagEnd = t.find('>', at);
  if (tagEnd == std::string::npos) return false;
  size_t end = tagEnd + 1;
  if (t[tagEnd - 1] != '/') {
    const std::string closeTag = "</" + t.substr(at + 1, nameEnd - at - 1) + ">";
    const size_t close = t.find(closeTag, tagEnd);
    if (close == std::string::npos) return false;
    end = close + closeTag.size();
  }
  *from = at, *to = end;
  return true;
}

void MutateText(Rng& rng, std::string& t, bool rtf, std::ostringstream& what) {
  const bool markup = rtf || t.find('<') != std::string::npos;
  const uint32_t steps = 1 + rng.below(3);
  for (uint32_t step = 0; step < steps; ++step) {
    if (t.empty()) return;
    switch (rng.below(10)) {
      case 0:
      case 1:
      case 2:
      case 3: {  // numbers to extremes
        const std::vector<std::pair<size_t, size_t>> numbers = Numbers(t);
        if (numbers.empty()) break;
        const uint32_t n = 1 + rng.below(5);
        // From the back, so that the earlier places stay where they were.
        std::vector<size_t> picks;
        for (uint32_t i = 0; i < n; ++i) picks.push_back(rng.below(numbers.size()));
        std::sort(picks.rbegin(), picks.rend());
        picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
        for (size_t k : picks) {
          const char* v = kExtremes[rng.below(sizeof kExtremes / sizeof kExtremes[0])];
          t.replace(numbers[k].first, numbers[k].second - numbers[k].first, v);
          what << " num@" << numbers[k].first << "=" << v;
        }
        break;
      }
      case 4: {  // a span deleted: mostly a whole element or group
        size_t at = rng.below(t.size());
        size_t len = std::min<size_t>(1 + rng.below(std::max<size_t>(t.size() / 8, 16)), t.size() - at);
        size_t from = 0, to = 0;
        if (markup && rng.chance(80) && WholeSpan(rng, t, rtf, &from, &to)) at = from, len = to - from;
        t.erase(at, len);
        what << " del@" << at << "+" << len;
        break;
      }
      case 5: {  // a span repeated: mostly a whole element or group
        size_t at = rng.below(t.size());
        size_t len = std::min<size_t>(1 + rng.below(512), t.size() - at);
        size_t from = 0, to = 0;
        if (markup && rng.chance(80) && WholeSpan(rng, t, rtf, &from, &to) && to - from <= 65536) {
          at = from, len = to - from;
        }
        const uint32_t times = 1 + rng.below(50);
        std::string copies;
        for (uint32_t i = 0; i < times; ++i) copies += t.substr(at, len);
        t.insert(at + len, copies);
        what << " rep@" << at << "+" << len << "x" << times;
        break;
      }
      case 6:
      case 7:
        if (!Nest(rng, t, rtf, what)) what << " (no element to nest)";
        break;
      case 8:
        MutateBytes(rng, t, what);
        break;
      default: {
        const size_t keep = rng.below(t.size());
        t.resize(keep);
        what << " cut@" << keep;
        break;
      }
    }
  }
}

bool IsMarkupPart(const std::string& name, const std::string& data) {
  if (EndsWith(name, ".xml") || EndsWith(name, ".rels") || EndsWith(name, ".vml")) return true;
  size_t i = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
  return i < data.size() && data[i] == '<';
}

}  // namespace

MutantKind CorpusMutator::kindOf(const std::string& name, const std::string& bytes) {
  if (bytes.compare(0, 4, "PK\x03\x04") == 0) return MutantKind::kZip;
  for (const char* ext : {".txt", ".rtf", ".html", ".htm", ".mht", ".mhtml", ".xml", ".csv"}) {
    if (EndsWith(name, ext)) return MutantKind::kText;
  }
  return MutantKind::kBinary;
}

bool CorpusMutator::readZip(const std::string& b, std::vector<Part>* parts, size_t maxPart) {
  parts->clear();
  if (b.size() < 22) return false;
  size_t end = std::string::npos;
  for (size_t i = b.size() - 22 + 1; i-- > 0 && b.size() - i <= 65557;) {
    if (Le32(b, i) == 0x06054B50u) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) return false;
  const uint32_t count = Le16(b, end + 10);
  size_t at = Le32(b, end + 16);
  for (uint32_t n = 0; n < count; ++n) {
    if (at + 46 > b.size() || Le32(b, at) != 0x02014B50u) return false;
    const uint16_t flags = Le16(b, at + 8);
    const uint16_t method = Le16(b, at + 10);
    const uint32_t packed = Le32(b, at + 20);
    const uint32_t size = Le32(b, at + 24);
    const uint16_t nameLen = Le16(b, at + 28);
    const size_t next = at + 46 + nameLen + Le16(b, at + 30) + Le16(b, at + 32);
    const uint32_t local = Le32(b, at + 42);
    if ((flags & 1) != 0 || (method != 0 && method != 8) || packed == 0xFFFFFFFFu ||
        size > maxPart || next > b.size() || at + 46 + nameLen > b.size()) {
      return false;
    }
    Part part;
    part.name = b.substr(at + 46, nameLen);
    part.method = method;
    if (local + 30 > b.size() || Le32(b, local) != 0x04034B50u) return false;
    const size_t data = local + 30 + Le16(b, local + 26) + Le16(b, local + 28);
    if (data > b.size() || packed > b.size() - data) return false;
    if (method == 0) {
      part.data = b.substr(data, packed);
    } else {
      part.data.assign(size, '\0');
      z_stream s = {};
      if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return false;
      s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + data));
      s.avail_in = packed;
      s.next_out = reinterpret_cast<Bytef*>(part.data.empty() ? nullptr : &part.data[0]);
      s.avail_out = size;
      const int z = inflate(&s, Z_FINISH);
      const bool whole = (z == Z_STREAM_END || size == 0) && s.total_out == size;
      inflateEnd(&s);
      if (!whole) return false;
    }
    parts->push_back(std::move(part));
    at = next;
  }
  return !parts->empty();
}

std::string CorpusMutator::writeZip(const std::vector<Part>& parts) {
  zipfx::ZipFixture zip;
  for (const Part& p : parts) {
    zipfx::ZipEntrySpec e;
    e.name = p.name;
    e.data = p.data;
    e.method = p.method;
    zip.entries.push_back(std::move(e));
  }
  return zip.build();
}

Mutant CorpusMutator::mutate(const std::string& name, const std::string& bytes, uint32_t seed) {
  Rng rng{Hash(name) ^ (uint64_t{seed} * 0xD1B54A32D192ED03ull)};
  Mutant m;
  m.bytes = bytes;
  std::ostringstream what;
  const MutantKind kind = kindOf(name, bytes);
  std::vector<Part> parts;
  if (kind == MutantKind::kZip && readZip(bytes, &parts, 32u << 20)) {
    const uint32_t n = 1 + rng.below(std::min<size_t>(3, parts.size()));
    uint64_t total = 0;
    for (const Part& p : parts) total += p.data.size() + 1;
    for (uint32_t i = 0; i < n; ++i) {
      // Mostly a part picked by its size (the document's body, a sheet),
      // else any part.
      size_t pick = rng.below(parts.size());
      if (rng.chance(75)) {
        uint64_t byte = rng.next() % total;
        for (pick = 0; pick + 1 < parts.size() && byte >= parts[pick].data.size() + 1; ++pick) {
          byte -= parts[pick].data.size() + 1;
        }
      }
      Part& p = parts[pick];
      what << (i ? ";" : "") << " part " << p.name << ":";
      if (IsMarkupPart(p.name, p.data)) {
        MutateText(rng, p.data, false, what);
      } else {
        MutateBytes(rng, p.data, what);
      }
    }
    m.bytes = writeZip(parts);
    // Now and then the package's own bytes as well.
    if (rng.chance(10)) {
      what << "; package:";
      MutateBytes(rng, m.bytes, what);
    }
    m.mutation = "zip" + what.str();
    return m;
  }
  // PDF is text with binary streams: mutated either way.
  const bool pdf = bytes.compare(0, 5, "%PDF-") == 0;
  if (kind == MutantKind::kText || (pdf && rng.chance(50))) {
    const bool rtf = bytes.compare(0, 5, "{\\rtf") == 0 || EndsWith(name, ".rtf");
    MutateText(rng, m.bytes, rtf, what);
    m.mutation = "text" + what.str();
  } else {
    MutateBytes(rng, m.bytes, what);
    m.mutation = "bytes" + what.str();
  }
  return m;
}
