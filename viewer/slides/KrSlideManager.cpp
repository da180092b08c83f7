#include "viewer/slides/KrSlideManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "common/text/KrUtf8.h"

#include "image/KrDib.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/slides/KwpSlideProperties.h"
#include "kwp/slides/KwpSlideTransitions.h"
#include "kwp/model/undo/KwpUndoSlides.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/slides/PaintKwpSlideImages.h"
#include "viewer/slides/PaintKwpSlideVideo.h"

using namespace kr_handlers;

KwpDoc* KrOpenPresentation() {
  KrEngineContext* ctx = KrGetContext();
  KwpDoc* doc = ctx != nullptr ? ctx->m_pKwpDocument : nullptr;
  return doc != nullptr && doc->isPresentation() ? doc : nullptr;
}

namespace {

constexpr size_t kNoteBytes = 4100;
// The host's notices: a slide's transition was set; all were.
constexpr int32_t kTransitionSetNotice = 16;
constexpr int32_t kTransitionsDoneNotice = 17;

KwpDoc* presentation() { return KrOpenPresentation(); }

KwpPage* slideOf(int32_t slide) {
  KwpDoc* doc = presentation();
  return doc != nullptr ? doc->getPageAt(slide) : nullptr;
}

// The notes as the host reads them: paragraphs ended by CR LF, the last one
// without its end (a note of that end alone keeps it).
bool notesText(int32_t slide, std::u16string* out) {
  KwpDoc* doc = presentation();
  if (doc == nullptr || !KwpSlideNotesText(doc, slide, out)) return false;
  if (out->size() > 2 && out->compare(out->size() - 2, 2, u"\r\n") == 0) out->resize(out->size() - 2);
  return true;
}

// The note's length the host sizes its buffer by, in UTF-16 units: every
// character cell of the notes counts one, a paragraph end of the text two
// (CR LF); a note of one empty paragraph has none. False without a
// presentation.
bool notesLength(int32_t slide, int32_t* length) {
  *length = 0;
  KwpDoc* doc = presentation();
  if (doc == nullptr) return false;
  KwpPage* page = doc->getPageAt(slide);
  KwpFrame* notes = page != nullptr ? page->getNotesFrame() : nullptr;
  KwpLinkedText* text = notes != nullptr ? notes->linkedText() : nullptr;
  if (text == nullptr || text->first() == nullptr) return true;
  int64_t units = 0;
  int32_t lines = 0, cells = 0;
  for (KwpLine* line = text->first(); line != nullptr; line = text->nextInList(line)) {
    ++lines;
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpChar* c = line->getAt(i);
      ++cells;
      const uint8_t kind = c != nullptr ? c->getKind() : 0xFF;
      const bool textCell = kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
      units += textCell && c->code == 10 ? 2 : 1;
    }
  }
  if (lines == 1 && cells == 1) units = 0;
  *length = static_cast<int32_t>(std::min<int64_t>(units, INT32_MAX));
  return true;
}

int32_t moveOrDeleteAnimation(KwpDoc* doc, int32_t slide, int32_t from, int32_t to, bool remove) {
  KwpPage* page = doc->getPageAt(slide);
  KwpAnimTree* tree = page != nullptr ? page->m_pAnimTiming : nullptr;
  if (tree == nullptr) return 0;
  const int32_t count = tree->effectCount();
  // Numbers outside the list are refused before anything is recorded.
  if (from < 1 || from > count) return 0;
  if (!remove && (to < 1 || to > count || to == from)) return 0;
  KwpUndoSlides::recordAnimation(doc, slide);
  if (remove) {
    delete tree->take(from);
  } else if (!tree->move(from, to)) {
    return 0;
  }
  page->freeAnimSteps();
  page->setAnimationChanged(true);
  doc->setModified(true);
  return 1;
}

