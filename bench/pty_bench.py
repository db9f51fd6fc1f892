#!/usr/bin/env python3
"""Cost of the real zenlo binary on an 80x25 pseudo-terminal.

Starts the program in a directory of generated files, waits for its first
paint, presses PgDn, then Down, then F3, and reports for each step the wall
time to the last byte of its output and the bytes written; also the peak
resident memory, and the instructions of start + first paint + quit when
valgrind is installed. Medians over the runs, [min-max] beside them.

    python3 bench/pty_bench.py [--runs 7] [--files 512] [--pattern P] [--profile FILE] [BINARY]

BINARY defaults to build-rel/zenlo (a Release build:
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel).
Only the Python standard library is needed; valgrind is optional.
"""
import argparse
import contextlib
import fcntl
import os
import pty
import random
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
READY = b'Total Size'       # the status line, painted last (its end may be cut at a great size)
CSI = re.compile(rb'\x1b\[[0-9;?]*[ -/]*[@-~]')   # control sequences, which may split a text
PGDN, DOWN, QUIT = b'\x1b[6~', b'\x1b[B', b'\x1bOR'
EXTS = ['TXT', 'DAT', 'C', 'H', 'EXE', 'BAT', 'DOC', 'ZIP', 'BAK', 'CFG']


def make_fixture(root, nfiles):
    """nfiles files (mostly short upper-case names, some long ones) and 4
    directories, with varied sizes and dates."""
    rng, now = random.Random(nfiles), time.time()
    os.makedirs(root)
    names = ['FILE%04d.%s' % (i, EXTS[i % len(EXTS)]) for i in range(1, nfiles - 7)]
    names += ['notes 2024-03-14.md', 'index.html', 'a name longer than any column.tar.gz',
              'README.markdown', 'Makefile.orig', 'photo 0042.PNG', 'x_config.backup']
    for name in names[:nfiles]:
        path = os.path.join(root, name)
        with open(path, 'wb') as f:
            f.truncate(rng.choice([0, rng.randint(1, 999), rng.randint(1000, 10 ** 9)]))
        mtime = now - rng.randint(0, 5 * 365 * 86400)
        os.utime(path, (mtime, mtime))
    for d in ['DIR_A', 'DIR_B', 'DIR_C', 'DIR_D']:
        os.mkdir(os.path.join(root, d))


class Run:
    """One program on the master side of a pty."""

    def __init__(self, argv, cwd, home):
        env = dict(HOME=home, TERM='xterm-256color', LANG='C.UTF-8', TZ='UTC',
                   SHELL='/bin/sh', PATH='/usr/local/bin:/usr/bin:/bin')
        self.start = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLS, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.out = b''
        self.eof = False

    def burst(self, quiet, limit, until=None):
        """Reads until `until` is in the output read by this call and then no
        byte came for `quiet` s. Returns (time of the last byte, bytes read),
        or (None, bytes) when `limit` s passed first."""
        began, last, got = time.perf_counter(), None, b''
        while True:
            now = time.perf_counter()
            if now - began > limit or self.eof:
                return (last if self.eof and last else None), len(got)
            done = last is not None and (until is None or until in CSI.sub(b'', got))
            wait = (last + quiet - now) if done else (began + limit - now)
            if done and wait <= 0:
                return last, len(got)
            ready = select.select([self.fd], [], [], max(wait, 0))[0]
            if not ready:
                continue
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:          # EIO: the program closed the terminal
                data = b''
            if not data:
                self.eof = True
                continue
            last = time.perf_counter()
            got += data
            self.out += data

    def send(self, keys):
        # Cursor keys as xterm sends them in application cursor mode.
        modes = re.findall(rb'\x1b\[\?1([hl])', self.out)
        if modes and modes[-1] == b'h':
            keys = re.sub(rb'\x1b\[([ABCD])', rb'\x1bO\1', keys)
        os.write(self.fd, keys)

    def peak_rss_mib(self):
        with contextlib.suppress(OSError), open('/proc/%d/status' % self.pid) as f:
            for line in f:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1]) / 1024
        return 0.0

    def finish(self, limit):
        """Waits for the program's end; returns its exit status (None if it
        had to be killed)."""
        deadline = time.perf_counter() + limit
        while time.perf_counter() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            if not self.eof:
                self.burst(0.01, 0.05)
            else:
                time.sleep(0.005)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None


