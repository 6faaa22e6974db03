' The Draw object from Wine's VBScript host: the automation conversions, the error object of a
' failed call, live fonts, and enumeration names that scripts do not have.
'   wine cscript //nologo draw_suite.vbs OUTDIR
' Prints "N passed, M failed" last; the runner fails without that line, because cscript exits 0
' even after an unhandled error.

Dim passed, failed, outDir
passed = 0
failed = 0
outDir = WScript.Arguments(0)

Sub Check(name, actual, expected)
  If VarType(actual) = VarType(expected) Or (IsNumeric(actual) And IsNumeric(expected)) Then
    If actual = expected Then
      passed = passed + 1
      Exit Sub
    End If
  End If
  failed = failed + 1
  WScript.Echo "FAIL " & name & ": got " & CStr(actual) & " (" & TypeName(actual) & _
      "), expected " & CStr(expected)
End Sub

Function NewDraw()
  Set NewDraw = CreateObject("Plotvane.Draw")
End Function

Dim d
Set d = NewDraw()

' 16-bit settings keep their low 16 bits.
d.OriginX = -1
Check "OriginX -1", d.OriginX, 65535
d.MaxX = 70000
Check "MaxX 70000", d.MaxX, 4464
d.CenterY = 65536 + 12
Check "CenterY 65548", d.CenterY, 12
d.Decimals = 70000
Check "Decimals is a plain long", d.Decimals, 70000

' Pen styles: gsDot reads back gsDot, anything unknown is gsSolid.
d.GridStyle = 1
Check "GridStyle gsDot", d.GridStyle, 1
d.GridStyle = 2
Check "GridStyle gsDash", d.GridStyle, 2
d.GridStyle = 7
Check "GridStyle 7", d.GridStyle, 0

' Alignments outside 0 to 8 are ignored, and the call still succeeds.
d.TitleTextAlign = 4
On Error Resume Next
d.TitleTextAlign = 9
Check "TitleTextAlign 9 succeeds", Err.Number, 0
On Error GoTo 0
Check "TitleTextAlign 9 keeps 4", d.TitleTextAlign, 4
d.LegendAlign = 8
d.LegendAlign = -1
Check "LegendAlign -1 keeps 8", d.LegendAlign, 8

' DateTimeFormat: unknown values fall back to vgdtDateTime whatever was set before.
d.DateTimeFormat = 2
Check "DateTimeFormat vgdtTime", d.DateTimeFormat, 2
d.DateTimeFormat = 5
Check "DateTimeFormat 5", d.DateTimeFormat, 0

' Booleans are VARIANT_BOOL: true reads back as -1.
d.ShowGrid = 1
Check "ShowGrid 1", d.ShowGrid, True
Check "ShowGrid type", TypeName(d.ShowGrid), "Boolean"
d.ShowGrid = False
Check "ShowGrid False", d.ShowGrid, False

' Colours travel as 32-bit integers, system colours included.
d.BGColor = &H80000005
Check "BGColor system colour", d.BGColor, &H80000005
d.BGColor = &HFFFFFF
Check "BGColor white", d.BGColor, &HFFFFFF

' Texts keep every character; the JScript suite sends some above U+FFFF.
Dim text
text = "Grüße, 5 € naïve"
d.Title = text
Check "Title round trip", d.Title, text

' A failed DrawGraph: the automation error with its source and message; the image stays.
Dim e
Set e = NewDraw()
e.GraphType = 1
On Error Resume Next
e.DrawGraph
Check "DrawGraph without data: number", Err.Number, &H8000FFFF
Check "DrawGraph without data: source", Err.Source, "Plotvane.Draw"
Check "DrawGraph without data: description", Err.Description, "No data items or points defined."
Err.Clear
e.SaveToFile outDir & "\nothing.png"
Check "SaveToFile before DrawGraph", Err.Description, "No graph to save. Call DrawGraph first."
Err.Clear
On Error GoTo 0
e.AddData "North", 120, &HFF
e.DrawGraph
Check "DrawGraph with data", e.DataCount, 1
e.ClearData
On Error Resume Next
e.DrawGraph
Check "a second failure", Err.Number, &H8000FFFF
Err.Clear
On Error GoTo 0
e.SaveToFile outDir & "\kept.bmp"
Check "the image drawn before the failure stays", _
    CreateObject("Scripting.FileSystemObject").FileExists(outDir & "\kept.bmp"), True

