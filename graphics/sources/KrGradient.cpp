/*
 * Keeps a checked copy of a gradient's stops and turns it into a colour table of at most 255
 * entries, or into one average colour. The setters decide kind, subkind and angle; buildTable
 * derives the table length and direction from these and the box, then hands the stops to fillTable
 * or, for a split table, to fillDirected twice. Both end in fillForward, which lays out flat ends
 * and blended segments, and reversal is a swap of the finished entries. Since set() starts by
 * clearing everything, angle and focus have to be set after it.
 */
#include "graphics/sources/KrGradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"

// The stop count stays as it was; representativeColor and buildTable test the pointer before they
// use the count.
void KrGradient::freeStops() {
  KrFree(m_pStops);
  m_pStops = nullptr;
}

void KrGradient::clear() {
  freeStops();
  m_nKind = 0;
  m_nSubkind = 0;
  m_nStopCount = 0;
  m_nAngle = 0;
  m_pointA = {0, 0};
  m_pointB = {0, 0};
  m_nFocusX = 0;
  m_nFocusY = 0;
  m_bAngleSet = 0;
}

// Null stops or fewer than two return before clear(), so the old gradient survives that refusal.
// After it the old stops are gone, therefore the argument must not point into this gradient's own
// array.
bool KrGradient::set(uint8_t kind, uint8_t subkind, const KrGradientStop* stops, int32_t count,
                     const KrIntPair* pointA, const KrIntPair* pointB) {
  if (stops == nullptr || count < 2) return false;
  clear();
  // The stop count is stored in 16 bits; longer lists are cut there.
  if (count > INT16_MAX) count = INT16_MAX;
  auto* copy = static_cast<KrGradientStop*>(KrMalloc(count * static_cast<int32_t>(sizeof(*stops))));
  if (copy == nullptr) return false;
  copy[0] = stops[0];
  if (stops[1].position < stops[0].position) {
    KrFree(copy);
    return false;
  }
  // The first pair has been checked above, so the loop keeps at least two stops. Positions 0, 40,
  // 30, 100 keep the first two: the fall to 30 ends the run and 100 is not looked at.
  int32_t n = 1;
  while (n < count && stops[n].position >= stops[n - 1].position) {
    copy[n] = stops[n];
    ++n;
  }
  m_pStops = copy;
  m_nStopCount = static_cast<int16_t>(n);
  m_nKind = kind;
  m_nSubkind = subkind;
  if (pointA) m_pointA = *pointA;
  if (pointB) m_pointB = *pointB;
  return true;
}

bool KrGradient::setAngled(int32_t angle, uint8_t subkind, const KrGradientStop* stops,
                           int32_t count, const KrIntPair* pointA, const KrIntPair* pointB) {
  // The remainder keeps the sign of the angle: 450 becomes 90, while -90 stays -90 and reaches the
  // default case. With subkind 6 even multiples of 90 remain an angled gradient of kind 9.
  int32_t a = angle % 360;
  if (subkind != 6 && a % 90 == 0) {
    switch (a) {
      case 90:
        return set(1, 1, stops, count, pointA, pointB);
      case 0:
        return set(2, 1, stops, count, pointA, pointB);
      case 180:
        return set(2, 2, stops, count, pointA, pointB);
      case 270:
        return set(1, 2, stops, count, pointA, pointB);
      default:
        return false;  // negative multiples of 90 are refused
    }
  }
  if (!set(9, subkind, stops, count, pointA, pointB)) return false;
  // Stored after set(), which resets the angle to 0.
  m_nAngle = a;
  return true;
}

// The focus is a percentage on both axes; a value outside 0..100 leaves position and subkind
// alone.
void KrGradient::setFocus(int32_t x, int32_t y) {
  if (x < 0 || x > 100 || y < 0 || y > 100) return;
  m_nFocusX = x;
  m_nFocusY = y;
  m_nSubkind = 6;
}

void KrGradient::setAngle(int32_t angle) {
  int32_t a = angle % 360;
  // Zero, full turns and negative angles are ignored, so an earlier angle and its flag remain.
  if (a < 1 || a > 359) return;
  m_nAngle = a;
  m_bAngleSet = 1;
}

