# Opens the game's window on a virtual X display for a few frames and checks what it
# leaves behind. Run as: cmake -DEXE=... -DSOURCE_DIR=... -DOUT=... -P window_smoke.cmake
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is not installed")
endif()
set(png "${OUT}/window_smoke.png")
file(REMOVE "${png}")
file(MAKE_DIRECTORY "${OUT}")

# A scene with a camera, at a small size: the picture must show it.
execute_process(
  COMMAND ${XVFB_RUN} -a "${EXE}" --scene tests/scenarios/render_screenshot.json --frames 30
          --resolution 320x180 --screenshot-on-exit "${png}"
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "window run exited with ${rc}\n${out}\n${err}")
endif()
if(NOT EXISTS "${png}")
  message(FATAL_ERROR "no screenshot at ${png}\n${out}\n${err}")
endif()
file(READ "${png}" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${png} is not a PNG (starts ${signature})")
endif()
# IHDR width then height, big-endian: 320 × 180.
if(NOT size STREQUAL "00000140000000b4")
  message(FATAL_ERROR "${png} is not 320x180 (IHDR ${size})")
endif()
# A single-colour frame (nothing drawn) compresses to well under a kilobyte.
file(SIZE "${png}" bytes)
if(bytes LESS 4000)
  message(FATAL_ERROR "${png} is only ${bytes} bytes: the scene was not drawn")
endif()

# A scene that does not load ends the run with an error and no picture.
file(REMOVE "${png}")
execute_process(
  COMMAND ${XVFB_RUN} -a "${EXE}" --scene "${OUT}/no_such_scene.json" --frames 5 --screenshot-on-exit "${png}"
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(rc EQUAL 0 OR EXISTS "${png}")
  message(FATAL_ERROR "a missing scene should fail with no picture (exit ${rc})\n${out}\n${err}")
endif()

# F12 saves what the window shows under out/screenshots of the current folder, one log line
# with the path. The key comes through XTest (python3 with ctypes; skipped without them).
find_program(PYTHON3 python3)
if(PYTHON3)
  execute_process(COMMAND ${PYTHON3} -c "import ctypes; ctypes.CDLL('libXtst.so.6'); ctypes.CDLL('libX11.so.6')"
                  RESULT_VARIABLE xtest OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT PYTHON3 OR NOT xtest EQUAL 0)
  message(STATUS "F12 check skipped: needs python3 and libXtst")
  return()
endif()
set(cwd "${OUT}/f12")
file(REMOVE_RECURSE "${cwd}")
file(MAKE_DIRECTORY "${cwd}")
# The game runs until the helper has seen the picture (or given up); then it is stopped.
execute_process(
  COMMAND ${XVFB_RUN} -a sh -c "\"$1\" --scene \"$2\" --frames 100000 --resolution 320x180 --no-audio & game=$!; \
\"$4\" \"$3\" F12 out/screenshots; pressed=$?; kill $game; wait $game; exit $pressed"
          sh "${EXE}" "${SOURCE_DIR}/tests/scenarios/render_screenshot.json" "${SOURCE_DIR}/tests/app/press_key.py"
          "${PYTHON3}"
  WORKING_DIRECTORY "${cwd}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
file(GLOB shots "${cwd}/out/screenshots/siteworks-*.png")
if(NOT rc EQUAL 0 OR NOT shots)
  message(FATAL_ERROR "F12 saved no picture in ${cwd}/out/screenshots (exit ${rc})\n${out}\n${err}")
endif()
# CMake's regular expressions have no {n}: spell the stamp's digits out.
set(d8 "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
set(d6 "[0-9][0-9][0-9][0-9][0-9][0-9]")
list(GET shots 0 shot)
get_filename_component(name "${shot}" NAME)
if(NOT name MATCHES "^siteworks-${d8}-${d6}(-[0-9]+)?\\.png$")
  message(FATAL_ERROR "F12 picture has an unexpected name: ${name}")
endif()
if(NOT "${out}${err}" MATCHES "screenshot saved: out/screenshots/siteworks-${d8}-${d6}")
  message(FATAL_ERROR "F12 did not log the picture's path\n${out}\n${err}")
endif()
file(READ "${shot}" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 32 16 size)
if(NOT size STREQUAL "00000140000000b4")
  message(FATAL_ERROR "${shot} is not 320x180 (IHDR ${size})")
endif()
