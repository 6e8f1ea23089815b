#!/usr/bin/env python3
"""The classroom terminal on a graphical screen, as the cage unit runs it:
cage with foot in it, here on wlroots' headless back end, its screen taken
with grim. The login screen's Chinese must be drawn: each character of the
banner a glyph of its own, not one replacement box for all. The same check
on a screen whose fonts have no Chinese (a fontconfig of DejaVu alone) must
find the boxes, so that the check can tell the two apart.

Usage: kiosk_screen.py BUILD_DIR [PICTURE.png]
Exit 77 (skipped) where this machine cannot run it, saying why.
"""

import os
import pwd
import grp
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KIOSK_USER = "qwkiosk"
SKIP = 77
# The login screen's banner in foot: two tabs, then its rows; ☆, ★ and ▇
# take one cell (their width is ambiguous), a Chinese character two.
BANNER_COLUMN = 16
BAR_CELLS = 11  # the ▇ rows 1 and 7
TITLE = [(18, "青"), (20, "梧"), (22, "簿")]  # row 0: " ☆青梧簿☆"
TEACHER = [(23, "教"), (25, "师"), (27, "登"), (29, "录")]  # row 3: "★    1.教师登录    ★"


def skip(why):
    print("skipped: " + why, file=sys.stderr)
    sys.exit(SKIP)


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def read_ppm(data):
    """Width, height and rows of gray levels of a binary PPM (P6, 8 bits)."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("grim gave no 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    rows = []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([(row[i] + row[i + 1] + row[i + 2]) // 3 for i in range(0, len(row), 3)])
    return width, height, rows


def ink(level):
    return level > 110


def find_bars(rows):
    """The ▇ rows: (x0, x1, y_bottom) of the first solid run of ink as long
    as eleven cells, twice (rows 1 and 7), or None."""
    runs = []
    for y, row in enumerate(rows):
        best = (0, 0)
        start = None
        for x, level in enumerate(row + [0]):
            if ink(level) and start is None:
                start = x
            elif not ink(level) and start is not None:
                if x - start > best[1] - best[0]:
                    best = (start, x)
                start = None
        if best[1] - best[0] >= 60:
            runs.append((best[0], best[1], y))
    bars = []
    for run in runs:
        if bars and run[2] == bars[-1][2] + 1 and abs(run[0] - bars[-1][0]) <= 1:
            bars[-1] = run  # the same bar, one row lower: keep its bottom
        else:
            bars.append(run)
    return bars if len(bars) >= 2 else None


def glyphs(rows, cell_width, cell_height, row, cells):
    """The pixels of each two-cell character of `cells` on `row`, a little
    inside the cells: a glyph next to it may reach over their edge."""
    out = []
    for column, _ in cells:
        x0, y0 = column * cell_width + 2, row * cell_height + 1
        x1, y1 = (column + 2) * cell_width - 2, (row + 1) * cell_height - 1
        out.append([[ink(rows[y][x]) for x in range(x0, x1)] for y in range(y0, y1)])
    return out


def differing(a, b):
    return sum(p != q for ra, rb in zip(a, b) for p, q in zip(ra, rb))


def drawn_apart(rows):
    """Whether the banner's Chinese characters are each a glyph of its own:
    (True or False, what was seen)."""
    bars = find_bars(rows)
    if bars is None:
        return None, "no login screen: the ▇ rows are not there"
    x0, x1, bottom = bars[0]
    cell_width = (x1 - x0) / BAR_CELLS
    if abs(x0 - BANNER_COLUMN * cell_width) > cell_width / 2:
        return None, "the ▇ row starts at x=%d, not at column %d" % (x0, BANNER_COLUMN)
    cell_width = round(cell_width)
    cell_height = (bottom + 1) // 2
    seen = []
    for row, cells in ((0, TITLE), (3, TEACHER)):
        shapes = glyphs(rows, cell_width, cell_height, row, cells)
        area = len(shapes[0]) * len(shapes[0][0])
        inked = [sum(map(sum, shape)) for shape in shapes]
        if min(inked) < area // 50:
            return False, "row %d: a character is blank (%s)" % (row, inked)
        apart = min(differing(a, b) for i, a in enumerate(shapes) for b in shapes[i + 1:])
        seen.append("row %d: %s inked %s, the closest two differ in %d of %d pixels"
                    % (row, "".join(c for _, c in cells), inked, apart, area))
        if apart < area // 20:
            return False, "; ".join(seen)
    return True, "; ".join(seen)


class Screen:
    """cage and foot as the unit runs them, as the kiosk's account, on the
    headless back end; `fonts` a fontconfig file, or None for the machine's."""

    def __init__(self, command, work, fonts=None):
        self.came_up = False  # its Wayland socket was seen
        self.runtime = tempfile.mkdtemp(prefix="runtime-", dir=work)
        kiosk = pwd.getpwnam(KIOSK_USER)
        os.chown(self.runtime, kiosk.pw_uid, kiosk.pw_gid)
        os.chmod(self.runtime, 0o700)
        self.environment = {
            "PATH": "/usr/bin:/bin", "HOME": "/nonexistent", "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
        }
        if fonts:
            self.environment["FONTCONFIG_FILE"] = fonts
        self.log = open(os.path.join(work, "cage.log"), "ab")
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=" + KIOSK_USER, "--regid=" + KIOSK_USER, "--init-groups"] + command,
            env=self.environment, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            start_new_session=True, cwd=work)

    def shot(self):
        """The screen as PPM bytes, or None while there is none."""
        if not os.path.exists(os.path.join(self.runtime, "wayland-0")):
            return None
        self.came_up = True
        taken = subprocess.run(
            ["setpriv", "--reuid=" + KIOSK_USER, "--regid=" + KIOSK_USER, "--init-groups",
             "grim", "-t", "ppm", "-"],
            env=dict(self.environment, WAYLAND_DISPLAY="wayland-0"), capture_output=True)
        return taken.stdout if taken.returncode == 0 and taken.stdout else None

    def close(self):
        """cage ends as systemd stops it, taking foot and the kiosk with it
        and removing its X display's socket and lock."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        # What cage leaves of its X display all the same: the lock with its
        # pid, and the display's socket.
        for name in os.listdir("/tmp"):
            if not (name.startswith(".X") and name.endswith("-lock")):
                continue
            lock = os.path.join("/tmp", name)
            try:
                with open(lock, "rb") as held:
                    holder = int(held.read().strip(b"\0 \n") or 0)
            except (OSError, ValueError):
                continue
            if holder == self.process.pid:
                os.unlink(lock)
                display = name[2:-len("-lock")]
                socket = os.path.join("/tmp/.X11-unix", "X" + display)
                if os.path.exists(socket):
                    os.unlink(socket)


def login_screen(command, work, fonts=None, picture=None):
    """What drawn_apart() says of the login screen, once it is drawn."""
    screen = Screen(command, work, fonts)
    try:
        verdict, seen = None, "nothing was drawn"
        end = time.monotonic() + 30
        while time.monotonic() < end:
            if screen.process.poll() is not None:
                with open(os.path.join(work, "cage.log"), "rb") as log:
                    tail = log.read()[-2000:].decode("utf-8", "replace")
                said = "cage ended (status %s) before drawing anything:\n%s" % (screen.process.returncode, tail)
                # A compositor that never came up is this machine's; one
                # that came up and lost its terminal is the test's failure.
                if screen.came_up or "HEADLESS-1" in tail:
                    fail(said)
                skip(said)
            data = screen.shot()
            if data:
                width, height, rows = read_ppm(data)
                verdict, seen = drawn_apart(rows)
                if verdict is not None:
                    if picture:
                        subprocess.run(["setpriv", "--reuid=" + KIOSK_USER, "--regid=" + KIOSK_USER,
                                        "--init-groups", "grim", os.path.join(screen.runtime, "shot.png")],
                                       env=dict(screen.environment, WAYLAND_DISPLAY="wayland-0"))
                        shutil.copyfile(os.path.join(screen.runtime, "shot.png"), picture)
                    break
            time.sleep(0.5)
        return verdict, seen
    finally:
        screen.close()


def main():
    build = os.path.abspath(sys.argv[1])
    picture = sys.argv[2] if len(sys.argv) > 2 else None
    if os.geteuid() != 0:
        skip("needs root to run cage as the kiosk's account (cage refuses root)")
    try:
        kiosk = pwd.getpwnam(KIOSK_USER)
    except KeyError:
        skip("the classroom users are missing (tests/class_users.sh)")
    for program, package in (("cage", "cage"), ("foot", "foot"), ("grim", "grim"),
                             ("Xwayland", "xwayland"), ("setpriv", "util-linux"),
                             ("fc-list", "fontconfig")):
        if shutil.which(program) is None:
            skip("%s is not installed (Debian: %s)" % (program, package))
    chinese = subprocess.run(["fc-list", ":lang=zh", "family"], capture_output=True, text=True).stdout
    if not chinese.strip():
        skip("no font with Chinese characters is installed (Debian: fonts-wqy-zenhei or fonts-noto-cjk)")

    # cage listens for X programs too (Xwayland), in /tmp/.X11-unix, which
    # a booted machine has (systemd-tmpfiles, x11.conf): made here as it
    # makes it where it is missing, and not used where it is not that.
    x11 = "/tmp/.X11-unix"
    if not os.path.exists(x11):
        os.mkdir(x11)
        os.chmod(x11, 0o1777)
    info = os.stat(x11)
    if info.st_uid != 0 or info.st_mode & 0o7777 != 0o1777:
        skip("%s is not root's with mode 1777, as a booted machine has it" % x11)

    work = tempfile.mkdtemp(prefix="qingwu-screen-")
    try:
        os.chmod(work, 0o755)
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        unit = os.path.join(prefix, "lib/systemd/system/qingwu-kiosk-cage@.service")
        with open(unit, encoding="utf-8") as text:
            exec_start = next(line for line in text if line.startswith("ExecStart="))
        classes = os.path.join(work, "class-3")
        os.mkdir(classes)
        os.chmod(classes, 0o755)
        roster = "张三\t1001\t男\t302\t20050917\n\n".encode("gbk")
        with open(os.path.join(classes, "Student.txt"), "wb") as out:
            out.write(roster)
        os.chmod(os.path.join(classes, "Student.txt"), 0o644)
        etc = os.path.join(prefix, "etc/qingwu")
        os.makedirs(etc)
        os.chmod(etc, 0o755)
        password = os.path.join(etc, "kiosk-password")
        subprocess.run([os.path.join(prefix, "bin/qingwu"), "--set-password", "--password-file", password],
                       input=b"kiosk1\nkiosk1\n", check=True, stdout=subprocess.DEVNULL)
        os.chown(password, 0, kiosk.pw_gid)
        os.chmod(password, 0o640)
        for part in (prefix, os.path.join(prefix, "etc"), os.path.join(prefix, "bin")):
            os.chmod(part, 0o755)
        command = [word.replace("${CLASS_DIRECTORY}", classes)
                   for word in shlex.split(exec_start[len("ExecStart="):].strip())]

        verdict, seen = login_screen(command, work, picture=picture)
        if verdict is None:
            fail("the login screen was not drawn within 30 s: " + seen)
        if not verdict:
            fail("the banner's Chinese is not drawn: " + seen)
        print("drawn: " + seen)

        # The same screen with DejaVu alone: the check must see the boxes.
        dejavu = "/usr/share/fonts/truetype/dejavu"
        if os.path.isdir(dejavu):
            fonts = os.path.join(work, "fonts.conf")
            with open(fonts, "w", encoding="utf-8") as conf:
                conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                           "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n"
                           % (dejavu, os.path.join(work, "fontcache")))
            os.chmod(fonts, 0o644)
            os.mkdir(os.path.join(work, "fontcache"))
            os.chown(os.path.join(work, "fontcache"), kiosk.pw_uid, kiosk.pw_gid)
            verdict, seen = login_screen(command, work, fonts=fonts)
            if verdict is not False:
                fail("without a Chinese font the check did not see the replacement glyphs: " + seen)
            print("without a Chinese font, as it should: " + seen)
        # kmscon draws on a DRM or framebuffer device of a real console; a
        # virtual one (vkms) is a kernel module.
        if not any(os.path.exists(p) for p in ("/dev/dri", "/dev/fb0")):
            print("kmscon is not run: this machine has no DRM or framebuffer device"
                  + ("" if os.path.exists("/proc/modules") else ", and its kernel loads no modules (vkms)"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
