#!/bin/sh
# The program started over a temporary folder where an instance that ended
# without cleaning up left its files: they are gone once it has started,
# the user's other files stay, and so do the analysis folders of instances
# still running (their process alive, or their lock held).
#   stale_temporaries.sh <program> <scratch folder>
set -u
program=$1
scratch=$2
rm -rf "$scratch"
folder="$scratch/mirandel-$(id -u)"
mkdir -p "$folder" && chmod 700 "$scratch" "$folder" || exit 1
for name in "~REVa1b2c3" ".~REVa1b2c3.12-0-7.tmp" "~Maskd4e5f6" "journalg7h8i9" "notes.txt"; do
  echo stale > "$folder/$name"
done
mkdir "$folder/mirandel-section-j0k1l2" && echo stale > "$folder/mirandel-section-j0k1l2/data.shr"

# Process ids: two that have ended, one that runs.
sh -c : & dead=$!
wait $dead
sh -c : & held=$!
wait $held
sleep 120 >/dev/null 2>&1 & live=$!
stale="slab-$dead-a1B2c3"
running="slab-$live-d4E5f6"
locked="slab-$held-g7H8i9"
for name in "$stale" "$running" "$locked" "slab-notapid-xY1234" "slab-$dead-short"; do
  mkdir "$folder/$name" && echo results > "$folder/$name/Mirandel.lsr"
done
# Another namespace's instance: its process id means nothing here, its lock
# does (held by this shell).
exec 9<"$folder/$locked" && flock -s 9 || exit 1

TMPDIR="$scratch" MIRANDEL_CLOSE_AFTER_START=1 "$program" 9<&- || { kill $live; exit 1; }
kill $live
exec 9<&-
status=0
for name in "~REVa1b2c3" ".~REVa1b2c3.12-0-7.tmp" "~Maskd4e5f6" "journalg7h8i9" "mirandel-section-j0k1l2" "$stale"; do
  if [ -e "$folder/$name" ]; then
    echo "left behind: $name"
    status=1
  fi
done
for name in "notes.txt" "$running/Mirandel.lsr" "$locked/Mirandel.lsr" "slab-notapid-xY1234" "slab-$dead-short"; do
  [ -e "$folder/$name" ] || { echo "removed: $name"; status=1; }
done
# Nothing of the program's own analysis folder is left after it ended.
for name in "$folder"/slab-*; do
  case "$name" in
  */"$running" | */"$locked" | */slab-notapid-xY1234 | */"slab-$dead-short") ;;
  *) echo "left behind: $name"; status=1 ;;
  esac
done
[ $status -eq 0 ] && echo "stale temporaries removed"
rm -rf "$scratch"
exit $status
