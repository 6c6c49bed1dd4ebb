"""Writes the inputs made to cost without end, into the folder given: what
scripts/bench.sh runs the tool on, each to be refused within its bounds."""
import struct, sys

out = sys.argv[1]

# An RLE8 bitmap whose stream ends at once, padded to a kilobyte.
def bmp_rle(width, height):
    stream = bytes([0, 1])  # end of bitmap at once
    palette = bytes([0,0,0,0, 255,255,255,0])
    off = 14 + 40 + len(palette)
    hdr = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, len(stream), 2835, 2835, 2, 0)
    data = b'BM' + struct.pack('<IHHI', off + len(stream), 0, 0, off) + hdr + palette + stream
    return data + bytes(1024 - len(data))  # a 1 KB file

class Bits:
    def __init__(self): self.out = bytearray(); self.acc = 0; self.n = 0
    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1); self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF: self.out.append(0)
                self.acc = 0; self.n = 0
    def flush(self):
        while self.n: self.put(1, 1)
        return bytes(self.out)

def seg(code, payload): return bytes([0xFF, code]) + struct.pack('>H', len(payload) + 2) + payload

# A progressive greyscale JPEG that brings every AC coefficient bit by bit,
# 883 scans of empty bands: each costs a pass over all blocks.
def jpeg_scans(width, height):
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    parts = [b'\xFF\xD8', seg(0xDB, bytes([0]) + bytes([1] * 64)),
             seg(0xC2, struct.pack('>BHHB', 8, height, width, 1) + bytes([1, 0x11, 0])),
             seg(0xC4, bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0])),
             seg(0xC4, bytes([0x10]) + bytes([0, 0, 0, 15] + [0] * 12) + bytes(r << 4 for r in range(15)))]
    def sos(ss, se, ah, al): return seg(0xDA, bytes([1, 1, 0x00, ss, se, (ah << 4) | al]))
    # DC: category 0 for every block, one bit each.
    b = Bits()
    for _ in range(blocks): b.put(0, 1)
    parts += [sos(0, 0, 0, 0), b.flush()]
    # AC: every band of one coefficient brought bit by bit, all as end-of-band runs.
    runs = Bits()
    left = blocks
    while left:
        run = min(left, 32767); r = run.bit_length() - 1
        runs.put(r, 4); runs.put(run - (1 << r), r); left -= run
    ac = runs.flush()
    for k in range(1, 64):
        parts += [sos(k, k, 0, 13), ac]
        for al in range(12, -1, -1):
            parts += [sos(k, k, al + 1, al), ac]
    parts.append(b'\xFF\xD9')
    return b''.join(parts)

open(f'{out}/rle-1x268435456.bmp', 'wb').write(bmp_rle(1, 268435456))
open(f'{out}/rle-300000000x1.bmp', 'wb').write(bmp_rle(300000000, 1))
open(f'{out}/progressive-9200x9200-883-scans.jpg', 'wb').write(jpeg_scans(9200, 9200))
with open(f'{out}/field-16MB.txt', 'wb') as f: f.write(b'1\t2\n' + b'x' * (16 * 1024 * 1024 - 5) + b'\n')
with open(f'{out}/field-100MB.txt', 'wb') as f: f.write(b'x' * 100000000 + b'\n')
