#include "sheet/values/xlsWildcard.h"

#include <vector>

#include "font/KrVietText.h"
#include "sheet/values/xlsTextBuffer.h"

// The pattern becomes a list of steps (a unit, any unit, a run); a state is
// "this many steps done". The text is read once: the states reachable at a
// position are kept in the order a left-to-right trial with the shortest
// stars would try them (earlier starts first), each state once, so the
// first state to reach the end of the pattern is the match that trial
// finds, and the states below it need not go on.
namespace {

enum StepKind : uint8_t { kUnit, kAny, kRun };

struct Step {
  StepKind kind;
  uint16_t unit;
};

struct Thread {
  int32_t state;
  int32_t start;
};

class Machine {
 public:
  explicit Machine(std::vector<Step> steps)
      : steps_(std::move(steps)), end_(static_cast<int32_t>(steps_.size())), seen_(steps_.size() + 1, 0) {}

  void beginList() { ++generation_; }

  // Adds the state (and what it reaches without reading a unit) to `list`.
  // A run tries to end first (the shortest star), then to take one more
  // unit.
  void add(std::vector<Thread>& list, int32_t state, int32_t start) {
    if (state < end_ && steps_[static_cast<size_t>(state)].kind == kRun) {
      addOne(list, state + 1, start);  // runs are never adjacent
      addOne(list, state, start);
      return;
    }
    addOne(list, state, start);
  }

  int32_t end() const { return end_; }
  const Step& step(int32_t state) const { return steps_[static_cast<size_t>(state)]; }

 private:
  void addOne(std::vector<Thread>& list, int32_t state, int32_t start) {
    uint32_t& mark = seen_[static_cast<size_t>(state)];
    if (mark == generation_) return;
    mark = generation_;
    list.push_back({state, start});
  }

  std::vector<Step> steps_;
  int32_t end_;
  std::vector<uint32_t> seen_;
  uint32_t generation_ = 0;
};

uint16_t Fold(uint16_t u, bool caseless) { return caseless ? xlsTextBuffer::upper(u) : u; }

// The units with each Vietnamese vowel and the tone mark after it made one
// precomposed unit, so that either way of writing them matches the other;
// `at` (when given) gets each composed unit's first original index, and
// one more entry, n.
std::vector<uint16_t> Composed(const uint16_t* units, int32_t n, std::vector<int32_t>* at) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n;) {
    if (at != nullptr) at->push_back(i);
    const uint16_t composed = i + 1 < n ? ComposeVietnamese(units[i], 0, units[i + 1]) : 0;
    out.push_back(composed != 0 ? composed : units[i]);
    i += composed != 0 ? 2 : 1;
  }
  if (at != nullptr) at->push_back(n);
  return out;
}

// Whether a unit is a tone mark the composition takes.
bool MayCompose(const uint16_t* units, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (units[i] >= 0x0300 && units[i] <= 0x0323) return true;
  return false;
}

int32_t FindComposed(const uint16_t* text, int32_t n, int32_t from, const uint16_t* pattern, int32_t m,
                     bool caseless, bool whole, int32_t* length);

}  // namespace

int32_t xlsWildcardFind(const uint16_t* text, int32_t n, int32_t from, const uint16_t* pattern, int32_t m,
                        bool caseless, bool whole, int32_t* length) {
  int32_t none = 0;
  if (length == nullptr) length = &none;
  const bool composes = (text != nullptr && n > 0 && MayCompose(text, n)) || (pattern != nullptr && m > 0 && MayCompose(pattern, m));
  if (!composes || n < 0 || m < 0 || from < 0 || from > n) return FindComposed(text, n, from, pattern, m, caseless, whole, length);
  // The search runs over the composed units; its answer goes back to the
  // units as written.
  std::vector<int32_t> at;
  const std::vector<uint16_t> t = Composed(text, n, &at);
  const std::vector<uint16_t> p = Composed(pattern, m, nullptr);
  size_t k = 0;
  while (k + 1 < at.size() && at[k] < from) ++k;
  const int32_t tn = static_cast<int32_t>(t.size());
  const int32_t found = FindComposed(t.data(), tn, static_cast<int32_t>(k), p.data(), static_cast<int32_t>(p.size()),
                                     caseless, whole, length);
  if (found < 0) {
    *length = n + 1;
    return -1;
  }
  const int32_t end = found + *length;
  *length = at[static_cast<size_t>(end)] - at[static_cast<size_t>(found)];
  return at[static_cast<size_t>(found)];
}

namespace {
int32_t FindComposed(const uint16_t* text, int32_t n, int32_t from, const uint16_t* pattern, int32_t m,
                     bool caseless, bool whole, int32_t* length) {
  int32_t none = 0;
  if (length == nullptr) length = &none;
  *length = n + 1;
  if (text == nullptr && n > 0) return -1;
  if (pattern == nullptr && m > 0) return -1;
  if (n < 0 || m < 0 || from < 0 || from > n) return -1;
  if (whole && from != 0) return -1;

  std::vector<Step> steps;
  steps.reserve(static_cast<size_t>(m));
  for (int32_t p = 0; p < m; ++p) {
    const uint16_t u = pattern[p];
    if (u == '*') {
      if (steps.empty() || steps.back().kind != kRun) steps.push_back({kRun, 0});
    } else if (u == '?') {
      steps.push_back({kAny, 0});
    } else if (u == '~') {
      if (p + 1 >= m) return -1;  // a lone escape at the end
      steps.push_back({kUnit, Fold(pattern[++p], caseless)});
    } else {
      steps.push_back({kUnit, Fold(u, caseless)});
    }
  }

  Machine machine(std::move(steps));
  std::vector<Thread> current, next;
  current.reserve(64);
  next.reserve(64);
  int32_t foundStart = -1, foundEnd = -1;
  machine.beginList();
  for (int32_t i = from; i <= n; ++i) {
    // A match may start here while none was found: the lowest priority.
    const bool mayStart = whole ? i == 0 : (i < n || (i == from && n == 0));
    if (foundStart < 0 && mayStart) machine.add(current, 0, i);
    if (current.empty()) {
      if (foundStart >= 0 || whole || i >= n) break;
      continue;
    }
    machine.beginList();
    next.clear();
    const uint16_t unit = i < n ? Fold(text[i], caseless) : 0;
    for (const Thread& t : current) {
      if (t.state == machine.end()) {
        if (whole && i != n) continue;
        foundStart = t.start;
        foundEnd = i;
        break;  // what follows ranks below this match
      }
      if (i >= n) continue;
      const Step& s = machine.step(t.state);
      if (s.kind == kRun) {
        machine.add(next, t.state, t.start);
      } else if (s.kind == kAny || s.unit == unit) {
        machine.add(next, t.state + 1, t.start);
      }
    }
    current.swap(next);
  }
  if (foundStart < 0) return -1;
  *length = foundEnd - foundStart;
  return foundStart;
}
}  // namespace
