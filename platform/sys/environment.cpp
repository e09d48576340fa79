/*
 * Looks variables up with getenv, copying the name first because a string_view need not end in a
 * null character.
 */
#include "platform/sys/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> environment_if_set(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string environment(std::string_view name) { return environment_if_set(name).value_or(""); }

}  // namespace platform
