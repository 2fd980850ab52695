#include "dravelin/src/io/dxf/writer/document_writer.hpp"

#include <algorithm>
#include <memory>

#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dxf/writer/binary_writer.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"

namespace dravelin {
namespace {

CodecError unsupported(std::string text) { return CodecError(codec_error::UnsupportedVersion{std::move(text)}); }

// An undecoded constraint group cannot be written as DXF without losing it: refused, naming the
// lowest such handle.
std::optional<CodecError> undecoded_constraint_group(const CadDocument& doc) {
  const ObjectType* found = nullptr;
  for (const auto& [handle, object] : doc.objects) {
    const auto* u = object.get_if<UndecodedObject>();
    if (u == nullptr || normalize_assoc_class_name(u->type_name) != "ASSOC2DCONSTRAINTGROUP") continue;
    if (found == nullptr || object.handle() < found->handle()) found = &object;
  }
  if (found == nullptr) return std::nullopt;
  return CodecError(codec_error::NotImplemented{"Cannot export undecoded constraint group " +
                                                found->get_if<UndecodedObject>()->type_name + " at handle " +
                                                hex_form(found->handle()) +
                                                " to DXF; save as the source DWG version to preserve its payload"});
}

// The document that is written: the caller's until a preparation step must change it, then one
// private copy.
class WriteCopy {
 public:
  explicit WriteCopy(const CadDocument& doc) : view_(&doc) {}
  const CadDocument& get() const { return *view_; }
  CadDocument& mut() {
    if (!copy_) {
      copy_ = std::make_unique<CadDocument>(*view_);
      view_ = copy_.get();
    }
    return *copy_;
  }

 private:
  const CadDocument* view_;
  std::unique_ptr<CadDocument> copy_;
};

WriteResult write_sections(DxfWriterContext& ctx, const CadDocument& doc) {
  if (auto r = write_header_section(ctx, doc); !r) return r;
  if (auto r = write_classes_section(ctx, doc); !r) return r;
  if (auto r = write_tables_section(ctx, doc); !r) return r;
  if (auto r = write_blocks_section(ctx, doc); !r) return r;
  if (auto r = write_entities_section(ctx, doc); !r) return r;
  if (auto r = write_objects_section(ctx, doc); !r) return r;
  return write_acds_data_section(ctx);
}

}  // namespace

std::expected<DxfWriteReport, CodecError> write_dxf_document(const DxfWriteRequest& request, DxfSink& out) {
  const CadDocument& doc = request.document;
  if (request.version == version_byte(CadVersion::AC1009)) {
    if (request.binary) return std::unexpected(unsupported("binary DXF R12 (AC1009); write R12 as ASCII DXF"));
    return std::unexpected(CodecError(codec_error::NotImplemented{"release-12 DXF is not available in this build"}));
  }
  if (request.version != 255 && request.version > version_byte(CadVersion::AC1032)) {
    return std::unexpected(unsupported("release number " + std::to_string(request.version)));
  }
  if (auto refused = undecoded_constraint_group(doc)) return std::unexpected(std::move(*refused));

  const CadVersion requested = request.version == 255 ? doc.version : static_cast<CadVersion>(request.version);
  CadVersion effective = requested;
  if (request.binary && version_byte(requested) < version_byte(CadVersion::AC1021)) effective = CadVersion::AC1024;
  // A file that names no release cannot be read back as any release.
  if (effective == CadVersion::UNKNOWN) return std::unexpected(unsupported("UNKNOWN"));
  const CadVersion target = effective == CadVersion::AC1009 ? CadVersion::AC1012 : effective;

  std::optional<TextEncoding> encoding;
  if (version_byte(effective) <= version_byte(CadVersion::AC1018)) {
    encoding = encoding_from_code_page_name(doc.header.DWGCODEPAGE);
  }

  std::optional<DxfTextWriter> text_writer;
  std::optional<DxfBinaryWriter> binary_writer;
  DxfGroupWriter* writer = nullptr;
  if (request.binary) {
    auto created = DxfBinaryWriter::create(out);
    if (!created) return std::unexpected(std::move(created.error()));
    binary_writer.emplace(std::move(*created));
    writer = &*binary_writer;
  } else {
    text_writer.emplace(out, encoding);
    writer = &*text_writer;
  }

  WriteCopy copy(doc);
  if (required_tables_and_blocks_missing(copy.get())) ensure_required_tables_and_blocks(copy.mut());
  if (tables_need_rekey(copy.get())) normalize_entity_table_references(copy.mut());
  if (first_record_without_handle(copy.get())) assign_missing_table_handles(copy.mut());
  if (active_vport_needs_header_elevation(copy.get())) fill_active_vport_from_header(copy.mut());
  const CadDocument& prepared = copy.get();

  const Handle first = first_free_handle(prepared);
  const std::uint64_t needed = count_handles_to_allocate(prepared, target);
  // The limit saturates at the top of the handle range; handles past it are refused anyway.
  const Handle limit = first > kLastHandle - needed - 1 ? kLastHandle : first + needed + 1;
  DxfWriterContext ctx(*writer, first, limit);
  ctx.version = target;
  prepare_writer_context(ctx, prepared);

  if (auto r = write_sections(ctx, prepared); !r) return std::unexpected(std::move(r.error()));
  if (text_writer) {
    if (auto r = text_writer->write_eof(); !r) return std::unexpected(std::move(r.error()));
  } else if (auto r = binary_writer->write_string(0, "EOF"); !r) {
    return std::unexpected(std::move(r.error()));
  }

  DxfWriteReport report;
  report.version = target;
  report.left_out = std::move(ctx.left_out);
  if (auto note = left_out_note(report.left_out)) report.notes.push_back(std::move(*note));
  return report;
}

std::expected<DxfBytes, CodecError> write_dxf_to_bytes(const DxfWriteRequest& request) {
  std::size_t entities = 0;
  for (const EntityEntry& e : request.document.iter_entities()) {
    if (e->kind() != EntityKind::BLOCK && e->kind() != EntityKind::ENDBLK) ++entities;
  }
  DxfBufferSink sink(32768 + 512 * entities);
  auto report = write_dxf_document(request, sink);
  if (!report) return std::unexpected(std::move(report.error()));
  return DxfBytes{std::move(sink).take(), std::move(*report)};
}

}  // namespace dravelin
