#pragma once

// The report data: datasets of records, each with its fields and its own nested datasets.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Json.h"

namespace kmr::report {

struct Record;

struct Dataset {
  std::string_view name;
  std::vector<Record> records;  // without the placeholders, which hold nothing but the link to their master
};

struct Record {
  std::unordered_map<std::string_view, std::string_view> fields;
  std::vector<Dataset> details;
};

// A record with no fields, whose details are the top-level datasets. It points into `json`.
Record IndexReportData(const platform::Json& json);

// What a piece of a template sees: a record, then its masters.
struct Scope {
  Scope Enter(const Record& detail) const { return {&detail, this, page, pages}; }

  // The nearest field of that name; an unknown one is empty.
  std::string_view Field(std::string_view name) const;

  // The nearest dataset of that name, or null.
  const Dataset* FindDataset(std::string_view name) const;

  const Record* record = nullptr;
  const Scope* outer = nullptr;
  std::size_t page = 0;
  std::size_t pages = 0;
};

}  // namespace kmr::report
