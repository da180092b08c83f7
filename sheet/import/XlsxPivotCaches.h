// The pivot caches of an XLSX workbook: each cache's definition part (the
// source range and one field per source column with its shared items) and
// its records part (the source rows, as indexes into the shared items or as
// values of their own). The workbook part names the caches; the pivot
// table definitions of the sheets refer to them by cache id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/ranges/xlsRange.h"

class OoxmlPackage;

// One value of a cache: a shared item or a record's value.
struct XlsxPivotItem {
  enum Kind : int16_t { kMissing = 0, kNumber = 1, kText = 2, kIndex = 5 };
  double number = 0;     // kNumber; kIndex: the shared item's index
  uint32_t text = 0;     // kText: the cache's text of that number
  int16_t kind = kMissing;
};

class XlsxPivotCache {
 public:
  // What one cache holds at most; past them the rest of the part is left
  // out and `truncated` is set.
  static constexpr size_t kMaxFields = 16384;
  static constexpr size_t kMaxValues = size_t{1} << 23;
  static constexpr size_t kMaxTextBytes = size_t{64} << 20;

  enum Source : int16_t { kNone = 0, kWorksheet = 1, kScenario = 2, kExternal = 3, kConsolidation = 4 };
  struct Field {
    std::string name;
    int32_t numFmtId = 0;
    int32_t minValue = 0, maxValue = 0;
    std::vector<XlsxPivotItem> sharedItems;
  };

  void setRef(int32_t id, const std::string& relationship, int32_t position) {
    cacheId = id, relationshipId = relationship, index = position;
  }
  // Reads the definition part and then the records part it names.
  bool read(OoxmlPackage& package);

  int64_t recordCount() const { return static_cast<int64_t>(recordStarts.size()); }
  // Value `field` of record `record` as the record holds it (kMissing past
  // the record's values).
  XlsxPivotItem rawValue(int64_t record, int32_t field) const;
  // The same with an index taken through the field's shared items: an index
  // outside them reads as missing.
  XlsxPivotItem valueAt(int64_t record, int32_t field) const;
  const std::string& textOf(const XlsxPivotItem& item) const;

  // Adds a value to the shared items of the last field or to the last record.
  void addNumber(bool toRecord, double n, XlsxPivotItem::Kind kind = XlsxPivotItem::kNumber);
  void addText(bool toRecord, const char* text);
  void beginRecord();

  int32_t cacheId = -1, index = -1;
  std::string relationshipId;
  std::string refreshedBy;
  double refreshedDate = 0;
  uint8_t createdVersion = 0, refreshedVersion = 0, minRefreshableVersion = 0, upgradeOnRefresh = 0;
  int16_t sourceType = kNone;
  xlsRange sourceRange{-1, -1, -1, -1};
  std::string sourceSheet;
  std::vector<Field> fields;
  bool hasRecords = false;
  bool truncated = false;
  // The records' values one after another; record i starts at recordStarts[i].
  std::vector<XlsxPivotItem> values;
  std::vector<uint32_t> recordStarts;
  std::vector<std::string> texts;

 private:
  size_t textBytes_ = 0;
  bool full() const;
};

// The workbook's caches, in the order the workbook part names them.
class XlsxPivotCacheList {
 public:
  static constexpr size_t kMaxCaches = 4096;
  XlsxPivotCache* getAt(int32_t i) const {
    return i < 0 || static_cast<size_t>(i) >= caches_.size() ? nullptr : caches_[static_cast<size_t>(i)].get();
  }
  int32_t count() const { return static_cast<int32_t>(caches_.size()); }
  // Null when the list is full.
  XlsxPivotCache* append();
  // The cache of that id, or null.
  XlsxPivotCache* byId(int32_t cacheId) const;

 private:
  std::vector<std::unique_ptr<XlsxPivotCache>> caches_;
};
