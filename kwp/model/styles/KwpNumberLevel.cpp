/*
 * Holds the values of one list level and builds its label text. formatLabel writes prefix, number
 * or bullet, and suffix in turn into the caller's buffer, with FormatNumberText supplying the
 * number.
 */
#include "kwp/model/styles/KwpNumberLevel.h"

#include "kwp/model/styles/KwpNumberText.h"

namespace {

// Stops one unit short of capacity to leave room for the terminating zero, and returns the new
// length so that calls can be chained.
int32_t appendUnits(uint16_t* out, int32_t len, int32_t capacity, const KrString& text) {
  for (int32_t i = 0; i < text.length() && len < capacity - 1; ++i) out[len++] = text.at(i).ucs;
  return len;
}

}  // namespace

KwpNumberLevel::KwpNumberLevel(int16_t leftIndentValue, uint16_t bullet, int16_t formatCode,
                               uint8_t includeParentFlag, const KrString& prefixText,
                               const KrString& suffixText)
    : firstIndent(-400),
      leftIndent(leftIndentValue),
      bulletChar(bullet),
      format(formatCode),
      includeParent(includeParentFlag),
      justification(0),
      prefix(prefixText),
      suffix(suffixText),
      levelWord(-1) {}

void KwpNumberLevel::clear() {
  firstIndent = 0;
  leftIndent = 0;
  bulletChar = 0;
  format = 0;
  includeParent = 0;
  justification = 0;
  prefix = KrString();
  suffix = KrString();
  levelWord = -1;
}

void KwpNumberLevel::copy(const KwpNumberLevel& s) {
  if (&s == this) return;
  // levelWord keeps the target's own value, which matches equals ignoring it.
  firstIndent = s.firstIndent;
  leftIndent = s.leftIndent;
  bulletChar = s.bulletChar;
  format = s.format;
  includeParent = s.includeParent;
  justification = s.justification;
  prefix = s.prefix;
  suffix = s.suffix;
}

bool KwpNumberLevel::equals(const KwpNumberLevel& o) const {
  return firstIndent == o.firstIndent && leftIndent == o.leftIndent && bulletChar == o.bulletChar &&
         format == o.format && includeParent == o.includeParent &&
         justification == o.justification && prefix == o.prefix && suffix == o.suffix;
}

// With prefix "(", suffix ")", format 0 and n = 12 the label is "(12)"; a capacity of 4 cuts it to
// "(12" and answers 3.
int32_t KwpNumberLevel::formatLabel(uint16_t* out, int32_t capacity, int32_t n, bool withPrefix,
                                    bool withSuffix) const {
  if (out == nullptr || capacity < 1) return 0;
  int32_t len = 0;
  if (withPrefix) len = appendUnits(out, len, capacity, prefix);
  if (format == kKwpNumberFormatBullet) {
    if (len < capacity - 1) out[len++] = bulletChar;
  } else if (format != kKwpNumberFormatNone) {
    // FormatNumberText knows nothing of capacity, so it writes to a full-size local buffer first
    // and the loop cuts the text to fit.
    uint16_t number[kKwpNumberTextCapacity];
    int32_t m = FormatNumberText(n, number, format);
    for (int32_t i = 0; i < m && len < capacity - 1; ++i) out[len++] = number[i];
  }
  if (withSuffix) len = appendUnits(out, len, capacity, suffix);
  out[len] = 0;
  return len;
}
