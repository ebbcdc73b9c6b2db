"""Writes the two benchmark archives with Info-ZIP's zip, unless they exist.

small.zip: 12 members of .cod-like binary data, about 700 KB in all,
compressible as compiled code is. large.zip: 200 MB in 60 KB members, half
random bytes and half repetitive records, so deflate gains little.
stored.zip: the same members stored, an archive of about 210 MB, to show
that memory stays flat however large the archive.
Usage: make_archives.py FOLDER
"""
import pathlib
import random
import shutil
import subprocess
import sys


def cod_like(rng, size):
    """Headers, a growing offset table, a pool of identifiers, some noise."""
    words = [b"net_rim_", b"cldc", b"Screen", b"invoke", b"java/lang/", b"String", b"Vector", b"length"]
    out = bytearray(b"\xde\xc0\xff\xee" + size.to_bytes(4, "little"))
    offset = 0
    while len(out) < size:
        kind = rng.random()
        if kind < 0.5:
            offset += rng.randint(1, 40)
            out += offset.to_bytes(4, "little") + rng.choice(words)[:4]
        elif kind < 0.85:
            out += rng.choice(words) + rng.choice(words) + b"\x00"
        else:
            out += rng.randbytes(16)
    return bytes(out[:size])


def mixed(rng, size):
    half = size // 2
    record = b"record %08d field=%d;" % (rng.randint(0, 10**8), rng.randint(0, 99))
    return rng.randbytes(half) + (record * (size // len(record) + 1))[: size - half]


def write_tree(folder, files):
    for name, content in files:
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)


def zip_tree(folder, archive, *options):
    subprocess.run(["zip", "-q", *options, "-r", str(archive.resolve()), "."], cwd=folder, check=True)


def main():
    work = pathlib.Path(sys.argv[1])
    rng = random.Random(2024)
    small, large = work / "small.zip", work / "large.zip"
    if not small.exists():
        sizes = [rng.randint(30_000, 90_000) for _ in range(12)]
        names = ["App.cod"] + [f"App-{i}.cod" for i in range(1, 12)]
        write_tree(work / "small", [(n, cod_like(rng, s)) for n, s in zip(names, sizes)])
        zip_tree(work / "small", small)
        shutil.rmtree(work / "small")
    stored = work / "stored.zip"
    if not large.exists() or not stored.exists():
        member = 60 * 1024
        count = 200 * 1024 * 1024 // member
        write_tree(work / "large", [(f"d{i % 10}/m{i:05d}.bin", mixed(rng, member)) for i in range(count)])
        zip_tree(work / "large", large)
        zip_tree(work / "large", stored, "-0")
        shutil.rmtree(work / "large")


if __name__ == "__main__":
    main()
