#pragma once
// The machinery of the JSON forms: value forms, and member lists that drive the forms of
// records. For use inside the forms library only (it brings in the full JSON header).
//
// A value form says how one C++ type is carried in JSON. It has:
//   Value              the C++ type;
//   text(out, v)       appends compact JSON text;
//   tree<J>(v)         builds a node of a value tree J: nlohmann::json, whose objects print
//                      with their keys in byte order, or nlohmann::ordered_json, which keeps the
//                      order the members were written in;
//   finite(v)          true when every real the form writes is finite;
//   read(j)            reads the value back from a value tree, with the error wording of
//                      base/json_errors.hpp (only instantiated for forms that are read).
//
// A record's form is driven by its member list, Members<T>::list: a tuple of members, each its
// JSON key, a pointer to the data member, the value form and the rule for when it is written.
// The text writer, the tree writer, the finite test and the reader all walk that one list, in
// list order, so a key is spelt once and the renderings cannot drift apart.

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json_errors.hpp"
#include "base/result.hpp"
#include "colour/color.hpp"
#include "forms/colour.hpp"
#include "forms/text_writer.hpp"
#include "geom/vec.hpp"

namespace ovik::forms {

using Json = nlohmann::json;

// ---- single values -----------------------------------------------------------------------------

// A real; in a value tree a NaN or infinite real is null, as JSON has no such numbers.
struct Real {
  using Value = double;
  static void text(std::string& out, double v) { append_json_real(out, v); }
  template <class J>
  static J tree(double v) {
    return std::isfinite(v) ? J(v) : J(nullptr);
  }
  static bool finite(double v) { return std::isfinite(v); }
  static base::Result<double> read(const Json& j) {
    if (!j.is_number()) return base::fail(base::json_errors::invalid_type(j, "f64"));
    return j.get<double>();
  }
};

// A real kept in a value tree as the number it is, NaN included (it prints as null): the form of
// records whose tree is read back whole, where a null would not read as a real.
struct PlainReal : Real {
  template <class J>
  static J tree(double v) {
    return J(v);
  }
};

struct Bool {
  using Value = bool;
  static void text(std::string& out, bool v) { append_json_bool(out, v); }
  template <class J>
  static J tree(bool v) {
    return J(v);
  }
  static bool finite(bool) { return true; }
  static base::Result<bool> read(const Json& j) {
    if (!j.is_boolean()) return base::fail(base::json_errors::invalid_type(j, "a boolean"));
    return j.get<bool>();
  }
};

// How the reader names an integer type in its errors.
template <class I>
inline constexpr std::string_view kIntegerName = std::is_signed_v<I> ? "i64" : "usize";
template <>
inline constexpr std::string_view kIntegerName<std::uint8_t> = "u8";
template <>
inline constexpr std::string_view kIntegerName<std::uint16_t> = "u16";
template <>
inline constexpr std::string_view kIntegerName<std::uint32_t> = "u32";
template <>
inline constexpr std::string_view kIntegerName<std::int16_t> = "i16";
template <>
inline constexpr std::string_view kIntegerName<std::int32_t> = "i32";

// An integer in plain decimal. The reader takes a JSON integer within the type's range; a real,
// even a whole one, is a type error.
template <class I>
struct Integer {
  using Value = I;
  static void text(std::string& out, I v) {
    if constexpr (std::is_signed_v<I>) append_json_int(out, v);
    else append_json_uint(out, v);
  }
  template <class J>
  static J tree(I v) {
    if constexpr (std::is_signed_v<I>) return J(static_cast<std::int64_t>(v));
    else return J(static_cast<std::uint64_t>(v));
  }
  static bool finite(I) { return true; }
  static base::Result<I> read(const Json& j) {
    namespace je = base::json_errors;
    constexpr auto lo = std::numeric_limits<I>::min();
    constexpr auto hi = std::numeric_limits<I>::max();
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(hi)) return base::fail(je::invalid_value(j, kIntegerName<I>));
      return static_cast<I>(u);
    }
    if (j.is_number_integer()) {
      const auto i = j.get<std::int64_t>();
      const bool above = i >= 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(hi);
      if (i < static_cast<std::int64_t>(lo) || above) return base::fail(je::invalid_value(j, kIntegerName<I>));
      return static_cast<I>(i);
    }
    return base::fail(je::invalid_type(j, kIntegerName<I>));
  }
};

