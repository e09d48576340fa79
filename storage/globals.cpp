/*
 * Holds the storage layer's process-wide state: the last result and its code, the manager flag and
 * the input/output counters.
 */
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace storage {

bool OK = true;
std::uint16_t TASTATUS = 0;

namespace {
bool g_manager = false;
IoCounters g_counters;
}  // namespace

void set_manager_program(bool manager) { g_manager = manager; }
bool is_manager_program() { return g_manager; }
IoCounters& io_counters() { return g_counters; }

}  // namespace storage
