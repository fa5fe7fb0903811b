# lodrin_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Every test runs offscreen, in a fixed locale, with its own temporary files.
function(lodrin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test lodrin_test_common ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=hu_HU.UTF-8;LC_ALL=hu_HU.UTF-8;TZ=Europe/Budapest;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
endfunction()

# The same test once more on a store on the test server (its connection
# string in LODRIN_TEST_SERVER, which scripts/test.sh sets): skipped when no
# server is given.
function(lodrin_add_server_variant name)
  add_test(NAME ${name}_pg COMMAND ${PROJECT_SOURCE_DIR}/tests/on-server.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=hu_HU.UTF-8;LC_ALL=hu_HU.UTF-8;TZ=Europe/Budapest;QT_LOGGING_RULES=qt.qpa.*=false;LODRIN_TEST_ENGINE=postgresql"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endfunction()
