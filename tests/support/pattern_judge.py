"""Values around the counted bounds of XSD patterns, each with the verdict of xmlschema, whose regular expressions
owe nothing to libxml2's.

Reads a JSON array of patterns on stdin and writes, for each, an array of [value, accepted]. The values come from
walks through the pattern with each repetition one below, at and one above its bounds, and from splices of two
walks, the first cut after any character and the second resumed at any: a matcher that confuses the repetitions of
an alternation takes such mixtures for values.
"""

import json
import random
import sys
from xml.sax.saxutils import quoteattr

import xmlschema
from elementpath.regex import translate_pattern

try:
    from re import _constants as sre, _parser as sre_parse
except ImportError:  # before Python 3.11
    import sre_constants as sre
    import sre_parse

WALKS = 40
SPLICED_PAIRS = 60
CUTS_OF_A_LONG_WALK = 6
SHORT_WALK = 12


def usable(code):
    """Whether the character can stand in an XML element as it is."""
    return code in (0x9, 0xA) or 0x20 <= code < 0x7F or 0xA0 <= code < 0xD800 or 0xE000 <= code < 0xFFFE


class Walker:
    def __init__(self, tree, rng):
        self.tree = tree
        self.rng = rng

    def walk(self):
        return "".join(self.sequence(self.tree))

    def sequence(self, items):
        for op, arg in items:
            yield from self.item(op, arg)

    def item(self, op, arg):
        if op is sre.LITERAL:
            yield chr(arg)
        elif op is sre.ANY:
            yield "x"
        elif op is sre.IN:
            yield self.member(arg)
        elif op is sre.BRANCH:
            yield from self.sequence(self.rng.choice(arg[1]))
        elif op is sre.SUBPATTERN:
            yield from self.sequence(arg[-1])
        elif op in (sre.MAX_REPEAT, sre.MIN_REPEAT):
            least, most, body = arg
            if most == sre.MAXREPEAT:
                most = least + 2
            counts = {least - 1, least, least + 1, most - 1, most, most + 1} | set(range(least, min(most, least + 3) + 1))
            for _ in range(self.rng.choice(sorted(count for count in counts if count >= 0))):
                yield from self.sequence(body)
        elif op is sre.NOT_LITERAL:
            yield "#" if arg != ord("#") else "%"
        # Anchors and look-arounds of the translation consume nothing.

    def member(self, items):
        codes = []
        for op, arg in items:
            if op is sre.NEGATE:
                return self.rng.choice("#%~é")
            if op is sre.LITERAL:
                codes.append(arg)
            elif op is sre.RANGE:
                codes += [arg[0], arg[1], self.rng.randint(arg[0], arg[1])]
            elif op is sre.CATEGORY:
                codes += [ord("5"), ord("a"), ord(" ")]
        codes = [code for code in codes if usable(code)] or [ord("x")]
        return chr(self.rng.choice(codes))


def cuts(text, rng):
    if len(text) <= SHORT_WALK:
        return range(len(text) + 1)
    return sorted({0, 1, len(text) - 1, len(text)} | {rng.randint(0, len(text)) for _ in range(CUTS_OF_A_LONG_WALK)})


def values(pattern):
    rng = random.Random(pattern)
    python = translate_pattern(pattern, back_references=False, lazy_quantifiers=False, anchors=False)
    walker = Walker(sre_parse.parse(python), rng)
    walks = sorted({walker.walk() for _ in range(WALKS)})
    found = set(walks)
    for _ in range(SPLICED_PAIRS):
        first, second = rng.choice(walks), rng.choice(walks)
        for i in cuts(first, rng):
            for j in cuts(second, rng):
                found.add(first[:i] + second[j:])
    return sorted(value for value in found if all(usable(ord(c)) for c in value))


def judged(pattern):
    schema = xmlschema.XMLSchema10(
        '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:simpleType name="T">'
        '<xs:restriction base="xs:string"><xs:pattern value=%s/></xs:restriction></xs:simpleType></xs:schema>'
        % quoteattr(pattern))
    kind = schema.types["T"]
    return [[value, kind.is_valid(value)] for value in values(pattern)]


json.dump([judged(pattern) for pattern in json.load(sys.stdin)], sys.stdout, ensure_ascii=False)
