#!/usr/bin/env python3
"""Fails when a file of a layer includes a header of a layer above it, or a header private to one
service.

    base <- xml <- model <- commands <- ui, cli;  platform beside them

platform (the system services) may be used by every layer and uses none of the core's but base,
whose helpers (UTF-8, ASCII case, hex) depend on nothing; ui and cli do not use each other. The include roots of the CMake targets already make such an include fail
to compile where the target does not link the layer; this check says which rule a file broke.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "base": 1, "xml": 2, "model": 3, "commands": 4, "ui": 5, "cli": 5}
# What each layer may include besides the layers ranked below it.
ALSO: dict = {"platform": {"base"}}
# Headers only the named service's own files may include: the system's file calls are reached
# through the FileSystem of platform/file_system.h, which tests replace.
PRIVATE = {"platform/file_system_calls.h": "platform/file_system"}

src = pathlib.Path(sys.argv[1])
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)
problems = []
checked = 0
for layer, rank in RANK.items():
    for path in sorted((src / layer).glob("*.[ch]*")):
        checked += 1
        for used in include.findall(path.read_text(encoding="utf-8", errors="replace")):
            if used not in RANK or used == layer or used in ALSO.get(layer, set()):
                continue
            if RANK[used] >= rank:
                problems.append(f"{path.relative_to(src)}: includes {used}/, a layer "
                                f"{'beside' if RANK[used] == rank else 'above'} {layer}")
private = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
for path in sorted(src.rglob("*.[ch]*")):
    name = path.relative_to(src).as_posix()
    for used in private.findall(path.read_text(encoding="utf-8", errors="replace")):
        if used in PRIVATE and not name.startswith(PRIVATE[used]):
            problems.append(f"{name}: includes {used}, private to {PRIVATE[used]}*")
for problem in problems:
    print(problem)
print(f"layering: {checked - len({p.split(':')[0] for p in problems})} passed, "
      f"{len({p.split(':')[0] for p in problems})} failed")
sys.exit(1 if problems else 0)
