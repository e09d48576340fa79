#include "database/description_chain.h"

#include "database/record_io.h"
#include "database/records.h"

namespace database {

std::vector<std::int32_t> description_chain(storage::DATAFILE& descs, std::int32_t first) {
  std::vector<std::int32_t> chain;
  const std::int32_t records = storage::FILELEN(descs);
  DESCDATATYPE line;
  for (std::int32_t d = first; d > 0 && d < records && chain.size() < static_cast<std::size_t>(records);
       d = line.NEXTDESCRECNUM) {
    chain.push_back(d);
    get_record(descs, d, line);
  }
  return chain;
}

}  // namespace database
