#!/usr/bin/env python3
"""Every test has a name of its own that says which case it is. A
parameterised suite without a name generator lists its cases by index, and
a failure then tells neither the reader nor ctest which case failed.

Checks the names ctest knows, and the cases of every GoogleTest program
behind them as the program lists them.

Usage: test-names-test.py CTEST BUILD_DIR
"""
import json
import re
import subprocess
import sys

# Letters, digits and underscores, with the dots and slashes between suite,
# test and case, and before them the prefix of an area.
PLAIN_NAME = re.compile(r"[A-Za-z0-9_./]+")
# GoogleTest's own name for a case of a suite without a name generator.
INDEX_NAME = re.compile(r"/[0-9]+$")


def ctest_tests(ctest, build_dir):
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, check=True, capture_output=True,
                             text=True).stdout
    return json.loads(listing)["tests"]


def gtest_programs(tests):
    """The commands, with any emulator, that start the GoogleTest programs."""
    programs = set()
    for test in tests:
        command = test.get("command", [])
        filters = [i for i, argument in enumerate(command) if argument.startswith("--gtest_filter=")]
        if filters:
            programs.add(tuple(command[:filters[0]]))
    return sorted(programs)


def listed_cases(program):
    """The full names of the tests a GoogleTest program lists."""
    listing = subprocess.run([*program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    suite = ""
    for line in listing.splitlines():
        name = line.split("#")[0].strip()
        if not line.startswith(" "):
            suite = name
        elif name:
            yield suite + name


def main():
    ctest, build_dir = sys.argv[1:3]
    tests = ctest_tests(ctest, build_dir)
    names = [test["name"] for test in tests]
    problems = [f"not a plain name: {name!r}" for name in names if not PLAIN_NAME.fullmatch(name)]
    seen = set()
    for name in names:
        if name in seen:
            problems.append(f"two tests named {name}")
        seen.add(name)
    programs = gtest_programs(tests)
    for program in programs:
        problems += [f"{program[-1]}: {case} is named by its index" for case in listed_cases(program)
                     if INDEX_NAME.search(case)]
    if not programs:
        problems.append("no GoogleTest program among the tests")
    for problem in problems:
        print(problem)
    print(f"{len(names)} tests, {len(programs)} GoogleTest programs, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
