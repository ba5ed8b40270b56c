#!/usr/bin/python3
"""The program in a real desktop panel on a private Xvfb display.

Starts Xvfb, a D-Bus session, a window manager and a panel (xfce4-panel with
its status tray, holding the icon by XEmbed, or lxqt-panel with its
StatusNotifierItem host), then the program on a prepared program folder.
It finds the blue idle icon in the panel (a patch of its pure fill colour),
clicks it with xdotool, reads the menu that opens through the accessibility
bus (eight entries, their captions, enabled and checked states), clicks Stop
and waits for the white icon. It
opens the settings dialog from the menu and looks at its frame as the window
manager has it. Then it starts the program again from the menu, drops a recording into the target
folder and sees the red icon while the transfer to the memory card waits,
before the copy begins. Pictures of each step are saved into the picture
folder.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = 60  # seconds for anything to appear; the checks poll, never sleep a fixed time

# The fill colours of the status icons: idle, stopped, transfer.
BLUE = "0000ff"
WHITE = "ffffff"
RED = "ff0000"
# Pixels of its fill colour, in one patch, that an icon of 16 pixels or more
# shows inside the glyph and the outline.
ICON_PIXELS = 40

# Captions, enabled and checked states of the tray menu after start-up with
# the stand-by option on.
EXPECTED_MENU = [
    ("Settings(Not available when running.)", False, False),
    ("Stand-by Power 2min after conversion.", True, True),
    ("Stop", True, False),
    ("Running", False, False),
    ("Open the folder", True, False),
    ("Website", True, False),
    ("Bug report", True, False),
    ("Exit", True, False),
]

# The same after Stop.
STOPPED_MENU = [
    ("Settings", True, False),
    ("Stand-by Power 2min after conversion.", True, True),
    ("Stopped", False, False),
    ("Start", True, False),
] + EXPECTED_MENU[4:]


XFCE_PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""

LXQT_PANEL_CONF = """panels=panel1
[panel1]
plugins=statusnotifier
position=Top
desktop=0
panelSize=32
iconSize=22
[statusnotifier]
type=statusnotifier
alignment=Right
"""


# Window manager, panel, how the icon gets there, the panel's settings file.
PANELS = {
    # Its status tray hosts both kinds; the program embeds by XEmbed when it
    # starts before the panel.
    "xfce4-panel": {"wm": ["xfwm4"], "command": ["xfce4-panel"], "host": "XEmbed",
                    "settings": ("xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", XFCE_PANEL_XML)},
    "lxqt-panel": {"wm": ["openbox"], "command": ["lxqt-panel"], "host": "StatusNotifierItem",
                   "settings": ("lxqt/panel.conf", LXQT_PANEL_CONF)},
    "trayer": {"wm": ["openbox"], "host": "XEmbed",
               "command": ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32",
                           "--transparent", "false", "--tint", "0x808080"]},
}


class Failure(Exception):
    pass


def wait_for(what, condition, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.2)


class Desktop:
    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            self.env.pop(name, None)
        for name, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                             ("XDG_DATA_HOME", "data"), ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(work, folder)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path

    def start(self, command, env=None, **kwargs):
        log = open(os.path.join(self.work, os.path.basename(command[0]) + ".log"), "ab")
        process = subprocess.Popen(command, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def run(self, command, env=None, check=True):
        return subprocess.run(command, env=env or self.env, check=check, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)

    def start_display(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_bus(self):
        address = os.path.join(self.work, "bus")
        self.start(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + address])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + address
        wait_for("the D-Bus session", lambda: os.path.exists(address))

    def bus_names(self):
        output = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"], check=False)
        return [line.split('"')[1] for line in output.splitlines() if line.strip().startswith("string")]

    def start_window_manager(self, command):
        self.start(command)
        wait_for("the window manager",
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))

    def start_panel(self, panel):
        settings = PANELS[panel].get("settings")
        if settings:
            path = os.path.join(self.env["XDG_CONFIG_HOME"], settings[0])
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(settings[1])
        self.start(PANELS[panel]["command"])
        # trayer is ready when it runs: the icon docks whenever it comes.
        if panel != "trayer":
            # Both panels host StatusNotifierItems once their watcher is on the bus.
            wait_for(panel + "'s tray", lambda: "org.kde.StatusNotifierWatcher" in self.bus_names())


def prepare_program_folder(work, build):
    """Drive C: is the work folder, E: a memory card; settings watch C:\\Rec with
    the small session, transfer to the card, stand-by on."""
    home = os.path.join(work, "Tapemill")
    os.makedirs(os.path.join(home, "dosdevices"))
    os.makedirs(os.path.join(work, "Rec"))
    os.makedirs(os.path.join(work, "card"))
    os.symlink(work, os.path.join(home, "dosdevices", "c:"))
    os.symlink(os.path.join(work, "card"), os.path.join(home, "dosdevices", "e:"))
    with open(os.path.join(home, "dosdevices", "drivetypes"), "w") as out:
        out.write("e: removable\n")
    for name in ("PPC2002SMALL.WME", "Registry.ini"):
        shutil.copy(os.path.join(build, "bin", name), home)
    with open(os.path.join(home, "Tapemill.ini"), "w", newline="") as out:
        out.write("[Do Not Edit]\r\n0=C:\\Rec\r\n1=0\r\n3=C:\\Tapemill\\PPC2002SMALL.WME\r\n"
                  "4=1\r\n5=E\r\n6=0\r\n7=1\r\n")
    return home


def record_sample(path):
    """One second of video with sound, as the recorder would leave it."""
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1",
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
                    "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob", path], check=True, timeout=DEADLINE)


def embedded_icon(desktop):
    """A window of the program sits inside another client's window: the tray's socket."""
    tree = desktop.run(["xwininfo", "-root", "-tree"])
    for line in tree.splitlines():
        depth = len(line) - len(line.lstrip())
        if '("tapemill"' in line and depth > 8:
            return True
    return False


def accessible_program():
    import pyatspi  # the accessibility bus of this desktop's session

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "tapemill":
            return app
    return None


class Check:
    def __init__(self, desktop, build, pictures, panel):
        self.desktop = desktop
        self.probe = os.path.join(build, "tests", "desktop", "tapemill_screen_probe")
        self.pictures = pictures
        self.panel = panel
        self.icon = None  # where the icon was found

    def find(self, colour, area=None):
        """The largest patch of that colour: its centre and size, None when there is none."""
        command = [self.probe, "find", colour] + [str(v) for v in (area or [])]
        x, y, count = (int(v) for v in self.desktop.run(command, env=self.probe_env()).split())
        return (x, y, count) if count else None

    def find_icon(self, colour, area):
        """The status icon filled with that colour: a patch large enough."""
        found = self.find(colour, area)
        return found if found and found[2] >= ICON_PIXELS else None

    def probe_env(self):
        env = dict(self.desktop.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        return env

    def picture(self, name):
        path = os.path.join(self.pictures, "%s-%s.png" % (self.panel, name))
        self.desktop.run([self.probe, "grab", path], env=self.probe_env())
        print("picture:", path)

    def button(self, name):
        """The centre of the program's showing push button of that name."""
        import pyatspi

        def find(node, depth=0):
            if node is None or depth > 12:
                return None
            try:
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name \
                        and node.getState().contains(pyatspi.STATE_SHOWING):
                    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    return (extents.x + extents.width // 2, extents.y + extents.height // 2)
                for i in range(node.childCount):
                    found = find(node.getChildAtIndex(i), depth + 1)
                    if found:
                        return found
            except Exception:
                return None
            return None

        return find(accessible_program())

    def menu_entries(self):
        import pyatspi  # the accessibility bus of this desktop's session

        def showing_menus(node, depth=0):
            found = []
            if node is None or depth > 6:
                return found
            try:
                role = node.getRole()
                states = node.getState()
            except Exception:
                return found
            if role in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU) and states.contains(pyatspi.STATE_SHOWING) \
                    and node.childCount == len(EXPECTED_MENU):
                found.append(node)
            for i in range(node.childCount):
                found += showing_menus(node.getChildAtIndex(i), depth + 1)
            return found

        app = accessible_program()
        if app is not None:
            for menu in showing_menus(app):
                entries = []
                for j in range(menu.childCount):
                    item = menu.getChildAtIndex(j)
                    states = item.getState()
                    extents = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    entries.append((item.name, states.contains(pyatspi.STATE_ENABLED),
                                    states.contains(pyatspi.STATE_CHECKED),
                                    (extents.x + extents.width // 2, extents.y + extents.height // 2)))
                return entries
        return None


def run_check(args, work):
    panel = args.panel
    desktop = Desktop(work)
    try:
        desktop.start_display()
        desktop.start_bus()
        # The accessibility bus is this desktop's, for pyatspi in this process.
        os.environ["DISPLAY"] = desktop.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = desktop.env["DBUS_SESSION_BUS_ADDRESS"]
        # Qt programs talk to the accessibility bus only when asked to.
        desktop.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        desktop.start_window_manager(PANELS[panel]["wm"])
        record_sample(os.path.join(work, "news.mpg"))
        env = dict(desktop.env)
        env["TAPEMILL_HOME"] = prepare_program_folder(work, args.build)
        env["QT_QPA_PLATFORM"] = "xcb"
        command = [args.program or os.path.join(args.build, "bin", "tapemill")]
        if PANELS[panel]["host"] == "XEmbed":
            # Qt chooses StatusNotifierItem when a watcher is on the bus as
            # the icon is made, else XEmbed, and docks in a tray that comes
            # later. The program starts first, so that it embeds its icon.
            program = desktop.start(command, env=env)
            wait_for("the program on the accessibility bus", lambda: accessible_program() is not None)
            desktop.start_panel(panel)
        else:
            desktop.start_panel(panel)
            program = desktop.start(command, env=env)

        check = Check(desktop, args.build, args.pictures, panel)
        try:
            check_menu_and_stop(desktop, check, program)
            check_settings_dialog(desktop, check)
            check_transfer(desktop, check, program, work)
        except Failure:
            check.picture("failed")
            raise
    finally:
        desktop.stop_all()


def check_menu_and_stop(desktop, check, program):
    """Idle icon, a click, the menu, Stop, the white icon."""
    panel = check.panel
    panel_area = [0, 0, 1024, 40]
    icon = wait_for("the blue idle icon in the panel", lambda: check.find_icon(BLUE, panel_area))
    if program.poll() is not None:
        raise Failure("the program ended with status %d" % program.returncode)
    x, y, _ = icon
    if PANELS[panel]["host"] == "XEmbed" and not embedded_icon(desktop):
        raise Failure("the icon is not embedded in the panel's XEmbed tray")
    print("%s: idle icon at %d,%d (%s)" % (panel, x, y, PANELS[panel]["host"]))
    check.picture("idle")

    entries = open_menu(desktop, check, (x, y), EXPECTED_MENU)
    print("%s: menu open with its %d entries" % (panel, len(entries)))
    check.picture("menu")

    click(desktop, entries[2][3])
    icon_area = [x - 6, y - 6, 13, 13]
    wait_for("the white stopped icon",
             lambda: not check.find(BLUE, panel_area) and check.find_icon(WHITE, icon_area))
    print("%s: white icon after Stop" % panel)
    check.picture("stopped")
    if program.poll() is not None:
        raise Failure("the program ended with status %d" % program.returncode)
    check.icon = (x, y)


def click(desktop, position):
    desktop.run(["xdotool", "mousemove", str(position[0]), str(position[1]), "click", "1"])


def open_menu(desktop, check, icon, expected):
    """Clicks the icon; the menu's entries once it shows them as expected."""
    click(desktop, icon)
    entries = wait_for("the menu after a click on the icon", check.menu_entries)
    seen = [(name, enabled, checked) for name, enabled, checked, _ in entries]
    if seen != expected:
        raise Failure("the menu reads %r, expected %r" % (seen, expected))
    return entries


def check_settings_dialog(desktop, check):
    """The settings command's dialog asks for a title bar without buttons,
    cannot be maximised, comes back at once when minimised and is left by OK.
    (openbox draws minimise and close all the same: it never lets a client's
    hints remove them.)"""
    panel = check.panel
    entries = open_menu(desktop, check, check.icon, STOPPED_MENU)
    click(desktop, entries[0][3])

    def visible_dialogs():
        return desktop.run(["xdotool", "search", "--onlyvisible", "--name", "Tapemill 1.01.Settings."],
                           check=False).split()

    window = wait_for("the settings dialog", visible_dialogs)[0]
    hints = desktop.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"]).partition("=")[2].strip()
    if hints != "0x3, 0x4, 0xa, 0x0, 0x0":
        raise Failure("the settings dialog asks for the frame %r, not a title without buttons" % hints)
    allowed = wait_for("the window manager's allowed actions", lambda: desktop.run(
        ["xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"], check=False).partition("=")[2].strip())
    if "_NET_WM_ACTION_MAXIMIZE" in allowed:
        raise Failure("the window manager lets the settings dialog be maximised: " + allowed)
    check.picture("settings")
    desktop.run(["xdotool", "windowminimize", window], check=False)
    wait_for("the dialog back after a minimise", lambda: window in visible_dialogs() and "_NET_WM_STATE_HIDDEN"
             not in desktop.run(["xprop", "-id", window, "_NET_WM_STATE"], check=False))
    click(desktop, wait_for("the OK button", lambda: check.button("OK")))
    wait_for("the dialog to close", lambda: window not in visible_dialogs())
    print("%s: settings dialog asks for no buttons, comes back from a minimise (%s)" % (panel, allowed))


def check_transfer(desktop, check, program, work):
    """Start from the menu, a recording, the red icon during the card's wait."""
    panel = check.panel
    entries = open_menu(desktop, check, check.icon, STOPPED_MENU)
    click(desktop, entries[3][3])
    wait_for("the blue icon after Start", lambda: check.find_icon(BLUE, [0, 0, 1024, 40]))
    os.rename(os.path.join(work, "news.mpg"), os.path.join(work, "Rec", "news.mpg"))
    card = os.path.join(work, "card")
    wait_for("the red transfer icon", lambda: check.find_icon(RED, [0, 0, 1024, 40]), deadline=120)
    # Red while the card still holds nothing: shown before the 5-second wait.
    if os.listdir(card):
        raise Failure("the red icon came only with the copy: %r" % os.listdir(card))
    print("%s: red icon while the transfer waits" % panel)
    check.picture("transfer")
    wait_for("the copy on the card", lambda: os.path.exists(os.path.join(card, "news.wmv")))
    wait_for("the blue icon after the transfer", lambda: check.find_icon(BLUE, [0, 0, 1024, 40]))
    if program.poll() is not None:
        raise Failure("the program ended with status %d" % program.returncode)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("panel", choices=sorted(PANELS))
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--pictures", help="folder for the pictures (default: a temporary one)")
    parser.add_argument("--program", help="the program to start (default: the build's)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="tapemill-desktop-")
    args.pictures = os.path.abspath(args.pictures or os.path.join(work, "pictures"))
    os.makedirs(args.pictures, exist_ok=True)
    try:
        run_check(args, work)
    except Failure as failure:
        print("%s: FAILED: %s (logs in %s)" % (args.panel, failure, work), file=sys.stderr)
        return 1
    if not args.pictures.startswith(work):
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
