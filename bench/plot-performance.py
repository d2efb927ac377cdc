#!/usr/bin/env python3
"""Draws time against catalogue size from catalogue_bench's CSV output as an
SVG (both axes logarithmic), each step next to the limit it is measured
against. Plain Python, no plotting library.

    catalogue_bench --csv bench.csv 10000 100000 1000000
    python3 bench/plot-performance.py bench.csv docs/performance.svg
"""
import csv
import math
import sys
from collections import OrderedDict

# The steps drawn, each with its colour; the limit of a step is drawn dashed.
STEPS = OrderedDict([
    ("title index (titles + box)", ("#1f77b4", "lettura dei titoli (elenco riempito)", "min(mmap, read())")),
    ("pick of the last unit", ("#2ca02c", "scelta dell'ultima unità", None)),
    ("Enter on the last title, window", ("#9467bd", "Invio sull'ultimo titolo (finestra)", None)),
    ("start to filled list, process", ("#ff7f0e", "avvio fino all'elenco pieno", "campione (+ read() > 100.000)")),
    ("keystroke in Cerca unita, worst", ("#8c564b", "tasto in Cerca unità (il più lento)", "100 ms")),
    ("replace (Save's writer)", ("#d62728", "sostituzione di un'unità", "cp + fsync + rename + cp")),
])

WIDTH, HEIGHT = 760, 460
LEFT, RIGHT, TOP, BOTTOM = 70, 250, 30, 60


def main():
    if len(sys.argv) != 3:
        sys.exit("uso: plot-performance.py BENCH.csv OUT.svg")
    rows = {}
    sizes = set()
    megabytes = {}
    with open(sys.argv[1], newline="") as f:
        for r in csv.DictReader(f):
            units = int(r["units"])
            sizes.add(units)
            megabytes[units] = float(r["megabytes"])
            rows.setdefault(r["step"], {})[units] = (float(r["ms"]), float(r["limit_ms"]))
    sizes = sorted(sizes)
    if len(sizes) < 2:
        sys.exit("servono almeno due dimensioni di catalogo")

    values = [v for step in STEPS if step in rows for pair in rows[step].values() for v in pair if v > 0]
    lo = 10 ** math.floor(math.log10(min(values)))
    hi = 10 ** math.ceil(math.log10(max(values)))
    plot_w = WIDTH - LEFT - RIGHT
    plot_h = HEIGHT - TOP - BOTTOM

    def x(units):
        a, b = math.log10(sizes[0]), math.log10(sizes[-1])
        return LEFT + (math.log10(units) - a) / (b - a) * plot_w

    def y(ms):
        a, b = math.log10(lo), math.log10(hi)
        return TOP + plot_h - (math.log10(max(ms, lo)) - a) / (b - a) * plot_h

    out = []
    out.append(f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
               f'viewBox="0 0 {WIDTH} {HEIGHT}" font-family="sans-serif" font-size="12">')
    out.append('<title>Tempo contro dimensione del catalogo</title>')
    out.append(f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>')
    decade = lo
    while decade <= hi:
        yy = y(decade)
        out.append(f'<line x1="{LEFT}" y1="{yy:.1f}" x2="{LEFT + plot_w}" y2="{yy:.1f}" stroke="#ddd"/>')
        label = f"{decade:g} ms" if decade < 1000 else f"{decade / 1000:g} s"
        out.append(f'<text x="{LEFT - 6}" y="{yy + 4:.1f}" text-anchor="end">{label}</text>')
        decade *= 10
    for units in sizes:
        xx = x(units)
        out.append(f'<line x1="{xx:.1f}" y1="{TOP}" x2="{xx:.1f}" y2="{TOP + plot_h}" stroke="#ddd"/>')
        out.append(f'<text x="{xx:.1f}" y="{TOP + plot_h + 18}" text-anchor="middle">{units:,} unità</text>'.replace(",", "."))
        out.append(f'<text x="{xx:.1f}" y="{TOP + plot_h + 33}" text-anchor="middle" fill="#555">'
                   f'{megabytes[units]:.0f} MB</text>')
    out.append(f'<rect x="{LEFT}" y="{TOP}" width="{plot_w}" height="{plot_h}" fill="none" stroke="#888"/>')

    legend_y = TOP + 6
    for step, (colour, name, limit_name) in STEPS.items():
        if step not in rows:
            continue
        points = " ".join(f"{x(u):.1f},{y(rows[step][u][0]):.1f}" for u in sizes if u in rows[step])
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for u in sizes:
            if u in rows[step]:
                out.append(f'<circle cx="{x(u):.1f}" cy="{y(rows[step][u][0]):.1f}" r="3" fill="{colour}"/>')
        lx = LEFT + plot_w + 14
        out.append(f'<line x1="{lx}" y1="{legend_y}" x2="{lx + 22}" y2="{legend_y}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{lx + 28}" y="{legend_y + 4}">{name}</text>')
        legend_y += 18
        if limit_name:
            limits = " ".join(f"{x(u):.1f},{y(rows[step][u][1]):.1f}" for u in sizes if u in rows[step])
            out.append(f'<polyline points="{limits}" fill="none" stroke="{colour}" stroke-width="1.5" '
                       f'stroke-dasharray="5,4"/>')
            out.append(f'<line x1="{lx}" y1="{legend_y}" x2="{lx + 22}" y2="{legend_y}" stroke="{colour}" '
                       f'stroke-width="1.5" stroke-dasharray="5,4"/>')
            out.append(f'<text x="{lx + 28}" y="{legend_y + 4}" fill="#555">{limit_name}</text>')
            legend_y += 18
    out.append('</svg>')
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
