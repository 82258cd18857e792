# The include rules: every quoted include of the project's own files is checked against the arrows
# below, so that a forbidden one fails the build. Run as
#   cmake -DSOURCE_DIR=<root> [-DSTAMP=<file>] -P cmake/check_includes.cmake
#
# Folders and what their code may include besides itself (the arrows point one way):
#   host, host/draw, host/codecs   one library of interfaces: only outside libraries
#   host/headless|sdl|gtk|av ...   backends: the host interfaces
#   engine/core                    host
#   engine/display                 engine/core, host
#   engine/elements                engine/display, engine/core, host
#   engine/media                   engine/elements, engine/display, engine/core, host
#   picturekit                     the engine, host
#   app, app/extras                the picture kit, the engine, host
#   tools, fuzz, bench             everything
# Tests (NAME_test.cpp, NAME_test_support.h, test_NAME.h) and program entries (NAME_main.cpp) may
# also include a backend, the test support of their own folder and of the folders below it, and
# tools/samplemedia and tools/moviewriter. Nothing else includes test support.

# Rank of each library folder: test code may use the test support of folders of lower or equal rank.
set(_rank_host 0)
set(_rank_engine/core 1)
set(_rank_engine/display 2)
set(_rank_engine/elements 3)
set(_rank_engine/media 4)
set(_rank_picturekit 5)
set(_rank_app 6)

set(_allow_host "")
set(_allow_engine/core "host")
set(_allow_engine/display "engine/core;host")
set(_allow_engine/elements "engine/display;engine/core;host")
set(_allow_engine/media "engine/elements;engine/display;engine/core;host")
set(_allow_picturekit "engine/media;engine/elements;engine/display;engine/core;host")
set(_allow_app "picturekit;engine/media;engine/elements;engine/display;engine/core;host")

# The only arrow back: the engine's DIB and sprite readers use the kit's picture buffer and planar
# codec (the bounded reader they share with it is host/byte_source.h and engine/core/file_bytes.h).
set(_back_files "^engine/display/(dib|sprite)\\.(cpp|h)$")
set(_back_targets "^picturekit/(gbuffer|planar_codec)\\.h$")
# The application object makes the stage and the scenes draw on the display's buffers: these core
# files may use engine/display, and no other core file may.
set(_core_display_files
    "^engine/core/(application\\.cpp|event_handler\\.cpp|scene\\.(cpp|h)|scene_stage\\.(cpp|h)|scene_graphic\\.h|standin_hooks\\.h)$")
# Engine tests make their picture fixtures with the kit's writers (the readers under test sit below
# the kit, the writers above it).
set(_engine_test_kit "^picturekit/(gbuffer|planar_codec|planar_export|source_set|image_writers|test_pixels|picture_files_test_support)\\.h$")

# The folder (module) a path belongs to, or "" for none of ours.
function(_module path out)
    if(path MATCHES "^host/(draw|codecs)/" OR path MATCHES "^host/[^/]+$")
        set(m host)
    elseif(path MATCHES "^(host/[^/]+)/")
        set(m backend:${CMAKE_MATCH_1})
    elseif(path MATCHES "^(engine/[^/]+)/")
        set(m ${CMAKE_MATCH_1})
    elseif(path MATCHES "^picturekit/")
        set(m picturekit)
    elseif(path MATCHES "^app/")
        set(m app)
    elseif(path MATCHES "^(tools/[^/]+)/")
        set(m ${CMAKE_MATCH_1})
    elseif(path MATCHES "^(fuzz|bench)/")
        set(m ${CMAKE_MATCH_1})
    else()
        set(m "")
    endif()
    set(${out} ${m} PARENT_SCOPE)
endfunction()

function(_is_test path out)
    get_filename_component(n ${path} NAME)
    if(n MATCHES "(_test\\.cpp|_test_support\\.h|_main\\.cpp)$" OR n MATCHES "^test_.*\\.h$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Empty when FILE may include TARGET, else the reason.
function(_check file target out)
    set(${out} "" PARENT_SCOPE)
    _module(${file} fm)
    _module(${target} tm)
    _is_test(${file} ftest)
    _is_test(${target} ttest)
    if(fm STREQUAL "" OR tm STREQUAL "" OR fm MATCHES "^(fuzz|bench|tools/)")
        return()
    endif()
    if(ttest)
        if(NOT ftest)
            set(${out} "product code includes test support" PARENT_SCOPE)
            return()
        endif()
        if(fm STREQUAL tm)
            return()
        endif()
        if(fm MATCHES "^backend:")
            set(frank 0)
        else()
            set(frank ${_rank_${fm}})
        endif()
        if(tm MATCHES "^backend:")
            set(trank 0)
        elseif(DEFINED _rank_${tm})
            set(trank ${_rank_${tm}})
        else()
            set(trank 99)
        endif()
        if(trank LESS_EQUAL frank)
            return()
        endif()
        if(fm MATCHES "^engine/" AND target MATCHES "${_engine_test_kit}")
            return()
        endif()
        set(${out} "test support of a folder above" PARENT_SCOPE)
        return()
    endif()
    if(fm STREQUAL tm)
        return()
    endif()
    if(ftest)
        if(tm MATCHES "^backend:" OR tm MATCHES "^tools/(samplemedia|moviewriter)$")
            return()
        endif()
        if(fm MATCHES "^engine/" AND target MATCHES "${_engine_test_kit}")
            return()
        endif()
        if(fm STREQUAL "engine/core" AND tm STREQUAL "engine/display")
            return()
        endif()
    endif()
    if(fm MATCHES "^backend:")
        if(tm STREQUAL "host")
            return()
        endif()
        set(${out} "a backend uses only the host interfaces" PARENT_SCOPE)
        return()
    endif()
    if(tm MATCHES "^backend:")
        set(${out} "only tests and program entries choose a backend" PARENT_SCOPE)
        return()
    endif()
    list(FIND _allow_${fm} ${tm} i)
    if(i GREATER -1)
        return()
    endif()
    if(file MATCHES "${_back_files}" AND target MATCHES "${_back_targets}")
        return()
    endif()
    if(file MATCHES "${_core_display_files}" AND tm STREQUAL "engine/display")
        return()
    endif()
    set(${out} "${fm} may not include ${tm}" PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_includes: SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h
     ${SOURCE_DIR}/picturekit/*.cpp ${SOURCE_DIR}/picturekit/*.h ${SOURCE_DIR}/host/*.cpp ${SOURCE_DIR}/host/*.h)
set(_bad 0)
foreach(_f ${_files})
    file(STRINGS ${SOURCE_DIR}/${_f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](app|engine|picturekit|host|tools|fuzz|bench)/")
    foreach(_l ${_lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" _inc "${_l}")
        _check(${_f} ${_inc} _why)
        if(_why)
            message("${_f}: forbidden include \"${_inc}\" (${_why})")
            math(EXPR _bad "${_bad} + 1")
        endif()
    endforeach()
endforeach()
if(_bad GREATER 0)
    message(FATAL_ERROR "check_includes: ${_bad} include(s) go against the layers (see cmake/check_includes.cmake)")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
