"""Compares what ovik-cli makes of a DWG drawing with what it makes of the same drawing's DXF twin.

    twin_compare.py CLI WORK DWG TWIN LEFT_OUT [DWG TWIN LEFT_OUT ...]

CLI is the ovik-cli to run, WORK a folder for the outputs; for each drawing DWG, TWIN is its DXF
twin and LEFT_OUT a file naming every kind the DWG's conversion leaves out with its count, "KIND\tCOUNT"
a line (its note names only the first six). Checked for each, with ezdxf as the independent reader:

- `convert DWG y.dxf` exits 0, its notes name no record that couldn't be read, and ezdxf reads
  y.dxf with an audit free of errors;
- layer names, colours (the off sign included) and line types, and the line type table, equal the
  twin's;
- per layout and per named block, every entity kind comes with the count that
  `convert TWIN t.dxf` keeps; a kind missing altogether is one the conversion leaves out, and
  `convert` printed a "DWG: ... left out" note;
- where the conversion of the twin keeps all entities of a kind, the lines, circles, arcs,
  polylines, texts and multiline texts equal the twin's (coordinates within 1e-9), and so do
  attribute definitions, block references with their attributes, ellipses, points, solids, 3D
  faces, rays and construction lines;
- every SPLINE of the DWG's conversion has the twin's spline of its handle in the same layout or
  block, with its degree and its fit points (control points when either has no fit points)
  within 1e-9: the DWG may hold a spline by its fit points alone, whose control points each
  program works out in its own way;
- every HATCH of the twin is drawn alike: `convert DWG y.png` and `convert TWIN t.png`, framed to
  the hatch with a margin, give the same picture;
- `info DWG` exits 0 and its layers, line types, text and dimension styles, blocks, layouts and
  current layer equal those of `info TWIN`; every count it shows (proxies aside) equals the
  twin's, and when a kind of the twin is missing its read notes hold the left-out note.

Proxy entities are left aside throughout. Twins of releases before 2000 differ from their DWG in
ways of their release: they have no layout records and one paper space (the DWG may keep more
layouts, holding nothing but their viewports), and
they write records of later kinds as references to anonymous blocks, *T for tables and *X for
others such as arc dimensions; where the DWG's conversion leaves those records out, or writes
them as what they are (arc dimensions), as many of those references may be missing.

Prints one line per difference and exits 1 when there is any; the last line says how many
drawings were compared.
"""

import collections
import json
import math
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import ezdxf
import ezdxf.bbox

TOLERANCE = 1e-9
TAU = 2.0 * math.pi
LEFT_OUT_NOTE = re.compile(r"^DWG: .* left out \(.*\); saving over the original file would lose")
# The kinds whose entities must equal the twin's wherever the twin's conversion keeps them all.
COMPARED_KINDS = ("LINE", "CIRCLE", "ARC", "LWPOLYLINE", "POLYLINE", "TEXT", "MTEXT", "ATTDEF", "INSERT", "ELLIPSE",
                  "POINT", "SOLID", "3DFACE", "XLINE", "RAY")


def run(cli, *args):
    done = subprocess.run([cli, *args], capture_output=True, timeout=900)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def notes_of(stderr):
    """The notes `convert` printed, without the file name it puts in front of the DWG ones."""
    notes = []
    for line in stderr.splitlines():
        at = line.find("DWG: ")
        notes.append(line[at:] if at >= 0 else line)
    return notes


def kind_of(e):
    """An entity's kind; a block reference to an anonymous block counts by the block's letter
    (*U, *T, ...), since releases before 2000 write some later kinds as such references."""
    t = e.dxftype()
    if t == "INSERT":
        name = e.dxf.get("name", "")
        if name.startswith("*") and len(name) > 1:
            return "INSERT " + name[:2].upper()
    return t


def containers(doc):
    """Entities per layout (by layout name) and per named block, in file order."""
    out = {}
    for layout in doc.layouts:
        out["layout " + layout.name] = list(layout)
    for block in doc.blocks:
        if block.block_record.is_any_layout or block.name.startswith("*"):
            continue
        out["block " + block.name] = list(block)
    return out


def kind_counts(entities):
    return collections.Counter(kind_of(e) for e in entities)


def close(a, b):
    if isinstance(a, (tuple, list)):
        return isinstance(b, (tuple, list)) and len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float):
        return abs(a - b) <= TOLERANCE * max(1.0, abs(a), abs(b))
    return a == b


def vec(v):
    return tuple(float(c) for c in v)


