#!/usr/bin/env python3
"""Writes a big drawing the way another program makes one: ezdxf's own R2018 drawing, N entities
(default 1,000,000), half LINEs and half CIRCLEs added to model space, saved by ezdxf.

    bench/make_ezdxf_dxf.py OUT.dxf [N]

Such a file carries what ezdxf writes beside the entities (its objects, classes, application
names), which Ovik keeps and merges back when it saves. bench/vs_ezdxf.sh converts it too.
"""
import random
import sys

import ezdxf


def main() -> None:
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = random.Random(7)

    def c() -> float:
        return round(rng.uniform(-50000.0, 50000.0), 4)

    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for e in range(n):
        if e % 2 == 0:
            msp.add_line((c(), c()), (c(), c()))
        else:
            msp.add_circle((c(), c()), abs(c()) / 100 + 1)
    doc.saveas(out)


if __name__ == "__main__":
    main()