// A string. The value tree holds it as the text rendering reads back (json_string_text), so a
// string with invalid UTF-8 prints the same from both renderings.
struct Text {
  using Value = std::string;
  static void text(std::string& out, const std::string& v) { append_json_string(out, v); }
  template <class J>
  static J tree(const std::string& v) {
    return J(json_string_text(v));
  }
  static bool finite(const std::string&) { return true; }
  static base::Result<std::string> read(const Json& j) {
    if (!j.is_string()) return base::fail(base::json_errors::invalid_type(j, "a string"));
    return j.get<std::string>();
  }
};

// A string held in a value tree byte for byte: the form of records whose tree is read back whole.
struct PlainText : Text {
  template <class J>
  static J tree(const std::string& v) {
    return J(v);
  }
};

// The names of an enumeration, indexed by the in-memory code.
template <std::size_t N>
struct NameList {
  std::string_view type;                  // the reader's name of the type, e.g. "enum KnotParam"
  std::array<std::string_view, N> names;
  std::size_t fallback = 0;               // the name written for a code outside the list
};

// Specialised, as a NameList, for every enumeration that has names.
template <class E>
inline constexpr auto kEnumNames = nullptr;

// An enumeration written as its name.
template <class E>
struct Name {
  using Value = E;
  static constexpr const auto& Names = kEnumNames<E>;
  static std::string_view name_of(E v) {
    const auto i = static_cast<std::size_t>(v);
    return i < Names.names.size() ? Names.names[i] : Names.names[Names.fallback];
  }
  static void text(std::string& out, E v) { append_json_string(out, name_of(v)); }
  template <class J>
  static J tree(E v) {
    return J(std::string(name_of(v)));
  }
  static bool finite(E) { return true; }
  static base::Result<E> read(const Json& j) {
    if (!j.is_string()) return base::fail(base::json_errors::invalid_type(j, Names.type));
    const auto& given = j.get_ref<const std::string&>();
    for (std::size_t i = 0; i < Names.names.size(); ++i)
      if (Names.names[i] == given) return static_cast<E>(i);
    return base::fail(base::json_errors::unknown_variant(given, Names.names));
  }
};

// {"x", "y"} and {"x", "y", "z"}. The reader also takes the array [x, y] or [x, y, z]; in an
// object it reports the first coordinate, in order, that is missing or not a number.
template <class V>
struct Coordinates;

template <>
struct Coordinates<geom::Vec2> {
  static constexpr std::array<std::string_view, 2> keys{"x", "y"};
  static constexpr std::string_view name = "Vec2";
  static std::array<double, 2> get(const geom::Vec2& v) { return {v.x, v.y}; }
  static geom::Vec2 make(const std::array<double, 2>& c) { return {c[0], c[1]}; }
};

template <>
struct Coordinates<geom::Vec3> {
  static constexpr std::array<std::string_view, 3> keys{"x", "y", "z"};
  static constexpr std::string_view name = "Vec3";
  static std::array<double, 3> get(const geom::Vec3& v) { return {v.x, v.y, v.z}; }
  static geom::Vec3 make(const std::array<double, 3>& c) { return {c[0], c[1], c[2]}; }
};

template <class V>
struct Point {
  using Value = V;
  using C = Coordinates<V>;
  static constexpr std::size_t N = C::keys.size();

  static void text(std::string& out, const V& v) {
    JsonTextObject o(out);
    const auto c = C::get(v);
    for (std::size_t i = 0; i < N; ++i) append_json_real(o.key(C::keys[i]), c[i]);
    o.end();
  }
  template <class J>
  static J tree(const V& v) {
    J j = J::object();
    const auto c = C::get(v);
    for (std::size_t i = 0; i < N; ++i) j[std::string(C::keys[i])] = Real::tree<J>(c[i]);
    return j;
  }
  static bool finite(const V& v) {
    for (const double d : C::get(v))
      if (!std::isfinite(d)) return false;
    return true;
  }
  static base::Result<V> read(const Json& j);
};

// ---- containers ----------------------------------------------------------------------------------

// The elements of a container in stored order, as an array.
template <class F, class C>
struct Sequence {
  using Value = C;
  static void text(std::string& out, const C& items) {
    JsonTextArray a(out);
    for (const auto& v : items) F::text(a.next(), v);
    a.end();
  }
  template <class J>
  static J tree(const C& items) {
    J a = J::array();
    for (const auto& v : items) a.push_back(F::template tree<J>(v));
    return a;
  }
  static bool finite(const C& items) {
    for (const auto& v : items)
      if (!F::finite(v)) return false;
    return true;
  }
};

// A list of any length.
template <class F>
struct List : Sequence<F, std::vector<typename F::Value>> {
  using Value = std::vector<typename F::Value>;
  static base::Result<Value> read(const Json& j) {
    if (!j.is_array()) return base::fail(base::json_errors::invalid_type(j, "a sequence"));
    Value out;
    out.reserve(j.size());
    for (const auto& e : j) {
      auto v = F::read(e);
      if (!v) return std::unexpected(v.error());
      out.push_back(std::move(*v));
    }
    return out;
  }
};

