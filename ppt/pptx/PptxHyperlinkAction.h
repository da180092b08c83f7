// PptxHyperlinkAction: a DrawingML click action (hlinkClick's action text
// and its relationship's target) as the slide link it stands for.
#pragma once

#include <memory>
#include <string>

#include "ppt/model/SlideHyperlink.h"

class PptxHyperlinkAction {
 public:
  // Null for no action: an empty action with an empty target, an action
  // the presentation does not run, or no hyperlink (hasLink false).
  // An empty action goes to the target; "ppaction://hlinkshowjump?jump="
  // first/last/next/previous slide give kinds 4, 5, 3 and 2 (another show
  // jump keeps kind 0); "ppaction://hlinksldjump" jumps to the slide whose
  // number is the first run of digits of the target.
  static std::shared_ptr<const SlideLink> parse(bool hasLink, const std::string& action, const std::string& target);
};
