#pragma once
// The wildcard matcher of WCMATCH for callers that need a plain answer (selection filters): a
// pattern too complex to decide counts as no match.

#include <string_view>

namespace ovik::lisp::builtins {

bool wcmatch_matches(std::string_view text, std::string_view pattern);

}  // namespace ovik::lisp::builtins
