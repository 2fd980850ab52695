// The OBJECTS section: the root dictionary first, then every other object of a kind this build
// writes, by handle, each followed by its extended data; the dictionaries and placeholders. And
// the ACDSDATA section, which holds solid data only.

#include <algorithm>

#include "base/strings.hpp"
#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/classes/object_names.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/object_records.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

// An owner the file does not hold is replaced by the root dictionary (when there is one).
Handle written_owner(const DxfWriterContext& ctx, Handle owner) {
  if (owner == 0 || handle_is_written(ctx, owner) || ctx.root_dictionary == 0) return owner;
  return ctx.root_dictionary;
}

// 102 "{ACAD_REACTORS", 330 each, 102 "}" for the non-zero reactors the file holds; nothing when
// none is left.
WriteResult write_reactor_block(DxfWriterContext& ctx, std::span<const Handle> reactors) {
  const auto kept = retain_written_handles(ctx, reactors);
  if (kept.empty()) return {};
  DXF_TRY(ctx.writer.write_string(102, "{ACAD_REACTORS"));
  for (const Handle h : kept) DXF_TRY(ctx.writer.write_handle(330, h));
  return ctx.writer.write_string(102, "}");
}

WriteResult write_xdictionary_block(DxfWriterContext& ctx, Handle dictionary) {
  if (dictionary == 0 || !handle_is_written(ctx, dictionary)) return {};
  DXF_TRY(ctx.writer.write_string(102, "{ACAD_XDICTIONARY"));
  DXF_TRY(ctx.writer.write_handle(360, dictionary));
  return ctx.writer.write_string(102, "}");
}

// An entry is written when its handle names an object the file holds.
bool entry_is_written(const DxfWriterContext& ctx, const CadDocument& doc, Handle handle) {
  return handle != 0 && doc.objects.contains(handle) && handle_is_written(ctx, handle);
}

WriteResult write_dictionary(DxfWriterContext& ctx, const CadDocument& doc, const Dictionary& d) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "DICTIONARY"));
  DXF_TRY(w.write_handle(5, d.common.handle));
  // Reactors the record does not hold may be kept beside it in the document.
  std::span<const Handle> reactors = d.common.reactors;
  if (reactors.empty()) {
    if (const auto it = doc.record_reactors.find(d.common.handle); it != doc.record_reactors.end()) reactors = it->second;
  }
  DXF_TRY(write_reactor_block(ctx, reactors));
  // A stored extension dictionary of 0 means none; only an absent one is looked up.
  const std::optional<Handle> xdict =
      d.common.extension_dictionary ? d.common.extension_dictionary : doc.extension_dictionary_of(d.common.handle);
  DXF_TRY(write_xdictionary_block(ctx, xdict.value_or(0)));
  DXF_TRY(w.write_handle(330, written_owner(ctx, d.common.owner)));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  DXF_TRY(w.write_byte(280, d.hard_owner_flag));
  DXF_TRY(w.write_byte(281, static_cast<std::uint8_t>(d.cloning_flag)));
  for (const DictionaryEntry& e : d.entries) {
    if (!entry_is_written(ctx, doc, e.handle)) continue;
    const bool hard = d.hard_owner_flag != 0 || ovik::base::iequals_ascii(e.name, "ACAD_FIELD");
    DXF_TRY(w.write_string(3, e.name));
    DXF_TRY(w.write_handle(hard ? 360 : 350, e.handle));
  }
  return {};
}

WriteResult write_dictionary_with_default(DxfWriterContext& ctx, const CadDocument& doc,
                                          const DictionaryWithDefault& d) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "ACDBDICTIONARYWDFLT"));
  DXF_TRY(w.write_handle(5, d.common.handle));
  DXF_TRY(w.write_handle(330, written_owner(ctx, d.common.owner)));
  DXF_TRY(w.write_string(100, "AcDbDictionary"));
  DXF_TRY(w.write_i16(281, 1));
  for (const DictionaryEntry& e : d.entries) {
    if (!entry_is_written(ctx, doc, e.handle)) continue;
    DXF_TRY(w.write_string(3, e.name));
    DXF_TRY(w.write_handle(350, e.handle));
  }
  DXF_TRY(w.write_string(100, "AcDbDictionaryWithDefault"));
  return w.write_handle(340, handle_is_written(ctx, d.default_entry) ? d.default_entry : 0);
}

WriteResult write_placeholder(DxfWriterContext& ctx, const Placeholder& p) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "ACDBPLACEHOLDER"));
  DXF_TRY(w.write_handle(5, p.common.handle));
  const Handle owner = written_owner(ctx, p.common.owner);
  // The owner is the only reactor.
  DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
  DXF_TRY(w.write_handle(330, owner));
  DXF_TRY(w.write_string(102, "}"));
  DXF_TRY(w.write_handle(330, owner));
  if (!ctx.at_least(CadVersion::AC1015)) DXF_TRY(w.write_string(100, "AcDbPlaceHolder"));
  return {};
}

std::string upper(std::string_view s) { return ovik::base::to_ascii_upper(s); }

}  // namespace

bool object_has_dxf_writer(const ObjectType& object) {
  return object.get_if<Dictionary>() != nullptr || object.get_if<DictionaryWithDefault>() != nullptr ||
         object.get_if<Placeholder>() != nullptr || object_record_has_dxf_writer(object);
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
  if (const auto* p = object.get_if<Placeholder>()) return write_placeholder(ctx, *p);
  return write_object_record(ctx, doc, object);
}

// The object's extended data after its record, except for the kinds that carry none in DXF.
WriteResult write_object_extended_data(DxfWriterContext& ctx, const ObjectType& object) {
  if (object.get_if<XRecord>() != nullptr || object.get_if<UndecodedObject>() != nullptr) return {};
  const ObjectCommon* common = std::visit(
      [](const auto& r) -> const ObjectCommon* {
        if constexpr (requires { r.common; }) {
          return &r.common;
        } else {
          return nullptr;
        }
      },
      object.record());
  if (common == nullptr) return {};
  return write_extended_data(ctx, common->extended_data.entries);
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
  for (const ObjectType* object : objects) {
    DXF_TRY(write_object(ctx, doc, *object));
    DXF_TRY(write_object_extended_data(ctx, *object));
  }
  return w.write_string(0, "ENDSEC");
}

WriteResult write_acds_data_section(DxfWriterContext& ctx) {
  if (ctx.pending_solid_data.empty()) return {};
  return std::unexpected(CodecError(codec_error::NotImplemented{"DXF output of solid data is not available in this build"}));
}

}  // namespace dravelin
