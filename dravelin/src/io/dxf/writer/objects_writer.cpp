// The OBJECTS section: the root dictionary first, then every other object of a kind this build
// writes, by handle. And the ACDSDATA section, which holds solid data only.

#include <algorithm>

#include "base/strings.hpp"
#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/classes/object_names.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

// An owner the file does not hold is replaced by the root dictionary.
Handle written_owner(const DxfWriterContext& ctx, Handle owner) {
  if (owner == 0 || handle_is_written(ctx, owner)) return owner;
  return ctx.root_dictionary;
}

WriteResult write_object_start(DxfWriterContext& ctx, const CadDocument& doc, std::string_view type,
                               const ObjectCommon& common) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, type));
  DXF_TRY(w.write_handle(5, common.handle));
  const auto reactors = retain_written_handles(ctx, common.reactors);
  if (!reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle h : reactors) DXF_TRY(w.write_handle(330, h));
    DXF_TRY(w.write_string(102, "}"));
  }
  DXF_TRY(write_xdictionary_group(ctx, doc, common.handle));
  return w.write_handle(330, written_owner(ctx, common.owner));
}

WriteResult write_entries(DxfWriterContext& ctx, const std::vector<DictionaryEntry>& entries, bool hard_owner) {
  for (const DictionaryEntry& e : entries) {
    if (e.handle == 0 || !handle_is_written(ctx, e.handle)) continue;
    DXF_TRY(ctx.writer.write_string(3, e.name));
    DXF_TRY(ctx.writer.write_handle(hard_owner ? 360 : 350, e.handle));
  }
  return {};
}

WriteResult write_dictionary(DxfWriterContext& ctx, const CadDocument& doc, const Dictionary& d) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_object_start(ctx, doc, "DICTIONARY", d.common));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  if (ctx.at_least(CadVersion::AC1015)) {
    if (d.hard_owner_flag != 0) DXF_TRY(w.write_byte(280, d.hard_owner_flag));
    DXF_TRY(w.write_byte(281, static_cast<std::uint8_t>(d.cloning_flag)));
  }
  DXF_TRY(write_entries(ctx, d.entries, d.hard_owner_flag != 0));
  return write_extended_data(ctx, d.common.extended_data.entries);
}

WriteResult write_dictionary_with_default(DxfWriterContext& ctx, const CadDocument& doc,
                                          const DictionaryWithDefault& d) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_object_start(ctx, doc, "ACDBDICTIONARYWDFLT", d.common));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  if (ctx.at_least(CadVersion::AC1015)) DXF_TRY(w.write_byte(281, 1));
  DXF_TRY(write_entries(ctx, d.entries, false));
  DXF_TRY(w.write_string(100, "AcDbDictionaryWithDefault"));
  DXF_TRY(w.write_handle(340, handle_is_written(ctx, d.default_entry) ? d.default_entry : 0));
  return write_extended_data(ctx, d.common.extended_data.entries);
}

WriteResult write_placeholder(DxfWriterContext& ctx, const CadDocument& doc, const Placeholder& p) {
  DXF_TRY(write_object_start(ctx, doc, "ACDBPLACEHOLDER", p.common));
  return write_extended_data(ctx, p.common.extended_data.entries);
}

std::string upper(std::string_view s) { return ovik::base::to_ascii_upper(s); }

}  // namespace

bool object_has_dxf_writer(const ObjectType& object) {
  return object.get_if<Dictionary>() != nullptr || object.get_if<DictionaryWithDefault>() != nullptr ||
         object.get_if<Placeholder>() != nullptr;
}

std::string object_dxf_name(const ObjectType& object) {
  static constexpr std::string_view kNames[] = {
      "DICTIONARY", "LAYOUT", "XRECORD", "GROUP", "MLINESTYLE", "IMAGEDEF", "UNDERLAYDEFINITION", "PLOTSETTINGS",
      "MLEADERSTYLE", "TABLESTYLE", "TABLECONTENT", "SCALE", "CONTEXTDATA", "SORTENTSTABLE", "DICTIONARYVAR",
      "VISUALSTYLE", "MATERIAL", "IMAGEDEF_REACTOR", "GEODATA", "SPATIAL_FILTER", "RASTERVARIABLES", "DBCOLOR",
      "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT", "WIPEOUTVARIABLES", "BLOCKVISIBILITYPARAMETER", "", "", "", "",
      "FIELD", "FIELDLIST", "", "", "ACAD_PROXY_OBJECT", ""};
  static_assert(std::size(kNames) == std::variant_size_v<ObjectType::Record>);
  if (const auto* d = object.get_if<DynamicBlockObject>()) return d->dxf_name.empty() ? upper(d->class_name) : d->dxf_name;
  if (const auto* a = object.get_if<AssocObject>()) return normalize_assoc_class_name(a->class_name);
  if (const auto* s = object.get_if<StubObject>()) {
    const auto name = stub_object_type_name(s->kind);
    if (!name.empty()) return std::string(name);
  }
  if (const auto* c = object.get_if<CustomClassObject>()) return upper(c->class_name);
  if (const auto* u = object.get_if<UndecodedObject>()) return u->type_name;
  if (!kNames[object.kind()].empty()) {
    if (object.kind() == ObjectType::CONTEXT_DATA || object.kind() == 6) {
      const auto names = object_class_name(object);
      if (!names.empty()) return upper(names[0]);
    }
    return std::string(kNames[object.kind()]);
  }
  const auto names = object_class_name(object);
  return names.empty() ? std::string("OBJECT") : upper(names[0]);
}

WriteResult write_object(DxfWriterContext& ctx, const CadDocument& doc, const ObjectType& object) {
  if (const auto* d = object.get_if<Dictionary>()) return write_dictionary(ctx, doc, *d);
  if (const auto* d = object.get_if<DictionaryWithDefault>()) return write_dictionary_with_default(ctx, doc, *d);
  if (const auto* p = object.get_if<Placeholder>()) return write_placeholder(ctx, doc, *p);
  return std::unexpected(
      CodecError(codec_error::NotImplemented{"DXF output of " + object_dxf_name(object) + " is not available in this build"}));
}

WriteResult write_objects_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "OBJECTS"));
  std::vector<const ObjectType*> objects;
  for (const auto& [handle, object] : doc.objects) {
    if (object_has_dxf_writer(object) && handle_is_written(ctx, object.handle())) objects.push_back(&object);
  }
  // The root dictionary first, then by handle.
  std::ranges::sort(objects, [&](const ObjectType* a, const ObjectType* b) {
    const bool ra = a->handle() == ctx.root_dictionary, rb = b->handle() == ctx.root_dictionary;
    if (ra != rb) return ra;
    return a->handle() < b->handle();
  });
  for (const ObjectType* object : objects) DXF_TRY(write_object(ctx, doc, *object));
  return w.write_string(0, "ENDSEC");
}

WriteResult write_acds_data_section(DxfWriterContext& ctx) {
  if (ctx.pending_solid_data.empty()) return {};
  return std::unexpected(CodecError(codec_error::NotImplemented{"DXF output of solid data is not available in this build"}));
}

}  // namespace dravelin
