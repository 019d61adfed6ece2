# Installation layout and packages for Windows: everything in one folder, as the program expects
# (its help/ folder and the example templates beside its own file, where the file dialogs start).
#
#   <install dir>/{NX_iParameter.exe, nx-ipar.exe, help/NX_iParameter.chm, *.xml, sets/*.xml}
#
# `cpack` makes NX_iParameter-<version>-win64.exe, an NSIS installer with a Start-menu entry and
# an uninstaller, and a ZIP of the same files for those who cannot install. The target nx_msi then
# makes NX_iParameter-<version>-win64.msi from that ZIP, for deployment by policy.

install(TARGETS nx-ipar RUNTIME DESTINATION .)
if(TARGET NX_iParameter)
  install(TARGETS NX_iParameter RUNTIME DESTINATION .)
endif()
if(TARGET nx_help)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help DESTINATION .)
endif()
install(FILES ${NX_EXAMPLES} DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/sets DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME NX_iParameter)
set(CPACK_PACKAGE_VENDOR "NX_iParameter developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "iParameter CRC (F_iPar_CRC) of a PROFIsafe device")
set(NX_PACKAGE_FILE_NAME NX_iParameter-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${NX_PACKAGE_FILE_NAME})
set(CPACK_PACKAGE_INSTALL_DIRECTORY NX_iParameter)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY NX_iParameter)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "NX_iParameter ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "NX_iParameter")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/nx-iparameter.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/packaging/windows/nx-iparameter.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME NX_iParameter.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer for a 64-bit program (Debian's NSIS has the stubs); it also runs under a
# 64-bit-only Wine, where the installer is tested.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The Start-menu entry: the program under its own name. CPack looks for it in bin\ unless told
# that it lies in the install folder itself, and an entry to bin\ would start nothing.
set(CPACK_PACKAGE_EXECUTABLES NX_iParameter NX_iParameter)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MENU_LINKS "help/NX_iParameter.chm" "NX_iParameter Help")
include(CPack)

# Built from the ZIP, so that it holds the same files: run it after `cpack -B package`. (CPack
# leaves CPACK_PACKAGE_FILE_NAME set to the source package's name.)
add_custom_target(nx_msi
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make_msi.sh
          ${CMAKE_BINARY_DIR}/package/${NX_PACKAGE_FILE_NAME}.zip ${PROJECT_VERSION}
          ${CMAKE_BINARY_DIR}/package/${NX_PACKAGE_FILE_NAME}.msi
  COMMENT "Building the MSI package from the ZIP"
  VERBATIM)
