#include "database/group_commit.h"

#include <algorithm>

#include "database/record_io.h"

namespace database {

void GroupCommit::flush(storage::DATAFILE& f) {
  // The header is current already: the record layer writes it with every
  // change of the free chain, and the record count is the file's size.
  if (std::find(pending_.begin(), pending_.end(), &f) == pending_.end()) pending_.push_back(&f);
  if (clock_.tick_ms() - last_ms_ >= interval_ms_) sync_all();
}

namespace {

// Lines written for one record that went to another: they name the file
// that reaches them.
void rename_owner(storage::DATAFILE& descs, const std::vector<std::int32_t>& lines, std::int32_t owner) {
  DESCDATATYPE line;
  for (std::int32_t d : lines) {
    get_record(descs, d, line);
    line.FILEINFORECNUM = owner;
    put_record(descs, d, line);
  }
}

// The held files' records, taken and written together.
std::vector<std::int32_t> add_records(storage::DATAFILE& files, const std::vector<GroupCommit::HeldFile>& held) {
  std::vector<std::uint8_t> records(held.size() * FILEDATATYPE::kRecordLength);
  for (std::size_t i = 0; i < held.size(); ++i) encode(held[i].file, records.data() + i * FILEDATATYPE::kRecordLength);
  const std::vector<std::int32_t> numbers = storage::TAKERECS(files, static_cast<std::int32_t>(held.size()));
  storage::PUTRECS(files, numbers, records.data());
  return numbers;
}

}  // namespace

void GroupCommit::after_lines(storage::DATAFILE& descs, std::string key, std::function<void()> write) {
  held_descs_ = &descs;
  held_.push_back(std::move(write));
  if (!key.empty()) held_keys_.insert(std::move(key));
  if (held_.size() + held_files_.size() >= kMostHeld) write_held();
}

void GroupCommit::after_lines(RecordFiles& db, std::string key, HeldFile file) {
  held_descs_ = &db.descs;
  held_db_ = &db;
  held_files_.push_back(std::move(file));
  if (!key.empty()) held_keys_.insert(std::move(key));
  if (held_.size() + held_files_.size() >= kMostHeld) write_held();
}

std::int32_t GroupCommit::held_record_for(storage::DATAFILE& files) {
  last_held_record_ = last_held_record_ == -1 ? storage::next_record_number(files)
                                              : storage::record_number_after(files, last_held_record_);
  return last_held_record_;
}

namespace {

// The held files' lines, in one write where they follow one another.
void write_lines(storage::DATAFILE& descs, const std::vector<GroupCommit::HeldFile>& held) {
  std::vector<std::int32_t> numbers;
  std::vector<std::uint8_t> bytes;
  for (const GroupCommit::HeldFile& h : held) {
    numbers.insert(numbers.end(), h.lines.begin(), h.lines.end());
    bytes.insert(bytes.end(), h.line_bytes.begin(), h.line_bytes.end());
  }
  storage::PUTRECS(descs, numbers, bytes.data());
}

}  // namespace

void GroupCommit::write_held() {
  if (held_.empty() && held_files_.empty()) return;
  if (!held_files_.empty()) write_lines(held_db_->descs, held_files_);
  storage::FLUSHFILE(*held_descs_);
  // Taken out first: a held write flushes, and a flush may commit.
  std::vector<std::function<void()>> writes = std::move(held_);
  std::vector<HeldFile> files = std::move(held_files_);
  held_.clear();
  held_files_.clear();
  held_keys_.clear();
  last_held_record_ = -1;
  if (!files.empty()) {
    RecordFiles& db = *held_db_;
    const std::vector<std::int32_t> numbers = add_records(db.files, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (numbers[i] != files[i].owner) rename_owner(db.descs, files[i].lines, numbers[i]);
    }
    flush(db.files);
    for (std::size_t i = 0; i < files.size(); ++i) files[i].then(files[i].file, numbers[i]);
  }
  for (const std::function<void()>& write : writes) write();
}

void GroupCommit::sync_all() {
  write_held();
  for (storage::DATAFILE* f : pending_) storage::FLUSHFILE(*f);
  if (!pending_.empty()) ++commits_;
  pending_.clear();
  last_ms_ = clock_.tick_ms();
}

}  // namespace database
