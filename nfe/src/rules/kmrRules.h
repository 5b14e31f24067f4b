#pragma once

#include <string>
#include <string_view>

namespace kmr::nfe {

class TkmrXMLDataSetNFe;

// A check of a note, or a completion of it. For use by one thread at a time.
class TkmrRule {
 public:
  TkmrRule(std::string_view name, std::string_view field_name) : name_(name), field_name_(field_name) {}
  virtual ~TkmrRule() = default;
  TkmrRule(const TkmrRule&) = delete;
  TkmrRule& operator=(const TkmrRule&) = delete;

  // The id: "GB09.1".
  const std::string& Name() const { return name_; }
  // What a rejection tells the user to look at. It may be empty, and need not be the name of a field.
  const std::string& FieldName() const { return field_name_; }

  virtual void execute() = 0;

  bool Enabled = true;                   // free for callers: the controller does not consult it
  TkmrXMLDataSetNFe* DataSet = nullptr;  // the note; not owned

 private:
  std::string name_;
  std::string field_name_;
};

}  // namespace kmr::nfe
