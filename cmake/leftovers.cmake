# The leftover check of each workflow: leftovers.before lists the user's home
# and the temporary folder before the workflow's tests, leftovers.after fails
# on anything new there after them. The workflows run them as test steps of
# their own around the main one, which leaves them out.
function(zemt_add_leftover_tests)
    set(check ${PROJECT_SOURCE_DIR}/tests/scripts/leftovers.sh)
    set(listing ${CMAKE_BINARY_DIR}/leftovers.before.txt)
    add_test(NAME leftovers.before COMMAND bash ${check} before ${listing})
    add_test(NAME leftovers.after COMMAND bash ${check} after ${listing})
    set_tests_properties(leftovers.before leftovers.after PROPERTIES LABELS leftovers TIMEOUT 120)
endfunction()
