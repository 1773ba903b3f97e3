# Fails when a source file includes a header its layer must not see: every include of one of
# the project's folders must follow a row of the table below, and no Qt or SQL engine header
# may appear outside the adapters made for them. Tests, benchmarks and fuzz targets may
# include anything and are not scanned.

cmake_minimum_required(VERSION 3.25)

# Each layer and the layers its files may include (a layer may always include itself). The
# longest folder that starts a path names its layer.
set(layers
    Core
    Platform/Sql Platform/Net Platform/Qt
    Database
    Report/PageFormat Report
    Tracker Viewer
    Tracker/App Viewer/App)
set(allow_Core)
set(allow_Platform/Sql)
set(allow_Platform/Net Core)
set(allow_Platform/Qt Core)
set(allow_Database Core Platform/Sql)
set(allow_Report/PageFormat Core)
set(allow_Report Core Database Report/PageFormat)
set(allow_Tracker Core Platform/Sql Database Report/PageFormat Report)
set(allow_Viewer Core Report/PageFormat)
set(allow_Tracker/App Core Platform/Net Platform/Qt Database Report/PageFormat Report Tracker)
set(allow_Viewer/App Core Platform/Qt Report/PageFormat Viewer)

# The project's folders an include can name; one that names no layer is never allowed.
set(roots Core Platform Database Report Tracker Viewer tests bench fuzz)

# The layer of a path relative to the root, or "" when no layer holds it.
function(layer_of path out)
    set(found "")
    foreach(layer ${layers})
        string(LENGTH "${layer}" len)
        string(LENGTH "${found}" best)
        if(path MATCHES "^${layer}/" AND len GREATER best)
            set(found ${layer})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

list(JOIN roots "|" root_alt)
file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/Core/*.h ${ROOT}/Core/*.cpp ${ROOT}/Database/*.h ${ROOT}/Database/*.cpp
    ${ROOT}/Report/*.h ${ROOT}/Report/*.cpp ${ROOT}/Tracker/*.h ${ROOT}/Tracker/*.cpp
    ${ROOT}/Viewer/*.h ${ROOT}/Viewer/*.cpp ${ROOT}/Platform/*.h ${ROOT}/Platform/*.cpp)
set(bad "")
foreach(f ${sources})
    layer_of(${f} from)
    if(from STREQUAL "")
        list(APPEND bad "${f}: its folder has no row in the layer table")
        continue()
    endif()
    file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
        if(line MATCHES "<Q[A-Za-z]+[>/]|<qt[a-z]*/" AND NOT from MATCHES "/App$|^Platform/Qt$")
            list(APPEND bad "${f}: ${line} (Qt outside the programs and Platform/Qt)")
        endif()
        if(line MATCHES "sqlite3\\.h|[<\"]sql\\.h|sqlext\\.h" AND NOT from STREQUAL "Platform/Sql")
            list(APPEND bad "${f}: ${line} (SQL engine outside Platform/Sql)")
        endif()
        if(NOT line MATCHES "[\"<]((${root_alt})/[^\">]*)[\">]")
            continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        layer_of(${header} to)
        if(to STREQUAL from OR (NOT to STREQUAL "" AND to IN_LIST allow_${from}))
            continue()
        endif()
        if(to STREQUAL "")
            set(to "no layer")
        endif()
        list(APPEND bad "${f}: ${line} (${from} may not include ${to})")
    endforeach()
endforeach()
if(bad)
    list(JOIN bad "\n  " msg)
    message(FATAL_ERROR "Layering violations:\n  ${msg}")
endif()
message(STATUS "Layering rules hold")
