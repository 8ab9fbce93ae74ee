# The compile flags of the builds, sourced by scripts/test.sh and scripts/demo.sh, so that either
# script builds on what the other built in the same folder.
# The plain build keeps -O2 and takes line tables only (-g1).
plain_flags="-O2 -g1 -DNDEBUG"
# The sanitizer passes build with -O1 and line tables only: about half the compile time of -O2 -g,
# and their reports still name function, file and line.
sanitizer_flags="-O1 -g1 -DNDEBUG"
