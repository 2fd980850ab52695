#pragma once
// Name: the layer, line-type or plot-style name an entity carries, as one pointer to a shared,
// never-freed copy of the text. A drawing holds a handful of such names on up to millions of
// entities, so each distinct text is kept once for the whole process and an entity holds only
// the pointer; a default line or circle then owns no text of its own.
//
// The table is process-wide rather than per drawing so that every reader of `e.common.layer`
// gets the text without being handed the drawing. It only grows; names are short and few, and
// a name once seen is usually seen again (the next drawing has the same layers).
//
// Texts are kept byte for byte: two names are equal exactly when their texts are (the same
// case-sensitive comparison as std::string), which is a pointer comparison here. Any thread may
// make names at any time.

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ovik::doc {

class Name {
 public:
  // The empty name.
  Name() noexcept;
  Name(std::string_view text);  // NOLINT(google-explicit-constructor): a name is its text
  Name(const std::string& text) : Name(std::string_view(text)) {}
  Name(const char* text) : Name(std::string_view(text)) {}

  Name& operator=(std::string_view text) { return *this = Name(text); }
  Name& operator=(const std::string& text) { return *this = Name(std::string_view(text)); }
  Name& operator=(const char* text) { return *this = Name(std::string_view(text)); }

  const std::string& str() const noexcept { return *text_; }
  operator const std::string&() const noexcept { return *text_; }  // NOLINT
  operator std::string_view() const noexcept { return *text_; }    // NOLINT

  bool empty() const noexcept { return text_->empty(); }
  std::size_t size() const noexcept { return text_->size(); }
  std::size_t length() const noexcept { return text_->size(); }
  const char* c_str() const noexcept { return text_->c_str(); }
  const char* data() const noexcept { return text_->data(); }
  std::string::const_iterator begin() const noexcept { return text_->begin(); }
  std::string::const_iterator end() const noexcept { return text_->end(); }
  char operator[](std::size_t i) const noexcept { return (*text_)[i]; }

  friend bool operator==(const Name& a, const Name& b) noexcept { return a.text_ == b.text_; }
  friend bool operator==(const Name& a, std::string_view b) noexcept { return *a.text_ == b; }
  friend bool operator==(const Name& a, const std::string& b) noexcept { return *a.text_ == b; }
  friend bool operator==(const Name& a, const char* b) noexcept { return *a.text_ == b; }
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) noexcept { return *a.text_ <=> *b.text_; }
  friend std::strong_ordering operator<=>(const Name& a, std::string_view b) noexcept {
    return std::string_view(*a.text_) <=> b;
  }
  friend std::strong_ordering operator<=>(const Name& a, const std::string& b) noexcept { return *a.text_ <=> b; }
  friend std::strong_ordering operator<=>(const Name& a, const char* b) noexcept {
    return std::string_view(*a.text_) <=> std::string_view(b);
  }

  friend std::string operator+(const Name& a, std::string_view b) { return std::string(*a.text_).append(b); }
  friend std::string operator+(std::string_view a, const Name& b) { return std::string(a).append(*b.text_); }
  friend std::string operator+(const Name& a, const std::string& b) { return *a.text_ + b; }
  friend std::string operator+(const std::string& a, const Name& b) { return a + *b.text_; }
  friend std::string operator+(const Name& a, const char* b) { return *a.text_ + b; }
  friend std::string operator+(const char* a, const Name& b) { return a + *b.text_; }

  // nlohmann::json conversions, found by argument-dependent lookup; templates, so this header
  // needs no JSON header.
  template <class Json>
  friend void to_json(Json& j, const Name& n) {
    j = *n.text_;
  }
  template <class Json>
  friend void from_json(const Json& j, Name& n) {
    n = Name(j.template get<std::string>());
  }

 private:
  const std::string* text_;
};

// Writes the text.
std::ostream& operator<<(std::ostream& os, const Name& n);

// The number of distinct texts made into names so far (for measurements and tests).
std::size_t interned_name_count();

}  // namespace ovik::doc

template <>
struct std::hash<ovik::doc::Name> {
  std::size_t operator()(const ovik::doc::Name& n) const noexcept { return std::hash<std::string_view>{}(n); }
};
