# shellcheck shell=bash
# Sourced by the tests that run a Linux program on a settings file it cannot read (after
# scripts/test-user.sh): each case is a config folder of the test user's own with something at
# mirukiwa/mirukiwa.ini that is no readable settings file, though most of them hold Count=7, so
# that a program that read them anyway would draw seven UFOs instead of the default two.
#
# hostile_settings: the cases' names.
# make_settings CASE: a new config folder (its path on stdout) with that case at the file's
# place, made as the test user; the case "count7" is a good file with Count=7, "none" no file.
# settings_state FOLDER: every entry below the folder with its kind, mode, size, time and
# checksum, to show that a program that only reads made, changed or touched nothing.
# one_settings_line FILE FOLDER: whether FILE (a program's stderr) is one line that names the
# settings file in FOLDER.
# hostile_settings_table SHOWS TEST: for each case, SHOWS NAME FOLDER 2 (the caller's: it runs the
# program on the settings in FOLDER, its stderr in $out/NAME.err, and checks that the screen is
# the core's frame of two UFOs), then checks the one line and the folder as it was, and says so
# in a line that TEST heads; each folder
# goes into `folders`, for the caller to remove, and `fail` is the caller's.
# good_settings_checks SHOWS TEST: the same SHOWS on a good file with Count=7 (seven UFOs, no
# line on stderr), then with --count 3 beside it (the command line wins: three), the folder as it
# was; the folder stays in `folder` for the caller's further cases.
hostile_settings=(folder unreadable nul-bytes invalid-utf8 huge link-loop)

make_settings() {
  local folder
  folder=$(mirukiwa_test_folder) || return 1
# shellcheck disable=SC2016  # expanded by the inner shell
  as_test_user sh -c '
    set -e
    mkdir "$1/mirukiwa"
    cd "$1/mirukiwa"
    good="[UFO]\nCount=7\n[Disp]\nSpeed=100\n"
    case $2 in
      none) ;;
      count7) printf "$good" >mirukiwa.ini ;;
      folder) mkdir mirukiwa.ini ;;
      unreadable) printf "$good" >mirukiwa.ini; chmod 000 mirukiwa.ini ;;
      nul-bytes) { printf "$good"; printf "\000\001\002\377"; } >mirukiwa.ini ;;
      invalid-utf8) { printf "$good"; printf "; caf\351\n"; } >mirukiwa.ini ;;
      huge) { printf "$good"; head -c 70000 /dev/zero | tr "\0" ";"; } >mirukiwa.ini ;;
      link-loop) ln -s other.ini mirukiwa.ini; ln -s mirukiwa.ini other.ini ;;
      *) exit 1 ;;
    esac' sh "$folder" "$1" || return 1
  echo "$folder"
}

settings_state() {
  find "$1" -printf '%y %m %s %T@ %p\n' | sort
  find "$1" -type f -exec md5sum {} + 2>/dev/null | sort
}

one_settings_line() {
  [ "$(wc -l <"$1")" -eq 1 ] && grep -qF "cannot read the settings file $2/mirukiwa/mirukiwa.ini" "$1"
}

# shellcheck disable=SC2154  # out is the caller's
hostile_settings_table() {
  local name folder before
  for name in "${hostile_settings[@]}"; do
    folder=$(make_settings "$name") || fail "$name: cannot make the case"
    folders+=("$folder")
    before=$(settings_state "$folder")
    "$1" "$name" "$folder" 2
    one_settings_line "$out/$name.err" "$folder" ||
      fail "$name: stderr is not one line: $(cat "$out/$name.err")"
    [ "$(settings_state "$folder")" = "$before" ] || fail "$name: the config folder changed"
    echo "$2: $name: two UFOs and $(cat "$out/$name.err")"
  done
}

good_settings_checks() {
  folder=$(make_settings count7) || fail "count7: cannot make the case"
  folders+=("$folder")
  local before
  before=$(settings_state "$folder")
  "$1" count7 "$folder" 7
  [ ! -s "$out/count7.err" ] || fail "count7: $(cat "$out/count7.err")"
  "$1" count3 "$folder" 3 --count 3
  [ "$(settings_state "$folder")" = "$before" ] || fail "count7: the config folder changed"
  echo "$2: Count=7 in the file gives seven UFOs, --count 3 beside it three"
}
