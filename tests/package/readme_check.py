#!/usr/bin/env python3
"""The README's part for owners holds true, word by word, of what is built.

Every command in its code blocks works where it stands: the package it
installs is the one the build makes, and the manual it opens is in the
package. Every file it names by the version (the zip, the installer) has
the version's name, and every file it says is beside the program is there.
Every line it quotes from the window's log is one the window says (the
places of a line written as N or ...).

    readme_check.py README ENGLISH_INC DEB PACKAGE_ROOT VERSION SOURCE_ROOT
"""
import pathlib
import re
import sys

readme, english_inc, deb, root, version, source = sys.argv[1:]
text = pathlib.Path(readme).read_text(encoding="utf-8")
owners = text.split("\n## For developers", 1)[0]
faults = []

# The commands of the code blocks (indented by four blanks).
commands = [line[4:] for line in owners.splitlines() if line.startswith("    ") and line[4:5] not in (" ", "")]
installs = [c for c in commands if c.startswith("sudo apt-get install ")]
if not installs:
    faults.append("the owners' part shows no install command")
for command in installs:
    named = command.split()[-1]
    if not named.startswith("./") or named[2:] != pathlib.Path(deb).name:
        faults.append(f"'{command}' names {named}, but the build makes ./{pathlib.Path(deb).name}")
for page in re.findall(r"`man (\S+)`", owners):
    if not list(pathlib.Path(root, "usr/share/man").glob(f"man*/{page}.*")):
        faults.append(f"`man {page}`: the package holds no manual page {page}")

# Files named with the version, and the files beside the program.
for name in re.findall(r"`(zemt-riro-firmware-updater[^`]*)`", owners):
    if "0." in name and f"-{version}-" not in name and f"_{version}_" not in name:
        faults.append(f"`{name}` does not carry the version {version}")
for beside in re.findall(r"`(README-windows\.txt)`", owners):
    if not pathlib.Path(source, "packaging/windows", beside).is_file():
        faults.append(f"`{beside}` is not among the files the zip ships")

# The catalogue's English: each entry as a pattern in which a place matches
# any words, and as an example with each place filled.
source_text = pathlib.Path(english_inc).read_text(encoding="utf-8")
entries = []
for match in re.finditer(r'ZEMT_MESSAGE\(\w+,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)', source_text):
    literal = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1)))
    literal = literal.replace('\\"', '"').replace("\\\\", "\\")
    pieces = re.split(r"\{[a-z]+\}", literal)
    entries.append((re.compile(".+".join(re.escape(p) for p in pieces)), "x".join(pieces)))


def said(quoted):
    """Whether the window says the quoted line, or a line that begins so:
    the README writes a place as N or ..., or gives an example of it."""
    parts = re.split(r"…|(?<=[ (])N(?=[ )])", quoted)
    probe = re.compile(".+".join(re.escape(p) for p in parts))
    return any(pattern.fullmatch(quoted) or probe.match(example) for pattern, example in entries)


table = [line for line in owners.splitlines() if line.startswith("| `")]
quoted_lines = []
for row in table:
    first = row.split(" | ")[0]
    quoted_lines += re.findall(r"`([^`]+)`", first)
if len(quoted_lines) < 20:
    faults.append(f"only {len(quoted_lines)} quoted log lines found: the tables' layout changed")
for quoted in quoted_lines:
    if not said(quoted.rstrip()):
        faults.append(f"the README quotes a line the window never says: {quoted}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
