# Authenticode signing of one Windows program with Debian's osslsigncode:
# SHA-256, and an RFC 3161 timestamp when a server is given. The password
# is read from its file by osslsigncode itself, and is written nowhere.
function(zemt_sign_file file pkcs12 password_file timestamp_url)
    find_program(ZEMT_OSSLSIGNCODE osslsigncode)
    if(NOT ZEMT_OSSLSIGNCODE)
        message(FATAL_ERROR "Signing needs osslsigncode (Debian's package of that name)")
    endif()
    set(timestamp)
    if(timestamp_url)
        set(timestamp -ts ${timestamp_url})
    endif()
    execute_process(COMMAND ${ZEMT_OSSLSIGNCODE} sign -pkcs12 ${pkcs12} -readpass ${password_file} -h sha256
                            -n "ZEMT Riro Firmware Updater" ${timestamp} -in ${file} -out ${file}.signed
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE ${file}.signed)
        message(FATAL_ERROR "Signing ${file} failed: ${output}")
    endif()
    file(RENAME ${file}.signed ${file})
endfunction()