def features(e):
    """What must equal between an entity and its twin."""
    t = e.dxftype()
    d = e.dxf
    layer = d.get("layer", "0")
    extrusion = vec(d.get("extrusion", (0.0, 0.0, 1.0))) if d.is_supported("extrusion") else None
    if t == "LINE":
        return (layer, vec(d.start), vec(d.end), extrusion)
    if t == "CIRCLE":
        return (layer, vec(d.center), float(d.radius), extrusion)
    if t == "ARC":
        return (layer, vec(d.center), float(d.radius), float(d.start_angle) % 360.0, float(d.end_angle) % 360.0,
                extrusion)
    if t == "LWPOLYLINE":
        points = tuple(tuple(float(c) for c in p) for p in e.get_points("xyseb"))
        return (layer, bool(e.closed), float(d.get("elevation", 0.0)), extrusion, points)
    if t == "POLYLINE":
        points = tuple(vec(v.dxf.location) + (float(v.dxf.get("bulge", 0.0)),) for v in e.vertices)
        return (layer, int(d.get("flags", 0)) & 0x59, points)
    if t == "TEXT":
        return (layer, d.get("text", ""), vec(d.insert), float(d.get("height", 0.0)))
    if t == "MTEXT":
        return (layer, e.text, vec(d.insert), float(d.get("char_height", 0.0)))
    if t == "ATTDEF":
        return (layer, d.get("tag", ""), d.get("text", ""), vec(d.insert), float(d.get("height", 0.0)))
    if t == "INSERT":
        # Anonymous blocks are numbered afresh by each conversion.
        name = d.get("name", "")
        return (layer, name[:2] if name.startswith("*") else name, vec(d.insert),
                tuple(float(d.get(k, 1.0)) for k in ("xscale", "yscale", "zscale")),
                float(d.get("rotation", 0.0)) % 360.0, extrusion,
                tuple(sorted((a.dxf.get("tag", ""), a.dxf.get("text", "")) for a in e.attribs)))
    if t == "ELLIPSE":
        return (layer, vec(d.center), vec(d.major_axis), float(d.ratio), float(d.start_param) % TAU,
                float(d.end_param) % TAU, extrusion)
    if t == "POINT":
        return (layer, vec(d.location))
    if t in ("SOLID", "3DFACE"):
        return (layer, tuple(vec(d.get(f"vtx{i}", (0.0, 0.0, 0.0))) for i in range(4)))
    # XLINE, RAY
    return (layer, vec(d.start), vec(d.unit_vector))


