#pragma once
// Appending compact JSON text straight into a byte buffer, for the text renderings of the JSON
// forms. The text is exactly what the JSON value tree prints for the same content: reals in the
// shortest form that reads back, always with a fraction or an exponent (1 is 1.0, 1e16 is
// 1e+16), a real that is NaN or infinite as null, and strings with the standard escapes
// (invalid UTF-8 replaced by U+FFFD).

#include <cstdint>
#include <string>
#include <string_view>

namespace ovik::forms {

void append_json_real(std::string& out, double v);
void append_json_uint(std::string& out, std::uint64_t v);
void append_json_int(std::string& out, std::int64_t v);
void append_json_bool(std::string& out, bool v);
void append_json_null(std::string& out);
void append_json_string(std::string& out, std::string_view s);
// The text a string holds once written by append_json_string and read back: every byte that
// does not start a valid UTF-8 sequence replaced by U+FFFD. The value trees of the forms hold
// their strings this way, so both renderings print the same.
std::string json_string_text(std::string_view s);

// Writes "{" and then members "key":value separated by commas; end() writes "}".
class JsonTextObject {
 public:
  explicit JsonTextObject(std::string& out) : out_(out) { out_.push_back('{'); }
  // Writes the separator and the key; the caller appends the value.
  std::string& key(std::string_view name);
  void end() { out_.push_back('}'); }

 private:
  std::string& out_;
  bool first_ = true;
};

// The same for "[" ... "]".
class JsonTextArray {
 public:
  explicit JsonTextArray(std::string& out) : out_(out) { out_.push_back('['); }
  // Writes the separator; the caller appends the element.
  std::string& next();
  void end() { out_.push_back(']'); }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace ovik::forms
