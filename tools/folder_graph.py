#!/usr/bin/env python3
"""The floors of the code, drawn from the #include lines, and the build's target graph.

  tools/folder_graph.py                  writes docs/folders.svg
  tools/folder_graph.py --check          fails on an include arrow from a lower floor to a higher one,
                                         a folder holding files of two floors, a folder without a floor,
                                         a docs/folders.svg that draws other folders or arrows than the
                                         includes do, and on either picture drawing an edge through a box
                                         or a box outside its floor
  tools/folder_graph.py --check-svg FILE fails on an edge through a box in one picture
  tools/folder_graph.py --targets BUILD  renders the target graph of a configured build folder (through
                                         cmake --graphviz; our product targets only) into docs/targets.svg;
                                         a .dot file that cmake --graphviz wrote does as well
  tools/folder_graph.py --check-targets BUILD [--picture FILE]
                                         fails when docs/targets.svg (or FILE) draws other targets or links
                                         than the build folder's (or .dot file's) graph has; needs no
                                         graphviz

A folder is the nearest directory with its own CMakeLists.txt (panels/led belongs to panels/). Arrows go
from the including folder to the folder of the header. Within a floor arrows may go either way (the
build's include folders keep the libraries apart); across floors they point down only.

Drawing needs graphviz's dot, which routes the edges around the boxes; the check reads the committed
pictures back and needs nothing but Python.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Top-down. Every product folder sits on exactly one floor.
FLOORS = [
    ("window", "the main window's shell, dialogs and channel-editor pages (kv_app)", ["app", "app/pages"]),
    ("main link", "the main window's link side (kv_mainlink)", ["app/link"]),
    ("libraries", "protocol, transports, HID, response engine, control packs, plot",
     ["plot/editors", "controls", "styled", "panels", "plot", "editors/response", "link", "hid"]),
    ("platform", "objects, system, GUI", ["platform/gui", "platform/sys", "platform/core"]),
]

# Upward arrows known and due to go: reported, not failed. Keep it empty.
PENDING = set()

# Where the product targets sit, for the colours of the target graph.
TARGET_FLOORS = {
    "korvane-editor": "window", "kv_app": "window", "kv_mainlink": "main link",
    "kv_core": "platform", "kv_sys": "platform", "kv_hidsys": "platform", "kv_gui": "platform",
}
COLOURS = {"window": "#f6d5c8", "main link": "#f4e6b8", "libraries": "#cfe3f3", "platform": "#d6ecd2"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_EXT = (".cpp", ".cc", ".h", ".inc")


def product_folders():
    return [f for _, _, fs in FLOORS for f in fs]


def floor_of(folder):
    for i, (_, _, folders) in enumerate(FLOORS):
        if folder in folders:
            return i
    return None


def owning_folder(path):
    """The nearest folder with a CMakeLists.txt that holds this file (relative to ROOT)."""
    d = os.path.dirname(path)
    while d and not os.path.exists(os.path.join(ROOT, d, "CMakeLists.txt")):
        d = os.path.dirname(d)
    return d


def scan(top_dirs):
    """Source files below the top folders and the project files each includes."""
    files = {}
    for top in top_dirs:
        for dirpath, dirnames, names in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith("build")]
            for name in names:
                if name.endswith(SOURCE_EXT):
                    path = os.path.relpath(os.path.join(dirpath, name), ROOT)
                    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                        text = f.read()
                    incs = []
                    for inc in INCLUDE.findall(text):
                        for cand in (inc, os.path.join(os.path.dirname(path), inc)):
                            if os.path.isfile(os.path.join(ROOT, cand)):
                                incs.append(os.path.normpath(cand))
                                break
                    files[path] = incs
    return files


def folder_edges(files):
    """(from, to) -> list of (file, header), between different folders."""
    edges = defaultdict(list)
    for path, incs in files.items():
        src = owning_folder(path)
        for inc in incs:
            dst = owning_folder(inc)
            if dst != src:
                edges[(src, dst)].append((path, inc))
    return edges


def check(files):
    problems, notes = [], []
    folders = {owning_folder(p) for p in files}
    for f in sorted(folders):
        if floor_of(f) is None:
            problems.append(f"{f}/ has no floor: give it one in FLOORS (tools/folder_graph.py)")
    upward = defaultdict(list)  # folder -> files of it that reach a higher floor
    for (src, dst), why in sorted(edges_of(files).items()):
        fs, fd = floor_of(src), floor_of(dst)
        if fs is None or fd is None or fd >= fs:
            continue
        text = f"{src}/ ({FLOORS[fs][0]}) -> {dst}/ ({FLOORS[fd][0]}): " + ", ".join(
            f"{a} includes {b}" for a, b in why[:3]) + (" ..." if len(why) > 3 else "")
        if (src, dst) in PENDING:
            notes.append("pending: " + text)
            continue
        problems.append("upward arrow " + text)
        upward[src].extend(a for a, _ in why)
    for folder, bad in sorted(upward.items()):
        own = [p for p in files if owning_folder(p) == folder and p.endswith((".cpp", ".cc"))]
        good = sorted(set(own) - set(bad))
        if good and bad:
            problems.append(f"{folder}/ holds two floors: {', '.join(sorted(set(bad))[:4])} reach above "
                            f"{FLOORS[floor_of(folder)][0]}, {', '.join(good[:2])} ... do not")
    return problems, notes


_edges_cache = {}


def edges_of(files):
    key = id(files)
    if key not in _edges_cache:
        _edges_cache[key] = folder_edges(files)
    return _edges_cache[key]


# --- drawing -------------------------------------------------------------------------------------------

def transitive_reduction(nodes, edges):
    """The edges left once those implied by a path through others are dropped, one at a time, so that
    the arrows left reach what all of them reached (two folders including each other would otherwise
    each imply the other's arrows, and both sets would go)."""
    succ = defaultdict(set)
    for a, b in edges:
        succ[a].add(b)

    def reaches(start, goal, skip):
        seen, stack = set(), [n for n in succ[start] if (start, n) != skip]
        while stack:
            n = stack.pop()
            if n == goal:
                return True
            if n in seen:
                continue
            seen.add(n)
            stack.extend(m for m in succ[n] if (n, m) != skip)
        return False
    kept = []
    for a, b in sorted(edges):
        if reaches(a, b, (a, b)):
            succ[a].discard(b)
        else:
            kept.append((a, b))
    return kept


def layers(nodes, edges, group_of):
    """Rows top-down: groups in their order, and within a group by the longest path down inside it."""
    succ = defaultdict(set)
    for a, b in edges:
        if group_of[a] == group_of[b] and a != b:
            succ[a].add(b)
    depth = {}

    def down(n, trail=()):
        if n in depth:
            return depth[n]
        if n in trail:  # a cycle inside a group: flatten it
            return 0
        depth[n] = 1 + max((down(m, trail + (n,)) for m in succ[n]), default=-1)
        return depth[n]
    for n in nodes:
        down(n)
    rows = []
    for g in sorted({group_of[n] for n in nodes}):
        members = [n for n in nodes if group_of[n] == g]
        for d in range(max(depth[n] for n in members), -1, -1):
            row = sorted(n for n in members if depth[n] == d)
            if row:
                rows.append((g, row))
    return rows


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cluster_name(floor):
    return "cluster_" + FLOORS[floor][0].replace(" ", "_")


def dot_source(title, nodes, edges, floor_of_node, label_of, spacing=(0.3, 0.45)):
    """The graph for dot, which orders the boxes in their rows and routes every edge around the boxes.
    The rows are ours: the floors top-down and within a floor the longest path down inside it, one
    cluster per floor; an invisible edge from each row to the next keeps them in that order."""
    out = ["digraph floors {",
           f"  graph [label={quoted(title)}, labelloc=t, labeljust=l, fontname=\"Helvetica-Bold\", "
           f"fontsize=15, nodesep={spacing[0]}, ranksep={spacing[1]}, newrank=true, bgcolor=white];",
           '  node [shape=box, style="rounded,filled", fontname=Helvetica, fontsize=12, height=0.4, '
           'penwidth=1, color="#333333"];',
           '  edge [color="#555555", arrowsize=0.7];']
    rows = layers(nodes, edges, floor_of_node)
    for f in sorted({f for f, _ in rows}):
        name = FLOORS[f][0]
        out.append(f"  subgraph {cluster_name(f)} {{")
        out.append(f"    graph [label={quoted(name)}, labeljust=l, fontname=\"Helvetica-Bold\", "
                   f'fontsize=11, style="rounded,filled", fillcolor="{COLOURS[name]}59", color="#bbbbbb"];')
        for _, row in (r for r in rows if r[0] == f):
            out.append("    { rank=same; " + " ".join(f"{quoted(n)} [label={quoted(label_of(n))}, "
                                                      f"fillcolor=\"{COLOURS[name]}\"];" for n in row) + " }")
        out.append("  }")
    for (_, upper), (_, lower) in zip(rows, rows[1:]):
        out.append(f"  {quoted(upper[0])} -> {quoted(lower[0])} [style=invis];")
    for a, b in sorted(edges):
        up = floor_of_node[b] < floor_of_node[a]
        out.append(f"  {quoted(a)} -> {quoted(b)}" + (' [color="#cc0000", penwidth=2];' if up else ";"))
    out.append("}")
    return "\n".join(out) + "\n"


# Spacings (between boxes of a row, between rows, in inches) tried in turn until dot routes no edge
# through a box; the first one serves almost always.
SPACINGS = [(0.3, 0.45), (0.5, 0.45), (0.3, 0.8), (0.6, 0.8), (0.9, 1.0)]


def draw(title, nodes, edges, floor_of_node, label_of):
    """The picture in the first spacing whose edges all keep clear of the boxes (the last one tried
    when none does, so that the check names the edge)."""
    for spacing in SPACINGS:
        text = render(dot_source(title, nodes, edges, floor_of_node, label_of, spacing))
        boxes, drawn, _ = read_picture(text)
        if not crossings(boxes, drawn):
            break
        print(f"folder_graph.py: an edge crosses a box at spacing {spacing}; trying the next",
              file=sys.stderr)
    return text


def render(dot_text):
    """SVG from dot, without the line naming graphviz's version, so that the bytes follow the input."""
    try:
        run = subprocess.run(["dot", "-Tsvg"], input=dot_text, capture_output=True, text=True)
    except FileNotFoundError:
        sys.exit("folder_graph.py: drawing needs graphviz's dot (apt-get install graphviz)")
    if run.returncode:
        sys.exit("folder_graph.py: dot failed: " + run.stderr)
    return re.sub(r"<!-- Generated by graphviz version [^>]*-->\n", "", run.stdout)


def folder_graph(files):
    """The folders, the arrows drawn (implied ones left out) and each folder's floor."""
    folders = sorted({owning_folder(p) for p in files} & set(product_folders()))
    edges = sorted(e for e in edges_of(files) if e[0] in folders and e[1] in folders)
    return folders, transitive_reduction(folders, edges), {f: floor_of(f) for f in folders}


def folder_picture(files):
    folders, shown, floor = folder_graph(files)
    return draw("Folders by floor: an arrow is an #include (implied ones left out)", folders, shown, floor,
                lambda f: f + "/")


def target_floor(target):
    return [n for n, _, _ in FLOORS].index(TARGET_FLOORS.get(target, "libraries"))


def target_graph(dot_path):
    """Our product targets and the links drawn between them (implied ones left out), from a .dot file
    that cmake --graphviz wrote."""
    label, edges = {}, []
    with open(dot_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', line)
            if m:
                label[m.group(1)] = m.group(2).replace("\\n", "")
            m = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
            if m:
                edges.append((m.group(1), m.group(2)))

    def ours(name):  # the product's: no test, simulator or benchmark library, no resource or group target
        return (name.startswith("kv_") or name == "korvane-editor") and "_resources" not in name and \
            not name.startswith("kv_test") and name not in ("kv_sim", "kv_benchmarks", "kv_product",
                                                             "kv_threaded_tests")
    nodes = sorted({label[n] for n in label if ours(label[n])})
    links = sorted({(label[a], label[b]) for a, b in edges
                    if a in label and b in label and ours(label[a]) and ours(label[b])})
    return nodes, transitive_reduction(nodes, links)


def draw_targets(dot_path, path):
    nodes, links = target_graph(dot_path)
    text = draw("Targets: an arrow links a library (implied links left out)", nodes, links,
                {t: target_floor(t) for t in nodes}, lambda t: t)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def with_target_dot(build, use):
    """Calls use(path of a .dot file) with `build`'s target graph: a .dot file as it is, a configured
    build folder through cmake --graphviz (which configures it again, with its cached settings)."""
    if not os.path.isdir(build):
        return use(build)
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "targets.dot")
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "--graphviz=" + dot], check=True,
                       stdout=subprocess.DEVNULL)
        return use(dot)


