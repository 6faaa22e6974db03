// The Draw object from Wine's JScript host: a chart of each type saved in each format (the
// runner compares them with the Linux build's), the automation conversions, the error of a
// failed call, and enumeration names that scripts do not have.
//   wine cscript //nologo draw_suite.js CHARTDIR OUTDIR
// Prints "N passed, M failed" last; the runner fails without that line.

var passed = 0, failed = 0;
var chartDir = WScript.Arguments(0), outDir = WScript.Arguments(1);
var fso = new ActiveXObject("Scripting.FileSystemObject");

function check(name, actual, expected) {
  if (actual === expected) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAIL " + name + ": got " + actual + " (" + typeof actual + "), expected " +
                 expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The chart scripts are written for the plotvane host: one call a line, "Name = value",
// "Font.Size = value" or "Method arg, arg". The same lines drive the Draw object here.

function parseValue(text) {
  text = text.replace(/^\s+|\s+$/g, "");
  if (text.charAt(0) === "\"") return text.substring(1, text.length - 1).replace(/""/g, "\"");
  if (/^&H/i.test(text)) return parseInt(text.substring(2), 16);
  if (/^true$/i.test(text)) return true;
  if (/^false$/i.test(text)) return false;
  return parseFloat(text);
}

function splitArgs(text) {
  var args = [], current = "", quoted = false;
  for (var i = 0; i < text.length; i++) {
    var c = text.charAt(i);
    if (c === "\"") quoted = !quoted;
    if (c === "," && !quoted) {
      args.push(parseValue(current));
      current = "";
    } else {
      current += c;
    }
  }
  if (/\S/.test(current)) args.push(parseValue(current));
  return args;
}

function call(draw, name, a) {
  switch (a.length) {
    case 0: return draw[name]();
    case 1: return draw[name](a[0]);
    case 2: return draw[name](a[0], a[1]);
    case 3: return draw[name](a[0], a[1], a[2]);
    case 4: return draw[name](a[0], a[1], a[2], a[3]);
  }
  throw new Error("too many arguments: " + name);
}

function runLine(draw, line) {
  line = line.replace(/^\s+|\s+$/g, "");
  if (line === "" || line.charAt(0) === "'") return;
  var assign = /^([A-Za-z.]+)\s*=\s*(.*)$/.exec(line);
  if (assign) {
    var path = assign[1].split("."), target = draw;
    for (var i = 0; i < path.length - 1; i++) target = target[path[i]];
    target[path[path.length - 1]] = parseValue(assign[2]);
    return;
  }
  var method = /^([A-Za-z]+)\s*(.*)$/.exec(line);
  call(draw, method[1], splitArgs(method[2]));
}

function runChart(name) {
  var draw = new ActiveXObject("Plotvane.Draw");
  var file = fso.OpenTextFile(chartDir + "\\" + name + ".pv", 1);
  while (!file.AtEndOfStream) runLine(draw, file.ReadLine());
  file.Close();
  draw.DrawGraph();
  return draw;
}

var charts = ["pie", "vbar", "hbar", "line", "vstacked", "hstacked"];
var formats = ["bmp", "gif", "jpg", "png", "pcx"];
for (var c = 0; c < charts.length; c++) {
  var draw = runChart(charts[c]);
  for (var f = 0; f < formats.length; f++) {
    var path = outDir + "\\" + charts[c] + "." + formats[f];
    draw.SaveToFile(path);
    check(charts[c] + " saved as " + formats[f], fso.FileExists(path), true);
  }
}
// The reference chart without text, whose bytes must equal the Linux build's exactly.
runChart("reference").SaveToFile(outDir + "\\reference.bmp");

// ---------------------------------------------------------------------------------------------
// Conversions, as a JScript host sees them.

var d = new ActiveXObject("Plotvane.Draw");
d.OriginX = -1;
check("OriginX -1", d.OriginX, 65535);
d.MaxX = 70000;
check("MaxX 70000", d.MaxX, 4464);
d.GridStyle = 7;
check("GridStyle 7", d.GridStyle, 0);
d.TitleTextAlign = 2;
d.TitleTextAlign = 9;
check("TitleTextAlign 9", d.TitleTextAlign, 2);
d.DateTimeFormat = 1;
d.DateTimeFormat = 5;
check("DateTimeFormat 5", d.DateTimeFormat, 0);
d.ShowLegend = false;
check("ShowLegend false", d.ShowLegend, false);
d.YTop = 2.5;
check("YTop", d.YTop, 2.5);
d.StartAngle = 0.1;
check("StartAngle is single precision", d.StartAngle === 0.1, false);
check("StartAngle near 0.1", Math.abs(d.StartAngle - 0.1) < 1e-7, true);
d.Title = "caf\u00e9 \u4e2d \ud83d\ude00";
check("Title round trip", d.Title, "caf\u00e9 \u4e2d \ud83d\ude00");
// Wine's JScript cannot hold a byte array at all (E_NOTIMPL), so BinData is left to the
// VBScript suite and the compiled client.

// Numbers in texts convert as automation converts them.
d.PieDia = "150";
check("PieDia from a text", d.PieDia, 150);

// ---------------------------------------------------------------------------------------------
// Errors.

var e = new ActiveXObject("Plotvane.Draw");
e.GraphType = 1;
try {
  e.DrawGraph();
  check("DrawGraph without data fails", "no error", "an error");
} catch (err) {
  check("error number", err.number, 0x8000FFFF - 0x100000000);
  check("error description", err.description, "No data items or points defined.");
}
try {
  e.BinData(3);
  check("BinData before DrawGraph fails", "no error", "an error");
} catch (err) {
  check("export error", err.description, "No graph to output. Call DrawGraph first.");
}
try {
  e.NoSuchMember = 1;
  check("unknown member fails", "no error", "an error");
} catch (err) {
  check("unknown member", err.number !== 0, true);
}

// Enumeration names are not script constants.
var resolved = true;
try {
  d.GraphType = dgtHBar;
} catch (err) {
  resolved = false;
}
check("dgtHBar is not a name here", resolved, false);
d.GraphType = 2;
check("GraphType by number", d.GraphType, 2);

// Live fonts.
d.TitleFont.Size = 14;
check("TitleFont.Size", Math.round(d.TitleFont.Size), 14);
var font = d.TitleFont;
font.Italic = true;
check("TitleFont.Italic through a kept font", d.TitleFont.Italic, true);

WScript.Echo(passed + " passed, " + failed + " failed");
