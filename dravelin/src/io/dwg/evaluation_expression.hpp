#pragma once
// The evaluation-expression head of every dynamic-block record (parameters, grips, actions and the
// dynamic-block parameter entities), and the values typed by a DXF group-code number that some of
// these records carry after it.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct EvaluationHandle {
  std::uint64_t value = 0;
  friend bool operator==(const EvaluationHandle&, const EvaluationHandle&) = default;
};

// None, real (40), 2D point (10, 11), text (1), 32-bit integer (90), handle (91), 16-bit integer (70).
using EvaluationValue = std::variant<std::monostate, double, std::array<double, 2>, std::string, std::int32_t,
                                     EvaluationHandle, std::int16_t>;

inline constexpr std::int16_t kNoEvaluationValue = -9999;

struct EvaluationExpression {
  std::int32_t header = 0;  // kept, never written to DXF
  std::int32_t value_98 = 0;
  std::int32_t value_99 = 0;
  std::int16_t value_type = kNoEvaluationValue;  // a DXF group code; -9999 when there is no value
  EvaluationValue value;
  std::int32_t value_90 = 0;
  friend bool operator==(const EvaluationExpression&, const EvaluationExpression&) = default;
};

// One value of the given group code; codes without a value form read nothing and give none.
// Errors stay in the reader.
EvaluationValue read_eval_variant(DwgMergedReader& reader, std::int16_t code);
EvaluationExpression read_eval_expr(DwgMergedReader& reader);

// The bit-longs of positions [start, end): end − start of them, none when end is not above start.
// The count is checked against the bits the record still holds before anything is reserved.
std::vector<std::int32_t> read_bit_long_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end);

}  // namespace dravelin