// The host's effect code and its options as a stored preset and subtype:
// false for a code the host has no such effect for or an option outside
// the ones the code takes.
bool presetOf(int32_t code, int32_t direction, int32_t option2, int32_t option3, int32_t option4,
              int32_t category, int32_t* preset, int32_t* subtype) {
  struct Pair {
    int32_t from, to;
  };
  auto pick = [](std::initializer_list<Pair> table, int32_t key, int32_t* out) {
    for (const Pair& p : table) {
      if (p.from == key) {
        *out = p.to;
        return true;
      }
    }
    return false;
  };
  *subtype = 0;
  switch (code) {
    case 0: *preset = 0; return true;
    case 1: *preset = 9; return true;
    case 2: *preset = 22; return true;
    case 10: *preset = 33; return true;
    case 12: *preset = 21; return true;
    case 13: *preset = 38; return true;
    case 32: *preset = 51; return true;
    case 35: *preset = 59; return true;
    case 3:
      *preset = 1;
      return pick({{1, 4}, {2, 7}, {3, 2}, {4, 1}, {5, 10}, {6, 6}, {7, 8}, {8, 3}}, direction, subtype);
    case 4:
    case 34:
      return pick({{17, 63}, {18, 62}}, direction, preset);
    case 5:
      *preset = 8;
      return pick({{23, 14}, {24, 18}, {25, 13}, {26, 17}}, direction, subtype);
    case 6:
      *preset = 11;
      return pick({{1, 4}, {2, 7}, {3, 2}, {4, 1}}, direction, subtype);
    case 7:
      return pick({{1, 15}, {2, 3}, {3, 2}, {4, 14}}, option2, preset) &&
             pick({{21, 11}, {22, 15}}, direction, subtype);
    case 8:
      *preset = 12;
      return pick({{1, 23}, {2, 24}, {3, 25}, {4, 26}, {5, 27}}, option3, subtype);
    case 9:
      *preset = 13;
      return pick({{19, 9}, {20, 5}}, direction, subtype);
    case 11:
      *preset = 20;
      return category == kKwpAnimEntrance ? pick({{1, 11}, {2, 21}}, option4, subtype)
                                          : pick({{1, 15}, {2, 22}}, option4, subtype);
    case 33:
      *preset = 52;
      return pick({{9, 4}, {10, 7}, {11, 2}, {12, 1}, {13, 10}, {14, 6}, {15, 8}, {16, 3}}, direction, subtype);
    default:
      return false;
  }
}

// Event 1043: +4 slide, +8 the effect's number (below 1: a new effect on
// the one selected object), +16 the host's effect code, +20 direction, +24
// to +32 options 2 to 4, +36 category (0, 2 or 3), +40 start (0 on click,
// 1 with the previous, 2 after it), +44 and +48 the two timings. A change
// to no effect deletes the effect; a change that changes nothing answers 0.
int32_t addOrChangeAnimation(KwpDoc* doc, const uint8_t* p) {
  const int32_t slide = KrGetI32(p, 0), n = KrGetI32(p, 4);
  KwpPage* page = doc->getPageAt(slide);
  if (page == nullptr) return 0;
  int32_t preset = 0, subtype = 0;
  const int32_t category = KrGetI32(p, 32);
  if (!presetOf(KrGetI32(p, 12), KrGetI32(p, 16), KrGetI32(p, 20), KrGetI32(p, 24), KrGetI32(p, 28), category,
                &preset, &subtype)) {
    return 0;
  }
  if (category != 0 && category != kKwpAnimEntrance && category != kKwpAnimExit) return 0;
  static constexpr int32_t kStarts[] = {kKwpAnimOnClick, kKwpAnimWithPrevious, kKwpAnimAfterPrevious};
  const int32_t startArg = KrGetI32(p, 36);
  if (startArg < 0 || startArg > 2) return 0;
  const int32_t start = kStarts[startArg];
  const int32_t timingA = KrGetI32(p, 40), timingB = KrGetI32(p, 44);
  auto changed = [&] {
    page->freeAnimSteps();
    page->setAnimationChanged(true);
    doc->setModified(true);
  };
  if (n < 1) {
    // A new effect: on the one object selected.
    if (preset == 0 || doc->m_selFrames.getCount() != 1) return 0;
    KwpFrame* target = doc->m_selFrames.firstItem();
    if (target == nullptr) return 0;
    KwpAnimEffect* e = nullptr;
    try {
      e = new KwpAnimEffect();
    } catch (const std::bad_alloc&) {
      return 0;
    }
    e->frameId = target->m_nId;
    e->preset = preset;
    e->subtype = subtype;
    e->category = category;
    e->startType = start;
    e->timingA = timingA;
    e->timingB = timingB;
    e->state = kKwpAnimNew;
    KwpAnimTree* tree = page->ensureAnimTree();
    if (tree == nullptr) {
      delete e;
      return 0;
    }
    KwpUndoSlides::recordAnimation(doc, slide);
    tree->add(e);
    changed();
    return 1;
  }
  if (preset == 0) return moveOrDeleteAnimation(doc, slide, n, 0, true);
  KwpAnimTree* tree = page->m_pAnimTiming;
  KwpAnimEffect* e = tree != nullptr ? tree->effectAt(n) : nullptr;
  if (e == nullptr) return 0;
  const bool look = e->preset != preset || e->category != category || e->timingA != timingA || e->timingB != timingB;
  const bool direction = e->subtype != subtype;
  const bool when = e->startType != start;
  if (!look && !direction && !when) return 0;
  KwpUndoSlides::recordAnimation(doc, slide);
  if (look) {
    e->preset = preset;
    e->category = category;
    e->timingA = timingA;
    e->timingB = timingB;
    e->state = static_cast<uint8_t>(e->state | kKwpAnimPresetChanged);
  }
  if (direction) {
    e->subtype = subtype;
    e->state = static_cast<uint8_t>(e->state | kKwpAnimSubtypeChanged);
  }
  if (when) tree->setStartType(n, start, true);
  changed();
  return 1;
}

