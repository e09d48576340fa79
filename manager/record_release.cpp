/*
 * Blanks a description record on disk while its slot is still in use, and only then frees the
 * slot.
 */
#include "manager/record_release.h"

#include "database/record_io.h"
#include "database/records.h"

namespace manager {

void release_description_record(storage::DATAFILE& descs, std::int32_t r) {
  database::DESCDATATYPE d;
  database::get_record(descs, r, d);
  d.DESCR.clear();
  d.NEXTDESCRECNUM = -1;
  database::put_record(descs, r, d);
  storage::DELETEREC(descs, r);
}

}  // namespace manager
