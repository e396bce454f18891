# Builds TARGET in BUILD_DIR. EXPECT=pass: the build succeeds. EXPECT=fail: it fails, and
# because MISSING was not found (any other failure is a fault of the test, not a boundary).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${out}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but it includes ${MISSING} across an undeclared module edge")
  endif()
  string(REPLACE "." "\\." missing_re "${MISSING}")
  if(NOT out MATCHES "${missing_re}'?:? (No such file or directory|file not found)")
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${MISSING}:\n${out}")
  endif()
endif()
message(STATUS "${TARGET}: ${EXPECT}ed as expected")
