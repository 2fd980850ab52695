#include "dravelin/src/io/dwg/evaluation_expression.hpp"

#include "dravelin/src/io/dwg/record_references.hpp"

namespace dravelin {

EvaluationValue read_eval_variant(DwgMergedReader& reader, std::int16_t code) {
  switch (code) {
    case 1: return reader.read_variable_text();
    case 10:
    case 11: {
      const double x = reader.main.read_raw_double();
      const double y = reader.main.read_raw_double();
      return std::array<double, 2>{x, y};
    }
    case 40: return reader.main.read_bit_double();
    case 70: return reader.main.read_bit_short();
    case 90: return reader.main.read_bit_long();
    case 91: return EvaluationHandle{read_handle_reference_from_own(reader)};
    default: return std::monostate{};
  }
}

EvaluationExpression read_eval_expr(DwgMergedReader& reader) {
  EvaluationExpression e;
  e.header = reader.main.read_bit_long();
  e.value_98 = reader.main.read_bit_long();
  e.value_99 = reader.main.read_bit_long();
  e.value_type = reader.main.read_bit_short();
  e.value = read_eval_variant(reader, e.value_type);
  e.value_90 = reader.main.read_bit_long();
  return e;
}

std::vector<std::int32_t> read_bit_long_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end) {
  std::vector<std::int32_t> out;
  if (end <= start) return out;
  std::int64_t n = 0;
  if (__builtin_sub_overflow(end, start, &n)) n = -1;
  // A bit-long takes at least two bits.
  n = reader.check_item_count(n, 2);
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n && !reader.main.has_error(); ++i) out.push_back(reader.main.read_bit_long());
  return out;
}

}  // namespace dravelin