// Event 1042: +4 slide (0: every slide), +8 the id for a category outside
// the host's table, +12 category, +16 option, +20 duration, +24 advance on
// click, +28 advance after the time, +32 the time. One undo step for all.
int32_t setTransitions(KwpDoc* doc, const uint8_t* p) {
  const int32_t slide = KrGetI32(p, 0);
  const int32_t id = KwpTransitionIdFor(KrGetI32(p, 8), KrGetI32(p, 12), KrGetI32(p, 4));
  const int32_t first = slide == 0 ? 1 : slide;
  const int32_t last = slide == 0 ? doc->getPageCount() : slide;
  if (first < 1 || last > doc->getPageCount()) return 0;
  const bool grouped = doc->m_undo.setGrouping(true);
  for (int32_t n = first; n <= last; ++n) {
    if (KwpSlideSetTransition(doc, n, id, KrGetI32(p, 16), KrGetI32(p, 20), KrGetI32(p, 24), KrGetI32(p, 28))) {
      PostCoreNotify(kTransitionSetNotice);
    }
  }
  doc->m_undo.setGrouping(grouped);
  PostCoreNotify(kTransitionsDoneNotice);
  return 1;
}

}  // namespace

size_t KrSlideManagerEventSize(uint16_t type) {
  switch (type) {
    case 1026:
      return 24;
    case 1031:
      return 4112;
    case 1032: case 1033: case 1035: case 1036: case 1037: case 1042: case 1049:
      return 36;
    case 1043: case 1044: case 1045:
      return 64;
    default:
      return KrIsSlideManagerEvent(type) ? 12 : 0;
  }
}

bool KrIsSlideManagerEvent(uint16_t type) {
  switch (type) {
    case 1024: case 1025: case 1027: case 1028: case 1029: case 1031:
    case 1039: case 1040: case 1041: case 1042: case 1044: case 1045:
    // ISlideManage's first and last three kinds: queued (kind 0 as command
    // 1031), and the slide command answers 0 for them.
    case 1030: case 1046: case 1047: case 1048:
    // Taken and queued; the body of objects on slides answers 0 until it
    // is built.
    case 1026: case 1032: case 1033: case 1035: case 1036: case 1037: case 1043: case 1049:
      return true;
    default:
      return false;
  }
}

int32_t KrHandleSlideManagerEvent(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  if (type == 1031) {
    // The note's text runs as command 1030: the text goes with its byte
    // count, cut to whole units and the field.
    Command<4120> c(1030, type, callback);
    int32_t bytes = Ev32(event, 4);
    if (bytes < 0) bytes = 0;
    if (static_cast<size_t>(bytes) > kNoteBytes) bytes = static_cast<int32_t>(kNoteBytes);
    bytes &= ~1;
    c.i32(0, Ev32(event, 8));
    c.i32(4, bytes);
    std::memcpy(c.payload() + 8, static_cast<const uint8_t*>(event) + 12, static_cast<size_t>(bytes));
    return c.post();
  }
  if (!KrIsSlideManagerEvent(type)) return 0;
  // The words after the type, as far as the host's record of the type goes.
  const size_t size = KrSlideManagerEventSize(type);
  // ISlideManage's kind 0 takes command 1031, the code the note gave up.
  Command<72> c(type == 1030 ? 1031 : type, type, callback);
  for (size_t at = 4; at + 4 <= size; at += 4) c.i32(at - 4, Ev32(event, at));
  return c.post();
}

