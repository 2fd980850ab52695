#pragma once
// The keys under which table records and classes are stored: names upper-cased by the full
// Unicode mapping, without locale (so "Straße" and "STRASSE" are one key).

#include <string>
#include <string_view>

namespace dravelin {

// The full Unicode upper case of a UTF-8 text. Bytes that are not valid UTF-8 are kept as they
// are, so different texts never meet on a replacement character.
std::string unicode_upper(std::string_view text);

// Whether `key` is the key of a record called `name`: the name's upper case itself, or that
// followed by a NUL character and anything (the derived keys that keep duplicate names apart).
bool key_matches_name(std::string_view key, std::string_view name);

}  // namespace dravelin
