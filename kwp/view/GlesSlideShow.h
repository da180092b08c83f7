// GlesSlideShow: the slide-show transition renderer the view owns. The
// renderer lives in the slide-show subsystem; the view only keeps one.
#pragma once

class GlesSlideShow {
 public:
  GlesSlideShow() = default;
  GlesSlideShow(const GlesSlideShow&) = delete;
  GlesSlideShow& operator=(const GlesSlideShow&) = delete;
};
