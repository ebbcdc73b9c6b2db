#!/usr/bin/env python3
"""A collection of applications for the batch benchmark: loose modules (two
to five of 2-60 KB), packed archives of three siblings, and one in ten with
its descriptor already there. Writes ROOT and ROOT.apps, a line per
application: its folder and the descriptor's path."""
import io
import os
import random
import sys
import zipfile

root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(12)
os.makedirs(root)
lines = []
for index in range(count):
    name = f"App{index}"
    folder = os.path.join(root, f"group{index // 100}", name)
    os.makedirs(folder)
    modules = [name] + [f"{name}-{n}" for n in range(1, rng.randint(2, 5))]
    if index % 2 == 0:
        for module in modules:
            with open(os.path.join(folder, module + ".cod"), "wb") as out:
                out.write(rng.randbytes(rng.randint(2_000, 60_000)))
        descriptor = os.path.join(folder, name + ".jad")
    else:
        packed = io.BytesIO()
        with zipfile.ZipFile(packed, "w", zipfile.ZIP_STORED) as archive:
            for member in (name, f"{name}-1", f"{name}-2"):
                archive.writestr(member + ".cod", rng.randbytes(rng.randint(41_000, 60_000)))
        with open(os.path.join(folder, name + ".cod"), "wb") as out:
            out.write(packed.getvalue())
        descriptor = os.path.join(folder, name, name + ".jad")
    if index % 20 in (4, 5):
        os.makedirs(os.path.dirname(descriptor), exist_ok=True)
        with open(descriptor, "w") as out:
            out.write("kept\n")
    lines.append(f"{folder}\t{descriptor}\n")
with open(root + ".apps", "w") as out:
    out.writelines(lines)