def one_run(argv, cwd, home, settle, limit):
    r = {}
    run = Run(argv, cwd, home)
    last, n = run.burst(settle, limit, READY)
    if last is None:
        run.finish(1)
        sys.exit('no first paint (%r) within %gs; output:\n%r' % (READY, limit, run.out[-2000:]))
    r['paint_ms'], r['paint_b'] = (last - run.start) * 1e3, n
    for key, name in ((PGDN, 'pgdn'), (DOWN, 'down')):
        sent = time.perf_counter()
        run.send(key)
        last, n = run.burst(settle, limit)
        r[name + '_ms'] = (last - sent) * 1e3 if last else float('nan')
        r[name + '_b'] = n
    r['rss_mib'] = run.peak_rss_mib()
    sent = time.perf_counter()
    run.send(QUIT)
    status = run.finish(limit)
    r['quit_ms'] = (time.perf_counter() - sent) * 1e3
    if status != 0:
        sys.exit('the program ended with status %s' % status)
    return r


def instructions(argv, cwd, home, limit, keep=None):
    """Instructions in user space of start + first paint + quit (callgrind);
    the profile is kept in `keep` when given (for callgrind_annotate)."""
    out = os.path.abspath(keep) if keep else os.path.join(home, 'callgrind.out')
    wrap = [shutil.which('valgrind'), '--tool=callgrind', '--callgrind-out-file=' + out,
            '--log-file=' + out + '.log']
    run = Run(wrap + argv, cwd, home)
    if run.burst(1.0, limit * 20, READY)[0] is None:
        run.finish(1)
        return None
    run.send(QUIT)
    run.finish(limit * 20)
    with open(out) as f:
        m = re.search(r'^(?:summary|totals): (\d+)', f.read(), re.M)
    return int(m.group(1)) if m else None


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('binary', nargs='?', default='build-rel/zenlo')
    ap.add_argument('--runs', type=int, default=7)
    ap.add_argument('--files', type=int, default=512)
    ap.add_argument('--pattern', help='the file specification to start with (e.g. NONE.*)')
    ap.add_argument('--settle', type=float, default=0.2, help='quiet time that ends a burst, s')
    ap.add_argument('--limit', type=float, default=10, help='longest wait for one step, s')
    ap.add_argument('--no-valgrind', action='store_true')
    ap.add_argument('--profile', metavar='FILE', help='keep the callgrind profile in FILE')
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    argv = [binary] + ([args.pattern] if args.pattern else [])
    if not os.access(binary, os.X_OK):
        sys.exit('%s: not an executable; build Release first' % binary)
    tmp = tempfile.mkdtemp(prefix='zenlo-bench.')
    try:
        fixture, home = os.path.join(tmp, 'files'), os.path.join(tmp, 'home')
        make_fixture(fixture, args.files)
        os.mkdir(home)
        one_run(argv, fixture, home, args.settle, args.limit)   # warm-up
        runs = [one_run(argv, fixture, home, args.settle, args.limit)
                for _ in range(args.runs)]
        print('%s, %d files + 4 directories, %dx%d, %d runs: median [min-max]\n'
              % (' '.join(argv), args.files, COLS, ROWS, args.runs))
        for key, title, fmt in (('paint_ms', 'first paint ms', '%.1f'),
                                ('paint_b', 'first paint bytes', '%d'),
                                ('pgdn_ms', 'PgDn ms', '%.1f'), ('pgdn_b', 'PgDn bytes', '%d'),
                                ('down_ms', 'Down ms', '%.1f'), ('down_b', 'Down bytes', '%d'),
                                ('quit_ms', 'quit ms', '%.1f'),
                                ('rss_mib', 'peak RSS MiB', '%.2f')):
            values = [r[key] for r in runs]
            print(('%-18s ' + fmt + ' [' + fmt + '-' + fmt + ']')
                  % (title, statistics.median(values), min(values), max(values)))
        if shutil.which('valgrind') and not args.no_valgrind:
            count = instructions(argv, fixture, home, args.limit, args.profile)
            print('%-18s %s' % ('instructions', '{:,}'.format(count) if count else '-'))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
