// The slide animation list as the host reads it: each effect of a slide's
// animation tree as one record, its stored preset and subtype turned back
// into the host's effect code, direction and options, and its target
// frame's object kind.
#include <algorithm>
#include <cstring>

#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/PaintKwpSlideVideo.h"

namespace {

// The effect code a preset has no host code for.
constexpr int32_t kNoHostCode = 40;

struct Pair {
  int32_t from;
  int32_t to;
};

template <size_t N>
int32_t Lookup(const Pair (&table)[N], int32_t key, int32_t otherwise) {
  for (const Pair& p : table) {
    if (p.from == key) return p.to;
  }
  return otherwise;
}

// Subtypes back to the host's directions.
constexpr Pair kWipeDirections[] = {{4, 1}, {7, 2}, {2, 3}, {1, 4}, {10, 5}, {6, 6}, {8, 7}, {3, 8}};
constexpr Pair kBoxDirections[] = {{14, 23}, {18, 24}, {13, 25}, {17, 26}};
constexpr Pair kSplitDirections[] = {{4, 1}, {7, 2}, {2, 3}, {1, 4}};
constexpr Pair kStripDirections[] = {{9, 19}, {5, 20}};
constexpr Pair kFlyDirections[] = {{4, 9}, {7, 10}, {2, 11}, {1, 12}, {10, 13}, {6, 14}, {8, 15}, {3, 16}};
constexpr Pair kOption3[] = {{23, 1}, {24, 2}, {25, 3}, {26, 4}, {27, 5}};
// Presets of host code 7 and their second option.
constexpr Pair kCode7Presets[] = {{15, 1}, {3, 2}, {2, 3}, {14, 4}};
// Presets whose host code takes no direction or option.
constexpr Pair kPlainCodes[] = {{0, 0}, {9, 1}, {22, 2}, {33, 10}, {21, 12}, {38, 13}, {51, 32}, {59, 35}};

// The target's preset shape number to its object kind.
constexpr Pair kShapeKinds[] = {
    {1, 6}, {2, 7}, {3, 17}, {4, 22}, {5, 18}, {6, 19}, {7, 20}, {8, 21}, {9, 24}, {10, 26}, {11, 36},
    {12, 122}, {13, 58}, {15, 76}, {16, 39}, {19, 51}, {20, 1}, {21, 37}, {22, 38}, {23, 41}, {32, 2},
    {34, 3}, {38, 4}, {41, 149}, {42, 150}, {43, 151}, {44, 146}, {45, 147}, {46, 148}, {47, 143}, {48, 144},
    {49, 145}, {50, 152}, {51, 153}, {52, 154}, {53, 132}, {54, 131}, {55, 77}, {56, 23}, {57, 42},
    {58, 125}, {59, 128}, {60, 130}, {61, 139}, {62, 140}, {63, 141}, {64, 137}, {65, 44}, {66, 59},
    {67, 61}, {68, 60}, {69, 62}, {70, 63}, {71, 119}, {72, 120}, {73, 47}, {74, 46}, {76, 64}, {77, 80},
    {78, 78}, {79, 81}, {80, 79}, {81, 82}, {83, 83}, {84, 40}, {85, 54}, {86, 55}, {87, 56}, {88, 57},
    {89, 68}, {90, 69}, {91, 66}, {92, 129}, {93, 74}, {94, 75}, {95, 43}, {96, 45}, {97, 135}, {98, 136},
    {99, 84}, {101, 67}, {102, 70}, {103, 71}, {104, 72}, {105, 73}, {106, 142}, {107, 134}, {108, 133},
    {109, 91}, {110, 93}, {111, 94}, {112, 95}, {113, 96}, {114, 97}, {115, 98}, {116, 99}, {117, 100},
    {118, 101}, {119, 102}, {120, 103}, {121, 105}, {122, 106}, {123, 107}, {124, 108}, {125, 109},
    {126, 110}, {127, 111}, {128, 112}, {130, 113}, {131, 115}, {132, 116}, {133, 117}, {134, 118},
    {135, 114}, {176, 92}, {177, 104}, {182, 65}, {183, 48}, {184, 49}, {185, 52}, {186, 53}, {187, 121},
    {188, 138}, {189, 166}, {190, 159}, {191, 165}, {192, 160}, {193, 156}, {194, 155}, {195, 158},
    {196, 157}, {197, 161}, {198, 163}, {199, 164}, {200, 162}, {202, 15}, {206, 5}, {300, 8}, {301, 9},
    {302, 10}, {303, 11}, {304, 12}, {305, 13}, {306, 14}, {307, 85}, {308, 86}, {309, 87}, {310, 88},
    {311, 89}, {312, 90}, {313, 25}, {314, 27}, {315, 28}, {316, 29}, {317, 30}, {318, 31}, {319, 32},
    {320, 33}, {321, 34}, {322, 35}, {323, 50}, {324, 123}, {325, 124}, {326, 126}, {327, 127}, {403, 169},
};

// Words 4 to 8 of the record: the host code, direction and three options.
void HostCode(const KwpAnimEffect& e, int32_t* out) {
  int32_t code = kNoHostCode, direction = 0, option2 = 0, option3 = 0, option4 = 0;
  const int32_t plain = Lookup(kPlainCodes, e.preset, -1);
  const int32_t code7 = Lookup(kCode7Presets, e.preset, 0);
  if (plain >= 0) {
    code = plain;
  } else if (code7 != 0) {
    code = 7;
    option2 = code7;
    direction = e.subtype == 11 ? 21 : e.subtype == 15 ? 22 : 0;
  } else {
    switch (e.preset) {
      case 1:
        code = 3, direction = Lookup(kWipeDirections, e.subtype, 0);
        break;
      case 62:
      case 63:
        code = e.category == kKwpAnimEntrance ? 4 : e.category == kKwpAnimExit ? 34 : kNoHostCode;
        direction = e.preset == 62 ? 18 : 17;
        break;
      case 8:
        code = 5, direction = Lookup(kBoxDirections, e.subtype, 0);
        break;
      case 11:
        code = 6, direction = Lookup(kSplitDirections, e.subtype, 0);
        break;
      case 12:
        code = 8, option3 = Lookup(kOption3, e.subtype, 0);
        break;
      case 13:
        code = 9, direction = Lookup(kStripDirections, e.subtype, 0);
        break;
      case 20:
        code = 11;
        option4 = e.subtype == 15 || e.subtype == 11 ? 1 : e.subtype == 22 || e.subtype == 21 ? 2 : 0;
        break;
      case 52:
        code = 33, direction = Lookup(kFlyDirections, e.subtype, 0);
        break;
      default:
        break;
    }
  }
  out[4] = code;
  out[5] = direction;
  out[6] = option2;
  out[7] = option3;
  out[8] = option4;
}

int32_t ObjectKind(KwpFrame* f) {
  switch (f->m_nPlaceholderKind) {
    case 0:
      break;
    case 2:
    case 4:
      return 175;
    case 3:
      return 178;
    case 5:
      return 176;
    case 11:
      return 179;
    case 12:
      return 180;
    case 13:
      return 181;
    default:
      return 177;
  }
  if (f->m_nType == kKwpFrameTable) return 167;
  if (f->m_nType == 1 || f->m_nType == 25) return 173;
  if (f->m_nType == kKwpFrameChart) return 170;
  if (f->m_nType == kKwpFrameEmbedded) return ViewerFrameIsVideo(f) ? 171 : 168;
  if (f->m_nType == kKwpFramePicture && f->m_nVideoCover != 0) return 174;
  const int32_t shape = f->getShapeCode();
  if (shape == 202) return f->m_nSubKind != 1 ? 16 : 15;
  return Lookup(kShapeKinds, shape, 0);
}

// Effect n of the tree (1-based) as the host's record; `click` its click
// group's number.
void FillRecord(KwpPage* page, int32_t slide, int32_t n, const KwpAnimEffect& e, int32_t click, int32_t* out) {
  out[1] = slide;
  out[2] = n;
  HostCode(e, out);
  out[9] = e.category == kKwpAnimEntrance || e.category == kKwpAnimExit ? e.category : 0;
  out[10] = e.startType == kKwpAnimOnClick ? 0 : e.startType == kKwpAnimWithPrevious ? 1
            : e.startType == kKwpAnimAfterPrevious ? 2 : 0;
  out[11] = e.timingA;
  out[12] = e.timingB;
  out[13] = click;
  if (KwpFrame* target = page->findFloatingFrame(e.frameId)) {
    out[14] = ObjectKind(target);
    out[15] = target->m_nId;
  }
}

KwpAnimTree* TreeOf(int32_t slide, KwpPage** page) {
  KwpDoc* doc = KrOpenPresentation();
  *page = doc != nullptr ? doc->getPageAt(slide) : nullptr;
  return *page != nullptr ? (*page)->m_pAnimTiming : nullptr;
}

}  // namespace

