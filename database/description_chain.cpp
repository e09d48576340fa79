#include "database/description_chain.h"

#include <cassert>
#include <cstdint>

#include "database/record_io.h"
#include "database/records.h"

namespace database {

namespace {

// Walks the chain within its bounds, calling `each` with every record.
template <class Each>
void walk(storage::DATAFILE& descs, std::int32_t first, Each each, std::size_t limit = SIZE_MAX) {
  const std::int32_t records = storage::FILELEN(descs);
  DESCDATATYPE line;
  std::int32_t steps = 0;
  for (std::int32_t d = first; d > 0 && d < records && steps < records && static_cast<std::size_t>(steps) < limit;
       d = line.NEXTDESCRECNUM, ++steps) {
    get_record(descs, d, line);
    each(d, line);
  }
}

}  // namespace

std::int32_t add_described_file(RecordFiles& db, FILEDATATYPE& f, const std::vector<std::string>& lines,
                                const std::function<void(storage::DATAFILE&)>& commit) {
  const std::vector<std::string> texts = lines.empty() ? std::vector<std::string>{""} : lines;
  // The lines name their file before it exists: the record it will take.
  const std::int32_t owner = storage::next_record_number(db.files);
  // Last line first, so that each line knows the record of the next.
  std::int32_t next = -1;
  for (std::size_t i = texts.size(); i-- > 0;) next = add_record(db.descs, DESCDATATYPE{texts[i], next, owner});
  commit(db.descs);
  f.DESCRECNUM = next;
  const std::int32_t n = add_record(db.files, f);
  assert(n == owner);
  commit(db.files);
  return n;
}

void add_described_file_held(RecordFiles& db, FILEDATATYPE f, const std::vector<std::string>& lines,
                             GroupCommit& commit, std::string key,
                             std::function<void(const FILEDATATYPE&, std::int32_t)> then) {
  const std::vector<std::string> texts = lines.empty() ? std::vector<std::string>{""} : lines;
  const std::int32_t owner = commit.held_record_for(db.files);
  // The numbers first, so that each line names the next; the lines are
  // written with the held files' others, before the sync.
  const std::vector<std::int32_t> chain = storage::TAKERECS(db.descs, static_cast<std::int32_t>(texts.size()));
  std::vector<std::uint8_t> records(texts.size() * DESCDATATYPE::kRecordLength);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::int32_t next = i + 1 < texts.size() ? chain[i + 1] : -1;
    encode(DESCDATATYPE{texts[i], next, owner}, records.data() + i * DESCDATATYPE::kRecordLength);
  }
  f.DESCRECNUM = chain.front();
  commit.after_lines(db, std::move(key),
                     GroupCommit::HeldFile{std::move(f), chain, std::move(records), owner, std::move(then)});
}

void release_description_line(storage::DATAFILE& descs, std::int32_t r) {
  DESCDATATYPE d;
  get_record(descs, r, d);
  d.DESCR.clear();
  d.NEXTDESCRECNUM = -1;
  put_record(descs, r, d);
  storage::DELETEREC(descs, r);
}

std::vector<std::int32_t> description_chain(storage::DATAFILE& descs, std::int32_t first) {
  std::vector<std::int32_t> chain;
  walk(descs, first, [&](std::int32_t d, const DESCDATATYPE&) { chain.push_back(d); });
  return chain;
}

std::vector<std::string> description_texts(storage::DATAFILE& descs, std::int32_t first, std::size_t limit) {
  std::vector<std::string> texts;
  walk(descs, first, [&](std::int32_t, const DESCDATATYPE& line) { texts.push_back(line.DESCR); }, limit);
  return texts;
}

}  // namespace database
