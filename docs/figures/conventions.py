#!/usr/bin/python3
"""Draws docs/conventions.png: the angle conventions of a data set (Debian python3-matplotlib).

    /usr/bin/python3 docs/figures/conventions.py
"""
import math
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Arc, FancyArrowPatch  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conventions.png")


def pol(r, deg, c=(0.0, 0.0)):
    return c[0] + r * math.cos(math.radians(deg)), c[1] + r * math.sin(math.radians(deg))


def arrow(ax, a, b, **kw):
    ax.add_patch(FancyArrowPatch(a, b, arrowstyle="-|>", mutation_scale=14, lw=kw.pop("lw", 1.6), **kw))


def arc_arrow(ax, r, a0, a1, c=(0, 0), **kw):
    n = 40
    pts = [pol(r, a0 + (a1 - a0) * i / n, c) for i in range(n + 1)]
    ax.plot([p[0] for p in pts[:-1]], [p[1] for p in pts[:-1]], **kw)
    arrow(ax, pts[-3], pts[-1], color=kw.get("color", "k"))


def plain(ax):
    ax.text(0.05, 1.75, "Two-groove bearing: wedges 30..150 and 210..330°,\nload ALFW = 270°", fontsize=10,
            ha="center", va="top")
    R = 1.0
    # bush: wedges thick, grooves as gaps
    for a0, a1 in [(30, 150), (210, 330)]:
        ax.add_patch(Arc((0, 0), 2 * R, 2 * R, theta1=a0, theta2=a1, lw=6, color="#7a8ea8"))
    for g in [0, 180]:
        x, y = pol(1.13, g)
        ax.text(x, y, "groove\n%d°" % g, ha="center", va="center", fontsize=8)
    # axes
    arrow(ax, (-1.35, 0), (1.45, 0), color="0.4", lw=0.8)
    arrow(ax, (0, -1.35), (0, 1.45), color="0.4", lw=0.8)
    ax.text(1.47, -0.08, "x (0°)", fontsize=9, va="top")
    ax.text(0.05, 1.45, "y (90°)", fontsize=9)
    # rotation
    arc_arrow(ax, 0.35, 20, 110, color="tab:green", lw=1.5)
    ax.text(0.05, 0.42, "rotation:\nangles grow\nthis way", color="tab:green", fontsize=8)
    # load
    arrow(ax, (0, 0), pol(0.95, 270), color="tab:red", lw=2.2)
    ax.text(0.04, -0.97, "load WZ at ALFW = 270°", color="tab:red", fontsize=8.5, va="top")
    # journal centre at GAM = 306.7 (exaggerated eccentricity)
    gam, eps = 306.7, 0.55
    j = pol(eps, gam)
    ax.plot([0, pol(1.0, gam)[0]], [0, pol(1.0, gam)[1]], "--", color="tab:blue", lw=1)
    ax.plot(*j, "o", color="tab:blue")
    ax.text(j[0] + 0.05, j[1] + 0.07, "journal centre: EPS = e/CR,\nGAM = 306.7° from the x axis", color="tab:blue", fontsize=8)
    x, y = pol(1.02, gam)
    ax.text(x + 0.02, y - 0.05, "HMIN at GAM", color="tab:blue", fontsize=8, va="top")
    # attitude angle
    arc_arrow(ax, 0.3, 270, gam, color="tab:purple", lw=1.3)
    x, y = pol(0.37, 280)
    ax.text(-0.08, -0.35, "attitude angle\n= GAM − FI = 36.7°", color="tab:purple", fontsize=8, va="top", ha="right")
    ax.set_xlim(-1.6, 1.7)
    ax.set_ylim(-1.75, 1.8)


def lobed(ax):
    ax.text(0.15, 1.75, "One wedge crossing 0°: FIPW = 300°, FIKW = 420°,\nits bore centre displaced by (XSW, YSW)",
            fontsize=10, ha="center", va="top")
    arrow(ax, (-1.35, 0), (1.5, 0), color="0.4", lw=0.8)
    arrow(ax, (0, -1.35), (0, 1.45), color="0.4", lw=0.8)
    ax.text(1.5, -0.08, "x (0°)", fontsize=9, va="top")
    ax.text(0.05, 1.45, "y (90°)", fontsize=9)
    # displaced bore centre of the wedge (in clearances), here XSW = -0.4, YSW = 0
    cw = (-0.4, 0.0)
    r = 1.0  # clearance scale: the wedge's bore is the circle of radius CR about its own centre
    ax.add_patch(Arc(cw, 2 * r, 2 * r, theta1=300, theta2=420, lw=6, color="#7a8ea8"))
    ax.add_patch(plt.Circle((0, 0), 1.0, fill=False, ls=":", color="0.5"))
    ax.text(-1.0, 0.75, "clearance circle\nof a plain bore", fontsize=7.5, color="0.4", ha="right")
    ax.plot(*cw, "s", color="tab:orange")
    arrow(ax, (0, 0), cw, color="tab:orange", lw=1.5)
    ax.text(cw[0] - 0.05, cw[1] - 0.12, "wedge bore centre\nXSW = −0.4, YSW = 0", color="tab:orange", fontsize=8,
            ha="center", va="top")
    for a, lab in [(300, "FIPW = 300°"), (60, "FIKW = 420°\n(= 60°)")]:
        x, y = pol(r, a, cw)
        ax.plot([cw[0], x], [cw[1], y], "-", color="0.6", lw=0.6)
        ax.text(x + 0.05, y, lab, fontsize=8, va="center")
    ax.text(-1.55, -1.1, "Drawn in clearance scale (x/CR, y/CR): the wedge's bore is the\n"
            "circle of radius 1 about its own centre, so its film is thinner\n"
            "(0.6 CR) in the middle of the wedge at 0° than at the ends.\n"
            "The end angle must exceed the start angle: a wedge that\ncrosses 0° ends above 360°.", fontsize=7.5,
            va="top")
    ax.set_xlim(-1.6, 1.9)
    ax.set_ylim(-1.75, 1.8)


fig, axes = plt.subplots(1, 2, figsize=(11, 5.4))
for ax in axes:
    ax.set_aspect("equal")
    ax.axis("off")
plain(axes[0])
lobed(axes[1])
fig.text(0.5, 0.015, "Looking along the shaft so that it turns counter-clockwise; the program has no 'up': "
         "with y up, 270° is straight down.", ha="center", fontsize=9)
fig.subplots_adjust(left=0.01, right=0.99, top=0.99, bottom=0.06, wspace=0.02)
fig.savefig(OUT, dpi=110)
print("wrote", os.path.normpath(OUT))
