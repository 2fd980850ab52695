#pragma once
// The section writers of a DXF file, in the order the document writer calls them. Each writes
// its own frame and stops at the first failing group, returning that error.
//
// BLOCKS, ENTITIES and OBJECTS write the kinds that have a writer in this build
// (entity_has_dxf_writer, object_has_dxf_writer); everything else is left out, its handle is not
// in the context's written set (so nothing refers to it), and it is counted in the context's
// left-out list.

#include <span>
#include <string>

#include "dravelin/src/io/dxf/writer/context.hpp"

namespace dravelin {

class CadDocument;
class EntityType;
class ObjectType;

// Fills the context before the first section: source release, written handles, the ByLayer and
// ByBlock line types, model space, root dictionary, default plot style and block and text-style
// names. Counts what is left out.
void prepare_writer_context(DxfWriterContext& ctx, const CadDocument& doc);

WriteResult write_header_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_classes_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_tables_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_blocks_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_entities_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_objects_section(DxfWriterContext& ctx, const CadDocument& doc);
WriteResult write_acds_data_section(DxfWriterContext& ctx);

// Whether this build writes entities of that kind. BLOCK and ENDBLK are written with their block
// records and are not asked about.
bool entity_has_dxf_writer(const EntityType& entity);
// The DXF record name of the entity (the left-out note names kinds by it): the name an extended
// or unknown entity was read with, else the kind's own.
std::string entity_dxf_name(const EntityType& entity);
// Numbers the viewports among the handles that have none (id 0), in list order, with the smallest
// numbers from 1 that no viewport of the list holds; past 32767 every later one gets 0. Kept in
// the context for the VIEWPORT records; the entities keep their own numbers.
void assign_viewport_ids(DxfWriterContext& ctx, std::span<const Handle> handles, const CadDocument& doc);

// One entity record, for a kind entity_has_dxf_writer accepts.
WriteResult write_entity(DxfWriterContext& ctx, const CadDocument& doc, const EntityType& entity);

// Whether this build writes objects of that kind.
bool object_has_dxf_writer(const ObjectType& object);
// The DXF record name of the object (the left-out note names kinds by it).
std::string object_dxf_name(const ObjectType& object);
// One object record, for a kind object_has_dxf_writer accepts.
WriteResult write_object(DxfWriterContext& ctx, const CadDocument& doc, const ObjectType& object);

// The record start shared by tables: 5 handle, reactors, extension dictionary, 330 owner.
WriteResult write_record_handle_and_reactors(DxfWriterContext& ctx, const CadDocument& doc, Handle handle,
                                             Handle owner);

}  // namespace dravelin
