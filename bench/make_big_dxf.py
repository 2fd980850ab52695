#!/usr/bin/env python3
"""Writes the big test drawing as a minimal text DXF: N entities (default 1,000,000), half LINEs,
half CIRCLEs, on a dozen layers, with handles, owners and subclass markers.

    bench/make_big_dxf.py OUT.dxf [N]

Turn it into a complete R2018 drawing (tables, objects) in text and binary with
    ovik-cli convert OUT.dxf big.dxf ; ovik-cli convert OUT.dxf big-bin.dxf --binary
(bench/vs_ezdxf.sh does both).
"""
import random
import sys


def main() -> None:
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = random.Random(7)

    def c() -> str:
        return repr(round(rng.uniform(-50000.0, 50000.0), 4))

    with open(out, "w", newline="") as f:
        w = f.write
        w("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n  9\r\n$HANDSEED\r\n  5\r\n"
          f"{0x100 + n:X}\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n")
        for e in range(n):
            layer = rng.randrange(12)
            head = f"  5\r\n{0x100 + e:X}\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nLAYER_{layer}\r\n"
            if e % 2 == 0:
                w(f"  0\r\nLINE\r\n{head}100\r\nAcDbLine\r\n 10\r\n{c()}\r\n 20\r\n{c()}\r\n 30\r\n0.0\r\n"
                  f" 11\r\n{c()}\r\n 21\r\n{c()}\r\n 31\r\n0.0\r\n")
            else:
                w(f"  0\r\nCIRCLE\r\n{head}100\r\nAcDbCircle\r\n 10\r\n{c()}\r\n 20\r\n{c()}\r\n 30\r\n0.0\r\n"
                  f" 40\r\n{abs(float(c())) / 100 + 1!r}\r\n")
        w("  0\r\nENDSEC\r\n  0\r\nEOF\r\n")


if __name__ == "__main__":
    main()
