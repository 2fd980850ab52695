#pragma once
// The cutting edges of TRIM and the boundaries of EXTEND: the objects of the working space that
// count as edges, each turned into line and arc segments (lines reaching far beyond their ends,
// arcs as whole circles and open polylines lengthened at both ends when edges are extended).

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <span>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Which objects are edges. `edges`: none for every eligible object of the working space, a list
// for only those objects (an empty list: no edges at all). `extend_edges`: edges reach beyond
// their ends (implied edge extension).
struct CuttingEdges {
  std::optional<std::vector<doc::Handle>> edges;
  bool extend_edges = false;
};

// Pieces an operation in progress has made of an object: while an object's handle is here, its
// pieces stand in for it as edges.
using StagedPieces = std::map<doc::Handle, std::vector<std::pair<doc::Handle, doc::EntityKind>>>;

// How far a line edge reaches beyond its ends when edges are extended, and how far a line is
// looked along for a boundary.
inline constexpr double kEdgeReach = 1e8;
// The end angle of a whole circle taken as an arc from angle 0.
inline constexpr double kFullCircleEndAngle = 6.283185307178586;

// Appends the edge segments of one object's kind data.
void entity_edge_segments(bool extend_edges, std::vector<geom::PolylineSegment>& out, const doc::EntityKind& kind);

// The edge segments of the working space that `edge_choice` names, the excluded object left out, staged
// pieces in place of their objects. `reach`: only objects whose boxes meet it can matter, so only
// those are gathered (through the spatial index); none, or extended edges, gather every object.
// NoActiveDocument without a document or when the working space names a missing layout.
CommandResult<std::vector<geom::PolylineSegment>> collect_cutting_edges(const Session& session, const CuttingEdges& edge_choice,
                                                                         doc::Handle excluded,
                                                                         const StagedPieces& staged,
                                                                         const std::optional<geom::Box2>& reach = {});
CommandResult<std::vector<geom::PolylineSegment>> collect_cutting_edges_unstaged(
    const Session& session, const CuttingEdges& edge_choice, doc::Handle excluded, const std::optional<geom::Box2>& reach = {});

class SpatialIndex;

// The edges of a run of trims or extensions over many objects (a fence, a window). Rebuilding
// the spatial index after every cut would cost more than the cuts, so the index of the space as
// it was at the start is kept, and the objects changed since are followed by hand: a trimmed
// object is stood for by its pieces (which lie within its old box), an extended one is tested by
// its new box.
class BatchEdges {
 public:
  explicit BatchEdges(const Session& session);
  ~BatchEdges();
  // The object (present at the start) is now stood for by these handles (none when erased).
  void replaced(doc::Handle original, std::vector<doc::Handle> now);
  // The object grew beyond its old box.
  void grown(doc::Handle handle);
  // Whether a dimension may be associated with the object: those named by a dimension at the
  // start, and the pieces records were moved to since. Finding them afresh would scan the whole
  // drawing at every cut.
  bool may_be_dimensioned(doc::Handle handle) const { return dimensioned_.contains(handle); }
  void note_dimensioned(std::span<const doc::Handle> handles) const {
    dimensioned_.insert(handles.begin(), handles.end());
  }
  // As collect_cutting_edges_unstaged with a reach, on the session's current drawing.
  CommandResult<std::vector<geom::PolylineSegment>> gather(const Session& session, const CuttingEdges& edge_choice,
                                                           doc::Handle excluded,
                                                           const std::optional<geom::Box2>& reach) const;

 private:
  std::shared_ptr<const SpatialIndex> index_;
  std::unordered_map<doc::Handle, std::vector<doc::Handle>> stand_for_;
  std::vector<doc::Handle> grown_;
  std::unordered_map<doc::Handle, bool> grown_set_;
  mutable std::unordered_set<doc::Handle> dimensioned_;
};

}  // namespace ovik::engine
