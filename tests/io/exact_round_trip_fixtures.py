"""Writes small drawings, each holding values a save used to change, into a folder:

    exact_round_trip_fixtures.py FOLDER

Each file is named after what it holds; exact_round_trip.py compares a save of it with it.
"""

import math
import os
import sys

import ezdxf


def colour_beside_true_colour(folder):
    # The colour number beside a true colour is not the one nearest to it (254).
    doc = ezdxf.new('R2018')
    layer = doc.layers.add('Grey')
    layer.dxf.color = 253
    layer.dxf.true_color = 0xA0A0A4
    msp = doc.modelspace()
    msp.add_circle((0, 0), 1)
    line = msp.add_line((0, 0), (10, 5), dxfattribs={'layer': 'Grey'})
    line.dxf.color = 253
    line.dxf.true_color = 0xA0A0A4
    doc.saveas(os.path.join(folder, 'colour_beside_true_colour.dxf'))


def mtext_width_height_flow_and_mirror(folder):
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    # A reference width, no defined height, flow direction 1 (left to right).
    t = msp.add_mtext('Reference width kept', dxfattribs={'width': 1012.405116539754, 'char_height': 2.5,
                                                          'flow_direction': 1, 'attachment_point': 7})
    t.dxf.insert = (10, 20)
    # A mirrored text: extrusion -Z and direction -X, top left.
    m = msp.add_mtext('Mirrored', dxfattribs={'char_height': 2.5, 'attachment_point': 1, 'flow_direction': 1,
                                              'extrusion': (0, 0, -1), 'text_direction': (-1, 0, 0)})
    m.dxf.insert = (30, 40)
    # A direction at an angle and a defined height.
    r = msp.add_mtext('Turned', dxfattribs={'char_height': 1.0, 'width': 172.3, 'defined_height': 12.0,
                                            'text_direction': (0.5979318124660133, -0.801546971575034, 0)})
    r.dxf.insert = (50, 60)
    doc.saveas(os.path.join(folder, 'mtext_width_height_flow_and_mirror.dxf'))


def wipeout_not_square(folder):
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    w = msp.add_wipeout([(0, 0), (1632.223897327509, 0), (1632.223897327509, 1045.0), (0, 1045.0)])
    w.dxf.u_pixel = (1632.223897327509, 0, 0)
    w.dxf.v_pixel = (0, 1045.0, 0)
    w.dxf.image_size = (1, 1)
    doc.saveas(os.path.join(folder, 'wipeout_not_square.dxf'))


def hatch_edge_paths(folder):
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    h = msp.add_hatch(color=3)
    path = h.paths.add_edge_path()
    path.add_line((0, 0), (10, 0))
    path.add_arc((10, 5), radius=5, start_angle=-90, end_angle=90)
    path.add_ellipse((5, 10), major_axis=(5, 0), ratio=0.4, start_angle=0, end_angle=180)
    path.add_spline(control_points=[(0, 10), (-3, 7), (-3, 3), (0, 0)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)
    h.set_pattern_fill('ANSI31', scale=0.5)
    doc.saveas(os.path.join(folder, 'hatch_edge_paths.dxf'))


def helix_start_point(folder):
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    start = (3.604, 13.153, 0)
    radius = math.hypot(start[0], start[1])
    msp.add_helix(radius=radius, pitch=2.0, turns=3.0, ccw=True)
    helix = list(msp.query('HELIX'))[0]
    helix.dxf.start_point = start
    doc.saveas(os.path.join(folder, 'helix_start_point.dxf'))


def viewport_view_centre(folder):
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 60))
    layout = doc.layouts.get('Layout1')
    layout.add_viewport(center=(100, 80), size=(120, 90), view_center_point=(0.0, 0.0), view_height=60)
    doc.saveas(os.path.join(folder, 'viewport_view_centre.dxf'))


def tolerance_line_break(folder):
    # A line break between the rows of a frame, as binary DXF holds it: the character itself
    # (ezdxf writes no line break, so one is put in its place afterwards).
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    msp.new_entity('TOLERANCE', dxfattribs={'content': '{\\Fgdt;r}%%v1%%v2BREAK10', 'insert': (5, 5),
                                            'dimstyle': 'Standard'})
    path = os.path.join(folder, 'tolerance_line_break_binary.dxf')
    doc.saveas(path, fmt='bin')
    with open(path, 'rb') as f:
        data = f.read()
    with open(path, 'wb') as f:
        f.write(data.replace(b'%%v2BREAK10', b'%%v2\n10'))


def heavy_polylines_and_meshes(folder):
    # A 2D polyline with a bulge (held as a lightweight one), a polygon mesh (held as its faces)
    # and a polyface mesh, with vertices that name the block record as their owner.
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    p = msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], format='xy')
    p.vertices[0].dxf.bulge = 0.5
    p.dxf.flags |= 1
    m = msp.add_polymesh((3, 3))
    for i in range(3):
        for j in range(3):
            m.set_mesh_vertex((i, j), (i, j, i * j))
    f = msp.add_polyface()
    f.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    doc.saveas(os.path.join(folder, 'heavy_polylines_and_meshes.dxf'))


def header_variables(folder):
    # Variables the program has no row for go back as read.
    doc = ezdxf.new('R2018')
    doc.header['$SKETCHINC'] = 0.25
    doc.header['$SPLINESEGS'] = 12
    doc.header['$PROJECTNAME'] = 'Kept'
    doc.header['$INTERFERECOLOR'] = 5
    doc.modelspace().add_line((0, 0), (1, 1))
    doc.saveas(os.path.join(folder, 'header_variables.dxf'))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for make in (colour_beside_true_colour, mtext_width_height_flow_and_mirror, wipeout_not_square, hatch_edge_paths,
                 helix_start_point, viewport_view_centre, tolerance_line_break, heavy_polylines_and_meshes,
                 header_variables):
        make(folder)


if __name__ == '__main__':
    main(sys.argv[1])
