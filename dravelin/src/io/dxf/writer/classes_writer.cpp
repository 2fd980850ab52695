// The CLASSES section: the document's class list as it stands, in its order.

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {

WriteResult write_classes_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "CLASSES"));
  for (const DxfClass& c : doc.classes) {
    DXF_TRY(w.write_string(0, "CLASS"));
    DXF_TRY(w.write_string(1, c.dxf_name));
    DXF_TRY(w.write_string(2, c.class_name));
    DXF_TRY(w.write_string(3, c.application_name));
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(c.proxy_flags)));
    if (ctx.at_least(CadVersion::AC1018)) DXF_TRY(w.write_i32(91, c.instance_count));
    DXF_TRY(w.write_byte(280, c.was_a_proxy ? 1 : 0));
    DXF_TRY(w.write_byte(281, c.is_an_entity ? 1 : 0));
  }
  return w.write_string(0, "ENDSEC");
}

}  // namespace dravelin
