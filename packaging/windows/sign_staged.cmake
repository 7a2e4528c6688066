# CPack runs this once the files are staged, before it packs them: the
# programs are signed in the zip and in the installer alike.
include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)
foreach(program zemt3Project1.exe avrdude/avrdude.exe)
    zemt_sign_file(${CPACK_TEMPORARY_DIRECTORY}/${program} ${CPACK_ZEMT_SIGNING_PKCS12}
                   ${CPACK_ZEMT_SIGNING_PASSWORD_FILE} "${CPACK_ZEMT_SIGNING_TIMESTAMP_URL}")
endforeach()