# --- reading a drawn picture back ----------------------------------------------------------------------

SVG_NS = "{http://www.w3.org/2000/svg}"
NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:e-?\d+)?")


def bounds(element):
    """The bounding box (x0, y0, x1, y1) of a polygon or of a path's points (a box's rounded corners
    included: their control points lie on the box)."""
    text = element.get("points") or element.get("d") or ""
    v = [float(n) for n in NUMBER.findall(text)]
    xs, ys = v[0::2], v[1::2]
    return min(xs), min(ys), max(xs), max(ys)


def path_points(d, step=1.0):
    """Points along an SVG path of absolute M, L and C commands (what dot writes), about `step` apart."""
    tokens = re.findall(r"[MLC]|" + NUMBER.pattern, d)
    points, cmd, nums, pen = [], None, [], None

    def flush():
        nonlocal pen
        pairs = list(zip(nums[0::2], nums[1::2]))
        if cmd == "M" and pairs:
            pen = pairs[-1]
            points.append(pen)
        elif cmd == "L":
            for q in pairs:
                n = max(1, int(math.dist(pen, q) / step))
                points.extend((pen[0] + (q[0] - pen[0]) * i / n, pen[1] + (q[1] - pen[1]) * i / n)
                              for i in range(1, n + 1))
                pen = q
        elif cmd == "C":
            for k in range(0, len(pairs) - 2, 3):
                p0, p1, p2, p3 = pen, pairs[k], pairs[k + 1], pairs[k + 2]
                hull = math.dist(p0, p1) + math.dist(p1, p2) + math.dist(p2, p3)
                n = max(1, int(hull / step))
                for i in range(1, n + 1):
                    t = i / n
                    u = 1 - t
                    points.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * e
                                        for a, b, c, e in zip(p0, p1, p2, p3)))
                pen = p3
    for tok in tokens:
        if tok in "MLC":
            if cmd:
                flush()
            cmd, nums = tok, []
        else:
            nums.append(float(tok))
    if cmd:
        flush()
    return points