// A list of a fixed length (written only).
template <class F, std::size_t N>
using FixedList = Sequence<F, std::array<typename F::Value, N>>;

// An optional value: null when it holds none.
template <class F>
struct Nullable {
  using Value = std::optional<typename F::Value>;
  static void text(std::string& out, const Value& v) {
    if (v) F::text(out, *v);
    else append_json_null(out);
  }
  template <class J>
  static J tree(const Value& v) {
    return v ? F::template tree<J>(*v) : J(nullptr);
  }
  static bool finite(const Value& v) { return !v || F::finite(*v); }
  static base::Result<Value> read(const Json& j) {
    if (j.is_null()) return Value{};
    auto v = F::read(j);
    if (!v) return std::unexpected(v.error());
    return Value{std::move(*v)};
  }
};

// ---- colours ---------------------------------------------------------------------------------------

struct Colour {
  using Value = colour::Color;
  static void text(std::string& out, const colour::Color& c) { append_color_json(out, c); }
  template <class J>
  static J tree(const colour::Color& c) {
    if constexpr (std::is_same_v<J, Json>) return color_to_json(c);
    else return J(color_to_json(c));
  }
  static bool finite(const colour::Color&) { return true; }
  static base::Result<colour::Color> read(const Json& j) { return color_from_json(j); }
};

// ---- member lists --------------------------------------------------------------------------------

// When a member is written, and whether a reader needs it.
enum class Presence : std::uint8_t {
  Always,         // always written; the reader requires it
  Optional,       // always written; the reader takes its absence as the record's default
  UnlessEmpty,    // left out when the list or text is empty
  UnlessNone,     // left out when the optional value holds none
  UnlessDefault,  // left out when it equals the member of a default-made record
  When,           // written when the member's own test says so
};

template <class Owner, class F>
struct Member {
  using Form = F;
  using Value = typename F::Value;
  std::string_view key;
  Value Owner::*ptr;
  Presence presence = Presence::Always;
  bool (*test)(const Owner&) = nullptr;
  // A member kept behind accessors instead of as a data member (ptr is then null).
  const Value& (*get)(const Owner&) = nullptr;
  Value& (*set)(Owner&) = nullptr;

  // The member written only when `written` holds for the record.
  constexpr Member when(bool (*written)(const Owner&)) const {
    return Member{key, ptr, Presence::When, written, get, set};
  }

  const Value& value(const Owner& o) const { return ptr ? o.*ptr : get(o); }
  Value& target(Owner& o) const { return ptr ? o.*ptr : set(o); }

  bool written(const Owner& o) const {
    const Value& v = value(o);
    switch (presence) {
      case Presence::UnlessEmpty:
        if constexpr (requires { v.empty(); }) return !v.empty();
        else return true;
      case Presence::UnlessNone:
        if constexpr (requires { v.has_value(); }) return v.has_value();
        else return true;
      case Presence::UnlessDefault: {
        static const Owner defaults{};
        return !(v == value(defaults));
      }
      case Presence::When: return test == nullptr || test(o);
      case Presence::Always:
      case Presence::Optional: break;
    }
    return true;
  }
  bool required() const { return presence == Presence::Always; }
};

// The default value form of a type: reals, booleans, strings, integers, points, colours,
// enumerations with names, records with a member list, and lists and optionals of these.
template <class T>
struct FormOf;

template <class T>
using form_of = typename FormOf<T>::type;

template <class T>
struct Members;

template <class T>
concept HasMembers = requires { Members<T>::list; };

template <class T>
struct Record;

template <>
struct FormOf<double> {
  using type = Real;
};
template <>
struct FormOf<bool> {
  using type = Bool;
};
template <>
struct FormOf<std::string> {
  using type = Text;
};
template <>
struct FormOf<geom::Vec2> {
  using type = Point<geom::Vec2>;
};
template <>
struct FormOf<geom::Vec3> {
  using type = Point<geom::Vec3>;
};
template <>
struct FormOf<colour::Color> {
  using type = Colour;
};
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
struct FormOf<T> {
  using type = Integer<T>;
};
template <class T>
  requires std::is_enum_v<T>
struct FormOf<T> {
  using type = Name<T>;
};
template <class T>
struct FormOf<std::vector<T>> {
  using type = List<form_of<T>>;
};
template <class T, std::size_t N>
struct FormOf<std::array<T, N>> {
  using type = FixedList<form_of<T>, N>;
};
template <class T>
struct FormOf<std::optional<T>> {
  using type = Nullable<form_of<T>>;
};
template <HasMembers T>
struct FormOf<T> {
  using type = Record<T>;
};

