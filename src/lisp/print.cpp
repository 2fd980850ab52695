#include "lisp/print.hpp"

#include <fmt/core.h>

#include <cmath>

#include "lisp/builtin.hpp"

namespace ovik::lisp {

namespace {

constexpr unsigned kPrintDepthLimit = 2000;
constexpr std::size_t kPrintElementLimit = 1000000;

void print_string_quoted(std::string& out, const std::string& s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case 27: out += "\\e"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c); break;
    }
  }
  out.push_back('"');
}

void trim_zeros(std::string& s) {
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos) {
    s += ".0";
    return;
  }
  std::size_t end = s.size();
  while (end > dot + 2 && s[end - 1] == '0') --end;
  s.resize(end);
}

bool is_quote_form(const Value& v) {
  if (!v.is_cons()) return false;
  const ConsCell& c = v.cell();
  return c.car.tag() == Tag::Sym && c.car.text() == "QUOTE" && c.cdr.is_cons() && c.cdr.cell().cdr.is_nil();
}

}  // namespace

std::string format_lisp_real(double x) {
  if (std::isnan(x)) return "-1.#IND";
  if (std::isinf(x)) return x > 0 ? "1.#INF" : "-1.#INF";
  if (x == 0) return "0.0";
  const std::string sci = fmt::format("{:.5e}", std::fabs(x));
  const std::size_t e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  if (exponent >= -5 && exponent <= 5) {
    std::string fixed = fmt::format("{:.{}f}", x, 5 - exponent);
    trim_zeros(fixed);
    return fixed;
  }
  std::string mantissa = sci.substr(0, e);
  trim_zeros(mantissa);
  return fmt::format("{}{}e{}{:03}", x < 0 ? "-" : "", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
}

void lisp_print(std::string& out, const Value& value, bool quoted, unsigned depth) {
  if (out.size() > kStringLimit) return;
  if (depth > kPrintDepthLimit) {
    out += "...";
    return;
  }
  switch (value.tag()) {
    case Tag::Nil: out += "nil"; break;
    case Tag::Int: fmt::format_to(std::back_inserter(out), "{}", value.as_int()); break;
    case Tag::Real: out += format_lisp_real(value.as_real()); break;
    case Tag::Str:
      if (quoted) {
        print_string_quoted(out, value.text());
      } else {
        out += value.text();
      }
      break;
    case Tag::Sym: out += value.text(); break;
    case Tag::Ename: fmt::format_to(std::back_inserter(out), "<Entity name: {:x}>", value.handle()); break;
    case Tag::Pickset: fmt::format_to(std::back_inserter(out), "<Selection set: {:x}>", value.pickset().number); break;
    case Tag::File: fmt::format_to(std::back_inserter(out), "#<FILE {:x}>", value.file_number()); break;
    case Tag::Subr: fmt::format_to(std::back_inserter(out), "#<SUBR @0 {}>", value.builtin()->name); break;
    case Tag::Usubr: {
      const Value& name = value.function().name;
      fmt::format_to(std::back_inserter(out), "#<USUBR {}>", name.is_nil() ? std::string("-lambda-") : name.text());
      break;
    }
    case Tag::List: {
      if (is_quote_form(value)) {
        out.push_back('\'');
        lisp_print(out, value.cell().cdr.cell().car, quoted, depth + 1);
        break;
      }
      out.push_back('(');
      lisp_print(out, value.cell().car, quoted, depth + 1);
      if (out.size() > kStringLimit) {
        out += " ...)";
        break;
      }
      const Value* rest = &value.cell().cdr;
      std::size_t written = 0;
      bool cut = false;
      while (rest->is_cons()) {
        out.push_back(' ');
        lisp_print(out, rest->cell().car, quoted, depth + 1);
        rest = &rest->cell().cdr;
        if (++written == kPrintElementLimit || out.size() > kStringLimit) {
          out += " ...)";
          cut = true;
          break;
        }
      }
      if (cut) break;
      if (!rest->is_nil()) {
        out += " . ";
        lisp_print(out, *rest, quoted, depth + 1);
      }
      out.push_back(')');
      break;
    }
  }
}

std::string_view cut_at_char_boundary(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string print_lisp_value_capped(const Value& value, bool quoted) {
  std::string out;
  lisp_print(out, value, quoted, 0);
  if (out.size() > kStringLimit) out.resize(cut_at_char_boundary(out).size());
  return out;
}

LispError bad_argument_error(std::string_view word, const Value& value) {
  return LispError{fmt::format("bad argument type: {}: {}", word, print_lisp_value_capped(value, true)), 0};
}

}  // namespace ovik::lisp
