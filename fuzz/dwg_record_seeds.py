#!/usr/bin/python3
"""Seeds for dwg_record_fuzz: the object records of an R13 to 2000 DWG drawing (their data is not
compressed), each written as the release byte the target reads first and the record's bytes.
One record per type and size class, records of at most 4000 bytes.

  fuzz/dwg_record_seeds.py ../shared/corpus/dwg/ldwg_example_2000.dwg /tmp/dwg-record-seeds
"""

import os
import struct
import sys

# The target's release list: AC1012, AC1014, AC1015, ...
RELEASE_INDEX = {b"AC1012": 0, b"AC1014": 1, b"AC1015": 2}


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


def record_offsets(d):
    count = struct.unpack_from("<I", d, 0x15)[0]
    locators = {}
    for i in range(min(count, 6)):
        number, offset, size = struct.unpack_from("<BII", d, 0x19 + 9 * i)
        locators[number] = (offset, size)
    offset, size = locators[2]  # the handle map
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
    seen, n = set(), 0
    for at in record_offsets(d):
        if at + 4 > len(d):
            continue
        w = struct.unpack_from("<H", d, at)[0]
        size, head = w & 0x7FFF, 2
        if w & 0x8000:
            size |= (struct.unpack_from("<H", d, at + 2)[0] & 0x7FFF) << 15
            head = 4
        record = d[at : at + head + size + 2]  # the size, the data and the checksum
        key = (record[head : head + 2], len(record) // 64)
        if key in seen or len(record) > 4000:
            continue
        seen.add(key)
        with open(os.path.join(sys.argv[2], f"record-{n}"), "wb") as fh:
            fh.write(bytes([RELEASE_INDEX[d[:6]]]) + record)
        n += 1
    print(f"{n} seeds in {sys.argv[2]}")


if __name__ == "__main__":
    main()
