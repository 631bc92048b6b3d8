#!/usr/bin/env python3
"""Writes the sample borehole data files under resources/Samples.

The files follow the data-file layout the data editor writes: CR LF line
ends, TAB-separated fields, '.' decimals, "^" text terminators.
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "Samples")

LITHOLOGY = [
    (0.0, -2.5, "soil", "Dark brown topsoil with roots."),
    (-2.5, -9.0, "till", "Stiff grey glacial till, clay matrix with /*subrounded pebbles and cobbles."),
    (-9.0, -16.0, "sand", "Fine to medium grained sand, well sorted, /*saturated below 11 m."),
    (-16.0, -21.5, "gravel", "Sandy gravel, clasts up to 4 cm."),
    (-21.5, -34.0, "shale", "Grey fissile shale with thin siltstone laminae."),
    (-34.0, -41.0, "sandstone", "Light grey sandstone, fine grained, cross bedded, /*calcareous cement."),
    (-41.0, -47.5, "siltstone", "Greenish grey siltstone."),
    (-47.5, -63.0, "limestone", "Fossiliferous limestone, crinoid fragments, /*vuggy porosity near the top."),
    (-63.0, -70.0, "dolomite", "Buff dolomite, sucrosic texture."),
    (-70.0, -74.0, "coal", "Bright banded coal."),
    (-74.0, -88.0, "shale", "Black carbonaceous shale."),
    (-88.0, -100.0, "sandstone", "Coarse sandstone with conglomerate lenses."),
]

def gamma(depth):
    base = 40.0
    for top, bottom, kw, _ in LITHOLOGY:
        if bottom <= depth <= top:
            base = {"shale": 120, "siltstone": 90, "till": 75, "soil": 60, "coal": 25,
                    "limestone": 20, "dolomite": 30, "sand": 35, "sandstone": 45, "gravel": 30}.get(kw, 50)
    return base + 12 * math.sin(depth * 1.7) + random.uniform(-6, 6)

def resistivity(depth):
    g = gamma(depth)
    return max(1.5, 400.0 / (g / 10.0) + random.uniform(-3, 3))

def write(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")

def borehole1():
    random.seed(7)
    out = [":Sample borehole for the log-plotting program", ":Depths in metres below ground", "",
           "SETUP:\t0\t-100\t452300.5\t6712840.25\t213.4\t", "<COL_WIDTH>\t80\t80\t80\t80\t80\t</COL_WIDTH>", ""]
    out += ["NOTE-TEXT:\tDRILLER", "Drilled with a mud rotary rig.", "Water level 11.2 m below ground.^", ""]
    out += ["GROUP:\tE-TEXT", "", "EDIT-TEXT:\tBOREHOLE", "BH-1 Kestrel Flats", "",
            "EDIT-TEXT:\tCLIENT", "Northfield Water Board", "",
            "EDIT-TEXT:\tDATE", "2026-03-14", "",
            "EDIT-TEXT:\tLOGGED BY", "R. Aldous", ""]
    out += ["LITH:\tLITHOLOGY"]
    for top, bottom, kw, desc in LITHOLOGY:
        out += ["%g\t%g\t%s" % (top, bottom, kw), desc + "^0/1/0"]
    out += ["END-DATA:", "<COL_WIDTH>\t64\t64\t100\t64\t400\t</COL_WIDTH>", ""]
    out += ["INTERBED:\tLITHOLOGY", "-27\t-28.2\tsandstone\t", "-55\t-56.5\tshale\t", "END-DATA:", ""]
    out += ["CURVE:\tGAMMA"]
    d = 0.0
    while d >= -100.0:
        out.append("%.2f\t%.2f" % (d, gamma(d)))
        d -= 0.25
    out += ["END-DATA:", ""]
    out += ["CURVE:\tRESISTIVITY"]
    d = -3.0
    while d >= -100.0:
        out.append("%.2f\t%.2f" % (d, resistivity(d)))
        d -= 0.5
    out += ["END-DATA:", ""]
    out += ["TEXT-COLUMN:\tCOMMENTS", "-11.2\tWater strike^", "-47.5\tTop of the Carrow Limestone^",
            "-70\tCoal seam sampled for analysis^", "END-DATA:", ""]
    out += ["HISTOGRAM:\tRECOVERY", "0\t-10\t85", "-10\t-20\t60", "-20\t-40\t95", "-40\t-60\t100",
            "-60\t-80\t90", "-80\t-100\t97", "END-DATA:", ""]
    # Annulus fill between a 10-inch hole and 6-inch casing and screen.
    out += ["WELL-COLUMN:\tWELL", "0\t-36\t10\t6\tgrout\t0\tCement grout",
            "-36\t-40\t10\t6\tseal\t0\tBentonite seal", "-40\t-95\t10\t6\tsand pack\t0\tFilter sand pack",
            "-95\t-100\t10\t0\tgrout\t0\tCement plug", "END-DATA:", ""]
    out += ["SYMBOL-COLUMN:\tSAMPLES", "-12\t1\t0.15", "-36\t1\t0.15", "-71\t1\t0.15", "END-DATA:", ""]
    out += ["END-LOG:"]
    write("Borehole 1.dat", out)

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    borehole1()
