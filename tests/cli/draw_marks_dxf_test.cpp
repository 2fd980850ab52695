// DIVIDE, MEASURE, REVCLOUD, TEXT and SPLINE run by the program (scripts and tools), saved as
// DXF and read back by ezdxf (python3-ezdxf); the splines are evaluated in the check itself from
// the saved control points and knots. A failing tool exits 1 and writes no file. Skipped when no
// python3 with ezdxf is installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace draw_marks_dxf_tests {

constexpr const char* kCheck = R"(import sys, math, ezdxf
bad = []
def near(a, b, tol=1e-9):
    return abs(a - b) <= tol
def check(what, got, want, tol=1e-9):
    if len(got) != len(want) or not all(near(g, w, tol) for g, w in zip(got, want)):
        bad.append('%s: got %r want %r' % (what, got, want))
def points(name):
    msp = ezdxf.readfile(name).modelspace()
    return [v for p in msp.query('POINT') for v in (p.dxf.location.x, p.dxf.location.y)]

# Cox-de Boor evaluation of a non-rational B-spline.
def basis(i, p, u, t):
    if p == 0:
        last = u == t[-1] and t[i] < t[i + 1] and t[i + 1] == t[-1]
        return 1.0 if (t[i] <= u < t[i + 1]) or last else 0.0
    a = 0.0 if t[i + p] == t[i] else (u - t[i]) / (t[i + p] - t[i]) * basis(i, p - 1, u, t)
    b = 0.0 if t[i + p + 1] == t[i + 1] else (t[i + p + 1] - u) / (t[i + p + 1] - t[i + 1]) * basis(i + 1, p - 1, u, t)
    return a + b
def evaluate(s, u):
    t = list(s.knots); p = s.dxf.degree; c = [tuple(q) for q in s.control_points]
    x = sum(basis(i, p, u, t) * c[i][0] for i in range(len(c)))
    y = sum(basis(i, p, u, t) * c[i][1] for i in range(len(c)))
    return x, y
def passes_through(s, q):
    t = list(s.knots); p = s.dxf.degree; lo, hi = t[p], t[len(s.control_points)]
    dist = lambda u: math.hypot(*(a - b for a, b in zip(evaluate(s, u), q)))
    n = 400
    k = min(range(n + 1), key=lambda k: dist(lo + (hi - lo) * k / n))
    a, b = lo + (hi - lo) * max(k - 1, 0) / n, lo + (hi - lo) * min(k + 1, n) / n
    for _ in range(100):
        m1, m2 = a + (b - a) / 3, b - (b - a) / 3
        if dist(m1) < dist(m2):
            b = m2
        else:
            a = m1
    return dist((a + b) / 2)

d = sys.argv[1]
check('divide', points(d + '/divide.dxf'), [2.5, 0, 5, 0, 7.5, 0])
check('divide circle', points(d + '/circle.dxf'), [2, 0, 0, 2, -2, 0, 0, -2])
check('measure', points(d + '/measure.dxf'), [7, 0, 4, 0, 1, 0])

cloud = list(ezdxf.readfile(d + '/cloud.dxf').modelspace().query('LWPOLYLINE'))
if len(cloud) != 1:
    bad.append('clouds: %d' % len(cloud))
else:
    v = cloud[0].get_points('xyb')
    if len(v) != 24 or not cloud[0].closed or v[0][:2] != (0.0, 0.0) or any(b != 0.5 for _, _, b in v):
        bad.append('cloud: %r closed=%r' % (v[:3], cloud[0].closed))
    props = [(t.code, t.value) for t in cloud[0].get_xdata('RevcloudProps')] if cloud[0].has_xdata('RevcloudProps') else None
    if props != [(1070, 0), (1040, 0.5)]:
        bad.append('cloud extended data: %r' % props)

texts = [(t.dxf.text, t.dxf.insert.x, t.dxf.insert.y, t.dxf.height) for t in
         ezdxf.readfile(d + '/text.dxf').modelspace().query('TEXT')]
if [t[0] for t in texts] != ['A', 'B']:
    bad.append('texts: %r' % texts)
else:
    check('text', [v for t in texts for v in t[1:]], [0, 0, 0.2, 0, -0.2 * 5 / 3, 0.2], 1e-12)

fit = list(ezdxf.readfile(d + '/fit.dxf').modelspace().query('SPLINE'))
if len(fit) != 1:
    bad.append('fit splines: %d' % len(fit))
else:
    for q in [(0, 0), (5, 5), (10, 0)]:
        if passes_through(fit[0], q) > 1e-7:
            bad.append('fit spline misses %r by %g' % (q, passes_through(fit[0], q)))
    check('fit points', [v for q in fit[0].fit_points for v in q[:2]], [0, 0, 5, 5, 10, 0])

cv = list(ezdxf.readfile(d + '/cv.dxf').modelspace().query('SPLINE'))
if len(cv) != 1 or cv[0].dxf.degree != 2:
    bad.append('cv splines: %r' % [(s.dxf.degree) for s in cv])
else:
    check('cv knots', list(cv[0].knots), [0, 0, 0, 1, 1, 1])
    check('cv control', [v for q in cv[0].control_points for v in q[:2]], [0, 0, 5, 5, 10, 0])
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";

TEST(DrawMarksDxf, SavedRecordsReadBackByEzdxf) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const auto dir = std::filesystem::temp_directory_path() / ("ovik_draw_marks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto out = [&](const char* name) { return (dir / name).string(); };

  const std::pair<const char*, const char*> runs[] = {
      {"divide.dxf", "line 0,0 10,0  divide 5,0 4"},
      {"circle.dxf", "circle 0,0 2\ndivide -2,0 4"},
      {"measure.dxf", "line 0,0 10,0  measure 9,0 3"},
      {"cloud.dxf", "revcloud 0,0 4,2"},
      {"text.dxf", "text 0,0\n\n0\nA\nB\n\n"},
      {"fit.dxf", "spline 0,0 5,5 10,0\n\n"},
      {"cv.dxf", "spline m cv d 2 0,0 5,5 10,0\n\n"},
  };
  for (const auto& [file, script] : runs) {
    const cli_test::Run r = cli_test::run({"run", "--script", script, "--save", out(file)});
    EXPECT_EQ(r.code, 0) << script << "\n" << r.err;
  }
  const auto script = dir / "check.py";
  std::ofstream(script) << kCheck;
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "' '" + dir.string() + "' 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;

  // A failing tool changes nothing and writes no file.
  const std::pair<const char*, const char*> failing[] = {
      {"divide", R"({"handle":"100","segments":4.0})"},
      {"measure", R"({"handle":"100","length":0.0004})"},
      {"revcloud", R"({"p1":[0,0]})"},
      {"text", R"({"at":[1,2],"text":"X","justify":"Q"})"},
      {"spline", R"({"object":true})"},
  };
  for (const auto& [id, args] : failing) {
    const std::string file = out("refused.dxf");
    const cli_test::Run r =
        cli_test::run({"run", "--script", "line 0,0 10,0\n", "--cmd", std::string(id) + " " + args, "--save", file});
    EXPECT_EQ(r.code, 1) << id;
    EXPECT_FALSE(std::filesystem::exists(file)) << id;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace draw_marks_dxf_tests
