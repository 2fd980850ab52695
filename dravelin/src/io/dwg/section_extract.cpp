#include "dravelin/src/io/dwg/section_extract.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dravelin {

namespace {

CodecError parse_error(std::string text) { return CodecError(codec_error::Parse{std::move(text)}); }

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::expected<std::vector<std::uint8_t>, CodecError> extract_ac15(DwgReader& reader, std::string_view name,
                                                                  const SectionLocator& loc) {
  const std::string n(name);
  if (loc.size <= 0 || loc.offset < 0)
    return std::unexpected(parse_error("Section '" + n + "' has invalid locator offset/size (" +
                                       std::to_string(loc.offset) + ", " + std::to_string(loc.size) + ")"));
  const std::uint64_t file = reader.size();
  const auto offset = static_cast<std::uint64_t>(loc.offset);
  const auto size = static_cast<std::uint64_t>(loc.size);
  const std::uint64_t available = offset >= file ? 0 : file - offset;
  if (!reader.options.failsafe && available < size)
    return std::unexpected(
        parse_error("Section '" + n + "' size " + std::to_string(size) + " runs past the end of the file"));
  const std::uint64_t got = std::min(available, size);
  std::vector<std::uint8_t> out;
  if (got > 0) {
    const auto* b = reader.input->data() + offset;
    out.assign(b, b + got);
  }
  if (got < size) {
    const std::string inner =
        "unexpected end of file after " + std::to_string(got) + " of " + std::to_string(size) + " bytes";
    std::int64_t at = 0;
    if (__builtin_add_overflow(loc.offset, static_cast<std::int64_t>(got), &at)) at = INT64_MAX;
    push_reader_note(reader, 2,
                     "Failsafe: truncated AC15 section '" + n + "' at byte " + std::to_string(at) + ": " + inner);
    record_failsafe_event(reader, "section-read-truncated", name, at,
                          "AC15 section read stopped after " + std::to_string(got) + " of " + std::to_string(size) +
                              " bytes: " + inner);
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CodecError> extract_section(DwgReader& reader, const DwgFileHeader& header,
                                                                     std::string_view name) {
  const bool perf = std::getenv("PERF") != nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  if (header.locators.empty())
    return std::unexpected(parse_error("Section '" + std::string(name) + "' not found in file"));
  const auto it = header.locators.find(std::string(name));
  if (it == header.locators.end())
    return std::unexpected(parse_error("Section '" + std::string(name) + "' not found in AC15 locator records"));
  auto result = extract_ac15(reader, name, it->second);
  if (perf && result) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "[perf] dwg-section name=%.*s format=ac15 time=%sms bytes=%zu\n",
                 static_cast<int>(name.size()), name.data(), one_decimal(ms).c_str(), result->size());
  }
  return result;
}

}  // namespace dravelin
