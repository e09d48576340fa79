#pragma once
// Checks every invariant between the records and the keys of a closed
// database: each index holds exactly the items its records call for (and is
// a sound tree), description chains end and point back to their file,
// nothing freed or marked "X" is keyed, every description record belongs to
// one chain, and backed-up files are listed on their floppy. Each violation
// is one line naming the file and the record.

#include <string>
#include <vector>

namespace testing_support {

std::vector<std::string> check_database(const std::string& program_dir);

}  // namespace testing_support
