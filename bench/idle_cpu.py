#!/usr/bin/python3
"""CPU used by the program while it waits for the user, in a terminal and in a window.

Starts the program in a private tmux server (the terminal host) or a private X server, Xvfb
(the window host), brings it to each waiting place with tmux's send-keys or xdotool, lets it
settle, and measures over some seconds the processor time it takes (user + system, from
/proc), as a share of one core. The share of tmux for keeping the pane, or of the X server for
drawing the window, is shown beside it. Run by hand:

    bench/idle_cpu.py [--host terminal|window] [--build DIR] [--program NAME] [--seconds N]
                      [--only NAME ...]

Without --host it measures the terminal, then the window. A waiting place is a row of
SCENARIOS: its name and the inputs that lead there from the start, each either keys (pressed
in both hosts) or text (typed), or a pointer move (the window only).
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
PICTURE = "bigintl.gif"  # 540 x 330, 256 colours: brought down to fit, as most pictures are

SCENARIOS = [
    ("title", []),
    ("prompt", [("key", "Enter")]),
    ("overview", [("key", "Enter"), ("text", "bigintl"), ("key", "Enter")]),
    ("overview-mouse", [("key", "Enter"), ("text", "bigintl"), ("key", "Enter"),
                        ("pointer", 200, 200)]),
    ("preview", [("key", "Enter"), ("text", "bigintl"), ("key", "Enter"), ("key", "F1")]),
]

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def share(pid, server, seconds):
    """The shares of one core the program and its server take over `seconds`."""
    before, server_before = cpu_seconds(pid), cpu_seconds(server)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (100 * (cpu_seconds(pid) - before) / elapsed,
            100 * (cpu_seconds(server) - server_before) / elapsed)


class Terminal:
    name, server_name = "a terminal", "tmux"

    def __init__(self, program):
        self.program = program
        self.arguments = ["--host=terminal"] if os.path.basename(program) == "tesseragrapher" else []

    def supports(self, actions):
        return all(kind != "pointer" for kind, *_ in actions)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket, *arguments], check=True, timeout=20,
                              capture_output=True, text=True).stdout

    def measure(self, actions, seconds, settle, workdir):
        # A server of its own each time: one just killed may still hold its socket's name.
        Terminal.runs = getattr(Terminal, "runs", 0) + 1
        self.socket = f"tg-idle-{os.getpid()}-{Terminal.runs}"
        command = " ".join(["exec", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", self.program,
                            *self.arguments])
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-c", workdir,
                  command)
        try:
            time.sleep(settle)
            pid = int(self.tmux("display-message", "-p", "#{pane_pid}"))
            server = int(self.tmux("display-message", "-p", "#{pid}"))
            for kind, *what in actions:
                self.tmux("send-keys", *(["-l"] if kind == "text" else []), *what)
                time.sleep(settle)
            return share(pid, server, seconds)
        finally:
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], timeout=20)

    def close(self):
        pass


class Window:
    name, server_name = "a window", "X server"
    KEYS = {"Enter": "Return"}

    def __init__(self, program):
        self.program = program
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 15)
        number = os.read(read_end, 32).decode().strip() if ready else ""
        os.close(read_end)
        if not number:
            self.server.kill()
            sys.exit("idle_cpu: Xvfb did not start (install Debian's xvfb)")
        self.display = ":" + number

    def supports(self, actions):
        return True

    def xdotool(self, *arguments, **options):
        return subprocess.run(["xdotool", *arguments], env={**os.environ, "DISPLAY": self.display},
                              timeout=20, **options)

    def measure(self, actions, seconds, settle, workdir):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["DISPLAY"] = self.display
        run = subprocess.Popen([self.program], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            window = self.xdotool("search", "--sync", "--onlyvisible", "--pid", str(run.pid),
                                  capture_output=True, text=True).stdout.split()[0]
            quiet = {"check": True, "stdout": subprocess.DEVNULL}
            self.xdotool("windowfocus", window, **quiet)
            for kind, *what in actions:
                if kind == "key":
                    self.xdotool("key", self.KEYS.get(what[0], what[0]), **quiet)
                elif kind == "text":
                    self.xdotool("type", what[0], **quiet)
                else:
                    self.xdotool("mousemove", "--window", window, *map(str, what), **quiet)
            time.sleep(settle)
            if run.poll() is not None:
                sys.exit(f"idle_cpu: the program ended early (status {run.returncode})")
            return share(run.pid, self.server.pid, seconds)
        finally:
            run.send_signal(signal.SIGTERM)  # a quit request: the program ends as when closed
            try:
                run.wait(timeout=5)
            except subprocess.TimeoutExpired:
                run.kill()
                run.wait()

    def close(self):
        self.server.terminate()
        self.server.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host", choices=["terminal", "window"],
                        help="the host to measure (default: both, the terminal first)")
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--program", default="tesseragrapher",
                        help="the program in the build directory (default: tesseragrapher)")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--settle", type=float, default=1.5)
    parser.add_argument("--pictures", default=os.path.join(REPO, "..", "shared", "testdata", "gif"))
    parser.add_argument("--only", nargs="*", help="the scenarios to run (default: all)")
    args = parser.parse_args()
    program = os.path.join(args.build, args.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"idle_cpu: no program at {program} (build it first)")
    workdir = tempfile.mkdtemp(prefix="tg-idle-")
    try:
        shutil.copy(os.path.join(args.pictures, PICTURE), workdir)
        for kind in [args.host] if args.host else [Terminal, Window]:
            kind = {"terminal": Terminal, "window": Window}.get(kind, kind)
            host = kind(program)
            try:
                print(f"CPU while waiting in {host.name}, % of one core, over {args.seconds:g} s each")
                print(f"{'where':16} {'program':>8} {host.server_name:>9}")
                for name, actions in SCENARIOS:
                    if (args.only and name not in args.only) or not host.supports(actions):
                        continue
                    own, server = host.measure(actions, args.seconds, args.settle, workdir)
                    print(f"{name:16} {own:7.2f}% {server:8.2f}%", flush=True)
            finally:
                host.close()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
