#!/bin/zsh
# Removes Quorvel and the files it keeps for its user.
#
#   uninstall_quorvel.sh --dry-run [--lang de|en] [--app <bundle>]
#   uninstall_quorvel.sh --yes [--gui] [--lang de|en] [--wait-pid <pid>] --app <bundle>
#
# Five steps: 1 wait for Quorvel to quit and end what is left of it (this
# user's processes of its executable only); 2 the helper service off and the
# login item; 3 the privacy grants, where tccutil exists; 4 Quorvel's own
# files in the home folder (never the Trash, never other apps' data), and the
# empty folders its first start made there; 5 the bundle given by --app, only
# a real folder ending ".app" whose Info.plist names com.pelkam.Quorvel in its
# top-level dictionary, and only once the helper, whose units point into it,
# is no longer registered (else it stays, so that the removal can be repeated).
#
# With --gui, progress on standard output: "@@SCHRITT <n>" when step n
# begins, "@@WARNUNG <n> <text>" when it could not be completed, and last
# "@@FERTIG ok" or "@@FERTIG teilweise <text>". Without --gui the same in words.
# Every path is built on $HOME or the bundle given by --app; no link is
# followed below the home folder or the system root (QUORVEL_ROOT), and
# nothing mounted at or below what goes is touched, a mount made while the
# removal runs included.
# Tools are found as Quorvel's tool table finds them: under the system root
# first, else the system's own of the same name where it speaks the same
# options; pkexec only from the system's folders (under QUORVEL_DESKTOP_ROOT,
# which only tests set); systemctl, which changes the whole machine, from
# there only with the system root "/", else only from under the root. On a
# root of its own without a systemctl (the demo) the helper's registration is
# the status record under that root.

emulate -R zsh
setopt no_glob no_nomatch pipe_fail no_bg_nice
zmodload zsh/stat zsh/zselect 2>/dev/null

