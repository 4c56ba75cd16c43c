"""Pictures and notebook views from Python: the same SVG documents the
command line writes with --plots (one picture module, the same bits), the
notebook summaries with their main picture, and matplotlib figures where
python3-matplotlib is installed."""

import html
import pickle
import re
import shutil
import xml.etree.ElementTree as ET

import pytest

import talwen
from conftest import ROOT, run_cli

EXAMPLE = ROOT / "examples" / "DAN" / "PRZYKLAD.DAN"


@pytest.fixture(scope="module")
def example(tmp_path_factory):
    """The example as a data set read from DAN/PRZYKLAD.DAN of a working
    folder (so that its pictures carry the name the command line gives)."""
    work = tmp_path_factory.mktemp("pictures")
    (work / "DAN").mkdir()
    shutil.copy(EXAMPLE, work / "DAN" / "PRZYKLAD.DAN")
    return work


def texts(svg):
    return ["".join(t.itertext()) for t in ET.fromstring(svg).iter("{http://www.w3.org/2000/svg}text")]


def test_the_pictures_of_a_point_are_those_of_run_plots(example, exe):
    ds = talwen.read_data_set(example / "DAN" / "PRZYKLAD.DAN")
    op = talwen.compute(ds)
    pictures = op.pictures()
    assert list(pictures) == ["pressure_wedge1", "pressure_wedge2", "bearing", "orbit"]
    r = run_cli(exe, example, "PRZYKLAD", "run", "PRZYKLAD", "--plots", "pics")
    assert r.returncode == 0, r.stderr
    for name, picture in pictures.items():
        assert isinstance(picture, talwen.Picture) and isinstance(picture, str)
        assert picture == (example / "pics" / f"PRZYKLAD_{name}.svg").read_text(encoding="utf-8"), name
        assert picture.caption
    assert op.plot().name == "pressure_wedge2"  # the loaded wedge
    assert op.plot("pressure", wedge=1).name == "pressure_wedge1"
    assert op.plot("bearing").name == "bearing" and op.plot("orbit").name == "orbit"
    assert "PRZYKLAD: bearing seen along its axis" in texts(op.plot("bearing"))
    with pytest.raises(ValueError):
        op.plot("nothing")
    with pytest.raises(ValueError):
        op.plot("pressure", wedge=3)


def test_a_study_draws_the_charts_of_sweep_vary_plots(example, exe):
    ds = talwen.read_data_set(example / "DAN" / "PRZYKLAD.DAN")
    table = talwen.sweep(ds, OBR=[2000.0, 3000.0, 4000.0], CR=[1e-4, 1.2e-4])
    r = run_cli(exe, example, "PRZYKLAD", "sweep", "PRZYKLAD", "--speed", "2000:4000:1000",
                "--vary", "CR=1e-4:1.2e-4:2e-5", "-q", "--plots", "study")
    assert r.returncode == 0, r.stderr
    assert list(table.pictures()) == ["study_film", "study_position", "study_stability"]
    for what in ("film", "position", "stability"):
        assert table.plot(what) == (example / "study" / f"PRZYKLAD_study_{what}.svg").read_text(encoding="utf-8")
    assert "c = 120 µm" in texts(table.plot("film"))
    with pytest.raises(ValueError):
        table.plot("window")
    # by the heat balance: the charts of sweep --thermal, the window among them
    hot = talwen.sweep(ds, OBR=[2000.0, 3000.0], WZ=[3000.0, 5000.0], thermal=talwen.Thermal(inlet=40, oil="VG46"))
    assert list(hot.pictures()) == ["thermal_study_film", "thermal_study_position", "thermal_study_stability",
                                    "thermal_study_temperature", "thermal_study_window"]
    assert "PRZYKLAD: safe operating window (heat balance)" in texts(hot.plot("window"))
    # the speed alone: the charts against speed, as `sweep --speed` draws them
    speeds = talwen.sweep(ds, OBR=[2000.0, 3000.0, 4000.0])
    r = run_cli(exe, example, "PRZYKLAD", "sweep", "PRZYKLAD", "--speed", "2000:4000:1000", "-q", "--plots", "speed")
    assert r.returncode == 0, r.stderr
    assert sorted(speeds.pictures()) == sorted(f.stem.removeprefix("PRZYKLAD_") for f in (example / "speed").iterdir())
    for name in speeds.pictures():
        assert speeds.plot(name.removeprefix("sweep_")) == (example / "speed" / f"PRZYKLAD_{name}.svg").read_text(
            encoding="utf-8")
    # more than two items: the table has no charts, and says so
    three = talwen.sweep(ds, OBR=[3000.0], CR=[1e-4], WZ=[5000.0])
    assert three.pictures() == {}


