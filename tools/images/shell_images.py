#!/usr/bin/env python3
"""Draws the main program's tool-bar strips and icon (resources/Vamber/*.png): one button-wide
picture per command, a coloured tile with a short label in a small pixel font. Run it after
changing a tool bar's buttons; the pictures are plain PNG files without outside libraries."""
import os
import struct
import sys
import zlib

FONT = {  # 3x5 glyphs, rows top to bottom, bit 2 the left column
    'A': [2, 5, 7, 5, 5], 'B': [6, 5, 6, 5, 6], 'C': [3, 4, 4, 4, 3], 'D': [6, 5, 5, 5, 6],
    'E': [7, 4, 6, 4, 7], 'F': [7, 4, 6, 4, 4], 'G': [3, 4, 5, 5, 3], 'H': [5, 5, 7, 5, 5],
    'I': [7, 2, 2, 2, 7], 'J': [1, 1, 1, 5, 2], 'K': [5, 5, 6, 5, 5], 'L': [4, 4, 4, 4, 7],
    'M': [5, 7, 7, 5, 5], 'N': [6, 5, 5, 5, 5], 'O': [2, 5, 5, 5, 2], 'P': [6, 5, 6, 4, 4],
    'Q': [2, 5, 5, 6, 3], 'R': [6, 5, 6, 5, 5], 'S': [3, 4, 2, 1, 6], 'T': [7, 2, 2, 2, 2],
    'U': [5, 5, 5, 5, 7], 'V': [5, 5, 5, 5, 2], 'W': [5, 5, 7, 7, 5], 'X': [5, 5, 2, 5, 5],
    'Y': [5, 5, 2, 2, 2], 'Z': [7, 1, 2, 4, 7], '+': [0, 2, 7, 2, 0], '-': [0, 0, 7, 0, 0],
    '=': [0, 7, 0, 7, 0], '?': [6, 1, 2, 0, 2], '2': [6, 1, 2, 4, 7],
}

LABELS = {
    32813: ('LAB', 'test'), 32814: ('FLD', 'test'), 32911: ('DEV', 'test'), 32854: ('SPI', 'test'),
    33001: ('ECG', 'test'), 57601: ('OPN', 'file'), 57603: ('SAV', 'file'), 57609: ('PRV', 'file'),
    57607: ('PRN', 'file'), 32818: ('TXT', 'file'), 32989: ('AT', 'eval'), 32783: ('CV', 'calib'),
    32784: ('CG', 'calib'), 32821: ('AMB', 'calib'), 32816: ('ZF', 'calib'), 32817: ('ZG', 'calib'),
    57664: ('?', 'help'), 32938: ('Y+', 'view'), 32939: ('Y-', 'view'), 32940: ('X+', 'view'),
    32941: ('X-', 'view'), 32950: ('X=', 'view'), 32955: ('SC', 'view'), 32974: ('ST', 'view'),
    32979: ('SX', 'view'), 32773: ('GO', 'run'), 32804: ('TS', 'run'), 32789: ('STP', 'stop'),
    32994: ('NXT', 'run'), 32835: ('EV', 'eval'), 32852: ('ERG', 'run'), 32945: ('LST', 'run'),
    32907: ('GET', 'test'), 32947: ('WIN', 'view'), 227: ('BP', 'eval'), 32843: ('DIS', 'run'),
    32844: ('CON', 'run'), 32842: ('CLR', 'stop'), 32860: ('PMP', 'calib'), 32922: ('FIL', 'calib'),
    33012: ('MIX', 'calib'), 33011: ('RB', 'run'),
}

COLOURS = {
    'test': (40, 110, 190), 'file': (90, 90, 100), 'eval': (150, 80, 160), 'calib': (30, 140, 120),
    'help': (200, 150, 20), 'view': (70, 120, 70), 'run': (30, 150, 60), 'stop': (190, 50, 40),
}

TOOLBARS = {
    'shell_toolbar128.png': ((22, 22), [32813, 32814, 32911, 32854, 33001, 57601, 57603, 57609, 57607,
                                        32818, 32989, 32783, 32784, 32821, 32816, 57664, 32938, 32939,
                                        32940, 32941, 32950, 32955, 32974, 32979]),
    'shell_toolbar137.png': ((22, 22), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32994, 32835,
                                        32852, 32945, 32989, 32821, 32816, 32817, 57664, 32907, 32938,
                                        32939, 32940, 32941, 32950, 32955, 32974, 32979, 32947, 227]),
    'shell_toolbar138.png': ((44, 30), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32843, 32844,
                                        32842, 32907, 32816, 32817, 57664]),
    'shell_toolbar159.png': ((22, 22), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32994, 32835,
                                        32852, 32945, 32860, 32989, 32821, 32816, 32817, 57664, 32922,
                                        32938, 32939, 32940, 32941, 32950, 32955, 32974, 32979, 32947,
                                        227, 33012, 33011]),
}


def png(width, height, pixels):
    rows = b''.join(b'\x00' + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p)
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')


def draw_tile(pixels, stride, x0, w, h, label, colour, scale):
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            corner = (x in (1, w - 2)) and (y in (1, h - 2))
            if not corner:
                shade = 1.0 - 0.25 * y / h
                pixels[y * stride + x0 + x] = tuple(int(c * shade) for c in colour) + (255,)
    text_w = (len(label) * 4 - 1) * scale
    left = x0 + (w - text_w) // 2
    top = (h - 5 * scale) // 2
    for i, ch in enumerate(label):
        glyph = FONT[ch]
        for gy, bits in enumerate(glyph):
            for gx in range(3):
                if bits & (4 >> gx):
                    for sy in range(scale):
                        for sx in range(scale):
                            px = left + (i * 4 + gx) * scale + sx
                            py = top + gy * scale + sy
                            pixels[py * stride + px] = (255, 255, 255, 255)


def main(folder):
    for name, ((w, h), commands) in TOOLBARS.items():
        width = w * len(commands)
        pixels = [(0, 0, 0, 0)] * (width * h)
        for i, command in enumerate(commands):
            label, group = LABELS[command]
            draw_tile(pixels, width, i * w, w, h, label, COLOURS[group], 2 if h >= 30 else 1)
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(png(width, h, pixels))
    pixels = [(0, 0, 0, 0)] * (32 * 32)
    draw_tile(pixels, 32, 0, 32, 32, 'V2', COLOURS['test'], 3)
    with open(os.path.join(folder, 'shell_vamber.png'), 'wb') as f:
        f.write(png(32, 32, pixels))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '../../resources/Vamber'))
