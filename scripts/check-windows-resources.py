#!/usr/bin/env python3
"""Reads back the resources of a Windows program of ours and fails unless
its icon, manifest and version information are all there and right.

Usage: scripts/check-windows-resources.py PROGRAM.exe [VERSION]
VERSION defaults to the project's version in CMakeLists.txt.

The resources are taken out of the program by mingw-w64's windres (as a
.res file) and parsed here, so a broken resource script, a missing icon or a
manifest that Windows would refuse fails the build's checks, not a user."""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
CHINESE_TABLE = "080403a8"  # Simplified Chinese, code page 936


def fail(message):
    sys.exit(f"check-windows-resources: {sys.argv[1]}: {message}")


def read_res(path):
    """{(type, name): data} of a .res file; names and types are numbers or strings."""
    data = open(path, "rb").read()
    resources, at = {}, 0

    def ident(offset):
        if struct.unpack_from("<H", data, offset)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
        end = offset
        while struct.unpack_from("<H", data, end)[0]:
            end += 2
        return data[offset:end].decode("utf-16-le"), end + 2

    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, after = ident(at + 8)
        name, _ = ident(after)
        if size:  # the file starts with an empty entry
            resources[(kind, name)] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return resources


def version_tree(data, at=0):
    """One VS_VERSIONINFO node: (key, value bytes, children), parsed whole."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    end_of_key = at + 6
    while struct.unpack_from("<H", data, end_of_key)[0]:
        end_of_key += 2
    key = data[at + 6:end_of_key].decode("utf-16-le")
    value_at = (end_of_key + 2 + 3) & ~3
    value_size = value_length * 2 if text else value_length
    value = data[value_at:value_at + value_size]
    children, child = [], (value_at + value_size + 3) & ~3
    while child < at + length:
        node = version_tree(data, child)
        children.append(node)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, children


def check_icon(resources):
    group = resources.get((RT_GROUP_ICON, 1))
    if group is None:
        fail("no icon group 1")
    _, kind, count = struct.unpack_from("<HHH", group)
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, size, index = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        image = resources.get((RT_ICON, index))
        if kind != 1 or image is None or len(image) != size:
            fail(f"icon image {index} is missing or of the wrong size")
        if bits != 32:
            fail(f"icon image {index} has {bits} bits per pixel, not 32")
        sizes.append(width or 256)
    if sorted(sizes) != [16, 32, 48, 256]:
        fail(f"icon sizes {sorted(sizes)}, not 16, 32, 48 and 256")


def check_manifest(resources):
    text = resources.get((RT_MANIFEST, 1))
    if text is None:
        fail("no manifest (resource 1 of type 24)")
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        fail(f"the manifest is not well-formed XML: {error}")
    elements = {e.tag.split("}")[-1]: e for e in root.iter()}
    names = [e.get("name") for e in root.iter() if e.tag.endswith("assemblyIdentity")]
    if "Microsoft.Windows.Common-Controls" not in names:
        fail("the manifest asks for no common controls")
    controls = next(e for e in root.iter() if e.get("name") == "Microsoft.Windows.Common-Controls")
    if controls.get("version") != "6.0.0.0":
        fail(f"common controls {controls.get('version')}, not 6.0.0.0")
    level = elements.get("requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker" or level.get("uiAccess") != "false":
        fail("the manifest does not ask to run asInvoker without UI access")
    # System-aware: the window scales itself once, by the system's density.
    if "dpiAwareness" in elements:
        fail("the manifest asks for per-monitor DPI awareness, which the window does not handle")
    if elements.get("dpiAware") is None or elements["dpiAware"].text.strip().lower() != "true":
        fail("the manifest is not DPI aware")
    if "activeCodePage" in elements:
        fail("the manifest sets the ANSI code page; the programs need the user's own")
    systems = {e.get("Id") for e in root.iter() if e.tag.endswith("supportedOS")}
    for guid, system in (("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "Windows 7"),
                         ("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "Windows 10 and 11")):
        if guid not in systems:
            fail(f"the manifest does not name {system}")


def check_version(resources, version):
    data = resources.get((RT_VERSION, 1))
    if data is None:
        fail("no version information")
    key, fixed, children = version_tree(data)
    if key != "VS_VERSION_INFO" or len(fixed) != 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        fail("the version information has no fixed part")
    numbers = struct.unpack_from("<IIII", fixed, 8)  # file MS, LS, product MS, LS
    expected = [int(n) for n in version.split(".")]
    as_words = lambda ms, ls: [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
    if as_words(*numbers[:2]) != expected or as_words(*numbers[2:]) != expected:
        fail(f"the fixed file or product version is not {version}")
    nodes = {k: (v, c) for k, v, c in children}
    tables = {k: {name: value.decode("utf-16-le").rstrip("\0") for name, value, _ in strings}
              for k, _, strings in nodes.get("StringFileInfo", (b"", []))[1]}
    if set(tables) != {CHINESE_TABLE}:
        fail(f"the string tables are {sorted(tables)}, not only {CHINESE_TABLE}")
    strings = tables[CHINESE_TABLE]
    for name, want in (("FileVersion", version), ("ProductVersion", version)):
        if strings.get(name) != want:
            fail(f"{name} is {strings.get(name)!r}, not {want!r}")
    if not strings.get("FileDescription"):
        fail("no file description")
    filled = sorted(name for name, value in strings.items()
                    if value and name not in ("FileDescription", "FileVersion", "ProductVersion"))
    if filled:
        fail(f"text fields other than the description and versions are filled in: {filled}")
    translations = [v for k, v, _ in nodes.get("VarFileInfo", (b"", []))[1] if k == "Translation"]
    pairs = set(struct.iter_unpack("<HH", translations[0])) if translations else set()
    if (0x0804, 936) not in pairs:
        fail("the translations do not name Chinese (0804) in code page 936")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.split("\n\n")[1])
    program = sys.argv[1]
    if len(sys.argv) == 3:
        version = sys.argv[2]
    else:
        top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")
        version = re.search(r"project\(Quennow VERSION ([0-9.]+)", open(top).read()).group(1)
    with tempfile.TemporaryDirectory() as folder:
        res = os.path.join(folder, "resources.res")
        subprocess.run(["x86_64-w64-mingw32-windres", "-i", program, "-O", "res", "-o", res], check=True)
        resources = read_res(res)
    check_icon(resources)
    check_manifest(resources)
    check_version(resources, version)
    print(f"{program}: icon, manifest and version {version} in place")


main()
