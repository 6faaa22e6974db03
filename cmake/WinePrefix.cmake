# Makes sure the Wine prefix of the build folder works, once per test run (cmake -P with
# -DPV_WINE=<the Wine loader>, and WINEPREFIX and the other settings in the environment). A prefix that no longer starts (made
# before the Wine installation changed, for one when 32-bit Wine was added beside 64-bit) is
# made afresh; a new one is made by Wine's first start.
# Windows (the About box) need a graphics driver: Wine's null driver draws nowhere and needs no
# display. Set on every run, since a prefix may come from elsewhere.
function(pv_null_graphics_driver)
  execute_process(COMMAND ${PV_WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
                  OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
endfunction()

if(EXISTS "$ENV{WINEPREFIX}")
  execute_process(COMMAND ${PV_WINE} cmd /c exit 0 RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
                  TIMEOUT 120)
  if(NOT failed)
    pv_null_graphics_driver()
    return()
  endif()
  message(STATUS "The Wine prefix $ENV{WINEPREFIX} does not start; making it afresh")
  execute_process(COMMAND wineserver -k ERROR_QUIET)
  file(REMOVE_RECURSE "$ENV{WINEPREFIX}")
endif()
execute_process(COMMAND wineboot --init RESULT_VARIABLE failed TIMEOUT 240)
execute_process(COMMAND ${PV_WINE} cmd /c exit 0 RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
                TIMEOUT 120)
if(failed)
  message(FATAL_ERROR "Wine does not start with the prefix $ENV{WINEPREFIX}")
endif()
pv_null_graphics_driver()
