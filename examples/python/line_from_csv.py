"""The gallery's line chart (examples/line.pv) from a CSV file: one column of x values, then
one column a series, named by its header.

    python3 line_from_csv.py [temperature.csv] [line.png]
"""

import csv
import pathlib
import sys

import plotvane

HERE = pathlib.Path(__file__).resolve().parent
COLOURS = [0xB48246, 0x2FA5F5, 0x3C14DC, 0x228B22]  # 0xBBGGRR


def line_chart(csv_path, png_path):
    with open(csv_path, newline="") as f:
        rows = list(csv.reader(f))
    header, data = rows[0], rows[1:]

    d = plotvane.Draw()
    d.Width, d.Height = 480, 340
    d.GraphType = plotvane.dgtLine
    d.Title = "Temperature over a day"
    d.TitleX, d.TitleY = 240, 8
    d.TitleTextAlign = plotvane.vgtaTopCentre
    d.TitleFont.Size = 13
    d.TitleFont.Bold = True

    d.OriginX, d.OriginY, d.MaxX, d.MaxY = 60, 290, 320, 230
    d.XTop, d.XGrad, d.YTop, d.YGrad = 24, 3, 30, 5
    d.ShowGrid = True
    d.GridStyle = plotvane.gsDash
    d.GridColor = 0xD0D0D0
    d.XAxisText, d.YAxisText = "hour", "degrees C"
    d.LineWidth = 2
    d.PointStyle = plotvane.dgpsCircle
    d.PointSize = 5
    d.LegendX, d.LegendY = 395, 60

    for column, name in enumerate(header[1:], start=1):
        for row in data:
            d.AddPoint(float(row[0]), float(row[column]), COLOURS[column - 1], name)

    # A boxed text with a leader, pinned to the inland series' peak.
    d.LineGraphTextBorder = True
    d.LineGraphTextLeader = True
    d.LineGraphTextX, d.LineGraphTextY = 12, 14
    d.AddLineGraphText("peak", 15, 27, 0)

    d.DrawGraph()
    d.SaveToFile(png_path)


if __name__ == "__main__":
    line_chart(sys.argv[1] if len(sys.argv) > 1 else HERE / "temperature.csv",
               sys.argv[2] if len(sys.argv) > 2 else "line.png")