// A member with the default form of its type, or with the form F given.
template <class F = void, class Owner, class T>
constexpr auto member(std::string_view key, T Owner::*ptr, Presence presence = Presence::Always) {
  using Form = std::conditional_t<std::is_void_v<F>, form_of<T>, F>;
  static_assert(std::is_same_v<typename Form::Value, T>, "the form must carry the member's type");
  return Member<Owner, Form>{key, ptr, presence, nullptr};
}

// A member read through `get` and changed through `set`, with the default form of its type.
template <class Owner, class T>
constexpr auto member_via(std::string_view key, const T& (*get)(const Owner&), T& (*set)(Owner&),
                          Presence presence = Presence::Always) {
  return Member<Owner, form_of<T>>{key, nullptr, presence, nullptr, get, set};
}

// Calls f with each member of T's list, in order.
template <class T, class Fn>
void for_each_member(Fn&& f) {
  std::apply([&](const auto&... m) { (f(m), ...); }, Members<T>::list);
}

// The members written for v, as "key":value pairs into an object being written.
template <class T>
void append_members(JsonTextObject& o, const T& v) {
  for_each_member<T>([&](const auto& m) {
    if (!m.written(v)) return;
    using F = typename std::decay_t<decltype(m)>::Form;
    F::text(o.key(m.key), m.value(v));
  });
}

// The members written for v, into a tree object.
template <class J, class T>
void put_members(J& j, const T& v) {
  for_each_member<T>([&](const auto& m) {
    if (!m.written(v)) return;
    using F = typename std::decay_t<decltype(m)>::Form;
    j[std::string(m.key)] = F::template tree<J>(m.value(v));
  });
}

// Every real of the members written for v is finite (stopping at the first that is not).
template <class T>
bool members_finite(const T& v) {
  return std::apply(
      [&](const auto&... m) {
        return (... && (!m.written(v) || std::decay_t<decltype(m)>::Form::finite(m.value(v))));
      },
      Members<T>::list);
}

// Reads the members of an object the way a typed record reader does: every present member is
// read in list order (the first error wins), then the first missing required member is reported.
// Unknown keys are skipped; members left out keep the value of a default-made record.
template <class T>
base::Result<T> read_members(const Json& j) {
  namespace je = base::json_errors;
  if (!j.is_object()) return base::fail(je::invalid_type(j, Members<T>::type));
  T out{};
  std::optional<std::string> error;
  std::optional<std::string> missing;
  for_each_member<T>([&](const auto& m) {
    if (error) return;
    const auto it = j.find(m.key);
    if (it == j.end()) {
      if (m.required() && !missing) missing = je::missing_field(m.key);
      return;
    }
    auto v = std::decay_t<decltype(m)>::Form::read(*it);
    if (!v) {
      error = std::move(v.error().message);
      return;
    }
    m.target(out) = std::move(*v);
  });
  if (error) return base::fail(std::move(*error));
  if (missing) return base::fail(std::move(*missing));
  return out;
}

// The form of a record with a member list: an object of its members.
template <class T>
struct Record {
  using Value = T;
  static void text(std::string& out, const T& v) {
    JsonTextObject o(out);
    append_members(o, v);
    o.end();
  }
  template <class J>
  static J tree(const T& v) {
    J j = J::object();
    put_members(j, v);
    return j;
  }
  static bool finite(const T& v) { return members_finite(v); }
  static base::Result<T> read(const Json& j) { return read_members<T>(j); }
};

template <class V>
base::Result<V> Point<V>::read(const Json& j) {
  namespace je = base::json_errors;
  std::array<double, N> c{};
  if (j.is_array()) {
    if (j.size() != N)
      return base::fail(je::invalid_length(
          j.size(), "struct " + std::string(C::name) + " with " + std::to_string(N) + " elements"));
    for (std::size_t i = 0; i < N; ++i) {
      auto v = Real::read(j[i]);
      if (!v) return std::unexpected(v.error());
      c[i] = *v;
    }
    return C::make(c);
  }
  if (!j.is_object()) return base::fail(je::invalid_type(j, "struct " + std::string(C::name)));
  for (std::size_t i = 0; i < N; ++i) {
    const auto it = j.find(C::keys[i]);
    if (it == j.end()) return base::fail(je::missing_field(C::keys[i]));
    auto v = Real::read(*it);
    if (!v) return std::unexpected(v.error());
    c[i] = *v;
  }
  return C::make(c);
}

}  // namespace ovik::forms