dry_run=0 confirmed=0 gui=0 lang=de wait_pid='' app='' app_given=0
while (( $# > 0 )); do
  case $1 in
    --dry-run) dry_run=1 ;;
    --yes) confirmed=1 ;;
    --gui) gui=1 ;;
    --lang) shift; [[ ${1:-} == en* ]] && lang=en || lang=de ;;
    --wait-pid) shift; wait_pid=${1:-} ;;
    --app) shift; app=${1:-}; app_given=1 ;;
    *) ;;
  esac
  (( $# > 0 )) && shift
done

t() { [[ $lang == en ]] && REPLY=$2 || REPLY=$1 }
say() { t "$@"; print -r -- "$REPLY" }

finish_refused() {
  t "$1" "$2"
  if (( gui )); then print -r -- "@@FERTIG fehler $REPLY"; else print -r -- "$REPLY"; fi
  exit 2
}

# --- Where things are -------------------------------------------------------

# The home folder and the system root as real, absolute folders. The home
# may be reached through a link (its physical path is used); below both no
# link is followed.
[[ $HOME == /* && -d $HOME ]] \
  || finish_refused 'Der Benutzerordner ist unbekannt – nichts verändert.' 'The home folder is unknown. Nothing was changed.'
home=${HOME:A}
root=${QUORVEL_ROOT:-/}
[[ $root == /* && -d $root ]] \
  || finish_refused 'Der Systemordner ist unbekannt – nichts verändert.' 'The system folder is unknown. Nothing was changed.'
root=${root:A}
[[ $root == / ]] && root_prefix='' || root_prefix=$root
desktop_root=${QUORVEL_DESKTOP_ROOT:-/}
[[ $desktop_root == /* ]] || desktop_root=/
desktop_root=${desktop_root:A}
[[ $desktop_root == / ]] && desktop_prefix='' || desktop_prefix=$desktop_root

# REPLY: the program for a macOS tool path, empty when there is none.
tool() {
  local mac=$1 name=${1:t} d
  REPLY=''
  local base=$desktop_prefix
  case $name in
    pkexec|systemctl)
      [[ $name == systemctl && -n $root_prefix ]] && base=$root_prefix
      for d in /usr/bin /bin /usr/sbin /sbin; do
        [[ -f $base$d/$name && -x $base$d/$name ]] && { REPLY=$base$d/$name; return 0 }
      done
      return 1 ;;
  esac
  [[ -f $root_prefix$mac && -x $root_prefix$mac ]] && { REPLY=$root_prefix$mac; return 0 }
  case $name in
    lsof|pgrep|pkill|kill|killall|tar|zsh|sh|chown|bash|true|false|sleep|du|od)
      for d in /usr/bin /bin /usr/sbin /sbin; do
        [[ -f $d/$name && -x $d/$name ]] && { REPLY=$d/$name; return 0 }
      done ;;
  esac
  return 1
}

# True when no component of $2 below the real folder $1 is a link (the last
# one included unless $3 is "last-may-link").
no_link_below() {
  local base=${1%/} rel=${2#${1%/}/} p=${1%/} c
  local -a parts=(${(s:/:)rel})
  local i
  for (( i = 1; i <= $#parts; ++i )); do
    c=$parts[i]
    [[ $c == . || $c == .. ]] && return 1
    p+=/$c
    if [[ -L $p ]]; then
      (( i == $#parts )) && [[ ${3:-} == last-may-link ]] && return 0
      return 1
    fi
  done
  return 0
}

present() { [[ -e $1 || -L $1 ]] }

# REPLY: the folder below which Quorvel's path $1 lies, the home folder or
# the configuration folder; 1 for neither.
own_base() {
  if [[ $1 == $home/* ]]; then REPLY=$home
  elif [[ $1 == $config_home/* ]]; then REPLY=$config_home
  else return 1
  fi
}

# Bytes the disk gives back for $1 (a folder with all it holds), without
# following links: du where the tool table has it, else zsh's own stat.
size_of() {
  local kib
  if tool /usr/bin/du; then
    kib=$($REPLY -sk -- "$1" 2>/dev/null)
    kib=${kib%%[[:space:]]*}
    if [[ $kib == <-> ]]; then
      REPLY=$(( kib * 1024 ))
      return
    fi
  fi
  setopt localoptions glob null_glob dot_glob
  local -a files blocks
  local b total=0
  if [[ -d $1 && ! -L $1 ]]; then files=("$1" "$1"/**/*(DN)); else files=("$1"); fi
  zstat -L -A blocks +blocks -- "${files[@]}" 2>/dev/null
  for b in $blocks; do (( total += b * 512 )); done
  REPLY=$total
}

# reply: every mount point at or below the physical path $1, as the system's
# table of mounts lists them (bind mounts of the same volume too); 1 when the
# table cannot be read. Linux: /proc/self/mountinfo, whose fifth field writes
# blanks, tabs, line ends and backslashes in octal; macOS: "mount", whose
# lines read "<device> on <point> (<type>, …)".
mounts_at_or_below() {
  local p=${1%/} line pt
  local -a f
  reply=()
  if [[ -r /proc/self/mountinfo ]]; then
    local table
    table=$(</proc/self/mountinfo) || return 1
    [[ -n $table ]] || return 1
    # The path as the table writes it: when it is nowhere in the table, no
    # line needs a look (the walk asks this once per folder).
    local e=${p//\\/\\134}
    e=${e// /\\040}
    e=${e//$'\t'/\\011}
    e=${e//$'\n'/\\012}
    [[ $table == *" $e"[/' ']* ]] || return 0
    for line in ${(f)table}; do
      f=(${(s: :)line})
      pt=${(g:o:)f[5]}
      [[ $pt == "$p" || ${pt[1,$#p+1]} == "$p/" ]] && reply+=("$pt")
    done
    return 0
  fi
  [[ -x /sbin/mount ]] || return 1
  local out
  out=$(/sbin/mount 2>/dev/null) || return 1
  for line in ${(f)out}; do
    [[ $line == *' on '*' ('* ]] || continue
    pt=${${line#* on }% \(*}
    [[ $pt == "$p" || ${pt[1,$#p+1]} == "$p/" ]] && reply+=("$pt")
  done
  return 0
}

# REPLY: bytes of the tree $1 on its own file system, without what a mount
# point named in size_skip shows (a bind mount shares the device).
typeset -a size_skip
size_walk() {
  local p=$1 e
  local -a st dev entries
  REPLY=0
  (( ${size_skip[(Ie)$p]} )) && return 0
  zstat -L -A st +blocks -- "$p" 2>/dev/null || return 0
  local -i total=$(( st[1] * 512 ))
  if [[ -d $p && ! -L $p ]] && zstat -L -A dev +device -- "$p" 2>/dev/null; then
    () { setopt localoptions glob null_glob dot_glob; entries=("$p"/*(DN)) }
    for e in "${entries[@]}"; do
      zstat -L -A st +device -- "$e" 2>/dev/null && (( st[1] != dev[1] )) && continue
      size_walk "$e"
      (( total += REPLY ))
    done
  fi
  REPLY=$total
}

# "1,2 MB" / "1.2 MB": decimal units as the Finder shows them.
format_size() {
  local LC_NUMERIC=C unit text
  if (( $1 < 1000 )); then
    t "$1 Byte" "$1 bytes"
    return
  fi
  local -F value=$(( $1 / 1000.0 ))
  for unit in KB MB GB TB; do
    (( value < 999.95 )) && break
    (( value /= 1000.0 ))
  done
  printf -v text '%.1f' $value
  [[ $lang == de ]] && text=${text/./,}
  REPLY="$text $unit"
}

# $1 with the home folder as "~"; compared as text, whatever the home's
# name holds.
shown() {
  if [[ $1 == $home ]]; then REPLY='~'
  elif [[ ${1[1,$#home+1]} == $home/ ]]; then REPLY="~${1[$#home+1,-1]}"
  else REPLY=$1
  fi
}

# --- What belongs to Quorvel ------------------------------------------------

# The login item where Quorvel puts it: $XDG_CONFIG_HOME/autostart when that
# is an absolute path (the freedesktop rule; the folder as it really is, as
# Quorvel writes through it), else ~/.config/autostart. One an earlier
# version left in ~/.config/autostart goes too.
config_home=$home/.config
[[ ${XDG_CONFIG_HOME:-} == /* ]] && config_home=${${XDG_CONFIG_HOME:A}%/}
autostarts=("$config_home/autostart/com.pelkam.Quorvel.desktop")
[[ $config_home != $home/.config ]] && autostarts+=("$home/.config/autostart/com.pelkam.Quorvel.desktop")
own_files=(
  "$home/Library/Preferences/com.pelkam.Quorvel.plist"
  "$home/Library/Caches/com.pelkam.Quorvel"
  "$home/Library/HTTPStorages/com.pelkam.Quorvel"
  "$home/Library/HTTPStorages/com.pelkam.Quorvel.binarycookies"
  "$home/Library/WebKit/com.pelkam.Quorvel"
  "$home/Library/Saved Application State/com.pelkam.Quorvel.savedState"
  "$home/Library/Logs/Quorvel"
  "$home/Library/Application Support/Quorvel"
)
helper_units=(com.pelkam.Quorvel.Helper.service com.pelkam.Quorvel.Helper.socket)
helper_record=''
[[ -n $root_prefix ]] && helper_record=$root_prefix/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper
# What Quorvel's first start found missing in the home (one folder a line,
# relative to it). Only folders of the list below go, and only when empty.
made_record="$home/Library/Application Support/Quorvel/Angelegte Ordner"
made_candidates=(
  'Library/Preferences' 'Library/Caches' 'Library/Logs' 'Library/Application Support'
  'Library/HTTPStorages' 'Library/WebKit' 'Library/Saved Application State' 'Library'
  '.config/autostart' '.config'
)

# --- The bundle's identifier ------------------------------------------------
# Only the top-level dictionary's CFBundleIdentifier counts: one in a
# comment or a nested dictionary does not make a bundle Quorvel's, and a
# file that names it twice, or cannot be read for sure, names nothing.

# True when the bytes $1 are UTF-8 that XML carries: no NUL, no control
# character but tab and line ends, no U+FFFE or U+FFFF, no malformed,
# overlong or surrogate sequence. Each well-formed sequence is taken out;
# any byte above 127 left over is one of none.
xml_chars_ok() {
  setopt localoptions no_multibyte
  local s=$1
  [[ $s != *$'\0'* ]] || return 1
  [[ $s != *[$'\x01'-$'\x08'$'\x0b'$'\x0c'$'\x0e'-$'\x1f']* ]] || return 1
  [[ $s != *$'\xef\xbf'[$'\xbe'$'\xbf']* ]] || return 1
  s=${s//$'\xf0'[$'\x90'-$'\xbf'][$'\x80'-$'\xbf'][$'\x80'-$'\xbf']/}
  s=${s//[$'\xf1'-$'\xf3'][$'\x80'-$'\xbf'][$'\x80'-$'\xbf'][$'\x80'-$'\xbf']/}
  s=${s//$'\xf4'[$'\x80'-$'\x8f'][$'\x80'-$'\xbf'][$'\x80'-$'\xbf']/}
  s=${s//$'\xe0'[$'\xa0'-$'\xbf'][$'\x80'-$'\xbf']/}
  s=${s//[$'\xe1'-$'\xec'$'\xee'$'\xef'][$'\x80'-$'\xbf'][$'\x80'-$'\xbf']/}
  s=${s//$'\xed'[$'\x80'-$'\x9f'][$'\x80'-$'\xbf']/}
  s=${s//[$'\xc2'-$'\xdf'][$'\x80'-$'\xbf']/}
  [[ $s != *[$'\x80'-$'\xff']* ]]
}

# REPLY: the XML text $1 with its references decoded; 1 for an unknown
# entity, a bare "&", or a character reference to what XML does not carry.
# The text is cut at every "&" once and put together in chunks, so that the
# work stays linear in its length (zsh copies a string at every append and
# counts an array at every subscript). What follows a mark is taken by its
# offset, here and below: "${s#*;}" copies every prefix it tries.
xml_text() {
  [[ $1 == *'&'* ]] || { REPLY=$1; return 0 }
  local piece ent digits buf=''
  local -a pieces=("${(@s:&:)1}") chunks=()
  local -i n k=0 first=1
  for piece in "${pieces[@]}"; do
    if (( first )); then
      first=0 buf=$piece
      continue
    fi
    [[ $piece == *';'* ]] || return 1
    ent=${piece%%';'*}
    piece=${piece:$(( $#ent + 1 ))}
    case $ent in
      lt) buf+="<$piece" ;;
      gt) buf+=">$piece" ;;
      amp) buf+="&$piece" ;;
      quot) buf+="\"$piece" ;;
      apos) buf+="'$piece" ;;
      *)
        # Digits only, checked as text before any arithmetic sees them.
        if [[ $ent == '#x'* ]]; then
          digits=${ent:2}
          [[ -n $digits && $#digits -le 6 && $digits != *[^0-9A-Fa-f]* ]] || return 1
          n=$(( 16#$digits ))
        elif [[ $ent == '#'* ]]; then
          digits=${ent:1}
          [[ -n $digits && $#digits -le 7 && $digits != *[^0-9]* ]] || return 1
          n=$(( 10#$digits ))
        else
          return 1
        fi
        (( n == 9 || n == 10 || n == 13 || (n >= 0x20 && n <= 0xD7FF) || (n >= 0xE000 && n <= 0xFFFD)
           || (n >= 0x10000 && n <= 0x10FFFF) )) || return 1
        buf+=${(#)n}$piece ;;
    esac
    if (( ++k == 256 )); then
      chunks+=("$buf")
      buf='' k=0
    fi
  done
  REPLY=${(j::)chunks}$buf
}

# The name of the start tag $1 (without "<" and ">") in tag_name, 1 in
# tag_empty for "<name/>"; 1 when the tag is no well-formed tag of a
# property list: an unknown element, an attribute without a quoted value,
# without a blank before it, named twice, or whose value does not decode,
# and more attributes than the app's reader takes on one element.
typeset tag_name='' tag_empty=0
typeset -ri xml_max_attributes=16
xml_start_tag() {
  local t=$1 a q v
  local -i count=0
  local -A seen
  tag_empty=0
  [[ $t == */ ]] && { tag_empty=1; t=${t%/} }
  tag_name=${t%%[$' \t\r\n']*}
  [[ $tag_name == (plist|dict|array|key|string|integer|real|date|data|true|false) ]] || return 1
  t=${t:$#tag_name}
  while [[ -n $t ]]; do
    [[ $t == [$' \t\r\n']* ]] || return 1
    t=${t##[$' \t\r\n']##}
    [[ -n $t ]] || break
    a=${t%%[=$' \t\r\n']*}
    [[ $a == [A-Za-z_][A-Za-z0-9_.-]# && ${a:l} != xml* ]] || return 1
    (( ! ${+seen[$a]} && ++count <= xml_max_attributes )) || return 1
    seen[$a]=1
    t=${t:$#a}
    t=${t##[$' \t\r\n']#}
    [[ $t == '='* ]] || return 1
    t=${t:1}
    t=${t##[$' \t\r\n']#}
    q=${t[1]}
    [[ $q == '"' || $q == "'" ]] || return 1
    t=${t:1}
    [[ $t == *"$q"* ]] || return 1
    v=${t%%"$q"*}
    t=${t:$(( $#v + 1 ))}
    xml_text "$v" || return 1
  done
  return 0
}

# REPLY: the identifier in the XML property list text $1. Read as strictly
# as Quorvel's own reader reads it, so that the script never names a bundle
# that the app would not: one plist element holding one dictionary, keys
# each followed by one value, values of the list's own kinds only, elements
# closed in order, attributes well formed, no entity but the five of XML (a
# document type with declarations of its own is refused), no character XML
# does not carry. The text is cut at every "<" once, so that the walk stays
# linear in its length. The character data on both sides of a comment or a
# processing instruction joins, a CDATA section is character data as it
# stands. Only the top-level dictionary's CFBundleIdentifier counts, and a
# file that names it twice names nothing.
xml_bundle_id() {
  setopt localoptions extended_glob
  xml_chars_ok "$1" || return 1
  local -a parts=("${(@s:<:)1}") stack=()
  local part tag name rest end target body data=${parts[1]} text='' seen_plist=0 closed=0 seen_doctype=0
  local key='' want=0 want_value=0 value_open=0 seen_root_dict=0 found=0 id='' top
  local -i i=1 at=0 c j jumped=0 n=$#parts
  local ws=$'[ \t\r\n]#' decl doctype system public
  decl=$'^xml[ \t\r\n]+version[ \t\r\n]*=[ \t\r\n]*("1\\.0"|\'1\\.0\')([ \t\r\n]+encoding[ \t\r\n]*=[ \t\r\n]*("[Uu][Tt][Ff]-8"|\'[Uu][Tt][Ff]-8\'))?([ \t\r\n]+standalone[ \t\r\n]*=[ \t\r\n]*("(yes|no)"|\'(yes|no)\'))?[ \t\r\n]*$'
  system=$'("[^"]*"|\'[^\']*\')'
  public=$'("[-a-zA-Z0-9 \r\n\'()+,./:=?;!*#@$_%]*"|\'[-a-zA-Z0-9 \r\n()+,./:=?;!*#@$_%]*\')'
  doctype=$'^!DOCTYPE[ \t\r\n]+[A-Za-z_:][A-Za-z0-9_:.-]*([ \t\r\n]+(SYSTEM[ \t\r\n]+'$system$'|PUBLIC[ \t\r\n]+'$public$'[ \t\r\n]+'$system$'))?[ \t\r\n]*$'
  # Before the first tag: nothing, or the byte order mark.
  [[ -z $data || $data == $'\xef\xbb\xbf' ]] || return 1
  data=''
  # The pieces are walked in order, a few hundred at a time: zsh walks an
  # array up to the element at every subscript, and a loop over one long
  # list slows at every step once it has called a function. After a section
  # that held "<", the walk goes on from the piece that ended it.
  for (( c = 2; c <= n; c = i + 1 )); do
    for part in "${(@)parts[c,c+255]}"; do
      (( ++i ))
      top=${stack[-1]:-}
      # Comments, processing instructions and CDATA may hold anything, "<"
      # and ">" too, up to their own end.
      end=''
      case $part in
        '!--'*) rest=${part#'!--'} end='-->' ;;
        '![CDATA['*) rest=${part#'![CDATA['} end=']]>' ;;
        '?'*) rest=${part#'?'} end='?>' ;;
      esac
      at=$i
      if [[ -n $end && $rest != *"$end"* ]]; then
        # Its end has no "<", so it lies within one later piece: the shell
        # finds it and joins the pieces up to it once, in time linear in
        # their length however many there are.
        j=${parts[(ib:i+1:)*${(b)end}*]}
        # A section that never ends.
        (( j <= n )) || return 1
        rest+="<${(j:<:)parts[i+1,j]}"
        i=j jumped=1
      fi
      if [[ -n $end ]]; then
        body=${rest%%"$end"*}
        data=${rest:$(( $#body + $#end ))}
        case $end in
          '-->') [[ $body != *'--'* && $body != *'-' ]] || return 1 ;;
          ']]>')
            # Character data: only where an element holds text.
            [[ $top == (key|string|integer|real|date|data) ]] || return 1
            text+=$body ;;
          '?>')
            # A target is a name, and "xml" only declares the document at its
            # very start (after a byte order mark at most).
            target=${body%%[[:space:]]*}
            [[ $target =~ '^[[:alpha:]_:][[:alnum:]_:.-]*$' ]] || return 1
            if [[ ${target:l} == xml ]]; then
              [[ $target == xml ]] && (( at == 2 )) && [[ $body =~ $decl ]] || return 1
            fi ;;
        esac
      else
        [[ $part == *'>'* ]] || return 1
        tag=${part%%'>'*}
        data=${part:$(( $#tag + 1 ))}
        case $tag in
          '!DOCTYPE'[$' \t\r\n']*)
            # Only before the root, once, and without declarations of its own:
            # a name, then nothing, a system literal, or a public identifier
            # and a system literal, as the app's reader takes them.
            (( ! seen_doctype && ! seen_plist )) && [[ $tag =~ $doctype ]] || return 1
            seen_doctype=1
            [[ $data == $~ws ]] || return 1
            continue ;;
          '!'*) return 1 ;;
        esac
        if [[ $tag == /* ]]; then
          name=${tag#/}
          [[ $name == [a-z]##$~ws ]] || return 1
          name=${name%%[$' \t\r\n']*}
          [[ -n $top && $name == $top ]] || return 1
          stack[-1]=()
          case $name in
            key)
              # The text is decoded already, piece by piece.
              (( $#stack == 2 )) && key=$text want=1 ;;
            string)
              if (( value_open )); then
                value_open=0
                id=$text
              fi ;;
            true|false)
              [[ $text == $~ws ]] || return 1 ;;
            dict)
              # A key without its value.
              (( ! want_value )) || return 1 ;;
            plist) closed=1 ;;
          esac
          text=''
          top=${stack[-1]:-}
        else
          xml_start_tag "$tag" || return 1
          name=$tag_name
          text=''
          if (( $#stack == 0 )); then
            # The root: one plist element, holding one dictionary with content.
            (( ! seen_plist )) && [[ $name == plist ]] || return 1
            seen_plist=1
            (( ! tag_empty )) || return 1
            stack=(plist)
          else
            case $top in
              plist)
                # One value only, and that the dictionary.
                [[ $name == dict ]] && (( ! tag_empty && ! seen_root_dict )) || return 1
                seen_root_dict=1 ;;
              dict)
                if [[ $name == key ]]; then
                  (( ! want_value && ! tag_empty )) || return 1
                  want_value=1
                else
                  [[ $name != plist ]] && (( want_value )) || return 1
                  want_value=0
                fi ;;
              array) [[ $name != (plist|key) ]] || return 1 ;;
              *) return 1 ;;
            esac
            # Nested keys and values are walked as well, but only the top
            # dictionary's count.
            if (( $#stack == 2 && want )); then
              want=0
              if [[ $key == CFBundleIdentifier ]]; then
                (( ++found ))
                # Anything but a string names no identifier.
                id=$'\n'
                if [[ $name == string ]]; then
                  id=''
                  (( tag_empty )) || value_open=1
                fi
              fi
            fi
            (( tag_empty )) || stack+=($name)
            (( $#stack <= 64 )) || return 1
          fi
          top=${stack[-1]:-}
        fi
      fi
      if [[ $top == (key|string|integer|real|date|data|true|false) ]]; then
        [[ $data != *']]>'* ]] || return 1
        xml_text "$data" || return 1
        text+=$REPLY
      else
        [[ $data == $~ws ]] || return 1
      fi
      if (( jumped )); then
        jumped=0
        continue 2
      fi
    done
  done
  (( closed && $#stack == 0 && found == 1 && ! want_value )) || return 1
  [[ $id != *$'\n'* ]] || return 1
  REPLY=$id
}

# The file's bytes by their offset from 0, and how many there are, for
# bin_bundle_id: a table, since zsh walks an array up to the element at
# every subscript.
typeset -A pb
typeset -i pb_size
# REPLY: the big-endian number of $2 bytes at offset $1.
bytes_number() {
  local -i o=$1 l=$2 v=0 i k
  (( o >= 0 && l >= 1 && l <= 8 && o + l <= pb_size )) || return 1
  for (( i = 0; i < l; ++i )); do
    (( k = o + i ))
    (( v = v * 256 + pb[$k] ))
  done
  (( v >= 0 )) || return 1
  REPLY=$v
}

# Of object $1 of the binary list: its kind (high nibble), its length and
# the offset of its data in obj_kind, obj_len and obj_at.
typeset -i obj_kind obj_len obj_at bp_count bp_osize bp_rsize bp_table
bin_object() {
  (( $1 >= 0 && $1 < bp_count )) || return 1
  bytes_number $(( bp_table + $1 * bp_osize )) $bp_osize || return 1
  obj_at=$REPLY
  (( obj_at >= 8 && obj_at < bp_table )) || return 1
  local -i m=pb[$obj_at] lm
  (( obj_kind = m >> 4, obj_len = m & 15, obj_at += 1 ))
  if (( obj_len == 15 )); then
    (( obj_at < bp_table )) || return 1
    lm=pb[$obj_at]
    (( lm >> 4 == 1 && (lm & 15) <= 3 )) || return 1
    (( obj_at + 1 + (1 << (lm & 15)) <= bp_table )) || return 1
    bytes_number $(( obj_at + 1 )) $(( 1 << (lm & 15) )) || return 1
    (( obj_len = REPLY, obj_at += 1 + (1 << (lm & 15)) ))
  fi
  return 0
}

# REPLY: the text of string object $1 when it is printable ASCII.
bin_ascii() {
  local -i i c k
  local text=''
  bin_object $1 || return 1
  if (( obj_kind == 5 )); then
    (( obj_at + obj_len <= bp_table )) || return 1
    for (( i = 0; i < obj_len; ++i )); do
      (( k = obj_at + i ))
      (( c = pb[$k] ))
      (( c >= 32 && c < 127 )) || return 1
      text+=${(#)c}
    done
  elif (( obj_kind == 6 )); then
    (( obj_at + 2 * obj_len <= bp_table )) || return 1
    for (( i = 0; i < obj_len; ++i )); do
      (( k = obj_at + 2 * i ))
      (( pb[$k] == 0 )) || return 1
      (( ++k ))
      (( c = pb[$k] ))
      (( c >= 32 && c < 127 )) || return 1
      text+=${(#)c}
    done
  else
    return 1
  fi
  REPLY=$text
}

# The whole list is read as the app's reader reads it before a key counts:
# every object the root leads to, with the same refusals (an unknown marker,
# a length or reference outside the objects, a key that is no string,
# containers nested deeper than it goes, so a cycle too) and the same
# budgets: what the app would build, in its units (one for the root, an
# array 2 plus one a reference, a dictionary 2 plus 4 an entry, at every
# reference, a string or piece of data 3 plus its bytes in memory over 32
# once), at most 2097152; strings and data counted at every reference at
# most 64 times the bytes plus a mebibyte. Each object is looked at once,
# with what it costs kept, so that shared objects cost no more here.
typeset -ri bp_max_depth=256 bp_shared_factor=64 bp_budget=2097152
typeset -A bc_state bc_cost bc_leaf bc_height bk_size bk_paid
typeset -i bp_leaf_budget bp_strings
# True when $2 bytes from offset $1 lie inside the objects.
bin_has() { (( $1 >= 0 && $1 <= bp_table && $2 >= 0 && $2 <= bp_table - $1 )) }
# REPLY: the offset of object $1.
bin_offset() {
  (( $1 >= 0 && $1 < bp_count )) || return 1
  bytes_number $(( bp_table + $1 * bp_osize )) $bp_osize || return 1
  (( REPLY >= 8 && REPLY < bp_table ))
}
# The length after the marker $1 at offset $2: bl_len, and in bl_pos where
# what follows begins.
typeset -i bl_len bl_pos
bin_length() {
  local -i nib=$(( $1 & 15 )) pos=$2 im w
  if (( nib != 15 )); then
    (( bl_len = nib, bl_pos = pos ))
    return 0
  fi
  bin_has $pos 1 || return 1
  im=pb[$pos]
  (( (im & 0xf0) == 0x10 && (im & 15) <= 3 )) || return 1
  (( w = 1 << (im & 15) ))
  bin_has $(( pos + 1 )) $w || return 1
  bytes_number $(( pos + 1 )) $w || return 1
  (( bl_len = REPLY, bl_pos = pos + 1 + w ))
}
# REPLY: what the string or data object $1 counts at each reference.
bin_leaf() {
  local -i off m kind
  bin_offset $1 || return 1
  off=$REPLY
  (( m = pb[$off], kind = m >> 4 ))
  bin_length $m $(( off + 1 )) || return 1
  case $kind in
    4|5) bin_has $bl_pos $bl_len || return 1; REPLY=$bl_len ;;
    6) (( bl_len <= bp_table )) && bin_has $bl_pos $(( 2 * bl_len )) || return 1; REPLY=$(( 2 * bl_len )) ;;
    *) return 1 ;;
  esac
  # Decoded once however often it is referred to: its bytes in memory (two
  # a character) and its entry.
  if [[ -z ${bk_paid[$1]} ]]; then
    bk_paid[$1]=1
    (( bp_strings += 3 + ((kind == 4 ? bl_len : 2 * bl_len) + 31) / 32 ))
  fi
}
# The walk keeps its own stack of open containers (zsh's would not hold 256
# levels of a function): per level the container, its depth, where its
# references begin, how many there are, how many of them are keys, the next
# one to look at, and what it has cost so far.
typeset -A bs_o bs_d bs_pos bs_n bs_e bs_i bs_cost bs_leaf bs_height
typeset -i bs_top
# Starts object $1 at depth $2: anything but a container is checked and
# done at once, a container is opened on the stack.
bin_enter() {
  local -i o=$1 d=$2 off m kind nib pos n leaf=0
  case ${bc_state[$o]:-0} in
    2) return 0 ;;
    1) return 1 ;;
  esac
  bc_state[$o]=1
  bin_offset $o || return 1
  off=$REPLY
  (( m = pb[$off], kind = m >> 4, nib = m & 15, pos = off + 1 ))
  case $kind in
    0) (( nib == 0 || nib == 8 || nib == 9 || nib == 15 )) || return 1 ;;
    1) (( nib <= 4 )) && bin_has $pos $(( 1 << nib )) || return 1 ;;
    2) (( nib == 2 || nib == 3 )) && bin_has $pos $(( 1 << nib )) || return 1 ;;
    3) (( nib == 3 )) && bin_has $pos 8 || return 1 ;;
    4|5|6) bin_leaf $o || return 1; leaf=$REPLY ;;
    8) (( nib < 8 )) && bin_has $pos $(( nib + 1 )) || return 1 ;;
    11|12)
      bin_length $m $pos || return 1
      (( bl_len <= bp_table )) && bin_has $bl_pos $(( bl_len * bp_rsize )) || return 1 ;;
    10|13)
      (( d < bp_max_depth )) || return 1
      bin_length $m $pos || return 1
      (( n = bl_len, pos = bl_pos ))
      if (( kind == 13 )); then
        (( n <= bp_table )) || return 1
        (( n *= 2 ))
      fi
      (( n <= bp_table )) && bin_has $pos $(( n * bp_rsize )) || return 1
      (( ++bs_top ))
      bs_o[$bs_top]=$o bs_d[$bs_top]=$d bs_pos[$bs_top]=$pos bs_n[$bs_top]=$n bs_i[$bs_top]=0
      bs_e[$bs_top]=$(( kind == 10 ? 0 : n / 2 )) bs_cost[$bs_top]=$(( kind == 10 ? 2 + n : 2 + 2 * n ))
      bs_leaf[$bs_top]=0 bs_height[$bs_top]=0
      (( bs_cost[$bs_top] + bp_strings < bp_budget )) || return 1
      return 0 ;;
    *) return 1 ;;
  esac
  (( leaf <= bp_leaf_budget && bp_strings < bp_budget )) || return 1
  bc_cost[$o]=0 bc_leaf[$o]=$leaf bc_height[$o]=0 bc_state[$o]=2
}
# Adds what the finished object $2 costs to the open container at level $1.
bin_add() {
  local -i t=$1 r=$2
  (( bs_cost[$t] += bc_cost[$r], bs_leaf[$t] += bc_leaf[$r] ))
  (( bc_height[$r] <= bs_height[$t] )) || (( bs_height[$t] = bc_height[$r] ))
  (( bs_cost[$t] + bp_strings < bp_budget && bs_leaf[$t] <= bp_leaf_budget ))
}
# Object $1 and all it leads to, as the app's reader takes them.
bin_check() {
  local -i t i j k ref
  bs_top=0
  bin_enter $1 0 || return 1
  while (( bs_top > 0 )); do
    t=$bs_top
    i=$bs_i[$t]
    if (( i == bs_n[$t] )); then
      # Finished: what it cost is kept, and counts for the container holding it.
      ref=$bs_o[$t]
      bc_cost[$ref]=$bs_cost[$t] bc_leaf[$ref]=$bs_leaf[$t] bc_height[$ref]=$(( bs_height[$t] + 1 )) bc_state[$ref]=2
      (( bc_height[$ref] <= bp_max_depth )) || return 1
      (( --bs_top ))
      (( bs_top == 0 )) || bin_add $bs_top $ref || return 1
      continue
    fi
    bs_i[$t]=$(( i + 1 ))
    (( k = bs_pos[$t] + i * bp_rsize, ref = 0 ))
    for (( j = 0; j < bp_rsize; ++j, ++k )); do
      (( ref = ref * 256 + pb[$k] ))
    done
    (( ref >= 0 && ref < bp_count )) || return 1
    if (( i < bs_e[$t] )); then
      # A key: a string, counted with its entry.
      if [[ -z ${bk_size[$ref]} ]]; then
        bin_offset $ref || return 1
        (( (pb[$REPLY] >> 4) == 5 || (pb[$REPLY] >> 4) == 6 )) || return 1
        bin_leaf $ref || return 1
        bk_size[$ref]=$REPLY
      fi
      (( bs_leaf[$t] += bk_size[$ref] ))
      (( bs_cost[$t] + bp_strings < bp_budget && bs_leaf[$t] <= bp_leaf_budget )) || return 1
      continue
    fi
    if [[ ${bc_state[$ref]} == 2 ]]; then
      # Seen before: what it costs counts again at every reference.
      (( bs_cost[$t] += bc_cost[$ref], bs_leaf[$t] += bc_leaf[$ref] ))
      (( bc_height[$ref] <= bs_height[$t] )) || (( bs_height[$t] = bc_height[$ref] ))
      (( bs_cost[$t] + bp_strings < bp_budget && bs_leaf[$t] <= bp_leaf_budget )) || return 1
      continue
    fi
    bin_enter $ref $(( bs_d[$t] + 1 )) || return 1
    # A container just opened adds itself once it is finished.
    (( bs_top > t )) || bin_add $t $ref || return 1
  done
}

# REPLY: the identifier in the binary property list $1.
bin_bundle_id() {
  local out b
  tool /usr/bin/od || return 1
  out=$($REPLY -An -v -tu1 -- $1 2>/dev/null) || return 1
  pb=() pb_size=0
  for b in ${=out}; do pb[$pb_size]=$b; (( ++pb_size )); done
  local -i n=pb_size trailer top entries keys i found=0
  local id=''
  (( n >= 41 )) || return 1
  [[ "$pb[0] $pb[1] $pb[2] $pb[3] $pb[4] $pb[5] $pb[6] $pb[7]" == '98 112 108 105 115 116 48 48' ]] || return 1
  (( trailer = n - 32 ))
  (( bp_osize = pb[$(( trailer + 6 ))], bp_rsize = pb[$(( trailer + 7 ))] ))
  (( bp_osize >= 1 && bp_osize <= 8 && bp_rsize >= 1 && bp_rsize <= 8 )) || return 1
  bytes_number $(( trailer + 8 )) 8 || return 1; bp_count=$REPLY
  bytes_number $(( trailer + 16 )) 8 || return 1; top=$REPLY
  bytes_number $(( trailer + 24 )) 8 || return 1; bp_table=$REPLY
  (( bp_count >= 1 && top < bp_count && bp_table >= 8 && bp_table <= trailer
     && bp_count <= (trailer - bp_table) / bp_osize )) || return 1
  bc_state=() bc_cost=() bc_leaf=() bc_height=() bk_size=() bk_paid=() bp_strings=0
  bs_o=() bs_d=() bs_pos=() bs_n=() bs_e=() bs_i=() bs_cost=() bs_leaf=() bs_height=()
  (( bp_leaf_budget = bp_shared_factor * n + 1048576 ))
  bin_check $top 0 || return 1
  # With the root's own unit.
  (( bc_cost[$top] + bp_strings < bp_budget )) || return 1
  # The root: a dictionary, its keys' references, then its values'.
  bin_object $top || return 1
  (( obj_kind == 13 )) || return 1
  (( entries = obj_len, keys = obj_at ))
  for (( i = 0; i < entries; ++i )); do
    bytes_number $(( keys + i * bp_rsize )) $bp_rsize || return 1
    bin_ascii $REPLY || continue
    [[ $REPLY == CFBundleIdentifier ]] || continue
    (( ++found ))
    bytes_number $(( keys + (entries + i) * bp_rsize )) $bp_rsize || return 1
    bin_ascii $REPLY || return 1
    id=$REPLY
  done
  (( found == 1 )) || return 1
  REPLY=$id
}

# REPLY: the identifier of the Info.plist $1, XML or binary.
bundle_id() {
  local -a st
  local magic
  zstat -L -A st +size -- $1 2>/dev/null || return 1
  # An Info.plist is a few kilobytes; far more is not read at all.
  (( st[1] > 0 && st[1] <= 262144 )) || return 1
  magic=$(head -c 8 -- $1 2>/dev/null)
  if [[ $magic == bplist* ]]; then
    bin_bundle_id $1
  else
    xml_bundle_id "$(<$1)"
  fi
}

# The bundle of --app when it is Quorvel's: REPLY holds it, or why not.
app_ok=0 app_why=''
check_app() {
  local a=$1 name=${1:t} plist id line
  app_ok=0
  t 'Der Programmpfad ist ungültig.' 'The application path is invalid.'; app_why=$REPLY
  [[ -n $a && $a == /* && $a != *//* && $a != */ ]] || return 1
  local odd=$'"\'`\n\r\t\\'
  [[ $a != *[$odd]* ]] || return 1
  [[ $name == ?*.app && $name != -* && $name != .* ]] || return 1
  # Programs go only from below the system root and the home folder (a demo's
  # bundle, built elsewhere, stays where it is).
  t 'Das Programm liegt außerhalb der Ordner, aus denen Programme entfernt werden – es bleibt.' \
    'The application lies outside the folders that applications are removed from. It stays.'; app_why=$REPLY
  [[ $a == $root_prefix/* || $a == $home/* ]] || return 1
  t 'Der Programmpfad ist ungültig.' 'The application path is invalid.'; app_why=$REPLY
  # The folders that must never go, whatever they are called.
  [[ $a != / && $a != $home && $a != $root && $a != $home/.Trash && $a != $home/.Trash/* ]] || return 1
  [[ $a != */.Trashes/* ]] || return 1
  if [[ $a == $home/* ]]; then no_link_below $home $a || return 1
  else no_link_below "$root" $a || return 1
  fi
  [[ -d $a && ! -L $a ]] || return 1
  plist=$a/Contents/Info.plist
  t 'Das ist nicht Quorvel – das Programm bleibt.' 'This is not Quorvel. The application stays.'; app_why=$REPLY
  [[ -f $plist && ! -L $plist && ! -L $a/Contents ]] || return 1
  bundle_id $plist || return 1
  [[ $REPLY == com.pelkam.Quorvel ]] || return 1
  app_ok=1
  return 0
}
# The same bundle by its physical path when it was named through a linked
# home or system root.
if [[ -n $app && $HOME != $home && $app == ${HOME%/}/* ]]; then app=$home${app#${HOME%/}}
elif [[ -n $app && -n ${QUORVEL_ROOT:-} && ${QUORVEL_ROOT%/} != $root && $app == ${QUORVEL_ROOT%/}/* ]]; then
  app=$root${app#${QUORVEL_ROOT%/}}
fi
(( app_given )) && check_app "$app"

# Registered helper units, as systemctl reports them, or the status record
# under a root of its own without one (no change). helper_way tells which.
helper_registered=0 helper_way=''
check_helper() {
  helper_registered=0 helper_way=''
  local out state
  if tool /usr/bin/systemctl; then
    helper_way=systemctl
    out=$($REPLY is-enabled -- "${helper_units[@]}" 2>/dev/null)
    for state in ${(f)out}; do
      case ${state// /} in
        ''|not-found|bad) ;;
        *) helper_registered=1 ;;
      esac
    done
    return 0
  fi
  [[ -n $helper_record ]] || return 1
  helper_way=record
  if [[ -f $helper_record && ! -L $helper_record ]]; then
    IFS= read -r state < $helper_record 2>/dev/null
    [[ $state == enabled || $state == requiresApproval ]] && helper_registered=1
  fi
  return 0
}

# --- Dry run ----------------------------------------------------------------

if (( dry_run )); then
  say 'Quorvel entfernen' 'Remove Quorvel'
  say '=================' '=============='
  any=0
  show_item() {
    local p=$1
    present "$p" || return 0
    own_base "$p" && { no_link_below $REPLY "$p" last-may-link || return 0 }
    any=1
    local -a mounts
    mounts_at_or_below "$p" && mounts=("${reply[@]}") || mounts=("$p")
    if (( $#mounts == 0 )); then
      size_of "$p"; format_size $REPLY; local size=$REPLY
      shown "$p"
      print -r -- "• $REPLY – $size"
      return 0
    fi
    # What is mounted there stays and is not counted.
    local s m
    shown "$p"; s=${REPLY//[[:cntrl:]]/?}
    if (( ${mounts[(Ie)${p%/}]} )); then
      if [[ -d $p ]]; then t "• $s – bleibt (ein eingehängter Ordner)" "• $s – stays (a mounted folder)"
      else t "• $s – bleibt (eine eingehängte Datei)" "• $s – stays (a mounted file)"
      fi
      print -r -- "$REPLY"
      return 0
    fi
    size_skip=("${mounts[@]}")
    size_walk "$p"; format_size $REPLY; local size=$REPLY
    shown "$mounts[1]"; m=${REPLY//[[:cntrl:]]/?}
    print -r -- "• $s – $size"
    if [[ -d $mounts[1] ]]; then t "  (bleibt: darin ist ein Ordner eingehängt: $m)" "  (stays: a folder is mounted inside: $m)"
    else t "  (bleibt: darin ist eine Datei eingehängt: $m)" "  (stays: a file is mounted inside: $m)"
    fi
    print -r -- "$REPLY"
  }
  if (( app_ok )); then
    show_item "$app"
  elif (( app_given )) && [[ -n $app ]] && present "$app"; then
    # The program's line, and why the removal leaves it.
    shown "$app"
    local where=${REPLY//[[:cntrl:]]/?}
    t "Ausgelassen: $where – $app_why" "Skipped: $where – $app_why"
    print -r -- "$REPLY"
  fi
  check_helper
  if (( helper_registered )); then
    say '• Hilfsdienst (com.pelkam.Quorvel.Helper)' '• Helper service (com.pelkam.Quorvel.Helper)'
    any=1
  fi
  for p in "${autostarts[@]}"; do show_item "$p"; done
  for p in "${own_files[@]}"; do show_item "$p"; done
  (( any )) || say 'Nichts gefunden.' 'Nothing found.'
  print
  say '(Probelauf – nichts entfernt)' '(Dry run: nothing removed)'
  exit 0
fi

(( confirmed )) || finish_refused 'Ohne --yes wird nichts entfernt.' 'Nothing is removed without --yes.'

# --- The run ----------------------------------------------------------------

warnings=0
step() {
  if (( gui )); then print -r -- "@@SCHRITT $1"
  else t "$2" "$3"; print -r -- "$1/5 $REPLY"
  fi
}
warn() {
  local n=$1
  t "$2" "$3"
  if (( gui )); then print -r -- "@@WARNUNG $n $REPLY"
  else print -r -- "  ! $REPLY"
  fi
  warnings=$(( warnings + 1 ))
}

# Unlinking and removing empty folders: zsh's own, so that a large tree
# costs no process per folder; else the system's, a batch at a time. Neither
# removes a mount point, nor follows a link.
if zmodload -F zsh/files b:zf_rm b:zf_rmdir 2>/dev/null; then
  unlink_names() { zf_rm -f -- "$@" 2>/dev/null }
  remove_empty_folder() { zf_rmdir -- "$1" 2>/dev/null }
else
  unlink_names() {
    while (( $# > 0 )); do
      /bin/rm -f -- "${@[1,256]}" 2>/dev/null
      shift $(( $# < 256 ? $# : 256 ))
    done
  }
  remove_empty_folder() { /bin/rmdir -- "$1" 2>/dev/null }
fi
zmodload zsh/system 2>/dev/null

# REPLY: the kernel's mount id of the folder the script is in, read from an
# open descriptor of it (Linux); empty where the system cannot say.
here_mount_id() {
  local fd line
  REPLY=''
  [[ -d /proc/self/fdinfo ]] || return 0
  sysopen -r -u fd -- . 2>/dev/null || return 1
  while IFS= read -r line; do
    [[ $line == mnt_id:* ]] && { REPLY=${line//[^0-9]/}; break }
  done < /proc/self/fdinfo/$fd
  exec {fd}<&-
  [[ -n $REPLY ]]
}

# The walk of remove_tree. It goes folder by folder; each folder is judged
# right after it is entered and before anything in it goes: it must be the
# folder that was listed (device and inode), on the tree's device and mount,
# and neither be a mount point nor hold one as the table of mounts lists
# them now. What goes in it goes by names relative to the folder it is in,
# so a mount made on the folder's path afterwards is not reached. walk_kept:
# the first mount point that kept something; walk_lost: the way back is gone
# (a folder was moved or mounted over meanwhile), so the walk stopped;
# walk_unread: the table could not be read.
typeset walk_kept='' walk_dev='' walk_mnt=''
typeset -i walk_lost=0 walk_unread=0

# True when the folder the script is in is the one whose device and inode
# are $1 and $2.
here_is() {
  local -A st
  zstat -L -H st -- . 2>/dev/null && [[ $st[device] == $1 && $st[inode] == $2 ]]
}

# Empties the folder the script is in, $1 its path, $2 its depth below the
# tree's top; true when it is empty now. Deeper than walk_max_depth the walk
# does not go (zsh's own stack would not hold it): that folder stays.
typeset -ri walk_max_depth=128
empty_here() {
  local p=$1 d
  local -i depth=$2
  local -a files dirs mounted
  local -A here sub
  local -i emptied
  if ! mounts_at_or_below "$p"; then
    walk_unread=1
    return 1
  fi
  mounted=("${reply[@]}")
  # A mount point stays; a folder holding one keeps the way to it.
  if (( ${mounted[(Ie)$p]} )); then
    [[ -n $walk_kept ]] || walk_kept=$p
    return 1
  fi
  zstat -L -H here -- . 2>/dev/null || return 1
  # Another file system, or a bind mount of the same one, that the table
  # does not name (yet) stays as well.
  local same=1
  [[ $here[device] == $walk_dev ]] || same=0
  if [[ -n $walk_mnt ]]; then here_mount_id && [[ $REPLY == $walk_mnt ]] || same=0; fi
  if (( ! same )); then
    [[ -n $walk_kept ]] || walk_kept=$p
    return 1
  fi
  () { setopt localoptions glob null_glob dot_glob; files=(*(DN^/)) dirs=(*(DN/)) }
  (( $#files )) && unlink_names ./${^files}
  for d in "${dirs[@]}"; do
    # A mount point the table named already is not entered at all.
    if (( ${mounted[(Ie)$p/$d]} )); then
      [[ -n $walk_kept ]] || walk_kept=$p/$d
      continue
    fi
    # Entered only as the folder listed here, never through a link (zsh's cd
    # goes by the path, so where it arrived is checked).
    zstat -L -H sub -- ./$d 2>/dev/null && [[ ! -L ./$d ]] || continue
    builtin cd -q -P -- ./$d 2>/dev/null || continue
    emptied=0
    if (( depth < walk_max_depth )) && here_is $sub[device] $sub[inode]; then
      empty_here "$p/$d" $(( depth + 1 )) && emptied=1
    fi
    # Back by "..", or by the path: the walk goes on only in the folder it
    # left.
    if ! { builtin cd -q -P .. 2>/dev/null && here_is $here[device] $here[inode] } \
       && ! { builtin cd -q -P -- "$p" 2>/dev/null && here_is $here[device] $here[inode] }; then
      walk_lost=1
      return 1
    fi
    (( walk_lost || walk_unread )) && return 1
    (( emptied )) && remove_empty_folder ./$d
  done
  () { setopt localoptions glob null_glob dot_glob; files=(*(DN)) }
  (( $#files == 0 ))
}

# Removes the tree $1 and stays inside it: what is mounted at or below it,
# before or while the walk runs, stays with the way to it; all else goes.
# REPLY: the first mount point that kept something, empty when none did; 1
# when the table of mounts could not be read (then what stays is not known).
remove_tree() {
  local p=${1%/}
  local -A st parent
  REPLY=''
  walk_kept='' walk_lost=0 walk_unread=0
  mounts_at_or_below "$p" || return 1
  if (( ${reply[(Ie)$p]} )); then
    REPLY=$p
    return 0
  fi
  if [[ -L $p || ! -d $p ]]; then
    # A file or a link goes by its name; a mount on it refuses to go.
    unlink_names "$p"
    present "$p" && mounts_at_or_below "$p" && (( $#reply )) && REPLY=$reply[1]
    return 0
  fi
  # zsh's cd goes by the path, so a mount made on the folder the walk is in
  # leaves it no way back: that walk stops, and a new one from the top
  # (a few at most) takes what is left around the mount.
  local -i pass emptied
  for (( pass = 1; pass <= 3; ++pass )); do
    walk_lost=0
    # The tree's file system is its folder's, as its parent shows it.
    builtin cd -q -P -- "${p:h}" 2>/dev/null && [[ $PWD == "${p:h}" ]] && zstat -L -H parent -- . 2>/dev/null \
      && zstat -L -H st -- "./${p:t}" 2>/dev/null && [[ ! -L ./${p:t} ]] || break
    walk_dev=$parent[device]
    here_mount_id; walk_mnt=$REPLY
    if builtin cd -q -P -- "./${p:t}" 2>/dev/null && here_is $st[device] $st[inode]; then
      emptied=0
      empty_here "$p" 0 && emptied=1
      if builtin cd -q -P .. 2>/dev/null && here_is $parent[device] $parent[inode]; then
        (( emptied )) && remove_empty_folder "./${p:t}"
      fi
    fi
    (( walk_lost && ! walk_unread )) || break
  done
  builtin cd -q /
  (( walk_unread )) && return 1
  REPLY=$walk_kept
  # A mount that came while the walk ran, on a name it had passed.
  if [[ -z $REPLY ]] && present "$p" && mounts_at_or_below "$p" && (( $#reply )); then
    REPLY=$reply[1]
  fi
  return 0
}

# Removes one of Quorvel's paths below the home folder (or the configuration
# folder), checked again right before: nothing on the way may be a link (the
# item itself goes as a link), and nothing mounted at or below it goes.
remove_own() {
  local n=$1 p=$2
  present "$p" || return 0
  shown "$p"; local s=${REPLY//[[:cntrl:]]/?}
  if ! own_base "$p" || ! no_link_below $REPLY "$p" last-may-link; then
    warn $n "Nicht entfernt (Verknüpfung auf dem Weg): $s" "Not removed (a link on the way): $s"
    return 0
  fi
  if ! remove_tree "$p"; then
    warn $n "Nicht entfernt (die Liste der eingehängten Ordner ist nicht lesbar): $s" \
            "Not removed (the list of mounted folders cannot be read): $s"
    return 0
  fi
  if [[ -n $REPLY ]]; then
    warn_mount $n "$p" "$REPLY"
    return 0
  fi
  present "$p" && warn $n "Nicht entfernt: $s" "Not removed: $s"
  return 0
}

# The warning for $2 kept (in part) by the mount point $3.
warn_mount() {
  local n=$1 m
  shown "$2"; local s=${REPLY//[[:cntrl:]]/?}
  shown "$3"; m=${REPLY//[[:cntrl:]]/?}
  # A file can be bound as well as a folder.
  if [[ ${3%/} == "${2%/}" ]]; then
    if [[ -d $3 ]]; then warn $n "Nicht entfernt (ein eingehängter Ordner): $s" "Not removed (a mounted folder): $s"
    else warn $n "Nicht entfernt (eine eingehängte Datei): $s" "Not removed (a mounted file): $s"
    fi
  elif [[ -d $3 ]]; then
    warn $n "Nicht entfernt (darin ist ein Ordner eingehängt: $m): $s" \
            "Not removed (a folder is mounted inside: $m): $s"
  else
    warn $n "Nicht entfernt (darin ist eine Datei eingehängt: $m): $s" \
            "Not removed (a file is mounted inside: $m): $s"
  fi
}

pause() { zselect -t $1 2>/dev/null || sleep $(( $1 / 100.0 )) }

# This user's processes whose executable is $1 (Linux: /proc; elsewhere pgrep).
typeset -a found_pids
find_processes() {
  local exe=$1 d
  local -a st
  found_pids=()
  if [[ -d /proc/self ]]; then
    setopt localoptions glob null_glob
    for d in /proc/<->(N); do
      [[ ${d:t} == $$ ]] && continue
      zstat -L -A st +uid -- $d 2>/dev/null || continue
      (( st[1] == EUID )) || continue
      zstat -L -A st +link -- $d/exe 2>/dev/null || continue
      [[ $st[1] == $exe ]] && found_pids+=(${d:t})
    done
  elif tool /usr/bin/pgrep; then
    found_pids=(${(f)"$($REPLY -U $EUID -f -- "^${(b)exe}( |\$)" 2>/dev/null)"})
  fi
}

# 1: Quorvel quits by itself (at most 30 s), then what is left of it is ended.
step 1 'Quorvel beenden' 'Quit Quorvel'
if [[ -n $wait_pid ]]; then
  if [[ $wait_pid == <1-> ]]; then
    waited=0
    while kill -0 $wait_pid 2>/dev/null && (( waited < 300 )); do
      pause 10
      waited=$(( waited + 1 ))
    done
  else
    warn 1 'Die Prozessnummer ist ungültig.' 'The process identifier is invalid.'
  fi
fi
if (( app_ok )); then
  exe=${app}/Contents/MacOS/Quorvel
  find_processes $exe
  if (( $#found_pids )); then
    for p in $found_pids; do kill -TERM $p 2>/dev/null; done
    for (( i = 0; i < 50; ++i )); do
      find_processes $exe
      (( $#found_pids )) || break
      pause 10
    done
    # Checked again: a number freed in between may belong to another program now.
    for p in $found_pids; do kill -KILL $p 2>/dev/null; done
    for (( i = 0; i < 20; ++i )); do
      find_processes $exe
      (( $#found_pids )) || break
      pause 10
    done
    (( $#found_pids )) && warn 1 'Quorvel läuft noch.' 'Quorvel is still running.'
  fi
fi

# 2: the helper service (as administrator; its record under a root of its
# own as it is) and the login item.
step 2 'Hilfsdienst und Anmeldeobjekt abmelden' 'Deregister the helper service and login item'
helper_left=0
if check_helper && (( helper_registered )); then
  if [[ $helper_way == record ]]; then
    /bin/rm -f -- $helper_record 2>/dev/null
    check_helper
    (( helper_registered )) && warn 2 'Der Hilfsdienst ist noch angemeldet.' 'The helper service is still registered.'
  else
    tool /usr/bin/systemctl; systemctl_tool=$REPLY
    if tool /usr/bin/pkexec; then
      $REPLY $systemctl_tool disable --now -- "${helper_units[@]}" >/dev/null 2>&1
      check_helper
      (( helper_registered )) && warn 2 'Der Hilfsdienst ist noch angemeldet (Anmeldung als Administrator abgebrochen?).' \
                                        'The helper service is still registered (administrator login cancelled?).'
    else
      warn 2 'Der Hilfsdienst ist noch angemeldet: pkexec fehlt.' 'The helper service is still registered: pkexec is missing.'
    fi
  fi
  (( helper_registered )) && helper_left=1
fi
for p in "${autostarts[@]}"; do remove_own 2 "$p"; done

# 3: the privacy grants, where the system keeps them.
step 3 'Berechtigungen zurücksetzen' 'Reset permissions'
if tool /usr/bin/tccutil; then
  $REPLY reset All com.pelkam.Quorvel >/dev/null 2>&1 \
    || warn 3 'Die Berechtigungen ließen sich nicht zurücksetzen.' 'The permissions could not be reset.'
fi

# 4: Quorvel's settings, backups, caches, logs and data, then the folders
# its first start made, where they are empty now (deepest first).
step 4 'Einstellungen, Sicherungen und Daten löschen' 'Delete settings, backups and data'
typeset -a made=()
if [[ -f $made_record && ! -L $made_record ]] && no_link_below $home $made_record; then
  made=(${(f)"$(<$made_record)"})
fi
for p in "${own_files[@]}"; do remove_own 4 "$p"; done
for rel in "${made_candidates[@]}"; do
  (( ${made[(Ie)$rel]} )) || continue
  p=$home/$rel
  [[ -d $p && ! -L $p ]] && no_link_below $home $p && /bin/rmdir -- $p 2>/dev/null
done

# 5: the bundle, checked again right before; kept while the helper, whose
# units point into it, is still registered.
step 5 'Programm löschen' 'Delete the application'
kept=''
if (( app_given )) && check_app "$app"; then
  if (( helper_left )); then
    kept=$app
    warn 5 'Quorvel bleibt erhalten, weil der Hilfsdienst noch angemeldet ist.' \
           'Quorvel stays because the helper service is still registered.'
  else
    if ! remove_tree "$app"; then
      warn 5 'Das Programm bleibt: die Liste der eingehängten Ordner ist nicht lesbar.' \
             'The application stays: the list of mounted folders cannot be read.'
    elif [[ -n $REPLY ]]; then
      warn_mount 5 "$app" "$REPLY"
    else
      present "$app" && warn 5 'Das Programm ließ sich nicht vollständig löschen.' 'The application could not be deleted completely.'
    fi
  fi
else
  (( app_given )) || { t 'Der Programmpfad fehlt.' 'The application path is missing.'; app_why=$REPLY }
  warn 5 "$app_why" "$app_why"
fi

if (( warnings == 0 )); then
  if (( gui )); then print -r -- '@@FERTIG ok'; else say 'Quorvel wurde entfernt.' 'Quorvel was removed.'; fi
  exit 0
fi
if [[ -n $kept ]]; then
  shown "$kept"
  t "Der Hilfsdienst ist noch angemeldet, darum bleibt Quorvel in $REPLY. Öffne Quorvel und wähle „Entfernen …“ noch einmal." \
    "The helper service is still registered, so Quorvel stays in $REPLY. Open Quorvel and choose “Remove…” again."
else
  t 'Einiges ließ sich nicht entfernen.' 'Some items could not be removed.'
fi
if (( gui )); then print -r -- "@@FERTIG teilweise $REPLY"; else print -r -- "$REPLY"; fi
exit 1
