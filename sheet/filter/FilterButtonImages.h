// The pictures of the filter buttons, normal and pressed, shared by every
// sheet: "sheet_btn_filter_more_normal.png" and "..._pressed.png" looked up
// in the engine's resource folder (a setting; "res" unless set) and loaded
// on first use. A picture that is not there stays empty: the painter then
// draws the button itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class KrDib;

class FilterButtonImages {
 public:
  static constexpr const char* kDefaultFolder = "res";
  static FilterButtonImages& instance();

  void setResourceFolder(const std::string& folder);
  const std::string& resourceFolder() const { return m_folder; }
  // Picture 0 (normal) or 1 (pressed), or null when it cannot be loaded.
  KrDib* image(int32_t index);
  // Both pictures let go (loaded again when next asked for).
  void release();

 private:
  FilterButtonImages();
  ~FilterButtonImages();
  std::string m_folder = kDefaultFolder;
  std::unique_ptr<KrDib> m_images[2];
  bool m_tried[2] = {false, false};
};
