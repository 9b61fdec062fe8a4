"""What the benchmark scripts share: one run of a program under the build's peak_memory, which
reports the run's peak resident set, wall time and processor time on descriptor 3."""
import os


def run_once(launcher, argv, stdin_path=None, quiet=False):
    """Wall and processor milliseconds, peak kilobytes and exit status of one run of argv
    started by `launcher` (the build's peak_memory). Standard output goes to /dev/null, and so
    does standard error when `quiet`; standard input comes from stdin_path when one is given."""
    null = os.open(os.devnull, os.O_WRONLY)
    report, into = os.pipe()
    try:
        # Descriptor 3 last: /dev/null may itself have been opened as 3, and a copy of it made
        # after the report's pipe took 3 would send standard error into the report.
        actions = [(os.POSIX_SPAWN_DUP2, null, 1)]
        if quiet:
            actions.append((os.POSIX_SPAWN_DUP2, null, 2))
        actions.append((os.POSIX_SPAWN_DUP2, into, 3))
        if stdin_path:
            actions.append((os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0))
        pid = os.posix_spawn(launcher, [launcher, *argv], os.environ, file_actions=actions)
        os.close(into)
        into = -1
        _, status, _ = os.wait4(pid, 0)
        words = os.read(report, 200).split()
    finally:
        os.close(null)
        os.close(report)
        if into >= 0:
            os.close(into)
    kb, wall, processor = (int(w) for w in words) if len(words) == 3 else (0, 0, 0)
    return wall / 1000, processor / 1000, kb, os.waitstatus_to_exitcode(status)
