#!/usr/bin/env python3
"""Every header of the project compiles on its own.

A file that uses a name without including it must not build only because a
unity unit or another header happened to include it first. The headers of the
libraries are the build's to check: each library's header set has a target
that compiles every header alone (all_verify_interface_header_sets, which this
builds). CMake 3.25 verifies no header of a module or an executable, nor a
library's private one, so the rest (the plug-in modules, programs, tests,
benchmarks) are compiled here, alone and syntax only, with the flags of a
source file beside them, taken from a built tree without unity units (default
build-release/, the release preset), where generated headers and Qt's moc
files exist.

    python3 scripts/check-headers.py [build-dir]
"""
import concurrent.futures
import json
import os
import pathlib
import shlex
import subprocess
import sys

FOLDERS = ["bench", "bridge", "cli", "core", "docs", "entry", "fuzz", "probe", "standin", "tests"]


def fail(message):
    print(f"check-headers: {message}", file=sys.stderr)
    sys.exit(1)


def compile_commands(build_dir):
    """Source path -> its compiler arguments, from compile_commands.json."""
    commands = {}
    for entry in json.loads((build_dir / "compile_commands.json").read_text()):
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        source = pathlib.Path(entry["directory"], entry["file"]).resolve()
        commands[source] = (entry["directory"], arguments)
    return commands


VERIFY_TARGETS = "all_verify_interface_header_sets"


def include_dirs(arguments):
    """The -I and -isystem folders of a compile command, in order."""
    dirs = []
    for argument, following in zip(arguments, arguments[1:] + [""]):
        if argument.startswith("-I"):
            dirs.append(argument[2:] or following)
        elif argument == "-isystem":
            dirs.append(following)
    return dirs


def verified_by_the_build(build_dir, commands):
    """The headers that the build's header-set targets compile alone, once
    they are built: each of their units includes one, found on the unit's
    include path."""
    result = subprocess.run(["cmake", "--build", str(build_dir), "--target", VERIFY_TARGETS],
                            capture_output=True, text=True)
    if result.returncode:
        print(result.stdout + result.stderr, file=sys.stderr)
        fail(f"a library header does not compile on its own ({VERIFY_TARGETS}, above)")
    verified = set()
    for unit, (directory, arguments) in commands.items():
        if not any(part.endswith("_verify_interface_header_sets") for part in unit.parts):
            continue
        included = unit.read_text().split("<", 1)[1].split(">", 1)[0]
        for folder in include_dirs(arguments):
            candidate = pathlib.Path(directory, folder, included)
            if candidate.is_file():
                verified.add(candidate.resolve())
                break
    return verified


def donor(header, commands):
    """A source compiled with the flags the header is written for: the one of
    the same name, else one in the same folder, else one that includes it."""
    same_name = header.with_suffix(".cpp")
    if same_name in commands:
        return same_name
    beside = sorted(s for s in commands if s.parent == header.parent)
    if beside:
        return beside[0]
    for source in sorted(commands):
        if header.name in source.read_text(errors="replace"):
            return source
    return None


def alone(directory, arguments, source, unit):
    """The arguments with `source` swapped for `unit`, checking syntax only and
    writing neither an object nor a dependency file."""
    out, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument in ("-c", "-MD", "-MMD"):
            pass
        elif pathlib.Path(directory, argument).resolve() == source:
            out.append(str(unit))
        else:
            out.append(argument)
    return out + ["-fsyntax-only"]


def check(header, directory, arguments):
    result = subprocess.run(arguments, cwd=directory, capture_output=True, text=True)
    return header, result.returncode, result.stderr


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    build_dir = (root / (sys.argv[1] if len(sys.argv) > 1 else "build-release")).resolve()
    if not (build_dir / "compile_commands.json").is_file():
        fail(f"{build_dir} has no compile_commands.json (cmake --preset release)")
    if "CMAKE_UNITY_BUILD:BOOL=ON" in (build_dir / "CMakeCache.txt").read_text():
        fail(f"{build_dir} builds unity units: the flags must be those of single files")
    commands = compile_commands(build_dir)
    units = build_dir / "header-check"
    units.mkdir(exist_ok=True)
    verified = verified_by_the_build(build_dir, commands)
    every_header = sorted(h.resolve() for folder in FOLDERS for h in (root / folder).rglob("*.h"))
    headers = [h for h in every_header if h not in verified]
    jobs = []
    for header in headers:
        source = donor(header, commands)
        if source is None:
            fail(f"no source is compiled with the flags of {header.relative_to(root)}")
        directory, arguments = commands[source]
        unit = units / (str(header.relative_to(root)).replace("/", "__") + ".cpp")
        unit.write_text(f'#include "{header}"\n')
        jobs.append((header, directory, alone(directory, arguments, source, unit)))
    faults = 0
    with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        for header, status, errors in pool.map(lambda job: check(*job), jobs):
            if status:
                faults += 1
                print(f"{header.relative_to(root)}:\n{errors}", file=sys.stderr)
    if faults:
        fail(f"{faults} of {len(headers)} headers do not compile on their own (above)")
    print(f"check-headers: each of {len(every_header)} headers compiles on its own"
          f" ({len(verified)} by the build's header sets, {len(headers)} here)")


if __name__ == "__main__":
    main()