namespace {

// Red sits in the lowest byte. Brightness 50 adds 96 to each channel before the clamp to 0..255,
// and transparency 30 gives alpha 70 * 255 / 100 = 178.
void stopColor(const KrGradientStop& s, int32_t* c, int32_t* alpha) {
  c[0] = s.color & 255;
  c[1] = (s.color >> 8) & 255;
  c[2] = (s.color >> 16) & 255;
  if (s.brightness != 0) {
    // round half away from zero
    double d = s.brightness * 192.0 / 100.0;
    int32_t delta = static_cast<int32_t>(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
    for (int i = 0; i < 3; ++i) {
      int32_t v = c[i] + delta;
      c[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
    }
  }
  int32_t t = s.transparency > 100 ? 100 : s.transparency;
  *alpha = (100 - t) * 255 / 100;
}

}  // namespace

void KrGradient::representativeColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* alpha) const {
  if (m_pStops == nullptr || m_nStopCount < 2) {
    *r = *g = *b = *alpha = 128;
    return;
  }
  // Three stops use stop 1; four use the mean of stops 1 and 2, taken after brightness and with
  // halves dropped.
  int32_t m = m_nStopCount / 2;
  int32_t c[3], a;
  stopColor(m_pStops[m], c, &a);
  if (m_nStopCount % 2 == 0) {
    int32_t c0[3], a0;
    stopColor(m_pStops[m - 1], c0, &a0);
    for (int i = 0; i < 3; ++i) c[i] = (c0[i] + c[i]) >> 1;
    a = (a0 + a) >> 1;
  }
  *r = static_cast<uint8_t>(c[0]);
  *g = static_cast<uint8_t>(c[1]);
  *b = static_cast<uint8_t>(c[2]);
  *alpha = static_cast<uint8_t>(a);
}

// --- colour tables ---------------------------------------------------------------------------

namespace {

void rawColor(const KrGradientStop& s, int32_t* c) {
  c[0] = s.color & 255;
  c[1] = (s.color >> 8) & 255;
  c[2] = (s.color >> 16) & 255;
}

// The same shift as in stopColor, kept separate because fillForward has to move the raw channels
// before it brightens them.
void brighten(int32_t* c, int8_t brightness) {
  if (brightness == 0) return;
  double d = brightness * 192.0 / 100.0;
  int32_t delta = static_cast<int32_t>(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
  for (int i = 0; i < 3; ++i) {
    int32_t v = c[i] + delta;
    c[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
  }
}

int32_t stopAlpha(const KrGradientStop& s) {
  int32_t t = s.transparency > 100 ? 100 : s.transparency;
  return (100 - t) * 255 / 100;
}

int32_t towards(int32_t from, int32_t to) {
  return from < to ? from + 1 : (from > to ? from - 1 : from);
}

// The magnitude is taken, so a box with swapped edges gives the same size as an ordered one.
int32_t capTable(int64_t v) {
  if (v < 0) v = -v;
  return v > KrGradient::kMaxTableSize ? KrGradient::kMaxTableSize : static_cast<int32_t>(v);
}

// Index of a stop position (0..100) in a table of n entries.
int32_t indexOf(int32_t position, int32_t n) {
  // Position 100 gives n, one past the table, which suits its use as an exclusive end; position 50
  // of 255 entries gives 127.
  return static_cast<int32_t>(static_cast<int64_t>(position) * n / 100);
}

void fillFlat(agg::rgba8* table, int32_t from, int32_t to, const KrGradientStop& s) {
  int32_t c[3], a;
  stopColor(s, c, &a);
  if (from < 0) from = 0;
  for (int32_t i = from; i < to; ++i) {
    table[i] = agg::rgba8(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                          static_cast<uint8_t>(c[2]), static_cast<uint8_t>(a));
  }
}

// The forward layout of the stops over n entries.
void fillForward(agg::rgba8* table, int32_t n, const KrGradientStop* stops, int32_t count) {
  if (table == nullptr || n <= 0 || stops == nullptr || count < 1) return;
  // Stops past 100 are dropped here; since positions rise, the first one too large ends the usable
  // list.
  int32_t used = 0;
  while (used < count && stops[used].position <= 100) ++used;
  if (used == 0) return;
  count = used;
  const KrGradientStop& first = stops[0];
  const KrGradientStop& last = stops[count - 1];
  // Before the first stop its colour; also when every stop shares the first
  // position (a hard edge there: the stops rise, so the last one shares it
  // too), where no segment reaches back to 0 and the entries would
  // otherwise stay empty.
  if (first.position != 0 && (count < 2 || stops[1].position != first.position ||
                              last.position == first.position)) {
    fillFlat(table, 0, indexOf(first.position, n), first);
  }
  if (last.position != 100) fillFlat(table, indexOf(last.position, n), n, last);

  int32_t start = 0;
  int32_t startPos = first.position;
  // When several stops share the first position, the last of them starts the blend and the segment
  // is stretched back to entry 0. Stops at 30, 30 and 80 thus blend from the second stop's colour
  // over 0..80.
  if (count > 1 && stops[1].position == first.position) {
    while (start + 1 < count && stops[start + 1].position == first.position) ++start;
    startPos = 0;
  }
  while (start + 1 < count) {
    const int32_t next = start + 1;
    int32_t runEnd = next;
    while (runEnd + 1 < count && stops[runEnd + 1].position == stops[next].position) ++runEnd;
    const KrGradientStop& a = stops[start];
    // Among stops that share a position the segment ends in the colour of the last one, except at
    // 100, where the first one counts.
    const KrGradientStop& b = stops[stops[next].position == 100 ? next : runEnd];
    const int32_t from = indexOf(startPos, n);
    const int32_t to = indexOf(stops[next].position, n);
    // Two positions can fall on the same entry in a short table; such a segment has no room and is
    // skipped.
    if (to > from) {
      int32_t ca[3], cb[3];
      rawColor(a, ca);
      rawColor(b, cb);
      int32_t aa = stopAlpha(a), ab = stopAlpha(b);
      for (int i = 0; i < 3; ++i) {
        // Both ends move one unit towards each other, so 0 and 255 blend as 1 and 254. The moved
        // value waits in a temporary because the other end must still compare with the old one.
        const int32_t moved = towards(ca[i], cb[i]);
        cb[i] = towards(cb[i], ca[i]);
        ca[i] = moved;
      }
      const int32_t movedAlpha = towards(aa, ab);
      ab = towards(ab, aa);
      aa = movedAlpha;
      // Brightness comes after the one-unit move and does not touch alpha.
      brighten(ca, a.brightness);
      brighten(cb, b.brightness);
      KrGradient::interpolate(table + from, to - from, ca, cb, aa, ab);
    }
    // Continuing from the last stop of the run gives the next segment that stop's colour, which
    // makes the hard edge.
    start = runEnd;
    startPos = stops[runEnd].position;
  }
}

void reverseTable(agg::rgba8* table, int32_t n) {
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    agg::rgba8 t = table[i];
    table[i] = table[j];
    table[j] = t;
  }
}

void fillDirected(agg::rgba8* table, int32_t n, const KrGradientStop* stops, int32_t count,
                  bool reversed) {
  fillForward(table, n, stops, count);
  if (reversed) reverseTable(table, n);
}

}  // namespace

void KrGradient::interpolate(agg::rgba8* entries, int32_t n, const int32_t* colourA,
                             const int32_t* colourB, int32_t alphaA, int32_t alphaB) {
  if (entries == nullptr || n <= 0) return;
  float v[4] = {static_cast<float>(colourA[0]), static_cast<float>(colourA[1]),
                static_cast<float>(colourA[2]), static_cast<float>(alphaA)};
  // Dividing by n rather than n - 1 keeps B out of the run: 0 to 100 over four entries gives 0,
  // 25, 50, 75, and the next segment starts with its own colour.
  const float step[4] = {(colourB[0] - colourA[0]) / static_cast<float>(n),
                         (colourB[1] - colourA[1]) / static_cast<float>(n),
                         (colourB[2] - colourA[2]) / static_cast<float>(n),
                         (alphaB - alphaA) / static_cast<float>(n)};
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c[4];
    for (int k = 0; k < 4; ++k) {
      float f = v[k];
      c[k] = static_cast<uint8_t>(f < 0 ? 0 : (f > 255 ? 255 : static_cast<int32_t>(f)));
      v[k] += step[k];
    }
    entries[i] = agg::rgba8(c[0], c[1], c[2], c[3]);
  }
}

void KrGradient::fillTable(agg::rgba8* table, int32_t n, const KrGradientStop* stops, int32_t count,
                           bool reversed, bool mirrored) {
  if (table == nullptr || n <= 0) return;
  if (!mirrored || n < 2) {
    fillDirected(table, n, stops, count, reversed);
    return;
  }
  // Five entries give two halves of two, the second running the opposite way, and entry 4 repeats
  // entry 3. A single entry cannot be halved and takes the plain path above.
  const int32_t half = n / 2;
  fillDirected(table, half, stops, count, reversed);
  fillDirected(table + half, half, stops, count, !reversed);
  // An odd length leaves the last entry to the layout's neighbour.
  if (n % 2 != 0) table[n - 1] = table[n - 2];
}

int32_t KrGradient::extent(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  const double w = std::fabs(static_cast<double>(right) - left);
  const double h = std::fabs(static_cast<double>(bottom) - top);
  const double r = m_nAngle * 3.141592653589793 / 180.0;
  // Absolute sine and cosine make the length independent of the angle's sign and quadrant; a 100 x
  // 100 box at 45 degrees gives 141.
  const double turned = w * std::fabs(std::cos(r)) + h * std::fabs(std::sin(r));
  return capTable(static_cast<int64_t>(std::floor(turned + 0.5)));
}

agg::rgba8* KrGradient::buildTable(int32_t* length, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom) {
  if (length) *length = 0;
  if (m_pStops == nullptr || m_nStopCount < 1) return nullptr;
  const int64_t dx = static_cast<int64_t>(right) - left;
  const int64_t dy = static_cast<int64_t>(bottom) - top;
  const int32_t w = capTable(dx);
  const int32_t h = capTable(dy);
  int32_t n = 0;
  bool reversed = false, mirrored = false;
  const uint8_t sub = m_nSubkind;
  // Split tables (kind 2, subkind 3): left part, right part.
  int32_t splitLeft = -1, splitRight = 0;
  bool leftPart = false, rightPart = false;
  switch (m_nKind) {
    case 1:
    case 2:
    case 3:
    case 4: {
      if (sub < 1 || sub > 4) return nullptr;
      if (m_nKind == 1) {
        n = h;
      } else if (m_nKind == 2) {
        n = w;
      } else {
        n = capTable(static_cast<int64_t>(
            std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)));
      }
      reversed = sub == 2 || sub == 4;
      mirrored = sub == 3 || sub == 4;
      if (m_nKind == 2 && sub == 3) {
        // A split table is joined from two parts below, so the ordinary mirroring is switched off.
        // A box less than two pixels wide has no half and falls back to one forward run.
        mirrored = false;
        const int64_t half = dx / 2;
        if (half != 0) {
          int64_t centre;
          // Recorded points win over the box, so a later build with another box keeps the first
          // centre. A recorded left edge of 0 counts as unset, and the centre is then worked out
          // again.
          if (m_pointA.x != 0 && m_pointA.x < m_pointB.x) {
            centre = m_pointA.x + (static_cast<int64_t>(m_pointB.x) - m_pointA.x) / 2;
          } else {
            centre = left + half;
            m_pointA.x = left;
            m_pointB.x = right;
          }
          int32_t L = 0, R = 0;
          // The centre is clipped to the box; if it lies beyond an edge, the part on that side has
          // length 0 and the other part covers the box.
          if (centre >= left) L = capTable(std::min<int64_t>(centre, right) - left);
          if (centre <= right) R = capTable(right - std::max<int64_t>(centre, left));
          // Parts of 200 and 200 are scaled to 127 and 128; taking R as the remainder keeps the
          // sum at exactly 255.
          if (L + R > kMaxTableSize) {
            L = static_cast<int32_t>(static_cast<float>(L) / static_cast<float>(L + R) * 255.0f);
            R = kMaxTableSize - L;
          }
          splitLeft = L;
          splitRight = R;
          leftPart = centre > left;
          rightPart = centre < right;
          n = L + R;
        }
      }
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
      n = capTable(dx < dy ? dx : dy);
      reversed = (m_nKind == 6 || m_nKind == 7) && sub != 1;
      break;
    case 9:
      n = extent(left, top, right, bottom);
      // The angled kind ignores the subkind here: its table is neither reversed nor mirrored.
      break;
    default:
      return nullptr;
  }
  if (n <= 0) return nullptr;
  auto* table = static_cast<agg::rgba8*>(KrMalloc(n * static_cast<int32_t>(sizeof(agg::rgba8))));
  if (table == nullptr) return nullptr;
  // Entries that no stop reaches, for instance when all positions exceed 100, stay fully
  // transparent instead of holding heap contents.
  for (int32_t i = 0; i < n; ++i) table[i] = agg::rgba8(0, 0, 0, 0);
  if (splitLeft >= 0) {
    // The left part runs forward and the right part reversed, so the last stop's colour meets
    // itself at the centre.
    if (leftPart) fillDirected(table, splitLeft, m_pStops, m_nStopCount, false);
    if (rightPart) fillDirected(table + splitLeft, splitRight, m_pStops, m_nStopCount, true);
  } else {
    fillTable(table, n, m_pStops, m_nStopCount, reversed, mirrored);
  }
  if (length) *length = n;
  return table;
}
