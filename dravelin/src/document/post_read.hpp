#pragma once
// Bringing a document read from a DXF file into the state the rest of the codec assumes:
// handles for everything, no handle used twice, references that follow moved objects, "ACAD"
// first, owners and space markers, and the links that files only carry by name or in
// extension dictionaries. None of these passes fails or reports anything.

#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dravelin/src/handle.hpp"

namespace dravelin {

class CadDocument;

// The working state of the handle repair.
struct HandleRepair {
  // Handles of records, entities (BLOCK and ENDBLK aside), object keys and table handles.
  std::unordered_set<Handle> used;
  // The records and entities alone: what objects must give way to.
  std::unordered_set<Handle> records_and_entities;
  struct BlockChange {
    Handle old_handle = 0;
    Handle new_handle = 0;
    Handle block_record = 0;
    bool end = false;  // the ENDBLK, else the BLOCK
  };
  std::vector<BlockChange> block_changes;
  // Objects that moved: (old handle, new handle), in the order found.
  std::vector<std::pair<Handle, Handle>> renames;
};

// Every table record without a handle gets one (allocate_handle), walked in table and entry
// order; each record is given its handle where it stands, so records under derived keys are
// not missed and no record is handled twice.
void assign_missing_record_handles(CadDocument& document);
// The object stored under 0 moves to a new handle; an object whose own handle is 0 takes its key.
void rekey_objects_without_handles(CadDocument& document);
// Builds the used sets and moves every table handle that collides with one (counter rule).
void move_colliding_table_handles(CadDocument& document, HandleRepair& repair);
// Gives every block record BLOCK and ENDBLK handles of their own and moves those entities along.
void repair_block_entity_handles(CadDocument& document, HandleRepair& repair);
// Moves objects whose keys are handles of records or entities, in ascending key order.
void move_colliding_objects(CadDocument& document, HandleRepair& repair);

// Rewrites the references to moved objects in objects, side maps, header, table records and
// entities. An empty list changes nothing.
void rewrite_moved_object_references(CadDocument& document, std::span<const std::pair<Handle, Handle>> renames);

// Puts the registered application "ACAD" (any letter case) first, the others in their order.
void put_acad_application_first(CadDocument& document);
// Entities listed by block records and every other entity get owners and space markers.
void assign_entity_owners(CadDocument& document);
// IMAGE entities without a file name take their definition's.
void complete_image_file_names(CadDocument& document);
// Entities take the handle, colour and names of the DBCOLOR they name by handle or by name.
void link_color_book_colors(CadDocument& document);
// XRECORDs take the names their dictionaries list them under.
void name_xrecords_after_entries(CadDocument& document);
// Attribute tags and material values kept in XRECORDs of extension dictionaries are copied
// back into the attributes, attribute definitions and materials.
void restore_attribute_and_material_data(CadDocument& document);

// All of the above in their order, then $HANDSEED raised to the counter.
void finish_document_after_read(CadDocument& document);

}  // namespace dravelin
