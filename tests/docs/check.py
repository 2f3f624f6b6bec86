#!/usr/bin/env python3
"""The documentation's checks: every relative link and picture in the README and the guides
(and the other Markdown files of the tree) names a file that is there, and a heading of it
where the link has an anchor; the README's quick start is the two commands; the manual pages
of the two programs share one header title. Prints one line per fault and exits 1 on any.

    tests/docs/check.py [ROOT]     (ROOT: the source tree, the one above tests/ by default)
"""
import re
import shlex
import sys
from pathlib import Path

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
QUICK_START = ["scripts/run.sh", "scripts/test.sh"]
MANUAL_PAGES = ["x11/mirukiwa.6.in", "wayland/mirukiwa-wayland.6.in"]

# [text](target) and ![alt](target); the target ends at a blank or the closing parenthesis.
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(text):
    """The lines outside fenced and indented code, with inline code taken out."""
    inside = False
    previous_blank = True
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        indented_code = previous_blank and line.startswith("    ") and not line.lstrip().startswith(("-", "|"))
        previous_blank = not line.strip() or (previous_blank and indented_code)
        if inside or indented_code:
            continue
        yield number, re.sub(r"`[^`]*`", "", line)


def anchors(path):
    """The anchors that a Markdown renderer gives the file's headings: lower case, punctuation
    dropped, blanks as hyphens, a repeated one numbered."""
    seen = {}
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        yield slug if count == 0 else f"{slug}-{count}"


def link_faults(path):
    for number, line in prose_lines(path.read_text(encoding="utf-8")):
        for target in LINK.findall(line):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue  # a web address or mail, not a file of the tree
            file_part, _, anchor = target.partition("#")
            linked = (path.parent / file_part).resolve() if file_part else path
            where = f"{path.relative_to(ROOT)}:{number}"
            if not linked.exists():
                yield f"{where}: '{target}' names no file"
            elif anchor and (linked.suffix != ".md" or anchor not in set(anchors(linked))):
                yield f"{where}: '{target}' names no heading of {linked.name}"


def quick_start_faults():
    """The first code block under the README's "Build and test": the two commands, nothing else
    (a comment after each is free)."""
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    section = re.search(r"^## Build and test\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        yield "README.md: no section 'Build and test'"
        return
    block = re.search(r"((?:^    .*\n)+)", section.group(1), re.M)
    commands = [line.split("#")[0].strip() for line in block.group(1).splitlines()] if block else []
    if commands != QUICK_START:
        yield f"README.md: the quick start is {commands}, not {QUICK_START}"


def manual_page_faults():
    titles = {}
    for page in MANUAL_PAGES:
        header = next(line for line in (ROOT / page).read_text().splitlines() if line.startswith(".TH "))
        fields = shlex.split(header)
        titles[page] = fields[5] if len(fields) > 5 else ""
    if len(set(titles.values())) != 1:
        yield f"the manual pages' header titles differ: {titles}"


def main():
    # The project's own pages: not those of the packages that a test installs under tests/.
    files = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md")),
             *sorted(path for path in (ROOT / "tests").glob("**/*.md")
                     if "node_modules" not in path.relative_to(ROOT).parts)]
    faults = [fault for path in files for fault in link_faults(path)]
    faults += list(quick_start_faults()) + list(manual_page_faults())
    for fault in faults:
        print(fault)
    links = sum(len(LINK.findall(line)) for path in files
                for _, line in prose_lines(path.read_text(encoding="utf-8")))
    print(f"docs check: {len(files)} files, {links} links and pictures, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
