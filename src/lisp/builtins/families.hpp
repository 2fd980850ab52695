#pragma once
// The builtin table in order, as one list per kind: (name, function). The rows of families this
// build does not have yet use `not_available`.

#include <span>

#include "lisp/builtin.hpp"
#include "lisp/value.hpp"

// clang-format off
#define OVIK_LISP_PLAIN_ROWS(X) \
  X("+", b_plus) X("-", b_minus) X("*", b_times) X("/", b_divide) X("REM", b_rem) X("1+", b_one_plus) \
  X("1-", b_one_minus) X("ABS", b_abs) X("MIN", b_min) X("MAX", b_max) X("SQRT", b_sqrt) X("EXP", b_exp) \
  X("LOG", b_log) X("SIN", b_sin) X("COS", b_cos) X("ATAN", b_atan) X("EXPT", b_expt) X("FIX", b_fix) \
  X("FLOAT", b_float) X("GCD", b_gcd) X("LOGAND", b_logand) X("LOGIOR", b_logior) X("LSH", b_lsh) \
  X("~", b_lognot) X("=", b_num_eq) X("/=", b_num_ne) X("<", b_lt) X(">", b_gt) X("<=", b_le) X(">=", b_ge) \
  X("ZEROP", b_zerop) X("MINUSP", b_minusp) X("NUMBERP", b_numberp) \
  X("ATOM", b_atom) X("LISTP", b_listp) X("VL-CONSP", b_consp) X("NULL", b_null) X("NOT", b_null) \
  X("TYPE", b_type) X("EQ", b_eq) X("EQUAL", b_equal) \
  X("CAR", b_car) X("CDR", b_cdr) X("CAAR", b_caar) X("CADR", b_cadr) X("CDAR", b_cdar) X("CDDR", b_cddr) \
  X("CAAAR", b_caaar) X("CAADR", b_caadr) X("CADAR", b_cadar) X("CADDR", b_caddr) X("CDAAR", b_cdaar) \
  X("CDADR", b_cdadr) X("CDDAR", b_cddar) X("CDDDR", b_cdddr) X("CADDDR", b_cadddr) X("CDDDDR", b_cddddr) \
  X("CONS", b_cons) X("LIST", b_list) X("APPEND", b_append) X("REVERSE", b_reverse) X("LENGTH", b_length) \
  X("NTH", b_nth) X("LAST", b_last) X("MEMBER", b_member) X("ASSOC", b_assoc) X("SUBST", b_subst) \
  X("VL-POSITION", b_position) X("VL-REMOVE", b_remove) X("VL-LIST-LENGTH", b_list_length) \
  X("ACAD_STRLSORT", b_strlsort) \
  X("STRCAT", b_strcat) X("STRLEN", b_strlen) X("SUBSTR", b_substr) X("STRCASE", b_strcase) X("ITOA", b_itoa) \
  X("ATOI", b_atoi) X("ATOF", b_atof) X("CHR", b_chr) X("ASCII", b_ascii) X("READ", b_read) \
  X("WCMATCH", b_wcmatch) \
  X("VL-PRIN1-TO-STRING", b_prin1_to_string) X("VL-PRINC-TO-STRING", b_princ_to_string) \
  X("VL-SYMBOL-NAME", b_symbol_name) X("VL-SYMBOLP", b_symbolp) X("VL-STRING-SEARCH", b_string_search) \
  X("VL-STRING-SUBST", b_string_subst) X("VL-STRING-TRIM", b_string_trim) \
  X("VL-STRING-LEFT-TRIM", b_string_left_trim) X("VL-STRING-RIGHT-TRIM", b_string_right_trim) \
  X("VL-STRING-TRANSLATE", b_string_translate) X("VL-STRING->LIST", b_string_to_list) \
  X("VL-LIST->STRING", b_list_to_string) X("VL-FILENAME-BASE", b_filename_base) \
  X("VL-FILENAME-EXTENSION", b_filename_extension) X("VL-FILENAME-DIRECTORY", b_filename_directory) \
  X("POLAR", b_polar) X("DISTANCE", b_distance) X("ANGLE", b_angle) X("INTERS", b_inters) \
  X("FINDFILE", b_findfile) \
  X("VL-CATCH-ALL-ERROR-P", b_catch_all_error_p) X("VL-CATCH-ALL-ERROR-MESSAGE", b_catch_all_error_message) \
  X("VL-LOAD-COM", b_nothing) X("GC", b_nothing) X("REDRAW", b_nothing) \
  X("VER", b_ver)

