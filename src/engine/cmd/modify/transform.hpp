#pragma once
// Moving, rotating, scaling and mirroring objects of the active document by handle, in place or
// as copies on fresh handles: the one path MOVE, COPY, ROTATE, SCALE and MIRROR take, from the
// command line and from automation alike.
//
// In place, objects on locked layers (and outside an open reference edit's working set) are
// skipped and left out of the result; copies are made of them all the same. Handles that no
// space holds are skipped silently. A copied hatch links to the copies of its boundary
// objects, and to nothing that was not copied with it. The drawing is taken for editing only
// once something is to change, so a run that changes nothing leaves the document's drawing the
// very same value.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// A linear part that is a positive multiple of the identity (any translation): moves and
// uniform enlargements or reductions.
bool is_uniform_positive_scale(const geom::Affine2& m) noexcept;

// "An OLE object can only be moved, ...": the refusal of every other transform of an OLE frame.
CommandError ole_transform_error();

// The transform applied to every object; an annotative object whose current-scale position is
// its own moves only that position on a pure move. The handles changed in place, or the copies.
CommandResult<std::vector<doc::Handle>> transform_objects(Session& session, std::span<const doc::Handle> handles,
                                                          const geom::Affine2& m, bool copy);
// The same, but hatch and MPolygon patterns keep their angle (mirroring).
CommandResult<std::vector<doc::Handle>> transform_selection(Session& session, std::span<const doc::Handle> handles,
                                                            const geom::Affine2& m, bool copy);
// Scales about a 3D base point: x and y by the map, every height about the base's z, and the
// thickness by the factor.
CommandResult<std::vector<doc::Handle>> scale_objects(Session& session, std::span<const doc::Handle> handles,
                                                      geom::Vec3 base, double factor, bool copy);
// One set of copies per transform; the number of copies made.
CommandResult<std::size_t> add_transformed_copies(Session& session, std::span<const doc::Handle> handles,
                                                  std::span<const geom::Affine2> transforms);

// Whether any of the objects is an OLE frame; in place (copy false) objects that would be
// skipped as locked are not looked at. NoActiveDocument.
CommandResult<bool> contains_ole_object(const Session& session, std::span<const doc::Handle> handles, bool copy);
// Succeeds for a uniform positive scale or when no OLE frame takes part.
CommandResult<void> check_ole_transform(const Session& session, std::span<const doc::Handle> handles,
                                        const geom::Affine2& m, bool copy);

// Gives the copies their own groups: every group all of whose members were copied gets an
// anonymous twin holding the copies in member order. The new groups' names.
CommandResult<std::vector<std::string>> duplicate_copied_groups(
    Session& session, std::span<const std::pair<doc::Handle, doc::Handle>> pairs);

}  // namespace ovik::engine
