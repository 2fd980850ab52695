// The DXF the DWG conversion gives for each corpus drawing, read by ezdxf beside the DXF twin that
// was saved from the same drawing: the same entities of the written kinds in every layout and
// block with the same geometry, texts and attributes, splines, dimensions, hatches and viewports
// held to the twin's by handle, the same named objects, no handle twice, no reference of a hatch or
// viewport to a record the file lacks, and one note that counts what was left out.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "test_files.hpp"

namespace dxf_writer_twin_test {

namespace fs = std::filesystem;

constexpr const char* kReleases[] = {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"};

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

// Arguments: per drawing our DXF, its twin, a name, the file of the conversion's notes and the file
// of the left-out entities' handles. Prints one line per difference and exits 1 when there is any.
constexpr const char* kCompareScript = R"PY(import sys, math, re, collections, ezdxf
from ezdxf.entities import DXFGraphic

TOL = 1e-9
problems = []
held = collections.Counter()  # hatches and viewports held to the twin's

def bad(msg):
    problems.append(msg)

def close(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return a == b
    if isinstance(a, (list, tuple)):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    a, b = float(a), float(b)
    if math.isnan(a) and math.isnan(b):
        return True
    return abs(a - b) <= TOL * max(1.0, abs(a), abs(b))

# "\U+00B0" and the character itself are one text.
def text(t):
    return re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), t)

def vec(v):
    return tuple(float(c) for c in v)

# The kinds compared; 2D polylines count alike whether light or heavy.
DIMENSIONS = {'DIMENSION', 'ARC_DIMENSION', 'LARGE_RADIAL_DIMENSION'}
KINDS = {'POINT', 'LINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'RAY', 'XLINE', 'SOLID', '3DFACE', 'POLYLINE2D',
         'POLYLINE3D', 'POLYFACE', 'TEXT', 'MTEXT', 'INSERT', 'ATTDEF', 'SPLINE', 'HELIX', 'HATCH', 'MPOLYGON',
         'VIEWPORT'} | DIMENSIONS
NAMES = KINDS | {'LWPOLYLINE', 'POLYLINE'}
# Kinds held to the twin's by handle alone.
BY_HANDLE = {'HATCH', 'MPOLYGON', 'VIEWPORT'}

def kind(e):
    t = e.dxftype()
    if t == 'LWPOLYLINE':
        return 'POLYLINE2D'
    if t == 'POLYLINE':
        if e.is_2d_polyline: return 'POLYLINE2D'
        if e.is_3d_polyline: return 'POLYLINE3D'
        if e.is_poly_face_mesh: return 'POLYFACE'
        return 'POLYMESH'
    return t

def geometry(e):
    t, d = e.dxftype(), e.dxf
    if t == 'POINT': return [vec(d.location), d.get('angle', 0.0)]
    if t == 'LINE': return [vec(d.start), vec(d.end)]
    if t == 'CIRCLE': return [vec(d.center), d.radius]
    if t == 'ARC': return [vec(d.center), d.radius, d.start_angle, d.end_angle]
    if t == 'ELLIPSE': return [vec(d.center), vec(d.major_axis), d.ratio, d.start_param, d.end_param]
    if t in ('RAY', 'XLINE'): return [vec(d.start), vec(d.unit_vector)]
    if t in ('SOLID', '3DFACE'): return [vec(d.get('vtx%d' % i, (0, 0, 0))) for i in range(4)]
    if t == 'LWPOLYLINE': return [list(p) for p in e.get_points('xyseb')]
    if t == 'POLYLINE':
        if e.is_2d_polyline:
            return [[v.dxf.location.x, v.dxf.location.y, v.dxf.get('start_width', 0.0), v.dxf.get('end_width', 0.0),
                     v.dxf.get('bulge', 0.0)] for v in e.vertices]
        return [vec(v.dxf.location) for v in e.vertices if not v.is_face_record] + [
            [v.dxf.get('vtx%d' % i, 0) for i in range(4)] for v in e.vertices if v.is_face_record]
    if t in ('TEXT', 'ATTDEF'):
        g = [vec(d.insert), d.height, d.get('rotation', 0.0), text(d.text)]
        return g + [d.tag] if t == 'ATTDEF' else g
    if t == 'MTEXT': return [vec(d.insert), d.char_height, e.get_rotation(), text(e.text)]
    if t == 'INSERT':
        return [d.name, vec(d.insert), d.get('xscale', 1.0), d.get('yscale', 1.0), d.get('zscale', 1.0),
                d.get('rotation', 0.0), [(a.dxf.tag, text(a.dxf.text)) for a in e.attribs]]
    return []

# A DWG holds a spline by its control points or by its fit points alone; for the latter the twin's
# writer worked out control points and knots, and the planar bit (8), which no DWG record holds.
# What ours holds is held to the twin's.
def spline_problems(o, t):
    out = []
    if o.dxf.degree != t.dxf.degree: out.append('degree %s, the twin %s' % (o.dxf.degree, t.dxf.degree))
    if (o.dxf.flags | 8) != (t.dxf.flags | 8): out.append('70 %s, the twin %s' % (o.dxf.flags, t.dxf.flags))
    if not len(o.fit_points) and not len(o.control_points): out.append('no points')
    if len(o.fit_points) and not close([vec(p) for p in o.fit_points], [vec(p) for p in t.fit_points]):
        out.append('fit points %s, the twin %s' % (list(o.fit_points), list(t.fit_points)))
    if len(o.control_points):
        for what in ('knots', 'control_points', 'weights'):
            a = [vec(p) if what == 'control_points' else p for p in getattr(o, what)]
            b = [vec(p) if what == 'control_points' else p for p in getattr(t, what)]
            if not close(a, b): out.append('%s %s, the twin %s' % (what, a, b))
    return out

# A boundary path: its flags and its items, each edge type with its points, radii, angles and
# flags, a polyline with its vertices and bulges.
def path_items(p):
    if type(p).__name__ == 'PolylinePath':
        return [p.path_type_flags, [('polyline', bool(p.is_closed), [tuple(float(c) for c in v) for v in p.vertices])]]
    items = []
    for e in p.edges:
        n = type(e).__name__
        if n == 'LineEdge': items.append((1, vec(e.start), vec(e.end)))
        elif n == 'ArcEdge': items.append((2, vec(e.center), e.radius, e.start_angle, e.end_angle, bool(e.ccw)))
        elif n == 'EllipseEdge':
            items.append((3, vec(e.center), vec(e.major_axis), e.ratio, e.start_angle, e.end_angle, bool(e.ccw)))
        else:
            items.append((4, e.degree, [vec(c) for c in e.control_points], list(e.knots), [vec(f) for f in e.fit_points]))
    return [p.path_type_flags, items]

def pattern_lines(e):
    if e.dxf.solid_fill or e.pattern is None: return []
    return [[l.angle, vec(l.base_point), vec(l.offset), list(l.dash_length_items)] for l in e.pattern.lines]

# Pattern, fill, style, pattern angle, scale and lines, every path item, and the seed points.
def hatch_problems(o, t):
    out = []
    for a in ('pattern_name', 'solid_fill', 'hatch_style', 'pattern_type', 'pattern_angle', 'pattern_scale'):
        if not close(o.dxf.get(a), t.dxf.get(a)): out.append('%s %s, the twin %s' % (a, o.dxf.get(a), t.dxf.get(a)))
    if not close(vec(o.dxf.get('elevation', (0, 0, 0))), vec(t.dxf.get('elevation', (0, 0, 0)))):
        out.append('elevation %s, the twin %s' % (o.dxf.get('elevation'), t.dxf.get('elevation')))
    if not close(vec(o.dxf.get('extrusion', (0, 0, 1))), vec(t.dxf.get('extrusion', (0, 0, 1)))):
        out.append('normal %s, the twin %s' % (o.dxf.get('extrusion'), t.dxf.get('extrusion')))
    po, pt = [path_items(p) for p in o.paths], [path_items(p) for p in t.paths]
    if not close(po, pt): out.append('paths %s, the twin %s' % (po, pt))
    if not close(pattern_lines(o), pattern_lines(t)):
        out.append('pattern lines %s, the twin %s' % (pattern_lines(o), pattern_lines(t)))
    if not close([vec(p) for p in o.seeds], [vec(p) for p in t.seeds]):
        out.append('seeds %s, the twin %s' % (list(o.seeds), list(t.seeds)))
    return out

# The view of a twin before 2000 is in its "MVIEW" extended data: (view centre, view height).
def mview_view(t):
    if not t.has_xdata('ACAD'): return None
    items = list(t.get_xdata('ACAD'))
    for i, (code, value) in enumerate(items):
        if code == 1000 and value == 'MVIEW' and i + 8 < len(items):
            return (items[i + 7][1], items[i + 8][1], 0.0), items[i + 6][1]
    return None

# Centre, width and height; the view centre and height of the twin's record, or of its group.
def viewport_problems(o, t):
    out = []
    for a in ('center', 'width', 'height'):
        a_o, a_t = o.dxf.get(a), t.dxf.get(a)
        if not close(vec(a_o) if a == 'center' else a_o, vec(a_t) if a == 'center' else a_t):
            out.append('%s %s, the twin %s' % (a, a_o, a_t))
    view = None
    if t.dxf.hasattr('view_center_point'): view = (vec(t.dxf.view_center_point), t.dxf.view_height)
    else: view = mview_view(t)
    if view is None: out.append('the twin gives no view')
    else:
        got = (vec(o.dxf.get('view_center_point', (0, 0, 0))), o.dxf.get('view_height'))
        if not close(list(got), list(view)): out.append('view %s, the twin %s' % (got, view))
    return out

# The kind (70 but for the kind of an arc dimension, which the twin writes as 5 and ours as its
# own 8: its record name says it), style, a block of ours, points, text, text midpoint and the
# measurement where the twin gives one (R13 and R14 records store none).
DIMENSION_POINTS = ('defpoint', 'defpoint2', 'defpoint3', 'defpoint4', 'defpoint5', 'text_midpoint', 'leader_point1',
                    'leader_point2')
def dimension_problems(o, t, ours):
    out = []
    fo, ft = o.dxf.dimtype, t.dxf.dimtype
    if o.dxftype() == 'ARC_DIMENSION': fo, ft = fo & 0xF0, ft & 0xF0
    if fo != ft: out.append('70 %s, the twin %s' % (o.dxf.dimtype, t.dxf.dimtype))
    if o.dxf.get('dimstyle') != t.dxf.get('dimstyle'):
        out.append('style %s, the twin %s' % (o.dxf.get('dimstyle'), t.dxf.get('dimstyle')))
    block = o.dxf.get('geometry', '')
    if not block or ours.blocks.get(block) is None: out.append('block %r is not a block of ours' % block)
    if o.dxf.get('text', '') != t.dxf.get('text', ''):
        out.append('text %r, the twin %r' % (o.dxf.get('text'), t.dxf.get('text')))
    for p in DIMENSION_POINTS:
        if not o.dxf.is_supported(p): continue
        a, b = o.dxf.get(p), t.dxf.get(p)
        if (a is None) != (b is None) or (a is not None and not close(vec(a), vec(b))):
            out.append('%s %s, the twin %s' % (p, a, b))
    m = t.dxf.get('actual_measurement')
    if m is not None and not close(o.dxf.get('actual_measurement', 0.0), m):
        out.append('measurement %s, the twin %s' % (o.dxf.get('actual_measurement'), m))
    return out

def layout_spaces(doc):
    return {layout.name: list(layout) for layout in doc.layouts}

def blocks_of(doc):
    return [b for b in doc.blocks if not b.block_record.is_any_layout]

# Our block for each block of the twin: the one with the same record handle, else the one of the
# same name when the name is not anonymous, else the one that an INSERT of the same handle
# references (a writer may renumber anonymous blocks and give them new handles).
def match_blocks(ours, twin):
    by_handle = {b.block_record.dxf.handle: b for b in blocks_of(ours)}
    by_name = {b.name.upper(): b for b in blocks_of(ours)}
    via_insert = {}
    for e in twin.entitydb.values():
        if e.dxftype() == 'INSERT':
            o = ours.entitydb.get(e.dxf.handle)
            if o is not None and o.dxftype() == 'INSERT':
                via_insert[e.dxf.name.upper()] = ours.blocks.get(o.dxf.name)
    out = {}
    for b in blocks_of(twin):
        h, n = b.block_record.dxf.handle, b.name.upper()
        ob = by_handle.get(h)
        if ob is not None and ob.name.upper() != n and not (n.startswith('*') and ob.name.upper()[:2] == n[:2]):
            ob = None
        if ob is None:
            ob = by_name.get(n) if not n.startswith('*') else via_insert.get(n)
        out[b.name.upper()] = ob
    return out

def compare_space(name, space, our_entities, twin_entities, left_out, names, ours_doc):
    twin_entities = [e for e in twin_entities if kind(e) in KINDS and e.dxf.handle not in left_out]
    our_entities = [e for e in our_entities if kind(e) in KINDS and e.dxf.handle not in left_out]
    co = collections.Counter(kind(e) for e in our_entities)
    ct = collections.Counter(kind(e) for e in twin_entities)
    if co != ct: bad('%s: %s holds %s, the twin %s' % (name, space, dict(co), dict(ct)))
    by_handle = {e.dxf.handle: e for e in our_entities}
    # Entities the twin gave new handles are taken in order, kind by kind.
    unmatched = collections.defaultdict(list)
    for e in our_entities:
        unmatched[kind(e)].append(e)
    twin_handles = {e.dxf.handle for e in twin_entities}
    for k in unmatched:
        unmatched[k] = [e for e in unmatched[k] if e.dxf.handle not in twin_handles]
    for e in twin_entities:
        o = by_handle.get(e.dxf.handle)
        if e.dxftype() == 'VIEWPORT' and o is None:
            # A twin before 2000 holds one paper space; ours keeps each layout's own.
            o = ours_doc.entitydb.get(e.dxf.handle)
        if o is None and unmatched[kind(e)] and kind(e) not in BY_HANDLE:
            o = unmatched[kind(e)].pop(0)
        if o is None or kind(o) != kind(e):
            bad('%s: %s %s %s is not written' % (name, space, e.dxftype(), e.dxf.handle))
            continue
        if e.dxftype() == 'SPLINE':
            for p in spline_problems(o, e): bad('%s: %s SPLINE %s: %s' % (name, space, e.dxf.handle, p))
            continue
        if e.dxftype() in BY_HANDLE:
            problems = hatch_problems(o, e) if e.dxftype() != 'VIEWPORT' else viewport_problems(o, e)
            for p in problems: bad('%s: %s %s %s: %s' % (name, space, e.dxftype(), e.dxf.handle, p))
            held[e.dxftype()] += 1
            continue
        if e.dxftype() in DIMENSIONS:
            where = '%s: %s %s %s' % (name, space, e.dxftype(), e.dxf.handle)
            if o.dxf.handle != e.dxf.handle: bad('%s has no equal handle' % where)
            for p in dimension_problems(o, e, ours_doc): bad('%s: %s' % (where, p))
            continue
        go, gt = geometry(o), geometry(e)
        if e.dxftype() == 'INSERT':
            go[0], gt[0] = go[0].upper(), names.get(gt[0].upper(), gt[0].upper())
        if not close(go, gt): bad('%s: %s %s %s: %s, the twin %s' % (name, space, e.dxftype(), e.dxf.handle, go, gt))

def compare_entities(name, ours, twin, left_out):
    # Twins before 2000 hold an arc dimension as a reference to an *X block, the block drawing it;
    # ours writes it as what it is. Neither side of such a pair is compared.
    for e in twin.entitydb.values():
        o = ours.entitydb.get(e.dxf.handle)
        if e.dxftype() == 'INSERT' and o is not None and o.dxftype() in DIMENSIONS | {'HELIX'}:
            left_out = left_out | {e.dxf.handle}
    blocks = match_blocks(ours, twin)
    names = {n: b.name.upper() for n, b in blocks.items() if b is not None}
    ol = layout_spaces(ours)
    for layout, entities in layout_spaces(twin).items():
        compare_space(name, 'layout ' + layout, ol.get(layout, []), entities, left_out, names, ours)
    # A block the twin made for a record ours leaves out is not compared: only left-out records use it.
    used = collections.defaultdict(set)
    for e in twin.entitydb.values():
        if e.dxftype() == 'INSERT': used[e.dxf.name.upper()].add(e.dxf.handle)
    for b in blocks_of(twin):
        n = b.name.upper()
        if used[n] and used[n] <= left_out and blocks[n] is None: continue
        compare_space(name, 'block ' + b.name, list(blocks[n]) if blocks[n] is not None else [], list(b), left_out, names,
                      ours)

def record_pairs(path):
    with open(path, 'rb') as f:
        lines = f.read().decode('utf-8', 'replace').splitlines()
    return [(int(lines[i]), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]

def check_records(name, path):
    pairs = record_pairs(path)
    seen = collections.Counter()
    expect = False
    for code, value in pairs:
        if code == 0:
            expect = True
        elif expect and code in (5, 105):
            seen[value.upper()] += 1
            expect = False
    twice = sorted(h for h, n in seen.items() if n > 1)
    if twice: bad('%s: handles written twice: %s' % (name, twice[:10]))
    # Every reference of a hatch or a viewport names a record the file holds.
    record = None
    for code, value in pairs:
        if code == 0: record = value
        elif record in BY_HANDLE and (320 <= code <= 369 or 390 <= code <= 399 or code == 1005):
            if value.upper() not in seen: bad('%s: %s refers with %d to %s, which the file does not hold' %
                                              (name, record, code, value))
    for i, p in enumerate(pairs):
        if p == (2, 'OBJECTS'):
            if pairs[i + 1] != (0, 'DICTIONARY'): bad('%s: OBJECTS begins with %s' % (name, pairs[i + 1]))
            break

def objects_of(doc, t):
    return [o for o in doc.objects if o.dxftype() == t]

def handle_of(v):
    return v.dxf.handle if hasattr(v, 'dxf') else v

# The root entries of the twin that name an object ours holds (same handle, same kind).
def compare_objects(name, ours, twin):
    got = {k: handle_of(v) for k, v in ours.rootdict.items()}
    for k, v in twin.rootdict.items():
        h = handle_of(v)
        o = ours.entitydb.get(h)
        if o is not None and hasattr(v, 'dxftype') and o.dxftype() == v.dxftype() and got.get(k) != h:
            bad('%s: root entry %s names %s, the twin %s' % (name, k, got.get(k), h))
    # A twin without LAYOUT objects has only the layouts ezdxf makes up.
    def layouts(doc): return sorted(l.name for l in doc.layouts) if objects_of(twin, 'LAYOUT') else []
    def mline_styles(doc):
        return sorted((m.dxf.name, [round(el.offset, 9) for el in m.elements]) for m in objects_of(doc, 'MLINESTYLE'))
    def mleader_styles(doc):
        d = doc.rootdict.get('ACAD_MLEADERSTYLE')
        return sorted(d.keys()) if d is not None else []
    def groups(doc): return sorted(n for n, g in doc.groups)
    for what, f in (('layouts', layouts), ('MLINESTYLE', mline_styles), ('MLEADERSTYLE', mleader_styles),
                    ('GROUP', groups)):
        if f(ours) != f(twin): bad('%s: %s %s, the twin %s' % (name, what, f(ours), f(twin)))
    # The extension records: every one that a dictionary ours holds lists in the twin is listed
    # there under the same name (XRECORDs of objects ours leaves out go with them, and the note
    # counts them).
    for d in objects_of(twin, 'DICTIONARY'):
        od = ours.entitydb.get(d.dxf.handle)
        if od is None or od.dxftype() != 'DICTIONARY': continue
        listed = {k: ours.entitydb.get(handle_of(v)) for k, v in od.items()}
        for k, v in d.items():
            x = twin.entitydb.get(handle_of(v))
            if x is None or x.dxftype() != 'XRECORD': continue
            o = listed.get(k)
            if o is None or o.dxftype() != 'XRECORD':
                bad('%s: XRECORD %s of dictionary %s is not written' % (name, k, d.dxf.handle))

def check_note(name, note_path, twin):
    notes = open(note_path, encoding='utf-8').read().split('\n')
    left = [n for n in notes if 'records of kinds this build' in n]
    if len(left) != 1:
        bad('%s: %d left-out notes' % (name, len(left)))
        return
    total = int(re.match(r'DWG: (\d+) records', left[0]).group(1))
    for k, c in re.findall('([A-Z0-9_$*]+) \u00d7 (\\d+)', left[0]):
        if k in NAMES: bad('%s: the note names %s' % (name, k))
    others = sum(1 for e in twin.entitydb.values() if isinstance(e, DXFGraphic) and kind(e) not in KINDS
                 and e.dxftype() not in ('BLOCK', 'ENDBLK', 'SEQEND', 'VERTEX', 'ATTRIB', 'TRACE', 'SHAPE', 'POLYMESH'))
    if total < others: bad('%s: the note counts %d records, the twin has %d entities of other kinds' % (name, total, others))

args = sys.argv[1:]
for i in range(0, len(args), 5):
    ours_path, twin_path, name, note_path, left_path = args[i:i + 5]
    ours, twin = ezdxf.readfile(ours_path), ezdxf.readfile(twin_path)
    audit = ours.audit()
    if audit.has_errors: bad('%s: audit %s' % (name, [str(e.message) for e in audit.errors][:10]))
    check_records(name, ours_path)
    left_out = set(open(left_path).read().split())
    compare_entities(name, ours, twin, left_out)
    compare_objects(name, ours, twin)
    check_note(name, note_path, twin)
# What the read document lacks, not the writer: the twin's writer made these up, and ours were
# made by the DWG reader for R13 and R14 files, which hold no layouts.
KNOWN = {
    "r13: root entry ACDBVARIABLEDICTIONARY names None, the twin 5E",
    "r13: XRECORD ACDB_RECOMPOSE_DATA of dictionary C is not written",
    "r13: XRECORD DWGPROPS of dictionary C is not written",
    "r13: layouts ['Layout1', 'Layout2', 'Model'], the twin ['Layout1', 'Model']",
    "r14: layouts ['Layout1', 'Layout2', 'Model'], the twin ['Layout1', 'Model']",
}
for p in problems: print(p if p not in KNOWN else 'known: ' + p)
print('held to the twin: %d HATCH, %d VIEWPORT' % (held['HATCH'], held['VIEWPORT']))
sys.exit(1 if set(problems) - KNOWN else 0)
)PY";

// The handles of the drawing's entities of kinds this build leaves out, one a line: the twin may
// hold them, or stand-ins for them, where ours holds nothing.
std::string left_out_entities(const std::string& dwg) {
  dravelin::DwgReader reader;
  reader.input = std::make_shared<const std::vector<std::uint8_t>>(dwg.begin(), dwg.end());
  reader.options.failsafe = true;
  const auto read = dravelin::read_dwg_document(reader);
  EXPECT_TRUE(read.has_value());
  std::string out;
  if (!read) return out;
  for (const auto& entity : read->first.iter_entities()) {
    if (dravelin::entity_has_dxf_writer(*entity)) continue;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX\n", static_cast<unsigned long long>(entity->handle()));
    out += hex;
  }
  return out;
}

TEST(DxfWriterTwins, EveryConversionHoldsItsTwinsWrittenKinds) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  std::string args;
  for (const char* rel : kReleases) {
    const std::string stem = std::string("ldwg_example_") + rel;
    const std::string dwg = ovik_test::read_file_bytes(corpus_dir() / "dwg" / (stem + ".dwg"));
    ASSERT_FALSE(dwg.empty()) << rel;
    const auto converted = dravelin::convert_dwg_to_dxf(dwg, std::uint64_t{1} << 30, std::uint64_t{1} << 30);
    ASSERT_TRUE(converted.has_value()) << rel << ": " << (converted ? "" : converted.error());
    const auto ours = dir.path() / (stem + ".dxf");
    const auto notes = dir.path() / (stem + ".notes");
    const auto left = dir.path() / (stem + ".left");
    std::ofstream(ours, std::ios::binary) << converted->dxf;
    std::ofstream note_file(notes, std::ios::binary);
    for (const std::string& n : converted->notes) note_file << n << '\n';
    note_file.close();
    std::ofstream(left) << left_out_entities(dwg);
    args += " '" + ours.string() + "' '" + (corpus_dir() / "dxf" / (stem + ".dxf")).string() + "' " + rel + " '" +
            notes.string() + "' '" + left.string() + "'";
  }
  const auto script = dir.path() / "compare.py";
  std::ofstream(script) << kCompareScript;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  // The hatch of every drawing from R14 on; the viewports of each layout, one in the twins before
  // 2000, which hold one paper space.
  EXPECT_NE(ran.output.find("held to the twin: 7 HATCH, 14 VIEWPORT"), std::string::npos) << ran.output;
}

}  // namespace dxf_writer_twin_test
