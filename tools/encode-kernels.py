#!/usr/bin/env python3
"""Writes the application's GPU kernels into their filters as standard base64.

Each kernel is edited as app/modules/filters/kernels/<Class>.glsl. The filter's source
app/modules/filters/<Class>.cpp holds the encoded text between the lines
"// kernel-base64-begin" and "// kernel-base64-end"; this tool rewrites that span. Run it after
editing a kernel; test_vexel_filter_kernel_text fails while a filter carries an older text.

    tools/encode-kernels.py            rewrite every filter whose kernel changed
    tools/encode-kernels.py --check    only report the ones that differ (exit status 1)
"""
import base64
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FILTERS = ROOT / "app" / "modules" / "filters"
BEGIN = "// kernel-base64-begin"
END = "// kernel-base64-end"
WIDTH = 96


def encoded_lines(text, indent):
    data = base64.b64encode(text.encode("utf-8")).decode("ascii")
    return [f'{indent}"{data[i:i + WIDTH]}"' for i in range(0, len(data), WIDTH)]


def rewrite(source, kernel_text):
    lines = source.split("\n")
    try:
        begin = next(i for i, l in enumerate(lines) if l.strip() == BEGIN)
        end = next(i for i, l in enumerate(lines) if l.strip() == END)
    except StopIteration:
        return None
    indent = lines[begin][: len(lines[begin]) - len(lines[begin].lstrip())]
    return "\n".join(lines[: begin + 1] + encoded_lines(kernel_text, indent) + lines[end:])


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for kernel in sorted((FILTERS / "kernels").glob("*.glsl")):
        cpp = FILTERS / (kernel.stem + ".cpp")
        if not cpp.exists():
            print(f"{cpp.relative_to(ROOT)}: missing", file=sys.stderr)
            stale.append(cpp)
            continue
        source = cpp.read_text()
        updated = rewrite(source, kernel.read_text())
        if updated is None:
            print(f"{cpp.relative_to(ROOT)}: no {BEGIN} / {END} span", file=sys.stderr)
            stale.append(cpp)
            continue
        if updated != source:
            stale.append(cpp)
            if not check:
                cpp.write_text(updated)
                print(f"wrote {cpp.relative_to(ROOT)}")
    if check and stale:
        for cpp in stale:
            print(f"{cpp.relative_to(ROOT)}: kernel text differs", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
