# Runs the settings test program from a folder whose path is far longer than MAX_PATH, so that
# the running module's path must come whole from the growing buffer.
# cmake -DPROGRAM=<exe> -DRUNNER=<the emulator that runs it> -DWORK=<folder> -P RunFromLongPath.cmake
set(folder ${WORK})
foreach(i RANGE 1 8)
  string(APPEND folder "/a-rather-long-folder-name-for-the-module-path-${i}")
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder})
file(COPY ${PROGRAM} DESTINATION ${folder})
get_filename_component(name ${PROGRAM} NAME)
# Started from inside the folder: the runner itself need not pass the long path on.
execute_process(COMMAND ${RUNNER} ${name} --gtest_filter=RunningModule.*
                WORKING_DIRECTORY ${folder} RESULT_VARIABLE result)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "run from a long path failed: ${result}")
endif()
