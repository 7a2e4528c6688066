# makensis runs this on the installer and on its uninstaller as it makes
# them: cmake -DZEMT_FILE=... -DZEMT_PKCS12=... -DZEMT_PASSWORD_FILE=...
# [-DZEMT_TIMESTAMP_URL=...] -P sign_file.cmake
include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)
zemt_sign_file(${ZEMT_FILE} ${ZEMT_PKCS12} ${ZEMT_PASSWORD_FILE} "${ZEMT_TIMESTAMP_URL}")
