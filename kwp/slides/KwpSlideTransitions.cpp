/*
 * Translates between stored transition ids and the host's category and option pairs, supplies
 * default durations, and writes a transition to a slide. One constant table serves all of this:
 * each category lists its ids with their options and durations, and a linear search finds an id's
 * entry. Going from id to names uses all 35 categories, going back only the first 34. The slide
 * setter records undo first, then picks the duration by comparing the new id with the page's
 * present effect, and only after that overwrites the page's fields.
 */
#include "kwp/slides/KwpSlideTransitions.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoSlides.h"

namespace {

// One transition id. Option numbers have meaning only inside their category: option 4 belongs to
// id 38 in category 3 and to id 6 in category 4.
struct Entry {
  int16_t id;
  int16_t option;
  int16_t duration;
};

// A category's number is its position in kCategories plus one, so the order of that array must not
// change.
struct Category {
  int16_t fallback;  // the id for an option the category lacks
  const Entry* entries;
  int16_t count;
};

// The rows are taken as variadic arguments because the commas inside the braces would otherwise
// split each entry into several macro arguments.
#define KR_ROW(name, ...) constexpr Entry name[] = {__VA_ARGS__};
KR_ROW(c1, {3, 0, 100}, {4, 2, 500})
KR_ROW(c2, {1, 1, 700}, {2, 2, 1000})
KR_ROW(c3, {38, 4, 1000}, {39, 3, 1000}, {40, 5, 1000}, {41, 6, 1000})
KR_ROW(c4, {6, 4, 1000}, {7, 3, 1000}, {8, 5, 1000}, {9, 6, 1000}, {30, 7, 1000}, {31, 8, 1000},
       {32, 9, 1000}, {33, 10, 1000})
KR_ROW(c5, {26, 30, 1500}, {27, 31, 1500}, {28, 28, 1500}, {29, 29, 1500})
KR_ROW(c6, {59, 15, 3400}, {60, 14, 3400}, {61, 17, 3400}, {62, 16, 3400})
KR_ROW(c7, {56, 27, 1000}, {57, 26, 1000})
KR_ROW(c8, {19, 36, 1200}, {20, 37, 1200}, {34, 40, 800}, {35, 41, 800}, {36, 42, 1000})
KR_ROW(c9, {11, 4, 1000}, {12, 3, 1000}, {13, 5, 1000}, {14, 6, 1000}, {15, 7, 1000}, {16, 8, 1000},
       {17, 9, 1000}, {18, 10, 1000})
KR_ROW(c10, {42, 4, 1000}, {43, 3, 1000}, {44, 5, 1000}, {45, 6, 1000}, {46, 7, 1000}, {47, 8, 1000},
       {48, 9, 1000}, {49, 10, 1000})
KR_ROW(c11, {63, 0, 1000})
KR_ROW(c12, {5, 0, 1200})
KR_ROW(c13, {52, 5, 2500}, {53, 4, 2500})
KR_ROW(c14, {50, 27, 1400}, {51, 26, 1600})
KR_ROW(c15, {10, 45, 1000}, {21, 43, 1000}, {126, 44, 1000})
KR_ROW(c16, {64, 11, 1400}, {65, 10, 1500}, {66, 8, 1500}, {67, 9, 1500}, {68, 7, 1500})
KR_ROW(c17, {69, 0, 4400})
KR_ROW(c18, {70, 21, 3900}, {71, 19, 3900}, {72, 18, 3900}, {73, 20, 3900}, {74, 22, 3900},
       {75, 24, 3900}, {76, 25, 3900}, {77, 23, 3900})
KR_ROW(c19, {78, 5, 4000}, {79, 3, 4000}, {80, 4, 4000}, {81, 6, 4000})
KR_ROW(c20, {82, 32, 3000}, {83, 33, 3000}, {84, 34, 3000}, {85, 35, 3000})
KR_ROW(c21, {86, 13, 1100}, {87, 12, 1100})
KR_ROW(c22, {88, 13, 1200}, {89, 12, 1200})
KR_ROW(c23, {90, 5, 1600}, {91, 3, 1600})
KR_ROW(c24, {92, 5, 1200}, {93, 3, 1200}, {94, 4, 1200}, {95, 6, 1200})
KR_ROW(c25, {96, 26, 1400}, {97, 27, 1400})
KR_ROW(c26, {98, 5, 1600}, {99, 3, 1600}, {100, 4, 1600}, {101, 6, 1600})
KR_ROW(c27, {102, 36, 900}, {103, 37, 900})
KR_ROW(c28, {104, 5, 1300}, {105, 3, 1300}, {106, 4, 1300}, {107, 6, 1300})
KR_ROW(c29, {108, 5, 2000}, {109, 3, 2000})
KR_ROW(c30, {110, 5, 1600}, {111, 3, 1600})
KR_ROW(c31, {112, 5, 1600}, {113, 3, 2000}, {114, 4, 1600}, {115, 6, 2000})
KR_ROW(c32, {116, 26, 1500}, {117, 27, 1500})
KR_ROW(c33, {118, 5, 1600}, {119, 3, 1600}, {120, 4, 1600}, {121, 6, 1600})
KR_ROW(c34, {122, 36, 800}, {123, 37, 800}, {124, 38, 900}, {125, 39, 900})
KR_ROW(c35, {22, 0, 1000}, {23, 0, 1000}, {24, 0, 1000}, {25, 0, 1000}, {37, 0, 1000}, {54, 0, 1000},
       {55, 0, 1000}, {58, 0, 1000})
#undef KR_ROW

#define KR_CAT(fallback, rows) {fallback, rows, static_cast<int16_t>(sizeof(rows) / sizeof(rows[0]))}
// Categories 1..35 (35 is read only).
constexpr Category kCategories[] = {
    KR_CAT(3, c1),    KR_CAT(1, c2),    KR_CAT(41, c3),   KR_CAT(7, c4),    KR_CAT(29, c5),
    KR_CAT(60, c6),   KR_CAT(57, c7),   KR_CAT(34, c8),   KR_CAT(12, c9),   KR_CAT(43, c10),
    KR_CAT(63, c11),  KR_CAT(5, c12),   KR_CAT(52, c13),  KR_CAT(51, c14),  KR_CAT(21, c15),
    KR_CAT(64, c16),  KR_CAT(69, c17),  KR_CAT(70, c18),  KR_CAT(78, c19),  KR_CAT(82, c20),
    KR_CAT(87, c21),  KR_CAT(89, c22),  KR_CAT(91, c23),  KR_CAT(93, c24),  KR_CAT(96, c25),
    KR_CAT(99, c26),  KR_CAT(102, c27), KR_CAT(107, c28), KR_CAT(109, c29), KR_CAT(111, c30),
    KR_CAT(113, c31), KR_CAT(116, c32), KR_CAT(119, c33), KR_CAT(122, c34), KR_CAT(0, c35),
};
#undef KR_CAT
// The last category is left out because its entries all have option 0: ids 22 and 58 both read as
// (35, 0), so the pair can't lead back to an id.
constexpr int32_t kSettable = 34;

// Each id from 1 to 126 stands in the table exactly once, so the search order doesn't affect the
// result. A new row must keep this, or the later duplicate would never be found. The category is
// written only on success: id 64 gives 16.
const Entry* find(int32_t id, int32_t* category) {
  for (int32_t c = 0; c < static_cast<int32_t>(sizeof(kCategories) / sizeof(kCategories[0])); ++c) {
    for (int16_t i = 0; i < kCategories[c].count; ++i) {
      if (kCategories[c].entries[i].id == id) {
        if (category != nullptr) *category = c + 1;
        return &kCategories[c].entries[i];
      }
    }
  }
  return nullptr;
}

}  // namespace

