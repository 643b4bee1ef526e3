#!/bin/zsh
# Removes Quorvel and the files it keeps for its user.
#
#   uninstall_quorvel.sh --dry-run [--lang de|en] [--app <bundle>]
#   uninstall_quorvel.sh --yes [--gui] [--lang de|en] [--wait-pid <pid>] --app <bundle>
#
# Progress on standard output, one line each: "@@SCHRITT <n>" when step n
# (1 to 5) begins, "@@WARNUNG <n> <text>" when part of it failed, and at the
# end "@@FERTIG ok" or "@@FERTIG teilweise <text>". Every path removed is a
# fixed name below $HOME or the bundle given by --app; nothing else from
# outside names a path.

emulate -R zsh
setopt no_glob no_nomatch pipe_fail
unsetopt bg_nice

dry_run=0 confirmed=0 lang=de wait_pid='' app=''
while (( $# > 0 )); do
  case $1 in
    --dry-run) dry_run=1 ;;
    --yes) confirmed=1 ;;
    --gui) ;;
    --lang) shift; [[ ${1:-} == en* ]] && lang=en || lang=de ;;
    --wait-pid) shift; wait_pid=${1:-} ;;
    --app) shift; app=${1:-} ;;
    *) ;;
  esac
  (( $# > 0 )) && shift
done

t() { [[ $lang == en ]] && print -r -- "$2" || print -r -- "$1" }

fail() {
  print -r -- "@@FERTIG fehler $1"
  exit 2
}

# The home folder must be a real, absolute folder: every path below is built on it.
[[ $HOME == /?* && $HOME != *//* && -d $HOME && ! -L $HOME ]] \
  || fail "$(t 'Der Benutzerordner ist unbekannt – nichts verändert.' 'The home folder is unknown. Nothing was changed.')"

# The bundle: an absolute path to an existing folder ending in ".app", no link.
app_ok=0
if [[ -n $app ]]; then
  if [[ $app == /* && $app == *.app && $app != */../* && $app != */./* && -d $app && ! -L $app ]]; then
    app_ok=1
  elif (( ! dry_run )); then
    fail "$(t 'Der Programmpfad ist ungültig – nichts verändert.' 'The application path is invalid. Nothing was changed.')"
  fi
fi

if [[ -n $wait_pid && $wait_pid != <1-> ]]; then
  fail "$(t 'Die Prozessnummer ist ungültig – nichts verändert.' 'The process identifier is invalid. Nothing was changed.')"
fi

# The user's traces of the app, by step.
step2=("$HOME/.config/autostart/com.pelkam.Quorvel.desktop")
step4=(
  "$HOME/Library/Preferences/com.pelkam.Quorvel.plist"
  "$HOME/Library/Caches/com.pelkam.Quorvel"
  "$HOME/Library/Saved Application State/com.pelkam.Quorvel.savedState"
)
step5=(
  "$HOME/Library/Logs/Quorvel"
  "$HOME/Library/Application Support/Quorvel"
)

present() { [[ -e $1 || -L $1 ]] }

if (( dry_run )); then
  t 'Quorvel entfernen' 'Remove Quorvel'
  t '=================' '=============='
  any=0
  items=()
  (( app_ok )) && items+=("$app")
  for p in "${items[@]}" "${step2[@]}" "${step4[@]}" "${step5[@]}"; do
    if present "$p"; then
      print -r -- "• ${p/#${(b)HOME}/~}"
      any=1
    fi
  done
  (( any )) || t 'Nichts gefunden.' 'Nothing found.'
  print
  t '(Probelauf – nichts entfernt)' '(Dry run: nothing removed)'
  exit 0
fi

(( confirmed )) || fail "$(t 'Ohne --yes wird nichts entfernt.' 'Nothing is removed without --yes.')"
(( app_ok )) || fail "$(t 'Der Programmpfad fehlt – nichts verändert.' 'The application path is missing. Nothing was changed.')"

warnings=0
warn() {
  print -r -- "@@WARNUNG $1 $2"
  warnings=$(( warnings + 1 ))
}

# Removes one fixed path; checked again right before, a link goes as a link.
remove_one() {
  local n=$1 p=$2
  present "$p" || return 0
  rm -rf -- "$p" 2>/dev/null
  present "$p" && warn $n "$(t "Nicht entfernt: ${p/#${(b)HOME}/~}" "Not removed: ${p/#${(b)HOME}/~}")"
  return 0
}

# 1: wait for the app to end (at most 30 s; its files go either way).
print -r -- "@@SCHRITT 1"
if [[ -n $wait_pid ]]; then
  waited=0
  while kill -0 $wait_pid 2>/dev/null; do
    if (( waited >= 300 )); then
      warn 1 "$(t 'Quorvel läuft noch.' 'Quorvel is still running.')"
      break
    fi
    sleep 0.1
    waited=$(( waited + 1 ))
  done
fi

# 2: the login item.
print -r -- "@@SCHRITT 2"
for p in "${step2[@]}"; do remove_one 2 "$p"; done

# 3: the application bundle, checked again right before.
print -r -- "@@SCHRITT 3"
if [[ -d $app && ! -L $app ]]; then
  rm -rf -- "$app" 2>/dev/null
  present "$app" && warn 3 "$(t 'Das Programm ließ sich nicht entfernen.' 'The application could not be removed.')"
elif present "$app"; then
  warn 3 "$(t 'Das Programm wurde während des Entfernens verändert.' 'The application changed during the removal.')"
fi

# 4: settings and caches.
print -r -- "@@SCHRITT 4"
for p in "${step4[@]}"; do remove_one 4 "$p"; done

# 5: logs and data.
print -r -- "@@SCHRITT 5"
for p in "${step5[@]}"; do remove_one 5 "$p"; done

if (( warnings == 0 )); then
  print -r -- "@@FERTIG ok"
else
  print -r -- "@@FERTIG teilweise $(t 'Einiges ließ sich nicht entfernen.' 'Some items could not be removed.')"
fi
exit 0