def test_notebook_views_show_the_summary_and_the_main_picture(example):
    ds = talwen.read_data_set(example / "DAN" / "PRZYKLAD.DAN")
    op = talwen.compute(ds)
    page = op._repr_html_()
    assert "<?xml" not in page and page.count("<svg") == 1
    for shown in (f"{op.eps:.4f}", f"{op.hmin * 1e6:.2f}", "µm", "MPa", "l/min"):
        assert shown in page, shown
    # two views in one notebook page: no id of one picture in the other
    ids = [set(re.findall(r' id="([^"]+)"', v)) for v in (op._repr_html_(), op.plot("bearing")._repr_svg_())]
    assert ids[0] and ids[1] and not ids[0] & ids[1]
    hot = talwen.compute(ds, thermal=talwen.Thermal(inlet=40, oil="VG46"))
    assert f"{hot.thermal.effective:.2f}" in hot._repr_html_() and hot.verdict in hot._repr_html_()
    table = talwen.sweep(ds, OBR=[2000.0, 3000.0], CR=[1e-4, 1.2e-4])
    view = table._repr_html_()
    assert "4 of 4 completed" in view and view.count("<svg") == 1
    # a list of samples: the summary alone, its numbers those of the records
    records = talwen.study(ds, [{"CR": 1e-4}, {"CR": 1.2e-4}, {"OBR": 0.0}])
    view = records._repr_html_()
    assert "2 of 3 completed" in view and "CR, OBR" in view and "<svg" not in view
    films = sorted(r["hmin"] * 1e6 for r in records if r["completed"])
    assert f"{talwen.pictures.number(films[0])} .. {talwen.pictures.number(films[1])}" in view
    # an aborted point: the summary says why, without a picture
    bad = talwen.compute(ds.replace(ISOM=1, EPS=0.05))
    if not bad.completed:
        assert html.escape(bad.reason) in bad._repr_html_() and "<svg" not in bad._repr_html_()
        with pytest.raises(ValueError):
            bad.plot("bearing")


def test_a_pickled_point_keeps_what_was_drawn(example):
    ds = talwen.read_data_set(example / "DAN" / "PRZYKLAD.DAN")
    op = talwen.compute(ds)
    again = pickle.loads(pickle.dumps(op))
    assert again.eps == op.eps
    with pytest.raises(ValueError, match="compute it again"):
        again.plot("bearing")
    op.pictures()
    assert pickle.loads(pickle.dumps(op)).plot("bearing") == op.plot("bearing")


def test_matplotlib_figures_of_the_same_quantities(example):
    pytest.importorskip("matplotlib", reason="python3-matplotlib is not installed")
    from matplotlib.figure import Figure

    ds = talwen.read_data_set(example / "DAN" / "PRZYKLAD.DAN")
    op = talwen.compute(ds)
    for what in ("pressure", "bearing", "orbit"):
        assert isinstance(op.figure(what), Figure)
    fig = op.figure("pressure")
    # the colour scale reaches the peak pressure of the run [MPa]
    assert fig.axes[1].get_ylabel() == "p [MPa]"
    assert max(fig.axes[1].get_ylim()) >= op.pmax * 1e-6 * 0.999
    table = talwen.sweep(ds, OBR=[2000.0, 3000.0], CR=[1e-4, 1.2e-4])
    chart = table.figure("film")
    lines = chart.axes[0].get_lines()
    assert len(lines) == 2
    assert sorted(lines[0].get_ydata() / 1e6) == pytest.approx(sorted(table["hmin"][table["CR"] == 1e-4]))
