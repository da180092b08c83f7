/*
 * Keeps page break positions in an ascending vector without duplicates, and turns local byte text
 * into a KrString. insert, remove and contains find a position by binary search, so they depend on
 * that order. moveBlock works on slots rather than positions and neither sorts nor notifies, so
 * its caller must choose blocks that leave the list ascending.
 */
#include "sheet/base/xlsPageBreakList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"

bool xlsPageBreakList::insert(int32_t pos) {
  bool ok = pos >= 0;
  if (ok) {
    auto it = std::lower_bound(breaks_.begin(), breaks_.end(), pos);
    // A position already present counts as success, even in a full list.
    if (it == breaks_.end() || *it != pos) {
      ok = breaks_.size() < kMaxBreaks;
      if (ok) breaks_.insert(it, pos);
    }
  }
  // Runs on failure and on no change too, so a notification does not prove that the list changed.
  notify();
  return ok;
}

bool xlsPageBreakList::remove(int32_t pos) {
  auto it = std::lower_bound(breaks_.begin(), breaks_.end(), pos);
  const bool found = it != breaks_.end() && *it == pos;
  if (found) {
    if (breaks_.size() == 1) {
      clear();
    } else {
      breaks_.erase(it);
    }
  }
  notify();
  return found;
}

bool xlsPageBreakList::contains(int32_t pos) const {
  return std::binary_search(breaks_.begin(), breaks_.end(), pos);
}

bool xlsPageBreakList::moveBlock(const xlsPageBreakList& source, int32_t from, int32_t to,
                                 int32_t count) {
  // The sum is taken in 64 bits so that it cannot overflow; from 3 with count 3 is refused for a
  // source of 5, since 6 exceeds 5.
  if (from < 0 || to < 0 || count < 0 || static_cast<int64_t>(from) + count > source.count() ||
      static_cast<size_t>(to) + static_cast<size_t>(count) > kMaxBreaks)
    return false;
  // A copy first: the source may be this list.
  const std::vector<int32_t> block(source.breaks_.begin() + from,
                                   source.breaks_.begin() + from + count);
  if (breaks_.size() < static_cast<size_t>(to) + block.size())
    breaks_.resize(static_cast<size_t>(to) + block.size());
  std::copy(block.begin(), block.end(), breaks_.begin() + to);
  return true;
}

KrString KrStringFromLocalText(const char* text) {
  if (text == nullptr || text[0] == '\0') return KrString("");
  // The cap of 16777216 bytes keeps the later casts to int32_t in range.
  const size_t length = std::min<size_t>(std::strlen(text), 1u << 24);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // Valid UTF-8 reads as UTF-8.
  bool utf8 = true;
  for (size_t i = 0; i < length && utf8;) {
    const uint8_t b = bytes[i];
    size_t extra = 0;
    if (b < 0x80) {
      extra = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
      // them may lead.
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else {
      utf8 = false;
      break;
    }
    // A sequence cut off by the end is not UTF-8: a three-byte lead at 3 in 5 bytes gives 3 + 2 >=
    // 5. This check also keeps the next loop inside the text.
    if (i + extra >= length && extra > 0) {
      utf8 = false;
      break;
    }
    for (size_t k = 1; k <= extra; ++k) utf8 = utf8 && (bytes[i + k] & 0xC0) == 0x80;
    i += extra + 1;
  }
  KrString decoded;
  if (utf8) {
    // No UTF-8 sequence yields more UTF-16 units than it has bytes, so length + 1 is enough.
    std::vector<uint16_t> units(length + 1);
    const int32_t n = KrUtf8ToWide(bytes, static_cast<int32_t>(length), units.data(),
                                   static_cast<int32_t>(units.size()));
    decoded = KrString(reinterpret_cast<const KrChar*>(units.data()),
                       static_cast<uint32_t>(std::max(0, n)));
  } else {
    // The std::string copy ends the text at length, which matters when the cap has shortened it.
    decoded = KrString::fromCodePage(949, std::string(text, length).c_str());
    // Without a converter the bytes stay as Latin-1 rather than vanish.
    if (decoded.length() == 0) decoded = KrString(text, static_cast<int32_t>(length));
  }
  // NUL units go.
  std::vector<uint16_t> kept;
  kept.reserve(static_cast<size_t>(decoded.length()));
  for (int32_t i = 0; i < decoded.length(); ++i)
    if (decoded.at(i).ucs != 0) kept.push_back(decoded.at(i).ucs);
  return KrString(reinterpret_cast<const KrChar*>(kept.data()), static_cast<uint32_t>(kept.size()));
}
