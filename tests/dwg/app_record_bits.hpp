#pragma once
// Object and entity records of application classes, built bit by bit as a DWG file holds them
// (without the size fields in front), for the tests of the proxy conversions.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dravelin/dwg_bits.hpp"
#include "dravelin/src/document/version.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dwg_test {

struct AppRecord {
  dravelin::Bytes bytes;
  std::int64_t handle_stream_bits = 0;  // what the framing of a 2010 and later file gives
};

// A handle reference of that code: one byte of handle, none for the codes 6 and 8 (the base
// handle plus or minus one).
inline void handle_ref(BitWriter& w, unsigned code, std::uint8_t value) {
  if (code == 6 || code == 8) {
    w.rc(static_cast<std::uint8_t>(code << 4));
    return;
  }
  w.rc(static_cast<std::uint8_t>(code << 4 | 1)).rc(value);
}

// The bits of `n` low bits of `v`, most significant first.
struct Bits {
  std::uint64_t value = 0;
  int count = 0;
};

struct AppRecordPlan {
  dravelin::CadVersion version = dravelin::CadVersion::AC1018;  // AC1015, AC1018 or AC1024
  std::uint16_t type = 505;
  std::uint8_t handle = 0x42;
  bool entity = false;
  Bits data;
  std::optional<Bits> strings;  // from 2007 on: the text stream
  // After the owner (objects) or the layer (entities): the record's own references.
  std::vector<std::pair<unsigned, std::uint8_t>> references;
};

inline AppRecord build_app_record(const AppRecordPlan& s) {
  using dravelin::CadVersion;
  const bool r2010 = s.version >= CadVersion::AC1024;
  const auto main_part = [&](BitWriter& w) {
    w.rc(static_cast<std::uint8_t>(0x01)).rc(s.handle);  // own handle
    w.bs(0);                                            // no extended data
    if (s.entity) {
      w.bit(false).bits(2, 2);  // no graphics, model space
      w.bl(0).bit(true);        // no reactors, no extension dictionary
      w.bs(0).bits(1, 2);       // colour by block, line-type scale 1.0
      w.bits(0, 2).bits(0, 2).rc(0).bits(0, 2).bits(0, 3).bs(0).rc(0);
    } else {
      w.bl(0);
      if (s.version >= CadVersion::AC1018) w.bit(true);
    }
    w.bits(s.data.value, s.data.count);
    if (r2010) {
      if (s.strings) {
        w.bits(s.strings->value, s.strings->count).rs(static_cast<std::uint16_t>(s.strings->count)).bit(true);
      } else {
        w.bit(false);
      }
    }
  };
  const auto handles = [&](BitWriter& w) {
    handle_ref(w, s.entity ? 5 : 4, 0x10);  // layer or owner
    if (!s.entity && s.version < CadVersion::AC1018) w.rc(0x30);  // no extension dictionary: handle 0
    for (const auto& [code, value] : s.references) handle_ref(w, code, value);
  };
  BitWriter w;
  if (r2010) {
    w.bits(1, 2).rc(static_cast<std::uint8_t>(s.type - 0x1F0));
    main_part(w);
  } else {
    BitWriter measure;
    main_part(measure);
    w.bs(s.type).rl(static_cast<std::uint32_t>(18 + 32 + measure.size_bits()));
    main_part(w);
  }
  const std::uint64_t h = w.size_bits();
  handles(w);
  AppRecord r;
  r.bytes = w.bytes();
  r.handle_stream_bits = r2010 ? static_cast<std::int64_t>(r.bytes.size() * 8 - h) : 0;
  return r;
}

}  // namespace dwg_test
