#pragma once
// Header variables: the named settings every drawing carries (written in DXF with a leading
// "$"). Names are normalised on every access: all leading "$" are dropped and ASCII letters are
// upper-cased, so "$clayer", "CLAYER" and "$$Clayer" are one variable. An absent variable is
// never an error: typed reads fall back to the caller's default.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "geom/vec.hpp"

namespace ovik::doc {

// Integer, real, text or point (x, y, z).
using HeaderValue = std::variant<std::int64_t, double, std::string, geom::Vec3>;

// Normalised name -> value, ordered by the bytes of the name.
using HeaderMap = std::map<std::string, HeaderValue, std::less<>>;

std::string normalize_header_name(std::string_view name);

const HeaderValue* header_var(const HeaderMap& header, std::string_view name);
void set_header_var(HeaderMap& header, std::string_view name, HeaderValue value);
std::optional<HeaderValue> remove_header_var(HeaderMap& header, std::string_view name);

void set_header_text(HeaderMap& header, std::string_view name, std::string text);
void set_header_real(HeaderMap& header, std::string_view name, double value);
void set_header_int(HeaderMap& header, std::string_view name, std::int64_t value);

// Integer: itself. Real: rounded half away from zero and saturated (none when not finite).
// Text: trimmed, then an optional sign and decimal digits only. Point: none.
std::optional<std::int64_t> header_value_as_int(const HeaderValue& value);
// Integer and real as a real; a trimmed text read as a decimal real (infinity and not-a-number
// included); none for an unreadable text and for a point.
std::optional<double> header_value_as_real(const HeaderValue& value);
// How a value is shown in reports: 12, 1.5000, "text", 1.0000,2.5000,0.0000.
std::string header_value_text(const HeaderValue& value);

std::int64_t header_int(const HeaderMap& header, std::string_view name, std::int64_t fallback);
// The fallback also when the value read is not finite.
double header_real(const HeaderMap& header, std::string_view name, double fallback);
// Only a text value is returned; numbers are not turned into text.
std::string header_text(const HeaderMap& header, std::string_view name, std::string_view fallback);
std::optional<geom::Vec3> header_point(const HeaderMap& header, std::string_view name);

struct HeaderView {
  double x = 0.0;
  double y = 0.0;
  double size = 0.0;
  friend bool operator==(const HeaderView&, const HeaderView&) = default;
};

// VIEWCTR and VIEWSIZE, when the centre is finite and the size finite and above 1e-9.
std::optional<HeaderView> header_view(const HeaderMap& header);
// Stores VIEWCTR (x, y, 0) and VIEWSIZE; ignored unless all are finite and size > 1e-9.
void set_header_view(HeaderMap& header, double x, double y, double size);

// GRIDUNIT when both components are finite and not negative, else (0.5, 0.5).
geom::Vec2 grid_unit(const HeaderMap& header);
// SNAPUNIT when both components are finite and positive, else (0.5, 0.5).
geom::Vec2 snap_unit(const HeaderMap& header);

HeaderMap imperial_header_defaults();
HeaderMap metric_header_defaults();

// A drawing's header: shared between copies of the drawing (undo snapshots, the drawing being
// saved) and copied only when one of them changes it, so taking a snapshot stays cheap. Reads
// see it as a `const HeaderMap&`; the setters above accept it directly.
class SharedHeader {
 public:
  SharedHeader() : p_(std::make_shared<HeaderMap>()) {}
  SharedHeader(HeaderMap m) : p_(std::make_shared<HeaderMap>(std::move(m))) {}  // NOLINT: implicit
  SharedHeader& operator=(HeaderMap m) {
    p_ = std::make_shared<HeaderMap>(std::move(m));
    return *this;
  }

  const HeaderMap& get() const noexcept { return *p_; }
  operator const HeaderMap&() const noexcept { return *p_; }  // NOLINT: implicit by design
  // The map for changing, copied first when another drawing shares it.
  HeaderMap& mut() {
    if (p_.use_count() > 1) p_ = std::make_shared<HeaderMap>(*p_);
    return *p_;
  }
  bool shares_with(const SharedHeader& o) const noexcept { return p_ == o.p_; }

  bool empty() const noexcept { return p_->empty(); }
  std::size_t size() const noexcept { return p_->size(); }
  HeaderMap::const_iterator begin() const noexcept { return p_->begin(); }
  HeaderMap::const_iterator end() const noexcept { return p_->end(); }
  HeaderMap::const_iterator find(std::string_view name) const { return p_->find(name); }
  bool contains(std::string_view name) const { return p_->find(name) != p_->end(); }

  friend bool operator==(const SharedHeader& a, const SharedHeader& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }
  friend bool operator==(const SharedHeader& a, const HeaderMap& b) { return *a.p_ == b; }

 private:
  std::shared_ptr<HeaderMap> p_;
};

inline void set_header_var(SharedHeader& h, std::string_view name, HeaderValue value) {
  set_header_var(h.mut(), name, std::move(value));
}
inline std::optional<HeaderValue> remove_header_var(SharedHeader& h, std::string_view name) {
  return remove_header_var(h.mut(), name);
}
inline void set_header_text(SharedHeader& h, std::string_view name, std::string text) {
  set_header_text(h.mut(), name, std::move(text));
}
inline void set_header_real(SharedHeader& h, std::string_view name, double value) { set_header_real(h.mut(), name, value); }
inline void set_header_int(SharedHeader& h, std::string_view name, std::int64_t value) {
  set_header_int(h.mut(), name, value);
}
inline void set_header_view(SharedHeader& h, double x, double y, double size) { set_header_view(h.mut(), x, y, size); }

}  // namespace ovik::doc
