# Runs the layout cell printer and fails when its output differs from the
# recorded one, showing the first differing lines.
execute_process(COMMAND ${TOOL} ${SEED} ${COUNT} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "layoutcells exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL}
                RESULT_VARIABLE differs)
if(differs)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE delta)
    string(SUBSTRING "${delta}" 0 6000 delta)
    message("${delta}")
  endif()
  message(FATAL_ERROR "decoded cells differ from ${EXPECTED} (output kept in ${ACTUAL})")
endif()