def read_picture(svg_text):
    """The boxes (name -> bounds), the edges ((from, to) -> points along the line) and the clusters
    (name -> bounds) of an SVG that dot drew."""
    boxes, edges, clusters = {}, {}, {}
    for g in ET.fromstring(svg_text.encode("utf-8")).iter(SVG_NS + "g"):
        kind, title = g.get("class"), g.find(SVG_NS + "title")
        shape = g.find(SVG_NS + "path")
        if shape is None and kind != "edge":  # a box without rounded corners
            shape = g.find(SVG_NS + "polygon")
        if title is None or shape is None:
            continue
        if kind == "node":
            boxes[title.text] = bounds(shape)
        elif kind == "edge":
            a, _, b = title.text.partition("->")
            edges[(a, b)] = path_points(shape.get("d"))
        elif kind == "cluster":
            clusters[title.text] = bounds(shape)
    return boxes, edges, clusters


def crossings(boxes, edges, margin=1.0):
    """(edge, box) for every edge that runs through a box other than its own two ends. The margin keeps
    a line that only grazes a border from counting."""
    found = []
    for (a, b), points in sorted(edges.items()):
        xs, ys = [x for x, _ in points], [y for _, y in points]
        for name, (x0, y0, x1, y1) in sorted(boxes.items()):
            if name in (a, b) or x1 < min(xs) or max(xs) < x0 or y1 < min(ys) or max(ys) < y0:
                continue
            if any(x0 + margin < x < x1 - margin and y0 + margin < y < y1 - margin for x, y in points):
                found.append(((a, b), name))
    return found


