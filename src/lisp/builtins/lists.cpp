// Lists: taken apart, built and searched; nothing changes a list in place. Searches compare
// with EQUAL (fuzz 0), a fresh budget per element.

#include <algorithm>

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"
#include "lisp/builtins/unicode.hpp"

namespace ovik::lisp::builtins {

namespace {

// The car/cdr walk; the path's letters apply from the last to the first.
LispResult<Value> car_cdr_path(std::span<const Value> args, std::string_view path) {
  OVIK_TRY(check_count(args, 1, 1));
  Value cur = args[0];
  for (std::size_t i = path.size(); i-- > 0;) {
    if (!cur.is_nil() && !cur.is_cons()) return bad_argument("consp", cur);
    cur = path[i] == 'a' ? value_car(cur) : value_cdr(cur);
  }
  return cur;
}

std::int32_t capped_count(std::size_t n) { return static_cast<std::int32_t>(std::min<std::size_t>(n, 2147483647)); }

}  // namespace

LispResult<Value> b_car(std::span<const Value> a) { return car_cdr_path(a, "a"); }
LispResult<Value> b_cdr(std::span<const Value> a) { return car_cdr_path(a, "d"); }
LispResult<Value> b_caar(std::span<const Value> a) { return car_cdr_path(a, "aa"); }
LispResult<Value> b_cadr(std::span<const Value> a) { return car_cdr_path(a, "ad"); }
LispResult<Value> b_cdar(std::span<const Value> a) { return car_cdr_path(a, "da"); }
LispResult<Value> b_cddr(std::span<const Value> a) { return car_cdr_path(a, "dd"); }
LispResult<Value> b_caaar(std::span<const Value> a) { return car_cdr_path(a, "aaa"); }
LispResult<Value> b_caadr(std::span<const Value> a) { return car_cdr_path(a, "aad"); }
LispResult<Value> b_cadar(std::span<const Value> a) { return car_cdr_path(a, "ada"); }
LispResult<Value> b_caddr(std::span<const Value> a) { return car_cdr_path(a, "add"); }
LispResult<Value> b_cdaar(std::span<const Value> a) { return car_cdr_path(a, "daa"); }
LispResult<Value> b_cdadr(std::span<const Value> a) { return car_cdr_path(a, "dad"); }
LispResult<Value> b_cddar(std::span<const Value> a) { return car_cdr_path(a, "dda"); }
LispResult<Value> b_cdddr(std::span<const Value> a) { return car_cdr_path(a, "ddd"); }
LispResult<Value> b_cadddr(std::span<const Value> a) { return car_cdr_path(a, "addd"); }
LispResult<Value> b_cddddr(std::span<const Value> a) { return car_cdr_path(a, "dddd"); }

LispResult<Value> b_cons(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  return make_cons(args[0], args[1]);
}

LispResult<Value> b_list(std::span<const Value> args) { return list_from_values(args); }

LispResult<Value> b_append(std::span<const Value> args) {
  std::vector<Value> items;
  for (const Value& a : args) {
    if (!is_proper_list(a)) return bad_argument("listp", a);
    std::vector<Value> more = list_to_values(a);
    OVIK_TRY(check_list_cells(items.size() + more.size()));
    for (Value& v : more) items.push_back(std::move(v));
  }
  return list_from_values(items);
}

LispResult<Value> b_reverse(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return bad_argument("listp", args[0]);
  std::vector<Value> items = list_to_values(args[0]);
  std::reverse(items.begin(), items.end());
  return list_from_values(items);
}

LispResult<Value> b_length(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return bad_argument("listp", args[0]);
  std::size_t n = 0;
  ListIter it(args[0]);
  while (it.next()) ++n;
  return Value::integer(capped_count(n));
}

LispResult<Value> b_list_length(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return Value();
  std::size_t n = 0;
  ListIter it(args[0]);
  while (it.next()) ++n;
  return Value::integer(capped_count(n));
}

LispResult<Value> b_nth(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<std::int32_t> index = int_arg(args[0]);
  if (!index) return std::unexpected(index.error());
  if (*index < 0) return Value();
  std::int64_t i = 0;
  ListIter it(args[1]);
  while (const Value* e = it.next()) {
    if (i++ == *index) return *e;
  }
  return Value();
}

LispResult<Value> b_last(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return bad_argument("listp", args[0]);
  Value last;
  ListIter it(args[0]);
  while (const Value* e = it.next()) last = *e;
  return last;
}

LispResult<Value> b_member(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  const Value* cur = &args[1];
  while (cur->is_cons()) {
    count_walk_step();
    if (lisp_equal(args[0], cur->cell().car)) return *cur;
    cur = &cur->cell().cdr;
  }
  return Value();
}

LispResult<Value> b_assoc(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  ListIter it(args[1]);
  while (const Value* e = it.next()) {
    if (e->is_cons() && lisp_equal(args[0], e->cell().car)) return *e;
  }
  return Value();
}

LispResult<Value> b_subst(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 3, 3));
  if (!is_proper_list(args[2])) return lisp_equal(args[2], args[1]) ? args[0] : args[2];
  std::vector<Value> items = list_to_values(args[2]);
  for (Value& v : items) {
    if (lisp_equal(v, args[1])) v = args[0];
  }
  return list_from_values(items);
}

LispResult<Value> b_position(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  std::int64_t i = 0;
  ListIter it(args[1]);
  while (const Value* e = it.next()) {
    if (lisp_equal(args[0], *e)) return Value::integer(static_cast<std::int32_t>(std::min<std::int64_t>(i, 2147483647)));
    ++i;
  }
  return Value();
}

LispResult<Value> b_remove(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  if (!is_proper_list(args[1])) return bad_argument("listp", args[1]);
  std::vector<Value> kept;
  ListIter it(args[1]);
  while (const Value* e = it.next()) {
    if (!lisp_equal(args[0], *e)) kept.push_back(*e);
  }
  return list_from_values(kept);
}

LispResult<Value> b_strlsort(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return bad_argument("listp", args[0]);
  std::vector<Value> items = list_to_values(args[0]);
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].tag() != Tag::Str) return bad_argument("stringp", items[i]);
    keys.emplace_back(unicode_lower(items[i].text()), i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Value> sorted;
  sorted.reserve(items.size());
  for (const auto& k : keys) sorted.push_back(items[k.second]);
  return list_from_values(sorted);
}

}  // namespace ovik::lisp::builtins
