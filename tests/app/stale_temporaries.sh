#!/bin/sh
# The program started over a temporary folder where an instance that ended
# without cleaning up left its files: they are gone once it has started,
# the user's other files stay.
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
TMPDIR="$scratch" MIRANDEL_CLOSE_AFTER_START=1 "$program" || exit 1
status=0
for name in "~REVa1b2c3" ".~REVa1b2c3.12-0-7.tmp" "~Maskd4e5f6" "journalg7h8i9" "mirandel-section-j0k1l2"; do
  if [ -e "$folder/$name" ]; then
    echo "left behind: $name"
    status=1
  fi
done
[ -e "$folder/notes.txt" ] || { echo "removed: notes.txt"; status=1; }
[ $status -eq 0 ] && echo "stale temporaries removed"
rm -rf "$scratch"
exit $status
