#!/usr/bin/python3
"""The installed package's program in a desktop panel, run by an account other than root.

The installed program's copy for the group tapemill carries CAP_LEASE, so
the kernel starts it in secure mode (AT_SECURE). As an account of the
test's own, a member of that group, this starts a stand-in
for logind (python-dbusmock on a bus of its own, which the program gets as
DBUS_SYSTEM_BUS_ADDRESS) and desktop_check.py with its whole desktop and the
launcher /usr/bin/tapemill. It sees the program run with the capability and
in secure mode, desktop_check.py's checks of the icon in the panel pass (the
program reaches lxqt-panel's StatusNotifierItem host over the session bus it
finds in DBUS_SESSION_BUS_ADDRESS), and logind is asked to hold off stand-by.

Needs root, to make the account and to look at the program's process.
"""

import argparse
import grp
import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from desktop_check import DEADLINE, Failure, wait_for

PYTHON = "/usr/bin/python3"  # the system's, with pyatspi and dbusmock
PROGRAM = "/usr/libexec/tapemill/tapemill-lease"  # what the launcher starts for the group
LAUNCHER = "/usr/bin/tapemill"
SHIPPED = "/usr/share/tapemill"
ACCOUNT = "tapemill-desktop"
CAP_LEASE = 28  # bit in CapEff
AT_SECURE = 23  # auxiliary vector entry
CHECK_DEADLINE = 240  # seconds for desktop_check.py


def make_account():
    # useradd fails when the account exists, also while the check of the
    # other panel, run at the same time, is making it.
    subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", ACCOUNT],
                   stderr=subprocess.DEVNULL)

    def account():
        try:
            return pwd.getpwnam(ACCOUNT)
        except KeyError:
            return None

    return wait_for("the account " + ACCOUNT, account)


def as_account(account, command):
    group = grp.getgrnam("tapemill").gr_gid  # made by the package's postinst
    return ["setpriv", "--reuid=%d" % account.pw_uid, "--regid=%d" % account.pw_gid, "--groups=%d" % group] + command


def stage(work, build):
    """desktop_check.py, the screen probe and the package's shipped files, where
    the account can read them: it may not enter the source and build folders."""
    staged = os.path.join(work, "build")
    os.makedirs(os.path.join(staged, "tests", "desktop"))
    os.makedirs(os.path.join(staged, "bin"))
    here = os.path.dirname(os.path.abspath(__file__))
    shutil.copy(os.path.join(here, "desktop_check.py"), work)
    shutil.copy(os.path.join(build, "tests", "desktop", "tapemill_screen_probe"),
                os.path.join(staged, "tests", "desktop"))
    for name in ("PPC2002SMALL.WME", "Registry.ini"):
        shutil.copy(os.path.join(SHIPPED, name), os.path.join(staged, "bin"))
    return staged


class LogindMock:
    """python-dbusmock's logind on a D-Bus daemon of the account's."""

    def __init__(self, account, env):
        self.account = account
        self.env = env
        self.bus = subprocess.Popen(as_account(account, ["dbus-daemon", "--session", "--nofork", "--print-address"]),
                                    env=env, stdout=subprocess.PIPE, text=True)
        self.address = self.bus.stdout.readline().strip()
        self.mock = subprocess.Popen(as_account(account, [PYTHON, "-m", "dbusmock", "--template", "logind"]),
                                     env=dict(env, DBUS_SYSTEM_BUS_ADDRESS=self.address), stdout=subprocess.DEVNULL)

    def wait_until_ready(self):
        if not self.address:
            raise Failure("the bus for logind did not start")
        wait_for("logind on its bus", lambda: "boolean true" in self.call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
            "string:org.freedesktop.login1"))

    def call(self, destination, path, method, *arguments):
        return subprocess.run(as_account(self.account, ["dbus-send", "--bus=" + self.address, "--print-reply",
                                                        "--dest=" + destination, path, method, *arguments]),
                              env=self.env, capture_output=True, text=True, timeout=DEADLINE).stdout

    def calls(self, method):
        return self.call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock.GetMethodCalls",
                         "string:" + method)

    def stop(self):
        for process in (self.mock, self.bus):
            process.terminate()
            try:
                process.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                process.kill()


def running_program(uid):
    """The installed program's process of the account: its CapEff and AT_SECURE.
    (Root reads them: a process that gained capabilities is not dumpable, the
    files in its /proc folder belong to root.)"""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) != PROGRAM:
                continue
            with open("/proc/%s/status" % pid) as status:
                fields = dict(line.split(":\t", 1) for line in status)
            with open("/proc/%s/auxv" % pid, "rb") as auxv:
                entries = dict(struct.iter_unpack("QQ", auxv.read()))
        except OSError:  # ended meanwhile, or a kernel thread
            continue
        if int(fields["Uid"].split()[0]) == uid:
            return {"pid": int(pid), "capabilities": int(fields["CapEff"], 16), "secure": entries.get(AT_SECURE)}
    return None


def run_check(args, work, account):
    staged = stage(work, args.build)
    pictures = os.path.abspath(args.pictures)
    os.makedirs(pictures, exist_ok=True)
    subprocess.run(["chown", "-R", "%d:%d" % (account.pw_uid, account.pw_gid), work, pictures], check=True)
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": work, "USER": ACCOUNT, "LOGNAME": ACCOUNT,
           "TMPDIR": work}
    logind = LogindMock(account, env)
    try:
        logind.wait_until_ready()
        env["DBUS_SYSTEM_BUS_ADDRESS"] = logind.address
        check = subprocess.Popen(as_account(account, [
            PYTHON, os.path.join(work, "desktop_check.py"), args.panel, "--build", staged,
            "--pictures", pictures, "--program", LAUNCHER]), env=env)
        program = None
        end = time.monotonic() + CHECK_DEADLINE
        while check.poll() is None:
            program = program or running_program(account.pw_uid)
            if time.monotonic() > end:
                check.send_signal(signal.SIGINT)  # it stops its desktop on the way out
                check.wait(timeout=DEADLINE)
                raise Failure("desktop_check.py did not end in time")
            time.sleep(0.2)
        if check.returncode != 0:
            raise Failure("desktop_check.py failed (status %d)" % check.returncode)
        if program is None:
            raise Failure("the installed program %s was never seen running as %s" % (PROGRAM, ACCOUNT))
        print("%s as %s: pid %d, CapEff %#x, AT_SECURE %s" % (
            PROGRAM, ACCOUNT, program["pid"], program["capabilities"], program["secure"]))
        if not program["capabilities"] & (1 << CAP_LEASE) or program["secure"] != 1:
            raise Failure("the program did not run as %s with CAP_LEASE in secure mode" % ACCOUNT)
        inhibits = logind.calls("Inhibit")
        if "Tapemill" not in inhibits:
            raise Failure("logind was not asked to hold off stand-by:\n" + inhibits)
        print("%s: icon in the panel; logind asked to hold off stand-by (%s)" % (
            args.panel, " ".join(inhibits.split())))
    finally:
        logind.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("panel", choices=("xfce4-panel", "lxqt-panel"))
    parser.add_argument("--build", required=True, help="the build folder, for the screen probe")
    parser.add_argument("--pictures", required=True, help="folder for the pictures")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("needs root, to make an account for the desktop", file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="tapemill-installed-")
    os.chmod(work, 0o755)
    try:
        run_check(args, work, make_account())
    except Failure as failure:
        print("%s: FAILED: %s (files in %s)" % (args.panel, failure, work), file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
