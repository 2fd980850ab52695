#pragma once
// Application classes and proxies after a DWG read. DXF numbers application classes by their
// place in the class list (500 for the first); DWG stores numbers of its own. Before the DXF is
// written every proxy record gets the number its class will have there, and a proxy whose class
// cannot be told without ambiguity is left out, with a note.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

struct ClassRenumbering {
  bool unique = false;
  std::int16_t new_number = 0;
};
using ClassNumberMap = std::unordered_map<std::int32_t, ClassRenumbering>;
// {DXF name, class name, is an entity}, byte for byte.
using ClassKey = std::tuple<std::string, std::string, bool>;
using ClassKeyMap = std::map<ClassKey, ClassRenumbering>;

// The version code a proxy record written for this release carries: 19 for AC1012 up to 33
// for AC1032; none for AC1009 and unknown releases.
std::optional<std::int32_t> proxy_version_code(CadVersion version);

// "DWG proxy text: " and the error's text.
std::string proxy_text_error(const CodecError& error);

// The string data of an application entity turned into a proxy: the rest of the text stream of
// its raw record (empty, flag set, for records before AC1021 or without one), or the reason it
// cannot be had.
std::expected<BinaryChunkList, std::string> proxy_string_data(const RawDwgRecord* record);

// 500 plus the place for places up to 32,267; none beyond.
std::optional<std::int16_t> application_class_number(std::size_t place);

struct ClassMaps {
  ClassNumberMap by_number;
  ClassKeyMap by_key;
};
// From the class list in order; a number or key met twice is not unique, and a class past place
// 32,267 has no number, so nothing can be matched to it.
ClassMaps build_class_maps(const DxfClassCollection& classes);

// "DWG: proxy <kind> 0x1A left out: <message>" while the list holds at most 5 notes.
void note_left_out_proxy(std::vector<std::string>& notes, std::string_view kind, Handle handle,
                         std::string_view message);

// Gives every proxy object that names its class the class's new number; one whose number is not
// in the map, or not unique, is removed, counted and noted. Proxy objects that name no class are
// left as they are.
void renumber_proxy_objects(std::unordered_map<Handle, ObjectType>& objects, const ClassNumberMap& numbers,
                            std::uint64_t& left_out, std::vector<std::string>& notes);

// The whole pass on the document; the notes it gives, summary first. Documents of AC1009 or of
// an unknown release are not touched.
std::vector<std::string> prepare_application_proxies(CadDocument& document);

}  // namespace dravelin
