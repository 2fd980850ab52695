#pragma once
// A streaming XML writer into memory: start tags with attributes, character data and end tags
// in document order; escaping, the open elements and their closing order are the writer's. No
// declaration, comments or document type are written. Characters XML 1.0 does not allow are
// dropped. Compact (no white space at all between tags) unless an indentation unit is given.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::xml {

// Appends `s` as an attribute value's text: tab, line feed and carriage return as character
// references, " & < > as entities, the apostrophe as it is.
void escape_attribute_value(std::string& out, std::string_view s);
// Appends `s` as character data: & < > as entities, carriage return as "&#13;".
void escape_text(std::string& out, std::string_view s);

// A sink that escapes attribute text bit by bit as it arrives.
class AttributeEscaper {
 public:
  explicit AttributeEscaper(std::string& out) : out_(&out) {}
  AttributeEscaper& operator<<(std::string_view s) {
    escape_attribute_value(*out_, s);
    return *this;
  }
  AttributeEscaper& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::integral I>
    requires(!std::same_as<I, char> && !std::same_as<I, bool>)
  AttributeEscaper& operator<<(I v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_->append(buf, r.ptr);
    return *this;
  }
  // Writes straight into the output: for values the caller knows need no escaping (digits,
  // signs, points).
  std::string& raw() { return *out_; }

 private:
  std::string* out_;
};

// A value that can write itself into an attribute: `void write_xml(AttributeEscaper&) const`.
template <class T>
concept XmlValue = requires(const T& v, AttributeEscaper& e) { v.write_xml(e); };

class XmlWriter;

// A start tag begun but not finished: add attributes, then `open` or `close_empty`.
class ElementStart {
 public:
  ElementStart& attribute(std::string_view name, std::string_view value);
  template <XmlValue V>
  ElementStart& attribute(std::string_view name, const V& value) {
    begin_attribute(name);
    AttributeEscaper e(out());
    value.write_xml(e);
    end_attribute();
    return *this;
  }
  template <std::integral I>
    requires(!std::same_as<I, char> && !std::same_as<I, bool>)
  ElementStart& attribute(std::string_view name, I value) {
    begin_attribute(name);
    AttributeEscaper(out()) << value;
    end_attribute();
    return *this;
  }
  // An attribute whose value the callback writes into the escaper.
  template <class F>
    requires std::invocable<F, AttributeEscaper&>
  ElementStart& attribute_with(std::string_view name, F&& write) {
    begin_attribute(name);
    AttributeEscaper e(out());
    write(e);
    end_attribute();
    return *this;
  }
  void open();
  void close_empty();

 private:
  friend class XmlWriter;
  ElementStart(XmlWriter& w, std::string_view name) : writer_(&w), name_(name) {}
  std::string& out();
  void begin_attribute(std::string_view name);
  void end_attribute();
  XmlWriter* writer_;
  std::string_view name_;
};

class XmlWriter {
 public:
  explicit XmlWriter(std::optional<std::string> indent = std::nullopt) : indent_(std::move(indent)) {}

  ElementStart start_element(std::string_view name);
  void text(std::string_view s);
  // Closes the innermost open element; nothing when none is open.
  void end_element();
  // Closes every open element, innermost first, and gives the document.
  std::string finish() &&;

  std::size_t depth() const noexcept { return open_starts_.size(); }
  std::string& buffer() { return out_; }

 private:
  friend class ElementStart;
  void write_indent(std::size_t depth);
  std::string out_;
  std::string open_names_;
  std::vector<std::size_t> open_starts_;
  std::optional<std::string> indent_;
};

}  // namespace ovik::xml
