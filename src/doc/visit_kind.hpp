#pragma once
// Calling a function with an entity's kind data, whichever kind it is. It needs every kind's
// definition, so only visitors include this header.

#include <cstdlib>
#include <utility>

#include "doc/entity.hpp"
#include "doc/kinds/all.hpp"

namespace ovik::doc {

namespace detail {
template <class K, class F>
decltype(auto) visit_kind_impl(F&& f, K& k) {
  switch (k.index()) {
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) \
  case KindIndex::I: return f(*k.template get_if<T>());
#include "doc/kinds.def"
  }
  // The holder only ever carries a listed kind.
  std::abort();
}
}  // namespace detail

// Calls f with the kind data (every kind's data type must be accepted by f).
template <class F>
decltype(auto) visit_kind(F&& f, const EntityKind& k) { return detail::visit_kind_impl(std::forward<F>(f), k); }
template <class F>
decltype(auto) visit_kind(F&& f, EntityKind& k) { return detail::visit_kind_impl(std::forward<F>(f), k); }

}  // namespace ovik::doc
