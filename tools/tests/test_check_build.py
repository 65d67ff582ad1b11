"""The build checks on small fixture trees and file-API replies: they must catch what they are for."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import check_build  # noqa: E402


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as stream:
            stream.write(text)


class IncludeCycles(unittest.TestCase):
    def cycles(self, files):
        with tempfile.TemporaryDirectory() as root:
            write(root, files)
            return check_build.include_cycles(root)

    def test_cycle_between_folders_is_found(self):
        cycles = self.cycles({
            "core/A.h": '#include "macos/device/B.h"\n',
            "macos/device/B.h": '#include "macos/device/C.h"\n',
            "macos/device/C.h": '#pragma once\n#include "core/A.h"\n',
        })
        self.assertEqual(len(cycles), 1)
        self.assertEqual(cycles[0][0], cycles[0][-1])
        self.assertEqual(sorted(set(cycles[0])), ["core/A.h", "macos/device/B.h", "macos/device/C.h"])

    def test_relative_include_counts_too(self):
        cycles = self.cycles({
            "core/A.h": '#include "../testing/B.h"\n',
            "testing/B.h": '#include "core/A.h"\n',
        })
        self.assertEqual(len(cycles), 1)

    def test_cycle_inside_one_folder_and_acyclic_trees_pass(self):
        self.assertEqual(self.cycles({
            "core/A.h": '#include "core/B.h"\n',
            "core/B.h": '#include "core/A.h"\n',
            "macos/C.cpp": '#include "core/A.h"\n#include <vector>\n#include "missing/D.h"\n',
        }), [])

    def test_build_folders_are_not_sources(self):
        self.assertEqual(self.cycles({
            "build-x/core/A.h": '#include "macos/B.h"\n',
            "build-x/macos/B.h": '#include "core/A.h"\n',
        }), [])


class RoomOrder(unittest.TestCase):
    def breaches(self, files):
        with tempfile.TemporaryDirectory() as root:
            write(root, files)
            return [(f, target) for f, target, _ in check_build.room_breaches(root)]

    def test_downward_and_same_room_includes_pass(self):
        self.assertEqual(self.breaches({
            "windows/app/program/App.cpp": '#include "windows/app/functions/laser/Laser.h"\n'
                                           '#include "windows/app/util/Text.h"\n',
            "windows/app/functions/laser/Laser.h": '#include "windows/app/functions/Mgr.h"\n'
                                                   '#include "windows/app/settings/Ini.h"\n'
                                                   '#include "windows/device/Link.h"\n',
            "windows/app/functions/Mgr.h": "",
            "windows/app/settings/Ini.h": '#include "../util/Text.h"\n',
            "windows/app/util/Text.h": "",
            "windows/device/Link.h": "",
            # Tests and the entry point may reach any room.
            "windows/app/tests/laser_test.cpp": '#include "windows/app/program/App.h"\n',
            "windows/app/ClikoraMain.cpp": '#include "windows/app/program/App.h"\n',
            "windows/app/program/App.h": '#include "windows/app/res/resource.h"\n',
            "windows/app/res/resource.h": "",
        }), [])

    def test_upward_includes_are_found_in_both_programs(self):
        self.assertEqual(sorted(self.breaches({
            "windows/app/util/Text.h": '#include "windows/app/settings/Ini.h"\n',
            "windows/app/settings/Ini.h": "",
            "windows/app/functions/Laser.cpp": '#include "../program/App.h"\n',
            "windows/app/program/App.h": "",
            "macos/app/services/MainService.cpp": '#include "macos/app/controller/MainViewController.h"\n',
            "macos/app/controller/MainViewController.h": '#include "macos/app/services/MainService.h"\n',
            "macos/app/services/MainService.h": "",
        })), [
            ("macos/app/services/MainService.cpp", "macos/app/controller/MainViewController.h"),
            ("windows/app/functions/Laser.cpp", "windows/app/program/App.h"),
            ("windows/app/util/Text.h", "windows/app/settings/Ini.h"),
        ])

    def test_a_room_may_not_include_tests_or_loose_files(self):
        self.assertEqual(self.breaches({
            "macos/app/windows/View.cpp": '#include "macos/app/tests/WindowStage.h"\n',
            "macos/app/tests/WindowStage.h": "",
        }), [("macos/app/windows/View.cpp", "macos/app/tests/WindowStage.h")])


class BothLogWriters(unittest.TestCase):
    def found(self, programs):
        """programs: name -> archives its link takes; two writer libraries exist."""
        with tempfile.TemporaryDirectory() as build:
            reply = os.path.join(build, ".cmake", "api", "v1", "reply")
            os.makedirs(reply)
            libraries = {
                "kmb_rotlog": ("core/libkmb_rotlog.a", "core/KMBLog.cpp"),
                "kmb_device": ("windows/device/libkmb_device.a", "windows/device/KMBLog.cpp"),
                "kmb_pool": ("core/libkmb_pool.a", "core/KMBMemPool.cpp"),
            }
            entries = []
            for name, (artifact, source) in libraries.items():
                entries.append(self.target(reply, name, "STATIC_LIBRARY", [source], [artifact], []))
            for name, archives in programs.items():
                entries.append(self.target(reply, name, "EXECUTABLE", [f"{name}.cpp"], [name],
                                           [libraries[a][0] for a in archives]))
            with open(os.path.join(reply, "codemodel-v2-1.json"), "w") as stream:
                json.dump({"configurations": [{"targets": entries}]}, stream)
            with open(os.path.join(reply, "index-1.json"), "w") as stream:
                json.dump({"reply": {"client-nelva": {"query.json": {"responses": [
                    {"kind": "codemodel", "version": {"major": 2}, "jsonFile": "codemodel-v2-1.json"}]}}}},
                    stream)
            return check_build.targets_with_both_writers(build, "/repo")

    @staticmethod
    def target(reply, name, kind, sources, artifacts, links):
        file_name = f"target-{name}.json"
        with open(os.path.join(reply, file_name), "w") as stream:
            json.dump({
                "name": name, "type": kind,
                "sources": [{"path": s} for s in sources],
                "artifacts": [{"path": a} for a in artifacts],
                "link": {"commandFragments": [{"fragment": l, "role": "libraries"} for l in links]},
            }, stream)
        return {"name": name, "jsonFile": file_name}

    def test_program_with_both_writers_is_found(self):
        found = self.found({
            "Nelva": ["kmb_rotlog", "kmb_pool"],
            "Clikora": ["kmb_device", "kmb_pool"],
            "mixed_tests": ["kmb_device", "kmb_rotlog", "kmb_pool"],
        })
        self.assertEqual([name for name, _ in found], ["mixed_tests"])

    def test_missing_reply_is_an_error(self):
        with tempfile.TemporaryDirectory() as build:
            with self.assertRaises(FileNotFoundError):
                check_build.targets_with_both_writers(build, "/repo")


if __name__ == "__main__":
    unittest.main()