def picture_problems(path, floor_of_node=None, nodes=None, edges=None, redraw="tools/folder_graph.py"):
    """What is wrong with a drawn picture: an edge through a box; with the floors, a box outside its
    floor's band or floors out of order; with the nodes and edges, a picture that draws others, named
    with the command (`redraw`) that draws it again."""
    name = os.path.relpath(path, ROOT) if path.startswith(ROOT) else path
    with open(path, encoding="utf-8") as f:
        boxes, drawn, clusters = read_picture(f.read())
    if not boxes:
        return [f"{name} holds no boxes as dot draws them: run tools/folder_graph.py"]
    problems = [f"{name}: edge {a} -> {b} crosses box {box}" for (a, b), box in crossings(boxes, drawn)]

    def out_of_date(what, drawn_ones, real_ones, text):
        missing, extra = sorted(set(real_ones) - set(drawn_ones)), sorted(set(drawn_ones) - set(real_ones))
        parts = ([f"missing {what}: " + ", ".join(map(text, missing))] if missing else []) + \
                ([f"extra {what}: " + ", ".join(map(text, extra))] if extra else [])
        if parts:
            problems.append(f"{name} is out of date ({'; '.join(parts)}): run {redraw}")
    if nodes is not None:
        out_of_date("boxes", boxes, nodes, str)
    if edges is not None:
        out_of_date("arrows", drawn, edges, lambda e: f"{e[0]} -> {e[1]}")
    if floor_of_node is not None:
        order = []
        for n, (x0, y0, x1, y1) in sorted(boxes.items()):
            band = clusters.get(cluster_name(floor_of_node(n)))
            if band is None or not (band[0] <= x0 and band[1] <= y0 and x1 <= band[2] and y1 <= band[3]):
                problems.append(f"{name}: box {n} is not drawn in its floor ({FLOORS[floor_of_node(n)][0]})")
        for f in range(len(FLOORS)):
            if cluster_name(f) in clusters:
                order.append((f, clusters[cluster_name(f)]))
        for (f, upper), (g, lower) in zip(order, order[1:]):
            if upper[3] > lower[1]:
                problems.append(f"{name}: floor {FLOORS[f][0]} is not drawn above floor {FLOORS[g][0]}")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--check-svg", metavar="FILE")
    ap.add_argument("--targets", metavar="BUILD|DOT")
    ap.add_argument("--check-targets", metavar="BUILD|DOT")
    ap.add_argument("--picture", default=os.path.join(ROOT, "docs", "targets.svg"))
    ap.add_argument("--out")
    args = ap.parse_args()
    if args.check_svg:
        problems = picture_problems(args.check_svg)
        for p in problems:
            print("error:", p)
        return 1 if problems else 0
    if args.targets:
        out = args.out or os.path.join(ROOT, "docs", "targets.svg")
        with_target_dot(args.targets, lambda dot: draw_targets(dot, out))
        return 0
    if args.check_targets:
        nodes, links = with_target_dot(args.check_targets, target_graph)
        redraw = "tools/folder_graph.py --targets " + args.check_targets
        if args.picture != ap.get_default("picture"):
            redraw += " --out " + args.picture
        problems = picture_problems(args.picture, target_floor, nodes, links, redraw)
        for p in problems:
            print("error:", p)
        print(f"{os.path.relpath(args.picture, ROOT)}: {len(nodes)} targets, {len(links)} links, "
              f"{len(problems)} problems")
        return 1 if problems else 0
    tops = sorted({f.split("/")[0] for f in product_folders()})
    files = scan(tops)
    picture = os.path.join(ROOT, "docs", "folders.svg")
    if args.check:
        problems, notes = check(files)
        folders, shown, _ = folder_graph(files)
        problems += picture_problems(picture, floor_of, folders, shown)
        problems += picture_problems(os.path.join(ROOT, "docs", "targets.svg"), target_floor)
        for n in notes:
            print(n)
        for p in problems:
            print("error:", p)
        print(f"{len(files)} files, {len(edges_of(files))} folder arrows, {len(problems)} problems")
        return 1 if problems else 0
    with open(args.out or picture, "w", encoding="utf-8") as f:
        f.write(folder_picture(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
