' One side of the side-by-side test: the 32-bit and the 64-bit Plotvane.dll registered in one
' 64-bit prefix. Run by a 32-bit and by a 64-bit cscript, each must get the DLL of its own word
' size and draw the same chart; after that DLL is unregistered, CreateObject must fail.
'   wine cscript //nologo side_by_side.vbs "32 bit"|"64 bit" OUTFILE.bmp   created and drawn
'   wine cscript //nologo side_by_side.vbs none                             not registered
' Prints "N passed, M failed" last: cscript exits 0 even after an unhandled error.
Dim passed, failed, d, created
passed = 0
failed = 0

Sub Check(name, ok, detail)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": " & detail
  End If
End Sub

On Error Resume Next
Set d = CreateObject("Plotvane.Draw")
created = (Err.Number = 0)
On Error GoTo 0

If WScript.Arguments(0) = "none" Then
  Check "CreateObject fails", Not created, "Plotvane.Draw was created"
Else
  Check "CreateObject", created, "Plotvane.Draw was not created"
  If created Then
    Check "Version", InStr(d.Version, "(" & WScript.Arguments(0) & ")") > 0, d.Version
    ' Every kind of pixel the engine draws: bars, axes, grid, numbers, title and legend text.
    d.GraphType = 1
    d.Width = 420
    d.Height = 300
    d.Title = "Side by side"
    d.ShowLegend = True
    d.AddData "North", 12.5, &H3C14DC
    d.AddData "South", 30, &H00D7FF
    d.AddData "East", 21, &H8B3D48
    d.AddData "West", 7, &H228B22
    d.DrawGraph
    d.SaveToFile WScript.Arguments(1)
    Check "SaveToFile", True, ""
  End If
End If
WScript.Echo passed & " passed, " & failed & " failed"
