"""A study's chunks on a dask.distributed cluster that may lose or freeze
workers. A worker that has tasks to run but finishes none of them for a
while (a process stopped, a machine that hangs) is taken for stalled: its
tasks, and those still waiting for a worker, are sent to the other workers;
the study as a whole can be given a time limit; the samples of tasks that
fail or never finish are reported as failed while every finished sample is
kept."""

import math
import time

# How long a busy worker may finish nothing, when no task_timeout is given:
# this many times the slowest finished task, and at least STALL_FLOOR
# seconds; no limit before the first task has finished.
STALL_FACTOR = 10.0
STALL_FLOOR = 30.0
_POLL = 0.1  # seconds between looks at the cluster
FETCH_LIMIT = 10.0  # seconds to fetch the rows of a finished task


class ChunkResult:
    """The rows of a finished chunk, or why it did not finish."""

    __slots__ = ("rows", "reason", "error")

    def __init__(self, rows=None, reason=None, error=None):
        self.rows, self.reason, self.error = rows, reason, error


def seconds(value, name):
    """A time limit in seconds: None or inf for none."""
    if value is None:
        return None
    value = float(value)
    if not value > 0:
        raise ValueError(f"{name} must be a number of seconds greater than 0, not {value!r}")
    return None if math.isinf(value) else value


def run_chunks(client, submit, count, task_timeout=None, timeout=None, retries=2):
    """Runs chunks 0 .. count-1 through `submit(i, workers)` (a future; with
    `workers` a list of worker addresses the task must run on, or None for
    any) and returns a ChunkResult per chunk.

    task_timeout  seconds a worker with tasks may finish none before it
                  counts as stalled (None: STALL_FACTOR times the slowest
                  finished task, at least STALL_FLOOR)
    timeout       seconds for the whole study (None: none); then every
                  unfinished chunk fails
    retries       how many times the chunk of a stalled worker is sent again"""
    task_timeout = seconds(task_timeout, "task_timeout")
    timeout = seconds(timeout, "timeout")

    begin = time.monotonic()
    results = [None] * count
    attempts = [0] * count
    stalled = set()     # workers taken for stalled
    live = {}           # future -> chunk
    ran_on = {}         # key -> (worker, first seen there)
    busy_since = {}     # worker -> since when it has had tasks and finished none
    restricted = set()  # futures sent to the workers not stalled
    slowest = 0.0       # the longest a finished task was seen running
    for i in range(count):
        live[submit(i, None)] = i

    def limit():
        if task_timeout is not None:
            return task_timeout
        return max(STALL_FLOOR, STALL_FACTOR * slowest) if slowest > 0 else None

    def healthy():
        return [w for w in client.scheduler_info()["workers"] if w not in stalled]

    def resend(future, i, what, counted=True):
        """The chunk of a stalled task: to the other workers, while there are
        some and retries are left; else failed."""
        future.cancel()
        live.pop(future, None)
        ran_on.pop(future.key, None)
        others = healthy()
        if others and (not counted or attempts[i] < retries):
            attempts[i] += counted
            again = submit(i, others)
            restricted.add(again)
            live[again] = i
        else:
            left = "no other worker left to try" if not others else f"sent {attempts[i] + 1} times"
            results[i] = ChunkResult(reason=f"{what} ({left})")

    try:
        while live:
            time.sleep(_POLL)
            now = time.monotonic()
            for future in [f for f in live if f.done()]:
                i = live.pop(future)
                restricted.discard(future)
                where = ran_on.pop(future.key, None)
                if future.status == "finished":
                    # the rows stay on the worker that computed it, which may
                    # have stalled since: fetched within a time limit
                    wait = min(limit() or STALL_FLOOR, FETCH_LIMIT)
                    if timeout is not None:
                        wait = max(_POLL, min(wait, begin + timeout - now))
                    try:
                        rows = future.result(timeout=wait)
                    except Exception:  # noqa: BLE001 - a timeout, or the worker lost
                        holders = client.who_has([future]).get(future.key, ()) or ([where[0]] if where else [])
                        stalled.update(holders)
                        live[future] = i
                        resend(future, i, "its result could not be fetched from " + ", ".join(sorted(holders)))
                        continue
                    results[i] = ChunkResult(rows=rows)
                    if where is not None:
                        busy_since[where[0]] = now  # it made progress
                        slowest = max(slowest, now - where[1])
                elif future.status == "error":
                    error = future.exception()
                    results[i] = ChunkResult(reason=f"{type(error).__name__}: {error}", error=error)
                else:
                    results[i] = ChunkResult(reason="the task was cancelled")
            if not live:
                break
            # which task is on which worker
            by_key = {future.key: future for future in live}
            busy = {}
            for worker, keys in client.processing().items():
                mine = [by_key[k] for k in keys if k in by_key]
                if mine:
                    busy[worker] = mine
                    for future in mine:
                        # where it is now (the scheduler may move a task that waits)
                        if ran_on.get(future.key, (None,))[0] != worker:
                            ran_on[future.key] = (worker, now)
            for worker in list(busy_since):
                if worker not in busy:
                    del busy_since[worker]  # idle: its clock starts again with its next task
            for worker in busy:
                busy_since.setdefault(worker, now)
            allowed = limit()
            if allowed is not None:
                for worker, futures in busy.items():
                    if worker in stalled or now - busy_since[worker] <= allowed:
                        continue
                    stalled.add(worker)
                    for future in futures:
                        if future in live:
                            resend(future, live[future], f"no task finished on {worker} for {allowed:.3g} s")
                if stalled:
                    placed = {f for futures in busy.values() for f in futures}
                    for future, i in list(live.items()):
                        where = ran_on.get(future.key)
                        if where is not None and where[0] in stalled:
                            # seen on a stalled worker (and maybe moved since): sent again
                            resend(future, i, f"its worker {where[0]} was taken for stalled")
                        elif future not in placed and future not in restricted:
                            # still waiting for a worker: only to the others
                            resend(future, i, "it waited for a worker while the others stalled", counted=False)
            if timeout is not None and now - begin > timeout:
                for future, i in live.items():
                    future.cancel()
                    where = ran_on.get(future.key)
                    results[i] = ChunkResult(reason=f"the study did not finish within its timeout of {timeout:g} s"
                                             + (f" (the task was on {where[0]})" if where else ""))
                live.clear()
    except BaseException:
        for future in live:
            future.cancel()
        raise
    return results
