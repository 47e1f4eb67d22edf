#!/usr/bin/env python3
"""Writes the panel files of the start-up benchmark's image case into OUT_DIR:

  images.json  4 panels; the first has 20 buttons, each showing a picture of its own
               (img_01.png ... img_20.png, 5000 x 5000 pixels, RGB, each a different pattern)
  plain.json   the same panels and buttons without pictures: the peer

Usage: image_panels.py OUT_DIR [SIDE]   (SIDE: the pictures' width and height, default 5000)
"""
import json
import os
import struct
import sys
import uuid
import zlib


def png(path, side, seed):
    # Each row is its own colour ramp, so the decoder inflates and unfilters real data rather than
    # one repeated row.
    raw = bytearray()
    for y in range(side):
        r = (seed * 37 + y * 255 // side) % 256
        g = (seed * 91 + (side - y) * 255 // side) % 256
        cell = bytes((r, g, (seed * 13) % 256))
        step = bytes(((r + 64) % 256, g, (seed * 13 + 128) % 256))
        raw += b"\0" + (cell * 50 + step * 50) * (side // 100) + cell * (side % 100)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        out.write(chunk(b"IEND", b""))


def button(i, image):
    return {
        "id": str(uuid.UUID(int=i + 1)),
        "label": "Picture %d" % (i + 1),
        "output": "Picture %d" % (i + 1),
        "imagePath": image,
        "x": 20.0 + (i % 4) * 85.0,
        "y": 20.0 + (i // 4) * 70.0,
        "width": 80.0,
        "height": 60.0,
        "colorHex": "#e2e8f0",
        "textColorHex": "#1e293b",
        "fontSize": None,
        "cornerRadius": None,
    }


def panels(images):
    result = []
    for p in range(4):
        buttons = [button(100 * p + i, images[i] if p == 0 and images else None) for i in range(20 if p == 0 else 4)]
        result.append({"id": str(uuid.UUID(int=1000 + p)), "title": "Panel %d" % (p + 1),
                       "accentHex": "#3b82f6", "buttons": buttons})
    return result


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    side = int(sys.argv[2]) if len(sys.argv) == 3 else 5000
    os.makedirs(out, exist_ok=True)
    images = []
    for i in range(20):
        path = os.path.join(out, "img_%02d.png" % (i + 1))
        if not os.path.exists(path):
            png(path, side, i + 1)
        images.append(path)
    with open(os.path.join(out, "images.json"), "w") as f:
        json.dump(panels(images), f, indent=2)
    with open(os.path.join(out, "plain.json"), "w") as f:
        json.dump(panels(None), f, indent=2)


if __name__ == "__main__":
    main()
