#!/usr/bin/env python3
"""Draws the main program's tool-bar strips and icon (resources/Vamber/*.png) from the pictures
below, one per command, in the style of the Tango icon theme the program takes its common pictures
from (Tango's palette, a light-to-mid gradient in each shape, a dark outline on the half pixel, a
22-pixel grid). The program shows the theme's picture where the theme has one for a command
(app/shell/MainFrame.cpp); the strip's picture stands in when it does not, and for the program's
own commands. Each strip is written as SVG beside its PNG and rendered with rsvg-convert
(librsvg2-bin, needed only to run this). Run it after changing a tool bar's buttons."""
import os
import subprocess
import sys

# Tango's palette: light, mid, dark of each colour.
BUTTER = ('#fce94f', '#edd400', '#c4a000')
ORANGE = ('#fcaf3e', '#f57900', '#ce5c00')
CHOCOLATE = ('#e9b96e', '#c17d11', '#8f5902')
GREEN = ('#8ae234', '#73d216', '#4e9a06')
BLUE = ('#729fcf', '#3465a4', '#204a87')
PLUM = ('#ad7fa8', '#75507b', '#5c3566')
RED = ('#ef2929', '#cc0000', '#a40000')
ALU = ('#eeeeec', '#d3d7cf', '#888a85')
DARK = ('#888a85', '#555753', '#2e3436')
WHITE = ('#ffffff', '#eeeeec', '#888a85')


