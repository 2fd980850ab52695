"""Compares drawings saved by ovik-cli with the drawings they were read from, value by value,
through ezdxf as the independent reader.

    exact_round_trip.py [--edited=H,...] SOURCE OUTPUT [SOURCE OUTPUT ...]

For each pair: every header variable, every table record (by table and name), every block (its
BLOCK record and block record) and every entity of every layout and block (by handle): every
DXF attribute ezdxf reads, and what an entity holds beyond its attributes (vertices, attributes
of block references, boundary paths, knots and points, extended data). Numbers are equal within
1e-9 relative. A handle that names a record other than an entity is compared by what it names
(its type and name), since the writer gives those records handles of its own.

With --edited, the outputs were saved after an edit of the entities of those handles: their
values may differ (but for their colour, which the edit did not change), and so may the
model-space extents the header holds.

Every difference not in ALLOWED below is printed; the exit status is 1 when there is one.
"""

import collections
import math
import sys
from concurrent.futures import ProcessPoolExecutor

import ezdxf

# The differences a save at the drawing's own release may show, each with its reason. Nothing
# else may differ.
ALLOWED = {
    # The writer hands out handles for the records it makes (table records, blocks, objects) above
    # every handle of the drawing, so the next free handle is another one.
    ('header', '$HANDSEED'): 'the next free handle follows the records the writer made',
}

# Kinds a save writes from the drawing rather than keeping them as read, so that a drawing of
# millions of them stays small and fast: an optional group at its default value may be written
# where the file left it out, or left out where the file wrote it, and reads the same.
WRITTEN_FROM_THE_DRAWING = {'LINE', 'POINT', 'CIRCLE', 'ARC', 'RAY', 'XLINE', 'SOLID', 'TRACE', '3DFACE'}

# The program's own data (associations, overrides and the like) goes with the entities it
# belongs to as extended data of its own application, which other programs pass over.
OWN_APPLICATION = 'OVIK'

# A layout whose viewports include none numbered 1 (the sheet's own) gets one, marked as the
# program's (a PAPERVIEW group of its application), so that no reader takes the first of the
# user's viewports for the sheet; the program leaves it out again when it reads the file.
def is_added_sheet_viewport(reader, e):
    if e.dxftype() != 'VIEWPORT' or not e.has_xdata(OWN_APPLICATION):
        return False
    return any(t.code == 1000 and t.value == 'PAPERVIEW' for t in e.get_xdata(OWN_APPLICATION))


# Releases before 2007 have no multileader record: a multileader of such a file is written as
# the leader, text and block reference it shows, under new handles (and the notes say so).
PARTS_BEFORE_2007 = {'MULTILEADER', 'MLEADER'}
MULTILEADER_PARTS = {'LEADER', 'MTEXT', 'INSERT', 'LINE', 'SOLID', 'TEXT'}


def caret_form(v):
    """A text value with its control characters in the caret form of text DXF, the only form
    a text file has for them ("^J" for a line feed)."""
    if isinstance(v, str):
        return ''.join('^' + chr(ord(c) + 64) if ord(c) < 32 else c for c in v)
    if isinstance(v, tuple):
        return tuple(caret_form(x) for x in v)
    if isinstance(v, list):
        return [caret_form(x) for x in v]
    if isinstance(v, dict):
        return {k: caret_form(x) for k, x in v.items()}
    return v


# Header variables that only say what wrote the file or when.
HEADER_SKIP = {'$HANDSEED'}

HANDLE_CODES = set(range(320, 370)) | set(range(390, 400)) | {480, 481, 1005}
TABLES = ('layers', 'linetypes', 'styles', 'dimstyles', 'ucs', 'views', 'viewports', 'appids')


def close(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        a, b = float(a), float(b)
        if math.isnan(a) and math.isnan(b):
            return True
        return a == b or abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(close(a[k], b[k]) for k in a)
    return a == b


def plain(v):
    if isinstance(v, (bool, int, float, str)) or v is None:
        return v
    if isinstance(v, dict):
        return {k: plain(x) for k, x in v.items()}
    try:
        return tuple(plain(x) for x in v)
    except TypeError:
        return str(v)


def file_records(path):
    """(table, NAME) of every table record and ('block', NAME) of every block the file holds
    itself; ezdxf adds default records a file lacks when it loads it."""
    from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'AutoCAD Binary DXF'):
        tags = list(binary_tags_loader(data))
    else:
        tags = list(ascii_tags_loader(__import__('io').StringIO(data.decode('utf-8', errors='replace'))))
    out = set()
    section = None
    kinds = {'LAYER': 'layers', 'LTYPE': 'linetypes', 'STYLE': 'styles', 'DIMSTYLE': 'dimstyles', 'UCS': 'ucs',
             'VIEW': 'views', 'VPORT': 'viewports', 'APPID': 'appids', 'BLOCK': 'block'}
    for i, t in enumerate(tags):
        if t.code != 0:
            continue
        if t.value == 'SECTION' and i + 1 < len(tags):
            section = tags[i + 1].value
            continue
        if section not in ('TABLES', 'BLOCKS') or t.value not in kinds:
            continue
        for u in tags[i + 1:]:
            if u.code == 0:
                break
            if u.code == 2:
                out.add((kinds[t.value], str(u.value).strip().upper()))
                break
    return out


