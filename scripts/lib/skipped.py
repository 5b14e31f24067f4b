"""skipped.py RESULTS: says why tests were skipped, one line per reason, from the JUnit file that ctest wrote.

ctest itself prints no more than "(Skipped)": the reason is in the test's own output, as the line after Google Test's
"Skipped", or as the last line that a script printed before it ended with its code for a skip.
"""

import collections
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line for line in output.splitlines() if line.strip()]
    for number, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped"):
            return lines[number + 1]
    return lines[-1] if lines else "no reason given"


def main(results):
    try:
        cases = ElementTree.parse(results).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError):
        return
    reasons = collections.Counter(
        reason(case.findtext("system-out") or "") for case in cases if case.find("skipped") is not None)
    for text, count in reasons.most_common():
        print(f"kestrum: {count} {'test' if count == 1 else 'tests'} skipped: {text}", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