class Canvas:
    """The SVG of one picture: shapes filled with a vertical gradient of a colour, outlined."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.defs = []
        self.body = []

    def gradient(self, colour):
        gid = '%s-g%d' % (self.prefix, len(self.defs))
        self.defs.append('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
                         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                         '</linearGradient>' % (gid, colour[0], colour[1]))
        return 'url(#%s)' % gid

    def shape(self, tag, colour, **attrs):
        fill = self.gradient(colour) if colour else 'none'
        stroke = colour[2] if colour else '#2e3436'
        self.raw(tag, fill=fill, stroke=stroke, stroke_width=1, stroke_linejoin='round',
                 stroke_linecap='round', **attrs)

    def line(self, d, stroke, width=1.0, **attrs):
        self.raw('path', d=d, fill='none', stroke=stroke, stroke_width=width, stroke_linecap='round',
                 stroke_linejoin='round', **attrs)

    def raw(self, tag, **attrs):
        text = ' '.join('%s="%s"' % (k.replace('_', '-'), v) for k, v in attrs.items())
        self.body.append('<%s %s/>' % (tag, text))

    def text(self, x, y, size, colour, content):
        self.body.append('<text x="%s" y="%s" font-family="Liberation Sans" font-weight="bold" '
                         'font-size="%s" fill="%s" text-anchor="middle">%s</text>' % (x, y, size, colour, content))


# ----------------------------------------------------------------------------------------- pieces

def sheet(c, lines=True):
    c.shape('path', WHITE, d='M4.5 2.5h9l4 4v13h-13z')
    c.line('M13.5 2.5v4h4', ALU[2])
    if lines:
        for y in (9.5, 11.5, 13.5, 15.5):
            c.line('M7 %sh8' % y, DARK[0])


def chart_frame(c, x=3.5, y=3.5, w=15, h=13):
    c.shape('rect', WHITE, x=x, y=y, width=w, height=h, rx=1)


def magnifier(c, sign, axis):
    c.shape('circle', BLUE, cx=9, cy=9, r=6, fill_opacity=0.6)
    c.line('M13.5 13.5l5.5 5.5', DARK[2], width=3)
    c.line('M6 9h6', '#ffffff', width=2)
    if sign == '+':
        c.line('M9 6v6', '#ffffff', width=2)
    if axis == 'Y':
        c.line('M20 2v8M18.5 3.5L20 2l1.5 1.5', DARK[2], width=1)
    elif axis == 'X':
        c.line('M12 20.5h8M18.5 19L20 20.5 18.5 22', DARK[2], width=1)


def arrow(c, d, colour):
    c.shape('path', colour, d=d)


def play(c):
    arrow(c, 'M6.5 4.5l11 6.5-11 6.5z', GREEN)


def unit_box(c):
    c.shape('rect', ALU, x=3.5, y=5.5, width=15, height=11, rx=1.5)
    c.shape('rect', BLUE, x=5.5, y=7.5, width=8, height=5)
    c.shape('circle', GREEN, cx=16, cy=10, r=1)


def heart(c, scale=1.0):
    c.shape('path', RED, d='M11 19C4 13.5 2.5 10.5 2.5 8 2.5 5 5 3.5 7 3.5c2 0 3.3 1.2 4 2.5 '
                           '.7-1.3 2-2.5 4-2.5 2 0 4.5 1.5 4.5 4.5 0 2.5-1.5 5.5-8.5 11z')


def badge_plus(c):
    c.shape('circle', GREEN, cx=17, cy=17, r=4)
    c.line('M17 14.5v5M14.5 17h5', '#ffffff', width=1.5)


def cylinder(c, colour, x=7.5, w=7):
    c.shape('rect', colour, x=x, y=6.5, width=w, height=13, rx=3)
    c.shape('rect', DARK, x=x + 2, y=2.5, width=w - 4, height=4)
    c.line('M%s 3.5h3' % (x + w - 2), DARK[2], width=1.5)


def bag(c):
    c.shape('path', BUTTER, d='M5.5 8.5c0-3 3-5 5.5-5s5.5 2 5.5 5v7c0 3-2.5 4-5.5 4s-5.5-1-5.5-4z')


# ---------------------------------------------------------------------------------------- pictures

def p_laboratory(c):
    sheet(c, lines=False)
    c.line('M6 16l2.5-3 2 1.5 2.5-5 2.5 2', RED[1], width=1.5)
    badge_plus(c)


def p_field(c):
    c.shape('path', GREEN, d='M1.5 19.5c3-5 6-7 9-5s5-4 10-5v10z')
    c.shape('circle', BUTTER, cx=6, cy=6, r=3)
    badge_plus(c)


def p_from_device(c):
    unit_box(c)
    arrow(c, 'M8.5 14.5h5v3h3l-5.5 4-5.5-4h3z', GREEN)


def p_spirometry(c):
    c.shape('path', PLUM, d='M9.5 5.5c-3 0-6.5 6-6.5 11 0 2 1 3 3 3 2 0 3.5-1.5 3.5-4z')
    c.shape('path', PLUM, d='M12.5 5.5c3 0 6.5 6 6.5 11 0 2-1 3-3 3-2 0-3.5-1.5-3.5-4z')
    c.line('M11 2v7M11 8.5l-2 2M11 8.5l2 2', DARK[2], width=1.5)


def p_ecg(c):
    heart(c)
    c.line('M2 11h5l1.5-3 2 7 2-9 1.5 5H20', '#ffffff', width=1.5)


def p_open(c):
    c.shape('path', CHOCOLATE, d='M2.5 5.5h6l2 2h8v11h-16z')
    c.shape('path', BUTTER, d='M4.5 10.5h16l-2 8h-16z')


def p_save(c):
    c.shape('rect', BLUE, x=3.5, y=3.5, width=15, height=15, rx=1)
    c.shape('rect', WHITE, x=6.5, y=3.5, width=9, height=6)
    c.shape('rect', ALU, x=7.5, y=12.5, width=7, height=6)


def p_preview(c):
    sheet(c)
    c.shape('circle', BLUE, cx=12, cy=12, r=4, fill_opacity=0.6)
    c.line('M15 15l4 4', DARK[2], width=2.5)


def p_print(c):
    c.shape('rect', WHITE, x=6.5, y=2.5, width=9, height=7)
    c.shape('rect', ALU, x=2.5, y=8.5, width=17, height=8, rx=1.5)
    c.shape('rect', WHITE, x=6.5, y=13.5, width=9, height=6)
    c.shape('circle', GREEN, cx=16.5, cy=11, r=0.8)


def p_text(c):
    sheet(c)


def p_thresholds(c):
    chart_frame(c)
    c.line('M5 15c3 0 4-1 6-3s3-6 6-7', BLUE[1], width=1.5)
    c.line('M5 15.5c3 0 5-.5 7-2s3-4 5-5', GREEN[2], width=1.5)
    c.line('M11.5 4v12', ORANGE[1], width=1.5, stroke_dasharray='2 1')
    c.line('M3.5 19.5h15', DARK[2])


def p_volume(c):
    c.shape('rect', ALU, x=2.5, y=7.5, width=12, height=7, rx=1)
    c.line('M5 7.5v3M8 7.5v3M11 7.5v3', DARK[1])
    c.shape('rect', DARK, x=14.5, y=10, width=5, height=2)
    c.shape('rect', DARK, x=19, y=7.5, width=1.5, height=7)
    c.shape('path', BLUE, d='M2.5 9.5h-1v3h1z')


def p_gases(c):
    cylinder(c, GREEN)


def p_ambient(c):
    c.shape('circle', BUTTER, cx=8, cy=8, r=4.5)
    c.shape('path', WHITE, d='M6.5 18.5c-2 0-3-1.5-3-3s1.5-3 3-3c.5-2.5 2.5-4 5-4s4.5 2 5 4c2 0 3.5 1 3.5 3s-1.5 3-3 3z')


def p_zero(colour):
    def draw(c):
        c.shape('ellipse', colour, cx=11, cy=10, rx=6, ry=7.5)
        c.shape('ellipse', WHITE, cx=11, cy=10, rx=2.5, ry=4.5)
        c.line('M3 20.5h16', DARK[2], width=1.5)
    return draw


def p_help(c):
    c.shape('circle', BLUE, cx=11, cy=11, r=8.5)
    c.text(11, 15.5, 13, '#ffffff', '?')


def p_zoom(sign, axis):
    return lambda c: magnifier(c, sign, axis)


def p_default_range(c):
    c.line('M3.5 4v14M18.5 4v14', DARK[2], width=1.5)
    arrow(c, 'M5 11l4-4v2.5h4V7l4 4-4 4v-2.5H9V15z', BLUE)


def p_synchro(top, bottom, down):
    def draw(c):
        top(c, 2.5)
        bottom(c, 12.5)
        if down:
            arrow(c, 'M15.5 6.5h3v5h2l-3.5 4-3.5-4h2z', ORANGE)
        else:
            arrow(c, 'M15.5 15.5h3v-5h2l-3.5-4-3.5 4h2z', ORANGE)
    return draw


def small_chart(c, y):
    c.shape('rect', WHITE, x=2.5, y=y, width=11, height=7)
    c.line('M3.5 %sl3-3 2 1.5 4-3' % (y + 5.5), BLUE[1])


def small_table(c, y):
    c.shape('rect', WHITE, x=2.5, y=y, width=11, height=7)
    c.line('M2.5 %sh11M2.5 %sh11M6.5 %sv7M10 %sv7' % (y + 2.5, y + 4.5, y, y), DARK[0])


def p_synchro_charts_to_chart(c):
    small_chart(c, 2.5)
    small_chart(c, 12.5)
    arrow(c, 'M15.5 4.5h2v10h2l-3 4-3-4h2z', ORANGE)


def p_start(c):
    play(c)


def p_first_phase(c):
    arrow(c, 'M3.5 4.5l8 6.5-8 6.5z', GREEN)
    arrow(c, 'M10.5 4.5l8 6.5-8 6.5z', GREEN)


def p_stop(c):
    c.shape('rect', RED, x=4.5, y=4.5, width=13, height=13, rx=1.5)


def p_next(c):
    arrow(c, 'M3.5 8.5h8v-4l7 6.5-7 6.5v-4h-8z', BLUE)


def p_last(c):
    arrow(c, 'M2.5 8.5h7v-4l7 6.5-7 6.5v-4h-7z', BLUE)
    c.shape('rect', BLUE, x=16.5, y=4.5, width=3, height=13)


def p_event(c):
    c.line('M5.5 20.5v-18', DARK[2], width=1.5)
    c.shape('path', ORANGE, d='M6 3.5h12l-3 4 3 4H6z')


def p_ergometer(c):
    c.shape('circle', ALU, cx=6, cy=16, r=3.5)
    c.shape('circle', DARK, cx=6, cy=16, r=1)
    c.line('M6 16l6-6 3 6.5M12 10l-2-4M8 5.5h4M15 16.5l2-9M15 7h4.5', DARK[2], width=1.5)
    c.line('M3 20.5h16', DARK[2], width=1.5)


def p_get_test(c):
    unit_box(c)
    arrow(c, 'M8.5 1.5h5v3h3l-5.5 4-5.5-4h3z', GREEN)


def p_window_param(c):
    c.shape('rect', WHITE, x=2.5, y=3.5, width=17, height=15, rx=1)
    c.shape('rect', BLUE, x=2.5, y=3.5, width=17, height=3.5)
    c.text(11, 16.5, 10, '#2e3436', '88')


def p_blood_pressure(c):
    c.shape('rect', BLUE, x=2.5, y=11.5, width=10, height=7, rx=2)
    c.shape('circle', WHITE, cx=14.5, cy=8.5, r=6)
    c.line('M14.5 8.5l3-3', RED[1], width=1.5)
    c.line('M10 5l1 1M14.5 3.5v1.5M19 5l-1 1', DARK[1])


def p_disconnect(c):
    c.shape('path', ALU, d='M2.5 8.5h5v5h-5z')
    c.shape('path', ALU, d='M14.5 8.5h5v5h-5z')
    c.line('M7.5 9.5h2M7.5 12.5h2', DARK[2], width=1.5)
    c.line('M10.5 6l2 10', RED[1], width=1.5)


def p_connect(c):
    c.shape('path', ALU, d='M3.5 8.5h6v5h-6z')
    c.shape('path', ALU, d='M12.5 8.5h6v5h-6z')
    c.line('M9.5 9.5h3M9.5 12.5h3', DARK[2], width=1.5)
    c.line('M1 11h2.5M18.5 11H21', GREEN[2], width=2)


def p_clear(c):
    unit_box(c)
    c.shape('path', RED, d='M8.5 17.5l6-6 4 4-3 3z')


def p_pumps(c):
    c.shape('circle', ALU, cx=11, cy=11, r=8)
    c.line('M11 11l0-6M11 11l5.2 3M11 11l-5.2 3', BLUE[1], width=2)
    c.shape('circle', DARK, cx=11, cy=11, r=1.5)


def p_filling(c):
    bag(c)
    arrow(c, 'M8.5 1.5h5v4h2.5l-5 5-5-5h2.5z', BLUE)


def p_mixture(c):
    cylinder(c, GREEN, x=2.5, w=6)
    cylinder(c, BLUE, x=13.5, w=6)
    c.line('M8.5 14h5', DARK[2], width=1.5)


def p_rebreathing(c):
    bag(c)
    c.line('M8 12a3 3 0 1 1 3 3', BLUE[2], width=1.5)
    c.line('M11 15l-1.5-1.5M11 15l-1.5 1.5', BLUE[2], width=1.5)


PICTURES = {
    32813: p_laboratory, 32814: p_field, 32911: p_from_device, 32854: p_spirometry, 33001: p_ecg,
    57601: p_open, 57603: p_save, 57609: p_preview, 57607: p_print, 32818: p_text,
    32989: p_thresholds, 32783: p_volume, 32784: p_gases, 32821: p_ambient,
    32816: p_zero(BLUE), 32817: p_zero(GREEN), 57664: p_help,
    32938: p_zoom('+', 'Y'), 32939: p_zoom('-', 'Y'), 32940: p_zoom('+', 'X'), 32941: p_zoom('-', 'X'),
    32950: p_default_range, 32955: p_synchro(small_chart, small_table, False),
    32974: p_synchro(small_chart, small_table, True), 32979: p_synchro_charts_to_chart,
    32773: p_start, 32804: p_first_phase, 32789: p_stop, 32994: p_next, 32835: p_event,
    32852: p_ergometer, 32945: p_last, 32907: p_get_test, 32947: p_window_param, 227: p_blood_pressure,
    32843: p_disconnect, 32844: p_connect, 32842: p_clear, 32860: p_pumps, 32922: p_filling,
    33012: p_mixture, 33011: p_rebreathing,
}

TOOLBARS = {
    'shell_toolbar128': ((22, 22), [32813, 32814, 32911, 32854, 33001, 57601, 57603, 57609, 57607,
                                    32818, 32989, 32783, 32784, 32821, 32816, 57664, 32938, 32939,
                                    32940, 32941, 32950, 32955, 32974, 32979]),
    'shell_toolbar137': ((22, 22), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32994, 32835,
                                    32852, 32945, 32989, 32821, 32816, 32817, 57664, 32907, 32938,
                                    32939, 32940, 32941, 32950, 32955, 32974, 32979, 32947, 227]),
    'shell_toolbar138': ((44, 30), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32843, 32844,
                                    32842, 32907, 32816, 32817, 57664]),
    'shell_toolbar159': ((22, 22), [57601, 57603, 57607, 32818, 32773, 32804, 32789, 32994, 32835,
                                    32852, 32945, 32860, 32989, 32821, 32816, 32817, 57664, 32922,
                                    32938, 32939, 32940, 32941, 32950, 32955, 32974, 32979, 32947,
                                    227, 33012, 33011]),
}


def picture(command, prefix, x, w, h):
    """The command's picture centred in a w x h button at x, scaled to the button's height."""
    c = Canvas(prefix)
    PICTURES[command](c)
    scale = h / 22.0
    dx = x + (w - 22 * scale) / 2
    return c.defs, '<g transform="translate(%g 0) scale(%g)">%s</g>' % (dx, scale, ''.join(c.body))


def write(folder, name, width, height, parts):
    defs = ''.join(d for part in parts for d in part[0])
    body = ''.join(part[1] for part in parts)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           '<defs>%s</defs>%s</svg>\n' % (width, height, width, height, defs, body))
    svg_path = os.path.join(folder, name + '.svg')
    with open(svg_path, 'w') as f:
        f.write(svg)
    subprocess.run(['rsvg-convert', '-o', os.path.join(folder, name + '.png'), svg_path], check=True)


def p_program(c):
    """The program's icon: oxygen uptake and heart rate rising over a test, on a sheet."""
    c.shape('rect', WHITE, x=1.5, y=1.5, width=19, height=19, rx=2.5)
    c.line('M4 17c3 0 4-1 6-3s3-7 8-8', BLUE[1], width=2)
    c.line('M4 14c3 0 5-2 7-3s4-2 7-2', RED[1], width=1.5)
    c.line('M3.5 18.5h15', DARK[2])


def main(folder):
    for name, ((w, h), commands) in TOOLBARS.items():
        parts = [picture(cmd, 'b%d' % i, i * w, w, h) for i, cmd in enumerate(commands)]
        write(folder, name, w * len(commands), h, parts)
    PICTURES['program'] = p_program
    write(folder, 'shell_vamber', 32, 32, [picture('program', 'p', 0, 32, 32)])


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '../../resources/Vamber'))
