#include "dxf/release.hpp"

#include <array>

#include "base/strings.hpp"

namespace ovik::dxf {

namespace {

constexpr std::array<std::string_view, 6> kAcNames = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
constexpr std::array<std::string_view, 6> kYearNames = {"2000", "2004", "2007", "2010", "2013", "2018"};

std::optional<DxfVersion> exact_ac_name(std::string_view t) noexcept {
  if (t.size() != 6) return std::nullopt;
  for (std::size_t i = 0; i < kAcNames.size(); ++i)
    if (base::iequals_ascii(t, kAcNames[i])) return DxfVersion(i);
  return std::nullopt;
}

}  // namespace

std::string_view dxf_version_ac_name(DxfVersion v) noexcept { return kAcNames[std::size_t(v) % 6]; }
std::string_view dxf_version_year_name(DxfVersion v) noexcept { return kYearNames[std::size_t(v) % 6]; }

std::optional<DxfVersion> parse_dxf_version(std::string_view text) noexcept {
  const std::string_view t = base::trim(text);
  if (const auto v = exact_ac_name(t)) return v;
  if (t.size() < 3 || !base::istarts_with_ascii(t, "AC")) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + std::uint64_t(c - '0');
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  if (n < 1018) return DxfVersion::AC1015;
  if (n < 1021) return DxfVersion::AC1018;
  if (n < 1024) return DxfVersion::AC1021;
  if (n < 1027) return DxfVersion::AC1024;
  if (n < 1032) return DxfVersion::AC1027;
  return DxfVersion::AC1032;
}

std::optional<DxfVersion> parse_release_name(std::string_view text) noexcept {
  std::string_view t = base::trim(text);
  if (t.empty()) return std::nullopt;
  if (t.size() == 6) return exact_ac_name(t);
  if (t[0] == 'R' || t[0] == 'r') t.remove_prefix(1);
  if (t.size() != 4) return std::nullopt;
  for (std::size_t i = 0; i < kYearNames.size(); ++i)
    if (t == kYearNames[i]) return DxfVersion(i);
  return std::nullopt;
}

}  // namespace ovik::dxf
