#pragma once
// A record reader over hand-made bits, for the tests of the per-kind DWG readers.

#include <cstdint>
#include <string>

#include "dravelin/src/io/dwg/merged_reader.hpp"
#include "dwg_bits.hpp"

namespace dwg_test {

inline const dravelin::TextEncoding kCodePage =
    dravelin::TextEncoding::standard(dravelin::StandardEncoding::Windows1252);

// A record reader over the main bits (ending exactly after them) and a handle stream.
inline dravelin::DwgMergedReader reader_of(const BitWriter& main, dravelin::CadVersion v,
                                           const BitWriter& handles = BitWriter{}) {
  dravelin::DwgMergedReader r(dravelin::DwgBitReader::from_bytes(main.bytes(), v, kCodePage), kCodePage, v);
  r.main.set_end_bit(static_cast<std::int64_t>(main.size_bits()));
  r.main_data_end = static_cast<std::int64_t>(main.size_bits());
  r.handle = dravelin::DwgBitReader::from_bytes(handles.bytes(), v, kCodePage);
  return r;
}

// The first error the reader holds, empty without one.
inline std::string error_of(const dravelin::DwgMergedReader& r) {
  const auto e = r.first_stream_error();
  return e ? e->text() : "";
}

}  // namespace dwg_test
