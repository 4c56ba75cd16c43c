"""Pictures and notebook views of the results.

The pictures are the SVG documents of the command line's --plots (drawn by
the same picture module, into memory): ``op.plot("bearing")`` returns one as
a `Picture`, a ``str`` that a notebook shows as an image. With Debian's
python3-matplotlib, ``op.figure("pressure")`` draws the same quantities as a
matplotlib Figure from the arrays of the result, for a user's own styling.
"""

import html
import itertools
import math
import re

import numpy as np


class Picture(str):
    """An SVG document (the text itself), with its `name` (as the command
    line's file name ends: "bearing", "pressure_wedge2", "study_film") and
    `caption`. Jupyter shows it as an image; ``save(path)`` writes it."""

    def __new__(cls, svg, name="", caption=""):
        p = super().__new__(cls, svg)
        p.name = name
        p.caption = caption
        return p

    def _repr_svg_(self):
        # a notebook may put many pictures into one page: ids of their own
        return unique_ids(str(self))

    def save(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write(str(self))


_COUNTER = itertools.count(1)
_ID = re.compile(r' id="([^"]+)"')


def unique_ids(svg):
    """The SVG with its ids (and the references to them) prefixed, so that
    several pictures in one page do not take each other's clip paths."""
    prefix = f"talwen{next(_COUNTER)}-"
    for name in set(_ID.findall(svg)):
        for form in (f' id="{name}"', f"url(#{name})", f'href="#{name}"'):
            svg = svg.replace(form, form.replace(name, prefix + name))
    return svg


def pictures_of(source):
    """{name: Picture} of a picture source of the C++ core, in order."""
    if source is None:
        return {}
    return {name: Picture(svg, name, caption) for name, caption, svg in source.draw()}


def inline(picture, width="100%"):
    """The SVG of a picture to stand inside a page: without its XML
    declaration, sized by the page."""
    text = unique_ids(str(picture))
    start = text.find("<svg")
    text = text[start:] if start >= 0 else text
    head_end = text.find(">")
    head = text[:head_end]
    for attribute in ("width", "height"):
        i = head.find(f'\n  {attribute}="')
        if i >= 0:
            j = head.find('"', i + len(attribute) + 5)
            head = head[:i] + head[j + 1:]
    return f'{head} style="width:{width};height:auto">' + text[head_end + 1:]


def number(value, digits=4):
    """A number as the summaries show it."""
    if value is None or (isinstance(value, float) and not math.isfinite(value)):
        return "–"
    if value == 0:
        return "0"
    magnitude = math.floor(math.log10(abs(value)))
    if -3 <= magnitude < 6:
        return f"{value:.{max(0, digits - 1 - magnitude)}f}".replace("-", "−")
    return f"{value:.{digits - 1}e}".replace("-", "−")


def summary_table(rows):
    """A small HTML table of (quantity, value, unit) rows."""
    body = "".join(
        f"<tr><th style='text-align:left;font-weight:normal'>{html.escape(q)}</th>"
        f"<td style='text-align:right'>{html.escape(v)}</td><td>{html.escape(u)}</td></tr>"
        for q, v, u in rows)
    return f"<table>{body}</table>"


def side_by_side(left, right):
    return ("<div style='display:flex;gap:1.5em;align-items:flex-start;flex-wrap:wrap'>"
            f"<div>{left}</div><div style='max-width:480px;flex:1 1 320px'>{right}</div></div>")


def _matplotlib():
    try:
        import matplotlib
        matplotlib.use("Agg", force=False)
        from matplotlib.figure import Figure
    except ImportError as e:  # pragma: no cover - depends on the machine
        raise ImportError("figure() needs matplotlib (Debian: apt-get install python3-matplotlib); "
                          "plot() gives the SVG picture without it") from e
    return Figure


def point_figure(op, what, wedge=None):
    """A matplotlib Figure of an operating point: "pressure" (the field of a
    wedge [MPa] over angle and axial position), "bearing" (the bore in
    clearance scale with the journal centre, the load and the minimum film)
    or "orbit" (the journal orbit about the operating point)."""
    Figure = _matplotlib()
    if not op.completed:
        raise ValueError(f"the calculation did not complete ({op.reason}): nothing to draw")
    fig = Figure(figsize=(7, 5), layout="constrained")
    ax = fig.add_subplot()
    if what == "pressure":
        w = _wedge(op, wedge)
        zz, aa = np.meshgrid(w.z * 1e3, w.angle)
        field = ax.contourf(aa, zz, w.pressure * 1e-6, levels=12, cmap="viridis")
        fig.colorbar(field, ax=ax, label="p [MPa]")
        ax.set_xlabel("angle φ [deg]")
        ax.set_ylabel("axial position from mid-plane [mm]")
        ax.set_title(f"pressure field of wedge {w.number}")
    elif what == "bearing":
        t = np.linspace(0, 2 * np.pi, 361)
        ax.plot(np.cos(t), np.sin(t), color="0.4", lw=1, ls="--", label="clearance circle")
        eps, gam = op.eps, math.radians(op.gam)
        jx, jy = eps * math.cos(gam), eps * math.sin(gam)
        ax.plot([0, jx], [0, jy], "k--", lw=0.8)
        ax.plot([jx], [jy], "ko", label=f"journal centre ε = {number(eps)}")
        a = math.radians(op.load_direction)
        ax.annotate("", xy=(jx + 0.5 * math.cos(a), jy + 0.5 * math.sin(a)), xytext=(jx, jy),
                    arrowprops={"arrowstyle": "-|>", "color": "tab:red", "lw": 2})
        thin = min(((w.film[:, 0].min(), w.angle[int(np.argmin(w.film[:, 0]))]) for w in op.wedges),
                   default=None)
        if thin is not None:
            phi = math.radians(thin[1])
            ax.plot([math.cos(phi)], [math.sin(phi)], "o", color="tab:orange",
                    label=f"minimum film {number(thin[0] * 1e6)} µm at {number(thin[1])}°")
        ax.set_aspect("equal")
        ax.set_xlabel("x/CR [-]")
        ax.set_ylabel("y/CR [-]")
        ax.legend(loc="upper left", fontsize="small")
        ax.set_title("bearing seen along its axis (rotation from +x towards +y)")
    elif what == "orbit":
        o = op.journal_orbit
        t = np.linspace(0, 2 * np.pi, 361)
        jx, jy = op.eps * math.cos(math.radians(op.gam)), op.eps * math.sin(math.radians(op.gam))
        ax.plot(jx + o.A * np.sin(t) + o.B * np.cos(t), jy + o.C * np.sin(t) + o.D * np.cos(t),
                color="tab:blue", label="journal centre orbit")
        ax.plot([jx], [jy], "ko", label="operating point")
        ax.set_aspect("equal")
        ax.set_xlabel("x/CR [-]")
        ax.set_ylabel("y/CR [-]")
        ax.legend(fontsize="small")
        ax.set_title("orbit of the journal centre")
    else:
        raise ValueError(f"what must be 'pressure', 'bearing' or 'orbit', not {what!r}")
    return fig


def _wedge(op, wedge):
    if wedge is None:  # the loaded wedge: the highest peak
        return max(op.wedges, key=lambda w: float(np.max(w.pressure)))
    for w in op.wedges:
        if w.number == wedge:
            return w
    raise ValueError(f"no wedge {wedge}: the bearing has {len(op.wedges)}")


# The quantities of a study's charts: (column, label, scale).
STUDY_QUANTITIES = {
    "film": ("hmin", "minimum film h min [µm]", 1e6),
    "position": ("eps", "eccentricity ratio ε [-]", 1.0),
    "stability": ("stability_margin", "stability margin ω_gr/ω [-]", 1.0),
    "losses": ("power_loss", "power loss [W]", 1.0),
    "flow": ("oil_flow", "oil flow [l/min]", 6e4),
    "pressure": ("pmax", "peak pressure [MPa]", 1e-6),
}


def study_figure(table, what="film"):
    """A matplotlib Figure of a study table: the quantity against the first
    item, one curve per value of the second."""
    Figure = _matplotlib()
    if what not in STUDY_QUANTITIES:
        raise ValueError(f"what must be one of {', '.join(STUDY_QUANTITIES)}, not {what!r}")
    column, label, scale = STUDY_QUANTITIES[what]
    items = [n for n in table.dtype.names if n not in _result_fields()]
    if not 1 <= len(items) <= 2:
        raise ValueError("the figure of a study takes one or two varied items")
    fig = Figure(figsize=(7, 4.5), layout="constrained")
    ax = fig.add_subplot()
    done = table[table["completed"]]
    seconds = [None] if len(items) == 1 else sorted(set(done[items[1]].tolist()))
    for second in seconds:
        part = done if second is None else done[done[items[1]] == second]
        part = np.sort(part, order=items[0])
        ax.plot(part[items[0]], part[column] * scale, marker="o",
                label=None if second is None else f"{items[1]} = {second:.6g}")
    ax.set_xlabel(items[0])
    ax.set_ylabel(label)
    if len(items) == 2:
        ax.legend(fontsize="small")
    return fig


def _result_fields():
    from . import _core
    return set(_core.point_fields()) | set(_core.thermal_fields()) | {"completed", "status", "verdict"}