class Reader:
    """One drawing with the identities of its non-entity records."""

    def __init__(self, path):
        self.doc = ezdxf.readfile(path)
        self.records = file_records(path)

    def identity(self, handle):
        h = str(handle).strip().upper()
        if h in ('', '0', 'NONE'):
            return '0'
        e = self.doc.entitydb.get(h)
        if e is None:
            return ('dangling', h)
        if e.is_alive and hasattr(e.dxf, 'layer') and e.dxftype() not in ('BLOCK', 'ENDBLK'):
            return ('entity', h)
        name = e.dxf.get('name', None) if e.dxf.is_supported('name') else None
        if name is None and e.dxf.is_supported('description'):
            name = e.dxf.get('description', None)
        return (e.dxftype(), str(name).upper() if name is not None else None)

    def attribs(self, e):
        out = {}
        for key, value in e.dxf.all_existing_dxf_attribs().items():
            if key in ('handle', 'owner'):
                continue
            d = e.DXFATTRIBS.get(key)
            if d is not None and d.code in HANDLE_CODES:
                out[key] = self.identity(value)
            else:
                out[key] = plain(value)
        return out

    def xdata(self, e):
        if not e.xdata:
            return {}
        out = {}
        for app, tags in e.xdata.data.items():
            out[app.upper()] = [(t.code, self.identity(t.value) if t.code == 1005 else plain(t.value)) for t in tags]
        return out

    def path_data(self, p):
        d = {'kind': type(p).__name__, 'flags': p.path_type_flags,
             'sources': [self.identity(h) for h in getattr(p, 'source_boundary_objects', [])]}
        if hasattr(p, 'vertices'):
            d['vertices'] = plain(p.vertices)
            d['closed'] = p.is_closed
        else:
            edges = []
            for edge in p.edges:
                fields = {k: plain(v) for k, v in vars(edge).items() if not k.startswith('_')}
                edges.append((type(edge).__name__, fields))
            d['edges'] = edges
        return d

    def extras(self, e):
        """What an entity holds beyond its DXF attributes."""
        t = e.dxftype()
        out = {}
        xd = self.xdata(e)
        if xd:
            out['xdata'] = xd
        if t == 'LWPOLYLINE':
            out['points'] = plain(e.get_points('xyseb'))
        elif t == 'POLYLINE':
            out['vertices'] = [(v.dxf.handle, self.attribs(v)) for v in e.vertices]
        elif t == 'INSERT':
            out['attribs'] = [(a.dxf.handle, self.attribs(a), self.xdata(a)) for a in e.attribs]
        elif t in ('HATCH', 'MPOLYGON'):
            out['paths'] = [self.path_data(p) for p in e.paths]
            if e.pattern is not None:
                out['pattern'] = [plain((l.angle, l.base_point, l.offset, l.dash_length_items)) for l in e.pattern.lines]
            if e.gradient is not None:
                g = e.gradient
                out['gradient'] = plain((g.color1, g.color2, g.one_color, g.tint, g.rotation, g.centered, g.name))
            out['seeds'] = plain(e.seeds)
        elif t in ('SPLINE', 'HELIX'):
            out['control'] = plain(e.control_points)
            out['knots'] = plain(e.knots)
            out['weights'] = plain(e.weights)
            out['fit'] = plain(e.fit_points)
        elif t == 'MLINE':
            out['vertices'] = [plain((v.location, v.line_direction, v.miter_direction, v.line_params, v.fill_params))
                               for v in e.vertices]
        elif t == 'LEADER':
            out['vertices'] = plain(e.vertices)
        elif t in ('IMAGE', 'WIPEOUT'):
            out['boundary'] = plain(e.boundary_path)
        elif t == 'VIEWPORT':
            out['frozen'] = sorted(n.upper() for n in e.frozen_layers)
        return out

    def entities(self):
        out = {}
        for layout in self.doc.layouts:
            for e in layout:
                out[e.dxf.handle] = ('layout ' + layout.name.upper(), e)
        for block in self.doc.blocks:
            if block.block_record.is_any_layout:
                continue
            for e in block:
                out[e.dxf.handle] = ('block ' + block.name.upper(), e)
        return out


def compare(key, a, b, problems):
    if not close(a, b) and key not in ALLOWED:
        problems.append('%s: %r, written %r' % (' '.join(str(k) for k in key), a, b))


def compare_maps(key, a, b, problems):
    for k in sorted(set(a) | set(b), key=str):
        if k not in b:
            if key + (k,) not in ALLOWED:
                problems.append('%s: %r not written (read %r)' % (' '.join(str(x) for x in key + (k,)), k, a[k]))
        elif k not in a:
            if key + (k,) not in ALLOWED:
                problems.append('%s: %r written (%r), not read' % (' '.join(str(x) for x in key + (k,)), k, b[k]))
        else:
            compare(key + (k,), a[k], b[k], problems)


EDITED = set()


