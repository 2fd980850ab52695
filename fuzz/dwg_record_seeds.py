#!/usr/bin/python3
"""Seeds for dwg_record_fuzz: the object records of an R13 to 2000 DWG drawing (their data is not
compressed), each written as the release byte the target reads first and the record's bytes.
One record per type and size class, records of at most 4000 bytes. A record of an entity class
the target knows (CLASS_NAMES) gets the class number the target gives that class; the records of
other classes are left out. HATCH and object records are written a second time for the target's
other reading of them.

  fuzz/dwg_record_seeds.py ../shared/corpus/dwg/ldwg_example_2000.dwg /tmp/dwg-record-seeds
"""

import os
import struct
import sys

# The target's release list: AC1012, AC1014, AC1015, ...
RELEASE_INDEX = {b"AC1012": 0, b"AC1014": 1, b"AC1015": 2}
# The target numbers these classes 500, 501, ... (kClassNames of dwg_record_fuzz.cpp).
CLASS_NAMES = ["ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "HELIX", "LWPOLYLINE", "ACIDBLOCKREFERENCE", "MPOLYGON"]
# The first byte's top bit reads a HATCH record as an MPOLYGON and an object record's data as the
# hatch part of a hatch context object.
OTHER_READING = 0x80


class Bits:
    """A DWG bit stream, most significant bit first."""

    def __init__(self, data, at=0):
        self.d, self.p = data, at * 8

    def bits(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | ((self.d[self.p >> 3] >> (7 - (self.p & 7))) & 1)
            self.p += 1
        return v

    def rc(self):
        return self.bits(8)

    def bs(self):
        code = self.bits(2)
        if code == 0:
            low = self.rc()
            return low | (self.rc() << 8)
        if code == 1:
            return self.rc()
        return 0 if code == 2 else 256

    def tv(self):
        return bytes(self.rc() for _ in range(self.bs())).decode("latin-1").rstrip("\0")


def modular_char(b, p, signed):
    v, shift = 0, 0
    while True:
        c = b[p]
        p += 1
        if c & 0x80:
            v |= (c & 0x7F) << shift
            shift += 7
            continue
        if signed:
            v |= (c & 0x3F) << shift
            return (-v if c & 0x40 else v), p
        return v | ((c & 0x7F) << shift), p


def locators(d):
    count = struct.unpack_from("<I", d, 0x15)[0]
    out = {}
    for i in range(min(count, 6)):
        number, offset, size = struct.unpack_from("<BII", d, 0x19 + 9 * i)
        out[number] = (offset, size)
    return out


def class_names(d):
    """Class number to DXF name, from the classes section (after its sentinel, the size of the
    bit-coded class records)."""
    offset, _ = locators(d)[1]
    size = struct.unpack_from("<I", d, offset + 16)[0]
    b, end, out = Bits(d, offset + 20), (offset + 20 + size) * 8, {}
    while b.p + 8 < end:
        number = b.bs()
        b.bs()  # version
        b.tv()  # application
        b.tv()  # C++ class
        name = b.tv()
        b.bits(1)  # was a zombie
        b.bs()  # item class id
        out[number] = name.upper()
    return out


def renumbered(record, head, names):
    """The record with its class number replaced by the target's, or None for a class the target
    does not know. The type is a bit short at the start of the data; class numbers take the form of
    two raw bytes after the code 00."""
    if len(record) < head + 3:
        return record
    b = Bits(record, head)
    if b.bits(2) != 0:
        return record
    number = b.rc() | (b.rc() << 8)
    if number < 500:
        return record
    name = names.get(number)
    if name not in CLASS_NAMES:
        return None
    new = 500 + CLASS_NAMES.index(name)
    out = bytearray(record)
    w = Bits(out, head)
    w.p += 2
    for bit in range(16):
        value = ((new & 0xFF) if bit < 8 else (new >> 8)) >> (7 - bit % 8) & 1
        byte, shift = w.p >> 3, 7 - (w.p & 7)
        out[byte] = (out[byte] & ~(1 << shift)) | (value << shift)
        w.p += 1
    return bytes(out)


def record_offsets(d):
    offset, size = locators(d)[2]  # the handle map
    p, handle, at, out = offset, 0, 0, []
    while p < offset + size:
        part = struct.unpack_from(">H", d, p)[0]
        if part <= 2:
            break
        q, end = p + 2, p + part
        while q < end:
            dh, q = modular_char(d, q, False)
            do, q = modular_char(d, q, True)
            handle += dh
            at += do
            out.append(at)
        p = end + 2  # past the part's checksum
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    d = open(sys.argv[1], "rb").read()
    if d[:6] not in RELEASE_INDEX:
        sys.exit("dwg_record_seeds: needs an R13, R14 or 2000 drawing")
    os.makedirs(sys.argv[2], exist_ok=True)
    names = class_names(d)
    seen, n = set(), 0
    for at in record_offsets(d):
        if at + 4 > len(d):
            continue
        w = struct.unpack_from("<H", d, at)[0]
        size, head = w & 0x7FFF, 2
        if w & 0x8000:
            size |= (struct.unpack_from("<H", d, at + 2)[0] & 0x7FFF) << 15
            head = 4
        record = renumbered(d[at : at + head + size + 2], head, names)  # the size, the data and the checksum
        if record is None:
            continue
        key = (record[head : head + 3], len(record) // 64)
        if key in seen or len(record) > 4000:
            continue
        seen.add(key)
        with open(os.path.join(sys.argv[2], f"record-{n}"), "wb") as fh:
            fh.write(bytes([RELEASE_INDEX[d[:6]]]) + record)
        n += 1
        kind = Bits(record, head).bs() if len(record) >= head + 3 else None
        if kind in (78, 42, 72, 73, 79, 82):  # HATCH, then objects the target reads itself
            with open(os.path.join(sys.argv[2], f"record-{n}"), "wb") as fh:
                fh.write(bytes([RELEASE_INDEX[d[:6]] | OTHER_READING]) + record)
            n += 1
    print(f"{n} seeds in {sys.argv[2]}")


if __name__ == "__main__":
    main()
