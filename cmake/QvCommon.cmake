# Project-wide compiler settings, linked by every target.
add_library(qv_settings INTERFACE)
target_compile_features(qv_settings INTERFACE cxx_std_20)
target_compile_options(qv_settings INTERFACE -Wall -Wextra)
target_compile_definitions(qv_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS)

set(QV_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# qv_program_info(<target> <internal name>)
# Gives an executable its version record (file version and internal name),
# the Linux stand-in for a version resource.
function(qv_program_info target internal_name)
    set(QV_INTERNAL_NAME "${internal_name}")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.cpp")
    configure_file("${QV_CMAKE_DIR}/versioninfo.cpp.in" "${out}" @ONLY)
    target_sources(${target} PRIVATE "${out}")
endfunction()

# qv_library(<folder> [DEPS <targets>...])
# One static library per source folder, named qv_<folder>; every .cpp below the
# folder except main.cpp belongs to it.
function(qv_library folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(NOT cpp_sources)
        return() # a folder that has no code yet
    endif()
    add_library(qv_${folder} STATIC ${sources})
    # Ninja's moc step does not notice files that a new glob added, so a new Q_OBJECT
    # class would link without its moc code: when the source list changes, drop the
    # step's time stamp so that it runs again.
    set(source_list "${CMAKE_CURRENT_BINARY_DIR}/qv_${folder}_sources.txt")
    set(previous "")
    if(EXISTS "${source_list}")
        file(READ "${source_list}" previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE "${source_list}" "${sources}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/qv_${folder}_autogen/timestamp")
    endif()
    target_include_directories(qv_${folder} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(qv_${folder} PUBLIC qv_settings ${ARG_DEPS})
endfunction()

# qv_program(<exe> <internal name> [DEPS <targets>...])
# A program built from main.cpp of the current folder.
function(qv_program exe internal_name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${exe} main.cpp)
    target_link_libraries(${exe} PRIVATE qv_settings ${ARG_DEPS})
    qv_program_info(${exe} "${internal_name}")
    install(TARGETS ${exe} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY QV_PROGRAMS ${exe})
endfunction()

# qv_add_test(<name> SOURCES <files>... [LIBS <targets>...])
# A QtTest executable registered with CTest, run with a C.UTF-8 locale and the
# offscreen platform so it needs no display.
function(qv_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE qv_settings Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        QV_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
        QV_SHARED_FIXTURES="${CMAKE_SOURCE_DIR}/../shared/fixtures"
        QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    qv_program_info(${name} "${name}")
    # Black-box tests run the programs, so build them first.
    add_dependencies(${name} qv_programs)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "LANG=C.UTF-8;LC_ALL=;LANGUAGE=;QT_QPA_PLATFORM=offscreen;QV_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
        TIMEOUT 600)
endfunction()
