#pragma once

// In-memory tables of text fields, with a cursor and master/detail links.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

class DataSet;

// An unknown or repeated field name, or a change outside edit and insert state.
KMR_EXCEPTION(EDataSetError, Exception);

// dsInactive is never the state of a dataset; it is the "not started" of what is built on one.
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// True while a record is pending: being edited or inserted.
constexpr bool IsPending(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// One column of a dataset; it reads and writes the current record. The empty text is the null
// value. Usable once a dataset has taken it with AddField.
class Field {
 public:
  Field(std::string name, std::size_t size) : Size(size), name_(std::move(name)) {}
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& FieldName() const { return name_; }
  DataSet& Owner() const { return *owner_; }

  // Empty when there is no current record. The reference lasts until the dataset next changes or
  // moves.
  const std::string& AsString() const;
  // Throws EConvertError when the text, the empty one included, is not a whole number.
  int AsInteger() const;
  bool IsNull() const { return AsString().empty(); }

  // Stores the value whole. Throws EDataSetError outside edit and insert state.
  virtual void SetAsString(std::string_view value);

  // Declared length in characters. Only a field class that says so cuts its values to it.
  std::size_t Size;
  bool Visible = true;

 private:
  friend class DataSet;

  std::string name_;
  DataSet* owner_ = nullptr;
  std::size_t index_ = 0;
};

// A table with one current record, for use by one thread at a time.
//
// A detail shows only the records whose key equals its master's current value, in insertion order;
// a pending master record already lends its value. Append, First and Next post a pending record,
// and those of all details first; afterwards the details stand on their first records, also when
// the master did not change its record. A detail finds those records when it is next used, so that
// walking a master costs nothing for the details that nobody reads. Masters and details may be
// destroyed in any order, but a detail is of no use after its master.
class DataSet {
 public:
  explicit DataSet(std::string name) : name_(std::move(name)) {}
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  const std::string& Name() const { return name_; }

  // Field names ignore the case of ASCII letters. A repeated name throws EDataSetError.
  Field& AddField(std::unique_ptr<Field> field);
  Field& AddField(std::string name, std::size_t size);
  const std::vector<std::unique_ptr<Field>>& Fields() const { return fields_; }
  // Null when there is no such field.
  Field* FindField(std::string_view name) const;
  // Throws EDataSetError when there is no such field.
  Field& FieldByName(std::string_view name) const;

  // Makes this a detail of `master`; a record appended from now on starts with the master's
  // `master_field` in its `key_field`. Throws EDataSetError for an unknown field or a cycle.
  void LinkTo(DataSet& master, std::string_view master_field, std::string_view key_field);
  // Shows all records again.
  void Unlink();
  // Null when not linked.
  DataSet* Master() const { return master_; }
  // In the order in which they were linked.
  const std::vector<DataSet*>& Details() const { return details_; }

  TDataSetState State() const { return state_; }
  void Append();
  // Appends when there is no current record; does nothing when one is pending.
  void Edit();
  // Throws EDataSetError when no record is pending. When BeforePost throws, the record stays pending.
  void Post();
  // Drops the pending change, if any, and with it the pending records of the details.
  void Cancel();
  // Drops all records, shown or not, and the pending ones of the details.
  void EmptyDataSet();

  void First();
  // On the last record it sets Eof and stays there.
  void Next();
  bool Eof() const {
    CatchUp();
    return eof_;
  }
  // The posted records that are shown.
  std::size_t RecordCount() const {
    CatchUp();
    return shown_ != nullptr ? shown_->size() : 0;
  }
  // No record shown and none pending.
  bool IsEmpty() const {
    CatchUp();
    return current_ == nullptr;
  }

  // Optional handlers. BeforeInsert runs before Append posts a pending record.
  std::function<void()> BeforeInsert;
  std::function<void()> AfterInsert;
  std::function<void()> BeforePost;

 private:
  friend class Field;

  // A posted record omits its trailing empty values: most hold little more than their keys.
  using Record = std::vector<std::string>;
  using RecordNumbers = std::vector<std::size_t>;

  const std::string& Value(std::size_t index) const {
    CatchUp();
    return ValueIn(current_, index);
  }
  static const std::string& ValueIn(const Record* record, std::size_t index) {
    return record != nullptr && index < record->size() ? (*record)[index] : kNull;
  }
  void SetValue(std::size_t index, std::string_view value);
  const std::string& KeyOf(const Record& record) const;
  const std::string& ShownKey() const;
  void RequirePending() const;
  void BeginPending(TDataSetState state);
  Record TakePending();
  void PostPending();
  void PostDetails();
  void DropPending();
  void Reindex();
  // What follows changes only the view of the records, which is kept up to date on demand.
  void CatchUp() const {
    if (outdated_) Rewind();
  }
  void Rewind() const;
  void Select() const;
  void MoveTo(std::size_t position) const;
  void RewindDetails() const;
  void Outdate();

  static const std::string kNull;

  std::string name_;
  std::vector<std::unique_ptr<Field>> fields_;
  std::unordered_map<std::string_view, Field*, TextHash, TextEqual> fields_by_name_;

  std::vector<Record> records_;
  std::unordered_map<std::string, RecordNumbers> records_by_key_;
  // The view. A detail is outdated when its master has moved since it was last rewound; so are its
  // own details then.
  mutable const RecordNumbers* shown_ = nullptr;
  mutable std::size_t position_ = 0;
  mutable bool eof_ = true;
  mutable const Record* current_ = nullptr;
  mutable bool outdated_ = false;

  TDataSetState state_ = TDataSetState::dsBrowse;
  Record pending_;

  DataSet* master_ = nullptr;
  const Field* master_field_ = nullptr;
  const Field* key_field_ = nullptr;
  std::vector<DataSet*> details_;
};

inline const std::string& Field::AsString() const { return owner_->Value(index_); }

}  // namespace kmr::platform