int32_t KrRunSlideManager(KrEngineCommand* command) {
  KwpDoc* doc = presentation();
  if (command == nullptr || doc == nullptr) return 0;
  const uint8_t* p = KrPayload(command);
  const int32_t a = KrGetI32(p, 0);
  const int32_t b = KrGetI32(p, 4);
  const int32_t c = KrGetI32(p, 8);
  switch (command->nCode) {
    case 1024:
      return KwpSlideDuplicate(doc, a);
    case 1025:
      return KwpSlideDelete(doc, a);
    case 1027:
      return KwpSlideMove(doc, a, b);
    case 1026:
      // A text box on the current slide; the caret goes into it.
      return doc->insertPageTextBox() ? 1 : 0;
    case 1028:
      return doc->copySlide(a) ? 1 : 0;
    case 1029:
      return KwpSlidePaste(doc, a);
    case 1030: {
      const int32_t bytes = b < 0 ? 0 : b > static_cast<int32_t>(kNoteBytes) ? static_cast<int32_t>(kNoteBytes) : b;
      std::u16string text(static_cast<size_t>(bytes / 2), u'\0');
      for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(KrGetU16(p, 8 + 2 * i));
      return KwpSlideSetNotes(doc, a, text);
    }
    case 1039:
      return KwpSlideSetBackgroundColour(doc, a, static_cast<uint32_t>(b));
    case 1040:
      return KwpSlideSetHidden(doc, a, b != 0);
    case 1042:
      return setTransitions(doc, p);
    case 1043: {
      // One undo step for the whole edit.
      const bool grouped = doc->m_undo.setGrouping(true);
      const int32_t answer = addOrChangeAnimation(doc, p);
      doc->m_undo.setGrouping(grouped);
      return answer;
    }
    case 1044:
      return moveOrDeleteAnimation(doc, a, b, 0, true);
    case 1045:
      return moveOrDeleteAnimation(doc, a, b, c, false);
    case 1032:
      return SlideThumbnailStrip(KrGetDocument(), b, c, command->pfnCallback, command->nEventType);
    case 1033: {
      KrDib image;
      if (SlideRenderInto(KrGetDocument(), &image, b, c, a) == 0) return 0;
      int32_t w = 0, h = 0;
      image.size(&w, &h);
      // {bits, width, height}, valid while the host's callback runs.
      struct {
        void* bits;
        int32_t width;
        int32_t height;
      } record = {image.bits(), w, h};
      if (command->pfnCallback != nullptr) {
        PostEngineCall(command->nEventType, kKrSlideRenderNotice, 0, command->pfnCallback, &record);
      }
      return 1;
    }
    case 1036:
      return SlideImageExact(KrGetDocument(), a, b, c, command->pfnCallback, command->nEventType);
    case 1037:
      return SlideImageFitted(KrGetDocument(), a, b, c, command->pfnCallback, command->nEventType);
    case 1049:
      return SlideImageNative(KrGetDocument(), a, command->pfnCallback, command->nEventType);
    default:
      return 0;  // 1041 is taken and changes nothing
  }
}

int32_t KrIsSlideHide_Editor(int32_t slide) {
  KwpPage* page = slideOf(slide);
  return page != nullptr && page->m_twoBytes[1] != 0 ? 1 : 0;
}

int32_t KrGetSlideLayout_Editor(int32_t slide) {
  KwpPage* page = slideOf(slide);
  return page != nullptr ? KwpSlideLayoutCode(page->m_nSlideLayout) : 0;
}

int32_t KrGetSlideBackgroundColor_Editor(int32_t slide) {
  KwpDoc* doc = presentation();
  return doc != nullptr ? KwpSlideBackgroundColour(doc, slide) : -1;
}

