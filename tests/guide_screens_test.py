#!/usr/bin/env python3
"""The Windows guides show the program as it is: every console screen of a guide is what a menu
session writes, and every command shown writes what the guide says it does.

A screen is a <pre> block; what the operator types is in <b>, and at a console its Enter ends the
line, so the typed text and its line end are taken out before the screen is looked for in the
piped session's output. A block that begins with a command (<b>workreg ...</b>) is run instead,
command by command in one folder, in Russian, each command's output compared whole.

Usage: guide_screens_test.py WORKREG GUIDE...
"""
import html
import os
import re
import subprocess
import sys
import tempfile

RECORDS = [["1 500,50", "Кирпич", "Кладка", "ООО Ромашка", "Иванов"],
           ["98000", "Бетон", "Фундамент", "ИП Петров", "Сидорова"]]

# Piped, each answer is one word, and no key is waited for; the screens do not depend on what is
# typed. A piped name is CP866 bytes, which a Linux file system keeps as they are, hence Latin.
SESSION = "\n".join(["6", "reestr.dat", "4",
                     "1", "1500,50", "Кирпич", "Кладка", "ООО_Ромашка", "Иванов",
                     "2", "2", "98000", "Бетон", "Фундамент", "ИП_Петров", "Сидорова",
                     "3", "1", "5", "reestr.dat", "6", "reestr.dat", "0", ""])


def run(program, arguments, folder, stdin=b""):
    environment = dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="ru",
                       PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep
                       + os.environ.get("PATH", ""))
    return subprocess.run(arguments, cwd=folder, input=stdin, capture_output=True,
                          env=environment, start_new_session=True, check=False)


def blocks(guide):
    text = open(guide, encoding="utf-8").read()
    return [html.unescape(block) for block in re.findall(r"<pre>\n(.*?)</pre>", text, re.S)]


def screen_failures(guide, block, transcript):
    screen = re.sub(r"<b>[^<]*</b>\n?", "", block).removesuffix("\n")
    if screen in transcript:
        return []
    return [f"{guide}: a screen the session does not show:\n{screen}"]


def command_failures(guide, block, program, folder):
    failures = []
    for command, expected in re.findall(r"<b>([^<]*)</b>\n((?:[^<]*\n)*?)(?=<b>|\n?$)", block):
        done = run(program, ["sh", "-c", command], folder)
        output = done.stdout.decode("utf-8")
        if done.returncode != 0 or output.rstrip("\n") != expected.rstrip("\n"):
            failures.append(f"{guide}: {command} (status {done.returncode}) wrote:\n{output}"
                            f"{done.stderr.decode('utf-8')}where the guide shows:\n{expected}")
    return failures


def main():
    program, guides = os.path.abspath(sys.argv[1]), sys.argv[2:]
    failures = []
    for guide in guides:
        with tempfile.TemporaryDirectory() as folder:
            for record in RECORDS:
                run(program, [program, "add", "reestr.dat", *record], folder)
            transcript = run(program, [program], folder,
                             SESSION.encode("cp866")).stdout.decode("cp866")
        with tempfile.TemporaryDirectory() as folder:
            for record in RECORDS:
                run(program, [program, "add", "реестр.dat", *record], folder)
            run(program, [program, "set", "реестр.dat", "2", "sum=98 000"], folder)
            for block in blocks(guide):
                if block.startswith("<b>workreg "):
                    failures += command_failures(guide, block, program, folder)
                else:
                    failures += screen_failures(guide, block, transcript)
    print("\n".join(failures) or f"every screen and command of {len(guides)} guides as shown")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
