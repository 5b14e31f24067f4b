"""install_stage.py STAGE RUNTIME: copies the build's files into the host program's folder.

A file that someone has edited since it was installed is left alone. The manifest remembers what was installed.
"""

import hashlib
import json
import shutil
import sys
from pathlib import Path


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def replace(source, target):
    # Renaming lets a running program keep its old file.
    draft = target.with_name(f".{target.name}.new")
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy(source, draft)
    draft.replace(target)


def link_folders(stage, runtime):
    # Whatever stands in a link's place is someone's own copy of the folder.
    for source in stage.rglob("*"):
        target = runtime / source.relative_to(stage)
        if source.is_symlink() and source.is_dir() and not (target.is_symlink() or target.exists()):
            target.symlink_to(source.readlink())


def install(stage, runtime):
    manifest = runtime / ".installed.json"
    installed = json.loads(manifest.read_text()) if manifest.exists() else {}
    for source in sorted(path for path in stage.rglob("*") if path.is_file()):
        name = str(source.relative_to(stage))
        target = runtime / name
        wanted = digest(source)
        present = digest(target) if target.exists() else None
        if present not in (None, wanted, installed.get(name)):
            if wanted != installed.get(name):
                print(f"kestrum: keeping your {target}; the new version is {source}", file=sys.stderr)
            continue
        if present != wanted:
            replace(source, target)
        installed[name] = wanted
    manifest.write_text(json.dumps(installed, indent=0))
    link_folders(stage, runtime)


if __name__ == "__main__":
    install(Path(sys.argv[1]), Path(sys.argv[2]))
