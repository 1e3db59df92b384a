#!/usr/bin/env python3
"""Checks that the files written by hand that name the project's version name
the one that CMake's project() gives: the newest entry of the Debian changelog
and the newest release of the AppStream metadata. (The manual pages and the
Windows resources are configured from it and cannot differ.)

    versions_agree.py PROJECT_VERSION SOURCE_DIR"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree


def changelog_version(source):
    first = (source / "debian/changelog").read_text(encoding="utf-8").splitlines()[0]
    match = re.match(r"ilvea \((?:\d+:)?([^)]+)-[^-)]+\) ", first)
    return match.group(1) if match else f"an unreadable first line: {first!r}"


def metainfo_version(source):
    path = source / "packaging/io.github.ilvea.Ilvea.metainfo.xml"
    releases = ElementTree.parse(path).getroot().findall("releases/release")
    return releases[0].get("version") if releases else "no release"


def main():
    version, source = sys.argv[1], pathlib.Path(sys.argv[2])
    places = [
        ("debian/changelog, its newest entry (dch -v VERSION-1)", changelog_version),
        ("packaging/io.github.ilvea.Ilvea.metainfo.xml, its first <release>", metainfo_version),
    ]
    wrong = 0
    for place, read in places:
        found = read(source)
        if found != version:
            print(f"{place} says {found}; CMakeLists.txt's project() says {version}")
            wrong += 1
    if wrong == 0:
        print(f"every place names version {version}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