class Drawing:
    def __init__(self, cli, work, dwg, twin, left_out):
        self.cli, self.work, self.dwg, self.twin = cli, work, dwg, twin
        self.left_out = collections.Counter()
        with open(left_out, encoding="utf-8") as f:
            for line in f:
                kind, _, count = line.rstrip("\n").partition("\t")
                if kind:
                    self.left_out[kind] += int(count or 1)
        self.problems = []
        self.matched = 0
        self.left_out_noted = False
        self.arc_dimensions = 0  # written by the DWG's conversion

    def problem(self, text):
        self.problems.append(f"{os.path.basename(self.dwg)}: {text}")

    def check(self):
        try:
            self.check_all()
        except Exception as e:  # a file ezdxf cannot read, a program that does not answer
            self.problem(f"{type(e).__name__}: {e}")
        return self.problems

    def check_all(self):
        os.makedirs(self.work, exist_ok=True)
        y = os.path.join(self.work, "y.dxf")
        t = os.path.join(self.work, "t.dxf")
        code, _, err = run(self.cli, "convert", self.dwg, y)
        if code != 0:
            self.problem(f"convert exited {code}: {err.strip()}")
        else:
            notes = notes_of(err)
            for note in notes:
                if "couldn't be read" in note:
                    self.problem(f"convert note: {note}")
            self.left_out_noted = any(LEFT_OUT_NOTE.match(n) for n in notes)
            ours = ezdxf.readfile(y)
            self.arc_dimensions = sum(1 for e in ours.entitydb.values() if e.dxftype() == "ARC_DIMENSION")
            for error in ours.audit().errors:
                self.problem(f"ezdxf audit of the DWG's conversion: {error.message}")
            code, _, err = run(self.cli, "convert", self.twin, t)
            if code != 0:
                self.problem(f"convert of the twin exited {code}: {err.strip()}")
            else:
                twin = ezdxf.readfile(self.twin)
                self.compare_tables(ours, twin)
                self.compare_entities(ours, ezdxf.readfile(t), twin)
                self.compare_hatch_pictures(twin)
        self.compare_info()

    def compare_tables(self, ours, twin):
        def layers(doc):
            return {l.dxf.name: (l.dxf.get("color", 7), l.dxf.get("linetype", "Continuous")) for l in doc.layers}

        a, b = layers(ours), layers(twin)
        if set(a) != set(b):
            self.problem(f"layer names {sorted(a)} against the twin's {sorted(b)}")
        for name in sorted(set(a) & set(b)):
            if a[name] != b[name]:
                self.problem(f"layer {name!r}: colour and line type {a[name]} against the twin's {b[name]}")
        la = sorted(l.dxf.name.upper() for l in ours.linetypes)
        lb = sorted(l.dxf.name.upper() for l in twin.linetypes)
        if la != lb:
            self.problem(f"line types {la} against the twin's {lb}")

    def missing_is_left_out(self, where, kind):
        """A kind the DWG's conversion lacks must be one it leaves out, and said so."""
        if kind not in self.left_out:
            self.problem(f"{where}: no {kind} where the twin's conversion has some, and it is not a kind left out")
        elif not self.left_out_noted:
            self.problem(f"{where}: {kind} left out without the left-out note")

    def compare_entities(self, ours, kept, twin):
        """`ours`: the DWG's conversion; `kept`: the twin's conversion; `twin`: the twin itself."""
        mine, theirs, original = containers(ours), containers(kept), containers(twin)
        old = self.twin_release() < "AC1015"
        for where in sorted(set(mine) | set(theirs)):
            if where not in theirs:
                # A twin before 2000 holds one paper space; the DWG's other layouts hold at most
                # their own viewports.
                if not (old and where.startswith("layout ") and all(e.dxftype() == "VIEWPORT" for e in mine[where])):
                    self.problem(f"{where}: only in the DWG's conversion")
                continue
            if where not in mine:
                self.problem(f"{where}: only in the twin's conversion")
                continue
            a, b, c = kind_counts(mine[where]), kind_counts(theirs[where]), kind_counts(original.get(where, []))
            allowance = self.multileader_parts(a, b, c)
            if old:
                allowance.update(self.old_release_references())
            for kind in sorted(set(a) | set(b)):
                if a[kind] == b[kind] or kind == "ACAD_PROXY_ENTITY":
                    continue
                if old and kind == "ARC_DIMENSION" and b[kind] == 0:
                    continue  # the twin holds it as a reference to an *X block
                if kind in allowance and a[kind] < b[kind] and b[kind] - a[kind] <= allowance[kind]:
                    continue
                if a[kind] == 0:
                    self.missing_is_left_out(where, kind)
                else:
                    self.problem(f"{where}: {a[kind]} {kind} against {b[kind]} from the twin")
            for kind in COMPARED_KINDS:
                if a[kind] and a[kind] == b[kind] == c[kind]:
                    self.matched += self.match(where, kind, [e for e in mine[where] if e.dxftype() == kind],
                                               [e for e in original[where] if e.dxftype() == kind])
            self.matched += self.match_splines(where, mine[where], original.get(where, []))

    def match_splines(self, where, ours, twins):
        """Each spline with the twin's of the same handle; how many were equal."""
        by_handle = {e.dxf.handle: e for e in twins if e.dxftype() == "SPLINE"}
        n = 0
        for e in ours:
            if e.dxftype() != "SPLINE":
                continue
            t = by_handle.get(e.dxf.handle)
            if t is None:
                self.problem(f"{where}: SPLINE {e.dxf.handle} is not a spline of the twin")
                continue
            fit = len(e.fit_points) > 0 and len(t.fit_points) > 0
            a = [vec(p) for p in (e.fit_points if fit else e.control_points)]
            b = [vec(p) for p in (t.fit_points if fit else t.control_points)]
            if e.dxf.degree != t.dxf.degree or not close(a, b):
                self.problem(f"{where}: SPLINE {e.dxf.handle}: degree {e.dxf.degree} and points {a} against the "
                             f"twin's {t.dxf.degree} and {b}")
            else:
                n += 1
        return n

    def compare_hatch_pictures(self, twin):
        """Each hatch of the twin, its pattern lines inside its boundary, drawn from the DWG as from
        the twin."""
        for i, h in enumerate(e for e in twin.entitydb.values() if e.dxftype() == "HATCH"):
            box = ezdxf.bbox.extents([h])
            if not box.has_data:
                continue
            margin = 0.05 * max(box.size.x, box.size.y)
            window = ",".join(repr(v) for v in (box.extmin.x - margin, box.extmin.y - margin,
                                                 box.extmax.x + margin, box.extmax.y + margin))
            pictures = []
            for source, name in ((self.dwg, "y"), (self.twin, "t")):
                png = os.path.join(self.work, f"{name}{i}.png")
                code, _, err = run(self.cli, "convert", "--window", window, source, png)
                if code != 0:
                    self.problem(f"convert {os.path.basename(source)} to PNG exited {code}: {err.strip()}")
                    return
                with open(png, "rb") as f:
                    pictures.append(f.read())
            if pictures[0] != pictures[1]:
                self.problem(f"HATCH {h.dxf.handle}: the DWG's picture differs from the twin's")
            else:
                self.matched += 1

    def old_release_references(self):
        """How many references to anonymous blocks a twin before 2000 may hold for records the DWG's
        conversion leaves out."""
        later = self.left_out["ARC_DIMENSION"] + self.left_out["MULTILEADER"] + self.arc_dimensions
        return {"INSERT *T": self.left_out["ACAD_TABLE"], "INSERT *X": later}

    def multileader_parts(self, a, b, c):
        """Before 2007 the twin's conversion writes each multileader as its leader, text and block
        references; where the DWG's conversion leaves multileaders out, those parts are missing
        too. How many of each kind may be missing for that reason."""
        n = c["MULTILEADER"] - a["MULTILEADER"]
        if n <= 0 or b["MULTILEADER"] or "MULTILEADER" not in self.left_out:
            return {}
        return {"LEADER": b["LEADER"], "MTEXT": n, "INSERT": n}

    def match(self, where, kind, ours, twins):
        """Pairs every entity with an equal one of the twin's, in any order; how many were paired."""
        left = [features(e) for e in twins]
        for n, e in enumerate(ours):
            f = features(e)
            for i, g in enumerate(left):
                if close(f, g):
                    del left[i]
                    break
            else:
                self.problem(f"{where}: {kind} {e.dxf.handle} has no equal in the twin: {f}")
                return n
        return len(ours)

    def twin_release(self):
        """The twin's own release (ezdxf upgrades what it loads to 2000)."""
        with open(self.twin, "rb") as f:
            head = f.read(4096)
        at = head.find(b"$ACADVER")
        found = re.search(rb"AC\d{4}", head[at:at + 64]) if at >= 0 else None
        return found.group(0).decode() if found else "AC1015"

    def compare_info(self):
        code, out, err = run(self.cli, "info", "--compact", self.dwg)
        if code != 0:
            self.problem(f"info exited {code}: {err.strip()}")
            return
        ours = json.loads(out)
        code, out, err = run(self.cli, "info", "--compact", self.twin)
        if code != 0:
            self.problem(f"info of the twin exited {code}: {err.strip()}")
            return
        theirs = json.loads(out)
        old = theirs.get("layouts") != ours.get("layouts") and self.twin_release() < "AC1015"
        for key in ("layers", "linetypes", "textStyles", "dimStyles", "blocks", "layouts", "currentLayer"):
            if key == "layouts" and old and set(theirs[key]) <= set(ours.get(key, [])):
                continue  # checked empty in the conversion
            if ours.get(key) != theirs.get(key):
                self.problem(f"info {key} {json.dumps(ours.get(key))} against the twin's {json.dumps(theirs.get(key))}")
        a, b = ours.get("counts", {}), theirs.get("counts", {})
        references = sum(self.old_release_references().values()) if self.twin_release() < "AC1015" else 0
        for kind in sorted(a):
            if kind == "Block Reference" and 0 < b.get(kind, 0) - a[kind] <= references:
                continue
            if kind != "Proxy" and a[kind] != b.get(kind, 0):
                self.problem(f"info counts {kind}: {a[kind]} against the twin's {b.get(kind, 0)}")
        missing = sorted(k for k in b if k != "Proxy" and k not in a)
        if missing and not any(LEFT_OUT_NOTE.match(n) for n in ours.get("readNotes", [])):
            self.problem(f"info: no {', '.join(missing)} and no left-out note in readNotes")
        proxies = b.get("Proxy", 0) - a.get("Proxy", 0)
        if not missing and ours.get("entityCount") != theirs.get("entityCount") - proxies:
            self.problem(f"info entityCount {ours.get('entityCount')} against the twin's {theirs.get('entityCount')}")


def main():
    cli, work = sys.argv[1:3]
    rest = sys.argv[3:]
    drawings = [Drawing(cli, os.path.join(work, str(i)), *rest[i * 3:i * 3 + 3]) for i in range(len(rest) // 3)]
    # Each drawing runs the program four times and ezdxf three: a few side by side.
    with ThreadPoolExecutor(max_workers=3) as pool:
        problems = [p for found in pool.map(Drawing.check, drawings) for p in found]
    for p in problems:
        print(p)
    matched = sum(d.matched for d in drawings)
    print(f"{len(drawings)} drawings compared, {matched} entities equal to the twin's, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
