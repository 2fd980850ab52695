#include "dravelin/src/io/dwg/merged_reader.hpp"

#include <algorithm>
#include <limits>

namespace dravelin {

namespace {

using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

std::int64_t mr_sat_sub(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}
std::int64_t mr_sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}

std::int64_t mr_buffer_bits(const DwgBitReader& r) {
  return r.length() > std::numeric_limits<std::int64_t>::max() / 8 ? std::numeric_limits<std::int64_t>::max()
                                                                  : r.length() * 8;
}

// An end bit beyond the buffer is damage, recorded on the reader; the end stays where it was.
void mr_set_end_checked(DwgBitReader& r, std::int64_t end) {
  if (end < 0 || end > mr_buffer_bits(r)) {
    r.record_first_error("DWG stream boundary exceeds record data");
    return;
  }
  r.set_end_bit(end);
}

CodecError mr_parse(std::string text) { return CodecError(codec_error::Parse{std::move(text)}); }

}  // namespace

std::int64_t locate_text_stream(DwgBitReader& r, std::int64_t e) {
  r.seek_bits(e);
  const bool present = !r.has_error() && r.read_bit();
  if (present) {
    r.seek_bits(e - 16);
    const std::uint32_t lo = r.read_byte();
    const std::uint32_t w = lo | (std::uint32_t{r.read_byte()} << 8);
    std::int64_t size = w;
    std::int64_t d = e - 16;
    if (w & 0x8000) {
      r.seek_bits(e - 32);
      const std::uint32_t vlo = r.read_byte();
      const std::uint32_t v = vlo | (std::uint32_t{r.read_byte()} << 8);
      size = static_cast<std::int64_t>((w & 0x7FFF) | (v << 15));
      d = e - 32;
    }
    if (!r.has_error() && d <= e && d - size >= 0 && e < r.end_bit()) {
      r.set_text_cursor(d - size);
      r.set_text_end(d);
      r.seek_bits(d - size);
      mr_set_end_checked(r, d);
      return d - size;
    }
    r.record_first_error("Invalid DWG text-stream size");
    r.set_no_text_stream(true);
    return 0;
  }
  r.set_no_text_stream(true);
  r.set_text_cursor(-1);
  r.set_text_end(e);
  r.seek_bits(mr_buffer_bits(r));
  return e;
}

void DwgMergedReader::attach_header_streams(std::int64_t s) {
  if (!raw_data) return;
  DwgBitReader t(std::make_shared<const std::vector<std::uint8_t>>(*raw_data), main.version_class(), version,
                 code_page);
  main_data_end = locate_text_stream(t, s - 1);
  text = std::move(t);
  handle_stream_start = s;
  DwgBitReader h(std::make_shared<const std::vector<std::uint8_t>>(*raw_data), main.version_class(), version,
                 code_page);
  h.seek_bits(s);
  handle = std::move(h);
}

void DwgMergedReader::set_handle_stream_start(std::int64_t p) {
  if (handle) handle->seek_bits(p);
  handle_stream_start = p;
  if (!text) {
    main_data_end = p;
    mr_set_end_checked(main, p);
  }
}

std::int64_t DwgMergedReader::bit_reader_remaining_bits() const noexcept {
  if (main.has_error() || (text && text->has_error()) || (handle && handle->has_error())) return 0;
  const std::int64_t pos = main.bit_position();
  const std::int64_t to_end = std::max<std::int64_t>(0, mr_sat_sub(main.end_bit(), pos));
  std::int64_t limit = 0;
  if (main_data_end > 0) limit = main_data_end;
  else if (handle_stream_start > 0) limit = handle_stream_start;
  else return to_end;
  return std::min(to_end, std::max<std::int64_t>(0, mr_sat_sub(limit, pos)));
}

std::int64_t DwgMergedReader::check_record_array_count(std::int64_t n) {
  if (main.has_error() || (text && text->has_error()) || (handle && handle->has_error())) return 0;
  std::int64_t r = bit_reader_remaining_bits();
  if (text && text->text_cursor() >= 0 && text->text_end() >= 0)
    r = mr_sat_add(r, std::max<std::int64_t>(0, mr_sat_sub(text->text_end(), text->text_cursor())));
  const DwgBitReader& tail = handle ? *handle : main;
  r = mr_sat_add(r, std::max<std::int64_t>(0, mr_sat_sub(mr_buffer_bits(tail), tail.bit_position())));
  if (n >= 0 && n <= r) return n;
  main.record_first_error("Invalid DWG array count " + std::to_string(n) + ": " + std::to_string(r) +
                          " record bits remain");
  return 0;
}

std::int64_t DwgMergedReader::check_item_count(std::int64_t n, std::int64_t w) {
  if (main.has_error() || (text && text->has_error()) || (handle && handle->has_error())) return 0;
  const std::int64_t r = bit_reader_remaining_bits();
  if (n >= 0 && w > 0 && n <= r / w) return n;
  main.record_first_error("Invalid DWG count " + std::to_string(n) + ": needs " + std::to_string(w) +
                          " main bits per item, " + std::to_string(r) + " remain");
  return 0;
}

std::optional<CodecError> DwgMergedReader::first_stream_error() const {
  if (auto e = main.bit_reader_error()) return e;
  if (text)
    if (auto e = text->bit_reader_error()) return e;
  if (handle)
    if (auto e = handle->bit_reader_error()) return e;
  return std::nullopt;
}