' Reads of data: ReadValue narrows to single precision.
e.AddData "Tenth", 0.1, &HFF
Check "ReadValue type", TypeName(e.ReadValue(0)), "Single"
Check "ReadValue 0.1", e.ReadValue(0), CSng(0.1)
Check "ReadName", e.ReadName(0), "Tenth"
Check "ReadColor", e.ReadColor(0), &HFF
Check "ReadName out of range", e.ReadName(5), ""

' Byte arrays: BinData(7) falls back to a BMP. The bytes themselves are checked by the compiled
' client, because this host cannot index a byte array.
Check "BinData(7) type", VarType(e.BinData(7)), vbArray + vbByte
Check "PictureData type", VarType(e.PictureData), vbArray + vbByte

' Fonts are live objects: a change through them reaches the next drawing. Wine's font object
' reports the size of the font it realised (14 points are 19 pixels, which it reads back as
' 14.25), so sizes are compared rounded.
Dim f
Set f = NewDraw()
f.TitleFont.Size = 14
Check "TitleFont.Size", Round(f.TitleFont.Size), 14
f.TitleFont.Bold = True
Check "TitleFont.Bold", f.TitleFont.Bold, True
f.TitleFont.Name = "Liberation Serif"
Check "TitleFont.Name", f.TitleFont.Name, "Liberation Serif"
Dim kept
Set kept = f.TitleFont
kept.Size = 20
Check "a kept font is the same font", Round(f.TitleFont.Size), 20
Set e.LabelFont = f.TitleFont
Check "a put copies the size", Round(e.LabelFont.Size), 20
Check "a put copies the name", e.LabelFont.Name, "Liberation Serif"
e.LabelFont.Size = 9
Check "a copy is not the original", Round(f.TitleFont.Size), 20
' Through the drawing: the same title at 8 and 14 points gives different images, and the live
' change gives exactly the image of the size given from the start.
Dim g, h
Set g = NewDraw()
Set h = NewDraw()
Dim obj
For Each obj In Array(g, h)
  obj.GraphType = 0
  obj.Title = "Live font"
  obj.TitleX = 10
  obj.TitleY = 10
  obj.AddData "A", 1, &HFF
Next
g.DrawGraph
g.SaveToFile outDir & "\font8.bmp"
g.TitleFont.Size = 14
g.DrawGraph
g.SaveToFile outDir & "\font14-live.bmp"
h.TitleFont.Size = 14
h.DrawGraph
h.SaveToFile outDir & "\font14.bmp"

' Enumeration names are not script constants: an unknown name is an empty variable, so it
' sets 0, while the number works.
d.GraphType = 2
Check "GraphType by number", d.GraphType, 2
d.GraphType = dgtHBar
Check "GraphType by name is Empty", d.GraphType, 0
d.GraphType = 9
Check "GraphType unchecked", d.GraphType, 9

' The fixed texts and the window's own state. The Version text names the word size of the DLL,
' which is that of this process: a 32-bit cscript loads the 32-bit DLL.
Dim version
If CreateObject("WScript.Shell").Environment("Process")("PROCESSOR_ARCHITECTURE") = "x86" Then
  version = "Plotvane 2.0.1.0 (32 bit) September 2020"
Else
  version = "Plotvane 2.0.1.0 (64 bit) September 2020"
End If
Check "Version", d.Version, version
d.GraphType = 0
d.AddData "A", 1, &HFF
d.DrawGraph
Check "Version after DrawGraph", d.Version, version
d.Width = 320
Check "Width", d.Width, 320
d.Visible = False
Check "Visible", d.Visible, False
d.Cursor = 3
Check "Cursor", d.Cursor, 3

' Names are found whatever their case.
d.showgrid = True
Check "lower-case name", d.SHOWGRID, True

' Wrong argument types come back as type mismatches.
On Error Resume Next
d.PieDia = "wide"
Check "type mismatch", Err.Number, 13
Err.Clear
On Error GoTo 0

WScript.Echo passed & " passed, " & failed & " failed"
