# Read by CPack for each generator: the installer's own file name beside the
# zip's, and the signing when a certificate is given.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

set(CPACK_ZEMT_NSIS_SIGNING "")
if(CPACK_ZEMT_SIGNING_PKCS12)
    if(NOT CPACK_ZEMT_SIGNING_PASSWORD_FILE)
        message(FATAL_ERROR "ZEMT_SIGNING_PKCS12 is given without ZEMT_SIGNING_PASSWORD_FILE")
    endif()
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sign_staged.cmake)
    if(CPACK_GENERATOR STREQUAL "NSIS")
        # makensis signs the uninstaller before it packs it, then the installer.
        set(sign "\"${CPACK_ZEMT_CMAKE_COMMAND}\" \"-DZEMT_FILE=%1\" \"-DZEMT_PKCS12=${CPACK_ZEMT_SIGNING_PKCS12}\"")
        string(APPEND sign " \"-DZEMT_PASSWORD_FILE=${CPACK_ZEMT_SIGNING_PASSWORD_FILE}\"")
        string(APPEND sign " \"-DZEMT_TIMESTAMP_URL=${CPACK_ZEMT_SIGNING_TIMESTAMP_URL}\"")
        string(APPEND sign " -P \"${CMAKE_CURRENT_LIST_DIR}/sign_file.cmake\"")
        set(CPACK_ZEMT_NSIS_SIGNING "!uninstfinalize '${sign}' = 0\n!finalize '${sign}' = 0")
    endif()
endif()