int32_t KrGetSlideShowEffect_Editor(int32_t slide, int32_t* record) {
  KwpPage* page = slideOf(slide);
  if (page == nullptr || record == nullptr) return 0;
  record[1] = slide;
  record[2] = page->getTransitionEffect(false);
  KwpTransitionNames(record[2], &record[3], &record[4]);
  record[5] = page->m_nTransitionDuration;
  record[6] = page->m_bAdvanceOnClick;
  record[7] = page->m_bAdvanceAfterTime;
  record[8] = page->m_nAdvanceTime;
  return 1;
}

int32_t KrGetSlideNoteStringLen_editor(int32_t* length, int32_t slide) {
  int32_t n = 0;
  if (length != nullptr) *length = 0;
  if (!notesLength(slide, &n)) return 0;
  if (length != nullptr) *length = n;
  return 1;
}

int32_t KrGetSlideNoteString_Editor(uint16_t* buffer, int32_t slide) {
  if (buffer == nullptr) return 0;
  buffer[0] = 0;
  std::u16string text;
  int32_t room = 0;
  if (!notesText(slide, &text) || text.empty() || !notesLength(slide, &room)) return 0;
  // The host's buffer holds the length it was told and its end.
  const size_t n = std::min(text.size(), static_cast<size_t>(room));
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  return 1;
}

int32_t KrGetSlideAnimationCount_Editor(int32_t slide, int32_t* count) {
  if (count != nullptr) *count = 0;
  KwpPage* page = slideOf(slide);
  if (page == nullptr) return 0;
  if (count != nullptr && page->m_pAnimTiming != nullptr) *count = page->m_pAnimTiming->effectCount();
  return 1;
}

int32_t KrGetSlideNoteStringLength(int32_t slide) {
  int32_t length = 0;
  KrGetSlideNoteStringLen_editor(&length, slide);
  return length;
}

int32_t KrGetSlideNoteString(char* buffer, int32_t size, int32_t slide) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = 0;
  std::u16string text;
  if (!notesText(slide, &text) || text.empty()) return 0;
  std::string utf8;
  KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(text.data()), text.size());
  // Cut to the buffer, never inside a character.
  size_t n = std::min(utf8.size(), static_cast<size_t>(size - 1));
  if (n < utf8.size()) {
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, utf8.data(), n);
  buffer[n] = 0;
  return 1;
}

const uint16_t* KrGetSlideNoteStringEditor_Ex(int32_t slide) {
  thread_local std::u16string text;
  text.clear();
  if (!notesText(slide, &text) || text.empty()) return nullptr;
  return reinterpret_cast<const uint16_t*>(text.c_str());
}

int32_t KrGetTransitionEffectInfo(int32_t slide, int32_t* record) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return -1;
  if (KrGetDocument() == nullptr) return -4;
  const KwpPage* page = doc->getPageAt(slide);
  if (page == nullptr) return -5;
  if (record != nullptr) {
    record[0] = page->m_nTransition;
    record[1] = page->m_nTransitionDuration;
    record[2] = page->m_bAdvanceOnClick != 0 ? 1 : 0;
    record[3] = page->m_nAdvanceTime;
    record[4] = page->m_bAdvanceAfterTime != 0 ? 1 : 0;
  }
  return 0;
}

int32_t KrGetSelectedVideoPath(char* path) {
  // A path that is not answered reads as empty.
  if (path != nullptr) path[0] = '\0';
  KwpDoc* doc = presentation();
  if (doc == nullptr) return -1;
  return ViewerGetSelectedVideoPath(doc, path, nullptr);
}

int32_t KrGetSelectedVideoRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return -1;
  const int32_t answer = ViewerGetSelectedVideoRect(doc, left, top, right, bottom, nullptr);
  // The host hears "no video" (-1) as for the path while nothing is
  // selected; several objects and a selection that is no video keep their
  // own answers.
  return answer == -2 && doc->m_selFrames.getCount() == 0 ? -1 : answer;
}

int32_t KrGetSlideShowVideoInfo(int32_t x, int32_t y, int32_t* left, int32_t* top, int32_t* right,
                                int32_t* bottom, char* path) {
  KwpDoc* doc = presentation();
  if (doc == nullptr) return 0;
  return ViewerGetSlideShowVideoInfo(doc, x, y, left, top, right, bottom, path);
}
