#!/usr/bin/python3
"""Draws docs/solver.svg: the diagonal layout and the band pipeline of the
relaxation kernels (see docs/solver.md). Standard library only.

    /usr/bin/python3 docs/figures/solver.py
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "solver.svg")

NR, NC = 9, 11  # interior rows and lines of the drawn wedge
LANES = 4  # lanes of a vector in the drawing (a cache line holds 8)
D = 8  # the diagonal being swept
CELL = 30

parts = []


def add(s):
    parts.append(s)


def text(x, y, s, size=13, anchor="middle", weight="normal", color="#222"):
    add(f'<text x="{x:.1f}" y="{y:.1f}" font-size="{size}" text-anchor="{anchor}" '
        f'font-weight="{weight}" fill="{color}" font-family="sans-serif">{s}</text>')


def rect(x, y, w, h, fill, stroke="#555", sw=1.0, rx=0):
    add(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" fill="{fill}" '
        f'stroke="{stroke}" stroke-width="{sw}" rx="{rx}"/>')


def arrow(x0, y0, x1, y1, color="#222", width=2.0):
    add(f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" stroke="{color}" '
        f'stroke-width="{width}" marker-end="url(#head)"/>')


# --- panel 1: the wedge, diagonal D and its neighbours --------------------
X0, Y0 = 90, 80
text(X0 + (NC + 1) * CELL / 2, 30, "1. A step sweeps one whole anti-diagonal d = a + b", 15, weight="bold")
text(X0 + (NC + 1) * CELL / 2, 50, "lanes along the axial lines b; vectors of lines (drawn with 4 lanes as on AVX2)", 12)
for a in range(NR + 2):
    for b in range(NC + 1):
        x, y = X0 + b * CELL, Y0 + a * CELL
        edge = a in (0, NR + 1) or b == 0
        d = a + b
        if edge:
            fill = "#e6e6e6"
        elif d < D:
            fill = "#b9d7f0"  # new values of this sweep
        elif d == D:
            fill = ["#f6c667", "#f2a93b"][((b - 1) // LANES) % 2]
        else:
            fill = "#ffffff"  # old values
        rect(x, y, CELL, CELL, fill, "#888", 0.8)
text(X0 - 10, Y0 + CELL * 0.65, "a = 0", 11, "end")
text(X0 - 10, Y0 + (NR + 1) * CELL + CELL * 0.65, f"nr+1", 11, "end")
text(X0 - 10, Y0 + (NR + 2) * CELL / 2, "rows a ↓", 12, "end")
text(X0 + CELL / 2, Y0 + (NR + 2) * CELL + 18, "b = 0", 11)
text(X0 + NC * CELL + CELL / 2, Y0 + (NR + 2) * CELL + 18, "nc (mid-plane)", 11)
text(X0 + (NC + 1) * CELL / 2, Y0 + (NR + 2) * CELL + 36, "axial lines b →", 12)
# the node (a, b) = (4, 4) on diagonal 8 and its neighbours
na, nb = 4, 4
cx, cy = X0 + nb * CELL + CELL / 2, Y0 + na * CELL + CELL / 2
arrow(cx, cy - CELL, cx, cy - 9, "#1f5fa8")  # up: (a-1, b), new
arrow(cx - CELL, cy, cx - 9, cy, "#1f5fa8")  # left: (a, b-1), new
arrow(cx, cy + CELL, cx, cy + 9, "#7a7a7a")  # below: (a+1, b), old
arrow(cx + CELL, cy, cx + 9, cy, "#7a7a7a")  # right: (a, b+1), old
add(f'<circle cx="{cx}" cy="{cy}" r="5" fill="#222"/>')
ly = Y0 + (NR + 2) * CELL + 60
for i, (fill, label) in enumerate([("#b9d7f0", "new values (diagonals before d)"),
                                   ("#f6c667", "diagonal d, vector 0"), ("#f2a93b", "diagonal d, vector 1"),
                                   ("#ffffff", "old values (diagonals after d)"), ("#e6e6e6", "edge rows and line, fixed")]):
    rect(X0, ly + i * 20, 14, 14, fill, "#888", 0.8)
    text(X0 + 22, ly + i * 20 + 12, label, 12, "start")
text(X0, ly + 5 * 20 + 14, "blue arrows: same lane / lane shift of the vector stored one step before;", 12, "start")
text(X0, ly + 5 * 20 + 30, "grey arrows: the old values of diagonal d + 1 (\"below\"), and that vector shifted.", 12, "start")

# --- panel 2: the storage by diagonals ----------------------------------
PX = X0 + (NC + 1) * CELL + 80
text(PX + 190, 30, "2. The field stored by diagonals", 15, weight="bold")
text(PX + 190, 50, "each diagonal: the lines its nodes reach, in whole cache lines", 12)
W = 22
for d in range(1, NR + NC + 2):
    lo = max(0, d - NR - 2)
    hi = min(NC - 1, d)
    y = Y0 + (d - 1) * 16
    text(PX - 8, y + 11, f"d={d}", 10, "end")
    first, last = lo // LANES, hi // LANES
    for q in range(first * LANES, (last + 1) * LANES):
        x = PX + q * W * 0.7
        inside = lo <= q <= hi and q < NC
        node = inside and 1 <= d - 1 - q <= NR
        fill = "#f6c667" if d == D and node else ("#cfe3d4" if node else ("#eeeeee" if inside else "#fafafa"))
        rect(x, y, W * 0.7, 13, fill, "#999", 0.5)
    rect(PX + first * LANES * W * 0.7, y, (last - first + 1) * LANES * W * 0.7, 13, "none", "#333", 1.2)
text(PX, Y0 + (NR + NC + 1) * 16 + 20, "green: interior nodes; grey: edge rows; white: padding of a cache line", 12, "start")
text(PX, Y0 + (NR + NC + 1) * 16 + 36, "memory grows with (nr + nc) × min(nr, nc), never with nr²", 12, "start")

# --- panel 3: the band pipeline -------------------------------------------
QX, QY = 90, ly + 5 * 20 + 80
text(QX + 290, QY - 30, "3. A crew: bands of rows, each sweep in a field of its own", 15, weight="bold")
BANDS, SWEEPS, STEP = 3, 5, 62
for band in range(BANDS):
    text(QX - 8, QY + band * 34 + 20, f"band {band}", 12, "end")
    for s in range(1, SWEEPS + 1):
        start = (s - 1) * STEP + band * STEP * 0.55
        rect(QX + start, QY + band * 34, STEP * 0.9, 26, ["#b9d7f0", "#f6c667", "#cfe3d4", "#e8c8e8", "#f2a93b"][s - 1],
             "#555", 0.8, 3)
        text(QX + start + STEP * 0.45, QY + band * 34 + 18, f"sweep {s}", 11)
for s in range(1, SWEEPS):
    for band in range(BANDS - 1):
        # band + 1 starts sweep s when band has done it (its last row)
        x = QX + (s - 1) * STEP + band * STEP * 0.55 + STEP * 0.9
        arrow(x, QY + band * 34 + 24, x + 4, QY + (band + 1) * 34 + 2, "#1f5fa8", 1.4)
text(QX, QY + BANDS * 34 + 22, "blue: a band starts a sweep once the band above has finished it (the new values of the row above);", 12, "start")
text(QX, QY + BANDS * 34 + 38, "it reaches its last row once the band below has swept its first row of the sweep before (the old values).", 12, "start")
text(QX, QY + BANDS * 34 + 54, "The bottom band tests each sweep; the first that passes ends the solve, later sweeps are dropped.", 12, "start")

WIDTH = PX + 460
HEIGHT = QY + BANDS * 34 + 80
svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH:.0f}" height="{HEIGHT:.0f}" '
       f'viewBox="0 0 {WIDTH:.0f} {HEIGHT:.0f}">',
       '<defs><marker id="head" markerWidth="8" markerHeight="8" refX="6" refY="3" orient="auto">'
       '<path d="M0,0 L6,3 L0,6 z" fill="context-stroke"/></marker></defs>',
       f'<rect width="{WIDTH:.0f}" height="{HEIGHT:.0f}" fill="white"/>'] + parts + ["</svg>"]
with open(OUT, "w") as f:
    f.write("\n".join(svg) + "\n")
print(OUT)
