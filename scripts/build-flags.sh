# The configure arguments of the builds, sourced by scripts/test.sh and scripts/demo.sh, so that
# either script builds on what the other built in the same folder.
# Every pass takes line tables only (-g1) and no assertions. The optimisation is the code's own
# flag (TW_CODE_FLAGS): the plain build's libraries and tools take -O2, the sanitizer passes' -O1
# (about half the compile time of -O2 -g, and their reports still name function, file and line).
# Test programs compile with neither, the same way in the plain and the address-checked pass, so
# the compiler cache gives the second pass the first one's test objects.
type_flags="-g1 -DNDEBUG"
type_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="$type_flags"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$type_flags")
# The plain build fails on any compiler warning.
plain_args=("${type_args[@]}" -DTW_CODE_FLAGS=-O2 -DTW_WERROR=ON)
sanitizer_args=("${type_args[@]}" -DTW_CODE_FLAGS=-O1)
