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