// Either output may be null; one that is given is written in every case, with 0 on failure. Id 39
// gives category 3, option 3.
bool KwpTransitionNames(int32_t id, int32_t* category, int32_t* option) {
  int32_t c = 0;
  const Entry* e = id >= 1 && id <= 126 ? find(id, &c) : nullptr;
  if (category != nullptr) *category = e != nullptr ? c : 0;
  if (option != nullptr) *option = e != nullptr ? e->option : 0;
  return e != nullptr;
}

// Options are unique within each settable category, so a pair read by KwpTransitionNames leads
// back to the same id. Category 4 with option 7 gives 30; with option 99 it gives the fallback 7.
// Category 35 gives explicitId.
int32_t KwpTransitionIdFor(int32_t category, int32_t option, int32_t explicitId) {
  if (category < 1 || category > kSettable) return explicitId;
  const Category& c = kCategories[category - 1];
  for (int16_t i = 0; i < c.count; ++i) {
    if (c.entries[i].option == option) return c.entries[i].id;
  }
  return c.fallback;
}

int32_t KwpTransitionDefaultDuration(int32_t id) {
  const Entry* e = id >= 1 && id <= 126 ? find(id, nullptr) : nullptr;
  return e != nullptr ? e->duration : 1000;
}

int32_t KwpSlideSetTransition(KwpDoc* doc, int32_t slide, int32_t id, int32_t duration,
                              int32_t advanceOnClick, int32_t advanceAfterTime, int32_t advanceTime) {
  KwpPage* page = doc != nullptr ? doc->getPageAt(slide) : nullptr;
  if (page == nullptr) return 0;
  KwpUndoSlides::recordTransition(doc, slide);
  // This must run before m_nTransition is written, or the ids would always match and the default
  // would never apply. Going from id 39 to 59 sets 3400 whatever the caller passed; setting 39
  // again with 500 keeps 500.
  if (id != page->getTransitionEffect(false)) duration = KwpTransitionDefaultDuration(id);
  page->m_nTransition = id;
  page->m_nTransitionDuration = duration;
  page->m_bAdvanceOnClick = static_cast<uint8_t>(advanceOnClick != 0);
  page->m_bAdvanceAfterTime = static_cast<uint8_t>(advanceAfterTime != 0);
  page->m_nAdvanceTime = advanceTime;
  page->setTransitionChanged(true);
  doc->setModified(true);
  return 1;
}
