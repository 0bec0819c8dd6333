# Sourced by the test scripts. Tests bind fixed ports, so two clones testing
# on one machine must take turns: with VAREL_TEST_LOCK naming a file, each
# test run (not the builds) holds that lock. -o keeps adb servers started by
# the run from inheriting it.
locked() {
  if [ -n "${VAREL_TEST_LOCK:-}" ]; then
    flock -o "$VAREL_TEST_LOCK" "$@"
  else
    "$@"
  fi
}
