// SlidePageRecord: one page (slide, layout or master) as a reader gives it
// to the page builder: its kind, size, background and shapes in drawing
// order. One record lives at a time; the builder frees it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kwp/model/document/KwpAnimation.h"
#include "ppt/model/QbShape.h"
#include "ppt/pptx/PptxTransition.h"

// A review comment of a slide: its text, index and the place of its marker
// (the comments part's units, eighths of a point).
struct SlideComment {
  std::u16string text;
  std::u16string author, initials;
  // The date and time as the file writes them (year, month, day, hour,
  // minute, second); year 0 when the file gives none.
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int32_t index = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// A connector rule of a binary presentation's drawing: the connector
// (shape C) joins shape A's connection site cptiA to shape B's cptiB. The
// has-bytes say which of the three shapes the page's reading met.
struct SlideConnectorRule {
  uint32_t ruleId = 0;
  uint32_t spidA = 0, spidB = 0, spidC = 0;
  uint32_t cptiA = 0, cptiB = 0;
  bool hasA = false, hasB = false, hasC = false;
};

// The slide-show information of a binary slide: the advance time (ms), the
// transition type and direction, the flags word (bit 0 advance on click,
// bit 2 hidden, bit 10 advance after the time) and the speed (0 slow, 1
// medium, 2 fast).
struct PptSlideShowInfo {
  bool present = false;
  int32_t slideTime = 0;
  uint8_t effectDirection = 0;
  uint8_t effectType = 0;
  uint16_t flags = 0;
  uint8_t speed = 0;
};

class SlidePageRecord {
 public:
  enum Kind : uint8_t { kSlide = 1, kLayout = 2, kMaster = 3, kNotes = 4 };

  uint8_t kind = kSlide;
  int32_t number = 0;  // 1-based in its list
  int32_t width = 0;   // twips
  int32_t height = 0;
  QbFill background;   // kind 0: none of its own
  bool showMasterShapes = true;
  // What the page takes from its master: bit 0 its objects, bit 1 its
  // colour scheme, bit 2 its background.
  uint16_t masterUseFlags = 7;
  // The layout a binary slide's atom names (0 the title slide; -1 none).
  int32_t layoutType = -1;
  bool fromPptx = false;  // read from a PPTX package
  // The master-id word hosts read: the master's id plus 256 times the
  // layout's number, computed in 64 bits and saturated (master ids of the
  // presentation part are 2^31 and up). Layouts are looked up by part name.
  int32_t masterIdWord = 0;
  bool hidden = false;
  std::vector<std::unique_ptr<QbShape>> shapes;
  std::vector<SlideComment> comments;
  std::vector<SlideConnectorRule> connectorRules;
  // The body text shapes of the slide's notes page.
  std::vector<std::unique_ptr<QbShape>> notes;
  // The slide's transition: a PPTX slide's p:transition, or a binary
  // slide's show information; neither: the page keeps its defaults.
  std::unique_ptr<PptxTransition> transition;
  PptSlideShowInfo pptShow;
  // The slide's animations; effects name their targets by the shape ids of
  // the file until the page builder maps them to the frames it makes.
  std::unique_ptr<KwpAnimTree> animations;
  // A binary slide's groups, whose members are read as shapes of their
  // own: each group's shape id and its members' ids, for the animations
  // that name a group.
  std::map<int32_t, std::vector<int32_t>> groupMembers;
};
