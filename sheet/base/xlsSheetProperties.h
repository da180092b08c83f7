// Named text properties of a sheet, for example "Dimension", the area a
// reader found declared for the sheet's cells.
#pragma once

#include <string>
#include <utility>
#include <vector>

class xlsSheetProperties {
 public:
  // Sets (or replaces) the named property.
  void set(const std::string& name, const std::string& value);
  // The property's value, or null when it was never set.
  const std::string* get(const std::string& name) const;
  size_t count() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // in order of first setting
};
