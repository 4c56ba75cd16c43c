"""One way in, from Python: compute, sweep and study get the guarantees of
the command line (the Python cells of tests/e2e/every_command_test.cpp):
Ctrl-C stops them within one solver sweep, the memory budget refuses, the
plausibility warnings arrive, refused input and faults of the program are
told apart, and every result records how it ran."""

import os
import signal
import subprocess
import sys
import textwrap
import time
import warnings

import pytest

import talwen
from conftest import BUILD, reference_path

# A sweep and a study long enough to be stopped in the middle.
SPEEDS = [1000.0 + 10.0 * i for i in range(400)]

# Every call of the module that computes, and the pause point it reaches
# after its first calculation (TALWEN_TEST_PAUSE).
CALLS = {
    "compute": ("talwen.compute(ds)", "evaluation"),
    "sweep": ("talwen.sweep(ds, jobs=1, OBR=SPEEDS)", "sweep-point"),
    "study": ("talwen.study(ds, [{'OBR': s} for s in SPEEDS], jobs=1)", "sweep-point"),
}

# The cells of the table that do not apply to the module, and why.
NOT_APPLICABLE = {
    "short name": "the module reads a data set from a path (read_data_set) or takes a DataSet; it looks up "
                  "no name in DAN/",
    "two documents on '-'": "the module returns its results; it writes no document",
}


def call(name, ds):
    """The call `name` on `ds`, a sweep or study of three speeds."""
    return eval(CALLS[name][0], {"talwen": talwen, "ds": ds, "SPEEDS": SPEEDS[:3]})


@pytest.fixture(scope="module")
def ds():
    return talwen.read_data_set(reference_path("CYL2G001"))


def run_paused(name, tmp_path, script_tail, sig):
    """Starts a Python process that makes the call `name`, waits until it
    paused after its first calculation, sends `sig` and returns its exit
    status and output once it ended."""
    marker = tmp_path / "paused"
    script = textwrap.dedent(f"""
        import signal, sys
        sys.path.insert(0, {str(BUILD / "python")!r})
        import talwen
        ds = talwen.read_data_set({str(reference_path("CYL2G001"))!r})
        SPEEDS = {SPEEDS!r}
        {script_tail}
        try:
            {CALLS[name][0]}
            print("completed")
        except KeyboardInterrupt:
            print("KeyboardInterrupt")
    """)
    env = dict(os.environ, TALWEN_TEST_PAUSE=f"{CALLS[name][1]}:{marker}")
    p = subprocess.Popen([sys.executable, "-c", script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True)
    deadline = time.monotonic() + 60
    while not marker.exists():
        assert p.poll() is None, p.communicate()
        assert time.monotonic() < deadline, "the call never paused"
        time.sleep(0.01)
    p.send_signal(sig)
    # The pause ends only when the calculation is cancelled (or after 60 s):
    # a call that did not stop on the signal runs past this timeout.
    out, err = p.communicate(timeout=30)
    return p.returncode, out, err


@pytest.mark.parametrize("name", CALLS)
def test_ctrl_c_stops_the_calculation_and_raises_keyboard_interrupt(name, tmp_path):
    status, out, err = run_paused(name, tmp_path, "", signal.SIGINT)
    assert (status, out.strip()) == (0, "KeyboardInterrupt"), err


@pytest.mark.parametrize("name", CALLS)
def test_sigterm_reaches_the_handler_of_the_script(name, tmp_path):
    # The module installs no handler in the interpreter that imports it: with
    # Python's default, SIGTERM ends the process. A script that handles it
    # gets its handler run, and the calculation stopped, within one sweep.
    handler = "signal.signal(signal.SIGTERM, lambda *a: sys.exit(143))"
    status, out, err = run_paused(name, tmp_path, handler, signal.SIGTERM)
    assert (status, out) == (143, ""), err


@pytest.fixture
def small_budget():
    before = talwen.memory_limit()
    talwen.set_memory_limit("1K")
    yield
    talwen.set_memory_limit(before)


@pytest.mark.parametrize("name", CALLS)
def test_the_memory_budget_refuses_the_grid(name, ds, small_budget):
    with pytest.raises(talwen.InputError, match="more than the memory limit of 1 KiB"):
        call(name, ds)


def test_the_memory_budget_comes_from_the_environment_at_import():
    script = textwrap.dedent(f"""
        import sys
        sys.path.insert(0, {str(BUILD / "python")!r})
        import talwen
        print(talwen.memory_limit())
    """)
    env = dict(os.environ, TALWEN_MEMORY_LIMIT="3M")
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    assert out.stdout.strip() == str(3 << 20)


@pytest.mark.parametrize("cell", NOT_APPLICABLE)
def test_cells_that_do_not_apply_say_why(cell):
    assert len(NOT_APPLICABLE[cell]) > 20


@pytest.mark.parametrize("name", CALLS)
def test_plausibility_warnings_are_talwen_warnings_listed_on_the_result(name, ds):
    mistyped = ds.replace(ETA=15.2)  # mPa*s where Pa*s belong
    with pytest.warns(talwen.TalwenWarning, match="check units: ETA is in Pa\\*s") as caught:
        result = call(name, mistyped)
    assert [str(w.message) for w in caught if w.category is talwen.TalwenWarning] == \
        [f"{mistyped.label}: {w}" for w in result.warnings]
    assert len(result.warnings) == 1
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert call(name, ds).warnings == []  # the reference data set is plausible


@pytest.mark.parametrize("name", CALLS)
def test_a_fault_of_the_program_is_not_an_input_error(name, ds, monkeypatch):
    monkeypatch.setenv("TALWEN_TEST_FAULT", "internal")
    with pytest.raises(talwen.InternalError, match="internal error") as fault:
        call(name, ds)
    assert not isinstance(fault.value, talwen.InputError)
    monkeypatch.delenv("TALWEN_TEST_FAULT")
    with pytest.raises(talwen.InputError):
        call(name, ds.replace(LKL=5))


@pytest.mark.parametrize("name", CALLS)
def test_every_result_records_how_it_ran(name, ds):
    run = call(name, ds).run
    assert sorted(run) == ["crews_stopped", "largest_crew", "node_updates", "solve_threads", "solver_path", "threads",
                           "version", "wall_time"]
    assert run["version"]
    assert run["solver_path"] in ("scalar", "portable", "avx2", "avx512")
    assert run["threads"] >= 1
    # what the pressure solutions used of the threads: at once, and on one wedge as a crew
    assert run["solve_threads"] >= 1
    assert 1 <= run["largest_crew"] <= run["solve_threads"]
    assert isinstance(run["crews_stopped"], bool)
    assert run["node_updates"] > 0
    assert run["wall_time"] > 0


def light_load(ds):
    return ds.replace(WZ=500.0, OBR=9000.0)


def test_a_light_load_is_found_by_either_search(ds):
    # The step search alone ends at ISOM here (the classic run aborts); the
    # module continues it by Newton's method, or starts with Newton's method.
    continued = talwen.compute(light_load(ds))
    talwen.set_equilibrium("newton")
    try:
        newton = talwen.compute(light_load(ds))
    finally:
        talwen.set_equilibrium("classic")
    assert continued.eps == pytest.approx(newton.eps, abs=0.01)
    assert 0 < newton.eps < 0.3


def test_the_equilibrium_method_is_checked():
    with pytest.raises(ValueError, match="must be classic or newton"):
        talwen.set_equilibrium("steps")
    assert talwen.equilibrium() == "classic"
