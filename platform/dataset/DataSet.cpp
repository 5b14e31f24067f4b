/*
 * Keeps records as vectors of text, indexed by link key, and moves a cursor over those under the
 * key in view. Changes go into one pending record, which is the current record until Post stores
 * it or Cancel drops it. A master that moves only marks its details outdated, and each finds its
 * records again at its next use. Unlinked datasets take the same path, with all records under one
 * empty key.
 */
#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Numbers.h"

namespace kmr::platform {

using enum TDataSetState;

int Field::AsInteger() const { return StrToInt(AsString()); }

void Field::SetAsString(std::string_view value) { owner_->SetValue(index_, value); }

// Lent by reference wherever a record or a trailing value is absent.
const std::string DataSet::kNull;

DataSet::~DataSet() {
  if (master_ != nullptr) std::erase(master_->details_, this);
  for (DataSet* detail : details_) detail->master_ = nullptr;
}

// --- Fields

Field& DataSet::AddField(std::unique_ptr<Field> field) {
  // The map's key is a view into the field's own name, which stays put because the field lives on
  // the heap.
  if (!fields_by_name_.emplace(field->FieldName(), field.get()).second) {
    throw EDataSetError(Fmt("%s: o campo '%s' está duplicado", name_, field->FieldName()));
  }
  field->owner_ = this;
  field->index_ = fields_.size();
  return *fields_.emplace_back(std::move(field));
}

Field& DataSet::AddField(std::string name, std::size_t size) {
  return AddField(std::make_unique<Field>(std::move(name), size));
}

Field* DataSet::FindField(std::string_view name) const {
  const auto found = fields_by_name_.find(name);
  return found == fields_by_name_.end() ? nullptr : found->second;
}

Field& DataSet::FieldByName(std::string_view name) const {
  if (Field* field = FindField(name)) return *field;
  throw EDataSetError(Fmt("%s: o campo '%s' não foi encontrado", name_, name));
}

void DataSet::SetValue(std::size_t index, std::string_view value) {
  RequirePending();
  const bool lends_it =
      std::ranges::any_of(details_, [index](const DataSet* detail) { return detail->master_field_->index_ == index; });
  // Pending details are posted while the old value still holds, so they stay under the key they
  // were entered for.
  if (lends_it) PostDetails();
  pending_.at(index) = value;
  if (lends_it) RewindDetails();
}

// --- Links

void DataSet::LinkTo(DataSet& master, std::string_view master_field, std::string_view key_field) {
  for (const DataSet* above = &master; above != nullptr; above = above->master_) {
    if (above == this) throw EDataSetError(Fmt("%s: ligação mestre/detalhe circular", name_));
  }
  // Both fields are looked up before Unlink, so an unknown name leaves the present link intact.
  const Field& lender = master.FieldByName(master_field);
  const Field& key = FieldByName(key_field);
  Unlink();
  master_ = &master;
  master_field_ = &lender;
  key_field_ = &key;
  master.details_.push_back(this);
  Reindex();
  Rewind();
}

void DataSet::Unlink() {
  // Must precede the unlinking: posting compares the record's key with the master's value.
  PostPending();
  if (master_ == nullptr) return;
  std::erase(master_->details_, this);
  master_ = nullptr;
  master_field_ = nullptr;
  key_field_ = nullptr;
  Reindex();
  Rewind();
}

// Without a link all records share the empty key.
const std::string& DataSet::KeyOf(const Record& record) const {
  return master_ == nullptr ? kNull : ValueIn(&record, key_field_->index_);
}

const std::string& DataSet::ShownKey() const { return master_ == nullptr ? kNull : master_field_->AsString(); }

void DataSet::Reindex() {
  records_by_key_.clear();
  for (std::size_t number = 0; number < records_.size(); ++number) {
    records_by_key_[KeyOf(records_[number])].push_back(number);
  }
  // Clearing the map left `shown_` dangling; it must be found anew before any read.
  Select();
}

void DataSet::Select() const {
  const auto found = records_by_key_.find(ShownKey());
  shown_ = found == records_by_key_.end() ? nullptr : &found->second;
}

// --- Changing records

void DataSet::Append() {
  CatchUp();
  if (BeforeInsert) BeforeInsert();
  PostPending();
  BeginPending(dsInsert);
  // Read after PostPending, once the previous record is stored and `pending_` is blank again.
  if (master_ != nullptr) pending_[key_field_->index_] = ShownKey();
  eof_ = false;
  RewindDetails();
  if (AfterInsert) AfterInsert();
}

void DataSet::Edit() {
  CatchUp();
  if (IsPending(state_)) return;
  if (IsEmpty()) return Append();
  const Record& record = *current_;
  BeginPending(dsEdit);
  // A stored record may be shorter than `pending_`; the remaining fields are already blank.
  std::ranges::copy(record, pending_.begin());
}

void DataSet::RequirePending() const {
  if (!IsPending(state_)) throw EDataSetError(Fmt("%s: o dataset não está em modo de edição ou inserção", name_));
}

void DataSet::BeginPending(TDataSetState state) {
  pending_.resize(fields_.size());
  current_ = &pending_;
  state_ = state;
}

// Leaves `pending_` blank for the next record.
DataSet::Record DataSet::TakePending() {
  // Values "7", "", "x", "" give a record of three: the inner blank stays, the trailing one goes.
  const auto last = std::find_if(pending_.rbegin(), pending_.rend(), [](const auto& value) { return !value.empty(); });
  Record record(static_cast<std::size_t>(pending_.rend() - last));
  std::swap_ranges(record.begin(), record.end(), pending_.begin());
  return record;
}

void DataSet::Post() {
  RequirePending();
  if (BeforePost) BeforePost();
  // A record whose key was overwritten leaves the view, which moves the cursor.
  const bool stays_shown = KeyOf(pending_) == ShownKey();
  if (!stays_shown) PostDetails();

  if (std::exchange(state_, dsBrowse) == dsInsert) {
    // The key is read and the number taken before TakePending blanks the record and the table
    // grows.
    records_by_key_[KeyOf(pending_)].push_back(records_.size());
    records_.push_back(TakePending());
    if (shown_ == nullptr) Select();
    if (stays_shown) position_ = RecordCount() - 1;
  } else {
    records_[(*shown_)[position_]] = TakePending();
    // An edited record has to leave its old key's list, whereas an inserted one was never in
    // another.
    if (!stays_shown) Reindex();
  }

  if (stays_shown) {
    current_ = &records_[(*shown_)[position_]];
  } else {
    // If the second of three shown records leaves, the former third takes its position and becomes
    // current.
    MoveTo(position_);
  }
}

void DataSet::PostPending() {
  PostDetails();
  if (IsPending(state_)) Post();
}

void DataSet::PostDetails() {
  for (DataSet* detail : details_) detail->PostPending();
}

void DataSet::Cancel() {
  if (!IsPending(state_)) return;
  // After an insertion the position is one past the end, which MoveTo turns into the last record.
  const std::size_t position = state_ == dsInsert ? RecordCount() : position_;
  DropPending();
  MoveTo(position);
}

// The cursor may still point at `pending_` afterwards, so Cancel and EmptyDataSet reposition it at
// once.
void DataSet::DropPending() {
  for (DataSet* detail : details_) detail->DropPending();
  if (IsPending(state_)) pending_.clear();
  state_ = dsBrowse;
}

void DataSet::EmptyDataSet() {
  DropPending();
  records_.clear();
  records_by_key_.clear();
  Rewind();
}

// --- Moving

void DataSet::First() {
  CatchUp();
  PostPending();
  MoveTo(0);
}

void DataSet::Next() {
  CatchUp();
  PostPending();
  // With three records and position 2, MoveTo(3) stays on 2 and clears `eof_`; it is therefore set
  // afterwards.
  const bool on_last = position_ + 1 >= RecordCount();
  MoveTo(position_ + 1);
  eof_ = on_last;
}

// A position past the end stands for the last record.
void DataSet::MoveTo(std::size_t position) const {
  eof_ = RecordCount() == 0;
  position_ = eof_ ? 0 : std::min(position, RecordCount() - 1);
  current_ = eof_ ? nullptr : &records_[(*shown_)[position_]];
  RewindDetails();
}

// Reading the master's key brings the master up to date first, and that may outdate this dataset
// again: the mark is cleared only after.
void DataSet::Rewind() const {
  Select();
  outdated_ = false;
  // MoveTo asks for RecordCount, which would call Rewind again without end if the mark were still
  // set.
  MoveTo(0);
}

void DataSet::RewindDetails() const {
  for (DataSet* detail : details_) detail->Outdate();
}

// The details of an outdated dataset are outdated already.
void DataSet::Outdate() {
  if (std::exchange(outdated_, true)) return;
  for (DataSet* detail : details_) detail->Outdate();
}

}  // namespace kmr::platform
