/*
 * Reads one stylesheet entry front to back: five base words, the name, then the property lists
 * that cupx() selects. The base size is settled first, since the name and the lists are located
 * from it. Use a new object for each entry, because the name is appended to, and set cbStd before
 * the call, because it caps each list's length. After a false return, the fields read so far
 * remain filled.
 */
#include "word/DocStyle.h"

#include "word/DocSprm.h"

namespace {

using DocSprm::S16;
using DocSprm::U16;

}  // namespace

bool DocStyle::readStd(const uint8_t* bytes, uint32_t size, uint32_t baseSizeInFile) {
  if (size < 10) return false;
  for (int32_t i = 0; i < 5; ++i) base[i] = U16(bytes + i * 2);
  // The header's base size holds where the name it places ends inside the
  // entry with its terminating unit.
  auto nameFits = [&](uint32_t at) {
    if (static_cast<uint64_t>(at) + 2 > size) return false;
    // With a base of 10 and a count of 6 the name ends at 10 + 2 + 12 = 24, so the entry needs 26
    // bytes and a zero unit at 24.
    const uint64_t end = at + 2 + 2 * static_cast<uint64_t>(U16(bytes + at));
    return end + 2 <= size && U16(bytes + end) == 0;
  };
  // Otherwise the base is 18 bytes when the name length read at 10 does not
  // fit a 10-byte base.
  uint32_t baseSize = 10;
  const int32_t w = S16(bytes + 10);
  const uint64_t after = 12 + 2 * static_cast<int64_t>(w < 0 ? 0 : w);
  if ((baseSizeInFile == 10 || baseSizeInFile == 18) && nameFits(baseSizeInFile)) {
    baseSize = baseSizeInFile;
  } else if (w == 0 || (after + 2 <= size && U16(bytes + after) != 0)) {
    // Reading the name at 10 gave a zero length or no zero unit where that name would end.
    baseSize = 18;
  } else if (size >= 22) {
    const int32_t v = S16(bytes + 18);
    const uint64_t end = 20 + 2 * static_cast<uint64_t>(v > 0 ? v : 0);
    // The name at 10 looked possible, but a non-empty, properly ended name at 18 takes precedence.
    if (v > 0 && U16(bytes + 20) != 0 && end + 2 <= size && U16(bytes + end) == 0) baseSize = 18;
  }
  if (baseSize == 18) {
    if (size < 20) return false;
    rsid = DocSprm::U32(bytes + 12);
    post2000 = U16(bytes + 16);
  }
  uint32_t pos = baseSize;
  if (pos + 2 > size) return false;
  const uint16_t cch = U16(bytes + pos);
  pos += 2;
  if (cch == 0) {
    // No name.
  } else if (cch <= 254) {
    if (static_cast<uint64_t>(cch) * 2 > size - pos) return false;
    for (uint32_t i = 0; i < cch; ++i)
      name.push_back(static_cast<char16_t>(U16(bytes + pos + 2 * i)));
    // This can step past size when the terminating unit is cut off; the loop tests pos + 2 before
    // it forms size - pos.
    pos += cch * 2 + 2;  // and the terminating unit
  } else {
    return true;  // no property lists
  }
  std::vector<uint8_t>* lists[3] = {nullptr, nullptr, nullptr};
  bool* flags[3] = {nullptr, nullptr, nullptr};
  switch (cupx()) {
    case 1:
      lists[0] = &upxChpx;
      flags[0] = &hasChpx;
      break;
    case 2:
      lists[0] = &upxPapx;
      flags[0] = &hasPapx;
      lists[1] = &upxChpx;
      flags[1] = &hasChpx;
      break;
    case 3:
      lists[0] = &upxTapx;
      flags[0] = &hasTapx;
      lists[1] = &upxPapx;
      flags[1] = &hasPapx;
      lists[2] = &upxChpx;
      flags[2] = &hasChpx;
      break;
    default:
      return true;
  }
  for (int32_t i = 0; i < 3 && lists[i] != nullptr; ++i) {
    // Offsets count from the entry's start: a list ending at 31 puts the next length word at 32.
    if (pos & 1) ++pos;
    if (pos + 2 > size) return false;
    const uint32_t length = U16(bytes + pos);
    pos += 2;
    // cbStd is 0 by default, which would reject every list that is not empty.
    if (length > cbStd || length > size - pos) return false;
    // An empty list still sets its flag, which tells it from an absent one.
    lists[i]->assign(bytes + pos, bytes + pos + length);
    *flags[i] = true;
    pos += length;
  }
  return true;
}
