#include "dravelin/src/conversion/dxf_classes_scan.hpp"

#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"

namespace dravelin {
namespace {

using Groups = std::vector<std::pair<std::int32_t, std::string>>;

constexpr std::size_t kMostClasses = 32'268;

const std::string* first_of(const Groups& groups, std::int32_t code) {
  for (const auto& [c, v] : groups)
    if (c == code) return &v;
  return nullptr;
}

std::optional<std::int64_t> read_number(std::string_view text) {
  return ovik::base::parse_int_text(ovik::base::trim(text));
}

}  // namespace

std::variant<DxfPairCursor, BinaryDxf> open_dxf_pairs(std::string_view dxf) {
  if (dxf.size() >= 18 && dxf.starts_with("AutoCAD Binary DXF")) return BinaryDxf{};
  DxfPairCursor cursor(dxf);
  const auto acadver = find_header_value(dxf, "$ACADVER");
  if (!acadver || !ovik::base::is_valid_utf8(acadver->value)) return cursor;
  const CadVersion version = parse_acad_version_or_unknown(acadver->value);
  if (version != CadVersion::UNKNOWN && version_byte(version) >= version_byte(CadVersion::AC1021)) {
    cursor.utf8 = true;
    return cursor;
  }
  const auto code_page = find_header_value(dxf, "$DWGCODEPAGE");
  if (code_page && ovik::base::is_valid_utf8(code_page->value))
    cursor.encoding = encoding_from_code_page_name(code_page->value);
  return cursor;
}

std::optional<DxfClass> dxf_class_from_groups(const Groups& groups, std::int16_t class_number) {
  const std::string* dxf_name = first_of(groups, 1);
  const std::string* class_name = first_of(groups, 2);
  if (!dxf_name || dxf_name->empty() || !class_name || class_name->empty()) return std::nullopt;
  std::int64_t numbers[4] = {0, 0, 0, 0};
  const std::int32_t codes[4] = {90, 91, 280, 281};
  for (int i = 0; i < 4; ++i) {
    if (const std::string* v = first_of(groups, codes[i])) {
      const auto n = read_number(*v);
      if (!n) return std::nullopt;
      numbers[i] = *n;
    }
  }
  if (numbers[0] < 0 || numbers[0] > 65'535) return std::nullopt;
  if (numbers[1] < std::numeric_limits<std::int32_t>::min() || numbers[1] > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  DxfClass c;
  c.dxf_name = *dxf_name;
  c.class_name = *class_name;
  if (const std::string* app = first_of(groups, 3)) c.application_name = *app;
  c.proxy_flags = static_cast<std::uint16_t>(numbers[0]);
  c.instance_count = static_cast<std::int32_t>(numbers[1]);
  c.was_a_proxy = numbers[2] != 0;
  c.is_an_entity = numbers[3] != 0;
  c.item_class_id = c.is_an_entity ? kEntityClassId : kObjectClassId;
  c.class_number = class_number;
  return c;
}

std::optional<std::vector<DxfClass>> scan_dxf_classes(std::string_view dxf) {
  auto opened = open_dxf_pairs(dxf);
  auto* cursor = std::get_if<DxfPairCursor>(&opened);
  if (!cursor) return std::nullopt;
  std::vector<Groups> records;
  bool name_due = false;
  bool in_classes = false;
  while (true) {
    DxfPairStep step = next_dxf_pair(*cursor);
    if (std::holds_alternative<DxfPairsEnd>(step)) break;
    if (std::holds_alternative<DxfPairMalformed>(step)) return std::nullopt;
    DxfPair& pair = std::get<DxfPair>(step);
    if (pair.code == 0 && pair.value == "ENDSEC") {
      if (in_classes) break;
      name_due = false;
    } else if (pair.code == 0 && pair.value == "SECTION") {
      name_due = true;
    } else if (pair.code == 0) {
      if (in_classes) {
        if (pair.value != "CLASS") return std::nullopt;
        if (records.size() >= kMostClasses) return std::nullopt;
        records.emplace_back();
      } else {
        name_due = false;
      }
    } else if (pair.code == 2 && name_due) {
      name_due = false;
      in_classes = pair.value == "CLASSES";
    } else if (in_classes) {
      if (records.empty()) return std::nullopt;
      records.back().emplace_back(pair.code, std::move(pair.value));
    } else {
      name_due = false;
      in_classes = false;
    }
  }
  std::vector<DxfClass> out;
  out.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto c = dxf_class_from_groups(records[i], static_cast<std::int16_t>(500 + i));
    if (!c) return std::nullopt;
    out.push_back(std::move(*c));
  }
  return out;
}

}  // namespace dravelin
