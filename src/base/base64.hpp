#pragma once
// Base64 as RFC 4648 defines it: the standard alphabet ("+", "/") or the URL-safe one ("-",
// "_"), with or without "=" padding.

#include <string>
#include <string_view>

namespace ovik::base {

std::string encode_base64(std::string_view bytes, bool url_safe = false, bool padding = true);

}  // namespace ovik::base
