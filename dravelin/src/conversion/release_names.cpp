#include "dravelin/src/conversion/release_names.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/strings.hpp"

namespace dravelin {
namespace {

struct WritableRelease {
  std::string_view name;
  CadVersion version;
  std::string_view year;
};

constexpr std::array<WritableRelease, 6> kWritable{{
    {"AC1015", CadVersion::AC1015, "2000"},
    {"AC1018", CadVersion::AC1018, "2004"},
    {"AC1021", CadVersion::AC1021, "2007"},
    {"AC1024", CadVersion::AC1024, "2010"},
    {"AC1027", CadVersion::AC1027, "2013"},
    {"AC1032", CadVersion::AC1032, "2018"},
}};

}  // namespace

std::expected<CadVersion, std::string> parse_dwg_version(std::string_view text) {
  const std::string key = ovik::base::to_ascii_upper(ovik::base::trim(text));
  for (const WritableRelease& r : kWritable)
    if (key == r.name) return r.version;
  return std::unexpected(dwg_version_error_text(text));
}

std::string dwg_version_error_text(std::string_view text) {
  std::string out = "DWG version `";
  out += text;
  out += "` can't be written (this bridge writes ";
  for (std::size_t i = 0; i < kWritable.size(); ++i) {
    if (i > 0) out += ", ";
    out += kWritable[i].year;
  }
  out += ")";
  return out;
}

std::string format_megabytes(std::uint64_t bytes) {
  // The choice between one decimal and none is made before rounding, so 99.95 MB reads
  // "100.0 MB"; printf rounds an exact tie to even under the default rounding mode.
  const double mb = static_cast<double>(bytes) * 0x1p-20;
  char buf[48];
  std::snprintf(buf, sizeof buf, mb >= 100.0 ? "%.0f MB" : "%.1f MB", mb);
  return buf;
}

}  // namespace dravelin
