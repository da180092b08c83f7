/*
 * Parses the text of a VML path into a flat list of points and a list of segments that say how
 * many of them each command uses. For each command it collects the parameters, pairs them into
 * points, resolves relative coordinates and then moves the points by the origin. The current point
 * carries over from command to command in the coordinates of the text. Formula and adjust
 * references are stored as a kind and an index, not as computed values.
 */
#include "officex/vml/VmlPath.h"

#include <cstring>

#include "officex/vml/VmlNumber.h"

namespace {

struct Command {
  const char* name;
  uint16_t kind;
  uint8_t pairsPerSegment;  // 0: the command takes no pairs
  uint8_t relative;
};

// Two-letter commands first, so "ae" is not read as "a".
constexpr Command kCommands[] = {
    {"nf", kVmlSegNoFill, 0, 0},
    {"ns", kVmlSegNoStroke, 0, 0},
    {"ae", kVmlSegAngleEllipseTo, 3, 0},
    {"al", kVmlSegAngleEllipse, 3, 0},
    {"ar", kVmlSegArc, 4, 0},
    {"at", kVmlSegArcTo, 4, 0},
    {"wr", kVmlSegClockwiseArc, 4, 0},
    {"wa", kVmlSegClockwiseArcTo, 4, 0},
    {"qx", kVmlSegQuadrantX, 1, 0},
    {"qy", kVmlSegQuadrantY, 1, 0},
    {"m", kVmlSegMoveTo, 1, 0},
    {"t", kVmlSegMoveTo, 1, 1},
    {"l", kVmlSegLineTo, 1, 0},
    {"r", kVmlSegLineTo, 1, 1},
    {"c", kVmlSegCurveTo, 3, 0},
    {"v", kVmlSegCurveTo, 3, 2},
    {"x", kVmlSegClose, 0, 0},
    {"e", kVmlSegEnd, 0, 0},
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Value {
  int32_t kind;
  int32_t value;
};

// Reads one parameter at p (after separators); advances p.
Value readParameter(const char*& p) {
  Value v = {kVmlValueLiteral, 0};
  if (*p == '@' || *p == '#') {
    // For a reference the number that follows is an index: "@3" is stored as formula 3.
    v.kind = *p == '@' ? kVmlValueFormula : kVmlValueAdjust;
    ++p;
  }
  const char* start = p;
  if (*p == '-' || *p == '+') ++p;
  while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
  char buffer[40];
  const size_t length = static_cast<size_t>(p - start);
  if (length > 0 && length < sizeof buffer) {
    // The copy ends at the last digit or point, so the next command letter is not taken for part
    // of the number. In "l0,0xe" strtod would otherwise read "0xe" as hexadecimal 14 and swallow
    // the close and end commands.
    std::memcpy(buffer, start, length);
    buffer[length] = 0;
    v.value = vmlClamp(vmlDecimal(buffer));
  } else if (length >= sizeof buffer) {
    // A run too long for the buffer is taken as out of range, with the sign deciding the side.
    v.value = (*start == '-') ? INT32_MIN : INT32_MAX;
  }
  return v;
}

int32_t add(int32_t a, int32_t b) { return vmlClamp(static_cast<double>(a) + b); }

}  // namespace

void VmlPath::parse(const char* path, int32_t originX, int32_t originY) {
  // Old results are cleared first, so the object can be reused and a null path leaves it empty.
  points.clear();
  segments.clear();
  truncated = false;
  if (!path) return;
  const char* p = path;
  int32_t currentX = 0, currentY = 0;
  while (*p) {
    if (!isLetter(*p)) {
      ++p;  // parameters without a command are dropped
      continue;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
      const size_t n = std::strlen(c.name);
      if (std::strncmp(p, c.name, n) == 0) {
        command = &c;
        // The first match wins, which makes the table order matter.
        break;
      }
    }
    if (!command) {
      // "h" extension commands and unknown letters: skipped with their parameters.
      p += (*p == 'h' && isLetter(p[1])) ? 2 : 1;
      while (*p && !isLetter(*p)) ++p;
      continue;
    }
    p += std::strlen(command->name);
    // The parameters up to the next command.
    std::vector<Value> values;
    bool afterComma = false;
    while (*p && !isLetter(*p)) {
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
      if (!*p || isLetter(*p)) break;
      // A comma seen here has no value before it, since the one after a parameter is consumed
      // below. "10,,20" thus gives 10, 0, 20.
      if (*p == ',') {
        // An empty parameter is 0.
        values.push_back({kVmlValueLiteral, 0});
        ++p;
        afterComma = true;
        continue;
      }
      const char* before = p;
      values.push_back(readParameter(p));
      afterComma = false;
      while (*p == ' ') ++p;
      if (*p == ',') {
        ++p;
        afterComma = true;
      }
      // Nothing was consumed, so p is moved by hand; otherwise the loop would never end.
      if (p == before) ++p;  // a stray character
    }
    // A list ending in a comma has an empty last parameter: "l," is (0, 0).
    if (afterComma) values.push_back({kVmlValueLiteral, 0});
    if (command->pairsPerSegment == 0) {
      // Parameters given to such a command are dropped.
      segments.push_back({command->kind, 0, 0});
      continue;
    }
    // An odd last value has no partner and is left out.
    const size_t pairs = values.size() / 2;
    size_t kept = 0;
    const size_t start = points.size();
    for (size_t i = 0; i < pairs; ++i) {
      // Reaching the point limit ends the whole parse, but only after the points already kept have
      // been resolved and their segment added.
      if (points.size() >= static_cast<size_t>(kVmlMaxPathPoints)) {
        truncated = true;
        break;
      }
      VmlPathPoint point = {values[2 * i].kind, values[2 * i].value, values[2 * i + 1].kind,
                            values[2 * i + 1].value};
      points.push_back(point);
      ++kept;
    }
    // Relative commands: "t" and "r" add the previous point to each pair,
    // "v" adds the point where each curve starts to its three pairs.
    int32_t baseX = currentX, baseY = currentY;
    for (size_t i = start; i < points.size(); ++i) {
      VmlPathPoint& point = points[i];
      // A pair with a reference in either half has no known position yet, so it is not offset and
      // does not move the current point.
      const bool literal = point.xKind == kVmlValueLiteral && point.yKind == kVmlValueLiteral;
      const size_t j = i - start;
      if (command->relative == 2 && j % 3 == 0) {
        baseX = currentX;
        baseY = currentY;
      }
      // The current point advances with each pair: after "m10,10", "r5,0,0,5" gives (15, 10) and
      // then (15, 15).
      if (literal && command->relative == 1) {
        point.x = add(point.x, currentX);
        point.y = add(point.y, currentY);
      } else if (literal && command->relative == 2) {
        point.x = add(point.x, baseX);
        point.y = add(point.y, baseY);
      }
      // For "v" only the third pair, the end of the curve, moves the current point, so both
      // control points and the end share one base.
      if (literal && (command->relative != 2 || j % 3 == 2)) {
        currentX = point.x;
        currentY = point.y;
      }
    }
    // The origin is subtracted in a second pass because the current point must stay in text
    // coordinates. With originX 100, "m100,0r50,0" gives x values 0 and 50. Each axis is treated
    // alone, so a literal x moves even beside a referenced y.
    for (size_t i = start; i < points.size(); ++i) {
      if (points[i].xKind == kVmlValueLiteral) points[i].x = add(points[i].x, -originX);
      if (points[i].yKind == kVmlValueLiteral) points[i].y = add(points[i].y, -originY);
    }
    // One command can hold several segments: "l" with four values is two lines, "c" with twelve is
    // two curves.
    const size_t count = kept / command->pairsPerSegment;
    segments.push_back({command->kind, static_cast<uint16_t>(count > 0xffff ? 0xffff : count), 0});
    if (truncated) break;
  }
}