def check_pair(pair):
    source, output = pair
    try:
        src = Reader(source)
        out = Reader(output)
    except Exception as ex:  # a file ezdxf cannot read is a failure of its own
        return ['%s: not read: %s' % (output, ex)]
    try:
        return check_read(src, out, output)
    except Exception as ex:
        return ['%s: not compared: %s: %s' % (output, type(ex).__name__, ex)]


def check_read(src, out, output):
    problems = []
    with open(output, 'rb') as f:
        text_output = not f.read(22).startswith(b'AutoCAD Binary DXF')

    # Header.
    def header(r):
        skip = HEADER_SKIP | ({'$EXTMIN', '$EXTMAX'} if EDITED else set())
        return {n: plain(r.doc.header.get(n)) for n in r.doc.header.varnames() if n not in skip}
    compare_maps(('header',), header(src), header(out), problems)

    # Table records by name. A record the source file lacks is one ezdxf made on loading it; the
    # writer writes the defaults every drawing holds (layer 0 and Defpoints, the Standard styles,
    # the standard line types), which are compared with nothing.
    for table in TABLES:
        def records(r):
            return {e.dxf.name.upper(): (r.attribs(e), r.xdata(e)) for e in getattr(r.doc, table)
                    if (table, e.dxf.name.upper()) in src.records}
        compare_maps(('table', table), records(src), records(out), problems)
    def linetype_patterns(r):
        return {e.dxf.name.upper(): plain([(t.code, r.identity(t.value) if t.code in HANDLE_CODES else t.value)
                                           for t in e.pattern_tags.tags]) if e.pattern_tags else None
                for e in r.doc.linetypes if ('linetypes', e.dxf.name.upper()) in src.records}
    compare_maps(('linetype pattern',), linetype_patterns(src), linetype_patterns(out), problems)

    # Blocks: the BLOCK record and the block record.
    def blocks(r):
        return {b.name.upper(): (r.attribs(b.block), r.attribs(b.block_record), r.xdata(b.block_record))
                for b in r.doc.blocks if ('block', b.name.upper()) in src.records}
    compare_maps(('block',), blocks(src), blocks(out), problems)

    # Entities by handle.
    before_2007 = out.doc.dxfversion < 'AC1021'
    a, b = src.entities(), out.entities()
    parts_of = set()  # handles of entities a multileader was written as
    if before_2007:
        for h, (where, e) in b.items():
            if h not in a:
                parts_of.add(h)
    for h in sorted(set(a) | set(b), key=lambda x: int(x, 16)):
        if h not in b:
            where, e = a[h]
            if not (before_2007 and e.dxftype() in PARTS_BEFORE_2007):
                compare_maps(('entity', h), {'present': (where, e.dxftype())}, {}, problems)
            continue
        if h not in a:
            where, e = b[h]
            if is_added_sheet_viewport(out, e):
                continue
            if not (h in parts_of and e.dxftype() in MULTILEADER_PARTS and
                    any(x.dxftype() in PARTS_BEFORE_2007 for _, x in a.values())):
                compare_maps(('entity', h), {}, {'present': (where, e.dxftype())}, problems)
            continue
        (wa, ea), (wb, eb) = a[h], b[h]
        t = ea.dxftype()
        key = ('entity', h, t)
        compare(key + ('place',), (wa, t), (wb, eb.dxftype()), problems)
        if t != eb.dxftype():
            continue
        va, vb = src.attribs(ea), out.attribs(eb)
        xa, xb = src.extras(ea), out.extras(eb)
        if text_output:
            va, xa = caret_form(va), caret_form(xa)
        if t in WRITTEN_FROM_THE_DRAWING:
            for k in set(va) ^ set(vb):
                d = ea.DXFATTRIBS.get(k)
                default = plain(d.default) if d is not None else None
                if close(va.get(k, default), vb.get(k, default)):
                    va.pop(k, None)
                    vb.pop(k, None)
        if h in EDITED:
            va = {k: v for k, v in va.items() if k in ('color', 'true_color', 'layer')}
            vb = {k: v for k, v in vb.items() if k in ('color', 'true_color', 'layer')}
            xa, xb = {}, {}
        for x in (xa, xb):
            if 'xdata' in x:
                x['xdata'].pop(OWN_APPLICATION, None)
                if not x['xdata']:
                    del x['xdata']
        compare_maps(key, va, vb, problems)
        compare_maps(key, xa, xb, problems)
    return ['%s: %s' % (output, p) for p in problems]


def main(args):
    global EDITED
    for a in [a for a in args if a.startswith('--edited=')]:
        EDITED = {h.strip().upper() for h in a.split('=', 1)[1].split(',') if h.strip()}
        args.remove(a)
    pairs = list(zip(args[0::2], args[1::2]))
    bad = []
    with ProcessPoolExecutor(max_workers=2) as pool:
        for problems in pool.map(check_pair, pairs):
            bad += problems
    for p in bad[:100000]:
        print(p)
    if len(bad) > 400:
        print('... %d more' % (len(bad) - 400))
    print('%d drawings compared, %d differences' % (len(pairs), len(bad)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