std::uint64_t DwgMergedReader::read_handle_reference() {
  return handle ? handle->read_handle_reference(own_handle) : main.read_handle_reference(own_handle);
}

std::uint64_t DwgMergedReader::read_handle_reference_from(std::uint64_t base) {
  return handle ? handle->read_handle_reference(base) : main.read_handle_reference(base);
}

std::string DwgMergedReader::read_variable_text() {
  return text ? text->read_variable_text() : main.read_variable_text();
}

std::optional<std::string> DwgMergedReader::try_read_variable_text() {
  return text ? text->try_read_variable_text() : main.try_read_variable_text();
}

CmcColor DwgMergedReader::read_cmc_color() {
  CmcColor c;
  if (version < CadVersion::AC1018) {
    c.color = color_from_number(main.read_bit_short());
    return c;
  }
  (void)main.read_bit_short();
  const auto v = static_cast<std::uint32_t>(main.read_bit_long());
  if (v == 0xC0000000u) c.color = CadColor::by_layer();
  else if (v == 0xC8000000u) c.color = CadColor::by_entity();
  else if (v & 0x01000000u) c.color = color_from_index(static_cast<std::uint8_t>(v & 0xFF));
  else c.color = CadColor::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v));
  const std::uint8_t flags = main.read_byte();
  if (flags & 1) c.name = read_variable_text();
  if (flags & 2) c.book_name = read_variable_text();
  return c;
}

std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> new_record_reader(
    const DwgReadContext& context, std::span<const std::uint8_t> bytes, std::uint64_t handle_stream_bits) {
  return new_record_reader(context.version, context.code_page, bytes, handle_stream_bits);
}

std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> new_record_reader(
    CadVersion version, const TextEncoding& code_page, std::span<const std::uint8_t> bytes,
    std::uint64_t handle_stream_bits) {
  const DwgVersionClass vc = dwg_version_class(version);
  const Buffer buf = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  const auto size_bits = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes.size(), INT64_MAX / 8)) * 8;
  if (vc < DwgVersionClass::AC21) {
    std::int64_t f = 0;
    if (vc != DwgVersionClass::AC12) {
      DwgBitReader scratch(buf, vc, version, code_page);
      (void)scratch.read_object_type();
      f = scratch.read_raw_long();
    }
    if (f < 0 || f > size_bits) return std::unexpected(mr_parse("Invalid DWG object handle-stream boundary"));
    DwgMergedReader m(DwgBitReader(buf, vc, version, code_page), code_page, version);
    DwgBitReader h(buf, vc, version, code_page);
    h.seek_bits(f);
    m.handle = std::move(h);
    if (f != 0) mr_set_end_checked(m.main, f);
    m.handle_stream_start = f;
    m.main_data_end = f;
    const std::uint16_t type = m.main.read_object_type();
    return std::pair{type, std::move(m)};
  }
  DwgBitReader scratch(buf, vc, version, code_page);
  const std::uint16_t type = scratch.read_object_type();
  std::int64_t h = 0;
  if (vc == DwgVersionClass::AC21) {
    h = scratch.read_raw_long();
  } else {
    h = handle_stream_bits > static_cast<std::uint64_t>(size_bits) ? -1
                                                                    : size_bits - static_cast<std::int64_t>(handle_stream_bits);
  }
  const std::int64_t l = scratch.bit_position();
  if (scratch.has_error() || !(l < h && h <= size_bits))
    return std::unexpected(mr_parse("Invalid DWG object handle-stream boundary"));
  DwgBitReader main(buf, vc, version, code_page);
  main.seek_bits(l);
  DwgMergedReader m(std::move(main), code_page, version);
  DwgBitReader text(buf, vc, version, code_page);
  const std::int64_t t = locate_text_stream(text, h - 1);
  if (auto e = text.bit_reader_error()) return std::unexpected(*e);
  if (t < l) return std::unexpected(mr_parse("DWG text stream overlaps object prefix"));
  DwgBitReader hr(buf, vc, version, code_page);
  hr.seek_bits(h);
  if (t != 0) mr_set_end_checked(m.main, t);
  m.text = std::move(text);
  m.handle = std::move(hr);
  m.handle_stream_start = h;
  m.main_data_end = t;
  m.separate_text_stream = true;
  m.handle_stream_bits = handle_stream_bits;
  return std::pair{type, std::move(m)};
}

std::expected<HeaderStreamReader, CodecError> open_header_reader(std::vector<std::uint8_t> bytes, CadVersion version,
                                                                  const TextEncoding& code_page) {
  if (version == CadVersion::UNKNOWN) return std::unexpected(CodecError(codec_error::UnsupportedVersion{"Unknown"}));
  const DwgVersionClass vc = dwg_version_class(version);
  auto buf = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  if (version < CadVersion::AC1021) return HeaderStreamReader(std::in_place_index<0>, buf, vc, version, code_page);
  DwgMergedReader m(DwgBitReader(buf, vc, version, code_page), code_page, version);
  m.raw_data = buf;
  m.separate_text_stream = true;
  const std::int32_t s = m.main.read_raw_long();
  m.attach_header_streams(s);
  return HeaderStreamReader(std::in_place_index<1>, std::move(m));
}

}  // namespace dravelin
