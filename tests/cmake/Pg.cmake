# PostgreSQL for tests: one server per ctest run, shared by every test that needs it.
# The ctest fixture "pg" starts it (test sql.PgStart) before the first test that requires it and
# stops it (sql.PgStop) after the last; the tests read how to reach it from the state file that
# CHRONOTALLY_PG_STATE names (tests/support/PgServer.h: PgStateConnectionString).
# Include this file from a tests/<folder>/CMakeLists.txt, then call
#     chronotally_pg_tests(<library> <folder>)
# to build every tests/<folder>/*.cpp as its own test program that requires the server.
include_guard(GLOBAL)

add_executable(pg_fixture ${PROJECT_SOURCE_DIR}/tests/Sql/pg_fixture.cpp)
target_link_libraries(pg_fixture PRIVATE TestSupport)
# A cache entry, so every folder that uses the functions below sees it (the file is included once).
set(CHRONOTALLY_PG_STATE ${CMAKE_BINARY_DIR}/pg-fixture.state CACHE INTERNAL "PostgreSQL fixture state file")
add_test(NAME sql.PgStart COMMAND pg_fixture start ${CHRONOTALLY_PG_STATE})
set_tests_properties(sql.PgStart PROPERTIES FIXTURES_SETUP pg TIMEOUT 180)
add_test(NAME sql.PgStop COMMAND pg_fixture stop ${CHRONOTALLY_PG_STATE})
set_tests_properties(sql.PgStop PROPERTIES FIXTURES_CLEANUP pg TIMEOUT 120)

# One test program (<lib>_<file name>) from src; with NEEDS_PG its tests require the fixture.
function(chronotally_test_program lib src)
    cmake_parse_arguments(arg "NEEDS_PG" "" "" ${ARGN})
    get_filename_component(stem ${src} NAME_WE)
    set(name ${lib}_${stem})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE TestSupport GTest::gtest_main GTest::gmock ${lib})
    target_compile_definitions(${name} PRIVATE
        CHRONOTALLY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    if(arg_NEEDS_PG)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES FIXTURES_REQUIRED pg ENVIRONMENT "CHRONOTALLY_PG_STATE=${CHRONOTALLY_PG_STATE}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

function(chronotally_pg_tests lib dir)
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/pg_fixture\\.cpp$")
    foreach(src ${srcs})
        chronotally_test_program(${lib} ${src} NEEDS_PG)
    endforeach()
endfunction()
