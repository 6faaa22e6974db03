' Whether CreateObject("Plotvane.Draw") works: the argument says which outcome is expected
' ("created" while registered, "failed" after regsvr32 /u).
'   wine cscript //nologo create.vbs created|failed
Dim d, outcome
On Error Resume Next
Set d = CreateObject("Plotvane.Draw")
If Err.Number = 0 Then
  outcome = "created"
Else
  outcome = "failed"
End If
On Error GoTo 0
If outcome = WScript.Arguments(0) Then
  WScript.Echo "1 passed, 0 failed"
Else
  WScript.Echo "CreateObject: " & outcome
  WScript.Echo "0 passed, 1 failed"
End If
