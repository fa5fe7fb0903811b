# lodrin_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Every test runs offscreen, in a fixed locale, with its own temporary files.
function(lodrin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=hu_HU.UTF-8;LC_ALL=hu_HU.UTF-8;TZ=Europe/Budapest;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
endfunction()
