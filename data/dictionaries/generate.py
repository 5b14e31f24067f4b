"""Writes the dataset dictionaries of every manual version: generate.py TABLE TEMPLATES-FOLDER.

The table describes its own format.
"""

import sys
from dataclasses import dataclass, field
from pathlib import Path
from xml.etree import ElementTree as xml

MANUALS = ["vm30", "vm40", "vm50", "vm50a", "vm60"]
FILES = {"NFeDataSets.xml": "*", "NFeDataSets_Exportacao.xml": "*+"}  # with the marks that write an empty tag
HANDLE, MASTER_HANDLE, HANDLE_SIZE = "handle", "masterHandle", "10"


@dataclass
class Field:
    name: str
    sizes: dict  # by manual, marks included
    kind: str
    places: list = field(default_factory=list)  # in REC, as (manuals, "id=position")


@dataclass
class Group:
    name: str
    manuals: list
    master: str
    fields: list = field(default_factory=list)


def manuals_between(first, last):
    return MANUALS[MANUALS.index(first) : MANUALS.index(last) + 1]


def read_field(name, *columns):
    sizes = {manual: size for manual, size in zip(MANUALS, columns[: len(MANUALS)], strict=True) if size != "-"}
    (kind,) = columns[len(MANUALS) :] or ["element"]
    if kind not in ("element", "attribute", "invisible") or not all(s.rstrip("*+").isdigit() for s in sizes.values()):
        raise ValueError("bad size or kind")
    return Field(name, sizes, kind)


class Table:
    def __init__(self, path):
        self.groups = []
        self.fields = {}
        self.record = None  # the REC record being read: its manuals, id and last position
        for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
            try:
                if words := line.partition("#")[0].split():
                    self.read_row(words)
            except (ValueError, KeyError, IndexError) as error:
                sys.exit(f"{path}:{number}: {error!r}")

    def read_row(self, words):
        if words[0] == "group":
            self.groups.append(Group(words[1], manuals_between(words[2], MANUALS[-1]), "".join(words[3:])))
            self.record = None
        elif words[0] == "rec":
            ends = words[1].split("-")
            self.record = (manuals_between(ends[0], ends[-1]), words[2], 1)
            self.place_in_record(words[3:])
        elif self.record:
            self.place_in_record(words)
        elif words[0].upper() in self.fields:
            raise ValueError("repeated field")
        else:
            self.fields[words[0].upper()] = entry = read_field(*words)
            self.groups[-1].fields.append(entry)

    def place_in_record(self, names):
        manuals, record_id, position = self.record
        for name in names:
            position += 1
            if name != "-":
                self.fields[name.upper()].places.append((manuals, f"{record_id}={position}"))
        self.record = (manuals, record_id, position)


def field_attributes(entry, manual, empty_tag_marks):
    size = entry.sizes[manual]
    attributes = {
        "nome": entry.name,
        "tamanho": size.rstrip("*+"),
        "tpnode": "atributo" if entry.kind == "attribute" else "elemento",
        "visible": "n" if entry.kind == "invisible" else "s",
        "escape": "s",
    }
    if size[-1] in empty_tag_marks:
        attributes["tagvazia"] = "s"
    if places := [place for manuals, place in entry.places if manual in manuals]:
        attributes["rec"] = ",".join(places)
    return attributes


def add_group(root, group, manual, empty_tag_marks):
    element = xml.SubElement(root, group.name)
    fields, link = xml.SubElement(element, "campos"), xml.SubElement(element, "ligacao")
    xml.SubElement(fields, "campo", nome=HANDLE, tamanho=HANDLE_SIZE)
    if group.master:
        xml.SubElement(fields, "campo", nome=MASTER_HANDLE, tamanho=HANDLE_SIZE)
        link.attrib.update(mastersource=group.master, masterfield=HANDLE, keyfield=MASTER_HANDLE)
    for entry in group.fields:
        if manual in entry.sizes:
            xml.SubElement(fields, "campo", field_attributes(entry, manual, empty_tag_marks))


def main(table_path, templates):
    table = Table(table_path)
    for manual in MANUALS:
        folder = Path(templates, manual, "Conversor")
        folder.mkdir(parents=True, exist_ok=True)
        for file_name, empty_tag_marks in FILES.items():
            root = xml.Element("datasets")
            for group in table.groups:
                if manual in group.manuals:
                    add_group(root, group, manual, empty_tag_marks)
            xml.indent(root)
            xml.ElementTree(root).write(folder / file_name, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
