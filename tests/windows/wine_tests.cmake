# The Windows programs, cross-built with MinGW-w64 into a folder of their own and run
# under Wine: one build and one Wine prefix for all of these tests (fixtures), the
# Windows build's own tests, headless screens against this build's, brindex's listing
# against the golden bytes, and Quorlan in Wine's console in a tmux pane. Skipped
# (77, the reason on standard output) where the cross compiler or Wine is missing.
set(WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
# Wine spells the host's names in the character set of the host's locale: UTF-8, as the
# Linux programs take them, whatever locale the test run was started in (a fresh
# machine has none), so that names beyond ASCII cross the same way on both.
set(WINDOWS_ENV "LC_ALL=C.UTF-8;WINDOWS_BUILD=${WINDOWS_DIR}/build;WINEPREFIX=${WINDOWS_DIR}/wineprefix;SAMPLE_BIN=$<TARGET_FILE:make-sample-maps>;QUORLAN_BIN=$<TARGET_FILE:quorlan>;TESTS_DIR=${CMAKE_SOURCE_DIR}/tests")
if(TARGET brindex)
  string(APPEND WINDOWS_ENV ";BRINDEX_BIN=$<TARGET_FILE:brindex>;BRINDEX_DIR=${CMAKE_BINARY_DIR}/lister")
endif()
add_test(NAME windows.build
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build_test.sh ${CMAKE_SOURCE_DIR} ${WINDOWS_DIR}/build)
add_test(NAME windows.prefix COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/prefix_test.sh)
# The build may take longer than a test: on two loaded cores, minutes.
set_tests_properties(windows.build PROPERTIES FIXTURES_SETUP windows_programs TIMEOUT 900)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(windows.build windows.prefix PROPERTIES
  LABELS windows SKIP_RETURN_CODE 77 ENVIRONMENT "${WINDOWS_ENV}")
file(GLOB WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_wine_test.sh)
foreach(script ${WINDOWS_TESTS})
  get_filename_component(name ${script} NAME_WE)
  string(REGEX REPLACE "_wine_test$" "" name ${name})
  add_test(NAME windows.${name} COMMAND bash ${script})
  set_tests_properties(windows.${name} PROPERTIES
    LABELS windows
    SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED "windows_programs;wine_prefix"
    ENVIRONMENT "${WINDOWS_ENV}")
endforeach()
