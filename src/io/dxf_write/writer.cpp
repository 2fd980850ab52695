#include "io/dxf_write/writer.hpp"

#include <limits>

#include "base/strings.hpp"
#include "colour/color.hpp"

namespace ovik::io {

namespace {

constexpr std::uint64_t kTopHandle = std::numeric_limits<std::uint64_t>::max();

// Upper-case hexadecimal of h into buf; returns the number of characters.
std::size_t format_handle_hex_digits(std::uint64_t h, char (&buf)[16]) noexcept {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char rev[16];
  std::size_t n = 0;
  do {
    rev[n++] = kHex[h & 0xF];
    h >>= 4;
  } while (h != 0);
  for (std::size_t i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

}  // namespace

std::uint64_t allocate_handle(DxfTagWriter& w) {
  // The counter hands out ascending values up to, not including, the top value, so that the
  // handle seed written after the last one always fits above it.
  while (!w.high_exhausted) {
    const std::uint64_t h = w.next_handle;
    if (h == kTopHandle) {
      w.high_exhausted = true;
      break;
    }
    ++w.next_handle;
    if (h == 0) continue;
    if (w.used_handles.insert(h)) return h;
  }
  // The range above is used up: take the lowest free handles instead of wrapping around.
  for (;;) {
    const std::uint64_t h = w.low_next;
    if (h == kTopHandle) break;  // every handle in use: cannot happen within memory
    ++w.low_next;
    if (w.used_handles.insert(h)) return h;
  }
  return kTopHandle;
}

std::string handle_text(std::uint64_t h) {
  char buf[16];
  return std::string(buf, format_handle_hex_digits(h, buf));
}

std::string allocate_handle_text(DxfTagWriter& w) { return handle_text(allocate_handle(w)); }

std::uint64_t writer_handle_seed(const DxfTagWriter& w, std::uint64_t highest_written) {
  const std::uint64_t above = highest_written == kTopHandle ? kTopHandle : highest_written + 1;
  if (w.high_exhausted) return above;
  return std::max(w.next_handle, above);
}

void note_unwritten(DxfTagWriter& w, UnwrittenReason reason, std::string_view record_type, doc::Handle handle) {
  for (auto& u : w.unwritten) {
    if (u.reason == reason && u.record_type == record_type) {
      if (u.count != std::numeric_limits<std::uint64_t>::max()) ++u.count;
      return;
    }
  }
  w.unwritten.push_back(UnwrittenRecords{reason, std::string(record_type), 1, handle});
}

void write_handle_group(DxfTagWriter& w, std::int32_t code, std::uint64_t h) {
  char buf[16];
  w.tags.emplace_back(code, DxfValue::from_text(std::string_view(buf, format_handle_hex_digits(h, buf))));
}

void write_point_groups(DxfTagWriter& w, std::int32_t code, const geom::Vec3& p) {
  write_real_group(w, code, p.x);
  write_real_group(w, code + 10, p.y);
  write_real_group(w, code + 20, p.z);
}

void write_point2_groups(DxfTagWriter& w, std::int32_t code, double x, double y) {
  write_real_group(w, code, x);
  write_real_group(w, code + 10, y);
}

void write_brace_group(DxfTagWriter& w, std::string_view name, std::int32_t code, std::span<const std::string> texts) {
  std::string open = "{";
  open += name;
  write_text_group(w, 102, open);
  for (const auto& t : texts) write_text_group(w, code, t);
  write_text_group(w, 102, "}");
}

void write_value_group(DxfTagWriter& w, std::int32_t code, const WriteValue& value, bool extended) {
  if (const double* r = std::get_if<double>(&value)) {
    write_real_group(w, extended ? 1040 : code, *r);
  } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
    write_int_group(w, extended ? 1070 : code, *i);
  } else if (const std::string* t = std::get_if<std::string>(&value)) {
    if (extended) write_text_group(w, 1000, *t);
    else if (!t->empty()) write_text_group(w, code, *t);
  } else if (const HandleRef* h = std::get_if<HandleRef>(&value)) {
    if (extended) write_text_group(w, 1005, h->text);
    else if (h->text != "0") write_text_group(w, code, h->text);
  }
}

std::string_view cut_to_255_bytes(std::string_view text) noexcept {
  if (text.size() <= 255) return text;
  std::size_t n = 255;
  // Back up over continuation bytes to the start of the character that byte 255 would split.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::int64_t color_to_aci(const doc::Color& c) { return colour::color_number(c); }

std::string upper_key(std::string_view name) { return base::to_ascii_upper(name); }

void insert_section_before_eof(std::vector<DxfTag>& tags, const std::vector<DxfTag>& section) {
  auto at = tags.end();
  for (auto it = tags.rbegin(); it != tags.rend(); ++it)
    if (it->code == 0 && it->value.is_text() && it->value.text() == "EOF") {
      at = std::prev(it.base());
      break;
    }
  tags.insert(at, section.begin(), section.end());
}

}  // namespace ovik::io
