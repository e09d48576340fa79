#!/usr/bin/env bash
# Makes a realistic demo board in a directory of your choice:
#   scripts/demo_board.sh [DIR]        (default: build/demo-board)
# DIR/KAVO holds KAVO.Cfg and the database, DIR/BBS the BBS's logs,
# DIR/UPLOAD a few fresh uploads, DIR/FILES one directory per download area
# with real files (small zip archives and text files) and their FILES.BBS.
# The board is drive D: of a DOS machine: its records say D:\FILES\GAMES,
# and the programs find it with KAVO_DRIVE_D=DIR in their environment.
# The database is created empty with its areas; the files enter it when
# DbAudit finds them (scripts/demo.sh runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/demo-board}")
newboard=${NEWBOARD:-build/tools/kavo-newboard}
[ -x "$newboard" ] || { echo "demo_board: build first ($newboard missing)" >&2; exit 1; }

rm -rf "$root"
mkdir -p "$root"/{KAVO/Lists,KAVO/temp,BBS,UPLOAD,FILES}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A text file of a few lines, CR LF as DOS writes them.
text() {  # path line...
  local path=$1
  shift
  printf '%s\r\n' "$@" >"$path"
}

# A zip archive holding a FILE_ID.DIZ and a document.
archive() {  # dir NAME.ZIP "description"
  local dir=$1 name=$2 desc=$3 base=${2%.*}
  mkdir -p "$work/$base"
  text "$work/$base/FILE_ID.DIZ" "$desc" "Demo board release, 1994"
  text "$work/$base/$base.DOC" "$base" "" "$desc" "" "This archive was made for the KAVO demo board." \
    "It holds no program, only this note."
  (cd "$work/$base" && zip -q -X "$dir/$name" FILE_ID.DIZ "$base.DOC")
}

stamp() {  # file date
  touch -d "$2 12:00:00" "$1"
}

# One download area: key, directory name, description, level, group, then
# entries "NAME|date|description" (a .ZIP is an archive, anything else text).
area() {
  local key=$1 dirname=$2 descr=$3 level=$4 group=$5
  shift 5
  local dir="$root/FILES/$dirname"
  mkdir -p "$dir"
  : >"$dir/FILES.BBS"
  for entry in "$@"; do
    IFS='|' read -r name date desc <<<"$entry"
    case "$name" in
      *.ZIP) archive "$dir" "$name" "$desc" ;;
      *) text "$dir/$name" "$desc" "" "A plain text file of the demo board." ;;
    esac
    stamp "$dir/$name" "$date"
    printf '%-13s%s\r\n' "$name" "$desc" >>"$dir/FILES.BBS"
  done
  areas+=("$key|D:\\FILES\\$dirname|$descr|$level|$group")
}

areas=()
area A ARCHIVE "Archivers & Compression" 10 1 \
  "PKZ204G.ZIP|1993-02-01|PKZIP 2.04g, the standard archiver" \
  "ARJ241.ZIP|1994-01-15|ARJ 2.41 archiver by R. Jung" \
  "LHA213.ZIP|1991-07-20|LHA 2.13 archiver" \
  "UNZIP.TXT|1994-03-03|Notes on unpacking archives"
area B COMMS "Communications & Terminals" 10 1 \
  "TELIX322.ZIP|1994-05-10|Telix 3.22 terminal program" \
  "QMPRO.ZIP|1993-11-30|Qmodem Pro demo" \
  "FOSSIL.TXT|1992-09-09|What a FOSSIL driver does" \
  "MODEMINI.TXT|1994-06-15|Init strings for common modems"
area C DOORS "BBS Doors & Utilities" 20 2 \
  "LORD301.ZIP|1994-04-01|Legend of the Red Dragon door" \
  "TWDOOR.ZIP|1994-02-14|TradeWars 2002 door" \
  "DOORKIT.ZIP|1993-08-08|Door programming kit"
area D GAMES "Games" 10 2 \
  "DOOM19S.ZIP|1994-06-01|DOOM shareware 1.9" \
  "CIV.TXT|1992-12-24|Civilization hints and tips" \
  "TETRIS.ZIP|1990-05-05|Tetris clone for EGA" \
  "NETHACK.ZIP|1993-03-27|NetHack 3.1"
area E GRAPHICS "Graphics & Pictures" 30 3 \
  "CSHOW.ZIP|1993-10-10|CompuShow picture viewer" \
  "POVRAY2.ZIP|1993-07-07|POV-Ray 2.0 ray tracer" \
  "GIFSPEC.TXT|1989-07-31|The GIF89a file format explained"
area F PROGRAM "Programming" 10 3 \
  "TP7TIPS.TXT|1994-01-01|Turbo Pascal 7 tips" \
  "SWAG9406.ZIP|1994-06-15|SWAG Pascal snippets, June 1994" \
  "ASMTUT.ZIP|1993-09-19|Assembly language tutorial"
area G TEXTS "Text Files & Docs" 5 3 \
  "FIDONET.TXT|1993-05-05|What FidoNet is" \
  "BBSLIST.TXT|1994-06-10|Local BBS list, June 1994" \
  "ANSI.TXT|1992-02-02|ANSI escape codes explained" \
  "RULES.TXT|1994-01-01|Rules of this board"

# Two files whose names on disk are in lower case, as a Linux tool copies them.
mv "$root/FILES/GAMES/TETRIS.ZIP" "$root/FILES/GAMES/tetris.zip"
mv "$root/FILES/TEXTS/ANSI.TXT" "$root/FILES/TEXTS/ansi.txt"

# Fresh uploads with the upload directory's own list, and the BBS's logs.
archive "$root/UPLOAD" "NEWGAME.ZIP" "A brand new puzzle game"
archive "$root/UPLOAD" "UTIL95.ZIP" "Disk utilities, 1995 edition"
text "$root/UPLOAD/README.1ST" "Read me first: board news"
printf '%-13s%s\r\n' "NEWGAME.ZIP" "A brand new puzzle game" "UTIL95.ZIP" "Disk utilities, 1995 edition" \
  "README.1ST" "Read me first: board news" >"$root/UPLOAD/Files.BBS"
printf '%s\r\n' \
  '20-Dec-94 14:32 D:\UPLOAD\NEWGAME.ZIP - Jane Caller' \
  '20-Dec-94 15:01 D:\UPLOAD\UTIL95.ZIP - Bob Modem' \
  '21-Dec-94 09:12 D:\UPLOAD\README.1ST - Sysop' >"$root/BBS/UpLoads.Log"
printf '%s\r\n' \
  '19-Dec-94 20:15 D:\FILES\GAMES\DOOM19S.ZIP - Jane Caller' \
  '19-Dec-94 21:40 D:\FILES\ARCHIVE\PKZ204G.ZIP - Bob Modem' \
  '20-Dec-94 10:02 D:\FILES\GAMES\DOOM19S.ZIP - Ann Onymous' >"$root/BBS/DnLoads.Log"

areas+=("X|XREF|New This Month|10" "Y|XREF|Sysop's Picks|10")
"$newboard" "$root/KAVO" 'D:\BBS' 'D:\UPLOAD' "${areas[@]}"
count=$(find "$root/FILES" -type f ! -name FILES.BBS | wc -l)
echo "demo board: $root is drive D: ($count files in ${#areas[@]} areas; program directory D:\\KAVO)"
