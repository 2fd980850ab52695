#pragma once
// The object records beside the dictionaries: extension records, groups, draw-order tables,
// dictionary variables, layouts and page set-ups, multiline and multileader styles.

#include "dravelin/src/io/dxf/writer/context.hpp"

namespace dravelin {

class CadDocument;
class ObjectType;

bool object_record_has_dxf_writer(const ObjectType& object);
// One record, for a kind object_record_has_dxf_writer accepts.
WriteResult write_object_record(DxfWriterContext& ctx, const CadDocument& doc, const ObjectType& object);

}  // namespace dravelin
