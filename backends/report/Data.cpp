#include "backends/report/Data.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Text.h"

namespace kmr::report {
namespace {

using namespace platform;

Dataset IndexDataset(const Json& json);

Record IndexRecord(const Json& json) {
  Record record;
  record.fields.reserve(json.Items().size());
  for (const Json& member : json.Items()) {
    if (member.Find("Items") != nullptr) {
      record.details.push_back(IndexDataset(member));
    } else {
      record.fields.emplace(member["Name"].Text(), member["Value"].Text());
    }
  }
  return record;
}

Dataset IndexDataset(const Json& json) {
  const std::vector<std::string_view> links = Split(json["MasterFields"].Text(), ";");
  const auto has_own_value = [&](const auto& field) {
    return !field.second.empty() && std::ranges::find(links, field.first) == links.end();
  };

  Dataset dataset{.name = json["Name"].Text()};
  for (const Json& item : json["Items"].Items()) {
    Record record = IndexRecord(item);
    if (std::ranges::any_of(record.fields, has_own_value)) dataset.records.push_back(std::move(record));
  }
  return dataset;
}

}  // namespace

Record IndexReportData(const Json& json) { return IndexRecord(json); }

std::string_view Scope::Field(std::string_view name) const {
  if (const auto field = record->fields.find(name); field != record->fields.end()) return field->second;
  return outer != nullptr ? outer->Field(name) : std::string_view();
}

const Dataset* Scope::FindDataset(std::string_view name) const {
  const auto dataset = std::ranges::find(record->details, name, &Dataset::name);
  if (dataset != record->details.end()) return &*dataset;
  return outer != nullptr ? outer->FindDataset(name) : nullptr;
}

}  // namespace kmr::report
