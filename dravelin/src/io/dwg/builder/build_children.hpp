#pragma once
// The records that belong to another record (polyline vertices and faces, attributes, SEQENDs):
// a decode job parks them by owner in its batch when its record reader gathers them, and the
// post phase joins them to their owners once every job is committed. Written against the
// batch's side lists where the reader provides them; a reader without them leaves nothing to
// join.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"

namespace dravelin {

std::optional<std::vector<std::size_t>> child_order(std::span<const Handle> children, std::span<const Handle> listed,
                                                    const std::map<Handle, Handle>& next_links);

template <class Batch>
concept BatchWithChildren = requires(Batch b) {
  b.pending_polylines;
  b.vertices;
  b.attributes;
  b.owned_handles;
  b.seqend_owners;
};

// The sizes a failed record is rolled back to, beside the removals by handle.
struct ChildMarks {
  std::size_t pending = 0;
};

template <class Batch>
ChildMarks child_marks(const Batch& b) {
  ChildMarks m;
  if constexpr (BatchWithChildren<Batch>) m.pending = b.pending_polylines.size();
  return m;
}

// Takes out of the batch every child entry the failed record `h` added.
template <class Batch>
void roll_back_children(Batch& b, const ChildMarks& m, Handle h) {
  if constexpr (BatchWithChildren<Batch>) {
    b.pending_polylines.erase(b.pending_polylines.begin() + static_cast<std::ptrdiff_t>(m.pending),
                              b.pending_polylines.end());
    b.owned_handles.erase(h);
    for (auto& [owner, list] : b.vertices) std::erase_if(list, [&](const auto& v) { return v.handle == h; });
    for (auto& [owner, list] : b.attributes) std::erase_if(list, [&](const auto& a) { return a.common.handle == h; });
    std::erase_if(b.seqend_owners, [&](const auto& kv) { return kv.second == h; });
  }
}

// Whether the committed batch still holds children for the post phase.
template <class Batch>
bool holds_children(const Batch& b) {
  if constexpr (BatchWithChildren<Batch>) {
    return !b.pending_polylines.empty() || !b.vertices.empty() || !b.attributes.empty() || !b.seqend_owners.empty();
  } else {
    return false;
  }
}

// The post phase's joining of children to their owners, batches taken in commit order. Returns
// the number of polylines committed. `commit` adds one entity to the document (through the hook).
template <class Batch, class Commit>
std::uint64_t join_children(CadDocument& doc, std::vector<Batch>& batches, const std::map<Handle, Handle>& next_links,
                            Commit&& commit) {
  if constexpr (!BatchWithChildren<Batch>) {
    return 0;
  } else {
    using VertexList = typename decltype(Batch::vertices)::mapped_type;
    using AttributeList = typename decltype(Batch::attributes)::mapped_type;
    std::unordered_map<Handle, VertexList> vertices;
    std::unordered_map<Handle, std::vector<Handle>> listed;
    std::unordered_map<Handle, Handle> seqends;
    std::unordered_map<Handle, AttributeList> attributes;
    for (Batch& b : batches) {
      for (auto& [owner, list] : b.vertices) {
        VertexList& into = vertices[owner];
        for (auto& v : list) into.push_back(std::move(v));
      }
      for (auto& [owner, list] : b.owned_handles) listed[owner] = std::move(list);
      for (const auto& [owner, seqend] : b.seqend_owners) seqends[owner] = seqend;
      for (auto& [owner, list] : b.attributes) {
        AttributeList& into = attributes[owner];
        for (auto& a : list) into.push_back(std::move(a));
      }
    }
    std::uint64_t committed = 0;
    for (Batch& b : batches) {
      for (auto& pending : b.pending_polylines) {
        const Handle h = pending.handle;
        VertexList children;
        if (const auto it = vertices.find(h); it != vertices.end()) {
          children = std::move(it->second);
          vertices.erase(it);
        }
        if (children.size() >= 2) {
          std::vector<Handle> handles;
          handles.reserve(children.size());
          for (const auto& c : children) handles.push_back(c.handle);
          const auto l = listed.find(h);
          const std::span<const Handle> own = l != listed.end() ? std::span<const Handle>(l->second) : std::span<const Handle>();
          if (const auto order = child_order(handles, own, next_links)) {
            VertexList sorted;
            sorted.reserve(children.size());
            for (const std::size_t i : *order) sorted.push_back(std::move(children[i]));
            children = std::move(sorted);
          }
        }
        EntityType entity = pending.entity.use_count() == 1 ? std::move(*pending.entity) : EntityType(*pending.entity);
        pending.entity.reset();
        auto& record = entity.record_mut();
        if (auto* p = std::get_if<Polyline2D>(&record)) {
          p->vertices.clear();
          for (auto& c : children)
            if (auto* v = std::get_if<Vertex2D>(&c.data)) p->vertices.push_back(std::move(*v));
        } else if (auto* p3 = std::get_if<Polyline3D>(&record)) {
          p3->vertices.clear();
          for (auto& c : children)
            if (auto* v = std::get_if<PolyfaceVertex>(&c.data))
              p3->vertices.push_back(Vertex3D{v->common.layer, c.handle, v->location, v->flags});
        } else if (auto* pf = std::get_if<PolyfaceMesh>(&record)) {
          pf->vertices.clear();
          pf->faces.clear();
          for (auto& c : children) {
            if (auto* v = std::get_if<PolyfaceVertex>(&c.data)) {
              v->flags = static_cast<std::uint16_t>(v->flags & ~4u);
              pf->vertices.push_back(std::move(*v));
            } else if (auto* f = std::get_if<PolyfaceFace>(&c.data)) {
              pf->faces.push_back(std::move(*f));
            }
          }
          if (const auto it = seqends.find(h); it != seqends.end()) pf->seqend_handle = it->second;
        } else if (auto* pm = std::get_if<PolygonMesh>(&record)) {
          pm->vertices.clear();
          for (auto& c : children)
            if (auto* v = std::get_if<PolyfaceVertex>(&c.data)) {
              PolygonMeshVertex mv;
              mv.common = default_codec_entity_common();
              mv.common.handle = c.handle;
              mv.location = v->location;
              mv.flags = 0;
              pm->vertices.push_back(std::move(mv));
            }
        }
        ++committed;
        commit(std::move(entity));
      }
      b.pending_polylines.clear();
    }
    // Block references take their attributes and SEQEND, only when attributes were gathered.
    if (!attributes.empty()) {
      for (std::size_t i = 0; i < doc.entity_count(); ++i) {
        if (doc.iter_entities()[i]->kind() != EntityKind::INSERT) continue;
        const Handle h = doc.iter_entities()[i]->handle();
        const auto a = attributes.find(h);
        const auto s = seqends.find(h);
        if (a == attributes.end()) continue;
        auto& insert = std::get<Insert>(doc.entity_at_mut(i).record_mut());
        insert.attributes = std::move(a->second);
        attributes.erase(a);
        if (s != seqends.end()) insert.seqend_handle = s->second;
      }
    }
    return committed;
  }
}

}  // namespace dravelin
