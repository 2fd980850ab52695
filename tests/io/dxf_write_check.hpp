#pragma once
// An independent reader of the DXF files the writer makes, for the tests. It is written from the
// public description of the DXF format and shares no code with the DXF library or the writer:
// it reads text DXF (every line ended by CR LF) and binary DXF (group codes as 16-bit
// numbers, values at the width the code's range gives), and checks a file's structure.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dxf_check {

struct Group {
  int code = 0;
  std::string value;  // as text; reals in binary files as "%.17g"
};

struct Parsed {
  std::vector<Group> groups;
  std::vector<std::string> problems;
};

inline bool parse_int(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  bool neg = false;
  if (s.front() == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 100000) return false;
  }
  out = int(neg ? -v : v);
  return true;
}

// Text DXF: pairs of lines, each line ended by CR LF.
inline Parsed parse_text(std::string_view bytes) {
  Parsed p;
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) {
      p.problems.push_back("the last line has no line end");
      break;
    }
    if (lf == at || bytes[lf - 1] != '\r') {
      p.problems.push_back("a line ends with LF without CR at byte " + std::to_string(lf));
      return p;
    }
    lines.push_back(bytes.substr(at, lf - 1 - at));
    at = lf + 1;
  }
  if (lines.size() % 2 != 0) p.problems.push_back("an odd number of lines");
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    Group g;
    if (!parse_int(lines[i], g.code)) {
      p.problems.push_back("not a group code: '" + std::string(lines[i]) + "'");
      return p;
    }
    g.value = std::string(lines[i + 1]);
    p.groups.push_back(std::move(g));
  }
  return p;
}

enum class BinKind { Text, Real, I16, I32, I64, Bool, Chunk };

// The value width of a group code in binary DXF.
inline BinKind binary_kind(int c) {
  if (c >= 0 && c <= 9) return BinKind::Text;
  if (c >= 10 && c <= 59) return BinKind::Real;
  if (c >= 60 && c <= 79) return BinKind::I16;
  if (c >= 90 && c <= 99) return BinKind::I32;
  if (c == 100 || c == 101 || c == 102 || c == 105) return BinKind::Text;
  if (c >= 110 && c <= 149) return BinKind::Real;
  if (c >= 160 && c <= 169) return BinKind::I64;
  if (c >= 170 && c <= 179) return BinKind::I16;
  if (c >= 210 && c <= 239) return BinKind::Real;
  if (c >= 270 && c <= 289) return BinKind::I16;
  if (c >= 290 && c <= 299) return BinKind::Bool;
  if (c >= 300 && c <= 309) return BinKind::Text;
  if (c >= 310 && c <= 319) return BinKind::Chunk;
  if (c >= 320 && c <= 369) return BinKind::Text;
  if (c >= 370 && c <= 389) return BinKind::I16;
  if (c >= 390 && c <= 399) return BinKind::Text;
  if (c >= 400 && c <= 409) return BinKind::I16;
  if (c >= 410 && c <= 419) return BinKind::Text;
  if (c >= 420 && c <= 429) return BinKind::I32;
  if (c >= 430 && c <= 439) return BinKind::Text;
  if (c >= 440 && c <= 459) return BinKind::I32;
  if (c >= 460 && c <= 469) return BinKind::Real;
  if (c >= 470 && c <= 481) return BinKind::Text;
  if (c == 999) return BinKind::Text;
  if (c == 1004) return BinKind::Chunk;
  if (c >= 1000 && c <= 1009) return BinKind::Text;
  if (c >= 1010 && c <= 1059) return BinKind::Real;
  if (c >= 1060 && c <= 1070) return BinKind::I16;
  if (c == 1071) return BinKind::I32;
  return BinKind::Text;
}

inline Parsed parse_binary(std::string_view bytes) {
  Parsed p;
  static constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
  constexpr std::size_t kLen = sizeof kSentinel;  // with its terminating NUL
  if (bytes.size() < kLen || std::memcmp(bytes.data(), kSentinel, kLen) != 0) {
    p.problems.push_back("no binary sentinel");
    return p;
  }
  std::size_t at = kLen;
  auto need = [&](std::size_t n) { return at + n <= bytes.size(); };
  auto little = [&](std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(std::uint8_t(bytes[at + i])) << (8 * i);
    at += n;
    return v;
  };
  while (at < bytes.size()) {
    if (!need(2)) {
      p.problems.push_back("a cut group code");
      return p;
    }
    Group g;
    g.code = int(std::int16_t(little(2)));
    switch (binary_kind(g.code)) {
      case BinKind::Text: {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) {
          p.problems.push_back("an unterminated string");
          return p;
        }
        g.value = std::string(bytes.substr(at, end - at));
        at = end + 1;
        break;
      }
      case BinKind::Real: {
        if (!need(8)) return p.problems.push_back("a cut real"), p;
        const std::uint64_t bits = little(8);
        double d;
        std::memcpy(&d, &bits, 8);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        g.value = buf;
        break;
      }
      case BinKind::I16:
        if (!need(2)) return p.problems.push_back("a cut integer"), p;
        g.value = std::to_string(std::int16_t(little(2)));
        break;
      case BinKind::I32:
        if (!need(4)) return p.problems.push_back("a cut integer"), p;
        g.value = std::to_string(std::int32_t(little(4)));
        break;
      case BinKind::I64:
        if (!need(8)) return p.problems.push_back("a cut integer"), p;
        g.value = std::to_string(std::int64_t(little(8)));
        break;
      case BinKind::Bool:
        if (!need(1)) return p.problems.push_back("a cut flag"), p;
        g.value = std::to_string(int(std::uint8_t(little(1))));
        break;
      case BinKind::Chunk: {
        if (!need(1)) return p.problems.push_back("a cut chunk"), p;
        const std::size_t n = std::size_t(little(1));
        if (!need(n)) return p.problems.push_back("a cut chunk"), p;
        // The bytes as upper-case hexadecimal digits, as text DXF writes them.
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (std::size_t k = 0; k < n; ++k) {
          const auto b = static_cast<unsigned char>(bytes[at + k]);
          g.value.push_back(kDigits[b >> 4]);
          g.value.push_back(kDigits[b & 0xF]);
        }
        at += n;
        break;
      }
    }
    p.groups.push_back(std::move(g));
  }
  return p;
}

