# Shared by the command's shell tests: one line per check, and a summary
# whose exit code CTest reads.
passed=0
failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
bad() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
# The bytes of a file, one decimal value a line.
values() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | grep -v '^$'; }
# Runs the test in an empty work folder of its own.
enter_fresh_dir() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1"
}
