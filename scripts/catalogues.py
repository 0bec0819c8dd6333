#!/usr/bin/env python3
"""Brings the two catalogues up to date with the sources, or checks them.

English is the source language of the documents, Chinese that of the backend's
messages, so each catalogue translates the texts written in the other language:
  zh_CN.ts  every text; a Chinese source text is its own translation
  en.ts     only the texts whose source is Chinese

Usage: catalogues.py [--check] [--lupdate PATH]
  (no option)  update src/translations/*.ts in place (lupdate, no vanished
               entries); a new text is left unfinished for a translator
  --check      update copies in a temporary folder and fail, listing them,
               when any text is unfinished or a catalogue is out of date
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGUES = {"zh_CN": "zh_CN.ts", "en": "en.ts"}


def has_cjk(text):
    return any("\u3000" <= ch <= "\u9fff" or "\uff00" <= ch <= "\uffef" for ch in text or "")


def run_lupdate(lupdate, ts_path, language):
    subprocess.run(
        [lupdate, "-silent", "-no-obsolete", "-locations", "none", "-recursive", os.path.join(ROOT, "src"),
         "-source-language", "en", "-target-language", language, "-ts", ts_path],
        check=True, cwd=ROOT)


def settle(ts_path, language):
    """Applies the rules above; returns (context, source) of unfinished texts."""
    tree = ET.parse(ts_path)
    unfinished = []
    for context in tree.getroot().findall("context"):
        name = context.findtext("name")
        for message in context.findall("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            chinese = has_cjk(source)
            if language == "en" and not chinese:
                context.remove(message)
                continue
            if language == "zh_CN" and chinese and translation.get("type") == "unfinished":
                translation.text = source
                del translation.attrib["type"]
            if translation.get("type") == "unfinished":
                unfinished.append((name, source))
        if not context.findall("message"):
            tree.getroot().remove(context)
    ET.indent(tree, space="    ") if hasattr(ET, "indent") else None
    with open(ts_path, "wb") as out:
        out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(out, encoding="utf-8", xml_declaration=False)
        out.write(b"\n")
    return unfinished


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--lupdate", default=shutil.which("lupdate") or "lupdate")
    args = parser.parse_args()
    folder = os.path.join(ROOT, "src", "translations")
    work = tempfile.mkdtemp(prefix="varel-catalogues-") if args.check else folder
    failed = False
    try:
        for language, file_name in CATALOGUES.items():
            original = os.path.join(folder, file_name)
            target = os.path.join(work, file_name)
            if args.check:
                if not os.path.exists(original):
                    print(f"{file_name}: missing")
                    failed = True
                    continue
                shutil.copy(original, target)
            run_lupdate(args.lupdate, target, language)
            unfinished = settle(target, language)
            if language != "en":
                # Back to lupdate's own layout, so that the file diffs and merges well.
                run_lupdate(args.lupdate, target, language)
            for context, source in unfinished:
                print(f"{file_name}: unfinished in {context}: {source!r}")
            failed = failed or bool(unfinished)
            if args.check:
                with open(original, "rb") as a, open(target, "rb") as b:
                    if a.read() != b.read():
                        print(f"{file_name}: out of date with the sources; run scripts/catalogues.py")
                        subprocess.run(["diff", "-u", original, target], check=False)
                        failed = True
    finally:
        if args.check:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
