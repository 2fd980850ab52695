#!/usr/bin/env python3
"""An independent picture of the block references of a DXF drawing, from ezdxf's own expansion.

Usage: ezdxf_reference_ink.py DRAWING.dxf WIDTH HEIGHT CELL
Prints three lines: the window the picture frames ("x0 y0 x1 y1": the box of the references'
lines and curves with a margin, or "none"), then two lists of cells "column,row" of CELL × CELL
pixels: the ink of the references' lines, arcs, circles and polylines as ezdxf expands them
(nested references included), and the mask, where everything else lies (texts, fills, entities
outside references), which the comparison leaves out.
"""
import math
import sys

import ezdxf
from ezdxf import disassemble

REFERENCES = {"INSERT"}
STROKED = {"LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE"}


def layer_visible(doc, name):
    if not doc.layers.has_entry(name):
        return True
    layer = doc.layers.get(name)
    return not (layer.is_off() or layer.is_frozen())


def expand(doc, insert, layer_of_zero, depth, out_ink, out_other):
    """The entities a reference draws, each with its own layer resolved (layer "0" takes the
    reference's), split into stroked entities and the rest."""
    if depth > 15:
        return
    try:
        children = list(insert.virtual_entities())
    except Exception:
        return
    for e in children:
        layer = e.dxf.get("layer", "0")
        if layer == "0":
            layer = layer_of_zero
        if not layer_visible(doc, layer):
            continue
        if e.dxf.hasattr("invisible") and e.dxf.invisible:
            continue
        t = e.dxftype()
        if t == "INSERT":
            expand(doc, e, layer, depth + 1, out_ink, out_other)
        elif t in STROKED:
            out_ink.append(e)
        else:
            out_other.append(e)


def paths_of(entities):
    paths = []
    for prim in disassemble.to_primitives(entities):
        try:
            verts = [(v.x, v.y) for v in prim.vertices()]
        except Exception:
            continue
        if verts:
            paths.append(verts)
    return paths


def main():
    path, width, height, cell = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    ink_entities, other_entities, outside = [], [], []
    for e in msp:
        if e.dxftype() in REFERENCES and layer_visible(doc, e.dxf.get("layer", "0")):
            expand(doc, e, e.dxf.get("layer", "0"), 0, ink_entities, other_entities)
            other_entities.extend(e.attribs)
        else:
            outside.append(e)
    ink_paths = paths_of(ink_entities)
    xs = [p[0] for pth in ink_paths for p in pth]
    ys = [p[1] for pth in ink_paths for p in pth]
    if not xs:
        print("none\n\n")
        return
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    if x1 - x0 < 1e-6:
        x0, x1 = x0 - 1, x1 + 1
    if y1 - y0 < 1e-6:
        y0, y1 = y0 - 1, y1 + 1
    mx, my = (x1 - x0) * 0.05, (y1 - y0) * 0.05
    x0, x1, y0, y1 = x0 - mx, x1 + mx, y0 - my, y1 + my
    scale = min(width / (x1 - x0), height / (y1 - y0))
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    cols, rows = math.ceil(width / cell), math.ceil(height / cell)

    def to_px(x, y):
        return width / 2 + scale * (x - cx), height / 2 - scale * (y - cy)

    def mark(cells, px, py):
        c, r = int(px // cell), int(py // cell)
        if 0 <= c < cols and 0 <= r < rows:
            cells.add((c, r))

    def walk(verts, step, visit):
        pts = [to_px(*v) for v in verts]
        if len(pts) == 1:
            pts = pts * 2
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            n = max(1, int(math.hypot(bx - ax, by - ay) / step))
            if n > 100000:
                continue
            for i in range(n + 1):
                visit(ax + (bx - ax) * i / n, ay + (by - ay) * i / n)

    ink = set()
    for verts in ink_paths:
        walk(verts, 2, lambda px, py: mark(ink, px, py))
    mask = set()

    def mask_point(px, py):
        for dc in (-1, 0, 1):
            for dr in (-1, 0, 1):
                mark(mask, px + dc * cell, py + dr * cell)

    rest = []
    try:
        rest = paths_of(disassemble.recursive_decompose(outside))
    except Exception:
        rest = []
    for e in outside:
        if e.dxftype() in ("XLINE", "RAY"):
            base, d = e.dxf.start, e.dxf.unit_vector
            reach = 4 * ((x1 - x0) + (y1 - y0))
            lo = 0.0 if e.dxftype() == "RAY" else -reach
            rest.append([(base.x + d.x * lo, base.y + d.y * lo), (base.x + d.x * reach, base.y + d.y * reach)])
    try:
        rest.extend(paths_of(other_entities))
    except Exception:
        pass
    for verts in rest:
        walk(verts, 4, mask_point)
    print(f"{x0!r} {y0!r} {x1!r} {y1!r}")
    print(" ".join(f"{c},{r}" for c, r in sorted(ink)))
    print(" ".join(f"{c},{r}" for c, r in sorted(mask)))


if __name__ == "__main__":
    main()
