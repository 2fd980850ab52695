#!/usr/bin/env python3
"""An independent picture of a DXF drawing, cell by cell, from ezdxf's own geometry.

Usage: ezdxf_ink.py DRAWING.dxf WIDTH HEIGHT CELL
Prints three lines: the window the picture frames ("x0 y0 x1 y1": the box of the compared
entities with a margin, or "none"), then two lists of cells "column,row" of CELL × CELL pixels:
the ink, where the compared entities (lines, arcs, circles, ellipses, points) pass, and the
mask, where other entities (texts, block references, kinds not compared, the inside of filled
areas) lie, which the comparison leaves out.
"""
import math
import sys

import ezdxf
from ezdxf import disassemble

COMPARED = {"LINE", "ARC", "CIRCLE", "ELLIPSE", "POINT"}
TEXTS = {"ATTRIB", "MTEXT"}


def visible(doc, e):
    if e.dxf.is_supported("invisible") and e.dxf.hasattr("invisible") and e.dxf.invisible:
        return False
    name = e.dxf.get("layer", "0") if e.dxf.is_supported("layer") else "0"
    layer = doc.layers.get(name) if doc.layers.has_entry(name) else None
    if layer is not None and (layer.is_off() or layer.is_frozen()):
        return False
    return True


def points_of(e):
    t = e.dxftype()
    if t == "POINT":
        p = e.dxf.location
        return [[(p.x, p.y)]]
    if t == "LINE":
        return [[(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]]
    return [[(v.x, v.y) for v in e.flattening(0.01)]]


def mtext_column_span(e, verts):
    """Two more corners for the box of a multiline text that wraps in a column: the whole column
    width, which the program's stroke font may fill further than the fonts ezdxf measures with."""
    if e.dxftype() != "MTEXT" or not verts:
        return []
    width = e.dxf.get("width", 0.0) or 0.0
    if width <= 0 or abs(e.get_rotation()) > 1e-9:
        return []
    column = (e.dxf.get("attachment_point", 1) - 1) % 3
    x = e.dxf.insert.x - width * column / 2
    y = verts[0][1]
    return [(x, y), (x + width, y)]


def main():
    path, width, height, cell = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    compared, others = [], []
    for e in msp:
        if not visible(doc, e):
            continue
        (compared if e.dxftype() in COMPARED else others).append(e)
    paths = []
    for e in compared:
        try:
            paths.extend(points_of(e))
        except Exception:
            others.append(e)
    xs = [p[0] for path_ in paths for p in path_]
    ys = [p[1] for path_ in paths for p in path_]
    if not xs:
        print("none\n\n")
        return
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    if x1 - x0 < 1e-6:
        x0, x1 = x0 - 1, x1 + 1
    if y1 - y0 < 1e-6:
        y0, y1 = y0 - 1, y1 + 1
    # A margin of 5 % on every side keeps strokes on the window's edge inside the picture.
    mx, my = (x1 - x0) * 0.05, (y1 - y0) * 0.05
    x0, x1, y0, y1 = x0 - mx, x1 + mx, y0 - my, y1 + my
    scale = min(width / (x1 - x0), height / (y1 - y0))
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2

    def to_px(x, y):
        return width / 2 + scale * (x - cx), height / 2 - scale * (y - cy)

    cols, rows = math.ceil(width / cell), math.ceil(height / cell)

    def mark(cells, px, py):
        c, r = int(px // cell), int(py // cell)
        if 0 <= c < cols and 0 <= r < rows:
            cells.add((c, r))

    ink = set()
    for path_ in paths:
        pts = [to_px(*p) for p in path_]
        if len(pts) == 1:
            mark(ink, *pts[0])
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            n = max(1, int(math.hypot(bx - ax, by - ay) / 2))
            for i in range(n + 1):
                mark(ink, ax + (bx - ax) * i / n, ay + (by - ay) * i / n)
    mask = set()

    def mask_segment(ax, ay, bx, by):
        n = max(1, int(math.hypot(bx - ax, by - ay) / 4))
        if n > 100000:
            return
        for i in range(n + 1):
            px, py = ax + (bx - ax) * i / n, ay + (by - ay) * i / n
            for dc in (-1, 0, 1):
                for dr in (-1, 0, 1):
                    mark(mask, px + dc * cell, py + dr * cell)

    lines, boxes = [], []
    for e in others:
        if e.dxftype() in ("XLINE", "RAY"):
            base, d = e.dxf.start, e.dxf.unit_vector
            reach = 4 * ((x1 - x0) + (y1 - y0))
            lo = 0.0 if e.dxftype() == "RAY" else -reach
            lines.append([(base.x + d.x * lo, base.y + d.y * lo), (base.x + d.x * reach, base.y + d.y * reach)])
    # Everything else not compared, block contents and dimension graphics included, is masked
    # along its outline.
    rest = [e for e in others if e.dxftype() not in ("XLINE", "RAY")]
    try:
        prims = list(disassemble.to_primitives(disassemble.recursive_decompose(rest)))
    except Exception:
        prims = []
    for prim in prims:
        try:
            verts = [(v.x, v.y) for v in prim.vertices()]
        except Exception:
            continue
        if len(verts) == 1:
            verts = verts * 2
        lines.append(verts)
        # The outline of an attribute or a multiline text is only its box; its glyphs fill the box,
        # so the whole box is masked.
        source = getattr(prim, "entity", None)
        if source is not None and source.dxftype() in TEXTS:
            boxes.append((verts + mtext_column_span(source, verts), source.dxftype() == "MTEXT"))
    # A multiline text's box spans whole lines and columns: compared ink that crosses it stays
    # compared, only the rest of the box is left out.
    for verts, keep_ink in boxes:
        pts = [to_px(*v) for v in verts]
        c0, c1 = int(min(p[0] for p in pts) // cell), int(max(p[0] for p in pts) // cell)
        r0, r1 = int(min(p[1] for p in pts) // cell), int(max(p[1] for p in pts) // cell)
        if (c1 - c0 + 1) * (r1 - r0 + 1) > cols * rows * 4:
            continue
        for c in range(max(c0 - 1, 0), min(c1 + 1, cols - 1) + 1):
            for r in range(max(r0 - 1, 0), min(r1 + 1, rows - 1) + 1):
                if not (keep_ink and (c, r) in ink):
                    mask.add((c, r))
    for verts in lines:
        pts = [to_px(*v) for v in verts]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            mask_segment(ax, ay, bx, by)
    # Filled areas ink their inside (fills, gradients, pattern lines): masked over their whole box.
    for e in rest:
        if e.dxftype() not in ("HATCH", "MPOLYGON"):
            continue
        try:
            verts = [(v.x, v.y) for prim in disassemble.to_primitives([e]) for v in prim.vertices()]
        except Exception:
            continue
        if not verts:
            continue
        ax, ay = to_px(min(v[0] for v in verts), max(v[1] for v in verts))
        bx, by = to_px(max(v[0] for v in verts), min(v[1] for v in verts))
        c0, c1 = max(int(ax // cell) - 1, 0), min(int(bx // cell) + 1, cols - 1)
        r0, r1 = max(int(ay // cell) - 1, 0), min(int(by // cell) + 1, rows - 1)
        for c in range(c0, c1 + 1):
            for r in range(r0, r1 + 1):
                mask.add((c, r))
    print(f"{x0!r} {y0!r} {x1!r} {y1!r}")
    print(" ".join(f"{c},{r}" for c, r in sorted(ink)))
    print(" ".join(f"{c},{r}" for c, r in sorted(mask)))


if __name__ == "__main__":
    main()
