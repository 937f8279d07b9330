#!/usr/bin/env python3
"""Every system file that the build and the tests read comes from a package
that the set-up installs (tools/packages.sh), or from one that such a package
depends on. A file that reaches the machine another way (another package on
the developer's machine, a desktop that pulls it in) would pass here only to
fail on a new machine, so the owner is asked of dpkg, not assumed.

Usage: packages-test.py SOURCE_DIR FONT_DIR
"""
import os
import re
import subprocess
import sys

# The programs the build and the tests run, and the files they read, outside
# the build tree; the test sources add the programs they look for.
COMMANDS = ["sox", "soxi", "lame", "mpg123", "ffmpeg", "convert", "pkg-config", "xvfb-run", "Xvfb", "xauth"]
FONT_FILES = ["DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"]

# How the test sources look for a program or start one.
COMMAND_PATTERNS = [
    re.compile(r'toolAvailable\("([\w.+-]+)"\)'),
    re.compile(r'runCommand\(\{"([\w.+-]+)"'),
    re.compile(r'command -v ([\w.+-]+)'),
]


def packages_of_setup(source):
    script = f'. "{source}/tools/packages.sh"; echo $test_packages'
    return set(subprocess.run(["bash", "-c", script], check=True, capture_output=True, text=True).stdout.split())


def required_packages():
    """What every Debian system has (priority required), as a new machine does."""
    query = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Priority}\n"],
                           check=True, capture_output=True, text=True).stdout
    return {name for name, priority in (line.split("\t") for line in query.splitlines()) if priority == "required"}


def installed_dependencies(roots):
    """The installed packages that the roots need, through Depends and Pre-Depends."""
    query = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n"],
                           check=True, capture_output=True, text=True).stdout
    depends, providers = {}, {}
    for line in query.splitlines():
        name, provides, needs = line.split("\t")
        alternatives = [[re.split(r"[\s:(]", choice.strip())[0] for choice in group.split("|")]
                        for group in needs.split(",") if group.strip()]
        depends[name] = alternatives
        for virtual in provides.split(","):
            if virtual.strip():
                providers.setdefault(re.split(r"[\s(]", virtual.strip())[0], []).append(name)
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for real in ([name] if name in depends else providers.get(name, [])):
            if real in seen:
                continue
            seen.add(real)
            for group in depends[real]:
                todo.extend(group)
    return seen


def owner(path):
    """The package that installed path, or None."""
    candidates = {path, os.path.realpath(path)}
    for p in list(candidates):  # /bin and /usr/bin are one folder, but dpkg keeps the name it was given
        if p.startswith("/usr/"):
            candidates.add(p[4:])
        else:
            candidates.add("/usr" + p)
    for p in sorted(candidates):
        result = subprocess.run(["dpkg-query", "-S", p], capture_output=True, text=True)
        if result.returncode == 0:
            first = result.stdout.splitlines()[0]
            return first.split(":")[0].split(",")[0].strip()
    return None


def command_paths(name):
    paths = []
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            paths.append(path)
    return paths


def commands_in_sources(source):
    found = {}
    for folder in ["tests", "tools"]:
        for base, _, files in os.walk(os.path.join(source, folder)):
            for file in files:
                if not file.endswith((".cpp", ".h", ".sh")):
                    continue
                path = os.path.join(base, file)
                with open(path, encoding="utf-8", errors="replace") as text:
                    code = text.read()
                for pattern in COMMAND_PATTERNS:
                    for name in pattern.findall(code):
                        found.setdefault(name, os.path.relpath(path, source))
    return found


def main():
    source, font_dir = sys.argv[1], sys.argv[2]
    setup = packages_of_setup(source)
    provided = installed_dependencies(setup) | required_packages()
    faults = []

    commands = set(COMMANDS) | set(commands_in_sources(source))
    wanted = [(f"command {name}", command_paths(name)) for name in sorted(commands)]
    wanted += [(f"font {file}", [os.path.join(font_dir, file)]) for file in FONT_FILES]
    for what, paths in wanted:
        owners = [owner(path) for path in paths if os.path.exists(path)]
        owners = [o for o in owners if o]
        if not owners:
            faults.append(f"{what}: not installed by any package (looked at {', '.join(paths) or 'PATH'})")
        elif not any(o in provided for o in owners):
            faults.append(f"{what}: comes from {owners[0]}, which tools/packages.sh does not install")
        else:
            print(f"{what}: {next(o for o in owners if o in provided)}")

    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