#define OVIK_LISP_SESSION_ROWS(X) \
  X("PRINC", s_princ) X("PRIN1", s_prin1) X("PRINT", s_print) X("PROMPT", s_prompt) X("TERPRI", s_terpri) \
  X("ALERT", s_alert) \
  X("OPEN", s_open) X("CLOSE", s_close) X("READ-LINE", s_read_line) X("WRITE-LINE", s_write_line) \
  X("APPLY", s_apply) X("MAPCAR", s_mapcar) X("EVAL", s_eval) X("SET", s_set) X("BOUNDP", s_boundp) \
  X("VL-SYMBOL-VALUE", s_symbol_value) X("VL-SORT", s_sort) X("VL-REMOVE-IF", s_remove_if) \
  X("VL-REMOVE-IF-NOT", s_remove_if_not) X("VL-MEMBER-IF", s_member_if) X("VL-EVERY", s_every) \
  X("VL-SOME", s_some) X("VL-CATCH-ALL-APPLY", s_catch_all_apply) X("EXIT", s_exit) X("QUIT", s_exit) \
  X("LOAD", not_available) X("AUTOLOAD", not_available) \
  X("INITGET", not_available) X("GETPOINT", not_available) X("GETCORNER", not_available) \
  X("GETDIST", not_available) X("GETANGLE", not_available) X("GETORIENT", not_available) \
  X("GETREAL", not_available) X("GETINT", not_available) X("GETSTRING", not_available) \
  X("GETKWORD", not_available) X("ENTSEL", not_available) X("NENTSEL", not_available) \
  X("COMMAND", not_available) X("COMMAND-S", not_available) X("VL-CMDF", not_available) \
  X("GETVAR", not_available) X("SETVAR", not_available) \
  X("ENTGET", not_available) X("ENTMAKE", not_available) X("ENTMOD", not_available) X("ENTDEL", not_available) \
  X("ENTLAST", not_available) X("ENTNEXT", not_available) X("ENTUPD", not_available) X("HANDENT", not_available) \
  X("SSGET", not_available) \
  X("SSADD", not_available) X("SSDEL", not_available) X("SSLENGTH", not_available) X("SSNAME", not_available) \
  X("SSMEMB", not_available) X("SSSETFIRST", not_available) X("SSGETFIRST", not_available) \
  X("TBLSEARCH", not_available) X("TBLNEXT", not_available) \
  X("TBLOBJNAME", not_available) X("NAMEDOBJDICT", not_available) X("DICTSEARCH", not_available) \
  X("DICTNEXT", not_available) \
  X("RTOS", not_available) X("ANGTOS", not_available) X("DISTOF", not_available) X("ANGTOF", not_available) \
  X("TRANS", not_available)
// clang-format on

namespace ovik::lisp::builtins {

#define OVIK_LISP_DECLARE_PLAIN(name, fn) LispResult<Value> fn(std::span<const Value> args);
#define OVIK_LISP_DECLARE_SESSION(name, fn) \
  BuiltinOutcome fn(LispContext& context, const Builtin& self, std::span<const Value> args);
OVIK_LISP_PLAIN_ROWS(OVIK_LISP_DECLARE_PLAIN)
OVIK_LISP_SESSION_ROWS(OVIK_LISP_DECLARE_SESSION)
#undef OVIK_LISP_DECLARE_PLAIN
#undef OVIK_LISP_DECLARE_SESSION

}  // namespace ovik::lisp::builtins
