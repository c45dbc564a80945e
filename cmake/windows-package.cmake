# The Windows programs' folder and its installer. The folder holds the programs, every DLL they
# load (Qt's, QtKeychain's, libserialport's, OpenSSL's, libmosquitto's, libcurl's and the
# compiler's runtime), Qt's plug-ins in the sub-folders where Qt looks for them, and the files
# delivered with the programs, so that it runs on a Windows with nothing else installed:
#   cmake --install build-windows --prefix FOLDER    or    cpack -G "NSIS;ZIP"
# The build folder's bin/ is laid out the same way, for the tests run there under Wine.

set(KELVARO_WINDOWS_DEPS "" CACHE PATH "The libraries scripts/windows-deps.sh built")
if(NOT KELVARO_WINDOWS_DEPS)
    message(FATAL_ERROR "KELVARO_WINDOWS_DEPS names the folder that scripts/windows-deps.sh "
                        "prints; the window's Windows build needs its Qt")
endif()

# The compiler's runtime, which Qt's DLLs load; the programs carry their own.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE KELVARO_STDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KELVARO_COMPILER_DLLS ${KELVARO_STDCXX_DLL} DIRECTORY)
find_file(KELVARO_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/x86_64-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Qt's plug-ins by the folder Qt looks for them in beside the program.
set(KELVARO_QT_PLUGINS
    platforms=Qt6::QWindowsIntegrationPlugin
    styles=Qt6::QWindowsVistaStylePlugin)
# The tests paint on the offscreen platform.
set(KELVARO_QT_TEST_PLUGINS platforms=Qt6::QOffscreenIntegrationPlugin)

# Every DLL the build folder's programs may load, and the plug-ins, copied beside them.
file(GLOB KELVARO_DEPS_DLLS ${KELVARO_WINDOWS_DEPS}/bin/*.dll)
set(KELVARO_RUNTIME_COPIES)
foreach(dll ${KELVARO_DEPS_DLLS} ${KELVARO_STDCXX_DLL} ${KELVARO_COMPILER_DLLS}/libgcc_s_seh-1.dll
        ${KELVARO_WINPTHREAD_DLL})
    list(APPEND KELVARO_RUNTIME_COPIES COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll}
         ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/)
endforeach()
foreach(entry ${KELVARO_QT_PLUGINS} ${KELVARO_QT_TEST_PLUGINS})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 folder)
    list(GET entry 1 plugin)
    list(APPEND KELVARO_RUNTIME_COPIES
         COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
                 ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}/)
endforeach()
add_custom_target(kelvaro_windows_runtime ALL ${KELVARO_RUNTIME_COPIES}
                  COMMENT "Copying the DLLs and Qt's plug-ins beside the executables")
add_dependencies(kelvaro_core kelvaro_windows_runtime)

# The installed folder: the programs, the DLLs of the folder of libraries (libserialport's is
# loaded by name at run time) but QtTest's, the compiler's runtime and the plug-ins. CMake's own
# search of the programs' imports cannot be used from Linux: it looks for the names in lower
# case ("qt6core.dll"), which a Linux folder does not hold.
install(TARGETS kelvaro-tool kelvaro-cli RUNTIME DESTINATION .)
set(KELVARO_INSTALLED_DLLS ${KELVARO_DEPS_DLLS})
list(FILTER KELVARO_INSTALLED_DLLS EXCLUDE REGEX "/Qt6Test\\.dll$")
install(FILES ${KELVARO_INSTALLED_DLLS} ${KELVARO_STDCXX_DLL}
              ${KELVARO_COMPILER_DLLS}/libgcc_s_seh-1.dll ${KELVARO_WINPTHREAD_DLL} DESTINATION .)
foreach(entry ${KELVARO_QT_PLUGINS})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 folder)
    list(GET entry 1 plugin)
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${folder})
endforeach()
# The DLLs come with their symbols, which a stripped installation (CPack's) leaves out.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${dlls}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${PROJECT_SOURCE_DIR}/assets/config.json DESTINATION assets)
install(FILES ${PROJECT_SOURCE_DIR}/images/logoNorbelle.png DESTINATION images)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The installer: Program Files for an administrator, the user's own programs folder otherwise;
# a Start-menu entry for the tool and one for the tool on its simulated device; an uninstaller
# in "Apps & features" that removes the program's folder alone. The user's settings (under
# Software\Kelvaro\Kelvaro Tool) and files are not the installer's: its own key is another.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME kelvaro-tool)
set(CPACK_PACKAGE_VENDOR Kelvaro)
set(CPACK_PACKAGE_FILE_NAME kelvaro-tool-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kelvaro Tool")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Kelvaro Tool Installation")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Reads a three-phase Kelvaro measuring device over a serial port")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME "Kelvaro Tool ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Kelvaro Tool")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME kelvaro-tool.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES kelvaro-tool "Kelvaro Tool")
set(CPACK_NSIS_MENU_LINKS)
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Kelvaro Tool (simulated device).lnk' '$INSTDIR\\\\kelvaro-tool.exe' '--simulated delta'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete '$SMPROGRAMS\\\\$START_MENU\\\\Kelvaro Tool (simulated device).lnk'")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_STRIP_FILES ON)

# CMake's installer script is a 32-bit program that asks for an administrator and puts a user's
# own installation in Documents: this one is a 64-bit program, as the tool is, asks for the
# most the user has, and puts a user's own installation in the user's programs folder.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in KELVARO_NSIS_TEMPLATE)
function(kelvaro_change_nsis_template from to)
    string(FIND "${KELVARO_NSIS_TEMPLATE}" "${from}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "CMake's NSIS script has no \"${from}\" to change")
    endif()
    string(REPLACE "${from}" "${to}" changed "${KELVARO_NSIS_TEMPLATE}")
    set(KELVARO_NSIS_TEMPLATE "${changed}" PARENT_SCOPE)
endfunction()
kelvaro_change_nsis_template("  Name \"@CPACK_NSIS_PACKAGE_NAME@\""
                             "  Target amd64-unicode\n  Name \"@CPACK_NSIS_PACKAGE_NAME@\"")
kelvaro_change_nsis_template("RequestExecutionLevel admin" "RequestExecutionLevel highest")
kelvaro_change_nsis_template("$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@"
                             "$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@")
file(WRITE ${CMAKE_BINARY_DIR}/nsis/NSIS.template.in "${KELVARO_NSIS_TEMPLATE}")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_BINARY_DIR}/nsis)
include(CPack)
