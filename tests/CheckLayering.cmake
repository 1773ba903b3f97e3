# Fails when a source file includes a header its layer must not see.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/Core/*.h ${ROOT}/Core/*.cpp ${ROOT}/Database/*.h ${ROOT}/Database/*.cpp
    ${ROOT}/Report/*.h ${ROOT}/Report/*.cpp ${ROOT}/Tracker/*.h ${ROOT}/Tracker/*.cpp
    ${ROOT}/Viewer/*.h ${ROOT}/Viewer/*.cpp ${ROOT}/Platform/*.h ${ROOT}/Platform/*.cpp)
set(bad "")
foreach(f ${sources})
    file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
        if(line MATCHES "<Q[A-Za-z]+[>/]|<qt[a-z]*/" AND NOT f MATCHES "/App/|^Platform/Qt/")
            list(APPEND bad "${f}: ${line}")
        endif()
        if(line MATCHES "sqlite3\\.h|[<\"]sql\\.h|sqlext\\.h" AND NOT f MATCHES "^Platform/Sql/")
            list(APPEND bad "${f}: ${line}")
        endif()
    endforeach()
endforeach()
if(bad)
    list(JOIN bad "\n  " msg)
    message(FATAL_ERROR "Layering violations:\n  ${msg}")
endif()
message(STATUS "Layering rules hold")
