#pragma once
// Environment strings (KAVO, COMSPEC, PROMPT ...).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of the variable, empty when it is not set.
std::string environment(std::string_view name);
std::optional<std::string> environment_if_set(std::string_view name);

}  // namespace platform
