bramix_test(program_test SOURCES program_test.cpp FAMILIES SERIAL
            DEPENDS uninstall german_module hostile_module marking_module boxmark planted_riched32 planted_version)

# DLLs named like the ones the program loads (riched32.dll at run time, VERSION.dll as an
# import), each marking its loading, for the program folder or the current directory.
foreach(planted riched32 version)
  add_library(planted_${planted} SHARED ${CMAKE_CURRENT_LIST_DIR}/planted_dll.c)
  # rundll32 asks for "Mark", not the decorated "Mark@16".
  target_link_options(planted_${planted} PRIVATE -Wl,--kill-at)
  set_target_properties(planted_${planted} PROPERTIES PREFIX "" OUTPUT_NAME ${planted}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/planted)
endforeach()