int32_t KrGetSlideAnimation_Editor(int32_t slide, int32_t n, int32_t* record) {
  KwpPage* page = nullptr;
  KwpAnimTree* tree = TreeOf(slide, &page);
  if (tree == nullptr || record == nullptr || n < 1) return 0;
  KwpAnimPlace place;
  const KwpAnimEffect* e = tree->effectAt(n, &place);
  if (e == nullptr) return 0;
  FillRecord(page, slide, n, *e, place.click + 1, record);
  return 1;
}

int32_t KrGetSlideAnimationList_Editor(int32_t slide, int32_t count, int32_t* records) {
  KwpPage* page = nullptr;
  KwpAnimTree* tree = TreeOf(slide, &page);
  if (tree == nullptr || records == nullptr || count < 0 || tree->effectCount() < count) return 0;
  // Click groups count from 1 when the slide's first effect waits for a
  // click, from 0 when it starts by itself.
  const KwpAnimEffect* first = tree->effectAt(1);
  const int32_t base = first != nullptr && first->startType == kKwpAnimOnClick ? 1 : 0;
  int32_t n = 0;
  for (size_t c = 0; c < tree->clicks.size() && n < count; ++c) {
    for (const auto& group : tree->clicks[c]->groups) {
      for (const auto& effect : group->effects) {
        if (n == count) break;
        FillRecord(page, slide, n + 1, *effect, static_cast<int32_t>(c) + base, records + kKrSlideAnimWords * n);
        ++n;
      }
    }
  }
  return 1;
}
