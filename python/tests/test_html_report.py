"""The HTML reports in a real browser: Debian's chromium, headless, driven
through its DevTools protocol on a pipe (standard library only). A run, a
thermal run and a two-item study are written with --html and --json in one
command each; the page must load with no console error and no request for
anything outside the file, every number it carries must be the number of
the JSON document, and printing it to A4 must give pages on which no table
is cut. Screenshots and the PDF pages are left in TALWEN_REPORT_SHOTS (a
folder) when it is set, to be looked at."""

import base64
import json
import math
import os
import re
import select
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import ROOT, run_cli

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
PDFTOTEXT = shutil.which("pdftotext")

# On a developer's machine without them the tests are skipped, saying why; CI
# must run them (.ci/run installs both through scripts/deps.sh).
MISSING = CHROMIUM is None or PDFTOTEXT is None
pytestmark = pytest.mark.skipif(
    MISSING and not os.environ.get("CI"),
    reason="needs Debian's chromium and poppler-utils (pdftotext); scripts/deps.sh installs them",
)


def test_the_browser_is_there_in_ci():
    assert not MISSING, "chromium or poppler-utils missing: scripts/deps.sh installs them"

EXAMPLE = ROOT / "examples" / "DAN" / "PRZYKLAD.DAN"


class Browser:
    """A headless chromium driven through --remote-debugging-pipe: commands
    go to its fd 3, answers and events come from its fd 4, each message a
    JSON text ended by a NUL byte."""

    def __init__(self, profile):
        to_r, self._to = os.pipe()
        self._from, from_w = os.pipe()

        def pipes():
            os.dup2(to_r, 3)
            os.dup2(from_w, 4)

        self.proc = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
             "--remote-debugging-pipe",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}", "about:blank"],
            preexec_fn=pipes, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_r)
        os.close(from_w)
        self._buffer = b""
        self._id = 0
        self.events = []
        self.session = None

    def _read(self, timeout):
        end = time.monotonic() + timeout
        while b"\0" not in self._buffer:
            remaining = end - time.monotonic()
            if remaining <= 0 or not select.select([self._from], [], [], remaining)[0]:
                raise TimeoutError("chromium did not answer")
            chunk = os.read(self._from, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=60):
        self._id += 1
        message = {"id": self._id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read(timeout)
            if answer.get("id") == self._id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, timeout=60):
        for i, e in enumerate(self.events):
            if e.get("method") == method:
                return self.events.pop(i)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            e = self._read(max(0.1, end - time.monotonic()))
            if e.get("method") == method:
                return e
            self.events.append(e)
        raise TimeoutError(method)

    def open(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")
        self.events.clear()
        self.send("Page.navigate", {"url": url})
        self.wait_for("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result["result"]["value"]

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to)
        os.close(self._from)


@pytest.fixture(scope="module")
def reports(exe, tmp_path_factory):
    """The three reports and their JSON documents, each pair from one command."""
    work = tmp_path_factory.mktemp("reports")
    (work / "DAN").mkdir()
    shutil.copy(EXAMPLE, work / "DAN" / "PRZYKLAD.DAN")
    commands = {
        "run": ["run", "PRZYKLAD"],
        "thermal": ["thermal", "PRZYKLAD", "--inlet", "40", "--oil", "VG46"],
        "study": ["sweep", "PRZYKLAD", "--speed", "3000", "--vary", "CR=1.5e-4:2e-4:5e-5", "-q"],
    }
    out = {}
    for kind, args in commands.items():
        r = run_cli(exe, work, "PRZYKLAD", *args, "--html", f"{kind}.html", "--json", f"{kind}.json")
        assert r.returncode == 0, r.stderr
        out[kind] = (work / f"{kind}.html", json.loads((work / f"{kind}.json").read_text()))
    return out


@pytest.fixture(scope="module")
def browser(tmp_path_factory):
    b = Browser(tmp_path_factory.mktemp("profile"))
    yield b
    b.close()


def at(doc, key):
    value = doc
    for part in key.split("."):
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def shown_number(text):
    """The number a cell shows: "3.135·10⁶", "−0.3321", "5000"."""
    supers = str.maketrans("⁰¹²³⁴⁵⁶⁷⁸⁹⁻", "0123456789-")
    text = text.replace("−", "-").strip()
    if "·10" in text:
        mantissa, exponent = text.split("·10")
        return float(mantissa) * 10.0 ** int(exponent.translate(supers))
    return float(text)


# Numbers every report of its kind must carry.
KEYS = {
    "run": ["si.EPS", "si.GAM_deg", "si.HMIN_m", "si.PMAX_Pa", "si.GM_kW", "si.QC_m3_s", "si.C11_N_m",
            "si.D22_Ns_m", "dynamics.OMEGAGR_rad_s", "dynamics.journal_orbit.AEL", "input.CR_m", "input.WZ_N"],
    "thermal": ["si.EPS", "si.HMIN_m", "thermal.effective_C", "thermal.outlet_C", "thermal.viscosity_Pa_s",
                "checks.0.value", "checks.1.value", "si.C11_N_m"],
    "study": ["points.0.CR", "points.1.CR", "points.0.EPS", "points.1.HMIN_m", "points.1.GM_kW", "input.D_m"],
}

# Anything a page could fetch: it must have none of it.
EXTERNAL = re.compile(r"<script|<link|<iframe|<img|<object|<embed|@import|\bsrc\s*=|href\s*=\s*\"(?!#)|url\((?!#)",
                      re.IGNORECASE)


@pytest.mark.parametrize("kind", ["run", "thermal", "study"])
def test_the_report_loads_alone_and_carries_the_numbers_of_the_json(kind, reports, browser):
    html_file, doc = reports[kind]
    text = html_file.read_text(encoding="utf-8")
    assert EXTERNAL.search(text) is None, EXTERNAL.search(text).group(0)
    assert text.count("<svg") >= (4 if kind != "study" else 3)

    url = html_file.as_uri()
    browser.open(url)
    errors = [e for e in browser.events
              if e.get("method") == "Runtime.exceptionThrown"
              or (e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] in ("error", "warning"))
              or (e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] in ("error", "warning"))]
    assert errors == []
    requests = [e["params"]["request"]["url"] for e in browser.events if e.get("method") == "Network.requestWillBeSent"]
    assert all(r == url for r in requests), requests

    cells = browser.evaluate(
        "Array.from(document.querySelectorAll('[data-value]'))"
        ".map(e => [e.dataset.key, e.dataset.value, e.dataset.scale || '1', e.textContent])")
    assert len(cells) > 20
    seen = set()
    for key, value, scale, shown in cells:
        expected = at(doc, key)
        if expected is None:
            assert value == "null" and shown == "–", key
            continue
        assert float(value) == float(expected), key  # the exact number of the document
        if shown == "no real limit":
            assert key.endswith("OMEGAGR_rad_s") and float(expected) <= 0, key
        if expected != 0 and shown not in ("–", "no real limit"):
            # what the page shows is that number rounded, in the unit of the cell
            assert math.isclose(shown_number(shown), float(expected) * float(scale), rel_tol=6e-4), \
                (key, shown, expected)
        seen.add(key)
    missing = [k for k in KEYS[kind] if k not in seen]
    assert missing == []

    shots = os.environ.get("TALWEN_REPORT_SHOTS")
    if shots:
        Path(shots).mkdir(parents=True, exist_ok=True)
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 1000, "height": 1400, "deviceScaleFactor": 1, "mobile": False})
        png = browser.send("Page.captureScreenshot", {"format": "png"})["data"]
        (Path(shots) / f"{kind}.png").write_bytes(base64.b64decode(png))
        browser.send("Emulation.clearDeviceMetricsOverride")


