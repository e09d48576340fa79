#pragma once
// DOS file names: the 8.3 form and the wildcard rules of a directory search.

#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

// The DOS name (upper case) of a name on the host disk, or nullopt when the
// name is not a valid 8.3 name and DOS would never see it: 1 to 8 name
// characters, optionally a dot and 1 to 3 extension characters, each from
// letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and the code page 437
// characters above 127. The host name is read as code page 437 first
// (cp437_from_host): a UTF-8 name as the characters it spells, other bytes as
// they stand. Only ASCII letters change case, as on DOS.
std::optional<std::string> dos_name_of(std::string_view host_name);

bool has_wildcards(std::string_view pattern);

// DOS wildcard match of a name against a pattern, case-insensitive. The
// pattern is compared field by field in the 8+3 form: "?" matches any
// character or the end of a field, "*" fills the rest of its field with "?".
// A pattern without a dot has an empty extension ("*." and "FOO" match only
// names without extension); the pattern "*" alone matches every name.
bool matches_pattern(std::string_view pattern, std::string_view dos_name);

}  // namespace platform::fs