inline std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

inline std::optional<std::uint64_t> hex(std::string_view s) {
  const std::string t = trimmed(s);
  if (t.empty() || t.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return std::nullopt;
    v = v * 16 + std::uint64_t(d);
  }
  return v;
}

// The structure checks of a parsed file written for the release named `acadver`.
inline std::vector<std::string> check_structure(const std::vector<Group>& g, std::string_view acadver) {
  std::vector<std::string> bad;
  // Sections in order, then EOF as the last group.
  std::vector<std::string> sections;
  for (std::size_t i = 0; i + 1 < g.size(); ++i)
    if (g[i].code == 0 && g[i].value == "SECTION" && g[i + 1].code == 2) sections.push_back(g[i + 1].value);
  // After OBJECTS, the ACDSDATA section and the preview picture where the drawing has them.
  const std::vector<std::string> order = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  std::vector<std::string> main_sections = sections;
  if (!main_sections.empty() && main_sections.back() == "THUMBNAILIMAGE") main_sections.pop_back();
  if (!main_sections.empty() && main_sections.back() == "ACDSDATA") main_sections.pop_back();
  if (main_sections != order) bad.push_back("sections out of order");
  if (g.empty() || g.back().code != 0 || g.back().value != "EOF") bad.push_back("EOF is not the last group");

  std::map<std::string, std::string> header;
  for (std::size_t i = 0; i + 1 < g.size(); ++i)
    if (g[i].code == 9) header[g[i].value] = g[i + 1].value;
  if (header["$ACADVER"] != acadver) bad.push_back("$ACADVER is '" + header["$ACADVER"] + "'");

  std::set<std::uint64_t> handles;
  std::uint64_t highest = 0;
  // In a SORTENTSTABLE, the groups 5 after the record's own handle are sort handles: handles of
  // the entities whose drawing position they give, not new ones.
  bool sort_table = false;
  bool own_handle_seen = false;
  for (const auto& x : g) {
    if (x.code == 0) {
      sort_table = x.value == "SORTENTSTABLE";
      own_handle_seen = false;
    }
    if (x.code != 5 && x.code != 105) continue;
    if (sort_table && own_handle_seen) continue;
    own_handle_seen = true;
    auto h = hex(x.value);
    if (!h || *h == 0) {
      bad.push_back("handle '" + x.value + "' is not a non-zero hexadecimal number");
      continue;
    }
    if (!handles.insert(*h).second) bad.push_back("handle " + x.value + " is used twice");
    highest = std::max(highest, *h);
  }
  // The $HANDSEED value tag is a group 5 itself; it is not a record's handle.
  const auto seed = hex(header["$HANDSEED"]);
  if (seed) {
    handles.erase(*seed);
    highest = 0;
    for (auto h : handles) highest = std::max(highest, h);
    if (!(*seed > highest)) bad.push_back("$HANDSEED is not above every handle");
  } else {
    bad.push_back("no $HANDSEED");
  }
  for (const auto& x : g) {
    if (x.code != 330) continue;
    const auto h = hex(x.value);
    if (!h) {
      bad.push_back("owner '" + x.value + "' is not a handle");
      continue;
    }
    if (*h != 0 && !handles.contains(*h)) bad.push_back("owner " + x.value + " names no record");
  }
  // Each BLOCK is owned by the BLOCK_RECORD of its name.
  std::map<std::string, std::string> record_of;  // name -> handle
  std::vector<std::pair<std::string, std::string>> blocks;  // (name, owner)
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code != 0 || (g[i].value != "BLOCK_RECORD" && g[i].value != "BLOCK")) continue;
    std::string handle, owner, name;
    for (std::size_t j = i + 1; j < g.size() && g[j].code != 0; ++j) {
      if (g[j].code == 5 && handle.empty()) handle = g[j].value;
      if (g[j].code == 330 && owner.empty()) owner = g[j].value;
      if (g[j].code == 2 && name.empty()) name = g[j].value;
    }
    if (g[i].value == "BLOCK_RECORD") record_of[name] = handle;
    else blocks.emplace_back(name, owner);
  }
  for (const auto& [name, owner] : blocks) {
    auto it = record_of.find(name);
    if (it == record_of.end()) bad.push_back("block " + name + " has no BLOCK_RECORD");
    else if (it->second != owner) bad.push_back("block " + name + " is not owned by its BLOCK_RECORD");
  }
  if (blocks.size() != record_of.size()) bad.push_back("BLOCK and BLOCK_RECORD counts differ");
  return bad;
}

// Parses text or binary bytes and checks them.
inline std::vector<std::string> check_file(std::string_view bytes, std::string_view acadver) {
  Parsed p = bytes.starts_with("AutoCAD Binary DXF") ? parse_binary(bytes) : parse_text(bytes);
  if (!p.problems.empty()) return p.problems;
  return check_structure(p.groups, acadver);
}

inline std::vector<Group> groups_of(std::string_view bytes) {
  return (bytes.starts_with("AutoCAD Binary DXF") ? parse_binary(bytes) : parse_text(bytes)).groups;
}

}  // namespace dxf_check
