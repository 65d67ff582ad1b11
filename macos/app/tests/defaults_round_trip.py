#!/usr/bin/env python3
"""The defaults file as another reader (Python's plistlib) finds it after the program stored its
settings: every value the file held before, of every kind a property list holds, is there unchanged.
The file is given in both forms the program reads, XML and binary.

Usage: defaults_round_trip.py <built Nelva executable>
"""
import datetime
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

IDENTIFIER = "com.korva.Nelva"
# Bounds for a busy machine, not speed goals.
START_BOUND_S = 60
EXIT_BOUND_S = 30


def every_kind():
    return {
        "SULastCheckTime": datetime.datetime(2024, 3, 5, 7, 8, 9),
        "farFuture": datetime.datetime(4001, 1, 1),
        "early": datetime.datetime(1900, 6, 1, 10, 0, 0),
        "bigUnsigned": 2**63 + 5,
        "largest": 2**64 - 1,
        "smallest": -(2**63),
        "small": 5,
        "real": 0.1,
        "tiny": -2.5e-300,
        "huge": 1.5e300,
        "data": b"\x00\x01\xff",
        "emptyData": b"",
        "text": "Gr\u00fc\u00dfe \u2603 <a & b>",
        "emptyText": "",
        "yes": True,
        "no": False,
        "nested": [
            {"inner": [1, datetime.datetime(2001, 1, 1), [b"x", {"deep": 2.5}]]},
            [],
            {},
        ],
        "kKeyTheProgramDoesNotKnow <&>": {"a": [1, "two", 3.0]},
    }


def wait_for(condition, bound_s):
    deadline = time.monotonic() + bound_s
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True


def load(path):
    try:
        with open(path, "rb") as f:
            return plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError):
        return None


def run(nelva, form, name):
    """One start of the program on a defaults file in the form; a list of faults."""
    original = every_kind()
    with tempfile.TemporaryDirectory() as home:
        library = os.path.join(home, "Library")
        preferences = os.path.join(library, "Preferences")
        os.makedirs(preferences)
        path = os.path.join(preferences, IDENTIFIER + ".plist")
        with open(path, "wb") as f:
            plistlib.dump(original, f, fmt=form, sort_keys=False)
        # Its own copy: a program started from the same file would be another instance of it, and
        # another run of this test must not be one.
        program = os.path.join(home, "Nelva")
        shutil.copy2(nelva, program)
        env = dict(os.environ)
        env["NELVA_LIBRARY_DIR"] = library
        env["NELVA_BUNDLE_DIR"] = os.path.dirname(os.path.abspath(nelva))
        errors_path = os.path.join(home, "errors.txt")
        with open(errors_path, "wb") as errors:
            process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=errors)
        faults = []
        status = None
        try:
            stored = wait_for(
                lambda: set((load(path) or {}).keys()) - set(original.keys()), START_BOUND_S
            )
            if not stored:
                faults.append(f"{name}: the program stored no setting within {START_BOUND_S} s")
            process.send_signal(signal.SIGTERM)
            status = process.wait(timeout=EXIT_BOUND_S)
        except subprocess.TimeoutExpired:
            pass
        finally:
            # However the wait ended, the program ends before its folder goes.
            if process.poll() is None:
                process.kill()
                try:
                    process.wait(timeout=EXIT_BOUND_S)
                except subprocess.TimeoutExpired:
                    faults.append(f"{name}: the program did not end when killed")
        if status != 0:
            with open(errors_path, "rb") as errors:
                sys.stderr.write(errors.read().decode("utf-8", "replace"))
            faults.append(f"{name}: the program ended with {status}")
        after = load(path)
        if after is None:
            return faults + [f"{name}: the defaults file no longer reads as a property list"]
        for key, value in original.items():
            if key not in after:
                faults.append(f"{name}: {key!r} is gone")
            elif not same(after[key], value):
                faults.append(f"{name}: {key!r} was {value!r}, is {after[key]!r}")
        if not set(after.keys()) - set(original.keys()):
            faults.append(f"{name}: no setting of the program in the file")
        return faults


def same(a, b):
    """Equal and of the same kind all the way down (True is not 1, 1.0 is not 1)."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    faults = run(sys.argv[1], plistlib.FMT_XML, "XML") + run(sys.argv[1], plistlib.FMT_BINARY, "binary")
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print("every value survived the program's save, from XML and from binary")


if __name__ == "__main__":
    main()