def pdf_pages(pdf):
    """The text of every page of the PDF (pdftotext, layout kept)."""
    pages = subprocess.run([PDFTOTEXT, "-layout", str(pdf), "-"], capture_output=True, text=True,
                           check=True).stdout.split("\f")
    return [p for p in pages if p.strip()]


@pytest.mark.parametrize("kind", ["run", "thermal", "study"])
def test_printing_to_a4_cuts_no_table(kind, reports, browser, tmp_path):
    html_file, _ = reports[kind]
    browser.open(html_file.as_uri())
    tables = browser.evaluate("""
      Array.from(document.querySelectorAll('table')).map(t => ({
        keep: t.classList.contains('keep'),
        caption: t.caption ? t.caption.textContent.trim() : '',
        rows: Array.from(t.tBodies[0].rows).map(r =>
          Array.from(r.cells).map(c => c.textContent.trim()).filter(x => x !== ''))
      }))""")
    pdf = browser.send("Page.printToPDF", {"printBackground": True, "preferCSSPageSize": True,
                                           "displayHeaderFooter": False}, timeout=120)["data"]
    pdf_file = tmp_path / f"{kind}.pdf"
    pdf_file.write_bytes(base64.b64decode(pdf))
    info = subprocess.run(["pdfinfo", str(pdf_file)], capture_output=True, text=True).stdout
    assert re.search(r"Page size:\s+59[45](\.\d+)? x 84[12](\.\d+)? pts \(A4\)", info), info
    pages = pdf_pages(pdf_file)
    assert len(pages) >= 3

    def squeeze(s):  # pdftotext spaces the text as the page lays it out
        return re.sub(r"\s+", "", s)

    lines = [[squeeze(line) for line in page.splitlines()] for page in pages]
    flat = [squeeze(page) for page in pages]
    for table in tables:
        rows = [[squeeze(c) for c in r] for r in table["rows"] if r]
        caption = squeeze(table["caption"])
        if not rows:
            continue
        if table["keep"]:
            # the caption, the first and the last row on one page
            first, last = rows[0][-1], rows[-1][-1]
            on_one = [i for i, page in enumerate(flat)
                      if caption in page and first in page and last in page]
            assert on_one, f"table cut: {table['caption']!r}"
        else:
            # a long table may run over pages, but none of its rows is cut:
            # the first and the last cell of every row on one line
            for row in rows:
                assert any(row[0] in line and row[-1] in line for page in lines for line in page), \
                    f"row cut in {table['caption']!r}: {row}"
            pages_with_rows = [i for i, page in enumerate(lines) if any(row[-1] in line and row[0] in line
                                                                        for row in rows for line in page)]
            assert all("status" in flat[i] for i in pages_with_rows), "a page of the table without its heading"

    shots = os.environ.get("TALWEN_REPORT_SHOTS")
    if shots and shutil.which("pdftoppm"):
        Path(shots).mkdir(parents=True, exist_ok=True)
        shutil.copy(pdf_file, Path(shots) / f"{kind}.pdf")
        subprocess.run(["pdftoppm", "-r", "45", "-png", str(pdf_file), str(Path(shots) / f"{kind}-page")], check=True)
